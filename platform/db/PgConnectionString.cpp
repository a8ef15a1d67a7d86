#include "platform/db/PgConnectionString.h"

#include "platform/db/Connection.h"
#include "platform/db/PgResult.h"

#include <QStringList>
#include <QUrl>

#include <libpq-fe.h>

#include <set>
#include <string_view>

namespace db::pg {

// Options of the connection string that libpq reads; the others are the caller's.
bool libpqKeyword(const QString& key) {
    static const std::set<QString> keywords = [] {
        std::set<QString> out;
        PQconninfoOption* defaults = PQconndefaults();
        for (PQconninfoOption* o = defaults; o != nullptr && o->keyword != nullptr; ++o)
            out.insert(QString::fromLatin1(o->keyword));
        PQconninfoFree(defaults);
        return out;
    }();
    return keywords.count(key) != 0;
}

Target readTarget(const QString& connectionString, QMap<QString, QString> options) {
    Target t{connectionString, std::move(options), {}, {}};
    // Only what libpq reads goes to libpq: the caller's own options would be refused.
    QString base = connectionString.trimmed();
    QStringList kept;
    const qsizetype q = base.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        for (const QString& pair : base.mid(q + 1).split(QLatin1Char('&'))) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            const QString key =
                QUrl::fromPercentEncoding(pair.left(eq < 0 ? pair.size() : eq).toUtf8());
            if (libpqKeyword(key))
                kept << pair;
        }
        base.truncate(q);
    }
    if (!kept.isEmpty())
        base += QLatin1Char('?') + kept.join(QLatin1Char('&'));
    t.conninfo = base.toUtf8();

    char* parseError = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(t.conninfo.constData(), &parseError);
    if (parsed == nullptr) {
        // libpq's text may quote what it could not read, the password with it.
        QString why = parseError != nullptr ? QString::fromStdString(trimmed(parseError))
                                            : QStringLiteral("out of memory");
        PQfreemem(parseError);
        why.replace(QString::fromUtf8(t.conninfo),
                    Connection::withoutSecrets(QString::fromUtf8(t.conninfo)));
        throw DatabaseError(QStringLiteral("Invalid connection string \"%1\": %2")
                                .arg(Connection::withoutSecrets(connectionString), why));
    }
    QString login;
    for (PQconninfoOption* o = parsed; o->keyword != nullptr; ++o) {
        if (o->val == nullptr)
            continue;
        if (std::string_view(o->keyword) == "password")
            t.secrets.emplace_back(o->val);
        if (std::string_view(o->keyword) == "user")
            login = QString::fromUtf8(o->val);
    }
    PQconninfoFree(parsed);
    // The session's user is the login the string names (`user=` or before the '@').
    if (t.options.value(QStringLiteral("user")).isEmpty() && !login.isEmpty())
        t.options.insert(QStringLiteral("user"), login);
    return t;
}

} // namespace db::pg
