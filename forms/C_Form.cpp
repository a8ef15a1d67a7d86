/*
 * Gives the older single-record window its closing command and its keyboard behaviour. The
 * constructor puts the button on the strip its base class has already built, adds a menu with the
 * same command, and routes the events through lambdas to virtual handlers, so a descendant's
 * override is the one that runs.
 */
#include "forms/C_Form.h"

#include "platform/ui/Application.h"

#include <QPlainTextEdit>
#include <QTextEdit>

void enterKeyRule(ui::Form* form, QChar& Key, bool memoKeepsEnter) {
    if (Key != u'\r')
        return;
    QWidget* focused = form->activeControl();
    auto* grid = dynamic_cast<ui::ColumnSelector*>(focused);
    // The class name is tested too: a column selector of another class is treated like an ordinary
    // control.
    if (grid && ui::componentClass(focused) == QLatin1String("TDBGrid")) {
        // Enter walks the columns of a grid and still reaches the grid.
        const int next = grid->selectedIndex() + 1;
        // The last column wraps to the first: with 4 columns, index 1 gives 2 and index 3 gives 0.
        grid->setSelectedIndex(grid->selectedIndex() >= grid->columnCount() - 1 ? 0 : next);
        return;
    }
    if (memoKeepsEnter &&
        (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused)))
        return;
    // Key is the caller's own variable, so clearing it marks the Enter as used.
    Key = QChar();
    form->selectNext(true);
}

TF_Single_Form::TF_Single_Form(QWidget* owner) : TF_Global_Form(owner) {
    setObjectName(QStringLiteral("F_Single_Form"));
    setBorderStyle(ui::BorderStyle::Sizeable);
    setBorderIcons(ui::biSystemMenu | ui::biMinimize);
    setKeyPreview(true);
    ui::setFontColor(this, Qt::black);

    B_Sair = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Sair"));
    B_Sair->setFlat(true);
    B_Sair->setCaption(QStringLiteral("&Sair"));
    B_Sair->setHint(QStringLiteral("Cerra la pantalla"));
    ui::setFontBold(B_Sair);
    ui::setFontColor(B_Sair, QColor(0, 0, 128));

    PopupMenu3 = new ui::PopupMenu(this, QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addItem(QStringLiteral("Sair1"), QStringLiteral("&Salir"),
                                QStringLiteral("Esc"));
    setPopupMenu(PopupMenu3);

    B_Sair->onClick = [this](QObject* s) { B_SairClick(s); };
    Sair1->onClick = [this](QObject* s) { Sair1Click(s); };
    onCreate = [this](QObject* s) { FormCreate(s); };
    onKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
}

void TF_Single_Form::Sair1Click(QObject*) {
    // Goes through the button, so Esc runs whatever handler the button holds.
    B_Sair->click();
}

void TF_Single_Form::FormCreate(QObject*) {
    ui::Application::processMessages();
}

void TF_Single_Form::FormKeyPress(QObject*, QChar& Key) {
    enterKeyRule(this, Key, false);
}
