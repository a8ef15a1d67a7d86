/*
 * Turns sqlite3 return codes into SuiteError exceptions and gives each prepared statement one
 * owner. A Statement built on a connection finalises its own statement; one built on a
 * StatementCache borrows the entry kept for its SQL text and hands it back reset and unbound.
 * Parameters are bound first, step() then moves to a row, and the column readers read that row.
 */
#include "suite/Sqlite.h"

#include <string>

namespace suite {

namespace {
// A lock another process holds past the wait is said in plain words after the engine's text.
std::string plain(sqlite3* db, std::string text) {
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 517 & 0xff = 5, which is
    // SQLITE_BUSY.
    if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_BUSY)
        text += ": another process is writing to this database; try again when it finishes";
    return text;
}
[[noreturn]] void fail(sqlite3* db) {
    throw SuiteError(plain(db, sqlite3_errmsg(db)));
}
} // namespace

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = plain(db, message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw SuiteError(text);
    }
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK)
        fail(db);
}

Statement::Statement(StatementCache& cache, std::string_view sql) : db_(cache.db()) {
    auto [it, added] = cache.entries_.try_emplace(std::string(sql));
    StatementCache::Entry& entry = it->second;
    // cached_ stays null on this path, so the destructor finalises the extra statement and leaves
    // the entry to its current user.
    if (entry.inUse) {
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
            SQLITE_OK)
            fail(db_);
        return;
    }
    if (entry.stmt == nullptr &&
        sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &entry.stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(entry.stmt);
        cache.entries_.erase(it);
        fail(db_);
    }
    entry.inUse = true;
    stmt_ = entry.stmt;
    // Elements of an unordered_map keep their address when it rehashes, so this pointer outlasts
    // later insertions.
    cached_ = &entry;
}

Statement::~Statement() {
    if (cached_ == nullptr) {
        sqlite3_finalize(stmt_);
        return;
    }
    cached_->inUse = false;
    if (cached_->stmt == nullptr) {
        // The cache was cleared meanwhile: the statement is this one's to finalise.
        sqlite3_finalize(stmt_);
        return;
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void StatementCache::clear() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.inUse) {
            // The entry itself must stay, since its user still points to it; the null tells that
            // user's destructor to finalise, and the next Statement for the same text prepares it
            // anew.
            it->second.stmt = nullptr;
            ++it;
        } else {
            sqlite3_finalize(it->second.stmt);
            it = entries_.erase(it);
        }
    }
}

Statement& Statement::bind(int index, double value) {
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK)
        fail(db_);
    return *this;
}

Statement& Statement::bind(int index, long long value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        fail(db_);
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes the engine copy the text, so the caller's buffer may go before
    // step(). A view whose data pointer is null binds NULL, not an empty string.
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_);
    return *this;
}

Statement& Statement::bind(int index, sqlite3_value* value) {
    if (sqlite3_bind_value(stmt_, index, value) != SQLITE_OK)
        fail(db_);
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK)
        fail(db_);
    return *this;
}

Statement& Statement::bindBlob(int index, const void* data, int size) {
    if (sqlite3_bind_blob(stmt_, index, data, size, SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is copied before the reset, another engine call that may change it.
    std::string text = plain(db_, sqlite3_errmsg(db_));
    sqlite3_reset(stmt_);
    throw SuiteError(text);
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int column) const {
    // Ask this before reading the column as another type: after a conversion the engine leaves the
    // reported type undefined.
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}
double Statement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}
long long Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}
std::string Statement::text(int column) const {
    const auto* p = sqlite3_column_text(stmt_, column);
    // NULL and empty text both come back empty; only isNull() tells them apart. Taking the byte
    // count keeps embedded zero bytes.
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}
sqlite3_value* Statement::value(int column) const {
    // The value belongs to the statement and is good only until the next step, reset or finalise.
    return sqlite3_column_value(stmt_, column);
}

} // namespace suite
