#include "forms/C_DetailGrid2.h"

#include "forms/C_EntryGrid2.h"
#include "forms/C_Form.h"
#include "forms/C_Global_Form.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grids.h"
#include "session/U_Funcoes_Banco.h"

#include <QColor>
#include <QEvent>
#include <QScopeGuard>

namespace {

ui::SpeedButton* botao(ui::ToolBar* toolBar, const char* name, const char* caption,
                       const char* hint) {
    auto* b = new ui::SpeedButton(toolBar, QString::fromLatin1(name));
    b->setFlat(true);
    b->setCaption(QString::fromUtf8(caption));
    b->setHint(QString::fromUtf8(hint));
    ui::setFontBold(b);
    ui::setFontColor(b, QColor(0, 0, 128));
    return b;
}

bool emEdicao(const db::Query* q) {
    return q && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert);
}

bool podeReceberFoco(const QWidget* w) {
    return w && w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus;
}

} // namespace

TF_DetailGrid2::TF_DetailGrid2(QWidget* owner) : ui::Form(owner) {
    setObjectName(QStringLiteral("F_DetailGrid2"));
    setPosition(ui::Position::ScreenCenter);
    setKeyPreview(true);
    setBorderIcons(ui::biSystemMenu | ui::biMinimize);
    resize(640, 420);

    buildToolBarStrip(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel, 67);
    ToolBar1->setShowHints(true);
    B_Novo = botao(ToolBar1, "B_Novo", "&Novo", "Grava e insere um novo registro");
    B_Grava = botao(ToolBar1, "B_Grava", "&Grava", "Grava e fecha a tela");
    B_Sair = botao(ToolBar1, "B_Sair", "&Sair", "Fechar a tela");

    PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->addItem(QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                                QStringLiteral("Ins"));
    Grava1 = PopupMenu1->addItem(QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                                 QStringLiteral("Ctrl+S"));
    N1 = PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    Sair1 = PopupMenu1->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                                QStringLiteral("Esc"));
    setPopupMenu(PopupMenu1);

    PopupMenu2 = new ui::PopupMenu(this, QStringLiteral("PopupMenu2"));
    Adiciona1 = PopupMenu2->addItem(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
                                    QStringLiteral("Ins"));
    Modifica1 = PopupMenu2->addItem(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                                    QStringLiteral("Alt+Enter"));
    Exclui1 = PopupMenu2->addItem(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                                  QStringLiteral("Ctrl+Del"));

    B_Novo->onClick = [this](QObject* s) { B_NovoClick(s); };
    B_Grava->onClick = [this](QObject* s) { B_GravaClick(s); };
    B_Sair->onClick = [this](QObject* s) { B_SairClick(s); };
    Novo1->onClick = [this](QObject* s) { Novo1Click(s); };
    Grava1->onClick = [this](QObject* s) { Grava1Click(s); };
    Sair1->onClick = [this](QObject* s) { Sair1Click(s); };

    onCreate = [this](QObject* s) { FormCreate(s); };
    onShow = [this](QObject* s) { FormShow(s); };
    onActivate = [this](QObject* s) { FormActivate(s); };
    onKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
    onClose = [this](QObject* s, ui::CloseAction& a) { FormClose(s, a); };
    TF_DetailGrid2::retranslateUi();
}

void TF_DetailGrid2::retranslateUi() {
    B_Novo->setCaption(tr("&Novo"));
    B_Novo->setHint(tr("Grava e insere um novo registro"));
    B_Grava->setCaption(tr("&Grava"));
    B_Grava->setHint(tr("Grava e fecha a tela"));
    B_Sair->setCaption(tr("&Sair"));
    B_Sair->setHint(tr("Fechar a tela"));
    Novo1->setCaption(tr("&Novo"));
    Grava1->setCaption(tr("&Grava"));
    Sair1->setCaption(tr("&Sair"));
    Adiciona1->setCaption(tr("&Adiciona"));
    Modifica1->setCaption(tr("&Modifica"));
    Exclui1->setCaption(tr("&Exclui"));
}

void TF_DetailGrid2::changeEvent(QEvent* event) {
    // The language dispatcher announces a switch of language to every window.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    ui::Form::changeEvent(event);
}

TF_DetailGrid2::~TF_DetailGrid2() = default;

void TF_DetailGrid2::FormCreate(QObject*) {
    OnCommit = [](bool) {};
    SavedObjectsCount = 0;
}

void TF_DetailGrid2::lePermissoes() {
    const PermissoesUsuario p = LePermissoesUsuario();
    NO_Insert = p.NO_Insert;
    NO_Update = p.NO_Update;
    NO_Delete = p.NO_Delete;
}

void TF_DetailGrid2::restauraObjetos() {
    for (int i = 0; i < SavedObjectsCount; ++i) {
        TSavedObject& s = SavedObjects[static_cast<std::size_t>(i)];
        if (i == 0) {
            onShow = s.OnShow;
            continue;
        }
        if (!s.SavedObject)
            continue;
        if (s.SavedClass == QLatin1String("TSpeedButton")) {
            if (auto* w = qobject_cast<QWidget*>(s.SavedObject.data()))
                w->setEnabled(s.Enabled);
        } else if (s.SavedClass == QLatin1String("TMenuItem")) {
            if (auto* a = qobject_cast<QAction*>(s.SavedObject.data()))
                a->setEnabled(s.Enabled);
        } else if (s.SavedClass == QLatin1String("TDBGrid")) {
            if (auto* g = dynamic_cast<ui::DatasetGrid*>(s.SavedObject.data()))
                g->setReadOnly(s.ReadOnly);
        }
    }
    SavedObjectsCount = 0;
}

void TF_DetailGrid2::NovoRegistro(db::Query* DataSet) {
    lePermissoes();
    restauraObjetos();
    MainTable = DataSet;
    SaveObjectsNow = false; // a new record is never opened read-only
    abertoNovo_ = true;
    mostraEditando([this] { Novo(); });
}

void TF_DetailGrid2::AlteraRegistro(db::Query* DataSet) {
    MainTable = DataSet;
    abertoNovo_ = false;
    lePermissoes();
    if (!onShow && SavedObjectsCount > 0)
        onShow = SavedObjects[0].OnShow;
    SaveObjectsNow = NO_Update;
    mostraEditando([this] { Altera(); });
}

// Prepares the record, shows the form modally, and whatever happens leaves no record half
// edited in the caller's dataset.
void TF_DetailGrid2::mostraEditando(const std::function<void()>& prepara) {
    try {
        prepara();
        showModal();
    } catch (...) {
        if (emEdicao(MainTable))
            MainTable->cancel();
        throw;
    }
    if (emEdicao(MainTable))
        MainTable->cancel();
}

void TF_DetailGrid2::ExcluiRegistro(db::Query* DataSet) {
    if (ui::MessageDlg(tr("Deseja excluir registro?"), ui::MsgDlgType::Confirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    MainTable = DataSet;
    // Whatever the delete has to say waits until its transaction is over.
    ui::HeldMessages avisos;
    try {
        db::Transaction transacao(MainTable->database());
        MainTable->remove();
        MainTable->applyUpdates();
        if (OnCommit)
            OnCommit(true);
        transacao.commit();
    } catch (...) {
        // Rolled back on leaving the block; now the deleted row comes back.
        Cancela();
        avisos.show();
        throw;
    }
    MainTable->commitUpdates();
    avisos.show();
}

void TF_DetailGrid2::ConsultaRegistro(db::Query* DataSet) {
    MainTable = DataSet;
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    const auto libera = qScopeGuard([this] {
        B_Grava->setEnabled(true);
        B_Novo->setEnabled(true);
        Grava1->setEnabled(true);
        Novo1->setEnabled(true);
    });
    showModal();
}

void TF_DetailGrid2::Novo() {
    MainTable->insert();
}

void TF_DetailGrid2::Altera() {
    if (MainTable && MainTable->state() == db::DatasetState::Browse)
        MainTable->edit();
}

void TF_DetailGrid2::Grava() {
    ExecutaOnExit();
    // The save rules run inside the transaction: their refusals and notices wait until it is
    // rolled back or committed, so that no message on screen holds the database's locks and
    // stops every other storekeeper's save.
    ui::HeldMessages avisos;
    // The record's controls and grids show the save once, as it ends, instead of after every
    // field its rules write and every step of the post; before any message, so that the
    // message is read beside the record as the save left it.
    db::ControlsHold tela(*MainTable);
    try {
        db::Transaction transacao(MainTable->database());
        if (emEdicao(MainTable))
            MainTable->post();
        MainTable->applyUpdates();
        if (OnCommit)
            OnCommit(false);
        transacao.commit();
    } catch (...) {
        // Rolled back on leaving the block. The record goes back to edit state with the
        // user's input; the save's own error is the one to report.
        try {
            Altera();
        } catch (...) {
        }
        try {
            tela.release();
        } catch (...) {
        }
        avisos.show();
        throw;
    }
    MainTable->commitUpdates();
    tela.release();
    avisos.show();
}

void TF_DetailGrid2::Cancela() {
    if (MainTable)
        MainTable->cancelUpdates();
}

void TF_DetailGrid2::ExecutaOnExit() {
    QPointer<ui::DBEdit> edit = dynamic_cast<ui::DBEdit*>(activeControl());
    ui::NotifyEvent handler;
    if (edit) {
        handler = edit->onExit;
        edit->onExit = nullptr;
    }
    auto devolve = [&] {
        if (!edit)
            return;
        edit->onExit = handler;
        if (podeReceberFoco(edit))
            setActiveControl(edit);
    };
    try {
        // Focus leaves the edit without running the handler; a text its field cannot take
        // (letters in a number field) stops the save here instead of saving the old value.
        // The handler then runs once, here, where its error can stop the save too.
        if (edit)
            leaveActiveControl();
        if (handler)
            handler(edit.data());
    } catch (...) {
        devolve();
        throw;
    }
    devolve();
}

void TF_DetailGrid2::B_NovoClick(QObject* Sender) {
    Grava();
    Novo();
    ui::fire(onShow, Sender);
}

void TF_DetailGrid2::B_GravaClick(QObject*) {
    Grava();
    close();
}

void TF_DetailGrid2::B_SairClick(QObject*) {
    close();
}

void TF_DetailGrid2::Novo1Click(QObject*) {
    B_Novo->click();
}
void TF_DetailGrid2::Grava1Click(QObject*) {
    B_Grava->click();
}
void TF_DetailGrid2::Sair1Click(QObject*) {
    B_Sair->click();
}

void TF_DetailGrid2::FormShow(QObject*) {
    try {
        if (FirstTabField && FirstTabField->isEnabled() && podeReceberFoco(FirstTabField))
            setActiveControl(FirstTabField);
    } catch (...) {
        // Focusing the first field is a courtesy; the form works without it.
    }
}

void TF_DetailGrid2::FormActivate(QObject*) {
    if (!SaveObjectsNow)
        return;
    show();
    // Locking again over a recorded lock: give the recorded states back first, so that the
    // record keeps the states from before any lock and the next new record restores them.
    if (SavedObjectsCount > 0)
        restauraObjetos();

    SavedObjects[0] = TSavedObject{};
    SavedObjects[0].SavedObject = this;
    SavedObjects[0].OnShow = onShow;
    onShow = nullptr;
    SavedObjectsCount = 1;
    std::size_t proximo = 1;

    for (const QPointer<QObject>& c : components()) {
        QObject* o = c.data();
        if (!o)
            continue;
        const QString classe = ui::componentClass(o);
        TSavedObject registro;
        registro.SavedObject = o;
        registro.SavedClass = classe;
        if (classe == QLatin1String("TSpeedButton")) {
            if (o == B_Sair)
                continue;
            auto* w = qobject_cast<QWidget*>(o);
            if (!w)
                continue;
            registro.Enabled = w->isEnabled();
            w->setEnabled(false);
        } else if (classe == QLatin1String("TMenuItem")) {
            if (o == Sair1)
                continue;
            auto* a = qobject_cast<QAction*>(o);
            if (!a)
                continue;
            registro.Enabled = a->isEnabled();
            a->setEnabled(false);
        } else if (classe == QLatin1String("TDBGrid")) {
            auto* g = dynamic_cast<ui::DatasetGrid*>(o);
            if (!g)
                continue;
            registro.ReadOnly = g->readOnly();
            g->setReadOnly(true);
        } else {
            continue;
        }
        if (proximo < SavedObjects.size()) {
            SavedObjects[proximo++] = registro;
            ++SavedObjectsCount;
        }
    }
    SaveObjectsNow = false;
}

void TF_DetailGrid2::FormKeyPress(QObject*, QChar& Key) {
    enterKeyRule(this, Key, true);
}

void TF_DetailGrid2::FormClose(QObject*, ui::CloseAction& Action) {
    if (!MainTable || !MainTable->cachedUpdates())
        return;
    // Without the right to change records an opened record is only looked at; a new one
    // (opened as new, or started with "Novo") is the user's own input and is never let go
    // unasked.
    if (NO_Update && !abertoNovo_ && MainTable->state() != db::DatasetState::Insert)
        return;
    if (!MainTable->updatesPending() && !RegistroAlterado(MainTable))
        return;
    switch (ui::MessageDlg(tr("Dados alterados. Deseja gravar o registro?"),
                           ui::MsgDlgType::Confirmation, ui::mbYesNoCancel)) {
    case ui::ModalResult::Yes:
        Grava(); // a failed save raises and keeps the form open
        break;
    case ui::ModalResult::No:
        Cancela();
        break;
    default:
        Action = ui::CloseAction::None;
        break;
    }
}
