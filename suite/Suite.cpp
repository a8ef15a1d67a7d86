#include "suite/Suite.h"

#include "suite/Identity.h"
#include "suite/PgDdl.h"
#include "suite/PgSql.h"
#include "suite/Postgres.h"
#include "suite/Schema.h"
#include "suite/ServerObjects.h"
#include "suite/Sqlite.h"

#include "platform/db/PgConnection.h"
#include "platform/db/SqliteConnection.h"

#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace suite {

namespace {

const char* const kSessionKey = "suite.session";

// The operating-system login, for connections that name no user.
std::string osLogin() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return pw->pw_name;
    const QString env = qEnvironmentVariable("USER");
    return env.isEmpty() ? std::string("TAVRO") : env.toStdString();
}

long long optionNumber(const db::Connection& c, const char* key) {
    const QString raw = c.option(QString::fromLatin1(key)).trimmed();
    if (raw.isEmpty())
        return 0;
    bool ok = false;
    const long long value = raw.toLongLong(&ok);
    if (!ok)
        throw db::DatabaseError(QStringLiteral("connection option %1 is not a whole number: %2")
                                    .arg(QString::fromLatin1(key), raw));
    return value;
}

// The connection options the suite reads (README, "Connection options"). One it does not
// read is refused, naming it: a misspelt `usr=ALMOX2` ignored would run the session as
// another user (the operating-system login) without a word.
void checkOptions(const db::Connection& c, bool server) {
    static const QStringList kSqlite = {QStringLiteral("user"), QStringLiteral("clock_offset"),
                                        QStringLiteral("empresa")};
    static const QStringList kServer =
        kSqlite + QStringList{QStringLiteral("suite_user"), QStringLiteral("lock_timeout")};
    const QStringList& known = server ? kServer : kSqlite;
    for (auto it = c.options().cbegin(); it != c.options().cend(); ++it) {
        if (known.contains(it.key()) || (server && db::PgConnection::libpqOption(it.key())))
            continue;
        throw db::DatabaseError(
            QStringLiteral("unknown connection option \"%1\" (the suite reads %2%3)")
                .arg(it.key(), known.join(QStringLiteral(", ")),
                     server ? QStringLiteral(" and libpq's own") : QString()));
    }
}

} // namespace

std::shared_ptr<Session> attach(sqlite3* db, const std::string& user,
                                long long clockOffsetSeconds) {
    auto session =
        std::make_shared<Session>(db, user.empty() ? osLogin() : user, clockOffsetSeconds);
    installServerObjects(db, session);
    return session;
}

void attachPg(db::PgConnection& c) {
    checkOptions(c, true);
    // A suite of another version than this program's is refused before anything uses it:
    // its server functions and column types are not the ones the module's statements expect.
    requireCurrentPgSchema(c);
    // The session's own tables (hand-over rows, accounting inconsistencies).
    for (const std::string& st : pg::translateDdl(sessionTableDefinitions(), pg::Names::Temporary))
        pg::run(c, st);
    // The login creates them; once the session enables the suite's role (SET ROLE), the
    // module reads and writes them as that role, which a login of its own holds no right of.
    pg::run(c, "DO $grant$ BEGIN IF EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = " +
                   pg::literal(kPgUserRole) +
                   ") THEN GRANT SELECT, INSERT, UPDATE, DELETE ON "
                   "pg_temp.\"TAVRO_SESSION\", pg_temp.\"INCONSISTENCIA_CONTABILIZACAO\" TO \"" +
                   kPgUserRole + "\"; END IF; END $grant$");
    // Dates are shown in the zone of the storekeeper's machine, as on the embedded engine. A
    // zone the server does not know is refused by set_config and the server's own stays
    // (looking it up in pg_timezone_names first read the whole zone database: 50 to 100 ms
    // of every connection).
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty()) {
        try {
            pg::query(c, "SELECT set_config('TimeZone', $1, false)", {zone.toStdString()});
        } catch (const SuiteError&) {
        }
    }
    // The module's statements are many and short. The server compiles a statement to machine
    // code above a cost estimate, which the row-level security's subqueries inflate: the
    // lookup of a new requisition's items took 0.9 s to compile and 4 ms to run.
    pg::run(c, "SET jit = off");
    pg::query(c, "SELECT set_config('tavro.clock_offset', $1, false)",
              {std::to_string(optionNumber(c, "clock_offset"))});
    // The user is the login. A session of the owner or of a superuser (the tools that load
    // data, the tests) may name the user it acts for with `suite_user`; for anyone else the
    // server ignores the setting, and the connection is refused here.
    const QString acting = c.option(QStringLiteral("suite_user")).trimmed().toUpper();
    if (!acting.isEmpty() &&
        !pg::query(c,
                   "SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = session_user AND "
                   "(r.rolsuper OR EXISTS (SELECT 1 FROM pg_catalog.pg_roles o WHERE o.rolname = "
                   "'TAVRO_OWNER' AND pg_has_role(session_user, o.oid, 'MEMBER')))",
                   {}))
        throw SuiteError("only the suite's owner may act for another user (suite_user)");
    pg::query(c, "SELECT set_config('tavro.user', $1, false)", {acting.toStdString()});
    if (!c.option(QStringLiteral("empresa")).isEmpty())
        pg::query(c, "SELECT \"TAVRO\".tavro__set_empresa($1)",
                  {std::to_string(optionNumber(c, "empresa"))});
    c.setCatalogue(pgCatalogue());
}

void install() {
    db::SqliteConnection::setFileGuard([](db::SqliteConnection& c) {
        // Before anything looks at the file, let alone upgrades it.
        checkOptions(c, false);
        guardFile(c.handle(), c.path(), c.createdFile());
    });
    db::SqliteConnection::setInitializer([](db::SqliteConnection& c) {
        checkOptions(c, false);
        auto session =
            attach(c.handle(), c.userName().toStdString(), optionNumber(c, "clock_offset"));
        // Before anything runs a server function's statement: a refusal below fails the open,
        // and the connection must still close whole.
        c.addCloseHandler([weak = std::weak_ptr<Session>(session)] {
            if (const auto s = weak.lock())
                s->statements.clear();
        });
        if (!c.option(QStringLiteral("empresa")).isEmpty())
            session->setEmpresa(static_cast<double>(optionNumber(c, "empresa")));
        c.setAttachment(kSessionKey, session);
        c.setCatalogue(catalogue());
    });
    db::PgConnection::setInitializer([](db::PgConnection& c) { attachPg(c); });
}

std::shared_ptr<Session> sessionOf(db::Connection& connection) {
    return std::static_pointer_cast<Session>(connection.attachment(kSessionKey));
}

void createDatabase(sqlite3* db) {
    createSchema(db);
}

} // namespace suite
