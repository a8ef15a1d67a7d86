#pragma once
// Building blocks the search dialogs share: their tool bar buttons and colours.

#include "platform/ui/Controls.h"

#include <QColor>

namespace search {

inline const QColor kAzulMarinho(0, 0, 128);

// A flat, bold, navy tool bar button named `name` (its caption comes from retranslateUi).
inline ui::SpeedButton* botaoBarra(QWidget* toolBar, const char* name) {
    auto* b = new ui::SpeedButton(toolBar, QString::fromLatin1(name));
    b->setFlat(true);
    ui::setFontBold(b);
    ui::setFontColor(b, kAzulMarinho);
    return b;
}

} // namespace search
