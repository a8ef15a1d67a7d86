#pragma once
// TF_Single_Form: the older single-record base form. Esc (through the form's menu) and the
// "Sair" button close it; Enter moves to the next control, or to the next column in a
// data grid.

#include "forms/C_Global_Form.h"

class TF_Single_Form : public TF_Global_Form {
    Q_OBJECT
public:
    explicit TF_Single_Form(QWidget* owner = nullptr);

    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Sair1;

    virtual void Sair1Click(QObject* Sender);
    virtual void FormCreate(QObject* Sender);
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
};

// The Enter-key rule of the single forms. With `memoKeepsEnter` a focused multi-line text
// control keeps the key (a new line); otherwise Enter in it moves on like anywhere else.
void enterKeyRule(ui::Form* form, QChar& Key, bool memoKeepsEnter);
