/*
 * Owns the module's database object, sets its parameters and hooks, loads the user-interface
 * translations and prepares database sessions. The constructor reads the configuration, fills the
 * parameter list and installs the hooks before it looks for a translation file; nothing in it
 * opens the connection. When a connection is made, the afterConnect hook sets the role, the
 * session formats and the company. SetEmpresa and LeParametrosSessao reach the same database
 * through the alias "Data_Base", so they depend on the name given in the constructor.
 */
#include "session/U_Datamodule_Library.h"

#include "session/U_Erro.h"

#include "platform/db/Query.h"
#include "session/ModuleConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <stdexcept>

#include <dlfcn.h>

TDataModule_Library* DataModule_Library = nullptr;

namespace {

const char* const kLocalizerName = "traducaodevexpress.ini";

// The file this code was loaded from: the module library, or the program it is linked into.
QString ownFile() {
    // The address of this very function tells the loader which binary holds it. Symbolic links are
    // resolved where possible, so that paths built from the result start at the real file.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ownFile), &info) == 0 || !info.dli_fname ||
        !*info.dli_fname)
        return QCoreApplication::applicationFilePath();
    const QFileInfo file(QFile::decodeName(info.dli_fname));
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject* owner, const ErrorReporter& reportCreateError)
    : QObject(owner), siLangDispatcher_Main(new lang::LangDispatcher(this)), Database1(nullptr),
      database_(std::make_unique<db::Database>(QStringLiteral("Data_Base"))) {
    setObjectName(QStringLiteral("DataModule_Library"));
    // database_ is declared after Database1 and so is initialised later; the plain pointer can be
    // filled only here. Ownership stays with database_.
    Database1 = database_.get();
    session::ModuleConfig config;
    try {
        config = session::ModuleConfig::load();
    } catch (const std::exception& e) {
        // The module still loads; connecting by itself will fail and say why.
        if (reportCreateError)
            reportCreateError(e);
        else
            qWarning("%s", e.what());
    }
    // If load raised, config still has its default values, so the list is complete but its account
    // entries are empty.
    Database1->setParams(designTimeParams(config));
    Database1->afterConnect = [this](db::Database& database) { Database1AfterConnect(database); };
    Database1->onLostCommit = [](db::Database::LostCommitNotice aviso) {
        TF_Erro::avisaGravacaoConfirmada(aviso);
    };
    try {
        DataModuleCreate();
    } catch (const std::exception& e) {
        if (reportCreateError)
            reportCreateError(e);
        else
            qWarning("%s", e.what());
    }
}

TDataModule_Library::~TDataModule_Library() {
    // Datasets of forms that outlive the data module must not reach a freed database.
    Database1->close();
}

QString TDataModule_Library::localizerFile() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
           QLatin1String(kLocalizerName);
}

QStringList TDataModule_Library::localizerFiles(const QString& hostDir, const QString& moduleFile) {
    const QString name = QLatin1String(kLocalizerName);
    // cleanPath folds any ".." steps away, so the test on the last folder name below sees the
    // prefix itself: /opt/x gives /opt/x/etc.
    const QString prefix = QDir::cleanPath(QFileInfo(moduleFile).absolutePath() +
                                           QStringLiteral("/" TAVRO_MODULE_TO_PREFIX));
    // The system's configuration folder as the file-system standard places it: /etc for a
    // tree installed under /usr (or under DESTDIR/usr), PREFIX/etc for one under any other
    // prefix (/usr/local, /opt/...).
    const QString sysconf = QFileInfo(prefix).fileName() == QLatin1String("usr")
                                ? QDir::cleanPath(prefix + QStringLiteral("/../etc"))
                                : prefix + QStringLiteral("/etc");
    return {QDir::cleanPath(hostDir) + QLatin1Char('/') + name,
            sysconf + QStringLiteral("/tavro/") + name,
            prefix + QStringLiteral("/" TAVRO_DATA_INSTALL_DIR "/") + name};
}

QStringList TDataModule_Library::localizerFiles() {
    return localizerFiles(QCoreApplication::applicationDirPath(), ownFile());
}

// The first existing candidate wins and later ones are not merged in. With no file the localiser
// is left untouched, which is not an error.
void TDataModule_Library::DataModuleCreate() {
    QString file;
    for (const QString& candidate : localizerFiles())
        if (QFileInfo::exists(candidate)) {
            file = candidate;
            break;
        }
    if (file.isEmpty())
        return;
    cxLocalizer.loadFromFile(file);
    cxLocalizer.setLanguageIndex(1);
    cxLocalizer.setActive(true);
}

// Entries have the form NAME=value. Database1AfterConnect reads DEFAULT COMPANY back by that name,
// so renaming it here would break the lookup there.
QStringList TDataModule_Library::designTimeParams(const session::ModuleConfig& config) {
    return {
        QStringLiteral("SERVER NAME=") + config.serverName,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + config.userName,
        QStringLiteral("PASSWORD=") + config.password,
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

// Under a Brazilian locale "2,5" gives 2.5; "abc" and an empty text fail to convert and give 1.
double TDataModule_Library::companyFromText(const QString& text) {
    bool ok = false;
    const double value = QLocale::system().toDouble(text.trimmed(), &ok);
    return ok ? value : 1.0;
}

void TDataModule_Library::Database1AfterConnect(db::Database& database) {
    // The settings are read again at each connection, so a changed role password is used without
    // reloading the module. An error in load leaves this handler as an exception, before any
    // statement runs.
    const session::ModuleConfig config = session::ModuleConfig::load();
    if (!config.rolePassword)
        throw std::runtime_error("A senha do papel TAVRO_USER não está configurada "
                                 "(TAVRO_ROLE_PASSWORD ou role_password no arquivo de "
                                 "configuração)");
    db::Query q(database.alias());
    // The password is part of the statement's text here, not a bound value, so it must pass
    // through rolePasswordClause first.
    q.sql().add(QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY ") +
                session::rolePasswordClause(*config.rolePassword));
    q.execSql();

    // The same query object runs all three statements, so its text is cleared before the next one
    // is added.
    q.sql().clear();
    q.sql().add(QStringLiteral("BEGIN TAVRO.SET_NLS_PARAMETERS; END;"));
    q.execSql();

    q.sql().clear();
    q.sql().add(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa"))
        .setAsFloat(companyFromText(database.param(QStringLiteral("DEFAULT COMPANY"))));
    q.execSql();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    db::Query q(QStringLiteral("Data_Base"));
    q.sql().add(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.execSql();
}

QString LeParametrosSessao() {
    db::Query q(QStringLiteral("Data_Base"));
    // The asterisks are ordinary characters in LIKE; only the percent sign is a wildcard.
    q.sql().add(QStringLiteral(
        "select * from tavro.tavro_session where name like '*BDE*%' order by n_value"));
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next()) {
        QString name = q.fieldByName(QStringLiteral("name")).asString();
        // The prefix only marks the row: *BDE*USER NAME with the value ana becomes USER NAME=ana.
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        lines << name + QLatin1Char('=') + q.fieldByName(QStringLiteral("c_value")).asString();
    }
    q.close();
    q.sql().clear();
    // The delete comes after the rows have been copied into lines; if reading raises, it is not
    // reached and the rows stay. With no rows the result is an empty text.
    q.sql().add(QStringLiteral("delete tavro.tavro_session where name like '*BDE*%'"));
    q.execSql();

    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}
