// The requisition browser and the header block of its editor, driven through their widgets
// on the demo database.

#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "tests/requisitions/RequisitionFixture.h"

#include "platform/db/StatementObserver.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QImage>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Drives the requisition browser and its modal editor as a user would, then checks the screen, the
// dataset behind it and the stored rows. A test first prepares its session and seed rows, then
// opens the browser with abreBrowser, because opening already runs the list. It then filters,
// moves the dataset to a row and clicks. Work inside the editor goes into a ModalScript callback
// queued before the click that opens it, since that click returns after the editor has closed.
// Answers to prompts are likewise queued in the shared scripted dialogs before the action that
// asks.
class Browser : public reqtest::DemoDatabase {
protected:
    void TearDown() override {
        // The pointer is still null when a test never opened the shared browser, as in the
        // permission test, which makes its own forms. settle() comes after free() so that work
        // left on the event loop runs while the fixture still exists.
        if (browser)
            browser->free();
        uitest::settle();
    }

    // Creates and shows the form and stores it in the member that q(), situacao() and corDaLinha()
    // dereference, so it has to run before them. Call it once per test: a second call would
    // overwrite the pointer, and TearDown frees just the form it finds there.
    TF_Requisicao_Material_Novo* abreBrowser() {
        browser = ui::Form::create<TF_Requisicao_Material_Novo>(nullptr);
        uitest::showActive(browser);
        return browser;
    }

    // This is the browser's own dataset, shared by the grid and the editor. Moving it changes the
    // row that Altera and Exclui act on, and a record being typed in the editor shows up here in
    // the Insert state.
    db::Query& q() { return browser->Q_Requisicao; }

    // The requisition numbers the list shows, in order.
    QList<int> numeros() {
        db::Query& r = q();
        // fetchedRowCount() counts the rows read so far, so the rest must be fetched first.
        // Otherwise a check that a number is absent could pass merely because its row had not been
        // loaded yet.
        r.fetchAll();
        const int col = r.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).index();
        QList<int> out;
        // Rows are read by index instead of stepping the dataset, so the current record stays
        // where it was. The cancelling test relies on this: it calls numeros() and then still
        // expects the clicked row to be current.
        for (int i = 0; i < r.fetchedRowCount(); ++i)
            out << r.rowValue(i, col).toInt();
        return out;
    }

    // Sets both boxes and then runs the search once through the execute button, so the list
    // reflects the pair. (true, true) lists both statuses, (true, false) the served ones, and
    // (false, false) nothing at all.
    void situacao(bool atendidas, bool naoAtendidas) {
        browser->CheckBox1->setChecked(atendidas);
        browser->CheckBox2->setChecked(naoAtendidas);
        uitest::click(browser->b_executa);
    }

    // Leaves the dataset on the match, which is the row the next click on Altera or Exclui works
    // on. When it returns false the scan has run to the end, so callers assert the result before
    // clicking.
    bool vaiPara(int numero) {
        db::Query& r = q();
        for (r.first(); !r.eof(); r.next())
            if (r.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger() == numero)
                return true;
        return false;
    }

    // Finds the row index of a requisition and calls the grid's draw handler directly with
    // hand-made cell arguments, so selection and focus can be combined freely without changing the
    // real grid. The handler's choice is read back from cell.fontColor.
    QColor corDaLinha(int numero, bool selecionada, bool focada) {
        db::Query& r = q();
        r.fetchAll();
        const int col = r.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).index();
        int linha = -1;
        for (int i = 0; i < r.fetchedRowCount(); ++i)
            if (r.rowValue(i, col).toInt() == numero)
                linha = i;
        // EXPECT is used because an ASSERT macro needs a function returning void, and this one
        // returns a colour. The streamed number tells which requisition was not in the list.
        EXPECT_GE(linha, 0) << numero;
        QImage img(120, 20, QImage::Format_ARGB32);
        QPainter p(&img);
        // The font colour starts black, which none of the callers expects, so a handler that
        // leaves the colour alone fails the blue, red and white checks alike. The painter draws on
        // a throwaway image.
        ui::DrawCellArgs cell{&p,          QRect(0, 0, 120, 20),
                              linha,       browser->DBGrid1->column(0),
                              selecionada, focada,
                              QFont(),     Qt::black,
                              Qt::white,   &r};
        browser->DBGrid1DrawColumnCell(browser->DBGrid1, cell);
        return cell.fontColor;
    }

    // Requisitions are keyed by year and number, and the demo rows are looked up under the current
    // year, so SQL written in the tests takes the year from here instead of a fixed one.
    int ano() const { return QDate::currentDate().year(); }

    TF_Requisicao_Material_Novo* browser = nullptr;
};

TEST_F(Browser, ListsTheCompanyRequisitionsByServedStatus) {
    // A requisition whose status was never set counts as not served.
    executa(
        QStringLiteral(
            "INSERT INTO TAVRO_MAT.REQUISICAO (ANO_REQUISICAO, NUMERO_REQUISICAO, DATA, ATENDIDA, "
            "USO_INTERNO, CODIGO_EMPRESA, AUTOMATICO) VALUES (%1, 9001, SYSDATE, NULL, 'MANUAL', "
            "1, 0)")
            .arg(ano()));
    // Opened after the insert, because the list is read as the window opens and 9001 has to be in
    // that first result.
    abreBrowser();

    // The window starts with the served box clear and the unserved box ticked. The first list
    // below is read under these defaults, without a click on the execute button.
    EXPECT_FALSE(browser->CheckBox1->isChecked());
    EXPECT_TRUE(browser->CheckBox2->isChecked());
    // Either padding of the company code is accepted in front of the name, with or without a space
    // after the opening parenthesis.
    EXPECT_TRUE(browser->Combo_Empresa->currentText().startsWith(QStringLiteral("( 01) ")) ||
                browser->Combo_Empresa->currentText().startsWith(QStringLiteral("(01) ")))
        << browser->Combo_Empresa->currentText().toStdString();

    QList<int> naoAtendidas = numeros();
    EXPECT_TRUE(naoAtendidas.contains(4));
    EXPECT_TRUE(naoAtendidas.contains(5));
    EXPECT_TRUE(naoAtendidas.contains(9001));
    // In the demo data 1, 2, 3 and 7 are served and 4 and 5 are not. Number 8 belongs to company
    // 2, so it must stay out of the list whatever the boxes say.
    for (int servida : {1, 2, 3, 7})
        EXPECT_FALSE(naoAtendidas.contains(servida)) << servida;
    EXPECT_FALSE(naoAtendidas.contains(8)) << "another company's requisition";

    situacao(true, true);
    const QList<int> todas = numeros();
    for (int n : {1, 2, 3, 4, 5, 7, 9001})
        EXPECT_TRUE(todas.contains(n)) << n;
    EXPECT_FALSE(todas.contains(8));

    // Served rows are blue, the others red (null included); a selected cell of the focused
    // grid is white.
    EXPECT_EQ(corDaLinha(1, false, false), QColor(Qt::blue));
    EXPECT_EQ(corDaLinha(4, false, false), QColor(Qt::red));
    EXPECT_EQ(corDaLinha(9001, false, false), QColor(Qt::red));
    // White needs both flags. Row 1 selected in a focused grid turns from blue to white, while row
    // 4 selected without focus keeps its red in the next check.
    EXPECT_EQ(corDaLinha(1, true, true), QColor(Qt::white));
    EXPECT_EQ(corDaLinha(4, true, false), QColor(Qt::red));

    situacao(true, false);
    for (int n : numeros())
        EXPECT_FALSE(n == 4 || n == 5 || n == 9001) << n;

    // With both boxes clear no status qualifies. The result must be an empty list, not an
    // unfiltered one.
    situacao(false, false);
    EXPECT_TRUE(numeros().isEmpty());
}

TEST_F(Browser, ChoosingAnotherCompanyRunsTheListAtOnce) {
    abreBrowser();
    // The unserved box is ticked from the start, so this makes both statuses count and requisition
    // 8 appears whichever one it has.
    browser->CheckBox1->setChecked(true);
    // The search text begins after the opening parenthesis, so it matches the label with either
    // padding. A missing company gives -1, which the assertion below catches before the index is
    // used.
    const int indice = browser->Combo_Empresa->findText(QStringLiteral("02) "), Qt::MatchContains);
    ASSERT_GE(indice, 0);
    // Qt emits activated for a choice made by the user and not for setCurrentIndex(), so the
    // signal is raised by hand. The execute button is not clicked: the list must already hold
    // company 2's requisition when it is read.
    emit browser->Combo_Empresa->activated(indice);
    EXPECT_EQ(numeros(), QList<int>{8});
    EXPECT_EQ(q().paramByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(), 2.0);
}

TEST_F(Browser, CurrentCompanyNotPermittedFallsBackToTheFirstListed) {
    // ALMOX3 sees company 3 only, but the session's company is 1 (chosen once the database
    // holds its companies: the connection option is checked against them).
    abre(QStringLiteral("user=ALMOX3"));
    // Runs after abre(), because the company is set inside the session that abre() has just
    // opened, and before the browser reads it.
    executa(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(1); END;"));
    abreBrowser();
    // Company 1 is not among the entries, so the combo box shows no selection, yet the query is
    // already bound to company 3, the first one listed. The search below therefore finds
    // requisition 6 alone.
    EXPECT_EQ(browser->Combo_Empresa->currentIndex(), -1);
    EXPECT_EQ(q().paramByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(), 3.0);
    situacao(true, true);
    EXPECT_EQ(numeros(), QList<int>{6});
}

TEST_F(Browser, TitleClicksSortInTheDatabaseTogglingTheDirection) {
    abreBrowser();
    situacao(true, true);
    // The expected SQL is built from the form's own text. The opening of the wrapper goes on the
    // first line itself, the closing parenthesis and the marker comment follow as separate lines,
    // and ordem() adds the ORDER BY line before joining everything with line feeds.
    const QStringList original = TF_Requisicao_Material_Novo::sqlRequisicao();
    QStringList embrulhado = original;
    embrulhado.first().prepend(QStringLiteral("SELECT * FROM ("));
    embrulhado << QStringLiteral(") X") << QStringLiteral("/* Clausula ORDER BY */");

    // Created after the first search, so the last recorded text following a click is the statement
    // that click sent. Comparing it with the dataset's SQL shows that the sorted text really went
    // to the database.
    db::StatementRecorder enviados;
    // Looks the column up by field name, so the test does not depend on the column order, then
    // raises the header signal a title click would raise. The ASSERT inside leaves just the
    // lambda, not the test.
    auto clica = [&](const char* campo) {
        ui::GridColumn* col = browser->DBGrid1->columnByField(QString::fromLatin1(campo));
        ASSERT_NE(col, nullptr);
        emit browser->DBGrid1->horizontalHeader()->sectionClicked(col->index());
    };
    auto ordem = [&](const char* linha) {
        return (embrulhado + QStringList{QString::fromLatin1(linha)}).join(u'\n');
    };

    clica("DATA");
    EXPECT_EQ(q().sql().text(), ordem("ORDER BY \"DATA\" ASC /* ORDER ASC */"));
    ASSERT_FALSE(enviados.texts().isEmpty());
    EXPECT_EQ(enviados.texts().last(), q().sql().text());
    {
        // The database sorted it.
        db::Query& r = q();
        // Neighbouring rows are compared with less-or-equal, because several requisitions may
        // carry the same date.
        r.fetchAll();
        const int col = r.fieldByName(QStringLiteral("DATA")).index();
        for (int i = 1; i < r.fetchedRowCount(); ++i)
            EXPECT_LE(r.rowValue(i - 1, col).toDateTime(), r.rowValue(i, col).toDateTime());
    }

    // The direction flips with repeated clicks on one title: DATA goes ASC, DESC, ASC. The click
    // on NUMERO_REQUISICAO that follows must begin at ASC again, although DATA was ascending just
    // before, so the toggle belongs to the column and not to the grid.
    clica("DATA");
    EXPECT_EQ(q().sql().text(), ordem("ORDER BY \"DATA\" DESC /* ORDER DESC */"));
    clica("DATA");
    EXPECT_EQ(q().sql().text(), ordem("ORDER BY \"DATA\" ASC /* ORDER ASC */"));
    clica("NUMERO_REQUISICAO");
    EXPECT_EQ(q().sql().text(), ordem("ORDER BY \"NUMERO_REQUISICAO\" ASC /* ORDER ASC */"));
    // After four clicks the form still holds the unwrapped query beside the quoted name of the
    // last sorted column. The expected texts above contain a single wrapper for the same reason:
    // the ordering is rebuilt from the initial query instead of being nested inside the previous
    // one.
    EXPECT_EQ(browser->ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"NUMERO_REQUISICAO\""));
    EXPECT_EQ(browser->SQL_INICIAL_Filtro, original.join(u'\n'));

    // A new search keeps the ordering and its parameters.
    const QList<int> ordenadas = numeros();
    // With fewer than two rows the strict comparison of the first and last numbers would say
    // nothing about the order.
    ASSERT_GE(ordenadas.size(), 2);
    EXPECT_LT(ordenadas.first(), ordenadas.last());
    situacao(true, true);
    EXPECT_EQ(numeros(), ordenadas);
}

using BrowserOnBothEngines = reqtest::OnBothEngines<Browser>;
// Supplies the parameter values for the fixture above. The TEST_P below depends on it, as a
// parameterised test has nothing to run with until its suite is instantiated.
ON_BOTH_ENGINES(BrowserOnBothEngines);

TEST_P(BrowserOnBothEngines, NewRequisitionTakesYearAndDateFromTheServerAndIsSavedServed) {
    // The server's clock reads 31 December 23:59 while the local one is already in the
    // following year.
    const QDateTime servidor(QDate(ano() - 1, 12, 31), QTime(23, 59, 0));
    // The distance is negative, as the wanted server time lies in the past. If the local clock
    // read 10 March 2025 12:00, the server's would be 31 December 2024 23:59, 68 days, 12 hours
    // and one minute earlier, giving -5918460 seconds when no clock change falls in between.
    const qint64 desvio = QDateTime::currentDateTime().secsTo(servidor);
    abre(QStringLiteral("user=ALMOX1&clock_offset=%1").arg(desvio));
    abreBrowser();

    uitest::ModalScript modal;
    // Queued before B_Novo is clicked, since the click opens the editor modally and the test gets
    // control back once the editor is gone.
    modal.then(QStringLiteral("F_Requisicao_Material_Novo_Detalhe"), [&](ui::Form& f) {
        auto& ed = static_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
        EXPECT_EQ(ed.DBText3->text(), QString::number(ano() - 1));
        EXPECT_EQ(uitest::focused(), ed.DBDateEdit1);
        ed.DBEdit4->setFocus();
        uitest::typeText(QStringLiteral("7"));
        uitest::pressKey(Qt::Key_Return); // Enter moves on, the requester is looked up
        EXPECT_FALSE(ed.DBText1->text().isEmpty());
        EXPECT_EQ(uitest::focused(), ed.DBEdit5);
        // No setFocus() here: the text lands in DBEdit5 because Enter has just moved the focus
        // there, as the check above confirms.
        uitest::typeText(QStringLiteral("DOC-77"));
        ed.DBEdit6->setFocus();
        uitest::typeText(QStringLiteral("10"));
        uitest::pressKey(Qt::Key_Return);
        EXPECT_EQ(ed.DBText2->text(), QString::fromUtf8("REQUISIÇÃO PARA CONSUMO"));
        uitest::click(ed.B_Grava);
    });
    uitest::click(browser->B_Novo);
    // Proves that the queued callback ran. Without this check an editor that never opened would
    // skip the expectations inside it unnoticed.
    EXPECT_EQ(modal.pending(), 0u);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_FALSE(database->inTransaction());
    EXPECT_TRUE(browser->novo);

    // Reads the stored row through the connection instead of the form's dataset, so values that
    // exist just on screen do not count. The typed document finds the row, because its number was
    // handed out by the program.
    auto cursor = connection->query(
        QStringLiteral(
            "SELECT NUMERO_REQUISICAO, TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI'), ATENDIDA, AUTORIZANTE, "
            "TIPO_REQUISICAO, USO_INTERNO, CODIGO_EMPRESA, RETIRANTE, CODIGO_FUNCIONARIO, "
            "DOCUMENTO, "
            "TO_CHAR(DATA_ALTERACAO, 'DD/MM/YYYY'), USUARIO_ALTERACAO, AUTOMATICO "
            "FROM TAVRO_MAT.REQUISICAO WHERE ANO_REQUISICAO = %1 AND DOCUMENTO = 'DOC-77'")
            .arg(ano() - 1));
    std::vector<QVariant> row;
    ASSERT_TRUE(cursor->fetch(row));
    // The stored date keeps the server's hour and minute. The offset places the server at
    // 23:59:00, so the new record must take its date within a minute of the offset being computed;
    // after that the expected text would no longer match.
    EXPECT_EQ(row[1].toString(), QStringLiteral("31/12/%1 23:59").arg(ano() - 1));
    // Nobody typed these values: the served flag, the authoriser, the type, the internal use and
    // the user who collects are filled in by the program while the record is created and saved.
    EXPECT_EQ(row[2].toInt(), 1);
    EXPECT_EQ(row[3].toString(), QStringLiteral("DOCUMENTO"));
    EXPECT_EQ(row[4].toString(), QStringLiteral("M"));
    EXPECT_EQ(row[5].toString(), QStringLiteral("MANUAL"));
    EXPECT_EQ(row[6].toInt(), 1);
    EXPECT_EQ(row[7].toString(), QStringLiteral("ALMOX1"));
    EXPECT_EQ(row[8].toInt(), 7);
    EXPECT_EQ(row[9].toString(), QStringLiteral("DOC-77"));
    // The change date is expected to be the local day, although DATA lies in the server's previous
    // year. The two columns follow different clocks in this test.
    EXPECT_EQ(row[10].toString(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(row[11].toString(), QStringLiteral("ALMOX1"));
    EXPECT_EQ(row[12].toInt(), 0);
    EXPECT_FALSE(cursor->fetch(row)) << "one requisition only";
}

// A text a number field cannot take (pasted, since typing refuses letters) stops the save,
// with the user's record still being edited, instead of saving what the field held
// before; the message is Portuguese and names the field by its label.
TEST_F(Browser, ATextTheFieldCannotTakeStopsTheSave) {
    abreBrowser();
    uitest::ModalScript modal;
    modal.then(QStringLiteral("F_Requisicao_Material_Novo_Detalhe"), [&](ui::Form& f) {
        auto& ed = static_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
        ed.DBEdit4->setFocus();
        uitest::typeText(QStringLiteral("7"));
        ed.DBEdit5->setFocus();
        uitest::typeText(QStringLiteral("DOC-88"));
        ed.DBEdit6->setFocus();
        uitest::typeText(QStringLiteral("10"));
        // Focus returns to the requester last, so the bad text is still pending in the focused
        // field when B_Grava is clicked. The save itself has to bring it in and notice that it is
        // no number.
        ed.DBEdit4->setFocus();
        ed.DBEdit4->setText(QStringLiteral("abc")); // as a paste puts it there
        uitest::click(ed.B_Grava);
        uitest::settle();
        // Checked while the editor is still open. The record must remain in Insert with the focus
        // back on the faulty field, so the user can correct it without retyping the rest.
        EXPECT_EQ(browser->Q_Requisicao.state(), db::DatasetState::Insert);
        EXPECT_EQ(uitest::focused(), ed.DBEdit4);
        EXPECT_FALSE(database->inTransaction());
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(
                                       "'abc' não é um número válido para o campo Solicitante.")});
        dialogs.answer(ui::mrNo); // the close prompt: leave without saving
        // The field gets a valid number again before close(), so that closing reaches the save
        // prompt instead of stopping at the conversion once more. The answer for that prompt is
        // already queued.
        ed.DBEdit4->setText(QStringLiteral("7"));
        ed.close();
    });
    uitest::click(browser->B_Novo);
    EXPECT_EQ(modal.pending(), 0u);
    auto cursor = connection->query(
        QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.REQUISICAO WHERE DOCUMENTO = 'DOC-88'"));
    std::vector<QVariant> row;
    ASSERT_TRUE(cursor->fetch(row));
    // The No given to the prompt must have discarded the record, so no row with this document may
    // exist.
    EXPECT_EQ(row[0].toInt(), 0);
}

// The message follows the language, the field named by its translated label.
TEST_F(Browser, TheConversionMessageFollowsTheLanguage) {
    lang::LangDispatcher idiomas;
    // Set before the browser is opened, so both windows are created under English. The dispatcher
    // is not handed to them; they pick the language up from shared state.
    idiomas.setActiveLanguage(lang::LangDispatcher::English);
    abreBrowser();
    uitest::ModalScript modal;
    modal.then(QStringLiteral("F_Requisicao_Material_Novo_Detalhe"), [&](ui::Form& f) {
        auto& ed = static_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
        ed.DBEdit4->setFocus();
        ed.DBEdit4->setText(QStringLiteral("abc"));
        uitest::click(ed.B_Grava);
        uitest::settle();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                       "'abc' is not a valid number for the field Requester.")});
        // Emptied so that the invalid text does not stop the close, which then asks its question
        // and gets the queued No.
        ed.DBEdit4->setText(QString());
        dialogs.answer(ui::mrNo);
        ed.close();
    });
    uitest::click(browser->B_Novo);
    // The active language outlives the forms of this test, so Portuguese is put back for the tests
    // that compare Portuguese messages.
    idiomas.setActiveLanguage(lang::LangDispatcher::Portuguese);
    EXPECT_EQ(modal.pending(), 0u);
}

// A number field refuses letters as they are typed and takes a decimal number written
// with a comma or a point, whatever the locale's separator is.
TEST_F(Browser, NumberFieldsTakeDigitsAndEitherDecimalKey) {
    // A default-constructed QLocale is a copy of the current default. The loop replaces that
    // default, so the copy is kept here and set again after the loop.
    const QLocale salvo;
    abreBrowser();
    // The C locale writes decimals with a point and the Brazilian one with a comma. The same keys
    // are typed under both.
    for (const QLocale& local : {QLocale::c(), QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
        SCOPED_TRACE(local.name().toStdString());
        QLocale::setDefault(local);
        dialogs.clear();
        uitest::ModalScript modal;
        modal.then(QStringLiteral("F_Requisicao_Material_Novo_Detalhe"), [&](ui::Form& f) {
            auto& ed = static_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
            ed.DBEdit4->setFocus();
            const int bipes = ui::app().beepCount();
            uitest::typeText(QStringLiteral("7x,5"));
            // One beep for the refused x, none for the other three keys. The comma is accepted as
            // the decimal key, so 7x,5 leaves 7.5 in the field under the C locale and 7,5 under
            // the Brazilian one.
            EXPECT_EQ(ui::app().beepCount(), bipes + 1);
            EXPECT_EQ(ed.DBEdit4->text(), QStringLiteral("7") + local.decimalPoint() + u'5');
            // Leaving the field carries its text to the dataset, where both spellings must arrive
            // as the number 7.5.
            ed.DBEdit5->setFocus();
            EXPECT_DOUBLE_EQ(
                browser->Q_Requisicao.fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).asFloat(),
                7.5);
            dialogs.answer(ui::mrNo);
            uitest::click(ed.B_Sair);
        });
        uitest::click(browser->B_Novo);
        EXPECT_EQ(modal.pending(), 0u);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")});
    }
    QLocale::setDefault(salvo);
}

// Each save rule refuses with its own message, leaves the record being edited and writes
// nothing.
TEST_F(Browser, SaveRulesRefuseWithTheirMessages) {
    abreBrowser();
    // An order number the company does not have.
    const QVariant osIndustrialInexistente = 424242.0;

    // One way of breaking a record that would otherwise be saved. prepara changes the fields,
    // texto is the exact message expected, and caixa picks which checks apply. For message boxes
    // tipo is not compared, so the Custom in those rows is just a filler.
    struct Caso {
        const char* nome;
        std::function<void(db::Query&)> prepara;
        QString texto;
        bool caixa; // message box titled "Atenção" rather than a message dialog
        ui::MsgDlgType tipo;
    };
    auto set = [](db::Query& r, const char* campo, const QVariant& v) {
        r.fieldByName(QString::fromLatin1(campo)).setValue(v);
    };
    // Builds the range message around the date as the user reads it, in day/month/year order with
    // four year digits. Year 1 therefore appears as 01/01/0001.
    auto foraDoIntervalo = [](const char* data) {
        return QString::fromUtf8("A data %1 está fora do intervalo de datas que o sistema trata "
                                 "(de 01/01/1900 a 31/12/9998).")
            .arg(QLatin1String(data));
    };
    const QString os = QString::fromUtf8("Atenção!\rOrdem de Serviço não Informada!\rInforme a "
                                         "Ordem de Serviço, ou escolha uma Movimentação que não "
                                         "exija esta informação!");
    // The rows cover a missing value, an unknown code and a wrong kind of code in turn. Movement
    // type 1 is refused as an entry and type 20 as an exit that is no requisition. Types 11 and 12
    // are paired with a required service order, 13 with a production order and 14 with an
    // integration document, for which blanks alone count as empty.
    const std::vector<Caso> casos = {
        {"sem data", [&](db::Query& r) { set(r, "DATA", QVariant()); },
         QStringLiteral("O campo data deve ser preenchido!"), false, ui::MsgDlgType::Information},
        // Dates the suite cannot value: the last day of the engine's years, the first, and a
        // day before the range.
        {"data 31/12/9999",
         [&](db::Query& r) { set(r, "DATA", QDateTime(QDate(9999, 12, 31), QTime(0, 0))); },
         foraDoIntervalo("31/12/9999"), false, ui::MsgDlgType::Information},
        {"data do ano 1",
         [&](db::Query& r) { set(r, "DATA", QDateTime(QDate(1, 1, 1), QTime(0, 0))); },
         foraDoIntervalo("01/01/0001"), false, ui::MsgDlgType::Information},
        {"data de 1899",
         [&](db::Query& r) { set(r, "DATA", QDateTime(QDate(1899, 12, 31), QTime(0, 0))); },
         foraDoIntervalo("31/12/1899"), false, ui::MsgDlgType::Information},
        {"sem solicitante", [&](db::Query& r) { set(r, "CODIGO_FUNCIONARIO", QVariant()); },
         QStringLiteral("O campo solicitante deve ser preenchido!"), false,
         ui::MsgDlgType::Information},
        {"solicitante desconhecido", [&](db::Query& r) { set(r, "CODIGO_FUNCIONARIO", 99999.0); },
         QString::fromUtf8("Solicitante não cadastrado, por favor informe o solicitante "
                           "novamente ! "),
         false, ui::MsgDlgType::Error},
        {"sem movimentação", [&](db::Query& r) { set(r, "CODIGO_TIPO_MOVIMENTACAO", QVariant()); },
         QString::fromUtf8("O campo Movimentação deve ser preenchido!"), false,
         ui::MsgDlgType::Information},
        {"movimentação desconhecida",
         [&](db::Query& r) { set(r, "CODIGO_TIPO_MOVIMENTACAO", 999.0); },
         QString::fromUtf8("Tipo Movimentação não cadastrada ! "), false, ui::MsgDlgType::Error},
        {"movimentação de entrada", [&](db::Query& r) { set(r, "CODIGO_TIPO_MOVIMENTACAO", 1.0); },
         QString::fromUtf8("ATENÇÃO: Deve ser informada um tipo de movimentação de operação = "
                           "\"Saída\" ! "),
         false, ui::MsgDlgType::Error},
        {"saída que não é requisição",
         [&](db::Query& r) { set(r, "CODIGO_TIPO_MOVIMENTACAO", 20.0); },
         QString::fromUtf8("ATENÇÃO: Deve ser informada um tipo de movimentação com "
                           "classificação = \"Requisição\" ! "),
         false, ui::MsgDlgType::Error},
        {"documento de integração em branco",
         [&](db::Query& r) {
             set(r, "CODIGO_TIPO_MOVIMENTACAO", 14.0);
             set(r, "DOCUMENTO_INTEGRACAO", QStringLiteral("   "));
         },
         QString::fromUtf8("ATENÇÃO: Deve ser informado o Documento Integração! "), false,
         ui::MsgDlgType::Error},
        {"ordem de serviço de frota ausente",
         [&](db::Query& r) {
             set(r, "CODIGO_TIPO_MOVIMENTACAO", 11.0);
             set(r, "INFORMAR_ORDEM_SERVICO", 1.0);
             set(r, "ORDEM_SERVICO", QStringLiteral("F"));
         },
         os, true, ui::MsgDlgType::Custom},
        {"ordem de serviço industrial inexistente",
         [&](db::Query& r) {
             set(r, "CODIGO_TIPO_MOVIMENTACAO", 12.0);
             set(r, "INFORMAR_ORDEM_SERVICO", 1.0);
             set(r, "ORDEM_SERVICO", QStringLiteral("I"));
             set(r, "NUM_OS_MANUTENCAO_INDUSTRIAL", osIndustrialInexistente);
             set(r, "SEQUENCIAL_ORDEM_SERVICO", 5001.0);
             set(r, "DESC_OS_MANUTENCAO_INDUSTRIAL", QStringLiteral("PRENSA"));
         },
         os, true, ui::MsgDlgType::Custom},
        {"ordem de produção ausente",
         [&](db::Query& r) {
             set(r, "CODIGO_TIPO_MOVIMENTACAO", 13.0);
             set(r, "INFORMAR_ORDEM_PRODUCAO", 1.0);
         },
         QString::fromUtf8("Atenção!\rOrdem de Produção não Informada!\rInforme a Ordem de "
                           "Produção, ou escolha uma Movimentação que não exija esta informação!"),
         true, ui::MsgDlgType::Custom},
    };

    // Counted before the loop, so the comparison at the end shows that none of the refused records
    // reached the table.
    const long long antes =
        valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.REQUISICAO")).toLongLong();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs.clear();
        db::Query& r = q();
        // Works on the dataset directly, without the editor, so the rules under test are those
        // that run on post() whoever calls it. Requester 7 and movement type 10 form an acceptable
        // base, which leaves the change made by the case as the reason for the refusal.
        r.insert();
        set(r, "CODIGO_FUNCIONARIO", 7.0);
        set(r, "CODIGO_TIPO_MOVIMENTACAO", 10.0);
        // Runs after the base values are set, so that whatever the case assigns or clears wins
        // over them.
        c.prepara(r);
        // The rule shows its message first and then aborts the post with EAbort. The record has to
        // stay in Insert afterwards, with what was entered still there.
        EXPECT_THROW(r.post(), ui::EAbort);
        EXPECT_EQ(r.state(), db::DatasetState::Insert);
        // Fatal on purpose: front() below needs an element, and a second message would mean that
        // more than one rule had spoken.
        ASSERT_EQ(dialogs.messages().size(), 1u);
        const auto& m = dialogs.messages().front();
        EXPECT_EQ(m.text, c.texto);
        if (c.caixa) {
            EXPECT_EQ(m.kind, uitest::ScriptedDialogs::Kind::Box);
            EXPECT_EQ(m.title, QString::fromUtf8("Atenção"));
            EXPECT_EQ(m.icon, ui::MsgIcon::Warning);
        } else {
            EXPECT_EQ(m.kind, uitest::ScriptedDialogs::Kind::Dialog);
            EXPECT_EQ(m.type, c.tipo);
        }
        EXPECT_EQ(m.buttons, ui::mbOK);
        // The extra checks are tied to the word "industrial" in the case name, so renaming that
        // case would silently drop them.
        if (QString::fromUtf8(c.nome).contains(QStringLiteral("industrial"))) {
            // An order number unknown for the company is removed with its sequential.
            EXPECT_TRUE(r.fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).isNull());
            EXPECT_TRUE(r.fieldByName(QStringLiteral("DESC_OS_MANUTENCAO_INDUSTRIAL")).isNull());
        }
        // Throws the refused record away and leaves Insert, so that the next pass begins with a
        // fresh record.
        r.cancel();
    }
    EXPECT_FALSE(database->inTransaction());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.REQUISICAO")).toLongLong(),
              antes);
}

TEST_F(Browser, SaveRulesFillTheFixedValuesAndDropWhatTheTypeDoesNotAsk) {
    abreBrowser();
    // The order number and its sequential are looked up instead of written down, so the test does
    // not depend on the demo's numbering. The highest number of company 1 is used, and the
    // assertion below stops the test if no such order was found.
    const QVariant numeroOS = valor(QStringLiteral(
        "SELECT MAX(NUMERO_ORDEM_SERVICO) FROM TAVRO_MAN.ORDEM_SERVICO WHERE CODIGO_EMPRESA = 1"));
    const QVariant sequencialOS =
        valor(QStringLiteral("SELECT SEQUENCIAL_ORDEM_SERVICO FROM TAVRO_MAN.ORDEM_SERVICO WHERE "
                             "CODIGO_EMPRESA = 1 AND NUMERO_ORDEM_SERVICO = %1")
                  .arg(numeroOS.toLongLong()));
    ASSERT_TRUE(sequencialOS.isValid());

    db::Query& r = q();
    // A type that asks for nothing: a service order and an integration document chosen
    // earlier go.
    r.insert();
    r.fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).setAsFloat(7);
    r.fieldByName(QStringLiteral("CODIGO_TIPO_MOVIMENTACAO")).setAsFloat(10);
    r.fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).setAsFloat(5001);
    r.fieldByName(QStringLiteral("DESC_OS_FROTAS")).setAsString(QStringLiteral("CAMINHÃO"));
    r.fieldByName(QStringLiteral("DOCUMENTO_INTEGRACAO")).setAsString(QStringLiteral("PED-1"));
    r.post();
    // post() itself emptied these fields, because movement type 10 asks for neither a service
    // order nor an integration document. The values set above must not travel with the saved
    // requisition.
    EXPECT_TRUE(r.fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).isNull());
    EXPECT_TRUE(r.fieldByName(QStringLiteral("DESC_OS_FROTAS")).isNull());
    EXPECT_TRUE(r.fieldByName(QStringLiteral("DOCUMENTO_INTEGRACAO")).isNull());
    // The test never assigned these four fields. The same rules that check the record also fill
    // them in while posting.
    EXPECT_EQ(r.fieldByName(QStringLiteral("AUTORIZANTE")).asString(), QStringLiteral("DOCUMENTO"));
    EXPECT_EQ(r.fieldByName(QStringLiteral("ATENDIDA")).asInteger(), 1);
    EXPECT_EQ(r.fieldByName(QStringLiteral("TIPO_REQUISICAO")).asString(), QStringLiteral("M"));
    EXPECT_EQ(r.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1);

    // An industrial order typed by its number within the company becomes its sequential.
    r.insert();
    r.fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).setAsFloat(7);
    r.fieldByName(QStringLiteral("CODIGO_TIPO_MOVIMENTACAO")).setAsFloat(12);
    r.fieldByName(QStringLiteral("INFORMAR_ORDEM_SERVICO")).setAsFloat(1);
    r.fieldByName(QStringLiteral("ORDEM_SERVICO")).setAsString(QStringLiteral("I"));
    // Just the number is given and the sequential is left unset. post() searches for the order
    // within the company and stores its sequential, whereas an unknown number such as 424242 in
    // the previous test is refused.
    r.fieldByName(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")).setValue(numeroOS);
    r.post();
    EXPECT_EQ(r.fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).asInteger(),
              sequencialOS.toLongLong());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    // The posted records are still held as pending updates in the dataset. Dropping them here
    // leaves the requisition table as it was.
    r.cancelUpdates();
}

TEST_F(Browser, DeletingAnAutomaticRequisitionIsRefusedBeforeAnyConfirmation) {
    abreBrowser();
    // Requisition 5 is unserved, so the default filter already lists it and no search is needed
    // first.
    ASSERT_TRUE(vaiPara(5));
    uitest::click(browser->B_Exclui);
    // A single message, and it is the refusal: the question about deleting must not have been
    // asked before it.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages().front().text,
              QString::fromUtf8("Atenção! Não é possivel excluir uma requisição que foi feita "
                                "de forma automática"));
    EXPECT_EQ(dialogs.messages().front().type, ui::MsgDlgType::Error);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.REQUISICAO WHERE "
                                   "ANO_REQUISICAO = %1 AND NUMERO_REQUISICAO = 5")
                        .arg(ano()))
                  .toInt(),
              1);

    // A manual one asks; No keeps it, Yes deletes it.
    dialogs.clear();
    ASSERT_TRUE(vaiPara(4));
    // Queued ahead of the click, because the prompt takes its answer while the click is still
    // being handled.
    dialogs.answer(ui::mrNo);
    uitest::click(browser->B_Exclui);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja excluir registro?")});
    EXPECT_FALSE(database->inTransaction());
    EXPECT_TRUE(numeros().contains(4));

    // Positioned again before the second attempt, so that the delete does not depend on where the
    // declined one left the dataset.
    ASSERT_TRUE(vaiPara(4));
    dialogs.answer(ui::mrYes);
    uitest::click(browser->B_Exclui);
    EXPECT_FALSE(numeros().contains(4));
    EXPECT_FALSE(database->inTransaction());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(1) FROM TAVRO_MAT.REQUISICAO WHERE "
                                   "ANO_REQUISICAO = %1 AND NUMERO_REQUISICAO = 4")
                        .arg(ano()))
                  .toInt(),
              0);
}

TEST_F(Browser, AlterPermissionComesFromTheEmployeeRow) {
    struct Caso {
        const char* usuario;
        int esperado;
    };
    // The expected value is 1 for permitted and 0 for refused. NINGUEM must get a plain 0, neither
    // an error nor a permission by default.
    for (const Caso& c : {Caso{"ALMOX1", 1}, Caso{"ALMOX2", 0}, Caso{"NINGUEM", 0}}) {
        SCOPED_TRACE(c.usuario);
        abre(QStringLiteral("user=") + QString::fromLatin1(c.usuario));
        // A form of its own for each session, kept out of the browser member, so the loop must
        // free it. That happens before the next pass opens another session. The form is never
        // shown, as the permission can be asked without it.
        auto* b = ui::Form::create<TF_Requisicao_Material_Novo>(nullptr);
        EXPECT_EQ(b->permiteAlterarRequisicao(), c.esperado);
        b->free();
        uitest::settle();
    }
}

TEST_F(Browser, AMissingSequenceStopsTheNewRequisitionBeforeTheEditorOpens) {
    abreBrowser();
    // Removed after the browser is open, so the failure can come just from asking for a new number
    // and not from loading the list.
    executa(QStringLiteral("DELETE FROM TAVRO.SEQUENCIA"));
    uitest::ModalScript modal; // no editor may be shown
    uitest::click(browser->B_Novo);
    EXPECT_TRUE(modal.shown().isEmpty());
    // The insert was given up completely: the dataset is back to browsing and no half-made record
    // is left in the list.
    EXPECT_EQ(q().state(), db::DatasetState::Browse);
    // Looks for the sentence inside the collected text instead of comparing the whole, so anything
    // the error display puts around it does not matter.
    EXPECT_TRUE(dialogs.texts().join(u'|').contains(
        QString::fromUtf8("Sequence TAVRO_MAT.SQ_NUMERO_REQUISICAO não existe!")))
        << dialogs.texts().join(u'|').toStdString();
}

TEST_F(Browser, AnAutomaticRequisitionOpensLockedAndClosesWithoutAPrompt) {
    abreBrowser();
    situacao(true, true);
    ASSERT_TRUE(vaiPara(5));
    uitest::ModalScript modal;
    modal.then([&](ui::Form& f) {
        auto& ed = static_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
        EXPECT_TRUE(ed.DBEdit4->isReadOnly());
        EXPECT_TRUE(ed.DBEdit6->isReadOnly());
        EXPECT_FALSE(ed.B_Grava->isEnabled());
        // New stays available because the lock belongs to this requisition, not to the user. The
        // viewing test for ALMOX2 expects the same button to be disabled.
        EXPECT_TRUE(ed.B_Novo->isEnabled());
        EXPECT_TRUE(ed.B_Sair->isEnabled());
        EXPECT_FALSE(ed.PopupMenu1->autoPopup());
        // Written straight into the dataset, past the read-only fields, so that there is a change
        // to lose. Closing must drop it without asking, and the checks after the click find the
        // dataset browsing with nothing pending.
        ed.MainTable->fieldByName(QStringLiteral("OBSERVACOES")).setAsString(QStringLiteral("x"));
        uitest::click(ed.B_Sair);
    });
    uitest::click(browser->B_Altera);
    EXPECT_FALSE(browser->novo);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(q().state(), db::DatasetState::Browse);
    EXPECT_FALSE(q().updatesPending());
}

TEST_F(Browser, WithoutUpdateRightsADoubleClickOpensTheRequisitionForViewing) {
    abre(QStringLiteral("user=ALMOX2"));
    abreBrowser();
    // Without the right to change, the button stays enabled but is captioned for viewing, since it
    // still opens the editor. Delete has no such use and is disabled.
    EXPECT_EQ(browser->B_Altera->caption(), QStringLiteral("&Visualiza"));
    EXPECT_TRUE(browser->B_Altera->isEnabled());
    EXPECT_FALSE(browser->B_Exclui->isEnabled());
    ASSERT_TRUE(vaiPara(4));

    uitest::ModalScript modal;
    modal.then(QStringLiteral("F_Requisicao_Material_Novo_Detalhe"), [&](ui::Form& f) {
        auto& ed = static_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
        EXPECT_EQ(ed.DBText4->text(), QStringLiteral("4"));
        EXPECT_FALSE(ed.B_Grava->isEnabled());
        EXPECT_FALSE(ed.B_Novo->isEnabled());
        EXPECT_TRUE(ed.B_Sair->isEnabled());
        ed.DBEdit5->setFocus();
        // Tries to type over the document. The text must leave no trace: no prompt on closing, no
        // pending update, and the stored value still RASCUNHO at the end.
        uitest::typeText(QStringLiteral("X"));
        uitest::pressKey(Qt::Key_Tab);
        uitest::click(ed.B_Sair);
    });
    QTableView* grade = browser->DBGrid1;
    // Mouse positions on a table view are relative to its viewport, so the click goes there, at
    // the centre of a cell in the dataset's current row. Another row would open another
    // requisition.
    uitest::doubleClick(grade->viewport(),
                        grade->visualRect(grade->model()->index(q().currentRow(), 1)).center());
    EXPECT_EQ(modal.shown(), QStringList{QStringLiteral("F_Requisicao_Material_Novo_Detalhe")});
    EXPECT_FALSE(browser->novo);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_FALSE(q().updatesPending());
    EXPECT_EQ(valor(QStringLiteral("SELECT DOCUMENTO FROM TAVRO_MAT.REQUISICAO WHERE "
                                   "ANO_REQUISICAO = %1 AND NUMERO_REQUISICAO = 4")
                        .arg(ano()))
                  .toString(),
              QStringLiteral("RASCUNHO"));
}

// What was typed into the field that still has the focus reaches the close prompt, by
// every way of leaving the editor, and "Sim" saves it.
TEST_F(Browser, ClosingTheEditorTakesTheTextOfTheFocusedField) {
    // One way of leaving the editor. fecha is called while the edited field still has the focus,
    // so no earlier focus change has carried its text to the dataset.
    struct Caso {
        const char* nome;
        std::function<void(TF_Requisicao_Material_Novo_Detalhe&)> fecha;
    };
    const std::vector<Caso> casos = {
        {"Esc", [](TF_Requisicao_Material_Novo_Detalhe&) { uitest::pressKey(Qt::Key_Escape); }},
        {"Sair", [](TF_Requisicao_Material_Novo_Detalhe& ed) { uitest::click(ed.B_Sair); }},
        {"botão fechar da janela",
         [](TF_Requisicao_Material_Novo_Detalhe& ed) {
             // Delivers the event a window's close button causes, directly and synchronously, so
             // the prompt has been answered by the time sendEvent() returns.
             QCloseEvent ev;
             QApplication::sendEvent(&ed, &ev);
         }},
    };
    abreBrowser();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs.clear();
        ASSERT_TRUE(vaiPara(4));
        // The case name makes the text different on each pass, for example "Conferir lote Esc".
        // Text saved by the previous pass therefore cannot satisfy the database check.
        const QString texto = QStringLiteral("Conferir lote ") + QString::fromUtf8(c.nome);
        uitest::ModalScript modal;
        modal.then(QStringLiteral("F_Requisicao_Material_Novo_Detalhe"), [&](ui::Form& f) {
            auto& ed = static_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
            ed.DBEdit3->setFocus();
            // Everything is selected first, so typing replaces the earlier content instead of
            // adding to it.
            ed.DBEdit3->selectAll();
            uitest::typeText(texto);
            dialogs.answer(ui::mrYes);
            c.fecha(ed);
            uitest::settle();
        });
        uitest::click(browser->B_Altera);
        EXPECT_EQ(modal.pending(), 0u);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")});
        EXPECT_EQ(valor(QStringLiteral("SELECT OBSERVACOES FROM TAVRO_MAT.REQUISICAO WHERE "
                                       "ANO_REQUISICAO = %1 AND NUMERO_REQUISICAO = 4")
                            .arg(ano()))
                      .toString(),
                  texto);
        EXPECT_FALSE(database->inTransaction());
        // Lists both statuses for the next pass. Saving marks a new requisition as served, and if
        // this save does the same to number 4 the default filter would hide it and vaiPara(4)
        // would fail.
        situacao(true, true);
    }
}

// Cancelling a new requisition returns to the one selected before, so Alter and Delete act
// on it and not on a neighbour.
TEST_F(Browser, CancellingANewRequisitionReturnsToTheRowSelectedBefore) {
    abreBrowser();
    situacao(true, true);
    QTableView* grade = browser->DBGrid1;
    // Three rows at least, so that the chosen row 1 has a neighbour on either side and landing on
    // the wrong one would be noticed.
    ASSERT_GE(numeros().size(), 3);
    const int linha = 1;
    uitest::click(grade->viewport()); // focus
    // The first click may itself select some row as it gives the grid the focus. This one settles
    // the selection on row 1, which the assertion below confirms in the dataset.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grade->visualRect(grade->model()->index(linha, 1)).center());
    const int antes = numeros().at(linha);
    ASSERT_EQ(q().currentRow(), linha);

    uitest::ModalScript modal;
    modal.then(QStringLiteral("F_Requisicao_Material_Novo_Detalhe"), [&](ui::Form&) {
        dialogs.answer(ui::mrNo); // the new record is not to be kept
        uitest::pressKey(Qt::Key_Escape);
    });
    uitest::click(browser->B_Novo);
    EXPECT_EQ(modal.pending(), 0u);
    EXPECT_EQ(q().state(), db::DatasetState::Browse);
    EXPECT_EQ(q().fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger(), antes);
    // The grid and the dataset must agree as well, otherwise the highlighted row would differ from
    // the one the buttons act on.
    EXPECT_EQ(grade->currentIndex().row(), q().currentRow());
}

// A user without a permitted company is told so by New, and nothing is inserted.
TEST_F(Browser, NewWithoutACompanyToChooseSaysSoAndInsertsNothing) {
    abre(QStringLiteral("user=ALMOX3"));
    // The permission goes after the session of ALMOX3 is opened and before the browser exists, so
    // the company list is already empty when it is filled.
    executa(QStringLiteral("DELETE FROM TAVRO.USUARIO_EMPRESA WHERE USERNAME = 'ALMOX3'"));
    abreBrowser();
    ASSERT_EQ(browser->Combo_Empresa->count(), 0);
    // The highest number is compared before and after, which shows that no requisition with a
    // newer number was stored.
    const QVariant antes =
        valor(QStringLiteral("SELECT MAX(NUMERO_REQUISICAO) FROM TAVRO_MAT.REQUISICAO"));
    uitest::ModalScript modal; // no editor may be shown
    uitest::click(browser->B_Novo);
    EXPECT_TRUE(modal.shown().isEmpty());
    EXPECT_EQ(q().state(), db::DatasetState::Browse);
    EXPECT_FALSE(q().updatesPending());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages().front().text,
              QString::fromUtf8("Nenhuma empresa disponível para este usuário: não é possível "
                                "incluir uma requisição."));
    EXPECT_EQ(valor(QStringLiteral("SELECT MAX(NUMERO_REQUISICAO) FROM TAVRO_MAT.REQUISICAO")),
              antes);
}

// The first new requisition takes the number after the demo's last one, and a text field
// takes no more than its column holds; the database refuses a longer text on any path.
TEST_F(Browser, ANewRequisitionTakesTheNextNumberAndItsTextsFitTheirColumns) {
    const long long ultimo =
        valor(QStringLiteral("SELECT MAX(NUMERO_REQUISICAO) FROM TAVRO_MAT.REQUISICAO"))
            .toLongLong();
    abreBrowser();
    uitest::ModalScript modal;
    modal.then(QStringLiteral("F_Requisicao_Material_Novo_Detalhe"), [&](ui::Form& f) {
        auto& ed = static_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
        // The number is shown as soon as the editor opens, before anything is saved. With 50 as
        // the highest number stored, the new requisition would show 51.
        EXPECT_EQ(ed.DBText4->text(), QString::number(ultimo + 1));
        EXPECT_EQ(ed.DBEdit5->maxLength(), 30);
        EXPECT_EQ(ed.DBEdit3->maxLength(), 200);
        ed.DBEdit4->setFocus();
        uitest::typeText(QStringLiteral("7"));
        ed.DBEdit6->setFocus();
        uitest::typeText(QStringLiteral("10"));
        ed.DBEdit5->setFocus();
        // Types 43 characters into a field that holds 30, and 260 into one that holds 200 below.
        // The surplus is ignored without a message, so the stored texts are exactly 30 and 200
        // characters long.
        uitest::typeText(QString(43, u'D'));
        ed.DBEdit3->setFocus();
        uitest::typeText(QString(260, u'O'));
        uitest::click(ed.B_Grava);
    });
    uitest::click(browser->B_Novo);
    EXPECT_EQ(modal.pending(), 0u);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    const QString onde = QStringLiteral(" FROM TAVRO_MAT.REQUISICAO WHERE ANO_REQUISICAO = %1 AND "
                                        "NUMERO_REQUISICAO = %2")
                             .arg(ano())
                             .arg(ultimo + 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT DOCUMENTO") + onde).toString(), QString(30, u'D'));
    EXPECT_EQ(valor(QStringLiteral("SELECT OBSERVACOES") + onde).toString(), QString(200, u'O'));

    // The same limit applied without the widgets: an UPDATE and an INSERT each try to store 43
    // characters in DOCUMENTO.
    for (const char* comando :
         {"UPDATE TAVRO_MAT.REQUISICAO SET DOCUMENTO = '%1' WHERE NUMERO_REQUISICAO = 4",
          "INSERT INTO TAVRO_MAT.REQUISICAO (ANO_REQUISICAO, NUMERO_REQUISICAO, DATA, "
          "CODIGO_EMPRESA, DOCUMENTO) VALUES (2000, 1, SYSDATE, 1, '%1')"}) {
        SCOPED_TRACE(comando);
        // Stays empty if the statement is accepted, and the check after the catch then fails. That
        // is how a missing error is noticed.
        QString erro;
        try {
            executa(QString::fromLatin1(comando).arg(QString(43, u'X')));
        } catch (const db::DatabaseError& e) {
            erro = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(erro.contains(QStringLiteral("\"DOCUMENTO\"")) &&
                    erro.contains(QString::fromUtf8("máximo: 30")))
            << erro.toStdString();
        // What the error form shows.
        db::Query m;
        // Passes the raw database error to the package function and expects a sentence that names
        // the column, the table and the limit of 30.
        m.sql().add(QStringLiteral("SELECT TAVRO.PKG_ERRO.MENSAGEM_ERRO(:TEXTO) M FROM DUAL"));
        m.paramByName(QStringLiteral("TEXTO")).setAsString(erro);
        m.open();
        EXPECT_EQ(m.fieldByName(QStringLiteral("M")).asString(),
                  QString::fromUtf8("O texto do campo DOCUMENTO de TAVRO_MAT.REQUISICAO é longo "
                                    "demais: cabem no máximo 30 caracteres."));
    }
}

// A requisition stored by someone else under the number this one was given while it was
// being typed: the save takes the next free number and says so, instead of failing on the
// key for good and leaving the storekeeper only the choice to discard the requisition.
TEST_F(Browser, ANumberTakenMeanwhileGivesTheRequisitionTheNextFreeOne) {
    const long long ultimo =
        valor(QStringLiteral("SELECT MAX(NUMERO_REQUISICAO) FROM TAVRO_MAT.REQUISICAO"))
            .toLongLong();
    abreBrowser();
    uitest::ModalScript modal;
    modal.then(QStringLiteral("F_Requisicao_Material_Novo_Detalhe"), [&](ui::Form& f) {
        auto& ed = static_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
        ASSERT_EQ(ed.DBText4->text(), QString::number(ultimo + 1));
        ed.DBEdit4->setFocus();
        uitest::typeText(QStringLiteral("7"));
        ed.DBEdit6->setFocus();
        uitest::typeText(QStringLiteral("10"));
        ed.DBEdit5->setFocus();
        uitest::typeText(QStringLiteral("DOC-TOMADO"));
        // Meanwhile the number is stored by a load that did not use the sequence, and the
        // sequence's next value too.
        for (long long numero : {ultimo + 1, ultimo + 2})
            executa(QStringLiteral("INSERT INTO TAVRO_MAT.REQUISICAO (ANO_REQUISICAO, "
                                   "NUMERO_REQUISICAO, DATA, CODIGO_EMPRESA, DOCUMENTO) "
                                   "VALUES (%1, %2, SYSDATE, 1, 'OUTRO')")
                        .arg(ano())
                        .arg(numero));
        uitest::click(ed.B_Grava);
    });
    uitest::click(browser->B_Novo);
    EXPECT_EQ(modal.pending(), 0u);
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(dialogs.texts().front(),
              QString::fromUtf8("O número %1 já foi usado por outra requisição enquanto esta era "
                                "digitada; ela foi gravada com o número %2.")
                  .arg(ultimo + 1)
                  .arg(ultimo + 3));
    EXPECT_FALSE(database->inTransaction());
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_REQUISICAO FROM TAVRO_MAT.REQUISICAO WHERE "
                                   "DOCUMENTO = 'DOC-TOMADO'"))
                  .toLongLong(),
              ultimo + 3);
    // Both foreign rows must still be there, so the save moved to another number instead of
    // overwriting one of them.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TAVRO_MAT.REQUISICAO WHERE DOCUMENTO = "
                                   "'OUTRO'"))
                  .toInt(),
              2);
}

// Codes longer than fifteen digits are shown whole, not in exponent form.
TEST_F(Browser, LongNumbersAreShownWhole) {
    // Twenty digits, more than a signed 64-bit integer can hold. The second row has sixteen
    // digits, which fit in one. The texts are taken from the grid's model below, as numeros()
    // converts to int and could not carry either of them.
    executa(QStringLiteral("INSERT INTO TAVRO_MAT.REQUISICAO (ANO_REQUISICAO, NUMERO_REQUISICAO, "
                           "DATA, ATENDIDA, USO_INTERNO, CODIGO_EMPRESA, AUTOMATICO) VALUES (%1, "
                           "10000000000000000000, SYSDATE, 0, 'MANUAL', 1, 0)")
                .arg(ano()));
    executa(QStringLiteral("INSERT INTO TAVRO_MAT.REQUISICAO (ANO_REQUISICAO, NUMERO_REQUISICAO, "
                           "DATA, ATENDIDA, USO_INTERNO, CODIGO_EMPRESA, AUTOMATICO) VALUES (%1, "
                           "1234567890123456, SYSDATE, 0, 'MANUAL', 1, 0)")
                .arg(ano()));
    abreBrowser();
    QAbstractItemModel* m = browser->DBGrid1->model();
    const int coluna =
        browser->DBGrid1->columnByField(QStringLiteral("NUMERO_REQUISICAO"))->index();
    QStringList textos;
    for (int linha = 0; linha < m->rowCount(); ++linha)
        textos << m->data(m->index(linha, coluna)).toString();
    EXPECT_TRUE(textos.contains(QStringLiteral("10000000000000000000")))
        << textos.join(u' ').toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("1234567890123456")))
        << textos.join(u' ').toStdString();
}

// The current row is there from the first show and stays visible when the grid loses the
// focus; the indicator column marks it.
TEST_F(Browser, TheCurrentRowIsVisibleFocusedOrNot) {
    abreBrowser();
    QTableView* grade = browser->DBGrid1;
    ASSERT_GE(grade->model()->rowCount(), 2);
    EXPECT_EQ(q().currentRow(), 0);
    EXPECT_EQ(grade->currentIndex().row(), 0);
    EXPECT_TRUE(grade->verticalHeader()->isVisible());
    EXPECT_GT(grade->verticalHeader()->width(), 0);

    browser->Combo_Empresa->setFocus();
    uitest::settle();
    // Confirms that the focus really moved. Otherwise the picture taken next would show the
    // focused look and prove nothing about the other one.
    ASSERT_FALSE(grade->hasFocus());
    const QImage img = grade->viewport()->grab().toImage();
    const QColor fundo = grade->palette().color(QPalette::Base);
    // Samples one pixel just inside the left edge of the first cell, at mid-height, to read the
    // row's background. Row 0 is current and must differ from the base colour, while row 1 must
    // equal it.
    auto cor = [&](int linha) {
        const QRect r = grade->visualRect(grade->model()->index(linha, 0));
        return img.pixelColor(r.left() + 1, r.center().y());
    };
    EXPECT_NE(cor(0), fundo);
    EXPECT_EQ(cor(1), fundo);
}

// Disabled buttons look disabled, and the company label's accelerator focuses the combo box
// although its caption was set before its focus control.
TEST_F(Browser, DisabledButtonsLookDisabledAndTheCompanyAcceleratorWorks) {
    abre(QStringLiteral("user=ALMOX2"));
    abreBrowser();
    ASSERT_FALSE(browser->B_Exclui->isEnabled());
    const QPalette p = browser->B_Exclui->palette();
    // The colour groups are asked for by name, so both looks can be read from the same disabled
    // button: navy text when active, something else when disabled.
    EXPECT_EQ(p.color(QPalette::Active, QPalette::ButtonText), QColor(0, 0, 128));
    EXPECT_NE(p.color(QPalette::Disabled, QPalette::ButtonText), QColor(0, 0, 128));

    EXPECT_EQ(browser->Label2->text(), QStringLiteral("E&mpresa"));
    // The focus starts on the grid, so finding it on the combo box afterwards can be credited to
    // Alt+M, the letter marked in the label.
    browser->DBGrid1->setFocus();
    uitest::settle();
    uitest::pressKey(Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(uitest::focused(), browser->Combo_Empresa);
}

// Under Spanish and English the browser's tool bar, menu, panel and column titles, its
// messages and the buttons of a real message box show no Portuguese; back in Portuguese the
// source texts return.
TEST_F(Browser, CaptionsAndDialogButtonsFollowTheLanguage) {
    // Expected texts for one language. The plain character strings are UTF-8, hence the fromUtf8
    // in the comparisons.
    struct Textos {
        int idioma;
        const char* novo;
        const char* altera;
        const char* exclui;
        const char* sair;
        const char* menuFiltro;
        const char* janela;
        const char* situacao;
        const char* colunaAno;
        QStringList botoes; // in any order: the box orders them by the platform's rules
        const char* titulo;
        const char* recusaExclusao; // the browser's own message
    };
    // Portuguese comes last for two reasons: it shows that the source texts return after two other
    // languages, and it leaves that language active when the test ends.
    const Textos casos[] = {
        {lang::LangDispatcher::English, "&New", "&Change", "&Delete", "E&xit", "&Filter",
         "Material Issue", "Status", "Year",
         QStringList{QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel")},
         "Confirmation", "Attention! A requisition that was made automatically cannot be deleted"},
        {lang::LangDispatcher::Spanish, "&Nuevo", "&Altera", "&Elimina", "&Salir", "&Filtro",
         "Salida de Materiales", "Situación", "Año",
         QStringList{QString::fromUtf8("&Sí"), QStringLiteral("&No"), QStringLiteral("Cancelar")},
         "Confirmación",
         "¡Atención! No es posible eliminar una requisición hecha de forma automática"},
        {lang::LangDispatcher::Portuguese, "&Novo", "&Altera", "&Exclui", "&Sair", "&Filtro",
         "Saída de Materiais", "Situação", "Ano",
         QStringList{QStringLiteral("&Sim"), QString::fromUtf8("&Não"), QStringLiteral("Cancelar")},
         "Confirmação",
         "Atenção! Não é possivel excluir uma requisição que foi feita de forma automática"},
    };

    // The texts of the message box the real dialogs service shows, answered with No.
    auto caixaReal = [](QStringList& botoes, QString& titulo) {
        // Takes the scripted dialogs out so that MessageDlg shows a real box. The pointer returned
        // here has to be set again before the lambda ends, because the checks after it read the
        // scripted messages.
        ui::Dialogs* roteirizado = ui::setDialogs(nullptr);
        QTimer espera;
        // MessageDlg blocks until the box is answered, so the answer has to come from inside its
        // event loop. A zero interval makes the timer look again whenever that loop is idle, until
        // the box is visible.
        espera.setInterval(0);
        QObject::connect(&espera, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* caixa = qobject_cast<QMessageBox*>(w);
                if (!caixa || !caixa->isVisible())
                    continue;
                // Stopped before the click, so that the handler does not run again once the box
                // has been dealt with.
                espera.stop();
                titulo = caixa->windowTitle();
                QAbstractButton* nao = nullptr;
                for (QAbstractButton* b : caixa->buttons()) {
                    botoes << b->text();
                    // The No button is recognised by its role, because its label changes with the
                    // language.
                    if (caixa->buttonRole(b) == QMessageBox::NoRole)
                        nao = b;
                }
                // If no such button exists the box is still dismissed, so the test fails on its
                // result instead of waiting for ever.
                if (nao)
                    nao->click();
                else
                    caixa->reject();
                return;
            }
        });
        espera.start();
        const ui::ModalResult r = ui::MessageDlg(QStringLiteral("?"), ui::MsgDlgType::Confirmation,
                                                 ui::mbYes | ui::mbNo | ui::mbCancel);
        ui::setDialogs(roteirizado);
        return r;
    };

    lang::LangDispatcher idiomas;
    abreBrowser();
    for (const Textos& t : casos) {
        SCOPED_TRACE(t.idioma);
        idiomas.setActiveLanguage(t.idioma);
        // The open window is relabelled in place, not created anew, so pending events are
        // processed before its texts are read.
        uitest::settle();
        EXPECT_EQ(browser->B_Novo->text(), QString::fromUtf8(t.novo));
        EXPECT_EQ(browser->B_Altera->text(), QString::fromUtf8(t.altera));
        EXPECT_EQ(browser->B_Exclui->text(), QString::fromUtf8(t.exclui));
        EXPECT_EQ(browser->B_Sair->text(), QString::fromUtf8(t.sair));
        EXPECT_EQ(browser->Filtro1->caption(), QString::fromUtf8(t.menuFiltro));
        EXPECT_EQ(browser->windowTitle(), QString::fromUtf8(t.janela));
        EXPECT_EQ(browser->Label1->text(), QString::fromUtf8(t.situacao));
        EXPECT_EQ(browser->DBGrid1->model()->headerData(0, Qt::Horizontal).toString(),
                  QString::fromUtf8(t.colunaAno));

        QStringList botoes;
        QString titulo;
        EXPECT_EQ(caixaReal(botoes, titulo), ui::mrNo);
        // Both lists are sorted, which leaves the labels themselves as the thing compared and not
        // their position in the box.
        botoes.sort();
        QStringList esperados = t.botoes;
        esperados.sort();
        EXPECT_EQ(botoes, esperados);
        EXPECT_EQ(titulo, QString::fromUtf8(t.titulo));

        // Removes the refusal recorded on the previous pass, in another language, so that the
        // comparison below sees a single message.
        dialogs.clear();
        ASSERT_TRUE(vaiPara(5)); // an automatic requisition
        uitest::click(browser->B_Exclui);
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(t.recusaExclusao)});
    }
}

} // namespace
