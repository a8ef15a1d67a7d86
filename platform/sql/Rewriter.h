#pragma once
// Oracle semantics made explicit: names resolved through the catalogue, outer-join marks turned
// into joins, Oracle built-ins into engine-neutral intrinsics, date texts into dates. After this
// pass the tree holds nothing an emitter has to interpret the Oracle way.

#include "platform/sql/Ast.h"

#include <set>
#include <string_view>

namespace sql {

struct RewriteResult {
    std::vector<std::string> resultNames; // empty when a * hides the columns
    std::vector<ColumnKind> resultKinds;
    std::map<std::string, ColumnKind> kindsByName; // only where resultNames is empty
    // Result columns that can never be NULL: plain columns known NOT NULL from a table no
    // outer join can leave out.
    std::set<std::string> notNullNames;
};

class Rewriter {
public:
    Rewriter(std::string_view text, const Catalogue& catalogue)
        : text_(text), catalogue_(catalogue) {}

    // Rewrites one statement in place (a block's statements included). For a query, returns
    // what is known of its result columns.
    RewriteResult rewrite(ast::Statement& statement);

private:
    struct Entry;
    struct Scope;
    struct Builtin;
    // The code of a built-in's row for what the row cannot say; the arguments are rewritten
    // and their number checked.
    using Special = ast::ExprPtr (Rewriter::*)(ast::ExprPtr e, const Builtin& row);

    RewriteResult rewriteQuery(ast::Select& select, Scope* parent);
    void rewriteSelect(ast::Select& select, Scope* parent, RewriteResult& result);
    void addTable(ast::TableRef& ref, Scope& scope, Scope* parent);
    void rewriteJoinConditions(ast::TableRef& ref, Scope& scope);
    void outerJoins(ast::Select& select, Scope& scope);
    void notNullTerms(ast::Select& select, Scope& scope,
                      const std::vector<std::vector<const Entry*>>& starSources,
                      RewriteResult& result);
    void rewriteDml(ast::Statement& statement);

    ast::ExprPtr expr(ast::ExprPtr e, Scope& scope, bool marksAllowed);
    ast::ExprPtr column(ast::ExprPtr e, Scope& scope, bool marksAllowed);
    ast::ExprPtr function(ast::ExprPtr e, Scope& scope, bool marksAllowed);
    static const Builtin* findBuiltin(std::string_view name);
    ast::ExprPtr builtin(ast::ExprPtr e, const Builtin& row);
    ast::ExprPtr countCall(ast::ExprPtr e, const Builtin& row);
    ast::ExprPtr decodeCall(ast::ExprPtr e, const Builtin& row);
    ast::ExprPtr nvl2Call(ast::ExprPtr e, const Builtin& row);
    ast::ExprPtr roundCall(ast::ExprPtr e, const Builtin& row);
    ast::ExprPtr truncCall(ast::ExprPtr e, const Builtin& row);
    ast::ExprPtr toCharCall(ast::ExprPtr e, const Builtin& row);
    ast::ExprPtr toDateCall(ast::ExprPtr e, const Builtin& row);
    ast::ExprPtr trimCall(ast::ExprPtr e, const Builtin& row);
    ast::ExprPtr extractCall(ast::ExprPtr e, const Builtin& row);
    std::string formatOf(const ast::Expr& e, std::size_t i) const;
    void numberFromText(ast::Expr& e);
    void dateFromText(ast::Expr& e);
    void compareNumbers(ast::Expr& e);
    void rownumLimit(ast::Select& select);
    ast::ExprPtr routineCall(ast::ExprPtr e, std::size_t argc);
    ast::ExprPtr datesFromText(ast::ExprPtr e);
    void compareDates(ast::Expr& e);

    std::optional<std::string> findTable(const std::vector<ast::Name>& names) const;
    std::optional<std::string> findRoutine(const std::vector<ast::Name>& names, std::size_t argc,
                                           bool& nameKnown) const;
    std::optional<std::string> findSequence(const std::vector<ast::Name>& names) const;
    ColumnKind catalogueKind(const std::string& table, const std::string& column) const;

    [[noreturn]] void fail(std::size_t offset, const std::string& what) const;

    std::string_view text_;
    const Catalogue& catalogue_;
    int derivedCount_ = 0;
};

// Kind of an expression after the rewrites (Unknown where only the engine knows).
ColumnKind kindOf(const ast::Expr& e);

// Reads "DD/MM/YYYY" (optionally followed by " HH24:MI:SS") or the given Oracle date mask;
// returns "YYYY-MM-DD HH:MM:SS", or nothing when the text is not such a date.
std::optional<std::string> parseOracleDate(std::string_view text, std::string_view mask);

} // namespace sql
