// Renders the requisition editor to PNG files on the demo database, in Portuguese and
// Spanish: a new requisition with each optional panel, an automatic requisition opened
// read-only, and an item list of several items. Not a test: the screens are for a look.
// Usage: requisitions_editor_screenshots OUTPUT_DIR   (run under a display, e.g. xvfb-run)

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteConnection.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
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
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

// Photographs the requisition editor over one in-memory demo database, going through the same
// scenes once per language. The browser form stays open throughout, and abre drives it to show the
// editor, runs the scene's action inside the modal hook and then throws the edits away, so a scene
// leaves nothing for the next one. Each language gives four new requisitions and two existing
// ones, hence twelve files in all. The browser's list must be loaded before the first existing
// requisition is looked up.
void salva(QWidget* w, const QString& arquivo) {
    ui::Application::processMessages();
    QTest::qWait(100);
    if (!w->grab().save(arquivo))
        std::fprintf(stderr, "could not write %s\n", qPrintable(arquivo));
    else
        std::printf("%s\n", qPrintable(arquivo));
}

// Types into a field and leaves it, so that its exit step runs.
void preenche(TF_Requisicao_Material_Novo_Detalhe& ed, QWidget* campo, const QString& texto) {
    ed.setActiveControl(campo);
    for (QChar c : texto) {
        // sendEvent delivers before it returns, so an event on the stack is enough. The character
        // travels in the event's text, as the key code is 0.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(campo, &press);
    }
    // DBEdit5 is the common place to go after typing. When campo is DBEdit5 itself the focus stays
    // there, and the field is left only when the next call activates another control.
    ed.setActiveControl(ed.DBEdit5);
}

// With novo true a new requisition is opened and numero is ignored; otherwise numero picks the row
// to open from the browser's list.
void abre(TF_Requisicao_Material_Novo* navegador, bool novo, int numero,
          const std::function<void(TF_Requisicao_Material_Novo_Detalhe&)>& acao) {
    ui::setModalHook([&](ui::Form& f) {
        auto& ed = static_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
        acao(ed);
        // A record still being inserted or edited is cancelled first, then the cached updates are
        // dropped, so that the editor closes with nothing pending.
        if (ed.MainTable->state() != db::DatasetState::Browse)
            ed.MainTable->cancel();
        ed.MainTable->cancelUpdates();
        ed.setModalResult(ui::mrCancel);
    });
    if (novo) {
        navegador->B_Novo->click();
    } else {
        db::Query& r = navegador->Q_Requisicao;
        // The break comes before r.next(), which leaves the cursor on the matching row for
        // B_Altera to open.
        for (r.first(); !r.eof(); r.next())
            if (r.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger() == numero)
                break;
        navegador->B_Altera->click();
    }
    // The hook holds references to this call's parameters, so it must not stay installed after the
    // return.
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
    // Requisition 4 with a longer list of items.
    conexao->execute(
        QStringLiteral(
            "INSERT INTO TAVRO_MAT.ITEM_REQUISICAO (ANO_REQUISICAO, NUMERO_REQUISICAO, "
            "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, QUANTIDADE_REQUISITADA, QUANTIDADE_APROVADA, "
            "QUANTIDADE_RETIRADA, QUANTIDADE_DIGITADA_RET, CODIGO_UNIDADE_DIGITADA_RET, "
            "CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ORIGEM) SELECT %1, 4, CODIGO_MATERIAL, 1, 3, 3, "
            "3, "
            "3, CODIGO_UNIDADE_MEDIDA, 12, 3102, 'MANUAL' FROM TAVRO_MAT.MATERIAL WHERE "
            "CODIGO_MATERIAL IN (1001, 1004, 1007, 1009, 1013, 1017, 1018)")
            .arg(QDate::currentDate().year()));

    // Created with a null parent and kept in global pointers, so both dialogs are freed by hand at
    // the end.
    F_PesquisaGlobal = ui::Form::create<TF_PesquisaGlobal>(nullptr);
    F_PesquisaGlobal5 = ui::Form::create<TF_PesquisaGlobal5>(nullptr);
    lang::LangDispatcher idiomas;
    auto* navegador = ui::Form::create<TF_Requisicao_Material_Novo>(nullptr);
    navegador->show();
    navegador->CheckBox1->setChecked(true);
    // Run after the box is checked; abre later searches the rows this loads for requisitions 4 and
    // 5.
    navegador->b_executa->click();

    for (const auto& [idioma, sufixo] : {std::pair{1, "pt"}, std::pair{2, "es"}}) {
        idiomas.setActiveLanguage(idioma);
        ui::Application::processMessages();
        // sufixo is copied into s because a C++17 lambda cannot capture a structured binding by
        // name. For example, "editor-itens" in the second round becomes editor-itens-es.png.
        auto arquivo = [&, s = sufixo](const char* nome) {
            return saida.filePath(
                QStringLiteral("%1-%2.png").arg(QLatin1String(nome), QLatin1String(s)));
        };
        struct Painel {
            const char* nome;
            const char* tipo;
            const char* campo;
            const char* valor;
        };
        // Each row pairs a movement type with the one field filled for it. The second row types 12
        // into DBEdit6, then 1 into DBEdit2, and saves editor-os-industrial-pt.png in the first
        // round.
        const Painel paineis[] = {
            {"editor-os-frota", "11", "DBEdit1", "1001"},
            {"editor-os-industrial", "12", "DBEdit2", "1"},
            {"editor-ordem-producao", "13", "DBEdit7", "458"},
            {"editor-documento-integracao", "14", "edtDocumentoIntegracao", "PED-000914"},
        };
        for (const Painel& p : paineis)
            abre(navegador, true, 0, [&](TF_Requisicao_Material_Novo_Detalhe& ed) {
                preenche(ed, ed.DBEdit4, QStringLiteral("7"));
                preenche(ed, ed.DBEdit5, QStringLiteral("SOL-3001"));
                preenche(ed, ed.DBEdit3, QString::fromUtf8("TROCA DOS ROLAMENTOS DA ESTEIRA 2"));
                preenche(ed, ed.DBEdit6, QString::fromLatin1(p.tipo));
                // The field is found by its object name, so the campo strings must match the names
                // of the editor's widgets; findChild gives null for an unknown one.
                preenche(ed, ed.findChild<QWidget*>(QString::fromLatin1(p.campo)),
                         QString::fromLatin1(p.valor));
                salva(&ed, arquivo(p.nome));
            });
        abre(navegador, false, 5, [&](TF_Requisicao_Material_Novo_Detalhe& ed) {
            salva(&ed, arquivo("editor-automatica"));
        });
        abre(navegador, false, 4, [&](TF_Requisicao_Material_Novo_Detalhe& ed) {
            ed.DBGrid1->setFocus();
            salva(&ed, arquivo("editor-itens"));
        });
    }
    idiomas.setActiveLanguage(1);
    navegador->free();
    F_PesquisaGlobal->free();
    F_PesquisaGlobal5->free();
    ui::Application::processMessages();
    return 0;
}
