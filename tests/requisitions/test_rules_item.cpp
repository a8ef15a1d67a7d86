// The item save rules and the warehouse validation on their own, without a window: values and
// a context in, the first refusal (message, kind, field) or the derived values out, against
// the demo database on both engines.

#include "platform/db/SqlLiteral.h"
#include "requisitions/rules/ItemRules.h"
#include "requisitions/rules/MaterialRules.h"
#include "requisitions/rules/WarehouseRules.h"
#include "tests/requisitions/RequisitionFixture.h"

#include <QLocale>

#include <functional>

namespace {

using reqtest::OnBothEngines;

// Feeds plain values to the rules and checks what comes back. `item()` and `contexto()` build a
// combination the demo database accepts, and each test changes just the part it is about, so a
// refusal can be traced to that change. `checaItem` takes the item by reference and writes derived
// values into it, so both helpers return fresh objects and no case inherits another's results. Run
// through `OnBothEngines`, the same expectations have to hold on either engine.
class ItemRulesAlone : public reqtest::DemoDatabase {
protected:
    // The expected texts contain numbers in Brazilian form, such as "10.000.000.000.000" and
    // "50,000". Without this default locale the separators would differ and the exact comparisons
    // would fail.
    void SetUp() override {
        reqtest::DemoDatabase::SetUp();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    // The default locale belongs to the whole process, so it is put back to C here. Left as it
    // was, it would change number formatting in tests that run later.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // A new item of 1 UN of material 1001 from warehouse 1, on commitment 3101 and cost
    // object 12: what the demo accepts.
    static rules::ItemValues item() {
        rules::ItemValues v;
        v.codigoMaterial = 1001;
        v.codigoAlmoxarifado = 1;
        v.quantidadeDigitada = 1;
        v.unidadeDigitada = QStringLiteral("UN");
        v.codigoEmpenho = 3101;
        v.codigoObjetoCusto = 12;
        return v;
    }
    // Requisition 2026/900001 of company 1, dated today, without the unified chart.
    static rules::ItemContext contexto() {
        rules::ItemContext c;
        c.cabecalho.anoRequisicao = 2026;
        c.cabecalho.numeroRequisicao = 900001;
        c.cabecalho.data = QDate::currentDate();
        c.cabecalho.codigoEmpresa = 1;
        // Held apart from the header's company. A case that moves the requisition to another
        // company changes both, as the company 2 case does.
        c.empresaEscolhida = 1;
        c.rotuloQuantidade = QStringLiteral("Quantidade");
        c.rotuloQuantidadePrincipal = QStringLiteral("Qtde. Principal");
        return c;
    }
};

using ItemRulesAloneOnBothEngines = OnBothEngines<ItemRulesAlone>;
ON_BOTH_ENGINES(ItemRulesAloneOnBothEngines);

// Table test: each row spoils the accepted item in one respect and names the message, kind and
// field of the refusal it must meet. Where a row changes several values, the extra ones keep
// another check from refusing first.
TEST_P(ItemRulesAloneOnBothEngines, TheFirstRefusalSaysWhatAndWhere) {
    using rules::Field;
    using rules::Kind;
    struct Caso {
        const char* nome;
        // Receives the item and the context by reference, after both were rebuilt, so a row states
        // only its differences from the accepted case.
        std::function<void(rules::ItemValues&, rules::ItemContext&)> muda;
        const char* prepara;  // statement run first (or null)
        const char* mensagem; // whole text, or its beginning when it ends with "…"
        Kind kind;
        Field field;
    };
    // The rows share one database and nothing is undone between them. A statement run by one row
    // still holds for the rows after it, so a new row with a statement must not disturb those that
    // follow.
    const Caso casos[] = {
        {"quantity zero", [](auto& v, auto&) { v.quantidadeDigitada = 0; }, nullptr,
         "Atenção! Quantidade não informada!", Kind::Warning, Field::Quantity},
        {"quantity empty", [](auto& v, auto&) { v.quantidadeDigitada = QVariant(); }, nullptr,
         "Atenção! Quantidade não informada!", Kind::Warning, Field::Quantity},
        {"quantity the column cannot hold", [](auto& v, auto&) { v.quantidadeDigitada = 1e13; },
         nullptr, "O valor 10.000.000.000.000 não cabe no campo Quantidade…", Kind::Warning,
         Field::Quantity},
        {"no material", [](auto& v, auto&) { v.codigoMaterial = QVariant(); }, nullptr,
         "É obrigatório a escolha um Material.!", Kind::Warning, Field::Material},
        {"unit of another material",
         [](auto& v, auto&) { v.unidadeDigitada = QStringLiteral("KG"); }, nullptr,
         "Unidade medida inválida para o material informado !", Kind::Error, Field::None},
        {"asset asked for", [](auto&, auto& c) { c.exigeBem = true; }, nullptr,
         "É obrigatório a escolha de um bem.!", Kind::Warning, Field::Asset},
        {"permission flag 0",
         [](auto& v, auto&) {
             // Material 1005 is in family 2, group 1, the pair whose flag the statement sets to 0.
             // The unit moves to M with it, because a unit that does not fit the material is a
             // refusal of its own.
             v.codigoMaterial = 1005;
             v.unidadeDigitada = QStringLiteral("M");
         },
         "UPDATE TAVRO_MAT.GRUPO_USUARIO SET AUTORIZA_REQUISICAO = 0 WHERE USUARIO = 'ALMOX1' "
         "AND CODIGO_FAMILIA = 2 AND CODIGO_GRUPO = 1",
         "Operação não permitida. O usuário atual não possui permissão de requisitar este "
         "produto !",
         Kind::Error, Field::Material},
        {"inactive commitment", [](auto& v, auto&) { v.codigoEmpenho = 3109; }, nullptr,
         "Empenho inválido !", Kind::Error, Field::None},
        {"commitment of another group", [](auto& v, auto&) { v.codigoEmpenho = 3102; }, nullptr,
         "Empenho inválido para o material e objeto de custo informado !", Kind::Error,
         Field::None},
        {"cost object not of the account",
         [](auto& v, auto& c) {
             // With the unified chart the commitment's account is checked too. Account 3101 takes
             // several cost objects, 12 among them, but not 13, so 13 is refused here while 12
             // passes in the cost object test further down.
             c.planoContasUnificado = 1;
             v.codigoObjetoCusto = 13;
         },
         nullptr,
         "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ",
         Kind::Error, Field::None},
        {"movement type needs a cost object",
         [](auto& v, auto& c) {
             c.planoContasUnificado = 1;
             // Both rules are needed for this refusal: account 3105 empties the cost object, and
             // the movement type then demands one. The 13 typed below is therefore gone by the
             // time the demand is checked, and the message speaks of a missing cost object, not a
             // wrong one.
             c.cabecalho.requerObjetoCusto = 1;
             v.codigoMaterial = 1017;
             v.codigoEmpenho = 3105; // no cost centre: the cost object is cleared first
             v.codigoObjetoCusto = 13;
             v.unidadeDigitada = QStringLiteral("PCT");
         },
         nullptr,
         "Atenção! Para este tipo de movimentação escolhida, é obrigatório informar o Objeto "
         "de Custo!",
         Kind::Error, Field::None},
        {"account of another company",
         [](auto& v, auto& c) {
             c.planoContasUnificado = 1;
             v.codigoEmpenho = 3107;
             // Emptied so that the item brings no cost object that could be refused in place of
             // the account.
             v.codigoObjetoCusto = QVariant();
         },
         nullptr,
         "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo "
         "Financeiro! É necessário configurá-la no cadastro de Plano de Contas! ",
         Kind::Error, Field::None},
        {"warehouse of another company", [](auto& v, auto&) { v.codigoAlmoxarifado = 6; }, nullptr,
         "ATENÇÃO: O almoxarifado 6 não pertence a empresa 1, ou não pertence ao material 1001! "
         "Por favor, verifique! ",
         Kind::Error, Field::Warehouse},
        {"warehouse of company 1 on a requisition of company 2",
         [](auto&, auto& c) {
             // Only the company moves; the item stays on warehouse 1, which then belongs to a
             // company other than the requisition's.
             c.empresaEscolhida = 2;
             c.cabecalho.codigoEmpresa = 2;
         },
         nullptr, "ATENÇÃO: O almoxarifado 1 não pertence a empresa 2…", Kind::Error,
         Field::Warehouse},
        {"stock short", [](auto& v, auto&) { v.quantidadeDigitada = 47; }, nullptr,
         "Quantidade de estoque insuficiente! (Saldo Estoque: 50,000; Reservado: 4,000; "
         "Disponível: 46,000)",
         Kind::Information, Field::None},
        {"blocked material",
         [](auto& v, auto&) {
             // The commitment changes along with the material: 3102 is refused for material 1001
             // in a row above, but fits 1011, so the block is what remains to refuse.
             v.codigoMaterial = 1011;
             v.codigoEmpenho = 3102;
         },
         nullptr, "Não é possível realizar esta operação com um material bloqueado !", Kind::Error,
         Field::None},
        {"service, not a material", [](auto& v, auto&) { v.codigoMaterial = 1025; },
         "INSERT INTO TAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO) VALUES "
         "(1025, 1, 1)",
         "Código do Material inválido! ", Kind::Error, Field::None},
    };
    // The service is let through the stock check so that its type is what refuses it.
    executa(QStringLiteral("UPDATE TAVRO_MAT.MATERIAL SET PERMITE_ESTOQUE_NEGATIVO = 1 WHERE "
                           "CODIGO_MATERIAL = 1025"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Runs before the check, so the rule reads the changed row.
        if (c.prepara)
            executa(QString::fromUtf8(c.prepara));
        rules::ItemValues v = item();
        rules::ItemContext ctx = contexto();
        c.muda(v, ctx);
        // A default `ItemChanges` stands for a new item, for which the checks are not narrowed to
        // changed fields; the test of changed items has to set `novo` to false.
        const rules::ItemOutcome r = rules::checaItem(v, rules::ItemChanges{}, ctx);
        // ASSERT rather than EXPECT, since the lines below read the refusal. A row that is wrongly
        // accepted ends the test, and the remaining rows are not tried.
        ASSERT_TRUE(r.recusa.has_value());
        const QString esperado = QString::fromUtf8(c.mensagem);
        // The mark is the single character U+2026, not three dots. It is cut off with `chopped(1)`
        // and the rest must begin the message: "…não pertence a empresa 2…" leaves open what
        // follows the 2. A text without the mark must match whole.
        if (esperado.endsWith(QChar(0x2026)))
            EXPECT_TRUE(r.recusa->message.startsWith(esperado.chopped(1)))
                << r.recusa->message.toStdString();
        else
            EXPECT_EQ(r.recusa->message, esperado);
        EXPECT_EQ(r.recusa->kind, c.kind);
        EXPECT_EQ(r.recusa->field, c.field);
    }
}

TEST_P(ItemRulesAloneOnBothEngines, AnAcceptedItemGetsItsDerivedValues) {
    rules::ItemValues v = item();
    // Exactly what is available, 50 - 4 = 46, so the limit itself is accepted. The 47 of the
    // refusal table is one too many, and the two together fix the boundary.
    v.quantidadeDigitada = 46; // 50 on hand, 4 reserved by an automatic requisition
    v.codigoBem = QVariant();
    // With no asset code, the id and description have nothing to belong to and must come back
    // empty, or the item would be saved pointing at an asset nobody chose.
    v.idBem = 77; // left over from an asset code removed since
    v.descricaoBem = QStringLiteral("TORNO");
    const rules::ItemOutcome r = rules::checaItem(v, rules::ItemChanges{}, contexto());
    ASSERT_FALSE(r.recusa.has_value()) << r.recusa->message.toStdString();
    EXPECT_FALSE(r.conta.has_value()); // no account without the unified chart
    EXPECT_FALSE(v.idBem.isValid());
    EXPECT_FALSE(v.descricaoBem.isValid());
    // Typed in UN, the quantity passes unchanged into the withdrawn, requested and approved
    // quantities, none of which `item()` fills.
    EXPECT_DOUBLE_EQ(v.quantidadeRetirada.toDouble(), 46);
    EXPECT_DOUBLE_EQ(v.quantidadeRequisitada.toDouble(), 46);
    EXPECT_DOUBLE_EQ(v.quantidadeAprovada.toDouble(), 46);
    // Presence and a positive price are checked first. An empty price reads as 0, and the total
    // below would then agree trivially, as 0 = 0 × 46.
    ASSERT_TRUE(db::hasValue(v.valorUnitario));
    EXPECT_GT(v.valorUnitario.toDouble(), 0);
    EXPECT_DOUBLE_EQ(v.valorSaida.toDouble(), v.valorUnitario.toDouble() * 46);
    // `item()` leaves the year and number empty, so these values can only have come from the
    // context's header.
    EXPECT_EQ(v.anoRequisicao.toLongLong(), 2026);
    EXPECT_EQ(v.numeroRequisicao.toLongLong(), 900001);
    // Compared with the name stored in the database, so renaming the demo warehouse does not break
    // the test.
    EXPECT_EQ(v.descricaoAlmoxarifado.toString(),
              valor(QStringLiteral("SELECT NOME FROM TAVRO_MAT.ALMOXARIFADO WHERE "
                                   "CODIGO_ALMOXARIFADO = 1"))
                  .toString());
}

TEST_P(ItemRulesAloneOnBothEngines, AChangedItemRunsOnlyTheChecksOfWhatChanged) {
    // The blocked material passes while neither its quantity nor its warehouse changes; a
    // changed quantity meets the block, a changed warehouse the registration check.
    executa(QStringLiteral("DELETE FROM TAVRO_MAT.ESTOQUE WHERE CODIGO_MATERIAL = 1011 AND "
                           "CODIGO_ALMOXARIFADO = 2"));
    struct Caso {
        const char* nome;
        // These flags alone tell the rules what changed. The first two rows pass identical values
        // and differ only in `quantidadeAlterada`, yet one is accepted and the other refused.
        rules::ItemChanges mudancas;
        // The deleted stock record is the one of warehouse 2, so the rows on warehouse 1 are not
        // affected by it.
        int almoxarifado;
        const char* mensagem; // null: accepted
    };
    rules::ItemChanges nada;
    // Has to be false before the other two are copied from it; as a new item, the first row would
    // meet the block like the one in the refusal table.
    nada.novo = false;
    rules::ItemChanges quantidade = nada;
    quantidade.quantidadeAlterada = true;
    rules::ItemChanges almoxarifado = nada;
    almoxarifado.almoxarifadoAlterado = true;
    const Caso casos[] = {
        {"only the cost object changed", nada, 1, nullptr},
        {"the quantity changed", quantidade, 1,
         "Não é possível realizar esta operação com um material bloqueado !"},
        {"the warehouse changed to one without its record", almoxarifado, 2, "…"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        rules::ItemValues v = item();
        v.codigoMaterial = 1011;
        v.codigoEmpenho = 3102;
        v.codigoAlmoxarifado = c.almoxarifado;
        const rules::ItemOutcome r = rules::checaItem(v, c.mudancas, contexto());
        if (!c.mensagem) {
            EXPECT_FALSE(r.recusa.has_value()) << r.recusa->message.toStdString();
            continue;
        }
        ASSERT_TRUE(r.recusa.has_value());
        // A lone "…" is used differently here than in the refusal table: it leaves the wording
        // open, and only the field of the refusal is checked.
        if (QString::fromUtf8(c.mensagem) != QString(QChar(0x2026)))
            EXPECT_EQ(r.recusa->message, QString::fromUtf8(c.mensagem));
        else
            EXPECT_EQ(r.recusa->field, rules::Field::Warehouse) << r.recusa->message.toStdString();
    }
}

TEST_P(ItemRulesAloneOnBothEngines, TheAccountDecidesTheCostObjectWithTheUnifiedChart) {
    struct Caso {
        // Goes into the item's commitment, `codigoEmpenho`; the rules find the account from it.
        int conta;
        rules::RegraObjetoCusto regra;
        QVariant objeto; // the item's cost object afterwards
    };
    const Caso casos[] = {
        {3105, rules::RegraObjetoCusto::Limpa, QVariant()}, // no cost centre
        {3102, rules::RegraObjetoCusto::Preenche, 12},      // exactly one cost object
        {3101, rules::RegraObjetoCusto::Livre, 12},         // several: the item's kept
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.conta);
        rules::ItemValues v = item();
        // One material serves all three accounts, so the account is the only thing that varies
        // between rows.
        v.codigoMaterial = 1017;
        v.unidadeDigitada = QStringLiteral("PCT");
        v.codigoEmpenho = c.conta;
        rules::ItemContext ctx = contexto();
        ctx.planoContasUnificado = 1;
        const rules::ItemOutcome r = rules::checaItem(v, rules::ItemChanges{}, ctx);
        ASSERT_TRUE(r.conta.has_value());
        // The rule is worked out from the account `checaItem` returned, then the item is checked
        // for its effect. Every row starts with cost object 12, so `Limpa` shows as its
        // disappearance.
        EXPECT_EQ(rules::regraObjetoCusto(*r.conta), c.regra);
        EXPECT_EQ(db::hasValue(v.codigoObjetoCusto), c.objeto.isValid());
        if (c.objeto.isValid()) {
            EXPECT_DOUBLE_EQ(v.codigoObjetoCusto.toDouble(), c.objeto.toDouble());
        }
    }
}

TEST_P(ItemRulesAloneOnBothEngines, TheWarehouseIsAcceptedActiveRefusedInactiveOrForeign) {
    // The material's record in warehouse 1 made inactive: "desativado".
    EXPECT_EQ(rules::validaAlmoxarifado(1, 1, 1001, 1, 1001).recusa, std::nullopt);
    executa(QStringLiteral("UPDATE TAVRO_MAT.ESTOQUE SET ATIVO = 0 WHERE CODIGO_MATERIAL = 1001 "
                           "AND CODIGO_ALMOXARIFADO = 1"));
    // The same call as before the update, so the `ATIVO` flag is the only difference between
    // acceptance and refusal. The warehouse name comes back empty with a refusal.
    const rules::Almoxarifado inativo = rules::validaAlmoxarifado(1, 1, 1001, 1, 1001);
    ASSERT_TRUE(inativo.recusa.has_value());
    EXPECT_TRUE(inativo.nome.isEmpty());
    EXPECT_EQ(inativo.recusa->message,
              QString::fromUtf8("Operação não permitida! Almoxarifado 1 desativado para o "
                                "Material 1001! Verifique o cadastro de Materiais!"));
    EXPECT_EQ(inativo.recusa->field, rules::Field::Warehouse);

    // A round code is written with all its digits, as the storekeeper typed it ("2e+06" was
    // the shortest general form of 2,000,000).
    const rules::Almoxarifado alheio = rules::validaAlmoxarifado(1, 1, 2000000, 1, 2000000);
    ASSERT_TRUE(alheio.recusa.has_value());
    EXPECT_TRUE(alheio.recusa->message.contains(QStringLiteral("ao material 2000000!")))
        << alheio.recusa->message.toStdString();
}

TEST_P(ItemRulesAloneOnBothEngines, TheMaterialsChecksAsItIsEntered) {
    // Only the latest block entry "B" refuses, in a box titled as such.
    EXPECT_EQ(rules::checaBloqueio(QStringLiteral("D")), std::nullopt);
    // A material with no block entry at all passes, like one whose latest entry is another letter.
    EXPECT_EQ(rules::checaBloqueio(QString()), std::nullopt);
    const rules::Outcome bloqueio = rules::checaBloqueio(QStringLiteral("B"));
    ASSERT_TRUE(bloqueio.has_value());
    EXPECT_EQ(bloqueio->title, QStringLiteral("Material Bloqueado"));
    EXPECT_EQ(bloqueio->field, rules::Field::Material);

    // The permission of the group and family: a row with flag 1 passes; flag 0, no row, and
    // another user are refused alike.
    const rules::GrupoFamilia gf = rules::grupoFamilia(1005);
    EXPECT_EQ(gf.grupo, 1);
    EXPECT_EQ(gf.familia, 2);
    // An unknown material yields group 0 and no failure, so callers have to be ready for a group
    // of 0.
    EXPECT_EQ(rules::grupoFamilia(999999).grupo, 0);
    EXPECT_EQ(rules::checaPermissaoGrupo(gf.grupo, gf.familia, QStringLiteral("ALMOX1")),
              std::nullopt);
    EXPECT_TRUE(rules::checaPermissaoGrupo(gf.grupo, gf.familia, QStringLiteral("NINGUEM")));
    // Has to come after the accepted check above, which relies on the flag still being 1.
    executa(QStringLiteral("UPDATE TAVRO_MAT.GRUPO_USUARIO SET AUTORIZA_REQUISICAO = 0 WHERE "
                           "USUARIO = 'ALMOX1' AND CODIGO_FAMILIA = 2 AND CODIGO_GRUPO = 1"));
    const rules::Outcome semPermissao =
        rules::checaPermissaoGrupo(gf.grupo, gf.familia, QStringLiteral("ALMOX1"));
    ASSERT_TRUE(semPermissao.has_value());
    EXPECT_EQ(semPermissao->message,
              QString::fromUtf8("Operação não permitida. O usuário atual não possui permissão "
                                "de requisitar este produto !"));

    // A group with exactly one commitment (the gloves: 3103) charges it.
    const rules::EmpenhoDoGrupo doGrupo = rules::empenhoDoGrupo(1007);
    // The expected commitment is read through a join on group and family together, the same pair
    // that identifies a group in the permission check.
    const QVariant esperado = valor(QStringLiteral(
        "SELECT G.CODIGO_EMPENHO FROM TAVRO_MAT.GRUPO G, TAVRO_MAT.MATERIAL M WHERE "
        "M.CODIGO_MATERIAL = 1007 AND G.CODIGO_GRUPO = M.CODIGO_GRUPO AND G.CODIGO_FAMILIA = "
        "M.CODIGO_FAMILIA"));
    // Guards the comparison below: two empty values would both read as 0 and look equal.
    ASSERT_TRUE(db::hasValue(esperado));
    EXPECT_TRUE(doGrupo.unico);
    EXPECT_DOUBLE_EQ(doGrupo.codigo.toDouble(), esperado.toDouble());
    // A group without one charges nothing.
    EXPECT_FALSE(rules::empenhoDoGrupo(1001).unico);
}

// Needs no database or fixture, as the choice depends on its two arguments alone. The first wins
// when it has a value, the second stands in for it, and with neither the result is 0.
TEST(ChosenCompany, TheBrowsersSelectionElseTheRequisitionsOwn) {
    EXPECT_EQ(rules::empresaEscolhida(2, 1), 2);
    EXPECT_EQ(rules::empresaEscolhida(QVariant(), 1), 1);
    EXPECT_EQ(rules::empresaEscolhida(QVariant(), QVariant()), 0);
}

} // namespace
