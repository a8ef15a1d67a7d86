// A bounded, repeatable fuzz run for the test suite: the module's statements mutated a few
// thousand times with a fixed seed, each through the whole front end. A crash, a hang (the test
// timeout), a leak (LeakSanitizer) or a broken invariant fails it.
#include "platform/sql/fuzz/FuzzOne.h"
#include "tests/sql/CorpusStatements.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // A first argument that is not a number reads as 0 rounds, which still runs the unmodified
    // seeds and the oversized inputs at the end.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 4000;
    std::vector<std::string> seeds = {
        sqltest::kItemQuery,
        sqltest::kRequisitionQuery,
        "SELECT NVL(tavro.pkg_tavro.get_empresa,0) E, DECODE(:x,NULL,'a',1,'b','c') D FROM DUAL",
        "select user \"USER\" from dual",
        "SELECT TAVRO_MAT.SQ_NUMERO_REQUISICAO.NEXTVAL SEQUENCIAL FROM DUAL",
        "BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); DELETE TAVRO_MAT.ESTOQUE; END;",
        "SET ROLE TAVRO_USER IDENTIFIED BY segredo",
        "UPDATE DUAL SET DUMMY = DUMMY",
        "delete /*PRG# 2050*/ from TAVRO_MAT.REQUISICAO where ANO_REQUISICAO = :OLD_ANO",
        "insert into TAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) values (:C, 'it''s')",
        "SELECT * FROM ( SELECT M.NOME \"Nome Material\" FROM TAVRO_MAT.MATERIAL M ) X where "
        "(\"Nome Material\" like '%a%') /* Clausula ORDER BY */ order by \"Nome Material\" desc",
        "SELECT R.DATA FROM TAVRO_MAT.REQUISICAO R WHERE R.DATA > '01/02/2024' AND "
        "TRUNC(SYSDATE) - 1 < R.DATA AND TO_CHAR(R.DATA, 'DD/MM/YYYY') <> TO_CHAR(5, '09')",
        "SELECT CASE WHEN 1 = 1 THEN CAST(1 AS NUMBER) END, SUBSTR('ab', 0, 1) FROM DUAL -- c",
    };
    // The forms the parser reads besides plain calls: TRIM's and EXTRACT's, ROWNUM.
    seeds.insert(
        seeds.end(),
        {
            "SELECT TRIM(LEADING '0' FROM NOME), LPAD(NOME, 5, '*') FROM TAVRO_MAT.MATERIAL",
            "SELECT EXTRACT(YEAR FROM DATA) FROM TAVRO_MAT.REQUISICAO WHERE ROWNUM <= :n",
            "SELECT INSTR('ab', 'a', -1, 2) FROM DUAL WHERE TRUNC(SYSDATE, 'MM') < SYSDATE",
        });
    // Fragments that exercise the lexer's and parser's edges when spliced in.
    const std::vector<std::string> fragments = {
        "(",
        ")",
        "(+)",
        "'",
        "''",
        "\"",
        "--",
        "/*",
        "*/",
        ":",
        ":x",
        ":1",
        ";",
        ",",
        ".",
        "||",
        "<>",
        "^=",
        "!=",
        "SELECT",
        "FROM",
        "WHERE",
        "UNION ALL",
        "BEGIN",
        "END;",
        "NULL",
        "DUAL",
        "(SELECT 1 FROM DUAL)",
        " AND ",
        " OR ",
        "DECODE(",
        "NVL(",
        "E.",
        "1e",
        "\xc3\xa7",
        "\xff",
        std::string(1, '\0'),
        "N'",
        "CASE WHEN",
        "IN (",
        "EXISTS (",
        "TRIM(",
        "LEADING ",
        " FROM ",
        "EXTRACT(",
        "ROWNUM",
    };
    // The generator's sequence is fixed by the C++ standard, and the plain modulo below avoids the
    // library's own distributions, whose results may differ between implementations. A failing
    // round can therefore be repeated.
    std::mt19937 rng(20240305);
    // Gives an index in 0..n-1, so n must not be 0.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    // The seeds go through unchanged first, so a failure here is not the work of a mutation.
    for (const std::string& s : seeds) {
        sql::fuzz::fuzzOne(s);
    }
    for (int round = 0; round < rounds; ++round) {
        // A copy: the edits of one round do not reach the seed list or later rounds.
        std::string s = seeds[pick(seeds.size())];
        int edits = 1 + static_cast<int>(pick(4));
        for (int e = 0; e < edits; ++e) {
            // The extra 1 lets the position equal the length, so an insertion can also land at the
            // very end.
            std::size_t at = s.empty() ? 0 : pick(s.size() + 1);
            switch (pick(5)) {
            case 0:
                s.insert(at, fragments[pick(fragments.size())]);
                break;
            case 1:
                if (!s.empty()) {
                    // Clamped to the last byte: with 5 bytes and position 5, byte 4 is erased. Up
                    // to 8 bytes go, fewer at the end of the text.
                    s.erase(std::min(at, s.size() - 1), 1 + pick(8));
                }
                break;
            case 2:
                if (!s.empty()) {
                    // Any byte value may come out, including NUL and half of a UTF-8 sequence.
                    s[std::min(at, s.size() - 1)] = static_cast<char>(rng());
                }
                break;
            case 3: { // splice a piece of another seed
                const std::string& other = seeds[pick(seeds.size())];
                std::size_t from = pick(other.size());
                // Takes 1 to 40 bytes, cut short at the seed's end, without regard for token
                // borders.
                s.insert(at, other.substr(from, 1 + pick(40)));
                break;
            }
            default:
                // Cutting at 0 leaves an empty statement, which the next edits and the front end
                // must both accept.
                if (at < s.size()) {
                    s = s.substr(0, at);
                }
                break;
            }
        }
        sql::fuzz::fuzzOne(s);
    }
    // Nesting and chains far beyond any statement must end in an error, not a crash.
    sql::fuzz::fuzzOne("SELECT " + std::string(100000, '(') + "1" + std::string(100000, ')') +
                       " FROM DUAL");
    // A long sum nests without any parenthesis: read left to right, 50000 additions can make a
    // tree just as deep.
    std::string chain = "SELECT 1";
    for (int i = 0; i < 50000; ++i) {
        chain += "+1";
    }
    sql::fuzz::fuzzOne(chain + " FROM DUAL");
    // Ends with 2000 tables, A0 to A1999, tied by 1999 joins.
    std::string joins = "SELECT 1 FROM TAVRO_MAT.MATERIAL A0";
    for (int i = 1; i < 2000; ++i) {
        joins += " JOIN TAVRO_MAT.MATERIAL A" + std::to_string(i) + " ON 1 = 1";
    }
    sql::fuzz::fuzzOne(joins);
    // One long run of blanks and a single 5000-letter word, to stretch scanning rather than
    // nesting.
    sql::fuzz::fuzzOne("BEGIN " + std::string(100000, ' ') + std::string(5000, 'B') + " END;");
    // 20000 blocks are opened and none is closed, so the input ends at its deepest point.
    std::string blocks;
    for (int i = 0; i < 20000; ++i) {
        blocks += "BEGIN ";
    }
    sql::fuzz::fuzzOne(blocks);
    // The figure counts the mutated rounds, not the seeds or the oversized inputs.
    std::printf("%d mutated statements passed\n", rounds);
    return 0;
}
