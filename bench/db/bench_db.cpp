// Opening a query and reading its first rows, and a point lookup by key, through db::Query
// and through the raw sqlite3 API running the same translated statement on the same
// connection. Both read every column of every row they touch.

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteConnection.h"
#include "platform/sql/Translator.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <random>

namespace {

constexpr int kRows = 1'000'000;
const QString kFirstRows =
    QStringLiteral("SELECT codigo, nome, preco, cadastro FROM material ORDER BY codigo");
const QString kLookup =
    QStringLiteral("SELECT codigo, nome, preco, cadastro FROM material WHERE codigo = :codigo");

struct World {
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<db::Database> database;
    db::SqliteConnection* sqlite = nullptr;

    World() {
        connection = db::Connection::open(QStringLiteral("sqlite::memory:"));
        sqlite = dynamic_cast<db::SqliteConnection*>(connection.get());
        sqlite->executeNative(
            "CREATE TABLE material (codigo NUMBER PRIMARY KEY, nome VARCHAR2(60), preco NUMBER, "
            "cadastro DATE);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
            "INSERT INTO material SELECT i, 'MATERIAL DE ESTOQUE ' || i, i * 0.25, "
            "'2024-01-01 00:00:00' FROM n;");
        auto catalogue = std::make_shared<sql::Catalogue>();
        catalogue->searchPath = {"APP"};
        catalogue->tables["APP.MATERIAL"] = "material";
        catalogue->columns["APP.MATERIAL"] = {
            {"CODIGO", "NUMBER"}, {"NOME", "VARCHAR2"}, {"PRECO", "NUMBER"}, {"CADASTRO", "DATE"}};
        connection->setCatalogue(catalogue);
        database = std::make_unique<db::Database>();
        database->adopt(connection.get());
    }

    // The engine text the driver runs for a module statement.
    std::string translated(const QString& statement) const {
        sql::Translator t(sql::Dialect::SQLite, connection->catalogue());
        return t.translate(statement.toStdString())->statements.at(0).text;
    }
};

World& world() {
    static World w;
    return w;
}

// What a reader does with each raw column: take the value out as its type.
void readRawRow(sqlite3_stmt* s, int columns, benchmark::State&) {
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(s, c));
            break;
        case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(s, c));
            break;
        case SQLITE_TEXT:
            benchmark::DoNotOptimize(sqlite3_column_text(s, c));
            benchmark::DoNotOptimize(sqlite3_column_bytes(s, c));
            break;
        default:
            break;
        }
    }
}

// The same, keeping each value in a QVariant the cheapest way: numbers as double, texts (the
// date too, left as text) as QString. The least any layer handing out QVariants must do.
void readRawRowIntoVariants(sqlite3_stmt* s, int columns, std::vector<QVariant>& row) {
    row.resize(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        QVariant& v = row[static_cast<std::size_t>(c)];
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            v = sqlite3_column_double(s, c);
            break;
        case SQLITE_TEXT: {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            const int n = sqlite3_column_bytes(s, c);
            v = QString::fromUtf8(t, n);
            break;
        }
        default:
            v = QVariant();
        }
    }
    benchmark::DoNotOptimize(row);
}

void readQueryRow(db::Query& q) {
    for (int c = 0; c < q.fieldCount(); ++c) {
        QVariant v = q.field(c).value();
        benchmark::DoNotOptimize(v);
    }
}

void BM_OpenFirst50_Query(benchmark::State& state) {
    World& w = world();
    db::Query q;
    q.sql().add(kFirstRows);
    for (auto _ : state) {
        q.open();
        for (int i = 0; i < 50 && !q.eof(); ++i) {
            readQueryRow(q);
            q.next();
        }
        q.close();
    }
    (void)w;
}

void BM_OpenFirst50_Raw(benchmark::State& state) {
    World& w = world();
    const std::string sql = w.translated(kFirstRows);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(w.sqlite->handle(), sql.c_str(), -1, &s, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < 50 && sqlite3_step(s) == SQLITE_ROW; ++i)
            readRawRow(s, 4, state);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

void BM_OpenFirst50_RawPreparingEachTime(benchmark::State& state) {
    World& w = world();
    const std::string sql = w.translated(kFirstRows);
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(w.sqlite->handle(), sql.c_str(), -1, &s, nullptr);
        for (int i = 0; i < 50 && sqlite3_step(s) == SQLITE_ROW; ++i)
            readRawRow(s, 4, state);
        sqlite3_finalize(s);
    }
}

void BM_OpenFirst50_RawIntoVariants(benchmark::State& state) {
    World& w = world();
    const std::string sql = w.translated(kFirstRows);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(w.sqlite->handle(), sql.c_str(), -1, &s, nullptr);
    std::vector<QVariant> row;
    for (auto _ : state) {
        for (int i = 0; i < 50 && sqlite3_step(s) == SQLITE_ROW; ++i)
            readRawRowIntoVariants(s, 4, row);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

void BM_PointLookup_RawIntoVariants(benchmark::State& state) {
    World& w = world();
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> key(1, kRows);
    const std::string sql = w.translated(kLookup);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(w.sqlite->handle(), sql.c_str(), -1, &s, nullptr);
    std::vector<QVariant> row;
    for (auto _ : state) {
        sqlite3_bind_int64(s, 1, key(rng));
        if (sqlite3_step(s) == SQLITE_ROW)
            readRawRowIntoVariants(s, 4, row);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

void BM_PointLookup_Query(benchmark::State& state) {
    World& w = world();
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> key(1, kRows);
    db::Query q;
    q.sql().add(kLookup);
    db::Param& codigo = q.paramByName(QStringLiteral("codigo"));
    for (auto _ : state) {
        codigo.setAsFloat(key(rng));
        q.open();
        readQueryRow(q);
        q.close();
    }
    (void)w;
}

void BM_PointLookup_Raw(benchmark::State& state) {
    World& w = world();
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> key(1, kRows);
    const std::string sql = w.translated(kLookup);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(w.sqlite->handle(), sql.c_str(), -1, &s, nullptr);
    for (auto _ : state) {
        sqlite3_bind_int64(s, 1, key(rng));
        if (sqlite3_step(s) == SQLITE_ROW)
            readRawRow(s, 4, state);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

void BM_PointLookup_RawPreparingEachTime(benchmark::State& state) {
    World& w = world();
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> key(1, kRows);
    const std::string sql = w.translated(kLookup);
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(w.sqlite->handle(), sql.c_str(), -1, &s, nullptr);
        sqlite3_bind_int64(s, 1, key(rng));
        if (sqlite3_step(s) == SQLITE_ROW)
            readRawRow(s, 4, state);
        sqlite3_finalize(s);
    }
}

} // namespace

BENCHMARK(BM_OpenFirst50_Raw);
BENCHMARK(BM_OpenFirst50_RawPreparingEachTime);
BENCHMARK(BM_OpenFirst50_RawIntoVariants);
BENCHMARK(BM_OpenFirst50_Query);
BENCHMARK(BM_PointLookup_Raw);
BENCHMARK(BM_PointLookup_RawPreparingEachTime);
BENCHMARK(BM_PointLookup_RawIntoVariants);
BENCHMARK(BM_PointLookup_Query);

BENCHMARK_MAIN();
