// Renders each plain base form and a grid to PNG files on the offscreen platform, so the
// look of the forms (fonts, spacing, colours) can be checked by eye.
// Usage: ui_gallery [output directory]   (default: ./gallery)

#include "controls/NumEdit.h"
#include "forms/C_Form.h"
#include "forms/C_Form5.h"
#include "forms/C_Global_Form.h"
#include "forms/C_Global_Form5.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteConnection.h"
#include "platform/sql/Translator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Grids.h"

#include <QApplication>
#include <QDir>
#include <QLocale>

#include <cstdio>

namespace {

// Shows the form, grabs it into <name>.png and hides it again. A file that cannot be written is
// reported on stderr and the run goes on with the next form; a written one has its path printed on
// stdout.
void save(QWidget* form, const QDir& dir, const QString& name) {
    form->show();
    // The form is made active and its pending events are run before the grab, so that the picture
    // shows an active window with its layout done.
    QApplication::setActiveWindow(form);
    ui::Application::processMessages();
    const QString path = dir.filePath(name + ".png");
    if (!form->grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
    form->hide();
}

// Labels and edits as a descendant form places them.
void addFields(ui::Form* form, int top) {
    // Each label sits 4 pixels below the top of its edit so that the texts line up. With top = 50
    // the first row has its edit at 50 and label at 54, the second 80 and 84, and the memo runs
    // from 112 to 162.
    auto* label = new ui::Label(form, "Label1");
    label->setCaption("&Material");
    label->move(12, top + 4);
    auto* num = new TNumEdit(form, "NumEdit1");
    num->setGeometry(80, top, 90, 21);
    // The first edit is set up like a code, with no decimals and no thousands separator. NumEdit2
    // below keeps the control's defaults, with a value long enough to show what they do with
    // thousands and decimals.
    num->SetDecimals(0);
    num->SetShowSeparator(false);
    num->SetValue(1234);
    label->setFocusControl(num);
    auto* name = new ui::Label(form, "Label15");
    name->setCaption("PARAFUSO SEXTAVADO 1/2\"");
    name->move(180, top + 4);
    ui::setFontBold(name);
    ui::setFontColor(name, QColor(0, 0, 128));
    auto* qty = new ui::Label(form, "Label2");
    qty->setCaption("Quantidade");
    qty->move(12, top + 34);
    auto* value = new TNumEdit(form, "NumEdit2");
    value->setGeometry(80, top + 30, 90, 21);
    value->SetValue(1234567.891);
    auto* memo = new ui::Memo(form, "Memo1");
    memo->setGeometry(12, top + 62, 300, 50);
    memo->setLines({"Observações da requisição", "segunda linha"});
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication is constructed, which reads the variable to choose its
    // platform; a value already set is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before any form exists, so that whatever formats numbers by the default locale does it
    // the Brazilian way from the start.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery"));
    // Creates the directory itself with any missing parents; saving a picture does not create
    // directories.
    dir.mkpath(".");

    auto* global = ui::Form::create<TF_Global_Form>(nullptr);
    auto* sair = new ui::ToolButton(global->ToolBar1, "Toolbutton1");
    sair->setCaption("&Sair");
    sair->setHint("Sair do programa");
    auto* divider = new ui::ToolButton(global->ToolBar1, "ToolButton2");
    divider->setStyle(ui::ToolButton::Style::Divider);
    auto* print = new ui::ToolButton(global->ToolBar1, "ToolButton3");
    print->setCaption("&Imprime");
    // The divider is left out of the loop because it has no caption to style.
    for (auto* b : {sair, print}) {
        ui::setFontBold(b);
        ui::setFontColor(b, QColor(0, 0, 128));
    }
    save(global, dir, "TF_Global_Form");

    auto* global5 = ui::Form::create<TF_Global_Form5>(nullptr);
    save(global5, dir, "TF_Global_Form5");

    auto* single = ui::Form::create<TF_Single_Form>(nullptr);
    single->setCaption("Consulta de Estoque");
    addFields(single, 50);
    save(single, dir, "TF_Single_Form");

    auto* single5 = ui::Form::create<TF_Single_Form5>(nullptr);
    single5->setCaption("Inconsistências Contábeis");
    addFields(single5, 60);
    save(single5, dir, "TF_Single_Form5");

    // A grid over a small table, with a cell-drawing callback colouring rows.
    auto conn = db::Connection::open("sqlite::memory:");
    // The cast is to a reference, so a connection of another kind would end the run with
    // std::bad_cast instead of giving a null pointer.
    auto& lite = dynamic_cast<db::SqliteConnection&>(*conn);
    lite.executeNative("create table REQ (ANO integer, NUMERO integer, DOCUMENTO text, "
                       "ATENDIDA integer, VALOR real)");
    // ATENDIDA takes the values 1, 0 and null so that both colours of the drawing callback below
    // appear: 101 and 98 carry 1 and come out blue, 102 carries 0 and comes out red.
    lite.executeNative("insert into REQ values (2026, 101, 'NF 1234', 1, 1234.5), "
                       "(2026, 102, 'OS 77', 0, 10), (2026, 103, 'Manutenção', null, 98765.25), "
                       "(2025, 98, 'Ajuste', 1, 0.5)");
    auto cat = std::make_shared<sql::Catalogue>();
    // The catalogue must match the table created above. It lists REQ under the schema GALERIA, and
    // the search path names that schema so that the query can say plain REQ. Integer and real
    // columns are both described as NUMBER, text as VARCHAR2.
    cat->tables = {{"GALERIA.REQ", "REQ"}};
    cat->searchPath = {"GALERIA"};
    cat->columns["GALERIA.REQ"] = {{"ANO", "NUMBER"},
                                   {"NUMERO", "NUMBER"},
                                   {"DOCUMENTO", "VARCHAR2"},
                                   {"ATENDIDA", "NUMBER"},
                                   {"VALOR", "NUMBER"}};
    conn->setCatalogue(cat);
    db::Database database;
    // The database gets a plain pointer; `conn` keeps the ownership and, being declared earlier,
    // outlives it.
    database.adopt(conn.get());
    {
        // The query and its data source live in this inner block so that they are gone before
        // database.drop().
        db::Query q;
        q.sql().add("select ANO, NUMERO, DOCUMENTO, ATENDIDA, VALOR from REQ");
        auto* gridForm = ui::Form::create<TF_Single_Form>(nullptr);
        gridForm->setCaption("Saída de Materiais");
        gridForm->resize(520, 260);
        ui::DataSource ds(gridForm, "DS_Requisicao", &q);
        auto* grid = new ui::DBGrid(gridForm, "DBGrid1");
        grid->setDataSource(&ds);
        ui::setAlign(grid, ui::Align::Client);
        // Both grids use this list. ATENDIDA is not in it, though the query selects it: it gets no
        // column, but the drawing callback reads it from the row.
        const std::tuple<const char*, const char*, int> cols[] = {{"ANO", "Ano", 50},
                                                                  {"NUMERO", "Requisição", 80},
                                                                  {"DOCUMENTO", "Documento", 140},
                                                                  {"VALOR", "Valor", 110}};
        for (const auto& [field, title, width] : cols) {
            auto* c = grid->addColumn(field, title, width);
            c->titleAlignment = Qt::AlignCenter;
        }
        // Columns count from 0, so 3 is VALOR.
        grid->column(3)->alignment = Qt::AlignRight | Qt::AlignVCenter;
        grid->setTitleBold(true);
        // The cell that is both selected and focused keeps its own font colour. For the others the
        // colour has to be set before defaultDraw(), which does the painting.
        grid->onDrawColumnCell = [](QObject*, ui::DrawCellArgs& cell) {
            if (!(cell.selected && cell.focused))
                cell.fontColor = cell.value("ATENDIDA").toInt() == 1 ? Qt::blue : Qt::red;
            cell.defaultDraw();
        };
        q.open();
        q.fieldByName("VALOR").setDisplayFormat("###,##0.00");
        // The display format was set after the query was opened, so the cells are painted again
        // with it.
        grid->viewport()->update();
        save(gridForm, dir, "DBGrid");

        // The grid suite's banded view with a footer counting the rows.
        auto* viewForm = ui::Form::create<TF_Single_Form5>(nullptr);
        viewForm->setCaption("Inconsistências Contábeis");
        viewForm->resize(520, 260);
        auto* view = new ui::BandedTableView(viewForm, "cxGrid1DBTableView1");
        // The second view hangs on the same data source, so it shows the rows of the query that is
        // already open.
        view->setDataSource(&ds);
        ui::setAlign(view, ui::Align::Client);
        const int key = view->addBand("Requisição");
        const int data = view->addBand("Dados");
        for (const auto& [field, title, width] : cols) {
            auto* c = view->addColumn(field, title, width);
            c->titleAlignment = Qt::AlignCenter;
            // addBand() gave the numbers stored here. The QString makes the comparison one of
            // text, not of pointers: ANO and NUMERO go under "Requisição", DOCUMENTO and VALOR
            // under "Dados".
            c->band = QString(field) == "ANO" || QString(field) == "NUMERO" ? key : data;
        }
        view->column(3)->alignment = Qt::AlignRight | Qt::AlignVCenter;
        // The count of rows takes the place of ",0" after the label; the four rows here give
        // "Total:4".
        view->addFooterCount("ANO", "Total:,0");
        save(viewForm, dir, "BandedTableView");
        // Closed while the data source and both views still exist, and before the connection is
        // dropped below.
        q.close();
    }
    database.drop();
    return 0;
}
