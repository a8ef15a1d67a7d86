// The PostgreSQL driver on the throwaway server of the test command: values as the SQLite
// driver gives them, lazy batches, transactions, errors and connection strings.
#include "tests/db/DbFixture.h"
#include "tests/db/PgFixture.h"

#include "platform/db/SqliteConnection.h"

#include <libpq-fe.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

using dbtest::killBackend;
using dbtest::pg;
using dbtest::PgTest;
using dbtest::serverScalar;

namespace {

std::string errorOf(const std::function<void()>& f, std::string* state = nullptr) {
    try {
        f();
    } catch (const db::DatabaseError& e) {
        if (state != nullptr)
            *state = e.sqlState();
        return e.what();
    }
    return "<no error>";
}

std::vector<std::vector<QVariant>> rowsOf(db::Connection& c, const QString& sql,
                                          const db::BoundParams& params = {},
                                          std::vector<db::ColumnInfo>* columns = nullptr) {
    auto cursor = c.query(sql, params);
    if (columns != nullptr)
        *columns = cursor->columns();
    std::vector<std::vector<QVariant>> rows;
    std::vector<QVariant> row;
    while (cursor->fetch(row))
        rows.push_back(row);
    return rows;
}

db::BoundParam param(const char* name, db::DataType type, QVariant value) {
    return {QString::fromLatin1(name), type, std::move(value)};
}

} // namespace

TEST(DbPgConnectionString, ConnectsKeepsItsOptionsAndNeverRepeatsAPassword) {
    SKIP_WITHOUT_PG();
    // Options libpq does not know stay the caller's; the login is the session's user.
    auto c = db::Connection::open(dbtest::pgTestServer() + QStringLiteral("&clock_offset=-30"));
    EXPECT_EQ(c->dialect(), sql::Dialect::PostgreSQL);
    EXPECT_EQ(c->option(QStringLiteral("clock_offset")), QStringLiteral("-30"));
    EXPECT_EQ(c->userName(), QStringLiteral("postgres"));

    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"postgresql://almox:s3cret@/nodb?host=/nonexistent-socket-dir", "Cannot connect"},
        {"postgres://almox:s3cret@/db?host=/x&port=notanumber", ""},
        {"postgresql://almox:s3cret@[::1/db", "Invalid connection string"},
        {"postgresql:/almox:s3cret@x", "expected postgresql://"},
    };
    for (const auto& k : cases) {
        std::string state;
        const std::string what =
            errorOf([&] { db::Connection::open(QString::fromUtf8(k.text)); }, &state);
        EXPECT_NE(what, "<no error>") << k.text;
        EXPECT_NE(what.find(k.says), std::string::npos) << k.text << " -> " << what;
        EXPECT_EQ(what.find("s3cret"), std::string::npos) << what;
    }
}

TEST_F(PgTest, ValuesReadAsTheSqliteDriverReadsThem) {
    // The same table and statements on the embedded engine.
    auto lite = db::Connection::open(QStringLiteral("sqlite::memory:"));
    dbtest::sqlite(*lite).executeNative(
        "CREATE TABLE material (codigo NUMBER PRIMARY KEY, nome VARCHAR2(40), "
        "preco NUMBER, cadastro DATE, foto BLOB)");
    dbtest::describeSchema(*lite);
    const QByteArray photo("\x00\x01\xffphoto", 8);
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
    for (db::Connection* c : {conn.get(), lite.get()}) {
        if (c == lite.get()) {
            for (const char* row :
                 {"INSERT INTO material VALUES (1, 'PARAFUSO', 1.5, '2024-01-31 08:30:00', NULL)",
                  "INSERT INTO material VALUES (2, 'PORCA', 0.25, NULL, NULL)",
                  "INSERT INTO material VALUES (3, 'ARRUELA', 1234.5, '2023-12-01 00:00:00', "
                  "NULL)"})
                dbtest::sqlite(*c).executeNative(row);
        }
        EXPECT_EQ(c->execute(QStringLiteral("insert into material (codigo, nome, preco, "
                                            "cadastro, foto) values (:c, :n, :p, :d, :f)"),
                             {param("C", db::DataType::Integer, 4),
                              param("N", db::DataType::String, QStringLiteral("Ção 'x'")),
                              param("P", db::DataType::Float, 0.1),
                              param("D", db::DataType::DateTime, when),
                              param("F", db::DataType::Blob, photo)}),
                  1);
        // Empty text binds NULL; a QDate binds midnight.
        c->execute(QStringLiteral("insert into material (codigo, nome, cadastro) values (5, :n, "
                                  ":d)"),
                   {param("N", db::DataType::String, QString()),
                    param("D", db::DataType::Date, QDate(2024, 3, 1))});
    }
    const QString statement = QStringLiteral(
        "select codigo, nome, preco, cadastro, foto, "
        "preco * 2 dobro, nvl(nome, 'sem') || '-' || codigo rotulo, cadastro + 1 amanha, "
        "to_char(cadastro, 'DD/MM/YYYY HH24:MI') quando, decode(codigo, 1, 'um', 'outro') d "
        "from material where codigo >= :minimo order by codigo");
    const db::BoundParams params{param("MINIMO", db::DataType::Float, 1.0)};
    std::vector<db::ColumnInfo> pgColumns, liteColumns;
    const auto pgRows = rowsOf(*conn, statement, params, &pgColumns);
    const auto liteRows = rowsOf(*lite, statement, params, &liteColumns);
    ASSERT_EQ(pgRows.size(), 5u);
    ASSERT_EQ(pgRows.size(), liteRows.size());
    ASSERT_EQ(pgColumns.size(), liteColumns.size());
    for (std::size_t c = 0; c < pgColumns.size(); ++c) {
        EXPECT_EQ(pgColumns[c].name, liteColumns[c].name);
        EXPECT_EQ(pgColumns[c].type, liteColumns[c].type) << pgColumns[c].name.toStdString();
    }
    for (std::size_t r = 0; r < pgRows.size(); ++r) {
        for (std::size_t c = 0; c < pgColumns.size(); ++c) {
            const QVariant& a = pgRows[r][c];
            const QVariant& b = liteRows[r][c];
            EXPECT_EQ(a.typeId(), b.typeId())
                << "row " << r << " " << pgColumns[c].name.toStdString() << ": "
                << a.toString().toStdString() << " / " << b.toString().toStdString();
            EXPECT_EQ(a, b) << "row " << r << " " << pgColumns[c].name.toStdString() << ": "
                            << a.toString().toStdString() << " / " << b.toString().toStdString();
        }
    }
    EXPECT_EQ(pgRows[3][4].toByteArray(), photo);
    EXPECT_EQ(pgRows[3][3].toDateTime(), when);
    EXPECT_EQ(pgRows[3][1].toString(), QStringLiteral("Ção 'x'"));
    EXPECT_FALSE(pgRows[4][1].isValid());
    EXPECT_EQ(pgColumns[1].size, 40);
}

TEST_F(PgTest, NumbersAndTimesReadAsTheServersTextSays) {
    // Plain decimals and timestamps are read in place on a fast path; longer numbers,
    // exponents and sub-millisecond fractions take the general one. Each value must be what
    // a full conversion of the server's own text gives.
    pg(*conn).executeNative("CREATE TABLE " + table("VALOR") +
                            " (\"ORDEM\" integer, \"NUMERO\" numeric, \"REAL\" double precision, "
                            "\"QUANDO\" timestamp(6), \"DIA\" date)");
    const struct {
        const char* number;
        const char* real;
        const char* when;
    } cases[] = {
        {"0", "0", "2024-02-29 23:59:58.123456"},
        {"-0.5", "-2.5e-05", "2024-01-01 00:00:00"},
        {"30.75", "0.1", "1999-12-31 12:30:00.5"},
        {"0.1", "1.5e+300", "2024-07-15 08:05:09.999"},
        {"-123456789012345", "3", "1950-06-01 00:00:00"},
        {"123456789012345.6", "-1e-300", "2024-03-31 11:30:00.000001"},
        {"1234567890.12345", "123456.789", "2024-10-27 12:59:59.01"},
        {"0.000000000000000001", "-0", "9999-12-31 23:59:59"},
        {"99999999999999999999", "1e+15", "2038-01-19 03:14:08"},
        {"12.", "7", "1970-01-01 00:00:00"},
    };
    int order = 0;
    for (const auto& k : cases)
        pg(*conn).executeNative("INSERT INTO " + table("VALOR") + " VALUES (" +
                                std::to_string(++order) + ", '" + k.number + "', '" + k.real +
                                "', '" + k.when + "', '" + std::string(k.when, 10) + "')");
    extra.tables["APP.VALOR"] = table("VALOR");
    extra.columns["APP.VALOR"] = {{"ORDEM", "NUMBER"},
                                  {"NUMERO", "NUMBER"},
                                  {"REAL", "NUMBER"},
                                  {"QUANDO", "DATE"},
                                  {"DIA", "DATE"}};
    describe(*conn);
    const auto rows =
        rowsOf(*conn, QStringLiteral("select numero, real, quando, dia from valor order by ordem"));
    // The server's text of each value, read raw.
    PGresult* text = PQexec(pg(*conn).handle(),
                            ("SELECT \"NUMERO\"::text, \"REAL\"::text, \"QUANDO\"::text FROM " +
                             table("VALOR") + " ORDER BY \"ORDEM\"")
                                .c_str());
    ASSERT_EQ(PQntuples(text), static_cast<int>(std::size(cases)));
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        for (int c = 0; c < 2; ++c) {
            const QByteArray server(PQgetvalue(text, row, c));
            const QVariant& got = rows[r][static_cast<std::size_t>(c)];
            ASSERT_EQ(got.typeId(), QMetaType::Double) << server.toStdString();
            // Exactly, and the sign of a zero too.
            const double want = server.toDouble();
            EXPECT_EQ(got.toDouble(), want) << server.toStdString();
            EXPECT_EQ(std::signbit(got.toDouble()), std::signbit(want)) << server.toStdString();
        }
        // "YYYY-MM-DD HH:MM:SS[.ffffff]": milliseconds, the rest of the fraction dropped.
        const QByteArray when(PQgetvalue(text, row, 2));
        QByteArray fraction = when.size() > 20 ? when.mid(20, 3) : QByteArray();
        while (fraction.size() < 3)
            fraction += '0';
        const QDate day(when.left(4).toInt(), when.mid(5, 2).toInt(), when.mid(8, 2).toInt());
        const QDateTime want(day, QTime(when.mid(11, 2).toInt(), when.mid(14, 2).toInt(),
                                        when.mid(17, 2).toInt(), fraction.toInt()));
        EXPECT_EQ(rows[r][2].typeId(), QMetaType::QDateTime) << when.toStdString();
        EXPECT_EQ(rows[r][2].toDateTime(), want) << when.toStdString();
        EXPECT_EQ(rows[r][3].toDateTime(), QDateTime(day, QTime(0, 0))) << when.toStdString();
    }
    PQclear(text);
}

TEST_F(PgTest, OpeningAQueryReadsItsFirstBatchOnly) {
    // Every row the server produces draws a number: the sequence tells how many it made.
    pg(*conn).executeNative("CREATE SEQUENCE " + table("PRODUCED") + "; CREATE VIEW " +
                            table("BIG") + " AS SELECT g AS \"N\", nextval('" + table("PRODUCED") +
                            "') AS \"TICK\" FROM generate_series(1, 1000000) AS g");
    extra.tables["APP.BIG"] = table("BIG");
    describe(*conn);
    auto produced = [&] {
        return std::stoll(serverScalar("SELECT last_value FROM " + table("PRODUCED")));
    };
    auto cursor = conn->query(QStringLiteral("select n, tick from big"));
    std::vector<QVariant> row;
    for (int i = 0; i < 250; ++i)
        ASSERT_TRUE(cursor->fetch(row));
    EXPECT_EQ(row[0].toLongLong(), 250);
    EXPECT_LE(produced(), 3 * db::PgConnection::kBatchRows);
    // Another statement meanwhile, and a second open result of the same statement.
    EXPECT_EQ(dbtest::scalar(*conn, QStringLiteral("select count(1) from material")).toDouble(),
              3.0);
    auto second = conn->query(QStringLiteral("select n, tick from big"));
    ASSERT_TRUE(second->fetch(row));
    EXPECT_EQ(row[0].toLongLong(), 1);
    ASSERT_TRUE(cursor->fetch(row));
    EXPECT_EQ(row[0].toLongLong(), 251);
    EXPECT_LE(produced(), 5 * db::PgConnection::kBatchRows);
}

// A long list opened outside the caller's transactions (a browser) is not read to its end
// when a transaction commits or rolls back, or a write commits on its own: it stops where it
// is and reads on afterwards from where it stopped.
TEST_F(PgTest, ATransactionsEndReadsNoRowOfAResultOpenedBeforeIt) {
    pg(*conn).executeNative("CREATE SEQUENCE " + table("PRODUCED") + "; CREATE VIEW " +
                            table("BIG") + " AS SELECT g AS \"N\", nextval('" + table("PRODUCED") +
                            "') AS \"TICK\" FROM generate_series(1, 1000000) AS g");
    extra.tables["APP.BIG"] = table("BIG");
    describe(*conn);
    auto produced = [&] {
        return std::stoll(serverScalar("SELECT last_value FROM " + table("PRODUCED")));
    };
    auto list = conn->query(QStringLiteral("select n, tick from big"));
    std::vector<QVariant> row;
    long long read = 0;
    auto readOn = [&](int rows) {
        for (int i = 0; i < rows; ++i) {
            ASSERT_TRUE(list->fetch(row));
            EXPECT_EQ(row[0].toLongLong(), ++read);
        }
    };
    readOn(150);
    const struct {
        const char* name;
        std::function<void()> end;
    } ends[] = {
        {"commit",
         [&] {
             conn->begin();
             conn->execute(QStringLiteral("insert into material (codigo) values (20)"));
             conn->commit();
         }},
        {"rollback",
         [&] {
             conn->begin();
             conn->execute(QStringLiteral("delete from material"));
             conn->rollback();
         }},
        {"a write on its own",
         [&] { conn->execute(QStringLiteral("update material set preco = 1 where codigo = 1")); }},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        const long long before = produced();
        e.end();
        EXPECT_EQ(produced(), before);
        EXPECT_FALSE(conn->inTransaction());
        // Reading on runs the statement again past the rows it gave, on the server.
        readOn(150);
    }
    EXPECT_EQ(serverScalar("SELECT count(*) FROM " + table("MATERIAL")), "4");
    // Inside a transaction it reads on too, and the transaction ends as usual.
    conn->begin();
    readOn(120);
    conn->commit();
    readOn(10);
    list.reset();
    EXPECT_EQ(dbtest::scalar(*conn, QStringLiteral("select count(1) from material")).toDouble(),
              4.0);
}

TEST_F(PgTest, TransactionsSavepointsAndResultsThatOutliveThem) {
    auto count = [&] {
        return dbtest::scalar(*conn, QStringLiteral("select count(1) from material")).toDouble();
    };
    conn->begin();
    EXPECT_THROW(conn->begin(), db::DatabaseError);
    conn->execute(QStringLiteral("insert into material (codigo) values (10)"));
    conn->savepoint(QStringLiteral("antes"));
    conn->execute(QStringLiteral("insert into material (codigo) values (11)"));
    conn->rollbackToSavepoint(QStringLiteral("antes"));
    conn->releaseSavepoint(QStringLiteral("antes"));
    // A statement the server refuses undoes itself alone: the transaction goes on.
    std::string state;
    const std::string what = errorOf(
        [&] { conn->execute(QStringLiteral("insert into material (codigo) values (1)")); }, &state);
    EXPECT_EQ(state, "23505") << what;
    EXPECT_EQ(count(), 4.0);
    // A result opened in the transaction keeps its rows after the commit.
    auto open = conn->query(QStringLiteral("select codigo from material order by codigo"));
    conn->commit();
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_THROW(conn->commit(), db::DatabaseError);
    std::vector<double> seen;
    std::vector<QVariant> row;
    while (open->fetch(row))
        seen.push_back(row[0].toDouble());
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3, 10}));
    EXPECT_EQ(serverScalar("SELECT count(*) FROM " + table("MATERIAL")), "4");

    conn->begin();
    conn->execute(QStringLiteral("delete from material where codigo = 10"));
    conn->rollback();
    EXPECT_EQ(count(), 4.0);

    // A savepoint outside a transaction opens one; releasing it commits.
    conn->savepoint(QStringLiteral("aplicar"));
    EXPECT_TRUE(conn->inTransaction());
    conn->execute(QStringLiteral("delete from material where codigo = 10"));
    conn->releaseSavepoint(QStringLiteral("aplicar"));
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(serverScalar("SELECT count(*) FROM " + table("MATERIAL")), "3");
}

TEST_F(PgTest, AWriteOutsideATransactionCommitsWhileAResultIsOpen) {
    auto open = conn->query(QStringLiteral("select codigo from material order by codigo"));
    std::vector<QVariant> row;
    ASSERT_TRUE(open->fetch(row));
    EXPECT_EQ(conn->execute(QStringLiteral("update material set preco = 9 where codigo = 2")), 1);
    // Seen at once by another session: the write did not wait for the open result.
    EXPECT_EQ(serverScalar("SELECT \"PRECO\" FROM " + table("MATERIAL") + " WHERE \"CODIGO\" = 2"),
              "9");
    ASSERT_TRUE(open->fetch(row));
    EXPECT_EQ(row[0].toDouble(), 2.0);
    ASSERT_TRUE(open->fetch(row));
    EXPECT_FALSE(open->fetch(row));
    EXPECT_FALSE(conn->inTransaction());
}

TEST_F(PgTest, ServerErrorsArriveWholeWithTheirState) {
    pg(*conn).executeNative(
        "CREATE FUNCTION \"" + schema +
        "\".recusa(n numeric) RETURNS numeric LANGUAGE plpgsql AS $$ BEGIN "
        "RAISE EXCEPTION 'Saldo insuficiente do material %: 0,00 disponível', n USING "
        "ERRCODE = 'P0001'; END $$");
    extra.routines["APP.RECUSA"][1] = "\"" + schema + "\".recusa";
    describe(*conn);
    std::string state;
    EXPECT_EQ(errorOf([&] { conn->query(QStringLiteral("select recusa(7) from dual")); }, &state),
              "Saldo insuficiente do material 7: 0,00 disponível");
    EXPECT_EQ(state, "P0001");
    // The statement's own faults: the translator's text, or the server's.
    EXPECT_NE(errorOf([&] { conn->query(QStringLiteral("select nada from material")); }, &state)
                  .find("column"),
              std::string::npos);
    EXPECT_EQ(state, "42703");
    EXPECT_EQ(errorOf([&] {
                  conn->query(QStringLiteral("select codigo from material where "
                                             "codigo = :x"));
              }),
              "No value for parameter 'X'");
    EXPECT_EQ(
        errorOf([&] { conn->query(QStringLiteral("delete from material where codigo = 99")); }),
        "the statement returns no rows");
    // After all that, the connection works.
    EXPECT_EQ(dbtest::scalar(*conn, QStringLiteral("select count(1) from material")).toDouble(),
              3.0);
}

TEST_F(PgTest, StatementsArePreparedOncePerConnection) {
    // Counted on this session: the view shows the session's own prepared statements.
    auto prepared = [&] {
        PGresult* r = PQexec(pg(*conn).handle(),
                             "SELECT count(*) FROM pg_prepared_statements WHERE statement "
                             "LIKE '%\"PRECO\"%'");
        EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        const int n = std::atoi(PQgetvalue(r, 0, 0));
        PQclear(r);
        return n;
    };
    auto run = [&] {
        for (int i = 1; i <= 3; ++i) {
            conn->execute(QStringLiteral("update material set preco = :p where codigo = :c"),
                          {param("P", db::DataType::Float, i * 1.5),
                           param("C", db::DataType::Float, double(i))});
            EXPECT_EQ(dbtest::scalar(*conn,
                                     QStringLiteral("select preco from material where codigo = :c"),
                                     {param("C", db::DataType::Float, double(i))})
                          .toDouble(),
                      i * 1.5);
        }
    };
    run();
    // The update, and the query in its two forms: opened as a cursor, then (its result
    // having ended within the first batch) read whole.
    EXPECT_EQ(prepared(), 3);
    run();
    EXPECT_EQ(prepared(), 3);
}

// A search by LIKE is planned for the pattern it is given, every time it runs: a plan the
// server cached for no pattern in particular took the word (trigram) index for every search,
// and two letters, which that index cannot narrow, read all of the index and then every row,
// five times slower than reading the table. The server tells the plan each run took
// (auto_explain, sent to this session).
TEST_F(PgTest, ALikeSearchIsPlannedForThePatternItIsGiven) {
    auto& c = pg(*conn);
    c.executeNative("DO $x$ BEGIN CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public; "
                    "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $x$");
    c.executeNative("INSERT INTO " + table("MATERIAL") +
                    " (\"CODIGO\", \"NOME\") SELECT i, 'MATERIAL GERADO ' || lpad(i::text, 9, "
                    "'0') FROM generate_series(10, 50009) i; CREATE INDEX ON " +
                    table("MATERIAL") + " USING gin (\"NOME\" public.gin_trgm_ops); ANALYZE " +
                    table("MATERIAL"));
    std::vector<std::string> plans;
    PQnoticeProcessor before = PQsetNoticeProcessor(
        c.handle(),
        [](void* out, const char* text) {
            static_cast<std::vector<std::string>*>(out)->emplace_back(text);
        },
        &plans);
    c.executeNative("LOAD 'auto_explain'; SET auto_explain.log_min_duration = 0; "
                    "SET auto_explain.log_level = notice");
    const QString search = QStringLiteral("select codigo from material where nome like :p");
    for (int run = 0; run < 8; ++run) {
        for (const char* pattern : {"%GERADO 000043210%", "%XQ%"}) {
            auto cursor = conn->query(
                search, {param("P", db::DataType::String, QString::fromLatin1(pattern))});
            std::vector<QVariant> row;
            int rows = 0;
            while (cursor->fetch(row))
                ++rows;
            EXPECT_EQ(rows, pattern[1] == 'G' ? 1 : 0) << pattern;
        }
    }
    c.executeNative("SET auto_explain.log_min_duration = -1");
    // A plan made for the pattern shows it (the index or the table, whichever it chose); a
    // plan cached for any pattern shows $1. Two letters always read the table.
    int withWord = 0;
    int withTable = 0;
    for (const std::string& plan : plans) {
        if (plan.find("~~") == std::string::npos)
            continue;
        if (plan.find("'%XQ%'") != std::string::npos) {
            EXPECT_NE(plan.find("Seq Scan"), std::string::npos) << plan;
            ++withTable;
        } else if (plan.find("'%GERADO 000043210%'") != std::string::npos) {
            ++withWord;
        } else {
            ADD_FAILURE() << "planned for no pattern in particular:\n" << plan;
        }
    }
    EXPECT_EQ(withWord, 8);
    EXPECT_EQ(withTable, 8);
    PQsetNoticeProcessor(c.handle(), before, nullptr);
}

// A full statement cache makes room by dropping the driver's own statements only: a prepared
// statement the session made for itself (the suite keeps state across rollbacks in them)
// stays.
TEST_F(PgTest, ACacheTurnoverKeepsTheSessionsOwnPreparedStatements) {
    pg(*conn).executeNative("PREPARE own_statement AS SELECT 41 + 1");
    // More distinct statements than the driver keeps prepared (256).
    const int total =
        dbtest::scalar(*conn, QStringLiteral("select count(*) from material")).toInt();
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(dbtest::scalar(*conn, QStringLiteral("select count(*) + %1 from material").arg(i))
                      .toInt(),
                  total + i);
    PGresult* r = PQexec(pg(*conn).handle(), "EXECUTE own_statement");
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        EXPECT_STREQ(PQgetvalue(r, 0, 0), "42");
    }
    PQclear(r);
}

TEST_F(PgTest, AQueryReadWholeTurnsBackToACursorWhenItOutgrowsABatch) {
    // The same statement gives a few rows, then more than a batch: every row arrives, in
    // order, each time.
    pg(*conn).executeNative("INSERT INTO " + table("MATERIAL") +
                            " (\"CODIGO\") SELECT g FROM generate_series(10, 259) AS g");
    const QString statement =
        QStringLiteral("select codigo from material where codigo <= :ate order by codigo");
    for (const double upTo : {3.0, 3.0, 2.0, 259.0, 3.0, 120.0}) {
        const auto rows = rowsOf(*conn, statement, {param("ATE", db::DataType::Float, upTo)});
        const std::size_t expected = upTo < 10 ? std::size_t(upTo) : std::size_t(upTo) - 6;
        ASSERT_EQ(rows.size(), expected) << upTo;
        EXPECT_EQ(rows.back()[0].toDouble(), upTo);
        EXPECT_FALSE(conn->inTransaction());
    }
    // Inside a transaction too, and a refused statement there undoes itself alone.
    conn->begin();
    conn->execute(QStringLiteral("insert into material (codigo) values (300)"));
    EXPECT_EQ(rowsOf(*conn, statement, {param("ATE", db::DataType::Float, 3.0)}).size(), 3u);
    std::string state;
    errorOf([&] { rowsOf(*conn, QStringLiteral("select 1 / (codigo - 300) from material")); },
            &state);
    EXPECT_EQ(state, "22012");
    EXPECT_EQ(rowsOf(*conn, statement, {param("ATE", db::DataType::Float, 400.0)}).size(), 254u);
    conn->commit();
    EXPECT_EQ(serverScalar("SELECT count(*) FROM " + table("MATERIAL")), "254");
    // More statements than the connection keeps prepared: the oldest are prepared again.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 300; i += round + 1) {
            const QString text =
                QStringLiteral("select codigo + %1 from material where codigo = 1").arg(i);
            ASSERT_EQ(dbtest::scalar(*conn, text).toDouble(), 1.0 + i) << i;
        }
    }
}

namespace {

void expectLost(const std::function<void()>& f) {
    std::string state;
    const std::string what = errorOf(f, &state);
    EXPECT_EQ(state.substr(0, 2), "08") << what;
    EXPECT_EQ(what.rfind("The connection to the database server was lost", 0), 0u) << what;
    EXPECT_EQ(what.find('\n'), std::string::npos) << what;
}

} // namespace

TEST_F(PgTest, ABackendKilledInATransactionLeavesNothingHalfWritten) {
    conn->begin();
    conn->execute(QStringLiteral("insert into material (codigo, nome) values (20, 'X')"));
    conn->execute(QStringLiteral("update material set preco = 99 where codigo = 1"));
    killBackend(*conn);
    expectLost([&] { conn->execute(QStringLiteral("insert into material (codigo) values (21)")); });
    // Every later call says the same at once; the rollback a save makes after a failure
    // has nothing left to undo and does not hide the first error.
    expectLost([&] { conn->commit(); });
    expectLost([&] { conn->query(QStringLiteral("select codigo from material")); });
    conn->rollback();
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(serverScalar("SELECT count(*) FROM " + table("MATERIAL") +
                           " WHERE \"CODIGO\" >= 20 OR \"PRECO\" = 99"),
              "0");
    // A new connection works.
    conn = db::Connection::open(dbtest::pgTestServer());
    describe(*conn);
    EXPECT_EQ(dbtest::scalar(*conn, QStringLiteral("select count(1) from material")).toDouble(),
              3.0);
}

TEST_F(PgTest, ABackendKilledWhileAResultIsOpen) {
    pg(*conn).executeNative("CREATE VIEW " + table("BIG") +
                            " AS SELECT g AS \"N\" FROM generate_series(1, 1000000) AS g");
    extra.tables["APP.BIG"] = table("BIG");
    describe(*conn);
    // Outside a transaction, and inside one with a write.
    for (const bool inTransaction : {false, true}) {
        if (inTransaction) {
            conn->begin();
            conn->execute(QStringLiteral("insert into material (codigo) values (30)"));
        }
        auto open = conn->query(QStringLiteral("select n from big"));
        std::vector<QVariant> row;
        ASSERT_TRUE(open->fetch(row));
        killBackend(*conn);
        // The rows of the batch in hand read on; the next batch fails plainly.
        expectLost([&] {
            while (open->fetch(row)) {
            }
        });
        EXPECT_FALSE(open->fetch(row));
        open.reset();
        expectLost([&] { conn->execute(QStringLiteral("delete from material")); });
        conn->rollback();
        EXPECT_EQ(serverScalar("SELECT count(*) FROM " + table("MATERIAL")), "3");
        conn = db::Connection::open(dbtest::pgTestServer());
        describe(*conn);
        EXPECT_EQ(dbtest::scalar(*conn, QStringLiteral("select count(1) from big")).toDouble(),
                  1000000.0);
    }
}
