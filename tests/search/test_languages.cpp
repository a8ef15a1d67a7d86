// The search dialogs follow a switch of language, and a translated operator list still
// searches with the operator it stands for.

#include "platform/lang/LangDispatcher.h"
#include "search/C_FiltroGlobal.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal5.h"
#include "search/C_PesquisaGlobal5Report.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Creates the four search forms once, then moves a single dispatcher through languages 3, 2 and 1
// and checks the texts of the living forms after each switch. The operator box gets its selection
// before the loop, so each pass shows that the visible text may go from "Contains" to "Contiene"
// while operadorEscolhido() still gives "Contendo". The dispatcher's block ends before the forms
// are freed.
TEST(SearchLanguages, CaptionsSwitchAndTheOperatorsKeepTheirMeaning) {
    auto* pesquisa = ui::Form::create<TF_PesquisaGlobal>(nullptr);
    auto* pesquisa5 = ui::Form::create<TF_PesquisaGlobal5>(nullptr);
    auto* relatorio = ui::Form::create<TF_PesquisaGlobal5Report>(nullptr);
    auto* filtro = ui::Form::create<TF_FiltroGlobal>(nullptr);
    // Entry 2 stands for "Contendo". Nothing selects it again, so a retranslation that lost the
    // selection would show up in the loop.
    pesquisa5->ComboBox2->setItemIndex(2);
    {
        lang::LangDispatcher idioma;
        struct Caso {
            int lingua;
            const char* pesquisa;
            const char* modo;
            const char* operador;
            const char* filtro;
            const char* periodo;
            const char* ativos;
        } casos[] = {
            {3, "Search ", "Search mode:", "Contains", "Filter", "Range", "Active"},
            {2, "Búsqueda ", "Modo de búsqueda:", "Contiene", "Filtro", "Período", "Activos"},
            {1, "Pesquisa ", "Modo de Pesquisa:", "Contendo", "Filtro", "Período", "Ativos"},
        };
        for (const Caso& c : casos) {
            idioma.setActiveLanguage(c.lingua);
            // Runs the events still queued after the switch before the captions are read.
            QCoreApplication::processEvents();
            EXPECT_EQ(pesquisa->caption(), QString::fromUtf8(c.pesquisa)) << c.lingua;
            EXPECT_EQ(pesquisa->Label1->caption(), QString::fromUtf8(c.modo)) << c.lingua;
            EXPECT_EQ(pesquisa5->ComboBox2->currentText(), QString::fromUtf8(c.operador));
            EXPECT_EQ(pesquisa5->operadorEscolhido(), QStringLiteral("Contendo"));
            EXPECT_EQ(filtro->caption(), QString::fromUtf8(c.filtro)) << c.lingua;
            EXPECT_EQ(filtro->SpeedButton12->caption(), QString::fromUtf8(c.periodo));
            EXPECT_EQ(relatorio->chkAtivos->text(), QString::fromUtf8(c.ativos));
        }
    }
    for (ui::Form* f : std::initializer_list<ui::Form*>{pesquisa, pesquisa5, relatorio, filtro})
        f->free();
}
