/*
 * Checks how the error window turns an exception into what the user sees. Translate usually asks
 * the server for a text, shows it in a modal window and keeps the raw message as technical
 * information. Messages carrying the accounting marker open the list of inconsistencies instead,
 * while file faults and certain server refusals get a sentence in the session's language without a
 * query. The tests replace the modal show with a hook that inspects and closes the window, so
 * Translate returns at once. Where the statements matter, a recorder is created before the call.
 */
#include "tests/session/SessionFixture.h"

#include "forms/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Query.h"
#include "platform/db/StatementObserver.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Erro.h"
#include "tests/support/PdfText.h"

#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class ErroTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection = tavro_test::openDemo();
        dm = std::make_unique<TDataModule_Library>();
        dm->Database1->adopt(connection.get());
        erro = ui::Form::create<TF_Erro>(nullptr);
    }
    // The form is freed here, before the fixture's members are destroyed, so the data module and
    // the connection still exist while it goes away.
    void TearDown() override { erro->free(); }

    // Raises the accounting failure the server raises when an issue cannot be posted to
    // the ledger online; it records the inconsistency for the session.
    std::string accountingFailure() {
        auto& sqlite = dynamic_cast<db::SqliteConnection&>(*connection);
        try {
            // The fourth and fifth numbers, 2026 and 15, come back in the report as document
            // 2026/15.
            sqlite.executeNative("SELECT tavro_fis__falha_ctb_online(1, '2026-03-02 00:00:00', "
                                 "2026, 15, 100, 999)");
        } catch (const db::DatabaseError& e) {
            return e.what();
        }
        // A fatal assertion cannot be used in a function that returns a value, so this records the
        // failure and goes on. The empty text returned then stops the caller when it looks for the
        // marker.
        ADD_FAILURE() << "the server did not refuse the posting";
        return {};
    }

    // Counts through the fixture's connection, because the inconsistencies are kept in a temporary
    // table that other connections would not see.
    int inconsistencias() {
        return tavro_test::countRows(*connection,
                                     "select chave from tavro_fis.inconsistencia_contabilizacao");
    }

    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<TDataModule_Library> dm;
    TF_Erro* erro = nullptr;
};

TEST_F(ErroTest, TheWindowAsDesigned) {
    EXPECT_EQ(erro->objectName(), "F_Erro");
    EXPECT_EQ(erro->caption(), "Mensagem");
    EXPECT_EQ(erro->borderStyle(), ui::BorderStyle::None);
    // The window has no frame, so closing it depends on its own button, menu and keys.
    EXPECT_TRUE(erro->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(erro->size(), QSize(480, 210));
    EXPECT_TRUE(erro->Memo1->isReadOnly());
    EXPECT_EQ(erro->Memo1->palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(erro->SpeedButton1->caption(), "&OK");
    EXPECT_EQ(erro->SpeedButton1->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(ui::popupMenuOf(erro->Memo1), erro->PopupMenu1);
    EXPECT_EQ(erro->Copiarinformaestcnicas1->caption(),
              QString::fromUtf8("Copiar informações técnicas"));
    // Return is the shortcut of the Fechar item in the memo's menu, which is what lets the key
    // close the window while the read-only memo has the focus.
    EXPECT_EQ(erro->Fechar1->shortCut(), QKeySequence(Qt::Key_Return));
}

TEST_F(ErroTest, TranslateShowsTheServersTextAndKeepsTheRawOne) {
    // The raw text names the column, while the text shown to the user stops at the table.
    const std::string raw = "UNIQUE constraint failed: TAVRO_MAT.REQUISICAO.NUMERO_REQUISICAO";
    const QString expected =
        QString::fromUtf8("Registro duplicado: já existe um registro com esta chave em "
                          "TAVRO_MAT.REQUISICAO.");
    db::StatementRecorder recorder;
    QString shown;
    // The hook runs in place of the modal loop. It copies the text while the window is up, then
    // clicks OK to give the form its result.
    tavro_test::ModalHook hook([&](ui::Form& form) {
        ASSERT_EQ(&form, erro);
        shown = erro->Memo1->text();
        erro->SpeedButton1->click();
    });

    erro->Translate(nullptr, std::runtime_error(raw));

    EXPECT_EQ(shown, expected);
    EXPECT_EQ(erro->modalResult(), ui::mrOk);
    EXPECT_EQ(erro->mensagemTecnica(), QString::fromStdString(raw));
    // A single query is made, and the raw message travels as a bound string. Its quotes or other
    // characters therefore cannot change the statement.
    ASSERT_EQ(recorder.statements().size(), 1u);
    EXPECT_EQ(recorder.texts().front(),
              "select tavro.pkg_erro.mensagem_erro(:1) mensagem from dual");
    EXPECT_EQ(recorder.statements().front().params.at(0).type, db::DataType::String);
    EXPECT_EQ(recorder.statements().front().params.at(0).value.toString(),
              QString::fromStdString(raw));

    // Copying the technical information: the five lines, each ended by CR LF.
    erro->Copiarinformaestcnicas1->click();
    EXPECT_EQ(ui::clipboardText(), QStringLiteral("****** Mensagem Exibida ******\r\n") + expected +
                                       QString::fromUtf8("\r\n\r\n****** Mensagem Técnica "
                                                         "******\r\n") +
                                       QString::fromStdString(raw) + "\r\n");
}

TEST_F(ErroTest, AnyExceptionGoesToTheServerAndMultiLineTextsAreCopiedWhole) {
    // Not a database error: the server passes an unknown text through unchanged.
    const std::string raw = "'12,5x' is not a valid floating point value\nin field QUANTIDADE";
    tavro_test::ModalHook hook([&](ui::Form&) {
        // Enter on the message closes the window, as "Fechar" does.
        erro->Memo1->setFocus();
        // The key is sent to the memo and not to the form, to show that the read-only control does
        // not swallow it.
        QTest::keyClick(erro->Memo1, Qt::Key_Return);
    });
    erro->Translate(nullptr, std::invalid_argument(raw));
    EXPECT_EQ(erro->Memo1->text(), QString::fromStdString(raw));
    EXPECT_EQ(erro->modalResult(), ui::mrOk);
    // The message holds a bare line feed, which becomes CR LF in both sections of the copied text,
    // so the lines also break properly where CR LF is expected.
    EXPECT_EQ(erro->informacoesTecnicas(),
              QStringLiteral("****** Mensagem Exibida ******\r\n'12,5x' is not a valid floating "
                             "point value\r\nin field QUANTIDADE\r\n\r\n") +
                  QString::fromUtf8("****** Mensagem Técnica ******\r\n") +
                  "'12,5x' is not a valid floating point value\r\nin field QUANTIDADE\r\n");
}

TEST_F(ErroTest, AFailingTranslationStillShowsTheOriginalMessage) {
    // Dropping the adopted connection and naming a folder that does not exist makes the query for
    // the translation fail while connecting.
    dm->Database1->drop();
    dm->Database1->setParams({"SERVER NAME=sqlite:/nonexistent/dir/suite.db"});
    QString shown;
    tavro_test::ModalHook hook([&](ui::Form&) {
        shown = erro->Memo1->text();
        erro->SpeedButton1->click();
    });
    erro->Translate(nullptr, std::runtime_error("ORA-03113: end-of-file on communication"));
    EXPECT_EQ(shown, "ORA-03113: end-of-file on communication");
    // The original message comes first and the reason for the failed translation follows on a new
    // line. The user sees just the first part; the rest is there for whoever receives the copied
    // information.
    EXPECT_TRUE(erro->mensagemTecnica().startsWith("ORA-03113: end-of-file on communication\n"));
    EXPECT_GT(erro->mensagemTecnica().size(), shown.size())
        << "why the translation failed is kept as technical information";
}

TEST_F(ErroTest, AccountingErrorListsTheInconsistenciesAndClearsThem) {
    const std::string raw = accountingFailure();
    const auto marker = raw.find("CTB_ONLINE");
    ASSERT_NE(marker, std::string::npos) << raw;
    // The marker sits inside the text and not at its start, so it has to be searched for, not
    // compared as a prefix.
    ASSERT_GT(marker, 0u) << "the marker comes after the error number";

    tavro_test::RecordingDialogs dialogs;
    uitest::PreviewCatcher printed;
    int reportShown = 0;
    QString footer;
    QString caption;
    tavro_test::ModalHook hook([&](ui::Form& form) {
        // Inside the lambda a fatal assertion returns from the hook alone; the test itself
        // continues, and the reportShown check below then fails too.
        ASSERT_NE(&form, erro) << "the message window is not used for accounting errors";
        auto* report = dynamic_cast<TF_ProcessarContabilizacaoInconsistencia*>(&form);
        ASSERT_NE(report, nullptr);
        ++reportShown;
        caption = report->caption();
        footer = report->cxGrid1DBTableView1->footerText("CODIGO_EMPRESA");
        EXPECT_EQ(report->Q_Inconsistencia->recordCount(), 1);
        EXPECT_EQ(report->Q_Inconsistencia->fieldByName("DOCUMENTO").asString(), "2026/15");
        EXPECT_EQ(report->sEmpresaContabil, QString::fromUtf8("METALÚRGICA VALE DO AÇO LTDA"));
        // The period covers today on both ends, although the posting was raised with a date of its
        // own.
        const QString today = QDate::currentDate().toString("dd/MM/yyyy");
        EXPECT_EQ(report->sPeriodoContabil, today + " a " + today);
        // Printing has to come before the exit button, while the report and its query are still
        // open.
        report->B_Imprime->click();
        report->B_Sair->click();
    });

    // Created after accountingFailure(), so the first recorded statement belongs to Translate and
    // not to the preparation.
    db::StatementRecorder recorder;
    erro->Translate(nullptr, std::runtime_error(raw));

    EXPECT_EQ(reportShown, 1);
    EXPECT_EQ(caption, QString::fromUtf8("Inconsistências Contábeis"));
    EXPECT_EQ(footer, "Total:1");
    // The global pointer must be null again once the report has closed, or later code could use a
    // form that is gone.
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(printed.previews, 1) << "Imprime prints the list";
    // Stops the test unless exactly one page was captured, because the next line reads the first
    // element.
    ASSERT_EQ(printed.last.texts.size(), 1);
    const QString page = printed.last.texts[0];
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    for (const QString& expected :
         {QString::fromUtf8("Relação Inconsistências Contabilização"),
          QString::fromUtf8("Empresa: METALÚRGICA VALE DO AÇO LTDA"),
          QString::fromUtf8("Período: ") + today + " a " + today, QString::fromUtf8("Empresa Data"),
          QString("2026/15"), QString::fromUtf8("Emissão: ") + today, QString("Pag.:")})
        EXPECT_TRUE(page.simplified().contains(expected)) << expected.toStdString() << "\n"
                                                          << page.toStdString();
    // The texts are copied before the count below runs its own query, so texts.back() is the last
    // statement sent by Translate.
    const QStringList texts = recorder.texts();
    EXPECT_EQ(inconsistencias(), 0) << "the inconsistencies are cleared afterwards";
    // Translate begins by having the session's inconsistencies written out, and ends by resetting
    // the package and emptying the table, so the next failure starts from an empty list.
    EXPECT_EQ(texts.front(),
              "BEGIN  TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    EXPECT_EQ(texts.back(),
              "BEGIN  TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
              "TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    EXPECT_FALSE(
        recorder.texts().contains("select tavro.pkg_erro.mensagem_erro(:1) mensagem from dual"));
}

TEST_F(ErroTest, AccountingErrorWithoutInconsistenciesShowsNothing) {
    int shown = 0;
    tavro_test::ModalHook hook([&](ui::Form&) { ++shown; });
    // The marker alone chooses the accounting path. With no row to list, neither the report nor
    // the message window appears.
    erro->Translate(nullptr, std::runtime_error("TAVRO-20100: CTB_ONLINE - nada registrado"));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(inconsistencias(), 0);
}

TEST_F(ErroTest, TheMarkerInLowerCaseIsAnOrdinaryMessage) {
    int shown = 0;
    // The marker is matched with its case, so this text takes the ordinary path and is shown as it
    // came.
    tavro_test::ModalHook hook([&](ui::Form& form) {
        EXPECT_EQ(&form, erro);
        ++shown;
    });
    erro->Translate(nullptr, std::runtime_error("falha ctb_online qualquer"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(erro->Memo1->text(), "falha ctb_online qualquer");
}

TEST_F(ErroTest, AFailedAccountingListStillShowsTheAccountingError) {
    // The failure is raised first, since it writes to the table that is dropped next.
    const std::string raw = accountingFailure();
    // The inconsistency table is gone: the listing fails.
    auto& sqlite = dynamic_cast<db::SqliteConnection&>(*connection);
    // The table lives in the connection's temp schema, and the dot is part of its name, so the
    // whole name is quoted as one identifier.
    sqlite.executeNative("DROP TABLE temp.\"TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO\"");
    QString shown;
    tavro_test::ModalHook hook([&](ui::Form& form) {
        EXPECT_EQ(&form, erro);
        shown = erro->Memo1->text();
    });
    erro->Translate(nullptr, std::runtime_error(raw));
    // The user still sees the accounting error itself, not the error from the missing table, and
    // the report's global pointer is null even though its opening failed.
    EXPECT_EQ(shown, QString::fromStdString(raw));
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
}

} // namespace

// The database file itself stopped the operation: the window says what happened and what to
// do in the session's language, without asking the server (which is that file), and keeps
// the engine's text as technical information.
TEST_F(ErroTest, AFileFaultIsSaidInTheSessionsLanguageWithoutAskingTheServer) {
    // The fault is recognised by the engine's numeric code, so the exception must be passed as a
    // DatabaseError; a plain runtime_error with the same words would carry no code.
    const db::DatabaseError full(std::string("database or disk is full"), SQLITE_FULL);
    QString shown;
    tavro_test::ModalHook hook([&](ui::Form&) {
        shown = erro->Memo1->text();
        erro->SpeedButton1->click();
    });
    db::StatementRecorder recorder;
    erro->Translate(nullptr, full);
    EXPECT_EQ(shown, QString::fromUtf8("Não há espaço livre no disco do banco de dados. A operação "
                                       "não foi concluída e nada dela foi gravado. Libere espaço "
                                       "no disco e repita a operação."));
    // No query may be attempted, since it would have to use the very file that has just failed.
    EXPECT_TRUE(recorder.statements().empty());
    EXPECT_EQ(erro->mensagemTecnica(), QStringLiteral("database or disk is full"));

    // Translate is not given this dispatcher, yet it follows the language set through it: the
    // active language is shared by the whole process.
    lang::LangDispatcher dispatcher;
    dispatcher.setActiveLanguage(lang::LangDispatcher::English);
    erro->Translate(nullptr, db::DatabaseError(std::string("database disk image is malformed"),
                                               SQLITE_CORRUPT));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("The database file is damaged.")));
    dispatcher.setActiveLanguage(lang::LangDispatcher::Spanish);
    erro->Translate(nullptr, db::DatabaseError(std::string("attempt to write a readonly database"),
                                               SQLITE_READONLY));
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8("No se puede grabar en la base de datos")));
    // Puts Portuguese back, because the language would otherwise carry over into later tests that
    // expect Portuguese texts.
    dispatcher.setActiveLanguage(lang::LangDispatcher::Portuguese);
    // A server's error with the same number is no file fault.
    EXPECT_EQ(db::fileFault(db::DatabaseError("disk full", SQLITE_FULL, "53100")),
              db::FileFault::None);
}

// A rule the PostgreSQL server refused for the storekeeper's login (by its own SQLSTATE): the
// module's sentence in the session's language, without asking the server for a text.
TEST_F(ErroTest, AServerRuleRefusalIsSaidInTheSessionsLanguage) {
    QString shown;
    tavro_test::ModalHook hook([&](ui::Form&) {
        shown = erro->Memo1->text();
        erro->SpeedButton1->click();
    });
    // The third argument is the SQLSTATE, and TV016 selects the sentence. The material number in
    // the server's text does not reach the window but stays in the technical information.
    const db::DatabaseError blocked(
        std::string("ERROR:  TAVRO-20016: MATERIAL_BLOQUEADO: material 1011"), 1, "TV016");
    db::StatementRecorder recorder;
    erro->Translate(nullptr, blocked);
    EXPECT_EQ(shown, QString::fromUtf8(
                         "Não é possível realizar esta operação com um material bloqueado !"));
    EXPECT_TRUE(recorder.statements().empty());
    EXPECT_EQ(erro->mensagemTecnica(), QString::fromUtf8(blocked.what()));

    lang::LangDispatcher dispatcher;
    dispatcher.setActiveLanguage(lang::LangDispatcher::English);
    // The hook set at the top serves all three calls and overwrites shown each time, so every
    // check must follow its own Translate.
    erro->Translate(nullptr,
                    db::DatabaseError(std::string("TAVRO-20015: GRUPO_NAO_PERMITIDO"), 1, "TV015"));
    EXPECT_EQ(shown, QStringLiteral("Operation not allowed. The current user may not requisition "
                                    "this product!"));
    dispatcher.setActiveLanguage(lang::LangDispatcher::Spanish);
    erro->Translate(nullptr,
                    db::DatabaseError(std::string("TAVRO-20014: SEM_DIREITO_EXCLUIR"), 1, "TV014"));
    EXPECT_EQ(shown, QString::fromUtf8("Operación no permitida: el usuario actual no tiene permiso "
                                       "para eliminar registros."));
    // The language is shared beyond this test, so it goes back to Portuguese before the test ends.
    dispatcher.setActiveLanguage(lang::LangDispatcher::Portuguese);
    // The stock guard's code is not one of these: it keeps its own path.
    EXPECT_TRUE(TF_Erro::regraDoServidor(db::kStockRefusedSqlState).isEmpty());
}
