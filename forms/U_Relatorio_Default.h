#pragma once
// The two report frames every printout of the module sits on: a page header with the
// company logo and a title, a page footer with the product caption, the emission date and
// time and the page number (A4 portrait, 10 mm margins). TF_Relatorio_Default serves the
// plain data grid and the requisition printout and prints nothing for an empty dataset;
// TF_Relatorio_Default5 serves the grid suite's views and prints an empty report as well.

#include "platform/report/Report.h"

#include <QString>

// The product caption printed at the left of every page footer.
QString captionProduto();

class TF_Relatorio_Default : public report::Report {
public:
    TF_Relatorio_Default();

    report::Band* QRBand2;       // page header
    report::Image* QRImage1;     // company logo
    report::Label* QRLabel1;     // title
    report::Line* QRShape1;      // line under the title
    report::Band* QRBand4;       // page footer
    report::Line* QRShape2;      // line over the footer
    report::Label* QRLabel4;     // product caption
    report::Label* QRLabel5;     // "Emissão:"
    report::SysData* QRSysData1; // date and time of printing
    report::Label* QRLabel6;     // "Página:"
    report::SysData* QRSysData2; // page number

    // Loads the current company's logo into QRImage1, once per report (its tag marks it);
    // a company without a logo leaves the area empty, and any failure is ignored.
    void CarregaLogotipo();
    void F_Relatorio_DefaultBeforePrint() { CarregaLogotipo(); }
};

class TF_Relatorio_Default5 : public TF_Relatorio_Default {
public:
    TF_Relatorio_Default5();

    void QuickRepBeforePrint() { CarregaLogotipo(); }
    void QRBand2BeforePrint() { CarregaLogotipo(); }
};
