// The header save rules on their own, without a window: the header's fields and the chosen
// company in, the first refusal (message, kind, field, box title) or the values a manual
// issue is saved with out, against the demo database on both engines.

#include "platform/db/SqlLiteral.h"
#include "requisitions/rules/HeaderRules.h"
#include "session/U_Funcoes_Banco.h"
#include "tests/requisitions/RequisitionFixture.h"

#include <QDateTime>

#include <functional>

namespace {

using HeaderRulesAlone = reqtest::OnBothEngines<reqtest::DemoDatabase>;
// Ties the alias to the engine parameter, so each TEST_P on it below runs against both databases
// and has to hold on either.
ON_BOTH_ENGINES(HeaderRulesAlone);

// A header of requester 1 on movement type 10, dated today: what the demo accepts.
rules::HeaderFields cabecalho() {
    rules::HeaderFields c;
    // The day is read at run time and set to midnight, so the header carries a date without a time
    // of day.
    c.data = QDateTime(QDate::currentDate(), QTime(0, 0));
    c.codigoFuncionario = 1;
    c.codigoTipoMovimentacao = 10;
    return c;
}

// Each case starts from the accepted header and spoils one aspect of it, so the refusal that comes
// back can be put down to that change alone.
TEST_P(HeaderRulesAlone, TheFirstRefusalSaysWhatAndWhere) {
    using rules::Field;
    using rules::Kind;
    struct Caso {
        const char* nome;
        // Edits the header in place. The cases pass generic lambdas, which std::function
        // instantiates for HeaderFields.
        std::function<void(rules::HeaderFields&)> muda;
        // A QString and not a literal, because the date case builds its text at run time with
        // MensagemDataForaDoIntervalo.
        QString mensagem;
        Kind kind;
        // Only the out-of-range date and the unknown requester name a field; the other refusals
        // are expected to carry Field::None.
        Field field;
        bool caixa; // a message box titled "Atenção" instead of the message dialog
    };
    const Caso casos[] = {
        {"no date", [](auto& c) { c.data = QVariant(); },
         QString::fromUtf8("O campo data deve ser preenchido!"), Kind::Information, Field::None,
         false},
        {"a date the suite cannot value",
         [](auto& c) { c.data = QDateTime(QDate(1899, 12, 31), QTime(0, 0)); },
         MensagemDataForaDoIntervalo(QStringLiteral("31/12/1899")), Kind::Information, Field::Date,
         false},
        {"no requester", [](auto& c) { c.codigoFuncionario = QVariant(); },
         QString::fromUtf8("O campo solicitante deve ser preenchido!"), Kind::Information,
         Field::None, false},
        {"unknown requester", [](auto& c) { c.codigoFuncionario = 99999; },
         QString::fromUtf8("Solicitante não cadastrado, por favor informe o solicitante "
                           "novamente ! "),
         Kind::Error, Field::Requester, false},
        {"no movement type", [](auto& c) { c.codigoTipoMovimentacao = QVariant(); },
         QString::fromUtf8("O campo Movimentação deve ser preenchido!"), Kind::Information,
         Field::None, false},
        {"unknown movement type", [](auto& c) { c.codigoTipoMovimentacao = 99; },
         QString::fromUtf8("Tipo Movimentação não cadastrada ! "), Kind::Error, Field::None, false},
        {"an entry", [](auto& c) { c.codigoTipoMovimentacao = 1; },
         QString::fromUtf8("ATENÇÃO: Deve ser informada um tipo de movimentação de operação = "
                           "\"Saída\" ! "),
         Kind::Error, Field::None, false},
        {"an issue that is no requisition", [](auto& c) { c.codigoTipoMovimentacao = 20; },
         QString::fromUtf8("ATENÇÃO: Deve ser informada um tipo de movimentação com "
                           "classificação = \"Requisição\" ! "),
         Kind::Error, Field::None, false},
        {"integration document missing",
         [](auto& c) {
             // Type 14 is the one that asks for the document here. Three spaces are refused just
             // like no value, so blank text does not satisfy the rule.
             c.codigoTipoMovimentacao = 14;
             c.documentoIntegracao = QStringLiteral("   ");
         },
         QString::fromUtf8("ATENÇÃO: Deve ser informado o Documento Integração! "), Kind::Error,
         Field::None, false},
        {"industrial service order not found",
         [](auto& c) {
             // The movement type stays 10, so it is this flag that makes the order compulsory. A
             // number was given, but 987654 must match no order in the demo data; the refusal then
             // uses the "não Informada" text.
             c.informarOrdemServico = 1;
             c.ordemServico = QStringLiteral("I");
             c.numOsManutencaoIndustrial = 987654;
         },
         QString::fromUtf8("Atenção!\rOrdem de Serviço não Informada!\rInforme a Ordem de "
                           "Serviço, ou escolha uma Movimentação que não exija esta "
                           "informação!"),
         Kind::Warning, Field::None, true},
        {"production order missing", [](auto& c) { c.informarOrdemProducao = 1; },
         QString::fromUtf8("Atenção!\rOrdem de Produção não Informada!\rInforme a Ordem de "
                           "Produção, ou escolha uma Movimentação que não exija esta "
                           "informação!"),
         Kind::Warning, Field::None, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh header for each case: checaCabecalho takes it by reference and can write to it,
        // so a shared one would carry changes into the next case.
        rules::HeaderFields h = cabecalho();
        c.muda(h);
        const rules::Outcome r = rules::checaCabecalho(h, rules::HeaderContext{1});
        // Stops the whole test when a header is accepted by mistake, since the lines below
        // dereference the optional. The trace above tells which case it was.
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, c.mensagem);
        EXPECT_EQ(r->kind, c.kind);
        EXPECT_EQ(r->field, c.field);
        // Also checks the opposite: a refusal meant for the message dialog must have an empty
        // title.
        EXPECT_EQ(r->title, c.caixa ? QString::fromUtf8("Atenção") : QString());
    }
}

TEST_P(HeaderRulesAlone, AnAcceptedHeaderIsAServedManualIssueOfTheChosenCompany) {
    rules::HeaderFields h = cabecalho();
    h.documentoIntegracao = QStringLiteral("NF 123"); // not asked for by type 10: dropped
    h.sequencialOrdemServico = 5;                     // no service order asked for: dropped
    h.descOsFrotas = QStringLiteral("OS 5");
    // Differs on purpose from company 2 in the context, so that reading 2 afterwards proves the
    // chosen company replaced the header's own.
    h.codigoEmpresa = 1;
    // An empty outcome means accepted. The call must come before the checks below, because it
    // clears and fills the fields of h itself.
    ASSERT_FALSE(rules::checaCabecalho(h, rules::HeaderContext{2}).has_value());
    EXPECT_FALSE(h.documentoIntegracao.isValid());
    EXPECT_FALSE(h.sequencialOrdemServico.isValid());
    EXPECT_FALSE(h.descOsFrotas.isValid());
    EXPECT_EQ(h.autorizante.toString(), QStringLiteral("DOCUMENTO"));
    EXPECT_EQ(h.atendida.toInt(), 1);
    EXPECT_EQ(h.tipoRequisicao.toString(), QStringLiteral("M"));
    EXPECT_EQ(h.codigoEmpresa.toInt(), 2);

    // An industrial service order of the company takes its sequential number.
    const QVariant numero = valor(QStringLiteral(
        "SELECT MIN(NUMERO_ORDEM_SERVICO) FROM TAVRO_MAN.ORDEM_SERVICO WHERE CODIGO_EMPRESA = 1"));
    // MIN over no rows yields one null row, so without this guard a demo without orders for
    // company 1 would show up as a puzzling refusal further down.
    ASSERT_TRUE(db::hasValue(numero));
    rules::HeaderFields os = cabecalho();
    os.codigoTipoMovimentacao = 12;
    os.informarOrdemServico = 1;
    os.ordemServico = QStringLiteral("I");
    os.numOsManutencaoIndustrial = numero;
    // The context names company 1, the same one the number was read from, so that the order can be
    // found.
    ASSERT_FALSE(rules::checaCabecalho(os, rules::HeaderContext{1}).has_value());
    // The sequential number was never set on the header; the rule has to look it up from the order
    // number. Comparing as doubles keeps the check independent of the numeric type each engine's
    // driver returns.
    EXPECT_EQ(os.sequencialOrdemServico.toDouble(),
              valor(QStringLiteral("SELECT SEQUENCIAL_ORDEM_SERVICO FROM TAVRO_MAN.ORDEM_SERVICO "
                                   "WHERE CODIGO_EMPRESA = 1 AND NUMERO_ORDEM_SERVICO = %1")
                        .arg(numero.toDouble()))
                  .toDouble());
}

} // namespace
