// A word search through TF_PesquisaGlobal over a million materials.
//
// BM_PesquisaPalavra: from the click on "Pesquisar" to the first rows of the grid drawn, for
// a word every material holds (arg 0), two words one material holds (arg 1: the longest is
// the caller's :WordSearch, the other a condition outside), a word no material holds (arg 2,
// looked up in the trigram index) and two letters no material holds (arg 3: too short for the
// index, the table read as before). Counters: rows read, and the resident memory the search
// adds, which must not grow with the number of matching rows. In turn with it (bench/Paired.h),
// the raw engine running the statement the dialog ran (its text and parameter values taken
// from the dialog after a first search), translated, with the same values, reading the rows
// the grid first shows (all of them when none match), for the ratio.
//
// BM_MotorSemIndice: the raw engine on the same search written so that no index serves it
// (the name joined to an empty text): what every search cost before the index.
//
// BM_PgPesquisaPalavra (TAVRO_TEST_PG names a server; skipped without): the same statements and
// values on a suite database of that server with a million materials, through the data layer
// (open and the first 50 rows) in turn with raw libpq on the translated statement (all its
// rows: none or one), for the words of args 1 to 3.
//
// The statement has the shape of the material lookup: aliases for the titles, a LIKE on the
// name against :WordSearch, no ORDER BY.

#include "bench/Paired.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SqliteConnection.h"
#include "platform/sql/Translator.h"
#include "search/C_PesquisaGlobal.h"
#include "suite/Demo.h"
#include "suite/Postgres.h"
#include "suite/Suite.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr long long kMateriais = 1000000;

const QStringList& sqlMaterial() {
    static const QStringList linhas = {
        QString::fromUtf8("SELECT /*PRG# 1706*/ M.nome \"Nome\", M.codigo_material \"Código\""),
        QStringLiteral("FROM TAVRO_MAT.Material M"),
        QStringLiteral("WHERE M.TIPO_MATERIAL = 'M'"),
        QStringLiteral("AND M.nome like :WordSearch"),
    };
    return linhas;
}

// Every generated material is "MATERIAL GERADO nnnnnnnnn".
const char* const kPalavras[] = {"gerado", "gerado 000500000", "inexistente", "xq"};

long residenteKb() {
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha))
        if (linha.rfind("VmRSS:", 0) == 0)
            return std::stol(linha.substr(6));
    return 0;
}

// The database, its session and the dialog live until main takes them down, in the order
// they depend on each other and while the application still exists: left to the end of the
// program, the dialog's open query outlived the connection and the session it reads from.
struct Mundo {
    QTemporaryDir pasta;
    std::unique_ptr<db::Connection> c;
    db::Database database;
    TF_PesquisaGlobal* dialogo = nullptr; // freed by fecha()
};

std::unique_ptr<Mundo>& mundo() {
    static std::unique_ptr<Mundo> m;
    return m;
}

db::Connection& banco() {
    auto& m = mundo();
    if (!m) {
        m = std::make_unique<Mundo>();
        suite::install();
        m->c = db::Connection::open(QStringLiteral("sqlite:") +
                                    m->pasta.filePath(QStringLiteral("materiais.db")) +
                                    QStringLiteral("?user=ALMOX1"));
        sqlite3* h = dynamic_cast<db::SqliteConnection&>(*m->c).handle();
        suite::createDatabase(h);
        suite::loadDemo(h, QDate::currentDate());
        suite::BulkSizes tamanhos;
        tamanhos.materials = kMateriais;
        tamanhos.stockRecords = 1000;
        tamanhos.requisitions = 0;
        tamanhos.items = 0;
        suite::generateBulk(h, tamanhos);
        m->database.adopt(m->c.get());
    }
    return *m->c;
}

TF_PesquisaGlobal& dialogo() {
    banco();
    auto& f = mundo()->dialogo;
    if (!f) {
        f = ui::Form::create<TF_PesquisaGlobal>(nullptr);
        f->Query.sql().setLines(sqlMaterial());
        f->ResultField = 2;
        f->WordSearch = true;
        f->resize(620, 420);
        f->show(); // the show step opens the list, as Open does
        QApplication::processEvents();
    }
    return *f;
}

void fecha() {
    auto& m = mundo();
    if (!m)
        return;
    if (m->dialogo)
        m->dialogo->free();
    m->dialogo = nullptr;
    m->database.close();
    m->c.reset();
    m.reset();
}

// The raw side: a statement translated, prepared, bound by parameter name and stepped to the
// rows the grid first shows (all of them when none match: the whole search).
class MotorPuro {
public:
    MotorPuro(sqlite3* h, const QString& texto, std::map<std::string, std::string> valores)
        : h_(h), valores_(std::move(valores)) {
        sql::Translator tradutor(sql::Dialect::SQLite, suite::catalogue());
        st_ = tradutor.translate(texto.toStdString())->statements.front();
    }

    void pesquisa() {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(h_, st_.text.c_str(), -1, &stmt, nullptr);
        for (std::size_t i = 0; i < st_.parameters.size(); ++i)
            sqlite3_bind_text(stmt, static_cast<int>(i + 1), valores_[st_.parameters[i]].c_str(),
                              -1, SQLITE_TRANSIENT);
        int linhas = 0;
        while (linhas < 50 && sqlite3_step(stmt) == SQLITE_ROW)
            ++linhas;
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(linhas);
    }

private:
    sqlite3* h_;
    std::map<std::string, std::string> valores_;
    sql::EngineStatement st_;
};

// The statement and parameter values the dialog runs for `palavra`, after one search.
std::pair<QString, std::map<std::string, std::string>> pesquisaDoDialogo(TF_PesquisaGlobal& f,
                                                                         const QString& palavra) {
    f.Word_Search->setText(palavra);
    f.B_Pesquisa->click();
    std::map<std::string, std::string> valores;
    for (int i = 0; i < f.Query.paramCount(); ++i)
        valores[f.Query.param(i).name().toUpper().toStdString()] =
            f.Query.param(i).value().toString().toStdString();
    const QString texto = f.Query.sql().text();
    f.Word_Search->clear();
    return {texto, valores};
}

void BM_PesquisaPalavra(benchmark::State& state) {
    db::Connection& c = banco();
    TF_PesquisaGlobal& f = dialogo();
    const QString palavra = QString::fromLatin1(kPalavras[state.range(0)]);
    const auto [texto, valores] = pesquisaDoDialogo(f, palavra);
    MotorPuro motor(dynamic_cast<db::SqliteConnection&>(c).handle(), texto, valores);
    const long antes = residenteKb();
    long pico = antes;
    int linhas = 0;
    const auto pesquisa = [&] {
        f.Word_Search->setText(palavra);
        f.B_Pesquisa->click();
        const QPixmap desenho = f.DBGrid1->viewport()->grab();
        benchmark::DoNotOptimize(desenho.cacheKey());
    };
    const auto limpa = [&] {
        if (f.Word_Search->text().isEmpty())
            return;
        linhas = f.Query.fetchedRowCount();
        pico = std::max(pico, residenteKb());
        f.Word_Search->clear();
    };
    bench::interleaved(state, {pesquisa}, {[&motor] { motor.pesquisa(); }}, limpa);
    state.counters["linhas_lidas"] = linhas;
    state.counters["memoria_kb"] = static_cast<double>(pico - antes);
}
BENCHMARK(BM_PesquisaPalavra)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Apply(bench::repeated);

void BM_MotorSemIndice(benchmark::State& state) {
    db::Connection& c = banco();
    TF_PesquisaGlobal& f = dialogo();
    const QString palavra = QString::fromLatin1(kPalavras[state.range(0)]);
    auto [texto, valores] = pesquisaDoDialogo(f, palavra);
    texto.replace(QStringLiteral("M.nome like"), QStringLiteral("M.nome || '' like"));
    MotorPuro motor(dynamic_cast<db::SqliteConnection&>(c).handle(), texto, valores);
    for (auto _ : state)
        motor.pesquisa();
}
BENCHMARK(BM_MotorSemIndice)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3);

QString servidor() {
    const char* s = std::getenv("TAVRO_TEST_PG");
    return s ? QString::fromUtf8(s) : QString();
}

void administra(const std::string& sql) {
    PGconn* conn = PQconnectdb(servidor().toUtf8().constData());
    PQclear(PQexec(conn, sql.c_str()));
    PQfinish(conn);
}

const std::string& nomeBancoPg() {
    static const std::string nome = "tavro_bench_busca_" + std::to_string(::getpid());
    return nome;
}

// A suite database on the server with the demo and a million materials, made once per process
// and dropped at its end; a session of the superuser acting for ALMOX1.
db::Connection& bancoPg() {
    static std::unique_ptr<db::Connection> c;
    if (c)
        return *c;
    administra("DROP DATABASE IF EXISTS " + nomeBancoPg() + " WITH (FORCE)");
    administra("CREATE DATABASE " + nomeBancoPg());
    std::atexit([] { administra("DROP DATABASE IF EXISTS " + nomeBancoPg() + " WITH (FORCE)"); });
    const QString s = servidor();
    const qsizetype q = s.indexOf(u'?');
    const QString base = s.left(q);
    const QString url =
        base.left(base.lastIndexOf(u'/') + 1) + QString::fromStdString(nomeBancoPg()) + s.mid(q);
    {
        auto admin = db::Connection::open(url);
        auto& pg = dynamic_cast<db::PgConnection&>(*admin);
        pg.begin();
        suite::createPgDatabase(pg);
        suite::loadDemo(pg, QDate::currentDate());
        pg.commit();
        suite::BulkSizes tamanhos;
        tamanhos.materials = kMateriais;
        tamanhos.stockRecords = 1000;
        tamanhos.requisitions = 0;
        tamanhos.items = 0;
        suite::generateBulk(pg, tamanhos);
    }
    c = db::Connection::open(url + QStringLiteral("&suite_user=ALMOX1"));
    return *c;
}

void BM_PgPesquisaPalavra(benchmark::State& state) {
    if (servidor().isEmpty()) {
        state.SkipWithError("TAVRO_TEST_PG is not set: no PostgreSQL server");
        return;
    }
    TF_PesquisaGlobal& f = dialogo();
    const auto [texto, valores] =
        pesquisaDoDialogo(f, QString::fromLatin1(kPalavras[state.range(0)]));
    db::Connection& c = bancoPg();
    db::BoundParams parametros;
    for (const auto& [nome, valor] : valores)
        parametros.push_back(
            {QString::fromStdString(nome), db::DataType::String, QString::fromStdString(valor)});
    sql::Translator tradutor(sql::Dialect::PostgreSQL, suite::pgCatalogue());
    const sql::EngineStatement st = tradutor.translate(texto.toStdString())->statements.front();
    std::vector<std::string> brutos;
    for (const std::string& nome : st.parameters)
        brutos.push_back(valores.at(nome));
    std::vector<const char*> ponteiros;
    for (const std::string& v : brutos)
        ponteiros.push_back(v.c_str());
    int linhas = 0;
    const auto modulo = [&] {
        auto cursor = c.query(texto, parametros);
        std::vector<QVariant> linha;
        linhas = 0;
        while (linhas < 50 && cursor->fetch(linha))
            ++linhas;
    };
    pg_conn* h = dynamic_cast<db::PgConnection&>(c).handle();
    const auto puro = [&] {
        PGresult* r = PQexecParams(h, st.text.c_str(), static_cast<int>(ponteiros.size()), nullptr,
                                   ponteiros.data(), nullptr, nullptr, 0);
        benchmark::DoNotOptimize(PQntuples(r));
        PQclear(r);
    };
    bench::interleaved(state, {modulo}, {puro});
    state.counters["linhas_lidas"] = linhas;
}
BENCHMARK(BM_PgPesquisaPalavra)
    ->DenseRange(1, 3)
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
    fecha();
    return 0;
}
