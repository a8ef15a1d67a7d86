/*
 * Turns the text of a SQL statement into a vector of tokens closed by an End token, in one
 * left-to-right pass. tokenize builds a Lexer whose run loop drops blanks and comments, then lets
 * next choose a reader by the byte at i_, the position all readers share and advance. Tokens carry
 * their offset and length as well as a normalised text, so tokenSource can cut the original
 * spelling out of the same statement later. Strict mode throws an SqlError at the first thing it
 * cannot lex; lenient mode skips it, adds no token and goes on.
 */
#include "platform/sql/Lexer.h"

#include "platform/sql/Translator.h"

#include <array>

namespace sql {
namespace {

// Character classes by table: the lexer asks for every byte of the statement.
enum : unsigned char { kStart = 1, kPart = 2, kDigit = 4, kSpace = 8 };

// Evaluated at compile time. The loop counter is an int because an unsigned char would wrap at 255
// and never reach 256.
constexpr std::array<unsigned char, 256> classes() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        unsigned char f = 0;
        // Bytes from 0x80 up count as letters, so a UTF-8 name stays one identifier without being
        // decoded.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80) {
            f |= kStart | kPart;
        }
        if (c >= '0' && c <= '9') {
            f |= kDigit | kPart;
        }
        // These three may continue a name but not start one: A_1 is one identifier, while a
        // leading _ falls through to op and is an invalid character.
        if (c == '_' || c == '$' || c == '#') {
            f |= kPart;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            f |= kSpace;
        }
        t[static_cast<std::size_t>(c)] = f;
    }
    return t;
}

constexpr std::array<unsigned char, 256> kClasses = classes();

// The parameter is unsigned so that a byte above 0x7F indexes the table from 128 up instead of
// going negative where char is signed.
bool isIdentStart(unsigned char c) {
    return kClasses[c] & kStart;
}
bool isIdentPart(unsigned char c) {
    return kClasses[c] & kPart;
}
bool isDigit(unsigned char c) {
    return kClasses[c] & kDigit;
}
bool isSpace(unsigned char c) {
    return kClasses[c] & kSpace;
}

// Changes ASCII letters alone, whatever the locale. Bytes of multi-byte characters pass through
// untouched, so the length stays the same.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// Takes a zero-based offset and reports it one-based, both in the message and in the error: offset
// 0 reads as position 1.
[[noreturn]] void fail(const std::string& what, std::size_t offset, std::string token) {
    // The message is built before the token moves into the error: the order in which a call's
    // arguments are evaluated is unspecified.
    std::string message =
        "SQL error at position " + std::to_string(offset + 1) + " near \"" + token + "\": " + what;
    throw SqlError(message, offset + 1, std::move(token));
}

class Lexer {
public:
    Lexer(std::string_view text, bool lenient) : s_(text), lenient_(lenient) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        // A guess of one token per five bytes; a denser statement just makes the vector grow.
        out.reserve(s_.size() / 5 + 2);
        while (true) {
            skipBlanksAndComments();
            if (i_ >= s_.size()) {
                break;
            }
            // Lexed in place: the token is the vector's own, so nothing is moved out of a
            // half-filled local.
            if (!next(out.emplace_back())) {
                // Takes back the slot that next may have left half filled. Each false return has
                // already moved i_ forward, so the loop still ends.
                out.pop_back();
            }
        }
        Token end;
        end.kind = TokenKind::End;
        end.offset = s_.size();
        out.push_back(std::move(end));
        return out;
    }

private:
    // Reads past the end give 0, which belongs to no character class. Lookahead and the digit and
    // name loops therefore need no bounds check of their own.
    unsigned char at(std::size_t k) const {
        return k < s_.size() ? static_cast<unsigned char>(s_[k]) : 0;
    }

    void skipBlanksAndComments() {
        while (i_ < s_.size()) {
            unsigned char c = at(i_);
            if (isSpace(c)) {
                ++i_;
            } else if (c == '-' && at(i_ + 1) == '-') {
                while (i_ < s_.size() && s_[i_] != '\n') {
                    ++i_;
                }
            } else if (c == '/' && at(i_ + 1) == '*') {
                std::size_t close = s_.find("*/", i_ + 2);
                if (close == std::string_view::npos) {
                    if (!lenient_) {
                        fail("missing end of comment", i_, "/*");
                    }
                    i_ = s_.size();
                } else {
                    i_ = close + 2;
                }
            } else {
                return;
            }
        }
    }

    // Reads one token at i_; returns false when lenient mode skipped something unlexable.
    bool next(Token& t) {
        const std::size_t start = i_;
        const unsigned char c = at(i_);
        t.offset = start;
        if (isIdentStart(c)) {
            // N'...' is a national character literal: the same text for us.
            if ((c == 'N' || c == 'n') && at(i_ + 1) == '\'') {
                ++i_;
                return string(t, start);
            }
            // The unquoted name is folded to upper case below, so emp and EMP give equal text; a
            // quoted name keeps its case.
            while (isIdentPart(at(i_))) {
                ++i_;
            }
            t.kind = TokenKind::Identifier;
            t.text = upper(s_.substr(start, i_ - start));
        } else if (isDigit(c) || (c == '.' && isDigit(at(i_ + 1)))) {
            number(t);
        } else if (c == '\'') {
            return string(t, start);
        } else if (c == '"') {
            std::size_t close = s_.find('"', i_ + 1);
            if (close == std::string_view::npos || close == i_ + 1) {
                if (lenient_) {
                    i_ = close == std::string_view::npos ? s_.size() : close + 1;
                    return false;
                }
                fail(close == std::string_view::npos ? "quoted identifier not properly terminated"
                                                     : "zero-length identifier",
                     start, "\"");
            }
            t.kind = TokenKind::QuotedIdentifier;
            t.text = std::string(s_.substr(i_ + 1, close - i_ - 1));
            if (const std::size_t nul = t.text.find('\0'); nul != std::string::npos) {
                if (lenient_) {
                    i_ = close + 1;
                    return false;
                }
                // The index within the name is shifted past the opening quote: with the quote at 7
                // and the NUL at index 2, the offset is 10.
                fail("NUL character inside a quoted identifier", i_ + 1 + nul, "\"");
            }
            i_ = close + 1;
        } else if (c == ':') {
            std::size_t k = i_ + 1;
            // A bind may start with a digit, unlike a name, so :1 and :id both pass. The text
            // leaves out the colon and is upper case; the length counts the colon.
            if (isIdentStart(at(k)) || isDigit(at(k))) {
                while (isIdentPart(at(k))) {
                    ++k;
                }
                t.kind = TokenKind::Bind;
                t.text = upper(s_.substr(i_ + 1, k - i_ - 1));
                i_ = k;
            } else if (at(k) == '=') {
                t.kind = TokenKind::Operator;
                t.text = ":=";
                i_ = k + 1;
            } else {
                if (lenient_) {
                    ++i_;
                    return false;
                }
                fail("illegal variable name/number", start, ":");
            }
        } else if (c == '(' && outerMark()) {
            t.kind = TokenKind::OuterMark;
            t.text = "(+)";
        } else {
            return op(t);
        }
        t.length = i_ - start;
        return true;
    }

    // `(+)` with optional blanks inside; i_ moves past it when found.
    bool outerMark() {
        // Looks ahead with a local index, so on a mismatch i_ still stands on the parenthesis and
        // op reads it as a plain one. For "( + )" the token text is "(+)" but its length is 5.
        std::size_t k = i_ + 1;
        while (isSpace(at(k))) {
            ++k;
        }
        if (at(k) != '+') {
            return false;
        }
        ++k;
        while (isSpace(at(k))) {
            ++k;
        }
        if (at(k) != ')') {
            return false;
        }
        i_ = k + 1;
        return true;
    }

    // Keeps the number as spelled and converts nothing, so no digits are lost here. A leading or
    // trailing dot is accepted, as in .5 and 5.
    void number(Token& t) {
        const std::size_t start = i_;
        while (isDigit(at(i_))) {
            ++i_;
        }
        // "1..2" is not a number followed by ".2"; only one dot belongs to a number.
        if (at(i_) == '.' && at(i_ + 1) != '.') {
            ++i_;
            while (isDigit(at(i_))) {
                ++i_;
            }
        }
        // An exponent is taken only when a digit follows, directly or after a sign. Otherwise
        // 12e+x gives the number 12, then E, + and X.
        if ((at(i_) == 'e' || at(i_) == 'E') &&
            (isDigit(at(i_ + 1)) ||
             ((at(i_ + 1) == '+' || at(i_ + 1) == '-') && isDigit(at(i_ + 2))))) {
            // Steps over the e and the sign or first digit already checked; the loop takes the
            // rest.
            i_ += 2;
            while (isDigit(at(i_))) {
                ++i_;
            }
        }
        t.kind = TokenKind::Number;
        t.text = std::string(s_.substr(start, i_ - start));
    }

    // start may lie before the opening quote, at the N of N'ab', so that the length, here 5,
    // covers the prefix too.
    bool string(Token& t, std::size_t start) {
        // i_ is on the opening quote.
        std::string value;
        std::size_t k = i_ + 1;
        while (true) {
            if (k >= s_.size()) {
                if (lenient_) {
                    i_ = s_.size();
                    return false;
                }
                fail("quoted string not properly terminated", start, "'");
            }
            if (s_[k] == '\'') {
                // A doubled quote stands for one: 'it''s' yields the text it's with a length of 7.
                if (at(k + 1) == '\'') {
                    value += '\'';
                    k += 2;
                    continue;
                }
                break;
            }
            // A server reads a text to its first NUL and the engine keeps it whole: the two
            // would disagree about the value, so no NUL goes into a literal.
            if (s_[k] == '\0') {
                if (lenient_) {
                    i_ = k + 1;
                    return false;
                }
                fail("NUL character inside a quoted string", k, "'");
            }
            value += s_[k];
            ++k;
        }
        i_ = k + 1;
        t.kind = TokenKind::String;
        t.text = std::move(value);
        t.length = i_ - start;
        return true;
    }

    // n is the operator's length, the longest match first, and 0 means no operator: a lone |, ! or
    // ^ is refused. Spellings are not unified, so <>, != and ^= stay three different texts.
    bool op(Token& t) {
        const std::size_t start = i_;
        const char c = s_[i_];
        const char d = static_cast<char>(at(i_ + 1));
        std::size_t n = 0;
        switch (c) {
        case '|':
            n = d == '|' ? 2 : 0;
            break;
        case '<':
            n = (d == '>' || d == '=') ? 2 : 1;
            break;
        case '>':
            n = d == '=' ? 2 : 1;
            break;
        case '!':
        case '^':
            n = d == '=' ? 2 : 0;
            break;
        case '=':
            n = d == '>' ? 2 : 1;
            break;
        case '(':
        case ')':
        case ',':
        case '.':
        case ';':
        case '+':
        case '-':
        case '*':
        case '/':
        case '@':
            n = 1;
            break;
        default:
            break;
        }
        if (n == 0) {
            if (lenient_) {
                ++i_;
                return false;
            }
            fail("invalid character", start, std::string(1, c));
        }
        t.kind = TokenKind::Operator;
        t.text.assign(s_.data() + start, n);
        i_ += n;
        t.length = n;
        return true;
    }

    // A view, not a copy: the statement must outlive the Lexer. The tokens own their text and do
    // not depend on it.
    std::string_view s_;
    bool lenient_;
    std::size_t i_ = 0;
};

} // namespace

std::vector<Token> tokenize(std::string_view statement, bool lenient) {
    return Lexer(statement, lenient).run();
}

// statement must be the text the token was read from, since offset and length index into it. End
// is answered first because it covers no source text.
std::string tokenSource(std::string_view statement, const Token& token) {
    if (token.kind == TokenKind::End) {
        return "end of statement";
    }
    return std::string(statement.substr(token.offset, token.length));
}

} // namespace sql
