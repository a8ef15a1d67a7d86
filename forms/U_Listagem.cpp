/*
 * Turns an on-screen grid into a printable listing and can save that listing as a spreadsheet.
 * MostraListagem picks the listing class for the grid's kind, lets CriaRelatorio choose the rows
 * and then place the columns, sets the title and opens the preview. The rows must be settled
 * before the columns, because each data text takes the listing's dataset when it is added. The
 * save command sits in the preview and works on the same listing object.
 */
#include "forms/U_Listagem.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Spreadsheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grids.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <memory>

namespace {

// Places one grid column on a listing: the header label 10 pixels after the right-most
// element of the column header band (the first at its left edge), the data text under it.
// A column passing the portrait page turns the page once; one passing the landscape page
// is removed again.
bool adicionaColuna(TF_Relatorio_Default& r, report::Band* cabecalho, report::Band* detalhe,
                    const ui::GridColumn& coluna, Qt::Alignment alinhamentoTitulo,
                    Qt::Alignment alinhamentoDado, const QFont& fonteDado) {
    // A negative edge means the band is still empty. With widths 60 and 80 the first column starts
    // at 0 and the second at 70, ending at 150, so a third would start at 160.
    const int borda = cabecalho->rightMostEdge();
    const int esquerda = borda < 0 ? 0 : borda + 10;
    // The count is taken before the label is added, so the first pair gets 0 and a column's label
    // and data text share one number.
    const QString nome = QString::number(cabecalho->elements().size());

    auto titulo = std::make_unique<report::Label>(QStringLiteral("QRLabel_") + nome);
    QString caption = coluna.title;
    // An empty grid title falls back to the field's display label, and then to the field name,
    // which also covers a column with no field.
    if (caption.isEmpty())
        if (const db::Field* f = coluna.field())
            caption = f->displayLabel();
    if (caption.isEmpty())
        caption = coluna.fieldName;
    titulo->caption = caption;
    titulo->autoSize = false;
    titulo->left = esquerda;
    titulo->top = 2;
    titulo->width = coluna.width;
    titulo->height = cabecalho->height - 2;
    titulo->font = report::reportFont(10, true);
    titulo->alignment = alinhamentoTitulo & Qt::AlignHorizontal_Mask;
    report::Label* label = cabecalho->add(std::move(titulo));

    report::DataText* dado = detalhe->addDataText(QStringLiteral("QRDBText_") + nome, r.dataset,
                                                  coluna.fieldName, esquerda, 1, coluna.width);
    dado->height = detalhe->height - 1;
    dado->font = fonteDado;
    dado->alignment = alinhamentoDado & Qt::AlignHorizontal_Mask;

    // Testing for portrait makes this run once per listing, so the footer items are shifted a
    // single time. The page stays in landscape even if the column that caused the turn is then
    // left out.
    if (dado->right() > detalhe->width() && r.orientation == QPageLayout::Portrait) {
        r.orientation = QPageLayout::Landscape;
        for (report::Element* e : std::initializer_list<report::Element*>{r.QRLabel5, r.QRSysData1,
                                                                          r.QRLabel6, r.QRSysData2})
            e->left += kGanhoPaisagem;
    }
    // The width is asked for again because the page may just have turned. Label and data text must
    // go together: a label left behind would still count in rightMostEdge and push later columns
    // to the right.
    if (dado->right() > detalhe->width()) {
        cabecalho->remove(label);
        detalhe->remove(dado);
        return false;
    }
    return true;
}

// The bands both listings add to their frame.
void montaListagem(TF_Relatorio_Default& r, report::Band*& cabecalho, report::Band*& detalhe,
                   report::Line*& linhaRodape, int alturaCabecalho, int alturaDetalhe,
                   int alturaTitulo) {
    r.QRBand2->height = alturaTitulo;
    r.QRShape1->enabled = false;
    r.QRShape2->enabled = false;
    linhaRodape = r.QRBand4->addLine(QStringLiteral("LinhaRodape"), 0);
    cabecalho = r.addBand(QStringLiteral("ColumnHeaderBand1"), report::BandKind::ColumnHeader,
                          alturaCabecalho);
    cabecalho->color = QColor(0xC0, 0xC0, 0xC0);
    detalhe = r.addBand(QStringLiteral("DetailBand1"), report::BandKind::Detail, alturaDetalhe);
    detalhe->color = Qt::white;
}

// Sets the rows a listing of a grid over `daGrade` walks: a forward-only copy of its query,
// opened here and run again at every print, or the grid's own dataset when a copy would not
// show the same rows (or the grid has no open dataset).
void defineLinhas(TF_Relatorio_Default& r, report::Band* detalhe, db::Query* daGrade,
                  std::unique_ptr<db::Query>& copia) {
    // The earlier copy is held here until the function ends. Assigning over copia directly would
    // free it while data texts from a previous build still point at it.
    std::unique_ptr<db::Query> anterior = std::move(copia);
    if (daGrade && daGrade->copyShowsSameRows()) {
        copia = daGrade->unidirectionalCopy();
        // Errors in running the statement surface here, before a column is placed.
        copia->open();
        r.dataset = copia.get();
    } else {
        // With no grid query this stores null, which is the sign CriaRelatorio uses to stop.
        r.dataset = daGrade;
    }
    // Columns of an earlier build read the new rows: the earlier copy goes.
    if (anterior)
        for (const auto& e : detalhe->elements())
            if (auto* dado = dynamic_cast<report::DataText*>(e.get());
                dado && dado->dataset == anterior.get())
                dado->dataset = r.dataset;
}

QString traduz(const char* texto) {
    return QCoreApplication::translate("TF_Listagem", texto);
}

// "Salvar planilha..." of a listing's preview.
void ofereceplanilha(report::Report& listagem) {
    // The command keeps a reference to the listing that stores it, so the listing must stay at the
    // same address while the command can be called.
    listagem.previewCommands.push_back({QStringLiteral("saveSpreadsheet"), "TF_Listagem",
                                        QT_TRANSLATE_NOOP("TF_Listagem", "Salvar planilha..."),
                                        [&listagem](QWidget*) { SalvaPlanilha(listagem); }});
}

// Decides the alignment in TF_Listagem5: these types go to the right, strings included, while the
// other types and columns without a field go to the left.
bool textoOuNumero(const ui::GridColumn& coluna) {
    const db::Field* f = coluna.field();
    if (!f)
        return false;
    switch (f->dataType()) {
    case db::DataType::String:
    case db::DataType::Integer:
    case db::DataType::Float:
    case db::DataType::Date:
    case db::DataType::DateTime:
        return true;
    default:
        return false;
    }
}

} // namespace

TF_Listagem::TF_Listagem() {
    montaListagem(*this, ColumnHeaderBand1, DetailBand1, LinhaRodape, 18, 14, 49);
    ofereceplanilha(*this);
}

TF_Listagem::~TF_Listagem() = default;

bool TF_Listagem::AdicionaColuna(const ui::GridColumn& coluna, Qt::Alignment alinhamentoTitulo,
                                 Qt::Alignment alinhamentoDado) {
    return adicionaColuna(*this, ColumnHeaderBand1, DetailBand1, coluna, alinhamentoTitulo,
                          alinhamentoDado, report::reportFont(9));
}

void TF_Listagem::CriaRelatorio(ui::DBGrid* Grid) {
    defineLinhas(*this, DetailBand1, Grid ? Grid->dataset() : nullptr, copiaDaGrade_);
    // A null Grid also ends here, because defineLinhas was given null for it; the loop below can
    // therefore use Grid unchecked.
    if (!dataset)
        return;
    for (const auto& coluna : Grid->columns())
        if (coluna->visible)
            AdicionaColuna(*coluna, coluna->titleAlignment, coluna->alignment);
}

TF_Listagem5::TF_Listagem5() {
    montaListagem(*this, ColumnHeaderBand1, DetailBand1, LinhaRodape, 20, 17, 66);
    ofereceplanilha(*this);
}

TF_Listagem5::~TF_Listagem5() = default;

bool TF_Listagem5::AdicionaColuna(const ui::GridColumn& coluna) {
    const Qt::Alignment alinhamento = textoOuNumero(coluna) ? Qt::AlignRight : Qt::AlignLeft;
    return adicionaColuna(*this, ColumnHeaderBand1, DetailBand1, coluna, alinhamento, alinhamento,
                          report::reportFont(10));
}

void TF_Listagem5::CriaRelatorio(ui::GridTableView* cxGridTV) {
    defineLinhas(*this, DetailBand1, cxGridTV ? cxGridTV->dataset() : nullptr, copiaDaGrade_);
    if (!dataset)
        return;
    // There is no test of visible here, unlike in the banded overload.
    for (const auto& coluna : cxGridTV->columns())
        AdicionaColuna(*coluna);
}

void TF_Listagem5::CriaRelatorio(ui::BandedTableView* cxGridBDTV) {
    defineLinhas(*this, DetailBand1, cxGridBDTV ? cxGridBDTV->dataset() : nullptr, copiaDaGrade_);
    if (!dataset)
        return;
    for (const auto& coluna : cxGridBDTV->columns())
        if (coluna->visible)
            AdicionaColuna(*coluna);
}

void MostraListagem(ui::DatasetGrid& grid, const QString& titulo) {
    QWidget* janela = grid.window();
    // The kinds are tried in this order and the first match decides. A grid of none of the three
    // kinds shows nothing.
    if (auto* banded = dynamic_cast<ui::BandedTableView*>(&grid)) {
        auto listagem = std::make_unique<TF_Listagem5>();
        listagem->CriaRelatorio(banded);
        listagem->QRLabel1->caption = titulo;
        listagem->title = titulo;
        listagem->preview(janela);
    } else if (auto* tabela = dynamic_cast<ui::GridTableView*>(&grid)) {
        auto listagem = std::make_unique<TF_Listagem5>();
        listagem->CriaRelatorio(tabela);
        listagem->QRLabel1->caption = titulo;
        listagem->title = titulo;
        listagem->preview(janela);
    } else if (auto* dbgrid = dynamic_cast<ui::DBGrid*>(&grid)) {
        auto listagem = std::make_unique<TF_Listagem>();
        listagem->CriaRelatorio(dbgrid);
        listagem->QRLabel1->caption = titulo;
        listagem->title = titulo;
        listagem->preview(janela);
    }
}

void SalvaPlanilha(report::Report& listagem) {
    const QString ods = traduz("Planilha OpenDocument (*.ods)");
    const QString csv = traduz("Texto CSV em UTF-8 (*.csv)");
    // Goes into the dialog as the OpenDocument kind and is compared with the CSV text afterwards
    // to learn the kind chosen.
    QString filtro = ods;
    QString proposto = report::printFilePath(listagem.title);
    // Cuts four characters without looking at them, so it relies on the print path ending in .pdf:
    // Clientes.pdf becomes Clientes and is proposed as Clientes.ods.
    proposto.chop(QStringLiteral(".pdf").size());
    const std::optional<QString> escolhido = ui::dialogs().saveFileName(
        traduz("Salvar planilha"), proposto + QStringLiteral(".ods"), {ods, csv}, filtro);
    if (!escolhido || escolhido->trimmed().isEmpty())
        return;
    // The file gets the extension of its kind: a name typed without one (or with another,
    // such as the database's own file) never lands on a file that is not a spreadsheet.
    QString arquivo = *escolhido;
    report::SheetFormat formato =
        filtro == csv ? report::SheetFormat::Csv : report::SheetFormat::Ods;
    // A typed .ods or .csv wins over the kind chosen in the dialog: lista.csv is written as CSV
    // even under the OpenDocument kind. Another ending is kept and extended, so lista.txt becomes
    // lista.txt.ods. The comparison is in lower case, so LISTA.CSV counts as well.
    const QString sufixo = QFileInfo(arquivo).suffix().toLower();
    if (sufixo == QLatin1String("ods") || sufixo == QLatin1String("csv"))
        formato = report::sheetFormatOf(arquivo);
    else
        arquivo +=
            formato == report::SheetFormat::Ods ? QStringLiteral(".ods") : QStringLiteral(".csv");
    // The busy cursor lives inside the try block, so it is gone before the message appears. Only
    // SpreadsheetError is handled here; other exceptions pass on to the caller.
    try {
        const ui::BusyCursor ocupado;
        report::saveSpreadsheet(listagem, arquivo, formato);
    } catch (const report::SpreadsheetError& e) {
        ui::MessageDlg(e.message(), ui::MsgDlgType::Error, ui::mbOK);
    }
}
