/*
 * Judges one requisition item before it is stored and works out its derived values: issued
 * quantity, unit cost, value, keys and cost object. checaItem runs numbered steps on the
 * ItemValues it is given, sends the statements built further up, and stops at the first refusal,
 * so a step may count on what earlier ones proved or wrote. The editor's before-post step supplies
 * the input, writes changed values back and shows the message. Its apply-error step calls estoque
 * and mensagemEstoqueInsuficiente again when the database refuses the write, so both paths word a
 * shortage alike.
 */
#include "requisitions/rules/ItemRules.h"

#include "platform/db/DisplayFormat.h"
#include "platform/db/Query.h"
#include "platform/db/SqlLiteral.h"
#include "requisitions/rules/WarehouseRules.h"

#include <QCoreApplication>

#include <cmath>

namespace rules {

namespace {

// The messages are the requisition editor's: their translations are filed under it.
QString tr(const char* texto) {
    return QCoreApplication::translate("TF_Requisicao_Material_Novo_Detalhe", texto);
}

// A value as a number field reads it: 0 when empty.
double num(const QVariant& v) {
    // Text that is no number gives 0 as well, so a result of 0 does not tell empty from zero.
    // Steps that need the difference ask db::hasValue first.
    return db::hasValue(v) ? v.toDouble() : 0.0;
}

QString quantidade(double v) {
    return db::formatNumber(v, QStringLiteral(",0.000"));
}

// A field of the row the query stands on, as a value (null when empty).
QVariant campo(const db::Query& q, const char* nome) {
    // Turning a null column into a null QVariant lets callers test it with db::hasValue, the same
    // way they test the item's own fields.
    const db::Field& f = q.fieldByName(QString::fromUtf8(nome));
    return f.isNull() ? QVariant() : f.value();
}

Refusal recusa(const QString& texto, Kind tipo, Field campo = Field::None) {
    return Refusal{texto, tipo, campo, {}};
}

} // namespace

// ---- Statements ------------------------------------------------------------------------

QStringList sqlUnidade() {
    // Gives a row when the unit is found for the material in one of three places: the material
    // itself, its sales product or its equivalent units. The same unit may come from several of
    // them; the duplicates kept by "union all" do no harm, since the caller asks just whether
    // there is a row.
    return {
        QStringLiteral("select 1 "),
        QStringLiteral("  from (  "),
        QStringLiteral("      select codigo_unidade_medida from tavro_mat.material  "),
        QStringLiteral("       where codigo_material = :codigo_material  "),
        QStringLiteral("      union all  "),
        QStringLiteral("      select codigo_unidade_medida from tavro_ven.produto  "),
        QStringLiteral("       where codigo_material = :codigo_material  "),
        QStringLiteral("      union all  "),
        QStringLiteral("      select codigo_unidade_medida from tavro_mat.unidade_equivalente  "),
        QStringLiteral("       where codigo_material = :codigo_material  "),
        QStringLiteral("      ) v, tavro_mat.unidade_medida u  "),
        QStringLiteral("where u.codigo_unidade_medida = v.codigo_unidade_medida  "),
        QStringLiteral("  and v.codigo_unidade_medida = :unidade_medida "),
    };
}

// Selecting from dual gives one row whatever the functions return, so a failed conversion shows as
// a null column and not as an empty result. That is why the caller tests the column too.
QStringList sqlConversao() {
    return {
        QStringLiteral("select /*PRG# 2051*/  "
                       "tavro_mat.pkg_conta_corrente_estoque.quantidade_convertida(:codigo_"
                       "material,:quantidade,:codigo_unidade_medida) quantidade_convertida, "),
        QStringLiteral(
            "       tavro_mat.custo_medio(:codigo_material, :data, :empresa) custo_medio"),
        QStringLiteral("from dual"),
    };
}

// The user is the one of the database session ("user"), not a parameter: the answer depends on the
// login the connection was opened with. A user without an entry for the material's family and
// group gets no row.
QStringList sqlPermissao() {
    return {
        QStringLiteral("SELECT /*PRG# 2051*/  autoriza_requisicao                "),
        QStringLiteral("FROM TAVRO_MAT.grupo_usuario G,           "),
        QStringLiteral("     TAVRO_MAT.material M                 "),
        QStringLiteral("WHERE M.codigo_material = :codigo_material"),
        QStringLiteral("  AND G.codigo_grupo    = M.codigo_grupo  "),
        QStringLiteral("  AND G.codigo_familia  = M.codigo_familia"),
        QStringLiteral("  AND usuario           = trim(user)      "),
    };
}

QStringList sqlEmpenhoAtivo() {
    return {
        QStringLiteral("select /*PRG# 2051*/  1 from tavro_ger.empenho"),
        QStringLiteral(" where codigo_empenho = :empenho and ativo = 1"),
    };
}

// A group without a commitment still gives a row, with a null code, so the caller has to test the
// value as well as the row.
QStringList sqlEmpenhoGrupo() {
    return {
        QStringLiteral("select /*PRG# 2051*/ g.codigo_empenho from tavro_mat.grupo g, "
                       "tavro_mat.familia f, tavro_mat.material m "),
        QStringLiteral(" where f.codigo_familia  = m.codigo_familia "),
        QStringLiteral("   and g.codigo_familia  = m.codigo_familia "),
        QStringLiteral("   and g.codigo_grupo    = m.codigo_grupo "),
        QStringLiteral("   and m.codigo_material = :material "),
    };
}

// The parameter codigo_objeto_custo exists in the text just when comObjetoCusto is true, and the
// caller must bind it under the same condition. Without it, a link of the commitment to the
// material's group is enough, whatever cost object that link names.
QStringList sqlEmpenhoObjetoCusto(bool comObjetoCusto) {
    QStringList l{
        QStringLiteral("select /*PRG# 2051*/ 1 from tavro_mat.grupo_objeto_empenho g, "
                       "tavro_mat.material m"),
        QStringLiteral(" where m.codigo_familia      = g.codigo_familia "),
        QStringLiteral("   and m.codigo_grupo        = g.codigo_grupo "),
        QStringLiteral("   and m.codigo_material     = :codigo_material "),
        QStringLiteral("   and g.codigo_empenho      = :codigo_empenho "),
    };
    if (comObjetoCusto)
        l << QStringLiteral("   and g.codigo_objeto_custo      = :codigo_objeto_custo ");
    return l;
}

// The cost object must be active and also linked to the account; failing either gives no row.
QStringList sqlObjetoCustoConta() {
    return {
        QString::fromUtf8("SELECT /*PRG# 2051*/ O.CODIGO_OBJETO_CUSTO \"Objeto Custo\", "
                          "O.DESCRICAO \"Descrição\" FROM TAVRO_GER.OBJETO_CUSTO O WHERE "
                          "O.ATIVO = 1 "),
        QStringLiteral("   AND EXISTS (SELECT 1 FROM tavro_fis.conta_contabil_objeto_custo co "
                       "WHERE co.codigo_objeto_custo = o.codigo_objeto_custo "),
        QStringLiteral("                  AND co.codigo_conta_contabil = :codigo_conta_contabil)"),
        QStringLiteral("   AND O.codigo_objeto_custo = :codigo_objeto_custo"),
    };
}

// Accepts an account of the company itself or of a company that has it as a branch in FILIAL, and
// of these just accounts without children. Inside the subquery E stands for FILIAL and hides the
// outer E, which is EMPENHO.
QStringList sqlContaEmpresa() {
    return {
        QStringLiteral(" SELECT /*PRG #1497*/ E.CODIGO_EMPENHO "),
        QStringLiteral("   FROM TAVRO_GER.EMPENHO E, TAVRO_FIS.CONTA_CONTABIL CC "),
        QStringLiteral("  WHERE E.ATIVO                   = 1 "),
        QStringLiteral("    AND E.TIPO_EMPENHO_FINANCEIRO = 1 "),
        QStringLiteral("    AND E.CODIGO_EMPENHO = CC.CONTA "),
        QStringLiteral("    AND ((CC.CODIGO_EMPRESA = :CODIGO_EMPRESA) OR      "),
        QStringLiteral("           (       CODIGO_EMPRESA IN (SELECT E.CODIGO_EMPRESA "),
        QStringLiteral("                                        FROM TAVRO_FIS.FILIAL E  "),
        QStringLiteral("                                       WHERE E.CODIGO_EMPRESA_FILIAL = "
                       ":CODIGO_EMPRESA))) "),
        QStringLiteral("       AND "
                       "TAVRO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0 "
                       "      "),
        QStringLiteral("    AND E.CODIGO_EMPENHO = :CODIGO_EMPENHO "),
    };
}

// Both balances are as of today on the database server (trunc(sysdate)), not as of the
// requisition's date, so a back-dated issue is still checked against the present stock.
QStringList sqlEstoque() {
    return {
        QStringLiteral("SELECT /*PRG #1497*/ "
                       "tavro_mat.pkg_requisicao_reservado.saldo_disponivel(:material,:"
                       "almoxarifado,trunc(sysdate),:ano_requisicao, :numero_requisicao) "
                       "ESTOQUE_DISPONIVEL, "),
        QStringLiteral("       tavro_mat.estoque_atual_almoxarifado "
                       "(:material,:almoxarifado,trunc(sysdate)) ESTOQUE_MATERIAL, "),
        QStringLiteral("       tavro_mat.permite_estoque_negativo(:material) "
                       "PERMITE_ESTOQUE_NEGATIVO FROM Dual"),
    };
}

// The material is filtered twice on purpose: the inner filter finds its latest date, the outer one
// keeps out other materials with an entry on that same date. A material without history gives no
// row.
QStringList sqlBloqueio() {
    return {
        QStringLiteral("select /*PRG #1497*/ tipo from tavro_mat.historico_bloqueio_material "),
        QStringLiteral("where data = (select max(data) "),
        QStringLiteral("                                          from "
                       "tavro_mat.historico_bloqueio_material "),
        QStringLiteral("                                         where codigo_material = "
                       ":codigo_material) "),
        QStringLiteral("  and codigo_material = :codigo_material "),
    };
}

QStringList sqlTipoMaterial() {
    return {
        QStringLiteral("select /*PRG# 2051*/ m.codigo_material from tavro_mat.material m where "
                       "m.tipo_material = 'M' and m.codigo_material = :codigo_material "),
    };
}

// Asks whether a stock record exists for the pair, not how much it holds.
QStringList sqlEstoqueAlmoxarifado() {
    return {
        QStringLiteral("SELECT /*PRG# 2055*/ 1                              "),
        QStringLiteral("  FROM TAVRO_MAT.ESTOQUE T                          "),
        QStringLiteral(" WHERE CODIGO_MATERIAL     = :CODIGO_MATERIAL       "),
        QStringLiteral("   AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO   "),
    };
}

// The cost object is fetched when the account has exactly one: with 1 linked, its code comes back;
// with 0 or 3, the code is null and possui_objeto_custo carries the count. The outer join (+)
// keeps the account's row in the null case, with an empty description. Several lines end without a
// blank, so they must be joined by line breaks; run together, "co" and "WHERE" would become one
// word.
QStringList sqlContaContabil() {
    return {
        QStringLiteral("SELECT /*PRG# 1706*/ Tmp.*,"),
        QStringLiteral("o.descricao"),
        QStringLiteral("FROM("),
        QStringLiteral("SELECT e.codigo_empenho,"),
        QStringLiteral("c.possui_centro_custo,"),
        QStringLiteral("(SELECT COUNT(1) FROM tavro_fis.conta_contabil_objeto_custo co"),
        QStringLiteral("WHERE co.codigo_conta_contabil = c.codigo_conta_contabil) "
                       "possui_objeto_custo,"),
        QStringLiteral("decode((SELECT COUNT(1) FROM tavro_fis.conta_contabil_objeto_custo co"),
        QStringLiteral("WHERE co.codigo_conta_contabil = c.codigo_conta_contabil),1,"),
        QStringLiteral("(SELECT co.codigo_objeto_custo FROM tavro_fis.conta_contabil_objeto_custo "
                       "co"),
        QStringLiteral("WHERE co.codigo_conta_contabil = c.codigo_conta_contabil),NULL) "
                       "codigo_objeto_custo,"),
        QStringLiteral("c.codigo_conta_contabil,"),
        QStringLiteral("c.conta"),
        QStringLiteral("FROM tavro_ger.empenho e,"),
        QStringLiteral("tavro_fis.conta_contabil c"),
        QStringLiteral("WHERE e.codigo_empenho = c.conta"),
        QStringLiteral("and e.codigo_empenho = :codigo_empenho"),
        QStringLiteral("AND ((c.codigo_empresa = :codigo_empresa) OR"),
        QStringLiteral("(codigo_empresa IN (SELECT e.codigo_empresa"),
        QStringLiteral("FROM tavro_fis.filial e"),
        QStringLiteral("WHERE e.codigo_empresa_filial = :codigo_empresa)))"),
        QStringLiteral(")tmp,"),
        QStringLiteral("tavro_ger.objeto_custo o"),
        QStringLiteral("WHERE tmp.codigo_objeto_custo = o.codigo_objeto_custo (+)"),
    };
}

// ---- The account of a commitment ---------------------------------------------------------

ContaContabil contaContabil(double codigoEmpenho, double codigoEmpresa) {
    db::Query q;
    q.sql().setLines(sqlContaContabil());
    q.paramByName(QStringLiteral("codigo_empenho")).setAsFloat(codigoEmpenho);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    q.open();
    ContaContabil c;
    c.encontrada = !q.isEmpty();
    // Without a row the other members keep their initial state. Callers that must tell "no
    // account" from an account with empty columns look at encontrada.
    if (!c.encontrada)
        return c;
    // Kept as a QVariant because checaItem later tells a null from a stored 0, while the number of
    // cost objects below is reduced to a plain number with null as 0.
    c.possuiCentroCusto = campo(q, "possui_centro_custo");
    c.possuiObjetoCusto = num(campo(q, "possui_objeto_custo"));
    c.codigoObjetoCusto = campo(q, "codigo_objeto_custo");
    c.descricao = campo(q, "descricao");
    c.codigoContaContabil = campo(q, "codigo_conta_contabil");
    return c;
}

// Derives what happens to the item's cost object from two figures of the account. Cost centre 1
// with one linked object fills it in; cost centre 0 empties it, however many objects are linked;
// cost centre 1 with 0 or 3 objects leaves the choice to the user. Both checaItem and the editor's
// field follow this answer.
RegraObjetoCusto regraObjetoCusto(const ContaContabil& conta) {
    // No row (the commitment is no account of the company) reads as 0.
    const double centroCusto = num(conta.possuiCentroCusto);
    if (centroCusto == 1 && conta.possuiObjetoCusto == 1)
        return RegraObjetoCusto::Preenche;
    if (centroCusto == 0)
        return RegraObjetoCusto::Limpa;
    return RegraObjetoCusto::Livre;
}

// ---- Stock ---------------------------------------------------------------------------------

Estoque estoque(double material, double almoxarifado, double anoRequisicao,
                double numeroRequisicao) {
    db::Query q;
    q.sql().setLines(sqlEstoque());
    q.paramByName(QStringLiteral("material")).setAsFloat(material);
    q.paramByName(QStringLiteral("almoxarifado")).setAsFloat(almoxarifado);
    q.paramByName(QStringLiteral("ano_requisicao")).setAsFloat(anoRequisicao);
    q.paramByName(QStringLiteral("numero_requisicao")).setAsFloat(numeroRequisicao);
    q.open();
    // Null figures become 0, which errs towards refusing: an unknown balance counts as none, and
    // an unknown permission as stock that may not go negative.
    return Estoque{num(campo(q, "ESTOQUE_DISPONIVEL")), num(campo(q, "ESTOQUE_MATERIAL")),
                   num(campo(q, "PERMITE_ESTOQUE_NEGATIVO"))};
}

// Adds proprio to both balances, so the reserved figure, their difference, stays the same. With 10
// in stock, 7 available and 5 issued before by this item, the message reads 15, reserved 3,
// available 12.
QString mensagemEstoqueInsuficiente(const Estoque& e, double proprio) {
    const double fisico = e.fisico + proprio;
    const double disponivel = e.disponivel + proprio;
    return tr("Quantidade de estoque insuficiente! (Saldo Estoque: %1; Reservado: %2; "
              "Disponível: %3)")
        .arg(quantidade(fisico), quantidade(fisico - disponivel), quantidade(disponivel));
}

// An empty result means the figure fits; otherwise it is the finished message, with campo as the
// caption the user sees on the field. The sign does not matter, and the limit itself still fits:
// 999999999999.999 passes, 1000000000000 does not.
QString quantidadeNaoCabe(double quantidade, const QString& campo) {
    // Twelve digits before the decimals; beyond them the database would refuse the write
    // or a display would cut the figure, after it had been converted and valued.
    constexpr double maior = 999999999999.999;
    if (!(std::fabs(quantidade) > maior))
        return {};
    // This text is filed under the item editor's class, unlike the others here, which is why it
    // does not go through tr above.
    return QCoreApplication::translate("TF_Item_Requisicao_Novo",
                                       "O valor %1 não cabe no campo %2: o maior valor "
                                       "possível é %3.")
        .arg(db::formatNumber(quantidade, QStringLiteral(",0.###")), campo,
             db::formatNumber(maior, QStringLiteral(",0.000")));
}

// ---- The rules -----------------------------------------------------------------------------

ItemOutcome checaItem(ItemValues& item, const ItemChanges& mudancas, const ItemContext& ctx) {
    ItemOutcome out;
    // Lets a step refuse in one statement. The refusal is added to out instead of replacing it, so
    // an account found in step 13 still reaches the editor when a later step refuses.
    auto para = [&out](Refusal r) -> ItemOutcome& {
        out.recusa = std::move(r);
        return out;
    };
    const HeaderValues& cab = ctx.cabecalho;

    // 1. An item without an asset code carries no asset.
    if (!db::hasValue(item.codigoBem)) {
        // Step 7 looks at the id, not at the code, so an id left behind after the code was erased
        // would pass for a chosen asset.
        item.idBem = QVariant();
        item.descricaoBem = QVariant();
    }

    // 2. Quantity.
    if (!db::hasValue(item.quantidadeDigitada) || !(num(item.quantidadeDigitada) > 0))
        return para(
            recusa(tr("Atenção! Quantidade não informada!"), Kind::Warning, Field::Quantity));
    // A quantity the column cannot hold is refused before it is converted and valued.
    const QString grande = quantidadeNaoCabe(num(item.quantidadeDigitada), ctx.rotuloQuantidade);
    if (!grande.isEmpty())
        return para(recusa(grande, Kind::Warning, Field::Quantity));

    // Without a material the unit cannot be judged: the missing material is what to say.
    if (!db::hasValue(item.codigoMaterial))
        return para(
            recusa(tr("É obrigatório a escolha um Material.!"), Kind::Warning, Field::Material));

    // From here on the material is known to be present, so the number bound in the queries below
    // is not the 0 that num gives for an empty field.
    const double material = num(item.codigoMaterial);
    const QString unidade =
        db::hasValue(item.unidadeDigitada) ? item.unidadeDigitada.toString() : QString();

    // 3. The typed unit is the material's own, its sales product's or an equivalent one.
    {
        // Has to precede the conversion: the unit is confirmed for this material before a quantity
        // is worked out with it. The refusal names no field, so the editor has no control to move
        // the focus to.
        db::Query q;
        q.sql().setLines(sqlUnidade());
        q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
        q.paramByName(QStringLiteral("unidade_medida")).setAsString(unidade);
        q.open();
        if (q.isEmpty())
            return para(
                recusa(tr("Unidade medida inválida para o material informado !"), Kind::Error));
    }

    // 4. Quantity in the material's own unit and its average cost.
    {
        db::Query q;
        q.sql().setLines(sqlConversao());
        q.paramByName(QStringLiteral("codigo_unidade_medida")).setAsString(unidade);
        q.paramByName(QStringLiteral("quantidade")).setAsFloat(num(item.quantidadeDigitada));
        q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
        // The average cost is taken at the header's date and for the header's company, not for the
        // company chosen in the browser that step 14 uses. The header must therefore carry both
        // before an item is checked.
        q.paramByName(QStringLiteral("data")).setAsDate(cab.data);
        q.paramByName(QStringLiteral("empresa")).setAsFloat(num(cab.codigoEmpresa));
        q.open();
        // A unit the conversion does not know gives no quantity: issuing it would write a
        // zero issue for a positive quantity typed, so it is refused like a missing row.
        if (q.isEmpty() || !db::hasValue(campo(q, "quantidade_convertida")))
            return para(
                recusa(tr("Unidade medida inválida para o material informado !"), Kind::Error));
        // The typed quantity fits; in the material's own unit it may not (a box of 100).
        const QString principal = quantidadeNaoCabe(num(campo(q, "quantidade_convertida")),
                                                    ctx.rotuloQuantidadePrincipal);
        // For example, 20000000000 boxes of 100 pass the first test but make 2000000000000 in the
        // material's own unit, more than the limit. The message then names the caption of the main
        // quantity, while the focus goes to the typed one, which the user can change.
        if (!principal.isEmpty())
            return para(recusa(principal, Kind::Warning, Field::Quantity));
        // Written after the checks of this step, so a refused conversion leaves the former figures
        // in place. Step 5 multiplies the two: 2 boxes of 100 give 200, and at a unit cost of 1.5
        // the value is 300. A null cost leaves the value empty rather than 0.
        item.quantidadeRetirada = campo(q, "quantidade_convertida");
        item.valorUnitario = campo(q, "custo_medio");
    }

    // 5. Value and keys.
    if (!db::hasValue(item.valorUnitario))
        item.valorSaida = QVariant();
    else
        item.valorSaida = num(item.valorUnitario) * num(item.quantidadeRetirada);
    // The keys are taken from the header on each run, overwriting what the item held, and rounded
    // to whole numbers because num works in floating point. Step 15 passes them to the stock
    // statement, so they must be set before it.
    item.anoRequisicao = qlonglong(std::llround(num(cab.anoRequisicao)));
    item.numeroRequisicao = qlonglong(std::llround(num(cab.numeroRequisicao)));

    // 6. A manual issue is requested, approved and issued in the same quantity.
    item.quantidadeRequisitada = item.quantidadeRetirada;
    // All three are in the material's own unit, not the typed one. Step 15 compares the requested
    // quantity with the stock balance and relies on this.
    item.quantidadeAprovada = item.quantidadeRetirada;

    // 7. The movement type asks for an asset.
    if (ctx.exigeBem && !db::hasValue(item.idBem))
        return para(recusa(tr("É obrigatório a escolha de um bem.!"), Kind::Warning, Field::Asset));

    // 9. The user may requisition the material's group and family (8, the material itself,
    // was asked before the unit).
    {
        db::Query q;
        q.sql().setLines(sqlPermissao());
        q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
        q.open();
        // Permission has to be stated: no row, a null and a value other than 1 are refused alike.
        const QVariant autoriza = q.isEmpty() ? QVariant() : campo(q, "autoriza_requisicao");
        if (!db::hasValue(autoriza) || autoriza.toDouble() != 1)
            return para(recusa(tr("Operação não permitida. O usuário atual não possui permissão "
                                  "de requisitar este produto !"),
                               Kind::Error, Field::Material));
    }

    // 10. An active commitment (with the unified chart: the account's code).
    {
        db::Query q;
        q.sql().setLines(sqlEmpenhoAtivo());
        // An empty commitment is looked up as 0, so it gets the same answer as a code that does
        // not exist.
        q.paramByName(QStringLiteral("empenho")).setAsFloat(num(item.codigoEmpenho));
        q.open();
        if (q.isEmpty())
            return para(recusa(tr("Empenho inválido !"), Kind::Error));
    }

    // 11. The commitment of the material's group, if it has one.
    bool grupoTemEmpenho = false;
    {
        db::Query q;
        q.sql().setLines(sqlEmpenhoGrupo());
        q.paramByName(QStringLiteral("material")).setAsFloat(material);
        q.open();
        // What counts is whether the group has a commitment at all; if so, step 12 is skipped.
        grupoTemEmpenho = !q.isEmpty() && db::hasValue(campo(q, "codigo_empenho"));
    }

    // 12. Without the unified chart and a group commitment: the commitment must be linked to
    // the material's group and family (and to the cost object, when there is one).
    if (!grupoTemEmpenho && ctx.planoContasUnificado == 0) {
        // One flag decides both the text of the statement and the binding below, which keeps the
        // two in step.
        const bool comObjeto = db::hasValue(item.codigoObjetoCusto);
        db::Query q;
        q.sql().setLines(sqlEmpenhoObjetoCusto(comObjeto));
        if (comObjeto)
            q.paramByName(QStringLiteral("codigo_objeto_custo"))
                .setAsFloat(num(item.codigoObjetoCusto));
        q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
        q.paramByName(QStringLiteral("codigo_empenho")).setAsFloat(num(item.codigoEmpenho));
        q.open();
        if (q.isEmpty())
            return para(recusa(tr("Empenho inválido para o material e objeto de custo informado !"),
                               Kind::Error));
    }

    // 13. With the unified chart: the account's cost-object rule, then its checks.
    if (ctx.planoContasUnificado == 1) {
        const ContaContabil conta = contaContabil(num(item.codigoEmpenho), num(cab.codigoEmpresa));
        // Handed out before this step can refuse, so the editor can apply the account's rule to
        // its cost object field even when the save is stopped.
        out.conta = conta;
        switch (regraObjetoCusto(conta)) {
        case RegraObjetoCusto::Preenche:
            // Replaces what the user typed: with a single linked object there is nothing to
            // choose. Code and description are written together so that the item does not show one
            // object's name beside another's code.
            item.codigoObjetoCusto = conta.codigoObjetoCusto;
            item.descricaoObjetoCusto = conta.descricao;
            break;
        case RegraObjetoCusto::Limpa:
            item.codigoObjetoCusto = QVariant();
            item.descricaoObjetoCusto = QVariant();
            break;
        case RegraObjetoCusto::Livre:
            break;
        }
        // Runs after the switch and so judges the code just written. A code filled in from the
        // account is still tested here for being active, and one chosen freely for being linked to
        // the account.
        if (conta.possuiObjetoCusto >= 1) {
            db::Query q;
            q.sql().setLines(sqlObjetoCustoConta());
            q.paramByName(QStringLiteral("codigo_conta_contabil"))
                .setAsFloat(num(conta.codigoContaContabil));
            q.paramByName(QStringLiteral("codigo_objeto_custo"))
                .setAsFloat(num(item.codigoObjetoCusto));
            q.open();
            if (q.isEmpty())
                return para(recusa(tr("Objeto de Custo não permitido para esta Conta Contábil! "
                                      "Verificar Tabela de Rateio! "),
                                   Kind::Error));
        }
        // The account takes no cost centre.
        if (conta.encontrada && db::hasValue(conta.possuiCentroCusto) &&
            conta.possuiCentroCusto.toDouble() == 0)
            item.codigoObjetoCusto = QVariant();
        // Has to come after the account's rule: an object filled in above satisfies the movement
        // type, and one cleared above counts as missing even if the user had typed it.
        if (num(cab.requerObjetoCusto) == 1 && !db::hasValue(item.codigoObjetoCusto))
            return para(recusa(tr("Atenção! Para este tipo de movimentação escolhida, é "
                                  "obrigatório informar o Objeto de Custo!"),
                               Kind::Error));
        // Stricter than the lookup that opened this step: the commitment must also be active and
        // of financial type 1, and its account must have no children. An account found there can
        // still be refused here.
        if (db::hasValue(item.codigoEmpenho)) {
            db::Query q;
            q.sql().setLines(sqlContaEmpresa());
            q.paramByName(QStringLiteral("CODIGO_EMPENHO")).setAsFloat(num(item.codigoEmpenho));
            q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(num(cab.codigoEmpresa));
            q.open();
            if (q.isEmpty())
                return para(recusa(tr("Conta Contábil inválida, não pertencente á empresa ou não "
                                      "visível no Módulo Financeiro! É necessário configurá-la "
                                      "no cadastro de Plano de Contas! "),
                                   Kind::Error));
        }
    }

    // 14. The warehouse, for the chosen company.
    {
        const Almoxarifado a =
            validaAlmoxarifado(num(item.codigoAlmoxarifado), ctx.empresaEscolhida, material,
                               cab.codigoEmpresa, item.codigoMaterial);
        // Set before the refusal is looked at. Even an empty name makes the QVariant valid, which
        // is how the editor knows that the warehouse was checked and overwrites the name shown; a
        // refusal in an earlier step leaves that name alone.
        item.descricaoAlmoxarifado = QVariant(a.nome);
        // A warehouse that is not refused but has no name ends in a refusal without text: the
        // editor shows no box for it, yet still aborts the save.
        if (a.recusa)
            return para(*a.recusa);
        // A warehouse without a name is no warehouse to issue from; there is nothing to add.
        if (a.nome.isEmpty())
            return para(Refusal{});
    }

    // 15. Stock, block and type: a new item, or a changed quantity.
    if (mudancas.novo || mudancas.quantidadeAlterada) {
        {
            // Uses the keys written in step 5 and the warehouse accepted in step 14, so it cannot
            // move ahead of them.
            const Estoque e = estoque(material, num(item.codigoAlmoxarifado),
                                      num(item.anoRequisicao), num(item.numeroRequisicao));
            // A changed item of a served requisition has issued its stored quantity from
            // this material and warehouse already: the balance counts that issue, which the
            // change gives back before it issues the new quantity.
            const double proprio = !mudancas.novo && num(cab.atendida) == 1 &&
                                           !mudancas.materialAlterado &&
                                           !mudancas.almoxarifadoAlterado
                                       ? mudancas.quantidadeRetiradaAnterior
                                       : 0.0;
            // Say the item had issued 5 and 3 are left: proprio is 5, so a change to 8 passes (8 >
            // 8 is false) and a change to 9 is refused, with 8 shown as available. For a new item,
            // or one moved to another material or warehouse, proprio is 0 and the 3 alone count. A
            // material that may go negative passes in either case.
            if (num(item.quantidadeRequisitada) > e.disponivel + proprio && e.permiteNegativo == 0)
                return para(recusa(mensagemEstoqueInsuficiente(e, proprio), Kind::Information));
        }
        {
            db::Query q;
            q.sql().setLines(sqlBloqueio());
            q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
            q.open();
            // The latest entry decides: no history, or a last entry other than "B", lets the
            // material through.
            if (!q.isEmpty() &&
                q.fieldByName(QStringLiteral("tipo")).asString() == QLatin1String("B"))
                return para(
                    recusa(tr("Não é possível realizar esta operação com um material bloqueado !"),
                           Kind::Error));
        }
        {
            db::Query q;
            q.sql().setLines(sqlTipoMaterial());
            q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
            q.open();
            if (q.isEmpty())
                return para(recusa(tr("Código do Material inválido! "), Kind::Error));
        }
    }

    // 16. The material is registered in the warehouse: a new item, or a changed warehouse.
    if (mudancas.novo || mudancas.almoxarifadoAlterado) {
        // Not covered by step 15: a material that may go negative passes there without a balance,
        // and an item whose warehouse changed but not its quantity skips that step altogether.
        db::Query q;
        q.sql().setLines(sqlEstoqueAlmoxarifado());
        q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(material);
        q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO"))
            .setAsFloat(num(item.codigoAlmoxarifado));
        q.open();
        if (q.isEmpty())
            return para(recusa(tr("ATENÇÃO: O almoxarifado informado não está cadastrado para "
                                  "este material, verifique o cadastro de Materiais. !"),
                               Kind::Error));
    }
    // No refusal is set at this point, which is what the editor reads as leave to save; the item
    // already holds its final values.
    return out;
}

} // namespace rules
