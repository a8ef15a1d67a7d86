// The form platform: handler guard, modal show, focus and exit order against speed
// buttons, key preview, menu shortcuts and automatic pop-up, dialogs, busy cursor, align.

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "tests/support/UiTestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace uitest;

namespace {

// A small form: two edits, a speed button and a push button.
struct TestForm : ui::Form {
    ui::Edit* Edit1;
    ui::Edit* Edit2;
    ui::SpeedButton* B_Grava;
    ui::Button* B_OK;
    // The object names set here matter: modal scripts pick the form by "F_Test" and find the push
    // button by "B_OK", and handler errors are reported with the prefix "B_Grava".
    TestForm() {
        setObjectName("F_Test");
        resize(300, 200);
        // Edit1 is created before Edit2 because Qt's default tab order follows creation, and the
        // focus test expects Tab to go from the first edit to the second.
        Edit1 = new ui::Edit(this, "Edit1");
        Edit1->setGeometry(10, 40, 100, 22);
        Edit2 = new ui::Edit(this, "Edit2");
        Edit2->setGeometry(10, 70, 100, 22);
        B_Grava = new ui::SpeedButton(this, "B_Grava");
        // The ampersand makes G the accelerator, so Alt+G clicks this button.
        B_Grava->setCaption("&Grava");
        B_Grava->setGeometry(10, 5, 70, 26);
        B_OK = new ui::Button(this, "B_OK");
        B_OK->setGeometry(150, 5, 70, 26);
        // With a modal result set, a click on this button ends showModal with mrOk, and no onClick
        // handler is needed.
        B_OK->setModalResult(ui::mrOk);
    }
};

// Tests on this fixture run with scripted dialogs and with a global exception handler that writes
// each error to handled as "object name: text", so a test can tell a handled error from a shown
// message.
struct Platform : ::testing::Test {
    ScriptedDialogs dialogs;
    // This initialiser runs while the fixture is being constructed, before SetUp installs the test
    // handler, so it captures the handler that was in force until then.
    ui::ExceptionHandler savedHandler = ui::app().onException();
    std::vector<QString> handled;
    void SetUp() override {
        // The lambda holds a pointer to the fixture, so it must not stay installed once the
        // fixture is gone. TearDown puts the saved handler back for that reason.
        ui::app().setOnException([this](QObject* sender, const std::exception& e) {
            handled.push_back((sender ? sender->objectName() : QString()) + ": " + e.what());
        });
    }
    void TearDown() override { ui::app().setOnException(savedHandler); }
};

TEST_F(Platform, GuardKeepsAbortSilentAndHandsOtherErrorsToTheHandler) {
    TestForm form;
    showActive(&form);
    int clicks = 0;
    form.B_Grava->onClick = [&](QObject*) {
        ++clicks;
        // The counter picks the outcome: click 1 aborts, click 2 throws a real error, click 3
        // returns normally. After all three, clicks is 3 but handled still has one entry.
        if (clicks == 1)
            ui::Abort();
        if (clicks == 2)
            throw std::runtime_error("ORA-00001: unique constraint violated");
    };
    click(form.B_Grava);
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(dialogs.messages().empty());

    click(form.B_Grava);
    // ASSERT rather than EXPECT, because the next line reads element 0 and must not run on an
    // empty vector.
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], "B_Grava: ORA-00001: unique constraint violated");

    // The form stays usable: the next click runs the handler normally.
    click(form.B_Grava);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(handled.size(), 1u);
}

TEST_F(Platform, AFailingExceptionHandlerFallsBackToAnErrorMessage) {
    TestForm form;
    showActive(&form);
    // This replaces the recording handler from SetUp. No local cleanup is needed, since TearDown
    // restores the saved one whatever is installed by then.
    ui::app().setOnException(
        [](QObject*, const std::exception&) { throw std::runtime_error("connection lost"); });
    form.B_Grava->onClick = [](QObject*) { throw std::runtime_error("first"); };
    click(form.B_Grava);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    // The text shown is that of the error thrown inside the handler, not "first", the error the
    // handler was called for.
    EXPECT_EQ(dialogs.messages()[0].text, "connection lost");
    EXPECT_EQ(dialogs.messages()[0].type, ui::MsgDlgType::Error);
}

TEST_F(Platform, ProgrammaticClickPropagatesErrorsAndIgnoresEnabledState) {
    TestForm form;
    int clicks = 0;
    form.B_Grava->onClick = [&](QObject*) {
        ++clicks;
        throw std::runtime_error("x");
    };
    form.B_Grava->setEnabled(false);
    // This is the button's own click method, not the mouse helper used elsewhere. It calls onClick
    // directly, so the exception reaches the caller instead of the application handler, and the
    // disabled state does not stop it.
    EXPECT_THROW(form.B_Grava->click(), std::runtime_error);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Platform, SpeedButtonTakesNoFocusSoTheEditDoesNotExit) {
    TestForm form;
    showActive(&form);
    QStringList order;
    form.Edit1->onExit = [&](QObject*) { order << "exit Edit1"; };
    form.Edit2->onEnter = [&](QObject*) { order << "enter Edit2"; };
    form.B_Grava->onClick = [&](QObject*) { order << "click"; };
    form.Edit1->setFocus();
    settle();
    click(form.B_Grava);
    // Focus is still in Edit1 after the click, so only "click" has been logged. The exit and enter
    // steps appear only once Tab really moves the focus.
    EXPECT_EQ(focused(), form.Edit1);
    EXPECT_EQ(order, QStringList{"click"});
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(focused(), form.Edit2);
    EXPECT_EQ(order, (QStringList{"click", "exit Edit1", "enter Edit2"}));
    // Taking the focus away (as a save does before posting) runs the exit step too.
    form.setActiveControl(nullptr);
    // The exit handler is attached after the focus was dropped once, so that first drop logs
    // nothing for Edit2. The last entry checked below can only come from the second round.
    form.Edit2->onExit = [&](QObject*) { order << "exit Edit2"; };
    form.Edit2->setFocus();
    settle();
    form.setActiveControl(nullptr);
    EXPECT_EQ(order.last(), "exit Edit2");
}

TEST_F(Platform, AcceleratorOfACaptionClicksTheButtonAtOnce) {
    TestForm form;
    showActive(&form);
    form.Edit1->setFocus();
    settle();
    int clicks = 0;
    form.B_Grava->onClick = [&](QObject*) { ++clicks; };
    pressKey(Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(clicks, 1);
    // The accelerator triggers the click without moving the focus, just as a mouse click on a
    // speed button does.
    EXPECT_EQ(focused(), form.Edit1);
    form.B_Grava->setEnabled(false);
    pressKey(Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Platform, ModalShowEndsWithTheResultOfTheButtonOrCancelOnClose) {
    TestForm form;
    ModalScript modal;
    // The two steps serve the two showModal calls in order: the first presses B_OK, the second
    // closes the form without choosing a result.
    modal.then("F_Test", [](ui::Form& f) { click(find<ui::Button>(&f, "B_OK")); })
        .then("F_Test", [](ui::Form& f) { f.close(); });
    EXPECT_EQ(form.showModal(), ui::mrOk);
    EXPECT_FALSE(form.isVisible());
    // Showing the same form again must not return the earlier mrOk; a plain close gives mrCancel.
    EXPECT_EQ(form.showModal(), ui::mrCancel);
}

TEST_F(Platform, CloseQueryAndCloseActionCanKeepTheFormOpen) {
    TestForm form;
    bool allow = false;
    int closes = 0;
    // Both handlers answer through reference parameters: canClose vetoes the close before onClose
    // is reached, and action lets onClose itself keep the form open.
    form.onCloseQuery = [&](QObject*, bool& canClose) { canClose = allow; };
    form.onClose = [&](QObject*, ui::CloseAction& action) {
        ++closes;
        if (closes == 1)
            action = ui::CloseAction::None;
    };
    ModalScript modal;
    // The step runs while showModal below is still waiting. The first close is refused by the
    // query, so closes stays 0. The second passes the query, but onClose answers None, so closes
    // is 1 and the form stays. Setting mrYes then ends the loop.
    modal.then([&](ui::Form& f) {
        f.close();
        settle();
        EXPECT_TRUE(f.isVisible()) << "the close query refused";
        EXPECT_EQ(f.modalResult(), ui::mrNone);
        allow = true;
        f.close();
        settle();
        EXPECT_TRUE(f.isVisible()) << "the close handler kept it open";
        f.setModalResult(ui::mrYes);
    });
    EXPECT_EQ(form.showModal(), ui::mrYes);
    // The count of 2 shows that ending the form through a modal result also goes through onClose;
    // the close refused by the query is not counted.
    EXPECT_EQ(closes, 2);
}

TEST_F(Platform, KeyPreviewSeesKeysFirstAndCanSwallowThem) {
    TestForm form;
    showActive(&form);
    form.Edit1->setFocus();
    settle();
    QStringList seen;
    form.setKeyPreview(true);
    // The key is passed by reference, so the form can change what the edit receives. Typing "axy":
    // a becomes b, x becomes a null character and is dropped before the edit's handler, y passes
    // unchanged, leaving "by".
    form.onKeyPress = [&](QObject*, QChar& key) {
        seen << QString("form ") + key;
        if (key == u'x')
            key = QChar();
        if (key == u'a')
            key = u'b';
    };
    form.Edit1->onKeyPress = [&](QObject*, QChar& key) { seen << QString("edit ") + key; };
    typeText("axy");
    EXPECT_EQ(form.Edit1->text(), "by");
    EXPECT_EQ(seen, (QStringList{"form a", "edit b", "form x", "form y", "edit y"}));
}

TEST_F(Platform, MenuShortcutsRunTheirItemWhileTheFocusIsInTheForm) {
    TestForm form;
    auto* menu = new ui::PopupMenu(&form, "PopupMenu1");
    int saves = 0, news = 0;
    menu->addItem("Grava1", "&Grava", "Ctrl+S")->onClick = [&](QObject*) { ++saves; };
    ui::MenuItem* novo = menu->addItem("Novo1", "&Novo", "Ins");
    novo->onClick = [&](QObject*) { ++news; };
    // The menu only has to be attached to the form for its shortcuts to work; it is never popped
    // up in this test.
    form.setPopupMenu(menu);
    showActive(&form);
    form.Edit1->setFocus();
    settle();
    typeText("ab");
    pressKey(Qt::Key_S, Qt::ControlModifier);
    pressKey(Qt::Key_Insert);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(news, 1);
    EXPECT_EQ(form.Edit1->text(), "ab") << "the shortcut keys go no further";
    // Disabling the item also disables its shortcut, so the second Insert leaves news at 1.
    novo->setEnabled(false);
    pressKey(Qt::Key_Insert);
    EXPECT_EQ(news, 1);
    // The menu items are components of the form, with their class name.
    EXPECT_EQ(ui::componentClass(form.findComponent("Grava1")), "TMenuItem");
}

TEST_F(Platform, ShortcutTableReadsTheDesignNames) {
    // Both "Enter" names map to Key_Return, the main keyboard key; Qt reports the keypad key
    // separately as Key_Enter.
    const std::pair<const char*, QKeySequence> cases[] = {
        {"Ins", QKeySequence(Qt::Key_Insert)},
        {"Ctrl+Del", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"Alt+Enter", QKeySequence(Qt::ALT | Qt::Key_Return)},
        {"Ctrl+F", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"Ctrl+P", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"Esc", QKeySequence(Qt::Key_Escape)},
        {"F3", QKeySequence(Qt::Key_F3)},
        {"Enter", QKeySequence(Qt::Key_Return)},
        {"Alt+F4", QKeySequence(Qt::ALT | Qt::Key_F4)},
    };
    for (const auto& [text, key] : cases)
        EXPECT_EQ(ui::shortCut(text), key) << text;
    // Keypad Enter is folded into Return and the keypad modifier dropped, so a shortcut written as
    // "Enter" matches either key.
    EXPECT_EQ(ui::keySequenceOf(Qt::Key_Enter, Qt::KeypadModifier), QKeySequence(Qt::Key_Return));
}

TEST_F(Platform, AutomaticPopupSwitchDecidesWhetherARightClickShowsTheMenu) {
    TestForm form;
    auto* menu = new ui::PopupMenu(&form, "PopupMenu2");
    int esc = 0;
    menu->addItem("Sair1", "&Sair", "Esc")->onClick = [&](QObject*) { ++esc; };
    auto* panel = new ui::Panel(&form, "Panel1");
    panel->setGeometry(150, 100, 100, 60);
    // The menu is attached to the panel, not to the form, so the right click has to land on the
    // panel.
    ui::setPopupMenu(panel, menu);
    showActive(&form);
    menu->setAutoPopup(false);
    click(panel, Qt::RightButton);
    EXPECT_FALSE(menu->isVisible());
    menu->setAutoPopup(true);
    click(panel, Qt::RightButton);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST_F(Platform, ScriptedDialogsRecordKindTextAndButtons) {
    // Answers are queued before the call that uses them. The MessageBox further down has none
    // queued and returns mrOk.
    dialogs.answer(ui::mrNo);
    EXPECT_EQ(ui::MessageDlg("Deseja excluir registro?", ui::MsgDlgType::Confirmation, ui::mbYesNo),
              ui::mrNo);
    EXPECT_EQ(ui::MessageBox("Atenção!\rOrdem de Serviço não Informada!", "Atenção",
                             ui::MsgIcon::Warning),
              ui::mrOk);
    dialogs.answerInput(QString("42"));
    EXPECT_EQ(ui::InputBox("Título", "Valor", "1"), "42");
    // An empty optional stands for a cancelled input box: InputQuery returns false and leaves
    // value at "7".
    dialogs.answerInput(std::nullopt);
    QString value = "7";
    EXPECT_FALSE(ui::InputQuery("Título", "Valor", value));
    EXPECT_EQ(value, "7");

    const auto& m = dialogs.messages();
    // Input boxes are recorded along with messages, so two message calls and two input calls make
    // four entries, with the messages at indexes 0 and 1.
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].type, ui::MsgDlgType::Confirmation);
    EXPECT_EQ(m[0].buttons, ui::mbYes | ui::mbNo);
    EXPECT_EQ(m[1].title, "Atenção");
    EXPECT_EQ(m[1].icon, ui::MsgIcon::Warning);
    EXPECT_EQ(m[1].buttons, ui::mbOK);
}

// What the code opening a transaction relies on: notices wait for the outermost hold and then
// come in order; a question, an input box or a modal form while held is refused, and the
// refusal is an error the transaction's owner undoes like any other.
TEST_F(Platform, HeldNoticesWaitForTheOutermostHoldAndQuestionsAreRefused) {
    {
        ui::HeldMessages fora;
        {
            ui::HeldMessages dentro;
            // A held notice returns mrOk at once, although nothing has been shown yet.
            EXPECT_EQ(ui::MessageDlg("primeiro", ui::MsgDlgType::Information, ui::mbOK), ui::mrOk);
            ui::MessageBox("segundo", "Atenção", ui::MsgIcon::Warning);
            // A question cannot be deferred like a notice, because the caller needs the answer to
            // go on; it throws instead.
            EXPECT_THROW(ui::MessageDlg("Deseja excluir registro?", ui::MsgDlgType::Confirmation,
                                        ui::mbYesNo),
                         std::logic_error);
            EXPECT_THROW(ui::InputBox("Título", "Valor", "1"), std::logic_error);
            TestForm form;
            EXPECT_THROW(form.showModal(), std::logic_error);
            // Showing the inner hold delivers nothing while the outer one is still open; its
            // notices go on waiting.
            dentro.show();
            EXPECT_TRUE(dialogs.messages().empty());
        }
        EXPECT_TRUE(ui::messagesHeld());
        fora.show();
        // The hold ends with show(), not with the end of the scope: fora still exists here, yet
        // messages are no longer held.
        EXPECT_FALSE(ui::messagesHeld());
        EXPECT_EQ(dialogs.texts(), (QStringList{"primeiro", "segundo"}));
        EXPECT_EQ(dialogs.messages()[1].title, "Atenção");
    }
    // A hold that ends by unwinding shows what waited too.
    try {
        // The destructor of hold runs during unwinding, before the catch body, and that is what
        // delivers "terceiro".
        ui::HeldMessages hold;
        ui::MessageDlg("terceiro", ui::MsgDlgType::Error, ui::mbOK);
        throw std::runtime_error("falha");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(dialogs.texts().last(), "terceiro");
}

TEST(Dialogs, PortugueseButtonTextsAndResults) {
    const std::tuple<ui::MsgDlgBtn, const char*, ui::ModalResult> cases[] = {
        {ui::mbYes, "&Sim", ui::mrYes},
        {ui::mbNo, "&Não", ui::mrNo},
        {ui::mbOK, "OK", ui::mrOk},
        {ui::mbCancel, "Cancelar", ui::mrCancel},
        {ui::mbAbort, "&Abortar", ui::mrAbort},
        {ui::mbIgnore, "&Ignorar", ui::mrIgnore},
    };
    for (const auto& [button, caption, result] : cases) {
        EXPECT_EQ(ui::buttonCaption(button), QString::fromUtf8(caption));
        EXPECT_EQ(ui::buttonResult(button), result);
    }
}

TEST(BusyCursor, IsRestoredWhenTheWorkRaises) {
    EXPECT_FALSE(ui::busyCursorShown());
    try {
        // The cursor is tied to this object's lifetime, so leaving the try block by exception
        // restores it without any code in the catch.
        ui::BusyCursor busy;
        EXPECT_TRUE(ui::busyCursorShown());
        throw std::runtime_error("query failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(ui::busyCursorShown());
}

TEST(Align, TopBottomAndClientShareTheParentInCreationOrder) {
    ui::Form form;
    form.resize(200, 150);
    auto* top = new ui::Panel(&form, "Top");
    top->resize(10, 30);
    ui::setAlign(top, ui::Align::Top);
    auto* bottom = new ui::Panel(&form, "Bottom");
    bottom->resize(10, 20);
    ui::setAlign(bottom, ui::Align::Bottom);
    auto* client = new ui::Panel(&form, "Client");
    ui::setAlign(client, ui::Align::Client);
    showActive(&form);
    // Aligned panels take the parent's full width, so their own width of 10 is ignored and only
    // the height counts. In a height of 150, the top takes 30, the bottom starts at 150 - 20 =
    // 130, and the client gets the remaining 100.
    EXPECT_EQ(top->geometry(), QRect(0, 0, 200, 30));
    EXPECT_EQ(bottom->geometry(), QRect(0, 130, 200, 20));
    EXPECT_EQ(client->geometry(), QRect(0, 30, 200, 100));
    // A hidden panel gives up its space: the client moves up to 0 and grows from 100 to 130.
    top->hide();
    settle();
    EXPECT_EQ(client->geometry(), QRect(0, 0, 200, 130));
}

TEST(Colours, LockedFieldsUseTheMenuColourAndOpenOnesTheWindowColour) {
    ui::Form form;
    auto* edit = new ui::Edit(&form, "DBEdit1");
    ui::setColor(edit, ui::lockedFieldColor());
    EXPECT_EQ(ui::color(edit), QApplication::palette().color(QPalette::Button));
    // For an edit the colour is applied to the Base role, the one Qt paints behind the text.
    EXPECT_EQ(edit->palette().color(QPalette::Base), ui::lockedFieldColor());
    ui::setColor(edit, ui::openFieldColor());
    EXPECT_EQ(ui::color(edit), QApplication::palette().color(QPalette::Base));
}

TEST(Clipboard, RoundTripsPlainText) {
    // The line break is part of the check: \r\n must come back as it was, not reduced to \n.
    ui::setClipboardText("****** Mensagem Exibida ******\r\nx");
    EXPECT_EQ(ui::clipboardText(), "****** Mensagem Exibida ******\r\nx");
}

} // namespace
