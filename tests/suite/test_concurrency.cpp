// Two processes at once on one database, a SQLite file or a PostgreSQL database: the
// requisition sequence never hands out a number twice, and two storekeepers issuing the last
// unit cannot both succeed.

#include "tests/suite/SuiteFixture.h"

#include "suite/Sqlite.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace suite_test;

namespace {

// Lets two suite_worker processes loose on one database and checks what they printed and what they
// left behind, on both engines. SetUp prepares the database and loads the fixture through c before
// a worker exists; target carries the same database and user to the workers as a connection
// string. race() then starts both, creates the start file they wait for and returns their outputs,
// after which the tests read the final state through c.
class TwoProcesses : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        start = dir.filePath(QStringLiteral("start"));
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
        loadFixture(*c);
    }

    // Starts both workers, lets them go at the same moment and returns their outputs.
    std::pair<QString, QString> race(const QStringList& first, const QStringList& second) {
        QProcess p1, p2;
        p1.start(QStringLiteral(SUITE_WORKER), first);
        p2.start(QStringLiteral(SUITE_WORKER), second);
        EXPECT_TRUE(p1.waitForStarted());
        EXPECT_TRUE(p2.waitForStarted());
        // A worker opens its connection first and then looks for this file every 200 microseconds.
        // Its existence is the signal; nothing is written into it.
        QFile go(start);
        EXPECT_TRUE(go.open(QIODevice::WriteOnly));
        go.close();
        EXPECT_TRUE(p1.waitForFinished(120000));
        EXPECT_TRUE(p2.waitForFinished(120000));
        // A refused issue also ends with exit code 0, as the worker prints ERRO and returns
        // normally. Another code means the race did not run as planned.
        EXPECT_EQ(p1.exitCode(), 0) << p1.readAllStandardError().toStdString();
        EXPECT_EQ(p2.exitCode(), 0) << p2.readAllStandardError().toStdString();
        return {QString::fromUtf8(p1.readAllStandardOutput()),
                QString::fromUtf8(p2.readAllStandardOutput())};
    }

    // Members are destroyed in reverse order: c closes its connection before pg and the temporary
    // directory go. Keep c last.
    QTemporaryDir dir;
    std::unique_ptr<PgSuiteDatabase> pg;
    QString target, start;
    std::unique_ptr<db::Connection> c;
};

SUITE_ON_BOTH_ENGINES(TwoProcesses);

TEST_P(TwoProcesses, SequenceNeverRepeatsANumber) {
    const QString count = QStringLiteral("150");
    const auto [one, two] = race({QStringLiteral("nextval"), target, start, count},
                                 {QStringLiteral("nextval"), target, start, count});
    QSet<QString> seen;
    for (const QString& out : {one, two})
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            seen.insert(line);
    // Two workers draw 150 numbers each. One number handed out twice would leave 299 in the set,
    // and a lost line would show the same way.
    EXPECT_EQ(seen.size(), 300);

    // A draw inside a transaction that rolls back hands out no number another draw repeats
    // alongside a committed one.
    const QString next =
        QStringLiteral("SELECT TAVRO_MAT.SQ_NUMERO_REQUISICAO.NEXTVAL SEQUENCIAL FROM DUAL");
    const long long after = scalar(*c, next).toLongLong();
    EXPECT_FALSE(seen.contains(QString::number(after)));
    EXPECT_GT(after, 300);
}

TEST_P(TwoProcesses, OnlyOneStorekeeperGetsTheLastUnit) {
    // Each worker issues on a requisition of its own, 1 or 2, so the two inserts do not clash over
    // the same item and compete only for the stock.
    header(*c, 1, true);
    header(*c, 2, true);
    // Material 40 has exactly one unit in warehouse 1.
    const auto [one, two] = race({QStringLiteral("issue"), target, start, QStringLiteral("1"),
                                  QStringLiteral("40"), QStringLiteral("1"), QStringLiteral("1")},
                                 {QStringLiteral("issue"), target, start, QStringLiteral("2"),
                                  QStringLiteral("40"), QStringLiteral("1"), QStringLiteral("1")});
    const int wins = (one.startsWith(QStringLiteral("OK")) ? 1 : 0) +
                     (two.startsWith(QStringLiteral("OK")) ? 1 : 0);
    // Two wins would mean a unit issued that was not there, none that both were turned away
    // although one unit was in stock.
    EXPECT_EQ(wins, 1) << one.toStdString() << two.toStdString();
    const QString loser = one.startsWith(QStringLiteral("OK")) ? two : one;
    EXPECT_TRUE(loser.contains(QStringLiteral("ESTOQUE_INSUFICIENTE"))) << loser.toStdString();

    // The stored balance, the balance the function works out and the item rows must agree: the
    // loser's rollback may leave no trace in any of them.
    EXPECT_DOUBLE_EQ(scalar(*c, QStringLiteral("SELECT QUANTIDADE FROM TAVRO_MAT.ESTOQUE WHERE "
                                               "CODIGO_MATERIAL = 40 AND CODIGO_ALMOXARIFADO = 1"))
                         .toDouble(),
                     0);
    EXPECT_DOUBLE_EQ(scalar(*c, QStringLiteral("SELECT tavro_mat.estoque_atual_almoxarifado(40, "
                                               "1, SYSDATE) FROM DUAL"))
                         .toDouble(),
                     0);
    EXPECT_EQ(scalar(*c, QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.ITEM_REQUISICAO WHERE "
                                        "CODIGO_MATERIAL = 40"))
                  .toInt(),
              1);
}

} // namespace
