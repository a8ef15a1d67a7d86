#pragma once
// "Saída de Materiais": the list of a company's manual material requisitions, filtered by
// served status and coloured by it, from which the storekeeper creates, alters or deletes
// a requisition in the editor. The header record the editor works on is this window's
// Q_Requisicao, so the header's defaults for a new requisition and its save rules live
// here, as handlers of that query.

#include "forms/C_EntryGrid2.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Grids.h"

#include <QPointer>

class TF_Requisicao_Material_Novo_Detalhe;

class TF_Requisicao_Material_Novo : public TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_Requisicao_Material_Novo(QWidget* owner = nullptr);
    ~TF_Requisicao_Material_Novo() override;

    // True while the editor works on a requisition created with New, false for one opened
    // with Alter.
    bool novo = false;

    db::Query Q_Requisicao;
    db::UpdateSql UpdateSQL1;
    db::Query Q_Empresa;
    ui::DataSource* DS_Requisicao;
    ui::DataSource* DS_Empresa;

    ui::Panel* Panel1;
    ui::SpeedButton* b_executa;
    ui::Label* Label1;
    ui::CheckBox* CheckBox1;
    ui::CheckBox* CheckBox2;
    ui::Label* Label2;
    ui::DBLookupComboBox* Combo_Empresa;
    ui::DBGrid* DBGrid1;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void Altera1Click(QObject* Sender) override;
    // New, Alter and Delete, told apart by the clicked control.
    void B_NovoClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void DBGrid1DrawColumnCell(QObject* Sender, ui::DrawCellArgs& Cell);
    void b_executaClick(QObject* Sender);
    void Combo_EmpresaClick(QObject* Sender);
    void Q_RequisicaoAfterInsert(db::Query& DataSet);
    void Q_RequisicaoBeforePost(db::Query& DataSet);
    // Gives a new requisition the next free number when its own was stored meanwhile.
    void numeroLivre(db::Query& DataSet);
    void retranslateUi() override;
    // The filter lists every field of the requisition statement by its label.
    QString RotuloCampo(const QString& campo) const override;

    // The company selected in the company list (codigo_empresa of its current row); null
    // when the list is closed or empty.
    QVariant empresaSelecionada() const;

    // 1 when the current database user may alter requisitions, else 0.
    int permiteAlterarRequisicao();

    // The statements of the window, as sent.
    static QStringList sqlRequisicao();
    static QStringList sqlEmpresa();
    static QStringList sqlNumeroUsado();
    static QStringList sqlPermiteAlterarRequisicao();

private:
    // The editor this browser created; it goes with the browser. Made on the first New, Alter
    // or Delete: a storekeeper who only looks at the list never pays for building it.
    QPointer<TF_Requisicao_Material_Novo_Detalhe> detalhe_;
    bool detalheFeito_ = false;
    TF_Requisicao_Material_Novo_Detalhe* detalhe();
};

// The browser opened most recently, while it lives.
extern TF_Requisicao_Material_Novo* F_Requisicao_Material_Novo;
