// What a commit costs on a database file: a save's shape (BEGIN IMMEDIATE, one row, COMMIT)
// on one connection, through SQLite's own "unix" VFS with its POSIX locks (the design before)
// and through the data layer's VFS with open-file-description locks (the design now), both on
// the raw sqlite3 API with the data layer's settings (WAL, synchronous NORMAL), and once
// through db::Connection as the module commits. A second connection of the process stays open
// on the file, as the suite's sequence draws keep theirs.
//
// The variants run interleaved in random order, each repeated: read min, median and max.

#include "platform/db/Connection.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/SqliteFileLocks.h"
#include "platform/sql/Translator.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error != nullptr ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

sqlite3* openRaw(const std::string& path, const char* vfs) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs) !=
        SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
             "CREATE TABLE IF NOT EXISTS t (x INTEGER, y TEXT)");
    return db;
}

// A file of its own per variant, with a second connection beside the measured one.
struct RawFile {
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    sqlite3* beside = nullptr;
    sqlite3_stmt* insert = nullptr;

    explicit RawFile(const char* vfs) {
        const std::string path = dir.filePath(QStringLiteral("commit.db")).toStdString();
        db = openRaw(path, vfs);
        beside = openRaw(path, vfs);
        exec(beside, "SELECT count(*) FROM t");
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?1, 'REQUISICAO')", -1, &insert, nullptr);
    }
    ~RawFile() {
        sqlite3_finalize(insert);
        sqlite3_close(beside);
        sqlite3_close(db);
    }
};

void rawCommits(benchmark::State& state, const char* vfs) {
    RawFile file(vfs);
    long long i = 0;
    for (auto _ : state) {
        exec(file.db, "BEGIN IMMEDIATE");
        sqlite3_bind_int64(file.insert, 1, ++i);
        sqlite3_step(file.insert);
        sqlite3_reset(file.insert);
        exec(file.db, "COMMIT");
    }
}

void BM_Commit_UnixVfsPosixLocks(benchmark::State& state) {
    rawCommits(state, "unix");
}

void BM_Commit_OfdLocks(benchmark::State& state) {
    rawCommits(state, db::useFileLocks());
}

void BM_Commit_DataLayer(benchmark::State& state) {
    QTemporaryDir dir;
    const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("commit.db"));
    auto c = db::Connection::open(url);
    auto beside = db::Connection::open(url);
    dynamic_cast<db::SqliteConnection&>(*c).executeNative("CREATE TABLE saves (x INTEGER, y TEXT)");
    auto catalogue = std::make_shared<sql::Catalogue>();
    catalogue->searchPath = {"APP"};
    catalogue->tables["APP.SAVES"] = "saves";
    catalogue->columns["APP.SAVES"] = {{"X", "NUMBER"}, {"Y", "VARCHAR2"}};
    c->setCatalogue(catalogue);
    const QString insert = QStringLiteral("insert into saves (x, y) values (:x, 'REQUISICAO')");
    double i = 0;
    for (auto _ : state) {
        c->begin();
        c->execute(insert, {db::BoundParam{QStringLiteral("X"), db::DataType::Float, ++i}});
        c->commit();
    }
}

double minimum(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

double maximum(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

void configure(benchmark::internal::Benchmark* b) {
    b->Repetitions(15)
        ->MinTime(0.05)
        ->ComputeStatistics("min", minimum)
        ->ComputeStatistics("max", maximum)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Commit_UnixVfsPosixLocks)->Apply(configure);
BENCHMARK(BM_Commit_OfdLocks)->Apply(configure);
BENCHMARK(BM_Commit_DataLayer)->Apply(configure);

} // namespace

int main(int argc, char** argv) {
    // Interleaved unless the command line says otherwise: the variants share the machine's
    // moments of noise instead of each getting its own.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given =
            given || std::string(argv[i]).rfind("--benchmark_enable_random_interleaving", 0) == 0;
    if (!given)
        args.push_back(interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
