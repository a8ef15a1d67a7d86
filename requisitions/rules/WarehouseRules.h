#pragma once
// The validation of an item's warehouse, without a window: the warehouse is accepted when
// the material has an active stock record there in the chosen company, or when it is a
// central warehouse of the requisition's company holding the material actively.

#include "requisitions/rules/Refusal.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace rules {

// The company the item's warehouse must belong to: the one selected in the browser's
// company list, or, without a selection, the requisition's own.
double empresaEscolhida(const QVariant& selecionada, const QVariant& daRequisicao);

struct Almoxarifado {
    QString nome; // empty when refused
    Outcome recusa;
};
// `empresaCabecalho` and `materialItem` are the header's company and the item's material as
// the statement writes them into its text.
Almoxarifado validaAlmoxarifado(double codigoAlmoxarifado, double codigoEmpresa,
                                double codigoMaterial, const QVariant& empresaCabecalho,
                                const QVariant& materialItem);

// The validation's statement, as sent.
QStringList sqlValidaAlmoxarifado(const QVariant& empresaCabecalho, const QVariant& materialItem);

} // namespace rules
