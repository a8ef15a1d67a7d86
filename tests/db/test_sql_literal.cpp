// Values written into a statement's text: what each one reads as once the translator and
// the engine have it.

#include "platform/db/SqlLiteral.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(SqlLiteral, NumbersAreDigitsOrNull) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Caso {
        QVariant valor;
        const char* literal;
    };
    const Caso casos[] = {
        {QVariant(1001), "1001"},
        {QVariant(1001.0), "1001"},
        {QVariant(-5.0), "-5"},
        {QVariant(-0.0), "0"},
        {QVariant(2.5), "2.5"},
        {QVariant(0.1), "0.1"},
        {QVariant(1e-7), "0.0000001"},
        // Large codes keep every digit: no exponent the dialect might not read.
        {QVariant(1e15), "1000000000000000"},
        {QVariant(123456789012345678.0), "123456789012345680"},
        {QVariant(qlonglong(9007199254740993LL)), "9007199254740992"},
        {QVariant(QStringLiteral("42")), "42"},
        // Nothing that is not a finite number reaches the text.
        {QVariant(), "NULL"},
        {QVariant(QMetaType::fromType<double>()), "NULL"},
        {QVariant(inf), "NULL"},
        {QVariant(-inf), "NULL"},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), "NULL"},
        {QVariant(QStringLiteral("1; DROP TABLE X")), "NULL"},
        {QVariant(QStringLiteral("")), "NULL"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor.toString().toStdString());
        EXPECT_EQ(db::sqlNumber(c.valor).toStdString(), c.literal);
        const std::string texto = std::string(c.literal) == "NULL" ? "" : c.literal;
        EXPECT_EQ(db::numberText(c.valor).toStdString(), texto);
    }
    EXPECT_EQ(db::sqlNumber(inf).toStdString(), "NULL");
    EXPECT_EQ(db::sqlNumber(7.0).toStdString(), "7");
}

TEST(SqlLiteral, TextsAreQuotedWithQuotesDoubled) {
    EXPECT_EQ(db::sqlText(QStringLiteral("d'água")), QStringLiteral("'d''água'"));
    EXPECT_EQ(db::sqlText(QStringLiteral("'")), QStringLiteral("''''"));
    EXPECT_EQ(db::sqlText(QString()), QStringLiteral("''"));
}

} // namespace
