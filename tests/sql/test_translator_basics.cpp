#include "platform/sql/Translator.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

TEST(SqlTranslator, RepeatedParameterBindsOneValueAndCachesByText) {
    sql::Translator tr(sql::Dialect::SQLite, std::make_shared<sql::Catalogue>());
    const char* text = "SELECT :a + :b + :a AS X FROM DUAL WHERE 'x:y' = 'x:y'";
    auto t = tr.translate(text);
    ASSERT_EQ(t->statements.size(), 1u);
    const auto& s = t->statements[0];
    EXPECT_EQ(s.parameters, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(s.returnsRows);
    EXPECT_EQ(tr.translate(text), t);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, s.text.c_str(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db) << "\n"
        << s.text;
    ASSERT_EQ(sqlite3_bind_parameter_count(st), 2);
    sqlite3_bind_int(st, 1, 10);
    sqlite3_bind_int(st, 2, 1);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 21);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(SqlTranslator, NeverMakesTwoStatementsOfOne) {
    sql::Translator tr(sql::Dialect::SQLite, std::make_shared<sql::Catalogue>());
    EXPECT_THROW(tr.translate("SELECT 1 FROM DUAL; DELETE FROM T"), sql::SqlError);
    EXPECT_THROW(tr.translate("   -- only a comment"), sql::SqlError);
}

} // namespace
