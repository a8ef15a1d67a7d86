// The storekeeper's session on a PostgreSQL server that fails under him, through the real host
// steps and the module library loaded as the host loads it (its own copy of the data layer and
// of the windows), driven by keys in its windows: the session ended while a lookup reads,
// inside an item's save and inside the header's save, a lock another session holds, the server
// restarted, and a failover to a standby that the primary committed to synchronously. Each time
// the storekeeper reads one message, nothing of the interrupted step is on the server, the
// window keeps what was typed, and the next save lands on the server once.

#include "host/Host.h"
#include "tests/host/HostFixture.h"
#include "tests/support/PgSuiteDatabase.h"

#include "platform/db/PgConnection.h"
#include "suite/Demo.h"
#include "suite/PgSql.h"

#include <libpq-fe.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

using hosttest::DialogCloser;
using hosttest::Typist;

const QString kBrowser = QStringLiteral("F_Requisicao_Material_Novo");
const QString kEditor = QStringLiteral("F_Requisicao_Material_Novo_Detalhe");
const QString kItem = QStringLiteral("F_Item_Requisicao_Novo");
const QString kLost = QStringLiteral("A conexão com o banco de dados foi perdida");
const QString kBusy = QStringLiteral("O registro está em uso por outro usuário");
const QString kConfirmed =
    QStringLiteral("A conexão com o banco de dados foi perdida enquanto a gravação era "
                   "confirmada, mas o banco de dados confirmou");
const QString kUnconfirmed =
    QStringLiteral("A conexão com o banco de dados foi perdida enquanto a gravação era "
                   "confirmada, e não foi possível verificar");
const QString kLandedBefore = QStringLiteral("A gravação anterior, que não pôde ser verificada");
constexpr Qt::Key kEnter = Qt::Key_Return;

// The host's steps up to the open browser, as ALMOX1 on `connection`: the database opened, the
// session parameters left, the company set, the module loaded, DBSync, the requisition
// function modeless. The browser and the editors stay open; any other window is answered by
// the closer.
class Storekeeper {
public:
    explicit Storekeeper(const QString& connection) {
        options_.connection = connection;
        options_.user = QStringLiteral("ALMOX1");
        options_.library = QStringLiteral(TAVRO_MODULE_LIBRARY);
        connection_ = host::openDatabase(options_);
        host::storeSessionParameters(*connection_, options_);
        host::setCompany(*connection_, options_.company);
        closer.kept << kBrowser << kEditor << kItem;
        library_.emplace(options_.library);
        library_->DBSync(*connection_);
        library_->executa_requisicao_manual(false);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == kBrowser && w->isVisible())
                browser_ = w;
        if (browser_ == nullptr)
            throw std::runtime_error("the requisition browser did not open");
        browser_->activateWindow();
        QApplication::setActiveWindow(browser_);
        if (QApplication::focusWidget() == nullptr)
            browser_->nextInFocusChain()->setFocus();
    }
    ~Storekeeper() {
        browser_->close();
        library_->LibExit();
    }
    Storekeeper(const Storekeeper&) = delete;
    Storekeeper& operator=(const Storekeeper&) = delete;

    DialogCloser closer;

private:
    host::Options options_;
    std::unique_ptr<db::Connection> connection_;
    std::optional<host::ModuleLibrary> library_;
    QWidget* browser_ = nullptr;
};

// "Novo" in the browser and the header typed with Enter: requester 4, the document, remarks
// left empty, movement type 10.
void typeHeader(Typist& t, const QString& document) {
    t.in(kBrowser).key(Qt::Key_N, Qt::AltModifier);
    t.in(kEditor).key(kEnter).text(QStringLiteral("4")).key(kEnter).text(document).key(kEnter);
    t.key(kEnter).text(QStringLiteral("10")).key(kEnter);
}

// An item typed in the item editor: the material, the warehouse as proposed, commitment 3101,
// the requester's cost object, the quantity.
void typeItem(Typist& t, const QString& material, const QString& quantity) {
    t.in(kItem).text(material).key(kEnter).key(kEnter).text(QStringLiteral("3101")).key(kEnter);
    t.key(kEnter).text(quantity).key(kEnter);
}

// The requisition of `document` as the server holds it: served flag, its items (material x
// issued quantity) and its net issues in the stock ledger; empty when there is none.
std::string stored(db::PgConnection& server, const QString& document) {
    return suite::pg::query(
               server,
               "SELECT r.\"ATENDIDA\"::text || ' | ' || coalesce((SELECT string_agg(i."
               "\"CODIGO_MATERIAL\" || 'x' || i.\"QUANTIDADE_RETIRADA\"::float8, ' ' ORDER BY "
               "i.\"CODIGO_MATERIAL\") FROM \"TAVRO_MAT\".\"ITEM_REQUISICAO\" i WHERE "
               "i.\"ANO_REQUISICAO\" = r.\"ANO_REQUISICAO\" AND i.\"NUMERO_REQUISICAO\" = "
               "r.\"NUMERO_REQUISICAO\"), '') || ' | ' || coalesce((SELECT string_agg(m.material "
               "|| 'x' || m.net::float8, ' ' ORDER BY m.material) FROM (SELECT "
               "\"CODIGO_MATERIAL\" AS material, sum(CASE \"OPERACAO\" WHEN 'S' THEN "
               "\"QUANTIDADE\" ELSE -\"QUANTIDADE\" END) AS net FROM \"TAVRO_MAT\"."
               "\"MOVIMENTO_ESTOQUE\" WHERE \"ANO_REQUISICAO\" = r.\"ANO_REQUISICAO\" AND "
               "\"NUMERO_REQUISICAO\" = r.\"NUMERO_REQUISICAO\" GROUP BY \"CODIGO_MATERIAL\" "
               "HAVING sum(CASE \"OPERACAO\" WHEN 'S' THEN \"QUANTIDADE\" ELSE -\"QUANTIDADE\" "
               "END) <> 0) m), '') FROM \"TAVRO_MAT\".\"REQUISICAO\" r WHERE r.\"DOCUMENTO\" = $1",
               {document.toStdString()})
        .value_or("");
}

// Ends the storekeeper's backend once the server shows it waiting (for a lock, by default),
// from a thread of its own (the storekeeper's statement holds the window's thread while it
// waits). The server has no event for a wait: its activity view is read until it shows one.
// `end`, when given, is what ends it instead (the whole server dies); `after` runs once it is
// ended (what the storekeeper's next step needs back, before that step runs).
class SessionEnder {
public:
    explicit SessionEnder(const QString& connection,
                          std::string waitingFor = "wait_event_type = 'Lock'",
                          std::function<void()> end = {}, std::function<void()> after = {})
        : waitingFor_(std::move(waitingFor)), end_(std::move(end)), after_(std::move(after)),
          thread_([this, url = connection.toStdString()] { run(url); }) {}
    ~SessionEnder() { finish(); }
    SessionEnder(const SessionEnder&) = delete;
    SessionEnder& operator=(const SessionEnder&) = delete;
    // Waits for the thread; whether it ended a waiting session.
    bool finish() {
        if (thread_.joinable())
            thread_.join();
        return ended_;
    }

private:
    void run(const std::string& url) {
        PGconn* c = PQconnectdb(url.c_str());
        const std::string waiting = "SELECT pid FROM pg_stat_activity WHERE usename = 'ALMOX1' "
                                    "AND datname = current_database() AND " +
                                    waitingFor_;
        for (int tries = 0; tries < 6000 && PQstatus(c) == CONNECTION_OK && !ended_; ++tries) {
            PGresult* r = PQexec(c, waiting.c_str());
            if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
                const std::string end =
                    std::string("SELECT pg_terminate_backend(") + PQgetvalue(r, 0, 0) + ")";
                if (end_)
                    end_();
                else
                    PQclear(PQexec(c, end.c_str()));
                if (after_)
                    after_();
                ended_ = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            PQclear(r);
        }
        PQfinish(c);
    }
    std::string waitingFor_;
    std::function<void()> end_;
    std::function<void()> after_;
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

class HostSessionOnPostgres : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_PG_SUITE();
        environment.set("TAVRO_ROLE_PASSWORD", QByteArray(suite_test::kTestRolePassword));
    }
    // The demo on a suite database of its own on `server` (the test command's by default).
    void openDemo(const QString& server = {}) {
        database = server.isEmpty() ? std::make_unique<suite_test::PgSuiteDatabase>()
                                    : std::make_unique<suite_test::PgSuiteDatabase>(server);
        admin = database->connect();
        suite::loadDemo(pg(), QDate::currentDate());
    }
    db::PgConnection& pg() { return dynamic_cast<db::PgConnection&>(*admin); }

    hosttest::Environment environment;
    std::unique_ptr<suite_test::PgSuiteDatabase> database;
    std::unique_ptr<db::Connection> admin;
};

// Another session holds what the storekeeper's statement needs (a table lock, as a long
// transaction or a maintenance job takes one), so the statement waits; then either the server
// ends the storekeeper's session while it waits, or the wait runs out (lock_timeout). One
// message, nothing of that step on the server, and the same keys again go on and save.
TEST_F(HostSessionOnPostgres, ASessionEndedOrHeldUpMidStepIsToldOnceAndTheNextSaveLands) {
    openDemo();
    enum class Stage { Lookup, ItemSave, HeaderSave };
    struct Case {
        const char* what;
        Stage stage;
        const char* lock;
        bool endSession;
        const QString& message;
    };
    const Case cases[] = {
        {"ended while the material's lookup reads", Stage::Lookup,
         "LOCK TABLE \"TAVRO_MAT\".\"MATERIAL\" IN ACCESS EXCLUSIVE MODE NOWAIT", true, kLost},
        {"ended inside the item's save", Stage::ItemSave,
         "LOCK TABLE \"TAVRO_MAT\".\"ITEM_REQUISICAO\" IN SHARE MODE NOWAIT", true, kLost},
        {"ended inside the header's save", Stage::HeaderSave,
         "LOCK TABLE \"TAVRO_MAT\".\"REQUISICAO\" IN SHARE MODE NOWAIT", true, kLost},
        {"held up inside the item's save", Stage::ItemSave,
         "LOCK TABLE \"TAVRO_MAT\".\"ITEM_REQUISICAO\" IN SHARE MODE NOWAIT", false, kBusy},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString document = QStringLiteral("OS-QUEDA-%1").arg(++n);
        // A short wait for a lock keeps the case short; the deployment's default is seconds.
        Storekeeper storekeeper(database->connectionString(QStringLiteral("lock_timeout=1")));
        auto holder = database->connect();
        auto& held = dynamic_cast<db::PgConnection&>(*holder);
        std::unique_ptr<SessionEnder> ender;
        std::string afterTheMessage = "(not read)";
        // The other session takes its lock; the storekeeper's next statement waits for it.
        const auto hold = [&] {
            held.executeNative("BEGIN");
            held.executeNative(c.lock);
            if (c.endSession)
                ender = std::make_unique<SessionEnder>(database->connectionString());
        };
        // After the message: what the server holds, then the other session lets go.
        const auto release = [&] {
            if (ender) {
                EXPECT_TRUE(ender->finish()) << "the storekeeper's statement never waited";
            }
            afterTheMessage = stored(pg(), document);
            held.executeNative("ROLLBACK");
        };

        Typist t;
        typeHeader(t, document);
        if (c.stage == Stage::HeaderSave) {
            t.then(hold).key(Qt::Key_A, Qt::AltModifier).then(release);
            t.key(Qt::Key_A, Qt::AltModifier);
            typeItem(t, QStringLiteral("1004"), QStringLiteral("5"));
        } else if (c.stage == Stage::Lookup) {
            t.key(Qt::Key_A, Qt::AltModifier);
            // The material's lookup ends with the message and the focus back on the material:
            // Enter looks it up again.
            t.in(kItem).then(hold).text(QStringLiteral("1004")).key(kEnter).then(release);
            t.then([&] {
                EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("DBEdit1"));
            });
            t.key(kEnter).key(kEnter).text(QStringLiteral("3101"));
            t.key(kEnter).key(kEnter).text(QStringLiteral("5")).key(kEnter);
        } else {
            t.key(Qt::Key_A, Qt::AltModifier);
            typeItem(t, QStringLiteral("1004"), QStringLiteral("5"));
            t.then(hold).key(Qt::Key_G, Qt::AltModifier).then(release);
        }
        t.in(kItem).key(Qt::Key_G, Qt::AltModifier);
        t.in(kEditor).key(Qt::Key_G, Qt::AltModifier);
        t.in(kBrowser).then([] {});
        t.run();

        const std::string trail = t.trail.join(u'\n').toStdString() +
                                  "\nshown: " + storekeeper.closer.shown.join(u'|').toStdString();
        ASSERT_EQ(storekeeper.closer.errors.size(), 1)
            << storekeeper.closer.errors.join(u'\n').toStdString() << "\n"
            << trail;
        EXPECT_TRUE(storekeeper.closer.errors[0].startsWith(c.message))
            << storekeeper.closer.errors[0].toStdString();
        // The header's save lost leaves no requisition; an item's, the header without items.
        EXPECT_EQ(afterTheMessage, c.stage == Stage::HeaderSave ? "" : "1 |  | ") << trail;
        EXPECT_EQ(stored(pg(), document), "1 | 1004x5 | 1004x5") << trail;
    }
}

// The server restarted under an open item editor (an administrator's restart): the first
// save after it says the connection was lost, the second lands; what was saved before is there.
TEST_F(HostSessionOnPostgres, TheServerRestartedUnderTheEditor) {
    hosttest::OwnServers servers;
    openDemo(servers.url());
    Storekeeper storekeeper(database->connectionString());
    Typist t;
    typeHeader(t, QStringLiteral("OS-REINICIO"));
    t.key(Qt::Key_A, Qt::AltModifier);
    typeItem(t, QStringLiteral("1004"), QStringLiteral("5"));
    t.key(Qt::Key_G, Qt::AltModifier);
    t.in(kEditor).key(Qt::Key_A, Qt::AltModifier);
    typeItem(t, QStringLiteral("1001"), QStringLiteral("2"));
    t.then([&] {
        admin.reset();
        servers.restartPrimary();
    });
    t.key(Qt::Key_G, Qt::AltModifier).key(Qt::Key_G, Qt::AltModifier);
    t.in(kEditor).key(Qt::Key_G, Qt::AltModifier);
    t.in(kBrowser).then([] {});
    t.run();

    const std::string trail = t.trail.join(u'\n').toStdString() +
                              "\nshown: " + storekeeper.closer.shown.join(u'|').toStdString();
    ASSERT_EQ(storekeeper.closer.errors.size(), 1)
        << storekeeper.closer.errors.join(u'\n').toStdString() << "\n"
        << trail;
    EXPECT_TRUE(storekeeper.closer.errors[0].startsWith(kLost))
        << storekeeper.closer.errors[0].toStdString();
    admin = database->connect();
    EXPECT_EQ(stored(pg(), QStringLiteral("OS-REINICIO")), "1 | 1001x2 1004x5 | 1001x2 1004x5")
        << trail;
}

// A failover: the primary commits to a standby synchronously; it dies under the open item
// editor and the standby is promoted. The storekeeper, in the same windows, reads one message,
// and his next save lands on the new primary, which holds everything saved before (the
// acknowledged item) and each item once.
TEST_F(HostSessionOnPostgres, AFailoverToTheStandbyLosesNothingAcknowledged) {
    hosttest::OwnServers servers;
    servers.addStandby();
    ASSERT_TRUE(servers.url().contains(QStringLiteral("target_session_attrs=read-write")));
    openDemo(servers.url());
    Storekeeper storekeeper(database->connectionString());
    std::string beforeTheFailure;
    Typist t;
    typeHeader(t, QStringLiteral("OS-FAILOVER"));
    t.key(Qt::Key_A, Qt::AltModifier);
    typeItem(t, QStringLiteral("1004"), QStringLiteral("5"));
    t.key(Qt::Key_G, Qt::AltModifier);
    t.in(kEditor).key(Qt::Key_A, Qt::AltModifier);
    typeItem(t, QStringLiteral("1001"), QStringLiteral("2"));
    std::string replication;
    t.then([&] {
        beforeTheFailure = stored(pg(), QStringLiteral("OS-FAILOVER"));
        // The primary's commits waited for the standby: what it acknowledged is there.
        replication = suite::pg::query(pg(),
                                       "SELECT string_agg(sync_state, ',') FROM "
                                       "pg_stat_replication WHERE state = 'streaming'",
                                       {})
                          .value_or("");
        admin.reset();
        servers.killPrimary();
        servers.promoteStandby();
    });
    t.key(Qt::Key_G, Qt::AltModifier).key(Qt::Key_G, Qt::AltModifier);
    t.in(kEditor).key(Qt::Key_G, Qt::AltModifier);
    t.in(kBrowser).then([] {});
    t.run();

    const std::string trail = t.trail.join(u'\n').toStdString() +
                              "\nshown: " + storekeeper.closer.shown.join(u'|').toStdString();
    EXPECT_EQ(replication, "sync");
    EXPECT_EQ(beforeTheFailure, "1 | 1004x5 | 1004x5") << trail;
    ASSERT_EQ(storekeeper.closer.errors.size(), 1)
        << storekeeper.closer.errors.join(u'\n').toStdString() << "\n"
        << trail;
    EXPECT_TRUE(storekeeper.closer.errors[0].startsWith(kLost))
        << storekeeper.closer.errors[0].toStdString();
    admin = database->connect();
    EXPECT_EQ(suite::pg::query(pg(), "SELECT pg_is_in_recovery()::text", {}).value_or(""), "false");
    EXPECT_EQ(stored(pg(), QStringLiteral("OS-FAILOVER")), "1 | 1001x2 1004x5 | 1001x2 1004x5")
        << trail;
}

// The session ended while its COMMIT waits at its very end (a deferred check of the server
// waiting for a lock another session holds): the server undoes the transaction, the data layer
// asks the server what became of it and hears it aborted. The storekeeper reads that the
// operation was not concluded, nothing of it is on the server, and the same keys again save it
// once.
TEST_F(HostSessionOnPostgres, ASessionEndedInsideItsCommitIsUndoneAndTheRepeatLandsOnce) {
    openDemo();
    // Every commit that wrote an item or a header passes a lock the test can hold.
    pg().executeNative(
        "CREATE FUNCTION \"TAVRO_MAT\".tavro_test_commit_gate() RETURNS trigger LANGUAGE plpgsql "
        "AS $$ BEGIN PERFORM pg_advisory_xact_lock(424242); RETURN NULL; END $$; "
        "GRANT EXECUTE ON FUNCTION \"TAVRO_MAT\".tavro_test_commit_gate() TO PUBLIC; "
        "CREATE CONSTRAINT TRIGGER tavro_test_commit_gate AFTER INSERT OR UPDATE ON "
        "\"TAVRO_MAT\".\"ITEM_REQUISICAO\" DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE "
        "FUNCTION \"TAVRO_MAT\".tavro_test_commit_gate(); "
        "CREATE CONSTRAINT TRIGGER tavro_test_commit_gate AFTER INSERT OR UPDATE ON "
        "\"TAVRO_MAT\".\"REQUISICAO\" DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE "
        "FUNCTION \"TAVRO_MAT\".tavro_test_commit_gate()");
    for (const bool header : {false, true}) {
        SCOPED_TRACE(header ? "the header's save" : "the item's save");
        const QString document =
            header ? QStringLiteral("OS-COMMIT-CAB") : QStringLiteral("OS-COMMIT-ITEM");
        Storekeeper storekeeper(database->connectionString());
        auto holder = database->connect();
        auto& held = dynamic_cast<db::PgConnection&>(*holder);
        std::unique_ptr<SessionEnder> ender;
        std::string afterTheMessage = "(not read)";
        const auto hold = [&] {
            held.executeNative("SELECT pg_advisory_lock(424242)");
            ender = std::make_unique<SessionEnder>(database->connectionString());
        };
        const auto release = [&] {
            EXPECT_TRUE(ender->finish()) << "the storekeeper's commit never waited";
            afterTheMessage = stored(pg(), document);
            held.executeNative("SELECT pg_advisory_unlock(424242)");
        };
        Typist t;
        typeHeader(t, document);
        if (header) {
            t.then(hold).key(Qt::Key_A, Qt::AltModifier).then(release);
            t.key(Qt::Key_A, Qt::AltModifier);
            typeItem(t, QStringLiteral("1004"), QStringLiteral("5"));
        } else {
            t.key(Qt::Key_A, Qt::AltModifier);
            typeItem(t, QStringLiteral("1004"), QStringLiteral("5"));
            t.then(hold).key(Qt::Key_G, Qt::AltModifier).then(release);
        }
        t.in(kItem).key(Qt::Key_G, Qt::AltModifier);
        t.in(kEditor).key(Qt::Key_G, Qt::AltModifier);
        t.in(kBrowser).then([] {});
        t.run();

        const std::string trail = t.trail.join(u'\n').toStdString() +
                                  "\nshown: " + storekeeper.closer.shown.join(u'|').toStdString();
        ASSERT_EQ(storekeeper.closer.errors.size(), 1) << trail;
        EXPECT_TRUE(storekeeper.closer.errors[0].startsWith(kLost))
            << storekeeper.closer.errors[0].toStdString();
        EXPECT_EQ(afterTheMessage, header ? "" : "1 |  | ") << trail;
        EXPECT_EQ(stored(pg(), document), "1 | 1004x5 | 1004x5") << trail;
    }
}

// The primary commits to a synchronous standby that has gone: the storekeeper's COMMIT is
// written on the primary and waits for the standby's word. Then either the backend is ended
// (the server says the transaction "has already committed locally") and the data layer, asking
// the server again, hears it committed: the save counts as done, the storekeeper is told so
// once and goes on; or the whole server dies, so nobody can be asked: the storekeeper reads
// that the save could not be confirmed, and once the server is back the same "Grava" asks again,
// hears that it landed and sends nothing twice. Either way the server holds the rows once.
TEST_F(HostSessionOnPostgres, ACommitThatLandedUnansweredIsNeverAppliedTwice) {
    hosttest::OwnServers servers;
    servers.addStandby();
    openDemo(servers.url());
    struct Case {
        const char* what;
        bool header;
        bool serverDies;
    };
    const Case cases[] = {
        {"the item's save, its backend ended", false, false},
        {"the header's save, its backend ended", true, false},
        {"the item's save, the server dead", false, true},
        {"the header's save, the server dead", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString document = QStringLiteral("OS-LOCAL-%1").arg(++n);
        Storekeeper storekeeper(database->connectionString());
        std::unique_ptr<SessionEnder> ender;
        std::string afterTheMessage = "(not read)";
        // The standby goes; once the storekeeper's session is ended it comes back, since the
        // session connected again must commit its own set-up. When the server dies, both come
        // back after the message.
        const auto hold = [&] {
            servers.stopStandby();
            std::function<void()> end;
            std::function<void()> after = [&servers] { servers.startStandby(); };
            if (c.serverDies) {
                end = [&servers] { servers.killPrimary(); };
                after = nullptr;
            }
            ender = std::make_unique<SessionEnder>(database->connectionString(),
                                                   "wait_event = 'SyncRep'", end, after);
        };
        const auto release = [&] {
            EXPECT_TRUE(ender->finish()) << "the storekeeper's commit never waited";
            if (c.serverDies) {
                admin.reset();
                servers.restartPrimary();
                servers.startStandby();
                admin = database->connect();
            }
            afterTheMessage = stored(pg(), document);
        };
        Typist t;
        typeHeader(t, document);
        // A save confirmed goes on to the next window; one not confirmed stays, and the same
        // key saves again.
        if (c.header) {
            t.then(hold).key(Qt::Key_A, Qt::AltModifier);
            if (c.serverDies)
                t.then(release).key(Qt::Key_A, Qt::AltModifier);
            else
                t.in(kItem).then(release);
            typeItem(t, QStringLiteral("1004"), QStringLiteral("5"));
            t.in(kItem).key(Qt::Key_G, Qt::AltModifier);
        } else {
            t.key(Qt::Key_A, Qt::AltModifier);
            typeItem(t, QStringLiteral("1004"), QStringLiteral("5"));
            t.then(hold).key(Qt::Key_G, Qt::AltModifier);
            if (c.serverDies)
                t.then(release).key(Qt::Key_G, Qt::AltModifier);
            else
                t.in(kEditor).then(release);
        }
        t.in(kEditor).key(Qt::Key_G, Qt::AltModifier);
        t.in(kBrowser).then([] {});
        t.run();

        const QStringList& shown = storekeeper.closer.shown;
        const std::string trail =
            t.trail.join(u'\n').toStdString() + "\nshown: " + shown.join(u'|').toStdString();
        const auto told = [&](const QString& start) {
            return std::count_if(shown.begin(), shown.end(),
                                 [&](const QString& m) { return m.startsWith(start); });
        };
        if (c.serverDies) {
            ASSERT_EQ(storekeeper.closer.errors.size(), 1) << trail;
            EXPECT_TRUE(storekeeper.closer.errors[0].startsWith(kUnconfirmed))
                << storekeeper.closer.errors[0].toStdString();
            EXPECT_EQ(told(kLandedBefore), 1) << trail;
        } else {
            EXPECT_EQ(storekeeper.closer.errors.size(), 0) << trail;
            EXPECT_EQ(told(kConfirmed), 1) << trail;
        }
        // What the commit wrote before its answer was lost is on the server.
        EXPECT_EQ(afterTheMessage, c.header ? "1 |  | " : "1 | 1004x5 | 1004x5") << trail;
        EXPECT_EQ(stored(pg(), document), "1 | 1004x5 | 1004x5") << trail;
        EXPECT_EQ(suite::pg::query(pg(),
                                   "SELECT count(*)::text FROM \"TAVRO_MAT\".\"REQUISICAO\" "
                                   "WHERE \"DOCUMENTO\" = $1",
                                   {document.toStdString()})
                      .value_or(""),
                  "1");
    }
}

} // namespace
