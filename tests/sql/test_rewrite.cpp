// Each rewrite is checked by running its translation on a fixture built to show the difference
// between Oracle's answer and a naive translation's: rows without a partner, NULLs, empty
// texts, letter case.
#include "tests/sql/PgSqlFixture.h"
#include "tests/sql/SqlFixture.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

using sqltest::SqlFixture;
using sqltest::Table;
using sqltest::Value;
using Rows = std::vector<std::string>;

// The NULL of this file, used both in table rows and as a bind value; results print it as "~".
const Value N{};

// The rows are chosen for what they lack. Material 3 has neither unit nor group, material 4
// appears in no item and request 3 has no items, so outer joins have something to fill in.
// ATENDIDA takes 1, NULL and 0 across the requests, group 20 is inactive, and the material names
// mix letter case and include an apostrophe. Changing a row shifts expected results in several
// tests below.
std::vector<Table> fixtureTables() {
    return {
        {"TAVRO_MAT.MATERIAL",
         {{"CODIGO_MATERIAL", "NUMBER"},
          {"NOME", "VARCHAR2"},
          {"CODIGO_UNIDADE_MEDIDA", "VARCHAR2"},
          {"CODIGO_GRUPO", "NUMBER"},
          {"TIPO_MATERIAL", "VARCHAR2"}},
         {{1.0, "Parafuso", "UN", 10.0, "M"},
          {2.0, "porca", "KG", 20.0, "M"},
          {3.0, "Arruela", N, N, "S"},
          {4.0, "D'Água", "UN", 10.0, "M"}}},
        {"TAVRO_MAT.UNIDADE_MEDIDA",
         {{"CODIGO_UNIDADE_MEDIDA", "VARCHAR2"}, {"DESCRICAO", "VARCHAR2"}},
         {{"UN", "Unidade"}, {"KG", "Quilo"}}},
        {"TAVRO_MAT.GRUPO",
         {{"CODIGO_GRUPO", "NUMBER"}, {"DESCRICAO", "VARCHAR2"}, {"ATIVO", "NUMBER"}},
         {{10.0, "Fixadores", 1.0}, {20.0, "Metais", 0.0}}},
        {"TAVRO_MAT.REQUISICAO",
         {{"ANO_REQUISICAO", "NUMBER"},
          {"NUMERO_REQUISICAO", "NUMBER"},
          {"DATA", "DATE"},
          {"ATENDIDA", "NUMBER"},
          {"CODIGO_EMPRESA", "NUMBER"},
          {"OBSERVACOES", "VARCHAR2"},
          {"TIPO_REQUISICAO", "VARCHAR2"}},
         {{2024.0, 1.0, "2024-03-01 10:00:00", 1.0, 1.0, "ok", "M"},
          {2024.0, 2.0, "2024-03-05 08:00:00", N, 1.0, N, "M"},
          {2024.0, 3.0, "2024-02-28 23:59:59", 0.0, 2.0, N, "M"}}},
        {"TAVRO_MAT.ITEM_REQUISICAO",
         {{"ANO_REQUISICAO", "NUMBER"},
          {"NUMERO_REQUISICAO", "NUMBER"},
          {"CODIGO_MATERIAL", "NUMBER"},
          {"QUANTIDADE", "NUMBER"}},
         {{2024.0, 1.0, 1.0, 5.0}, {2024.0, 1.0, 2.0, 2.5}, {2024.0, 2.0, 3.0, 1.0}}},
    };
}

struct Case {
    const char* what;
    const char* statement;
    // Keyed by the name in upper case without its colon, whatever case the statement uses: :ativo
    // is bound as "ATIVO", and :cod and :COD share the one entry "COD".
    std::map<std::string, Value> binds;
    // One text for each row, with the columns separated by '|' and NULL shown as "~". They are
    // compared in order, so a case with several rows depends on the order in which its statement
    // returns them.
    Rows rows;
};

// Each case on SQLite, and on PostgreSQL when the test command started a server: the same
// rows on both.
void runCases(const std::vector<Case>& cases) {
    const bool pg = !sqltest::pgTestServer().empty();
    for (const Case& c : cases) {
        // Built anew for each case, so a case that changes state, such as one drawing from the
        // sequence, cannot alter the expected values of the next.
        SqlFixture fx(fixtureTables());
        // An exception is turned into a failure that names the case, and the loop goes on, so one
        // statement that cannot be translated does not hide the results of the rest.
        try {
            EXPECT_EQ(fx.run(c.statement, c.binds), c.rows) << c.what << "\n" << c.statement;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
        if (!pg)
            continue;
        try {
            // Built inside the try, unlike the SQLite fixture above, so trouble in setting up the
            // server's tables is also reported against this case instead of ending the loop.
            sqltest::PgSqlFixture onServer(fixtureTables());
            EXPECT_EQ(onServer.run(c.statement, c.binds), c.rows)
                << "PostgreSQL: " << c.what << "\n"
                << c.statement;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "PostgreSQL: " << c.what << ": " << e.what();
        }
    }
}

// A condition carrying (+) decides which rows join; one without it filters the joined rows
// afterwards. Material 2 belongs to group 20, whose ATIVO is 0, so "G.ATIVO(+) = 1" finds no
// partner and gives 2|~, where the same test applied in WHERE would drop the row. Without the
// mark, "G.ATIVO IS NULL" keeps material 3 alone, the one that found no group.
TEST(SqlOuterJoin, MarkedConditionsJoinTheirTableAndKeepTheOthers) {
    // With the joined table listed first, the kept tables still have to be combined before it:
    // three requests times materials 1 and 3 make six rows, of which only request 1 with material
    // 1 and request 2 with material 3 find an item. In the last case group 10 becomes 20 and
    // matches the inactive group, 20 becomes 30 and matches nothing, and the NULL group stays
    // NULL.
    runCases({
        {"plain outer join",
         "SELECT M.CODIGO_MATERIAL, U.DESCRICAO FROM TAVRO_MAT.MATERIAL M, "
         "TAVRO_MAT.UNIDADE_MEDIDA U WHERE M.CODIGO_UNIDADE_MEDIDA = U.CODIGO_UNIDADE_MEDIDA(+) "
         "ORDER BY 1",
         {},
         {"1|Unidade", "2|Quilo", "3|~", "4|Unidade"}},
        {"a marked condition on a constant belongs to the join, not to WHERE",
         "SELECT M.CODIGO_MATERIAL, G.DESCRICAO FROM TAVRO_MAT.MATERIAL M, TAVRO_MAT.GRUPO G "
         "WHERE M.CODIGO_GRUPO = G.CODIGO_GRUPO (+) AND G.ATIVO (+) = 1 ORDER BY 1",
         {},
         {"1|Fixadores", "2|~", "3|~", "4|Fixadores"}},
        {"two conditions marking one table",
         "SELECT R.NUMERO_REQUISICAO, I.CODIGO_MATERIAL FROM TAVRO_MAT.REQUISICAO R, "
         "TAVRO_MAT.ITEM_REQUISICAO I WHERE R.ANO_REQUISICAO = I.ANO_REQUISICAO(+) AND "
         "R.NUMERO_REQUISICAO = I.NUMERO_REQUISICAO(+) ORDER BY 1, 2",
         {},
         {"1|1", "1|2", "2|3", "3|~"}},
        {"the joined table listed first, joined to two kept tables",
         "SELECT R.NUMERO_REQUISICAO, M.CODIGO_MATERIAL, I.QUANTIDADE FROM "
         "TAVRO_MAT.ITEM_REQUISICAO I, TAVRO_MAT.REQUISICAO R, TAVRO_MAT.MATERIAL M WHERE "
         "I.NUMERO_REQUISICAO(+) = R.NUMERO_REQUISICAO AND I.CODIGO_MATERIAL(+) = "
         "M.CODIGO_MATERIAL AND M.CODIGO_MATERIAL IN (1, 3) ORDER BY 1, 2",
         {},
         {"1|1|5", "1|3|~", "2|1|~", "2|3|1", "3|1|~", "3|3|~"}},
        {"a chain: the second join hangs on the first joined table",
         "SELECT R.NUMERO_REQUISICAO, M.NOME FROM TAVRO_MAT.MATERIAL M, "
         "TAVRO_MAT.ITEM_REQUISICAO I, TAVRO_MAT.REQUISICAO R WHERE R.NUMERO_REQUISICAO = "
         "I.NUMERO_REQUISICAO(+) AND I.CODIGO_MATERIAL = M.CODIGO_MATERIAL(+) ORDER BY 1, 2",
         {},
         {"1|Parafuso", "1|porca", "2|Arruela", "3|~"}},
        {"a condition on the joined table without the mark filters after the join",
         "SELECT M.CODIGO_MATERIAL FROM TAVRO_MAT.MATERIAL M, TAVRO_MAT.GRUPO G WHERE "
         "M.CODIGO_GRUPO = G.CODIGO_GRUPO(+) AND G.ATIVO IS NULL ORDER BY 1",
         {},
         {"3"}},
        {"a mark on a column of the outer query inside a subquery is a plain condition",
         "SELECT M.CODIGO_MATERIAL FROM TAVRO_MAT.MATERIAL M WHERE EXISTS (SELECT 1 FROM "
         "TAVRO_MAT.ITEM_REQUISICAO I WHERE I.CODIGO_MATERIAL = M.CODIGO_MATERIAL(+)) ORDER BY 1",
         {},
         {"1", "2", "3"}},
        {"a mark on the subquery's own column against the outer query",
         "SELECT M.CODIGO_MATERIAL, (SELECT MAX(QUANTIDADE) FROM TAVRO_MAT.ITEM_REQUISICAO "
         "WHERE CODIGO_MATERIAL(+) = M.CODIGO_MATERIAL) Q FROM TAVRO_MAT.MATERIAL M ORDER BY 1",
         {},
         {"1|5", "2|2.5", "3|1", "4|~"}},
        {"an outer join on an expression and a bind",
         "SELECT M.CODIGO_MATERIAL, G.DESCRICAO FROM TAVRO_MAT.MATERIAL M, TAVRO_MAT.GRUPO G "
         "WHERE M.CODIGO_GRUPO + 10 = G.CODIGO_GRUPO(+) AND G.ATIVO(+) = :ativo ORDER BY 1",
         {{"ATIVO", 0.0}},
         {"1|Metais", "2|~", "3|~", "4|Metais"}},
    });
}

// Covers the places where Oracle's NULL and text rules part from those of other engines. An empty
// string is NULL, so "OBSERVACOES = ''" matches nothing and only the IS NULL test brings back
// requests 2 and 3. The || operator skips a NULL operand instead of turning the whole result NULL,
// yet a join of nothing but NULLs is NULL.
TEST(SqlRewrites, OracleBuiltInsAndNullRules) {
    // SYSDATE stands still at 2024-03-05 14:30:15, which is what lets exact texts be expected.
    // Dates count in days, so subtracting 0.5 goes back twelve hours to 02:30:15, and midnight on
    // 5 March minus 1 March is 4. Numbers print without needless decimals: 'n', 1, 2.5 and 4 / 2
    // join to n12.52. A mask of '990.99' is seven places wide with its sign, so 3.14 gets three
    // leading blanks.
    runCases({
        {"DECODE matches NULL with NULL",
         "SELECT R.NUMERO_REQUISICAO, DECODE(R.ATENDIDA, NULL, 'nulo', 1, 'sim', 'não') FROM "
         "TAVRO_MAT.REQUISICAO R ORDER BY 1",
         {},
         {"1|sim", "2|nulo", "3|não"}},
        {"DECODE without a default gives NULL",
         "SELECT DECODE(:x, 1, 'um') FROM DUAL",
         {{"X", 2.0}},
         {"~"}},
        {"'' is NULL, in comparisons and in NVL",
         "SELECT R.NUMERO_REQUISICAO, NVL(R.OBSERVACOES, 'vazio'), NVL('', 'x') FROM "
         "TAVRO_MAT.REQUISICAO R WHERE R.OBSERVACOES = '' OR R.OBSERVACOES IS NULL ORDER BY 1",
         {},
         {"2|vazio|x", "3|vazio|x"}},
        {"|| skips NULL, prints numbers as Oracle does, and nothing joined is NULL",
         "SELECT 'a' || NULL || 'b', NULL || '', 'n' || M.CODIGO_MATERIAL || 2.5 || (4 / 2) "
         "FROM TAVRO_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = 1",
         {},
         {"ab|~|n12.52"}},
        {"session values, dates truncated and formatted",
         "SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS'), TRUNC(SYSDATE), "
         "TO_CHAR(SYSDATE, 'YYYY'), TO_NUMBER(TO_CHAR(SYSDATE, 'YYYY')) + 1, USER, "
         "TO_CHAR(SYSDATE) FROM DUAL",
         {},
         {"05/03/2024 14:30:15|2024-03-05 00:00:00|2024|2025|ALMOX|05/03/2024"}},
        {"number masks keep Oracle's sign position",
         "SELECT '(' || TO_CHAR(5, '09') || ')', TO_CHAR(-5, '09'), TO_CHAR(123, '09'), "
         "TO_CHAR(7), TO_CHAR(3.14159, '990.99'), TO_CHAR(5, 'FM09') FROM DUAL",
         {},
         {"( 05)|-05|###|7|   3.14|05"}},
        {"date arithmetic in days",
         "SELECT SYSDATE + 1, SYSDATE - 0.5, TRUNC(SYSDATE) - TO_DATE('01/03/2024', "
         "'DD/MM/YYYY') FROM DUAL",
         {},
         {"2024-03-06 14:30:15|2024-03-05 02:30:15|4"}},
        {"text functions with Oracle's edge rules",
         "SELECT SUBSTR('abcdef', 0, 2), SUBSTR('abcdef', 3), SUBSTR('abc', 2, 0), "
         "UPPER('ab'), LOWER('AB'), TRIM('  x  '), TRIM('   ') FROM DUAL",
         {},
         {"ab|cdef|~|AB|ab|x|~"}},
        {"real division and aggregates",
         "SELECT 5 / 2, COUNT(1), SUM(I.QUANTIDADE), MAX(I.QUANTIDADE), COUNT(DISTINCT "
         "I.NUMERO_REQUISICAO) FROM TAVRO_MAT.ITEM_REQUISICAO I",
         {},
         {"2.5|3|8.5|5|2"}},
        {"CASE and CAST",
         "SELECT CASE WHEN M.CODIGO_GRUPO IS NULL THEN 'sem' ELSE CAST(M.CODIGO_GRUPO AS "
         "VARCHAR(10)) END, CASE M.TIPO_MATERIAL WHEN 'M' THEN 1 ELSE 0 END FROM "
         "TAVRO_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL IN (1, 3) ORDER BY M.CODIGO_MATERIAL",
         {},
         {"10|1", "sem|0"}},
    });
}

// Statements pass only if names resolve as Oracle resolves them: a qualified table answers to its
// bare name, a function may be called with or without empty parentheses, and the number of
// arguments picks the overload, 12 for two and 103 for three. LIKE 'p%' must find porca and not
// Parafuso.
TEST(SqlRewrites, NamesLiteralsAndOrdering) {
    // Text set against a DATE column is read as day/month/year, with midnight when no time is
    // given. Request 1, at 10:00 on 1 March, is therefore later than '01/03/2024', and request 3,
    // at 23:59:59 on 28 February, is still inside the BETWEEN because its upper bound spells out
    // that time. Compared as plain text, stored dates beginning with the year would give other
    // rows.
    runCases({
        {"a schema-qualified table referenced by its bare name; unqualified by search path",
         "SELECT MATERIAL.NOME FROM TAVRO_MAT.MATERIAL WHERE MATERIAL.CODIGO_MATERIAL = 1 AND "
         "EXISTS (SELECT 1 FROM grupo WHERE grupo.codigo_grupo = MATERIAL.CODIGO_GRUPO)",
         {},
         {"Parafuso"}},
        {"package functions with and without parentheses, overloads by argument count",
         "SELECT TAVRO.PKG_TAVRO.GET_EMPRESA, tavro.pkg_tavro.get_empresa(), custo_medio(1, 2), "
         "tavro_mat.custo_medio(1, 2, 3), NVL(tavro.pkg_tavro.get_NO_INSERT, 0) FROM DUAL",
         {},
         {"1|1|12|103|0"}},
        {"sequence",
         "SELECT TAVRO_MAT.SQ_NUMERO_REQUISICAO.NEXTVAL SEQUENCIAL FROM DUAL",
         {},
         {"101"}},
        {"a repeated parameter binds one value",
         "SELECT M.CODIGO_MATERIAL FROM TAVRO_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :cod OR "
         "M.CODIGO_GRUPO = :COD * 10 ORDER BY 1",
         {{"COD", 1.0}},
         {"1", "4"}},
        {"a word with a single quote; LIKE sees letter case",
         "SELECT M.CODIGO_MATERIAL FROM TAVRO_MAT.MATERIAL M WHERE M.NOME = 'D''Água' OR "
         "M.NOME LIKE 'p%'",
         {},
         {"2", "4"}},
        {"text compared with a date is day/month/year",
         "SELECT R.NUMERO_REQUISICAO FROM TAVRO_MAT.REQUISICAO R WHERE R.DATA > '01/03/2024' "
         "OR R.DATA BETWEEN '28/02/2024' AND '28/02/2024 23:59:59' ORDER BY 1",
         {},
         {"1", "2", "3"}},
        {"TO_DATE of a literal and of a bind",
         "SELECT R.NUMERO_REQUISICAO FROM TAVRO_MAT.REQUISICAO R WHERE R.DATA >= "
         "TO_DATE('05/03/2024', 'DD-MM-YYYY') OR R.DATA < TO_DATE(:d, 'DD/MM/YYYY') ORDER BY 1",
         {{"D", std::string("29/02/2024")}},
         {"2", "3"}},
        {"NULL sorts last ascending and first descending",
         "SELECT R.NUMERO_REQUISICAO FROM TAVRO_MAT.REQUISICAO R ORDER BY R.ATENDIDA, 1 DESC",
         {},
         {"3", "1", "2"}},
        {"a wrapped derived table ordered by a quoted alias",
         "SELECT * FROM (SELECT M.NOME \"Nome Material\" FROM TAVRO_MAT.MATERIAL M WHERE "
         "M.CODIGO_MATERIAL < 3) ORDER BY \"Nome Material\" DESC",
         {},
         {"porca", "Parafuso"}},
        {"UNION ALL, GROUP BY, HAVING, IN and NOT EXISTS",
         "SELECT I.NUMERO_REQUISICAO, COUNT(1) FROM TAVRO_MAT.ITEM_REQUISICAO I GROUP BY "
         "I.NUMERO_REQUISICAO HAVING COUNT(1) > 1 UNION ALL SELECT R.NUMERO_REQUISICAO, 0 FROM "
         "TAVRO_MAT.REQUISICAO R WHERE NOT EXISTS (SELECT 1 FROM TAVRO_MAT.ITEM_REQUISICAO I "
         "WHERE I.NUMERO_REQUISICAO = R.NUMERO_REQUISICAO) AND R.CODIGO_EMPRESA IN (SELECT 2 "
         "FROM DUAL) ORDER BY 1",
         {},
         {"1|2", "3|0"}},
    });
}

// An ORDER BY term that can never be NULL carries no NULLS clause, so the engine may walk an
// index in order; every other term keeps Oracle's place for NULLs (last ascending, first
// descending). Where a NOT NULL column can still read NULL (the missing side of an outer
// join, an expression) the clause stays.
TEST(SqlOrdering, NullsClauseOnlyWhereATermCanBeNull) {
    struct OrderCase {
        const char* what;
        const char* statement;
        // How often "NULLS" must occur in the translated text. Correct rows alone would not reveal
        // a clause that is present without need, so the count is checked beside them.
        std::size_t nullsClauses;
        Rows rows;
    };
    // The counts follow from what the catalogue declares below. MATERIAL gets no NOT NULL list, so
    // M.CODIGO_MATERIAL keeps its clause: the marked outer join counts it together with the two
    // ITEM_REQUISICAO columns, making three, and the LEFT JOIN case makes two. In the derived
    // table, "R.ANO_REQUISICAO + 0" is an expression and loses what its column declares, while the
    // plain column beside it keeps it, so one clause remains.
    const std::vector<OrderCase> cases = {
        {"NOT NULL columns, by name, alias and position",
         "SELECT R.NUMERO_REQUISICAO N, R.ANO_REQUISICAO FROM TAVRO_MAT.REQUISICAO R "
         "ORDER BY R.ANO_REQUISICAO DESC, N DESC, 2",
         0,
         {"3|2024", "2|2024", "1|2024"}},
        {"a nullable column ascending and descending",
         "SELECT R.NUMERO_REQUISICAO, R.ATENDIDA FROM TAVRO_MAT.REQUISICAO R "
         "ORDER BY R.ATENDIDA, R.NUMERO_REQUISICAO",
         1,
         {"3|0", "1|1", "2|~"}},
        {"a nullable column descending, then a NOT NULL one",
         "SELECT R.NUMERO_REQUISICAO FROM TAVRO_MAT.REQUISICAO R ORDER BY 1 * R.ATENDIDA DESC, "
         "R.NUMERO_REQUISICAO",
         1,
         {"2", "1", "3"}},
        {"through a view that lists its NOT NULL columns",
         "SELECT V.NUMERO_REQUISICAO FROM TAVRO_MAT.V_REQ V ORDER BY V.ANO_REQUISICAO, "
         "V.NUMERO_REQUISICAO DESC, V.ATENDIDA DESC",
         1,
         {"3", "2", "1"}},
        {"through a derived table: plain columns inherit, expressions do not",
         "SELECT * FROM (SELECT R.NUMERO_REQUISICAO, R.ANO_REQUISICAO + 0 ANO FROM "
         "TAVRO_MAT.REQUISICAO R) ORDER BY NUMERO_REQUISICAO DESC, ANO",
         1,
         {"3|2024", "2|2024", "1|2024"}},
        {"a NOT NULL column of an outer-joined table reads NULL where no row joins",
         "SELECT M.CODIGO_MATERIAL, I.NUMERO_REQUISICAO FROM TAVRO_MAT.MATERIAL M, "
         "TAVRO_MAT.ITEM_REQUISICAO I WHERE I.CODIGO_MATERIAL(+) = M.CODIGO_MATERIAL "
         "ORDER BY I.NUMERO_REQUISICAO DESC, I.ANO_REQUISICAO, M.CODIGO_MATERIAL",
         3,
         {"4|~", "3|2", "1|1", "2|1"}},
        {"the same through an ANSI LEFT JOIN",
         "SELECT M.CODIGO_MATERIAL FROM TAVRO_MAT.MATERIAL M LEFT JOIN "
         "TAVRO_MAT.ITEM_REQUISICAO I ON I.CODIGO_MATERIAL = M.CODIGO_MATERIAL "
         "ORDER BY I.NUMERO_REQUISICAO, M.CODIGO_MATERIAL DESC",
         2,
         {"2", "1", "3", "4"}},
    };
    for (const OrderCase& c : cases) {
        SqlFixture fx(fixtureTables());
        // A reference into the fixture, so these changes are what the translator sees. They have
        // to be in place before the first translate of the statement, since the NULLS clauses are
        // decided from them.
        auto& cat = fx.catalogue();
        // ATENDIDA is left out because request 2 holds NULL there. Listing it would remove its
        // clause and leave that row wherever the engine sorts NULLs by default.
        cat.notNull["TAVRO_MAT.REQUISICAO"] = {"ANO_REQUISICAO", "NUMERO_REQUISICAO",
                                               "CODIGO_EMPRESA"};
        cat.notNull["TAVRO_MAT.ITEM_REQUISICAO"] = {"ANO_REQUISICAO", "NUMERO_REQUISICAO"};
        // The view is created directly in SQLite, past the translator, so it must use the engine's
        // own spelling: schema and table together form one quoted name with a dot inside it, not a
        // schema followed by a table.
        ASSERT_EQ(sqlite3_exec(fx.db(),
                               "CREATE VIEW \"TAVRO_MAT.V_REQ\" AS SELECT R.ANO_REQUISICAO, "
                               "R.NUMERO_REQUISICAO, R.ATENDIDA FROM \"TAVRO_MAT.REQUISICAO\" R",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Creating the view does not tell the catalogue about it. The Oracle name is mapped here
        // to the quoted text the translation must write, followed by the column types and the
        // columns that cannot be NULL; ATENDIDA is again left off that last list, which gives the
        // view case its single clause.
        cat.tables["TAVRO_MAT.V_REQ"] = "\"TAVRO_MAT.V_REQ\"";
        cat.columns["TAVRO_MAT.V_REQ"] = {
            {"ANO_REQUISICAO", "NUMBER"}, {"NUMERO_REQUISICAO", "NUMBER"}, {"ATENDIDA", "NUMBER"}};
        cat.notNull["TAVRO_MAT.V_REQ"] = {"ANO_REQUISICAO", "NUMERO_REQUISICAO"};
        try {
            // Only the first statement's text is examined, which is enough for a query. The string
            // is copied, so it stays valid for the counting and the failure messages; an empty
            // translation makes at() throw, and the handler reports it under the case's name.
            const std::string text = fx.translate(c.statement)->statements.at(0).text;
            std::size_t clauses = 0;
            // Each search resumes one character past the last hit, so the loop moves forward and
            // ends when nothing more is found.
            for (auto at = text.find("NULLS"); at != std::string::npos;
                 at = text.find("NULLS", at + 1)) {
                ++clauses;
            }
            EXPECT_EQ(clauses, c.nullsClauses) << c.what << "\n" << text;
            // The rows are checked on the same fixture as the text, so dropping a clause has to
            // leave the order unchanged and not merely shorten the statement.
            EXPECT_EQ(fx.run(c.statement), c.rows) << c.what << "\n" << text;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
    }
}

// Callers find columns by name, so the names must come out as Oracle gives them: a quoted alias
// keeps its case and accents, an unquoted one is raised to upper case, a bare column gives its own
// name, and an unnamed expression gives its text in upper case, as count(1) becomes COUNT(1).
TEST(SqlRewrites, ResultNamesFollowOracleCase) {
    SqlFixture fx(fixtureTables());
    const char* text = "SELECT M.NOME \"Nome Material\", M.CODIGO_MATERIAL \"Código\", m.nome "
                       "nome_min, m.tipo_material, \"CODIGO_GRUPO\", count(1) FROM "
                       "TAVRO_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = 1 GROUP BY M.NOME, "
                       "M.CODIGO_MATERIAL, M.TIPO_MATERIAL, M.CODIGO_GRUPO";
    std::vector<std::string> names = {"Nome Material", "Código",       "NOME_MIN",
                                      "TIPO_MATERIAL", "CODIGO_GRUPO", "COUNT(1)"};
    EXPECT_EQ(fx.run(text), Rows{"Parafuso|1|Parafuso|M|10|1"});
    // Describes the most recent run, so it has to be read before another statement is run on this
    // fixture.
    EXPECT_EQ(fx.lastColumns(), names);
    const auto& st = fx.translate(text)->statements.at(0);
    // The names worked out by the translator must agree with those the engine reported for the
    // same statement, since both are compared with one list.
    EXPECT_EQ(st.resultNames, names);
    using K = sql::ColumnKind;
    // One kind for each result column, in the order of the names. An alias does not change the
    // kind of its column, and COUNT is a number although no table column stands behind it.
    EXPECT_EQ(st.resultKinds,
              (std::vector<K>{K::Text, K::Number, K::Text, K::Text, K::Number, K::Number}));

    // A * over derived tables keeps their names and kinds, however deep.
    const auto& nested = fx.translate("SELECT * FROM (SELECT * FROM (SELECT M.NOME \"Nome\", "
                                      "COUNT(1) N FROM TAVRO_MAT.MATERIAL M GROUP BY M.NOME))")
                             ->statements.at(0);
    EXPECT_EQ(nested.resultNames, (std::vector<std::string>{"Nome", "N"}));
    EXPECT_EQ(nested.resultKinds, (std::vector<K>{K::Text, K::Number}));

    // Behind a * over a table, kinds are known by name though the order is the engine's.
    const auto& star =
        fx.translate("SELECT R.*, R.DATA D2 FROM TAVRO_MAT.REQUISICAO R")->statements.at(0);
    // An empty list is the signal that positions are not known in advance; the reader then has to
    // look kinds up by name. Here that lookup must cover both a column brought in by R.* and the
    // alias D2 given to the same date.
    EXPECT_TRUE(star.resultNames.empty());
    EXPECT_EQ(star.kindsByName.at("DATA"), K::Date);
    EXPECT_EQ(star.kindsByName.at("D2"), K::Date);
}

// The steps share one fixture and build on each other: request 9 is inserted, then read, then
// updated, and items deleted early on are missing later. Reordering them changes the expected
// counts and rows.
TEST(SqlStatements, DmlBlocksAndRoles) {
    SqlFixture fx(fixtureTables());
    // Three rewrites meet in one insert. The date literal is read as day/month/year because its
    // target column is a DATE, the NULL bind matches DECODE's NULL and stores 'A', and '' is
    // stored as NULL, which the NVL in the query below makes visible as '-'.
    fx.run("insert /*PRG# 2050*/ into TAVRO_MAT.REQUISICAO (ANO_REQUISICAO, NUMERO_REQUISICAO, "
           "DATA, TIPO_REQUISICAO, OBSERVACOES) values (:ANO, :NUMERO, '10/04/2024', "
           "DECODE(:TIPO_REQUISICAO,NULL,'A',:TIPO_REQUISICAO), '')",
           {{"ANO", 2024.0}, {"NUMERO", 9.0}, {"TIPO_REQUISICAO", N}});
    EXPECT_EQ(fx.run("SELECT DATA, TIPO_REQUISICAO, NVL(OBSERVACOES, '-') FROM "
                     "TAVRO_MAT.REQUISICAO WHERE NUMERO_REQUISICAO = 9"),
              Rows{"2024-04-10 00:00:00|A|-"});
    fx.run("update /*PRG# 2050*/ TAVRO_MAT.REQUISICAO set DATA = '11/04/2024', ATENDIDA = 1 "
           "where ANO_REQUISICAO = :OLD_ANO_REQUISICAO and NUMERO_REQUISICAO = "
           ":OLD_NUMERO_REQUISICAO",
           {{"OLD_ANO_REQUISICAO", 2024.0}, {"OLD_NUMERO_REQUISICAO", 9.0}});
    // The count belongs to the last statement run, so it is checked before the next query. Both
    // key columns are compared with the old values, which leaves request 9 as the single row
    // changed.
    EXPECT_EQ(fx.lastChanges(), 1);
    EXPECT_EQ(fx.run("SELECT DATA FROM TAVRO_MAT.REQUISICAO WHERE ATENDIDA = 1 AND "
                     "NUMERO_REQUISICAO = 9"),
              Rows{"2024-04-11 00:00:00"});
    // Oracle allows DELETE without FROM. Request 1 has two of the three items, hence the count of
    // 2 and one item left for the block below.
    fx.run("delete TAVRO_MAT.ITEM_REQUISICAO where NUMERO_REQUISICAO = 1");
    EXPECT_EQ(fx.lastChanges(), 2);

    // The no-op that refreshes a row still counts its one row.
    EXPECT_TRUE(fx.run("UPDATE DUAL SET DUMMY = DUMMY").empty());
    EXPECT_EQ(fx.lastChanges(), 1);

    // A block becomes a list of statements to run in order, each with only its own parameters: the
    // call takes EMPRESA, and the words BEGIN and END produce no statement of their own.
    auto block = fx.translate("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); DELETE "
                              "TAVRO_MAT.ITEM_REQUISICAO; END;");
    // Stops the test on a wrong count, because the lines after it index into the list.
    ASSERT_EQ(block->statements.size(), 2u);
    EXPECT_EQ(block->statements[0].parameters, std::vector<std::string>{"EMPRESA"});
    EXPECT_FALSE(block->statements[0].returnsRows);
    fx.run("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); DELETE TAVRO_MAT.ITEM_REQUISICAO; END;",
           {{"EMPRESA", 3.0}});
    // The fixture's getter answers 1 whatever was set, so it cannot prove that the call took
    // effect. The stored value is read straight from fx_state instead, where the bound 3 must have
    // arrived.
    EXPECT_EQ(fx.run("SELECT TAVRO.PKG_TAVRO.GET_EMPRESA FROM DUAL"), Rows{"1"});
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(fx.db(), "SELECT empresa FROM fx_state", -1, &st, nullptr);
    // The column can be read only after a step that returned a row, so the test stops here if
    // there is none.
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 3);
    sqlite3_finalize(st);
    // The block's second statement ran as well: the one item that survived the earlier delete is
    // gone.
    EXPECT_TRUE(fx.run("SELECT * FROM TAVRO_MAT.ITEM_REQUISICAO").empty());

    // The role's password goes bound, never into the text, and is not kept in the cache.
    const char* role = "SET ROLE TAVRO_USER IDENTIFIED BY S3nha'x";
    auto t1 = fx.translate("SET ROLE TAVRO_USER IDENTIFIED BY S3nhaX");
    ASSERT_EQ(t1->statements.size(), 1u);
    EXPECT_EQ(t1->statements[0].text.find("S3nha"), std::string::npos);
    // Compares the two pointers, not the contents: a cached translation would return the same
    // object. Because t1 still holds the first one, its address cannot be reused, so different
    // pointers mean the statement really was translated again.
    EXPECT_NE(fx.translate("SET ROLE TAVRO_USER IDENTIFIED BY S3nhaX"), t1);
    fx.run("SET ROLE TAVRO_USER IDENTIFIED BY S3nhaX");
    // One call is recorded although the statement was translated three times by now, so
    // translating alone does not switch roles. The recorded text also shows that the password
    // reached the call intact through its bind.
    EXPECT_EQ(fx.roleCalls(), std::vector<std::string>{"TAVRO_USER/S3nhaX"});
    try {
        fx.translate(role);
        ADD_FAILURE() << "accepted a malformed password";
    } catch (const sql::SqlError& e) {
        EXPECT_EQ(std::string(e.what()).find("S3nha"), std::string::npos) << e.what();
    }
}

// Each statement must be refused during translation, before an engine sees it, with an error that
// lets a user find the spot. Some are wrong in any dialect; others use forms the translator does
// not take on, such as ROWNUM or (+) mixed with ANSI joins, and must be named as such instead of
// being translated to something else.
TEST(SqlErrors, RejectedLikeAServerNamingPositionAndToken) {
    struct Err {
        std::string statement;
        // Spelled as in the statement, not folded: custo_medio stays in lower case. When the text
        // runs out too early, the words "end of statement" stand in for a token.
        std::string token;
        // Only a part of the message, searched for within the whole text, so the position and
        // token around it can be checked separately.
        std::string message;
    };
    // Several cases turn on where the error is placed. Two tables that mark each other leave
    // neither to be kept, and the error points at M, the first marked one. An impossible date such
    // as 31/02/2024 is caught as a literal, quotes included. Two thousand nested parentheses must
    // end in an ordinary error and not exhaust the stack.
    const std::vector<Err> cases = {
        {"SELECT 1 FROM DUAL; DELETE FROM TAVRO_MAT.MATERIAL", "DELETE", "not properly ended"},
        {"SELECT * FROM TAVRO_MAT.NADA", "TAVRO_MAT", "table or view does not exist"},
        {"SELECT X.NOME FROM TAVRO_MAT.MATERIAL M", "X", "invalid identifier"},
        {"SELECT * FROM TAVRO_MAT.MATERIAL M WHERE M.NOME = ", "end of statement",
         "missing expression"},
        {"SELECT * FROM TAVRO_MAT.MATERIAL M, TAVRO_MAT.GRUPO G, TAVRO_MAT.UNIDADE_MEDIDA U "
         "WHERE M.CODIGO_GRUPO = G.CODIGO_GRUPO(+) + U.DESCRICAO(+)",
         "G", "only one outer-joined table"},
        {"SELECT * FROM TAVRO_MAT.MATERIAL M, TAVRO_MAT.GRUPO G WHERE "
         "M.CODIGO_GRUPO = G.CODIGO_GRUPO(+) OR G.ATIVO(+) = 1",
         "G", "OR or IN"},
        {"SELECT * FROM TAVRO_MAT.MATERIAL M, TAVRO_MAT.GRUPO G WHERE "
         "M.CODIGO_GRUPO(+) = G.CODIGO_GRUPO AND G.ATIVO(+) = M.CODIGO_MATERIAL",
         "M", "outer-joined to each other"},
        {"SELECT G.ATIVO(+) FROM TAVRO_MAT.GRUPO G", "G", "not allowed here"},
        {"SELECT * FROM TAVRO_MAT.MATERIAL M JOIN TAVRO_MAT.GRUPO G ON M.CODIGO_GRUPO = "
         "G.CODIGO_GRUPO, TAVRO_MAT.UNIDADE_MEDIDA U WHERE U.DESCRICAO(+) = M.NOME",
         "JOIN", "ANSI joins"},
        {"SELECT * FROM TAVRO_MAT.REQUISICAO R WHERE R.DATA = '31/02/2024'", "'31/02/2024'",
         "does not match format"},
        {"SELECT custo_medio(1) FROM DUAL", "custo_medio", "wrong number or types of arguments"},
        {"SELECT TAVRO_MAT.SQ_NADA.NEXTVAL FROM DUAL", "TAVRO_MAT", "sequence does not exist"},
        {"SELECT ROWNUM FROM DUAL", "ROWNUM", "not supported"},
        {"BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(1) END;", "END", "missing ;"},
        {"SELECT " + std::string(2000, '(') + "1" + std::string(2000, ')') + " FROM DUAL", "(",
         "nested too deeply"},
    };
    // One fixture serves the whole list, since the statements are only translated and never run.
    SqlFixture fx(fixtureTables());
    for (const Err& c : cases) {
        try {
            fx.translate(c.statement);
            ADD_FAILURE() << "accepted: " << c.statement;
        } catch (const sql::SqlError& e) {
            std::string what = e.what();
            EXPECT_EQ(e.token(), c.token) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            // The position appears twice, as a number on the error and inside its message, and the
            // two must agree.
            EXPECT_NE(what.find("position " + std::to_string(e.position())), std::string::npos)
                << what;
            // That wording does not occur in the statement, so there is no text to compare at its
            // position.
            if (c.token != "end of statement") {
                // Positions count from 1 and substr from 0, hence the minus one: in "SELECT ROWNUM
                // FROM DUAL" the error is at 8 and the token starts at index 7. This ties the
                // position to the token itself, which neither check above does.
                EXPECT_EQ(c.statement.substr(e.position() - 1, c.token.size()), c.token) << what;
            }
        }
    }
}

} // namespace
