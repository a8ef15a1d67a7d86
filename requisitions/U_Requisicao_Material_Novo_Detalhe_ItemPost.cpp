// The save rules of a requisition item: the before-post step of the editor's item query.
// They complete the item's derived values (quantity in the material's own unit, average
// cost, value, keys, requested and approved quantities) and check it against the database
// in one fixed order; the first check that fails shows its message, may put the focus on
// the field concerned, and stops the post with a silent abort, so the record edit cycle
// rolls back and leaves the item in edit state with the user's input.
//
// The stock check reads the balance inside the save's transaction, but on a server where
// reads take no lock another storekeeper may take the last unit between the check and the
// write. The suite's stock guard then refuses the write; that refusal, and an item key
// taken meanwhile, reach the storekeeper as plain messages from the apply-error step below,
// never as a raw database error.

#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"

#include "platform/db/DisplayFormat.h"
#include "platform/ui/Dialogs.h"
#include "requisitions/U_Item_Requisicao_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// A field's value now differs from the value stored (a change from or to NULL counts).
bool alterado(const db::Field& f) {
    const QVariant antes = f.oldValue();
    const QVariant agora = f.value();
    if (!antes.isValid() || !agora.isValid())
        return antes.isValid() != agora.isValid();
    bool n1 = false;
    bool n2 = false;
    const double a = antes.toDouble(&n1);
    const double b = agora.toDouble(&n2);
    if (n1 && n2)
        return a != b;
    return antes.toString() != agora.toString();
}

// A whole number as the messages show codes: no decimals.
QString codigo(double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qlonglong>(v));
    return QString::number(v, 'g', 15);
}

QString quantidade(double v) {
    return db::formatNumber(v, QStringLiteral(",0.000"));
}

} // namespace

// ---- Statements ------------------------------------------------------------------------

QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraUnidade() {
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

QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraConversao() {
    return {
        QStringLiteral("select /*PRG# 2051*/  "
                       "tavro_mat.pkg_conta_corrente_estoque.quantidade_convertida(:codigo_"
                       "material,:quantidade,:codigo_unidade_medida) quantidade_convertida, "),
        QStringLiteral(
            "       tavro_mat.custo_medio(:codigo_material, :data, :empresa) custo_medio"),
        QStringLiteral("from dual"),
    };
}

QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraPermissao() {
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

QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraEmpenhoAtivo() {
    return {
        QStringLiteral("select /*PRG# 2051*/  1 from tavro_ger.empenho"),
        QStringLiteral(" where codigo_empenho = :empenho and ativo = 1"),
    };
}

QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraEmpenhoGrupo() {
    return {
        QStringLiteral("select /*PRG# 2051*/ g.codigo_empenho from tavro_mat.grupo g, "
                       "tavro_mat.familia f, tavro_mat.material m "),
        QStringLiteral(" where f.codigo_familia  = m.codigo_familia "),
        QStringLiteral("   and g.codigo_familia  = m.codigo_familia "),
        QStringLiteral("   and g.codigo_grupo    = m.codigo_grupo "),
        QStringLiteral("   and m.codigo_material = :material "),
    };
}

QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraEmpenhoObjetoCusto(bool comObjetoCusto) {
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

QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraObjetoCustoConta() {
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

QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraContaEmpresa() {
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

QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraEstoque() {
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

QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraBloqueio() {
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

QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraTipoMaterial() {
    return {
        QStringLiteral("select /*PRG# 2051*/ m.codigo_material from tavro_mat.material m where "
                       "m.tipo_material = 'M' and m.codigo_material = :codigo_material "),
    };
}

QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraEstoqueAlmoxarifado() {
    return {
        QStringLiteral("SELECT /*PRG# 2055*/ 1                              "),
        QStringLiteral("  FROM TAVRO_MAT.ESTOQUE T                          "),
        QStringLiteral(" WHERE CODIGO_MATERIAL     = :CODIGO_MATERIAL       "),
        QStringLiteral("   AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO   "),
    };
}

// ---- The rules ---------------------------------------------------------------------------

void TF_Requisicao_Material_Novo_Detalhe::Q_Item_RequisicaoBeforePost(db::Query& DataSet) {
    TF_Item_Requisicao_Novo* const ie = itemEditor_.data();
    db::Query* const cab = MainTable;
    if (!ie || !cab)
        return; // no item editor, no header: nothing here saves an item
    auto item = [&DataSet](const char* nome) -> db::Field& {
        return DataSet.fieldByName(QString::fromUtf8(nome));
    };
    auto header = [cab](const char* nome) -> db::Field& {
        return cab->fieldByName(QString::fromLatin1(nome));
    };
    // Shows the refusal, puts the focus where the user corrects it, and stops the post.
    auto recusa = [ie](const QString& texto, ui::MsgDlgType tipo, QWidget* foco) {
        ui::MessageDlg(texto, tipo, ui::mbOK);
        if (foco && ui::canTakeFocus(foco))
            ie->setActiveControl(foco);
        ui::Abort();
    };
    auto consulta = [](db::Query& q, const QStringList& linhas) { q.sql().setLines(linhas); };

    // 1. An item without an asset code carries no asset.
    if (item("CODIGO_BEM").isNull()) {
        item("ID_BEM").clear();
        item("DESCRICAO_BEM").clear();
    }

    // 2. Quantity.
    if (item("quantidade_digitada_ret").isNull() ||
        !(item("quantidade_digitada_ret").asFloat() > 0))
        recusa(tr("Atenção! Quantidade não informada!"), ui::MsgDlgType::Warning, ie->DBEdit2);
    // A quantity the column cannot hold is refused before it is converted and valued.
    const QString grande = TF_Item_Requisicao_Novo::quantidadeNaoCabe(
        item("quantidade_digitada_ret").asFloat(), ie->Label_Quantidade->caption());
    if (!grande.isEmpty())
        recusa(grande, ui::MsgDlgType::Warning, ie->DBEdit2);

    // Without a material the unit cannot be judged: the missing material is what to say.
    if (item("CODIGO_MATERIAL").isNull())
        recusa(tr("É obrigatório a escolha um Material.!"), ui::MsgDlgType::Warning, ie->DBEdit1);

    const double material = item("codigo_material").asFloat();

    // 3. The typed unit is the material's own, its sales product's or an equivalent one.
    {
        db::Query q;
        consulta(q, sqlRegraUnidade());
        q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
        q.paramByName(QStringLiteral("unidade_medida"))
            .setAsString(item("codigo_unidade_digitada_ret").asString());
        q.open();
        if (q.isEmpty())
            recusa(tr("Unidade medida inválida para o material informado !"), ui::MsgDlgType::Error,
                   nullptr);
    }

    // 4. Quantity in the material's own unit and its average cost.
    {
        db::Query q;
        consulta(q, sqlRegraConversao());
        q.paramByName(QStringLiteral("codigo_unidade_medida"))
            .setAsString(item("codigo_unidade_digitada_ret").asString());
        q.paramByName(QStringLiteral("quantidade"))
            .setAsFloat(item("quantidade_digitada_ret").asFloat());
        q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
        q.paramByName(QStringLiteral("data")).setAsDate(header("DATA").asDateTime().date());
        q.paramByName(QStringLiteral("empresa")).setAsFloat(header("CODIGO_EMPRESA").asFloat());
        q.open();
        // A unit the conversion does not know gives no quantity: issuing it would write a
        // zero issue for a positive quantity typed, so it is refused like a missing row.
        if (q.isEmpty() || q.fieldByName(QStringLiteral("quantidade_convertida")).isNull())
            recusa(tr("Unidade medida inválida para o material informado !"), ui::MsgDlgType::Error,
                   nullptr);
        // The typed quantity fits; in the material's own unit it may not (a box of 100).
        const QString principal = TF_Item_Requisicao_Novo::quantidadeNaoCabe(
            q.fieldByName(QStringLiteral("quantidade_convertida")).asFloat(),
            ie->Label_QuantidadePrincipal->caption());
        if (!principal.isEmpty())
            recusa(principal, ui::MsgDlgType::Warning, ie->DBEdit2);
        item("quantidade_retirada")
            .setValue(q.fieldByName(QStringLiteral("quantidade_convertida")).value());
        item("valor_unitario").setValue(q.fieldByName(QStringLiteral("custo_medio")).value());
    }

    // 5. Value and keys.
    if (item("valor_unitario").isNull())
        item("valor_saida").clear();
    else
        item("valor_saida")
            .setAsFloat(item("valor_unitario").asFloat() * item("quantidade_retirada").asFloat());
    item("ano_requisicao").setAsInteger(header("ano_requisicao").asInteger());
    item("numero_requisicao").setAsInteger(header("numero_requisicao").asInteger());

    // 6. A manual issue is requested, approved and issued in the same quantity.
    item("QUANTIDADE_REQUISITADA").setValue(item("QUANTIDADE_RETIRADA").value());
    item("QUANTIDADE_APROVADA").setValue(item("QUANTIDADE_RETIRADA").value());

    // 7. The movement type asks for an asset.
    if (ie->pnlEquipamento && !ie->pnlEquipamento->isHidden() && item("ID_BEM").isNull())
        recusa(tr("É obrigatório a escolha de um bem.!"), ui::MsgDlgType::Warning, ie->edtBem);

    // 8. Material.
    if (item("CODIGO_MATERIAL").isNull())
        recusa(tr("É obrigatório a escolha um Material.!"), ui::MsgDlgType::Warning, ie->DBEdit1);

    // 9. The user may requisition the material's group and family.
    {
        db::Query q;
        consulta(q, sqlRegraPermissao());
        q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
        q.open();
        if (q.isEmpty() || q.fieldByName(QStringLiteral("autoriza_requisicao")).isNull() ||
            q.fieldByName(QStringLiteral("autoriza_requisicao")).asFloat() != 1)
            recusa(tr("Operação não permitida. O usuário atual não possui permissão de "
                      "requisitar este produto !"),
                   ui::MsgDlgType::Error, ie->DBEdit1);
    }

    // 10. An active commitment (with the unified chart: the account's code).
    {
        db::Query q;
        consulta(q, sqlRegraEmpenhoAtivo());
        q.paramByName(QStringLiteral("empenho")).setAsFloat(item("codigo_empenho").asFloat());
        q.open();
        if (q.isEmpty())
            recusa(tr("Empenho inválido !"), ui::MsgDlgType::Error, nullptr);
    }

    // 11. The commitment of the material's group, if it has one.
    bool grupoTemEmpenho = false;
    {
        db::Query q;
        consulta(q, sqlRegraEmpenhoGrupo());
        q.paramByName(QStringLiteral("material")).setAsFloat(material);
        q.open();
        grupoTemEmpenho = !q.isEmpty() && !q.fieldByName(QStringLiteral("codigo_empenho")).isNull();
    }

    // 12. Without the unified chart and a group commitment: the commitment must be linked to
    // the material's group and family (and to the cost object, when there is one).
    if (!grupoTemEmpenho && ie->plano_contas_unificado == 0) {
        const bool comObjeto = !item("codigo_objeto_custo").isNull();
        db::Query q;
        consulta(q, sqlRegraEmpenhoObjetoCusto(comObjeto));
        if (comObjeto)
            q.paramByName(QStringLiteral("codigo_objeto_custo"))
                .setAsFloat(item("codigo_objeto_custo").asFloat());
        q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
        q.paramByName(QStringLiteral("codigo_empenho"))
            .setAsFloat(item("codigo_empenho").asFloat());
        q.open();
        if (q.isEmpty())
            recusa(tr("Empenho inválido para o material e objeto de custo informado !"),
                   ui::MsgDlgType::Error, nullptr);
    }

    // 13. With the unified chart: the account's cost-object rules and the account itself.
    if (ie->plano_contas_unificado == 1) {
        ie->verifica_conta_contabil(item("CODIGO_EMPENHO").asFloat());
        db::Query& conta = ie->Q_ContaContabil;
        if (conta.fieldByName(QStringLiteral("possui_objeto_custo")).asFloat() >= 1) {
            db::Query q;
            consulta(q, sqlRegraObjetoCustoConta());
            q.paramByName(QStringLiteral("codigo_conta_contabil"))
                .setAsFloat(conta.fieldByName(QStringLiteral("codigo_conta_contabil")).asFloat());
            q.paramByName(QStringLiteral("codigo_objeto_custo"))
                .setAsFloat(item("CODIGO_OBJETO_CUSTO").asFloat());
            q.open();
            if (q.isEmpty())
                recusa(tr("Objeto de Custo não permitido para esta Conta Contábil! Verificar "
                          "Tabela de Rateio! "),
                       ui::MsgDlgType::Error, nullptr);
        }
        if (!conta.isEmpty() &&
            !conta.fieldByName(QStringLiteral("possui_centro_custo")).isNull() &&
            conta.fieldByName(QStringLiteral("possui_centro_custo")).asFloat() == 0 &&
            !item("CODIGO_OBJETO_CUSTO").isNull())
            item("CODIGO_OBJETO_CUSTO").clear(); // the account takes no cost centre
        if (header("Requer_Objeto_Custo").asFloat() == 1 && item("CODIGO_OBJETO_CUSTO").isNull())
            recusa(tr("Atenção! Para este tipo de movimentação escolhida, é obrigatório "
                      "informar o Objeto de Custo!"),
                   ui::MsgDlgType::Error, nullptr);
        if (!item("CODIGO_EMPENHO").isNull()) {
            db::Query q;
            consulta(q, sqlRegraContaEmpresa());
            q.paramByName(QStringLiteral("CODIGO_EMPENHO"))
                .setAsFloat(item("CODIGO_EMPENHO").asFloat());
            q.paramByName(QStringLiteral("CODIGO_EMPRESA"))
                .setAsFloat(header("CODIGO_EMPRESA").asFloat());
            q.open();
            if (q.isEmpty())
                recusa(tr("Conta Contábil inválida, não pertencente á empresa ou não visível no "
                          "Módulo Financeiro! É necessário configurá-la no cadastro de Plano de "
                          "Contas! "),
                       ui::MsgDlgType::Error, nullptr);
        }
    }

    // 14. The warehouse, for the company selected in the browser (its routine shows its own
    // refusal).
    {
        TF_Requisicao_Material_Novo* b = browser_.data();
        const double empresa =
            b && b->Q_Empresa.active() && !b->Q_Empresa.isEmpty()
                ? b->Q_Empresa.fieldByName(QStringLiteral("codigo_empresa")).asFloat()
                : 0;
        const QString nome = ie->ValidaAlmoxarifado(item("CODIGO_ALMOXARIFADO").asFloat(), empresa,
                                                    item("CODIGO_MATERIAL").asFloat());
        item("Descricao Almoxarifado").setAsString(nome);
        if (nome.isEmpty())
            ui::Abort();
    }

    const bool novo = DataSet.state() == db::DatasetState::Insert;

    // 15. Stock, block and type: a new item, or a changed quantity.
    if (novo || alterado(item("QUANTIDADE_DIGITADA_RET"))) {
        {
            db::Query q;
            consulta(q, sqlRegraEstoque());
            bindEstoque(q, DataSet);
            q.open();
            // A changed item of a served requisition has issued its stored quantity from
            // this material and warehouse already: the balance counts that issue, which the
            // change gives back before it issues the new quantity.
            const double proprio = !novo && header("ATENDIDA").asFloat() == 1 &&
                                           !alterado(item("CODIGO_MATERIAL")) &&
                                           !alterado(item("CODIGO_ALMOXARIFADO"))
                                       ? item("QUANTIDADE_RETIRADA").oldValue().toDouble()
                                       : 0.0;
            const double disponivel =
                q.fieldByName(QStringLiteral("ESTOQUE_DISPONIVEL")).asFloat() + proprio;
            if (item("quantidade_requisitada").asFloat() > disponivel &&
                q.fieldByName(QStringLiteral("PERMITE_ESTOQUE_NEGATIVO")).asFloat() == 0)
                recusa(mensagemEstoqueInsuficiente(q, proprio), ui::MsgDlgType::Information,
                       nullptr);
        }
        {
            db::Query q;
            consulta(q, sqlRegraBloqueio());
            q.paramByName(QStringLiteral("codigo_material"))
                .setAsFloat(item("CODIGO_MATERIAL").asFloat());
            q.open();
            if (!q.isEmpty() &&
                q.fieldByName(QStringLiteral("tipo")).asString() == QLatin1String("B"))
                recusa(tr("Não é possível realizar esta operação com um material bloqueado !"),
                       ui::MsgDlgType::Error, nullptr);
        }
        {
            db::Query q;
            consulta(q, sqlRegraTipoMaterial());
            q.paramByName(QStringLiteral("codigo_material")).setAsFloat(material);
            q.open();
            if (q.isEmpty())
                recusa(tr("Código do Material inválido! "), ui::MsgDlgType::Error, nullptr);
        }
    }

    // 16. The material is registered in the warehouse: a new item, or a changed warehouse.
    if (novo || alterado(item("CODIGO_ALMOXARIFADO"))) {
        db::Query q;
        consulta(q, sqlRegraEstoqueAlmoxarifado());
        q.paramByName(QStringLiteral("CODIGO_MATERIAL"))
            .setAsFloat(item("CODIGO_MATERIAL").asFloat());
        q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO"))
            .setAsFloat(item("CODIGO_ALMOXARIFADO").asFloat());
        q.open();
        if (q.isEmpty())
            recusa(tr("ATENÇÃO: O almoxarifado informado não está cadastrado para este material, "
                      "verifique o cadastro de Materiais. !"),
                   ui::MsgDlgType::Error, nullptr);
    }
}

void TF_Requisicao_Material_Novo_Detalhe::bindEstoque(db::Query& q, const db::Query& item) {
    auto valor = [&item](const char* nome) {
        return item.fieldByName(QString::fromLatin1(nome)).asFloat();
    };
    q.paramByName(QStringLiteral("material")).setAsFloat(valor("CODIGO_MATERIAL"));
    q.paramByName(QStringLiteral("almoxarifado")).setAsFloat(valor("CODIGO_ALMOXARIFADO"));
    q.paramByName(QStringLiteral("ano_requisicao")).setAsFloat(valor("ano_requisicao"));
    q.paramByName(QStringLiteral("numero_requisicao")).setAsFloat(valor("numero_requisicao"));
}

QString TF_Requisicao_Material_Novo_Detalhe::mensagemEstoqueInsuficiente(const db::Query& estoque,
                                                                         double proprio) {
    const double fisico =
        estoque.fieldByName(QStringLiteral("ESTOQUE_MATERIAL")).asFloat() + proprio;
    const double disponivel =
        estoque.fieldByName(QStringLiteral("ESTOQUE_DISPONIVEL")).asFloat() + proprio;
    return tr("Quantidade de estoque insuficiente! (Saldo Estoque: %1; Reservado: %2; "
              "Disponível: %3)")
        .arg(quantidade(fisico), quantidade(fisico - disponivel), quantidade(disponivel));
}

// ---- Refusals of the write ---------------------------------------------------------------

void TF_Requisicao_Material_Novo_Detalhe::Q_Item_RequisicaoApplyError(
    db::Query& DataSet, const db::DatabaseError& Error) {
    // The stock guard refused the issue: another storekeeper took the stock after the check.
    // The same message as the check, with the figures as they are now (the apply's own
    // writes are already undone). The guard's text is the suite's own (it names the material
    // and warehouse it refused); the item's own fields stand in when it does not.
    if (Error.errorClass() == db::ErrorClass::StockRefused) {
        static const QRegularExpression estoque(
            QStringLiteral("ESTOQUE_INSUFICIENTE: material (\\S+), almoxarifado (\\S+),"));
        const QRegularExpressionMatch m = estoque.match(QString::fromUtf8(Error.what()));
        bool ok1 = false;
        bool ok2 = false;
        double material = m.hasMatch() ? m.captured(1).toDouble(&ok1) : 0;
        double almoxarifado = m.hasMatch() ? m.captured(2).toDouble(&ok2) : 0;
        if (!ok1 || !ok2) {
            material = DataSet.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat();
            almoxarifado = DataSet.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat();
        }
        db::Query q;
        q.sql().setLines(sqlRegraEstoque());
        q.paramByName(QStringLiteral("material")).setAsFloat(material);
        q.paramByName(QStringLiteral("almoxarifado")).setAsFloat(almoxarifado);
        q.paramByName(QStringLiteral("ano_requisicao"))
            .setAsFloat(DataSet.fieldByName(QStringLiteral("ANO_REQUISICAO")).asFloat());
        q.paramByName(QStringLiteral("numero_requisicao"))
            .setAsFloat(DataSet.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asFloat());
        q.open();
        ui::MessageDlg(mensagemEstoqueInsuficiente(q), ui::MsgDlgType::Information, ui::mbOK);
        ui::Abort();
    }

    // The item's key (requisition and material) is taken: by an item the list shows (the
    // storekeeper added the material before), or meanwhile by another storekeeper. The
    // embedded engine names the key's table, the server the table and its key.
    if (Error.errorClass() == db::ErrorClass::UniqueViolation &&
        Error.tableName() == "TAVRO_MAT.ITEM_REQUISICAO") {
        const double material = DataSet.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat();
        const int coluna = DataSet.fieldByName(QStringLiteral("CODIGO_MATERIAL")).index();
        bool naLista = false;
        for (int linha = 0; linha < DataSet.fetchedRowCount() && !naLista; ++linha)
            naLista = linha != DataSet.currentRow() &&
                      DataSet.rowValue(linha, coluna).toDouble() == material;
        if (naLista) {
            ui::MessageDlg(
                tr("O material %1 já consta da requisição %2/%3. Nada foi gravado; altere o "
                   "item existente ou informe outro material.")
                    .arg(
                        codigo(material),
                        codigo(DataSet.fieldByName(QStringLiteral("ANO_REQUISICAO")).asFloat()),
                        codigo(DataSet.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asFloat())),
                ui::MsgDlgType::Error, ui::mbOK);
            ui::Abort();
        }
        ui::MessageDlg(
            tr("O material %1 já consta da requisição %2/%3: outro usuário pode tê-lo incluído "
               "enquanto este item era digitado. Nada foi gravado; altere o item existente ou "
               "informe outro material.")
                .arg(codigo(DataSet.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat()),
                     codigo(DataSet.fieldByName(QStringLiteral("ANO_REQUISICAO")).asFloat()),
                     codigo(DataSet.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asFloat())),
            ui::MsgDlgType::Error, ui::mbOK);
        ui::Abort();
    }
}
