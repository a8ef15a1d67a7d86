#include "platform/db/Connection.h"

#include "platform/db/PgConnection.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/StatementObserver.h"

#include <QStringList>
#include <QUrl>

namespace db {

namespace {

bool secretOption(const QString& rawKey) {
    const QString key = QUrl::fromPercentEncoding(rawKey.trimmed().toUtf8()).toLower();
    return key.contains(QLatin1String("password")) || key.contains(QLatin1String("passwd")) ||
           key.contains(QLatin1String("secret")) || key == QLatin1String("pwd");
}

QString safeForMessage(const QString& connectionString) {
    return Connection::withoutSecrets(connectionString);
}

} // namespace

QString Connection::withoutSecrets(const QString& connectionString) {
    QString out = connectionString;
    qsizetype query = out.indexOf(QLatin1Char('?'));
    // scheme://user:password@host...: the password goes, the user stays.
    const qsizetype scheme = out.indexOf(QLatin1String("://"));
    if (scheme >= 0 && (query < 0 || scheme < query)) {
        const qsizetype from = scheme + 3;
        qsizetype end = out.indexOf(QLatin1Char('/'), from);
        if (end < 0 || (query >= 0 && query < end))
            end = query >= 0 ? query : out.size();
        const qsizetype at = out.lastIndexOf(QLatin1Char('@'), end - 1);
        if (at >= from) {
            const qsizetype colon = out.indexOf(QLatin1Char(':'), from);
            if (colon >= 0 && colon < at) {
                out.remove(colon, at - colon);
                query = out.indexOf(QLatin1Char('?'));
            }
        }
    }
    if (query < 0)
        return out;
    QStringList kept;
    for (const QString& pair : out.mid(query + 1).split(QLatin1Char('&'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (!secretOption(eq < 0 ? pair : pair.left(eq)))
            kept << pair;
    }
    out.truncate(query);
    if (!kept.isEmpty())
        out += QLatin1Char('?') + kept.join(QLatin1Char('&'));
    return out;
}

namespace {

[[noreturn]] void badString(const QString& connectionString, const QString& why) {
    throw DatabaseError(QStringLiteral("Invalid connection string \"%1\": %2. Expected "
                                       "sqlite:PATH[?user=NAME&...], sqlite::memory: or "
                                       "postgresql://[USER@]HOST/DATABASE[?...]")
                            .arg(safeForMessage(connectionString), why));
}

QMap<QString, QString> parseOptions(const QString& connectionString, const QString& query) {
    QMap<QString, QString> options;
    if (query.isEmpty())
        return options;
    for (const QString& pair : query.split(QLatin1Char('&'))) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq <= 0)
            badString(connectionString, QStringLiteral("option \"%1\" is not NAME=VALUE")
                                            .arg(pair.left(eq < 0 ? pair.size() : eq)));
        const QString key = QUrl::fromPercentEncoding(pair.left(eq).toUtf8()).toLower();
        const QString value = QUrl::fromPercentEncoding(pair.mid(eq + 1).toUtf8());
        options.insert(key, value);
    }
    return options;
}

} // namespace

std::unique_ptr<Connection> Connection::open(const QString& connectionString) {
    const QString s = connectionString.trimmed();
    if (s.isEmpty())
        badString(connectionString, QStringLiteral("it is empty"));
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        badString(connectionString, QStringLiteral("no driver name before ':'"));
    const QString scheme = s.left(colon).toLower();
    if (scheme == QLatin1String("postgresql") || scheme == QLatin1String("postgres")) {
        // libpq reads the rest; the options are kept for the code above as for SQLite.
        const qsizetype q = s.indexOf(QLatin1Char('?'));
        // Not the URI form: the password could not be told from the rest, so the string is
        // not repeated.
        if (s.mid(colon, 3) != QLatin1String("://"))
            throw DatabaseError(
                QStringLiteral("Invalid connection string: expected %1://...").arg(s.left(colon)));
        return std::make_unique<PgConnection>(
            s, parseOptions(connectionString, q >= 0 ? s.mid(q + 1) : QString()));
    }
    if (scheme != QLatin1String("sqlite"))
        badString(connectionString, QStringLiteral("unknown driver \"%1\"").arg(s.left(colon)));
    QString rest = s.mid(colon + 1);
    QString query;
    const qsizetype q = rest.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        query = rest.mid(q + 1);
        rest = rest.left(q);
    }
    QMap<QString, QString> options = parseOptions(connectionString, query);
    QString path;
    if (rest == QLatin1String(":memory:")) {
        path = QStringLiteral(":memory:");
    } else {
        path = QUrl::fromPercentEncoding(rest.toUtf8());
        if (path.isEmpty())
            badString(connectionString, QStringLiteral("no database path"));
        if (path.startsWith(QLatin1Char(':')))
            badString(connectionString, QStringLiteral("\"%1\" is not a path").arg(path));
    }
    return std::make_unique<SqliteConnection>(path, connectionString, std::move(options));
}

Connection::Connection(QString connectionString, QMap<QString, QString> options)
    : connectionString_(std::move(connectionString)), options_(std::move(options)) {}

Connection::~Connection() = default;

QString Connection::option(const QString& key, const QString& fallback) const {
    return options_.value(key.toLower(), fallback);
}

std::unique_ptr<Cursor> Connection::query(const QString& statement, const BoundParams& params) {
    notifyStatement(statement, params);
    try {
        return runQuery(statement, params);
    } catch (const DatabaseError& e) {
        noteError(e);
        throw;
    }
}

std::unique_ptr<Cursor> Connection::queryReadOnly(const QString& statement,
                                                  const BoundParams& params) {
    notifyStatement(statement, params);
    try {
        return runReadOnlyQuery(statement, params);
    } catch (const DatabaseError& e) {
        noteError(e);
        throw;
    }
}

long long Connection::execute(const QString& statement, const BoundParams& params) {
    notifyStatement(statement, params);
    try {
        return runExecute(statement, params);
    } catch (const DatabaseError& e) {
        noteError(e);
        throw;
    }
}

void Connection::noteError(const DatabaseError& error) {
    // The session is gone, not the statement.
    if (error.errorClass() == ErrorClass::ConnectionLost)
        lost_ = true;
}

void Connection::setAttachment(const std::string& key, std::shared_ptr<void> value) {
    if (value)
        attachments_[key] = std::move(value);
    else
        attachments_.erase(key);
}

std::shared_ptr<void> Connection::attachment(const std::string& key) const {
    auto it = attachments_.find(key);
    return it == attachments_.end() ? nullptr : it->second;
}

} // namespace db
