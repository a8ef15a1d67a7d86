#pragma once
// "Item da Saída": the modal form in which one item of a requisition is entered or changed.
// It edits the current row of the requisition editor's Q_Item_Requisicao through the
// record edit cycle; every control is bound to the editor's DS_Item_Requisicao, so the
// form holds no copy of the item. The editor creates one instance and reuses it for every
// item.
//
// What the form holds so far: its fields (material, warehouse, quantity and unit) and the
// state the editor sets before each opening. The lookups and exit steps of the material,
// unit, quantity, warehouse, commitment, cost object and asset belong here too and join
// the form as its own steps; the item's save rules stay the before-post step of the
// editor's item query.

#include "forms/C_DetailGrid2.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"

#include <QPointer>
#include <QVariant>

class TF_Requisicao_Material_Novo_Detalhe;

class TF_Item_Requisicao_Novo : public TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Item_Requisicao_Novo(QWidget* owner, TF_Requisicao_Material_Novo_Detalhe* editor);
    ~TF_Item_Requisicao_Novo() override;

    // 1 when the company works with a unified chart of accounts, else 0; read at every
    // opening.
    int plano_contas_unificado = 0;
    // Warehouse default state; the requisition editor resets the first two before each
    // opening.
    bool setouAlmoxarifado = false;
    QVariant codigoAlmoxarifado;
    QVariant codigoAlmoxarifadoAnt;

    ui::Panel* Panel1;
    ui::Label* Label_Material;
    ui::DBEdit* DBEdit1;
    ui::SpeedButton* b_material;
    ui::DBText* DBText1;
    ui::Label* Label_Almoxarifado;
    ui::DBEdit* DBEdit4;
    ui::SpeedButton* b_almoxarifado;
    ui::DBText* DBText3;
    ui::Label* Label_Quantidade;
    ui::DBEdit* DBEdit2;
    ui::Label* Label_Unidade;
    ui::DBEdit* DBEdit11;

    void retranslateUi() override;
    void FormShow(QObject* Sender) override;

    TF_Requisicao_Material_Novo_Detalhe* editor() const;

private:
    QPointer<TF_Requisicao_Material_Novo_Detalhe> editor_;
};

// The item editor of the requisition editor opened most recently, while it lives.
extern TF_Item_Requisicao_Novo* F_Item_Requisicao_Novo;
