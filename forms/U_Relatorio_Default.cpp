/*
 * Builds the header and footer bands of two report frames and loads the company logo only when
 * printing starts. The base constructor creates the bands and their items and hooks the logo load
 * to `beforePrint`. The derived constructor runs after it, so it adjusts items that already exist
 * and replaces that hook with its own. Both paths end in `CarregaLogotipo`, whose tag on the image
 * makes repeated calls harmless.
 */
#include "forms/U_Relatorio_Default.h"

#include "session/U_Funcoes_Banco.h"

#include <QCoreApplication>

namespace {

QString traduz(const char* texto) {
    return QCoreApplication::translate("TF_Relatorio_Default", texto);
}

} // namespace

QString captionProduto() {
    return QStringLiteral("TAVRO ERP - Saída de Materiais");
}

TF_Relatorio_Default::TF_Relatorio_Default() {
    title = traduz("Título do Relatório");

    QRBand2 = addBand(QStringLiteral("QRBand2"), report::BandKind::PageHeader, 56);
    // The logo keeps its proportions inside its area: a stretched logo reads as a mistake.
    QRImage1 = QRBand2->addImage(QStringLiteral("QRImage1"), 0, 0, 160, 48);
    QRImage1->stretch = false;
    QRLabel1 =
        QRBand2->addLabel(QStringLiteral("QRLabel1"), traduz("Título do Relatório"), 170, 12);
    QRLabel1->font = report::reportFont(14, false, QStringLiteral("Tahoma"));
    QRLabel1->alignToBand = true;
    QRLabel1->alignment = Qt::AlignRight;
    QRLabel1->height = 24;
    // The logo ends at 48, so a line at 53 clears it and still fits the band's height of 56.
    QRShape1 = QRBand2->addLine(QStringLiteral("QRShape1"), 53);

    QRBand4 = addBand(QStringLiteral("QRBand4"), report::BandKind::PageFooter, 34);
    QRShape2 = QRBand4->addLine(QStringLiteral("QRShape2"), 2);
    QRLabel4 = QRBand4->addLabel(QStringLiteral("QRLabel4"), captionProduto(), 0, 10);
    QRLabel5 = QRBand4->addLabel(QStringLiteral("QRLabel5"), traduz("Emissão:"), 380, 10);
    QRSysData1 =
        QRBand4->addSysData(QStringLiteral("QRSysData1"), report::SysData::Kind::DateTime, 440, 10);
    QRLabel6 = QRBand4->addLabel(QStringLiteral("QRLabel6"), traduz("Página:"), 612, 10);
    QRSysData2 = QRBand4->addSysData(QStringLiteral("QRSysData2"),
                                     report::SysData::Kind::PageNumber, 668, 10);
    // With a fixed width the right edge stays at 668 + 50 = 718, and longer page numbers grow to
    // the left.
    QRSysData2->autoSize = false;
    QRSysData2->width = 50;
    QRSysData2->alignment = Qt::AlignRight;

    beforePrint = [this] { F_Relatorio_DefaultBeforePrint(); };
}

void TF_Relatorio_Default::CarregaLogotipo() {
    // A disabled image returns before the tag is set, so enabling it later still allows a load.
    if (!QRImage1->enabled || QRImage1->tag != 0)
        return;
    // Marked before the attempt, so a failed load is not tried again by a later hook.
    QRImage1->tag = 1;
    // A report prints without its logo rather than not at all.
    try {
        std::unique_ptr<QImage> logo = GetLogotipoEmpresa();
        QRImage1->image = logo ? *logo : QImage();
    } catch (...) {
        QRImage1->image = QImage();
    }
}

TF_Relatorio_Default5::TF_Relatorio_Default5() {
    printIfEmpty = true;
    title = QCoreApplication::translate("TF_Relatorio_Default", "Visualização");
    QRLabel1->font = report::reportFont(14);
    QRBand4->height = 33;
    QRLabel4->caption = QLatin1Char(' ') + captionProduto();
    QRLabel4->width += 4;
    beforePrint = [this] { QuickRepBeforePrint(); };
    // The header is recognised by address, not by name; the result is true for every band.
    beforePrintBand = [this](const report::Band& band) {
        if (&band == QRBand2)
            QRBand2BeforePrint();
        return true;
    };
}
