#include "tests/support/PgSuiteDatabase.h"

#include "suite/PgDdl.h"
#include "suite/PgServerObjects.h"
#include "suite/PgSql.h"
#include "suite/Postgres.h"
#include "suite/Schema.h"
#include "suite/Suite.h"

#include "platform/db/PgConnection.h"

#include <QStringList>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <utility>

namespace suite_test {

namespace {

QString server() {
    const char* s = std::getenv("TAVRO_TEST_PG");
    return s != nullptr ? QString::fromUtf8(s) : QString();
}

// The server's string with another database and extra options; a login named in the options
// replaces the server string's.
QString withDatabase(const QString& s, const std::string& database, const QString& options) {
    const qsizetype q = s.indexOf(QLatin1Char('?'));
    QStringList pairs;
    if (q >= 0)
        pairs = s.mid(q + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    const QStringList extra = options.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    const bool login = std::any_of(extra.begin(), extra.end(), [](const QString& p) {
        return p.startsWith(QStringLiteral("user="));
    });
    pairs.removeIf([&](const QString& p) {
        return p.startsWith(QStringLiteral("dbname=")) ||
               (login && p.startsWith(QStringLiteral("user=")));
    });
    if (!database.empty())
        pairs << QStringLiteral("dbname=") + QString::fromStdString(database);
    pairs << extra;
    // A storekeeper's login signs in with its password (the test logins share one).
    const bool password = std::any_of(extra.begin(), extra.end(), [](const QString& p) {
        return p.startsWith(QStringLiteral("password="));
    });
    if (login && !password)
        pairs << QStringLiteral("password=") + QString::fromLatin1(kTestLoginPassword);
    return (q >= 0 ? s.left(q) : s) + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

std::unique_ptr<db::PgConnection> open(const QString& server, const std::string& database) {
    suite::install();
    auto c = db::Connection::open(database.empty() ? server : withDatabase(server, database, {}));
    return std::unique_ptr<db::PgConnection>(dynamic_cast<db::PgConnection*>(c.release()));
}

// The template of this build's schema, as the server is given it: a changed schema makes a
// new one.
std::string templateName() {
    std::string ddl = std::string(suite::pg::serverFunctionsSql()) + suite::pg::ledgerSql() +
                      suite::pg::rulesSql();
    for (const char* text : {suite::tableDefinitions(), suite::viewDefinitions()})
        for (const std::string& st : suite::pg::translateDdl(text, suite::pg::Names::Schemas))
            ddl += st;
    return "tavro_suite_tpl_" + std::to_string(std::hash<std::string>{}(ddl) % 1000000007ULL);
}

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// Creates the template once per cluster. Test processes run in parallel: the first takes a
// lock (in the server string's database, which all of them reach), builds the template under
// another name and renames it when complete; the others wait for the lock and find it.
void ensureTemplate(const QString& server, db::PgConnection& admin) {
    const std::string name = templateName();
    admin.executeNative("SELECT pg_advisory_lock(74171)");
    try {
        auto exists = [&] {
            return suite::pg::query(
                       admin, "SELECT 1 FROM pg_catalog.pg_database WHERE datname = $1", {name})
                .has_value();
        };
        if (!exists()) {
            const std::string building = name + "_new";
            admin.executeNative("DROP DATABASE IF EXISTS " + quoted(building) + " WITH (FORCE)");
            admin.executeNative("CREATE DATABASE " + quoted(building));
            {
                auto c = open(server, building);
                suite::createPgDatabase(*c);
                for (const char* user : kTestLogins)
                    suite::createPgUser(*c, user, std::string(kTestLoginPassword));
            }
            admin.executeNative("ALTER DATABASE " + quoted(building) + " RENAME TO " +
                                quoted(name));
        }
        // The logins belong to the cluster, and a demo loaded meanwhile may have given them
        // other passwords: the tests' own is set again.
        for (const char* user : kTestLogins)
            suite::createPgUser(admin, user, std::string(kTestLoginPassword));
    } catch (...) {
        admin.executeNative("SELECT pg_advisory_unlock(74171)");
        throw;
    }
    admin.executeNative("SELECT pg_advisory_unlock(74171)");
}

} // namespace

void PgSuiteDatabase::withLoginsLocked(const std::function<void()>& body) {
    auto admin = open(server(), {});
    admin->executeNative("SELECT pg_advisory_lock(74171)");
    try {
        body();
    } catch (...) {
        admin->executeNative("SELECT pg_advisory_unlock(74171)");
        throw;
    }
    admin->executeNative("SELECT pg_advisory_unlock(74171)");
}

bool PgSuiteDatabase::available() {
    return !server().isEmpty();
}

PgSuiteDatabase::PgSuiteDatabase() : PgSuiteDatabase(server()) {}

PgSuiteDatabase::PgSuiteDatabase(QString server) : server_(std::move(server)) {
    if (server_.isEmpty())
        throw std::runtime_error("TAVRO_TEST_PG is not set");
    static std::atomic<int> counter{0};
    name_ = "tavro_t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    auto admin = open(server_, {});
    ensureTemplate(server_, *admin);
    admin->executeNative("DROP DATABASE IF EXISTS " + quoted(name_) + " WITH (FORCE)");
    admin->executeNative("CREATE DATABASE " + quoted(name_) + " TEMPLATE " +
                         quoted(templateName()));
}

PgSuiteDatabase::~PgSuiteDatabase() {
    try {
        auto admin = open(server_, {});
        admin->executeNative("DROP DATABASE IF EXISTS " + quoted(name_) + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The cluster is thrown away with the test run: a database left over harms no one.
    }
}

QString PgSuiteDatabase::connectionString(const QString& options) const {
    return withDatabase(server_, name_, options);
}

std::unique_ptr<db::Connection> PgSuiteDatabase::connect(const QString& options) const {
    suite::install();
    return db::Connection::open(connectionString(options));
}

} // namespace suite_test
