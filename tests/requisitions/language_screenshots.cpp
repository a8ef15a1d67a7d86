// The screens a storekeeper meets in their language, on the demo database, in Portuguese,
// Spanish and English: the editor's close prompt over changed data, the item editor with its
// stock panel, the printout in the preview, and the print dialog opened from it; the printout
// is also written as a PDF. Not a test: the screens are for a look.
// Usage: requisitions_language_screenshots OUTPUT_DIR   (under a display with a window manager,
// e.g. Xvfb and openbox, with LANG=C.UTF-8 for the machine a fresh Debian often is)

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteConnection.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "requisitions/U_Item_Requisicao_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal5.h"
#include "suite/Demo.h"
#include "suite/Suite.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <functional>

namespace {

// The whole screen, as the storekeeper sees it with the window manager's frames.
void salvaTela(const QString& arquivo) {
    ui::Application::processMessages();
    QTest::qWait(400);
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(arquivo))
        std::fprintf(stderr, "could not write %s\n", qPrintable(arquivo));
    else
        std::printf("%s\n", qPrintable(arquivo));
}

// Runs `acao` on the modal window of class T that Qt shows next (a message box, the
// preview, the print dialog), once it is up.
template <class T> void quandoAbrir(const std::function<void(T&)>& acao, int tentativas = 50) {
    QTimer::singleShot(100, [acao, tentativas] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()))
            acao(*w);
        else if (tentativas > 0)
            quandoAbrir<T>(acao, tentativas - 1);
        else
            std::fprintf(stderr, "the window did not come up\n");
    });
}

// Types at the end of a field and leaves it for `depois`, as the storekeeper does.
void digita(ui::Form& form, QWidget* campo, const QString& texto, QWidget* depois) {
    form.setActiveControl(campo);
    QTest::keyClick(campo, Qt::Key_End);
    for (QChar c : texto) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(campo, &press);
    }
    form.setActiveControl(depois);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const QDir saida(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(saida.path());

    suite::install();
    auto conexao = db::Connection::open(QStringLiteral("sqlite::memory:?user=ALMOX1"));
    sqlite3* h = dynamic_cast<db::SqliteConnection&>(*conexao).handle();
    suite::createDatabase(h);
    suite::loadDemo(h, QDate::currentDate());
    db::Database banco;
    banco.adopt(conexao.get());
    // A typed quantity with thousands, so the separators show.
    conexao->execute(QStringLiteral("UPDATE TAVRO_MAT.ITEM_REQUISICAO SET "
                                    "QUANTIDADE_DIGITADA_RET = 1234.5 WHERE NUMERO_REQUISICAO = 2 "
                                    "AND CODIGO_MATERIAL = 1012"));

    F_PesquisaGlobal = ui::Form::create<TF_PesquisaGlobal>(nullptr);
    F_PesquisaGlobal5 = ui::Form::create<TF_PesquisaGlobal5>(nullptr);
    lang::LangDispatcher idiomas;
    auto* navegador = ui::Form::create<TF_Requisicao_Material_Novo>(nullptr);
    navegador->showMaximized();
    navegador->CheckBox1->setChecked(true);
    navegador->CheckBox2->setChecked(true);
    navegador->b_executa->click();

    for (const auto& [idioma, sufixo] :
         {std::pair{1, "pt"}, std::pair{2, "es"}, std::pair{3, "en"}}) {
        idiomas.setActiveLanguage(idioma);
        ui::Application::processMessages();
        auto arquivo = [&, s = sufixo](const char* nome) {
            return saida.filePath(
                QStringLiteral("%1-%2.png").arg(QLatin1String(nome), QLatin1String(s)));
        };
        db::Query& r = navegador->Q_Requisicao;
        for (r.first(); !r.eof(); r.next())
            if (r.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger() == 2)
                break;

        // The editor and the item editor are shown as the module shows them; the hook only
        // takes the pictures and walks on.
        ui::setModalHook([&](ui::Form& f) {
            if (auto* item = dynamic_cast<TF_Item_Requisicao_Novo*>(&f)) {
                if (item->MainTable->state() == db::DatasetState::Insert) {
                    item->Cancela();
                    item->setModalResult(ui::mrCancel);
                    return;
                }
                item->show();
                salvaTela(arquivo("item-editor-stock"));
                item->Cancela();
                item->setModalResult(ui::mrCancel);
                item->hide();
                return;
            }
            auto& ed = static_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
            ed.show();
            ui::Application::processMessages();
            if (ed.MainTable->state() == db::DatasetState::Insert) {
                // A new requisition with a requester typed: the close prompt, answered
                // Cancel, then the typing dropped.
                digita(ed, ed.DBEdit4, QStringLiteral("7"), ed.DBEdit5);
                digita(ed, ed.DBEdit6, QStringLiteral("10"), ed.DBEdit5);
                // "Adiciona" saves the header (its item is left at once); then a change.
                ed.SpeedButton2->click();
                digita(ed, ed.DBEdit5, QStringLiteral("OS 4/2026"), ed.DBEdit3);
                quandoAbrir<QMessageBox>([&](QMessageBox& pergunta) {
                    salvaTela(arquivo("editor-close-prompt"));
                    pergunta.reject();
                });
                ed.close();
                ed.MainTable->cancel();
                ed.MainTable->cancelUpdates();
                ed.setModalResult(ui::mrCancel);
                ed.hide();
                return;
            }
            // The item editor on the first item, with its stock panel.
            ed.b_altera->click();
            // The printout in the preview, then the print dialog from its print command.
            quandoAbrir<QPrintPreviewDialog>([&](QPrintPreviewDialog& preview) {
                salvaTela(arquivo("printout-preview"));
                QAction* papel = preview.findChild<QAction*>(QStringLiteral("printOnPaper"));
                quandoAbrir<QPrintDialog>([&](QPrintDialog& dialogo) {
                    salvaTela(arquivo("print-dialog"));
                    dialogo.reject();
                    QTimer::singleShot(100, &preview, [&preview] { preview.reject(); });
                });
                if (papel)
                    papel->trigger();
            });
            ed.B_Print->click();
            ed.close();
            if (ed.MainTable->state() != db::DatasetState::Browse)
                ed.MainTable->cancel();
            ed.MainTable->cancelUpdates();
            ed.setModalResult(ui::mrCancel);
            ed.hide();
        });
        navegador->B_Altera->click();
        navegador->B_Novo->click();
        ui::setModalHook({});
    }
    navegador->free();
    F_PesquisaGlobal->free();
    F_PesquisaGlobal5->free();
    return 0;
}
