/*
 * Shows the stock of one material: a grid with the balance in each warehouse and, under it, a
 * summary of cost, consumption and coverage. A code typed in NumEdit1 or picked in the search
 * window ends in NumEdit1Exit, which fetches the name, opens Q_Material and lets abreConsultas
 * reopen the two stock queries for the current company. Data sources carry the rows to the grid
 * and the summary texts. The chart window works on the same warehouse query, which is why its
 * button depends on that query having rows.
 */
#include "requisitions/U_Consulta_Estoque.h"

#include "controls/NumEdit.h"
#include "requisitions/U_Grafico_Distribuicao_Estoque.h"
#include "search/C_PesquisaGlobal2.h"
#include "session/U_Funcoes_Banco.h"

#include "platform/ui/Application.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cmath>

TF_Consulta_Estoque* F_Consulta_Estoque = nullptr;

namespace {

const QColor kNavy(0, 0, 128);

struct Coluna {
    const char* campo;
    const char* titulo;
    int largura;
};
// The order is the grid's column order, and campo names a column of sqlConsultaAlmoxarifado.
// CODIGO_ALMOXARIFADO and Estoque must stay in the list, since the constructor fetches those two
// by name to align them right.
const Coluna kColunas[] = {
    {"CODIGO_ALMOXARIFADO", QT_TRANSLATE_NOOP("TF_Consulta_Estoque", "Código"), 60},
    {"NOME", QT_TRANSLATE_NOOP("TF_Consulta_Estoque", "Almoxarifado"), 220},
    {"DESCRICAO", QT_TRANSLATE_NOOP("TF_Consulta_Estoque", "Endereçamento"), 220},
    {"Estoque", QT_TRANSLATE_NOOP("TF_Consulta_Estoque", "Quantidade"), 90},
    {"CODIGO_UNIDADE_MEDIDA", QT_TRANSLATE_NOOP("TF_Consulta_Estoque", "Und"), 40},
};

// The summary: caption, field, and its place in two columns.
struct ItemResumo {
    const char* caption;
    const char* campo;
    int coluna;
    int linha;
};
// campo names a field of Q_Informacoes. They come from its statement, except cobertura, which the
// constructor adds as a calculated field.
const ItemResumo kResumo[] = {
    {QT_TRANSLATE_NOOP("TF_Consulta_Estoque", "Custo Médio"), "Custo_Medio", 0, 0},
    {QT_TRANSLATE_NOOP("TF_Consulta_Estoque", "Saldo"), "Estoque_Atual", 0, 1},
    {QT_TRANSLATE_NOOP("TF_Consulta_Estoque", "Consumo Médio por semana"), "Consumo_Medio", 0, 2},
    {QT_TRANSLATE_NOOP("TF_Consulta_Estoque", "Cobertura semanas"), "cobertura", 0, 3},
    {QT_TRANSLATE_NOOP("TF_Consulta_Estoque", "Classificação XYZ"), "XYZ", 0, 4},
    {QT_TRANSLATE_NOOP("TF_Consulta_Estoque", "Período Utilização"), "PERIODO_UTILIZACAO", 1, 0},
    {QT_TRANSLATE_NOOP("TF_Consulta_Estoque", "Identificação"), "IDENTIFICACAO", 1, 1},
    {QT_TRANSLATE_NOOP("TF_Consulta_Estoque", "Família"), "FAMILIA", 1, 2},
    {QT_TRANSLATE_NOOP("TF_Consulta_Estoque", "Grupo"), "GRUPO", 1, 3},
};

} // namespace

QStringList sqlConsultaMaterial() {
    return {
        QStringLiteral("SELECT * FROM TAVRO_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL"),
    };
}

// One row per stock record of the material, with the balance worked out by the database function
// as of Sysdate. The (+) keeps stock that has no address, with DESCRICAO null. With :Empresa 0 the
// DECODE compares Codigo_Empresa with itself, so the company does not narrow the result; with 3
// only warehouses of company 3 pass.
QStringList sqlConsultaAlmoxarifado() {
    return {
        QStringLiteral("Select Almoxarifado.Codigo_Almoxarifado,"),
        QStringLiteral("Almoxarifado.Nome,"),
        QStringLiteral("TAVRO_MAT.Estoque_Atual_Almoxarifado(:Material, "
                       "Almoxarifado.Codigo_Almoxarifado, Sysdate) \"Estoque\","),
        QStringLiteral("Material.Codigo_Unidade_Medida,"),
        QStringLiteral("ENDERECO_ALMOXARIFADO.DESCRICAO"),
        QStringLiteral("From TAVRO_MAT.Material, TAVRO_MAT.Almoxarifado, TAVRO_MAT.Estoque, "
                       "TAVRO_MAT.ENDERECO_ALMOXARIFADO"),
        QStringLiteral("Where Material.Codigo_Material = :Material"),
        QStringLiteral("And Estoque.Codigo_Material = Material.Codigo_Material"),
        QStringLiteral("AND ENDERECO_ALMOXARIFADO.ID_ENDERECO_ALMOXARIFADO(+) = "
                       "ESTOQUE.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("And Almoxarifado.Codigo_Almoxarifado = Estoque.Codigo_Almoxarifado"),
        QStringLiteral("And Almoxarifado.Codigo_Empresa = DECODE(:Empresa, 0, "
                       "Almoxarifado.Codigo_Empresa, :Empresa)"),
    };
}

// The inner select gives a row per stock record, repeating the material's data; the outer one adds
// up the balances, so 10 and 5 in two warehouses of one company come out as 15. A plain column
// added to the outer select must also go in the GROUP BY. Family, group and identification are
// inner joins, so a material lacking one gives no row.
QStringList sqlConsultaInformacoes() {
    return {
        QStringLiteral("SELECT Estoque_Minimo, Estoque_Maximo, XYZ, Codigo_Identificacao,"),
        QStringLiteral("       sum(Estoque_Atual) Estoque_Atual, Consumo_Medio, Custo_Medio,"),
        QStringLiteral("       Periodo_Utilizacao, Codigo_Familia, Codigo_Grupo, Codigo_Material,"),
        QStringLiteral("       FAMILIA, GRUPO, IDENTIFICACAO"),
        QStringLiteral("  FROM (SELECT Material.Estoque_Minimo, Material.Estoque_Maximo,"),
        QStringLiteral("               Material.XYZ, Material.Codigo_Identificacao,"),
        QStringLiteral(
            "               TAVRO_MAT.Estoque_Atual_Almoxarifado(Estoque.Codigo_Material, "
            "Estoque.Codigo_Almoxarifado, Sysdate) Estoque_Atual,"),
        QStringLiteral("               TAVRO_MAT.Consumo_Medio(Estoque.Codigo_Material, Sysdate) "
                       "Consumo_Medio,"),
        QStringLiteral("               TAVRO_MAT.Custo_Medio(Estoque.Codigo_Material, Sysdate, "
                       "almoxarifado.codigo_empresa) Custo_Medio,"),
        QStringLiteral("               Material.Periodo_Utilizacao, Material.Codigo_Familia,"),
        QStringLiteral("               Material.Codigo_Grupo, Material.Codigo_Material,"),
        QStringLiteral("               Familia.Nome FAMILIA, Grupo.Nome GRUPO,"),
        QStringLiteral("               Identificacao.Descricao IDENTIFICACAO"),
        QStringLiteral("          FROM TAVRO_MAT.Material, TAVRO_MAT.Almoxarifado,"),
        QStringLiteral(
            "               TAVRO_MAT.IDENTIFICACAO, TAVRO_MAT.FAMILIA, TAVRO_MAT.GRUPO,"),
        QStringLiteral("               tavro_mat.estoque"),
        QStringLiteral(
            "         WHERE Estoque.Codigo_Almoxarifado = Almoxarifado.Codigo_Almoxarifado"),
        QStringLiteral("           AND Familia.Codigo_Familia = Material.Codigo_Familia"),
        QStringLiteral("           AND Grupo.Codigo_Familia = Material.Codigo_Familia"),
        QStringLiteral("           AND Grupo.Codigo_Grupo = Material.Codigo_Grupo"),
        QStringLiteral("           AND Estoque.Codigo_Material = Material.Codigo_Material"),
        QStringLiteral("           AND Identificacao.Codigo_Identificacao = "
                       "Material.Codigo_Identificacao"),
        QStringLiteral("           AND Almoxarifado.Codigo_Empresa = DECODE(:Empresa, 0, "
                       "Almoxarifado.Codigo_Empresa, :Empresa)"),
        QStringLiteral("           AND Material.Codigo_Material = :material)"),
        QStringLiteral(" GROUP BY Estoque_Minimo, Estoque_Maximo, XYZ, Codigo_Identificacao,"),
        QStringLiteral("          Consumo_Medio, Custo_Medio, Periodo_Utilizacao, Codigo_Familia,"),
        QStringLiteral("          Codigo_Grupo, Codigo_Material, FAMILIA, GRUPO, IDENTIFICACAO"),
    };
}

// Builds in order of dependence: queries, the data sources over them, then the controls bound to
// those sources. No query is opened here; NumEdit1Exit does that.
TF_Consulta_Estoque::TF_Consulta_Estoque(QWidget* owner) : TF_Single_Form(owner) {
    setObjectName(QStringLiteral("F_Consulta_Estoque"));
    ui::setComponentClass(this, "TF_Consulta_Estoque");
    resize(720, 470);

    Q_Material.setName(QStringLiteral("Q_Material"));
    Q_Material.sql().setLines(sqlConsultaMaterial());
    DsQ_Material = new ui::DataSource(this, QStringLiteral("DsQ_Material"), &Q_Material);

    Q_Almoxarifado.setName(QStringLiteral("Q_Almoxarifado"));
    Q_Almoxarifado.sql().setLines(sqlConsultaAlmoxarifado());
    Q_Almoxarifado.declareField(QStringLiteral("CODIGO_ALMOXARIFADO"), db::DataType::Float)
        .setDisplayLabel(QStringLiteral("Código"));
    Q_Almoxarifado.declareField(QStringLiteral("Estoque"), db::DataType::Float)
        .setDisplayFormat(QStringLiteral("0.00"));
    DSQ_Almoxarifado =
        new ui::DataSource(this, QStringLiteral("DSQ_Almoxarifado"), &Q_Almoxarifado);
    DSQ_Almoxarifado->setAutoEdit(false);

    Q_Informacoes.setName(QStringLiteral("Q_Informacoes"));
    Q_Informacoes.sql().setLines(sqlConsultaInformacoes());
    for (const char* campo : {"ESTOQUE_MINIMO", "ESTOQUE_MAXIMO", "ESTOQUE_ATUAL", "CONSUMO_MEDIO"})
        Q_Informacoes.declareField(QString::fromLatin1(campo), db::DataType::Float)
            .setDisplayFormat(QStringLiteral("0.00"));
    Q_Informacoes.declareField(QStringLiteral("CUSTO_MEDIO"), db::DataType::Float)
        .setDisplayFormat(QStringLiteral("###,##0.000000"));
    // cobertura is not in the statement: Q_InformacoesCalcFields fills it from two other fields.
    // The summary text bound to that name needs it declared.
    Q_Informacoes.addCalculatedField(QStringLiteral("cobertura"), db::DataType::Float)
        .setDisplayFormat(QStringLiteral("0.##"));
    Q_Informacoes.events.onCalcFields = [this](db::Query& q) { Q_InformacoesCalcFields(q); };
    DSQ_Informacoes = new ui::DataSource(this, QStringLiteral("DSQ_Informacoes"), &Q_Informacoes);
    DSQ_Informacoes->setAutoEdit(false);

    ToolButton1 = new ui::ToolButton(ToolBar1, QStringLiteral("ToolButton1"));
    ToolButton1->setStyle(ui::ToolButton::Style::Divider);
    SpeedButton2 = new ui::SpeedButton(ToolBar1, QStringLiteral("SpeedButton2"));
    SpeedButton2->setFlat(true);
    ui::setFontBold(SpeedButton2);
    ui::setFontColor(SpeedButton2, kNavy);
    SpeedButton2->setEnabled(false);
    SpeedButton2->onClick = [this](QObject* s) { SpeedButton2Click(s); };

    Panel1 = new ui::Panel(this, QStringLiteral("Panel1"));
    Panel1->setBevelOuter(ui::BevelCut::None);
    ui::setAlign(Panel1, ui::Align::Top);
    Panel1->setFixedHeight(40);
    Label1 = new ui::Label(Panel1, QStringLiteral("Label1"));
    Label1->setGeometry(8, 12, 52, 18);
    NumEdit1 = new TNumEdit(Panel1, QStringLiteral("NumEdit1"));
    NumEdit1->setGeometry(62, 9, 90, 22);
    NumEdit1->SetAlignment(TAlignment::taRightJustify);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(false);
    Label1->setFocusControl(NumEdit1);
    NumEdit1->onExit = [this](QObject* s) { NumEdit1Exit(s); };
    NumEdit1->onKeyDown = [this](QObject* s, int& k, Qt::KeyboardModifiers m) {
        NumEdit1KeyDown(s, k, m);
    };
    SpeedButton1 = new ui::SpeedButton(Panel1, QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(154, 9, 24, 22);
    SpeedButton1->setCaption(QStringLiteral("..."));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->onClick = [this](QObject* s) { SpeedButton1Click(s); };
    Label15 = new ui::Label(Panel1, QStringLiteral("Label15"));
    Label15->setGeometry(186, 12, 520, 18);
    ui::setFontBold(Label15);
    ui::setFontColor(Label15, kNavy);

    GroupBox1 = new ui::GroupBox(this, QStringLiteral("GroupBox1"));
    ui::setAlign(GroupBox1, ui::Align::Bottom);
    // Room for five lines: the last starts at 20 + 4 * 21 = 104 and is 18 high, ending at 122. A
    // sixth would end at 143 and need a taller box.
    GroupBox1->setFixedHeight(130);
    for (const ItemResumo& r : kResumo) {
        const int x = 10 + r.coluna * 350, y = 20 + r.linha * 21;
        auto* rotulo = new ui::Label(GroupBox1, QStringLiteral("Label_") + QLatin1String(r.campo));
        rotulo->setGeometry(x, y, 170, 18);
        // Caption and value on one line: both centred in the same height.
        rotulo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto* valor = new ui::DBText(GroupBox1, QStringLiteral("DBText_") + QLatin1String(r.campo));
        valor->setGeometry(x + 172, y, 160, 18);
        valor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        valor->setDataSource(DSQ_Informacoes);
        valor->setDataField(QString::fromLatin1(r.campo));
        ui::setFontBold(valor);
        ui::setFontColor(valor, kNavy);
        resumo_.push_back({rotulo, valor, r.caption});
    }

    DBGrid1 = new ui::DBGrid(this, QStringLiteral("DBGrid1"));
    ui::setAlign(DBGrid1, ui::Align::Client);
    DBGrid1->setReadOnly(true);
    for (const Coluna& c : kColunas) {
        // The title is left empty because retranslateUi sets it.
        ui::GridColumn* col = DBGrid1->addColumn(QString::fromLatin1(c.campo), {}, c.largura);
        col->titleAlignment = Qt::AlignCenter;
    }
    DBGrid1->columnByField(QStringLiteral("CODIGO_ALMOXARIFADO"))->alignment =
        Qt::AlignRight | Qt::AlignVCenter;
    DBGrid1->columnByField(QStringLiteral("Estoque"))->alignment =
        Qt::AlignRight | Qt::AlignVCenter;
    DBGrid1->setDataSource(DSQ_Almoxarifado);
    // Has to come last: it writes to the labels, buttons, summary entries and grid columns created
    // above.
    retranslateUi();
}

// The queries are members, destroyed right after this body, while child widgets left alone would
// go only later, in the base widget's destructor, and outlive the queries. A new control bound to
// a query has to be deleted here too, unless its parent is.
TF_Consulta_Estoque::~TF_Consulta_Estoque() {
    // Controls and data sources go before the queries they show.
    delete DBGrid1;
    delete GroupBox1;
    delete DSQ_Almoxarifado;
    delete DSQ_Informacoes;
    delete DsQ_Material;
    if (F_Consulta_Estoque == this)
        F_Consulta_Estoque = nullptr;
}

// Runs at the end of construction and again on each language change. It starts from the source
// texts, not from what is shown, so it can be repeated.
void TF_Consulta_Estoque::retranslateUi() {
    setCaption(tr("Consulta de Estoque"));
    // The base form's exit button and menu keep their own texts in Portuguese (its hint and
    // menu item are written in Spanish there); this window's follow the language.
    B_Sair->setCaption(tr("&Sair"));
    B_Sair->setHint(tr("Cerra la pantalla"));
    Sair1->setCaption(tr("&Salir"));
    Label1->setCaption(tr("Material"));
    SpeedButton2->setCaption(tr("&Gráfico"));
    GroupBox1->setCaption(QString());
    for (const Coluna& c : kColunas)
        DBGrid1->columnByField(QString::fromLatin1(c.campo))->title = tr(c.titulo);
    // title is a plain field, so this call is what tells the grid that the titles changed.
    DBGrid1->columnsChanged();
    for (const Resumo& r : resumo_)
        r.rotulo->setCaption(tr(r.caption));
}

void TF_Consulta_Estoque::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    TF_Single_Form::changeEvent(event);
}

void TF_Consulta_Estoque::SpeedButton1Click(QObject*) {
    NumEdit1->setFocus();
    if (!F_PesquisaGlobal2)
        return;
    const QVariant codigo = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT CODIGO_MATERIAL \"Código\", NOME \"Material\" FROM "
                       "TAVRO_MAT.MATERIAL"),
        1, 2, 1, pgWordSearch);
    // A null or invalid answer leaves the code, name and rows as they were.
    if (codigo.isNull() || !codigo.isValid())
        return;
    NumEdit1->SetValue(codigo.toDouble());
    // Runs the exit handler by hand so the picked material loads at once, without waiting for the
    // user to leave the field. Leaving it later runs the handler again with the same code.
    NumEdit1Exit(NumEdit1);
}

void TF_Consulta_Estoque::NumEdit1KeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F3)
        SpeedButton1->click();
}

// Reopens both stock queries for one material. Their statements use the same two parameter names,
// which lets one loop serve both; a query added to the list must have them too. A current company
// of 0 lifts the company filter in both.
void TF_Consulta_Estoque::abreConsultas(double material) {
    ui::BusyCursor ocupado;
    const double empresa = GetEmpresaAtual().toDouble();
    for (db::Query* q : {&Q_Almoxarifado, &Q_Informacoes}) {
        // Closed first so that open runs the statement again with the new values.
        q->close();
        q->paramByName(QStringLiteral("MATERIAL")).setAsFloat(material);
        q->paramByName(QStringLiteral("EMPRESA")).setAsFloat(empresa);
        q->open();
    }
}

void TF_Consulta_Estoque::NumEdit1Exit(QObject*) {
    const double valor = NumEdit1->Value();
    if (valor <= 0) {
        Label15->setCaption(QString());
    } else {
        const QVariant nome =
            BuscaValor(QStringLiteral("TAVRO_MAT.Material"), QStringLiteral("Nome"),
                       QStringLiteral("Codigo_Material"), QString(), valor);
        Label15->setCaption(nome.isNull() ? QString() : nome.toString());
        Q_Material.close();
        Q_Material.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(valor);
        Q_Material.open();
        // The code passed on is the one read back from Q_Material, not the typed value.
        abreConsultas(Q_Material.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat());
    }
    // Reached from both branches. active() is tested first, so isEmpty() is not asked of a query
    // that was never opened, as when the field is left before any code was given.
    SpeedButton2->setEnabled(Q_Almoxarifado.active() && !Q_Almoxarifado.isEmpty());
}

// Weeks the balance lasts at the average weekly consumption: 50 in stock and 30 a week give
// 1.666..., shown as 1.67 by the 0.## format. Zero consumption gives 0 instead of a division by
// zero, so 0 does not by itself mean that the stock is out.
void TF_Consulta_Estoque::Q_InformacoesCalcFields(db::Query& DataSet) {
    const double consumo = DataSet.fieldByName(QStringLiteral("CONSUMO_MEDIO")).asFloat();
    const double saldo = DataSet.fieldByName(QStringLiteral("ESTOQUE_ATUAL")).asFloat();
    DataSet.fieldByName(QStringLiteral("cobertura")).setAsFloat(consumo != 0 ? saldo / consumo : 0);
}

// The chart is handed the address of this form's warehouse query, so the query has to stay alive
// until the chart is freed.
void TF_Consulta_Estoque::SpeedButton2Click(QObject*) {
    auto* grafico = ui::Form::create<TF_Grafico_Distribuicao_Estoque>(this, &Q_Almoxarifado);
    // Frees the chart on every way out, an exception included, so it is set right after creation.
    const auto libera = qScopeGuard([grafico] { grafico->free(); });
    // Goes through an integer because QString::number on a double keeps six significant digits by
    // default: 1234567 would read 1.23457e+06.
    grafico->material = QString::number(static_cast<qlonglong>(std::trunc(NumEdit1->Value())));
    if (!Label15->caption().isEmpty())
        grafico->material += QStringLiteral(" - ") + Label15->caption();
    grafico->showModal();
}
