#include "suite/Demo.h"

#include "suite/Schema.h"
#include "suite/Sqlite.h"

#include <QDate>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// Inserts rows many at a time: one statement carries up to kRows rows, which saves most of
// the per-statement work of row-by-row inserts.
class Batch {
public:
    using Value = std::variant<long long, double, std::string>;
    static constexpr int kRows = 100;

    Batch(sqlite3* db, std::string head, std::string tuple)
        : db_(db), head_(std::move(head)), tuple_(std::move(tuple)) {}
    ~Batch() = default;

    void add(std::initializer_list<Value> row) {
        values_.insert(values_.end(), row);
        if (++rows_ == kRows)
            flush();
    }

    void flush() {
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
        for (size_t i = 0; i < values_.size(); ++i) {
            const int index = static_cast<int>(i) + 1;
            std::visit([&](const auto& v) { st->bind(index, v); }, values_[i]);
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

} // namespace

BulkResult generateBulk(sqlite3* db, const BulkSizes& sizes) {
    if (sizes.materials < 0 || sizes.stockRecords < 0 || sizes.requisitions < 0 || sizes.items < 0)
        throw SuiteError("bulk sizes must not be negative");
    if (sizes.items > 0 && (sizes.requisitions == 0 || sizes.stockRecords == 0))
        throw SuiteError("items need requisitions and stock records to hang on");
    if (sizes.stockRecords > 0 && sizes.materials == 0)
        throw SuiteError("stock records need materials");

    const auto start = std::chrono::steady_clock::now();
    // Generated rows are consistent by construction: reference checks and syncing every page
    // are switched off while they are written, and put back as they were afterwards.
    const long long foreignKeys = scalar(db, "PRAGMA foreign_keys");
    const long long synchronous = scalar(db, "PRAGMA synchronous");
    const long long cacheSize = scalar(db, "PRAGMA cache_size");
    const std::string restore = "PRAGMA foreign_keys = " + std::to_string(foreignKeys) +
                                "; PRAGMA synchronous = " + std::to_string(synchronous) +
                                "; PRAGMA cache_size = " + std::to_string(cacheSize);
    exec(db, "PRAGMA foreign_keys = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -200000");
    exec(db, "BEGIN IMMEDIATE");
    BulkResult result;
    try {
        exec(db, kFrame);
        std::vector<Almox> almox;
        {
            Statement st(db, "SELECT CODIGO_ALMOXARIFADO, CODIGO_EMPRESA FROM "
                             "\"TAVRO_MAT.ALMOXARIFADO\" WHERE ATIVO = 1 ORDER BY 1");
            while (st.step())
                almox.push_back({st.integer(0), st.integer(1)});
        }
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

        const long long firstMaterial =
            std::max(scalar(db, "SELECT MAX(CODIGO_MATERIAL) FROM \"TAVRO_MAT.MATERIAL\""),
                     99999LL) +
            1;
        // Items post through the ledger written here; the triggers would post them twice.
        exec(db, "DROP TRIGGER \"TAVRO_MAT.TRG_ITEM_REQUISICAO_AI\";"
                 "DROP TRIGGER \"TAVRO_MAT.TRG_ITEM_REQUISICAO_AU\";"
                 "DROP TRIGGER \"TAVRO_MAT.TRG_ITEM_REQUISICAO_AD\";"
                 "DROP TRIGGER \"TAVRO_MAT.TRG_REQUISICAO_ATENDIDA\";"
                 "DROP TRIGGER \"TAVRO_MAT.TRG_REQUISICAO_NAO_ATENDIDA\"");

        const long long opening = 100000;
        const QDate today = QDate::currentDate();
        char name[96];

        {
            Batch mat(db,
                      "INSERT INTO \"TAVRO_MAT.MATERIAL\" (CODIGO_MATERIAL, NOME, TIPO_MATERIAL, "
                      "CODIGO_UNIDADE_MEDIDA, CODIGO_FAMILIA, CODIGO_GRUPO) VALUES ",
                      "(?, ?, 'M', 'UN', 1, 1)");
            for (long long i = 0; i < sizes.materials; ++i) {
                const int n = std::snprintf(name, sizeof name, "MATERIAL GERADO %09lld", i);
                mat.add({firstMaterial + i, std::string(name, static_cast<size_t>(n))});
            }
            mat.flush();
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

        {
            Batch est(db,
                      "INSERT INTO \"TAVRO_MAT.ESTOQUE\" (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                      "ATIVO, QUANTIDADE) VALUES ",
                      "(?, ?, 1, ?)");
            Batch mov(db,
                      "INSERT INTO \"TAVRO_MAT.MOVIMENTO_ESTOQUE\" (DATA, CODIGO_EMPRESA, "
                      "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, OPERACAO, ORIGEM, QUANTIDADE, "
                      "CUSTO_UNITARIO) VALUES ",
                      "(?, ?, ?, ?, 'E', 'CARGA', ?, ?)");
            const std::string data =
                today.addDays(-400).toString(QStringLiteral("yyyy-MM-dd 08:00:00")).toStdString();
            for (long long k = 0; k < sizes.stockRecords; ++k) {
                const Almox a = stockAlmox(k);
                const long long material = stockMaterial(k);
                est.add({material, a.codigo,
                         static_cast<long long>(opening - issued[static_cast<size_t>(k)])});
                mov.add({data, a.empresa, a.codigo, material, opening,
                         1.0 + static_cast<double>(k % 997) / 10.0});
            }
            est.flush();
            mov.flush();
            result.rows += 2 * sizes.stockRecords;
        }

        {
            const long long firstNumber =
                scalar(db, "SELECT ULTIMO_VALOR FROM \"TAVRO.SEQUENCIA\" "
                           "WHERE NOME = 'TAVRO_MAT.SQ_NUMERO_REQUISICAO'") +
                1;
            Batch cab(db,
                      "INSERT INTO \"TAVRO_MAT.REQUISICAO\" (ANO_REQUISICAO, NUMERO_REQUISICAO, "
                      "DATA, AUTORIZANTE, ATENDIDA, TIPO_REQUISICAO, USO_INTERNO, "
                      "CODIGO_TIPO_MOVIMENTACAO, CODIGO_EMPRESA, AUTOMATICO) VALUES ",
                      "(?, ?, ?, 'DOCUMENTO', ?, 'M', 'MANUAL', 10, 1, 0)");
            Batch item(db,
                       "INSERT INTO \"TAVRO_MAT.ITEM_REQUISICAO\" (ANO_REQUISICAO, "
                       "NUMERO_REQUISICAO, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                       "QUANTIDADE_REQUISITADA, QUANTIDADE_APROVADA, QUANTIDADE_RETIRADA, "
                       "QUANTIDADE_DIGITADA_RET, CODIGO_UNIDADE_DIGITADA_RET, DATA_ATENDIMENTO, "
                       "ORIGEM, VALOR_UNITARIO, REQUISICAO_VALOR) VALUES ",
                       "(?, ?, ?, ?, 1, 1, 1, 1, 'UN', ?, 'MANUAL', ?, ?)");
            Batch mov(db,
                      "INSERT INTO \"TAVRO_MAT.MOVIMENTO_ESTOQUE\" (DATA, CODIGO_EMPRESA, "
                      "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, CODIGO_TIPO_MOVIMENTACAO, OPERACAO, "
                      "ORIGEM, QUANTIDADE, CUSTO_UNITARIO, ANO_REQUISICAO, NUMERO_REQUISICAO) "
                      "VALUES ",
                      "(?, ?, ?, ?, 10, 'S', 'REQUISICAO', 1, ?, ?, ?)");
            std::vector<std::string> dias;
            dias.reserve(365);
            for (int d = 0; d < 365; ++d)
                dias.push_back(today.addDays(-d)
                                   .toString(QStringLiteral("yyyy-MM-dd 10:00:00"))
                                   .toStdString());
            long long item_i = 0;
            for (long long r = 0; r < sizes.requisitions; ++r) {
                const long long numero = firstNumber + r;
                const std::string& data = dias[static_cast<size_t>(r % 365)];
                const int ano = today.addDays(-static_cast<int>(r % 365)).year();
                const long long count = std::min(itemsPerRequisition, sizes.items - item_i);
                cab.add({static_cast<long long>(ano), numero, data, count > 0 ? 1LL : 0LL});
                for (long long j = 0; j < count; ++j, ++item_i) {
                    const long long k = item_i % itemStock;
                    const Almox a = stockAlmox(k);
                    const long long material = stockMaterial(k);
                    const double custo = 1.0 + static_cast<double>(k % 997) / 10.0;
                    item.add({static_cast<long long>(ano), numero, material, a.codigo, data, custo,
                              custo});
                    mov.add({data, a.empresa, a.codigo, material, custo,
                             static_cast<long long>(ano), numero});
                }
            }
            cab.flush();
            item.flush();
            mov.flush();
            Statement seq(db, "UPDATE \"TAVRO.SEQUENCIA\" SET ULTIMO_VALOR = ?1 "
                              "WHERE NOME = 'TAVRO_MAT.SQ_NUMERO_REQUISICAO'");
            seq.bind(1, firstNumber + sizes.requisitions - 1);
            seq.run();
            result.rows += sizes.requisitions + 2 * sizes.items;
        }
        exec(db, triggerDefinitions());
        exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(db, restore.c_str(), nullptr, nullptr, nullptr);
        throw;
    }
    exec(db, restore.c_str());
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

} // namespace suite
