#pragma once
// Helpers for driving the module's forms in tests: the scripted dialogs, the modal-form
// script, finding controls by name, typing text and pressing keys.

#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace uitest {

// Replaces the dialogs service while it lives. Every message is recorded; questions are
// answered from the script in order. A message with only an OK button needs no answer.
// A question with no scripted answer fails the test and gets Cancel (or its first button).
class ScriptedDialogs : public ui::Dialogs {
public:
    enum class Kind { Dialog, Box, Input, SaveFile };
    struct Message {
        Kind kind;
        QString text;
        ui::MsgDlgType type = ui::MsgDlgType::Custom; // Dialog
        ui::MsgDlgButtons buttons = 0;
        QString title;                        // Box and Input
        ui::MsgIcon icon = ui::MsgIcon::None; // Box
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Next question's answer.
    ScriptedDialogs& answer(ui::ModalResult result);
    // Next input box's answer (nothing = the user cancels).
    ScriptedDialogs& answerInput(std::optional<QString> text);
    // Next save dialog's answer: the file name and the filter chosen (empty: the one
    // proposed); nothing = the user cancels. The dialog's proposal is kept in
    // `proposedFile`.
    ScriptedDialogs& answerSaveFile(std::optional<QString> file, const QString& filter = {});
    QString proposedFile;

    const std::vector<Message>& messages() const { return messages_; }
    QStringList texts() const;
    // Answers not used yet.
    std::size_t pendingAnswers() const { return answers_.size() + inputs_.size() + files_.size(); }
    void clear() { messages_.clear(); }
    // Runs while each message is on screen (after it is recorded), as a person reading it
    // would: tests look at the database from there.
    std::function<void(const Message&)> whileShown;

    ui::ModalResult messageDlg(const QString& text, ui::MsgDlgType type,
                               ui::MsgDlgButtons buttons) override;
    ui::ModalResult messageBox(const QString& text, const QString& title, ui::MsgIcon icon,
                               ui::MsgDlgButtons buttons) override;
    std::optional<QString> inputQuery(const QString& title, const QString& prompt,
                                      const QString& value) override;
    std::optional<QString> saveFileName(const QString& title, const QString& proposed,
                                        const QStringList& filters, QString& filter) override;

private:
    ui::ModalResult nextAnswer(const QString& text, ui::MsgDlgButtons buttons);
    ui::Dialogs* previous_;
    std::vector<Message> messages_;
    std::deque<ui::ModalResult> answers_;
    std::deque<std::optional<QString>> inputs_;
    std::deque<std::pair<std::optional<QString>, QString>> files_;
};

// Takes over the modal-show function while it lives. Each form shown modally runs the
// next scripted action (which should close it). A form shown with no action left, or left
// open by its action, fails the test and is closed with Cancel.
class ModalScript {
public:
    using Action = std::function<void(ui::Form& form)>;
    ModalScript();
    ~ModalScript();
    // `formName` empty accepts any form; otherwise the form's object name must match.
    ModalScript& then(const QString& formName, Action action);
    ModalScript& then(Action action) { return then(QString(), std::move(action)); }
    std::size_t pending() const { return actions_.size(); }
    // Object names of the forms shown, in order.
    const QStringList& shown() const { return shown_; }

private:
    ui::ModalHook previous_;
    std::deque<std::pair<QString, Action>> actions_;
    QStringList shown_;
};

// The object of that name under `root` (root included) as T, or null.
template <class T> T* find(QObject* root, const QString& name) {
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        if (auto* t = dynamic_cast<T*>(root))
            return t;
    for (QObject* o : root->findChildren<QObject*>(name))
        if (auto* t = dynamic_cast<T*>(o))
            return t;
    return nullptr;
}

// Shows a window and makes it the active one, so focus and keys work offscreen.
void showActive(QWidget* window);
// The widget with the keyboard focus.
QWidget* focused();
// Types text into the focused widget (or `target`); characters outside ASCII are sent
// as key events carrying their text.
void typeText(const QString& text, QWidget* target = nullptr);
// Presses and releases a key on the focused widget (or `target`).
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              QWidget* target = nullptr);
// Clicks a widget with the left (or another) mouse button at its centre.
void click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton);
void doubleClick(QWidget* widget, QPoint at);
// Lets pending events run (posted close checks, releases).
void settle();

} // namespace uitest
