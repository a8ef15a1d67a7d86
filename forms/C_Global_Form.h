#pragma once
// The older pair of plain base forms: a white tool bar strip along the top. The single
// form adds the "Sair" button with Esc as its shortcut and the Enter-key rule.

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

class TF_Global_Form : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Global_Form(QWidget* owner = nullptr);

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Bevel* Bevel_Panel;

    // Closes the form; a modal form ends with Cancel.
    virtual void B_SairClick(QObject* Sender);
};

// Builds the tool bar strip shared by the base forms: panel, top strip, tool bar and the
// bevel line under it.
void buildToolBarStrip(ui::Form* form, ui::Panel*& panel, ui::Panel*& topPanel,
                       ui::ToolBar*& toolBar, ui::Bevel*& bevel, int buttonWidth);
