#pragma once
// Small helpers over the sqlite3 C API used by the suite's server objects, schema set-up, demo
// data and bulk generator: a statement that finalises itself, binding, stepping and errors
// that carry the engine's text.

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace suite {

// A failure of the suite database; what() is the engine's text.
class SuiteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A suite database this program does not open because of the version of the suite it holds.
// Callers facing a storekeeper say it in the session's language by its reason; what() is the
// administrator's text.
class SchemaVersionError : public SuiteError {
public:
    enum class Reason {
        Older,      // an older suite: an administrator brings it up to date (tavro-db upgrade)
        Newer,      // a newer suite: this program must be updated
        Unreadable, // the version cannot be read: not recognised, and left as it is
    };
    SchemaVersionError(Reason reason, const std::string& message)
        : SuiteError(message), reason_(reason) {}
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

// The stock guard's refusal: a server function raising it fails its statement with the
// suite's own code (db::kStockRefusedSqliteCode), so callers tell it from any other error.
class StockRefusal : public SuiteError {
public:
    using SuiteError::SuiteError;
};

// Runs one or more statements without parameters; raises SuiteError on failure.
void exec(sqlite3* db, const char* sql);

// The statements a connection's server functions run on every call, prepared once and kept:
// preparing is most of what a short lookup costs. They belong to the connection, so clear()
// must run before it closes (SqliteConnection::addCloseHandler); the engine keeps a connection
// that still has statements as a zombie until they are finalised.
class StatementCache {
public:
    explicit StatementCache(sqlite3* db) : db_(db) {}
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    sqlite3* db() const { return db_; }
    // Finalises every statement not in use; one in use is finalised when its user is done.
    void clear();
    std::size_t size() const { return entries_.size(); }

private:
    friend class Statement;
    struct Entry {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    sqlite3* db_;
    std::unordered_map<std::string, Entry> entries_;
};

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    // The cache's statement for `sql`, reset and unbound when this is destroyed; a statement
    // already in use (a function reached again while its statement runs) gets one of its own.
    Statement(StatementCache& cache, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, double value);
    Statement& bind(int index, long long value);
    Statement& bind(int index, int value) { return bind(index, static_cast<long long>(value)); }
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, sqlite3_value* value);
    Statement& bindNull(int index);
    Statement& bindBlob(int index, const void* data, int size);

    // Steps once: true while a row is available, false when done. Raises on failure.
    bool step();
    // Steps to the end, for statements without rows.
    void run();
    void reset();

    bool isNull(int column) const;
    double real(int column) const;
    long long integer(int column) const;
    std::string text(int column) const;
    sqlite3_value* value(int column) const;
    sqlite3_stmt* handle() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    StatementCache::Entry* cached_ = nullptr;
};

} // namespace suite
