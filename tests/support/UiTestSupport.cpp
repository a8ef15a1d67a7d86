/*
 * Stands in for the user in form tests: it answers message, input and save dialogs and modal forms
 * from queues filled beforehand, and sends key, mouse and context-menu events to widgets.
 * ScriptedDialogs and ModalScript each take over a global hook of the ui layer when constructed
 * and put the previous holder back when destroyed, so nested ones must end in reverse order. A
 * test queues its answers, drives the widgets and checks what was recorded; answers still queued
 * at destruction fail it. The input helpers run pending events through settle() after sending
 * theirs, so results can be checked straight after the call.
 */
#include "tests/support/UiTestSupport.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace uitest {

ScriptedDialogs::ScriptedDialogs() : previous_(ui::setDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
    ui::setDialogs(previous_);
    // An EXPECT only records the failure, so the destructor still completes. A leftover answer
    // means that a dialog the test counted on never appeared.
    EXPECT_EQ(pendingAnswers(), 0u) << "scripted answers were left unused";
}

// Each kind of dialog has its own queue, so order matters only among answers of one kind; answer()
// and answerInput() calls may be mixed freely.
ScriptedDialogs& ScriptedDialogs::answer(ui::ModalResult result) {
    answers_.push_back(result);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerInput(std::optional<QString> text) {
    inputs_.push_back(std::move(text));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerSaveFile(std::optional<QString> file,
                                                 const QString& filter) {
    files_.emplace_back(std::move(file), filter);
    return *this;
}

std::optional<QString> ScriptedDialogs::saveFileName(const QString& title, const QString& proposed,
                                                     const QStringList& filters, QString& filter) {
    // A save dialog has no message text, so the title is stored as the text too and texts() lists
    // it.
    messages_.push_back(
        {Kind::SaveFile, title, ui::MsgDlgType::Custom, ui::mbOKCancel, title, ui::MsgIcon::None});
    proposedFile = proposed;
    // Runs before the queue is looked at, so the callback can still supply the answer to the
    // dialog it is shown.
    if (whileShown)
        whileShown(messages_.back());
    // The failure does not stop the test: the code under test carries on as if the user had
    // cancelled.
    if (files_.empty()) {
        ADD_FAILURE() << "unanswered save dialog: " << title.toStdString();
        return std::nullopt;
    }
    const bool answered = files_.front().first.has_value();
    const QString file = answered ? *files_.front().first : QString();
    const QString chosen = files_.front().second;
    files_.pop_front();
    // An empty filter leaves the caller's own value in `filter`; a scripted one must be among
    // those the dialog offers.
    if (!chosen.isEmpty()) {
        EXPECT_TRUE(filters.contains(chosen)) << chosen.toStdString();
        filter = chosen;
    }
    if (!answered)
        return std::nullopt;
    return file;
}

QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const auto& m : messages_)
        out << m.text;
    return out;
}

// Shared by messageDlg and messageBox. A queued answer is taken first, even by a message with only
// an OK button, so a script with answers waiting must count such messages too.
ui::ModalResult ScriptedDialogs::nextAnswer(const QString& text, ui::MsgDlgButtons buttons) {
    if (!answers_.empty()) {
        const ui::ModalResult r = answers_.front();
        answers_.pop_front();
        return r;
    }
    // Only reached with an empty queue. A mask of 0, no buttons named, counts as a plain message.
    if (buttons == ui::mbOK || buttons == 0)
        return ui::ModalResult::Ok;
    ADD_FAILURE() << "unanswered question: " << text.toStdString();
    if (buttons & ui::mbCancel)
        return ui::ModalResult::Cancel;
    // Tries the bits from the lowest up and ends when the shift pushes the bit out and leaves 0.
    // With mask 12, bits 1 and 2 miss and 4 is the button returned.
    for (unsigned bit = 1; bit; bit <<= 1)
        if (buttons & bit)
            return ui::buttonResult(static_cast<ui::MsgDlgBtn>(bit));
    return ui::ModalResult::Cancel;
}

ui::ModalResult ScriptedDialogs::messageDlg(const QString& text, ui::MsgDlgType type,
                                            ui::MsgDlgButtons buttons) {
    messages_.push_back({Kind::Dialog, text, type, buttons, {}, ui::MsgIcon::None});
    if (whileShown)
        whileShown(messages_.back());
    return nextAnswer(text, buttons);
}

ui::ModalResult ScriptedDialogs::messageBox(const QString& text, const QString& title,
                                            ui::MsgIcon icon, ui::MsgDlgButtons buttons) {
    messages_.push_back({Kind::Box, text, ui::MsgDlgType::Custom, buttons, title, icon});
    if (whileShown)
        whileShown(messages_.back());
    return nextAnswer(text, buttons);
}

// The prompt is recorded as the text and the title beside it; the value proposed to the user is
// not kept.
std::optional<QString> ScriptedDialogs::inputQuery(const QString& title, const QString& prompt,
                                                   const QString& value) {
    messages_.push_back(
        {Kind::Input, prompt, ui::MsgDlgType::Custom, ui::mbOKCancel, title, ui::MsgIcon::None});
    if (whileShown)
        whileShown(messages_.back());
    if (inputs_.empty()) {
        ADD_FAILURE() << "unanswered input box: " << prompt.toStdString();
        return std::nullopt;
    }
    // The answer is taken apart before it is popped: GCC 12 at -O3 takes a copied optional's
    // string for uninitialised.
    const bool answered = inputs_.front().has_value();
    const QString text = answered ? *inputs_.front() : QString();
    inputs_.pop_front();
    (void)value;
    if (!answered)
        return std::nullopt;
    return text;
}

ModalScript::ModalScript() {
    // The hook captures `this`, so the object must stay where it is until the destructor takes the
    // hook out. The name is noted first, so shown() also lists a form that had no action.
    previous_ = ui::setModalHook([this](ui::Form& form) {
        shown_ << form.objectName();
        if (actions_.empty()) {
            ADD_FAILURE() << "unexpected modal form " << form.objectName().toStdString();
            return;
        }
        // The entry leaves the queue before its action runs, so an action that opens another modal
        // form gets the next entry and not its own again.
        auto [name, action] = std::move(actions_.front());
        actions_.pop_front();
        // A wrong name is only reported; the action still runs on the form that came up.
        if (!name.isEmpty()) {
            EXPECT_EQ(form.objectName(), name) << "a different form was shown modally";
        }
        // The action or the events run after it may destroy the form. The pointer then becomes
        // null and the visibility check is skipped.
        QPointer<ui::Form> f = &form;
        action(form);
        settle();
        if (f && f->isVisible())
            ADD_FAILURE() << "modal form " << f->objectName().toStdString()
                          << " was left open by its scripted action";
    });
}

ModalScript::~ModalScript() {
    ui::setModalHook(std::move(previous_));
    EXPECT_EQ(actions_.size(), 0u) << "scripted modal actions were left unused";
}

ModalScript& ModalScript::then(const QString& formName, Action action) {
    actions_.emplace_back(formName, std::move(action));
    return *this;
}

void showActive(QWidget* window) {
    window->show();
    window->activateWindow();
    // Sets Qt's active window directly instead of waiting for a window system to grant the
    // request; focusWidget() and keyTarget() depend on it.
    QApplication::setActiveWindow(window);
    settle();
}

QWidget* focused() {
    return QApplication::focusWidget();
}

namespace {
// An explicit target wins, then the focused widget, then the active window; null when there is
// none of them.
QWidget* keyTarget(QWidget* target) {
    if (target)
        return target;
    if (QWidget* w = QApplication::focusWidget())
        return w;
    return QApplication::activeWindow();
}
} // namespace

void typeText(const QString& text, QWidget* target) {
    for (QChar c : text) {
        // Looked up anew for each character, because a key may move the focus and the rest of the
        // text must follow it.
        QWidget* w = keyTarget(target);
        if (!w)
            return;
        // Printable ASCII, 0x20 to 0x7e, goes through QTest. In "PARAFUSÃO" only "Ã" (0xC3) takes
        // the other branch, as do control characters such as a line feed.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            // QTest aborts on characters outside ASCII: send the key with its text.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            // The press may have moved the focus, so the release goes to whichever widget holds it
            // now.
            if (QWidget* again = keyTarget(target))
                QApplication::sendEvent(again, &release);
        }
        settle();
    }
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers, QWidget* target) {
    if (QWidget* w = keyTarget(target))
        QTest::keyClick(w, key, modifiers);
    settle();
}

void click(QWidget* widget, Qt::MouseButton button) {
    // A right click is sent as the context-menu request alone, without mouse press or release,
    // with the centre given in widget and in screen coordinates.
    if (button == Qt::RightButton) {
        const QPoint at = widget->rect().center();
        QContextMenuEvent ev(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &ev);
    } else {
        QTest::mouseClick(widget, button, Qt::NoModifier, widget->rect().center());
    }
    settle();
}

void doubleClick(QWidget* widget, QPoint at) {
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    settle();
}

void settle() {
    ui::Application::processMessages();
}

} // namespace uitest
