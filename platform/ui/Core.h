#pragma once
// Vocabulary shared by the forms and controls: modal results, the silent abort, event slot
// types and the component class names the module's code inspects.

#include <QChar>
#include <QString>
#include <Qt>

#include <exception>
#include <functional>

class QObject;
class QWidget;

namespace ui {

// How a modal form ended. None keeps the modal loop running.
enum class ModalResult {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
    All = 8,
    NoToAll = 9,
    YesToAll = 10
};
inline constexpr ModalResult mrNone = ModalResult::None;
inline constexpr ModalResult mrOk = ModalResult::Ok;
inline constexpr ModalResult mrCancel = ModalResult::Cancel;
inline constexpr ModalResult mrAbort = ModalResult::Abort;
inline constexpr ModalResult mrRetry = ModalResult::Retry;
inline constexpr ModalResult mrIgnore = ModalResult::Ignore;
inline constexpr ModalResult mrYes = ModalResult::Yes;
inline constexpr ModalResult mrNo = ModalResult::No;
inline constexpr ModalResult mrAll = ModalResult::All;

// The silent abort: a handler that has already told the user what is wrong raises it to
// unwind. The handler guard swallows it without any message.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
[[noreturn]] void Abort();

// What a form does when it is closed: nothing (stay open), hide, or free itself.
enum class CloseAction { None, Hide, Free, Minimize };

// Event slots. A slot left empty does nothing. `Key` is a Qt::Key value; setting it to 0
// swallows the key. A character slot receives the typed character (Enter is '\r', Esc
// 0x1b, Backspace 0x08) and cancels it by setting it to QChar().
using NotifyEvent = std::function<void(QObject* sender)>;
using CloseEvent = std::function<void(QObject* sender, CloseAction& action)>;
using CloseQueryEvent = std::function<void(QObject* sender, bool& canClose)>;
using KeyEvent = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;
using KeyPressEvent = std::function<void(QObject* sender, QChar& key)>;

// Alignment of a control inside its parent, applied whenever the parent is resized:
// Top/Bottom take the full width in creation order, then Left/Right the remaining height,
// then Client fills what is left. None keeps the control's own geometry.
enum class Align { None, Top, Bottom, Left, Right, Client };

// The class name a component answers to ("TSpeedButton", "TMenuItem", "TDBGrid", ...).
// Code that walks a form's components compares it exactly: a subclass that sets its own
// name does not match its base. Objects that set none answer with their Qt class name.
QString componentClass(const QObject* object);
void setComponentClass(QObject* object, const char* className);

// Runs a slot if it is set.
template <class Slot, class... Args> void fire(const Slot& slot, Args&&... args) {
    if (slot)
        slot(std::forward<Args>(args)...);
}

} // namespace ui
