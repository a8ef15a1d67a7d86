// tavro-db as a user runs it: rows as tab-separated lines, DML counts, clear failures.

#include "suite/Schema.h"
#include "suite/Sqlite.h"
#include "suite/Suite.h"
#include "tests/suite/PgScratchDatabase.h"
#include "tests/suite/SuiteFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <tuple>

using suite_test::balanceMismatches;
using suite_test::handle;
using suite_test::PgScratchDatabase;
using suite_test::scalar;
using suite_test::tool;
using suite_test::ToolRun;

namespace {

TEST(Tool, InitQueryAndErrors) {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("t.db"));
    ASSERT_EQ(tool({QStringLiteral("init"), db}).code, 0);
    EXPECT_NE(tool({QStringLiteral("init"), db}).code, 0); // already there

    const ToolRun insert = tool({QStringLiteral("query"), QStringLiteral("sqlite:") + db,
                                 QStringLiteral("INSERT INTO TAVRO_FIS.EMPRESA (CODIGO_EMPRESA, "
                                                "RAZAO_SOCIAL) VALUES (7, 'SETE')")});
    ASSERT_EQ(insert.code, 0) << insert.err.toStdString();
    EXPECT_EQ(insert.out, QStringLiteral("1\n"));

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
    EXPECT_EQ(bad.err.trimmed().count(QLatin1Char('\n')), 0) << bad.err.toStdString();
    const ToolRun unknown = tool({QStringLiteral("frobnicate"), db});
    EXPECT_NE(unknown.code, 0);
    EXPECT_EQ(unknown.err.trimmed().count(QLatin1Char('\n')), 0) << unknown.err.toStdString();
    const QString missing = dir.filePath(QStringLiteral("nao-existe.db"));
    EXPECT_NE(tool({QStringLiteral("query"), missing, QStringLiteral("SELECT 1 FROM DUAL")}).code,
              0);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_NE(tool({QStringLiteral("bulk"), db, QStringLiteral("-3")}).code, 0);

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
    EXPECT_FALSE(refused.err.contains(QStringLiteral("PedraAzul42")));
    EXPECT_FALSE(QFileInfo::exists(db));

    const QStringList init = {QStringLiteral("--role-password-stdin"), QStringLiteral("init"), db};
    EXPECT_NE(tool(init, "Pedra\"Azul\n").code, 0);
    const ToolRun made = tool(init, "PedraAzul42\n");
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther;
    EXPECT_EQ(QFileInfo(db).permissions() & others, QFileDevice::Permissions());
    EXPECT_EQ(tool({QStringLiteral("query"), db,
                    QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY PedraAzul42")})
                  .code,
              0);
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TAVRO_ROLE_PASSWORD"));
    env.remove(QStringLiteral("TAVRO_CONFIG"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    const auto settings = [](const QString& path, const QByteArray& password) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[database]\nrole_password=" + password + "\n");
    };
    settings(dir.filePath(QStringLiteral("config/tavro/saida_materiais.conf")), "PedraDoArquivo7");
    settings(dir.filePath(QStringLiteral("outro.conf")), "OutraPedra8");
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
    for (const QByteArray& bad : {QByteArray("Pedra\"Azul"), QByteArray("Pedra\tAzul"),
                                  QByteArray(""), QByteArray("Pedra\xff\xfe")}) {
        SCOPED_TRACE(bad.toStdString());
        const ToolRun fromInput =
            tool({QStringLiteral("--role-password-stdin"), QStringLiteral("init"), refusedDb},
                 bad + "\n", env);
        EXPECT_EQ(fromInput.code, 1) << fromInput.err.toStdString();
        EXPECT_TRUE(fromInput.err.contains(QStringLiteral("role password")))
            << fromInput.err.toStdString();
        QProcessEnvironment fromEnvironment = env;
        fromEnvironment.insert(QStringLiteral("TAVRO_ROLE_PASSWORD"), QString::fromUtf8(bad));
        if (QString::fromUtf8(bad).toUtf8() == bad) { // the environment holds text only
            EXPECT_EQ(tool({QStringLiteral("init"), refusedDb}, {}, fromEnvironment).code, 1);
        }
        EXPECT_FALSE(QFileInfo::exists(refusedDb));
    }
}

// A new file, which the load writes without its WAL, is left complete and in WAL mode: its
// header says so (what a program opening it without the data layer reads), no rollback
// journal is left beside it, and every word index holds its table's rows and is configured
// as one never refilled.
TEST(Tool, BulkFillsAConsistentDatabase) {
    suite::install();
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bulk.db"));
    const ToolRun bulk =
        tool({QStringLiteral("bulk"), db, QStringLiteral("500"), QStringLiteral("500"),
              QStringLiteral("100"), QStringLiteral("700")});
    ASSERT_EQ(bulk.code, 0) << bulk.err.toStdString();
    {
        QFile file(db);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(20);
        ASSERT_EQ(header.size(), 20);
        EXPECT_EQ(header.at(18), 2) << "write version: WAL";
        EXPECT_EQ(header.at(19), 2) << "read version: WAL";
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("bulk.db")});
    {
        auto c = db::Connection::open(QStringLiteral("sqlite:") + db);
        for (const suite::SearchedColumn& col : suite::searchedColumns()) {
            const std::string index = suite::wordIndexTable(col);
            std::string check = "INSERT INTO ";
            check.append(index).append("(").append(index).append(
                ", rank) VALUES ('integrity-check', 1)");
            EXPECT_NO_THROW(suite::exec(handle(*c), check.c_str())) << index;
            // Configured as an index never refilled: the fill's own settings are gone.
            suite::Statement config(handle(*c), "SELECT group_concat(k) FROM " + index + "_config");
            ASSERT_TRUE(config.step());
            EXPECT_EQ(config.text(0), "version") << index;
        }
        EXPECT_EQ(balanceMismatches(*c), 0);
    }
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

// Bulk data added to the demo: the file keeps every trigger and index it had (set aside while
// the rows went in, made again afterwards), every balance equals its ledger and the word
// search finds the new materials.
TEST(Tool, BulkOnTheDemoKeepsItsTriggersIndexesAndBalances) {
    suite::install();
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.db"));
    ASSERT_EQ(tool({QStringLiteral("demo"), db}).code, 0);
    const auto objects = [&db] {
        auto c = db::Connection::open(QStringLiteral("sqlite:") + db);
        suite::Statement st(handle(*c), "SELECT type || ' ' || name || ' ' || sql FROM "
                                        "sqlite_schema WHERE type IN ('index', 'trigger') AND "
                                        "sql IS NOT NULL ORDER BY name");
        QStringList all;
        while (st.step())
            all << QString::fromStdString(st.text(0));
        return all;
    };
    const QStringList before = objects();
    ASSERT_GT(before.size(), 20);
    // Materials whose name holds `word`, as the lookups search for it.
    const auto withWord = [](db::Connection& c, const char* word) {
        auto rows = c.query(QStringLiteral("SELECT CODIGO_MATERIAL FROM TAVRO_MAT.MATERIAL WHERE "
                                           "NOME LIKE '%%1%'")
                                .arg(QString::fromLatin1(word)));
        int count = 0;
        for (std::vector<QVariant> row; rows->fetch(row);)
            ++count;
        return count;
    };
    const int disjuntores =
        withWord(*db::Connection::open(QStringLiteral("sqlite:") + db), "DISJUNTOR");
    ASSERT_GT(disjuntores, 0);
    // A balance left behind by a deleted material, under the first code the new materials
    // take: the new stock record of that code and the first warehouse must not trip on it.
    suite::exec(handle(*db::Connection::open(QStringLiteral("sqlite:") + db)),
                "INSERT INTO \"TAVRO_MAT.SALDO_ESTOQUE\" (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                "CODIGO_EMPRESA, QUANTIDADE, QUANTIDADE_ENTRADA, VALOR_ENTRADA) "
                "VALUES (100000, 1, 1, 0, 0, 0)");
    const ToolRun bulk =
        tool({QStringLiteral("bulk"), db, QStringLiteral("300"), QStringLiteral("600"),
              QStringLiteral("100"), QStringLiteral("150")});
    ASSERT_EQ(bulk.code, 0) << bulk.err.toStdString();
    EXPECT_EQ(objects(), before);
    auto c = db::Connection::open(QStringLiteral("sqlite:") + db);
    EXPECT_EQ(balanceMismatches(*c), 0);
    EXPECT_EQ(scalar(*c, QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.SALDO_ESTOQUE S WHERE "
                                        "S.CODIGO_MATERIAL >= 100000"))
                  .toInt(),
              600);
    // The word search, answered from the substring index, finds a generated material, and
    // the demo's as before.
    EXPECT_EQ(withWord(*c, "GERADO 000000042"), 1);
    EXPECT_EQ(withWord(*c, "DISJUNTOR"), disjuntores);
}

// A build stopped part-way leaves no half-made file beside its target: stopped (SIGTERM) it
// removes its files itself; killed outright (SIGKILL) it cannot, and the next build beside the
// same target removes what it left.
TEST(Tool, AStoppedBuildLeavesNothingBehind) {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("novo.db"));
    const auto partials = [&] {
        return QDir(dir.path()).entryList({QStringLiteral("novo.db.*")}, QDir::Files);
    };
    for (const bool outright : {false, true}) {
        SCOPED_TRACE(outright ? "SIGKILL" : "SIGTERM");
        QProcess p;
        p.start(QStringLiteral(TAVRO_DB_TOOL),
                {QStringLiteral("bulk"), db, QStringLiteral("20000"), QStringLiteral("60000"),
                 QStringLiteral("20000"), QStringLiteral("60000")});
        ASSERT_TRUE(p.waitForStarted());
        // Stopped once it has started writing the new file.
        while (partials().isEmpty() && p.state() == QProcess::Running)
            QThread::msleep(1);
        ASSERT_FALSE(partials().isEmpty()) << p.readAllStandardError().toStdString();
        if (outright)
            p.kill();
        else
            p.terminate();
        ASSERT_TRUE(p.waitForFinished(-1));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_FALSE(QFileInfo::exists(db));
        if (outright)
            EXPECT_FALSE(partials().isEmpty()) << "a killed build cannot clean up";
        else
            EXPECT_EQ(partials(), QStringList{});
    }
    const ToolRun init = tool({QStringLiteral("init"), db});
    ASSERT_EQ(init.code, 0) << init.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(db));
    EXPECT_EQ(partials(), QStringList{});
}

// The same tool on a PostgreSQL server: init refuses a database that holds the suite, the
// demo answers the same statements with the same lines as on SQLite, and --user is the
// session's user (the login role) on both engines.
TEST(ToolOnPostgres, InitDemoAndQueryAnswerAsOnSqlite) {
    PG_SKIP_WITHOUT_SERVER();
    PgScratchDatabase empty;
    const QStringList init = {QStringLiteral("--role-password-stdin"), QStringLiteral("init"),
                              empty.url()};
    const ToolRun made = tool(init, "PedraAzul42\n");
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    const ToolRun again = tool(init, "PedraAzul42\n");
    EXPECT_NE(again.code, 0);
    EXPECT_TRUE(again.err.contains(QStringLiteral("holds the suite already")))
        << again.err.toStdString();
    EXPECT_EQ(again.err.trimmed().count(QLatin1Char('\n')), 0) << again.err.toStdString();
    EXPECT_NE(tool({QStringLiteral("demo"), empty.url()}).code, 0) << "demo refuses it as well";

    PgScratchDatabase server;
    QTemporaryDir dir;
    const QString file = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("demo.db"));
    const ToolRun onFile = tool(
        {QStringLiteral("--role-password-stdin"), QStringLiteral("demo"), file}, "PedraAzul42\n");
    ASSERT_EQ(onFile.code, 0) << onFile.err.toStdString();
    // On the server each storekeeper's login gets its password (the logins are the cluster's:
    // the test logins keep theirs); a name that is no storekeeper of the story is refused.
    QByteArray logins;
    for (const char* name : suite_test::kTestLogins)
        logins += QByteArray(name) + ' ' + suite_test::kTestLoginPassword + '\n';
    EXPECT_NE(
        tool({QStringLiteral("--login-passwords-stdin"), QStringLiteral("demo"), server.url()},
             logins + "NINGUEM x\n")
            .code,
        0);
    ToolRun onServer{};
    suite_test::PgSuiteDatabase::withLoginsLocked([&] {
        onServer =
            tool({QStringLiteral("--login-passwords-stdin"), QStringLiteral("demo"), server.url()},
                 logins);
    });
    ASSERT_EQ(onServer.code, 0) << onServer.err.toStdString();
    EXPECT_FALSE(onServer.out.contains(QString::fromLatin1(suite_test::kTestLoginPassword)));
    const QString statements[] = {
        QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ FROM "
                       "TAVRO_FIS.EMPRESA ORDER BY 1"),
        QStringLiteral("SELECT E.CODIGO_MATERIAL, M.NOME, E.CODIGO_ALMOXARIFADO, E.QUANTIDADE, "
                       "TAVRO_MAT.CUSTO_MEDIO(E.CODIGO_MATERIAL, SYSDATE, 1) CUSTO FROM "
                       "TAVRO_MAT.ESTOQUE E, TAVRO_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = "
                       "E.CODIGO_MATERIAL AND E.CODIGO_MATERIAL < 1030 ORDER BY 1, 3"),
        QStringLiteral("SELECT R.ANO_REQUISICAO, R.NUMERO_REQUISICAO, R.DATA, R.FUNCIONARIO, "
                       "R.ATENDIDA, R.OBSERVACOES, I.CODIGO_MATERIAL, I.QUANTIDADE_RETIRADA, "
                       "I.VALOR_UNITARIO, I.REQUISICAO_VALOR FROM TAVRO_MAT.V_REQUISICAO R, "
                       "TAVRO_MAT.ITEM_REQUISICAO I WHERE I.ANO_REQUISICAO(+) = R.ANO_REQUISICAO "
                       "AND I.NUMERO_REQUISICAO(+) = R.NUMERO_REQUISICAO ORDER BY 1, 2, 7"),
        QStringLiteral("SELECT TAVRO_MAT.SQ_NUMERO_REQUISICAO.NEXTVAL FROM DUAL"),
    };
    for (const QString& statement : statements) {
        SCOPED_TRACE(statement.toStdString());
        const ToolRun onFile = tool({QStringLiteral("query"), file, statement});
        const ToolRun onServer = tool({QStringLiteral("query"), server.url(), statement});
        ASSERT_EQ(onFile.code, 0) << onFile.err.toStdString();
        ASSERT_EQ(onServer.code, 0) << onServer.err.toStdString();
        EXPECT_GT(onFile.out.count(QLatin1Char('\n')), 1);
        EXPECT_EQ(onServer.out, onFile.out);
    }

    // A storekeeper of the story logs in with the name USER returns and acts as the module
    // does: the suite's role enabled with its password (where the module reads it), so he
    // reads the suite's tables as on SQLite.
    QProcessEnvironment withPassword = QProcessEnvironment::systemEnvironment();
    withPassword.insert(QStringLiteral("TAVRO_ROLE_PASSWORD"), QStringLiteral("PedraAzul42"));
    const ToolRun who =
        tool({QStringLiteral("--user"), QStringLiteral("ALMOX2"), QStringLiteral("query"),
              server.url(), QStringLiteral("SELECT USER FROM DUAL")},
             {}, withPassword);
    ASSERT_EQ(who.code, 0) << who.err.toStdString();
    EXPECT_EQ(who.out, QStringLiteral("USER\nALMOX2\n"));
    const QString materials = QStringLiteral("SELECT COUNT(1) N FROM TAVRO_MAT.MATERIAL");
    const ToolRun asStorekeeper = tool({QStringLiteral("--user"), QStringLiteral("ALMOX2"),
                                        QStringLiteral("query"), server.url(), materials},
                                       {}, withPassword);
    ASSERT_EQ(asStorekeeper.code, 0) << asStorekeeper.err.toStdString();
    EXPECT_EQ(asStorekeeper.out, tool({QStringLiteral("--user"), QStringLiteral("ALMOX2"),
                                       QStringLiteral("query"), file, materials})
                                     .out);
    QProcessEnvironment wrongPassword = withPassword;
    wrongPassword.insert(QStringLiteral("TAVRO_ROLE_PASSWORD"), QStringLiteral("PedraAzul41"));
    // The server decides SET ROLE by membership: it holds no role password to compare.
    EXPECT_EQ(tool({QStringLiteral("--user"), QStringLiteral("ALMOX2"), QStringLiteral("query"),
                    server.url(), materials},
                   {}, wrongPassword)
                  .code,
              0);

    const ToolRun bulk = tool({QStringLiteral("bulk"), server.url(), QStringLiteral("300"),
                               QStringLiteral("400"), QStringLiteral("50"), QStringLiteral("120")});
    ASSERT_EQ(bulk.code, 0) << bulk.err.toStdString();
    EXPECT_TRUE(bulk.out.contains(QStringLiteral("rows/s"))) << bulk.out.toStdString();
    const ToolRun balances =
        tool({QStringLiteral("query"), server.url(),
              QStringLiteral("SELECT COUNT(1) - SUM(CASE WHEN E.QUANTIDADE = "
                             "tavro_mat.estoque_atual_almoxarifado(E.CODIGO_MATERIAL, "
                             "E.CODIGO_ALMOXARIFADO, SYSDATE) THEN 1 ELSE 0 END) MISMATCHES, "
                             "COUNT(1) FROM TAVRO_MAT.ESTOQUE E")});
    ASSERT_EQ(balances.code, 0) << balances.err.toStdString();
    EXPECT_TRUE(balances.out.startsWith(QStringLiteral("MISMATCHES\tCOUNT(1)\n0\t")))
        << balances.out.toStdString();
}

// A password in a server's connection string shows nowhere, whatever fails.
TEST(ToolOnPostgres, APasswordInTheConnectionStringIsNeverPrinted) {
    PG_SKIP_WITHOUT_SERVER();
    const QString server = suite_test::pgTestServer();
    const qsizetype query = server.indexOf(QLatin1Char('?'));
    const QString base = server.left(query);
    const QString missing = base.left(base.lastIndexOf(QLatin1Char('/')) + 1) +
                            QStringLiteral("nao_existe") + server.mid(query);
    const QString inUserInfo = QString(missing).replace(QStringLiteral("postgresql://"),
                                                        QStringLiteral("postgresql://postgres:"
                                                                       "Segredo%2191@"));
    const QStringList cases[] = {
        {QStringLiteral("query"), missing + QStringLiteral("&password=Segredo92"),
         QStringLiteral("SELECT 1 FROM DUAL")},
        {QStringLiteral("query"), inUserInfo, QStringLiteral("SELECT 1 FROM DUAL")},
        {QStringLiteral("init"), missing + QStringLiteral("&password=Segredo93")},
        {QStringLiteral("demo"), inUserInfo},
        {QStringLiteral("query"), server + QStringLiteral("&password=Segredo94"),
         QStringLiteral("SELECT FROM WHERE")},
    };
    // The demo opens a GUI application, which says so on standard error without a runtime
    // folder of the session.
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const ToolRun run = tool(args, {}, env);
        EXPECT_NE(run.code, 0);
        EXPECT_EQ(run.err.trimmed().count(QLatin1Char('\n')), 0) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("Segredo"))) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("Segredo"))) << run.out.toStdString();
    }
}

} // namespace
