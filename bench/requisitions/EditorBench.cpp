// The requisition editor on a requisition with many items, opened from the browser.
//
// BM_AbreEditor: from the browser's "Altera" on the requisition to its item grid drawn, for
// a requisition of `range(0)` items. Counters: the item rows the grid holds and the resident
// memory the open editor adds at its highest, which must not grow with the items beyond
// what the grid shows.
// BM_ImprimeRequisicao: the editor's "Imprime" on that requisition until the PDF is written
// (the preview replaced by the export to a file). Counters: pages and file size.
//
// Times are measured while the editor is shown modally and reported as manual time.

#include "bench/requisitions/BenchDatabase.h"
#include "platform/report/Report.h"
#include "platform/ui/Form.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmap>

#include <algorithm>
#include <functional>
#include <map>

namespace {

constexpr long long kNumero = 900001;
constexpr long long kPrimeiroMaterial = 900000;

db::Connection& banco(long long itens) {
    static std::map<long long, std::unique_ptr<db::Connection>> bancos;
    auto& c = bancos[itens];
    if (!c)
        c = bench::abreBanco(QStringLiteral("editor-%1").arg(itens), [itens](sqlite3* h) {
            bench::geraMateriais(h, kPrimeiroMaterial, itens);
            bench::geraRequisicoes(h, kNumero, 1, 0);
            bench::geraItens(h, kNumero, kPrimeiroMaterial, itens);
        });
    return *c;
}

// The browser, opened from the entry point, on the generated requisition.
TF_Requisicao_Material_Novo& navegador(db::Connection& c) {
    bench::sincroniza(c);
    module::executaRequisicaoManual(false);
    auto* b = dynamic_cast<TF_Requisicao_Material_Novo*>(module::requisitionBrowser());
    if (!b)
        throw std::runtime_error("the entry point opened no requisition browser");
    b->CheckBox1->setChecked(true);
    b->CheckBox2->setChecked(true);
    b->b_executa->click();
    if (!b->Q_Requisicao.locate(QStringLiteral("NUMERO_REQUISICAO"), kNumero))
        throw std::runtime_error("the generated requisition is not listed");
    return *b;
}

// Clicks "Altera" and runs `noEditor` once the editor is shown, then leaves it unchanged.
void comEditor(TF_Requisicao_Material_Novo& b,
               const std::function<void(TF_Requisicao_Material_Novo_Detalhe&)>& noEditor) {
    const ui::ModalHook anterior = ui::setModalHook([&noEditor](ui::Form& f) {
        auto& ed = dynamic_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
        noEditor(ed);
        if (ed.MainTable->state() != db::DatasetState::Browse)
            ed.MainTable->cancel();
        ed.MainTable->cancelUpdates();
        ed.setModalResult(ui::mrCancel);
    });
    b.B_Altera->click();
    ui::setModalHook(anterior);
}

void BM_AbreEditor(benchmark::State& state) {
    TF_Requisicao_Material_Novo& b = navegador(banco(state.range(0)));
    const long antes = bench::statusKb("VmRSS");
    long pico = antes;
    int linhas = 0;
    for (auto _ : state) {
        QElapsedTimer relogio;
        double segundos = 0;
        relogio.start();
        comEditor(b, [&](TF_Requisicao_Material_Novo_Detalhe& ed) {
            const QPixmap desenho = ed.DBGrid1->viewport()->grab();
            segundos = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
            benchmark::DoNotOptimize(desenho.cacheKey());
            linhas = ed.Q_Item_Requisicao.fetchedRowCount();
            pico = std::max(pico, bench::statusKb("VmRSS"));
        });
        state.SetIterationTime(segundos);
        QApplication::processEvents();
    }
    state.counters["linhas_lidas"] = linhas;
    state.counters["memoria_kb"] = static_cast<double>(pico - antes);
    b.free();
    QApplication::processEvents();
}
BENCHMARK(BM_AbreEditor)
    ->Arg(500)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_ImprimeRequisicao(benchmark::State& state) {
    TF_Requisicao_Material_Novo& b = navegador(banco(state.range(0)));
    const QString arquivo = bench::pasta().filePath(QStringLiteral("requisicao.pdf"));
    int paginas = 0;
    const auto anterior = report::Report::setPreviewHook(
        [&arquivo, &paginas](report::Report& r) { paginas = r.exportPdf(arquivo); });
    for (auto _ : state) {
        double segundos = 0;
        comEditor(b, [&](TF_Requisicao_Material_Novo_Detalhe& ed) {
            QElapsedTimer relogio;
            relogio.start();
            ed.B_Print->click();
            segundos = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
        });
        state.SetIterationTime(segundos);
        QApplication::processEvents();
    }
    report::Report::setPreviewHook(anterior);
    state.counters["paginas"] = paginas;
    state.counters["pdf_kb"] = static_cast<double>(QFileInfo(arquivo).size()) / 1024.0;
    b.free();
    QApplication::processEvents();
}
BENCHMARK(BM_ImprimeRequisicao)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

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
