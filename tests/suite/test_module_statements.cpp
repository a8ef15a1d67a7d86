// The statements the module sends, run on the demo database through the translator, on SQLite
// and on PostgreSQL: every table, view, column and server object they name exists, and the
// story's answers come back the same on both. Those of the requisition rules come from the
// functions that build what is sent.

#include "tests/suite/SuiteFixture.h"

#include "suite/Demo.h"
#include "suite/Postgres.h"
#include "suite/Schema.h"
#include "suite/Suite.h"

#include "platform/db/Database.h"
#include "platform/db/PgConnection.h"
#include "platform/sql/Translator.h"
#include "requisitions/U_Consulta_Estoque.h"
#include "requisitions/U_Item_Requisicao_Novo.h"
#include "requisitions/rules/ItemRules.h"
#include "requisitions/rules/MaterialRules.h"
#include "requisitions/rules/WarehouseRules.h"
#include "session/U_Funcoes_Banco.h"

#include <QDate>
#include <QScopeGuard>

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

using namespace suite_test;

namespace {

// One demo database per engine for the whole suite of statements: they only read.
class ModuleStatements : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::PostgreSQL)
            SKIP_WITHOUT_PG_SUITE();
        Demo& demo = demos()[static_cast<int>(GetParam())];
        if (!demo.db) {
            auto database = std::make_unique<SuiteDb>(GetParam());
            auto connection = database->connect(QStringLiteral("user=ALMOX1"));
            if (auto* pg = dynamic_cast<db::PgConnection*>(connection.get())) {
                suite::loadDemo(*pg, QDate::currentDate());
            } else {
                if (!suite::hasSchema(handle(*connection)))
                    suite::createDatabase(handle(*connection));
                suite::loadDemo(handle(*connection), QDate::currentDate());
            }
            demo.db = std::move(database);
            demo.c = std::move(connection);
        }
        c = demo.c.get();
    }
    static void TearDownTestSuite() {
        for (Demo& demo : demos()) {
            demo.c.reset();
            demo.db.reset();
        }
    }
    std::vector<std::vector<QVariant>> run(const QStringList& lines,
                                           const db::BoundParams& params = {}) {
        try {
            return rows(*c, lines.join(QLatin1Char('\n')), params);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
            return {};
        }
    }

    struct Demo {
        std::unique_ptr<SuiteDb> db;
        std::unique_ptr<db::Connection> c;
    };
    static std::array<Demo, 2>& demos() {
        static std::array<Demo, 2> all;
        return all;
    }
    bool onPg() const { return GetParam() == Engine::PostgreSQL; }
    // The embedded engine's plan of a module statement, one step a line: what a fall-back to
    // a scan of a large table would show.
    std::string sqlitePlan(const QStringList& lines) {
        sql::Translator translator(sql::Dialect::SQLite, suite::catalogue());
        const auto translation = translator.translate(lines.join(QLatin1Char('\n')).toStdString());
        if (translation->statements.size() != 1u) {
            ADD_FAILURE() << "the statement became " << translation->statements.size();
            return {};
        }
        const std::string& text = translation->statements[0].text;
        sqlite3_stmt* plan = nullptr;
        if (sqlite3_prepare_v2(handle(*c), ("EXPLAIN QUERY PLAN " + text).c_str(), -1, &plan,
                               nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(handle(*c)) << "\n" << text;
            return {};
        }
        std::string steps;
        while (sqlite3_step(plan) == SQLITE_ROW)
            steps +=
                reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)) + std::string("\n");
        sqlite3_finalize(plan);
        return steps;
    }
    db::Connection* c = nullptr;
};

SUITE_ON_BOTH_ENGINES(ModuleStatements);

TEST_P(ModuleStatements, RequisitionItemsWithTheirDescriptions) {
    const auto items = run(
        {QStringLiteral("SELECT * FROM("),
         QStringLiteral("SELECT /*PRG# 2051*/ I.CODIGO_MATERIAL, M.NOME \"Nome Material\", "
                        "I.ANO_REQUISICAO, I.NUMERO_REQUISICAO, I.CODIGO_CTE, I.ANO_ORDEM_SERVICO, "
                        "I.NUMERO_ORDEM_SERVICO, I.SEQUENCIAL_MATERIAL, I.CODIGO_OBJETO_CUSTO, "
                        "O.DESCRICAO \"Descrição Objeto Custo\", I.CODIGO_ALMOXARIFADO, A.NOME "
                        "\"Descricao Almoxarifado\", I.QUANTIDADE_REQUISITADA, "
                        "M.CODIGO_UNIDADE_MEDIDA, U.DESCRICAO UNIDADE_MEDIDA, "
                        "I.QUANTIDADE_RETIRADA, I.DATA_ATENDIMENTO, I.ORIGEM, "
                        "I.QUANTIDADE_APROVADA, I.CODIGO_LOCAL, I.ID_BEM, E.DESCRICAO "
                        "DESCRICAO_BEM, E.CODIGO_BEM, I.VALOR_UNITARIO, I.REQUISICAO_VALOR, "
                        "M.CODIGO_FAMILIA, M.CODIGO_GRUPO, I.QUANTIDADE_DIGITADA_RET, "
                        "I.CODIGO_UNIDADE_DIGITADA_RET, I.VALOR_UNITARIO * "
                        "decode(I.QUANTIDADE_RETIRADA, 0, 1, I.QUANTIDADE_RETIRADA) VALOR_SAIDA, "
                        "I.CODIGO_EMPENHO, R.CODIGO_EMPRESA, P.DESCRICAO DESCRICAO_EMPENHO, "
                        "(SELECT MAX(EA.DESCRICAO ) FROM TAVRO_MAT.ESTOQUE E, "
                        "TAVRO_MAT.ENDERECO_ALMOXARIFADO EA WHERE EA.ID_ENDERECO_ALMOXARIFADO = "
                        "E.ID_ENDERECO_ALMOXARIFADO AND E.CODIGO_ALMOXARIFADO = "
                        "I.CODIGO_ALMOXARIFADO AND E.CODIGO_MATERIAL = M.CODIGO_MATERIAL) "
                        "ENDERECO_ALMOXARIFADO"),
         QStringLiteral("FROM TAVRO_MAT.ITEM_REQUISICAO I, TAVRO_MAT.REQUISICAO R, "
                        "TAVRO_MAT.MATERIAL M, TAVRO_MAT.ALMOXARIFADO A, TAVRO_GER.EMPENHO P, "
                        "TAVRO_GER.OBJETO_CUSTO O, TAVRO_MAT.UNIDADE_MEDIDA U, TAVRO_FIS.BEM E"),
         QStringLiteral("WHERE I.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND I.CODIGO_ALMOXARIFADO = "
                        "A.CODIGO_ALMOXARIFADO AND I.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO "
                        "(+) AND P.CODIGO_EMPENHO (+) = I.CODIGO_EMPENHO AND "
                        "M.CODIGO_UNIDADE_MEDIDA = U.CODIGO_UNIDADE_MEDIDA AND I.ID_BEM = "
                        "E.ID_BEM (+) AND R.ANO_REQUISICAO = I.ANO_REQUISICAO AND "
                        "R.NUMERO_REQUISICAO = I.NUMERO_REQUISICAO AND I.ANO_REQUISICAO = :ANO "
                        "AND I.NUMERO_REQUISICAO = :NUMERO"),
         QStringLiteral(")")},
        {{QStringLiteral("ANO"), db::DataType::Integer, QDate::currentDate().addDays(-2).year()},
         {QStringLiteral("NUMERO"), db::DataType::Integer, 2}});
    ASSERT_EQ(items.size(), 2u);
    // The bearings for the press: issued at the average cost, with their storage address.
    const auto& rolamento = items[0][0].toInt() == 1001 ? items[0] : items[1];
    EXPECT_EQ(rolamento[11].toString(), QStringLiteral("ALMOXARIFADO DA MANUTENÇÃO"));
    EXPECT_EQ(rolamento[33].toString(), QStringLiteral("ARMÁRIO DE ROLAMENTOS"));
    EXPECT_GT(rolamento[23].toDouble(), 0);
    EXPECT_EQ(rolamento[21].toString(), QStringLiteral("PRENSA HIDRÁULICA 200 T"));
}

TEST_P(ModuleStatements, MaterialLookupsOfTheItemEditor) {
    // Blocked materials are never offered; every material offered is one the user may take.
    const auto offered = run(TF_Item_Requisicao_Novo::sqlPesquisaMaterial(),
                             {txt("WORDSEARCH", QStringLiteral("%DISJUNTOR%"))});
    EXPECT_GT(offered.size(), 5u);
    for (const auto& row : offered)
        EXPECT_NE(row[1].toInt(), 1011);

    // The smallest-factor unit comes first; the box of the sales product is one of them.
    const auto units = run(
        {QStringLiteral("select /*PRG# 1706*/ distinct u.descricao,"),
         QStringLiteral("v.codigo_unidade_medida Codigo,"), QStringLiteral("v.fator"),
         QStringLiteral("from ("),
         QStringLiteral("select codigo_unidade_medida, 1 fator from tavro_mat.material"),
         QStringLiteral("where codigo_material = :codigo_material"), QStringLiteral("union all"),
         QStringLiteral(
             "select codigo_unidade_medida, quantidade_caixa fator from tavro_ven.produto"),
         QStringLiteral("where codigo_material = :codigo_material"), QStringLiteral("union all"),
         QStringLiteral("select codigo_unidade_medida, fator_conversao fator from "
                        "tavro_mat.unidade_equivalente"),
         QStringLiteral("where codigo_material = :codigo_material"),
         QStringLiteral(") v, tavro_mat.unidade_medida u"),
         QStringLiteral("where u.codigo_unidade_medida = v.codigo_unidade_medida"),
         QStringLiteral("order by v.fator")},
        {num("CODIGO_MATERIAL", 1020)});
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0][1].toString(), QStringLiteral("L"));
    EXPECT_EQ(units[2][1].toString(), QStringLiteral("CX"));

    // The group of the gloves carries exactly one commitment.
    const auto single = run(rules::sqlEmpenhoDoGrupo(), {num("CODIGO_MATERIAL", 1007)});
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0][2].toInt(), 1);

    // Stock position of the bearings in the central warehouse: 50 on hand, 4 reserved.
    const auto position = run(TF_Item_Requisicao_Novo::sqlPosicaoEstoque(),
                              {num("MATERIAL", 1001), num("ALMOXARIFADO", 1)});
    ASSERT_EQ(position.size(), 1u);
    EXPECT_EQ(position[0][0].toInt(), 46);
    EXPECT_EQ(position[0][1].toInt(), 50);
    EXPECT_EQ(position[0][3].toInt(), 4);
}

TEST_P(ModuleStatements, StockConsultationOfAMaterialInThreeWarehouses) {
    const QStringList consulta = sqlConsultaAlmoxarifado();
    // One material's stock rows are found by its key, never by reading every stock row.
    if (!onPg()) {
        const std::string steps = sqlitePlan(consulta);
        EXPECT_EQ(steps.find("SCAN"), std::string::npos) << steps;
    }
    const auto grid = run(consulta, {num("MATERIAL", 1001), num("EMPRESA", 1)});
    ASSERT_EQ(grid.size(), 3u);
    double total = 0;
    for (const auto& row : grid)
        total += row[2].toDouble();
    EXPECT_DOUBLE_EQ(total, 71);

    const auto contas =
        run(rules::sqlContaContabil(), {num("CODIGO_EMPENHO", 3102), num("CODIGO_EMPRESA", 2)});
    // The branch uses the head office's account with its one cost object.
    ASSERT_EQ(contas.size(), 1u);
    EXPECT_EQ(contas[0][2].toInt(), 1);
    EXPECT_EQ(contas[0][3].toInt(), 12);
    EXPECT_EQ(contas[0][6].toString(), QStringLiteral("MANUTENÇÃO INDUSTRIAL"));
}

// The stock consultation names the material it is given through BuscaValor, its code a
// double: 900000 is written "9e+05" by Qt, which the embedded engine reads as a number and a
// server's whole-number column refused, failing the consultation there.
TEST_P(ModuleStatements, AMaterialCodeLooksUpTheSameOnBothEngines) {
    db::Database database;
    database.adopt(c);
    c->begin();
    const auto undo = qScopeGuard([&] {
        c->rollback();
        database.drop();
    });
    c->execute(QStringLiteral("INSERT INTO TAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, "
                              "CODIGO_UNIDADE_MEDIDA, CODIGO_FAMILIA, CODIGO_GRUPO) SELECT "
                              "900000, 'BUCHA DE NYLON 8 MM', CODIGO_UNIDADE_MEDIDA, "
                              "CODIGO_FAMILIA, CODIGO_GRUPO FROM TAVRO_MAT.MATERIAL WHERE "
                              "CODIGO_MATERIAL = 1001"));
    for (const QVariant& codigo : {QVariant(900000.0), QVariant(900000), QVariant(9e5f)}) {
        SCOPED_TRACE(codigo.toString().toStdString());
        EXPECT_EQ(BuscaValor(QStringLiteral("TAVRO_MAT.Material"), QStringLiteral("Nome"),
                             QStringLiteral("Codigo_Material"), QString(), codigo)
                      .toString(),
                  QStringLiteral("BUCHA DE NYLON 8 MM"));
    }
}

TEST_P(ModuleStatements, AssetsAndWarehousesOfTheItemEditor) {
    const QStringList asset = TF_Item_Requisicao_Novo::sqlBem();
    EXPECT_EQ(run(asset, {num("CODIGO_BEM", 5001)}).at(0).at(3).toString(), QStringLiteral("A"));
    EXPECT_EQ(run(asset, {num("CODIGO_BEM", 5003)}).at(0).at(3).toString(), QStringLiteral("I"));
    EXPECT_EQ(run(asset, {num("CODIGO_BEM", 7001)}).at(0).at(3).toString(), QStringLiteral("A"));

    // The central warehouse of the company holds the gloves actively: accepted.
    const auto valid = run(
        rules::sqlValidaAlmoxarifado(1, 1007),
        {num("CODIGO_EMPRESA", 1), num("CODIGO_MATERIAL", 1007), num("CODIGO_ALMOXARIFADO", 1)});
    ASSERT_FALSE(valid.empty());
    EXPECT_EQ(valid[0][0].toString(), QStringLiteral("ALMOXARIFADO CENTRAL"));
    EXPECT_EQ(valid[0][2].toInt(), 1);
}

// The browser's list must come from walking an index in order: sorting every requisition of
// the company before the first row shows does not scale.
TEST_P(ModuleStatements, RequisitionListIsReadInIndexOrderWithoutSorting) {
    const QStringList lines = {
        QStringLiteral("SELECT /*PRG# 2050*/ R.*,"),
        QStringLiteral("       T.DESCRICAO DESCRICAO_TIPO_MOVIMENTACAO,"),
        QStringLiteral("       OSI.NUMERO_ORDEM_SERVICO NUM_OS_MANUTENCAO_INDUSTRIAL,"),
        QStringLiteral("       CAST(EQ.CODIGO_EQUIPAMENTO||'-'||TAVRO_FRO.DESCRICAO_EQUIPAMENTO("
                       "EQ.CODIGO_EQUIPAMENTO) AS VARCHAR(50)) DESC_OS_FROTAS,"),
        QStringLiteral("       TP.DESCRICAO DESC_ORDEM_PRODUCAO"),
        QStringLiteral("  FROM TAVRO_MAT.V_REQUISICAO R, TAVRO_MAT.TIPO_MOVIMENTACAO T,"),
        QStringLiteral("       TAVRO_FRO.ORDEM_SERVICO OSF, TAVRO_MAN.ORDEM_SERVICO OSI,"),
        QStringLiteral("       TAVRO_FRO.EQUIPAMENTO EQ, TAVRO_PCP.TABELA_PCP TP"),
        QStringLiteral(" WHERE USO_INTERNO = 'MANUAL'"),
        QStringLiteral("   AND R.CODIGO_TIPO_MOVIMENTACAO = T.CODIGO_TIPO_MOVIMENTACAO(+)"),
        QStringLiteral("   AND R.SEQUENCIAL_ORDEM_SERVICO = OSF.SEQUENCIAL_ORDEM_SERVICO(+)"),
        QStringLiteral("   AND R.SEQUENCIAL_ORDEM_SERVICO = OSI.SEQUENCIAL_ORDEM_SERVICO(+)"),
        QStringLiteral("   AND OSF.CODIGO_EQUIPAMENTO = EQ.CODIGO_EQUIPAMENTO(+)"),
        QStringLiteral("   AND R.ID_TABELA_PCP = TP.ID_TABELA_PCP(+)"),
        QStringLiteral("   AND ((:ATENDIDA = 'S' AND R.ATENDIDA = 1) OR"),
        QStringLiteral("        (:NAO_ATENDIDA = 'S' AND NVL(R.ATENDIDA,0) = 0))"),
        QStringLiteral("   AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral(" ORDER BY ANO_REQUISICAO DESC, NUMERO_REQUISICAO DESC"),
    };
    // PostgreSQL orders NULLs as Oracle does: its translation needs no NULLS clause either.
    // The plan is the embedded engine's question; PostgreSQL's planner chooses by the table's
    // size (the browser's first rows on a large table are a benchmark there).
    if (onPg()) {
        sql::Translator translator(sql::Dialect::PostgreSQL, suite::pgCatalogue());
        const auto translation = translator.translate(lines.join(QLatin1Char('\n')).toStdString());
        ASSERT_EQ(translation->statements.size(), 1u);
        EXPECT_EQ(translation->statements[0].text.find("NULLS"), std::string::npos)
            << translation->statements[0].text;
    } else {
        const std::string statement = lines.join(QLatin1Char('\n')).toStdString();
        sql::Translator translator(sql::Dialect::SQLite, suite::catalogue());
        const auto translation = translator.translate(statement);
        ASSERT_EQ(translation->statements.size(), 1u);
        const std::string& text = translation->statements[0].text;
        EXPECT_EQ(text.find("NULLS"), std::string::npos) << text;

        const std::string steps = sqlitePlan(lines);
        EXPECT_NE(steps.find("IX_REQUISICAO_LISTA"), std::string::npos) << steps;
        EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
    }

    // Same rows, newest first, as the list shows them.
    const auto list =
        run(lines, {txt("ATENDIDA", QStringLiteral("S")), txt("NAO_ATENDIDA", QStringLiteral("S")),
                    num("CODIGO_EMPRESA", 1)});
    ASSERT_FALSE(list.empty());
    for (std::size_t i = 1; i < list.size(); ++i) {
        const auto key = [&](std::size_t r) {
            return std::make_pair(list[r][0].toLongLong(), list[r][1].toLongLong());
        };
        EXPECT_GT(key(i - 1), key(i)) << "row " << i;
    }
}

// The lookups' word searches read the name's substring index: on SQLite the trigram table
// drives the search when the pattern has three characters in a row, on the server the trigram
// index answers the LIKE (seen with sequential scans priced out of reach, since the demo's
// tables are small enough to scan, and with the generic plan the module's prepared statements
// end up with). The rows are those of the same search through an expression no index serves,
// for patterns with and without a trigram, quotes, accents and wildcards.
TEST_P(ModuleStatements, WordSearchesReadTheSubstringIndexAndFindTheSameRows) {
    const QStringList material = TF_Item_Requisicao_Novo::sqlPesquisaMaterial();
    // Every searched column by itself: the index is the way to its rows.
    std::vector<QStringList> buscas;
    for (const suite::SearchedColumn& col : suite::searchedColumns())
        buscas.push_back(
            {QStringLiteral("SELECT %1 FROM %2 WHERE %1 LIKE :WordSearch")
                 .arg(QString::fromLatin1(col.column), QString::fromLatin1(col.table))});
    // The lookups as the module writes them, a search for several words among them: their
    // other conditions may offer another index, never a scan of the table.
    const std::size_t sos = buscas.size();
    buscas.push_back(material);
    buscas.push_back(
        QStringList{QStringLiteral("SELECT * FROM (")} + material +
        QStringList{QStringLiteral(")"), QStringLiteral("WHERE \"Nome\" LIKE :PALAVRA_1")});
    buscas.push_back(
        {QStringLiteral("Select /*PRG# 2051*/  nome \"Nome\", codigo_funcionario \"Código\" "
                        "from TAVRO_RH.Funcionario"),
         QStringLiteral("Where nome like :WordSearch")});
    buscas.push_back(
        {QString::fromUtf8("select /*PRG# 2051*/ Descricao \"Descrição\", "
                           "codigo_tipo_movimentacao \"Código\" from tavro_mat.tipo_movimentacao "),
         QStringLiteral(" WHERE classificacao = 'R' and operacao = 'S' and Descricao like "
                        ":wordsearch  "),
         QStringLiteral("   order by Descricao ")});
    for (std::size_t i = 0; i < buscas.size(); ++i) {
        const QString texto = buscas[i].join(u'\n');
        SCOPED_TRACE(texto.toStdString());
        if (!onPg()) {
            // The half that reads the index: every table it scans is the index itself.
            const std::string steps = sqlitePlan(buscas[i]);
            // The halves of a compound, or of an ordered one (merged).
            const bool ordenado = steps.rfind("MERGE", 0) == 0;
            const auto inicio = steps.find(ordenado ? "\nLEFT\n" : "LEFT-MOST SUBQUERY");
            const auto fim = steps.find(ordenado ? "\nRIGHT\n" : "UNION ALL");
            ASSERT_TRUE(inicio != std::string::npos && fim != std::string::npos) << steps;
            const std::string metade = steps.substr(inicio, fim - inicio);
            EXPECT_NE(metade.find("VIRTUAL TABLE INDEX"), std::string::npos) << steps;
            std::size_t linha = 0;
            while ((linha = metade.find("\nSCAN ", linha)) != std::string::npos) {
                const std::string passo =
                    metade.substr(linha + 1, metade.find('\n', linha + 1) - linha - 1);
                EXPECT_NE(passo.find("VIRTUAL TABLE INDEX"), std::string::npos) << steps;
                ++linha;
            }
            if (i < sos) {
                EXPECT_NE(metade.find("USING INTEGER PRIMARY KEY (rowid=?)"), std::string::npos)
                    << steps;
            }
        } else {
            sql::Translator translator(sql::Dialect::PostgreSQL, suite::pgCatalogue());
            const auto t = translator.translate(texto.toStdString());
            pg_conn* h = dynamic_cast<db::PgConnection&>(*c).handle();
            // Scans of whole tables priced out; for a column alone its ordinary index is
            // dropped for the look (the demo's tables are small enough for the planner to read
            // that index whole): what remains is an index that answers the LIKE itself.
            PQclear(PQexec(h, "BEGIN; SET LOCAL enable_seqscan = off; SET LOCAL "
                              "plan_cache_mode = force_generic_plan"));
            if (i < sos) {
                const suite::SearchedColumn& col = suite::searchedColumns()[i];
                const std::string tabela = col.table;
                const std::string esquema = tabela.substr(0, tabela.find('.'));
                const std::string nome = tabela.substr(tabela.find('.') + 1);
                PQclear(PQexec(h, ("DROP INDEX IF EXISTS \"" + esquema + "\".\"IX_" + nome + "_" +
                                   col.column + "\"")
                                      .c_str()));
            }
            std::vector<std::string> valores;
            for (const std::string& p : t->statements[0].parameters)
                valores.push_back(p == "PALAVRA_1" ? "%O%" : "%ROLAMENTO%");
            std::vector<const char*> ponteiros;
            for (const std::string& v : valores)
                ponteiros.push_back(v.c_str());
            PGresult* r = PQexecParams(h, ("EXPLAIN (COSTS OFF) " + t->statements[0].text).c_str(),
                                       static_cast<int>(ponteiros.size()), nullptr,
                                       ponteiros.data(), nullptr, nullptr, 0);
            std::string steps;
            for (int k = 0; k < PQntuples(r); ++k)
                steps += std::string(PQgetvalue(r, k, 0)) + "\n";
            const std::string erro = PQresultErrorMessage(r);
            PQclear(r);
            PQclear(PQexec(h, "ROLLBACK"));
            EXPECT_TRUE(erro.empty()) << erro;
            EXPECT_EQ(steps.find("Seq Scan"), std::string::npos) << steps;
            if (i < sos) {
                EXPECT_NE(steps.find("_TRGM"), std::string::npos) << steps;
            }
        }
    }

    // The same rows as a comparison no index can serve (the name joined to an empty text).
    const QString semIndice = material.join(u'\n').replace(
        QStringLiteral("M.nome                like"), QStringLiteral("M.nome || ''          like"));
    const QString comIndice = material.join(u'\n');
    const char* const padroes[] = {"%ROLAMENTO%",    "%LU%",     "%%",          "%",
                                   "%VAQUETA CANO%", "%ÓLEO%",   "%_OLAMENTO%", "%ESFERAS%2RS%",
                                   "ROLAMENTO%",     "%D'AGUA%", "%rolamento%", "%ção%",
                                   "%MATERIAL X%%",  "%6205 2RS"};
    // A name changed is found by its new words only: the index follows the table's writes.
    c->execute(QStringLiteral("UPDATE TAVRO_MAT.MATERIAL SET NOME = 'REGISTRO D''AGUA 1/2 POL' "
                              "WHERE CODIGO_MATERIAL = 1019"));
    const auto volta = qScopeGuard([&] {
        c->execute(QStringLiteral("UPDATE TAVRO_MAT.MATERIAL SET NOME = 'DETERGENTE NEUTRO 5 L' "
                                  "WHERE CODIGO_MATERIAL = 1019"));
    });
    for (const char* padrao : padroes) {
        auto ordena = [](std::vector<std::vector<QVariant>> l) {
            std::sort(l.begin(), l.end(), [](const auto& a, const auto& b) {
                return a[1].toLongLong() < b[1].toLongLong();
            });
            return l;
        };
        const auto esperado =
            ordena(run({semIndice}, {txt("WORDSEARCH", QString::fromUtf8(padrao))}));
        const auto achado =
            ordena(run({comIndice}, {txt("WORDSEARCH", QString::fromUtf8(padrao))}));
        EXPECT_EQ(achado, esperado) << padrao;
    }
    EXPECT_FALSE(run({comIndice}, {txt("WORDSEARCH", QStringLiteral("%D'AGUA 1/2%"))}).empty());
    if (!onPg()) {
        // The index holds the table's rows exactly (the check compares it with the table).
        for (const suite::SearchedColumn& col : suite::searchedColumns()) {
            const std::string index = suite::wordIndexTable(col);
            EXPECT_NO_THROW(native(*c, "INSERT INTO " + index + "(" + index +
                                           ", rank) VALUES ('integrity-check', 1)"))
                << index;
        }
    }
    EXPECT_TRUE(run({comIndice}, {txt("WORDSEARCH", QStringLiteral("%NEUTRO 5%"))}).empty());
    c->execute(QStringLiteral("UPDATE TAVRO_MAT.MATERIAL SET NOME = 'DETERGENTE NEUTRO 5 L' "
                              "WHERE CODIGO_MATERIAL = 1019"));
    EXPECT_TRUE(run({comIndice}, {txt("WORDSEARCH", QStringLiteral("%D'AGUA%"))}).empty());
    EXPECT_FALSE(run({comIndice}, {txt("WORDSEARCH", QStringLiteral("%NEUTRO 5%"))}).empty());
}

} // namespace
