// Data-aware edits and grids over a real in-memory SQLite database.

#include "forms/C_Form.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteConnection.h"
#include "platform/sql/Translator.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Grids.h"
#include "tests/support/UiTestSupport.h"

#include <QHeaderView>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

using namespace uitest;

namespace {

// The tables of these tests, as the translator must know them.
void describeTables(db::Connection& conn) {
    // One catalogue serves all the tests, though each creates only the tables it uses: ITEM comes
    // from SetUp, BIG from the LazyGrid test and DOC from the date test. A column added to one of
    // those tables has to be added here as well.
    auto cat = std::make_shared<sql::Catalogue>();
    cat->tables = {{"TESTE.ITEM", "ITEM"}, {"TESTE.BIG", "BIG"}, {"TESTE.DOC", "DOC"}};
    // Lets the queries name the tables without the schema under which they are listed.
    cat->searchPath = {"TESTE"};
    cat->columns["TESTE.ITEM"] = {{"ID", "NUMBER"}, {"NOME", "VARCHAR2"}, {"QTD", "NUMBER"}};
    cat->columns["TESTE.BIG"] = {{"ID", "NUMBER"}, {"NOME", "VARCHAR2"}};
    cat->columns["TESTE.DOC"] = {{"ID", "NUMBER"}, {"DATA", "DATE"}};
    conn.setCatalogue(cat);
}

// Gives each test a fresh in-memory database with three items and a query `q` over them, left
// closed so that the test can attach its controls first. The order of the members matters: they
// are destroyed from the last up, so `q` goes before the update object it points to, and the
// connection goes last.
struct DataControls : ::testing::Test {
    std::unique_ptr<db::Connection> conn = db::Connection::open("sqlite::memory:");
    db::Database database;
    db::UpdateSql update;
    db::Query q;

    void SetUp() override {
        auto& lite = dynamic_cast<db::SqliteConnection&>(*conn);
        lite.executeNative("create table ITEM (ID integer primary key, NOME text, QTD real)");
        lite.executeNative("insert into ITEM values (1, 'PARAFUSO', 10), (2, 'PORCA', 20), "
                           "(3, 'ARRUELA', 30)");
        describeTables(*conn);
        database.adopt(conn.get());
        q.sql().add("select ID, NOME, QTD from ITEM order by ID");
        // :OLD_ID stands for the key as it was read, so the row is still found if ID itself was
        // edited. With cached updates the edits stay in the query, and the tests here look at them
        // there and not in the table.
        update.modifySql().add("update ITEM set NOME = :NOME, QTD = :QTD where ID = :OLD_ID");
        q.setCachedUpdates(true);
        q.setUpdateObject(&update);
    }
    // Also runs for tests that never opened `q` or have closed it themselves. The query is closed
    // before the connection is taken away from the database.
    void TearDown() override {
        q.close();
        database.drop();
    }
    db::SqliteConnection& lite() { return dynamic_cast<db::SqliteConnection&>(*conn); }
};

// A speed button takes no focus, so clicking it does not make the edit write its text, and its
// handler still sees the old value. Only Tab leaves the edit, which writes the field first and
// then runs onExit.
TEST_F(DataControls, EditWritesItsFieldOnLeavingThenRunsItsExitHandlerButNotForASpeedButton) {
    ui::Form form;
    form.resize(300, 150);
    ui::DataSource ds(&form, "DS_Item", &q);
    auto* nome = new ui::DBEdit(&form, "DBEdit1");
    nome->setGeometry(10, 40, 120, 22);
    nome->setDataSource(&ds);
    nome->setDataField("NOME");
    auto* qtd = new ui::DBEdit(&form, "DBEdit2");
    qtd->setGeometry(10, 70, 120, 22);
    qtd->setDataSource(&ds);
    qtd->setDataField("QTD");
    auto* grava = new ui::SpeedButton(&form, "B_Grava");
    grava->setGeometry(10, 5, 70, 26);
    QStringList order;
    // Both handlers log the field's value, not the edit's text, so the entries show whether the
    // write had already happened when they ran.
    nome->onExit = [&](QObject*) { order << "exit:" + q.fieldByName("NOME").asString(); };
    grava->onClick = [&](QObject*) { order << "click:" + q.fieldByName("NOME").asString(); };
    q.open();
    showActive(&form);
    nome->setFocus();
    settle();
    EXPECT_EQ(nome->text(), "PARAFUSO");
    nome->selectAll();
    typeText("PARAFUSÃO");
    click(grava);
    // Compares the whole list, so an exit entry caused by the click would fail here too.
    EXPECT_EQ(order, QStringList{"click:PARAFUSO"}) << "the speed button left the edit alone";
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(order.last(), "exit:PARAFUSÃO");
    // Leaving the edit writes the field but does not post the record.
    EXPECT_EQ(q.state(), db::DatasetState::Edit);
}

TEST_F(DataControls, WithoutAutomaticEditTypingCannotChangeABrowsedRecord) {
    ui::Form form;
    ui::DataSource ds(&form, "DS_Item", &q);
    // With automatic edit off, a key press does not put the dataset into edit state, so the "X"
    // typed below is refused and the text stays as it was.
    ds.setAutoEdit(false);
    auto* nome = new ui::DBEdit(&form, "DBEdit1");
    nome->setDataSource(&ds);
    nome->setDataField("NOME");
    q.open();
    showActive(&form);
    nome->setFocus();
    settle();
    typeText("X");
    EXPECT_EQ(nome->text(), "PARAFUSO");
    EXPECT_EQ(q.state(), db::DatasetState::Browse);
}

TEST_F(DataControls, GridShowsColumnsFollowsTheDatasetAndReportsTitleClicks) {
    ui::Form form;
    form.resize(400, 200);
    ui::DataSource ds(&form, "DS_Item", &q);
    auto* grid = new ui::DBGrid(&form, "DBGrid1");
    grid->setGeometry(0, 0, 400, 200);
    grid->setDataSource(&ds);
    grid->addColumn("ID", "Código", 60);
    grid->addColumn("NOME", "Nome", 120);
    auto* qtd = grid->addColumn("QTD", "Quantidade", 80);
    qtd->alignment = Qt::AlignRight | Qt::AlignVCenter;
    QStringList clicked;
    grid->onTitleClick = [&](ui::GridColumn* c) { clicked << c->fieldName; };
    int drawn = 0;
    grid->onDrawColumnCell = [&](QObject*, ui::DrawCellArgs& cell) {
        ++drawn;
        if (cell.value("QTD").toDouble() > 15)
            cell.fontColor = Qt::red;
        cell.defaultDraw();
    };
    q.open();
    showActive(&form);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    // Row and column both count from 0: the second row by ID is item 2, and column 1 is NOME.
    EXPECT_EQ(grid->datasetModel()->cellText(1, 1), "PORCA");
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              "Quantidade");
    grid->grab(); // paints every visible cell through the callback
    // Three rows by three columns make nine cells. The count may be higher, since showing the form
    // can already have painted some.
    EXPECT_GE(drawn, 9);

    // The position is followed both ways: moving the dataset moves the grid's current row, and
    // choosing a cell in the grid moves the dataset. The cell in row 0, column 1 also makes 1 the
    // selected column.
    q.moveTo(2);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    grid->setCurrentIndex(grid->model()->index(0, 1));
    EXPECT_EQ(q.currentRow(), 0);
    EXPECT_EQ(grid->selectedIndex(), 1);

    QHeaderView* header = grid->horizontalHeader();
    // Header clicks are received by its viewport. The point lies 5 pixels inside the left edge of
    // section 1, and the handler gets the column, whose field name is NOME while its title is
    // "Nome".
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(clicked, QStringList{"NOME"});
}

// Uses TF_Single_Form where the other grid tests use a plain ui::Form. Enter moves the selected
// column on by one and wraps after the last: from 2 to 0, then from 0 to 1.
TEST_F(DataControls, EnterInADataGridOfASingleFormWrapsTheSelectedColumn) {
    std::unique_ptr<TF_Single_Form> form(ui::Form::create<TF_Single_Form>(nullptr));
    // Declared after the form, so it is destroyed before the form it was given.
    ui::DataSource ds(form.get(), "DS_Item", &q);
    auto* grid = new ui::DBGrid(form.get(), "DBGrid1");
    grid->setGeometry(0, 50, 400, 150);
    grid->setDataSource(&ds);
    for (const char* f : {"ID", "NOME", "QTD"})
        grid->addColumn(f);
    q.open();
    showActive(form.get());
    grid->setFocus();
    grid->setSelectedIndex(2);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), 0);
    EXPECT_EQ(focused(), grid) << "the key reaches the grid, the focus stays";
    pressKey(Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), 1);
}

TEST(LazyGrid, AMillionRowQueryOpensWithoutReadingItAll) {
    auto conn = db::Connection::open("sqlite::memory:");
    auto& lite = dynamic_cast<db::SqliteConnection&>(*conn);
    lite.executeNative("create table BIG (ID integer primary key, NOME text)");
    // The recursion starts at 1 and adds one while i is below 1000000, so the last row is exactly
    // 1000000.
    lite.executeNative("with recursive n(i) as (select 1 union all select i + 1 from n "
                       "where i < 1000000) insert into BIG select i, 'ITEM ' || i from n");
    describeTables(*conn);
    db::Database database;
    database.adopt(conn.get());
    {
        // The block ends the query, data source and form before the connection is dropped.
        db::Query q;
        q.sql().add("select ID, NOME from BIG order by ID");
        ui::Form form;
        form.resize(300, 200);
        ui::DataSource ds(&form, "DS_Big", &q);
        auto* grid = new ui::DBGrid(&form, "DBGrid1");
        grid->setGeometry(0, 0, 300, 200);
        grid->setDataSource(&ds);
        q.open();
        showActive(&form);
        EXPECT_TRUE(q.canFetchMore());
        // 5000 is a loose ceiling: the test does not depend on how many rows are read at a time,
        // only on its being far from a million.
        EXPECT_LT(q.fetchedRowCount(), 5000);
        // The grid counts the rows fetched so far, not those the query could give.
        EXPECT_EQ(grid->model()->rowCount(), q.fetchedRowCount());
        EXPECT_EQ(grid->datasetModel()->cellText(0, 1), "ITEM 1");
        // Scrolling to the end of what was read asks for more.
        const int before = q.fetchedRowCount();
        grid->scrollToBottom();
        settle();
        // The scroll must not lose rows: the count has to be at least `before`. The next check
        // keeps the total under the same ceiling.
        EXPECT_GT(grid->model()->rowCount(), before - 1);
        EXPECT_LT(q.fetchedRowCount(), 5000);
        q.close();
    }
    database.drop();
}

} // namespace

namespace {

// Goes through three ways of leaving the date edit: with a date that does not exist, with a valid
// one and with nothing in it. The digits are typed without separators, which the edit supplies, so
// "31022026" is reported as 31/02/2026.
TEST_F(DataControls, DateEditWritesTheDateEmptyAsNullAndRefusesADateThatDoesNotExist) {
    lite().executeNative("create table DOC (ID integer primary key, DATA date)");
    lite().executeNative("insert into DOC values (1, '2026-03-01 00:00:00')");
    db::Query docs;
    // This test has its own query and update object, and closes the query itself, because TearDown
    // knows only `q`.
    docs.sql().add("select ID, DATA from DOC");
    db::UpdateSql upd;
    upd.modifySql().add("update DOC set DATA = :DATA where ID = :OLD_ID");
    docs.setCachedUpdates(true);
    docs.setUpdateObject(&upd);
    // Nothing is scripted, since a message with only an OK button needs no answer; the object is
    // here to record the text.
    ScriptedDialogs dialogs;
    ui::Form form;
    ui::DataSource ds(&form, "DS_Doc", &docs);
    auto* date = new ui::DBDateEdit(&form, "DBDateEdit1");
    date->setGeometry(10, 10, 100, 22);
    date->setDataSource(&ds);
    date->setDataField("DATA");
    auto* other = new ui::Edit(&form, "Edit1");
    other->setGeometry(10, 40, 100, 22);
    docs.open();
    showActive(&form);
    date->setFocus();
    settle();
    EXPECT_EQ(date->text(), "01/03/2026");
    date->selectAll();
    typeText("31022026");
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(focused(), date) << "an impossible date keeps the focus";
    // An ASSERT, because the next line reads the first message and must not run when there is
    // none.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "'31/02/2026' não é uma data válida");
    // The edit still has the focus with the refused text in it, so selecting all makes the new
    // date replace it.
    date->selectAll();
    typeText("15082026");
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(docs.fieldByName("DATA").asDateTime(), QDateTime(QDate(2026, 8, 15), QTime(0, 0)));
    date->setFocus();
    settle();
    date->selectAll();
    pressKey(Qt::Key_Delete);
    pressKey(Qt::Key_Tab);
    // An emptied edit writes null to the field, not some zero date.
    EXPECT_TRUE(docs.fieldByName("DATA").isNull());
    docs.close();
}

TEST_F(DataControls, LookupComboListsTheListDatasetAndMovesItToTheChosenKey) {
    db::Query list;
    // Sorted by name, the list is ARRUELA (3), PARAFUSO (1), PORCA (2), so key 2 is the entry at
    // index 2.
    list.sql().add("select ID, NOME from ITEM order by NOME");
    ui::Form form;
    ui::DataSource listSource(&form, "DS_Lista", &list);
    auto* combo = new ui::DBLookupComboBox(&form, "Combo_Empresa");
    combo->setKeyField("ID");
    combo->setListField("NOME");
    combo->setListSource(&listSource);
    int clicks = 0;
    combo->onClick = [&](QObject*) { ++clicks; };
    list.open();
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "ARRUELA");
    // The key is given as a double although the column is an integer one: keys are matched by
    // value. Setting it also moves the list dataset to that row, as the check on NOME shows.
    combo->setKeyValue(2.0);
    EXPECT_EQ(combo->currentText(), "PORCA");
    EXPECT_EQ(list.fieldByName("NOME").asString(), "PORCA");
    combo->setKeyValue(99);
    EXPECT_EQ(combo->currentIndex(), -1) << "a key no row has shows no entry";
    EXPECT_EQ(clicks, 0) << "setting the key is no user choice";
    // Qt sends activated() for a choice by the user and not for a change made in code, so emitting
    // it plays the user's part.
    emit combo->activated(2); // the user picks the third entry, "PORCA"
    EXPECT_EQ(combo->keyValue().toDouble(), 2.0);
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(clicks, 1);
    list.close();
}

TEST_F(DataControls, LabelAndTableViewFooterFollowTheDataset) {
    // Keeps the default locale as it is now, so it must be made before the next line. The default
    // belongs to the whole process and is put back at the end for the tests that follow.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    ui::Form form;
    form.resize(400, 200);
    ui::DataSource ds(&form, "DS_Item", &q);
    auto* text = new ui::DBText(&form, "DBText1");
    text->setDataSource(&ds);
    text->setDataField("QTD");
    auto* view = new ui::GridTableView(&form, "cxGrid1DBTableView1");
    view->setGeometry(0, 30, 400, 170);
    view->setDataSource(&ds);
    view->addColumn("ID", "Empresa");
    view->addFooterCount("ID", "Total:,0");
    q.open();
    q.fieldByName("QTD").setDisplayFormat("0.00");
    q.moveTo(1);
    // Row 1 is PORCA with 20; the format "0.00" gives two decimals and the Brazilian locale the
    // comma.
    EXPECT_EQ(text->text(), "20,00");
    EXPECT_EQ(view->footerText("ID"), "Total:3");
    // Closing the dataset must reach both controls: the label goes empty and the footer counts 0.
    q.close();
    EXPECT_EQ(text->text(), "");
    EXPECT_EQ(view->footerText("ID"), "Total:0");
    QLocale::setDefault(saved);
}

} // namespace

namespace {

// A field error found when code calls leaveActiveControl() is thrown to the caller instead of
// being shown. The edit then keeps the focus, the field keeps its 10 and onExit does not run.
TEST_F(DataControls, LeavingTheActiveControlInCodeHandsTheFieldErrorToTheCaller) {
    ScriptedDialogs dialogs;
    ui::Form form;
    ui::DataSource ds(&form, "DS_Item", &q);
    auto* qtd = new ui::DBEdit(&form, "DBEdit2");
    qtd->setDataSource(&ds);
    qtd->setDataField("QTD");
    int exits = 0;
    qtd->onExit = [&](QObject*) { ++exits; };
    q.open();
    showActive(&form);
    qtd->setFocus();
    settle();
    qtd->setText("abc"); // as a paste puts it there: typing refuses letters
    EXPECT_ANY_THROW(form.leaveActiveControl());
    EXPECT_EQ(focused(), qtd) << "the edit keeps the focus";
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(dialogs.messages().empty()) << "the caller decides what to show";
    EXPECT_DOUBLE_EQ(q.fieldByName("QTD").asFloat(), 10);
    const QLocale saved;
    // Needed for "12,5" to be typed and read with a decimal comma; the old default returns as soon
    // as the field is written.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    qtd->selectAll();
    typeText("12,5");
    form.leaveActiveControl();
    QLocale::setDefault(saved);
    EXPECT_DOUBLE_EQ(q.fieldByName("QTD").asFloat(), 12.5);
    // Counts both attempts: the failed one did not run the handler, the good one ran it once.
    EXPECT_EQ(exits, 1);
}

TEST(FormLifetime, ReleaseFreesTheFormAfterItsHandlerReturns) {
    // The QPointer turns null when the form is deleted, so the checks can ask about it without
    // touching freed memory.
    QPointer<ui::Form> form = new ui::Form();
    bool destroyed = false;
    form->onDestroy = [&](QObject*) { destroyed = true; };
    auto* button = new ui::SpeedButton(form, "B_Sair");
    button->onClick = [&](QObject*) {
        form->release();
        EXPECT_FALSE(destroyed) << "still alive inside its own handler";
    };
    button->click();
    // No events have run since the click, so the form still exists after the handler has returned.
    // settle() then runs the pending release, which calls onDestroy and frees the form.
    EXPECT_TRUE(form);
    settle();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(form);
}

} // namespace
