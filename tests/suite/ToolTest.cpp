// tavro-db as a user runs it: rows as tab-separated lines, DML counts, clear failures.

#include "tests/suite/SuiteFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

using suite_test::tool;
using suite_test::ToolRun;

namespace {

// Runs tavro-db through tool() and judges it by what a ToolRun brings back (exit code, standard
// output, error text) and by the database file left on disk. Each test works in a QTemporaryDir of
// its own, so the tests share no database and can run alone. Inside a test the order counts: a
// successful init or bulk makes the file that the later query calls open, so ASSERT stops the test
// where the rest would have nothing to work on. Refused runs are followed by a look at the disk,
// because a refusal must not leave a file behind.
TEST(Tool, InitQueryAndErrors) {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("t.db"));
    ASSERT_EQ(tool({QStringLiteral("init"), db}).code, 0);
    EXPECT_NE(tool({QStringLiteral("init"), db}).code, 0); // already there

    // This call names the database as "sqlite:" plus the path and the SELECT below gives the bare
    // path. The row written through one form is read through the other, so both must reach the
    // same file.
    const ToolRun insert = tool({QStringLiteral("query"), QStringLiteral("sqlite:") + db,
                                 QStringLiteral("INSERT INTO TAVRO_FIS.EMPRESA (CODIGO_EMPRESA, "
                                                "RAZAO_SOCIAL) VALUES (7, 'SETE')")});
    ASSERT_EQ(insert.code, 0) << insert.err.toStdString();
    // A statement that returns no rows prints its row count alone, without a header line: one row
    // inserted gives "1".
    EXPECT_EQ(insert.out, QStringLiteral("1\n"));

    // The user is given in lower case and the USER column must come back as ALMOX9. NOME_FANTASIA
    // was left out of the INSERT, so its NULL prints as an empty field: two tabs in a row after
    // SETE.
    const ToolRun select =
        tool({QStringLiteral("--user"), QStringLiteral("almox9"), QStringLiteral("query"), db,
              QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, "
                             "USER U FROM TAVRO_FIS.EMPRESA")});
    ASSERT_EQ(select.code, 0) << select.err.toStdString();
    EXPECT_EQ(
        select.out,
        QStringLiteral("CODIGO_EMPRESA\tRAZAO_SOCIAL\tNOME_FANTASIA\tU\n7\tSETE\t\tALMOX9\n"));

    const ToolRun bad = tool({QStringLiteral("query"), db, QStringLiteral("SELECT FROM WHERE")});
    EXPECT_NE(bad.code, 0);
    // trimmed() takes off the closing newline, so any newline still counted would mean a message
    // of more than one line.
    EXPECT_EQ(bad.err.trimmed().count(QLatin1Char('\n')), 0) << bad.err.toStdString();
    const ToolRun unknown = tool({QStringLiteral("frobnicate"), db});
    EXPECT_NE(unknown.code, 0);
    EXPECT_EQ(unknown.err.trimmed().count(QLatin1Char('\n')), 0) << unknown.err.toStdString();
    const QString missing = dir.filePath(QStringLiteral("nao-existe.db"));
    EXPECT_NE(tool({QStringLiteral("query"), missing, QStringLiteral("SELECT 1 FROM DUAL")}).code,
              0);
    // SQLite by default creates a file that it is asked to open and does not find, so a mistyped
    // path must be refused without leaving an empty database there.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_NE(tool({QStringLiteral("bulk"), db, QStringLiteral("-3")}).code, 0);

    // translate gets only a statement, no database. Owner and table become one quoted identifier
    // with the dot inside it, the way the tables are named in the SQLite file.
    const ToolRun translate =
        tool({QStringLiteral("translate"),
              QStringLiteral("select RAZAO_SOCIAL from TAVRO_FIS.EMPRESA where "
                             "CODIGO_EMPRESA = :empresa")});
    ASSERT_EQ(translate.code, 0);
    EXPECT_TRUE(translate.out.contains(QStringLiteral("\"TAVRO_FIS.EMPRESA\"")))
        << translate.out.toStdString();
}

// The role password never travels on the command line (the process list shows it to every
// local user); a password the module could not send is refused; a new database file is its
// owner's only.
TEST(Tool, RolePasswordStaysOffTheCommandLine) {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("r.db"));
    const ToolRun refused = tool({QStringLiteral("--role-password"), QStringLiteral("PedraAzul42"),
                                  QStringLiteral("init"), db});
    EXPECT_NE(refused.code, 0);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("TAVRO_ROLE_PASSWORD")))
        << refused.err.toStdString();
    // The refusal must not echo the password, or it would end up on the screen and in saved
    // output.
    EXPECT_FALSE(refused.err.contains(QStringLiteral("PedraAzul42")));
    EXPECT_FALSE(QFileInfo::exists(db));

    const QStringList init = {QStringLiteral("--role-password-stdin"), QStringLiteral("init"), db};
    // The same path is used again by the next init. Since init refuses an existing file, that run
    // can succeed only if this refused one left nothing behind.
    EXPECT_NE(tool(init, "Pedra\"Azul\n").code, 0);
    // The newline ends the input line and is not part of the password: SET ROLE below succeeds
    // with PedraAzul42 alone.
    const ToolRun made = tool(init, "PedraAzul42\n");
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    // Only read and write bits of group and others are masked. Mode 0600 leaves nothing, while
    // 0644 would leave ReadGroup and ReadOther and fail.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther;
    EXPECT_EQ(QFileInfo(db).permissions() & others, QFileDevice::Permissions());
    EXPECT_EQ(tool({QStringLiteral("query"), db,
                    QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY PedraAzul42")})
                  .code,
              0);
    // One digit differs from the stored password, which shows that the role compares it and does
    // not accept just anything.
    EXPECT_NE(tool({QStringLiteral("query"), db,
                    QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY PedraAzul41")})
                  .code,
              0);
}

// Without standard input, tavro-db takes the role password from where the module reads it:
// TAVRO_ROLE_PASSWORD first, then role_password in the settings file (TAVRO_CONFIG, else the
// default one). It refuses the passwords the module could not send, from every source, and
// then makes no file.
TEST(Tool, RolePasswordFromTheModulesSettings) {
    QTemporaryDir dir;
    // The child keeps the system environment, but both variables are removed and XDG_CONFIG_HOME
    // points into the temporary directory, so settings of whoever runs the tests cannot decide the
    // result.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TAVRO_ROLE_PASSWORD"));
    env.remove(QStringLiteral("TAVRO_CONFIG"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // QFile::open creates no directories, hence mkpath first. The file is closed when the lambda
    // ends, so its content is on disk before the tool starts.
    const auto settings = [](const QString& path, const QByteArray& password) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[database]\nrole_password=" + password + "\n");
    };
    settings(dir.filePath(QStringLiteral("config/tavro/saida_materiais.conf")), "PedraDoArquivo7");
    settings(dir.filePath(QStringLiteral("outro.conf")), "OutraPedra8");
    // The environments build on one another: named still has the default file, and both has the
    // two files and the variable. Each source must therefore win over those before it, and the
    // three different passwords tell which one was taken.
    QProcessEnvironment named = env;
    named.insert(QStringLiteral("TAVRO_CONFIG"), dir.filePath(QStringLiteral("outro.conf")));
    QProcessEnvironment both = named;
    both.insert(QStringLiteral("TAVRO_ROLE_PASSWORD"), QStringLiteral("PedraDoAmbiente9"));

    const std::tuple<const char*, QProcessEnvironment, QString> sources[] = {
        {"default settings file", env, QStringLiteral("PedraDoArquivo7")},
        {"TAVRO_CONFIG", named, QStringLiteral("OutraPedra8")},
        {"environment before the file", both, QStringLiteral("PedraDoAmbiente9")},
    };
    for (const auto& [what, environment, password] : sources) {
        SCOPED_TRACE(what);
        // Each source needs a new file, since init refuses one that exists.
        const QString db = dir.filePath(QString::fromLatin1(what) + QStringLiteral(".db"));
        const ToolRun made = tool({QStringLiteral("init"), db}, {}, environment);
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
        EXPECT_FALSE(made.err.contains(QStringLiteral("no role password")))
            << made.err.toStdString();
        EXPECT_EQ(tool({QStringLiteral("query"), db,
                        QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY ") + password})
                      .code,
                  0);
    }

    const QString refusedDb = dir.filePath(QStringLiteral("recusado.db"));
    // A double quote, a tab, an empty password and bytes that are not UTF-8.
    for (const QByteArray& bad : {QByteArray("Pedra\"Azul"), QByteArray("Pedra\tAzul"),
                                  QByteArray(""), QByteArray("Pedra\xff\xfe")}) {
        SCOPED_TRACE(bad.toStdString());
        // env still leads to a settings file with a good password. An empty input line must end in
        // exit code 1 and not fall back to PedraDoArquivo7.
        const ToolRun fromInput =
            tool({QStringLiteral("--role-password-stdin"), QStringLiteral("init"), refusedDb},
                 bad + "\n", env);
        EXPECT_EQ(fromInput.code, 1) << fromInput.err.toStdString();
        EXPECT_TRUE(fromInput.err.contains(QStringLiteral("role password")))
            << fromInput.err.toStdString();
        QProcessEnvironment fromEnvironment = env;
        fromEnvironment.insert(QStringLiteral("TAVRO_ROLE_PASSWORD"), QString::fromUtf8(bad));
        // fromUtf8 replaces the bytes ff and fe with U+FFFD, which encodes differently, so that
        // case is left out here; the other three come back unchanged.
        if (QString::fromUtf8(bad).toUtf8() == bad) { // the environment holds text only
            EXPECT_EQ(tool({QStringLiteral("init"), refusedDb}, {}, fromEnvironment).code, 1);
        }
        EXPECT_FALSE(QFileInfo::exists(refusedDb));
    }
}

TEST(Tool, BulkFillsAConsistentDatabase) {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bulk.db"));
    const ToolRun bulk =
        tool({QStringLiteral("bulk"), db, QStringLiteral("500"), QStringLiteral("500"),
              QStringLiteral("100"), QStringLiteral("700")});
    ASSERT_EQ(bulk.code, 0) << bulk.err.toStdString();
    // COUNT less the number of matches gives the mismatches: 10 rows with 9 matches give 1. An
    // empty ESTOQUE makes SUM, and so the result, NULL, which prints as an empty field and fails
    // the comparison with "0".
    const ToolRun check =
        tool({QStringLiteral("query"), db,
              // A balance that is no number (NULL) counts as a mismatch.
              QStringLiteral("SELECT COUNT(1) - SUM(CASE WHEN E.QUANTIDADE = "
                             "tavro_mat.estoque_atual_almoxarifado(E.CODIGO_MATERIAL, "
                             "E.CODIGO_ALMOXARIFADO, SYSDATE) THEN 1 ELSE 0 END) "
                             "FROM TAVRO_MAT.ESTOQUE E")});
    ASSERT_EQ(check.code, 0) << check.err.toStdString();
    EXPECT_EQ(check.out.split(QLatin1Char('\n')).value(1), QStringLiteral("0"));
    const ToolRun items = tool({QStringLiteral("query"), db,
                                QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.ITEM_REQUISICAO")});
    EXPECT_EQ(items.out.split(QLatin1Char('\n')).value(1), QStringLiteral("700"));
}

} // namespace
