#pragma once
// What the files of SQLite's session functions share: reading an engine value as Oracle reads
// it, answering with text, and turning a thrown error into the statement's error. Private to
// platform/sql.

#include <sqlite3.h>

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sql::lite {

// One function of a connection: its name, its number of arguments (-1: any) and its code.
struct FunctionDef {
    const char* name;
    int argc;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

// Installs the functions on one connection; the SQLite result code.
int install(sqlite3* db, const FunctionDef* defs, std::size_t count);

int installNumberFunctions(sqlite3* db);
int installTextFunctions(sqlite3* db);
int installDateFunctions(sqlite3* db);

std::string_view textOf(sqlite3_value* v);
void resultText(sqlite3_context* ctx, std::string_view s);

// A number kept exact when it is an integer.
struct Num {
    bool integer = false;
    long long i = 0;
    double d = 0;
};

// The number a value holds (nothing for NULL); a text that is not a number throws Oracle's
// invalid-number error.
std::optional<Num> numOf(sqlite3_value* v);
// The text Oracle makes of a value joined to text, appended to `out`.
void appendText(std::string& out, sqlite3_value* v);
// Characters of a UTF-8 text, as byte offsets of their starts plus the end.
std::vector<std::size_t> charStarts(std::string_view s);
// A number's whole part, saturated to the integer range.
long long truncated(const Num& n);
// Leading integer of a text as the engine's CAST(... AS INTEGER) reads it (0 when none).
long long leadingInteger(std::string_view s);

// Runs a function's body; an error it throws becomes the statement's error.
template <typename F> void guarded(sqlite3_context* ctx, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Oracle's error for an argument out of its function's range (ORA-01428).
[[noreturn]] void outOfRange(const std::string& argument);

} // namespace sql::lite
