/*
 * Checks how the library data module gets its connection settings, opens its session and loads its
 * translation file. One group adopts an in-memory demo connection and reads parameters and the
 * current company through it. Another creates a database file and lets the module connect by
 * itself on the first query, recording the statements that connecting sends. The last group writes
 * a localiser file where the module looks for it before constructing the module, since the file is
 * read during construction. Environment variables and that file are shared by the whole process,
 * so each is put back or removed after use.
 */
#include "tests/session/SessionFixture.h"

#include "platform/db/Query.h"
#include "platform/db/StatementObserver.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Funcoes_Banco.h"
#include "suite/ServerObjects.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // A null value unsets the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // qgetenv returns an empty array both for an unset variable and for an empty one, so
        // whether it was set is kept separately. The destructor needs it to choose between writing
        // the old value back and unsetting the variable.
        had_ = qEnvironmentVariableIsSet(name);
        old_ = qgetenv(name);
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Just the pointer is kept, so the name must outlive the object; the tests pass literals. The
    // value is handed to the environment in the constructor and may be a temporary.
    const char* name_;
    bool had_;
    QByteArray old_;
};

// The order goes into n_value, the column LeParametrosSessao sorts by, so a test can insert rows
// in one order and expect them in another.
void insertSession(db::Connection& c, const QString& name, const QString& value, double order) {
    c.execute(QStringLiteral("insert into tavro.tavro_session (name, c_value, n_value) "
                             "values (:n, :c, :o)"),
              {{"N", db::DataType::String, name},
               {"C", db::DataType::String, value},
               {"O", db::DataType::Float, order}});
}

class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection = tavro_test::openDemo();
        dm = std::make_unique<TDataModule_Library>();
        // The module receives a raw pointer, while the fixture's unique_ptr remains the owner of
        // the connection.
        dm->Database1->adopt(connection.get());
    }
    // Members are destroyed in reverse order of declaration, so the module goes first, while the
    // connection it adopted still exists. Swapping these two lines would leave it with a dangling
    // pointer.
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<TDataModule_Library> dm;
};

TEST_F(DataModuleTest, SessionParametersAreReadInOrderAndHandedOverOnce) {
    insertSession(*connection, "*BDE*SERVER NAME", "sqlite:/srv/tavro.db", 2);
    insertSession(*connection, "*BDE*LANGUAGE", "2", 1);
    // The marker appears twice in this name and both are removed, giving DEFAULT COMPANY.
    insertSession(*connection, "*BDE*DEFAULT *BDE*COMPANY", "3", 3);
    insertSession(*connection, "*bde*LOWER", "x", 4);
    insertSession(*connection, "OTHER*BDE*", "y", 5);
    insertSession(*connection, "*BDE*SEM VALOR", "", 6); // a NULL value: an empty parameter

    db::StatementRecorder recorder;
    // The rows come out by n_value, so LANGUAGE (1) precedes SERVER NAME (2) although it was
    // inserted later. Each parameter is written as name=value and ended by CR LF, the last one
    // included.
    EXPECT_EQ(LeParametrosSessao(), "LANGUAGE=2\r\nSERVER NAME=sqlite:/srv/tavro.db\r\n"
                                    "DEFAULT COMPANY=3\r\nSEM VALOR=\r\n");
    // The rows are read before they are deleted, and both statements use the same pattern, so what
    // is removed matches what was handed over.
    EXPECT_EQ(recorder.texts(),
              (QStringList{"select * from tavro.tavro_session where name like '*BDE*%' order by "
                           "n_value",
                           "delete tavro.tavro_session where name like '*BDE*%'"}));

    // Only the rows handed over are gone; the lower-case marker and other rows stay.
    EXPECT_EQ(
        tavro_test::countRows(*connection, "select name from tavro.tavro_session order by n_value"),
        2);
    // The first call deleted the rows, so a second one finds nothing and returns an empty text.
    EXPECT_EQ(LeParametrosSessao(), "");
}

TEST_F(DataModuleTest, SetEmpresaChangesTheSessionsCompany) {
    dm->SetEmpresa(2);
    EXPECT_EQ(GetEmpresaAtual(), QVariant(2));
    dm->SetEmpresa(3);
    EXPECT_EQ(GetEmpresaAtual(), QVariant(3));
}

TEST(DataModule, DesignTimeParametersComeFromTheConfiguration) {
    QTemporaryDir dir;
    const QString file = dir.filePath("saida.conf");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[database]\nserver_name=sqlite:/srv/suite.db\nuser_name=ALMOX2\n");
    // Closing flushes the text to disk; the module opens the file by its path when it is
    // constructed below.
    f.close();
    ScopedEnv config("TAVRO_CONFIG", file.toUtf8().constData());

    TDataModule_Library dm;
    EXPECT_EQ(dm.Database1->param("SERVER NAME"), "sqlite:/srv/suite.db");
    EXPECT_EQ(dm.Database1->param("USER NAME"), "ALMOX2");
    // The file names neither the company nor the passthru mode, so these two values come from the
    // module's defaults.
    EXPECT_EQ(dm.Database1->param("DEFAULT COMPANY"), "1");
    EXPECT_EQ(dm.Database1->param("SQLPASSTHRU MODE"), "SHARED AUTOCOMMIT");
    EXPECT_EQ(dm.Database1->params().size(), 21);
    EXPECT_EQ(dm.siLangDispatcher_Main->activeLanguage(), 1);
    EXPECT_EQ(dm.siLangDispatcher_Main->language(), "Portuguese");
}

// Empty text and text that is not a number both give company 1, and blanks around a number are
// ignored, so " 2 " gives 2.
TEST(DataModule, CompanyFromParameterText) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {{"", 1}, {"abc", 1}, {"3", 3}, {" 2 ", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(TDataModule_Library::companyFromText(c.text), c.expected) << c.text;
}

// A connection the module opens by itself: the role is enabled with the configured
// password, the session formats set and DEFAULT COMPANY made current.
class SelfConnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("suite.db");
        suite::install();
        // This connection exists just to build the file. It closes when SetUp returns, and the
        // tests then reach the database through the path.
        auto creator = db::Connection::open("sqlite:" + path + "?user=ALMOX1");
        auto* sqlite = dynamic_cast<db::SqliteConnection*>(creator.get());
        suite::createDatabase(sqlite->handle());
        suite::loadDemo(sqlite->handle(), QDate::currentDate());
        suite::setRolePassword(sqlite->handle(), "TAVRO_USER", "segredo42");
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(SelfConnectTest, AfterConnectEnablesTheRoleAndSetsTheDefaultCompany) {
    ScopedEnv password("TAVRO_ROLE_PASSWORD", "segredo42");
    struct Case {
        const char* company;
        // A null company leaves the parameter out altogether, which differs from passing it empty;
        // both must end in company 1.
        int expected;
    } cases[] = {{nullptr, 1}, {"", 1}, {"abc", 1}, {"3", 3}};
    for (const auto& c : cases) {
        TDataModule_Library dm;
        QStringList params{"SERVER NAME=sqlite:" + path, "USER NAME=ALMOX1"};
        if (c.company)
            params << QStringLiteral("DEFAULT COMPANY=") + c.company;
        dm.Database1->setParams(params);

        // The recorder has to exist before the first query, because that query is what opens the
        // connection and sends the three statements checked below.
        db::StatementRecorder recorder;
        EXPECT_EQ(GetEmpresaAtual(), QVariant(c.expected)) << (c.company ? c.company : "absent");
        // An assertion that stops the test, since the checks below index the third statement.
        ASSERT_GE(recorder.statements().size(), 3u);
        // The order matters: the role is enabled first, then the session formats are set, and the
        // company comes last as a bound parameter. The role's password is masked in the recorded
        // text.
        EXPECT_EQ(recorder.texts().mid(0, 3),
                  (QStringList{"SET ROLE TAVRO_USER IDENTIFIED BY ********",
                               "BEGIN TAVRO.SET_NLS_PARAMETERS; END;",
                               "BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;"}));
        EXPECT_EQ(recorder.statements()[2].params.at(0).value.toDouble(), c.expected);
        for (const auto& s : recorder.statements())
            EXPECT_FALSE(s.text.contains("segredo42"));
    }
}

TEST_F(SelfConnectTest, MissingOrWrongRolePasswordFailsTheFirstQuery) {
    {
        // An empty configuration file together with the unset variable makes sure no password is
        // picked up from the machine running the tests.
        const QString empty = dir.filePath("empty.conf");
        QFile(empty).open(QIODevice::WriteOnly);
        ScopedEnv config("TAVRO_CONFIG", empty.toUtf8().constData());
        ScopedEnv password("TAVRO_ROLE_PASSWORD", nullptr);
        TDataModule_Library dm;
        dm.Database1->setParams({"SERVER NAME=sqlite:" + path});
        // The exception is caught by hand because its message matters: it has to name the variable
        // the user must set. FAIL returns from the test rather than throwing, so the handler
        // cannot swallow it.
        try {
            GetUsuario();
            FAIL() << "connected without a role password";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("TAVRO_ROLE_PASSWORD"), std::string::npos)
                << e.what();
        }
    }
    {
        ScopedEnv password("TAVRO_ROLE_PASSWORD", "errada");
        TDataModule_Library dm;
        dm.Database1->setParams({"SERVER NAME=sqlite:" + path});
        // Setting the parameters does not connect, so a wrong password shows up at the first
        // query.
        EXPECT_THROW(GetUsuario(), std::exception);
    }
    {
        // A password that could end a quoted name never reaches the statement.
        ScopedEnv password("TAVRO_ROLE_PASSWORD", "a\" OR \"1");
        TDataModule_Library dm;
        dm.Database1->setParams({"SERVER NAME=sqlite:" + path});
        db::StatementRecorder recorder;
        EXPECT_THROW(GetUsuario(), std::runtime_error);
        // The refusal comes before anything is sent: no statement is recorded, not even a masked
        // SET ROLE.
        EXPECT_TRUE(recorder.statements().empty());
    }
}

// The localiser file lives beside the executable; the test writes it there for its run.
class LocalizerFileTest : public ::testing::Test {
protected:
    // A file left behind would be loaded by data modules constructed in later tests.
    void TearDown() override { QFile::remove(TDataModule_Library::localizerFile()); }
    void write(const QByteArray& content) {
        QFile f(TDataModule_Library::localizerFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
};

// Where the module looks, in order, for an installed module: the host's own file, the site's
// copy in the system's configuration folder, the one installed with the module.
TEST(LocalizerFiles, FromTheHostsFolderAndTheModulesOwnPlace) {
    const QString name = "/traducaodevexpress.ini";
    // For a prefix ending in a plain usr folder the configuration folder lies beside it, so
    // /srv/stage/usr gives /srv/stage/etc. For the others, /usr/local included, it lies inside the
    // prefix.
    const struct {
        QString prefix, sysconf;
    } cases[] = {
        {"/usr", "/etc"},
        {"/srv/stage/usr", "/srv/stage/etc"},
        {"/usr/local", "/usr/local/etc"},
        {"/opt/tavro", "/opt/tavro/etc"},
    };
    for (const auto& c : cases) {
        // The install folders are macros joined to the neighbouring literals by the preprocessor's
        // string concatenation, so both must be defined as string literals.
        const QString module = c.prefix + "/" TAVRO_MODULE_INSTALL_DIR "/libsaida_materiais.so";
        EXPECT_EQ(TDataModule_Library::localizerFiles("/opt/host/bin", module),
                  (QStringList{"/opt/host/bin" + name, c.sysconf + "/tavro" + name,
                               c.prefix + "/" TAVRO_DATA_INSTALL_DIR + name}))
            << c.prefix.toStdString();
    }
}

TEST_F(LocalizerFileTest, NoFileLeavesTheBuiltInTexts) {
    // Removes a file that an interrupted run may have left beside the executable.
    QFile::remove(TDataModule_Library::localizerFile());
    TDataModule_Library dm;
    EXPECT_FALSE(dm.cxLocalizer.active());
}

TEST_F(LocalizerFileTest, SecondLanguageOfTheFileIsActivated) {
    write("[Portuguese]\nCancelar=Cancelar\n[Spanish]\nCancelar=Cancelar (es)\n"
          "[English]\nCancelar=Cancel\n");
    TDataModule_Library dm;
    EXPECT_TRUE(dm.cxLocalizer.active());
    // The index counts from zero in file order: Portuguese is 0, Spanish 1 and English 2. With
    // several languages present the second is taken.
    EXPECT_EQ(dm.cxLocalizer.languageIndex(), 1);
    EXPECT_EQ(QCoreApplication::translate("ui::Dialogs", "Cancelar"), "Cancelar (es)");
}

TEST_F(LocalizerFileTest, FileWithOneLanguageGivesThatLanguage) {
    write("[English]\nCancelar=Cancel\n");
    TDataModule_Library dm;
    // With a single section there is no second language, so the index falls back to 0.
    EXPECT_EQ(dm.cxLocalizer.languageIndex(), 0);
    EXPECT_EQ(QCoreApplication::translate("ui::Dialogs", "Cancelar"), "Cancel");
}

TEST_F(LocalizerFileTest, UnreadableFileIsReportedAndTheDataModuleStillExists) {
    write("this is not a localiser file\n");
    std::string reported;
    // The callback receives the loading error, so the constructor completes instead of throwing.
    // The message has to name the file, and the database component must exist all the same.
    TDataModule_Library dm(nullptr, [&](const std::exception& e) { reported = e.what(); });
    EXPECT_NE(reported.find("traducaodevexpress.ini"), std::string::npos) << reported;
    EXPECT_FALSE(dm.cxLocalizer.active());
    EXPECT_NE(dm.Database1, nullptr);
}

} // namespace
