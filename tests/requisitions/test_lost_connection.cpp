// The connection to the PostgreSQL server lost in the middle of saving an item: the server
// ends the storekeeper's session while the item's insert waits for the stock record in its
// transaction. Nothing of the item is left in the database, the storekeeper reads in
// Portuguese what happened, the item editor keeps what was typed, and saving again connects
// anew (from the parameters the host left) and issues the item.

#include "tests/requisitions/ItemFixture.h"

#include "platform/db/PgConnection.h"
#include "session/U_Erro.h"

#include <libpq-fe.h>

#include <QLocale>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using reqtest::Detalhe;
using reqtest::Item;

class LostConnection : public reqtest::ItemRules {
protected:
    void SetUp() override {
        SKIP_WITHOUT_PG_SUITE();
        motor = reqtest::Motor::PostgreSQL;
        ItemRules::SetUp();
        // What the host leaves for DBSync, and the module connects with by itself.
        database->setParam(QStringLiteral("SERVER NAME"), servidor->connectionString(opcoesServidor(
                                                              QStringLiteral("user=ALMOX1"))));
        F_Erro = ui::Form::create<TF_Erro>(nullptr);
        handler = ui::app().onException();
        ui::app().setOnException(
            [](QObject* sender, const std::exception& e) { F_Erro->Translate(sender, e); });
        verifica = servidor->connect(opcoesServidor(QStringLiteral("user=ALMOX1")));
    }
    void TearDown() override {
        if (IsSkipped())
            return;
        ItemRules::TearDown();
        ui::app().setOnException(handler);
        F_Erro->free();
        F_Erro = nullptr;
    }

    // Figures read on a connection of their own: the test's first one is the one lost.
    double numero(const QString& sql) {
        auto cursor = verifica->query(sql);
        std::vector<QVariant> row;
        return cursor->fetch(row) ? row.front().toDouble() : -1;
    }
    double saldo1001() {
        return numero(QStringLiteral("SELECT QUANTIDADE FROM TAVRO_MAT.ESTOQUE WHERE "
                                     "CODIGO_MATERIAL = 1001 AND CODIGO_ALMOXARIFADO = 1"));
    }
    double itens(const db::Query& cab) {
        return numero(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.ITEM_REQUISICAO WHERE "
                                     "ANO_REQUISICAO = %1 AND NUMERO_REQUISICAO = %2")
                          .arg(cab.fieldByName(QStringLiteral("ANO_REQUISICAO")).asInteger())
                          .arg(cab.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger()));
    }

    // Locks the stock record of 1001 in warehouse 1 on a session of its own; once the
    // session `pid` waits for it, ends that session on the server and lets the lock go.
    static void encerraQuandoEsperar(const suite_test::PgSuiteDatabase& banco, int pid,
                                     std::atomic<bool>& travado, std::atomic<bool>& encerrou) {
        auto c = banco.connect();
        auto& pg = dynamic_cast<db::PgConnection&>(*c);
        pg.executeNative("BEGIN");
        pg.executeNative("SELECT 1 FROM \"TAVRO_MAT\".\"ESTOQUE\" WHERE \"CODIGO_MATERIAL\" = 1001 "
                         "AND \"CODIGO_ALMOXARIFADO\" = 1 FOR UPDATE");
        travado = true;
        const std::string espera =
            "SELECT 1 FROM pg_stat_activity WHERE pid = " + std::to_string(pid) +
            " AND wait_event_type = 'Lock'";
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limite) {
            PGresult* r = PQexec(pg.handle(), espera.c_str());
            const bool esperando = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
            PQclear(r);
            if (esperando) {
                pg.executeNative("SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
                encerrou = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pg.executeNative("ROLLBACK");
    }

    std::unique_ptr<db::Connection> verifica;
    ui::ExceptionHandler handler;
};

TEST_F(LostConnection, MidSaveNothingIsWrittenTheStorekeeperIsToldAndSavingAgainWorks) {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const double antes = saldo1001();
    const double movimentos =
        numero(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.MOVIMENTO_ESTOQUE"));
    const int pid = PQbackendPID(dynamic_cast<db::PgConnection&>(*connection).handle());
    QString mensagem;
    double itensDepoisDaQueda = -1, itensAoFim = -1;
    double saldoDepoisDaQueda = -1, movimentosDepoisDaQueda = -1;
    bool encerrada = false;

    comItem(10, [&](Detalhe& ed, Item& item) {
        reqtest::Valores v;
        v.quantidade = 2;
        preencheItem(item, v);

        std::atomic<bool> travado{false}, encerrou{false};
        std::thread servidorEncerra(
            [&] { encerraQuandoEsperar(*servidor, pid, travado, encerrou); });
        while (!travado)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        modal.then(QStringLiteral("F_Erro"), [&](ui::Form& f) {
            mensagem = static_cast<TF_Erro&>(f).Memo1->text();
            static_cast<TF_Erro&>(f).SpeedButton1Click(nullptr);
        });
        uitest::click(item.B_Grava);
        servidorEncerra.join();
        encerrada = encerrou;

        // The storekeeper's input is kept and nothing is left waiting.
        EXPECT_TRUE(item.isVisible());
        EXPECT_NE(item.MainTable->state(), db::DatasetState::Browse);
        EXPECT_EQ(item.MainTable->fieldByName(QStringLiteral("QUANTIDADE_DIGITADA_RET")).asFloat(),
                  2);
        EXPECT_FALSE(database->inTransaction());
        itensDepoisDaQueda = itens(*ed.MainTable);
        saldoDepoisDaQueda = saldo1001();
        movimentosDepoisDaQueda =
            numero(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.MOVIMENTO_ESTOQUE"));

        // Saving again connects anew and issues the item.
        dialogs.clear();
        uitest::click(item.B_Grava);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(modal.pending(), 0u);
        itensAoFim = itens(*ed.MainTable);
    });
    QLocale::setDefault(QLocale::c());

    ASSERT_TRUE(encerrada) << "the save never waited for the stock record";
    EXPECT_TRUE(
        mensagem.startsWith(QString::fromUtf8("A conexão com o banco de dados foi perdida")))
        << mensagem.toStdString();
    // Nothing of the interrupted save, as another session sees it.
    EXPECT_EQ(itensDepoisDaQueda, 0);
    EXPECT_DOUBLE_EQ(saldoDepoisDaQueda, antes);
    EXPECT_EQ(movimentosDepoisDaQueda, movimentos);
    // The second save, once.
    EXPECT_EQ(itensAoFim, 1);
    EXPECT_TRUE(database->ownsConnection()); // its own, opened from SERVER NAME
    EXPECT_DOUBLE_EQ(saldo1001(), antes - 2);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.MOVIMENTO_ESTOQUE")),
              movimentos + 1);
}

// Another session holds the stock record the item's issue writes (a long transaction of
// another client): the save waits no longer than the connection allows, then the storekeeper
// reads that the record is busy, nothing of the item is written, the input stays, and once
// the other session lets go saving again issues the item.
TEST_F(LostConnection, ARecordHeldByAnotherSessionIsBusyAndSavingAgainWorks) {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const double antes = saldo1001();
    // A short wait keeps the test short; the deployment's default is a few seconds.
    dynamic_cast<db::PgConnection&>(*connection).executeNative("SET lock_timeout = 200");
    auto outra = servidor->connect();
    auto& pg = dynamic_cast<db::PgConnection&>(*outra);
    pg.executeNative("BEGIN");
    pg.executeNative("SELECT 1 FROM \"TAVRO_MAT\".\"ESTOQUE\" WHERE \"CODIGO_MATERIAL\" = 1001 "
                     "AND \"CODIGO_ALMOXARIFADO\" = 1 FOR UPDATE");
    QString mensagem;
    double itensOcupado = -1, saldoOcupado = -1, itensAoFim = -1;
    comItem(10, [&](Detalhe& ed, Item& item) {
        reqtest::Valores v;
        v.quantidade = 2;
        preencheItem(item, v);
        modal.then(QStringLiteral("F_Erro"), [&](ui::Form& f) {
            mensagem = static_cast<TF_Erro&>(f).Memo1->text();
            static_cast<TF_Erro&>(f).SpeedButton1Click(nullptr);
        });
        uitest::click(item.B_Grava);
        EXPECT_TRUE(item.isVisible());
        EXPECT_NE(item.MainTable->state(), db::DatasetState::Browse);
        EXPECT_EQ(item.MainTable->fieldByName(QStringLiteral("QUANTIDADE_DIGITADA_RET")).asFloat(),
                  2);
        EXPECT_FALSE(database->inTransaction());
        itensOcupado = itens(*ed.MainTable);
        saldoOcupado = saldo1001();

        pg.executeNative("ROLLBACK");
        dialogs.clear();
        uitest::click(item.B_Grava);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(modal.pending(), 0u);
        itensAoFim = itens(*ed.MainTable);
    });
    QLocale::setDefault(QLocale::c());

    EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8("O registro está em uso por outro usuário")))
        << mensagem.toStdString();
    EXPECT_EQ(itensOcupado, 0);
    EXPECT_DOUBLE_EQ(saldoOcupado, antes);
    EXPECT_EQ(itensAoFim, 1);
    EXPECT_DOUBLE_EQ(saldo1001(), antes - 2);
}

} // namespace
