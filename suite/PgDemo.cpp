// The demo story on PostgreSQL. One source of the story: it is told in a scratch SQLite suite
// database in memory (the same loadDemo the embedded database uses, its triggers posting the
// ledger and the balances) and every table is then copied row for row onto the server with
// COPY. The server's own triggers stay off while the rows arrive, as those rows are the
// outcome of the triggers already; the sequences are set past what was copied.

#include "suite/Demo.h"

#include "suite/PgCopy.h"
#include "suite/Postgres.h"
#include "suite/ServerObjects.h"
#include "suite/Sqlite.h"
#include "suite/Suite.h"

#include "platform/db/PgConnection.h"
#include "platform/db/Transaction.h"
#include "platform/db/Types.h"

#include <QScopeGuard>

#include <libpq-fe.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace suite {

namespace {

// A query of the copy's own (catalogue look-ups), its result freed with it.
class PgRows {
public:
    PgRows(pg_conn* conn, const std::string& sql, const std::vector<std::string>& params = {}) {
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const auto& p : params)
            values.push_back(p.c_str());
        result_ = PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0);
        const auto status = PQresultStatus(result_);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            std::string why = PQresultErrorMessage(result_);
            while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
                why.pop_back();
            PQclear(result_);
            throw db::DatabaseError(why);
        }
    }
    ~PgRows() { PQclear(result_); }
    PgRows(const PgRows&) = delete;
    PgRows& operator=(const PgRows&) = delete;

    int size() const { return PQntuples(result_); }
    bool isNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
    std::string text(int row, int column) const { return PQgetvalue(result_, row, column); }

private:
    PGresult* result_ = nullptr;
};

std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (const char ch : name) {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    return out + '"';
}

// "SCHEMA.NAME" as the server spells it: each part quoted with its case.
std::string engineName(const std::string& oracleName) {
    const auto dot = oracleName.find('.');
    if (dot == std::string::npos)
        return quoted(oracleName);
    return quoted(oracleName.substr(0, dot)) + '.' + quoted(oracleName.substr(dot + 1));
}

struct Table {
    std::string name;   // Oracle name, as SQLite holds it
    std::string engine; // the server's spelling
    std::string oid;
    std::vector<std::string> columns; // present on both engines
};

// The suite's tables of the scratch database that hold rows, in the order the server's
// references allow (a table after those it refers to), with the columns both engines have.
std::vector<Table> tablesToCopy(sqlite3* scratch, pg_conn* conn) {
    std::vector<Table> tables;
    Statement names(scratch, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name LIKE "
                             "'%.%' ORDER BY name");
    while (names.step()) {
        Table t;
        t.name = names.text(0);
        // The sequence table is the server's sequences, set after the copy.
        if (t.name == "TAVRO.SEQUENCIA")
            continue;
        Statement any(scratch, "SELECT 1 FROM " + quoted(t.name) + " LIMIT 1");
        if (!any.step())
            continue;
        t.engine = engineName(t.name);
        PgRows oid(conn, "SELECT to_regclass($1)::oid", {t.engine});
        if (oid.size() != 1 || oid.isNull(0, 0))
            throw SuiteError("the table " + t.name +
                             " of the demo has no counterpart on the server");
        t.oid = oid.text(0, 0);
        PgRows serverColumns(conn,
                             "SELECT attname FROM pg_attribute WHERE attrelid = $1::oid AND attnum "
                             "> 0 AND NOT attisdropped AND attgenerated = ''",
                             {t.oid});
        std::set<std::string> onServer;
        for (int i = 0; i < serverColumns.size(); ++i)
            onServer.insert(serverColumns.text(i, 0));
        Statement info(scratch, "SELECT name FROM pragma_table_info(?1)");
        info.bind(1, t.name);
        while (info.step()) {
            const std::string column = info.text(0);
            if (onServer.count(column)) {
                t.columns.push_back(column);
                continue;
            }
            // A column the server lacks may only be left behind when it holds nothing.
            Statement used(scratch, "SELECT 1 FROM " + quoted(t.name) + " WHERE " + quoted(column) +
                                        " IS NOT NULL LIMIT 1");
            if (used.step())
                throw SuiteError("the column " + column + " of " + t.name +
                                 " has no counterpart on the server");
        }
        tables.push_back(std::move(t));
    }

    // References between the tables copied: a table goes after every other table it refers to.
    std::map<std::string, std::set<std::string>> refersTo;
    PgRows references(conn, "SELECT conrelid::oid, confrelid::oid FROM pg_constraint WHERE "
                            "contype = 'f' AND conrelid <> confrelid");
    for (int i = 0; i < references.size(); ++i)
        refersTo[references.text(i, 0)].insert(references.text(i, 1));
    std::vector<Table> ordered;
    std::set<std::string> placed;
    while (!tables.empty()) {
        const auto ready = std::find_if(tables.begin(), tables.end(), [&](const Table& t) {
            return std::all_of(
                refersTo[t.oid].begin(), refersTo[t.oid].end(), [&](const std::string& other) {
                    return placed.count(other) ||
                           std::none_of(tables.begin(), tables.end(),
                                        [&](const Table& o) { return o.oid == other; });
                });
        });
        if (ready == tables.end())
            throw SuiteError("the server's tables refer to each other in a circle: " +
                             tables.front().name);
        placed.insert(ready->oid);
        ordered.push_back(std::move(*ready));
        tables.erase(ready);
    }
    return ordered;
}

void copyTable(sqlite3* scratch, pg_conn* conn, const Table& t) {
    std::vector<std::string> columns;
    std::string list;
    for (const auto& c : t.columns) {
        columns.push_back(quoted(c));
        list += (list.empty() ? "" : ", ") + quoted(c);
    }
    Statement rows(scratch, "SELECT " + list + " FROM " + quoted(t.name));
    PgCopy copy(conn, t.engine, columns);
    sqlite3_stmt* st = rows.handle();
    const int n = static_cast<int>(columns.size());
    while (rows.step()) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                copy.null();
                break;
            case SQLITE_INTEGER:
                copy.integer(sqlite3_column_int64(st, i));
                break;
            case SQLITE_FLOAT:
                copy.real(sqlite3_column_double(st, i));
                break;
            case SQLITE_BLOB:
                copy.bytes(sqlite3_column_blob(st, i),
                           static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
                break;
            default:
                copy.text(
                    std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                     static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
            }
        }
        copy.endRow();
    }
    copy.finish();
}

// Every sequence that hands out keys of a copied column starts past the largest key copied;
// the suite's named sequences continue where the scratch database left them.
void setSequences(sqlite3* scratch, pg_conn* conn, const std::vector<Table>& tables) {
    for (const Table& t : tables) {
        PgRows owned(conn,
                     "SELECT a.attname, pg_get_serial_sequence($1, a.attname) FROM pg_attribute a "
                     "WHERE a.attrelid = $2::oid AND a.attnum > 0 AND NOT a.attisdropped AND "
                     "pg_get_serial_sequence($1, a.attname) IS NOT NULL",
                     {t.engine, t.oid});
        for (int i = 0; i < owned.size(); ++i)
            PgRows(conn,
                   "SELECT setval($1::regclass, m, true) FROM (SELECT max(" +
                       quoted(owned.text(i, 0)) + ")::bigint AS m FROM " + t.engine +
                       ") k WHERE m IS NOT NULL",
                   {owned.text(i, 1)});
    }
    Statement named(scratch, "SELECT NOME, ULTIMO_VALOR FROM \"TAVRO.SEQUENCIA\"");
    while (named.step()) {
        const std::string sequence = engineName(named.text(0));
        PgRows found(conn, "SELECT to_regclass($1)", {sequence});
        if (found.isNull(0, 0))
            throw SuiteError("the sequence " + named.text(0) + " is missing on the server");
        const long long last = named.integer(1);
        // setval(.., false) when nothing was drawn yet: the first value stays the first.
        PgRows(conn, "SELECT setval($1::regclass, $2::bigint, $3::boolean)",
               {sequence, std::to_string(std::max(last, 1LL)), last >= 1 ? "true" : "false"});
    }
}

// Runs `body` inside the caller's transaction, or in one of its own that commits at the end.
void inTransaction(db::PgConnection& c, const std::function<void()>& body) {
    db::Transaction transaction(c, QStringLiteral("suite_copy"));
    body();
    transaction.commit();
}

} // namespace

void copyToServer(sqlite3* scratch, db::PgConnection& c) {
    pg_conn* conn = c.handle();
    inTransaction(c, [&] {
        const std::vector<Table> tables = tablesToCopy(scratch, conn);
        // The server's triggers would post again what the copied balances already hold.
        for (const Table& t : tables)
            c.executeNative("ALTER TABLE " + t.engine + " DISABLE TRIGGER USER");
        for (const Table& t : tables)
            copyTable(scratch, conn, t);
        for (const Table& t : tables)
            c.executeNative("ALTER TABLE " + t.engine + " ENABLE TRIGGER USER");
        setSequences(scratch, conn, tables);
    });
}

void loadDemo(db::PgConnection& c, const QDate& today, const std::string& user) {
    sqlite3* scratch = nullptr;
    if (sqlite3_open(":memory:", &scratch) != SQLITE_OK) {
        sqlite3_close(scratch);
        throw SuiteError("cannot open a scratch database for the demo");
    }
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(scratch, sqlite3_close);
    // The same session user as the demo on SQLite: the ledger records who posted.
    const auto session = attach(scratch, user.empty() ? std::string("ALMOX1") : user);
    // The server functions' statements go before the scratch database closes, or it cannot.
    const auto finalizer = qScopeGuard([&session] { session->statements.clear(); });
    createDatabase(scratch);
    loadDemo(scratch, today);
    inTransaction(c, [&] {
        copyToServer(scratch, c);
        // The storekeepers of the story log in with their own names.
        Statement users(scratch, "SELECT USERNAME FROM \"TAVRO.USUARIO\" ORDER BY 1");
        while (users.step())
            createPgUser(c, users.text(0));
    });
}

} // namespace suite
