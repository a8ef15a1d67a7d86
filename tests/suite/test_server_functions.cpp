// Each server function on a fixture with known answers, called the way the module calls it:
// Oracle-dialect SQL through the translator and the driver, on SQLite and on PostgreSQL.

#include "tests/suite/SuiteFixture.h"

#include "suite/Postgres.h"
#include "suite/ServerObjects.h"
#include "suite/Sqlite.h"
#include "suite/Suite.h"

#include "platform/sql/Translator.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace suite_test;

namespace {

class ServerFunctions : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        c = db->connect(QStringLiteral("user=almox1"));
        loadFixture(*c);
        // Reservations of two unserved requisitions: 5 and 3 units of material 10 in warehouse 1.
        header(*c, 900, false);
        header(*c, 901, false);
        const std::string ano = std::to_string(QDate::currentDate().year());
        native(*c, "INSERT INTO \"TAVRO_MAT.REQUISICAO_RESERVADO\" VALUES (" + ano +
                       ", 900, 10, 1, 5), (" + ano + ", 901, 10, 1, 3)");
        // Issues of material 30: 12 and 12 within twelve weeks, 6 of them given back, and 100
        // long before.
        native(*c, "INSERT INTO \"TAVRO_MAT.MOVIMENTO_ESTOQUE\" (DATA, CODIGO_EMPRESA, "
                   "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, OPERACAO, ORIGEM, QUANTIDADE) VALUES ('" +
                       day(-3) + "', 1, 1, 30, 'S', 'REQUISICAO', 12), ('" + day(-30) +
                       "', 1, 1, 30, 'S', 'REQUISICAO', 12), ('" + day(-2) +
                       "', 1, 1, 30, 'E', 'REQUISICAO', 6), ('" + day(-100) +
                       "', 1, 1, 30, 'S', 'REQUISICAO', 100)");
        ano_ = QDate::currentDate().year();
    }

    QVariant eval(const QString& expression) {
        const QDateTime now = QDateTime::currentDateTime();
        return scalar(*c, QStringLiteral("SELECT ") + expression + QStringLiteral(" X FROM DUAL"),
                      {when("HOJE", now), when("D7", now.addDays(-7)),
                       when("D20", now.addDays(-20)), num("ANO", ano_)});
    }

    std::unique_ptr<db::Connection> c;
    int ano_ = 0;
};

struct Case {
    const char* expression;
    QVariant expected; // invalid: NULL
};

void expectValue(const QVariant& actual, const QVariant& expected, const char* expression) {
    if (!expected.isValid()) {
        EXPECT_FALSE(actual.isValid() && !actual.isNull())
            << expression << " gave " << actual.toString().toStdString();
    } else if (expected.typeId() == QMetaType::QString) {
        EXPECT_EQ(actual.toString(), expected.toString()) << expression;
    } else {
        ASSERT_TRUE(actual.isValid()) << expression << " gave NULL";
        EXPECT_NEAR(actual.toDouble(), expected.toDouble(), 1e-9) << expression;
    }
}

SUITE_ON_BOTH_ENGINES(ServerFunctions);

TEST_P(ServerFunctions, AnswerTheFixtureQuestions) {
    const Case cases[] = {
        // Conversion into the material's own unit through each unit source.
        {"tavro_mat.pkg_conta_corrente_estoque.quantidade_convertida(10, 2, 'UN')", 2},
        {"tavro_mat.pkg_conta_corrente_estoque.quantidade_convertida(10, 2, 'CX')", 24},
        {"tavro_mat.pkg_conta_corrente_estoque.quantidade_convertida(10, 2, 'cx')", 24},
        {"tavro_mat.pkg_conta_corrente_estoque.quantidade_convertida(20, 500, 'G')", 0.5},
        {"tavro_mat.pkg_conta_corrente_estoque.quantidade_convertida(20, 2, 'CX')", 50},
        {"tavro_mat.pkg_conta_corrente_estoque.quantidade_convertida(20, 2, 'UN')", QVariant()},
        {"tavro_mat.pkg_conta_corrente_estoque.quantidade_convertida(999, 2, 'UN')", QVariant()},
        // Weighted average of the receipts up to the date, per company (0: all).
        {"tavro_mat.custo_medio(10, :hoje, 1)", 3.5},
        {"tavro_mat.custo_medio(10, :hoje, 0)", 4.8},
        {"tavro_mat.custo_medio(10, :hoje, 2)", 10},
        {"tavro_mat.custo_medio(10, :d7, 1)", 2},
        {"tavro_mat.custo_medio(10, :d20, 1)", QVariant()},
        // On hand at a date, and available net of the other requisitions' reservations.
        {"tavro_mat.estoque_atual_almoxarifado(10, 1, trunc(sysdate))", 40},
        {"tavro_mat.estoque_atual_almoxarifado(10, 1, :d7)", 10},
        {"tavro_mat.estoque_atual_almoxarifado(10, 2, :hoje)", 0},
        {"tavro_mat.pkg_requisicao_reservado.saldo_disponivel(10, 1, trunc(sysdate))", 32},
        {"tavro_mat.pkg_requisicao_reservado.saldo_disponivel(10, 1, trunc(sysdate), :ano, 900)",
         37},
        {"tavro_mat.pkg_requisicao_reservado.saldo_disponivel(10, 1, trunc(sysdate), :ano, 777)",
         32},
        {"tavro_mat.pkg_requisicao_reservado.saldo_disponivel(10, 3, trunc(sysdate))", 10},
        // Negative-stock policy.
        {"tavro_mat.permite_estoque_negativo(30)", 1},
        {"tavro_mat.permite_estoque_negativo(10)", 0},
        {"tavro_mat.permite_estoque_negativo(999)", 0},
        // Net weekly consumption of twelve weeks: (12 + 12 - 6) / 12.
        {"TAVRO_MAT.Consumo_Medio(30, Sysdate)", 1.5},
        {"TAVRO_MAT.Consumo_Medio(40, Sysdate)", 0},
        // Block state: the entry of the latest date decides, not the highest id.
        {"TAVRO.VERIFICA_BLOQUEIO(10, 'M')", QStringLiteral("D")},
        {"TAVRO.VERIFICA_BLOQUEIO(20, 'M')", QStringLiteral("B")},
        {"TAVRO.VERIFICA_BLOQUEIO(40, 'M')", QStringLiteral("D")},
        // Account tree, equipment, company permission, user flags.
        {"TAVRO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(100)", 1},
        {"TAVRO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(101)", 0},
        {"TAVRO_FRO.DESCRICAO_EQUIPAMENTO(101)", QStringLiteral("CAMINHÃO TRUCADO")},
        {"TAVRO_FRO.DESCRICAO_EQUIPAMENTO(999)", QVariant()},
        {"TAVRO.PERMISSAO_EMPRESA(1)", 1},
        {"TAVRO.PERMISSAO_EMPRESA(2)", 0},
        {"NVL(tavro.pkg_tavro.get_NO_INSERT,0)", 0},
        {"NVL(tavro.pkg_tavro.get_NO_UPDATE,0)", 1},
        {"tavro.pkg_tavro.get_NO_DELETE", QVariant()},
        {"TAVRO.PKG_TAVRO.GET_EMPRESA", 1},
    };
    for (const auto& k : cases)
        expectValue(eval(QString::fromLatin1(k.expression)), k.expected, k.expression);
}

TEST_P(ServerFunctions, RejectUnknownBlockKindAndBadDates) {
    EXPECT_NE(errorOf(*c, QStringLiteral("SELECT TAVRO.VERIFICA_BLOQUEIO(10, 'X') FROM DUAL")), "");
    EXPECT_NE(errorOf(*c, QStringLiteral("SELECT tavro_mat.custo_medio(10, 'ontem', 1) FROM DUAL"))
                  .find("data inválida"),
              std::string::npos);
}

TEST_P(ServerFunctions, MensagemErroTurnsRawTextsIntoPortugueseAndPassesUnknownOnes) {
    const struct {
        const char* raw;
        const char* contains;
    } cases[] = {
        {"TAVRO-20001: ESTOQUE_INSUFICIENTE: material 10, almoxarifado 1, saldo 0.5, quantidade 2",
         "Estoque insuficiente: o material 10 tem saldo 0,500 no almoxarifado 1 e não pode sair a "
         "quantidade 2,000"},
        {"TAVRO-20002: ALMOXARIFADO_SEM_ESTOQUE: material 10, almoxarifado 2",
         "O almoxarifado 2 não está cadastrado para o material 10"},
        {"UNIQUE constraint failed: TAVRO_MAT.REQUISICAO.ANO_REQUISICAO, "
         "TAVRO_MAT.REQUISICAO.NUMERO_REQUISICAO",
         "Registro duplicado: já existe um registro com esta chave em TAVRO_MAT.REQUISICAO."},
        {"FOREIGN KEY constraint failed", "Operação não permitida"},
        {"NOT NULL constraint failed: TAVRO_MAT.ITEM_REQUISICAO.CODIGO_ALMOXARIFADO",
         "O campo CODIGO_ALMOXARIFADO de TAVRO_MAT.ITEM_REQUISICAO deve ser preenchido."},
        {"database is locked", "ocupado por outro usuário"},
        {"TAVRO-01979: senha ausente ou inválida para a role TAVRO_USER", "Senha inválida"},
        {"Conversão inválida de 'abc' para número", "Conversão inválida de 'abc' para número"},
    };
    const QString call =
        QStringLiteral("select tavro.pkg_erro.mensagem_erro(:1) mensagem from dual");
    for (const auto& k : cases) {
        const QString shown = scalar(*c, call, {txt("1", QString::fromUtf8(k.raw))}).toString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(k.contains)))
            << k.raw << " -> " << shown.toStdString();
    }
    EXPECT_EQ(scalar(*c, call, {txt("1", QStringLiteral("Erro qualquer"))}).toString(),
              QStringLiteral("Erro qualquer"));
}

// The engines' refusals carry the same class and names on both engines, so the module never
// reads their words (a server may answer in Portuguese).
TEST_P(ServerFunctions, TheEnginesRefusalsAreClassifiedAlike) {
    struct Case {
        const char* statement;
        db::ErrorClass kind;
        const char* table;  // as the error names it, "" when it names none
        const char* column; // a not-null refusal's column
    };
    const Case cases[] = {
        {"insert into tavro_fis.empresa (codigo_empresa, razao_social) values (1, 'X')",
         db::ErrorClass::UniqueViolation, "TAVRO_FIS.EMPRESA", ""},
        {"insert into tavro_mat.familia (codigo_familia) values (7)", db::ErrorClass::NotNull,
         "TAVRO_MAT.FAMILIA", "NOME"},
        {"delete tavro_fis.empresa where codigo_empresa = 2", db::ErrorClass::ForeignKey, "", ""},
        {"update tavro_mat.unidade_equivalente set fator_conversao = 0",
         db::ErrorClass::CheckViolation, "", ""},
        {"select tavro_mat_nada from dual", db::ErrorClass::Other, "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.statement);
        try {
            c->execute(QString::fromUtf8(k.statement), {});
            ADD_FAILURE() << "accepted";
        } catch (const db::DatabaseError& e) {
            EXPECT_EQ(e.errorClass(), k.kind) << e.what();
            if (*k.table != 0) {
                EXPECT_EQ(e.tableName(), k.table);
            }
            if (*k.column != 0) {
                EXPECT_EQ(e.columnName(), k.column);
            }
        }
    }
    // A named check names itself.
    try {
        c->execute(QStringLiteral("update tavro_mat.estoque set quantidade = 1e13 where "
                                  "codigo_material = 10 and codigo_almoxarifado = 1"),
                   {});
        ADD_FAILURE() << "accepted";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.errorClass(), db::ErrorClass::CheckViolation);
        EXPECT_EQ(e.constraintName(), "TAVRO_MAT.ESTOQUE.QUANTIDADE NUMBER(15,3)");
    }
}

// The engine's own refusals read as the same sentences, whatever words the engine uses.
TEST_P(ServerFunctions, MensagemErroNamesTheEnginesRefusals) {
    const QString call =
        QStringLiteral("select tavro.pkg_erro.mensagem_erro(:1) mensagem from dual");
    auto shown = [&](const char* statement) {
        const std::string raw = codedErrorOf(*c, QString::fromUtf8(statement));
        EXPECT_NE(raw, "") << statement;
        return scalar(*c, call, {txt("1", QString::fromStdString(raw))}).toString();
    };
    EXPECT_EQ(shown("insert into tavro_fis.empresa (codigo_empresa, razao_social) values (1, 'X')"),
              QStringLiteral("Registro duplicado: já existe um registro com esta chave em "
                             "TAVRO_FIS.EMPRESA."));
    EXPECT_EQ(shown("insert into tavro_mat.familia (codigo_familia) values (7)"),
              QStringLiteral("O campo NOME de TAVRO_MAT.FAMILIA deve ser preenchido."));
    EXPECT_TRUE(shown("delete tavro_fis.empresa where codigo_empresa = 2")
                    .startsWith(QStringLiteral("Operação não permitida")));
    EXPECT_EQ(shown("update tavro_mat.estoque set quantidade = 1e13 where codigo_material = 10 "
                    "and codigo_almoxarifado = 1"),
              QStringLiteral("O valor do campo QUANTIDADE de TAVRO_MAT.ESTOQUE está fora da faixa "
                             "permitida: um número de até 15 dígitos, 3 deles decimais."));
    EXPECT_EQ(shown("update tavro_mat.unidade_equivalente set fator_conversao = 0"),
              QStringLiteral("Valor inválido: o registro não atende às regras do cadastro."));
    // The embedded engine names the column of a text too long; the server gives its size only.
    const QString longText = shown("update tavro_mat.unidade_medida set descricao = "
                                   "'XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX' where "
                                   "codigo_unidade_medida = 'UN'");
    EXPECT_TRUE(longText.contains(QStringLiteral("longo demais: cabem no máximo 40 caracteres")))
        << longText.toStdString();
}

// The server functions keep their statements prepared on the connection. Closing it must
// finalise them first: otherwise the engine keeps the connection open as a zombie, and its
// write-ahead log with it, after the caller has let it go.
TEST(ServerFunctionStatements, CloseWithTheirConnection) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("suite.db"));
    {
        auto c = connect(path, QStringLiteral("user=almox1"));
        loadFixture(*c);
        EXPECT_EQ(scalar(*c, QStringLiteral("SELECT tavro_mat.estoque_atual_almoxarifado(10, 1, "
                                            "trunc(sysdate)) X FROM DUAL"))
                      .toDouble(),
                  40);
        ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    }
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")))
        << "the connection is still open inside the engine";
}

} // namespace

namespace {

// The functions that read the stock ledger run once per stock row of a consultation and in
// every item save: each of their statements reaches the ledger and its balances through an
// index, never by reading a whole table (a dropped or narrowed index fails here).
TEST(LedgerReads, EveryStatementFindsItsRowsThroughAnIndex) {
    auto c = connect(QStringLiteral("sqlite::memory:"), QStringLiteral("user=ALMOX1"));
    loadFixture(*c);
    ASSERT_EQ(suite::ledgerReadStatements().size(), 3u);
    for (const auto& [function, text] : suite::ledgerReadStatements()) {
        SCOPED_TRACE(function);
        suite::Statement plan(handle(*c), ("EXPLAIN QUERY PLAN " + text).c_str());
        std::string steps;
        int searches = 0;
        while (plan.step()) {
            const std::string step = plan.text(3);
            steps += step + "\n";
            searches += step.rfind("SEARCH ", 0) == 0 && step.find(" USING ") != std::string::npos;
            // A scan of a constant or of the average cost's two one-row sums is no table read.
            if (step.rfind("SCAN ", 0) == 0) {
                EXPECT_TRUE(step == "SCAN CONSTANT ROW" || step == "SCAN S" || step == "SCAN L")
                    << step;
            }
        }
        // The ledger and, but for the windowed consumption, its balances; of the ledger only
        // the material's rows after the day (or in the window), found by the index's date.
        EXPECT_EQ(searches, function == "TAVRO_MAT.CONSUMO_MEDIO" ? 1 : 2) << steps;
        EXPECT_NE(steps.find("DATA>?"), std::string::npos) << steps;
    }
}

TEST(Catalogue, DescribesTablesColumnKindsRoutinesAndTheSequence) {
    const auto cat = suite::catalogue();
    EXPECT_EQ(cat->tables.at("TAVRO_MAT.MATERIAL"), "\"TAVRO_MAT.MATERIAL\"");
    EXPECT_EQ(cat->tables.count("TAVRO_MAT.V_REQUISICAO"), 1u);
    // Session tables live per connection but are named like any other table.
    EXPECT_EQ(cat->tables.count("TAVRO.TAVRO_SESSION"), 1u);
    EXPECT_EQ(cat->columns.at("TAVRO.TAVRO_SESSION").at("N_VALUE"), "NUMBER");
    EXPECT_EQ(cat->columns.at("TAVRO_MAT.REQUISICAO").at("DATA"), "DATE");
    EXPECT_EQ(cat->columns.at("TAVRO_MAT.V_REQUISICAO").at("FUNCIONARIO"), "VARCHAR2");
    EXPECT_EQ(cat->columns.at("TAVRO_PCP.TABELA_PCP").at("DATA_PROGRAMACAO"), "DATE");
    EXPECT_EQ(cat->columns.at("TAVRO_FIS.EMPRESA").at("LOGOTIPO"), "BLOB");
    // NOT NULL as declared on tables; on views, as listed for the columns of the driving table.
    const auto& notNull = cat->notNull;
    EXPECT_EQ(notNull.at("TAVRO_MAT.REQUISICAO").count("ANO_REQUISICAO"), 1u);
    EXPECT_EQ(notNull.at("TAVRO_MAT.REQUISICAO").count("ATENDIDA"), 0u);
    EXPECT_EQ(notNull.at("TAVRO_MAT.V_REQUISICAO").count("NUMERO_REQUISICAO"), 1u);
    EXPECT_EQ(notNull.at("TAVRO_MAT.V_REQUISICAO").count("FUNCIONARIO"), 0u);
    const auto& saldo = cat->routines.at("TAVRO_MAT.PKG_REQUISICAO_RESERVADO.SALDO_DISPONIVEL");
    EXPECT_EQ(saldo.count(3) + saldo.count(5), 2u);
    EXPECT_EQ(cat->sequences.count("TAVRO_MAT.SQ_NUMERO_REQUISICAO"), 1u);
    EXPECT_FALSE(cat->nextvalFunction.empty());
}

// One definition describes both engines: the same tables, columns and routines under the
// server's names.
TEST(Catalogue, DescribesThePostgreSqlSuiteFromTheSameDefinition) {
    const auto sqlite = suite::catalogue();
    const auto pg = suite::pgCatalogue();
    EXPECT_EQ(pg->tables.at("TAVRO_MAT.MATERIAL"), "\"TAVRO_MAT\".\"MATERIAL\"");
    EXPECT_EQ(pg->tables.at("TAVRO.TAVRO_SESSION"), "\"pg_temp\".\"TAVRO_SESSION\"");
    EXPECT_EQ(pg->tables.at("SYS.DUAL"), "\"TAVRO\".\"DUAL\"");
    EXPECT_EQ(pg->tables.size(), sqlite->tables.size());
    EXPECT_EQ(pg->columns, sqlite->columns);
    EXPECT_EQ(pg->notNull, sqlite->notNull);
    EXPECT_EQ(pg->routines.at("TAVRO_MAT.CUSTO_MEDIO").at(3),
              "\"TAVRO_MAT\".tavro_mat__custo_medio");
    EXPECT_EQ(pg->routines.at("SYSDATE").at(0), "\"TAVRO\".tavro__sysdate");
    EXPECT_EQ(pg->routines.size(), sqlite->routines.size());
    EXPECT_EQ(pg->nextvalFunction, "\"TAVRO\".tavro__nextval");
}

} // namespace
