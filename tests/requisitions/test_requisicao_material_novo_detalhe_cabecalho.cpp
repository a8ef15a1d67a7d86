// The requisition header's code fields: their exit steps, their searches (F3 and the search
// buttons), the movement type's panels and what a change of type clears, and the tab order;
// driven through the editor's widgets on the demo database.

#include "tests/requisitions/EditorFixture.h"

namespace {

using reqtest::Editor;
using Detalhe = TF_Requisicao_Material_Novo_Detalhe;

// An invalid value and a null one both come back as "<null>", so the case tables can state an
// expected null as plain text and an empty string stays distinct from it.
QString texto(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("<null>");
}

// Typed into a code field and left: the code it keeps and the description shown.
TEST_F(Editor, ExitStepsLookTheCodeUpAndNeverShowAMessage) {
    // codigoCampo does double duty: it names the header field to check and, through campoDoCaso,
    // decides which edit receives the typed text.
    struct Caso {
        const char* nome;
        const char* tipo; // movement type entered first, which shows the field's panel
        const char* digitado;
        const char* codigoCampo;
        const char* codigo;
        const char* descricaoCampo;
        const char* descricao;
    };
    // An unknown code is not treated alike everywhere. Employee 99999 stays in the field with a
    // null description, while an unknown fleet, industrial or production order is cleared along
    // with its description. Production order 461 counts as unknown because it belongs to another
    // company, yet the closed fleet order 1002 is still accepted. The document row has no
    // description, so it checks instead that ID_TABELA_PCP stays null.
    const Caso casos[] = {
        {"solicitante", "10", "7", "CODIGO_FUNCIONARIO", "7", "FUNCIONARIO",
         "FRANCISCO DAS CHAGAS OLIVEIRA"},
        {"solicitante desconhecido", "10", "99999", "CODIGO_FUNCIONARIO", "99999", "FUNCIONARIO",
         "<null>"},
        {"solicitante vazio", "10", "", "CODIGO_FUNCIONARIO", "<null>", "FUNCIONARIO", "<null>"},
        {"OS de frota", "11", "1001", "SEQUENCIAL_ORDEM_SERVICO", "1001", "DESC_OS_FROTAS",
         "101-CAMINHÃO TRUCADO 24 T"},
        {"OS de frota encerrada", "11", "1002", "SEQUENCIAL_ORDEM_SERVICO", "1002",
         "DESC_OS_FROTAS", "102-CAMINHONETE CABINE DUPLA"},
        {"OS de frota desconhecida", "11", "9999", "SEQUENCIAL_ORDEM_SERVICO", "<null>",
         "DESC_OS_FROTAS", "<null>"},
        {"OS industrial", "12", "1", "NUM_OS_MANUTENCAO_INDUSTRIAL", "1",
         "DESC_OS_MANUTENCAO_INDUSTRIAL", "TROCA DOS ROLAMENTOS DO CILINDRO DA PRENSA"},
        {"OS industrial desconhecida", "12", "77", "NUM_OS_MANUTENCAO_INDUSTRIAL", "<null>",
         "DESC_OS_MANUTENCAO_INDUSTRIAL", "<null>"},
        {"OS industrial vazia", "12", "", "NUM_OS_MANUTENCAO_INDUSTRIAL", "<null>",
         "DESC_OS_MANUTENCAO_INDUSTRIAL", "<null>"},
        {"ordem de produção", "13", "458", "ID_TABELA_PCP", "458", "DESC_ORDEM_PRODUCAO",
         "OP 458 - ESTAMPAGEM DE SUPORTES DE MOTOR"},
        {"ordem de produção de outra empresa", "13", "461", "ID_TABELA_PCP", "<null>",
         "DESC_ORDEM_PRODUCAO", "<null>"},
        {"ordem de produção vazia", "13", "", "ID_TABELA_PCP", "<null>", "DESC_ORDEM_PRODUCAO",
         "<null>"},
        {"documento de integração", "14", "PED-9", "DOCUMENTO_INTEGRACAO", "PED-9", "ID_TABELA_PCP",
         "<null>"},
    };
    // Maps the field under test to its edit. The document edit is the fallback, so a new case with
    // another field name needs its own branch here, or its text would go into the document edit.
    auto campoDoCaso = [](Detalhe& ed, const Caso& c) -> QLineEdit* {
        const QString campo = QString::fromLatin1(c.codigoCampo);
        if (campo == QLatin1String("CODIGO_FUNCIONARIO"))
            return ed.DBEdit4;
        if (campo == QLatin1String("SEQUENCIAL_ORDEM_SERVICO"))
            return ed.DBEdit1;
        if (campo == QLatin1String("NUM_OS_MANUTENCAO_INDUSTRIAL"))
            return ed.DBEdit2;
        if (campo == QLatin1String("ID_TABELA_PCP"))
            return ed.DBEdit7;
        return ed.edtDocumentoIntegracao;
    };
    // One editor serves the whole table, so each case starts from what the one before left in the
    // header. Entering the type first brings up the right panel again.
    novo([&](Detalhe& ed) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            preenche(ed.DBEdit6, QString::fromLatin1(c.tipo));
            QLineEdit* campo = campoDoCaso(ed, c);
            // isHidden looks at the panel's own flag and not at whether the form is on screen. The
            // assertion leaves the lambda at once, since typing into a field whose panel is hidden
            // would prove nothing.
            ASSERT_FALSE(campo->parentWidget()->isHidden());
            // Something else first, so that an empty entry is a change too.
            preenche(campo, QStringLiteral("5"));
            // In "solicitante vazio" the edit goes from 5 to empty, so the expected null code
            // shows that leaving the field empty clears the code, not that it was never filled.
            preenche(campo, QString::fromLatin1(c.digitado));
            EXPECT_EQ(texto(cabecalho(ed, c.codigoCampo)), QString::fromUtf8(c.codigo));
            EXPECT_EQ(texto(cabecalho(ed, c.descricaoCampo)), QString::fromUtf8(c.descricao));
        }
        descarta(ed);
    });
    // Checked once after the editor is done, so it covers the unknown and empty codes too. If it
    // fails, the messages are printed joined by a bar, without telling which case raised them.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

// Which panels a movement type shows, and what leaving the type field clears.
TEST_F(Editor, TheMovementTypeShowsItsPanelsAndClearsWhatItDoesNotAsk) {
    // paineis is read as a set of letters, and an empty string means that no panel may show.
    // campos lists only the header fields worth checking for that case.
    struct Caso {
        const char* nome;
        int requisicao; // an existing requisition holding the earlier choices
        const char* tipo;
        const char* paineis; // F fleet, I industrial, P production, D document
        std::vector<std::pair<const char*, const char*>> campos;
    };
    // Entering the same type again is not a neutral act. Requisition 3 stays on type 13 and still
    // loses production order 459, and requisition 7 stays on 14 and loses its document.
    // Requisition 2 stays on 12 and keeps industrial order 1 with its description, but its
    // sequential 5001 goes to null. An unknown type such as 999 sets the INFORMAR and REQUER flags
    // checked here to 0 and hides all four panels.
    const Caso casos[] = {
        // Requisition 6 is automatic; 2 holds industrial order 1 (sequential 5001), 3
        // production order 459, 7 the integration document PED-000913.
        {"industrial para frota",
         2,
         "11",
         "F",
         {{"NUM_OS_MANUTENCAO_INDUSTRIAL", "<null>"},
          {"DESC_OS_MANUTENCAO_INDUSTRIAL", "<null>"},
          {"SEQUENCIAL_ORDEM_SERVICO", "<null>"},
          {"DESC_OS_FROTAS", "<null>"}}},
        {"industrial de novo",
         2,
         "12",
         "I",
         {{"NUM_OS_MANUTENCAO_INDUSTRIAL", "1"},
          {"DESC_OS_MANUTENCAO_INDUSTRIAL", "TROCA DOS ROLAMENTOS DO CILINDRO DA PRENSA"},
          {"SEQUENCIAL_ORDEM_SERVICO", "<null>"}}},
        {"produção para consumo",
         3,
         "10",
         "",
         {{"ID_TABELA_PCP", "<null>"}, {"DESC_ORDEM_PRODUCAO", "<null>"}}},
        {"produção sem mudar o tipo",
         3,
         "13",
         "P",
         {{"ID_TABELA_PCP", "<null>"}, {"DESC_ORDEM_PRODUCAO", "<null>"}}},
        {"documento para produção",
         7,
         "13",
         "P",
         {{"DOCUMENTO_INTEGRACAO", "<null>"}, {"INFORMAR_ORDEM_PRODUCAO", "1"}}},
        {"documento sem mudar o tipo", 7, "14", "D", {{"DOCUMENTO_INTEGRACAO", "<null>"}}},
        {"tipo desconhecido",
         7,
         "999",
         "",
         {{"DESCRICAO_TIPO_MOVIMENTACAO", "<null>"},
          {"INFORMAR_ORDEM_SERVICO", "0"},
          {"INFORMAR_DOCUMENTO_INTEGRACAO", "0"},
          {"REQUER_OBJETO_CUSTO", "0"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case opens its requisition afresh, because the starting values come from the stored
        // row and not from the case before.
        altera(c.requisicao, [&](Detalhe& ed) {
            preenche(ed.DBEdit6, QString::fromLatin1(c.tipo));
            const QString paineis = QString::fromLatin1(c.paineis);
            // Comparing two booleans checks both directions: with "F" the fleet panel must show
            // and the other three must be hidden, and with "" all four must be hidden.
            EXPECT_EQ(!ed.PnlOrdemServicoFrotas->isHidden(), paineis.contains(u'F'));
            EXPECT_EQ(!ed.PnlOrdemServicoManutencaoIndustrial->isHidden(), paineis.contains(u'I'));
            EXPECT_EQ(!ed.pnlOrdemProducao->isHidden(), paineis.contains(u'P'));
            EXPECT_EQ(!ed.pnlDocumentoIntegracao->isHidden(), paineis.contains(u'D'));
            // A panel must be enabled exactly when it is shown, so a hidden one may not be left
            // enabled.
            for (ui::Panel* p : {ed.PnlOrdemServicoFrotas, ed.PnlOrdemServicoManutencaoIndustrial,
                                 ed.pnlOrdemProducao, ed.pnlDocumentoIntegracao})
                EXPECT_EQ(p->isEnabled(), !p->isHidden()) << p->objectName().toStdString();
            for (const auto& [campo, esperado] : c.campos)
                EXPECT_EQ(texto(cabecalho(ed, campo)), QString::fromUtf8(esperado)) << campo;
            // Requisitions 2, 3 and 7 each serve more than one case, so nothing changed here may
            // reach the table, or the later cases would start from other values.
            descarta(ed);
        });
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

// Leaving the type field looks the fleet order up again even when the type has not changed. The
// test damages the header behind the widgets' back, enters type 11 a second time and expects the
// header to be put right.
TEST_F(Editor, AFleetTypeRevalidatesTheFleetOrderAndFocusesIt) {
    novo([&](Detalhe& ed) {
        preenche(ed.DBEdit4, QStringLiteral("7"));
        preenche(ed.DBEdit6, QStringLiteral("11"));
        preenche(ed.DBEdit1, QStringLiteral("1003"));
        // These two writes go straight to the dataset and so skip the exit steps. They plant a
        // mixed state: an industrial number beside fleet order 1003, and a fleet order without its
        // description.
        ed.MainTable->fieldByName(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")).setAsFloat(3);
        ed.MainTable->fieldByName(QStringLiteral("DESC_OS_FROTAS")).clear();
        // The same type as before, so what follows comes from leaving the field and not from a new
        // value: 1003 is kept, its description is looked up again and the planted industrial
        // number 3 is dropped.
        preenche(ed.DBEdit6, QStringLiteral("11"));
        EXPECT_EQ(texto(cabecalho(ed, "SEQUENCIAL_ORDEM_SERVICO")), QStringLiteral("1003"));
        // The description names the vehicle and not the order: 1002 gives the same text in the
        // first table. That is why the code is checked separately above.
        EXPECT_EQ(texto(cabecalho(ed, "DESC_OS_FROTAS")),
                  QStringLiteral("102-CAMINHONETE CABINE DUPLA"));
        EXPECT_EQ(texto(cabecalho(ed, "NUM_OS_MANUTENCAO_INDUSTRIAL")), QStringLiteral("<null>"));
        // The type's exit step puts the focus on the order it asks for, so the user can type the
        // number at once.
        EXPECT_EQ(uitest::focused(), ed.DBEdit1);

        // An industrial type then drops the fleet order and shows its own panel.
        preenche(ed.DBEdit6, QStringLiteral("12"));
        EXPECT_TRUE(ed.PnlOrdemServicoFrotas->isHidden());
        EXPECT_FALSE(ed.PnlOrdemServicoManutencaoIndustrial->isHidden());
        EXPECT_EQ(texto(cabecalho(ed, "SEQUENCIAL_ORDEM_SERVICO")), QStringLiteral("<null>"));
        EXPECT_EQ(texto(cabecalho(ed, "DESC_OS_FROTAS")), QStringLiteral("<null>"));
        descarta(ed);
    });
}

// The sequential of an industrial order is no fleet order, even where a fleet order has
// the same number.
TEST_F(Editor, AnIndustrialOrderIsNotTakenForAFleetOrderOfTheSameSequential) {
    // The row gives fleet order 5001 the same number as the industrial sequential held by
    // requisition 2. Without it a fleet lookup of 5001 would find nothing and clear the field
    // anyway, and the test would pass without proving the point. It has to be in place before the
    // type is changed.
    executa(QStringLiteral("INSERT INTO TAVRO_FRO.ORDEM_SERVICO (SEQUENCIAL_ORDEM_SERVICO, "
                           "CODIGO_EMPRESA, CODIGO_EQUIPAMENTO, DESCRICAO, DATA_ABERTURA) VALUES "
                           "(5001, 3, 101, 'MESMO NÚMERO', SYSDATE)"));
    altera(2, [&](Detalhe& ed) {
        // Makes sure the requisition really starts with 5001, so that the null expected later
        // shows a clearing and not a field that was empty all along.
        ASSERT_EQ(texto(cabecalho(ed, "SEQUENCIAL_ORDEM_SERVICO")), QStringLiteral("5001"));
        preenche(ed.DBEdit6, QStringLiteral("11"));
        EXPECT_EQ(texto(cabecalho(ed, "SEQUENCIAL_ORDEM_SERVICO")), QStringLiteral("<null>"));
        EXPECT_EQ(texto(cabecalho(ed, "DESC_OS_FROTAS")), QStringLiteral("<null>"));
        descarta(ed);
    });
}

// A production order, an integration document or the other kind of service order chosen
// under an earlier type is not saved with the requisition.
TEST_F(Editor, AChangeOfTypeSavesNothingOfTheEarlierType) {
    // campoNovo is the object name of the edit to fill, or null when the new type asks for
    // nothing. colunas is an SQL expression, so one case can check several columns as a single
    // text.
    struct Caso {
        int requisicao;
        const char* tipo;
        const char* campoNovo; // the field the new type asks for, and its value
        const char* valorNovo;
        const char* colunas; // read back from the table
        const char* esperado;
    };
    // NVL turns a null column into "-", which makes a cleared value visible in the result. For
    // requisition 3, "-/PED-77" means that production order 459 is gone and the new document is
    // stored; for requisition 7, "458/-" is the reverse.
    const Caso casos[] = {
        {3, "14", "edtDocumentoIntegracao", "PED-77",
         "NVL(TO_CHAR(ID_TABELA_PCP),'-') || '/' || NVL(DOCUMENTO_INTEGRACAO,'-')", "-/PED-77"},
        {7, "13", "DBEdit7", "458",
         "NVL(TO_CHAR(ID_TABELA_PCP),'-') || '/' || NVL(DOCUMENTO_INTEGRACAO,'-')", "458/-"},
        {2, "10", nullptr, nullptr, "NVL(TO_CHAR(SEQUENCIAL_ORDEM_SERVICO),'-')", "-"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.requisicao);
        // The year is looked up by number before the edit, because the closing check finds the row
        // by year and number together.
        const int anoRequisicao =
            valor(QStringLiteral("SELECT ANO_REQUISICAO FROM TAVRO_MAT.REQUISICAO WHERE "
                                 "NUMERO_REQUISICAO = %1")
                      .arg(c.requisicao))
                .toInt();
        altera(c.requisicao, [&](Detalhe& ed) {
            preenche(ed.DBEdit6, QString::fromLatin1(c.tipo));
            if (c.campoNovo)
                preenche(uitest::find<QLineEdit>(&ed, QString::fromLatin1(c.campoNovo)),
                         QString::fromLatin1(c.valorNovo));
            // This test ends with a save, unlike the others that discard, because what matters is
            // what reaches the table.
            uitest::click(ed.B_Grava);
        });
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        // Reads the table itself and not the editor's dataset, so a value cleared on screen but
        // still stored would be caught. The column expression is put in first, so it must not
        // contain a percent marker of its own, or the later arg calls would fill it.
        EXPECT_EQ(valor(QStringLiteral("SELECT %1 FROM TAVRO_MAT.REQUISICAO WHERE "
                                       "ANO_REQUISICAO = %2 AND NUMERO_REQUISICAO = %3")
                            .arg(QString::fromLatin1(c.colunas))
                            .arg(anoRequisicao)
                            .arg(c.requisicao))
                      .toString(),
                  QString::fromLatin1(c.esperado));
    }
}

// F3 in each code field opens its search; the chosen row's code goes into the field and
// its exit step runs; a cancelled search changes nothing.
TEST_F(Editor, F3SearchesFillTheFieldAndCancelChangesNothing) {
    // dialogo is the name the modal script expects, and it also decides which global search form
    // is asked for its row.
    struct Caso {
        const char* nome;
        const char* tipo;
        const char* campo;
        const char* dialogo;
        const char* colunaBusca; // the column of the row to choose, and its value
        QVariant valorBusca;
        const char* codigoCampo;
        const char* codigo;
        const char* descricaoCampo;
        const char* descricao;
    };
    // colunaBusca is the column heading the search statement gives, such as "Número O.P.", so it
    // must match that alias letter for letter. In the last case F3 is pressed in the document
    // edit, yet the chosen code lands in ID_TABELA_PCP.
    const Caso casos[] = {
        {"solicitante", "10", "DBEdit4", "F_PesquisaGlobal", "Código", 9.0, "CODIGO_FUNCIONARIO",
         "9", "FUNCIONARIO", "LUCIANA MENDES BARBOSA"},
        {"movimentação", "10", "DBEdit6", "F_PesquisaGlobal", "Código", 15.0,
         "CODIGO_TIPO_MOVIMENTACAO", "15", "DESCRICAO_TIPO_MOVIMENTACAO",
         "REQUISIÇÃO COM OBJETO DE CUSTO OBRIGATÓRIO"},
        {"OS de frota", "11", "DBEdit1", "F_PesquisaGlobal5", "Odem Serviço", 1003.0,
         "SEQUENCIAL_ORDEM_SERVICO", "1003", "DESC_OS_FROTAS", "102-CAMINHONETE CABINE DUPLA"},
        {"OS industrial", "12", "DBEdit2", "F_PesquisaGlobal5", "Número O.S.", 3.0,
         "NUM_OS_MANUTENCAO_INDUSTRIAL", "3", "DESC_OS_MANUTENCAO_INDUSTRIAL",
         "MANUTENÇÃO PREVENTIVA DA PONTE ROLANTE"},
        {"ordem de produção", "13", "DBEdit7", "F_PesquisaGlobal5", "Número O.P.", 459.0,
         "ID_TABELA_PCP", "459", "DESC_ORDEM_PRODUCAO", "OP 459 - USINAGEM DE EIXOS 40 MM"},
        {"ordem de produção pelo documento", "13", "edtDocumentoIntegracao", "F_PesquisaGlobal5",
         "Número O.P.", 458.0, "ID_TABELA_PCP", "458", "DESC_ORDEM_PRODUCAO",
         "OP 458 - ESTAMPAGEM DE SUPORTES DE MOTOR"},
    };
    novo([&](Detalhe& ed) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // Entering type 13 again also clears production order 459 chosen by the case before,
            // so the last case starts without one.
            preenche(ed.DBEdit6, QString::fromLatin1(c.tipo));
            if (QLatin1String(c.campo) == QLatin1String("edtDocumentoIntegracao")) {
                // A type that asks for both, so that both fields are at hand.
                ed.MainTable->fieldByName(QStringLiteral("INFORMAR_DOCUMENTO_INTEGRACAO"))
                    .setAsInteger(1);
                // Type 13 shows only the production panel, so the document panel is opened by
                // hand. This has to come after the type is entered, since its exit step would hide
                // the panel again.
                ed.pnlDocumentoIntegracao->setVisible(true);
                ed.pnlDocumentoIntegracao->setEnabled(true);
            }
            auto* campo = uitest::find<QLineEdit>(&ed, QString::fromLatin1(c.campo));
            ASSERT_NE(campo, nullptr);
            // The key press names no target and goes to whatever has the focus, so the field must
            // have it first.
            campo->setFocus();
            const QVariant antes = cabecalho(ed, c.codigoCampo);

            // Cancelled: nothing changes.
            uitest::ModalScript busca;
            // The answer is prepared before the key is pressed, because the search is modal and
            // pressKey does not return until it has been closed.
            busca.then(QString::fromLatin1(c.dialogo), [&](ui::Form& f) {
                uitest::click(uitest::find<ui::SpeedButton>(&f, QStringLiteral("B_Cancela")));
            });
            uitest::pressKey(Qt::Key_F3);
            // Exactly one dialog, the expected one, may have opened.
            EXPECT_EQ(busca.shown(), QStringList{QString::fromLatin1(c.dialogo)});
            EXPECT_EQ(cabecalho(ed, c.codigoCampo), antes);

            // A row chosen.
            busca.then(QString::fromLatin1(c.dialogo), [&](ui::Form& f) {
                // The two search forms are separate global objects, so the query is picked by the
                // dialog's name.
                db::Query* q = QLatin1String(c.dialogo) == QLatin1String("F_PesquisaGlobal")
                                   ? &F_PesquisaGlobal->Query
                                   : &F_PesquisaGlobal5->Query;
                // Moves the query to the wanted row, since OK takes the current one. If the row is
                // missing, the search's SQL is printed to show why.
                ASSERT_TRUE(q->locate(QString::fromUtf8(c.colunaBusca), c.valorBusca))
                    << q->sql().text().toStdString();
                auto* ok = uitest::find<ui::SpeedButton>(&f, QStringLiteral("B_OK"));
                ASSERT_NE(ok, nullptr);
                uitest::click(ok);
            });
            // The focus is set again, as the closed search may have left it elsewhere.
            campo->setFocus();
            uitest::pressKey(Qt::Key_F3);
            EXPECT_EQ(texto(cabecalho(ed, c.codigoCampo)), QString::fromUtf8(c.codigo));
            EXPECT_EQ(texto(cabecalho(ed, c.descricaoCampo)), QString::fromUtf8(c.descricao));
        }
        descarta(ed);
    });
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

// The statements are compared character by character, including double spaces, line breaks and
// aliases, so even a change of layout in the SQL fails here.
TEST_F(Editor, SearchStatementsAreTheHeaderOnes) {
    novo([&](Detalhe& ed) {
        uitest::ModalScript busca;
        auto cancela = [](ui::Form& f) {
            uitest::click(uitest::find<ui::SpeedButton>(&f, QStringLiteral("B_Cancela")));
        };
        // One cancel is queued for each of the two button clicks below; without it the modal
        // search would wait for an answer.
        busca.then(cancela);
        busca.then(cancela);
        uitest::click(ed.b_solicitante);
        // The search form keeps its query after it has closed, so the statement can be read once
        // the click returns. The next button uses the same form and replaces the text.
        EXPECT_EQ(F_PesquisaGlobal->Query.sql().text(),
                  QString::fromUtf8("Select /*PRG# 2051*/  nome \"Nome\", codigo_funcionario "
                                    "\"Código\" from TAVRO_RH.Funcionario\n"
                                    "Where nome like :WordSearch"));
        uitest::click(ed.b_movimentacao);
        EXPECT_EQ(F_PesquisaGlobal->Query.sql().text(),
                  QString::fromUtf8("select /*PRG# 2051*/ Descricao \"Descrição\", "
                                    "codigo_tipo_movimentacao \"Código\" from "
                                    "tavro_mat.tipo_movimentacao \n"
                                    " WHERE classificacao = 'R' and operacao = 'S' and Descricao "
                                    "like :wordsearch  \n"
                                    "   order by Descricao "));
        // The code is the second column selected, after the description, and that is the one the
        // search must hand back.
        EXPECT_EQ(F_PesquisaGlobal->ResultField, 2);
        EXPECT_TRUE(F_PesquisaGlobal->WordSearch);
        // The production order search filters on the header's date, written into the SQL as
        // day/month/year text, so the expected statement is built from the same field and holds on
        // whatever day the test runs.
        const QString data = ed.MainTable->fieldByName(QStringLiteral("DATA"))
                                 .asDateTime()
                                 .date()
                                 .toString(QStringLiteral("dd/MM/yyyy"));
        EXPECT_EQ(ed.sqlPesquisaOrdemProducao(),
                  QString::fromUtf8(" SELECT t.id_tabela_pcp \"Número O.P.\"        ,t.descricao "
                                    "\"Descrição O.P.\"        ,t.data_programacao \"Data "
                                    "Programação\"    FROM tavro_pcp.tabela_pcp t   WHERE "
                                    "t.codigo_empresa = 1    AND t.data_programacao = '") +
                      data +
                      QStringLiteral("'    AND t.situacao <> 'C'   ORDER BY t.id_familia DESC, "
                                     "t.id_tabela_pcp "));
        // This search has no date filter: it lists the company's orders that are still open,
        // newest first.
        EXPECT_EQ(ed.sqlPesquisaOrdemServicoManutencaoIndustrial(),
                  QString::fromUtf8(" SELECT os.numero_ordem_servico \"Número O.S.\"        "
                                    ",os.descricao_ordem_servico \"Descrição O.S.\"        "
                                    ",os.Data_Abertura \"Data Abertura\"    FROM "
                                    "tavro_man.ordem_servico os   WHERE os.codigo_empresa = 1    "
                                    "AND os.data_encerramento IS NULL   ORDER BY "
                                    "os.data_abertura DESC "));
        descarta(ed);
    });
}

// Tab runs through the header block, the service order and production order panels, the
// item list and last the integration document.
TEST_F(Editor, TabFollowsTheHeaderThenThePanelsThenTheItemsThenTheDocument) {
    // A type asking for a fleet order, a production order and a document at once.
    executa(QStringLiteral(
        "INSERT INTO TAVRO_MAT.TIPO_MOVIMENTACAO (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, OPERACAO, "
        "CLASSIFICACAO, INFORMAR_ORDEM_SERVICO, ORDEM_SERVICO, INFORMAR_ORDEM_PRODUCAO, "
        "INFORMAR_DOCUMENTO_INTEGRACAO, REQUER_OBJETO_CUSTO) VALUES (30, 'TUDO', 'S', 'R', 1, "
        "'F', 1, 1, 0)"));
    novo([&](Detalhe& ed) {
        preenche(ed.DBEdit6, QStringLiteral("30"));
        // Entering the type may move the focus to a panel, so the walk is started explicitly from
        // the date.
        ed.DBDateEdit1->setFocus();
        // Gives "-" when nothing has the focus, so a lost focus shows up in the compared list and
        // does not crash the test.
        auto nome = [] {
            return uitest::focused() ? uitest::focused()->objectName() : QStringLiteral("-");
        };
        QStringList ordem{nome()};
        // Eight Tabs after the starting field give the nine names compared below.
        for (int i = 0; i < 8; ++i) {
            uitest::pressKey(Qt::Key_Tab);
            ordem << nome();
        }
        // DBEdit2 is absent because type 30 asks for a fleet order, which leaves the industrial
        // panel hidden.
        EXPECT_EQ(ordem, (QStringList{"DBDateEdit1", "DBEdit4", "DBEdit5", "DBEdit3", "DBEdit6",
                                      "DBEdit1", "DBEdit7", "DBGrid1", "edtDocumentoIntegracao"}));
        // The panels stand below the header in this order, each the form's width.
        EXPECT_LT(ed.PnlOrdemServicoFrotas->y(), ed.pnlOrdemProducao->y());
        // On screen the document panel stands below the production one, but in the tab order the
        // item grid comes between them, so position and tab order are checked separately.
        EXPECT_LT(ed.pnlOrdemProducao->y(), ed.pnlDocumentoIntegracao->y());
        EXPECT_EQ(ed.pnlOrdemProducao->width(), ed.width());
        descarta(ed);
    });
}

} // namespace
