#include "DbFixture.h"

#include "platform/db/StatementObserver.h"

using dbtest::DbTest;
using dbtest::scalar;

namespace {

std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no error>";
}

// A record-edit query over `material` with its three update statements.
class DbCachedTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        upd.insertSql().add(QStringLiteral("insert into material (codigo, nome, preco)"));
        upd.insertSql().add(QStringLiteral("values (:codigo, :nome, :preco)"));
        upd.modifySql().add(QStringLiteral("update material set codigo = :codigo, nome = :nome, "
                                           "preco = :preco where codigo = :OLD_CODIGO"));
        upd.deleteSql().add(QStringLiteral("delete from material where codigo = :old_codigo"));
        q.setName(QStringLiteral("Q_Material"));
        q.setCachedUpdates(true);
        q.setUpdateObject(&upd);
        q.sql().add(QStringLiteral("select codigo, nome, preco from material order by codigo"));
        q.open();
        q.fetchAll();
    }

    std::vector<QString> table() {
        std::vector<QString> out;
        auto c = conn->query(QStringLiteral("select codigo, nome from material order by codigo"));
        std::vector<QVariant> row;
        while (c->fetch(row))
            out.push_back(row[0].toString() + QLatin1Char('=') + row[1].toString());
        return out;
    }

    std::vector<QString> rows() {
        std::vector<QString> out;
        for (int r = 0; r < q.fetchedRowCount(); ++r)
            out.push_back(q.rowValue(r, 0).toString() + QLatin1Char('=') +
                          q.rowValue(r, 1).toString());
        return out;
    }

    db::UpdateSql upd;
    db::Query q;
};

using V = std::vector<QString>;

} // namespace

TEST_F(DbCachedTest, PostsStayInTheCacheUntilApplied) {
    q.edit();
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("PARAFUSO M8"));
    q.post();
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(q.updateStatus(), db::UpdateStatus::Modified);
    EXPECT_EQ(table()[0], QStringLiteral("1=PARAFUSO"));
}

TEST_F(DbCachedTest, ApplyRunsEachChangeWithOldValuesInTheCallersTransaction) {
    q.edit(); // first row: change its key too, so OLD_ matters
    q.fieldByName(QStringLiteral("codigo")).setAsFloat(11);
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("PARAFUSO M8"));
    q.post();
    q.next();
    q.remove(); // PORCA
    q.append();
    q.fieldByName(QStringLiteral("codigo")).setAsFloat(4);
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("PINO"));
    q.post();

    db::StatementRecorder rec;
    database->startTransaction();
    q.applyUpdates();
    EXPECT_TRUE(database->inTransaction());
    database->commit();
    q.commitUpdates();
    EXPECT_FALSE(q.updatesPending());

    ASSERT_EQ(rec.statements().size(), 3u);
    EXPECT_EQ(rec.texts()[0], upd.modifySql().text());
    const db::BoundParams& mod = rec.statements()[0].params;
    ASSERT_EQ(mod.size(), 4u);
    EXPECT_EQ(mod[0].name, QStringLiteral("CODIGO"));
    EXPECT_EQ(mod[0].value.toDouble(), 11.0);
    EXPECT_EQ(mod[3].name, QStringLiteral("OLD_CODIGO"));
    EXPECT_EQ(mod[3].value.toDouble(), 1.0);
    EXPECT_EQ(rec.texts()[1], upd.deleteSql().text());
    EXPECT_EQ(rec.statements()[1].params[0].value.toDouble(), 2.0);
    EXPECT_EQ(rec.texts()[2], QStringLiteral("insert into material (codigo, nome, preco)\n"
                                             "values (:codigo, :nome, :preco)"));
    EXPECT_FALSE(rec.statements()[2].params[2].value.isValid()); // preco never set: NULL
    EXPECT_EQ(table(), (V{"3=ARRUELA", "4=PINO", "11=PARAFUSO M8"}));
}

TEST_F(DbCachedTest, AFailedApplyLeavesDatabaseAndCacheAsTheyWere) {
    q.edit();
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("NOVO NOME"));
    q.post();
    q.append();
    q.fieldByName(QStringLiteral("codigo")).setAsFloat(3); // duplicate key: the insert fails
    q.post();
    database->startTransaction();
    EXPECT_EQ(errorOf([&] { q.applyUpdates(); }), "UNIQUE constraint failed: material.codigo");
    // The first statement was undone with the failure, even before the caller rolls back.
    EXPECT_EQ(table()[0], QStringLiteral("1=PARAFUSO"));
    database->rollback();
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(rows(), (V{"1=NOVO NOME", "2=PORCA", "3=ARRUELA", "3="}));

    // Corrected, the same cache applies.
    q.last();
    q.edit();
    q.fieldByName(QStringLiteral("codigo")).setAsFloat(5);
    q.post();
    database->startTransaction();
    q.applyUpdates();
    database->commit();
    q.commitUpdates();
    EXPECT_EQ(table(), (V{"1=NOVO NOME", "2=PORCA", "3=ARRUELA", "5="}));
}

TEST_F(DbCachedTest, ApplyWithNothingPendingRunsNoStatement) {
    db::StatementRecorder rec;
    q.applyUpdates();
    q.edit(); // an edit that wrote nothing is no change
    q.applyUpdates();
    EXPECT_TRUE(rec.statements().empty());
}

TEST_F(DbCachedTest, AModifyThatReachesNoRowFails) {
    q.edit();
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("X"));
    q.post();
    conn->execute(QStringLiteral("delete from material where codigo = 1")); // another user
    EXPECT_EQ(errorOf([&] { q.applyUpdates(); }),
              "Q_Material: Update failed: the record was changed or deleted by another user");
    EXPECT_TRUE(q.updatesPending());
}

TEST_F(DbCachedTest, CancelUpdatesGivesEveryRowItsValuesBack) {
    const V before = rows();
    q.edit();
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("A"));
    q.post();
    q.next();
    q.edit();
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("B"));
    q.post();
    q.remove(); // the modified PORCA is deleted
    q.first();
    q.insert();
    q.fieldByName(QStringLiteral("codigo")).setAsFloat(0);
    q.post();
    q.last();
    q.remove(); // ARRUELA
    q.first();
    q.next();
    q.edit(); // an unposted edit goes too
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("C"));
    EXPECT_EQ(rows(), (V{"0=", "1=C"}));
    q.cancelUpdates();
    EXPECT_EQ(q.state(), db::DatasetState::Browse);
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(rows(), before);
    db::StatementRecorder rec;
    q.applyUpdates();
    EXPECT_TRUE(rec.statements().empty());
}

TEST_F(DbCachedTest, AnExceptionInBeforePostLeavesTheRecordInItsState) {
    struct Abort {};
    q.events.beforePost = [](db::Query& d) {
        if (d.fieldByName(QStringLiteral("nome")).asString().isEmpty())
            throw Abort{};
    };
    q.insert();
    q.fieldByName(QStringLiteral("codigo")).setAsFloat(9);
    EXPECT_THROW(q.post(), Abort);
    EXPECT_EQ(q.state(), db::DatasetState::Insert);
    EXPECT_EQ(q.fieldByName(QStringLiteral("codigo")).asFloat(), 9.0);
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("OK"));
    q.post();
    EXPECT_EQ(q.state(), db::DatasetState::Browse);

    q.next();
    q.edit();
    q.fieldByName(QStringLiteral("nome")).clear();
    EXPECT_THROW(q.post(), Abort);
    EXPECT_EQ(q.state(), db::DatasetState::Edit);
    EXPECT_TRUE(q.modified());
}

TEST_F(DbCachedTest, OldAndNewValues) {
    db::Field& nome = q.fieldByName(QStringLiteral("nome"));
    q.edit();
    nome.setAsString(QStringLiteral("NOVO"));
    EXPECT_EQ(nome.oldValue(), QVariant(QStringLiteral("PARAFUSO")));
    EXPECT_EQ(nome.newValue(), QVariant(QStringLiteral("NOVO")));
    q.post();
    q.edit(); // still the stored value until the cache is committed
    EXPECT_EQ(nome.oldValue(), QVariant(QStringLiteral("PARAFUSO")));
    q.cancel();
    q.insert();
    EXPECT_FALSE(nome.oldValue().isValid());
    q.cancel();
    EXPECT_EQ(q.fetchedRowCount(), 3);
}

TEST_F(DbTest, BlobModifiedFlagAndReadOnlyQueries) {
    db::Query q;
    q.setCachedUpdates(true);
    q.sql().add(QStringLiteral("select codigo, foto from material where codigo = 1"));
    q.open();
    db::Field& foto = q.fieldByName(QStringLiteral("foto"));
    EXPECT_FALSE(foto.blobModified());
    q.edit();
    foto.setAsBytes(QByteArray("png"));
    EXPECT_TRUE(foto.blobModified());
    q.post();
    EXPECT_FALSE(foto.blobModified());

    db::Query ro;
    ro.sql().add(QStringLiteral("select codigo from material"));
    ro.open();
    EXPECT_EQ(errorOf([&] { ro.edit(); }), "Cannot modify a read-only dataset");
    EXPECT_EQ(errorOf([&] { ro.field(0).setAsFloat(1); }), "Dataset not in edit or insert mode");
}

TEST_F(DbTest, WithoutCachedUpdatesTheUpdateObjectWritesAtPost) {
    db::UpdateSql upd;
    upd.modifySql().add(
        QStringLiteral("update material set nome = :nome where codigo = :old_codigo"));
    upd.deleteSql().add(QStringLiteral("delete from material where codigo = :old_codigo"));
    db::Query q;
    q.setUpdateObject(&upd);
    q.sql().add(QStringLiteral("select codigo, nome from material order by codigo"));
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("DIRETO"));
    q.post();
    EXPECT_EQ(
        scalar(*conn, QStringLiteral("select nome from material where codigo = 1")).toString(),
        QStringLiteral("DIRETO"));
    EXPECT_FALSE(q.updatesPending());
    q.remove();
    EXPECT_EQ(scalar(*conn, QStringLiteral("select count(*) from material")).toLongLong(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("codigo")).asFloat(), 2.0);
    EXPECT_EQ(errorOf([&] {
                  q.insert();
                  q.post();
              }),
              "The update object has no insert statement");
    EXPECT_EQ(q.state(), db::DatasetState::Insert);
}
