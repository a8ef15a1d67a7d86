#pragma once
// A column of a query's current record (or a calculated value). Reads and writes go to the
// current record; in edit and insert state to the record being edited.

#include "platform/db/Types.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

namespace db {

class Query;

class Field {
public:
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    Query& dataset() const { return *query_; }
    // The column name as the result gives it (unquoted names upper case).
    const QString& name() const { return name_; }
    // Position in the query's fields; -1 while the field is not part of the open result.
    int index() const { return index_; }
    DataType dataType() const { return type_; }
    int size() const { return size_; }
    bool calculated() const { return calculated_; }
    bool isBlob() const { return type_ == DataType::Blob; }

    // The value of the current record (invalid QVariant for NULL). Without a current record
    // the value is NULL.
    QVariant value() const;
    bool isNull() const;
    // Text: numbers with the locale's decimal separator and no grouping, dates in the short
    // date format (with the time when it is not midnight), NULL as the empty text.
    QString asString() const;
    double asFloat() const;       // NULL: 0
    qlonglong asInteger() const;  // NULL: 0; rounds a fractional number
    QDateTime asDateTime() const; // NULL: invalid
    QByteArray asBytes() const;   // blobs and texts (UTF-8)
    bool asBoolean() const;       // non-zero number, "1", "S", "T", "TRUE", "Y"

    // Setters need edit or insert state (or the calc-fields step for a calculated field);
    // otherwise they raise DatabaseError. setAsString converts to the field's type with the
    // locale's rules; an empty text sets NULL; an unreadable text raises naming the field.
    void setValue(const QVariant& value);
    void setAsString(const QString& value);
    void setAsFloat(double value);
    void setAsInteger(qlonglong value);
    void setAsDateTime(const QDateTime& value);
    void setAsBytes(const QByteArray& value);
    void clear(); // NULL

    // The value before the pending changes of the record (as stored in the database; NULL
    // for an inserted record) and the value now.
    QVariant oldValue() const;
    QVariant newValue() const { return value(); }
    // A blob field written since the record entered edit or insert state.
    bool blobModified() const;

    // Display: displayText() applies the display format to numbers (see DisplayFormat.h);
    // dates use formatDateTime; NULL is the empty text.
    const QString& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& mask) { displayFormat_ = mask; }
    QString displayText() const;
    const QString& displayLabel() const { return displayLabel_.isEmpty() ? name_ : displayLabel_; }
    void setDisplayLabel(const QString& label) { displayLabel_ = label; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Characters a grid column shows; defaults from the size and type.
    int displayWidth() const;
    void setDisplayWidth(int width) { displayWidth_ = width; }

    // Runs after a value was written (not for values read from the database).
    std::function<void(Field&)> onChange;
    // Runs before a value is written (the new value already readable through value()); an
    // exception from it rejects the value and restores the previous one.
    std::function<void(Field&)> onValidate;

private:
    friend class Query;
    Field(Query* query, QString name, DataType type, int size, bool calculated);
    void write(const QVariant& value);

    Query* query_;
    QString name_;
    DataType type_;
    int size_;
    bool calculated_;
    bool declared_ = false; // declared before open: must appear in the result
    int index_ = -1;
    int column_ = -1; // slot in the row buffer
    QString displayFormat_;
    QString displayLabel_;
    bool visible_ = true;
    bool readOnly_ = false;
    int displayWidth_ = 0;
};

} // namespace db
