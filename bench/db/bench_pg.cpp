// The PostgreSQL driver on a million-row table: a point lookup by key and the first rows of
// an ordered read, through db::Query and through raw libpq running the same translated
// statement on the same connection. Both read every column of every row they touch.
// The server is TAVRO_TEST_PG (scripts/pg-cluster start DIR prints one); without it the
// program says so and runs nothing.

#include "platform/db/Database.h"
#include "platform/db/PgConnection.h"
#include "platform/db/Query.h"
#include "platform/sql/Translator.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace {

constexpr int kRows = 1'000'000;
// The table stays between runs: filling a million rows takes longer than the measures.
const std::string kTable = "\"BENCH_PG\".\"MATERIAL\"";
const QString kFirstRows =
    QStringLiteral("SELECT codigo, nome, preco, cadastro FROM material ORDER BY codigo");
const QString kLookup =
    QStringLiteral("SELECT codigo, nome, preco, cadastro FROM material WHERE codigo = :codigo");

void check(PGresult* r, ExecStatusType wanted, const char* what) {
    if (PQresultStatus(r) != wanted) {
        const std::string message = std::string(what) + ": " + PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(message);
    }
}

struct World {
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<db::Database> database;
    PGconn* raw = nullptr;

    World() {
        connection = db::Connection::open(QString::fromUtf8(std::getenv("TAVRO_TEST_PG")));
        auto& pg = dynamic_cast<db::PgConnection&>(*connection);
        raw = pg.handle();
        PGresult* r = PQexec(raw, ("SELECT count(*) FROM " + kTable).c_str());
        const bool ready =
            PQresultStatus(r) == PGRES_TUPLES_OK && std::atoi(PQgetvalue(r, 0, 0)) == kRows;
        PQclear(r);
        if (!ready) {
            pg.executeNative(
                "DROP SCHEMA IF EXISTS \"BENCH_PG\" CASCADE; CREATE SCHEMA \"BENCH_PG\"; "
                "CREATE TABLE " +
                kTable +
                " (\"CODIGO\" numeric PRIMARY KEY, \"NOME\" varchar(60), \"PRECO\" numeric, "
                "\"CADASTRO\" timestamp(0)); INSERT INTO " +
                kTable +
                " SELECT i, 'MATERIAL DE ESTOQUE ' || i, i * 0.25, TIMESTAMP '2024-01-01' "
                "FROM generate_series(1, 1000000) AS i; ANALYZE " +
                kTable);
        }
        auto catalogue = std::make_shared<sql::Catalogue>();
        catalogue->searchPath = {"APP"};
        catalogue->tables["APP.MATERIAL"] = kTable;
        catalogue->columns["APP.MATERIAL"] = {
            {"CODIGO", "NUMBER"}, {"NOME", "VARCHAR2"}, {"PRECO", "NUMBER"}, {"CADASTRO", "DATE"}};
        connection->setCatalogue(catalogue);
        database = std::make_unique<db::Database>();
        database->adopt(connection.get());
    }

    // The engine text the driver runs for a module statement.
    std::string translated(const QString& statement) const {
        sql::Translator t(sql::Dialect::PostgreSQL, connection->catalogue());
        return t.translate(statement.toStdString())->statements.at(0).text;
    }
};

World& world() {
    static World w;
    return w;
}

// What a reader does with each raw cell: take its text out.
void readRawRow(const PGresult* r, int row) {
    for (int c = 0; c < PQnfields(r); ++c) {
        benchmark::DoNotOptimize(PQgetvalue(r, row, c));
        benchmark::DoNotOptimize(PQgetlength(r, row, c));
    }
}

// The same, keeping each value in a QVariant the cheapest way: numbers as double, texts (the
// date too, left as text) as QString. The least any layer handing out QVariants must do.
void readRawRowIntoVariants(const PGresult* r, int row, std::vector<QVariant>& values) {
    values.resize(static_cast<std::size_t>(PQnfields(r)));
    for (int c = 0; c < PQnfields(r); ++c) {
        QVariant& v = values[static_cast<std::size_t>(c)];
        const char* text = PQgetvalue(r, row, c);
        if (PQgetisnull(r, row, c))
            v = QVariant();
        else if (PQftype(r, c) == 1700)
            v = std::strtod(text, nullptr);
        else
            v = QString::fromUtf8(text, PQgetlength(r, row, c));
    }
    benchmark::DoNotOptimize(values);
}

void readQueryRow(db::Query& q) {
    for (int c = 0; c < q.fieldCount(); ++c) {
        QVariant v = q.field(c).value();
        benchmark::DoNotOptimize(v);
    }
}

// A prepared statement of the raw connection, made once per run.
std::string prepareRaw(PGconn* raw, const char* name, const std::string& text, int params) {
    PGresult* d = PQexec(raw, (std::string("DEALLOCATE ") + name).c_str());
    PQclear(d);
    check(PQprepare(raw, name, text.c_str(), params, nullptr), PGRES_COMMAND_OK, "prepare");
    return name;
}

void BM_PgPointLookup_Query(benchmark::State& state) {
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

void BM_PgPointLookup_Raw(benchmark::State& state) {
    World& w = world();
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> key(1, kRows);
    const std::string name = prepareRaw(w.raw, "bench_lookup", w.translated(kLookup), 1);
    for (auto _ : state) {
        const std::string k = std::to_string(key(rng));
        const char* values[] = {k.c_str()};
        PGresult* r = PQexecPrepared(w.raw, name.c_str(), 1, values, nullptr, nullptr, 0);
        check(r, PGRES_TUPLES_OK, "lookup");
        if (PQntuples(r) > 0)
            readRawRow(r, 0);
        PQclear(r);
    }
}

void BM_PgPointLookup_RawIntoVariants(benchmark::State& state) {
    World& w = world();
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> key(1, kRows);
    const std::string name = prepareRaw(w.raw, "bench_lookup_v", w.translated(kLookup), 1);
    std::vector<QVariant> row;
    for (auto _ : state) {
        const std::string k = std::to_string(key(rng));
        const char* values[] = {k.c_str()};
        PGresult* r = PQexecPrepared(w.raw, name.c_str(), 1, values, nullptr, nullptr, 0);
        check(r, PGRES_TUPLES_OK, "lookup");
        if (PQntuples(r) > 0)
            readRawRowIntoVariants(r, 0, row);
        PQclear(r);
    }
}

// Both lookups in turn in every iteration, each timed: the ratio holds however busy the
// machine is while it runs (the figures above drift with the other load of a shared machine).
void BM_PgPointLookup_QueryOverRaw(benchmark::State& state) {
    World& w = world();
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> key(1, kRows);
    const std::string name = prepareRaw(w.raw, "bench_lookup_pair", w.translated(kLookup), 1);
    db::Query q;
    q.sql().add(kLookup);
    db::Param& codigo = q.paramByName(QStringLiteral("codigo"));
    using Clock = std::chrono::steady_clock;
    Clock::duration raw{}, query{};
    for (auto _ : state) {
        const int k = key(rng);
        const auto t0 = Clock::now();
        const std::string text = std::to_string(k);
        const char* values[] = {text.c_str()};
        PGresult* r = PQexecPrepared(w.raw, name.c_str(), 1, values, nullptr, nullptr, 0);
        check(r, PGRES_TUPLES_OK, "lookup");
        if (PQntuples(r) > 0)
            readRawRow(r, 0);
        PQclear(r);
        const auto t1 = Clock::now();
        codigo.setAsFloat(k);
        q.open();
        readQueryRow(q);
        q.close();
        const auto t2 = Clock::now();
        raw += t1 - t0;
        query += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["raw_us"] = std::chrono::duration<double, std::micro>(raw).count() / n;
    state.counters["query_us"] = std::chrono::duration<double, std::micro>(query).count() / n;
    state.counters["query_over_raw"] =
        std::chrono::duration<double>(query).count() / std::chrono::duration<double>(raw).count();
}

void BM_PgOpenFirst50_Query(benchmark::State& state) {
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

// Raw libpq cannot read the first rows of a million without a cursor (a plain execution
// sends them all): the same cursor, each step waited for.
void BM_PgOpenFirst50_RawCursor(benchmark::State& state) {
    World& w = world();
    const std::string name =
        prepareRaw(w.raw, "bench_first",
                   "DECLARE bench_c NO SCROLL CURSOR FOR " + w.translated(kFirstRows), 0);
    for (auto _ : state) {
        check(PQexec(w.raw, "BEGIN"), PGRES_COMMAND_OK, "begin");
        check(PQexecPrepared(w.raw, name.c_str(), 0, nullptr, nullptr, nullptr, 0),
              PGRES_COMMAND_OK, "declare");
        PGresult* r = PQexec(w.raw, "FETCH 50 FROM bench_c");
        check(r, PGRES_TUPLES_OK, "fetch");
        for (int i = 0; i < PQntuples(r); ++i)
            readRawRow(r, i);
        PQclear(r);
        check(PQexec(w.raw, "COMMIT"), PGRES_COMMAND_OK, "commit");
    }
}

// The whole ordered read sent at once, for scale: what the cursor saves.
void BM_PgOpenFirst50_RawWholeResult(benchmark::State& state) {
    World& w = world();
    const std::string name = prepareRaw(w.raw, "bench_all", w.translated(kFirstRows), 0);
    for (auto _ : state) {
        PGresult* r = PQexecPrepared(w.raw, name.c_str(), 0, nullptr, nullptr, nullptr, 0);
        check(r, PGRES_TUPLES_OK, "all");
        for (int i = 0; i < 50 && i < PQntuples(r); ++i)
            readRawRow(r, i);
        PQclear(r);
    }
}

} // namespace

BENCHMARK(BM_PgPointLookup_Raw);
BENCHMARK(BM_PgPointLookup_RawIntoVariants);
BENCHMARK(BM_PgPointLookup_Query);
BENCHMARK(BM_PgPointLookup_QueryOverRaw);
BENCHMARK(BM_PgOpenFirst50_RawCursor);
BENCHMARK(BM_PgOpenFirst50_Query);
BENCHMARK(BM_PgOpenFirst50_RawWholeResult)->Iterations(3);

int main(int argc, char** argv) {
    if (std::getenv("TAVRO_TEST_PG") == nullptr || *std::getenv("TAVRO_TEST_PG") == '\0') {
        std::puts("TAVRO_TEST_PG is not set: no PostgreSQL server to measure on "
                  "(scripts/pg-cluster start DIR prints one); nothing run");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
