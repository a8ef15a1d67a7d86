// The module's load step creates the shared search dialogs in their order, before the
// message window; LibExit frees them except the multi-select dialog, which goes at unload.

#include "module/ModuleLifetime.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5.h"
#include "search/C_PesquisaGlobal5Report.h"
#include "session/U_Erro.h"

#include <QPointer>
#include <gtest/gtest.h>

TEST(ModuleLoad, SharedSearchDialogsComeFirstAndLibExitFreesAllButTheReportDialog) {
    module::load();
    QStringList nomes;
    for (ui::Form* f : ui::app().forms())
        nomes << f->objectName();
    ASSERT_GE(nomes.size(), 5);
    EXPECT_EQ(nomes.mid(0, 5),
              (QStringList{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                           "F_PesquisaGlobal5Report", "F_Erro"}));
    ASSERT_NE(F_PesquisaGlobal, nullptr);
    EXPECT_FALSE(F_PesquisaGlobal->isVisible());
    QPointer<ui::Form> pesquisa = F_PesquisaGlobal;
    QPointer<ui::Form> relatorio = F_PesquisaGlobal5Report;

    module::libExit();
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_TRUE(pesquisa.isNull());
    EXPECT_FALSE(relatorio.isNull());
    EXPECT_EQ(F_PesquisaGlobal5Report, relatorio.data());

    module::unload();
    EXPECT_TRUE(relatorio.isNull());
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
}
