// A storekeeper's process on a disk that fills up: the database lies in DIR, a small file
// system of its own (the test mounts one). Opening and saving on the full disk fail with a
// full-disk fault and leave the file consistent; once space is freed, the same save works.
// Usage: db_disk_full_worker DIR. Exit status 0 when every step behaved so; the step that did
// not is printed.

#include "platform/db/Connection.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/SqliteFileLocks.h"
#include "tests/db/Catalogue.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

bool fail(const char* step, const std::string& detail = {}) {
    std::fprintf(stderr, "disk full worker: %s %s\n", step, detail.c_str());
    return false;
}

// Fills the file system with `name`, to the last byte.
void fill(const QString& name) {
    QFile filler(name);
    (void)filler.open(QIODevice::WriteOnly);
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
}

// What `step` raises: a full-disk fault, or a note of what came instead.
bool fullDisk(const char* name, const std::function<void()>& step) {
    try {
        step();
    } catch (const db::DatabaseError& e) {
        if (db::fileFault(e) == db::FileFault::DiskFull)
            return true;
        return fail(name, std::string("raised another error: ") + e.what() + " (" +
                              std::to_string(e.engineCode()) + ")");
    }
    return fail(name, "went through on a full disk");
}

void save(db::Connection& c, int seq) {
    c.begin();
    try {
        c.execute(QStringLiteral("insert into registro (seq, dados) values (:seq, :dados)"),
                  {db::BoundParam{QStringLiteral("SEQ"), db::DataType::Integer, seq},
                   db::BoundParam{QStringLiteral("DADOS"), db::DataType::Blob,
                                  QByteArray(60000, static_cast<char>('a' + seq % 26))}});
        c.commit();
    } catch (...) {
        if (c.inTransaction())
            c.rollback();
        throw;
    }
}

long long count(db::Connection& c) {
    auto cursor = c.query(QStringLiteral("select count(*) from registro"));
    std::vector<QVariant> row;
    cursor->fetch(row);
    return row.at(0).toLongLong();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("d.db"));
    const QString filler = dir.filePath(QStringLiteral("filler"));
    try {
        {
            auto c = db::Connection::open(url);
            dynamic_cast<db::SqliteConnection&>(*c).executeNative(
                "CREATE TABLE registro (seq INTEGER, dados BLOB)");
            dbtest::describeSchema(*c);
            save(*c, 1);
            fill(filler);
            bool ok = fullDisk("a save", [&] {
                for (int i = 0; i < 100; ++i)
                    save(*c, 100 + i);
            });
            if (!ok)
                return 1;
            if (count(*c) < 1)
                return fail("the committed row is gone") ? 0 : 1;
            QFile::remove(filler);
            save(*c, 2);
        }
        // Closed: the WAL and the index are gone. A full disk now stops the open itself.
        fill(filler);
        if (!fullDisk("an open", [&] { db::Connection::open(url); }))
            return 1;
        QFile::remove(filler);
        auto c = db::Connection::open(url);
        dbtest::describeSchema(*c);
        if (dbtest::nativeScalar(*c, "pragma integrity_check") != "ok")
            return fail("the file is not consistent") ? 0 : 1;
        save(*c, 3);
        if (count(*c) < 3)
            return fail("rows are missing") ? 0 : 1;
    } catch (const std::exception& e) {
        return fail("failed:", e.what()) ? 0 : 1;
    }
    return 0;
}
