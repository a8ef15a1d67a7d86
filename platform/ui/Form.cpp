#include "platform/ui/Form.h"

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>

#include <stdexcept>

namespace ui {

namespace {
ModalHook theModalHook;
} // namespace

Form::Form(QWidget* owner) : QDialog(owner ? owner : app().ownerWindow()) {
    setComponentClass(this, "TForm");
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setSizeGripEnabled(false);
    setModal(false);
    applyWindowFlags();
}

Form::~Form() = default;

void Form::afterConstruction() {
    fire(onCreate, this);
}

void Form::setBorderStyle(BorderStyle style) {
    borderStyle_ = style;
    applyWindowFlags();
}

void Form::setBorderIcons(BorderIcons icons) {
    borderIcons_ = icons;
    applyWindowFlags();
}

void Form::applyWindowFlags() {
    const bool wasVisible = isVisible();
    Qt::WindowFlags f = Qt::Dialog;
    if (borderStyle_ == BorderStyle::None) {
        f |= Qt::FramelessWindowHint;
    } else {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons_ & biSystemMenu)
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        const bool sizeable =
            borderStyle_ == BorderStyle::Sizeable || borderStyle_ == BorderStyle::SizeToolWin;
        if ((borderIcons_ & biMinimize) && borderStyle_ != BorderStyle::Dialog)
            f |= Qt::WindowMinimizeButtonHint;
        if ((borderIcons_ & biMaximize) && sizeable)
            f |= Qt::WindowMaximizeButtonHint;
        if (borderIcons_ & biHelp)
            f |= Qt::WindowContextHelpButtonHint;
    }
    setWindowFlags(f);
    if (wasVisible)
        show();
}

PopupMenu* Form::popupMenu() const {
    return popupMenuOf(this);
}

void Form::setPopupMenu(PopupMenu* menu) {
    ui::setPopupMenu(this, menu);
}

ModalResult Form::showModal() {
    return runModal(*this);
}

void Form::setModalResult(ModalResult result) {
    modalResult_ = result;
    if (inModal_ && result != ModalResult::None && !closeCheckPosted_) {
        closeCheckPosted_ = true;
        QMetaObject::invokeMethod(
            this, [this] { checkModalClose(); }, Qt::QueuedConnection);
    }
}

void Form::checkModalClose() {
    closeCheckPosted_ = false;
    if (!inModal_ || closed_ || modalResult_ == ModalResult::None)
        return;
    const bool ok = guarded(this, [this] {
        CloseAction action = CloseAction::Hide;
        if (!closeSteps(action)) {
            modalResult_ = ModalResult::None;
            return;
        }
        closeAction_ = action;
        closed_ = true;
    });
    if (!ok)
        modalResult_ = ModalResult::None;
    if (closed_) {
        hide();
        if (loop_)
            loop_->quit();
    }
}

void Form::close() {
    if (inModal_) {
        setModalResult(ModalResult::Cancel);
        return;
    }
    CloseAction action = CloseAction::Hide;
    if (!closeSteps(action))
        return;
    switch (action) {
    case CloseAction::None:
        return;
    case CloseAction::Free:
        hide();
        release();
        return;
    case CloseAction::Hide:
    case CloseAction::Minimize:
        hide();
        return;
    }
}

bool Form::closeSteps(CloseAction& action) {
    // What was typed into the focused control reaches its record only when the control is
    // left: leave it first, exit step included, so that the close query and the close
    // handler see the change (and a text the field cannot take stops the close).
    QPointer<QWidget> control = activeControl();
    takePendingInput();
    bool canClose = closeQuery();
    if (canClose) {
        fire(onClose, this, action);
        canClose = action != CloseAction::None;
    }
    // The form stays open: the user goes on where they were.
    if (!canClose && control && control->isEnabled() && control->isVisible() &&
        control->focusPolicy() != Qt::NoFocus)
        setActiveControl(control);
    return canClose;
}

void Form::takePendingInput() {
    QWidget* control = activeControl();
    auto* c = dynamic_cast<Control*>(control);
    // Nothing typed since the control was entered or last written: leaving it would change
    // nothing, and its exit step has run already where it had to (a save runs it).
    if (!c || !c->pendingInput())
        return;
    if (control->hasFocus()) {
        leaveActiveControl();
        return;
    }
    // The form is not the active window (its close button or code closed it): the control
    // never lost the focus it holds inside the form, so run its exit step here.
    if (c->entered())
        c->doExit();
}

bool Form::closeQuery() {
    bool canClose = true;
    fire(onCloseQuery, this, canClose);
    return canClose;
}

void Form::release() {
    QPointer<Form> self = this;
    QMetaObject::invokeMethod(
        &app(),
        [self] {
            if (self)
                self->free();
        },
        Qt::QueuedConnection);
}

void Form::releaseOwnedForms() {
    QList<Form*> owned;
    for (QObject* child : children())
        if (auto* f = qobject_cast<Form*>(child))
            owned.prepend(f);
    for (Form* f : owned)
        f->free();
}

void Form::free() {
    if (freeing_)
        return;
    freeing_ = true;
    guarded(this, [this] { fire(onDestroy, this); });
    releaseOwnedForms();
    if (inModal_) {
        // Freed while shown modally: end the loop; the modal show returns Cancel.
        closed_ = true;
        if (loop_)
            loop_->quit();
    }
    delete this;
}

QWidget* Form::activeControl() const {
    QWidget* w = focusWidget();
    return w == this ? nullptr : w;
}

void Form::setActiveControl(QWidget* control) {
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QWidget* w = QApplication::focusWidget(); w && w->window() == this) {
        w->clearFocus();
        return;
    }
    if (QWidget* w = focusWidget(); w && w != this)
        w->clearFocus();
}

void Form::leaveActiveControl() {
    std::exception_ptr error;
    app().setExitErrorSink(&error);
    try {
        setActiveControl(nullptr);
    } catch (...) {
        app().setExitErrorSink(nullptr);
        throw;
    }
    app().setExitErrorSink(nullptr);
    if (error)
        std::rethrow_exception(error);
}

void Form::selectNext(bool forward) {
    focusNextPrevChild(forward);
}

void Form::addComponent(QObject* component) {
    components_.emplace_back(component);
}

QObject* Form::findComponent(const QString& name) const {
    for (const auto& c : components_)
        if (c && c->objectName() == name)
            return c;
    return nullptr;
}

bool Form::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
        guarded(this, [this] { fire(onActivate, this); });
        break;
    case QEvent::WindowDeactivate:
        guarded(this, [this] { fire(onDeactivate, this); });
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void Form::centre() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

void Form::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        if (position_ == Position::ScreenCenter)
            centre();
        else if (position_ == Position::OwnerFormCenter && parentWidget() &&
                 parentWidget()->isVisible())
            move(parentWidget()->geometry().center() - rect().center());
        QDialog::showEvent(event);
        guarded(this, [this] { fire(onShow, this); });
        // A fixed border: the user cannot resize the form (the show handler still could).
        if (borderStyle_ != BorderStyle::Sizeable && borderStyle_ != BorderStyle::SizeToolWin)
            setFixedSize(size());
        return;
    }
    QDialog::showEvent(event);
}

void Form::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (!event->spontaneous())
        guarded(this, [this] { fire(onHide, this); });
}

void Form::closeEvent(QCloseEvent* event) {
    // The window system's close button: the same steps as close(), errors handled here.
    event->ignore();
    guarded(this, [this] { close(); });
}

void Form::keyPressEvent(QKeyEvent* event) {
    // Unlike a Qt dialog, Esc and Enter mean nothing to the form itself: its menus and
    // key handlers give them their meaning.
    event->ignore();
}

ModalHook setModalHook(ModalHook hook) {
    ModalHook previous = std::move(theModalHook);
    theModalHook = std::move(hook);
    return previous;
}

ModalResult runModal(Form& form) {
    if (form.isVisible())
        throw std::logic_error("Cannot make a visible window modal");
    // A form waits for a person: never while a transaction holds its locks.
    requireNoHeldMessages(form.objectName());
    QPointer<Form> f = &form;
    QPointer<QWidget> previousActive = QApplication::activeWindow();
    form.modalResult_ = ModalResult::None;
    form.closed_ = false;
    form.closeAction_ = CloseAction::Hide;
    form.inModal_ = true;
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);

    auto finish = [&]() -> ModalResult {
        if (!f)
            return ModalResult::Cancel;
        const ModalResult result = f->modalResult_;
        const CloseAction action = f->closeAction_;
        f->inModal_ = false;
        f->loop_ = nullptr;
        f->hide();
        f->setWindowModality(Qt::NonModal);
        if (action == CloseAction::Free)
            f->release();
        // The window that was active may be gone: a message box closed just before this form
        // opened is still the active window then. The modal window beneath takes the keys
        // back instead, so the keyboard never ends up nowhere.
        QWidget* back = previousActive && previousActive->isVisible()
                            ? previousActive.data()
                            : QApplication::activeModalWidget();
        if (back != nullptr)
            QApplication::setActiveWindow(back);
        return result;
    };

    if (theModalHook) {
        ModalHook hook = theModalHook; // the hook may replace itself while it runs
        try {
            hook(form);
        } catch (...) {
            if (f) {
                f->closed_ = true;
                f->modalResult_ = ModalResult::Cancel;
            }
            finish();
            throw;
        }
        Application::processMessages();
        if (f && !f->closed_) {
            if (f->modalResult_ == ModalResult::None)
                f->setModalResult(ModalResult::Cancel);
            f->checkModalClose();
            if (f && !f->closed_) {
                f->closed_ = true;
                f->modalResult_ = ModalResult::Cancel;
            }
        }
        return finish();
    }

    QEventLoop loop;
    form.loop_ = &loop;
    while (f && !f->closed_)
        loop.exec(QEventLoop::DialogExec);
    return finish();
}

} // namespace ui
