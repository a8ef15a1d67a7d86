// The module's own statements, translated and run on a fixture whose rows expose the places
// where a translation can go wrong: rows without partners for the outer joins, NULLs, empty
// texts, mixed letter case.
#include "tests/sql/CorpusStatements.h"
#include "tests/sql/PgSqlFixture.h"
#include "tests/sql/SqlFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

namespace {

using sqltest::EngineFixture;
using sqltest::PgSqlFixture;
using sqltest::SqlFixture;
using sqltest::Table;
using sqltest::Value;
using Rows = std::vector<std::string>;

// The NULL of the fixture rows and binds: a default-constructed Value, which the fixtures bind as
// NULL and print as "~".
const Value N{};
// A std::string rather than a literal, so that it enters a bind map directly as a text Value.
const std::string S = "S";

// Makes a fresh copy of the tables on each call, so a test that deletes or inserts rows leaves the
// next one untouched. The rows depend on each other through their keys, and the expected results
// below follow from them: adding, removing or renumbering a row here can change counts, sums and
// join results in several tests.
std::vector<Table> suiteTables() {
    // Many rows exist to be left out or to lack a partner. Requisition 9 has movement type 99,
    // which no type row carries; service order 501 has no equipment; one stock row has no address;
    // "*bde*X" differs from its neighbours only in letter case. Company 2 repeats service order
    // number 77, so a number alone does not identify an order.
    return {
        {"TAVRO.TAVRO_SESSION",
         {{"NAME", "VARCHAR2"}, {"C_VALUE", "VARCHAR2"}, {"N_VALUE", "NUMBER"}},
         {{"*BDE*SERVER NAME", "srv", 2.0},
          {"*BDE*LANGUAGE", "2", 1.0},
          {"*bde*X", "no", 0.0},
          {"OUTRO*BDE*", "o", 3.0},
          {"*BDE*A*BDE*B", "ab", 4.0}}},
        {"TAVRO.CONFIG_TAVRO",
         {{"PLANO_CONTAS_UNIFICADO", "NUMBER"}, {"UTILIZA_FOLHA_PAGAMENTO", "NUMBER"}},
         {{1.0, 0.0}}},
        {"TAVRO_FIS.EMPRESA",
         {{"CODIGO_EMPRESA", "NUMBER"}, {"RAZAO_SOCIAL", "VARCHAR2"}, {"LOGOTIPO", "BLOB"}},
         {{1.0, "Tavro Matriz", N}, {2.0, "filial sul", N}, {3.0, "Proibida", N}}},
        {"TAVRO_FIS.FILIAL",
         {{"CODIGO_EMPRESA", "NUMBER"}, {"CODIGO_EMPRESA_FILIAL", "NUMBER"}},
         {{1.0, 2.0}}},
        {"TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO",
         {{"CODIGO_EMPRESA", "NUMBER"},
          {"DATA", "DATE"},
          {"CHAVE", "NUMBER"},
          {"ESPECIE", "VARCHAR2"},
          {"DOCUMENTO", "VARCHAR2"},
          {"DESCRICAO_ERRO", "VARCHAR2"}},
         {{1.0, "2024-03-02 00:00:00", 11.0, "NF", "123", std::string(300, 'x')},
          {1.0, "2024-03-01 00:00:00", 10.0, "RQ", "9", "Conta sem rateio"}}},
        {"TAVRO_MAT.TIPO_MOVIMENTACAO",
         {{"CODIGO_TIPO_MOVIMENTACAO", "NUMBER"},
          {"DESCRICAO", "VARCHAR2"},
          {"OPERACAO", "VARCHAR2"},
          {"CLASSIFICACAO", "VARCHAR2"},
          {"INFORMAR_ORDEM_SERVICO", "NUMBER"},
          {"ORDEM_SERVICO", "VARCHAR2"},
          {"INFORMAR_ORDEM_PRODUCAO", "NUMBER"},
          {"INFORMAR_DOCUMENTO_INTEGRACAO", "NUMBER"},
          {"REQUER_OBJETO_CUSTO", "NUMBER"},
          {"INFORMAR_EQUIPAMENTO", "NUMBER"}},
         {{10.0, "Consumo", "S", "R", 0.0, N, 0.0, 0.0, N, N},
          {20.0, "Frota", "S", "R", 1.0, "F", 0.0, 0.0, 1.0, 1.0},
          {30.0, "Entrada", "E", "C", 0.0, N, 0.0, 0.0, 0.0, 0.0}}},
        {"TAVRO_MAT.V_REQUISICAO",
         {{"ANO_REQUISICAO", "NUMBER"},
          {"NUMERO_REQUISICAO", "NUMBER"},
          {"DATA", "DATE"},
          {"ATENDIDA", "NUMBER"},
          {"CODIGO_EMPRESA", "NUMBER"},
          {"USO_INTERNO", "VARCHAR2"},
          {"CODIGO_TIPO_MOVIMENTACAO", "NUMBER"},
          {"SEQUENCIAL_ORDEM_SERVICO", "NUMBER"},
          {"ID_TABELA_PCP", "NUMBER"},
          {"AUTOMATICO", "NUMBER"}},
         {{2024.0, 1.0, "2024-03-01 10:00:00", 1.0, 1.0, "MANUAL", 10.0, N, N, 0.0},
          {2024.0, 2.0, "2024-03-04 09:00:00", N, 1.0, "MANUAL", 20.0, 500.0, 7.0, 1.0},
          {2024.0, 3.0, "2024-03-04 11:00:00", 0.0, 1.0, "AUTO", 10.0, N, N, 0.0},
          {2023.0, 9.0, "2023-12-31 23:59:00", 0.0, 2.0, "MANUAL", 99.0, N, N, N}}},
        {"TAVRO_MAT.REQUISICAO",
         {{"ANO_REQUISICAO", "NUMBER"},
          {"NUMERO_REQUISICAO", "NUMBER"},
          {"DATA", "DATE"},
          {"AUTORIZANTE", "VARCHAR2"},
          {"RETIRANTE", "VARCHAR2"},
          {"SOLICITANTE", "VARCHAR2"},
          {"ATENDIDA", "NUMBER"},
          {"DOCUMENTO", "VARCHAR2"},
          {"CODIGO_CTE", "NUMBER"},
          {"TIPO_REQUISICAO", "VARCHAR2"},
          {"USO_INTERNO", "VARCHAR2"},
          {"CODIGO_FUNCIONARIO", "NUMBER"},
          {"OBSERVACOES", "VARCHAR2"},
          {"CODIGO_TIPO_MOVIMENTACAO", "NUMBER"},
          {"DATA_ALTERACAO", "DATE"},
          {"USUARIO_ALTERACAO", "VARCHAR2"},
          {"CODIGO_EMPRESA", "NUMBER"},
          {"SEQUENCIAL_ORDEM_SERVICO", "NUMBER"},
          {"ID_TABELA_PCP", "NUMBER"},
          {"AUTOMATICO", "NUMBER"},
          {"DOCUMENTO_INTEGRACAO", "VARCHAR2"}},
         {{2024.0,      1.0,      "2024-03-01 10:00:00",
           "DOCUMENTO", "ALMOX",  N,
           1.0,         "D1",     N,
           "M",         "MANUAL", 1.0,
           N,           10.0,     "2024-03-01 00:00:00",
           "ALMOX",     1.0,      N,
           N,           0.0,      N}}},
        {"TAVRO_FRO.ORDEM_SERVICO",
         {{"SEQUENCIAL_ORDEM_SERVICO", "NUMBER"},
          {"CODIGO_EQUIPAMENTO", "NUMBER"},
          {"DATA_ABERTURA", "DATE"}},
         {{500.0, 42.0, "2024-03-02 08:00:00"}, {501.0, N, "2024-03-03 08:00:00"}}},
        {"TAVRO_MAN.ORDEM_SERVICO",
         {{"SEQUENCIAL_ORDEM_SERVICO", "NUMBER"},
          {"NUMERO_ORDEM_SERVICO", "NUMBER"},
          {"DESCRICAO_ORDEM_SERVICO", "VARCHAR2"},
          {"CODIGO_EMPRESA", "NUMBER"}},
         {{500.0, 77.0, "Manut prensa", 1.0}, {600.0, 77.0, "Outra empresa", 2.0}}},
        {"TAVRO_FRO.EQUIPAMENTO",
         {{"CODIGO_EQUIPAMENTO", "NUMBER"},
          {"ID_BEM", "NUMBER"},
          {"NUMERO_PLACA", "VARCHAR2"},
          {"ATIVO_INATIVO", "VARCHAR2"}},
         {{42.0, 900.0, "ABC1234", "A"}}},
        {"TAVRO_MAN.OBJETO_INDUSTRIA", {{"ID_BEM", "NUMBER"}}, {{901.0}}},
        {"TAVRO_PCP.TABELA_PCP",
         {{"ID_TABELA_PCP", "NUMBER"}, {"DESCRICAO", "VARCHAR2"}},
         {{7.0, "OP 7"}}},
        {"TAVRO_RH.FUNCIONARIO",
         {{"CODIGO_FUNCIONARIO", "NUMBER"},
          {"NOME", "VARCHAR2"},
          {"USERNAME", "VARCHAR2"},
          {"PERMITE_ALTERAR_REQUISICAO", "NUMBER"},
          {"EXCLUIR_REQUISICAO", "NUMBER"},
          {"CODIGO_OBJETO_CUSTO", "NUMBER"}},
         {{1.0, "Ana Almoxarife", "ALMOX", 1.0, 0.0, 70.0}, {2.0, "bruno", "almox", 0.0, 1.0, N}}},
        {"TAVRO_MAT.MATERIAL",
         {{"CODIGO_MATERIAL", "NUMBER"},
          {"NOME", "VARCHAR2"},
          {"CODIGO_UNIDADE_MEDIDA", "VARCHAR2"},
          {"CODIGO_GRUPO", "NUMBER"},
          {"CODIGO_FAMILIA", "NUMBER"},
          {"TIPO_MATERIAL", "VARCHAR2"}},
         {{1.0, "Parafuso", "UN", 1.0, 1.0, "M"},
          {2.0, "Tinta", "LT", 1.0, 2.0, "M"},
          {3.0, "Serviço", "UN", 2.0, 1.0, "S"}}},
        {"TAVRO_MAT.V_MATERIAL",
         {{"CODIGO_MATERIAL", "NUMBER"}, {"NOME", "VARCHAR2"}},
         {{1.0, "Parafuso"}, {2.0, "Tinta"}, {3.0, "Serviço"}}},
        {"TAVRO_MAT.HISTORICO_BLOQUEIO_MATERIAL",
         {{"ID_HISTORICO_BLOQUEIO_MATERIAL", "NUMBER"},
          {"CODIGO_MATERIAL", "NUMBER"},
          {"DATA", "DATE"},
          {"TIPO", "VARCHAR2"}},
         {{1.0, 2.0, "2024-01-01 00:00:00", "B"},
          {2.0, 2.0, "2024-02-01 00:00:00", "D"},
          {3.0, 3.0, "2024-02-01 00:00:00", "B"}}},
        {"TAVRO_MAT.UNIDADE_MEDIDA",
         {{"CODIGO_UNIDADE_MEDIDA", "VARCHAR2"}, {"DESCRICAO", "VARCHAR2"}},
         {{"UN", "Unidade"}, {"LT", "Litro"}, {"CX", "Caixa"}, {"GL", "Galão"}}},
        {"TAVRO_VEN.PRODUTO",
         {{"CODIGO_MATERIAL", "NUMBER"},
          {"CODIGO_UNIDADE_MEDIDA", "VARCHAR2"},
          {"QUANTIDADE_CAIXA", "NUMBER"}},
         {{1.0, "CX", 12.0}}},
        {"TAVRO_MAT.UNIDADE_EQUIVALENTE",
         {{"CODIGO_MATERIAL", "NUMBER"},
          {"CODIGO_UNIDADE_MEDIDA", "VARCHAR2"},
          {"FATOR_CONVERSAO", "NUMBER"}},
         {{2.0, "GL", 3.6}}},
        {"TAVRO_MAT.GRUPO",
         {{"CODIGO_GRUPO", "NUMBER"},
          {"CODIGO_FAMILIA", "NUMBER"},
          {"CODIGO_EMPENHO", "NUMBER"},
          {"PERMITE_TODAS_CONTAS_CONSUMO", "NUMBER"}},
         {{1.0, 1.0, 5000.0, 0.0}, {1.0, 2.0, 5000.0, 1.0}}},
        {"TAVRO_MAT.FAMILIA", {{"CODIGO_FAMILIA", "NUMBER"}}, {{1.0}, {2.0}}},
        {"TAVRO_MAT.GRUPO_USUARIO",
         {{"CODIGO_GRUPO", "NUMBER"},
          {"CODIGO_FAMILIA", "NUMBER"},
          {"USUARIO", "VARCHAR2"},
          {"AUTORIZA_REQUISICAO", "NUMBER"},
          {"MANUTENCAO", "NUMBER"}},
         {{1.0, 1.0, "ALMOX", 1.0, 1.0}, {1.0, 2.0, "ALMOX", 1.0, 1.0}}},
        {"TAVRO_MAT.GRUPO_OBJETO_EMPENHO",
         {{"CODIGO_GRUPO", "NUMBER"},
          {"CODIGO_FAMILIA", "NUMBER"},
          {"CODIGO_EMPENHO", "NUMBER"},
          {"CODIGO_OBJETO_CUSTO", "NUMBER"}},
         {{1.0, 1.0, 5000.0, 70.0}}},
        {"TAVRO_MAT.ALMOXARIFADO",
         {{"CODIGO_ALMOXARIFADO", "NUMBER"},
          {"NOME", "VARCHAR2"},
          {"CODIGO_EMPRESA", "NUMBER"},
          {"CENTRAL", "NUMBER"}},
         {{1.0, "Central", 1.0, 1.0}, {2.0, "Obra Norte", 1.0, 0.0}, {3.0, "Sul", 2.0, 1.0}}},
        {"TAVRO_MAT.V_ALMOXARIFADO",
         {{"CODIGO_ALMOXARIFADO", "NUMBER"},
          {"NOME", "VARCHAR2"},
          {"CODIGO_EMPRESA", "NUMBER"},
          {"CENTRAL", "NUMBER"}},
         {{1.0, "Central", 1.0, 1.0}, {2.0, "Obra Norte", 1.0, 0.0}, {3.0, "Sul", 2.0, 1.0}}},
        {"TAVRO_MAT.ESTOQUE",
         {{"CODIGO_MATERIAL", "NUMBER"},
          {"CODIGO_ALMOXARIFADO", "NUMBER"},
          {"ID_ENDERECO_ALMOXARIFADO", "NUMBER"},
          {"ATIVO", "NUMBER"}},
         {{1.0, 1.0, 100.0, 1.0}, {1.0, 2.0, N, 1.0}, {2.0, 1.0, 101.0, 0.0}}},
        {"TAVRO_MAT.ENDERECO_ALMOXARIFADO",
         {{"ID_ENDERECO_ALMOXARIFADO", "NUMBER"}, {"DESCRICAO", "VARCHAR2"}},
         {{100.0, "A-01"}, {101.0, "B-02"}}},
        {"TAVRO_MAT.REQUISICAO_RESERVADO",
         {{"CODIGO_MATERIAL", "NUMBER"},
          {"CODIGO_ALMOXARIFADO", "NUMBER"},
          {"QUANTIDADE", "NUMBER"}},
         {{1.0, 1.0, 2.0}, {1.0, 1.0, 1.5}}},
        {"TAVRO_GER.EMPENHO",
         {{"CODIGO_EMPENHO", "NUMBER"},
          {"DESCRICAO", "VARCHAR2"},
          {"ATIVO", "NUMBER"},
          {"TIPO_EMPENHO_FINANCEIRO", "NUMBER"}},
         {{5000.0, "Manutenção", 1.0, 1.0},
          {5001.0, "Inativo", 0.0, 1.0},
          {6000.0, "Conta 6000", 1.0, 1.0}}},
        {"TAVRO_GER.OBJETO_CUSTO",
         {{"CODIGO_OBJETO_CUSTO", "NUMBER"}, {"DESCRICAO", "VARCHAR2"}, {"ATIVO", "NUMBER"}},
         {{70.0, "Oficina", 1.0}, {71.0, "Desativado", 0.0}}},
        {"TAVRO_FIS.CONTA_CONTABIL",
         {{"CODIGO_CONTA_CONTABIL", "NUMBER"},
          {"CONTA", "NUMBER"},
          {"CODIGO_EMPRESA", "NUMBER"},
          {"POSSUI_CENTRO_CUSTO", "NUMBER"}},
         {{800.0, 6000.0, 1.0, 1.0}, {801.0, 5000.0, 2.0, 0.0}}},
        {"TAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO",
         {{"CODIGO_CONTA_CONTABIL", "NUMBER"}, {"CODIGO_OBJETO_CUSTO", "NUMBER"}},
         {{800.0, 70.0}}},
        {"TAVRO_FIS.BEM",
         {{"ID_BEM", "NUMBER"},
          {"CODIGO_BEM", "VARCHAR2"},
          {"DESCRICAO", "VARCHAR2"},
          {"CODIGO_OBJETO_CUSTO", "NUMBER"}},
         {{900.0, "B-42", "Caminhão 42", 70.0}, {901.0, "B-43", "Prensa", N}}},
        // Codes kept as text beside numbers: Oracle compares a text with a number as numbers.
        {"TAVRO_MAT.REFERENCIA_MATERIAL",
         {{"CODIGO_TEXTO", "VARCHAR2"}, {"NUMERO", "NUMBER"}, {"DESCRICAO", "VARCHAR2"}},
         {{"10", 10.0, "dez"},
          {"010", 7.0, "sete"},
          {"2.50", 3000000000.0, "grande"},
          {N, N, "nula"}}},
        {"TAVRO_MAT.ITEM_REQUISICAO",
         {{"ANO_REQUISICAO", "NUMBER"},
          {"NUMERO_REQUISICAO", "NUMBER"},
          {"CODIGO_MATERIAL", "NUMBER"},
          {"CODIGO_CTE", "NUMBER"},
          {"ANO_ORDEM_SERVICO", "NUMBER"},
          {"NUMERO_ORDEM_SERVICO", "NUMBER"},
          {"SEQUENCIAL_MATERIAL", "NUMBER"},
          {"CODIGO_OBJETO_CUSTO", "NUMBER"},
          {"CODIGO_ALMOXARIFADO", "NUMBER"},
          {"QUANTIDADE_REQUISITADA", "NUMBER"},
          {"QUANTIDADE_RETIRADA", "NUMBER"},
          {"DATA_ATENDIMENTO", "DATE"},
          {"ORIGEM", "VARCHAR2"},
          {"QUANTIDADE_APROVADA", "NUMBER"},
          {"CODIGO_LOCAL", "NUMBER"},
          {"ID_BEM", "NUMBER"},
          {"VALOR_UNITARIO", "NUMBER"},
          {"REQUISICAO_VALOR", "NUMBER"},
          {"QUANTIDADE_DIGITADA_RET", "NUMBER"},
          {"CODIGO_UNIDADE_DIGITADA_RET", "VARCHAR2"},
          {"CODIGO_EMPENHO", "NUMBER"}},
         {{2024.0,   1.0,  1.0, N,     N,   N, 1.0,  70.0, 1.0,   10.0, 10.0, "2024-03-01 10:00:00",
           "MANUAL", 10.0, N,   900.0, 2.5, N, 10.0, "UN", 5000.0},
          {2024.0,   1.0, 2.0, N, N,   N, 2.0, N,    2.0, 0.0, 0.0, "2024-03-01 10:00:00",
           "MANUAL", 0.0, N,   N, 4.0, N, 0.0, "LT", N},
          // A warehouse without a row: the inner join leaves the item out.
          {2024.0,   1.0, 3.0, N, N,   N, 3.0, N,    9.0, 1.0, 1.0, "2024-03-01 10:00:00",
           "MANUAL", 1.0, N,   N, 1.0, N, 1.0, "UN", N}}},
    };
}

enum class Engine { SQLite, PostgreSQL };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Engine. Messages then show the engine's name instead of a bare value.
void PrintTo(Engine engine, std::ostream* out) {
    *out << (engine == Engine::SQLite ? "SQLite" : "PostgreSQL");
}

// The fixture with the server functions the statements call, on each engine: the same
// statements give the same rows.
class SqlGolden : public ::testing::TestWithParam<Engine> {
protected:
    using Fn = std::function<Value(const std::vector<Value>&)>;

    // Builds one fixture for the engine under test and registers the extra server functions on it.
    // The fixture has to exist first, since add() writes to its catalogue, and all functions are
    // in place before the test body translates its first statement.
    void SetUp() override {
        if (GetParam() == Engine::PostgreSQL) {
            if (sqltest::pgTestServer().empty())
                GTEST_SKIP() << "TAVRO_TEST_PG is not set: no PostgreSQL server to test on "
                                "(scripts/test starts one)";
            // Setting pg_ also decides the branch add() takes below; with pg_ empty it registers
            // C++ callbacks on lite_.
            pg_ = std::make_unique<PgSqlFixture>(suiteTables());
            fx_ = pg_.get();
        } else {
            lite_ = std::make_unique<SqlFixture>(suiteTables());
            fx_ = lite_.get();
        }
        // Reads an argument as a number whichever way it arrives: 2.0 and the text "2" both give
        // 2, and NULL gives 0. Other text makes std::stod throw, so these functions are called
        // with numeric arguments.
        auto num = [](const Value& v) {
            if (const double* d = std::get_if<double>(&v)) {
                return *d;
            }
            if (const std::string* s = std::get_if<std::string>(&v)) {
                return std::stod(*s);
            }
            return 0.0;
        };
        // Called for its effect in the original database; here it returns NULL on both engines,
        // which is enough for a block that calls it to run.
        add(
            "TAVRO.SET_NLS_PARAMETERS", 0, [](auto&) { return Value{}; }, "", "text",
            "SELECT NULL");
        // The prefix shows that the text went through the function. The argument must be text,
        // since std::get throws on any other alternative.
        add(
            "TAVRO.PKG_ERRO.MENSAGEM_ERRO", 1,
            [](auto& a) { return Value{"Mensagem: " + std::get<std::string>(a[0])}; }, "m text",
            "text", "SELECT 'Mensagem: ' || m");
        add(
            "TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0,
            [](auto&) { return Value{}; }, "", "text", "SELECT NULL");
        // Material 2 answers 'B' and the rest 'D'; the second argument is ignored. The answer for
        // 2 deliberately differs from the latest row of that material's block history, so function
        // and table cannot be mistaken for each other.
        add(
            "TAVRO.VERIFICA_BLOQUEIO", 2,
            [num](auto& a) { return Value{num(a[0]) == 2.0 ? "B" : "D"}; }, "m numeric, t text",
            "text", "SELECT CASE WHEN m = 2 THEN 'B' ELSE 'D' END");
        // Unit 'CX' multiplies the quantity by 12 and other units by 1, so 2 in 'CX' gives 24. The
        // material is ignored, though PRODUTO holds the same 12 for material 1.
        add(
            "TAVRO_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA", 3,
            [num](auto& a) {
                return Value{num(a[1]) * (std::get<std::string>(a[2]) == "CX" ? 12.0 : 1.0)};
            },
            "m numeric, q numeric, u text", "numeric",
            "SELECT q * CASE WHEN u = 'CX' THEN 12 ELSE 1 END");
        // Packs the first two arguments into one number, so swapped arguments show: material 1 and
        // warehouse 2 give 102, the reverse 201. The date does not affect the answer.
        add(
            "TAVRO_MAT.PKG_REQUISICAO_RESERVADO.SALDO_DISPONIVEL", 3,
            [num](auto& a) { return Value{num(a[0]) * 100 + num(a[1])}; },
            "a numeric, b numeric, c timestamp", "numeric", "SELECT a * 100 + b");
        // The same name with five arguments answers one less: 1 and 2 give 101 where the
        // three-argument form gives 102. Picking the wrong overload therefore changes the result.
        add(
            "TAVRO_MAT.PKG_REQUISICAO_RESERVADO.SALDO_DISPONIVEL", 5,
            [num](auto& a) { return Value{num(a[0]) * 100 + num(a[1]) - 1}; },
            "a numeric, b numeric, c timestamp, d numeric, e numeric", "numeric",
            "SELECT a * 100 + b - 1");
        // Material 1 in warehouse 2 gives 1002. On SQLite the date is checked by its length:
        // "2024-03-05 00:00:00" has 19 characters, so a bare date or another format yields -1.
        // PostgreSQL types the argument as a timestamp, so there a non-NULL test is enough.
        add(
            "TAVRO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO", 3,
            [num](auto& a) {
                // The date argument must arrive as the stored date text.
                return Value{std::get<std::string>(a[2]).size() == 19 ? num(a[0]) * 1000 + num(a[1])
                                                                      : -1.0};
            },
            "m numeric, a numeric, d timestamp", "numeric",
            "SELECT CASE WHEN d IS NOT NULL THEN m * 1000 + a ELSE -1 END");
        // A constant 0; the PostgreSQL body casts it so that it has the declared numeric type.
        add(
            "TAVRO_MAT.PERMITE_ESTOQUE_NEGATIVO", 1, [](auto&) { return Value{0.0}; }, "m numeric",
            "numeric", "SELECT 0::numeric");
        // Answers 0 for any account, so a condition of the form POSSUI_FILHOS(...) = 0 removes no
        // rows.
        add(
            "TAVRO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS", 1, [](auto&) { return Value{0.0}; },
            "c numeric", "numeric", "SELECT 0::numeric");
    }

    // A server function: `fn` on SQLite, the SQL body with `pgArgs` and `pgReturns` on
    // PostgreSQL; both give the same answers.
    void add(const std::string& name, int argc, Fn fn, const std::string& pgArgs,
             const std::string& pgReturns, const std::string& pgBody) {
        // SQLite keeps a raw pointer to the function. Holding it behind a unique_ptr keeps that
        // address valid when the vector grows and moves its elements.
        fns_.push_back(std::make_unique<Fn>(std::move(fn)));
        // Names run fn1, fn2 and so on, by the size after the push. Overloads of one Oracle name
        // thus get separate engine functions, told apart in the catalogue by argument count.
        std::string engine = "fn" + std::to_string(fns_.size());
        if (pg_) {
            // PgSqlFixture::function returns the name to call on the server, and that is what the
            // catalogue must hold, not the short name passed in.
            fx_->catalogue().routines[name][argc] =
                pg_->function(engine, pgArgs, pgReturns, pgBody);
            return;
        }
        // A captureless lambda converts to the C callback SQLite expects; the Fn itself travels as
        // user data. Members are destroyed in reverse order, so fns_ goes before the database
        // closes, which is harmless because closing does not call these functions.
        sqlite3_create_function(
            lite_->db(), engine.c_str(), argc, SQLITE_UTF8, fns_.back().get(),
            [](sqlite3_context* c, int n, sqlite3_value** v) {
                std::vector<Value> args;
                for (int i = 0; i < n; ++i) {
                    switch (sqlite3_value_type(v[i])) {
                    case SQLITE_NULL:
                        // An emplaced default Value is NULL, in line with N.
                        args.emplace_back();
                        break;
                    case SQLITE_TEXT:
                        args.emplace_back(
                            std::string(reinterpret_cast<const char*>(sqlite3_value_text(v[i]))));
                        break;
                    // Integers become doubles as well, so the functions see one number type
                    // whether SQLite stored 10 or 10.0.
                    default:
                        args.emplace_back(sqlite3_value_double(v[i]));
                    }
                }
                // The user data is the Fn registered for this name and argument count, called with
                // the arguments in their SQL order.
                Value r = (*static_cast<Fn*>(sqlite3_user_data(c)))(args);
                if (const double* d = std::get_if<double>(&r)) {
                    sqlite3_result_double(c, *d);
                } else if (const std::string* s = std::get_if<std::string>(&r)) {
                    // r dies when the callback returns, so SQLite has to take its own copy of the
                    // text.
                    sqlite3_result_text(c, s->c_str(), -1, SQLITE_TRANSIENT);
                } else {
                    sqlite3_result_null(c);
                }
            },
            nullptr, nullptr);
        // Entered under the Oracle name, so a statement calling it with this many arguments is
        // sent to the callback.
        fx_->catalogue().routines[name][argc] = engine;
    }

    // Runs and keeps the named columns, in that order, of every row.
    Rows pick(const std::string& statement, const std::map<std::string, Value>& binds,
              const std::vector<std::string>& columns, bool sorted = false) {
        // The statement runs first because lastColumns() describes the most recent run.
        Rows all = fx_->run(statement, binds);
        std::vector<std::size_t> index;
        for (const std::string& c : columns) {
            // The comparison is exact: an unquoted column is asked for in upper case, a quoted
            // alias in its own letters, such as "Nome Material".
            auto it = std::find(fx_->lastColumns().begin(), fx_->lastColumns().end(), c);
            if (it == fx_->lastColumns().end()) {
                // ADD_FAILURE records the missing column and lets the test go on; the empty result
                // then usually fails the comparison too.
                ADD_FAILURE() << "no column " << c;
                return {};
            }
            index.push_back(static_cast<std::size_t>(it - fx_->lastColumns().begin()));
        }
        Rows out;
        for (const std::string& row : all) {
            std::vector<std::string> cells;
            std::size_t start = 0;
            while (true) {
                // Takes the row text apart again at the bars, so a value containing '|' would
                // shift the columns after it. Empty cells survive: "a||b" gives three.
                std::size_t bar = row.find('|', start);
                // For the last cell bar is npos; the length is then far too large and substr stops
                // at the end of the row.
                cells.push_back(row.substr(start, bar - start));
                if (bar == std::string::npos) {
                    break;
                }
                start = bar + 1;
            }
            std::string picked;
            for (std::size_t k = 0; k < index.size(); ++k) {
                // at() throws if a row has fewer cells than its column position asks for, instead
                // of reading past the end.
                picked += (k ? "|" : "") + cells.at(index[k]);
            }
            out.push_back(picked);
        }
        // For statements whose row order is not part of the expectation. The sort works on the
        // joined text, so the first named column decides first.
        if (sorted) {
            std::sort(out.begin(), out.end());
        }
        return out;
    }

    std::unique_ptr<SqlFixture> lite_;
    std::unique_ptr<PgSqlFixture> pg_;
    // Points to whichever of lite_ and pg_ was built and owns nothing. It stays null when SetUp
    // skips, in which case the test body does not run.
    EngineFixture* fx_ = nullptr;
    // Owns the C++ functions whose addresses SQLite holds, so entries must stay for as long as
    // statements are run.
    std::vector<std::unique_ptr<Fn>> fns_;
};

// Steps share one fixture and build on each other: the deletions and the company call change what
// later queries see. SetUp gives each test its own fixture, so nothing carries over to the next.
TEST_P(SqlGolden, SessionHelpersAndErrorPresentation) {
    EngineFixture& fx = *fx_;
    // Of the five session rows three start with "*BDE*". "*bde*X" fails on letter case, and
    // "OUTRO*BDE*" has the marker in the wrong place. N_VALUE puts them in the order 1, 2, 4.
    EXPECT_EQ(fx.run("select * from tavro.tavro_session where name like '*BDE*%' order by "
                     "n_value"),
              (Rows{"*BDE*LANGUAGE|2|1", "*BDE*SERVER NAME|srv|2", "*BDE*A*BDE*B|ab|4"}));
    // Oracle allows DELETE without FROM. The pattern is the one selected above, so 3 rows go and 2
    // of the 5 remain.
    fx.run("delete tavro.tavro_session where name like '*BDE*%'");
    EXPECT_EQ(fx.lastChanges(), 3);
    EXPECT_EQ(fx.run("select count(1) from tavro.tavro_session"), Rows{"2"});

    // A call without parentheses inside a block resolves to the routine's entry for 0 arguments.
    fx.run("BEGIN TAVRO.SET_NLS_PARAMETERS; END;");
    // Bind keys are written in upper case although the statement says :empresa; this holds for
    // mixed-case names in the later tests too.
    fx.run("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;", {{"EMPRESA", 2.0}});
    EXPECT_EQ(fx.run("select RAZAO_SOCIAL NOME from TAVRO_FIS.EMPRESA WHERE "
                     "Codigo_Empresa=:empresa",
                     {{"EMPRESA", 2.0}}),
              Rows{"filial sul"});
    // An unquoted alias is reported in upper case, as Oracle does, because callers find fields by
    // that name.
    EXPECT_EQ(fx.lastColumns(), std::vector<std::string>{"NOME"});
    // GET_EMPRESA stands without parentheses and still has to become a call. The company found has
    // a NULL image, printed "~".
    EXPECT_EQ(fx.run("SELECT LOGOTIPO FROM TAVRO_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = "
                     "TAVRO.PKG_TAVRO.GET_EMPRESA"),
              Rows{"~"});
    // The function and the quoted alias share a word: the first USER is evaluated, the second
    // merely names the column.
    EXPECT_EQ(fx.run("select user \"USER\" from dual"), Rows{"ALMOX"});
    EXPECT_EQ(fx.lastColumns(), std::vector<std::string>{"USER"});
    // A key bound as text meets a number column; the extra condition on a second line.
    EXPECT_EQ(fx.run("SELECT SEQUENCIAL_ORDEM_SERVICO FROM TAVRO_MAN.ORDEM_SERVICO WHERE "
                     "NUMERO_ORDEM_SERVICO = :1\nAND (CODIGO_EMPRESA = 2)",
                     {{"1", std::string("77")}}),
              Rows{"600"});
    // Written in lower case, the column is still reported in the upper case of its definition.
    EXPECT_EQ(fx.run("SELECT plano_contas_unificado FROM TAVRO.CONFIG_TAVRO"), Rows{"1"});
    EXPECT_EQ(fx.lastColumns(), std::vector<std::string>{"PLANO_CONTAS_UNIFICADO"});
    // Still 1 although SET_EMPRESA received 2 above: the getter's answer is fixed.
    EXPECT_EQ(fx.run("select TAVRO.PKG_TAVRO.Get_Empresa EMPRESA from dual"), Rows{"1"});
    // The first draw from a sequence that starts at 100, so a further NEXTVAL earlier in this test
    // would change the 101.
    EXPECT_EQ(fx.run("SELECT TAVRO_MAT.SQ_NUMERO_REQUISICAO.NEXTVAL SEQUENCIAL FROM DUAL"),
              Rows{"101"});
    // SYSDATE is fixed, so it can be compared to the second. The quoted alias "Data" keeps its
    // small letters.
    EXPECT_EQ(fx.run("SELECT SYSDATE \"Data\" FROM DUAL"), Rows{"2024-03-05 14:30:15"});
    EXPECT_EQ(fx.lastColumns(), std::vector<std::string>{"Data"});
    // GET_NO_INSERT answers NULL, and NVL turns it into 0 in both columns. The same call appears
    // twice under two aliases.
    EXPECT_EQ(fx.run("SELECT NVL(tavro.pkg_tavro.get_NO_INSERT,0) NO_INSERT, "
                     "NVL(tavro.pkg_tavro.get_NO_INSERT,0) NO_UPDATE from DUAL"),
              Rows{"0|0"});

    // The quote and semicolon are inside a bound value, so they come back unchanged instead of
    // ending a literal or a statement.
    EXPECT_EQ(fx.run("select tavro.pkg_erro.mensagem_erro(:1) mensagem from dual",
                     {{"1", std::string("ORA-00001: it's; DROP TABLE x")}}),
              Rows{"Mensagem: ORA-00001: it's; DROP TABLE x"});
    // i.* is expanded beside a computed column. Key 10 is dated a day before key 11 and comes
    // first, though it is stored second; the 300-letter text is cut to 250.
    EXPECT_EQ(pick("select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n  from "
                   "tavro_fis.inconsistencia_contabilizacao i\norder by i.data,\n         "
                   "i.especie\n ",
                   {}, {"CHAVE", "DESCRICAO"}),
              (Rows{"10|Conta sem rateio", "11|" + std::string(250, 'x')}));
    // One block holding a call and a DELETE. run() executes both in order, and the count below
    // shows the second one took effect.
    fx.run("BEGIN  TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
           "TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    EXPECT_EQ(fx.run("select count(1) from tavro_fis.inconsistencia_contabilizacao"), Rows{"0"});
}

// Runs the list statement by itself, then inside the wrappers a grid puts around it for sorting,
// filtering and reloading. The inner statement has to keep its column names and binds in each of
// them.
TEST_P(SqlGolden, RequisitionBrowserListSortFilterAndRefresh) {
    const std::string q = sqltest::kRequisitionQuery;
    // pick() returns these in this order. The middle ones come from joined tables and so show "~"
    // or a default where a partner is missing.
    const std::vector<std::string> cols = {"NUMERO_REQUISICAO",
                                           "DESCRICAO_TIPO_MOVIMENTACAO",
                                           "REQUER_OBJETO_CUSTO",
                                           "NUM_OS_MANUTENCAO_INDUSTRIAL",
                                           "DESC_OS_FROTAS",
                                           "DESC_ORDEM_PRODUCAO",
                                           "ORIGEM"};
    // With both flags at "S" neither state of ATENDIDA is filtered out; the company is given as a
    // number.
    std::map<std::string, Value> both = {
        {"ATENDIDA", S}, {"NAO_ATENDIDA", S}, {"CODIGO_EMPRESA", 1.0}};
    // Requisition 2 has partners everywhere: order 500 leads to number 77 and equipment 42, and
    // production entry 7 to "OP 7". Requisition 1 has none, so its texts are NULL except the
    // joined one, where two NULLs around '-' leave "-". Requisition 3 of the same company, with
    // USO_INTERNO "AUTO", is absent.
    EXPECT_EQ(pick(q, both, cols),
              (Rows{"2|Frota|1|77|42-EQUIP 42|OP 7|AUTOMÁTICO", "1|Consumo|0|~|-|~|MANUAL"}));
    // Requisition 2 stores NULL in ATENDIDA, not 0, and still has to count as not fulfilled.
    // Requisition 1, with 1, drops out.
    EXPECT_EQ(pick(q,
                   {{"ATENDIDA", std::string("N")}, {"NAO_ATENDIDA", S}, {"CODIGO_EMPRESA", 1.0}},
                   cols),
              (Rows{"2|Frota|1|77|42-EQUIP 42|OP 7|AUTOMÁTICO"}));
    // Movement type 99 has no row, yet the requisition stays in the list: its description is NULL
    // and REQUER_OBJETO_CUSTO reads 0. Its NULL in AUTOMATICO is shown as "MANUAL".
    EXPECT_EQ(pick(q, {{"ATENDIDA", S}, {"NAO_ATENDIDA", S}, {"CODIGO_EMPRESA", 2.0}}, cols),
              (Rows{"9|~|0|~|-|~|MANUAL"}));
    // With both states switched off nothing may pass, including the row whose ATENDIDA is NULL.
    EXPECT_TRUE(pick(q,
                     {{"ATENDIDA", std::string("N")},
                      {"NAO_ATENDIDA", std::string("N")},
                      {"CODIGO_EMPRESA", 1.0}},
                     cols)
                    .empty());

    // Sorting by a title wraps the statement; a second click sorts descending.
    const std::string sorted =
        "SELECT * FROM (" + q +
        ") X\n/* Clausula ORDER BY */\nORDER BY \"DATA\" ASC /* ORDER ASC */";
    // Ascending by date gives 1 (March 1) before 2 (March 4), the reverse of the unwrapped list,
    // so the outer ORDER BY is what decides.
    EXPECT_EQ(pick(sorted, both, {"NUMERO_REQUISICAO"}), (Rows{"1", "2"}));
    // The filter: criteria and an extra condition around the same wrapper.
    const std::string filtered =
        "SELECT * FROM ( " + q +
        ") X where (( \"DATA\" BETWEEN TO_DATE('01/03/2024', 'DD-MM-YYYY') AND "
        "TO_DATE('02/03/2024', 'DD-MM-YYYY')) OR ( \"DESC_OS_FROTAS\" like '%EQUIP%')) AND "
        "(ATENDIDA = 1)/* Clausula ORDER BY */ order by \"DESCRICAO_TIPO_MOVIMENTACAO\" desc";
    // Requisition 1 passes by its date and requisition 2 by "EQUIP" in its text. The added
    // ATENDIDA = 1 then removes 2, whose value is NULL, so the parentheses around the OR must
    // survive translation.
    EXPECT_EQ(pick(filtered, both, {"NUMERO_REQUISICAO"}), (Rows{"1"}));
    // The test run of the filter returns no rows but must be valid.
    EXPECT_TRUE(fx_->run("SELECT * FROM ( " + q + ") X where 1 = 0", both).empty());
    // Reloading one row by its key inside the same statement.
    auto refresh = both;
    // The statement spells the bind :pChaveUnica, while the key is its upper-case form.
    refresh["PCHAVEUNICA"] = 2.0;
    // The key condition sits outside the wrapped statement, so binds from inside and outside have
    // to be matched by name, not by place of writing.
    EXPECT_EQ(pick("SELECT * FROM ( " + q + " )\n WHERE NUMERO_REQUISICAO = :pChaveUnica", refresh,
                   {"NUMERO_REQUISICAO", "ORIGEM"}),
              (Rows{"2|AUTOMÁTICO"}));
    // DUAL has no fixture table, and the statement changes nothing. It must still run without
    // error and return no rows.
    EXPECT_TRUE(fx_->run("UPDATE DUAL SET DUMMY = DUMMY").empty());

    // TO_CHAR with '09' leaves a blank for the sign, hence "( 01)" and not "(01)".
    // PERMISSAO_EMPRESA refuses company 3. The inline view has no alias, and the closing
    // parenthesis touches ORDER BY.
    EXPECT_EQ(fx_->run("select * from(\nselect codigo_empresa,\n       '('||to_char(codigo_empresa,"
                       "'09')||') '||razao_social razao_social\nfrom tavro_fis.empresa\nwhere "
                       "TAVRO.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1\n)order by razao_social"),
              (Rows{"1|( 01) Tavro Matriz", "2|( 02) filial sul"}));
}

// Follows one requisition header through insert, update and delete with the same set of binds,
// then runs the lookups that support the header's fields. Requisition 2 does not exist in this
// table beforehand and is gone again before the lookups.
TEST_P(SqlGolden, RequisitionHeaderSaveAndLookups) {
    EngineFixture& fx = *fx_;
    // TIPO_REQUISICAO is bound twice within DECODE, which supplies 'A' when the bind is NULL. One
    // entry in the map serves both places.
    const char* insert =
        "insert /*PRG# 2050*/ into TAVRO_MAT.REQUISICAO\n  (ANO_REQUISICAO, NUMERO_REQUISICAO, "
        "DATA, AUTORIZANTE, RETIRANTE, SOLICITANTE, ATENDIDA, DOCUMENTO, CODIGO_CTE, "
        "TIPO_REQUISICAO, USO_INTERNO, CODIGO_FUNCIONARIO, OBSERVACOES, "
        "CODIGO_TIPO_MOVIMENTACAO, DATA_ALTERACAO, USUARIO_ALTERACAO, CODIGO_EMPRESA, "
        "SEQUENCIAL_ORDEM_SERVICO, ID_TABELA_PCP, AUTOMATICO, DOCUMENTO_INTEGRACAO)\nvalues\n  "
        "(:ANO_REQUISICAO, :NUMERO_REQUISICAO, :DATA, :AUTORIZANTE, :RETIRANTE, :SOLICITANTE, "
        ":ATENDIDA, :DOCUMENTO, :CODIGO_CTE, DECODE(:TIPO_REQUISICAO,NULL,'A',:TIPO_REQUISICAO), "
        ":USO_INTERNO, :CODIGO_FUNCIONARIO, :OBSERVACOES, :CODIGO_TIPO_MOVIMENTACAO, "
        ":DATA_ALTERACAO, :USUARIO_ALTERACAO, :CODIGO_EMPRESA, :SEQUENCIAL_ORDEM_SERVICO, "
        ":ID_TABELA_PCP, :AUTOMATICO, :DOCUMENTO_INTEGRACAO)";
    // Each bind of the insert needs an entry, NULL ones included: a missing name makes
    // SqlFixture::run throw instead of binding NULL.
    std::map<std::string, Value> row = {{"ANO_REQUISICAO", 2024.0},
                                        {"NUMERO_REQUISICAO", 2.0},
                                        {"DATA", std::string("2024-03-05 14:30:15")},
                                        {"AUTORIZANTE", std::string("DOCUMENTO")},
                                        {"RETIRANTE", std::string("ALMOX")},
                                        {"SOLICITANTE", N},
                                        {"ATENDIDA", 1.0},
                                        {"DOCUMENTO", std::string("NF 1")},
                                        {"CODIGO_CTE", N},
                                        {"TIPO_REQUISICAO", N},
                                        {"USO_INTERNO", std::string("MANUAL")},
                                        {"CODIGO_FUNCIONARIO", 1.0},
                                        {"OBSERVACOES", N},
                                        {"CODIGO_TIPO_MOVIMENTACAO", 10.0},
                                        {"DATA_ALTERACAO", std::string("2024-03-05 00:00:00")},
                                        {"USUARIO_ALTERACAO", std::string("ALMOX")},
                                        {"CODIGO_EMPRESA", 1.0},
                                        {"SEQUENCIAL_ORDEM_SERVICO", N},
                                        {"ID_TABELA_PCP", N},
                                        {"AUTOMATICO", 0.0},
                                        {"DOCUMENTO_INTEGRACAO", N}};
    fx.run(insert, row);
    // "A" comes from DECODE, since the bind for the type was NULL; the document is stored as
    // bound.
    EXPECT_EQ(fx.run("SELECT TIPO_REQUISICAO, DOCUMENTO FROM TAVRO_MAT.REQUISICAO WHERE "
                     "NUMERO_REQUISICAO = 2"),
              Rows{"A|NF 1"});
    // The copy holds more names than the UPDATE mentions. Extra entries do no harm, because
    // SqlFixture::run looks up just the parameters of the translated statement.
    auto modify = row;
    modify["TIPO_REQUISICAO"] = std::string("M");
    modify["OBSERVACOES"] = std::string("obs");
    // The OLD_ binds locate the row by its key before the change, while the plain names carry the
    // new values. Here both are equal, so the key stays the same.
    modify["OLD_ANO_REQUISICAO"] = 2024.0;
    modify["OLD_NUMERO_REQUISICAO"] = 2.0;
    fx.run("update /*PRG# 2050*/ TAVRO_MAT.REQUISICAO\nset\n  ANO_REQUISICAO = :ANO_REQUISICAO,\n"
           "  NUMERO_REQUISICAO = :NUMERO_REQUISICAO,\n  DATA = :DATA,\n  TIPO_REQUISICAO = "
           ":TIPO_REQUISICAO,\n  OBSERVACOES = :OBSERVACOES\nwhere\n  ANO_REQUISICAO = "
           ":OLD_ANO_REQUISICAO and\n  NUMERO_REQUISICAO = :OLD_NUMERO_REQUISICAO",
           modify);
    // Exactly one row: more would mean that the key condition was lost, 0 that its binds did not
    // match.
    EXPECT_EQ(fx.lastChanges(), 1);
    EXPECT_EQ(fx.run("SELECT TIPO_REQUISICAO, OBSERVACOES FROM TAVRO_MAT.REQUISICAO WHERE "
                     "NUMERO_REQUISICAO = 2"),
              Rows{"M|obs"});
    // Needs the two key binds alone, and again exactly one row must be counted.
    fx.run("delete /*PRG# 2050*/ from TAVRO_MAT.REQUISICAO\nwhere\n  ANO_REQUISICAO = "
           ":OLD_ANO_REQUISICAO and\n  NUMERO_REQUISICAO = :OLD_NUMERO_REQUISICAO",
           {{"OLD_ANO_REQUISICAO", 2024.0}, {"OLD_NUMERO_REQUISICAO", 2.0}});
    EXPECT_EQ(fx.lastChanges(), 1);

    // The table name is in lower case and the alias qualifies the column; both still resolve to
    // the fixture's upper-case names.
    EXPECT_EQ(fx.run(" SELECT t.CODIGO_FUNCIONARIO \n   FROM tavro_rh.funcionario t \n  WHERE "
                     "t.CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO ",
                     {{"CODIGO_FUNCIONARIO", 2.0}}),
              Rows{"2"});
    // Type 30 differs from the others in OPERACAO and CLASSIFICACAO, so "30|E|C|0" cannot come
    // from a neighbouring row.
    EXPECT_EQ(fx.run(" SELECT /*PRG# 2050*/ t.codigo_tipo_movimentacao, t.operacao, "
                     "t.classificacao, t.informar_documento_integracao \n   FROM "
                     "tavro_mat.tipo_movimentacao t \n  WHERE t.codigo_tipo_movimentacao = "
                     ":codigo_tipo_movimentacao ",
                     {{"CODIGO_TIPO_MOVIMENTACAO", 30.0}}),
              Rows{"30|E|C|0"});
    // UPPER acts on the bound value: "almox" becomes "ALMOX" and finds Ana with 1. Without it the
    // row of "bruno" would match and give 0.
    EXPECT_EQ(fx.run("SELECT /*PRG# 2055*/ \n       R.PERMITE_ALTERAR_REQUISICAO FROM "
                     "TAVRO_RH.FUNCIONARIO R \n WHERE R.USERNAME = UPPER(:username)",
                     {{"USERNAME", std::string("almox")}}),
              Rows{"1"});
    // LIKE against USER sees letter case: only the upper-case account matches.
    EXPECT_EQ(fx.run("SELECT EXCLUIR_REQUISICAO FROM TAVRO_RH.FUNCIONARIO\nWHERE USERNAME LIKE "
                     "USER"),
              Rows{"0"});
    // Order 501 has no equipment; the (+) keeps it in the result. In Oracle, NULL joined by ||
    // counts as empty text, so NULL, '-' and NULL give "-", where standard SQL would make the
    // whole value NULL.
    EXPECT_EQ(fx.run(" SELECT  /*PRG# 2051*/ OS.SEQUENCIAL_ORDEM_SERVICO \n        "
                     ",to_char(E.CODIGO_EQUIPAMENTO||'-'||TAVRO_FRO.DESCRICAO_EQUIPAMENTO(E."
                     "CODIGO_EQUIPAMENTO)) DESCRICAO_EQUIPAMENTO \n        ,OS.DATA_ABERTURA \n "
                     "   FROM TAVRO_FRO.ORDEM_SERVICO OS \n        ,TAVRO_FRO.EQUIPAMENTO E \n   "
                     "WHERE OS.CODIGO_EQUIPAMENTO = E.CODIGO_EQUIPAMENTO(+) \n     AND "
                     "OS.SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO \n   ORDER BY "
                     "DATA_ABERTURA DESC ",
                     {{"SEQUENCIAL_ORDEM_SERVICO", 501.0}}),
              Rows{"501|-|2024-03-03 08:00:00"});
    // The quoted aliases contain accented letters. Both R/S types contain an "o", while "Entrada"
    // fails on its classification and operation as well as on the pattern.
    EXPECT_EQ(fx.run("select /*PRG# 2051*/ Descricao \"Descrição\", codigo_tipo_movimentacao "
                     "\"Código\" from tavro_mat.tipo_movimentacao \n WHERE classificacao = 'R' "
                     "and operacao = 'S' and Descricao like :wordsearch  \n   order by Descricao ",
                     {{"WORDSEARCH", std::string("%o%")}}),
              (Rows{"Consumo|10", "Frota|20"}));
}

// Covers the item list of a requisition and the checks made on one item: unit, cost, permission,
// account, cost object, stock and block. A check commonly selects 1, so a row means yes and an
// empty result means no.
TEST_P(SqlGolden, RequisitionItemsAndTheirRules) {
    EngineFixture& fx = *fx_;
    // Item 1 has all partners; 10 pieces at 2.5 give VALOR_SAIDA 25. Item 2 lacks cost object,
    // asset, account and stock address, which show "~", and its value is 4 with a quantity of 0.
    // The rows are sorted here, so the statement's own order is not tested.
    EXPECT_EQ(pick(sqltest::kItemQuery, {{"ANO", 2024.0}, {"NUMERO", 1.0}},
                   {"CODIGO_MATERIAL", "Nome Material", "Descrição Objeto Custo",
                    "Descricao Almoxarifado", "UNIDADE_MEDIDA", "DESCRICAO_BEM", "VALOR_SAIDA",
                    "DESCRICAO_EMPENHO", "ENDERECO_ALMOXARIFADO"},
                   /*sorted=*/true),
              (Rows{"1|Parafuso|Oficina|Central|Unidade|Caminhão 42|25|Manutenção|A-01",
                    "2|Tinta|~|Obra Norte|Litro|~|4|~|~"}));
    const auto& item = fx.translate(sqltest::kItemQuery)->statements.at(0);
    // ASSERT stops the test on a wrong count, because the lines below index into these lists.
    ASSERT_EQ(item.resultNames.size(), 34u);
    EXPECT_EQ(item.resultNames[1], "Nome Material");
    // On SQLite a date is stored as plain text, so its kind has to come from the translation
    // rather than from the engine's value. Position 16 counts from 0.
    EXPECT_EQ(item.resultKinds[16], sql::ColumnKind::Date); // DATA_ATENDIMENTO

    // Three NULL binds let the DECODE defaults act: the year of the fixed SYSDATE, a quantity of 0
    // and warehouse 1. Columns left out of the list stay NULL.
    fx.run("insert /*PRG# 2051*/ into TAVRO_MAT.ITEM_REQUISICAO (ANO_REQUISICAO, "
           "NUMERO_REQUISICAO, CODIGO_MATERIAL, ANO_ORDEM_SERVICO, QUANTIDADE_REQUISITADA, "
           "CODIGO_ALMOXARIFADO) values (:ANO_REQUISICAO, :NUMERO_REQUISICAO, :CODIGO_MATERIAL, "
           "DECODE(:ANO_ORDEM_SERVICO,NULL,(TO_NUMBER(TO_CHAR(SYSDATE,'YYYY')) "
           "),:ANO_ORDEM_SERVICO), DECODE(:QUANTIDADE_REQUISITADA,NULL,0,:QUANTIDADE_REQUISITADA), "
           "DECODE(:CODIGO_ALMOXARIFADO,NULL,1,:CODIGO_ALMOXARIFADO))",
           {{"ANO_REQUISICAO", 2024.0},
            {"NUMERO_REQUISICAO", 5.0},
            {"CODIGO_MATERIAL", 1.0},
            {"ANO_ORDEM_SERVICO", N},
            {"QUANTIDADE_REQUISITADA", N},
            {"CODIGO_ALMOXARIFADO", N}});
    // 2024 comes from SYSDATE through TO_CHAR and TO_NUMBER. Number 5 is used by no other item, so
    // the query finds the new row alone.
    EXPECT_EQ(fx.run("SELECT ANO_ORDEM_SERVICO, QUANTIDADE_REQUISITADA, CODIGO_ALMOXARIFADO FROM "
                     "TAVRO_MAT.ITEM_REQUISICAO WHERE NUMERO_REQUISICAO = 5"),
              Rows{"2024|0|1"});

    // 'CX' is not the material's own unit; it is accepted through the PRODUTO row for material 1.
    const std::map<std::string, Value> unit = {{"CODIGO_MATERIAL", 1.0},
                                               {"UNIDADE_MEDIDA", std::string("CX")}};
    // Collects the units allowed for a material from three tables and compares them with the one
    // asked for. :codigo_material appears three times and is bound once by name.
    const char* unitCheck = "select 1 \n  from (  \n      select codigo_unidade_medida from "
                            "tavro_mat.material  \n       where codigo_material = "
                            ":codigo_material  \n      union all  \n      select "
                            "codigo_unidade_medida from tavro_ven.produto  \n       where "
                            "codigo_material = :codigo_material  \n      union all  \n      "
                            "select codigo_unidade_medida from tavro_mat.unidade_equivalente  \n  "
                            "     where codigo_material = :codigo_material  \n      ) v, "
                            "tavro_mat.unidade_medida u  \nwhere u.codigo_unidade_medida = "
                            "v.codigo_unidade_medida  \n  and v.codigo_unidade_medida = "
                            ":unidade_medida ";
    EXPECT_EQ(fx.run(unitCheck, unit), Rows{"1"});
    // 'GL' exists as a unit but belongs to material 2, so it must not be accepted for material 1.
    EXPECT_TRUE(fx.run(unitCheck, {{"CODIGO_MATERIAL", 1.0}, {"UNIDADE_MEDIDA", std::string("GL")}})
                    .empty());
    // 2 in 'CX' gives 2 * 12 = 24. CUSTO_MEDIO is called with three arguments and gives 1 * 100 +
    // 1 = 101; its two-argument form would be a different function.
    EXPECT_EQ(fx.run("select /*PRG# 2051*/  "
                     "tavro_mat.pkg_conta_corrente_estoque.quantidade_convertida(:codigo_material,"
                     ":quantidade,:codigo_unidade_medida) quantidade_convertida, \n       "
                     "tavro_mat.custo_medio(:codigo_material, :data, :empresa) custo_medio\nfrom "
                     "dual",
                     {{"CODIGO_MATERIAL", 1.0},
                      {"QUANTIDADE", 2.0},
                      {"CODIGO_UNIDADE_MEDIDA", std::string("CX")},
                      {"DATA", std::string("2024-03-01 10:00:00")},
                      {"EMPRESA", 1.0}}),
              Rows{"24|101"});
    // Material 2 is in group 1 and family 2, where ALMOX is authorised. Both keys have to match,
    // and USER is still a function call inside TRIM.
    EXPECT_EQ(fx.run("SELECT /*PRG# 2051*/  autoriza_requisicao                \nFROM "
                     "TAVRO_MAT.grupo_usuario G,           \n     TAVRO_MAT.material M          "
                     "       \nWHERE M.codigo_material = :codigo_material\n  AND G.codigo_grupo    "
                     "= M.codigo_grupo  \n  AND G.codigo_familia  = M.codigo_familia\n  AND "
                     "usuario           = trim(user)      ",
                     {{"CODIGO_MATERIAL", 2.0}}),
              Rows{"1"});
    // Account 5001 exists but is inactive, so the empty result is due to ATIVO and not to a
    // missing row.
    EXPECT_TRUE(fx.run("select /*PRG# 2051*/  1 from tavro_ger.empenho\n where codigo_empenho = "
                       ":empenho and ativo = 1",
                       {{"EMPENHO", 5001.0}})
                    .empty());
    // The path is material 1, its group 1 and family 1, then account 5000 with cost object 70.
    // Material 2 would fail, as family 2 has no such entry.
    EXPECT_EQ(
        fx.run(
            "select /*PRG# 2051*/ 1 from tavro_mat.grupo_objeto_empenho g, "
            "tavro_mat.material m\n where m.codigo_familia      = g.codigo_familia \n   "
            "and m.codigo_grupo        = g.codigo_grupo \n   and m.codigo_material     = "
            ":codigo_material \n   and g.codigo_empenho      = :codigo_empenho \n   and "
            "g.codigo_objeto_custo      = :codigo_objeto_custo ",
            {{"CODIGO_MATERIAL", 1.0}, {"CODIGO_EMPENHO", 5000.0}, {"CODIGO_OBJETO_CUSTO", 70.0}}),
        Rows{"1"});
    // The subquery refers to the outer alias as o although it is declared as O, so aliases have to
    // match regardless of case.
    EXPECT_EQ(fx.run("SELECT /*PRG# 2051*/ O.CODIGO_OBJETO_CUSTO \"Objeto Custo\", O.DESCRICAO "
                     "\"Descrição\" FROM TAVRO_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1 \n   AND "
                     "EXISTS (SELECT 1 FROM tavro_fis.conta_contabil_objeto_custo co WHERE "
                     "co.codigo_objeto_custo = o.codigo_objeto_custo \n                  AND "
                     "co.codigo_conta_contabil = :codigo_conta_contabil)\n   AND "
                     "O.codigo_objeto_custo = :codigo_objeto_custo",
                     {{"CODIGO_CONTA_CONTABIL", 800.0}, {"CODIGO_OBJETO_CUSTO", 70.0}}),
              Rows{"70|Oficina"});
    // A branch's account is valid for the company that owns the branch.
    EXPECT_EQ(fx.run(" SELECT /*PRG #1497*/ E.CODIGO_EMPENHO \n   FROM TAVRO_GER.EMPENHO E, "
                     "TAVRO_FIS.CONTA_CONTABIL CC \n  WHERE E.ATIVO                   = 1 \n    "
                     "AND E.TIPO_EMPENHO_FINANCEIRO = 1 \n    AND E.CODIGO_EMPENHO = CC.CONTA \n "
                     "   AND ((CC.CODIGO_EMPRESA = :CODIGO_EMPRESA) OR      \n           (       "
                     "CODIGO_EMPRESA IN (SELECT E.CODIGO_EMPRESA \n                              "
                     "          FROM TAVRO_FIS.FILIAL E  \n                                       "
                     "WHERE E.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))) \n       AND "
                     "TAVRO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0    "
                     "   \n    AND E.CODIGO_EMPENHO = :CODIGO_EMPENHO ",
                     {{"CODIGO_EMPRESA", 2.0}, {"CODIGO_EMPENHO", 6000.0}}),
              Rows{"6000"});
    // Five arguments select the second overload: 1 * 100 + 2 - 1 = 101. The stock is 1 * 1000 + 2
    // = 1002, and a truncated SYSDATE that lost its time part would give -1 on SQLite.
    EXPECT_EQ(fx.run("SELECT /*PRG #1497*/ "
                     "tavro_mat.pkg_requisicao_reservado.saldo_disponivel(:material,:almoxarifado,"
                     "trunc(sysdate),:ano_requisicao, :numero_requisicao) ESTOQUE_DISPONIVEL, \n  "
                     "     tavro_mat.estoque_atual_almoxarifado (:material,:almoxarifado,trunc("
                     "sysdate)) ESTOQUE_MATERIAL, \n       "
                     "tavro_mat.permite_estoque_negativo(:material) PERMITE_ESTOQUE_NEGATIVO FROM "
                     "Dual",
                     {{"MATERIAL", 1.0},
                      {"ALMOXARIFADO", 2.0},
                      {"ANO_REQUISICAO", 2024.0},
                      {"NUMERO_REQUISICAO", 1.0}}),
              Rows{"101|1002|0"});
    // Compares with the latest date of the same material. Materials 2 and 3 share February 1 as
    // that date, so the outer condition on the material is needed as well; the date alone would
    // find both.
    const char* blocked = "select /*PRG #1497*/ tipo from tavro_mat.historico_bloqueio_material \n"
                          "where data = (select max(data) \n                                   "
                          "       from tavro_mat.historico_bloqueio_material \n                   "
                          "                      where codigo_material = :codigo_material) \n  "
                          "and codigo_material = :codigo_material ";
    // Material 2 was blocked in January and released in February, so the later 'D' counts.
    EXPECT_EQ(fx.run(blocked, {{"CODIGO_MATERIAL", 2.0}}), Rows{"D"});
    // Material 3 has a single entry, a block, which is therefore also the latest.
    EXPECT_EQ(fx.run(blocked, {{"CODIGO_MATERIAL", 3.0}}), Rows{"B"});
    // The stock row for warehouse 2 has a NULL address, which must not matter to a plain existence
    // check.
    EXPECT_EQ(fx.run("SELECT /*PRG# 2055*/ 1                              \n  FROM "
                     "TAVRO_MAT.ESTOQUE T                          \n WHERE CODIGO_MATERIAL     "
                     "= :CODIGO_MATERIAL       \n   AND CODIGO_ALMOXARIFADO = "
                     ":CODIGO_ALMOXARIFADO   ",
                     {{"CODIGO_MATERIAL", 1.0}, {"CODIGO_ALMOXARIFADO", 2.0}}),
              Rows{"1"});
}

// Runs the lookups that fill the fields of a single item. They lean on the older Oracle forms: (+)
// joins, scalar subqueries among the columns, DECODE with subqueries and inline views without an
// alias.
TEST_P(SqlGolden, ItemEditorLookups) {
    EngineFixture& fx = *fx_;
    // Material 2 has two history rows, so the outer join yields it twice and DISTINCT folds the
    // copies. The type comes from a subquery nested in a subquery that still refers to M, and the
    // statement ends in comments, which must not swallow anything added after it.
    const char* verify = "SELECT /*PRG# 1706*/  /*+Rule*/ * FROM(\nSELECT DISTINCT\nM.*,\n(SELECT "
                         "H.TIPO\nFROM TAVRO_MAT.HISTORICO_BLOQUEIO_MATERIAL H\nWHERE "
                         "H.ID_HISTORICO_BLOQUEIO_MATERIAL = (SELECT "
                         "MAX(ID_HISTORICO_BLOQUEIO_MATERIAL)\nFROM "
                         "TAVRO_MAT.HISTORICO_BLOQUEIO_MATERIAL\nWHERE CODIGO_MATERIAL(+) = "
                         "M.CODIGO_MATERIAL))TIPO\nFROM TAVRO_MAT.V_MATERIAL M,\n"
                         "TAVRO_MAT.HISTORICO_BLOQUEIO_MATERIAL H\nWHERE H.CODIGO_MATERIAL(+)= "
                         "M.CODIGO_MATERIAL\nAND M.CODIGO_MATERIAL = :CODIGO_MATERIAL\n)\n/*"
                         "CONTINUACAO DA CLAUSULA WHERE*/\n/* Clausula ORDER BY  */";
    // The highest history id of material 2 is 2, whose type is 'D'.
    EXPECT_EQ(pick(verify, {{"CODIGO_MATERIAL", 2.0}}, {"NOME", "TIPO"}), Rows{"Tinta|D"});
    // Without history the material is still found, by the outer join, and the subquery without a
    // row gives NULL.
    EXPECT_EQ(pick(verify, {{"CODIGO_MATERIAL", 1.0}}, {"NOME", "TIPO"}), Rows{"Parafuso|~"});

    // Material 2 has its own unit 'LT' with factor 1 and the equivalent 'GL' with 3.6, but no
    // PRODUTO row, so the middle branch adds nothing. The ordering is by a column of the inline
    // view.
    EXPECT_EQ(pick("select /*PRG# 1706*/ distinct u.descricao,\nv.codigo_unidade_medida "
                   "Codigo,\nv.fator\nfrom (\nselect codigo_unidade_medida, 1 fator from "
                   "tavro_mat.material\nwhere codigo_material = :codigo_material\nunion "
                   "all\nselect codigo_unidade_medida, quantidade_caixa fator from "
                   "tavro_ven.produto\nwhere codigo_material = :codigo_material\nunion "
                   "all\nselect codigo_unidade_medida, fator_conversao fator from "
                   "tavro_mat.unidade_equivalente\nwhere codigo_material = "
                   ":codigo_material\n) v, tavro_mat.unidade_medida u\nwhere "
                   "u.codigo_unidade_medida = v.codigo_unidade_medida\norder by v.fator",
                   {{"CODIGO_MATERIAL", 2.0}}, {"CODIGO", "FATOR"}),
              (Rows{"LT|1", "GL|3.6"}));
    // Group 1 has a row for each of two families. Joining on both group and family leaves one of
    // them, hence the count of 1 rather than 2.
    EXPECT_EQ(fx.run("SELECT /*PRG# 1706*/ G.CODIGO_EMPENHO, E.DESCRICAO, COUNT(1) "
                     "quantidade\nFROM TAVRO_MAT.GRUPO G, TAVRO_MAT.FAMILIA F, TAVRO_MAT.MATERIAL "
                     "M, TAVRO_GER.EMPENHO E\nWHERE F.CODIGO_FAMILIA = G.CODIGO_FAMILIA\nAND "
                     "M.CODIGO_GRUPO = G.CODIGO_GRUPO\nAND M.CODIGO_FAMILIA = "
                     "F.CODIGO_FAMILIA\nAND E.CODIGO_EMPENHO = G.CODIGO_EMPENHO\nAND "
                     "M.CODIGO_MATERIAL = :codigo_material\nGROUP BY G.CODIGO_EMPENHO, "
                     "E.DESCRICAO",
                     {{"CODIGO_MATERIAL", 1.0}}),
              Rows{"5000|Manutenção|1"});
    // Materials the user may requisition whose latest block is not "B".
    EXPECT_EQ(fx.run("SELECT /*PRG# 1706*/ M.nome \"Nome\", M.codigo_material \"Código\"\nFROM "
                     "TAVRO_MAT.Material M,\nTAVRO_MAT.GRUPO_USUARIO G\nWHERE G.CODIGO_FAMILIA     "
                     " = M.CODIGO_FAMILIA\nAND G.CODIGO_GRUPO        = M.CODIGO_GRUPO\nAND "
                     "G.USUARIO             = trim(user)\nAND G.MANUTENCAO          = 1\nAND "
                     "G.AUTORIZA_REQUISICAO = 1\nAND M.TIPO_MATERIAL       = 'M'\nAND M.nome     "
                     "           like :WordSearch\nAND 'B' <>  NVL(( select h1.tipo from "
                     "tavro_mat.historico_bloqueio_material h1\nwhere h1.data = (select "
                     "max(h2.data)\nfrom tavro_mat.historico_bloqueio_material h2\nwhere "
                     "h2.codigo_material = M.codigo_material)\nand h1.codigo_material = "
                     "M.codigo_material ),'D')\n/* Clausula WHERE */\n/* Clausula ORDER BY "
                     "*/\nORDER BY \"Nome\"",
                     {{"WORDSEARCH", std::string("%")}}),
              (Rows{"Parafuso|1", "Tinta|2"}));
    // The function says 'B' while the history table's latest entry for material 2 is 'D', so the
    // value is known to come from the call.
    EXPECT_EQ(fx.run("SELECT /*PRG# 1706*/ TAVRO.VERIFICA_BLOQUEIO( :CODIGO_MATERIAL, 'M' ) "
                     "\"BLOQUEADO\"\nFROM DUAL",
                     {{"CODIGO_MATERIAL", 2.0}}),
              Rows{"B"});
    // Three arguments select the first overload: 1 * 100 + 1 = 101. The stock is 1001, and the
    // subquery sums the two reservations, 2 + 1.5 = 3.5.
    EXPECT_EQ(fx.run("SELECT /*PRG# 1707*/ "
                     "tavro_mat.pkg_requisicao_reservado.saldo_disponivel(:material,:almoxarifado,"
                     "trunc(sysdate)) disponivel,\ntavro_mat.estoque_atual_almoxarifado "
                     "(:material,:almoxarifado,trunc(sysdate)) "
                     "ESTOQUE_MATERIAL,\ntavro_mat.permite_estoque_negativo(:material) "
                     "PERMITE_ESTOQUE_NEGATIVO,\n(SELECT NVL(SUM(quantidade),0)\nFROM "
                     "tavro_mat.requisicao_reservado\nWHERE codigo_material     = :material\nAND "
                     "codigo_almoxarifado = :almoxarifado) reservado\nFROM Dual",
                     {{"MATERIAL", 1.0}, {"ALMOXARIFADO", 1.0}}),
              Rows{"101|1001|0|3.5"});
    // Account 6000 leads to ledger entry 800, which has exactly one cost object, so DECODE on the
    // count 1 returns 70 and the outer join finds "Oficina". With none or several, DECODE would
    // give NULL and the join would still keep the row. The view is called Tmp in one place and tmp
    // in others.
    EXPECT_EQ(pick("SELECT /*PRG# 1706*/ Tmp.*,\no.descricao\nFROM(\nSELECT "
                   "e.codigo_empenho,\nc.possui_centro_custo,\n(SELECT COUNT(1) FROM "
                   "tavro_fis.conta_contabil_objeto_custo co\nWHERE co.codigo_conta_contabil = "
                   "c.codigo_conta_contabil) possui_objeto_custo,\ndecode((SELECT COUNT(1) FROM "
                   "tavro_fis.conta_contabil_objeto_custo co\nWHERE co.codigo_conta_contabil = "
                   "c.codigo_conta_contabil),1,\n(SELECT co.codigo_objeto_custo FROM "
                   "tavro_fis.conta_contabil_objeto_custo co\nWHERE co.codigo_conta_contabil = "
                   "c.codigo_conta_contabil),NULL) codigo_objeto_custo,\nc.codigo_conta_contabil,"
                   "\nc.conta\nFROM tavro_ger.empenho e,\ntavro_fis.conta_contabil c\nWHERE "
                   "e.codigo_empenho = c.conta\nand e.codigo_empenho = :codigo_empenho\nAND "
                   "((c.codigo_empresa = :codigo_empresa) OR\n(codigo_empresa IN (SELECT "
                   "e.codigo_empresa\nFROM tavro_fis.filial e\nWHERE e.codigo_empresa_filial = "
                   ":codigo_empresa)))\n)tmp,\ntavro_ger.objeto_custo o\nWHERE "
                   "tmp.codigo_objeto_custo = o.codigo_objeto_custo (+)",
                   {{"CODIGO_EMPENHO", 6000.0}, {"CODIGO_EMPRESA", 1.0}},
                   {"CODIGO_EMPENHO", "POSSUI_OBJETO_CUSTO", "CODIGO_OBJETO_CUSTO", "DESCRICAO"}),
              Rows{"6000|1|70|Oficina"});
    // Asset 900 comes from the vehicle branch and 901 from the industrial one. The second branch
    // gives '' for the plate, which Oracle treats as NULL, so "~" is expected. ORDER BY 1 means
    // the first column, not the constant.
    EXPECT_EQ(fx.run("SELECT /*PRG# 5049*/ *\nFROM (\nSELECT substr(E.DESCRICAO,1,40) "
                     "\"Descrição\",\nE.CODIGO_BEM \"Código\",\nEF.NUMERO_PLACA \"Placa\"\nFROM "
                     "TAVRO_FIS.BEM E\n,TAVRO_FRO.EQUIPAMENTO EF\nWHERE E.ID_BEM = "
                     "EF.ID_BEM\nAND EF.ATIVO_INATIVO = 'A'\nUNION ALL\nSELECT "
                     "substr(E.DESCRICAO,1,40) \"Descrição\",\nE.CODIGO_BEM \"Código\",\n'' "
                     "\"Placa\"\nFROM TAVRO_FIS.BEM E\n,TAVRO_MAN.OBJETO_INDUSTRIA OI\nWHERE "
                     "E.ID_BEM = OI.ID_BEM\n)WHERE \"Descrição\" like :wordsearch order by 1",
                     {{"WORDSEARCH", std::string("%")}}),
              (Rows{"Caminhão 42|B-42|ABC1234", "Prensa|B-43|~"}));
    // Here the table names themselves serve as qualifiers, without alias or schema. Company 0
    // makes DECODE compare the column with itself, so no company is filtered out. Warehouse 2 has
    // no address and is kept by the outer join.
    EXPECT_EQ(fx.run("Select Almoxarifado.Codigo_Almoxarifado,\nAlmoxarifado.Nome,\n"
                     "TAVRO_MAT.Estoque_Atual_Almoxarifado(:Material, "
                     "Almoxarifado.Codigo_Almoxarifado, Sysdate) \"Estoque\",\n"
                     "Material.Codigo_Unidade_Medida,\nENDERECO_ALMOXARIFADO.DESCRICAO\nFrom "
                     "TAVRO_MAT.Material, TAVRO_MAT.Almoxarifado, TAVRO_MAT.Estoque, "
                     "TAVRO_MAT.ENDERECO_ALMOXARIFADO\nWhere Material.Codigo_Material = "
                     ":Material\nAnd Estoque.Codigo_Material = Material.Codigo_Material\nAND "
                     "ENDERECO_ALMOXARIFADO.ID_ENDERECO_ALMOXARIFADO(+) = "
                     "ESTOQUE.ID_ENDERECO_ALMOXARIFADO\nAnd Almoxarifado.Codigo_Almoxarifado = "
                     "Estoque.Codigo_Almoxarifado\nAnd Almoxarifado.Codigo_Empresa = "
                     "DECODE(:Empresa, 0, Almoxarifado.Codigo_Empresa, :Empresa)\nORDER BY 1",
                     {{"MATERIAL", 1.0}, {"EMPRESA", 0.0}}),
              (Rows{"1|Central|1001|UN|A-01", "2|Obra Norte|1002|UN|~"}));
    // Material 1 is active in warehouses 1 and 2, so the first branch finds both. The second finds
    // the central one again, and the outer DISTINCT reduces the three rows to two.
    EXPECT_EQ(fx.run("SELECT /*PRG# 1706*/ DISTINCT NOME \"Nome\", CODIGO_ALMOXARIFADO "
                     "\"Código\"\nFROM (\nSELECT A.NOME, A.CODIGO_ALMOXARIFADO\nFROM "
                     "TAVRO_MAT.V_ALMOXARIFADO A,\nTAVRO_MAT.ESTOQUE E\nWHERE "
                     "E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO\nAND E.ATIVO = 1\nAND "
                     "E.CODIGO_MATERIAL     = 1\nUNION ALL\nSELECT A.NOME, "
                     "A.CODIGO_ALMOXARIFADO\nFROM TAVRO_MAT.V_ALMOXARIFADO A\nWHERE "
                     "A.CODIGO_EMPRESA      = 1\nAND A.CENTRAL             = 1\nAND exists ( "
                     "SELECT 1 FROM TAVRO_MAT.ESTOQUE E\nWHERE E.CODIGO_MATERIAL = 1\nAND "
                     "E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO\nAND E.ATIVO = 1) )\nWHERE "
                     "NOME like :WordSearch\nORDER BY \"Nome\"",
                     {{"WORDSEARCH", std::string("%")}}),
              (Rows{"Central|1", "Obra Norte|2"}));
    // The first branch finds material 2 in warehouse 1 with ATIVO 0. The second asks for an active
    // stock row of that material, finds none and adds nothing, so the inactive row is the whole
    // result.
    EXPECT_EQ(
        fx.run("SELECT /*PRG# 1706*/ DISTINCT NOME \"Nome\", CODIGO_ALMOXARIFADO "
               "\"Código\", ATIVO \"Ativo\"\nFROM (\nSELECT /*PRG# 1707*/ A.Nome, "
               "A.Codigo_Almoxarifado, E.ativo\nFROM TAVRO_MAT.Almoxarifado A, "
               "tavro_mat.estoque E\nWHERE codigo_empresa = :codigo_empresa\nAND "
               "A.codigo_almoxarifado = E.codigo_almoxarifado\nAND E.codigo_material = "
               ":codigo_material\nAND A.codigo_almoxarifado = :codigo_almoxarifado\nUNION "
               "ALL\nSELECT A.NOME, A.CODIGO_ALMOXARIFADO, E.ativo\nFROM "
               "TAVRO_MAT.ALMOXARIFADO A,\nTAVRO_MAT.ESTOQUE E\nWHERE A.CODIGO_EMPRESA      "
               "= 1\nAND E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO\nAND A.CENTRAL       "
               "      = 1\nAND exists ( SELECT 1 FROM TAVRO_MAT.ESTOQUE E\nWHERE "
               "E.CODIGO_MATERIAL = 2\nAND E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO\nAND "
               "E.ATIVO = 1) ) ORDER BY ATIVO DESC",
               {{"CODIGO_EMPRESA", 1.0}, {"CODIGO_MATERIAL", 2.0}, {"CODIGO_ALMOXARIFADO", 1.0}}),
        Rows{"Central|1|0"});
}

// Oracle converts a text compared with a number to a number, and its numbers have no width:
// the engines refuse the one and overflow or retype the other unless the translation says so.
TEST_P(SqlGolden, TextsMeetNumbersAndNumbersBeyond32Bits) {
    EngineFixture& fx = *fx_;
    // Each condition is appended to this prefix and followed by an ordering on the description, so
    // expected rows are listed alphabetically: dez, grande, nula, sete.
    const std::string from = "select descricao from tavro_mat.referencia_material ";
    // As numbers, "10" and "010" both equal 10 and "2.50" equals 2.5. As texts they differ, so
    // codigo_texto = :t with the text "010" finds just "sete". A text comparison would also place
    // "10" before "5" and lose the rows of codigo_texto > 5.
    const struct {
        const char* where;
        // A bind's type matters as much as its value: 1500000000 fits 32 bits, but doubled it is
        // 3000000000, which does not. The largest product, 3000000000 squared, is 9 * 10^18 and
        // still fits a signed 64-bit integer.
        std::map<std::string, Value> binds;
        // Conditions on binds alone, such as :n = 3000000000, hold for all four rows, the one with
        // NULL in both codes included.
        Rows rows;
    } cases[] = {
        {"where codigo_texto = 10", {}, {"dez", "sete"}},
        {"where 10 = codigo_texto", {}, {"dez", "sete"}},
        {"where codigo_texto > 5", {}, {"dez", "sete"}},
        {"where numero = '10'", {}, {"dez"}},
        {"where codigo_texto in (10, 2.5)", {}, {"dez", "grande", "sete"}},
        {"where numero in ('7', :t)", {{"T", std::string("10")}}, {"dez", "sete"}},
        {"where codigo_texto between 2 and 9.99", {}, {"grande"}},
        {"where codigo_texto = numero + 3", {}, {"sete"}},
        {"where decode(codigo_texto, 10, 'x', 'y') = 'x'", {}, {"dez", "sete"}},
        {"where case when codigo_texto = 2.5 then 1 else 0 end = 1", {}, {"grande"}},
        {"where codigo_texto = :t", {{"T", std::string("010")}}, {"sete"}},
        {"where numero = :t", {{"T", std::string("7")}}, {"sete"}},
        // Numbers past 32 bits: literals, binds, arithmetic and function arguments.
        {"where numero = 3000000000", {}, {"grande"}},
        {"where numero = :n", {{"N", 3000000000.0}}, {"grande"}},
        {"where numero > :n * 2", {{"N", 1500000000.0}}, {}},
        {"where numero = :n * 2", {{"N", 1500000000.0}}, {"grande"}},
        {"where numero / 1000 = :n + 0.5", {{"N", 2999999.5}}, {"grande"}},
        {"where numero = :n + 1", {{"N", 2999999999.0}}, {"grande"}},
        {"where :n = 3000000000", {{"N", 3000000000.0}}, {"dez", "grande", "nula", "sete"}},
        {"where nvl(numero, :n) = 0.5", {{"N", 0.5}}, {"nula"}},
        {"where nvl(numero, 0) + :n = 2.5", {{"N", 2.5}}, {"nula"}},
        {"where numero = 2147483647 + 852516353", {}, {"grande"}},
        {"where numero * 3000000000 = 9000000000000000000", {}, {"grande"}},
        {"where abs(numero - 3000000000) < 1", {}, {"grande"}},
        {"where decode(:n, 3000000000, 1, 0) = 1",
         {{"N", 3000000000.0}},
         {"dez", "grande", "nula", "sete"}},
    };
    // The cases only read, so they share one fixture and their order does not matter.
    for (const auto& c : cases) {
        Rows rows;
        // An engine that refuses a comparison makes run() throw. Catching it here names the
        // failing condition and lets the remaining cases run.
        try {
            rows = fx.run(from + c.where + " order by descricao", c.binds);
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.where << ": " << e.what();
            // Skips the comparison, which would add a second, misleading failure for the same
            // case.
            continue;
        }
        EXPECT_EQ(rows, c.rows) << c.where;
    }
    // A join on a text code and a number, and the numbers as results.
    EXPECT_EQ(fx.run("select r.descricao, m.nome from tavro_mat.referencia_material r, "
                     "tavro_mat.material m where r.codigo_texto = m.codigo_material + 9 "
                     "order by r.descricao"),
              (Rows{"dez|Parafuso", "sete|Parafuso"}));
    // The same widths as result columns: 2147483647 + 1 passes the 32-bit limit, and 3000000000.5
    // * 2 is whole again and must print as 6000000001, without a fraction or exponent. NVL must
    // not round the bound 1.5 to the type of its 0.
    EXPECT_EQ(fx.run("select 2147483647 + 1 a, 3000000000 * 3 b, :n * 2 c, nvl(:m, 0) d "
                     "from dual",
                     {{"N", 3000000000.5}, {"M", 1.5}}),
              (Rows{"2147483648|9000000000|6000000001|1.5"}));
}

// Runs each SqlGolden test once per engine against the same expected rows. Without a PostgreSQL
// server those instances are reported as skipped, not passed.
INSTANTIATE_TEST_SUITE_P(Sql, SqlGolden, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                             // The suffix replaces the default index in the test name, so one
                             // engine can be chosen with a filter. GoogleTest requires these names
                             // to be unique and accepts letters and digits here.
                             return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
