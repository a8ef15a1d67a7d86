#include "host/Host.h"
#include "tests/host/HostFixture.h"
#include "tests/session/SessionFixture.h"
#include "tests/suite/PgScratchDatabase.h"
#include "tests/support/PgSuiteDatabase.h"

#include "platform/db/PgConnection.h"
#include "platform/db/SqliteFileLocks.h"
#include "platform/db/StatementObserver.h"
#include "suite/Demo.h"
#include "suite/Identity.h"
#include "suite/PgSql.h"
#include "suite/Postgres.h"
#include "suite/Suite.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <map>
#include <optional>
#include <tuple>

namespace {

using hosttest::DialogCloser;
using hosttest::Environment;

// Creates the suite with the demo data in the SQLite file `file`, for a host to open.
void createDemoFile(const QString& file) {
    suite::install();
    auto connection = db::Connection::open("sqlite:" + file);
    auto* handle = dynamic_cast<db::SqliteConnection&>(*connection).handle();
    suite::createDatabase(handle);
    suite::loadDemo(handle, QDate::currentDate());
}

TEST(HostArguments, OptionsAndDefaults) {
    const auto none = host::parseArguments({"tavro-host"});
    ASSERT_TRUE(none.options);
    EXPECT_EQ(none.options->connection, "");
    EXPECT_EQ(none.options->language, 1);
    EXPECT_EQ(none.options->company, 1);
    EXPECT_FALSE(none.options->modeless);

    const auto all =
        host::parseArguments({"tavro-host", "--db", "sqlite:/tmp/x.db", "--user", "ALMOX2",
                              "--language", "3", "--company", "2", "--modeless"});
    ASSERT_TRUE(all.options);
    EXPECT_EQ(all.options->connection, "sqlite:/tmp/x.db");
    EXPECT_EQ(all.options->user, "ALMOX2");
    EXPECT_EQ(all.options->language, 3);
    EXPECT_EQ(all.options->company, 2);
    EXPECT_TRUE(all.options->modeless);

    const auto help = host::parseArguments({"tavro-host", "--help"});
    EXPECT_FALSE(help.options);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.message.contains("--modeless"));

    for (const QStringList& bad :
         {QStringList{"tavro-host", "--language", "abc"},
          QStringList{"tavro-host", "--language", "4"}, QStringList{"tavro-host", "--company", "x"},
          QStringList{"tavro-host", "--bogus"}, QStringList{"tavro-host", "extra"},
          QStringList{"tavro-host", "--user", ""}, QStringList{"tavro-host", "--user", "  "}}) {
        const auto command = host::parseArguments(bad);
        EXPECT_FALSE(command.options) << bad.join(' ').toStdString();
        EXPECT_EQ(command.exitCode, 2);
        EXPECT_FALSE(command.message.isEmpty());
    }
}

TEST(HostSession, ParametersAreLeftInOrderAndTheCompanyIsSet) {
    auto connection = tavro_test::openDemo();
    host::Options options;
    options.language = 2;
    options.company = 3;
    host::storeSessionParameters(*connection, options);
    host::setCompany(*connection, options.company);

    auto cursor =
        connection->query("select name, c_value from tavro.tavro_session order by n_value");
    std::vector<QVariant> row;
    QStringList lines;
    while (cursor->fetch(row))
        lines << row[0].toString() + "=" + row[1].toString();
    EXPECT_EQ(lines, (QStringList{"*BDE*LANGUAGE=2", "*BDE*DEFAULT COMPANY=3",
                                  "*BDE*SERVER NAME=" + connection->connectionString(),
                                  "*BDE*USER NAME=ALMOX1"}));
    EXPECT_EQ(
        tavro_test::scalar(*connection, "select TAVRO.PKG_TAVRO.GET_EMPRESA from dual").toInt(), 3);
}

// Whatever form a password takes in the connection string, it reaches neither the session
// table the module reads nor the statement trace.
TEST(HostSession, NoSecretReachesTheSessionTableOrTheTrace) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("suite.db");
    createDemoFile(file);
    const QString secret = QStringLiteral("Segredo4");
    db::StatementRecorder trace;
    host::Options options;
    // SQLite reads no password: the option is refused as any the suite does not read is, and
    // the refusal does not repeat its value.
    options.connection = "sqlite:" + file + "?password=" + secret + "1&user=ALMOX1";
    try {
        host::openDatabase(options);
        ADD_FAILURE() << "a password option was taken on SQLite";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("\"password\"")) << e.what();
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(secret)) << e.what();
    }
    options.connection = "sqlite:" + file + "?user=ALMOX1";
    std::vector<std::unique_ptr<db::Connection>> connections;
    connections.push_back(host::openDatabase(options));
    // The user:password@ form of a server's connection string, on the same file.
    connections.push_back(std::make_unique<db::SqliteConnection>(
        file, "sqlite://ALMOX1:" + secret + "2@servidor/tavro?user=ALMOX1",
        QMap<QString, QString>{{QStringLiteral("user"), QStringLiteral("ALMOX1")}}));
    for (const auto& connection : connections) {
        SCOPED_TRACE(connection->connectionString().toStdString());
        host::storeSessionParameters(*connection, options);
        host::setCompany(*connection, 1);
        auto cursor = connection->query("select name, c_value from tavro.tavro_session");
        std::vector<QVariant> row;
        QStringList stored;
        while (cursor->fetch(row))
            stored << row[0].toString() + "=" + row[1].toString();
        EXPECT_EQ(stored.size(), 4);
        EXPECT_FALSE(stored.join('\n').contains(secret)) << stored.join('\n').toStdString();
        EXPECT_TRUE(stored.join('\n').contains("*BDE*SERVER NAME=sqlite:"));
    }
    ASSERT_FALSE(trace.statements().empty());
    for (const db::ExecutedStatement& statement : trace.statements()) {
        EXPECT_FALSE(statement.text.contains(secret)) << statement.text.toStdString();
        for (const db::BoundParam& p : statement.params)
            EXPECT_FALSE(p.value.toString().contains(secret)) << p.name.toStdString();
    }
}

// A session that would run as nobody the suite knows says so instead of opening an empty list:
// a user without a row in TAVRO.USUARIO (named, or the operating-system login when none is),
// and a misspelt connection option, which would otherwise be ignored.
TEST(HostSession, RefusesToRunAsAUserTheSuiteDoesNotKnow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("suite.db");
    createDemoFile(file);
    const std::tuple<QString, QString, QString> cases[] = {
        {"sqlite:" + file, "NOBODYXX", "O usuário NOBODYXX não está cadastrado na suíte"},
        {"sqlite:" + file + "?usr=ALMOX2", "", "unknown connection option \"usr\""},
        {"sqlite:" + file + "?user=ALMOX2&Clock_Ofset=5", "", "\"clock_ofset\""},
    };
    for (const auto& [connection, user, text] : cases) {
        SCOPED_TRACE(connection.toStdString());
        host::Options options;
        options.connection = connection;
        options.user = user;
        try {
            host::openDatabase(options);
            ADD_FAILURE() << "opened";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(text)) << e.what();
        }
    }
    host::Options known;
    known.connection = "sqlite:" + file;
    known.user = "almox2";
    EXPECT_EQ(host::openDatabase(known)->userName(), "almox2");
}

// A database named with --db must exist: a mistyped path is refused and leaves no file.
TEST(HostSession, AMissingDatabaseIsRefusedWithoutMakingAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    host::Options options;
    options.connection = "sqlite:" + dir.filePath("nao-existe.db");
    try {
        host::openDatabase(options);
        ADD_FAILURE() << "opened";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("nao-existe.db")) << e.what();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A suite file of a newer version than this program's is said in the session's language,
// with what to do, and the file is left as it was.
TEST(HostSession, AFileOfANewerSuiteIsSaidInTheSessionsLanguage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("suite.db");
    createDemoFile(file);
    const auto openRaw = [&] {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        return raw;
    };
    {
        sqlite3* raw = openRaw();
        const std::string sql =
            "PRAGMA user_version = " + std::to_string(suite::kSchemaVersion + 1);
        ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    const char* const says[] = {"Este programa é mais antigo que o banco",
                                "Este programa es más antiguo que la base",
                                "This program is older than the database"};
    for (int language = 1; language <= 3; ++language) {
        host::Options options;
        options.connection = "sqlite:" + file;
        options.user = "ALMOX1";
        options.language = language;
        try {
            host::openDatabase(options);
            ADD_FAILURE() << "opened";
        } catch (const std::exception& e) {
            const QString said = QString::fromUtf8(e.what());
            EXPECT_TRUE(said.contains(QString::fromUtf8(says[language - 1]))) << e.what();
            EXPECT_TRUE(said.contains(file)) << e.what();
            EXPECT_FALSE(said.contains(QStringLiteral("schema version"))) << e.what();
        }
    }
    sqlite3* raw = openRaw();
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), suite::kSchemaVersion + 1);
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

// The program opens the database on a thread of its own while the window system starts: the
// session then runs on that connection from the window's thread, and a refusal of the
// opening is told as it would be without the thread.
TEST(HostSession, TheDatabaseOpenedAheadServesTheSessionOrTellsItsRefusal) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        host::Options options;
        options.connection = "sqlite:" + dir.filePath("nao-existe.db");
        options.library = QStringLiteral(TAVRO_MODULE_LIBRARY);
        host::OpeningDatabase opening(options);
        QString reported;
        EXPECT_EQ(host::run(
                      options, [&](const QString& m) { reported = m; }, &opening),
                  1);
        EXPECT_TRUE(reported.contains("nao-existe.db")) << reported.toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
    createDemoFile(dir.filePath("suite.db"));
    host::Options options;
    options.connection = "sqlite:" + dir.filePath("suite.db");
    options.user = "ALMOX1";
    options.modeless = true;
    options.library = QStringLiteral(TAVRO_MODULE_LIBRARY);
    DialogCloser closer;
    host::OpeningDatabase opening(options);
    QString reported;
    EXPECT_EQ(host::run(
                  options, [&](const QString& m) { reported = m; }, &opening),
              0)
        << reported.toStdString();
    EXPECT_EQ(closer.shown, QStringList{"F_Requisicao_Material_Novo"});
}

// The check of the file's pages runs beside the session, so the window opens without waiting
// for it; no write reaches the file before its verdict, a damaged file takes no write at all
// (reading goes on), and the storekeeper is told once in the session's language. A sound
// file is written as ever and nothing is said.
TEST(HostSession, TheFileCheckBesideTheSessionKeepsWritesOffADamagedFile) {
    suite::install();
    for (const bool damage : {true, false}) {
        SCOPED_TRACE(damage ? "damaged" : "sound");
        QTemporaryDir dir;
        const QString path = dir.filePath("arquivo.db");
        {
            auto connection = db::Connection::open("sqlite:" + path);
            auto& sqlite = dynamic_cast<db::SqliteConnection&>(*connection);
            suite::createDatabase(sqlite.handle());
            suite::loadDemo(sqlite.handle(), QDate(2026, 3, 2));
            sqlite.executeNative("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        if (damage) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            const qint64 middle = file.size() / 4096 / 2;
            ASSERT_TRUE(file.seek(middle * 4096));
            file.write("\xff\xff\xff\xff\xff\xff\xff\xff", 8);
        }
        host::Options options;
        options.connection = "sqlite:" + path;
        options.user = "ALMOX1";
        options.language = 3;
        auto connection = host::openDatabase(options);
        QStringList said;
        host::FileCheck check(*connection, options.language,
                              [&said](const QString& text) { said << text; });
        // Started before the verdict is in: it waits for it.
        const auto write = [&] {
            connection->execute(
                "UPDATE TAVRO_MAT.UNIDADE_MEDIDA SET DESCRICAO = DESCRICAO WHERE 1 = 1");
        };
        if (damage) {
            try {
                write();
                ADD_FAILURE() << "written into a damaged file";
            } catch (const db::DatabaseError& e) {
                EXPECT_EQ(db::fileFault(e), db::FileFault::Damaged) << e.what();
            }
        } else {
            EXPECT_NO_THROW(write());
        }
        EXPECT_EQ(check.damaged(), damage);
        // The message comes through the event loop, as a window's would.
        QCoreApplication::processEvents();
        if (damage)
            EXPECT_EQ(said, QStringList{"The database sqlite:" + path +
                                        " is damaged: nothing will be written to it in this "
                                        "session. Close the module and ask the system "
                                        "administrator to restore it from a backup."});
        else
            EXPECT_EQ(said, QStringList{});
        auto rows = connection->query("SELECT COUNT(1) FROM TAVRO_MAT.UNIDADE_MEDIDA");
        std::vector<QVariant> row;
        EXPECT_TRUE(rows->fetch(row)) << "reading goes on";
    }
}

// A host started as a desktop menu starts it: the working folder is one it may not write, the
// user's data folder is empty. The demo goes to the data folder, nothing to the working folder.
class HostFromAMenu : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkpath("working"));
        working = home.filePath("working");
        data = home.filePath("data");
        environment.set("XDG_DATA_HOME", data.toUtf8());
        environment.set("TAVRO_DEMO_DB", std::nullopt);
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(working));
        QFile::setPermissions(working, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    void TearDown() override {
        QDir::setCurrent(previous);
        QFile::setPermissions(working, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
    }
    QTemporaryDir home;
    Environment environment;
    QString working, data, previous;
};

// The real library, loaded with dlopen through the host's own steps.
TEST_F(HostFromAMenu, LoadsTheLibraryAndDrivesItsEntryPoints) {
    host::Options options;
    options.language = 3;
    options.library = QStringLiteral(TAVRO_MODULE_LIBRARY);
    {
        auto connection = host::openDatabase(options);
        const QString demo = data + "/" + QCoreApplication::applicationName() + "/tavro-demo.db";
        EXPECT_EQ(host::demoFile(), demo);
        EXPECT_TRUE(QFileInfo::exists(demo)) << "the demo is created on first use";
        EXPECT_TRUE(QDir(working).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
            << "nothing is written to the working folder";
        host::storeSessionParameters(*connection, options);
        host::setCompany(*connection, options.company);

        DialogCloser closer;
        const int windowsBefore = QApplication::topLevelWidgets().size();
        {
            host::ModuleLibrary library(options.library);
            EXPECT_GT(QApplication::topLevelWidgets().size(), windowsBefore)
                << "loading creates the module's shared windows";

            library.DBSync(*connection);
            EXPECT_EQ(tavro_test::countRows(*connection, "select name from tavro.tavro_session"), 0)
                << "the module consumed the session parameters";

            library.executa_requisicao_manual(true);
            EXPECT_EQ(closer.shown, QStringList{"F_Requisicao_Material_Novo"})
                << "the requisition browser opens, modally, and nothing else";
            library.LibExit();
        }
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore)
            << "unloading leaves no window of the module behind";
    }
}

// The whole host session in modeless mode: the host's event loop runs the browser until
// the user closes it, then the module is finished and unloaded. The demo is the one
// TAVRO_DEMO_DB names (scripts/run keeps it in the checkout).
TEST(HostModule, ModelessSessionRunsUntilTheBrowserIsClosed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Environment environment;
    environment.set("TAVRO_DEMO_DB", QByteArray("demo/tavro-demo.db"));
    const int windowsBefore = QApplication::topLevelWidgets().size();

    DialogCloser closer;
    const auto command = host::parseArguments({"tavro-host", "--modeless", "--company", "2"});
    ASSERT_TRUE(command.options);
    host::Options options = *command.options;
    options.library = QStringLiteral(TAVRO_MODULE_LIBRARY);
    QString reported;
    EXPECT_EQ(host::run(options, [&](const QString& m) { reported = m; }), 0)
        << reported.toStdString();
    EXPECT_EQ(closer.shown, QStringList{"F_Requisicao_Material_Novo"});
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("demo/tavro-demo.db")));
    QDir::setCurrent(previous);
}

// The module, installed in a tree of its own, takes the localiser file a site put in the
// system's configuration folder over the one installed with it, and that one when the site
// has none (the host's own, beside its executable, is the data module's test).
TEST(HostModule, TheInstalledModuleFindsTheSitesLocaliserFileBeforeItsOwn) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString prefix = root.filePath("usr");
    const QString moduleDir = prefix + "/" TAVRO_MODULE_INSTALL_DIR;
    ASSERT_TRUE(QDir().mkpath(moduleDir));
    const auto write = [](const QString& path, const QByteArray& cancel) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Portuguese]\nCancelar=Cancelar\n[Spanish]\nCancelar=" + cancel + "\n");
    };
    const QString site = root.filePath("etc/tavro/traducaodevexpress.ini");
    write(prefix + "/" TAVRO_DATA_INSTALL_DIR "/traducaodevexpress.ini", "Cancelar (instalado)");
    write(site, "Cancelar (local)");

    // Each load from another copy, so that the loader maps it afresh.
    const auto cancelWhenLoadedFrom = [&](const QString& copy) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(TAVRO_MODULE_LIBRARY), copy));
        host::ModuleLibrary library(copy);
        const QString text = QCoreApplication::translate("ui::Dialogs", "Cancelar");
        library.LibExit();
        return QString(text.constData(), text.size());
    };
    EXPECT_EQ(cancelWhenLoadedFrom(moduleDir + "/libsaida_materiais_1.so"), "Cancelar (local)");
    ASSERT_TRUE(QFile::remove(site));
    EXPECT_EQ(cancelWhenLoadedFrom(moduleDir + "/libsaida_materiais_2.so"), "Cancelar (instalado)");
    EXPECT_EQ(QCoreApplication::translate("ui::Dialogs", "Cancelar"), "Cancelar")
        << "the localiser goes with the module";
}

// An error inside an entry point (here the clock check: the server's clock is thousands of
// years off) is told by the module in its own window, and the host, which has unloaded the
// library by the time it finishes, carries on: the real library, loaded by the host's steps.
TEST(HostModule, AnErrorInsideTheModuleIsToldThereAndTheHostSurvivesIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString arquivo = dir.filePath("suite.db");
    createDemoFile(arquivo);
    const std::tuple<const char*, int, const char*> casos[] = {
        {"-99999999999", 1,
         "está fora do intervalo de datas que o sistema trata (de 01/01/1900 a 31/12/9998)"},
        {"300000000000", 3,
         "is outside the range of dates the system handles (01/01/1900 to 31/12/9998)"},
    };
    for (const auto& [offset, language, text] : casos) {
        SCOPED_TRACE(offset);
        host::Options options;
        options.connection =
            "sqlite:" + arquivo + "?user=ALMOX1&clock_offset=" + QString::fromLatin1(offset);
        options.language = language;
        options.library = QStringLiteral(TAVRO_MODULE_LIBRARY);
        DialogCloser closer;
        QString reported;
        EXPECT_EQ(host::run(options, [&](const QString& m) { reported = m; }), 0)
            << reported.toStdString();
        EXPECT_EQ(closer.shown, QStringList{"F_Erro"});
        ASSERT_EQ(closer.errors.size(), 1);
        EXPECT_TRUE(closer.errors.front().contains(QString::fromUtf8(text)))
            << closer.errors.front().toStdString();
    }
}

TEST(HostModule, ALibraryThatCannotBeLoadedIsReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    host::Options options;
    options.connection = "sqlite:" + dir.filePath("suite.db");
    createDemoFile(dir.filePath("suite.db"));
    options.user = "ALMOX1";
    options.library = "/nonexistent/libsaida_materiais.so";
    QString reported;
    EXPECT_EQ(host::run(options, [&](const QString& m) { reported = m; }), 1);
    EXPECT_TRUE(reported.contains("/nonexistent/libsaida_materiais.so")) << reported.toStdString();
}

// The demo on a suite database of its own on the test server, the role password where the
// host reads it.
class HostOnPostgres : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_PG_SUITE();
        database = std::make_unique<suite_test::PgSuiteDatabase>();
        suite::loadDemo(dynamic_cast<db::PgConnection&>(*database->connect()),
                        QDate::currentDate());
        environment.set("TAVRO_ROLE_PASSWORD", QByteArray(suite_test::kTestRolePassword));
    }
    std::unique_ptr<suite_test::PgSuiteDatabase> database;
    Environment environment;
};

// The storekeeper's own login, its rights from the suite's role: the session parameters
// name the server without a password and the user as USER returns it.
TEST_F(HostOnPostgres, OpensTheSuiteAsTheStorekeeper) {
    host::Options options;
    options.connection = database->connectionString() +
                         "&password=" + QString::fromLatin1(suite_test::kTestLoginPassword);
    options.user = "ALMOX2";
    options.company = 1;
    auto connection = host::openDatabase(options);
    EXPECT_EQ(connection->userName(), "ALMOX2");
    host::storeSessionParameters(*connection, options);
    host::setCompany(*connection, options.company);
    auto cursor =
        connection->query("select name, c_value from tavro.tavro_session order by n_value");
    std::vector<QVariant> row;
    QStringList lines;
    while (cursor->fetch(row))
        lines << row[0].toString() + "=" + row[1].toString();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3], "*BDE*USER NAME=ALMOX2");
    EXPECT_TRUE(lines[2].startsWith("*BDE*SERVER NAME=postgresql://")) << lines[2].toStdString();
    EXPECT_FALSE(lines.join('\n').contains(QString::fromLatin1(suite_test::kTestLoginPassword)));
    EXPECT_EQ(tavro_test::scalar(*connection, "select USER from dual").toString(), "ALMOX2");
    EXPECT_GT(tavro_test::countRows(*connection, "select numero_requisicao from "
                                                 "tavro_mat.requisicao where codigo_empresa = 1"),
              0);
}

// What the host refuses on a server, in its own language, never showing a password.
TEST_F(HostOnPostgres, RefusesWhatItCannotUse) {
    suite_test::PgScratchDatabase empty;
    QTemporaryDir config;
    struct Case {
        const char* what;
        QString connection;
        bool rolePassword;
        QString message;
    };
    const QString missing =
        QString(empty.url())
            .replace(QRegularExpression("/tavro_scratch_[0-9_]+\\?"), "/nao_existe?");
    const Case cases[] = {
        {"a database without the suite", empty.url(), true, "não contém a suíte"},
        {"a database that is not there", missing + "&password=Segredo6", true,
         "Não foi possível abrir o banco de dados"},
        {"no role password configured", database->connectionString(), false, "TAVRO_ROLE_PASSWORD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Environment settings;
        settings.set("TAVRO_CONFIG", std::nullopt);
        settings.set("XDG_CONFIG_HOME", config.path().toUtf8());
        settings.set("TAVRO_ROLE_PASSWORD",
                     c.rolePassword ? std::optional<QByteArray>(suite_test::kTestRolePassword)
                                    : std::nullopt);
        host::Options options;
        options.connection = c.connection;
        options.user = "ALMOX1";
        try {
            host::openDatabase(options);
            ADD_FAILURE() << "opened";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.message)) << e.what();
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains("Segredo")) << e.what();
        }
    }
}

// A server that has no connection left for the storekeeper (max_connections reached; here his
// login's own limit, which the server refuses with the same SQLSTATE) is said in the
// session's language, the database named once, without the server's English words.
TEST_F(HostOnPostgres, AFullServerIsSaidInTheSessionsLanguage) {
    auto admin = database->connect();
    auto& server = dynamic_cast<db::PgConnection&>(*admin);
    const std::string login = "CHEIO_" + std::to_string(::getpid());
    // A storekeeper's login (the test cluster lets those in by their password), so that the
    // server reaches its connection limit rather than refusing the sign-in.
    server.executeNative("CREATE ROLE \"" + login + "\" LOGIN CONNECTION LIMIT 0 IN ROLE \"" +
                         suite::kPgUserRole + "\"");
    suite::setPgLoginPassword(server, login, suite_test::kTestLoginPassword);
    const struct {
        int language;
        const char* says;
    } cases[] = {{1, "está com todas as conexões ocupadas"},
                 {2, "tiene todas las conexiones ocupadas"},
                 {3, "has all its connections in use"}};
    for (const auto& c : cases) {
        host::Options options;
        options.connection = database->connectionString();
        options.user = QString::fromStdString(login);
        options.language = c.language;
        try {
            host::openDatabase(options);
            ADD_FAILURE() << "opened";
        } catch (const std::exception& e) {
            const QString said = QString::fromUtf8(e.what());
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << e.what();
            EXPECT_EQ(said.count(QStringLiteral("postgresql://")), 1) << e.what();
            EXPECT_FALSE(said.contains(QStringLiteral("FATAL"))) << e.what();
        }
    }
    server.executeNative("DROP ROLE \"" + login + "\"");
}

// A suite on the server of another version than this program's is said in the session's
// language by what it is, with what to do: an older one names the upgrade command with the
// database, never its password; the comment that says the version is left as it was.
TEST_F(HostOnPostgres, ASuiteOfAnotherVersionIsSaidInTheSessionsLanguage) {
    auto admin = database->connect();
    auto& server = dynamic_cast<db::PgConnection&>(*admin);
    const auto comment = [&] {
        return suite::pg::query(server,
                                "SELECT obj_description('\"TAVRO\"'::regnamespace, "
                                "'pg_namespace')",
                                {})
            .value_or("");
    };
    const std::string current = suite::pg::identityComment(suite::kSchemaVersion);
    const QString name = QString::fromStdString(database->name());
    const struct {
        std::string comment;
        const char* says[3]; // pt, es, en
        bool namesTheCommand;
    } cases[] = {
        {suite::pg::identityComment(suite::kSchemaVersion - 1),
         {"numa versão mais antiga", "en una versión más antigua", "in an older version"},
         true},
        {suite::pg::identityComment(suite::kSchemaVersion + 1),
         {"Este programa é mais antigo que o banco", "Este programa es más antiguo que la base",
          "This program is older than the database"},
         false},
        {"hand-written note",
         {"uma suíte que este programa não reconhece", "una suite que este programa no reconoce",
          "a suite this program does not recognise"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        server.executeNative("COMMENT ON SCHEMA \"TAVRO\" IS " + suite::pg::literal(c.comment));
        for (int language = 1; language <= 3; ++language) {
            host::Options options;
            options.connection = database->connectionString() +
                                 "&password=" + QString::fromLatin1(suite_test::kTestLoginPassword);
            options.user = "ALMOX1";
            options.language = language;
            try {
                host::openDatabase(options);
                ADD_FAILURE() << "opened";
            } catch (const std::exception& e) {
                const QString said = QString::fromUtf8(e.what());
                EXPECT_TRUE(said.contains(QString::fromUtf8(c.says[language - 1]))) << e.what();
                EXPECT_TRUE(said.contains(name)) << e.what();
                EXPECT_EQ(said.contains(QStringLiteral("tavro-db upgrade postgresql://")),
                          c.namesTheCommand)
                    << e.what();
                EXPECT_FALSE(said.contains(QString::fromLatin1(suite_test::kTestLoginPassword)))
                    << e.what();
                // Not the administrator's English text inside the session's words.
                EXPECT_FALSE(said.contains(QStringLiteral("schema version"))) << e.what();
            }
        }
        EXPECT_EQ(comment(), c.comment);
    }
    server.executeNative("COMMENT ON SCHEMA \"TAVRO\" IS " + suite::pg::literal(current));
    host::Options options;
    options.connection = database->connectionString();
    options.user = "ALMOX1";
    EXPECT_NO_THROW(host::openDatabase(options));
}

// The whole host session on the server: the module loaded, the requisition browser shown.
TEST_F(HostOnPostgres, TheModuleRunsOnTheServer) {
    DialogCloser closer;
    const auto command = host::parseArguments(
        {"tavro-host", "--modeless", "--db", database->connectionString(), "--user", "ALMOX1"});
    ASSERT_TRUE(command.options);
    host::Options options = *command.options;
    options.library = QStringLiteral(TAVRO_MODULE_LIBRARY);
    QString reported;
    EXPECT_EQ(host::run(options, [&](const QString& m) { reported = m; }), 0)
        << reported.toStdString();
    EXPECT_EQ(closer.shown, QStringList{"F_Requisicao_Material_Novo"});
}

// The server ends the storekeeper's session while the browser is open (an administrator, a
// restart, a failover). The module, a library of its own with its own copy of the data
// layer, says so once and then connects again by itself: that connection is set up as the
// suite's session by the hooks the host installed, so the storekeeper goes on as himself.
TEST_F(HostOnPostgres, TheModuleGoesOnAfterTheServerEndsItsSession) {
    host::Options options;
    options.connection = database->connectionString();
    options.user = "ALMOX1";
    options.library = QStringLiteral(TAVRO_MODULE_LIBRARY);
    auto connection = host::openDatabase(options);
    host::storeSessionParameters(*connection, options);
    host::setCompany(*connection, options.company);
    auto admin = database->connect();
    auto& server = dynamic_cast<db::PgConnection&>(*admin);
    auto sessionsOfAlmox1 = [&] {
        return suite::pg::query(server,
                                "SELECT count(*) FROM pg_stat_activity WHERE usename = 'ALMOX1' "
                                "AND datname = current_database()",
                                {})
            .value_or("");
    };

    DialogCloser closer;
    closer.kept << QStringLiteral("F_Requisicao_Material_Novo");
    {
        host::ModuleLibrary library(options.library);
        library.DBSync(*connection);
        library.executa_requisicao_manual(false);
        QWidget* browser = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F_Requisicao_Material_Novo") && w->isVisible())
                browser = w;
        ASSERT_NE(browser, nullptr);
        auto* novo = browser->findChild<QToolButton*>(QStringLiteral("B_Novo"));
        ASSERT_NE(novo, nullptr);

        suite::pg::query(server,
                         "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = "
                         "'ALMOX1' AND datname = current_database()",
                         {});
        // The server reports the session gone once its backend has exited.
        while (sessionsOfAlmox1() != "0")
            QCoreApplication::processEvents();

        novo->click(); // the session is gone: said once
        novo->click(); // connected again, as the suite's storekeeper
        // (closing the editor asks whether to keep the new record; the closer answers no)
        ASSERT_EQ(closer.shown.size(), 3) << closer.shown.join('\n').toStdString();
        EXPECT_EQ(closer.shown[0], QStringLiteral("F_Erro"));
        ASSERT_EQ(closer.errors.size(), 1);
        EXPECT_TRUE(closer.errors[0].startsWith(
            QStringLiteral("A conexão com o banco de dados foi perdida")))
            << closer.errors[0].toStdString();
        EXPECT_EQ(closer.shown[1], QStringLiteral("F_Requisicao_Material_Novo_Detalhe"));
        EXPECT_EQ(closer.shown[2], QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        EXPECT_EQ(sessionsOfAlmox1(), "1");
        browser->close();
        library.LibExit();
    }
}

} // namespace
