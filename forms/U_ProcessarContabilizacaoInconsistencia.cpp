/*
 * Shows the accounting inconsistencies in a read-only grid and prints them as a report. One query
 * feeds both: the constructor prepares its statement, FormCreate opens it, and the grid and the
 * report's data texts read from it. Two constant tables describe the grid columns and the printed
 * columns, and the constructor, the report builder and retranslateUi all walk them. Texts are set
 * only in retranslateUi, which therefore needs the grid and the report to exist already.
 */
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/DisplayFormat.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Grids.h"
#include "session/FormRegistry.h"
#include "session/U_Funcoes_Banco.h"

#include <QEvent>
#include <QVBoxLayout>

// Set by the registered creation function at the end of the file and put back to null by the
// function registered with it.
TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

const QColor kNavy(0, 0, 128);

// One grid column. The title is kept as source text and translated at each language change;
// numeric only selects right alignment.
struct Coluna {
    const char* field;
    const char* title;
    int width;
    bool numeric;
};
// DESCRICAO is the shortened text the query computes, not the full column. Each field named here
// must get a grid column, since retranslateUi looks them up by name without testing the result.
const Coluna kColunas[] = {
    {"CODIGO_EMPRESA", QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Empresa"), 60,
     true},
    {"DATA", QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Data"), 80, false},
    {"CHAVE", QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Chave"), 70, true},
    {"ESPECIE", QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Espécie"), 70,
     false},
    {"DOCUMENTO", QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Documento"), 90,
     false},
    {"DESCRICAO", QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Descrição"), 360,
     false}};

// The printed columns: the description prints whole, wrapping as a memo.
struct ColunaRelatorio {
    // One printed column. nome is the name of its title label, by which retranslateUi finds it
    // again, so it must be unique within the report.
    const char* nome;
    const char* campo;
    const char* titulo;
    int left;
    int largura;
    bool direita;
};
// Positions are set by hand and must not overlap: Empresa covers 0 to 46 and Data starts at 54.
// The last column runs from 346 to 718, the same right edge as the page number in the footer.
const ColunaRelatorio kColunasRelatorio[] = {
    {"ppTituloEmpresa", "CODIGO_EMPRESA",
     QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Empresa"), 0, 46, true},
    {"ppTituloData", "DATA", QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Data"),
     54, 64, false},
    {"ppTituloChave", "CHAVE",
     QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Chave"), 122, 56, true},
    {"ppTituloEspecie", "ESPECIE",
     QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Espécie"), 186, 60, false},
    {"ppTituloDocumento", "DOCUMENTO",
     QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Documento"), 250, 90, false},
    {"ppTituloDescricao", "DESCRICAO_ERRO",
     QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Descrição"), 346, 372, false}};

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner), query_(std::make_unique<db::Query>(QStringLiteral("Data_Base"))) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    ui::setComponentClass(this, "TF_ProcessarContabilizacaoInconsistencia");
    setBorderIcons(ui::biSystemMenu | ui::biMinimize | ui::biMaximize);
    setBorderStyle(ui::BorderStyle::Sizeable);
    resize(780, 420);

    ToolButton1 = new ui::ToolButton(ToolBar1, QStringLiteral("ToolButton1"));
    ToolButton1->setStyle(ui::ToolButton::Style::Divider);
    B_Imprime = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Imprime"));
    B_Imprime->setFlat(true);
    ui::setFontBold(B_Imprime);
    ui::setFontColor(B_Imprime, kNavy);
    B_Imprime->onClick = [this](QObject* sender) { B_ImprimeClick(sender); };

    // A plain pointer for the other controls to use; query_ remains the owner.
    Q_Inconsistencia = query_.get();
    Q_Inconsistencia->setName(QStringLiteral("Q_Inconsistencia"));
    // The statement returns the description twice: whole through i.*, for the report, and cut to
    // its first 250 characters as descricao, for the grid.
    Q_Inconsistencia->sql().setLines(
        {QStringLiteral("select i.*,"),
         QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
         QStringLiteral("  from tavro_fis.inconsistencia_contabilizacao i"),
         QStringLiteral("order by i.data,"), QStringLiteral("         i.especie"),
         QStringLiteral(" ")});
    DS_Inconsistencia =
        new ui::DataSource(this, QStringLiteral("DS_Inconsistencia"), Q_Inconsistencia);

    cxGrid1 = new ui::Panel(this, QStringLiteral("cxGrid1"));
    cxGrid1->setBevelOuter(ui::BevelCut::None);
    ui::setAlign(cxGrid1, ui::Align::Client);
    auto* layout = new QVBoxLayout(cxGrid1);
    layout->setContentsMargins(0, 0, 0, 0);
    cxGrid1DBTableView1 = new ui::GridTableView(cxGrid1, QStringLiteral("cxGrid1DBTableView1"));
    layout->addWidget(cxGrid1DBTableView1);
    cxGrid1DBTableView1->setReadOnly(true);
    // Columns start with an empty title, which retranslateUi fills in. Columns that are not
    // numeric keep their default alignment for the data.
    for (const Coluna& c : kColunas) {
        ui::GridColumn* column =
            cxGrid1DBTableView1->addColumn(QString::fromLatin1(c.field), {}, c.width);
        column->titleAlignment = Qt::AlignCenter;
        if (c.numeric)
            column->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    cxGrid1DBTableView1->addFooterCount(QStringLiteral("CODIGO_EMPRESA"),
                                        QStringLiteral("Total:,0"));
    cxGrid1DBTableView1->setDataSource(DS_Inconsistencia);
    // The report has to be built before retranslateUi, which writes into its labels.
    montaRelatorio();
    retranslateUi();
}

void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio() {
    relatorio_ = std::make_unique<report::Report>();
    Relatorio = relatorio_.get();
    Relatorio->dataset = Q_Inconsistencia;
    // Sets the font size, and the alignment only when one is given: the default is an empty flag
    // value, which leaves the element's own alignment alone.
    auto texto = [](report::TextElement* e, double pontos, Qt::Alignment alinhamento = {}) {
        e->font = report::reportFont(pontos);
        if (alinhamento)
            e->alignment = alinhamento;
        return e;
    };

    report::Band* cabecalho =
        Relatorio->addBand(QStringLiteral("Cabecalho"), report::BandKind::PageHeader, 92);
    report::Label* titulo = cabecalho->addLabel(QStringLiteral("ppTitulo"), {}, 200, 0);
    titulo->font = report::reportFont(14, true);
    titulo->alignToBand = true;
    titulo->alignment = Qt::AlignRight;
    titulo->height = 26;
    auto italico = [&](const QString& nome, const QString& caption, int left) {
        report::Label* l = cabecalho->addLabel(nome, caption, left, 34);
        l->font = report::reportFont(9);
        l->font.setItalic(true);
        return l;
    };
    italico(QStringLiteral("ppLabelEmpresa"), {}, 0);
    // The dash stands in until RelatorioBeforePrint writes the company name; the period label
    // below works the same way.
    pplbEmpresa = italico(QStringLiteral("pplbEmpresa"), QStringLiteral("-"), 60);
    italico(QStringLiteral("ppLabelPeriodo"), {}, 430);
    pplbPeriodo = italico(QStringLiteral("pplbPeriodo"), QStringLiteral("-"), 486);
    cabecalho->addLine(QStringLiteral("ppLinhaTitulos"), 58);
    for (const ColunaRelatorio& c : kColunasRelatorio) {
        report::Label* l = cabecalho->addLabel(QString::fromLatin1(c.nome), {}, c.left, 64);
        texto(l, 8, c.direita ? Qt::AlignRight : Qt::AlignLeft);
        // A fixed width keeps a longer translated title inside its column and gives right
        // alignment an edge to work against.
        l->autoSize = false;
        l->width = c.largura;
    }
    cabecalho->addLine(QStringLiteral("ppLinhaColunas"), 82);

    report::Band* detalhe =
        Relatorio->addBand(QStringLiteral("Detalhe"), report::BandKind::Detail, 15);
    for (const ColunaRelatorio& c : kColunasRelatorio) {
        // Same left and width as the title label above, so titles and data line up from the one
        // table.
        report::DataText* d = detalhe->addDataText(
            QStringLiteral("ppDB") + QString::fromLatin1(c.campo), Q_Inconsistencia,
            QString::fromLatin1(c.campo), c.left, 1, c.largura);
        texto(d, 8, c.direita ? Qt::AlignRight : Qt::AlignLeft);
        d->height = 13;
        // Only the full description wraps; the other columns stay on one line.
        d->wordWrap = QLatin1String(c.campo) == QLatin1String("DESCRICAO_ERRO");
    }

    report::Band* rodape =
        Relatorio->addBand(QStringLiteral("Rodape"), report::BandKind::PageFooter, 30);
    texto(rodape->addLabel(QStringLiteral("ppProduto"), QStringLiteral("TAVRO ERP"), 0, 10), 9);
    rodape->addLine(QStringLiteral("ppLinhaRodape"), 4);
    texto(rodape->addLabel(QStringLiteral("ppLabelEmissao"), {}, 420, 10), 9);
    texto(rodape->addSysData(QStringLiteral("ppEmissao"), report::SysData::Kind::Date, 476, 10), 9);
    texto(rodape->addLabel(QStringLiteral("ppLabelPagina"), {}, 610, 10), 9);
    report::SysData* pagina =
        rodape->addSysData(QStringLiteral("ppPagina"), report::SysData::Kind::PageNumber, 650, 10);
    texto(pagina, 9, Qt::AlignRight);
    // Without the fixed box of 68 the number would have no right edge to align to; 650 plus 68
    // gives 718, where the last column ends.
    pagina->autoSize = false;
    pagina->width = 68;

    Relatorio->beforePrint = [this] { RelatorioBeforePrint(); };
}

// Copies the texts into the header at the start of printing, because FormCreate fills them only
// after the report has been built.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    pplbEmpresa->caption = sEmpresaContabil;
    pplbPeriodo->caption = sPeriodoContabil;
}

// Qt would delete the child controls in the base destructor, which runs after the members, query_
// included, are destroyed. Deleting them by hand in the body reverses that. The table view goes
// with cxGrid1, its parent.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    // The grid and the data source go before the query they show.
    delete cxGrid1;
    delete DS_Inconsistencia;
}

void TF_ProcessarContabilizacaoInconsistencia::retranslateUi() {
    setCaption(tr("Inconsistências Contábeis"));
    B_Imprime->setCaption(tr("&Imprime"));
    B_Imprime->setHint(tr("Imprimir o relatório"));
    // Titles are written straight into the columns, so columnsChanged has to be called afterwards
    // for the grid to take them up.
    for (const Coluna& c : kColunas)
        cxGrid1DBTableView1->columnByField(QString::fromLatin1(c.field))->title = tr(c.title);
    cxGrid1DBTableView1->columnsChanged();

    // The name must belong to a label of the report: neither the search result nor the cast is
    // checked, so a misspelt name would crash here.
    auto legenda = [this](const char* nome, const QString& caption) {
        static_cast<report::Label*>(Relatorio->findElement(QString::fromLatin1(nome)))->caption =
            caption;
    };
    Relatorio->title = tr("Relação Inconsistências Contabilização");
    legenda("ppTitulo", tr("Relação Inconsistências Contabilização"));
    legenda("ppLabelEmpresa", tr("Empresa:"));
    legenda("ppLabelPeriodo", tr("Período:"));
    legenda("ppLabelEmissao", tr("Emissão:"));
    legenda("ppLabelPagina", tr("Pag.:"));
    for (const ColunaRelatorio& c : kColunasRelatorio)
        legenda(c.nome, tr(c.titulo));
}

// Qt sends LanguageChange when a translator is installed or removed, so an open window changes its
// texts at once. The base class still receives every event.
void TF_ProcessarContabilizacaoInconsistencia::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    TF_Single_Form5::changeEvent(event);
}

// The header texts are prepared before the query is opened. The rows are read here and not in the
// constructor, so an error in the statement shows up at this step.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender) {
    TF_Single_Form5::FormCreate(Sender);
    sEmpresaContabil = GetNomeEmpresa(GetEmpresaAtual().toDouble());
    const QString inicio = GetDataServidor().toString(db::shortDateFormat());
    const QString fim = GetDataServidor().toString(db::shortDateFormat());
    sPeriodoContabil = inicio + QStringLiteral(" a ") + fim;
    Q_Inconsistencia->open();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
    // Prints from the query the grid is showing; it is not reopened here.
    Relatorio->printWithDialog(this);
}

// The message window opens the list by this name when an online accounting fails.
TAVRO_REGISTER_FORM(
    "F_ProcessarContabilizacaoInconsistencia",
    [](QWidget* owner) -> ui::Form* {
        // The pointer is assigned only once create has returned, so code running during creation
        // can't rely on it.
        F_ProcessarContabilizacaoInconsistencia =
            ui::Form::create<TF_ProcessarContabilizacaoInconsistencia>(owner);
        return F_ProcessarContabilizacaoInconsistencia;
    },
    [] { F_ProcessarContabilizacaoInconsistencia = nullptr; })
