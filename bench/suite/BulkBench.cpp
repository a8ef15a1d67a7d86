// How fast the bulk generator fills a database file: materials, stock records with their
// opening receipts, served requisitions and their items with the matching issues. The goal is
// at least 200,000 rows a second on the development machine.

#include "suite/Demo.h"
#include "suite/Suite.h"

#include "platform/db/Connection.h"
#include "platform/db/SqliteConnection.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_BulkGeneratorIntoFile(benchmark::State& state) {
    suite::install();
    suite::BulkSizes sizes;
    sizes.materials = state.range(0);
    sizes.stockRecords = state.range(0) * 2;
    sizes.requisitions = state.range(0);
    sizes.items = state.range(0) * 3;
    long long rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto c = db::Connection::open(QStringLiteral("sqlite:") +
                                      dir.filePath(QStringLiteral("bulk.db")));
        sqlite3* h = dynamic_cast<db::SqliteConnection&>(*c).handle();
        suite::createDatabase(h);
        // Warehouses for the stock records to spread over.
        dynamic_cast<db::SqliteConnection&>(*c).executeNative(
            "INSERT INTO \"TAVRO_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'E1');"
            "INSERT INTO \"TAVRO_MAT.ALMOXARIFADO\" (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, "
            "CENTRAL) VALUES (1, 'A1', 1, 1), (2, 'A2', 1, 0), (3, 'A3', 1, 0)");
        state.ResumeTiming();
        rows += suite::generateBulk(h, sizes, suite::BulkFileUse::Exclusive).rows;
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BulkGeneratorIntoFile)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
