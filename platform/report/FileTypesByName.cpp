/*
 * Watches the application's events and gives each Qt file dialog, as it is polished or shown, one
 * shared icon provider that works from file names. The constructor starts the watch and the
 * destructor ends it; dialogs already served keep the provider, which is static and outlives the
 * watching object.
 */
#include "platform/report/FileTypesByName.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

namespace report {

namespace {

class NameOnlyProvider : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }

    QIcon icon(const QFileInfo& info) const override {
        if (info.isDir())
            return QFileIconProvider::icon(QAbstractFileIconProvider::Folder);
        // Tries the type's own theme icon, then its generic one, then the plain file icon, so a
        // theme without MIME icons still draws something.
        const QMimeType mime = byName(info);
        QIcon icon = QIcon::fromTheme(mime.iconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(mime.genericIconName());
        return icon.isNull() ? QFileIconProvider::icon(QAbstractFileIconProvider::File) : icon;
    }

    QString type(const QFileInfo& info) const override {
        if (!info.isFile())
            return QFileIconProvider::type(info); // folders, drives: no file is read
        const QMimeType mime = byName(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    static QMimeType byName(const QFileInfo& info) {
        // MatchExtension keeps the lookup to the name; the default mode may open the file to
        // inspect its content.
        return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    }
};

} // namespace

FileTypesByName::FileTypesByName() {
    if (qApp != nullptr)
        qApp->installEventFilter(this);
}

FileTypesByName::~FileTypesByName() {
    if (qApp != nullptr)
        qApp->removeEventFilter(this);
}

QAbstractFileIconProvider& FileTypesByName::provider() {
    static NameOnlyProvider provider;
    return provider;
}

bool FileTypesByName::eventFilter(QObject* watched, QEvent* event) {
    // A dialog is polished before it is first shown, before it lists what the storekeeper
    // types in its name field.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
        if (auto* dialog = qobject_cast<QFileDialog*>(watched);
            dialog && dialog->iconProvider() != &provider())
            dialog->setIconProvider(&provider());
    }
    // The event is only observed: returning true would keep it from the dialog.
    return false;
}

} // namespace report
