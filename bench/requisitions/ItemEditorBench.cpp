// The item editor "Item da Saída" on a large suite database: 1,000,000 materials, 3,000,000
// stock records (each material in three warehouses) with their opening ledger rows, and
// 2,000,000 requisition items posted through the ledger (bulk data over the demo story).
//
// BM_SaiMaterial: leaving the material field with a code typed, on a new item added with
// "Adiciona", until name, unit, proposed warehouse, stock panel and storage address are
// shown (the editor's panel drawn). Two materials alternate, so that the warehouse proposal
// runs every time.
// BM_SaiQuantidade: leaving the quantity field (conversion and average cost by the server).
// Counter "sentencas": the statements the step sends, counted by the statement observer.
//
// TAVRO_BENCH_ITEM_ESCALA divides the sizes (e.g. 10 for a quick run).

#include "module/ModuleLifetime.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/StatementObserver.h"
#include "platform/ui/Form.h"
#include "requisitions/U_Item_Requisicao_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "suite/Demo.h"
#include "suite/Suite.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

long long escala() {
    const int e = qEnvironmentVariableIntValue("TAVRO_BENCH_ITEM_ESCALA");
    return e > 0 ? e : 1;
}

// The first bulk material: the generator numbers them after the demo's own.
long long primeiroGerado = 0;

db::Connection& banco() {
    static QTemporaryDir pasta;
    static std::unique_ptr<db::Connection> c;
    if (!c) {
        suite::install();
        c = db::Connection::open(QStringLiteral("sqlite:") +
                                 pasta.filePath(QStringLiteral("item.db")) +
                                 QStringLiteral("?user=ALMOX1"));
        sqlite3* h = dynamic_cast<db::SqliteConnection&>(*c).handle();
        suite::createDatabase(h);
        suite::loadDemo(h, QDate::currentDate());
        suite::BulkSizes tamanhos;
        tamanhos.materials = 1000000 / escala();
        tamanhos.stockRecords = 3000000 / escala();
        tamanhos.requisitions = 500000 / escala();
        tamanhos.items = 2000000 / escala();
        const suite::BulkResult r = suite::generateBulk(h, tamanhos);
        std::fprintf(stderr, "bulk: %lld rows in %.1f s\n", r.rows, r.seconds);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT MIN(CODIGO_MATERIAL) FROM \"TAVRO_MAT.MATERIAL\" WHERE NOME "
                           "LIKE 'MATERIAL GERADO%'",
                           -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            primeiroGerado = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        module::load();
        module::dbSync(c.get());
    }
    return *c;
}

// Runs `acao` on the item editor of a new item, reached as the user does: the browser's
// "Novo", requester and movement type, "Adiciona". Everything is let go afterwards.
void comItemNovo(const std::function<void(TF_Item_Requisicao_Novo&)>& acao) {
    banco();
    module::executaRequisicaoManual(false);
    auto* navegador = dynamic_cast<TF_Requisicao_Material_Novo*>(module::requisitionBrowser());
    if (!navegador)
        throw std::runtime_error("the entry point opened no requisition browser");
    const ui::ModalHook anterior = ui::setModalHook([&acao](ui::Form& f) {
        if (auto* item = dynamic_cast<TF_Item_Requisicao_Novo*>(&f)) {
            acao(*item);
            item->MainTable->cancel();
            item->setModalResult(ui::mrCancel);
            return;
        }
        auto& ed = dynamic_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
        ed.MainTable->fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).setAsFloat(1);
        ed.DBEdit4Exit(ed.DBEdit4);
        ed.MainTable->fieldByName(QStringLiteral("CODIGO_TIPO_MOVIMENTACAO")).setAsFloat(10);
        ed.DBEdit6Exit(ed.DBEdit6);
        ed.SpeedButton2->click();
        if (ed.MainTable->state() != db::DatasetState::Browse)
            ed.MainTable->cancel();
        ed.MainTable->cancelUpdates();
        ed.setModalResult(ui::mrCancel);
    });
    navegador->B_Novo->click();
    ui::setModalHook(anterior);
    navegador->free();
    QApplication::processEvents();
}

// Types `texto` into `campo` and leaves it for `proximo`, as Tab does; the time runs from
// the focus leaving to the form drawn, and `enviados` holds what that step sent.
double sai(TF_Item_Requisicao_Novo& item, ui::DBEdit* campo, QWidget* proximo, const QString& texto,
           db::StatementRecorder& enviados) {
    item.setActiveControl(campo);
    campo->selectAll();
    campo->insert(texto);
    enviados.clear();
    QElapsedTimer relogio;
    relogio.start();
    item.setActiveControl(proximo);
    const QPixmap desenho = item.grab();
    benchmark::DoNotOptimize(desenho.cacheKey());
    return static_cast<double>(relogio.nsecsElapsed()) / 1e9;
}

void BM_SaiMaterial(benchmark::State& state) {
    comItemNovo([&state](TF_Item_Requisicao_Novo& item) {
        const long long materiais = 1000000 / escala();
        const QString codigos[] = {QString::number(primeiroGerado + materiais / 2),
                                   QString::number(primeiroGerado + materiais / 3)};
        long long vez = 0;
        std::size_t sentencas = 0;
        for (auto _ : state) {
            db::StatementRecorder enviados;
            state.SetIterationTime(
                sai(item, item.DBEdit1, item.DBEdit4, codigos[vez++ % 2], enviados));
            sentencas = enviados.statements().size();
        }
        if (item.MainTable->fieldByName(QStringLiteral("Nome Material")).isNull() ||
            item.pnlPosicaoEstoqueOFF->isVisible())
            state.SkipWithError("the material step did not fill the item");
        state.counters["sentencas"] = static_cast<double>(sentencas);
    });
}
BENCHMARK(BM_SaiMaterial)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SaiQuantidade(benchmark::State& state) {
    comItemNovo([&state](TF_Item_Requisicao_Novo& item) {
        const long long materiais = 1000000 / escala();
        db::StatementRecorder antes;
        sai(item, item.DBEdit1, item.DBEdit4, QString::number(primeiroGerado + materiais / 2),
            antes);
        long long vez = 0;
        std::size_t sentencas = 0;
        for (auto _ : state) {
            db::StatementRecorder enviados;
            state.SetIterationTime(
                sai(item, item.DBEdit2, item.DBEdit11, QString::number(10 + vez++ % 2), enviados));
            sentencas = enviados.statements().size();
        }
        if (item.MainTable->fieldByName(QStringLiteral("QUANTIDADE_RETIRADA")).asFloat() < 10)
            state.SkipWithError("the quantity step did not convert");
        state.counters["sentencas"] = static_cast<double>(sentencas);
    });
}
BENCHMARK(BM_SaiQuantidade)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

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
