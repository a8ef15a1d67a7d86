// TF_PesquisaGlobal2 over the demo database: the stock consultation's material lookup.

#include "search/C_PesquisaGlobal2.h"
#include "tests/search/SearchFixture.h"

#include "platform/db/StatementObserver.h"

#include <algorithm>

namespace {

// Opens the material lookup from a statement that the dialog wraps in SELECT * FROM (...),
// followed by one marker comment for the condition and one for the order. Searches and title
// clicks write their clause on the line below its marker, so each can be replaced without touching
// the other. The tests type words or set the boxes inside a ModalScript step that runs during
// Open(), then check the clause written, the rows listed and the value returned.
const QString kMateriais = QString::fromUtf8(
    "SELECT CODIGO_MATERIAL \"Código\", NOME \"Material\" FROM TAVRO_MAT.MATERIAL");

class PesquisaGlobal2 : public searchtest::DialogTest<TF_PesquisaGlobal2> {
protected:
    // With these arguments the field box starts on the second column, "Material", and the result
    // is the first one, the code.
    QVariant abreMateriais() { return dialogo->Open(kMateriais, 1, 2, 1, pgWordSearch); }
    QStringList materiais() {
        return searchtest::coluna(dialogo->Query, QStringLiteral("Material"));
    }
    void busca(const QString& palavra) {
        dialogo->Word_Search->setText(palavra);
        dialogo->B_Pesquisa->click();
    }
    QString linhaWhere() const {
        const QStringList l = dialogo->Query.sql().lines();
        const auto i = l.indexOf(search::kMarcadorWhere);
        // Gives an empty string when the marker is missing or is the last line. Before the first
        // search the line below it is the ORDER BY marker, so that is what comes back then.
        return i >= 0 && i + 1 < l.size() ? l.at(i + 1) : QString();
    }
};

TEST_F(PesquisaGlobal2, WrapsTheStatementSearchesWithEnterAndReturnsTheChosenColumn) {
    uitest::ModalScript modal;
    modal.then(QStringLiteral("F_PesquisaGlobal2"), [&](ui::Form&) {
        // The statement as it stands before any search: three lines of wrapping and the two
        // markers, with no clause below either of them.
        EXPECT_EQ(dialogo->Query.sql().lines(),
                  (QStringList{"SELECT * FROM (", kMateriais, ")", "/* Clausula WHERE */",
                               "/* Clausula ORDER BY */"}));
        EXPECT_EQ(dialogo->ComboBox1->items(),
                  (QStringList{QString::fromUtf8("Código"), QStringLiteral("Material")}));
        EXPECT_EQ(dialogo->ComboBox1->text(), QStringLiteral("Material"));
        EXPECT_EQ(dialogo->operadorEscolhido(), QStringLiteral("Contendo"));
        EXPECT_EQ(uitest::focused(), dialogo->Word_Search);
        // The full row count, compared later with the result of searching for an empty word.
        const auto todos = materiais().size();
        EXPECT_GT(todos, 10);

        uitest::typeText(QStringLiteral("rolamento"));
        uitest::pressKey(Qt::Key_Return);
        EXPECT_EQ(linhaWhere(), QStringLiteral("WHERE Upper(\"Material\") LIKE '%ROLAMENTO%' "));
        EXPECT_EQ(uitest::focused(), dialogo->DBGrid1);
        const QStringList achados = materiais();
        ASSERT_GE(achados.size(), 2);
        for (const QString& m : achados)
            EXPECT_TRUE(m.contains(QStringLiteral("ROLAMENTO"))) << m.toStdString();

        // An empty word with "Contendo" matches every non-null value again.
        busca(QString());
        EXPECT_EQ(materiais().size(), todos);
        busca(QStringLiteral("rolamento"));
        // Return in the word box would search again, so the focus has to be in the grid for the
        // key to accept the row.
        dialogo->setActiveControl(dialogo->DBGrid1);
        uitest::pressKey(Qt::Key_Return);
    });
    const QVariant codigo = abreMateriais();
    ASSERT_TRUE(codigo.isValid());
    // The result is checked through its name, because without an order any of the matching
    // materials may be the first row.
    EXPECT_TRUE(valor(QStringLiteral("SELECT NOME FROM TAVRO_MAT.MATERIAL WHERE "
                                     "CODIGO_MATERIAL = ") +
                      QString::number(codigo.toInt()))
                    .toString()
                    .contains(QStringLiteral("ROLAMENTO")));
    EXPECT_FALSE(dialogo->Query.active());
}

// Three rows with fixed codes make the expected lists exact. The upper and lower modes convert
// both the column and the word, and the third mode compares them as they are.
TEST_F(PesquisaGlobal2, CaseModesOperatorsAndQuotedWords) {
    // A quote in the data and in the word: the word is a literal, never part of the SQL.
    const QString sql = QString::fromUtf8(
        "SELECT 1 \"Código\", 'CAIXA D''ÁGUA 500 L' \"Material\" FROM DUAL UNION ALL "
        "SELECT 2, 'Bomba dagua' FROM DUAL UNION ALL SELECT 3, 'PARAFUSO 1/2\"' FROM DUAL");
    struct Caso {
        ui::RadioButton* TF_PesquisaGlobal2::*modo;
        QString campo;
        QString operador;
        QString palavra;
        // The whole expected line, including its trailing blank. A quote in the word appears
        // doubled, as SQL requires inside a literal.
        QString where;
        QStringList codigos;
    };
    // The first two cases differ by one letter: only a to z are raised, so "d'água" becomes D'áGUA
    // and misses the row that "D'ÁGUA" finds. Without conversion "DAGUA" misses 'Bomba dagua' as
    // well. For >= 'P' only PARAFUSO qualifies, as B and C sort before P.
    const std::vector<Caso> casos = {
        {&TF_PesquisaGlobal2::RadioMaiuscula,
         "Material",
         "Contendo",
         QString::fromUtf8("d'água"),
         QString::fromUtf8("WHERE Upper(\"Material\") LIKE '%D''áGUA%' "),
         {}},
        {&TF_PesquisaGlobal2::RadioMaiuscula,
         "Material",
         "Contendo",
         QString::fromUtf8("D'ÁGUA"),
         QString::fromUtf8("WHERE Upper(\"Material\") LIKE '%D''ÁGUA%' "),
         {"1"}},
        {&TF_PesquisaGlobal2::RadioMinuscula,
         "Material",
         "Iniciado",
         QStringLiteral("BOMBA"),
         QStringLiteral("WHERE Lower(\"Material\") LIKE 'bomba%' "),
         {"2"}},
        {&TF_PesquisaGlobal2::RadioIdentico,
         "Material",
         "Finalizado",
         QStringLiteral("dagua"),
         QStringLiteral("WHERE \"Material\" LIKE '%dagua' "),
         {"2"}},
        {&TF_PesquisaGlobal2::RadioIdentico,
         "Material",
         "Contendo",
         QStringLiteral("DAGUA"),
         QStringLiteral("WHERE \"Material\" LIKE '%DAGUA%' "),
         {}},
        {&TF_PesquisaGlobal2::RadioIdentico,
         "Material",
         "=",
         QStringLiteral("PARAFUSO 1/2\""),
         QStringLiteral("WHERE \"Material\" = 'PARAFUSO 1/2\"' "),
         {"3"}},
        {&TF_PesquisaGlobal2::RadioIdentico,
         "Material",
         ">=",
         QStringLiteral("P"),
         QStringLiteral("WHERE \"Material\" >= 'P' "),
         {"3"}},
        // Several words with "Contendo": each must appear, in any order, each bound.
        {&TF_PesquisaGlobal2::RadioMaiuscula,
         "Material",
         "Contendo",
         QString::fromUtf8(" 500  D'ÁGUA "),
         QStringLiteral("WHERE Upper(\"Material\") LIKE :PALAVRA_1 AND Upper(\"Material\") LIKE "
                        ":PALAVRA_2 "),
         {"1"}},
        {&TF_PesquisaGlobal2::RadioMinuscula,
         "Material",
         "Contendo",
         QStringLiteral("DAGUA bomba"),
         QStringLiteral("WHERE Lower(\"Material\") LIKE :PALAVRA_1 AND Lower(\"Material\") LIKE "
                        ":PALAVRA_2 "),
         {"2"}},
        {&TF_PesquisaGlobal2::RadioIdentico,
         "Material",
         "Iniciado",
         QStringLiteral("Bomba dagua"),
         QStringLiteral("WHERE \"Material\" LIKE 'Bomba dagua%' "),
         {"2"}},
        {&TF_PesquisaGlobal2::RadioMaiuscula,
         "Material",
         "<>",
         QStringLiteral("x'; DELETE FROM TAVRO_MAT.MATERIAL; --"),
         QStringLiteral("WHERE Upper(\"Material\") <> 'X''; DELETE FROM TAVRO_MAT.MATERIAL; --' "),
         {"1", "2", "3"}},
    };
    // Counted before the dialog opens and again after it closes, so a statement hidden in a typed
    // word would show as a difference. That last word equals none of the three names, so <> lists
    // them all.
    const QVariant antes = valor(QStringLiteral("SELECT COUNT(*) FROM TAVRO_MAT.MATERIAL"));
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        for (const Caso& c : casos) {
            (dialogo->*c.modo)->setChecked(true);
            dialogo->ComboBox1->setCurrentText(c.campo);
            // The entry is found by the operator stored with it and not by the text on screen,
            // which may be translated.
            dialogo->ComboBox2->setItemIndex(dialogo->ComboBox2->findData(c.operador));
            busca(c.palavra);
            EXPECT_EQ(linhaWhere(), c.where);
            EXPECT_EQ(searchtest::coluna(dialogo->Query, QString::fromUtf8("Código")), c.codigos)
                << c.where.toStdString();
        }
        uitest::pressKey(Qt::Key_Escape);
    });
    EXPECT_FALSE(dialogo->Open(sql, 1, 2, 1, pgWordSearch).isValid());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TAVRO_MAT.MATERIAL")), antes);
    EXPECT_TRUE(dialogs.texts().empty());
}

// A search must keep the order chosen by a title click, and that click must keep the search. Both
// clauses last only until the dialog closes, while the text of the word box survives into the next
// use.
TEST_F(PesquisaGlobal2, TitleOrderAndSearchKeepEachOtherAndTheWordBoxKeepsItsText) {
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        busca(QStringLiteral("a"));
        searchtest::clicaTitulo(dialogo->DBGrid1, QStringLiteral("Material"));
        const QStringList l = dialogo->Query.sql().lines();
        // The last four lines are the two markers, each followed by its clause, so the three lines
        // of wrapping before them are left out.
        EXPECT_EQ(l.mid(l.size() - 4),
                  (QStringList{"/* Clausula WHERE */", "WHERE Upper(\"Material\") LIKE '%A%' ",
                               "/* Clausula ORDER BY */", "ORDER BY \"Material\""}));
        QStringList m = materiais();
        EXPECT_TRUE(std::is_sorted(m.begin(), m.end()));
        // Ascending only: a second click sorts the same way.
        searchtest::clicaTitulo(dialogo->DBGrid1, QStringLiteral("Material"));
        EXPECT_EQ(materiais(), m);
        busca(QStringLiteral("o"));
        m = materiais();
        EXPECT_TRUE(std::is_sorted(m.begin(), m.end()));
        EXPECT_TRUE(dialogo->Query.sql().lines().endsWith(QStringLiteral("ORDER BY \"Material\"")));
        uitest::click(dialogo->B_Cancela);
    });
    // Runs the step queued above. The next step is queued only after this has returned, for a
    // second use of the same dialog.
    EXPECT_FALSE(abreMateriais().isValid());

    // Next use: the statement, condition and order are rebuilt; the word box keeps its text.
    modal.then([&](ui::Form&) {
        EXPECT_EQ(dialogo->Word_Search->text(), QStringLiteral("o"));
        // Five lines are the wrapping and the two bare markers, so neither the condition nor the
        // order of the first use is left.
        EXPECT_EQ(dialogo->Query.sql().count(), 5);
        dialogo->close();
    });
    EXPECT_FALSE(abreMateriais().isValid());
}

TEST_F(PesquisaGlobal2, ACallersOwnOrderHoldsInsideTheWrapperAndSingleStyleHidesThePanel) {
    const QString sql = kMateriais + QStringLiteral(" ORDER BY NOME DESC");
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        EXPECT_FALSE(dialogo->Panel1->isVisible());
        EXPECT_FALSE(dialogo->B_Pesquisa->isVisible());
        EXPECT_FALSE(dialogo->Pesquisar1->isEnabled());
        QStringList m = materiais();
        // The caller sorts descending, so the reversed list must be ascending. The dialog adds no
        // order of its own here that could hide a loss of the inner one.
        std::reverse(m.begin(), m.end());
        EXPECT_TRUE(std::is_sorted(m.begin(), m.end()));
        dialogo->Query.first();
        // visualRect() gives coordinates of the viewport, so the click has to be sent there and
        // not to the grid itself. It accepts the first row, as Return does.
        uitest::doubleClick(
            dialogo->DBGrid1->viewport(),
            dialogo->DBGrid1->visualRect(dialogo->DBGrid1->model()->index(0, 0)).center());
    });
    const QVariant codigo = dialogo->Open(sql, 1, 1, 1, pgSingle);
    EXPECT_EQ(codigo, valor(QStringLiteral("SELECT CODIGO_MATERIAL FROM TAVRO_MAT.MATERIAL "
                                           "ORDER BY NOME DESC")));
}

} // namespace
