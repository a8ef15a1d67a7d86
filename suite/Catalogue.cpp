#include "suite/PgDdl.h"
#include "suite/Postgres.h"
#include "suite/Schema.h"
#include "suite/ServerObjects.h"
#include "suite/Sqlite.h"
#include "suite/Suite.h"

#include "platform/sql/Translator.h"

#include <QString>

namespace suite {

namespace {

// Oracle kind of a declared SQLite column type: "VARCHAR2(60)" -> "VARCHAR2".
std::string kindOf(const std::string& declared) {
    const QString t = QString::fromStdString(declared).trimmed().toUpper();
    const int paren = t.indexOf(QLatin1Char('('));
    const QString base = paren >= 0 ? t.left(paren).trimmed() : t;
    if (base.isEmpty())
        return "NUMBER";
    return base.toStdString();
}

// Both engines are described from one definition: the tables, views and columns of the
// embedded schema. Only the engine names differ: "TAVRO_MAT.MATERIAL" in the one file of the
// embedded engine, "TAVRO_MAT"."MATERIAL" on the server (the session tables in the session's
// temporary schema there), and each routine in the schema of its Oracle name on the server.
enum class Engine { Sqlite, Postgres };

std::string engineTable(Engine engine, const std::string& name, bool session) {
    if (engine == Engine::Sqlite)
        return "\"" + name + "\"";
    if (session)
        return std::string("\"pg_temp\".\"").append(name.substr(name.find('.') + 1)).append("\"");
    return pg::engineName(name);
}

std::string engineRoutine(Engine engine, const std::string& oracleName, const std::string& fn) {
    if (engine == Engine::Sqlite)
        return fn;
    const std::size_t dot = oracleName.find('.');
    // Appended, not added to a literal: GCC 12 at -O3 warns wrongly on "literal" + string&&.
    return std::string("\"")
        .append(dot == std::string::npos ? std::string("TAVRO") : oracleName.substr(0, dot))
        .append("\".")
        .append(fn);
}

std::shared_ptr<sql::Catalogue> build(Engine engine) {
    auto cat = std::make_shared<sql::Catalogue>();
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK)
        throw SuiteError("cannot open a scratch database for the catalogue");
    try {
        exec(db, tableDefinitions());
        exec(db, viewDefinitions());
        createSessionTables(db);
        Statement names(db, "SELECT name, 'main' FROM sqlite_schema WHERE type IN ('table', "
                            "'view') AND name LIKE '%.%' UNION ALL SELECT name, 'temp' FROM "
                            "sqlite_temp_schema WHERE type = 'table' AND name LIKE '%.%'");
        while (names.step()) {
            const std::string name = names.text(0);
            cat->tables[name] = engineTable(engine, name, names.text(1) == "temp");
            Statement info(db, "SELECT name, type, \"notnull\" FROM pragma_table_info(?1, ?2)");
            info.bind(1, name).bind(2, names.text(1));
            auto& columns = cat->columns[name];
            while (info.step()) {
                columns[info.text(0)] = kindOf(info.text(1));
                if (info.text(2) == "1")
                    cat->notNull[name].insert(info.text(0));
            }
        }
        for (const auto& [view, notNull] : viewNotNullColumns()) {
            // A column listed for a view that does not have it is a slip in the list.
            const auto columns = cat->columns.find(view);
            for (const std::string& column : notNull) {
                if (columns == cat->columns.end() || !columns->second.count(column))
                    throw SuiteError(std::string("the view ")
                                         .append(view)
                                         .append(" has no column ")
                                         .append(column));
                cat->notNull[view].insert(column);
            }
        }
        cat->tables["SYS.DUAL"] =
            engine == Engine::Sqlite ? "\"DUAL\"" : pg::engineName("SYS.DUAL");
        cat->columns["SYS.DUAL"]["DUMMY"] = "VARCHAR2";
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);

    for (const auto& [name, overloads] : routineNames())
        for (const auto& [argc, fn] : overloads)
            cat->routines[name][argc] = engineRoutine(engine, name, fn);
    // On the server SET ROLE takes the role alone: the password never leaves the client.
    if (engine == Engine::Postgres) {
        auto& setRole = cat->routines.at("TAVRO.SET_ROLE");
        setRole = {{1, setRole.at(2)}};
    }
    for (const auto& seq : sequenceNames())
        cat->sequences[seq] = seq;
    cat->nextvalFunction = engineRoutine(engine, "TAVRO.NEXTVAL", nextvalFunctionName());
    // The server answers a LIKE from its trigram indexes by itself.
    if (engine == Engine::Sqlite)
        for (const SearchedColumn& c : searchedColumns())
            cat->wordIndexes[c.table][c.column] = wordIndexTable(c);
    cat->searchPath = {"TAVRO",     "TAVRO_MAT", "TAVRO_FIS", "TAVRO_GER", "TAVRO_RH",
                       "TAVRO_FRO", "TAVRO_MAN", "TAVRO_PCP", "TAVRO_VEN", "SYS"};
    return cat;
}

} // namespace

std::shared_ptr<const sql::Catalogue> catalogue() {
    static const std::shared_ptr<const sql::Catalogue> instance = build(Engine::Sqlite);
    return instance;
}

std::shared_ptr<const sql::Catalogue> pgCatalogue() {
    static const std::shared_ptr<const sql::Catalogue> instance = build(Engine::Postgres);
    return instance;
}

} // namespace suite
