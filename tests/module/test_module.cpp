/*
 * Drives the module through load, dbSync, libExit and unload against a demo database, with a fake
 * form registered in place of the requisition browser. The fixture loads the module before each
 * test and unloads it after; connect plays the host, writing session rows and then handing over
 * the connection. The form factory and the tests share browsersCreated and lastBrowser, while
 * F_Erro and DataModule_Library are the globals that load creates and libExit clears. A browser is
 * opened after connect, and after libExit both dbSync and opening a browser throw.
 */
#include "tests/session/SessionFixture.h"

#include "module/ModuleLifetime.h"
#include "platform/db/DisplayFormat.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "session/FormRegistry.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Erro.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// A stand-in for the requisition browser, registered the way the requisitions library
// registers the real one. It keeps a query open on the module's database, as the browser
// does, and counts how often it was shown.
class FakeBrowser : public ui::Form {
public:
    explicit FakeBrowser(QWidget* owner) : ui::Form(owner) {
        setObjectName(QStringLiteral("F_Requisicao_Material_Novo"));
        query.sql().add(QStringLiteral("select CODIGO_EMPRESA from TAVRO_FIS.EMPRESA"));
    }
    db::Query query;
};
int browsersCreated = 0;
// A QPointer turns null when its form is destroyed, so the tests can ask whether the browser still
// lives without touching freed memory.
QPointer<FakeBrowser> lastBrowser;

// The factory counts and records each browser it creates; the second function forgets the pointer
// and frees nothing.
TAVRO_REGISTER_FORM(
    "F_Requisicao_Material_Novo",
    [](QWidget* owner) -> ui::Form* {
        ++browsersCreated;
        auto* browser = ui::Form::create<FakeBrowser>(owner);
        lastBrowser = browser;
        return browser;
    },
    [] { lastBrowser = nullptr; })

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A second load without an unload throws, so each SetUp relies on the TearDown of the test
        // before it.
        module::load();
        browsersCreated = 0;
    }
    // TearDown runs before the fixture's members are destroyed, so the module unloads while the
    // host connection still exists.
    void TearDown() override { module::unload(); }

    // Opens the demo database as the host does and leaves session parameters in it.
    void connect(const QString& options = {}, const QStringList& parameters = {}) {
        // The host closes its old connection only after the module let go of it.
        if (DataModule_Library)
            DataModule_Library->Database1->drop();
        connection = tavro_test::openDemo(options);
        double order = 0;
        for (const QString& line : parameters) {
            // Splits at the first '=': "SERVER NAME=sqlite:/srv/x.db" is stored as name
            // "*BDE*SERVER NAME" and value "sqlite:/srv/x.db".
            const auto eq = line.indexOf('=');
            connection->execute("insert into tavro.tavro_session (name, c_value, n_value) "
                                "values (:n, :c, :o)",
                                {{"N", db::DataType::String, "*BDE*" + line.left(eq)},
                                 {"C", db::DataType::String, line.mid(eq + 1)},
                                 {"O", db::DataType::Float, ++order}});
        }
        // The rows must be in place before this call, which reads them. The fixture keeps
        // ownership and lends the module a plain pointer.
        module::dbSync(connection.get());
    }

    std::unique_ptr<db::Connection> connection;
};

TEST_F(ModuleTest, LoadCreatesTheSharedObjectsWithoutTouchingTheDatabase) {
    EXPECT_EQ(module::state(), module::State::Loaded);
    ASSERT_NE(F_Erro, nullptr);
    EXPECT_FALSE(F_Erro->isVisible());
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_FALSE(DataModule_Library->Database1->connected());
    EXPECT_EQ(DataModule_Library->parent(), &ui::app());
    // Load also sets the date format: midnight on 7 March prints as day/month/year with no time
    // part.
    EXPECT_EQ(db::formatDateTime(QDateTime(QDate(2026, 3, 7), QTime())), "07/03/2026");
    EXPECT_THROW(module::load(), std::logic_error);
}

TEST_F(ModuleTest, DBSyncAdoptsTheHostConnectionReadsTheParametersAndSetsTheLanguage) {
    connect({}, {"LANGUAGE=3", "SERVER NAME=sqlite:/srv/x.db", "DEFAULT COMPANY=2"});
    EXPECT_EQ(module::state(), module::State::Synchronised);
    db::Database& database = *DataModule_Library->Database1;
    EXPECT_EQ(&database.connection(), connection.get());
    EXPECT_FALSE(database.ownsConnection());
    // The parameters come back without their "*BDE*" prefix and in the order of n_value, which
    // connect numbers from 1.
    EXPECT_EQ(database.params(),
              (QStringList{"LANGUAGE=3", "SERVER NAME=sqlite:/srv/x.db", "DEFAULT COMPANY=2"}));
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 3);
    // dbSync consumes the session rows, so a later call finds none unless the host writes them
    // again.
    EXPECT_EQ(tavro_test::countRows(*connection, "select name from tavro.tavro_session"), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(F_Erro->windowTitle(), "Message");

    // Errors escaping handlers now reach the message window.
    int shown = 0;
    tavro_test::ModalHook hook([&](ui::Form& form) {
        if (&form == F_Erro)
            ++shown;
        form.setModalResult(ui::mrOk);
    });
    ui::guarded(nullptr, [] { throw std::runtime_error("falha qualquer"); });
    EXPECT_EQ(shown, 1);
}

TEST_F(ModuleTest, LanguageDefaultsToPortuguese) {
    // Four ways to have no usable language: no row, text that is no number, an empty value and the
    // number 9. Each must end as language 1.
    for (const QStringList& parameters : {QStringList{}, QStringList{"LANGUAGE=abc"},
                                          QStringList{"LANGUAGE="}, QStringList{"LANGUAGE=9"}}) {
        // Starting from 2 proves that dbSync itself sets language 1, not that it was left over
        // from the round before.
        DataModule_Library->siLangDispatcher_Main->setActiveLanguage(2);
        connect({}, parameters);
        EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1)
            << parameters.join(',').toStdString();
    }
}

TEST_F(ModuleTest, BadHandlesAreRefusedClearly) {
    try {
        module::dbSync(nullptr);
        FAIL() << "a null handle was adopted";
    } catch (const db::DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("DBSync"), std::string::npos);
    }
    // The refused handle leaves the state as load set it.
    EXPECT_EQ(module::state(), module::State::Loaded);
}

TEST_F(ModuleTest, ASecondDBSyncClosesOpenDatasetsAndReadsTheRowsAgain) {
    connect({}, {"LANGUAGE=2"});
    // With false the browser is modeless and outlives the call, so its query can be opened below.
    module::executaRequisicaoManual(false);
    ASSERT_TRUE(lastBrowser);
    lastBrowser->query.open();
    ASSERT_TRUE(lastBrowser->query.active());

    // The same connection again, but the first call already took the LANGUAGE=2 row: the
    // parameters are empty and the language falls back to 1. The browser survives; its query is
    // closed.
    module::dbSync(connection.get());
    EXPECT_FALSE(lastBrowser->query.active());
    EXPECT_TRUE(DataModule_Library->Database1->params().isEmpty());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
}

// The clock check of the modal mode: within 3 hours either way the browser opens; beyond,
// only the warning is shown. The modeless mode makes no check.
TEST_F(ModuleTest, ClockCheckOfTheModalMode) {
    // The offsets lie one minute either side of the limit: 2 h 59 min is 10740 s and opens, 3 h 1
    // min is 10860 s and does not. That minute absorbs the time the test itself takes. The exact
    // limit is checked in ClockCheck below.
    struct Case {
        int offsetSeconds;
        bool modal;
        bool opens;
    } cases[] = {{2 * 3600 + 59 * 60, true, true},
                 {-(2 * 3600 + 59 * 60), true, true},
                 {3 * 3600 + 60, true, false},
                 {-(3 * 3600 + 60), true, false},
                 {10 * 3600, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offsetSeconds);
        connect(QStringLiteral("clock_offset=%1").arg(c.offsetSeconds));
        tavro_test::RecordingDialogs dialogs;
        int shownModal = 0;
        tavro_test::ModalHook hook([&](ui::Form& form) {
            EXPECT_EQ(&form, lastBrowser.data());
            ++shownModal;
            form.setModalResult(ui::mrCancel);
        });
        browsersCreated = 0;

        module::executaRequisicaoManual(c.modal);

        // The browser is created even when the clock check refuses it; what differs is whether it
        // is shown.
        EXPECT_EQ(browsersCreated, 1);
        if (c.modal) {
            EXPECT_EQ(shownModal, c.opens ? 1 : 0);
            EXPECT_FALSE(lastBrowser) << "a modal browser is freed before the call returns";
        } else {
            ASSERT_TRUE(lastBrowser);
            EXPECT_TRUE(lastBrowser->isVisible());
            EXPECT_EQ(module::requisitionBrowser(), lastBrowser.data());
            // A modeless browser is freed by hand so that the next round does not start with it
            // still open.
            lastBrowser->free();
        }
        if (c.opens) {
            EXPECT_TRUE(dialogs.messages.empty());
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(
                dialogs.messages[0].text,
                QString::fromUtf8("Data/hora do servidor é muito diferente do computador local."));
            EXPECT_EQ(dialogs.messages[0].type, ui::MsgDlgType::Warning);
            EXPECT_EQ(dialogs.messages[0].buttons, ui::mbOK);
        }
    }
}

// The limit is inclusive in both directions: 10800 s passes and 10801 s fails.
TEST(ClockCheck, ExactlyThreeHoursPasses) {
    const QDateTime local(QDate(2026, 5, 4), QTime(12, 0));
    EXPECT_TRUE(module::relogioConfere(local.addSecs(3 * 3600), local));
    EXPECT_TRUE(module::relogioConfere(local.addSecs(-3 * 3600), local));
    EXPECT_FALSE(module::relogioConfere(local.addSecs(3 * 3600 + 1), local));
    EXPECT_FALSE(module::relogioConfere(local.addSecs(-3 * 3600 - 1), local));
}

TEST_F(ModuleTest, LibExitFreesTheSharedObjectsAndLeavesModelessBrowsers) {
    connect();
    module::executaRequisicaoManual(false);
    // Copies taken before libExit, which sets the globals to null; the copies keep following the
    // objects themselves.
    QPointer<FakeBrowser> browser = lastBrowser;
    QPointer<TF_Erro> erro = F_Erro;

    module::libExit();
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_FALSE(erro);
    EXPECT_TRUE(browser) << "a modeless browser lives until the library is unloaded";
    EXPECT_THROW(module::executaRequisicaoManual(true), std::logic_error);
    EXPECT_THROW(module::dbSync(connection.get()), std::logic_error);

    // TearDown calls unload once more after this, so unload has to accept a repeated call.
    module::unload();
    EXPECT_FALSE(browser);
}

} // namespace
