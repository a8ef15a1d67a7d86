// Session state belongs to one connection: user, server clock, current company, hand-over
// rows, formats and the enabled role.

#include "tests/suite/SuiteFixture.h"

#include "suite/PgSql.h"
#include "suite/Postgres.h"
#include "suite/ServerObjects.h"
#include "suite/Sqlite.h"

#include "platform/db/PgConnection.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using namespace suite_test;

namespace {

// Checks what a database connection keeps to itself, by opening several connections to one suite
// database and comparing what each reads back. The session tests look at one connection's user and
// clock. The two-connection tests load the fixture through the first connection, change state
// there or on the second, and then ask both, so a value that leaked across would show. The rights
// tests run on PostgreSQL alone, where the server decides what a login may touch. In each fixture
// the base SetUp has to run first, because it provides the database the connections are opened
// from.
class Session : public EngineTest {};
SUITE_ON_BOTH_ENGINES(Session);

TEST_P(Session, UserAndServerClockComeFromTheConnection) {
    // The name is given in lower case and expected back in upper case. The offset is in seconds,
    // so with 7200 a local 10:00 reads as 12:00 on this connection.
    auto named = db->connect(QStringLiteral("user=almox2&clock_offset=7200"));
    EXPECT_EQ(scalar(*named, QStringLiteral("select user \"USER\" from dual")).toString(),
              QStringLiteral("ALMOX2"));
    // Going through ISO text drops the fraction of a second, so the comparison below works on
    // whole seconds.
    const QDateTime server =
        QDateTime::fromString(scalar(*named, QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"))
                                  .toDateTime()
                                  .toString(Qt::ISODate),
                              Qt::ISODate);
    const QDateTime shifted = QDateTime::currentDateTime().addSecs(7200);
    // The two clocks are read one after the other, so they can differ slightly; up to five seconds
    // either way is accepted, far below the two hours being tested.
    EXPECT_LE(std::llabs(server.secsTo(shifted)), 5) << server.toString().toStdString();

    // Without a user named, the user is the login: the system's on the embedded engine, the
    // server's on PostgreSQL.
    auto anonymous = db->connect();
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    // Takes what follows "user=" in the connection string and cuts it at the next "&", so
    // "user=ana&x=1" gives "ana".
    const QString login =
        onPg() ? db->connectionString().section(QStringLiteral("user="), 1).section('&', 0, 0)
               : QString::fromLocal8Bit(pw->pw_name);
    EXPECT_EQ(scalar(*anonymous, QStringLiteral("select user from dual")).toString(),
              login.toUpper());

    // An offset that is no number has to stop the connection from opening, not pass silently as no
    // offset.
    EXPECT_THROW(db->connect(QStringLiteral("clock_offset=abc")), std::exception);
}

// Both connections name the same user, so any difference between them comes from the connection
// and not from who is connected. The fixture is loaded once, through the first; the second opens
// afterwards and finds it there.
class TwoConnections : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this return the
        // lines below would still run.
        if (IsSkipped())
            return;
        a = db->connect(QStringLiteral("user=ALMOX1"));
        loadFixture(*a);
        b = db->connect(QStringLiteral("user=ALMOX1"));
    }
    std::unique_ptr<db::Connection> a, b;
};

SUITE_ON_BOTH_ENGINES(TwoConnections);

// Both connections store a row named PARAM:IDIOMA with different values, '2' and '3', so a shared
// table would show up as an extra row, a wrong value or a clash of names.
TEST_P(TwoConnections, HandOverRowsAreSeenOnlyByTheirConnection) {
    a->execute(QStringLiteral("insert into tavro.tavro_session (name, c_value, n_value) values "
                              "('PARAM:SERVIDOR', 'srv', 2)"));
    a->execute(QStringLiteral("insert into tavro.tavro_session (name, c_value, n_value) values "
                              "('PARAM:IDIOMA', '2', 1)"));
    b->execute(QStringLiteral("insert into tavro.tavro_session (name, c_value, n_value) values "
                              "('PARAM:IDIOMA', '3', 1)"));

    // The rows went in with n_value 2 and then 1, so the expected order can only come from the
    // sort, not from the order of insertion.
    const auto mine = rows(*a, QStringLiteral("select * from tavro.tavro_session where name like "
                                              "'PARAM:%' order by n_value"));
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0][0].toString(), QStringLiteral("PARAM:IDIOMA"));
    EXPECT_EQ(mine[0][1].toString(), QStringLiteral("2"));

    // The result is the number of rows deleted: the two of this connection. Had the delete reached
    // the other's row, it would be 3 and the check below would find nothing.
    EXPECT_EQ(a->execute(QStringLiteral("delete tavro.tavro_session where name like 'PARAM:%'")),
              2);
    const auto theirs = rows(*b, QStringLiteral("select c_value from tavro.tavro_session"));
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0][0].toString(), QStringLiteral("3"));
}

TEST_P(TwoConnections, CurrentCompanyIsPerConnection) {
    const QString get = QStringLiteral("select TAVRO.PKG_TAVRO.Get_Empresa EMPRESA from dual");
    EXPECT_EQ(scalar(*a, get).toInt(), 1); // the user's own company until one is chosen
    // The statement writes :empresa and the parameter is named EMPRESA, so binding has to match
    // names without regard to case.
    a->execute(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;"),
               {num("EMPRESA", 2)});
    EXPECT_EQ(scalar(*a, get).toInt(), 2);
    EXPECT_EQ(scalar(*b, get).toInt(), 1);
    // Choosing a company that does not exist must raise an error and leave the earlier choice, 2,
    // in force.
    EXPECT_NE(errorOf(*a, QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;"),
                      {num("EMPRESA", 99)}),
              "");
    EXPECT_EQ(scalar(*a, get).toInt(), 2);
    a->execute(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;"),
               {num("EMPRESA", 0)}); // every company
    EXPECT_EQ(scalar(*a, get).toInt(), 0);
}

// A text that is not a number never reads as 0 (every company); every way of choosing the
// company checks it the same way.
TEST_P(TwoConnections, CompanyIsCheckedHoweverItIsChosen) {
    const QString get = QStringLiteral("select TAVRO.PKG_TAVRO.Get_Empresa EMPRESA from dual");
    const QString set = QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;");
    // Starting from 2 makes a silent fallback visible, whether to 0 (every company) or to 1 (the
    // user's own).
    a->execute(set, {num("EMPRESA", 2)});
    // Three ways a loose conversion could go wrong: no digits at all, digits followed by a letter,
    // which a parser stopping early would read as 1, and a blank, which could pass for 0.
    for (const char* bad : {"abc", "1x", " "}) {
        SCOPED_TRACE(bad);
        const std::string error = errorOf(*a, set, {txt("EMPRESA", QString::fromLatin1(bad))});
        EXPECT_NE(error, "");
        EXPECT_EQ(scalar(*a, get).toInt(), 2);
    }
    EXPECT_NE(errorOf(*a, set, {txt("EMPRESA", QStringLiteral("abc"))}).find("número inválido"),
              std::string::npos);
    a->execute(set, {txt("EMPRESA", QStringLiteral(" 1 "))}); // a text spelling a number
    EXPECT_EQ(scalar(*a, get).toInt(), 1);

    // The connection string is another way to choose the company, and a bad choice there fails the
    // opening itself. Both an unknown number and a text are tried before a valid one.
    EXPECT_THROW(db->connect(QStringLiteral("user=ALMOX1&empresa=999")), std::exception);
    EXPECT_THROW(db->connect(QStringLiteral("user=ALMOX1&empresa=abc")), std::exception);
    auto chosen = db->connect(QStringLiteral("user=ALMOX1&empresa=2"));
    EXPECT_EQ(scalar(*chosen, get).toInt(), 2);
}

TEST_P(TwoConnections, RolePasswordIsCheckedAgainstItsSaltedHash) {
    const QString enabled = QStringLiteral("select TAVRO.PKG_TAVRO.ROLE_HABILITADA('TAVRO_USER') "
                                           "from dual");
    if (onPg()) {
        // The server decides SET ROLE by membership and holds no role password: the secret
        // stays with the client and the role is enabled for this session only.
        auto& pg = dynamic_cast<db::PgConnection&>(*a);
        EXPECT_FALSE(suite::pg::query(pg, "SELECT 1 FROM \"TAVRO\".\"ROLE_SENHA\"", {}));
        EXPECT_EQ(errorOf(*b, QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY PedraAzul42")), "");
        EXPECT_EQ(scalar(*b, enabled).toInt(), 1);
        EXPECT_EQ(scalar(*a, enabled).toInt(), 0);
        return;
    }
    // The password is set through one connection and tried through the other, which shows that it
    // is kept in the database while the enabled role belongs to the session.
    suite::setRolePassword(handle(*a), "TAVRO_USER", "PedraAzul42");
    suite::Statement stored(handle(*a), "SELECT SALT, HASH FROM \"TAVRO.ROLE_SENHA\"");
    ASSERT_TRUE(stored.step());
    const std::string salt = stored.text(0);
    const std::string hash = stored.text(1);
    // A 32-byte digest written in hexadecimal takes 64 characters.
    EXPECT_EQ(hash.size(), 64u);
    // A slow hash with its count, not one round of salted SHA-256.
    EXPECT_EQ(salt.rfind("pbkdf2-sha256:600000:", 0), 0u) << salt;
    // Recomputes the plain form, one SHA-256 over the stored salt text followed by the password,
    // to show that the stored hash is something else.
    EXPECT_NE(hash, QCryptographicHash::hash(QByteArray::fromStdString(salt + "PedraAzul42"),
                                             QCryptographicHash::Sha256)
                        .toHex()
                        .toStdString());
    EXPECT_EQ(hash.find("PedraAzul42"), std::string::npos);

    const std::string wrong =
        errorOf(*b, QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY PedraAzul41"));
    EXPECT_NE(wrong.find("01979"), std::string::npos) << wrong;
    // The wrong and the right password share this beginning, so one search proves that the message
    // repeats neither.
    EXPECT_EQ(wrong.find("PedraAzul"), std::string::npos);
    EXPECT_EQ(scalar(*b, enabled).toInt(), 0);

    EXPECT_EQ(errorOf(*b, QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY PedraAzul42")), "");
    EXPECT_EQ(scalar(*b, enabled).toInt(), 1);
    EXPECT_EQ(scalar(*a, enabled).toInt(), 0);

    // Setting the password again draws a new salt.
    suite::setRolePassword(handle(*a), "TAVRO_USER", "PedraAzul42");
    // The first salt was copied into a string earlier, so it can still be compared after the row
    // has been rewritten.
    suite::Statement again(handle(*a), "SELECT SALT FROM \"TAVRO.ROLE_SENHA\"");
    ASSERT_TRUE(again.step());
    EXPECT_NE(again.text(0), salt);
}

TEST_P(TwoConnections, SessionFormatsAreSetByTheServerProcedure) {
    const QString format =
        QStringLiteral("select TAVRO.GET_NLS_PARAMETER('NLS_DATE_FORMAT') from dual");
    // A missing value may arrive either as an invalid variant or as a null one, so both count as
    // not set.
    EXPECT_FALSE(scalar(*a, format).isValid() && !scalar(*a, format).isNull());
    a->execute(QStringLiteral("BEGIN TAVRO.SET_NLS_PARAMETERS; END;"));
    EXPECT_EQ(scalar(*a, format).toString(), QStringLiteral("DD/MM/YYYY"));
    EXPECT_TRUE(scalar(*b, format).isNull() || !scalar(*b, format).isValid());
}

// On PostgreSQL the rights are the server's: a storekeeper's login reaches the suite's tables
// only after enabling the suite's role, and even then never writes the ledger, the balances or
// the role passwords directly, nor acts for another user.
class PgRights : public EngineTest {};
// Instantiated for PostgreSQL alone, unlike the other fixtures here, because these rights are
// enforced by the server.
INSTANTIATE_TEST_SUITE_P(Engines, PgRights, ::testing::Values(Engine::PostgreSQL), engineLabel);

TEST_P(PgRights, AStorekeeperReachesTheSuiteOnlyThroughTheRole) {
    auto owner = db->connect(QStringLiteral("user=ALMOX3"));
    loadFixture(*owner);
    // The first connection names its user with "user=" and prepares the data; this one signs in
    // with "login=", so the server applies that login's own rights.
    auto almox = db->connect(QStringLiteral("login=ALMOX3"));
    EXPECT_EQ(scalar(*almox, QStringLiteral("select user from dual")).toString(),
              QStringLiteral("ALMOX3"));
    const QString read = QStringLiteral("select count(*) from tavro_mat.material");
    EXPECT_NE(errorOf(*almox, QStringLiteral("select 1 from dual where exists (") + read +
                                  QStringLiteral(")")),
              "");
    EXPECT_THROW(rows(*almox, read), std::exception);
    ASSERT_EQ(errorOf(*almox, QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY ") +
                                  QString::fromLatin1(kTestRolePassword)),
              "");
    EXPECT_EQ(scalar(*almox, read).toInt(), 4);
    // The session's own tables stay the session's under the role.
    ASSERT_EQ(errorOf(*almox, QStringLiteral("insert into tavro.tavro_session (name, c_value) "
                                             "values ('PARAM:IDIOMA', '2')")),
              "");
    EXPECT_EQ(scalar(*almox, QStringLiteral("select c_value from tavro.tavro_session")).toString(),
              QStringLiteral("2"));
    // In PostgreSQL, SET ROLE changes current_user but not session_user; the suite must go on
    // reporting the login.
    EXPECT_EQ(scalar(*almox, QStringLiteral("select user from dual")).toString(),
              QStringLiteral("ALMOX3"));
    for (const char* refused :
         {"select count(*) from tavro.role_senha",
          "insert into tavro_mat.movimento_estoque (data, codigo_empresa, codigo_almoxarifado, "
          "codigo_material, operacao, origem, quantidade) values (sysdate, 1, 1, 10, 'E', "
          "'AJUSTE', 100)",
          "update tavro_mat.estoque set quantidade = 1000",
          "update tavro.usuario set no_update = 0"}) {
        SCOPED_TRACE(refused);
        // insufficient_privilege, in whatever language the server answers
        const std::string error = codedErrorOf(*almox, QString::fromLatin1(refused));
        // Tests that the text starts with the code, so a refusal for another reason, such as a
        // syntax error, does not pass.
        EXPECT_EQ(error.rfind("SQLSTATE 42501", 0), 0U) << error;
    }
    auto& pg = dynamic_cast<db::PgConnection&>(*almox);
    // Calling the posting function directly would move stock without any requisition item behind
    // it, so this route must fail as well, even with the role enabled.
    EXPECT_THROW(suite::pg::run(pg, "SELECT \"TAVRO_MAT\".tavro_mat__posta_item(2026, 1, 10, 1, "
                                    "-100, NULL, NULL)"),
                 std::exception);
    // A login may not pose as another user.
    EXPECT_THROW(db->connect(QStringLiteral("login=ALMOX3&user=ALMOX1")), std::exception);
}

TEST_P(PgRights, ASuiteOfANewerVersionIsRefused) {
    auto owner = db->connect();
    // Overwrites the identity kept as the schema's comment with one of version 99. The connection
    // already open makes the change, and the next one to open has to notice it.
    suite::pg::run(dynamic_cast<db::PgConnection&>(*owner),
                   "COMMENT ON SCHEMA \"TAVRO\" IS " +
                       suite::pg::literal(suite::pg::identityComment(99)));
    try {
        db->connect();
        ADD_FAILURE() << "a suite of version 99 was opened";
    } catch (const std::exception& e) {
        // The message must name the version found, so that the refusal is not mistaken for an
        // ordinary connection failure.
        EXPECT_NE(std::string(e.what()).find("schema version 99"), std::string::npos) << e.what();
    }
}

} // namespace
