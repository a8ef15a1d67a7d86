/*
 * Builds the white strip along the top of the base windows and the plain form that carries it. The
 * strip builder is a free function because forms with no common base of their own besides ui::Form
 * call it, each handing over its own pointers to be filled.
 */
#include "forms/C_Global_Form.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QPalette>

// The panel must exist first, since the other three are created inside it. Its height of 39 is the
// sum of theirs: 4 for the top strip, 31 for the tool bar and 4 for the bevel.
void buildToolBarStrip(ui::Form* form, ui::Panel*& panel, ui::Panel*& topPanel,
                       ui::ToolBar*& toolBar, ui::Bevel*& bevel, int buttonWidth) {
    panel = new ui::Panel(form, QStringLiteral("Panel_ToolBar"));
    panel->setBevelOuter(ui::BevelCut::None);
    ui::setColor(panel, Qt::white);
    panel->resize(form->width(), 39);
    ui::setAlign(panel, ui::Align::Top);

    topPanel = new ui::Panel(panel, QStringLiteral("Panel_TopToolBar"));
    topPanel->setBevelOuter(ui::BevelCut::None);
    ui::setColor(topPanel, Qt::white);
    topPanel->resize(panel->width(), 4);
    ui::setAlign(topPanel, ui::Align::Top);

    toolBar = new ui::ToolBar(panel, QStringLiteral("ToolBar1"));
    ui::setColor(toolBar, Qt::white);
    toolBar->setButtonHeight(26);
    toolBar->setButtonWidth(buttonWidth);
    toolBar->setFlat(false);
    toolBar->resize(panel->width(), 31);
    ui::setAlign(toolBar, ui::Align::Top);

    bevel = new ui::Bevel(panel, QStringLiteral("Bevel_Panel"));
    bevel->setShape(ui::Bevel::Shape::BottomLine);
    bevel->resize(panel->width(), 4);
    ui::setAlign(bevel, ui::Align::Bottom);
}

TF_Global_Form::TF_Global_Form(QWidget* owner) : ui::Form(owner) {
    setObjectName(QStringLiteral("F_Global_Form"));
    setBorderStyle(ui::BorderStyle::Single);
    setCaption(QStringLiteral("<Inserir um Título>"));
    setPosition(ui::Position::ScreenCenter);
    resize(435, 300);
    ui::setFontColor(this, QApplication::palette().color(QPalette::WindowText));
    buildToolBarStrip(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel, 70);
}

void TF_Global_Form::B_SairClick(QObject*) {
    close();
}
