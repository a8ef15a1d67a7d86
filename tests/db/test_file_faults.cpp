// What the data layer does when the database file itself fails: a full disk, a damaged file,
// working files removed under a connection. Each fault is a FileFault the messages key on,
// nothing is written over the fault, and the file is consistent afterwards.

#include "DbFixture.h"

#include "platform/db/SqliteFileLocks.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <sqlite3.h>

using dbtest::scalar;

namespace {

db::FileFault faultOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const db::DatabaseError& e) {
        return db::fileFault(e);
    }
    return db::FileFault::None;
}

QByteArray digest(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

std::unique_ptr<db::Connection> openFile(const QString& path) {
    auto c = db::Connection::open(QStringLiteral("sqlite:") + path);
    dbtest::describeSchema(*c);
    return c;
}

} // namespace

// The disk fills up under the storekeeper's process (a small file system of its own, mounted
// in a mount namespace of the worker): a save and then an open fail as a full disk, the
// committed rows stay, and after space is freed the same save works on a consistent file.
TEST(DbFileFaults, AFullDiskIsSaidAsSuchAndTheSaveWorksOnceSpaceIsFreed) {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty() ||
        QProcess::execute(unshare, {QStringLiteral("-rm"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no mount namespace can be made here (unshare -rm)";
    QTemporaryDir dir;
    QProcess worker;
    worker.setProcessChannelMode(QProcess::ForwardedChannels);
    worker.start(unshare, {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("mount -t tmpfs -o size=2m tmpfs \"$0\" && exec \"$1\" "
                                          "\"$0\""),
                           dir.path(), QStringLiteral(DB_DISK_FULL_WORKER)});
    ASSERT_TRUE(worker.waitForFinished(120000));
    EXPECT_EQ(worker.exitCode(), 0);
}

// A damaged page is found when it is read; from then on nothing is written into the file,
// through this connection or any other of the process, and the file stays as it was.
TEST(DbFileFaults, NothingIsWrittenIntoADamagedFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.db"));
    {
        auto c = openFile(path);
        dbtest::sqlite(*c).executeNative(
            "CREATE TABLE ledger (id INTEGER PRIMARY KEY, texto TEXT);"
            "CREATE TABLE item (id INTEGER PRIMARY KEY, x NUMBER);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO ledger SELECT i, printf('%0100d', i) FROM n;");
    }
    // The type byte of a leaf page of the ledger's table is overwritten.
    long long page = 0;
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw,
                           "SELECT max(pageno) FROM dbstat WHERE name = 'ledger' AND "
                           "pagetype = 'leaf'",
                           -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            page = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(raw);
    }
    if (page == 0)
        page = 5; // the engine has no dbstat table: a page well inside the ledger
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek((page - 1) * 4096));
        file.write("\xff\xff\xff\xff", 4);
    }
    const QByteArray before = digest(path);

    auto c = openFile(path);
    auto other = openFile(path);
    EXPECT_EQ(faultOf([&] { scalar(*c, QStringLiteral("select max(texto) from ledger")); }),
              db::FileFault::Damaged);
    EXPECT_EQ(faultOf([&] { c->begin(); }), db::FileFault::Damaged);
    EXPECT_EQ(
        faultOf([&] { c->execute(QStringLiteral("insert into item (id, x) values (1, 1)")); }),
        db::FileFault::Damaged);
    EXPECT_EQ(
        faultOf([&] { other->execute(QStringLiteral("insert into item (id, x) values (2, 2)")); }),
        db::FileFault::Damaged);
    EXPECT_EQ(scalar(*c, QStringLiteral("select count(*) from item")).toLongLong(), 0);
    other.reset();
    c.reset();
    EXPECT_EQ(digest(path), before);
}

// Another program, ignoring the locks, removes the WAL and the index under an open
// connection: that connection writes nothing more (it says so), and closing it does not copy
// its stale WAL over what was written since.
TEST(DbFileFaults, AConnectionWhoseWalWasRemovedWritesNothingMore) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.db"));
    auto stale = openFile(path);
    dbtest::sqlite(*stale).executeNative("CREATE TABLE t (x NUMBER)");
    dbtest::describeSchema(*stale);
    stale->execute(QStringLiteral("insert into t (x) values (1)"));
    dbtest::sqlite(*stale).executeNative("PRAGMA wal_checkpoint(TRUNCATE)");
    stale->execute(QStringLiteral("insert into t (x) values (2)"));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));

    EXPECT_EQ(faultOf([&] { stale->execute(QStringLiteral("insert into t (x) values (3)")); }),
              db::FileFault::FilesMoved);
    EXPECT_EQ(faultOf([&] { stale->begin(); }), db::FileFault::FilesMoved);
    {
        auto fresh = openFile(path);
        fresh->execute(QStringLiteral("insert into t (x) values (10)"));
    }
    stale.reset();
    auto check = openFile(path);
    EXPECT_EQ(dbtest::nativeScalar(*check, "pragma integrity_check"), "ok");
    EXPECT_EQ(scalar(*check, QStringLiteral("select sum(x) from t")).toDouble(), 11.0);
}

// A list left open on a file (a browser with a long result) holds no read snapshot between
// the storekeeper's actions: the writers' checkpoints reach the end of the WAL, which stays
// bounded; read on, the list goes on as of the new snapshot, in order and without repeats.
TEST(DbFileFaults, AnOpenListLetsTheWalStayBounded) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.db"));
    const QString wal = path + QStringLiteral("-wal");
    auto c = openFile(path);
    dbtest::sqlite(*c).executeNative(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, pad TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
        "INSERT INTO t SELECT i, 'x' FROM n;");
    dbtest::describeSchema(*c);
    auto list = c->query(QStringLiteral("select id from t order by id"));
    std::vector<QVariant> row;
    ASSERT_TRUE(list->fetch(row));
    auto writer = openFile(path);
    int next = 1000;
    const auto write = [&](int saves) {
        for (int i = 0; i < saves; ++i)
            writer->execute(QStringLiteral("insert into t (id, pad) values (:id, :pad)"),
                            {db::BoundParam{QStringLiteral("ID"), db::DataType::Integer, ++next},
                             db::BoundParam{QStringLiteral("PAD"), db::DataType::String,
                                            QString(8000, QLatin1Char('p'))}});
    };
    // Held (no action of the storekeeper in between): the WAL grows with every save.
    write(2500);
    EXPECT_GT(QFileInfo(wal).size(), 16LL * 1024 * 1024);

    // Between saves the event loop waits for the storekeeper's next action: the list gives
    // its snapshot back each time.
    const auto waitForTheStorekeeper = [] {
        QTimer::singleShot(1, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    };
    long long largest = 0;
    for (int round = 0; round < 25; ++round) {
        waitForTheStorekeeper();
        write(100);
        if (round >= 10) // once the first reset cut the grown WAL back
            largest = std::max(largest, QFileInfo(wal).size());
    }
    EXPECT_LE(largest, 12LL * 1024 * 1024);

    // Read on: the rows after the first, in order, none twice, the saves made meanwhile too.
    long long previous = row.at(0).toLongLong();
    long long count = 1;
    while (list->fetch(row)) {
        EXPECT_GT(row.at(0).toLongLong(), previous);
        previous = row.at(0).toLongLong();
        ++count;
    }
    EXPECT_EQ(count, 500 + 5000);
}
