// Oracle's single-row functions as a criterion types them, translated and run on each engine:
// the expected rows are Oracle's documented answers (the comment beside a group names the page
// of Oracle's SQL Language Reference they come from), the same on SQLite and on PostgreSQL.
#include "tests/sql/PgSqlFixture.h"
#include "tests/sql/SqlFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

using sqltest::EngineFixture;
using sqltest::PgSqlFixture;
using sqltest::SqlFixture;
using sqltest::Table;
using sqltest::Value;
using Rows = std::vector<std::string>;

const Value N{};

std::vector<Table> tables() {
    return {{"TAVRO_MAT.MATERIAL",
             {{"CODIGO_MATERIAL", "NUMBER"},
              {"NOME", "VARCHAR2"},
              {"CODIGO_TEXTO", "VARCHAR2"},
              {"DATA", "DATE"}},
             {{1.0, "Parafuso", "010", "2024-01-31 10:00:00"},
              {2.0, "Tinta", "2", "2024-02-29 00:00:00"},
              {3.0, "Serviço", N, "2024-03-15 08:30:00"},
              {4.0, "ação", "x", N}}}};
}

enum class Engine { SQLite, PostgreSQL };

void PrintTo(Engine engine, std::ostream* out) {
    *out << (engine == Engine::SQLite ? "SQLite" : "PostgreSQL");
}

class SqlGoldenFunctions : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::PostgreSQL) {
            if (sqltest::pgTestServer().empty())
                GTEST_SKIP() << "TAVRO_TEST_PG is not set: no PostgreSQL server to test on "
                                "(scripts/test starts one)";
            fx_ = std::make_unique<PgSqlFixture>(tables());
        } else {
            fx_ = std::make_unique<SqlFixture>(tables());
        }
    }

    struct Case {
        std::string statement;
        Rows rows;
        std::map<std::string, Value> binds = {};
    };

    // Every case runs; a failure names its statement.
    void expectRows(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            try {
                EXPECT_EQ(fx_->run(c.statement, c.binds), c.rows) << c.statement;
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.statement << ": " << e.what();
            }
        }
    }

    // Each statement is refused (by the translator or by the engine when it runs) with an
    // error that says `reason`.
    void expectErrors(std::initializer_list<std::pair<const char*, const char*>> cases) {
        for (const auto& [statement, reason] : cases) {
            try {
                Rows rows = fx_->run(statement);
                ADD_FAILURE() << statement << ": ran and gave " << rows.size() << " rows";
            } catch (const std::exception& e) {
                EXPECT_NE(std::string(e.what()).find(reason), std::string::npos)
                    << statement << ": " << e.what();
            }
        }
    }

    std::unique_ptr<EngineFixture> fx_;
};

// The answers the engines gave otherwise: ROUND to tens and beyond, half away from zero at
// every place; accented letters in UPPER and LOWER; a text literal met by a number.
TEST_P(SqlGoldenFunctions, WrongAnswersMended) {
    expectRows({
        // Page "ROUND (number)": "ROUND(15.193,-1)" is 20; NUMBER values round half away from zero.
        {"select round(15.193, -1) from dual", {"20"}},
        {"select round(15.193, 1), round(15.193) from dual", {"15.2|15"}},
        {"select round(1234.5678, -2), round(155, -1), round(-155, -1) from dual",
         {"1200|160|-160"}},
        {"select round(45, -2), round(50, -2), round(-50, -2) from dual", {"0|100|-100"}},
        {"select round(2.5), round(-2.5), round(-15.5) from dual", {"3|-3|-16"}},
        {"select round(1.005, 2), round(2.675, 2), round(-1.005, 2) from dual",
         {"1.01|2.68|-1.01"}},
        {"select round(15.193, 1.9), round('15.193', -1) from dual", {"15.2|20"}},
        {"select round(null, 1), round(15.193, null) from dual", {"~|~"}},
        // Pages "UPPER", "LOWER": every letter of the character set, accented ones included.
        {"select upper('ação'), lower('AÇÃO') from dual", {"AÇÃO|ação"}},
        {"select upper('español ñandú'), lower('ÀÉÎÕÜ ÑÇ') from dual", {"ESPAÑOL ÑANDÚ|àéîõü ñç"}},
        {"select upper(nome) from tavro_mat.material where codigo_material >= 3 "
         "order by codigo_material",
         {"SERVIÇO", "AÇÃO"}},
        {"select upper(null) from dual", {"~"}},
        // Page "Data Type Comparison Rules", implicit conversion: a character value compared with a
        // numeric one is
        // converted to a number.
        {"select 1 from dual where '010' = 10", {"1"}},
        {"select 1 from dual where 10 = ' 010 '", {"1"}},
        {"select 1 from dual where 2.5 > '10'", {}},
        {"select 1 from dual where 10 in ('11', '010')", {"1"}},
        {"select nome from tavro_mat.material where codigo_material in ('1', '+3') "
         "order by codigo_material",
         {"Parafuso", "Serviço"}},
        {"select nome from tavro_mat.material where codigo_material between '2' and '3.5' "
         "order by codigo_material",
         {"Tinta", "Serviço"}},
    });
    // Page "Data Type Comparison Rules": a text that is not a number fails (ORA-01722).
    expectErrors({
        {"select 1 from dual where 'abc' = 10", "invalid number"},
        {"select 1 from dual where 10 between '1' and 'dez'", "invalid number"},
    });
}

// CEIL, FLOOR, POWER.
TEST_P(SqlGoldenFunctions, NumberFunctions) {
    expectRows({
        // Page "CEIL": the smallest integer greater than or equal to n.
        {"select ceil(15.7), ceil(-15.7), ceil(15), ceil('2.1'), ceil(null) from dual",
         {"16|-15|15|3|~"}},
        // Page "FLOOR": "FLOOR(15.7)" is 15.
        {"select floor(15.7), floor(-15.7), floor(null) from dual", {"15|-16|~"}},
        // Page "POWER": "POWER(3,2)" is 9; a negative base takes an integer exponent.
        {"select power(3, 2), power(2, -1), power(-2, 3), round(power(2, 0.5), 6) from dual",
         {"9|0.5|-8|1.414214"}},
        {"select power(null, 2), power(2, null) from dual", {"~|~"}},
    });
    expectErrors({{"select power(-8, 0.5) from dual", "TAVRO-01428"}});
}

TEST_P(SqlGoldenFunctions, TextFunctions) {
    expectRows({
        // Page "CONCAT": as ||, a NULL joins as nothing.
        {"select concat('Tavro', ' ERP'), concat(null, 'x'), concat(1, 2) from dual",
         {"Tavro ERP|x|12"}},
        {"select concat(null, '') from dual", {"~"}},
        // Page "INITCAP": "INITCAP('the soap')" is 'The Soap'; words end at white space or at a
        // character that is not alphanumeric.
        {"select initcap('the soap'), initcap('ação RÁPIDA'), initcap('o''neil-smith x2y') "
         "from dual",
         {"The Soap|Ação Rápida|O'Neil-Smith X2y"}},
        // Page "INSTR": "INSTR('CORPORATE FLOOR','OR', 3, 2)" is 14, "... -3, 2)" is 2.
        {"select instr('CORPORATE FLOOR', 'OR', 3, 2), instr('CORPORATE FLOOR', 'OR', -3, 2), "
         "instr('CORPORATE FLOOR', 'OR'), instr('CORPORATE FLOOR', 'XX') from dual",
         {"14|2|2|0"}},
        {"select instr('AAAA', 'AA', 1, 2), instr('ação', 'ç'), instr('abc', 'b', 0), "
         "instr('abc', 'c', -1), instr('abc', 'a', 9) from dual",
         {"2|2|0|3|0"}},
        {"select instr(null, 'a'), instr('a', null), instr('a', 'a', null) from dual", {"~|~|~"}},
        {"select nome from tavro_mat.material where instr(nome, 'a', -1) = 4", {"Parafuso"}},
        // Pages "LPAD", "RPAD": "LPAD('Page 1',15,'*.')" is '*.*.*.*.*Page 1'; a longer text is cut
        // to n.
        {"select lpad('Page 1', 15, '*.'), rpad('Page 1', 15, '*.') from dual",
         {"*.*.*.*.*Page 1|Page 1*.*.*.*.*"}},
        {"select lpad('abc', 2), lpad('abc', 5), rpad('abc', 4.9, 'x'), lpad(7, 3, '0') "
         "from dual",
         {"ab|  abc|abcx|007"}},
        {"select lpad('ação', 6, '*'), rpad('ação', 5, 'ç') from dual", {"**ação|açãoç"}},
        {"select length(lpad('x', 1e12, 'y')), length(rpad('x', 40000)) from dual",
         {"32767|32767"}},
        {"select lpad('abc', 0), lpad(null, 3), rpad('abc', 3, null), lpad('abc', null) "
         "from dual",
         {"~|~|~|~"}},
        // Pages "LTRIM", "RTRIM": "LTRIM('<=====>BROWNING<=====>', '<>=')" is 'BROWNING<=====>'.
        {"select ltrim('<=====>BROWNING<=====>', '<>='), rtrim('<=====>BROWNING<=====>', "
         "'<>=') from dual",
         {"BROWNING<=====>|<=====>BROWNING"}},
        {"select ltrim('xxx', 'x'), ltrim('  a  '), rtrim('ação', 'ãoç'), ltrim('a', null) "
         "from dual",
         {"~|a  |a|~"}},
        // Page "TRIM": LEADING, TRAILING or BOTH (the default) of one character, a blank by
        // default.
        {"select trim(leading '0' from '0012300'), trim(trailing '0' from '0012300'), "
         "trim(both '0' from '0012300'), trim('0' from '0012300') from dual",
         {"12300|00123|123|123"}},
        {"select '[' || trim(leading from '  a  ') || ']', trim('  a  '), "
         "trim(both 'x' from 'xxx'), trim(leading null from 'a') from dual",
         {"[a  ]|a|~|~"}},
        {"select trim(leading substr(nome, 1, 1) from nome) from tavro_mat.material "
         "where codigo_material = 2",
         {"inta"}},
        // Page "TRANSLATE": characters without a counterpart are removed; '' for to_string is NULL.
        {"select translate('SQL*Plus User''s Guide', ' */''', '___'), "
         "translate('ação', 'çã', 'ca'), translate('abc', 'a', '') from dual",
         {"SQL_Plus_Users_Guide|acao|~"}},
        // Pages "CHR", "ASCII": codes in the database character set (UTF-8): "CHR(67)||CHR(65)||
        // CHR(84)" is 'CAT'; ASCII of 'é' is its UTF-8 encoding read as a number.
        {"select chr(67) || chr(65) || chr(84), chr(50089), chr(null) from dual", {"CAT|é|~"}},
        {"select ascii(substr('Lopez', 1, 1)), ascii('é'), ascii('abc'), ascii(null) from dual",
         {"76|50089|97|~"}},
        // Page "NVL2": the second argument when the first is not NULL, the third otherwise.
        {"select nvl2(null, 'a', 'b'), nvl2(1, 'a', 'b'), nvl2('', 1, 2) from dual", {"b|a|2"}},
        {"select nome from tavro_mat.material where nvl2(codigo_texto, 1, 0) = 0", {"Serviço"}},
    });
    expectErrors({
        {"select instr('abc', 'b', 1, 0) from dual", "TAVRO-01428"},
        {"select chr(-1) from dual", "TAVRO-01428"},
        {"select chr(196) from dual", "TAVRO-01428"},
        {"select trim(leading 'ab' from 'abc') from dual",
         "trim set should have only one character"},
        {"select trim(leading substr(nome, 1, 2) from nome) from tavro_mat.material",
         "TAVRO-30001"},
        {"select concat('a') from dual", "invalid number of arguments"},
    });
}

TEST_P(SqlGoldenFunctions, DateFunctions) {
    expectRows({
        // Page "ADD_MONTHS": the same day, or the last day of the month when the date is the last
        // of
        // its month or the month reached has fewer days; the time of day stays.
        {"select add_months(to_date('31/01/2024', 'DD/MM/YYYY'), 1), "
         "add_months(to_date('29/02/2024', 'DD/MM/YYYY'), 12), "
         "add_months(to_date('28/02/2023', 'DD/MM/YYYY'), 1) from dual",
         {"2024-02-29 00:00:00|2025-02-28 00:00:00|2023-03-31 00:00:00"}},
        {"select add_months(to_date('15/03/2024 10:30:00', 'DD/MM/YYYY HH24:MI:SS'), -14), "
         "add_months('30/04/2024', 1), add_months(null, 1) from dual",
         {"2023-01-15 10:30:00|2024-05-31 00:00:00|~"}},
        {"select add_months(data, 1) from tavro_mat.material order by codigo_material",
         {"2024-02-29 10:00:00", "2024-03-31 00:00:00", "2024-04-15 08:30:00", "~"}},
        // Page "LAST_DAY": the last day of the date's month, its time kept.
        {"select last_day(to_date('15/02/2024 08:00:00', 'DD/MM/YYYY HH24:MI:SS')), "
         "last_day(to_date('10/12/2023', 'DD/MM/YYYY')), last_day(null) from dual",
         {"2024-02-29 08:00:00|2023-12-31 00:00:00|~"}},
        // Page "MONTHS_BETWEEN": "MONTHS_BETWEEN(TO_DATE('02-02-1995','MM-DD-YYYY'),
        // TO_DATE('01-01-1995','MM-DD-YYYY'))" is 1.03225806; whole months for the same day
        // or two last days; the rest in months of 31 days.
        {"select round(months_between(to_date('02-02-1995', 'MM-DD-YYYY'), "
         "to_date('01-01-1995', 'MM-DD-YYYY')), 8) from dual",
         {"1.03225806"}},
        {"select months_between(to_date('31/03/2024', 'DD/MM/YYYY'), "
         "to_date('29/02/2024', 'DD/MM/YYYY')), "
         "months_between(to_date('15/01/2024 10:00:00', 'DD/MM/YYYY HH24:MI:SS'), "
         "to_date('15/03/2024', 'DD/MM/YYYY')), "
         "round(months_between(to_date('01/03/2024 12:00:00', 'DD/MM/YYYY HH24:MI:SS'), "
         "to_date('01/02/2024', 'DD/MM/YYYY') + 1), 6), months_between(null, sysdate) from dual",
         {"1|-2|0.983871|~"}},
        // Pages "TRUNC (date)", "ROUND and TRUNC Date Functions": the format models YYYY (YEAR), Q,
        // MM (MONTH),
        // DD, IW (the ISO week's Monday).
        {"select trunc(to_date('27/10/1992 13:45:10', 'DD/MM/YYYY HH24:MI:SS'), 'YEAR'), "
         "trunc(to_date('27/10/1992 13:45:10', 'DD/MM/YYYY HH24:MI:SS'), 'yyyy'), "
         "trunc(to_date('27/10/1992 13:45:10', 'DD/MM/YYYY HH24:MI:SS'), 'MM') from dual",
         {"1992-01-01 00:00:00|1992-01-01 00:00:00|1992-10-01 00:00:00"}},
        {"select trunc(to_date('27/10/1992 13:45:10', 'DD/MM/YYYY HH24:MI:SS'), 'Q'), "
         "trunc(to_date('15/05/1992', 'DD/MM/YYYY'), 'Q'), "
         "trunc(to_date('27/10/1992 13:45:10', 'DD/MM/YYYY HH24:MI:SS'), 'DD'), "
         "trunc(to_date('27/10/1992 13:45:10', 'DD/MM/YYYY HH24:MI:SS'), 'IW'), "
         "trunc(to_date('01/11/1992', 'DD/MM/YYYY'), 'IW') from dual",
         {"1992-10-01 00:00:00|1992-04-01 00:00:00|1992-10-27 00:00:00|1992-10-26 "
          "00:00:00|1992-10-26 00:00:00"}},
        {"select trunc(data, 'MM') from tavro_mat.material where codigo_material = 3",
         {"2024-03-01 00:00:00"}},
        {"select count(*) from tavro_mat.material where trunc(data, 'YYYY') = "
         "to_date('01/01/2024', 'DD/MM/YYYY')",
         {"3"}},
        // Page "EXTRACT (datetime)": YEAR, MONTH and DAY of a date.
        {"select extract(year from to_date('07/03/1998', 'DD/MM/YYYY')), "
         "extract(month from to_date('07/03/1998', 'DD/MM/YYYY')), "
         "extract(day from to_date('07/03/1998', 'DD/MM/YYYY')), extract(year from null) "
         "from dual",
         {"1998|3|7|~"}},
        {"select nome from tavro_mat.material where extract(month from data) = 2", {"Tinta"}},
    });
    expectErrors({
        {"select trunc(sysdate, 'XX') from dual", "date format not recognized"},
        {"select extract(hour from sysdate) from dual", "invalid extract field"},
        {"select add_months('31-01-2024x', 1) from dual", "literal does not match format"},
        {"select add_months(to_date('15/01/9999', 'DD/MM/YYYY'), 12) from dual", "TAVRO-01841"},
        {"select add_months(sysdate, 1e9) from dual", "TAVRO-01841"},
    });
}

// A built-in that needs its argument more than once still draws a sequence value once: the
// sequence stands where each use would draw the next.
TEST_P(SqlGoldenFunctions, EachOperandOnce) {
    const std::string seq = "tavro_mat.sq_numero_requisicao.nextval";
    expectRows({
        {("select lpad(" + seq + ", 5, '0') from dual"), {"00101"}},
        {("select add_months(to_date('31/01/2024', 'DD/MM/YYYY'), " + seq + " - 101) from dual"),
         {"2024-02-29 00:00:00"}},
        {("select last_day(to_date('15/01/2024', 'DD/MM/YYYY') + (" + seq + " - 103)) from dual"),
         {"2024-01-31 00:00:00"}},
        {("select months_between(to_date('15/03/2024', 'DD/MM/YYYY'), to_date('15/01/2024', "
          "'DD/MM/YYYY') + (" +
          seq + " - 104)), instr('a', 'a', 1, " + seq + " - 104) from dual"),
         {"2|1"}},
        {("select nvl2(" + seq + ", 1, 0), " + "round(" + seq + " + 0.5, -1) from dual"),
         {"1|110"}},
        {("select " + seq + " from dual"), {"108"}},
    });
}

// Page "ROWNUM Pseudocolumn": the first n rows the query finds; a condition that needs a row
// numbered above 1 before it (ROWNUM = 2, ROWNUM > 1) finds none.
TEST_P(SqlGoldenFunctions, RownumInWhere) {
    const std::string count = "select count(*) from (select nome from tavro_mat.material ";
    const struct {
        const char* where;
        const char* rows;
        std::map<std::string, Value> binds = {};
    } cases[] = {
        {"where rownum <= 2", "2"},
        {"where rownum < 3", "2"},
        {"where 3 > rownum", "2"},
        {"where rownum = 1", "1"},
        {"where rownum = 2", "0"},
        {"where rownum > 1", "0"},
        {"where rownum > 0", "4"},
        {"where rownum >= 1", "4"},
        {"where rownum <= 0", "0"},
        {"where rownum <= 2.5", "2"},
        {"where rownum < 2.5", "2"},
        {"where rownum <= 10 and codigo_material > 2", "2"},
        {"where codigo_material > 1 and rownum < 2", "1"},
        {"where rownum <= :n", "3", {{"N", 3.0}}},
        {"where rownum < :n", "2", {{"N", 2.5}}},
        {"where rownum <= :n", "0", {{"N", N}}},
    };
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(fx_->run(count + c.where + ")", c.binds), Rows{c.rows}) << c.where;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.where << ": " << e.what();
        }
    }
    expectRows({
        // The top-N query: ordered in a subquery, numbered outside it.
        {"select nome from (select nome from tavro_mat.material order by codigo_material "
         "desc) where rownum <= 2",
         {"ação", "Serviço"}},
        {"select nome from tavro_mat.material where codigo_material = (select "
         "codigo_material from tavro_mat.material where codigo_material > 3 and rownum = 1)",
         {"ação"}},
    });
    expectErrors({
        {"select count(*) from tavro_mat.material where rownum <= 2", "ROWNUM"},
        {"select nome from tavro_mat.material where rownum <= 2 or codigo_material = 1", "ROWNUM"},
        {"select rownum from tavro_mat.material", "ROWNUM"},
        {"delete from tavro_mat.material where rownum <= 1", "ROWNUM"},
    });
}

INSTANTIATE_TEST_SUITE_P(Sql, SqlGoldenFunctions,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                             return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
