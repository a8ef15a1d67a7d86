// TF_PesquisaGlobal over the demo database: the requester lookup as the requisition editor
// prepares it, driven with keys through the real dialog.

#include "requisitions/U_Item_Requisicao_Novo.h"
#include "search/C_PesquisaGlobal.h"
#include "search/SearchText.h"
#include "tests/search/SearchFixture.h"

#include "platform/db/StatementObserver.h"

#include <algorithm>

namespace {

// Runs the lookup dialog against database rows, from the caller's settings to the value that comes
// back. A test fills Query, ResultField and WordSearch, queues a step in a ModalScript and then
// calls Open(); the step runs while Open() is waiting on the modal dialog, so the checks inside it
// come before the ones on the result. Accepting a row returns the chosen column, and the other
// ways out return an invalid QVariant. The statement text and its parameters are read back from
// Query to show how searches and title clicks change them.
const QString kLinha1 =
    QString::fromUtf8("Select /*PRG# 2051*/  nome \"Nome\", codigo_funcionario \"Código\" from "
                      "TAVRO_RH.Funcionario");
const QString kLinha2 = QStringLiteral("Where nome like :WordSearch");

// The two readers show both ends of a search: padrao() gives the pattern bound to the statement,
// and nomes() gives the names it listed.
class PesquisaGlobal : public searchtest::DialogTest<TF_PesquisaGlobal> {
protected:
    // The requester lookup: statement, result column and word search as its caller sets them.
    void preparaSolicitante() {
        // Clearing first matters because one test prepares the same dialog several times; without
        // it the two lines would pile up under the earlier ones.
        dialogo->Query.sql().clear();
        dialogo->Query.sql().add(kLinha1);
        dialogo->Query.sql().add(kLinha2);
        // Result columns count from 1, so 2 is "Código", the second column of the select list.
        dialogo->ResultField = 2;
        dialogo->WordSearch = true;
    }
    QStringList nomes() { return searchtest::coluna(dialogo->Query, QStringLiteral("Nome")); }
    QString padrao() { return dialogo->Query.paramByName(QStringLiteral("WordSearch")).asString(); }
};

// The same key does two jobs here, depending on the focus: Return in the word box searches and
// moves the focus to the grid, and Return in the grid accepts the current row.
TEST_F(PesquisaGlobal, ListsEveryRowThenEnterSearchesFocusesTheGridAndEnterAccepts) {
    preparaSolicitante();
    uitest::ModalScript modal;
    modal.then(QStringLiteral("F_PesquisaGlobal"), [&](ui::Form&) {
        EXPECT_TRUE(dialogo->Panel1->isVisible());
        EXPECT_TRUE(dialogo->Pesquisar1->isEnabled());
        EXPECT_EQ(uitest::focused(), dialogo->Word_Search);
        // With no word typed the pattern is just the two wildcards, which match every name that
        // isn't null, so the dialog opens with all 12 employees listed.
        EXPECT_EQ(padrao(), QStringLiteral("%%"));
        EXPECT_EQ(nomes().size(), 12);
        EXPECT_EQ(searchtest::titulos(dialogo->DBGrid1),
                  (QStringList{QStringLiteral("Nome"), QString::fromUtf8("Código")}));

        uitest::typeText(QStringLiteral("carlos"));
        uitest::pressKey(Qt::Key_Return);
        EXPECT_EQ(padrao(), QStringLiteral("%CARLOS%"));
        EXPECT_EQ(uitest::focused(), dialogo->DBGrid1);
        // Compared as a set because the statement has no ORDER BY, so the order of the three
        // matches isn't part of what is checked.
        EXPECT_EQ(
            searchtest::conjunto(searchtest::coluna(dialogo->Query, QString::fromUtf8("Código"))),
            (QSet<QString>{"1", "6", "8"}));
        uitest::pressKey(Qt::Key_Down);
        uitest::pressKey(Qt::Key_Return);
    });
    const QVariant codigo = dialogo->Open();
    ASSERT_TRUE(codigo.isValid());
    // The name is looked up from the returned code instead of being written here, since either of
    // the remaining matches, 6 or 8, may be the second row.
    const QVariant nome = valor(QStringLiteral("SELECT NOME FROM TAVRO_RH.FUNCIONARIO WHERE "
                                               "CODIGO_FUNCIONARIO = ") +
                                QString::number(codigo.toInt()));
    EXPECT_TRUE(nome.toString().contains(QStringLiteral("CARLOS")));
    EXPECT_NE(codigo.toInt(), 1) << "Down moved to the second match before Enter";
    // GetResults() still answers after Open() has closed the query. Its columns also count from 1,
    // and asking for column 3 of a two-column statement gives an invalid value.
    EXPECT_EQ(dialogo->GetResults(1), nome);
    EXPECT_EQ(dialogo->GetResults(2).toInt(), codigo.toInt());
    EXPECT_FALSE(dialogo->GetResults(3).isValid());
    EXPECT_FALSE(dialogo->Query.active());
}

TEST_F(PesquisaGlobal, WordPatternsUpperCaseOnlyAToZAndNeverBreakTheStatement) {
    struct Caso {
        // A pointer to member lets each table row name its search mode; the loop applies it to the
        // dialog.
        ui::RadioButton* TF_PesquisaGlobal::*modo;
        QString palavra;
        QString padrao;
        int linhas;
    };
    // One word of 10,000 characters, bound as a pattern of 10,002 with its two wildcards. Since x
    // lies between a and z, toUpper() gives the same text as the dialog's narrower conversion.
    const QString longa(10000, u'x');
    // RadioButton1 puts % on both sides, RadioButton2 only after the word and RadioButton3 only
    // before it. Only a to z are raised, so "joão" becomes "JOãO" and finds nobody, while "JOÃO",
    // trimmed of its blanks, finds two. In the first mode "d'arc' OR 1=1 --" splits at the blanks
    // and its longest piece, the six characters d'arc', goes to :WordSearch; in the second mode
    // the whole text stays one pattern.
    const std::vector<Caso> casos = {
        {&TF_PesquisaGlobal::RadioButton1, QStringLiteral("carlos"), QStringLiteral("%CARLOS%"), 3},
        {&TF_PesquisaGlobal::RadioButton1, QString::fromUtf8("joão"), QString::fromUtf8("%JOãO%"),
         0},
        {&TF_PesquisaGlobal::RadioButton1, QString::fromUtf8("  JOÃO "),
         QString::fromUtf8("%JOÃO%"), 2},
        {&TF_PesquisaGlobal::RadioButton2, QStringLiteral("jo"), QStringLiteral("JO%"), 3},
        {&TF_PesquisaGlobal::RadioButton3, QStringLiteral("silva"), QStringLiteral("%SILVA"), 1},
        // Several words: the longest is the caller's parameter, the others are bound outside.
        {&TF_PesquisaGlobal::RadioButton1, QStringLiteral("d'arc' OR 1=1 --"),
         QStringLiteral("%D'ARC'%"), 0},
        {&TF_PesquisaGlobal::RadioButton1, QStringLiteral("a; DELETE FROM TAVRO_RH.FUNCIONARIO"),
         QStringLiteral("%TAVRO_RH.FUNCIONARIO%"), 0},
        {&TF_PesquisaGlobal::RadioButton2, QStringLiteral("d'arc' OR 1=1 --"),
         QStringLiteral("D'ARC' OR 1=1 --%"), 0},
        {&TF_PesquisaGlobal::RadioButton1, longa, u'%' + longa.toUpper() + u'%', 0},
    };
    preparaSolicitante();
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        // The cases share one opened dialog, so each search starts from the statement and
        // parameters that the one before it left behind.
        for (const Caso& c : casos) {
            (dialogo->*c.modo)->setChecked(true);
            dialogo->Word_Search->setText(c.palavra);
            dialogo->B_Pesquisa->click();
            // The message is cut to 40 characters so that a failure on the longest word stays
            // readable.
            EXPECT_EQ(padrao(), c.padrao) << c.palavra.left(40).toStdString();
            EXPECT_EQ(nomes().size(), c.linhas) << c.palavra.left(40).toStdString();
        }
        uitest::pressKey(Qt::Key_Escape, Qt::NoModifier, dialogo->DBGrid1);
    });
    EXPECT_FALSE(dialogo->Open().isValid());
    // All 12 rows are still there after the case with DELETE in its text, which shows that the
    // typed words were compared as data and not run.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TAVRO_RH.FUNCIONARIO")).toInt(), 12);
    EXPECT_TRUE(dialogs.texts().empty());
}

// In the first three cases no word is typed, so the list is full and a row is current; the Null
// result comes from the way of closing and not from a lack of rows. The fourth case empties the
// list first, so OK has no row to return.
TEST_F(PesquisaGlobal, CancelEscCloseAndOkOnAnEmptyListGiveNull) {
    struct Caso {
        const char* como;
        std::function<void()> fecha;
    };
    const std::vector<Caso> casos = {
        {"Esc in the grid",
         [&] { uitest::pressKey(Qt::Key_Escape, Qt::NoModifier, dialogo->DBGrid1); }},
        {"Cancela", [&] { uitest::click(dialogo->B_Cancela); }},
        {"closing the window", [&] { dialogo->close(); }},
        {"OK on an empty list",
         [&] {
             dialogo->Word_Search->setText(QStringLiteral("NINGUEM COM ESTE NOME"));
             dialogo->B_Pesquisa->click();
             ASSERT_TRUE(dialogo->Query.isEmpty());
             uitest::click(dialogo->B_OK);
         }},
    };
    for (const Caso& c : casos) {
        // The dialog is reused for each way of closing, so the caller's settings are made again
        // before each Open().
        preparaSolicitante();
        QVariant campo = 7; // the caller's field keeps its value on a Null result
        uitest::ModalScript modal;
        modal.then([&](ui::Form&) { c.fecha(); });
        const QVariant r = dialogo->Open();
        EXPECT_FALSE(r.isValid()) << c.como;
        if (r.isValid())
            campo = r;
        EXPECT_EQ(campo.toInt(), 7) << c.como;
        // Nothing pending means that the closing step really ran. An Open() that returned at once
        // without showing the dialog would also give Null and would otherwise pass.
        EXPECT_EQ(modal.pending(), 0u);
    }
}

// With WordSearch off the dialog is a plain pick list: the search panel is hidden, its action is
// disabled and the statement runs with the values its caller has bound.
TEST_F(PesquisaGlobal, WithoutWordSearchTheCallersOwnParametersAreUsedAndF3DoesNothing) {
    dialogo->Query.sql().setLines({
        QString::fromUtf8("select /*PRG# 1706*/ distinct u.descricao \"Descrição\","),
        QString::fromUtf8("v.codigo_unidade_medida \"Código\""),
        QStringLiteral("from ("),
        QStringLiteral("select codigo_unidade_medida from tavro_mat.material"),
        QStringLiteral("where codigo_material = :codigo_material"),
        QStringLiteral("union all"),
        QStringLiteral("select codigo_unidade_medida from tavro_ven.produto"),
        QStringLiteral("where codigo_material = :codigo_material"),
        QStringLiteral("union all"),
        QStringLiteral("select codigo_unidade_medida from tavro_mat.unidade_equivalente"),
        QStringLiteral("where codigo_material = :codigo_material"),
        QStringLiteral(") v, tavro_mat.unidade_medida u"),
        QStringLiteral("where u.codigo_unidade_medida = v.codigo_unidade_medida"),
    });
    // Set once by name, after the text that declares it, although the statement uses the parameter
    // in each of its three inner selects.
    dialogo->Query.paramByName(QStringLiteral("codigo_material")).setAsFloat(1018);
    dialogo->ResultField = 2;
    dialogo->WordSearch = false;

    // Created before Open() so that it also records the statement sent when the dialog opens,
    // which the last check looks for.
    db::StatementRecorder recorder;
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        EXPECT_FALSE(dialogo->Panel1->isVisible());
        EXPECT_FALSE(dialogo->Pesquisar1->isEnabled());
        const QStringList unidades =
            searchtest::coluna(dialogo->Query, QString::fromUtf8("Código"));
        EXPECT_TRUE(unidades.contains(QStringLiteral("CX")) && unidades.contains("DZ"))
            << unidades.join(u',').toStdString();
        // The count is taken just before the key, so a single statement sent by F3 would make the
        // two numbers differ.
        const auto enviados = recorder.texts().size();
        uitest::pressKey(Qt::Key_F3, Qt::NoModifier, dialogo->DBGrid1);
        EXPECT_EQ(recorder.texts().size(), enviados) << "F3 must not search";
        // Moves to the "DZ" row by value, so that Return accepts it wherever the database happened
        // to list it.
        ASSERT_TRUE(dialogo->Query.locate(QString::fromUtf8("Código"), QStringLiteral("DZ")));
        uitest::pressKey(Qt::Key_Return, Qt::NoModifier, dialogo->DBGrid1);
    });
    EXPECT_EQ(dialogo->Open().toString(), QStringLiteral("DZ"));
    EXPECT_FALSE(recorder.texts().filter(QStringLiteral("unidade_equivalente")).isEmpty());
}

// Clicks on one title alternate: ascending, descending, ascending again. A click on another title
// starts at ascending. Each click rewrites the statement, so the test also checks that the word
// bound to it isn't lost on the way.
TEST_F(PesquisaGlobal, TitleClicksToggleTheOrderAndKeepTheSearchAndItsParameter) {
    preparaSolicitante();
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        // Takes the list by value and sorts the copy. Comparing a result with its own sorted copy
        // checks the order without fixing any names in the test.
        auto ordenado = [](QStringList l, bool crescente) {
            std::sort(l.begin(), l.end());
            if (!crescente)
                std::reverse(l.begin(), l.end());
            return l;
        };
        dialogo->Word_Search->setText(QStringLiteral("a"));
        dialogo->B_Pesquisa->click();
        // The number of rows before sorting. Getting the same number after the click shows that
        // the filter still applies.
        const int comA = static_cast<int>(nomes().size());

        searchtest::clicaTitulo(dialogo->DBGrid1, QStringLiteral("Nome"));
        // The select line stays as the caller wrote it, while the condition comes back with a
        // small "where" and a leading blank, followed by the order and a comment that names its
        // direction.
        EXPECT_EQ(dialogo->Query.sql().text(),
                  kLinha1 + QStringLiteral("\n where nome like :WordSearch order by \"Nome\" ASC "
                                           "/* ORDER ASC */"));
        EXPECT_EQ(padrao(), QStringLiteral("%A%")) << "the word survives the rewrite";
        EXPECT_EQ(nomes().size(), comA);
        EXPECT_EQ(nomes(), ordenado(nomes(), true));

        searchtest::clicaTitulo(dialogo->DBGrid1, QStringLiteral("Nome"));
        EXPECT_TRUE(dialogo->Query.sql().text().endsWith(QStringLiteral(
            " where nome like :WordSearch order by \"Nome\" DESC /* ORDER DESC */")));
        EXPECT_EQ(nomes(), ordenado(nomes(), false));

        // A new search keeps the order; a third click sorts ascending again.
        dialogo->Word_Search->setText(QStringLiteral("silva"));
        dialogo->B_Pesquisa->click();
        dialogo->Word_Search->setText(QStringLiteral("o"));
        dialogo->B_Pesquisa->click();
        EXPECT_EQ(nomes(), ordenado(nomes(), false));
        searchtest::clicaTitulo(dialogo->DBGrid1, QStringLiteral("Nome"));
        EXPECT_EQ(nomes(), ordenado(nomes(), true));
        EXPECT_EQ(padrao(), QStringLiteral("%O%"));

        searchtest::clicaTitulo(dialogo->DBGrid1, QString::fromUtf8("Código"));
        EXPECT_TRUE(dialogo->Query.sql().text().endsWith(
            QString::fromUtf8("order by \"Código\" ASC /* ORDER ASC */")));
        const QStringList codigos = searchtest::coluna(dialogo->Query, QString::fromUtf8("Código"));
        // The codes are compared as numbers, because as text "10" would sort before "2".
        QList<int> numeros;
        for (const QString& c : codigos)
            numeros << c.toInt();
        EXPECT_TRUE(std::is_sorted(numeros.begin(), numeros.end()));
        dialogo->B_Cancela->click();
    });
    dialogo->Open();
}

TEST_F(PesquisaGlobal, ARewriteTheDatabaseRejectsIsReportedAndThePreviousStatementComesBack) {
    const QStringList original = {
        QStringLiteral("select 'nowhere' \"Onde\", nome \"Nome\", codigo_funcionario \"Codigo\""),
        QStringLiteral("  from tavro_rh.funcionario")};
    // This statement has no WHERE clause, but its literal 'nowhere' contains those letters. The
    // test depends on it to get a rewrite that the database refuses, so a different literal may no
    // longer reach the recovery checked below.
    dialogo->Query.sql().setLines(original);
    dialogo->WordSearch = false;
    QString primeiro;
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        // Read before the failed clicks and kept outside the step, because it's compared with the
        // result once Open() has returned.
        primeiro = nomes().value(0);
        searchtest::clicaTitulo(dialogo->DBGrid1, QStringLiteral("Nome"));
        ASSERT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Erro no filtro!")}));
        EXPECT_EQ(dialogs.messages().front().type, ui::MsgDlgType::Error);
        // Recovery means more than showing the message: the caller's lines are back exactly, the
        // query is open again and all 12 rows are listed.
        EXPECT_EQ(dialogo->Query.sql().lines(), original);
        EXPECT_TRUE(dialogo->Query.active());
        EXPECT_EQ(nomes().size(), 12);
        // The grid stays usable: another title, then accepting a row.
        searchtest::clicaTitulo(dialogo->DBGrid1, QStringLiteral("Codigo"));
        EXPECT_EQ(dialogs.texts().size(), 2);
        // Each failed click reopens the query, so the first row is made current explicitly before
        // it's accepted.
        dialogo->Query.first();
        uitest::pressKey(Qt::Key_Return, Qt::NoModifier, dialogo->DBGrid1);
    });
    // Setting this after queuing the step is early enough, since the step only runs inside Open().
    // Column 2 is "Nome" here, which is why the result is compared with a name.
    dialogo->ResultField = 2;
    EXPECT_EQ(dialogo->Open().toString(), primeiro);
    EXPECT_FALSE(primeiro.isEmpty());
}

// Several words in the material lookup: each must appear, in any order, and the result is
// what searching each word alone gives in common; one word keeps the caller's statement and
// its parameter as they are; no word ever reaches the statement's text.
TEST_F(PesquisaGlobal, SeveralWordsEachMustAppearInAnyOrderAndOneWordKeepsTheStatement) {
    // Puts an apostrophe into the name of material 1019, so that the word d'agua has a row to
    // find. The doubled quotes in the SQL literal store a single one.
    executa(QStringLiteral("UPDATE TAVRO_MAT.MATERIAL SET NOME = 'REGISTRO D''AGUA 1/2 POL' "
                           "WHERE CODIGO_MATERIAL = 1019"));
    // The text comes from the requisition editor's own function, so the test follows any change
    // made to the statement there.
    const QStringList caller = TF_Item_Requisicao_Novo::sqlPesquisaMaterial();
    dialogo->Query.sql().setLines(caller);
    dialogo->ResultField = 2;
    dialogo->WordSearch = true;
    const QString codigo = QString::fromUtf8("Código");
    struct Caso {
        QString palavras;
        QSet<QString> codigos; // what the lookup must list
    };
    QString primeiro; // the first row after ordering by code, descending
    // Order, case, repeated blanks and tabs make no difference between the first three cases.
    // "luva esferas" must list nothing even though each word has matches of its own: 1007 contains
    // the first, 1001 and 1021 the second, and no material contains both.
    const std::vector<Caso> casos = {
        {QStringLiteral("luva vaq"), {QStringLiteral("1007")}},
        {QStringLiteral("vaq luva"), {QStringLiteral("1007")}},
        {QStringLiteral("  curto   LUVA\tcano "), {QStringLiteral("1007")}},
        {QStringLiteral("esferas 2rs"), {QStringLiteral("1001"), QStringLiteral("1021")}},
        {QStringLiteral("d'agua registro"), {QStringLiteral("1019")}},
        {QStringLiteral("luva esferas"), {}},
    };
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        const auto busca = [&](const QString& palavras) {
            dialogo->Word_Search->setText(palavras);
            dialogo->B_Pesquisa->click();
            return searchtest::conjunto(searchtest::coluna(dialogo->Query, codigo));
        };
        for (const Caso& c : casos) {
            const std::string nome = c.palavras.toStdString();
            const QSet<QString> achados = busca(c.palavras);
            EXPECT_EQ(achados, c.codigos) << nome;
            // The rows and the text are both kept before the loop below, because its searches for
            // one word replace them in the dialog.
            const QString texto = dialogo->Query.sql().text();
            // Only the start is compared: two words give one outer condition, and a third word, as
            // in "curto LUVA cano", adds another after it.
            EXPECT_TRUE(texto.startsWith(QStringLiteral("SELECT * FROM (\n") + caller.join(u'\n') +
                                         QStringLiteral("\n)\nWHERE \"Nome\" LIKE :PALAVRA_1")))
                << texto.toStdString();
            // Looks for the converted form, such as LUVA for "luva", because that is the form
            // bound to the parameters.
            for (const QString& p : search::palavras(c.palavras))
                EXPECT_FALSE(texto.contains(search::maiusculasAZ(p))) << nome;
            // Each word alone, and what they have in common.
            QSet<QString> comum;
            // The first word's rows have to seed the set, since intersecting with the empty set
            // would leave it empty. Inside this block the flag hides the outer QString of the same
            // name.
            bool primeiro = true;
            for (const QString& p : search::palavras(c.palavras)) {
                const QSet<QString> so = busca(p);
                EXPECT_EQ(dialogo->Query.sql().lines(), caller) << "one word: " << nome;
                EXPECT_EQ(padrao(), u'%' + search::maiusculasAZ(p) + u'%');
                comum = primeiro ? so : comum.intersect(so);
                primeiro = false;
            }
            EXPECT_EQ(achados, comum) << nome;
        }
        // The longest word goes to the caller's parameter, the others outside.
        busca(QStringLiteral("cano luva vaqueta"));
        EXPECT_EQ(padrao(), QStringLiteral("%VAQUETA%"));
        // "vaqueta" has gone to the caller's parameter, so the words left are numbered in the
        // order typed: "cano" is 1 and "luva" is 2.
        EXPECT_EQ(dialogo->Query.paramByName(QStringLiteral("PALAVRA_2")).asString(),
                  QStringLiteral("%LUVA%"));
        // "Iniciado por" compares the text as typed, as one pattern.
        dialogo->RadioButton2->setChecked(true);
        EXPECT_TRUE(busca(QStringLiteral("luva de")).contains(QStringLiteral("1007")));
        EXPECT_EQ(dialogo->Query.sql().lines(), caller);
        EXPECT_EQ(padrao(), QStringLiteral("LUVA DE%"));
        // The same words that match in any order in the other mode fail here, because the name
        // would have to begin with exactly this text.
        EXPECT_TRUE(busca(QStringLiteral("vaqueta luva")).isEmpty());
        // Back to the mode that splits words; otherwise "rolamento esferas" would be searched as
        // one prefix.
        dialogo->RadioButton1->setChecked(true);

        // A title click orders the caller's statement; the words stay outside.
        busca(QStringLiteral("rolamento esferas"));
        searchtest::clicaTitulo(dialogo->DBGrid1, codigo);
        // The first click sorts ascending and this one descending, which is the order checked
        // below.
        searchtest::clicaTitulo(dialogo->DBGrid1, codigo);
        QList<int> numeros;
        for (const QString& c : searchtest::coluna(dialogo->Query, codigo))
            numeros << c.toInt();
        ASSERT_GE(numeros.size(), 3);
        // Read from the end, a descending list is ascending, hence the reverse iterators. The
        // minimum of three rows keeps the check from passing on a list too short to show an order.
        EXPECT_TRUE(std::is_sorted(numeros.rbegin(), numeros.rend()));
        for (const QString& n : nomes())
            EXPECT_TRUE(n.contains(QStringLiteral("ROLAMENTO")) && n.contains("ESFERAS"))
                << n.toStdString();
        // The highest code among the rows with both words. The last check expects the search for
        // "rolamento" alone to start with this row too, so the highest code with that word must
        // also have ESFERAS in its name.
        primeiro = QString::number(numeros.front());
        // The order lands inside the parentheses, with the caller's statement, and the outer
        // condition follows it.
        EXPECT_TRUE(dialogo->Query.sql().text().endsWith(
            QString::fromUtf8("order by \"Código\" DESC /* ORDER DESC */\n)\n"
                              "WHERE \"Nome\" LIKE :PALAVRA_1")));
        // Back to one word: the ordered statement without the wrapping.
        busca(QStringLiteral("rolamento"));
        EXPECT_TRUE(dialogo->Query.sql().text().endsWith(
            QString::fromUtf8("order by \"Código\" DESC /* ORDER DESC */")));
        EXPECT_FALSE(dialogo->Query.sql().text().startsWith(QStringLiteral("SELECT * FROM (")));
        dialogo->Query.first();
        uitest::pressKey(Qt::Key_Return, Qt::NoModifier, dialogo->DBGrid1);
    });
    EXPECT_EQ(dialogo->Open().toString(), primeiro);
    EXPECT_TRUE(dialogs.texts().empty()) << dialogs.texts().join(u'|').toStdString();
}

} // namespace
