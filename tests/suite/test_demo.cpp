// The demo tells the storekeeper's story: these facts are what the other parts of the system
// and the people trying it rely on.

#include "tests/suite/SuiteFixture.h"
#include "tests/support/PgSuiteDatabase.h"

#include "platform/db/PgConnection.h"
#include "platform/sql/Translator.h"
#include "suite/Demo.h"
#include "suite/Postgres.h"
#include "suite/Sqlite.h"
#include "suite/Suite.h"

#include <QDate>

#include <cmath>

#include <gtest/gtest.h>

using namespace suite_test;

namespace {

// Loads the demo data and checks it with queries, first on SQLite alone, then on SQLite and
// PostgreSQL side by side, where same() decides whether two values agree. The data is built once
// per test class and shared through static pointers, so whatever a test changes stays for the
// tests after it. Drawing NEXTVAL moves the sequence on, and the last test adds an item on the
// server only. The comparison of the two databases therefore has to run before that one, as it
// does in the order written here.
class Demo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // An in-memory database lives only as long as its connection, so this one connection
        // serves the whole class. release() hands it to the raw pointer that TearDownTestSuite
        // deletes.
        c = connect(QStringLiteral("sqlite::memory:"), QStringLiteral("user=ALMOX1")).release();
        // The tables must exist before loadDemo can fill them.
        suite::createDatabase(handle(*c));
        suite::loadDemo(handle(*c), QDate::currentDate());
    }
    static void TearDownTestSuite() {
        delete c;
        c = nullptr;
    }
    static int count(const char* sql) { return scalar(*c, QString::fromUtf8(sql)).toInt(); }
    static db::Connection* c;
};
db::Connection* Demo::c = nullptr;

TEST_F(Demo, DataIsConsistent) {
    suite::Statement fk(handle(*c), "PRAGMA foreign_key_check");
    EXPECT_FALSE(fk.step()) << "dangling reference in " << fk.text(0);
    // This runs on the SQLite handle itself, past the translator, hence the quoted names with a
    // dot inside. Movements marked 'E' add and the others subtract: 10 in and 3 out must match a
    // balance of 7. COALESCE makes a balance without movements compare with 0, and the small
    // tolerance absorbs rounding in sums of doubles.
    suite::Statement ledger(
        handle(*c),
        "SELECT COUNT(*) FROM \"TAVRO_MAT.ESTOQUE\" E WHERE ABS(E.QUANTIDADE - COALESCE(("
        "SELECT SUM(CASE M.OPERACAO WHEN 'E' THEN M.QUANTIDADE ELSE -M.QUANTIDADE END) FROM "
        "\"TAVRO_MAT.MOVIMENTO_ESTOQUE\" M WHERE M.CODIGO_MATERIAL = E.CODIGO_MATERIAL AND "
        "M.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO), 0)) > 0.0000001");
    ASSERT_TRUE(ledger.step());
    EXPECT_EQ(ledger.integer(0), 0);
    EXPECT_EQ(balanceMismatches(*c), 0);
    EXPECT_GE(count("SELECT COUNT(1) FROM TAVRO_MAT.MATERIAL"), 200);
    // The next number must lie above the highest one loaded, or a new requisition would take a
    // number already used: with 40 as the highest, the draw must give at least 41.
    EXPECT_GE(count("SELECT TAVRO_MAT.SQ_NUMERO_REQUISICAO.NEXTVAL FROM DUAL"),
              count("SELECT MAX(NUMERO_REQUISICAO) + 1 FROM TAVRO_MAT.REQUISICAO"));
}

TEST_F(Demo, MaterialsPlayTheirParts) {
    EXPECT_EQ(count("SELECT COUNT(1) FROM TAVRO_MAT.ESTOQUE E, TAVRO_MAT.ALMOXARIFADO A WHERE "
                    "E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO AND A.CODIGO_EMPRESA = 1 AND "
                    "E.CODIGO_MATERIAL = 1001"),
              3);
    EXPECT_EQ(scalar(*c, QStringLiteral("SELECT TAVRO.VERIFICA_BLOQUEIO(1011, 'M') FROM DUAL"))
                  .toString(),
              QStringLiteral("B"));
    EXPECT_EQ(scalar(*c, QStringLiteral("SELECT TAVRO.VERIFICA_BLOQUEIO(1021, 'M') FROM DUAL"))
                  .toString(),
              QStringLiteral("D"));
    // The factor belongs to the material and not to the unit: 2 CX of material 1004 make 200, so
    // 100 each, while 2 CX of 1020 make 24, so 12 each.
    EXPECT_EQ(count("SELECT tavro_mat.pkg_conta_corrente_estoque.quantidade_convertida(1004, 2, "
                    "'CX') FROM DUAL"),
              200);
    EXPECT_EQ(count("SELECT tavro_mat.pkg_conta_corrente_estoque.quantidade_convertida(1020, 2, "
                    "'CX') FROM DUAL"),
              24);
    EXPECT_EQ(count("SELECT COUNT(1) FROM TAVRO_MAT.GRUPO WHERE CODIGO_EMPENHO IS NOT NULL"), 1);
    EXPECT_EQ(count("SELECT COUNT(1) FROM TAVRO_MAT.GRUPO WHERE PERMITE_TODAS_CONTAS_CONSUMO = 1"),
              1);
    EXPECT_GT(count("SELECT COUNT(1) FROM TAVRO_MAT.MATERIAL WHERE PERMITE_ESTOQUE_NEGATIVO = 1"),
              0);
}

TEST_F(Demo, AccountsAssetsAndOrders) {
    // Counts the cost objects tied to an account, but only if the account has POSSUI_CENTRO_CUSTO
    // set; with the flag at 0 the join gives 0 however many links there are. Account 3102 must
    // have exactly one and 3101 a choice of several.
    auto linked = [](int conta) {
        return scalar(*c,
                      QStringLiteral("SELECT COUNT(1) FROM TAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO "
                                     "CO, TAVRO_FIS.CONTA_CONTABIL CC WHERE "
                                     "CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL AND "
                                     "CC.CONTA = :C AND CC.POSSUI_CENTRO_CUSTO = 1"),
                      {num("C", conta)})
            .toInt();
    };
    EXPECT_EQ(linked(3102), 1);
    EXPECT_GT(linked(3101), 1);
    EXPECT_EQ(count("SELECT POSSUI_CENTRO_CUSTO FROM TAVRO_FIS.CONTA_CONTABIL WHERE CONTA = 3105"),
              0);
    // Two distinct values mean that equipment in both states is present.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT ATIVO_INATIVO) FROM TAVRO_FRO.EQUIPAMENTO"), 2);
    EXPECT_GT(count("SELECT COUNT(1) FROM TAVRO_MAN.OBJETO_INDUSTRIA"), 0);
    for (const char* table : {"TAVRO_FRO.ORDEM_SERVICO", "TAVRO_MAN.ORDEM_SERVICO"}) {
        // The joined std::string is a temporary that lives until the end of the full expression,
        // so the pointer from c_str() stays valid while count() runs.
        EXPECT_GT(count((std::string("SELECT COUNT(1) FROM ") + table +
                         " WHERE DATA_ENCERRAMENTO IS NULL")
                            .c_str()),
                  0);
        EXPECT_GT(count((std::string("SELECT COUNT(1) FROM ") + table +
                         " WHERE DATA_ENCERRAMENTO IS NOT NULL")
                            .c_str()),
                  0);
    }
    // The date goes into the statement as text, day first with leading zeros, so 5 March 2024
    // becomes 05/03/2024. loadDemo was given the current date too, so the schedule must have rows
    // for it.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_GE(scalar(*c, QStringLiteral("SELECT COUNT(1) FROM tavro_pcp.tabela_pcp t WHERE "
                                        "t.codigo_empresa = 1 AND t.data_programacao = '") +
                             today + QStringLiteral("' AND t.situacao <> 'C'"))
                  .toInt(),
              2);
}

TEST_F(Demo, StorekeepersAndTheirRights) {
    // ALMOX1 may authorize for as many groups as exist, ALMOX2 for fewer, so the demo has a
    // storekeeper for either case.
    EXPECT_EQ(count("SELECT COUNT(1) FROM TAVRO_MAT.GRUPO_USUARIO WHERE USUARIO = 'ALMOX1' AND "
                    "AUTORIZA_REQUISICAO = 1"),
              count("SELECT COUNT(1) FROM TAVRO_MAT.GRUPO"));
    EXPECT_LT(count("SELECT COUNT(1) FROM TAVRO_MAT.GRUPO_USUARIO WHERE USUARIO = 'ALMOX2' AND "
                    "AUTORIZA_REQUISICAO = 1"),
              count("SELECT COUNT(1) FROM TAVRO_MAT.GRUPO"));
    // The package functions take no user and answer for the session, which was opened as ALMOX1.
    // What holds for ALMOX2 is therefore read from the tables. NVL lets an unset flag count as 0.
    EXPECT_EQ(count("SELECT NVL(tavro.pkg_tavro.get_NO_UPDATE,0) FROM DUAL"), 0);
    EXPECT_EQ(count("SELECT PERMITE_ALTERAR_REQUISICAO FROM TAVRO_RH.FUNCIONARIO WHERE USERNAME "
                    "= 'ALMOX1'"),
              1);
    EXPECT_EQ(count("SELECT NO_UPDATE FROM TAVRO.USUARIO WHERE USERNAME = 'ALMOX2'"), 1);
    EXPECT_EQ(count("SELECT PERMITE_ALTERAR_REQUISICAO FROM TAVRO_RH.FUNCIONARIO WHERE USERNAME "
                    "= 'ALMOX2'"),
              0);
    EXPECT_EQ(count("SELECT TAVRO.PKG_TAVRO.GET_EMPRESA FROM DUAL"), 1);
}

TEST_F(Demo, RequisitionsOfEveryKind) {
    // The four conditions are the 2 x 2 combinations of AUTOMATICO and ATENDIDA; the failing one
    // is named in the message.
    for (const char* where : {"AUTOMATICO = 1 AND ATENDIDA = 1", "AUTOMATICO = 1 AND ATENDIDA = 0",
                              "AUTOMATICO = 0 AND ATENDIDA = 1", "AUTOMATICO = 0 AND ATENDIDA = 0"})
        EXPECT_GT(count((std::string("SELECT COUNT(1) FROM TAVRO_MAT.V_REQUISICAO WHERE "
                                     "USO_INTERNO = 'MANUAL' AND ") +
                         where)
                            .c_str()),
                  0)
            << where;
    EXPECT_GT(count("SELECT COUNT(1) FROM TAVRO_MAT.REQUISICAO_RESERVADO"), 0);
    // Read as a double because an average may lie below one: 0.4 would become 0 through count()
    // and fail.
    EXPECT_GT(scalar(*c, QStringLiteral("SELECT TAVRO_MAT.Consumo_Medio(1007, Sysdate) FROM DUAL"))
                  .toDouble(),
              0);
}

// The story on PostgreSQL is the story on SQLite: both built the same day, then compared
// table by table and view by view through the translator, the same statement on each.
class DemoOnPostgres : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without a PostgreSQL server the pointers stay null. SetUp then skips each test before
        // its body could use them.
        if (!suite_test::PgSuiteDatabase::available())
            return;
        // The day is taken once and passed to both loads, so a run across midnight cannot give the
        // two databases different dates.
        const QDate today = QDate::currentDate();
        lite = connect(QStringLiteral("sqlite::memory:"), QStringLiteral("user=ALMOX1")).release();
        suite::createDatabase(handle(*lite));
        suite::loadDemo(handle(*lite), today);
        database = new suite_test::PgSuiteDatabase;
        server = database->connect().release();
        // loadDemo needs the PgConnection itself here. The cast to a reference throws
        // std::bad_cast if the connection is of another kind, so a wrong one cannot go unnoticed.
        suite::loadDemo(dynamic_cast<db::PgConnection&>(*server), today);
    }
    static void TearDownTestSuite() {
        // Both connections are closed before the PostgreSQL database object goes. Deleting a null
        // pointer does nothing, so this also works when nothing was set up.
        delete lite;
        delete server;
        delete database;
        lite = server = nullptr;
        database = nullptr;
    }
    void SetUp() override { SKIP_WITHOUT_PG_SUITE(); }

    static db::Connection* lite;
    static db::Connection* server;
    static suite_test::PgSuiteDatabase* database;
};
db::Connection* DemoOnPostgres::lite = nullptr;
db::Connection* DemoOnPostgres::server = nullptr;
suite_test::PgSuiteDatabase* DemoOnPostgres::database = nullptr;

// Numbers agree to the last digit a NUMBER(18,4) keeps (SQLite sums doubles, the server
// sums exactly); dates to the second, as the module shows them; everything else as text.
bool same(const QVariant& a, const QVariant& b) {
    // NULL equals only NULL. This has to come first, because the conversions below would turn a
    // NULL into 0 or an empty text and make it equal to a real value.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // One side being a date-time is enough; the other is converted to one. The format leaves out
    // milliseconds.
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime) {
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        return a.toDateTime().toString(format) == b.toDateTime().toString(format);
    }
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    // Texts that look like numbers are kept out, or the codes "007" and "7" would count as equal.
    // The allowed difference is 1e-6 for values up to 1 and grows with larger ones: 0.002 at 2000.
    if (okA && okB && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
        return std::fabs(x - y) <= 1e-6 * std::max(1.0, std::fabs(x));
    return a.toString() == b.toString();
}

TEST_F(DemoOnPostgres, EveryTableAndViewHoldsTheSameRows) {
    const auto catalogue = suite::catalogue();
    int compared = 0;
    // The list of tables comes from the catalogue, so a table added there is compared without a
    // change here.
    for (const auto& [table, columns] : catalogue->columns) {
        // The sequence is compared by its next number; the session tables are per connection;
        // the role password is the deployment's (the test database has one), not the story's.
        if (table == "SYS.DUAL" || table == "TAVRO.SEQUENCIA" || table == "TAVRO.TAVRO_SESSION" ||
            table == "TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO" || table == "TAVRO.ROLE_SENHA")
            continue;
        // Each table is reduced to one row of totals, so the order in which an engine returns rows
        // plays no part. COUNT(1) is there even if no column adds a term.
        QStringList terms = {QStringLiteral("COUNT(1)")};
        // The column's kind picks the totals: a NUMBER column A and a DATE column D give COUNT(1),
        // SUM(A), MIN(D), MAX(D). For text, the summed length shows a value cut short that MAX
        // alone could miss.
        for (const auto& [column, kind] : columns) {
            const QString c = QString::fromStdString(column);
            if (kind == "NUMBER" || kind == "INTEGER")
                terms << QStringLiteral("SUM(%1)").arg(c);
            else if (kind == "VARCHAR2")
                terms << QStringLiteral("SUM(LENGTH(%1))").arg(c)
                      << QStringLiteral("MAX(%1)").arg(c);
            else if (kind == "DATE")
                terms << QStringLiteral("MIN(%1)").arg(c) << QStringLiteral("MAX(%1)").arg(c);
        }
        const QString sql = QStringLiteral("SELECT ") + terms.join(QStringLiteral(", ")) +
                            QStringLiteral(" FROM ") + QString::fromStdString(table);
        SCOPED_TRACE(sql.toStdString());
        const auto onFile = rows(*lite, sql);
        const auto onServer = rows(*server, sql);
        // Totals without GROUP BY give exactly one row even for an empty table. The assertion also
        // protects the [0] below.
        ASSERT_EQ(onFile.size(), 1u);
        ASSERT_EQ(onServer.size(), 1u);
        for (int i = 0; i < terms.size(); ++i)
            EXPECT_TRUE(
                same(onFile[0][static_cast<size_t>(i)], onServer[0][static_cast<size_t>(i)]))
                << terms[i].toStdString() << ": "
                << onFile[0][static_cast<size_t>(i)].toString().toStdString() << " on SQLite, "
                << onServer[0][static_cast<size_t>(i)].toString().toStdString() << " on PostgreSQL";
        ++compared;
    }
    // Guards the loop itself: with an empty or much reduced catalogue it would pass without
    // comparing anything.
    EXPECT_GE(compared, 35);
    EXPECT_EQ(scalar(*server, QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.MATERIAL")).toInt(),
              scalar(*lite, QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.MATERIAL")).toInt());
}

// Balances equal their ledger; the sequences go on past what was copied; the server's own
// triggers post again once the copy is in.
TEST_F(DemoOnPostgres, TheServerGoesOnFromTheCopiedRows) {
    // The same rule as the ledger check on SQLite, written for the translator: DECODE adds
    // movements marked 'E' and subtracts the rest, and NVL gives 0 where there are none.
    const QString mismatches = QStringLiteral(
        "SELECT COUNT(1) FROM TAVRO_MAT.ESTOQUE E WHERE ABS(E.QUANTIDADE - NVL((SELECT "
        "SUM(DECODE(M.OPERACAO, 'E', M.QUANTIDADE, -M.QUANTIDADE)) FROM "
        "TAVRO_MAT.MOVIMENTO_ESTOQUE M WHERE M.CODIGO_MATERIAL = E.CODIGO_MATERIAL AND "
        "M.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO), 0)) > 0.0000001");
    EXPECT_EQ(scalar(*server, mismatches).toInt(), 0);
    EXPECT_EQ(balanceMismatches(*server), 0);
    const QString next = QStringLiteral("SELECT TAVRO_MAT.SQ_NUMERO_REQUISICAO.NEXTVAL FROM DUAL");
    // Both sequences must have been drawn from equally often so far; an extra draw on one side
    // earlier in this class would make the numbers differ.
    EXPECT_EQ(scalar(*server, next).toLongLong(), scalar(*lite, next).toLongLong());

    const QString balance =
        QStringLiteral("SELECT QUANTIDADE FROM TAVRO_MAT.ESTOQUE WHERE CODIGO_MATERIAL = 1002 AND "
                       "CODIGO_ALMOXARIFADO = 2");
    const QString ledgerRows = QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.MOVIMENTO_ESTOQUE");
    // Balance and number of ledger rows are read before the insert, since the checks below measure
    // the change.
    const double before = scalar(*server, balance).toDouble();
    const int postings = scalar(*server, ledgerRows).toInt();
    // The year is that of two days ago, not of today: on 1 January 2025 it is 2024. It is used for
    // both the requisition and the service order.
    const QString ano = QString::number(QDate::currentDate().addDays(-2).year());
    server->execute(
        QStringLiteral("INSERT INTO TAVRO_MAT.ITEM_REQUISICAO (ANO_REQUISICAO, NUMERO_REQUISICAO, "
                       "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE_REQUISITADA, "
                       "QUANTIDADE_APROVADA, QUANTIDADE_RETIRADA, QUANTIDADE_DIGITADA_RET, "
                       "CODIGO_UNIDADE_DIGITADA_RET, DATA_ATENDIMENTO, ORIGEM, "
                       "CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ANO_ORDEM_SERVICO) VALUES (") +
        ano + QStringLiteral(", 2, 1002, 2, 1, 1, 1, 1, 'UN', SYSDATE, 'MANUAL', 12, 3101, ") +
        ano + QStringLiteral(")"));
    // The test writes only the item, so the ledger row comes from the server. Exactly one is
    // expected; a second posting would give postings + 2 and take the unit off the balance twice.
    EXPECT_EQ(scalar(*server, ledgerRows).toInt(), postings + 1);
    EXPECT_EQ(scalar(*server, mismatches).toInt(), 0);
    EXPECT_EQ(balanceMismatches(*server), 0);
    EXPECT_DOUBLE_EQ(scalar(*server, balance).toDouble(), before - 1);
}

} // namespace
