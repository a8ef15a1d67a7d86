// The SQLite spelling of a rewritten statement: placeholders ?1, ?2, ..., dates as text read
// with strftime/julianday, and the built-ins without an exact engine twin through the
// functions of SqliteFunctions.h. The walk itself is EmitterBase's.
#include "platform/sql/Emitter.h"
#include "platform/sql/EmitterBase.h"
#include <optional>

#include <string>
#include <utility>

namespace sql {

using namespace ast;
using emit::quoteText;

namespace {

// Translates an Oracle date mask to a strftime format; nothing when an element is not one the
// engine can print.
std::optional<std::string> strftimeFormat(const std::string& mask) {
    std::string m;
    for (char c : mask) {
        m += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    std::string out;
    for (std::size_t i = 0; i < m.size();) {
        auto take = [&](const char* el, const char* fmt) {
            std::size_t n = std::char_traits<char>::length(el);
            if (m.compare(i, n, el) == 0) {
                out += fmt;
                i += n;
                return true;
            }
            return false;
        };
        if (take("FM", "") || take("YYYY", "%Y") || take("HH24", "%H") || take("MM", "%m") ||
            take("DD", "%d") || take("MI", "%M") || take("SS", "%S")) {
            continue;
        }
        char c = m[i];
        if (c == '"') {
            std::size_t close = m.find('"', i + 1);
            if (close == std::string::npos) {
                return std::nullopt;
            }
            for (std::size_t k = i + 1; k < close; ++k) {
                out += mask[k] == '%' ? std::string("%%") : std::string(1, mask[k]);
            }
            i = close + 1;
            continue;
        }
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            return std::nullopt;
        }
        out += c == '%' ? std::string("%%") : std::string(1, c);
        ++i;
    }
    return out;
}

class SqliteEmitter final : public emit::EmitterBase {
public:
    explicit SqliteEmitter(std::string_view text) : EmitterBase(text) {}

private:
    char placeholderMark() const override { return '?'; }
    const char* noRowQuery() const override { return "SELECT NULL WHERE 0"; }

    void nullsOrder(const OrderItem& o) override {
        // Oracle sorts NULL as the greatest value. A term that cannot be NULL says nothing of
        // NULLs, or the engine could not walk an index in its order.
        if (o.notNull) {
            return;
        }
        bool nullsFirst = o.nullsFirst.value_or(o.descending);
        out_ += nullsFirst ? " NULLS FIRST" : " NULLS LAST";
    }

    // A comma join: the same precedence as the joins after it, so their ON clauses see every
    // table before them.
    const char* commaJoin() const override { return ", "; }

    void dateAsText(const Expr& e) override { wrap("strftime('%d/%m/%Y', ", e, ")"); }

    const char* functionSchema() const override { return ""; }
    const char* engineFunction(const EngineCall& call) const override { return call.sqlite; }

    void numberToChar(const Expr& e) override {
        wrap("ora_to_char(", *e.args[0], ", " + quoteText(e.text) + ")");
    }

    // Dates are text already.
    void dateLiteral(const Expr& e) override { out_ += quoteText(e.text); }
    // The engine's rowid answers to Oracle's name.
    const char* rowAddress() const override { return nullptr; }

    const char* castType(ColumnKind kind, const std::string& type) const override {
        return kind == ColumnKind::Number ? (type.rfind("INT", 0) == 0 ? "INTEGER" : "NUMERIC")
               : kind == ColumnKind::Blob ? "BLOB"
                                          : "TEXT";
    }

    // The engine's LIKE has no escape character unless the statement names one, as Oracle's.
    const char* defaultLikeEscape() const override { return ""; }
    const char* likeTrigramFunction() const override { return "ora_like_trigram"; }
    bool decodeInline(const Expr& /*e*/) override { return false; }
    // SQLite takes at most 127 arguments per function call.
    std::size_t maxDecodeSearches() const override { return 126; }

    void toDate(const Expr& e) {
        // The text is read at the places the mask gives its elements (a zero-padded text).
        std::string m;
        for (char c : e.text) {
            m += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        struct Part {
            std::size_t pos = 0, len = 0;
        } year, month, day, hour, minute, second;
        std::size_t p = 0;
        for (std::size_t i = 0; i < m.size();) {
            auto take = [&](const char* el, Part& part, std::size_t len) {
                std::size_t n = std::char_traits<char>::length(el);
                if (m.compare(i, n, el) == 0) {
                    part.pos = p + 1;
                    part.len = len;
                    p += len;
                    i += n;
                    return true;
                }
                return false;
            };
            if (m.compare(i, 2, "FM") == 0) {
                i += 2;
                continue;
            }
            if (take("YYYY", year, 4) || take("HH24", hour, 2) || take("MM", month, 2) ||
                take("DD", day, 2) || take("MI", minute, 2) || take("SS", second, 2)) {
                continue;
            }
            char c = m[i];
            if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
                fail(e, "date format not recognized");
            }
            ++p;
            ++i;
        }
        if (!year.len || !month.len || !day.len) {
            fail(e, "date format not recognized");
        }
        // The engine's function reads the text once, at the positions found here.
        out_ += "ora_to_date(";
        expr(*e.args[0]);
        for (const Part* part : {&year, &month, &day, &hour, &minute, &second}) {
            out_ += ", " + std::to_string(part->len ? part->pos : 0);
        }
        out_ += ")";
    }

    void engineIntrinsic(const Expr& e) override {
        switch (e.intrinsic) {
        case Intrinsic::Substr:
            // Oracle counts position 0 as 1 and gives NULL for a length below 1.
            call("ora_substr", e);
            return;
        case Intrinsic::Length:
            call("length", e);
            return;
        case Intrinsic::Round:
            // Half away from zero at every place, tens and beyond included.
            call("ora_round", e);
            return;
        case Intrinsic::TruncNumber: {
            if (e.args.size() == 1) {
                wrap("CAST((", *e.args[0], ") AS INTEGER)");
                return;
            }
            const Expr& places = *e.args[1];
            bool negative = places.kind == ExprKind::Unary;
            int n = std::stoi(negative ? places.args[0]->text : places.text);
            if (n > 15) {
                n = 15;
            }
            std::string scale = "1e" + std::to_string(negative ? -n : n);
            out_ += "(CAST((";
            expr(*e.args[0]);
            out_ += ") * " + scale + " AS INTEGER) / " + scale + ")";
            return;
        }
        case Intrinsic::TruncDate:
            if (e.text == "DD") {
                wrap("(substr(", *e.args[0], ", 1, 10) || ' 00:00:00')");
                return;
            }
            wrap("ora_trunc_date(", *e.args[0], ", " + quoteText(e.text) + ")");
            return;
        case Intrinsic::Extract:
            wrap(e.text == "YEAR"    ? "CAST(strftime('%Y', "
                 : e.text == "MONTH" ? "CAST(strftime('%m', "
                                     : "CAST(strftime('%d', ",
                 *e.args[0], ") AS INTEGER)");
            return;
        case Intrinsic::TruncAny:
            call("ora_trunc", e);
            return;
        case Intrinsic::ToCharDate: {
            auto fmt = strftimeFormat(e.text);
            if (!fmt) {
                fail(e, "date format not recognized");
            }
            out_ += "strftime(" + quoteText(*fmt) + ", ";
            expr(*e.args[0]);
            out_ += ")";
            return;
        }
        case Intrinsic::ToDate:
            toDate(e);
            return;
        case Intrinsic::ToNumber:
            wrap("CAST((", *e.args[0], ") AS NUMERIC)");
            return;
        case Intrinsic::DateAddDays:
            wrap("datetime(", *e.args[0], ", (", *e.args[1], ") || ' days')");
            return;
        case Intrinsic::DateDiffDays:
            wrap("(julianday(", *e.args[0], ") - julianday(", *e.args[1], "))");
            return;
        case Intrinsic::Divide:
            wrap("(CAST((", *e.args[0], ") AS REAL) / (", *e.args[1], "))");
            return;
        case Intrinsic::Mod:
            // Oracle: MOD(a, 0) is a; otherwise a - b * TRUNC(a / b).
            call("ora_mod", e);
            return;
        case Intrinsic::Sign:
            call("ora_sign", e);
            return;
        case Intrinsic::Greatest:
        case Intrinsic::Least:
            call(e.intrinsic == Intrinsic::Greatest ? "max" : "min", e);
            return;
        default:
            // The shared walk spells the other built-ins alike on every engine.
            fail(e, "invalid identifier");
        }
    }
};

} // namespace

std::vector<EngineStatement> emitSqlite(const Statement& statement, RewriteResult result,
                                        const Catalogue& catalogue, std::string_view text) {
    SqliteEmitter emitter(text);
    return emitter.emitAll(statement, std::move(result), catalogue);
}

} // namespace sql
