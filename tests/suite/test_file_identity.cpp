// A suite database file says what it is: opening refuses any other file before changing a
// byte of it, brings an older suite database up to date, and a failed build leaves no file.

#include "tests/suite/SuiteFixture.h"

#include "suite/Schema.h"

#include "suite/Identity.h"
#include "suite/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace suite_test;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
}

// Writes a file with a raw engine connection, as another program (or an earlier release)
// would.
void raw(const QString& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::string firstReleaseSchema() {
    QFile f(QStringLiteral(SUITE_TEST_DATA "/first_release_schema.sql"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll().toStdString();
}

// A file of the first release: no identity, its own schema, a company, a material and its
// stock of 12.5 in warehouse 1.
void firstRelease(const QString& path, const std::string& balance = "12.5") {
    raw(path, firstReleaseSchema() + R"SQL(
INSERT INTO "TAVRO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'MATRIZ ANTIGA');
INSERT INTO "TAVRO_MAT.UNIDADE_MEDIDA" VALUES ('UN', 'UNIDADE');
INSERT INTO "TAVRO_MAT.FAMILIA" VALUES (1, 'F1');
INSERT INTO "TAVRO_MAT.GRUPO" (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (1, 1, 'G1');
INSERT INTO "TAVRO_MAT.ALMOXARIFADO" (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, CENTRAL) VALUES (1, 'CENTRAL', 1, 1);
INSERT INTO "TAVRO_MAT.MATERIAL" (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, CODIGO_FAMILIA, CODIGO_GRUPO) VALUES (10, 'PARAFUSO', 'UN', 1, 1);
INSERT INTO "TAVRO_MAT.ESTOQUE" (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE) VALUES (10, 1, )SQL" +
                  balance + R"SQL();
INSERT INTO "TAVRO_MAT.MOVIMENTO_ESTOQUE" (DATA, CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, OPERACAO, ORIGEM, QUANTIDADE, CUSTO_UNITARIO) VALUES ('2026-01-05 08:00:00', 1, 1, 10, 'E', 'COMPRA', 12.5, 2);
)SQL");
}

// A file the program made before files carried an identity: today's schema and the test
// fixture, header fields still zero.
void beforeIdentity(const QString& path) {
    {
        auto c = connect(path, QStringLiteral("user=ALMOX1"));
        loadFixture(*c);
    }
    raw(path, "PRAGMA application_id = 0; PRAGMA user_version = 0;");
}

// A file of schema version 1: today's tables and the test fixture, the stock ledger with only
// the balance's narrower index.
void versionOne(const QString& path) {
    {
        auto c = connect(path, QStringLiteral("user=ALMOX1"));
        loadFixture(*c);
    }
    raw(path, R"SQL(
DROP INDEX "TAVRO_MAT.IX_MOVIMENTO_CUSTO";
DROP INDEX "TAVRO_MAT.IX_MOVIMENTO_CONSUMO";
DROP INDEX "TAVRO_MAT.IX_MOVIMENTO_SALDO";
CREATE INDEX "TAVRO_MAT.IX_MOVIMENTO_SALDO" ON "TAVRO_MAT.MOVIMENTO_ESTOQUE" (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, DATA);
PRAGMA user_version = 1;
)SQL");
}

// A file of schema version 4: today's tables and the test fixture, without the substring
// indexes of the searched names.
void versionFour(const QString& path) {
    {
        auto c = connect(path, QStringLiteral("user=ALMOX1"));
        loadFixture(*c);
    }
    std::string sql;
    for (const suite::SearchedColumn& col : suite::searchedColumns()) {
        const std::string index = suite::wordIndexTable(col);
        sql += "DROP TRIGGER " + index + "_ai; DROP TRIGGER " + index + "_ad; DROP TRIGGER " +
               index + "_au; DROP TABLE " + index + ";\n";
    }
    raw(path, sql + "PRAGMA user_version = 4;");
}

// A file of schema version 5: today's tables and the test fixture, the ledger's requisition
// index over every row (receipts too).
void versionFive(const QString& path) {
    {
        auto c = connect(path, QStringLiteral("user=ALMOX1"));
        loadFixture(*c);
    }
    raw(path, R"SQL(
DROP INDEX "TAVRO_MAT.IX_MOVIMENTO_REQUISICAO";
CREATE INDEX "TAVRO_MAT.IX_MOVIMENTO_REQUISICAO" ON "TAVRO_MAT.MOVIMENTO_ESTOQUE" (ANO_REQUISICAO, NUMERO_REQUISICAO, CODIGO_MATERIAL);
PRAGMA user_version = 5;
)SQL");
}

long long headerField(const QString& path, const char* pragma) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    long long value = -1;
    {
        suite::Statement st(db, pragma);
        if (st.step())
            value = st.integer(0);
    }
    sqlite3_close(db);
    return value;
}

struct Refused {
    const char* what;
    std::function<void(const QString&)> make;
    const char* says;
};

// Each file is refused by every way of opening it, with a message saying what the file is,
// and is left byte for byte as it was, with no journal beside it.
TEST(FileIdentity, AnythingButASuiteDatabaseIsRefusedAndLeftUnchanged) {
    const Refused files[] = {
        {"a text file",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray("quantidade;material\n").repeated(20));
         },
         "not an SQLite database"},
        {"an empty file", [](const QString& p) { QFile(p).open(QIODevice::WriteOnly); },
         "empty file (0 bytes)"},
        {"another application's database",
         [](const QString& p) {
             raw(p, "PRAGMA application_id = 4660; CREATE TABLE T (X); INSERT INTO T VALUES (1);");
         },
         "another application (application id 0x00001234)"},
        {"a database without the suite's tables",
         [](const QString& p) { raw(p, "CREATE TABLE NOTAS (X); INSERT INTO NOTAS VALUES (1);"); },
         "without the suite's tables"},
        {"a suite database of a newer version",
         [](const QString& p) {
             beforeIdentity(p);
             raw(p, "PRAGMA application_id = " + std::to_string(suite::kApplicationId) +
                        "; PRAGMA user_version = " + std::to_string(suite::kSchemaVersion + 1));
         },
         "newer than this program's"},
        {"an older suite database holding a balance out of range",
         [](const QString& p) { firstRelease(p, "-1e999"); },
         "could not be brought up to date (CHECK constraint failed: "
         "TAVRO_MAT.ESTOQUE.QUANTIDADE NUMBER(15,3))"},
        {"an older suite database holding a text longer than its column",
         [](const QString& p) {
             firstRelease(p);
             raw(p, "INSERT INTO \"TAVRO_MAT.REQUISICAO\" (ANO_REQUISICAO, NUMERO_REQUISICAO, "
                    "DATA, DOCUMENTO, CODIGO_EMPRESA) VALUES (2026, 1, '2026-01-05 08:00:00', '" +
                        std::string(40, 'D') + "', 1)");
         },
         "could not be brought up to date (1 row of TAVRO_MAT.REQUISICAO holds a text longer "
         "than DOCUMENTO's 30 characters"},
    };
    for (const Refused& file : files) {
        SCOPED_TRACE(file.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("arquivo.db"));
        file.make(path);
        const QByteArray before = bytesOf(path);

        std::string opened;
        try {
            connect(path, QStringLiteral("user=ALMOX1"));
        } catch (const std::exception& e) {
            opened = e.what();
        }
        EXPECT_NE(opened.find(file.says), std::string::npos) << opened;

        for (const QStringList& command :
             {QStringList{"query", path, "SELECT 1 FROM DUAL"}, QStringList{"init", path},
              QStringList{"demo", path}, QStringList{"bulk", path, "10", "10", "1", "1"}}) {
            SCOPED_TRACE(command.first().toStdString());
            const ToolRun run = tool(command);
            EXPECT_EQ(run.code, 1);
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(file.says))) << run.err.toStdString();
        }
        EXPECT_EQ(bytesOf(path), before);
        EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("arquivo.db")});
    }
}

// A file of an earlier release (or made before files carried an identity) is brought up to
// date when opened: its rows stay, it gains the requisition list's index, the range checks
// and the column-size guards, and it carries the identity afterwards.
TEST(FileIdentity, OlderSuiteDatabasesAreBroughtUpToDate) {
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("novo.db"));
    {
        auto c = connect(fresh, QStringLiteral("user=ALMOX1"));
        loadFixture(*c);
    }
    const auto objects = [](db::Connection& c) {
        std::string out;
        suite::Statement st(handle(c), "SELECT type, COUNT(*), SUM(name = "
                                       "'TAVRO_MAT.IX_REQUISICAO_LISTA') FROM sqlite_schema "
                                       "GROUP BY type ORDER BY 1");
        while (st.step())
            out += st.text(0) + " " + st.text(1) + " " + st.text(2) + "\n";
        // The ledger's indexes as declared: an index widened since must be made again.
        suite::Statement ledger(handle(c), "SELECT sql FROM sqlite_schema WHERE type = 'index' "
                                           "AND tbl_name = 'TAVRO_MAT.MOVIMENTO_ESTOQUE' "
                                           "AND sql IS NOT NULL ORDER BY name");
        while (ledger.step())
            out += ledger.text(0) + "\n";
        return out;
    };
    auto reference = connect(fresh, QStringLiteral("user=ALMOX1"));
    const std::string expected = objects(*reference);
    ASSERT_NE(expected.find("index 66 1"), std::string::npos) << expected;
    ASSERT_NE(expected.find("IX_MOVIMENTO_CUSTO"), std::string::npos) << expected;
    ASSERT_NE(expected.find("WHERE ANO_REQUISICAO IS NOT NULL"), std::string::npos) << expected;

    const std::pair<const char*, std::function<void(const QString&)>> olders[] = {
        {"first release", [](const QString& p) { firstRelease(p); }},
        {"before the identity", [](const QString& p) { beforeIdentity(p); }},
        {"schema version 1", [](const QString& p) { versionOne(p); }},
        {"schema version 4", [](const QString& p) { versionFour(p); }},
        {"schema version 5", [](const QString& p) { versionFive(p); }},
    };
    for (const auto& [what, make] : olders) {
        SCOPED_TRACE(what);
        const QString path = dir.filePath(QString::fromLatin1(what) + QStringLiteral(".db"));
        make(path);
        const std::string versao = what;
        const std::string prefix = "schema version ";
        ASSERT_EQ(headerField(path, "PRAGMA user_version"),
                  versao.rfind(prefix, 0) == 0 ? std::stoi(versao.substr(prefix.size())) : 0);
        auto c = connect(path, QStringLiteral("user=ALMOX1"));
        EXPECT_EQ(headerField(path, "PRAGMA application_id"), suite::kApplicationId);
        EXPECT_EQ(headerField(path, "PRAGMA user_version"), suite::kSchemaVersion);
        EXPECT_EQ(objects(*c), expected);
        EXPECT_EQ(scalar(*c, QStringLiteral("SELECT QUANTIDADE FROM TAVRO_MAT.ESTOQUE WHERE "
                                            "CODIGO_MATERIAL = 10 AND CODIGO_ALMOXARIFADO = 1"))
                      .toDouble(),
                  std::string(what) == "first release" ? 12.5 : 40);
        // The ledger's balances were summed from the file's ledger, and the functions read them.
        EXPECT_EQ(balanceMismatches(*c), 0);
        EXPECT_EQ(scalar(*c, QStringLiteral("SELECT TAVRO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO(10, 1, "
                                            "SYSDATE) FROM DUAL"))
                      .toDouble(),
                  std::string(what) == "first release" ? 12.5 : 40);
        const std::string range =
            errorOf(*c, QStringLiteral("UPDATE TAVRO_MAT.ESTOQUE SET QUANTIDADE = 1e20 WHERE "
                                       "CODIGO_MATERIAL = 10 AND CODIGO_ALMOXARIFADO = 1"));
        EXPECT_NE(range.find("NUMBER(15,3)"), std::string::npos) << range;
        const std::string size =
            errorOf(*c, QStringLiteral("UPDATE TAVRO_FIS.EMPRESA SET RAZAO_SOCIAL = :R"),
                    {txt("R", QString(61, QLatin1Char('X')))});
        EXPECT_NE(size.find("ORA-12899"), std::string::npos) << size;
        // The substring indexes hold every row of their tables (a rebuilt table's rows have
        // new row ids), and a search through one finds what the table holds.
        for (const suite::SearchedColumn& col : suite::searchedColumns()) {
            const std::string index = suite::wordIndexTable(col);
            EXPECT_NO_THROW(native(*c, "INSERT INTO " + index + "(" + index +
                                           ", rank) VALUES ('integrity-check', 1)"))
                << index;
        }
        const QString busca =
            QStringLiteral("SELECT COUNT(*) FROM TAVRO_MAT.MATERIAL WHERE NOME LIKE '%RAFUS%'");
        EXPECT_GE(scalar(*c, busca).toInt(), 1);
        EXPECT_EQ(scalar(*c, busca),
                  scalar(*c, QString(busca).replace(QStringLiteral("NOME LIKE"),
                                                    QStringLiteral("NOME || '' LIKE"))));
        // A second program opening it finds it current.
        auto again = connect(path, QStringLiteral("user=ALMOX1"));
        EXPECT_EQ(objects(*again), expected);
    }
}

// init, demo and bulk build a new database beside its place and move it there only when
// complete: a failure leaves no file at all.
TEST(FileIdentity, AFailedBuildLeavesNoFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("novo.db"));
    const ToolRun bulk = tool({QStringLiteral("bulk"), path, QStringLiteral("10"),
                               QStringLiteral("1000"), QStringLiteral("1"), QStringLiteral("1")});
    EXPECT_EQ(bulk.code, 1);
    EXPECT_TRUE(bulk.err.contains(QStringLiteral("stock records fit"))) << bulk.err.toStdString();
    const ToolRun init = tool(
        {QStringLiteral("--role-password-stdin"), QStringLiteral("init"), path}, "Pedra\"Azul\n");
    EXPECT_EQ(init.code, 1);
    EXPECT_EQ(filesIn(dir), QStringList());

    ASSERT_EQ(tool({QStringLiteral("bulk"), path, QStringLiteral("10"), QStringLiteral("10"),
                    QStringLiteral("1"), QStringLiteral("1")})
                  .code,
              0);
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("novo.db")});
    EXPECT_EQ(headerField(path, "PRAGMA application_id"), suite::kApplicationId);
}

} // namespace
