#pragma once
// TF_EntryGrid2: the base of the list ("browse") windows. A tool bar and a pop-up menu with
// New, Alter, Delete, Filter, Print and Leave; the user's insert/update/delete permissions
// switch New, Alter and Delete; a click on a grid title sorts by that column (the database
// sorts: the statement is rewritten, rows are never sorted in memory); the filter dialog
// rewrites the main query; Print lists the grid's columns.
//
// A descendant sets MainTable (and optionally MainTableFiltro and one of Grid, cxGridTV,
// cxGridBandTV) in its creation handler, gives B_Novo, B_Altera and B_Exclui their click
// handlers, binds its grid's title click to OnCliqueTitulo, and runs the base FormShow first
// in its own.

#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// The filter dialog as the browse form drives it. The filter builder provides the real
// dialog by registering a factory (setFiltroGlobalFactory); until one is registered the
// Filter command has nothing to show and changes nothing.
class IFiltroGlobal {
public:
    // One parameter of the filter query as it was before the call: its value, name and
    // data type.
    struct Parametro {
        QVariant valor;
        QString nome;
        db::DataType tipo = db::DataType::Unknown;
    };

    virtual ~IFiltroGlobal() = default;

    // What the browse form hands over before the call.
    QString SQL_MAINTABLE;
    QString CONDICAO_EXTRA;
    // The label a field is listed by, in the session's language; the field's name stays
    // what the criteria and the order are written with. Empty: fields are listed by name.
    std::function<QString(const QString& campo)> rotuloCampo;
    virtual void setCriterio(const QString& criterio) = 0; // text of the criteria box
    virtual void setOrdem(const QStringList& ordem) = 0;   // the chosen-order list
    // Shows the dialog (oculto false) or applies the last criteria at once (oculto true) on
    // `query`; returns the complete statement to run (the query's current text when the
    // user cancels).
    virtual QString Filtro(db::Query* query, bool oculto) = 0;
    // What the browse form reads back after the call.
    virtual std::vector<Parametro> ParametersValues() const = 0;
    virtual QString criterio() const = 0;
    virtual QStringList ordem() const = 0;
};
using FiltroGlobalFactory = std::function<std::unique_ptr<IFiltroGlobal>(QWidget* owner)>;
// Registers the filter dialog; an empty factory removes it. Returns the previous one.
FiltroGlobalFactory setFiltroGlobalFactory(FiltroGlobalFactory factory);

// The column listing of a grid: builds it for `grid` (a plain data grid, a table view or a
// banded view), titles it `titulo` and shows its print preview. The listings of
// forms/U_Listagem.h by default; an empty function makes Print do nothing.
using ListagemPreview = std::function<void(ui::DatasetGrid& grid, const QString& titulo)>;
ListagemPreview setListagemPreview(ListagemPreview preview);

// The current user's permission flags, read from the server: each is true when its function
// returns 1 (null counts as 0). Database errors propagate.
struct PermissoesUsuario {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
PermissoesUsuario LePermissoesUsuario();

class TF_EntryGrid2 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_EntryGrid2(QWidget* owner = nullptr);
    ~TF_EntryGrid2() override;

    QString SQL_INICIAL_Filtro;
    QString ULTIMO_CRITERIO_Filtro;
    QString ULTIMO_ORDER_BY_Filtro;
    QString ULTIMA_CONDICAO_EXTRA;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    db::Query* MainTableFiltro = nullptr;
    ui::DBGrid* Grid = nullptr;
    ui::GridTableView* cxGridTV = nullptr;
    ui::BandedTableView* cxGridBandTV = nullptr;
    db::Query* MainTable = nullptr;

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Bevel* Bevel_Panel;
    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Altera;
    ui::SpeedButton* B_Exclui;
    ui::SpeedButton* B_Filtro;
    ui::SpeedButton* B_Print;
    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Novo1;
    ui::MenuItem* Altera1;
    ui::MenuItem* Exclui1;
    ui::MenuItem* N1;
    ui::MenuItem* Filtro1;
    ui::MenuItem* Imprime1;
    ui::MenuItem* N2;
    ui::MenuItem* Sair1;
    ui::MenuItem* N3;
    ui::MenuItem* Permisses1;

    void SetMaintableFiltro(db::Query* Query) { MainTableFiltro = Query; }
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
    // Applies the last filter again with `Condicao` as the extra condition, without
    // showing the dialog.
    void AplicaFiltro(const QString& Condicao);
    // Reloads the current row of MainTable from the database; `pChaveUnica` names its
    // unique key column. Nothing is written to the database.
    void AtualizaValueFields(const QString& pChaveUnica);

    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    virtual void FormDestroy(QObject* Sender);
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
    virtual void B_SairClick(QObject* Sender);
    virtual void B_FiltroClick(QObject* Sender);
    virtual void B_PrintClick(QObject* Sender);
    virtual void B_AlteraClick(QObject* Sender);
    virtual void B_ExcluiClick(QObject* Sender);
    virtual void Novo1Click(QObject* Sender);
    virtual void Altera1Click(QObject* Sender);
    virtual void Exclui1Click(QObject* Sender);
    virtual void Filtro1Click(QObject* Sender);
    virtual void Imprime1Click(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);
    // Sorts the grid by the clicked column; a second click on the same column sorts
    // descending, a third ascending again.
    virtual void OnCliqueTitulo(ui::GridColumn* Column);
    // The label the filter lists a field of MainTableFiltro by: the title of the grid column
    // showing it, or its name. A descendant with fields of its own to name replaces it.
    virtual QString RotuloCampo(const QString& campo) const;

    // Captions and hints in the active language; descendants add their own texts.
    virtual void retranslateUi();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Runs the filter dialog (shown or hidden) and applies its result.
    void executaFiltro(const QString& condicaoExtra, bool oculto);
};

// The statement text that sorts `statement` by `fieldName`, toggling the direction when the
// statement already sorts ascending by it. The result's lines are returned.
QStringList ordenaPorColuna(const QStringList& statement, const QString& fieldName);
