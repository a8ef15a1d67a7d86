#pragma once
// The save rules of a requisition item, without a window: the quantity, unit, asset,
// material, permission, commitment or account with its cost object, warehouse, stock, block
// and type checks, in their fixed order, with the derived values they complete on the way
// (the quantity in the material's own unit, the average cost, the value, the keys, the
// requested and approved quantities). They read the database through temporary queries on
// Data_Base and decide by the values and the context they are given, nothing else.

#include "requisitions/rules/Refusal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace rules {

// The fields of an item the rules read, and those they write (a null QVariant is an empty
// field). What a step writes stays written when a later step refuses.
struct ItemValues {
    QVariant codigoBem;
    QVariant idBem;
    QVariant descricaoBem;
    QVariant quantidadeDigitada;
    QVariant unidadeDigitada;
    QVariant codigoMaterial;
    QVariant codigoEmpenho;
    QVariant codigoObjetoCusto;
    QVariant descricaoObjetoCusto;
    QVariant codigoAlmoxarifado;
    // Derived.
    QVariant quantidadeRetirada;
    QVariant valorUnitario;
    QVariant valorSaida;
    QVariant anoRequisicao;
    QVariant numeroRequisicao;
    QVariant quantidadeRequisitada;
    QVariant quantidadeAprovada;
    // The validated warehouse's name: set (empty text when refused) once the warehouse step
    // ran, invalid before.
    QVariant descricaoAlmoxarifado;
};

// How the item differs from its stored row: a new item, or which fields a change touched
// (a change from or to empty counts).
struct ItemChanges {
    bool novo = true;
    bool quantidadeAlterada = false;
    bool materialAlterado = false;
    bool almoxarifadoAlterado = false;
    // The stored QUANTIDADE_RETIRADA of a changed item.
    double quantidadeRetiradaAnterior = 0;
};

// The requisition the item belongs to.
struct HeaderValues {
    QVariant anoRequisicao;
    QVariant numeroRequisicao;
    QDate data;
    QVariant codigoEmpresa;
    QVariant requerObjetoCusto;
    QVariant atendida;
};

struct ItemContext {
    HeaderValues cabecalho;
    // The company the warehouse must belong to (see empresaEscolhida).
    double empresaEscolhida = 0;
    // The chart-of-accounts mode of the configuration: 1 with the unified chart (the
    // commitment is an account), 0 without; the group's commitment rule runs only with 0,
    // the account's rules only with 1.
    int planoContasUnificado = 0;
    // The movement type asks for an asset (INFORMAR_EQUIPAMENTO of its row).
    bool exigeBem = false;
    // How the item editor labels its two quantities, for the refusal of a figure too large.
    QString rotuloQuantidade;
    QString rotuloQuantidadePrincipal;
};

// The account settings of a commitment for a company (unified chart of accounts).
struct ContaContabil {
    bool encontrada = false;
    QVariant possuiCentroCusto;
    double possuiObjetoCusto = 0; // cost objects linked to the account
    QVariant codigoObjetoCusto;   // the linked one, when exactly one is
    QVariant descricao;           // its description
    QVariant codigoContaContabil;
};

// What an account does to the item's cost object: takes its single one, clears it (no cost
// centre), or leaves the choice open.
enum class RegraObjetoCusto { Preenche, Limpa, Livre };

ContaContabil contaContabil(double codigoEmpenho, double codigoEmpresa);
RegraObjetoCusto regraObjetoCusto(const ContaContabil& conta);

// The first refusal of the item (its values keep what the steps before it wrote), or none
// with every derived value written. `conta` is the account read when the unified chart's
// step ran, for the window to show its rule on the cost object field.
struct ItemOutcome {
    Outcome recusa;
    std::optional<ContaContabil> conta;
};
ItemOutcome checaItem(ItemValues& item, const ItemChanges& mudancas, const ItemContext& contexto);

// The stock figures of a material in a warehouse for a requisition, today.
struct Estoque {
    double disponivel = 0;
    double fisico = 0;
    double permiteNegativo = 0;
};
Estoque estoque(double material, double almoxarifado, double anoRequisicao,
                double numeroRequisicao);
// The insufficient-stock message; `proprio` is what the item being changed issued before
// from the same stock, which its change gives back.
QString mensagemEstoqueInsuficiente(const Estoque& estoque, double proprio = 0);

// The refusal of a quantity its NUMBER(15,3) column cannot hold, naming the field as the
// form labels it; empty text when it fits.
QString quantidadeNaoCabe(double quantidade, const QString& campo);

// The statements of the item rules, as sent.
QStringList sqlUnidade();
QStringList sqlConversao();
QStringList sqlPermissao();
QStringList sqlEmpenhoAtivo();
QStringList sqlEmpenhoGrupo();
QStringList sqlEmpenhoObjetoCusto(bool comObjetoCusto);
QStringList sqlObjetoCustoConta();
QStringList sqlContaEmpresa();
QStringList sqlEstoque();
QStringList sqlBloqueio();
QStringList sqlTipoMaterial();
QStringList sqlEstoqueAlmoxarifado();
QStringList sqlContaContabil();

} // namespace rules
