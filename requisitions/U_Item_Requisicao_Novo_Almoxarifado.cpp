// The warehouse of an item: proposed from the material and the company, looked up, checked
// when typed, validated (also by the item save rules), and carried over by "Novo".

#include "requisitions/U_Item_Requisicao_Novo.h"

#include "platform/db/SqlLiteral.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "requisitions/rules/WarehouseRules.h"
#include "search/C_PesquisaGlobal.h"
#include "session/U_Funcoes_Banco.h"


// Entry for callers that have not read the material's own warehouse: the null pointer makes
// propoeAlmoxarifado look it up in the material table.
void TF_Item_Requisicao_Novo::verificaAlmoxarifado(double Material, double Empresa) {
    propoeAlmoxarifado(Material, Empresa, nullptr);
}

// Prefers the material's own warehouse when it belongs to Empresa, else takes the company's
// central one. If the material's warehouse 12 belongs to company 3, Empresa 3 proposes 12, while
// Empresa 5 proposes the warehouse of company 5 with CENTRAL = 1. Nothing happens outside an edit
// or once setouAlmoxarifado is set, so a warehouse carried over by "Novo" is not replaced when the
// next material is entered.
void TF_Item_Requisicao_Novo::propoeAlmoxarifado(double Material, double Empresa,
                                                 const QVariant* almoxarifadoMaterial) {
    if (setouAlmoxarifado || !itemEmEdicao())
        return;
    const QString tabelaAlmoxarifado = QStringLiteral("TAVRO_MAT.ALMOXARIFADO");
    // A null pointer and a pointer to an empty value differ: the first means "not read yet" and
    // costs a query, the second means the material has no warehouse of its own and leads straight
    // to the central one.
    const QVariant proprio =
        almoxarifadoMaterial
            ? *almoxarifadoMaterial
            : BuscaValor(QStringLiteral("TAVRO_MAT.MATERIAL"),
                         QStringLiteral("CODIGO_ALMOXARIFADO"), QStringLiteral("CODIGO_MATERIAL"),
                         QString(), QVariant(Material));
    // Stays false when the material has no warehouse or that warehouse has no company on record;
    // both cases fall back to the central warehouse.
    bool daEmpresa = false;
    if (db::hasValue(proprio)) {
        const QVariant empresa =
            BuscaValor(tabelaAlmoxarifado, QStringLiteral("CODIGO_EMPRESA"),
                       QStringLiteral("CODIGO_ALMOXARIFADO"), QString(), proprio);
        daEmpresa = db::hasValue(empresa) && empresa.toDouble() == Empresa;
    }
    if (daEmpresa)
        codigoAlmoxarifado = proprio;
    else
        codigoAlmoxarifado = BuscaValor(tabelaAlmoxarifado, QStringLiteral("CODIGO_ALMOXARIFADO"),
                                        QStringLiteral("CODIGO_EMPRESA"),
                                        QStringLiteral("CENTRAL = 1"), QVariant(Empresa));

    // Neither source gave a warehouse: the user is told, and the item keeps the warehouse fields
    // it had.
    if (!db::hasValue(codigoAlmoxarifado)) {
        ui::MessageDlg(tr("Este material não possui almoxarifado cadastrado para a empresa %1!")
                           .arg(db::numberText(valorCabecalho("CODIGO_EMPRESA"))),
                       ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    // The name is read before either item field is written, so that code and description are set
    // together from the same warehouse.
    db::Query q;
    q.sql().setLines(sqlNomeAlmoxarifado());
    q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setAsFloat(codigoAlmoxarifado.toDouble());
    q.open();
    if (q.isEmpty()) {
        ui::MessageDlg(tr("Este material não possui almoxarifado cadastrado!"),
                       ui::MsgDlgType::Error, ui::mbOK);
        ui::Abort();
    }
    MainTable->fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO"))
        .setAsFloat(codigoAlmoxarifado.toDouble());
    MainTable->fieldByName(QStringLiteral("Descricao Almoxarifado"))
        .setValue(q.fieldByName(QStringLiteral("NOME")).value());
}

void TF_Item_Requisicao_Novo::b_almoxarifadoClick(QObject* Sender) {
    if (!F_PesquisaGlobal || !itemEmEdicao())
        return;
    const db::Field& material = MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL"));
    if (material.isNull()) {
        // Leaving a warehouse code for the material field says this already: once is enough.
        avisouMaterial_ = false;
        // Moving the focus can run DBEdit4Exit, which shows the same message and sets the flag.
        // The flag is therefore cleared before this call and tested after it; a value left from an
        // earlier exit would suppress the message.
        setActiveControl(DBEdit1);
        if (!avisouMaterial_)
            ui::MessageBox(tr("Informe o código do material!"), tr("Atenção"),
                           ui::MsgIcon::Warning);
        return;
    }
    F_PesquisaGlobal->Query.sql().setLines(
        sqlPesquisaAlmoxarifado(material.value(), valorCabecalho("CODIGO_EMPRESA")));
    // Counts the columns of sqlPesquisaAlmoxarifado from 1: "Nome", then "Código". Reordering that
    // select list means changing this number, or a name would be written as the code.
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant codigo = F_PesquisaGlobal->Open();
    if (!db::hasValue(codigo))
        return;
    // The picked code is written to the record directly, so the exit step is called by hand to
    // give it the same check, description and stock figures as a typed one. A lookup closed
    // without a choice has already returned and leaves the item as it was.
    MainTable->fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(codigo);
    DBEdit4Exit(Sender);
}

// Checks in two stages: the statement decides whether the warehouse fits the material or is a
// central one of the header's company, then ValidaAlmoxarifado applies the issue rules for the
// selected company. An empty warehouse skips both, but the stock panel and the address are still
// refreshed.
void TF_Item_Requisicao_Novo::DBEdit4Exit(QObject*) {
    if (!itemEmEdicao())
        return;
    db::Query& item = *MainTable;
    const db::Field& material = item.fieldByName(QStringLiteral("CODIGO_MATERIAL"));
    const db::Field& almoxarifado = item.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO"));
    // A warehouse can't be checked without a material. The flag is set before the message so that
    // b_almoxarifadoClick, when its focus change led here, does not repeat it.
    if (material.isNull() && !almoxarifado.isNull()) {
        avisouMaterial_ = true;
        ui::MessageBox(tr("Informe o código do material!"), tr("Atenção"), ui::MsgIcon::Warning);
        setActiveControl(DBEdit1);
        return;
    }
    if (!almoxarifado.isNull()) {
        db::Query q;
        q.sql().setLines(sqlAlmoxarifadoDigitado());
        q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsInteger(material.asInteger());
        q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setAsInteger(almoxarifado.asInteger());
        q.paramByName(QStringLiteral("CODIGO_EMPRESA"))
            .setAsInteger(valorCabecalho("CODIGO_EMPRESA").toInt());
        q.open();
        if (!q.isEmpty()) {
            const QString nome = ValidaAlmoxarifado(almoxarifado.asFloat(), empresaSelecionada(),
                                                    material.asFloat());
            // Written on refusal too: the empty text removes the description of the previous
            // warehouse, which would otherwise stand beside the refused code.
            item.fieldByName(QStringLiteral("Descricao Almoxarifado")).setAsString(nome);
            if (nome.isEmpty())
                return;
        } else {
            ui::MessageBox(tr("Almoxarifado não cadastrado ou não pertence ao material "
                              "informado. Verifique o Cadastro de Materiais."),
                           tr("Atenção"), ui::MsgIcon::Warning);
            setActiveControl(DBEdit4);
        }
    }
    AtualizaPosicaoEstoque(true);
    AtualizaEnderecoAlmoxarifado();
}

// The QPointer turns null when the editor is destroyed, so the header's company is used then as
// well as when no editor was given.
double TF_Item_Requisicao_Novo::empresaSelecionada() const {
    if (editor_)
        return editor_->empresaEscolhida();
    return rules::empresaEscolhida(QVariant(), valorCabecalho("CODIGO_EMPRESA"));
}

// The rule gets both the caller's company and material and those of the header and the current
// item. It yields a refusal or a name; a refusal is shown here and becomes empty text, which
// callers must treat as "not allowed".
QString TF_Item_Requisicao_Novo::ValidaAlmoxarifado(double codigo_almoxarifado,
                                                    double codigo_empresa, double codigo_material) {
    // The item query may be absent or closed when this is called; the rule then receives an empty
    // material.
    const QVariant material =
        MainTable && MainTable->active()
            ? MainTable->fieldByName(QStringLiteral("CODIGO_MATERIAL")).value()
            : QVariant();
    const rules::Almoxarifado a =
        rules::validaAlmoxarifado(codigo_almoxarifado, codigo_empresa, codigo_material,
                                  valorCabecalho("CODIGO_EMPRESA"), material);
    if (!a.recusa)
        return a.nome;
    ui::MessageDlg(a.recusa->message, ui::MsgDlgType::Error, ui::mbOK);
    // The save rules call this too, so the focus moves to the warehouse only if the field can take
    // it at that moment.
    if (ui::canTakeFocus(DBEdit4))
        setActiveControl(DBEdit4);
    return {};
}

void TF_Item_Requisicao_Novo::B_NovoClick(QObject* Sender) {
    // Read before the inherited step, which leaves the table on the next item. An item without a
    // warehouse is remembered as 0.
    codigoAlmoxarifadoAnt =
        MainTable ? MainTable->fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat() : 0.0;
    // The save runs the material's exit step once more: it must still know the material it
    // proposed the unit, commitment and warehouse for, or it would clear what was typed.
    // The next item starts without one.
    TF_DetailGrid2::B_NovoClick(Sender); // a failed save raises and stops here
    codigoMaterial = 0;
    // Makes propoeAlmoxarifado return at once, so entering the next material keeps the carried
    // warehouse. It has to follow the save, whose material step still belongs to the old item.
    setouAlmoxarifado = true;
    codigoAlmoxarifado = codigoAlmoxarifadoAnt;
    // An item saved without a warehouse passes on none, rather than a warehouse 0.
    db::Field& almoxarifado = MainTable->fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO"));
    // A previous warehouse 12 is written as 12; a previous 0 clears the field.
    if (codigoAlmoxarifado.toDouble() != 0)
        almoxarifado.setAsFloat(codigoAlmoxarifado.toDouble());
    else
        almoxarifado.clear();
    const QVariant nome =
        BuscaValor(QStringLiteral("TAVRO_MAT.ALMOXARIFADO"), QStringLiteral("NOME"),
                   QStringLiteral("CODIGO_ALMOXARIFADO"), QString(), codigoAlmoxarifado);
    MainTable->fieldByName(QStringLiteral("Descricao Almoxarifado"))
        .setAsString(db::hasValue(nome) ? nome.toString() : QString());
    // The new item has no material yet, so the panel shows its placeholder instead of the previous
    // item's figures.
    AtualizaPosicaoEstoque(false);
}

// ---- Statements of the steps above, as sent ------------------------------------------

QStringList TF_Item_Requisicao_Novo::sqlNomeAlmoxarifado() {
    return {
        QStringLiteral("SELECT /*PRG# 1706*/ A.NOME"),
        QStringLiteral("FROM TAVRO_MAT.ALMOXARIFADO A"),
        QStringLiteral("WHERE A.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"),
    };
}

// Accepts a typed warehouse in either of two ways: the material has a stock record there, active
// or not, or it is a central warehouse of the company, even without such a record. The caller
// tests only whether a row came back, so a warehouse matching both ways does no harm.
QStringList TF_Item_Requisicao_Novo::sqlAlmoxarifadoDigitado() {
    return {
        QStringLiteral("SELECT /*PRG# 1706*/ NOME"),
        QStringLiteral("FROM ("),
        QStringLiteral("SELECT A.NOME, A.CODIGO_ALMOXARIFADO"),
        QStringLiteral("FROM TAVRO_MAT.V_ALMOXARIFADO A,"),
        QStringLiteral("TAVRO_MAT.ESTOQUE E"),
        QStringLiteral("WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"),
        QStringLiteral("AND E.CODIGO_MATERIAL     = :CODIGO_MATERIAL"),
        QStringLiteral("AND E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT A.NOME, A.CODIGO_ALMOXARIFADO"),
        QStringLiteral("FROM TAVRO_MAT.V_ALMOXARIFADO A"),
        QStringLiteral("WHERE A.CODIGO_EMPRESA      = :CODIGO_EMPRESA"),
        QStringLiteral("AND A.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"),
        QStringLiteral("AND A.CENTRAL             = 1)"),
    };
}

// Stricter than the typed check: both halves ask for an active stock record. A central warehouse
// with active stock matches both, and DISTINCT lists it once. The name filter stands outside the
// union so that it covers both halves.
QStringList TF_Item_Requisicao_Novo::sqlPesquisaAlmoxarifado(const QVariant& material,
                                                             const QVariant& empresa) {
    // Material and company are written into the text as number literals, which leaves :WordSearch
    // as the statement's one parameter.
    const QString codigoMaterial = db::sqlNumber(material);
    return {
        QString::fromUtf8(
            "SELECT /*PRG# 1706*/ DISTINCT NOME \"Nome\", CODIGO_ALMOXARIFADO \"Código\""),
        QStringLiteral("FROM ("),
        QStringLiteral("SELECT A.NOME, A.CODIGO_ALMOXARIFADO"),
        QStringLiteral("FROM TAVRO_MAT.V_ALMOXARIFADO A,"),
        QStringLiteral("TAVRO_MAT.ESTOQUE E"),
        QStringLiteral("WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"),
        QStringLiteral("AND E.ATIVO = 1"),
        QStringLiteral("AND E.CODIGO_MATERIAL     =") + codigoMaterial,
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT A.NOME, A.CODIGO_ALMOXARIFADO"),
        QStringLiteral("FROM TAVRO_MAT.V_ALMOXARIFADO A"),
        QStringLiteral("WHERE A.CODIGO_EMPRESA      =") + db::sqlNumber(empresa),
        QStringLiteral("AND A.CENTRAL             = 1"),
        QStringLiteral("AND exists ( SELECT 1 FROM TAVRO_MAT.ESTOQUE E"),
        QStringLiteral("WHERE E.CODIGO_MATERIAL =") + codigoMaterial,
        QStringLiteral("AND E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"),
        QStringLiteral("AND E.ATIVO = 1) )"),
        QStringLiteral("WHERE NOME like :WordSearch"),
        QStringLiteral("ORDER BY \"Nome\""),
    };
}
