#include "requisitions/U_Item_Requisicao_Novo.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "requisitions/LookupButton.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "session/U_Funcoes_Banco.h"

#include <QColor>

TF_Item_Requisicao_Novo* F_Item_Requisicao_Novo = nullptr;

namespace {

ui::Label* rotulo(QWidget* parent, const char* name, int x, int y) {
    auto* l = new ui::Label(parent, QString::fromLatin1(name));
    l->move(x, y);
    return l;
}

void trava(QWidget* w, bool aberto) {
    w->setEnabled(aberto);
    if (dynamic_cast<ui::DBEdit*>(w))
        ui::setColor(w, aberto ? ui::openFieldColor() : ui::lockedFieldColor());
}

} // namespace

TF_Item_Requisicao_Novo::TF_Item_Requisicao_Novo(QWidget* owner,
                                                 TF_Requisicao_Material_Novo_Detalhe* editor)
    : TF_DetailGrid2(owner), editor_(editor) {
    setObjectName(QStringLiteral("F_Item_Requisicao_Novo"));
    resize(620, 190);

    ui::DataSource* ds = editor ? editor->DS_Item_Requisicao : nullptr;

    Panel1 = new ui::Panel(this, QStringLiteral("Panel1"));
    Panel1->setBevelOuter(ui::BevelCut::None);
    ui::setAlign(Panel1, ui::Align::Client);

    auto campo = [&](ui::DBEdit* e, const char* field, int x, int y, int w) {
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(field));
        e->setGeometry(x, y, w, 22);
    };
    auto texto = [&](ui::DBText* t, const char* field, int x, int y, int w) {
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(field));
        t->setGeometry(x, y, w, 20);
        ui::setFontBold(t);
        ui::setFontColor(t, QColor(0, 0, 128));
    };

    // Created in tab order: material, warehouse, quantity, unit.
    Label_Material = rotulo(Panel1, "Label_Material", 12, 8);
    DBEdit1 = new ui::DBEdit(Panel1, QStringLiteral("DBEdit1"));
    campo(DBEdit1, "CODIGO_MATERIAL", 12, 26, 90);
    b_material = requisicoes::botaoPesquisa(Panel1, "b_material", 104, 26);
    DBText1 = new ui::DBText(Panel1, QStringLiteral("DBText1"));
    texto(DBText1, "Nome Material", 132, 27, 470);
    Label_Material->setFocusControl(DBEdit1);

    Label_Almoxarifado = rotulo(Panel1, "Label_Almoxarifado", 12, 56);
    DBEdit4 = new ui::DBEdit(Panel1, QStringLiteral("DBEdit4"));
    campo(DBEdit4, "CODIGO_ALMOXARIFADO", 12, 74, 90);
    b_almoxarifado = requisicoes::botaoPesquisa(Panel1, "b_almoxarifado", 104, 74);
    // The item's lookups come with its material and warehouse steps; until then a click says
    // so instead of doing nothing.
    for (ui::SpeedButton* pesquisa : {b_material, b_almoxarifado})
        pesquisa->onClick = [](QObject*) {
            ui::MessageDlg(tr("A pesquisa deste campo ainda não está disponível nesta versão do "
                              "módulo."),
                           ui::MsgDlgType::Information, ui::mbOK);
        };
    DBText3 = new ui::DBText(Panel1, QStringLiteral("DBText3"));
    texto(DBText3, "Descricao Almoxarifado", 132, 75, 470);
    Label_Almoxarifado->setFocusControl(DBEdit4);

    Label_Quantidade = rotulo(Panel1, "Label_Quantidade", 12, 104);
    DBEdit2 = new ui::DBEdit(Panel1, QStringLiteral("DBEdit2"));
    campo(DBEdit2, "QUANTIDADE_DIGITADA_RET", 12, 122, 90);
    DBEdit2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label_Quantidade->setFocusControl(DBEdit2);

    Label_Unidade = rotulo(Panel1, "Label_Unidade", 112, 104);
    DBEdit11 = new ui::DBEdit(Panel1, QStringLiteral("DBEdit11"));
    campo(DBEdit11, "CODIGO_UNIDADE_DIGITADA_RET", 112, 122, 50);
    DBEdit11->setCharCase(ui::CharCase::Upper);
    Label_Unidade->setFocusControl(DBEdit11);

    setTabOrder(DBEdit1, DBEdit4);
    setTabOrder(DBEdit4, DBEdit2);
    setTabOrder(DBEdit2, DBEdit11);

    TF_Item_Requisicao_Novo::retranslateUi();
}

TF_Item_Requisicao_Novo::~TF_Item_Requisicao_Novo() {
    if (F_Item_Requisicao_Novo == this)
        F_Item_Requisicao_Novo = nullptr;
}

void TF_Item_Requisicao_Novo::retranslateUi() {
    TF_DetailGrid2::retranslateUi();
    setCaption(tr("Item da Saída"));
    Label_Material->setCaption(tr("Material"));
    Label_Almoxarifado->setCaption(tr("Almoxarifado"));
    Label_Quantidade->setCaption(tr("Quantidade"));
    Label_Unidade->setCaption(tr("Unid."));
}

TF_Requisicao_Material_Novo_Detalhe* TF_Item_Requisicao_Novo::editor() const {
    return editor_.data();
}

void TF_Item_Requisicao_Novo::FormShow(QObject* Sender) {
    FirstTabField = DBEdit1;
    plano_contas_unificado = GetConfiguracao(QStringLiteral("plano_contas_unificado")).toInt();

    db::Query* cabecalho = editor_ ? editor_->MainTable : nullptr;
    auto vale1 = [cabecalho](const char* campo) {
        return cabecalho && cabecalho->active() &&
               cabecalho->fieldByName(QString::fromLatin1(campo)).asFloat() == 1;
    };
    const bool automatico = vale1("AUTOMATICO");
    const bool novoItem = MainTable && MainTable->state() == db::DatasetState::Insert;
    // An item of a served automatic requisition is only looked at. Otherwise the material
    // and the warehouse, which address the item, are open on a new item only.
    const bool travado = vale1("ATENDIDA") && !novoItem && automatico;
    for (QWidget* w : {static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(b_material),
                       static_cast<QWidget*>(DBEdit4), static_cast<QWidget*>(b_almoxarifado)})
        trava(w, novoItem && !travado);
    for (QWidget* w : {static_cast<QWidget*>(DBEdit2), static_cast<QWidget*>(DBEdit11)})
        trava(w, !travado);
    PopupMenu1->setAutoPopup(!travado);
    PopupMenu2->setAutoPopup(!travado);
    B_Grava->setEnabled(!automatico);
    B_Novo->setEnabled(!automatico);

    if (!DBEdit1->isEnabled())
        FirstTabField = DBEdit2;
    TF_DetailGrid2::FormShow(Sender);
}
