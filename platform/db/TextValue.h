#pragma once
// A text cell of a result put into its row's value. Rows are read into recycled buffers,
// whose values still hold the strings of the rows before: a string nobody else shares and
// with room enough takes the new text in place, so reading a row of plain texts allocates
// nothing for them. An empty text is built as it always was. Internal to the drivers.

#include <QString>
#include <QVariant>

namespace db {

inline void putText(QVariant& v, const char* utf8, qsizetype length) {
    if (length > 0 && v.typeId() == QMetaType::QString) {
        QString& s = *static_cast<QString*>(v.data());
        if (s.isDetached() && s.capacity() >= length) {
            bool ascii = true;
            for (qsizetype i = 0; i < length && ascii; ++i)
                ascii = static_cast<unsigned char>(utf8[i]) < 0x80;
            if (ascii) {
                s.resize(length);
                QChar* out = s.data();
                for (qsizetype i = 0; i < length; ++i)
                    out[i] = QLatin1Char(utf8[i]);
                return;
            }
        }
    }
    v.setValue(QString::fromUtf8(utf8, length));
}

} // namespace db
