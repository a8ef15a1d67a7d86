#include "DbFixture.h"

#include "platform/db/StatementObserver.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

using dbtest::DbTest;
using dbtest::scalar;
using dbtest::sqlite;

namespace {

std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const db::DatabaseError& e) {
        return e.what();
    }
    return "<no error>";
}

} // namespace

TEST(DbConnectionString, OptionsAndUser) {
    auto c = db::Connection::open(
        QStringLiteral("sqlite::memory:?user=ALMOX&clock_offset=-30&Language=2&note=a%20b"));
    EXPECT_EQ(c->userName(), QStringLiteral("ALMOX"));
    EXPECT_EQ(c->option(QStringLiteral("CLOCK_OFFSET")), QStringLiteral("-30"));
    EXPECT_EQ(c->option(QStringLiteral("language")), QStringLiteral("2"));
    EXPECT_EQ(c->option(QStringLiteral("note")), QStringLiteral("a b"));
    EXPECT_EQ(c->option(QStringLiteral("missing"), QStringLiteral("x")), QStringLiteral("x"));
}

TEST(DbConnectionString, RejectsWhatDoesNotParse) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "it is empty"},
        {"   ", "it is empty"},
        {"/tmp/x.db", "no driver name"},
        {"oracle:ORCL", "unknown driver \"oracle\""},
        {"sqlite:", "no database path"},
        {"sqlite::nonsense:", "is not a path"},
        {"sqlite:/tmp/x.db?user", "option \"user\" is not NAME=VALUE"},
    };
    for (const auto& c : cases) {
        const std::string what = errorOf([&] { db::Connection::open(QString::fromUtf8(c.text)); });
        EXPECT_NE(what.find("Invalid connection string"), std::string::npos) << c.text;
        EXPECT_NE(what.find(c.says), std::string::npos) << c.text << " -> " << what;
    }
}

TEST(DbConnectionString, NeverRepeatsAPassword) {
    const std::string what =
        errorOf([] { db::Connection::open(QStringLiteral("sqlite:/x?password=s3cret&user")); });
    EXPECT_EQ(what.find("s3cret"), std::string::npos) << what;
}

// One function decides what is secret in a connection string; the host's session table and
// every message use it.
TEST(DbConnectionString, SecretsAreLeftOutWhateverTheirForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"sqlite:/d.db?user=A&password=s3cret", "sqlite:/d.db?user=A"},
        {"sqlite:/d.db?PassWord=s3cret&user=A", "sqlite:/d.db?user=A"},
        {"sqlite:/d.db?user=A&role_password=s3cret&pwd=s3cret&pass%77ord=s3cret",
         "sqlite:/d.db?user=A"},
        {"sqlite:/d.db?password=s3cret", "sqlite:/d.db"},
        {"postgresql://almox:s3cret@host:5432/tavro?user=A",
         "postgresql://almox@host:5432/tavro?user=A"},
        {"sqlite:/d@b.db?user=A&clock_offset=5", "sqlite:/d@b.db?user=A&clock_offset=5"},
        {"sqlite::memory:", "sqlite::memory:"},
    };
    for (const auto& [raw, clean] : cases) {
        EXPECT_EQ(db::Connection::withoutSecrets(QString::fromUtf8(raw)), QString::fromUtf8(clean))
            << raw;
    }
}

TEST_F(DbTest, EngineErrorsArriveWhole) {
    // A double-quoted unknown name is an error, never a string literal.
    EXPECT_EQ(errorOf([&] { sqlite(*conn).executeNative("select \"NOPE\" from material"); }),
              "no such column: NOPE");
    dbtest::describeSchema(*conn, {{"FALHA", {{1, "falha"}}}});
    sqlite(*conn).registerFunction(
        QStringLiteral("falha"), 1, [](const QVariantList& a) -> QVariant {
            throw std::runtime_error("ORA-20001: material " + a.at(0).toString().toStdString() +
                                     " bloqueado");
        });
    EXPECT_EQ(errorOf([&] { conn->query(QStringLiteral("select falha(7) from material")); }),
              "ORA-20001: material 7 bloqueado");
    EXPECT_EQ(
        errorOf([&] { conn->execute(QStringLiteral("insert into material (codigo) values (1)")); }),
        "UNIQUE constraint failed: material.codigo");
}

TEST_F(DbTest, LikeIsCaseSensitiveAndForeignKeysAreOn) {
    EXPECT_EQ(scalar(*conn, QStringLiteral("select count(*) from material where nome like 'par%'"))
                  .toLongLong(),
              0);
    EXPECT_EQ(scalar(*conn, QStringLiteral("select count(*) from material where nome like 'PAR%'"))
                  .toLongLong(),
              1);
    EXPECT_EQ(dbtest::nativeScalar(*conn, "pragma foreign_keys"), "1");
}

TEST_F(DbTest, UserFunctionsSeeAndReturnVariants) {
    dbtest::describeSchema(*conn, {{"DESCREVE", {{5, "descreve"}}}});
    sqlite(*conn).registerFunction(
        QStringLiteral("descreve"), -1,
        [](const QVariantList& a) {
            QStringList parts;
            for (const QVariant& v : a)
                parts << (v.isValid() ? QString::fromLatin1(v.typeName()) : QStringLiteral("null"));
            return QVariant(parts.join(QLatin1Char(',')));
        },
        true);
    EXPECT_EQ(scalar(*conn, QStringLiteral("select descreve(1, 2.5, 'x', null, :b) from dual"),
                     {db::BoundParam{QStringLiteral("B"), db::DataType::Blob, QByteArray("\x01")}})
                  .toString(),
              QStringLiteral("qlonglong,double,QString,null,QByteArray"));
}

TEST(DbSqliteInitializer, RunsOnEveryNewConnection) {
    int runs = 0;
    db::SqliteConnection::setInitializer([&](db::SqliteConnection& c) {
        ++runs;
        c.registerFunction(QStringLiteral("get_empresa"), 0,
                           [](const QVariantList&) { return QVariant(3.0); });
    });
    auto a = db::Connection::open(QStringLiteral("sqlite::memory:"));
    auto b = db::Connection::open(QStringLiteral("sqlite::memory:"));
    db::SqliteConnection::setInitializer({});
    EXPECT_EQ(runs, 2);
    dbtest::describeSchema(*b, {{"GET_EMPRESA", {{0, "get_empresa"}}}});
    EXPECT_EQ(scalar(*b, QStringLiteral("select get_empresa() from dual")).toDouble(), 3.0);

    db::SqliteConnection::setInitializer(
        [](db::SqliteConnection&) { throw db::DatabaseError(std::string("catalogue missing")); });
    EXPECT_EQ(errorOf([] { db::Connection::open(QStringLiteral("sqlite::memory:")); }),
              "catalogue missing");
    db::SqliteConnection::setInitializer({});
}

// The file guard sees a file before the connection changes it, knows whether this open made
// it, and a refusal leaves an existing file as it was and removes one the open made.
TEST(DbSqliteFileGuard, RunsBeforeAnyChangeAndARefusedNewFileGoesAway) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("antigo.db"));
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(existing.toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "CREATE TABLE T (X)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    std::vector<std::pair<bool, std::string>> seen; // made by this open, journal mode then
    db::SqliteConnection::setFileGuard([&](db::SqliteConnection& c) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(c.handle(), "PRAGMA journal_mode", -1, &st, nullptr);
        sqlite3_step(st);
        seen.emplace_back(c.createdFile(),
                          reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    });
    db::Connection::open(QStringLiteral("sqlite:") + existing);
    db::Connection::open(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("novo.db")));
    db::Connection::open(QStringLiteral("sqlite::memory:"));
    EXPECT_EQ(seen,
              (std::vector<std::pair<bool, std::string>>{{false, "delete"}, {true, "delete"}}));

    db::SqliteConnection::setFileGuard(
        [](db::SqliteConnection&) { throw db::DatabaseError(std::string("not ours")); });
    const QString refused = dir.filePath(QStringLiteral("recusado.db"));
    EXPECT_EQ(errorOf([&] { db::Connection::open(QStringLiteral("sqlite:") + refused); }),
              "not ours");
    EXPECT_EQ(errorOf([&] { db::Connection::open(QStringLiteral("sqlite:") + existing); }),
              "not ours");
    db::SqliteConnection::setFileGuard({});
    EXPECT_FALSE(QFileInfo::exists(refused));
    EXPECT_TRUE(QFileInfo::exists(existing));
}

TEST_F(DbTest, TransactionsAndTheirMisuse) {
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(errorOf([&] { conn->commit(); }), "no transaction is active");
    conn->begin();
    EXPECT_TRUE(conn->inTransaction());
    EXPECT_EQ(errorOf([&] { conn->begin(); }), "a transaction is already active");
    conn->execute(QStringLiteral("delete from material"));
    conn->rollback();
    EXPECT_EQ(scalar(*conn, QStringLiteral("select count(*) from material")).toLongLong(), 3);
}

TEST_F(DbTest, ResultsOfOneStatementAreIndependent) {
    // The statement cache must never hand one prepared statement to two open results.
    const QString sql = QStringLiteral("select codigo from material order by codigo");
    auto a = conn->query(sql);
    auto b = conn->query(sql);
    std::vector<QVariant> row;
    ASSERT_TRUE(a->fetch(row));
    EXPECT_EQ(row[0].toDouble(), 1);
    ASSERT_TRUE(a->fetch(row));
    ASSERT_TRUE(b->fetch(row));
    EXPECT_EQ(row[0].toDouble(), 1);
    ASSERT_TRUE(a->fetch(row));
    EXPECT_EQ(row[0].toDouble(), 3);
    EXPECT_FALSE(a->fetch(row));
}

TEST_F(DbTest, AnOpenResultSurvivesARollbackAndAClosedConnection) {
    sqlite(*conn).executeNative("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < 500) INSERT INTO material (codigo) SELECT i FROM n");
    auto cursor = conn->query(QStringLiteral("select codigo from material order by codigo"));
    std::vector<QVariant> row;
    ASSERT_TRUE(cursor->fetch(row));
    conn->begin();
    conn->execute(QStringLiteral("delete from material where codigo > 400"));
    conn->rollback();
    int count = 1;
    while (cursor->fetch(row))
        ++count;
    EXPECT_EQ(count, 494);

    auto open = conn->query(QStringLiteral("select codigo from material"));
    conn.reset(); // the database goes first; the result just ends
    database->drop();
    EXPECT_FALSE(open->fetch(row));
}

TEST(DbFileDatabase, StatementsOutsideATransactionCommitOnTheirOwn) {
    QTemporaryDir dir;
    const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("t.db"));
    auto writer = db::Connection::open(url);
    auto reader = db::Connection::open(url);
    EXPECT_EQ(dbtest::nativeScalar(*writer, "pragma journal_mode"), "wal");
    sqlite(*writer).executeNative("create table t (x number)");
    dbtest::describeSchema(*writer);
    dbtest::describeSchema(*reader);
    writer->execute(QStringLiteral("insert into t values (:x)"),
                    {db::BoundParam{QStringLiteral("X"), db::DataType::Float, 1.0}});
    EXPECT_EQ(scalar(*reader, QStringLiteral("select count(*) from t")).toLongLong(), 1);
    writer->begin();
    writer->execute(QStringLiteral("insert into t values (2)"));
    EXPECT_EQ(scalar(*reader, QStringLiteral("select count(*) from t")).toLongLong(), 1);
    writer->commit();
    EXPECT_EQ(scalar(*reader, QStringLiteral("select count(*) from t")).toLongLong(), 2);
}

TEST_F(DbTest, MissingParameterValueIsNamed) {
    EXPECT_EQ(errorOf([&] {
                  conn->query(QStringLiteral("select * from material where codigo = :codigo"));
              }),
              "No value for parameter 'CODIGO'");
}

TEST(DbFileDatabase, AnOpenResultDoesNotBlockWritingAfterAnotherWriter) {
    // A grid left reading holds a snapshot; once another connection has written, a write on
    // the grid's connection must still go through (the open result keeps its rows).
    QTemporaryDir dir;
    const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("t.db"));
    auto mine = db::Connection::open(url);
    auto other = db::Connection::open(url);
    sqlite(*mine).executeNative(
        "create table t (x number);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
        "INSERT INTO t SELECT i FROM n;");
    dbtest::describeSchema(*mine);
    dbtest::describeSchema(*other);
    auto grid = mine->query(QStringLiteral("select x from t order by x"));
    std::vector<QVariant> row;
    ASSERT_TRUE(grid->fetch(row));
    other->execute(QStringLiteral("insert into t values (1000)"));
    mine->execute(QStringLiteral("insert into t values (2000)")); // outside a transaction
    other->execute(QStringLiteral("insert into t values (3000)"));
    mine->begin(); // and a transaction
    mine->execute(QStringLiteral("insert into t values (4000)"));
    mine->commit();
    int rows = 1;
    while (grid->fetch(row))
        ++rows;
    EXPECT_EQ(rows, 300); // the result kept the rows of its snapshot
    EXPECT_EQ(scalar(*other, QStringLiteral("select count(*) from t")).toLongLong(), 304);
}
