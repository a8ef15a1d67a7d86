#pragma once
// The walk both engine emitters share: statements, clauses, joins, expressions, parameter
// markers and quoting are spelled alike on every engine the translator targets. An engine's
// emitter derives from EmitterBase and spells only what differs: its placeholders, NULL order,
// comma joins, type names, dates and the built-ins without an exact engine twin.

#include "platform/sql/Ast.h"
#include "platform/sql/Rewriter.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sql::emit {

// A name in double quotes, quotes inside doubled.
std::string quoteIdent(std::string_view name);
// A text literal in single quotes, quotes inside doubled.
std::string quoteText(std::string_view value);

class EmitterBase {
public:
    EmitterBase(const EmitterBase&) = delete;
    EmitterBase& operator=(const EmitterBase&) = delete;

    // One engine statement for a statement of a block (or the statement itself).
    EngineStatement statement(const ast::Statement& st, RewriteResult&& result);

    // Every engine statement of `statement`: one, or one per statement of a block. SET ROLE
    // calls the catalogue's SET_ROLE routine with both values bound.
    std::vector<EngineStatement> emitAll(const ast::Statement& statement, RewriteResult result,
                                         const Catalogue& catalogue);

protected:
    explicit EmitterBase(std::string_view text);
    virtual ~EmitterBase() = default;

    // --- what each engine spells its own way ---

    // The marker before a placeholder's number ('?' or '$').
    virtual char placeholderMark() const = 0;
    // A query that returns no row (the engine's spelling of false).
    virtual const char* noRowQuery() const = 0;
    // The NULLS clause, if any, after an ORDER BY term's direction.
    virtual void nullsOrder(const ast::OrderItem& o) = 0;
    // The separator of a comma join.
    virtual const char* commaJoin() const = 0;
    // The text Oracle makes of a date joined to text.
    virtual void dateAsText(const ast::Expr& e) = 0;
    // The schema the session functions are called in ("" or "pg_temp.").
    virtual const char* functionSchema() const = 0;
    // TO_CHAR of a number with a mask already checked.
    virtual void numberToChar(const ast::Expr& e) = 0;
    // A text the rewrites read as a date.
    virtual void dateLiteral(const ast::Expr& e) = 0;
    // The engine's name for Oracle's ROWID; nullptr where the engine takes Oracle's.
    virtual const char* rowAddress() const = 0;
    // The type a CAST of `kind` names (`type` is Oracle's).
    virtual const char* castType(ColumnKind kind, const std::string& type) const = 0;
    // What follows a LIKE that names no escape character ("" where the engine has none).
    virtual const char* defaultLikeEscape() const = 0;
    // A DECODE with searches that are not all constants, spelled without the session
    // function where the engine can; false leaves it to the function.
    virtual bool decodeInline(const ast::Expr& e) = 0;
    // The most search values of a DECODE through the session function.
    virtual std::size_t maxDecodeSearches() const = 0;
    // The built-ins spelled per engine: SUBSTR, LENGTH, ROUND, TRUNC, TO_CHAR of a date,
    // TO_DATE, TO_NUMBER, date arithmetic, division, MOD, SIGN, GREATEST/LEAST of several,
    // EXTRACT.
    virtual void engineIntrinsic(const ast::Expr& e) = 0;

    // The engine function that says whether a LIKE pattern holds three characters in a row
    // that are no wildcards; nullptr where the engine looks patterns up in its indexes by
    // itself (the catalogue's word indexes are then not used).
    virtual const char* likeTrigramFunction() const { return nullptr; }

    // The function an engine calls for a built-in that is one call on every engine.
    virtual const char* engineFunction(const ast::EngineCall& call) const = 0;
    // An argument such a function takes as a number.
    virtual void numberArgument(const ast::Expr& e);

    // An operand of +, -, * or unary minus, or of a numeric NVL: the engine's spelling where
    // its integer literals and untyped bound values would not be numbers of any size.
    virtual void arithmeticOperand(const ast::Expr& e);

    // --- shared pieces the engines use ---

    // Whether `e`, compared with `other`, is converted to a number first (Oracle's rule).
    static bool convertsToNumber(const ast::Expr& e, const ast::Expr& other);
    // `e` as an operand of a comparison, converted to a number when `toNumber`.
    void comparand(const ast::Expr& e, bool toNumber);

    void expr(const ast::Expr& e);
    void args(const ast::Expr& e, std::size_t from = 0);
    void call(const char* fn, const ast::Expr& e);
    // The text Oracle would make of a value when it joins it to text.
    void asText(const ast::Expr& e);
    // An operand between two texts; two operands between three: an engine's spelling of a
    // built-in reads as its template.
    void wrap(std::string_view before, const ast::Expr& a, std::string_view after);
    void wrap(std::string_view before, const ast::Expr& a, std::string_view mid, const ast::Expr& b,
              std::string_view after);
    // The WHEN/THEN pairs from `first` on, the ELSE and the end of a CASE.
    template <typename When> void caseArms(const ast::Expr& e, std::size_t first, When&& when) {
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
    [[noreturn]] void fail(const ast::Expr& e, const std::string& reason) const;

    std::string out_;

private:
    void ident(std::string_view name);
    void tableName(const ast::TableRef& t);
    void insert(const ast::Statement& st);
    void update(const ast::Statement& st);
    void query(const ast::Select& s);
    // `extraWhere` adds AND terms after the query's own condition; `beforeTable` emits what
    // goes in front of a table of the FROM list.
    void select(const ast::Select& s, const std::function<void()>& extraWhere = {},
                const std::function<void(const ast::TableRef&)>& beforeTable = {});

    // A LIKE of a query that a word index of the catalogue can answer, and the result
    // positions its ORDER BY names.
    struct WordIndexUse {
        const ast::Expr* pattern = nullptr;
        std::string alias;
        std::string index;
        std::string column;
        std::vector<std::size_t> orderPositions;
    };
    std::optional<WordIndexUse> wordIndexUse(const ast::Select& s);
    // The query twice, each half behind a test of the pattern the engine makes once before
    // reading: the rows the index names when the pattern has a trigram (the index read first,
    // row by row, so the first rows come at once however many match), else the query as
    // written; the ORDER BY over both by result positions.
    void indexedQuery(const ast::Select& s, const WordIndexUse& use);
    // The text `e` emits, with nothing emitted.
    std::string emitted(const ast::Expr& e);
    void tableRef(const ast::TableRef& t);
    void bind(const std::string& name);
    void numberMask(const ast::Expr& e);
    void intrinsic(const ast::Expr& e);
    void decode(const ast::Expr& e);
    void binary(const ast::Expr& e);
    void concat(const ast::Expr& e, std::size_t from, std::size_t to);
    void group(const std::string& op, const std::vector<const ast::Expr*>& terms, std::size_t from,
               std::size_t to);

    static constexpr std::size_t kFlatGroup = 32;

    std::string_view text_;
    // Every construct is emitted in a size proportional to its own text, so a translation
    // beyond this is a fault, not a statement to run.
    std::size_t limit_ = 0;
    std::vector<std::string> params_;
    const Catalogue* catalogue_ = nullptr;
};

} // namespace sql::emit
