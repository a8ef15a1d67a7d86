// Saving one requisition item at scale: 1,000,000 materials, 3,000,000 stock records, 500,000
// requisitions, as the ledger of the saved material grows.
//
// BM_GravaItem/N (SQLite): the item editor's save (its Grava: pending exit step, post with the
// item save rules, the insert with the stock ledger's issue, commit) of one new item of a
// requisition opened from the browser, against the same statements, as one save sent them,
// translated and prepared once and run raw on the engine inside the same kind of transaction.
// The two run in turn in every iteration (bench/Paired.h). N is the number of ledger rows of
// the saved material in its warehouse (receipts and issues in pairs, so its balance stays):
// the save reads balances kept beside the ledger, so the two sizes should cost the same.
// BM_GravaItemPg/N: the same pair on a PostgreSQL server (TAVRO_TEST_PG) at the same sizes: the
// raw side prepares the translated statements once on a session of its own (the same login,
// role and company) and runs them with libpq inside one transaction, a round trip each.
// Counters: the statements one save sends, both sides' times and their ratio, the ledger's rows.
// BM_AlteraItem/N and BM_AlteraItemPg/N: an issued item of that material changed (its quantity:
// the issue reversed and posted again) and then deleted (reversed), each statement through the
// data layer with its commit, at the same ledger sizes: a reversal finds what the item posted
// by its requisition, so neither should grow with the material's ledger. Counters: each
// statement's mean time.
//
// Each side's item is taken back out (its issue reversed) after it, outside the timing, so
// the ledger grows alike under both. TAVRO_BENCH_SCALE divides the bulk sizes, for a quick look.

#include "bench/Paired.h"
#include "bench/PgDatabase.h"
#include "module/ModuleLifetime.h"
#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"
#include "platform/db/PgValues.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/StatementObserver.h"
#include "platform/sql/Translator.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "requisitions/U_Item_Requisicao_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "suite/Demo.h"
#include "suite/Postgres.h"
#include "suite/Suite.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The requisition of the demo that receives the item, and the item's material: 12 units
// in the maintenance warehouse.
constexpr int kRequisicao = 2;
constexpr int kMaterial = 1002;
constexpr int kAlmoxarifado = 2;

QTemporaryDir& pasta() {
    static QTemporaryDir dir;
    return dir;
}

void executa(sqlite3* h, const std::string& sql) {
    char* erro = nullptr;
    if (sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string texto = erro ? erro : "unknown error";
        sqlite3_free(erro);
        throw std::runtime_error(texto + "\n" + sql);
    }
}

// The sizes, divided by TAVRO_BENCH_SCALE.
suite::BulkSizes tamanhos() {
    const long long escala = std::max(1, qEnvironmentVariableIntValue("TAVRO_BENCH_SCALE"));
    suite::BulkSizes t;
    t.materials = 1000000 / escala;
    t.stockRecords = 3000000 / escala;
    t.requisitions = 500000 / escala;
    t.items = 1000000 / escala;
    return t;
}

// The document of the ledger rows the benchmark adds, so that it can take them out again.
constexpr const char* kDocumentoRazao = "RAZAO DO BENCHMARK";

// Receipts and issues of the saved material in its warehouse, in pairs of the same quantity
// dated over the last two years, so that its ledger holds `linhas` rows and its balance stays.
std::string razaoDoMaterial(long long pares, bool servidor) {
    const std::string n = std::to_string(pares * 2);
    const std::string m = std::to_string(kMaterial), a = std::to_string(kAlmoxarifado);
    if (servidor)
        return "INSERT INTO \"TAVRO_MAT\".\"MOVIMENTO_ESTOQUE\" (\"DATA\", \"CODIGO_EMPRESA\", "
               "\"CODIGO_ALMOXARIFADO\", \"CODIGO_MATERIAL\", \"OPERACAO\", \"ORIGEM\", "
               "\"QUANTIDADE\", \"CUSTO_UNITARIO\", \"DOCUMENTO\") SELECT date_trunc('day', "
               "localtimestamp) - "
               "(1 + i % 700) * interval '1 day' + interval '8 hours', a.\"CODIGO_EMPRESA\", " +
               a + ", " + m +
               ", CASE WHEN i % 2 = 0 THEN 'E' ELSE 'S' END, CASE WHEN i % 2 = 0 THEN 'COMPRA' "
               "ELSE 'AJUSTE' END, 5, 12.5, '" +
               std::string(kDocumentoRazao) + "' FROM generate_series(0, " + n +
               " - 1) i, \"TAVRO_MAT\".\"ALMOXARIFADO\" a WHERE a.\"CODIGO_ALMOXARIFADO\" = " + a +
               "; ANALYZE \"TAVRO_MAT\".\"MOVIMENTO_ESTOQUE\"";
    return "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " + n +
           ") INSERT INTO \"TAVRO_MAT.MOVIMENTO_ESTOQUE\" (DATA, CODIGO_EMPRESA, "
           "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, OPERACAO, ORIGEM, QUANTIDADE, CUSTO_UNITARIO, "
           "DOCUMENTO) SELECT strftime('%Y-%m-%d 08:00:00', 'now', 'localtime', printf('-%d days', "
           "1 + i % "
           "700)), A.CODIGO_EMPRESA, " +
           a + ", " + m +
           ", CASE i % 2 WHEN 0 THEN 'E' ELSE 'S' END, CASE i % 2 WHEN 0 THEN 'COMPRA' ELSE "
           "'AJUSTE' END, 5, 12.5, '" +
           std::string(kDocumentoRazao) +
           "' FROM n, \"TAVRO_MAT.ALMOXARIFADO\" A WHERE "
           "A.CODIGO_ALMOXARIFADO = " +
           a;
}

// The newest `linhas` (an even number) of the rows razaoDoMaterial added: as many receipts as
// issues, since they alternate, so the balance stays.
std::string encolheRazao(long long linhas, bool servidor) {
    const std::string n = std::to_string(linhas);
    const std::string m = std::to_string(kMaterial), a = std::to_string(kAlmoxarifado);
    const std::string documento = std::string("'") + kDocumentoRazao + "'";
    if (servidor)
        return "DELETE FROM \"TAVRO_MAT\".\"MOVIMENTO_ESTOQUE\" WHERE \"ID_MOVIMENTO\" IN (SELECT "
               "\"ID_MOVIMENTO\" FROM \"TAVRO_MAT\".\"MOVIMENTO_ESTOQUE\" WHERE "
               "\"CODIGO_MATERIAL\" = " +
               m + " AND \"CODIGO_ALMOXARIFADO\" = " + a + " AND \"DOCUMENTO\" = " + documento +
               " ORDER BY \"ID_MOVIMENTO\" DESC LIMIT " + n +
               "); ANALYZE \"TAVRO_MAT\".\"MOVIMENTO_ESTOQUE\"";
    return "DELETE FROM \"TAVRO_MAT.MOVIMENTO_ESTOQUE\" WHERE ID_MOVIMENTO IN (SELECT ID_MOVIMENTO "
           "FROM \"TAVRO_MAT.MOVIMENTO_ESTOQUE\" WHERE CODIGO_MATERIAL = " +
           m + " AND CODIGO_ALMOXARIFADO = " + a + " AND DOCUMENTO = " + documento +
           " ORDER BY ID_MOVIMENTO DESC LIMIT " + n + ")";
}

const char* const kLinhasDoMaterial =
    "SELECT COUNT(*) FROM TAVRO_MAT.MOVIMENTO_ESTOQUE WHERE CODIGO_MATERIAL = 1002 AND "
    "CODIGO_ALMOXARIFADO = 2";

long long conta(db::Connection& c, const char* sql) {
    std::vector<QVariant> linha;
    const auto cursor = c.query(QString::fromLatin1(sql));
    return cursor->fetch(linha) ? linha.at(0).toLongLong() : 0;
}

db::Connection& bancoSqlite() {
    static std::unique_ptr<db::Connection> c;
    if (!c) {
        suite::install();
        const QString arquivo = pasta().filePath(QStringLiteral("itens.db"));
        c = db::Connection::open(QStringLiteral("sqlite:") + arquivo +
                                 QStringLiteral("?user=ALMOX1"));
        sqlite3* h = dynamic_cast<db::SqliteConnection&>(*c).handle();
        suite::createDatabase(h);
        suite::loadDemo(h, QDate::currentDate());
        suite::generateBulk(h, tamanhos());
        executa(h, "ANALYZE");
    }
    return *c;
}

// The material's ledger brought to `linhas` rows (give or take one): grown, or the rows a
// larger size added taken out again.
void engrossaSqlite(db::Connection& c, long long linhas) {
    const long long faltam = linhas - conta(c, kLinhasDoMaterial);
    if (faltam > 1)
        executa(dynamic_cast<db::SqliteConnection&>(c).handle(),
                "BEGIN IMMEDIATE; " + razaoDoMaterial(faltam / 2, false) +
                    "; COMMIT; ANALYZE \"TAVRO_MAT.MOVIMENTO_ESTOQUE\"");
    else if (faltam < -1)
        executa(dynamic_cast<db::SqliteConnection&>(c).handle(),
                "BEGIN IMMEDIATE; " + encolheRazao(-faltam / 2 * 2, false) +
                    "; COMMIT; ANALYZE \"TAVRO_MAT.MOVIMENTO_ESTOQUE\"");
}

const char* const kSenha = "PedraAzul42";

// The suite on the server with the demo story and the bulk data, its owner's session (to grow
// the ledger with) and the storekeeper's, its role enabled, as in the host.
struct Servidor {
    std::unique_ptr<db::Connection> dono;
    std::unique_ptr<db::Connection> almoxarife;
    std::unique_ptr<db::Connection> cru; // the raw side's session, the same login and role
};

Servidor& bancoPg() {
    static Servidor s;
    if (s.almoxarife)
        return s;
    suite::install();
    const QString url = bench::novoBanco("tavro_bench_itens_" + std::to_string(::getpid()));
    s.dono = db::Connection::open(url);
    auto& pg = dynamic_cast<db::PgConnection&>(*s.dono);
    pg.begin();
    suite::createPgDatabase(pg);
    suite::loadDemo(pg, QDate::currentDate());
    suite::setPgLoginPassword(pg, "ALMOX1", kSenha);
    pg.commit();
    suite::generateBulk(pg, tamanhos());
    for (auto* sessao : {&s.almoxarife, &s.cru}) {
        *sessao = db::Connection::open(url + QStringLiteral("&user=ALMOX1&password=") +
                                       QString::fromLatin1(kSenha));
        (*sessao)->execute(QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY ") +
                           QString::fromLatin1(kSenha));
    }
    return s;
}

// The raw session works for the company the module's session chose.
void mesmaEmpresa(db::Connection& modulo, db::Connection& cru) {
    std::vector<QVariant> linha;
    const auto cursor =
        modulo.query(QStringLiteral("SELECT TAVRO.PKG_TAVRO.GET_EMPRESA FROM DUAL"));
    if (!cursor->fetch(linha))
        throw std::runtime_error("the module's session has no company");
    cru.execute(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;"),
                {db::BoundParam{QStringLiteral("EMPRESA"), db::DataType::Float, linha.at(0)}});
}

void engrossaPg(Servidor& s, long long linhas) {
    const long long faltam = linhas - conta(*s.almoxarife, kLinhasDoMaterial);
    if (faltam > 1)
        dynamic_cast<db::PgConnection&>(*s.dono).executeNative(razaoDoMaterial(faltam / 2, true));
    else if (faltam < -1)
        dynamic_cast<db::PgConnection&>(*s.dono).executeNative(encolheRazao(-faltam / 2 * 2, true));
}

// No window waits for an answer here: a message the flow did not expect is printed, and the
// question answered No, so that the run shows it instead of hanging.
class Mensagens : public ui::Dialogs {
public:
    ui::ModalResult messageDlg(const QString& text, ui::MsgDlgType, ui::MsgDlgButtons) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return ui::mrNo;
    }
    ui::ModalResult messageBox(const QString& text, const QString&, ui::MsgIcon,
                               ui::MsgDlgButtons) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return ui::mrNo;
    }
    std::optional<QString> inputQuery(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

void sincroniza(db::Connection& c) {
    static Mensagens mensagens;
    ui::setDialogs(&mensagens);
    if (module::state() == module::State::NotLoaded)
        module::load();
    static db::Connection* atual = nullptr;
    if (atual != &c) {
        module::dbSync(&c);
        atual = &c;
    }
    QApplication::processEvents();
}

// Takes the benchmark's item back out: the delete reverses its issue in the ledger. Then the
// item's postings, which net to nothing, leave the ledger (on `dono`, a session that may write
// it), so that every save finds the ledger of the size the benchmark set: a reversal sums what
// the item posted, and thousands of saves of one item would otherwise measure that.
// The keys name the requisition's year (the demo dates it two days back), so that both deletes
// find their rows by the key instead of reading a million items and the whole ledger.
void retiraItem(db::Connection& c, db::Connection& dono) {
    const int ano = QDate::currentDate().addDays(-2).year();
    c.execute(QStringLiteral("DELETE FROM TAVRO_MAT.ITEM_REQUISICAO WHERE ANO_REQUISICAO = %1 "
                             "AND NUMERO_REQUISICAO = %2 AND CODIGO_MATERIAL = %3")
                  .arg(ano)
                  .arg(kRequisicao)
                  .arg(kMaterial));
    dono.execute(QStringLiteral("DELETE FROM TAVRO_MAT.MOVIMENTO_ESTOQUE WHERE ANO_REQUISICAO = "
                                "%1 AND NUMERO_REQUISICAO = %2 AND CODIGO_MATERIAL = %3 AND "
                                "ORIGEM = 'REQUISICAO'")
                     .arg(ano)
                     .arg(kRequisicao)
                     .arg(kMaterial));
}

// A new item of requisition 2 in the item editor, opened as the storekeeper does: the
// browser's "Altera" on the requisition, then the editor's "Adiciona"; `noItem` runs while
// the item editor is shown.
void comItem(const std::function<void(TF_Requisicao_Material_Novo_Detalhe&,
                                      TF_Item_Requisicao_Novo&)>& noItem) {
    module::executaRequisicaoManual(false);
    auto* b = dynamic_cast<TF_Requisicao_Material_Novo*>(module::requisitionBrowser());
    if (!b)
        throw std::runtime_error("the entry point opened no requisition browser");
    b->CheckBox1->setChecked(true);
    b->CheckBox2->setChecked(true);
    b->b_executa->click();
    if (!b->Q_Requisicao.locate(QStringLiteral("NUMERO_REQUISICAO"), kRequisicao))
        throw std::runtime_error("the demo requisition is not listed");
    const ui::ModalHook anterior = ui::setModalHook([&noItem](ui::Form& f) {
        auto* ed = dynamic_cast<TF_Requisicao_Material_Novo_Detalhe*>(&f);
        if (!ed)
            throw std::runtime_error("the editor did not open");
        ui::setModalHook([&noItem, ed](ui::Form& g) {
            auto& item = dynamic_cast<TF_Item_Requisicao_Novo&>(g);
            noItem(*ed, item);
            if (item.MainTable->state() != db::DatasetState::Browse)
                item.MainTable->cancel();
            item.MainTable->cancelUpdates();
            item.setModalResult(ui::mrCancel);
        });
        ed->SpeedButton2->click();
        if (ed->MainTable->state() != db::DatasetState::Browse)
            ed->MainTable->cancel();
        ed->MainTable->cancelUpdates();
        ed->setModalResult(ui::mrCancel);
    });
    b->B_Altera->click();
    ui::setModalHook(anterior);
    // Each run opens a browser of its own; the rows the locate read (a list of 500,000
    // requisitions) go with it, or every run would keep another list's worth of memory.
    b->free();
    QApplication::processEvents();
}

// The item's values, as typed: 1 unit, commitment 3101 and cost object 12 of the material's
// group, the maintenance warehouse.
void preencheItem(TF_Item_Requisicao_Novo& item) {
    // The save leaves the unit field, as after typing the unit last.
    item.setActiveControl(item.DBEdit11);
    db::Query& q = *item.MainTable;
    q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(kMaterial);
    q.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setAsFloat(kAlmoxarifado);
    q.fieldByName(QStringLiteral("QUANTIDADE_DIGITADA_RET")).setAsFloat(1);
    q.fieldByName(QStringLiteral("CODIGO_UNIDADE_DIGITADA_RET")).setAsString(QStringLiteral("UN"));
    q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsFloat(3101);
    q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(12);
}

// Puts a new item into the editor's item query, as "Novo" does.
void novoItem(TF_Requisicao_Material_Novo_Detalhe& ed, TF_Item_Requisicao_Novo& item) {
    ed.Q_Item_Requisicao.close();
    ed.Q_Item_Requisicao.open();
    ed.Q_Item_Requisicao.insert();
    preencheItem(item);
}

void liga(sqlite3_stmt* st, int n, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, n);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, n, v.toDouble());
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(st, n, v.toLongLong());
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QByteArray t =
            v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_text(st, n, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, n, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
    }
}

// The statements one save sent, translated and prepared once as a driver keeps them; each
// run binds them with the values the save bound and steps each to its last row inside the
// same kind of transaction.
class MotorPuro {
public:
    MotorPuro(sqlite3* h, const std::vector<db::ExecutedStatement>& enviados) : h_(h) {
        sql::Translator tradutor(sql::Dialect::SQLite, suite::catalogue());
        for (const db::ExecutedStatement& e : enviados) {
            const auto t = tradutor.translate(e.text.toStdString());
            for (const sql::EngineStatement& st : t->statements) {
                Pronto p;
                for (const std::string& nome : st.parameters) {
                    QVariant valor;
                    for (const db::BoundParam& b : e.params)
                        if (b.name.toStdString() == nome)
                            valor = b.value;
                    p.valores.push_back(valor);
                }
                if (sqlite3_prepare_v2(h, st.text.c_str(), -1, &p.st, nullptr) != SQLITE_OK)
                    throw std::runtime_error(sqlite3_errmsg(h));
                prontos_.push_back(std::move(p));
            }
        }
    }
    MotorPuro(const MotorPuro&) = delete;
    MotorPuro& operator=(const MotorPuro&) = delete;
    ~MotorPuro() {
        for (Pronto& p : prontos_)
            sqlite3_finalize(p.st);
    }

    // Kept out of line so that an instruction count (callgrind --toggle-collect) tells the raw
    // side apart from the module's TF_DetailGrid2::Grava.
    [[gnu::noinline]] void grava() {
        executa(h_, "BEGIN IMMEDIATE");
        for (Pronto& p : prontos_) {
            sqlite3_reset(p.st);
            for (std::size_t i = 0; i < p.valores.size(); ++i)
                liga(p.st, static_cast<int>(i) + 1, p.valores[i]);
            int linhas = 0;
            while (sqlite3_step(p.st) == SQLITE_ROW)
                ++linhas;
            benchmark::DoNotOptimize(linhas);
        }
        executa(h_, "COMMIT");
    }

    std::size_t comandos() const { return prontos_.size(); }

private:
    struct Pronto {
        sqlite3_stmt* st = nullptr;
        std::vector<QVariant> valores; // in the engine's parameter order
    };
    sqlite3* h_;
    std::vector<Pronto> prontos_;
};

// The statements one save sent on the server, translated and prepared once on the raw
// session with the values the save bound (in the driver's text form); each run executes them
// in turn inside one transaction and reads every row.
class MotorPuroPg {
public:
    MotorPuroPg(db::PgConnection& c, const std::vector<db::ExecutedStatement>& enviados)
        : h_(c.handle()) {
        sql::Translator tradutor(sql::Dialect::PostgreSQL, c.catalogue());
        for (const db::ExecutedStatement& e : enviados) {
            const auto t = tradutor.translate(e.text.toStdString());
            for (const sql::EngineStatement& st : t->statements) {
                Pronto p;
                p.nome = "bench_cru" + std::to_string(prontos_.size());
                p.valores = db::pg::bindAll(st, e.params);
                const int n = static_cast<int>(p.valores.values.size());
                PGresult* r = PQprepare(h_, p.nome.c_str(), st.text.c_str(), n, nullptr);
                if (PQresultStatus(r) != PGRES_COMMAND_OK) {
                    // A parameter the statement gives no type: the values' own types say it.
                    PQclear(r);
                    std::vector<Oid> tipos;
                    for (const db::pg::TextValue& v : p.valores.values)
                        tipos.push_back(v.type == 0 ? 25 : v.type);
                    r = PQprepare(h_, p.nome.c_str(), st.text.c_str(), n, tipos.data());
                }
                confere(r, PGRES_COMMAND_OK);
                PQclear(r);
                prontos_.push_back(std::move(p));
            }
        }
    }
    MotorPuroPg(const MotorPuroPg&) = delete;
    MotorPuroPg& operator=(const MotorPuroPg&) = delete;
    ~MotorPuroPg() {
        for (const Pronto& p : prontos_)
            PQclear(PQexec(h_, ("DEALLOCATE " + p.nome).c_str()));
    }

    [[gnu::noinline]] void grava() {
        confere(PQexec(h_, "BEGIN"), PGRES_COMMAND_OK, true);
        for (const Pronto& p : prontos_) {
            PGresult* r =
                PQexecPrepared(h_, p.nome.c_str(), static_cast<int>(p.valores.pointers.size()),
                               p.valores.pointers.data(), nullptr, nullptr, 0);
            if (PQresultStatus(r) == PGRES_TUPLES_OK)
                for (int i = 0; i < PQntuples(r); ++i)
                    for (int j = 0; j < PQnfields(r); ++j)
                        benchmark::DoNotOptimize(PQgetvalue(r, i, j));
            else
                confere(r, PGRES_COMMAND_OK);
            PQclear(r);
        }
        confere(PQexec(h_, "COMMIT"), PGRES_COMMAND_OK, true);
    }

    std::size_t comandos() const { return prontos_.size(); }

private:
    struct Pronto {
        std::string nome;
        db::pg::BoundValues valores;
    };
    void confere(PGresult* r, ExecStatusType esperado, bool libera = false) {
        if (PQresultStatus(r) != esperado && PQresultStatus(r) != PGRES_TUPLES_OK) {
            const std::string erro = PQresultErrorMessage(r);
            PQclear(r);
            PQclear(PQexec(h_, "ROLLBACK"));
            throw std::runtime_error(erro);
        }
        if (libera)
            PQclear(r);
    }
    pg_conn* h_;
    std::vector<Pronto> prontos_;
};

// The module's save and the same statements raw, in turn on the same ledger: each side's
// item is taken back out before the other side runs.
void BM_GravaItem(benchmark::State& state) {
    db::Connection& c = bancoSqlite();
    engrossaSqlite(c, state.range(0));
    sincroniza(c);
    retiraItem(c, c);
    std::size_t comandos = 0;
    std::size_t comandosMotor = 0;
    comItem([&](TF_Requisicao_Material_Novo_Detalhe& ed, TF_Item_Requisicao_Novo& item) {
        std::vector<db::ExecutedStatement> enviados;
        {
            db::StatementRecorder gravador;
            item.MainTable->cancel();
            novoItem(ed, item);
            gravador.clear();
            try {
                item.Grava();
            } catch (const std::exception& e) {
                state.SkipWithError(e.what());
                return;
            }
            enviados = gravador.statements();
        }
        retiraItem(c, c);
        comandos = enviados.size();
        MotorPuro motor(dynamic_cast<db::SqliteConnection&>(c).handle(), enviados);
        comandosMotor = motor.comandos();
        bench::interleaved(state, {[&item] { item.Grava(); }, [&ed, &item] { novoItem(ed, item); }},
                           {[&motor] { motor.grava(); }}, [&c] { retiraItem(c, c); });
    });
    state.counters["comandos"] = static_cast<double>(comandos);
    state.counters["comandos_motor"] = static_cast<double>(comandosMotor);
    state.counters["linhas_razao_material"] = static_cast<double>(conta(c, kLinhasDoMaterial));
    state.counters["linhas_razao"] =
        static_cast<double>(conta(c, "SELECT COUNT(*) FROM TAVRO_MAT.MOVIMENTO_ESTOQUE"));
}
// The saved material's ledger rows in its warehouse: a thousand, then a hundred thousand.
BENCHMARK(BM_GravaItem)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Apply(bench::repeated);

// An issued item of the saved material changed, then deleted, each statement timed with its
// commit; the item is put back (issued again) before each change, and its postings taken out
// of the ledger after each delete, untimed, so the ledger stays the size the benchmark set.
void alteraEExclui(benchmark::State& state, db::Connection& c, db::Connection& dono) {
    const int ano = QDate::currentDate().addDays(-2).year();
    const QString chave =
        QStringLiteral(" WHERE ANO_REQUISICAO = %1 AND NUMERO_REQUISICAO = %2 AND "
                       "CODIGO_MATERIAL = %3")
            .arg(ano)
            .arg(kRequisicao)
            .arg(kMaterial);
    const QString insere =
        QStringLiteral("INSERT INTO TAVRO_MAT.ITEM_REQUISICAO (ANO_REQUISICAO, NUMERO_REQUISICAO, "
                       "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_OBJETO_CUSTO, "
                       "QUANTIDADE_REQUISITADA, QUANTIDADE_APROVADA, QUANTIDADE_RETIRADA, "
                       "QUANTIDADE_DIGITADA_RET, CODIGO_UNIDADE_DIGITADA_RET, DATA_ATENDIMENTO, "
                       "CODIGO_EMPENHO) VALUES (%1, %2, %3, %4, 12, 1, 1, 1, 1, 'UN', SYSDATE, "
                       "3101)")
            .arg(ano)
            .arg(kRequisicao)
            .arg(kMaterial)
            .arg(kAlmoxarifado);
    const QString altera = QStringLiteral("UPDATE TAVRO_MAT.ITEM_REQUISICAO SET "
                                          "QUANTIDADE_RETIRADA = 2, QUANTIDADE_DIGITADA_RET = 2") +
                           chave;
    const QString exclui = QStringLiteral("DELETE FROM TAVRO_MAT.ITEM_REQUISICAO") + chave;
    retiraItem(c, dono);
    using Relogio = std::chrono::steady_clock;
    double somaAltera = 0;
    double somaExclui = 0;
    long long n = 0;
    for (auto _ : state) {
        try {
            c.execute(insere);
            const auto inicio = Relogio::now();
            c.execute(altera);
            const auto meio = Relogio::now();
            c.execute(exclui);
            const auto fim = Relogio::now();
            const double a = std::chrono::duration<double>(meio - inicio).count();
            const double e = std::chrono::duration<double>(fim - meio).count();
            somaAltera += a;
            somaExclui += e;
            ++n;
            state.SetIterationTime(a + e);
            retiraItem(c, dono);
        } catch (const std::exception& erro) {
            state.SkipWithError(erro.what());
            return;
        }
    }
    if (n > 0) {
        state.counters["ms_altera"] = 1000.0 * somaAltera / static_cast<double>(n);
        state.counters["ms_exclui"] = 1000.0 * somaExclui / static_cast<double>(n);
    }
    state.counters["linhas_razao_material"] = static_cast<double>(conta(c, kLinhasDoMaterial));
}

void BM_AlteraItem(benchmark::State& state) {
    db::Connection& c = bancoSqlite();
    engrossaSqlite(c, state.range(0));
    alteraEExclui(state, c, c);
}
BENCHMARK(BM_AlteraItem)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Apply(bench::repeated);

// The pair on the server, the same sizes and steps; each side's item taken back out, untimed.
void BM_GravaItemPg(benchmark::State& state) {
    if (bench::servidor().isEmpty()) {
        state.SkipWithError("TAVRO_TEST_PG is not set: no PostgreSQL server");
        return;
    }
    Servidor& s = bancoPg();
    engrossaPg(s, state.range(0));
    db::Connection& c = *s.almoxarife;
    sincroniza(c);
    mesmaEmpresa(c, *s.cru);
    retiraItem(c, *s.dono);
    std::size_t comandos = 0;
    comItem([&](TF_Requisicao_Material_Novo_Detalhe& ed, TF_Item_Requisicao_Novo& item) {
        std::vector<db::ExecutedStatement> enviados;
        {
            db::StatementRecorder gravador;
            item.MainTable->cancel();
            novoItem(ed, item);
            gravador.clear();
            try {
                item.Grava();
            } catch (const std::exception& e) {
                state.SkipWithError(e.what());
                return;
            }
            enviados = gravador.statements();
        }
        retiraItem(c, *s.dono);
        comandos = enviados.size();
        MotorPuroPg motor(dynamic_cast<db::PgConnection&>(*s.cru), enviados);
        bench::interleaved(state, {[&item] { item.Grava(); }, [&ed, &item] { novoItem(ed, item); }},
                           {[&motor] { motor.grava(); }}, [&c, &s] { retiraItem(c, *s.dono); });
    });
    state.counters["comandos"] = static_cast<double>(comandos);
    state.counters["linhas_razao_material"] = static_cast<double>(conta(c, kLinhasDoMaterial));
    state.counters["linhas_razao"] =
        static_cast<double>(conta(c, "SELECT COUNT(*) FROM TAVRO_MAT.MOVIMENTO_ESTOQUE"));
}
BENCHMARK(BM_GravaItemPg)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Apply(bench::repeated);

void BM_AlteraItemPg(benchmark::State& state) {
    if (bench::servidor().isEmpty()) {
        state.SkipWithError("TAVRO_TEST_PG is not set: no PostgreSQL server");
        return;
    }
    Servidor& s = bancoPg();
    engrossaPg(s, state.range(0));
    alteraEExclui(state, *s.almoxarife, *s.dono);
}
BENCHMARK(BM_AlteraItemPg)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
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
