#include "platform/sql/Rewriter.h"

#include "platform/sql/Parser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace sql {

using namespace ast;

struct Rewriter::Entry {
    std::string alias;    // what a qualifier matches
    std::string fullName; // "SCHEMA.NAME" of a table, matched when it has no alias of its own
    bool explicitAlias = false;
    TableRef* ref = nullptr;
    // A table's columns stay in the catalogue (types read on use); a derived table's and
    // DUAL's are its own.
    const std::map<std::string, std::string>* tableColumns = nullptr;
    std::map<std::string, ColumnKind> columns;
    // A derived table whose result columns are all known keeps them in order.
    std::vector<std::string> orderedNames;
    std::vector<ColumnKind> orderedKinds;
    bool columnsComplete = false;
    // Columns that cannot be NULL: a table's from the catalogue, a derived table's its own.
    const std::set<std::string>* tableNotNull = nullptr;
    std::set<std::string> notNull;
    // The table is the side of an outer join that may be missing: any column can be NULL.
    bool outerSide = false;

    bool neverNull(const std::string& column) const {
        if (outerSide) {
            return false;
        }
        return tableNotNull ? tableNotNull->count(column) != 0 : notNull.count(column) != 0;
    }

    bool has(const std::string& column) const {
        if (tableColumns) {
            return tableColumns->count(column) != 0;
        }
        if (!orderedNames.empty()) {
            return std::find(orderedNames.begin(), orderedNames.end(), column) !=
                   orderedNames.end();
        }
        return columns.count(column) != 0;
    }
    ColumnKind kind(const std::string& column) const;
    void allKinds(std::map<std::string, ColumnKind>& out) const;
    std::size_t fromIndex = 0; // which top-level FROM item holds it
};

struct Rewriter::Scope {
    std::vector<Entry> entries;
    Scope* parent = nullptr;
};

namespace {

std::string upperAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

// SCHEMA.NAME, built in one allocation.
std::string qualified(const std::string& schema, const std::string& name) {
    std::string out;
    out.reserve(schema.size() + 1 + name.size());
    out += schema;
    out += '.';
    out += name;
    return out;
}

std::string joinNames(const std::vector<Name>& names, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < names.size(); ++i) {
        if (i) {
            out += '.';
        }
        out += names[i].text;
    }
    return out;
}

ColumnKind kindOfType(const std::string& type) {
    std::string t = upperAscii(type);
    if (t.rfind("DATE", 0) == 0 || t.rfind("TIMESTAMP", 0) == 0) {
        return ColumnKind::Date;
    }
    if (t.rfind("NUMBER", 0) == 0 || t.rfind("INT", 0) == 0 || t.rfind("FLOAT", 0) == 0 ||
        t.rfind("NUMERIC", 0) == 0 || t.rfind("DECIMAL", 0) == 0 || t == "REAL" ||
        t.rfind("DOUBLE", 0) == 0 || t == "SMALLINT") {
        return ColumnKind::Number;
    }
    if (t.find("CHAR") != std::string::npos || t == "CLOB" || t == "TEXT" || t == "LONG") {
        return ColumnKind::Text;
    }
    if (t == "BLOB" || t.find("RAW") != std::string::npos) {
        return ColumnKind::Blob;
    }
    return ColumnKind::Unknown;
}

bool isComparison(const std::string& op) {
    return op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
}

ExprPtr makeIntrinsic(Intrinsic which, const Expr& at) {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Intrinsic;
    e->intrinsic = which;
    e->offset = at.offset;
    return e;
}

// Oracle's name for an unnamed result column: its text upper-cased, blanks removed, quoted
// parts and literals kept as written.
std::string expressionName(std::string_view source) {
    std::string out;
    char quote = 0;
    for (char c : source) {
        if (quote) {
            out += c;
            if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            continue;
        } else {
            out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return out;
}

// Splits a condition into its top-level AND terms, taking ownership.
void conjuncts(ExprPtr e, std::vector<ExprPtr>& out) {
    if (!e) {
        return;
    }
    if (e->kind == ExprKind::Binary && e->text == "AND") {
        conjuncts(std::move(e->args[0]), out);
        conjuncts(std::move(e->args[1]), out);
        return;
    }
    out.push_back(std::move(e));
}

ExprPtr andAll(std::vector<ExprPtr> terms) {
    ExprPtr out;
    for (ExprPtr& t : terms) {
        if (!out) {
            out = std::move(t);
            continue;
        }
        auto a = std::make_unique<Expr>();
        a->kind = ExprKind::Binary;
        a->text = "AND";
        a->offset = out->offset;
        a->args.push_back(std::move(out));
        a->args.push_back(std::move(t));
        a->kindHint = ColumnKind::Number;
        out = std::move(a);
    }
    return out;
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

ColumnKind kindOf(const Expr& e) {
    return e.kindHint;
}

ColumnKind Rewriter::Entry::kind(const std::string& column) const {
    if (tableColumns) {
        auto hit = tableColumns->find(column);
        return hit == tableColumns->end() ? ColumnKind::Unknown : kindOfType(hit->second);
    }
    if (!orderedNames.empty()) {
        auto at = std::find(orderedNames.begin(), orderedNames.end(), column);
        return at == orderedNames.end()
                   ? ColumnKind::Unknown
                   : orderedKinds[static_cast<std::size_t>(at - orderedNames.begin())];
    }
    auto hit = columns.find(column);
    return hit == columns.end() ? ColumnKind::Unknown : hit->second;
}

void Rewriter::Entry::allKinds(std::map<std::string, ColumnKind>& out) const {
    if (tableColumns) {
        for (const auto& [name, type] : *tableColumns) {
            out[name] = kindOfType(type);
        }
        return;
    }
    for (std::size_t i = 0; i < orderedNames.size(); ++i) {
        out[orderedNames[i]] = orderedKinds[i];
    }
    for (const auto& [name, kind] : columns) {
        out[name] = kind;
    }
}

std::optional<std::string> parseOracleDate(std::string_view text, std::string_view mask) {
    // Elements of the mask in order; separators in the text are any non-alphanumerics, as
    // Oracle's conversion is lenient about punctuation.
    std::vector<std::string> elements;
    std::string m = upperAscii(std::string(mask));
    for (std::size_t i = 0; i < m.size();) {
        if (m.compare(i, 2, "FM") == 0) {
            i += 2;
            continue;
        }
        static const char* known[] = {"YYYY", "HH24", "MM", "DD", "MI", "SS", "RRRR", "HH"};
        bool matched = false;
        for (const char* k : known) {
            std::size_t n = std::char_traits<char>::length(k);
            if (m.compare(i, n, k) == 0) {
                elements.emplace_back(k);
                i += n;
                matched = true;
                break;
            }
        }
        if (!matched) {
            if (std::isalnum(static_cast<unsigned char>(m[i]))) {
                return std::nullopt; // an element we do not read
            }
            ++i;
        }
    }
    int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0;
    std::size_t p = 0;
    auto skipSeparators = [&] {
        while (p < text.size() && !std::isdigit(static_cast<unsigned char>(text[p]))) {
            if (std::isalpha(static_cast<unsigned char>(text[p]))) {
                return false;
            }
            ++p;
        }
        return true;
    };
    for (const std::string& el : elements) {
        if (!skipSeparators()) {
            return std::nullopt;
        }
        std::size_t maxDigits = (el == "YYYY" || el == "RRRR") ? 4 : 2;
        std::size_t start = p;
        int value = 0;
        while (p < text.size() && p - start < maxDigits &&
               std::isdigit(static_cast<unsigned char>(text[p]))) {
            value = value * 10 + (text[p] - '0');
            ++p;
        }
        if (p == start) {
            // Oracle lets the time part of a mask go unused.
            if (el == "HH24" || el == "HH" || el == "MI" || el == "SS") {
                continue;
            }
            return std::nullopt;
        }
        if (el == "YYYY" || el == "RRRR") {
            year = value;
        } else if (el == "MM") {
            month = value;
        } else if (el == "DD") {
            day = value;
        } else if (el == "HH24" || el == "HH") {
            hour = value;
        } else if (el == "MI") {
            minute = value;
        } else {
            second = value;
        }
    }
    while (p < text.size() && text[p] == ' ') {
        ++p;
    }
    if (p != text.size() || year < 1 || month < 1 || month > 12 || day < 1 || hour > 23 ||
        minute > 59 || second > 59) {
        return std::nullopt;
    }
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int last = days[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > last) {
        return std::nullopt;
    }
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return std::string(buf);
}

void Rewriter::fail(std::size_t offset, const std::string& what) const {
    raiseAt(text_, offset, what);
}

std::optional<std::string> Rewriter::findTable(const std::vector<Name>& names) const {
    if (names.size() == 2) {
        std::string full = names[0].text + "." + names[1].text;
        if (catalogue_.tables.count(full)) {
            return full;
        }
        return std::nullopt;
    }
    for (const std::string& schema : catalogue_.searchPath) {
        std::string full = schema + "." + names[0].text;
        if (catalogue_.tables.count(full)) {
            return full;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Rewriter::findRoutine(const std::vector<Name>& names, std::size_t argc,
                                                 bool& nameKnown) const {
    std::string full = joinNames(names, names.size());
    std::vector<std::string> candidates{full};
    for (const std::string& schema : catalogue_.searchPath) {
        candidates.push_back(qualified(schema, full));
    }
    nameKnown = false;
    for (const std::string& c : candidates) {
        auto hit = catalogue_.routines.find(c);
        if (hit == catalogue_.routines.end()) {
            continue;
        }
        nameKnown = true;
        auto overload = hit->second.find(static_cast<int>(argc));
        if (overload != hit->second.end()) {
            return overload->second;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Rewriter::findSequence(const std::vector<Name>& names) const {
    std::string full = joinNames(names, names.size());
    if (names.size() >= 2 && catalogue_.sequences.count(full)) {
        return full;
    }
    if (names.size() == 1) {
        for (const std::string& schema : catalogue_.searchPath) {
            std::string name = qualified(schema, full);
            if (catalogue_.sequences.count(name)) {
                return name;
            }
        }
    }
    return std::nullopt;
}

ColumnKind Rewriter::catalogueKind(const std::string& table, const std::string& column) const {
    auto t = catalogue_.columns.find(table);
    if (t == catalogue_.columns.end()) {
        return ColumnKind::Unknown;
    }
    auto c = t->second.find(column);
    return c == t->second.end() ? ColumnKind::Unknown : kindOfType(c->second);
}

// ---------------------------------------------------------------------------------------------
// Statements

RewriteResult Rewriter::rewrite(Statement& st) {
    switch (st.kind) {
    case Statement::Kind::Select:
        return rewriteQuery(*st.select, nullptr);
    case Statement::Kind::Block:
        for (auto& inner : st.body) {
            rewrite(*inner);
        }
        return {};
    case Statement::Kind::Call: {
        Expr& call = *st.call;
        std::size_t argc = call.args.size();
        Scope empty;
        for (auto& a : call.args) {
            a = expr(std::move(a), empty, false);
        }
        st.call = routineCall(std::move(st.call), argc);
        return {};
    }
    case Statement::Kind::SetRole:
        return {};
    default:
        rewriteDml(st);
        return {};
    }
}

void Rewriter::rewriteDml(Statement& st) {
    TableRef& t = *st.table;
    Scope scope;
    if (t.names.size() == 1 && t.names[0].text == "DUAL" && !t.names[0].quoted) {
        if (st.kind != Statement::Kind::Update) {
            fail(t.offset, "cannot change the table DUAL");
        }
        t.kind = TableRef::Kind::Dual;
        Entry e;
        e.alias = t.alias ? t.alias->text : "DUAL";
        e.ref = &t;
        e.columns["DUMMY"] = ColumnKind::Text;
        e.columnsComplete = true;
        t.emitAlias = e.alias;
        scope.entries.push_back(std::move(e));
    } else {
        if (t.names.size() > 2) {
            fail(t.offset, "invalid table name");
        }
        auto full = findTable(t.names);
        if (!full) {
            fail(t.offset, "table or view does not exist");
        }
        t.oracleName = *full;
        t.engineName = catalogue_.tables.at(*full);
        Entry e;
        e.alias = t.alias ? t.alias->text : t.names.back().text;
        e.explicitAlias = t.alias.has_value();
        e.fullName = *full;
        e.ref = &t;
        auto cols = catalogue_.columns.find(*full);
        if (cols != catalogue_.columns.end()) {
            e.tableColumns = &cols->second;
            e.columnsComplete = true;
        }
        t.emitAlias = e.alias;
        scope.entries.push_back(std::move(e));
    }
    auto targetKind = [&](const Name& column) { return scope.entries[0].kind(column.text); };
    auto dateFromText = [&](ExprPtr& value, ColumnKind kind) {
        if (kind == ColumnKind::Date && value->kind == ExprKind::String) {
            auto iso = parseOracleDate(value->text, "DD/MM/YYYY HH24:MI:SS");
            if (!iso) {
                fail(value->offset, "literal does not match format string");
            }
            value->text = *iso;
            value->kindHint = ColumnKind::Date;
        }
    };
    if (st.kind == Statement::Kind::Insert) {
        Scope none;
        if (st.select) {
            rewriteQuery(*st.select, nullptr);
        }
        for (std::size_t i = 0; i < st.values.size(); ++i) {
            st.values[i] = expr(std::move(st.values[i]), none, false);
            if (i < st.columns.size()) {
                dateFromText(st.values[i], targetKind(st.columns[i]));
            }
        }
        return;
    }
    for (Assignment& a : st.sets) {
        a.value = expr(std::move(a.value), scope, false);
        dateFromText(a.value, targetKind(a.column));
    }
    if (st.where) {
        st.where = expr(std::move(st.where), scope, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

RewriteResult Rewriter::rewriteQuery(Select& select, Scope* parent) {
    RewriteResult result;
    rewriteSelect(select, parent, result);
    for (auto& [op, next] : select.compound) {
        RewriteResult other;
        rewriteSelect(*next, parent, other);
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
    outerJoins(select, scope);
    notNullTerms(select, scope, starSources, result);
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

// ---------------------------------------------------------------------------------------------
// Expressions

ExprPtr Rewriter::column(ExprPtr e, Scope& scope, bool marksAllowed) {
    const std::vector<Name>& n = e->names;
    auto markCheck = [&](int depth) {
        if (!e->outerMark) {
            return;
        }
        if (depth > 0) {
            // A mark on a column of an enclosing query is a plain condition.
            e->outerMark = false;
        } else if (!marksAllowed) {
            fail(e->offset, "outer join operator (+) not allowed here");
        }
    };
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
        if (!only.quoted && (only.text == "ROWNUM" || only.text == "LEVEL")) {
            fail(e->offset, only.text + " is not supported");
        }
        if (!only.quoted && only.text == "ROWID") {
            int depth = 0;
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
            for (std::size_t i = 0; i < s->entries.size(); ++i) {
                if (s->entries[i].has(only.text)) {
                    holders.push_back(i);
                } else if (!s->entries[i].columnsComplete) {
                    unknownColumns = true;
                }
            }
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
                return e;
            }
        }
        // Not a column of any table in reach: a parameterless function?
        bool known = false;
        if (auto fn = findRoutine(n, 0, known)) {
            return routineCall(std::move(e), 0);
        }
        markCheck(0);
        return e;
    }
    std::string col = n.back().text;
    std::string qualifier = joinNames(n, n.size() - 1);
    int depth = 0;
    for (Scope* s = &scope; s; s = s->parent, ++depth) {
        for (std::size_t i = 0; i < s->entries.size(); ++i) {
            Entry& entry = s->entries[i];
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
    if (e->outerMark) {
        fail(e->offset, "outer join operator (+) not allowed here");
    }
    if (!n.back().quoted && (col == "NEXTVAL" || col == "CURRVAL")) {
        std::vector<Name> seqName(n.begin(), n.end() - 1);
        auto seq = findSequence(seqName);
        if (!seq) {
            fail(e->offset, "sequence does not exist");
        }
        if (col == "CURRVAL") {
            fail(e->offset, "CURRVAL is not supported");
        }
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
    std::string shown;
    for (std::size_t i = 0; i < n.size(); ++i) {
        shown += (i ? ".\"" : "\"") + n[i].text + "\"";
    }
    fail(e->offset, shown + ": invalid identifier");
}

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

namespace {

struct Builtin {
    const char* name;
    std::size_t minArgs, maxArgs;
};

constexpr Builtin kBuiltins[] = {
    {"NVL", 2, 2},       {"COALESCE", 2, 64}, {"DECODE", 3, 255}, {"UPPER", 1, 1},
    {"LOWER", 1, 1},     {"TRIM", 1, 1},      {"LTRIM", 1, 1},    {"RTRIM", 1, 1},
    {"SUBSTR", 2, 3},    {"LENGTH", 1, 1},    {"REPLACE", 2, 3},  {"ABS", 1, 1},
    {"ROUND", 1, 2},     {"TRUNC", 1, 2},     {"TO_CHAR", 1, 2},  {"TO_DATE", 1, 2},
    {"TO_NUMBER", 1, 1}, {"COUNT", 0, 1},     {"SUM", 1, 1},      {"MAX", 1, 1},
    {"MIN", 1, 1},       {"AVG", 1, 1},       {"MOD", 2, 2},      {"SIGN", 1, 1},
    {"NULLIF", 2, 2},    {"GREATEST", 1, 64}, {"LEAST", 1, 64},
};

bool dateMask(const std::string& mask) {
    std::string m = upperAscii(mask);
    for (const char* el : {"YYYY", "DD", "MM", "HH", "MI", "SS", "RR", "MON", "DAY"}) {
        if (m.find(el) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

ExprPtr Rewriter::function(ExprPtr e, Scope& scope, bool marksAllowed) {
    std::size_t argc = e->args.size();
    for (auto& a : e->args) {
        a = expr(std::move(a), scope, marksAllowed);
    }
    if (e->names.size() != 1 || e->names[0].quoted) {
        return routineCall(std::move(e), argc);
    }
    const std::string& name = e->names[0].text;
    const Builtin* builtin = nullptr;
    for (const Builtin& b : kBuiltins) {
        if (name == b.name) {
            builtin = &b;
        }
    }
    if (!builtin) {
        return routineCall(std::move(e), argc);
    }
    if ((argc < builtin->minArgs || argc > builtin->maxArgs) && !(name == "COUNT" && e->star)) {
        fail(e->offset, "invalid number of arguments");
    }
    if (e->star && name != "COUNT") {
        fail(e->offset, "missing expression");
    }
    if (name == "COUNT" && !e->star && argc == 0) {
        fail(e->offset, "invalid number of arguments");
    }
    auto to = [&](Intrinsic which, ColumnKind kind) {
        auto r = makeIntrinsic(which, *e);
        r->args = std::move(e->args);
        r->distinct = e->distinct;
        r->star = e->star;
        r->kindHint = kind;
        return r;
    };
    auto firstKind = [&]() { return argc ? kindOf(*e->args[0]) : ColumnKind::Unknown; };
    auto maskOf = [&](std::size_t i) -> std::string {
        if (e->args.size() <= i) {
            return "";
        }
        if (e->args[i]->kind != ExprKind::String) {
            fail(e->args[i]->offset, "the format must be a text literal");
        }
        return e->args[i]->text;
    };
    if (name == "NVL" || name == "COALESCE") {
        ColumnKind k = firstKind();
        for (auto& a : e->args) {
            if (k == ColumnKind::Unknown) {
                k = kindOf(*a);
            }
        }
        return to(Intrinsic::Coalesce, k);
    }
    if (name == "DECODE") {
        // A CASE on the operand whose comparisons are NULL-safe: a NULL search value matches a
        // NULL operand, as DECODE does.
        auto c = std::make_unique<Expr>();
        c->kind = ExprKind::Case;
        c->offset = e->offset;
        c->hasOperand = true;
        c->nullSafe = true;
        c->hasElse = argc % 2 == 0;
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
    if (name == "UPPER" || name == "LOWER") {
        return to(name == "UPPER" ? Intrinsic::Upper : Intrinsic::Lower, ColumnKind::Text);
    }
    if (name == "TRIM" || name == "LTRIM" || name == "RTRIM") {
        return to(name == "TRIM" ? Intrinsic::Trim
                                 : (name == "LTRIM" ? Intrinsic::LTrim : Intrinsic::RTrim),
                  ColumnKind::Text);
    }
    if (name == "SUBSTR") {
        return to(Intrinsic::Substr, ColumnKind::Text);
    }
    if (name == "LENGTH") {
        return to(Intrinsic::Length, ColumnKind::Number);
    }
    if (name == "REPLACE") {
        return to(Intrinsic::Replace, ColumnKind::Text);
    }
    if (name == "ABS" || name == "SIGN" || name == "MOD") {
        return to(name == "ABS" ? Intrinsic::Abs
                                : (name == "SIGN" ? Intrinsic::Sign : Intrinsic::Mod),
                  ColumnKind::Number);
    }
    if (name == "ROUND") {
        if (firstKind() == ColumnKind::Date) {
            fail(e->offset, "ROUND of a date is not supported");
        }
        return to(Intrinsic::Round, ColumnKind::Number);
    }
    if (name == "TRUNC") {
        ColumnKind k = firstKind();
        if (k == ColumnKind::Date) {
            if (argc == 2 && upperAscii(maskOf(1)) != "DD") {
                fail(e->args[1]->offset, "date format not supported");
            }
            e->args.resize(1);
            return to(Intrinsic::TruncDate, ColumnKind::Date);
        }
        if (k == ColumnKind::Number || argc == 2) {
            if (argc == 2 && e->args[1]->kind != ExprKind::Number &&
                !(e->args[1]->kind == ExprKind::Unary &&
                  e->args[1]->args[0]->kind == ExprKind::Number)) {
                fail(e->args[1]->offset, "the number of places must be a number literal");
            }
            return to(Intrinsic::TruncNumber, ColumnKind::Number);
        }
        return to(Intrinsic::TruncAny, ColumnKind::Unknown);
    }
    if (name == "TO_CHAR") {
        ColumnKind k = firstKind();
        std::string mask = maskOf(1);
        if (k == ColumnKind::Date || (k == ColumnKind::Unknown && argc == 2 && dateMask(mask))) {
            auto r = to(Intrinsic::ToCharDate, ColumnKind::Text);
            r->args.resize(1);
            r->text = argc == 2 ? mask : "DD/MM/YYYY";
            return r;
        }
        if (argc == 2) {
            auto r = to(Intrinsic::ToCharNumber, ColumnKind::Text);
            r->args.resize(1);
            r->text = mask;
            return r;
        }
        return to(k == ColumnKind::Number ? Intrinsic::ToCharNumber : Intrinsic::ToCharAny,
                  ColumnKind::Text);
    }
    if (name == "TO_DATE") {
        std::string mask = argc == 2 ? maskOf(1) : "DD/MM/YYYY HH24:MI:SS";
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
        auto r = to(Intrinsic::ToDate, ColumnKind::Date);
        r->args.resize(1);
        r->text = mask;
        return r;
    }
    if (name == "TO_NUMBER") {
        return to(Intrinsic::ToNumber, ColumnKind::Number);
    }
    if (name == "COUNT") {
        return to(Intrinsic::Count, ColumnKind::Number);
    }
    if (name == "SUM" || name == "AVG") {
        return to(name == "SUM" ? Intrinsic::Sum : Intrinsic::Avg, ColumnKind::Number);
    }
    if (name == "MAX" || name == "MIN") {
        return to(name == "MAX" ? Intrinsic::Max : Intrinsic::Min, firstKind());
    }
    if (name == "NULLIF") {
        return to(Intrinsic::Nullif, firstKind());
    }
    return to(name == "GREATEST" ? Intrinsic::Greatest : Intrinsic::Least, firstKind());
}

void Rewriter::compareDates(Expr& e) {
    // A text literal compared with a date is read in the session's date format.
    auto anyDate = std::any_of(e.args.begin(), e.args.end(), [](const ExprPtr& a) {
        return a && kindOf(*a) == ColumnKind::Date;
    });
    if (!anyDate) {
        return;
    }
    for (auto& a : e.args) {
        if (a && a->kind == ExprKind::String && a->kindHint != ColumnKind::Date) {
            auto iso = parseOracleDate(a->text, "DD/MM/YYYY HH24:MI:SS");
            if (!iso) {
                fail(a->offset, "literal does not match format string");
            }
            a->text = *iso;
            a->kindHint = ColumnKind::Date;
        }
    }
}

ExprPtr Rewriter::expr(ExprPtr e, Scope& scope, bool marksAllowed) {
    switch (e->kind) {
    case ExprKind::Null:
        return e;
    case ExprKind::Number:
        e->kindHint = ColumnKind::Number;
        return e;
    case ExprKind::String:
        if (e->text.empty()) {
            // Oracle has no empty text: '' is NULL.
            e->kind = ExprKind::Null;
            return e;
        }
        e->kindHint = ColumnKind::Text;
        return e;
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
        RewriteResult inner = rewriteQuery(*e->select, &scope);
        if (e->kind == ExprKind::InSubquery) {
            e->args[0] = expr(std::move(e->args[0]), scope, marksAllowed);
        }
        if (e->kind == ExprKind::Subquery) {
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
            compareDates(*e);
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
            if (op == "-" && r == ColumnKind::Date) {
                fail(e->offset, "a date cannot be subtracted from a number");
            }
            auto d = makeIntrinsic(Intrinsic::DateAddDays, *e);
            ExprPtr date = std::move(l == ColumnKind::Date ? e->args[0] : e->args[1]);
            ExprPtr days = std::move(l == ColumnKind::Date ? e->args[1] : e->args[0]);
            if (op == "-") {
                auto neg = std::make_unique<Expr>();
                neg->kind = ExprKind::Unary;
                neg->text = "-";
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
    case ExprKind::Between:
    case ExprKind::InList:
        compareDates(*e);
        e->kindHint = ColumnKind::Number;
        return e;
    case ExprKind::Case: {
        ColumnKind k = ColumnKind::Unknown;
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
        if (e->kindHint == ColumnKind::Unknown) {
            fail(e->offset, "invalid datatype");
        }
        return e;
    }
    default:
        e->kindHint = ColumnKind::Number;
        return e;
    }
}

} // namespace sql
