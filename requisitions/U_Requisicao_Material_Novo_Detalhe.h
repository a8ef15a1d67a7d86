#pragma once
// "Detalhe da Saída de Material": the modal form in which a requisition's header is
// entered or changed. The header is the current row of the browser's Q_Requisicao, handed
// over by the open operations of the record edit form; every control is bound to the
// browser's DS_Requisicao, and the header's save rules are that query's before-post step.

#include "forms/C_DetailGrid2.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"

#include <QPointer>

class TF_Requisicao_Material_Novo;

class TF_Requisicao_Material_Novo_Detalhe : public TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Requisicao_Material_Novo_Detalhe(QWidget* owner, TF_Requisicao_Material_Novo* browser);
    ~TF_Requisicao_Material_Novo_Detalhe() override;

    ui::Panel* Panel1;
    ui::Label* Label_Data;
    ui::DBDateEdit* DBDateEdit1;
    ui::Label* Label_Requisicao;
    ui::DBText* DBText3;
    ui::Label* Label_Barra;
    ui::DBText* DBText4;
    ui::Label* Label_Solicitante;
    ui::DBEdit* DBEdit4;
    ui::DBText* DBText1;
    ui::Label* Label_Documento;
    ui::DBEdit* DBEdit5;
    ui::Label* Label_Observacoes;
    ui::DBEdit* DBEdit3;
    ui::Label* Label_Movimentacao;
    ui::DBEdit* DBEdit6;
    ui::DBText* DBText2;

    void retranslateUi() override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, ui::CloseAction& Action) override;
    void B_NovoClick(QObject* Sender) override;
    void B_GravaClick(QObject* Sender) override;
    // Leaving the requester: its name from the employee register (empty for an unknown
    // code; the save rules refuse it).
    void DBEdit4Exit(QObject* Sender);
    // Leaving the movement type: its description and flags onto the header.
    void DBEdit6Exit(QObject* Sender);

    TF_Requisicao_Material_Novo* browser() const;

private:
    QPointer<TF_Requisicao_Material_Novo> browser_;
};

// The editor of the browser opened most recently, while it lives.
extern TF_Requisicao_Material_Novo_Detalhe* F_Requisicao_Material_Novo_Detalhe;
