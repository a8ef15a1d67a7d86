// "Consulta de Estoque" on a material held in 50 warehouses, over a stock ledger of about
// 2,000,000 rows.
//
// BM_ConsultaEstoque: the consultation shown, the material code entered and left (its exit
// step loads the material, the warehouse rows and the summary), to its grid drawn. The
// ledger holds 2,000,000 rows over 1,000 materials in 50 warehouses; the consulted material
// has `range(0)` of them per warehouse (40: its even share; 4,000: a material moved a
// hundred times as often as the others), the rest spread over the other materials.
// Counters: warehouse rows, ledger rows in the database, and the time each query takes on its
// own with all its rows read.

#include "bench/requisitions/BenchDatabase.h"
#include "platform/ui/Form.h"
#include "requisitions/U_Consulta_Estoque.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QPixmap>

#include <map>

namespace {

constexpr long long kPrimeiroMaterial = 900000;
constexpr long long kMateriais = 1000;
constexpr long long kAlmoxarifados = 50;
constexpr long long kLinhasRazao = 2000000;

// `linhas` ledger rows for every stock record in the generated warehouses of the materials
// chosen by `condicao`: one receipt of 100 then three issues of 10, a few days apart and
// ending today, so that the average cost, the balance and the weekly consumption all have rows.
void geraRazao(sqlite3* h, long long linhas, const QString& condicao) {
    bench::executa(
        h, QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1)"
               " INSERT INTO \"TAVRO_MAT.MOVIMENTO_ESTOQUE\" (DATA, CODIGO_EMPRESA,"
               " CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, OPERACAO, ORIGEM, QUANTIDADE,"
               " CUSTO_UNITARIO) SELECT strftime('%Y-%m-%d 08:00:00', 'now', 'localtime',"
               " printf('-%d days', (%1 - i) * 7 / 4)), 1, E.CODIGO_ALMOXARIFADO,"
               " E.CODIGO_MATERIAL, CASE WHEN i % 4 = 0 THEN 'E' ELSE 'S' END,"
               " CASE WHEN i % 4 = 0 THEN 'COMPRA' ELSE 'REQUISICAO' END,"
               " CASE WHEN i % 4 = 0 THEN 100 ELSE 10 END, 12.5 + i % 7"
               " FROM \"TAVRO_MAT.ESTOQUE\" E, n WHERE E.CODIGO_ALMOXARIFADO >= 100 AND %2"
               " ORDER BY E.CODIGO_MATERIAL, E.CODIGO_ALMOXARIFADO, i")
               .arg(linhas)
               .arg(condicao));
}

db::Connection& banco(long long porAlmoxarifado) {
    static std::map<long long, std::unique_ptr<db::Connection>> bancos;
    auto& c = bancos[porAlmoxarifado];
    if (c)
        return *c;
    c = bench::abreBanco(QStringLiteral("consulta-%1").arg(porAlmoxarifado), [porAlmoxarifado](
                                                                                 sqlite3* h) {
        bench::executa(
            h, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n"
                              " WHERE i + 1 < %1) INSERT INTO \"TAVRO_MAT.ALMOXARIFADO\""
                              " (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, CENTRAL)"
                              " SELECT 100 + i, printf('ALMOXARIFADO REGIONAL %02d', i + 1),"
                              " 1, 0 FROM n")
                   .arg(kAlmoxarifados));
        bench::geraMateriais(h, kPrimeiroMaterial, kMateriais);
        bench::executa(h,
                       QStringLiteral("INSERT INTO \"TAVRO_MAT.ESTOQUE\" (CODIGO_MATERIAL,"
                                      " CODIGO_ALMOXARIFADO, QUANTIDADE) SELECT M.CODIGO_MATERIAL,"
                                      " A.CODIGO_ALMOXARIFADO, 0 FROM \"TAVRO_MAT.MATERIAL\" M,"
                                      " \"TAVRO_MAT.ALMOXARIFADO\" A WHERE M.CODIGO_MATERIAL >= %1"
                                      " AND A.CODIGO_ALMOXARIFADO >= 100")
                           .arg(kPrimeiroMaterial));
        const long long outros =
            (kLinhasRazao - porAlmoxarifado * kAlmoxarifados) / ((kMateriais - 1) * kAlmoxarifados);
        geraRazao(h, porAlmoxarifado,
                  QStringLiteral("E.CODIGO_MATERIAL = %1").arg(kPrimeiroMaterial));
        geraRazao(h, outros, QStringLiteral("E.CODIGO_MATERIAL > %1").arg(kPrimeiroMaterial));
    });
    return *c;
}

// Milliseconds to open `q` and read all its rows.
double abreTudo(db::Query& q) {
    QElapsedTimer relogio;
    relogio.start();
    q.close();
    q.open();
    q.fetchAll();
    return static_cast<double>(relogio.nsecsElapsed()) / 1e6;
}

void BM_ConsultaEstoque(benchmark::State& state) {
    db::Connection& c = banco(state.range(0));
    bench::sincroniza(c);
    sqlite3* h = dynamic_cast<db::SqliteConnection&>(c).handle();
    bool primeira = true;
    for (auto _ : state) {
        auto* consulta = ui::Form::create<TF_Consulta_Estoque>(nullptr);
        consulta->show();
        consulta->NumEdit1->SetValue(static_cast<double>(kPrimeiroMaterial));
        consulta->NumEdit1Exit(consulta->NumEdit1);
        const QPixmap desenho = consulta->DBGrid1->viewport()->grab();
        benchmark::DoNotOptimize(desenho.cacheKey());

        state.PauseTiming();
        if (primeira) {
            primeira = false;
            // Where the time goes: each query on its own, every row read.
            state.counters["ms_almoxarifados"] = abreTudo(consulta->Q_Almoxarifado);
            state.counters["ms_informacoes"] = abreTudo(consulta->Q_Informacoes);
            state.counters["almoxarifados"] = consulta->Q_Almoxarifado.fetchedRowCount();
        }
        consulta->free();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["linhas_razao"] = static_cast<double>(
        bench::escalar(h, "SELECT COUNT(*) FROM \"TAVRO_MAT.MOVIMENTO_ESTOQUE\""));
}
BENCHMARK(BM_ConsultaEstoque)->Arg(40)->Arg(4000)->Unit(benchmark::kMillisecond);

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
