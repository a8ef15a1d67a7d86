// The PostgreSQL spelling of a rewritten statement. Names are emitted quoted with Oracle's
// case (the suite creates its objects so); dates are timestamps; Oracle built-ins the engine
// lacks call the session functions of PgFunctions.h. The walk itself is EmitterBase's.
#include "platform/sql/Emitter.h"
#include "platform/sql/EmitterBase.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace sql {

using namespace ast;
using emit::quoteText;

namespace {

// An Oracle date mask the engine's to_char/to_timestamp read the same way: FM, YYYY, MM, DD,
// HH24, MI, SS, quoted text and punctuation. Nothing when an element is not one of those.
std::optional<std::string> dateMask(const std::string& mask) {
    std::string m;
    for (char c : mask) {
        m += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    std::string out;
    for (std::size_t i = 0; i < m.size();) {
        auto take = [&](const char* el) {
            std::size_t n = std::char_traits<char>::length(el);
            if (m.compare(i, n, el) == 0) {
                out += el;
                i += n;
                return true;
            }
            return false;
        };
        if (take("FM") || take("YYYY") || take("HH24") || take("MM") || take("DD") || take("MI") ||
            take("SS")) {
            continue;
        }
        char c = m[i];
        if (c == '"') {
            std::size_t close = m.find('"', i + 1);
            if (close == std::string::npos) {
                return std::nullopt;
            }
            out += mask.substr(i, close + 1 - i);
            i = close + 1;
            continue;
        }
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\\') {
            return std::nullopt;
        }
        out += c;
        ++i;
    }
    return out;
}

class PgEmitter final : public emit::EmitterBase {
public:
    explicit PgEmitter(std::string_view text) : EmitterBase(text) {}

private:
    char placeholderMark() const override { return '$'; }
    const char* noRowQuery() const override { return "SELECT NULL WHERE false"; }

    void nullsOrder(const OrderItem& o) override {
        // The engine sorts NULL as the greatest value, as Oracle does: only a term asking for
        // the other place says where NULLs go.
        if (o.nullsFirst && *o.nullsFirst != o.descending) {
            out_ += *o.nullsFirst ? " NULLS FIRST" : " NULLS LAST";
        }
    }

    // A comma join binds looser than JOIN here: spelled as a join, it keeps the precedence of
    // the joins after it, so their ON clauses see every table before them.
    const char* commaJoin() const override { return " CROSS JOIN "; }

    void dateAsText(const Expr& e) override { wrap("to_char(", e, ", 'DD/MM/YYYY')"); }

    const char* functionSchema() const override { return "pg_temp."; }
    const char* engineFunction(const EngineCall& call) const override { return call.postgres; }
    // The session functions take numbers as numeric: an integer, a text or an untyped bound
    // value is one.
    void numberArgument(const Expr& e) override { wrap("CAST((", e, ") AS numeric)"); }

    void numberToChar(const Expr& e) override {
        // D prints the point whatever the server's locale, as on the embedded engine.
        std::string pgMask = e.text;
        std::replace(pgMask.begin(), pgMask.end(), 'D', '.');
        std::replace(pgMask.begin(), pgMask.end(), 'd', '.');
        // A number too wide for the mask prints as #s, one per place and one for the sign.
        out_ += "pg_temp.ora_to_char(CAST((";
        expr(*e.args[0]);
        out_ += ") AS numeric), " + quoteText(pgMask) + ")";
    }

    // A date written as text was read by the rewrites; it is typed here, so that the engine
    // never takes it for text where nothing else says.
    void dateLiteral(const Expr& e) override {
        out_ += "CAST(" + quoteText(e.text) + " AS timestamp)";
    }

    // The engine types an integer literal as a 32-bit integer (arithmetic on it overflows) and
    // a bound value after the operand beside it: both are numbers of any size here, as
    // Oracle's are.
    void arithmeticOperand(const Expr& e) override {
        const bool integerLiteral =
            e.kind == ExprKind::Number && e.text.find_first_of(".eE") == std::string::npos;
        if (e.kind != ExprKind::Bind && !integerLiteral) {
            expr(e);
            return;
        }
        wrap("CAST(", e, " AS numeric)");
    }

    // A row's address is the engine's physical one.
    const char* rowAddress() const override { return "ctid"; }

    const char* castType(ColumnKind kind, const std::string& type) const override {
        return kind == ColumnKind::Number ? (type.rfind("INT", 0) == 0 ? "bigint" : "numeric")
               : kind == ColumnKind::Blob ? "bytea"
               : kind == ColumnKind::Date ? "timestamp"
                                          : "text";
    }

    // Oracle's LIKE has no escape character unless the statement names one; the engine's is
    // the backslash.
    const char* defaultLikeEscape() const override { return " ESCAPE ''"; }

    // A parameter or a column reads the same however often it is read: the comparisons are
    // written out, which also lets the engine type a parameter from the results.
    bool decodeInline(const Expr& e) override {
        const ExprKind operand = e.args[0]->kind;
        if (operand != ExprKind::Bind && operand != ExprKind::Column) {
            return false;
        }
        // DECODE(x, NULL, value, x) is NVL(x, value).
        if (e.args.size() == 4 && e.hasElse && e.args[1]->kind == ExprKind::Null &&
            e.args[3]->kind == operand && e.args[3]->text == e.args[0]->text &&
            e.args[3]->engine == e.args[0]->engine && e.args[3]->names == e.args[0]->names) {
            wrap("coalesce(", *e.args[0], ", ", *e.args[2], ")");
            return true;
        }
        out_ += "(CASE";
        caseArms(e, 1, [&](std::size_t i) {
            out_ += "(";
            expr(*e.args[0]);
            if (e.args[i]->kind == ExprKind::Null) {
                out_ += " IS NULL)";
                return;
            }
            out_ += " IS NOT DISTINCT FROM ";
            expr(*e.args[i]);
            out_ += ")";
        });
        return true;
    }

    // The engine takes at most 100 arguments per function call.
    std::size_t maxDecodeSearches() const override { return 99; }

    void toDate(const Expr& e) {
        auto mask = dateMask(e.text);
        if (!mask || (mask->find("YYYY") == std::string::npos) ||
            mask->find("MM") == std::string::npos || mask->find("DD") == std::string::npos) {
            fail(e, "date format not recognized");
        }
        out_ += "CAST(to_timestamp(";
        asText(*e.args[0]);
        out_ += ", " + quoteText(*mask) + ") AS timestamp)";
    }

    void engineIntrinsic(const Expr& e) override {
        switch (e.intrinsic) {
        case Intrinsic::Substr:
            // Oracle counts position 0 as 1 and gives NULL for a length below 1.
            out_ += "pg_temp.ora_substr(";
            asText(*e.args[0]);
            for (std::size_t i = 1; i < e.args.size(); ++i) {
                out_ += ", CAST((";
                expr(*e.args[i]);
                out_ += ") AS numeric)";
            }
            out_ += ")";
            return;
        case Intrinsic::Length:
            out_ += "length(";
            asText(*e.args[0]);
            out_ += ")";
            return;
        case Intrinsic::Round:
        case Intrinsic::TruncNumber:
            // The engine rounds and truncates exact numbers only to a number of places.
            out_ += e.intrinsic == Intrinsic::Round ? "round(CAST((" : "trunc(CAST((";
            expr(*e.args[0]);
            out_ += ") AS numeric)";
            if (e.args.size() > 1) {
                // Oracle truncates the places to an integer; the cast would round them.
                out_ += ", CAST(trunc(CAST((";
                expr(*e.args[1]);
                out_ += ") AS numeric)) AS integer)";
            }
            out_ += ")";
            return;
        case Intrinsic::TruncDate: {
            static const std::pair<const char*, const char*> units[] = {
                {"DD", "day"},  {"MM", "month"}, {"YYYY", "year"}, {"Q", "quarter"},
                {"IW", "week"}, {"HH", "hour"},  {"MI", "minute"},
            };
            const char* unit = nullptr;
            for (const auto& [oracle, engine] : units) {
                if (e.text == oracle) {
                    unit = engine;
                }
            }
            if (unit == nullptr) {
                fail(e, "date format not recognized");
            }
            // The engine's weeks are ISO weeks: they begin on Monday, as IW's.
            wrap("date_trunc('" + std::string(unit) + "', ", *e.args[0], ")");
            return;
        }
        case Intrinsic::Extract:
            wrap("EXTRACT(" + e.text + " FROM CAST((", *e.args[0], ") AS timestamp))");
            return;
        case Intrinsic::TruncAny:
            call("pg_temp.ora_trunc", e);
            return;
        case Intrinsic::ToCharDate: {
            auto mask = dateMask(e.text);
            if (!mask) {
                fail(e, "date format not recognized");
            }
            wrap("to_char(", *e.args[0], ", " + quoteText(*mask) + ")");
            return;
        }
        case Intrinsic::ToDate:
            toDate(e);
            return;
        case Intrinsic::ToNumber:
            wrap("CAST((", *e.args[0], ") AS numeric)");
            return;
        case Intrinsic::DateAddDays:
            // Days may have a fraction: hours and minutes.
            wrap("(", *e.args[0], " + (", *e.args[1], ") * interval '1 day')");
            return;
        case Intrinsic::DateDiffDays:
            wrap("(EXTRACT(EPOCH FROM (", *e.args[0], ") - (", *e.args[1], ")) / 86400)");
            return;
        case Intrinsic::Divide:
            wrap("(CAST((", *e.args[0], ") AS numeric) / (", *e.args[1], "))");
            return;
        case Intrinsic::Mod:
            // Oracle: MOD(a, 0) is a; otherwise a - b * TRUNC(a / b).
            wrap("pg_temp.ora_mod(CAST((", *e.args[0], ") AS numeric), CAST((", *e.args[1],
                 ") AS numeric))");
            return;
        case Intrinsic::Sign:
            call("sign", e);
            return;
        case Intrinsic::Greatest:
        case Intrinsic::Least:
            // NULL when any argument is NULL, as Oracle has it (the engine's own skip NULLs).
            call(e.intrinsic == Intrinsic::Greatest ? "pg_temp.ora_greatest" : "pg_temp.ora_least",
                 e);
            return;
        default:
            // The shared walk spells the other built-ins alike on every engine.
            fail(e, "invalid identifier");
        }
    }
};

} // namespace

std::vector<EngineStatement> emitPostgres(const Statement& statement, RewriteResult result,
                                          const Catalogue& catalogue, std::string_view text) {
    PgEmitter emitter(text);
    return emitter.emitAll(statement, std::move(result), catalogue);
}

} // namespace sql
