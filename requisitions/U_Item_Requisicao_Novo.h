#pragma once
// "Item da Saída": the modal form in which one item of a requisition is entered or changed.
// It edits the current row of the requisition editor's Q_Item_Requisicao through the
// record edit cycle; every control is bound to the editor's DS_Item_Requisicao, so the
// form holds no copy of the item. The editor creates one instance and reuses it for every
// item.
//
// The form's steps live in files named after what they hold: the form, its opening,
// "Novo" and closing here; the material, unit, quantity, stock panel and storage address
// in U_Item_Requisicao_Novo_Material.cpp; the warehouse proposal, lookup and validation in
// U_Item_Requisicao_Novo_Almoxarifado.cpp; the charging fields (commitment or account,
// cost object, asset) in a file of their own. The item's save rules stay the before-post
// step of the editor's item query, which calls ValidaAlmoxarifado.

#include "forms/C_DetailGrid2.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Grids.h"
#include "requisitions/rules/ItemRules.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class TF_Requisicao_Material_Novo_Detalhe;

class TF_Item_Requisicao_Novo : public TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Item_Requisicao_Novo(QWidget* owner, TF_Requisicao_Material_Novo_Detalhe* editor);
    ~TF_Item_Requisicao_Novo() override;

    // 1 when the company works with a unified chart of accounts, else 0; read at every
    // opening by lePlanoContas, before the form is shown.
    int plano_contas_unificado = 0;
    // Reads plano_contas_unificado from the configuration; a setting that is missing or no
    // number raises, and the form must then not open (it would work in a guessed mode).
    void lePlanoContas();
    // Warehouse default state; the requisition editor resets the first two before each
    // opening.
    bool setouAlmoxarifado = false;
    QVariant codigoAlmoxarifado;
    QVariant codigoAlmoxarifadoAnt;

    // The material with its latest block type.
    db::Query Q_Verifica;
    // Whether a material is blocked (the colours of the material lookup).
    db::Query Q_Bloqueado;
    // Whether the movement type asks for an asset.
    db::Query Q_INFORMAR_EQUIPAMENTO;
    // The header's movement type asks for an asset: INFORMAR_EQUIPAMENTO of its row, read at
    // the opening (the asset panel shows it).
    bool movimentacaoExigeBem() const;
    // Physical stock, reserved and available quantity of the item's material in its
    // warehouse.
    db::Query Q_PosicaoEstoque;
    ui::DataSource* DS_PosicaoEstoque;

    ui::Panel* Panel1;
    ui::Label* Label_Material;
    ui::DBEdit* DBEdit1;
    ui::SpeedButton* b_material;
    ui::DBText* DBText1;
    ui::Label* Label_Almoxarifado;
    ui::DBEdit* DBEdit4;
    ui::SpeedButton* b_almoxarifado;
    ui::DBText* DBText3;
    ui::Label* Label_Endereco;
    ui::DBText* DBText9;
    ui::Panel* pnlEquipamento;
    ui::Label* Label_Bem;
    ui::DBEdit* edtBem;
    ui::SpeedButton* b_equipamento;
    ui::DBText* DBText6;
    ui::Panel* pnlEncargos; // commitment, cost object, quantity: below the optional asset
    ui::Label* Label8;
    ui::DBEdit* DBEdit6;
    ui::SpeedButton* b_empenho;
    ui::DBText* DBText8;
    ui::Label* Label_ObjetoCusto;
    ui::DBEdit* DBEdit3;
    ui::SpeedButton* b_objeto_custo;
    ui::DBText* DBText2;
    ui::Label* Label_Quantidade;
    ui::DBEdit* DBEdit2;
    ui::Label* Label_Unidade;
    ui::DBEdit* DBEdit11;
    ui::SpeedButton* b_unidade;
    ui::Label* Label_QuantidadePrincipal;
    ui::DBText* DBText4;
    ui::DBText* DBText7;
    ui::Label* Label_Valor;
    ui::DBText* DBText5;
    ui::GroupBox* gbPosicaoEstoque;
    ui::Label* Label_EstoqueFisico;
    ui::DBText* DBText10;
    ui::Label* Label_Reservado;
    ui::DBText* DBText11;
    ui::Label* Label_Disponivel;
    ui::DBText* DBText12;
    ui::Panel* pnlPosicaoEstoqueOFF;
    ui::Label* Label_PosicaoOFF1;
    ui::Label* Label_PosicaoOFF2;

    void retranslateUi() override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, ui::CloseAction& Action) override;
    void B_NovoClick(QObject* Sender) override;

    // Leaving the material: block check, name and unit, default unit, the user's permission
    // on its group and family, the warehouse proposal, the group's single commitment, the
    // stock panel and the storage address.
    void DBEdit1Exit(QObject* Sender);
    // Leaving the quantity or the unit: the quantity in the material's own unit and its
    // value at the average cost.
    void DBEdit2Exit(QObject* Sender);
    // Quantities are NUMBER(15,3): the refusal of one the column cannot hold, naming the
    // field as the form labels it; empty text when it fits.
    static QString quantidadeNaoCabe(double quantidade, const QString& campo);
    // Leaving the warehouse: checked against the material's stock records and the
    // company's central warehouses, then validated.
    void DBEdit4Exit(QObject* Sender);
    void b_materialClick(QObject* Sender);
    void b_unidadeClick(QObject* Sender);
    void b_almoxarifadoClick(QObject* Sender);
    // The cell drawing of the material lookup: blocked materials in red.
    void CorGridPesquisa(QObject* Sender, ui::DrawCellArgs& Cell);
    // F3 in a code field clicks its lookup button.
    void CampoKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);

    // The stock panel: with `mostra` and both material and warehouse known, their figures;
    // else the placeholder.
    void AtualizaPosicaoEstoque(bool mostra);
    // The storage address of the item's material in its warehouse.
    void AtualizaEnderecoAlmoxarifado();
    // Proposes the warehouse of `Material` in company `Empresa` and writes it into the item.
    void verificaAlmoxarifado(double Material, double Empresa);
    // The warehouse's name when the item may be issued from it; empty text after an error
    // message otherwise. The item save rules call it too.
    QString ValidaAlmoxarifado(double codigo_almoxarifado, double codigo_empresa,
                               double codigo_material);

    TF_Requisicao_Material_Novo_Detalhe* editor() const;

    // The statements of the form, as sent.
    static QStringList sqlVerifica();
    static QStringList sqlBloqueado();
    static QStringList sqlInformarEquipamento();
    static QStringList sqlPosicaoEstoque();
    static QStringList sqlPesquisaMaterial();
    static QStringList sqlPesquisaUnidade();
    static QStringList sqlUnidadePadrao();
    static QStringList sqlConversao();
    static QStringList sqlNomeAlmoxarifado();
    // The warehouse lookup, with the material and the header's company written in.
    static QStringList sqlPesquisaAlmoxarifado(const QVariant& material, const QVariant& empresa);
    static QStringList sqlAlmoxarifadoDigitado();
    static QStringList sqlEnderecoAlmoxarifado();

    // ---- Charging fields: commitment or account, cost object, asset ----------------------
    // Their steps live in U_Item_Requisicao_Novo_Conta.cpp; the controls above are laid out
    // here.
    // The cost object of an asset.
    db::Query Q_ObjCusto;
    // The account settings of a commitment for the header's company (unified chart); it
    // stays open after verifica_conta_contabil, whose row the item save rules read.
    db::Query Q_ContaContabil;
    // Refreshes Q_ContaContabil for the commitment and applies the account's cost-object
    // rule to the item: filled in or cleared and locked, or open.
    void verifica_conta_contabil(double codigo_empenho);
    // Shows an account's rule on the cost object field: locked when the account fills or
    // clears it, open otherwise.
    void mostraRegraObjetoCusto(rules::RegraObjetoCusto regra);
    // Leaving the commitment (or account): description, active, allowed for the material.
    void DBEdit6Exit(QObject* Sender);
    void b_empenhoClick(QObject* Sender);
    // Leaving the cost object: active, assigned to the requester, allowed for the
    // commitment or the account.
    void DBEdit3Exit(QObject* Sender);
    void b_objeto_custoClick(QObject* Sender);
    // Leaving the asset: found and active; its cost object replaces the item's.
    void edtBemExit(QObject* Sender);
    void b_equipamentoClick(QObject* Sender);
    // The charging fields' steps on their controls (construction), and their state for an
    // opening: the cost object open again, or locked by a changed item's account.
    void ligaEncargos();
    void abreEncargos();
    // The statements of the charging fields, as sent.
    static QStringList sqlObjCusto();
    static QStringList sqlContaContabil();
    static QStringList sqlEmpenhoAtivo();
    static QStringList sqlEmpenhosPermitidos(bool unificado);
    static QStringList sqlBem();
    static QStringList sqlPesquisaBem();
    static QStringList sqlObjetoCusto(bool unificado, bool porConta, bool folha);
    static QStringList sqlPesquisaObjetoCusto(bool unificado, bool porConta, bool folha,
                                              const QString& funcionario, const QString& empresa);
    static QStringList sqlGrupoObjetoEmpenho();

private:
    // Locked: lookup disabled, edit read-only in the menu colour; else open.
    void travaObjetoCusto(bool travado);
    // Cost objects of any employee record of the requester's person (payroll in use).
    static bool usaFolhaPagamento();

public:
    // ---- End of the charging fields ------------------------------------------------------

private:
    // The item record (the editor's Q_Item_Requisicao) and the requisition header (the
    // browser's Q_Requisicao).
    db::Query* item() const;
    db::Query* cabecalho() const;
    bool itemEmEdicao() const;
    bool itemNovo() const;
    // A field of the header; Null without an open header.
    QVariant valorCabecalho(const char* campo) const;
    // The company the item's warehouse must belong to (the requisition editor's
    // empresaEscolhida; the header's company without an editor).
    double empresaSelecionada() const;
    // Locks or opens a control: disabled and in the menu colour, or enabled in the window
    // colour.
    static void trava(QWidget* controle, bool aberto);

    // The material for which the warehouse default was last worked out; 0 after every
    // opening and after "Novo".
    int codigoMaterial = 0;
    // The proposal of verificaAlmoxarifado with the material's own warehouse already read
    // (null pointer: read it here).
    void propoeAlmoxarifado(double Material, double Empresa, const QVariant* almoxarifadoMaterial);
    // The database user, asked once per opening.
    QString usuarioAtual();
    QString usuario_;
    // Set when leaving the warehouse asked for the material first.
    bool avisouMaterial_ = false;
    // Block state per material, asked once per opening of the material lookup.
    QHash<double, bool> bloqueados_;

    QPointer<TF_Requisicao_Material_Novo_Detalhe> editor_;
};

// The item editor of the requisition editor opened most recently, while it lives.
extern TF_Item_Requisicao_Novo* F_Item_Requisicao_Novo;
