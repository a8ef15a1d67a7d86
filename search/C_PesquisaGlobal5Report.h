#pragma once
// TF_PesquisaGlobal5Report: the search dialog of the family that can return several rows.
// The caller fills parametrosPesquisa (its statement, the column to return, preselected
// column and operator, the name of an active-flag column, multi-selection) and calls Open,
// which returns the values of the chosen rows, or none after Cancel. Like
// TF_PesquisaGlobal5 it searches by column, operator and word and accepts a lone match at
// once; it can also show a check-box column for choosing many rows and filter and colour
// rows by their active flag. The check marks live in the client cache only.
//
// One instance, F_PesquisaGlobal5Report, is created when the module loads; it lives until
// the module is unloaded.

#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"
#include "search/SearchText.h"

#include <QStringList>
#include <QVariant>

#include <memory>

struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3; // "Contendo"
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public ui::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    db::Query Query;
    db::UpdateSql UPD_Query;
    ui::DataSource* DataSource1;

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Bevel* Bevel_Panel;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::SpeedButton* B_Localiza;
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
    ui::Panel* pnlAtivo;
    ui::CheckBox* chkAtivos;
    ui::CheckBox* chkInativos;
    ui::Panel* pnlMultiplasSelecao;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_InverterSelecao;
    ui::GridTableView* cxGrid1DBTableView1;
    ui::GridColumn* grdColunSelecionado;
    ui::GridColumn* grdAtivo;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;

    int Tag = 0;

    // The chosen rows' values of column ResultField, as texts; none after Cancel, closing
    // or a failure. The record parametrosPesquisa is reset in every case.
    std::unique_ptr<QStringList> Open();
    void LimpaParametros();
    QString Predicado(const QString& operador, const QString& valor) const {
        return search::predicado(operador, valor);
    }
    void PreparaConsulta();

    void FormShow(QObject* Sender);
    void B_LocalizaClick(QObject* Sender);
    void Localizar1Click(QObject* Sender);
    void Word_SearchChange(QObject* Sender);
    void cxGrid1DBTableView1DblClick(QObject* Sender);
    void cxGrid1DBTableView1CustomDrawCell(QObject* Sender, ui::DrawCellArgs& Cell);
    void b_SelecionarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    void b_InverterSelecaoClick(QObject* Sender);

    void retranslateUi();

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class Marca { Todos, Nenhum, Inverte };
    void marca(Marca como);
    void alternaMarca();
    bool multipla_ = false;
    int colunaAtivo_ = -1;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
