#pragma once
// The save rules of a requisition header, without a window: date, requester, movement type
// (an issue of the requisition class, with its integration document when it asks for one),
// service order and production order, in their fixed order, and the values a manual issue
// is saved with (served, by document, manual, of the chosen company).

#include "requisitions/rules/Refusal.h"

#include <QVariant>

namespace rules {

// The header's fields the rules read and write (a null QVariant is an empty field).
struct HeaderFields {
    QVariant data;
    QVariant codigoFuncionario;
    QVariant codigoTipoMovimentacao;
    QVariant documentoIntegracao;
    QVariant informarOrdemServico;
    QVariant ordemServico;
    QVariant numOsManutencaoIndustrial;
    QVariant sequencialOrdemServico;
    QVariant descOsManutencaoIndustrial;
    QVariant descOsFrotas;
    QVariant informarOrdemProducao;
    QVariant idTabelaPcp;
    // Written.
    QVariant autorizante;
    QVariant atendida;
    QVariant tipoRequisicao;
    QVariant codigoEmpresa;
};

struct HeaderContext {
    // The company selected in the browser (null when none is): the requisition's company.
    QVariant empresaSelecionada;
};

// The first refusal, or none with the saved values written. What a step writes stays
// written when a later step refuses.
Outcome checaCabecalho(HeaderFields& cabecalho, const HeaderContext& contexto);

} // namespace rules
