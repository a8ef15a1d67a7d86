/*
 * Sets up the newer plain base window on the shared tool bar strip and adds a thin separator
 * inside the bar.
 */
#include "forms/C_Global_Form5.h"

#include "platform/ui/Application.h"

TF_Global_Form5::TF_Global_Form5(QWidget* owner) : ui::Form(owner) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    setBorderStyle(ui::BorderStyle::Single);
    setCaption(QStringLiteral("<Inserir um Título>"));
    setPosition(ui::Position::ScreenCenter);
    resize(435, 300);
    ui::setFontColor(this, Qt::white);
    buildToolBarStrip(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel, 70);

    // Has to follow buildToolBarStrip, which sets ToolBar1, the separator's parent and the source
    // of its width.
    Panel_Separator_1 = new ui::Panel(ToolBar1, QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setBevelOuter(ui::BevelCut::None);
    ui::setColor(Panel_Separator_1, Qt::white);
    Panel_Separator_1->resize(ToolBar1->width(), 2);
    ui::setAlign(Panel_Separator_1, ui::Align::Bottom);
}
