#pragma once
// TF_Single_Form5: the newer single-record base form. As the older one, except that Enter
// in a memo starts a new line and the "Sair" button shows its glyph above the caption.

#include "forms/C_Global_Form5.h"

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* owner = nullptr);

    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Sair1;

    virtual void B_SairClick(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);
    virtual void FormCreate(QObject* Sender);
    virtual void FormKeyPress(QObject* Sender, QChar& Key);
};

// The glyph of the "Sair" buttons: an open door with an arrow leaving it.
QPixmap exitGlyph();
