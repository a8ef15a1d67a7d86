/*
 * Runs the SQL translator on short Oracle-style texts and checks the parameters, statement count
 * and errors that come out, plus the separate lookup that ties a LIKE search to a result column.
 * The first test also executes the translated text in an in-memory SQLite database, so parameter
 * order is proved by a computed value. The other tests look only at return values and exceptions.
 */
#include "platform/sql/Translator.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

TEST(SqlTranslator, RepeatedParameterBindsOneValueAndCachesByText) {
    sql::Translator tr(sql::Dialect::SQLite, std::make_shared<sql::Catalogue>());
    // The colon inside the quoted 'x:y' must not be read as a parameter, and the second :a must
    // share the slot of the first.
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
    // Slot 1 is A and slot 2 is B, so 10 + 1 + 10 gives 21. With a slot per occurrence the third
    // would stay unbound, hence NULL, and the sum would read as 0.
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

// The result column a word search's LIKE compares, for the shapes the lookups write, and no
// column where the comparison is not an AND term of the outermost query or not a result.
TEST(SqlTranslator, LikeResultColumnNamesTheResultThatShowsTheSearchedColumn) {
    struct Caso {
        const char* statement;
        std::optional<std::string> column;
    };
    // A quoted alias is expected exactly as written, accents included, while an unquoted name
    // comes back in upper case: nome gives NOME.
    const Caso casos[] = {
        {"SELECT M.nome \"Nome\", M.codigo_material \"C\" FROM TAVRO_MAT.MATERIAL M, G "
         "WHERE G.A = M.A AND M.nome like :WordSearch AND 'B' <> NVL(M.X, 'D')",
         "Nome"},
        {"select Descricao \"Descrição\", codigo from t where a = 'R' and Descricao like "
         ":wordsearch order by Descricao",
         "Descrição"},
        {"SELECT DISTINCT NOME \"Nome\", C FROM (SELECT A.NOME, C FROM A) WHERE NOME like "
         ":WordSearch ORDER BY \"Nome\"",
         "Nome"},
        {"SELECT * FROM (SELECT substr(E.D,1,40) \"Descrição\", 1 X FROM E) WHERE \"Descrição\" "
         "like :wordsearch order by 1",
         "Descrição"},
        {"SELECT G.NOME \"Grupo\", M.NOME \"Nome\" FROM M, G WHERE M.NOME LIKE :WordSearch",
         "Nome"},
        {"SELECT nome, codigo FROM F WHERE nome LIKE :WordSearch", "NOME"},
        {"SELECT codigo FROM F WHERE nome LIKE :WordSearch", std::nullopt},
        {"SELECT nome FROM F WHERE nome NOT LIKE :WordSearch", std::nullopt},
        {"SELECT nome FROM F WHERE a = 1 OR nome LIKE :WordSearch", std::nullopt},
        {"SELECT nome FROM F WHERE nome LIKE :Outro", std::nullopt},
        {"SELECT nome FROM F WHERE nome LIKE :WordSearch UNION SELECT nome FROM G", std::nullopt},
        {"SELECT nome FROM F WHERE nome LIKE", std::nullopt},
    };
    // The name is given once as WordSearch, yet the cases spelling it :wordsearch must match too.
    for (const Caso& c : casos)
        EXPECT_EQ(sql::likeResultColumn(c.statement, "WordSearch"), c.column) << c.statement;
}

} // namespace
