#pragma once
// A suite database of its own on the PostgreSQL server of the test command (its connection
// string in TAVRO_TEST_PG) for one test: a copy of a template database that holds the suite's
// schema, its users ALMOX1, ALMOX2 and ALMOX3 (login roles) and the role password
// kTestRolePassword. The first test of a cluster creates the template (test processes run in
// parallel wait for it); each database is dropped with the object. Without TAVRO_TEST_PG,
// available() is false and a test reports itself skipped (SKIP_WITHOUT_PG_SUITE).

#include "platform/db/Connection.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace suite_test {

// The password the module sends with SET ROLE in the tests (a test setting, never a
// product's). The server needs none: it decides SET ROLE by membership.
inline constexpr const char* kTestRolePassword = "PedraAzul42";
// The password of the template's logins (SCRAM; a test setting). Logins are the cluster's, shared
// by every test database: a test that sets their passwords otherwise (tavro-db demo) does it
// inside withLoginsLocked, with this password.
inline constexpr const char* kTestLoginPassword = "Serra.Azul-2026";
inline constexpr const char* kTestLogins[] = {"ALMOX1", "ALMOX2", "ALMOX3", "ANAPAULA"};

class PgSuiteDatabase {
public:
    // True when TAVRO_TEST_PG names a server.
    static bool available();

    // Creates a new database from the template (the template first when the cluster has none
    // for this build's schema).
    PgSuiteDatabase();
    // The same on another server (a connection string as TAVRO_TEST_PG gives one).
    explicit PgSuiteDatabase(QString server);
    // Drops the database, closing what is still connected to it.
    ~PgSuiteDatabase();
    PgSuiteDatabase(const PgSuiteDatabase&) = delete;
    PgSuiteDatabase& operator=(const PgSuiteDatabase&) = delete;

    const std::string& name() const { return name_; }

    // The connection string of this database with extra options ("suite_user=ALMOX1",
    // "user=ALMOX1&clock_offset=60"); without `user` the login is TAVRO_TEST_PG's (a
    // superuser).
    QString connectionString(const QString& options = {}) const;
    // Opens a connection (the suite installed) with those options.
    std::unique_ptr<db::Connection> connect(const QString& options = {}) const;

    // Runs `body` while no other test process changes the logins' passwords (the server
    // refuses two concurrent changes of one role).
    static void withLoginsLocked(const std::function<void()>& body);

private:
    QString server_;
    std::string name_;
};

} // namespace suite_test

#define SKIP_WITHOUT_PG_SUITE()                                                                    \
    do {                                                                                           \
        if (!suite_test::PgSuiteDatabase::available())                                             \
            GTEST_SKIP() << "TAVRO_TEST_PG is not set: no PostgreSQL server to test on "           \
                            "(scripts/test starts one)";                                           \
    } while (false)
