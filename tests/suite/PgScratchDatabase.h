#pragma once
// An empty database of its own on the PostgreSQL server of the test command (TAVRO_TEST_PG),
// made for one test and dropped after it, for what needs a database without the suite (init,
// demo) or a suite of its own. Without the variable, PG_SKIP_WITHOUT_SERVER() skips the test.

#include <libpq-fe.h>

#include <QString>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace suite_test {

inline QString pgTestServer() {
    const char* s = std::getenv("TAVRO_TEST_PG");
    return s != nullptr ? QString::fromUtf8(s) : QString();
}

#define PG_SKIP_WITHOUT_SERVER()                                                                   \
    do {                                                                                           \
        if (suite_test::pgTestServer().isEmpty())                                                  \
            GTEST_SKIP() << "TAVRO_TEST_PG is not set: no PostgreSQL server to test on "           \
                            "(scripts/test starts one)";                                           \
    } while (false)

class PgScratchDatabase {
public:
    PgScratchDatabase() {
        static int counter = 0;
        name_ = "tavro_scratch_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        // One statement per call: neither may run inside the transaction a list would make.
        run("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        run("CREATE DATABASE " + name_);
        const QString server = pgTestServer();
        const qsizetype query = server.indexOf(QLatin1Char('?'));
        const QString base = query >= 0 ? server.left(query) : server;
        url_ = base.left(base.lastIndexOf(QLatin1Char('/')) + 1) + QString::fromStdString(name_) +
               (query >= 0 ? server.mid(query) : QString());
    }
    ~PgScratchDatabase() {
        try {
            run("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    PgScratchDatabase(const PgScratchDatabase&) = delete;
    PgScratchDatabase& operator=(const PgScratchDatabase&) = delete;

    // The server's connection string naming this database.
    const QString& url() const { return url_; }

private:
    void run(const std::string& sql) const {
        PGconn* conn = PQconnectdb(pgTestServer().toUtf8().constData());
        std::string why;
        if (PQstatus(conn) != CONNECTION_OK) {
            why = PQerrorMessage(conn);
        } else {
            PGresult* r = PQexec(conn, sql.c_str());
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                why = PQresultErrorMessage(r);
            PQclear(r);
        }
        PQfinish(conn);
        if (!why.empty())
            throw std::runtime_error(why);
    }

    std::string name_;
    QString url_;
};

} // namespace suite_test
