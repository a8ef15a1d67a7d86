// Renders the requisition browser and a header being edited to PNG files, on the demo
// database, so that the screens can be looked at without a person at the keyboard.
// Usage: requisitions_screenshots OUTPUT_DIR   (run under a display, e.g. xvfb-run)

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteConnection.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "suite/Demo.h"
#include "suite/Suite.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QKeyEvent>
#include <QPixmap>
#include <QTest>

#include <cstdio>

namespace {

// Builds the demo in an in-memory database, opens the browser form on it and grabs widgets to PNG
// files in the output directory. The browser is photographed directly; the editor is shown
// modally, so its pictures are taken inside the modal hook that the click on B_Novo sets off.
// Events are processed before each grab so that pending painting gets done. A picture that cannot
// be written is reported on stderr and the run goes on.
void salva(QWidget* w, const QString& arquivo) {
    ui::Application::processMessages();
    QTest::qWait(150);
    if (!w->grab().save(arquivo))
        std::fprintf(stderr, "could not write %s\n", qPrintable(arquivo));
    else
        std::printf("%s\n", qPrintable(arquivo));
}

// Each character goes straight to the widget as a press and a release. The key code is 0, so a
// receiver has to read the character from the event's text.
void digita(QWidget* w, const QString& texto) {
    w->setFocus();
    for (QChar c : texto) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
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
    // Declared after conexao, whose raw pointer it adopts, so it is destroyed first and the
    // connection outlives it.
    db::Database banco;
    banco.adopt(conexao.get());

    auto* navegador = ui::Form::create<TF_Requisicao_Material_Novo>(nullptr);
    navegador->show();
    navegador->activateWindow();
    salva(navegador, saida.filePath(QStringLiteral("browser-nao-atendidas.png")));

    navegador->CheckBox1->setChecked(true);
    navegador->b_executa->click();
    navegador->DBGrid1->setFocus();
    salva(navegador, saida.filePath(QStringLiteral("browser-todas.png")));
    // The current row while another control has the focus.
    navegador->Combo_Empresa->setFocus();
    salva(navegador, saida.filePath(QStringLiteral("browser-grade-sem-foco.png")));

    // Must be in place before B_Novo is clicked, because the editor is filled and photographed
    // while it is shown.
    ui::setModalHook([&](ui::Form& f) {
        auto& ed = static_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
        salva(&ed, saida.filePath(QStringLiteral("editor-novo.png")));
        digita(ed.DBEdit4, QStringLiteral("7"));
        ed.DBEdit5->setFocus();
        digita(ed.DBEdit5, QStringLiteral("SOL-3001"));
        digita(ed.DBEdit3, QString::fromUtf8("TROCA DOS ROLAMENTOS DA ESTEIRA 2 E REVISÃO "
                                             "COMPLETA DO REDUTOR, CONFORME LAUDO DA "
                                             "MANUTENÇÃO PREDITIVA DE NOVEMBRO"));
        digita(ed.DBEdit6, QStringLiteral("10"));
        // Moves the focus off DBEdit6, so that leaving the field has taken effect before the
        // picture.
        ed.DBEdit5->setFocus();
        salva(&ed, saida.filePath(QStringLiteral("editor-preenchido.png")));
        // Drops the header being edited before the form closes with mrCancel.
        ed.MainTable->cancel();
        ed.setModalResult(ui::mrCancel);
    });
    navegador->B_Novo->click();
    ui::setModalHook({});
    navegador->free();
    ui::Application::processMessages();
    return 0;
}
