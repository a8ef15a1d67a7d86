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
//
// BM_ConsultaGrafico: the same consultation, then its "Gráfico" (the pie of the warehouses'
// balances) built and drawn, paired (bench/Paired.h) with the consultation's two statements
// translated once and run raw on the engine with every row read: the ratio is what the
// screens add to what the database must do.
//
// BM_ConsultaEstoquePg: the consultation on a PostgreSQL server (TAVRO_TEST_PG; skipped
// without), on the same rows (the embedded file copied onto the server, its statistics taken),
// paired with its two statements translated for the server and run raw through libpq, each
// through a cursor in a transaction as the driver reads them, every row read.

#include "bench/Paired.h"
#include "bench/PgDatabase.h"
#include "bench/requisitions/BenchDatabase.h"
#include "platform/db/PgConnection.h"
#include "platform/sql/Translator.h"
#include "platform/ui/Form.h"
#include "requisitions/U_Consulta_Estoque.h"
#include "requisitions/U_Grafico_Distribuicao_Estoque.h"
#include "suite/Demo.h"
#include "suite/Postgres.h"
#include "suite/Suite.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <QChartView>
#include <QElapsedTimer>
#include <QPixmap>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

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

// The consultation's statements as the engine runs them: translated and prepared once, bound
// with the material and the company, every row stepped.
class ConsultaCrua {
public:
    ConsultaCrua(sqlite3* h, double material, double empresa) {
        sql::Translator tradutor(sql::Dialect::SQLite, suite::catalogue());
        for (const QStringList& linhas : {sqlConsultaAlmoxarifado(), sqlConsultaInformacoes()}) {
            const auto t = tradutor.translate(linhas.join(u'\n').toStdString());
            for (const sql::EngineStatement& st : t->statements) {
                sqlite3_stmt* pronto = nullptr;
                if (sqlite3_prepare_v2(h, st.text.c_str(), -1, &pronto, nullptr) != SQLITE_OK)
                    throw std::runtime_error(sqlite3_errmsg(h));
                for (std::size_t i = 0; i < st.parameters.size(); ++i)
                    sqlite3_bind_double(pronto, static_cast<int>(i) + 1,
                                        st.parameters[i] == "EMPRESA" ? empresa : material);
                prontos_.push_back(pronto);
            }
        }
    }
    ConsultaCrua(const ConsultaCrua&) = delete;
    ConsultaCrua& operator=(const ConsultaCrua&) = delete;
    ~ConsultaCrua() {
        for (sqlite3_stmt* st : prontos_)
            sqlite3_finalize(st);
    }
    void executa() {
        for (sqlite3_stmt* st : prontos_) {
            sqlite3_reset(st);
            double soma = 0;
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    soma += sqlite3_column_double(st, i);
            benchmark::DoNotOptimize(soma);
        }
    }

private:
    std::vector<sqlite3_stmt*> prontos_;
};

// The same statements on the server: translated once, each run through a cursor in a
// transaction (as the driver reads a query), every row fetched and every value read.
class ConsultaCruaPg {
public:
    ConsultaCruaPg(pg_conn* h, long long material, long long empresa) : h_(h) {
        sql::Translator tradutor(sql::Dialect::PostgreSQL, suite::pgCatalogue());
        for (const QStringList& linhas : {sqlConsultaAlmoxarifado(), sqlConsultaInformacoes()}) {
            const auto t = tradutor.translate(linhas.join(u'\n').toStdString());
            for (const sql::EngineStatement& st : t->statements) {
                Pronto p{st.text, {}};
                for (const std::string& nome : st.parameters)
                    p.valores.push_back(std::to_string(nome == "EMPRESA" ? empresa : material));
                prontos_.push_back(std::move(p));
            }
        }
    }
    void executa() {
        for (const Pronto& p : prontos_) {
            std::vector<const char*> valores;
            for (const std::string& v : p.valores)
                valores.push_back(v.c_str());
            PQclear(PQexec(h_, "BEGIN"));
            PGresult* r = PQexecParams(
                h_, ("DECLARE consulta NO SCROLL CURSOR FOR " + p.texto).c_str(),
                static_cast<int>(valores.size()), nullptr, valores.data(), nullptr, nullptr, 0);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            const std::string erro = PQresultErrorMessage(r);
            PQclear(r);
            if (!ok) {
                PQclear(PQexec(h_, "ROLLBACK"));
                throw std::runtime_error(erro);
            }
            double soma = 0;
            for (;;) {
                r = PQexec(
                    h_, ("FETCH " + std::to_string(db::PgConnection::kBatchRows) + " FROM consulta")
                            .c_str());
                const int linhas = PQntuples(r);
                for (int i = 0; i < linhas; ++i)
                    for (int j = 0; j < PQnfields(r); ++j)
                        soma += std::strtod(PQgetvalue(r, i, j), nullptr);
                PQclear(r);
                if (linhas < db::PgConnection::kBatchRows)
                    break;
            }
            benchmark::DoNotOptimize(soma);
            PQclear(PQexec(h_, "COMMIT"));
        }
    }

private:
    struct Pronto {
        std::string texto;
        std::vector<std::string> valores; // in the server's parameter order
    };
    pg_conn* h_;
    std::vector<Pronto> prontos_;
};

// The embedded database of `porAlmoxarifado` copied onto a new database of the server, its
// statistics taken; the superuser's session acting for ALMOX1, as the suite's tests run it.
db::Connection& bancoPg(long long porAlmoxarifado) {
    static std::map<long long, std::unique_ptr<db::Connection>> bancos;
    auto& c = bancos[porAlmoxarifado];
    if (c)
        return *c;
    sqlite3* h = dynamic_cast<db::SqliteConnection&>(banco(porAlmoxarifado)).handle();
    const QString url = bench::novoBanco("tavro_bench_consulta_" + std::to_string(::getpid()) +
                                         "_" + std::to_string(porAlmoxarifado));
    {
        auto dono = db::Connection::open(url);
        auto& pg = dynamic_cast<db::PgConnection&>(*dono);
        pg.begin();
        suite::createPgDatabase(pg);
        suite::copyToServer(h, pg);
        pg.commit();
        pg.executeNative("ANALYZE");
    }
    c = db::Connection::open(url + QStringLiteral("&suite_user=ALMOX1"));
    return *c;
}

// The consultation shown and the material entered and left, to its grid drawn.
TF_Consulta_Estoque* abreConsulta() {
    auto* consulta = ui::Form::create<TF_Consulta_Estoque>(nullptr);
    consulta->show();
    consulta->NumEdit1->SetValue(static_cast<double>(kPrimeiroMaterial));
    consulta->NumEdit1Exit(consulta->NumEdit1);
    benchmark::DoNotOptimize(consulta->DBGrid1->viewport()->grab().cacheKey());
    return consulta;
}

// Where the time goes, once: each query of the window on its own with every row read, and each
// server function of the summary once per stock row of the material.
void detalha(benchmark::State& state, TF_Consulta_Estoque& consulta) {
    state.counters["ms_almoxarifados"] = abreTudo(consulta.Q_Almoxarifado);
    state.counters["ms_informacoes"] = abreTudo(consulta.Q_Informacoes);
    state.counters["almoxarifados"] = consulta.Q_Almoxarifado.fetchedRowCount();
    const std::pair<const char*, const char*> funcoes[] = {
        {"ms_estoque_atual", "TAVRO_MAT.Estoque_Atual_Almoxarifado(E.Codigo_Material, "
                             "E.Codigo_Almoxarifado, Sysdate)"},
        {"ms_consumo_medio", "TAVRO_MAT.Consumo_Medio(E.Codigo_Material, Sysdate)"},
        {"ms_custo_medio", "TAVRO_MAT.Custo_Medio(E.Codigo_Material, Sysdate, 1)"},
    };
    for (const auto& [contador, funcao] : funcoes) {
        db::Query q;
        q.sql().add(
            QStringLiteral("SELECT %1 FROM TAVRO_MAT.ESTOQUE E WHERE E.CODIGO_MATERIAL = %2")
                .arg(QLatin1String(funcao))
                .arg(kPrimeiroMaterial));
        state.counters[contador] = abreTudo(q);
    }
}

void BM_ConsultaEstoque(benchmark::State& state) {
    db::Connection& c = banco(state.range(0));
    bench::sincroniza(c);
    sqlite3* h = dynamic_cast<db::SqliteConnection&>(c).handle();
    ConsultaCrua crua(h, static_cast<double>(kPrimeiroMaterial),
                      static_cast<double>(bench::escalar(
                          h, "SELECT CODIGO_EMPRESA FROM \"TAVRO.USUARIO\" WHERE USERNAME = "
                             "'ALMOX1'")));
    {
        TF_Consulta_Estoque* consulta = abreConsulta();
        detalha(state, *consulta);
        consulta->free();
        QApplication::processEvents();
    }
    TF_Consulta_Estoque* aberta = nullptr;
    bench::interleaved(state, {[&aberta] { aberta = abreConsulta(); }},
                       {[&crua] { crua.executa(); }}, [&aberta] {
                           if (aberta) {
                               aberta->free();
                               aberta = nullptr;
                               QApplication::processEvents();
                           }
                       });
    state.counters["linhas_razao"] = static_cast<double>(
        bench::escalar(h, "SELECT COUNT(*) FROM \"TAVRO_MAT.MOVIMENTO_ESTOQUE\""));
}
BENCHMARK(BM_ConsultaEstoque)
    ->Arg(40)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::repeated);

void BM_ConsultaEstoquePg(benchmark::State& state) {
    if (bench::servidor().isEmpty()) {
        state.SkipWithError("TAVRO_TEST_PG is not set: no PostgreSQL server");
        return;
    }
    const long long empresa =
        bench::escalar(dynamic_cast<db::SqliteConnection&>(banco(state.range(0))).handle(),
                       "SELECT CODIGO_EMPRESA FROM \"TAVRO.USUARIO\" WHERE USERNAME = 'ALMOX1'");
    db::Connection& c = bancoPg(state.range(0));
    bench::sincroniza(c);
    ConsultaCruaPg crua(dynamic_cast<db::PgConnection&>(c).handle(), kPrimeiroMaterial, empresa);
    {
        TF_Consulta_Estoque* consulta = abreConsulta();
        detalha(state, *consulta);
        consulta->free();
        QApplication::processEvents();
    }
    TF_Consulta_Estoque* aberta = nullptr;
    bench::interleaved(state, {[&aberta] { aberta = abreConsulta(); }},
                       {[&crua] { crua.executa(); }}, [&aberta] {
                           if (aberta) {
                               aberta->free();
                               aberta = nullptr;
                               QApplication::processEvents();
                           }
                       });
}
BENCHMARK(BM_ConsultaEstoquePg)
    ->Arg(40)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::repeated);

// The pie of the consulted material's warehouses ("Gráfico"), built from the open consultation
// and drawn: it reads no statement of its own.
void BM_GraficoEstoque(benchmark::State& state) {
    db::Connection& c = banco(state.range(0));
    bench::sincroniza(c);
    TF_Consulta_Estoque* consulta = abreConsulta();
    int fatias = 0;
    for (auto _ : state) {
        auto* grafico =
            ui::Form::create<TF_Grafico_Distribuicao_Estoque>(consulta, &consulta->Q_Almoxarifado);
        grafico->show();
        benchmark::DoNotOptimize(grafico->DBChart1->grab().cacheKey());
        fatias = static_cast<int>(grafico->rotulos().size());
        state.PauseTiming();
        grafico->free();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    consulta->free();
    QApplication::processEvents();
    state.counters["fatias"] = fatias;
}
BENCHMARK(BM_GraficoEstoque)->Arg(4000)->Unit(benchmark::kMillisecond);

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
