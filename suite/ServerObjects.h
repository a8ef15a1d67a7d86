#pragma once
// The suite database's server objects on SQLite: session state per connection and the
// functions and procedures the module calls (stock, cost, conversion, permissions, company,
// error texts, accounting inconsistencies, sequences, role), installed as SQLite functions.

#include "suite/Sqlite.h"

#include <sqlite3.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace suite {

// One accounting inconsistency kept by a failed online posting until the session records it.
struct Inconsistencia {
    double empresa = 0;
    std::string data;
    double chave = 0;
    std::string especie;
    std::string documento;
    std::string descricao;
};

// State of one database session (one connection). The stock postings run inside a write that
// may roll back, so what must survive the rollback (the inconsistencies to report) lives here
// and not in a table.
struct Session {
    Session(sqlite3* db, const std::string& user, long long clockOffsetSeconds);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    sqlite3* db;
    // The server functions' statements on `db`; cleared before the connection closes.
    StatementCache statements;
    std::string user;              // the connection's user, upper case
    long long clockOffsetSeconds;  // the server clock is the system clock shifted by this
    std::optional<double> empresa; // current company once set
    std::map<std::string, std::string> nls;
    std::set<std::string> roles;
    std::vector<Inconsistencia> pendentes;

    // Makes a company current: an existing one, or 0 for every company; refuses any other.
    // Every way of choosing the company (SET_EMPRESA, the connection option) goes through it.
    void setEmpresa(double codigo);
    // Server date and time, "YYYY-MM-DD HH:MM:SS".
    std::string now() const;
    // Draws the next value of a sequence: unique across connections and processes; a draw is
    // never rolled back with the caller's transaction (a cancelled insert leaves a gap).
    long long nextval(const std::string& sequence);

private:
    sqlite3* sequenceDb_ = nullptr;
};

// Installs the server functions on a connection, bound to `session`, and creates the
// connection's session tables. The session lives as long as the functions (the connection).
void installServerObjects(sqlite3* db, const std::shared_ptr<Session>& session);

// Engine names of the routines the module calls: fully qualified upper-case Oracle name ->
// argument count -> SQLite function name.
const std::map<std::string, std::map<int, std::string>>& routineNames();
// The statements with which the functions that read the stock ledger find their rows, by the
// function's Oracle name: each must reach the ledger and its balances through an index.
const std::vector<std::pair<std::string, std::string>>& ledgerReadStatements();
// The function that draws a sequence value, given the sequence's qualified name as text.
const char* nextvalFunctionName();
// Sequences known to the suite (qualified upper-case names).
std::vector<std::string> sequenceNames();

// Refuses a role password the module could not send (empty, double quotes, control
// characters, bytes that are no UTF-8 text) with a SuiteError.
void checkRolePassword(const std::string& password);

// Stores the password of a database role, salted and hashed (SHA-256); replaces an older one.
void setRolePassword(sqlite3* db, const std::string& role, const std::string& password);

// The Portuguese message shown to the user for a raw error text; unknown texts come back as
// they are.
std::string mensagemErro(const std::string& raw);

} // namespace suite
