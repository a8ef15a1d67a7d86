// Session state belongs to one connection: user, server clock, current company, hand-over
// rows, formats and the enabled role.

#include "tests/suite/SuiteFixture.h"

#include "suite/ServerObjects.h"
#include "suite/Sqlite.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using namespace suite_test;

namespace {

TEST(Session, UserAndServerClockComeFromTheConnection) {
    // The user is given in lower case and must read back in upper case; 7200 seconds put the
    // server clock two hours ahead.
    auto named =
        connect(QStringLiteral("sqlite::memory:"), QStringLiteral("user=almox2&clock_offset=7200"));
    EXPECT_EQ(scalar(*named, QStringLiteral("select user \"USER\" from dual")).toString(),
              QStringLiteral("ALMOX2"));
    // The first 19 characters are the date and time down to the second, which is all the ISO
    // parser needs here.
    const QDateTime server = QDateTime::fromString(
        scalar(*named, QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")).toString().left(19),
        Qt::ISODate);
    // The local clock is read after the query, so a gap of up to 5 seconds in either direction is
    // accepted.
    const QDateTime shifted = QDateTime::currentDateTime().addSecs(7200);
    EXPECT_LE(std::llabs(server.secsTo(shifted)), 5) << server.toString().toStdString();

    // Without a user option the session takes the name of the effective system account, in upper
    // case.
    auto anonymous = connect(QStringLiteral("sqlite::memory:"));
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(scalar(*anonymous, QStringLiteral("select user from dual")).toString(),
              QString::fromLocal8Bit(pw->pw_name).toUpper());

    // An offset that is not a number must make opening fail instead of being ignored.
    EXPECT_THROW(connect(QStringLiteral("sqlite::memory:"), QStringLiteral("clock_offset=abc")),
                 std::exception);
}

// Two connections to one database file under the same user name, so any difference a test sees
// between them is session state and not stored data or the user.
class TwoConnections : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("suite.db"));
        a = connect(path, QStringLiteral("user=ALMOX1"));
        // The fixture goes in through the first connection, so the second opens a file that
        // already has the schema and its rows.
        loadFixture(*a);
        b = connect(path, QStringLiteral("user=ALMOX1"));
    }
    // Declared before the connections: members are destroyed in reverse order, so both connections
    // go before the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> a, b;
};

TEST_F(TwoConnections, HandOverRowsAreSeenOnlyByTheirConnection) {
    a->execute(QStringLiteral("insert into tavro.tavro_session (name, c_value, n_value) values "
                              "('PARAM:SERVIDOR', 'srv', 2)"));
    a->execute(QStringLiteral("insert into tavro.tavro_session (name, c_value, n_value) values "
                              "('PARAM:IDIOMA', '2', 1)"));
    b->execute(QStringLiteral("insert into tavro.tavro_session (name, c_value, n_value) values "
                              "('PARAM:IDIOMA', '3', 1)"));

    // Ordering by n_value puts IDIOMA (1) before SERVIDOR (2), the reverse of the insertion order.
    // A row leaking in from the other connection would make the size 3.
    const auto mine = rows(*a, QStringLiteral("select * from tavro.tavro_session where name like "
                                              "'PARAM:%' order by n_value"));
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0][0].toString(), QStringLiteral("PARAM:IDIOMA"));
    EXPECT_EQ(mine[0][1].toString(), QStringLiteral("2"));

    // The count is 2 although the other connection holds a row matching the same pattern, and that
    // row must survive the delete.
    EXPECT_EQ(a->execute(QStringLiteral("delete tavro.tavro_session where name like 'PARAM:%'")),
              2);
    const auto theirs = rows(*b, QStringLiteral("select c_value from tavro.tavro_session"));
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0][0].toString(), QStringLiteral("3"));
}

TEST_F(TwoConnections, CurrentCompanyIsPerConnection) {
    const QString get = QStringLiteral("select TAVRO.PKG_TAVRO.Get_Empresa EMPRESA from dual");
    EXPECT_EQ(scalar(*a, get).toInt(), 1); // the user's own company until one is chosen
    a->execute(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;"),
               {num("EMPRESA", 2)});
    EXPECT_EQ(scalar(*a, get).toInt(), 2);
    EXPECT_EQ(scalar(*b, get).toInt(), 1);
    // Company 99 is not in the fixture: the call must fail and leave the earlier choice of 2 in
    // place.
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
TEST_F(TwoConnections, CompanyIsCheckedHoweverItIsChosen) {
    const QString get = QStringLiteral("select TAVRO.PKG_TAVRO.Get_Empresa EMPRESA from dual");
    const QString set = QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;");
    // Starting from 2 makes a wrong reading visible: a text taken as 0, or "1x" cut down to 1,
    // would change the current company.
    a->execute(set, {num("EMPRESA", 2)});
    for (const char* bad : {"abc", "1x", " "}) {
        SCOPED_TRACE(bad);
        const std::string error = errorOf(*a, set, {txt("EMPRESA", QString::fromLatin1(bad))});
        EXPECT_NE(error, "");
        EXPECT_EQ(scalar(*a, get).toInt(), 2);
    }
    EXPECT_NE(errorOf(*a, set, {txt("EMPRESA", QStringLiteral("abc"))}).find("número inválido"),
              std::string::npos);
    // Blanks around a number are accepted, while the blank text in the loop above is refused.
    a->execute(set, {txt("EMPRESA", QStringLiteral(" 1 "))}); // a text spelling a number
    EXPECT_EQ(scalar(*a, get).toInt(), 1);

    // The empresa option of the connection string has to apply the same checks: an unknown company
    // and a non-number both stop the connection from opening.
    const QString path = dir.filePath(QStringLiteral("suite.db"));
    EXPECT_THROW(connect(path, QStringLiteral("user=ALMOX1&empresa=999")), std::exception);
    EXPECT_THROW(connect(path, QStringLiteral("user=ALMOX1&empresa=abc")), std::exception);
    auto chosen = connect(path, QStringLiteral("user=ALMOX1&empresa=2"));
    EXPECT_EQ(scalar(*chosen, get).toInt(), 2);
}

TEST_F(TwoConnections, RolePasswordIsCheckedAgainstItsSaltedHash) {
    // The password is set through one connection and tried through the other, so the check has to
    // work from what is stored in the database.
    suite::setRolePassword(handle(*a), "TAVRO_USER", "PedraAzul42");
    suite::Statement stored(handle(*a), "SELECT SALT, HASH FROM \"TAVRO.ROLE_SENHA\"");
    ASSERT_TRUE(stored.step());
    const std::string salt = stored.text(0), hash = stored.text(1);
    EXPECT_EQ(hash.find("PedraAzul42"), std::string::npos);
    // 64 characters are the hexadecimal form of a 32-byte digest.
    EXPECT_EQ(hash.size(), 64u);
    // A slow hash with its count, not one round of salted SHA-256.
    EXPECT_EQ(salt.rfind("pbkdf2-sha256:600000:", 0), 0u) << salt;
    EXPECT_NE(hash, QCryptographicHash::hash(QByteArray::fromStdString(salt + "PedraAzul42"),
                                             QCryptographicHash::Sha256)
                        .toHex()
                        .toStdString());

    // The attempt differs from the real password in its last digit only. The error must carry the
    // code 01979 without echoing the password, so the search is for the part both spellings share.
    const std::string wrong =
        errorOf(*b, QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY PedraAzul41"));
    EXPECT_NE(wrong.find("01979"), std::string::npos) << wrong;
    EXPECT_EQ(wrong.find("PedraAzul"), std::string::npos);
    const QString enabled = QStringLiteral("select TAVRO.PKG_TAVRO.ROLE_HABILITADA('TAVRO_USER') "
                                           "from dual");
    // A refused attempt leaves the role disabled.
    EXPECT_EQ(scalar(*b, enabled).toInt(), 0);

    EXPECT_EQ(errorOf(*b, QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY PedraAzul42")), "");
    EXPECT_EQ(scalar(*b, enabled).toInt(), 1);
    // Enabling the role on one connection does not enable it on the other, even though that one
    // set the password.
    EXPECT_EQ(scalar(*a, enabled).toInt(), 0);

    // Setting the password again draws a new salt.
    suite::setRolePassword(handle(*a), "TAVRO_USER", "PedraAzul42");
    suite::Statement again(handle(*a), "SELECT SALT FROM \"TAVRO.ROLE_SENHA\"");
    ASSERT_TRUE(again.step());
    EXPECT_NE(again.text(0), salt);
}

TEST_F(TwoConnections, SessionFormatsAreSetByTheServerProcedure) {
    const QString format =
        QStringLiteral("select TAVRO.GET_NLS_PARAMETER('NLS_DATE_FORMAT') from dual");
    // Before the procedure runs the format has no value; an invalid and a null QVariant both count
    // as none.
    EXPECT_FALSE(scalar(*a, format).isValid() && !scalar(*a, format).isNull());
    a->execute(QStringLiteral("BEGIN TAVRO.SET_NLS_PARAMETERS; END;"));
    EXPECT_EQ(scalar(*a, format).toString(), QStringLiteral("DD/MM/YYYY"));
    // The same no-value test on the other connection, which has not run the procedure and must be
    // unaffected.
    EXPECT_TRUE(scalar(*b, format).isNull() || !scalar(*b, format).isValid());
}

} // namespace
