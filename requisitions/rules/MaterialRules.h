#pragma once
// The checks of an item's material as it is entered, without a window: its block, the
// user's permission on its group and family, and the commitment its group charges when it
// carries exactly one.

#include "requisitions/rules/Refusal.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace rules {

// The type of the material's latest block entry: "B" refuses it.
Outcome checaBloqueio(const QString& tipoUltimoBloqueio);

struct GrupoFamilia {
    qlonglong grupo = 0;
    qlonglong familia = 0;
};
// The group and family of a material (0 and 0 for an unknown one).
GrupoFamilia grupoFamilia(qlonglong material);

// The user may requisition materials of the group and family.
Outcome checaPermissaoGrupo(qlonglong grupo, qlonglong familia, const QString& usuario);

// The commitment of the material's group, when the group carries exactly one.
struct EmpenhoDoGrupo {
    bool unico = false;
    QVariant codigo;
    QVariant descricao;
};
EmpenhoDoGrupo empenhoDoGrupo(double material);

// The statements of the material checks, as sent.
QStringList sqlGrupoFamilia();
QStringList sqlPermissaoGrupo();
QStringList sqlEmpenhoDoGrupo();

} // namespace rules
