// Renders, on the demo database, in Portuguese and English: the printout of a requisition
// and a listing of the browser's grid to PDF, and the stock consultation with its pie chart opened
// from the requisition editor's "Estoque" to PNG. Not a test: the output is for a look
// (turn the PDF pages into pictures with pdftoppm).
// Usage: requisitions_report_screenshots OUTPUT_DIR   (run under a display, e.g. xvfb-run)

#include "forms/U_Listagem.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteConnection.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "requisitions/U_Consulta_Estoque.h"
#include "requisitions/U_Grafico_Distribuicao_Estoque.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal5.h"
#include "suite/Demo.h"
#include "suite/Suite.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTest>

#include <cstdio>

namespace {

void salva(QWidget* w, const QString& arquivo) {
    ui::Application::processMessages();
    QTest::qWait(300);
    if (!w->grab().save(arquivo))
        std::fprintf(stderr, "could not write %s\n", qPrintable(arquivo));
    else
        std::printf("%s\n", qPrintable(arquivo));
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

    F_PesquisaGlobal = ui::Form::create<TF_PesquisaGlobal>(nullptr);
    F_PesquisaGlobal5 = ui::Form::create<TF_PesquisaGlobal5>(nullptr);
    lang::LangDispatcher idiomas;
    auto* navegador = ui::Form::create<TF_Requisicao_Material_Novo>(nullptr);
    navegador->show();
    navegador->CheckBox1->setChecked(true);
    navegador->CheckBox2->setChecked(true);
    navegador->b_executa->click();

    QString pdf;
    report::Report::setPreviewHook([&pdf](report::Report& r) {
        if (r.exportPdf(pdf) > 0)
            std::printf("%s\n", qPrintable(pdf));
    });

    for (const auto& [idioma, sufixo] : {std::pair{1, "pt"}, std::pair{3, "en"}}) {
        idiomas.setActiveLanguage(idioma);
        ui::Application::processMessages();
        auto arquivo = [&, s = sufixo](const char* nome, const char* extensao) {
            return saida.filePath(
                QStringLiteral("%1-%2.%3")
                    .arg(QLatin1String(nome), QLatin1String(s), QLatin1String(extensao)));
        };

        // The browser itself offers no listing: its grid is listed as a browse form lists one.
        pdf = arquivo("listagem", "pdf");
        MostraListagem(*navegador->DBGrid1,
                       QCoreApplication::translate("TF_EntryGrid2", "Listagem ") +
                           navegador->caption());

        // Requisition 2: its first item is a material held in three warehouses.
        db::Query& r = navegador->Q_Requisicao;
        for (r.first(); !r.eof(); r.next())
            if (r.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger() == 2)
                break;
        ui::setModalHook([&](ui::Form& f) {
            if (auto* grafico = dynamic_cast<TF_Grafico_Distribuicao_Estoque*>(&f)) {
                salva(grafico, arquivo("grafico", "png"));
            } else if (auto* consulta = dynamic_cast<TF_Consulta_Estoque*>(&f)) {
                salva(consulta, arquivo("consulta", "png"));
                consulta->SpeedButton2->click();
            } else if (auto* ed = dynamic_cast<TF_Requisicao_Material_Novo_Detalhe*>(&f)) {
                pdf = arquivo("requisicao", "pdf");
                ed->B_Print->click();
                ed->Q_Item_Requisicao.first();
                ed->SpeedButton5->click();
                if (ed->MainTable->state() != db::DatasetState::Browse)
                    ed->MainTable->cancel();
                ed->MainTable->cancelUpdates();
            }
            f.setModalResult(ui::mrCancel);
        });
        navegador->B_Altera->click();
        ui::setModalHook({});
    }
    report::Report::setPreviewHook({});
    idiomas.setActiveLanguage(1);
    navegador->free();
    F_PesquisaGlobal->free();
    F_PesquisaGlobal5->free();
    ui::Application::processMessages();
    return 0;
}
