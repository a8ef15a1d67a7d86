// The storekeeper's process in the lost-commit reproduction: a connection of the data layer
// stays open while code of the same process opens and closes the database's files (as a file
// dialog sniffing types does) and another program opens, writes and closes the database;
// then this connection and a second one of the process commit, and the process ends
// normally.
// Usage: db_file_holder PATH idle|reading wal|delete PROGRAM [ARGS...]. Exit status 0 when
// every step succeeded; the rows it wrote have writer 100.

#include "platform/db/Connection.h"
#include "platform/db/SqliteConnection.h"
#include "tests/db/Catalogue.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

void insert(db::Connection& c, int seq) {
    c.execute(QStringLiteral("insert into registro (writer, seq) values (100, :seq)"),
              {db::BoundParam{QStringLiteral("SEQ"), db::DataType::Integer, seq}});
}

// Opens each file, reads its head and closes it, as a MIME sniffer does.
void peek(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "", "-wal", "-shm"}) {
        const int fd = ::open((path + suffix).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char head[512];
        (void)::read(fd, head, sizeof head);
        ::close(fd);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s PATH idle|reading wal|delete PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);
    const bool reading = std::strcmp(argv[2], "reading") == 0;
    try {
        auto c = db::Connection::open(QStringLiteral("sqlite:") + path);
        auto& sqlite = dynamic_cast<db::SqliteConnection&>(*c);
        if (std::strcmp(argv[3], "delete") == 0)
            sqlite.executeNative("PRAGMA journal_mode=DELETE");
        dbtest::describeSchema(*c);
        c->begin();
        insert(*c, 1);
        c->commit();
        // A grid's result, one row read and left open.
        std::unique_ptr<db::Cursor> grid;
        std::vector<QVariant> row;
        if (reading) {
            grid = c->query(QStringLiteral("select writer, seq from registro"));
            grid->fetch(row);
        }
        peek(path.toStdString());
        QStringList arguments;
        for (int i = 5; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start(QString::fromLocal8Bit(argv[4]), arguments);
        if (!other.waitForFinished(120000) || other.exitStatus() != QProcess::NormalExit ||
            other.exitCode() != 0) {
            std::fprintf(stderr, "holder: the other program failed (%d)\n", other.exitCode());
            return 1;
        }
        peek(path.toStdString());
        // A second connection of the process, opened now, as the suite's sequence draws open
        // theirs on first use; it is closed after the first.
        auto second = db::Connection::open(QStringLiteral("sqlite:") + path);
        dbtest::describeSchema(*second);
        insert(*second, 4);
        c->begin();
        insert(*c, 2);
        c->commit();
        insert(*c, 3); // a statement that commits on its own
        if (grid)
            while (grid->fetch(row)) {
            }
        grid.reset();
        c.reset();
        insert(*second, 5);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "holder: %s\n", e.what());
        return 1;
    }
    return 0;
}
