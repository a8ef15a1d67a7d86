// The report engine on its printed output: a real in-memory dataset, rendered to PDF and
// read back with pdftotext.

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/StatementObserver.h"
#include "platform/report/FileTypesByName.h"
#include "platform/report/Report.h"
#include "platform/sql/Translator.h"
#include "tests/support/PdfText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A report with one band of each kind over a three-column table in an in-memory SQLite database.
// SetUp leaves the table empty and the query closed: a test inserts its rows, opens q and then
// prints. The report keeps pointers to q, and the database uses conn without owning it, so the
// members are declared in the order that destroys the report first and the connection last.
struct ReportEngine : ::testing::Test {
    std::unique_ptr<db::Connection> conn = db::Connection::open("sqlite::memory:");
    db::Database database;
    QLocale localeAnterior;
    db::Query q;
    report::Report r;

    void SetUp() override {
        localeAnterior = QLocale();
        // The number mask takes its separators from the default locale, so the expected texts hold
        // on any machine only with this one set. It is process-wide, hence the saved copy that
        // TearDown puts back.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        auto& lite = dynamic_cast<db::SqliteConnection&>(*conn);
        lite.executeNative("create table ITEM (ID integer primary key, NOME text, QTD real)");
        auto cat = std::make_shared<sql::Catalogue>();
        // The query names plain ITEM; the search path makes that TESTE.ITEM, and this entry leads
        // to the SQLite table.
        cat->tables = {{"TESTE.ITEM", "ITEM"}};
        cat->searchPath = {"TESTE"};
        cat->columns["TESTE.ITEM"] = {{"ID", "NUMBER"}, {"NOME", "VARCHAR2"}, {"QTD", "NUMBER"}};
        conn->setCatalogue(cat);
        database.adopt(conn.get());
        q.sql().add("select ID, NOME, QTD from ITEM order by ID");

        r.dataset = &q;
        auto* header = r.addBand("Cabecalho", report::BandKind::PageHeader, 40);
        header->addLabel("Titulo", "Lista de Itens", 0, 0)->font = report::reportFont(14);
        auto* columns = r.addBand("Colunas", report::BandKind::ColumnHeader, 20);
        columns->addLabel("TituloNome", "Nome", 60, 0);
        auto* detail = r.addBand("Detalhe", report::BandKind::Detail, 17);
        detail->addDataText("Id", &q, "ID", 0, 0, 50);
        detail->addDataText("Nome", &q, "NOME", 60, 0, 120);
        auto* qtd = detail->addDataText("Qtd", &q, "QTD", 300, 0, 100);
        qtd->alignment = Qt::AlignRight;
        // Grouped thousands and exactly three decimals: 2000.5 prints as 2.000,500 under the
        // locale set above.
        qtd->format = ",0.000";
        auto* summary = r.addBand("Resumo", report::BandKind::Summary, 20);
        summary->addLabel("Total", "Itens :", 300, 0);
        summary->addCount("Conta", 360, 0);
        auto* footer = r.addBand("Rodape", report::BandKind::PageFooter, 20);
        footer->addSysData("Pagina", report::SysData::Kind::PageNumber, 600, 0)->prefix =
            "Página: ";
    }
    void TearDown() override {
        // The query closes before its database lets go of the connection, and the connection
        // itself goes last, with the fixture.
        q.close();
        database.drop();
        QLocale::setDefault(localeAnterior);
    }
    // Inserts rows 1 to count; row i is named "ITEM i" and has quantity i * 1000 + 0.5, so row 2
    // holds 2000.5. The recursion starts from a fixed first row, so a count of 0 would still
    // insert one.
    void rows(int count) {
        dynamic_cast<db::SqliteConnection&>(*conn).executeNative(
            ("with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
             std::to_string(count) +
             ") insert into ITEM select i, 'ITEM ' || i, i * 1000 + 0.5 from n")
                .c_str());
    }
};

TEST_F(ReportEngine, AnEmptyDatasetPrintsNoPageUnlessAskedTo) {
    q.open();
    EXPECT_EQ(uitest::printToPdf(r).pages, 0);
    r.dataset = nullptr;
    EXPECT_EQ(uitest::printToPdf(r).pages, 0) << "no dataset at all";
    // Still without a dataset: the page then carries the header and a summary whose count is 0.
    r.printIfEmpty = true;
    const auto printed = uitest::printToPdf(r);
    ASSERT_EQ(printed.pages, 1);
    ASSERT_EQ(printed.texts.size(), 1);
    EXPECT_TRUE(printed.texts[0].contains("Lista de Itens"));
    EXPECT_TRUE(printed.texts[0].contains(QRegularExpression("Itens :\\s+0")));
}

TEST_F(ReportEngine, HeadersRepeatOnEveryPageAndTheCountFollowsTheLastRowOnly) {
    rows(120);
    q.open();
    // Moves off the first row, so the test shows both that printing starts from the top and that
    // it returns the cursor here.
    q.moveTo(4);
    const auto printed = uitest::printToPdf(r);
    // With a single page the checks on repeated headers would prove nothing.
    ASSERT_GT(printed.pages, 1);
    ASSERT_EQ(printed.texts.size(), printed.pages);
    long long lines = 0;
    for (int p = 0; p < printed.pages; ++p) {
        const QString& page = printed.texts[p];
        EXPECT_TRUE(page.contains("Lista de Itens")) << "page " << p + 1;
        EXPECT_TRUE(page.contains("Nome")) << "page " << p + 1;
        EXPECT_TRUE(page.contains(QStringLiteral("Página: %1").arg(p + 1))) << "page " << p + 1;
        // Comparing the two booleans checks both sides: the summary is on the last page and absent
        // from the others.
        EXPECT_EQ(page.contains("Itens :"), p + 1 == printed.pages) << "page " << p + 1;
        // The pattern is case-sensitive and wants digits, so the title "Lista de Itens" and the
        // label "Itens :" are not counted as rows.
        lines += page.count(QRegularExpression("ITEM \\d+"));
    }
    EXPECT_EQ(lines, 120) << "every row once, none lost at a page break";
    EXPECT_TRUE(printed.all().contains(QRegularExpression("Itens :\\s+120")));
    EXPECT_TRUE(printed.all().contains(QRegularExpression("ITEM 2\\s+2\\.000,500")))
        << "the mask with the workstation's separators";
    EXPECT_TRUE(printed.all().contains(QRegularExpression("120\\s+ITEM 120\\s+120\\.000,500")));
    EXPECT_EQ(q.currentRow(), 4) << "printing leaves the dataset where it was";
}

// A forward-only dataset prints the pages a readable one prints, holding one row while it
// does, and every print starts again from its first row by running the statement once.
TEST_F(ReportEngine, AForwardOnlyDatasetPrintsTheSamePagesHoldingOneRowEachTime) {
    rows(120);
    q.open();
    const auto expected = uitest::printToPdf(r);
    ASSERT_GT(expected.pages, 1);
    q.close();
    // The mode is changed while the query is closed; the pages printed before it, from the same
    // rows, are the reference.
    q.setUnidirectional(true);
    q.open();
    int held = 0;
    // Samples the number of rows held as each band is about to print and keeps the highest.
    // Returning true lets the band print.
    r.beforePrintBand = [&](const report::Band&) {
        held = std::max(held, q.fetchedRowCount());
        return true;
    };
    // Recording starts after q.open(), so the statement run by that open is not counted. The first
    // print uses the open result and adds none; the second has to go back to the first row and
    // adds the one expected below.
    db::StatementRecorder recorder;
    for (int print = 1; print <= 2; ++print) {
        SCOPED_TRACE(print);
        const auto printed = uitest::printToPdf(r);
        EXPECT_EQ(printed.pages, expected.pages);
        EXPECT_EQ(printed.texts, expected.texts);
        EXPECT_EQ(r.printedRows(), 120);
        EXPECT_EQ(held, 1);
    }
    EXPECT_EQ(recorder.statements().size(), 1u) << "the second print ran the statement again";
}

TEST_F(ReportEngine, TextsAreCutAtTheirBoxNeverWrapped) {
    dynamic_cast<db::SqliteConnection&>(*conn).executeNative(
        "insert into ITEM values (1, 'ABCDEFGHIJ KLMNOPQRST UVWXYZ ABCDEFGHIJ KLMNOPQRST', "
        "98765432101.5)");
    q.open();
    auto* qtd = dynamic_cast<report::DataText*>(r.findElement("Qtd"));
    qtd->width = 40;
    const auto printed = uitest::printToPdf(r);
    ASSERT_EQ(printed.pages, 1);
    const QString all = printed.all();
    EXPECT_TRUE(all.contains("ABCDEFGHIJ KLM")) << all.toStdString();
    EXPECT_FALSE(all.contains("UVWXYZ")) << "the rest of the name is cut, not wrapped";
    // A number cut short would still read as a number, only a wrong one, so unlike the name it
    // must not be printed in part.
    EXPECT_FALSE(all.contains("98.765")) << "no part of a number that does not fit";
    // How many marks fit the box depends on the fonts installed; one is enough to say it.
    EXPECT_TRUE(all.contains(u'#')) << "but marks saying it did not fit";
}

} // namespace

namespace {

TEST_F(ReportEngine, AMemoWrapsWholeAndItsBandGrowsSoTheNextLineDoesNotOverlap) {
    dynamic_cast<db::SqliteConnection&>(*conn).executeNative(
        "insert into ITEM values (1, 'alfa beta gama delta epsilon zeta eta theta iota kappa "
        "lambda mu nu xi omicron pi rho sigma tau', 1), (2, 'SEGUNDA', 2)");
    q.open();
    auto* nome = dynamic_cast<report::DataText*>(r.findElement("Nome"));
    // The box keeps the width at which the previous test's long name was cut; wrapping is the one
    // setting changed.
    nome->wordWrap = true;
    const auto printed = uitest::printToPdf(r);
    ASSERT_EQ(printed.pages, 1);
    const QString all = printed.all();
    EXPECT_TRUE(all.simplified().contains("alfa beta")) << all.toStdString();
    EXPECT_TRUE(all.contains("sigma tau")) << "nothing of a memo is cut";
    const QStringList lines = all.split('\n');
    // -1 means the text was not found. If the second row were missing, next would stay -1 and the
    // comparison below would fail.
    int memoEnd = -1, next = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains("sigma tau"))
            memoEnd = i;
        if (lines[i].contains("SEGUNDA"))
            next = i;
    }
    EXPECT_GT(next, memoEnd) << "the next row prints below the memo's last line";
}

} // namespace

// The file a print to file proposes is named as a person would name it and lies in the
// documents folder; a "/" of a requisition number never reaches the name.
TEST(PrintFileName, ReadsLikeTheTitleWithoutWhatFileDialogsRefuse) {
    // In the first title " : " becomes one space and " / " a hyphen, giving "Requisição 2026-4".
    // The other refused characters become spaces, and outer blanks and a leading dot are dropped.
    // An empty title stays empty here; printFilePath is what replaces it.
    struct Case {
        const char* title;
        const char* expected;
    } cases[] = {
        {"Requisição : 2026 / 4", "Requisição 2026-4"},
        {"Requisición : 2026 / 12", "Requisición 2026-12"},
        {"Listagem Requisições", "Listagem Requisições"},
        {"a\\b:c*d?e\"f<g>h|i", "a b c d e f g h i"},
        {"  .oculto  ", "oculto"},
        {" / ", "-"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report::printFileBaseName(QString::fromUtf8(c.title)),
                  QString::fromUtf8(c.expected))
            << c.title;

    QTemporaryDir home;
    const QByteArray before = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    // Qt looks up the documents folder in the user's XDG configuration. With the variable unset it
    // looks under the temporary home, where nothing is configured, so the machine's own settings
    // cannot change the result.
    qunsetenv("XDG_CONFIG_HOME");
    // Without a documents folder the home folder takes the file; with one, it does.
    EXPECT_EQ(report::printFilePath(QString::fromUtf8("Requisição : 2026 / 4")),
              home.filePath(QString::fromUtf8("Requisição 2026-4.pdf")));
    // Creating the folder is all that changes between the two calls: the same title now lands in
    // Documents instead of the home folder.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    EXPECT_EQ(report::printFilePath(QString::fromUtf8("Requisição : 2026 / 4")),
              home.filePath(QString::fromUtf8("Documents/Requisição 2026-4.pdf")));
    // With no title the file takes the default name Relatório.
    EXPECT_EQ(report::printFilePath(QString()),
              home.filePath(QString::fromUtf8("Documents/Relatório.pdf")));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The job name has no extension, while the output file gets the full path and ".pdf".
    report::namePrintJob(printer, QString::fromUtf8("Requisição : 2026 / 4"));
    EXPECT_EQ(printer.docName(), QString::fromUtf8("Requisição 2026-4"));
    EXPECT_EQ(printer.outputFileName(),
              home.filePath(QString::fromUtf8("Documents/Requisição 2026-4.pdf")));
    // The environment belongs to the whole process, so later tests would otherwise see a home
    // folder that is deleted with this test.
    qputenv("HOME", before);
    if (!config.isEmpty())
        qputenv("XDG_CONFIG_HOME", config);
}

namespace {

// The files of `dir` this process opened while `step` ran (inotify: the kernel's own record).
QStringList filesOpenedDuring(const QString& dir, const std::function<void()>& step) {
    // Non-blocking, so that the read loop below ends once the queued events are used up instead of
    // waiting for more.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    // The watch must be set before the step runs, since inotify reports nothing that happened
    // earlier.
    inotify_add_watch(watch, QFile::encodeName(dir).constData(), IN_OPEN);
    step();
    QStringList opened;
    // The kernel writes inotify_event records straight into this buffer, so it needs their
    // alignment for the cast below.
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            // Listing a folder opens the folder itself; those events are skipped. An event has a
            // name when it concerns an entry of the watched folder, so len > 0 keeps just the
            // files.
            if ((e->mask & IN_ISDIR) == 0 && e->len > 0)
                opened << QString::fromLocal8Bit(e->name);
            // Records vary in length: the fixed header is followed by len bytes of name, padding
            // included.
            p += sizeof(inotify_event) + e->len;
        }
    }
    ::close(watch);
    return opened;
}

// Lists `dir` in a Qt file dialog in its detail view, types included, and closes it.
void listInAFileDialog(const QString& dir) {
    QFileDialog dialog(nullptr, QStringLiteral("Salvar"), dir);
    // A native dialog would bring its own file list, and there would be no QFileSystemModel to
    // find below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // The spy is connected before the dialog is shown, so a folder that loads early is not missed.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.show();
    // Waits only if the signal has not come yet; otherwise wait() would sit out its 20 seconds for
    // a second one.
    if (loaded.isEmpty()) {
        ASSERT_TRUE(loaded.wait(20000));
    }
    const QModelIndex root = model->index(dir);
    // Asking for the type is what may make Qt read the file's contents, so every row is asked,
    // whether or not the view painted it.
    for (int row = 0; row < model->rowCount(root); ++row)
        (void)model->data(model->index(row, 2, root)); // the Type column
    QCoreApplication::processEvents();
    dialog.close();
}

} // namespace

// Qt's file dialogs sniff the head of a file whose name says nothing; under a FileTypesByName
// they open none of the files they list (the database's WAL and index among them).
TEST(ReportFileDialogs, ListTheDatabaseFolderWithoutOpeningItsFiles) {
    // The files hold real bytes, so there is something to sniff, and they are written before the
    // watch is set, so these opens are not counted.
    const auto folderWith = [](QTemporaryDir& dir) {
        for (const char* name : {"d.db", "d.db-wal", "d.db-shm", "notas"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, '\x01'));
        }
    };
    // The control run, made before any FileTypesByName exists: Qt must be seen opening files here
    // for the empty list below to mean anything.
    QTemporaryDir plain;
    folderWith(plain);
    const QStringList sniffed =
        filesOpenedDuring(plain.path(), [&] { listInAFileDialog(plain.path()); });
    EXPECT_FALSE(sniffed.isEmpty()) << "Qt's own provider no longer reads files: the guard "
                                       "below proves nothing";

    QTemporaryDir guarded;
    folderWith(guarded);
    // Must exist before the dialog is built and outlive it, so it is a local of the test rather
    // than a temporary.
    const report::FileTypesByName byName;
    EXPECT_EQ(filesOpenedDuring(guarded.path(), [&] { listInAFileDialog(guarded.path()); }),
              QStringList());
}
