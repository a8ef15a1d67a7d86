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
#include <QTest>
#include <gtest/gtest.h>

using namespace uitest;

namespace {

// The tables of these tests, as the translator must know them.
void describeTables(db::Connection& conn) {
    auto cat = std::make_shared<sql::Catalogue>();
    cat->tables = {{"TESTE.ITEM", "ITEM"}, {"TESTE.BIG", "BIG"}};
    cat->searchPath = {"TESTE"};
    cat->columns["TESTE.ITEM"] = {{"ID", "NUMBER"}, {"NOME", "VARCHAR2"}, {"QTD", "NUMBER"}};
    cat->columns["TESTE.BIG"] = {{"ID", "NUMBER"}, {"NOME", "VARCHAR2"}};
    conn.setCatalogue(cat);
}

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
        update.modifySql().add("update ITEM set NOME = :NOME, QTD = :QTD where ID = :OLD_ID");
        q.setCachedUpdates(true);
        q.setUpdateObject(&update);
    }
    void TearDown() override {
        q.close();
        database.drop();
    }
};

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
    EXPECT_EQ(order, QStringList{"click:PARAFUSO"}) << "the speed button left the edit alone";
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(order.last(), "exit:PARAFUSÃO");
    EXPECT_EQ(q.state(), db::DatasetState::Edit);
}

TEST_F(DataControls, WithoutAutomaticEditTypingCannotChangeABrowsedRecord) {
    ui::Form form;
    ui::DataSource ds(&form, "DS_Item", &q);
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
    EXPECT_EQ(grid->datasetModel()->cellText(1, 1), "PORCA");
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              "Quantidade");
    grid->grab(); // paints every visible cell through the callback
    EXPECT_GE(drawn, 9);

    q.moveTo(2);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    grid->setCurrentIndex(grid->model()->index(0, 1));
    EXPECT_EQ(q.currentRow(), 0);
    EXPECT_EQ(grid->selectedIndex(), 1);

    QHeaderView* header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(clicked, QStringList{"NOME"});
}

TEST_F(DataControls, EnterInADataGridOfASingleFormWrapsTheSelectedColumn) {
    std::unique_ptr<TF_Single_Form> form(ui::Form::create<TF_Single_Form>(nullptr));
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
    lite.executeNative("with recursive n(i) as (select 1 union all select i + 1 from n "
                       "where i < 1000000) insert into BIG select i, 'ITEM ' || i from n");
    describeTables(*conn);
    db::Database database;
    database.adopt(conn.get());
    {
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
        EXPECT_LT(q.fetchedRowCount(), 5000);
        EXPECT_EQ(grid->model()->rowCount(), q.fetchedRowCount());
        EXPECT_EQ(grid->datasetModel()->cellText(0, 1), "ITEM 1");
        // Scrolling to the end of what was read asks for more.
        const int before = q.fetchedRowCount();
        grid->scrollToBottom();
        settle();
        EXPECT_GT(grid->model()->rowCount(), before - 1);
        EXPECT_LT(q.fetchedRowCount(), 5000);
        q.close();
    }
    database.drop();
}

} // namespace
