// The rewrites' entry: a statement (a block's statements, DML's table and values), the names
// looked up in the catalogue, Oracle's date texts, and the helpers the other rewrite files
// share (RewriterInternal.h).
#include "platform/sql/Rewriter.h"

#include "platform/sql/RewriterInternal.h"

#include "platform/sql/Parser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace sql {

using namespace ast;

using namespace rewrite;

namespace rewrite {

// Only the bytes a to z change, whatever the locale, so digits, punctuation and the bytes of a
// multi-byte character pass through as they are.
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

// Joins at most the first count parts with dots and stops early if there are fewer: A, B, C with a
// count of 2 gives A.B, and a count of 0 gives an empty string.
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

// Mostly matches by prefix, so that a length or precision does not matter: NUMBER(10,2) is a
// Number and TIMESTAMP(6) a Date. CHAR is looked for anywhere, which takes in VARCHAR2(30). LONG
// must match in full, or LONG RAW would be taken for Text before the RAW test below sees it.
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

// Inequality is known here by the spelling <> alone; an operator text of != gives false.
bool isComparison(const std::string& op) {
    return op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
}

// The new node takes its source offset from the expression it stands for, so an error raised on it
// still points into the statement. Arguments and kind hint are left for the caller to fill in.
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
        // Inside quotes everything is copied, blanks included, until the same quote character
        // returns. A doubled quote closes and at once reopens, so it needs no case of its own:
        // nvl(a, 'it''s b') becomes NVL(A,'it''s b').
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
    // A null condition adds no term, so an absent WHERE can be passed straight in.
    if (!e) {
        return;
    }
    // Left is taken before right, which keeps the terms in source order. Other operators are not
    // entered: a AND (b OR c) AND d yields three terms, the OR being one of them.
    if (e->kind == ExprKind::Binary && e->text == "AND") {
        conjuncts(std::move(e->args[0]), out);
        conjuncts(std::move(e->args[1]), out);
        return;
    }
    out.push_back(std::move(e));
}

// The inverse of conjuncts: an empty list gives null, a single term comes back unwrapped, and a,
// b, c become (a AND b) AND c. Terms should be non-null, since a null after the first would end up
// as an operand.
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
        // The offset has to be read before out is moved into the argument list, as out is null
        // afterwards.
        a->offset = out->offset;
        a->args.push_back(std::move(out));
        a->args.push_back(std::move(t));
        a->kindHint = ColumnKind::Number;
        out = std::move(a);
    }
    return out;
}

} // namespace rewrite

ColumnKind kindOf(const Expr& e) {
    return e.kindHint;
}

ColumnKind Rewriter::Entry::kind(const std::string& column) const {
    // The sources are tried in order of precedence. A catalogue table answers from its declared
    // types, and a column missing there is Unknown without a look at the other two.
    if (tableColumns) {
        auto hit = tableColumns->find(column);
        return hit == tableColumns->end() ? ColumnKind::Unknown : kindOfType(hit->second);
    }
    // orderedNames and orderedKinds run in parallel, so the position of the name is the index of
    // its kind; both must be kept the same length. With duplicate names the first one decides.
    if (!orderedNames.empty()) {
        auto at = std::find(orderedNames.begin(), orderedNames.end(), column);
        return at == orderedNames.end()
                   ? ColumnKind::Unknown
                   : orderedKinds[static_cast<std::size_t>(at - orderedNames.begin())];
    }
    auto hit = columns.find(column);
    return hit == columns.end() ? ColumnKind::Unknown : hit->second;
}

// Adds to whatever the map already holds and overwrites equal names, so when several entries are
// gathered into one map the later call wins.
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

// Reduces the mask to an ordered list of elements, then reads one run of digits from the text for
// each. With DD/MM/YYYY HH24:MI:SS, the text 3/2/2024 gives 2024-02-03 00:00:00. An unknown mask
// element, a letter in the text or an impossible date gives nullopt.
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
        // HH24 must stand before HH: the first match wins, and HH would leave 24 behind, which is
        // then rejected as an unknown element.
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
    // The -1 marks a date part not yet read, so a mask lacking the year, month or day fails the
    // range check below. Time parts start at 0, which makes midnight the default.
    int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0;
    std::size_t p = 0;
    // Stops at the next digit or at the end of the text, both counting as success; a letter on the
    // way is a failure.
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
        // The cap lets unseparated text be split, so 03022024 under DDMMYYYY reads as 3, 2 and
        // 2024. It also keeps value far from overflowing.
        std::size_t maxDigits = (el == "YYYY" || el == "RRRR") ? 4 : 2;
        std::size_t start = p;
        int value = 0;
        while (p < text.size() && p - start < maxDigits &&
               std::isdigit(static_cast<unsigned char>(text[p]))) {
            value = value * 10 + (text[p] - '0');
            ++p;
        }
        // skipSeparators stops at a digit or the end, so finding no digits here means the text has
        // run out.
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
    // Leftover text is an error. The month range must be settled here, before month - 1 is used as
    // an index into days. Hour, minute and second need no lower bound, being built from digits
    // alone.
    if (p != text.size() || year < 1 || month < 1 || month > 12 || day < 1 || hour > 23 ||
        minute > 59 || second > 59) {
        return std::nullopt;
    }
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2024 and 2000 are leap years, 1900 is not, so 29 February passes for the first two and is
    // refused for the last.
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

// Callers go on to dereference the optional they have just found empty, so they depend on this
// call not returning.
void Rewriter::fail(std::size_t offset, const std::string& what) const {
    raiseAt(text_, offset, what);
}

// Two names are looked up exactly as written, without the search path. Otherwise the first schema
// on the path holding names[0] wins. Further parts would be ignored, which is why rewriteDml
// rejects longer names beforehand; the list must not be empty.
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

// Overloads are told apart by argument count alone. nameKnown lets the caller distinguish a wrong
// number of arguments from a routine that does not exist at all.
std::optional<std::string> Rewriter::findRoutine(const std::vector<Name>& names, std::size_t argc,
                                                 bool& nameKnown) const {
    std::string full = joinNames(names, names.size());
    // The name as written comes first, then the same name under each schema of the search path, so
    // PKG.F is also tried as SCHEMA.PKG.F.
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
        // A name found without a matching argument count does not end the search; a later schema
        // may still supply the overload.
        auto overload = hit->second.find(static_cast<int>(argc));
        if (overload != hit->second.end()) {
            return overload->second;
        }
    }
    return std::nullopt;
}

// A qualified name must match as written, while a single name is found through the search path
// only, first schema first.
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

// The table is given by its full catalogue key, the form findTable returns. An unknown table and
// an unknown column both give Unknown.
ColumnKind Rewriter::catalogueKind(const std::string& table, const std::string& column) const {
    auto t = catalogue_.columns.find(table);
    if (t == catalogue_.columns.end()) {
        return ColumnKind::Unknown;
    }
    auto c = t->second.find(column);
    return c == t->second.end() ? ColumnKind::Unknown : kindOfType(c->second);
}

// Statements.

RewriteResult Rewriter::rewrite(Statement& st) {
    switch (st.kind) {
    case Statement::Kind::Select:
        return rewriteQuery(*st.select, nullptr);
    case Statement::Kind::Block:
        // Inner statements are rewritten in place, nested blocks by recursion. Their results are
        // dropped, and the block itself returns an empty one.
        for (auto& inner : st.body) {
            rewrite(*inner);
        }
        return {};
    case Statement::Kind::Call: {
        Expr& call = *st.call;
        std::size_t argc = call.args.size();
        // Call arguments have no table around them, so they are rewritten against a scope without
        // entries, before the call itself is resolved.
        Scope empty;
        for (auto& a : call.args) {
            a = expr(std::move(a), empty, false);
        }
        // The reference call must not be used past this point, because the node it refers to has
        // been handed over and may be replaced.
        st.call = routineCall(std::move(st.call), argc);
        return {};
    }
    case Statement::Kind::SetRole:
        return {};
    // Everything else is treated as DML and needs st.table set, since rewriteDml dereferences it
    // at once. A new statement kind without a table needs its own case above.
    default:
        rewriteDml(st);
        return {};
    }
}

// The target table is resolved first and becomes the one entry in scope; the expressions, and the
// date conversion that needs column kinds, rely on that entry.
void Rewriter::rewriteDml(Statement& st) {
    TableRef& t = *st.table;
    Scope scope;
    // Only the bare, unquoted name is special. A quoted or schema-qualified DUAL is looked up in
    // the catalogue like other tables.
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
        // The entry points into the catalogue's column map and does not copy it. If the catalogue
        // lists no columns for the table, columnsComplete is not set here and column kinds come
        // out as Unknown, so date texts are left alone.
        auto cols = catalogue_.columns.find(*full);
        if (cols != catalogue_.columns.end()) {
            e.tableColumns = &cols->second;
            e.columnsComplete = true;
        }
        t.emitAlias = e.alias;
        scope.entries.push_back(std::move(e));
    }
    auto targetKind = [&](const Name& column) { return scope.entries[0].kind(column.text); };
    // Acts on a plain string literal bound for a date column, and leaves other expressions
    // untouched. It runs after expr, so it sees the rewritten value: '03/02/2024' is stored as
    // 2024-02-03 00:00:00 and marked as a Date.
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
        // Inserted values cannot refer to columns of the target table, hence the empty scope
        // instead of the one built above.
        Scope none;
        if (st.select) {
            rewriteQuery(*st.select, nullptr);
        }
        for (std::size_t i = 0; i < st.values.size(); ++i) {
            st.values[i] = expr(std::move(st.values[i]), none, false);
            // The column list may be shorter than the values or absent; the check keeps the index
            // within it.
            if (i < st.columns.size()) {
                dateFromText(st.values[i], targetKind(st.columns[i]));
            }
        }
        return;
    }
    // Unlike inserted values, assigned values and the WHERE condition are rewritten with the
    // target in scope, so they can name its columns.
    for (Assignment& a : st.sets) {
        a.value = expr(std::move(a.value), scope, false);
        dateFromText(a.value, targetKind(a.column));
    }
    if (st.where) {
        st.where = expr(std::move(st.where), scope, false);
    }
}

} // namespace sql
