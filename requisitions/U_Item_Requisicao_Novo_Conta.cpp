// The charging fields of the item editor: the commitment, or with the unified chart of
// accounts the accounting account, the cost object and the asset; their exit steps and
// lookups, and verifica_conta_contabil, whose result the item save rules read too.
//
// With the unified chart the account decides the cost object: an account without cost
// centre takes none (cleared and locked), one with exactly one linked cost object takes
// that one (filled in and locked), one with several restricts the choice to them.

#include "requisitions/U_Item_Requisicao_Novo.h"

#include "platform/db/DisplayFormat.h"
#include "platform/db/SqlLiteral.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "session/U_Funcoes_Banco.h"

#include <QApplication>

#include <cmath>

// ---- Statements ------------------------------------------------------------------------

QStringList TF_Item_Requisicao_Novo::sqlObjCusto() {
    // Reads the cost object stored on the asset's own row. edtBemExit binds ID_BEM, the internal
    // key that sqlBem delivers, not the CODIGO_BEM the user types.
    return {
        QStringLiteral("SELECT /*PRG# 1706*/ E.CODIGO_OBJETO_CUSTO"),
        QStringLiteral("FROM TAVRO_FIS.BEM E"),
        QStringLiteral("WHERE E.ID_BEM = :ID_BEM"),
    };
}

// The text comes from the rules module, but its column names matter here: verifica_conta_contabil
// reads possui_centro_custo, possui_objeto_custo, codigo_objeto_custo and descricao from the row,
// and the cost object steps read codigo_conta_contabil. The parameters are codigo_empenho and
// codigo_empresa.
QStringList TF_Item_Requisicao_Novo::sqlContaContabil() {
    return rules::sqlContaContabil();
}

// Fetches just the active flag. A code without a row passes the test DBEdit6Exit makes with it and
// is left for the list of permitted codes to refuse.
QStringList TF_Item_Requisicao_Novo::sqlEmpenhoAtivo() {
    return {
        QStringLiteral("Select /*PRG# 1706*/ ativo from tavro_ger.empenho"),
        QStringLiteral("Where codigo_empenho = :codigo_empenho"),
    };
}

// Gathers the codes a material may be charged to from three sources: those linked to its group in
// grupo_objeto_empenho, the group's own commitment where permite_todas_contas_consumo is 0, and
// every active financial commitment where it is 1. UNION ALL keeps repeats, so a code that is both
// linked to the group and the group's own comes twice; a user of the list must test for presence,
// not for exactly one row. The placeholder :material stands once in each branch and must keep one
// spelling, since b_empenhoClick replaces it as text.
QStringList TF_Item_Requisicao_Novo::sqlEmpenhosPermitidos(bool unificado) {
    QStringList l{
        QStringLiteral("SELECT X.* FROM("),
        QString::fromUtf8("SELECT /*PRG# 1706*/ DISTINCT E.Descricao \"Descrição\", "
                          "Ge.CODIGO_EMPENHO \"Código\""),
        QStringLiteral("FROM TAVRO_MAT.GRUPO_OBJETO_EMPENHO Ge, TAVRO_GER.EMPENHO E, "
                       "tavro_mat.material m"),
        QStringLiteral("WHERE (Ge.CODIGO_EMPENHO = E.CODIGO_EMPENHO)"),
        QStringLiteral("AND ge.codigo_grupo = m.codigo_grupo"),
        QStringLiteral("AND m.codigo_familia = ge.codigo_familia"),
        QStringLiteral("and e.ativo = 1  and e.tipo_empenho_financeiro = 1"),
        QStringLiteral("AND m.codigo_material = :material"),
        QStringLiteral("UNION ALL"),
        QString::fromUtf8("SELECT DISTINCT E.Descricao \"Descrição\", E.CODIGO_EMPENHO "
                          "\"Código\""),
        QStringLiteral("FROM TAVRO_GER.EMPENHO E, tavro_mat.grupo g, tavro_mat.familia f, "
                       "tavro_mat.material m"),
        QStringLiteral("where e.codigo_empenho  = g.codigo_empenho"),
        QStringLiteral("AND f.codigo_familia  = m.codigo_familia"),
        QStringLiteral("and g.codigo_familia  = m.codigo_familia"),
        QStringLiteral("and g.codigo_grupo    = m.codigo_grupo"),
        QStringLiteral("And g.permite_todas_contas_consumo = 0"),
        QStringLiteral("and e.ativo = 1  and e.tipo_empenho_financeiro = 1"),
        QStringLiteral("and m.codigo_material = :material"),
        QStringLiteral("UNION ALL"),
        QString::fromUtf8("SELECT distinct p.descricao \"Descrição\", p.Codigo_Empenho "
                          "\"Código\""),
        QStringLiteral("FROM tavro_mat.grupo g, tavro_mat.material m, tavro_ger.empenho p"),
        QStringLiteral("WHERE g.codigo_familia = m.codigo_familia"),
        QStringLiteral("AND   g.codigo_grupo = m.codigo_grupo"),
        QStringLiteral("And   p.ativo = 1 and p.tipo_empenho_financeiro = 1"),
        QStringLiteral("And   g.permite_todas_contas_consumo = 1"),
        QStringLiteral("AND   m.codigo_material = :material"),
        QStringLiteral(")X"),
    };
    // The leading comma continues the FROM list after the derived table X; this works because the
    // three branches are wrapped in one. The join keeps a code that is also an account of the
    // company, or of a company that filial relates to it, and for which possui_filhos returns 0.
    // It brings in the parameter :codigo_empresa, which the callers supply under the same flag.
    if (unificado)
        l << QStringLiteral(",tavro_fis.conta_contabil cc")
          << QString::fromUtf8("WHERE x.\"Código\" = cc.conta")
          << QStringLiteral("AND ((cc.codigo_empresa = :codigo_empresa) OR")
          << QStringLiteral("(       codigo_empresa IN (SELECT e.codigo_empresa")
          << QStringLiteral("FROM tavro_fis.filial e")
          << QStringLiteral("WHERE e.codigo_empresa_filial = :codigo_empresa )))")
          << QStringLiteral("AND tavro_fis.pkg_conta_contabil.possui_filhos(cc.codigo_conta_"
                            "contabil) = 0");
    // Without the unified chart the statement ends at X, with no WHERE of its own, and needs the
    // material alone.
    return l;
}

// An asset is found either as fleet equipment, with its plate and active flag, or as an industrial
// object. The second branch supplies a constant 'A' and an empty plate so that both have the same
// columns; an industrial object therefore passes the active test in edtBemExit.
QStringList TF_Item_Requisicao_Novo::sqlBem() {
    return {
        QStringLiteral("SELECT E.DESCRICAO"),
        QStringLiteral(",E.ID_BEM"),
        QStringLiteral(",EF.NUMERO_PLACA"),
        QStringLiteral(",EF.ATIVO_INATIVO"),
        QStringLiteral("FROM TAVRO_FIS.BEM         E"),
        QStringLiteral(",TAVRO_FRO.EQUIPAMENTO EF"),
        QStringLiteral("WHERE E.ID_BEM = EF.ID_BEM"),
        QStringLiteral("AND E.CODIGO_BEM = :CODIGO_BEM"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT E.DESCRICAO"),
        QStringLiteral(",E.ID_BEM"),
        QStringLiteral(",'' NUMERO_PLACA"),
        QStringLiteral(",'A' ATIVO_INATIVO"),
        QStringLiteral("FROM TAVRO_FIS.BEM              E"),
        QStringLiteral(",TAVRO_MAN.OBJETO_INDUSTRIA OI"),
        QStringLiteral("WHERE E.ID_BEM = OI.ID_BEM"),
        QStringLiteral("AND E.CODIGO_BEM = :CODIGO_BEM"),
    };
}

// Offers the same two kinds of asset that sqlBem finds, with inactive fleet equipment left out.
// The search word is compared with the description already cut to 40 characters, because the
// filter stands outside the union. The code must stay the second column: b_equipamentoClick asks
// for ResultField 2.
QStringList TF_Item_Requisicao_Novo::sqlPesquisaBem() {
    return {
        QStringLiteral("SELECT /*PRG# 5049*/ *"),
        QStringLiteral("FROM ("),
        QString::fromUtf8("SELECT substr(E.DESCRICAO,1,40) \"Descrição\","),
        QString::fromUtf8("E.CODIGO_BEM \"Código\","),
        QStringLiteral("EF.NUMERO_PLACA \"Placa\""),
        QStringLiteral("FROM TAVRO_FIS.BEM E"),
        QStringLiteral(",TAVRO_FRO.EQUIPAMENTO EF"),
        QStringLiteral("WHERE E.ID_BEM = EF.ID_BEM"),
        QStringLiteral("AND EF.ATIVO_INATIVO = 'A'"),
        QStringLiteral("UNION ALL"),
        QString::fromUtf8("SELECT substr(E.DESCRICAO,1,40) \"Descrição\","),
        QString::fromUtf8("E.CODIGO_BEM \"Código\","),
        QStringLiteral("'' \"Placa\""),
        QStringLiteral("FROM TAVRO_FIS.BEM E"),
        QStringLiteral(",TAVRO_MAN.OBJETO_INDUSTRIA OI"),
        QStringLiteral("WHERE E.ID_BEM = OI.ID_BEM"),
        QString::fromUtf8(")WHERE \"Descrição\" like :wordsearch order by 1"),
    };
}

// The requester condition of the cost object's exit step (parameters) and lookup (the
// codes written in as numbers): with the payroll, any employee record of the same person in
// the requisition's company.
static QStringList condicaoRequisitante(bool folha) {
    // Without the payroll the cost object must be linked to the very employee code in the
    // requisition's header.
    if (!folha)
        return {QStringLiteral(
            "AND OBJETO_CUSTO_FUNCIONARIO.CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO")};
    // The inner select turns the requester's code into the person (ID_ENTIDADE), the outer one
    // turns the person into the record held in the requisition's company. For example, if employee
    // 10 belongs to person 500 and that person is employee 25 in the requisition's company, the
    // links of employee 25 count.
    return {
        QStringLiteral("AND OBJETO_CUSTO_FUNCIONARIO.CODIGO_FUNCIONARIO ="),
        QStringLiteral("(SELECT FU.CODIGO_FUNCIONARIO"),
        QStringLiteral("FROM TAVRO_RH.FUNCIONARIO FU,"),
        QStringLiteral("(SELECT DISTINCT F.ID_ENTIDADE"),
        QStringLiteral("FROM TAVRO_RH.FUNCIONARIO F"),
        QStringLiteral("WHERE F.CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO) T"),
        QStringLiteral("WHERE T.ID_ENTIDADE = FU.ID_ENTIDADE"),
        QStringLiteral("AND FU.CODIGO_EMPRESA = :CODIGO_EMPRESA)"),
    };
}

// Both codes are joined to the text as they stand, so the caller must pass finished SQL numbers,
// as b_objeto_custoClick does through db::sqlNumber. The company is used with the payroll alone.
static QStringList condicaoRequisitantePesquisa(bool folha, const QString& funcionario,
                                                const QString& empresa) {
    if (!folha)
        return {QStringLiteral("and objeto_custo_funcionario.codigo_funcionario =") + funcionario};
    return {
        QStringLiteral("AND OBJETO_CUSTO_FUNCIONARIO.CODIGO_FUNCIONARIO ="),
        QStringLiteral("(SELECT FU.CODIGO_FUNCIONARIO"),
        QStringLiteral("FROM TAVRO_RH.FUNCIONARIO FU,"),
        QStringLiteral("(SELECT DISTINCT F.ID_ENTIDADE"),
        QStringLiteral("FROM TAVRO_RH.FUNCIONARIO F"),
        QStringLiteral("WHERE F.CODIGO_FUNCIONARIO =") + funcionario,
        QStringLiteral(") T"),
        QStringLiteral("WHERE T.ID_ENTIDADE = FU.ID_ENTIDADE"),
        QStringLiteral("AND FU.CODIGO_EMPRESA =") + empresa,
        QStringLiteral(")"),
    };
}

// Assembles the check that DBEdit3Exit runs on a cost object. The flags decide which parameters
// exist: CODIGO_OBJETO_CUSTO and CODIGO_FUNCIONARIO in every form, CODIGO_EMPRESA with folha,
// CODIGO_CONTA_CONTABIL with unificado and porConta together, codigo_material and codigo_empenho
// without unificado. The bindings in DBEdit3Exit follow the same conditions, so a change to one
// needs the matching change in the other.
QStringList TF_Item_Requisicao_Novo::sqlObjetoCusto(bool unificado, bool porConta, bool folha) {
    QStringList l{
        QStringLiteral("SELECT OBJETO_CUSTO.DESCRICAO"),
        QStringLiteral(",      OBJETO_CUSTO.ATIVO"),
        QStringLiteral("FROM TAVRO_GER.OBJETO_CUSTO"),
        QStringLiteral(",    TAVRO_GER.OBJETO_CUSTO_FUNCIONARIO"),
        QStringLiteral("WHERE OBJETO_CUSTO.CODIGO_OBJETO_CUSTO            = "
                       "OBJETO_CUSTO_FUNCIONARIO.CODIGO_OBJETO_CUSTO"),
        QStringLiteral("AND OBJETO_CUSTO.CODIGO_OBJETO_CUSTO            = :CODIGO_OBJETO_CUSTO"),
    };
    l << condicaoRequisitante(folha);
    l << QStringLiteral("AND OBJETO_CUSTO.ATIVO = 1");
    if (unificado) {
        // With the unified chart and no restricting account, the active cost objects linked to the
        // requester all qualify; material and commitment play no part.
        if (porConta)
            l << QStringLiteral("AND EXISTS (SELECT 1")
              << QStringLiteral("FROM TAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO")
              << QStringLiteral("WHERE CO.CODIGO_OBJETO_CUSTO   = OBJETO_CUSTO.CODIGO_OBJETO_CUSTO")
              << QStringLiteral("AND CO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL)");
    } else {
        // Without the unified chart the link runs through the material's group and the commitment
        // instead of an account.
        l << sqlGrupoObjetoEmpenho();
    }
    return l;
}

// A fragment, not a whole statement: it refers to objeto_custo of the query it is appended to, so
// that table must appear there under its own name and not under an alias. The check and the lookup
// both append it, which keeps their restriction identical.
QStringList TF_Item_Requisicao_Novo::sqlGrupoObjetoEmpenho() {
    return {
        QStringLiteral("AND EXISTS (SELECT 1"),
        QStringLiteral("FROM tavro_mat.grupo_objeto_empenho g"),
        QStringLiteral(",    tavro_mat.material m"),
        QStringLiteral("WHERE g.codigo_objeto_custo = objeto_custo.codigo_objeto_custo"),
        QStringLiteral("AND g.codigo_familia      = m.codigo_familia"),
        QStringLiteral("AND g.codigo_grupo        = m.codigo_grupo"),
        QStringLiteral("AND m.codigo_material     = :codigo_material"),
        QStringLiteral("AND g.codigo_empenho      = :codigo_empenho)"),
    };
}

// Repeats the conditions of sqlObjetoCusto, so that the list offers what DBEdit3Exit will accept;
// the two must change together. It differs in taking the requester and company as text inside the
// statement and in filtering the description by :WordSearch. The code is the second column, as
// b_objeto_custoClick expects.
QStringList TF_Item_Requisicao_Novo::sqlPesquisaObjetoCusto(bool unificado, bool porConta,
                                                            bool folha, const QString& funcionario,
                                                            const QString& empresa) {
    QStringList l{
        QString::fromUtf8("Select /*PRG# 1706*/ Objeto_Custo.descricao \"Descrição\", "
                          "Objeto_Custo.codigo_objeto_custo \"Código\""),
        QStringLiteral("from TAVRO_GER.Objeto_Custo, TAVRO_GER.OBJETO_CUSTO_FUNCIONARIO"),
        QStringLiteral("Where objeto_custo.codigo_objeto_custo = "
                       "objeto_custo_funcionario.codigo_objeto_custo"),
    };
    l << condicaoRequisitantePesquisa(folha, funcionario, empresa);
    l << QStringLiteral("and Objeto_Custo.descricao like :WordSearch")
      << QStringLiteral("and Objeto_Custo.Ativo = 1");
    if (unificado) {
        if (porConta)
            l << QStringLiteral(
                     "AND exists (select 1 from tavro_fis.conta_contabil_objeto_custo co")
              << QStringLiteral("where co.codigo_objeto_custo = objeto_custo.codigo_objeto_custo")
              << QStringLiteral("and co.codigo_conta_contabil = :codigo_conta_contabil)");
    } else {
        l << sqlGrupoObjetoEmpenho();
    }
    return l;
}

// ---- Wiring --------------------------------------------------------------------------------

void TF_Item_Requisicao_Novo::ligaEncargos() {
    // The statements must be in place before the first call of verifica_conta_contabil or
    // edtBemExit, because both go straight to binding parameters on these queries.
    Q_ObjCusto.setName(QStringLiteral("Q_ObjCusto"));
    Q_ObjCusto.sql().setLines(sqlObjCusto());
    Q_ContaContabil.setName(QStringLiteral("Q_ContaContabil"));
    Q_ContaContabil.sql().setLines(sqlContaContabil());

    // These handlers run when the user leaves a field. The lookup buttons call the same exit
    // methods directly after writing a code, so both ways of entry go through one set of checks.
    DBEdit6->onExit = [this](QObject* s) { DBEdit6Exit(s); };
    DBEdit3->onExit = [this](QObject* s) { DBEdit3Exit(s); };
    edtBem->onExit = [this](QObject* s) { edtBemExit(s); };
    b_empenho->onClick = [this](QObject* s) { b_empenhoClick(s); };
    b_objeto_custo->onClick = [this](QObject* s) { b_objeto_custoClick(s); };
    b_equipamento->onClick = [this](QObject* s) { b_equipamentoClick(s); };
}

void TF_Item_Requisicao_Novo::abreEncargos() {
    // The cost object's lock of an earlier item's account does not carry over; a changed
    // item with the unified chart gets its own account's rule at once.
    travaObjetoCusto(false);
    // The order matters: verifica_conta_contabil may lock the cost object again, and unlocking
    // after it would undo the account's rule. An item being inserted is skipped; its rule is
    // applied when an account is entered.
    if (MainTable && MainTable->state() == db::DatasetState::Edit && plano_contas_unificado == 1)
        verifica_conta_contabil(MainTable->fieldByName(QStringLiteral("CODIGO_EMPENHO")).asFloat());
}

// Keeps the lookup button, the read-only state and the colour in step. It touches the controls
// alone; the value of the field is changed by verifica_conta_contabil.
void TF_Item_Requisicao_Novo::travaObjetoCusto(bool travado) {
    b_objeto_custo->setEnabled(!travado);
    DBEdit3->setReadOnly(travado);
    ui::setColor(DBEdit3, travado ? ui::lockedFieldColor() : ui::openFieldColor());
}

// ---- verifica_conta_contabil ---------------------------------------------------------------

void TF_Item_Requisicao_Novo::verifica_conta_contabil(double codigo_empenho) {
    // The query is closed before it is bound again and is left open on return. DBEdit3Exit and
    // b_objeto_custoClick read the number of linked cost objects and the account code from it, so
    // they must call this method first for the item's present commitment.
    Q_ContaContabil.close();
    Q_ContaContabil.paramByName(QStringLiteral("codigo_empenho")).setAsFloat(codigo_empenho);
    Q_ContaContabil.paramByName(QStringLiteral("codigo_empresa"))
        .setAsFloat(valorCabecalho("CODIGO_EMPRESA").toDouble());
    Q_ContaContabil.open();
    // Returning here, after the query is open, still leaves the account's row available to readers
    // when there is no item to write to.
    if (!MainTable)
        return;
    // The field writes below need the item in an editing state; an item that is merely being shown
    // is switched to edit first.
    if (!itemEmEdicao())
        MainTable->edit();

    rules::ContaContabil conta;
    conta.encontrada = !Q_ContaContabil.isEmpty();
    // The cost centre flag is handed over as the raw value, so the rule can tell null from 0,
    // while the number of linked cost objects is handed over as a number.
    conta.possuiCentroCusto =
        Q_ContaContabil.fieldByName(QStringLiteral("possui_centro_custo")).value();
    conta.possuiObjetoCusto =
        Q_ContaContabil.fieldByName(QStringLiteral("possui_objeto_custo")).asFloat();
    const rules::RegraObjetoCusto regra = rules::regraObjetoCusto(conta);
    db::Field& objeto = MainTable->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    db::Field& descricao = MainTable->fieldByName(QString::fromUtf8("Descrição Objeto Custo"));
    // Replaces whatever cost object was typed, code and description together, so that the name on
    // screen cannot belong to another code.
    if (regra == rules::RegraObjetoCusto::Preenche) {
        objeto.setValue(Q_ContaContabil.fieldByName(QStringLiteral("codigo_objeto_custo")).value());
        descricao.setValue(Q_ContaContabil.fieldByName(QStringLiteral("descricao")).value());
    } else if (regra == rules::RegraObjetoCusto::Limpa) {
        // DBEdit3Exit relies on this clearing: after its call it tests the field for null to learn
        // that there is nothing left to check.
        objeto.clear();
        descricao.clear();
    }
    // Runs for every outcome, including the free one, because that is what lifts a lock left by
    // the previous account.
    mostraRegraObjetoCusto(regra);
}

void TF_Item_Requisicao_Novo::mostraRegraObjetoCusto(rules::RegraObjetoCusto regra) {
    // Both the filled-in and the cleared outcome lock the field. The test is against Livre alone,
    // so a further value added to the enumeration would lock it as well.
    travaObjetoCusto(regra != rules::RegraObjetoCusto::Livre);
}

// ---- Commitment or account ---------------------------------------------------------------

void TF_Item_Requisicao_Novo::DBEdit6Exit(QObject*) {
    // An empty commitment is not judged here, which lets the user pass through the field.
    if (DBEdit6->text().trimmed().isEmpty() || !itemEmEdicao())
        return;
    db::Query& it = *MainTable;
    // The field supplies the code for the description, the active test and the account rule; the
    // text of the control is used further down for the comparison with the permitted codes.
    const QVariant empenho = it.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value();
    it.fieldByName(QStringLiteral("DESCRICAO_EMPENHO"))
        .setValue(BuscaValor(QStringLiteral("tavro_ger.empenho"), QStringLiteral("descricao"),
                             QStringLiteral("codigo_empenho"), QString(), empenho));
    const bool unificado = plano_contas_unificado == 1;
    const QString nomeCampo = unificado ? tr("Conta Contábil") : tr("Empenho");
    // Shared ending of both refusals. The code after a call to it assumes the check has passed, so
    // it must not return: ui::Abort ends the exit step. Focus goes back to the field just when the
    // field can take it.
    auto recusa = [this](const QString& texto) {
        ui::MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK);
        if (ui::canTakeFocus(DBEdit6))
            setActiveControl(DBEdit6);
        ui::Abort();
    };

    {
        // The block limits the life of this query, so the name q is free again for the list below.
        db::Query q;
        q.sql().setLines(sqlEmpenhoAtivo());
        q.paramByName(QStringLiteral("codigo_empenho")).setAsFloat(empenho.toDouble());
        q.open();
        if (!q.isEmpty() && q.fieldByName(QStringLiteral("ativo")).asFloat() == 0)
            recusa(tr("Empenho Desativado!!"));
    }

    // Brings the account's row and the cost object's lock in line with the new code before the
    // list is read; a refusal further down does not take that back.
    if (unificado)
        verifica_conta_contabil(empenho.toDouble());

    db::Query q;
    q.sql().setLines(sqlEmpenhosPermitidos(unificado));
    q.paramByName(QStringLiteral("material")).setAsString(DBEdit1->text().trimmed());
    // The company goes as the text of its number; a header without one binds NULL, never
    // the word "NULL" as a text.
    if (unificado)
        q.paramByName(QStringLiteral("codigo_empresa"))
            .setAsString(db::numberText(valorCabecalho("CODIGO_EMPRESA")));
    q.open();
    // The comparison is made on numbers, not on text, so the way the code was written does not
    // matter. Text that is not a number skips the loop, leaves achados at 0 and is refused like an
    // unknown code.
    double digitado = 0;
    const bool numero = db::parseNumber(DBEdit6->text().trimmed(), digitado);
    int achados = 0;
    if (numero)
        for (q.first(); !q.eof(); q.next())
            if (q.fieldByName(QString::fromUtf8("Código")).asFloat() == digitado)
                ++achados;
    // Zero is the one count that refuses. A code listed by two branches of the union gives 2 and
    // is accepted just as 1 is.
    if (achados == 0)
        recusa(nomeCampo + tr(" não cadastrado ou não permitido para o usuário!"));
}

void TF_Item_Requisicao_Novo::b_empenhoClick(QObject* Sender) {
    if (!F_PesquisaGlobal2 || !itemEmEdicao())
        return;
    setActiveControl(DBEdit6);
    const bool unificado = plano_contas_unificado == 1;
    // The dialog is given finished text here, so the placeholders are replaced by numbers instead
    // of being bound. QString::replace changes every occurrence and respects case: for material
    // 123 all three branches read "m.codigo_material = 123", while the table name
    // tavro_mat.material, which has no colon, stays untouched.
    QString sql = sqlEmpenhosPermitidos(unificado).join(QLatin1Char('\n'));
    sql.replace(QStringLiteral(":material"),
                db::sqlNumber(MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).value()));
    if (unificado)
        sql.replace(QStringLiteral(":codigo_empresa"),
                    db::sqlNumber(valorCabecalho("CODIGO_EMPRESA")));
    const QVariant codigo = F_PesquisaGlobal2->Open(sql, 2, 1, 1, pgWordSearch);
    // Closing the dialog without a choice leaves the item as it was.
    if (!db::hasValue(codigo))
        return;
    MainTable->fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(codigo);
    // Writing the field from code does not leave the control, so the exit step is called by hand.
    // It reads the text of DBEdit6 and therefore counts on the field's new value having reached
    // the control.
    DBEdit6Exit(Sender);
}

// ---- Cost object -----------------------------------------------------------------------------

void TF_Item_Requisicao_Novo::DBEdit3Exit(QObject*) {
    if (!itemEmEdicao())
        return;
    db::Query& it = *MainTable;
    db::Field& objeto = it.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    db::Field& descricao = it.fieldByName(QString::fromUtf8("Descrição Objeto Custo"));
    // An emptied code must not keep the name of the former cost object beside it, so the
    // description is cleared too and nothing is checked.
    if (objeto.isNull()) {
        objeto.clear();
        descricao.clear();
        return;
    }
    // Going back to the fields the cost object depends on (the commitment, the material,
    // the warehouse, the asset) is never refused: the check runs when the cost object is
    // left forwards or the item is saved. Nor is a cost object judged before there is a
    // commitment to judge it by (an asset proposes one first); the save refuses an item
    // without a commitment.
    const QWidget* destino = QApplication::focusWidget();
    // The widget that now holds the focus tells where the user is going. When none has it, the
    // pointer is null, matches no field in the list, and the check runs.
    for (const QWidget* anterior :
         std::initializer_list<const QWidget*>{DBEdit6, DBEdit1, DBEdit4, edtBem})
        if (destino == anterior)
            return;
    if (it.fieldByName(QStringLiteral("CODIGO_EMPENHO")).isNull())
        return;
    const bool unificado = plano_contas_unificado == 1;
    if (unificado) {
        // Refreshes Q_ContaContabil for the item's present commitment, since the lines below read
        // the account from it. When the rule is to fill in, it also replaces the typed cost object
        // before that is checked.
        verifica_conta_contabil(it.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asFloat());
        // An account without cost centre has just cleared it: nothing is left to check.
        if (objeto.isNull())
            return;
    }
    // The account narrows the choice from two linked cost objects upwards: with 3 linked, the
    // statement gains its EXISTS condition on the account; with 0 or 1 it has none.
    const bool porConta =
        unificado &&
        Q_ContaContabil.fieldByName(QStringLiteral("possui_objeto_custo")).asFloat() > 1;
    const bool folha = usaFolhaPagamento();

    db::Query q;
    q.sql().setLines(sqlObjetoCusto(unificado, porConta, folha));
    q.paramByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(objeto.asFloat());
    q.paramByName(QStringLiteral("CODIGO_FUNCIONARIO"))
        .setAsFloat(valorCabecalho("CODIGO_FUNCIONARIO").toDouble());
    // From here on a parameter is bound under the same flag that put it into the statement in
    // sqlObjetoCusto.
    if (folha)
        q.paramByName(QStringLiteral("CODIGO_EMPRESA"))
            .setAsInteger(valorCabecalho("CODIGO_EMPRESA").toLongLong());
    if (porConta)
        q.paramByName(QStringLiteral("CODIGO_CONTA_CONTABIL"))
            .setAsFloat(
                Q_ContaContabil.fieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).asFloat());
    if (!unificado) {
        q.paramByName(QStringLiteral("codigo_material"))
            .setAsFloat(it.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat());
        q.paramByName(QStringLiteral("codigo_empenho"))
            .setAsFloat(it.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asFloat());
    }
    q.open();
    // No row covers several causes at once: not linked to the requester, inactive, or outside the
    // account's or group's links. The typed code stays in the field so that it can be corrected.
    if (q.isEmpty()) {
        ui::MessageDlg(unificado ? tr("Objeto de Custo não localizado ou não Ativo no Cadastro de "
                                      "Funcionário \"Objetos de Custo\"")
                                 : tr("Objeto de Custo não localizado ou não Ativo Grupo Objeto "
                                      "Empenho Material"),
                       ui::MsgDlgType::Warning, ui::mbOK);
        if (ui::canTakeFocus(DBEdit3))
            setActiveControl(DBEdit3);
        ui::Abort();
    }
    // Reached after a successful check, so the description shown comes from the row that was
    // accepted.
    descricao.setValue(q.fieldByName(QStringLiteral("DESCRICAO")).value());
}

void TF_Item_Requisicao_Novo::b_objeto_custoClick(QObject* Sender) {
    if (!F_PesquisaGlobal || !itemEmEdicao())
        return;
    db::Query& it = *MainTable;
    const bool unificado = plano_contas_unificado == 1;
    // The lookup needs the same fresh account row as the exit step, because porConta and the
    // account code below are taken from it.
    if (unificado)
        verifica_conta_contabil(it.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asFloat());
    const bool porConta =
        unificado &&
        Q_ContaContabil.fieldByName(QStringLiteral("possui_objeto_custo")).asFloat() > 1;
    // The dialog and its query are shared with the asset, material and unit lookups. Each of them
    // sets the statement, ResultField and WordSearch again before opening and cannot count on what
    // the last one left.
    db::Query& dq = F_PesquisaGlobal->Query;
    dq.sql().clear();
    dq.sql().setLines(sqlPesquisaObjetoCusto(unificado, porConta, usaFolhaPagamento(),
                                             db::sqlNumber(valorCabecalho("CODIGO_FUNCIONARIO")),
                                             db::sqlNumber(valorCabecalho("CODIGO_EMPRESA"))));
    if (porConta)
        dq.paramByName(QStringLiteral("codigo_conta_contabil"))
            .setAsFloat(
                Q_ContaContabil.fieldByName(QStringLiteral("codigo_conta_contabil")).asFloat());
    if (!unificado) {
        // An item without commitment or material lists nothing.
        auto liga = [&dq, &it](const char* param, const char* campo) {
            const db::Field& f = it.fieldByName(QString::fromLatin1(campo));
            // In SQL a comparison with NULL is not true for any row, so the empty value has to be
            // bound as NULL and not as 0.
            if (f.isNull())
                dq.paramByName(QString::fromLatin1(param)).clear();
            else
                dq.paramByName(QString::fromLatin1(param)).setAsFloat(f.asFloat());
        };
        liga("codigo_material", "CODIGO_MATERIAL");
        liga("codigo_empenho", "CODIGO_EMPENHO");
    }
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant codigo = F_PesquisaGlobal->Open();
    if (!db::hasValue(codigo))
        return;
    it.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(codigo);
    // The chosen code goes through the same check as a typed one, which also fetches its
    // description.
    DBEdit3Exit(Sender);
}

// An unset, empty or non-numeric setting counts as using the payroll: "0" gives false, while "1",
// "S" or no value gives true. The result decides both the requester condition and whether
// CODIGO_EMPRESA is a parameter of the check.
bool TF_Item_Requisicao_Novo::usaFolhaPagamento() {
    const QVariant v = GetConfiguracao(QStringLiteral("UTILIZA_FOLHA_PAGAMENTO"));
    bool ok = false;
    const double n = v.toDouble(&ok);
    // Only an explicit 0 matches the requester's own record; any other value, or none,
    // matches every record of the same person in the company.
    return !(db::hasValue(v) && ok && n == 0);
}

// ---- Asset ---------------------------------------------------------------------------------

void TF_Item_Requisicao_Novo::edtBemExit(QObject* Sender) {
    if (!itemEmEdicao())
        return;
    db::Query& it = *MainTable;
    db::Field& idBem = it.fieldByName(QStringLiteral("ID_BEM"));
    db::Field& descricaoBem = it.fieldByName(QStringLiteral("DESCRICAO_BEM"));
    const double codigoBem = it.fieldByName(QStringLiteral("CODIGO_BEM")).asFloat();
    if (codigoBem == 0) {
        // No asset: its description goes; the item keeps the cost object it has.
        idBem.clear();
        descricaoBem.clear();
        return;
    }
    {
        db::Query q;
        q.sql().setLines(sqlBem());
        q.paramByName(QStringLiteral("CODIGO_BEM")).setAsFloat(codigoBem);
        q.open();
        // The asset's key and description are removed before the step is aborted, so the item does
        // not stay tied to the asset found earlier. The typed code itself is kept. As nothing
        // after the call may run, the next test can read the row without asking again whether
        // there is one.
        auto recusa = [&](const QString& texto) {
            ui::MessageDlg(texto, ui::MsgDlgType::Error, ui::mbOK);
            idBem.clear();
            descricaoBem.clear();
            ui::Abort();
        };
        if (q.isEmpty())
            recusa(tr("ATENÇÃO: O Bem não foi localizado !"));
        // Anything but exactly "A" is refused. Since the industrial branch of sqlBem supplies a
        // constant "A", it is fleet equipment that can fail here.
        if (q.fieldByName(QStringLiteral("ATIVO_INATIVO")).asString() != QLatin1String("A"))
            recusa(tr("ATENÇÃO: O Bem encontra-se Inativo no sistema. Verifique!"));
        idBem.setValue(q.fieldByName(QStringLiteral("ID_BEM")).value());
        descricaoBem.setValue(q.fieldByName(QStringLiteral("DESCRICAO")).value());
    }
    // The asset's cost object replaces the item's and is checked like a typed one.
    Q_ObjCusto.close();
    // Uses the key written to the item just above, so the asset must be accepted and stored before
    // its cost object is read.
    Q_ObjCusto.paramByName(QStringLiteral("ID_BEM")).setAsFloat(idBem.asFloat());
    Q_ObjCusto.open();
    it.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))
        .setValue(Q_ObjCusto.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value());
    // An asset without a cost object leaves the field null, and the step then just clears the
    // description. While edtBem or another field the cost object depends on has the focus, the
    // check itself waits until the cost object is left or the item saved.
    DBEdit3Exit(Sender);
}

void TF_Item_Requisicao_Novo::b_equipamentoClick(QObject* Sender) {
    if (!F_PesquisaGlobal || !itemEmEdicao())
        return;
    setActiveControl(edtBem);
    F_PesquisaGlobal->Query.sql().clear();
    F_PesquisaGlobal->Query.sql().setLines(sqlPesquisaBem());
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant codigo = F_PesquisaGlobal->Open();
    if (!db::hasValue(codigo))
        return;
    // The lookup returns the visible asset code; edtBemExit then finds the internal key, the
    // description and the cost object from it.
    MainTable->fieldByName(QStringLiteral("CODIGO_BEM")).setValue(codigo);
    edtBemExit(Sender);
}
