#pragma once
// A schema of its own on the throwaway PostgreSQL server the test command starts (its
// connection string in TAVRO_TEST_PG), with the same small material table the SQLite tests
// use, described to the translator under the schema APP. Without the variable the tests
// report themselves skipped.

#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"
#include "platform/sql/Translator.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <QString>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace dbtest {

inline QString pgTestServer() {
    const char* s = std::getenv("TAVRO_TEST_PG");
    return s != nullptr ? QString::fromUtf8(s) : QString();
}

#define SKIP_WITHOUT_PG()                                                                          \
    do {                                                                                           \
        if (dbtest::pgTestServer().isEmpty())                                                      \
            GTEST_SKIP() << "TAVRO_TEST_PG is not set: no PostgreSQL server to test on "           \
                            "(scripts/test starts one)";                                           \
    } while (false)

inline db::PgConnection& pg(db::Connection& c) {
    return dynamic_cast<db::PgConnection&>(c);
}

// One value of the server's own SQL, read on a connection of its own.
inline std::string serverScalar(const std::string& sql) {
    PGconn* c = PQconnectdb(pgTestServer().toUtf8().constData());
    PGresult* r = PQexec(c, sql.c_str());
    std::string out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0
                          ? PQgetvalue(r, 0, 0)
                          : "<" + std::string(PQresultErrorMessage(r)) + ">";
    PQclear(r);
    PQfinish(c);
    return out;
}

// Ends the backend of `c` from another session, as an administrator or a crash would, and
// waits until it is gone.
inline void killBackend(db::Connection& c) {
    const std::string pid = std::to_string(PQbackendPID(pg(c).handle()));
    EXPECT_EQ(serverScalar("SELECT pg_terminate_backend(" + pid + ")"), "t");
    for (int i = 0; i < 200; ++i) {
        if (serverScalar("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid) == "0")
            return;
        ::usleep(10'000);
    }
    ADD_FAILURE() << "backend " << pid << " still running";
}

class PgTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_PG();
        static int counter = 0;
        schema = "T" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        conn = db::Connection::open(pgTestServer());
        pg(*conn).executeNative(
            "DROP SCHEMA IF EXISTS \"" + schema + "\" CASCADE; CREATE SCHEMA \"" + schema +
            "\"; CREATE TABLE " + table("MATERIAL") +
            " (\"CODIGO\" numeric PRIMARY KEY, \"NOME\" varchar(40), \"PRECO\" numeric, "
            "\"CADASTRO\" timestamp(0), \"FOTO\" bytea);"
            "INSERT INTO " +
            table("MATERIAL") +
            " VALUES "
            "(1, 'PARAFUSO', 1.5, '2024-01-31 08:30:00', NULL), (2, 'PORCA', 0.25, NULL, NULL), "
            "(3, 'ARRUELA', 1234.5, '2023-12-01 00:00:00', NULL)");
        describe(*conn);
    }
    void TearDown() override {
        if (conn) {
            if (conn->inTransaction())
                conn->rollback();
            pg(*conn).executeNative("DROP SCHEMA IF EXISTS \"" + schema + "\" CASCADE");
        }
        conn.reset();
    }

    std::string table(const std::string& name) const {
        return "\"" + schema + "\".\"" + name + "\"";
    }

    // The catalogue of APP: MATERIAL, plus what a test adds to `extra` before describing.
    void describe(db::Connection& c) {
        auto cat = std::make_shared<sql::Catalogue>(extra);
        cat->searchPath = {"APP"};
        cat->tables["APP.MATERIAL"] = table("MATERIAL");
        cat->columns["APP.MATERIAL"] = {{"CODIGO", "NUMBER"},
                                        {"NOME", "VARCHAR2"},
                                        {"PRECO", "NUMBER"},
                                        {"CADASTRO", "DATE"},
                                        {"FOTO", "BLOB"}};
        c.setCatalogue(cat);
    }

    std::string schema;
    sql::Catalogue extra;
    std::unique_ptr<db::Connection> conn;
};

} // namespace dbtest
