/*
 * Builds and runs the editor window of one material requisition: header fields above, the list of
 * its items below. The header controls are bound to the browser's data source, while the items
 * live in this window's own Q_Item_Requisicao, whose writes go through UpdateSQL1. On show, the
 * items are opened for the current header and the buttons and optional panels are set from its
 * status, origin and movement type. Leaving a code field looks up its description, and leaving the
 * movement type also decides which order panels appear. Adding or altering an item first stores
 * the header through gravaCabecalho, because the item takes its year and number from it, and then
 * hands the item query to the separate item editor.
 */
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"

#include "platform/db/SqlLiteral.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "requisitions/LookupButton.h"
#include "requisitions/U_Consulta_Estoque.h"
#include "requisitions/U_Imprime_Requisicao_Manual.h"
#include "requisitions/U_Item_Requisicao_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/rules/MaterialRules.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal5.h"
#include "session/U_Funcoes_Banco.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QScopeGuard>

#include <cmath>
#include <utility>

// May come to point to another editor than the one being destroyed, so the destructor resets it
// after comparing it with itself.
TF_Requisicao_Material_Novo_Detalhe* F_Requisicao_Material_Novo_Detalhe = nullptr;

namespace {

// A null query counts as not in edit. Handlers therefore pass MainTable straight in, and may
// dereference it once this has returned true.
bool emEdicao(const db::Query* q) {
    return q && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert);
}

// Tests the 0/1 flag columns of the header and of the permission tables. Null counts as off, as
// does a value other than 1, so a missing permission refuses.
bool vale1(const db::Field& f) {
    return !f.isNull() && f.asFloat() == 1;
}

// A command button acts only when it is both enabled and shown.
bool disponivel(const QWidget* botao) {
    // Uses isHidden and not isVisible: a button whose window is not on screen yet is not visible,
    // but it is hidden only if it was switched off itself. The test matters because the popup menu
    // and the grid's double click reach the same handlers without the button being pressed.
    return botao->isEnabled() && !botao->isHidden();
}

// Leaves the caption empty. The texts come from retranslateUi, so that a change of language
// replaces them in one place; the slash between year and number is set by the constructor, having
// nothing to translate.
ui::Label* rotulo(QWidget* parent, const char* name, int x, int y) {
    auto* l = new ui::Label(parent, QString::fromLatin1(name));
    l->move(x, y);
    return l;
}

// Callers pass the left edge in steps of 94 (8, 102, 196, 290). With a width of 92 this leaves 2
// pixels between neighbours.
ui::SpeedButton* botaoItens(QWidget* parent, const char* name, int x) {
    auto* b = new ui::SpeedButton(parent, QString::fromLatin1(name));
    b->setFlat(true);
    ui::setFontBold(b);
    ui::setFontColor(b, QColor(0, 0, 128));
    b->setGeometry(x, 3, 92, 26);
    return b;
}

// Panel of one optional header field: a caption, the code field, its search button and the
// description.
ui::Panel* painelOpcional(QWidget* parent, const char* name) {
    // The height of 34 holds one row: the field is placed at 6 and is 22 high, so it ends at 28.
    // Being aligned to the top, the panel gives its space back when it is hidden and the form is
    // arranged again.
    auto* p = new ui::Panel(parent, QString::fromLatin1(name));
    p->setBevelOuter(ui::BevelCut::None);
    p->resize(parent->width(), 34);
    ui::setAlign(p, ui::Align::Top);
    return p;
}

} // namespace

// The quoted aliases are field names: the grid, the item defaults and the stock query look up
// "Nome Material" or "Descrição Objeto Custo" literally. Cost object, commitment and asset are
// outer joined, so an item without them is still listed. VALOR_SAIDA counts a withdrawn quantity
// of 0 as 1: a unit value of 12.50 gives 12.50 for quantity 0 and 50.00 for quantity 4. MAX
// reduces several addresses of a material in one warehouse to a single one, as the subquery may
// return one row at most.
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlItemRequisicao() {
    return {
        QStringLiteral("SELECT * FROM("),
        QStringLiteral("SELECT /*PRG# 2051*/ I.CODIGO_MATERIAL,"),
        QStringLiteral("       M.NOME \"Nome Material\","),
        QStringLiteral("       I.ANO_REQUISICAO,"),
        QStringLiteral("       I.NUMERO_REQUISICAO,"),
        QStringLiteral("       I.CODIGO_CTE,"),
        QStringLiteral("       I.ANO_ORDEM_SERVICO,"),
        QStringLiteral("       I.NUMERO_ORDEM_SERVICO,"),
        QStringLiteral("       I.SEQUENCIAL_MATERIAL,"),
        QStringLiteral("       I.CODIGO_OBJETO_CUSTO,"),
        QString::fromUtf8("       O.DESCRICAO \"Descrição Objeto Custo\","),
        QStringLiteral("       I.CODIGO_ALMOXARIFADO,"),
        QStringLiteral("       A.NOME \"Descricao Almoxarifado\","),
        QStringLiteral("       I.QUANTIDADE_REQUISITADA,"),
        QStringLiteral("       M.CODIGO_UNIDADE_MEDIDA,"),
        QStringLiteral("       U.DESCRICAO UNIDADE_MEDIDA,"),
        QStringLiteral("       I.QUANTIDADE_RETIRADA,"),
        QStringLiteral("       I.DATA_ATENDIMENTO,"),
        QStringLiteral("       I.ORIGEM,"),
        QStringLiteral("       I.QUANTIDADE_APROVADA,"),
        QStringLiteral("       I.CODIGO_LOCAL,"),
        QStringLiteral("       I.ID_BEM,"),
        QStringLiteral("       E.DESCRICAO DESCRICAO_BEM,"),
        QStringLiteral("       E.CODIGO_BEM,"),
        QStringLiteral("       I.VALOR_UNITARIO,"),
        QStringLiteral("       I.REQUISICAO_VALOR,"),
        QStringLiteral("       M.CODIGO_FAMILIA,"),
        QStringLiteral("       M.CODIGO_GRUPO,"),
        QStringLiteral("       I.QUANTIDADE_DIGITADA_RET,"),
        QStringLiteral("       I.CODIGO_UNIDADE_DIGITADA_RET,"),
        QStringLiteral("       I.VALOR_UNITARIO * decode(I.QUANTIDADE_RETIRADA, 0, 1, "
                       "I.QUANTIDADE_RETIRADA) VALOR_SAIDA,"),
        QStringLiteral("       I.CODIGO_EMPENHO,"),
        QStringLiteral("       R.CODIGO_EMPRESA,"),
        QStringLiteral("       P.DESCRICAO DESCRICAO_EMPENHO,"),
        QStringLiteral("       (SELECT MAX(EA.DESCRICAO )"),
        QStringLiteral("          FROM TAVRO_MAT.ESTOQUE E,"),
        QStringLiteral("               TAVRO_MAT.ENDERECO_ALMOXARIFADO EA"),
        QStringLiteral("         WHERE EA.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("           AND E.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO"),
        QStringLiteral("           AND E.CODIGO_MATERIAL = M.CODIGO_MATERIAL) "
                       "ENDERECO_ALMOXARIFADO"),
        QStringLiteral("  FROM TAVRO_MAT.ITEM_REQUISICAO I,"),
        QStringLiteral("       TAVRO_MAT.REQUISICAO R,"),
        QStringLiteral("       TAVRO_MAT.MATERIAL M,"),
        QStringLiteral("       TAVRO_MAT.ALMOXARIFADO A,"),
        QStringLiteral("       TAVRO_GER.EMPENHO P,"),
        QStringLiteral("       TAVRO_GER.OBJETO_CUSTO O,"),
        QStringLiteral("       TAVRO_MAT.UNIDADE_MEDIDA U,"),
        QStringLiteral("       TAVRO_FIS.BEM E"),
        QStringLiteral(" WHERE I.CODIGO_MATERIAL = M.CODIGO_MATERIAL"),
        QStringLiteral("   AND I.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"),
        QStringLiteral("   AND I.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO (+)"),
        QStringLiteral("   AND P.CODIGO_EMPENHO (+) = I.CODIGO_EMPENHO"),
        QStringLiteral("   AND M.CODIGO_UNIDADE_MEDIDA = U.CODIGO_UNIDADE_MEDIDA"),
        QStringLiteral("   AND I.ID_BEM = E.ID_BEM (+)"),
        QStringLiteral("   AND R.ANO_REQUISICAO = I.ANO_REQUISICAO"),
        QStringLiteral("   AND R.NUMERO_REQUISICAO = I.NUMERO_REQUISICAO"),
        QStringLiteral("   AND I.ANO_REQUISICAO = :ANO"),
        QStringLiteral("   AND I.NUMERO_REQUISICAO = :NUMERO"),
        QStringLiteral(")"),
    };
}

// The statement is shared with the material rules. This window counts on it for a parameter named
// material and for the columns CODIGO_GRUPO and CODIGO_FAMILIA, which permiteMaterialSelecionado
// reads.
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlPesquisa() {
    return rules::sqlGrupoFamilia();
}

// USER is the Oracle login of the session, so the row found is that of the connected database user
// and no parameter is needed. FormShow uses the flag for the delete button of a requisition in
// status A.
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlFuncionario() {
    return {
        QStringLiteral("SELECT EXCLUIR_REQUISICAO FROM TAVRO_RH.FUNCIONARIO"),
        QStringLiteral("WHERE USERNAME LIKE USER"),
    };
}

// The order of construction matters: queries first, then the data source over them, then the
// controls bound to it, then the handlers, and the texts last. The browser may be null; the header
// controls are then created without a data source.
TF_Requisicao_Material_Novo_Detalhe::TF_Requisicao_Material_Novo_Detalhe(
    QWidget* owner, TF_Requisicao_Material_Novo* browser)
    : TF_DetailGrid2(owner), browser_(browser) {
    setObjectName(QStringLiteral("F_Requisicao_Material_Novo_Detalhe"));
    // Wide enough for the item list's columns, the value among them.
    resize(1060, 560);

    // The items.
    Q_Item_Requisicao.setName(QStringLiteral("Q_Item_Requisicao"));
    // The parameters get their type before the first open, because abreItens may clear them, and a
    // cleared parameter has no value from which a type could be taken.
    Q_Item_Requisicao.sql().setLines(sqlItemRequisicao());
    Q_Item_Requisicao.paramByName(QStringLiteral("ANO")).setDataType(db::DataType::Integer);
    Q_Item_Requisicao.paramByName(QStringLiteral("NUMERO")).setDataType(db::DataType::Integer);
    // Posted items are held in the query until the updates are applied. The select joins several
    // tables, so the query cannot derive its own write statements; UpdateSQL1 supplies them for
    // ITEM_REQUISICAO alone.
    Q_Item_Requisicao.setCachedUpdates(true);
    Q_Item_Requisicao.setUpdateObject(&UpdateSQL1);
    Q_Item_Requisicao.events.afterOpen = [this](db::Query& q) { Q_Item_RequisicaoAfterOpen(q); };
    Q_Item_Requisicao.events.afterInsert = [this](db::Query& q) {
        Q_Item_RequisicaoAfterInsert(q);
    };
    // The item save rules and the refusals of the item's write.
    Q_Item_Requisicao.events.beforePost = [this](db::Query& q) { Q_Item_RequisicaoBeforePost(q); };
    Q_Item_Requisicao.events.onApplyError = [this](db::Query& q, const db::DatabaseError& e) {
        Q_Item_RequisicaoApplyError(q, e);
    };

    // The row is found by the OLD_ values, so the material itself may be changed: going from
    // material 10 to 12 searches for 10 and writes 12. SEQUENCIAL_MATERIAL, VALOR_UNITARIO and
    // REQUISICAO_VALOR are read by the select but not written here, so a change made to them in
    // the list would not reach the table.
    UpdateSQL1.modifySql().setLines({
        QStringLiteral("update /*PRG# 2051*/ TAVRO_MAT.ITEM_REQUISICAO"),
        QStringLiteral("set"),
        QStringLiteral("  ANO_REQUISICAO = :ANO_REQUISICAO,"),
        QStringLiteral("  NUMERO_REQUISICAO = :NUMERO_REQUISICAO,"),
        QStringLiteral("  CODIGO_MATERIAL = :CODIGO_MATERIAL,"),
        QStringLiteral("  CODIGO_CTE = :CODIGO_CTE,"),
        QStringLiteral("  ANO_ORDEM_SERVICO = :ANO_ORDEM_SERVICO,"),
        QStringLiteral("  NUMERO_ORDEM_SERVICO = :NUMERO_ORDEM_SERVICO,"),
        QStringLiteral("  CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,"),
        QStringLiteral("  QUANTIDADE_REQUISITADA = :QUANTIDADE_REQUISITADA,"),
        QStringLiteral("  QUANTIDADE_RETIRADA = :QUANTIDADE_RETIRADA,"),
        QStringLiteral("  DATA_ATENDIMENTO = :DATA_ATENDIMENTO,"),
        QStringLiteral("  ORIGEM = :ORIGEM,"),
        QStringLiteral("  QUANTIDADE_APROVADA = :QUANTIDADE_APROVADA,"),
        QStringLiteral("  CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO,"),
        QStringLiteral("  QUANTIDADE_DIGITADA_RET = :QUANTIDADE_DIGITADA_RET,"),
        QStringLiteral("  CODIGO_UNIDADE_DIGITADA_RET = :CODIGO_UNIDADE_DIGITADA_RET,"),
        QStringLiteral("  ID_BEM = :ID_BEM,"),
        QStringLiteral("  CODIGO_EMPENHO = :CODIGO_EMPENHO"),
        QStringLiteral("where"),
        QStringLiteral("  ANO_REQUISICAO = :OLD_ANO_REQUISICAO and"),
        QStringLiteral("  NUMERO_REQUISICAO = :OLD_NUMERO_REQUISICAO and"),
        QStringLiteral("  CODIGO_MATERIAL = :OLD_CODIGO_MATERIAL"),
    });
    // DECODE replaces nulls on the way in: the three quantities become 0, the warehouse becomes 1
    // and the service order's year becomes the current year of the database server. An item posted
    // with no warehouse is thus stored in warehouse 1. The update statement has no such defaults,
    // so a field emptied later is written as null.
    UpdateSQL1.insertSql().setLines({
        QStringLiteral("insert /*PRG# 2051*/ into TAVRO_MAT.ITEM_REQUISICAO"),
        QStringLiteral("  (ANO_REQUISICAO, NUMERO_REQUISICAO, CODIGO_MATERIAL, CODIGO_CTE, "
                       "ANO_ORDEM_SERVICO, "),
        QStringLiteral("   NUMERO_ORDEM_SERVICO, SEQUENCIAL_MATERIAL, CODIGO_OBJETO_CUSTO, "
                       "QUANTIDADE_REQUISITADA, "),
        QStringLiteral("   QUANTIDADE_RETIRADA, DATA_ATENDIMENTO, ORIGEM, QUANTIDADE_APROVADA, "
                       "CODIGO_ALMOXARIFADO, "),
        QStringLiteral("   QUANTIDADE_DIGITADA_RET, CODIGO_UNIDADE_DIGITADA_RET, ID_BEM, "
                       "CODIGO_EMPENHO)"),
        QStringLiteral("values"),
        QStringLiteral("  (:ANO_REQUISICAO, :NUMERO_REQUISICAO, :CODIGO_MATERIAL, :CODIGO_CTE, "),
        QStringLiteral("   DECODE(:ANO_ORDEM_SERVICO,NULL,(TO_NUMBER(TO_CHAR(SYSDATE,'YYYY')) ),"
                       ":ANO_ORDEM_SERVICO), "),
        QStringLiteral("   :NUMERO_ORDEM_SERVICO, :SEQUENCIAL_MATERIAL, :CODIGO_OBJETO_CUSTO, "),
        QStringLiteral("   DECODE(:QUANTIDADE_REQUISITADA,NULL,0,:QUANTIDADE_REQUISITADA), "),
        QStringLiteral("   DECODE(:QUANTIDADE_RETIRADA,NULL,0,:QUANTIDADE_RETIRADA), "
                       ":DATA_ATENDIMENTO, :ORIGEM, "),
        QStringLiteral("   DECODE(:QUANTIDADE_APROVADA,NULL,0,:QUANTIDADE_APROVADA), "),
        QStringLiteral("   DECODE(:CODIGO_ALMOXARIFADO,NULL,1,:CODIGO_ALMOXARIFADO), "),
        QStringLiteral("   :QUANTIDADE_DIGITADA_RET, :CODIGO_UNIDADE_DIGITADA_RET, :ID_BEM, "
                       ":CODIGO_EMPENHO)"),
    });
    // Uses the OLD_ values like the update, so an item whose material was changed in memory but
    // not yet written is still found under its stored key.
    UpdateSQL1.deleteSql().setLines({
        QStringLiteral("delete /*PRG# 2051*/ from TAVRO_MAT.ITEM_REQUISICAO"),
        QStringLiteral("where"),
        QStringLiteral("  ANO_REQUISICAO = :OLD_ANO_REQUISICAO and"),
        QStringLiteral("  NUMERO_REQUISICAO = :OLD_NUMERO_REQUISICAO and"),
        QStringLiteral("  CODIGO_MATERIAL = :OLD_CODIGO_MATERIAL"),
    });

    // These two queries serve permissions: Q_Pesquisa finds the group and family of the selected
    // material, Q_Funcionario reads the delete flag of the connected user.
    Q_Pesquisa.setName(QStringLiteral("Q_Pesquisa"));
    Q_Pesquisa.sql().setLines(sqlPesquisa());
    Q_Pesquisa.paramByName(QStringLiteral("material")).setDataType(db::DataType::Integer);
    Q_Funcionario.setName(QStringLiteral("Q_Funcionario"));
    Q_Funcionario.sql().setLines(sqlFuncionario());

    DS_Item_Requisicao =
        new ui::DataSource(this, QStringLiteral("DS_Item_Requisicao"), &Q_Item_Requisicao);
    // Without automatic edit, touching a bound control does not put an item into edit state.
    // Changes start from the item commands, after their permission checks.
    DS_Item_Requisicao->setAutoEdit(false);

    ToolButton1 = new ui::ToolButton(ToolBar1, QStringLiteral("ToolButton1"));
    ToolButton1->setStyle(ui::ToolButton::Style::Divider);
    B_Print = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Print"));
    B_Print->setFlat(true);
    ui::setFontBold(B_Print);
    ui::setFontColor(B_Print, QColor(0, 0, 128));

    // The header controls share the browser's data source, so what is typed here goes straight
    // into the browser's current record. There is no copy to carry back.
    ui::DataSource* ds = browser ? browser->DS_Requisicao : nullptr;
    // Binds and places one header field. The data source is captured by reference, so ds has to be
    // set before the first call; coordinates are relative to the field's own parent panel.
    auto campo = [&](ui::DBEdit* e, const char* field, int x, int y, int w) {
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(field));
        e->setGeometry(x, y, w, 22);
    };
    // For values that are shown and not typed: the requisition's year and number, and the
    // descriptions filled by the exit handlers.
    auto texto = [&](ui::DBText* t, const char* field, int x, int y, int w) {
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(field));
        t->setGeometry(x, y, w, 20);
    };
    // Sets the looked-up descriptions apart from what the user typed.
    auto azul = [](ui::DBText* t) {
        ui::setFontBold(t);
        ui::setFontColor(t, QColor(0, 0, 128));
    };

    // The header block, created in tab order: date, requester, document, remarks, movement
    // type. Labels stand above their fields; every code field has its search button.
    Panel1 = new ui::Panel(this, QStringLiteral("Panel1"));
    // The last header row starts at 122 and is 22 high, ending at 144, so the height of 152 leaves
    // a small margin. A further row needs a taller panel.
    Panel1->setBevelOuter(ui::BevelCut::None);
    Panel1->resize(width(), 152);
    ui::setAlign(Panel1, ui::Align::Top);

    Label_Data = rotulo(Panel1, "Label_Data", 12, 8);
    DBDateEdit1 = new ui::DBDateEdit(Panel1, QStringLiteral("DBDateEdit1"));
    campo(DBDateEdit1, "DATA", 12, 26, 100);
    Label_Data->setFocusControl(DBDateEdit1);

    // Year and number are display texts because the user does not choose them. Saving may give a
    // new requisition another number than the one first drawn, and the bound text then follows the
    // field.
    Label_Requisicao = rotulo(Panel1, "Label_Requisicao", 126, 8);
    DBText3 = new ui::DBText(Panel1, QStringLiteral("DBText3"));
    texto(DBText3, "ANO_REQUISICAO", 126, 27, 40);
    Label_Barra = rotulo(Panel1, "Label_Barra", 166, 29);
    Label_Barra->setCaption(QStringLiteral("/"));
    DBText4 = new ui::DBText(Panel1, QStringLiteral("DBText4"));
    texto(DBText4, "NUMERO_REQUISICAO", 176, 27, 80);
    ui::setFontBold(DBText3);
    ui::setFontBold(DBText4);

    Label_Solicitante = rotulo(Panel1, "Label_Solicitante", 270, 8);
    DBEdit4 = new ui::DBEdit(Panel1, QStringLiteral("DBEdit4"));
    campo(DBEdit4, "CODIGO_FUNCIONARIO", 270, 26, 80);
    Label_Solicitante->setFocusControl(DBEdit4);
    // Search buttons stand 2 pixels to the right of their field: here 270 + 80 + 2 = 352, and for
    // the movement type 12 + 80 + 2 = 94. Widening a field means moving its button and description
    // too.
    b_solicitante = requisicoes::botaoPesquisa(Panel1, "b_solicitante", 352, 26);
    DBText1 = new ui::DBText(Panel1, QStringLiteral("DBText1"));
    texto(DBText1, "FUNCIONARIO", 380, 27, 400);
    azul(DBText1);

    Label_Documento = rotulo(Panel1, "Label_Documento", 12, 56);
    DBEdit5 = new ui::DBEdit(Panel1, QStringLiteral("DBEdit5"));
    campo(DBEdit5, "DOCUMENTO", 12, 74, 160);
    Label_Documento->setFocusControl(DBEdit5);

    Label_Observacoes = rotulo(Panel1, "Label_Observacoes", 184, 56);
    DBEdit3 = new ui::DBEdit(Panel1, QStringLiteral("DBEdit3"));
    campo(DBEdit3, "OBSERVACOES", 184, 74, 596);
    Label_Observacoes->setFocusControl(DBEdit3);

    Label_Movimentacao = rotulo(Panel1, "Label_Movimentacao", 12, 104);
    DBEdit6 = new ui::DBEdit(Panel1, QStringLiteral("DBEdit6"));
    campo(DBEdit6, "CODIGO_TIPO_MOVIMENTACAO", 12, 122, 80);
    Label_Movimentacao->setFocusControl(DBEdit6);
    b_movimentacao = requisicoes::botaoPesquisa(Panel1, "b_movimentacao", 94, 122);
    DBText2 = new ui::DBText(Panel1, QStringLiteral("DBText2"));
    texto(DBText2, "DESCRICAO_TIPO_MOVIMENTACAO", 122, 123, 500);
    azul(DBText2);

    // The optional panels below the header: caption at the left, then the code field,
    // its search button and the description, lined up with the header's fields.
    auto linhaOpcional = [&](ui::Panel* p, ui::Label*& l, const char* nomeRotulo, ui::DBEdit* e,
                             const char* field, int largura) {
        // The label is passed as a reference to the member pointer because it is created here. The
        // field must already exist when this is called: it is placed, bound and made the label's
        // focus target. At 212 and 100 wide, it puts the search button at 314.
        l = rotulo(p, nomeRotulo, 12, 10);
        campo(e, field, 212, 6, largura);
        l->setFocusControl(e);
    };
    // Shown for a movement type that asks for a service order and has ORDEM_SERVICO equal to F.
    // The industrial panel that follows answers to I, so the two exclude each other.
    PnlOrdemServicoFrotas = painelOpcional(this, "PnlOrdemServicoFrotas");
    DBEdit1 = new ui::DBEdit(PnlOrdemServicoFrotas, QStringLiteral("DBEdit1"));
    linhaOpcional(PnlOrdemServicoFrotas, Label_OrdemServicoFrotas, "Label_OrdemServicoFrotas",
                  DBEdit1, "SEQUENCIAL_ORDEM_SERVICO", 100);
    b_pesquisaOrdemServicoFrotas =
        requisicoes::botaoPesquisa(PnlOrdemServicoFrotas, "b_pesquisaOrdemServicoFrotas", 314, 6);
    DBText5 = new ui::DBText(PnlOrdemServicoFrotas, QStringLiteral("DBText5"));
    texto(DBText5, "DESC_OS_FROTAS", 342, 7, 440);
    azul(DBText5);

    PnlOrdemServicoManutencaoIndustrial =
        painelOpcional(this, "PnlOrdemServicoManutencaoIndustrial");
    DBEdit2 = new ui::DBEdit(PnlOrdemServicoManutencaoIndustrial, QStringLiteral("DBEdit2"));
    linhaOpcional(PnlOrdemServicoManutencaoIndustrial, Label_OrdemServicoManutencaoIndustrial,
                  "Label_OrdemServicoManutencaoIndustrial", DBEdit2, "NUM_OS_MANUTENCAO_INDUSTRIAL",
                  100);
    b_pesquisaOrdemServicoManutencaoIndustrial = requisicoes::botaoPesquisa(
        PnlOrdemServicoManutencaoIndustrial, "b_pesquisaOrdemServicoManutencaoIndustrial", 314, 6);
    DBText6 = new ui::DBText(PnlOrdemServicoManutencaoIndustrial, QStringLiteral("DBText6"));
    texto(DBText6, "DESC_OS_MANUTENCAO_INDUSTRIAL", 342, 7, 440);
    azul(DBText6);

    // Depends on its own flag of the movement type, so it can appear together with either service
    // order panel or alone.
    pnlOrdemProducao = painelOpcional(this, "pnlOrdemProducao");
    DBEdit7 = new ui::DBEdit(pnlOrdemProducao, QStringLiteral("DBEdit7"));
    linhaOpcional(pnlOrdemProducao, Label_OrdemProducao, "Label_OrdemProducao", DBEdit7,
                  "ID_TABELA_PCP", 100);
    b_pesquisaOrdemProducao =
        requisicoes::botaoPesquisa(pnlOrdemProducao, "b_pesquisaOrdemProducao", 314, 6);
    DBText7 = new ui::DBText(pnlOrdemProducao, QStringLiteral("DBText7"));
    texto(DBText7, "DESC_ORDEM_PRODUCAO", 342, 7, 440);
    azul(DBText7);

    pnlDocumentoIntegracao = painelOpcional(this, "pnlDocumentoIntegracao");
    // A free text with neither search button nor description. The width of 230 and the limit of 30
    // characters apply to this field alone.
    edtDocumentoIntegracao =
        new ui::DBEdit(pnlDocumentoIntegracao, QStringLiteral("edtDocumentoIntegracao"));
    linhaOpcional(pnlDocumentoIntegracao, Label_DocumentoIntegracao, "Label_DocumentoIntegracao",
                  edtDocumentoIntegracao, "DOCUMENTO_INTEGRACAO", 230);
    edtDocumentoIntegracao->setMaxLength(30);

    // The item block: its commands above the list.
    PnlItens = new ui::Panel(this, QStringLiteral("PnlItens"));
    // Takes whatever height the header and the visible optional panels leave, so showing or hiding
    // a panel resizes the item list.
    PnlItens->setBevelOuter(ui::BevelCut::None);
    ui::setAlign(PnlItens, ui::Align::Client);
    PnlBotoesItens = new ui::Panel(PnlItens, QStringLiteral("PnlBotoesItens"));
    PnlBotoesItens->setBevelOuter(ui::BevelCut::None);
    PnlBotoesItens->resize(width(), 32);
    ui::setAlign(PnlBotoesItens, ui::Align::Top);
    // The names do not tell the roles: SpeedButton2 adds an item, b_altera modifies it,
    // SpeedButton4 deletes it and SpeedButton5 opens the stock query.
    SpeedButton2 = botaoItens(PnlBotoesItens, "SpeedButton2", 8);
    b_altera = botaoItens(PnlBotoesItens, "b_altera", 102);
    SpeedButton4 = botaoItens(PnlBotoesItens, "SpeedButton4", 196);
    SpeedButton5 = botaoItens(PnlBotoesItens, "SpeedButton5", 290);

    DBGrid1 = new ui::DBGrid(PnlItens, QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS_Item_Requisicao);
    // The grid only selects the item. Its values are changed in the item editor, which the double
    // click opens as well.
    DBGrid1->setReadOnly(true);
    // One row of the column table: numero aligns the cells to the right, destaque paints the
    // background.
    struct Coluna {
        const char* campo;
        int largura;
        bool numero;
        bool destaque; // quantity and unit on the info background
    };
    // The order is a contract with two other places: the titles in retranslateUi are matched by
    // position, and FormShow and retranslateUi address CODIGO_EMPENHO as column 7, counted from 0.
    // Inserting a column before it shifts both.
    const Coluna colunas[] = {
        {"CODIGO_MATERIAL", 62, true, false},
        {"Nome Material", 202, false, false},
        {"QUANTIDADE_DIGITADA_RET", 80, true, true},
        {"CODIGO_UNIDADE_DIGITADA_RET", 40, false, true},
        {"CODIGO_ALMOXARIFADO", 84, true, false},
        {"ENDERECO_ALMOXARIFADO", 130, false, false},
        {"CODIGO_OBJETO_CUSTO", 92, true, false},
        {"CODIGO_EMPENHO", 84, true, false},
        // What each line issues in the material's own unit and what it is worth.
        {"QUANTIDADE_RETIRADA", 128, true, false},
        {"CODIGO_UNIDADE_MEDIDA", 40, false, false},
        {"VALOR_SAIDA", 90, true, false},
    };
    // Columns are created with an empty title, which retranslateUi fills in at the end of the
    // constructor.
    for (const Coluna& c : colunas) {
        ui::GridColumn* col =
            DBGrid1->addColumn(QString::fromLatin1(c.campo), QString(), c.largura);
        col->titleAlignment = Qt::AlignCenter;
        if (c.numero)
            col->alignment = Qt::AlignRight | Qt::AlignVCenter;
        if (c.destaque)
            col->color = QColor(255, 255, 225); // the info background
    }
    // The alignment and colour were written directly into the column objects, which the grid
    // cannot notice, so it has to be told once they are complete.
    DBGrid1->columnsChanged();
    ui::setPopupMenu(DBGrid1, PopupMenu2);

    // The requisition's value under the list, summed over the items it shows; it is made
    // after the grid, so that the grid has its rows before the sum reads them all.
    PnlTotal = new ui::Panel(PnlItens, QStringLiteral("PnlTotal"));
    PnlTotal->setBevelOuter(ui::BevelCut::None);
    PnlTotal->resize(width(), 26);
    ui::setAlign(PnlTotal, ui::Align::Bottom);
    Label_ValorTotal = rotulo(PnlTotal, "Label_ValorTotal", 0, 5);
    // The label has a fixed width so that its text can end next to the sum, however long the
    // translation is. At a form width of 1060 the sum starts at 920 and the label runs from 760 to
    // 914, leaving 6 pixels between them.
    Label_ValorTotal->setAutoSize(false);
    ui::setFontBold(Label_ValorTotal);
    DBValorTotal = new ui::DBSumText(PnlTotal, QStringLiteral("DBValorTotal"));
    DBValorTotal->setDataSource(DS_Item_Requisicao);
    DBValorTotal->setFormat(QStringLiteral("###,###,##0.00"));
    DBValorTotal->setDataField(QStringLiteral("VALOR_SAIDA"));
    ui::setFontBold(DBValorTotal);
    DBValorTotal->setGeometry(width() - 140, 5, 120, 17);
    Label_ValorTotal->setGeometry(DBValorTotal->x() - 160, 5, 154, 17);
    Label_ValorTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The grid fills what remains between the command panel and the total, so it is given its
    // alignment once both of them exist.
    ui::setAlign(DBGrid1, ui::Align::Client);

    // Tab order: the header block, the fleet, industrial and production panels, the item
    // list, then the integration document.
    setTabOrder(DBDateEdit1, DBEdit4);
    // Each call places its second control right after its first, so the calls form one chain. A
    // new field is added by splitting a pair: old to new, then new to the following one.
    // DBEdit6Exit relies on the order panels standing between the movement type and the grid.
    setTabOrder(DBEdit4, DBEdit5);
    setTabOrder(DBEdit5, DBEdit3);
    setTabOrder(DBEdit3, DBEdit6);
    setTabOrder(DBEdit6, DBEdit1);
    setTabOrder(DBEdit1, DBEdit2);
    setTabOrder(DBEdit2, DBEdit7);
    setTabOrder(DBEdit7, DBGrid1);
    setTabOrder(DBGrid1, edtDocumentoIntegracao);

    // Until a movement type asks for them, the optional panels are out of sight.
    for (ui::Panel* p : {PnlOrdemServicoFrotas, PnlOrdemServicoManutencaoIndustrial,
                         pnlOrdemProducao, pnlDocumentoIntegracao})
        mostraPainel(p, false);

    // The exit handlers do the lookups. The search buttons call the same handlers after storing a
    // code, so a typed code and a chosen one are treated alike.
    DBEdit4->onExit = [this](QObject* s) { DBEdit4Exit(s); };
    DBEdit6->onExit = [this](QObject* s) { DBEdit6Exit(s); };
    DBEdit1->onExit = [this](QObject* s) { DBEdit1Exit(s); };
    DBEdit2->onExit = [this](QObject* s) { DBEdit2Exit(s); };
    DBEdit7->onExit = [this](QObject* s) { DBEdit7Exit(s); };
    edtDocumentoIntegracao->onExit = [this](QObject* s) { DBEdit7Exit(s); };
    DBEdit4->onKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) {
        DBEdit4KeyDown(s, k, m);
    };
    DBEdit6->onKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) {
        DBEdit6KeyDown(s, k, m);
    };
    DBEdit1->onKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) {
        DBEdit1KeyDown(s, k, m);
    };
    DBEdit2->onKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) {
        DBEdit2KeyDown(s, k, m);
    };
    DBEdit7->onKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) {
        DBEdit7KeyDown(s, k, m);
    };
    edtDocumentoIntegracao->onKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) {
        DBEdit7KeyDown(s, k, m);
    };

    SpeedButton2->onClick = [this](QObject* s) { SpeedButton2Click(s); };
    b_altera->onClick = [this](QObject* s) { b_alteraClick(s); };
    SpeedButton4->onClick = [this](QObject* s) { SpeedButton4Click(s); };
    SpeedButton5->onClick = [this](QObject* s) { SpeedButton5Click(s); };
    B_Print->onClick = [this](QObject* s) { B_PrintClick(s); };
    // The popup menu items share the handlers of the buttons. Those handlers test the state of the
    // button, so switching a button off blocks its menu item too.
    Adiciona1->onClick = [this](QObject* s) { SpeedButton2Click(s); };
    Modifica1->onClick = [this](QObject* s) { b_alteraClick(s); };
    Exclui1->onClick = [this](QObject* s) { SpeedButton4Click(s); };
    DBGrid1->onDblClick = [this](QObject* s) { DBGrid1DblClick(s); };
    b_solicitante->onClick = [this](QObject* s) { b_solicitanteClick(s); };
    b_movimentacao->onClick = [this](QObject* s) { b_movimentacaoClick(s); };
    b_pesquisaOrdemServicoFrotas->onClick = [this](QObject* s) {
        b_pesquisaOrdemServicoFrotasClick(s);
    };
    b_pesquisaOrdemServicoManutencaoIndustrial->onClick = [this](QObject* s) {
        b_pesquisaOrdemServicoManutencaoIndustrialClick(s);
    };
    b_pesquisaOrdemProducao->onClick = [this](QObject* s) { b_pesquisaOrdemProducaoClick(s); };
    // The item editor has no parent that would free it, so the destroy step has to do it.
    onDestroy = [this](QObject* s) { FormDestroy(s); };

    // Comes last because it writes into the labels, buttons and grid columns created above. The
    // qualified name makes plain that a constructor runs this class's version and no later
    // override.
    TF_Requisicao_Material_Novo_Detalhe::retranslateUi();
}

// Can be run again at any time after construction; it changes texts and leaves data and control
// states alone.
void TF_Requisicao_Material_Novo_Detalhe::retranslateUi() {
    TF_DetailGrid2::retranslateUi();
    setCaption(tr("Detalhe da Saída de Material"));
    B_Print->setCaption(tr("&Imprime"));
    B_Print->setHint(tr("Imprime Documento"));
    Label_Data->setCaption(tr("Data"));
    Label_Requisicao->setCaption(tr("Requisição"));
    Label_Solicitante->setCaption(tr("Solicitante"));
    Label_Documento->setCaption(tr("Documento"));
    Label_Observacoes->setCaption(tr("Observações"));
    Label_Movimentacao->setCaption(tr("Movimentação"));
    Label_OrdemServicoFrotas->setCaption(tr("Ordem Serviço (Frotas)"));
    Label_OrdemServicoManutencaoIndustrial->setCaption(tr("Ordem Serviço (Man. Ind.)"));
    Label_OrdemProducao->setCaption(tr("Ordem de Produção"));
    Label_DocumentoIntegracao->setCaption(tr("Documento Integração"));
    SpeedButton2->setCaption(tr("&Adiciona"));
    SpeedButton5->setCaption(tr("Es&toque"));
    b_altera->setCaption(tr("&Modifica"));
    SpeedButton4->setCaption(tr("&Exclui"));
    Label_ValorTotal->setCaption(tr("Valor Total"));

    // QT_TR_NOOP marks the texts for the translation files, and tr translates them when they are
    // assigned. The entries follow the grid's columns by position, so this table must have at
    // least as many entries as the grid has columns: the loop below reads one for each.
    const char* const titulos[] = {
        QT_TR_NOOP("Material"),     QT_TR_NOOP("Nome"),         QT_TR_NOOP("Quantidade"),
        QT_TR_NOOP("Und"),          QT_TR_NOOP("Almoxarifado"), QT_TR_NOOP("Endereço"),
        QT_TR_NOOP("Objeto Custo"), QT_TR_NOOP("Empenho"),      QT_TR_NOOP("Quantidade Principal"),
        QT_TR_NOOP("Und"),          QT_TR_NOOP("Valor"),
    };
    for (int i = 0; i < DBGrid1->columnCount(); ++i)
        DBGrid1->column(i)->title = tr(titulos[i]);
    // The loop has just written the default title into this column. The choice made by FormShow is
    // applied again, or a change of language would lose it.
    DBGrid1->column(7)->title = contaContabil_ ? tr("Conta Contábil") : tr("Empenho");
    DBGrid1->columnsChanged();
}

TF_Requisicao_Material_Novo_Detalhe::~TF_Requisicao_Material_Novo_Detalhe() {
    // The data source is a child of the form and outlives the query it watches.
    DS_Item_Requisicao->setDataSet(nullptr);
    // Another editor may have taken the global pointer since, and its entry must survive this
    // one's end.
    if (F_Requisicao_Material_Novo_Detalhe == this)
        F_Requisicao_Material_Novo_Detalhe = nullptr;
}

// May be null, as the constructor accepts an editor without a browser. The methods here test it
// before each use.
TF_Requisicao_Material_Novo* TF_Requisicao_Material_Novo_Detalhe::browser() const {
    return browser_.data();
}

// Null once FormDestroy has run, so a caller must test the result and must not keep it beyond the
// life of this form.
TF_Item_Requisicao_Novo* TF_Requisicao_Material_Novo_Detalhe::itemEditor() const {
    return itemEditor_.data();
}

void TF_Requisicao_Material_Novo_Detalhe::FormCreate(QObject* Sender) {
    TF_DetailGrid2::FormCreate(Sender);
    // One item editor serves every item of this form, which frees it on its destroy step.
    // It is a window of its own, not a child: switching this form's controls on and off
    // must not reach into it.
    itemEditor_ = ui::Form::create<TF_Item_Requisicao_Novo>(nullptr, this);
    // The global names the item editor made last. FormDestroy takes it back if it still points to
    // this form's own.
    F_Item_Requisicao_Novo = itemEditor_;
}

// Clears the global before freeing the editor, so that no moment exists in which it points to a
// freed window. The member is emptied too, which makes a second call harmless.
void TF_Requisicao_Material_Novo_Detalhe::FormDestroy(QObject*) {
    if (itemEditor_) {
        if (F_Item_Requisicao_Novo == itemEditor_)
            F_Item_Requisicao_Novo = nullptr;
        itemEditor_->free();
        itemEditor_ = nullptr;
    }
}

// A hidden panel is also disabled, so its fields cannot take part while they are out of sight, and
// the form is arranged again to close or open the gap. The requisition's values are not touched
// here; callers clear them where needed.
void TF_Requisicao_Material_Novo_Detalhe::mostraPainel(ui::Panel* painel, bool mostra) {
    painel->setEnabled(mostra);
    painel->setVisible(mostra);
    ui::arrangeChildren(this);
}

// Prepares the window for whatever record the header query stands on. It runs again for each
// requisition, since the window is reused, and B_NovoClick fires it for a requisition started from
// within the editor. Every state therefore has to be set both ways, on and off, or the previous
// requisition's would remain.
void TF_Requisicao_Material_Novo_Detalhe::FormShow(QObject* Sender) {
    // Set before the base step, so that the base already finds the right field when it runs.
    FirstTabField = DBDateEdit1;
    TF_DetailGrid2::FormShow(Sender);
    // Without a header query there is no record to take items, rights or panels from.
    if (!MainTable)
        return;
    db::Query& cab = *MainTable;
    auto campo = [&cab](const char* nome) -> db::Field& {
        return cab.fieldByName(QString::fromLatin1(nome));
    };

    // The list has to be reopened on each show, as it still holds the items of the requisition
    // shown before.
    abreItens();

    // A requisition being created records the current user as RETIRANTE. One opened with Alter
    // keeps the name it was stored with.
    if (browser_ && browser_->novo && emEdicao(MainTable))
        campo("RETIRANTE").setAsString(GetUsuario());

    // Closed and opened again so that a permission changed since the last show is taken into
    // account.
    Q_Funcionario.close();
    Q_Funcionario.open();

    // The setting is kept in a member because retranslateUi has to choose the same title again
    // later.
    contaContabil_ = GetConfiguracao(QStringLiteral("plano_contas_unificado")).toInt() == 1;
    DBGrid1->column(7)->title = contaContabil_ ? tr("Conta Contábil") : tr("Empenho");
    DBGrid1->columnsChanged();

    // Without a browser there is nobody to ask for the permission, and altering is refused.
    const bool podeAlterar = browser_ && browser_->permiteAlterarRequisicao() == 1;
    // Sets the item and header commands by status. With a status other than A, adding and saving
    // are switched on while altering and deleting follow podeAlterar. With status A, adding and
    // saving go off, altering still follows podeAlterar, and deleting follows the employee's own
    // flag instead.
    if (campo("SITUACAO").asString() != QLatin1String("A")) {
        B_Novo->setEnabled(true);
        B_Grava->setEnabled(true);
        SpeedButton2->setEnabled(true);
        b_altera->setEnabled(podeAlterar);
        b_altera->setVisible(podeAlterar);
        SpeedButton4->setEnabled(podeAlterar);
        SpeedButton4->setVisible(podeAlterar);
    } else {
        SpeedButton2->setEnabled(false);
        B_Novo->setEnabled(false);
        B_Grava->setEnabled(false);
        b_altera->setEnabled(podeAlterar);
        b_altera->setVisible(podeAlterar);
        SpeedButton4->setEnabled(
            vale1(Q_Funcionario.fieldByName(QStringLiteral("EXCLUIR_REQUISICAO"))));
    }

    const bool informaOS = vale1(campo("INFORMAR_ORDEM_SERVICO"));
    const QString ordemServico = campo("ORDEM_SERVICO").asString();
    // A panel the previous requisition's movement type switched off comes back usable
    // when this requisition's type asks for it.
    const std::pair<ui::Panel*, bool> paineis[] = {
        {PnlOrdemServicoFrotas, informaOS && ordemServico == QLatin1String("F")},
        {PnlOrdemServicoManutencaoIndustrial, informaOS && ordemServico == QLatin1String("I")},
        {pnlOrdemProducao, vale1(campo("INFORMAR_ORDEM_PRODUCAO"))},
        {pnlDocumentoIntegracao, vale1(campo("INFORMAR_DOCUMENTO_INTEGRACAO"))},
    };
    // Only the panels change here: the orders stored with the requisition stay as they are,
    // whereas DBEdit6Exit also clears fields. The form is arranged once after the loop instead of
    // once per panel, which is why mostraPainel is not used.
    for (const auto& [painel, mostra] : paineis) {
        painel->setVisible(mostra);
        if (mostra)
            painel->setEnabled(true);
    }
    ui::arrangeChildren(this);

    if (campo("AUTOMATICO").asFloat() == 1) {
        // A requisition generated elsewhere in the suite is only looked at here.
        HabilitaControles(this, false);
        // Everything was just switched off, so the commands that remain useful are switched on
        // again: leaving, opening an item, starting a new requisition and printing. Opening an
        // item does not save the header, because gravaCabecalho returns early for an automatic
        // one.
        B_Sair->setEnabled(true);
        b_altera->setEnabled(true);
        B_Novo->setEnabled(true);
        B_Print->setEnabled(true);
        PopupMenu1->setAutoPopup(false);
        PopupMenu2->setAutoPopup(false);
    } else {
        // The window may have shown an automatic requisition before, which left its controls and
        // popup menus off.
        HabilitaControles(this, true);
        PopupMenu1->setAutoPopup(true);
        PopupMenu2->setAutoPopup(true);
    }
    // The first field, once the controls are switched on for this requisition (the previous
    // one may have left them off), and again when the window manager activates the window,
    // which would otherwise give the focus back to the field that had it when the editor
    // was last left.
    focaData();
    focarAoAtivar_ = true;
}

// Visibility is asked relative to this form: during the show step the window itself may not be on
// screen yet, and a plain isVisible would then refuse the focus. A disabled field, as in an
// automatic requisition, is passed over.
void TF_Requisicao_Material_Novo_Detalhe::focaData() {
    if (DBDateEdit1->isEnabled() && DBDateEdit1->isVisibleTo(this))
        setActiveControl(DBDateEdit1);
}

void TF_Requisicao_Material_Novo_Detalhe::FormActivate(QObject* Sender) {
    TF_DetailGrid2::FormActivate(Sender);
    // The flag is used up by the first activation after a show. Later activations, such as coming
    // back from another window, leave the focus where the user had it.
    if (focarAoAtivar_) {
        focarAoAtivar_ = false;
        focaData();
    }
}

// For an automatic requisition the base's close step is left out and Action keeps the value it
// came with. The header must be open before the field is read, hence the test of active first.
void TF_Requisicao_Material_Novo_Detalhe::FormClose(QObject* Sender, ui::CloseAction& Action) {
    const bool automatico = MainTable && MainTable->active() &&
                            MainTable->fieldByName(QStringLiteral("AUTOMATICO")).asFloat() == 1;
    if (!automatico)
        TF_DetailGrid2::FormClose(Sender, Action);
}

// Starts another requisition from within the editor, in three ways: from an automatic one, from
// one created with New, and from one opened with Alter. After each of them the header is a new
// record carrying the current user, and the browser's novo is true.
void TF_Requisicao_Material_Novo_Detalhe::B_NovoClick(QObject* Sender) {
    if (cabecalhoAutomatico()) {
        // A requisition generated elsewhere is never saved from here: saving it would mark
        // it served and manual. It is let go as it is and the new one starts.
        Cancela();
        Novo();
        // Runs the show step for the new record, which opens an empty item list and switches the
        // controls on again. novo may still be false at this point, in which case FormShow does
        // not fill RETIRANTE; the assignment that follows makes sure of it.
        ui::fire(onShow, Sender);
        if (emEdicao(MainTable))
            MainTable->fieldByName(QStringLiteral("RETIRANTE")).setAsString(GetUsuario());
        if (browser_)
            browser_->novo = true;
    } else if (browser_ && browser_->novo) {
        // Here the name is set before the base step, on the new record still in hand. In the
        // branch for an altered requisition it is set afterwards, so that the stored requisition
        // keeps its own RETIRANTE.
        if (emEdicao(MainTable))
            MainTable->fieldByName(QStringLiteral("RETIRANTE")).setAsString(GetUsuario());
        TF_DetailGrid2::B_NovoClick(Sender);
    } else {
        TF_DetailGrid2::B_NovoClick(Sender);
        if (emEdicao(MainTable))
            MainTable->fieldByName(QStringLiteral("RETIRANTE")).setAsString(GetUsuario());
        if (browser_)
            browser_->novo = true;
    }
    // Until the new requisition's movement type is entered.
    for (ui::Panel* p : {PnlOrdemServicoFrotas, PnlOrdemServicoManutencaoIndustrial,
                         pnlOrdemProducao, pnlDocumentoIntegracao})
        p->setVisible(false);
    ui::arrangeChildren(this);
}

// The base step has to finish first: the browser's query is the one holding the header, and
// closing it while the record is still in edit would drop what was typed.
void TF_Requisicao_Material_Novo_Detalhe::B_GravaClick(QObject* Sender) {
    TF_DetailGrid2::B_GravaClick(Sender);
    // The list shows the saved requisition.
    if (browser_) {
        browser_->Q_Requisicao.close();
        browser_->Q_Requisicao.open();
    }
}

// ---- The item list ---------------------------------------------------------------------

void TF_Requisicao_Material_Novo_Detalhe::Q_Item_RequisicaoAfterOpen(db::Query& DataSet) {
    // Formats affect the display alone; the stored values keep their precision. A quantity of 2.5
    // is shown with five decimals, a value with two, like the total under the list.
    DataSet.fieldByName(QStringLiteral("QUANTIDADE_RETIRADA"))
        .setDisplayFormat(QStringLiteral("###,##0.00000"));
    DataSet.fieldByName(QStringLiteral("VALOR_SAIDA"))
        .setDisplayFormat(QStringLiteral("###,###,##0.00"));
}

// Gives a new item its key and defaults. The header must already be stored: its number can change
// while it is being saved, and an item that had copied the earlier number would belong to another
// requisition. SpeedButton2Click keeps this order by calling gravaCabecalho before the insert.
void TF_Requisicao_Material_Novo_Detalhe::Q_Item_RequisicaoAfterInsert(db::Query& DataSet) {
    if (!MainTable)
        return;
    db::Query& cab = *MainTable;
    DataSet.fieldByName(QStringLiteral("ANO_REQUISICAO"))
        .setAsInteger(cab.fieldByName(QStringLiteral("ANO_REQUISICAO")).asInteger());
    DataSet.fieldByName(QStringLiteral("NUMERO_REQUISICAO"))
        .setAsInteger(cab.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger());
    // The service date starts as the requisition's date, so items entered for a past requisition
    // do not get today's.
    DataSet.fieldByName(QStringLiteral("DATA_ATENDIMENTO"))
        .setValue(cab.fieldByName(QStringLiteral("DATA")).value());

    // The requester's own cost object is the item's default.
    {
        db::Query q;
        q.sql().setLines(sqlObjetoCustoSolicitante(
            cab.fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).value()));
        q.open();
        // No row means that the requester has no cost object, or that none was entered; the item
        // then starts without one.
        if (!q.isEmpty()) {
            DataSet.fieldByName(QStringLiteral("codigo_objeto_custo"))
                .setValue(q.fieldByName(QStringLiteral("codigo_objeto_custo")).value());
            DataSet.fieldByName(QString::fromUtf8("Descrição Objeto Custo"))
                .setValue(q.fieldByName(QStringLiteral("descricao")).value());
        }
    }

    // The item editor is reused, so its material and warehouse controls may still be off from the
    // item before. A new item needs them open, and the background colour must agree with that
    // state.
    if (TF_Item_Requisicao_Novo* item = itemEditor_.data()) {
        for (ui::DBEdit* e : {item->DBEdit1, item->DBEdit4}) {
            e->setEnabled(true);
            ui::setColor(e, ui::openFieldColor());
        }
        item->b_material->setEnabled(true);
        item->b_almoxarifado->setEnabled(true);
    }
}

// Tests active before reading the field, so it can also be asked while the header query is closed.
// It returns false then.
bool TF_Requisicao_Material_Novo_Detalhe::cabecalhoAutomatico() const {
    return MainTable && MainTable->active() &&
           MainTable->fieldByName(QStringLiteral("AUTOMATICO")).asFloat() == 1;
}

// Requires a header query: MainTable is dereferenced at once, and the callers test it beforehand.
// The item query is closed first, since new parameter values take effect when it is opened.
void TF_Requisicao_Material_Novo_Detalhe::abreItens() {
    db::Query& cab = *MainTable;
    Q_Item_Requisicao.close();
    db::Param& ano = Q_Item_Requisicao.paramByName(QStringLiteral("ano"));
    db::Param& numero = Q_Item_Requisicao.paramByName(QStringLiteral("numero"));
    // A requisition not stored yet has no items, whatever stored requisition its drawn
    // number may meet: showing that one's items would let them be changed or deleted here.
    if (cab.state() == db::DatasetState::Insert) {
        // Cleared parameters are sent as null, and in SQL a comparison with null matches no row.
        // The list is empty but open, which is what inserting an item needs.
        ano.clear();
        numero.clear();
    } else {
        ano.setAsInteger(cab.fieldByName(QStringLiteral("ANO_REQUISICAO")).asInteger());
        numero.setAsInteger(cab.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger());
    }
    Q_Item_Requisicao.open();
}

// Stores the header before an item is added or altered and leaves it in edit, so the user can go
// on typing. It does nothing when the header is not being edited.
void TF_Requisicao_Material_Novo_Detalhe::gravaCabecalho() {
    // An automatic requisition is only looked at: its header is never saved from here.
    if (!emEdicao(MainTable) || cabecalhoAutomatico())
        return;
    // Has to be read before saving, because storing the record ends the Insert state.
    const bool novo = MainTable->state() == db::DatasetState::Insert;
    Grava(); // the header's save rules run; a refusal ends the command here
    // Saving left the record in browse state. The exit handlers and searches act only on a record
    // in edit, so without this step they would stop filling in descriptions after the first item.
    Altera();
    // Stored now, perhaps under another number than the one drawn: the list is its own.
    if (novo)
        abreItens();
}

// Decides whether the user may alter or delete the selected item. The material leads to its group
// and family, and these with the user name lead to one permission row. For a material of group 3
// and family 7, the user needs a row for 3 and 7 with autoriza_requisicao at 1; no row means
// refused. A closed item list asks for material 0.
bool TF_Requisicao_Material_Novo_Detalhe::permiteMaterialSelecionado() {
    Q_Pesquisa.close();
    Q_Pesquisa.paramByName(QStringLiteral("material"))
        .setAsInteger(
            Q_Item_Requisicao.active()
                ? Q_Item_Requisicao.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asInteger()
                : 0);
    Q_Pesquisa.open();

    db::Query q;
    q.sql().setLines(sqlPermissaoMaterial());
    q.paramByName(QStringLiteral("grupo"))
        .setAsInteger(Q_Pesquisa.fieldByName(QStringLiteral("CODIGO_GRUPO")).asInteger());
    q.paramByName(QStringLiteral("familia"))
        .setAsInteger(Q_Pesquisa.fieldByName(QStringLiteral("CODIGO_FAMILIA")).asInteger());
    q.paramByName(QStringLiteral("usuario")).setAsString(GetUsuario());
    q.open();
    return !q.isEmpty() && vale1(q.fieldByName(QStringLiteral("autoriza_requisicao")));
}

// Adds an item. Reached from the button and from the popup menu, hence the test of the button's
// state. No material permission is asked here, as no material has been chosen yet.
void TF_Requisicao_Material_Novo_Detalhe::SpeedButton2Click(QObject*) {
    if (!SpeedButton2->isEnabled())
        return;
    adiciona = true;
    // The item needs the number under which the requisition is stored. If the save is refused, the
    // command ends inside this call and the item editor does not open.
    gravaCabecalho();
    TF_Item_Requisicao_Novo* item = itemEditor_.data();
    if (!item)
        return;
    item->lePlanoContas(); // a refusal leaves the item editor closed
    // The item editor lives on between items, so the warehouse remembered from the previous one is
    // forgotten before it opens.
    item->setouAlmoxarifado = false;
    item->codigoAlmoxarifado = QVariant();
    item->NovoRegistro(&Q_Item_Requisicao);
}

// Opens the selected item for alteration, from the button, the popup menu or a double click. The
// permission is checked before the header is saved, so a refused command leaves the requisition
// unsaved as it was.
void TF_Requisicao_Material_Novo_Detalhe::b_alteraClick(QObject*) {
    if (!disponivel(b_altera))
        return;
    adiciona = false;
    if (!permiteMaterialSelecionado()) {
        ui::MessageDlg(tr("Operação não permitida. O usuário atual não possui "
                          "permissão de modificar este produto !"),
                       ui::MsgDlgType::Error, ui::mbOK);
        setActiveControl(DBGrid1);
        return;
    }
    gravaCabecalho();
    TF_Item_Requisicao_Novo* item = itemEditor_.data();
    if (!item)
        return;
    item->lePlanoContas();
    item->setouAlmoxarifado = false;
    item->codigoAlmoxarifado = QVariant();
    // The query still stands on the item that was checked above, since gravaCabecalho reopens the
    // list for a newly stored header alone.
    item->AlteraRegistro(&Q_Item_Requisicao);
}

// Deletes the selected item. The empty list is handled first because the permission check reads
// the material of the current row. The header is not saved here, unlike when adding or altering.
void TF_Requisicao_Material_Novo_Detalhe::SpeedButton4Click(QObject*) {
    if (!disponivel(SpeedButton4))
        return;
    adiciona = false;
    if (!Q_Item_Requisicao.active() || Q_Item_Requisicao.isEmpty()) {
        ui::MessageDlg(tr("Não existe Material a ser excluido!"), ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    if (!permiteMaterialSelecionado()) {
        ui::MessageDlg(tr("Operação não permitida. O usuário atual não possui "
                          "permissão de excluir este produto !"),
                       ui::MsgDlgType::Error, ui::mbOK);
        setActiveControl(DBGrid1);
        return;
    }
    // The item editor carries out the deletion on the query passed to it; once it has been freed,
    // the command does nothing more than return the focus to the list.
    if (TF_Item_Requisicao_Novo* item = itemEditor_.data())
        item->ExcluiRegistro(&Q_Item_Requisicao);
    setActiveControl(DBGrid1);
}

// Goes through the button's handler so that its enabled and visible state and the material
// permission apply to a double click as well.
void TF_Requisicao_Material_Novo_Detalhe::DBGrid1DblClick(QObject* Sender) {
    b_alteraClick(Sender);
}

// ---- Header fields -----------------------------------------------------------------------

void TF_Requisicao_Material_Novo_Detalhe::DBEdit4Exit(QObject*) {
    // Refreshes the requester's name after the code was typed or chosen. A null code is passed on
    // as null and not as 0. The code itself is left as typed even when no name is found, unlike
    // the order fields, which are emptied.
    if (!emEdicao(MainTable))
        return;
    db::Field& codigo = MainTable->fieldByName(QStringLiteral("CODIGO_FUNCIONARIO"));
    const QVariant nome = BuscaValor(QStringLiteral("TAVRO_RH.FUNCIONARIO"), QStringLiteral("NOME"),
                                     QStringLiteral("CODIGO_FUNCIONARIO"), QString(),
                                     codigo.isNull() ? QVariant() : QVariant(codigo.asFloat()));
    MainTable->fieldByName(QStringLiteral("FUNCIONARIO")).setValue(nome);
}

// Applies the chosen movement type: copies its description and flags into the header, shows the
// panels it asks for and clears what belonged to the type before. Automatic requisitions are left
// alone. The order of the steps matters, since the former type has to be read before the copies
// overwrite it.
void TF_Requisicao_Material_Novo_Detalhe::DBEdit6Exit(QObject* Sender) {
    if (!emEdicao(MainTable))
        return;
    db::Query& cab = *MainTable;
    auto campo = [&cab](const char* nome) -> db::Field& {
        return cab.fieldByName(QString::fromLatin1(nome));
    };
    if (campo("AUTOMATICO").asFloat() != 0)
        return;

    // An industrial order is held by its sequential key in the same column as a fleet
    // order: a sequential left by an industrial type is no fleet order, whatever fleet
    // order happens to share the number.
    const bool eraIndustrial = vale1(campo("INFORMAR_ORDEM_SERVICO")) &&
                               campo("ORDEM_SERVICO").asString() == QLatin1String("I");

    db::Query q;
    q.sql().setLines(sqlTipoMovimentacao());
    q.paramByName(QStringLiteral("codigo")).setAsFloat(campo("codigo_tipo_movimentacao").asFloat());
    q.open();
    // A code with no type gives an empty description and zero flags; the save rules refuse it.
    auto copia = [&](const char* origem, const char* destino, bool numero) {
        // Reads through asInteger or asString, so the header receives a 0 or an empty text instead
        // of a null.
        db::Field& de = q.fieldByName(QString::fromLatin1(origem));
        db::Field& para = campo(destino);
        if (numero)
            para.setAsInteger(de.asInteger());
        else
            para.setAsString(de.asString());
    };
    // From here on the header's flags describe the new type. The former type survives only in
    // eraIndustrial, so that value cannot be worked out any later.
    copia("descricao", "DESCRICAO_TIPO_MOVIMENTACAO", false);
    copia("requer_objeto_custo", "REQUER_OBJETO_CUSTO", true);
    copia("informar_ordem_servico", "INFORMAR_ORDEM_SERVICO", true);
    copia("ordem_servico", "ORDEM_SERVICO", false);
    copia("informar_ordem_producao", "INFORMAR_ORDEM_PRODUCAO", true);
    copia("informar_documento_integracao", "INFORMAR_DOCUMENTO_INTEGRACAO", true);

    const bool informaOS = vale1(campo("INFORMAR_ORDEM_SERVICO"));
    const QString ordemServico = campo("ORDEM_SERVICO").asString();

    // Moving from an industrial type with sequential 45 to a fleet type must not pick up fleet
    // order 45, so both fields are cleared in that case. A fleet order kept from another fleet
    // type stays and is looked up again.
    if (informaOS && ordemServico == QLatin1String("F")) {
        mostraPainel(PnlOrdemServicoFrotas, true);
        campo("NUM_OS_MANUTENCAO_INDUSTRIAL").clear();
        campo("DESC_OS_MANUTENCAO_INDUSTRIAL").clear();
        if (eraIndustrial) {
            campo("SEQUENCIAL_ORDEM_SERVICO").clear();
            campo("DESC_OS_FROTAS").clear();
        }
        if (!campo("SEQUENCIAL_ORDEM_SERVICO").isNull()) {
            // Confirms the order that was kept: DBEdit1Exit refreshes its description, or clears
            // both fields if it no longer exists. The focus then goes to the field so that the
            // user sees what was carried over.
            DBEdit1Exit(Sender);
            setActiveControl(DBEdit1);
        }
    } else {
        mostraPainel(PnlOrdemServicoFrotas, false);
        campo("DESC_OS_FROTAS").clear();
    }

    if (informaOS && ordemServico == QLatin1String("I")) {
        mostraPainel(PnlOrdemServicoManutencaoIndustrial, true);
        // The order of an industrial type is entered by its number, in
        // NUM_OS_MANUTENCAO_INDUSTRIAL. A fleet sequential left in this column would name an
        // unrelated order.
        campo("SEQUENCIAL_ORDEM_SERVICO").clear();
        campo("DESC_OS_FROTAS").clear();
        if (!campo("NUM_OS_MANUTENCAO_INDUSTRIAL").isNull()) {
            DBEdit2Exit(Sender);
            setActiveControl(DBEdit2);
        }
    } else {
        mostraPainel(PnlOrdemServicoManutencaoIndustrial, false);
    }

    // Unlike a kept fleet order, the production order and the integration document are emptied
    // each time this handler runs to the end, also when the new type asks for them. They have to
    // be entered after the movement type, which is the order in which the tab key reaches them.
    mostraPainel(pnlOrdemProducao, vale1(campo("INFORMAR_ORDEM_PRODUCAO")));
    campo("ID_TABELA_PCP").clear();
    campo("DESC_ORDEM_PRODUCAO").clear();

    mostraPainel(pnlDocumentoIntegracao, vale1(campo("INFORMAR_DOCUMENTO_INTEGRACAO")));
    campo("DOCUMENTO_INTEGRACAO").clear();

    // Enter or Tab from the movement type moved on before the panel it asks for was shown,
    // past it to the item list: the panel's order field is the next field.
    if (QApplication::focusWidget() == DBGrid1)
        for (ui::DBEdit* ordem : {DBEdit1, DBEdit2, DBEdit7})
            if (ordem->isVisibleTo(this) && ordem->isEnabled()) {
                // The first visible and enabled field wins: with both the fleet and the production
                // panel shown, the focus goes to the fleet order. The integration document is not
                // a candidate, as it comes after the item list in tab order.
                setActiveControl(ordem);
                break;
            }
}

// Looks up the fleet order and shows its equipment. An unknown number is removed together with its
// description, so the header does not keep an order that does not exist. Closed orders are
// accepted here, although the search lists open ones: a requisition altered after its order was
// closed keeps it.
void TF_Requisicao_Material_Novo_Detalhe::DBEdit1Exit(QObject*) {
    if (!emEdicao(MainTable))
        return;
    db::Query& cab = *MainTable;
    db::Query q;
    q.sql().setLines(sqlOrdemServicoFrota());
    q.paramByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"))
        .setAsFloat(cab.fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asFloat());
    q.open();
    if (!q.isEmpty()) {
        cab.fieldByName(QStringLiteral("DESC_OS_FROTAS"))
            .setValue(q.fieldByName(QStringLiteral("DESCRICAO_EQUIPAMENTO")).value());
    } else {
        cab.fieldByName(QStringLiteral("DESC_OS_FROTAS")).clear();
        cab.fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).clear();
    }
}

// Looks up the industrial order by number within the requisition's company, since the condition
// passed along limits the search to codigo_empresa. The header's company must therefore be set
// before an order is entered.
void TF_Requisicao_Material_Novo_Detalhe::DBEdit2Exit(QObject*) {
    if (!emEdicao(MainTable))
        return;
    db::Query& cab = *MainTable;
    db::Field& numero = cab.fieldByName(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL"));
    const QVariant descricao = BuscaValor(
        QStringLiteral("TAVRO_MAN.ORDEM_SERVICO"), QStringLiteral("DESCRICAO_ORDEM_SERVICO"),
        QStringLiteral("NUMERO_ORDEM_SERVICO"),
        QStringLiteral("CODIGO_EMPRESA = ") +
            db::sqlNumber(cab.fieldByName(QStringLiteral("codigo_empresa")).value()),
        QVariant(numero.asFloat()));
    // A result that is absent or null counts as not found, and the number is then removed along
    // with the description.
    if (descricao.isValid() && !descricao.isNull()) {
        cab.fieldByName(QStringLiteral("DESC_OS_MANUTENCAO_INDUSTRIAL"))
            .setAsString(descricao.toString());
    } else {
        cab.fieldByName(QStringLiteral("DESC_OS_MANUTENCAO_INDUSTRIAL")).clear();
        numero.clear();
    }
}

// Checks the production order within the requisition's company and fills in its description, or
// clears both. The lookup asks neither for the date nor for the status that the search window
// filters by.
void TF_Requisicao_Material_Novo_Detalhe::DBEdit7Exit(QObject*) {
    if (!emEdicao(MainTable))
        return;
    db::Query& cab = *MainTable;
    db::Field& ordem = cab.fieldByName(QStringLiteral("ID_TABELA_PCP"));
    const QVariant descricao =
        BuscaValor(QStringLiteral("TAVRO_PCP.TABELA_PCP"), QStringLiteral("DESCRICAO"),
                   QStringLiteral("ID_TABELA_PCP"),
                   QStringLiteral("CODIGO_EMPRESA = ") +
                       db::sqlNumber(cab.fieldByName(QStringLiteral("codigo_empresa")).value()),
                   QVariant(ordem.asFloat()));
    if (descricao.isValid() && !descricao.isNull()) {
        cab.fieldByName(QStringLiteral("DESC_ORDEM_PRODUCAO")).setAsString(descricao.toString());
    } else {
        cab.fieldByName(QStringLiteral("DESC_ORDEM_PRODUCAO")).clear();
        ordem.clear();
    }
}

// ---- Searches ---------------------------------------------------------------------------

void TF_Requisicao_Material_Novo_Detalhe::b_solicitanteClick(QObject* Sender) {
    // The focus moves to the code field first, so it is there when the dialog closes, and also
    // when the search does not start.
    setActiveControl(DBEdit4);
    // The shared dialogs exist from the module's load on.
    if (!F_PesquisaGlobal || !emEdicao(MainTable))
        return;
    // The dialog is shared by many windows, so statement, result column and search mode are all
    // set on each use and nothing is taken over from the previous one.
    F_PesquisaGlobal->Query.sql().clear();
    F_PesquisaGlobal->Query.sql().setLines(sqlPesquisaSolicitante());
    // Counted from 1: the statement returns the name first and the code second, and the code is
    // what the header needs.
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant codigo = F_PesquisaGlobal->Open();
    if (!db::hasValue(codigo))
        return;
    MainTable->fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).setValue(codigo);
    // Assigning the field from code does not leave the control, so the lookup that the exit would
    // have done is called here.
    DBEdit4Exit(Sender);
}

// Works like the requester's search. Afterwards DBEdit6Exit not only fills in the description but
// also switches the panels and clears the orders of the former type.
void TF_Requisicao_Material_Novo_Detalhe::b_movimentacaoClick(QObject* Sender) {
    setActiveControl(DBEdit6);
    if (!F_PesquisaGlobal || !emEdicao(MainTable))
        return;
    F_PesquisaGlobal->Query.sql().clear();
    F_PesquisaGlobal->Query.sql().setLines(sqlPesquisaMovimentacao());
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant codigo = F_PesquisaGlobal->Open();
    if (!db::hasValue(codigo))
        return;
    MainTable->fieldByName(QStringLiteral("codigo_tipo_movimentacao")).setValue(codigo);
    DBEdit6Exit(Sender);
}

// Offers the fleet orders that have no closing date, newest first. The order number stands in the
// first column, which is the value the click handler stores. The outer join keeps orders without
// equipment in the list.
QString TF_Requisicao_Material_Novo_Detalhe::sqlPesquisaOrdemServicoFrotas() const {
    return QString::fromUtf8(
        "SELECT /*PRG# 2051*/ OS.SEQUENCIAL_ORDEM_SERVICO \"Odem Serviço\","
        " cast((E.CODIGO_EQUIPAMENTO||'-'||TAVRO_FRO.DESCRICAO_EQUIPAMENTO(E.CODIGO_EQUIPAMENTO))"
        "as varchar(50)) \"Descrição Equipamento\","
        " OS.DATA_ABERTURA \"Data Abertura\""
        " FROM TAVRO_FRO.ORDEM_SERVICO OS, TAVRO_FRO.EQUIPAMENTO E"
        " WHERE OS.CODIGO_EQUIPAMENTO = E.CODIGO_EQUIPAMENTO(+)"
        " AND OS.DATA_ENCERRAMENTO IS NULL"
        " ORDER BY DATA_ABERTURA DESC");
}

// Reads the company from the header, so the caller has to make sure that MainTable exists and is
// in edit. The pieces are joined as plain text and each begins with blanks: for company 3, the
// text continues as "= 3    AND", where a missing blank would run the words together.
QString TF_Requisicao_Material_Novo_Detalhe::sqlPesquisaOrdemServicoManutencaoIndustrial() const {
    QString sql = QString::fromUtf8(
        " SELECT os.numero_ordem_servico \"Número O.S.\"        ,os.descricao_ordem_servico "
        "\"Descrição O.S.\"        ,os.Data_Abertura \"Data Abertura\"    FROM "
        "tavro_man.ordem_servico os   WHERE os.codigo_empresa = ");
    sql += db::sqlNumber(MainTable->fieldByName(QStringLiteral("codigo_empresa")).value());
    sql += QStringLiteral("    AND os.data_encerramento IS NULL ");
    sql += QStringLiteral("  ORDER BY os.data_abertura DESC ");
    return sql;
}

// Offers the production orders planned for exactly the requisition's date. The day is sent as
// text, such as 05/03 and the year for the fifth of March, so the database session has to read
// dates as day, month, year. The test against C also drops orders with a null status, because such
// a comparison is not true in SQL.
QString TF_Requisicao_Material_Novo_Detalhe::sqlPesquisaOrdemProducao() const {
    const QString data = MainTable->fieldByName(QStringLiteral("data"))
                             .asDateTime()
                             .date()
                             .toString(QStringLiteral("dd/MM/yyyy"));
    QString sql = QString::fromUtf8(
        " SELECT t.id_tabela_pcp \"Número O.P.\"        ,t.descricao \"Descrição O.P.\"        "
        ",t.data_programacao \"Data Programação\"    FROM tavro_pcp.tabela_pcp t   WHERE "
        "t.codigo_empresa = ");
    sql += db::sqlNumber(MainTable->fieldByName(QStringLiteral("codigo_empresa")).value());
    sql += QStringLiteral("    AND t.data_programacao = ");
    sql += db::sqlText(data);
    sql += QStringLiteral("    AND t.situacao <> 'C' ");
    sql += QStringLiteral("  ORDER BY t.id_familia DESC, t.id_tabela_pcp ");
    return sql;
}

// Requires a header in edit, since the result is written into it. The focus goes to the order
// field after the dialog closes, whether or not something was chosen; without a choice the former
// order stays.
void TF_Requisicao_Material_Novo_Detalhe::b_pesquisaOrdemServicoFrotasClick(QObject* Sender) {
    if (!F_PesquisaGlobal5 || !emEdicao(MainTable))
        return;
    const QVariant ordem =
        F_PesquisaGlobal5->Open(sqlPesquisaOrdemServicoFrotas(), 1, 1, 1, pgWordSearch, QString());
    setActiveControl(DBEdit1);
    if (!db::hasValue(ordem))
        return;
    MainTable->fieldByName(QStringLiteral("sequencial_ordem_servico")).setAsFloat(ordem.toDouble());
    DBEdit1Exit(Sender);
}

// The header test also protects the building of the statement, which reads the company from
// MainTable. The chosen number then passes through DBEdit2Exit, as if it had been typed.
void TF_Requisicao_Material_Novo_Detalhe::b_pesquisaOrdemServicoManutencaoIndustrialClick(
    QObject* Sender) {
    if (!F_PesquisaGlobal5 || !emEdicao(MainTable))
        return;
    const QVariant ordem = F_PesquisaGlobal5->Open(sqlPesquisaOrdemServicoManutencaoIndustrial(), 1,
                                                   1, 1, pgWordSearch, QString());
    setActiveControl(DBEdit2);
    if (!db::hasValue(ordem))
        return;
    MainTable->fieldByName(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL"))
        .setAsFloat(ordem.toDouble());
    DBEdit2Exit(Sender);
}

// The statement depends on the requisition's date and company as they stand at this moment, so it
// is built anew for each search.
void TF_Requisicao_Material_Novo_Detalhe::b_pesquisaOrdemProducaoClick(QObject* Sender) {
    if (!F_PesquisaGlobal5 || !emEdicao(MainTable))
        return;
    const QVariant ordem =
        F_PesquisaGlobal5->Open(sqlPesquisaOrdemProducao(), 1, 1, 1, pgWordSearch, QString());
    setActiveControl(DBEdit7);
    if (!db::hasValue(ordem))
        return;
    MainTable->fieldByName(QStringLiteral("ID_TABELA_PCP")).setAsFloat(ordem.toDouble());
    DBEdit7Exit(Sender);
}

// F3 presses the search button instead of calling its handler, so key and mouse follow the same
// path.
void TF_Requisicao_Material_Novo_Detalhe::DBEdit4KeyDown(QObject*, int& Key,
                                                         Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F3)
        b_solicitante->click();
}

void TF_Requisicao_Material_Novo_Detalhe::DBEdit6KeyDown(QObject*, int& Key,
                                                         Qt::KeyboardModifiers) {
    // The button's state is tested first, so the key does not open the search while choosing a
    // movement type is switched off.
    if (Key == Qt::Key_F3 && b_movimentacao->isEnabled())
        b_movimentacao->click();
}

void TF_Requisicao_Material_Novo_Detalhe::DBEdit1KeyDown(QObject*, int& Key,
                                                         Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F3)
        b_pesquisaOrdemServicoFrotas->click();
}

void TF_Requisicao_Material_Novo_Detalhe::DBEdit2KeyDown(QObject*, int& Key,
                                                         Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F3)
        b_pesquisaOrdemServicoManutencaoIndustrial->click();
}

void TF_Requisicao_Material_Novo_Detalhe::DBEdit7KeyDown(QObject*, int& Key,
                                                         Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F3)
        b_pesquisaOrdemProducao->click();
}

// Opens the stock query for the selected item, or an empty one when the list has no items. The
// window is made for this one use.
void TF_Requisicao_Material_Novo_Detalhe::SpeedButton5Click(QObject* Sender) {
    auto* consulta = ui::Form::create<TF_Consulta_Estoque>(this);
    F_Consulta_Estoque = consulta;
    // Frees the window when the method ends, also if one of its queries fails before it is shown.
    const auto libera = qScopeGuard([consulta] { consulta->free(); });
    if (Q_Item_Requisicao.active() && !Q_Item_Requisicao.isEmpty()) {
        const double material =
            Q_Item_Requisicao.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat();
        consulta->NumEdit1->SetValue(material);
        consulta->Label15->setCaption(
            Q_Item_Requisicao.fieldByName(QStringLiteral("Nome Material")).asString());
        // Setting the number from code does not trigger the exit step of the field, so it is run
        // here as if the user had typed the material.
        consulta->NumEdit1Exit(Sender);
        // Material codes are whole numbers, while the field was read as a floating value;
        // truncation passes on the whole code.
        consulta->abreConsultas(std::trunc(material));
        consulta->SpeedButton2->setEnabled(!consulta->Q_Almoxarifado.isEmpty());
    }
    consulta->showModal();
}

// Prepares the report from the items and the header in memory, so it shows them as they stand in
// the editor. The report is a local object and is gone when this method returns.
void TF_Requisicao_Material_Novo_Detalhe::B_PrintClick(QObject*) {
    TF_Imprime_Requisicao_Manual impressao(&Q_Item_Requisicao, MainTable);
    // Translated in the report's own context, so the text is found among that class's translations
    // and not among this window's. Year 2024 and number 17 give "Requisição : 2024 / 17".
    const QString titulo =
        QCoreApplication::translate("TF_Imprime_Requisicao_Manual", "Requisição : %1 / %2")
            .arg(MainTable->fieldByName(QStringLiteral("ANO_REQUISICAO")).asString(),
                 MainTable->fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asString());
    impressao.QRLabel1->caption = titulo;
    impressao.title = titulo;
    // A requisition without items opens no preview.
    if (Q_Item_Requisicao.active() && !Q_Item_Requisicao.isEmpty())
        impressao.preview(this);
}

// ---- Statements of the steps above, as sent ------------------------------------------

QStringList
TF_Requisicao_Material_Novo_Detalhe::sqlObjetoCustoSolicitante(const QVariant& funcionario) {
    // The join is an inner one: a requester without a cost object gives no row, and the new item
    // is then left without a default. The code is written into the text as a number and not bound
    // as a parameter.
    return {
        QStringLiteral(
            " Select /*PRG# 2051*/ Funcionario.codigo_objeto_custo, Objeto_Custo.descricao "),
        QStringLiteral("   from TAVRO_RH.Funcionario, Tavro_Ger.Objeto_Custo "),
        QStringLiteral(
            "  Where Funcionario.codigo_objeto_custo = Objeto_Custo.codigo_objeto_custo "),
        QStringLiteral("    and Funcionario.codigo_funcionario = ") + db::sqlNumber(funcionario),
    };
}

// Group, family and user together select the permission. The parameter names must match those set
// by permiteMaterialSelecionado.
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlPermissaoMaterial() {
    return {
        QStringLiteral("SELECT /*PRG# 2051*/  autoriza_requisicao FROM "
                       "TAVRO_MAT.Grupo_Usuario"),
        QStringLiteral(
            "WHERE (codigo_grupo = :grupo AND codigo_familia = :familia AND usuario = :usuario )"),
    };
}

// DBEdit6Exit reads these columns by name and copies them into header fields of the same meaning,
// so a new flag needs a column here and a copy there. The column operacao is selected but not
// copied.
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlTipoMovimentacao() {
    return {
        QStringLiteral("SELECT /*PRG# 2051*/ t.requer_objeto_custo "),
        QStringLiteral("      ,t.operacao "),
        QStringLiteral("      ,t.descricao "),
        QStringLiteral("      ,t.informar_ordem_servico "),
        QStringLiteral("      ,t.ordem_servico "),
        QStringLiteral("      ,t.informar_ordem_producao "),
        QStringLiteral("      ,t.informar_documento_integracao"),
        QStringLiteral("  FROM Tavro_Mat.Tipo_Movimentacao t"),
        QStringLiteral(" WHERE T.Codigo_Tipo_Movimentacao = :codigo  "),
    };
}

// Finds a single fleet order by its sequential, closed or not. The alias DESCRICAO_EQUIPAMENTO is
// the name DBEdit1Exit reads.
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlOrdemServicoFrota() {
    return {
        QStringLiteral(" SELECT  /*PRG# 2051*/ OS.SEQUENCIAL_ORDEM_SERVICO "),
        QStringLiteral("        ,to_char(E.CODIGO_EQUIPAMENTO||'-'||"
                       "TAVRO_FRO.DESCRICAO_EQUIPAMENTO(E.CODIGO_EQUIPAMENTO)) "
                       "DESCRICAO_EQUIPAMENTO "),
        QStringLiteral("        ,OS.DATA_ABERTURA "),
        QStringLiteral("    FROM TAVRO_FRO.ORDEM_SERVICO OS "),
        QStringLiteral("        ,TAVRO_FRO.EQUIPAMENTO E "),
        QStringLiteral("   WHERE OS.CODIGO_EQUIPAMENTO = E.CODIGO_EQUIPAMENTO(+) "),
        QStringLiteral("     AND OS.SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO "),
        QStringLiteral("   ORDER BY DATA_ABERTURA DESC "),
    };
}

// The column order is fixed by ResultField = 2 in the click handler: putting the code first would
// make the dialog return the name. The parameter :WordSearch belongs to the dialog's word search,
// which is switched on there.
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlPesquisaSolicitante() {
    return {
        QString::fromUtf8("Select /*PRG# 2051*/  nome \"Nome\", codigo_funcionario \"Código\" from "
                          "TAVRO_RH.Funcionario"),
        QStringLiteral("Where nome like :WordSearch"),
    };
}

// Restricts the choice to types with classificacao R and operacao S. The lookup done on leaving
// the field does not repeat these conditions and also finds other types by a typed code. As with
// the requester, the code has to remain the second column.
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlPesquisaMovimentacao() {
    return {
        QString::fromUtf8("select /*PRG# 2051*/ Descricao \"Descrição\", codigo_tipo_movimentacao "
                          "\"Código\" from "
                          "tavro_mat.tipo_movimentacao "),
        QStringLiteral(
            " WHERE classificacao = 'R' and operacao = 'S' and Descricao like :wordsearch  "),
        QStringLiteral("   order by Descricao "),
    };
}
