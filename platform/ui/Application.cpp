/*
 * Filters the events of the whole Qt application and turns them into the handlers of controls,
 * forms and pop-up menus. Focus changes become doEnter and doExit, with entered_ remembering for
 * each window which control is currently entered. A key press passes the menu shortcuts, the
 * form's Esc action, then the form's handlers ahead of the control's, and whatever none of them
 * consumes goes on to the widget. Exceptions from handlers are caught before they can reach Qt's
 * event loop and mostly end in handleException, where EAbort stays silent. The rest is helpers for
 * clipboard, busy cursor, colours and finding a widget's form.
 */
#include "platform/ui/Application.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <stdexcept>

namespace ui {

// Leaves the running handler without a message: guarded and handleException swallow EAbort, and
// guarded then returns false so its caller stops.
void Abort() {
    throw EAbort();
}

// The property set by setComponentClass wins over the meta-object's name, which for a class
// without its own Q_OBJECT would be that of a base class. A null object gives an empty string.
QString componentClass(const QObject* object) {
    if (!object)
        return {};
    const QVariant v = object->property("componentClass");
    if (v.isValid())
        return v.toString();
    return QString::fromLatin1(object->metaObject()->className());
}

void setComponentClass(QObject* object, const char* className) {
    object->setProperty("componentClass", QString::fromLatin1(className));
}

namespace {

Application* theApp = nullptr;

// A control's own focus and key events may arrive at an inner widget: the viewport of a
// scroll area or the focus proxy of a composite control.
Control* controlOf(QWidget* w) {
    if (!w)
        return nullptr;
    if (auto* c = dynamic_cast<Control*>(w))
        return c;
    QWidget* p = w->parentWidget();
    // The parent of a window is its owner, not a composite control around it, so the search ends
    // there.
    if (!p || w->isWindow())
        return nullptr;
    if (auto* c = dynamic_cast<Control*>(p)) {
        if (p->focusProxy() == w)
            return c;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p); area && area->viewport() == w)
            return c;
        // The inner editor of a combo or spin box counts as the box itself.
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p))
            return c;
    }
    return nullptr;
}

} // namespace

// The character that onKeyPress gets for a key, or a null QChar when the key has none;
// dispatchKeyPress then skips the onKeyPress step.
QChar keyChar(const QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const int key = e->key();
    if (mods & Qt::AltModifier)
        return {};
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(u'\r');
    case Qt::Key_Escape:
        return QChar(0x1b);
    case Qt::Key_Backspace:
        return QChar(0x08);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return {};
    default:
        break;
    }
    // Ctrl with a letter gives the control codes 1 to 26: Ctrl+C is 3. Other Ctrl combinations
    // that get this far give no character.
    if ((mods & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(char16_t(key - Qt::Key_A + 1));
    if (mods & Qt::ControlModifier)
        return {};
    const QString text = e->text();
    if (text.isEmpty() || text.at(0).unicode() == 0x7f || text.at(0).unicode() < 0x20)
        return {};
    return text.at(0);
}

namespace {

// Strict: a widget is not its own ancestor, which dispatchKeyPress relies on to recognise a key
// travelling upwards.
bool isAncestor(const QWidget* a, const QWidget* b) {
    for (const QWidget* p = b->parentWidget(); p; p = p->parentWidget())
        if (p == a)
            return true;
    return false;
}

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

bool hasOwnContextMenu(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
}

// Showing the dialog can itself throw; the text then goes to the log, so reporting an error raises
// no new one.
void showErrorText(const QString& text) {
    try {
        MessageDlg(text, MsgDlgType::Error, mbOK);
    } catch (...) {
        qWarning("Unhandled error: %s", qPrintable(text));
    }
}

} // namespace

// The first call should come after the QApplication exists: the constructor installs the event
// filter only then, and later calls return the same object without trying again.
Application& Application::instance() {
    if (!theApp)
        theApp = new Application();
    return *theApp;
}

Application::Application() : QObject(qApp) {
    // The forms are designed in "MS Sans Serif"; draw them with the sans font this machine
    // has rather than whatever the font matcher picks.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Sans Serif")});
    if (qApp)
        qApp->installEventFilter(this);
    // The object is a child of qApp and dies with it; clearing the pointer lets a later instance()
    // build a new one instead of returning a dead one.
    connect(this, &QObject::destroyed, [] { theApp = nullptr; });
}

// Made on first use and kept off the screen. It has no parent, so the connection to destroyed is
// what releases it along with the application object.
QWidget* Application::ownerWindow() {
    if (!owner_) {
        owner_ = new QWidget(nullptr, Qt::Window);
        owner_->setObjectName(QStringLiteral("Application"));
        owner_->setAttribute(Qt::WA_DontShowOnScreen);
        connect(this, &QObject::destroyed, owner_.data(), &QObject::deleteLater);
    }
    return owner_;
}

// Lists the forms that are direct children of the owner window; while that window does not exist
// the list is empty, and asking does not create it.
QList<Form*> Application::forms() const {
    QList<Form*> out;
    if (!owner_)
        return out;
    for (QObject* child : owner_->children())
        if (auto* f = qobject_cast<Form*>(child))
            out << f;
    return out;
}

// User input is processed too, so handlers may run, and windows may close, before this returns to
// the caller.
void Application::processMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Application::beep() {
    ++beeps_;
    QApplication::beep();
}

// Rethrows the stored exception to learn its type. EAbort is dropped, a std::exception goes to
// onException_ or, without one, to a dialog, and anything else is reported as an unknown error. An
// exception thrown by onException_ itself is shown in a dialog and not handed back to it, which
// avoids a loop.
void Application::handleException(QObject* sender, std::exception_ptr error) {
    auto report = [this, sender](const std::exception& e) {
        if (!onException_) {
            showErrorText(QString::fromStdString(e.what()));
            return;
        }
        try {
            onException_(sender, e);
        } catch (const EAbort&) {
        } catch (const std::exception& second) {
            showErrorText(QString::fromStdString(second.what()));
        } catch (...) {
            showErrorText(QStringLiteral("Erro desconhecido"));
        }
    };
    try {
        std::rethrow_exception(std::move(error));
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        report(std::runtime_error("Erro desconhecido"));
    }
}

// True only when the handler ran to its end. An abort or a reported error gives false, which the
// key and menu code takes as the order to stop.
bool guarded(QObject* sender, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (...) {
        app().handleException(sender, std::current_exception());
        return false;
    }
}

// Returning true keeps the event from the widget. The focus cases return false even after running
// handlers, since the widget must still process its own focus change.
bool Application::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        return dispatchKeyPress(w, static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        return dispatchKeyRelease(w, static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn: {
        // Focus that comes back with the window (reactivation, a closed pop-up) is no new
        // entry; the first control focused in a freshly shown window does enter.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason)
            return false;
        Control* c = controlOf(w);
        if (!c)
            return false;
        QWidget* cw = c->asWidget();
        QPointer<QWidget>& current = entered_[cw->window()];
        // FocusOut keeps the entry when the window merely loses activation, so coming back to the
        // same control ends here without a second doEnter. A window seen for the first time has a
        // null entry and goes on.
        if (current == cw)
            return false;
        if (current)
            if (Control* stale = dynamic_cast<Control*>(current.data()))
                stale->setEntered(false);
        // Recorded before doEnter runs: that handler may move the focus and bring control back
        // into this filter, which must then find the new state. The reference into entered_ is not
        // used after the handler, as nested calls may change the container.
        current = cw;
        c->setEntered(true);
        guarded(cw, [c] { c->doEnter(); });
        return false;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        Control* c = controlOf(w);
        // A control that was not entered, or has already been left, has nothing to exit, so doExit
        // does not run twice for one entry.
        if (!c || !c->entered())
            return false;
        QWidget* cw = c->asWidget();
        auto it = entered_.find(cw->window());
        if (it != entered_.end() && it.value() == cw)
            entered_.erase(it);
        // Cleared before doExit, so a focus move or dialog started by the exit step does not
        // trigger the same exit again.
        c->setEntered(false);
        if (exitSink_) {
            try {
                c->doExit();
            } catch (...) {
                // While a sink is set, errors are handed to whoever set it instead of being shown,
                // EAbort included. The first one is kept and later ones are dropped.
                if (!*exitSink_)
                    *exitSink_ = std::current_exception();
            }
        } else {
            QPointer<QWidget> field = cw;
            try {
                c->doExit();
            } catch (const EAbort&) {
                // A refusal has put the focus where it wants it.
            } catch (...) {
                app().handleException(cw, std::current_exception());
                // The exit step failed before it finished (a lost connection, a busy record):
                // what it fills in is missing, so the focus goes back to its field and leaving
                // it again runs it again, instead of the next field taking the half-done value.
                QMetaObject::invokeMethod(
                    field,
                    [field] {
                        // Queued, this runs once the focus change in progress is over; by then the
                        // field may be gone or unable to take the focus.
                        if (field && canTakeFocus(field))
                            field->setFocus(Qt::OtherFocusReason);
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        Control* c = controlOf(w);
        if (c && c->onDblClick) {
            QPointer<QWidget> target = c->asWidget();
            guarded(target, [c, target] { c->onDblClick(target); });
            // If the handler destroyed the control the event stops here; otherwise the widget
            // still does its own double-click work.
            return !target;
        }
        return false;
    }
    case QEvent::ContextMenu: {
        PopupMenu* menu = nullptr;
        for (QWidget* x = w; x; x = x->parentWidget()) {
            menu = popupMenuOf(x);
            if (menu)
                break;
            // Tested after the widget's own pop-up menu: a menu assigned to an edit field is used,
            // but without one the field keeps its built-in menu rather than taking that of a
            // parent.
            if (hasOwnContextMenu(x) || x->isWindow())
                return false;
        }
        if (!menu)
            return false;
        if (menu->autoPopup()) {
            const QPoint pos = static_cast<QContextMenuEvent*>(event)->globalPos();
            // An onPopup that fails or aborts keeps the menu closed, yet the event still counts as
            // handled.
            if (guarded(menu, [menu] { fire(menu->onPopup, menu); }))
                menu->popup(pos);
        }
        event->accept();
        return true;
    }
    default:
        return false;
    }
}

// Returns true when the key is consumed. Each handler can end the sequence by setting the key or
// character to zero, by failing or aborting, or by destroying the target.
bool Application::dispatchKeyPress(QWidget* target, QKeyEvent* e) {
    // A key a child did not take travels on to its parents: handle it once, at the first
    // widget that received it.
    if (e == replacement_ ||
        (e == lastKey_ && lastKeyTarget_ && isAncestor(target, lastKeyTarget_)))
        return false;
    // Remembered to recognise the same event at a parent. Since isAncestor is strict, a new event
    // that happens to reuse the old address is still handled when it arrives at the same widget.
    lastKey_ = e;
    lastKeyTarget_ = target;

    const int key = e->key();
    // Tab stays with Qt's focus navigation; modifiers alone and presses without a key code reach
    // the widget without running handlers.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || isModifierKey(key) || key == 0)
        return false;

    // Handlers may close the form or delete the control, so these pointers are tested again after
    // each one. The raw ctl may be used only while ctlWidget is alive.
    QPointer<QWidget> guard = target;
    QPointer<Form> form = parentForm(target);
    Control* ctl = controlOf(target);
    QPointer<QWidget> ctlWidget = ctl ? ctl->asWidget() : nullptr;

    // Shortcuts of the pop-up menus, from the focused control up to the form.
    const QKeySequence seq = keySequenceOf(key, e->modifiers());
    // The nearest menu that knows the shortcut wins, and the key is consumed even if the item's
    // click fails.
    for (QWidget* x = target; x; x = x->parentWidget()) {
        if (PopupMenu* m = popupMenuOf(x)) {
            if (MenuItem* item = m->findShortCut(seq)) {
                guarded(item, [item] { item->click(); });
                e->accept();
                return true;
            }
        }
        if (x->isWindow())
            break;
    }

    // Esc from any control of a form that gives it a meaning (a dialog's Cancel).
    if (form && form->escapeAction() && key == Qt::Key_Escape &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Copied first, because the action may destroy the form that holds it while it is still
        // running.
        const std::function<void()> action = form->escapeAction();
        guarded(form, action);
        e->accept();
        return true;
    }

    // The form sees keys ahead of its controls with keyPreview on, or when it has received the key
    // itself.
    const bool formSees = form && (form->keyPreview() || form.data() == target);
    Qt::KeyboardModifiers mods = e->modifiers();
    int k = key;
    if (formSees && form->onKeyDown) {
        if (!guarded(form, [&] { form->onKeyDown(form, k, mods); }) || k == 0 || !guard)
            return true;
    }
    if (ctl && ctlWidget && ctl->onKeyDown) {
        if (!guarded(ctlWidget, [&] { ctl->onKeyDown(ctlWidget, k, mods); }) || k == 0 || !guard)
            return true;
    }

    // Taken from the event, not from k: an onKeyDown that changes k to another nonzero value does
    // not alter the character. Keys without one, such as the arrows, go to the widget from here.
    const QChar original = keyChar(e);
    if (original.isNull())
        return false;
    QChar ch = original;
    if (formSees && form && form->onKeyPress) {
        if (!guarded(form, [&] { form->onKeyPress(form, ch); }) || ch.isNull() || !guard)
            return true;
    }
    if (ctl && ctlWidget && ctl->onKeyPress) {
        if (!guarded(ctlWidget, [&] { ctl->onKeyPress(ctlWidget, ch); }) || ch.isNull() || !guard)
            return true;
    }
    // For example '.' turned into ',' is sent with key code 0 and the text ",", while 'b' turned
    // into 'c' is sent with code 67, which is Qt::Key_C. Ctrl is removed so that the widget takes
    // it as typed text, not as a shortcut.
    if (ch != original) {
        // A handler changed the key: the control receives the new character instead.
        QKeyEvent replacement(QEvent::KeyPress, ch.isLetterOrNumber() ? ch.toUpper().unicode() : 0,
                              e->modifiers() & ~Qt::ControlModifier, QString(ch));
        replacement_ = &replacement; // delivered as it is, the handlers have seen it
        QCoreApplication::sendEvent(target, &replacement);
        // The event lives on the stack and sendEvent has finished with it; a pointer left behind
        // could match a later event at the same address and skip its handlers.
        replacement_ = nullptr;
        return true;
    }
    return false;
}

// Same order as for a press, form before control. Auto-repeat releases are passed over, so holding
// a key down gives one onKeyUp when it is let go.
bool Application::dispatchKeyRelease(QWidget* target, QKeyEvent* e) {
    const int key = e->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || isModifierKey(key) || key == 0 ||
        e->isAutoRepeat())
        return false;
    QPointer<Form> form = parentForm(target);
    Control* ctl = controlOf(target);
    QPointer<QWidget> ctlWidget = ctl ? ctl->asWidget() : nullptr;
    Qt::KeyboardModifiers mods = e->modifiers();
    int k = key;
    if (form && (form->keyPreview() || form.data() == target) && form->onKeyUp) {
        if (!guarded(form, [&] { form->onKeyUp(form, k, mods); }) || k == 0)
            return true;
    }
    if (ctl && ctlWidget && ctl->onKeyUp) {
        if (!guarded(ctlWidget, [&] { ctl->onKeyUp(ctlWidget, k, mods); }) || k == 0)
            return true;
    }
    return false;
}

void beep() {
    app().beep();
}

void setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

// Qt keeps override cursors on a stack, so these objects may be nested: the wait cursor stays
// until the outermost one is destroyed.
BusyCursor::BusyCursor() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
    QGuiApplication::restoreOverrideCursor();
}

bool busyCursorShown() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

QColor lockedFieldColor() {
    return QApplication::palette().color(QPalette::Button);
}

QColor openFieldColor() {
    return QApplication::palette().color(QPalette::Base);
}

namespace {
// These widgets paint their content with the Base role, others their background with Window;
// setColor and color must agree on the choice.
bool usesBaseColor(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}
} // namespace

// The colour is also stored as a property, so color() gives back what was set even if the palette
// changes later. Plain widgets need auto-fill, as they otherwise let the parent's background show
// through.
void setColor(QWidget* control, const QColor& color) {
    control->setProperty("uiColor", color);
    QPalette pal = control->palette();
    if (usesBaseColor(control)) {
        pal.setColor(QPalette::Base, color);
    } else {
        pal.setColor(QPalette::Window, color);
        control->setAutoFillBackground(true);
    }
    control->setPalette(pal);
}

QColor color(const QWidget* control) {
    const QVariant v = control->property("uiColor");
    if (v.isValid())
        return v.value<QColor>();
    return control->palette().color(usesBaseColor(control) ? QPalette::Base : QPalette::Window);
}

// The widget itself counts if it is a Form. The walk ends at the first window, so a widget in a
// window that is no Form gets nullptr even when a Form owns that window.
Form* parentForm(const QWidget* widget) {
    for (auto* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
        if (auto* f = qobject_cast<Form*>(w))
            return f;
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

} // namespace ui
