// The host's start on a database of 1,000,000 materials, 3,000,000 stock records and
// 500,000 requisitions of which 99 % are served: from starting `tavro-host` to the
// requisition browser's first frame drawn with its rows, against a minimal Qt program
// (bench_minimal_window) from its start to its empty window's first frame. Goal: the host
// within 1.2 times the minimal program.
//
// Each side is a new process, both in every iteration in turn first and second
// (bench/Paired.h); each is ended once it has said "first frame" on its standard output
// (TAVRO_FIRST_FRAME), untimed. Both run on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise. The database is TAVRO_BENCH_HOST_DB when that names a file (made once with
// `tavro-db demo FILE` and `tavro-db bulk FILE 1000000 3000000 500000 990000`), else one made
// here in a temporary folder first (about a minute).

#include "bench/Paired.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteConnection.h"
#include "suite/Demo.h"
#include "suite/Suite.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

QString bancoGrande() {
    static QString arquivo;
    if (!arquivo.isEmpty())
        return arquivo;
    if (const QString dado = qEnvironmentVariable("TAVRO_BENCH_HOST_DB");
        !dado.isEmpty() && QFileInfo::exists(dado))
        return arquivo = dado;
    static QTemporaryDir pasta;
    arquivo = pasta.filePath(QStringLiteral("host-1m.db"));
    suite::install();
    auto c = db::Connection::open(QStringLiteral("sqlite:") + arquivo);
    sqlite3* h = dynamic_cast<db::SqliteConnection&>(*c).handle();
    suite::createDatabase(h);
    suite::loadDemo(h, QDate::currentDate());
    suite::BulkSizes tamanhos;
    tamanhos.materials = 1000000;
    tamanhos.stockRecords = 3000000;
    tamanhos.requisitions = 500000;
    tamanhos.items = 990000; // two items each for 99 % of them: those are served
    suite::generateBulk(h, tamanhos);
    dynamic_cast<db::SqliteConnection&>(*c).executeNative("PRAGMA wal_checkpoint(TRUNCATE)");
    return arquivo;
}

// Starts `argv` with TAVRO_FIRST_FRAME set and returns once it has said "first frame"; the
// process is then ended, untimed by the caller.
class Processo {
public:
    explicit Processo(const std::vector<std::string>& argv) {
        int canal[2];
        if (::pipe(canal) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_adddup2(&acoes, canal[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&acoes, canal[0]);
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int erro = posix_spawn(&pid_, args[0], &acoes, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&acoes);
        ::close(canal[1]);
        if (erro != 0) {
            ::close(canal[0]);
            throw std::runtime_error("cannot start " + argv[0]);
        }
        std::string lido;
        char c = 0;
        while (lido.find("first frame\n") == std::string::npos && ::read(canal[0], &c, 1) == 1)
            lido += c;
        ::close(canal[0]);
        if (lido.find("first frame\n") == std::string::npos) {
            encerra();
            throw std::runtime_error(argv[0] + " ended before its first frame");
        }
    }
    ~Processo() { encerra(); }
    Processo(const Processo&) = delete;
    Processo& operator=(const Processo&) = delete;

    void encerra() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        int estado = 0;
        ::waitpid(pid_, &estado, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
};

void BM_InicioDoHospedeiro(benchmark::State& state) {
    const std::string banco = "sqlite:" + bancoGrande().toStdString();
    ::setenv("TAVRO_FIRST_FRAME", "1", 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::unique_ptr<Processo> vivo;
    const auto hospedeiro = [&] {
        vivo = std::make_unique<Processo>(
            std::vector<std::string>{TAVRO_HOST, "--db", banco, "--user", "ALMOX1"});
    };
    const auto minimo = [&] {
        vivo = std::make_unique<Processo>(std::vector<std::string>{TAVRO_MINIMAL_WINDOW});
    };
    try {
        bench::interleaved(state, {hospedeiro}, {minimo}, [&] { vivo.reset(); });
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_InicioDoHospedeiro)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Apply(bench::repeated);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
