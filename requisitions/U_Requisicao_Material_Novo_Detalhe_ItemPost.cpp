// The save rules of a requisition item as the editor's item query runs them: its before-post
// step hands the item's values and the context (chosen company, chart-of-accounts mode,
// whether the movement type asks for an asset) to the rules layer (requisitions/rules),
// writes back the derived values, and turns the first refusal into its message, the focus on
// the field concerned and a silent abort, so the record edit cycle rolls back and leaves the
// item in edit state with the user's input.
//
// The stock check reads the balance inside the save's transaction, but on a server where
// reads take no lock another storekeeper may take the last unit between the check and the
// write. The suite's stock guard then refuses the write; that refusal, and an item key
// taken meanwhile, reach the storekeeper as plain messages from the apply-error step below,
// never as a raw database error.

#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"

#include "platform/db/SqlLiteral.h"
#include "platform/ui/Dialogs.h"
#include "requisitions/U_Item_Requisicao_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/rules/ItemRules.h"
#include "requisitions/rules/WarehouseRules.h"

#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace {

// Two values differ (a change from or to empty counts).
bool difere(const QVariant& antes, const QVariant& agora) {
    const bool a = db::hasValue(antes);
    const bool b = db::hasValue(agora);
    if (!a || !b)
        return a != b;
    bool n1 = false;
    bool n2 = false;
    const double x = antes.toDouble(&n1);
    const double y = agora.toDouble(&n2);
    if (n1 && n2)
        return x != y;
    return antes.toString() != agora.toString();
}

// A field's value now differs from the value stored.
bool alterado(const db::Field& f) {
    return difere(f.oldValue(), f.value());
}

QVariant valorDe(const db::Field& f) {
    return f.isNull() ? QVariant() : f.value();
}

// A whole number as the messages show codes: no decimals.
QString codigo(double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qlonglong>(v));
    return QString::number(v, 'g', 15);
}

ui::MsgDlgType tipoDe(rules::Kind k) {
    switch (k) {
    case rules::Kind::Warning:
        return ui::MsgDlgType::Warning;
    case rules::Kind::Information:
        return ui::MsgDlgType::Information;
    case rules::Kind::Error:
        break;
    }
    return ui::MsgDlgType::Error;
}

// The item's fields the rules read and write, by their names in the item query.
struct Vinculo {
    QVariant rules::ItemValues::*valor;
    const char* campo;
};
const Vinculo vinculos[] = {
    {&rules::ItemValues::codigoBem, "CODIGO_BEM"},
    {&rules::ItemValues::idBem, "ID_BEM"},
    {&rules::ItemValues::descricaoBem, "DESCRICAO_BEM"},
    {&rules::ItemValues::quantidadeDigitada, "QUANTIDADE_DIGITADA_RET"},
    {&rules::ItemValues::unidadeDigitada, "CODIGO_UNIDADE_DIGITADA_RET"},
    {&rules::ItemValues::codigoMaterial, "CODIGO_MATERIAL"},
    {&rules::ItemValues::codigoEmpenho, "CODIGO_EMPENHO"},
    {&rules::ItemValues::codigoObjetoCusto, "CODIGO_OBJETO_CUSTO"},
    {&rules::ItemValues::descricaoObjetoCusto, "Descrição Objeto Custo"},
    {&rules::ItemValues::codigoAlmoxarifado, "CODIGO_ALMOXARIFADO"},
    {&rules::ItemValues::quantidadeRetirada, "QUANTIDADE_RETIRADA"},
    {&rules::ItemValues::valorUnitario, "VALOR_UNITARIO"},
    {&rules::ItemValues::valorSaida, "VALOR_SAIDA"},
    {&rules::ItemValues::anoRequisicao, "ANO_REQUISICAO"},
    {&rules::ItemValues::numeroRequisicao, "NUMERO_REQUISICAO"},
    {&rules::ItemValues::quantidadeRequisitada, "QUANTIDADE_REQUISITADA"},
    {&rules::ItemValues::quantidadeAprovada, "QUANTIDADE_APROVADA"},
};

} // namespace

// ---- Statements ------------------------------------------------------------------------
// Their home is the rules layer; the editor names them as before.

QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraUnidade() {
    return rules::sqlUnidade();
}
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraConversao() {
    return rules::sqlConversao();
}
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraPermissao() {
    return rules::sqlPermissao();
}
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraEmpenhoAtivo() {
    return rules::sqlEmpenhoAtivo();
}
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraEmpenhoGrupo() {
    return rules::sqlEmpenhoGrupo();
}
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraEmpenhoObjetoCusto(bool comObjetoCusto) {
    return rules::sqlEmpenhoObjetoCusto(comObjetoCusto);
}
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraObjetoCustoConta() {
    return rules::sqlObjetoCustoConta();
}
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraContaEmpresa() {
    return rules::sqlContaEmpresa();
}
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraEstoque() {
    return rules::sqlEstoque();
}
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraBloqueio() {
    return rules::sqlBloqueio();
}
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraTipoMaterial() {
    return rules::sqlTipoMaterial();
}
QStringList TF_Requisicao_Material_Novo_Detalhe::sqlRegraEstoqueAlmoxarifado() {
    return rules::sqlEstoqueAlmoxarifado();
}

// ---- The rules ---------------------------------------------------------------------------

double TF_Requisicao_Material_Novo_Detalhe::empresaEscolhida() const {
    TF_Requisicao_Material_Novo* b = browser_.data();
    const QVariant daRequisicao =
        MainTable && MainTable->active()
            ? valorDe(MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA")))
            : QVariant();
    return rules::empresaEscolhida(b ? b->empresaSelecionada() : QVariant(), daRequisicao);
}

void TF_Requisicao_Material_Novo_Detalhe::Q_Item_RequisicaoBeforePost(db::Query& DataSet) {
    TF_Item_Requisicao_Novo* const ie = itemEditor_.data();
    db::Query* const cab = MainTable;
    if (!ie || !cab)
        return; // no item editor, no header: nothing here saves an item
    auto header = [cab](const char* nome) {
        return valorDe(cab->fieldByName(QString::fromLatin1(nome)));
    };

    rules::ItemValues valores;
    for (const Vinculo& v : vinculos)
        valores.*v.valor = valorDe(DataSet.fieldByName(QString::fromUtf8(v.campo)));
    const rules::ItemValues lidos = valores;

    rules::ItemChanges mudancas;
    mudancas.novo = DataSet.state() == db::DatasetState::Insert;
    mudancas.quantidadeAlterada =
        alterado(DataSet.fieldByName(QStringLiteral("QUANTIDADE_DIGITADA_RET")));
    mudancas.materialAlterado = alterado(DataSet.fieldByName(QStringLiteral("CODIGO_MATERIAL")));
    mudancas.almoxarifadoAlterado =
        alterado(DataSet.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")));
    mudancas.quantidadeRetiradaAnterior =
        DataSet.fieldByName(QStringLiteral("QUANTIDADE_RETIRADA")).oldValue().toDouble();

    rules::ItemContext contexto;
    contexto.cabecalho.anoRequisicao = header("ano_requisicao");
    contexto.cabecalho.numeroRequisicao = header("numero_requisicao");
    contexto.cabecalho.data = cab->fieldByName(QStringLiteral("DATA")).asDateTime().date();
    contexto.cabecalho.codigoEmpresa = header("CODIGO_EMPRESA");
    contexto.cabecalho.requerObjetoCusto = header("Requer_Objeto_Custo");
    contexto.cabecalho.atendida = header("ATENDIDA");
    contexto.empresaEscolhida = empresaEscolhida();
    contexto.planoContasUnificado = ie->plano_contas_unificado;
    contexto.exigeBem = ie->movimentacaoExigeBem();
    contexto.rotuloQuantidade = ie->Label_Quantidade->caption();
    contexto.rotuloQuantidadePrincipal = ie->Label_QuantidadePrincipal->caption();

    const rules::ItemOutcome resultado = rules::checaItem(valores, mudancas, contexto);

    // What the steps wrote stays in the item, also when a later one refused.
    for (const Vinculo& v : vinculos)
        if (difere(lidos.*v.valor, valores.*v.valor)) {
            db::Field& f = DataSet.fieldByName(QString::fromUtf8(v.campo));
            if (db::hasValue(valores.*v.valor))
                f.setValue(valores.*v.valor);
            else
                f.clear();
        }
    // The warehouse's name, once the warehouse was validated (empty when refused).
    if (valores.descricaoAlmoxarifado.isValid())
        DataSet.fieldByName(QStringLiteral("Descricao Almoxarifado"))
            .setAsString(valores.descricaoAlmoxarifado.toString());
    // The account's rule on the cost object shows on its field as leaving the account would.
    if (resultado.conta)
        ie->mostraRegraObjetoCusto(rules::regraObjetoCusto(*resultado.conta));

    if (!resultado.recusa)
        return;
    const rules::Refusal& r = *resultado.recusa;
    if (!r.message.isEmpty())
        ui::MessageDlg(r.message, tipoDe(r.kind), ui::mbOK);
    QWidget* foco = nullptr;
    switch (r.field) {
    case rules::Field::Quantity:
        foco = ie->DBEdit2;
        break;
    case rules::Field::Material:
        foco = ie->DBEdit1;
        break;
    case rules::Field::Asset:
        foco = ie->edtBem;
        break;
    case rules::Field::Warehouse:
        foco = ie->DBEdit4;
        break;
    case rules::Field::None:
    case rules::Field::Date:
    case rules::Field::Requester:
        break;
    }
    if (ui::canTakeFocus(foco))
        ie->setActiveControl(foco);
    ui::Abort();
}

QString TF_Requisicao_Material_Novo_Detalhe::mensagemEstoqueInsuficiente(const db::Query& estoque,
                                                                         double proprio) {
    return rules::mensagemEstoqueInsuficiente(
        rules::Estoque{estoque.fieldByName(QStringLiteral("ESTOQUE_DISPONIVEL")).asFloat(),
                       estoque.fieldByName(QStringLiteral("ESTOQUE_MATERIAL")).asFloat(),
                       estoque.fieldByName(QStringLiteral("PERMITE_ESTOQUE_NEGATIVO")).asFloat()},
        proprio);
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
        const rules::Estoque agora = rules::estoque(
            material, almoxarifado, DataSet.fieldByName(QStringLiteral("ANO_REQUISICAO")).asFloat(),
            DataSet.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asFloat());
        ui::MessageDlg(rules::mensagemEstoqueInsuficiente(agora), ui::MsgDlgType::Information,
                       ui::mbOK);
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
