/*
 * Checks the conversions between values and the text shown to users, mostly from tables of cases.
 * Numbers are formatted under two locales but parsed under the Portuguese one only, while the date
 * functions take no locale. The last test repeats many masks to show that remembered ones do not
 * mix.
 */
#include "platform/db/DisplayFormat.h"

#include <gtest/gtest.h>

namespace {

// Masks are written with ',' for grouping and '.' for decimals whatever the locale; these two swap
// the separators in the result.
const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
const QLocale c(QLocale::C);

} // namespace

TEST(DbDisplayFormat, LegacyMasksWithLocaleSeparators) {
    // With ",0.000", 1234.5 is grouped and padded to three decimals. A '#' drops a needless zero,
    // so 0.25 under "#.##" has no leading digit. Sections split by ';' serve positive, negative
    // and zero values, and the negative one supplies its own sign: -5 under "0;(0)" gives (5). A
    // value that rounds to zero loses its minus, as -0.004 does.
    const struct {
        double value;
        const char* mask;
        const char* portuguese;
        const char* plain;
    } cases[] = {
        {1234.5, ",0.000", "1.234,500", "1,234.500"},
        {1234567.891, "###,##0.00000", "1.234.567,89100", "1,234,567.89100"},
        {0.5, "###,##0.000000", "0,500000", "0.500000"},
        {-1234.5, ",0.000", "-1.234,500", "-1,234.500"},
        {2.675, "0.00", "2,68", "2.68"}, // rounds the decimal number the user sees
        {-0.004, "0.00", "0,00", "0.00"},
        {999.5, "0", "1000", "1000"},
        {12, "0", "12", "12"},
        {0, "###,##0.00", "0,00", "0.00"},
        {0.25, "#.##", ",25", ".25"},
        {1000000, ",0", "1.000.000", "1,000,000"},
        {7, "00", "07", "07"},
        {3, "0 'kg'", "3 kg", "3 kg"},
        {-5, "0;(0)", "(5)", "(5)"},
        {0, "0.0;-0.0;'zero'", "zero", "zero"},
        {1.5, "", "1,5", "1.5"},
        {0.1 + 0.2, "", "0,3", "0.3"},
    };
    for (const auto& k : cases) {
        const QString mask = QString::fromUtf8(k.mask);
        EXPECT_EQ(db::formatNumber(k.value, mask, pt), QString::fromUtf8(k.portuguese))
            << k.value << " " << k.mask;
        EXPECT_EQ(db::formatNumber(k.value, mask, c), QString::fromUtf8(k.plain))
            << k.value << " " << k.mask;
    }
}

TEST(DbDisplayFormat, ParsesOnlyWellFormedNumbers) {
    // A point is accepted only before a full group of three digits, so "1.234,5" parses but "1.23"
    // does not. Blanks around the number are ignored.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1234,5", true, 1234.5}, {"1.234,5", true, 1234.5}, {"-0,25", true, -0.25},
        {",5", true, 0.5},        {" 12 ", true, 12},        {"1.2.3", false, 0},
        {"1,2,3", false, 0},      {"12a", false, 0},         {"", false, 0},
        {"1.23", false, 0},       {"-", false, 0},           {"1.234.567", true, 1234567},
    };
    for (const auto& k : cases) {
        double v = 0;
        EXPECT_EQ(db::parseNumber(QString::fromUtf8(k.text), v, pt), k.ok) << k.text;
        // The output value is left unchecked after a refusal, so callers should rely on the
        // returned flag.
        if (k.ok) {
            EXPECT_EQ(v, k.value) << k.text;
        }
    }
}

TEST(DbDisplayFormat, DatesInTheShortDateFormat) {
    // Midnight prints as the date alone.
    EXPECT_EQ(db::formatDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0))),
              QStringLiteral("05/03/2024"));
    EXPECT_EQ(db::formatDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 1))),
              QStringLiteral("05/03/2024 14:30:01"));
    EXPECT_EQ(db::formatDateTime(QDateTime()), QString());
    QDateTime dt;
    // Day comes first and may be a single digit: this is 5 March.
    ASSERT_TRUE(db::parseDateTime(QStringLiteral("5/3/2024"), dt));
    EXPECT_EQ(dt, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    // An impossible day is refused, not rolled over into March.
    EXPECT_FALSE(db::parseDateTime(QStringLiteral("31/02/2024"), dt));
    EXPECT_FALSE(db::parseDateTime(QStringLiteral("amanhã"), dt));
}

// Masks are read once and kept by their text: more masks than are kept, each used twice and
// interleaved with one kept throughout, must still give each its own text in either locale.
TEST(DbDisplayFormat, EachOfManyMasksKeepsItsOwnMeaning) {
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 600; ++i) {
            // For i = 5 the mask is ",0.00 'u5'", so 1234 gives "1.234,00 u5"; the quoted number
            // keeps all 600 masks distinct.
            const QString mask = QStringLiteral(",0.%1 'u%2'").arg(QString(i % 4 + 1, u'0')).arg(i);
            const QString decimals(i % 4 + 1, u'0');
            ASSERT_EQ(db::formatNumber(1234, mask, pt),
                      QStringLiteral("1.234,%1 u%2").arg(decimals).arg(i))
                << mask.toStdString();
            ASSERT_EQ(db::formatNumber(1234, mask, c),
                      QStringLiteral("1,234.%1 u%2").arg(decimals).arg(i))
                << mask.toStdString();
            const QString sections = QStringLiteral("0.00;(0.00);'nada'");
            // The section follows the rounded value: 0.001 shows as 0.00 at two decimals, so the
            // zero section is used.
            ASSERT_EQ(db::formatNumber(0.001, sections, pt), QStringLiteral("nada"));
            ASSERT_EQ(db::formatNumber(-5, sections, pt), QStringLiteral("(5,00)"));
        }
    }
}
