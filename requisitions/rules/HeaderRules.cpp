/*
 * Checks a requisition header before it is saved and fills in the values a manual issue is stored
 * with. checaCabecalho works through its checks in a fixed order on the struct it is given and
 * returns the first refusal, or std::nullopt when the header may be saved; showing the message is
 * left to the caller. Database lookups confirm the requester, the movement type and an industrial
 * service order. Checks and writes are interleaved, so their order matters: the company, for
 * instance, is set before the service order lookup that filters by it.
 */
#include "requisitions/rules/HeaderRules.h"

#include "platform/db/Query.h"
#include "platform/db/SqlLiteral.h"
#include "session/U_Funcoes_Banco.h"

#include <QCoreApplication>
#include <QDateTime>

namespace rules {

namespace {

// The messages are the browser's, whose query the header is: their translations are filed
// under it.
QString tr(const char* texto) {
    return QCoreApplication::translate("TF_Requisicao_Material_Novo", texto);
}

// An empty flag counts as off: null, 0 and 2 give false, 1 gives true.
bool vale1(const QVariant& v) {
    return db::hasValue(v) && v.toDouble() == 1;
}

QString texto(const QVariant& v) {
    return db::hasValue(v) ? v.toString() : QString();
}

Refusal informacao(const QString& mensagem, Field campo = Field::None) {
    return Refusal{mensagem, Kind::Information, campo, {}};
}
Refusal erro(const QString& mensagem, Field campo = Field::None) {
    return Refusal{mensagem, Kind::Error, campo, {}};
}
// The warning box of a missing order: "Atenção!" over what is missing and what to do.
Refusal atencao(const QString& linha2, const QString& linha3) {
    // The three parts go into one text separated by carriage returns, so whoever shows or compares
    // it must expect '\r' and not a line feed.
    return Refusal{tr("Atenção!") + u'\r' + linha2 + u'\r' + linha3, Kind::Warning, Field::None,
                   tr("Atenção")};
}

} // namespace

Outcome checaCabecalho(HeaderFields& cab, const HeaderContext& ctx) {
    if (!db::hasValue(cab.data))
        return informacao(tr("O campo data deve ser preenchido!"));
    // The stock it issues is valued at this date: one the suite cannot value would post the
    // items at cost 0 without a word.
    const QDateTime data = cab.data.toDateTime();
    if (!DataValorizavel(data.date()))
        return informacao(MensagemDataForaDoIntervalo(data.toString(QStringLiteral("dd/MM/yyyy"))),
                          Field::Date);
    if (!db::hasValue(cab.codigoFuncionario))
        return informacao(tr("O campo solicitante deve ser preenchido!"));

    {
        db::Query q;
        q.sql().add(QStringLiteral(" SELECT t.CODIGO_FUNCIONARIO "));
        q.sql().add(QStringLiteral("   FROM tavro_rh.funcionario t "));
        q.sql().add(QStringLiteral("  WHERE t.CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO "));
        q.paramByName(QStringLiteral("CODIGO_FUNCIONARIO"))
            .setAsFloat(cab.codigoFuncionario.toDouble());
        q.open();
        if (q.isEmpty())
            return erro(tr("Solicitante não cadastrado, por favor informe o "
                           "solicitante novamente ! "),
                        Field::Requester);
    }

    if (!db::hasValue(cab.codigoTipoMovimentacao))
        return informacao(tr("O campo Movimentação deve ser preenchido!"));

    {
        db::Query q;
        q.sql().add(QStringLiteral(" SELECT /*PRG# 2050*/ t.codigo_tipo_movimentacao, t.operacao, "
                                   "t.classificacao, t.informar_documento_integracao "));
        q.sql().add(QStringLiteral("   FROM tavro_mat.tipo_movimentacao t "));
        q.sql().add(
            QStringLiteral("  WHERE t.codigo_tipo_movimentacao = :codigo_tipo_movimentacao "));
        q.paramByName(QStringLiteral("codigo_tipo_movimentacao"))
            .setAsFloat(cab.codigoTipoMovimentacao.toDouble());
        q.open();
        if (q.isEmpty())
            return erro(tr("Tipo Movimentação não cadastrada ! "));
        // The row is known to exist here. Operation is judged before classification, so a type
        // that fails both is refused for its operation.
        if (q.fieldByName(QStringLiteral("operacao")).asString() != QLatin1String("S"))
            return erro(tr("ATENÇÃO: Deve ser informada um tipo de movimentação de "
                           "operação = \"Saída\" ! "));
        if (q.fieldByName(QStringLiteral("classificacao")).asString() != QLatin1String("R"))
            return erro(tr("ATENÇÃO: Deve ser informada um tipo de movimentação com "
                           "classificação = \"Requisição\" ! "));
        const db::Field& informa = q.fieldByName(QStringLiteral("informar_documento_integracao"));
        const bool informaDocumento = !informa.isNull() && informa.asFloat() == 1;
        // A document of blanks counts as missing, and an empty flag as not asking for one.
        if (informaDocumento && texto(cab.documentoIntegracao).trimmed().isEmpty())
            return erro(tr("ATENÇÃO: Deve ser informado o Documento Integração! "));
        // Drops a document left from another movement type, which would otherwise be stored with a
        // type that does not ask for it.
        if (!informaDocumento)
            cab.documentoIntegracao = QVariant();
    }

    // A manual issue is served when it is saved.
    cab.autorizante = QStringLiteral("DOCUMENTO");
    cab.atendida = 1;
    cab.tipoRequisicao = QStringLiteral("M");
    cab.codigoEmpresa = ctx.empresaSelecionada;

    if (!vale1(cab.informarOrdemServico)) {
        cab.sequencialOrdemServico = QVariant();
        cab.descOsManutencaoIndustrial = QVariant();
        cab.descOsFrotas = QVariant();
    } else {
        // For kind "I" the typed number is resolved to the order's key within the company; for
        // other kinds the key already in the field is taken as it stands.
        if (texto(cab.ordemServico) == QLatin1String("I")) {
            const QVariant sequencial = BuscaValor(
                QStringLiteral("TAVRO_MAN.ORDEM_SERVICO"),
                QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), QStringLiteral("NUMERO_ORDEM_SERVICO"),
                QStringLiteral("CODIGO_EMPRESA = ") + db::sqlNumber(cab.codigoEmpresa),
                cab.numOsManutencaoIndustrial);
            if (db::hasValue(sequencial)) {
                cab.sequencialOrdemServico = sequencial;
            } else {
                // An unknown number also drops the old key, so that the test below refuses it
                // instead of saving the order found before.
                cab.sequencialOrdemServico = QVariant();
                cab.descOsManutencaoIndustrial = QVariant();
            }
        }
        if (!db::hasValue(cab.sequencialOrdemServico))
            return atencao(tr("Ordem de Serviço não Informada!"),
                           tr("Informe a Ordem de Serviço, ou escolha uma "
                              "Movimentação que não exija esta informação!"));
    }

    // Comes after the service order, so a type asking for both reports the service order first.
    if (vale1(cab.informarOrdemProducao) && !db::hasValue(cab.idTabelaPcp))
        return atencao(tr("Ordem de Produção não Informada!"),
                       tr("Informe a Ordem de Produção, ou escolha uma "
                          "Movimentação que não exija esta informação!"));
    return std::nullopt;
}

} // namespace rules
