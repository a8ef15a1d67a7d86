#pragma once
// "Gráfico de Distribuição do Estoque": a pie of a material's stock over the warehouses of
// the stock consultation, one slice per warehouse row (value "Estoque", label "NOME"),
// printable in landscape with the material and the day of printing in its title.

#include "forms/C_Global_Form.h"

#include <QStringList>

class QChart;
class QDate;
class QChartView;
class QPagedPaintDevice;
class QPieSeries;

namespace db {
class Query;
}

class TF_Grafico_Distribuicao_Estoque : public TF_Global_Form {
    Q_OBJECT
public:
    // `almoxarifados`: the consultation's warehouse rows, read as they are now.
    TF_Grafico_Distribuicao_Estoque(QWidget* owner, db::Query* almoxarifados);

    ui::SpeedButton* Toolbutton1; // "&Sair"
    ui::ToolButton* ToolButton2;
    ui::SpeedButton* ToolButton3; // "&Imprime"
    QChartView* DBChart1;
    QChart* chart;
    QPieSeries* Series1;
    // The material whose stock the pie shows, as the printout names it ("1001 - PARAFUSO").
    QString material;

    void ToolButton3Click(QObject* Sender);
    // Paints the chart on one landscape page of `device`.
    void imprime(QPagedPaintDevice& device);
    // The printout's title on `dia`: the screen's title, the material and the day.
    QString tituloImpressao(const QDate& dia) const;
    // The slices' labels, in row order.
    QStringList rotulos() const;
    void retranslateUi();

protected:
    void changeEvent(QEvent* event) override;
};
