// Eight storekeepers at once, each a process with its own connection, issuing the same few
// materials at random, item by item and several items in one transaction: no balance goes below
// zero where the material forbids it, every balance equals its ledger to the last digit, no
// requisition number is handed out twice, nothing raw reaches a storekeeper (a refusal is the stock
// message) and what each was told was issued is what the database holds.

#include "tests/suite/SuiteFixture.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace suite_test;

namespace {

constexpr int kStorekeepers = 8;
constexpr int kRequisitions = 10; // per storekeeper

class Storekeepers : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        if (GetParam() == Engine::PostgreSQL) {
            SKIP_WITHOUT_PG_SUITE();
            pg = std::make_unique<PgSuiteDatabase>();
            target = pg->connectionString(QStringLiteral("suite_user=ALMOX1"));
            c = pg->connect(QStringLiteral("suite_user=ALMOX1"));
        } else {
            const QString path = dir.filePath(QStringLiteral("suite.db"));
            target = QStringLiteral("sqlite:") + path + QStringLiteral("?user=ALMOX1");
            c = connect(path, QStringLiteral("user=ALMOX1"));
        }
        // Material 10 has 40 units in warehouse 1, 40 has one, 30 may go below zero.
        loadFixture(*c);
    }

    double number(const QString& sql) { return scalar(*c, sql).toDouble(); }

    QTemporaryDir dir;
    std::unique_ptr<PgSuiteDatabase> pg;
    QString target;
    std::unique_ptr<db::Connection> c;
};

SUITE_ON_BOTH_ENGINES(Storekeepers);

TEST_P(Storekeepers, IssueTheSameMaterialsAtOnceAndTheBooksAgree) {
    const QString balance =
        QStringLiteral("SELECT QUANTIDADE FROM TAVRO_MAT.ESTOQUE WHERE CODIGO_MATERIAL = %1 AND "
                       "CODIGO_ALMOXARIFADO = 1");
    const QMap<int, double> before{{10, number(balance.arg(10))},
                                   {30, number(balance.arg(30))},
                                   {40, number(balance.arg(40))}};

    const QString start = dir.filePath(QStringLiteral("start"));
    std::array<QProcess, kStorekeepers> workers;
    for (int i = 0; i < kStorekeepers; ++i) {
        workers[i].start(QStringLiteral(STOREKEEPER_WORKER),
                         {target, start, QString::number(1000 + i), QString::number(kRequisitions),
                          QStringLiteral("10:1"), QStringLiteral("30:1"), QStringLiteral("40:1")});
        ASSERT_TRUE(workers[i].waitForStarted());
    }
    QFile go(start);
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();

    QSet<QString> numbers;
    QMap<int, double> issued;
    int requisitions = 0, refusals = 0;
    for (QProcess& w : workers) {
        ASSERT_TRUE(w.waitForFinished(300000));
        EXPECT_EQ(w.exitCode(), 0) << w.readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(w.readAllStandardOutput());
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList word = line.split(QLatin1Char(' '));
            if (word[0] == QLatin1String("REQ")) {
                ++requisitions;
                EXPECT_FALSE(numbers.contains(word[1]))
                    << "number handed out twice: " << word[1].toStdString();
                numbers.insert(word[1]);
            } else if (word[0] == QLatin1String("OK")) {
                issued[word[2].toInt()] += word[3].toDouble();
            } else if (word[0] == QLatin1String("RECUSA")) {
                ++refusals;
                EXPECT_TRUE(line.startsWith(QString::fromUtf8(
                    "RECUSA Quantidade de estoque insuficiente! (Saldo Estoque: ")))
                    << line.toStdString();
            } else {
                ADD_FAILURE() << "a storekeeper saw: " << line.toStdString();
            }
        }
    }
    // Every requisition saved with its own number; the stock ran out, so some were refused.
    EXPECT_EQ(requisitions, kStorekeepers * kRequisitions);
    EXPECT_EQ(numbers.size(), kStorekeepers * kRequisitions);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(DISTINCT NUMERO_REQUISICAO) FROM "
                                    "TAVRO_MAT.REQUISICAO WHERE USO_INTERNO = 'MANUAL'")),
              kStorekeepers * kRequisitions);
    EXPECT_GT(refusals, 0);

    // No balance below zero where the material forbids it; 30 may, and did.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.ESTOQUE E, "
                                    "TAVRO_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = "
                                    "E.CODIGO_MATERIAL AND E.QUANTIDADE < 0 AND "
                                    "M.PERMITE_ESTOQUE_NEGATIVO = 0")),
              0);
    EXPECT_LT(number(balance.arg(30)), 0);
    // Every balance is its ledger, compared exactly by the engine.
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT COUNT(1) FROM TAVRO_MAT.ESTOQUE E WHERE E.QUANTIDADE <> (SELECT "
                  "NVL(SUM(DECODE(M.OPERACAO, 'E', M.QUANTIDADE, -M.QUANTIDADE)), 0) FROM "
                  "TAVRO_MAT.MOVIMENTO_ESTOQUE M WHERE M.CODIGO_MATERIAL = E.CODIGO_MATERIAL AND "
                  "M.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO)")),
              0);
    // The balances the server functions read are the ledger's sums, after every save, refusal
    // and rollback of eight storekeepers at once.
    EXPECT_EQ(balanceMismatches(*c), 0);
    // What the storekeepers were told went out is what went out, item by item.
    for (int material : {10, 30, 40}) {
        SCOPED_TRACE(material);
        EXPECT_DOUBLE_EQ(number(balance.arg(material)), before[material] - issued[material]);
        EXPECT_DOUBLE_EQ(
            number(QStringLiteral("SELECT NVL(SUM(I.QUANTIDADE_RETIRADA), 0) FROM "
                                  "TAVRO_MAT.ITEM_REQUISICAO I, TAVRO_MAT.REQUISICAO R WHERE "
                                  "R.ANO_REQUISICAO = I.ANO_REQUISICAO AND R.NUMERO_REQUISICAO = "
                                  "I.NUMERO_REQUISICAO AND R.ATENDIDA = 1 AND "
                                  "I.CODIGO_MATERIAL = %1")
                       .arg(material)),
            issued[material]);
    }
}

} // namespace
