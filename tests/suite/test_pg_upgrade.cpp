// The suite on a PostgreSQL server: the schema version it says it holds, the upgrade of a
// server of the previous version by tavro-db, and the storekeeper's lookups by a
// requisition's key, which must find their rows through the key beneath the row-level rules.

#include "tests/suite/SuiteFixture.h"
#include "tests/support/PgSuiteDatabase.h"

#include "platform/db/PgConnection.h"
#include "platform/sql/Translator.h"
#include "requisitions/U_Item_Requisicao_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "suite/Demo.h"
#include "suite/Identity.h"
#include "suite/PgDdl.h"
#include "suite/PgServerObjects.h"
#include "suite/PgSql.h"
#include "suite/Postgres.h"
#include "suite/Schema.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using suite_test::PgSuiteDatabase;
using suite_test::tool;
using suite_test::ToolRun;

// A session straight on libpq: a login as any SQL client has it, with no suite set-up, so it
// reaches a server of any version.
class Raw {
public:
    explicit Raw(const QString& url) : conn_(PQconnectdb(url.toUtf8().constData())) {
        if (PQstatus(conn_) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn_));
    }
    ~Raw() { PQfinish(conn_); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    // Every row's first column, one line each; a failure throws the server's text.
    std::string lines(const std::string& sql, const std::vector<std::string>& values = {}) {
        std::vector<const char*> pointers;
        for (const std::string& v : values)
            pointers.push_back(v.c_str());
        PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(pointers.size()), nullptr,
                                   pointers.data(), nullptr, nullptr, 0);
        const auto status = PQresultStatus(r);
        std::string out;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            out = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(sql + ": " + out);
        }
        for (int i = 0; i < PQntuples(r); ++i)
            out += std::string(PQgetvalue(r, i, 0)) + "\n";
        PQclear(r);
        return out;
    }
    // Statements as they are (several at once).
    void run(const std::string& sql) {
        PGresult* r = PQexec(conn_, sql.c_str());
        const auto status = PQresultStatus(r);
        const std::string error = PQresultErrorMessage(r);
        PQclear(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(sql.substr(0, 200) + ": " + error);
    }
    // Each line of `statements` run on its own.
    void runEach(const std::string& statements) {
        std::size_t at = 0;
        while (at < statements.size()) {
            const std::size_t end = statements.find('\n', at);
            run(statements.substr(at, end - at));
            at = end + 1;
        }
    }

private:
    PGconn* conn_;
};

std::string joined(const QStringList& lines) {
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Where the storekeeper's lookups by a requisition's key read their rows, as ALMOX1 with the
// suite's role enabled: the plans of the editor's item lookup and of the header's lookup by
// key (sequential scans priced out, so a scan appears only where no index can be used), and
// how the stock position's reservation sum read the reservations. One line per lookup.
std::map<std::string, std::string> keyLookups(const PgSuiteDatabase& db, const std::string& ano,
                                              const std::string& numero) {
    Raw almox(db.connectionString(QStringLiteral("user=ALMOX1")));
    almox.run("SET ROLE \"TAVRO_USER\"");
    almox.run("SET enable_seqscan = off");
    sql::Translator translator(sql::Dialect::PostgreSQL, suite::pgCatalogue());
    const std::map<std::string, QStringList> statements = {
        {"item lookup", TF_Requisicao_Material_Novo_Detalhe::sqlItemRequisicao()},
        {"header by key", TF_Requisicao_Material_Novo::sqlNumeroUsado()},
    };
    std::map<std::string, std::string> out;
    for (const auto& [what, text] : statements) {
        const auto t = translator.translate(joined(text));
        std::vector<std::string> values;
        for (const std::string& p : t->statements[0].parameters)
            values.push_back(p == "ANO" ? ano : numero);
        out[what] = almox.lines("EXPLAIN (COSTS OFF) " + t->statements[0].text, values);
    }
    // The reservation sum runs inside a server function: what it read is counted by the
    // server for the transaction.
    almox.run("BEGIN");
    const auto position =
        translator.translate(joined(TF_Item_Requisicao_Novo::sqlPosicaoEstoque()));
    std::vector<std::string> values;
    for (const std::string& p : position->statements[0].parameters)
        values.push_back(p == "MATERIAL" ? "1001" : "1");
    almox.lines(position->statements[0].text, values);
    out["reservations"] = almox.lines(
        "SELECT 'seq ' || seq_scan || ', index ' || coalesce(idx_scan, 0) FROM "
        "pg_catalog.pg_stat_xact_user_tables WHERE schemaname = 'TAVRO_MAT' AND relname = "
        "'REQUISICAO_RESERVADO'");
    almox.run("ROLLBACK");
    return out;
}

// Whether the plan reads `table` through an index whose condition holds the requisition's
// year: its scan line, then among the lines below it an Index Cond naming the column. A walk
// of the whole index with the year as a filter is no lookup by the key.
bool readsByTheKey(const std::string& plan, const std::string& table) {
    const std::size_t scan = plan.find("Scan using ");
    for (std::size_t at = scan; at != std::string::npos; at = plan.find("Scan using ", at + 1)) {
        const std::size_t end = plan.find('\n', at);
        if (plan.substr(at, end - at).find("on \"" + table + "\"") == std::string::npos)
            continue;
        const std::size_t next = plan.find('\n', end + 1);
        const std::string detail = plan.substr(end + 1, next - end - 1);
        if (detail.find("Index Cond: ") != std::string::npos &&
            detail.find("\"ANO_REQUISICAO\" = ") != std::string::npos)
            return true;
    }
    return false;
}

// Each lookup reads its table by the key, never the whole table.
void expectKeyLookups(const std::map<std::string, std::string>& found) {
    ASSERT_EQ(found.size(), 3u);
    EXPECT_TRUE(readsByTheKey(found.at("item lookup"), "ITEM_REQUISICAO"))
        << found.at("item lookup");
    EXPECT_TRUE(readsByTheKey(found.at("header by key"), "REQUISICAO"))
        << found.at("header by key");
    for (const char* what : {"item lookup", "header by key"})
        EXPECT_EQ(found.at(what).find("Seq Scan"), std::string::npos) << found.at(what);
    // The stock position's reservations: by the material's index, none read whole.
    EXPECT_EQ(found.at("reservations").rfind("seq 0, index ", 0), 0u) << found.at("reservations");
    EXPECT_NE(found.at("reservations"), "seq 0, index 0\n");
}

class PgSuite : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_PG_SUITE();
        db = std::make_unique<PgSuiteDatabase>();
        auto admin = db->connect();
        suite::loadDemo(dynamic_cast<db::PgConnection&>(*admin), QDate::currentDate());
        Raw owner(db->connectionString());
        const std::string key =
            owner.lines("SELECT \"ANO_REQUISICAO\" || ' ' || \"NUMERO_REQUISICAO\" FROM "
                        "\"TAVRO_MAT\".\"ITEM_REQUISICAO\" ORDER BY 1 LIMIT 1");
        ASSERT_FALSE(key.empty());
        ano = key.substr(0, key.find(' '));
        numero = key.substr(key.find(' ') + 1, key.size() - key.find(' ') - 2);
    }
    std::unique_ptr<PgSuiteDatabase> db;
    std::string ano, numero;
};

TEST_F(PgSuite, AStorekeepersLookupsByARequisitionsKeyUseTheKey) {
    expectKeyLookups(keyLookups(*db, ano, numero));
}

// The data layer sends a whole number as its digits, which the server's bigint takes; a value
// with a fraction for a code is refused, never rounded to another warehouse.
TEST_F(PgSuite, AWholeNumberCodeTakesWhatTheDataLayerSendsAndRefusesAFraction) {
    auto c = db->connect();
    Raw owner(db->connectionString());
    const std::string where =
        " FROM \"TAVRO_MAT\".\"ITEM_REQUISICAO\" WHERE \"ANO_REQUISICAO\" = " + ano +
        " AND \"NUMERO_REQUISICAO\" = " + numero + " ORDER BY \"CODIGO_MATERIAL\" LIMIT 1";
    const double material = std::stod(owner.lines("SELECT \"CODIGO_MATERIAL\"" + where));
    const double warehouse = std::stod(owner.lines("SELECT \"CODIGO_ALMOXARIFADO\"" + where));
    const QString update = QStringLiteral(
        "UPDATE TAVRO_MAT.ITEM_REQUISICAO SET CODIGO_ALMOXARIFADO = :W WHERE ANO_REQUISICAO = :A "
        "AND NUMERO_REQUISICAO = :N AND CODIGO_MATERIAL = :M");
    const auto values = [&](double w) {
        return db::BoundParams{suite_test::num("W", w), suite_test::num("A", std::stod(ano)),
                               suite_test::num("N", std::stod(numero)),
                               suite_test::num("M", material)};
    };
    EXPECT_EQ(c->execute(update, values(warehouse)), 1);
    EXPECT_THROW(c->execute(update, values(warehouse + 0.5)), db::DatabaseError);
    EXPECT_EQ(std::stod(owner.lines("SELECT \"CODIGO_ALMOXARIFADO\"" + where)), warehouse);
}

// A whole-number code reads as an integer field on both engines, a quantity as a number with
// decimals: the same edits accept the same input whichever engine holds the suite.
class CodeFields : public suite_test::EngineTest {};
SUITE_ON_BOTH_ENGINES(CodeFields);

TEST_P(CodeFields, ReadAsIntegersOnBothEngines) {
    auto c = db->connect();
    const struct {
        const char* statement;
        std::vector<db::DataType> types;
    } cases[] = {
        {"SELECT CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE FROM TAVRO_MAT.ESTOQUE",
         {db::DataType::Integer, db::DataType::Integer, db::DataType::Float}},
        {"SELECT ANO_REQUISICAO, NUMERO_REQUISICAO, CODIGO_EMPRESA, ATENDIDA FROM "
         "TAVRO_MAT.REQUISICAO",
         {db::DataType::Integer, db::DataType::Integer, db::DataType::Float, db::DataType::Float}},
        {"SELECT I.ANO_REQUISICAO, I.CODIGO_MATERIAL, I.VALOR_UNITARIO FROM "
         "TAVRO_MAT.ITEM_REQUISICAO I",
         {db::DataType::Integer, db::DataType::Integer, db::DataType::Float}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.statement);
        const auto cursor = c->query(QString::fromLatin1(k.statement));
        std::vector<db::DataType> types;
        for (const db::ColumnInfo& col : cursor->columns())
            types.push_back(col.type);
        EXPECT_EQ(types, k.types);
    }
}

// What the comment on schema TAVRO may say, and what the module does with it: only this
// program's version opens; the comment is never rewritten by a refusal.
TEST_F(PgSuite, OnlyTheProgramsOwnVersionOpensAndAnUnreadableOneIsLeftAlone) {
    Raw owner(db->connectionString());
    const std::string current = suite::pg::identityComment(suite::kSchemaVersion);
    const struct {
        std::string comment; // SQL for the comment
        const char* said;    // in the refusal
    } cases[] = {
        {"NULL", "does not say which suite version"},
        {suite::pg::literal("hand-written note"), "does not say which suite version"},
        {suite::pg::literal(current.substr(0, current.size() - 1) + "6x"),
         "does not say which suite version"},
        {suite::pg::literal("application_id=1 schema_version=" +
                            std::to_string(suite::kSchemaVersion)),
         "does not say which suite version"},
        {suite::pg::literal(suite::pg::identityComment(suite::kSchemaVersion + 1)),
         "newer than this program's"},
        {suite::pg::literal(suite::pg::identityComment(suite::kSchemaVersion - 1)),
         "tavro-db upgrade"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        owner.run("COMMENT ON SCHEMA \"TAVRO\" IS " + c.comment);
        const std::string before = owner.lines(
            "SELECT coalesce(obj_description('\"TAVRO\"'::regnamespace, 'pg_namespace'), "
            "'(none)')");
        try {
            db->connect(QStringLiteral("user=ALMOX1"));
            ADD_FAILURE() << "opened";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
        }
        // tavro-db refuses what it cannot read too, and leaves it.
        const ToolRun upgrade = tool({QStringLiteral("upgrade"), db->connectionString()});
        if (std::string(c.said) != "tavro-db upgrade") {
            EXPECT_NE(upgrade.code, 0);
            EXPECT_NE(upgrade.err.toStdString().find(c.said), std::string::npos)
                << upgrade.err.toStdString();
            EXPECT_EQ(owner.lines("SELECT coalesce(obj_description('\"TAVRO\"'::regnamespace, "
                                  "'pg_namespace'), '(none)')"),
                      before);
        }
        owner.run("COMMENT ON SCHEMA \"TAVRO\" IS " + suite::pg::literal(current));
    }
    EXPECT_NO_THROW(db->connect(QStringLiteral("user=ALMOX1")));
}

// A server of version 5, made as version 5 made it: every whole-number code numeric, the
// ledger's requisition index over every row, the program objects made over those columns, the
// comment saying 5.
void makeVersion5(Raw& owner) {
    owner.run("BEGIN");
    owner.run("SET LOCAL ROLE \"TAVRO_OWNER\"");
    const std::string codes =
        " FROM information_schema.columns c WHERE c.table_schema LIKE 'TAVRO%' AND c.data_type = "
        "'bigint' AND c.is_identity = 'NO' AND c.table_name IN (SELECT table_name FROM "
        "information_schema.tables WHERE table_type = 'BASE TABLE')";
    const std::string keys =
        " FROM pg_constraint k WHERE k.contype = 'f' AND EXISTS (SELECT 1 FROM pg_attribute a "
        "WHERE ((a.attrelid = k.conrelid AND a.attnum = ANY (k.conkey)) OR (a.attrelid = "
        "k.confrelid AND a.attnum = ANY (k.confkey))) AND (a.attrelid::regclass::text, "
        "a.attname::text) IN (SELECT format('%I.%I', c.table_schema, c.table_name), "
        "c.column_name::text" +
        codes + "))";
    const std::string add = owner.lines(
        "SELECT format('ALTER TABLE %s ADD CONSTRAINT %I %s', k.conrelid::regclass, k.conname, "
        "pg_get_constraintdef(k.oid))" +
        keys);
    const std::string drop = owner.lines(
        "SELECT format('ALTER TABLE %s DROP CONSTRAINT %I', k.conrelid::regclass, k.conname)" +
        keys);
    ASSERT_FALSE(drop.empty());
    const std::string alter =
        owner.lines("SELECT format('ALTER TABLE %I.%I ALTER COLUMN %I TYPE numeric', "
                    "c.table_schema, c.table_name, c.column_name)" +
                    codes);
    ASSERT_NE(alter.find("CODIGO_MATERIAL"), std::string::npos);
    // The program objects name the columns: dropped, and made again below over numeric ones.
    owner.run("DO $v5$ DECLARE o record; BEGIN "
              "FOR o IN SELECT policyname, tablename FROM pg_policies WHERE schemaname = "
              "'TAVRO_MAT' LOOP EXECUTE format('DROP POLICY %I ON \"TAVRO_MAT\".%I', "
              "o.policyname, o.tablename); END LOOP; "
              "FOR o IN SELECT t.tgname, t.tgrelid::regclass AS r FROM pg_trigger t WHERE NOT "
              "t.tgisinternal AND t.tgrelid::regclass::text LIKE '\"TAVRO_MAT\".%' LOOP EXECUTE "
              "format('DROP TRIGGER %I ON %s', o.tgname, o.r); END LOOP; "
              "FOR o IN SELECT c.oid::regclass AS v FROM pg_class c JOIN pg_namespace n ON n.oid "
              "= c.relnamespace WHERE c.relkind = 'v' AND n.nspname LIKE 'TAVRO%' LOOP EXECUTE "
              "format('DROP VIEW %s', o.v); END LOOP; "
              "FOR o IN SELECT p.oid::regprocedure AS f FROM pg_proc p JOIN pg_namespace n ON "
              "n.oid = p.pronamespace WHERE n.nspname LIKE 'TAVRO%' LOOP EXECUTE "
              "format('DROP FUNCTION %s', o.f); END LOOP; END $v5$");
    owner.runEach(drop);
    owner.runEach(alter);
    owner.runEach(add);
    owner.run("DROP INDEX \"TAVRO_MAT\".\"IX_MOVIMENTO_REQUISICAO\"; CREATE INDEX "
              "\"IX_MOVIMENTO_REQUISICAO\" ON \"TAVRO_MAT\".\"MOVIMENTO_ESTOQUE\" "
              "(\"ANO_REQUISICAO\", \"NUMERO_REQUISICAO\", \"CODIGO_MATERIAL\")");
    // The posting's stock refusal had no SQLSTATE of its own then.
    std::string ledger = suite::pg::ledgerSql();
    const std::string code = "\n            USING ERRCODE = 'TV001'";
    ASSERT_NE(ledger.find(code), std::string::npos);
    ledger.erase(ledger.find(code), code.size());
    owner.run(std::string(suite::pg::serverFunctionsSql()) + ledger + suite::pg::rulesSql());
    for (const std::string& view :
         suite::pg::translateDdl(suite::viewDefinitions(), suite::pg::Names::Schemas))
        owner.run(view);
    owner.run("COMMENT ON SCHEMA \"TAVRO\" IS " +
              suite::pg::literal(suite::pg::identityComment(5)));
    owner.run("RESET ROLE");
    owner.run(suite::pg::grantsSql());
    owner.run("COMMIT");
}

// Everything the upgrade must keep, in one text.
std::string books(Raw& owner) {
    return owner.lines(
        "SELECT concat_ws('|', (SELECT count(*) || '/' || sum(\"ANO_REQUISICAO\" * 100000 + "
        "\"NUMERO_REQUISICAO\") || '/' || sum(\"ATENDIDA\") FROM \"TAVRO_MAT\".\"REQUISICAO\"), "
        "(SELECT count(*) || '/' || sum(\"NUMERO_REQUISICAO\") || '/' || "
        "sum(\"QUANTIDADE_RETIRADA\") || '/' || sum(\"VALOR_UNITARIO\") FROM "
        "\"TAVRO_MAT\".\"ITEM_REQUISICAO\"), (SELECT count(*) || '/' || "
        "sum(\"NUMERO_REQUISICAO\") FROM \"TAVRO_MAT\".\"REQUISICAO_RESERVADO\"), (SELECT "
        "count(*) || '/' || sum(coalesce(\"NUMERO_REQUISICAO\", 0)) || '/' || sum(\"QUANTIDADE\") "
        "FROM \"TAVRO_MAT\".\"MOVIMENTO_ESTOQUE\"), (SELECT sum(\"QUANTIDADE\") FROM "
        "\"TAVRO_MAT\".\"SALDO_ESTOQUE\"), (SELECT count(*) FROM pg_constraint k JOIN "
        "pg_namespace n ON n.oid = k.connamespace WHERE n.nspname LIKE 'TAVRO%' AND k.contype = "
        "'f'), (SELECT count(*) FROM pg_policies WHERE schemaname LIKE 'TAVRO%'))");
}

// The types the server holds the codes in, over every table that holds one.
std::string keyTypes(Raw& owner) {
    return owner.lines("SELECT string_agg(DISTINCT data_type, ',') FROM information_schema.columns "
                       "c JOIN information_schema.tables t USING (table_schema, table_name) WHERE "
                       "t.table_type = 'BASE TABLE' AND c.table_schema LIKE 'TAVRO%' AND "
                       "c.column_name IN ('ANO_REQUISICAO', 'NUMERO_REQUISICAO', "
                       "'CODIGO_MATERIAL', 'CODIGO_ALMOXARIFADO')");
}

TEST_F(PgSuite, AServerOfAnOlderVersionIsBroughtUpToDateKeepingItsRows) {
    Raw owner(db->connectionString());
    const std::string fresh = books(owner);
    makeVersion5(owner);
    ASSERT_EQ(keyTypes(owner), "numeric\n");
    ASSERT_EQ(books(owner), fresh);
    ASSERT_EQ(owner.lines("SELECT prosrc FROM pg_proc WHERE proname = 'tavro_mat__posta_item'")
                  .find("TV001"),
              std::string::npos);
    // The fault of that version: the storekeeper's item lookup reads every item.
    const auto before = keyLookups(*db, ano, numero);
    EXPECT_FALSE(readsByTheKey(before.at("item lookup"), "ITEM_REQUISICAO"))
        << before.at("item lookup");
    EXPECT_FALSE(readsByTheKey(before.at("header by key"), "REQUISICAO"))
        << before.at("header by key");

    // A storekeeper may not upgrade, and the module refuses the older server.
    const ToolRun almox =
        tool({QStringLiteral("--user"), QStringLiteral("ALMOX1"), QStringLiteral("query"),
              db->connectionString(), QStringLiteral("select 1 from dual")});
    EXPECT_NE(almox.code, 0);
    EXPECT_NE(almox.err.indexOf(QStringLiteral("only the suite's owner")), -1)
        << almox.err.toStdString();

    // A year with a fraction cannot be kept: the upgrade stops, naming it, and changes nothing.
    owner.run("UPDATE \"TAVRO_MAT\".\"MOVIMENTO_ESTOQUE\" SET \"ANO_REQUISICAO\" = "
              "\"ANO_REQUISICAO\" + 0.5 WHERE \"ID_MOVIMENTO\" = (SELECT min(\"ID_MOVIMENTO\") "
              "FROM \"TAVRO_MAT\".\"MOVIMENTO_ESTOQUE\" WHERE \"ANO_REQUISICAO\" IS NOT NULL)");
    const ToolRun refused = tool({QStringLiteral("upgrade"), db->connectionString()});
    EXPECT_NE(refused.code, 0);
    EXPECT_NE(refused.err.indexOf(QStringLiteral("MOVIMENTO_ESTOQUE.ANO_REQUISICAO")), -1)
        << refused.err.toStdString();
    EXPECT_EQ(keyTypes(owner), "numeric\n");
    EXPECT_NE(owner.lines("SELECT obj_description('\"TAVRO\"'::regnamespace, 'pg_namespace')")
                  .find("schema_version=5"),
              std::string::npos);
    owner.run("UPDATE \"TAVRO_MAT\".\"MOVIMENTO_ESTOQUE\" SET \"ANO_REQUISICAO\" = "
              "trunc(\"ANO_REQUISICAO\") WHERE \"ANO_REQUISICAO\" <> trunc(\"ANO_REQUISICAO\")");

    const ToolRun upgrade = tool({QStringLiteral("upgrade"), db->connectionString()});
    ASSERT_EQ(upgrade.code, 0) << upgrade.err.toStdString();
    EXPECT_NE(upgrade.err.indexOf(QStringLiteral("from schema version 5 to ")), -1)
        << upgrade.err.toStdString();
    EXPECT_EQ(keyTypes(owner), "bigint\n");
    EXPECT_EQ(books(owner), fresh);
    EXPECT_NE(owner
                  .lines("SELECT indexdef FROM pg_indexes WHERE indexname = "
                         "'IX_MOVIMENTO_REQUISICAO'")
                  .find("WHERE (\"ANO_REQUISICAO\" IS NOT NULL)"),
              std::string::npos);
    EXPECT_EQ(owner.lines("SELECT obj_description('\"TAVRO\"'::regnamespace, 'pg_namespace')"),
              suite::pg::identityComment(suite::kSchemaVersion) + "\n");
    // The functions are this program's: their year and number are whole numbers, and the
    // stock refusal has its SQLSTATE.
    EXPECT_NE(owner.lines("SELECT prosrc FROM pg_proc WHERE proname = 'tavro_mat__posta_item'")
                  .find("ERRCODE = 'TV001'"),
              std::string::npos);
    EXPECT_EQ(owner.lines("SELECT pg_get_function_identity_arguments("
                          "'\"TAVRO_MAT\".tavro_mat__trava_requisicao'::regproc)"),
              "ano bigint, numero bigint\n");
    expectKeyLookups(keyLookups(*db, ano, numero));

    // A second run has nothing to do; the module opens the server and writes through it.
    const ToolRun again = tool({QStringLiteral("upgrade"), db->connectionString()});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(again.err, QString());
    auto module = db->connect(QStringLiteral("user=ALMOX1"));
    module->execute(QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY ") +
                    QString::fromLatin1(suite_test::kTestRolePassword));
    const long long items =
        std::stoll(owner.lines("SELECT count(*) FROM \"TAVRO_MAT\".\"ITEM_REQUISICAO\" WHERE "
                               "\"ANO_REQUISICAO\" = " +
                               ano + " AND \"NUMERO_REQUISICAO\" = " + numero));
    EXPECT_EQ(module->execute(
                  QStringLiteral("UPDATE TAVRO_MAT.ITEM_REQUISICAO SET "
                                 "QUANTIDADE_REQUISITADA = QUANTIDADE_REQUISITADA "
                                 "WHERE ANO_REQUISICAO = :A AND NUMERO_REQUISICAO = "
                                 ":N"),
                  {suite_test::num("A", std::stod(ano)), suite_test::num("N", std::stod(numero))}),
              items);
}

} // namespace
