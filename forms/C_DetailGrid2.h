#pragma once
// TF_DetailGrid2: the base of the modal forms that edit one record of a dataset owned by
// somebody else. The caller hands its dataset (cached updates and an update object) to an
// open operation; the form supplies the whole edit cycle: new, change, delete without
// showing, view; saving in one transaction (pending exit step, post, apply, commit hook,
// commit); discarding; the "save changes?" prompt on close; the read-only mode of a user
// without the update permission; Enter moving from field to field.

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

#include <QPointer>
#include <QString>

#include <array>
#include <functional>

// The state of one component locked by the read-only mode, so that it can be given back.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    QString SavedClass;
    bool Enabled = false;
    bool ReadOnly = false;
    ui::NotifyEvent OnShow; // entry 0 only: the form's show handler, detached meanwhile
    ui::NotifyEvent OnEnter;
    ui::NotifyEvent OnExit;
    ui::KeyEvent OnKeyDown;
};
// Entry 0 is the form itself; entries 1 to 512 the locked components. Components beyond
// that are locked but not recorded (a form of this module owns far fewer).
using TSavedObjects = std::array<TSavedObject, 513>;

class TF_DetailGrid2 : public ui::Form {
    Q_OBJECT
public:
    explicit TF_DetailGrid2(QWidget* owner = nullptr);
    ~TF_DetailGrid2() override;

private:
    TSavedObjects SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;

public:
    db::Query* MainTable = nullptr;
    QWidget* FirstTabField = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // Called after the cached updates were applied and before the commit; true after a
    // delete, false after a save.
    std::function<void(bool)> OnCommit;

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Bevel* Bevel_Panel;
    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Grava;
    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Novo1;
    ui::MenuItem* Grava1;
    ui::MenuItem* N1;
    ui::MenuItem* Sair1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Adiciona1;
    ui::MenuItem* Modifica1;
    ui::MenuItem* Exclui1;

    // Open operations; the caller keeps its dataset.
    void NovoRegistro(db::Query* DataSet);
    void AlteraRegistro(db::Query* DataSet);
    void ExcluiRegistro(db::Query* DataSet);
    void ConsultaRegistro(db::Query* DataSet);

    // Edit steps.
    virtual void Novo();
    void Altera();
    virtual void Grava();
    void Cancela();
    void ExecutaOnExit();

    virtual void B_NovoClick(QObject* Sender);
    virtual void B_GravaClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void Novo1Click(QObject* Sender);
    virtual void Grava1Click(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);
    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    virtual void FormActivate(QObject* Sender);
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
    virtual void FormClose(QObject* Sender, ui::CloseAction& Action);

    // Captions and hints in the active language; descendants add their own texts.
    virtual void retranslateUi();

    // Whether the read-only mode is recorded (until the next NovoRegistro).
    bool modoSomenteLeitura() const { return SavedObjectsCount > 0; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // Opened by NovoRegistro: the record is the user's new one, saved or not yet.
    bool abertoNovo_ = false;
    void lePermissoes();
    void restauraObjetos();
    void mostraEditando(const std::function<void()>& prepara);
};
