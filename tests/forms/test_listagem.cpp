// Report frames and column listings, read back from their PDF: placing, the turn to
// landscape, dropped columns, hidden columns by kind of grid, empty datasets and the logo.

#include "forms/C_EntryGrid2.h"
#include "forms/U_Listagem.h"
#include "tests/requisitions/RequisitionFixture.h"
#include "tests/support/PdfText.h"

#include "platform/db/DisplayFormat.h"
#include "platform/db/StatementObserver.h"
#include "platform/ui/DataControls.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

using Colunas = std::vector<std::pair<QString, int>>; // field and on-screen width

// A browse form listing materials in a plain data grid.
class Materiais : public TF_EntryGrid2 {
public:
    // Builds the whole form in code: the query text, the source that reads it and a grid with four
    // columns. The titles and order of the columns are what the Ctrl+P and spreadsheet tests look
    // for, so a change here must be matched there.
    explicit Materiais(QWidget* owner) : TF_EntryGrid2(owner) {
        setObjectName(QStringLiteral("F_Materiais"));
        setCaption(QStringLiteral("Materiais"));
        Q.sql().add(QStringLiteral("SELECT CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, "
                                   "ESTOQUE_MINIMO"));
        Q.sql().add(QStringLiteral("  FROM TAVRO_MAT.MATERIAL ORDER BY CODIGO_MATERIAL"));
        DS = new ui::DataSource(this, QStringLiteral("DS"), &Q);
        G = new ui::DBGrid(this, QStringLiteral("G"));
        G->setDataSource(DS);
        ui::setAlign(G, ui::Align::Client);
        G->addColumn(QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Código"), 60)->alignment =
            Qt::AlignRight;
        G->addColumn(QStringLiteral("NOME"), QStringLiteral("Material"), 300);
        G->addColumn(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("Und"), 40);
        G->addColumn(QString::fromUtf8("ESTOQUE_MINIMO"), QString::fromUtf8("Mínimo"), 80)
            ->alignment = Qt::AlignRight;
        G->columnsChanged();
    }
    // Q is a member, so it is destroyed before the base class cleans up the controls created with
    // this form as owner. DS would still point at the dead query then, hence it lets go of it
    // first.
    ~Materiais() override { DS->setDataSet(nullptr); }
    // Hands the query and the grid to the base form through its MainTable and Grid members. The
    // tests never pass the grid to a report themselves here; the Ctrl+P key has to find it by this
    // route.
    void FormCreate(QObject* s) override {
        TF_EntryGrid2::FormCreate(s);
        MainTable = &Q;
        Grid = G;
    }
    db::Query Q;
    ui::DataSource* DS;
    ui::DBGrid* G;
};

// Holds one query, one source on it and one parent form for the grids of a test. The query is left
// closed by SetUp, so that a test can replace its text before opening it.
class Listagem : public reqtest::DemoDatabase {
protected:
    void SetUp() override {
        reqtest::DemoDatabase::SetUp();
        // A default-constructed QLocale is the current default, so this keeps what TearDown puts
        // back. The default is process-wide and would otherwise leak into later tests.
        localeAnterior = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        form = std::make_unique<ui::Form>();
        ds = new ui::DataSource(form.get(), QStringLiteral("DS"), &q);
        q.sql().add(QStringLiteral(
            "SELECT CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, ESTOQUE_MINIMO, XYZ "
            "FROM TAVRO_MAT.MATERIAL ORDER BY CODIGO_MATERIAL"));
    }
    void TearDown() override {
        // The form goes first because its data source and grids still refer to q; only then is the
        // query closed.
        form.reset();
        q.close();
        QLocale::setDefault(localeAnterior);
    }
    // Makes a grid of the kind asked for, bound to the shared source. Each column takes its field
    // name as its title, which is why the expected titles are field names. The form owns the grid,
    // so callers need not delete it.
    template <class G> G* grade(const Colunas& colunas) {
        auto* g = new G(form.get(), QStringLiteral("Grade"));
        g->setDataSource(ds);
        for (const auto& [campo, largura] : colunas)
            g->addColumn(campo, campo, largura);
        // The columns are added one by one, and the grid is told once at the end, as it is after
        // any later change to a column.
        g->columnsChanged();
        return g;
    }
    // Gives each element of a band as title@left, for example NOME@110, so one list comparison
    // checks the choice, the order and the position of the columns. The band must hold nothing but
    // labels, as the result of the cast is used directly.
    static QStringList titulos(const report::Band* banda) {
        QStringList t;
        for (const auto& e : banda->elements())
            t << QStringLiteral("%1@%2")
                     .arg(dynamic_cast<report::Label*>(e.get())->caption)
                     .arg(e->left);
        return t;
    }

    QLocale localeAnterior;
    db::Query q;
    std::unique_ptr<ui::Form> form;
    ui::DataSource* ds;
};

TEST_F(Listagem, ColumnsAreSetSideBySideTurningThePageOnceAndDroppingWhatFitsNeither) {
    struct Caso {
        const char* nome;
        Colunas colunas;
        QStringList esperado; // title@left of the printed columns
        bool paisagem;
    };
    const QString cod = QStringLiteral("CODIGO_MATERIAL"), nome = QStringLiteral("NOME"),
                  und = QStringLiteral("CODIGO_UNIDADE_MEDIDA");
    // Columns are set 10 apart: after widths 100 and 200 the third starts at 100+10+200+10 = 320.
    // The second case ends at 308+10+400 = 718 and still fits portrait. In the third, 400+10+400 =
    // 810 turns the page, and a column from 820 to 1220 is dropped. In the fourth, the 1100 column
    // leaves its place at 310 to the next one, and the page stays turned.
    const Caso casos[] = {
        {"fits portrait",
         {{cod, 100}, {nome, 200}, {und, 150}},
         {"CODIGO_MATERIAL@0", "NOME@110", "CODIGO_UNIDADE_MEDIDA@320"},
         false},
        {"exactly the portrait width",
         {{cod, 308}, {nome, 400}},
         {"CODIGO_MATERIAL@0", "NOME@318"},
         false},
        {"turns once, third column dropped",
         {{cod, 400}, {nome, 400}, {und, 400}},
         {"CODIGO_MATERIAL@0", "NOME@410"},
         true},
        {"too wide for landscape, a narrower one takes its place",
         {{cod, 300}, {nome, 1100}, {und, 200}},
         {"CODIGO_MATERIAL@0", "CODIGO_UNIDADE_MEDIDA@310"},
         true},
    };
    q.open();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto* g = grade<ui::DBGrid>(c.colunas);
        TF_Listagem l;
        // Read before CriaRelatorio, which moves both labels when it turns the page. Fresh
        // positions are needed for each case, so the report is created inside the loop.
        const int emissao = l.QRLabel5->left, pagina = l.QRSysData2->left;
        l.CriaRelatorio(g);
        EXPECT_EQ(titulos(l.ColumnHeaderBand1), c.esperado);
        // The detail band must get one element per title, so a dropped column may leave neither a
        // heading without values nor values without a heading.
        EXPECT_EQ(l.DetailBand1->elements().size(), c.esperado.size());
        EXPECT_EQ(l.orientation == QPageLayout::Landscape, c.paisagem);
        // Labels set by the right edge of the page move by the width gained in landscape; in
        // portrait they must not move at all.
        const int desvio = c.paisagem ? 328 : 0;
        EXPECT_EQ(l.QRLabel5->left, emissao + desvio);
        EXPECT_EQ(l.QRSysData2->left, pagina + desvio);
        EXPECT_LE(l.QRSysData2->right(), l.QRBand4->width()) << "the page number stays on the page";
        // Each case makes its own grid with the same name, so the last one is removed before the
        // next is created instead of waiting for the form.
        delete g;
    }
}

TEST_F(Listagem, HiddenColumnsPrintOnlyInATableViewAndAlignmentFollowsTheVariant) {
    q.open();
    const Colunas colunas = {{QStringLiteral("CODIGO_MATERIAL"), 60},
                             {QStringLiteral("NOME"), 300},
                             {QStringLiteral("XYZ"), 40}};
    // Hides the column after the grid was built, then announces the change as grade does after
    // adding columns.
    auto esconde = [](ui::DatasetGrid* g) {
        g->columnByField(QStringLiteral("XYZ"))->visible = false;
        g->columnsChanged();
    };
    auto* plain = grade<ui::DBGrid>(colunas);
    esconde(plain);
    TF_Listagem l1;
    l1.CriaRelatorio(plain);
    // Two of the three columns remain: a plain data grid leaves its hidden XYZ out of the listing.
    EXPECT_EQ(l1.ColumnHeaderBand1->elements().size(), 2u);
    const auto* nomePlain = dynamic_cast<report::TextElement*>(l1.DetailBand1->elements()[1].get());
    EXPECT_EQ(nomePlain->alignment, Qt::AlignLeft) << "the grid's alignment of a text column";

    auto* tabela = grade<ui::GridTableView>(colunas);
    esconde(tabela);
    TF_Listagem5 l2;
    l2.CriaRelatorio(tabela);
    // The table view prints the hidden column too. This must stop the test on failure, since the
    // lines below index into bands of the same report.
    ASSERT_EQ(l2.ColumnHeaderBand1->elements().size(), 3u);
    const auto* nome5 = dynamic_cast<report::TextElement*>(l2.DetailBand1->elements()[1].get());
    EXPECT_EQ(nome5->alignment, Qt::AlignRight) << "text right-justified in the suite's listing";

    // Same report class and same hidden column as above, but a banded view drops it. The rule
    // therefore follows the kind of grid and not the report frame.
    auto* bandas = grade<ui::BandedTableView>(colunas);
    esconde(bandas);
    TF_Listagem5 l3;
    l3.CriaRelatorio(bandas);
    EXPECT_EQ(l3.ColumnHeaderBand1->elements().size(), 2u);

    // Prints the table view's report, so the X after the material's name is the hidden column's
    // value reaching the page.
    const auto impresso = uitest::printToPdf(l2);
    ASSERT_GE(impresso.texts.size(), 1);
    EXPECT_TRUE(impresso.texts[0].contains(
        QRegularExpression("1001\\s+ROLAMENTO RÍGIDO DE ESFERAS 6205 2RS\\s+X")))
        << impresso.texts[0].toStdString();
    EXPECT_TRUE(impresso.texts[0].contains(
        QRegularExpression("^\\s*CODIGO", QRegularExpression::MultilineOption)))
        << "a title too wide for its column shows its start";
}

TEST_F(Listagem, AnEmptyDatasetPrintsNothingOnThePlainFrameAndAnEmptyPageOnTheSuiteFrame) {
    q.sql().add(QStringLiteral(" ")); // keep the statement, filter every row out below
    // The negative code matches no material, which gives an open dataset with its fields but
    // without rows. The text is replaced while the query is closed.
    q.sql().setText(QStringLiteral("SELECT CODIGO_MATERIAL, NOME FROM TAVRO_MAT.MATERIAL "
                                   "WHERE CODIGO_MATERIAL < 0"));
    q.open();
    const Colunas colunas = {{QStringLiteral("CODIGO_MATERIAL"), 60},
                             {QStringLiteral("NOME"), 200}};
    TF_Listagem l1;
    l1.CriaRelatorio(grade<ui::DBGrid>(colunas));
    // With no rows the plain frame gives no page at all, not even one with titles.
    EXPECT_EQ(uitest::printToPdf(l1).pages, 0);
    TF_Listagem5 l2;
    l2.CriaRelatorio(grade<ui::GridTableView>(colunas));
    const auto impresso = uitest::printToPdf(l2);
    // The suite frame still gives a page. It is checked for a column title and for the page label,
    // so both the header and the frame around it must be printed.
    ASSERT_GE(impresso.texts.size(), 1);
    EXPECT_TRUE(impresso.texts[0].contains(QStringLiteral("NOME")));
    EXPECT_TRUE(impresso.all().contains(QStringLiteral("Página:")));
}

TEST_F(Listagem, AGridWithoutADatasetKeepsTheFrameWithoutColumns) {
    TF_Listagem semDados;
    // The grid is created directly because grade would attach the shared source. Without a source
    // the report gets a null dataset, adds no columns and prints no page, and must do so without
    // failing.
    semDados.CriaRelatorio(new ui::DBGrid(form.get(), QStringLiteral("SemFonte")));
    EXPECT_EQ(semDados.dataset, nullptr);
    EXPECT_TRUE(semDados.ColumnHeaderBand1->elements().empty());
    EXPECT_EQ(uitest::printToPdf(semDados).pages, 0);
}

TEST_F(Listagem, TheLogoIsFetchedOncePerReportAndAMissingOneLeavesTheAreaEmpty) {
    // Tall lines make several pages of ten rows, each page asking for the logo before its
    // header.
    q.sql().setText(
        QStringLiteral("SELECT NOME FROM TAVRO_MAT.MATERIAL WHERE CODIGO_MATERIAL < 1011"));
    q.open();
    TF_Listagem5 l;
    l.CriaRelatorio(grade<ui::GridTableView>({{QStringLiteral("NOME"), 300}}));
    // Set after CriaRelatorio and before printing. Ten rows of 300 make 3000 units of detail, more
    // than one page holds.
    l.DetailBand1->height = 300;
    // Created after the query is opened and the report is built, so it records just the statements
    // issued from here on, those of the printing.
    db::StatementRecorder gravador;
    const auto impresso = uitest::printToPdf(l);
    // With a single page, one fetch of the logo would prove nothing about reuse between pages.
    ASSERT_GT(impresso.pages, 1);
    EXPECT_EQ(gravador.texts().filter(QStringLiteral("LOGOTIPO")).size(), 1);
    EXPECT_FALSE(l.QRImage1->image.isNull());
    // The recorder is still running, so an unchanged total of 1 means that this second print
    // issued no statement for the logo.
    uitest::printToPdf(l);
    EXPECT_EQ(gravador.texts().filter(QStringLiteral("LOGOTIPO")).size(), 1)
        << "a second print of the same report reuses it";

    q.close(); // the write must not wait for an open read
    executa(QStringLiteral("UPDATE TAVRO_FIS.EMPRESA SET LOGOTIPO = NULL"));
    q.open();
    // A new report is needed, because the one above already holds its logo and would not ask for
    // it again.
    TF_Listagem semLogo;
    semLogo.CriaRelatorio(grade<ui::DBGrid>({{QStringLiteral("NOME"), 300}}));
    // Puts a picture in place first, so that the null image checked after printing shows that it
    // was cleared and not merely never filled.
    semLogo.QRImage1->image = QImage(10, 10, QImage::Format_RGB32); // the design-time picture
    EXPECT_GT(uitest::printToPdf(semLogo).pages, 0);
    EXPECT_TRUE(semLogo.QRImage1->image.isNull());
}

TEST_F(Listagem, CtrlPInTheBrowseFormPreviewsTheGridAsAListingTitledWithItsCaption) {
    setListagemPreview(MostraListagem); // the browse form's own, whatever ran before
    // Must exist before the key is pressed, as it is what takes the preview and keeps its pages
    // for the checks below.
    uitest::PreviewCatcher preview;
    auto* f = ui::Form::create<Materiais>(nullptr);
    uitest::showActive(f);
    // The shortcut is sent as a real key press, so the form has to be active and the focus inside
    // it, here on the grid.
    f->G->setFocus();
    uitest::pressKey(Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(preview.previews, 1);
    ASSERT_GE(preview.last.pages, 1);
    const QString& pagina = preview.last.texts[0];
    EXPECT_TRUE(pagina.contains(QStringLiteral("Listagem Materiais")));
    EXPECT_TRUE(pagina.contains(QRegularExpression("Código\\s+Material\\s+Und")));
    EXPECT_TRUE(
        pagina.contains(QRegularExpression("1001\\s+ROLAMENTO RÍGIDO DE ESFERAS 6205 2RS\\s+UN")))
        << pagina.toStdString();
    // Matches the form of the date, two digits, two digits and four, and not a given day, so the
    // test passes whenever it runs.
    EXPECT_TRUE(pagina.contains(QRegularExpression("Emissão:\\s+\\d\\d/\\d\\d/\\d{4}")));
    EXPECT_TRUE(pagina.contains(QRegularExpression("Página:\\s+1")));
    // The form was created without an owner, so the test has to release it.
    f->free();
}

// The rows of a CSV: fields split at `sep` outside quotes, doubled quotes inside them read as
// one.
std::vector<QStringList> leCsv(const QString& texto, QChar sep) {
    // A row is complete only at CR LF, so text after the last one is not returned and the file has
    // to end its last row with it. Inside quotes the separator and line breaks are plain content;
    // outside them a lone CR or LF is kept as text.
    std::vector<QStringList> linhas;
    QStringList campos;
    QString campo;
    bool aspas = false;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (aspas) {
            // Two quotes in a row inside a quoted field stand for one, and the second is skipped.
            // The field "LUVA ""G""" is read as LUVA "G"; testing for the closing quote first
            // would end it after LUVA.
            if (c == u'"' && i + 1 < texto.size() && texto[i + 1] == u'"') {
                campo += u'"';
                ++i;
            } else if (c == u'"') {
                aspas = false;
            } else {
                campo += c;
            }
        } else if (c == u'"') {
            aspas = true;
        } else if (c == sep) {
            campos << campo;
            campo.clear();
        } else if (c == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n') {
            campos << campo;
            linhas.push_back(campos);
            campos.clear();
            campo.clear();
            // Steps over the LF of the pair, which would otherwise become the first character of
            // the next row.
            ++i;
        } else {
            campo += c;
        }
    }
    return linhas;
}

// The cells of an OpenDocument spreadsheet's first table, read from its content.xml: per
// row, (value type, value, text shown) of each cell.
struct Celula {
    QString tipo, valor, texto;
};
// Runs unzip twice: once to list the members in the order they have in the archive, returned
// through membros, and once to write content.xml to standard output. Repeat counts on rows and
// cells are not expanded, so each element counts as one. The unzip program must be installed.
std::vector<std::vector<Celula>> leOds(const QString& arquivo, QStringList& membros) {
    QProcess lista;
    lista.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), arquivo});
    lista.waitForFinished(60000);
    membros = QString::fromUtf8(lista.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QProcess p;
    p.start(QStringLiteral("unzip"),
            {QStringLiteral("-p"), arquivo, QStringLiteral("content.xml")});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QXmlStreamReader xml(p.readAllStandardOutput());
    std::vector<std::vector<Celula>> linhas;
    const QString office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Elements are compared by local name, without their prefix, while the attributes below
        // are looked up by the office namespace. The prefixes chosen by the writer do not matter.
        if (xml.name() == QLatin1String("table-row")) {
            linhas.emplace_back();
        } else if (xml.name() == QLatin1String("table-cell")) {
            Celula c;
            c.tipo = xml.attributes().value(office, QStringLiteral("value-type")).toString();
            // An absent attribute gives an empty string, so a cell that carries no number has an
            // empty valor.
            c.valor = xml.attributes().value(office, QStringLiteral("value")).toString();
            linhas.back().push_back(c);
        } else if (xml.name() == QLatin1String("p")) {
            // The text belongs to the cell opened last, so a paragraph must come inside a cell. If
            // a cell has several, the last one is kept.
            linhas.back().back().texto = xml.readElementText();
        }
    }
    // The loop also ends at a parse error, so a damaged document would otherwise pass for a short
    // table.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return linhas;
}

// "Salvar planilha..." of the browse form's listing: the rows the listing prints, under its
// titles, with the figures as printed in the session's format (CSV) or as numbers beside
// that text (.ods); a name without the kind's extension gets it; a folder that does not exist
// or a folder chosen as the file is said plainly and leaves nothing behind.
TEST_F(Listagem, TheBrowseFormsListingSavesItsRowsAsASpreadsheet) {
    // One value tries several rules at once: the leading = looks like a formula, the quotes need
    // doubling and the semicolon is the CSV separator. 1234.5 needs both a thousands and a decimal
    // mark.
    executa(QString::fromUtf8("UPDATE TAVRO_MAT.MATERIAL SET NOME = '=LUVA \"G\"; PAR', "
                              "ESTOQUE_MINIMO = 1234.5 WHERE CODIGO_MATERIAL = 1001"));
    const int materiais = valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.MATERIAL")).toInt();
    QTemporaryDir pasta;
    const QString base = pasta.filePath(QStringLiteral("lista"));
    QFile banco(pasta.filePath(QStringLiteral("suite.db")));
    // A file with known contents that is later chosen as the target, to show that saving does not
    // write over it.
    ASSERT_TRUE(banco.open(QIODevice::WriteOnly));
    banco.write("not a spreadsheet");
    banco.close();

    setListagemPreview(MostraListagem);
    uitest::PreviewCatcher preview;
    QString pdf;
    // Runs while the preview is caught, when the report and its commands can be used. A failed
    // ASSERT in here leaves only this function, not the test, so the checks after the preview
    // still run.
    preview.inspect = [&](report::Report& r) {
        pdf = preview.last.all();
        ASSERT_EQ(r.previewCommands.size(), 1u);
        const report::Report::PreviewCommand& salva = r.previewCommands.front();
        EXPECT_EQ(salva.objectName, QStringLiteral("saveSpreadsheet"));
        // Both saves give the same name without an extension; the chosen filter alone decides
        // between lista.csv and lista.ods. The answer must be set before the command runs, since
        // the command asks for the file.
        for (const char* filtro : {"Texto CSV em UTF-8 (*.csv)", "Planilha OpenDocument (*.ods)"}) {
            dialogs.answerSaveFile(base, QString::fromUtf8(filtro));
            salva.run(nullptr);
        }
        // The name suite.db lacks the extension of the kind, so .ods is added and the rows go to
        // suite.db.ods.
        dialogs.answerSaveFile(banco.fileName()); // the database's own file, as it happens
        salva.run(nullptr);
        dialogs.answerSaveFile(pasta.filePath(QStringLiteral("falta/lista.csv")));
        salva.run(nullptr);
        // The folder already carries the extension, so nothing is added to the name and the chosen
        // path is the folder itself.
        ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("pasta.ods")));
        dialogs.answerSaveFile(pasta.filePath(QStringLiteral("pasta.ods")));
        salva.run(nullptr);
        dialogs.answerSaveFile(std::nullopt); // cancelled: nothing happens
        salva.run(nullptr);
    };
    auto* f = ui::Form::create<Materiais>(nullptr);
    uitest::showActive(f);
    // Set before Ctrl+P builds the listing. With the Brazilian locale of SetUp, 1234.5 is then
    // shown as 1.234,50.
    f->Q.fieldByName(QStringLiteral("ESTOQUE_MINIMO"))
        .setDisplayFormat(QStringLiteral("###,##0.00"));
    f->G->setFocus();
    uitest::pressKey(Qt::Key_P, Qt::ControlModifier);
    f->free();
    ASSERT_EQ(preview.previews, 1);
    EXPECT_TRUE(dialogs.proposedFile.endsWith(QStringLiteral("/Listagem Materiais.ods")))
        << dialogs.proposedFile.toStdString();

    // The CSV: UTF-8 with its mark, ';' as pt-BR spreadsheets read it, every material.
    QFile csv(base + QStringLiteral(".csv"));
    // Opened without text mode, so the CR LF pairs that leCsv relies on reach it unchanged on
    // every platform.
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const auto linhas = leCsv(QString::fromUtf8(bytes.mid(3)), u';');
    // One line per material plus the line of titles. It stops the test on failure because the
    // lines are indexed below.
    ASSERT_EQ(static_cast<int>(linhas.size()), materiais + 1);
    EXPECT_EQ(linhas[0], (QStringList{QString::fromUtf8("Código"), QStringLiteral("Material"),
                                      QStringLiteral("Und"), QString::fromUtf8("Mínimo")}));
    // A name that a spreadsheet would run as a formula stays text.
    EXPECT_EQ(linhas[1], (QStringList{QStringLiteral("1001"), QStringLiteral("'=LUVA \"G\"; PAR"),
                                      QStringLiteral("UN"), QStringLiteral("1.234,50")}));
    // Every line as the listing printed it.
    for (std::size_t i = 1; i < linhas.size(); ++i) {
        SCOPED_TRACE(linhas[i].join(u'|').toStdString());
        ASSERT_EQ(linhas[i].size(), 4);
        // The first material is left out because its CSV name has a leading apostrophe that the
        // listing does not print; it is compared with the printed page separately after the loop.
        if (i == 1)
            continue;
        // Looks for the four fields in order on one printed line. Only the first 30 characters of
        // the name are required, which leaves room for a name cut to its column. The fields are
        // escaped so that dots and brackets in them match literally.
        const QRegularExpression linha(QStringLiteral("^\\s*%1\\s+%2[^\\n]*\\s%3\\s*%4\\s*$")
                                           .arg(QRegularExpression::escape(linhas[i][0]),
                                                QRegularExpression::escape(linhas[i][1].left(30)),
                                                QRegularExpression::escape(linhas[i][2]),
                                                QRegularExpression::escape(linhas[i][3])),
                                       QRegularExpression::MultilineOption);
        EXPECT_TRUE(pdf.contains(linha));
    }
    EXPECT_TRUE(pdf.contains(
        QRegularExpression(QStringLiteral("1001\\s+=LUVA \"G\"; PAR\\s+UN\\s+1\\.234,50"))))
        << pdf.toStdString();

    // The spreadsheet: its type first, the same rows, the figure a number beside its text.
    QStringList membros;
    const auto celulas = leOds(base + QStringLiteral(".ods"), membros);
    EXPECT_EQ(membros.value(0), QStringLiteral("mimetype"));
    EXPECT_TRUE(membros.contains(QStringLiteral("META-INF/manifest.xml")));
    // The loop below reads both files with the same indexes, so they must have the same number of
    // rows.
    ASSERT_EQ(celulas.size(), linhas.size());
    EXPECT_EQ(celulas[1][0].tipo, QStringLiteral("float"));
    EXPECT_EQ(celulas[1][0].valor, QStringLiteral("1001"));
    EXPECT_EQ(celulas[1][1].tipo, QStringLiteral("string"));
    // No apostrophe here, unlike the CSV: the cell is typed as a string, so the leading = is
    // already plain text.
    EXPECT_EQ(celulas[1][1].texto, QStringLiteral("=LUVA \"G\"; PAR"));
    EXPECT_EQ(celulas[1][3].tipo, QStringLiteral("float"));
    // The stored value keeps a decimal point whatever the locale, while the text beside it follows
    // the session's format.
    EXPECT_EQ(celulas[1][3].valor, QStringLiteral("1234.5"));
    EXPECT_EQ(celulas[1][3].texto, QStringLiteral("1.234,50"));
    // Compares each cell with the CSV except row 1, column 1, the name whose apostrophe exists
    // only in the CSV.
    for (std::size_t i = 0; i < linhas.size(); ++i)
        for (int c = 0; c < 4; ++c)
            if (i != 1 || c != 1) {
                EXPECT_EQ(celulas[i][static_cast<std::size_t>(c)].texto, linhas[i][c])
                    << i << "," << c;
            }

    // The database's file is untouched; the failures are said, one each.
    ASSERT_TRUE(banco.open(QIODevice::ReadOnly));
    EXPECT_EQ(banco.readAll(), QByteArray("not a spreadsheet"));
    EXPECT_TRUE(QFile::exists(banco.fileName() + QStringLiteral(".ods")));
    // Collects only the messages shown as dialogs. The list must hold exactly two, in the order of
    // the attempts, so the successful saves and the cancelled one must not have raised any.
    QStringList erros;
    for (const auto& m : dialogs.messages())
        if (m.kind == uitest::ScriptedDialogs::Kind::Dialog)
            erros << m.text;
    EXPECT_EQ(erros,
              (QStringList{QString::fromUtf8("A planilha não foi gravada: a pasta %1 não existe.")
                               .arg(pasta.filePath(QStringLiteral("falta"))),
                           QString::fromUtf8("A planilha não foi gravada: %1 é uma pasta.")
                               .arg(pasta.filePath(QStringLiteral("pasta.ods")))}));
    // Nothing half written stays beside the files.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("lista.csv"), QStringLiteral("lista.ods"),
                           QStringLiteral("suite.db"), QStringLiteral("suite.db.ods")}));
}
} // namespace
