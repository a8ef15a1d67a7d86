// The PostgreSQL driver on a million-row table: a point lookup by key and the first rows of
// an ordered read, through db::Query and through raw libpq running the same translated
// statement on the same connection, both sides in every iteration (bench/Paired.h): the
// counters give each side's mean time and their ratio, and the repetitions their minimum,
// median and maximum. Both read every column of every row they touch.
// The server is TAVRO_TEST_PG (scripts/pg-cluster start DIR prints one); without it the
// program says so and runs nothing.

#include "bench/Paired.h"
#include "platform/db/Database.h"
#include "platform/db/PgConnection.h"
#include "platform/db/Query.h"
#include "platform/sql/Translator.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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
    db::PgConnection* driver = nullptr;

    World() {
        connection = db::Connection::open(QString::fromUtf8(std::getenv("TAVRO_TEST_PG")));
        auto& pg = dynamic_cast<db::PgConnection&>(*connection);
        raw = pg.handle();
        driver = &pg;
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

// One row by its key through db::Query, interleaved with raw libpq running the same
// prepared statement on the same key (arg 1: the raw side keeps the values in QVariants).
void BM_PgPointLookup(benchmark::State& state) {
    World& w = world();
    const bool intoVariants = state.range(0) == 1;
    const std::string name = prepareRaw(w.raw, "bench_lookup", w.translated(kLookup), 1);
    db::Query q;
    q.sql().add(kLookup);
    db::Param& codigo = q.paramByName(QStringLiteral("codigo"));
    Keys moduleKeys, rawKeys;
    std::vector<QVariant> row;
    const auto module = [&] {
        codigo.setAsFloat(moduleKeys.next());
        q.open();
        readQueryRow(q);
        q.close();
    };
    const auto engine = [&] {
        const std::string k = std::to_string(rawKeys.next());
        const char* values[] = {k.c_str()};
        PGresult* r = PQexecPrepared(w.raw, name.c_str(), 1, values, nullptr, nullptr, 0);
        check(r, PGRES_TUPLES_OK, "lookup");
        if (PQntuples(r) > 0) {
            if (intoVariants)
                readRawRowIntoVariants(r, 0, row);
            else
                readRawRow(r, 0);
        }
        PQclear(r);
    };
    bench::interleaved(state, {module}, {engine});
}

// Sends the commands in one pipeline and reads their answers: one round trip, as the driver
// opens a query. Returns the answer of the command at `rows`.
PGresult* pipelined(PGconn* raw, const std::vector<std::pair<const char*, bool>>& commands,
                    std::size_t rows) {
    if (PQenterPipelineMode(raw) != 1)
        throw std::runtime_error(PQerrorMessage(raw));
    for (const auto& [text, prepared] : commands) {
        const int sent =
            prepared ? PQsendQueryPrepared(raw, text, 0, nullptr, nullptr, nullptr, 0)
                     : PQsendQueryParams(raw, text, 0, nullptr, nullptr, nullptr, nullptr, 0);
        if (sent != 1)
            throw std::runtime_error(PQerrorMessage(raw));
    }
    if (PQpipelineSync(raw) != 1)
        throw std::runtime_error(PQerrorMessage(raw));
    PGresult* kept = nullptr;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        PGresult* r = PQgetResult(raw);
        if (r == nullptr)
            throw std::runtime_error(PQerrorMessage(raw));
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const std::string message = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(message);
        }
        if (i == rows)
            kept = r;
        else
            PQclear(r);
        while (PGresult* more = PQgetResult(raw)) // each answer ends with a null
            PQclear(more);
    }
    PQclear(PQgetResult(raw)); // the synchronisation point's own answer
    PQexitPipelineMode(raw);
    return kept;
}

// The first 50 rows of the ordered read through db::Query, interleaved with raw libpq. Raw
// libpq cannot read the first rows of a million without a cursor (a plain execution sends
// them all): the same cursor, begun, declared, read and ended in one round trip (the least
// raw libpq needs; the driver takes one round trip to open too).
void BM_PgOpenFirst50(benchmark::State& state) {
    World& w = world();
    const bool intoVariants = state.range(0) == 1;
    const std::string name =
        prepareRaw(w.raw, "bench_first",
                   "DECLARE bench_c NO SCROLL CURSOR FOR " + w.translated(kFirstRows), 0);
    db::Query q;
    q.sql().add(kFirstRows);
    std::vector<QVariant> row;
    const auto module = [&] {
        q.open();
        for (int i = 0; i < 50 && !q.eof(); ++i) {
            readQueryRow(q);
            q.next();
        }
        q.close();
        // The end of the driver's reading transaction was sent without waiting: its answer
        // is read here, on the module's time, so the raw side finds the connection idle.
        w.driver->handle();
    };
    const auto engine = [&] {
        PGresult* r = pipelined(w.raw,
                                {{"BEGIN", false},
                                 {name.c_str(), true},
                                 {"FETCH 50 FROM bench_c", false},
                                 {"COMMIT", false}},
                                2);
        for (int i = 0; i < PQntuples(r); ++i) {
            if (intoVariants)
                readRawRowIntoVariants(r, i, row);
            else
                readRawRow(r, i);
        }
        PQclear(r);
    };
    bench::interleaved(state, {module}, {engine});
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

// Arg 0: the raw side reads each value's text; arg 1: into QVariants.
BENCHMARK(BM_PgPointLookup)->ArgName("variants")->DenseRange(0, 1)->Apply(bench::repeated);
BENCHMARK(BM_PgOpenFirst50)->ArgName("variants")->DenseRange(0, 1)->Apply(bench::repeated);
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
