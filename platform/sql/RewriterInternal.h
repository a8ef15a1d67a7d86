#pragma once
// What the files of the rewrites share: the scopes names resolve in and the small helpers of
// the tree. Private to platform/sql.

#include "platform/sql/Rewriter.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sql {

struct Rewriter::Entry {
    std::string alias;    // what a qualifier matches
    std::string fullName; // "SCHEMA.NAME" of a table, matched when it has no alias of its own
    bool explicitAlias = false;
    ast::TableRef* ref = nullptr;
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

namespace rewrite {

std::string upperAscii(std::string s);
// SCHEMA.NAME, built in one allocation.
std::string qualified(const std::string& schema, const std::string& name);
std::string joinNames(const std::vector<ast::Name>& names, std::size_t count);
ColumnKind kindOfType(const std::string& type);
bool isComparison(const std::string& op);
ast::ExprPtr makeIntrinsic(ast::Intrinsic which, const ast::Expr& at);
// Oracle's name for an unnamed result column: its text upper-cased, blanks removed, quoted
// parts and literals kept as written.
std::string expressionName(std::string_view source);
// Splits a condition into its top-level AND terms, taking ownership.
void conjuncts(ast::ExprPtr e, std::vector<ast::ExprPtr>& out);
ast::ExprPtr andAll(std::vector<ast::ExprPtr> terms);

} // namespace rewrite
} // namespace sql
