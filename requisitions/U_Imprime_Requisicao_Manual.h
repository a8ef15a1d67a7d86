#pragma once
// The printed form of one material requisition: the header's date, requester, document and
// notes with the column titles at the top of every page, one line per item (material, cost
// object, warehouse, typed quantity and unit, quantity in the material's unit, value), the
// number of items and the total value after the last one, and the requester's and the
// storekeeper's signature lines at the foot of the last page. It reads the editor's item dataset
// and the browser's header row as they are; it changes neither.

#include "forms/U_Relatorio_Default.h"
#include "platform/db/Query.h"

#include <QStringList>

class TF_Imprime_Requisicao_Manual : public TF_Relatorio_Default {
public:
    // `itens`: the items to print, one line each; `cabecalho`: the requisition header, read
    // from its current row.
    TF_Imprime_Requisicao_Manual(db::Query* itens, db::Query* cabecalho);

    report::Band* ColumnHeaderBand1;
    report::Band* DetailBand1;
    report::Band* SummaryBand1;
    report::CountExpression* QRExpr1; // "COUNT" of the item lines
    report::Band* SummaryBand2;
    report::SumExpression* QRExpr2; // the items' values summed
    report::Band* BandAssinaturas;  // at the foot of the last page
    // The name the storekeeper who issued the requisition signs with.
    db::Query Q_Almoxarife;
    static QStringList sqlAlmoxarife();
};
