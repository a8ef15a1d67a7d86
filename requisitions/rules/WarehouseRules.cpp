/*
 * Decides whether a warehouse may serve a requisition item by running one SELECT and turning its
 * first row into an accepted name or a refusal. empresaEscolhida settles which company the check
 * is for; its result is suited to the codigoEmpresa argument of validaAlmoxarifado. That function
 * sends the text from sqlValidaAlmoxarifado, which mixes bound parameters with numbers written
 * straight into the statement.
 */
#include "requisitions/rules/WarehouseRules.h"

#include "platform/db/Query.h"
#include "platform/db/SqlLiteral.h"

#include <QCoreApplication>

namespace rules {

namespace {

// The messages are the item editor's: their translations are filed under it.
QString tr(const char* texto) {
    return QCoreApplication::translate("TF_Item_Requisicao_Novo", texto);
}

} // namespace

// A selected company wins over the requisition's; with neither the result is 0.0, so no exception
// or refusal arises here.
double empresaEscolhida(const QVariant& selecionada, const QVariant& daRequisicao) {
    if (db::hasValue(selecionada))
        return selecionada.toDouble();
    return db::hasValue(daRequisicao) ? daRequisicao.toDouble() : 0.0;
}

// The first branch does not filter on ativo, so a disabled stock record still comes back and can
// be told apart from no record at all. The central branch joins the warehouse's stock without a
// material condition, so its rows may carry other materials' ativo; the EXISTS guarantees that a
// row with 1 is among them, and ORDER BY ATIVO DESC puts 1 ahead of 0.
QStringList sqlValidaAlmoxarifado(const QVariant& empresaCabecalho, const QVariant& materialItem) {
    return {
        QString::fromUtf8("SELECT /*PRG# 1706*/ DISTINCT NOME \"Nome\", "
                          "CODIGO_ALMOXARIFADO \"Código\", ATIVO \"Ativo\""),
        QStringLiteral("FROM ("),
        QStringLiteral("SELECT /*PRG# 1707*/ A.Nome, A.Codigo_Almoxarifado, E.ativo"),
        QStringLiteral("FROM TAVRO_MAT.Almoxarifado A, tavro_mat.estoque E"),
        QStringLiteral("WHERE codigo_empresa = :codigo_empresa"),
        QStringLiteral("AND A.codigo_almoxarifado = E.codigo_almoxarifado"),
        QStringLiteral("AND E.codigo_material = :codigo_material"),
        QStringLiteral("AND A.codigo_almoxarifado = :codigo_almoxarifado"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT A.NOME, A.CODIGO_ALMOXARIFADO, E.ativo"),
        QStringLiteral("FROM TAVRO_MAT.ALMOXARIFADO A,"),
        QStringLiteral("TAVRO_MAT.ESTOQUE E"),
        QStringLiteral("WHERE A.CODIGO_EMPRESA      =") + db::sqlNumber(empresaCabecalho),
        QStringLiteral("AND E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"),
        QStringLiteral("AND A.CENTRAL             = 1"),
        // Only the warehouse being validated: another central warehouse holding the material
        // would accept any code under that warehouse's name.
        QStringLiteral("AND A.CODIGO_ALMOXARIFADO = :codigo_almoxarifado"),
        QStringLiteral("AND exists ( SELECT 1 FROM TAVRO_MAT.ESTOQUE E"),
        QStringLiteral("WHERE E.CODIGO_MATERIAL =") + db::sqlNumber(materialItem),
        QStringLiteral("AND E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"),
        QStringLiteral("AND E.ATIVO = 1) ) ORDER BY ATIVO DESC"),
    };
}

Almoxarifado validaAlmoxarifado(double codigoAlmoxarifado, double codigoEmpresa,
                                double codigoMaterial, const QVariant& empresaCabecalho,
                                const QVariant& materialItem) {
    // The text goes in before the values, because the parameters are looked up by names that occur
    // in it.
    db::Query q;
    q.sql().setLines(sqlValidaAlmoxarifado(empresaCabecalho, materialItem));
    q.paramByName(QStringLiteral("codigo_almoxarifado")).setAsFloat(codigoAlmoxarifado);
    q.paramByName(QStringLiteral("codigo_material")).setAsFloat(codigoMaterial);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    q.open();

    Almoxarifado out;
    // Only the first row counts. No row means the warehouse does not fit the company or the
    // material; rows with Ativo 1 and 0 accept it, since 1 sorts first; a first row with 0 means
    // disabled. Exactly one of nome and recusa is set from the outcome.
    if (q.isEmpty())
        out.recusa =
            Refusal{tr("ATENÇÃO: O almoxarifado %1 não pertence a empresa %2, ou não "
                       "pertence ao material %3! Por favor, verifique! ")
                        .arg(db::numberText(codigoAlmoxarifado), db::numberText(codigoEmpresa),
                             db::numberText(codigoMaterial)),
                    Kind::Error,
                    Field::Warehouse,
                    {}};
    else if (q.fieldByName(QStringLiteral("Ativo")).asFloat() != 0)
        out.nome = q.fieldByName(QStringLiteral("Nome")).asString();
    else
        out.recusa =
            Refusal{tr("Operação não permitida! Almoxarifado %1 desativado para o "
                       "Material %2! Verifique o cadastro de Materiais!")
                        .arg(db::numberText(codigoAlmoxarifado), db::numberText(codigoMaterial)),
                    Kind::Error,
                    Field::Warehouse,
                    {}};
    return out;
}

} // namespace rules
