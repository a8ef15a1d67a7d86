// A refused save's message on screen holds no lock: while the storekeeper reads it, another
// storekeeper's program (a process of its own) writes the same database at once, without
// waiting. The save is rolled back before the message is shown and the input stays in the
// window. On a SQLite file and on the PostgreSQL server.

#include "tests/requisitions/ItemFixture.h"

#include <QProcess>

namespace {

using reqtest::Detalhe;
using reqtest::Item;
using reqtest::Valores;

class RefusedSave : public reqtest::SharedDemo {
protected:
    // The other storekeeper's program writes `statement` at once (no wait for a lock) and
    // answers "OK" or "ERRO" with the error.
    QString outroProcessoGrava(const QString& statement) {
        const QString alvo =
            servidor ? servidor->connectionString(opcoesServidor(QStringLiteral("user=ALMOX2")))
                     : url + QStringLiteral("?user=ALMOX2");
        QProcess p;
        p.start(QStringLiteral(SUITE_WORKER), {QStringLiteral("write-now"), alvo, statement});
        if (!p.waitForFinished(-1))
            return QStringLiteral("the worker did not run: ") + p.errorString();
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed() +
               QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    }

    // While each message is on screen: the storekeeper's session is in no transaction, and
    // the other program's write of the requisition's header goes through at once.
    void outroGravaEnquantoMostra(const db::Query& cabecalho) {
        const QString escrita =
            QStringLiteral("UPDATE TAVRO_MAT.REQUISICAO SET OBSERVACOES = 'outro almoxarife' "
                           "WHERE ANO_REQUISICAO = %1 AND NUMERO_REQUISICAO = %2")
                .arg(cabecalho.fieldByName(QStringLiteral("ANO_REQUISICAO")).asInteger())
                .arg(cabecalho.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger());
        dialogs.whileShown = [this, escrita](const uitest::ScriptedDialogs::Message& m) {
            EXPECT_FALSE(database->inTransaction()) << m.text.toStdString();
            respostas << outroProcessoGrava(escrita);
        };
    }

    QStringList respostas;
};
using RefusedSaveOnBothEngines = reqtest::OnBothEngines<RefusedSave>;
ON_BOTH_ENGINES(RefusedSaveOnBothEngines);

TEST_P(RefusedSaveOnBothEngines, TheHeadersRefusalHoldsNoLockAndKeepsTheInput) {
    // Requisition 2 is a served manual one of company 1; its requester is taken away.
    altera(2, [&](Detalhe& ed) {
        outroGravaEnquantoMostra(*ed.MainTable);
        preenche(ed.DBEdit4, QString());
        preenche(ed.DBEdit1, QStringLiteral("NF 77"));
        uitest::click(ed.B_Grava);
        dialogs.whileShown = nullptr;
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QString::fromUtf8("O campo solicitante deve ser preenchido!")});
        EXPECT_EQ(respostas, QStringList{QStringLiteral("OK")});
        EXPECT_TRUE(ed.isVisible());
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Edit);
        EXPECT_EQ(cabecalho(ed, "DOCUMENTO").toString(), QStringLiteral("NF 77"));
        descarta(ed);
    });
    EXPECT_EQ(valor(QStringLiteral("SELECT OBSERVACOES FROM TAVRO_MAT.REQUISICAO WHERE "
                                   "NUMERO_REQUISICAO = 2"))
                  .toString(),
              QStringLiteral("outro almoxarife"));
    EXPECT_FALSE(valor(QStringLiteral("SELECT CODIGO_FUNCIONARIO FROM TAVRO_MAT.REQUISICAO WHERE "
                                      "NUMERO_REQUISICAO = 2"))
                     .isNull());
}

TEST_P(RefusedSaveOnBothEngines, TheItemsStockRefusalHoldsNoLockAndKeepsTheInput) {
    long long itens = -1;
    comItem(10, [&](Detalhe& ed, Item& item) {
        Valores v;
        v.quantidade = 100000;
        preencheItem(item, v);
        outroGravaEnquantoMostra(*ed.MainTable);
        // The message is read beside the record as the save left it: its controls show again.
        dialogs.whileShown =
            [&item, outro = dialogs.whileShown](const uitest::ScriptedDialogs::Message& m) {
                EXPECT_FALSE(item.MainTable->controlsDisabled()) << m.text.toStdString();
                outro(m);
            };
        uitest::click(item.B_Grava);
        dialogs.whileShown = nullptr;
        ASSERT_EQ(dialogs.messages().size(), 1u) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(dialogs.messages().front().text.startsWith(
            QString::fromUtf8("Quantidade de estoque insuficiente!")));
        EXPECT_EQ(respostas, QStringList{QStringLiteral("OK")});
        EXPECT_EQ(item.MainTable->state(), db::DatasetState::Insert);
        EXPECT_EQ(item.MainTable->fieldByName(QStringLiteral("QUANTIDADE_DIGITADA_RET")).asFloat(),
                  100000);
        itens = itensDe(*ed.MainTable);
    });
    EXPECT_EQ(itens, 0);
    livroConfere();
}

} // namespace
