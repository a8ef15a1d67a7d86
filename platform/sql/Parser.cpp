/*
 * Turns the text of one SQL statement into a syntax tree by recursive descent. The text is lexed
 * in full first, then a cursor moves forward over the tokens, and each grammar rule is a method
 * that consumes its own tokens and returns the node it built. Precedence comes from the call
 * order: OR calls AND, then NOT, predicates, sums, products, signs and finally primaries. Choices
 * are made by looking a few tokens ahead, without backtracking over consumed ones. Nested rules
 * share one depth counter, which bounds the recursion, and any syntax error leaves as an SqlError
 * that carries a 1-based position.
 */
#include "platform/sql/Parser.h"

#include "platform/sql/Lexer.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

namespace sql {

// Lexes the rest of the statement again from `offset` to find the token to quote, so it works even
// after the parser has moved token texts into the tree. Lenient mode keeps a lexing error from
// replacing the error being reported. The offset moves on to the token found: for "a  b" and
// offset 1 the token is b at offset 3, reported as position 4. With nothing left to lex, the
// message says "end of statement".
void raiseAt(std::string_view text, std::size_t offset, const std::string& what) {
    std::string token = "end of statement";
    if (offset < text.size()) {
        std::vector<Token> rest = tokenize(text.substr(offset), /*lenient=*/true);
        if (!rest.empty() && rest.front().kind != TokenKind::End) {
            Token first = rest.front();
            token = tokenSource(text.substr(offset), first);
            offset += first.offset;
        }
    }
    throw SqlError("SQL error at position " + std::to_string(offset + 1) + " near \"" + token +
                       "\": " + what,
                   offset + 1, token);
}

namespace {

using namespace ast;

// Words that end an expression or a table reference, so they are never taken as an alias.
constexpr std::array kReserved = {
    "ALL",      "AND",   "AS",      "BETWEEN", "BY",        "CASE", "CONNECT", "CROSS",  "DELETE",
    "DISTINCT", "ELSE",  "END",     "ESCAPE",  "EXISTS",    "FOR",  "FROM",    "FULL",   "GROUP",
    "HAVING",   "IN",    "INNER",   "INSERT",  "INTERSECT", "INTO", "IS",      "JOIN",   "LEFT",
    "LIKE",     "MINUS", "NATURAL", "NOT",     "NULL",      "ON",   "OR",      "ORDER",  "OUTER",
    "PRIOR",    "RIGHT", "SELECT",  "SET",     "START",     "THEN", "UNION",   "UPDATE", "USING",
    "VALUES",   "WHEN",  "WHERE",   "WITH",
};

// The length test spares long names the hash lookup. Its limit is the length of INTERSECT, so a
// longer word added to kReserved needs a higher limit here, or it would never match.
bool reserved(const std::string& word) {
    static const std::unordered_set<std::string_view> words(kReserved.begin(), kReserved.end());
    return word.size() <= 9 && words.count(word) != 0; // no reserved word is longer
}

// Counts guarded rule calls, not parentheses: one pair around an expression costs two levels, one
// in orExpr and one in primary. In a top-level select list the query takes one level, so a literal
// inside 73 pairs reaches 1 + 2 * 74 = 149 and passes, while 74 pairs reach 151 and fail.
constexpr int kMaxDepth = 150;
// Limit on Binary::height as computed in binary(). A flat chain of n operands has height n - 1, so
// 1001 operands pass and 1002 fail.
constexpr int kMaxChain = 1000;
// Applies separately to each comma list in a FROM clause and to each chain of joins.
constexpr std::size_t kMaxTables = 250;

// Parses one statement and is then spent: the cursor does not go back, and name() empties the
// tokens it consumes. It keeps a view of the text, so the caller's buffer must outlive it.
class Parser {
public:
    // Reserved words are looked up once per token here, so later checks are a plain index and do
    // not depend on token texts that may have been moved away. Quoted identifiers get false, which
    // lets "SELECT" in quotes serve as a name. Text that cannot be lexed throws before any parsing
    // starts.
    explicit Parser(std::string_view text) : text_(text), toks_(tokenize(text)) {
        reserved_.reserve(toks_.size());
        for (const Token& t : toks_) {
            reserved_.push_back(t.kind == TokenKind::Identifier && reserved(t.text));
        }
    }

    StatementPtr statement() {
        StatementPtr st = topLevel();
        // One trailing semicolon is optional; a second one, like any other leftover token, is an
        // error.
        if (isOp(";")) {
            advance();
        }
        if (peek().kind != TokenKind::End) {
            fail("SQL command not properly ended");
        }
        return st;
    }

private:
    // ---- token helpers ----
    const Token& peek(std::size_t ahead = 0) const {
        // Looking past the end yields the last token, so callers may test two or three tokens
        // ahead without checking how many remain. This relies on the token list not being empty.
        std::size_t k = std::min(pos_ + ahead, toks_.size() - 1);
        return toks_[k];
    }
    // Returns the consumed token and stays put on the last one, so a loop that calls this must
    // test for End itself. The reference stays valid for the whole parse because toks_ does not
    // change size after construction.
    const Token& advance() {
        const Token& t = toks_[pos_];
        if (pos_ + 1 < toks_.size()) {
            ++pos_;
        }
        return t;
    }
    // Names and operators are compared as views: the parser asks these questions for nearly
    // every token, and a length check settles most of them.
    static bool same(const std::string& a, std::string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < b.size(); ++i) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }
    // Matches unquoted words only, and the lexer has upper-cased those, so `w` must be given in
    // upper case.
    bool isWord(std::string_view w, std::size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == TokenKind::Identifier && same(t.text, w);
    }
    bool isOp(std::string_view o, std::size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == TokenKind::Operator && same(t.text, o);
    }
    bool acceptWord(std::string_view w) {
        if (isWord(w)) {
            advance();
            return true;
        }
        return false;
    }
    bool acceptOp(std::string_view o) {
        if (isOp(o)) {
            advance();
            return true;
        }
        return false;
    }
    void expectWord(std::string_view w) {
        if (!acceptWord(w)) {
            fail("missing keyword " + std::string(w));
        }
    }
    void expectOp(std::string_view o, const char* what) {
        if (!acceptOp(o)) {
            fail(what);
        }
    }
    // Blames the next unconsumed token, so a rule has to call this before it advances past the
    // offending one.
    [[noreturn]] void fail(const std::string& what) const { raiseAt(text_, peek().offset, what); }

    // Holds one level of nesting for the life of a scope. If the constructor throws, the
    // destructor does not run and the count stays one too high, so a Parser is not to be resumed
    // after an error.
    struct DepthGuard {
        explicit DepthGuard(Parser& p) : p_(p) {
            if (++p_.depth_ > kMaxDepth) {
                p_.fail("statement nested too deeply");
            }
        }
        ~DepthGuard() { --p_.depth_; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
        Parser& p_;
    };

    // Clamps the index exactly as peek does, so both speak of the same token.
    bool isReserved(std::size_t ahead = 0) const {
        return reserved_[std::min(pos_ + ahead, toks_.size() - 1)];
    }
    bool isName(std::size_t ahead = 0) const {
        const Token& t = peek(ahead);
        return t.kind == TokenKind::QuotedIdentifier ||
               (t.kind == TokenKind::Identifier && !isReserved(ahead));
    }
    // A consumed token is never read again for its text (errors re-read the statement), so
    // its text moves into the name.
    Name name(const char* what) {
        // The reference is taken before advance() and the text is moved out after it. Whoever
        // holds a reference to the same token may still use its kind, offset and length, but no
        // longer its text.
        Token& t = toks_[pos_];
        if (t.kind == TokenKind::QuotedIdentifier) {
            advance();
            return Name{std::move(t.text), true};
        }
        if (t.kind == TokenKind::Identifier && !isReserved()) {
            advance();
            return Name{std::move(t.text), false};
        }
        fail(what);
    }

    // Takes only the offset from the token; callers fill in the text. Rules that start with a left
    // operand later overwrite the offset with that operand's, so the node begins where its source
    // begins.
    ExprPtr node(ExprKind kind, const Token& at) const {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->offset = at.offset;
        return e;
    }

    // ---- statements ----
    StatementPtr topLevel() {
        const Token& t = peek();
        // An opening parenthesis can start a statement only as a parenthesised query. SET needs
        // ROLE right after it to be recognised here.
        if (isWord("SELECT") || isOp("(")) {
            auto st = std::make_unique<Statement>();
            st->kind = Statement::Kind::Select;
            st->offset = t.offset;
            st->select = query();
            return st;
        }
        if (isWord("BEGIN")) {
            return block();
        }
        if (isWord("SET") && isWord("ROLE", 1)) {
            return setRole();
        }
        return dml(/*inBlock=*/false);
    }

    // Shared by the top level and by blocks. A leading name is read as a procedure call only
    // inside a block, and a bare SELECT there gets its own message because a block cannot return
    // rows that way.
    StatementPtr dml(bool inBlock) {
        if (isWord("INSERT")) {
            return insert();
        }
        if (isWord("UPDATE")) {
            return update();
        }
        if (isWord("DELETE")) {
            return remove();
        }
        if (inBlock && isWord("SELECT")) {
            fail("an INTO clause is expected in this SELECT statement");
        }
        if (inBlock && isName()) {
            return call();
        }
        fail("invalid SQL statement");
    }

    StatementPtr block() {
        auto st = std::make_unique<Statement>();
        st->kind = Statement::Kind::Block;
        st->offset = peek().offset;
        expectWord("BEGIN");
        while (!isWord("END")) {
            // Gives unfinished input a message about the block instead of the general one from
            // dml().
            if (peek().kind == TokenKind::End) {
                fail("missing END of block");
            }
            if (acceptOp(";")) {
                continue; // an empty statement, as in "BEGIN ; END;"
            }
            StatementPtr inner;
            if (isWord("BEGIN")) {
                // Only nested blocks take a level; the outermost BEGIN costs none.
                DepthGuard guard(*this);
                inner = block();
            } else {
                inner = dml(/*inBlock=*/true);
            }
            st->body.push_back(std::move(inner));
            expectOp(";", "missing ; after a statement of the block");
        }
        // The semicolon after END is left unread: statement() takes it for the outermost block,
        // and the expectOp of the enclosing loop takes it for a nested one.
        advance(); // END
        // Stray semicolons add nothing to the body, so a block made only of them is refused as
        // well.
        if (st->body.empty()) {
            fail("a block needs at least one statement");
        }
        return st;
    }

    // "pkg.run(1, 2)" becomes a Function node with names PKG and RUN and two arguments. "run()" is
    // a Function without arguments, while a bare "run" becomes a Column node, so later stages must
    // accept both kinds in `call`.
    StatementPtr call() {
        auto st = std::make_unique<Statement>();
        st->kind = Statement::Kind::Call;
        st->offset = peek().offset;
        const Token& at = peek();
        auto fn = node(ExprKind::Function, at);
        fn->names.push_back(name("missing procedure name"));
        while (acceptOp(".")) {
            fn->names.push_back(name("missing name after ."));
        }
        if (acceptOp("(")) {
            if (!isOp(")")) {
                do {
                    fn->args.push_back(expression());
                } while (acceptOp(","));
            }
            expectOp(")", "missing right parenthesis");
        } else {
            fn->kind = ExprKind::Column; // no parentheses: resolved as a call later
        }
        st->call = std::move(fn);
        return st;
    }

    StatementPtr setRole() {
        auto st = std::make_unique<Statement>();
        st->kind = Statement::Kind::SetRole;
        st->offset = peek().offset;
        advance();
        advance(); // SET ROLE
        st->role = name("missing role name").text;
        expectWord("IDENTIFIED");
        expectWord("BY");
        const Token& secret = peek();
        // Thrown directly rather than through fail(), which would quote the token in the message.
        // The token field of the error is left empty for the same reason.
        if (secret.kind != TokenKind::Identifier && secret.kind != TokenKind::QuotedIdentifier) {
            // The token is the password: name the place, never the text.
            throw SqlError("SQL error at position " + std::to_string(secret.offset + 1) +
                               ": missing or invalid password",
                           secret.offset + 1, "");
        }
        // The lexer upper-cases unquoted identifiers, which would change the password, so its
        // spelling is cut from the statement: for aBc the token holds ABC but the secret is aBc. A
        // quoted password already has its exact text, without the quotes.
        st->secret = secret.kind == TokenKind::Identifier
                         ? std::string(text_.substr(secret.offset, secret.length))
                         : secret.text;
        advance();
        if (isOp(";")) {
            advance();
        }
        if (peek().kind != TokenKind::End) {
            fail("SQL command not properly ended");
        }
        return st;
    }

    // Reads the target of INSERT, UPDATE and DELETE. The words that may follow it, such as SET,
    // VALUES, SELECT and WHERE, are reserved, so they are not mistaken for an alias.
    std::unique_ptr<TableRef> dmlTable() {
        auto t = std::make_unique<TableRef>();
        t->offset = peek().offset;
        t->names.push_back(name("invalid table name"));
        while (acceptOp(".")) {
            t->names.push_back(name("invalid table name"));
        }
        if (isName() && !isWord("SET")) {
            t->alias = name("invalid alias");
        }
        return t;
    }

    StatementPtr insert() {
        auto st = std::make_unique<Statement>();
        st->kind = Statement::Kind::Insert;
        st->offset = peek().offset;
        advance();
        expectWord("INTO");
        st->table = dmlTable();
        if (acceptOp("(")) {
            do {
                st->columns.push_back(name("invalid column name"));
            } while (acceptOp(","));
            expectOp(")", "missing right parenthesis");
        }
        if (acceptWord("VALUES")) {
            expectOp("(", "missing left parenthesis");
            do {
                st->values.push_back(expression());
            } while (acceptOp(","));
            expectOp(")", "missing right parenthesis");
            // Checked only when a column list is given; without one, the parser cannot know how
            // many columns the table has. "(a, b) VALUES (1)" compares 2 with 1 and gives "not
            // enough values". The error points at INSERT, since no single token is at fault.
            if (!st->columns.empty() && st->columns.size() != st->values.size()) {
                raiseAt(text_, st->offset,
                        st->columns.size() > st->values.size() ? "not enough values"
                                                               : "too many values");
            }
        } else if (isWord("SELECT") || isOp("(")) {
            st->select = query();
        } else {
            fail("missing VALUES keyword");
        }
        return st;
    }

    StatementPtr update() {
        auto st = std::make_unique<Statement>();
        st->kind = Statement::Kind::Update;
        st->offset = peek().offset;
        advance();
        st->table = dmlTable();
        expectWord("SET");
        do {
            Assignment a;
            a.offset = peek().offset;
            // Every dot replaces the name read before it, so for "t.name" only NAME is kept and
            // the qualifier is dropped.
            Name first = name("invalid column name");
            // "alias.column" on the left names the column of the updated table.
            while (acceptOp(".")) {
                first = name("invalid column name");
            }
            a.column = first;
            expectOp("=", "missing equal sign");
            a.value = expression();
            st->sets.push_back(std::move(a));
        } while (acceptOp(","));
        if (acceptWord("WHERE")) {
            st->where = condition();
        }
        return st;
    }

    StatementPtr remove() {
        auto st = std::make_unique<Statement>();
        st->kind = Statement::Kind::Delete;
        st->offset = peek().offset;
        advance();
        // FROM is optional after DELETE, so the result is ignored on purpose.
        acceptWord("FROM");
        st->table = dmlTable();
        if (acceptWord("WHERE")) {
            st->where = condition();
        }
        return st;
    }

    // ---- queries ----
    SelectPtr query() {
        // Set operators are kept as a flat list on the first SELECT, in written order: "a UNION b
        // MINUS c" gives a with the pairs (UNION, b) and (MINUS, c). A trailing ORDER BY is also
        // stored on the first SELECT but belongs to the whole result.
        DepthGuard guard(*this);
        SelectPtr first = queryTerm();
        while (isWord("UNION") || isWord("INTERSECT") || isWord("MINUS")) {
            std::string op = advance().text;
            if (op == "UNION" && acceptWord("ALL")) {
                op = "UNION ALL";
            }
            first->compound.emplace_back(op, queryTerm());
        }
        if (isWord("ORDER")) {
            if (!first->orderBy.empty()) {
                fail("SQL command not properly ended");
            }
            orderBy(*first);
        }
        return first;
    }

    // A SELECT or a parenthesised query (which may carry its own ORDER BY).
    SelectPtr queryTerm() {
        if (acceptOp("(")) {
            SelectPtr inner = query();
            expectOp(")", "missing right parenthesis");
            // A query with its own set operators or ORDER BY cannot be returned bare, because
            // query() would hang the outer operators and ordering on the same Select and the two
            // levels would run together. In "(a ORDER BY x) UNION b" the wrapper receives the
            // UNION and the inner ordering stays inside. A plain SELECT needs no wrapper, and its
            // parentheses leave no trace.
            if (!inner->compound.empty() || !inner->orderBy.empty()) {
                // Keep it whole: wrap it as a derived table of a plain SELECT *.
                auto wrap = std::make_unique<Select>();
                wrap->offset = inner->offset;
                SelectItem all;
                all.expr = std::make_unique<Expr>();
                all.expr->kind = ExprKind::Star;
                wrap->items.push_back(std::move(all));
                auto ref = std::make_unique<TableRef>();
                ref->kind = TableRef::Kind::Derived;
                ref->offset = inner->offset;
                ref->derived = std::move(inner);
                wrap->from.push_back(std::move(ref));
                return wrap;
            }
            return inner;
        }
        return select();
    }

    // Clauses are accepted in this fixed order and FROM is mandatory. ORDER BY is left for
    // query(), because after a set operator it applies to the combined rows and not to the last
    // SELECT.
    SelectPtr select() {
        auto s = std::make_unique<Select>();
        s->offset = peek().offset;
        expectWord("SELECT");
        s->items.reserve(16);
        if (acceptWord("DISTINCT") || acceptWord("UNIQUE")) {
            s->distinct = true;
        } else {
            acceptWord("ALL");
        }
        do {
            s->items.push_back(selectItem());
        } while (acceptOp(","));
        expectWord("FROM");
        do {
            // Tested before the next table is read, so 250 entries pass and the 251st is refused.
            if (s->from.size() == kMaxTables) {
                fail("too many tables in the FROM clause");
            }
            s->from.push_back(tableRef());
        } while (acceptOp(","));
        if (acceptWord("WHERE")) {
            s->where = condition();
        }
        if (isWord("GROUP")) {
            advance();
            expectWord("BY");
            do {
                s->groupBy.push_back(expression());
            } while (acceptOp(","));
        }
        if (acceptWord("HAVING")) {
            s->having = condition();
        }
        // Caught here so the user learns which feature is missing, rather than getting a general
        // complaint about the end of the command.
        if (isWord("CONNECT") || isWord("START")) {
            fail("hierarchical queries are not supported");
        }
        if (isWord("FOR") && isWord("UPDATE", 1)) {
            fail("FOR UPDATE is not supported");
        }
        return s;
    }

    // Expects the cursor on ORDER, which the caller has checked. Without a NULLS clause nullsFirst
    // keeps its default, so only FIRST or LAST sets it.
    void orderBy(Select& s) {
        advance();
        expectWord("BY");
        do {
            OrderItem item;
            item.expr = expression();
            if (acceptWord("DESC")) {
                item.descending = true;
            } else {
                acceptWord("ASC");
            }
            if (acceptWord("NULLS")) {
                if (acceptWord("FIRST")) {
                    item.nullsFirst = true;
                } else {
                    expectWord("LAST");
                    item.nullsFirst = false;
                }
            }
            s.orderBy.push_back(std::move(item));
        } while (acceptOp(","));
    }

    SelectItem selectItem() {
        SelectItem item;
        const Token& at = peek();
        if (isOp("*")) {
            advance();
            item.expr = node(ExprKind::Star, at);
            return item;
        }
        // qualifier.* (one or two levels)
        if (isName() && isOp(".", 1)) {
            // Looks ahead before consuming anything, because "s.t.*" and "s.t.c" begin alike. `k`
            // steps over name and dot pairs: for "s.t.*" it goes from 0 to 2, finds the star at 4,
            // and the inner loop then consumes both names with their dots. For "s.t.c" it stops at
            // c with the cursor unmoved, and expression() reads the path from its start.
            std::size_t k = 0;
            std::vector<Name> parts;
            while (peek(k).kind == TokenKind::Identifier ||
                   peek(k).kind == TokenKind::QuotedIdentifier) {
                if (!isOp(".", k + 1)) {
                    break;
                }
                if (peek(k + 2).kind == TokenKind::Operator && peek(k + 2).text == "*") {
                    for (std::size_t j = 0; j <= k; j += 2) {
                        parts.push_back(name("invalid name"));
                        advance(); // the dot
                    }
                    advance(); // *
                    item.expr = node(ExprKind::Star, at);
                    item.expr->names = std::move(parts);
                    return item;
                }
                k += 2;
            }
        }
        item.expr = expression();
        // The last token of the expression, taken before the alias is read so that the alias stays
        // out of the source range. The end is exclusive: in "SELECT a + b total" the range is 7 to
        // 12, which covers "a + b". The index cannot underflow, as expression() has consumed at
        // least one token.
        const Token& last = toks_[pos_ - 1];
        item.sourceBegin = at.offset;
        item.sourceEnd = last.offset + last.length;
        if (acceptWord("AS")) {
            item.alias = name("missing or invalid column alias");
        } else if (isName()) {
            // Without AS, a reserved word such as FROM is not an alias and ends the item.
            item.alias = name("invalid alias");
        }
        return item;
    }

    // Builds joins from left to right: "a JOIN b ON p LEFT JOIN c ON q" becomes a Left join whose
    // left side is the join of a and b. Each pass makes the tree so far the left child of the new
    // join.
    std::unique_ptr<TableRef> tableRef() {
        DepthGuard guard(*this);
        std::unique_ptr<TableRef> left = tablePrimary();
        for (std::size_t joins = 0;; ++joins) {
            // A loop adds no parser depth, yet each join makes the tree one level deeper, so the
            // chain needs its own limit. 249 joins, which is 250 tables, pass; the check fails
            // after the 250th join.
            if (joins == kMaxTables) {
                fail("too many tables in the FROM clause");
            }
            JoinType type;
            const Token& at = peek();
            if (isWord("JOIN") || isWord("INNER")) {
                acceptWord("INNER");
                type = JoinType::Inner;
            } else if (isWord("LEFT") || isWord("RIGHT") || isWord("FULL")) {
                type = isWord("LEFT") ? JoinType::Left
                                      : (isWord("RIGHT") ? JoinType::Right : JoinType::Full);
                advance();
                acceptWord("OUTER");
            } else if (isWord("CROSS")) {
                advance();
                type = JoinType::Cross;
            } else {
                break;
            }
            expectWord("JOIN");
            auto join = std::make_unique<TableRef>();
            join->kind = TableRef::Kind::Join;
            join->offset = at.offset;
            join->joinType = type;
            join->left = std::move(left);
            join->right = tablePrimary();
            // CROSS JOIN takes no condition; every other type must have ON.
            if (type != JoinType::Cross) {
                expectWord("ON");
                join->on = condition();
            }
            left = std::move(join);
        }
        return left;
    }

    std::unique_ptr<TableRef> tablePrimary() {
        auto t = std::make_unique<TableRef>();
        const Token& at = peek();
        t->offset = at.offset;
        if (acceptOp("(")) {
            // After "(", a SELECT or a further "(" is read as a query, anything else as a join.
            if (isWord("SELECT") || isOp("(")) {
                t->kind = TableRef::Kind::Derived;
                t->derived = query();
                expectOp(")", "missing right parenthesis");
            } else {
                // A parenthesised join.
                DepthGuard guard(*this);
                t = tableRef();
                expectOp(")", "missing right parenthesis");
                // Returns the inner tree itself, without a node for the parentheses and without
                // looking for an alias, unlike a derived table.
                return t;
            }
        } else {
            t->names.push_back(name("invalid table name"));
            while (acceptOp(".")) {
                t->names.push_back(name("invalid table name"));
            }
            // At most two parts, as in "schema.table". The error is placed at the first part
            // rather than at the token after the name.
            if (t->names.size() > 2) {
                raiseAt(text_, t->offset, "invalid table name");
            }
            if (isOp("@")) {
                fail("database links are not supported");
            }
        }
        if (acceptWord("AS") || isName()) {
            t->alias = name("invalid table alias");
        }
        return t;
    }

    // ---- expressions ----
    ExprPtr condition() { return orExpr(); }
    // Conditions and values share one entry point, so the parser accepts a comparison wherever a
    // value may stand and does not tell the two apart.
    ExprPtr expression() { return orExpr(); }

    ExprPtr binary(ExprPtr l, const Token& at, std::string op, ExprPtr r) {
        // Operator chains are built by loops, not recursion, but every later stage walks them
        // recursively: bound their length as nesting is bounded.
        int height = 1 + std::max(l->kind == ExprKind::Binary ? l->height : 0,
                                  r->kind == ExprKind::Binary ? r->height : 0);
        if (height > kMaxChain) {
            raiseAt(text_, at.offset, "expression too long");
        }
        auto e = node(ExprKind::Binary, at);
        e->height = height;
        e->args.reserve(2);
        e->text = std::move(op);
        // Must come before the move of `l`, which leaves the pointer null.
        e->offset = l->offset;
        e->args.push_back(std::move(l));
        e->args.push_back(std::move(r));
        return e;
    }

    // Each nested expression passes through here, so this is where it takes its level. AND binds
    // tighter because it is parsed one call further down: "a OR b AND c" becomes OR(a, AND(b, c)).
    ExprPtr orExpr() {
        DepthGuard guard(*this);
        ExprPtr l = andExpr();
        while (isWord("OR")) {
            const Token& at = advance();
            l = binary(std::move(l), at, "OR", andExpr());
        }
        return l;
    }

    ExprPtr andExpr() {
        ExprPtr l = notExpr();
        while (isWord("AND")) {
            const Token& at = advance();
            l = binary(std::move(l), at, "AND", notExpr());
        }
        return l;
    }

    // NOT applies to the whole predicate after it, so "NOT a = b" is NOT(a = b). The guard covers
    // repeated NOTs, which recurse without passing through orExpr.
    ExprPtr notExpr() {
        if (isWord("NOT")) {
            DepthGuard guard(*this);
            const Token& at = advance();
            auto e = node(ExprKind::Unary, at);
            e->text = "NOT";
            e->args.push_back(notExpr());
            return e;
        }
        return predicate();
    }

    // Handles at most one comparison or test per call. In "a = b = c" the second "=" is left for
    // the caller, which has no use for it, and the statement fails there.
    ExprPtr predicate() {
        if (isWord("EXISTS")) {
            const Token& at = advance();
            auto e = node(ExprKind::Exists, at);
            expectOp("(", "missing left parenthesis");
            e->select = query();
            expectOp(")", "missing right parenthesis");
            return e;
        }
        ExprPtr l = additive();
        const Token& at = peek();
        static constexpr std::array<std::string_view, 8> cmp = {
            "=", "<>", "!=", "^=", "<", ">", "<=", ">="};
        // The order of the operators does not matter, because whole tokens are compared: "<" does
        // not match "<=".
        for (std::string_view op : cmp) {
            if (isOp(op)) {
                advance();
                if (isWord("ANY") || isWord("SOME") || isWord("ALL")) {
                    fail("ANY, SOME and ALL comparisons are not supported");
                }
                std::string o(op);
                // The three spellings of "not equal" become one, so later stages test only for
                // "<>".
                if (o == "!=" || o == "^=") {
                    o = "<>";
                }
                return binary(std::move(l), at, o, additive());
            }
        }
        bool negated = false;
        // NOT is consumed only when the next word shows that it belongs to this predicate.
        if (isWord("NOT") && (isWord("IN", 1) || isWord("LIKE", 1) || isWord("BETWEEN", 1))) {
            advance();
            negated = true;
        }
        if (acceptWord("IN")) {
            expectOp("(", "missing left parenthesis");
            ExprPtr e;
            if (isWord("SELECT") || (isOp("(") && isWord("SELECT", 1))) {
                e = node(ExprKind::InSubquery, at);
                e->select = query();
            } else {
                e = node(ExprKind::InList, at);
                // Reserves slot 0 for the tested value, which is moved in once its offset has been
                // read. "x IN (1, 2)" ends with the arguments x, 1, 2; the subquery form holds
                // only x there and keeps the query in `select`.
                e->args.push_back(nullptr);
                do {
                    e->args.push_back(expression());
                } while (acceptOp(","));
            }
            expectOp(")", "missing right parenthesis");
            e->offset = l->offset;
            if (e->kind == ExprKind::InList) {
                e->args[0] = std::move(l);
            } else {
                e->args.push_back(std::move(l));
            }
            e->negated = negated;
            return e;
        }
        if (acceptWord("LIKE")) {
            auto e = node(ExprKind::Like, at);
            e->offset = l->offset;
            e->args.push_back(std::move(l));
            // The arguments are value, pattern and, with ESCAPE, the escape character, so a count
            // of 3 tells that one was given.
            e->args.push_back(additive());
            if (acceptWord("ESCAPE")) {
                e->args.push_back(additive());
            }
            e->negated = negated;
            return e;
        }
        if (acceptWord("BETWEEN")) {
            auto e = node(ExprKind::Between, at);
            e->offset = l->offset;
            e->args.push_back(std::move(l));
            // The bounds are read as sums, not as full expressions, because expression() would
            // swallow the AND between them. In "a BETWEEN 1 AND 2 AND b = 3" the first AND belongs
            // here and the second goes back to andExpr.
            e->args.push_back(additive());
            expectWord("AND");
            e->args.push_back(additive());
            e->negated = negated;
            return e;
        }
        if (negated) {
            fail("missing IN, LIKE or BETWEEN");
        }
        if (acceptWord("IS")) {
            auto e = node(ExprKind::IsNull, at);
            e->offset = l->offset;
            e->negated = acceptWord("NOT");
            expectWord("NULL");
            e->args.push_back(std::move(l));
            return e;
        }
        return l;
    }

    // "+", "-" and "||" share one level and group to the left: "1 + 2 || 'x'" is (1 + 2) || 'x',
    // and "a - b - c" is (a - b) - c.
    ExprPtr additive() {
        ExprPtr l = multiplicative();
        while (isOp("+") || isOp("-") || isOp("||")) {
            const Token& at = advance();
            l = binary(std::move(l), at, at.text, multiplicative());
        }
        return l;
    }

    ExprPtr multiplicative() {
        ExprPtr l = unary();
        while (isOp("*") || isOp("/")) {
            const Token& at = advance();
            l = binary(std::move(l), at, at.text, unary());
        }
        return l;
    }

    // A sign binds tighter than "*", so "-a * b" is (-a) * b. A negative number is a Unary node
    // over a Number, not a single literal.
    ExprPtr unary() {
        if (isOp("-") || isOp("+")) {
            DepthGuard guard(*this);
            const Token& at = advance();
            auto e = node(ExprKind::Unary, at);
            e->text = at.text;
            e->args.push_back(unary());
            return e;
        }
        return primary();
    }

    ExprPtr primary() {
        DepthGuard guard(*this);
        const Token& at = peek();
        switch (at.kind) {
        case TokenKind::Number: {
            advance();
            auto e = node(ExprKind::Number, at);
            e->text = at.text;
            return e;
        }
        case TokenKind::String: {
            advance();
            auto e = node(ExprKind::String, at);
            e->text = at.text;
            return e;
        }
        case TokenKind::Bind: {
            advance();
            auto e = node(ExprKind::Bind, at);
            e->text = at.text;
            return e;
        }
        case TokenKind::Operator:
            if (at.text == "(") {
                advance();
                ExprPtr e;
                // Tells a scalar subquery from plain grouping. Grouping returns the inner node as
                // it is, so the tree's shape alone carries the parentheses, and the node's offset
                // is that of the inner expression.
                if (isWord("SELECT") || (isOp("(") && isWord("SELECT", 1))) {
                    e = node(ExprKind::Subquery, at);
                    e->select = query();
                } else {
                    e = expression();
                }
                expectOp(")", "missing right parenthesis");
                return e;
            }
            fail("missing expression");
        case TokenKind::QuotedIdentifier:
        case TokenKind::Identifier:
            break;
        default:
            fail("missing expression");
        }
        if (isWord("NULL")) {
            advance();
            return node(ExprKind::Null, at);
        }
        if (isWord("CASE")) {
            return caseExpr();
        }
        // CAST, TRIM and EXTRACT are not reserved, so they get their special syntax only before
        // "(" and otherwise remain usable as column names.
        if (isWord("CAST") && isOp("(", 1)) {
            return castExpr();
        }
        if (isWord("TRIM") && isOp("(", 1)) {
            return trimExpr();
        }
        if (isWord("EXTRACT") && isOp("(", 1)) {
            return extractExpr();
        }
        // Has to follow the tests for NULL and CASE, which are reserved words themselves but do
        // start an expression.
        if (at.kind == TokenKind::Identifier && isReserved()) {
            fail("missing expression");
        }
        // A name path: column, qualified column, function or package function.
        auto e = node(ExprKind::Column, at);
        e->names.reserve(isOp(".", 1) ? 3 : 1);
        e->names.push_back(name("invalid identifier"));
        while (isOp(".")) {
            advance();
            e->names.push_back(name("invalid identifier"));
        }
        // Parentheses after the path turn the Column into a Function. "COUNT(*)" sets `star` and
        // has no arguments, which keeps it distinct from an empty "F()".
        if (isOp("(")) {
            advance();
            e->kind = ExprKind::Function;
            if (acceptOp("*")) {
                e->star = true;
            } else if (!isOp(")")) {
                if (acceptWord("DISTINCT")) {
                    e->distinct = true;
                } else {
                    acceptWord("ALL");
                }
                do {
                    e->args.push_back(expression());
                } while (acceptOp(","));
            }
            expectOp(")", "missing right parenthesis");
        }
        if (peek().kind == TokenKind::OuterMark) {
            if (e->kind != ExprKind::Column) {
                fail("outer join operator (+) not allowed here");
            }
            advance();
            e->outerMark = true;
        }
        return e;
    }

    // All parts go into one flat list: operand if any, then WHEN and THEN pairs, then ELSE if any.
    // "CASE x WHEN 1 THEN 'a' ELSE 'b' END" gives x, 1, 'a', 'b', and the two flags are needed to
    // tell the ends from the pairs: (4 - 1 - 1) / 2 is one pair.
    ExprPtr caseExpr() {
        const Token& at = advance();
        auto e = node(ExprKind::Case, at);
        if (!isWord("WHEN")) {
            e->hasOperand = true;
            e->args.push_back(expression());
        }
        if (!isWord("WHEN")) {
            fail("missing WHEN");
        }
        while (acceptWord("WHEN")) {
            e->args.push_back(condition());
            expectWord("THEN");
            e->args.push_back(expression());
        }
        if (acceptWord("ELSE")) {
            e->hasElse = true;
            e->args.push_back(expression());
        }
        expectWord("END");
        return e;
    }

    // TRIM([[LEADING | TRAILING | BOTH] [character] FROM] source): a Function TRIM whose
    // args are the source and the character, its text the side ("" for TRIM(source)).
    ExprPtr trimExpr() {
        const Token& at = peek();
        auto e = node(ExprKind::Function, at);
        e->names.push_back(name("invalid identifier"));
        advance(); // (
        for (const char* side : {"LEADING", "TRAILING", "BOTH"}) {
            // The side words are not reserved, so the next token decides: in "TRIM(both)" or
            // "TRIM(both.c)" the word is a column, in "TRIM(BOTH FROM x)" it is the side.
            if (isWord(side) && !isOp(")", 1) && !isOp(",", 1) && !isOp("||", 1) && !isOp(".", 1)) {
                advance();
                e->text = side;
            }
        }
        if (!e->text.empty() && acceptWord("FROM")) {
            e->args.push_back(expression());
        } else {
            ExprPtr first = expression();
            if (acceptWord("FROM")) {
                // A character without a side means both sides. The source goes first although it
                // is written last: "TRIM('0' FROM x)" gives the arguments x, '0' and the text
                // BOTH.
                e->text = e->text.empty() ? "BOTH" : e->text;
                e->args.push_back(expression());
                e->args.push_back(std::move(first));
            } else if (!e->text.empty()) {
                fail("missing keyword FROM");
            } else {
                e->args.push_back(std::move(first));
            }
        }
        expectOp(")", "missing right parenthesis");
        return e;
    }

    // EXTRACT(field FROM source): a Function EXTRACT whose text is the field.
    ExprPtr extractExpr() {
        const Token& at = peek();
        auto e = node(ExprKind::Function, at);
        e->names.push_back(name("invalid identifier"));
        advance(); // (
        const Token& field = peek();
        // Any unquoted word passes as the field; whether it is a known one is not decided here.
        // "EXTRACT(YEAR FROM d)" gives the text YEAR and the argument d.
        if (field.kind != TokenKind::Identifier) {
            fail("invalid extract field for extract source");
        }
        e->text = field.text;
        advance();
        expectWord("FROM");
        e->args.push_back(expression());
        expectOp(")", "missing right parenthesis");
        return e;
    }

    ExprPtr castExpr() {
        const Token& at = advance();
        auto e = node(ExprKind::Cast, at);
        advance(); // (
        e->args.push_back(expression());
        expectWord("AS");
        const Token& type = peek();
        if (type.kind != TokenKind::Identifier) {
            fail("invalid datatype");
        }
        advance();
        e->text = type.text;
        // Length and precision are skipped, not stored: "CAST(x AS NUMBER(10,2))" keeps only
        // NUMBER in the text.
        if (acceptOp("(")) {
            while (!isOp(")")) {
                // Needed to end the loop, since advance() does not move beyond the last token.
                if (peek().kind == TokenKind::End) {
                    fail("missing right parenthesis");
                }
                advance();
            }
            advance();
        }
        expectOp(")", "missing right parenthesis");
        return e;
    }

    std::string_view text_;
    // Not resized after construction; the rules hold references into it across many calls.
    std::vector<Token> toks_;
    // One flag per entry of toks_, at the same index.
    std::vector<bool> reserved_;
    std::size_t pos_ = 0;
    // Shared by blocks, queries, table references and expressions, so mixed nesting counts towards
    // one limit.
    int depth_ = 0;
};

} // namespace

// Creates a new Parser per call, so no state carries over from one statement to the next. Offsets
// in the returned tree refer to `text`, so a caller needs the same text to turn them back into
// source.
ast::StatementPtr parseStatement(std::string_view text) {
    Parser p(text);
    return p.statement();
}

} // namespace sql
