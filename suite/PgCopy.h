#pragma once
// Rows streamed into one PostgreSQL table with COPY ... FROM STDIN (text format) through
// libpq: the fastest way in for many rows, used by the demo and the bulk generator. Values
// are escaped here, so any text (tabs, line breaks, backslashes) arrives as it was.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;

namespace suite {

class PgCopy {
public:
    // Starts the copy. `table` and `columns` are engine spellings, quoted as the server needs
    // them. Raises db::DatabaseError with the server's text when the server refuses.
    PgCopy(pg_conn* conn, const std::string& table, const std::vector<std::string>& columns);
    // A copy not finished is ended with an error: the server discards what it received.
    ~PgCopy();
    PgCopy(const PgCopy&) = delete;
    PgCopy& operator=(const PgCopy&) = delete;

    PgCopy& null();
    PgCopy& integer(long long value);
    // Fifteen significant digits, as SQLite prints a REAL; whole numbers without a fraction.
    PgCopy& real(double value);
    PgCopy& text(std::string_view value);
    PgCopy& bytes(const void* data, std::size_t size);
    // Ends the current row; every column must have had its value.
    void endRow();

    // Sends the rest and ends the copy; returns the rows the server took. Raises
    // db::DatabaseError when the server refused a row (nothing of the copy is kept then).
    long long finish();

private:
    void field();
    void send();

    pg_conn* conn_;
    std::string buffer_;
    std::size_t columns_;
    std::size_t inRow_ = 0;
    long long rows_ = 0;
    bool open_ = true;
};

} // namespace suite
