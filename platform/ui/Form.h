#pragma once
// The form base: every window of the module is one. A form has a caption, a border kind,
// a position, key preview, a modal show that ends with a modal result, a close that asks
// the close query and the close handler, hooks for create/show/activate/close/destroy, an
// active control, and the list of its components in creation order.
//
// Handlers are slots (std::function) so that a descendant binds its own member functions
// and can detach or replace one at run time; the form calls them through the handler
// guard when they come from the event loop.

#include "platform/ui/Core.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QEventLoop;

namespace ui {

class PopupMenu;

enum class BorderStyle { None, Single, Sizeable, Dialog, ToolWindow, SizeToolWin };
enum BorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using BorderIcons = unsigned;
enum class Position { Designed, ScreenCenter, OwnerFormCenter };

class Form : public QDialog {
    Q_OBJECT
public:
    // `owner` is the form or window that owns this one; none means the application's
    // owner window. The owner frees its forms when it is freed.
    explicit Form(QWidget* owner = nullptr);
    ~Form() override;

    // Creates a form and runs its create handler (onCreate), as constructing a form does.
    // If the handler raises, the form is freed and the error propagates.
    template <class F, class... Args> static F* create(QWidget* owner, Args&&... args) {
        auto* form = new F(owner, std::forward<Args>(args)...);
        try {
            form->afterConstruction();
        } catch (...) {
            delete form;
            throw;
        }
        return form;
    }
    // Runs onCreate; called by create(). Descendants constructed otherwise call it once.
    void afterConstruction();

    QString caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle style);
    BorderIcons borderIcons() const { return borderIcons_; }
    void setBorderIcons(BorderIcons icons);
    Position position() const { return position_; }
    void setPosition(Position position) { position_ = position; }

    // With key preview the form's key slots see every key before the focused control.
    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on) { keyPreview_ = on; }
    // What Esc does from any control of the form (a dialog's Cancel, a viewer's close),
    // unless a pop-up menu of the focused control gives Esc a meaning of its own.
    void setEscapeAction(std::function<void()> action) { escapeAction_ = std::move(action); }
    const std::function<void()>& escapeAction() const { return escapeAction_; }

    // The form's own pop-up menu (also searched for shortcuts after the focused control's).
    PopupMenu* popupMenu() const;
    void setPopupMenu(PopupMenu* menu);

    // Shows the form modally and returns how it ended. Goes through the modal-show
    // function (see setModalHook), so tests can act on the shown form.
    ModalResult showModal();
    bool inModalLoop() const { return inModal_; }
    ModalResult modalResult() const { return modalResult_; }
    // Setting a result other than None on a modal form ends its modal loop once the
    // running handler returns (the close query and close handler still decide).
    void setModalResult(ModalResult result);

    // Closes the form: a modal form ends with Cancel; a modeless one asks the close query
    // and the close handler and then hides or frees itself.
    void close();
    // Asks onCloseQuery; true when the form may close.
    virtual bool closeQuery();
    // Takes the focused control's pending input (text typed and not yet in its record) as
    // leaving it would, exit step included; every close does this before asking. An error of
    // the exit step propagates.
    void takePendingInput();

    // Frees the form once the events pending now have run (safe inside its own handlers).
    void release();
    // Runs onDestroy and deletes the form (and the forms it owns) now.
    void free();

    // The focused control of this form (kept while another window is active).
    QWidget* activeControl() const;
    // Focuses `control`; null takes the focus away from the current control, which then
    // runs its exit step.
    void setActiveControl(QWidget* control);
    // As setActiveControl(nullptr), but an error of the control's exit step (a text its
    // field cannot take) propagates to the caller instead of being shown, so a save can
    // stop there; the control keeps the focus.
    void leaveActiveControl();
    // Moves the focus to the next (or previous) focusable control in tab order.
    void selectNext(bool forward = true);

    // Components owned by this form, in creation order: the controls and menu items built
    // on it, whatever their parent inside the form.
    const std::vector<QPointer<QObject>>& components() const { return components_; }
    void addComponent(QObject* component);
    QObject* findComponent(const QString& name) const;

    // Handlers.
    NotifyEvent onCreate, onShow, onHide, onActivate, onDeactivate, onDestroy;
    CloseEvent onClose;
    CloseQueryEvent onCloseQuery;
    KeyEvent onKeyDown, onKeyUp;
    KeyPressEvent onKeyPress;

    // Runs the close steps of a modal form whose result was set; used by the modal loop.
    void checkModalClose();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend ModalResult runModal(Form& form);
    // The close steps shared by every way of closing: pending input, close query, close
    // handler; false when the form stays open.
    bool closeSteps(CloseAction& action);
    void applyWindowFlags();
    void centre();
    void releaseOwnedForms();

    BorderStyle borderStyle_ = BorderStyle::Sizeable;
    BorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    Position position_ = Position::Designed;
    bool keyPreview_ = false;
    std::function<void()> escapeAction_;
    bool inModal_ = false;
    bool closed_ = false;
    bool closeCheckPosted_ = false;
    bool freeing_ = false;
    ModalResult modalResult_ = ModalResult::None;
    QEventLoop* loop_ = nullptr;
    CloseAction closeAction_ = CloseAction::Hide;
    std::vector<QPointer<QObject>> components_;
};

// The modal-show function every form goes through. With a hook set, the form is shown and
// activated, the hook runs (it acts on the form and is expected to close it), and the
// result is returned without any event loop of its own; a form the hook leaves open is
// closed with Cancel. Without a hook a nested event loop runs until the form closes.
using ModalHook = std::function<void(Form& form)>;
ModalHook setModalHook(ModalHook hook); // returns the previous hook
ModalResult runModal(Form& form);

} // namespace ui
