// Renders the search dialogs and the filter builder to PNG files over the demo database, in
// Portuguese and in English, so that they can be looked at without a person at the keyboard.
// Usage: search_screenshots OUTPUT_DIR   (run under a display, e.g. xvfb-run)

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteConnection.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "search/C_FiltroGlobal.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5.h"
#include "search/C_PesquisaGlobal5Report.h"
#include "suite/Demo.h"
#include "suite/Suite.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QListWidget>
#include <QPixmap>
#include <QTest>

#include <cstdio>

namespace {

// Set once by main before the first pass; salva builds the path of each PNG from it.
QDir saida;

// Drains the pending events and waits 150 ms before grabbing, so that the picture holds the
// painted widget. A failed write is reported on stderr and the run goes on with the next picture.
void salva(QWidget* w, const QString& nome) {
    ui::Application::processMessages();
    QTest::qWait(150);
    const QString arquivo = saida.filePath(nome + QStringLiteral(".png"));
    if (!w->grab().save(arquivo))
        std::fprintf(stderr, "could not write %s\n", qPrintable(arquivo));
    else
        std::printf("%s\n", qPrintable(arquivo));
}

// Shows the next modal form, runs `acao` on it, saves it as `nome` and closes it.
void aoMostrar(const QString& nome, std::function<void(ui::Form&)> acao) {
    // The hook runs after aoMostrar has returned, so it keeps copies of nome and acao. It has to
    // be in place before the call that opens the form, which is why each aoMostrar below comes
    // just before its Open or click. The picture is taken before the modal result is set, while
    // the form is still up.
    ui::setModalHook([nome, acao](ui::Form& f) {
        acao(f);
        salva(&f, nome);
        f.setModalResult(ui::mrCancel);
    });
}

// Creates its forms anew on each call, after main has settled the language. The suffix ends each
// file name, so the two passes do not overwrite each other: pesquisa-material-pt.png, then
// pesquisa-material-en.png.
void rodada(const QString& sufixo) {
    // A requester lookup, as the requisition editor opens it.
    auto* p1 = ui::Form::create<TF_PesquisaGlobal>(nullptr);
    p1->Query.sql().setLines(
        {QString::fromUtf8("Select /*PRG# 2051*/  nome \"Nome\", codigo_funcionario \"Código\" "
                           "from TAVRO_RH.Funcionario"),
         QStringLiteral("Where nome like :WordSearch")});
    p1->ResultField = 2;
    p1->WordSearch = true;
    aoMostrar(QStringLiteral("pesquisa-solicitante-") + sufixo, [p1](ui::Form&) {
        p1->Word_Search->setText(QStringLiteral("carlos"));
        p1->B_Pesquisa->click();
    });
    p1->Open();

    auto* p2 = ui::Form::create<TF_PesquisaGlobal2>(nullptr);
    aoMostrar(QStringLiteral("pesquisa-material-") + sufixo, [p2](ui::Form&) {
        p2->Word_Search->setText(QStringLiteral("rolamento"));
        p2->B_Pesquisa->click();
    });
    p2->Open(QString::fromUtf8(
                 "SELECT CODIGO_MATERIAL \"Código\", NOME \"Material\" FROM TAVRO_MAT.MATERIAL"),
             1, 2, 1, pgWordSearch);

    auto* p5 = ui::Form::create<TF_PesquisaGlobal5>(nullptr);
    // Nothing is typed or clicked here: the picture shows the dialog as Open leaves it.
    aoMostrar(QStringLiteral("pesquisa-ordem-servico-") + sufixo, [](ui::Form&) {});
    p5->Open(QString::fromUtf8(
                 " SELECT os.numero_ordem_servico \"Número O.S.\", os.descricao_ordem_servico "
                 "\"Descrição O.S.\", os.Data_Abertura \"Data Abertura\" FROM "
                 "tavro_man.ordem_servico os WHERE os.codigo_empresa = 1 AND "
                 "os.data_encerramento IS NULL ORDER BY os.data_abertura DESC "),
             1, 1, 1, pgWordSearch, QString());

    auto* p5r = ui::Form::create<TF_PesquisaGlobal5Report>(nullptr);
    // SEL starts at 0 in each row. ATIVO is computed so that the demo data has both kinds of row:
    // 1003 and 1007 give 0, another code such as 1004 gives 1.
    p5r->parametrosPesquisa.Sql = QString::fromUtf8(
        "SELECT 0 SEL, CODIGO_MATERIAL \"Código\", NOME \"Material\", CASE WHEN "
        "CODIGO_MATERIAL IN (1003, 1007) THEN 0 ELSE 1 END ATIVO FROM TAVRO_MAT.MATERIAL "
        "WHERE CODIGO_MATERIAL < 1015");
    p5r->parametrosPesquisa.utilizaMultiplasSelecao = true;
    aoMostrar(QStringLiteral("pesquisa-multipla-") + sufixo, [p5r](ui::Form&) {
        p5r->chkInativos->setChecked(true);
        // Marks two rows through the dataset itself: the record has to be current before edit, and
        // the new SEL is kept by post before the loop moves on.
        for (int linha : {2, 5}) {
            p5r->Query.setRecNo(linha);
            p5r->Query.edit();
            p5r->Query.fieldByName(QStringLiteral("SEL")).setValue(1);
            p5r->Query.post();
        }
    });
    p5r->Open();

    // A filter being built on the requisition browser.
    auto* browser = ui::Form::create<TF_Requisicao_Material_Novo>(nullptr);
    // The browser is shown without being modal, so the hook does not close it; it gets its own
    // picture once the filter dialog is gone.
    browser->show();
    browser->CheckBox1->setChecked(true);
    browser->b_executa->click();
    aoMostrar(QStringLiteral("filtro-") + sufixo, [](ui::Form& f) {
        auto* d = dynamic_cast<TF_FiltroGlobal*>(&f);
        d->ListFieldWhere->setCurrentItem(
            d->ListFieldWhere->findItems(QStringLiteral("DOCUMENTO"), Qt::MatchExactly).front());
        // The text is written straight into the memo for the picture. The hook then closes the
        // dialog with mrCancel, so this criterion is not accepted.
        d->MemoWhere->setPlainText(
            QString::fromUtf8(" \"DOCUMENTO\" like 'PLANO%' OR \"NUMERO_REQUISICAO\" >= 3"));
    });
    browser->B_Filtro->click();
    salva(browser, QStringLiteral("navegador-") + sufixo);
    for (ui::Form* f : std::initializer_list<ui::Form*>{p1, p2, p5, p5r, browser})
        f->free();
}

} // namespace

int main(int argc, char** argv) {
    // Built before argc is tested because Qt removes the options it recognises from argc and argv;
    // what remains is the program's own argument.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    saida = QDir(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(saida.path());

    suite::install();
    // The database lives in memory and belongs to this connection, so the tables and demo rows
    // have to be created through this same handle.
    auto conexao = db::Connection::open(QStringLiteral("sqlite::memory:?user=ALMOX1"));
    sqlite3* h = dynamic_cast<db::SqliteConnection&>(*conexao).handle();
    suite::createDatabase(h);
    suite::loadDemo(h, QDate::currentDate());
    // Declared after conexao and therefore destroyed before it; get() leaves the ownership of the
    // connection with conexao.
    db::Database database;
    database.adopt(conexao.get());

    rodada(QStringLiteral("pt"));
    lang::LangDispatcher idioma;
    idioma.setActiveLanguage(lang::LangDispatcher::English);
    rodada(QStringLiteral("en"));
    return 0;
}
