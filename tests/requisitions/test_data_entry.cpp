// Data entry a storekeeper can trust, through the real windows on the demo database: what
// is typed is what is saved (raising an issued item, "Novo" from the material field, a huge
// quantity), a renumbered requisition shows only its own items, a new requisition is never
// let go unasked, and a broken chart-of-accounts setting keeps the item editor closed.

#include "tests/requisitions/ItemFixture.h"

#include <QLocale>

namespace {

using reqtest::Detalhe;
using reqtest::Item;
using reqtest::ItemRules;
using reqtest::Valores;

class DataEntry : public ItemRules {
protected:
    // A new requisition of requester 4 (cost object 12) for consumption, its header typed.
    void cabecalhoTipico(Detalhe& ed) {
        preenche(ed.DBEdit4, QStringLiteral("4"));
        preenche(ed.DBEdit6, QStringLiteral("10"));
    }
    QString mensagens() const { return dialogs.texts().join(u'|'); }
    // `colunas` of the item of `material` in the requisition the editor holds.
    QString doItem(Detalhe& ed, int material, const QString& colunas) {
        return valor(QStringLiteral("SELECT %1 FROM TAVRO_MAT.ITEM_REQUISICAO WHERE "
                                    "ANO_REQUISICAO = %2 AND NUMERO_REQUISICAO = %3 AND "
                                    "CODIGO_MATERIAL = %4")
                         .arg(colunas)
                         .arg(cabecalho(ed, "ANO_REQUISICAO").toLongLong())
                         .arg(cabecalho(ed, "NUMERO_REQUISICAO").toLongLong())
                         .arg(material))
            .toString();
    }
};

// The item already issued 2 of the 1,100 bolts on hand: its new quantity is compared with
// the stock plus those 2, so the whole stock may be issued and a unit more is refused with
// the figures the storekeeper can check on the shelf.
TEST_F(DataEntry, AnIssuedItemMayBeRaisedToTheWholeStock) {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const double antes = saldo(1004, 1);
    ASSERT_EQ(antes, 1100);
    auto quantidade = [&](double q) {
        modal.then(QStringLiteral("F_Item_Requisicao_Novo"), [this, q](ui::Form& f) {
            auto& item = static_cast<Item&>(f);
            item.setActiveControl(item.DBEdit11);
            item.MainTable->fieldByName(QStringLiteral("QUANTIDADE_DIGITADA_RET")).setAsFloat(q);
            uitest::click(item.B_Grava);
            if (item.isVisible()) {
                item.Cancela();
                item.close();
            }
        });
    };
    novo(
        [&](Detalhe& ed) {
            cabecalhoTipico(ed);
            uitest::click(ed.SpeedButton2);
            ASSERT_EQ(mensagens(), QString());
            ASSERT_DOUBLE_EQ(saldo(1004, 1), antes - 2);
            quantidade(1101);
            uitest::click(ed.b_altera);
            EXPECT_EQ(mensagens(), QString::fromUtf8("Quantidade de estoque insuficiente! (Saldo "
                                                     "Estoque: 1.100,000; Reservado: 0,000; "
                                                     "Disponível: 1.100,000)"));
            EXPECT_DOUBLE_EQ(saldo(1004, 1), antes - 2);
            dialogs.clear();
            quantidade(1100);
            uitest::click(ed.b_altera);
            EXPECT_EQ(mensagens(), QString());
            EXPECT_EQ(doItem(ed, 1004, QStringLiteral("QUANTIDADE_RETIRADA")),
                      QStringLiteral("1100"));
            descarta(ed);
        },
        [&] {
            modal.then(QStringLiteral("F_Item_Requisicao_Novo"), [&](ui::Form& f) {
                auto& item = static_cast<Item&>(f);
                Valores v;
                v.material = 1004;
                v.quantidade = 2;
                v.objetoCusto = 12;
                preencheItem(item, v);
                uitest::click(item.B_Grava);
            });
        });
    EXPECT_EQ(saldo(1004, 1), 0);
    livroConfere();
    QLocale::setDefault(QLocale::c());
}

// "Novo" while the cursor is back in the material of a new item saves the item as typed:
// the material's exit step, run once more by the save, keeps the commitment, the unit and
// the cost object entered for the same material.
TEST_F(DataEntry, NovoFromTheMaterialFieldKeepsWhatWasTyped) {
    novo(
        [&](Detalhe& ed) {
            cabecalhoTipico(ed);
            uitest::click(ed.SpeedButton2);
            EXPECT_EQ(mensagens(), QString());
            EXPECT_EQ(doItem(ed, 1004,
                             QStringLiteral("CODIGO_UNIDADE_DIGITADA_RET || ' ' || CODIGO_EMPENHO "
                                            "|| ' ' || CODIGO_OBJETO_CUSTO || ' ' || "
                                            "QUANTIDADE_RETIRADA")),
                      QStringLiteral("CX 3101 12 100"));
            descarta(ed);
        },
        [&] {
            modal.then(QStringLiteral("F_Item_Requisicao_Novo"), [&](ui::Form& f) {
                auto& item = static_cast<Item&>(f);
                preenche(item.DBEdit1, QStringLiteral("1004"));
                preenche(item.DBEdit6, QStringLiteral("3101"));
                preenche(item.DBEdit3, QStringLiteral("12"));
                preenche(item.DBEdit2, QStringLiteral("1"));
                preenche(item.DBEdit11, QStringLiteral("cx"));
                uitest::click(item.DBEdit1);
                uitest::click(item.B_Novo);
                EXPECT_EQ(mensagens(), QString());
                // The next item starts empty.
                EXPECT_TRUE(
                    item.MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).isNull());
                item.Cancela();
                item.close();
            });
        });
}

// The number drawn for a new requisition is one a load stored meanwhile, with an item: the
// new requisition lists none of that one's items, before and after it is renumbered, and
// "Exclui" has nothing of it to delete.
TEST_F(DataEntry, ARenumberedRequisitionListsOnlyItsOwnItems) {
    const long long proximo =
        valor(QStringLiteral("SELECT ULTIMO_VALOR FROM TAVRO.SEQUENCIA WHERE NOME = "
                             "'TAVRO_MAT.SQ_NUMERO_REQUISICAO'"))
            .toLongLong() +
        1;
    executa(QStringLiteral("INSERT INTO TAVRO_MAT.REQUISICAO (ANO_REQUISICAO, NUMERO_REQUISICAO, "
                           "DATA, ATENDIDA, USO_INTERNO, CODIGO_EMPRESA, AUTOMATICO, "
                           "DOCUMENTO) VALUES (%1, %2, SYSDATE, 0, 'MANUAL', 1, 0, 'OUTRA')")
                .arg(ano())
                .arg(proximo));
    executa(QStringLiteral("INSERT INTO TAVRO_MAT.ITEM_REQUISICAO (ANO_REQUISICAO, "
                           "NUMERO_REQUISICAO, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                           "QUANTIDADE_REQUISITADA, QUANTIDADE_APROVADA, QUANTIDADE_RETIRADA, "
                           "QUANTIDADE_DIGITADA_RET, CODIGO_UNIDADE_DIGITADA_RET, ORIGEM, "
                           "CODIGO_EMPENHO) VALUES (%1, %2, 1001, 1, 1, 1, 1, 1, 'UN', "
                           "'MANUAL', 3101)")
                .arg(ano())
                .arg(proximo));
    dialogs.answer(ui::ModalResult::Yes); // "Deseja excluir registro?", should it be asked
    novo(
        [&](Detalhe& ed) {
            EXPECT_EQ(ed.DBText4->text(), QString::number(proximo));
            EXPECT_EQ(ed.Q_Item_Requisicao.recordCount(), 0);
            cabecalhoTipico(ed);
            uitest::click(ed.SpeedButton2);
            ASSERT_EQ(dialogs.texts().size(), 1) << mensagens().toStdString();
            EXPECT_TRUE(dialogs.texts().front().startsWith(
                QString::fromUtf8("O número %1 já foi usado").arg(proximo)));
            EXPECT_NE(ed.DBText4->text(), QString::number(proximo));
            EXPECT_EQ(ed.Q_Item_Requisicao.recordCount(), 0);
            dialogs.clear();
            uitest::click(ed.SpeedButton4);
            EXPECT_EQ(mensagens(), QStringLiteral("Não existe Material a ser excluido!"));
            descarta(ed);
        },
        [&] {
            modal.then(QStringLiteral("F_Item_Requisicao_Novo"), [&](ui::Form& f) {
                auto& item = static_cast<Item&>(f);
                item.Cancela();
                item.close();
            });
        });
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.ITEM_REQUISICAO WHERE "
                                   "ANO_REQUISICAO = %1 AND NUMERO_REQUISICAO = %2")
                        .arg(ano())
                        .arg(proximo))
                  .toInt(),
              1);
}

// A storekeeper without the right to change records may still make new ones: closing the
// editor on a new requisition asks whether to save it, and Yes saves it.
TEST_F(DataEntry, ANewRequisitionOfAUserWithoutTheUpdateRightIsNeverLetGoUnasked) {
    abre(QStringLiteral("user=ALMOX2"));
    dialogs.answer(ui::ModalResult::Yes);
    novo([&](Detalhe& ed) {
        preenche(ed.DBEdit4, QStringLiteral("2"));
        preenche(ed.DBEdit6, QStringLiteral("10"));
        preenche(ed.DBEdit5, QStringLiteral("SEM-ALTERAR"));
        ed.close();
    });
    EXPECT_EQ(mensagens(), QStringLiteral("Dados alterados. Deseja gravar o registro?"));
    EXPECT_EQ(modal.pending(), 0u);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.REQUISICAO WHERE DOCUMENTO "
                                   "= 'SEM-ALTERAR'"))
                  .toInt(),
              1);
}

// The chart-of-accounts setting is missing or no number: its message is shown and the item
// editor does not open, neither for a new item nor for a stored one.
TEST_F(DataEntry, ABrokenChartSettingKeepsTheItemEditorClosed) {
    executa(QStringLiteral("UPDATE TAVRO.CONFIG_TAVRO SET PLANO_CONTAS_UNIFICADO = 'sim'"));
    altera(2, [&](Detalhe& ed) {
        for (ui::SpeedButton* botao : {ed.SpeedButton2, ed.b_altera}) {
            dialogs.clear();
            uitest::click(botao);
            EXPECT_EQ(mensagens(), QString::fromUtf8("O parâmetro plano_contas_unificado da "
                                                     "configuração não é um número válido."));
            EXPECT_FALSE(ed.itemEditor()->isVisible());
        }
        descarta(ed);
    });
    EXPECT_EQ(modal.pending(), 0u);
    EXPECT_EQ(modal.shown(), QStringList{QStringLiteral("F_Requisicao_Material_Novo_Detalhe")});
}

// A quantity the column cannot hold (NUMBER(15,3): twelve digits before the decimals) is
// refused naming the field, before it is converted or valued; what was typed stays.
TEST_F(DataEntry, AQuantityTheColumnCannotHoldIsRefusedNamingTheField) {
    comItem(10, [&](Detalhe& ed, Item& item) {
        preenche(item.DBEdit1, QStringLiteral("1004"));
        dialogs.clear();
        item.DBEdit2->setFocus();
        uitest::typeText(QStringLiteral("99999999999999"));
        EXPECT_EQ(item.DBEdit2->text(), QStringLiteral("99999999999999"));
        uitest::pressKey(Qt::Key_Tab);
        ASSERT_EQ(dialogs.texts().size(), 1) << mensagens().toStdString();
        EXPECT_TRUE(dialogs.texts().front().contains(QStringLiteral("Quantidade")))
            << dialogs.texts().front().toStdString();
        EXPECT_EQ(item.activeControl(), item.DBEdit2);
        EXPECT_EQ(item.DBEdit2->text(), QStringLiteral("99999999999999"));
        EXPECT_TRUE(item.MainTable->fieldByName(QStringLiteral("VALOR_SAIDA")).isNull());
        dialogs.clear();
        uitest::click(item.B_Grava);
        EXPECT_EQ(dialogs.texts().size(), 1) << mensagens().toStdString();
        EXPECT_EQ(itensDe(*ed.MainTable), 0);
    });
}

} // namespace
