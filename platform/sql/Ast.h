#pragma once
// Syntax tree of one Oracle-dialect statement. The parser builds it with names as written; the
// rewrites resolve names and replace Oracle-only constructs by engine-neutral nodes
// (Intrinsic, Routine, Join), so that each engine's emitter only chooses spelling.

#include "platform/sql/Translator.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sql::ast {

// An identifier as Oracle sees it: unquoted names are upper case, quoted names exact.
struct Name {
    std::string text;
    bool quoted = false;
    bool operator==(const Name& o) const { return text == o.text; }
};

struct Select;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
using SelectPtr = std::unique_ptr<Select>;

enum class ExprKind {
    Null,
    Number,
    String,
    Bind,
    Column,   // names = qualifier parts + column; outerMark for (+)
    Star,     // names = qualifier parts (empty for a bare *)
    Unary,    // op "-", "+", "NOT"
    Binary,   // op "AND", "OR", "=", "<>", "<", ">", "<=", ">=", "+", "-", "*", "/", "||"
    Function, // names = function name parts as written; args; distinct; star argument
    Case,     // args: [operand] when/then pairs [else]; see hasOperand/hasElse
    Cast,     // args[0]; text = target type as written, upper case
    Subquery, // scalar subquery
    Exists,
    InList,     // args[0] IN (args[1..]); negated
    InSubquery, // args[0] IN (select); negated
    Between,    // args[0] BETWEEN args[1] AND args[2]; negated
    Like,       // args[0] LIKE args[1] [ESCAPE args[2]]; negated
    IsNull,     // args[0] IS [NOT] NULL; negated
    // Produced by the rewrites:
    Routine,   // a server function: text = engine name; args
    Intrinsic, // an Oracle built-in with fixed meaning: intrinsic + args (+ text as a mask)
};

enum class Intrinsic {
    Coalesce, // NVL
    Concat,   // || with Oracle's NULL-as-empty rule
    Trim,
    LTrim,
    RTrim,
    Substr, // args: text, start[, length]
    Length,
    Replace,
    Abs,
    Round,        // args: number[, places]
    TruncNumber,  // args: number[, places]
    TruncDate,    // args: date; text = the unit (DD, MM, YYYY, Q, IW, HH, MI)
    TruncAny,     // args: a date or a number, told apart when the statement runs
    ToCharDate,   // args: date; text = mask
    ToCharNumber, // args: number; text = mask (empty: plain)
    ToCharAny,    // args: value of unknown kind, plain conversion
    ToDate,       // args: text; text = mask
    ToNumber,
    DateAddDays,  // args: date, days
    DateDiffDays, // args: date, date
    Divide,       // args: a, b (real division)
    NextVal,      // text = sequence's Oracle name, engine function in `engine`
    Count,        // args empty with star for COUNT(*)
    Sum,
    Max,
    Min,
    Avg,
    Mod,
    Sign,
    Nullif,
    Greatest,
    Least,
    Call,    // a built-in both engines spell as one function call: see `call`
    Extract, // args: date; text = YEAR, MONTH or DAY
};

// An Oracle built-in each engine spells as one call of a function of its own (an engine
// built-in or a session function), every argument passed once.
struct EngineCall {
    const char* sqlite;   // the SQLite function
    const char* postgres; // the PostgreSQL function, qualified when it is a session one
    // How each argument is passed: 'N' a number, 'I' a whole count (truncated), 'T' a text
    // (a number as Oracle prints it), 'D' a date; the last letter serves the arguments after.
    const char* args;
};

struct Expr {
    // A translation builds and drops a few hundred nodes: they are recycled per thread rather
    // than returned to the general allocator each time.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    ExprKind kind = ExprKind::Null;
    std::size_t offset = 0; // 0-based position of the node's first token (errors name it)
    std::string text;       // literal value, bind name, operator, cast type, mask...
    std::string engine;     // engine name of a routine or the NEXTVAL function
    std::vector<Name> names;
    std::vector<ExprPtr> args;
    SelectPtr select;
    Intrinsic intrinsic = Intrinsic::Coalesce;
    const EngineCall* call = nullptr; // Intrinsic::Call
    bool outerMark = false;
    bool negated = false;
    bool distinct = false;
    bool star = false;
    bool hasOperand = false;
    bool hasElse = false;
    bool nullSafe = false; // a CASE whose WHENs compare NULL-safe (DECODE)
    bool resolved = false; // a column whose qualifier the rewrites already settled
    // Filled by resolution: the scope entry a column belongs to (-1: unresolved) and how many
    // query levels out it lives (0: the query it appears in).
    int source = -1;
    int depth = 0;
    int height = 0; // length of the operator chain below a Binary node
    ColumnKind kindHint = ColumnKind::Unknown;
};

struct SelectItem {
    ExprPtr expr;
    // Where the item's text lies in the statement, for Oracle's name of an unnamed column.
    std::size_t sourceBegin = 0, sourceEnd = 0;
    std::optional<Name> alias;
    std::string resultName; // Oracle's name for the column, filled by the rewrites
    ColumnKind kind = ColumnKind::Unknown;
};

enum class JoinType { Inner, Left, Right, Full, Cross };

struct TableRef {
    enum class Kind { Table, Derived, Join, Dual } kind = Kind::Table;
    std::size_t offset = 0;
    std::vector<Name> names; // table name parts as written
    SelectPtr derived;
    std::optional<Name> alias;
    // Join
    JoinType joinType = JoinType::Inner;
    std::unique_ptr<TableRef> left, right;
    ExprPtr on;
    // Resolved
    std::string oracleName; // "SCHEMA.NAME"
    std::string engineName;
    std::string emitAlias;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
    std::optional<bool> nullsFirst;
    bool notNull = false; // the term can never be NULL: where NULLs sort does not matter
};

struct Select {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<std::unique_ptr<TableRef>> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    // A compound query: this select followed by (operator, select) pairs; the ORDER BY of
    // the whole is held by the first select.
    std::vector<std::pair<std::string, SelectPtr>> compound;
    std::vector<OrderItem> orderBy;
    // The most rows the query gives (ROWNUM <= n in its WHERE); null: no bound.
    ExprPtr limit;
    std::size_t offset = 0;
};

struct Assignment {
    Name column;
    ExprPtr value;
    std::size_t offset = 0;
};

struct Statement {
    enum class Kind { Select, Insert, Update, Delete, Call, Block, SetRole } kind = Kind::Select;
    std::size_t offset = 0;
    SelectPtr select;                // Select; Insert ... SELECT
    std::unique_ptr<TableRef> table; // Insert, Update, Delete
    std::vector<Name> columns;       // Insert
    std::vector<ExprPtr> values;     // Insert ... VALUES
    std::vector<Assignment> sets;    // Update
    ExprPtr where;                   // Update, Delete
    ExprPtr call;                    // Call: a Function or Column node naming the procedure
    std::vector<std::unique_ptr<Statement>> body; // Block
    std::string role, secret;                     // SetRole
};

using StatementPtr = std::unique_ptr<Statement>;

} // namespace sql::ast
