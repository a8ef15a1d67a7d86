#pragma once
// TF_FiltroGlobal ("Filtro"): the filter builder of the browse form. The user composes a
// selection criterion with buttons and pick lists (or types it) and a sort order; OK checks
// the resulting statement against the database (a run that returns no rows) and hands it
// back. The browse form creates one for each use, feeds it the previous filter's state,
// runs it shown or hidden and reads the results back.
//
// Values typed into the value boxes become literals of the selected field's type; the
// criterion box itself is free text, but whatever it holds can only ever make the one
// SELECT that wraps the browse form's statement: the database rejects anything else and
// the dialog reports it.

#include "forms/C_EntryGrid2.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QListWidgetItem;

#include <vector>

class TF_FiltroGlobal : public ui::Form, public IFiltroGlobal {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal(QWidget* owner = nullptr);
    ~TF_FiltroGlobal() override;

    // SQL_MAINTABLE and CONDICAO_EXTRA come from IFiltroGlobal.
    QString ResultCommand;
    int ParametersCount = 0;

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Bevel* Bevel_Panel;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::PageControl* PageControl1;
    ui::TabSheet* TabSheet1;
    ui::Label* Label1;
    ui::ListBox* ListFieldWhere;
    ui::Label* Label2;
    ui::Memo* MemoWhere;
    ui::SpeedButton* SpeedButton1;
    ui::SpeedButton* SpeedButton2;
    ui::GroupBox* GroupBox1;
    ui::SpeedButton* SpeedButton3;
    ui::SpeedButton* SpeedButton6;
    ui::SpeedButton* SpeedButton14;
    ui::SpeedButton* SpeedButton16;
    ui::SpeedButton* SpeedButton13;
    ui::SpeedButton* SpeedButton15;
    ui::SpeedButton* SpeedButton7;
    ui::SpeedButton* SpeedButton11;
    ui::SpeedButton* SpeedButton10;
    ui::SpeedButton* SpeedButton12;
    ui::SpeedButton* SpeedButton9;
    ui::SpeedButton* SpeedButton8;
    ui::SpeedButton* SpeedButton4;
    ui::SpeedButton* SpeedButton5;
    ui::TabSheet* TabSheet2;
    ui::Label* Label3;
    ui::ListBox* ListFieldOrder;
    ui::Label* Label4;
    ui::ListBox* ListFieldOrderSelect;
    ui::SpeedButton* B_adiciona;
    ui::SpeedButton* B_Remove;
    ui::CheckBox* ckDesc;
    db::Query Query1;

    // Shows the dialog (Oculto false) or runs its OK step at once (Oculto true) on the
    // browse query `MainTable`; returns the statement to use: ResultCommand after OK, the
    // query's current text after Cancel. A criterion the database rejects stops a hidden
    // run with the silent abort after its message.
    QString Filtro(db::Query* MainTable, bool Oculto) override;
    // The parameters of the browse query as they were when Filtro started.
    std::vector<Parametro> ParametersValues() const override { return parametros_; }

    // The text a comparison button appends (title of the value box, operator); empty when
    // nothing is appended.
    QString Expressao(const QString& titulo, const QString& operador);
    // The text a pattern button appends: 1 "Iniciado por", 2 "Contendo", 3 "Finalizado por".
    QString ExpressaoLike(int opcao);

    void setCriterio(const QString& criterio) override { MemoWhere->setPlainText(criterio); }
    void setOrdem(const QStringList& ordem) override;
    QString criterio() const override { return MemoWhere->toPlainText(); }
    QStringList ordem() const override;

    void B_OKClick(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);
    void SpeedButton2Click(QObject* Sender);
    void SpeedButton12Click(QObject* Sender);
    void B_adicionaClick(QObject* Sender);
    void B_RemoveClick(QObject* Sender);

    void retranslateUi();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The selected field's value as an SQL literal of its type; a value its type cannot
    // take is refused with a message and the silent abort.
    QString FormataValor(const QString& valor);
    // Writes each descending entry of the order text as the quoted name followed by desc.
    static QString AjustaOrdenacao(const QString& ordem);
    void acrescenta(const QString& texto);
    QString campoSelecionado() const;
    QString rotulo(const QString& campo) const;
    // Lists a field (or an order entry "NAME desc") by its label, keeping the entry.
    void acrescentaCampo(ui::ListBox* lista, const QString& entrada);
    // The field name or order entry an item stands for.
    static QString campoDe(const QListWidgetItem* item);

    db::Query* MTable = nullptr;
    QString StrWhere;
    std::vector<Parametro> parametros_;
};

// The chosen order as comma text: an entry with a blank, a control character, a double
// quote or a comma between double quotes (inner double quotes doubled).
QString textoVirgulas(const QStringList& entries);

// True once the filter builder is the browse form's filter dialog (set at load).
extern bool FiltroGlobal_Registrado;
