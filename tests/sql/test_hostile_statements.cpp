// Statements built to make a translator misbehave: nested calls that would copy their operand
// into the text once per use, volatile operands that would be drawn once per copy, and long
// operator chains. Each is translated and run: its translated size must stay proportional to
// its own and its result must be Oracle's.
#include "tests/sql/PgSqlFixture.h"
#include "tests/sql/SqlFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using sqltest::SqlFixture;
using sqltest::Table;
using Rows = std::vector<std::string>;

// One table whose rows carry C = 0 to 999 and X = 'e' for even or 'o' for odd C. The expected
// counts lean on both facts: a chain naming the values 0 to 999 covers each row's C exactly once,
// and X is one character long in every row, so a thousand copies joined have length 1000.
std::vector<Table> tables() {
    Table t{"TAVRO_MAT.T", {{"C", "NUMBER"}, {"X", "VARCHAR2"}}, {}};
    for (int i = 0; i < 1000; ++i) {
        t.rows.push_back({static_cast<double>(i), i % 2 ? std::string("o") : std::string("e")});
    }
    return {t};
}

// Builds the expression from the inside out: each round hands the whole text so far to wrap, so
// nest(2, "C", wrap) is wrap(wrap("C")), and zero levels give inner back. Depth is what exposes
// copying: an operand written three times per level would appear 3^10 = 59049 times after ten
// levels.
std::string nest(int levels, const std::string& inner,
                 const std::function<std::string(const std::string&)>& wrap) {
    std::string e = inner;
    for (int i = 0; i < levels; ++i) {
        e = wrap(e);
    }
    return e;
}

// Puts the operator between terms and none before the first. A '#' in the term becomes the term's
// index, so chain(3, "C = #", "OR") gives "C = 0 OR C = 1 OR C = 2"; a term without one repeats
// unchanged.
std::string chain(int terms, const std::string& term, const std::string& op) {
    std::string e;
    for (int i = 0; i < terms; ++i) {
        // A fresh copy each round, because the replacement uses up the '#' that the next index
        // needs.
        std::string t = term;
        if (auto at = t.find('#'); at != std::string::npos) {
            t.replace(at, 1, std::to_string(i));
        }
        e += (i ? " " + op + " " : "") + t;
    }
    return e;
}

const char* const kSeq = "TAVRO_MAT.SQ_NUMERO_REQUISICAO.NEXTVAL";

struct Hostile {
    const char* what;
    std::string statement;
    Rows expected;
    long long draws; // numbers the statement takes from the sequence (fixture starts at 100)
};

TEST(SqlHostile, EachOperandIsEvaluatedOnceAndTheTranslationGrowsLinearly) {
    const std::string seq = kSeq;
    // The nested results can be followed by hand. In the first case C = 1 goes 2, 3, 1 and round
    // again, standing at 2 after ten levels, while C = 5 falls to the default 0 and stays there.
    // In the mixed chain with C = 2 each "C - 1" adds 1, so 200 terms give 200 only if + and -
    // keep their left-to-right order.
    const std::vector<Hostile> cases = {
        {"nested DECODE",
         "SELECT " +
             nest(10, "C",
                  [](const std::string& e) { return "DECODE(" + e + ", 1, 2, 2, 3, 3, 1, 0)"; }) +
             " AS V FROM T WHERE C IN (1, 5)",
         {"2", "0"},
         0},
        {"nested DECODE with a NULL search value",
         "SELECT " +
             nest(
                 10, "C",
                 [](const std::string& e) { return "DECODE(" + e + ", NULL, 9, 1, 2, 2, 1, 0)"; }) +
             " AS V FROM T WHERE C = 1",
         {"1"},
         0},
        {"nested TO_CHAR of numbers and ||",
         "SELECT " +
             nest(6, "C", [](const std::string& e) { return "LENGTH(TO_CHAR(" + e + ") || 1)"; }) +
             " AS V FROM T WHERE C = 7",
         {"2"},
         0},
        {"nested MOD and SIGN",
         "SELECT " +
             nest(10, "C", [](const std::string& e) { return "MOD(SIGN(" + e + ") + 5, 7)"; }) +
             " AS V FROM T WHERE C = 3",
         {"6"},
         0},
        {"nested SUBSTR positions",
         "SELECT " +
             nest(8, "1",
                  [](const std::string& e) { return "LENGTH(SUBSTR('abc', " + e + ", 2))"; }) +
             " AS V FROM DUAL",
         {"2"},
         0},
        {"NEXTVAL inside DECODE",
         "SELECT DECODE(" + seq + ", 1,'a',2,'b',3,'c',4,'d','x') AS V FROM DUAL",
         {"x"},
         1},
        {"NEXTVAL inside DECODE with a NULL search value",
         "SELECT DECODE(" + seq + ", NULL,'n',101,'a',102,'b','x') AS V FROM DUAL",
         {"a"},
         1},
        {"NEXTVAL inside MOD", "SELECT MOD(" + seq + ", 1000) AS V FROM DUAL", {"101"}, 1},
        {"NEXTVAL inside TO_CHAR with a mask",
         "SELECT TO_CHAR(" + seq + ", '00000') AS V FROM DUAL",
         {" 00101"},
         1},
        {"NEXTVAL inside TO_CHAR and ||",
         "SELECT TO_CHAR(" + seq + ") || '/' || " + seq + " AS V FROM DUAL",
         {"101/102"},
         2},
        {"NEXTVAL as SUBSTR's position",
         "SELECT SUBSTR('abcdef', " + seq + " - 100, 2) AS V FROM DUAL",
         {"ab"},
         1},
        {"NEXTVAL inside SIGN", "SELECT SIGN(" + seq + " - 101) AS V FROM DUAL", {"0"}, 1},
        {"1000-term OR chain",
         "SELECT COUNT(*) AS N FROM T WHERE " + chain(1000, "C = #", "OR"),
         {"1000"},
         0},
        {"1000-term AND chain",
         "SELECT COUNT(*) AS N FROM T WHERE " + chain(1000, "C <> #", "AND"),
         {"0"},
         0},
        {"1000-term + chain compared",
         "SELECT COUNT(*) AS N FROM T WHERE " + chain(1000, "C", "+") + " = 1000 * C",
         {"1000"},
         0},
        {"1000-term || chain",
         "SELECT LENGTH(" + chain(1000, "X", "||") + ") AS N FROM T WHERE C = 3",
         {"1000"},
         0},
        {"mixed + and - chain",
         "SELECT " + chain(200, "C - 1", "+") + " AS V FROM T WHERE C = 2",
         {"200"},
         0},
    };
    // On SQLite, and on PostgreSQL when the test command started a server.
    const bool onServer = !sqltest::pgTestServer().empty();
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh fixtures for each case: the statements advance the sequence and the draw check
        // counts from 100, so a shared fixture would carry one case's numbers into the next.
        std::vector<std::unique_ptr<sqltest::EngineFixture>> fixtures;
        fixtures.push_back(std::make_unique<SqlFixture>(tables()));
        if (onServer)
            fixtures.push_back(std::make_unique<sqltest::PgSqlFixture>(tables()));
        for (const auto& f : fixtures) {
            SCOPED_TRACE(f == fixtures.front() ? "SQLite" : "PostgreSQL");
            // Translated here only to measure the text. Translating must not itself take a number,
            // or the draw check below would come out too high.
            auto translation = f->translate(c.statement);
            // One statement may translate to several, so their lengths are added up before the
            // comparison.
            std::size_t size = 0;
            for (const auto& s : translation->statements) {
                size += s.text.size();
            }
            // A fixed factor makes the bound linear: 500 bytes in may give at most 8000 out, which
            // leaves room for longer function names but not for a copy that multiplies with each
            // level.
            EXPECT_LE(size, 16 * c.statement.size()) << c.statement.size() << " bytes in";
            // Declared outside the macro, which runs its argument in a block of its own; the rows
            // are still needed for the comparison after it.
            Rows rows;
            ASSERT_NO_THROW(rows = f->run(c.statement));
            EXPECT_EQ(rows, c.expected);
            // This query draws a number itself, hence the extra 1: after a statement that takes
            // two, the next value is 100 + 2 + 1 = 103. An operand drawn once per copy pushes it
            // higher even when the result happened to be right.
            EXPECT_EQ(f->run(std::string("SELECT ") + kSeq + " AS N FROM DUAL"),
                      Rows{std::to_string(100 + c.draws + 1)})
                << "numbers drawn";
        }
    }
}

// The functions the translation calls for Oracle's built-ins keep Oracle's results.
TEST(SqlHostile, BuiltInsComputedOnceKeepOracleResults) {
    SqlFixture f(tables());
    // Each pair is an expression and its printed result, where "~" stands for NULL. A number mask
    // reserves a place for the sign, so 1234.5 prints with a leading blank, and 12345 under '999'
    // fills three digits and the sign place with '#'. Rounding comes before the layout: 0.996
    // under '9.99' becomes 1.00.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"TO_CHAR(1234.5, '9999.99')", " 1234.50"},
        {"TO_CHAR(-3, '000')", "-003"},
        {"TO_CHAR(7, 'FM000')", "007"},
        {"TO_CHAR(12345, '999')", "####"},
        {"TO_CHAR(0.996, '9.99')", " 1.00"},
        {"TO_CHAR(2.5)", "2.5"},
        {"TO_CHAR(3 * 1.0)", "3"},
        {"SUBSTR('abcdef', 0, 2)", "ab"},
        {"SUBSTR('abcdef', -3, 2)", "de"},
        {"SUBSTR('abcdef', -10, 2)", "~"},
        {"SUBSTR('abcdef', 2, 0)", "~"},
        {"SUBSTR('abcdef', 2, -1)", "~"},
        {"SUBSTR('abcdef', 3)", "cdef"},
        {"SUBSTR('ação', 2, 2)", "çã"},
        {"SUBSTR('abc', NULL)", "~"},
        {"MOD(-7, 3)", "-1"},
        {"MOD(7, 0)", "7"},
        {"MOD(7.5, 2)", "1.5"},
        {"MOD(NULL, 2)", "~"},
        {"SIGN(-2.5)", "-1"},
        {"SIGN(0)", "0"},
        {"DECODE(NULL, NULL, 'n', 'x')", "n"},
        {"DECODE(2, 1, 'a', 2, 'b')", "b"},
        {"DECODE(3, 1, 'a', 2, 'b')", "~"},
        {"DECODE('1', NULL, 'n', 1, 'um', 'x')", "um"},
        {"TO_CHAR(TO_DATE(X, 'DD/MM/YYYY'), 'YYYY-MM-DD')", "2024-03-05"},
    };
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        std::string statement = "SELECT " + expression + " AS V FROM DUAL";
        // The expression that reads X needs a row supplying it, so the date text comes from a
        // derived table. That makes the operand of TO_DATE a column instead of a literal.
        if (expression.find("(X,") != std::string::npos) {
            statement = "SELECT " + expression + " AS V FROM (SELECT '05/03/2024' AS X FROM DUAL)";
        }
        Rows rows;
        ASSERT_NO_THROW(rows = f.run(statement));
        EXPECT_EQ(rows, Rows{expected});
    }
    // A text that is not a number is an error, as Oracle's, not the number 0.
    for (const char* bad : {"MOD('abc', 2)", "SIGN('1x')", "TO_CHAR('x1', '999')"}) {
        SCOPED_TRACE(bad);
        try {
            f.run(std::string("SELECT ") + bad + " AS V FROM DUAL");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // The wording is checked as well as the throw, so a runtime_error with some other
            // cause does not pass for the rejected number.
            EXPECT_NE(std::string(e.what()).find("número inválido"), std::string::npos) << e.what();
        }
    }
}

} // namespace
