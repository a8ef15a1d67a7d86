#pragma once
// The printed form of one material requisition: the header's date, requester, document and
// notes with the column titles at the top of every page, one line per item (material, cost
// object, warehouse, typed quantity and unit, quantity in the material's unit, value) and
// the number of items after the last one. It reads the editor's item dataset and the
// browser's header row as they are; it changes neither.

#include "forms/U_Relatorio_Default.h"

namespace db {
class Query;
}

class TF_Imprime_Requisicao_Manual : public TF_Relatorio_Default {
public:
    // `itens`: the items to print, one line each; `cabecalho`: the requisition header, read
    // from its current row.
    TF_Imprime_Requisicao_Manual(db::Query* itens, db::Query* cabecalho);

    report::Band* ColumnHeaderBand1;
    report::Band* DetailBand1;
    report::Band* SummaryBand1;
    report::CountExpression* QRExpr1; // "COUNT" of the item lines
};
