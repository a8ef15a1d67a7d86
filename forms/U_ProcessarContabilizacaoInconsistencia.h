#pragma once
// The list of accounting inconsistencies the server recorded for a failed online
// accounting, shown instead of a plain message when such an error occurs.

#include "forms/C_Form5.h"

#include <QString>

#include <memory>

namespace db {
class Query;
}
namespace report {
class Label;
class Report;
} // namespace report
namespace ui {
class DataSource;
class GridTableView;
class Panel;
class SpeedButton;
class ToolButton;
} // namespace ui

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    ui::ToolButton* ToolButton1;
    ui::SpeedButton* B_Imprime;
    ui::Panel* cxGrid1;
    ui::GridTableView* cxGrid1DBTableView1;
    db::Query* Q_Inconsistencia;
    ui::DataSource* DS_Inconsistencia;
    // The printed list of the inconsistencies, over DS_Inconsistencia's query.
    report::Report* Relatorio;
    report::Label* pplbEmpresa;
    report::Label* pplbPeriodo;

    // The company and the period the printed report names.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate(QObject* Sender) override;
    // Prints the report on a printer chosen in the print dialog.
    void B_ImprimeClick(QObject* Sender);
    void RelatorioBeforePrint();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void montaRelatorio();
    std::unique_ptr<db::Query> query_;
    std::unique_ptr<report::Report> relatorio_;
};

// The window of the accounting error being handled, while it is handled.
extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
