#pragma once
// "Detalhe da Saída de Material": the modal form in which one requisition is entered or
// changed: its header and the list of its items. The header is the current row of the
// browser's Q_Requisicao, handed over by the open operations of the record edit form;
// every header control is bound to the browser's DS_Requisicao, and the header's save
// rules are that query's before-post step. The items are this form's Q_Item_Requisicao,
// entered and changed in the item editor this form creates; the header is saved before
// the item editor opens, and each item is saved in a transaction of its own.

#include "forms/C_DetailGrid2.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Grids.h"

#include <QPointer>
#include <QStringList>

class TF_Requisicao_Material_Novo;
class TF_Item_Requisicao_Novo;

class TF_Requisicao_Material_Novo_Detalhe : public TF_DetailGrid2 {
    Q_OBJECT
public:
    TF_Requisicao_Material_Novo_Detalhe(QWidget* owner, TF_Requisicao_Material_Novo* browser);
    ~TF_Requisicao_Material_Novo_Detalhe() override;

    // The items of the header's key.
    db::Query Q_Item_Requisicao;
    db::UpdateSql UpdateSQL1;
    ui::DataSource* DS_Item_Requisicao;
    // Group and family of a material.
    db::Query Q_Pesquisa;
    // Whether the current user may delete items of a requisition whose status is "A".
    db::Query Q_Funcionario;

    // True while an item is being added, false after "Modifica" or "Exclui".
    bool adiciona = false;

    ui::ToolButton* ToolButton1;
    ui::SpeedButton* B_Print;

    ui::Panel* Panel1;
    ui::Label* Label_Data;
    ui::DBDateEdit* DBDateEdit1;
    ui::Label* Label_Requisicao;
    ui::DBText* DBText3;
    ui::Label* Label_Barra;
    ui::DBText* DBText4;
    ui::Label* Label_Solicitante;
    ui::DBEdit* DBEdit4;
    ui::SpeedButton* b_solicitante;
    ui::DBText* DBText1;
    ui::Label* Label_Documento;
    ui::DBEdit* DBEdit5;
    ui::Label* Label_Observacoes;
    ui::DBEdit* DBEdit3;
    ui::Label* Label_Movimentacao;
    ui::DBEdit* DBEdit6;
    ui::SpeedButton* b_movimentacao;
    ui::DBText* DBText2;

    ui::Panel* PnlOrdemServicoFrotas;
    ui::Label* Label_OrdemServicoFrotas;
    ui::DBEdit* DBEdit1;
    ui::SpeedButton* b_pesquisaOrdemServicoFrotas;
    ui::DBText* DBText5;
    ui::Panel* PnlOrdemServicoManutencaoIndustrial;
    ui::Label* Label_OrdemServicoManutencaoIndustrial;
    ui::DBEdit* DBEdit2;
    ui::SpeedButton* b_pesquisaOrdemServicoManutencaoIndustrial;
    ui::DBText* DBText6;
    ui::Panel* pnlOrdemProducao;
    ui::Label* Label_OrdemProducao;
    ui::DBEdit* DBEdit7;
    ui::SpeedButton* b_pesquisaOrdemProducao;
    ui::DBText* DBText7;
    ui::Panel* pnlDocumentoIntegracao;
    ui::Label* Label_DocumentoIntegracao;
    ui::DBEdit* edtDocumentoIntegracao;

    ui::Panel* PnlItens;
    ui::Panel* PnlBotoesItens;
    ui::SpeedButton* SpeedButton2;
    ui::SpeedButton* SpeedButton5;
    ui::SpeedButton* b_altera;
    ui::SpeedButton* SpeedButton4;
    ui::DBGrid* DBGrid1;
    // The requisition's total value: the items' values summed as the list shows them.
    ui::Panel* PnlTotal;
    ui::Label* Label_ValorTotal;
    ui::DBSumText* DBValorTotal;

    void retranslateUi() override;
    void FormCreate(QObject* Sender) override;
    void FormDestroy(QObject* Sender);
    void FormShow(QObject* Sender) override;
    void FormActivate(QObject* Sender) override;
    void FormClose(QObject* Sender, ui::CloseAction& Action) override;
    void B_NovoClick(QObject* Sender) override;
    void B_GravaClick(QObject* Sender) override;

    // "Adiciona", "Modifica" and "Exclui" of the item list (buttons, menu entries, double
    // click).
    void SpeedButton2Click(QObject* Sender);
    void b_alteraClick(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    // "E&stoque": the stock consultation of the selected item's material.
    void SpeedButton5Click(QObject* Sender);
    // "&Imprime": the requisition's printout, previewed when it has items.
    void B_PrintClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);

    void Q_Item_RequisicaoAfterOpen(db::Query& DataSet);
    void Q_Item_RequisicaoAfterInsert(db::Query& DataSet);

    // Leaving the requester: its name from the employee register (empty for an unknown
    // code; the save rules refuse it).
    void DBEdit4Exit(QObject* Sender);
    // Leaving the movement type: its description and flags onto the header, the panels it
    // asks for shown and what it does not ask for cleared.
    void DBEdit6Exit(QObject* Sender);
    // Leaving a fleet service order, an industrial service order, a production order (and
    // the integration document): the description, or the code cleared when it has no row.
    void DBEdit1Exit(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void DBEdit7Exit(QObject* Sender);
    // The searches of the code fields: a chosen code goes into its field and the field's
    // exit step runs; a cancelled search changes nothing.
    void b_solicitanteClick(QObject* Sender);
    void b_movimentacaoClick(QObject* Sender);
    void b_pesquisaOrdemServicoFrotasClick(QObject* Sender);
    void b_pesquisaOrdemServicoManutencaoIndustrialClick(QObject* Sender);
    void b_pesquisaOrdemProducaoClick(QObject* Sender);
    // The statements of the service order and production order searches for this header.
    QString sqlPesquisaOrdemServicoFrotas() const;
    QString sqlPesquisaOrdemServicoManutencaoIndustrial() const;
    QString sqlPesquisaOrdemProducao() const;
    // F3 in a code field clicks its search button.
    void DBEdit4KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void DBEdit6KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void DBEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void DBEdit2KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void DBEdit7KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);

    // Whether the current user may requisition the selected item's material (its group
    // and family).
    bool permiteMaterialSelecionado();

    TF_Requisicao_Material_Novo* browser() const;
    TF_Item_Requisicao_Novo* itemEditor() const;

    // The statements of the form, as sent.
    static QStringList sqlItemRequisicao();
    static QStringList sqlPesquisa();
    static QStringList sqlFuncionario();
    static QStringList sqlObjetoCustoSolicitante(const QVariant& funcionario);
    static QStringList sqlPermissaoMaterial();
    static QStringList sqlTipoMovimentacao();
    static QStringList sqlOrdemServicoFrota();
    static QStringList sqlPesquisaSolicitante();
    static QStringList sqlPesquisaMovimentacao();

    // ---- Item save rules (U_Requisicao_Material_Novo_Detalhe_ItemPost.cpp) --------------
    // The before-post step of Q_Item_Requisicao: completes the item's derived values and
    // checks it; a refusal shows its message and aborts silently.
    void Q_Item_RequisicaoBeforePost(db::Query& DataSet);
    // A write of the item refused by the database: a stock guard refusal or an item key
    // taken meanwhile become plain messages and a silent abort; any other error goes on.
    void Q_Item_RequisicaoApplyError(db::Query& DataSet, const db::DatabaseError& Error);
    // The insufficient-stock message with the figures of the stock statement's row, plus
    // `proprio`: what the item being changed issued before from the same stock.
    static QString mensagemEstoqueInsuficiente(const db::Query& estoque, double proprio = 0);
    // The company an item's warehouse must belong to: the one selected in the browser, or
    // without a selection the requisition's own. The one definition for the save rules and
    // the item editor's warehouse step.
    double empresaEscolhida() const;
    // The statements of the save rules, as sent.
    static QStringList sqlRegraUnidade();
    static QStringList sqlRegraConversao();
    static QStringList sqlRegraPermissao();
    static QStringList sqlRegraEmpenhoAtivo();
    static QStringList sqlRegraEmpenhoGrupo();
    static QStringList sqlRegraEmpenhoObjetoCusto(bool comObjetoCusto);
    static QStringList sqlRegraObjetoCustoConta();
    static QStringList sqlRegraContaEmpresa();
    static QStringList sqlRegraEstoque();
    static QStringList sqlRegraBloqueio();
    static QStringList sqlRegraTipoMaterial();
    static QStringList sqlRegraEstoqueAlmoxarifado();
    // ---- End of the item save rules ------------------------------------------------------

private:
    // Shows and enables a panel, or hides and disables it.
    void mostraPainel(ui::Panel* painel, bool mostra);
    // Saves a header being edited and puts it back into edit state.
    void gravaCabecalho();
    // Opens the item list of the header's requisition (none for one not stored yet).
    void abreItens();
    // Puts the focus on the first field, the date, when it can take it.
    void focaData();
    // The next activation of the window is its first since it was shown.
    bool focarAoAtivar_ = false;
    // The header is a requisition generated elsewhere in the suite (AUTOMATICO 1).
    bool cabecalhoAutomatico() const;
    QPointer<TF_Requisicao_Material_Novo> browser_;
    QPointer<TF_Item_Requisicao_Novo> itemEditor_;
    // The commitment column holds accounting accounts (unified chart of accounts).
    bool contaContabil_ = false;
};

// The editor of the browser opened most recently, while it lives.
extern TF_Requisicao_Material_Novo_Detalhe* F_Requisicao_Material_Novo_Detalhe;
