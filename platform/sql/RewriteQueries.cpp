// The rewrites of a query: its tables in scope, its result columns, the outer-join marks
// turned into joins, ROWNUM turned into a LIMIT and what can never be NULL.
#include "platform/sql/Rewriter.h"

#include "platform/sql/RewriterInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>

namespace sql {

using namespace ast;
using namespace rewrite;

namespace {

// Whether an expression of a query computes an aggregate of the query's rows.
bool aggregates(const Expr& e) {
    if (e.kind == ExprKind::Intrinsic &&
        (e.intrinsic == Intrinsic::Count || e.intrinsic == Intrinsic::Sum ||
         e.intrinsic == Intrinsic::Max || e.intrinsic == Intrinsic::Min ||
         e.intrinsic == Intrinsic::Avg)) {
        return true;
    }
    return std::any_of(e.args.begin(), e.args.end(),
                       [](const ExprPtr& a) { return a && aggregates(*a); });
}

struct MarkScan {
    std::set<std::size_t> marked;   // FROM items with a (+) column of this query
    std::set<std::size_t> unmarked; // FROM items referenced without the mark
    bool unresolved = false;        // a column of this query whose table is unknown
    bool underOr = false;           // a mark below OR or NOT
    bool inSubqueryTest = false;    // a mark in an IN/EXISTS/subquery comparison
    std::size_t markOffset = 0;
};

} // namespace

RewriteResult Rewriter::rewriteQuery(Select& select, Scope* parent) {
    RewriteResult result;
    rewriteSelect(select, parent, result);
    for (auto& [op, next] : select.compound) {
        RewriteResult other;
        rewriteSelect(*next, parent, other);
        for (const Select* s : {&select, next.get()}) {
            if (s->limit) {
                fail(s->limit->offset, "ROWNUM in a branch of a compound query is not supported");
            }
        }
        if (!result.resultNames.empty() && !other.resultNames.empty() &&
            other.resultNames.size() != result.resultNames.size()) {
            fail(next->offset, "query block has incorrect number of result columns");
        }
        // A column of a compound is only as sure as every branch; names may differ between
        // branches, so nothing is claimed.
        result.notNullNames.clear();
        for (std::size_t i = 0; i < result.resultKinds.size() && i < other.resultKinds.size();
             ++i) {
            if (result.resultKinds[i] == ColumnKind::Unknown) {
                result.resultKinds[i] = other.resultKinds[i];
            }
        }
    }
    return result;
}

void Rewriter::addTable(TableRef& ref, Scope& scope, Scope* parent) {
    switch (ref.kind) {
    case TableRef::Kind::Join:
        addTable(*ref.left, scope, parent);
        addTable(*ref.right, scope, parent);
        return;
    case TableRef::Kind::Derived: {
        RewriteResult inner = rewriteQuery(*ref.derived, parent);
        Entry e;
        e.ref = &ref;
        if (ref.alias) {
            e.alias = ref.alias->text;
            e.explicitAlias = true;
        }
        e.notNull = std::move(inner.notNullNames);
        e.columnsComplete = !inner.resultNames.empty();
        if (e.columnsComplete) {
            e.orderedNames = std::move(inner.resultNames);
            e.orderedKinds = std::move(inner.resultKinds);
        } else {
            e.columns = std::move(inner.kindsByName);
        }
        ref.emitAlias = ref.alias ? ref.alias->text : "_q" + std::to_string(++derivedCount_);
        scope.entries.push_back(std::move(e));
        return;
    }
    default:
        break;
    }
    Entry e;
    e.ref = &ref;
    if (ref.names.size() == 1 && ref.names[0].text == "DUAL" && !ref.names[0].quoted) {
        ref.kind = TableRef::Kind::Dual;
        e.alias = ref.alias ? ref.alias->text : "DUAL";
        e.explicitAlias = ref.alias.has_value();
        e.columns["DUMMY"] = ColumnKind::Text;
        e.columnsComplete = true;
    } else {
        auto full = findTable(ref.names);
        if (!full) {
            fail(ref.offset, "table or view does not exist");
        }
        ref.oracleName = *full;
        ref.engineName = catalogue_.tables.at(*full);
        e.fullName = *full;
        e.alias = ref.alias ? ref.alias->text : ref.names.back().text;
        e.explicitAlias = ref.alias.has_value();
        auto cols = catalogue_.columns.find(*full);
        if (cols != catalogue_.columns.end()) {
            e.tableColumns = &cols->second;
            e.columnsComplete = true;
        }
        auto notNull = catalogue_.notNull.find(*full);
        if (notNull != catalogue_.notNull.end()) {
            e.tableNotNull = &notNull->second;
        }
    }
    scope.entries.push_back(std::move(e));
}

void Rewriter::rewriteJoinConditions(TableRef& ref, Scope& scope) {
    if (ref.kind != TableRef::Kind::Join) {
        return;
    }
    rewriteJoinConditions(*ref.left, scope);
    rewriteJoinConditions(*ref.right, scope);
    if (ref.on) {
        ref.on = expr(std::move(ref.on), scope, false);
    }
}

void Rewriter::rewriteSelect(Select& select, Scope* parent, RewriteResult& result) {
    rownumLimit(select);
    Scope scope;
    scope.parent = parent;
    for (std::size_t i = 0; i < select.from.size(); ++i) {
        std::size_t before = scope.entries.size();
        addTable(*select.from[i], scope, parent);
        for (std::size_t k = before; k < scope.entries.size(); ++k) {
            scope.entries[k].fromIndex = i;
        }
    }
    // Two tables of one name without aliases (A.T and B.T) cannot both be called T.
    for (Entry& e : scope.entries) {
        if (e.ref->kind != TableRef::Kind::Derived) {
            std::size_t same = std::count_if(scope.entries.begin(), scope.entries.end(),
                                             [&](const Entry& o) { return o.alias == e.alias; });
            if (same > 1 && !e.explicitAlias && !e.fullName.empty()) {
                e.alias = e.fullName;
            }
            e.ref->emitAlias = e.alias;
        }
    }
    for (auto& from : select.from) {
        rewriteJoinConditions(*from, scope);
    }
    bool complete = true;
    std::vector<std::vector<const Entry*>> starSources(select.items.size());
    for (std::size_t itemIndex = 0; itemIndex < select.items.size(); ++itemIndex) {
        SelectItem& item = select.items[itemIndex];
        Expr& x = *item.expr;
        if (x.kind == ExprKind::Star) {
            // Expand what we know of the columns behind a *, for their kinds.
            std::vector<const Entry*> sources;
            if (x.names.empty()) {
                for (const Entry& e : scope.entries) {
                    sources.push_back(&e);
                }
            } else {
                std::string q = joinNames(x.names, x.names.size());
                for (const Entry& e : scope.entries) {
                    if (e.alias == q || (!e.explicitAlias && e.fullName == q)) {
                        sources.push_back(&e);
                        x.engine = e.ref->emitAlias;
                        break;
                    }
                }
                if (sources.empty()) {
                    fail(x.offset, "\"" + q + "\": invalid identifier");
                }
            }
            for (const Entry* e : sources) {
                // Only a derived table's own result list is known in order.
                if (e->orderedNames.empty()) {
                    complete = false;
                }
            }
            if (complete) {
                for (const Entry* e : sources) {
                    result.resultNames.insert(result.resultNames.end(), e->orderedNames.begin(),
                                              e->orderedNames.end());
                    result.resultKinds.insert(result.resultKinds.end(), e->orderedKinds.begin(),
                                              e->orderedKinds.end());
                }
            }
            starSources[itemIndex] = std::move(sources);
            continue;
        }
        item.expr = expr(std::move(item.expr), scope, false);
        item.kind = kindOf(*item.expr);
        if (item.alias) {
            item.resultName = item.alias->text;
        } else if (item.expr->kind == ExprKind::Column) {
            item.resultName = item.expr->names.back().text;
        } else {
            item.resultName =
                expressionName(text_.substr(item.sourceBegin, item.sourceEnd - item.sourceBegin));
        }
        result.resultNames.push_back(item.resultName);
        result.resultKinds.push_back(item.kind);
    }
    if (!complete) {
        // A * hides the order: kinds by name are what the engine's columns can be matched to.
        result.resultNames.clear();
        result.resultKinds.clear();
        for (std::size_t i = 0; i < select.items.size(); ++i) {
            if (select.items[i].expr->kind == ExprKind::Star) {
                for (const Entry* e : starSources[i]) {
                    e->allKinds(result.kindsByName);
                }
            } else {
                result.kindsByName[select.items[i].resultName] = select.items[i].kind;
            }
        }
    }
    if (select.where) {
        select.where = expr(std::move(select.where), scope, true);
    }
    for (auto& g : select.groupBy) {
        g = expr(std::move(g), scope, false);
    }
    if (select.having) {
        select.having = expr(std::move(select.having), scope, false);
    }
    if (select.compound.empty()) {
        for (OrderItem& o : select.orderBy) {
            // A bare name that is a result column's alias stays as it is.
            if (o.expr->kind == ExprKind::Column && o.expr->names.size() == 1) {
                bool isAlias =
                    std::any_of(select.items.begin(), select.items.end(), [&](const SelectItem& i) {
                        return i.alias && i.alias->text == o.expr->names[0].text;
                    });
                if (isAlias) {
                    o.expr->resolved = true;
                    continue;
                }
            }
            o.expr = expr(std::move(o.expr), scope, false);
        }
    } else {
        for (OrderItem& o : select.orderBy) {
            if (o.expr->kind == ExprKind::Column && o.expr->names.size() == 1) {
                o.expr->resolved = true;
                continue;
            }
            if (o.expr->kind != ExprKind::Number) {
                fail(o.expr->offset, "ORDER BY item must be the number of a SELECT-list "
                                     "expression");
            }
        }
    }
    if (select.limit && (select.distinct || !select.groupBy.empty() || select.having ||
                         std::any_of(select.items.begin(), select.items.end(),
                                     [](const SelectItem& i) { return aggregates(*i.expr); }))) {
        // Oracle numbers the rows before it groups them: the engine's LIMIT comes after.
        fail(select.limit->offset, "ROWNUM in a query with GROUP BY, DISTINCT or an aggregate "
                                   "is not supported: number the rows in a subquery");
    }
    outerJoins(select, scope);
    notNullTerms(select, scope, starSources, result);
}

namespace {

bool isRownum(const Expr& e) {
    return e.kind == ExprKind::Column && e.names.size() == 1 && !e.names[0].quoted &&
           e.names[0].text == "ROWNUM" && !e.outerMark;
}

// A number literal, with its sign.
std::optional<double> literalValue(const Expr& e) {
    if (e.kind == ExprKind::Number) {
        return std::strtod(e.text.c_str(), nullptr);
    }
    if (e.kind == ExprKind::Unary && (e.text == "-" || e.text == "+") &&
        e.args[0]->kind == ExprKind::Number) {
        const double v = std::strtod(e.args[0]->text.c_str(), nullptr);
        return e.text == "-" ? -v : v;
    }
    return std::nullopt;
}

// How many rows pass `ROWNUM op v`: Oracle numbers a row only once it passes, so a
// condition the first row fails passes none. Nothing: every row passes.
std::optional<long long> rowsPassing(const std::string& op, double v) {
    constexpr double kEvery = 9e18;
    const std::optional<long long> every;
    if (op == "<=") {
        if (v >= kEvery) {
            return every;
        }
        return v < 1 ? 0 : static_cast<long long>(std::floor(v));
    }
    if (op == "<") {
        if (v > kEvery) {
            return every;
        }
        return v <= 1 ? 0 : static_cast<long long>(std::ceil(v)) - 1;
    }
    if (op == "=") {
        return v == 1 ? 1 : 0;
    }
    if (op == ">") {
        return v < 1 ? every : 0;
    }
    if (op == ">=") {
        return v <= 1 ? every : 0;
    }
    // <>: the rows before the first that would be numbered v.
    if (v >= 1 && v < kEvery && v == std::floor(v)) {
        return static_cast<long long>(v) - 1;
    }
    return every;
}

} // namespace

// ROWNUM among the AND terms of a query's WHERE, compared with a number literal or a bound
// value: the rows are numbered as the query finds them, after its other conditions, so the
// terms become the engine's LIMIT (ROWNUM <= n, < n, = 1) or no rows at all (ROWNUM = 2,
// ROWNUM > 1). With ORDER BY in the same query the rows limited are the first in that
// order, one of the answers Oracle may give. Any other use of ROWNUM is refused where the
// column would be resolved.
void Rewriter::rownumLimit(Select& select) {
    if (!select.where) {
        return;
    }
    std::vector<ExprPtr> terms, kept;
    conjuncts(std::move(select.where), terms);
    std::optional<long long> rows;
    ExprPtr bound;
    std::size_t at = 0;
    bool any = false;
    for (ExprPtr& t : terms) {
        const bool left =
            t->kind == ExprKind::Binary && isComparison(t->text) && isRownum(*t->args[0]);
        const bool right =
            t->kind == ExprKind::Binary && isComparison(t->text) && isRownum(*t->args[1]);
        if (!left && !right) {
            kept.push_back(std::move(t));
            continue;
        }
        std::string op = t->text;
        if (right) {
            op = op == "<" ? ">" : op == ">" ? "<" : op == "<=" ? ">=" : op == ">=" ? "<=" : op;
        }
        ExprPtr& other = t->args[left ? 1 : 0];
        if (!any) {
            at = t->offset;
        }
        any = true;
        if (auto v = literalValue(*other)) {
            if (auto n = rowsPassing(op, *v)) {
                rows = rows ? std::min(*rows, *n) : *n;
            }
            continue;
        }
        if (other->kind != ExprKind::Bind || (op != "<=" && op != "<") || bound) {
            fail(t->offset, "ROWNUM is not supported here: only ROWNUM <= n, ROWNUM < n or "
                            "ROWNUM = 1 among the AND terms of a query's WHERE");
        }
        // How many rows a bound value lets through is known when the statement runs.
        static constexpr EngineCall kRownumLimit{"ora_rownum_limit", "pg_temp.ora_rownum_limit",
                                                 "N"};
        bound = makeIntrinsic(Intrinsic::Call, *t);
        bound->call = &kRownumLimit;
        bound->kindHint = ColumnKind::Number;
        auto strict = std::make_unique<Expr>();
        strict->kind = ExprKind::Number;
        // Not assigned from a literal: GCC 12 at -O3 reports a false overlap there (-Wrestrict).
        strict->text = std::string(1, op == "<" ? '1' : '0');
        strict->kindHint = ColumnKind::Number;
        bound->args.push_back(std::move(other));
        bound->args.push_back(std::move(strict));
    }
    select.where = andAll(std::move(kept));
    if (!any) {
        return;
    }
    if (rows && (*rows == 0 || !bound)) {
        auto n = std::make_unique<Expr>();
        n->kind = ExprKind::Number;
        n->text = std::to_string(*rows);
        n->kindHint = ColumnKind::Number;
        bound = std::move(n);
    } else if (rows && bound) {
        fail(at, "ROWNUM compared with a bound value and with a number is not supported");
    }
    if (!bound) {
        return; // every row passes: the conditions always hold
    }
    bound->offset = at;
    select.limit = std::move(bound);
}

namespace {

// Tables of a FROM item an outer join may leave out (their columns read NULL then).
void outerSides(const TableRef& ref, bool outer, std::set<const TableRef*>& out) {
    if (ref.kind == TableRef::Kind::Join) {
        outerSides(*ref.left,
                   outer || ref.joinType == JoinType::Right || ref.joinType == JoinType::Full, out);
        outerSides(*ref.right,
                   outer || ref.joinType == JoinType::Left || ref.joinType == JoinType::Full, out);
    } else if (outer) {
        out.insert(&ref);
    }
}

} // namespace

// Which ORDER BY terms and result columns can never be NULL. Runs once the outer joins are
// final, since a NOT NULL column of a table an outer join may leave out reads NULL.
void Rewriter::notNullTerms(Select& select, Scope& scope,
                            const std::vector<std::vector<const Entry*>>& starSources,
                            RewriteResult& result) {
    std::set<const TableRef*> outer;
    for (const auto& from : select.from) {
        outerSides(*from, false, outer);
    }
    for (Entry& e : scope.entries) {
        e.outerSide = outer.count(e.ref) != 0;
    }
    auto neverNull = [&](const Expr& x) {
        return x.kind == ExprKind::Column && x.resolved && x.depth == 0 && x.source >= 0 &&
               static_cast<std::size_t>(x.source) < scope.entries.size() &&
               scope.entries[static_cast<std::size_t>(x.source)].neverNull(x.names.back().text);
    };

    // Result columns, by name: a name given twice is only sure when every one of them is.
    std::set<std::string> sure, unsure;
    auto note = [&](const std::string& name, bool notNull) {
        (notNull ? sure : unsure).insert(name);
    };
    for (std::size_t i = 0; i < select.items.size(); ++i) {
        const SelectItem& item = select.items[i];
        if (item.expr->kind != ExprKind::Star) {
            note(item.resultName, neverNull(*item.expr));
            continue;
        }
        for (const Entry* e : starSources[i]) {
            if (e->tableColumns) {
                for (const auto& column : *e->tableColumns) {
                    note(column.first, e->neverNull(column.first));
                }
            }
            for (const std::string& name : e->orderedNames) {
                note(name, e->neverNull(name));
            }
            for (const auto& column : e->columns) {
                note(column.first, e->neverNull(column.first));
            }
        }
    }
    for (const std::string& name : unsure) {
        sure.erase(name);
    }
    result.notNullNames = std::move(sure);

    if (!select.compound.empty()) {
        return; // the ORDER BY of a compound names result columns of every branch
    }
    for (OrderItem& o : select.orderBy) {
        const Expr& x = *o.expr;
        const Expr* term = &x;
        if (x.kind == ExprKind::Number) {
            // A position in the select list.
            char* end = nullptr;
            unsigned long position = std::strtoul(x.text.c_str(), &end, 10);
            term = nullptr;
            if (end && *end == '\0' && position >= 1 && position <= select.items.size()) {
                term = select.items[position - 1].expr.get();
            }
        } else if (x.kind == ExprKind::Column && x.names.size() == 1 && x.source < 0) {
            // A result column's alias.
            term = nullptr;
            for (const SelectItem& item : select.items) {
                if (item.alias && item.alias->text == x.names[0].text) {
                    term = item.expr.get();
                    break;
                }
            }
        }
        o.notNull = term && neverNull(*term);
    }
}

// Oracle's (+): each condition that marks a table becomes part of that table's ON clause, the
// table is LEFT JOINed after every table its conditions refer to, and the remaining conditions
// stay in WHERE.
void Rewriter::outerJoins(Select& select, Scope& scope) {
    if (!select.where) {
        return;
    }
    std::vector<ExprPtr> terms;
    conjuncts(std::move(select.where), terms);

    std::vector<MarkScan> scans(terms.size());
    bool anyMark = false;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        MarkScan& s = scans[i];
        // Walk the term; stop at subqueries (their own columns are theirs, and columns of this
        // query inside them were resolved at depth > 0 and lost their marks).
        auto walk = [&](auto&& self, const Expr& e, bool underOr, bool inTest) -> void {
            if (e.kind == ExprKind::Column && e.resolved && e.depth == 0 && e.source >= 0) {
                std::size_t from = scope.entries[static_cast<std::size_t>(e.source)].fromIndex;
                if (e.outerMark) {
                    s.marked.insert(from);
                    s.underOr = s.underOr || underOr;
                    s.inSubqueryTest = s.inSubqueryTest || inTest;
                    if (s.markOffset == 0) {
                        s.markOffset = e.offset;
                    }
                } else {
                    s.unmarked.insert(from);
                }
            } else if (e.kind == ExprKind::Column && !e.resolved) {
                s.unresolved = true;
            }
            bool orHere = underOr || (e.kind == ExprKind::Binary && e.text == "OR") ||
                          (e.kind == ExprKind::Unary && e.text == "NOT");
            bool testHere =
                inTest || e.kind == ExprKind::InSubquery || e.kind == ExprKind::InList ||
                (e.kind == ExprKind::Binary && isComparison(e.text) &&
                 std::any_of(e.args.begin(), e.args.end(),
                             [](const ExprPtr& a) { return a && a->kind == ExprKind::Subquery; }));
            for (const auto& a : e.args) {
                if (a) {
                    self(self, *a, orHere, testHere);
                }
            }
        };
        walk(walk, *terms[i], false, false);
        if (!s.marked.empty()) {
            anyMark = true;
            for (std::size_t m : s.marked) {
                s.unmarked.erase(m);
            }
        }
    }
    if (!anyMark) {
        select.where = andAll(std::move(terms));
        return;
    }
    for (auto& f : select.from) {
        if (f->kind == TableRef::Kind::Join) {
            fail(f->offset, "old style outer join (+) cannot be used with ANSI joins");
        }
    }
    std::vector<std::vector<ExprPtr>> onTerms(select.from.size());
    std::vector<std::set<std::size_t>> deps(select.from.size());
    std::vector<bool> outer(select.from.size(), false);
    std::vector<std::size_t> markAt(select.from.size(), select.offset);
    std::vector<ExprPtr> rest;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        MarkScan& s = scans[i];
        if (s.marked.empty()) {
            rest.push_back(std::move(terms[i]));
            continue;
        }
        if (s.marked.size() > 1) {
            fail(s.markOffset, "a predicate may reference only one outer-joined table");
        }
        if (s.underOr) {
            fail(s.markOffset, "outer join operator (+) not allowed in operand of OR or IN");
        }
        if (s.inSubqueryTest) {
            fail(s.markOffset, "a column may not be outer-joined to a subquery or IN list");
        }
        if (s.unresolved) {
            fail(s.markOffset, "column ambiguously defined");
        }
        std::size_t t = *s.marked.begin();
        if (!outer[t]) {
            markAt[t] = s.markOffset;
        }
        outer[t] = true;
        deps[t].insert(s.unmarked.begin(), s.unmarked.end());
        onTerms[t].push_back(std::move(terms[i]));
    }
    // Place the kept tables first, in their order, then each outer table once everything its
    // conditions refer to is placed.
    std::vector<std::size_t> order;
    std::vector<bool> placed(select.from.size(), false);
    for (std::size_t i = 0; i < select.from.size(); ++i) {
        if (!outer[i]) {
            order.push_back(i);
            placed[i] = true;
        }
    }
    if (order.empty()) {
        // Every table carries a mark only against constants: the first one is kept, its
        // conditions filter it.
        std::size_t first = 0;
        while (first < select.from.size() && !deps[first].empty()) {
            ++first;
        }
        if (first == select.from.size()) {
            fail(markAt[0], "two tables cannot be outer-joined to each other");
        }
        outer[first] = false;
        for (auto& t : onTerms[first]) {
            rest.push_back(std::move(t));
        }
        onTerms[first].clear();
        order.push_back(first);
        placed[first] = true;
    }
    while (order.size() < select.from.size()) {
        bool progress = false;
        for (std::size_t i = 0; i < select.from.size(); ++i) {
            if (placed[i]) {
                continue;
            }
            bool ready = std::all_of(deps[i].begin(), deps[i].end(),
                                     [&](std::size_t d) { return placed[d]; });
            if (ready) {
                order.push_back(i);
                placed[i] = true;
                progress = true;
                break;
            }
        }
        if (!progress) {
            std::size_t at = select.offset;
            for (std::size_t i = 0; i < select.from.size(); ++i) {
                if (!placed[i]) {
                    at = markAt[i];
                    break;
                }
            }
            fail(at, "two tables cannot be outer-joined to each other");
        }
    }
    // Build one left-deep join tree: kept tables cross-joined, then the outer joins.
    std::unique_ptr<TableRef> tree;
    for (std::size_t i : order) {
        std::unique_ptr<TableRef> item = std::move(select.from[i]);
        if (!tree) {
            tree = std::move(item);
            continue;
        }
        auto join = std::make_unique<TableRef>();
        join->kind = TableRef::Kind::Join;
        join->offset = item->offset;
        join->left = std::move(tree);
        join->right = std::move(item);
        if (outer[i]) {
            join->joinType = JoinType::Left;
            join->on = andAll(std::move(onTerms[i]));
        } else {
            join->joinType = JoinType::Cross;
        }
        tree = std::move(join);
    }
    select.from.clear();
    select.from.push_back(std::move(tree));
    select.where = andAll(std::move(rest));
}

} // namespace sql
