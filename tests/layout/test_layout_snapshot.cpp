// Every window of the module and its two printouts, laid out as a storekeeper sees them on the
// demo database, dumped as text (control names, classes, geometry, visibility, tab order;
// bands and elements) and compared with the stored copy in snapshots/. An accidental change
// of a window fails here with the difference; a change on purpose regenerates the copy with
// TAVRO_UPDATE_LAYOUT=1 (tests/README.md) and the copy is reviewed like code.

#include "forms/C_DetailGrid2.h"
#include "forms/U_Listagem.h"
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "requisitions/U_Consulta_Estoque.h"
#include "requisitions/U_Grafico_Distribuicao_Estoque.h"
#include "requisitions/U_Item_Requisicao_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "search/C_FiltroGlobal.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5.h"
#include "search/C_PesquisaGlobal5Report.h"
#include "session/U_Erro.h"
#include "tests/requisitions/RequisitionFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyleFactory>
#include <QTextStream>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A control of the contract has a name; Qt's own inner widgets (viewports, scroll bars, the
// pieces of a spin box) have none, or one starting "qt_", and change with Qt's version.
bool named(const QObject* o) {
    const QString n = o->objectName();
    return !n.isEmpty() && !n.startsWith(QLatin1String("qt_"));
}

QString rect(QPoint at, QSize size) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(at.x())
        .arg(at.y())
        .arg(size.width())
        .arg(size.height());
}

// Named widgets, indented under their nearest named ancestor; geometry relative to the form,
// so an unnamed container in between does not show.
void walk(QWidget* form, QWidget* parent, int depth, QStringList& out) {
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || w->isWindow())
            continue;
        int inner = depth;
        if (named(w)) {
            out << QStringLiteral("%1%2 %3 %4 %5")
                       .arg(QString(static_cast<qsizetype>(depth) * 2, QLatin1Char(' ')),
                            w->objectName(), QLatin1String(w->metaObject()->className()),
                            rect(w->mapTo(form, QPoint(0, 0)), w->size()),
                            w->isVisibleTo(form) ? QStringLiteral("visible")
                                                 : QStringLiteral("hidden"));
            inner = depth + 1;
        }
        walk(form, w, inner, out);
    }
}

QString dumpForm(QWidget* form) {
    QStringList out;
    out << QStringLiteral("form %1 %2 %3x%4")
               .arg(form->objectName(), QLatin1String(form->metaObject()->className()))
               .arg(form->width())
               .arg(form->height());
    walk(form, form, 1, out);
    // The order Tab walks: the named controls that take focus by Tab, in the focus chain.
    out << QStringLiteral("tab order");
    int guard = 0;
    for (QWidget* w = form->nextInFocusChain(); w != form && guard < 10000;
         w = w->nextInFocusChain(), ++guard) {
        if (named(w) && form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0)
            out << QStringLiteral("  ") + w->objectName();
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

const char* kindName(report::BandKind kind) {
    switch (kind) {
    case report::BandKind::PageHeader:
        return "page-header";
    case report::BandKind::ColumnHeader:
        return "column-header";
    case report::BandKind::Detail:
        return "detail";
    case report::BandKind::Summary:
        return "summary";
    case report::BandKind::PageFooter:
        return "page-footer";
    }
    return "?";
}

const char* elementKind(const report::Element* e) {
    if (dynamic_cast<const report::Label*>(e) != nullptr)
        return "label";
    if (dynamic_cast<const report::DataText*>(e) != nullptr)
        return "data-text";
    if (dynamic_cast<const report::SysData*>(e) != nullptr)
        return "sys-data";
    if (dynamic_cast<const report::CountExpression*>(e) != nullptr)
        return "count";
    if (dynamic_cast<const report::SumExpression*>(e) != nullptr)
        return "sum";
    if (dynamic_cast<const report::Image*>(e) != nullptr)
        return "image";
    if (dynamic_cast<const report::Line*>(e) != nullptr)
        return "line";
    return "element";
}

// A printout's layout in design pixels: its bands and their elements.
QString dumpReport(const report::Report& r) {
    QStringList out;
    out << QStringLiteral("report %1 page %2x%3")
               .arg(r.orientation == QPageLayout::Portrait ? QStringLiteral("portrait")
                                                           : QStringLiteral("landscape"))
               .arg(r.pageWidth())
               .arg(r.pageHeight());
    for (const auto& band : r.bands()) {
        out << QStringLiteral("  band %1 %2 height %3 %4")
                   .arg(band->name(), QLatin1String(kindName(band->kind())))
                   .arg(band->height)
                   .arg(band->enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
        for (const auto& e : band->elements())
            out << QStringLiteral("    %1 %2 %3 %4")
                       .arg(e->name(), QLatin1String(elementKind(e.get())),
                            rect(QPoint(e->left, e->top), QSize(e->width, e->height)),
                            e->enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The stored copy's lines against the dump's, as a unified-style list of what changed
// (`-` stored only, `+` dump only), from the longest common run of lines.
std::string difference(const QStringList& stored, const QStringList& now) {
    const auto n = static_cast<size_t>(stored.size());
    const auto m = static_cast<size_t>(now.size());
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            common[i][j] = stored[static_cast<qsizetype>(i)] == now[static_cast<qsizetype>(j)]
                               ? common[i + 1][j + 1] + 1
                               : std::max(common[i + 1][j], common[i][j + 1]);
    std::string out;
    size_t i = 0;
    size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && stored[static_cast<qsizetype>(i)] == now[static_cast<qsizetype>(j)]) {
            ++i;
            ++j;
        } else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
            out += "- " + stored[static_cast<qsizetype>(i++)].toStdString() + "\n";
        } else {
            out += "+ " + now[static_cast<qsizetype>(j++)].toStdString() + "\n";
        }
    }
    return out;
}

QString snapshotPath(const QString& name) {
    return QStringLiteral(TAVRO_LAYOUT_SNAPSHOTS "/") + name + QStringLiteral(".txt");
}

// Compares the dump with the stored copy, or writes the copy when asked to.
void compareWithStored(const QString& name, const QString& dump) {
    ASSERT_FALSE(dump.isEmpty()) << name.toStdString() << " was never shown";
    QFile file(snapshotPath(name));
    if (qEnvironmentVariableIntValue("TAVRO_UPDATE_LAYOUT") == 1) {
        QDir().mkpath(QStringLiteral(TAVRO_LAYOUT_SNAPSHOTS));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            << file.fileName().toStdString();
        file.write(dump.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text))
        << "no stored layout " << file.fileName().toStdString()
        << ": run the test with TAVRO_UPDATE_LAYOUT=1 to write it, and review it";
    const QString stored = QString::fromUtf8(file.readAll());
    if (stored == dump)
        return;
    ADD_FAILURE() << "the layout of " << name.toStdString() << " differs from "
                  << file.fileName().toStdString()
                  << " (- stored, + now; if the change is meant, run with TAVRO_UPDATE_LAYOUT=1 "
                     "and review the new copy):\n"
                  << difference(stored.split(QLatin1Char('\n')), dump.split(QLatin1Char('\n')));
}

// The demo database on SQLite, the lookups the windows open, and the browser on every
// requisition of the storekeeper's companies.
class LayoutSnapshot : public reqtest::DemoDatabase {
protected:
    static void SetUpTestSuite() {
        // The same widget style on every machine, whatever the desktop would choose.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    void SetUp() override {
        DemoDatabase::SetUp();
        F_PesquisaGlobal = ui::Form::create<TF_PesquisaGlobal>(nullptr);
        F_PesquisaGlobal5 = ui::Form::create<TF_PesquisaGlobal5>(nullptr);
        previousHook =
            report::Report::setPreviewHook([this](report::Report& r) { reports << dumpReport(r); });
    }
    void TearDown() override {
        report::Report::setPreviewHook(previousHook);
        if (browser != nullptr)
            browser->free();
        F_PesquisaGlobal->free();
        F_PesquisaGlobal = nullptr;
        F_PesquisaGlobal5->free();
        F_PesquisaGlobal5 = nullptr;
        ui::Application::processMessages();
        DemoDatabase::TearDown();
    }

    TF_Requisicao_Material_Novo* openBrowser() {
        browser = ui::Form::create<TF_Requisicao_Material_Novo>(nullptr);
        uitest::showActive(browser);
        browser->CheckBox1->setChecked(true);
        browser->CheckBox2->setChecked(true);
        browser->b_executa->click();
        uitest::settle();
        return browser;
    }

    // Opens requisition 2 (its first item is a material held in three warehouses) in the
    // editor by "Altera": the windows it shows run the scripted actions.
    void openRequisition2() {
        openBrowser();
        db::Query& r = browser->Q_Requisicao;
        for (r.first(); !r.eof(); r.next())
            if (r.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger() == 2)
                break;
        ASSERT_FALSE(r.eof());
        browser->B_Altera->click();
    }

    TF_Requisicao_Material_Novo* browser = nullptr;
    QStringList reports;
    report::Report::PreviewHook previousHook;
};

// Closes a shown window without a change.
void closeUnchanged(ui::Form& f) {
    if (auto* edit = dynamic_cast<TF_DetailGrid2*>(&f); edit != nullptr && edit->MainTable) {
        if (edit->MainTable->state() != db::DatasetState::Browse)
            edit->MainTable->cancel();
        edit->MainTable->cancelUpdates();
    }
    f.setModalResult(ui::mrCancel);
}

// A scripted action: dumps the shown window into `dump`, runs `then` on it (to open the
// next one) and closes it.
uitest::ModalScript::Action dumpInto(QString& dump, std::function<void(ui::Form&)> then = {}) {
    return [&dump, then = std::move(then)](ui::Form& f) {
        uitest::settle();
        dump = dumpForm(&f);
        if (then)
            then(f);
        closeUnchanged(f);
    };
}

TEST_F(LayoutSnapshot, RequisitionBrowser) {
    openBrowser();
    compareWithStored(QStringLiteral("TF_Requisicao_Material_Novo"), dumpForm(browser));
}

TEST_F(LayoutSnapshot, HeaderEditorItemEditorStockConsultationAndChart) {
    QString editor;
    QString item;
    QString consulta;
    QString grafico;
    {
        uitest::ModalScript script;
        script
            .then(QStringLiteral("F_Requisicao_Material_Novo_Detalhe"),
                  dumpInto(editor,
                           [](ui::Form& f) {
                               auto& ed = dynamic_cast<TF_Requisicao_Material_Novo_Detalhe&>(f);
                               ed.Q_Item_Requisicao.first();
                               ed.b_altera->click();
                               ed.Q_Item_Requisicao.first();
                               ed.SpeedButton5->click();
                           }))
            .then(dumpInto(item))
            .then(dumpInto(
                consulta,
                [](ui::Form& f) { dynamic_cast<TF_Consulta_Estoque&>(f).SpeedButton2->click(); }))
            .then(dumpInto(grafico));
        openRequisition2();
    }
    compareWithStored(QStringLiteral("TF_Requisicao_Material_Novo_Detalhe"), editor);
    compareWithStored(QStringLiteral("TF_Item_Requisicao_Novo"), item);
    compareWithStored(QStringLiteral("TF_Consulta_Estoque"), consulta);
    compareWithStored(QStringLiteral("TF_Grafico_Distribuicao_Estoque"), grafico);
}

TEST_F(LayoutSnapshot, RequisitionPrintoutAndGridListing) {
    {
        QString editor;
        uitest::ModalScript script;
        script.then(dumpInto(editor, [](ui::Form& f) {
            dynamic_cast<TF_Requisicao_Material_Novo_Detalhe&>(f).B_Print->click();
        }));
        openRequisition2();
    }
    ASSERT_EQ(reports.size(), 1);
    compareWithStored(QStringLiteral("TF_Imprime_Requisicao_Manual"), reports.front());
    MostraListagem(*browser->DBGrid1, QStringLiteral("Listagem ") + browser->caption());
    ASSERT_EQ(reports.size(), 2);
    compareWithStored(QStringLiteral("TF_Listagem"), reports.back());
}

TEST_F(LayoutSnapshot, SearchDialogsAndFilterBuilder) {
    QString pesquisa;
    QString pesquisa2;
    QString pesquisa5;
    QString multipla;
    QString filtro;
    auto* p2 = ui::Form::create<TF_PesquisaGlobal2>(nullptr);
    auto* p5r = ui::Form::create<TF_PesquisaGlobal5Report>(nullptr);
    {
        uitest::ModalScript script;
        script.then(dumpInto(pesquisa))
            .then(dumpInto(pesquisa2))
            .then(dumpInto(pesquisa5))
            .then(dumpInto(multipla))
            .then(dumpInto(filtro));
        // Each as the module opens it: the requester lookup, a material lookup by columns,
        // the service orders, the multiple selection and the filter on the browser's list.
        F_PesquisaGlobal->Query.sql().setLines(
            {QString::fromUtf8("Select /*PRG# 2051*/  nome \"Nome\", codigo_funcionario "
                               "\"Código\" from TAVRO_RH.Funcionario"),
             QStringLiteral("Where nome like :WordSearch")});
        F_PesquisaGlobal->ResultField = 2;
        F_PesquisaGlobal->WordSearch = true;
        F_PesquisaGlobal->Open();
        p2->Open(QString::fromUtf8("SELECT CODIGO_MATERIAL \"Código\", NOME \"Material\" FROM "
                                   "TAVRO_MAT.MATERIAL"),
                 1, 2, 1, pgWordSearch);
        F_PesquisaGlobal5->Open(
            QString::fromUtf8(" SELECT os.numero_ordem_servico \"Número O.S.\", "
                              "os.descricao_ordem_servico \"Descrição O.S.\" FROM "
                              "tavro_man.ordem_servico os WHERE os.codigo_empresa = 1"),
            1, 1, 1, pgWordSearch, QString());
        p5r->parametrosPesquisa.Sql = QString::fromUtf8(
            "SELECT 0 SEL, CODIGO_MATERIAL \"Código\", NOME \"Material\", 1 ATIVO FROM "
            "TAVRO_MAT.MATERIAL WHERE CODIGO_MATERIAL < 1015");
        p5r->parametrosPesquisa.utilizaMultiplasSelecao = true;
        p5r->Open();
        openBrowser();
        browser->B_Filtro->click();
    }
    p2->free();
    p5r->free();
    compareWithStored(QStringLiteral("TF_PesquisaGlobal"), pesquisa);
    compareWithStored(QStringLiteral("TF_PesquisaGlobal2"), pesquisa2);
    compareWithStored(QStringLiteral("TF_PesquisaGlobal5"), pesquisa5);
    compareWithStored(QStringLiteral("TF_PesquisaGlobal5Report"), multipla);
    compareWithStored(QStringLiteral("TF_FiltroGlobal"), filtro);
}

TEST_F(LayoutSnapshot, ErrorWindowAndAccountingInconsistencies) {
    QString erro;
    auto* janela = ui::Form::create<TF_Erro>(nullptr);
    {
        uitest::ModalScript script;
        script.then(dumpInto(erro));
        janela->Translate(nullptr, std::runtime_error("ORA-00001: unique constraint violated"));
    }
    janela->free();
    compareWithStored(QStringLiteral("TF_Erro"), erro);

    auto* lista = ui::Form::create<TF_ProcessarContabilizacaoInconsistencia>(nullptr);
    uitest::showActive(lista);
    compareWithStored(QStringLiteral("TF_ProcessarContabilizacaoInconsistencia"), dumpForm(lista));
    lista->free();
}

} // namespace
