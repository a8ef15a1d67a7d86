// A word search through TF_PesquisaGlobal over a million materials.
//
// BM_PesquisaPalavra: from the click on "Pesquisar" to the first rows of the grid drawn,
// for a word every material holds (arg 0), a word one material holds (arg 1) and a word no
// material holds (arg 2). Counters: rows read, and the resident memory the search adds,
// which must not grow with the number of matching rows. In turn with it (bench/Paired.h), the
// raw engine running the same translated statement with the same pattern and reading the
// rows the grid first shows (all of them when none match), for the ratio.
//
// The statement has the shape of the material lookup: aliases for the titles, a LIKE on the
// name against :WordSearch, no ORDER BY.

#include "bench/Paired.h"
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

// The raw side: the translated statement prepared, bound with the dialog's pattern and
// stepped to the rows the grid first shows (all of them when none match: the whole search).
class MotorPuro {
public:
    MotorPuro(sqlite3* h, const QString& palavra)
        : h_(h), padrao_("%" + palavra.toUpper().toStdString() + "%") {
        sql::Translator tradutor(sql::Dialect::SQLite, suite::catalogue());
        const auto traducao = tradutor.translate(sqlMaterial().join(u'\n').toStdString());
        st_ = traducao->statements.front();
    }

    void pesquisa() {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(h_, st_.text.c_str(), -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, padrao_.c_str(), -1, SQLITE_STATIC);
        int linhas = 0;
        while (linhas < 50 && sqlite3_step(stmt) == SQLITE_ROW)
            ++linhas;
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(linhas);
    }

private:
    sqlite3* h_;
    std::string padrao_;
    sql::EngineStatement st_;
};

void BM_PesquisaPalavra(benchmark::State& state) {
    db::Connection& c = banco();
    TF_PesquisaGlobal& f = dialogo();
    const QString palavra = QString::fromLatin1(kPalavras[state.range(0)]);
    MotorPuro motor(dynamic_cast<db::SqliteConnection&>(c).handle(), palavra);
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
    ->DenseRange(0, 2)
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
