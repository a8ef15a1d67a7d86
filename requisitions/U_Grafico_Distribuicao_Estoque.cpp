/*
 * Turns the rows of an open warehouse query into a pie chart window and prints that chart. The
 * constructor copies the rows into the series once and does not go back to the query, so later
 * changes to the query do not reach the pie. The legend texts are worked out from the series in
 * retranslateUi, which also runs on a change of language. Printing borrows the chart on the
 * screen, gives it a paper title and size, and puts both back.
 */
#include "requisitions/U_Grafico_Distribuicao_Estoque.h"

#include "platform/db/DisplayFormat.h"
#include "platform/db/Query.h"
#include "platform/report/FileTypesByName.h"
#include "platform/report/Report.h"

#include <QChart>
#include <QChartView>
#include <QDate>
#include <QEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLocale>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {
const QColor kNavy(0, 0, 128);
}

TF_Grafico_Distribuicao_Estoque::TF_Grafico_Distribuicao_Estoque(QWidget* owner,
                                                                 db::Query* almoxarifados)
    : TF_Global_Form(owner) {
    setObjectName(QStringLiteral("F_Grafico_Distribuicao_Estoque"));
    ui::setComponentClass(this, "TF_Grafico_Distribuicao_Estoque");
    resize(960, 560);

    auto botao = [this](const char* nome) {
        auto* b = new ui::SpeedButton(ToolBar1, QString::fromLatin1(nome));
        b->setFlat(true);
        ui::setFontBold(b);
        ui::setFontColor(b, kNavy);
        return b;
    };
    Toolbutton1 = botao("Toolbutton1");
    Toolbutton1->onClick = [this](QObject* s) { B_SairClick(s); };
    // Escape goes through the button's click, so it leaves by the same handler as the mouse does.
    setEscapeAction([this] { Toolbutton1->click(); });
    ToolButton2 = new ui::ToolButton(ToolBar1, QStringLiteral("ToolButton2"));
    ToolButton2->setStyle(ui::ToolButton::Style::Divider);
    ToolButton3 = botao("ToolButton3");
    ToolButton3->onClick = [this](QObject* s) { ToolButton3Click(s); };

    Series1 = new QPieSeries();
    Series1->setObjectName(QStringLiteral("Series1"));
    // With a null or closed query the series stays empty and the window still opens, with a title
    // and no slices.
    if (almoxarifados && almoxarifados->active()) {
        // The loop below runs up to the fetched row count, so rows still waiting on the server
        // would be left out of the pie without this.
        almoxarifados->fetchAll();
        const db::Field& nome = almoxarifados->fieldByName(QStringLiteral("NOME"));
        const db::Field& estoque = almoxarifados->fieldByName(QStringLiteral("Estoque"));
        for (int row = 0; row < almoxarifados->fetchedRowCount(); ++row) {
            // A pie has no room for a negative balance: its slice stays, empty.
            const double valor = almoxarifados->rowValue(row, estoque.index()).toDouble();
            // The clamped values are also what the legend's total adds up. Balances of 30, 10 and
            // -5 give a total of 40 and shares of 75.0, 25.0 and 0.0 percent.
            QPieSlice* fatia = Series1->append(
                almoxarifados->rowValue(row, nome.index()).toString(), std::max(0.0, valor));
            fatia->setBorderWidth(2);
            fatia->setBorderColor(Qt::white);
        }
    }
    chart = new QChart();
    // The chart takes ownership of the series, and the view made below takes ownership of the
    // chart, so neither is deleted by hand.
    chart->addSeries(Series1);
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTheme(QChart::ChartThemeLight);
    QFont titulo = chart->titleFont();
    titulo.setPointSize(14);
    titulo.setBold(true);
    chart->setTitleFont(titulo);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setMarkerShape(QLegend::MarkerShapeCircle);

    DBChart1 = new QChartView(chart, this);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    ui::setAlign(DBChart1, ui::Align::Client);
    // Comes last because it writes to the buttons and the chart, and the legend has markers only
    // once the series has been added.
    retranslateUi();
}

void TF_Grafico_Distribuicao_Estoque::retranslateUi() {
    setCaption(tr("Gráfico de Distribuição do Estoque"));
    Toolbutton1->setCaption(tr("&Sair"));
    Toolbutton1->setHint(tr("Sair do programa"));
    ToolButton3->setCaption(tr("&Imprime"));
    ToolButton3->setHint(tr("Imprime gráfico"));
    chart->setTitle(tr("Estoque"));
    // The slices carry the warehouse names; the legend adds each one's quantity and share,
    // so the pie reads without marks on it.
    const double total = Series1->sum();
    const QList<QLegendMarker*> marcas = chart->legend()->markers(Series1);
    const QList<QPieSlice*> fatias = Series1->slices();
    for (qsizetype i = 0; i < fatias.size() && i < marcas.size(); ++i) {
        const QPieSlice* fatia = fatias[i];
        // Both values go in through one arg call, so a warehouse name that itself contains "%2" is
        // not taken for a placeholder.
        QString texto = QStringLiteral("%1: %2").arg(fatia->label(),
                                                     QLocale().toString(fatia->value(), 'f', 2));
        // With no stock anywhere the total is 0 and the share would be 0 / 0, so just the quantity
        // is shown.
        if (total > 0)
            texto += QStringLiteral(" (%1%)").arg(
                QLocale().toString(fatia->value() / total * 100, 'f', 1));
        // The text goes on the marker and the slice keeps its bare name. A second run therefore
        // starts again from the name, and rotulos returns names without figures.
        marcas[i]->setLabel(texto);
    }
}

QStringList TF_Grafico_Distribuicao_Estoque::rotulos() const {
    QStringList r;
    for (const QPieSlice* fatia : Series1->slices())
        r << fatia->label();
    return r;
}

void TF_Grafico_Distribuicao_Estoque::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    TF_Global_Form::changeEvent(event);
}

// Builds on the chart's present title, so it has to be called before that title is replaced:
// "Estoque" with material "1001 - PARAFUSO" becomes "Estoque do material 1001 - PARAFUSO em" and
// the day.
QString TF_Grafico_Distribuicao_Estoque::tituloImpressao(const QDate& dia) const {
    const QString data = dia.toString(db::shortDateFormat());
    if (material.isEmpty())
        return tr("%1 em %2").arg(chart->title(), data);
    return tr("%1 do material %2 em %3").arg(chart->title(), material, data);
}

void TF_Grafico_Distribuicao_Estoque::imprime(QPagedPaintDevice& device) {
    // Set before the painter opens the device, so that the viewport read below is that of a
    // landscape page.
    device.setPageOrientation(QPageLayout::Landscape);
    // On paper the chart says whose stock it is and of which day; the window keeps its
    // short title.
    const QString titulo = chart->title();
    chart->setTitle(tituloImpressao(QDate::currentDate()));
    const auto devolve = qScopeGuard([this, titulo] { chart->setTitle(titulo); });
    QPainter painter(&device);
    const QRect pagina = painter.viewport();
    // The chart is laid out at a screen size and scaled onto the page, so texts and slices
    // keep their proportions.
    const QSize tamanho(1000, 680);
    const QSizeF antes = chart->size();
    chart->resize(tamanho);
    QSizeF alvo = tamanho;
    // A page of 3000 by 2000 is limited by its height: 2000 / 680 is about 2.94, so the chart
    // takes about 2941 by 2000 and the rest of the width stays blank.
    alvo.scale(pagina.size(), Qt::KeepAspectRatio);
    DBChart1->scene()->render(&painter, QRectF(QPointF(0, 0), alvo),
                              QRectF(QPointF(0, 0), tamanho));
    painter.end();
    chart->resize(antes);
}

// Landscape is set here so the dialog starts with it, and imprime sets it again, so a portrait
// choice in the dialog does not hold. Cancelling prints nothing.
void TF_Grafico_Distribuicao_Estoque::ToolButton3Click(QObject*) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    report::namePrintJob(printer, tituloImpressao(QDate::currentDate()));
    const report::FileTypesByName porNome; // the output file's dialog reads no file
    QPrintDialog dialogo(&printer, this);
    if (dialogo.exec() == QDialog::Accepted)
        imprime(printer);
}
