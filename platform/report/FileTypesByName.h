#pragma once
// While one of these lives, every Qt file dialog of the process (the output file of Qt's print
// dialog, a save-as) types and draws the files it lists by their names alone. Qt's own icon
// provider reads the head of a file whose name says nothing (a MIME sniff): opening and
// closing the database's own files ("-wal", "-shm") in this process, beside the engine. The
// data layer's locks no longer depend on that, but nothing of the program reads a file it was
// not asked to.

#include <QObject>

#include <memory>

class QAbstractFileIconProvider;

namespace report {

class FileTypesByName : public QObject {
public:
    FileTypesByName();
    ~FileTypesByName() override;
    FileTypesByName(const FileTypesByName&) = delete;
    FileTypesByName& operator=(const FileTypesByName&) = delete;

    // The provider the dialogs get: types and icons from the name's extension only.
    static QAbstractFileIconProvider& provider();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace report
