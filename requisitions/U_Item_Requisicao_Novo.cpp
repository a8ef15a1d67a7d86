/*
 * Builds and runs the dialog for one item of a material requisition. The constructor creates the
 * controls, ties them to the editor's item dataset and connects their events; FormShow then
 * prepares the form for each item, choosing the layout, the locks and the buttons from the item's
 * state and the requisition header. Header values are read through valorCabecalho, which copes
 * with a header that is not there. The statements are kept in functions at the end, apart from the
 * code that fills their parameters.
 */
#include "requisitions/U_Item_Requisicao_Novo.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "requisitions/LookupButton.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "session/U_Funcoes_Banco.h"

#include <QColor>
#include <QFont>

#include <initializer_list>
#include <stdexcept>
#include <utility>

TF_Item_Requisicao_Novo* F_Item_Requisicao_Novo = nullptr;

namespace {

// Makes the label without a caption; the texts are set in retranslateUi, so that a change of
// language reaches them.
ui::Label* rotulo(QWidget* parent, const char* name, int x, int y) {
    auto* l = new ui::Label(parent, QString::fromLatin1(name));
    l->move(x, y);
    return l;
}

const QColor azulMarinho(0, 0, 128);

// Height of the form without the asset row, and the height of that row.
constexpr int alturaBase = 318;
// The form is 318 + 46 = 364 high with the asset row and 318 without it.
constexpr int alturaEquipamento = 46;

} // namespace

TF_Item_Requisicao_Novo::TF_Item_Requisicao_Novo(QWidget* owner,
                                                 TF_Requisicao_Material_Novo_Detalhe* editor)
    : TF_DetailGrid2(owner), editor_(editor) {
    setObjectName(QStringLiteral("F_Item_Requisicao_Novo"));
    resize(790, alturaBase + alturaEquipamento);

    Q_Verifica.setName(QStringLiteral("Q_Verifica"));
    Q_Verifica.sql().setLines(sqlVerifica());
    Q_Bloqueado.setName(QStringLiteral("Q_Bloqueado"));
    Q_Bloqueado.sql().setLines(sqlBloqueado());
    Q_INFORMAR_EQUIPAMENTO.setName(QStringLiteral("Q_INFORMAR_EQUIPAMENTO"));
    Q_INFORMAR_EQUIPAMENTO.sql().setLines(sqlInformarEquipamento());
    Q_PosicaoEstoque.setName(QStringLiteral("Q_PosicaoEstoque"));
    Q_PosicaoEstoque.sql().setLines(sqlPosicaoEstoque());
    DS_PosicaoEstoque =
        new ui::DataSource(this, QStringLiteral("DS_PosicaoEstoque"), &Q_PosicaoEstoque);
    // These figures are for display, so typing must not put the query into edit state.
    DS_PosicaoEstoque->setAutoEdit(false);

    // Without an editor the data source is null and the controls are built unbound.
    ui::DataSource* ds = editor ? editor->DS_Item_Requisicao : nullptr;

    Panel1 = new ui::Panel(this, QStringLiteral("Panel1"));
    Panel1->setBevelOuter(ui::BevelCut::None);
    ui::setAlign(Panel1, ui::Align::Client);

    auto campo = [&](ui::DBEdit* e, const char* field, int x, int y, int w) {
        e->setDataSource(ds);
        e->setDataField(QString::fromUtf8(field));
        e->setGeometry(x, y, w, 22);
    };
    auto texto = [](ui::DBText* t, ui::DataSource* fonte, const char* field, int x, int y, int w) {
        t->setDataSource(fonte);
        // Read as UTF-8 because some field names carry accents, such as "Descrição Objeto Custo";
        // read as Latin-1 they would not match.
        t->setDataField(QString::fromUtf8(field));
        t->setGeometry(x, y, w, 20);
        ui::setFontBold(t);
        ui::setFontColor(t, azulMarinho);
    };
    // A code field: its caption above, the edit, the lookup button and the description.
    auto linhaCodigo = [&](QWidget* pai, ui::Label*& l, const char* nomeRotulo, ui::DBEdit*& e,
                           const char* nomeEdit, const char* field, ui::SpeedButton*& b,
                           const char* nomeBotao, ui::DBText*& t, const char* nomeTexto,
                           const char* descricao, int y) {
        // The pointers come in by reference, so each call fills the form's own members. For the
        // material, with y = 8, the caption is at 8, the edit and its button at 26 and the
        // description at 27.
        l = rotulo(pai, nomeRotulo, 12, y);
        e = new ui::DBEdit(pai, QString::fromLatin1(nomeEdit));
        campo(e, field, 12, y + 18, 90);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        b = requisicoes::botaoPesquisa(pai, nomeBotao, 104, y + 18);
        t = new ui::DBText(pai, QString::fromLatin1(nomeTexto));
        texto(t, ds, descricao, 132, y + 19, 400);
        l->setFocusControl(e);
    };

    // The item's fields on the left, in tab order: material, warehouse (with the storage
    // address), asset, commitment, cost object, quantity and unit. The asset row is shown
    // only for movement types that ask for it; the rows below it close up when it is not.
    linhaCodigo(Panel1, Label_Material, "Label_Material", DBEdit1, "DBEdit1", "CODIGO_MATERIAL",
                b_material, "b_material", DBText1, "DBText1", "Nome Material", 8);
    linhaCodigo(Panel1, Label_Almoxarifado, "Label_Almoxarifado", DBEdit4, "DBEdit4",
                "CODIGO_ALMOXARIFADO", b_almoxarifado, "b_almoxarifado", DBText3, "DBText3",
                "Descricao Almoxarifado", 54);
    Label_Endereco = rotulo(Panel1, "Label_Endereco", 132, 100);
    DBText9 = new ui::DBText(Panel1, QStringLiteral("DBText9"));
    texto(DBText9, ds, "ENDERECO_ALMOXARIFADO", 200, 99, 332);

    // The asset row has a panel of its own, so FormShow can hide its caption, edit, button and
    // description in one call.
    pnlEquipamento = new ui::Panel(Panel1, QStringLiteral("pnlEquipamento"));
    pnlEquipamento->setBevelOuter(ui::BevelCut::None);
    pnlEquipamento->setGeometry(0, 118, 540, alturaEquipamento);
    linhaCodigo(pnlEquipamento, Label_Bem, "Label_Bem", edtBem, "edtBem", "CODIGO_BEM",
                b_equipamento, "b_equipamento", DBText6, "DBText6", "DESCRICAO_BEM", 2);

    pnlEncargos = new ui::Panel(Panel1, QStringLiteral("pnlEncargos"));
    pnlEncargos->setBevelOuter(ui::BevelCut::None);
    // The rows below the asset share a panel so that they move as one. It ends at 118 + 46 + 144 =
    // 308 of 364, or at 262 of 318 once closed up, which leaves 56 units below it either way.
    pnlEncargos->setGeometry(0, 118 + alturaEquipamento, 540, 144);
    linhaCodigo(pnlEncargos, Label8, "Label8", DBEdit6, "DBEdit6", "CODIGO_EMPENHO", b_empenho,
                "b_empenho", DBText8, "DBText8", "DESCRICAO_EMPENHO", 2);
    linhaCodigo(pnlEncargos, Label_ObjetoCusto, "Label_ObjetoCusto", DBEdit3, "DBEdit3",
                "CODIGO_OBJETO_CUSTO", b_objeto_custo, "b_objeto_custo", DBText2, "DBText2",
                "Descrição Objeto Custo", 48);

    Label_Quantidade = rotulo(pnlEncargos, "Label_Quantidade", 12, 94);
    DBEdit2 = new ui::DBEdit(pnlEncargos, QStringLiteral("DBEdit2"));
    campo(DBEdit2, "QUANTIDADE_DIGITADA_RET", 12, 112, 90);
    DBEdit2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label_Quantidade->setFocusControl(DBEdit2);

    Label_Unidade = rotulo(pnlEncargos, "Label_Unidade", 110, 94);
    DBEdit11 = new ui::DBEdit(pnlEncargos, QStringLiteral("DBEdit11"));
    campo(DBEdit11, "CODIGO_UNIDADE_DIGITADA_RET", 110, 112, 46);
    DBEdit11->setCharCase(ui::CharCase::Upper);
    DBEdit11->setMaxLength(3);
    Label_Unidade->setFocusControl(DBEdit11);
    b_unidade = requisicoes::botaoPesquisa(pnlEncargos, "b_unidade", 158, 112);

    Label_QuantidadePrincipal = rotulo(pnlEncargos, "Label_QuantidadePrincipal", 196, 94);
    DBText4 = new ui::DBText(pnlEncargos, QStringLiteral("DBText4"));
    texto(DBText4, ds, "QUANTIDADE_RETIRADA", 196, 113, 120);
    DBText4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBText7 = new ui::DBText(pnlEncargos, QStringLiteral("DBText7"));
    texto(DBText7, ds, "CODIGO_UNIDADE_MEDIDA", 322, 113, 40);

    Label_Valor = rotulo(pnlEncargos, "Label_Valor", 380, 94);
    DBText5 = new ui::DBText(pnlEncargos, QStringLiteral("DBText5"));
    texto(DBText5, ds, "VALOR_SAIDA", 380, 113, 150);
    DBText5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The stock position on the right: physical stock, reserved, available; a placeholder
    // lies over the figures while material or warehouse is unknown.
    gbPosicaoEstoque = new ui::GroupBox(Panel1, QStringLiteral("gbPosicaoEstoque"));
    gbPosicaoEstoque->setGeometry(552, 8, 226, 124);
    ui::setFontBold(gbPosicaoEstoque);
    // The label and text members are references to the form's pointers, still unset when the table
    // is made; the loop below creates the controls through them.
    struct Figura {
        ui::Label*& rotulo;
        const char* nomeRotulo;
        ui::DBText*& texto;
        const char* nomeTexto;
        const char* campo;
        QColor cor;
    };
    const Figura figuras[] = {
        {Label_EstoqueFisico, "Label_EstoqueFisico", DBText10, "DBText10", "ESTOQUE_MATERIAL",
         azulMarinho},
        {Label_Reservado, "Label_Reservado", DBText11, "DBText11", "RESERVADO", azulMarinho},
        {Label_Disponivel, "Label_Disponivel", DBText12, "DBText12", "DISPONIVEL", Qt::red},
    };
    int y = 30;
    for (const Figura& f : figuras) {
        f.rotulo = rotulo(gbPosicaoEstoque, f.nomeRotulo, 12, y + 1);
        // The group box was made bold for its title and its children take over that font, so the
        // captions are set back to normal weight.
        QFont normal = f.rotulo->font();
        normal.setBold(false);
        f.rotulo->setFont(normal);
        f.texto = new ui::DBText(gbPosicaoEstoque, QString::fromLatin1(f.nomeTexto));
        texto(f.texto, DS_PosicaoEstoque, f.campo, 104, y, 110);
        f.texto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::setFontColor(f.texto, f.cor);
        y += 28;
    }
    pnlPosicaoEstoqueOFF = new ui::Panel(gbPosicaoEstoque, QStringLiteral("pnlPosicaoEstoqueOFF"));
    pnlPosicaoEstoqueOFF->setBevelOuter(ui::BevelCut::None);
    pnlPosicaoEstoqueOFF->setAutoFillBackground(true); // hides the captions beneath it
    // Spans 22 to 118 inside the box, which covers the three rows of figures at 30, 58 and 86,
    // each 20 high.
    pnlPosicaoEstoqueOFF->setGeometry(4, 22, 218, 96);
    Label_PosicaoOFF1 = new ui::Label(pnlPosicaoEstoqueOFF, QStringLiteral("Label_PosicaoOFF1"));
    Label_PosicaoOFF2 = new ui::Label(pnlPosicaoEstoqueOFF, QStringLiteral("Label_PosicaoOFF2"));
    int yLinha = 28;
    for (ui::Label* linha : {Label_PosicaoOFF1, Label_PosicaoOFF2}) {
        QFont italico = linha->font();
        italico.setBold(false);
        italico.setItalic(true);
        linha->setFont(italico);
        ui::setFontColor(linha, Qt::gray);
        linha->setAutoSize(false);
        linha->setAlignment(Qt::AlignCenter);
        linha->setGeometry(0, yLinha, 218, 18);
        yLinha += 18;
    }
    pnlPosicaoEstoqueOFF->raise();

    // Each call starts from the field where the one before ended, which makes a single chain and
    // keeps the lookup buttons from coming between the edits. A hidden asset field is skipped by
    // Qt.
    setTabOrder(DBEdit1, DBEdit4);
    setTabOrder(DBEdit4, edtBem);
    setTabOrder(edtBem, DBEdit6);
    setTabOrder(DBEdit6, DBEdit3);
    setTabOrder(DBEdit3, DBEdit2);
    setTabOrder(DBEdit2, DBEdit11);

    DBEdit1->onExit = [this](QObject* s) { DBEdit1Exit(s); };
    DBEdit4->onExit = [this](QObject* s) { DBEdit4Exit(s); };
    DBEdit2->onExit = [this](QObject* s) { DBEdit2Exit(s); };
    // Quantity and unit share one exit step, so leaving either field runs the same code.
    DBEdit11->onExit = [this](QObject* s) { DBEdit2Exit(s); };
    b_material->onClick = [this](QObject* s) { b_materialClick(s); };
    b_almoxarifado->onClick = [this](QObject* s) { b_almoxarifadoClick(s); };
    b_unidade->onClick = [this](QObject* s) { b_unidadeClick(s); };
    // The formats are set on each opening, when the result's columns can be found by name. The
    // statement writes some aliases in lower case, but Oracle returns unquoted aliases in upper
    // case, as they are looked up here.
    Q_PosicaoEstoque.events.afterOpen = [](db::Query& q) {
        for (const char* nome : {"ESTOQUE_MATERIAL", "RESERVADO", "DISPONIVEL"})
            q.fieldByName(QString::fromLatin1(nome))
                .setDisplayFormat(QStringLiteral("###,##0.000"));
    };

    // F3 in every code field opens its lookup.
    for (ui::DBEdit* e : {DBEdit1, DBEdit4, edtBem, DBEdit6, DBEdit3, DBEdit11})
        e->onKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) {
            CampoKeyDown(s, k, m);
        };
    ligaEncargos(); // the charging fields' exit steps and lookups

    // Has to stay after the controls are made, since it writes to nearly all of the labels. The
    // class name makes plain that this class's own version runs, as virtual calls in a constructor
    // do not reach a derived class.
    TF_Item_Requisicao_Novo::retranslateUi();
}

TF_Item_Requisicao_Novo::~TF_Item_Requisicao_Novo() {
    // The data source is a child of the form and outlives the query it watches.
    DS_PosicaoEstoque->setDataSet(nullptr);
    // Another instance may have been put in the global pointer meanwhile; it is cleared just when
    // it still points here.
    if (F_Item_Requisicao_Novo == this)
        F_Item_Requisicao_Novo = nullptr;
}

void TF_Item_Requisicao_Novo::retranslateUi() {
    // The base goes first, so the caption and hint set below are the ones that remain.
    TF_DetailGrid2::retranslateUi();
    setCaption(tr("Item da Saída"));
    B_Novo->setHint(tr("Grava e insere um novo registro"));
    Label_Material->setCaption(tr("Material"));
    Label_Almoxarifado->setCaption(tr("Almoxarifado"));
    Label_Endereco->setCaption(tr("Endereço"));
    Label_Bem->setCaption(tr("Bem"));
    Label8->setCaption(plano_contas_unificado == 1 ? tr("Conta Contábil") : tr("Empenho"));
    Label_ObjetoCusto->setCaption(tr("Objeto Custo"));
    Label_Quantidade->setCaption(tr("Quantidade"));
    Label_Unidade->setCaption(tr("Unid."));
    Label_QuantidadePrincipal->setCaption(tr("Quantidade Principal"));
    Label_Valor->setCaption(tr("Valor"));
    gbPosicaoEstoque->setCaption(tr("Posição de Estoque"));
    Label_EstoqueFisico->setCaption(tr("Estoque Físico"));
    Label_Reservado->setCaption(tr("Reservado"));
    Label_Disponivel->setCaption(tr("Disponível"));
    // This caption and the next are two halves of one quoted sentence: the opening quotation mark
    // is here and the closing one there, so translate them together.
    Label_PosicaoOFF1->setCaption(tr("\"Digite Material e Almoxarifado"));
    Label_PosicaoOFF2->setCaption(tr("para exibir estas informações\""));
}

TF_Requisicao_Material_Novo_Detalhe* TF_Item_Requisicao_Novo::editor() const {
    return editor_.data();
}

db::Query* TF_Item_Requisicao_Novo::item() const {
    return MainTable;
}

// Gives null both without an editor and while its table is closed, so callers have one case to
// test.
db::Query* TF_Item_Requisicao_Novo::cabecalho() const {
    db::Query* cab = editor_ ? editor_->MainTable : nullptr;
    return cab && cab->active() ? cab : nullptr;
}

bool TF_Item_Requisicao_Novo::itemEmEdicao() const {
    return MainTable && (MainTable->state() == db::DatasetState::Edit ||
                         MainTable->state() == db::DatasetState::Insert);
}

bool TF_Item_Requisicao_Novo::itemNovo() const {
    return MainTable && MainTable->state() == db::DatasetState::Insert;
}

// Returns an empty value when there is no header or the field is null. Callers turn it into a
// number and get 0, so a missing header reads as not automatic, not served and of movement type 0.
QVariant TF_Item_Requisicao_Novo::valorCabecalho(const char* campo) const {
    db::Query* cab = cabecalho();
    if (!cab)
        return {};
    const db::Field& f = cab->fieldByName(QString::fromLatin1(campo));
    return f.isNull() ? QVariant() : f.value();
}

// Despite the method's name, true opens the control and false locks it. Edits also change colour
// to show their state; buttons are just enabled or disabled.
void TF_Item_Requisicao_Novo::trava(QWidget* controle, bool aberto) {
    controle->setEnabled(aberto);
    if (dynamic_cast<ui::DBEdit*>(controle))
        ui::setColor(controle, aberto ? ui::openFieldColor() : ui::lockedFieldColor());
}

void TF_Item_Requisicao_Novo::CampoKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers) {
    if (Key != Qt::Key_F3)
        return;
    // The asset's lookup is not tied to its button's state; the others are.
    if (Sender == edtBem) {
        b_equipamento->click();
        return;
    }
    // Pairs each field with its lookup button. A new code field needs an entry here and a place in
    // the constructor's loop that connects onKeyDown.
    const std::pair<QObject*, ui::SpeedButton*> botoes[] = {
        {DBEdit1, b_material}, {DBEdit4, b_almoxarifado}, {DBEdit3, b_objeto_custo},
        {DBEdit6, b_empenho},  {DBEdit11, b_unidade},
    };
    // A disabled button means the field is locked, and F3 must not get round that.
    for (const auto& [campo, botao] : botoes)
        if (campo == Sender && botao->isEnabled())
            botao->click();
}

void TF_Item_Requisicao_Novo::lePlanoContas() {
    // A missing setting is an error of the suite's configuration, not a mode to guess.
    const QVariant plano = GetConfiguracao(QStringLiteral("plano_contas_unificado"));
    // Stays false for a null setting, because toInt is not called then. A missing value and a text
    // that is not a number thus end in the same exception.
    bool numero = false;
    const int valorPlano = plano.isNull() ? 0 : plano.toInt(&numero);
    if (!numero)
        throw std::runtime_error(
            tr("O parâmetro plano_contas_unificado da configuração não é um número válido.")
                .toStdString());
    // Assigned after the check, so a failed read leaves the mode as it was.
    plano_contas_unificado = valorPlano;
}

// True for a movement type whose flag is exactly 1. A closed query, an unknown type without a row
// and a flag of 0 all mean that no asset is asked for.
bool TF_Item_Requisicao_Novo::movimentacaoExigeBem() const {
    return Q_INFORMAR_EQUIPAMENTO.active() && !Q_INFORMAR_EQUIPAMENTO.isEmpty() &&
           Q_INFORMAR_EQUIPAMENTO.fieldByName(QStringLiteral("INFORMAR_EQUIPAMENTO")).asFloat() ==
               1;
}

void TF_Item_Requisicao_Novo::FormShow(QObject* Sender) {
    FirstTabField = DBEdit1;
    // The form can be shown for one item after another, so what was remembered about the last one
    // is dropped first.
    codigoMaterial = 0;
    usuario_.clear();

    // Closed and opened again so that the result belongs to this requisition's movement type and
    // not to that of the item shown before.
    Q_INFORMAR_EQUIPAMENTO.close();
    Q_INFORMAR_EQUIPAMENTO.paramByName(QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"))
        .setAsFloat(valorCabecalho("CODIGO_TIPO_MOVIMENTACAO").toDouble());
    Q_INFORMAR_EQUIPAMENTO.open();
    const bool equipamento = movimentacaoExigeBem();
    pnlEquipamento->setVisible(equipamento);
    // The rows below the asset close up when it is not asked for.
    pnlEncargos->move(0, pnlEquipamento->y() + (equipamento ? alturaEquipamento : 0));
    // With the asset row the charging panel sits at 118 + 46 = 164 and the form is 364 high;
    // without it they are 118 and 318.
    resize(width(), alturaBase + (equipamento ? alturaEquipamento : 0));

    // Set again here because lePlanoContas may have changed the mode since retranslateUi last
    // wrote this caption.
    Label8->setCaption(plano_contas_unificado == 1 ? tr("Conta Contábil") : tr("Empenho"));

    const bool automatico = valorCabecalho("AUTOMATICO").toDouble() == 1;
    const bool novo = itemNovo();
    // An item of a served automatic requisition is only looked at. Otherwise the material
    // and the warehouse, which address the item, are open on a new item only.
    const bool travado = valorCabecalho("ATENDIDA").toDouble() == 1 && !novo && MainTable &&
                         automatico && MainTable->state() == db::DatasetState::Edit;
    // A new item gets these four open. An existing item has them locked, whether or not the rest
    // of it can still be edited.
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit1, b_material, DBEdit4, b_almoxarifado})
        trava(w, novo && !travado);
    for (QWidget* w :
         std::initializer_list<QWidget*>{edtBem, b_equipamento, DBEdit2, DBEdit11, b_unidade,
                                         DBEdit3, b_empenho, DBEdit6, b_objeto_custo})
        trava(w, !travado);
    // Must follow the loop above, which opens the cost object along with the others; run earlier,
    // its lock would be undone.
    if (!travado)
        abreEncargos(); // the cost object's lock follows this item's account
    if (travado) {
        PopupMenu1->setAutoPopup(false);
        PopupMenu2->setAutoPopup(false);
    } else {
        // A locked item switched them off; a later item opened normally gets them back.
        PopupMenu1->setAutoPopup(true);
        PopupMenu2->setAutoPopup(true);
    }

    // On an existing item the material is locked and cannot take the focus, so it goes to the
    // commitment. If that is locked too, the active control is left alone.
    if (ui::canTakeFocus(DBEdit1))
        setActiveControl(DBEdit1);
    else if (ui::canTakeFocus(DBEdit6))
        setActiveControl(DBEdit6);

    // An automatic requisition can be neither saved nor extended from here, even while it is not
    // yet served and its fields are open.
    B_Grava->setEnabled(!automatico);
    B_Novo->setEnabled(!automatico);

    // The locks and buttons are settled before the base's own step runs. The stock position comes
    // last and is told whether the item already existed.
    TF_DetailGrid2::FormShow(Sender);
    AtualizaPosicaoEstoque(!novo);
}

void TF_Item_Requisicao_Novo::FormClose(QObject* Sender, ui::CloseAction& Action) {
    // An automatic requisition is never saved from here: its unsaved item is let go.
    if (valorCabecalho("AUTOMATICO").toDouble() == 0)
        TF_DetailGrid2::FormClose(Sender, Action);
}

// ---- Statements --------------------------------------------------------------------------

QStringList TF_Item_Requisicao_Novo::sqlInformarEquipamento() {
    // A null flag comes back as 0. A type that does not exist gives no row, which
    // movimentacaoExigeBem tests for.
    return {
        QStringLiteral("SELECT /*PRG# 1706*/ NVL(TM.INFORMAR_EQUIPAMENTO,0) INFORMAR_EQUIPAMENTO"),
        QStringLiteral("FROM TAVRO_MAT.TIPO_MOVIMENTACAO TM"),
        QStringLiteral("WHERE TM.CODIGO_TIPO_MOVIMENTACAO = :CODIGO_TIPO_MOVIMENTACAO"),
    };
}

QStringList TF_Item_Requisicao_Novo::sqlVerifica() {
    // Fetches the material together with the TIPO of its newest block record, the one with the
    // highest id. The outer join keeps a material without any history, whose TIPO is then null. It
    // also repeats the material once per history record, and DISTINCT folds the copies: three
    // records give three equal rows and one result.
    return {
        QStringLiteral("SELECT /*PRG# 1706*/  /*+Rule*/ * FROM("),
        QStringLiteral("SELECT DISTINCT"),
        QStringLiteral("M.*,"),
        QStringLiteral("(SELECT H.TIPO"),
        QStringLiteral("FROM TAVRO_MAT.HISTORICO_BLOQUEIO_MATERIAL H"),
        QStringLiteral("WHERE H.ID_HISTORICO_BLOQUEIO_MATERIAL = (SELECT "
                       "MAX(ID_HISTORICO_BLOQUEIO_MATERIAL)"),
        QStringLiteral("FROM TAVRO_MAT.HISTORICO_BLOQUEIO_MATERIAL"),
        QStringLiteral("WHERE CODIGO_MATERIAL(+) = M.CODIGO_MATERIAL))TIPO"),
        QStringLiteral("FROM TAVRO_MAT.V_MATERIAL M,"),
        QStringLiteral("TAVRO_MAT.HISTORICO_BLOQUEIO_MATERIAL H"),
        QStringLiteral("WHERE H.CODIGO_MATERIAL(+)= M.CODIGO_MATERIAL"),
        QStringLiteral("AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
        QStringLiteral(")"),
        QStringLiteral("/*CONTINUACAO DA CLAUSULA WHERE*/"),
        QStringLiteral("/* Clausula ORDER BY  */"),
    };
}

QStringList TF_Item_Requisicao_Novo::sqlBloqueado() {
    return {
        QStringLiteral("SELECT /*PRG# 1706*/ TAVRO.VERIFICA_BLOQUEIO( :CODIGO_MATERIAL, 'M' ) "
                       "\"BLOQUEADO\""),
        QStringLiteral("FROM DUAL"),
    };
}

QStringList TF_Item_Requisicao_Novo::sqlPosicaoEstoque() {
    // The available balance comes from the database package and is not worked out here as stock
    // less reserved. trunc(sysdate) is today at midnight by the database's clock. NVL turns the
    // sum into 0 when nothing is reserved, so the figure is not blank.
    return {
        QStringLiteral("SELECT /*PRG# 1707*/ "
                       "tavro_mat.pkg_requisicao_reservado.saldo_disponivel(:material,:"
                       "almoxarifado,trunc(sysdate)) disponivel,"),
        QStringLiteral("tavro_mat.estoque_atual_almoxarifado (:material,:almoxarifado,trunc("
                       "sysdate)) ESTOQUE_MATERIAL,"),
        QStringLiteral("tavro_mat.permite_estoque_negativo(:material) PERMITE_ESTOQUE_NEGATIVO,"),
        QStringLiteral("(SELECT NVL(SUM(quantidade),0)"),
        QStringLiteral("FROM tavro_mat.requisicao_reservado"),
        QStringLiteral("WHERE codigo_material     = :material"),
        QStringLiteral("AND codigo_almoxarifado = :almoxarifado) reservado"),
        QStringLiteral("FROM Dual"),
    };
}

QStringList TF_Item_Requisicao_Novo::sqlPesquisaMaterial() {
    // Offers materials of type 'M' in a family and group where the database user has both rights
    // set to 1. A material is left out when its latest history record by date has type 'B'; one
    // without history counts as 'D' through NVL and stays in.
    return {
        QString::fromUtf8("SELECT /*PRG# 1706*/ M.nome \"Nome\", M.codigo_material \"Código\""),
        QStringLiteral("FROM TAVRO_MAT.Material M,"),
        QStringLiteral("TAVRO_MAT.GRUPO_USUARIO G"),
        QStringLiteral("WHERE G.CODIGO_FAMILIA      = M.CODIGO_FAMILIA"),
        QStringLiteral("AND G.CODIGO_GRUPO        = M.CODIGO_GRUPO"),
        QStringLiteral("AND G.USUARIO             = trim(user)"),
        QStringLiteral("AND G.MANUTENCAO          = 1"),
        QStringLiteral("AND G.AUTORIZA_REQUISICAO = 1"),
        QStringLiteral("AND M.TIPO_MATERIAL       = 'M'"),
        QStringLiteral("AND M.nome                like :WordSearch"),
        QStringLiteral(
            "AND 'B' <>  NVL(( select h1.tipo from tavro_mat.historico_bloqueio_material "
            "h1"),
        QStringLiteral("where h1.data = (select max(h2.data)"),
        QStringLiteral("from tavro_mat.historico_bloqueio_material h2"),
        QStringLiteral("where h2.codigo_material = M.codigo_material)"),
        QStringLiteral("and h1.codigo_material = M.codigo_material ),'D')"),
    };
}

QStringList TF_Item_Requisicao_Novo::sqlPesquisaUnidade() {
    // Collects the units of the material itself, of its products and of its equivalences. The same
    // unit may come from more than one of them, and the outer DISTINCT lists it once. Codes that
    // are not in unidade_medida drop out in the join.
    return {
        QString::fromUtf8("select /*PRG# 1706*/ distinct u.descricao \"Descrição\","),
        QString::fromUtf8("v.codigo_unidade_medida \"Código\""),
        QStringLiteral("from ("),
        QStringLiteral("select codigo_unidade_medida from tavro_mat.material"),
        QStringLiteral("where codigo_material = :codigo_material"),
        QStringLiteral("union all"),
        QStringLiteral("select codigo_unidade_medida from tavro_ven.produto"),
        QStringLiteral("where codigo_material = :codigo_material"),
        QStringLiteral("union all"),
        QStringLiteral("select codigo_unidade_medida from tavro_mat.unidade_equivalente"),
        QStringLiteral("where codigo_material = :codigo_material"),
        QStringLiteral(") v, tavro_mat.unidade_medida u"),
        QStringLiteral("where u.codigo_unidade_medida = v.codigo_unidade_medida"),
    };
}

QStringList TF_Item_Requisicao_Novo::sqlUnidadePadrao() {
    // Takes the units from the same three places as sqlPesquisaUnidade, each with its factor; the
    // material's own unit has 1. Rows come smallest factor first, so factors of 12, 1 and 0.5
    // arrive as 0.5, 1, 12 and the own unit need not be the first. DISTINCT compares the factor
    // too, so a unit with two different factors gives two rows.
    return {
        QStringLiteral("select /*PRG# 1706*/ distinct u.descricao,"),
        QStringLiteral("v.codigo_unidade_medida Codigo,"),
        QStringLiteral("v.fator"),
        QStringLiteral("from ("),
        QStringLiteral("select codigo_unidade_medida, 1 fator from tavro_mat.material"),
        QStringLiteral("where codigo_material = :codigo_material"),
        QStringLiteral("union all"),
        QStringLiteral(
            "select codigo_unidade_medida, quantidade_caixa fator from tavro_ven.produto"),
        QStringLiteral("where codigo_material = :codigo_material"),
        QStringLiteral("union all"),
        QStringLiteral("select codigo_unidade_medida, fator_conversao fator from "
                       "tavro_mat.unidade_equivalente"),
        QStringLiteral("where codigo_material = :codigo_material"),
        QStringLiteral(") v, tavro_mat.unidade_medida u"),
        QStringLiteral("where u.codigo_unidade_medida = v.codigo_unidade_medida"),
        QStringLiteral("order by v.fator"),
    };
}

QStringList TF_Item_Requisicao_Novo::sqlConversao() {
    // Gets the converted quantity and the average cost in a single row. The cost depends on the
    // date and the company as well as the material, so all five parameters have to be set before
    // opening.
    return {
        QStringLiteral("select /*PRG# 1706*/ "
                       "tavro_mat.pkg_conta_corrente_estoque.quantidade_convertida(:codigo_"
                       "material,:quantidade,:codigo_unidade_medida) quantidade_convertida,"),
        QStringLiteral("tavro_mat.custo_medio(:codigo_material, :data, :codigo_empresa) "
                       "custo_medio"),
        QStringLiteral("from dual"),
    };
}
