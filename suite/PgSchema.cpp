// The suite's database on a PostgreSQL server: schemas, tables, views, the sequence, the
// server functions and triggers, the trigram indexes of the word searches, the roles and the
// grants, created in one transaction.
#include "suite/Identity.h"
#include "suite/PgDdl.h"
#include "suite/PgServerObjects.h"
#include "suite/PgSql.h"
#include "suite/Postgres.h"
#include "suite/Schema.h"
#include "suite/ServerObjects.h"
#include "suite/Sqlite.h"

#include "platform/db/PgConnection.h"

#include <QString>

#include <libpq-fe.h>

#include <optional>
#include <string>
#include <vector>

namespace suite {

namespace {

// The tables the module writes; the ledger and the balances are written by the triggers
// only, with the owner's rights, and the reservations by the automatic requisitions (the module
// reads them).
const char* const kWrittenByTheModule[] = {"TAVRO_MAT.REQUISICAO", "TAVRO_MAT.ITEM_REQUISICAO"};

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// A role of the cluster, made when missing. Roles are shared by every database of the
// cluster, and another session may be making the same one: losing that race is success.
std::string ensureRoleSql(const std::string& role, const std::string& attributes) {
    return "DO $role$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = " +
           pg::literal(role) + ") THEN CREATE ROLE " + quoted(role) + " " + attributes +
           "; END IF; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $role$;";
}

// Functions a login calls before it enables the suite's role, granted to every role of the
// cluster (PUBLIC), each with its reason; nothing else of the suite is PUBLIC's.
const char* const kPublicFunctions[][2] = {
    // The statement SET ROLE runs: the server itself lets only a member of the role enable it.
    {"\"TAVRO\".tavro__set_role(text)", "SET ROLE"},
    // The connection's user and clock, as a session reads them before the role (USER, SYSDATE);
    // they read nothing of the suite's tables.
    {"\"TAVRO\".tavro__user()", "USER"},
    {"\"TAVRO\".tavro__sysdate()", "SYSDATE"},
    {"\"TAVRO\".tavro__sessao_privilegiada()", "USER"},
    {"\"TAVRO\".tavro__role_habilitada(text)", "ROLE_HABILITADA"},
    // The connection's `empresa` option sets the company when it connects; it checks the
    // caller's permission.
    {"\"TAVRO\".tavro__set_empresa(text)", "SET_EMPRESA"},
};

// Functions that write with the owner's rights: the triggers call them, nobody else.
const char* const kInternalFunctions[] = {
    "\"TAVRO_MAT\".tavro_mat__posta_item(bigint, bigint, bigint, bigint, numeric, timestamp, "
    "numeric)",
    "\"TAVRO_MAT\".tavro_mat__estorna_item(bigint, bigint, bigint)",
    "\"TAVRO_MAT\".tavro_mat__trava_requisicao(bigint, bigint)",
    "\"TAVRO_FIS\".tavro_fis__falha_ctb_online(numeric, timestamp, numeric, numeric, bigint, "
    "numeric)",
};

} // namespace

std::string pg::grantsSql() {
    const std::string user = quoted(kPgUserRole);
    std::string sql;
    // Schema TAVRO holds the functions a session calls before it enables the role; its tables
    // still need the role's grants. DUAL answers `select USER from dual` before the role.
    sql += "GRANT USAGE ON SCHEMA \"TAVRO\" TO PUBLIC;\n";
    sql += "GRANT SELECT ON \"TAVRO\".\"DUAL\" TO PUBLIC;\n";
    for (const char* schema : pg::kSuiteSchemas) {
        sql += "GRANT USAGE ON SCHEMA " + quoted(schema) + " TO " + user + ";\n";
        sql += "GRANT SELECT ON ALL TABLES IN SCHEMA " + quoted(schema) + " TO " + user + ";\n";
        // The server grants EXECUTE on a new function to PUBLIC: the suite's go to the role.
        sql += "REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA " + quoted(schema) + " FROM PUBLIC;\n";
        sql += "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA " + quoted(schema) + " TO " + user + ";\n";
    }
    for (const auto& [function, reason] : kPublicFunctions)
        sql += "GRANT EXECUTE ON FUNCTION " + std::string(function) + " TO PUBLIC; -- " + reason +
               "\n";
    for (const char* function : kInternalFunctions)
        sql += "REVOKE EXECUTE ON FUNCTION " + std::string(function) + " FROM " + user + ";\n";
    // The role passwords are read by nobody but the owner.
    sql += "REVOKE ALL ON \"TAVRO\".\"ROLE_SENHA\" FROM " + user + ";\n";
    for (const char* table : kWrittenByTheModule)
        sql += "GRANT INSERT, UPDATE, DELETE ON " + pg::engineName(table) + " TO " + user + ";\n";
    return sql;
}

void pg::createProgramObjects(db::PgConnection& c) {
    pg::run(c, pg::serverFunctionsSql());
    pg::run(c, pg::ledgerSql());
    pg::run(c, pg::rulesSql());
    for (const std::string& st : pg::translateDdl(viewDefinitions(), pg::Names::Schemas))
        pg::run(c, st);
}

namespace {

std::string trigramIndexesSql() {
    std::string sql;
    // Each answers a search for a word anywhere in the name without reading the table.
    for (const auto& [table, column] : searchedColumns()) {
        const std::string t = table;
        sql += "CREATE INDEX " +
               quoted("IX_" + t.substr(t.find('.') + 1) + "_" + column + "_TRGM") + " ON " +
               pg::engineName(t) + " USING gin (" + quoted(column) + " public.gin_trgm_ops);\n";
    }
    return sql;
}

} // namespace

bool hasPgSchema(db::PgConnection& c) {
    return pg::query(c,
                     "SELECT 1 FROM pg_catalog.pg_class k JOIN pg_catalog.pg_namespace n ON "
                     "n.oid = k.relnamespace WHERE n.nspname = 'TAVRO_MAT' AND k.relname = "
                     "'MATERIAL'",
                     {})
        .has_value();
}

void createPgDatabase(db::PgConnection& c) {
    if (hasPgSchema(c))
        throw SuiteError("the database already holds the suite's schemas");
    const bool own = !c.inTransaction();
    if (own)
        pg::run(c, "BEGIN");
    else
        pg::run(c, "SAVEPOINT tavro_suite_schema");
    try {
        pg::run(c, ensureRoleSql(kPgOwnerRole, "NOLOGIN"));
        pg::run(c, ensureRoleSql(kPgUserRole, "NOLOGIN"));
        pg::run(c, "CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public; "
                   "CREATE EXTENSION IF NOT EXISTS pgcrypto SCHEMA public");
        // Every object belongs to the owner role, whoever creates the suite.
        for (const char* schema : pg::kSuiteSchemas)
            pg::run(c,
                    "CREATE SCHEMA " + quoted(schema) + " AUTHORIZATION " + quoted(kPgOwnerRole));
        pg::run(c, "SET LOCAL ROLE " + quoted(kPgOwnerRole));
        for (const std::string& st : pg::translateDdl(tableDefinitions(), pg::Names::Schemas))
            pg::run(c, st);
        for (const std::string& seq : sequenceNames())
            pg::run(c, "CREATE SEQUENCE " + pg::engineName(seq));
        pg::run(c, trigramIndexesSql());
        pg::createProgramObjects(c);
        pg::run(c, "COMMENT ON SCHEMA \"TAVRO\" IS " +
                       pg::literal(pg::identityComment(kSchemaVersion)));
        pg::run(c, "RESET ROLE");
        pg::run(c, pg::grantsSql());
        if (own)
            pg::run(c, "COMMIT");
        else
            pg::run(c, "RELEASE SAVEPOINT tavro_suite_schema");
    } catch (...) {
        if (own)
            pg::runQuietly(c, "ROLLBACK");
        else
            pg::runQuietly(c, "ROLLBACK TO SAVEPOINT tavro_suite_schema; RELEASE SAVEPOINT "
                              "tavro_suite_schema");
        throw;
    }
    // The connection becomes a suite session as any other.
    attachPg(c);
}

void createPgUser(db::PgConnection& c, const std::string& user,
                  const std::optional<std::string>& password) {
    const std::string name = QString::fromStdString(user).trimmed().toUpper().toStdString();
    if (name.empty())
        throw SuiteError("a suite user needs a name");
    // NOINHERIT: the login holds none of the role's rights until SET ROLE enables it.
    pg::run(c, ensureRoleSql(name, "LOGIN NOINHERIT"));
    pg::run(c, "DO $grant$ BEGIN GRANT " + quoted(kPgUserRole) + " TO " + quoted(name) +
                   "; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $grant$");
    if (password)
        setPgLoginPassword(c, name, *password);
}

void setPgLoginPassword(db::PgConnection& c, const std::string& user, const std::string& password) {
    if (password.empty())
        throw SuiteError("a login's password may not be empty");
    const std::string name = QString::fromStdString(user).trimmed().toUpper().toStdString();
    // The client computes the SCRAM verifier (salted, iterated): the statement, which the
    // server may log, holds the verifier and never the password.
    char* verifier =
        PQencryptPasswordConn(c.handle(), password.c_str(), name.c_str(), "scram-sha-256");
    if (verifier == nullptr)
        throw SuiteError(std::string("cannot encrypt the password: ") + PQerrorMessage(c.handle()));
    const std::string text = verifier;
    PQfreemem(verifier);
    pg::run(c, "ALTER ROLE " + quoted(name) + " PASSWORD " + pg::literal(text));
}

} // namespace suite
