// Translation cost of the statement the requisition editor sends most: the item list. Uncached
// is what the first opening pays; cached is every later opening.
#include "platform/sql/Translator.h"
#include "tests/sql/CorpusStatements.h"

#include <benchmark/benchmark.h>

namespace {

// Builds a new catalogue on each call from a literal table list. Keys are the upper-case owner and
// table joined by a dot, and each column carries its type name as text, so a column the item query
// gains has to be added here too if the translator is to know it.
std::shared_ptr<const sql::Catalogue> catalogue() {
    auto c = std::make_shared<sql::Catalogue>();
    const std::map<std::string, std::vector<std::pair<std::string, std::string>>> tables = {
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
          {"CODIGO_EMPENHO", "NUMBER"}}},
        {"TAVRO_MAT.REQUISICAO",
         {{"ANO_REQUISICAO", "NUMBER"},
          {"NUMERO_REQUISICAO", "NUMBER"},
          {"CODIGO_EMPRESA", "NUMBER"},
          {"DATA", "DATE"}}},
        {"TAVRO_MAT.MATERIAL",
         {{"CODIGO_MATERIAL", "NUMBER"},
          {"NOME", "VARCHAR2"},
          {"CODIGO_UNIDADE_MEDIDA", "VARCHAR2"},
          {"CODIGO_GRUPO", "NUMBER"},
          {"CODIGO_FAMILIA", "NUMBER"}}},
        {"TAVRO_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", "NUMBER"}, {"NOME", "VARCHAR2"}}},
        {"TAVRO_GER.EMPENHO", {{"CODIGO_EMPENHO", "NUMBER"}, {"DESCRICAO", "VARCHAR2"}}},
        {"TAVRO_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", "NUMBER"}, {"DESCRICAO", "VARCHAR2"}}},
        {"TAVRO_MAT.UNIDADE_MEDIDA",
         {{"CODIGO_UNIDADE_MEDIDA", "VARCHAR2"}, {"DESCRICAO", "VARCHAR2"}}},
        {"TAVRO_FIS.BEM",
         {{"ID_BEM", "NUMBER"}, {"CODIGO_BEM", "VARCHAR2"}, {"DESCRICAO", "VARCHAR2"}}},
        {"TAVRO_MAT.ESTOQUE",
         {{"CODIGO_MATERIAL", "NUMBER"},
          {"CODIGO_ALMOXARIFADO", "NUMBER"},
          {"ID_ENDERECO_ALMOXARIFADO", "NUMBER"}}},
        {"TAVRO_MAT.ENDERECO_ALMOXARIFADO",
         {{"ID_ENDERECO_ALMOXARIFADO", "NUMBER"}, {"DESCRICAO", "VARCHAR2"}}},
    };
    for (const auto& [name, columns] : tables) {
        // The quotes enclose the whole dotted name, so TAVRO_MAT.MATERIAL maps to the single
        // identifier "TAVRO_MAT.MATERIAL", where the dot is part of the table name and does not
        // separate a schema from it.
        c->tables[name] = "\"" + name + "\"";
        for (const auto& [column, type] : columns) {
            c->columns[name][column] = type;
        }
    }
    // TAVRO comes first although no table above belongs to it; the other three are the owners the
    // table keys start with.
    c->searchPath = {"TAVRO", "TAVRO_MAT", "TAVRO_FIS", "TAVRO_GER"};
    return c;
}

// The catalogue is built once, outside the timing, and shared by the translators of all
// iterations.
void ItemQueryUncached(benchmark::State& state) {
    auto cat = catalogue();
    for (auto _ : state) {
        // Constructed inside the loop so that no iteration finds a result kept by an earlier
        // translator. The time reported therefore includes creating and destroying the translator
        // as well as translating.
        sql::Translator translator(sql::Dialect::SQLite, cat);
        auto t = translator.translate(sqltest::kItemQuery);
        benchmark::DoNotOptimize(t);
    }
}
// Reported in microseconds, the cached run in nanoseconds: 1 here equals 1000 there.
BENCHMARK(ItemQueryUncached)->Unit(benchmark::kMicrosecond);

// One translator serves the whole run, so every timed call repeats a text it has already
// translated.
void ItemQueryCached(benchmark::State& state) {
    sql::Translator translator(sql::Dialect::SQLite, catalogue());
    // Untimed first translation, its result dropped. Without it the first timed iteration would
    // pay the full cost and raise the average, most of all in a run of few iterations.
    translator.translate(sqltest::kItemQuery);
    for (auto _ : state) {
        auto t = translator.translate(sqltest::kItemQuery);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(ItemQueryCached)->Unit(benchmark::kNanosecond);

} // namespace

// Stands outside the unnamed namespace because it defines main, which must be global.
BENCHMARK_MAIN();
