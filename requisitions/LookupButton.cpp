/*
 * Draws a magnifying glass in code, with no image file to load, and sets it on a flat 22 by 22
 * button created under the given parent.
 */
#include "requisitions/LookupButton.h"

#include <QPainter>

namespace requisicoes {

namespace {

QPixmap glyphLupa() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1.6));
    p.setBrush(QColor(200, 225, 255, 200));
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    p.setPen(QPen(QColor(0, 0, 128), 2.4, Qt::SolidLine, Qt::RoundCap));
    // The lens rim crosses the diagonal near 9.7, so the handle starts touching it.
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    return pm;
}

} // namespace

ui::SpeedButton* botaoPesquisa(QWidget* parent, const char* name, int x, int y) {
    auto* b = new ui::SpeedButton(parent, QString::fromLatin1(name));
    b->setFlat(true);
    b->setGlyph(glyphLupa());
    b->setGeometry(x, y, 22, 22);
    return b;
}

} // namespace requisicoes
