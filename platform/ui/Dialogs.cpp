/*
 * Puts up messages, input boxes and save dialogs through one replaceable service, and keeps
 * notices back while a hold is open. The free functions at the end look at the hold count first
 * and then go to the service in force, which is the Qt one unless another was set. During a hold a
 * notice is queued and answered Ok at once, while a question or an input box throws. When the last
 * hold ends, the queue is emptied through the same service. The count, the queue and the current
 * service are plain globals, so calls belong on the GUI thread, where Qt widgets must live anyway.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ui {

namespace {

// The order in which runBox adds buttons, whatever order the caller combined them in; it also
// decides which one counts as first, so mbNo | mbYes still starts with Yes. A button missing here
// would never appear in a box.
constexpr std::array<MsgDlgBtn, 8> kButtonOrder = {mbYes,   mbNo,    mbOK,     mbCancel,
                                                   mbAbort, mbRetry, mbIgnore, mbAll};

// Qt places buttons by role, following the platform's habits. Cancel and Abort share the reject
// role, so the role alone does not tell Qt which of them Esc means; runBox names Cancel itself.
QMessageBox::ButtonRole roleOf(MsgDlgBtn b) {
    switch (b) {
    case mbYes:
        return QMessageBox::YesRole;
    case mbNo:
        return QMessageBox::NoRole;
    case mbOK:
        return QMessageBox::AcceptRole;
    case mbCancel:
    case mbAbort:
        return QMessageBox::RejectRole;
    default:
        return QMessageBox::ActionRole;
    }
}

QMessageBox::Icon iconOf(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

MsgIcon iconOf(MsgDlgType type) {
    switch (type) {
    case MsgDlgType::Warning:
        return MsgIcon::Warning;
    case MsgDlgType::Error:
        return MsgIcon::Error;
    case MsgDlgType::Information:
        return MsgIcon::Information;
    case MsgDlgType::Confirmation:
        return MsgIcon::Question;
    case MsgDlgType::Custom:
        break;
    }
    return MsgIcon::None;
}

// With none of the application's windows active, activeWindow() is null and the owner window takes
// over as parent.
QWidget* dialogParent() {
    if (QWidget* w = QApplication::activeWindow())
        return w;
    return app().ownerWindow();
}

// The Qt message box with the module's buttons, in the active language. Closing it without a button
// gives Cancel when there is a Cancel button, else the first button's result.
ModalResult runBox(const QString& text, const QString& title, MsgIcon icon, MsgDlgButtons buttons) {
    // Besides showing OK, this keeps the list of made buttons from being empty, which the fallback
    // at the end relies on.
    if (buttons == 0)
        buttons = mbOK;
    QMessageBox box(iconOf(icon), title, text, QMessageBox::NoButton, dialogParent());
    std::vector<std::pair<QAbstractButton*, MsgDlgBtn>> made;
    for (MsgDlgBtn b : kButtonOrder) {
        if (buttons & b)
            made.emplace_back(box.addButton(buttonCaption(b), roleOf(b)), b);
    }
    if (buttons & mbCancel) {
        for (auto& [btn, kind] : made)
            if (kind == mbCancel)
                box.setEscapeButton(btn);
    }
    box.exec();
    // For buttons added by hand the return value of exec() is opaque, so the answer is found by
    // comparing button pointers.
    for (auto& [btn, kind] : made)
        if (box.clickedButton() == btn)
            return buttonResult(kind);
    return (buttons & mbCancel) ? ModalResult::Cancel : buttonResult(made.front().second);
}

} // namespace

// Not pure, so a service without a save dialog needs no override; the caller's filter stays as it
// was.
std::optional<QString> Dialogs::saveFileName(const QString&, const QString&, const QStringList&,
                                             QString&) {
    return std::nullopt;
}

namespace {

// Keeps no state: each call builds its dialog on the stack, so parent and captions are looked up
// afresh every time.
class QtDialogs final : public Dialogs {
public:
    ModalResult messageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) override {
        return runBox(text, dialogTitle(type), iconOf(type), buttons);
    }
    ModalResult messageBox(const QString& text, const QString& title, MsgIcon icon,
                           MsgDlgButtons buttons) override {
        return runBox(text, title, icon, buttons);
    }
    std::optional<QString> inputQuery(const QString& title, const QString& prompt,
                                      const QString& value) override {
        QInputDialog dlg(dialogParent());
        dlg.setWindowTitle(title);
        dlg.setLabelText(prompt);
        dlg.setTextValue(value);
        dlg.setOkButtonText(buttonCaption(mbOK));
        dlg.setCancelButtonText(buttonCaption(mbCancel));
        // Cancelling gives nullopt, while accepting an empty box gives an empty string; callers
        // can tell the two apart.
        if (dlg.exec() != QDialog::Accepted)
            return std::nullopt;
        return dlg.textValue();
    }
    std::optional<QString> saveFileName(const QString& title, const QString& proposed,
                                        const QStringList& filters, QString& filter) override {
        QFileDialog dlg(dialogParent(), title, proposed);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setNameFilters(filters);
        // Must follow setNameFilters, since only a filter already in the list can be selected.
        dlg.selectNameFilter(filter);
        dlg.selectFile(proposed);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return std::nullopt;
        // Written only once a file was accepted, so a cancelled dialog leaves the caller's filter
        // alone.
        filter = dlg.selectedNameFilter();
        return dlg.selectedFiles().front();
    }
};

QtDialogs& qtDialogs() {
    static QtDialogs instance;
    return instance;
}

// Not owned; null stands for the Qt dialogs.
Dialogs* current = nullptr;

// The notices waiting for the outermost hold to end.
struct Notice {
    // Chooses the service call that show() makes: true uses title and icon, false uses type.
    bool box = false;
    QString text;
    QString title;
    MsgDlgType type = MsgDlgType::Information;
    MsgIcon icon = MsgIcon::None;
    MsgDlgButtons buttons = mbOK;
};
// Number of HeldMessages not yet ended; they may nest.
int holds = 0;
std::vector<Notice>& waiting() {
    static std::vector<Notice> notices;
    return notices;
}

// A message whose answer changes nothing: one OK button, or none (which shows OK).
bool isNotice(MsgDlgButtons buttons) {
    return buttons == 0 || buttons == mbOK;
}

// Cutting at the line feed and then at the carriage return handles both line endings: "A\r\nB"
// becomes "A\r", then "A".
QString firstLine(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
}

} // namespace

HeldMessages::HeldMessages() {
    ++holds;
}

HeldMessages::~HeldMessages() {
    try {
        show();
    } catch (...) {
        // A notice that cannot be shown must not take the process down while it unwinds.
    }
}

void HeldMessages::show() {
    if (ended_)
        return;
    // Set before anything is shown, so that the destructor, running after an explicit show() or
    // after one that threw, does not lower the count a second time.
    ended_ = true;
    // With two nested holds the inner one takes the count from 2 to 1 and returns; the outer one
    // reaches 0 and shows the queue.
    if (--holds > 0)
        return;
    // Taken out first: a notice shown here may lead to code that holds messages again.
    std::vector<Notice> notices;
    notices.swap(waiting());
    for (const Notice& n : notices) {
        if (n.box)
            dialogs().messageBox(n.text, n.title, n.icon, n.buttons);
        else
            dialogs().messageDlg(n.text, n.type, n.buttons);
    }
}

bool messagesHeld() {
    return holds > 0;
}

void requireNoHeldMessages(const QString& what) {
    if (holds > 0)
        throw std::logic_error(
            QStringLiteral("\"%1\" cannot be shown while a database transaction is open: the "
                           "transaction would hold its locks until someone answers")
                .arg(firstLine(what))
                .toStdString());
}

ModalResult buttonResult(MsgDlgBtn button) {
    switch (button) {
    case mbYes:
        return ModalResult::Yes;
    case mbNo:
        return ModalResult::No;
    case mbOK:
        return ModalResult::Ok;
    case mbCancel:
        return ModalResult::Cancel;
    case mbAbort:
        return ModalResult::Abort;
    case mbRetry:
        return ModalResult::Retry;
    case mbIgnore:
        return ModalResult::Ignore;
    case mbAll:
        return ModalResult::All;
    }
    // Reached by a value that is not a single button, such as mbYesNo (3).
    return ModalResult::None;
}

// The texts are translated when asked for, so a switch of language reaches the next dialog.
QString buttonCaption(MsgDlgBtn button) {
    switch (button) {
    case mbYes:
        return QCoreApplication::translate("ui::Dialogs", "&Sim");
    case mbNo:
        return QCoreApplication::translate("ui::Dialogs", "&Não");
    case mbOK:
        return QCoreApplication::translate("ui::Dialogs", "OK");
    case mbCancel:
        return QCoreApplication::translate("ui::Dialogs", "Cancelar");
    case mbAbort:
        return QCoreApplication::translate("ui::Dialogs", "&Abortar");
    case mbRetry:
        return QCoreApplication::translate("ui::Dialogs", "&Repetir");
    case mbIgnore:
        return QCoreApplication::translate("ui::Dialogs", "&Ignorar");
    case mbAll:
        return QCoreApplication::translate("ui::Dialogs", "&Todos");
    }
    return {};
}

QString dialogTitle(MsgDlgType type) {
    switch (type) {
    case MsgDlgType::Warning:
        return QCoreApplication::translate("ui::Dialogs", "Aviso");
    case MsgDlgType::Error:
        return QCoreApplication::translate("ui::Dialogs", "Erro");
    case MsgDlgType::Information:
        return QCoreApplication::translate("ui::Dialogs", "Informação");
    case MsgDlgType::Confirmation:
        return QCoreApplication::translate("ui::Dialogs", "Confirmação");
    case MsgDlgType::Custom:
        break;
    }
    // A Custom message has no title of its own and carries the application's name.
    return QApplication::applicationDisplayName();
}

Dialogs& dialogs() {
    return current ? *current : qtDialogs();
}

// The return value is null when the Qt dialogs were in force; passing it back later restores the
// earlier state in either case.
Dialogs* setDialogs(Dialogs* service) {
    Dialogs* previous = current;
    current = service;
    return previous;
}

ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) {
    // The caller gets Ok before the user has seen anything. During a hold mbOK (4) or 0 is queued
    // here, while mbYesNo (3) goes on to the check below and throws.
    if (holds > 0 && isNotice(buttons)) {
        waiting().push_back(Notice{false, text, QString(), type, MsgIcon::None, buttons});
        return ModalResult::Ok;
    }
    requireNoHeldMessages(text);
    return dialogs().messageDlg(text, type, buttons);
}

ModalResult MessageBox(const QString& text, const QString& title, MsgIcon icon,
                       MsgDlgButtons buttons) {
    if (holds > 0 && isNotice(buttons)) {
        // The type is only a filler, since show() does not read it for a box.
        waiting().push_back(Notice{true, text, title, MsgDlgType::Custom, icon, buttons});
        return ModalResult::Ok;
    }
    requireNoHeldMessages(text);
    return dialogs().messageBox(text, title, icon, buttons);
}

// Cancelling and accepting the proposed text give the same result; use InputQuery where the
// difference matters.
QString InputBox(const QString& title, const QString& prompt, const QString& value) {
    requireNoHeldMessages(title);
    return dialogs().inputQuery(title, prompt, value).value_or(value);
}

bool InputQuery(const QString& title, const QString& prompt, QString& value) {
    requireNoHeldMessages(title);
    auto answer = dialogs().inputQuery(title, prompt, value);
    if (!answer)
        return false;
    value = *answer;
    return true;
}

} // namespace ui
