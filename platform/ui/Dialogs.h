#pragma once
// The one service through which the module talks to the user in plain messages: message
// dialogs (kind and buttons), message boxes (title and icon) and input boxes. Tests put a
// scripted service in its place that records every message and answers from a script.

#include "platform/ui/Core.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ui {

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

// Buttons of a message, combined with |.
enum MsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
};
using MsgDlgButtons = unsigned;
inline constexpr MsgDlgButtons mbYesNo = mbYes | mbNo;
inline constexpr MsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr MsgDlgButtons mbOKCancel = mbOK | mbCancel;

enum class MsgIcon { None, Information, Warning, Error, Question };

// The result each button gives.
ModalResult buttonResult(MsgDlgBtn button);
// The button's caption as the user sees it ("&Sim", "&Não", "OK", "Cancelar", ...).
QString buttonCaption(MsgDlgBtn button);
// The title of a message dialog of a kind ("Aviso", "Erro", "Informação", "Confirmação").
QString dialogTitle(MsgDlgType type);

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual ModalResult messageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) = 0;
    virtual ModalResult messageBox(const QString& text, const QString& title, MsgIcon icon,
                                   MsgDlgButtons buttons) = 0;
    // The text entered, or nothing when the user cancelled.
    virtual std::optional<QString> inputQuery(const QString& title, const QString& prompt,
                                              const QString& value) = 0;
    // The name of a file to write, asked in a save dialog that proposes `proposed` and offers
    // `filters` ("Planilha (*.ods)"); `filter` comes in as the filter to start with and goes
    // out as the one chosen. Nothing when the user cancelled. The dialog asks before an
    // existing file is replaced. Without a dialog of its own a service cancels.
    virtual std::optional<QString> saveFileName(const QString& title, const QString& proposed,
                                                const QStringList& filters, QString& filter);
};

// The service in force: the Qt dialogs unless replaced.
Dialogs& dialogs();
// Replaces the service (not owned; null restores the Qt dialogs); returns the previous one.
Dialogs* setDialogs(Dialogs* service);

// Holds the module's notices while a database transaction is open. A transaction holds locks
// (on the embedded engine the whole file's write lock, on a server the rows it wrote) that stop
// every other storekeeper; a message on screen waits for a person, for as long as that takes.
// So the code that opens a transaction opens a hold first: while any hold lives, a notice (a
// message whose only button is OK, the refusal of a save rule for one) waits, and it is shown
// when the outermost hold ends, which is after the rollback or the commit. A question, an input
// box or a modal form cannot wait for an answer that decides the transaction: asking one while
// held is a fault of the caller and raises std::logic_error, which ends the transaction like
// any other error.
class HeldMessages {
public:
    HeldMessages();
    // Shows what still waits (see show()); never raises.
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;
    // Ends this hold; when it was the outermost one, shows the notices that waited, in order.
    // Call it once the transaction is over.
    void show();

private:
    bool ended_ = false;
};
// Whether notices are being held (a transaction is open).
bool messagesHeld();
// Raises std::logic_error when messages are held: `what` is the prompt or the form that a
// caller tried to show inside a transaction.
void requireNoHeldMessages(const QString& what);

// The usual calls.
ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons);
ModalResult MessageBox(const QString& text, const QString& title, MsgIcon icon,
                       MsgDlgButtons buttons = mbOK);
// The entered text, or `value` unchanged when the user cancels.
QString InputBox(const QString& title, const QString& prompt, const QString& value);
// Edits `value` in place; false (and `value` untouched) when the user cancels.
bool InputQuery(const QString& title, const QString& prompt, QString& value);

} // namespace ui
