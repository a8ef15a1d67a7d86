// Bringing the suite on a PostgreSQL server of an older schema version up to the current one.
//
// The version is the comment on schema TAVRO ("application_id=... schema_version=N"). A server
// at an older version is brought up to date in one transaction, by the suite's owner or a
// superuser: the server's program objects (functions, triggers, row-level policies, views),
// which hold no data, are dropped, each step after the server's version runs in order, and
// the program objects of this program are made again with the grants, under the new version.
// A step may therefore change any column those objects name. What each version changed:
//   5 -> 6  the ledger's requisition index holds only the rows that name a requisition.
//   6 -> 7  the requisitions' year and number, the material and the warehouse codes
//           (declared NUMBER(4), NUMBER(10)) are bigint on the server wherever they are
//           stored, and so are the server functions' arguments that take them: the row-level
//           rules join on the requisition's key, and beneath a rule only an integer comparison
//           may be an index condition. The stock refusal of the ledger's posting carries
//           SQLSTATE TV001 (the functions are made again).
// Servers made before version 5 are not upgraded (their suite was made by a program too early
// for this path): the message says so, and the server is left as it is.
//
// To add a step: raise kSchemaVersion, write a function that brings a server from the version
// before to it (inside the transaction, as the owner), and add it to kSteps with what it does.

#include "suite/Identity.h"
#include "suite/PgDdl.h"
#include "suite/PgServerObjects.h"
#include "suite/PgSql.h"
#include "suite/Postgres.h"
#include "suite/Schema.h"
#include "suite/Sqlite.h"

#include "platform/db/PgConnection.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace suite {

namespace {

// The oldest server version the steps start from.
constexpr int kOldestUpgradable = 5;

std::string schemaList() {
    std::string out = "ARRAY[";
    for (const char* schema : pg::kSuiteSchemas) {
        if (out.size() > 6)
            out += ", ";
        out += pg::literal(schema);
    }
    return out + "]::name[]";
}

// A column of the current declarations whose server type is not the one the server holds.
struct Column {
    std::string table;  // Oracle name "TAVRO_MAT.REQUISICAO"
    std::string column; // "ANO_REQUISICAO"
};

// The columns declared a whole number (NUMBER(p), p up to 18) that the server still holds as
// numeric, read from the current declarations in a scratch embedded database.
std::vector<Column> numericWholeNumbers(db::PgConnection& c) {
    sqlite3* scratch = nullptr;
    if (sqlite3_open(":memory:", &scratch) != SQLITE_OK) {
        sqlite3_close(scratch);
        throw SuiteError("out of memory");
    }
    std::vector<Column> declared;
    try {
        exec(scratch, tableDefinitions());
        Statement st(scratch, "SELECT m.name, i.name, i.type FROM sqlite_schema m, "
                              "pragma_table_info(m.name) i WHERE m.type = 'table' AND "
                              "m.name LIKE '%.%' ORDER BY m.rowid, i.cid");
        while (st.step()) {
            const std::string type = st.text(2);
            const std::size_t open = type.find('(');
            if (type.rfind("NUMBER", 0) != 0 || open == std::string::npos)
                continue;
            const std::string precision = type.substr(open + 1, type.find(')') - open - 1);
            if (pg::numberType(precision) == "bigint")
                declared.push_back({st.text(0), st.text(1)});
        }
    } catch (...) {
        sqlite3_close(scratch);
        throw;
    }
    sqlite3_close(scratch);
    std::vector<Column> out;
    for (Column& col : declared) {
        const std::size_t dot = col.table.find('.');
        const auto type =
            pg::query(c,
                      "SELECT data_type FROM information_schema.columns WHERE table_schema = $1 "
                      "AND table_name = $2 AND column_name = $3",
                      {col.table.substr(0, dot), col.table.substr(dot + 1), col.column});
        if (type && *type == "numeric")
            out.push_back(std::move(col));
    }
    return out;
}

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// 5 -> 6: the ledger's requisition index made again from its declaration, which holds only the
// rows that name a requisition.
void ledgerRequisitionIndex(db::PgConnection& c) {
    for (const std::string& st : pg::translateDdl(tableDefinitions(), pg::Names::Schemas)) {
        if (st.find("CREATE INDEX \"IX_MOVIMENTO_REQUISICAO\"") == std::string::npos)
            continue;
        pg::run(c, "DROP INDEX IF EXISTS \"TAVRO_MAT\".\"IX_MOVIMENTO_REQUISICAO\"");
        pg::run(c, st);
        return;
    }
    throw SuiteError("the ledger's requisition index is not declared");
}

// 6 -> 7: the whole-number columns become bigint. A value with a fraction would be rounded
// by the change: the upgrade stops instead, naming it. The foreign keys over those columns
// are dropped and made again around the change (a key between a bigint and a numeric column
// cannot be kept); the indexes are rebuilt by the server.
void wholeNumberColumns(db::PgConnection& c) {
    const std::vector<Column> columns = numericWholeNumbers(c);
    if (columns.empty())
        return;
    std::string pairs;
    for (const Column& col : columns) {
        const std::string table = pg::engineName(col.table);
        if (pg::query(c,
                      "SELECT 1 FROM " + table + " WHERE " + quoted(col.column) + " <> trunc(" +
                          quoted(col.column) + ") LIMIT 1",
                      {}))
            throw SuiteError(col.table + "." + col.column +
                             " holds a number with a fraction, which a whole-number column "
                             "cannot keep: correct it first");
        if (!pairs.empty())
            pairs += ", ";
        // Appended piece by piece: GCC 12's optimiser warns falsely on "(" + std::string.
        pairs.append(1, '(')
            .append(pg::literal(table))
            .append("::regclass, ")
            .append(pg::literal(col.column))
            .append("::name)");
    }
    const std::string keys =
        " FROM pg_catalog.pg_constraint k WHERE k.contype = 'f' AND EXISTS (SELECT 1 FROM "
        "pg_catalog.pg_attribute a WHERE ((a.attrelid = k.conrelid AND a.attnum = ANY "
        "(k.conkey)) OR (a.attrelid = k.confrelid AND a.attnum = ANY (k.confkey))) AND "
        "(a.attrelid, a.attname) IN (VALUES " +
        pairs + "))";
    const auto add =
        pg::query(c,
                  "SELECT string_agg(format('ALTER TABLE %s ADD CONSTRAINT %I %s', "
                  "k.conrelid::regclass, k.conname, pg_catalog.pg_get_constraintdef(k.oid)), "
                  "'; ' ORDER BY k.conname)" +
                      keys,
                  {});
    const auto drop = pg::query(c,
                                "SELECT string_agg(format('ALTER TABLE %s DROP CONSTRAINT %I', "
                                "k.conrelid::regclass, k.conname), '; ' ORDER BY k.conname)" +
                                    keys,
                                {});
    if (drop)
        pg::run(c, *drop);
    // One rewrite per table, whatever number of its columns changes.
    std::vector<std::pair<std::string, std::string>> perTable;
    for (const Column& col : columns) {
        const std::string change = "ALTER COLUMN " + quoted(col.column) + " TYPE bigint USING " +
                                   quoted(col.column) + "::bigint";
        if (!perTable.empty() && perTable.back().first == col.table)
            perTable.back().second += ", " + change;
        else
            perTable.emplace_back(col.table, change);
    }
    for (const auto& [table, changes] : perTable)
        pg::run(c, "ALTER TABLE " + pg::engineName(table) + " " + changes);
    if (add)
        pg::run(c, *add);
}

struct Step {
    int version; // the version the step brings the server to
    void (*apply)(db::PgConnection&);
};

const Step kSteps[] = {
    {6, ledgerRequisitionIndex},
    {7, wholeNumberColumns},
};
static_assert(std::size(kSteps) == kSchemaVersion - kOldestUpgradable,
              "one step for each version after the oldest upgradable one");

bool privileged(db::PgConnection& c) {
    return pg::query(c,
                     "SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = session_user AND "
                     "(r.rolsuper OR pg_catalog.pg_has_role(session_user, " +
                         pg::literal(kPgOwnerRole) + ", 'MEMBER'))",
                     {})
        .has_value();
}

std::string versionText(int version) {
    return std::to_string(version);
}

} // namespace

// The suite's functions, triggers, row-level policies and views, which the steps' changes of
// columns may not keep: the server refuses to change a column a policy, a trigger's columns
// or a view names. Nothing else depends on a function; were anything to, the drop fails and
// the upgrade with it.
void pg::dropProgramObjects(db::PgConnection& c) {
    const std::string schemas = schemaList();
    pg::run(
        c,
        "DO $drop$ DECLARE o record; BEGIN\n"
        "FOR o IN SELECT c.oid::regclass AS v FROM pg_catalog.pg_class c JOIN "
        "pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'v' AND "
        "n.nspname = ANY (" +
            schemas +
            ") LOOP EXECUTE format('DROP VIEW IF EXISTS %s CASCADE', o.v); END LOOP;\n"
            "FOR o IN SELECT p.policyname, p.schemaname, p.tablename FROM pg_catalog.pg_policies "
            "p WHERE p.schemaname = ANY (" +
            schemas +
            ") LOOP EXECUTE format('DROP POLICY %I ON %I.%I', o.policyname, o.schemaname, "
            "o.tablename); END LOOP;\n"
            "FOR o IN SELECT t.tgname, t.tgrelid::regclass AS r FROM pg_catalog.pg_trigger t "
            "JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid JOIN pg_catalog.pg_namespace n ON "
            "n.oid = c.relnamespace WHERE NOT t.tgisinternal AND n.nspname = ANY (" +
            schemas +
            ") LOOP EXECUTE format('DROP TRIGGER %I ON %s', o.tgname, o.r); END LOOP;\n"
            "FOR o IN SELECT p.oid::regprocedure AS f FROM pg_catalog.pg_proc p JOIN "
            "pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = ANY (" +
            schemas +
            ") AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d WHERE d.classid = "
            "'pg_catalog.pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e') LOOP "
            "EXECUTE format('DROP FUNCTION %s', o.f); END LOOP;\n"
            "END $drop$");
}

std::optional<int> pgSchemaVersion(db::PgConnection& c) {
    const auto schema = pg::query(c,
                                  "SELECT coalesce(pg_catalog.obj_description(n.oid, "
                                  "'pg_namespace'), '') FROM pg_catalog.pg_namespace n WHERE "
                                  "n.nspname = 'TAVRO'",
                                  {});
    if (!schema)
        return std::nullopt;
    // Exactly what identityComment() writes: anything else is no version this program can
    // trust, and it is never overwritten.
    const std::string head = pg::identityComment(0);
    const std::string prefix = head.substr(0, head.size() - 1);
    const std::string& text = *schema;
    const bool digits = text.size() > prefix.size() && text.size() - prefix.size() <= 6 &&
                        text.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
    if (text.compare(0, prefix.size(), prefix) != 0 || !digits)
        throw SchemaVersionError(
            SchemaVersionError::Reason::Unreadable,
            "the PostgreSQL database's schema TAVRO does not say which suite version "
            "it holds (its comment is \"" +
                text + "\", not \"" + pg::identityComment(kSchemaVersion) +
                "\"): the database was left as it is");
    return std::atoi(text.c_str() + prefix.size());
}

void requireCurrentPgSchema(db::PgConnection& c) {
    const std::optional<int> version = pgSchemaVersion(c);
    if (!version || *version == kSchemaVersion)
        return;
    if (*version > kSchemaVersion)
        throw SchemaVersionError(SchemaVersionError::Reason::Newer,
                                 "the PostgreSQL database holds a suite of schema version " +
                                     versionText(*version) + ", newer than this program's (" +
                                     versionText(kSchemaVersion) + "): use a newer program");
    throw SchemaVersionError(
        SchemaVersionError::Reason::Older,
        "the PostgreSQL database holds a suite of schema version " + versionText(*version) +
            ", older than this program's (" + versionText(kSchemaVersion) +
            "): the suite's owner or an administrator brings it up to date with "
            "\"tavro-db upgrade DATABASE\"");
}

int upgradePgSchema(db::PgConnection& c) {
    const std::optional<int> seen = pgSchemaVersion(c);
    if (!seen)
        throw SuiteError("the PostgreSQL database holds no suite to bring up to date");
    if (*seen >= kSchemaVersion) {
        requireCurrentPgSchema(c);
        return *seen;
    }
    if (!privileged(c))
        throw SuiteError("only the suite's owner or a superuser may bring the suite on the "
                         "server up to date (schema version " +
                         versionText(*seen) + " to " + versionText(kSchemaVersion) + ")");
    const bool own = !c.inTransaction();
    pg::run(c, own ? "BEGIN" : "SAVEPOINT tavro_suite_upgrade");
    int from = *seen;
    try {
        // One upgrade at a time; another may have finished while this one waited.
        pg::run(c,
                "SELECT pg_catalog.pg_advisory_xact_lock(" + std::to_string(kApplicationId) + ")");
        from = pgSchemaVersion(c).value_or(kSchemaVersion);
        if (from < kOldestUpgradable)
            throw SuiteError("version " + versionText(from) +
                             " was made by a program too early to be upgraded (the oldest is " +
                             versionText(kOldestUpgradable) +
                             "): make the suite again in a new database and load its data");
        if (from < kSchemaVersion) {
            pg::run(c, "SET LOCAL ROLE " + quoted(kPgOwnerRole));
            pg::dropProgramObjects(c);
            for (const Step& step : kSteps)
                if (step.version > from)
                    step.apply(c);
            pg::createProgramObjects(c);
            pg::run(c, "COMMENT ON SCHEMA \"TAVRO\" IS " +
                           pg::literal(pg::identityComment(kSchemaVersion)));
            pg::run(c, "RESET ROLE");
            pg::run(c, pg::grantsSql());
        } else if (from > kSchemaVersion) {
            requireCurrentPgSchema(c);
        }
        pg::run(c, own ? "COMMIT" : "RELEASE SAVEPOINT tavro_suite_upgrade");
    } catch (const SuiteError& e) {
        pg::runQuietly(c, own ? "ROLLBACK"
                              : "ROLLBACK TO SAVEPOINT tavro_suite_upgrade; RELEASE SAVEPOINT "
                                "tavro_suite_upgrade");
        throw SuiteError("the suite on the PostgreSQL server could not be brought from schema "
                         "version " +
                         versionText(from) + " to " + versionText(kSchemaVersion) + " (" +
                         e.what() + "); the database was left as it was");
    } catch (...) {
        pg::runQuietly(c, own ? "ROLLBACK"
                              : "ROLLBACK TO SAVEPOINT tavro_suite_upgrade; RELEASE SAVEPOINT "
                                "tavro_suite_upgrade");
        throw;
    }
    return from;
}

} // namespace suite
