#pragma once
// The small search button that stands beside every code field of the requisition forms:
// flat, no focus, a magnifying-glass glyph; F3 in the field clicks it.

#include "platform/ui/Controls.h"

namespace requisicoes {

// A flat search button named `name`, placed at (x, y) beside its field.
ui::SpeedButton* botaoPesquisa(QWidget* parent, const char* name, int x, int y);

} // namespace requisicoes
