// SQLite's session functions for Oracle's text built-ins. The engine's own upper() and
// lower() know only ASCII letters; these map every letter of the Latin, Greek and Cyrillic
// alphabets as Oracle's Unicode character set does (simple case mapping: 'ç' and 'Ç', 'ã' and
// 'Ã', 'ñ' and 'Ñ'), and count characters, not bytes.
#include "platform/sql/SqliteFunctionSupport.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

namespace sql::lite {

namespace {

std::u32string decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : 3;
        char32_t c = extra == 0   ? b
                     : extra == 1 ? (b & 0x1F)
                     : extra == 2 ? (b & 0x0F)
                                  : (b & 0x07);
        std::size_t k = 1;
        for (; k <= static_cast<std::size_t>(extra) && i + k < s.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        out += c;
        i += k;
    }
    return out;
}

void encode(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string encode(const std::u32string& s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        encode(out, c);
    }
    return out;
}

// Latin Extended-A pairs its letters upper, lower in turn, from an even or an odd code.
bool extendedAUpper(char32_t c) {
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
        return c % 2 == 0;
    }
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
        return c % 2 == 1;
    }
    return false;
}

bool extendedAPaired(char32_t c) {
    return (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x139 && c <= 0x148) ||
           (c >= 0x14A && c <= 0x177) || (c >= 0x179 && c <= 0x17E);
}

char32_t toUpper(char32_t c) {
    if (c >= 'a' && c <= 'z') {
        return c - 0x20;
    }
    if (c < 0x80) {
        return c;
    }
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F)) {
        return c - 0x20;
    }
    if (c == 0xFF) {
        return 0x178;
    }
    if (c == 0x3C2) {
        return 0x3A3; // final sigma
    }
    if (c >= 0x450 && c <= 0x45F) {
        return c - 0x50;
    }
    if (c == 0x131) {
        return 'I';
    }
    if (c == 0x17F) {
        return 'S';
    }
    if (extendedAPaired(c) && !extendedAUpper(c)) {
        return c - 1;
    }
    return c;
}

char32_t toLower(char32_t c) {
    if (c >= 'A' && c <= 'Z') {
        return c + 0x20;
    }
    if (c < 0x80) {
        return c;
    }
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F)) {
        return c + 0x20;
    }
    if (c == 0x178) {
        return 0xFF;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    if (c == 0x130) {
        return 'i';
    }
    if (extendedAPaired(c) && extendedAUpper(c)) {
        return c + 1;
    }
    return c;
}

// A letter or digit: what continues a word for INITCAP.
bool alphanumeric(char32_t c) {
    if (c < 0x80) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    if (c < 0xC0) {
        return c == 0xAA || c == 0xB5 || c == 0xBA; // the rest is punctuation and signs
    }
    if (c == 0xD7 || c == 0xF7) {
        return false;
    }
    return !(c >= 0x2000 && c <= 0x2BFF) && !(c >= 0x3000 && c <= 0x303F);
}

template <char32_t (*Map)(char32_t)> void mapCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string in;
    appendText(in, argv[0]);
    std::u32string s = decode(in);
    std::transform(s.begin(), s.end(), s.begin(), Map);
    resultText(ctx, encode(s));
}

// ora_initcap(s): every word's first letter upper case, the others lower case.
void oraInitcap(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string in;
    appendText(in, argv[0]);
    std::u32string s = decode(in);
    bool inWord = false;
    for (char32_t& c : s) {
        c = inWord ? toLower(c) : toUpper(c);
        inWord = alphanumeric(c);
    }
    resultText(ctx, encode(s));
}

// ora_like_trigram(p): 1 when the LIKE pattern (no escape character) holds three characters
// in a row that are no wildcards, which a trigram index can look up; else 0 (NULL too).
void oraLikeTrigram(sqlite3_context* ctx, int, sqlite3_value** argv) {
    int run = 0;
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        std::string in;
        appendText(in, argv[0]);
        for (const char32_t c : decode(in)) {
            run = c == U'%' || c == U'_' ? 0 : run + 1;
            if (run >= 3)
                break;
        }
    }
    sqlite3_result_int(ctx, run >= 3 ? 1 : 0);
}

bool anyNull(int argc, sqlite3_value** argv) {
    return std::any_of(argv, argv + argc,
                       [](sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; });
}

std::u32string textArg(sqlite3_value* v) {
    std::string s;
    appendText(s, v);
    return decode(s);
}

// ora_instr(s, t[, position[, occurrence]]): where the occurrence-th t begins in s, searching
// forward from position, or backward from the position counted from the end when it is
// negative; 0 when there is none (or for position 0).
void oraInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        std::optional<Num> position = argc >= 3 ? numOf(argv[2]) : Num{true, 1, 1};
        std::optional<Num> occurrence = argc >= 4 ? numOf(argv[3]) : Num{true, 1, 1};
        if (anyNull(2, argv) || !position || !occurrence) {
            sqlite3_result_null(ctx);
            return;
        }
        const long long nth = truncated(*occurrence);
        if (nth < 1) {
            std::string shown;
            appendText(shown, argv[3]);
            outOfRange(shown);
        }
        const std::u32string s = textArg(argv[0]), t = textArg(argv[1]);
        const long long ls = static_cast<long long>(s.size());
        const long long lt = static_cast<long long>(t.size());
        const long long p = truncated(*position);
        auto at = [&](long long i) {
            return s.compare(static_cast<std::size_t>(i), t.size(), t) == 0;
        };
        long long found = 0;
        if (p > 0) {
            for (long long i = p - 1; i + lt <= ls; ++i) {
                if (at(i) && ++found == nth) {
                    sqlite3_result_int64(ctx, i + 1);
                    return;
                }
            }
        } else if (p < 0) {
            for (long long i = std::min(ls + p, ls - lt); i >= 0; --i) {
                if (at(i) && ++found == nth) {
                    sqlite3_result_int64(ctx, i + 1);
                    return;
                }
            }
        }
        sqlite3_result_int64(ctx, 0);
    });
}

constexpr long long kLongestText = 32767;

// ora_lpad/ora_rpad(s, n[, pad]): s cut or padded with pad (a blank by default) to n
// characters (kLongestText at most); NULL when n is below 1.
template <bool Left> void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        std::optional<Num> n = numOf(argv[1]);
        if (anyNull(argc, argv) || !n) {
            sqlite3_result_null(ctx);
            return;
        }
        // No text of Oracle's is longer than kLongestText: a wider pad stops there.
        const long long width = std::min(truncated(*n), kLongestText);
        if (width < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        std::u32string s = textArg(argv[0]);
        const std::u32string with = argc == 3 ? textArg(argv[2]) : std::u32string(1, U' ');
        const auto w = static_cast<std::size_t>(width);
        if (s.size() >= w) {
            s.resize(w);
            resultText(ctx, encode(s));
            return;
        }
        std::u32string fill;
        fill.reserve(w - s.size());
        while (fill.size() < w - s.size()) {
            fill += with[fill.size() % with.size()];
        }
        resultText(ctx, encode(Left ? fill + s : s + fill));
    });
}

// ora_translate(s, from, to): each character of from in s replaced by the one at its place
// in to, or removed when to has none there.
void oraTranslate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::u32string s = textArg(argv[0]), from = textArg(argv[1]), to = textArg(argv[2]);
    std::u32string out;
    for (char32_t c : s) {
        const std::size_t k = from.find(c);
        if (k == std::u32string::npos) {
            out += c;
        } else if (k < to.size()) {
            out += to[k];
        }
    }
    if (out.empty()) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, encode(out));
}

// The character whose UTF-8 bytes, read as one number, are n; nothing when n's bytes are not
// exactly one character (or n is 0, which no text of either engine holds).
std::optional<std::string> characterOf(long long n) {
    if (n < 1 || n > 0xFFFFFFFFLL) {
        return std::nullopt;
    }
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto b = static_cast<unsigned char>((n >> shift) & 0xFF);
        if (b != 0 || !bytes.empty()) {
            bytes += static_cast<char>(b);
        }
    }
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t expected = lead < 0x80                      ? 1
                                 : (lead >= 0xC2 && lead <= 0xDF) ? 2
                                 : (lead >= 0xE0 && lead <= 0xEF) ? 3
                                 : (lead >= 0xF0 && lead <= 0xF4) ? 4
                                                                  : 0;
    if (expected != bytes.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
            return std::nullopt;
        }
    }
    const char32_t c = decode(bytes)[0];
    const char32_t least = expected == 2   ? 0x80
                           : expected == 3 ? 0x800
                           : expected == 4 ? 0x10000
                                           : 1;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt; // an overlong form, a surrogate or beyond Unicode
    }
    return bytes;
}

// ora_chr(n): the character of code n in the database character set (UTF-8).
void oraChr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        std::optional<Num> n = numOf(argv[0]);
        if (!n) {
            sqlite3_result_null(ctx);
            return;
        }
        std::optional<std::string> c = characterOf(truncated(*n));
        if (!c) {
            std::string shown;
            appendText(shown, argv[0]);
            outOfRange(shown);
        }
        resultText(ctx, *c);
    });
}

// ora_ascii(s): the code of s's first character in the database character set (its UTF-8
// bytes read as one number).
void oraAscii(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string s;
    appendText(s, argv[0]);
    const std::vector<std::size_t> starts = charStarts(s);
    long long code = 0;
    for (std::size_t i = 0; starts.size() > 1 && i < starts[1]; ++i) {
        code = code * 256 + static_cast<unsigned char>(s[i]);
    }
    sqlite3_result_int64(ctx, code);
}

// ora_trim_character(c): c when it is one character, for TRIM's LEADING, TRAILING, BOTH.
void oraTrimCharacter(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        std::string c;
        appendText(c, argv[0]);
        if (charStarts(c).size() != 2) {
            throw std::runtime_error("TAVRO-30001: o conjunto de corte deve ter um só caractere");
        }
        resultText(ctx, c);
    });
}

} // namespace

int installTextFunctions(sqlite3* db) {
    static constexpr FunctionDef defs[] = {
        {"ora_upper", 1, mapCase<toUpper>},
        {"ora_lower", 1, mapCase<toLower>},
        {"ora_initcap", 1, oraInitcap},
        {"ora_instr", 2, oraInstr},
        {"ora_instr", 3, oraInstr},
        {"ora_instr", 4, oraInstr},
        {"ora_lpad", 2, pad<true>},
        {"ora_lpad", 3, pad<true>},
        {"ora_rpad", 2, pad<false>},
        {"ora_rpad", 3, pad<false>},
        {"ora_translate", 3, oraTranslate},
        {"ora_chr", 1, oraChr},
        {"ora_ascii", 1, oraAscii},
        {"ora_trim_character", 1, oraTrimCharacter},
        {"ora_like_trigram", 1, oraLikeTrigram},
    };
    return install(db, defs, std::size(defs));
}

} // namespace sql::lite
