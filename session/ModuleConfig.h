#pragma once
// Deployment settings of the module: the database account the module uses when it connects
// by itself and the password of the application role. They come from configuration, never
// from code: the environment and an optional settings file.
//
// Settings file: the path in TAVRO_CONFIG, else ~/.config/tavro/saida_materiais.conf; an INI
// file with the keys server_name, user_name, password and role_password in [database].
// TAVRO_ROLE_PASSWORD in the environment takes precedence over the file's role_password.

#include <QString>

#include <optional>

namespace session {

struct ModuleConfig {
    QString serverName; // connection string of the suite database
    QString userName;
    QString password;
    std::optional<QString> rolePassword;
    QString file; // the settings file that was read, empty when none

    // Reads the settings. A TAVRO_CONFIG naming a missing file, or a file that cannot be
    // read or parsed, raises std::runtime_error naming the file; a missing default file
    // simply gives empty settings.
    static ModuleConfig load();
};

// The role password as `SET ROLE TAVRO_USER IDENTIFIED BY <clause>` takes it: a plain word
// bare, anything else as a quoted name; a text that could end the quoted name or carries
// control characters raises std::runtime_error, so the configuration can never change what
// the statement does. One writer for the module and tavro-db.
QString rolePasswordClause(const QString& password);

} // namespace session
