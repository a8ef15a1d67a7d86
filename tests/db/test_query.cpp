/*
 * Exercises the query layer against a small table called material, whose three rows give the
 * expected numbers used below, and once against a PostgreSQL view. A test sets SQL text, gives
 * parameter values, opens the query, then checks fields, rows, record position or error text. Two
 * kinds of watcher check what happens on the way: a dataset listener that keeps the changes a
 * query announces, and a statement recorder that keeps the statements sent to the database.
 * Refused operations are compared by their full message, so the wording, including the query name
 * in front, is part of what is tested.
 */
#include "DbFixture.h"
#include "PgFixture.h"

#include "platform/db/DisplayFormat.h"
#include "platform/db/QueryValues.h"
#include "platform/db/StatementObserver.h"

#include <QLocale>

using dbtest::DbTest;
using dbtest::pg;
using dbtest::PgTest;
using dbtest::scalar;
using dbtest::sqlite;

namespace {

// Turns a refused call into its message, so that a test can compare it in one line. A call that
// succeeds gives a marker text that matches no expected message and shows up readably in the
// failure. Exceptions of other types pass through and fail the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const db::DatabaseError& e) {
        return e.what();
    }
    return "<no error>";
}

// Keeps a copy of what it is told, in order of arrival. Tests declare it before the query, so it
// outlives the query that is given its address.
struct Recorder : db::DatasetListener {
    std::vector<db::DatasetChange> changes;
    void datasetChanged(db::Query&, const db::DatasetChange& c) override { changes.push_back(c); }
    // Reduces the record to the event kinds, for tests where the order matters and the row or
    // field is checked separately.
    std::vector<db::DatasetEvent> kinds() const {
        std::vector<db::DatasetEvent> out;
        for (const auto& c : changes)
            out.push_back(c.event);
        return out;
    }
};

} // namespace

// Field and parameter names match as Qt's case-insensitive comparison has them, also where a
// name is not ASCII (quoted aliases) or only folds to ASCII (the Kelvin sign).
TEST(Names, MatchIgnoringCaseAsQtFoldsThem) {
    // The zero ends the text: fromUtf16 without a length reads up to it.
    const char16_t kelvin[] = {0x212A, 0};
    // The pairs sit at the edges of case folding. '[' and '{' (0x5B, 0x7B) and '@' and '`' (0x40,
    // 0x60) differ by the same 0x20 as 'A' and 'a', so a comparison that merely ignores that bit
    // would wrongly match them. CODIGO against CODIGO_ catches one that stops at the shorter name.
    const std::pair<QString, QString> pares[] = {
        {QStringLiteral("codigo_material"), QStringLiteral("CODIGO_MATERIAL")},
        {QStringLiteral("CODIGO"), QStringLiteral("CODIGO_")},
        {QStringLiteral("[A]"), QStringLiteral("{a}")},
        {QStringLiteral("@"), QStringLiteral("`")},
        {QString::fromUtf8("Descrição Objeto Custo"), QString::fromUtf8("DESCRIÇÃO OBJETO CUSTO")},
        {QString::fromUtf8("Descrição"), QStringLiteral("DESCRICAO")},
        {QString::fromUtf8("NOME Ä"), QString::fromUtf8("nome ä")},
        {QStringLiteral("k"), QString::fromUtf16(kelvin)},
        {QString(), QString()},
    };
    // The expected answer is computed by Qt for each pair instead of being written down, so the
    // test holds sameName to Qt's folding.
    for (const auto& [a, b] : pares)
        EXPECT_EQ(db::sameName(a, b), a.compare(b, Qt::CaseInsensitive) == 0)
            << a.toStdString() << " / " << b.toStdString();
    // These two fix the answer itself, independent of what Qt's comparison returns.
    EXPECT_TRUE(db::sameName(QStringLiteral("Nome"), QStringLiteral("nOME")));
    EXPECT_FALSE(db::sameName(QStringLiteral("NOME"), QStringLiteral("NOMES")));
}

// Four colon names look like parameters but stand for two: Cod and COD are one, and those in the
// comment and in the quoted literal do not count.
TEST_F(DbTest, ParametersByNameIgnoreCaseAndBindOneValuePerName) {
    db::Query q;
    q.sql().add(QStringLiteral("select nome from material"));
    // The line comment ends where the next added line begins; the condition added below is
    // therefore still part of the statement.
    q.sql().add(QStringLiteral("where codigo = :Cod or codigo = :COD + 1 -- :comentario"));
    q.sql().add(QStringLiteral("and nome <> ':literal' and 1 = :1"));
    ASSERT_EQ(q.paramCount(), 2);
    // The name reads COD although the text mentions it first as Cod.
    EXPECT_EQ(q.param(0).name(), QStringLiteral("COD"));
    EXPECT_EQ(q.param(1).name(), QStringLiteral("1"));
    // One value fills both places: codigo = 1 or codigo = 1 + 1, which gives the two rows expected
    // below.
    q.paramByName(QStringLiteral("cod")).setAsFloat(1);
    q.param(1).setAsInteger(1);
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(errorOf([&] { q.paramByName(QStringLiteral("codigo")); }),
              "Parameter 'codigo' not found");
}

// A caller may rebuild the text around a statement without setting its parameters again.
TEST_F(DbTest, ChangingTheSqlClosesAndKeepsSameNamedValues) {
    db::Query q;
    q.setName(QStringLiteral("Q_Material"));
    q.sql().setText(QStringLiteral("select * from material where codigo = :codigo"));
    q.paramByName(QStringLiteral("codigo")).setAsFloat(2);
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("PORCA"));

    // The browse form wraps the statement; the parameter keeps its value.
    const QString inner = q.sql().text();
    // The old text was copied out first, because clearing empties it. Clearing also closes the
    // query, as the next check shows.
    q.sql().clear();
    EXPECT_FALSE(q.active());
    // The text goes through stages that do not mention :codigo at all, yet the value 2 has to be
    // there once the inner statement is back.
    q.sql().add(QStringLiteral("SELECT * FROM ("));
    q.sql().add(inner);
    q.sql().add(QStringLiteral(") WHERE \"NOME\" like :nome"));
    EXPECT_EQ(q.paramCount(), 2);
    EXPECT_EQ(q.paramByName(QStringLiteral("CODIGO")).asFloat(), 2.0);
    // A parameter never given a value stops the opening with an error instead of being sent as
    // NULL. The query name leads the message.
    EXPECT_EQ(errorOf([&] { q.open(); }), "Q_Material: No value for parameter 'NOME'");
    // Row 2 is PORCA, so it passes both the inner codigo = 2 and the outer P% filter.
    q.paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("P%"));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
}

TEST_F(DbTest, EmptyTextBindsNullAndNullIsNotEmptyText) {
    db::Query q;
    // The case expression lets the database itself report whether it received NULL, which the
    // value held by the parameter could not prove.
    q.sql().add(QStringLiteral("select case when :t is null then 1 else 0 end vazio, nome, foto "
                               "from material where codigo = 2"));
    q.paramByName(QStringLiteral("t")).setAsString(QString());
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    const db::Field& foto = q.fieldByName(QStringLiteral("FOTO"));
    EXPECT_TRUE(foto.isNull());
    // A NULL column gives an invalid variant, while asString gives empty text. Code that must tell
    // the two apart has to ask isNull, not look at the text.
    EXPECT_FALSE(foto.value().isValid());
    EXPECT_EQ(foto.asString(), QString());
    EXPECT_FALSE(q.fieldByName(QStringLiteral("nome")).isNull());
}

TEST_F(DbTest, ValuesComeBackTyped) {
    // The last seconds of a day show up a time that is lost, rounded or shifted on its way through
    // the database.
    const QDateTime when(QDate(2025, 2, 28), QTime(23, 59, 58));
    db::Query ins;
    ins.sql().add(QStringLiteral("insert into material (codigo, nome, preco, cadastro, foto)"));
    ins.sql().add(QStringLiteral("values (:codigo, :nome, :preco, :cadastro, :foto)"));
    ins.paramByName(QStringLiteral("codigo")).setAsFloat(10);
    ins.paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("ÓLEO"));
    ins.paramByName(QStringLiteral("preco")).setAsFloat(0.1);
    ins.paramByName(QStringLiteral("cadastro")).setAsDateTime(when);
    // The length is passed because the data starts with a zero byte; without it QByteArray would
    // stop there and hold nothing.
    ins.paramByName(QStringLiteral("foto")).setAsBlob(QByteArray("\x00\x01\xff", 3));
    ins.execSql();
    EXPECT_EQ(ins.rowsAffected(), 1);
    // Dates are stored as sortable text.
    EXPECT_EQ(dbtest::nativeScalar(*conn, "select cadastro from material where codigo = 10"),
              "2025-02-28 23:59:58");

    db::Query q;
    q.sql().add(QStringLiteral(
        "select codigo, nome, preco, cadastro, foto from material where codigo = 10"));
    q.open();
    // The code comes back as a double, which is why the tests set and read codigo with the float
    // accessors.
    EXPECT_EQ(q.field(0).value().typeId(), QMetaType::Double);
    EXPECT_EQ(q.field(0).dataType(), db::DataType::Float);
    EXPECT_EQ(q.field(1).value(), QVariant(QStringLiteral("ÓLEO")));
    // The size is that of the column, not of the value, which has four characters.
    EXPECT_EQ(q.field(1).size(), 40);
    // 0.1 has no exact binary form, so equality here means that the very same double came back,
    // with no trip through rounded text.
    EXPECT_EQ(q.field(2).asFloat(), 0.1);
    EXPECT_EQ(q.field(3).asDateTime(), when);
    EXPECT_EQ(q.field(3).dataType(), db::DataType::DateTime);
    EXPECT_EQ(q.field(4).asBytes(), QByteArray("\x00\x01\xff", 3));

    // A date parameter compares with the stored text.
    db::Query d;
    // Two rows count: the one inserted above and row 1. Row 3 is from 1 December 2023, before the
    // limit, and row 2 has no date, and NULL satisfies no comparison.
    d.sql().add(QStringLiteral("select count(*) n from material where cadastro >= :desde"));
    d.paramByName(QStringLiteral("desde")).setAsDate(QDate(2024, 1, 31));
    d.open();
    EXPECT_EQ(d.fieldByName(QStringLiteral("n")).asInteger(), 2);
}

// Stored date texts: what reads as a date and what stays text because it is no date.
TEST_F(DbTest, StoredDateTextsReadAsLocalDatesOrStayText) {
    // An invalid expected value is itself a case: it selects the branch that wants the stored text
    // back unchanged.
    struct Case {
        const char* stored;
        QDateTime expected; // invalid: the text comes back as it is
    };
    // The calendar edges come in pairs: 2000 is a leap year because 400 divides it, 1900 is not,
    // so the same 29 February is a date in one and text in the other. A fraction of .25 means 250
    // milliseconds, not 25. Year 0000 stays text, as QDate has no year zero.
    const Case cases[] = {
        {"2024-02-29 23:59:59", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
        {"2000-02-29 00:00:00", QDateTime(QDate(2000, 2, 29), QTime(0, 0))},
        {"1969-12-31 23:59:59", QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59))},
        {"0001-01-01 00:00:00", QDateTime(QDate(1, 1, 1), QTime(0, 0))},
        {"2024-01-31", QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
        {"2024-01-31T08:30", QDateTime(QDate(2024, 1, 31), QTime(8, 30))},
        {"2024-01-31 08:30:05.25", QDateTime(QDate(2024, 1, 31), QTime(8, 30, 5, 250))},
        {"2023-02-29 10:00:00", {}},
        {"1900-02-29 10:00:00", {}},
        {"2024-04-31 10:00:00", {}},
        {"2024-13-01 00:00:00", {}},
        {"2024-01-31 24:00:00", {}},
        {"2024-01-31 23:60:00", {}},
        {"0000-01-01 00:00:00", {}},
        {"abcd-01-01 00:00:00", {}},
    };
    for (const Case& c : cases) {
        // The text is written by a native statement, not through a date parameter, since a
        // parameter could not carry an impossible date such as 31 April.
        sqlite(*conn).executeNative(std::string("UPDATE material SET cadastro = '") + c.stored +
                                    "' WHERE codigo = 1");
        db::Query q;
        q.sql().add(QStringLiteral("select cadastro from material where codigo = 1"));
        q.open();
        const QVariant v = q.field(0).value();
        if (c.expected.isValid()) {
            // The type is checked first: toDateTime would also convert a text variant, and a value
            // left as text could then pass.
            ASSERT_EQ(v.typeId(), QMetaType::QDateTime) << c.stored;
            const QDateTime got = v.toDateTime();
            // Comparing two QDateTime values compares moments in time. Date, time and offset are
            // checked as well, so that the same moment expressed in another zone does not pass.
            EXPECT_EQ(got, c.expected) << c.stored;
            EXPECT_EQ(got.date(), c.expected.date()) << c.stored;
            EXPECT_EQ(got.time(), c.expected.time()) << c.stored;
            EXPECT_EQ(got.offsetFromUtc(), c.expected.offsetFromUtc()) << c.stored;
        } else {
            EXPECT_EQ(v, QVariant(QString::fromLatin1(c.stored))) << c.stored;
        }
    }
}

// Rows are recycled from one opening to the next: nothing of the earlier values may show.
TEST_F(DbTest, ReopeningShowsNothingOfTheEarlierRows) {
    // One query object is opened twice with different columns. Column 0 changes from a name to a
    // date and the order is reversed, so a leftover value would appear in a place where it can be
    // recognised.
    db::Query q;
    q.sql().add(QStringLiteral("select nome, cadastro from material order by codigo"));
    q.open();
    q.last();
    q.sql().clear();
    q.sql().add(QStringLiteral("select cadastro, preco from material order by codigo desc"));
    q.addCalculatedField(QStringLiteral("CALC"), db::DataType::Float);
    q.open();
    // Moving to the last record makes the query read all rows, which the rowValue checks below
    // rely on.
    q.last();
    ASSERT_EQ(q.fetchedRowCount(), 3);
    // In descending order row 0 is codigo 3 and row 1 is codigo 2, the one without a date.
    EXPECT_EQ(q.rowValue(0, 0), QVariant(QDateTime(QDate(2023, 12, 1), QTime(0, 0))));
    EXPECT_FALSE(q.rowValue(1, 0).isValid()) << "NULL where the earlier opening had a name";
    EXPECT_EQ(q.rowValue(1, 1), QVariant(0.25));
    // Column 2 is the calculated field, placed after the two columns of the statement. With no
    // handler to fill it, it must be empty and not hold something from a recycled row.
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(q.rowValue(row, 2).isValid()) << "calculated field without a handler";
}

TEST_F(DbTest, FieldsByNameOrPositionAndUnknownNames) {
    db::Query q;
    q.setName(QStringLiteral("Q_Material"));
    q.sql().add(QStringLiteral("select codigo, nome from material order by codigo"));
    q.open();
    EXPECT_EQ(q.fieldCount(), 2);
    // Comparing addresses shows that both ways lead to the same object, not to two equal ones.
    EXPECT_EQ(&q.fieldByName(QStringLiteral("Nome")), &q.field(1));
    // findField answers an unknown name with null, where fieldByName throws. Use it when a missing
    // field is an ordinary outcome.
    EXPECT_EQ(q.findField(QStringLiteral("preco")), nullptr);
    EXPECT_EQ(errorOf([&] { q.fieldByName(QStringLiteral("PRECO")); }),
              "Q_Material: Field 'PRECO' not found");
    EXPECT_EQ(errorOf([&] { q.field(2); }), "Q_Material: Field index 2 out of range (2 fields)");

    // Field objects and their display settings survive closing and opening again.
    db::Field* nome = &q.fieldByName(QStringLiteral("nome"));
    nome->setDisplayLabel(QStringLiteral("Nome"));
    q.close();
    q.open();
    EXPECT_EQ(&q.fieldByName(QStringLiteral("NOME")), nome);
    EXPECT_EQ(nome->displayLabel(), QStringLiteral("Nome"));

    // A declared field must be in the result.
    db::Query p;
    // The mismatch is noticed on opening, since the columns are not known before. This query has
    // no name, so the message has no prefix.
    p.sql().add(QStringLiteral("select codigo from material"));
    p.declareField(QStringLiteral("PRECO"), db::DataType::Float);
    EXPECT_EQ(errorOf([&] { p.open(); }), "Field 'PRECO' not found");
}

// Names are found through an index of what the query holds at the moment: every change of
// its fields or parameters (open, close, another statement, a field declared or added) shows
// in the next lookup, and case is ignored beyond ASCII too.
TEST_F(DbTest, NameLookupsFollowWhatTheQueryHoldsNow) {
    db::Query q;
    q.sql().setText(QStringLiteral("select codigo, nome from material where codigo > :minimo"));
    q.paramByName(QStringLiteral("minimo")).setAsFloat(0);
    q.open();
    // Spaces around the name are ignored in the lookup.
    EXPECT_NE(q.findField(QStringLiteral(" Nome ")), nullptr);
    q.close();
    EXPECT_EQ(q.findField(QStringLiteral("NOME")), nullptr); // closed: declared and calculated only
    db::Field& rotulo = q.addCalculatedField(QStringLiteral("Rótulo"), db::DataType::String, 20);
    EXPECT_EQ(q.findField(QStringLiteral("RÓTULO")), &rotulo);
    db::Field& preco = q.declareField(QStringLiteral("preco"), db::DataType::Float);
    // Declaring creates the field object while the query is closed; the opening further down must
    // attach the result column to this same object.
    EXPECT_EQ(q.findField(QStringLiteral("PRECO")), &preco);

    q.sql().setText(QStringLiteral("select preco from material where nome like :nome"));
    EXPECT_EQ(q.findParam(QStringLiteral("minimo")), nullptr);
    // A leading colon, as the parameter is written in the SQL, is accepted in the name.
    ASSERT_NE(q.findParam(QStringLiteral(":Nome")), nullptr);
    q.paramByName(QStringLiteral("NOME")).setAsString(QStringLiteral("%"));
    q.open();
    EXPECT_EQ(q.findField(QStringLiteral("codigo")), nullptr);
    EXPECT_EQ(q.findField(QStringLiteral("Preco")), &preco);
    // The calculated field is not in the new statement but stays, because it belongs to the query
    // and not to the text.
    EXPECT_EQ(q.findField(QStringLiteral("rótulo")), &rotulo);

    // Back to the first text: its parameter comes back without a value.
    q.sql().setText(QStringLiteral("select codigo, nome from material where codigo > :minimo"));
    ASSERT_NE(q.findParam(QStringLiteral("MINIMO")), nullptr);
    // Another statement without the parameter was set and opened in between, so the 0 given at the
    // start is gone. Opening now would need a new value.
    EXPECT_FALSE(q.findParam(QStringLiteral("MINIMO"))->bound());
}

TEST_F(DbTest, NavigationBookmarksAndLocate) {
    db::Query q;
    q.sql().add(QStringLiteral("select codigo, nome from material order by codigo"));
    q.open();
    // Right after opening, the first record is current and bof is already true, without any call
    // to first.
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.recNo(), 1);
    std::vector<double> seen;
    for (q.first(); !q.eof(); q.next())
        seen.push_back(q.field(0).asFloat());
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3}));
    // The loop ends with eof set but record 3 still current, so a single prior leads to record 2
    // and not to 3.
    EXPECT_EQ(q.recNo(), 3);
    q.prior();
    const db::Bookmark mark = q.bookmark();
    EXPECT_EQ(q.field(0).asFloat(), 2);
    q.first();
    // Going back from the first record leaves it current.
    q.prior();
    EXPECT_TRUE(q.bof());
    q.gotoBookmark(mark);
    EXPECT_EQ(q.field(0).asFloat(), 2);
    q.last();
    // last sets eof at once, without a further next.
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_TRUE(q.locate(QStringLiteral("nome"), QStringLiteral("PARAFUSO")));
    EXPECT_EQ(q.recNo(), 1);
    // Record 3 is found from record 1; the next search, for a code that does not exist, reports
    // false and raises no error.
    EXPECT_TRUE(q.locate(QStringLiteral("codigo"), 3));
    EXPECT_FALSE(q.locate(QStringLiteral("codigo"), 99));

    // With no rows both ends are true at once, the record number is 0 and a field reads as NULL
    // instead of raising an error, so loops and displays need no special case.
    db::Query empty;
    empty.sql().add(QStringLiteral("select * from material where 1 = 0"));
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_TRUE(empty.field(0).isNull());
}

TEST_F(DbTest, RowsAreReadLazily) {
    // Adds 10,000 rows, codes 100 to 10099 with names M100 to M10099. The condition codigo >= 100
    // leaves out the fixture's own rows, so row index i has code 100 + i.
    sqlite(*conn).executeNative(
        "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 10099) "
        "INSERT INTO material (codigo, nome) SELECT i, 'M' || i FROM n");
    Recorder rec;
    db::Query q;
    q.sql().add(
        QStringLiteral("select codigo, nome from material where codigo >= 100 order by codigo"));
    q.addListener(&rec);
    q.open();
    // Opening reads a single row, enough to know whether the result is empty and to show the first
    // record.
    EXPECT_EQ(q.fetchedRowCount(), 1);
    EXPECT_TRUE(q.canFetchMore());
    EXPECT_EQ(q.fetchMore(49), 49);
    EXPECT_EQ(q.fetchedRowCount(), 50);
    // Row indexes start at 0 while recNo starts at 1: index 49 is the fiftieth row, code 149.
    EXPECT_EQ(q.rowValue(49, 1), QVariant(QStringLiteral("M149")));
    EXPECT_EQ(q.recNo(), 1); // reading rows does not move the record
    q.moveTo(120);           // moving past what was read reads on
    // Index 120 holds code 100 + 120, and reaching it takes 121 rows.
    EXPECT_EQ(q.fieldByName(QStringLiteral("codigo")).asInteger(), 220);
    EXPECT_EQ(q.fetchedRowCount(), 121);
    // The count is known only once the rest has been read, so recordCount costs a full read of the
    // result.
    EXPECT_EQ(q.recordCount(), 10000);
    EXPECT_FALSE(q.canFetchMore());
    // Only the first two events are fixed; later reads may add more. The second one says that new
    // rows start at index 1 and number 49, matching the fetchMore call above.
    ASSERT_GE(rec.changes.size(), 2u);
    EXPECT_EQ(rec.changes[0].event, db::DatasetEvent::Opened);
    EXPECT_EQ(rec.changes[1].event, db::DatasetEvent::RowsFetched);
    EXPECT_EQ(rec.changes[1].row, 1);
    EXPECT_EQ(rec.changes[1].count, 49);
    q.removeListener(&rec);
}

// A forward-only query over 10,000 rows holds one row at a time, gives them in order with
// their numbers, runs its statement again to start over and refuses to go back or edit.
TEST_F(DbTest, ForwardOnlyHoldsOneRowAndStartsOverByRunningTheStatementAgain) {
    sqlite(*conn).executeNative(
        "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 10099) "
        "INSERT INTO material (codigo, nome) SELECT i, 'M' || i FROM n");
    // With cached updates and an update statement in place, the refusal to edit further down can
    // come only from the reading direction.
    db::UpdateSql upd;
    upd.modifySql().add(QStringLiteral("update material set nome = :nome where codigo = :codigo"));
    db::Query q;
    q.setName(QStringLiteral("Q_Lista"));
    q.setUnidirectional(true);
    q.setCachedUpdates(true);
    q.setUpdateObject(&upd);
    q.sql().add(
        QStringLiteral("select codigo, nome from material where codigo >= 100 order by codigo"));
    // Created just before the opening, so the counts below start from this query's first run.
    db::StatementRecorder rec;
    q.open();
    EXPECT_TRUE(q.bof());
    // Mismatches are counted and checked once after the loop, so a fault gives one failure and not
    // thousands.
    int held = 0, outOfStep = 0, read = 0;
    for (; !q.eof(); q.next()) {
        held = std::max(held, q.fetchedRowCount());
        ++read;
        // Row n carries code 99 + n: the first is 100, the last 10099. The value is also read by
        // the current row index, which must keep working although earlier rows are no longer held.
        if (q.recNo() != read || q.field(0).asInteger() != 99 + read ||
            q.rowValue(q.currentRow(), 1).toString() != QStringLiteral("M%1").arg(99 + read))
            ++outOfStep;
    }
    EXPECT_EQ(read, 10000);
    EXPECT_EQ(held, 1) << "one row held at a time";
    EXPECT_EQ(outOfStep, 0);
    EXPECT_FALSE(q.bof());
    EXPECT_EQ(q.recNo(), 10000) << "the last row stays current at the end";
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("M10099"));
    EXPECT_FALSE(q.canFetchMore());
    EXPECT_EQ(rec.statements().size(), 1u);

    q.first();
    EXPECT_EQ(rec.statements().size(), 2u) << "starting over runs the statement again";
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(q.field(0).asInteger(), 100);
    EXPECT_TRUE(q.bof());
    // On the first row there is nothing to restart, so a repeated call costs no second run.
    q.first();
    EXPECT_EQ(rec.statements().size(), 2u) << "already on the first row";
    // Moving ahead is allowed: four steps from code 100 give 104.
    EXPECT_EQ(q.moveBy(4), 4);
    EXPECT_EQ(q.field(0).asInteger(), 104);
    q.last();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.recNo(), 10000);
    EXPECT_EQ(q.fetchedRowCount(), 1);

    // These need rows that are no longer held, or would have to hold more than one. setRecNo is
    // reported as moveTo, so the name in the message is not always the method called.
    const std::pair<const char*, std::function<void()>> refused[] = {
        {"prior", [&] { q.prior(); }},
        {"moveTo", [&] { q.moveTo(0); }},
        {"moveTo", [&] { q.setRecNo(1); }},
        {"fetchMore", [&] { q.fetchMore(10); }},
        {"fetchAll", [&] { q.fetchAll(); }},
        {"recordCount", [&] { q.recordCount(); }},
        {"locate", [&] { q.locate(QStringLiteral("codigo"), 100); }},
        {"refresh", [&] { q.refresh(); }},
    };
    for (const auto& [operation, call] : refused)
        EXPECT_EQ(errorOf(call), "Q_Lista: Operation not allowed on a unidirectional dataset (" +
                                     std::string(operation) + ")");
    EXPECT_FALSE(q.canModify());
    EXPECT_EQ(errorOf([&] { q.edit(); }), "Q_Lista: Cannot modify a read-only dataset");
    // The direction can be chosen only while the query is closed.
    EXPECT_EQ(errorOf([&] { q.setUnidirectional(false); }),
              "Q_Lista: Cannot change the reading direction of an open dataset");
    EXPECT_EQ(q.fetchedRowCount(), 1) << "a refused operation reads nothing";

    db::Query empty;
    empty.setUnidirectional(true);
    empty.sql().add(QStringLiteral("select codigo from material where 1 = 0"));
    empty.open();
    // Stepping on and starting over must both be harmless with no rows at all.
    empty.next();
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.recNo(), 0);
    empty.first();
    EXPECT_TRUE(empty.bof() && empty.eof());
}

// A copy reads what the query read: the statement run with the parameter values and types
// it was opened with (not values set since), its fields typed and shown the same way; the
// query itself is left as it was. Where the rows on show differ from the statement's, the
// query says so.
TEST_F(DbTest, AForwardOnlyCopyRunsTheStatementAsOpenedWithTheFieldSettings) {
    db::Query q;
    q.setName(QStringLiteral("Q_Material"));
    q.sql().add(QStringLiteral("select codigo, nome, preco, cadastro from material"));
    q.sql().add(QStringLiteral("where cadastro >= :desde and nome like :nome order by codigo"));
    q.paramByName(QStringLiteral("desde")).setAsDate(QDate(2023, 6, 1));
    // All three names contain an A. The date condition drops PORCA, whose date is NULL, which
    // leaves PARAFUSO and ARRUELA.
    q.paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("%A%"));
    // Without the declaration the column would come back as a double; the copy has to take over
    // the declared type too.
    q.declareField(QStringLiteral("CODIGO"), db::DataType::Integer);
    // The copy takes the values used at the opening, so there has to be one.
    EXPECT_EQ(errorOf([&] { q.unidirectionalCopy(); }),
              "Q_Material: Cannot perform this operation on a closed dataset");
    q.open();
    q.fieldByName(QStringLiteral("PRECO")).setDisplayFormat(QStringLiteral(",0.00"));
    q.fieldByName(QStringLiteral("NOME")).setDisplayLabel(QStringLiteral("Material"));
    q.fieldByName(QStringLiteral("CADASTRO")).setVisible(false);
    q.fieldByName(QStringLiteral("NOME")).setDisplayWidth(12);
    // If the copy took this later value, it would find only PARAFUSO, and the row count of 2 below
    // would fail.
    q.paramByName(QStringLiteral("nome")).setAsString(QStringLiteral("P%")); // not run yet
    q.fetchAll();
    ASSERT_EQ(q.fetchedRowCount(), 2);
    // Puts the query on ARRUELA, the row on which the copy stops after its loop, so that their
    // display texts can be compared.
    q.next();

    const std::unique_ptr<db::Query> copy = q.unidirectionalCopy();
    EXPECT_FALSE(copy->active());
    EXPECT_TRUE(copy->unidirectional());
    EXPECT_EQ(copy->name(), QStringLiteral("Q_Material"));
    EXPECT_EQ(copy->paramByName(QStringLiteral("DESDE")).dataType(), db::DataType::Date);
    EXPECT_EQ(copy->paramByName(QStringLiteral("NOME")).value(), QVariant(QStringLiteral("%A%")));
    copy->open();
    int rows = 0;
    for (; !copy->eof(); copy->next(), ++rows) {
        ASSERT_EQ(copy->fieldCount(), q.fieldCount());
        for (int c = 0; c < q.fieldCount(); ++c) {
            // The query's side is read by row index, which does not move its current record; that
            // record is checked at the end.
            const QVariant mine = copy->field(c).value(), theirs = q.rowValue(rows, c);
            EXPECT_EQ(mine, theirs) << rows << ',' << c;
            // Variants of different number types can compare equal, so an integer 1 and a double
            // 1.0 would pass the line above.
            EXPECT_EQ(mine.typeId(), theirs.typeId()) << rows << ',' << c;
        }
    }
    EXPECT_EQ(rows, 2);
    const db::Field& preco = copy->fieldByName(QStringLiteral("PRECO"));
    const db::Field& nome = copy->fieldByName(QStringLiteral("NOME"));
    EXPECT_EQ(preco.displayFormat(), QStringLiteral(",0.00"));
    EXPECT_EQ(preco.displayText(), q.fieldByName(QStringLiteral("PRECO")).displayText())
        << "both on ARRUELA, 1234.5 through the same mask";
    EXPECT_EQ(preco.displayText(), db::formatNumber(1234.5, QStringLiteral(",0.00")));
    EXPECT_EQ(nome.displayLabel(), QStringLiteral("Material"));
    EXPECT_EQ(nome.displayWidth(), 12);
    EXPECT_FALSE(copy->fieldByName(QStringLiteral("CADASTRO")).visible());
    EXPECT_EQ(copy->fieldByName(QStringLiteral("CODIGO")).dataType(), db::DataType::Integer);
    EXPECT_EQ(q.fetchedRowCount(), 2) << "the query keeps its rows";
    EXPECT_EQ(q.recNo(), 2) << "and its current record";

    // What a copy cannot show.
    db::UpdateSql upd;
    upd.modifySql().add(QStringLiteral("update material set nome = :nome where codigo = :codigo"));
    // Goes through the states one at a time, returning to a plain result in between, so that each
    // refusal has a single cause.
    db::Query e;
    e.setCachedUpdates(true);
    e.setUpdateObject(&upd);
    e.sql().add(QStringLiteral("select codigo, nome from material order by codigo"));
    EXPECT_FALSE(e.copyShowsSameRows()) << "closed";
    e.open();
    EXPECT_TRUE(e.copyShowsSameRows());
    e.edit();
    EXPECT_FALSE(e.copyShowsSameRows()) << "a record in edit";
    e.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("X"));
    // With cached updates, post keeps the change in the query. The database still has the old
    // name, which a copy would read.
    e.post();
    EXPECT_FALSE(e.copyShowsSameRows()) << "a change in the cache";
    e.cancelUpdates();
    EXPECT_TRUE(e.copyShowsSameRows());
    e.insert();
    EXPECT_FALSE(e.copyShowsSameRows()) << "a record being inserted, even untouched";
    e.cancel();
    e.close();
    e.addCalculatedField(QStringLiteral("CALC"), db::DataType::Float);
    e.open();
    EXPECT_FALSE(e.copyShowsSameRows()) << "calculated fields";
}

// On PostgreSQL the copy reads its rows through a server cursor of its own, batch after
// batch, while the query it was made from keeps its open result and reads on after it.
TEST_F(PgTest, AForwardOnlyCopyReadsBesideTheQueryItCopies) {
    // The quoted upper-case names match the column names given below; the rows are N = 1 to 1000
    // with names M1 to M1000.
    pg(*conn).executeNative("CREATE VIEW " + table("BIG") +
                            " AS SELECT g AS \"N\", 'M' || g AS \"NOME\" "
                            "FROM generate_series(1, 1000) AS g");
    extra.tables["APP.BIG"] = table("BIG");
    extra.columns["APP.BIG"] = {{"N", "NUMBER"}, {"NOME", "VARCHAR2"}};
    describe(*conn);
    db::Database database;
    database.adopt(conn.get());
    db::Query q;
    q.sql().add(QStringLiteral("select n, nome from big where n >= :desde order by n"));
    q.paramByName(QStringLiteral("desde")).setAsFloat(1);
    q.open();
    q.moveTo(4);
    // Remembered and not written as a number, because how many rows one read brings is not what is
    // tested here.
    const int read = q.fetchedRowCount();

    const std::unique_ptr<db::Query> copy = q.unidirectionalCopy();
    copy->open();
    int rows = 0, held = 0, wrong = 0;
    for (; !copy->eof(); copy->next()) {
        ++rows;
        held = std::max(held, copy->fetchedRowCount());
        if (copy->field(0).asInteger() != rows ||
            copy->field(1).asString() != QStringLiteral("M%1").arg(rows))
            ++wrong;
    }
    EXPECT_EQ(rows, 1000);
    EXPECT_EQ(held, 1);
    EXPECT_EQ(wrong, 0);
    // The copy is at its end, so going to the first row means running the statement again, while
    // the query's own result is still open.
    copy->first();
    EXPECT_EQ(copy->field(0).asInteger(), 1) << "the statement ran again";
    copy->close();

    EXPECT_EQ(q.fetchedRowCount(), read);
    EXPECT_EQ(q.recNo(), 5);
    // The remaining rows are read only now, after the copy has run twice and closed. They would be
    // missing if the copy had taken over or ended the query's result.
    EXPECT_EQ(q.recordCount(), 1000) << "the copied query's result is still there";
    EXPECT_EQ(q.rowValue(999, 1), QVariant(QStringLiteral("M1000")));
}

TEST_F(DbTest, ListenersHearStatesFieldsAndScrolls) {
    db::UpdateSql upd;
    upd.modifySql().add(
        QStringLiteral("update material set nome = :nome where codigo = :old_codigo"));
    Recorder rec;
    db::Query q;
    q.setCachedUpdates(true);
    q.setUpdateObject(&upd);
    q.sql().add(QStringLiteral("select codigo, nome from material order by codigo"));
    q.addListener(&rec);
    q.open();
    // The second row has not been read yet, so this one call announces the fetched row first and
    // the move after it.
    q.next();
    q.edit();
    db::Field* nome = &q.fieldByName(QStringLiteral("nome"));
    nome->setAsString(QStringLiteral("X"));
    q.post();
    q.close();
    using E = db::DatasetEvent;
    // The edit and the post each bring a state change, and the post announces the new state before
    // the changed record.
    EXPECT_EQ(rec.kinds(),
              (std::vector<E>{E::Opened, E::RowsFetched, E::Scrolled, E::StateChanged,
                              E::FieldChanged, E::StateChanged, E::RecordChanged, E::Closed}));
    // Index 4 is the field change and index 6 the record change in the list above; row 1 is the
    // second record.
    EXPECT_EQ(rec.changes[4].field, nome);
    EXPECT_EQ(rec.changes[6].row, 1);
    q.removeListener(&rec);
}

// Disabled controls hear nothing until the last pair ends; then each kind of change once, a
// change of rows as one reset, so that a control never shows a row position that moved.
TEST_F(DbTest, DisabledControlsHearTheChangesOnceWhenEnabled) {
    db::UpdateSql upd;
    upd.modifySql().add(
        QStringLiteral("update material set nome = :nome where codigo = :old_codigo"));
    Recorder rec;
    db::Query q;
    q.setCachedUpdates(true);
    q.setUpdateObject(&upd);
    q.sql().add(QStringLiteral("select codigo, nome, preco from material order by codigo"));
    q.open();
    // Everything is read before the listener is added, so no fetch event gets mixed into the lists
    // below.
    q.fetchAll();
    q.addListener(&rec);
    using E = db::DatasetEvent;
    // Returns the events heard since the last call and empties the record, so it is also called
    // alone to discard what does not matter. Events without a row carry -1.
    const auto eventos = [&rec] {
        std::vector<std::pair<E, int>> out;
        for (const auto& c : rec.changes)
            out.emplace_back(c.event, c.row);
        rec.changes.clear();
        return out;
    };

    // Fields written one by one, a post and a move: the move, the state and both records.
    q.disableControls();
    q.moveTo(1);
    q.edit();
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("X"));
    q.fieldByName(QStringLiteral("preco")).setAsFloat(2);
    q.disableControls(); // nested: only the outer pair tells
    q.post();
    q.enableControls();
    EXPECT_TRUE(q.controlsDisabled());
    EXPECT_TRUE(rec.changes.empty());
    // The record ends where it began, 0 to 1 and back, and the move is still told once, with the
    // final position.
    q.moveTo(0);
    // This edit is left open, so the state differs from the start when the controls are enabled.
    // The single field changes are folded into one record change per row, row 1 before row 0 as
    // they were touched.
    q.edit();
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("Y"));
    q.enableControls();
    EXPECT_FALSE(q.controlsDisabled());
    EXPECT_EQ(eventos(), (std::vector<std::pair<E, int>>{{E::Scrolled, 0},
                                                         {E::StateChanged, -1},
                                                         {E::RecordChanged, 1},
                                                         {E::RecordChanged, 0}}));
    q.post();
    eventos();

    // Rows that came and went: one reset, whatever else happened; a closed query: closed.
    {
        // The hold disables the controls and enables them again at the end of the block.
        db::ControlsHold hold(q);
        // The cancelled insert leaves the same rows as before, but positions moved in between, so
        // a reset is told and it takes in the move to row 2 as well.
        q.insert();
        q.fieldByName(QStringLiteral("codigo")).setAsFloat(9);
        q.cancel();
        q.moveTo(2);
    }
    EXPECT_EQ(eventos(), (std::vector<std::pair<E, int>>{{E::DataReset, -1}}));
    {
        // Only the final situation counts: the opening in the middle is not told.
        db::ControlsHold hold(q);
        q.close();
        q.open();
        q.close();
    }
    EXPECT_EQ(eventos(), (std::vector<std::pair<E, int>>{{E::Closed, -1}}));

    // A scope that ends by an exception enables them too.
    q.open();
    eventos();
    try {
        db::ControlsHold hold(q);
        q.edit();
        // Leaving the block destroys the hold before the handler runs, so the pending state change
        // has already been told when the checks below are made.
        throw std::runtime_error("refused");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(q.controlsDisabled());
    EXPECT_EQ(eventos(), (std::vector<std::pair<E, int>>{{E::StateChanged, -1}}));
    q.removeListener(&rec);
}

TEST_F(DbTest, CalculatedFieldsFollowTheRecord) {
    db::Query q;
    q.setCachedUpdates(true);
    q.sql().add(QStringLiteral("select codigo, preco from material order by codigo"));
    db::Field& dobro = q.addCalculatedField(QStringLiteral("DOBRO"), db::DataType::Float);
    // The handler works on the query it is passed and reads the other fields of the record being
    // calculated, which need not be the current one.
    q.events.onCalcFields = [](db::Query& d) {
        d.fieldByName(QStringLiteral("DOBRO"))
            .setAsFloat(d.fieldByName(QStringLiteral("preco")).asFloat() * 2);
    };
    q.open();
    EXPECT_EQ(q.fieldCount(), 3);
    // Calculated fields follow the columns of the statement: those are 0 and 1, this is 2.
    EXPECT_EQ(dobro.index(), 2);
    EXPECT_EQ(dobro.asFloat(), 3.0);
    q.fetchAll();
    // Row 2 is calculated although the first record is current: 1234.5 * 2 = 2469.
    EXPECT_EQ(q.rowValue(2, 2).toDouble(), 2469.0);
    q.edit();
    q.fieldByName(QStringLiteral("preco")).setAsFloat(10);
    // Setting the price recalculates at once, before any post; cancel below brings back 1.5 * 2 =
    // 3.
    EXPECT_EQ(dobro.asFloat(), 20.0);
    // The handler may write this field, other code may not.
    EXPECT_EQ(errorOf([&] { dobro.setAsFloat(1); }), "Field 'DOBRO' cannot be modified");
    q.cancel();
    EXPECT_EQ(dobro.asFloat(), 3.0);
}

TEST_F(DbTest, ObserverSeesTheStatementAsWrittenWithItsParameters) {
    db::Query q;
    q.sql().add(QStringLiteral("SELECT /*PRG# 2050*/ nome"));
    q.sql().add(QStringLiteral("  FROM material WHERE codigo = :codigo"));
    q.paramByName(QStringLiteral("CODIGO")).setAsFloat(3);
    {
        db::StatementRecorder rec;
        q.open();
        ASSERT_EQ(rec.statements().size(), 1u);
        // The lines come joined by a line break, with the comment and the indentation kept and the
        // parameter still as a name. The value travels beside the text.
        EXPECT_EQ(
            rec.texts().at(0),
            QStringLiteral("SELECT /*PRG# 2050*/ nome\n  FROM material WHERE codigo = :codigo"));
        ASSERT_EQ(rec.statements()[0].params.size(), 1u);
        EXPECT_EQ(rec.statements()[0].params[0].name, QStringLiteral("CODIGO"));
        EXPECT_EQ(rec.statements()[0].params[0].value.toDouble(), 3.0);
    }
    // Gone with its scope.
    int seen = 0;
    {
        // The subscription ends with the block, so of the two identical queries only the first is
        // counted.
        db::StatementSubscription sub([&](const db::ExecutedStatement&) { ++seen; });
        conn->query(QStringLiteral("select 1 from dual"));
    }
    conn->query(QStringLiteral("select 1 from dual"));
    EXPECT_EQ(seen, 1);
}

TEST_F(DbTest, RoleSecretNeverReachesTheObserver) {
    db::StatementRecorder rec;
    db::Query q;
    q.sql().add(QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY Segredo42"));
    // The test accepts either outcome of the statement. If the database refuses it, the message
    // must not carry the secret either.
    try {
        q.execSql();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).find("Segredo42"), std::string::npos) << e.what();
    }
    // Exactly one statement is recorded whether or not it failed, already masked.
    ASSERT_EQ(rec.texts().size(), 1);
    EXPECT_EQ(rec.texts().at(0), QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY ********"));
    // A quoted secret is masked up to its closing quote, including the space inside, and the
    // semicolon after it stays.
    EXPECT_EQ(db::maskSecrets(QStringLiteral("set role r identified by \"a b\";")),
              QStringLiteral("set role r identified by ********;"));
    EXPECT_EQ(db::maskSecrets(QStringLiteral("select 1 from dual")),
              QStringLiteral("select 1 from dual"));
    // Comments and line breaks between the words, characters the lexer skips, a quote left
    // open: the secret never shows.
    const std::pair<const char*, const char*> cases[] = {
        {"SET ROLE R IDENTIFIED /* c */ BY Segredo42", "SET ROLE R IDENTIFIED /* c */ BY ********"},
        {"SET ROLE R IDENTIFIED BY /* c */ Segredo42", "SET ROLE R IDENTIFIED BY ********"},
        {"SET ROLE R IDENTIFIED --x\n BY\nSegredo42", "SET ROLE R IDENTIFIED --x\n BY ********"},
        {"set role r identified by Seg@redo42;", "set role r identified by ********;"},
        {"set role r identified by 'Segredo42", "set role r identified by ********"},
    };
    // Whatever lies between BY and the end of the secret becomes one space and the mask, so a
    // comment there disappears while one before BY stays. The mask has a fixed length and does not
    // tell how long the secret is.
    for (const auto& [statement, masked] : cases) {
        EXPECT_EQ(db::maskSecrets(QString::fromUtf8(statement)), QString::fromUtf8(masked));
    }
}

TEST_F(DbTest, TextAndNumbersFollowTheLocale) {
    // A default-constructed QLocale is a copy of the current default. It is put back at the end,
    // since the default is shared by the whole process and would affect other tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    db::Query q;
    q.setCachedUpdates(true);
    q.sql().add(QStringLiteral("select preco, cadastro from material where codigo = 3"));
    q.open();
    db::Field& preco = q.field(0);
    EXPECT_EQ(preco.asString(), QStringLiteral("1234,5"));
    // The mask is written the same way in every locale, comma for grouping and point for decimals;
    // the output uses the locale's own signs, which are the reverse here.
    preco.setDisplayFormat(QStringLiteral(",0.000"));
    EXPECT_EQ(preco.displayText(), QStringLiteral("1.234,500"));
    // A time of midnight is left out of the text.
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("01/12/2023"));
    q.edit();
    // Input is read with the same signs: the point groups and the comma starts the decimals,
    // giving 1000.25.
    preco.setAsString(QStringLiteral("1.000,25"));
    EXPECT_EQ(preco.asFloat(), 1000.25);
    EXPECT_EQ(errorOf([&] { preco.setAsString(QStringLiteral("1,2,3")); }),
              "'1,2,3' não é um número válido para o campo " + preco.name().toStdString() + ".");
    // The refused text leaves the value set before it in place.
    EXPECT_EQ(preco.asFloat(), 1000.25);
    // The day comes first, so this is 5 March and not 3 May; single digits are accepted.
    q.field(1).setAsString(QStringLiteral("5/3/2024 14:30"));
    EXPECT_EQ(q.field(1).asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    QLocale::setDefault(saved);
}
