// The requisition editor's item list and its commands, its show step and its saving order,
// driven through its widgets on the demo database.

#include "tests/requisitions/ItemFixture.h"

#include "platform/db/DisplayFormat.h"
#include "platform/db/StatementObserver.h"
#include "platform/lang/LangDispatcher.h"

#include <QCoreApplication>
#include <QLocale>
#include <QScopeGuard>

#include <algorithm>

namespace {

using reqtest::Editor;
using Detalhe = TF_Requisicao_Material_Novo_Detalhe;

// Rows are read by row and column index after fetchAll, because the loop stops at the rows fetched
// so far and a partly fetched list would look shorter than it is. A material on two lines appears
// twice in the result.
QList<int> materiais(db::Query& itens) {
    itens.fetchAll();
    QList<int> out;
    const int col = itens.fieldByName(QStringLiteral("CODIGO_MATERIAL")).index();
    for (int i = 0; i < itens.fetchedRowCount(); ++i)
        out << itens.rowValue(i, col).toInt();
    // Sorting frees the comparisons from the order of the query: rows 1012, 1001 and rows 1001,
    // 1012 both give {1001, 1012}.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(Editor, ShowsTheItemsOfTheRequisitionWithTheirFormats) {
    altera(2, [&](Detalhe& ed) {
        EXPECT_EQ(materiais(ed.Q_Item_Requisicao), (QList<int>{1001, 1012}));
        db::Query& itens = ed.Q_Item_Requisicao;
        // The field reads below take the current row, so the cursor has to be on material 1001
        // first; an ASSERT stops here because the checks after it would mean nothing on another
        // line.
        ASSERT_TRUE(itens.locate(QStringLiteral("CODIGO_MATERIAL"), 1001));
        EXPECT_EQ(itens.fieldByName(QStringLiteral("Nome Material")).asString().isEmpty(), false);
        EXPECT_EQ(itens.fieldByName(QStringLiteral("QUANTIDADE_RETIRADA")).displayFormat(),
                  QStringLiteral("###,##0.00000"));
        EXPECT_EQ(itens.fieldByName(QStringLiteral("VALOR_SAIDA")).displayFormat(),
                  QStringLiteral("###,###,##0.00"));
        EXPECT_EQ(itens.fieldByName(QStringLiteral("ENDERECO_ALMOXARIFADO")).asString(),
                  QString::fromUtf8("ARMÁRIO DE ROLAMENTOS"));
        EXPECT_EQ(ed.DBGrid1->columnCount(), 11);
        // Column indexes start at zero, so 7 is the eighth of the eleven columns. Its title
        // depends on a setting, which the next test varies.
        EXPECT_EQ(ed.DBGrid1->column(7)->title, QStringLiteral("Empenho"));
        // The industrial order of the header shows in its panel; the others stay hidden.
        EXPECT_FALSE(ed.PnlOrdemServicoManutencaoIndustrial->isHidden());
        EXPECT_TRUE(ed.PnlOrdemServicoFrotas->isHidden());
        EXPECT_TRUE(ed.pnlOrdemProducao->isHidden());
        EXPECT_TRUE(ed.pnlDocumentoIntegracao->isHidden());
        EXPECT_EQ(uitest::focused(), ed.DBDateEdit1);
        ed.close();
    });
    // Closing an unchanged requisition must raise no prompt. The joined texts are there only to
    // show in the failure message which dialog appeared.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

// Only the value 1 gives the ledger title. The cases 2 and NULL pin the rule as equality with 1
// and not as "anything but zero", and a setting left unset falls back to "Empenho".
TEST_F(Editor, TheCommitmentColumnIsTitledByTheChartOfAccounts) {
    struct Caso {
        const char* valor;
        const char* titulo;
    };
    for (const Caso& c : {Caso{"1", "Conta Contábil"}, Caso{"0", "Empenho"}, Caso{"2", "Empenho"},
                          Caso{"NULL", "Empenho"}}) {
        SCOPED_TRACE(c.valor);
        // The value is spliced in as SQL text without quotes, so the case "NULL" writes a real
        // null and not a word. The update comes before the editor is opened, so that the opening
        // finds the new setting.
        executa(QStringLiteral("UPDATE TAVRO.CONFIG_TAVRO SET PLANO_CONTAS_UNIFICADO = ") +
                QString::fromLatin1(c.valor));
        altera(7, [&](Detalhe& ed) {
            EXPECT_EQ(ed.DBGrid1->column(7)->title, QString::fromUtf8(c.titulo));
            // The title is checked twice, on the column object and through the header data of the
            // grid's model, so a title changed on the column without reaching the header would be
            // caught.
            EXPECT_EQ(ed.DBGrid1->model()->headerData(7, Qt::Horizontal).toString(),
                      QString::fromUtf8(c.titulo));
            ed.close();
        });
    }
}

// The cases depend on their order. The first leaves the delete button shown, so the second finds
// it shown although EXCLUIR_REQUISICAO is 0. The third hides it, so the fourth finds it hidden
// although the permission is 1. Moving, removing or inserting a case changes what the "A" cases
// must expect.
TEST_F(Editor, ItemCommandsFollowTheAlterPermissionAndTheStatus) {
    struct Caso {
        const char* nome;
        int requisicao;
        int permiteAlterar;
        int excluir;
        bool alteraVisivel;
        bool excluiVisivel;
        bool excluiHabilitado;
    };
    // Status "A" (requisition 4) and anything else (requisition 7); the last show step
    // enables every button of a manual requisition, so what remains is visibility, and on
    // "A" the delete button keeps the visibility the previous opening left it.
    const Caso casos[] = {
        {"livre, pode alterar", 7, 1, 1, true, true, true},
        {"A, não pode alterar nem excluir", 4, 0, 0, false, true, true},
        {"livre, não pode alterar", 7, 0, 1, false, false, true},
        {"A, pode alterar", 4, 1, 1, true, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both permissions belong to the user ALMOX1 and are written before the opening, so each
        // case starts from its own pair whatever the case before it stored.
        executa(QStringLiteral("UPDATE TAVRO_RH.FUNCIONARIO SET PERMITE_ALTERAR_REQUISICAO = %1, "
                               "EXCLUIR_REQUISICAO = %2 WHERE USERNAME = 'ALMOX1'")
                    .arg(c.permiteAlterar)
                    .arg(c.excluir));
        altera(c.requisicao, [&](Detalhe& ed) {
            // isHidden tells whether the button itself was hidden, while isVisible would also
            // depend on its parents being on screen. Visibility and enabling are compared apart
            // because a button can be hidden and still enabled, as in the third case.
            EXPECT_EQ(!ed.b_altera->isHidden(), c.alteraVisivel);
            EXPECT_EQ(!ed.SpeedButton4->isHidden(), c.excluiVisivel);
            EXPECT_EQ(ed.SpeedButton4->isEnabled(), c.excluiHabilitado);
            for (QWidget* b : {static_cast<QWidget*>(ed.SpeedButton2),
                               static_cast<QWidget*>(ed.B_Novo), static_cast<QWidget*>(ed.B_Grava)})
                EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
            // A hidden command does nothing, from its menu entry either.
            if (ed.b_altera->isHidden())
                ed.Modifica1->click();
            if (ed.SpeedButton4->isHidden())
                ed.Exclui1->click();
            ed.close();
        });
        // This is also the check on the hidden commands: a delete that got through from its menu
        // entry would have asked for confirmation and left its text here.
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    }
}

// The second function given to altera queues the answer to the item editor, which opens when the
// first one clicks b_altera. Without that answer the item editor would have nobody to close it.
TEST_F(Editor, AnAutomaticRequisitionIsOnlyLookedAt) {
    altera(
        5,
        [&](Detalhe& ed) {
            EXPECT_EQ(materiais(ed.Q_Item_Requisicao), (QList<int>{1001, 1003}));
            for (QLineEdit* e :
                 {static_cast<QLineEdit*>(ed.DBEdit4), static_cast<QLineEdit*>(ed.DBEdit5),
                  static_cast<QLineEdit*>(ed.DBEdit3), static_cast<QLineEdit*>(ed.DBEdit6),
                  static_cast<QLineEdit*>(ed.DBEdit2)})
                EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
            EXPECT_FALSE(ed.DBDateEdit1->isEnabled());
            // The change button stays enabled because here it serves to look at an item: the item
            // editor it opens has its own save and new buttons disabled. Leaving, starting a new
            // requisition and printing stay possible too.
            for (QWidget* b : {static_cast<QWidget*>(ed.B_Sair), static_cast<QWidget*>(ed.b_altera),
                               static_cast<QWidget*>(ed.B_Novo), static_cast<QWidget*>(ed.B_Print)})
                EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
            // These are the commands that would alter the requisition or its items. The popup
            // menus are switched off below as well, so that they do not offer a second way to the
            // same commands.
            for (QWidget* b :
                 {static_cast<QWidget*>(ed.B_Grava), static_cast<QWidget*>(ed.SpeedButton2),
                  static_cast<QWidget*>(ed.SpeedButton4), static_cast<QWidget*>(ed.SpeedButton5),
                  static_cast<QWidget*>(ed.b_solicitante),
                  static_cast<QWidget*>(ed.b_movimentacao)})
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            EXPECT_FALSE(ed.PopupMenu1->autoPopup());
            EXPECT_FALSE(ed.PopupMenu2->autoPopup());
            // Leaving the movement type changes nothing on an automatic requisition.
            const QVariant sequencial = cabecalho(ed, "SEQUENCIAL_ORDEM_SERVICO");
            // The exit step is called directly, without moving the focus, and the service order
            // number read just before must come out the same.
            ed.DBEdit6Exit(ed.DBEdit6);
            EXPECT_EQ(cabecalho(ed, "SEQUENCIAL_ORDEM_SERVICO"), sequencial);
            // Looking at an item never saves the requisition.
            uitest::click(ed.b_altera);
            ed.MainTable->fieldByName(QStringLiteral("OBSERVACOES"))
                .setAsString(QStringLiteral("x"));
            // The dataset now holds an unsaved "x" in OBSERVACOES. Leaving must drop it without
            // asking; the checks after the editor closes look for a clean Browse state, and the
            // query at the end of the test for the old text.
            uitest::click(ed.B_Sair);
        },
        [&] {
            modal.then(QStringLiteral("F_Item_Requisicao_Novo"), [&](ui::Form& f) {
                auto& item = static_cast<TF_Item_Requisicao_Novo&>(f);
                EXPECT_FALSE(item.B_Grava->isEnabled());
                EXPECT_FALSE(item.B_Novo->isEnabled());
                uitest::click(item.B_Sair);
            });
        });
    // Closed without a prompt; the change is gone.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    // Both checks are needed: the dataset must be out of edit state and must also hold no cached
    // change that a later save in the list could send.
    EXPECT_FALSE(browser->Q_Requisicao.updatesPending());
    EXPECT_EQ(browser->Q_Requisicao.state(), db::DatasetState::Browse);

    // "Novo" from it starts a manual requisition without saving the automatic one.
    altera(5, [&](Detalhe& ed) {
        uitest::click(ed.B_Novo);
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Insert);
        EXPECT_EQ(cabecalho(ed, "RETIRANTE").toString(), QStringLiteral("ALMOX1"));
        EXPECT_FALSE(ed.DBEdit4->isReadOnly()) << "the new requisition is a manual one";
        EXPECT_TRUE(ed.B_Grava->isEnabled());
        descarta(ed);
    });
    // The flag stays set after the new requisition is discarded, so it tells how the editor was
    // last used and not that a record was created.
    EXPECT_TRUE(browser->novo);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    // Four columns are joined to compare the stored header in one go: "0", "A", "PLANO PREVENTIVO"
    // and the original remark. Neither the "x" typed earlier nor the use of "Novo" may have
    // changed any of them.
    EXPECT_EQ(valor(QStringLiteral("SELECT ATENDIDA || TIPO_REQUISICAO || AUTORIZANTE || "
                                   "OBSERVACOES FROM TAVRO_MAT.REQUISICAO WHERE "
                                   "NUMERO_REQUISICAO = 5"))
                  .toString(),
              QString::fromUtf8("0APLANO PREVENTIVOGERADA PELO PLANO DE MANUTENÇÃO PREVENTIVA"));
}

TEST_F(Editor, DeletingFromAnEmptyListIsRefused) {
    novo([&](Detalhe& ed) {
        ASSERT_TRUE(ed.Q_Item_Requisicao.isEmpty());
        // The button must be shown and enabled, otherwise the click would do nothing and the
        // missing deletion would prove nothing about the refusal.
        ASSERT_TRUE(ed.SpeedButton4->isEnabled() && !ed.SpeedButton4->isHidden());
        uitest::click(ed.SpeedButton4);
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages().front().text,
                  QStringLiteral("Não existe Material a ser excluido!"));
        EXPECT_EQ(dialogs.messages().front().type, ui::MsgDlgType::Error);
        EXPECT_EQ(dialogs.messages().front().buttons, ui::mbOK);
        EXPECT_FALSE(ed.adiciona);
        // The refusal comes without leaving a transaction open, which would otherwise carry over
        // into the next command.
        EXPECT_FALSE(database->inTransaction());
        descarta(ed);
    });
    // Message boxes are recorded in dialogs and forms in modal, so a single entry here means that
    // the item editor was never opened.
    EXPECT_EQ(modal.shown(), QStringList{QStringLiteral("F_Requisicao_Material_Novo_Detalhe")});
}

TEST_F(Editor, AddingIsRefusedByTheHeaderRulesWithoutOpeningTheItemEditor) {
    const QVariant antes = valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.REQUISICAO"));
    novo([&](Detalhe& ed) {
        // The movement type is filled in and the requester is left empty, so the requester rule is
        // the only message expected.
        preenche(ed.DBEdit6, QStringLiteral("10"));
        uitest::click(ed.SpeedButton2); // no requester
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("O campo solicitante deve ser preenchido!")});
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Insert);
        // The flag is already true although the addition was refused. It tells which command was
        // asked for last, not whether an item was added; a change or a delete sets it to false.
        EXPECT_TRUE(ed.adiciona);
        EXPECT_FALSE(database->inTransaction());
        descarta(ed);
    });
    EXPECT_EQ(modal.shown(), QStringList{QStringLiteral("F_Requisicao_Material_Novo_Detalhe")});
    // The header is normally saved before an item is added, so an equal count shows that the
    // refusal came before that save too.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.REQUISICAO")), antes);
}

// A group and family row that does not authorise is a refusal exactly like no row.
TEST_F(Editor, ChangingOrDeletingAMaterialOfAGroupNotAuthorisedIsRefused) {
    struct Caso {
        const char* nome;
        const char* preparo;
    };
    // The two cases reach the refusal by different roads: a row that says 0 and no row at all. The
    // expected messages are the same for both, so code that only looks for the existence of the
    // row would fail the first case.
    const Caso casos[] = {
        {"autoriza 0", "UPDATE TAVRO_MAT.GRUPO_USUARIO SET AUTORIZA_REQUISICAO = 0 WHERE "
                       "USUARIO = 'ALMOX1' AND CODIGO_FAMILIA = 5 AND CODIGO_GRUPO = 1"},
        {"sem linha", "DELETE FROM TAVRO_MAT.GRUPO_USUARIO WHERE USUARIO = 'ALMOX1' AND "
                      "CODIGO_FAMILIA = 5 AND CODIGO_GRUPO = 1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executa(QString::fromLatin1(c.preparo));
        altera(7, [&](Detalhe& ed) {
            ASSERT_TRUE(ed.Q_Item_Requisicao.locate(QStringLiteral("CODIGO_MATERIAL"), 1017));
            uitest::click(ed.b_altera);
            ed.Exclui1->click();
            // Comparing the whole list fixes the number and the order of the messages: first the
            // refused change, then the refused deletion. A confirmation prompt before the refusal
            // would show up as an extra text.
            EXPECT_EQ(dialogs.texts(),
                      (QStringList{QString::fromUtf8("Operação não permitida. O usuário atual "
                                                     "não possui permissão de modificar este "
                                                     "produto !"),
                                   QString::fromUtf8("Operação não permitida. O usuário atual "
                                                     "não possui permissão de excluir este "
                                                     "produto !")}));
            EXPECT_EQ(uitest::focused(), ed.DBGrid1);
            EXPECT_EQ(ed.Q_Item_Requisicao.recordCount(), 2);
            // Texts pile up until they are cleared. Without this the second case would find four
            // messages where it expects two.
            dialogs.clear();
            ed.close();
        });
        EXPECT_FALSE(modal.shown().contains(QStringLiteral("F_Item_Requisicao_Novo")));
        // The year comes from the date three days ago, not from today. Run on 2 January 2025 it
        // gives 30 December 2024 and so the year 2024, where today's year would find no item and
        // return 0 instead of 2.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.ITEM_REQUISICAO WHERE "
                                       "ANO_REQUISICAO = %1 AND NUMERO_REQUISICAO = 7")
                            .arg(QDate::currentDate().addDays(-3).year()))
                      .toInt(),
                  2);
    }
}

// The header is saved before the item editor opens and stays in edit state; each item is
// written by its own save, in a transaction of its own.
TEST_F(Editor, ItemsAreAddedChangedAndDeletedEachInItsOwnTransaction) {
    // The recorder has to exist before the editor is opened, since it is read at the end for the
    // item statements sent in between.
    db::StatementRecorder enviados;
    // The number is shared by reference between the functions below. It is filled in as soon as
    // the editor is open, before the first click that makes the item editor's checks use it.
    QVariant numero;
    auto itensNoBanco = [&] {
        return valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.ITEM_REQUISICAO WHERE "
                                    "NUMERO_REQUISICAO = %1")
                         .arg(numero.toLongLong()))
            .toInt();
    };
    // Two answers are queued in the order they will be used: the first types a new item, the
    // second changes its quantity from 2 to 3. Adding and changing must therefore each open the
    // item editor once, in that order.
    auto itens = [&] {
        modal.then(QStringLiteral("F_Item_Requisicao_Novo"), [&](ui::Form& f) {
            auto& item = static_cast<TF_Item_Requisicao_Novo&>(f);
            EXPECT_EQ(f.caption(), QString::fromUtf8("Item da Saída"));
            // The header is in the database already, and being edited again.
            EXPECT_EQ(valor(QStringLiteral("SELECT ATENDIDA FROM TAVRO_MAT.REQUISICAO WHERE "
                                           "NUMERO_REQUISICAO = %1")
                                .arg(numero.toLongLong()))
                          .toInt(),
                      1);
            EXPECT_EQ(browser->Q_Requisicao.state(), db::DatasetState::Edit);
            EXPECT_FALSE(database->inTransaction());
            // The new item carries the keys, the date and the requester's cost object.
            db::Query& it = *item.MainTable;
            EXPECT_EQ(it.state(), db::DatasetState::Insert);
            EXPECT_EQ(it.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).value().toLongLong(),
                      numero.toLongLong());
            // The cost object was not typed: it comes from requester 7, entered in the header
            // before the item was added.
            EXPECT_EQ(it.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asInteger(), 10);
            EXPECT_EQ(it.fieldByName(QString::fromUtf8("Descrição Objeto Custo")).asString(),
                      QString::fromUtf8("PRODUÇÃO - LINHA DE ESTAMPARIA"));
            EXPECT_FALSE(it.fieldByName(QStringLiteral("DATA_ATENDIMENTO")).isNull());
            EXPECT_TRUE(item.DBEdit1->isEnabled() && item.DBEdit4->isEnabled());
            preenche(item.DBEdit1, QStringLiteral("1001"));
            preenche(item.DBEdit4, QStringLiteral("1"));
            preenche(item.DBEdit6, QStringLiteral("3101"));
            preenche(item.DBEdit2, QStringLiteral("2"));
            // The unit is left by the save itself, as after typing it.
            item.DBEdit11->setFocus();
            // Selecting everything makes the typed text replace what the field may already hold.
            // The focus then stays in the field, so its exit step runs as part of the click on
            // save.
            item.DBEdit11->selectAll();
            uitest::typeText(QStringLiteral("un"));
            uitest::click(item.B_Grava);
        });
        modal.then(QStringLiteral("F_Item_Requisicao_Novo"), [&](ui::Form& f) {
            auto& item = static_cast<TF_Item_Requisicao_Novo&>(f);
            EXPECT_EQ(item.MainTable->state(), db::DatasetState::Edit);
            EXPECT_FALSE(item.DBEdit1->isEnabled()) << "the material addresses the item";
            preenche(item.DBEdit2, QStringLiteral("3"));
            uitest::click(item.B_Grava);
        });
    };
    novo(
        [&](Detalhe& ed) {
            numero = cabecalho(ed, "NUMERO_REQUISICAO");
            preenche(ed.DBEdit4, QStringLiteral("7"));
            preenche(ed.DBEdit6, QStringLiteral("10"));
            uitest::click(ed.SpeedButton2);
            EXPECT_TRUE(ed.adiciona);
            EXPECT_EQ(itensNoBanco(), 1);
            // The unit was typed as "un" and must be stored as "UN", which shows that the field's
            // conversion took effect even though it was left only by the save.
            EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_UNIDADE_DIGITADA_RET FROM "
                                           "TAVRO_MAT.ITEM_REQUISICAO WHERE NUMERO_REQUISICAO = %1")
                                .arg(numero.toLongLong()))
                          .toString(),
                      QStringLiteral("UN"));
            EXPECT_EQ(ed.Q_Item_Requisicao.recordCount(), 1);
            EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Edit);
            EXPECT_FALSE(database->inTransaction());

            // Changed: the header saved again first, the item written by its own save.
            preenche(ed.DBEdit5, QStringLiteral("DOC-5"));
            ed.DBGrid1->setFocus();
            // Alt+Enter is the keyboard form of the change command. The grid needs the focus
            // first, and it stands on the only item of the list.
            uitest::pressKey(Qt::Key_Return, Qt::AltModifier);
            EXPECT_FALSE(ed.adiciona);
            // DOC-5 is already in the database although the requisition's own save button has not
            // been clicked yet: the change command saved the header before opening the item.
            EXPECT_EQ(valor(QStringLiteral("SELECT DOCUMENTO FROM TAVRO_MAT.REQUISICAO WHERE "
                                           "NUMERO_REQUISICAO = %1")
                                .arg(numero.toLongLong()))
                          .toString(),
                      QStringLiteral("DOC-5"));
            EXPECT_EQ(valor(QStringLiteral("SELECT QUANTIDADE_DIGITADA_RET FROM "
                                           "TAVRO_MAT.ITEM_REQUISICAO WHERE NUMERO_REQUISICAO = %1")
                                .arg(numero.toLongLong()))
                          .toDouble(),
                      3.0);
            EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Edit);

            // Deleted at once, after its confirmation.
            dialogs.answer(ui::mrYes);
            ed.DBGrid1->setFocus();
            uitest::pressKey(Qt::Key_Delete, Qt::ControlModifier);
            // As texts pile up, a list with the confirmation alone also shows that adding and
            // changing the item raised no message.
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja excluir registro?")});
            EXPECT_EQ(itensNoBanco(), 0);
            EXPECT_TRUE(ed.Q_Item_Requisicao.isEmpty());
            EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Edit);
            EXPECT_FALSE(database->inTransaction());
            uitest::click(ed.B_Grava);
        },
        itens);
    // Nothing left in the queue means that both prepared answers were used, so the checks inside
    // them did run.
    EXPECT_EQ(modal.pending(), 0u);

    // Each item statement ran inside a transaction of its own: a begin before it and a
    // commit after it, no header statement in between.
    const QStringList textos = enviados.texts();
    // Saving the header again must not write the item a second time. An extra insert or update
    // with this tag would bring a count to 2.
    for (const char* inicio :
         {"insert /*PRG# 2051*/", "update /*PRG# 2051*/", "delete /*PRG# 2051*/"}) {
        SCOPED_TRACE(inicio);
        const auto n = std::count_if(textos.begin(), textos.end(), [&](const QString& t) {
            return t.startsWith(QString::fromLatin1(inicio));
        });
        EXPECT_EQ(n, 1);
    }
    // The list shows the saved requisition.
    EXPECT_TRUE(browser->Q_Requisicao.locate(QStringLiteral("NUMERO_REQUISICAO"), numero));
    EXPECT_EQ(browser->Q_Requisicao.fieldByName(QStringLiteral("DOCUMENTO")).asString(),
              QStringLiteral("DOC-5"));
}

TEST_F(Editor, NewOnAChangedRequisitionSavesItAndStartsTheNextOne) {
    QVariant primeiro;
    novo([&](Detalhe& ed) {
        primeiro = cabecalho(ed, "NUMERO_REQUISICAO");
        preenche(ed.DBEdit4, QStringLiteral("7"));
        // Movement type 13 is what brings up the production order panel, and the number 458 typed
        // there is the one looked for in the database at the end.
        preenche(ed.DBEdit6, QStringLiteral("13"));
        EXPECT_FALSE(ed.pnlOrdemProducao->isHidden());
        preenche(ed.DBEdit7, QStringLiteral("458"));
        // "Novo" saves the changed requisition without asking. The editor stays open on the next
        // one, which is why its number has to differ from the first.
        uitest::click(ed.B_Novo);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Insert);
        EXPECT_NE(cabecalho(ed, "NUMERO_REQUISICAO"), primeiro);
        EXPECT_EQ(cabecalho(ed, "RETIRANTE").toString(), QStringLiteral("ALMOX1"));
        EXPECT_TRUE(cabecalho(ed, "CODIGO_FUNCIONARIO").isNull());
        // The panel shown for movement 13 must not stay open on the new requisition, whose
        // movement type has not been chosen yet.
        for (ui::Panel* p : {ed.PnlOrdemServicoFrotas, ed.PnlOrdemServicoManutencaoIndustrial,
                             ed.pnlOrdemProducao, ed.pnlDocumentoIntegracao})
            EXPECT_TRUE(p->isHidden()) << p->objectName().toStdString();
        EXPECT_TRUE(ed.Q_Item_Requisicao.isEmpty());
        EXPECT_EQ(uitest::focused(), ed.DBDateEdit1);
        descarta(ed);
    });
    EXPECT_TRUE(browser->novo);
    // Only the second requisition was discarded, so the first must be found with its order number
    // and with the withdrawer that the editor filled in by itself.
    EXPECT_EQ(valor(QStringLiteral("SELECT ID_TABELA_PCP || '/' || RETIRANTE FROM "
                                   "TAVRO_MAT.REQUISICAO WHERE NUMERO_REQUISICAO = %1")
                        .arg(primeiro.toLongLong()))
                  .toString(),
              QStringLiteral("458/ALMOX1"));
}

// The list shows what each item issues in the material's own unit and what it is worth, and
// the requisition's value under it follows every item saved and deleted: the sum of what the
// database holds for the requisition, the same once the requisition is opened again.
using ItemTotals = reqtest::OnBothEngines<reqtest::ItemRules>;
ON_BOTH_ENGINES(ItemTotals);

TEST_P(ItemTotals, TheTotalValueFollowsTheItemsSavedAndDeleted) {
    // The expected texts use a decimal comma, as in "0,00" and "100,00000". The default locale
    // belongs to the whole process, so the guard below sets it back however the test ends;
    // otherwise later tests would format numbers the Brazilian way.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const auto restaura = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    const QString mascara = QStringLiteral("###,###,##0.00");
    QVariant numero;
    auto noBanco = [&] {
        return valor(QStringLiteral("SELECT SUM(VALOR_UNITARIO * QUANTIDADE_RETIRADA) FROM "
                                    "TAVRO_MAT.ITEM_REQUISICAO WHERE ANO_REQUISICAO = %1 AND "
                                    "NUMERO_REQUISICAO = %2")
                         .arg(ano())
                         .arg(numero.toLongLong()))
            .toDouble();
    };
    // An item typed as a storekeeper types it, each field left so that its exit step runs.
    auto adiciona = [&](const char* material, const char* quantidade, const char* unidade) {
        // The captures are copies because this function runs when the item editor opens, after
        // adiciona has returned; references to its parameters would be dangling by then. The
        // copied pointers stay valid because they point to string literals.
        modal.then(QStringLiteral("F_Item_Requisicao_Novo"), [=](ui::Form& f) {
            auto& item = static_cast<reqtest::Item&>(f);
            preenche(item.DBEdit1, QString::fromLatin1(material));
            preenche(item.DBEdit4, QStringLiteral("1"));
            preenche(item.DBEdit6, QStringLiteral("3101"));
            preenche(item.DBEdit2, QString::fromLatin1(quantidade));
            preenche(item.DBEdit11, QString::fromLatin1(unidade));
            uitest::click(item.B_Grava);
        });
    };
    // The grid's text of `campo` on the line of `material`.
    auto celula = [](Detalhe& ed, int material, const char* campo) {
        // The line is found by row index and not with locate, so reading a cell does not move the
        // cursor. That matters further down, where the delete command acts on the line located
        // just before.
        db::Query& q = ed.Q_Item_Requisicao;
        const int col = q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).index();
        for (int row = 0; row < q.fetchedRowCount(); ++row)
            if (q.rowValue(row, col).toInt() == material)
                return ed.DBGrid1->datasetModel()->cellText(
                    row, ed.DBGrid1->columnByField(QString::fromLatin1(campo))->index());
        // A missing line gives a readable text instead of an empty one, so the failed comparison
        // names the material that was not in the list.
        return QStringLiteral("(no line of %1)").arg(material);
    };
    QString depoisDeGravar;
    novo([&](Detalhe& ed) {
        preenche(ed.DBEdit4, QStringLiteral("4"));
        preenche(ed.DBEdit6, QStringLiteral("10"));
        EXPECT_EQ(ed.DBValorTotal->text(), QStringLiteral("0,00"));
        EXPECT_EQ(ed.Label_ValorTotal->caption(), QStringLiteral("Valor Total"));

        adiciona("1004", "1", "cx"); // one box of 100 bolts
        // The answer has to be queued before the click, because the item editor opens and closes
        // within it.
        uitest::click(ed.SpeedButton2);
        adiciona("1001", "3", "un");
        uitest::click(ed.SpeedButton2);
        // A refused item would leave its message here. The test stops in that case, since the
        // totals below assume that both items were saved.
        ASSERT_EQ(dialogs.texts(), QStringList());
        numero = cabecalho(ed, "NUMERO_REQUISICAO");

        struct Coluna {
            const char* campo;
            const char* titulo;
        };
        for (const Coluna c :
             {Coluna{"QUANTIDADE_RETIRADA", "Quantidade Principal"},
              Coluna{"CODIGO_UNIDADE_MEDIDA", "Und"}, Coluna{"VALOR_SAIDA", "Valor"}})
            EXPECT_EQ(ed.DBGrid1->columnByField(QString::fromLatin1(c.campo))->title,
                      QString::fromUtf8(c.titulo));
        EXPECT_EQ(celula(ed, 1004, "QUANTIDADE_DIGITADA_RET"), QStringLiteral("1"));
        // One box was typed and a box holds 100, so the issued quantity is 1 x 100, shown with the
        // five decimals of its format. The typed quantity beside it stays 1.
        EXPECT_EQ(celula(ed, 1004, "QUANTIDADE_RETIRADA"), QStringLiteral("100,00000"));
        EXPECT_EQ(celula(ed, 1004, "CODIGO_UNIDADE_MEDIDA"),
                  valor(QStringLiteral("SELECT CODIGO_UNIDADE_MEDIDA FROM TAVRO_MAT.MATERIAL "
                                       "WHERE CODIGO_MATERIAL = 1004"))
                      .toString());
        const double doisItens = noBanco();
        EXPECT_GT(doisItens, 0);
        // The number may differ from the database by up to half a cent, since the database rounds
        // and adds in its own way. The text is then compared exactly, both sides going through the
        // same mask.
        EXPECT_NEAR(ed.DBValorTotal->total(), doisItens, 0.005);
        EXPECT_EQ(ed.DBValorTotal->text(), db::formatNumber(doisItens, mascara));

        // The box deleted: the total is the bolts' alone.
        ASSERT_TRUE(ed.Q_Item_Requisicao.locate(QStringLiteral("CODIGO_MATERIAL"), 1004));
        // The value is read before the deletion, because afterwards the line is gone and celula
        // could only say so.
        const QString valorDaCaixa = celula(ed, 1004, "VALOR_SAIDA");
        dialogs.answer(ui::mrYes);
        uitest::click(ed.SpeedButton4);
        const double umItem = noBanco();
        EXPECT_LT(umItem, doisItens);
        // The drop in the database total must equal the value that the deleted line showed, which
        // ties the VALOR_SAIDA column to the sum under the list.
        EXPECT_EQ(db::formatNumber(doisItens - umItem, mascara), valorDaCaixa);
        EXPECT_NEAR(ed.DBValorTotal->total(), umItem, 0.005);
        EXPECT_EQ(ed.DBValorTotal->text(), db::formatNumber(umItem, mascara));
        // The text is kept to compare it with the one shown when the same requisition is opened
        // again, where the total has to be worked out from the stored items alone.
        depoisDeGravar = ed.DBValorTotal->text();
        uitest::click(ed.B_Grava);
    });
    altera(numero.toInt(), [&](Detalhe& ed) {
        EXPECT_EQ(ed.DBValorTotal->text(), depoisDeGravar);
        ed.close();
    });
    EXPECT_EQ(modal.pending(), 0u);
}

// "Novo" from a requisition opened for a change: the next one is new all the same.
TEST_F(Editor, NewFromAChangedRequisitionMarksTheNextAsNew) {
    altera(4, [&](Detalhe& ed) {
        // The flag starts false for a requisition opened for a change and must turn true with
        // "Novo", as the record in the editor is then another one.
        EXPECT_FALSE(browser->novo);
        preenche(ed.DBEdit5, QStringLiteral("DOC-4"));
        uitest::click(ed.B_Novo);
        EXPECT_TRUE(browser->novo);
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Insert);
        EXPECT_EQ(cabecalho(ed, "RETIRANTE").toString(), QStringLiteral("ALMOX1"));
        descarta(ed);
    });
    // Discarding the new requisition must not undo the save of the old one: DOC-4 was written when
    // "Novo" was clicked.
    EXPECT_EQ(valor(QStringLiteral("SELECT DOCUMENTO FROM TAVRO_MAT.REQUISICAO WHERE "
                                   "ANO_REQUISICAO = %1 AND NUMERO_REQUISICAO = 4")
                        .arg(ano()))
                  .toString(),
              QStringLiteral("DOC-4"));
}

} // namespace

namespace {

// A Spanish or English user sees the editor, its item editor and the record edit form's
// commands in that language, also when the language changes while the editor is open.
TEST_F(Editor, CaptionsFollowTheLanguage) {
    // With the setting at 1 the eighth column carries the ledger title, so the test covers the
    // translation of a title that is chosen while the program runs.
    executa(QStringLiteral("UPDATE TAVRO.CONFIG_TAVRO SET PLANO_CONTAS_UNIFICADO = 1"));
    struct Caso {
        int idioma;
        QStringList esperado;
    };
    // The expected texts stand in the same order as the list built from the editor below, fifteen
    // on each side. The ampersands are part of the captions and mark the shortcut letter, which
    // differs by language: "Exis&tencias", "S&tock".
    const Caso casos[] = {
        {lang::LangDispatcher::Spanish,
         {"Detalle de la Salida de Material", "Fecha", "Requisición", "Movimiento",
          "Orden de Servicio (Mant. Ind.)", "&Agrega", "&Elimina", "Exis&tencias", "&Nuevo",
          "&Graba", "&Salir", "&Imprime", "Cantidad", "Cuenta Contable", "Ítem de la Salida"}},
        {lang::LangDispatcher::English,
         {"Material Issue Detail", "Date", "Requisition", "Movement", "Service Order (Ind. Maint.)",
          "&Add", "&Delete", "S&tock", "&New", "&Save", "E&xit", "&Print", "Quantity",
          "Ledger Account", "Issue Item"}},
    };
    lang::LangDispatcher idiomas;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.idioma);
        altera(2, [&](Detalhe& ed) {
            idiomas.setActiveLanguage(c.idioma);
            // Pending events are run before the captions are read, so that a language change
            // delivered through the event queue has reached the widgets.
            QCoreApplication::processEvents();
            const QStringList vistos = {
                ed.caption(),
                ed.Label_Data->caption(),
                ed.Label_Requisicao->caption(),
                ed.Label_Movimentacao->caption(),
                ed.Label_OrdemServicoManutencaoIndustrial->caption(),
                ed.SpeedButton2->caption(),
                ed.SpeedButton4->caption(),
                ed.SpeedButton5->caption(),
                ed.B_Novo->caption(),
                ed.B_Grava->caption(),
                ed.B_Sair->caption(),
                ed.B_Print->caption(),
                ed.DBGrid1->model()->headerData(2, Qt::Horizontal).toString(),
                ed.DBGrid1->model()->headerData(7, Qt::Horizontal).toString(),
                ed.itemEditor()->caption(),
            };
            EXPECT_EQ(vistos, c.esperado);
            // Going back to Portuguese with the editor still open checks the change in the other
            // direction as well, and lets the next language start from the same point.
            idiomas.setActiveLanguage(lang::LangDispatcher::Portuguese);
            QCoreApplication::processEvents();
            EXPECT_EQ(ed.caption(), QString::fromUtf8("Detalhe da Saída de Material"));
            EXPECT_EQ(ed.DBGrid1->column(7)->title, QString::fromUtf8("Conta Contábil"));
            ed.close();
        });
    }
}

} // namespace
