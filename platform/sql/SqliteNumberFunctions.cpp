// SQLite's session functions for Oracle's number built-ins: ROUND at any place, CEIL, FLOOR,
// POWER, and the row count of ROWNUM <= :n.
#include "platform/sql/SqliteFunctionSupport.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

namespace sql::lite {

namespace {

constexpr double kExactInteger = 9.0e15; // reals below this are whole numbers exactly

void resultNumber(sqlite3_context* ctx, double d, bool whole) {
    if (whole && std::isfinite(d) && std::fabs(d) < kExactInteger) {
        sqlite3_result_int64(ctx, static_cast<long long>(d));
        return;
    }
    sqlite3_result_double(ctx, d);
}

// Oracle's numbers are decimal: a real rounds as the decimal it was written as (1.005 to two
// places is 1.01, not the 1.00 its binary neighbour gives), half away from zero.
double roundDecimal(double x, long long places) {
    if (!std::isfinite(x) || x == 0) {
        return x;
    }
    char buf[64];
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
    if (ec != std::errc()) {
        return x;
    }
    const std::string text(buf, end);
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') {
            digits += text[i];
        }
    }
    // value = 0.<digits> * 10^point
    long long point = std::strtoll(text.c_str() + e + 1, nullptr, 10) + 1;
    const long long keep = point + places;
    if (keep >= static_cast<long long>(digits.size())) {
        return x;
    }
    if (keep < 0) {
        return 0;
    }
    std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
    if (digits[static_cast<std::size_t>(keep)] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') {
            kept[--i] = '0';
        }
        if (i == 0) {
            kept.insert(kept.begin(), '1');
            ++point;
        } else {
            ++kept[i - 1];
        }
    }
    if (kept.empty()) {
        return 0;
    }
    const std::string rounded = "0." + kept + "e" + std::to_string(point);
    const double r = std::strtod(rounded.c_str(), nullptr);
    return x < 0 ? -r : r;
}

// ora_round(n[, places]): Oracle's ROUND of a number; places are truncated, negative ones
// round to tens, hundreds...
void oraRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        std::optional<Num> n = numOf(argv[0]);
        std::optional<Num> places = argc == 2 ? numOf(argv[1]) : Num{true, 0, 0};
        if (!n || !places) {
            sqlite3_result_null(ctx);
            return;
        }
        long long d = truncated(*places);
        d = d > 400 ? 400 : (d < -400 ? -400 : d);
        if (n->integer && d >= 0) {
            sqlite3_result_int64(ctx, n->i);
            return;
        }
        if (n->integer && d > -19) {
            unsigned long long scale = 1;
            for (long long k = 0; k < -d; ++k) {
                scale *= 10;
            }
            const unsigned long long v = n->i < 0 ? 0ULL - static_cast<unsigned long long>(n->i)
                                                  : static_cast<unsigned long long>(n->i);
            unsigned long long q = v / scale + ((v % scale) * 2 >= scale ? 1 : 0);
            unsigned long long r = 0;
            if (!__builtin_mul_overflow(q, scale, &r) &&
                r <= static_cast<unsigned long long>(INT64_MAX)) {
                const auto signedR = static_cast<long long>(r);
                sqlite3_result_int64(ctx, n->i < 0 ? -signedR : signedR);
                return;
            }
        }
        resultNumber(ctx, roundDecimal(n->d, d), d <= 0);
    });
}

void oraCeil(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        std::optional<Num> n = numOf(argv[0]);
        if (!n) {
            sqlite3_result_null(ctx);
        } else if (n->integer) {
            sqlite3_result_int64(ctx, n->i);
        } else {
            resultNumber(ctx, std::ceil(n->d), true);
        }
    });
}

void oraFloor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        std::optional<Num> n = numOf(argv[0]);
        if (!n) {
            sqlite3_result_null(ctx);
        } else if (n->integer) {
            sqlite3_result_int64(ctx, n->i);
        } else {
            resultNumber(ctx, std::floor(n->d), true);
        }
    });
}

// ora_power(a, b): a raised to b; a negative a takes a whole b, and 0 no negative one.
void oraPower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        std::optional<Num> a = numOf(argv[0]), b = numOf(argv[1]);
        if (!a || !b) {
            sqlite3_result_null(ctx);
            return;
        }
        const bool wholeExponent = b->integer || b->d == std::trunc(b->d);
        if ((a->d < 0 && !wholeExponent) || (a->d == 0 && b->d < 0)) {
            std::string shown;
            appendText(shown, argv[0]);
            outOfRange(shown);
        }
        if (a->integer && b->integer && b->i >= 0) {
            // Exact while the result is a 64-bit integer.
            long long r = 1, base = a->i, e = b->i;
            bool exact = true;
            while (e > 0 && exact) {
                if ((e & 1) != 0) {
                    exact = !__builtin_mul_overflow(r, base, &r);
                }
                e >>= 1;
                if (e > 0 && exact) {
                    exact = !__builtin_mul_overflow(base, base, &base);
                }
            }
            if (exact) {
                sqlite3_result_int64(ctx, r);
                return;
            }
        }
        const double r = std::pow(a->d, b->d);
        resultNumber(ctx, r, a->integer && b->integer && b->i >= 0 && r == std::trunc(r));
    });
}

// ora_rownum_limit(n, strict): how many rows ROWNUM <= n (strict 0) or ROWNUM < n (strict
// 1) lets through; none for a NULL n.
void oraRownumLimit(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        std::optional<Num> n = numOf(argv[0]);
        const bool strict = sqlite3_value_int(argv[1]) != 0;
        long long rows = 0;
        if (n) {
            const double v = n->d;
            const double r = strict ? std::ceil(v) - 1 : std::floor(v);
            rows = r < 0 ? 0 : (r > 9e18 ? INT64_MAX : static_cast<long long>(r));
        }
        sqlite3_result_int64(ctx, rows);
    });
}

} // namespace

int installNumberFunctions(sqlite3* db) {
    static constexpr FunctionDef defs[] = {
        {"ora_round", 1, oraRound}, {"ora_round", 2, oraRound},
        {"ora_ceil", 1, oraCeil},   {"ora_floor", 1, oraFloor},
        {"ora_power", 2, oraPower}, {"ora_rownum_limit", 2, oraRownumLimit},
    };
    return install(db, defs, std::size(defs));
}

} // namespace sql::lite
