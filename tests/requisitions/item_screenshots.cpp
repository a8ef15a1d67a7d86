// Renders the item editor "Item da Saída" to PNG files on the demo database, in Portuguese
// and English: a new item with a material typed (stock panel filled), the material lookup
// with a blocked material in red, and an item of a served automatic requisition, locked.
// Not a test: the screens are for a look.
// Usage: requisitions_item_screenshots OUTPUT_DIR   (run under a display, e.g. xvfb-run)

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteConnection.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "requisitions/U_Item_Requisicao_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal5.h"
#include "suite/Demo.h"
#include "suite/Suite.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

void salva(QWidget* w, const QString& arquivo) {
    ui::Application::processMessages();
    QTest::qWait(100);
    if (!w->grab().save(arquivo))
        std::fprintf(stderr, "could not write %s\n", qPrintable(arquivo));
    else
        std::printf("%s\n", qPrintable(arquivo));
}

// Types into a field and leaves it for `proximo`, so that its exit step runs.
void preenche(ui::Form& f, QWidget* campo, const QString& texto, QWidget* proximo) {
    f.setActiveControl(campo);
    if (auto* e = qobject_cast<QLineEdit*>(campo))
        e->selectAll();
    for (QChar c : texto) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(campo, &press);
    }
    f.setActiveControl(proximo);
}

using AcaoItem = std::function<void(TF_Item_Requisicao_Novo&)>;

// Opens a new requisition (requester 1, type 10) and its item editor by "Adiciona", or the
// first item of requisition `numero` by "Modifica", and runs `acao` on the item editor.
void abreItem(TF_Requisicao_Material_Novo* navegador, int numero, const AcaoItem& acao) {
    ui::setModalHook([&](ui::Form& f) {
        if (auto* item = dynamic_cast<TF_Item_Requisicao_Novo*>(&f)) {
            acao(*item);
            if (item->MainTable->state() != db::DatasetState::Browse)
                item->MainTable->cancel();
            item->setModalResult(ui::mrCancel);
            return;
        }
        auto& ed = static_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
        if (numero == 0) {
            preenche(ed, ed.DBEdit4, QStringLiteral("1"), ed.DBEdit5);
            preenche(ed, ed.DBEdit6, QStringLiteral("10"), ed.DBEdit5);
            ed.SpeedButton2->click();
        } else {
            ed.b_altera->click();
        }
        if (ed.MainTable->state() != db::DatasetState::Browse)
            ed.MainTable->cancel();
        ed.MainTable->cancelUpdates();
        ed.setModalResult(ui::mrCancel);
    });
    if (numero == 0) {
        navegador->B_Novo->click();
    } else {
        db::Query& r = navegador->Q_Requisicao;
        for (r.first(); !r.eof(); r.next())
            if (r.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger() == numero)
                break;
        navegador->B_Altera->click();
    }
    ui::setModalHook({});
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
    // The detergent released and blocked again today: the lookup, which looks at the day
    // only, still lists it; the blocking function reports it blocked.
    for (const char* linha : {"(10, 1019, trunc(sysdate), 'D', 'LIBERADO', 'ALMOX1')",
                              "(11, 1019, trunc(sysdate), 'B', 'EMBALAGEM VAZANDO', 'ALMOX1')"})
        conexao->execute(QStringLiteral("INSERT INTO TAVRO_MAT.HISTORICO_BLOQUEIO_MATERIAL "
                                        "(ID_HISTORICO_BLOQUEIO_MATERIAL, CODIGO_MATERIAL, DATA, "
                                        "TIPO, MOTIVO, USUARIO) VALUES ") +
                         QString::fromLatin1(linha));
    // Requisition 5, automatic, served: its items are only looked at.
    conexao->execute(
        QStringLiteral("UPDATE TAVRO_MAT.REQUISICAO SET ATENDIDA = 1 WHERE NUMERO_REQUISICAO = 5"));

    F_PesquisaGlobal = ui::Form::create<TF_PesquisaGlobal>(nullptr);
    F_PesquisaGlobal5 = ui::Form::create<TF_PesquisaGlobal5>(nullptr);
    lang::LangDispatcher idiomas;
    auto* navegador = ui::Form::create<TF_Requisicao_Material_Novo>(nullptr);
    navegador->show();
    navegador->CheckBox1->setChecked(true);
    navegador->CheckBox2->setChecked(true);
    navegador->b_executa->click();

    for (const auto& [idioma, sufixo] : {std::pair{1, "pt"}, std::pair{3, "en"}}) {
        idiomas.setActiveLanguage(idioma);
        ui::Application::processMessages();
        auto arquivo = [&, s = sufixo](const char* nome) {
            return saida.filePath(
                QStringLiteral("%1-%2.png").arg(QLatin1String(nome), QLatin1String(s)));
        };
        abreItem(navegador, 0, [&](TF_Item_Requisicao_Novo& item) {
            preenche(item, item.DBEdit1, QStringLiteral("1001"), item.DBEdit4);
            preenche(item, item.DBEdit4, QStringLiteral("1"), item.DBEdit6);
            preenche(item, item.DBEdit6, QStringLiteral("3101"), item.DBEdit3);
            preenche(item, item.DBEdit3, QStringLiteral("12"), item.DBEdit2);
            preenche(item, item.DBEdit2, QStringLiteral("3"), item.DBEdit11);
            salva(&item, arquivo("item-novo"));
        });
        abreItem(navegador, 0, [&](TF_Item_Requisicao_Novo& item) {
            ui::setModalHook([&](ui::Form& f) {
                // Detergents: the one blocked again today is drawn red (not the current row).
                F_PesquisaGlobal->Word_Search->setText(QStringLiteral("DETERGENTE"));
                F_PesquisaGlobal->B_Pesquisa->click();
                F_PesquisaGlobal->Query.last();
                salva(&f, arquivo("item-pesquisa-material"));
                f.setModalResult(ui::mrCancel);
            });
            item.b_material->click();
        });
        abreItem(navegador, 5,
                 [&](TF_Item_Requisicao_Novo& item) { salva(&item, arquivo("item-automatica")); });
    }
    idiomas.setActiveLanguage(1);
    navegador->free();
    F_PesquisaGlobal->free();
    F_PesquisaGlobal5->free();
    ui::Application::processMessages();
    return 0;
}
