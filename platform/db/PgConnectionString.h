#pragma once
// What a `postgresql://` connection string says, read before connecting: the string libpq
// gets (only the options libpq knows), the caller's options with the login as `user`, and
// the passwords to keep out of messages. Internal to the PostgreSQL driver.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <string>
#include <vector>

namespace db::pg {

struct Target {
    QString connectionString;
    QMap<QString, QString> options;
    QByteArray conninfo;
    std::vector<std::string> secrets;
};

// Whether libpq reads the option `key`.
bool libpqKeyword(const QString& key);

// Reads `connectionString`; one libpq cannot read raises DatabaseError without its password.
Target readTarget(const QString& connectionString, QMap<QString, QString> options);

} // namespace db::pg
