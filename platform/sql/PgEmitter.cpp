// The PostgreSQL spelling of a rewritten statement. Names are emitted quoted with Oracle's
// case (the suite creates its objects so); Oracle built-ins the engine lacks call the session
// functions of PgFunctions.h.
#include "platform/sql/Emitter.h"
#include "platform/sql/Parser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace sql {

using namespace ast;

namespace {

std::string quoteIdent(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

std::string quoteText(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    out += '\'';
    return out;
}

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

// The largest translation of a statement of `size` bytes: every construct grows by a bounded
// factor (quoted names, NULL-safe wrappers), never by copying its operands.
// A hard cap keeps a hostile statement from taking the memory.
constexpr std::size_t translationLimit(std::size_t size) {
    constexpr std::size_t kHardCap = 64u << 20;
    return size >= kHardCap / 32 ? kHardCap : std::min(kHardCap, (64u << 10) + 32 * size);
}

class PgEmitter {
public:
    PgEmitter(std::string_view text, const Catalogue& catalogue)
        : text_(text), limit_(translationLimit(text.size())), catalogue_(catalogue) {
        out_.reserve(2 * text.size() + 64);
    }

    EngineStatement statement(const Statement& st, RewriteResult&& result) {
        EngineStatement out;
        switch (st.kind) {
        case Statement::Kind::Select:
            query(*st.select);
            out.returnsRows = true;
            out.resultNames = std::move(result.resultNames);
            out.resultKinds = std::move(result.resultKinds);
            out.kindsByName = std::move(result.kindsByName);
            break;
        case Statement::Kind::Insert:
            insert(st);
            break;
        case Statement::Kind::Update:
            if (st.table->kind == TableRef::Kind::Dual) {
                // DUAL has its one row and nothing to store: the update touches that row and
                // changes nothing.
                out_ += "SELECT NULL WHERE false";
                out.rowsAffected = 1;
                break;
            }
            update(st);
            break;
        case Statement::Kind::Delete:
            out_ += "DELETE FROM ";
            tableName(*st.table);
            if (st.where) {
                out_ += " WHERE ";
                expr(*st.where);
            }
            break;
        case Statement::Kind::Call:
            out_ += "SELECT ";
            expr(*st.call);
            break;
        default:
            break;
        }
        if (out_.size() > limit_) {
            raiseAt(text_, st.offset, "statement too large after translation");
        }
        out.text = std::move(out_);
        out.parameters = std::move(params_);
        out_.clear();
        params_.clear();
        return out;
    }

private:
    // The catalogue may give an engine name already quoted.
    static std::string engineIdent(const std::string& name) {
        return !name.empty() && name.front() == '"' ? name : quoteIdent(name);
    }

    void ident(std::string_view name) {
        out_ += '"';
        for (char c : name) {
            out_ += c;
            if (c == '"') {
                out_ += '"';
            }
        }
        out_ += '"';
    }

    void tableName(const TableRef& t) {
        out_ += engineIdent(t.engineName);
        out_ += " AS ";
        ident(t.emitAlias);
    }

    void insert(const Statement& st) {
        out_ += "INSERT INTO ";
        out_ += engineIdent(st.table->engineName);
        if (!st.columns.empty()) {
            out_ += " (";
            for (std::size_t i = 0; i < st.columns.size(); ++i) {
                out_ += i ? ", " : "";
                ident(st.columns[i].text);
            }
            out_ += ")";
        }
        if (st.select) {
            out_ += " ";
            query(*st.select);
            return;
        }
        out_ += " VALUES (";
        for (std::size_t i = 0; i < st.values.size(); ++i) {
            out_ += i ? ", " : "";
            expr(*st.values[i]);
        }
        out_ += ")";
    }

    void update(const Statement& st) {
        out_ += "UPDATE ";
        tableName(*st.table);
        out_ += " SET ";
        for (std::size_t i = 0; i < st.sets.size(); ++i) {
            out_ += i ? ", " : "";
            ident(st.sets[i].column.text);
            out_ += " = ";
            expr(*st.sets[i].value);
        }
        if (st.where) {
            out_ += " WHERE ";
            expr(*st.where);
        }
    }

    void query(const Select& s) {
        select(s);
        for (const auto& [op, next] : s.compound) {
            if (op == "MINUS") {
                out_ += " EXCEPT ";
            } else {
                out_ += " " + op + " ";
            }
            select(*next);
        }
        if (!s.orderBy.empty()) {
            out_ += " ORDER BY ";
            for (std::size_t i = 0; i < s.orderBy.size(); ++i) {
                const OrderItem& o = s.orderBy[i];
                out_ += i ? ", " : "";
                expr(*o.expr);
                out_ += o.descending ? " DESC" : " ASC";
                // The engine sorts NULL as the greatest value, as Oracle does: only a term
                // asking for the other place says where NULLs go.
                if (o.nullsFirst && *o.nullsFirst != o.descending) {
                    out_ += *o.nullsFirst ? " NULLS FIRST" : " NULLS LAST";
                }
            }
        }
    }

    void select(const Select& s) {
        out_ += "SELECT ";
        if (s.distinct) {
            out_ += "DISTINCT ";
        }
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            out_ += i ? ", " : "";
            const SelectItem& item = s.items[i];
            if (item.expr->kind == ExprKind::Star) {
                if (!item.expr->engine.empty()) {
                    ident(item.expr->engine);
                    out_ += ".";
                }
                out_ += "*";
                continue;
            }
            expr(*item.expr);
            out_ += " AS ";
            ident(item.resultName);
        }
        // FROM DUAL alone needs no FROM at all.
        bool onlyDual = s.from.size() == 1 && s.from[0]->kind == TableRef::Kind::Dual;
        if (!s.from.empty() && !onlyDual) {
            out_ += " FROM ";
            for (std::size_t i = 0; i < s.from.size(); ++i) {
                out_ += i ? ", " : "";
                tableRef(*s.from[i]);
            }
        }
        if (s.where) {
            out_ += " WHERE ";
            expr(*s.where);
        }
        if (!s.groupBy.empty()) {
            out_ += " GROUP BY ";
            for (std::size_t i = 0; i < s.groupBy.size(); ++i) {
                out_ += i ? ", " : "";
                expr(*s.groupBy[i]);
            }
        }
        if (s.having) {
            out_ += " HAVING ";
            expr(*s.having);
        }
    }

    void tableRef(const TableRef& t) {
        switch (t.kind) {
        case TableRef::Kind::Table:
            tableName(t);
            return;
        case TableRef::Kind::Dual:
            out_ += "(SELECT 'X' AS \"DUMMY\") AS ";
            ident(t.emitAlias);
            return;
        case TableRef::Kind::Derived:
            out_ += "(";
            query(*t.derived);
            out_ += ") AS ";
            ident(t.emitAlias);
            return;
        case TableRef::Kind::Join:
            tableRef(*t.left);
            switch (t.joinType) {
            case JoinType::Cross:
                // A comma join binds looser than JOIN here: spelled as a join, it keeps the
                // precedence of the joins after it, so their ON clauses see every table
                // before them.
                out_ += " CROSS JOIN ";
                break;
            case JoinType::Inner:
                out_ += " INNER JOIN ";
                break;
            case JoinType::Left:
                out_ += " LEFT JOIN ";
                break;
            case JoinType::Right:
                out_ += " RIGHT JOIN ";
                break;
            case JoinType::Full:
                out_ += " FULL JOIN ";
                break;
            }
            if (t.right->kind == TableRef::Kind::Join) {
                out_ += "(";
                tableRef(*t.right);
                out_ += ")";
            } else {
                tableRef(*t.right);
            }
            if (t.on) {
                out_ += " ON ";
                expr(*t.on);
            }
            return;
        }
    }

    void bind(const std::string& name) {
        auto found = std::find(params_.begin(), params_.end(), name);
        std::size_t number = static_cast<std::size_t>(found - params_.begin()) + 1;
        if (found == params_.end()) {
            params_.push_back(name);
        }
        out_ += '$';
        out_ += std::to_string(number);
    }

    void args(const Expr& e, std::size_t from = 0) {
        for (std::size_t i = from; i < e.args.size(); ++i) {
            out_ += i > from ? ", " : "";
            expr(*e.args[i]);
        }
    }

    void call(const char* fn, const Expr& e) {
        out_ += fn;
        out_ += "(";
        args(e);
        out_ += ")";
    }

    // The text Oracle would make of a value when it joins it to text.
    void asText(const Expr& e) {
        switch (kindOf(e)) {
        case ColumnKind::Text:
            expr(e);
            return;
        case ColumnKind::Date:
            out_ += "to_char(";
            expr(e);
            out_ += ", 'DD/MM/YYYY')";
            return;
        default:
            break;
        }
        if (e.kind == ExprKind::String || e.kind == ExprKind::Null) {
            expr(e);
            return;
        }
        // A number prints without trailing zeros of its scale, as Oracle prints numbers.
        out_ += "pg_temp.ora_text(";
        expr(e);
        out_ += ")";
    }

    // A number mask: 9s and 0s with at most one point (D), optionally after FM. Checked here
    // so a wrong mask fails at its position; the engine's function formats the value.
    void numberMask(const Expr& e) {
        std::string_view mask = e.text;
        if (mask.size() >= 2 && (mask[0] == 'F' || mask[0] == 'f') &&
            (mask[1] == 'M' || mask[1] == 'm')) {
            mask.remove_prefix(2);
        }
        int intDigits = 0, decimals = 0;
        bool point = false;
        for (char c : mask) {
            if (c == '9' || c == '0') {
                ++(point ? decimals : intDigits);
            } else if (c == '.' || c == 'D' || c == 'd') {
                if (point) {
                    raiseAt(text_, e.offset, "invalid number format model");
                }
                point = true;
            } else {
                raiseAt(text_, e.offset, "invalid number format model");
            }
        }
        if (intDigits == 0 && decimals == 0) {
            raiseAt(text_, e.offset, "invalid number format model");
        }
        // D prints the point whatever the server's locale, as on the embedded engine.
        std::string pgMask = e.text;
        std::replace(pgMask.begin(), pgMask.end(), 'D', '.');
        std::replace(pgMask.begin(), pgMask.end(), 'd', '.');
        // A number too wide for the mask prints as #s, one per place and one for the sign.
        out_ += "pg_temp.ora_to_char(CAST((";
        expr(*e.args[0]);
        out_ += ") AS numeric), " + quoteText(pgMask) + ")";
    }

    void toDate(const Expr& e) {
        auto mask = dateMask(e.text);
        if (!mask || (mask->find("YYYY") == std::string::npos) ||
            mask->find("MM") == std::string::npos || mask->find("DD") == std::string::npos) {
            raiseAt(text_, e.offset, "date format not recognized");
        }
        out_ += "CAST(to_timestamp(";
        asText(*e.args[0]);
        out_ += ", " + quoteText(*mask) + ") AS timestamp)";
    }

    void intrinsic(const Expr& e) {
        switch (e.intrinsic) {
        case Intrinsic::Coalesce:
            if (e.args.size() == 1) {
                expr(*e.args[0]);
                return;
            }
            call("coalesce", e);
            return;
        case Intrinsic::Concat:
            // NULL joins as empty text, and a result of no characters is NULL.
            out_ += "NULLIF(";
            concat(e, 0, e.args.size());
            out_ += ", '')";
            return;
        case Intrinsic::Upper:
            call("upper", e);
            return;
        case Intrinsic::Lower:
            call("lower", e);
            return;
        case Intrinsic::Trim:
        case Intrinsic::LTrim:
        case Intrinsic::RTrim:
            out_ += "NULLIF(";
            call(e.intrinsic == Intrinsic::Trim    ? "trim"
                 : e.intrinsic == Intrinsic::LTrim ? "ltrim"
                                                   : "rtrim",
                 e);
            out_ += ", '')";
            return;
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
        case Intrinsic::Replace:
            out_ += "NULLIF(replace(";
            expr(*e.args[0]);
            out_ += ", ";
            expr(*e.args[1]);
            out_ += ", ";
            if (e.args.size() == 3) {
                out_ += "coalesce(";
                expr(*e.args[2]);
                out_ += ", '')";
            } else {
                out_ += "''";
            }
            out_ += "), '')";
            return;
        case Intrinsic::Abs:
            call("abs", e);
            return;
        case Intrinsic::Round:
        case Intrinsic::TruncNumber:
            // The engine rounds and truncates exact numbers only to a number of places.
            out_ += e.intrinsic == Intrinsic::Round ? "round(CAST((" : "trunc(CAST((";
            expr(*e.args[0]);
            out_ += ") AS numeric)";
            if (e.args.size() > 1) {
                out_ += ", CAST((";
                expr(*e.args[1]);
                out_ += ") AS integer)";
            }
            out_ += ")";
            return;
        case Intrinsic::TruncDate:
            out_ += "date_trunc('day', ";
            expr(*e.args[0]);
            out_ += ")";
            return;
        case Intrinsic::TruncAny:
            call("pg_temp.ora_trunc", e);
            return;
        case Intrinsic::ToCharDate: {
            auto mask = dateMask(e.text);
            if (!mask) {
                raiseAt(text_, e.offset, "date format not recognized");
            }
            out_ += "to_char(";
            expr(*e.args[0]);
            out_ += ", " + quoteText(*mask) + ")";
            return;
        }
        case Intrinsic::ToCharNumber:
            if (e.text.empty()) {
                asText(*e.args[0]);
                return;
            }
            numberMask(e);
            return;
        case Intrinsic::ToCharAny:
            asText(*e.args[0]);
            return;
        case Intrinsic::ToDate:
            toDate(e);
            return;
        case Intrinsic::ToNumber:
            out_ += "CAST((";
            expr(*e.args[0]);
            out_ += ") AS numeric)";
            return;
        case Intrinsic::DateAddDays:
            // Days may have a fraction: hours and minutes.
            out_ += "(";
            expr(*e.args[0]);
            out_ += " + (";
            expr(*e.args[1]);
            out_ += ") * interval '1 day')";
            return;
        case Intrinsic::DateDiffDays:
            out_ += "(EXTRACT(EPOCH FROM (";
            expr(*e.args[0]);
            out_ += ") - (";
            expr(*e.args[1]);
            out_ += ")) / 86400)";
            return;
        case Intrinsic::Divide:
            out_ += "(CAST((";
            expr(*e.args[0]);
            out_ += ") AS numeric) / (";
            expr(*e.args[1]);
            out_ += "))";
            return;
        case Intrinsic::NextVal:
            if (e.engine.empty()) {
                raiseAt(text_, e.offset, "sequence does not exist");
            }
            out_ += e.engine + "(" + quoteText(e.text) + ")";
            return;
        case Intrinsic::Count:
        case Intrinsic::Sum:
        case Intrinsic::Max:
        case Intrinsic::Min:
        case Intrinsic::Avg: {
            static const char* names[] = {"count", "sum", "max", "min", "avg"};
            out_ += names[static_cast<int>(e.intrinsic) - static_cast<int>(Intrinsic::Count)];
            out_ += "(";
            if (e.star) {
                out_ += "*";
            } else {
                if (e.distinct) {
                    out_ += "DISTINCT ";
                }
                args(e);
            }
            out_ += ")";
            return;
        }
        case Intrinsic::Mod:
            // Oracle: MOD(a, 0) is a; otherwise a - b * TRUNC(a / b).
            out_ += "pg_temp.ora_mod(CAST((";
            expr(*e.args[0]);
            out_ += ") AS numeric), CAST((";
            expr(*e.args[1]);
            out_ += ") AS numeric))";
            return;
        case Intrinsic::Sign:
            call("sign", e);
            return;
        case Intrinsic::Nullif:
            call("nullif", e);
            return;
        case Intrinsic::Greatest:
        case Intrinsic::Least:
            if (e.args.size() == 1) {
                expr(*e.args[0]);
                return;
            }
            // NULL when any argument is NULL, as Oracle has it (the engine's own skip NULLs).
            call(e.intrinsic == Intrinsic::Greatest ? "pg_temp.ora_greatest" : "pg_temp.ora_least",
                 e);
            return;
        }
    }

    // The WHEN/THEN pairs from `first` on, the ELSE and the end of a CASE.
    template <typename When> void caseArms(const Expr& e, std::size_t first, When&& when) {
        std::size_t end = e.args.size() - (e.hasElse ? 1 : 0);
        for (std::size_t i = first; i + 1 < end; i += 2) {
            out_ += " WHEN ";
            when(i);
            out_ += " THEN ";
            expr(*e.args[i + 1]);
        }
        if (e.hasElse) {
            out_ += " ELSE ";
            expr(*e.args.back());
        }
        out_ += " END)";
    }

    static bool constantSearch(const Expr& s) {
        return s.kind == ExprKind::Number || s.kind == ExprKind::String ||
               (s.kind == ExprKind::Unary && s.text == "-" && s.args[0]->kind == ExprKind::Number);
    }

    // DECODE evaluates its operand once and lets a NULL search value match a NULL operand.
    // With constant search values only, the engine's CASE on the operand does both (it
    // computes the operand once and a constant never matches NULL). Otherwise ora_decode
    // computes the operand once, compares NULL-safe and gives the number of the arm, which a
    // CASE on that number picks; the results stay unevaluated until chosen.
    void decode(const Expr& e) {
        std::size_t end = e.args.size() - (e.hasElse ? 1 : 0);
        bool constant = true;
        std::size_t searches = 0;
        for (std::size_t i = 1; i + 1 < end; i += 2) {
            constant = constant && constantSearch(*e.args[i]);
            ++searches;
        }
        if (constant) {
            out_ += "(CASE ";
            expr(*e.args[0]);
            caseArms(e, 1, [&](std::size_t i) { expr(*e.args[i]); });
            return;
        }
        // A parameter or a column reads the same however often it is read: the comparisons
        // are written out, which also lets the engine type a parameter from the results.
        const ExprKind operand = e.args[0]->kind;
        // DECODE(x, NULL, value, x) is NVL(x, value).
        if (e.args.size() == 4 && e.hasElse && e.args[1]->kind == ExprKind::Null &&
            (operand == ExprKind::Bind || operand == ExprKind::Column) &&
            e.args[3]->kind == operand && e.args[3]->text == e.args[0]->text &&
            e.args[3]->engine == e.args[0]->engine && e.args[3]->names == e.args[0]->names) {
            out_ += "coalesce(";
            expr(*e.args[0]);
            out_ += ", ";
            expr(*e.args[2]);
            out_ += ")";
            return;
        }
        if (operand == ExprKind::Bind || operand == ExprKind::Column) {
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
            return;
        }
        out_ += "(CASE ";
        if (searches > kMaxDecodeSearches) {
            raiseAt(text_, e.offset,
                    "DECODE with more than " + std::to_string(kMaxDecodeSearches) +
                        " search values that are not all constants is not supported");
        }
        out_ += "pg_temp.ora_decode(";
        expr(*e.args[0]);
        for (std::size_t i = 1; i + 1 < end; i += 2) {
            out_ += ", ";
            expr(*e.args[i]);
        }
        out_ += ")";
        caseArms(e, 1, [&](std::size_t i) { out_ += std::to_string((i + 1) / 2); });
    }

    // Operators of one level in a left-deep chain read the same without parentheses, and
    // the engine's parser needs a stack entry per open parenthesis: a chain is emitted flat.
    // A long chain of one associative operator (AND, OR, +, *) is emitted in flat groups, so
    // the engine's expression depth (at most 1000) stays small too; Oracle's numbers add
    // exactly, so grouping a sum differently is no change of meaning (the engine's reals may
    // round the last digit differently). Chains of up to 32 terms keep their order exactly.
    static bool sameLevel(const std::string& a, const std::string& b) {
        auto additive = [](const std::string& op) { return op == "+" || op == "-"; };
        return (a == b && (a == "AND" || a == "OR" || a == "*")) || (additive(a) && additive(b));
    }

    void binary(const Expr& e) {
        std::vector<const Expr*> spine{&e}; // the chain's operator nodes, top first
        const Expr* first = e.args[0].get();
        while (first->kind == ExprKind::Binary && sameLevel(first->text, e.text)) {
            spine.push_back(first);
            first = first->args[0].get();
        }
        std::vector<const Expr*> terms{first};
        for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
            terms.push_back((*it)->args[1].get());
        }
        const bool oneOperator = std::all_of(spine.begin(), spine.end(),
                                             [&](const Expr* op) { return op->text == e.text; });
        if (oneOperator && e.text != "-") {
            group(e.text, terms, 0, terms.size());
            return;
        }
        out_ += "(";
        expr(*first);
        for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
            out_ += " " + (*it)->text + " ";
            expr(*(*it)->args[1]);
        }
        out_ += ")";
    }

    // Terms from..to of a concatenation, in flat groups as for group().
    void concat(const Expr& e, std::size_t from, std::size_t to) {
        const std::size_t n = to - from;
        if (n <= kFlatGroup) {
            for (std::size_t i = from; i < to; ++i) {
                out_ += i > from ? " || " : "";
                out_ += "coalesce(";
                asText(*e.args[i]);
                out_ += ", '')";
            }
            return;
        }
        const std::size_t size = (n + kFlatGroup - 1) / kFlatGroup;
        for (std::size_t i = from; i < to; i += size) {
            out_ += i > from ? " || (" : "(";
            concat(e, i, std::min(to, i + size));
            out_ += ")";
        }
    }

    void group(const std::string& op, const std::vector<const Expr*>& terms, std::size_t from,
               std::size_t to) {
        out_ += "(";
        const std::size_t n = to - from;
        if (n <= kFlatGroup) {
            for (std::size_t i = from; i < to; ++i) {
                out_ += i > from ? " " + op + " " : "";
                expr(*terms[i]);
            }
        } else {
            const std::size_t size = (n + kFlatGroup - 1) / kFlatGroup;
            for (std::size_t i = from; i < to; i += size) {
                out_ += i > from ? " " + op + " " : "";
                group(op, terms, i, std::min(to, i + size));
            }
        }
        out_ += ")";
    }

    void expr(const Expr& e) {
        if (out_.size() > limit_) {
            raiseAt(text_, e.offset, "statement too large after translation");
        }
        switch (e.kind) {
        case ExprKind::Null:
            out_ += "NULL";
            return;
        case ExprKind::Number:
            out_ += e.text;
            return;
        case ExprKind::String:
            // A date written as text was read by the rewrites; it is typed here, so that
            // the engine never takes it for text where nothing else says.
            if (e.kindHint == ColumnKind::Date) {
                out_ += "CAST(" + quoteText(e.text) + " AS timestamp)";
                return;
            }
            out_ += quoteText(e.text);
            return;
        case ExprKind::Bind:
            bind(e.text);
            return;
        case ExprKind::Column:
            if (!e.engine.empty()) {
                ident(e.engine);
                out_ += ".";
            }
            // A row's address is the engine's physical one.
            if (!e.names.back().quoted && e.names.back().text == "ROWID") {
                out_ += "ctid";
                return;
            }
            ident(e.names.back().text);
            return;
        case ExprKind::Star:
            out_ += "*";
            return;
        case ExprKind::Unary:
            out_ += "(";
            out_ += e.text == "NOT" ? "NOT " : e.text;
            expr(*e.args[0]);
            out_ += ")";
            return;
        case ExprKind::Binary:
            binary(e);
            return;
        case ExprKind::Case:
            if (e.nullSafe) {
                decode(e);
                return;
            }
            out_ += "(CASE";
            if (e.hasOperand) {
                out_ += " ";
                expr(*e.args[0]);
            }
            caseArms(e, e.hasOperand ? 1 : 0, [&](std::size_t i) { expr(*e.args[i]); });
            return;
        case ExprKind::Cast: {
            ColumnKind k = kindOf(e);
            out_ += "CAST((";
            expr(*e.args[0]);
            out_ += ") AS ";
            out_ += k == ColumnKind::Number ? (e.text.rfind("INT", 0) == 0 ? "bigint" : "numeric")
                    : k == ColumnKind::Blob ? "bytea"
                    : k == ColumnKind::Date ? "timestamp"
                                            : "text";
            out_ += ")";
            return;
        }
        case ExprKind::Subquery:
            out_ += "(";
            query(*e.select);
            out_ += ")";
            return;
        case ExprKind::Exists:
            out_ += "EXISTS (";
            query(*e.select);
            out_ += ")";
            return;
        case ExprKind::InList:
            out_ += "(";
            expr(*e.args[0]);
            out_ += e.negated ? " NOT IN (" : " IN (";
            args(e, 1);
            out_ += "))";
            return;
        case ExprKind::InSubquery:
            out_ += "(";
            expr(*e.args[0]);
            out_ += e.negated ? " NOT IN (" : " IN (";
            query(*e.select);
            out_ += "))";
            return;
        case ExprKind::Between:
            out_ += "(";
            expr(*e.args[0]);
            out_ += e.negated ? " NOT BETWEEN " : " BETWEEN ";
            expr(*e.args[1]);
            out_ += " AND ";
            expr(*e.args[2]);
            out_ += ")";
            return;
        case ExprKind::Like:
            out_ += "(";
            expr(*e.args[0]);
            out_ += e.negated ? " NOT LIKE " : " LIKE ";
            expr(*e.args[1]);
            // Oracle's LIKE has no escape character unless the statement names one; the
            // engine's is the backslash.
            out_ += " ESCAPE ";
            if (e.args.size() == 3) {
                expr(*e.args[2]);
            } else {
                out_ += "''";
            }
            out_ += ")";
            return;
        case ExprKind::IsNull:
            out_ += "(";
            expr(*e.args[0]);
            out_ += e.negated ? " IS NOT NULL)" : " IS NULL)";
            return;
        case ExprKind::Routine:
            out_ += e.engine + "(";
            args(e);
            out_ += ")";
            return;
        case ExprKind::Intrinsic:
            intrinsic(e);
            return;
        case ExprKind::Function:
            raiseAt(text_, e.offset, "invalid identifier");
        }
    }

    // The engine takes at most 100 arguments per function call.
    static constexpr std::size_t kMaxDecodeSearches = 99;
    static constexpr std::size_t kFlatGroup = 32;

    std::string_view text_;
    // Every construct is emitted in a size proportional to its own text, so a translation
    // beyond this is a fault, not a statement to run.
    std::size_t limit_ = 0;
    [[maybe_unused]] const Catalogue& catalogue_;
    std::string out_;
    std::vector<std::string> params_;
};

void flatten(const Statement& st, std::vector<const Statement*>& out) {
    if (st.kind == Statement::Kind::Block) {
        for (const auto& inner : st.body) {
            flatten(*inner, out);
        }
    } else {
        out.push_back(&st);
    }
}

} // namespace

std::vector<EngineStatement> emitPostgres(const Statement& statement, RewriteResult result,
                                          const Catalogue& catalogue, std::string_view text) {
    std::vector<EngineStatement> out;
    if (statement.kind == Statement::Kind::SetRole) {
        // The password reaches the engine bound, never in the statement text.
        std::string fn;
        for (const std::string& schema : catalogue.searchPath) {
            auto hit = catalogue.routines.find(schema + ".SET_ROLE");
            if (hit != catalogue.routines.end() && hit->second.count(2)) {
                fn = hit->second.at(2);
                break;
            }
        }
        if (fn.empty()) {
            raiseAt(text, statement.offset, "role not granted or does not exist");
        }
        EngineStatement st;
        st.text = "SELECT " + fn + "($1, $2)";
        st.parameters = {"#ROLE", "#PASSWORD"};
        st.hiddenValues = {{"#ROLE", statement.role}, {"#PASSWORD", statement.secret}};
        out.push_back(std::move(st));
        return out;
    }
    std::vector<const Statement*> parts;
    flatten(statement, parts);
    PgEmitter emitter(text, catalogue);
    for (const Statement* st : parts) {
        out.push_back(emitter.statement(
            *st, st == &statement ? std::exchange(result, RewriteResult{}) : RewriteResult{}));
    }
    return out;
}

} // namespace sql
