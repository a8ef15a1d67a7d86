/*
 * Builds COPY text rows in a memory buffer and streams them to the server in large pieces. The
 * constructor puts the connection into copy-in state, each value call passes through one column
 * counter, and a row's end may flush the buffer. The connection can run no other command until the
 * copy is finished or the object destroyed, and errors the server finds in the rows surface at the
 * finish.
 */
#include "suite/PgCopy.h"

#include "platform/db/Types.h"

#include <libpq-fe.h>

#include <cmath>
#include <cstdio>

namespace suite {

namespace {

// What is sent in one piece: large enough that the calls cost nothing next to the rows.
constexpr std::size_t kChunk = std::size_t{256} * 1024;

std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

[[noreturn]] void fail(pg_conn* conn, const std::string& what) {
    throw db::DatabaseError(what + ": " + trimmed(PQerrorMessage(conn)));
}

} // namespace

PgCopy::PgCopy(pg_conn* conn, const std::string& table, const std::vector<std::string>& columns)
    : conn_(conn), columns_(columns.size()) {
    std::string sql = "COPY " + table + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i)
            sql += ", ";
        sql += columns[i];
    }
    sql += ") FROM STDIN";
    PGresult* r = PQexec(conn_, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
    // Both error texts are copied out here because PQclear frees the result that holds them.
    const std::string why = ok ? std::string() : trimmed(PQresultErrorMessage(r));
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const std::string sqlState = state ? state : "";
    PQclear(r);
    if (!ok) {
        open_ = false;
        throw db::DatabaseError("COPY " + table + ": " + why, 0, sqlState);
    }
    buffer_.reserve(kChunk + 4096);
}

PgCopy::~PgCopy() {
    if (!open_)
        return;
    // A message instead of a null pointer makes the server fail the COPY. The results are then
    // read to the end, or the connection would not accept its next command.
    PQputCopyEnd(conn_, "copy abandoned");
    while (PGresult* r = PQgetResult(conn_))
        PQclear(r);
}

void PgCopy::field() {
    // inRow_ counts the values begun in this row, so with three columns tabs precede the second
    // and third, and a fourth value throws.
    if (inRow_ == columns_)
        throw db::DatabaseError(std::string("COPY: more values than columns in a row"));
    if (inRow_++)
        buffer_ += '\t';
}

PgCopy& PgCopy::null() {
    field();
    buffer_ += "\\N";
    return *this;
}

PgCopy& PgCopy::integer(long long value) {
    field();
    buffer_ += std::to_string(value);
    return *this;
}

PgCopy& PgCopy::real(double value) {
    if (!std::isfinite(value))
        throw db::DatabaseError(std::string("COPY: a number that is not finite"));
    // Below 9e15 a whole double is exact and fits a long long: 3.0 is sent as 3. integer() calls
    // field() itself, so this return must come before the call below.
    if (value == std::floor(value) && std::fabs(value) < 9e15)
        return integer(static_cast<long long>(value));
    field();
    char text[40];
    const int n = std::snprintf(text, sizeof text, "%.15g", value);
    buffer_.append(text, static_cast<std::size_t>(n));
    return *this;
}

PgCopy& PgCopy::text(std::string_view value) {
    field();
    for (const char ch : value) {
        switch (ch) {
        // Doubling the backslash also keeps a text of \N distinct from the null marker.
        case '\\':
            buffer_ += "\\\\";
            break;
        case '\t':
            buffer_ += "\\t";
            break;
        case '\n':
            buffer_ += "\\n";
            break;
        case '\r':
            buffer_ += "\\r";
            break;
        default:
            buffer_ += ch;
        }
    }
    return *this;
}

PgCopy& PgCopy::bytes(const void* data, std::size_t size) {
    field();
    static const char hex[] = "0123456789abcdef";
    // bytea's hex form, its backslash escaped for the copy's text format.
    buffer_ += "\\\\x";
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        buffer_ += hex[p[i] >> 4];
        buffer_ += hex[p[i] & 0xf];
    }
    return *this;
}

void PgCopy::endRow() {
    if (inRow_ != columns_)
        throw db::DatabaseError(std::string("COPY: a row with fewer values than columns"));
    buffer_ += '\n';
    inRow_ = 0;
    ++rows_;
    // Checked only between rows, so the buffer can exceed kChunk by part of one row.
    if (buffer_.size() >= kChunk)
        send();
}

void PgCopy::send() {
    if (buffer_.empty())
        return;
    if (PQputCopyData(conn_, buffer_.data(), static_cast<int>(buffer_.size())) != 1)
        fail(conn_, "COPY");
    buffer_.clear();
}

long long PgCopy::finish() {
    // Throwing here leaves open_ set, so the destructor still abandons the copy.
    if (inRow_ != 0)
        throw db::DatabaseError(std::string("COPY: the last row is incomplete"));
    send();
    open_ = false;
    if (PQputCopyEnd(conn_, nullptr) != 1)
        fail(conn_, "COPY");
    std::string why;
    std::string sqlState;
    // Reads until null even after an error, keeping the first one, so the connection is free again
    // before the throw.
    while (PGresult* r = PQgetResult(conn_)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && why.empty()) {
            why = trimmed(PQresultErrorMessage(r));
            const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            sqlState = state ? state : "";
        }
        PQclear(r);
    }
    if (!why.empty())
        throw db::DatabaseError("COPY: " + why, 0, sqlState);
    return rows_;
}

} // namespace suite
