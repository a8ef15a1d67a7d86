#pragma once
// Tokens of the Oracle dialect. The lexer keeps every token's byte offset so errors can name
// the position, and so the translator never has to look at the raw text again.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sql {

enum class TokenKind {
    Identifier,       // unquoted name; `text` is upper case
    QuotedIdentifier, // "name"; `text` is exact, without the quotes
    String,           // 'text'; `text` is the value with '' collapsed
    Number,           // numeric literal as written
    Bind,             // :name or :1; `text` is the upper-cased name
    Operator,         // punctuation and operators: ( ) , . ; + - * / || = <> != ^= < > <= >= =>
    OuterMark,        // (+)
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    std::size_t offset = 0; // 0-based byte offset of the token's first character
    std::size_t length = 0; // bytes in the statement, quotes included
};

// Splits a statement into tokens; comments and hints are dropped. Throws SqlError for text no
// Oracle server would lex (an unterminated literal or comment, a stray character). With
// `lenient` set it never throws: what cannot be lexed is skipped, so a statement still being
// typed line by line yields the parameters it has so far.
std::vector<Token> tokenize(std::string_view statement, bool lenient = false);

// The statement's text of a token as the user wrote it, for error messages.
std::string tokenSource(std::string_view statement, const Token& token);

} // namespace sql
