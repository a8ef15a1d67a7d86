// The stock consultation and its chart on the demo database, opened from the requisition
// editor's "Estoque" or on their own.

#include "requisitions/U_Consulta_Estoque.h"
#include "requisitions/U_Grafico_Distribuicao_Estoque.h"
#include "tests/requisitions/EditorFixture.h"
#include "tests/support/PdfText.h"

#include "platform/db/DisplayFormat.h"
#include "platform/lang/LangDispatcher.h"

#include <QChart>
#include <QDate>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

using Detalhe = TF_Requisicao_Material_Novo_Detalhe;

// Reads the window's text control by the suffix of its object name. A control that is not found
// gives "<missing>", not an empty string, so the checks for an emptied window can't pass on a
// label that was renamed or removed.
QString texto(TF_Consulta_Estoque& c, const char* campo) {
    auto* t = uitest::find<ui::DBText>(&c, QStringLiteral("DBText_") + QLatin1String(campo));
    return t ? t->text() : QStringLiteral("<missing>");
}

// Walks the whole dataset and leaves its cursor past the last row, so a caller that needs a row
// afterwards must position it again. Names come in the query's own order.
QStringList nomes(db::Query& q) {
    QStringList r;
    for (q.first(); !q.eof(); q.next())
        r << q.fieldByName(QStringLiteral("NOME")).asString();
    return r;
}

class ConsultaEstoque : public reqtest::Editor {
protected:
    // Opens the window on its own, without the editor. The pointer is kept for TearDown, so call
    // this once per test.
    TF_Consulta_Estoque* abre() {
        consulta = ui::Form::create<TF_Consulta_Estoque>(nullptr);
        uitest::showActive(consulta);
        return consulta;
    }
    // Enters a material as a user would: the focus goes in first, so that Tab really leaves
    // NumEdit1 after the value is set.
    void consulta_(double material) {
        consulta->NumEdit1->setFocus();
        consulta->NumEdit1->SetValue(material);
        uitest::pressKey(Qt::Key_Tab);
    }
    // Frees the window before the base fixture is taken down. The pointer stays null in a test
    // that reaches the consultation through the editor.
    void TearDown() override {
        if (consulta)
            consulta->free();
        reqtest::Editor::TearDown();
    }
    TF_Consulta_Estoque* consulta = nullptr;
};

// The steps nest: the click on SpeedButton5 runs the consultation's step, whose click on
// SpeedButton2 runs the chart's, and only then do the windows close in turn. Values are copied to
// locals because the checks come after the windows are done.
TEST_F(ConsultaEstoque, EstoqueOfTheEditorShowsTheItemsMaterialInEachWarehouseAndItsPie) {
    QStringList linhas, fatias;
    QString saldo, esperado, nome;
    bool grafico = false;
    altera(
        2,
        [&](Detalhe& ed) {
            // The name and rows expected below belong to material 1001, so its item is made the
            // current one before the click.
            ASSERT_TRUE(ed.Q_Item_Requisicao.locate(QStringLiteral("CODIGO_MATERIAL"), 1001));
            uitest::click(ed.SpeedButton5);
            ed.close();
        },
        [&] {
            modal.then(QStringLiteral("F_Consulta_Estoque"), [&](ui::Form& f) {
                auto& c = static_cast<TF_Consulta_Estoque&>(f);
                nome = c.Label15->caption();
                linhas = nomes(c.Q_Almoxarifado);
                double soma = 0;
                for (c.Q_Almoxarifado.first(); !c.Q_Almoxarifado.eof(); c.Q_Almoxarifado.next())
                    soma += c.Q_Almoxarifado.fieldByName(QStringLiteral("Estoque")).asFloat();
                // The sum of the warehouse rows is formatted with two decimals, so it can be
                // compared with the label as text.
                esperado = db::formatNumber(soma, QStringLiteral("0.00"));
                saldo = texto(c, "Estoque_Atual");
                grafico = c.SpeedButton2->isEnabled();
                uitest::click(c.SpeedButton2);
                c.close();
            });
            modal.then(QStringLiteral("F_Grafico_Distribuicao_Estoque"), [&](ui::Form& f) {
                auto& g = static_cast<TF_Grafico_Distribuicao_Estoque&>(f);
                fatias = g.rotulos();
                EXPECT_EQ(g.chart->title(), QStringLiteral("Estoque"));
                g.Toolbutton1->click();
            });
        });
    // Shows that both queued steps ran. Had the consultation not opened, saldo and esperado would
    // both be empty and still compare equal.
    EXPECT_EQ(modal.pending(), 0u);
    EXPECT_EQ(nome, QString::fromUtf8("ROLAMENTO RÍGIDO DE ESFERAS 6205 2RS"));
    EXPECT_EQ(linhas.size(), 3);
    EXPECT_EQ(saldo, esperado);
    EXPECT_TRUE(grafico);
    // Comparing the lists also checks that the slices follow the order of the grid's rows.
    EXPECT_EQ(fatias, linhas) << "one slice per warehouse, labelled with its name";
}

// Feeds the window's calculation handler with made-up figures: 30 over 4 gives 7.5, 30 over 0
// gives 0 where a division would fail, and 0 over 3 gives 0.
TEST_F(ConsultaEstoque, CoverageIsBalanceOverConsumptionAndZeroWithoutConsumption) {
    abre();
    struct Caso {
        double saldo, consumo, cobertura;
    };
    for (const Caso c : {Caso{30, 4, 7.5}, Caso{30, 0, 0}, Caso{0, 3, 0}}) {
        db::Query q;
        q.sql().add(QStringLiteral("SELECT %1 ESTOQUE_ATUAL, %2 CONSUMO_MEDIO FROM DUAL")
                        .arg(c.saldo)
                        .arg(c.consumo));
        // The calculated field and its handler are in place before the query opens, so the first
        // row already has its coverage.
        q.addCalculatedField(QStringLiteral("cobertura"), db::DataType::Float);
        q.events.onCalcFields = [&](db::Query& d) { consulta->Q_InformacoesCalcFields(d); };
        q.open();
        EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("cobertura")).asFloat(), c.cobertura)
            << c.saldo << " / " << c.consumo;
    }
}

TEST_F(ConsultaEstoque, CompanyZeroListsEveryCompanysWarehouses) {
    abre();
    consulta_(1004);
    // Copied now because the next lookup refills this same query.
    const int daEmpresa = consulta->Q_Almoxarifado.recordCount();
    executa(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(0); END;"));
    // The material is entered again so that the lookup runs under company 0; the count then goes
    // from 1 to 2.
    consulta_(1004);
    EXPECT_EQ(daEmpresa, 1);
    EXPECT_EQ(consulta->Q_Almoxarifado.recordCount(), 2);
}

// The order matters: 1001 fills the window, 0 must leave its three rows, and 999999 must then
// clear rows that are really there.
TEST_F(ConsultaEstoque, AnUnknownMaterialEmptiesEverythingAndZeroOnlyClearsTheName) {
    abre();
    consulta_(1001);
    ASSERT_FALSE(consulta->Label15->caption().isEmpty());
    EXPECT_TRUE(consulta->SpeedButton2->isEnabled());
    consulta_(0);
    EXPECT_TRUE(consulta->Label15->caption().isEmpty());
    EXPECT_EQ(consulta->Q_Almoxarifado.recordCount(), 3) << "the previous material stays";
    EXPECT_TRUE(consulta->SpeedButton2->isEnabled());

    consulta_(999999);
    EXPECT_TRUE(consulta->Label15->caption().isEmpty());
    EXPECT_TRUE(consulta->Q_Almoxarifado.isEmpty());
    EXPECT_TRUE(consulta->Q_Informacoes.isEmpty());
    EXPECT_TRUE(texto(*consulta, "Estoque_Atual").isEmpty());
    EXPECT_TRUE(texto(*consulta, "FAMILIA").isEmpty());
    EXPECT_FALSE(consulta->SpeedButton2->isEnabled());
    // An unknown material is not an error to the user: the window goes blank without any message.
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(ConsultaEstoque, TheChartPrintsOnALandscapePage) {
    abre();
    consulta_(1001);
    // The chart is given the consultation's own query, so the material has to be loaded first and
    // the consultation must outlive the chart.
    auto* g = ui::Form::create<TF_Grafico_Distribuicao_Estoque>(nullptr, &consulta->Q_Almoxarifado);
    g->material = QStringLiteral("1001 - ") + consulta->Label15->caption();
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("grafico.pdf"));
    {
        // The writer is destroyed at the end of this block, before the PDF is read back.
        QPdfWriter pdf(arquivo);
        g->imprime(pdf);
        // A new writer is in portrait, so landscape here was set by imprime itself.
        EXPECT_EQ(pdf.pageLayout().orientation(), QPageLayout::Landscape);
    }
    const QStringList paginas = uitest::pdfPages(arquivo);
    EXPECT_EQ(g->chart->title(), QStringLiteral("Estoque"));
    // Freed before the ASSERT, which leaves the test when it fails; TearDown frees only the
    // consultation.
    g->free();
    ASSERT_EQ(paginas.size(), 1);
    // The page says whose stock it is and of which day; the window keeps its short title.
    EXPECT_TRUE(paginas[0].simplified().contains(
        QStringLiteral("Estoque do material 1001 - ") + consulta->Label15->caption() +
        QStringLiteral(" em ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
        << paginas[0].toStdString();
    for (const QString& nome : nomes(consulta->Q_Almoxarifado))
        EXPECT_TRUE(paginas[0].contains(nome)) << nome.toStdString();
}

// The window's own texts, the exit button of its base included, follow the language.
TEST_F(ConsultaEstoque, CaptionsFollowTheLanguage) {
    struct Caso {
        int idioma;
        const char *janela, *sair, *grafico, *almoxarifado;
    };
    // Spanish and Portuguese share "&Gráfico"; the other three texts tell them apart.
    const Caso casos[] = {
        {lang::LangDispatcher::English, "Stock Inquiry", "E&xit", "&Chart", "Warehouse"},
        {lang::LangDispatcher::Spanish, "Consulta de Stock", "&Salir", "&Gráfico", "Almacén"},
        {lang::LangDispatcher::Portuguese, "Consulta de Estoque", "&Sair", "&Gráfico",
         "Almoxarifado"},
    };
    // The window is opened before any language is chosen, so the loop checks that an open window
    // changes its texts.
    abre();
    lang::LangDispatcher idiomas;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.idioma);
        idiomas.setActiveLanguage(c.idioma);
        uitest::settle();
        EXPECT_EQ(consulta->windowTitle(), QString::fromUtf8(c.janela));
        EXPECT_EQ(consulta->B_Sair->text(), QString::fromUtf8(c.sair));
        EXPECT_EQ(consulta->SpeedButton2->text(), QString::fromUtf8(c.grafico));
        // Column headings are not controls of their own, so the text is asked from the grid's
        // model; column 1 holds the warehouse.
        EXPECT_EQ(consulta->DBGrid1->model()->headerData(1, Qt::Horizontal).toString(),
                  QString::fromUtf8(c.almoxarifado));
    }
}

} // namespace
