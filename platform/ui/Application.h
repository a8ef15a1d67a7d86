#pragma once
// The module's application object: it owns the module's forms through a hidden owner
// window, holds the handler of every exception that escapes an event handler, and is the
// one place where events reach handlers (the handler guard). No exception ever crosses Qt's
// event loop.

#include "platform/ui/Core.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QKeyEvent;
class QWidget;

namespace ui {

class Form;

using ExceptionHandler = std::function<void(QObject* sender, const std::exception& error)>;

class Application : public QObject {
    Q_OBJECT
public:
    // The one instance; created on first use (a QApplication must exist by then).
    static Application& instance();

    // The hidden window that owns forms created without an owner.
    QWidget* ownerWindow();

    // The handler of every exception that escapes an event handler (the silent abort
    // excepted). Without one, the error's text is shown as an error message.
    void setOnException(ExceptionHandler handler) { onException_ = std::move(handler); }
    const ExceptionHandler& onException() const { return onException_; }
    // Hands an exception to the handler. If the handler itself raises, that error is shown
    // as an error message instead, so nothing escapes.
    void handleException(QObject* sender, std::exception_ptr error);

    // Lets pending events run (repaints, posted releases, queued focus changes).
    static void processMessages();

    // Forms owned by the application (created with no other owner), in creation order.
    QList<Form*> forms() const;

    // While set, an error of a control's exit step is stored here instead of going to the
    // exception handler (see Form::leaveActiveControl).
    void setExitErrorSink(std::exception_ptr* sink) { exitSink_ = sink; }

    // The number of beeps so far; tests compare it before and after a key.
    int beepCount() const { return beeps_; }
    void beep();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Application();
    bool dispatchKeyPress(QWidget* target, QKeyEvent* event);
    bool dispatchKeyRelease(QWidget* target, QKeyEvent* event);

    ExceptionHandler onException_;
    QPointer<QWidget> owner_;
    int beeps_ = 0;
    std::exception_ptr* exitSink_ = nullptr;
    const QEvent* lastKey_ = nullptr;
    const QEvent* replacement_ = nullptr;
    QPointer<QWidget> lastKeyTarget_;
    // The control that has entered, per window.
    QHash<QWidget*, QPointer<QWidget>> entered_;
};

inline Application& app() {
    return Application::instance();
}

// Runs `handler` as an event handler: EAbort ends it silently, any other exception goes to
// the application's exception handler. Returns true when the handler ran to its end.
bool guarded(QObject* sender, const std::function<void()>& handler);

// The character a key press types as handlers see it: Enter '\r', Esc 0x1b, Backspace
// 0x08, Ctrl+letter the control character (Ctrl+C 0x03, Ctrl+V 0x16, Ctrl+X 0x18). Keys
// that type nothing (arrows, function keys, Delete, Tab, Alt combinations) give QChar().
QChar keyChar(const QKeyEvent* event);

// The default beep (counted, see Application::beepCount).
void beep();

// Plain text on the system clipboard.
void setClipboardText(const QString& text);
QString clipboardText();

// Shows the busy (hourglass) cursor while it lives and restores the previous cursor in
// every case, also when the work raises.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
// Whether the busy cursor is showing.
bool busyCursorShown();

// Field colours: a locked field is drawn in the menu colour, an open one in the window
// colour.
QColor lockedFieldColor();
QColor openFieldColor();

// The background colour of a control. The value set is the value read back; controls
// with text fields (edits, memos, lists) take it as their base colour, the others as
// their window colour.
void setColor(QWidget* control, const QColor& color);
QColor color(const QWidget* control);

// The form a widget belongs to (the nearest ui::Form among its ancestors), or null.
Form* parentForm(const QWidget* widget);

} // namespace ui
