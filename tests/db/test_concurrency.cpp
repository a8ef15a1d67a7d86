#include "DbFixture.h"

#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <vector>

using dbtest::scalar;

TEST(DbTwoProcesses, WritingOneFileNeitherCorruptNorDeadlock) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.db"));
    {
        auto c = db::Connection::open(QStringLiteral("sqlite:") + path);
        dbtest::sqlite(*c).executeNative(
            "CREATE TABLE counter (id NUMBER PRIMARY KEY, total NUMBER);"
            "INSERT INTO counter VALUES (1, 0);"
            "CREATE TABLE registro (writer NUMBER, seq NUMBER);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
            "INSERT INTO registro SELECT 0, i FROM n;");
    }
    const int iterations = 150;
    QProcess a;
    QProcess b;
    for (QProcess* p : {&a, &b})
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    a.start(QStringLiteral(DB_CONCURRENT_WRITER),
            {path, QStringLiteral("1"), QString::number(iterations)});
    b.start(QStringLiteral(DB_CONCURRENT_WRITER),
            {path, QStringLiteral("2"), QString::number(iterations)});
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);

    auto c = db::Connection::open(QStringLiteral("sqlite:") + path);
    dbtest::describeSchema(*c);
    EXPECT_EQ(dbtest::nativeScalar(*c, "pragma integrity_check"), "ok");
    // Every read-modify-write counted: no lost update between the two processes.
    EXPECT_EQ(scalar(*c, QStringLiteral("select total from counter")).toDouble(), 2.0 * iterations);
    EXPECT_EQ(
        scalar(*c, QStringLiteral("select count(*) from registro where writer > 0")).toLongLong(),
        2 * iterations);
}

// A writer that holds the write lock past the wait (the bulk generator) makes the others fail
// with a text that says why, not the engine's bare "database is locked".
TEST(DbTwoProcesses, WriterBlockedByAnotherSaysSoPlainly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("busy.db"));
    auto holder = db::Connection::open(QStringLiteral("sqlite:") + path);
    dbtest::sqlite(*holder).executeNative("CREATE TABLE t (x NUMBER)");
    dbtest::describeSchema(*holder);
    auto waiting = db::Connection::open(QStringLiteral("sqlite:") + path);
    dbtest::describeSchema(*waiting);
    dbtest::sqlite(*waiting).setBusyTimeout(100);
    holder->begin();
    holder->execute(QStringLiteral("insert into t (x) values (1)"));
    for (const auto& attempt : std::vector<std::function<void()>>{
             [&] { waiting->execute(QStringLiteral("insert into t (x) values (2)")); },
             [&] { waiting->begin(); }}) {
        try {
            attempt();
            ADD_FAILURE() << "the write went through a held lock";
        } catch (const db::DatabaseError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("database is locked"), std::string::npos) << text;
            EXPECT_NE(text.find("another process is writing"), std::string::npos) << text;
        }
    }
    holder->rollback();
    waiting->execute(QStringLiteral("insert into t (x) values (3)"));
    EXPECT_EQ(scalar(*waiting, QStringLiteral("select count(*) from t")).toInt(), 1);
}

namespace {

// The files of a database made for the reproduction: the tables the workers write.
void makeSharedDatabase(const QString& path) {
    auto c = db::Connection::open(QStringLiteral("sqlite:") + path);
    dbtest::sqlite(*c).executeNative("CREATE TABLE counter (id NUMBER PRIMARY KEY, total NUMBER);"
                                     "INSERT INTO counter VALUES (1, 0);"
                                     "CREATE TABLE registro (writer NUMBER, seq NUMBER);");
}

struct LostCommitCase {
    const char* holder;  // idle, or a result left open
    const char* journal; // the journal mode the holder's connection runs in
    const char* other;   // the other program
};

} // namespace

// The storekeeper's process keeps its connection while code of the same process opens and
// closes the database, its WAL and its index (a file dialog sniffing types), and another
// program opens, writes, checkpoints and closes the database. Then the storekeeper's
// connection commits and the process ends. Every commit of both is in the file afterwards.
TEST(DbTwoProcesses, NoCommitIsLostWhenTheProcessTouchesItsFilesAndAnotherProgramCloses) {
    const std::vector<LostCommitCase> cases = {
        {"idle", "wal", "data layer"}, {"reading", "wal", "data layer"},
        {"idle", "wal", "plain"},      {"reading", "wal", "plain"},
        {"idle", "delete", "plain"},   {"reading", "delete", "data layer"},
    };
    for (const LostCommitCase& test : cases) {
        SCOPED_TRACE(std::string(test.holder) + ", " + test.journal + ", " + test.other);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.db"));
        makeSharedDatabase(path);
        const bool plain = std::string(test.other) == "plain";
        QStringList arguments{path, QString::fromLatin1(test.holder),
                              QString::fromLatin1(test.journal)};
        if (plain)
            arguments << QStringLiteral(DB_PLAIN_SQLITE_WRITER) << path << QStringLiteral("2");
        else
            arguments << QStringLiteral(DB_CONCURRENT_WRITER) << path << QStringLiteral("2")
                      << QStringLiteral("1");
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedChannels);
        holder.start(QStringLiteral(DB_FILE_HOLDER), arguments);
        ASSERT_TRUE(holder.waitForFinished(120000));
        EXPECT_EQ(holder.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(holder.exitCode(), 0);

        auto c = db::Connection::open(QStringLiteral("sqlite:") + path);
        dbtest::describeSchema(*c);
        EXPECT_EQ(dbtest::nativeScalar(*c, "pragma integrity_check"), "ok");
        EXPECT_EQ(scalar(*c, QStringLiteral("select count(*) from registro where writer = 100"))
                      .toLongLong(),
                  5);
        EXPECT_EQ(scalar(*c, QStringLiteral("select count(*) from registro where writer = 2"))
                      .toLongLong(),
                  1);
        EXPECT_EQ(scalar(*c, QStringLiteral("select total from counter")).toDouble(), 1.0);
    }
}
