/*
 * Runs db::Database through its life as a named entry that a db::Query finds by alias when it
 * opens. A Database either borrows a host's connection through adopt, or opens its own from its
 * parameter lines and then runs afterConnect. The tests use one shared alias, so each Database
 * must be gone before the next test builds its own.
 */
#include "DbFixture.h"

#include "platform/db/StatementObserver.h"

#include <QTemporaryDir>

using dbtest::scalar;

namespace {

// The "<no error>" result makes a missing throw fail the text comparison readably; anything not
// derived from std::exception escapes to the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no error>";
}

} // namespace

TEST(DbDatabase, RegistryByAliasAndParameterLines) {
    EXPECT_EQ(db::Database::find(QStringLiteral("Data_Base")), nullptr);
    {
        db::Database d;
        EXPECT_EQ(db::Database::find(QStringLiteral("DATA_BASE")), &d);
        // The throw comes from the constructor, so no destructor runs for the refused object.
        EXPECT_EQ(errorOf([] { db::Database again; }), "Duplicate database name 'Data_Base'");
        d.setParamsText(QStringLiteral("LANGUAGE=2\r\nSERVER NAME=sqlite::memory:\r\nEMPTY=\r\n"));
        EXPECT_EQ(d.params().size(), 3);
        EXPECT_EQ(d.param(QStringLiteral("language")), QStringLiteral("2"));
        // QString() equals both null and empty text, so only the count of 3 above shows that the
        // EMPTY line was kept.
        EXPECT_EQ(d.param(QStringLiteral("EMPTY")), QString());
        EXPECT_EQ(d.param(QStringLiteral("MISSING")), QString());
        // The name matches in any case and the entry is replaced in place: LANGUAGE=2 at index 0
        // becomes Language=3, with the new spelling.
        d.setParam(QStringLiteral("Language"), QStringLiteral("3"));
        EXPECT_EQ(d.params().at(0), QStringLiteral("Language=3"));
    }
    EXPECT_EQ(db::Database::find(QStringLiteral("Data_Base")), nullptr);
}

TEST(DbDatabase, AdoptAndDropNeverCloseTheHostsConnection) {
    auto host = db::Connection::open(QStringLiteral("sqlite::memory:"));
    dbtest::sqlite(*host).executeNative("create table t (x number)");
    dbtest::describeSchema(*host);
    db::Database d;
    bool connected = false;
    d.afterConnect = [&](db::Database&) { connected = true; };
    // Only a raw pointer is passed. The host is declared before d, so it outlives it.
    d.adopt(host.get());
    db::Query q;
    q.sql().add(QStringLiteral("select count(*) from t"));
    q.open();
    d.drop();
    EXPECT_FALSE(q.active()); // datasets close with the drop
    EXPECT_FALSE(d.connected());
    EXPECT_FALSE(connected);                                   // adopting is not connecting
    host->execute(QStringLiteral("insert into t values (1)")); // still open for its owner
    EXPECT_EQ(scalar(*host, QStringLiteral("select count(*) from t")).toLongLong(), 1);
}

TEST(DbDatabase, ConnectsByItselfFromItsParametersThenRunsAfterConnect) {
    QTemporaryDir dir;
    db::Database d;
    d.setParams({QStringLiteral("SERVER NAME=sqlite:") + dir.filePath(QStringLiteral("x.db")),
                 QStringLiteral("USER NAME=ALMOX"), QStringLiteral("DEFAULT COMPANY=3")});
    QStringList steps;
    // The hook runs with the connection already open. A second run would leave four entries in
    // steps instead of two.
    d.afterConnect = [&](db::Database& self) {
        steps << self.connection().userName() << self.param(QStringLiteral("DEFAULT COMPANY"));
        // The query below reads this table, so it can succeed only if the hook finishes before the
        // query's statement runs.
        dbtest::sqlite(self.connection()).executeNative("create table sessao (empresa number)");
        dbtest::describeSchema(self.connection());
    };
    db::Query q; // the first query to open connects
    q.sql().add(QStringLiteral("select count(*) n from sessao"));
    q.open();
    EXPECT_TRUE(d.ownsConnection());
    EXPECT_EQ(steps, (QStringList{QStringLiteral("ALMOX"), QStringLiteral("3")}));
    EXPECT_EQ(q.fieldByName(QStringLiteral("n")).asInteger(), 0);
    d.closeDataSets();
    EXPECT_FALSE(q.active());
}

TEST(DbDatabase, AnAfterConnectErrorPropagatesAndTheConnectionStays) {
    db::Database d;
    d.setParams({QStringLiteral("SERVER NAME=sqlite::memory:")});
    d.afterConnect = [](db::Database& self) {
        dbtest::sqlite(self.connection()).executeNative("create table feito (x number)");
        dbtest::describeSchema(self.connection());
        // This nested query must find d already connected; connecting again here would re-enter
        // the hook.
        db::Query step;
        step.sql().add(QStringLiteral("insert into feito (x) values (1)"));
        step.execSql();
        step.sql().clear();
        step.sql().add(QStringLiteral("BEGIN TAVRO.NAO_EXISTE; END;"));
        step.execSql();
    };
    db::Query q;
    q.sql().add(QStringLiteral("select count(*) from feito"));
    EXPECT_THROW(q.open(), db::DatabaseError);
    EXPECT_TRUE(d.connected());
    // The hook does not run again: its create table would fail on the existing table, and a
    // repeated insert would count 2.
    q.open(); // the steps before the failing one stay applied
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST(DbDatabase, BadOrMissingServerName) {
    db::Database d;
    EXPECT_EQ(errorOf([&] { d.open(); }),
              "Database 'Data_Base': the parameter SERVER NAME (the connection string) is empty");
    d.setParams({QStringLiteral("SERVER NAME=ORCL")});
    EXPECT_NE(errorOf([&] { d.open(); }).find("Invalid connection string \"ORCL\""),
              std::string::npos);
    // An unknown alias is accepted here and refused only at open; a throw from this line would
    // escape errorOf.
    db::Query q(QStringLiteral("Outra_Base"));
    q.sql().add(QStringLiteral("select 1 from dual"));
    EXPECT_EQ(errorOf([&] { q.open(); }), "Database 'Outra_Base' not found");
}

TEST(DbDatabase, TransactionsOnTheConnection) {
    auto host = db::Connection::open(QStringLiteral("sqlite::memory:"));
    dbtest::sqlite(*host).executeNative("create table t (x number)");
    dbtest::describeSchema(*host);
    db::Database d;
    d.adopt(host.get());
    EXPECT_FALSE(d.inTransaction());
    d.startTransaction();
    EXPECT_TRUE(d.inTransaction());
    EXPECT_THROW(d.startTransaction(), db::DatabaseError);
    // The host and d share one connection, so this insert belongs to the transaction d started and
    // goes with its rollback.
    host->execute(QStringLiteral("insert into t values (1)"));
    d.rollback();
    EXPECT_FALSE(d.inTransaction());
    EXPECT_THROW(d.commit(), db::DatabaseError);
    d.startTransaction();
    host->execute(QStringLiteral("insert into t values (2)"));
    d.commit();
    // Only the committed 2 remains; a sum of 3 would mean the rolled back 1 had survived.
    EXPECT_EQ(scalar(*host, QStringLiteral("select sum(x) from t")).toDouble(), 2.0);
}
