/*
 * Checks how SQL text is cut into tokens and how bind parameter names are collected from it. Good
 * input is compared as a full list of token kinds and texts, ending with the End token. Bad input
 * must raise SqlError, whose position, token and complete message are compared. Collecting names
 * is the tolerant side: it runs on a statement still being typed and gives the names found so far,
 * where tokenize would throw on the same open literal.
 */
#include "platform/sql/Lexer.h"
#include "platform/sql/Translator.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using sql::TokenKind;

// Names come back without the colon and in upper case, and are compared after folding: :empresa,
// :Ano, :EMPRESA give EMPRESA, ANO. A colon inside a string, a quoted name, a comment or a hint
// starts no parameter, and a doubled quote does not end its string.
TEST(SqlParameterNames, DistinctUpperCasedInFirstAppearanceOrder) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"SELECT * FROM T WHERE A = :empresa AND B = :Ano AND C = :EMPRESA", {"EMPRESA", "ANO"}},
        {"SELECT :1, :2, :1 FROM DUAL", {"1", "2"}},
        {"SELECT 'a:b', \"x:y\" FROM T WHERE A = :real", {"REAL"}},
        {"SELECT 1 -- :notme\n FROM T /* :nor_me */ WHERE X = :yes", {"YES"}},
        {"SELECT 'it''s :no' FROM T WHERE A=:a1_$#", {"A1_$#"}},
        {"SELECT /*+ INDEX(t :x) */ * FROM T", {}},
        // Still being typed: an open literal hides what follows, but no error.
        {"SELECT * FROM T WHERE A = :a AND B = 'open :b", {"A"}},
        {"UPDATE T SET A = :novo WHERE A = :OLD_A", {"NOVO", "OLD_A"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sql::parameterNames(c.text), c.names) << c.text;
    }
}

// Plain identifiers are folded to upper case, while quoted ones keep case and blanks and lose
// their quotes. A doubled quote in a string becomes one, the N prefix leaves no trace in the
// token, and "( + )" written with blanks is the same single mark as "(+)".
TEST(SqlLexer, OracleLexicalRules) {
    auto t = sql::tokenize("select \"Nome Material\", 'it''s', a.b(+), x ( + ) , 1.5e3, "
                           "a||b, a<>b, a!=b, a^=b, N'nat' from dual");
    // Only kind and text are copied, so the comparison does not depend on token positions.
    std::vector<std::pair<TokenKind, std::string>> got;
    for (const auto& tok : t) {
        got.emplace_back(tok.kind, tok.text);
    }
    std::vector<std::pair<TokenKind, std::string>> want = {
        {TokenKind::Identifier, "SELECT"},
        {TokenKind::QuotedIdentifier, "Nome Material"},
        {TokenKind::Operator, ","},
        {TokenKind::String, "it's"},
        {TokenKind::Operator, ","},
        {TokenKind::Identifier, "A"},
        {TokenKind::Operator, "."},
        {TokenKind::Identifier, "B"},
        {TokenKind::OuterMark, "(+)"},
        {TokenKind::Operator, ","},
        {TokenKind::Identifier, "X"},
        {TokenKind::OuterMark, "(+)"},
        {TokenKind::Operator, ","},
        {TokenKind::Number, "1.5e3"},
        {TokenKind::Operator, ","},
        {TokenKind::Identifier, "A"},
        {TokenKind::Operator, "||"},
        {TokenKind::Identifier, "B"},
        {TokenKind::Operator, ","},
        {TokenKind::Identifier, "A"},
        {TokenKind::Operator, "<>"},
        {TokenKind::Identifier, "B"},
        {TokenKind::Operator, ","},
        {TokenKind::Identifier, "A"},
        {TokenKind::Operator, "!="},
        {TokenKind::Identifier, "B"},
        {TokenKind::Operator, ","},
        {TokenKind::Identifier, "A"},
        {TokenKind::Operator, "^="},
        {TokenKind::Identifier, "B"},
        {TokenKind::Operator, ","},
        {TokenKind::String, "nat"},
        {TokenKind::Identifier, "FROM"},
        {TokenKind::Identifier, "DUAL"},
        {TokenKind::End, ""},
    };
    EXPECT_EQ(got, want);
}

TEST(SqlLexer, RejectsWhatAServerWouldNotLexNamingThePositionAndToken) {
    struct Case {
        const char* text;
        // Counted from 1 and pointing at where the faulty token opens: in "SELECT 'abc" the quote
        // is character 8, however far the unclosed string runs.
        std::size_t position;
        const char* token;
        const char* message;
    };
    const Case cases[] = {
        {"SELECT 'abc FROM DUAL", 8, "'",
         "SQL error at position 8 near \"'\": quoted string not properly terminated"},
        {"SELECT 1 /* never closed", 10, "/*",
         "SQL error at position 10 near \"/*\": missing end of comment"},
        {"SELECT \"\" FROM T", 8, "\"",
         "SQL error at position 8 near \"\"\": zero-length identifier"},
        {"SELECT \"open FROM T", 8, "\"",
         "SQL error at position 8 near \"\"\": quoted identifier not properly terminated"},
        {"SELECT a ? b FROM T", 10, "?", "SQL error at position 10 near \"?\": invalid character"},
        {"SELECT : FROM T", 8, ":",
         "SQL error at position 8 near \":\": illegal variable name/number"},
    };
    for (const Case& c : cases) {
        try {
            sql::tokenize(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const sql::SqlError& e) {
            EXPECT_EQ(e.position(), c.position) << c.text;
            EXPECT_EQ(e.token(), c.token) << c.text;
            EXPECT_STREQ(e.what(), c.message) << c.text;
        }
    }
    // A NUL byte inside a literal or a quoted name: the engine would keep it, a server reads
    // the text only up to it, so the value would depend on the engine.
    using namespace std::string_literals;
    // The s suffix builds each text with its full length; from a plain literal the string would
    // stop at the NUL and the case would test an unclosed quote instead. The position here is that
    // of the NUL, character 10, though the message names the quote.
    const std::tuple<std::string, std::size_t, const char*> nuls[] = {
        {"SELECT 'a\0b' FROM DUAL"s, 10,
         "SQL error at position 10 near \"'\": NUL character inside a quoted string"},
        {"SELECT \"A\0B\" FROM T"s, 10,
         "SQL error at position 10 near \"\"\": NUL character inside a quoted identifier"},
    };
    for (const auto& [text, position, message] : nuls) {
        try {
            sql::tokenize(text);
            ADD_FAILURE() << "accepted a NUL";
        } catch (const sql::SqlError& e) {
            EXPECT_EQ(e.position(), position);
            EXPECT_STREQ(e.what(), message);
        }
    }
}

} // namespace
