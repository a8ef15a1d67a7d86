// The suite on a PostgreSQL server (TAVRO_TEST_PG; every benchmark is skipped without it):
//
// BM_PgBulk: the bulk generator's rate, rows a second, into a new suite database per run.
// BM_PgAbreNavegador: the requisition browser opened from the module's entry point to its
// first rows drawn, on a company with 500,000 requisitions of which 99 % are served, over
// 1,000,000 materials and 3,000,000 stock records (goal: under 50 ms), interleaved with raw
// libpq on the browser's translated statement reading the rows the grid first shows through a
// cursor, as the driver does.
// BM_PgPesquisaMaterial: the item editor's material search statement through the data layer,
// all its rows, over those 1,000,000 materials: a rare word (goal: under 50 ms) and a
// generated material's number, interleaved with the same translated statement raw.
// BM_PgPrimeiroAdiciona: the first "Adiciona" of a new requisition with the browser open on a
// long list (goal: under 50 ms, and no memory growth with the list's size).
//
// The session is the demo's storekeeper ALMOX1 with the suite's role enabled, as in the host.

#include "bench/Paired.h"
#include "bench/PgDatabase.h"
#include "bench/requisitions/BenchDatabase.h"
#include "module/ModuleLifetime.h"
#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"
#include "platform/sql/Translator.h"
#include "platform/ui/Form.h"
#include "requisitions/U_Item_Requisicao_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "search/SearchText.h"
#include "suite/Demo.h"
#include "suite/Postgres.h"
#include "suite/Suite.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const kSenha = "PedraAzul42";

using bench::novoBanco;
using bench::servidor;

// The suite with the demo story, the role password and `tamanhos` of bulk data, built once
// per process; the storekeeper's session on it, its role enabled.
db::Connection& sessao() {
    static std::unique_ptr<db::Connection> c;
    if (c)
        return *c;
    suite::install();
    const QString url = novoBanco("tavro_bench_" + std::to_string(::getpid()));
    {
        auto admin = db::Connection::open(url);
        auto& pg = dynamic_cast<db::PgConnection&>(*admin);
        pg.begin();
        suite::createPgDatabase(pg);
        suite::loadDemo(pg, QDate::currentDate());
        suite::setPgLoginPassword(pg, "ALMOX1", kSenha);
        pg.commit();
        suite::BulkSizes tamanhos;
        // The sizes of the embedded benchmarks: 1,000,000 materials, 3,000,000 stock records,
        // 500,000 requisitions with two items each for 99 % of them (those are served).
        tamanhos.materials = 1000000;
        tamanhos.stockRecords = 3000000;
        tamanhos.requisitions = 500000;
        tamanhos.items = 990000;
        suite::generateBulk(pg, tamanhos);
    }
    c = db::Connection::open(url + QStringLiteral("&user=ALMOX1&password=") +
                             QString::fromLatin1(kSenha));
    c->execute(QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY ") + QString::fromLatin1(kSenha));
    return *c;
}

bool semServidor(benchmark::State& state) {
    if (!servidor().isEmpty())
        return false;
    state.SkipWithError("TAVRO_TEST_PG is not set: no PostgreSQL server");
    return true;
}

void BM_PgBulk(benchmark::State& state) {
    if (semServidor(state))
        return;
    suite::install();
    suite::BulkSizes tamanhos;
    tamanhos.materials = state.range(0);
    tamanhos.stockRecords = state.range(0) * 2;
    tamanhos.requisitions = state.range(0);
    tamanhos.items = state.range(0) * 3;
    long long linhas = 0;
    int rodada = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString url = novoBanco("tavro_bench_bulk_" + std::to_string(::getpid()) + "_" +
                                      std::to_string(++rodada));
        auto c = db::Connection::open(url);
        auto& pg = dynamic_cast<db::PgConnection&>(*c);
        suite::createPgDatabase(pg);
        state.ResumeTiming();
        linhas += suite::generateBulk(pg, tamanhos).rows;
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(linhas), benchmark::Counter::kAvgIterations);
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(linhas), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PgBulk)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void sincroniza(db::Connection& c) {
    if (module::state() == module::State::NotLoaded)
        module::load();
    static db::Connection* atual = nullptr;
    if (atual != &c) {
        module::dbSync(&c);
        atual = &c;
    }
}

// The translated statement run raw: a cursor in a transaction, its first `linhas` rows.
int motorPuro(pg_conn* conn, const sql::EngineStatement& st,
              const std::map<std::string, std::string>& valores, int linhas) {
    std::vector<const char*> parametros;
    for (const std::string& nome : st.parameters)
        parametros.push_back(valores.at(nome).c_str());
    PQclear(PQexec(conn, "BEGIN"));
    PGresult* r = PQexecParams(conn, ("DECLARE bench NO SCROLL CURSOR FOR " + st.text).c_str(),
                               static_cast<int>(parametros.size()), nullptr, parametros.data(),
                               nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        throw std::runtime_error(PQresultErrorMessage(r));
    PQclear(r);
    r = PQexec(conn, ("FETCH " + std::to_string(linhas) + " FROM bench").c_str());
    const int lidas = PQntuples(r);
    PQclear(r);
    PQclear(PQexec(conn, "COMMIT"));
    return lidas;
}

// The translated statement of the browser with its default filter (not served, company 1).
sql::EngineStatement navegadorTraduzido(std::map<std::string, std::string>& valores) {
    sql::Translator tradutor(sql::Dialect::PostgreSQL, suite::pgCatalogue());
    const auto traducao =
        tradutor.translate(TF_Requisicao_Material_Novo::sqlRequisicao().join(u'\n').toStdString());
    sql::EngineStatement st = traducao->statements.front();
    for (const std::string& nome : st.parameters)
        valores[nome] = nome == "ATENDIDA" ? "N" : nome == "NAO_ATENDIDA" ? "S" : "1";
    return st;
}

// The browser from the entry point to its first rows drawn, interleaved with raw libpq on its
// translated statement reading the rows the grid first shows through a cursor, as the driver
// does (bench/Paired.h).
void BM_PgAbreNavegador(benchmark::State& state) {
    if (semServidor(state))
        return;
    auto& c = dynamic_cast<db::PgConnection&>(sessao());
    sincroniza(c);
    QApplication::processEvents();
    std::map<std::string, std::string> valores;
    const sql::EngineStatement st = navegadorTraduzido(valores);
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
    const auto motor = [&] {
        benchmark::DoNotOptimize(motorPuro(c.handle(), st, valores, db::PgConnection::kBatchRows));
    };
    const auto fecha = [&] {
        if (!navegador)
            return;
        navegador->free();
        navegador = nullptr;
        QApplication::processEvents();
    };
    bench::interleaved(state, {abre}, {motor}, fecha);
    state.counters["linhas_lidas"] = linhas;
}
BENCHMARK(BM_PgAbreNavegador)->Unit(benchmark::kMillisecond)->Iterations(6)->Apply(bench::repeated);

// The first "Adiciona" of a new requisition with the browser open on the default list
// ("Não Atendidas") of `range(0)` requisitions, half of them served (the list holds the other
// half): from the click to the item editor shown, which takes the header's save and its
// commit. The browser's cursor stays open through that commit, which must read none of the
// rows nobody asked for. Counters: the resident memory the click adds, at its highest
// (memoria_pico_kb) and once the item editor is shown (memoria_kb): neither may grow with the
// list. Each saved header is deleted again afterwards, untimed.
QString bancoDaLista(long long requisicoes) {
    static std::map<long long, QString> bancos;
    QString& url = bancos[requisicoes];
    if (!url.isEmpty())
        return url;
    suite::install();
    url = novoBanco("tavro_bench_lista_" + std::to_string(::getpid()) + "_" +
                    std::to_string(requisicoes));
    auto admin = db::Connection::open(url);
    auto& pg = dynamic_cast<db::PgConnection&>(*admin);
    pg.begin();
    suite::createPgDatabase(pg);
    suite::loadDemo(pg, QDate::currentDate());
    suite::setPgLoginPassword(pg, "ALMOX1", kSenha);
    pg.commit();
    suite::BulkSizes tamanhos;
    tamanhos.materials = 1000;
    tamanhos.stockRecords = 1000;
    tamanhos.requisitions = requisicoes;
    tamanhos.items = requisicoes / 2;
    suite::generateBulk(pg, tamanhos);
    return url;
}

// Types `texto` into a field of the editor and leaves it, as the storekeeper does.
void digita(QWidget* campo, const QString& texto) {
    campo->setFocus();
    auto* edit = qobject_cast<QLineEdit*>(campo);
    edit->selectAll();
    edit->insert(texto);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(campo, &tab);
}

void BM_PgPrimeiroAdiciona(benchmark::State& state) {
    if (semServidor(state))
        return;
    const QString url = bancoDaLista(state.range(0));
    auto limpeza = db::Connection::open(url);
    auto c = db::Connection::open(url + QStringLiteral("&user=ALMOX1&password=") +
                                  QString::fromLatin1(kSenha));
    c->execute(QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY ") + QString::fromLatin1(kSenha));
    sincroniza(*c);
    module::executaRequisicaoManual(false);
    auto* navegador = dynamic_cast<TF_Requisicao_Material_Novo*>(module::requisitionBrowser());
    QApplication::processEvents();
    const int listadas = navegador->Q_Requisicao.fetchedRowCount();

    long memoria = 0;
    long pico = 0;
    std::string erro;
    QElapsedTimer relogio;
    double segundos = -1;
    const ui::ModalHook anterior = ui::setModalHook([&](ui::Form& f) {
        if (f.objectName() == QLatin1String("F_Item_Requisicao_Novo")) {
            // Shown: the click's work is done.
            auto& item = dynamic_cast<TF_Item_Requisicao_Novo&>(f);
            segundos = static_cast<double>(relogio.nsecsElapsed()) / 1e9;
            memoria = std::max(memoria, bench::statusKb("VmRSS"));
            pico = std::max(pico, bench::statusKb("VmHWM"));
            item.Cancela();
            item.close();
            return;
        }
        auto& ed = dynamic_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
        digita(ed.DBEdit4, QStringLiteral("4"));
        digita(ed.DBEdit6, QStringLiteral("10"));
        QApplication::processEvents();
        bench::zeraPico();
        const long antes = bench::statusKb("VmRSS");
        memoria = antes;
        pico = antes;
        segundos = -1;
        relogio.start();
        ed.SpeedButton2->click();
        memoria -= antes;
        pico -= antes;
        const QVariant numero =
            ed.MainTable->fieldByName(QStringLiteral("NUMERO_REQUISICAO")).value();
        const QVariant ano = ed.MainTable->fieldByName(QStringLiteral("ANO_REQUISICAO")).value();
        if (ed.MainTable->state() != db::DatasetState::Browse)
            ed.MainTable->cancel();
        ed.MainTable->cancelUpdates();
        ed.close();
        if (!numero.isValid())
            erro = "the header was not saved";
        else
            limpeza->execute(
                QStringLiteral("DELETE FROM TAVRO_MAT.REQUISICAO WHERE "
                               "ANO_REQUISICAO = :ano AND NUMERO_REQUISICAO = :numero"),
                {{QStringLiteral("ANO"), db::DataType::Float, ano},
                 {QStringLiteral("NUMERO"), db::DataType::Float, numero}});
    });
    long maiorMemoria = 0;
    long maiorPico = 0;
    for (auto _ : state) {
        navegador->B_Novo->click();
        QApplication::processEvents();
        if (segundos < 0) {
            state.SkipWithError("the item editor was not shown");
            break;
        }
        state.SetIterationTime(segundos);
        maiorMemoria = std::max(maiorMemoria, memoria);
        maiorPico = std::max(maiorPico, pico);
    }
    ui::setModalHook(anterior);
    navegador->free();
    QApplication::processEvents();
    if (!erro.empty())
        state.SkipWithError(erro.c_str());
    state.counters["listadas"] = listadas;
    state.counters["memoria_kb"] = static_cast<double>(maiorMemoria);
    state.counters["memoria_pico_kb"] = static_cast<double>(maiorPico);
}
BENCHMARK(BM_PgPrimeiroAdiciona)
    ->Arg(5000)
    ->Arg(500000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Apply(bench::repeated);

// Words to search for: one a few materials of the demo hold (rare among a million; arg 0),
// and one generated material's number (arg 1): its letters and digits are in every generated
// name ("MATERIAL GERADO nnnnnnnnn"), the hardest case for a trigram index.
QString padrao(int caso) {
    const char* const palavras[] = {"disjuntor bipolar", "gerado 000500000"};
    return QLatin1Char('%') + search::maiusculasAZ(QString::fromLatin1(palavras[caso])) +
           QLatin1Char('%');
}

// The item editor's material search statement through the data layer, all its rows,
// interleaved with the same translated statement raw through a cursor (bench/Paired.h).
void BM_PgPesquisaMaterial(benchmark::State& state) {
    if (semServidor(state))
        return;
    auto& c = dynamic_cast<db::PgConnection&>(sessao());
    const QString sql = TF_Item_Requisicao_Novo::sqlPesquisaMaterial().join(u'\n');
    const QString palavra = padrao(static_cast<int>(state.range(0)));
    sql::Translator tradutor(sql::Dialect::PostgreSQL, suite::pgCatalogue());
    const auto traducao = tradutor.translate(sql.toStdString());
    const sql::EngineStatement& st = traducao->statements.front();
    std::map<std::string, std::string> valores;
    for (const std::string& nome : st.parameters)
        valores[nome] = palavra.toStdString();
    int linhas = 0;
    const auto modulo = [&] {
        auto cursor = c.query(sql, {{QStringLiteral("WORDSEARCH"), db::DataType::String, palavra}});
        std::vector<QVariant> linha;
        linhas = 0;
        while (cursor->fetch(linha))
            ++linhas;
    };
    const auto motor = [&] {
        benchmark::DoNotOptimize(motorPuro(c.handle(), st, valores, db::PgConnection::kBatchRows));
    };
    bench::interleaved(state, {modulo}, {motor});
    state.counters["linhas"] = linhas;
}
BENCHMARK(BM_PgPesquisaMaterial)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Apply(bench::repeated);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (module::state() != module::State::NotLoaded)
        module::libExit();
    return 0;
}
