/*
 * Turns a rewritten statement tree into engine text by appending to one output buffer, while the
 * engine emitters supply the spellings that differ. emitAll sends a role change down a path of its
 * own; otherwise it flattens blocks and runs statement() on each part, which fills the buffer
 * through query, select and expr, then hands over text and bind names and empties both for the
 * next part. The calls recurse through expr, so binds are numbered in the order in which their
 * first use is written. A query whose LIKE can use a word index is written as two halves joined by
 * UNION ALL, and the choice between them is left to run time.
 */
#include "platform/sql/EmitterBase.h"

#include "platform/sql/Parser.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace sql::emit {

using namespace ast;

namespace {

// The largest translation of a statement of `size` bytes: every construct grows by a bounded
// factor (quoted names, NULL-safe wrappers), never by copying its operands.
// A hard cap keeps a hostile statement from taking the memory.
constexpr std::size_t translationLimit(std::size_t size) {
    constexpr std::size_t kHardCap = 64u << 20;
    // A 100-byte statement may grow to 65536 + 3200 = 68736 bytes. From 2 MiB of input on, the cap
    // is returned before the multiplication, so 32 * size cannot overflow.
    return size >= kHardCap / 32 ? kHardCap : std::min(kHardCap, (64u << 10) + 32 * size);
}

// Depth first, so the statements of nested blocks come out in the order they are written. A block
// itself is not added, which means an empty one yields no engine statement at all.
void flatten(const Statement& st, std::vector<const Statement*>& out) {
    if (st.kind == Statement::Kind::Block) {
        for (const auto& inner : st.body) {
            flatten(*inner, out);
        }
    } else {
        out.push_back(&st);
    }
}

// Separates in binary() the operators whose two sides may need converting to a common type from
// those that form chains.
bool isComparison(const std::string& op) {
    return op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
}

// Tells which operators send their operands through arithmeticOperand; the operands of any other
// operator go through plain expr.
bool isArithmetic(const std::string& op) {
    return op == "+" || op == "-" || op == "*";
}

// NULL and bound values do not count as constants. A DECODE that searches for NULL therefore
// leaves the plain CASE, where a NULL search value would match nothing.
bool constantSearch(const Expr& s) {
    return s.kind == ExprKind::Number || s.kind == ExprKind::String ||
           (s.kind == ExprKind::Unary && s.text == "-" && s.args[0]->kind == ExprKind::Number);
}

// Operators of one level in a left-deep chain read the same without parentheses, and
// the engine's parser needs a stack entry per open parenthesis: a chain is emitted flat.
// A long chain of one associative operator (AND, OR, +, *) is emitted in flat groups, so
// the engine's expression depth (at most 1000) stays small too; Oracle's numbers add
// exactly, so grouping a sum differently is no change of meaning (the engine's reals may
// round the last digit differently). Chains of up to 32 terms keep their order exactly.
bool sameLevel(const std::string& a, const std::string& b) {
    auto additive = [](const std::string& op) { return op == "+" || op == "-"; };
    // Plus and minus mix freely in one chain, as in a - b + c, while AND, OR and * each chain only
    // with themselves. Any other operator stops the walk in binary() and is written in parentheses
    // of its own.
    return (a == b && (a == "AND" || a == "OR" || a == "*")) || (additive(a) && additive(b));
}

} // namespace

// An inner quote is doubled, so a"b becomes "a""b" and cannot end the identifier early.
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

// The same doubling for a text literal: O'Neil becomes 'O''Neil'.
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

namespace {

// The catalogue may give an engine name already quoted.
std::string engineIdent(const std::string& name) {
    // Only the first character is looked at: a name that opens with a quote is taken as complete
    // and goes out unchanged, so its inner quotes must already be doubled.
    return !name.empty() && name.front() == '"' ? name : quoteIdent(name);
}

} // namespace

EmitterBase::EmitterBase(std::string_view text)
    : text_(text), limit_(translationLimit(text.size())) {
    // A starting size that spares regrowth, not a bound; limit_ is the bound, checked in expr and
    // at the end of statement().
    out_.reserve(2 * text.size() + 64);
}

std::vector<EngineStatement> EmitterBase::emitAll(const Statement& statement, RewriteResult result,
                                                  const Catalogue& catalogue) {
    std::vector<EngineStatement> out;
    // A role change has no expressions to emit, so it is built here whole and returns before the
    // catalogue is kept or the buffer touched.
    if (statement.kind == Statement::Kind::SetRole) {
        // The password reaches the engine bound, never in the statement text; an engine whose
        // SET_ROLE takes the role alone (the server decides by membership) never receives it.
        std::string fn;
        bool withSecret = true;
        // The first schema on the search path with a usable SET_ROLE wins, and within that schema
        // the form with two arguments is preferred over the one with the role alone. A schema that
        // has the routine with other argument counts is passed over.
        for (const std::string& schema : catalogue.searchPath) {
            auto hit = catalogue.routines.find(schema + ".SET_ROLE");
            if (hit == catalogue.routines.end())
                continue;
            if (hit->second.count(2)) {
                fn = hit->second.at(2);
                break;
            }
            if (hit->second.count(1)) {
                fn = hit->second.at(1);
                withSecret = false;
                break;
            }
        }
        // Without such a routine in any schema of the path, the statement fails with the message a
        // refused role would give.
        if (fn.empty()) {
            raiseAt(text_, statement.offset, "role not granted or does not exist");
        }
        EngineStatement st;
        st.text = "SELECT ";
        st.text += fn;
        st.text += '(';
        st.text += placeholderMark();
        st.text += '1';
        // The order of parameters must follow the placeholders: #ROLE is number 1 and #PASSWORD,
        // when it is sent, number 2. The same names are the keys of hiddenValues, where the values
        // are found.
        st.parameters = {"#ROLE"};
        st.hiddenValues = {{"#ROLE", statement.role}};
        if (withSecret) {
            st.text += ", ";
            st.text += placeholderMark();
            st.text += '2';
            st.parameters.emplace_back("#PASSWORD");
            st.hiddenValues.emplace("#PASSWORD", statement.secret);
        }
        st.text += ')';
        out.push_back(std::move(st));
        return out;
    }
    // Kept for wordIndexUse, which runs deep inside the emission and looks up the indexes there.
    // Only the pointer is stored, so the catalogue must stay alive while statements are emitted.
    catalogue_ = &catalogue;
    std::vector<const Statement*> parts;
    flatten(statement, parts);
    for (const Statement* st : parts) {
        // The column names and kinds in `result` belong to the root statement, recognised by its
        // address. The parts of a block are different nodes, so each of them gets an empty result.
        out.push_back(this->statement(*st, st == &statement ? std::exchange(result, RewriteResult{})
                                                            : RewriteResult{}));
    }
    return out;
}

void EmitterBase::wrap(std::string_view before, const Expr& a, std::string_view after) {
    out_ += before;
    expr(a);
    out_ += after;
}

// The operands are emitted in the order they stand in the text, which keeps bind numbers rising
// from left to right.
void EmitterBase::wrap(std::string_view before, const Expr& a, std::string_view mid, const Expr& b,
                       std::string_view after) {
    out_ += before;
    expr(a);
    out_ += mid;
    expr(b);
    out_ += after;
}

// Oracle compares a text with a number as numbers (the text is converted), and a value bound
// to the statement as a number when it meets one that is not a column: the engines compare a
// text with a number as texts, or refuse to, and type a bound value from a literal beside it
// (an integer literal makes it a 32-bit integer). A text literal is left to the engines,
// which read it as the number it meets; a bound value meeting a column takes the column's
// type, so the column's index serves.
bool EmitterBase::convertsToNumber(const Expr& e, const Expr& other) {
    // Decides for `e` alone, so callers ask once for each side with the arguments swapped. A text
    // column against 5 is converted; the literal '5' against a number is not; a bind of no known
    // kind is converted against 5 but not against a number column.
    if (kindOf(other) != ColumnKind::Number) {
        return false;
    }
    if (kindOf(e) == ColumnKind::Text) {
        return e.kind != ExprKind::String;
    }
    return e.kind == ExprKind::Bind && other.kind != ExprKind::Column;
}

void EmitterBase::comparand(const Expr& e, bool toNumber) {
    if (!toNumber) {
        expr(e);
        return;
    }
    // The inner parentheses keep the whole operand under the CAST, whatever expr writes for it.
    out_ += "CAST((";
    expr(e);
    out_ += ") AS ";
    out_ += castType(ColumnKind::Number, "NUMBER");
    out_ += ")";
}

// Signs, arithmetic chains and a numeric NVL send their operands here instead of to expr, so the
// spelling of a number operand is decided in one place. This version adds nothing.
void EmitterBase::arithmeticOperand(const Expr& e) {
    expr(e);
}

// The same kind of hook for the arguments an EngineCall marks with 'N'; this version writes them
// unchanged.
void EmitterBase::numberArgument(const Expr& e) {
    expr(e);
}

// Callers carry on after this without a fallback, so they count on raiseAt not returning.
void EmitterBase::fail(const Expr& e, const std::string& reason) const {
    raiseAt(text_, e.offset, reason);
}

// Writes one statement into out_ and params_, which must be empty on entry, and moves both into
// the returned value. Only a SELECT uses `result`.
EngineStatement EmitterBase::statement(const Statement& st, RewriteResult&& result) {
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
            out_ += noRowQuery();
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
        // A procedure call becomes a SELECT of the engine function; expr writes the node that the
        // rewrites left in `call`.
        out_ += "SELECT ";
        expr(*st.call);
        break;
    // SetRole was answered in emitAll and blocks were flattened there, so neither kind reaches
    // this switch.
    default:
        break;
    }
    // expr checks the size before it writes a node, so text added by the last nodes is caught only
    // here.
    if (out_.size() > limit_) {
        raiseAt(text_, st.offset, "statement too large after translation");
    }
    out.text = std::move(out_);
    out.parameters = std::move(params_);
    // A moved-from string or vector has no guaranteed content. Clearing both makes the next
    // statement of a block start with empty text and number its binds from 1 again.
    out_.clear();
    params_.clear();
    return out;
}

// Escapes as quoteIdent does, but appends straight to out_ without building a string in between.
void EmitterBase::ident(std::string_view name) {
    out_ += '"';
    for (char c : name) {
        out_ += c;
        if (c == '"') {
            out_ += '"';
        }
    }
    out_ += '"';
}

// The alias is written every time because resolved columns are qualified by it, not by the table's
// name.
void EmitterBase::tableName(const TableRef& t) {
    out_ += engineIdent(t.engineName);
    out_ += " AS ";
    ident(t.emitAlias);
}

void EmitterBase::insert(const Statement& st) {
    out_ += "INSERT INTO ";
    // The target gets no alias, unlike in UPDATE and DELETE: nothing in the column list or the
    // values is qualified by it.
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

void EmitterBase::update(const Statement& st) {
    out_ += "UPDATE ";
    tableName(*st.table);
    out_ += " SET ";
    for (std::size_t i = 0; i < st.sets.size(); ++i) {
        out_ += i ? ", " : "";
        // The assigned column stands without its alias, since PostgreSQL accepts no table
        // qualifier on the left side of SET.
        ident(st.sets[i].column.text);
        out_ += " = ";
        expr(*st.sets[i].value);
    }
    if (st.where) {
        out_ += " WHERE ";
        expr(*st.where);
    }
}

// Used for the outer query as well as for subqueries and derived tables, so each of them may take
// the word index on its own.
void EmitterBase::query(const Select& s) {
    // The check comes first because indexedQuery writes the whole query, ORDER BY included.
    // Queries with compound parts or a limit have already been refused by wordIndexUse.
    if (const std::optional<WordIndexUse> use = wordIndexUse(s)) {
        indexedQuery(s, *use);
        return;
    }
    select(s);
    for (const auto& [op, next] : s.compound) {
        // MINUS is Oracle's word for EXCEPT; the other operators go out as the tree holds them.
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
            // Engines differ in where NULLs sort by default: SQLite treats NULL as the smallest
            // value, PostgreSQL and Oracle as the largest. What has to follow the term is
            // therefore left to this call.
            nullsOrder(o);
        }
    }
    if (s.limit) {
        out_ += " LIMIT ";
        expr(*s.limit);
    }
}

namespace {

// Looks through arguments at any depth, so 1 + max(x) counts. It does not enter `select`: an
// aggregate inside a scalar subquery belongs to that subquery and leaves the outer query without
// one.
bool aggregates(const Expr& e) {
    if (e.kind == ExprKind::Intrinsic &&
        (e.intrinsic == Intrinsic::Count || e.intrinsic == Intrinsic::Sum ||
         e.intrinsic == Intrinsic::Max || e.intrinsic == Intrinsic::Min ||
         e.intrinsic == Intrinsic::Avg))
        return true;
    return std::any_of(e.args.begin(), e.args.end(),
                       [](const ExprPtr& a) { return a && aggregates(*a); });
}

// Splits a condition into the terms that must all hold: a AND (b OR c) AND d gives three. An OR
// stays one term, so a LIKE beneath it is not offered to the word index, which would lose the rows
// matched by the other side.
void andTerms(const Expr& e, std::vector<const Expr*>& out) {
    if (e.kind == ExprKind::Binary && e.text == "AND") {
        for (const ExprPtr& a : e.args)
            andTerms(*a, out);
        return;
    }
    out.push_back(&e);
}

} // namespace

// A trial emission: returns the text of `e` and puts the buffer and bind list back as they were,
// so the statement being written is not affected.
std::string EmitterBase::emitted(const Expr& e) {
    std::string savedOut = std::move(out_);
    // Copied rather than moved, because bind() must still find the names already numbered. That
    // way the same expression gives the same text here as in the statement.
    std::vector<std::string> savedParams = params_;
    out_.clear();
    expr(e);
    std::string text = std::move(out_);
    out_ = std::move(savedOut);
    params_ = std::move(savedParams);
    return text;
}

std::optional<EmitterBase::WordIndexUse> EmitterBase::wordIndexUse(const Select& s) {
    // The two halves of indexedQuery differ only in a guard on the pattern, so for a given pattern
    // one of them is meant to be empty. An aggregate without GROUP BY returns a row even over no
    // rows, so the empty half would add a stray one, such as a count of 0. Grouped, compound and
    // limited queries also keep the plain form.
    if (!likeTrigramFunction() || !catalogue_ || catalogue_->wordIndexes.empty() || !s.where ||
        !s.compound.empty() || !s.groupBy.empty() || s.having || s.limit)
        return std::nullopt;
    for (const SelectItem& item : s.items)
        if (aggregates(*item.expr))
            return std::nullopt;
    std::vector<const Expr*> terms;
    andTerms(*s.where, terms);
    std::optional<WordIndexUse> use;
    // The first term that fits is taken; other LIKEs stay ordinary conditions in the WHERE. NOT
    // LIKE is skipped because the index finds matches, not their absence, and so is a LIKE with an
    // ESCAPE, which has three arguments.
    for (const Expr* t : terms) {
        if (t->kind != ExprKind::Like || t->negated || t->args.size() != 2)
            continue;
        const Expr& column = *t->args[0];
        const Expr& pattern = *t->args[1];
        // The column must belong to this query level, with its table's alias settled in `engine`.
        // A bind or literal as pattern has one value for the whole query, so the guard comes out
        // the same for each row.
        if (column.kind != ExprKind::Column || !column.resolved || column.depth != 0 ||
            column.engine.empty() ||
            (pattern.kind != ExprKind::Bind && pattern.kind != ExprKind::String))
            continue;
        // Only tables standing directly in the FROM list qualify; one inside an explicit JOIN is a
        // Join entry here and is passed over.
        for (const auto& ref : s.from) {
            if (ref->kind != TableRef::Kind::Table || ref->emitAlias != column.engine)
                continue;
            const auto table = catalogue_->wordIndexes.find(ref->oracleName);
            if (table == catalogue_->wordIndexes.end())
                continue;
            const auto index = table->second.find(column.names.back().text);
            if (index == table->second.end())
                continue;
            // Holds a pointer to the pattern node, so the result must not outlive the tree. The
            // last member, the order positions, is filled below.
            use = WordIndexUse{&pattern, ref->emitAlias, index->second, index->first, {}};
            break;
        }
        if (use)
            break;
    }
    if (!use)
        return std::nullopt;
    // A compound orders by its result columns only.
    for (const OrderItem& o : s.orderBy) {
        // Positions count from 1, as in SQL, so 0 can mean that no column was found. ORDER BY 2
        // gives 2 directly.
        std::size_t position = 0;
        if (o.expr->kind == ExprKind::Number) {
            position = static_cast<std::size_t>(std::strtoul(o.expr->text.c_str(), nullptr, 10));
        } else {
            // A term matches a column when both emit the same text, or when it is an unqualified
            // name equal to the column's result name. For SELECT id, upper(name) ... ORDER BY
            // upper(name) the position is 2.
            const std::string text = emitted(*o.expr);
            for (std::size_t i = 0; i < s.items.size() && !position; ++i) {
                const SelectItem& item = s.items[i];
                // A star stands for an unknown number of columns, so positions after it cannot be
                // counted and the plain query is used.
                if (item.expr->kind == ExprKind::Star)
                    return std::nullopt;
                const bool byName = o.expr->kind == ExprKind::Column && o.expr->engine.empty() &&
                                    o.expr->names.back().text == item.resultName;
                if (byName || emitted(*item.expr) == text)
                    position = i + 1;
            }
        }
        // Sorting by something that is not selected, or by a position past the list, also falls
        // back to the plain query.
        if (position == 0 || position > s.items.size())
            return std::nullopt;
        use->orderPositions.push_back(position);
    }
    return use;
}

// For alias T the shape is: SELECT ... FROM index AS "T#palavras" CROSS JOIN table AS "T" WHERE
// (...) AND guard AND the rowid join AND the index LIKE, then UNION ALL, then the plain SELECT
// with AND NOT guard, then one ORDER BY for both.
void EmitterBase::indexedQuery(const Select& s, const WordIndexUse& use) {
    // Written once in each half with opposite sense. A bound pattern keeps its one number however
    // often it is repeated, so the parameter list does not grow.
    const auto guard = [&] {
        out_ += likeTrigramFunction();
        out_ += "(";
        expr(*use.pattern);
        out_ += ")";
    };
    // The index's own name in the query: no alias of the statement holds a '#'.
    const std::string palavras = use.alias + "#palavras";
    // The statement's own LIKE stays inside the parenthesised WHERE and still decides which rows
    // match; the index condition added after it only narrows the rows to look at.
    select(
        s,
        [&] {
            out_ += " AND ";
            guard();
            out_ += " AND ";
            ident(use.alias);
            out_ += ".rowid = ";
            ident(palavras);
            out_ += ".rowid AND ";
            ident(palavras);
            out_ += ".";
            ident(use.column);
            out_ += " LIKE ";
            expr(*use.pattern);
        },
        [&](const TableRef& t) {
            // CROSS JOIN keeps the index the outer loop of its table.
            if (t.kind != TableRef::Kind::Table || t.emitAlias != use.alias)
                return;
            // Goes directly in front of the table it serves. Other entries of the FROM list are
            // left as they are, separated by their usual commas.
            ident(use.index);
            out_ += " AS ";
            ident(palavras);
            out_ += " CROSS JOIN ";
        });
    out_ += " UNION ALL ";
    select(s, [&] {
        out_ += " AND NOT ";
        guard();
    });
    for (std::size_t i = 0; i < s.orderBy.size(); ++i) {
        const OrderItem& o = s.orderBy[i];
        out_ += i ? ", " : " ORDER BY ";
        // An ORDER BY after UNION ALL can only name result columns, hence the positions.
        // wordIndexUse stored exactly one for each term, so the same index fits both lists.
        out_ += std::to_string(use.orderPositions[i]);
        out_ += o.descending ? " DESC" : " ASC";
        nullsOrder(o);
    }
}

// Writes one SELECT without its compound parts, ORDER BY or limit, which query() and
// indexedQuery() add. The two callbacks let indexedQuery insert text; extraWhere runs only when
// there is a WHERE, because what it writes starts with AND.
void EmitterBase::select(const Select& s, const std::function<void()>& extraWhere,
                         const std::function<void(const TableRef&)>& beforeTable) {
    out_ += "SELECT ";
    if (s.distinct) {
        out_ += "DISTINCT ";
    }
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        out_ += i ? ", " : "";
        const SelectItem& item = s.items[i];
        // A star takes no alias; its qualifier, when it has one, is the table's emitted alias held
        // in `engine`.
        if (item.expr->kind == ExprKind::Star) {
            if (!item.expr->engine.empty()) {
                ident(item.expr->engine);
                out_ += ".";
            }
            out_ += "*";
            continue;
        }
        expr(*item.expr);
        // The engine's own name for an unnamed column would differ from Oracle's, so each column
        // is given its result name outright.
        out_ += " AS ";
        ident(item.resultName);
    }
    // FROM DUAL alone needs no FROM at all.
    bool onlyDual = s.from.size() == 1 && s.from[0]->kind == TableRef::Kind::Dual;
    if (!s.from.empty() && !onlyDual) {
        out_ += " FROM ";
        for (std::size_t i = 0; i < s.from.size(); ++i) {
            out_ += i ? ", " : "";
            if (beforeTable)
                beforeTable(*s.from[i]);
            tableRef(*s.from[i]);
        }
    }
    if (s.where && extraWhere) {
        // The parentheses make the appended AND apply to the whole condition rather than to its
        // last term.
        out_ += " WHERE (";
        expr(*s.where);
        out_ += ")";
        extraWhere();
    } else if (s.where) {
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

void EmitterBase::tableRef(const TableRef& t) {
    switch (t.kind) {
    case TableRef::Kind::Table:
        tableName(t);
        return;
    case TableRef::Kind::Dual:
        // Beside other tables DUAL must still contribute exactly one row, so it becomes a derived
        // table with its DUMMY column.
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
        // Joins group to the left, so a join on the left side needs no parentheses. One on the
        // right does: A LEFT JOIN (B INNER JOIN C ON ...) ON ... would otherwise pair differently.
        tableRef(*t.left);
        switch (t.joinType) {
        case JoinType::Cross:
            // In SQLite the words CROSS JOIN also fix the order of the loops, so the spelling is
            // taken from the engine emitter.
            out_ += commaJoin();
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

// Each distinct name has one number, and a repeat reuses it: A, B, A is written as 1, 2, 1 with
// the parameters A, B.
void EmitterBase::bind(const std::string& name) {
    auto found = std::find(params_.begin(), params_.end(), name);
    // For a new name `found` is the end, which makes this the next free number. It must be
    // computed before push_back, which may invalidate the iterator.
    std::size_t number = static_cast<std::size_t>(found - params_.begin()) + 1;
    if (found == params_.end()) {
        params_.push_back(name);
    }
    out_ += placeholderMark();
    out_ += std::to_string(number);
}

void EmitterBase::args(const Expr& e, std::size_t from) {
    for (std::size_t i = from; i < e.args.size(); ++i) {
        out_ += i > from ? ", " : "";
        expr(*e.args[i]);
    }
}

void EmitterBase::call(const char* fn, const Expr& e) {
    out_ += fn;
    out_ += "(";
    args(e);
    out_ += ")";
}

// The text Oracle would make of a value when it joins it to text.
void EmitterBase::asText(const Expr& e) {
    switch (kindOf(e)) {
    case ColumnKind::Text:
        expr(e);
        return;
    case ColumnKind::Date:
        dateAsText(e);
        return;
    default:
        break;
    }
    // A literal or NULL that kindOf did not report as text is already usable as text and needs no
    // conversion.
    if (e.kind == ExprKind::String || e.kind == ExprKind::Null) {
        expr(e);
        return;
    }
    // A number prints as Oracle prints it: no ".0" on a whole real, no trailing zeros of a
    // scale.
    out_ += functionSchema();
    out_ += "ora_text(";
    expr(e);
    out_ += ")";
}

// A number mask: 9s and 0s with at most one point (D), optionally after FM. Checked here
// so a wrong mask fails at its position; the engine's function formats the value.
void EmitterBase::numberMask(const Expr& e) {
    // FM is cut from this view only; the node keeps its full mask. FM9990.00 counts four whole
    // digits and two decimals.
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
                fail(e, "invalid number format model");
            }
            point = true;
        } else {
            fail(e, "invalid number format model");
        }
    }
    // Refuses masks with no digit in them, such as FM alone or a single point.
    if (intDigits == 0 && decimals == 0) {
        fail(e, "invalid number format model");
    }
    numberToChar(e);
}

// Spells the built-ins that need no engine-specific form beyond the small hooks; the others go to
// engineIntrinsic.
void EmitterBase::intrinsic(const Expr& e) {
    switch (e.intrinsic) {
    case Intrinsic::Coalesce:
        // SQLite's coalesce takes at least two arguments, so a single one is written by itself.
        if (e.args.size() == 1) {
            expr(*e.args[0]);
            return;
        }
        if (kindOf(e) != ColumnKind::Number) {
            call("coalesce", e);
            return;
        }
        // A number: its bound values and literals are numbers of any size.
        out_ += "coalesce(";
        for (std::size_t i = 0; i < e.args.size(); ++i) {
            out_ += i ? ", " : "";
            arithmeticOperand(*e.args[i]);
        }
        out_ += ")";
        return;
    case Intrinsic::Concat:
        // NULL joins as empty text, and a result of no characters is NULL.
        out_ += "NULLIF(";
        concat(e, 0, e.args.size());
        out_ += ", '')";
        return;
    case Intrinsic::Call: {
        // Each argument passed once, as the engine's function takes it.
        const std::string_view kinds = e.call->args;
        out_ += engineFunction(*e.call);
        out_ += "(";
        for (std::size_t i = 0; i < e.args.size(); ++i) {
            out_ += i ? ", " : "";
            // The last letter serves any further arguments: with "TN" four arguments are passed as
            // T, N, N, N. The string must hold at least one letter, or size() - 1 would wrap
            // around.
            const char k = kinds[std::min(i, kinds.size() - 1)];
            if (k == 'T') {
                asText(*e.args[i]);
            } else if (k == 'N') {
                numberArgument(*e.args[i]);
            } else {
                expr(*e.args[i]);
            }
        }
        out_ += ")";
        return;
    }
    case Intrinsic::Trim:
    case Intrinsic::LTrim:
    case Intrinsic::RTrim:
        // A number is trimmed as the text Oracle prints of it.
        out_ += e.intrinsic == Intrinsic::Trim    ? "NULLIF(trim("
                : e.intrinsic == Intrinsic::LTrim ? "NULLIF(ltrim("
                                                  : "NULLIF(rtrim(";
        asText(*e.args[0]);
        if (e.args.size() == 2) {
            out_ += ", ";
            asText(*e.args[1]);
        }
        // Oracle has no empty text apart from NULL, so a value trimmed down to nothing must come
        // back as NULL.
        out_ += "), '')";
        return;
    case Intrinsic::Replace:
        out_ += "NULLIF(replace(";
        expr(*e.args[0]);
        out_ += ", ";
        expr(*e.args[1]);
        out_ += ", ";
        // In Oracle a missing or NULL replacement deletes the matches: REPLACE('a-b', '-') gives
        // 'ab'. The engines' replace returns NULL when an argument is NULL, hence the coalesce.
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
    case Intrinsic::NextVal:
        if (e.engine.empty()) {
            fail(e, "sequence does not exist");
        }
        // `engine` is the function to call; the sequence's Oracle name is handed to it as a text
        // literal.
        out_ += e.engine + "(" + quoteText(e.text) + ")";
        return;
    case Intrinsic::Count:
    case Intrinsic::Sum:
    case Intrinsic::Max:
    case Intrinsic::Min:
    case Intrinsic::Avg: {
        static const char* names[] = {"count", "sum", "max", "min", "avg"};
        // Relies on Count, Sum, Max, Min and Avg standing together in that order in the enum: Max
        // is Count + 2 and picks "max". Reordering the enum means reordering this array.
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
    case Intrinsic::Nullif:
        call("nullif", e);
        return;
    case Intrinsic::Greatest:
    case Intrinsic::Least:
        // With one argument SQLite's max and min are aggregates, so a lone value must not be
        // wrapped in a call.
        if (e.args.size() == 1) {
            expr(*e.args[0]);
            return;
        }
        engineIntrinsic(e);
        return;
    case Intrinsic::Substr:
    case Intrinsic::Length:
    case Intrinsic::Round:
    case Intrinsic::TruncNumber:
    case Intrinsic::TruncDate:
    case Intrinsic::TruncAny:
    case Intrinsic::ToCharDate:
    case Intrinsic::ToDate:
    case Intrinsic::ToNumber:
    case Intrinsic::DateAddDays:
    case Intrinsic::DateDiffDays:
    case Intrinsic::Divide:
    case Intrinsic::Mod:
    case Intrinsic::Sign:
    case Intrinsic::Extract:
        engineIntrinsic(e);
        return;
    }
}

// DECODE evaluates its operand once and lets a NULL search value match a NULL operand.
// With constant search values only, the engine's CASE on the operand does both (it
// computes the operand once and a constant never matches NULL). Otherwise ora_decode
// computes the operand once, compares NULL-safe and gives the number of the arm, which a
// CASE on that number picks; the results stay unevaluated until chosen.
void EmitterBase::decode(const Expr& e) {
    // The arguments are the operand, search and result pairs, then the default. DECODE(x, 1, 'a',
    // 2, 'b', 'c') has six, `end` is 5, and the loop visits the search values at 1 and 3.
    std::size_t end = e.args.size() - (e.hasElse ? 1 : 0);
    bool constant = true;
    std::size_t searches = 0;
    for (std::size_t i = 1; i + 1 < end; i += 2) {
        constant = constant && constantSearch(*e.args[i]);
        ++searches;
    }
    if (constant) {
        // Oracle compares in the type of the first search value.
        out_ += "(CASE ";
        // The operand is written once, so a single conversion has to serve all the arms: a text
        // column searched for 1 is cast to a number.
        comparand(*e.args[0], searches > 0 && convertsToNumber(*e.args[0], *e.args[1]));
        // caseArms starts at the first search value and must also close the parenthesis opened
        // above.
        caseArms(e, 1, [&](std::size_t i) { expr(*e.args[i]); });
        return;
    }
    // Gives the engine a chance to write the whole DECODE its own way; true means that nothing is
    // left to add.
    if (decodeInline(e)) {
        return;
    }
    if (searches > maxDecodeSearches()) {
        fail(e, "DECODE with more than " + std::to_string(maxDecodeSearches()) +
                    " search values that are not all constants is not supported");
    }
    out_ += "(CASE ";
    out_ += functionSchema();
    out_ += "ora_decode(";
    expr(*e.args[0]);
    for (std::size_t i = 1; i + 1 < end; i += 2) {
        out_ += ", ";
        expr(*e.args[i]);
    }
    out_ += ")";
    // Turns the index of a search value into its arm number: 1, 3, 5 become 1, 2, 3, the order in
    // which ora_decode received them.
    caseArms(e, 1, [&](std::size_t i) { out_ += std::to_string((i + 1) / 2); });
}

void EmitterBase::binary(const Expr& e) {
    if (isComparison(e.text)) {
        const Expr& a = *e.args[0];
        const Expr& b = *e.args[1];
        out_ += "(";
        // Each side is judged against the other, so at most the side that is not yet a number gets
        // a CAST.
        comparand(a, convertsToNumber(a, b));
        out_ += " " + e.text + " ";
        comparand(b, convertsToNumber(b, a));
        out_ += ")";
        return;
    }
    // Walks down the left operands in a loop instead of recursing, so a condition of thousands of
    // terms does not deepen the call stack. For a - b + c the spine is +, -, and `first` is a.
    std::vector<const Expr*> spine{&e}; // the chain's operator nodes, top first
    const Expr* first = e.args[0].get();
    while (first->kind == ExprKind::Binary && sameLevel(first->text, e.text)) {
        spine.push_back(first);
        first = first->args[0].get();
    }
    std::vector<const Expr*> terms{first};
    // The spine runs from the last operator to the first, so it is read backwards to restore the
    // written order: a, b, c.
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        terms.push_back((*it)->args[1].get());
    }
    const bool oneOperator =
        std::all_of(spine.begin(), spine.end(), [&](const Expr* op) { return op->text == e.text; });
    // Minus is kept out because grouping changes its result: (a - b) - (c - d) is not a - b - c -
    // d. Such chains, and those mixing + and -, are written flat in order below.
    if (oneOperator && e.text != "-") {
        group(e.text, terms, 0, terms.size());
        return;
    }
    const bool arithmetic = isArithmetic(e.text);
    out_ += "(";
    arithmetic ? arithmeticOperand(*first) : expr(*first);
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        out_ += " " + (*it)->text + " ";
        arithmetic ? arithmeticOperand(*(*it)->args[1]) : expr(*(*it)->args[1]);
    }
    out_ += ")";
}

// Terms from..to of a concatenation, in flat groups as for group().
void EmitterBase::concat(const Expr& e, std::size_t from, std::size_t to) {
    const std::size_t n = to - from;
    // Each operand gets its own coalesce, since in the engines one NULL operand would make the
    // whole joined text NULL.
    if (n <= kFlatGroup) {
        for (std::size_t i = from; i < to; ++i) {
            out_ += i > from ? " || " : "";
            out_ += "coalesce(";
            asText(*e.args[i]);
            out_ += ", '')";
        }
        return;
    }
    // Rounded up so that no more than kFlatGroup groups result. If that is 32, 100 terms give a
    // size of 4 and 25 groups.
    const std::size_t size = (n + kFlatGroup - 1) / kFlatGroup;
    for (std::size_t i = from; i < to; i += size) {
        out_ += i > from ? " || (" : "(";
        concat(e, i, std::min(to, i + size));
        out_ += ")";
    }
}

// Writes its own enclosing parentheses, so callers add none. Groups still larger than kFlatGroup
// are split again, which makes the nesting grow with the logarithm of the number of terms.
void EmitterBase::group(const std::string& op, const std::vector<const Expr*>& terms,
                        std::size_t from, std::size_t to) {
    out_ += "(";
    const std::size_t n = to - from;
    if (n <= kFlatGroup) {
        for (std::size_t i = from; i < to; ++i) {
            out_ += i > from ? " " + op + " " : "";
            isArithmetic(op) ? arithmeticOperand(*terms[i]) : expr(*terms[i]);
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

// The recursive centre of the emission. Operators and conditions come out in parentheses of their
// own, so no caller has to think about precedence.
void EmitterBase::expr(const Expr& e) {
    // Tested at every node so that a statement growing too large stops early, at the expression
    // that passed the limit.
    if (out_.size() > limit_) {
        fail(e, "statement too large after translation");
    }
    switch (e.kind) {
    case ExprKind::Null:
        out_ += "NULL";
        return;
    case ExprKind::Number:
        out_ += e.text;
        return;
    case ExprKind::String:
        if (e.kindHint == ColumnKind::Date) {
            dateLiteral(e);
            return;
        }
        out_ += quoteText(e.text);
        return;
    case ExprKind::Bind:
        bind(e.text);
        return;
    case ExprKind::Column:
        // Only an unquoted ROWID means the row's address; a column created as "ROWID" in quotes
        // stays an ordinary column. An engine without a spelling for it returns null and the name
        // is written like any other.
        if (rowAddress() && !e.names.back().quoted && e.names.back().text == "ROWID") {
            out_ += rowAddress();
            return;
        }
        // On a column `engine` holds the emitted alias of its table. The qualifiers as written are
        // dropped, and only the last name part is used.
        if (!e.engine.empty()) {
            ident(e.engine);
            out_ += ".";
        }
        ident(e.names.back().text);
        return;
    case ExprKind::Star:
        out_ += "*";
        return;
    case ExprKind::Unary:
        // Without the parentheses a minus applied to a negative value would print "--", which
        // starts a comment in SQL; this gives (-(-1)).
        out_ += "(";
        out_ += e.text == "NOT" ? "NOT " : e.text;
        e.text == "NOT" ? expr(*e.args[0]) : arithmeticOperand(*e.args[0]);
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
        out_ += castType(k, e.text);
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
    case ExprKind::InList: {
        const Expr& x = *e.args[0];
        // The left side is written once for the whole list, so one number in the list is enough to
        // convert it. The elements are then judged one by one against the left side.
        bool toNumber = false;
        for (std::size_t i = 1; i < e.args.size(); ++i) {
            toNumber = toNumber || convertsToNumber(x, *e.args[i]);
        }
        out_ += "(";
        comparand(x, toNumber);
        out_ += e.negated ? " NOT IN (" : " IN (";
        for (std::size_t i = 1; i < e.args.size(); ++i) {
            out_ += i > 1 ? ", " : "";
            comparand(*e.args[i], convertsToNumber(*e.args[i], x));
        }
        out_ += "))";
        return;
    }
    case ExprKind::InSubquery:
        out_ += "(";
        expr(*e.args[0]);
        out_ += e.negated ? " NOT IN (" : " IN (";
        query(*e.select);
        out_ += "))";
        return;
    case ExprKind::Between: {
        const Expr& x = *e.args[0];
        out_ += "(";
        // The tested value stands once for two bounds, so either bound being a number converts it.
        comparand(x, convertsToNumber(x, *e.args[1]) || convertsToNumber(x, *e.args[2]));
        out_ += e.negated ? " NOT BETWEEN " : " BETWEEN ";
        comparand(*e.args[1], convertsToNumber(*e.args[1], x));
        out_ += " AND ";
        comparand(*e.args[2], convertsToNumber(*e.args[2], x));
        out_ += ")";
        return;
    }
    case ExprKind::Like:
        out_ += "(";
        expr(*e.args[0]);
        out_ += e.negated ? " NOT LIKE " : " LIKE ";
        expr(*e.args[1]);
        if (e.args.size() == 3) {
            out_ += " ESCAPE ";
            expr(*e.args[2]);
        } else {
            // Oracle's LIKE has no escape character unless the statement names one, while
            // PostgreSQL takes the backslash by default; the engine emitter supplies what evens
            // this out.
            out_ += defaultLikeEscape();
        }
        out_ += ")";
        return;
    case ExprKind::IsNull:
        out_ += "(";
        expr(*e.args[0]);
        out_ += e.negated ? " IS NOT NULL)" : " IS NULL)";
        return;
    case ExprKind::Routine:
        // The engine name is written as it stands, without quoting, so it may carry a schema in
        // front.
        out_ += e.engine + "(";
        args(e);
        out_ += ")";
        return;
    case ExprKind::Intrinsic:
        intrinsic(e);
        return;
    case ExprKind::Function:
        // The rewrites turn known functions into Routine or Intrinsic nodes, so a Function still
        // here has a name that nothing resolved.
        fail(e, "invalid identifier");
    }
}

} // namespace sql::emit
