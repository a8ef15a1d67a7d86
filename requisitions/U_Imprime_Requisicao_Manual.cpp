/*
 * Lays out the printed requisition in the constructor: each band gets its captions and elements
 * bound by field name to the item query, the header query or the report's own storekeeper query.
 * The storekeeper's name is the one thing looked up in the database here. One table of columns
 * drives both the titles and the values under them, so the two stay in line. Widths are measured
 * from the translated texts, which is why fonts are set before anything is measured or placed
 * beside it.
 */
#include "requisitions/U_Imprime_Requisicao_Manual.h"

#include "platform/db/DisplayFormat.h"
#include "session/U_Funcoes_Banco.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The context name has to match the one in the QT_TRANSLATE_NOOP entries below; a text not found
// under it prints as written in the source.
QString traduz(const char* texto) {
    return QCoreApplication::translate("TF_Imprime_Requisicao_Manual", texto);
}

// One item column: its place on the line, its title and how its value prints.
struct Coluna {
    // Looked up by name in the item query when the value prints.
    const char* campo;
    const char* titulo;
    int left;
    int largura;
    // Aligns both the title and the value to the right, and makes the title grow to the left when
    // it is too wide.
    bool direita;
    const char* formato;
};
// Keep the entries in order from left to right, since the constructor fits each title against the
// one before it. The titles are merely marked for translation here and are translated when the
// report is built, because this table is set up once, whatever the language.
const Coluna kColunas[] = {
    {"CODIGO_MATERIAL", QT_TRANSLATE_NOOP("TF_Imprime_Requisicao_Manual", "Código"), 2, 57, false,
     ""},
    {"Nome Material", QT_TRANSLATE_NOOP("TF_Imprime_Requisicao_Manual", "Material"), 63, 232, false,
     ""},
    {"CODIGO_OBJETO_CUSTO", QT_TRANSLATE_NOOP("TF_Imprime_Requisicao_Manual", "Obj. Custo"), 298,
     51, false, ""},
    {"CODIGO_ALMOXARIFADO", QT_TRANSLATE_NOOP("TF_Imprime_Requisicao_Manual", "Almox."), 355, 34,
     true, ""},
    {"QUANTIDADE_DIGITADA_RET", QT_TRANSLATE_NOOP("TF_Imprime_Requisicao_Manual", "Quantidade"),
     407, 80, true, ",0.000"},
    {"CODIGO_UNIDADE_DIGITADA_RET", QT_TRANSLATE_NOOP("TF_Imprime_Requisicao_Manual", "Un."), 491,
     17, false, ""},
    {"QUANTIDADE_RETIRADA",
     QT_TRANSLATE_NOOP("TF_Imprime_Requisicao_Manual", "Quantidade Principal"), 511, 99, true,
     ",0.000"},
    {"CODIGO_UNIDADE_MEDIDA", QT_TRANSLATE_NOOP("TF_Imprime_Requisicao_Manual", "Un."), 614, 17,
     false, ""},
    {"VALOR_SAIDA", QT_TRANSLATE_NOOP("TF_Imprime_Requisicao_Manual", "Valor"), 636, 81, true,
     ",0.00"},
};

} // namespace

TF_Imprime_Requisicao_Manual::TF_Imprime_Requisicao_Manual(db::Query* itens, db::Query* cabecalho) {
    dataset = itens;

    // The storekeeper who issued the requisition: the employee whose login is the header's
    // RETIRANTE (the current user's for a header without one), or the login itself when no
    // employee has it.
    QString login;
    // A null or closed header, one without this field and one with an empty value all leave the
    // login empty, and the current user then takes its place.
    if (cabecalho && cabecalho->active())
        if (const db::Field* f = cabecalho->findField(QStringLiteral("RETIRANTE")))
            login = f->asString();
    if (login.isEmpty())
        login = GetUsuario();
    // The statement goes in before the parameter, which is found by its name in that text. The
    // query is opened now so that the signature band has a name to print.
    Q_Almoxarife.sql().setLines(sqlAlmoxarife());
    Q_Almoxarife.paramByName(QStringLiteral("usuario")).setAsString(login);
    Q_Almoxarife.open();
    title = traduz("Requisição");
    QRLabel1->caption = traduz("Requisição");
    const QFont fonte = report::reportFont(8);
    for (report::TextElement* e : std::initializer_list<report::TextElement*>{
             QRLabel4, QRLabel5, QRSysData1, QRLabel6, QRSysData2})
        e->font = fonte;

    ColumnHeaderBand1 =
        addBand(QStringLiteral("ColumnHeaderBand1"), report::BandKind::ColumnHeader, 60);
    // A caption followed by its header value, sized to its text.
    auto rotulo = [&](const QString& nome, const QString& caption, int left, int top,
                      const char* campo, const QString& formato = {}) {
        report::Label* l = ColumnHeaderBand1->addLabel(nome, caption, left, top);
        l->font = fonte;
        // Measured after the font is set. The value starts 4 units after the label's right edge,
        // so a longer translation pushes its value along instead of running into it.
        l->width = l->textWidth({});
        report::DataText* v = ColumnHeaderBand1->addDataText(
            QStringLiteral("QRDB") + QString::fromLatin1(campo), cabecalho,
            QString::fromLatin1(campo), l->right() + 4, top, 10);
        v->font = fonte;
        v->autoSize = true;
        v->format = formato;
        return v;
    };
    rotulo(QStringLiteral("QRLabel2"), traduz("Data :"), 2, 2, "DATA", db::shortDateFormat());
    rotulo(QStringLiteral("QRLabel3"), traduz("Solicitante :"), 146, 2, "FUNCIONARIO");
    rotulo(QStringLiteral("QRLabel7"), traduz("Documento :"), 450, 2, "DOCUMENTO");
    rotulo(QStringLiteral("QRLabel8"), traduz("Observações :"), 129, 20, "OBSERVACOES");

    DetailBand1 = addBand(QStringLiteral("DetailBand1"), report::BandKind::Detail, 17);
    int n = 0;
    // The title placed before the current one; null for the first column, which therefore has
    // nothing to run into.
    const report::Label* anterior = nullptr;
    for (const Coluna& c : kColunas) {
        ++n;
        const Qt::Alignment alinhamento = c.direita ? Qt::AlignRight : Qt::AlignLeft;
        report::Label* t = ColumnHeaderBand1->addLabel(QStringLiteral("QRTitulo%1").arg(n),
                                                       traduz(c.titulo), c.left, 40);
        t->font = fonte;
        t->autoSize = false;
        // A title wider than its column grows away from the column's aligned edge rather
        // than being cut; a right-aligned one that would then run into the title before it
        // is set a little smaller ("Un.Quantidade Principal").
        const auto invade = [&] {
            // Works out where the title would start if it ended at the column's right edge, and
            // asks for 3 free units after the title before it. "Quantidade Principal" ends at 511
            // + 99 = 610; if its text is 104 wide it would start at 505, while an "Un." title
            // ending at 508 needs it at 511 or later.
            return c.direita && anterior &&
                   c.left + c.largura - (t->textWidth({}) + 1) < anterior->right() + 3;
        };
        // Tries 7.5, 7 and 6.5 points and stops at the first that fits. A title still too wide at
        // 6.5 keeps that size.
        for (double pontos = 7.5; invade() && pontos >= 6.5; pontos -= 0.5)
            t->font = report::reportFont(pontos);
        const int largura = std::max(c.largura, t->textWidth({}) + 1);
        // Keeps the right edge where the column ends: a width of 105 in the column at 511 with 99
        // gives a left of 505.
        if (c.direita)
            t->left = c.left + c.largura - largura;
        t->width = largura;
        t->alignment = alinhamento;
        report::DataText* d =
            DetailBand1->addDataText(QStringLiteral("QRDBText%1").arg(n), itens,
                                     QString::fromLatin1(c.campo), c.left, 2, c.largura);
        d->font = fonte;
        d->alignment = alinhamento;
        d->format = QString::fromLatin1(c.formato);
        // Set once the title has its final left and width, since the next column is measured
        // against its right edge.
        anterior = t;
        // Together with the top of 2 this fills the detail band's height of 17.
        d->height = 15;
    }
    ColumnHeaderBand1->addLine(QStringLiteral("QRShape3"), 56);

    SummaryBand1 = addBand(QStringLiteral("SummaryBand1"), report::BandKind::Summary, 27);
    report::Label* total =
        SummaryBand1->addLabel(QStringLiteral("QRLabel9"), traduz("Total de Itens :"), 533, 6);
    total->font = fonte;
    total->width = total->textWidth({});
    QRExpr1 = SummaryBand1->addCount(QStringLiteral("QRExpr1"), total->right() + 4, 6);
    QRExpr1->font = fonte;
    QRExpr1->format = QStringLiteral("0");

    // The requisition's value under the value column, once after the item count.
    SummaryBand2 = addBand(QStringLiteral("SummaryBand2"), report::BandKind::Summary, 20);
    report::Label* valor =
        SummaryBand2->addLabel(QStringLiteral("QRLabel10"), traduz("Valor Total :"), 533, 2);
    valor->font = fonte;
    valor->width = valor->textWidth({});
    // The position 636 and width 81 repeat those of the VALOR_SAIDA entry in kColunas; if that
    // column moves, these must follow.
    QRExpr2 = SummaryBand2->addSum(QStringLiteral("QRExpr2"), itens, QStringLiteral("VALOR_SAIDA"),
                                   636, 2, 81);
    QRExpr2->font = fonte;
    QRExpr2->alignment = Qt::AlignRight;
    QRExpr2->format = QStringLiteral(",0.00");

    // Where the requester and the storekeeper sign, at the foot of the last page: a line
    // each, the person's name and role under it.
    BandAssinaturas = addBand(QStringLiteral("BandAssinaturas"), report::BandKind::Summary, 80);
    BandAssinaturas->atPageBottom = true;
    struct Assinatura {
        const char* linha;
        const char* nome;
        const char* papel;
        int left;
    };
    // The two signature lines run from 40 to 320 and from 398 to 678, inside the last column's
    // edge at 717.
    const int largura = 280;
    for (const Assinatura& a :
         {Assinatura{"QRShapeSolicitante", "QRDBSolicitante", "QRLabelSolicitante", 40},
          Assinatura{"QRShapeAlmoxarife", "QRLabelNomeAlmoxarife", "QRLabelAlmoxarife", 398}}) {
        report::Line* linha = BandAssinaturas->addLine(QString::fromLatin1(a.linha), 40);
        linha->fullWidth = false;
        linha->left = a.left;
        linha->width = largura;
        report::TextElement* nome = nullptr;
        // The left position also tells the two signers apart, here and in the role's caption
        // below. Moving the requester's line away from 40 means changing both tests.
        if (a.left == 40) {
            nome = BandAssinaturas->addDataText(QString::fromLatin1(a.nome), cabecalho,
                                                QStringLiteral("FUNCIONARIO"), a.left, 44, largura);
        } else {
            nome = BandAssinaturas->addDataText(QString::fromLatin1(a.nome), &Q_Almoxarife,
                                                QStringLiteral("NOME"), a.left, 44, largura);
        }
        nome->font = fonte;
        nome->autoSize = false;
        nome->alignment = Qt::AlignHCenter;
        report::Label* papel = BandAssinaturas->addLabel(
            QString::fromLatin1(a.papel),
            a.left == 40 ? traduz("Solicitante") : traduz("Almoxarife"), a.left, 60);
        papel->font = fonte;
        papel->autoSize = false;
        papel->width = largura;
        papel->alignment = Qt::AlignHCenter;
    }
}

// MAX without GROUP BY returns exactly one row. When no employee has the login, MAX is null and
// NVL gives the login itself, so the signature is not left without a name; if several share it,
// the last name in sort order is taken.
QStringList TF_Imprime_Requisicao_Manual::sqlAlmoxarife() {
    return {
        QStringLiteral("SELECT NVL(MAX(NOME), :usuario) NOME"),
        QStringLiteral("  FROM TAVRO_RH.FUNCIONARIO"),
        QStringLiteral(" WHERE USERNAME = :usuario"),
    };
}
