// The requisition printout opened from the editor's "Imprime", read back from its PDF.

#include "requisitions/U_Imprime_Requisicao_Manual.h"
#include "tests/requisitions/EditorFixture.h"
#include "tests/support/PdfText.h"

#include "platform/db/DisplayFormat.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using Detalhe = TF_Requisicao_Material_Novo_Detalhe;

// Prints requisitions through the editor's own print button and checks the text of the captured
// pages against the database rows behind them. Tests change those rows with SQL first where a case
// needs it, then call imprime, which opens the editor, clicks, and hands back one text per page.
// Where position on the page matters, peDaPagina exports the same preview to a PDF and reads back
// only its bottom strip. The default locale is Brazilian for the length of each test, so the
// patterns expect decimal commas and thousands dots.
class Impressao : public reqtest::Editor {
protected:
    void SetUp() override {
        reqtest::Editor::SetUp();
        // The default locale belongs to the whole process, so the old one is kept before it is
        // replaced and put back in TearDown. Otherwise tests that run later in the same process
        // would format numbers the Brazilian way.
        localeAnterior = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void TearDown() override {
        QLocale::setDefault(localeAnterior);
        reqtest::Editor::TearDown();
    }
    // The printout of requisition `numero` as the editor's "Imprime" shows it (empty when
    // nothing was previewed).
    uitest::PrintedReport imprime(int numero, int* previews = nullptr) {
        // The catcher is declared before the editor opens, so it is already in place when the
        // click raises the preview, and it outlives the editor so that its count and last report
        // can be read afterwards.
        uitest::PreviewCatcher preview;
        altera(numero, [&](Detalhe& ed) {
            uitest::click(ed.B_Print);
            ed.close();
        });
        if (previews)
            *previews = preview.previews;
        return preview.last;
    }
    // The text printed in the lowest fifth of the first page of requisition `numero`'s
    // printout (pdftotext's crop box, in points of the A4 page).
    QString peDaPagina(int numero) {
        // The folder and the PDF in it are deleted when this object goes out of scope, so
        // pdftotext has to finish before the function returns.
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("requisicao.pdf"));
        uitest::PreviewCatcher preview;
        preview.inspect = [&](report::Report& r) { r.exportPdf(arquivo); };
        altera(numero, [&](Detalhe& ed) {
            uitest::click(ed.B_Print);
            ed.close();
        });
        QProcess p;
        // The crop starts at y 674 and is 168 high: 674 + 168 = 842 points, the full height of A4,
        // and 168 / 842 is about a fifth. The final "-" sends the text to standard output, where
        // it is read below.
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                 QStringLiteral("1"), QStringLiteral("-layout"), QStringLiteral("-enc"),
                 QStringLiteral("UTF-8"), QStringLiteral("-x"), QStringLiteral("0"),
                 QStringLiteral("-y"), QStringLiteral("674"), QStringLiteral("-W"),
                 QStringLiteral("595"), QStringLiteral("-H"), QStringLiteral("168"), arquivo,
                 QStringLiteral("-")});
        // ADD_FAILURE is used because the ASSERT macros cannot return from a function that yields
        // a value. A pdftotext that never started also lands here, since waitForFinished then
        // returns false.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QLocale localeAnterior;
    // Searches anywhere in the text, not for a full match. The pattern is UTF-8 so accents compare
    // correctly; \s also crosses line ends, while a plain dot does not.
    static bool tem(const QString& texto, const char* padrao) {
        return texto.contains(QRegularExpression(QString::fromUtf8(padrao)));
    }
};

TEST_F(Impressao, HeaderItemsWithTheirFormatsAndTheItemCount) {
    int previews = 0;
    const auto p = imprime(2, &previews);
    ASSERT_EQ(previews, 1);
    ASSERT_EQ(p.texts.size(), 1);
    const QString& t = p.texts[0];
    EXPECT_TRUE(t.contains(QStringLiteral("Requisição : %1 / 2").arg(ano()))) << t.toStdString();
    EXPECT_TRUE(tem(t, "Data : \\d\\d/\\d\\d/\\d{4}\\s+Solicitante : ANTÔNIO FERREIRA LIMA\\s+"
                       "Documento : OS 1/2026"));
    EXPECT_TRUE(tem(t, "Observações : ROLAMENTOS PARA A PRENSA HIDRÁULICA"));
    EXPECT_TRUE(tem(t, "Código\\s+Material\\s+Obj. Custo\\s+Almox.\\s+Quantidade\\s+Un.\\s+"
                       "Quantidade Principal\\s+Un.\\s+Valor"))
        << "every column title whole\n"
        << t.toStdString();
    EXPECT_TRUE(tem(t, "1001\\s+ROLAMENTO RÍGIDO DE ESFERAS 6205 2RS\\s+12\\s+2\\s+2,000 UN\\s+"
                       "2,000 UN\\s+78,97"));
    // The grease is typed in grams and stocked in kilograms: 500 x 0.001 = 0,500 KG, so the two
    // quantity columns differ here, unlike the bearing's 2,000 UN in both.
    EXPECT_TRUE(tem(t, "1012\\s+GRAXA DE LÍTIO EP2\\s+12\\s+2\\s+500,000 G\\s+0,500 KG\\s+12,30"));
    // The word boundary keeps a count such as 20 from passing as 2.
    EXPECT_TRUE(tem(t, "Total de Itens : 2\\b"));
    EXPECT_TRUE(tem(t, "Emissão:\\s+\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\s+Página:\\s+1"));
}

// After the item count the requisition's value, the sum of the printed values; the requester
// and the storekeeper who issued it sign at the foot of the page, far below the items.
TEST_F(Impressao, TheTotalValueAndTheSignaturesAtTheFootOfTheLastPage) {
    const auto p = imprime(2);
    ASSERT_EQ(p.texts.size(), 1);
    const QString& t = p.texts[0];
    EXPECT_TRUE(tem(t, "Total de Itens : 2\\b")) << t.toStdString();
    // 78,97 + 12,30, as the two lines print them.
    EXPECT_TRUE(tem(t, "Valor Total :\\s+91,27\\n")) << t.toStdString();
    // The lowest fifth of the page holds the signatures and the footer, and nothing else.
    const QString pe = peDaPagina(2);
    // The leading anchor means no text may come before the names in the strip. [\s\S]* is needed
    // to reach the footer because a dot would stop at the first line end.
    EXPECT_TRUE(tem(pe, "^\\s*ANTÔNIO FERREIRA LIMA\\s{2,}JOÃO CARLOS PEREIRA\\s*\\n\\s*"
                        "Solicitante\\s{2,}Almoxarife\\s*\\n[\\s\\S]*Emissão:"))
        << pe.toStdString();
    EXPECT_FALSE(pe.contains(QStringLiteral("Valor Total"))) << pe.toStdString();

    // A storekeeper without an employee row signs with his login.
    executa(QStringLiteral("UPDATE TAVRO_RH.FUNCIONARIO SET USERNAME = NULL WHERE USERNAME = "
                           "'ALMOX1'"));
    EXPECT_TRUE(tem(imprime(2).all(), "ANTÔNIO FERREIRA LIMA\\s{2,}ALMOX1\\s*\\n"));
}

TEST_F(Impressao, ThousandsLongNamesAndALongRequisitionRepeatingItsHeader) {
    executa(QStringLiteral("UPDATE TAVRO_MAT.ITEM_REQUISICAO SET QUANTIDADE_DIGITADA_RET = 1234.5 "
                           "WHERE NUMERO_REQUISICAO = 2 AND CODIGO_MATERIAL = 1001"));
    executa(QStringLiteral(
        "UPDATE TAVRO_MAT.MATERIAL SET NOME = 'GRAXA DE LÍTIO EP2 BALDE VINTE QUILOS "
        "MANCAIS PESADOS' "
        "WHERE CODIGO_MATERIAL = 1012"));
    // Every other material as one more item: several pages.
    executa(
        QStringLiteral("INSERT INTO TAVRO_MAT.ITEM_REQUISICAO (ANO_REQUISICAO, NUMERO_REQUISICAO, "
                       "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE_REQUISITADA, "
                       "QUANTIDADE_APROVADA, QUANTIDADE_RETIRADA, QUANTIDADE_DIGITADA_RET, "
                       "CODIGO_UNIDADE_DIGITADA_RET) SELECT %1, 2, CODIGO_MATERIAL, "
                       "MIN(CODIGO_ALMOXARIFADO), 1, 1, 1, 1, 'UN' FROM TAVRO_MAT.ESTOQUE "
                       "WHERE CODIGO_MATERIAL > 1012 GROUP BY CODIGO_MATERIAL")
            .arg(ano()));
    // Counted from the table because the number of added rows depends on the stock data; the GROUP
    // BY above gives one row per material even when several warehouses hold it.
    const int itens = valor(QStringLiteral("SELECT COUNT(*) FROM TAVRO_MAT.ITEM_REQUISICAO WHERE "
                                           "NUMERO_REQUISICAO = 2 AND ANO_REQUISICAO = %1")
                                .arg(ano()))
                          .toInt();
    ASSERT_GT(itens, 60);

    const auto p = imprime(2);
    ASSERT_GT(p.texts.size(), 1);
    int linhas = 0;
    for (int i = 0; i < p.texts.size(); ++i) {
        const QString& t = p.texts[i];
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(tem(t, "Solicitante : ANTÔNIO FERREIRA LIMA"));
        EXPECT_TRUE(tem(t, "Observações : ROLAMENTOS"));
        EXPECT_TRUE(tem(t, "Código\\s+Material\\s+Obj. Custo"));
        const bool ultima = i + 1 == p.texts.size();
        // Comparing with ultima checks both directions: the totals and signatures must be on the
        // last page and must be missing from each earlier one.
        EXPECT_EQ(t.contains(QStringLiteral("Total de Itens")), ultima);
        EXPECT_EQ(t.contains(QStringLiteral("Valor Total")), ultima);
        EXPECT_EQ(t.contains(QStringLiteral("Almoxarife")), ultima);
        // An item line starts with its numeric code followed by a column gap. Summed over the
        // pages, the count must equal the table's, so an item lost or printed twice at a page
        // break shows up.
        linhas += t.count(QRegularExpression(QStringLiteral("^\\s*\\d+\\s{2,}\\S"),
                                             QRegularExpression::MultilineOption));
    }
    EXPECT_EQ(linhas, itens);
    const QString tudo = p.all();
    EXPECT_TRUE(
        tem(tudo, QStringLiteral("Total de Itens : %1\\b").arg(itens).toUtf8().constData()));
    EXPECT_TRUE(tem(tudo, "1001\\s+ROLAMENTO .*\\s1\\.234,500 UN"));
    EXPECT_TRUE(tem(tudo, "1012\\s+GRAXA DE LÍTIO EP2 BALDE VINTE QUILOS"));
    EXPECT_FALSE(tudo.contains(QStringLiteral("PESADOS"))) << "cut at the column, not wrapped";
    // The total is every line's value, whatever page it printed on.
    const double soma =
        valor(QStringLiteral("SELECT SUM(VALOR_UNITARIO * CASE WHEN QUANTIDADE_RETIRADA = 0 THEN "
                             "1 ELSE QUANTIDADE_RETIRADA END) FROM TAVRO_MAT.ITEM_REQUISICAO "
                             "WHERE NUMERO_REQUISICAO = 2 AND ANO_REQUISICAO = %1")
                  .arg(ano()))
            .toDouble();
    // The number is escaped because its thousands dot would otherwise match any character, and the
    // \n requires the line to end right after the figure.
    EXPECT_TRUE(tudo.contains(QRegularExpression(
        QStringLiteral("Valor Total :\\s+") +
        QRegularExpression::escape(db::formatNumber(soma, QStringLiteral(",0.00"))) +
        QStringLiteral("\\n"))))
        << soma;
}

TEST_F(Impressao, ARequisitionWithoutItemsShowsNothing) {
    executa(QStringLiteral("DELETE FROM TAVRO_MAT.ITEM_REQUISICAO WHERE NUMERO_REQUISICAO = 2"));
    // Starting at -1 shows that the 0 checked below was written by imprime and is not just the
    // initial value.
    int previews = -1;
    imprime(2, &previews);
    EXPECT_EQ(previews, 0);
}

} // namespace
