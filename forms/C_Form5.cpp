/*
 * Gives the newer single-record window its closing button with a drawn glyph, the matching menu
 * entry and the Enter rule. The button hangs on the tool bar that the base constructor creates,
 * and events reach the virtual handlers through lambdas. Menu and button end in the same handler,
 * which closes the form.
 */
#include "forms/C_Form5.h"

#include "forms/C_Form.h"
#include "platform/ui/Application.h"

#include <QPainter>
#include <QPainterPath>

// Painted in code on a transparent 16 by 16 pixmap. The door's outline ends at x 8.5 and the arrow
// starts at x 8, so the arrow has to be painted after the door to lie over its edge.
QPixmap exitGlyph() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The door.
    p.setPen(QPen(QColor(0, 0, 128), 1));
    p.setBrush(QColor(176, 120, 64));
    p.drawRect(QRectF(1.5, 1.5, 7, 13));
    p.setBrush(QColor(255, 215, 0));
    p.drawEllipse(QPointF(7, 8.5), 0.8, 0.8);
    // The arrow leaving it.
    QPainterPath arrow;
    arrow.moveTo(8, 7);
    arrow.lineTo(12, 7);
    arrow.lineTo(12, 4.5);
    arrow.lineTo(15.5, 8.5);
    arrow.lineTo(12, 12.5);
    arrow.lineTo(12, 10);
    arrow.lineTo(8, 10);
    arrow.closeSubpath();
    p.setBrush(QColor(0, 128, 0));
    p.setPen(QPen(QColor(0, 80, 0), 0.8));
    p.drawPath(arrow);
    return pm;
}

TF_Single_Form5::TF_Single_Form5(QWidget* owner) : TF_Global_Form5(owner) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    setBorderStyle(ui::BorderStyle::Sizeable);
    setBorderIcons(ui::biSystemMenu | ui::biMinimize);
    setKeyPreview(true);
    ui::setFontColor(this, Qt::black);

    B_Sair = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Sair"));
    B_Sair->setFlat(true);
    B_Sair->setCaption(QStringLiteral("&Sair"));
    B_Sair->setHint(QStringLiteral("Fechar a tela"));
    B_Sair->setGlyph(exitGlyph());
    B_Sair->setGlyphLayout(ui::SpeedButton::GlyphLayout::Top);
    ui::setFontBold(B_Sair);
    ui::setFontColor(B_Sair, QColor(0, 0, 128));

    PopupMenu3 = new ui::PopupMenu(this, QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                                QStringLiteral("Esc"));
    setPopupMenu(PopupMenu3);

    B_Sair->onClick = [this](QObject* s) { B_SairClick(s); };
    Sair1->onClick = [this](QObject* s) { Sair1Click(s); };
    onCreate = [this](QObject* s) { FormCreate(s); };
    onKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
}

void TF_Single_Form5::B_SairClick(QObject*) {
    close();
}

void TF_Single_Form5::Sair1Click(QObject*) {
    // Clicking the button keeps one closing path, so a handler replaced on the button also serves
    // Esc.
    B_Sair->click();
}

void TF_Single_Form5::FormCreate(QObject*) {
    ui::Application::processMessages();
}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& Key) {
    // Passing true leaves Enter to a focused multi-line text control.
    enterKeyRule(this, Key, true);
}
