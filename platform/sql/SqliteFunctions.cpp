/*
 * Supplies the scalar SQL functions that let SQLite answer as Oracle does, plus the conversion
 * helpers that the number, text and date function sets build on. An argument enters a callback as
 * a sqlite3_value, is turned into a Num by numOf or into UTF-8 text by appendText, and the answer
 * goes back through the context. Callbacks that use numOf run their body inside guarded, because
 * numOf throws on text that is not a number. Nothing is kept between calls, which the
 * deterministic flag set in install depends on. installSqliteFunctions registers this set first
 * and then the other three on one connection.
 */
#include "platform/sql/SqliteFunctions.h"

#include "platform/sql/SqliteFunctionSupport.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace sql {

namespace lite {

// The view points into memory that SQLite owns for this value, so it must not outlive the callback
// or a later conversion of the same value. The text is fetched before the byte count so that the
// count describes the UTF-8 form.
std::string_view textOf(sqlite3_value* v) {
    const auto* p = sqlite3_value_text(v);
    if (p == nullptr) {
        return {};
    }
    return {reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_value_bytes(v))};
}

// SQLITE_TRANSIENT makes SQLite copy the bytes before this returns, which is why callers can pass
// views of their local strings.
void resultText(sqlite3_context* ctx, std::string_view s) {
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// An integer keeps its exact 64-bit value in i beside the rounded double in d; for a real, only d
// carries the value. NULL gives nothing, so callers test for that before reading either field.
std::optional<Num> numOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER: {
        long long i = sqlite3_value_int64(v);
        return Num{true, i, static_cast<double>(i)};
    }
    case SQLITE_FLOAT:
        return Num{false, 0, sqlite3_value_double(v)};
    default:
        break;
    }
    // Texts and blobs arrive here. parseNumber must accept the whole text first, since strtoll
    // below would by itself settle for a numeric prefix.
    std::string_view t = textOf(v);
    std::optional<double> d = parseNumber(t);
    if (!d) {
        throw std::runtime_error(kInvalidNumber);
    }
    // A whole number written without point or exponent stays an exact integer.
    std::string trimmed(t);
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old value has to be cleared for the range test to
    // mean anything.
    errno = 0;
    long long i = std::strtoll(trimmed.c_str(), &end, 10);
    while (end != nullptr && *end == ' ') {
        ++end;
    }
    // "42 " ends at the terminator once blanks are skipped and becomes the integer 42. "42.0" and
    // "4e1" stop at '.' and 'e', and a number beyond 64 bits sets errno; these keep the double
    // from parseNumber.
    if (errno == 0 && end != nullptr && *end == '\0') {
        return Num{true, i, static_cast<double>(i)};
    }
    return Num{false, 0, *d};
}

// Oracle prints a whole number without ".0"; other reals as the engine does (15 digits).
void appendText(std::string& out, sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        double d = sqlite3_value_double(v);
        // The bound keeps the cast inside the range of long long, where a larger double would be
        // undefined behaviour. So 3.0 is appended as "3", while 2.5 and 1e19 fall through to the
        // engine's own text.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) {
            out += std::to_string(static_cast<long long>(d));
            return;
        }
    }
    out += textOf(v);
}

// Characters of a UTF-8 text, as byte offsets of their starts plus the end.
std::vector<std::size_t> charStarts(std::string_view s) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx; every other byte starts a character.
        // "aç" gives {0, 1, 3}: the character count is the size less one, and an empty text gives
        // {0}.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            starts.push_back(i);
        }
    }
    starts.push_back(s.size());
    return starts;
}

// Drops the fraction toward zero and saturates at the 64-bit limits, because casting a NaN or an
// out-of-range double to an integer is undefined in C++.
long long truncated(const Num& n) {
    if (n.integer) {
        return n.i;
    }
    if (std::isnan(n.d)) {
        return 0;
    }
    if (n.d >= 9.2e18) {
        return LLONG_MAX;
    }
    if (n.d <= -9.2e18) {
        return LLONG_MIN;
    }
    return static_cast<long long>(n.d);
}

// Leading integer of a text as the engine's CAST(... AS INTEGER) reads it (0 when none).
long long leadingInteger(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    long long v = 0;
    // The bound is tested before each digit is added, so v stays below 10^12 and cannot overflow;
    // digits after that point are ignored.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000000000LL; ++i) {
        v = v * 10 + (s[i] - '0');
    }
    return negative ? -v : v;
}

} // namespace lite

namespace {

using namespace lite;

// ora_text(x): the text Oracle makes of a value it joins to text.
void oraText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string out;
    appendText(out, argv[0]);
    resultText(ctx, out);
}

// ora_to_char(x, mask): a number through a mask of 9s and 0s with an optional point and FM.
// The translator checked the mask; a wrong one here is an error all the same.
void oraToChar(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        std::optional<Num> n = numOf(argv[0]);
        if (!n) {
            sqlite3_result_null(ctx);
            return;
        }
        std::string_view mask = textOf(argv[1]);
        bool fm = false;
        if (mask.size() >= 2 && (mask[0] == 'F' || mask[0] == 'f') &&
            (mask[1] == 'M' || mask[1] == 'm')) {
            fm = true;
            mask.remove_prefix(2);
        }
        int intDigits = 0, decimals = 0;
        bool zero = false, point = false;
        for (char c : mask) {
            if (c == '9' || c == '0') {
                if (point) {
                    ++decimals;
                } else {
                    // Only a 0 in the first integer place, as in "0999", turns on zero filling.
                    zero = zero || (c == '0' && intDigits == 0);
                    ++intDigits;
                }
            } else if ((c == '.' || c == 'D' || c == 'd') && !point) {
                point = true;
            } else {
                throw std::runtime_error("invalid number format model");
            }
        }
        // The width covers digits and point but not the sign, so the full output is one character
        // wider.
        int width = intDigits + (point ? decimals + 1 : 0);
        const double value = n->d;
        // Rounding to the mask's decimals happens here, before the overflow test, so that a carry
        // into a new integer digit is noticed. The buffer belongs to SQLite's allocator and must
        // go back through sqlite3_free.
        char* printed = sqlite3_mprintf("%.*f", decimals, std::fabs(value));
        if (printed == nullptr) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        std::string digits(printed);
        sqlite3_free(printed);
        std::size_t whole = digits.find('.');
        if (whole == std::string::npos) {
            whole = digits.size();
        }
        // A lone 0 before the point needs no integer place, so 0.5 fits a mask without any. With
        // "99.9", 99.96 prints as "100.0": three integer digits exceed two, and the answer is five
        // '#'.
        std::size_t significant = (whole == 1 && digits[0] == '0') ? 0 : whole;
        if (!std::isfinite(value) || significant > static_cast<std::size_t>(intDigits)) {
            resultText(ctx, std::string(static_cast<std::size_t>(width + 1), '#'));
            return;
        }
        std::string out;
        // Zeros go between sign and digits: with "0999", -7 becomes "-0007" and 7 becomes " 0007",
        // the blank standing in for the sign unless FM is given.
        if (zero) {
            out = value < 0 ? "-" : (fm ? "" : " ");
            if (digits.size() < static_cast<std::size_t>(width)) {
                out.append(static_cast<std::size_t>(width) - digits.size(), '0');
            }
            out += digits;
        } else {
            std::string signedDigits = (value < 0 ? "-" : "") + digits;
            // Blanks go before the sign: 42 with "999.99" has width 6, so "42.00" is filled to
            // seven characters.
            if (!fm && signedDigits.size() < static_cast<std::size_t>(width) + 1) {
                out.append(static_cast<std::size_t>(width) + 1 - signedDigits.size(), ' ');
            }
            out += signedDigits;
        }
        resultText(ctx, out);
    });
}

// ora_to_date(text, yearPos, monthPos, dayPos, hourPos, minutePos, secondPos): the text read
// at the character positions the mask gives (0: the element is absent and counts 0).
void oraToDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string text;
    appendText(text, argv[0]);
    const std::vector<std::size_t> starts = charStarts(text);
    const std::size_t chars = starts.size() - 1;
    // Lengths are in characters and follow the argument order: a four-character year, then two for
    // each other element.
    static constexpr std::size_t lengths[6] = {4, 2, 2, 2, 2, 2};
    long long part[6] = {};
    for (int k = 0; k < 6; ++k) {
        long long pos = sqlite3_value_int64(argv[k + 1]);
        // An element that starts beyond the end of the text is treated like an absent one and
        // stays 0.
        if (pos <= 0 || static_cast<std::size_t>(pos) > chars) {
            continue;
        }
        std::size_t from = static_cast<std::size_t>(pos) - 1;
        // Positions are 1-based and the end is clamped to the text. "31/12/2024" with year 7,
        // month 4 and day 1, the rest 0, gives "2024-12-31 00:00:00".
        std::size_t to = std::min(chars, from + lengths[k]);
        part[k] =
            leadingInteger(std::string_view(text).substr(starts[from], starts[to] - starts[from]));
    }
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", part[0],
                  part[1], part[2], part[3], part[4], part[5]);
    resultText(ctx, buffer);
}

// ora_trunc(x) for a value whose kind only the running statement knows: a date text to its
// day, a number to its whole part.
void oraTrunc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_TEXT: {
        std::string_view t = textOf(argv[0]);
        const std::vector<std::size_t> starts = charStarts(t);
        // The first ten characters are the date part of "YYYY-MM-DD HH:MM:SS"; a shorter text is
        // taken whole. The text is not parsed, so a number held as text is also handled as a date.
        std::size_t end = starts[std::min<std::size_t>(10, starts.size() - 1)];
        std::string out(t.substr(0, end));
        out += " 00:00:00";
        resultText(ctx, out);
        return;
    }
    case SQLITE_FLOAT:
        sqlite3_result_int64(ctx, truncated(Num{false, 0, sqlite3_value_double(argv[0])}));
        return;
    default:
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
}

// ora_mod(a, b): Oracle's MOD: a - b * TRUNC(a / b), and a itself when b is 0.
void oraMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        std::optional<Num> a = numOf(argv[0]), b = numOf(argv[1]);
        if (!a || !b) {
            sqlite3_result_null(ctx);
            return;
        }
        if (a->integer && b->integer) {
            if (b->i == 0) {
                sqlite3_result_int64(ctx, a->i);
            } else if (b->i == -1) {
                sqlite3_result_int64(ctx, 0);
            } else {
                // The remainder takes the sign of a, as truncating division requires: -7 and 3
                // give -1. std::fmod below follows the same rule for reals.
                sqlite3_result_int64(ctx, a->i % b->i);
            }
            return;
        }
        sqlite3_result_double(ctx, b->d == 0 ? a->d : std::fmod(a->d, b->d));
    });
}

// ora_sign(x): 1, -1 or 0.
void oraSign(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        std::optional<Num> n = numOf(argv[0]);
        if (!n) {
            sqlite3_result_null(ctx);
            return;
        }
        const double d = n->integer ? static_cast<double>(n->i) : n->d;
        sqlite3_result_int(ctx, d > 0 ? 1 : (d < 0 ? -1 : 0));
    });
}

// ora_substr(text, start[, length]): position 0 counts as 1, a negative one counts from the
// end; a length below 1, a start outside the text or an empty result give NULL.
void oraSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        // The numeric arguments are read before the NULL test, so a start that is not a number
        // raises the error even when the text is NULL.
        std::optional<Num> start = numOf(argv[1]);
        std::optional<Num> length;
        if (argc == 3) {
            length = numOf(argv[2]);
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || !start || (argc == 3 && !length)) {
            sqlite3_result_null(ctx);
            return;
        }
        std::string text;
        appendText(text, argv[0]);
        const std::vector<std::size_t> starts = charStarts(text);
        const long long chars = static_cast<long long>(starts.size()) - 1;
        long long from = truncated(*start);
        // LLONG_MAX stands for "to the end" when no length was given.
        long long count = length ? truncated(*length) : LLONG_MAX;
        if (count < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        if (from == 0) {
            from = 1;
        }
        // From here on the start is 0-based. In "hello", -3 becomes 5 - 3 = 2, the first 'l',
        // while -6 becomes -1 and yields NULL.
        from = from > 0 ? from - 1 : chars + from;
        if (from < 0 || from >= chars) {
            sqlite3_result_null(ctx);
            return;
        }
        // Comparing count with what remains avoids computing from + count, which would overflow
        // for LLONG_MAX.
        long long to = count >= chars - from ? chars : from + count;
        const auto b = starts[static_cast<std::size_t>(from)];
        const auto e = starts[static_cast<std::size_t>(to)];
        resultText(ctx, std::string_view(text).substr(b, e - b));
    });
}

// Equality as DECODE compares: NULL matches NULL; numbers by value; a text against a number
// by the number it spells; texts and blobs byte for byte.
bool decodeEqual(sqlite3_value* a, sqlite3_value* b) {
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        return ta == tb;
    }
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT;
    const bool nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (na || nb) {
        // Two integers are compared as such, because distinct values above 2^53 can become the
        // same double.
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
            return sqlite3_value_int64(a) == sqlite3_value_int64(b);
        }
        // A text that spells no number yields nothing and so matches no number; unlike numOf, this
        // raises no error.
        auto value = [](sqlite3_value* v, bool numeric) -> std::optional<double> {
            return numeric ? std::optional<double>(sqlite3_value_double(v))
                           : parseNumber(textOf(v));
        };
        std::optional<double> x = value(a, na), y = value(b, nb);
        return x && y && *x == *y;
    }
    if (ta != tb) {
        return false;
    }
    const int n = sqlite3_value_bytes(a);
    if (n != sqlite3_value_bytes(b)) {
        return false;
    }
    const void* pa = ta == SQLITE_BLOB ? sqlite3_value_blob(a) : sqlite3_value_text(a);
    const void* pb = tb == SQLITE_BLOB ? sqlite3_value_blob(b) : sqlite3_value_text(b);
    // The zero length is tested first because SQLite returns a null pointer for an empty blob,
    // which memcmp must not be given.
    return n == 0 || std::memcmp(pa, pb, static_cast<std::size_t>(n)) == 0;
}

// ora_decode(x, s1, ..., sn): the number of the first search value x matches, 0 for none.
void oraDecode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 1; i < argc; ++i) {
        // The earliest match wins when search values repeat: ora_decode(2, 1, 2, 2) returns 2.
        if (decodeEqual(argv[0], argv[i])) {
            sqlite3_result_int(ctx, i);
            return;
        }
    }
    sqlite3_result_int(ctx, 0);
}

} // namespace

// Checks the whole grammar by hand before strtod converts, since strtod alone would also take
// forms such as "inf", hexadecimal or a numeric prefix.
std::optional<double> parseNumber(std::string_view t) {
    std::size_t i = 0, n = t.size();
    while (i < n && t[i] == ' ') {
        ++i;
    }
    while (n > i && t[n - 1] == ' ') {
        --n;
    }
    const std::size_t begin = i;
    if (i < n && (t[i] == '+' || t[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && t[i] >= '0' && t[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "." and "+"
    // do not.
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) {
            ++i;
        }
        std::size_t exponent = 0;
        while (i < n && t[i] >= '0' && t[i] <= '9') {
            ++i;
            ++exponent;
        }
        if (exponent == 0) {
            return std::nullopt;
        }
    }
    if (i != n) {
        return std::nullopt;
    }
    // strtod needs a terminated string, which a view does not promise, hence the copy.
    const std::string s(t.substr(begin, n - begin));
    const double d = std::strtod(s.c_str(), nullptr);
    // A number too large for a double, such as "1e400", converts to infinity and counts as no
    // number.
    if (!std::isfinite(d)) {
        return std::nullopt;
    }
    return d;
}

std::optional<double> numberOf(sqlite3_value* value) {
    std::optional<Num> n = numOf(value);
    if (!n) {
        return std::nullopt;
    }
    return n->integer ? static_cast<double>(n->i) : n->d;
}

namespace lite {

int install(sqlite3* db, const FunctionDef* defs, std::size_t count) {
    // SQLITE_DETERMINISTIC lets SQLite reuse a result for equal arguments, so a function in these
    // tables must depend on its arguments alone. SQLITE_INNOCUOUS further requires that it has no
    // side effects.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (std::size_t k = 0; k < count; ++k) {
        const FunctionDef& d = defs[k];
        const int rc = sqlite3_create_function_v2(db, d.name, d.argc, flags, nullptr, d.fn, nullptr,
                                                  nullptr, nullptr);
        // Stops at the first failure; functions registered before it stay on the connection.
        if (rc != SQLITE_OK) {
            return rc;
        }
    }
    return SQLITE_OK;
}

// Must not return: callers such as oraChr go on to use a value that exists only if this was not
// called.
void outOfRange(const std::string& argument) {
    throw std::runtime_error("TAVRO-01428: argumento '" + argument + "' fora do intervalo");
}

} // namespace lite

int installSqliteFunctions(sqlite3* db) {
    // SQLite selects an entry by name and argument count, so each arity of ora_substr has its own
    // row, and oraSubstr sees only 2 or 3 arguments. The -1 accepts any number.
    static constexpr lite::FunctionDef defs[] = {
        {"ora_text", 1, oraText},     {"ora_to_char", 2, oraToChar}, {"ora_to_date", 7, oraToDate},
        {"ora_trunc", 1, oraTrunc},   {"ora_mod", 2, oraMod},        {"ora_sign", 1, oraSign},
        {"ora_substr", 2, oraSubstr}, {"ora_substr", 3, oraSubstr},  {"ora_decode", -1, oraDecode},
    };
    int rc = lite::install(db, defs, std::size(defs));
    for (auto more :
         {lite::installNumberFunctions, lite::installTextFunctions, lite::installDateFunctions}) {
        // Once a set fails the later ones are skipped, so the caller receives the first error
        // code.
        if (rc == SQLITE_OK) {
            rc = more(db);
        }
    }
    return rc;
}

} // namespace sql
