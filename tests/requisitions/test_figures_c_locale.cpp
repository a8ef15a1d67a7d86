// Figures on a machine whose locale is C (as a fresh Debian often is): the session's language
// decides the separators of every number the storekeeper reads and types, on screen and on
// the printout, through the language dispatcher alone. This binary runs with LC_ALL=C.UTF-8.

#include "platform/lang/LangDispatcher.h"
#include "tests/requisitions/EditorFixture.h"
#include "tests/support/PdfText.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

namespace {

using Detalhe = TF_Requisicao_Material_Novo_Detalhe;

class FiguresOnACLocale : public reqtest::Editor {};

TEST_F(FiguresOnACLocale, TheLanguageDecidesTheSeparatorsOnScreenAndOnPaper) {
    ASSERT_EQ(QLocale::system().language(), QLocale::C) << "run with LC_ALL=C.UTF-8";
    // A quantity with thousands and decimals; the requisition's other item stays as it is.
    executa(QStringLiteral("UPDATE TAVRO_MAT.ITEM_REQUISICAO SET QUANTIDADE_DIGITADA_RET = 1234.5 "
                           "WHERE NUMERO_REQUISICAO = 2 AND CODIGO_MATERIAL = 1001"));
    struct Caso {
        int idioma;
        const char* nome;
        const char* digitada;  // the quantity as the item list and the number edit show it
        const char* impressa;  // the printout's typed quantity (",0.000")
        const char* principal; // the printout's main quantity of the other item
        const char* painel;    // the item editor's main quantity and value
    } casos[] = {
        {lang::LangDispatcher::Portuguese, "Portuguese", "1234,5", "1.234,500 UN", "0,500 KG",
         "2,00000 | 78,97"},
        {lang::LangDispatcher::Spanish, "Spanish", "1234,5", "1.234,500 UN", "0,500 KG",
         "2,00000 | 78,97"},
        {lang::LangDispatcher::English, "English", "1234.5", "1,234.500 UN", "0.500 KG",
         "2.00000 | 78.97"},
    };
    // The module's dispatcher, as the host's session has it; nothing else sets a locale.
    lang::LangDispatcher idiomas;
    for (const Caso& c : casos) {
        idiomas.setActiveLanguage(c.idioma);
        QCoreApplication::processEvents();
        QString lista, edicao, consulta;
        uitest::PreviewCatcher preview;
        altera(
            2,
            [&](Detalhe& ed) {
                db::Query& itens = ed.Q_Item_Requisicao;
                for (itens.first(); !itens.eof(); itens.next())
                    if (itens.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asInteger() == 1001)
                        break;
                ASSERT_FALSE(itens.eof());
                QAbstractItemModel* m = ed.DBGrid1->model();
                const int linha = itens.recNo() - 1;
                lista = m->data(m->index(linha, 2), Qt::DisplayRole).toString();
                uitest::click(ed.b_altera);
                uitest::click(ed.B_Print);
                ed.close();
            },
            [&] {
                modal.then(QStringLiteral("F_Item_Requisicao_Novo"), [&](ui::Form& f) {
                    auto& item = static_cast<TF_Item_Requisicao_Novo&>(f);
                    edicao = item.DBEdit2->text();
                    // Its quantity in the material's unit and its value.
                    consulta = item.DBText4->text() + QStringLiteral(" | ") + item.DBText5->text();
                    item.Cancela();
                    item.close();
                });
            });
        EXPECT_EQ(lista, QString::fromLatin1(c.digitada)) << c.nome;
        EXPECT_EQ(edicao, QString::fromLatin1(c.digitada)) << c.nome;
        EXPECT_EQ(consulta, QString::fromLatin1(c.painel)) << c.nome;
        ASSERT_EQ(preview.previews, 1) << c.nome;
        const QString pagina = preview.last.all();
        EXPECT_TRUE(pagina.contains(QString::fromLatin1(c.impressa))) << c.nome << "\n"
                                                                      << pagina.toStdString();
        EXPECT_TRUE(pagina.contains(QString::fromLatin1(c.principal))) << c.nome << "\n"
                                                                       << pagina.toStdString();
    }
    idiomas.setActiveLanguage(lang::LangDispatcher::Portuguese);
}

} // namespace
