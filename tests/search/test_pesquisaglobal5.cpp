// TF_PesquisaGlobal5 over the demo database: the industrial service order lookup.

#include "platform/lang/LangDispatcher.h"
#include "search/C_PesquisaGlobal5.h"
#include "tests/search/SearchFixture.h"

#include <QCoreApplication>

namespace {

// Exercises a lookup that can finish without a choice by the user: a search that leaves one row
// closes the dialog with it, while several rows or none keep it open with the focus in the grid.
// The checks run in ModalScript steps during Open(). They also follow column names through the
// dialog, where ROWID is left out and titles are shown translated, while the SQL keeps the
// caller's aliases.
const QString kOrdens = QString::fromUtf8(
    " SELECT os.numero_ordem_servico \"Número O.S.\"        ,os.descricao_ordem_servico "
    "\"Descrição O.S.\"        ,os.Data_Abertura \"Data Abertura\"    FROM "
    "tavro_man.ordem_servico os   WHERE os.codigo_empresa = 1    AND os.data_encerramento IS "
    "NULL   ORDER BY os.data_abertura DESC ");

class PesquisaGlobal5 : public searchtest::DialogTest<TF_PesquisaGlobal5> {
protected:
    // The field is chosen by the text on display, so a test in another language passes the
    // translated title. The operator is chosen by its stored value, which is the same in each
    // language.
    void escolhe(const QString& campo, const QString& operador) {
        dialogo->ComboBox1->setCurrentText(campo);
        dialogo->ComboBox2->setItemIndex(dialogo->ComboBox2->findData(operador));
    }
};

// Nothing presses OK here. Return starts the search, "rolante" matches a single order, and Open()
// returns its number, 3.
TEST_F(PesquisaGlobal5, ALoneMatchClosesTheDialogWithThatRow) {
    uitest::ModalScript modal;
    modal.then(QStringLiteral("F_PesquisaGlobal5"), [&](ui::Form&) {
        EXPECT_EQ(dialogo->operadorEscolhido(), QStringLiteral("Iniciado"));
        EXPECT_EQ(dialogo->ComboBox1->text(), QString::fromUtf8("Número O.S."));
        EXPECT_EQ(uitest::focused(), dialogo->Word_Search);
        EXPECT_FALSE(dialogo->B_Localiza->isEnabled()) << "nothing typed yet";
        escolhe(QString::fromUtf8("Descrição O.S."), QStringLiteral("Contendo"));
        dialogo->setActiveControl(dialogo->Word_Search);
        uitest::typeText(QStringLiteral("rolante"));
        EXPECT_TRUE(dialogo->B_Localiza->isEnabled());
        uitest::pressKey(Qt::Key_Return);
    });
    EXPECT_EQ(dialogo->Open(kOrdens, 1, 1, 1, pgWordSearch, QString()).toInt(), 3);
    EXPECT_EQ(modal.pending(), 0u);
}

TEST_F(PesquisaGlobal5, SeveralOrNoMatchesLeaveItOpenWithTheFocusInTheGrid) {
    uitest::ModalScript modal;
    modal.then([&](ui::Form& f) {
        escolhe(QString::fromUtf8("Descrição O.S."), QStringLiteral("Contendo"));
        for (const char* palavra : {"ro", "nada assim"}) {
            // Each search ends with the focus in the grid, so the second pass has to bring it back
            // before Return can search again.
            dialogo->setActiveControl(dialogo->Word_Search);
            dialogo->Word_Search->setText(QString::fromLatin1(palavra));
            uitest::pressKey(Qt::Key_Return);
            EXPECT_TRUE(f.isVisible()) << palavra;
            EXPECT_EQ(uitest::focused(), dialogo->DBGrid1) << palavra;
        }
        EXPECT_TRUE(dialogo->Query.isEmpty());
        // The button follows the text and not the result: it goes off as soon as the box is empty.
        dialogo->Word_Search->clear();
        EXPECT_FALSE(dialogo->B_Localiza->isEnabled());
        uitest::pressKey(Qt::Key_Escape);
    });
    EXPECT_FALSE(dialogo->Open(kOrdens, 1, 1, 1, pgWordSearch, QString()).isValid());
}

TEST_F(PesquisaGlobal5, RowidIsNeitherShownNorOfferedAndTheInitialOrderIsAnEntryOfItsOwn) {
    const QString sql = QString::fromUtf8(
        "SELECT ROWID, NUMERO_ORDEM_SERVICO \"Número\", DESCRICAO_ORDEM_SERVICO \"Descrição\" "
        "FROM TAVRO_MAN.ORDEM_SERVICO");
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        const QStringList l = dialogo->Query.sql().lines();
        ASSERT_EQ(l.size(), 6);
        EXPECT_EQ(l.at(5), QString::fromUtf8("ORDER BY \"Descrição\""));
        EXPECT_EQ(dialogo->ComboBox1->items(),
                  (QStringList{QString::fromUtf8("Número"), QString::fromUtf8("Descrição")}));
        EXPECT_EQ(searchtest::titulos(dialogo->DBGrid1),
                  (QStringList{QString::fromUtf8("Número"), QString::fromUtf8("Descrição")}));
        QStringList d = searchtest::coluna(dialogo->Query, QString::fromUtf8("Descrição"));
        EXPECT_TRUE(std::is_sorted(d.begin(), d.end()));
        // Still hidden after a search and a title click reopen the query.
        escolhe(QString::fromUtf8("Descrição"), QStringLiteral("Contendo"));
        dialogo->Word_Search->setText(QStringLiteral("A"));
        dialogo->B_Localiza->click();
        searchtest::clicaTitulo(dialogo->DBGrid1, QString::fromUtf8("Número"));
        EXPECT_EQ(searchtest::titulos(dialogo->DBGrid1),
                  (QStringList{QString::fromUtf8("Número"), QString::fromUtf8("Descrição")}));
        dialogo->B_Cancela->click();
    });
    // The order is passed with blanks around it and reaches the statement trimmed and in double
    // quotes, as checked above.
    dialogo->Open(sql, 1, 2, 1, pgWordSearch, QString::fromUtf8(" Descrição "));
}

// The caller's aliases stay the fields' names; the titles and the field box show them in the
// session's language, and a search on a translated field still filters by its alias.
TEST_F(PesquisaGlobal5, TitlesAndFieldsShowTheAliasesTranslated) {
    lang::LangDispatcher idioma;
    // Set before Open(), so that the titles and the field box are in English from the start.
    idioma.setActiveLanguage(lang::LangDispatcher::English);
    const QStringList titulos{"Service Order No.", "Service Order Description", "Opening Date"};
    uitest::ModalScript modal;
    modal.then([&](ui::Form&) {
        EXPECT_EQ(searchtest::titulos(dialogo->DBGrid1), titulos);
        EXPECT_EQ(dialogo->ComboBox1->items(), titulos);
        // The field keeps the caller's alias as its name; only what is displayed is translated.
        // Fields count from 0 here.
        EXPECT_EQ(dialogo->Query.fields().at(1)->name(), QString::fromUtf8("Descrição O.S."));
        escolhe(QStringLiteral("Service Order Description"), QStringLiteral("Contendo"));
        dialogo->Word_Search->setText(QStringLiteral("ro"));
        dialogo->B_Localiza->click();
        // The search was set up with the English title, but the condition must name the alias,
        // since that is the only name the wrapped statement knows.
        EXPECT_TRUE(dialogo->Query.sql().text().contains(
            QString::fromUtf8("WHERE Upper(\"Descrição O.S.\") LIKE '%RO%'")))
            << dialogo->Query.sql().text().toStdString();
        // A switch back retitles the open dialog.
        idioma.setActiveLanguage(lang::LangDispatcher::Portuguese);
        QCoreApplication::processEvents();
        EXPECT_EQ(searchtest::titulos(dialogo->DBGrid1).at(1), QString::fromUtf8("Descrição O.S."));
        // The selected field is still the same after the switch, now under its Portuguese title.
        EXPECT_EQ(dialogo->ComboBox1->currentText(), QString::fromUtf8("Descrição O.S."));
        uitest::pressKey(Qt::Key_Escape);
    });
    EXPECT_FALSE(dialogo->Open(kOrdens, 1, 1, 1, pgWordSearch, QString()).isValid());
}

} // namespace
