#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"

#include "platform/ui/Application.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "session/U_Funcoes_Banco.h"

#include <QColor>

TF_Requisicao_Material_Novo_Detalhe* F_Requisicao_Material_Novo_Detalhe = nullptr;

namespace {

bool emEdicao(const db::Query* q) {
    return q && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert);
}

ui::Label* rotulo(QWidget* parent, const char* name, const char* caption, int x, int y) {
    auto* l = new ui::Label(parent, QString::fromLatin1(name));
    l->setCaption(QString::fromUtf8(caption));
    l->move(x, y);
    return l;
}

} // namespace

TF_Requisicao_Material_Novo_Detalhe::TF_Requisicao_Material_Novo_Detalhe(
    QWidget* owner, TF_Requisicao_Material_Novo* browser)
    : TF_DetailGrid2(owner), browser_(browser) {
    setObjectName(QStringLiteral("F_Requisicao_Material_Novo_Detalhe"));
    resize(780, 200);

    ui::DataSource* ds = browser ? browser->DS_Requisicao : nullptr;

    Panel1 = new ui::Panel(this, QStringLiteral("Panel1"));
    Panel1->setBevelOuter(ui::BevelCut::None);
    Panel1->resize(width(), 150);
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
    };

    // Created in tab order: date, requester, document, remarks, movement type.
    Label_Data = rotulo(Panel1, "Label_Data", "Data", 12, 8);
    DBDateEdit1 = new ui::DBDateEdit(Panel1, QStringLiteral("DBDateEdit1"));
    campo(DBDateEdit1, "DATA", 12, 26, 100);
    Label_Data->setFocusControl(DBDateEdit1);

    Label_Requisicao = rotulo(Panel1, "Label_Requisicao", "Requisição", 126, 8);
    DBText3 = new ui::DBText(Panel1, QStringLiteral("DBText3"));
    texto(DBText3, "ANO_REQUISICAO", 126, 27, 40);
    Label_Barra = rotulo(Panel1, "Label_Barra", "/", 166, 29);
    DBText4 = new ui::DBText(Panel1, QStringLiteral("DBText4"));
    texto(DBText4, "NUMERO_REQUISICAO", 176, 27, 80);
    ui::setFontBold(DBText3);
    ui::setFontBold(DBText4);

    Label_Solicitante = rotulo(Panel1, "Label_Solicitante", "Solicitante", 270, 8);
    DBEdit4 = new ui::DBEdit(Panel1, QStringLiteral("DBEdit4"));
    campo(DBEdit4, "CODIGO_FUNCIONARIO", 270, 26, 80);
    Label_Solicitante->setFocusControl(DBEdit4);
    DBText1 = new ui::DBText(Panel1, QStringLiteral("DBText1"));
    texto(DBText1, "FUNCIONARIO", 358, 27, 400);
    ui::setFontBold(DBText1);
    ui::setFontColor(DBText1, QColor(0, 0, 128));

    Label_Documento = rotulo(Panel1, "Label_Documento", "Documento", 12, 56);
    DBEdit5 = new ui::DBEdit(Panel1, QStringLiteral("DBEdit5"));
    campo(DBEdit5, "DOCUMENTO", 12, 74, 160);
    Label_Documento->setFocusControl(DBEdit5);

    Label_Observacoes = rotulo(Panel1, "Label_Observacoes", "Observações", 184, 56);
    DBEdit3 = new ui::DBEdit(Panel1, QStringLiteral("DBEdit3"));
    campo(DBEdit3, "OBSERVACOES", 184, 74, 574);
    Label_Observacoes->setFocusControl(DBEdit3);

    Label_Movimentacao = rotulo(Panel1, "Label_Movimentacao", "Movimentação", 12, 104);
    DBEdit6 = new ui::DBEdit(Panel1, QStringLiteral("DBEdit6"));
    campo(DBEdit6, "CODIGO_TIPO_MOVIMENTACAO", 12, 122, 80);
    Label_Movimentacao->setFocusControl(DBEdit6);
    DBText2 = new ui::DBText(Panel1, QStringLiteral("DBText2"));
    texto(DBText2, "DESCRICAO_TIPO_MOVIMENTACAO", 100, 123, 500);

    setTabOrder(DBDateEdit1, DBEdit4);
    setTabOrder(DBEdit4, DBEdit5);
    setTabOrder(DBEdit5, DBEdit3);
    setTabOrder(DBEdit3, DBEdit6);

    DBEdit4->onExit = [this](QObject* s) { DBEdit4Exit(s); };
    DBEdit6->onExit = [this](QObject* s) { DBEdit6Exit(s); };
    TF_Requisicao_Material_Novo_Detalhe::retranslateUi();
}

void TF_Requisicao_Material_Novo_Detalhe::retranslateUi() {
    TF_DetailGrid2::retranslateUi();
    setCaption(tr("Detalhe da Saída de Material"));
    Label_Data->setCaption(tr("Data"));
    Label_Requisicao->setCaption(tr("Requisição"));
    Label_Solicitante->setCaption(tr("Solicitante"));
    Label_Documento->setCaption(tr("Documento"));
    Label_Observacoes->setCaption(tr("Observações"));
    Label_Movimentacao->setCaption(tr("Movimentação"));
}

TF_Requisicao_Material_Novo_Detalhe::~TF_Requisicao_Material_Novo_Detalhe() {
    if (F_Requisicao_Material_Novo_Detalhe == this)
        F_Requisicao_Material_Novo_Detalhe = nullptr;
}

TF_Requisicao_Material_Novo* TF_Requisicao_Material_Novo_Detalhe::browser() const {
    return browser_.data();
}

void TF_Requisicao_Material_Novo_Detalhe::FormShow(QObject* Sender) {
    FirstTabField = DBDateEdit1;
    TF_DetailGrid2::FormShow(Sender);
    if (browser_ && browser_->novo && emEdicao(MainTable))
        MainTable->fieldByName(QStringLiteral("RETIRANTE")).setAsString(GetUsuario());
    if (DBDateEdit1->isEnabled() && DBDateEdit1->isVisible())
        setActiveControl(DBDateEdit1);

    const bool automatico = MainTable && MainTable->active() &&
                            MainTable->fieldByName(QStringLiteral("AUTOMATICO")).asFloat() == 1;
    if (automatico) {
        // A requisition generated elsewhere in the suite is only looked at here.
        HabilitaControles(this, false);
        B_Sair->setEnabled(true);
        B_Novo->setEnabled(true);
        PopupMenu1->setAutoPopup(false);
        PopupMenu2->setAutoPopup(false);
    } else {
        HabilitaControles(this, true);
        PopupMenu1->setAutoPopup(true);
        PopupMenu2->setAutoPopup(true);
    }
}

void TF_Requisicao_Material_Novo_Detalhe::FormClose(QObject* Sender, ui::CloseAction& Action) {
    const bool automatico = MainTable && MainTable->active() &&
                            MainTable->fieldByName(QStringLiteral("AUTOMATICO")).asFloat() == 1;
    if (!automatico)
        TF_DetailGrid2::FormClose(Sender, Action);
}

void TF_Requisicao_Material_Novo_Detalhe::B_NovoClick(QObject* Sender) {
    if (browser_ && browser_->novo) {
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
}

void TF_Requisicao_Material_Novo_Detalhe::B_GravaClick(QObject* Sender) {
    TF_DetailGrid2::B_GravaClick(Sender);
    // The list shows the saved requisition.
    if (browser_) {
        browser_->Q_Requisicao.close();
        browser_->Q_Requisicao.open();
    }
}

void TF_Requisicao_Material_Novo_Detalhe::DBEdit4Exit(QObject*) {
    if (!emEdicao(MainTable))
        return;
    db::Field& codigo = MainTable->fieldByName(QStringLiteral("CODIGO_FUNCIONARIO"));
    const QVariant nome = BuscaValor(QStringLiteral("TAVRO_RH.FUNCIONARIO"), QStringLiteral("NOME"),
                                     QStringLiteral("CODIGO_FUNCIONARIO"), QString(),
                                     codigo.isNull() ? QVariant() : QVariant(codigo.asFloat()));
    MainTable->fieldByName(QStringLiteral("FUNCIONARIO")).setValue(nome);
}

void TF_Requisicao_Material_Novo_Detalhe::DBEdit6Exit(QObject*) {
    if (!emEdicao(MainTable))
        return;
    if (MainTable->fieldByName(QStringLiteral("AUTOMATICO")).asFloat() != 0)
        return;
    db::Query q;
    q.sql().add(QStringLiteral("SELECT /*PRG# 2051*/ t.requer_objeto_custo "));
    q.sql().add(QStringLiteral("      ,t.operacao "));
    q.sql().add(QStringLiteral("      ,t.descricao "));
    q.sql().add(QStringLiteral("      ,t.informar_ordem_servico "));
    q.sql().add(QStringLiteral("      ,t.ordem_servico "));
    q.sql().add(QStringLiteral("      ,t.informar_ordem_producao "));
    q.sql().add(QStringLiteral("      ,t.informar_documento_integracao"));
    q.sql().add(QStringLiteral("  FROM Tavro_Mat.Tipo_Movimentacao t"));
    q.sql().add(QStringLiteral(" WHERE T.Codigo_Tipo_Movimentacao = :codigo  "));
    q.paramByName(QStringLiteral("codigo"))
        .setAsFloat(MainTable->fieldByName(QStringLiteral("codigo_tipo_movimentacao")).asFloat());
    q.open();
    // A code with no type gives an empty description and zero flags; the save rules refuse it.
    auto copia = [&](const char* origem, const char* destino, bool numero) {
        db::Field& de = q.fieldByName(QString::fromLatin1(origem));
        db::Field& para = MainTable->fieldByName(QString::fromLatin1(destino));
        if (numero)
            para.setAsInteger(de.asInteger());
        else
            para.setAsString(de.asString());
    };
    copia("descricao", "DESCRICAO_TIPO_MOVIMENTACAO", false);
    copia("requer_objeto_custo", "REQUER_OBJETO_CUSTO", true);
    copia("informar_ordem_servico", "INFORMAR_ORDEM_SERVICO", true);
    copia("ordem_servico", "ORDEM_SERVICO", false);
    copia("informar_ordem_producao", "INFORMAR_ORDEM_PRODUCAO", true);
    copia("informar_documento_integracao", "INFORMAR_DOCUMENTO_INTEGRACAO", true);
}
