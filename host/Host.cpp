#include "host/Host.h"

#include "platform/Version.h"
#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/SqliteFileLocks.h"
#include "platform/db/Types.h"
#include "session/ModuleConfig.h"
#include "suite/Demo.h"
#include "suite/Postgres.h"
#include "suite/Sqlite.h"
#include "suite/Suite.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace host {

namespace {

std::runtime_error failure(const QString& text) {
    return std::runtime_error(text.toStdString());
}

// The connection string as the module may see it: a password never travels in the clear
// through the session table (nor, with it, through the statement trace).
QString withoutPassword(const QString& connection) {
    return db::Connection::withoutSecrets(connection);
}

// Adds the login to a connection string as its `user` option, in place of one it names
// already (on PostgreSQL the option is the login role).
QString withUser(const QString& connection, const QString& user) {
    if (user.isEmpty())
        return connection;
    QString base = connection;
    QStringList options;
    if (const qsizetype q = base.indexOf(QLatin1Char('?')); q >= 0) {
        for (const QString& pair : base.mid(q + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts))
            if (pair.section(QLatin1Char('='), 0, 0)
                    .compare(QLatin1String("user"), Qt::CaseInsensitive) != 0)
                options << pair;
        base.truncate(q);
    }
    options << QStringLiteral("user=") + QString::fromUtf8(QUrl::toPercentEncoding(user));
    return base + QLatin1Char('?') + options.join(QLatin1Char('&'));
}

bool isPostgres(const QString& connection) {
    return connection.startsWith(QLatin1String("postgresql://")) ||
           connection.startsWith(QLatin1String("postgres://"));
}

// On the server a storekeeper's login holds no right of its own: the session enables the
// suite's role with its password, a deployment setting read where the module reads it, in
// the statement the module sends when it connects by itself (a plain word bare, anything else
// quoted; a text that could end the quoted name is refused). The statement trace masks it.
void enableSuiteRole(db::Connection& connection) {
    const session::ModuleConfig config = session::ModuleConfig::load();
    if (!config.rolePassword)
        throw failure(QStringLiteral("A senha do papel TAVRO_USER não está configurada "
                                     "(TAVRO_ROLE_PASSWORD ou role_password no arquivo de "
                                     "configuração)"));
    const QString& password = *config.rolePassword;
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    QString clause = password;
    if (!plain.match(password).hasMatch()) {
        for (const QChar c : password)
            if (c == QLatin1Char('"') || c.category() == QChar::Other_Control)
                throw failure(QStringLiteral("A senha do papel TAVRO_USER configurada contém "
                                             "caracteres não permitidos"));
        clause = QLatin1Char('"') + password + QLatin1Char('"');
    }
    connection.execute(QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY ") + clause);
}

// A PostgreSQL server: the suite must be there; the server's refusal (no such database, no
// such login, a wrong password) is said in the host's words, without the password.
// A server that is there but refuses the session for now says so by its SQLSTATE: the
// storekeeper reads what happened and what to do, in the session's language, with the
// database named once. Empty for any other refusal.
QString serverRefusal(const std::string& state, int language, const QString& shown) {
    const int i = language == 2 ? 1 : language == 3 ? 2 : 0;
    static const char* const full[] = {
        "O servidor do banco de dados %1 está com todas as conexões ocupadas e não aceita mais "
        "uma agora. Tente novamente em alguns minutos; se continuar, peça ao responsável pelo "
        "sistema que aumente o limite de conexões do servidor (max_connections).",
        "El servidor de la base de datos %1 tiene todas las conexiones ocupadas y no acepta una "
        "más ahora. Intente de nuevo en algunos minutos; si continúa, pida al responsable del "
        "sistema que aumente el límite de conexiones del servidor (max_connections).",
        "The server of the database %1 has all its connections in use and accepts no more now. "
        "Try again in a few minutes; if it goes on, ask the system administrator to raise the "
        "server's connection limit (max_connections)."};
    static const char* const starting[] = {
        "O servidor do banco de dados %1 está iniciando, encerrando ou se recuperando e ainda "
        "não aceita conexões. Tente novamente em alguns instantes.",
        "El servidor de la base de datos %1 está iniciando, terminando o recuperándose y "
        "todavía no acepta conexiones. Intente de nuevo en unos instantes.",
        "The server of the database %1 is starting, shutting down or recovering and does not "
        "accept connections yet. Try again in a moment."};
    const char* const* texts = state == "53300" ? full : state == "57P03" ? starting : nullptr;
    return texts ? QString::fromUtf8(texts[i]).arg(shown) : QString();
}

// A suite this program does not open because of its version, said by the refusal's reason
// in the session's language: what happened and who does what, the database named once
// (without its password).
QString schemaRefusal(const suite::SchemaVersionError& e, int language, const QString& shown) {
    const int i = language == 2 ? 1 : language == 3 ? 2 : 0;
    static const char* const older[] = {
        "O banco de dados %1 contém a suíte numa versão mais antiga que a deste programa e não "
        "foi aberto. Peça ao responsável pelo sistema que atualize a suíte do banco com o "
        "comando: tavro-db upgrade %1",
        "La base de datos %1 contiene la suite en una versión más antigua que la de este "
        "programa y no se abrió. Pida al responsable del sistema que actualice la suite de la "
        "base con el comando: tavro-db upgrade %1",
        "The database %1 holds the suite in an older version than this program's and was not "
        "opened. Ask the system administrator to bring the database's suite up to date with "
        "the command: tavro-db upgrade %1"};
    static const char* const newer[] = {
        "O banco de dados %1 contém a suíte numa versão mais nova que a deste programa e não "
        "foi aberto; nada foi alterado nele. Este programa é mais antigo que o banco: peça ao "
        "responsável pelo sistema que o atualize.",
        "La base de datos %1 contiene la suite en una versión más nueva que la de este programa "
        "y no se abrió; no se modificó nada en ella. Este programa es más antiguo que la base: "
        "pida al responsable del sistema que lo actualice.",
        "The database %1 holds the suite in a newer version than this program's and was not "
        "opened; nothing in it was changed. This program is older than the database: ask the "
        "system administrator to update it."};
    static const char* const unreadable[] = {
        "O banco de dados %1 contém uma suíte que este programa não reconhece (não se sabe a "
        "versão dela) e não foi aberto; nada foi alterado nele. Peça ao responsável pelo "
        "sistema que verifique o banco de dados.",
        "La base de datos %1 contiene una suite que este programa no reconoce (no se sabe su "
        "versión) y no se abrió; no se modificó nada en ella. Pida al responsable del sistema "
        "que verifique la base de datos.",
        "The database %1 holds a suite this program does not recognise (its version cannot be "
        "told) and was not opened; nothing in it was changed. Ask the system administrator to "
        "check the database."};
    const char* const* texts = unreadable;
    switch (e.reason()) {
    case suite::SchemaVersionError::Reason::Older:
        texts = older;
        break;
    case suite::SchemaVersionError::Reason::Newer:
        texts = newer;
        break;
    case suite::SchemaVersionError::Reason::Unreadable:
        break;
    }
    return QString::fromUtf8(texts[i]).arg(shown);
}

std::unique_ptr<db::Connection> openServer(const QString& connection, int language) {
    const QString shown = withoutPassword(connection);
    std::unique_ptr<db::Connection> opened;
    try {
        opened = db::Connection::open(connection);
    } catch (const db::DatabaseError& e) {
        if (const QString text = serverRefusal(e.sqlState(), language, shown); !text.isEmpty())
            throw failure(text);
        // The driver's text names the database already: it is said once.
        QString why = QString::fromUtf8(e.what());
        const QString prefix = QStringLiteral("Cannot connect to %1: ").arg(shown);
        if (why.startsWith(prefix))
            why = why.mid(prefix.size());
        throw failure(
            QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(shown, why));
    } catch (const suite::SchemaVersionError& e) {
        throw failure(schemaRefusal(e, language, shown));
    } catch (const std::exception& e) {
        throw failure(QStringLiteral("Não foi possível abrir o banco de dados %1: %2")
                          .arg(shown, QString::fromUtf8(e.what())));
    }
    if (!suite::hasPgSchema(dynamic_cast<db::PgConnection&>(*opened)))
        throw failure(QStringLiteral("O banco de dados %1 não contém a suíte (crie-a com "
                                     "tavro-db init ou tavro-db demo)")
                          .arg(shown));
    enableSuiteRole(*opened);
    return opened;
}

void createDemo(const QString& path) {
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        throw failure(
            QStringLiteral("Não foi possível criar a pasta %1").arg(target.absolutePath()));
    const QString partial = path + QStringLiteral(".criando");
    for (const QString& leftover :
         {partial, partial + QStringLiteral("-wal"), partial + QStringLiteral("-shm")})
        QFile::remove(leftover);
    {
        auto connection = db::Connection::open(QStringLiteral("sqlite:") + partial);
        auto* sqlite = dynamic_cast<db::SqliteConnection*>(connection.get());
        if (!sqlite)
            throw failure(QStringLiteral("O banco de demonstração precisa do driver SQLite"));
        suite::createDatabase(sqlite->handle());
        suite::loadDemo(sqlite->handle(), QDate::currentDate());
        sqlite->executeNative("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    if (!QFile::rename(partial, path))
        throw failure(
            QStringLiteral("Não foi possível gravar o banco de demonstração %1").arg(path));
}

// Why the embedded database file could not be opened, in the session's language (1
// Portuguese, 2 Spanish, 3 English): what happened and what to do. Empty when the error is
// not about the file where it lies.
QString fileOpenFailure(db::FileFault fault, int language, const QString& path) {
    const int i = language == 2 ? 1 : language == 3 ? 2 : 0;
    const char* const* texts = nullptr;
    static const char* const readOnly[] = {
        "Não é possível gravar no banco de dados %1: o arquivo ou a pasta em que ele está é "
        "somente leitura, e o banco precisa gravar seus arquivos de trabalho ao lado dele. Peça "
        "o direito de gravar no arquivo e na pasta, ou copie o banco para uma pasta em que "
        "possa gravar.",
        "No se puede grabar en la base de datos %1: el archivo o la carpeta en que está es de "
        "solo lectura, y la base necesita grabar sus archivos de trabajo junto a ella. Pida el "
        "derecho de grabar en el archivo y en la carpeta, o copie la base a una carpeta en que "
        "pueda grabar.",
        "The database %1 cannot be written: the file or the folder it is in is read-only, and "
        "the database needs to write its working files beside it. Ask for the right to write "
        "to the file and the folder, or copy the database to a folder you can write to."};
    static const char* const diskFull[] = {
        "Não há espaço livre no disco do banco de dados %1. Libere espaço no disco e abra o "
        "banco novamente.",
        "No queda espacio libre en el disco de la base de datos %1. Libere espacio en el disco "
        "y abra la base de nuevo.",
        "There is no free space left on the disk of the database %1. Free space on the disk and "
        "open the database again."};
    static const char* const damaged[] = {
        "O banco de dados %1 está danificado e não foi aberto. Peça ao responsável pelo sistema "
        "que o recupere de uma cópia de segurança.",
        "La base de datos %1 está dañada y no se abrió. Pida al responsable del sistema que la "
        "recupere de una copia de seguridad.",
        "The database %1 is damaged and was not opened. Ask the system administrator to restore "
        "it from a backup."};
    static const char* const diskError[] = {
        "O disco do banco de dados %1 falhou ao ler ou gravar. Verifique o disco e abra o banco "
        "novamente.",
        "El disco de la base de datos %1 falló al leer o grabar. Verifique el disco y abra la "
        "base de nuevo.",
        "The disk of the database %1 failed to read or write. Check the disk and open the "
        "database again."};
    switch (fault) {
    case db::FileFault::ReadOnly:
    case db::FileFault::CannotOpen:
        texts = readOnly;
        break;
    case db::FileFault::DiskFull:
        texts = diskFull;
        break;
    case db::FileFault::Damaged:
        texts = damaged;
        break;
    case db::FileFault::DiskError:
    case db::FileFault::FilesMoved:
        texts = diskError;
        break;
    case db::FileFault::None:
        return {};
    }
    return QString::fromUtf8(texts[i]).arg(path);
}

// The storekeeper's message when the check beside the session finds the file damaged: no
// write of the session has reached it (they waited for the verdict) and none will.
QString damagedWhileOpen(int language, const QString& path) {
    const int i = language == 2 ? 1 : language == 3 ? 2 : 0;
    static const char* const texts[] = {
        "O banco de dados %1 está danificado: nada será gravado nele nesta sessão. Feche o "
        "módulo e peça ao responsável pelo sistema que o recupere de uma cópia de segurança.",
        "La base de datos %1 está dañada: no se grabará nada en ella en esta sesión. Cierre el "
        "módulo y pida al responsable del sistema que la recupere de una copia de seguridad.",
        "The database %1 is damaged: nothing will be written to it in this session. Close the "
        "module and ask the system administrator to restore it from a backup."};
    return QString::fromUtf8(texts[i]).arg(path);
}

// The session's user must be one of the suite's: any other would find no company, no rights
// and an empty list, and could not tell why.
void requireSuiteUser(db::Connection& connection) {
    auto cursor = connection.query(QStringLiteral(
        "SELECT USER, (SELECT COUNT(1) FROM TAVRO.USUARIO WHERE USERNAME = USER) FROM DUAL"));
    std::vector<QVariant> row;
    if (!cursor->fetch(row) || row.size() < 2)
        throw failure(QStringLiteral("Não foi possível saber o usuário da sessão"));
    if (row[1].toLongLong() == 0)
        throw failure(QStringLiteral("O usuário %1 não está cadastrado na suíte (TAVRO.USUARIO): "
                                     "informe um usuário cadastrado com --user")
                          .arg(row[0].toString()));
}

bool anyWindowVisible() {
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            return true;
    return false;
}

} // namespace

QString demoFile() {
    if (QString named = qEnvironmentVariable("TAVRO_DEMO_DB"); !named.isEmpty())
        return named;
    // The user's own data folder: a program started from a menu runs in whatever folder the
    // launcher chose, often one it may not write, and must not scatter files there.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        throw failure(QStringLiteral("Não foi possível determinar a pasta de dados do usuário "
                                     "para o banco de demonstração (defina HOME ou "
                                     "TAVRO_DEMO_DB)"));
    return data + QStringLiteral("/tavro-demo.db");
}

Command parseArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Hospedeiro do módulo Saída de Materiais: abre o banco da suíte, entrega a conexão ao "
        "módulo e abre a função de requisições."));
    // The default is described, not printed: the manual page is made from this text.
    const QCommandLineOption db(
        QStringLiteral("db"),
        QStringLiteral("Banco de dados: sqlite:ARQUIVO ou postgresql://... (padrão: o banco de "
                       "demonstração tavro-demo.db na pasta de dados do usuário, criado com os "
                       "dados de demonstração quando não existe)."),
        QStringLiteral("CONNECTION"));
    const QCommandLineOption user(
        QStringLiteral("user"),
        QStringLiteral("Usuário da sessão (padrão no banco de demonstração: ALMOX1)."),
        QStringLiteral("NAME"));
    const QCommandLineOption language(
        QStringLiteral("language"),
        QStringLiteral("Idioma: 1 português (padrão), 2 espanhol, 3 inglês."), QStringLiteral("N"));
    const QCommandLineOption company(QStringLiteral("company"),
                                     QStringLiteral("Empresa atual da sessão (padrão: 1)."),
                                     QStringLiteral("N"));
    const QCommandLineOption modeless(QStringLiteral("modeless"),
                                      QStringLiteral("Abre a função sem bloquear o hospedeiro."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Mostra esta ajuda."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Mostra a versão."));
    parser.addOptions({db, user, language, company, modeless, help, version});

    // The usage line names the program, whatever process parses the arguments.
    const auto helpText = [&parser] {
        QString text = parser.helpText();
        const auto end = text.indexOf(QLatin1Char('\n'));
        return QStringLiteral("Uso: tavro-host [opções]") + text.mid(end);
    };

    Command command;
    if (!parser.parse(arguments)) {
        command.message = parser.errorText() + QStringLiteral("\n\n") + helpText();
        command.exitCode = 2;
        return command;
    }
    if (parser.isSet(help)) {
        command.message = helpText();
        return command;
    }
    if (parser.isSet(version)) {
        command.message = QStringLiteral("tavro-host " TAVRO_VERSION);
        return command;
    }
    if (!parser.positionalArguments().isEmpty()) {
        command.message = QStringLiteral("Argumento inesperado: %1\n\n")
                              .arg(parser.positionalArguments().first()) +
                          helpText();
        command.exitCode = 2;
        return command;
    }

    Options options;
    options.connection = parser.value(db);
    options.user = parser.value(user).trimmed();
    if (parser.isSet(user) && options.user.isEmpty()) {
        command.message = QStringLiteral("--user precisa do nome de um usuário da suíte");
        command.exitCode = 2;
        return command;
    }
    options.modeless = parser.isSet(modeless);
    if (parser.isSet(language)) {
        bool ok = false;
        options.language = parser.value(language).toInt(&ok);
        if (!ok || options.language < 1 || options.language > 3) {
            command.message = QStringLiteral("--language deve ser 1, 2 ou 3 (recebido: %1)")
                                  .arg(parser.value(language));
            command.exitCode = 2;
            return command;
        }
    }
    if (parser.isSet(company)) {
        bool ok = false;
        options.company = parser.value(company).toInt(&ok);
        if (!ok || options.company < 0) {
            command.message = QStringLiteral("--company deve ser o código de uma empresa "
                                             "(recebido: %1)")
                                  .arg(parser.value(company));
            command.exitCode = 2;
            return command;
        }
    }
    command.options = options;
    return command;
}

std::unique_ptr<db::Connection> openDatabase(const Options& options) {
    suite::install();
    QString connection = options.connection;
    QString user = options.user;
    if (connection.isEmpty()) {
        const QString demo = demoFile();
        if (!QFileInfo::exists(demo))
            createDemo(demo);
        connection = QStringLiteral("sqlite:") + demo;
        // The demo's story is told by its storekeeper; the operating-system login has no
        // employee row there, so it would see no company.
        if (user.isEmpty())
            user = QStringLiteral("ALMOX1");
    }
    if (isPostgres(connection)) {
        auto opened = openServer(withUser(connection, user), options.language);
        requireSuiteUser(*opened);
        return opened;
    }
    std::unique_ptr<db::Connection> opened;
    try {
        opened = db::Connection::open(withUser(connection, user));
    } catch (const db::DatabaseError& e) {
        const QString text =
            fileOpenFailure(db::fileFault(e), options.language, withoutPassword(connection));
        if (text.isEmpty())
            throw;
        throw failure(text);
    } catch (const suite::SchemaVersionError& e) {
        throw failure(schemaRefusal(e, options.language, withoutPassword(connection)));
    }
    // A mistyped path must not leave an empty database file behind.
    if (auto* sqlite = dynamic_cast<db::SqliteConnection*>(opened.get());
        sqlite && sqlite->createdFile()) {
        const QString path = sqlite->path();
        opened.reset();
        QFile::remove(path);
        throw failure(QStringLiteral("Banco de dados não encontrado: %1").arg(path));
    }
    requireSuiteUser(*opened);
    return opened;
}

void storeSessionParameters(db::Connection& connection, const Options& options) {
    const std::pair<QString, QString> parameters[] = {
        {QStringLiteral("LANGUAGE"), QString::number(options.language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(options.company)},
        {QStringLiteral("SERVER NAME"), withoutPassword(connection.connectionString())},
        {QStringLiteral("USER NAME"), connection.userName()},
    };
    double order = 0;
    for (const auto& [name, value] : parameters) {
        connection.execute(
            QStringLiteral("insert into tavro.tavro_session (name, c_value, n_value) "
                           "values (:name, :c_value, :n_value)"),
            {{QStringLiteral("NAME"), db::DataType::String, QStringLiteral("*BDE*") + name},
             {QStringLiteral("C_VALUE"), db::DataType::String, value},
             {QStringLiteral("N_VALUE"), db::DataType::Float, ++order}});
    }
}

void setCompany(db::Connection& connection, int company) {
    connection.execute(
        QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;"),
        {{QStringLiteral("EMPRESA"), db::DataType::Float, static_cast<double>(company)}});
}

QString ModuleLibrary::defaultPath() {
    const QString dir = QCoreApplication::applicationDirPath();
    const QString candidates[] = {dir + QStringLiteral("/libsaida_materiais.so"),
                                  dir + QStringLiteral("/../module/libsaida_materiais.so")};
    for (const QString& candidate : candidates)
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    // Let the dynamic loader search its usual places.
    return QStringLiteral("libsaida_materiais.so");
}

ModuleLibrary::ModuleLibrary(const QString& path) {
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw failure(QStringLiteral("Não foi possível carregar o módulo %1: %2")
                          .arg(path, QString::fromLocal8Bit(dlerror())));
    const auto resolve = [&](const char* name) {
        void* symbol = dlsym(handle_, name);
        if (!symbol) {
            dlclose(handle_);
            handle_ = nullptr;
            throw failure(
                QStringLiteral("O módulo %1 não exporta %2").arg(path, QString::fromLatin1(name)));
        }
        return symbol;
    };
    dbSync_ = reinterpret_cast<void (*)(void*, void*, void*)>(resolve("DBSync"));
    executa_ =
        reinterpret_cast<void (*)(void*, unsigned char)>(resolve("executa_requisicao_manual"));
    libExit_ = reinterpret_cast<void (*)()>(resolve("LibExit"));
}

ModuleLibrary::~ModuleLibrary() {
    if (handle_)
        dlclose(handle_);
}

namespace {

// Runs an entry point. The module tells its own errors and lets none out; should one come out
// all the same, its text is copied here, while the library that defines its type is still
// loaded: reading it after the library went away would call into unmapped code.
template <typename Call> void callModule(const char* entryPoint, Call&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        throw failure(QStringLiteral("O módulo falhou em %1: %2")
                          .arg(QLatin1String(entryPoint), QString::fromUtf8(e.what())));
    } catch (...) {
        throw failure(QStringLiteral("O módulo falhou em %1").arg(QLatin1String(entryPoint)));
    }
}

} // namespace

void ModuleLibrary::DBSync(db::Connection& connection) {
    callModule("DBSync", [&] { dbSync_(nullptr, &connection, nullptr); });
}

void ModuleLibrary::executa_requisicao_manual(bool modal) {
    callModule("executa_requisicao_manual", [&] { executa_(nullptr, modal ? 1 : 0); });
}

void ModuleLibrary::LibExit() {
    callModule("LibExit", [&] { libExit_(); });
}

namespace {

// Sees the first paint of any widget; once that paint (and with it the whole window's first
// frame, drawn in the same pass) is over, says so.
class FirstFrame : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    std::fputs("first frame\n", stdout);
                    std::fflush(stdout);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void watchFirstFrame() {
    if (qEnvironmentVariableIsEmpty("TAVRO_FIRST_FRAME"))
        return;
    QCoreApplication::instance()->installEventFilter(new FirstFrame);
}

FileCheck::FileCheck(db::Connection& connection, int language,
                     std::function<void(const QString&)> report) {
    auto* sqlite = dynamic_cast<db::SqliteConnection*>(&connection);
    if (!sqlite || sqlite->path().isEmpty() || !db::holdWrites(sqlite->handle()))
        return;
    main_ = sqlite->handle();
    const QByteArray path = QFile::encodeName(sqlite->path());
    if (sqlite3_open_v2(path.constData(), &checker_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // Without a connection of its own nothing is checked: the session writes as it would
        // have before the check existed, its pages still checked as they are read.
        sqlite3_close(checker_);
        checker_ = nullptr;
        db::releaseWrites(main_);
        return;
    }
    const QString shown = QStringLiteral("sqlite:") + sqlite->path();
    thread_ = std::thread([this, language, shown, report = std::move(report)] {
        std::string verdict = "not checked";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(checker_, "PRAGMA quick_check(1)", -1, &st, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW)
                verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            else if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB)
                verdict = "malformed";
        }
        sqlite3_finalize(st);
        // An interrupted check (the session ended first) has no verdict to tell.
        const bool damaged = verdict != "ok" && verdict != "not checked";
        if (damaged)
            db::markDamaged(checker_);
        damaged_ = damaged;
        db::releaseWrites(main_);
        if (damaged && report)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [report, text = damagedWhileOpen(language, shown)] { report(text); },
                Qt::QueuedConnection);
    });
}

FileCheck::~FileCheck() {
    if (thread_.joinable()) {
        sqlite3_interrupt(checker_);
        thread_.join();
    }
    sqlite3_close(checker_);
}

void FileCheck::wait() {
    if (thread_.joinable())
        thread_.join();
}

OpeningDatabase::OpeningDatabase(const Options& options) {
    std::promise<std::unique_ptr<db::Connection>> opened;
    result_ = opened.get_future();
    thread_ = std::thread([options, opened = std::move(opened)]() mutable {
        // First, so that it is done by the time the session has its connection: Qt's font
        // database, which needs it for the first text the module's windows measure, then finds
        // it loaded instead of loading it a second time beside this one.
        FcInit();
        try {
            opened.set_value(openDatabase(options));
        } catch (...) {
            opened.set_exception(std::current_exception());
        }
    });
}

OpeningDatabase::~OpeningDatabase() {
    thread_.join();
}

std::unique_ptr<db::Connection> OpeningDatabase::take() {
    return result_.get();
}

int run(const Options& options, const std::function<void(const QString&)>& report,
        OpeningDatabase* opening) {
    try {
        auto connection = opening ? opening->take() : openDatabase(options);
        const FileCheck check(*connection, options.language, report);
        storeSessionParameters(*connection, options);
        setCompany(*connection, options.company);

        ModuleLibrary library(options.library.isEmpty() ? ModuleLibrary::defaultPath()
                                                        : options.library);
        library.DBSync(*connection);
        try {
            library.executa_requisicao_manual(!options.modeless);
            if (options.modeless) {
                // The module's windows run in the host's event loop until the user has
                // closed (or the module has hidden) the last of them.
                while (anyWindowVisible())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
        } catch (...) {
            library.LibExit();
            throw;
        }
        library.LibExit();
        return 0;
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
        return 1;
    }
}

} // namespace host
