/*
 * Builds an in-memory SQLite database from table descriptions and executes translated statements
 * on it, turning results into comparable text. The constructor fills two things side by side: the
 * database, with tables, rows and C++ callbacks, and the catalogue, which maps Oracle names to
 * what was created. run() sends a statement through translate(), which makes its translator from
 * that catalogue, then prepares, binds and steps the resulting engine statements in order.
 * Callbacks that keep state receive the fixture's address, so the object has to stay where it was
 * built.
 */
#include "tests/sql/SqlFixture.h"

#include "platform/sql/SqliteFunctions.h"

#include <stdexcept>

namespace sqltest {

namespace {

void exec(sqlite3* db, const std::string& text) {
    char* err = nullptr;
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        // SQLite allocates the message, so it is copied into a string before sqlite3_free releases
        // it.
        std::string message = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(message + " in: " + text);
    }
}

// Chooses the binding by the alternative the Value holds; whatever is neither a number nor a text,
// such as a default-constructed Value, becomes NULL. Indexes start at 1, as SQLite counts
// parameters.
void bindValue(sqlite3_stmt* st, int index, const Value& v) {
    if (const double* d = std::get_if<double>(&v)) {
        sqlite3_bind_double(st, index, *d);
    } else if (const std::string* s = std::get_if<std::string>(&v)) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the Value need not outlive the
        // statement.
        sqlite3_bind_text(st, index, s->c_str(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(st, index);
    }
}

std::string cell(sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL:
        return "~";
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT: {
        double d = sqlite3_column_double(st, col);
        char buf[64];
        // %.15g drops trailing zeros, so a REAL 24.0 reads "24" just like the integer 24, and 3.6
        // stays "3.6" rather than showing its binary rounding.
        std::snprintf(buf, sizeof buf, "%.15g", d);
        return buf;
    }
    default:
        return reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    }
}

} // namespace

SqlFixture::SqlFixture(const std::vector<Table>& tables)
    : catalogue_(std::make_shared<sql::Catalogue>()) {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) {
        throw std::runtime_error("cannot open the fixture database");
    }
    // As the driver runs it: no double-quoted strings, LIKE that sees case.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    exec(db_, "PRAGMA case_sensitive_like = ON");
    // The functions belong to this connection, so they are registered before any translated
    // statement is prepared on it.
    if (sql::installSqliteFunctions(db_) != SQLITE_OK) {
        throw std::runtime_error("cannot install the translation's functions");
    }
    for (const Table& t : tables) {
        std::string ddl = "CREATE TABLE \"" + t.name + "\" (";
        std::string insert = "INSERT INTO \"" + t.name + "\" VALUES (";
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            const auto& [name, type] = t.columns[i];
            // NUMERIC affinity stores a bound 10.0 as the integer 10, which is why results read
            // "10". DATE falls under TEXT and keeps the fixture's "YYYY-MM-DD HH:MM:SS" form,
            // whose text order is also its time order.
            std::string affinity =
                type == "NUMBER" ? "NUMERIC" : (type == "BLOB" ? "BLOB" : "TEXT");
            ddl += (i ? ", " : "") + name + " " + affinity;
            // Two columns give "?1, ?2": the numbers match the 1-based index that bindValue
            // receives below.
            insert += (i ? ", ?" : "?") + std::to_string(i + 1);
            catalogue_->columns[t.name][name] = type;
        }
        exec(db_, ddl + ")");
        // The dot is part of one quoted SQLite identifier, not a schema separator, so the
        // catalogue has to hand out the name with its quotes.
        catalogue_->tables[t.name] = "\"" + t.name + "\"";
        for (const auto& row : t.rows) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db_, (insert + ")").c_str(), -1, &st, nullptr);
            // A row shorter than the column list leaves its last parameters unbound, and SQLite
            // reads those as NULL.
            for (std::size_t i = 0; i < row.size(); ++i) {
                bindValue(st, static_cast<int>(i + 1), row[i]);
            }
            if (sqlite3_step(st) != SQLITE_DONE) {
                std::string message = sqlite3_errmsg(db_);
                // The message is taken first because it describes the most recent call on the
                // connection.
                sqlite3_finalize(st);
                throw std::runtime_error("fixture row for " + t.name + ": " + message);
            }
            sqlite3_finalize(st);
        }
    }
    // Session functions with fixed answers.
    auto constant = [this](const char* name, const char* value) {
        sqlite3_create_function(
            db_, name, 0, SQLITE_UTF8, const_cast<char*>(value),
            [](sqlite3_context* c, int, sqlite3_value**) {
                sqlite3_result_text(c, static_cast<const char*>(sqlite3_user_data(c)), -1,
                                    SQLITE_STATIC);
            },
            nullptr, nullptr);
    };
    constant("fx_sysdate", "2024-03-05 14:30:15");
    constant("fx_user", "ALMOX");
    // Routines are keyed by Oracle name and then by argument count; 0 is the form written without
    // arguments.
    catalogue_->routines["SYSDATE"][0] = "fx_sysdate";
    catalogue_->routines["USER"][0] = "fx_user";
    sqlite3_create_function(
        db_, "fx_nextval", 1, SQLITE_UTF8, this,
        [](sqlite3_context* c, int, sqlite3_value** v) {
            auto* self = static_cast<SqlFixture*>(sqlite3_user_data(c));
            std::string seq = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
            if (seq != "TAVRO_MAT.SQ_NUMERO_REQUISICAO") {
                sqlite3_result_error(c, "no such sequence", -1);
                return;
            }
            // The counter starts at 100 and is raised before use, so the first NEXTVAL of a new
            // fixture is 101.
            sqlite3_result_int64(c, ++self->sequence_);
        },
        nullptr, nullptr);
    catalogue_->nextvalFunction = "fx_nextval";
    catalogue_->sequences["TAVRO_MAT.SQ_NUMERO_REQUISICAO"] = "TAVRO_MAT.SQ_NUMERO_REQUISICAO";
    sqlite3_create_function(
        db_, "fx_set_role", 2, SQLITE_UTF8, this,
        [](sqlite3_context* c, int, sqlite3_value** v) {
            auto* self = static_cast<SqlFixture*>(sqlite3_user_data(c));
            // The two arguments are logged as "first/second" in call order, for roleCalls() to
            // hand back.
            self->roleCalls_.push_back(
                std::string(reinterpret_cast<const char*>(sqlite3_value_text(v[0]))) + "/" +
                reinterpret_cast<const char*>(sqlite3_value_text(v[1])));
            sqlite3_result_null(c);
        },
        nullptr, nullptr);
    catalogue_->routines["TAVRO.SET_ROLE"][2] = "fx_set_role";
    // A package function overloaded by argument count, a function and a parameterless one.
    exec(db_, "CREATE TABLE fx_state (empresa NUMERIC)");
    exec(db_, "INSERT INTO fx_state VALUES (1)");
    sqlite3_create_function(
        db_, "fx_custo2", 2, SQLITE_UTF8, nullptr,
        [](sqlite3_context* c, int, sqlite3_value** v) {
            sqlite3_result_double(c, sqlite3_value_double(v[0]) * 10 + sqlite3_value_double(v[1]));
        },
        nullptr, nullptr);
    // The middle argument is ignored: (1, some date, 1) gives 1 * 100 + 1 = 101. The factor
    // differs from the two-argument form's 10, so a result shows which overload ran.
    sqlite3_create_function(
        db_, "fx_custo3", 3, SQLITE_UTF8, nullptr,
        [](sqlite3_context* c, int, sqlite3_value** v) {
            sqlite3_result_double(c, sqlite3_value_double(v[0]) * 100 + sqlite3_value_double(v[2]));
        },
        nullptr, nullptr);
    catalogue_->routines["TAVRO_MAT.CUSTO_MEDIO"] = {{2, "fx_custo2"}, {3, "fx_custo3"}};
    sqlite3_create_function(
        db_, "fx_get_empresa", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_int(c, 1); }, nullptr,
        nullptr);
    catalogue_->routines["TAVRO.PKG_TAVRO.GET_EMPRESA"][0] = "fx_get_empresa";
    sqlite3_create_function(
        db_, "fx_get_no_insert", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); }, nullptr, nullptr);
    catalogue_->routines["TAVRO.PKG_TAVRO.GET_NO_INSERT"][0] = "fx_get_no_insert";
    // Writes the argument to fx_state through a nested statement on the same connection.
    // GET_EMPRESA does not read that table and goes on answering 1.
    sqlite3_create_function(
        db_, "fx_set_empresa", 1, SQLITE_UTF8, this,
        [](sqlite3_context* c, int, sqlite3_value** v) {
            auto* self = static_cast<SqlFixture*>(sqlite3_user_data(c));
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(self->db_, "UPDATE fx_state SET empresa = ?1", -1, &st, nullptr);
            sqlite3_bind_value(st, 1, v[0]);
            sqlite3_step(st);
            sqlite3_finalize(st);
            sqlite3_result_null(c);
        },
        nullptr, nullptr);
    catalogue_->routines["TAVRO.PKG_TAVRO.SET_EMPRESA"][1] = "fx_set_empresa";
    sqlite3_create_function(
        db_, "fx_descricao_equipamento", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* c, int, sqlite3_value** v) {
            // NULL in, NULL out: an outer-joined row without equipment must not turn into "EQUIP
            // 0".
            if (sqlite3_value_type(v[0]) == SQLITE_NULL) {
                sqlite3_result_null(c);
                return;
            }
            std::string s = "EQUIP " + std::to_string(sqlite3_value_int(v[0]));
            sqlite3_result_text(c, s.c_str(), -1, SQLITE_TRANSIENT);
        },
        nullptr, nullptr);
    catalogue_->routines["TAVRO_FRO.DESCRICAO_EQUIPAMENTO"][1] = "fx_descricao_equipamento";
    sqlite3_create_function(
        db_, "fx_permissao_empresa", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* c, int, sqlite3_value** v) {
            // Company 3 is the one refused, which gives permission filters a row to leave out.
            sqlite3_result_int(c, sqlite3_value_int(v[0]) != 3 ? 1 : 0);
        },
        nullptr, nullptr);
    catalogue_->routines["TAVRO.PERMISSAO_EMPRESA"][1] = "fx_permissao_empresa";
    catalogue_->searchPath = {"TAVRO",     "TAVRO_MAT", "TAVRO_FIS", "TAVRO_GER", "TAVRO_RH",
                              "TAVRO_FRO", "TAVRO_MAN", "TAVRO_PCP", "TAVRO_VEN"};
}

SqlFixture::~SqlFixture() {
    sqlite3_close(db_);
}

std::shared_ptr<const sql::Translation> SqlFixture::translate(const std::string& statement) {
    // Waiting for the first statement leaves time to add routines through catalogue() after
    // construction.
    if (!translator_) {
        translator_ = std::make_unique<sql::Translator>(sql::Dialect::SQLite, catalogue_);
    }
    return translator_->translate(statement);
}

std::vector<std::string> SqlFixture::run(const std::string& statement,
                                         const std::map<std::string, Value>& binds) {
    auto translation = translate(statement);
    std::vector<std::string> rows;
    for (const sql::EngineStatement& es : translation->statements) {
        // Clearing here leaves the rows and column names of the last engine statement when a block
        // yields several.
        rows.clear();
        lastColumns_.clear();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, es.text.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + es.text);
        }
        for (std::size_t i = 0; i < es.parameters.size(); ++i) {
            const std::string& name = es.parameters[i];
            // Values the translation supplies itself win over the caller's binds, so a caller need
            // not know these names.
            auto hidden = es.hiddenValues.find(name);
            if (hidden != es.hiddenValues.end()) {
                bindValue(st, static_cast<int>(i + 1), hidden->second);
                continue;
            }
            auto v = binds.find(name);
            if (v == binds.end()) {
                // The statement is released before the throw, because an unfinalized one would
                // keep sqlite3_close from closing the database.
                sqlite3_finalize(st);
                throw std::runtime_error("no value for :" + name);
            }
            bindValue(st, static_cast<int>(i + 1), v->second);
        }
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            lastColumns_.push_back(sqlite3_column_name(st, c));
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // Piece by piece: a literal joined to a temporary string trips GCC 12's
                // -Wrestrict at -O3 on a copy that cannot overlap.
                if (c)
                    row += '|';
                row += cell(st, c);
            }
            rows.push_back(row);
        }
        // The loop ends on success and on failure alike; SQLITE_DONE tells the two apart, and rows
        // gathered before an error are dropped.
        if (rc != SQLITE_DONE) {
            std::string message = sqlite3_errmsg(db_);
            sqlite3_finalize(st);
            throw std::runtime_error(message + " in: " + es.text);
        }
        sqlite3_finalize(st);
        // A count given by the translation takes precedence. Otherwise sqlite3_changes is used,
        // which a SELECT does not reset.
        lastChanges_ = es.rowsAffected ? *es.rowsAffected : sqlite3_changes(db_);
    }
    return rows;
}

} // namespace sqltest
