// The text rules of the search dialogs: comparisons, case conversion and the marker rewrite.

#include "search/SearchText.h"

#include <gtest/gtest.h>

namespace {

// Each row gives an operator, a typed value and the exact text expected. A quote inside the value
// is doubled, so 1' OR '1'='1 becomes '1'' OR ''1''=''1' and stays one literal, while a backslash
// passes unchanged. The blanks around " parafuso " are dropped before the percent signs go on, and
// an operator outside the list falls back to equality.
TEST(SearchText, PredicadoWritesEveryWordAsALiteral) {
    struct Caso {
        const char* operador;
        const char* valor;
        const char* esperado;
    } casos[] = {
        {"Contendo", " parafuso ", "LIKE '%parafuso%' "},
        {"Iniciado", "O'Neil", "LIKE 'O''Neil%' "},
        {"Finalizado", "x", "LIKE '%x' "},
        {"=", "1' OR '1'='1", "= '1'' OR ''1''=''1' "},
        {"<", "", "< '' "},
        {"<=", "5", "<= '5' "},
        {">", "a--b;", "> 'a--b;' "},
        {">=", "\\", ">= '\\' "},
        {"<>", "''", "<> '''''' "},
        // Only the list's operators reach the statement.
        {"; DROP TABLE X", "1", "= '1' "},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(search::predicado(QString::fromUtf8(c.operador), QString::fromUtf8(c.valor)),
                  QString::fromUtf8(c.esperado))
            << c.operador;
}

TEST(SearchText, CaseConversionTouchesOnlyTheLettersAToZ) {
    // Accented letters keep their case in both directions: ã, à and ç stay lower here, and Ã, À
    // and Ç stay upper below.
    EXPECT_EQ(search::maiusculasAZ(QString::fromUtf8("joão às 10h ç")),
              QString::fromUtf8("JOãO àS 10H ç"));
    EXPECT_EQ(search::minusculasAZ(QString::fromUtf8("JOÃO ÀS 10H Ç")),
              QString::fromUtf8("joÃo Às 10h Ç"));
    // Inside a quoted name it is the double quote that has to be doubled, so a"b becomes "a""b".
    EXPECT_EQ(search::identificador(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

TEST(SearchText, ASearchReplacesOnlyItsConditionAndAnOrderOnlyItsOrdering) {
    db::SqlText sql;
    sql.setLines(search::envolve(QStringLiteral("SELECT 1 \"A\" FROM DUAL")));
    // Condition and ordering are each replaced twice, in turn. The final seven lines hold just
    // WHERE 2 and ORDER BY "B", so a repeated search neither piles up clauses nor disturbs the
    // other marker's part.
    ASSERT_TRUE(search::trocaCondicao(sql, QStringLiteral("WHERE 1")));
    search::trocaOrdem(sql, QStringLiteral("A"));
    ASSERT_TRUE(search::trocaCondicao(sql, QStringLiteral("WHERE 2")));
    search::trocaOrdem(sql, QStringLiteral("B"));
    EXPECT_EQ(sql.lines(), (QStringList{"SELECT * FROM (", "SELECT 1 \"A\" FROM DUAL", ")",
                                        "/* Clausula WHERE */", "WHERE 2",
                                        "/* Clausula ORDER BY */", "ORDER BY \"B\""}));
    db::SqlText semMarcas;
    semMarcas.setLines({QStringLiteral("SELECT 1 FROM DUAL")});
    // Without the marker there is no place for the condition: the call returns false and the
    // statement keeps its single line.
    EXPECT_FALSE(search::trocaCondicao(semMarcas, QStringLiteral("WHERE 1")));
    EXPECT_EQ(semMarcas.count(), 1);
}

} // namespace
