// The item editor "Item da Saída": the material, unit and quantity steps, the stock panel, the
// storage address, the warehouse proposal, lookup and validation, and the locking of its
// fields, driven through its widgets on the demo database.

#include "tests/requisitions/EditorFixture.h"

#include "platform/db/StatementObserver.h"
#include "platform/lang/LangDispatcher.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

namespace {

using Detalhe = TF_Requisicao_Material_Novo_Detalhe;
using Item = TF_Item_Requisicao_Novo;

// Opens the item editor as a modal form from a real requisition, types into its fields, and checks
// the resulting dataset values, labels, focus and messages. Typing the material comes first in
// nearly every test, because the name, units, commitment and warehouse proposal follow from it,
// and the warehouse in turn drives the stock panel and the address. Expected figures that depend
// on stock or cost are asked of the server rather than written down. Messages pile up in the
// shared dialogs object, so a test clears it between steps that each expect their own. The helpers
// drop the item and the requisition afterwards; only B_Novo saves an item here.
class ItemEditor : public reqtest::Editor {
protected:
    // Runs `acao` on the item editor opened by "Adiciona" on a new requisition of the
    // requester and movement type given; the item and the requisition are let go after it.
    void adiciona(const std::function<void(Item&)>& acao, const char* tipo = "10",
                  const char* solicitante = "7") {
        // The second callback registers the handler for the item form, and the click in the first
        // one opens that form. The form is modal, so acao runs inside the click, and descarta is
        // reached only once the item has closed.
        novo(
            [&](Detalhe& ed) {
                preenche(ed.DBEdit4, QString::fromLatin1(solicitante));
                preenche(ed.DBEdit6, QString::fromLatin1(tipo));
                uitest::click(ed.SpeedButton2);
                descarta(ed);
            },
            [&] {
                modal.then(QStringLiteral("F_Item_Requisicao_Novo"), [&](ui::Form& f) {
                    auto& item = static_cast<Item&>(f);
                    // A failed ASSERT inside acao returns from acao alone, so largaItem still runs
                    // and the modal form does not stay open.
                    acao(item);
                    largaItem(item);
                });
            });
    }

    // Runs `acao` on the item editor opened by "Modifica" on the first item of requisition
    // `numero`.
    void modifica(int numero, const std::function<void(Item&)>& acao) {
        // Same arrangement as adiciona, but on a stored requisition: b_altera opens the item, and
        // both the item and the requisition are dropped without saving.
        altera(
            numero,
            [&](Detalhe& ed) {
                uitest::click(ed.b_altera);
                descarta(ed);
            },
            [&] {
                modal.then(QStringLiteral("F_Item_Requisicao_Novo"), [&](ui::Form& f) {
                    auto& item = static_cast<Item&>(f);
                    acao(item);
                    largaItem(item);
                });
            });
    }

    static void largaItem(Item& item) {
        // A pending insert or edit is cancelled first, so the form is closed with its table back
        // in Browse and nothing left to save. A form without a table is simply closed.
        if (item.MainTable && item.MainTable->state() != db::DatasetState::Browse)
            item.MainTable->cancel();
        item.close();
    }

    static QVariant campo(Item& item, const char* nome) {
        const db::Field& f = item.MainTable->fieldByName(QString::fromUtf8(nome));
        return f.isNull() ? QVariant() : f.value();
    }
    static QString texto(Item& item, const char* nome) {
        return item.MainTable->fieldByName(QString::fromUtf8(nome)).asString();
    }
};

TEST_F(ItemEditor, TypingAMaterialFillsNameUnitsWarehouseStockAndAddress) {
    adiciona([&](Item& item) {
        EXPECT_EQ(uitest::focused(), item.DBEdit1);
        EXPECT_TRUE(item.pnlPosicaoEstoqueOFF->isVisible()) << "a new item shows the placeholder";
        EXPECT_EQ(item.Label_PosicaoOFF1->caption() + u' ' + item.Label_PosicaoOFF2->caption(),
                  QString::fromUtf8("\"Digite Material e Almoxarifado para exibir estas "
                                    "informações\""));
        EXPECT_FALSE(item.pnlEquipamento->isVisible()) << "type 10 asks for no asset";

        // Leaving the material empty does nothing at all.
        db::StatementRecorder enviados;
        preenche(item.DBEdit1, QString());
        // The recorder collects what is sent to the database from its creation on, so an empty
        // list shows that leaving the field did not even run a query.
        EXPECT_TRUE(enviados.statements().empty()) << enviados.texts().join(u'\n').toStdString();
        EXPECT_TRUE(item.pnlPosicaoEstoqueOFF->isVisible());

        // A bearing of company 1 whose own warehouse (2) belongs to the company; three
        // warehouses hold it.
        preenche(item.DBEdit1, QStringLiteral("1001"));
        EXPECT_EQ(texto(item, "Nome Material"),
                  QString::fromUtf8("ROLAMENTO RÍGIDO DE ESFERAS 6205 2RS"));
        // The label is compared with the field as well, which checks that the widget is bound to
        // it and not only that the dataset was filled.
        EXPECT_EQ(item.DBText1->text(), texto(item, "Nome Material"));
        EXPECT_EQ(texto(item, "CODIGO_UNIDADE_MEDIDA"), QStringLiteral("UN"));
        EXPECT_EQ(texto(item, "CODIGO_UNIDADE_DIGITADA_RET"), QStringLiteral("UN"));
        EXPECT_EQ(campo(item, "CODIGO_ALMOXARIFADO").toInt(), 2);
        EXPECT_EQ(item.DBText3->text(), QString::fromUtf8("ALMOXARIFADO DA MANUTENÇÃO"));
        EXPECT_EQ(item.DBText9->text(), QStringLiteral("ARMÁRIO DE ROLAMENTOS"));
        EXPECT_FALSE(item.pnlPosicaoEstoqueOFF->isVisible());

        // Another of its warehouses, typed: validated, then the panel and the address follow
        // it. Warehouse 1 holds the reservation of an automatic requisition.
        preenche(item.DBEdit4, QStringLiteral("1"));
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(item.DBText3->text(), QStringLiteral("ALMOXARIFADO CENTRAL"));
        EXPECT_EQ(item.DBText9->text(), QString::fromUtf8("RUA A - PRATELEIRA 01 - NÍVEL 2"));
        // Each pair is a field of the stock query and an SQL expression for the same figure. The
        // expression is evaluated on its own for material 1001 in warehouse 1, so the panel is
        // checked against the server's answer for today.
        const char* const figuras[][2] = {
            {"ESTOQUE_MATERIAL", "tavro_mat.estoque_atual_almoxarifado(1001, 1, trunc(sysdate))"},
            {"RESERVADO", "(SELECT NVL(SUM(quantidade),0) FROM tavro_mat.requisicao_reservado "
                          "WHERE codigo_material = 1001 AND codigo_almoxarifado = 1)"},
            {"DISPONIVEL",
             "tavro_mat.pkg_requisicao_reservado.saldo_disponivel(1001, 1, trunc(sysdate))"},
        };
        for (const auto& f : figuras) {
            const double servidor =
                valor(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromLatin1(f[1])))
                    .toDouble();
            EXPECT_DOUBLE_EQ(item.Q_PosicaoEstoque.fieldByName(QString::fromLatin1(f[0])).asFloat(),
                             servidor)
                << f[0];
        }
        // The fixed 4 makes sure the comparison above was not merely zero against zero.
        EXPECT_DOUBLE_EQ(item.Q_PosicaoEstoque.fieldByName(QStringLiteral("RESERVADO")).asFloat(),
                         4);
        // This is four with three decimals, not four thousand: this fixture does not switch to the
        // Brazilian locale, so the dot is the decimal sign.
        EXPECT_EQ(item.DBText11->text(), QStringLiteral("4.000"));
        EXPECT_FALSE(item.DBText10->text().isEmpty());
        EXPECT_FALSE(item.DBText12->text().isEmpty());

        // A warehouse that becomes empty brings the placeholder back and clears the address.
        preenche(item.DBEdit4, QString());
        // Clearing the warehouse must also undo what the earlier one displayed, or the panel and
        // the address would go on describing warehouse 1.
        EXPECT_TRUE(item.pnlPosicaoEstoqueOFF->isVisible());
        EXPECT_TRUE(item.DBText9->text().isEmpty());
    });
}

TEST_F(ItemEditor, DefaultUnitIsTheSmallestFactorOnANewItemOnly) {
    struct Caso {
        const char* material;
        const char* unidade;
    };
    // Grease: kilogram (1), gram (0.001), bucket (20). Oil 15W40: litre (1), gallon (3.6), the
    // sales product's box of 12. Paper: pack (1), box of 10.
    const Caso casos[] = {{"1012", "G"}, {"1017", "PCT"}, {"1020", "L"}};
    adiciona([&](Item& item) {
        for (const Caso& c : casos) {
            preenche(item.DBEdit1, QString::fromLatin1(c.material));
            // The smallest factor wins: 0.001 among 1, 0.001 and 20 gives G, 1 against 10 gives
            // PCT, and 1 among 1, 3.6 and 12 gives L. All three materials are typed into the same
            // open item, so each one also has to replace the unit left by the one before.
            EXPECT_EQ(texto(item, "CODIGO_UNIDADE_DIGITADA_RET"), QString::fromLatin1(c.unidade))
                << c.material;
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        }
    });
    // A changed item keeps the unit it was typed in when its material step runs again.
    modifica(2, [&](Item& item) {
        const QString unidade = texto(item, "CODIGO_UNIDADE_DIGITADA_RET");
        ASSERT_FALSE(unidade.isEmpty());
        // The exit handler is called directly because the material field of a changed item is
        // locked, so the step cannot be triggered by typing.
        item.DBEdit1Exit(item.DBEdit1);
        EXPECT_EQ(texto(item, "CODIGO_UNIDADE_DIGITADA_RET"), unidade);
        EXPECT_FALSE(texto(item, "Nome Material").isEmpty());
    });
}

TEST_F(ItemEditor, ABlockedMaterialTypedByHandIsRefusedAndErased) {
    adiciona([&](Item& item) {
        preenche(item.DBEdit1, QStringLiteral("1011"));
        ASSERT_EQ(dialogs.messages().size(), 1u);
        const auto& m = dialogs.messages().front();
        EXPECT_EQ(m.kind, uitest::ScriptedDialogs::Kind::Box);
        EXPECT_EQ(m.text, QString::fromUtf8(
                              "Não é possível realizar esta operação com um Material Bloqueado"));
        EXPECT_EQ(m.title, QStringLiteral("Material Bloqueado"));
        EXPECT_EQ(m.icon, ui::MsgIcon::Warning);
        // A refusal leaves no trace of the material: the widget, the code and the name are emptied
        // and the focus returns, so the user can type another code at once.
        EXPECT_TRUE(item.DBEdit1->text().isEmpty());
        EXPECT_TRUE(campo(item, "CODIGO_MATERIAL").isNull());
        EXPECT_TRUE(campo(item, "Nome Material").isNull());
        EXPECT_EQ(uitest::focused(), item.DBEdit1);
        // Without this the first refusal would still be listed and the check for no message below
        // would fail.
        dialogs.clear();

        // Blocked once and released later: accepted.
        preenche(item.DBEdit1, QStringLiteral("1021"));
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(texto(item, "Nome Material"),
                  QString::fromUtf8("ROLAMENTO RÍGIDO DE ESFERAS 6206 2RS"));
    });
}

TEST_F(ItemEditor, QuantityIsConvertedToTheMaterialsUnitAndValuedAtTheAverageCost) {
    adiciona([&](Item& item) {
        // Ballpoint pens: a dozen is 12 units.
        preenche(item.DBEdit1, QStringLiteral("1018"));
        // The quantity is typed before the unit, so the conversion has to run again when the unit
        // changes: 10 dozen x 12 = 120 units.
        preenche(item.DBEdit2, QStringLiteral("10"));
        preenche(item.DBEdit11, QStringLiteral("dz"));
        // The unit was typed in lower case and must be stored in upper case.
        EXPECT_EQ(texto(item, "CODIGO_UNIDADE_DIGITADA_RET"), QStringLiteral("DZ"));
        EXPECT_DOUBLE_EQ(campo(item, "QUANTIDADE_RETIRADA").toDouble(), 120);
        const double custo = valor(QStringLiteral("SELECT tavro_mat.custo_medio(1018, "
                                                  "trunc(sysdate), 1) FROM DUAL"))
                                 .toDouble();
        // A cost of zero would make the two value checks below pass without any calculation, so
        // the test stops here if the server gives none.
        ASSERT_GT(custo, 0);
        EXPECT_DOUBLE_EQ(campo(item, "VALOR_UNITARIO").toDouble(), custo);
        // The issue value uses the converted quantity, cost x 120, and not the 10 that was typed.
        EXPECT_DOUBLE_EQ(campo(item, "VALOR_SAIDA").toDouble(), custo * 120);
        EXPECT_EQ(item.DBText4->text(), QStringLiteral("120.00000"));
        EXPECT_EQ(item.DBText7->text(), QStringLiteral("UN"));
        EXPECT_FALSE(item.DBText5->text().isEmpty());

        // A unit the material does not know converts to nothing: written as 0.
        preenche(item.DBEdit11, QStringLiteral("KG"));
        // The 120 from the dozen must not survive the change of unit; the value follows the
        // quantity down to zero.
        EXPECT_DOUBLE_EQ(campo(item, "QUANTIDADE_RETIRADA").toDouble(), 0);
        EXPECT_DOUBLE_EQ(campo(item, "VALOR_SAIDA").toDouble(), 0);
    });
}

TEST_F(ItemEditor, AGroupWithOneCommitmentFillsAndLocksIt) {
    adiciona([&](Item& item) {
        preenche(item.DBEdit1, QStringLiteral("1007")); // gloves: group with commitment 3103
        EXPECT_EQ(campo(item, "CODIGO_EMPENHO").toInt(), 3103);
        EXPECT_EQ(texto(item, "DESCRICAO_EMPENHO"),
                  QString::fromUtf8("EQUIPAMENTOS DE PROTEÇÃO INDIVIDUAL"));
        // A commitment that comes from the group is not open to choice, so both ways of changing
        // it, typing and the lookup button, are disabled.
        EXPECT_FALSE(item.DBEdit6->isEnabled());
        EXPECT_FALSE(item.b_empenho->isEnabled());

        preenche(item.DBEdit1, QStringLiteral("1017")); // paper: no commitment of its own
        // Changing the material on the same item has to release what the gloves had fixed. A
        // leftover 3103 would book the paper under the wrong commitment.
        EXPECT_TRUE(campo(item, "CODIGO_EMPENHO").isNull());
        EXPECT_TRUE(item.DBEdit6->isEnabled());
        EXPECT_TRUE(item.b_empenho->isEnabled());
    });
}

TEST_F(ItemEditor, AMaterialOfAGroupTheUserMayNotRequisitionIsRefused) {
    // The user is chosen before the requisition is opened, since the permission check looks at the
    // current user.
    abre(QStringLiteral("user=ALMOX2"));
    adiciona([&](Item& item) {
        // A missing permission row and a row that says 0 must lead to the same refusal, with one
        // message each.
        for (const char* material : {"1001", "1004"}) { // no permission row; permission 0
            preenche(item.DBEdit1, QString::fromLatin1(material));
            EXPECT_EQ(dialogs.texts(),
                      QStringList{QString::fromUtf8(
                          "Operação não permitida. O usuário atual não possui permissão de "
                          "requisitar este produto !")})
                << material;
            EXPECT_EQ(uitest::focused(), item.DBEdit1);
            // The refusal stops the material step before a warehouse is proposed, so the null
            // field shows where the step ended.
            EXPECT_TRUE(campo(item, "CODIGO_ALMOXARIFADO").isNull()) << "no proposal";
            dialogs.clear();
        }
        // A material this user may requisition goes through on the same item, which shows that the
        // refusals left nothing behind that blocks it.
        preenche(item.DBEdit1, QStringLiteral("1007"));
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(campo(item, "CODIGO_ALMOXARIFADO").toInt(), 1);
    });
}

TEST_F(ItemEditor, WarehouseProposal) {
    struct Caso {
        const char* material;
        int almoxarifado;
        const char* porque;
    };
    const Caso casos[] = {
        {"1001", 2, "its own warehouse belongs to the company"},
        {"1015", 1, "its own warehouse belongs to company 3: the central one"},
        {"1025", 1, "no own warehouse: the central one"},
    };
    // Each case opens its own new item, so a warehouse set by the previous material cannot be
    // mistaken for a proposal.
    for (const Caso& c : casos)
        adiciona([&](Item& item) {
            preenche(item.DBEdit1, QString::fromLatin1(c.material));
            EXPECT_EQ(campo(item, "CODIGO_ALMOXARIFADO").toInt(), c.almoxarifado) << c.porque;
            EXPECT_FALSE(texto(item, "Descricao Almoxarifado").isEmpty()) << c.porque;
        });

    // A company without a central warehouse: the message names it, nothing is proposed.
    executa(QStringLiteral("UPDATE TAVRO_MAT.ALMOXARIFADO SET CENTRAL = 0 WHERE "
                           "CODIGO_ALMOXARIFADO = 1"));
    adiciona([&](Item& item) {
        preenche(item.DBEdit1, QStringLiteral("1015"));
        // Material 1015 got warehouse 1 above only because that one was central. With the flag
        // removed there is nothing left to fall back on.
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QString::fromUtf8(
                      "Este material não possui almoxarifado cadastrado para a empresa 1!")});
        EXPECT_TRUE(campo(item, "CODIGO_ALMOXARIFADO").isNull());
        EXPECT_EQ(texto(item, "Nome Material"),
                  QString::fromUtf8("FILTRO DE ÓLEO LUBRIFICANTE - CAMINHÃO"))
            << "no abort: the step goes on";
    });
}

TEST_F(ItemEditor, NovoSavesAndCarriesTheWarehouseOver) {
    adiciona(
        [&](Item& item) {
            // The steps up to the click fill in the material, commitment, cost object and quantity
            // needed for saving; the check for no messages makes a rejected value fail here and
            // not at the save.
            preenche(item.DBEdit1, QStringLiteral("1001")); // proposed: its own warehouse 2
            preenche(item.DBEdit6, QStringLiteral("3101"));
            preenche(item.DBEdit3, QStringLiteral("12"));
            preenche(item.DBEdit2, QStringLiteral("1"));
            ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
            EXPECT_FALSE(item.pnlPosicaoEstoqueOFF->isVisible());
            uitest::click(item.B_Novo);
            ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
            // The row is looked up in the table itself, which proves that B_Novo stored the item
            // and did not just clear the form.
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.ITEM_REQUISICAO WHERE "
                                           "CODIGO_MATERIAL = 1001 AND CODIGO_ALMOXARIFADO = 2 "
                                           "AND QUANTIDADE_RETIRADA = 1"))
                          .toInt(),
                      1);

            // The next item starts with that warehouse and the placeholder; a material whose
            // own warehouse is another one does not change it.
            EXPECT_EQ(item.MainTable->state(), db::DatasetState::Insert);
            // The warehouse number is present but the placeholder is back, because stock figures
            // need a material as well and the new item has none yet.
            EXPECT_EQ(campo(item, "CODIGO_ALMOXARIFADO").toInt(), 2);
            EXPECT_EQ(item.DBText3->text(), QString::fromUtf8("ALMOXARIFADO DA MANUTENÇÃO"));
            EXPECT_TRUE(item.pnlPosicaoEstoqueOFF->isVisible());
            EXPECT_TRUE(item.setouAlmoxarifado);
            // On a fresh item the gloves are proposed warehouse 1, as the permission test shows.
            // Staying at 2 means the carried warehouse takes precedence over the proposal.
            preenche(item.DBEdit1, QStringLiteral("1007"));
            EXPECT_EQ(campo(item, "CODIGO_ALMOXARIFADO").toInt(), 2);
        },
        "10", "1");
}

TEST_F(ItemEditor, TypedWarehousesAreCheckedAndValidated) {
    struct Caso {
        const char* material;
        const char* almoxarifado;
        const char* mensagem; // empty: accepted
        const char* descricao;
        bool painel; // the stock panel shows figures afterwards
    };
    // The cases cover acceptance and the different refusals. After the unknown warehouse 7 the
    // description and panel of the proposed warehouse 2 remain, while the other refusals end with
    // an empty description and the placeholder.
    const Caso casos[] = {
        {"1001", "3", "", "ALMOXARIFADO DA PRODUÇÃO", true},
        {"1001", "7",
         "Almoxarifado não cadastrado ou não pertence ao material informado. Verifique o "
         "Cadastro de Materiais.",
         "ALMOXARIFADO DA MANUTENÇÃO", true},
        // Warehouse of company 3 holding the material: refused by the validation.
        {"1015", "6",
         "ATENÇÃO: O almoxarifado 6 não pertence a empresa 1, ou não pertence ao material 1015! "
         "Por favor, verifique! ",
         "", false},
        // Its only record in the central warehouse is inactive.
        {"1003", "1",
         "Operação não permitida! Almoxarifado 1 desativado para o Material 1003! Verifique o "
         "cadastro de Materiais!",
         "", false},
        // Warehouse of company 2 whose material company 1's central warehouse also holds.
        {"1004", "5",
         "ATENÇÃO: O almoxarifado 5 não pertence a empresa 1, ou não pertence ao material 1004! "
         "Por favor, verifique! ",
         "", false},
    };
    for (const Caso& c : casos)
        adiciona([&](Item& item) {
            SCOPED_TRACE(std::string(c.material) + " in " + c.almoxarifado);
            preenche(item.DBEdit1, QString::fromLatin1(c.material));
            item.AtualizaPosicaoEstoque(false);
            // Messages from the material step are dropped here, so the comparison below sees only
            // what the typed warehouse caused.
            dialogs.clear();
            preenche(item.DBEdit4, QString::fromLatin1(c.almoxarifado));
            // A refused warehouse number stays in the field, unlike a blocked material, which is
            // erased. The user corrects it in place, with the focus put back on it.
            EXPECT_EQ(campo(item, "CODIGO_ALMOXARIFADO").toString(),
                      QString::fromLatin1(c.almoxarifado));
            // An empty expected message marks an accepted case. The focus is checked only for
            // refusals, which must hold the user on the warehouse.
            if (*c.mensagem) {
                EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.mensagem)});
                EXPECT_EQ(uitest::focused(), item.DBEdit4);
            } else {
                EXPECT_TRUE(dialogs.texts().isEmpty());
            }
            EXPECT_EQ(texto(item, "Descricao Almoxarifado"), QString::fromUtf8(c.descricao));
            EXPECT_EQ(item.pnlPosicaoEstoqueOFF->isVisible(), !c.painel);
        });
}

TEST_F(ItemEditor, TheWarehouseNeedsAMaterialFirst) {
    adiciona([&](Item& item) {
        preenche(item.DBEdit4, QStringLiteral("1"));
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8("Informe o código do material!")});
        EXPECT_EQ(dialogs.messages().front().title, QString::fromUtf8("Atenção"));
        // The focus moves to the material, the field that is missing, and not back to the
        // warehouse that was being left.
        EXPECT_EQ(uitest::focused(), item.DBEdit1);
        dialogs.clear();

        // The lookup says the same and opens no dialog.
        item.DBEdit4->setFocus();
        uitest::pressKey(Qt::Key_F3);
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8("Informe o código do material!")});
        // The message has to come before the search form is opened, as a warehouse list without a
        // material has nothing to be filtered by.
        EXPECT_FALSE(modal.shown().contains(QStringLiteral("F_PesquisaGlobal")));
    });
}

TEST_F(ItemEditor, LookupsFillTheirFieldsAndRunTheExitSteps) {
    adiciona([&](Item& item) {
        // Material: blocked ones are not offered.
        uitest::ModalScript busca;
        QStringList codigos;
        // Each handler is registered before its F3 key press, because the search form is modal and
        // the key press does not return until the handler has closed it.
        busca.then(QStringLiteral("F_PesquisaGlobal"), [&](ui::Form& f) {
            db::Query& q = F_PesquisaGlobal->Query;
            // All rows are fetched first; fetchedRowCount counts only those already read, so the
            // loop could otherwise miss part of the list and the checks for absent codes would
            // prove little.
            q.fetchAll();
            for (int i = 0; i < q.fetchedRowCount(); ++i)
                codigos << q.rowValue(i, 1).toString();
            ASSERT_TRUE(q.locate(QString::fromUtf8("Código"), 1013.0));
            uitest::click(uitest::find<ui::SpeedButton>(&f, QStringLiteral("B_OK")));
        });
        item.DBEdit1->setFocus();
        uitest::pressKey(Qt::Key_F3);
        EXPECT_FALSE(codigos.contains(QStringLiteral("1011")));
        EXPECT_TRUE(codigos.contains(QStringLiteral("1021")));
        EXPECT_FALSE(codigos.contains(QStringLiteral("1025"))) << "a service is no material";
        // The name and the warehouse show that choosing from the lookup runs the same exit step as
        // typing the code.
        EXPECT_EQ(texto(item, "Nome Material"), QString::fromUtf8("ÓLEO HIDRÁULICO ISO VG 68"));
        EXPECT_EQ(campo(item, "CODIGO_ALMOXARIFADO").toInt(), 1);

        // Unit: the material's own, its equivalences and its sales box.
        QStringList unidades;
        busca.then(QStringLiteral("F_PesquisaGlobal"), [&](ui::Form& f) {
            db::Query& q = F_PesquisaGlobal->Query;
            q.fetchAll();
            for (int i = 0; i < q.fetchedRowCount(); ++i)
                unidades << q.rowValue(i, 1).toString();
            ASSERT_TRUE(q.locate(QString::fromUtf8("Código"), QStringLiteral("BD")));
            uitest::click(uitest::find<ui::SpeedButton>(&f, QStringLiteral("B_OK")));
        });
        item.DBEdit11->setFocus();
        uitest::pressKey(Qt::Key_F3);
        // Sorted because only the set of units offered is under test, not the order in which the
        // query returns them.
        unidades.sort();
        EXPECT_EQ(unidades, (QStringList{QStringLiteral("BD"), QStringLiteral("L")}));
        EXPECT_EQ(texto(item, "CODIGO_UNIDADE_DIGITADA_RET"), QStringLiteral("BD"));
        EXPECT_EQ(uitest::focused(), item.DBEdit11);
        preenche(item.DBEdit2, QStringLiteral("2"));
        // The unit chosen in the lookup takes part in the conversion: 2 buckets x 20 litres = 40.
        EXPECT_DOUBLE_EQ(campo(item, "QUANTIDADE_RETIRADA").toDouble(), 40);

        // Warehouse: where the material has an active record, and the central warehouse.
        QStringList almoxarifados;
        busca.then(QStringLiteral("F_PesquisaGlobal"), [&](ui::Form&) {
            db::Query& q = F_PesquisaGlobal->Query;
            q.fetchAll();
            for (int i = 0; i < q.fetchedRowCount(); ++i)
                almoxarifados << q.rowValue(i, 1).toString();
            // The form is closed without B_OK, which counts as cancelling, so the warehouse
            // already in the item has to stay.
            F_PesquisaGlobal->close();
        });
        item.DBEdit1->setFocus();
        item.DBEdit4->setFocus();
        uitest::pressKey(Qt::Key_F3);
        EXPECT_EQ(almoxarifados, QStringList{QStringLiteral("1")});
        EXPECT_EQ(campo(item, "CODIGO_ALMOXARIFADO").toInt(), 1) << "cancelled: unchanged";
    });
}

TEST_F(ItemEditor, BlockedMaterialsAreDrawnRedAskingOncePerMaterial) {
    // Released and blocked again on the same day: the lookup, which looks at the day only,
    // still offers it; the blocking function and the exit step see the block.
    executa(QStringLiteral(
        "INSERT INTO TAVRO_MAT.HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, "
        "CODIGO_MATERIAL, DATA, TIPO, MOTIVO, USUARIO) VALUES (10, 1019, trunc(sysdate), 'D', "
        "'LIBERADO', 'ALMOX1')"));
    executa(QStringLiteral(
        "INSERT INTO TAVRO_MAT.HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, "
        "CODIGO_MATERIAL, DATA, TIPO, MOTIVO, USUARIO) VALUES (11, 1019, trunc(sysdate), 'B', "
        "'EMBALAGEM VAZANDO', 'ALMOX1')"));
    adiciona([&](Item& item) {
        uitest::ModalScript busca;
        busca.then(QStringLiteral("F_PesquisaGlobal"), [&](ui::Form&) {
            ui::DatasetGrid* grade = F_PesquisaGlobal->DBGrid1;
            db::Query& q = F_PesquisaGlobal->Query;
            q.fetchAll();
            ASSERT_TRUE(grade->onDrawColumnCell) << "the colouring is attached";
            // Created after fetchAll, so the lookup's own reads are not counted and the list holds
            // only the statements sent by the drawing handler.
            db::StatementRecorder enviados;
            int linhaBloqueada = -1;
            // The handler needs a painter, so cells are drawn on a small image in memory. What
            // matters is the font colour it leaves in the arguments.
            QImage imagem(200, 20, QImage::Format_RGB32);
            QPainter pintor(&imagem);
            // Draws one cell starting from black text on white and returns the colour the handler
            // chose. The one flag is passed for both selected and focused.
            auto cor = [&](int linha, int coluna, bool selecionada) {
                ui::DrawCellArgs cell{&pintor,       QRect(0, 0, 200, 20),
                                      linha,         grade->column(coluna),
                                      selecionada,   selecionada,
                                      grade->font(), Qt::black,
                                      Qt::white,     &q};
                grade->onDrawColumnCell(grade, cell);
                return cell.fontColor;
            };
            // Two passes over two columns call the handler four times per row. With 30 rows that
            // is 120 draws, plus one for the selected cell, yet only 30 statements are allowed.
            for (int pintura = 0; pintura < 2; ++pintura)
                for (int i = 0; i < q.fetchedRowCount(); ++i)
                    for (int col = 0; col < 2; ++col) {
                        const bool bloqueado = q.rowValue(i, 1).toInt() == 1019;
                        if (bloqueado)
                            linhaBloqueada = i;
                        EXPECT_EQ(cor(i, col, false),
                                  bloqueado ? QColor(Qt::red) : QColor(Qt::black))
                            << q.rowValue(i, 1).toInt();
                    }
            ASSERT_GE(linhaBloqueada, 0) << "the lookup offers the material blocked today";
            // Selection overrides the blocking colour: the text starts black and would be red for
            // this row, so white shows that the handler treats a selected cell separately.
            EXPECT_EQ(cor(linhaBloqueada, 0, true), QColor(Qt::white)) << "selected and focused";
            // Asked once per material, however often its cells are drawn.
            EXPECT_EQ(static_cast<int>(enviados.statements().size()), q.fetchedRowCount());
            ASSERT_TRUE(q.locate(QString::fromUtf8("Código"), 1019.0));
            uitest::click(uitest::find<ui::SpeedButton>(F_PesquisaGlobal, QStringLiteral("B_OK")));
        });
        uitest::click(item.b_material);
        // The click returns after the search form has closed. The form is shared by the other
        // lookups, so a handler left attached would colour their rows as if they listed materials.
        EXPECT_FALSE(F_PesquisaGlobal->DBGrid1->onDrawColumnCell) << "detached after the lookup";
        // Chosen anyway: the exit step refuses it.
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QString::fromUtf8(
                      "Não é possível realizar esta operação com um Material Bloqueado")});
        EXPECT_TRUE(campo(item, "CODIGO_MATERIAL").isNull());
    });
}

TEST_F(ItemEditor, LockingFollowsTheItemAndTheRequisition) {
    // Returns the object names of the enabled widgets in a fixed order, the same order as tudo
    // below. The tests can then compare whole lists, and a widget that is wrongly open fails as
    // surely as one wrongly locked.
    auto abertos = [](Item& item) {
        QStringList out;
        for (QWidget* w : std::initializer_list<QWidget*>{
                 item.DBEdit1, item.b_material, item.DBEdit4, item.b_almoxarifado, item.edtBem,
                 item.b_equipamento, item.DBEdit2, item.DBEdit11, item.b_unidade, item.DBEdit3,
                 item.b_empenho, item.DBEdit6, item.b_objeto_custo, item.B_Grava, item.B_Novo})
            if (w->isEnabled())
                out << w->objectName();
        return out;
    };
    const QStringList tudo = {"DBEdit1",        "b_material",    "DBEdit4",   "b_almoxarifado",
                              "edtBem",         "b_equipamento", "DBEdit2",   "DBEdit11",
                              "b_unidade",      "DBEdit3",       "b_empenho", "DBEdit6",
                              "b_objeto_custo", "B_Grava",       "B_Novo"};
    // A new item: everything open, the asset asked for by type 16.
    adiciona(
        [&](Item& item) {
            EXPECT_EQ(abertos(item), tudo);
            EXPECT_TRUE(item.pnlEquipamento->isVisible());
            // DBEdit2 sits inside pnlEncargos, so the panel's own y is added to compare it with
            // the bottom edge of pnlEquipamento. The quantity must be placed below the asset panel
            // when that is shown.
            EXPECT_EQ(item.DBEdit2->y() + item.pnlEncargos->y(),
                      item.pnlEquipamento->y() + item.pnlEquipamento->height() + 112);
        },
        "16");
    // An item of a manual requisition changed: material and warehouse locked.
    modifica(3, [&](Item& item) {
        QStringList esperado = tudo;
        for (const char* n : {"DBEdit1", "b_material", "DBEdit4", "b_almoxarifado"})
            esperado.removeOne(QString::fromLatin1(n));
        // Quantity, unit, commitment, cost object and saving stay open; only what identifies the
        // stock being drawn on is fixed once the item exists.
        EXPECT_EQ(abertos(item), esperado);
        // The focus cannot start on the material, which is locked here, so it goes to a field that
        // is still open.
        EXPECT_EQ(uitest::focused(), item.DBEdit6);
        EXPECT_FALSE(item.pnlPosicaoEstoqueOFF->isVisible()) << "a changed item shows its stock";
        EXPECT_FALSE(item.DBText9->text().isEmpty());
        // Every description shows its field, accented names included.
        EXPECT_EQ(item.DBText2->text(), texto(item, "Descrição Objeto Custo"));
        EXPECT_FALSE(item.DBText2->text().isEmpty());
        EXPECT_TRUE(item.PopupMenu1->autoPopup());
    });
    // An item of an automatic requisition not served: nothing saved from here.
    modifica(5, [&](Item& item) {
        QStringList esperado = tudo;
        for (const char* n :
             {"DBEdit1", "b_material", "DBEdit4", "b_almoxarifado", "B_Grava", "B_Novo"})
            esperado.removeOne(QString::fromLatin1(n));
        // The other fields remain enabled although nothing can be saved; only the two save buttons
        // are added to the locks of a manual requisition.
        EXPECT_EQ(abertos(item), esperado);
    });
    // Served: everything locked, the context menus off.
    executa(QStringLiteral("UPDATE TAVRO_MAT.REQUISICAO SET ATENDIDA = 1 WHERE "
                           "NUMERO_REQUISICAO = 5"));
    // The flag was changed by SQL outside the browser, so its query is run again before the
    // requisition is opened, to have the list show the new state.
    browser->b_executa->click();
    modifica(5, [&](Item& item) {
        EXPECT_TRUE(abertos(item).isEmpty()) << abertos(item).join(u',').toStdString();
        EXPECT_FALSE(item.PopupMenu1->autoPopup());
        EXPECT_FALSE(item.PopupMenu2->autoPopup());
        // Closing asks nothing.
        item.MainTable->fieldByName(QStringLiteral("QUANTIDADE_DIGITADA_RET")).setAsFloat(9);
        // The quantity set just before leaves an unsaved change, so the silence on leaving does
        // not come merely from there being nothing to save.
        uitest::click(item.B_Sair);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    });
}

TEST_F(ItemEditor, CaptionsFollowTheLanguage) {
    lang::LangDispatcher idiomas;
    // The two placeholder labels form one quoted sentence, so the opening quote belongs to the
    // first caption and the closing one to the second.
    const std::pair<int, QStringList> casos[] = {
        {lang::LangDispatcher::Spanish,
         {"Cantidad Principal", "Valor", "Posición de Existencias", "Existencia Física",
          "Reservado", "Disponible", "\"Digite Material y Almacén",
          "para mostrar esta "
          "información\""}},
        {lang::LangDispatcher::English,
         {"Main Quantity", "Value", "Stock Position", "Physical Stock", "Reserved", "Available",
          "\"Type Material and Warehouse", "to show this information\""}},
    };
    for (const auto& [idioma, esperado] : casos)
        adiciona([&](Item& item) {
            // The language changes while the form is already open, so this tests the retranslation
            // of live widgets. Processing events lets a queued change reach them before the
            // captions are read.
            idiomas.setActiveLanguage(idioma);
            QCoreApplication::processEvents();
            const QStringList vistos = {
                item.Label_QuantidadePrincipal->caption(),
                item.Label_Valor->caption(),
                item.gbPosicaoEstoque->title(),
                item.Label_EstoqueFisico->caption(),
                item.Label_Reservado->caption(),
                item.Label_Disponivel->caption(),
                item.Label_PosicaoOFF1->caption(),
                item.Label_PosicaoOFF2->caption(),
            };
            // EXPECT and not ASSERT, so a mismatch does not skip the lines below that put
            // Portuguese back for the next case and for later tests.
            EXPECT_EQ(vistos, esperado);
            idiomas.setActiveLanguage(lang::LangDispatcher::Portuguese);
            QCoreApplication::processEvents();
        });
}

} // namespace
