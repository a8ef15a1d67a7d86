// SQLite's session functions for Oracle's date built-ins. Dates are texts
// 'YYYY-MM-DD HH:MM:SS' on this engine; each function reads its date once and answers in the
// same form.
#include "platform/sql/SqliteFunctionSupport.h"

#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>

namespace sql::lite {

namespace {

struct DateTime {
    long long year = 0, month = 0, day = 0;
    long long seconds = 0; // of the day
};

bool leap(long long y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

long long daysIn(long long y, long long m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 (the proleptic Gregorian calendar), and back.
long long daysFromCivil(long long y, long long m, long long d) {
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

DateTime civilFromDays(long long z, long long seconds) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp + (mp < 10 ? 3 : -9);
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d, seconds};
}

[[noreturn]] void invalidDate(std::string_view text) {
    throw std::runtime_error("TAVRO-01861: data inválida: " + std::string(text));
}

// A stored date: 'YYYY-MM-DD' with an optional ' HH:MM:SS'.
std::optional<DateTime> dateOf(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        return std::nullopt;
    }
    const std::string_view t = textOf(v);
    auto digits = [&](std::size_t at, std::size_t n, long long& out) {
        if (at + n > t.size()) {
            return false;
        }
        out = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9') {
                return false;
            }
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    DateTime d;
    long long h = 0, mi = 0, s = 0;
    const bool date = digits(0, 4, d.year) && t.size() >= 10 && t[4] == '-' &&
                      digits(5, 2, d.month) && t[7] == '-' && digits(8, 2, d.day);
    const bool time =
        t.size() == 10 || (t.size() == 19 && t[10] == ' ' && digits(11, 2, h) && t[13] == ':' &&
                           digits(14, 2, mi) && t[16] == ':' && digits(17, 2, s));
    if (!date || !time || d.month < 1 || d.month > 12 || d.day < 1 ||
        d.day > daysIn(d.year, d.month) || h > 23 || mi > 59 || s > 59) {
        invalidDate(t);
    }
    d.seconds = h * 3600 + mi * 60 + s;
    return d;
}

void resultDate(sqlite3_context* ctx, const DateTime& d) {
    if (d.year < 1 || d.year > 9999) {
        throw std::runtime_error("TAVRO-01841: o ano deve estar entre 1 e 9999");
    }
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", d.year,
                  d.month, d.day, d.seconds / 3600, d.seconds / 60 % 60, d.seconds % 60);
    resultText(ctx, buffer);
}

bool lastOfMonth(const DateTime& d) {
    return d.day == daysIn(d.year, d.month);
}

// ora_add_months(date, n): n whole months later; the last day of the month reached when the
// date is the last of its month or that month is shorter. The time of day stays.
void oraAddMonths(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        std::optional<DateTime> d = dateOf(argv[0]);
        std::optional<Num> n = numOf(argv[1]);
        if (!d || !n) {
            sqlite3_result_null(ctx);
            return;
        }
        const long long months = truncated(*n);
        if (months > 120000 || months < -120000) {
            throw std::runtime_error("TAVRO-01841: o ano deve estar entre 1 e 9999");
        }
        const long long total = d->year * 12 + (d->month - 1) + months;
        DateTime r = *d;
        r.year = total >= 0 ? total / 12 : (total - 11) / 12;
        r.month = total - r.year * 12 + 1;
        const long long last = r.year >= 1 && r.year <= 9999 ? daysIn(r.year, r.month) : 31;
        r.day = lastOfMonth(*d) ? last : std::min(d->day, last);
        resultDate(ctx, r);
    });
}

// ora_last_day(date): the last day of the date's month, the time of day kept.
void oraLastDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        std::optional<DateTime> d = dateOf(argv[0]);
        if (!d) {
            sqlite3_result_null(ctx);
            return;
        }
        d->day = daysIn(d->year, d->month);
        resultDate(ctx, *d);
    });
}

// ora_months_between(a, b): whole months when the days of the month are the same or both
// are the last of their months; otherwise the rest counts in months of 31 days, the time
// of day included.
void oraMonthsBetween(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        std::optional<DateTime> a = dateOf(argv[0]), b = dateOf(argv[1]);
        if (!a || !b) {
            sqlite3_result_null(ctx);
            return;
        }
        const long long months = (a->year - b->year) * 12 + (a->month - b->month);
        if (a->day == b->day || (lastOfMonth(*a) && lastOfMonth(*b))) {
            sqlite3_result_int64(ctx, months);
            return;
        }
        const double rest =
            static_cast<double>((a->day - b->day) * 86400 + a->seconds - b->seconds);
        sqlite3_result_double(ctx, static_cast<double>(months) + rest / (31.0 * 86400.0));
    });
}

// ora_trunc_date(date, unit): the date cut to its year (YYYY), quarter (Q), month (MM), ISO
// week (IW: its Monday), day (DD), hour (HH) or minute (MI).
void oraTruncDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        std::optional<DateTime> d = dateOf(argv[0]);
        if (!d) {
            sqlite3_result_null(ctx);
            return;
        }
        const std::string_view unit = textOf(argv[1]);
        DateTime r = *d;
        r.seconds = 0;
        if (unit == "YYYY") {
            r.month = 1;
            r.day = 1;
        } else if (unit == "Q") {
            r.month = (d->month - 1) / 3 * 3 + 1;
            r.day = 1;
        } else if (unit == "MM") {
            r.day = 1;
        } else if (unit == "IW") {
            const long long days = daysFromCivil(d->year, d->month, d->day);
            const long long fromMonday = ((days + 3) % 7 + 7) % 7; // 1970-01-01 was a Thursday
            r = civilFromDays(days - fromMonday, 0);
        } else if (unit == "HH") {
            r.seconds = d->seconds / 3600 * 3600;
        } else if (unit == "MI") {
            r.seconds = d->seconds / 60 * 60;
        } else if (unit != "DD") {
            throw std::runtime_error("date format not recognized");
        }
        resultDate(ctx, r);
    });
}

} // namespace

int installDateFunctions(sqlite3* db) {
    static constexpr FunctionDef defs[] = {
        {"ora_add_months", 2, oraAddMonths},
        {"ora_last_day", 1, oraLastDay},
        {"ora_months_between", 2, oraMonthsBetween},
        {"ora_trunc_date", 2, oraTruncDate},
    };
    return install(db, defs, std::size(defs));
}

} // namespace sql::lite
