// The plain base forms: tool bar strip, "Sair" with Esc, and the Enter-key rule with its
// memo and grid differences.

#include "forms/C_Form.h"
#include "forms/C_Form5.h"
#include "forms/C_Global_Form.h"
#include "forms/C_Global_Form5.h"
#include "platform/ui/Application.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace {

// A descendant as the module writes them: an edit, a memo and another edit.
template <class Base> struct Descendant : Base {
    ui::Edit* Edit1;
    ui::Memo* Memo1;
    ui::Edit* Edit2;
    // The object names passed here are what find<> looks the controls up by. The Enter tests
    // expect the focus to go Edit1, Memo1, Edit2, which is both the creation order and the order
    // down the form, so a control added in between would change what they see.
    explicit Descendant(QWidget* owner = nullptr) : Base(owner) {
        // Base is a template parameter, so its inherited members are found only through this->.
        this->setObjectName("F_Descendant");
        Edit1 = new ui::Edit(this, "Edit1");
        Edit1->setGeometry(10, 60, 120, 22);
        Memo1 = new ui::Memo(this, "Memo1");
        Memo1->setGeometry(10, 90, 200, 60);
        Edit2 = new ui::Edit(this, "Edit2");
        Edit2->setGeometry(10, 160, 120, 22);
    }
};

TEST(BaseForms, DesignOfTheToolBarStrip) {
    // Created without an owner, so the unique_ptr is what deletes each form.
    std::unique_ptr<TF_Global_Form> global(ui::Form::create<TF_Global_Form>(nullptr));
    std::unique_ptr<TF_Global_Form5> global5(ui::Form::create<TF_Global_Form5>(nullptr));
    for (ui::Form* f :
         {static_cast<ui::Form*>(global.get()), static_cast<ui::Form*>(global5.get())}) {
        EXPECT_EQ(f->caption(), "<Inserir um Título>");
        EXPECT_EQ(f->borderStyle(), ui::BorderStyle::Single);
        EXPECT_EQ(f->position(), ui::Position::ScreenCenter);
        auto* bar = find<ui::ToolBar>(f, "ToolBar1");
        // ASSERT rather than EXPECT, because bar is dereferenced next; a failure ends the whole
        // test, not just this round of the loop.
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->buttonHeight(), 26);
        EXPECT_EQ(bar->buttonWidth(), 70);
        EXPECT_EQ(ui::color(find<QWidget>(f, "Panel_ToolBar")), QColor(Qt::white));
        EXPECT_NE(find<ui::Bevel>(f, "Bevel_Panel"), nullptr);
        EXPECT_NE(find<ui::Panel>(f, "Panel_TopToolBar"), nullptr);
    }
    // The separator panel tells the two designs apart: absent from the first form, present in the
    // second.
    EXPECT_EQ(find<ui::Panel>(global.get(), "Panel_Separator_1"), nullptr);
    EXPECT_NE(find<ui::Panel>(global5.get(), "Panel_Separator_1"), nullptr);
    EXPECT_EQ(global5->palette().color(QPalette::WindowText), QColor(Qt::white));

    std::unique_ptr<TF_Single_Form> single(ui::Form::create<TF_Single_Form>(nullptr));
    std::unique_ptr<TF_Single_Form5> single5(ui::Form::create<TF_Single_Form5>(nullptr));
    // The hint and the menu caption are Spanish on one form and Portuguese on the other, while the
    // button reads "&Sair" on both.
    EXPECT_EQ(single->B_Sair->hint(), "Cerra la pantalla");
    EXPECT_EQ(single->Sair1->caption(), "&Salir");
    EXPECT_EQ(single5->B_Sair->hint(), "Fechar a tela");
    EXPECT_EQ(single5->Sair1->caption(), "&Sair");
    for (auto* b : {single->B_Sair, single5->B_Sair}) {
        EXPECT_EQ(b->caption(), "&Sair");
        // With NoFocus, a click on the button leaves the focus in the control being edited.
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(ui::componentClass(b), "TSpeedButton");
    }
    EXPECT_TRUE(single->keyPreview());
    EXPECT_EQ(single->borderStyle(), ui::BorderStyle::Sizeable);
    EXPECT_EQ(single->Sair1->shortCut(), QKeySequence(Qt::Key_Escape));
}

template <class T> struct SingleForms : ::testing::Test {};
using SingleFormTypes = ::testing::Types<TF_Single_Form, TF_Single_Form5>;
TYPED_TEST_SUITE(SingleForms, SingleFormTypes);

TYPED_TEST(SingleForms, EscAnywhereClosesTheFormAsTheButtonDoes) {
    std::unique_ptr<Descendant<TypeParam>> form(ui::Form::create<Descendant<TypeParam>>(nullptr));
    int sair = 0;
    // Replaces the button's handler with one that counts and then calls B_SairClick, which still
    // has to close the form for showModal to return.
    form->B_Sair->onClick = [&](QObject* s) {
        ++sair;
        form->B_SairClick(s);
    };
    ModalScript modal;
    // Steps are queued beforehand because showModal blocks until the form closes. Esc, pressed
    // with the focus in the memo, ends the first run and the click ends the second.
    modal.then([](ui::Form& f) {
        find<ui::Memo>(&f, "Memo1")->setFocus();
        pressKey(Qt::Key_Escape);
    });
    modal.then([](ui::Form& f) { click(find<ui::SpeedButton>(&f, "B_Sair")); });
    EXPECT_EQ(form->showModal(), ui::mrCancel);
    EXPECT_EQ(form->showModal(), ui::mrCancel);
    // One call from Esc and one from the click: the key goes through the button's onClick too, so
    // a descendant's handler runs either way.
    EXPECT_EQ(sair, 2);
}

TEST(EnterKey, SingleFormMovesOnFromTheMemoAndSingleForm5StartsANewLine) {
    std::unique_ptr<Descendant<TF_Single_Form>> older(
        ui::Form::create<Descendant<TF_Single_Form>>(nullptr));
    // Typed keys need an active window with a focused control, so the form is shown before any
    // typing.
    showActive(older.get());
    older->Edit1->setFocus();
    typeText("ab");
    pressKey(Qt::Key_Return);
    EXPECT_EQ(focused(), older->Memo1);
    typeText("x");
    pressKey(Qt::Key_Return);
    EXPECT_EQ(focused(), older->Edit2);
    EXPECT_EQ(older->Memo1->text(), "x") << "Enter inserted nothing";
    EXPECT_EQ(older->Edit1->text(), "ab");

    std::unique_ptr<Descendant<TF_Single_Form5>> newer(
        ui::Form::create<Descendant<TF_Single_Form5>>(nullptr));
    showActive(newer.get());
    newer->Memo1->setFocus();
    typeText("x");
    pressKey(Qt::Key_Return);
    typeText("y");
    EXPECT_EQ(focused(), newer->Memo1);
    // The "y" typed after Enter lands on a second line, so Enter broke the line and kept the focus
    // in the memo.
    EXPECT_EQ(newer->Memo1->lines(), (QStringList{"x", "y"}));
    // The exception is for the memo only: from an edit, Enter still moves on.
    newer->Edit1->setFocus();
    pressKey(Qt::Key_Return);
    EXPECT_EQ(focused(), newer->Memo1);
}

} // namespace
