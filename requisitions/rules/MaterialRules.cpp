/*
 * Answers questions about a material for requisitions: whether its last block stops the operation,
 * which group and family it belongs to, whether a user may request from that group, and which
 * commitment its group carries. The SQL builders hold the statement text, and the lookups bind its
 * parameters by name and open it in a query local to the call, so no state is kept between calls.
 * The codes grupoFamilia reads are the ones checaPermissaoGrupo takes. Checks return an empty
 * Outcome to pass, or a Refusal with the message, its severity and the field concerned.
 */
#include "requisitions/rules/MaterialRules.h"

#include "platform/db/Query.h"

#include <QCoreApplication>

namespace rules {

namespace {

// The messages are the item editor's: their translations are filed under it.
QString tr(const char* texto) {
    // The Portuguese text is itself the lookup key, so rewording a message here drops its
    // translation and shows the source text until the catalogue is updated.
    return QCoreApplication::translate("TF_Item_Requisicao_Novo", texto);
}

} // namespace

QStringList sqlGrupoFamilia() {
    return {
        QStringLiteral("SELECT /*PRG# 2051*/  CODIGO_GRUPO, CODIGO_FAMILIA"),
        QStringLiteral("FROM TAVRO_MAT.MATERIAL"),
        QStringLiteral("WHERE CODIGO_MATERIAL = :material"),
    };
}

QStringList sqlPermissaoGrupo() {
    return {
        QStringLiteral("SELECT /*PRG# 1706*/ autoriza_requisicao FROM TAVRO_MAT.Grupo_Usuario"),
        QStringLiteral("WHERE (codigo_grupo = :grupo AND codigo_familia = "
                       ":familia AND usuario = :usuario )"),
    };
}

// Groups are joined on both code and family, since a group code alone could match groups of other
// families. The inner joins give no row for a material whose group has no commitment.
QStringList sqlEmpenhoDoGrupo() {
    return {
        QStringLiteral("SELECT /*PRG# 1706*/ G.CODIGO_EMPENHO, E.DESCRICAO, COUNT(1) quantidade"),
        QStringLiteral("FROM TAVRO_MAT.GRUPO G, TAVRO_MAT.FAMILIA F, "
                       "TAVRO_MAT.MATERIAL M, TAVRO_GER.EMPENHO E"),
        QStringLiteral("WHERE F.CODIGO_FAMILIA = G.CODIGO_FAMILIA"),
        QStringLiteral("AND M.CODIGO_GRUPO = G.CODIGO_GRUPO"),
        QStringLiteral("AND M.CODIGO_FAMILIA = F.CODIGO_FAMILIA"),
        QStringLiteral("AND E.CODIGO_EMPENHO = G.CODIGO_EMPENHO"),
        QStringLiteral("AND M.CODIGO_MATERIAL = :codigo_material"),
        QStringLiteral("GROUP BY G.CODIGO_EMPENHO, E.DESCRICAO"),
    };
}

// Only an exact uppercase "B" refuses; an empty type, as any other, passes.
Outcome checaBloqueio(const QString& tipoUltimoBloqueio) {
    if (tipoUltimoBloqueio != QLatin1String("B"))
        return std::nullopt;
    return Refusal{tr("Não é possível realizar esta operação com um Material Bloqueado"),
                   Kind::Warning, Field::Material, tr("Material Bloqueado")};
}

GrupoFamilia grupoFamilia(qlonglong material) {
    db::Query q;
    q.sql().setLines(sqlGrupoFamilia());
    q.paramByName(QStringLiteral("material")).setAsInteger(material);
    q.open();
    return GrupoFamilia{q.fieldByName(QStringLiteral("CODIGO_GRUPO")).asInteger(),
                        q.fieldByName(QStringLiteral("CODIGO_FAMILIA")).asInteger()};
}

// Permission has to be granted explicitly: no row for the user refuses just as a stored 0 does,
// and only a 1 passes.
Outcome checaPermissaoGrupo(qlonglong grupo, qlonglong familia, const QString& usuario) {
    db::Query q;
    q.sql().setLines(sqlPermissaoGrupo());
    q.paramByName(QStringLiteral("grupo")).setAsInteger(grupo);
    q.paramByName(QStringLiteral("familia")).setAsInteger(familia);
    q.paramByName(QStringLiteral("usuario")).setAsString(usuario);
    q.open();
    if (!q.isEmpty() && q.fieldByName(QStringLiteral("autoriza_requisicao")).asFloat() == 1)
        return std::nullopt;
    return Refusal{tr("Operação não permitida. O usuário atual não possui permissão "
                      "de requisitar este produto !"),
                   Kind::Error,
                   Field::Material,
                   {}};
}

EmpenhoDoGrupo empenhoDoGrupo(double material) {
    db::Query q;
    q.sql().setLines(sqlEmpenhoDoGrupo());
    q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
    q.open();
    EmpenhoDoGrupo e;
    // Testing for an empty result first keeps the count from being read without a row; a count of
    // 2, like no row, leaves codigo and descricao unassigned.
    e.unico = !q.isEmpty() && q.fieldByName(QStringLiteral("quantidade")).asFloat() == 1;
    if (e.unico) {
        e.codigo = q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value();
        e.descricao = q.fieldByName(QStringLiteral("DESCRICAO")).value();
    }
    return e;
}

} // namespace rules
