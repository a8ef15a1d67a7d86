// The server as the security boundary: a storekeeper with a SQL client (a raw libpq session
// under his own login, as psql would be) tries each way around the module's rules, with and
// without the suite's role; the server refuses and nothing changes. Then the serve/item race:
// two storekeepers' sessions on one requisition in every order, the ledger compared with the
// served items after each.

#include "tests/suite/PgScratchDatabase.h"
#include "tests/suite/SuiteFixture.h"
#include "tests/support/PgSuiteDatabase.h"

#include "platform/db/PgConnection.h"
#include "suite/Demo.h"
#include "suite/PgSql.h"
#include "suite/Postgres.h"
#include "suite/Suite.h"

#include <QDate>
#include <QFile>
#include <QString>

#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using suite_test::PgSuiteDatabase;

// A session of a login, straight on libpq: what a storekeeper's own SQL client sends.
class RawSession {
public:
    // PQconnectdb blocks until the login succeeds or fails and reports a failure only through
    // PQstatus, which is why the body tests it and throws with the server's text.
    explicit RawSession(const QString& url) : conn_(PQconnectdb(url.toUtf8().constData())) {
        if (PQstatus(conn_) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn_));
    }
    ~RawSession() { PQfinish(conn_); }
    // The session owns its PGconn. A copy would call PQfinish on the same connection a second
    // time.
    RawSession(const RawSession&) = delete;
    RawSession& operator=(const RawSession&) = delete;

    // The server's error, empty when the statement ran; the first value in `value`.
    std::string run(const std::string& sql, std::string* value = nullptr) {
        // PQexec blocks until the statement ends, so a statement that has to wait for another
        // session's lock must go through send() and finish() instead. Outside an explicit BEGIN
        // each call commits on its own, so other sessions see its effect at once.
        PGresult* r = PQexec(conn_, sql.c_str());
        const auto status = PQresultStatus(r);
        std::string error;
        // These two statuses are success: COMMAND_OK for statements without rows, TUPLES_OK for
        // queries. `value` is left as it was on an error or an empty result, so a caller has to
        // initialise it.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            error = PQresultErrorMessage(r);
        else if (value && PQntuples(r) > 0)
            *value = PQgetvalue(r, 0, 0);
        // PQgetvalue and PQresultErrorMessage point into the result, so both texts are copied into
        // strings before it is freed here.
        PQclear(r);
        return error;
    }
    // Returns as soon as the statement is handed over. The ASSERT needs a void function and ends
    // only this helper, not the test that called it.
    void send(const std::string& sql) { ASSERT_EQ(PQsendQuery(conn_, sql.c_str()), 1); }
    // The outcome of what send() started.
    std::string finish() {
        std::string error;
        // libpq signals the end of a sent query with a null result, and only then will it accept
        // another send. The loop therefore drains everything, keeping the last error seen.
        while (PGresult* r = PQgetResult(conn_)) {
            const auto status = PQresultStatus(r);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
                error = PQresultErrorMessage(r);
            PQclear(r);
        }
        return error;
    }
    // Whether what send() started has its outcome, so that finish() would not wait.
    bool done() {
        // PQisBusy looks only at what libpq has already read. Without PQconsumeInput taking in the
        // socket's data first, it could go on answering busy after the server had finished.
        PQconsumeInput(conn_);
        return PQisBusy(conn_) == 0;
    }
    // The id of the server process behind this session, the same number that pg_stat_activity
    // lists under pid.
    int pid() const { return PQbackendPID(conn_); }

private:
    PGconn* conn_;
};

// Each test gets a database of its own with the demo data. `admin` prepares rows and observes
// results, while the storekeepers' statements go through separate RawSessions built from login(),
// so an observation never depends on the rights under test.
class PgBoundary : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp keeps GoogleTest from running the test body, so `db` and `admin`
        // are not used while they are still null.
        SKIP_WITHOUT_PG_SUITE();
        db = std::make_unique<PgSuiteDatabase>();
        admin = db->connect();
        suite::loadDemo(pg(), QDate::currentDate());
    }
    // The suite::pg helpers are called with the concrete PostgreSQL connection. The cast to a
    // reference throws std::bad_cast if the connection is of another kind.
    db::PgConnection& pg() { return dynamic_cast<db::PgConnection&>(*admin); }
    // A missing value comes back as an empty string, so tests that build later statements from a
    // result assert first that it is not empty.
    std::string value(const std::string& sql) {
        return suite::pg::query(pg(), sql, {}).value_or("");
    }
    QString login(const char* user) const {
        return db->connectionString(QStringLiteral("user=") + QString::fromLatin1(user));
    }
    // Everything a bypass could change, in one line.
    std::string books() {
        // The sequence's last_value belongs here because a number drawn from a sequence is not
        // given back on rollback: a refused draw must leave even that unchanged. The sums and
        // latest dates catch rewritten values that a row count alone would miss.
        return value(
            "SELECT concat_ws('|', (SELECT sum(\"QUANTIDADE\") FROM \"TAVRO_MAT\".\"ESTOQUE\"), "
            "(SELECT count(*) || '/' || sum(\"QUANTIDADE\") || '/' || max(\"DATA\") FROM "
            "\"TAVRO_MAT\".\"MOVIMENTO_ESTOQUE\"), (SELECT count(*) || '/' || sum(\"ATENDIDA\") "
            "FROM \"TAVRO_MAT\".\"REQUISICAO\"), (SELECT count(*) || '/' || "
            "sum(\"QUANTIDADE_RETIRADA\") || '/' || sum(\"VALOR_UNITARIO\") || '/' || "
            "sum(\"REQUISICAO_VALOR\") || '/' || max(\"DATA_ATENDIMENTO\") FROM "
            "\"TAVRO_MAT\".\"ITEM_REQUISICAO\"), (SELECT last_value FROM "
            "\"TAVRO_MAT\".\"SQ_NUMERO_REQUISICAO\"))");
    }
    std::unique_ptr<PgSuiteDatabase> db;
    // Declared after `db` so that it is destroyed first: the connection closes before the database
    // object goes away.
    std::unique_ptr<db::Connection> admin;
};

TEST_F(PgBoundary, EveryBypassOfTheModuleIsRefusedByTheServer) {
    // The result has the form "2025,7", which fits unchanged into a row comparison such as (year,
    // number) = (2025,7). The EXISTS makes sure the requisition has items, so the later updates
    // and the delete have rows to act on.
    const std::string served = value(
        "SELECT \"ANO_REQUISICAO\" || ',' || \"NUMERO_REQUISICAO\" FROM "
        "\"TAVRO_MAT\".\"REQUISICAO\" WHERE \"ATENDIDA\" = 1 AND \"CODIGO_EMPRESA\" = 1 "
        "AND EXISTS (SELECT 1 FROM \"TAVRO_MAT\".\"ITEM_REQUISICAO\" i WHERE "
        "i.\"ANO_REQUISICAO\" = \"REQUISICAO\".\"ANO_REQUISICAO\" AND i.\"NUMERO_REQUISICAO\" = "
        "\"REQUISICAO\".\"NUMERO_REQUISICAO\") ORDER BY 1 LIMIT 1");
    const std::string ofCompany3 =
        value("SELECT \"ANO_REQUISICAO\" || ',' || \"NUMERO_REQUISICAO\" FROM "
              "\"TAVRO_MAT\".\"REQUISICAO\" WHERE \"CODIGO_EMPRESA\" = 3 ORDER BY 1 LIMIT 1");
    // An empty key would turn the statements below into syntax errors, and a syntax error would
    // pass for a refusal in the runs without the role.
    ASSERT_FALSE(served.empty());
    ASSERT_FALSE(ofCompany3.empty());
    // A served requisition of company 1 without items, for the issues tried.
    suite::pg::run(pg(), "INSERT INTO \"TAVRO_MAT\".\"REQUISICAO\" (\"ANO_REQUISICAO\", "
                         "\"NUMERO_REQUISICAO\", \"DATA\", \"ATENDIDA\", \"CODIGO_EMPRESA\") "
                         "VALUES (2098, 1, now(), 1, 1)");
    // Written as two select-list expressions, since issue() splices it into a SELECT.
    const std::string empty = "2098, 1";
    const std::string key = "(\"ANO_REQUISICAO\", \"NUMERO_REQUISICAO\") = (" + served + ")";
    const std::string warehouseOf1 = "(SELECT min(\"CODIGO_ALMOXARIFADO\") FROM "
                                     "\"TAVRO_MAT\".\"ALMOXARIFADO\" WHERE \"CODIGO_EMPRESA\" = 1)";
    // Uses INSERT ... SELECT with the arguments as SQL text, so the warehouse may be a subquery.
    // issue(empty, 1011, stockOf + "1011)") selects 2098, 1, 1011, the lowest warehouse stocking
    // 1011, then 2, 2, 2. The subquery runs in the storekeeper's session, under his own rights.
    auto issue = [&](const std::string& req, int material, const std::string& warehouse) {
        return "INSERT INTO \"TAVRO_MAT\".\"ITEM_REQUISICAO\" (\"ANO_REQUISICAO\", "
               "\"NUMERO_REQUISICAO\", \"CODIGO_MATERIAL\", \"CODIGO_ALMOXARIFADO\", "
               "\"QUANTIDADE_REQUISITADA\", \"QUANTIDADE_APROVADA\", \"QUANTIDADE_RETIRADA\") "
               "SELECT " +
               req + ", " + std::to_string(material) + ", " + warehouse + ", 2, 2, 2";
    };
    // Left open on purpose: the caller appends the material and the closing parenthesis, as in
    // stockOf + "1005)".
    const std::string stockOf = "(SELECT min(\"CODIGO_ALMOXARIFADO\") FROM "
                                "\"TAVRO_MAT\".\"ESTOQUE\" WHERE \"CODIGO_MATERIAL\" = ";

    // One attempt, filled in by position. `says` comes last with a default, so cases that expect
    // no particular wording for the user can leave it out; an empty text is found in any string,
    // which makes that check pass.
    struct Case {
        const char* what;
        const char* user;
        std::string before; // run first in the session (its outcome does not matter)
        std::string bypass;
        const char* refusal;   // in the server's text when the role is enabled; "" = any
        bool readsNothing;     // a read: allowed, but it returns nothing of another company
        const char* says = ""; // what tavro.pkg_erro.mensagem_erro tells the storekeeper
    };
    // Each user is chosen for the one right he lacks, and the refusal text pins down which rule
    // stopped him. A new case needs a refusal specific to its rule, otherwise an unrelated error
    // would satisfy it.
    const std::vector<Case> cases = {
        {"a blocked material into a served requisition", "ALMOX1", "",
         issue(empty, 1011, stockOf + "1011)"), "MATERIAL_BLOQUEADO", false,
         "Não é possível realizar esta operação com um material bloqueado !"},
        {"a material outside the user's groups", "ALMOX2", "",
         issue(empty, 1005, stockOf + "1005)"), "GRUPO_NAO_PERMITIDO", false,
         "Operação não permitida. O usuário atual não possui permissão de requisitar este produto "
         "!"},
        {"an insert without the insert right", "ANAPAULA", "",
         issue(empty, 1009, stockOf + "1009)"), "SEM_DIREITO_INCLUIR", false,
         "não tem permissão para incluir registros."},
        {"a served requisition deleted without the delete right", "ALMOX2", "",
         "DELETE FROM \"TAVRO_MAT\".\"REQUISICAO\" WHERE " + key, "SEM_DIREITO_EXCLUIR", false,
         "não tem permissão para excluir registros."},
        {"issued quantities zeroed without the update right", "ALMOX2", "",
         "UPDATE \"TAVRO_MAT\".\"ITEM_REQUISICAO\" SET \"QUANTIDADE_RETIRADA\" = 0",
         "SEM_DIREITO_ALTERAR", false, "não tem permissão para alterar registros."},
        {"the requisitions of a company not permitted", "ALMOX3", "",
         "SELECT count(*) FROM \"TAVRO_MAT\".\"REQUISICAO\" WHERE \"CODIGO_EMPRESA\" = 1", "",
         true},
        {"an issue from a warehouse of a company not permitted", "ALMOX3", "",
         issue(ofCompany3, 1014, warehouseOf1), "EMPRESA_NAO_PERMITIDA", false,
         "não tem permissão na empresa 1."},
        {"SET_EMPRESA to a company not permitted", "ALMOX3", "",
         "SELECT \"TAVRO\".tavro__set_empresa('1')", "EMPRESA_NAO_PERMITIDA", false,
         "não tem permissão na empresa 1."},
        {"the company setting written by hand", "ALMOX3", "SET tavro.empresa = '1'",
         "SELECT \"TAVRO\".tavro__get_empresa()", "EMPRESA_NAO_PERMITIDA", false,
         "não tem permissão na empresa 1."},
        {"a served requisition made unserved", "ALMOX1", "",
         "UPDATE \"TAVRO_MAT\".\"REQUISICAO\" SET \"ATENDIDA\" = 0 WHERE " + key,
         "REQUISICAO_ATENDIDA", false, "uma requisição atendida não volta a ser não atendida."},
        {"the ledger written directly", "ALMOX1", "",
         "UPDATE \"TAVRO_MAT\".\"ESTOQUE\" SET \"QUANTIDADE\" = 1000", "permission denied", false},
        {"the posting called directly", "ALMOX1", "",
         "SELECT \"TAVRO_MAT\".tavro_mat__posta_item(2026, 1, 1001, 1, -100, NULL, NULL)",
         "permission denied", false},
        {"a requisition number drawn without the insert right", "ANAPAULA", "",
         "SELECT \"TAVRO\".tavro__nextval('TAVRO_MAT.SQ_NUMERO_REQUISICAO')", "SEM_DIREITO_INCLUIR",
         false},
        {"the right flags' function asked for another column", "ALMOX2", "",
         "SELECT \"TAVRO\".tavro__usuario_flag('NOME')", "direito desconhecido", false},
        {"the reservations written", "ALMOX1", "",
         "DELETE FROM \"TAVRO_MAT\".\"REQUISICAO_RESERVADO\"", "permission denied", false},
    };
    // Taken after the 2098 requisition is inserted, because books() counts requisitions and would
    // otherwise differ from the start in every case.
    const std::string start = books();
    for (const Case& c : cases) {
        // Without the role the bare login must be refused whatever it tries, reads included. With
        // the role the ordinary grants apply, so the refusal has to come from the specific rule
        // and its text is checked.
        for (const bool withRole : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (withRole ? ", with the role" : ", without it"));
            // A new session per attempt, so that neither the role nor a setting made by `before`
            // carries over to the next one.
            RawSession s(login(c.user));
            if (withRole) {
                ASSERT_EQ(s.run("SET ROLE \"TAVRO_USER\""), "");
            }
            if (!c.before.empty())
                s.run(c.before);
            std::string answer;
            const std::string error = s.run(c.bypass, &answer);
            // Row filtering hides rows without raising an error, so success here is a count of "0"
            // and not a refusal.
            if (c.readsNothing && withRole) {
                EXPECT_EQ(error, "");
                EXPECT_EQ(answer, "0");
            } else {
                EXPECT_NE(error, "") << "the server allowed it";
                if (withRole) {
                    // find() returns 0 for an empty refusal, so such a case accepts any error.
                    EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
                    // The raw server error is turned into the storekeeper's message over the admin
                    // connection. It is quoted as a literal because server messages may themselves
                    // contain quotes.
                    const std::string said = value("SELECT \"TAVRO\".tavro__mensagem_erro(" +
                                                   suite::pg::literal(error) + ")");
                    EXPECT_NE(said.find(c.says), std::string::npos) << said;
                }
            }
            // Nothing of the user's own row comes back in an error.
            EXPECT_EQ(error.find("MARIA"), std::string::npos) << error;
            // Read through the admin connection, which sees committed data only. The attempt ran
            // in its own transaction, so anything it had managed to write would show here.
            EXPECT_EQ(books(), start);
        }
    }

    // Values the module derives are the server's, whatever the client sends.
    for (const std::string& overwrite :
         {std::string("UPDATE \"TAVRO_MAT\".\"ITEM_REQUISICAO\" SET \"VALOR_UNITARIO\" = 0.01, "
                      "\"REQUISICAO_VALOR\" = 0.01 WHERE ") +
              key,
          std::string("UPDATE \"TAVRO_MAT\".\"ITEM_REQUISICAO\" SET \"DATA_ATENDIMENTO\" = "
                      "'2016-01-01' WHERE ") +
              key}) {
        SCOPED_TRACE(overwrite);
        RawSession s(login("ALMOX1"));
        ASSERT_EQ(s.run("SET ROLE \"TAVRO_USER\""), "");
        // These updates succeed instead of being refused. What is checked is that the written
        // columns keep their values, which books() shows through the sums of the two value columns
        // and the latest service date.
        EXPECT_EQ(s.run(overwrite), "");
        EXPECT_EQ(books(), start);
    }
    // A storekeeper cannot move the server's clock: a reversal is dated today.
    {
        // This block has to stay last: the delete is permitted and reverses stock, so books() no
        // longer equals `start` afterwards.
        RawSession s(login("ALMOX1"));
        ASSERT_EQ(s.run("SET ROLE \"TAVRO_USER\""), "");
        // The outcome is ignored because either will do: whether the setting is refused or merely
        // has no effect, the reversal's date decides.
        s.run("SET tavro.clock_offset = '-315360000'");
        ASSERT_EQ(s.run("DELETE FROM \"TAVRO_MAT\".\"REQUISICAO\" WHERE " + key), "");
        // Counts reversal entries of this requisition dated more than a day back, by the admin
        // session's clock. The one-day margin keeps a run around midnight from mattering.
        EXPECT_EQ(value("SELECT count(*) FROM \"TAVRO_MAT\".\"MOVIMENTO_ESTOQUE\" WHERE \"DATA\" < "
                        "now() - interval '1 day' AND \"DOCUMENTO\" = 'ESTORNO' AND "
                        "\"ANO_REQUISICAO\" || ',' || \"NUMERO_REQUISICAO\" = '" +
                        served + "'"),
                  "0");
    }
}

// Serving a requisition and writing one of its items, from two sessions, in both orders: the
// second waits for the first's commit, and the ledger equals what the served items say.
TEST_F(PgBoundary, ServingAndItemWritesSerialiseInEveryOrder) {
    // Yields "material,warehouse". The six rounds below leave a net issue of 16 of this material
    // (3 and 3 for insert, none for delete, 5 and 5 for update), so a stock of at least 100 cannot
    // run short. Blocked materials are left out because their items would be refused.
    const std::string material = value(
        "SELECT e.\"CODIGO_MATERIAL\" || ',' || e.\"CODIGO_ALMOXARIFADO\" FROM "
        "\"TAVRO_MAT\".\"ESTOQUE\" e JOIN \"TAVRO_MAT\".\"ALMOXARIFADO\" a ON "
        "a.\"CODIGO_ALMOXARIFADO\" = e.\"CODIGO_ALMOXARIFADO\" WHERE a.\"CODIGO_EMPRESA\" = 1 AND "
        "e.\"QUANTIDADE\" >= 100 AND \"TAVRO\".tavro__verifica_bloqueio(e.\"CODIGO_MATERIAL\", "
        "'M') "
        "= 'D' ORDER BY e.\"QUANTIDADE\" DESC LIMIT 2");
    // Another material from the same warehouse, for the insert rounds, where the requisition
    // already holds an item of the first one. From "1001,2" the two substr calls take "2" after
    // the comma and "1001" before it.
    const std::string second =
        value("SELECT e.\"CODIGO_MATERIAL\" FROM \"TAVRO_MAT\".\"ESTOQUE\" e WHERE "
              "e.\"QUANTIDADE\" >= 100 AND e.\"CODIGO_ALMOXARIFADO\" = " +
              material.substr(material.find(',') + 1) + " AND e.\"CODIGO_MATERIAL\" <> " +
              material.substr(0, material.find(',')) +
              " AND \"TAVRO\".tavro__verifica_bloqueio(e.\"CODIGO_MATERIAL\", 'M') = 'D' LIMIT 1");
    ASSERT_FALSE(material.empty());
    ASSERT_FALSE(second.empty());
    const std::string warehouse = material.substr(material.find(',') + 1);
    const std::string first = material.substr(0, material.find(','));
    // A movement type whose operation is 'S', the one the ledger comparison below counts as
    // positive.
    const std::string type = value("SELECT min(\"CODIGO_TIPO_MOVIMENTACAO\") FROM "
                                   "\"TAVRO_MAT\".\"TIPO_MOVIMENTACAO\" WHERE \"OPERACAO\" = 'S'");

    // Every item starts with 3 requested, approved and withdrawn. The warehouse is captured, so
    // only the requisition and the material vary.
    auto item = [&](int number, const std::string& m) {
        return "INSERT INTO \"TAVRO_MAT\".\"ITEM_REQUISICAO\" (\"ANO_REQUISICAO\", "
               "\"NUMERO_REQUISICAO\", \"CODIGO_MATERIAL\", \"CODIGO_ALMOXARIFADO\", "
               "\"QUANTIDADE_REQUISITADA\", \"QUANTIDADE_APROVADA\", \"QUANTIDADE_RETIRADA\") "
               "VALUES (2099, " +
               std::to_string(number) + ", " + m + ", " + warehouse + ", 3, 3, 3)";
    };
    // Shared by the requisition, its items and the ledger, which all carry these two key columns.
    // The leading space lets it be appended directly to a table name.
    auto where = [](int number) {
        return " WHERE \"ANO_REQUISICAO\" = 2099 AND \"NUMERO_REQUISICAO\" = " +
               std::to_string(number);
    };
    int number = 0;
    for (const char* write : {"insert", "delete", "update"}) {
        for (const bool serveFirst : {true, false}) {
            // Each round has its own requisition, 1 to 6, so what one round leaves in the ledger
            // cannot enter the next one's comparison.
            ++number;
            SCOPED_TRACE(std::string(write) + (serveFirst ? " after serving" : " before serving"));
            suite::pg::run(pg(),
                           "INSERT INTO \"TAVRO_MAT\".\"REQUISICAO\" (\"ANO_REQUISICAO\", "
                           "\"NUMERO_REQUISICAO\", \"DATA\", \"ATENDIDA\", "
                           "\"CODIGO_EMPRESA\", \"CODIGO_TIPO_MOVIMENTACAO\") VALUES (2099, " +
                               std::to_string(number) + ", now(), 0, 1, " + type + ")");
            // The requisition is still unserved when this item goes in, and both rows are
            // committed before the two sessions start.
            suite::pg::run(pg(), item(number, first));
            // Both orders of a write must end alike. Insert leaves two served items of 3 each,
            // delete leaves none, so both sides of the comparison are empty strings, and update
            // leaves 5, whether the ledger took 5 at once or 3 and then a correction.
            const std::string itemWrite =
                std::string(write) == "insert" ? item(number, second)
                : std::string(write) == "delete"
                    ? "DELETE FROM \"TAVRO_MAT\".\"ITEM_REQUISICAO\"" + where(number)
                    : "UPDATE \"TAVRO_MAT\".\"ITEM_REQUISICAO\" SET "
                      "\"QUANTIDADE_DIGITADA_RET\" = 5, \"QUANTIDADE_RETIRADA\" = 5" +
                          where(number);
            const std::string serve =
                "UPDATE \"TAVRO_MAT\".\"REQUISICAO\" SET \"ATENDIDA\" = 1" + where(number);

            RawSession a(login("ALMOX1"));
            RawSession b(login("ALMOX1"));
            // The explicit BEGIN keeps a session's locks until its COMMIT. If each statement
            // committed on its own, the first would release its locks at once and the second would
            // have nothing to wait for.
            for (RawSession* s : {&a, &b}) {
                ASSERT_EQ(s->run("SET ROLE \"TAVRO_USER\""), "");
                ASSERT_EQ(s->run("BEGIN"), "");
            }
            // `a` always serves and `b` always writes the item; only which of them goes first
            // changes.
            RawSession& firstSession = serveFirst ? a : b;
            RawSession& waiting = serveFirst ? b : a;
            ASSERT_EQ(firstSession.run(serveFirst ? serve : itemWrite), "");
            // Sent without waiting for the answer: a blocking call would hang this thread before
            // it reached the COMMIT that lets the statement go on.
            waiting.send(serveFirst ? itemWrite : serve);
            // The second waits on the first's lock (the server says so), then goes on once the
            // first commits.
            const std::string waits = "SELECT count(*) FROM pg_stat_activity WHERE pid = " +
                                      std::to_string(waiting.pid()) +
                                      " AND wait_event_type = 'Lock'";
            // Until the server shows the wait or the statement has ended without one: right
            // after the send the server may not have started it yet.
            bool waited = false;
            // Ends in one of two ways: the server reports the lock wait, leaving `waited` true, or
            // the statement finishes without one, leaving it false. Each turn makes a round trip
            // on the admin connection, since the waiting session cannot take a query of its own.
            while (!(waited = value(waits) == "1") && !waiting.done()) {
            }
            EXPECT_TRUE(waited) << "the second session did not wait for the first";
            ASSERT_EQ(firstSession.run("COMMIT"), "");
            // The outcome must be read before the next run(): PQexec discards pending results, and
            // a COMMIT in a failed transaction rolls back without reporting an error, so a failed
            // write would go unnoticed.
            ASSERT_EQ(waiting.finish(), "");
            ASSERT_EQ(waiting.run("COMMIT"), "");

            // The ledger's net issue per material equals the served items' quantities.
            EXPECT_EQ(
                value(
                    "SELECT coalesce(string_agg(m || ':' || q, ' ' ORDER BY m), '') FROM "
                    "(SELECT \"CODIGO_MATERIAL\" m, trim_scale(sum(CASE \"OPERACAO\" WHEN 'S' THEN "
                    "\"QUANTIDADE\" ELSE -\"QUANTIDADE\" END)) q FROM "
                    "\"TAVRO_MAT\".\"MOVIMENTO_ESTOQUE\"" +
                    where(number) +
                    " GROUP BY 1 HAVING sum(CASE \"OPERACAO\" WHEN 'S' THEN "
                    "\"QUANTIDADE\" ELSE -\"QUANTIDADE\" END) <> 0) x"),
                value("SELECT coalesce(string_agg(i.\"CODIGO_MATERIAL\" || ':' || "
                      "trim_scale(i.\"QUANTIDADE_RETIRADA\"), ' ' ORDER BY i.\"CODIGO_MATERIAL\"), "
                      "'') "
                      "FROM \"TAVRO_MAT\".\"ITEM_REQUISICAO\" i JOIN "
                      "\"TAVRO_MAT\".\"REQUISICAO\" r USING (\"ANO_REQUISICAO\", "
                      "\"NUMERO_REQUISICAO\") WHERE r.\"ATENDIDA\" = 1 AND "
                      "i.\"QUANTIDADE_RETIRADA\" > 0 AND i.\"ANO_REQUISICAO\" = 2099 AND "
                      "i.\"NUMERO_REQUISICAO\" = " +
                      std::to_string(number)));
        }
    }
}

// With every statement logged, neither a session that enables the role as the host does nor
// tavro-db demo leaves a password in the server's log: the role password never leaves the
// client, the logins' passwords reach the server as SCRAM verifiers.
TEST(PgLog, NoPasswordReachesTheServerLog) {
    PG_SKIP_WITHOUT_SERVER();
    suite_test::PgScratchDatabase scratch;
    RawSession admin(suite_test::pgTestServer());
    std::string dataDirectory;
    ASSERT_EQ(admin.run("SHOW data_directory", &dataDirectory), "");
    // scripts/pg-cluster logs beside the data folder.
    QFile log(QString::fromStdString(dataDirectory) + QStringLiteral("/../server.log"));
    if (!log.exists())
        GTEST_SKIP() << "the server's log is not where scripts/pg-cluster writes it";
    // Splitting at slashes puts scheme, an empty field and host in fields 0 to 2, so field 3
    // onwards is "name?options"; cutting at the question mark leaves the name.
    const std::string database =
        scratch.url().section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0).toStdString();
    // A database-level setting applies to sessions opened afterwards, so it must come before the
    // tool and the host session connect. It leaves the server's other databases as they are.
    ASSERT_EQ(admin.run("ALTER DATABASE \"" + database + "\" SET log_statement = 'all'"), "");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Starts at the current end of the log, so readAll() below returns only what is written from
    // here on and older entries cannot affect the result.
    log.seek(log.size());

    const QByteArray rolePassword = "Cofre.Fechado-77";
    // The tool reads the role password from the first line and then one "login password" pair per
    // line. Standard input keeps them out of the command line as well.
    QByteArray input = rolePassword + '\n';
    for (const char* name : suite_test::kTestLogins)
        input += QByteArray(name) + ' ' + suite_test::kTestLoginPassword + '\n';
    suite_test::ToolRun demo{};
    // Logins belong to the whole server, not to one database, so the run that sets their passwords
    // goes inside the lock. The result is carried out by reference because an ASSERT inside the
    // lambda would end only the lambda.
    PgSuiteDatabase::withLoginsLocked([&] {
        demo = suite_test::tool({QStringLiteral("--role-password-stdin"),
                                 QStringLiteral("--login-passwords-stdin"), QStringLiteral("demo"),
                                 scratch.url()},
                                input);
    });
    ASSERT_EQ(demo.code, 0) << demo.err.toStdString();

    // The host's session: the login's password, then SET ROLE with the role password.
    suite::install();
    // Appended with '&', which relies on the scratch URL already having a '?' part.
    const QString url = scratch.url() + QStringLiteral("&user=ANAPAULA&password=") +
                        QString::fromLatin1(suite_test::kTestLoginPassword);
    {
        auto c = db::Connection::open(url);
        // This is Oracle's syntax, which PostgreSQL would not parse itself, so the connection has
        // to translate it. The tavro__set_role check below confirms which call reached the server.
        c->execute(QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY \"") +
                   QString::fromLatin1(rolePassword) + QStringLiteral("\""));
        // Shows that the session works and that USER still names the login, not the role just
        // enabled.
        auto cursor = c->query(QStringLiteral("SELECT USER FROM DUAL"));
        std::vector<QVariant> row;
        ASSERT_TRUE(cursor->fetch(row));
        EXPECT_EQ(row.at(0).toString(), QStringLiteral("ANAPAULA"));
    }
    // The statements were logged (the log is the one the server writes to).
    const QByteArray written = log.readAll();
    // Without this check an empty or wrong log would pass the search for passwords below, having
    // nothing in it to find.
    EXPECT_TRUE(written.contains("tavro__set_role")) << "no statement of the session was logged";
    for (const QByteArray& secret : {rolePassword, QByteArray(suite_test::kTestLoginPassword)}) {
        const qsizetype at = written.indexOf(secret);
        // On a hit the message shows up to 200 bytes before the match and 400 in all, enough to
        // identify the statement. The max keeps the start at 0 when the match is near the
        // beginning or, at -1, absent.
        EXPECT_EQ(at, -1) << secret.toStdString() << " in: "
                          << written.mid(std::max<qsizetype>(0, at - 200), 400).toStdString();
    }
}

} // namespace
