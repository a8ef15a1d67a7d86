// Issuing moves stock: items of a served requisition post to the ledger and change balances
// relatively; changes and deletes reverse exactly what was posted; the posting guards a
// material that may not go negative; online accounting reports what it cannot post.

#include "tests/suite/SuiteFixture.h"

#include "suite/PgDdl.h"
#include "suite/PgSql.h"
#include "suite/ServerObjects.h"
#include "suite/Sqlite.h"

#include "platform/db/PgConnection.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <libpq-fe.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

using namespace suite_test;

namespace {

const QString kInsert = QStringLiteral(
    "insert into TAVRO_MAT.ITEM_REQUISICAO (ANO_REQUISICAO, NUMERO_REQUISICAO, CODIGO_MATERIAL, "
    "CODIGO_ALMOXARIFADO, QUANTIDADE_REQUISITADA, QUANTIDADE_APROVADA, QUANTIDADE_RETIRADA, "
    "QUANTIDADE_DIGITADA_RET, CODIGO_UNIDADE_DIGITADA_RET, DATA_ATENDIMENTO, CODIGO_EMPENHO) "
    "values (:ANO, :NUMERO, :MATERIAL, :ALMOX, :QTD, :QTD, :QTD, :QTD, 'UN', SYSDATE, :EMPENHO)");

class StockLedger : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        c = db->connect(QStringLiteral("user=ALMOX1"));
        loadFixture(*c);
        header(*c, 1, true);
        header(*c, 2, false);
        ano = QDate::currentDate().year();
    }

    void TearDown() override {
        // Whatever a test wrote, changed, refused or reversed, the balances the server
        // functions read are the ledger's sums.
        if (c) {
            EXPECT_EQ(balanceMismatches(*c), 0);
        }
    }

    std::string insert(int numero, int material, int almox, double qtd, int empenho = 3101) {
        return errorOf(*c, kInsert,
                       {num("ANO", ano), num("NUMERO", numero), num("MATERIAL", material),
                        num("ALMOX", almox), num("QTD", qtd), num("EMPENHO", empenho)});
    }

    double balance(int material, int almox) {
        return scalar(*c,
                      QStringLiteral("SELECT QUANTIDADE FROM TAVRO_MAT.ESTOQUE WHERE "
                                     "CODIGO_MATERIAL = :M AND CODIGO_ALMOXARIFADO = :A"),
                      {num("M", material), num("A", almox)})
            .toDouble();
    }

    long long movements() {
        return scalar(*c, QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.MOVIMENTO_ESTOQUE "
                                         "WHERE ORIGEM = 'REQUISICAO'"))
            .toLongLong();
    }

    // Stock records whose balance is not exactly the sum of their ledger (summed in whole
    // thousandths), or is no number.
    long long ledgerMismatches() {
        if (onPg())
            return std::stoll(*suite::pg::query(
                dynamic_cast<db::PgConnection&>(*c),
                "SELECT COUNT(*) FROM \"TAVRO_MAT\".\"ESTOQUE\" E WHERE E.\"QUANTIDADE\" IS "
                "DISTINCT FROM COALESCE((SELECT SUM(CASE M.\"OPERACAO\" WHEN 'E' THEN 1 ELSE -1 "
                "END * round(M.\"QUANTIDADE\", 3)) FROM \"TAVRO_MAT\".\"MOVIMENTO_ESTOQUE\" M "
                "WHERE M.\"CODIGO_MATERIAL\" = E.\"CODIGO_MATERIAL\" AND "
                "M.\"CODIGO_ALMOXARIFADO\" = E.\"CODIGO_ALMOXARIFADO\"), 0)",
                {}));
        suite::Statement st(
            handle(*c),
            "SELECT COUNT(*) FROM \"TAVRO_MAT.ESTOQUE\" E WHERE (E.QUANTIDADE = COALESCE(("
            "SELECT SUM(CASE M.OPERACAO WHEN 'E' THEN 1 ELSE -1 END * "
            "CAST(round(M.QUANTIDADE * 1000) AS INTEGER)) FROM \"TAVRO_MAT.MOVIMENTO_ESTOQUE\" M "
            "WHERE M.CODIGO_MATERIAL = E.CODIGO_MATERIAL AND "
            "M.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO), 0) / 1000.0) IS NOT 1");
        st.step();
        return st.integer(0);
    }

    std::unique_ptr<db::Connection> c;
    int ano = 0;
};

SUITE_ON_BOTH_ENGINES(StockLedger);

TEST_P(StockLedger, InsertOfServedItemIssuesAtAverageCost) {
    ASSERT_EQ(insert(1, 10, 1, 4), "");
    EXPECT_DOUBLE_EQ(balance(10, 1), 36);
    const auto mov = rows(*c, QStringLiteral("SELECT OPERACAO, QUANTIDADE, CUSTO_UNITARIO FROM "
                                             "TAVRO_MAT.MOVIMENTO_ESTOQUE WHERE ORIGEM = "
                                             "'REQUISICAO'"));
    ASSERT_EQ(mov.size(), 1u);
    EXPECT_EQ(mov[0][0].toString(), QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(mov[0][1].toDouble(), 4);
    EXPECT_DOUBLE_EQ(mov[0][2].toDouble(), 3.5);
    EXPECT_DOUBLE_EQ(scalar(*c, QStringLiteral("SELECT VALOR_UNITARIO FROM "
                                               "TAVRO_MAT.ITEM_REQUISICAO WHERE NUMERO_REQUISICAO "
                                               "= 1"))
                         .toDouble(),
                     3.5);
    EXPECT_EQ(ledgerMismatches(), 0);

    // An item of a requisition that is not served moves nothing.
    ASSERT_EQ(insert(2, 10, 1, 4), "");
    EXPECT_DOUBLE_EQ(balance(10, 1), 36);
    EXPECT_EQ(movements(), 1);
}

// A quantity beyond NUMBER(15,3) is refused on every write path, with a message naming the
// column; nothing moves. (Stored, 1e308 issued twice left the balance at -inf, and 1e20 issued
// and given back lost the balance's digits.)
TEST_P(StockLedger, QuantitiesOutsideTheirPrecisionAreRefused) {
    for (double q : {1e308, 1e20, 1e12, -1e12}) {
        SCOPED_TRACE(q);
        const std::string error = insert(1, 10, 1, q);
        // Every quantity of the item is out of range: the embedded engine names the first
        // column, the server the first check by name.
        EXPECT_NE(error.find(onPg() ? "QUANTIDADE_APROVADA NUMBER(15,3)"
                                    : "QUANTIDADE_REQUISITADA NUMBER(15,3)"),
                  std::string::npos)
            << error;
        EXPECT_DOUBLE_EQ(balance(10, 1), 40);
    }
    EXPECT_EQ(movements(), 0);
    const QString where = QStringLiteral(" where CODIGO_MATERIAL = 10 and CODIGO_ALMOXARIFADO = 1");
    for (const QString& write :
         {QStringLiteral("update TAVRO_MAT.ESTOQUE set QUANTIDADE = QUANTIDADE - 1e308") + where,
          QStringLiteral("update TAVRO_MAT.ESTOQUE set QUANTIDADE = 'muito'") + where,
          QStringLiteral("insert into TAVRO_MAT.MOVIMENTO_ESTOQUE (DATA, CODIGO_EMPRESA, "
                         "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, OPERACAO, ORIGEM, QUANTIDADE) "
                         "values (SYSDATE, 1, 1, 10, 'E', 'AJUSTE', 1e20)")}) {
        SCOPED_TRACE(write.toStdString());
        const std::string error = codedErrorOf(*c, write);
        // The server's numbers refuse a text before any check sees it (invalid_text_
        // representation).
        const bool text = write.contains(QStringLiteral("'muito'"));
        EXPECT_NE(error.find(onPg() && text ? "SQLSTATE 22P02" : "NUMBER(15,3)"), std::string::npos)
            << error;
    }
    EXPECT_DOUBLE_EQ(balance(10, 1), 40);
    EXPECT_EQ(ledgerMismatches(), 0);
    // The module shows it in plain words.
    const QString shown =
        scalar(*c, QStringLiteral("select TAVRO.PKG_ERRO.MENSAGEM_ERRO(:t) from dual"),
               {txt("t", QString::fromStdString(codedErrorOf(
                             *c, kInsert,
                             {num("ANO", ano), num("NUMERO", 1), num("MATERIAL", 10),
                              num("ALMOX", 1), num("QTD", 1e20), num("EMPENHO", 3101)})))})
            .toString();
    EXPECT_TRUE(shown.contains(onPg() ? QStringLiteral("QUANTIDADE_APROVADA")
                                      : QStringLiteral("QUANTIDADE_REQUISITADA")) &&
                shown.contains(QStringLiteral("fora da faixa")))
        << shown.toStdString();
    // The largest quantity the type holds is taken.
    EXPECT_EQ(insert(2, 10, 1, 999999999999.999), "");
}

// The other write paths of quantities and values: changing a served item, a reservation, a
// ledger cost, and an item value the posting computes beyond NUMBER(18,4). Each is refused
// naming its column, and no balance moves.
TEST_P(StockLedger, EveryWritePathKeepsQuantitiesAndValuesInRange) {
    ASSERT_EQ(insert(1, 10, 1, 4), "");
    // Material 40 gets a receipt at a high cost: 999,999,999.999 units of it are worth more
    // than NUMBER(18,4) holds.
    native(*c, "INSERT INTO \"TAVRO_MAT.MOVIMENTO_ESTOQUE\" (DATA, CODIGO_EMPRESA, "
               "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, OPERACAO, ORIGEM, QUANTIDADE, "
               "CUSTO_UNITARIO) VALUES ('" +
                   day(-1) + "', 1, 1, 40, 'E', 'COMPRA', 999999999998, 1000000000)");
    native(*c, "UPDATE \"TAVRO_MAT.ESTOQUE\" SET QUANTIDADE = 999999999999 WHERE "
               "CODIGO_MATERIAL = 40");
    const long long before = movements();
    const std::pair<QString, const char*> writes[] = {
        {QStringLiteral("update TAVRO_MAT.ITEM_REQUISICAO set QUANTIDADE_RETIRADA = 1e20 where "
                        "CODIGO_MATERIAL = 10"),
         "ITEM_REQUISICAO.QUANTIDADE_RETIRADA NUMBER(15,3)"},
        {QStringLiteral("update TAVRO_MAT.ITEM_REQUISICAO set QUANTIDADE_DIGITADA_RET = -1e13 "
                        "where CODIGO_MATERIAL = 10"),
         "ITEM_REQUISICAO.QUANTIDADE_DIGITADA_RET NUMBER(15,3)"},
        {QStringLiteral("update TAVRO_MAT.ITEM_REQUISICAO set VALOR_UNITARIO = 1e14 where "
                        "CODIGO_MATERIAL = 10"),
         "ITEM_REQUISICAO.VALOR_UNITARIO NUMBER(18,4)"},
        {QStringLiteral("insert into TAVRO_MAT.REQUISICAO_RESERVADO (ANO_REQUISICAO, "
                        "NUMERO_REQUISICAO, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE) "
                        "values (:ANO, 2, 10, 1, 1e15)"),
         "REQUISICAO_RESERVADO.QUANTIDADE NUMBER(15,3)"},
        {QStringLiteral("insert into TAVRO_MAT.MOVIMENTO_ESTOQUE (DATA, CODIGO_EMPRESA, "
                        "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, OPERACAO, ORIGEM, QUANTIDADE, "
                        "CUSTO_UNITARIO) values (SYSDATE, 1, 1, 10, 'E', 'AJUSTE', 1, 1e300)"),
         "MOVIMENTO_ESTOQUE.CUSTO_UNITARIO NUMBER(18,4)"},
        {kInsert, "ITEM_REQUISICAO.REQUISICAO_VALOR NUMBER(18,4)"},
    };
    for (const auto& [write, column] : writes) {
        SCOPED_TRACE(write.toStdString());
        const std::string error =
            errorOf(*c, write,
                    {num("ANO", ano), num("NUMERO", 1), num("MATERIAL", 40), num("ALMOX", 1),
                     num("QTD", 999999999.999), num("EMPENHO", 3101)});
        EXPECT_NE(error.find(column), std::string::npos) << error;
    }
    EXPECT_DOUBLE_EQ(balance(10, 1), 36);
    EXPECT_EQ(balance(40, 1), 999999999999);
    EXPECT_EQ(movements(), before);
    EXPECT_EQ(ledgerMismatches(), 0);
}

TEST_P(StockLedger, ChangeAdjustsAndDeleteReverses) {
    ASSERT_EQ(insert(1, 10, 1, 4), "");
    const db::BoundParams key = {num("ANO", ano)};
    c->execute(QStringLiteral("update TAVRO_MAT.ITEM_REQUISICAO set QUANTIDADE_RETIRADA = 6 "
                              "where ANO_REQUISICAO = :ANO and NUMERO_REQUISICAO = 1"),
               key);
    EXPECT_DOUBLE_EQ(balance(10, 1), 34);
    c->execute(QStringLiteral("update TAVRO_MAT.ITEM_REQUISICAO set CODIGO_ALMOXARIFADO = 3 "
                              "where ANO_REQUISICAO = :ANO and NUMERO_REQUISICAO = 1"),
               key);
    EXPECT_DOUBLE_EQ(balance(10, 1), 40);
    EXPECT_DOUBLE_EQ(balance(10, 3), 4);
    // Rewriting the same values (as a cached modify statement does) posts nothing new.
    const long long before = movements();
    c->execute(QStringLiteral("update TAVRO_MAT.ITEM_REQUISICAO set QUANTIDADE_RETIRADA = 6, "
                              "CODIGO_ALMOXARIFADO = 3 where ANO_REQUISICAO = :ANO and "
                              "NUMERO_REQUISICAO = 1"),
               key);
    EXPECT_EQ(movements(), before);
    EXPECT_EQ(ledgerMismatches(), 0);

    c->execute(QStringLiteral("delete from TAVRO_MAT.ITEM_REQUISICAO where ANO_REQUISICAO = :ANO "
                              "and NUMERO_REQUISICAO = 1 and CODIGO_MATERIAL = 10"),
               key);
    EXPECT_DOUBLE_EQ(balance(10, 1), 40);
    EXPECT_DOUBLE_EQ(balance(10, 3), 10);
    EXPECT_EQ(ledgerMismatches(), 0);

    // Deleting a served requisition takes its items and gives their stock back.
    ASSERT_EQ(insert(1, 10, 1, 5), "");
    EXPECT_DOUBLE_EQ(balance(10, 1), 35);
    c->execute(QStringLiteral("delete from TAVRO_MAT.REQUISICAO where ANO_REQUISICAO = :ANO and "
                              "NUMERO_REQUISICAO = 1"),
               key);
    EXPECT_DOUBLE_EQ(balance(10, 1), 40);
    EXPECT_EQ(ledgerMismatches(), 0);
}

// How the ledger is read while `sql` (a native statement) runs, as the engine planned it,
// triggers and the functions they call included: one entry per read of the ledger, the index
// it goes through ("the table by row id" for a row looked up by its key, "scan" for a read of
// the whole table). On the embedded engine the statement's program and its triggers'
// programs are listed (EXPLAIN), then the statement runs; on the server it runs with every
// nested statement's plan sent to the client (auto_explain), each read of the ledger noted
// with its index and whether the index bounds the day.
std::vector<std::string> ledgerReads(db::Connection& c, const std::string& sql) {
    std::vector<std::string> reads;
    if (auto* pg = dynamic_cast<db::PgConnection*>(&c)) {
        std::vector<std::string> plans;
        PQnoticeProcessor before = PQsetNoticeProcessor(
            pg->handle(),
            [](void* out, const char* text) {
                static_cast<std::vector<std::string>*>(out)->emplace_back(text);
            },
            &plans);
        suite::pg::run(*pg, "LOAD 'auto_explain'; SET auto_explain.log_min_duration = 0; "
                            "SET auto_explain.log_nested_statements = on; "
                            "SET auto_explain.log_format = json; "
                            "SET auto_explain.log_level = notice");
        for (const std::string& st : suite::pg::translateDdl(sql, suite::pg::Names::Schemas))
            suite::pg::run(*pg, st);
        suite::pg::run(*pg, "SET auto_explain.log_min_duration = -1");
        PQsetNoticeProcessor(pg->handle(), before, nullptr);
        std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
            // A write of the ledger (ModifyTable) reads none of it.
            if (node.value(QStringLiteral("Relation Name")).toString() ==
                    QStringLiteral("MOVIMENTO_ESTOQUE") &&
                node.value(QStringLiteral("Node Type")).toString() !=
                    QStringLiteral("ModifyTable")) {
                std::string how = node.value(QStringLiteral("Node Type")).toString().toStdString();
                QString index = node.value(QStringLiteral("Index Name")).toString();
                QString condition = node.value(QStringLiteral("Index Cond")).toString();
                for (const auto& child : node.value(QStringLiteral("Plans")).toArray()) {
                    const QJsonObject b = child.toObject();
                    if (b.value(QStringLiteral("Node Type")).toString() ==
                        QStringLiteral("Bitmap Index Scan")) {
                        index = b.value(QStringLiteral("Index Name")).toString();
                        condition = b.value(QStringLiteral("Index Cond")).toString();
                    }
                }
                if (!index.isEmpty())
                    how = index.toStdString() +
                          (condition.contains(QStringLiteral("\"DATA\" >")) ? " from the day" : "");
                else if (how == "Seq Scan")
                    how = "scan";
                reads.push_back(how);
            }
            for (const auto& child : node.value(QStringLiteral("Plans")).toArray())
                walk(child.toObject());
        };
        for (const std::string& notice : plans) {
            const std::size_t open = notice.find('{');
            if (open == std::string::npos)
                continue;
            const QJsonDocument plan =
                QJsonDocument::fromJson(QByteArray::fromStdString(notice.substr(open)));
            walk(plan.object().value(QStringLiteral("Plan")).toObject());
        }
        return reads;
    }
    sqlite3* h = handle(c);
    std::map<long long, std::string> roots;
    {
        suite::Statement st(h, "SELECT rootpage, CASE type WHEN 'table' THEN 'the table' ELSE "
                               "substr(name, 11) END FROM sqlite_schema WHERE tbl_name = "
                               "'TAVRO_MAT.MOVIMENTO_ESTOQUE' AND type IN ('table', 'index')");
        while (st.step())
            roots[st.integer(0)] = st.text(1);
    }
    // Programs follow each other in the listing, each from address 0; cursors are a
    // program's own.
    suite::Statement program(h, "EXPLAIN " + sql);
    std::map<long long, std::size_t> cursors; // cursor -> its entry in `reads`
    while (program.step()) {
        const std::string op = program.text(1);
        const long long p1 = program.integer(2), p2 = program.integer(3), p3 = program.integer(4);
        if (program.integer(0) == 0)
            cursors.clear();
        if ((op == "OpenRead" || op == "ReopenIdx") && p3 == 0 && roots.count(p2)) {
            cursors[p1] = reads.size();
            reads.push_back(roots[p2] == "the table" ? "the table by row id" : roots[p2]);
        } else if ((op == "Rewind" || op == "Last") && cursors.count(p1) &&
                   reads[cursors[p1]] == "the table by row id") {
            reads[cursors[p1]] = "scan";
        }
    }
    program.reset();
    native(c, sql);
    return reads;
}

// Changing, unserving and deleting an issued item find what it posted by its requisition,
// however long the material's ledger: receipts, which name no requisition, must not make the
// engine prefer the material's own ledger after the statistics are taken (before the
// requisition index held only the rows naming one, the embedded engine read all 8,000 rows
// of the material on every reversal). The posting's other reads of the ledger start at the
// day.
TEST_P(StockLedger, ReversalsFindThePostingsByTheRequisitionWhateverTheMaterialsLedger) {
    // Material 10 in the central warehouse: 4,000 receipts and as many adjustments (its
    // balance stays); 500 other materials with a receipt each, 100 of them issued last year.
    if (onPg()) {
        auto& pg = dynamic_cast<db::PgConnection&>(*c);
        suite::pg::run(pg, R"SQL(
INSERT INTO "TAVRO_MAT"."MATERIAL" ("CODIGO_MATERIAL", "NOME", "CODIGO_UNIDADE_MEDIDA", "CODIGO_FAMILIA", "CODIGO_GRUPO")
SELECT 1000 + i, 'MATERIAL ' || i, 'UN', 1, 1 FROM generate_series(1, 500) i;
INSERT INTO "TAVRO_MAT"."MOVIMENTO_ESTOQUE" ("DATA", "CODIGO_EMPRESA", "CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "OPERACAO", "ORIGEM", "QUANTIDADE", "CUSTO_UNITARIO")
SELECT localtimestamp - interval '30 days', 1, 1, 1000 + i, 'E', 'COMPRA', 1, 2 FROM generate_series(1, 500) i;
INSERT INTO "TAVRO_MAT"."MOVIMENTO_ESTOQUE" ("DATA", "CODIGO_EMPRESA", "CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "OPERACAO", "ORIGEM", "QUANTIDADE", "CUSTO_UNITARIO", "ANO_REQUISICAO", "NUMERO_REQUISICAO")
SELECT localtimestamp - interval '20 days', 1, 1, 1000 + i, 'S', 'REQUISICAO', 1, 2, )SQL" +
                               std::to_string(ano - 1) + R"SQL(, i FROM generate_series(1, 100) i;
INSERT INTO "TAVRO_MAT"."MOVIMENTO_ESTOQUE" ("DATA", "CODIGO_EMPRESA", "CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "OPERACAO", "ORIGEM", "QUANTIDADE", "CUSTO_UNITARIO")
SELECT localtimestamp - (1 + i % 700) * interval '1 day', 1, 1, 10, CASE i % 2 WHEN 0 THEN 'E' ELSE 'S' END,
       CASE i % 2 WHEN 0 THEN 'COMPRA' ELSE 'AJUSTE' END, 5, 3.5 FROM generate_series(0, 7999) i;
ANALYZE;
)SQL");
    } else {
        native(*c, R"SQL(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
INSERT INTO "TAVRO_MAT.MATERIAL" (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, CODIGO_FAMILIA, CODIGO_GRUPO)
SELECT 1000 + i, 'MATERIAL ' || i, 'UN', 1, 1 FROM n;
INSERT INTO "TAVRO_MAT.MOVIMENTO_ESTOQUE" (DATA, CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, OPERACAO, ORIGEM, QUANTIDADE, CUSTO_UNITARIO)
SELECT strftime('%Y-%m-%d 08:00:00', 'now', '-30 days'), 1, 1, CODIGO_MATERIAL, 'E', 'COMPRA', 1, 2
  FROM "TAVRO_MAT.MATERIAL" WHERE CODIGO_MATERIAL > 1000;
INSERT INTO "TAVRO_MAT.MOVIMENTO_ESTOQUE" (DATA, CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, OPERACAO, ORIGEM, QUANTIDADE, CUSTO_UNITARIO, ANO_REQUISICAO, NUMERO_REQUISICAO)
SELECT strftime('%Y-%m-%d 08:00:00', 'now', '-20 days'), 1, 1, CODIGO_MATERIAL, 'S', 'REQUISICAO', 1, 2, )SQL" +
                       std::to_string(ano - 1) + R"SQL(, CODIGO_MATERIAL - 1000
  FROM "TAVRO_MAT.MATERIAL" WHERE CODIGO_MATERIAL BETWEEN 1001 AND 1100;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 7999)
INSERT INTO "TAVRO_MAT.MOVIMENTO_ESTOQUE" (DATA, CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, OPERACAO, ORIGEM, QUANTIDADE, CUSTO_UNITARIO)
SELECT strftime('%Y-%m-%d 08:00:00', 'now', printf('-%d days', 1 + i % 700)), 1, 1, 10,
       CASE i % 2 WHEN 0 THEN 'E' ELSE 'S' END, CASE i % 2 WHEN 0 THEN 'COMPRA' ELSE 'AJUSTE' END, 5, 3.5 FROM n;
ANALYZE;
)SQL");
    }
    const std::string item =
        " WHERE ANO_REQUISICAO = " + std::to_string(ano) + " AND NUMERO_REQUISICAO = 1";
    // Each write, and whether it gives back what the item posted.
    const std::pair<std::string, bool> writes[] = {
        {"UPDATE \"TAVRO_MAT.ITEM_REQUISICAO\" SET QUANTIDADE_RETIRADA = 3" + item, true},
        {"UPDATE \"TAVRO_MAT.REQUISICAO\" SET ATENDIDA = 0" + item, true},
        {"UPDATE \"TAVRO_MAT.REQUISICAO\" SET ATENDIDA = 1" + item, false},
        {"DELETE FROM \"TAVRO_MAT.ITEM_REQUISICAO\"" + item + " AND CODIGO_MATERIAL = 10", true},
    };
    // On the server a session's plans become generic after a few runs: both kinds.
    for (const char* plans : {"force_custom_plan", "force_generic_plan"}) {
        if (onPg())
            suite::pg::run(dynamic_cast<db::PgConnection&>(*c),
                           std::string("SET plan_cache_mode = ") + plans);
        else if (std::string(plans) == "force_generic_plan")
            break;
        SCOPED_TRACE(plans);
        ASSERT_EQ(insert(1, 10, 1, 4), "");
        ASSERT_DOUBLE_EQ(balance(10, 1), 36);
        for (const auto& [write, reverses] : writes) {
            SCOPED_TRACE(write);
            const std::vector<std::string> reads = ledgerReads(*c, write);
            std::set<std::string> how(reads.begin(), reads.end());
            if (reverses) {
                EXPECT_EQ(how.count("IX_MOVIMENTO_REQUISICAO"), 1u)
                    << ::testing::PrintToString(reads);
            }
            how.erase("IX_MOVIMENTO_REQUISICAO");
            how.erase("the table by row id");
            for (const std::string& other : how)
                EXPECT_NE(other.find(" from the day"), std::string::npos)
                    << ::testing::PrintToString(reads);
        }
        EXPECT_DOUBLE_EQ(balance(10, 1), 40);
        EXPECT_EQ(ledgerMismatches(), 0);
    }
}

// Balances move in exact thousandths over the whole range of NUMBER(15,3): a large quantity
// issued and given back (by delete, by change, by unserving the requisition) leaves the
// balance as it was to the last thousandth. (In doubles, 5.001 - 999999999999.998 +
// 999999999999.998 gave 5.0011.)
TEST_P(StockLedger, BalancesStayExactOverTheWholeRange) {
    // Material 30 may go below zero; its balance becomes 5.001, with the ledger to match.
    native(*c, "INSERT INTO \"TAVRO_MAT.MOVIMENTO_ESTOQUE\" (DATA, CODIGO_EMPRESA, "
               "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, OPERACAO, ORIGEM, QUANTIDADE, "
               "CUSTO_UNITARIO) VALUES ('" +
                   day(-1) + "', 1, 1, 30, 'E', 'AJUSTE', 0.001, 6)");
    native(*c, "UPDATE \"TAVRO_MAT.ESTOQUE\" SET QUANTIDADE = 5.001 WHERE CODIGO_MATERIAL = 30 "
               "AND CODIGO_ALMOXARIFADO = 1");
    ASSERT_EQ(ledgerMismatches(), 0);
    const db::BoundParams key = {num("ANO", ano)};
    const QString onHand =
        QStringLiteral("select TAVRO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(30, 1, SYSDATE + 1) from dual");
    const QString serve = QStringLiteral("update TAVRO_MAT.REQUISICAO set ATENDIDA = :A where "
                                         "ANO_REQUISICAO = :ANO and NUMERO_REQUISICAO = 2");
    for (const double q : {999999999999.998, 123456789012.345, 0.007}) {
        SCOPED_TRACE(q);
        const double issued = static_cast<double>(5001 - std::llround(q * 1000)) / 1000.0;
        ASSERT_EQ(insert(1, 30, 1, q), "");
        EXPECT_EQ(balance(30, 1), issued);
        EXPECT_EQ(scalar(*c, onHand).toDouble(), issued);
        c->execute(QStringLiteral("update TAVRO_MAT.ITEM_REQUISICAO set QUANTIDADE_RETIRADA = "
                                  "0.002 where ANO_REQUISICAO = :ANO and NUMERO_REQUISICAO = 1"),
                   key);
        EXPECT_EQ(balance(30, 1), 4.999);
        c->execute(QStringLiteral("delete from TAVRO_MAT.ITEM_REQUISICAO where ANO_REQUISICAO = "
                                  ":ANO and NUMERO_REQUISICAO = 1"),
                   key);
        EXPECT_EQ(balance(30, 1), 5.001);
        EXPECT_EQ(ledgerMismatches(), 0);

        ASSERT_EQ(insert(2, 30, 1, q), "");
        ASSERT_EQ(errorOf(*c, serve, {num("A", 1), num("ANO", ano)}), "");
        EXPECT_EQ(balance(30, 1), issued);
        ASSERT_EQ(errorOf(*c, serve, {num("A", 0), num("ANO", ano)}), "");
        EXPECT_EQ(balance(30, 1), 5.001);
        EXPECT_EQ(scalar(*c, onHand).toDouble(), 5.001);
        EXPECT_EQ(ledgerMismatches(), 0);
        c->execute(QStringLiteral("delete from TAVRO_MAT.ITEM_REQUISICAO where ANO_REQUISICAO = "
                                  ":ANO and NUMERO_REQUISICAO = 2"),
                   key);
    }
}

TEST_P(StockLedger, ServingARequisitionIssuesTheItemsItHolds) {
    ASSERT_EQ(insert(2, 10, 1, 4), "");
    ASSERT_EQ(insert(2, 40, 1, 2), ""); // more than the one unit of material 40
    const QString serve = QStringLiteral("update TAVRO_MAT.REQUISICAO set ATENDIDA = :A where "
                                         "ANO_REQUISICAO = :ANO and NUMERO_REQUISICAO = 2");
    const std::string refused = errorOf(*c, serve, {num("A", 1), num("ANO", ano)});
    EXPECT_NE(refused.find("ESTOQUE_INSUFICIENTE"), std::string::npos) << refused;
    EXPECT_DOUBLE_EQ(balance(10, 1), 40);
    EXPECT_EQ(movements(), 0);

    c->execute(QStringLiteral("delete from TAVRO_MAT.ITEM_REQUISICAO where CODIGO_MATERIAL = 40"));
    ASSERT_EQ(errorOf(*c, serve, {num("A", 1), num("ANO", ano)}), "");
    EXPECT_DOUBLE_EQ(balance(10, 1), 36);
    EXPECT_DOUBLE_EQ(scalar(*c, QStringLiteral("SELECT VALOR_UNITARIO FROM "
                                               "TAVRO_MAT.ITEM_REQUISICAO WHERE NUMERO_REQUISICAO "
                                               "= 2"))
                         .toDouble(),
                     3.5);
    ASSERT_EQ(errorOf(*c, serve, {num("A", 0), num("ANO", ano)}), "");
    EXPECT_DOUBLE_EQ(balance(10, 1), 40);
    EXPECT_EQ(ledgerMismatches(), 0);
}

TEST_P(StockLedger, PostingRefusesToTakeANonNegativeMaterialBelowZero) {
    // Material 40 has one unit; material 30 may go below zero.
    const std::string error = insert(1, 40, 1, 2);
    EXPECT_NE(error.find("ESTOQUE_INSUFICIENTE"), std::string::npos) << error;
    EXPECT_NE(suite::mensagemErro(error).find("Estoque insuficiente"), std::string::npos);
    // The guard's refusal has a code of its own on both engines.
    try {
        c->execute(kInsert, {num("ANO", ano), num("NUMERO", 1), num("MATERIAL", 40),
                             num("ALMOX", 1), num("QTD", 2), num("EMPENHO", 3101)});
        ADD_FAILURE() << "accepted";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.errorClass(), db::ErrorClass::StockRefused) << e.what();
    }
    EXPECT_DOUBLE_EQ(balance(40, 1), 1);
    EXPECT_EQ(movements(), 0);
    EXPECT_EQ(scalar(*c, QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.ITEM_REQUISICAO")).toInt(),
              0);

    ASSERT_EQ(insert(1, 40, 1, 1), ""); // exactly the balance passes
    EXPECT_DOUBLE_EQ(balance(40, 1), 0);
    EXPECT_NE(errorOf(*c, QStringLiteral("update TAVRO_MAT.ITEM_REQUISICAO set "
                                         "QUANTIDADE_RETIRADA = 2 where CODIGO_MATERIAL = 40")),
              "");
    EXPECT_DOUBLE_EQ(balance(40, 1), 0);

    ASSERT_EQ(insert(1, 30, 1, 10), "");
    EXPECT_DOUBLE_EQ(balance(30, 1), -5);

    const std::string none = insert(1, 10, 2, 1); // warehouse 2 holds no record of material 10
    EXPECT_NE(none.find("ALMOXARIFADO_SEM_ESTOQUE"), std::string::npos) << none;
    EXPECT_EQ(ledgerMismatches(), 0);
}

TEST_P(StockLedger, OnlineAccountingReportsWhatItCannotPost) {
    native(*c, "UPDATE \"TAVRO.CONFIG_TAVRO\" SET CONTABILIZACAO_ONLINE = 1");
    const std::string error = insert(1, 10, 1, 2, 3106); // 3106 has no accounting account
    EXPECT_NE(error.find("CTB_ONLINE"), std::string::npos) << error;
    EXPECT_DOUBLE_EQ(balance(10, 1), 40);

    c->execute(
        QStringLiteral("BEGIN  TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    const auto rec =
        rows(*c, QStringLiteral("select i.*, substr(i.descricao_erro, 1, 250) "
                                "descricao from tavro_fis.inconsistencia_contabilizacao "
                                "i order by i.data, i.especie"));
    ASSERT_EQ(rec.size(), 1u);
    const QString all = rec[0][5].toString();
    EXPECT_TRUE(all.contains(QStringLiteral("3106"))) << all.toStdString();
    EXPECT_EQ(rec[0][4].toString(), QStringLiteral("%1/1").arg(ano));

    c->execute(QStringLiteral("BEGIN  TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                              "DELETE TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    EXPECT_EQ(scalar(*c, QStringLiteral("select count(1) from "
                                        "tavro_fis.inconsistencia_contabilizacao"))
                  .toInt(),
              0);

    // A save that fails inside the module's transaction, rolled back whole, still leaves its
    // reason for the list.
    c->begin();
    EXPECT_NE(insert(1, 10, 1, 2, 3106).find("CTB_ONLINE"), std::string::npos);
    c->rollback();
    c->execute(
        QStringLiteral("BEGIN  TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_EQ(scalar(*c, QStringLiteral("select count(1) from "
                                        "tavro_fis.inconsistencia_contabilizacao"))
                  .toInt(),
              1);
    c->execute(QStringLiteral("BEGIN  TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                              "DELETE TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    // Recorded once: a second recording finds nothing left.
    c->execute(
        QStringLiteral("BEGIN  TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_EQ(scalar(*c, QStringLiteral("select count(1) from "
                                        "tavro_fis.inconsistencia_contabilizacao"))
                  .toInt(),
              0);

    EXPECT_EQ(insert(1, 10, 1, 2, 3101), ""); // an accountable commitment posts
    EXPECT_DOUBLE_EQ(balance(10, 1), 38);
}

} // namespace
