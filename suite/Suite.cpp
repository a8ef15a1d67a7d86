#include "suite/Suite.h"

#include "suite/Identity.h"
#include "suite/Schema.h"
#include "suite/ServerObjects.h"
#include "suite/Sqlite.h"

#include "platform/db/SqliteConnection.h"

#include <QString>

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

} // namespace

std::shared_ptr<Session> attach(sqlite3* db, const std::string& user,
                                long long clockOffsetSeconds) {
    auto session =
        std::make_shared<Session>(db, user.empty() ? osLogin() : user, clockOffsetSeconds);
    installServerObjects(db, session);
    return session;
}

void install() {
    db::SqliteConnection::setFileGuard(
        [](db::SqliteConnection& c) { guardFile(c.handle(), c.path(), c.createdFile()); });
    db::SqliteConnection::setInitializer([](db::SqliteConnection& c) {
        auto session =
            attach(c.handle(), c.userName().toStdString(), optionNumber(c, "clock_offset"));
        if (!c.option(QStringLiteral("empresa")).isEmpty())
            session->setEmpresa(static_cast<double>(optionNumber(c, "empresa")));
        c.setAttachment(kSessionKey, session);
        c.setCatalogue(catalogue());
    });
}

std::shared_ptr<Session> sessionOf(db::Connection& connection) {
    return std::static_pointer_cast<Session>(connection.attachment(kSessionKey));
}

void createDatabase(sqlite3* db) {
    createSchema(db);
}

} // namespace suite
