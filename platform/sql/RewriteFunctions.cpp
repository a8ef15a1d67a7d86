// Oracle's built-in functions: one table of rows (name, arities, result, how each engine
// spells it) and the code of the special cases the rows name.
#include "platform/sql/Rewriter.h"

#include "platform/sql/RewriterInternal.h"
#include "platform/sql/SqliteFunctions.h"

#include <algorithm>
#include <set>

namespace sql {

using namespace ast;
using namespace rewrite;

namespace {

// The engine functions of the built-ins that are one call on each engine.
constexpr EngineCall kUpper{"ora_upper", "upper", "T"};
constexpr EngineCall kLower{"ora_lower", "lower", "T"};
constexpr EngineCall kInitcap{"ora_initcap", "initcap", "T"};
constexpr EngineCall kInstr{"ora_instr", "pg_temp.ora_instr", "TTN"};
constexpr EngineCall kLpad{"ora_lpad", "pg_temp.ora_lpad", "TNT"};
constexpr EngineCall kRpad{"ora_rpad", "pg_temp.ora_rpad", "TNT"};
constexpr EngineCall kTranslate{"ora_translate", "pg_temp.ora_translate", "T"};
constexpr EngineCall kChr{"ora_chr", "pg_temp.ora_chr", "N"};
constexpr EngineCall kAscii{"ora_ascii", "pg_temp.ora_ascii", "T"};
constexpr EngineCall kCeil{"ora_ceil", "ceil", "N"};
constexpr EngineCall kFloor{"ora_floor", "floor", "N"};
constexpr EngineCall kPower{"ora_power", "pg_temp.ora_power", "N"};
constexpr EngineCall kAddMonths{"ora_add_months", "pg_temp.ora_add_months", "DN"};
constexpr EngineCall kLastDay{"ora_last_day", "pg_temp.ora_last_day", "D"};
constexpr EngineCall kMonthsBetween{"ora_months_between", "pg_temp.ora_months_between", "D"};
// TRIM's character when it is not a literal: the character itself, or Oracle's error when
// it is not one character.
constexpr EngineCall kTrimCharacter{"ora_trim_character", "pg_temp.ora_trim_character", "T"};

bool dateMask(const std::string& mask) {
    std::string m = upperAscii(mask);
    for (const char* el : {"YYYY", "DD", "MM", "HH", "MI", "SS", "RR", "MON", "DAY"}) {
        if (m.find(el) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The unit TRUNC(date, format) cuts to, for the format models Oracle documents for it; empty
// for any other.
std::string truncUnit(const std::string& format) {
    static const std::pair<const char*, const char*> units[] = {
        {"DD", "DD"},    {"DDD", "DD"}, {"J", "DD"},      {"MM", "MM"},      {"MON", "MM"},
        {"MONTH", "MM"}, {"RM", "MM"},  {"YYYY", "YYYY"}, {"SYYYY", "YYYY"}, {"YYY", "YYYY"},
        {"YY", "YYYY"},  {"Y", "YYYY"}, {"YEAR", "YYYY"}, {"SYEAR", "YYYY"}, {"Q", "Q"},
        {"IW", "IW"},    {"HH", "HH"},  {"HH12", "HH"},   {"HH24", "HH"},    {"MI", "MI"},
    };
    const std::string f = upperAscii(format);
    for (const auto& [model, unit] : units) {
        if (f == model) {
            return unit;
        }
    }
    return "";
}

std::size_t utf8Length(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

// Oracle's built-ins, one row each: arities, the kind of the result, the intrinsic or the
// engine functions it becomes, and the code of the cases a row cannot say.
struct Rewriter::Builtin {
    enum class Yields { Text, Number, Date, FirstKnown, First, Unknown };
    const char* name;
    std::size_t minArgs, maxArgs;
    Yields yields;
    Intrinsic intrinsic;
    const EngineCall* call; // Intrinsic::Call
    Special special;        // nullptr: the row says it all
};

const Rewriter::Builtin* Rewriter::findBuiltin(std::string_view name) {
    using Y = Builtin::Yields;
    using I = Intrinsic;
    static constexpr Builtin rows[] = {
        {"NVL", 2, 2, Y::FirstKnown, I::Coalesce, nullptr, nullptr},
        {"COALESCE", 2, 64, Y::FirstKnown, I::Coalesce, nullptr, nullptr},
        {"NVL2", 3, 3, Y::Unknown, I::Coalesce, nullptr, &Rewriter::nvl2Call},
        {"DECODE", 3, 255, Y::Unknown, I::Coalesce, nullptr, &Rewriter::decodeCall},
        {"NULLIF", 2, 2, Y::First, I::Nullif, nullptr, nullptr},
        {"UPPER", 1, 1, Y::Text, I::Call, &kUpper, nullptr},
        {"LOWER", 1, 1, Y::Text, I::Call, &kLower, nullptr},
        {"INITCAP", 1, 1, Y::Text, I::Call, &kInitcap, nullptr},
        {"TRIM", 1, 2, Y::Text, I::Trim, nullptr, &Rewriter::trimCall},
        {"LTRIM", 1, 2, Y::Text, I::LTrim, nullptr, nullptr},
        {"RTRIM", 1, 2, Y::Text, I::RTrim, nullptr, nullptr},
        {"LPAD", 2, 3, Y::Text, I::Call, &kLpad, nullptr},
        {"RPAD", 2, 3, Y::Text, I::Call, &kRpad, nullptr},
        {"SUBSTR", 2, 3, Y::Text, I::Substr, nullptr, nullptr},
        {"INSTR", 2, 4, Y::Number, I::Call, &kInstr, nullptr},
        {"LENGTH", 1, 1, Y::Number, I::Length, nullptr, nullptr},
        {"REPLACE", 2, 3, Y::Text, I::Replace, nullptr, nullptr},
        {"TRANSLATE", 3, 3, Y::Text, I::Call, &kTranslate, nullptr},
        {"CONCAT", 2, 2, Y::Text, I::Concat, nullptr, nullptr},
        {"CHR", 1, 1, Y::Text, I::Call, &kChr, nullptr},
        {"ASCII", 1, 1, Y::Number, I::Call, &kAscii, nullptr},
        {"ABS", 1, 1, Y::Number, I::Abs, nullptr, nullptr},
        {"SIGN", 1, 1, Y::Number, I::Sign, nullptr, nullptr},
        {"MOD", 2, 2, Y::Number, I::Mod, nullptr, nullptr},
        {"CEIL", 1, 1, Y::Number, I::Call, &kCeil, nullptr},
        {"FLOOR", 1, 1, Y::Number, I::Call, &kFloor, nullptr},
        {"POWER", 2, 2, Y::Number, I::Call, &kPower, nullptr},
        {"ROUND", 1, 2, Y::Number, I::Round, nullptr, &Rewriter::roundCall},
        {"TRUNC", 1, 2, Y::Unknown, I::TruncAny, nullptr, &Rewriter::truncCall},
        {"TO_CHAR", 1, 2, Y::Text, I::ToCharAny, nullptr, &Rewriter::toCharCall},
        {"TO_DATE", 1, 2, Y::Date, I::ToDate, nullptr, &Rewriter::toDateCall},
        {"TO_NUMBER", 1, 1, Y::Number, I::ToNumber, nullptr, nullptr},
        {"ADD_MONTHS", 2, 2, Y::Date, I::Call, &kAddMonths, nullptr},
        {"LAST_DAY", 1, 1, Y::Date, I::Call, &kLastDay, nullptr},
        {"MONTHS_BETWEEN", 2, 2, Y::Number, I::Call, &kMonthsBetween, nullptr},
        {"EXTRACT", 1, 1, Y::Number, I::Extract, nullptr, &Rewriter::extractCall},
        {"COUNT", 0, 1, Y::Number, I::Count, nullptr, &Rewriter::countCall},
        {"SUM", 1, 1, Y::Number, I::Sum, nullptr, nullptr},
        {"AVG", 1, 1, Y::Number, I::Avg, nullptr, nullptr},
        {"MAX", 1, 1, Y::First, I::Max, nullptr, nullptr},
        {"MIN", 1, 1, Y::First, I::Min, nullptr, nullptr},
        {"GREATEST", 1, 64, Y::First, I::Greatest, nullptr, nullptr},
        {"LEAST", 1, 64, Y::First, I::Least, nullptr, nullptr},
    };
    for (const Builtin& row : rows) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

ExprPtr Rewriter::function(ExprPtr e, Scope& scope, bool marksAllowed) {
    std::size_t argc = e->args.size();
    for (auto& a : e->args) {
        a = expr(std::move(a), scope, marksAllowed);
    }
    if (e->names.size() != 1 || e->names[0].quoted) {
        return routineCall(std::move(e), argc);
    }
    const Builtin* row = findBuiltin(e->names[0].text);
    if (!row) {
        return routineCall(std::move(e), argc);
    }
    if (argc < row->minArgs || argc > row->maxArgs) {
        fail(e->offset, "invalid number of arguments");
    }
    if (e->star && row->special != &Rewriter::countCall) {
        fail(e->offset, "missing expression");
    }
    if (row->special) {
        return (this->*row->special)(std::move(e), *row);
    }
    if (row->call) {
        // Oracle converts a text literal where a number or a date is expected.
        const std::string_view kinds = row->call->args;
        for (std::size_t i = 0; i < argc; ++i) {
            const char k = kinds[std::min(i, kinds.size() - 1)];
            if (k == 'N') {
                numberFromText(*e->args[i]);
            } else if (k == 'D') {
                dateFromText(*e->args[i]);
            }
        }
    }
    return builtin(std::move(e), *row);
}

ExprPtr Rewriter::builtin(ExprPtr e, const Builtin& row) {
    using Y = Builtin::Yields;
    ColumnKind kind = ColumnKind::Unknown;
    switch (row.yields) {
    case Y::Text:
        kind = ColumnKind::Text;
        break;
    case Y::Number:
        kind = ColumnKind::Number;
        break;
    case Y::Date:
        kind = ColumnKind::Date;
        break;
    case Y::First:
        kind = e->args.empty() ? ColumnKind::Unknown : kindOf(*e->args[0]);
        break;
    case Y::FirstKnown:
        for (const auto& a : e->args) {
            if (kind == ColumnKind::Unknown) {
                kind = kindOf(*a);
            }
        }
        break;
    case Y::Unknown:
        break;
    }
    auto r = makeIntrinsic(row.intrinsic, *e);
    r->args = std::move(e->args);
    r->distinct = e->distinct;
    r->star = e->star;
    r->call = row.call;
    r->kindHint = kind;
    return r;
}

// A text literal where Oracle expects a number is read as one, or refused as Oracle refuses
// it ("invalid number").
void Rewriter::numberFromText(Expr& e) {
    if (e.kind != ExprKind::String || e.kindHint == ColumnKind::Date) {
        return;
    }
    if (!parseNumber(e.text)) {
        fail(e.offset, "invalid number");
    }
    std::string_view t = e.text;
    while (!t.empty() && t.front() == ' ') {
        t.remove_prefix(1);
    }
    while (!t.empty() && t.back() == ' ') {
        t.remove_suffix(1);
    }
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
    }
    e.text = std::string(t);
    e.kind = ExprKind::Number;
    e.kindHint = ColumnKind::Number;
}

// A text literal where Oracle expects a date is read in the session's date format.
void Rewriter::dateFromText(Expr& e) {
    if (e.kind != ExprKind::String || e.kindHint == ColumnKind::Date) {
        return;
    }
    auto iso = parseOracleDate(e.text, "DD/MM/YYYY HH24:MI:SS");
    if (!iso) {
        fail(e.offset, "literal does not match format string");
    }
    e.text = *iso;
    e.kindHint = ColumnKind::Date;
}

ExprPtr Rewriter::countCall(ExprPtr e, const Builtin& row) {
    if (!e->star && e->args.empty()) {
        fail(e->offset, "invalid number of arguments");
    }
    return builtin(std::move(e), row);
}

// DECODE: a CASE on the operand whose comparisons are NULL-safe, as DECODE's are (a NULL
// search value matches a NULL operand). A number operand reads text literal searches as
// numbers, a number first search a text literal operand.
ExprPtr Rewriter::decodeCall(ExprPtr e, const Builtin& /*row*/) {
    const std::size_t argc = e->args.size();
    auto c = std::make_unique<Expr>();
    c->kind = ExprKind::Case;
    c->offset = e->offset;
    c->hasOperand = true;
    c->nullSafe = true;
    c->hasElse = argc % 2 == 0;
    const std::size_t end = argc - (c->hasElse ? 1 : 0);
    if (kindOf(*e->args[0]) == ColumnKind::Number) {
        for (std::size_t i = 1; i + 1 < end; i += 2) {
            numberFromText(*e->args[i]);
        }
    } else if (kindOf(*e->args[1]) == ColumnKind::Number) {
        numberFromText(*e->args[0]);
    }
    ColumnKind k = ColumnKind::Unknown;
    for (std::size_t i = 2; i < argc; i += 2) {
        if (k == ColumnKind::Unknown) {
            k = kindOf(*e->args[i]);
        }
    }
    if (c->hasElse && k == ColumnKind::Unknown) {
        k = kindOf(*e->args.back());
    }
    c->args = std::move(e->args);
    c->kindHint = k;
    return c;
}

// NVL2(x, a, b): a CASE that tests x once and computes only the result it gives.
ExprPtr Rewriter::nvl2Call(ExprPtr e, const Builtin& /*row*/) {
    auto test = std::make_unique<Expr>();
    test->kind = ExprKind::IsNull;
    test->negated = true;
    test->offset = e->args[0]->offset;
    test->kindHint = ColumnKind::Number;
    test->args.push_back(std::move(e->args[0]));
    auto c = std::make_unique<Expr>();
    c->kind = ExprKind::Case;
    c->offset = e->offset;
    c->hasElse = true;
    ColumnKind k = kindOf(*e->args[1]);
    c->kindHint = k != ColumnKind::Unknown ? k : kindOf(*e->args[2]);
    c->args.push_back(std::move(test));
    c->args.push_back(std::move(e->args[1]));
    c->args.push_back(std::move(e->args[2]));
    return c;
}

ExprPtr Rewriter::roundCall(ExprPtr e, const Builtin& row) {
    if (kindOf(*e->args[0]) == ColumnKind::Date) {
        fail(e->offset, "ROUND of a date is not supported");
    }
    return builtin(std::move(e), row);
}

std::string Rewriter::formatOf(const Expr& e, std::size_t i) const {
    if (e.args.size() <= i) {
        return "";
    }
    if (e.args[i]->kind != ExprKind::String) {
        fail(e.args[i]->offset, "the format must be a text literal");
    }
    return e.args[i]->text;
}

// TRUNC of a date to the unit of its format (DD when none), of a number to its places, or of
// a value whose kind only the running statement knows.
ExprPtr Rewriter::truncCall(ExprPtr e, const Builtin& row) {
    const std::size_t argc = e->args.size();
    const ColumnKind k = kindOf(*e->args[0]);
    const bool dateFormat = argc == 2 && e->args[1]->kind == ExprKind::String;
    if (k == ColumnKind::Date || (k != ColumnKind::Number && dateFormat)) {
        std::string unit = "DD";
        if (argc == 2) {
            unit = truncUnit(formatOf(*e, 1));
            if (unit.empty()) {
                fail(e->args[1]->offset, "date format not recognized");
            }
        }
        dateFromText(*e->args[0]);
        e->args.resize(1);
        auto r = builtin(std::move(e), row);
        r->intrinsic = Intrinsic::TruncDate;
        r->text = unit;
        r->kindHint = ColumnKind::Date;
        return r;
    }
    if (k == ColumnKind::Number || argc == 2) {
        if (argc == 2 && e->args[1]->kind != ExprKind::Number &&
            !(e->args[1]->kind == ExprKind::Unary &&
              e->args[1]->args[0]->kind == ExprKind::Number)) {
            fail(e->args[1]->offset, "the number of places must be a number literal");
        }
        auto r = builtin(std::move(e), row);
        r->intrinsic = Intrinsic::TruncNumber;
        r->kindHint = ColumnKind::Number;
        return r;
    }
    return builtin(std::move(e), row);
}

ExprPtr Rewriter::toCharCall(ExprPtr e, const Builtin& row) {
    const std::size_t argc = e->args.size();
    const ColumnKind k = kindOf(*e->args[0]);
    std::string mask = formatOf(*e, 1);
    auto r = builtin(std::move(e), row);
    if (k == ColumnKind::Date || (k == ColumnKind::Unknown && argc == 2 && dateMask(mask))) {
        r->intrinsic = Intrinsic::ToCharDate;
        r->args.resize(1);
        r->text = argc == 2 ? mask : "DD/MM/YYYY";
        return r;
    }
    if (argc == 2) {
        r->intrinsic = Intrinsic::ToCharNumber;
        r->args.resize(1);
        r->text = mask;
        return r;
    }
    r->intrinsic = k == ColumnKind::Number ? Intrinsic::ToCharNumber : Intrinsic::ToCharAny;
    return r;
}

ExprPtr Rewriter::toDateCall(ExprPtr e, const Builtin& row) {
    std::string mask = e->args.size() == 2 ? formatOf(*e, 1) : "DD/MM/YYYY HH24:MI:SS";
    if (e->args[0]->kind == ExprKind::String) {
        auto iso = parseOracleDate(e->args[0]->text, mask);
        if (!iso) {
            fail(e->args[0]->offset, "literal does not match format string");
        }
        ExprPtr lit = std::move(e->args[0]);
        lit->text = *iso;
        lit->kindHint = ColumnKind::Date;
        return lit;
    }
    if (e->args[0]->kind == ExprKind::Null) {
        return std::move(e->args[0]);
    }
    auto r = builtin(std::move(e), row);
    r->args.resize(1);
    r->text = mask;
    return r;
}

// TRIM(source) trims blanks on both sides; TRIM(LEADING | TRAILING | BOTH [c] FROM source)
// trims the one character c (a blank when none) on that side. A literal c of another length
// is refused here, any other c when the statement runs.
ExprPtr Rewriter::trimCall(ExprPtr e, const Builtin& row) {
    const std::string side = e->text;
    if (e->args.size() == 2) {
        Expr& c = *e->args[1];
        if (c.kind == ExprKind::String && utf8Length(c.text) != 1) {
            fail(c.offset, "trim set should have only one character");
        }
        if (c.kind != ExprKind::String && c.kind != ExprKind::Null) {
            auto checked = makeIntrinsic(Intrinsic::Call, c);
            checked->call = &kTrimCharacter;
            checked->kindHint = ColumnKind::Text;
            checked->args.push_back(std::move(e->args[1]));
            e->args[1] = std::move(checked);
        }
    }
    auto r = builtin(std::move(e), row);
    r->text.clear();
    r->intrinsic = side == "LEADING"    ? Intrinsic::LTrim
                   : side == "TRAILING" ? Intrinsic::RTrim
                                        : Intrinsic::Trim;
    return r;
}

// EXTRACT(YEAR | MONTH | DAY FROM date): the fields a DATE has (its time is read with
// TO_CHAR, as Oracle asks).
ExprPtr Rewriter::extractCall(ExprPtr e, const Builtin& row) {
    const std::string field = upperAscii(e->text);
    const ColumnKind k = kindOf(*e->args[0]);
    if ((field != "YEAR" && field != "MONTH" && field != "DAY") || k == ColumnKind::Text ||
        k == ColumnKind::Number) {
        fail(e->offset, "invalid extract field for extract source");
    }
    auto r = builtin(std::move(e), row);
    r->text = field;
    return r;
}

} // namespace sql
