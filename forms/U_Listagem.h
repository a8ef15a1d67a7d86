#pragma once
// Column listings: a printable list of an on-screen grid's columns and rows with no report
// designed for it. TF_Listagem lists a plain data grid, TF_Listagem5 a grid suite table view
// or banded view. Columns are placed side by side 10 pixels apart with their on-screen
// widths; the first column that does not fit the portrait page turns it to landscape (once),
// and a column that fits neither is left out, a later narrower one taking its place.
//
// A listing walks a forward-only copy of the grid's query (the same statement and parameter
// values, run again at every print), so printing any number of rows holds one at a time
// and leaves the grid's rows and current record as they were. When the copy would not show
// what the grid shows (changes not yet saved, a record being edited, calculated fields)
// the listing reads the grid's own dataset.

#include "forms/U_Relatorio_Default.h"

#include <memory>

namespace db {
class Query;
}

namespace ui {
class BandedTableView;
class DBGrid;
class DatasetGrid;
class GridColumn;
class GridTableView;
} // namespace ui

// How far the footer's right-hand items move when the page turns to landscape.
constexpr int kGanhoPaisagem = 328;

class TF_Listagem : public TF_Relatorio_Default {
public:
    TF_Listagem();

    report::Band* ColumnHeaderBand1;
    report::Band* DetailBand1;
    report::Line* LinhaRodape; // drawn on top of the footer band

    // Builds the listing from the grid's visible columns; a grid without a dataset leaves
    // the frame without columns.
    void CriaRelatorio(ui::DBGrid* Grid);

    ~TF_Listagem() override;

protected:
    // Adds one column with the given alignments; returns false when it was left out.
    bool AdicionaColuna(const ui::GridColumn& coluna, Qt::Alignment alinhamentoTitulo,
                        Qt::Alignment alinhamentoDado);

private:
    std::unique_ptr<db::Query> copiaDaGrade_; // the rows printed, when the grid's are not
};

class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
    TF_Listagem5();

    report::Band* ColumnHeaderBand1;
    report::Band* DetailBand1;
    report::Line* LinhaRodape;

    // A table view prints every column, hidden ones included; a banded view only the
    // visible ones.
    void CriaRelatorio(ui::GridTableView* cxGridTV);
    void CriaRelatorio(ui::BandedTableView* cxGridBDTV);

    ~TF_Listagem5() override;

protected:
    bool AdicionaColuna(const ui::GridColumn& coluna);

private:
    std::unique_ptr<db::Query> copiaDaGrade_;
};

// "Salvar planilha..." of a listing's preview: asks where, then writes the rows the listing
// prints under its column titles as an OpenDocument spreadsheet or a CSV in UTF-8, by the kind
// chosen; a file that cannot be written is said in a message, nothing else changes.
void SalvaPlanilha(report::Report& listagem);

// The browse form's Print: the listing that fits the grid's kind, titled `titulo`, in the
// print preview; the listing is freed afterwards, also when building or previewing fails.
void MostraListagem(ui::DatasetGrid& grid, const QString& titulo);
