#pragma once
// Building blocks the search dialogs share: their tool bar buttons and colours, and the
// titles they show for a caller's column aliases.

#include "platform/ui/Controls.h"

#include <QColor>
#include <QCoreApplication>
#include <QStringList>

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

// A caller's statement names its columns by aliases in Portuguese ("Código", "Nome"); they
// stay the fields' names, the dialogs show them translated in this context.
inline constexpr const char* kContextoTitulos = "ColumnTitle";

inline QString tituloColuna(const QString& alias) {
    return QCoreApplication::translate(kContextoTitulos, alias.toUtf8().constData());
}

// Fills a field box with the aliases shown by their titles; each item keeps its alias.
inline void preencheCampos(ui::ComboBox* box, const QStringList& aliases) {
    box->clear();
    for (const QString& alias : aliases)
        box->addItem(tituloColuna(alias), alias);
}

// The titles of a field box in the session's language, after a switch.
inline void retraduzCampos(ui::ComboBox* box) {
    for (int i = 0; i < box->count(); ++i)
        box->setItemText(i, tituloColuna(box->itemData(i).toString()));
}

// The alias of the chosen field (the text itself for a box filled otherwise).
inline QString campoEscolhido(const ui::ComboBox* box) {
    const QVariant alias = box->currentData();
    return alias.isValid() ? alias.toString() : box->currentText();
}

} // namespace search
