// The browse form's column listing of a grid of `range(0)` rows written to PDF (the
// preview replaced by the export to a file): the requisition browser's grid, opened from
// the entry point on a company with that many requisitions, listed as Print lists a grid.
//
// Counters: pages and rows printed, the file size, the resident memory before the listing
// and the peak the process reached (VmHWM, restarted before the listing) above it, and the
// rows the grid's dataset holds before and after (the listing walks a copy of its query, so
// they stay as the grid read them). Run one size per process so that nothing of the other
// size is left in the process:
//   bench_requisitions_listing --benchmark_filter='BM_ListagemPdf/5000/0/'
//   bench_requisitions_listing --benchmark_filter='BM_ListagemPdf/50000/0/'
// The second argument 1 reads every row into the grid's dataset before the listing starts.

#include "bench/requisitions/BenchDatabase.h"
#include "forms/U_Listagem.h"
#include "platform/report/Report.h"
#include "platform/ui/Form.h"
#include "requisitions/U_Requisicao_Material_Novo.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

namespace {

void BM_ListagemPdf(benchmark::State& state) {
    const long long requisicoes = state.range(0);
    const auto c =
        bench::abreBanco(QStringLiteral("listagem-%1").arg(requisicoes), [requisicoes](sqlite3* h) {
            bench::geraRequisicoes(h, 100000, requisicoes, 1);
        });
    bench::sincroniza(*c);
    module::executaRequisicaoManual(false);
    auto* b = dynamic_cast<TF_Requisicao_Material_Novo*>(module::requisitionBrowser());
    if (!b)
        throw std::runtime_error("the entry point opened no requisition browser");
    b->CheckBox1->setChecked(true);
    b->CheckBox2->setChecked(true);
    b->b_executa->click();
    QApplication::processEvents();

    const QString arquivo = bench::pasta().filePath(QStringLiteral("listagem.pdf"));
    int paginas = 0;
    long long linhas = 0;
    const auto anterior =
        report::Report::setPreviewHook([&arquivo, &paginas, &linhas](report::Report& r) {
            paginas = r.exportPdf(arquivo);
            linhas = r.printedRows();
        });
    // With range(1) set the grid's dataset has read every row before the listing: the peak
    // then shows the listing beside a grid that already holds them.
    if (state.range(1) != 0)
        b->Q_Requisicao.fetchAll();
    const int naGradeAntes = b->Q_Requisicao.fetchedRowCount();
    bench::zeraPico();
    const long antes = bench::statusKb("VmRSS");
    const QString titulo = QStringLiteral("Listagem ") + b->caption();
    for (auto _ : state)
        MostraListagem(*b->DBGrid1, titulo);
    const long pico = bench::statusKb("VmHWM");
    report::Report::setPreviewHook(anterior);

    state.counters["paginas"] = paginas;
    state.counters["linhas"] = static_cast<double>(linhas);
    state.counters["pdf_kb"] = static_cast<double>(QFileInfo(arquivo).size()) / 1024.0;
    state.counters["rss_antes_kb"] = static_cast<double>(antes);
    state.counters["pico_kb"] = static_cast<double>(pico);
    // How far the listing raised the process's resident memory at its highest.
    state.counters["pico_acima_kb"] = static_cast<double>(pico - antes);
    state.counters["grade_antes"] = naGradeAntes;
    state.counters["grade_depois"] = b->Q_Requisicao.fetchedRowCount();
    b->free();
    QApplication::processEvents();
}
BENCHMARK(BM_ListagemPdf)
    ->ArgsProduct({{5000, 50000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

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
