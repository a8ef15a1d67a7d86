/*
 * Opens suite databases for tests on SQLite or PostgreSQL, fills them with known rows and runs
 * statements or the command-line tool against them. Fixture rows are written once in the embedded
 * engine's spelling and translated when the connection turns out to be PostgreSQL. The query
 * helpers work through the general connection interface, so the same test body can serve both
 * engines. Loading the fixture comes before anything that relies on its companies, materials or
 * users.
 */
#include "tests/suite/SuiteFixture.h"

#include "suite/PgDdl.h"
#include "suite/PgSql.h"
#include "suite/Schema.h"
#include "suite/Sqlite.h"
#include "suite/Suite.h"

#include "platform/db/PgConnection.h"

#include <QDate>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace suite_test {

// Builds the connection string from its parts: /tmp/suite.db with user=ALMOX1 becomes
// sqlite:/tmp/suite.db?user=ALMOX1. The in-memory target already has its prefix and is kept as it
// is. Options are joined with a question mark here, so the target must not bring its own.
std::unique_ptr<db::Connection> connect(const QString& target, const QString& options) {
    suite::install();
    QString s =
        target == QStringLiteral("sqlite::memory:") ? target : QStringLiteral("sqlite:") + target;
    if (!options.isEmpty())
        s += QStringLiteral("?") + options;
    return db::Connection::open(s);
}

// The cast is to a reference, so a connection of another engine throws std::bad_cast instead of
// giving a null handle.
sqlite3* handle(db::Connection& c) {
    return dynamic_cast<db::SqliteConnection&>(c).handle();
}

void native(db::Connection& c, const std::string& sql) {
    // On PostgreSQL the text may turn into several statements, which run one by one in order; on
    // SQLite it is passed on whole.
    if (auto* pg = dynamic_cast<db::PgConnection*>(&c)) {
        for (const std::string& st : suite::pg::translateDdl(sql, suite::pg::Names::Schemas))
            suite::pg::run(*pg, st);
        return;
    }
    dynamic_cast<db::SqliteConnection&>(c).executeNative(sql);
}

// The label becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
std::string engineLabel(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

// The PostgreSQL database is made only for that engine. The other methods choose their branch by
// whether this pointer is set.
SuiteDb::SuiteDb(Engine engine) : engine_(engine) {
    if (engine == Engine::PostgreSQL)
        pg_ = std::make_unique<PgSuiteDatabase>();
}

QString SuiteDb::connectionString() const {
    return pg_ ? pg_->connectionString()
               : QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("suite.db"));
}

std::unique_ptr<db::Connection> SuiteDb::connect(const QString& options) const {
    if (!pg_) {
        // The first connection creates the schema, as the server's database has it already.
        const QString path = dir_.filePath(QStringLiteral("suite.db"));
        // Looked up before connecting, because opening can create the file and the database would
        // then no longer look new.
        const bool fresh = !QFileInfo::exists(path);
        auto c = suite_test::connect(path, options);
        if (fresh)
            suite::createDatabase(handle(*c));
        return c;
    }
    QStringList pgOptions;
    // Renames the options for PostgreSQL: user=ALMOX1&login=app becomes
    // suite_user=ALMOX1&user=app. Each pair is matched once, so a user= made from login= is not
    // renamed again. The 6 is the length of "login=".
    for (const QString& pair : options.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        if (pair.startsWith(QStringLiteral("user=")))
            pgOptions << QStringLiteral("suite_") + pair;
        else if (pair.startsWith(QStringLiteral("login=")))
            pgOptions << QStringLiteral("user=") + pair.mid(6);
        else
            pgOptions << pair;
    }
    return pg_->connect(pgOptions.join(QLatin1Char('&')));
}

std::vector<std::vector<QVariant>> rows(db::Connection& c, const QString& sql,
                                        const db::BoundParams& params) {
    auto cursor = c.query(sql, params);
    std::vector<std::vector<QVariant>> out;
    // One row buffer serves every fetch; push_back copies it, so the next fetch does not alter
    // rows already collected.
    std::vector<QVariant> row;
    while (cursor->fetch(row))
        out.push_back(row);
    return out;
}

// Reads the whole result before taking its first value, so it suits statements with few rows.
QVariant scalar(db::Connection& c, const QString& sql, const db::BoundParams& params) {
    auto all = rows(c, sql, params);
    return all.empty() || all[0].empty() ? QVariant() : all[0][0];
}

// The statement really runs: when it succeeds, its changes stay on the connection.
std::string errorOf(db::Connection& c, const QString& sql, const db::BoundParams& params) {
    try {
        c.execute(sql, params);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Catches database errors only; any other exception passes through to the test.
std::string codedErrorOf(db::Connection& c, const QString& sql, const db::BoundParams& params) {
    try {
        c.execute(sql, params);
    } catch (const db::DatabaseError& e) {
        return db::codedMessage(e);
    }
    return {};
}

// The value is bound as a floating-point number even when it is whole, so company 2 is sent as
// 2.0.
db::BoundParam num(const char* name, double v) {
    return {QString::fromLatin1(name), db::DataType::Float, v};
}
db::BoundParam txt(const char* name, const QString& v) {
    return {QString::fromLatin1(name), db::DataType::String, v};
}
db::BoundParam when(const char* name, const QDateTime& v) {
    return {QString::fromLatin1(name), db::DataType::DateTime, v};
}

// Ten days before 5 March 2024 gives "2024-02-24 08:00:00". The hour is fixed, so these texts sort
// in date order.
std::string day(int days) {
    return QDate::currentDate()
        .addDays(days)
        .toString(QStringLiteral("yyyy-MM-dd 08:00:00"))
        .toStdString();
}

void loadFixture(db::Connection& c) {
    // The schema is created only when it is missing, so this also works on a connection from
    // SuiteDb, which has created it already. PostgreSQL skips the step.
    if (dynamic_cast<db::SqliteConnection*>(&c) && !suite::hasSchema(handle(c)))
        suite::createDatabase(handle(c));
    // Worked out once, so rows meant to share a day get the same text.
    const std::string d10 = day(-10), d5 = day(-5), d3 = day(-3), d2 = day(-2), d1 = day(-1);
    // The ESTOQUE quantities agree with the receipts inserted further down: material 10 has 10 +
    // 30 = 40 in warehouse 1 and 10 in warehouse 3. For company 1 the average cost of material 10
    // is (10 * 2 + 30 * 4) / 40 = 3.50. The account of EMPENHO 3101 is set by an UPDATE because
    // the account rows come after it. In the block history, material 20 reads as blocked by date
    // but as released by highest id.
    native(c, R"SQL(
INSERT INTO "TAVRO.CONFIG_TAVRO" (ID, PLANO_CONTAS_UNIFICADO, UTILIZA_FOLHA_PAGAMENTO, CONTABILIZACAO_ONLINE) VALUES (1, 0, 0, 0);
INSERT INTO "TAVRO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'MATRIZ'), (2, 'FILIAL');
INSERT INTO "TAVRO_FIS.FILIAL" VALUES (1, 2);
INSERT INTO "TAVRO_MAT.UNIDADE_MEDIDA" VALUES ('UN', 'UNIDADE'), ('CX', 'CAIXA'), ('KG', 'QUILO'), ('G', 'GRAMA'), ('L', 'LITRO');
INSERT INTO "TAVRO_MAT.FAMILIA" VALUES (1, 'F1');
INSERT INTO "TAVRO_MAT.GRUPO" (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (1, 1, 'G1');
INSERT INTO "TAVRO_MAT.ALMOXARIFADO" (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, CENTRAL) VALUES
 (1, 'CENTRAL', 1, 1), (2, 'OFICINA', 1, 0), (3, 'CENTRAL FILIAL', 2, 1);
-- 10: own unit UN, equivalent CX of 12.  20: own unit KG, equivalent G, sales box CX of 25.
-- 30: may go below zero.  40: own unit L, nothing else.
INSERT INTO "TAVRO_MAT.MATERIAL" (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, CODIGO_FAMILIA, CODIGO_GRUPO, PERMITE_ESTOQUE_NEGATIVO) VALUES
 (10, 'PARAFUSO', 'UN', 1, 1, 0), (20, 'GRAXA', 'KG', 1, 1, 0), (30, 'DIESEL', 'L', 1, 1, 1), (40, 'OLEO', 'L', 1, 1, 0);
INSERT INTO "TAVRO_MAT.UNIDADE_EQUIVALENTE" VALUES (10, 'CX', 12), (20, 'G', 0.001);
INSERT INTO "TAVRO_VEN.PRODUTO" (CODIGO_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, QUANTIDADE_CAIXA) VALUES (900, 20, 'CX', 25);
INSERT INTO "TAVRO_MAT.ESTOQUE" (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE) VALUES
 (10, 1, 40), (10, 3, 10), (20, 2, 0), (30, 1, 5), (40, 1, 1);
INSERT INTO "TAVRO_MAT.TIPO_MOVIMENTACAO" (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, OPERACAO, CLASSIFICACAO) VALUES (10, 'CONSUMO', 'S', 'R'), (1, 'COMPRA', 'E', 'C');
INSERT INTO "TAVRO_GER.EMPENHO" (CODIGO_EMPENHO, DESCRICAO) VALUES (3101, 'MANUTENCAO'), (3106, 'LIMPEZA');
INSERT INTO "TAVRO.USUARIO" VALUES ('ALMOX1', 'ALMOXARIFE', 1, 0, 1, NULL);
INSERT INTO "TAVRO.USUARIO_EMPRESA" VALUES ('ALMOX1', 1);
INSERT INTO "TAVRO_FIS.CONTA_CONTABIL" (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, CODIGO_CONTA_PAI) VALUES
 (100, 1, 3100, 'DESPESAS', NULL), (101, 1, 3101, 'MANUTENCAO', 100);
UPDATE "TAVRO_GER.EMPENHO" SET CODIGO_CONTA_CONTABIL = 101 WHERE CODIGO_EMPENHO = 3101;
INSERT INTO "TAVRO_FIS.BEM" (ID_BEM, CODIGO_BEM, DESCRICAO) VALUES (1, 5001, 'CAMINHAO');
INSERT INTO "TAVRO_FRO.EQUIPAMENTO" (CODIGO_EQUIPAMENTO, DESCRICAO, ID_BEM) VALUES (101, 'CAMINHÃO TRUCADO', 1);
)SQL");
    // Receipts of 10: 10 at 2.00 and 30 at 4.00 in company 1, 10 at 10.00 in company 2.
    native(c, "INSERT INTO \"TAVRO_MAT.MOVIMENTO_ESTOQUE\" (DATA, CODIGO_EMPRESA, "
              "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, OPERACAO, ORIGEM, QUANTIDADE, CUSTO_UNITARIO) "
              "VALUES ('" +
                  d10 + "', 1, 1, 10, 'E', 'COMPRA', 10, 2), ('" + d5 +
                  "', 1, 1, 10, 'E', 'COMPRA', 30, 4), ('" + d3 +
                  "', 2, 3, 10, 'E', 'COMPRA', 10, 10), ('" + d10 +
                  "', 1, 1, 30, 'E', 'COMPRA', 5, 6), ('" + d10 +
                  "', 1, 1, 40, 'E', 'COMPRA', 1, 9)");
    // Block history: 10 blocked then released; 20 released, then blocked later under a lower id.
    native(c,
           "INSERT INTO \"TAVRO_MAT.HISTORICO_BLOQUEIO_MATERIAL\" (ID_HISTORICO_BLOQUEIO_MATERIAL, "
           "CODIGO_MATERIAL, DATA, TIPO) VALUES (1, 10, '" +
               d10 + "', 'B'), (2, 10, '" + d2 + "', 'D'), (5, 20, '" + d10 + "', 'D'), (3, 20, '" +
               d1 + "', 'B')");
}

// Sums the ledger per material, warehouse and company and compares it with the balance rows, by
// one query per engine. The full join keeps groups found on one side only, and the absent side
// counts as zero. Entries whose origin is REQUISICAO add to the quantity but not to the received
// quantity or value. A value of 140 may differ by 1.4e-7.
long long balanceMismatches(db::Connection& c) {
    if (auto* pg = dynamic_cast<db::PgConnection*>(&c))
        return std::stoll(*suite::pg::query(*pg, R"SQL(
SELECT count(*)
  FROM (SELECT m."CODIGO_MATERIAL" AS mat, m."CODIGO_ALMOXARIFADO" AS alm, m."CODIGO_EMPRESA" AS emp,
               sum(CASE m."OPERACAO" WHEN 'E' THEN 1 ELSE -1 END * round(m."QUANTIDADE", 3)) AS q,
               sum(CASE WHEN m."OPERACAO" = 'E' AND m."ORIGEM" <> 'REQUISICAO'
                        THEN round(m."QUANTIDADE", 3) ELSE 0 END) AS e,
               sum(CASE WHEN m."OPERACAO" = 'E' AND m."ORIGEM" <> 'REQUISICAO'
                        THEN m."QUANTIDADE" * m."CUSTO_UNITARIO" ELSE 0 END) AS v
          FROM "TAVRO_MAT"."MOVIMENTO_ESTOQUE" m GROUP BY 1, 2, 3) l
  FULL JOIN "TAVRO_MAT"."SALDO_ESTOQUE" s
    ON s."CODIGO_MATERIAL" = l.mat AND s."CODIGO_ALMOXARIFADO" = l.alm AND s."CODIGO_EMPRESA" = l.emp
 WHERE coalesce(l.q, 0) <> coalesce(s."QUANTIDADE", 0)
    OR coalesce(l.e, 0) <> coalesce(s."QUANTIDADE_ENTRADA", 0)
    OR abs(coalesce(l.v, 0) - coalesce(s."VALOR_ENTRADA", 0)) > 1e-9 * greatest(1, abs(coalesce(l.v, 0)))
)SQL",
                                            {}));
    // SQLite may hold quantities as binary fractions, so each is rounded to whole thousandths
    // before summing: 0.1 and 0.2 become 100 + 200 = 300 exactly. The last condition also counts a
    // balance quantity stored as text or a blob.
    suite::Statement st(handle(c), R"SQL(
SELECT COUNT(*)
  FROM (SELECT M.CODIGO_MATERIAL AS MAT, M.CODIGO_ALMOXARIFADO AS ALM, M.CODIGO_EMPRESA AS EMP,
               SUM(CASE M.OPERACAO WHEN 'E' THEN 1 ELSE -1 END * CAST(round(M.QUANTIDADE * 1000) AS INTEGER)) AS Q,
               SUM(CASE WHEN M.OPERACAO = 'E' AND M.ORIGEM <> 'REQUISICAO'
                        THEN CAST(round(M.QUANTIDADE * 1000) AS INTEGER) ELSE 0 END) AS E,
               TOTAL(CASE WHEN M.OPERACAO = 'E' AND M.ORIGEM <> 'REQUISICAO'
                          THEN M.QUANTIDADE * M.CUSTO_UNITARIO ELSE 0 END) AS V
          FROM "TAVRO_MAT.MOVIMENTO_ESTOQUE" M GROUP BY 1, 2, 3) L
  FULL JOIN "TAVRO_MAT.SALDO_ESTOQUE" S
    ON S.CODIGO_MATERIAL = L.MAT AND S.CODIGO_ALMOXARIFADO = L.ALM AND S.CODIGO_EMPRESA = L.EMP
 WHERE COALESCE(L.Q, 0) IS NOT CAST(round(COALESCE(S.QUANTIDADE, 0) * 1000) AS INTEGER)
    OR COALESCE(L.E, 0) IS NOT CAST(round(COALESCE(S.QUANTIDADE_ENTRADA, 0) * 1000) AS INTEGER)
    OR abs(COALESCE(L.V, 0) - COALESCE(S.VALOR_ENTRADA, 0)) > 1e-9 * max(1, abs(COALESCE(L.V, 0)))
    OR typeof(S.QUANTIDADE) NOT IN ('integer', 'real', 'null')
)SQL");
    // A count without GROUP BY yields exactly one row, so a single step reaches it.
    st.step();
    return st.integer(0);
}

// Writes the header alone, without item rows, dated today under the current year. Movement type 10
// and company 1 are the ones loadFixture inserts.
void header(db::Connection& c, int numero, bool atendida) {
    const int ano = QDate::currentDate().year();
    native(c,
           "INSERT INTO \"TAVRO_MAT.REQUISICAO\" (ANO_REQUISICAO, NUMERO_REQUISICAO, DATA, "
           "ATENDIDA, USO_INTERNO, CODIGO_TIPO_MOVIMENTACAO, CODIGO_EMPRESA, AUTOMATICO) VALUES (" +
               std::to_string(ano) + ", " + std::to_string(numero) + ", '" + day(0) + "', " +
               (atendida ? "1" : "0") + ", 'MANUAL', 10, 1, 0)");
}

ToolRun tool(const QStringList& args, const QByteArray& input,
             const QProcessEnvironment& environment) {
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(TAVRO_DB_TOOL), args);
    p.write(input);
    // Closing the input lets a program that reads to the end of its standard input carry on.
    p.closeWriteChannel();
    // Waits up to two minutes. A timeout marks the test as failed but does not stop it, so the
    // output gathered so far is still returned.
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace suite_test
