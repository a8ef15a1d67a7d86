// The transaction guard on both engines: what it keeps and what it undoes however its scope
// ends, nested inside the caller's transaction or on its own, and its undo on a session the
// server ended.
#include "tests/db/DbFixture.h"
#include "tests/db/PgFixture.h"

#include "platform/db/Transaction.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

using dbtest::DbTest;
using dbtest::PgTest;

namespace {

// The material table of either fixture, with the rows a test writes from code 10 up.
template <typename Base> class TransactionTest : public Base {
protected:
    db::Connection& c() { return *this->conn; }
    void write(int codigo) {
        c().execute(QStringLiteral("insert into material (codigo) values (%1)").arg(codigo));
    }
    int written() {
        return dbtest::scalar(c(),
                              QStringLiteral("select count(1) from material where codigo >= 10"))
            .toInt();
    }
    // A child table whose reference the engine checks at COMMIT only.
    void createDeferredChild() {
        if constexpr (std::is_same_v<Base, PgTest>) {
            dbtest::pg(c()).executeNative("CREATE TABLE " + this->table("FILHO") +
                                          " (pai numeric REFERENCES " + this->table("MATERIAL") +
                                          " DEFERRABLE INITIALLY DEFERRED)");
        } else {
            dbtest::sqlite(c()).executeNative(
                "PRAGMA foreign_keys = ON; CREATE TABLE filho (pai NUMBER REFERENCES "
                "material (codigo) DEFERRABLE INITIALLY DEFERRED)");
        }
    }
    void writeOrphan() {
        if constexpr (std::is_same_v<Base, PgTest>)
            dbtest::pg(c()).executeNative("INSERT INTO " + this->table("FILHO") + " VALUES (99)");
        else
            dbtest::sqlite(c()).executeNative("INSERT INTO filho VALUES (99)");
    }
};

struct EngineName {
    template <typename T> static std::string GetName(int) {
        return std::is_same_v<T, PgTest> ? "PostgreSQL" : "SQLite";
    }
};

using Engines = ::testing::Types<DbTest, PgTest>;
TYPED_TEST_SUITE(TransactionTest, Engines, EngineName);

enum class End { Commit, Exception, EarlyReturn };

} // namespace

TYPED_TEST(TransactionTest, KeepsOnCommitAndUndoesOnAnExceptionOrAnEarlyReturn) {
    struct Case {
        const char* what;
        End end;
        bool kept;
    };
    const Case cases[] = {{"commit", End::Commit, true},
                          {"exception", End::Exception, false},
                          {"early return", End::EarlyReturn, false}};
    enum class Kind { Own, NestedInTheCallers, SavepointOnly };
    for (const Kind kind : {Kind::Own, Kind::NestedInTheCallers, Kind::SavepointOnly}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + ", kind " + std::to_string(static_cast<int>(kind)));
            this->c().execute(QStringLiteral("delete from material where codigo >= 10"));
            if (kind == Kind::NestedInTheCallers) {
                this->c().begin();
                this->write(11); // the caller's own work, before the guard
            }
            const auto work = [&] {
                std::optional<db::Transaction> t;
                if (kind == Kind::SavepointOnly)
                    t.emplace(this->c(), QStringLiteral("t_work"),
                              db::Transaction::SavepointOnly{});
                else
                    t.emplace(this->c());
                EXPECT_EQ(t->nested(), kind != Kind::Own);
                this->write(10);
                if (k.end == End::Exception)
                    throw std::runtime_error("the work's own error");
                if (k.end == End::EarlyReturn)
                    return;
                t->commit();
            };
            if (k.end == End::Exception)
                EXPECT_THROW(work(), std::runtime_error);
            else
                work();
            if (kind == Kind::NestedInTheCallers) {
                // The caller's transaction goes on, with its own row, until the caller ends it.
                EXPECT_TRUE(this->c().inTransaction());
                this->c().commit();
                EXPECT_EQ(this->written(), k.kept ? 2 : 1);
            } else {
                EXPECT_FALSE(this->c().inTransaction());
                EXPECT_EQ(this->written(), k.kept ? 1 : 0);
            }
        }
    }
}

TYPED_TEST(TransactionTest, CommitsOnceAndUndoesNothingAfterwards) {
    {
        db::Transaction t(this->c());
        this->write(10);
        t.commit();
        EXPECT_TRUE(t.committed());
        EXPECT_THROW(t.commit(), db::DatabaseError);
        // Work after the commit is outside the guard: its end must not reach it.
        this->write(11);
    }
    EXPECT_EQ(this->written(), 2);
    EXPECT_FALSE(this->c().inTransaction());

    // On a Database: the same, through its transaction calls.
    db::Database database(QStringLiteral("T_Transaction"));
    database.adopt(this->conn.get());
    {
        db::Transaction t(database);
        EXPECT_FALSE(t.nested());
        EXPECT_TRUE(database.inTransaction());
        this->write(12);
        t.commit();
    }
    {
        db::Transaction t(database);
        this->write(13);
    }
    EXPECT_FALSE(database.inTransaction());
    EXPECT_EQ(this->written(), 3);
    database.drop();
}

TYPED_TEST(TransactionTest, ACommitTheEngineRefusesIsRolledBackByTheGuard) {
    this->createDeferredChild();
    {
        db::Transaction t(this->c());
        this->write(10);
        this->writeOrphan();
        EXPECT_THROW(t.commit(), db::DatabaseError);
        EXPECT_FALSE(t.committed());
    }
    // Nothing is left open holding the write lock, and nothing of the refused work is kept.
    EXPECT_FALSE(this->c().inTransaction());
    EXPECT_EQ(this->written(), 0);
}

TEST_F(PgTest, TransactionGuardOnALostSessionUnwindsWithTheErrorThatEndedTheWork) {
    // Sessions of their own, which the test ends; the fixture's stays to clean up.
    const auto session = [this] {
        auto c = db::Connection::open(dbtest::pgTestServer());
        describe(*c);
        return c;
    };
    // A savepoint inside the caller's transaction: its undo fails on the lost session.
    auto first = session();
    first->begin();
    first->execute(QStringLiteral("insert into material (codigo) values (10)"));
    try {
        db::Transaction t(*first);
        ASSERT_TRUE(t.nested());
        dbtest::killBackend(*first);
        first->execute(QStringLiteral("insert into material (codigo) values (11)"));
        ADD_FAILURE() << "the insert on a lost session went through";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.sqlState().substr(0, 2), "08") << e.what();
    }
    EXPECT_TRUE(first->lost());
    first->rollback();

    // A transaction of its own on a Database, its session ended before any statement noticed:
    // the ROLLBACK is the first call to fail, inside the destructor.
    auto second = session();
    db::Database database(QStringLiteral("T_Transaction"));
    database.adopt(second.get());
    try {
        db::Transaction t(database);
        second->execute(QStringLiteral("insert into material (codigo) values (12)"));
        dbtest::killBackend(*second);
        throw std::runtime_error("the save's own error");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the save's own error");
    }
    EXPECT_FALSE(database.inTransaction());
    EXPECT_TRUE(second->lost());
    database.drop();
    EXPECT_EQ(dbtest::serverScalar("SELECT count(*) FROM " + table("MATERIAL") +
                                   " WHERE \"CODIGO\" >= 10"),
              "0");
}
