// The rewrites of an expression: columns resolved through the scopes, operators typed, texts
// compared with dates read as dates.
#include "platform/sql/Rewriter.h"

#include "platform/sql/RewriterInternal.h"

#include <algorithm>
#include <set>

namespace sql {

using namespace ast;
using namespace rewrite;

// Takes ownership of the node and returns what replaces it: the same node bound to a table, a
// routine or sequence call, or the bare name left for the engine. A single name is tried as a
// pseudo-column, then in the scopes from the inside out, then as a function without arguments. A
// dotted name is tried as table and column, then as a sequence, then as a routine, and otherwise
// fails. Pseudo-columns match only unquoted, so a quoted "SYSDATE" is looked up as an ordinary
// column.
ExprPtr Rewriter::column(ExprPtr e, Scope& scope, bool marksAllowed) {
    const std::vector<Name>& n = e->names;
    auto markCheck = [&](int depth) {
        if (!e->outerMark) {
            return;
        }
        // Depth counts the queries between the name and its table: 0 is the query being rewritten,
        // where a mark stays on the node if the caller allows marks.
        if (depth > 0) {
            // A mark on a column of an enclosing query is a plain condition.
            e->outerMark = false;
        } else if (!marksAllowed) {
            fail(e->offset, "outer join operator (+) not allowed here");
        }
    };
    // Binds the node to one table of one scope: source is the table's index within that scope and
    // depth tells which scope. It moves e out of the enclosing function, so the caller must return
    // the result at once. The kind and the mark are settled before the move because both need the
    // node.
    auto resolveIn = [&](Entry& entry, std::size_t index, int depth, const std::string& col) {
        e->resolved = true;
        e->source = static_cast<int>(index);
        e->depth = depth;
        e->engine = entry.ref->emitAlias;
        e->kindHint = entry.kind(col);
        markCheck(depth);
        return std::move(e);
    };
    if (n.size() == 1) {
        const Name& only = n[0];
        if (!only.quoted && (only.text == "SYSDATE" || only.text == "USER")) {
            if (e->outerMark) {
                fail(e->offset, "outer join operator (+) not allowed here");
            }
            bool known = false;
            // SYSDATE and USER go through the same lookup as any routine without arguments, so
            // they work only when that lookup finds them. The kind is set here, which lets SYSDATE
            // - 1 be recognized as date arithmetic later.
            auto fn = findRoutine(n, 0, known);
            if (!fn) {
                fail(e->offset, "function " + only.text + " is not available");
            }
            auto r = std::make_unique<Expr>();
            r->kind = ExprKind::Routine;
            r->engine = *fn;
            r->offset = e->offset;
            r->kindHint = only.text == "SYSDATE" ? ColumnKind::Date : ColumnKind::Text;
            return r;
        }
        if (!only.quoted && only.text == "ROWNUM") {
            // The forms of Oracle's numbering the engines have a twin for left the WHERE
            // before its columns were resolved.
            fail(e->offset, "ROWNUM is not supported here: only ROWNUM <= n, ROWNUM < n or "
                            "ROWNUM = 1 among the AND terms of a query's WHERE");
        }
        if (!only.quoted && only.text == "LEVEL") {
            fail(e->offset, "LEVEL is not supported");
        }
        if (!only.quoted && only.text == "ROWID") {
            int depth = 0;
            // The nearest query that has tables decides, and it must have exactly one, since a
            // bare ROWID does not say whose row it means. Scopes without tables are passed over.
            for (Scope* s = &scope; s; s = s->parent, ++depth) {
                if (s->entries.size() == 1) {
                    e->names[0].quoted = false;
                    return resolveIn(s->entries[0], 0, depth, "ROWID");
                }
                if (!s->entries.empty()) {
                    break;
                }
            }
            fail(e->offset, "column ambiguously defined");
        }
        // An unqualified column: the nearest query with a table known to have it, or the
        // only table of the nearest query that has tables.
        int depth = 0;
        for (Scope* s = &scope; s; s = s->parent, ++depth) {
            std::vector<std::size_t> holders;
            bool unknownColumns = false;
            // A table whose column list is incomplete may still have the column, so it is noted
            // apart from the tables known to have it.
            for (std::size_t i = 0; i < s->entries.size(); ++i) {
                if (s->entries[i].has(only.text)) {
                    holders.push_back(i);
                } else if (!s->entries[i].columnsComplete) {
                    unknownColumns = true;
                }
            }
            // One holder is enough only when every other table's columns are known. With A known
            // to have X and B incomplete, X might be in both, so it is not bound to A and goes to
            // the engine unqualified further down.
            if (holders.size() == 1 && !unknownColumns) {
                return resolveIn(s->entries[holders[0]], holders[0], depth, only.text);
            }
            if (holders.size() > 1) {
                fail(e->offset, "column ambiguously defined");
            }
            if (holders.empty() && s->entries.size() == 1 && !s->entries[0].columnsComplete) {
                return resolveIn(s->entries[0], 0, depth, only.text);
            }
            if (!holders.empty() || unknownColumns) {
                // Left to the engine, unqualified, exactly as Oracle would look it up.
                markCheck(0);
                // The search stops here even without a binding: going on to an enclosing query
                // could pick an outer column where this query's own table has one of that name.
                return e;
            }
        }
        // Not a column of any table in reach: a parameterless function?
        bool known = false;
        // Reached only when every table in every scope is fully known and none has the name.
        // Columns therefore win over functions of the same name.
        if (auto fn = findRoutine(n, 0, known)) {
            return routineCall(std::move(e), 0);
        }
        // A single name that nothing claims is passed on unresolved, unlike a dotted one, which
        // ends in an error at the bottom of this function.
        markCheck(0);
        return e;
    }
    std::string col = n.back().text;
    // Everything before the last part is the qualifier: for A.B.C the column is C and the
    // qualifier joins A and B.
    std::string qualifier = joinNames(n, n.size() - 1);
    int depth = 0;
    for (Scope* s = &scope; s; s = s->parent, ++depth) {
        for (std::size_t i = 0; i < s->entries.size(); ++i) {
            Entry& entry = s->entries[i];
            // An alias matches only a two-part name. The table's full name matches only when the
            // statement gave it no alias, because in Oracle an alias hides the table's own name.
            // The inner scopes are searched first, so an inner alias hides the same alias further
            // out.
            bool match =
                (n.size() == 2 && entry.alias == qualifier) ||
                (!entry.explicitAlias && !entry.fullName.empty() && entry.fullName == qualifier);
            if (match) {
                if (n.size() > 3) {
                    fail(e->offset, "invalid identifier");
                }
                return resolveIn(entry, i, depth, col);
            }
        }
    }
    // From here on the name can only be a sequence or a routine, and neither can carry an outer
    // join mark.
    if (e->outerMark) {
        fail(e->offset, "outer join operator (+) not allowed here");
    }
    // Tried after the tables, so a table alias S with a column NEXTVAL wins over a sequence S. The
    // parts before the last name the sequence, and a quoted "NEXTVAL" is not taken for the
    // pseudo-column.
    if (!n.back().quoted && (col == "NEXTVAL" || col == "CURRVAL")) {
        std::vector<Name> seqName(n.begin(), n.end() - 1);
        auto seq = findSequence(seqName);
        if (!seq) {
            fail(e->offset, "sequence does not exist");
        }
        if (col == "CURRVAL") {
            fail(e->offset, "CURRVAL is not supported");
        }
        // The sequence travels in text and the function that advances it, taken from the
        // catalogue, in engine.
        auto r = makeIntrinsic(Intrinsic::NextVal, *e);
        r->text = *seq;
        r->engine = catalogue_.nextvalFunction;
        r->kindHint = ColumnKind::Number;
        return r;
    }
    bool known = false;
    if (findRoutine(n, 0, known)) {
        return routineCall(std::move(e), 0);
    }
    // Spells the name with each part quoted, as in "A"."B": invalid identifier.
    std::string shown;
    for (std::size_t i = 0; i < n.size(); ++i) {
        shown += (i ? ".\"" : "\"") + n[i].text + "\"";
    }
    fail(e->offset, shown + ": invalid identifier");
}

// Turns the node into a routine call in place, keeping its arguments. The lookup needs both the
// name and the argument count, and known tells a routine that exists with other arguments from a
// name that does not exist, so that the two get different errors. The result's kind stays Unknown,
// so a routine's result does not by itself make a comparison or a sum a date one.
ExprPtr Rewriter::routineCall(ExprPtr e, std::size_t argc) {
    bool known = false;
    auto fn = findRoutine(e->names, argc, known);
    if (!fn) {
        std::string name = joinNames(e->names, e->names.size());
        fail(e->offset, known ? "wrong number or types of arguments in call to '" + name + "'"
                              : "'" + name + "': invalid identifier");
    }
    e->kind = ExprKind::Routine;
    e->engine = *fn;
    e->kindHint = ColumnKind::Unknown;
    return e;
}

// Works on the whole operand list, so one date among the operands of a comparison, a BETWEEN or an
// IN list makes every text literal in it a date. Must run after the operands were rewritten, since
// it relies on their kinds.
void Rewriter::compareDates(Expr& e) {
    // A text literal compared with a date is read in the session's date format.
    auto anyDate = std::any_of(e.args.begin(), e.args.end(), [](const ExprPtr& a) {
        return a && kindOf(*a) == ColumnKind::Date;
    });
    if (!anyDate) {
        return;
    }
    for (auto& a : e.args) {
        // A literal already marked as a date has had its text replaced and must not be parsed a
        // second time.
        if (a && a->kind == ExprKind::String && a->kindHint != ColumnKind::Date) {
            auto iso = parseOracleDate(a->text, "DD/MM/YYYY HH24:MI:SS");
            if (!iso) {
                fail(a->offset, "literal does not match format string");
            }
            // The node remains a String, with the Date hint as the only sign that its text is now
            // in the parsed form. That hint also keeps compareNumbers from reading it as a number.
            a->text = *iso;
            a->kindHint = ColumnKind::Date;
        }
    }
}

// Oracle compares a text with a number as numbers. A text literal met by a number is read as
// one here, or refused as Oracle refuses it ("invalid number"); the emitters convert any other
// text expression where the statement runs.
void Rewriter::compareNumbers(Expr& e) {
    auto isNumber = [](const ExprPtr& a) { return a && kindOf(*a) == ColumnKind::Number; };
    auto isText = [](const ExprPtr& a) {
        return a && a->kind == ExprKind::String && a->kindHint != ColumnKind::Date;
    };
    // The search below starts at the second operand, which is valid only when there is a first.
    if (e.args.empty() || !e.args[0]) {
        return;
    }
    // The first operand is the one the others are compared with. For N IN ('1', '2') with N a
    // number, both literals are read as numbers; for '5' = N it is the first operand that is
    // converted.
    if (isNumber(e.args[0])) {
        for (std::size_t i = 1; i < e.args.size(); ++i) {
            if (isText(e.args[i])) {
                numberFromText(*e.args[i]);
            }
        }
    } else if (isText(e.args[0]) && std::any_of(e.args.begin() + 1, e.args.end(), isNumber)) {
        numberFromText(*e.args[0]);
    }
}

// Rewrites an expression from the leaves up and gives it a kind. The first switch finishes leaves
// and the nodes with a walk of their own; for the rest, the operands are rewritten first and the
// second switch types the node from their kinds. The returned node may not be the one passed in,
// so the caller must store the result. Conditions get the kind Number, as there is no separate
// kind for them here.
ExprPtr Rewriter::expr(ExprPtr e, Scope& scope, bool marksAllowed) {
    switch (e->kind) {
    case ExprKind::Null:
        return e;
    case ExprKind::Number:
        e->kindHint = ColumnKind::Number;
        return e;
    case ExprKind::String:
        // This happens before the operator above is typed, so the comparison code sees a NULL and
        // does not try to parse '' as a date or a number.
        if (e->text.empty()) {
            // Oracle has no empty text: '' is NULL.
            e->kind = ExprKind::Null;
            return e;
        }
        e->kindHint = ColumnKind::Text;
        return e;
    // The node carries no value to judge a kind by, so its hint is left as it came.
    case ExprKind::Bind:
        return e;
    case ExprKind::Star:
        fail(e->offset, "missing expression");
    case ExprKind::Column:
        return column(std::move(e), scope, marksAllowed);
    case ExprKind::Function:
        return function(std::move(e), scope, marksAllowed);
    case ExprKind::Subquery:
    case ExprKind::Exists:
    case ExprKind::InSubquery: {
        // Passing this scope as the parent is what lets the inner query refer to columns of the
        // outer one, which it then finds at depth 1 or more.
        RewriteResult inner = rewriteQuery(*e->select, &scope);
        // The operand to the left of IN belongs to the outer query, so it is resolved in this
        // scope and may carry a mark if the outer condition may.
        if (e->kind == ExprKind::InSubquery) {
            e->args[0] = expr(std::move(e->args[0]), scope, marksAllowed);
        }
        if (e->kind == ExprKind::Subquery) {
            // A subquery used as a value must yield one column. An empty name list passes the
            // check, and the kind is Unknown when no result kinds are given.
            if (!inner.resultNames.empty() && inner.resultNames.size() != 1) {
                fail(e->offset, "too many values");
            }
            e->kindHint =
                inner.resultKinds.empty() ? ColumnKind::Unknown : inner.resultKinds.front();
        } else {
            e->kindHint = ColumnKind::Number;
        }
        return e;
    }
    default:
        break;
    }
    // Operands come before their operator because the typing below reads their kinds. Empty slots
    // are skipped, and each operand is replaced by whatever its rewrite returned.
    for (auto& a : e->args) {
        if (a) {
            a = expr(std::move(a), scope, marksAllowed);
        }
    }
    switch (e->kind) {
    case ExprKind::Unary:
        e->kindHint = e->text == "NOT" ? ColumnKind::Number : kindOf(*e->args[0]);
        return e;
    case ExprKind::Binary: {
        const std::string& op = e->text;
        if (isComparison(op)) {
            // Dates go first: a literal read as a date is then no longer a candidate for a number.
            compareDates(*e);
            compareNumbers(*e);
            e->kindHint = ColumnKind::Number;
            return e;
        }
        if (op == "AND" || op == "OR") {
            e->kindHint = ColumnKind::Number;
            return e;
        }
        ColumnKind l = kindOf(*e->args[0]), r = kindOf(*e->args[1]);
        if (op == "||") {
            auto c = makeIntrinsic(Intrinsic::Concat, *e);
            for (auto& a : e->args) {
                // The operands are already rewritten, so in (a || b) || c the left one is a Concat
                // of two. Its arguments are moved into the new node, giving one Concat of a, b, c
                // in the written order.
                if (a->kind == ExprKind::Intrinsic && a->intrinsic == Intrinsic::Concat) {
                    for (auto& inner : a->args) {
                        c->args.push_back(std::move(inner));
                    }
                } else {
                    c->args.push_back(std::move(a));
                }
            }
            c->kindHint = ColumnKind::Text;
            return c;
        }
        // Division gets its own node so that each engine can be given Oracle's meaning. The
        // PostgreSQL emitter casts the dividend to numeric, so 1 / 2 gives 0.5 and not the integer
        // 0.
        if (op == "/") {
            auto d = makeIntrinsic(Intrinsic::Divide, *e);
            d->args = std::move(e->args);
            d->kindHint = ColumnKind::Number;
            return d;
        }
        if ((op == "+" || op == "-") && (l == ColumnKind::Date || r == ColumnKind::Date)) {
            if (op == "-" && l == ColumnKind::Date && r == ColumnKind::Date) {
                auto d = makeIntrinsic(Intrinsic::DateDiffDays, *e);
                d->args = std::move(e->args);
                d->kindHint = ColumnKind::Number;
                return d;
            }
            // The case of two dates has returned above, so the left side is not a date here.
            if (op == "-" && r == ColumnKind::Date) {
                fail(e->offset, "a date cannot be subtracted from a number");
            }
            auto d = makeIntrinsic(Intrinsic::DateAddDays, *e);
            // The date goes first and the days second whichever way they were written, so D + 1
            // and 1 + D give the same node.
            ExprPtr date = std::move(l == ColumnKind::Date ? e->args[0] : e->args[1]);
            ExprPtr days = std::move(l == ColumnKind::Date ? e->args[1] : e->args[0]);
            // Subtraction becomes the addition of a negated operand: D - 3 is D plus -3 days, and
            // emitters need only one form. The new node takes the offset of the operand it
            // negates, so an error still points into the statement.
            if (op == "-") {
                auto neg = std::make_unique<Expr>();
                neg->kind = ExprKind::Unary;
                // Not assigned from a literal: GCC 12 at -O3 reports a false overlap there
                // (-Wrestrict).
                neg->text = std::string(1, '-');
                neg->offset = days->offset;
                neg->kindHint = ColumnKind::Number;
                neg->args.push_back(std::move(days));
                days = std::move(neg);
            }
            d->args.push_back(std::move(date));
            d->args.push_back(std::move(days));
            d->kindHint = ColumnKind::Date;
            return d;
        }
        e->kindHint = ColumnKind::Number;
        return e;
    }
    // The tested value is the first operand and the bounds or list items follow it, the same
    // layout a comparison has, so both helpers serve here too.
    case ExprKind::Between:
    case ExprKind::InList:
        compareDates(*e);
        compareNumbers(*e);
        e->kindHint = ColumnKind::Number;
        return e;
    case ExprKind::Case: {
        ColumnKind k = ColumnKind::Unknown;
        // With an operand, CASE x WHEN a THEN b ELSE c is held as x, a, b, c and first is 1. Then
        // b at index 2 is a result because (2 - 1) % 2 is 1, and c at index 3 is one because it is
        // last and hasElse is set. The first result with a known kind types the whole CASE.
        std::size_t first = e->hasOperand ? 1 : 0;
        for (std::size_t i = first; i < e->args.size(); ++i) {
            bool isResult = (i - first) % 2 == 1 || (e->hasElse && i + 1 == e->args.size());
            if (isResult && k == ColumnKind::Unknown) {
                k = kindOf(*e->args[i]);
            }
        }
        e->kindHint = k;
        return e;
    }
    case ExprKind::Cast: {
        std::string t = e->text;
        e->kindHint = kindOfType(t);
        // A type that maps to no known kind is refused here, before an emitter has to choose an
        // engine type for it.
        if (e->kindHint == ColumnKind::Unknown) {
            fail(e->offset, "invalid datatype");
        }
        return e;
    }
    default:
        // Kinds without a case of their own are typed as conditions are, so a new kind that can
        // yield a date or a text needs its own case above.
        e->kindHint = ColumnKind::Number;
        return e;
    }
}

} // namespace sql
