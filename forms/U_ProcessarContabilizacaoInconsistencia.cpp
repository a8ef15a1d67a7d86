#include "forms/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/DisplayFormat.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grids.h"
#include "session/FormRegistry.h"
#include "session/U_Funcoes_Banco.h"

#include <QEvent>
#include <QVBoxLayout>

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

const QColor kNavy(0, 0, 128);

struct Coluna {
    const char* field;
    const char* title;
    int width;
    bool numeric;
};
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

    Q_Inconsistencia = query_.get();
    Q_Inconsistencia->setName(QStringLiteral("Q_Inconsistencia"));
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
    retranslateUi();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    // The grid and the data source go before the query they show.
    delete cxGrid1;
    delete DS_Inconsistencia;
}

void TF_ProcessarContabilizacaoInconsistencia::retranslateUi() {
    setCaption(tr("Inconsistências Contábeis"));
    B_Imprime->setCaption(tr("&Imprime"));
    B_Imprime->setHint(tr("Imprimir o relatório"));
    for (const Coluna& c : kColunas)
        cxGrid1DBTableView1->columnByField(QString::fromLatin1(c.field))->title = tr(c.title);
    cxGrid1DBTableView1->columnsChanged();
}

void TF_ProcessarContabilizacaoInconsistencia::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    TF_Single_Form5::changeEvent(event);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender) {
    TF_Single_Form5::FormCreate(Sender);
    sEmpresaContabil = GetNomeEmpresa(GetEmpresaAtual().toDouble());
    const QString inicio = GetDataServidor().toString(db::shortDateFormat());
    const QString fim = GetDataServidor().toString(db::shortDateFormat());
    sPeriodoContabil = inicio + QStringLiteral(" a ") + fim;
    Q_Inconsistencia->open();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
    // There is no report engine in this version of the module: say so rather than pretend.
    ui::MessageDlg(tr("A impressão do relatório de inconsistências contábeis ainda não está "
                      "disponível nesta versão do módulo."),
                   ui::MsgDlgType::Information, ui::mbOK);
}

// The message window opens the list by this name when an online accounting fails.
TAVRO_REGISTER_FORM(
    "F_ProcessarContabilizacaoInconsistencia",
    [](QWidget* owner) -> ui::Form* {
        F_ProcessarContabilizacaoInconsistencia =
            ui::Form::create<TF_ProcessarContabilizacaoInconsistencia>(owner);
        return F_ProcessarContabilizacaoInconsistencia;
    },
    [] { F_ProcessarContabilizacaoInconsistencia = nullptr; })
