#pragma once
// "Consulta de Estoque": for one material, its stock in every warehouse of the session's
// company with the storage address, and a summary (average cost, total balance, weekly
// consumption, weeks of coverage, XYZ class, usage period, identification, family and
// group). Read-only; "Gráfico" shows the distribution over the warehouses as a pie.

#include "controls/NumEdit.h"
#include "forms/C_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Grids.h"

class TF_Consulta_Estoque : public TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Consulta_Estoque(QWidget* owner = nullptr);
    ~TF_Consulta_Estoque() override;

    db::Query Q_Material;
    db::Query Q_Almoxarifado;
    db::Query Q_Informacoes;
    ui::DataSource* DsQ_Material;
    ui::DataSource* DSQ_Almoxarifado;
    ui::DataSource* DSQ_Informacoes;

    ui::ToolButton* ToolButton1;
    ui::SpeedButton* SpeedButton2; // "&Gráfico"
    ui::Panel* Panel1;
    ui::Label* Label1;
    TNumEdit* NumEdit1;
    ui::SpeedButton* SpeedButton1;
    ui::Label* Label15;
    ui::DBGrid* DBGrid1;
    ui::GroupBox* GroupBox1;

    // Material lookup (F3 in NumEdit1 as well).
    void SpeedButton1Click(QObject* Sender);
    // Leaving the code: a positive code loads the name and both queries; 0 or less only
    // clears the name. "Gráfico" is enabled exactly when there are warehouse rows.
    void NumEdit1Exit(QObject* Sender);
    void NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void SpeedButton2Click(QObject* Sender);
    void Q_InformacoesCalcFields(db::Query& DataSet);

    // Reopens both queries for `material` in the session's company.
    void abreConsultas(double material);
    void retranslateUi();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Resumo {
        ui::Label* rotulo;
        ui::DBText* valor;
        const char* caption;
    };
    std::vector<Resumo> resumo_;
};

extern TF_Consulta_Estoque* F_Consulta_Estoque;

// The statements of the consultation's queries, as the form sends them.
QStringList sqlConsultaMaterial();
QStringList sqlConsultaAlmoxarifado();
QStringList sqlConsultaInformacoes();
