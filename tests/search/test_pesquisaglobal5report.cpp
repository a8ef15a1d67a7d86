// TF_PesquisaGlobal5Report over the demo materials: multi-selection, the active flag and
// the lone match.

#include "search/C_PesquisaGlobal5Report.h"
#include "tests/search/SearchFixture.h"

namespace {

class PesquisaGlobal5Report : public searchtest::DialogTest<TF_PesquisaGlobal5Report> {
protected:
    QStringList codigos() {
        return searchtest::coluna(dialogo->Query, QString::fromUtf8("Código"));
    }
    // Moving through the dialog's own query is the way to read SEL, so the walk shifts the current
    // row under the grid. The row number is saved first and set again at the end; without that,
    // the later check that recNo is still 5 would fail because of the helper and not the dialog.
    QStringList marcados() {
        QStringList out;
        db::Query& q = dialogo->Query;
        const int atual = q.recNo();
        for (q.first(); !q.eof(); q.next())
            if (q.fieldByName(QStringLiteral("SEL")).asFloat() == 1)
                out << q.fieldByName(QString::fromUtf8("Código")).asString();
        q.setRecNo(atual);
        return out;
    }
};

TEST_F(PesquisaGlobal5Report, MultiSelectionReturnsTheMarkedRowsInQueryOrder) {
    TParametrosPesquisa& p = dialogo->parametrosPesquisa;
    // SEL starts at 0 on all five rows, so nothing is marked when the dialog opens. ORDER BY 2
    // sorts by Código, the second column, which fixes row 3 as 1003 and row 5 as 1005 for the
    // steps below.
    p.Sql = QString::fromUtf8("SELECT 0 SEL, CODIGO_MATERIAL \"Código\", NOME \"Nome\" FROM "
                              "TAVRO_MAT.MATERIAL WHERE CODIGO_MATERIAL <= 1005 ORDER BY 2");
    p.ResultField = 1;
    p.utilizaMultiplasSelecao = true;
    uitest::ModalScript modal;
    // The script is queued before Open(), because Open() does not return until the dialog closes;
    // the steps inside run while it is showing.
    modal.then(QStringLiteral("F_PesquisaGlobal5Report"), [&](ui::Form&) {
        EXPECT_TRUE(dialogo->pnlMultiplasSelecao->isVisible());
        EXPECT_FALSE(dialogo->pnlAtivo->isVisible());
        // SEL is in the statement but must not be offered as a field to search by.
        EXPECT_EQ(dialogo->ComboBox1->items(),
                  (QStringList{QString::fromUtf8("Código"), QStringLiteral("Nome")}));
        EXPECT_EQ(dialogo->ComboBox1->text(), QStringLiteral("Nome"));
        EXPECT_EQ(dialogo->ComboBox2->currentData().toString(), QStringLiteral("Contendo"));
        EXPECT_EQ(codigos(), (QStringList{"1001", "1002", "1003", "1004", "1005"}));

        // The row is set once, to 1003, and both buttons must leave it there: the Space key
        // pressed after them marks the current row, and the final list expects that to be 1003.
        dialogo->Query.setRecNo(3);
        uitest::click(dialogo->b_SelecionarTodos);
        EXPECT_EQ(marcados().size(), 5);
        uitest::click(dialogo->b_DesmarcarTodos);
        EXPECT_TRUE(marcados().isEmpty());
        // Space marks the current row; inverting twice gives the marks and the row back.
        uitest::pressKey(Qt::Key_Space, Qt::NoModifier, dialogo->cxGrid1DBTableView1);
        // With 1003 and 1005 marked, the first inversion marks the other three, 1001, 1002 and
        // 1004, and the second returns to 1003 and 1005.
        dialogo->Query.setRecNo(5);
        uitest::pressKey(Qt::Key_Space, Qt::NoModifier, dialogo->cxGrid1DBTableView1);
        uitest::click(dialogo->b_InverterSelecao);
        EXPECT_EQ(marcados(), (QStringList{"1001", "1002", "1004"}));
        uitest::click(dialogo->b_InverterSelecao);
        EXPECT_EQ(marcados(), (QStringList{"1003", "1005"}));
        EXPECT_EQ(dialogo->Query.recNo(), 5);
        uitest::click(dialogo->B_OK);
    });
    const std::unique_ptr<QStringList> r = dialogo->Open();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(*r, (QStringList{"1003", "1005"}));
    // The parameters describe a single search. After OK they are cleared, so a caller has to fill
    // them again before the next Open().
    EXPECT_TRUE(dialogo->parametrosPesquisa.Sql.isEmpty()) << "reset after OK";
    EXPECT_FALSE(dialogo->parametrosPesquisa.utilizaMultiplasSelecao);
}

TEST_F(PesquisaGlobal5Report, TheActiveFlagFiltersAndAskingForNeitherIsRefused) {
    TParametrosPesquisa& p = dialogo->parametrosPesquisa;
    // The CASE makes 1001 and 1002 inactive and 1003 to 1005 active. The statement has no ORDER
    // BY, which is why the codes are compared as sets.
    p.Sql = QString::fromUtf8("SELECT CODIGO_MATERIAL \"Código\", NOME \"Nome\", CASE WHEN "
                              "CODIGO_MATERIAL <= 1002 THEN 0 ELSE 1 END ATIVO FROM "
                              "TAVRO_MAT.MATERIAL WHERE CODIGO_MATERIAL <= 1005");
    p.DefaultField = 1;
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        EXPECT_TRUE(dialogo->pnlAtivo->isVisible());
        EXPECT_EQ(dialogo->ComboBox1->items(),
                  (QStringList{QString::fromUtf8("Código"), QStringLiteral("Nome")}));
        // The dialog opens showing active rows, by a condition added as the last line of the
        // statement; ATIVO itself is left out of the field list.
        EXPECT_EQ(dialogo->Query.sql().lines().last(), QStringLiteral(" AND ATIVO = 1 "));
        EXPECT_EQ(searchtest::conjunto(codigos()), (QSet<QString>{"1003", "1004", "1005"}));
        // Ticking both flags gives all five rows. Clearing the active one then leaves the two
        // inactive rows, and clearing the second as well asks for neither, which brings the single
        // message checked below.
        dialogo->chkInativos->setChecked(true);
        EXPECT_EQ(codigos().size(), 5);
        dialogo->chkAtivos->setChecked(false);
        EXPECT_EQ(searchtest::conjunto(codigos()), (QSet<QString>{"1001", "1002"}));
        dialogo->chkInativos->setChecked(false);
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_EQ(dialogs.texts().front(),
                  QString::fromUtf8("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        EXPECT_EQ(dialogs.messages().front().type, ui::MsgDlgType::Information);
        uitest::pressKey(Qt::Key_Escape);
    });
    // Escape gives a null list, which a caller can tell apart from a list of values, and the
    // parameters are reset on this way out too.
    EXPECT_EQ(dialogo->Open(), nullptr);
    EXPECT_TRUE(dialogo->parametrosPesquisa.nomeCampoAtivo.isEmpty());
}

TEST_F(PesquisaGlobal5Report, ALoneMatchClosesAtOnceWithItsValue) {
    TParametrosPesquisa& p = dialogo->parametrosPesquisa;
    p.Sql = QString::fromUtf8(
        "SELECT CODIGO_MATERIAL \"Código\", NOME \"Nome\" FROM TAVRO_MAT.MATERIAL");
    // Código comes first in this statement and after SEL in the multi-selection one, yet
    // ResultField 1 returns the code in both.
    p.ResultField = 1;
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        // The text is typed in lower case and Return runs the search. The script does not press
        // OK: the one row found closes the dialog and supplies the result.
        uitest::typeText(QStringLiteral("lisa m16"));
        uitest::pressKey(Qt::Key_Return);
    });
    const std::unique_ptr<QStringList> r = dialogo->Open();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(*r, QStringList{QStringLiteral("2056")});
}

} // namespace
