#pragma once
// The common part of the search dialogs that wrap a caller's statement (TF_PesquisaGlobal2
// and TF_PesquisaGlobal5): the statement becomes a derived table between marker lines, a
// search adds one WHERE line built from a column of the result, an operator and a typed
// word (always as a literal), and a title click adds one ORDER BY line. The caller's text
// is never edited.

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"
#include "search/SearchText.h"

#include <QVariant>

namespace search {

class ColumnSearchDialog : public ui::Form {
    Q_OBJECT
public:
    ~ColumnSearchDialog() override;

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
    ui::Label* LabelCampo;
    ui::ComboBox* ComboBox1;
    ui::Label* LabelOperador;
    ui::ComboBox* ComboBox2;
    ui::Label* LabelPalavra;
    ui::Edit* Word_Search;
    ui::RadioButton* RadioMaiuscula;
    ui::RadioButton* RadioMinuscula;
    ui::RadioButton* RadioIdentico;
    ui::DBGrid* DBGrid1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;

    // 1 while the word panel is in use (set by Open).
    int Tag = 0;

    // The comparison text of an operator of the operator list and a word.
    QString Predicado(const QString& operador, const QString& valor) const {
        return predicado(operador, valor);
    }
    // The operator of the operator list's current entry, as Predicado reads it.
    QString operadorEscolhido() const;

    void OK1Click(QObject* Sender);
    void Cancela1Click(QObject* Sender);
    void Pesquisar1Click(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1TitleClick(ui::GridColumn* Column);

    virtual void retranslateUi();

protected:
    // `operadores`: the operator list in its order (the texts Predicado knows).
    ColumnSearchDialog(QWidget* owner, const QStringList& operadores);
    // The button that runs the search; set by the dialog.
    ui::SpeedButton* botaoBusca_ = nullptr;

    // The steps of Open shared by both dialogs; `ordem` is the initial ORDER BY entry or
    // empty.
    QVariant abre(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString& ordem);
    // Runs the word search: replaces the WHERE line and opens the query.
    void pesquisa();
    // Column list entries the dialog leaves out after filling it (none here).
    virtual void ajustaColunas() {}
    // After each opening of the query.
    virtual void depoisDeAbrir() {}
    // After a search has opened the query.
    virtual void depoisDaBusca() {}
    void abreQuery();
    void changeEvent(QEvent* event) override;

private:
    QStringList operadores_;
};

} // namespace search
