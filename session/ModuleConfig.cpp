/*
 * Gathers the module's connection settings from an optional INI file and the environment, and
 * writes the role password in the form SQL accepts. load starts from empty settings, lets the file
 * fill them and applies the environment last, so that it wins.
 */
#include "session/ModuleConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>

namespace session {

namespace {

QString defaultFile() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/tavro/saida_materiais.conf");
}

} // namespace

ModuleConfig ModuleConfig::load() {
    ModuleConfig config;

    QString file = qEnvironmentVariable("TAVRO_CONFIG");
    // An empty TAVRO_CONFIG counts as unset: the default file is tried, and its absence is no
    // error.
    const bool explicitFile = !file.isEmpty();
    if (!explicitFile)
        file = defaultFile();

    if (!file.isEmpty() && QFileInfo::exists(file)) {
        if (!QFileInfo(file).isReadable())
            throw std::runtime_error("Arquivo de configuração ilegível: " + file.toStdString());
        QSettings settings(file, QSettings::IniFormat);
        if (settings.status() != QSettings::NoError)
            throw std::runtime_error("Arquivo de configuração inválido: " + file.toStdString());
        settings.beginGroup(QStringLiteral("database"));
        config.serverName = settings.value(QStringLiteral("server_name")).toString();
        config.userName = settings.value(QStringLiteral("user_name")).toString();
        config.password = settings.value(QStringLiteral("password")).toString();
        // The key is tested first so that rolePassword stays without a value when it is absent,
        // which callers can tell from an empty password.
        if (settings.contains(QStringLiteral("role_password")))
            config.rolePassword = settings.value(QStringLiteral("role_password")).toString();
        settings.endGroup();
        config.file = file;
    } else if (explicitFile) {
        throw std::runtime_error("Arquivo de configuração não encontrado: " + file.toStdString());
    }

    // Being set is enough: even an empty variable replaces the password read from the file.
    if (qEnvironmentVariableIsSet("TAVRO_ROLE_PASSWORD"))
        config.rolePassword = qEnvironmentVariable("TAVRO_ROLE_PASSWORD");
    return config;
}

QString rolePasswordClause(const QString& password) {
    // A plain word starts with a letter: Ab_1 is returned bare, while 1ab comes back as "1ab" in
    // double quotes.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    if (plain.match(password).hasMatch())
        return password;
    for (const QChar c : password)
        if (c == QLatin1Char('"') || c.category() == QChar::Other_Control)
            throw std::runtime_error(
                "A senha do papel TAVRO_USER configurada contém caracteres não permitidos");
    return QLatin1Char('"') + password + QLatin1Char('"');
}

} // namespace session
