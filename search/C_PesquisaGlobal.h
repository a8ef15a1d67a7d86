#pragma once
// TF_PesquisaGlobal: the search dialog most code fields use. The caller writes a SELECT
// into the dialog's Query (its column aliases are the titles the user sees, and with word
// search a condition such as "nome like :WordSearch"), sets ResultField and WordSearch and
// calls Open, which returns the value of column ResultField of the chosen row, or Null
// when the user cancels. The word the user types becomes the :WordSearch pattern; a click
// on a title sorts by that column, a second click on it sorts descending.
//
// One instance, F_PesquisaGlobal, is created when the module loads and shared by every
// caller.

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"

#include <QVariant>

#include <vector>

class TF_PesquisaGlobal : public ui::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal() override;

    db::Query Query;
    ui::DataSource* DataSource1;

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Bevel* Bevel_Panel;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::SpeedButton* B_Tabela; // kept invisible; it has no function
    ui::Panel* Panel1;
    ui::Edit* Word_Search;
    ui::Label* Label1;
    ui::RadioButton* RadioButton1;
    ui::RadioButton* RadioButton2;
    ui::RadioButton* RadioButton3;
    ui::SpeedButton* B_Pesquisa;
    ui::DBGrid* DBGrid1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Pesquisar2;

    // 1-based position of the result column Open returns.
    int ResultField = 2;
    // Whether the word panel is shown and :WordSearch is set.
    bool WordSearch = true;
    // Every column value of the row chosen at the last OK.
    std::vector<QVariant> Results;

    // Shows the dialog; the value of column ResultField of the chosen row after OK, Null
    // after Cancel, Esc, closing the window or OK on an empty list.
    QVariant Open();
    // Column `index` (1-based) of the row chosen at the last OK; Null outside the range.
    QVariant GetResults(int index) const;

    // The :WordSearch pattern of a typed word for the chosen matching mode.
    QString padraoPalavra(const QString& palavra) const;
    // Sets the query for the words typed: one word (or another mode than "Conteúdo") sets
    // :WordSearch to its pattern on the caller's statement as it is; several words in
    // "Conteúdo" each must appear, in any order: the longest goes to :WordSearch, every other
    // one into a condition on the searched column's alias outside the caller's statement,
    // bound as a parameter of its own.
    void aplicaPalavras(const QString& texto);

    void FormShow(QObject* Sender);
    void B_PesquisaClick(QObject* Sender);
    void Pesquisar1Click(QObject* Sender);
    void Pesquisar2Click(QObject* Sender);
    void OK1Click(QObject* Sender);
    void Cancela1Click(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1TitleClick(ui::GridColumn* Column);

    void retranslateUi();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The statement as the caller and the title clicks left it, without the wrapping of a
    // search for several words; read on show.
    QStringList base_;
    bool envolvido_ = false;
    // Puts `linhas` into the query, the extra words' conditions outside it when there are any.
    void montaSql(const QStringList& linhas, const QStringList& extras);
    QStringList extras_;
};

// Sorts `grid`'s query by `column`, toggling between ascending and descending on repeated
// clicks; keeps the statement's condition and parameter values. A statement the database
// rejects after the rewrite is reported as "Erro no filtro!" and the previous one is put
// back.
void OrdenaGridPorColuna(ui::DatasetGrid* grid, ui::GridColumn* column);
// The statement text OrdenaGridPorColuna makes of `statement` for a click on `fieldName`.
QString ordenaTextoPorColuna(const QString& statement, const QString& fieldName);

extern TF_PesquisaGlobal* F_PesquisaGlobal;
