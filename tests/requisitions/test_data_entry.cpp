// Data entry a storekeeper can trust, through the real windows on the demo database: what
// is typed is what is saved (raising an issued item, "Novo" from the material field, a huge
// quantity), a renumbered requisition shows only its own items, a new requisition is never
// let go unasked, and a broken chart-of-accounts setting keeps the item editor closed.

#include "tests/requisitions/ItemFixture.h"

#include "platform/lang/LangDispatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QHash>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTimer>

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

// ---- Keyboard and focus ------------------------------------------------------------------

namespace teclado {

// The accelerator of a caption ("Es&toque" -> 'T'), or a null character.
QChar acelerador(const QString& texto) {
    for (int i = 0; i + 1 < texto.size(); ++i) {
        if (texto.at(i) != u'&')
            continue;
        if (texto.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return texto.at(i + 1).toUpper();
    }
    return {};
}

// The captioned buttons of a window, visible in it, with their accelerators.
QStringList semAceleradorOuRepetidos(QWidget* janela) {
    QStringList problemas;
    QHash<QChar, QString> vistos;
    for (auto* b : janela->findChildren<QAbstractButton*>()) {
        // Check boxes take the focus with Tab; the buttons are what Alt reaches.
        if (b->text().isEmpty() || !b->isVisibleTo(janela) || qobject_cast<QCheckBox*>(b))
            continue;
        const QChar a = acelerador(b->text());
        if (a.isNull())
            problemas << QStringLiteral("%1 (%2): no accelerator").arg(b->objectName(), b->text());
        else if (vistos.contains(a))
            problemas << QStringLiteral("%1 (%2) and %3 share Alt+%4")
                             .arg(b->objectName(), b->text(), vistos.value(a), QString(a));
        else
            vistos.insert(a, b->objectName());
    }
    return problemas;
}

} // namespace teclado

// Every captioned button of the browser, the editor and the item editor has an accelerator
// of its own in each language; "Estoque" no longer shares Alt+S with "Sair", so Alt+T opens
// the stock consultation and leaves the editor open; the browser's search button, a picture,
// is F5.
TEST_F(DataEntry, EveryButtonIsReachableByTheKeyboardInEveryLanguage) {
    lang::LangDispatcher idiomas;
    novo([&](Detalhe& ed) {
        for (int idioma : {lang::LangDispatcher::Portuguese, lang::LangDispatcher::Spanish,
                           lang::LangDispatcher::English}) {
            SCOPED_TRACE(idioma);
            idiomas.setActiveLanguage(idioma);
            uitest::settle();
            for (QWidget* janela : std::initializer_list<QWidget*>{
                     browser, &ed, static_cast<QWidget*>(ed.itemEditor())})
                EXPECT_EQ(teclado::semAceleradorOuRepetidos(janela), QStringList())
                    << janela->objectName().toStdString();
        }
        idiomas.setActiveLanguage(lang::LangDispatcher::Portuguese);
        uitest::settle();
        EXPECT_EQ(teclado::acelerador(ed.SpeedButton5->text()), u'T');
        bool consultou = false;
        modal.then(QStringLiteral("F_Consulta_Estoque"), [&](ui::Form& f) {
            consultou = true;
            f.close();
        });
        ed.DBEdit5->setFocus();
        uitest::pressKey(Qt::Key_T, Qt::AltModifier);
        EXPECT_TRUE(consultou);
        EXPECT_TRUE(ed.isVisible());
        descarta(ed);
    });
    EXPECT_EQ(modal.pending(), 0u);

    // F5 in the browser runs its search: a requisition stored meanwhile is listed.
    const int antes = browser->Q_Requisicao.recordCount();
    executa(QStringLiteral("INSERT INTO TAVRO_MAT.REQUISICAO (ANO_REQUISICAO, NUMERO_REQUISICAO, "
                           "DATA, ATENDIDA, USO_INTERNO, CODIGO_EMPRESA, AUTOMATICO) VALUES (%1, "
                           "9001, SYSDATE, 0, 'MANUAL', 1, 0)")
                .arg(ano()));
    browser->DBGrid1->setFocus();
    uitest::pressKey(Qt::Key_F5);
    EXPECT_EQ(browser->Q_Requisicao.recordCount(), antes + 1);
}

// The editor opens on its first field, also after a requisition whose controls were off
// (an automatic one) was left with Esc from another field.
TEST_F(DataEntry, TheEditorAlwaysOpensOnItsFirstField) {
    const int automatica =
        valor(QStringLiteral("SELECT MIN(NUMERO_REQUISICAO) FROM TAVRO_MAT.REQUISICAO WHERE "
                             "AUTOMATICO = 1"))
            .toInt();
    ASSERT_GT(automatica, 0);
    altera(automatica, [&](Detalhe& ed) {
        EXPECT_FALSE(ed.DBDateEdit1->isEnabled());
        descarta(ed);
    });
    // Left with Esc from the requester, the next "Novo" opens on the date again.
    for (int vez = 0; vez < 2; ++vez) {
        novo([&](Detalhe& ed) {
            EXPECT_EQ(ed.activeControl(), ed.DBDateEdit1);
            ed.DBEdit4->setFocus();
            dialogs.answer(ui::ModalResult::No); // "Dados alterados. Deseja gravar o registro?"
            uitest::pressKey(Qt::Key_Escape);
        });
    }
    EXPECT_EQ(modal.pending(), 0u);
}

// Enter on a movement type that asks for an order goes to that order's field, not past the
// panel it shows to the item list.
TEST_F(DataEntry, EnterFromAMovementTypeWithAnOrderGoesToTheOrder) {
    struct Caso {
        int tipo;
        const char* campo;
    };
    for (const Caso& c : {Caso{11, "DBEdit1"}, Caso{12, "DBEdit2"}, Caso{13, "DBEdit7"}}) {
        SCOPED_TRACE(c.tipo);
        novo([&](Detalhe& ed) {
            ed.DBEdit6->setFocus();
            uitest::typeText(QString::number(c.tipo));
            uitest::pressKey(Qt::Key_Return);
            ASSERT_TRUE(ed.activeControl());
            EXPECT_EQ(ed.activeControl()->objectName(), QString::fromLatin1(c.campo));
            descarta(ed);
        });
    }
}

// A refused cost object keeps the storekeeper in the field going forwards, but Shift+Tab
// goes back to the commitment to correct it; a cost object set (by the asset) before the
// commitment is filled is judged once there is one.
TEST_F(DataEntry, ARefusedCostObjectNeverTrapsTheStorekeeper) {
    comItem(
        10,
        [&](Detalhe&, Item& item) {
            preenche(item.DBEdit1, QStringLiteral("1004"));
            preenche(item.DBEdit6, QStringLiteral("3101"));
            dialogs.clear();
            preenche(item.DBEdit3, QStringLiteral("15")); // a fleet cost object
            EXPECT_EQ(mensagens(), QString::fromUtf8("Objeto de Custo não localizado ou não "
                                                     "Ativo Grupo Objeto Empenho Material"));
            EXPECT_EQ(item.activeControl(), item.DBEdit3);
            dialogs.clear();
            uitest::pressKey(Qt::Key_Backtab);
            EXPECT_EQ(mensagens(), QString());
            EXPECT_EQ(item.activeControl(), item.DBEdit6);
        },
        QStringLiteral("4"));
    comItem(
        16, // asks for an asset, which sets the cost object
        [&](Detalhe&, Item& item) {
            preenche(item.DBEdit1, QStringLiteral("1001"));
            preenche(item.DBEdit4, QStringLiteral("1"));
            item.MainTable->fieldByName(QStringLiteral("CODIGO_EMPENHO")).clear();
            dialogs.clear();
            preenche(item.edtBem, QStringLiteral("7001"));
            EXPECT_EQ(
                item.MainTable->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asInteger(), 10);
            item.DBEdit3->setFocus();
            uitest::pressKey(Qt::Key_Tab);
            EXPECT_EQ(mensagens(), QString());
            EXPECT_NE(item.activeControl(), item.DBEdit3);
        },
        QStringLiteral("3"));
}

// Esc cancels a search dialog from its word box and the filter builder from its criterion,
// applying nothing, and closes the distribution chart.
TEST_F(DataEntry, EscCancelsTheSearchDialogsAndTheFilterFromAnyControl) {
    abreBrowser();
    const QString antes = browser->Q_Requisicao.sql().text();
    bool filtro = false;
    modal.then(QStringLiteral("F_FiltroGlobal"), [&](ui::Form& f) {
        filtro = true;
        auto* memo = f.findChild<QPlainTextEdit*>(QStringLiteral("MemoWhere"));
        ASSERT_TRUE(memo);
        memo->setFocus();
        uitest::typeText(QStringLiteral("NUMERO_REQUISICAO = 1"));
        uitest::pressKey(Qt::Key_Escape);
        EXPECT_EQ(f.modalResult(), ui::mrCancel);
    });
    uitest::pressKey(Qt::Key_F, Qt::ControlModifier, browser->DBGrid1);
    EXPECT_TRUE(filtro);
    EXPECT_EQ(browser->Q_Requisicao.sql().text(), antes);

    comItem(10, [&](Detalhe&, Item& item) {
        bool pesquisou = false;
        modal.then(QStringLiteral("F_PesquisaGlobal"), [&](ui::Form& f) {
            pesquisou = true;
            auto& p = static_cast<TF_PesquisaGlobal&>(f);
            p.Word_Search->setFocus();
            uitest::typeText(QStringLiteral("ROLAMENTO"));
            uitest::pressKey(Qt::Key_Escape);
            EXPECT_EQ(f.modalResult(), ui::mrCancel);
        });
        item.DBEdit1->setFocus();
        uitest::pressKey(Qt::Key_F3);
        EXPECT_TRUE(pesquisou);
        EXPECT_TRUE(item.MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).isNull());
    });
    EXPECT_EQ(modal.pending(), 0u);
}

// After another material is typed, the figures of the first (quantity in its own unit,
// value) are gone; the stock figures read alike after the material's and the warehouse's
// exit.
TEST_F(DataEntry, AnotherMaterialClearsTheFiguresOfTheFirst) {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    comItem(
        10,
        [&](Detalhe&, Item& item) {
            preenche(item.DBEdit1, QStringLiteral("1007"));
            const QString aposMaterial = item.DBText10->text();
            preenche(item.DBEdit4, QStringLiteral("1"));
            EXPECT_EQ(aposMaterial, item.DBText10->text());
            EXPECT_EQ(item.DBText10->text(), QStringLiteral("198,000"));
            preenche(item.DBEdit2, QStringLiteral("2")); // the gloves' group charges 3103
            EXPECT_FALSE(item.MainTable->fieldByName(QStringLiteral("VALOR_SAIDA")).isNull());
            preenche(item.DBEdit1, QStringLiteral("1004"));
            for (const char* campo : {"QUANTIDADE_RETIRADA", "VALOR_SAIDA", "VALOR_UNITARIO"})
                EXPECT_TRUE(item.MainTable->fieldByName(QString::fromLatin1(campo)).isNull())
                    << campo;
            EXPECT_TRUE(item.DBText4->text().isEmpty());
            EXPECT_TRUE(item.DBText5->text().isEmpty());
        },
        QStringLiteral("4"));
    QLocale::setDefault(QLocale::c());
}

// A material saved without one: the missing material is what the save says, not the unit.
// A material this storekeeper added to the requisition before is said to be there already,
// without blaming another user.
TEST_F(DataEntry, TheSaveSaysWhatIsReallyWrongWithTheMaterial) {
    comItem(10, [&](Detalhe& ed, Item& item) {
        Valores v;
        v.material = QVariant();
        dialogs.clear();
        preencheItem(item, v);
        uitest::click(item.B_Grava);
        EXPECT_EQ(mensagens(), QString::fromUtf8("É obrigatório a escolha um Material.!"));
        EXPECT_EQ(item.activeControl(), item.DBEdit1);

        dialogs.clear();
        preencheItem(item, Valores{});
        uitest::click(item.B_Novo);
        ASSERT_EQ(mensagens(), QString());
        preencheItem(item, Valores{});
        uitest::click(item.B_Grava);
        EXPECT_EQ(mensagens(),
                  QString::fromUtf8("O material 1001 já consta da requisição %1/%2. Nada foi "
                                    "gravado; altere o item existente ou informe outro material.")
                      .arg(cabecalho(ed, "ANO_REQUISICAO").toInt())
                      .arg(cabecalho(ed, "NUMERO_REQUISICAO").toInt()));
        EXPECT_EQ(itensDe(*ed.MainTable), 1);
    });
}

// ---- The demo's story ----------------------------------------------------------------------

// Every requester of the story with every material his company stocks: the requester's own
// cost object and a commitment the material's lookup offers pass the cost object's exit step
// and the save rules' commitment, permission, block, type and registration checks, through
// the statements the windows send. What is refused is the story's own, listed in
// suite/README.md: the blocked breaker.
TEST_F(DataEntry, EveryRequesterIssuesEveryMaterialOfHisCompanyWithHisDefaults) {
    struct Par {
        long long requisitante;
        long long objeto;
        long long material;
        long long almoxarifado;
    };
    std::vector<Par> pares;
    {
        db::Query q;
        q.sql().setText(QStringLiteral(
            "SELECT F.CODIGO_FUNCIONARIO, F.CODIGO_OBJETO_CUSTO, E.CODIGO_MATERIAL, "
            "MIN(E.CODIGO_ALMOXARIFADO) ALMOXARIFADO FROM TAVRO_RH.FUNCIONARIO F, "
            "TAVRO_MAT.ALMOXARIFADO A, TAVRO_MAT.ESTOQUE E WHERE A.CODIGO_EMPRESA = "
            "F.CODIGO_EMPRESA AND A.ATIVO = 1 AND E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO "
            "AND E.CODIGO_MATERIAL < 1100 GROUP BY F.CODIGO_FUNCIONARIO, F.CODIGO_OBJETO_CUSTO, "
            "E.CODIGO_MATERIAL ORDER BY 1, 3"));
        for (q.open(); !q.eof(); q.next())
            pares.push_back({q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asInteger(),
                             q.field(3).asInteger()});
    }
    ASSERT_GT(pares.size(), 150u);
    // The refusals the story keeps, by material: the message each shows.
    const QHash<long long, QString> deProposito{
        {1011,
         QString::fromUtf8("Não é possível realizar esta operação com um material bloqueado !")},
    };
    auto linhas = [](const QStringList& sql, const std::function<void(db::Query&)>& liga) {
        db::Query q;
        q.sql().setLines(sql);
        liga(q);
        q.open();
        return q.isEmpty() ? 0 : 1;
    };
    QStringList recusas;
    for (const Par& p : pares) {
        const QString par = QStringLiteral("%1 x %2").arg(p.requisitante).arg(p.material);
        // The commitments the material's lookup offers; the first the cost object passes with.
        QList<double> empenhos;
        {
            db::Query q;
            q.sql().setLines(Item::sqlEmpenhosPermitidos(false));
            q.paramByName(QStringLiteral("material")).setAsFloat(double(p.material));
            for (q.open(); !q.eof(); q.next())
                empenhos << q.fieldByName(QString::fromUtf8("Código")).asFloat();
        }
        double empenho = 0;
        for (double e : empenhos)
            if (linhas(Item::sqlObjetoCusto(false, false, false), [&](db::Query& q) {
                    q.paramByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))
                        .setAsFloat(double(p.objeto));
                    q.paramByName(QStringLiteral("CODIGO_FUNCIONARIO"))
                        .setAsFloat(double(p.requisitante));
                    q.paramByName(QStringLiteral("codigo_material")).setAsFloat(double(p.material));
                    q.paramByName(QStringLiteral("codigo_empenho")).setAsFloat(e);
                })) {
                empenho = e;
                break;
            }
        QString recusa;
        auto checa = [&](const QStringList& sql, const std::function<void(db::Query&)>& liga,
                         const char* texto) {
            if (recusa.isEmpty() && linhas(sql, liga) == 0)
                recusa = QString::fromUtf8(texto);
        };
        if (empenho == 0)
            recusa = QString::fromUtf8(
                "Objeto de Custo não localizado ou não Ativo Grupo Objeto Empenho Material");
        checa(
            Detalhe::sqlRegraEmpenhoAtivo(),
            [&](db::Query& q) { q.paramByName(QStringLiteral("empenho")).setAsFloat(empenho); },
            "Empenho inválido !");
        checa(
            Detalhe::sqlRegraPermissao(),
            [&](db::Query& q) {
                q.paramByName(QStringLiteral("codigo_material")).setAsFloat(double(p.material));
            },
            "Operação não permitida. O usuário atual não possui permissão de requisitar este "
            "produto !");
        {
            db::Query grupo;
            grupo.sql().setLines(Detalhe::sqlRegraEmpenhoGrupo());
            grupo.paramByName(QStringLiteral("material")).setAsFloat(double(p.material));
            grupo.open();
            if (grupo.isEmpty() || grupo.fieldByName(QStringLiteral("codigo_empenho")).isNull())
                checa(
                    Detalhe::sqlRegraEmpenhoObjetoCusto(true),
                    [&](db::Query& q) {
                        q.paramByName(QStringLiteral("codigo_material"))
                            .setAsFloat(double(p.material));
                        q.paramByName(QStringLiteral("codigo_empenho")).setAsFloat(empenho);
                        q.paramByName(QStringLiteral("codigo_objeto_custo"))
                            .setAsFloat(double(p.objeto));
                    },
                    "Empenho inválido para o material e objeto de custo informado !");
        }
        if (recusa.isEmpty()) {
            db::Query q;
            q.sql().setLines(Detalhe::sqlRegraBloqueio());
            q.paramByName(QStringLiteral("codigo_material")).setAsFloat(double(p.material));
            q.open();
            if (!q.isEmpty() && q.fieldByName(QStringLiteral("tipo")).asString() == u"B")
                recusa = QString::fromUtf8(
                    "Não é possível realizar esta operação com um material bloqueado !");
        }
        checa(
            Detalhe::sqlRegraTipoMaterial(),
            [&](db::Query& q) {
                q.paramByName(QStringLiteral("codigo_material")).setAsFloat(double(p.material));
            },
            "Código do Material inválido! ");
        checa(
            Detalhe::sqlRegraEstoqueAlmoxarifado(),
            [&](db::Query& q) {
                q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(double(p.material));
                q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO"))
                    .setAsFloat(double(p.almoxarifado));
            },
            "ATENÇÃO: O almoxarifado informado não está cadastrado para este material, "
            "verifique o cadastro de Materiais. !");
        if (recusa != deProposito.value(p.material))
            recusas << par + QStringLiteral(": ") +
                           (recusa.isEmpty() ? QStringLiteral("passed") : recusa);
    }
    EXPECT_EQ(recusas, QStringList()) << recusas.join(u'\n').toStdString();
}

// ---- The typical issue, typed ahead ----------------------------------------------------------

// Keys typed ahead: each goes to whatever has the focus when its turn comes, the next one
// queued before it is delivered, so a window it opens receives the following keys in its
// own modal loop, as a storekeeper's keys wait in the window system's queue. Nothing waits
// for a window to appear.
class Digitacao : public QObject {
public:
    Digitacao& tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        passos_.push_back({k, m, QString()});
        return *this;
    }
    // One key per character, each in its turn.
    Digitacao& texto(const QString& t) {
        for (const QChar c : t)
            passos_.push_back({Qt::Key_unknown, Qt::NoModifier, QString(c)});
        return *this;
    }
    void executa() {
        QEventLoop fim;
        fim_ = &fim;
        agenda();
        fim.exec();
    }
    // Each step with the control that received it.
    QStringList trilha;

private:
    struct Passo {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString texto;
    };
    void agenda() {
        QTimer::singleShot(0, this, [this] { proximo(); });
    }
    void proximo() {
        if (indice_ >= passos_.size()) {
            if (fim_)
                fim_->quit();
            return;
        }
        // A window closing (its close runs after the key that closed it) or none active yet:
        // the key waits for the window system to hand it to the next one, as it would.
        QWidget* alvo = QApplication::focusWidget();
        auto* modal = qobject_cast<ui::Form*>(QApplication::activeModalWidget());
        if (!alvo || (modal && modal->modalResult() != ui::ModalResult::None)) {
            agenda();
            return;
        }
        const Passo p = passos_[indice_++];
        agenda();
        const QString passo = p.texto.isEmpty() ? QKeySequence(p.key | p.mods).toString() : p.texto;
        auto* linha = qobject_cast<QLineEdit*>(alvo);
        trilha << passo + QStringLiteral(" -> ") +
                      (alvo ? alvo->window()->objectName() + u'.' + alvo->objectName()
                            : QStringLiteral("(nothing)")) +
                      (linha ? QStringLiteral(" [") + linha->text() + u']' : QString());
        if (!alvo)
            return;
        if (p.texto.isEmpty())
            uitest::pressKey(p.key, p.mods, alvo);
        else
            uitest::typeText(p.texto, alvo);
    }
    std::vector<Passo> passos_;
    std::size_t indice_ = 0;
    QEventLoop* fim_ = nullptr;
};

// The typical issue by keyboard only, from the browser: "Novo", the header with Enter, "Adiciona",
// an item typed with Enter, "Novo" for a second one found with F3, "Grava" twice. The keys
// are typed ahead; the stored rows are what was typed.
TEST_F(DataEntry, TheTypicalIssueTypedAheadByKeyboardOnly) {
    abreBrowser();
    // The windows run their own modal loops: no scripted actions stand in for them.
    const ui::ModalHook roteiro = ui::setModalHook({});
    const auto devolve = qScopeGuard([&roteiro] { ui::setModalHook(roteiro); });
    browser->DBGrid1->setFocus();
    uitest::settle();
    const Qt::Key enter = Qt::Key_Return;
    Digitacao d;
    d.tecla(Qt::Key_N, Qt::AltModifier) // browser: "Novo"
        .tecla(enter)                   // the date as proposed
        .texto(QStringLiteral("4"))
        .tecla(enter) // requester
        .texto(QStringLiteral("OS-TECLADO"))
        .tecla(enter) // document
        .tecla(enter) // remarks
        .texto(QStringLiteral("10"))
        .tecla(enter)                      // movement type
        .tecla(Qt::Key_A, Qt::AltModifier) // "Adiciona"
        .texto(QStringLiteral("1004"))
        .tecla(enter) // material
        .tecla(enter) // warehouse as proposed
        .texto(QStringLiteral("3101"))
        .tecla(enter) // commitment
        .tecla(enter) // the requester's cost object
        .texto(QStringLiteral("5"))
        .tecla(enter)                      // quantity
        .tecla(Qt::Key_N, Qt::AltModifier) // item "Novo"
        .tecla(Qt::Key_F3)                 // material lookup
        .texto(QStringLiteral("6205"))
        .tecla(enter) // word, search
        .tecla(enter) // the one found
        .tecla(enter) // on from the material
        .tecla(enter) // warehouse as proposed
        .texto(QStringLiteral("3101"))
        .tecla(enter) // commitment
        .tecla(enter) // cost object
        .texto(QStringLiteral("2"))
        .tecla(enter)                       // quantity
        .tecla(Qt::Key_G, Qt::AltModifier)  // item "Grava"
        .tecla(Qt::Key_G, Qt::AltModifier); // requisition "Grava"
    d.executa();
    const std::string trilha = d.trilha.join(u'\n').toStdString();
    EXPECT_EQ(mensagens(), QString()) << trilha;
    const QString numero =
        valor(QStringLiteral("SELECT NUMERO_REQUISICAO FROM TAVRO_MAT.REQUISICAO WHERE "
                             "DOCUMENTO = 'OS-TECLADO' AND CODIGO_FUNCIONARIO = 4 AND "
                             "CODIGO_TIPO_MOVIMENTACAO = 10 AND ATENDIDA = 1"))
            .toString();
    ASSERT_FALSE(numero.isEmpty()) << trilha;
    auto item = [&](int material) {
        return valor(QStringLiteral("SELECT CODIGO_ALMOXARIFADO || ' ' || QUANTIDADE_DIGITADA_RET "
                                    "|| ' ' || CODIGO_UNIDADE_DIGITADA_RET || ' ' || "
                                    "CODIGO_EMPENHO || ' ' || CODIGO_OBJETO_CUSTO FROM "
                                    "TAVRO_MAT.ITEM_REQUISICAO WHERE NUMERO_REQUISICAO = %1 AND "
                                    "CODIGO_MATERIAL = %2")
                         .arg(numero)
                         .arg(material))
            .toString();
    };
    EXPECT_EQ(item(1004), QStringLiteral("1 5 UN 3101 12")) << trilha;
    // "Novo" carries the warehouse over to the next item.
    EXPECT_EQ(item(1001), QStringLiteral("1 2 UN 3101 12")) << trilha;
    EXPECT_FALSE(F_Requisicao_Material_Novo_Detalhe &&
                 F_Requisicao_Material_Novo_Detalhe->isVisible());
    livroConfere();
}

} // namespace
