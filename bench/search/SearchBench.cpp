// A word search through TF_PesquisaGlobal over a million materials.
//
// BM_PesquisaPalavra: from the click on "Pesquisar" to the first rows of the grid drawn,
// for a word every material holds (arg 0), a word one material holds (arg 1) and a word no
// material holds (arg 2). Counters: rows read, and the resident memory the search adds,
// which must not grow with the number of matching rows.
// BM_MotorPuro: the raw engine running the same translated statement with the same pattern
// and reading the rows the grid first shows (all of them when none match: the whole scan),
// for the ratio.
//
// The statement has the shape of the material lookup: aliases for the titles, a LIKE on the
// name against :WordSearch, no ORDER BY.

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteConnection.h"
#include "platform/sql/Translator.h"
#include "search/C_PesquisaGlobal.h"
#include "suite/Demo.h"
#include "suite/Suite.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QPixmap>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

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
const char* const kPalavras[] = {"gerado", "gerado 000500000", "parafuso inexistente"};

long residenteKb() {
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha))
        if (linha.rfind("VmRSS:", 0) == 0)
            return std::stol(linha.substr(6));
    return 0;
}

db::Connection& banco() {
    static QTemporaryDir pasta;
    static std::unique_ptr<db::Connection> c;
    static db::Database database;
    if (!c) {
        suite::install();
        c = db::Connection::open(QStringLiteral("sqlite:") +
                                 pasta.filePath(QStringLiteral("materiais.db")) +
                                 QStringLiteral("?user=ALMOX1"));
        sqlite3* h = dynamic_cast<db::SqliteConnection&>(*c).handle();
        suite::createDatabase(h);
        suite::loadDemo(h, QDate::currentDate());
        suite::BulkSizes tamanhos;
        tamanhos.materials = kMateriais;
        tamanhos.stockRecords = 1000;
        tamanhos.requisitions = 0;
        tamanhos.items = 0;
        suite::generateBulk(h, tamanhos);
        database.adopt(c.get());
    }
    return *c;
}

TF_PesquisaGlobal& dialogo() {
    static TF_PesquisaGlobal* f = [] {
        auto* form = ui::Form::create<TF_PesquisaGlobal>(nullptr);
        form->Query.sql().setLines(sqlMaterial());
        form->ResultField = 2;
        form->WordSearch = true;
        form->resize(620, 420);
        form->show(); // the show step opens the list, as Open does
        QApplication::processEvents();
        return form;
    }();
    return *f;
}

void BM_PesquisaPalavra(benchmark::State& state) {
    banco();
    TF_PesquisaGlobal& f = dialogo();
    const QString palavra = QString::fromLatin1(kPalavras[state.range(0)]);
    const long antes = residenteKb();
    long pico = antes;
    int linhas = 0;
    for (auto _ : state) {
        f.Word_Search->setText(palavra);
        f.B_Pesquisa->click();
        const QPixmap desenho = f.DBGrid1->viewport()->grab();
        benchmark::DoNotOptimize(desenho.cacheKey());

        state.PauseTiming();
        linhas = f.Query.fetchedRowCount();
        pico = std::max(pico, residenteKb());
        f.Word_Search->clear();
        state.ResumeTiming();
    }
    state.counters["linhas_lidas"] = linhas;
    state.counters["memoria_kb"] = static_cast<double>(pico - antes);
}
BENCHMARK(BM_PesquisaPalavra)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MotorPuro(benchmark::State& state) {
    sqlite3* h = dynamic_cast<db::SqliteConnection&>(banco()).handle();
    sql::Translator tradutor(sql::Dialect::SQLite, suite::catalogue());
    const auto traducao = tradutor.translate(sqlMaterial().join(u'\n').toStdString());
    const sql::EngineStatement& st = traducao->statements.front();
    const std::string padrao =
        "%" + QString::fromLatin1(kPalavras[state.range(0)]).toUpper().toStdString() + "%";
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(h, st.text.c_str(), -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, padrao.c_str(), -1, SQLITE_STATIC);
        int linhas = 0;
        while (linhas < 50 && sqlite3_step(stmt) == SQLITE_ROW)
            ++linhas;
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(linhas);
    }
}
BENCHMARK(BM_MotorPuro)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
