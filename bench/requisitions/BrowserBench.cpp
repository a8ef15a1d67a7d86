// Opening the requisition browser on a company with many requisitions.
//
// BM_AbreNavegador: from the entry point (modeless, as the host calls it) to the first rows
// of the grid drawn, on a database file whose company 1 holds `range(0)` manual
// requisitions (almost all served, as the bulk generator makes them), in turn with the raw
// engine running the same translated statement and reading the rows the grid first shows
// (bench/Paired.h). Counters: both sides' times and their ratio, rows drawn, and the resident
// memory the open browser adds, which must not grow with the number of requisitions.

#include "bench/Paired.h"
#include "module/ModuleLifetime.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteConnection.h"
#include "platform/sql/Translator.h"
#include "platform/ui/Form.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "suite/Demo.h"
#include "suite/Suite.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

QTemporaryDir& pasta() {
    static QTemporaryDir dir;
    return dir;
}

long residenteKb() {
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha))
        if (linha.rfind("VmRSS:", 0) == 0)
            return std::stol(linha.substr(6));
    return 0;
}

// One database file per size, built once: demo story plus the bulk requisitions.
db::Connection& banco(long long requisicoes) {
    static std::map<long long, std::unique_ptr<db::Connection>> bancos;
    auto& c = bancos[requisicoes];
    if (!c) {
        suite::install();
        const QString arquivo = pasta().filePath(QStringLiteral("req-%1.db").arg(requisicoes));
        c = db::Connection::open(QStringLiteral("sqlite:") + arquivo +
                                 QStringLiteral("?user=ALMOX1"));
        sqlite3* h = dynamic_cast<db::SqliteConnection&>(*c).handle();
        suite::createDatabase(h);
        suite::loadDemo(h, QDate::currentDate());
        suite::BulkSizes tamanhos;
        tamanhos.materials = 1000;
        tamanhos.stockRecords = 1000;
        tamanhos.requisitions = requisicoes;
        // Two items each for 99 % of them: almost all served, as the bulk generator makes them.
        tamanhos.items = requisicoes / 50 * 99;
        suite::generateBulk(h, tamanhos);
    }
    return *c;
}

void sincroniza(db::Connection& c) {
    static db::Connection* atual = nullptr;
    if (module::state() == module::State::NotLoaded)
        module::load();
    if (atual != &c) {
        module::dbSync(&c);
        atual = &c;
    }
}

// The raw side: the translated statement prepared, bound with the default filter and
// stepped to the rows the grid first shows.
class MotorPuro {
public:
    explicit MotorPuro(sqlite3* h) : h_(h) {
        sql::Translator tradutor(sql::Dialect::SQLite, suite::catalogue());
        const auto traducao = tradutor.translate(
            TF_Requisicao_Material_Novo::sqlRequisicao().join(u'\n').toStdString());
        st_ = traducao->statements.front();
    }

    void abre() {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(h_, st_.text.c_str(), -1, &stmt, nullptr);
        for (std::size_t i = 0; i < st_.parameters.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            if (st_.parameters[i] == "ATENDIDA")
                sqlite3_bind_text(stmt, n, "N", -1, SQLITE_STATIC);
            else if (st_.parameters[i] == "NAO_ATENDIDA")
                sqlite3_bind_text(stmt, n, "S", -1, SQLITE_STATIC);
            else
                sqlite3_bind_double(stmt, n, 1.0);
        }
        int linhas = 0;
        while (linhas < 50 && sqlite3_step(stmt) == SQLITE_ROW)
            ++linhas;
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(linhas);
    }

private:
    sqlite3* h_;
    sql::EngineStatement st_;
};

void BM_AbreNavegador(benchmark::State& state) {
    db::Connection& c = banco(state.range(0));
    sincroniza(c);
    QApplication::processEvents();
    MotorPuro motor(dynamic_cast<db::SqliteConnection&>(c).handle());
    const long antes = residenteKb();
    long pico = antes;
    int linhas = 0;
    ui::Form* navegador = nullptr;
    const auto abre = [&] {
        module::executaRequisicaoManual(false);
        navegador = module::requisitionBrowser();
        auto* grade = navegador->findChild<QTableView*>(QStringLiteral("DBGrid1"));
        const QPixmap desenho = grade->viewport()->grab();
        benchmark::DoNotOptimize(desenho.cacheKey());
        linhas = grade->model()->rowCount();
    };
    const auto fecha = [&] {
        if (!navegador)
            return;
        pico = std::max(pico, residenteKb());
        navegador->free();
        navegador = nullptr;
        QApplication::processEvents();
    };
    bench::interleaved(state, {abre}, {[&motor] { motor.abre(); }}, fecha);
    state.counters["linhas_lidas"] = linhas;
    // What opening the browser added to the process, at its highest.
    state.counters["memoria_kb"] = static_cast<double>(pico - antes);
}
BENCHMARK(BM_AbreNavegador)
    ->Arg(50000)
    ->Arg(500000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->Apply(bench::repeated);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    module::libExit();
    return 0;
}
