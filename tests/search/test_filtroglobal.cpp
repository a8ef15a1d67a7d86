// TF_FiltroGlobal over the demo database: the buttons, the statements it checks and hands
// back, and the browse form's Filter command on the requisition browser.

#include "search/C_FiltroGlobal.h"
#include "tests/search/SearchFixture.h"

#include "platform/db/StatementObserver.h"
#include "requisitions/U_Requisicao_Material_Novo.h"

#include <QListWidget>

#include <algorithm>

namespace {

// The tests compare whole statements with this text, line breaks included. Its columns have no
// labels, so the dialog lists them by name, and its one parameter has to be carried over to the
// filtered statement.
const QString kRequisicoes =
    QStringLiteral("SELECT ANO_REQUISICAO, NUMERO_REQUISICAO, DOCUMENTO, DATA, OBSERVACOES\n"
                   "  FROM TAVRO_MAT.REQUISICAO\n WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");

// A requisition query and a filter dialog built on the same statement. With true as its second
// argument Filtro works without showing the dialog; with false it shows it, and a ModalScript
// queued beforehand does the clicking.
class FiltroGlobal : public reqtest::DemoDatabase {
protected:
    // The demo database has to exist before the query opens, and the parameter needs its value
    // before open runs the statement.
    void SetUp() override {
        reqtest::DemoDatabase::SetUp();
        lista.sql().setText(kRequisicoes);
        lista.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
        lista.open();
        filtro = ui::Form::create<TF_FiltroGlobal>(nullptr);
        filtro->SQL_MAINTABLE = kRequisicoes;
    }
    void TearDown() override {
        filtro->free();
        uitest::settle();
    }
    // Selects by the whole text, so the position in the list does not matter. A failed ASSERT here
    // leaves this helper, not the test that called it.
    void seleciona(const QString& campo) {
        const auto achados = filtro->ListFieldWhere->findItems(campo, Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1) << campo.toStdString();
        filtro->ListFieldWhere->setCurrentItem(achados.front());
    }
    QString criterio() const { return filtro->MemoWhere->toPlainText(); }
    // The messages shown, input boxes left out.
    QStringList avisos() const {
        QStringList out;
        for (const auto& m : dialogs.messages())
            if (m.kind != uitest::ScriptedDialogs::Kind::Input)
                out << m.text;
        return out;
    }

    db::Query lista;
    TF_FiltroGlobal* filtro = nullptr;
};

TEST_F(FiltroGlobal, TheButtonsAppendTheirExactTexts) {
    // One click and what it must add: the button's object name, the field to select first (empty
    // keeps the current one), the answers to its input boxes in order, and the appended text.
    struct Caso {
        const char* botao;
        const char* campo;
        std::vector<std::optional<QString>> valores;
        QString acrescenta;
    };
    // The values show the conversions. A quote inside a text is doubled (OS 1'2 becomes 'OS
    // 1''2'), a decimal comma becomes a point (1,5 gives 1.5), a date is read day first and padded
    // (5/3/2024 gives 05/03/2024), and a pattern is trimmed before its % is added (" OS " gives
    // 'OS%').
    const std::vector<Caso> casos = {
        {"SpeedButton3", "DOCUMENTO", {"OS 1'2"}, " \"DOCUMENTO\" = 'OS 1''2'"},
        {"SpeedButton6", "NUMERO_REQUISICAO", {"12"}, " \"NUMERO_REQUISICAO\" <> 12"},
        {"SpeedButton15", "NUMERO_REQUISICAO", {"1,5"}, " \"NUMERO_REQUISICAO\" >= 1.5"},
        {"SpeedButton14", "DATA", {"5/3/2024"}, " \"DATA\" < TO_DATE('05/03/2024', 'DD-MM-YYYY')"},
        {"SpeedButton16", "DOCUMENTO", {std::nullopt}, ""},
        {"SpeedButton13", "DOCUMENTO", {""}, ""},
        {"SpeedButton7", "DOCUMENTO", {" OS "}, " \"DOCUMENTO\" like 'OS%'"},
        {"SpeedButton11", "OBSERVACOES", {"D'AGUA"}, " \"OBSERVACOES\" like '%D''AGUA%'"},
        {"SpeedButton10", "DOCUMENTO", {"77"}, " \"DOCUMENTO\" like '%77'"},
        {"SpeedButton11", "DOCUMENTO", {std::nullopt}, ""},
        {"SpeedButton12",
         "NUMERO_REQUISICAO",
         {"1", "9"},
         " \"NUMERO_REQUISICAO\" BETWEEN 1 AND 9"},
        {"SpeedButton12",
         "NUMERO_REQUISICAO",
         {std::nullopt, "9"},
         " \"NUMERO_REQUISICAO\" BETWEEN  AND 9"},
        {"SpeedButton9", "", {}, " AND "},
        {"SpeedButton8", "", {}, " OR "},
        {"SpeedButton4", "", {}, " ( "},
        {"SpeedButton5", "", {}, " ) "},
    };
    // Queued before Filtro is called, because that call does not return until the dialog has been
    // closed from inside this script.
    uitest::ModalScript modal;
    modal.then(QStringLiteral("F_FiltroGlobal"), [&](ui::Form&) {
        EXPECT_TRUE(filtro->ListFieldWhere->isSortingEnabled());
        for (const Caso& c : casos) {
            if (*c.campo)
                seleciona(QString::fromLatin1(c.campo));
            // The answers must wait in the queue before the click, since the button asks for its
            // values while the click is being handled.
            for (const auto& v : c.valores)
                dialogs.answerInput(v);
            // The memo is never cleared between cases, so the text grows and each case is compared
            // with what stood there just before its own click.
            const QString antes = criterio();
            uitest::click(uitest::find<ui::SpeedButton>(filtro, QString::fromLatin1(c.botao)));
            EXPECT_EQ(criterio(), antes + c.acrescenta) << c.botao;
            // An answer left over would mean the button asked for fewer values than expected, and
            // it would also be taken by the next case.
            EXPECT_EQ(dialogs.pendingAnswers(), 0u) << c.botao;
        }
        EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'|').toStdString();
        uitest::click(filtro->B_Cancela);
    });
    // Cancelling gives back the query's own text, without the SELECT * FROM ( ... ) X wrapping,
    // however much was typed in the memo.
    EXPECT_EQ(filtro->Filtro(&lista, false), lista.sql().text());
    // The input boxes are titled as the buttons say.
    QStringList titulos;
    for (const auto& m : dialogs.messages())
        titulos << m.title;
    // The first four cases open one input box each, so the first four titles follow the order of
    // the table.
    EXPECT_EQ(titulos.mid(0, 4),
              (QStringList{"Valor igual a", "Diferente de", "Maior ou igual a", "Menor que"}));
    EXPECT_TRUE(titulos.contains(QStringLiteral("Valor Inicial")) &&
                titulos.contains(QStringLiteral("Valor Final")));
}

TEST_F(FiltroGlobal, RefusalsLeaveTheCriterionAsItWas) {
    // Set before the dialog is shown, this becomes the criterion it opens with, the one
    // SpeedButton2 brings back further down.
    filtro->setCriterio(QStringLiteral("\"ANO_REQUISICAO\" > 2000"));
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        const QString inicial = criterio();
        // "=" without a field asks for the value first, then refuses.
        dialogs.answerInput(QStringLiteral("x"));
        uitest::click(filtro->SpeedButton3);
        // A pattern button refuses before asking.
        uitest::click(filtro->SpeedButton11);
        uitest::click(filtro->SpeedButton12);
        seleciona(QStringLiteral("DATA"));
        // Well formed but not a day of the calendar, so a check of the pattern DD/MM/AAAA alone
        // would let it through.
        dialogs.answerInput(QStringLiteral("31/02/2024"));
        uitest::click(filtro->SpeedButton3);
        seleciona(QStringLiteral("NUMERO_REQUISICAO"));
        // Begins with a digit, yet the whole answer has to be a number. Appended unquoted, it
        // would add a condition of its own to the criterion.
        dialogs.answerInput(QStringLiteral("1 OR 1=1"));
        uitest::click(filtro->SpeedButton3);
        EXPECT_EQ(criterio(), inicial);
        EXPECT_EQ(dialogs.pendingAnswers(), 0u);

        // Clear, then restore the criterion the dialog opened with.
        uitest::click(filtro->SpeedButton1);
        EXPECT_TRUE(criterio().isEmpty());
        filtro->MemoWhere->setPlainText(QStringLiteral("outra coisa"));
        uitest::click(filtro->SpeedButton2);
        EXPECT_EQ(criterio(), inicial);
        uitest::click(filtro->B_Cancela);
    });
    filtro->Filtro(&lista, false);
    QStringList textos = avisos();
    // Five refusals in the order of the clicks: equals, pattern and between without a field, then
    // the bad date and the bad number. The pattern button has its own wording for a missing field.
    ASSERT_EQ(textos.size(), 5) << textos.join(u'|').toStdString();
    EXPECT_EQ(textos[0], QString::fromUtf8("Selecione um campo disponível!"));
    EXPECT_EQ(textos[1], QStringLiteral("Nenhum campo foi selecionado !"));
    EXPECT_EQ(textos[2], QString::fromUtf8("Selecione um campo disponível!"));
    EXPECT_EQ(textos[3], QString::fromUtf8("Data Inválida!\n\rEstilo válido : DD/MM/AAAA"));
    EXPECT_EQ(textos[4], QString::fromUtf8("Valor inválido para o campo NUMERO_REQUISICAO: "
                                           "informe um número."));
    for (const auto& m : dialogs.messages())
        if (m.kind == uitest::ScriptedDialogs::Kind::Dialog) {
            EXPECT_EQ(m.type, ui::MsgDlgType::Error);
        }
}

TEST_F(FiltroGlobal, OkChecksTheStatementWithNoRowsAndHandsItBack) {
    // The browse query becomes a derived table, so the criterion and the order work on its output
    // columns and its own WHERE stays untouched.
    const QString base = QStringLiteral("SELECT * FROM ( ") + kRequisicoes + QStringLiteral(") X");
    struct Caso {
        QString criterio, extra;
        QStringList ordem;
        QString resultado;
    };
    // A criterion of blanks counts as none and adds no where. Each condition gets its own
    // parentheses, so an OR inside one cannot take in the other. In the order, a descending field
    // is quoted before desc while an ascending one is written as given.
    const std::vector<Caso> casos = {
        {"", "", {}, base},
        {"  ", "", {}, base},
        {"NUMERO_REQUISICAO > 1",
         "ANO_REQUISICAO > 0",
         {},
         base + " where (NUMERO_REQUISICAO > 1) AND (ANO_REQUISICAO > 0)"},
        {"", "ANO_REQUISICAO > 0", {}, base + " where (ANO_REQUISICAO > 0)"},
        {"DOCUMENTO IS NOT NULL",
         "",
         {"DATA desc", "NUMERO_REQUISICAO"},
         base + " where (DOCUMENTO IS NOT NULL)/* Clausula ORDER BY */ order by \"DATA\" "
                "desc,NUMERO_REQUISICAO"},
    };
    for (const Caso& c : casos) {
        // A new recorder for each case, so the count below covers the statements of that one call.
        db::StatementRecorder enviados;
        filtro->setCriterio(c.criterio);
        filtro->CONDICAO_EXTRA = c.extra;
        filtro->setOrdem(c.ordem);
        EXPECT_EQ(filtro->Filtro(&lista, true), c.resultado);
        EXPECT_EQ(filtro->ResultCommand, c.resultado);
        // The check runs the same statement with no rows (and the browse query's parameter).
        const qsizetype w = c.resultado.indexOf(QStringLiteral(" where "));
        const qsizetype o = c.resultado.indexOf(QStringLiteral("/* Clausula"));
        QString teste = c.resultado.left(o < 0 ? c.resultado.size() : o);
        // The search for " where " is case sensitive and so passes over the WHERE of the inner
        // query. With a criterion the text gains " and 1 = 0", without one " where 1 = 0"; an
        // order clause is cut off first and put back after it.
        teste += w < 0 ? QStringLiteral(" where 1 = 0") : QStringLiteral(" and 1 = 0");
        if (o >= 0)
            teste += c.resultado.mid(o);
        // One statement means that Filtro runs the check and leaves running the result to its
        // caller.
        ASSERT_EQ(enviados.statements().size(), 1u);
        EXPECT_EQ(enviados.statements().front().text, teste);
        EXPECT_EQ(enviados.statements().front().params.front().value.toDouble(), 1.0);
    }
    // Still one after five calls: the parameter list is rebuilt for each call, not added to.
    EXPECT_EQ(filtro->ParametersCount, 1);
    ASSERT_EQ(filtro->ParametersValues().size(), 1u);
    EXPECT_EQ(filtro->ParametersValues().front().nome, QStringLiteral("CODIGO_EMPRESA"));
    EXPECT_EQ(filtro->ParametersValues().front().tipo, db::DataType::Float);
}

// Only the last word of "Nome Material desc" is the direction; the blank inside the name must not
// split it. The result is also run, to show that the database accepts the quoted label.
TEST_F(FiltroGlobal, ADescendingOrderOnANameWithABlankIsTheQuotedNameThenDesc) {
    const QString sql = QStringLiteral("SELECT NOME \"Nome Material\", CODIGO_MATERIAL FROM "
                                       "TAVRO_MAT.MATERIAL");
    db::Query materiais;
    materiais.sql().setText(sql);
    materiais.open();
    // Replaces the requisition statement given in SetUp, so that the dialog wraps the statement of
    // the query passed to Filtro.
    filtro->SQL_MAINTABLE = sql;
    filtro->setOrdem({QStringLiteral("Nome Material desc"), QStringLiteral("CODIGO_MATERIAL")});
    const QString r = filtro->Filtro(&materiais, true);
    EXPECT_TRUE(r.endsWith(QStringLiteral("order by \"Nome Material\" desc,CODIGO_MATERIAL")))
        << r.toStdString();
    materiais.sql().setText(r);
    materiais.open();
    QStringList nomes = searchtest::coluna(materiais, QStringLiteral("Nome Material"));
    EXPECT_GT(nomes.size(), 10);
    // Read from the end, a descending list is ascending; equal names side by side are accepted.
    EXPECT_TRUE(std::is_sorted(nomes.rbegin(), nomes.rend()));
}

TEST_F(FiltroGlobal, ACriterionThatIsNotOneSelectIsRefusedAndNothingRuns) {
    const QVariant antes = valor(QStringLiteral("SELECT COUNT(*) FROM TAVRO_MAT.REQUISICAO"));
    // The first two close the parenthesis early and add a DELETE, one balancing the rest of the
    // wrapping and the other commenting it out. The third names a parameter the browse query does
    // not have, and the last is an unfinished comparison.
    const QStringList hostis = {
        "1=1) X; DELETE FROM TAVRO_MAT.REQUISICAO; SELECT * FROM (SELECT 1 FROM DUAL",
        "1=1); DELETE FROM TAVRO_MAT.REQUISICAO --",
        "NUMERO_REQUISICAO = :OUTRO",
        "NUMERO_REQUISICAO = ",
    };
    for (const QString& criterio : hostis) {
        dialogs.clear();
        filtro->setCriterio(criterio);
        // Hidden, there is no dialog in which to correct the text, so the refusal is shown as a
        // message and then stops the caller with EAbort.
        EXPECT_THROW(filtro->Filtro(&lista, true), ui::EAbort) << criterio.toStdString();
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts().front().startsWith(
            QString::fromUtf8("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui "
                              "erros.\r")))
            << dialogs.texts().front().toStdString();
        // The fixed opening is 69 characters long, so a size over 80 needs at least 12 more.
        EXPECT_GT(dialogs.texts().front().size(), 80) << "the database's message follows";
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TAVRO_MAT.REQUISICAO")), antes);

    // Shown, a bad criterion keeps the dialog open until it is corrected or cancelled.
    uitest::ModalScript modal;
    // The dialog still holds the last criterion of the loop, the unfinished comparison, so OK is
    // refused here too.
    modal.then([&](ui::Form& f) {
        uitest::click(filtro->B_OK);
        EXPECT_TRUE(f.isVisible());
        uitest::pressKey(Qt::Key_Escape);
        filtro->B_Cancela->click();
    });
    EXPECT_EQ(filtro->Filtro(&lista, false), lista.sql().text());
}

// A field stands in one of the two lists at a time: adding or removing moves it across. The clicks
// below use row numbers, so they depend on the sorted contents checked just before them.
TEST_F(FiltroGlobal, TheOrderListsOfferEachFieldOnce) {
    filtro->setOrdem({QStringLiteral("DATA desc"), QStringLiteral("DOCUMENTO")});
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        auto itens = [](QListWidget* l) {
            QStringList out;
            for (int i = 0; i < l->count(); ++i)
                out << l->item(i)->text();
            return out;
        };
        EXPECT_EQ(itens(filtro->ListFieldOrder),
                  (QStringList{"ANO_REQUISICAO", "NUMERO_REQUISICAO", "OBSERVACOES"}));
        // Row 0 is DATA, chosen as descending. Back among the available fields it takes its sorted
        // place and loses the direction.
        filtro->ListFieldOrderSelect->setCurrentRow(0);
        uitest::click(filtro->B_Remove);
        EXPECT_EQ(itens(filtro->ListFieldOrder),
                  (QStringList{"ANO_REQUISICAO", "DATA", "NUMERO_REQUISICAO", "OBSERVACOES"}));
        // Ticked before adding, because the direction is taken along with the field. Row 2 is now
        // NUMERO_REQUISICAO, after ANO_REQUISICAO and DATA.
        filtro->ckDesc->setChecked(true);
        filtro->ListFieldOrder->setCurrentRow(2);
        uitest::click(filtro->B_adiciona);
        // Listed by label (the name, for a query without labels); the order keeps "desc".
        EXPECT_EQ(itens(filtro->ListFieldOrderSelect),
                  (QStringList{"DOCUMENTO", "NUMERO_REQUISICAO (decrescente)"}));
        uitest::click(filtro->B_OK);
    });
    const QString r = filtro->Filtro(&lista, false);
    EXPECT_TRUE(r.endsWith(QStringLiteral("order by DOCUMENTO,\"NUMERO_REQUISICAO\" desc")));
    // ordem() returns the form that setOrdem takes, the name and an optional " desc", not the
    // label shown in the list.
    EXPECT_EQ(filtro->ordem(), (QStringList{"DOCUMENTO", "NUMERO_REQUISICAO desc"}));
}

// ---------------------------------------------------------------- the requisition browser

class FiltroNoBrowser : public reqtest::DemoDatabase {
protected:
    // The browser is still null when a test stops before abre has created it.
    void TearDown() override {
        if (browser)
            browser->free();
        uitest::settle();
    }
    void abre() {
        browser = ui::Form::create<TF_Requisicao_Material_Novo>(nullptr);
        uitest::showActive(browser);
        browser->CheckBox1->setChecked(true);
        browser->CheckBox2->setChecked(true);
        uitest::click(browser->b_executa);
    }
    // The numbers in the order of the list. A closed query gives an empty list, and the current
    // row stays where it was.
    QList<int> numeros() {
        QList<int> out;
        for (const QString& n :
             searchtest::coluna(browser->Q_Requisicao, QStringLiteral("NUMERO_REQUISICAO")))
            out << n.toInt();
        return out;
    }
    TF_Requisicao_Material_Novo* browser = nullptr;
};

TEST_F(FiltroNoBrowser, CtrlFNarrowsTheListKeepsTheOrderAndCancelChangesNothing) {
    abre();
    const QList<int> todos = numeros();
    // With fewer rows, the limit of 3 and the later exclusion of 4 could leave too little to tell
    // the filtered lists apart.
    ASSERT_GE(todos.size(), 4);
    searchtest::clicaTitulo(browser->DBGrid1, QStringLiteral("NUMERO_REQUISICAO"));
    ASSERT_EQ(numeros(), [&] {
        QList<int> l = todos;
        std::sort(l.begin(), l.end());
        return l;
    }());

    // Cancel: nothing changes.
    const QString antes = browser->Q_Requisicao.sql().text();
    uitest::ModalScript modal;
    modal.then(QStringLiteral("F_FiltroGlobal"), [&](ui::Form& f) {
        EXPECT_EQ(f.caption(), QStringLiteral("Filtro"));
        f.findChild<ui::SpeedButton*>(QStringLiteral("B_Cancela"))->click();
    });
    uitest::pressKey(Qt::Key_F, Qt::ControlModifier, browser->DBGrid1);
    // Shows that the key did open the dialog; without this, the unchanged list below would prove
    // nothing.
    EXPECT_EQ(modal.pending(), 0u);
    EXPECT_EQ(browser->Q_Requisicao.sql().text(), antes);
    EXPECT_TRUE(browser->GetCriterioFiltro().isEmpty());

    // A criterion built with the buttons narrows the list; the clicked order is preselected.
    modal.then(QStringLiteral("F_FiltroGlobal"), [&](ui::Form& f) {
        auto* d = dynamic_cast<TF_FiltroGlobal*>(&f);
        ASSERT_NE(d, nullptr);
        // The click on the column title comes back here as the dialog's chosen order, under the
        // field's name, not its label.
        EXPECT_EQ(d->ordem(), QStringList{QStringLiteral("NUMERO_REQUISICAO")});
        // The browser's fields are listed by their labels.
        const auto achados = d->ListFieldWhere->findItems(QString::fromUtf8("Número da Requisição"),
                                                          Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1);
        EXPECT_EQ(
            d->ListFieldWhere->findItems(QStringLiteral("NUMERO_REQUISICAO"), Qt::MatchExactly)
                .size(),
            0);
        d->ListFieldWhere->setCurrentItem(achados.front());
        dialogs.answerInput(QStringLiteral("3"));
        uitest::click(d->SpeedButton15);
        uitest::click(d->B_OK);
    });
    uitest::pressKey(Qt::Key_F, Qt::ControlModifier, browser->DBGrid1);
    // The label picked in the list is turned back into the field name, and the value has no quotes
    // because the field is numeric.
    EXPECT_EQ(browser->GetCriterioFiltro(), QStringLiteral(" \"NUMERO_REQUISICAO\" >= 3"));
    QList<int> esperado;
    for (int n : todos)
        if (n >= 3)
            esperado << n;
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(numeros(), esperado);

    // The browser's own search (status or company) keeps the filter in force.
    browser->CheckBox1->setChecked(false);
    uitest::click(browser->b_executa);
    // Which requisitions remain with the box cleared is not worked out here, so the test checks
    // just the limit set by the filter.
    for (int n : numeros())
        EXPECT_GE(n, 3);
    browser->CheckBox1->setChecked(true);
    uitest::click(browser->b_executa);
    EXPECT_EQ(numeros(), esperado);

    // Applied again hidden with an extra condition.
    browser->AplicaFiltro(QStringLiteral("NUMERO_REQUISICAO <> 4"));
    // The extra condition joins the criterion already in force: from 3, 4, 5, 6 it would leave 3,
    // 5, 6.
    esperado.removeAll(4);
    EXPECT_EQ(numeros(), esperado);
    EXPECT_EQ(browser->ULTIMA_CONDICAO_EXTRA, QStringLiteral("NUMERO_REQUISICAO <> 4"));
}

TEST_F(FiltroNoBrowser, AHiddenFilterTheDatabaseRejectsStopsTheCaller) {
    abre();
    // Stands in for a criterion accepted earlier. AplicaFiltro reads it from this field without
    // showing the dialog, so a refusal has to reach the caller as EAbort.
    browser->ULTIMO_CRITERIO_Filtro = QStringLiteral("COLUNA_QUE_NAO_EXISTE = 1");
    const QString antes = browser->Q_Requisicao.sql().text();
    EXPECT_THROW(browser->AplicaFiltro(QString()), ui::EAbort);
    EXPECT_EQ(browser->Q_Requisicao.sql().text(), antes);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().front().startsWith(QStringLiteral("Erro no filtro!")));
}

using FiltroNoBrowserOnBothEngines = reqtest::OnBothEngines<FiltroNoBrowser>;
ON_BOTH_ENGINES(FiltroNoBrowserOnBothEngines);

// The free criterion is the user's text: it may read, never change data. A criterion that
// draws requisition numbers is refused by the check (and would be by the real run) and
// draws none; one the check passes but the real run refuses (the database judges it only on
// rows) puts the list back as it was, with the database's text.
TEST_P(FiltroNoBrowserOnBothEngines, TheCriterionRunsReadOnlyAndAFailedRunPutsTheListBack) {
    abre();
    auto sequencia = [&] {
        // Counts the requisitions, despite its name; the sequence itself is read by proximoNumero.
        return valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.REQUISICAO")).toLongLong();
    };
    // Draws a number: the next test sees whether anything drew one in between.
    auto proximoNumero = [&] {
        return valor(QStringLiteral("SELECT TAVRO_MAT.SQ_NUMERO_REQUISICAO.NEXTVAL FROM DUAL"))
            .toLongLong();
    };
    const long long requisicoes = sequencia();
    // Taking a number moves the sequence, so this reading is itself the first draw, and the later
    // checks add one for each further call.
    const long long numero = proximoNumero();
    const QString antes = browser->Q_Requisicao.sql().text();
    const int linhas = browser->Q_Requisicao.recordCount();
    ASSERT_GT(linhas, 0);

    // The check (1 = 0) may spare every row; then the real run refuses the draw.
    uitest::ModalScript modal;
    modal.then(QStringLiteral("F_FiltroGlobal"), [&](ui::Form& f) {
        auto* d = dynamic_cast<TF_FiltroGlobal*>(&f);
        ASSERT_NE(d, nullptr);
        d->MemoWhere->setPlainText(QStringLiteral("TAVRO_MAT.SQ_NUMERO_REQUISICAO.NEXTVAL > 0"));
        uitest::click(d->B_OK);
        // Still visible means that the check refused the criterion, and the dialog has to be
        // cancelled for the click to return. If the check passed, OK has already closed it.
        if (d->isVisible())
            uitest::click(d->B_Cancela);
    });
    // Both endings are accepted: after a refusal by the check and a cancel nothing is thrown,
    // while a refusal by the real run throws. The checks that follow hold for either.
    try {
        browser->B_FiltroClick(browser->B_Filtro);
    } catch (const ui::EAbort&) {
        // refused by the real run: the caller's step stops
    }
    EXPECT_EQ(modal.pending(), 0u);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().front().startsWith(QStringLiteral("Erro no filtro!")))
        << dialogs.texts().front().toStdString();
    // If the first draw was 50, this one must be 51; a number taken by the criterion would push it
    // higher.
    EXPECT_EQ(proximoNumero(), numero + 1);
    EXPECT_EQ(browser->Q_Requisicao.sql().text(), antes);
    EXPECT_EQ(browser->Q_Requisicao.recordCount(), linhas);

    // Passes the check (1 = 0 spares every row), fails on the rows.
    dialogs.clear();
    modal.then(QStringLiteral("F_FiltroGlobal"), [&](ui::Form& f) {
        auto* d = dynamic_cast<TF_FiltroGlobal*>(&f);
        ASSERT_NE(d, nullptr);
        d->MemoWhere->setPlainText(
            QStringLiteral("TAVRO.VERIFICA_BLOQUEIO(NUMERO_REQUISICAO, 'X') = 'B'"));
        // No cancel follows, unlike above: the check has to pass and close the dialog, so that the
        // failure comes from the real run.
        uitest::click(d->B_OK);
    });
    EXPECT_THROW(browser->B_FiltroClick(browser->B_Filtro), ui::EAbort);
    EXPECT_EQ(modal.pending(), 0u);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().front().startsWith(QStringLiteral("Erro no filtro!")))
        << dialogs.texts().front().toStdString();
    // The text alone would not show a full recovery, so the query must also be open again with as
    // many rows as before.
    EXPECT_EQ(browser->Q_Requisicao.sql().text(), antes);
    EXPECT_TRUE(browser->Q_Requisicao.active());
    EXPECT_EQ(browser->Q_Requisicao.recordCount(), linhas);
    // The list keeps working: the browser's own search runs the statement in force.
    uitest::click(browser->b_executa);
    EXPECT_EQ(browser->Q_Requisicao.recordCount(), linhas);
    EXPECT_EQ(sequencia(), requisicoes);
    // Two draws since the first, both made by this test, so neither the failed run nor the new
    // search took a number.
    EXPECT_EQ(proximoNumero(), numero + 2);
}

} // namespace
