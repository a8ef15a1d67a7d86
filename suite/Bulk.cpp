#include "suite/Demo.h"

#include "suite/PgCopy.h"
#include "suite/PgServerObjects.h"
#include "suite/Schema.h"
#include "suite/Sqlite.h"

#include "platform/db/PgConnection.h"
#include "platform/db/Transaction.h"
#include "platform/db/Types.h"

#include <libpq-fe.h>

#include <QDate>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <variant>
#include <vector>

namespace suite {

namespace {

long long scalar(sqlite3* db, const char* sql) {
    Statement st(db, sql);
    return st.step() && !st.isNull(0) ? st.integer(0) : 0;
}

// The main database's journal mode, after setting it to `mode` when one is given.
std::string journalMode(sqlite3* db, const std::string& mode = {}) {
    Statement st(db, "PRAGMA main.journal_mode" + (mode.empty() ? std::string() : " = " + mode));
    return st.step() ? st.text(0) : std::string();
}

// The rows the generated data hangs on, when the database has none of its own.
const char* const kFrame = R"SQL(
INSERT OR IGNORE INTO "TAVRO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'EMPRESA 1');
INSERT OR IGNORE INTO "TAVRO_MAT.UNIDADE_MEDIDA" (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'UNIDADE');
INSERT OR IGNORE INTO "TAVRO_MAT.FAMILIA" (CODIGO_FAMILIA, NOME) VALUES (1, 'FAMÍLIA 1');
INSERT OR IGNORE INTO "TAVRO_MAT.GRUPO" (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (1, 1, 'GRUPO 1');
INSERT OR IGNORE INTO "TAVRO_MAT.ALMOXARIFADO" (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, CENTRAL)
    VALUES (1, 'ALMOXARIFADO CENTRAL', 1, 1), (2, 'ALMOXARIFADO DA MANUTENÇÃO', 1, 0),
           (3, 'ALMOXARIFADO DA PRODUÇÃO', 1, 0);
INSERT OR IGNORE INTO "TAVRO_MAT.TIPO_MOVIMENTACAO" (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, OPERACAO,
    CLASSIFICACAO) VALUES (10, 'REQUISIÇÃO PARA CONSUMO', 'S', 'R');
)SQL";

struct Almox {
    long long codigo;
    long long empresa;
};

using Value = std::variant<long long, double, std::string>;

// Where the generated rows of one table go.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void add(std::initializer_list<Value> row) = 0;
    virtual void flush() = 0;
};

// The engine under the generator: what it reads from the database and where it writes.
class BulkTarget {
public:
    virtual ~BulkTarget() = default;
    // The rows the generated data hangs on, where the database has none of its own.
    virtual void addFrame() = 0;
    // The active warehouses, by code.
    virtual std::vector<Almox> warehouses() = 0;
    virtual long long maxMaterial() = 0;
    // Takes `count` requisition numbers from the sequence; returns the first.
    virtual long long takeRequisitionNumbers(long long count) = 0;
    // Rows of `table` (Oracle name) with values for `columns`, in that order.
    virtual std::unique_ptr<RowSink> sink(const std::string& table,
                                          const std::vector<std::string>& columns) = 0;
    // Whether the generator writes the new stock records' balances itself (else the engine
    // sums them from the finished ledger).
    virtual bool writesBalances() const { return false; }
    // Removes the balances of material codes from `first` on, which no ledger row holds (the
    // materials are new): a balance left by a deleted material would be in the way.
    virtual void clearBalancesFrom(long long /*first*/) {}
};

// Inserts rows many at a time: one statement carries up to kRows rows, which saves most of
// the per-statement work of row-by-row inserts.
class Batch : public RowSink {
public:
    static constexpr int kRows = 100;

    Batch(sqlite3* db, const std::string& table, const std::vector<std::string>& columns)
        : db_(db) {
        head_ = "INSERT INTO \"" + table + "\" (";
        tuple_ = "(";
        for (size_t i = 0; i < columns.size(); ++i) {
            head_ += (i ? ", " : "") + columns[i];
            tuple_ += i ? ", ?" : "?";
        }
        head_ += ") VALUES ";
        tuple_ += ")";
    }

    void add(std::initializer_list<Value> row) override {
        values_.insert(values_.end(), row);
        if (++rows_ == kRows)
            flush();
    }

    void flush() override {
        if (rows_ == 0)
            return;
        std::unique_ptr<Statement> partial;
        Statement* st;
        if (rows_ == kRows) {
            if (!full_)
                full_ = std::make_unique<Statement>(db_, text(kRows));
            st = full_.get();
        } else {
            partial = std::make_unique<Statement>(db_, text(rows_));
            st = partial.get();
        }
        // The values stay in values_ until the statement has run: the engine need not copy
        // the texts.
        sqlite3_stmt* h = st->handle();
        for (size_t i = 0; i < values_.size(); ++i) {
            const int index = static_cast<int>(i) + 1;
            int rc = SQLITE_OK;
            if (const auto* n = std::get_if<long long>(&values_[i]))
                rc = sqlite3_bind_int64(h, index, *n);
            else if (const auto* d = std::get_if<double>(&values_[i]))
                rc = sqlite3_bind_double(h, index, *d);
            else {
                const std::string& t = std::get<std::string>(values_[i]);
                rc = sqlite3_bind_text(h, index, t.data(), static_cast<int>(t.size()),
                                       SQLITE_STATIC);
            }
            if (rc != SQLITE_OK)
                throw SuiteError(sqlite3_errmsg(db_));
        }
        st->run();
        sqlite3_reset(st->handle());
        values_.clear();
        rows_ = 0;
    }

private:
    std::string text(int rows) const {
        std::string sql = head_;
        for (int r = 0; r < rows; ++r)
            sql += (r ? "," : "") + tuple_;
        return sql;
    }

    sqlite3* db_;
    std::string head_, tuple_;
    std::unique_ptr<Statement> full_;
    std::vector<Value> values_;
    int rows_ = 0;
};

class SqliteTarget : public BulkTarget {
public:
    explicit SqliteTarget(sqlite3* db) : db_(db) {}
    void addFrame() override { exec(db_, kFrame); }
    std::vector<Almox> warehouses() override {
        std::vector<Almox> almox;
        Statement st(db_, "SELECT CODIGO_ALMOXARIFADO, CODIGO_EMPRESA FROM "
                          "\"TAVRO_MAT.ALMOXARIFADO\" WHERE ATIVO = 1 ORDER BY 1");
        while (st.step())
            almox.push_back({st.integer(0), st.integer(1)});
        return almox;
    }
    long long maxMaterial() override {
        return scalar(db_, "SELECT MAX(CODIGO_MATERIAL) FROM \"TAVRO_MAT.MATERIAL\"");
    }
    long long takeRequisitionNumbers(long long count) override {
        const char* name = "'TAVRO_MAT.SQ_NUMERO_REQUISICAO'";
        const long long first =
            scalar(db_, (std::string("SELECT ULTIMO_VALOR FROM \"TAVRO.SEQUENCIA\" WHERE NOME = ") +
                         name)
                            .c_str()) +
            1;
        Statement seq(db_, std::string("UPDATE \"TAVRO.SEQUENCIA\" SET ULTIMO_VALOR = ?1 "
                                       "WHERE NOME = ") +
                               name);
        seq.bind(1, first + count - 1);
        seq.run();
        return first;
    }
    std::unique_ptr<RowSink> sink(const std::string& table,
                                  const std::vector<std::string>& columns) override {
        return std::make_unique<Batch>(db_, table, columns);
    }
    bool writesBalances() const override { return true; }
    void clearBalancesFrom(long long first) override {
        Statement clear(db_, "DELETE FROM \"TAVRO_MAT.SALDO_ESTOQUE\" WHERE CODIGO_MATERIAL >= ?1");
        clear.bind(1, first);
        clear.run();
    }

private:
    sqlite3* db_;
};

// The frame on the server, the same rows as kFrame.
const char* const kPgFrame = R"SQL(
INSERT INTO "TAVRO_FIS"."EMPRESA" ("CODIGO_EMPRESA", "RAZAO_SOCIAL") VALUES (1, 'EMPRESA 1')
    ON CONFLICT DO NOTHING;
INSERT INTO "TAVRO_MAT"."UNIDADE_MEDIDA" ("CODIGO_UNIDADE_MEDIDA", "DESCRICAO") VALUES ('UN', 'UNIDADE')
    ON CONFLICT DO NOTHING;
INSERT INTO "TAVRO_MAT"."FAMILIA" ("CODIGO_FAMILIA", "NOME") VALUES (1, 'FAMÍLIA 1')
    ON CONFLICT DO NOTHING;
INSERT INTO "TAVRO_MAT"."GRUPO" ("CODIGO_FAMILIA", "CODIGO_GRUPO", "NOME") VALUES (1, 1, 'GRUPO 1')
    ON CONFLICT DO NOTHING;
INSERT INTO "TAVRO_MAT"."ALMOXARIFADO" ("CODIGO_ALMOXARIFADO", "NOME", "CODIGO_EMPRESA", "CENTRAL")
    VALUES (1, 'ALMOXARIFADO CENTRAL', 1, 1), (2, 'ALMOXARIFADO DA MANUTENÇÃO', 1, 0),
           (3, 'ALMOXARIFADO DA PRODUÇÃO', 1, 0) ON CONFLICT DO NOTHING;
INSERT INTO "TAVRO_MAT"."TIPO_MOVIMENTACAO" ("CODIGO_TIPO_MOVIMENTACAO", "DESCRICAO", "OPERACAO",
    "CLASSIFICACAO") VALUES (10, 'REQUISIÇÃO PARA CONSUMO', 'S', 'R') ON CONFLICT DO NOTHING;
)SQL";

// The requisition number sequence as the server names it.
const char* const kPgSequence = "\"TAVRO_MAT\".\"SQ_NUMERO_REQUISICAO\"";

// "SCHEMA.NAME" as the server spells it.
std::string pgName(const std::string& oracleName) {
    const auto dot = oracleName.find('.');
    return '"' + oracleName.substr(0, dot) + "\".\"" + oracleName.substr(dot + 1) + '"';
}

class PgSink : public RowSink {
public:
    PgSink(pg_conn* conn, const std::string& table, const std::vector<std::string>& columns)
        : copy_(conn, pgName(table), quotedAll(columns)) {}
    void add(std::initializer_list<Value> row) override {
        for (const Value& v : row) {
            if (const auto* i = std::get_if<long long>(&v))
                copy_.integer(*i);
            else if (const auto* d = std::get_if<double>(&v))
                copy_.real(*d);
            else
                copy_.text(std::get<std::string>(v));
        }
        copy_.endRow();
    }
    void flush() override { copy_.finish(); }

private:
    static std::vector<std::string> quotedAll(const std::vector<std::string>& columns) {
        std::vector<std::string> out;
        out.reserve(columns.size());
        for (const auto& c : columns)
            out.push_back('"' + c + '"');
        return out;
    }
    PgCopy copy_;
};

class PgTarget : public BulkTarget {
public:
    explicit PgTarget(db::PgConnection& c) : c_(c) {}
    void addFrame() override { c_.executeNative(kPgFrame); }
    std::vector<Almox> warehouses() override {
        std::vector<Almox> almox;
        for (const auto& row :
             rows("SELECT \"CODIGO_ALMOXARIFADO\", \"CODIGO_EMPRESA\" FROM "
                  "\"TAVRO_MAT\".\"ALMOXARIFADO\" WHERE \"ATIVO\" = 1 ORDER BY 1"))
            almox.push_back({number(row[0]), number(row[1])});
        return almox;
    }
    long long maxMaterial() override {
        return number(
            rows("SELECT max(\"CODIGO_MATERIAL\") FROM \"TAVRO_MAT\".\"MATERIAL\"").at(0).at(0));
    }
    long long takeRequisitionNumbers(long long count) override {
        if (count == 0)
            return 0;
        // The range is the generator's at once: a storekeeper drawing a number meanwhile gets
        // one past it.
        const long long first =
            number(rows(std::string("SELECT nextval('") + kPgSequence + "')").at(0).at(0));
        rows(std::string("SELECT setval('") + kPgSequence + "', " +
             std::to_string(first + count - 1) + ")");
        return first;
    }
    std::unique_ptr<RowSink> sink(const std::string& table,
                                  const std::vector<std::string>& columns) override {
        return std::make_unique<PgSink>(c_.handle(), table, columns);
    }

    // The first field of a one-row statement's result, as text.
    std::string text(const std::string& sql) { return rows(sql).at(0).at(0); }

private:
    std::vector<std::vector<std::string>> rows(const std::string& sql) {
        PGresult* r = PQexec(c_.handle(), sql.c_str());
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::string why = PQresultErrorMessage(r);
            PQclear(r);
            while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
                why.pop_back();
            throw db::DatabaseError(why);
        }
        std::vector<std::vector<std::string>> out(static_cast<size_t>(PQntuples(r)));
        for (int i = 0; i < PQntuples(r); ++i)
            for (int j = 0; j < PQnfields(r); ++j)
                out[static_cast<size_t>(i)].push_back(PQgetisnull(r, i, j) ? std::string()
                                                                           : PQgetvalue(r, i, j));
        PQclear(r);
        return out;
    }
    static long long number(const std::string& text) {
        return text.empty() ? 0 : static_cast<long long>(std::stod(text));
    }
    db::PgConnection& c_;
};

// The generator itself, the same rows on every engine.
BulkResult generate(BulkTarget& target, const BulkSizes& sizes) {
    BulkResult result;
    target.addFrame();
    const std::vector<Almox> almox = target.warehouses();
    if (sizes.stockRecords > 0 && almox.empty())
        throw SuiteError("stock records need an active warehouse");
    const long long maxStock = sizes.materials * static_cast<long long>(almox.size());
    if (sizes.stockRecords > maxStock)
        throw SuiteError("at most " + std::to_string(maxStock) +
                         " stock records fit these materials and warehouses");
    const long long itemsPerRequisition =
        sizes.items == 0 ? 0 : (sizes.items + sizes.requisitions - 1) / sizes.requisitions;
    // Items walk the stock records in order; a whole number of rounds over the materials
    // keeps the materials of one requisition distinct when the walk wraps around.
    const long long itemStock =
        sizes.stockRecords >= sizes.materials
            ? sizes.stockRecords / std::max(sizes.materials, 1LL) * sizes.materials
            : sizes.stockRecords;
    if (itemsPerRequisition > std::min(sizes.materials, itemStock))
        throw SuiteError("more items per requisition than distinct materials in stock");

    const long long firstMaterial = std::max(target.maxMaterial(), 99999LL) + 1;
    const long long opening = 100000;
    const QDate today = QDate::currentDate();
    char name[96];

    {
        auto mat = target.sink("TAVRO_MAT.MATERIAL",
                               {"CODIGO_MATERIAL", "NOME", "TIPO_MATERIAL", "CODIGO_UNIDADE_MEDIDA",
                                "CODIGO_FAMILIA", "CODIGO_GRUPO"});
        for (long long i = 0; i < sizes.materials; ++i) {
            const int n = std::snprintf(name, sizeof name, "MATERIAL GERADO %09lld", i);
            mat->add({firstMaterial + i, std::string(name, static_cast<size_t>(n)),
                      std::string("M"), std::string("UN"), 1LL, 1LL});
        }
        mat->flush();
        result.rows += sizes.materials;
    }

    // Stock record k: material k mod M in warehouse (k div M) mod W, so each pair is new.
    auto stockMaterial = [&](long long k) { return firstMaterial + k % sizes.materials; };
    auto stockAlmox = [&](long long k) {
        return almox[static_cast<size_t>((k / sizes.materials) %
                                         static_cast<long long>(almox.size()))];
    };
    std::vector<int> issued(static_cast<size_t>(sizes.stockRecords), 0);
    for (long long i = 0; i < sizes.items; ++i)
        ++issued[static_cast<size_t>(i % itemStock)];

    // One table at a time (a server takes one copy at a time on a connection): each pass
    // walks the same plan and writes its table's rows.
    const auto pass = [&](const char* table, const std::vector<std::string>& columns,
                          const std::function<void(RowSink&)>& rows) {
        auto sink = target.sink(table, columns);
        rows(*sink);
        sink->flush();
    };

    const std::string opened =
        today.addDays(-400).toString(QStringLiteral("yyyy-MM-dd 08:00:00")).toStdString();
    pass("TAVRO_MAT.ESTOQUE", {"CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO", "ATIVO", "QUANTIDADE"},
         [&](RowSink& est) {
             for (long long k = 0; k < sizes.stockRecords; ++k)
                 est.add({stockMaterial(k), stockAlmox(k).codigo, 1LL,
                          static_cast<long long>(opening - issued[static_cast<size_t>(k)])});
         });
    const auto custo = [](long long k) { return 1.0 + static_cast<double>(k % 997) / 10.0; };
    pass("TAVRO_MAT.MOVIMENTO_ESTOQUE",
         {"DATA", "CODIGO_EMPRESA", "CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "OPERACAO", "ORIGEM",
          "QUANTIDADE", "CUSTO_UNITARIO"},
         [&](RowSink& mov) {
             const std::string entrada("E"), carga("CARGA");
             for (long long k = 0; k < sizes.stockRecords; ++k) {
                 const Almox a = stockAlmox(k);
                 mov.add({opened, a.empresa, a.codigo, stockMaterial(k), entrada, carga, opening,
                          custo(k)});
             }
         });
    result.rows += 2 * sizes.stockRecords;

    // The balances of the new stock records, as the ledger just planned sums them: the opening
    // receipt (its quantity and value make the average cost) less one unit per item issued.
    // Written in the balances' key order (material, then warehouse), the order summing the
    // ledger by that key gives them.
    if (target.writesBalances()) {
        target.clearBalancesFrom(firstMaterial);
        pass("TAVRO_MAT.SALDO_ESTOQUE",
             {"CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO", "CODIGO_EMPRESA", "QUANTIDADE",
              "QUANTIDADE_ENTRADA", "VALOR_ENTRADA"},
             [&](RowSink& saldo) {
                 const long long rounds = static_cast<long long>(almox.size());
                 for (long long m = 0; m < std::min(sizes.materials, sizes.stockRecords); ++m)
                     for (long long w = 0; w < rounds; ++w) {
                         const long long k = w * sizes.materials + m;
                         if (k >= sizes.stockRecords)
                             break;
                         const Almox a = stockAlmox(k);
                         saldo.add(
                             {stockMaterial(k), a.codigo, a.empresa,
                              static_cast<long long>(opening - issued[static_cast<size_t>(k)]),
                              opening, static_cast<double>(opening) * custo(k)});
                     }
             });
    }

    const long long firstNumber = target.takeRequisitionNumbers(sizes.requisitions);
    std::vector<std::string> dias;
    dias.reserve(365);
    for (int d = 0; d < 365; ++d)
        dias.push_back(
            today.addDays(-d).toString(QStringLiteral("yyyy-MM-dd 10:00:00")).toStdString());
    // Requisition r: its number, day and year, and its items (the next ones of the walk over
    // the stock records); `item` sees each item's stock record k.
    const auto forEachRequisition =
        [&](const std::function<void(long long numero, const std::string& data, long long ano,
                                     long long items)>& requisition,
            const std::function<void(long long numero, const std::string& data, long long ano,
                                     long long k)>& item) {
            long long item_i = 0;
            for (long long r = 0; r < sizes.requisitions; ++r) {
                const std::string& data = dias[static_cast<size_t>(r % 365)];
                const long long ano = today.addDays(-static_cast<int>(r % 365)).year();
                const long long count = std::min(itemsPerRequisition, sizes.items - item_i);
                if (requisition)
                    requisition(firstNumber + r, data, ano, count);
                if (item)
                    for (long long j = 0; j < count; ++j, ++item_i)
                        item(firstNumber + r, data, ano, item_i % itemStock);
                else
                    item_i += count;
            }
        };
    const std::string documento("DOCUMENTO"), tipo("M"), manual("MANUAL"), un("UN"), saida("S"),
        origem("REQUISICAO");
    pass("TAVRO_MAT.REQUISICAO",
         {"ANO_REQUISICAO", "NUMERO_REQUISICAO", "DATA", "AUTORIZANTE", "ATENDIDA",
          "TIPO_REQUISICAO", "USO_INTERNO", "CODIGO_TIPO_MOVIMENTACAO", "CODIGO_EMPRESA",
          "AUTOMATICO"},
         [&](RowSink& cab) {
             forEachRequisition(
                 [&](long long numero, const std::string& data, long long ano, long long items) {
                     cab.add({ano, numero, data, documento, items > 0 ? 1LL : 0LL, tipo, manual,
                              10LL, 1LL, 0LL});
                 },
                 nullptr);
         });
    pass("TAVRO_MAT.ITEM_REQUISICAO",
         {"ANO_REQUISICAO", "NUMERO_REQUISICAO", "CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO",
          "QUANTIDADE_REQUISITADA", "QUANTIDADE_APROVADA", "QUANTIDADE_RETIRADA",
          "QUANTIDADE_DIGITADA_RET", "CODIGO_UNIDADE_DIGITADA_RET", "DATA_ATENDIMENTO", "ORIGEM",
          "VALOR_UNITARIO", "REQUISICAO_VALOR"},
         [&](RowSink& item) {
             forEachRequisition(nullptr, [&](long long numero, const std::string& data,
                                             long long ano, long long k) {
                 item.add({ano, numero, stockMaterial(k), stockAlmox(k).codigo, 1LL, 1LL, 1LL, 1LL,
                           un, data, manual, custo(k), custo(k)});
             });
         });
    pass("TAVRO_MAT.MOVIMENTO_ESTOQUE",
         {"DATA", "CODIGO_EMPRESA", "CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL",
          "CODIGO_TIPO_MOVIMENTACAO", "OPERACAO", "ORIGEM", "QUANTIDADE", "CUSTO_UNITARIO",
          "ANO_REQUISICAO", "NUMERO_REQUISICAO"},
         [&](RowSink& mov) {
             forEachRequisition(nullptr, [&](long long numero, const std::string& data,
                                             long long ano, long long k) {
                 const Almox a = stockAlmox(k);
                 mov.add({data, a.empresa, a.codigo, stockMaterial(k), 10LL, saida, origem, 1LL,
                          custo(k), ano, numero});
             });
         });
    result.rows += sizes.requisitions + 2 * sizes.items;
    return result;
}

void checkSizes(const BulkSizes& sizes) {
    if (sizes.materials < 0 || sizes.stockRecords < 0 || sizes.requisitions < 0 || sizes.items < 0)
        throw SuiteError("bulk sizes must not be negative");
    if (sizes.items > 0 && (sizes.requisitions == 0 || sizes.stockRecords == 0))
        throw SuiteError("items need requisitions and stock records to hang on");
    if (sizes.stockRecords > 0 && sizes.materials == 0)
        throw SuiteError("stock records need materials");
}

// The tables the generator writes.
const char* const kWritten[] = {"TAVRO_MAT.MATERIAL", "TAVRO_MAT.ESTOQUE",
                                "TAVRO_MAT.MOVIMENTO_ESTOQUE", "TAVRO_MAT.REQUISICAO",
                                "TAVRO_MAT.ITEM_REQUISICAO"};

// A trigger or an index of a written table as the file stores it.
struct SchemaObject {
    std::string type, name, sql;
};

// The triggers and the secondary indexes of the written tables, in the order they were made
// (the indexes of keys and unique columns stay: they have no text of their own). While the
// generator writes, the triggers would post stock it writes itself (twice) and guard sizes
// its rows keep by construction, and every row would go into each index at a place of its
// own; made again afterwards from the same text, an index is built from its sorted keys at
// once.
std::vector<SchemaObject> setAside(sqlite3* db) {
    std::string tables;
    for (const char* t : kWritten)
        tables += std::string(tables.empty() ? "'" : ", '") + t + "'";
    std::vector<SchemaObject> objects;
    Statement st(db, "SELECT type, name, sql FROM sqlite_schema WHERE type IN ('trigger', "
                     "'index') AND sql IS NOT NULL AND tbl_name IN (" +
                         tables + ") ORDER BY rowid");
    while (st.step())
        objects.push_back({st.text(0), st.text(1), st.text(2)});
    for (const SchemaObject& o : objects) {
        std::string quoted = "\"";
        for (const char c : o.name)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        exec(db, ("DROP " + std::string(o.type == "index" ? "INDEX " : "TRIGGER ") + quoted + "\"")
                     .c_str());
    }
    return objects;
}

} // namespace

BulkResult generateBulk(sqlite3* db, const BulkSizes& sizes, BulkFileUse use) {
    checkSizes(sizes);
    const auto start = std::chrono::steady_clock::now();
    // Generated rows are consistent by construction: reference and range checks and syncing
    // every page are switched off while they are written, and put back as they were
    // afterwards.
    const long long foreignKeys = scalar(db, "PRAGMA foreign_keys");
    const long long ignoreChecks = scalar(db, "PRAGMA ignore_check_constraints");
    const long long synchronous = scalar(db, "PRAGMA synchronous");
    const long long cacheSize = scalar(db, "PRAGMA cache_size");
    const long long threads = scalar(db, "PRAGMA threads");
    const std::string restore =
        "PRAGMA foreign_keys = " + std::to_string(foreignKeys) +
        "; PRAGMA ignore_check_constraints = " + std::to_string(ignoreChecks) +
        "; PRAGMA synchronous = " + std::to_string(synchronous) +
        "; PRAGMA cache_size = " + std::to_string(cacheSize) +
        "; PRAGMA threads = " + std::to_string(threads);
    // A file nobody else reads meanwhile takes the rows directly, through a rollback journal
    // that holds only the few pages the file had (the new ones need no undoing), instead of
    // through the WAL, which would hold every page once more until a checkpoint copies it.
    const bool leftWal = use == BulkFileUse::Exclusive && journalMode(db) == "wal" &&
                         journalMode(db, "delete") == "delete";
    const auto backToWal = [db, leftWal] {
        if (!leftWal)
            return;
        sqlite3_exec(db, "PRAGMA main.journal_mode = WAL", nullptr, nullptr, nullptr);
        // Reading the file opens its new WAL now: a checkpoint of every database of the
        // connection before that (the temporary one included) is refused as locked.
        sqlite3_exec(db, "SELECT count(*) FROM main.sqlite_schema", nullptr, nullptr, nullptr);
    };
    BulkResult result;
    try {
        // The indexes made again sort their keys on up to four threads.
        exec(db, "PRAGMA foreign_keys = OFF; PRAGMA ignore_check_constraints = ON;"
                 "PRAGMA synchronous = OFF; PRAGMA cache_size = -200000; PRAGMA threads = 4");
        exec(db, "BEGIN IMMEDIATE");
        try {
            const std::vector<SchemaObject> objects = setAside(db);
            SqliteTarget target(db);
            result = generate(target, sizes);
            for (const SchemaObject& o : objects)
                exec(db, o.sql.c_str());
            // The word indexes, whose triggers were set aside too, filled again from their
            // tables.
            createWordIndexes(db, true);
            exec(db, "COMMIT");
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (...) {
        backToWal();
        sqlite3_exec(db, restore.c_str(), nullptr, nullptr, nullptr);
        throw;
    }
    backToWal();
    exec(db, restore.c_str());
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

BulkResult generateBulk(db::PgConnection& c, const BulkSizes& sizes) {
    checkSizes(sizes);
    const auto start = std::chrono::steady_clock::now();
    // The tables whose triggers post stock: the generated ledger and balances are final.
    const char* const posting[] = {"TAVRO_MAT.ESTOQUE", "TAVRO_MAT.MOVIMENTO_ESTOQUE",
                                   "TAVRO_MAT.REQUISICAO", "TAVRO_MAT.ITEM_REQUISICAO"};
    // Inside the caller's transaction, a savepoint of its own.
    db::Transaction transaction(c, QStringLiteral("suite_bulk"));
    BulkResult result;
    // Generated rows are consistent by construction. A superuser's session skips every
    // trigger, the reference checks with them, for the generator's writes (as SQLite's
    // foreign_keys = OFF); the suite's owner turns off the posting triggers alone.
    PgTarget target(c);
    const bool superuser =
        target.text("SELECT rolsuper::text FROM pg_catalog.pg_roles WHERE rolname = "
                    "current_user") == "true";
    const std::string replication = target.text("SHOW session_replication_role");
    if (superuser)
        c.executeNative("SET LOCAL session_replication_role = replica");
    else
        for (const char* table : posting)
            c.executeNative("ALTER TABLE " + pgName(table) + " DISABLE TRIGGER USER");
    result = generate(target, sizes);
    // The ledger's balances, whose trigger was off with the others, summed from it.
    c.executeNative(pg::balanceRebuildSql());
    if (superuser)
        c.executeNative("SET LOCAL session_replication_role = " + replication);
    else
        for (const char* table : posting)
            c.executeNative("ALTER TABLE " + pgName(table) + " ENABLE TRIGGER USER");
    // The planner learns the new sizes now, not when the server's autovacuum comes by: a
    // million rows it believes absent would send the module's statements down slow plans.
    std::string analyse = "ANALYZE " + pgName("TAVRO_MAT.MATERIAL");
    std::string tables = "'" + pgName("TAVRO_MAT.MATERIAL") + "'::regclass";
    for (const char* table : posting) {
        analyse += ", " + pgName(table);
        tables += ", '" + pgName(table) + "'::regclass";
    }
    analyse += ", " + pgName("TAVRO_MAT.SALDO_ESTOQUE");
    c.executeNative(analyse);
    // The word-search (trigram) indexes took the new names into their pending lists,
    // which every search reads through until they are merged: merged now.
    target.text("SELECT count(pg_catalog.gin_clean_pending_list(i.indexrelid)) FROM "
                "pg_catalog.pg_index i JOIN pg_catalog.pg_class k ON k.oid = i.indexrelid "
                "JOIN pg_catalog.pg_am a ON a.oid = k.relam WHERE a.amname = 'gin' AND "
                "i.indrelid IN (" +
                tables + ")");
    transaction.commit();
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

} // namespace suite
