// The charging fields of the item editor, typed and left with Tab on the demo database:
// the commitment or account, the cost object and the asset, with the budget commitments and
// with the unified chart of accounts.

#include "tests/requisitions/ItemFixture.h"

#include "search/C_PesquisaGlobal2.h"

#include <QScopeGuard>

namespace {

using reqtest::Detalhe;
using reqtest::Item;
using reqtest::ItemRules;

using ChargingFields = ItemRules;

QString campo(Item& item, const char* nome) {
    return item.MainTable->fieldByName(QString::fromUtf8(nome)).asString();
}

TEST_F(ChargingFields, ExitStepsWithBudgetCommitments) {
    struct Caso {
        const char* nome;
        const char* requisitante;
        const char* material; // typed first, when set
        const char* edit;     // the field typed into
        const char* texto;
        const char* mensagem; // empty: accepted
        ui::MsgDlgType kind;
        const char* foco;
        const char* campoVisto; // a field of the item after the step, and its text
        const char* valorVisto;
    };
    const auto W = ui::MsgDlgType::Warning;
    const auto E = ui::MsgDlgType::Error;
    const char* const empenho = "DBEdit6";
    const char* const objeto = "DBEdit3";
    const char* const bem = "edtBem";
    const Caso casos[] = {
        {"commitment without material", "3", nullptr, empenho, "3101",
         "Empenho não cadastrado ou não permitido para o usuário!", W, "DBEdit6",
         "DESCRICAO_EMPENHO", "MANUTENÇÃO DE MÁQUINAS E EQUIPAMENTOS"},
        {"inactive commitment", "3", "1001", empenho, "3109", "Empenho Desativado!!", W, "DBEdit6",
         nullptr, nullptr},
        {"commitment of the material", "3", "1001", empenho, "3101", "", W, nullptr,
         "DESCRICAO_EMPENHO", "MANUTENÇÃO DE MÁQUINAS E EQUIPAMENTOS"},
        {"commitment not of the material", "3", "1001", empenho, "3104",
         "Empenho não cadastrado ou não permitido para o usuário!", W, "DBEdit6", nullptr, nullptr},
        {"cost object of the requester and group", "3", "1001", objeto, "11", "", W, nullptr,
         "Descrição Objeto Custo", "PRODUÇÃO - USINAGEM"},
        {"cost object of another employee", "3", "1001", objeto, "13",
         "Objeto de Custo não localizado ou não Ativo Grupo Objeto Empenho Material", W, "DBEdit3",
         nullptr, nullptr},
        // The Contagem branch's cost object is its requester's, and linked to no group of
        // belts.
        {"cost object not linked to the group", "8", "1003", objeto, "19",
         "Objeto de Custo não localizado ou não Ativo Grupo Objeto Empenho Material", W, "DBEdit3",
         nullptr, nullptr},
        {"industrial asset takes its cost object", "3", "1001", bem, "7001", "", E, nullptr,
         "CODIGO_OBJETO_CUSTO", "10"},
        {"sold truck", "3", "1001", bem, "5003",
         "ATENÇÃO: O Bem encontra-se Inativo no sistema. Verifique!", E, nullptr, "ID_BEM", ""},
        {"unknown asset", "3", "1001", bem, "9999", "ATENÇÃO: O Bem não foi localizado !", E,
         nullptr, "DESCRICAO_BEM", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        comItem(
            16, // asks for an asset
            [&](Detalhe&, Item& item) {
                ASSERT_FALSE(item.pnlEquipamento->isHidden());
                EXPECT_EQ(item.Label8->caption(), QStringLiteral("Empenho"));
                if (c.material) {
                    preenche(item.DBEdit1, QString::fromLatin1(c.material));
                    preenche(item.DBEdit6, QStringLiteral("3101"));
                }
                dialogs.clear();
                QWidget* edit = uitest::find<QWidget>(&item, QString::fromLatin1(c.edit));
                ASSERT_TRUE(edit);
                preenche(edit, QString::fromLatin1(c.texto));
                const QString esperado = QString::fromUtf8(c.mensagem);
                if (esperado.isEmpty()) {
                    EXPECT_TRUE(dialogs.texts().isEmpty())
                        << dialogs.texts().join(u'|').toStdString();
                } else {
                    EXPECT_EQ(dialogs.texts(), QStringList{esperado});
                    if (!dialogs.messages().empty()) {
                        EXPECT_EQ(dialogs.messages().front().type, c.kind);
                    }
                }
                if (c.foco) {
                    ASSERT_TRUE(item.activeControl());
                    EXPECT_EQ(item.activeControl()->objectName(), QString::fromLatin1(c.foco));
                }
                if (c.campoVisto) {
                    EXPECT_EQ(campo(item, c.campoVisto), QString::fromUtf8(c.valorVisto));
                }
            },
            QString::fromLatin1(c.requisitante));
    }
}

TEST_F(ChargingFields, ARefusedCostObjectIsCheckedAgainWhenCorrected) {
    // The refusal puts the focus back into the field while it was being left; leaving it
    // again with Enter must run its step again.
    comItem(
        10,
        [&](Detalhe&, Item& item) {
            preenche(item.DBEdit1, QStringLiteral("1001"));
            preenche(item.DBEdit6, QStringLiteral("3101"));
            item.DBEdit3->selectAll();
            dialogs.clear();
            uitest::typeText(QStringLiteral("13"));
            uitest::pressKey(Qt::Key_Return);
            EXPECT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'|').toStdString();
            EXPECT_EQ(uitest::focused(), item.DBEdit3);
            item.DBEdit3->selectAll();
            uitest::typeText(QStringLiteral("11"));
            uitest::pressKey(Qt::Key_Return);
            EXPECT_EQ(uitest::focused(), item.DBEdit2);
            EXPECT_EQ(campo(item, "Descrição Objeto Custo"),
                      QString::fromUtf8("PRODUÇÃO - USINAGEM"));
        },
        QStringLiteral("3"));
}

TEST_F(ChargingFields, TheAccountDecidesTheCostObjectWithTheUnifiedChart) {
    executa(QStringLiteral("UPDATE TAVRO.CONFIG_TAVRO SET PLANO_CONTAS_UNIFICADO = 1"));
    struct Caso {
        const char* conta;
        const char* objeto; // the item's cost object afterwards
        bool travado;
    };
    const Caso casos[] = {
        {"3105", "", true},    // no cost centre: cleared
        {"3102", "12", true},  // exactly one cost object: that one
        {"3101", "13", false}, // several: the choice stays open (the requester's default kept)
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.conta);
        comItem(10, [&](Detalhe&, Item& item) {
            EXPECT_EQ(item.Label8->caption(), QString::fromUtf8("Conta Contábil"));
            preenche(item.DBEdit1, QStringLiteral("1017")); // every consumption account
            EXPECT_EQ(campo(item, "CODIGO_OBJETO_CUSTO"), QStringLiteral("13"));
            dialogs.clear();
            preenche(item.DBEdit6, QString::fromLatin1(c.conta));
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
            EXPECT_EQ(campo(item, "CODIGO_OBJETO_CUSTO"), QString::fromLatin1(c.objeto));
            EXPECT_EQ(item.DBEdit3->isReadOnly(), c.travado);
            EXPECT_EQ(item.b_objeto_custo->isEnabled(), !c.travado);
            EXPECT_EQ(item.DBEdit3->palette().color(QPalette::Base),
                      c.travado ? ui::lockedFieldColor() : ui::openFieldColor());
        });
    }

    // An account of another company is no account here: it is refused by the allowed list.
    comItem(10, [&](Detalhe&, Item& item) {
        preenche(item.DBEdit1, QStringLiteral("1017"));
        dialogs.clear();
        preenche(item.DBEdit6, QStringLiteral("3107"));
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(
                                       "Conta Contábil não cadastrado ou não permitido para o "
                                       "usuário!")});
    });

    // Several cost objects: only those of the account, and of the requester, are accepted.
    comItem(10, [&](Detalhe&, Item& item) {
        preenche(item.DBEdit1, QStringLiteral("1001"));
        preenche(item.DBEdit6, QStringLiteral("3101"));
        dialogs.clear();
        preenche(item.DBEdit3, QStringLiteral("14")); // the requester's, not the account's
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QString::fromUtf8("Objeto de Custo não localizado ou não Ativo no "
                                                "Cadastro de Funcionário \"Objetos de Custo\"")});
        EXPECT_EQ(item.activeControl(), item.DBEdit3);
        dialogs.clear();
        preenche(item.DBEdit3, QStringLiteral("12"));
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(campo(item, "Descrição Objeto Custo"),
                  QString::fromUtf8("MANUTENÇÃO INDUSTRIAL"));
    });
}

TEST_F(ChargingFields, WithThePayrollAnyRecordOfTheSamePersonCounts) {
    // Employee 8 is João Carlos's record in the branch; in company 1 his record is employee
    // 1, whose cost objects are 12, 13 and 14.
    struct Caso {
        int folha;
        bool aceito;
    };
    for (const Caso& c : {Caso{0, false}, Caso{1, true}}) {
        SCOPED_TRACE(c.folha);
        executa(QStringLiteral("UPDATE TAVRO.CONFIG_TAVRO SET UTILIZA_FOLHA_PAGAMENTO = %1")
                    .arg(c.folha));
        comItem(
            10,
            [&](Detalhe&, Item& item) {
                preenche(item.DBEdit1, QStringLiteral("1001"));
                preenche(item.DBEdit6, QStringLiteral("3101"));
                dialogs.clear();
                preenche(item.DBEdit3, QStringLiteral("12"));
                EXPECT_EQ(dialogs.texts().isEmpty(), c.aceito)
                    << dialogs.texts().join(u'|').toStdString();
            },
            QStringLiteral("8"));
    }
}

TEST_F(ChargingFields, LookupsOfferOnlyWhatTheExitStepsAccept) {
    executa(QStringLiteral("UPDATE TAVRO.CONFIG_TAVRO SET PLANO_CONTAS_UNIFICADO = 1"));
    F_PesquisaGlobal2 = ui::Form::create<TF_PesquisaGlobal2>(nullptr);
    const auto libera = qScopeGuard([] {
        F_PesquisaGlobal2->free();
        F_PesquisaGlobal2 = nullptr;
    });
    QStringList contas;
    QStringList objetos;
    auto codigos = [](db::Query& q, QStringList& lista) {
        q.fetchAll();
        const int col = q.fieldByName(QString::fromUtf8("Código")).index();
        for (int i = 0; i < q.fetchedRowCount(); ++i)
            lista << q.rowValue(i, col).toString();
    };
    comItem(16, [&](Detalhe&, Item& item) {
        preenche(item.DBEdit1, QStringLiteral("1001"));
        uitest::ModalScript busca;
        // The accounts of the material's group that are leaves of the company's chart.
        busca.then(QStringLiteral("F_PesquisaGlobal2"), [&](ui::Form& f) {
            db::Query& q = F_PesquisaGlobal2->Query;
            codigos(q, contas);
            ASSERT_TRUE(q.locate(QString::fromUtf8("Código"), 3101.0));
            uitest::click(uitest::find<ui::SpeedButton>(&f, QStringLiteral("B_OK")));
        });
        item.DBEdit6->setFocus();
        uitest::pressKey(Qt::Key_F3);
        EXPECT_EQ(campo(item, "CODIGO_EMPENHO"), QStringLiteral("3101"));
        // An asset: industrial objects and active fleet equipment only; its cost object
        // replaces the requester's.
        QStringList bens;
        busca.then(QStringLiteral("F_PesquisaGlobal"), [&](ui::Form& f) {
            codigos(F_PesquisaGlobal->Query, bens);
            ASSERT_TRUE(F_PesquisaGlobal->Query.locate(QString::fromUtf8("Código"), 7003.0));
            uitest::click(uitest::find<ui::SpeedButton>(&f, QStringLiteral("B_OK")));
        });
        item.edtBem->setFocus();
        uitest::pressKey(Qt::Key_F3);
        bens.sort();
        EXPECT_EQ(bens, (QStringList{QStringLiteral("5001"), QStringLiteral("5002"),
                                     QStringLiteral("7001"), QStringLiteral("7002"),
                                     QStringLiteral("7003")}));
        EXPECT_EQ(campo(item, "DESCRICAO_BEM"), QString::fromUtf8("PONTE ROLANTE 10 T - GALPÃO 1"));
        EXPECT_EQ(campo(item, "CODIGO_OBJETO_CUSTO"), QStringLiteral("12"));
        // Account 3101 takes several cost objects: only those, of the requester's.
        busca.then(QStringLiteral("F_PesquisaGlobal"), [&](ui::Form& f) {
            codigos(F_PesquisaGlobal->Query, objetos);
            f.close();
        });
        item.DBEdit3->setFocus();
        uitest::pressKey(Qt::Key_F3);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    });
    contas.sort();
    EXPECT_EQ(contas, QStringList{QStringLiteral("3101")});
    EXPECT_EQ(objetos, QStringList{QStringLiteral("12")});
}

} // namespace

namespace {

using ChargingFieldsOnBothEngines = reqtest::OnBothEngines<ChargingFields>;
ON_BOTH_ENGINES(ChargingFieldsOnBothEngines);

// The allowed accounts take the header's company as a parameter: a header without one lists
// no account (the plain refusal), and one with a company lists its accounts, on either engine.
TEST_P(ChargingFieldsOnBothEngines, TheAllowedAccountsTakeTheHeadersCompanyOrNone) {
    executa(QStringLiteral("UPDATE TAVRO.CONFIG_TAVRO SET PLANO_CONTAS_UNIFICADO = 1"));
    for (const bool semEmpresa : {false, true}) {
        SCOPED_TRACE(semEmpresa ? "no company" : "company 1");
        comItem(10, [&](Detalhe& ed, Item& item) {
            preenche(item.DBEdit1, QStringLiteral("1017"));
            if (semEmpresa) {
                db::Query& cab = *ed.MainTable;
                if (cab.state() == db::DatasetState::Browse)
                    cab.edit();
                cab.fieldByName(QStringLiteral("CODIGO_EMPRESA")).clear();
            }
            dialogs.clear();
            preenche(item.DBEdit6, QStringLiteral("3101"));
            if (semEmpresa)
                EXPECT_EQ(dialogs.texts(),
                          QStringList{QString::fromUtf8("Conta Contábil não cadastrado ou não "
                                                        "permitido para o usuário!")});
            else
                EXPECT_TRUE(dialogs.texts().isEmpty())
                    << dialogs.texts().join(u'|').toStdString();
        });
    }
}

} // namespace
