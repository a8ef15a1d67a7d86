// Opening a query and reading its first rows, and a point lookup by key, through db::Query
// and through the raw sqlite3 API running the same translated statement on the same
// connection, both sides in every iteration (bench/Paired.h): the counters give each side's
// mean time and their ratio, and the repetitions their minimum, median and maximum. Both
// read every column of every row they touch.

#include "bench/Paired.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteConnection.h"
#include "platform/sql/Translator.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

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
void readRawRow(sqlite3_stmt* s, int columns) {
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

// Keys for a run: the module's n-th lookup and the raw side's n-th look up the same row.
class Keys {
public:
    Keys() {
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> key(1, kRows);
        keys_.resize(4096);
        for (int& k : keys_)
            k = key(rng);
    }
    int next() { return keys_[n_++ % keys_.size()]; }

private:
    std::vector<int> keys_;
    std::size_t n_ = 0;
};

// A prepared statement of the raw side, finalised with the benchmark.
struct RawStatement {
    sqlite3_stmt* s = nullptr;
    RawStatement(sqlite3* h, const std::string& sql) {
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(h));
    }
    ~RawStatement() { sqlite3_finalize(s); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
};

// The first 50 rows through db::Query, interleaved with the raw engine stepping the same
// prepared statement (arg 0: reading each value as its type; arg 1: into QVariants, the
// least any layer handing out QVariants does).
void BM_OpenFirst50(benchmark::State& state) {
    World& w = world();
    db::Query q;
    q.sql().add(kFirstRows);
    RawStatement raw(w.sqlite->handle(), w.translated(kFirstRows));
    const bool intoVariants = state.range(0) == 1;
    std::vector<QVariant> row;
    const auto module = [&] {
        q.open();
        for (int i = 0; i < 50 && !q.eof(); ++i) {
            readQueryRow(q);
            q.next();
        }
        q.close();
    };
    const auto engine = [&] {
        for (int i = 0; i < 50 && sqlite3_step(raw.s) == SQLITE_ROW; ++i) {
            if (intoVariants)
                readRawRowIntoVariants(raw.s, 4, row);
            else
                readRawRow(raw.s, 4);
        }
        sqlite3_reset(raw.s);
    };
    bench::interleaved(state, {module}, {engine});
}

// One row by its key through db::Query, interleaved with the raw engine on the same key.
void BM_PointLookup(benchmark::State& state) {
    World& w = world();
    db::Query q;
    q.sql().add(kLookup);
    db::Param& codigo = q.paramByName(QStringLiteral("codigo"));
    RawStatement raw(w.sqlite->handle(), w.translated(kLookup));
    const bool intoVariants = state.range(0) == 1;
    std::vector<QVariant> row;
    Keys moduleKeys, rawKeys;
    const auto module = [&] {
        codigo.setAsFloat(moduleKeys.next());
        q.open();
        readQueryRow(q);
        q.close();
    };
    const auto engine = [&] {
        sqlite3_bind_int64(raw.s, 1, rawKeys.next());
        if (sqlite3_step(raw.s) == SQLITE_ROW) {
            if (intoVariants)
                readRawRowIntoVariants(raw.s, 4, row);
            else
                readRawRow(raw.s, 4);
        }
        sqlite3_reset(raw.s);
    };
    bench::interleaved(state, {module}, {engine});
}

// The raw engine preparing its statement every time, for scale: what a statement cache saves.
void BM_PointLookup_RawPreparingEachTime(benchmark::State& state) {
    World& w = world();
    Keys keys;
    const std::string sql = w.translated(kLookup);
    for (auto _ : state) {
        RawStatement raw(w.sqlite->handle(), sql);
        sqlite3_bind_int64(raw.s, 1, keys.next());
        if (sqlite3_step(raw.s) == SQLITE_ROW)
            readRawRow(raw.s, 4);
    }
}

} // namespace

// Arg 0: the raw side reads each value as its type; arg 1: into QVariants.
BENCHMARK(BM_OpenFirst50)->ArgName("variants")->DenseRange(0, 1)->Apply(bench::repeated);
BENCHMARK(BM_PointLookup)->ArgName("variants")->DenseRange(0, 1)->Apply(bench::repeated);
BENCHMARK(BM_PointLookup_RawPreparingEachTime);

BENCHMARK_MAIN();
