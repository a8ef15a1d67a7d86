// The save rules of a requisition item, driven through the item editor opened by the
// requisition editor's "Adiciona" (or "Modifica") on the demo database: what each refusal
// says, where it leaves the focus, that nothing of a refused item is written, when the stock
// and warehouse checks run on a changed item, and what the storekeeper sees when the stock
// or the item's key was taken by someone else between the check and the write.

#include "tests/requisitions/ItemFixture.h"

#include "platform/db/StatementObserver.h"

#include <QLocale>

#include <atomic>
#include <thread>

namespace {

using reqtest::Detalhe;
using reqtest::Item;
using reqtest::ItemRules;
using reqtest::Valores;

// ---- Refusals --------------------------------------------------------------------------

TEST_F(ItemRules, EveryRefusalSaysWhyLeavesTheFocusAndWritesNothing) {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    struct Caso {
        const char* nome;
        int tipo;            // movement type of the header
        bool unificado;      // unified chart of accounts
        const char* prepara; // statement run before the item editor opens (or null)
        Valores item;
        const char* mensagem; // whole text, or its beginning when it ends with "…"
        ui::MsgDlgType kind;
        const char* foco; // where the focus lands
    };
    const auto W = ui::MsgDlgType::Warning;
    const auto E = ui::MsgDlgType::Error;
    const auto I = ui::MsgDlgType::Information;
    auto v = [](auto mudanca) {
        Valores x;
        mudanca(x);
        return x;
    };
    const Caso casos[] = {
        {"quantity zero", 10, false, nullptr, v([](Valores& x) { x.quantidade = 0; }),
         "Atenção! Quantidade não informada!", W, "DBEdit2"},
        {"quantity negative", 10, false, nullptr, v([](Valores& x) { x.quantidade = -2; }),
         "Atenção! Quantidade não informada!", W, "DBEdit2"},
        {"quantity empty", 10, false, nullptr, v([](Valores& x) { x.quantidade = QVariant(); }),
         "Atenção! Quantidade não informada!", W, "DBEdit2"},
        {"unit of another material", 10, false, nullptr,
         v([](Valores& x) { x.unidade = QStringLiteral("KG"); }),
         "Unidade medida inválida para o material informado !", E, "DBEdit11"},
        {"asset asked for", 16, false, nullptr, Valores{}, "É obrigatório a escolha de um bem.!", W,
         "edtBem"},
        {"permission flag 0", 10, false,
         "UPDATE TAVRO_MAT.GRUPO_USUARIO SET AUTORIZA_REQUISICAO = 0 WHERE USUARIO = 'ALMOX1' "
         "AND CODIGO_FAMILIA = 2 AND CODIGO_GRUPO = 1",
         v([](Valores& x) {
             x.material = 1005;
             x.unidade = QStringLiteral("M");
         }),
         "Operação não permitida. O usuário atual não possui permissão de requisitar este "
         "produto !",
         E, "DBEdit1"},
        {"no permission row", 10, false,
         "DELETE FROM TAVRO_MAT.GRUPO_USUARIO WHERE USUARIO = 'ALMOX1' AND CODIGO_FAMILIA = 1 "
         "AND CODIGO_GRUPO = 2",
         v([](Valores& x) {
             x.material = 1003;
             x.almoxarifado = 2;
         }),
         "Operação não permitida. O usuário atual não possui permissão de requisitar este "
         "produto !",
         E, "DBEdit1"},
        {"inactive commitment", 10, false, nullptr, v([](Valores& x) { x.empenho = 3109; }),
         "Empenho inválido !", E, "DBEdit11"},
        {"no commitment", 10, false, nullptr, v([](Valores& x) { x.empenho = QVariant(); }),
         "Empenho inválido !", E, "DBEdit11"},
        {"commitment of another group", 10, false, nullptr, v([](Valores& x) { x.empenho = 3102; }),
         "Empenho inválido para o material e objeto de custo informado !", E, "DBEdit11"},
        {"fleet cost object on a bearing", 10, false, nullptr,
         v([](Valores& x) { x.objetoCusto = 15; }),
         "Empenho inválido para o material e objeto de custo informado !", E, "DBEdit11"},
        {"cost object not of the account", 10, true, nullptr,
         v([](Valores& x) { x.objetoCusto = 13; }),
         "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ", E,
         "DBEdit11"},
        {"movement type needs a cost object", 15, true, nullptr, v([](Valores& x) {
             x.material = 1017;
             x.empenho = 3105; // no cost centre: the cost object is cleared first
             x.objetoCusto = 13;
             x.unidade = QStringLiteral("PCT");
         }),
         "Atenção! Para este tipo de movimentação escolhida, é obrigatório informar o Objeto de "
         "Custo!",
         E, "DBEdit11"},
        {"account of another company", 10, true, nullptr, v([](Valores& x) {
             x.empenho = 3107;
             x.objetoCusto = QVariant();
         }),
         "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo "
         "Financeiro! É necessário configurá-la no cadastro de Plano de Contas! ",
         E, "DBEdit11"},
        {"warehouse of another company", 10, false, nullptr,
         v([](Valores& x) { x.almoxarifado = 6; }), "ATENÇÃO: O almoxarifado 6 …", E, "DBEdit4"},
        {"stock short", 10, false, nullptr, v([](Valores& x) { x.quantidade = 47; }),
         "Quantidade de estoque insuficiente! (Saldo Estoque: 50,000; Reservado: 4,000; "
         "Disponível: 46,000)",
         I, "DBEdit11"},
        {"blocked material", 10, false, nullptr, v([](Valores& x) {
             x.material = 1011;
             x.empenho = 3102;
         }),
         "Não é possível realizar esta operação com um material bloqueado !", E, "DBEdit11"},
        {"service, not a material", 10, false,
         "INSERT INTO TAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO) VALUES "
         "(1025, 1, 1)",
         v([](Valores& x) { x.material = 1025; }), "Código do Material inválido! ", E, "DBEdit11"},
    };
    // The service is let through the stock check so that its type is what refuses it.
    executa(QStringLiteral("UPDATE TAVRO_MAT.MATERIAL SET PERMITE_ESTOQUE_NEGATIVO = 1 WHERE "
                           "CODIGO_MATERIAL = 1025"));

    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executa(QStringLiteral("UPDATE TAVRO.CONFIG_TAVRO SET PLANO_CONTAS_UNIFICADO = %1")
                    .arg(c.unificado ? 1 : 0));
        if (c.prepara)
            executa(QString::fromUtf8(c.prepara));
        const long long antes = movimentos();
        bool abriu = false;
        comItem(c.tipo, [&](Detalhe& ed, Item& item) {
            abriu = true;
            dialogs.clear();
            preencheItem(item, c.item);
            uitest::click(item.B_Grava);
            ASSERT_EQ(dialogs.messages().size(), 1u) << dialogs.texts().join(u'|').toStdString();
            const auto& m = dialogs.messages().front();
            const QString esperado = QString::fromUtf8(c.mensagem);
            if (esperado.endsWith(QChar(0x2026)))
                EXPECT_TRUE(m.text.startsWith(esperado.chopped(1))) << m.text.toStdString();
            else
                EXPECT_EQ(m.text, esperado);
            EXPECT_EQ(m.type, c.kind);
            EXPECT_EQ(m.buttons, ui::mbOK);
            ASSERT_TRUE(item.activeControl());
            EXPECT_EQ(item.activeControl()->objectName(), QString::fromLatin1(c.foco));
            // The item editor stays open on the item, nothing of it in the database.
            EXPECT_TRUE(item.isVisible());
            EXPECT_EQ(item.MainTable->state(), db::DatasetState::Insert);
            EXPECT_FALSE(database->inTransaction());
            EXPECT_EQ(itensDe(*ed.MainTable), 0);
        });
        EXPECT_TRUE(abriu);
        EXPECT_EQ(movimentos(), antes);
    }
    QLocale::setDefault(QLocale::c());
}

// ---- What passes ---------------------------------------------------------------------------

using ItemRulesOnBothEngines = reqtest::OnBothEngines<ItemRules>;
ON_BOTH_ENGINES(ItemRulesOnBothEngines);

// The whole save on either engine: header, item, ledger and balance.
TEST_P(ItemRulesOnBothEngines, ExactlyTheAvailableStockIsIssuedWithItsDerivedValues) {
    const double antes = saldo(1001, 1);
    long long itens = -1;
    comItem(10, [&](Detalhe& ed, Item& item) {
        Valores v;
        v.quantidade = 46; // 50 on hand, 4 reserved by an automatic requisition
        preencheItem(item, v);
        uitest::click(item.B_Novo);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        itens = itensDe(*ed.MainTable);
    });
    EXPECT_EQ(itens, 1);
    EXPECT_DOUBLE_EQ(saldo(1001, 1), antes - 46);
    EXPECT_EQ(valor(QStringLiteral("SELECT QUANTIDADE_REQUISITADA || '/' || QUANTIDADE_APROVADA "
                                   "|| '/' || QUANTIDADE_RETIRADA FROM TAVRO_MAT.ITEM_REQUISICAO "
                                   "WHERE CODIGO_MATERIAL = 1001 AND QUANTIDADE_RETIRADA = 46"))
                  .toString(),
              QStringLiteral("46/46/46"));
    livroConfere();
}

TEST_F(ItemRules, TheShortageMessageUsesTheUsersNumberFormat) {
    // 1234.5 on hand, 200 of them reserved by another requisition.
    executa(QStringLiteral(
        "INSERT INTO TAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, TIPO_MATERIAL, "
        "CODIGO_UNIDADE_MEDIDA, CODIGO_FAMILIA, CODIGO_GRUPO, PERMITE_ESTOQUE_NEGATIVO) VALUES "
        "(1099, 'CHAPA DE AÇO 2 MM', 'M', 'KG', 1, 1, 0)"));
    executa(QStringLiteral("INSERT INTO TAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                           "ATIVO) VALUES (1099, 1, 1)"));
    executa(QStringLiteral(
        "INSERT INTO TAVRO_MAT.MOVIMENTO_ESTOQUE (DATA, CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, "
        "CODIGO_MATERIAL, CODIGO_TIPO_MOVIMENTACAO, OPERACAO, ORIGEM, QUANTIDADE, "
        "CUSTO_UNITARIO) VALUES (SYSDATE - 5, 1, 1, 1099, 1, 'E', 'COMPRA', 1234.5, 9.5)"));
    executa(QStringLiteral("UPDATE TAVRO_MAT.ESTOQUE SET QUANTIDADE = 1234.5 WHERE "
                           "CODIGO_MATERIAL = 1099"));
    executa(QStringLiteral("INSERT INTO TAVRO_MAT.REQUISICAO_RESERVADO (ANO_REQUISICAO, "
                           "NUMERO_REQUISICAO, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                           "QUANTIDADE) VALUES (%1, 5, 1099, 1, 200)")
                .arg(valor(QStringLiteral("SELECT ANO_REQUISICAO FROM TAVRO_MAT.REQUISICAO "
                                          "WHERE NUMERO_REQUISICAO = 5"))
                         .toInt()));
    struct Caso {
        QLocale locale;
        const char* texto;
    };
    const Caso casos[] = {
        {QLocale(QLocale::Portuguese, QLocale::Brazil),
         "Quantidade de estoque insuficiente! (Saldo Estoque: 1.234,500; Reservado: 200,000; "
         "Disponível: 1.034,500)"},
        {QLocale(QLocale::English, QLocale::UnitedStates),
         "Quantidade de estoque insuficiente! (Saldo Estoque: 1,234.500; Reservado: 200.000; "
         "Disponível: 1,034.500)"},
    };
    for (const Caso& c : casos) {
        QLocale::setDefault(c.locale);
        comItem(10, [&](Detalhe&, Item& item) {
            dialogs.clear();
            Valores v;
            v.material = 1099;
            v.unidade = QStringLiteral("KG");
            v.quantidade = 1034.501;
            preencheItem(item, v);
            uitest::click(item.B_Grava);
            EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.texto)});
        });
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(ItemRules, AnAccountWithoutCostCentreClearsTheCostObjectSilently) {
    executa(QStringLiteral("UPDATE TAVRO.CONFIG_TAVRO SET PLANO_CONTAS_UNIFICADO = 1"));
    comItem(10, [&](Detalhe& ed, Item& item) {
        Valores v;
        v.material = 1017; // stationery: every consumption account
        v.unidade = QStringLiteral("PCT");
        v.empenho = 3105; // account without cost centre
        v.objetoCusto = 13;
        preencheItem(item, v);
        uitest::click(item.B_Novo);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(itensDe(*ed.MainTable), 1);
    });
    EXPECT_EQ(valor(QStringLiteral("SELECT NVL(CODIGO_OBJETO_CUSTO, -1) FROM "
                                   "TAVRO_MAT.ITEM_REQUISICAO WHERE CODIGO_MATERIAL = 1017 AND "
                                   "CODIGO_EMPENHO = 3105 AND QUANTIDADE_DIGITADA_RET = 1"))
                  .toInt(),
              -1);
}

TEST_F(ItemRules, WithoutTheUnifiedChartTheMovementTypesCostObjectIsNotRequiredHere) {
    comItem(15, [&](Detalhe& ed, Item& item) {
        Valores v;
        v.objetoCusto = QVariant();
        preencheItem(item, v);
        uitest::click(item.B_Novo);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(itensDe(*ed.MainTable), 1);
    });
}

TEST_F(ItemRules, TypedWithTheKeyboardTheItemIsSavedAsEntered) {
    // Enter from the unit wraps to the material, whose exit step runs once more when the
    // save leaves it: what was entered for the same material stays.
    comItem(10, [&](Detalhe& ed, Item& item) {
        preenche(item.DBEdit1, QStringLiteral("1004"));
        preenche(item.DBEdit4, QStringLiteral("1"));
        preenche(item.DBEdit6, QStringLiteral("3101"));
        preenche(item.DBEdit3, QStringLiteral("12"));
        preenche(item.DBEdit2, QStringLiteral("2"));
        preenche(item.DBEdit11, QStringLiteral("cx"));
        item.DBEdit1->setFocus();
        dialogs.clear();
        uitest::pressKey(Qt::Key_G, Qt::AltModifier);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(itensDe(*ed.MainTable), 1);
    });
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_UNIDADE_DIGITADA_RET || ' ' || CODIGO_EMPENHO "
                                   "|| ' ' || QUANTIDADE_RETIRADA FROM TAVRO_MAT.ITEM_REQUISICAO "
                                   "WHERE CODIGO_MATERIAL = 1004 AND QUANTIDADE_DIGITADA_RET = 2"))
                  .toString(),
              QStringLiteral("CX 3101 200"));
}

// ---- A changed item ----------------------------------------------------------------------

// Requisition 2 holds 1001 (2 units from warehouse 2, cost object 12); it is opened with
// "Modifica" and the statements its save sends are recorded.
TEST_F(ItemRules, AChangedItemRunsTheStockAndWarehouseChecksOnlyForWhatChanged) {
    struct Caso {
        const char* nome;
        const char* campo;
        QVariant valor;
        bool estoque;    // steps 15 (stock, block, type)
        bool cadastrado; // step 16 (warehouse registration)
    };
    const Caso casos[] = {
        {"cost object only", "CODIGO_OBJETO_CUSTO", 11, false, false},
        {"warehouse only", "CODIGO_ALMOXARIFADO", 1, false, true},
        {"quantity only", "QUANTIDADE_DIGITADA_RET", 3, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        db::StatementRecorder enviados;
        altera(
            2,
            [&](Detalhe& ed) {
                ASSERT_TRUE(ed.Q_Item_Requisicao.locate(QStringLiteral("CODIGO_MATERIAL"), 1001));
                uitest::click(ed.b_altera);
                descarta(ed);
            },
            [&] {
                modal.then(QStringLiteral("F_Item_Requisicao_Novo"), [&](ui::Form& f) {
                    auto& item = static_cast<Item&>(f);
                    item.setActiveControl(item.DBEdit11);
                    item.MainTable->fieldByName(QString::fromLatin1(c.campo)).setValue(c.valor);
                    enviados.clear();
                    uitest::click(item.B_Grava);
                });
            });
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        const QString textos = enviados.texts().join(u'\n');
        EXPECT_EQ(textos.contains(QStringLiteral("saldo_disponivel")), c.estoque);
        EXPECT_EQ(textos.contains(QStringLiteral("historico_bloqueio_material")), c.estoque);
        EXPECT_EQ(textos.contains(QStringLiteral("m.tipo_material = 'M'")), c.estoque);
        EXPECT_EQ(textos.contains(QStringLiteral("/*PRG# 2055*/")), c.cadastrado);
        EXPECT_EQ(valor(QStringLiteral("SELECT %1 FROM TAVRO_MAT.ITEM_REQUISICAO WHERE "
                                       "NUMERO_REQUISICAO = 2 AND CODIGO_MATERIAL = 1001")
                            .arg(QString::fromLatin1(c.campo)))
                      .toDouble(),
                  c.valor.toDouble());
        dialogs.clear();
    }
    livroConfere();
}

// ---- Someone else was faster ---------------------------------------------------------------

// Two storekeepers on one database (a SQLite file, or the PostgreSQL server's): the test's
// connection drives the item editor, a second one, on a thread of its own, writes as the
// other storekeeper.
class TwoStorekeepers : public reqtest::SharedDemo {
protected:
    // A connection of the other storekeeper to the same database.
    std::unique_ptr<db::Connection> outraConexao(const QString& usuario) {
        const QString opcoes = QStringLiteral("user=") + usuario;
        if (servidor)
            return servidor->connect(opcoesServidor(opcoes));
        return db::Connection::open(url + QStringLiteral("?") + opcoes);
    }

    // The other storekeeper issues `quantidade` of `material` from `almoxarifado` on a
    // served requisition of its own: inside its transaction it signals `escreveu`, and it
    // commits once `solta` is set.
    void outroRetira(int material, int almoxarifado, int quantidade, std::atomic<bool>& escreveu,
                     std::atomic<bool>& solta) {
        auto c = outraConexao(QStringLiteral("ALMOX2"));
        c->begin();
        c->execute(QStringLiteral(
            "INSERT INTO TAVRO_MAT.REQUISICAO (ANO_REQUISICAO, NUMERO_REQUISICAO, DATA, "
            "ATENDIDA, USO_INTERNO, CODIGO_FUNCIONARIO, CODIGO_TIPO_MOVIMENTACAO, "
            "CODIGO_EMPRESA, AUTOMATICO, SITUACAO) VALUES (2000, 900, SYSDATE, 1, 'MANUAL', 2, "
            "10, 1, 0, 'F')"));
        c->execute(QStringLiteral("INSERT INTO TAVRO_MAT.ITEM_REQUISICAO (ANO_REQUISICAO, "
                                  "NUMERO_REQUISICAO, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                                  "QUANTIDADE_REQUISITADA, QUANTIDADE_APROVADA, "
                                  "QUANTIDADE_RETIRADA, QUANTIDADE_DIGITADA_RET, "
                                  "CODIGO_UNIDADE_DIGITADA_RET, DATA_ATENDIMENTO, ORIGEM, "
                                  "CODIGO_EMPENHO) VALUES (2000, 900, %1, %2, %3, %3, %3, %3, "
                                  "'UN', SYSDATE, 'MANUAL', 3101)")
                       .arg(material)
                       .arg(almoxarifado)
                       .arg(quantidade));
        escreveu = true;
        while (!solta)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        c->commit();
    }
};
using TwoStorekeepersOnBothEngines = reqtest::OnBothEngines<TwoStorekeepers>;
ON_BOTH_ENGINES(TwoStorekeepersOnBothEngines);

TEST_P(TwoStorekeepersOnBothEngines, OnlyOneGetsTheLastUnitTheOtherSeesTheStockMessage) {
    // 1023 has one unit left, in the maintenance warehouse.
    std::atomic<bool> escreveu{false};
    std::atomic<bool> solta{false};
    long long meus = -1;
    comItem(10, [&](Detalhe& ed, Item& item) {
        Valores v;
        v.material = 1023;
        v.almoxarifado = 2;
        v.objetoCusto = 11;
        preencheItem(item, v);
        // The other storekeeper is writing the same unit when this one saves: this save
        // waits for it and then finds the stock gone.
        std::thread outro([&] { outroRetira(1023, 2, 1, escreveu, solta); });
        while (!escreveu)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::thread libera([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            solta = true;
        });
        uitest::click(item.B_Grava);
        outro.join();
        libera.join();
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QString::fromUtf8("Quantidade de estoque insuficiente! (Saldo "
                                                "Estoque: 0,000; Reservado: 0,000; Disponível: "
                                                "0,000)")});
        EXPECT_EQ(dialogs.messages().front().type, ui::MsgDlgType::Information);
        // SQLite: the save's transaction waits for the other's write lock, and then the stock
        // check refuses, with the item still being inserted. PostgreSQL: the check runs at
        // once; when it read the stock before the other committed, the stock guard refuses
        // the write, which leaves the item in edit. Either way with what was typed.
        if (motor == reqtest::Motor::SQLite)
            EXPECT_EQ(item.MainTable->state(), db::DatasetState::Insert);
        else
            EXPECT_TRUE(item.MainTable->state() == db::DatasetState::Insert ||
                        item.MainTable->state() == db::DatasetState::Edit);
        EXPECT_EQ(item.MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).asInteger(), 1023);
        meus = itensDe(*ed.MainTable);
    });
    EXPECT_EQ(meus, 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.ITEM_REQUISICAO WHERE "
                                   "CODIGO_MATERIAL = 1023"))
                  .toLongLong(),
              1);
    EXPECT_DOUBLE_EQ(saldo(1023, 2), 0);
    livroConfere();
}

// The stock check does not run when only the warehouse of a saved item changes; when the
// other storekeeper has just emptied the new warehouse, the stock guard refuses the write
// and the storekeeper gets the stock message with the figures as they are now.
TEST_P(TwoStorekeepersOnBothEngines, TheStockGuardsRefusalReadsLikeTheStockCheck) {
    // Requisition 2 holds 2 units of 1001 from warehouse 2; warehouse 3 has 8.
    std::atomic<bool> escreveu{false};
    std::atomic<bool> solta{true};
    outroRetira(1001, 3, 8, escreveu, solta);
    const double antes = saldo(1001, 2);
    altera(
        2,
        [&](Detalhe& ed) {
            ASSERT_TRUE(ed.Q_Item_Requisicao.locate(QStringLiteral("CODIGO_MATERIAL"), 1001));
            uitest::click(ed.b_altera);
            descarta(ed);
        },
        [&] {
            modal.then(QStringLiteral("F_Item_Requisicao_Novo"), [&](ui::Form& f) {
                auto& item = static_cast<Item&>(f);
                item.setActiveControl(item.DBEdit11);
                item.MainTable->fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(3);
                uitest::click(item.B_Grava);
                EXPECT_EQ(dialogs.texts(),
                          QStringList{QString::fromUtf8(
                              "Quantidade de estoque insuficiente! (Saldo Estoque: 0,000; "
                              "Reservado: 0,000; Disponível: 0,000)")});
                ASSERT_FALSE(dialogs.messages().empty());
                EXPECT_EQ(dialogs.messages().front().type, ui::MsgDlgType::Information);
                EXPECT_EQ(item.MainTable->state(), db::DatasetState::Edit);
                EXPECT_EQ(
                    item.MainTable->fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asInteger(),
                    3);
                EXPECT_FALSE(database->inTransaction());
                item.Cancela();
                item.close();
            });
        });
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_ALMOXARIFADO FROM TAVRO_MAT.ITEM_REQUISICAO "
                                   "WHERE NUMERO_REQUISICAO = 2 AND CODIGO_MATERIAL = 1001"))
                  .toInt(),
              2);
    EXPECT_DOUBLE_EQ(saldo(1001, 2), antes);
    livroConfere();
}

TEST_P(TwoStorekeepersOnBothEngines, AnItemKeyTakenMeanwhileIsSaidPlainlyAndTheInputKept) {
    long long meus = -1;
    comItem(10, [&](Detalhe& ed, Item& item) {
        Valores v;
        v.quantidade = 2;
        preencheItem(item, v);
        // Meanwhile the same material goes into this requisition from another session.
        auto segundo = outraConexao(QStringLiteral("ALMOX2"));
        segundo->execute(
            QStringLiteral(
                "INSERT INTO TAVRO_MAT.ITEM_REQUISICAO (ANO_REQUISICAO, NUMERO_REQUISICAO, "
                "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE_REQUISITADA, "
                "QUANTIDADE_APROVADA, "
                "QUANTIDADE_RETIRADA, QUANTIDADE_DIGITADA_RET, CODIGO_UNIDADE_DIGITADA_RET, "
                "ORIGEM, "
                "CODIGO_EMPENHO) VALUES (%1, %2, 1001, 1, 1, 1, 1, 1, 'UN', 'MANUAL', 3101)")
                .arg(ed.MainTable->fieldByName(QStringLiteral("ANO_REQUISICAO")).asInteger())
                .arg(ed.MainTable->fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger()));
        uitest::click(item.B_Grava);
        ASSERT_EQ(dialogs.messages().size(), 1u) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(dialogs.messages().front().text.startsWith(
            QString::fromUtf8("O material 1001 já consta da requisição ")))
            << dialogs.messages().front().text.toStdString();
        EXPECT_EQ(dialogs.messages().front().type, ui::MsgDlgType::Error);
        EXPECT_EQ(item.MainTable->state(), db::DatasetState::Edit);
        EXPECT_EQ(item.MainTable->fieldByName(QStringLiteral("QUANTIDADE_DIGITADA_RET")).asFloat(),
                  2);
        meus = itensDe(*ed.MainTable);
    });
    EXPECT_EQ(meus, 1); // only the other session's
    livroConfere();
}

} // namespace
