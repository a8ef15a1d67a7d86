/*
 * Lists the manual material requisitions of one company in a grid, filtered by served and not
 * served, and hands adding, altering and deleting to an editor form created on first use. Showing
 * the form opens the company list and runs the first search, which copies the check boxes and the
 * current company row into the parameters of the statement. The editor receives the same query the
 * grid shows, so its work passes through the handlers here: a new row gets its defaults after
 * insert, and before a post the header rules run and a new requisition's number is checked against
 * the stored ones.
 */
#include "requisitions/U_Requisicao_Material_Novo.h"

#include "platform/db/SqlLiteral.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "requisitions/rules/HeaderRules.h"
#include "session/FormRegistry.h"
#include "session/U_Funcoes_Banco.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

// The constructor points this at the newest form; the destructor clears it only if it still points
// at the form being destroyed.
TF_Requisicao_Material_Novo* F_Requisicao_Material_Novo = nullptr;

namespace {

// The glyph of the search button: a magnifying glass over a sheet of paper.
QPixmap glyphBusca() {
    // The parts are painted from back to front: sheet, text lines, lens, handle. A different order
    // would hide the lens behind the paper.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    // The half-pixel corner lets the one-pixel pen cover whole pixels; on whole coordinates
    // antialiasing would smear the border over two.
    p.drawRect(QRectF(2.5, 1.5, 13, 17));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // Gives four text lines, at y = 5, 8, 11 and 14, all inside the sheet, which ends at 18.5.
    for (int y = 5; y <= 14; y += 3)
        p.drawLine(QPointF(5, y), QPointF(13, y));
    p.setPen(QPen(QColor(0, 0, 128), 2));
    // The alpha of 200 out of 255 lets the sheet and its lines show faintly through the lens.
    p.setBrush(QColor(200, 225, 255, 200));
    p.drawEllipse(QPointF(14, 13), 5, 5);
    p.setPen(QPen(QColor(0, 0, 128), 3, Qt::SolidLine, Qt::RoundCap));
    // The handle starts on the rim of the lens at 45 degrees: centre (14, 13) plus 5 * 0.707,
    // about 3.5, in both directions gives (17.5, 16.5).
    p.drawLine(QPointF(17.5, 16.5), QPointF(22, 21));
    return pm;
}

// True only for a stored 1; a null field counts as false, like 0 or any other number.
bool vale1(const db::Field& f) {
    return !f.isNull() && f.asFloat() == 1;
}

// The grid's columns; the titles are translated by retranslateUi().
struct Coluna {
    // Field name in the result of sqlRequisicao(); the column is bound to the query through it.
    const char* campo;
    // Source text only: QT_TRANSLATE_NOOP marks it for extraction and leaves it unchanged, so it
    // must still go through tr() when shown. The context in the table must stay the class name, or
    // tr() will not find the translation.
    const char* titulo;
    int largura;
    // True aligns the cells to the right; the other columns keep the alignment they are created
    // with.
    bool numero;
};
// The order here is the order of the grid columns, and retranslateUi() assigns titles by the same
// position. A column added to the grid outside this table must therefore come after these.
constexpr Coluna kColunas[] = {
    {"ANO_REQUISICAO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Ano"), 44, true},
    {"NUMERO_REQUISICAO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Requisição"), 74, true},
    {"DOCUMENTO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Documento"), 90, false},
    {"DATA", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Data"), 128, false},
    {"OBSERVACOES", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Observações"), 170, false},
    {"FUNCIONARIO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Solicitante"), 170, false},
    {"CODIGO_TIPO_MOVIMENTACAO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Movimentação"),
     90, true},
    {"DESCRICAO_TIPO_MOVIMENTACAO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Descrição"),
     170, false},
    {"ORIGEM", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Origem"), 84, false},
};

// Labels of the fields of the requisition statement, as the filter lists them.
struct Rotulo {
    // Matched without regard to case by RotuloCampo(). A name that no longer agrees with the
    // statement loses its label here and gets whatever the base form answers.
    const char* campo;
    const char* rotulo;
};
// Covers more than the grid shows: fields without a column, such as AUTORIZANTE or ID_TABELA_PCP,
// have a label too. A field added to sqlRequisicao() needs an entry here to get a translated label
// from this form.
constexpr Rotulo kRotulos[] = {
    {"ANO_REQUISICAO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Ano da Requisição")},
    {"NUMERO_REQUISICAO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Número da Requisição")},
    {"DATA", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Data")},
    {"AUTORIZANTE", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Autorizante")},
    {"RETIRANTE", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Retirante")},
    {"SOLICITANTE",
     QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Código do Solicitante (Requisição)")},
    {"ATENDIDA", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Atendida")},
    {"DOCUMENTO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Documento")},
    {"CODIGO_CTE",
     QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Código do Conhecimento de Transporte")},
    {"TIPO_REQUISICAO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Tipo de Requisição")},
    {"USO_INTERNO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Uso Interno")},
    {"CODIGO_FUNCIONARIO",
     QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Código do Solicitante")},
    {"FUNCIONARIO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Solicitante")},
    {"OBSERVACOES", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Observações")},
    {"CODIGO_TIPO_MOVIMENTACAO",
     QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Tipo de Movimentação")},
    {"DATA_ALTERACAO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Data da Alteração")},
    {"USUARIO_ALTERACAO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Usuário da Alteração")},
    {"CODIGO_EMPRESA", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Empresa")},
    {"SEQUENCIAL_ORDEM_SERVICO",
     QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Sequencial da Ordem de Serviço")},
    {"ID_TABELA_PCP", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Ordem de Produção")},
    {"AUTOMATICO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Automática")},
    {"DOCUMENTO_INTEGRACAO",
     QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Documento de Integração")},
    {"SITUACAO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Situação")},
    {"DESCRICAO_TIPO_MOVIMENTACAO",
     QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Descrição da Movimentação")},
    {"INFORMAR_ORDEM_SERVICO",
     QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Pede Ordem de Serviço")},
    {"INFORMAR_DOCUMENTO_INTEGRACAO",
     QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Pede Documento de Integração")},
    {"ORDEM_SERVICO", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Tipo de Ordem de Serviço")},
    {"REQUER_OBJETO_CUSTO",
     QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Pede Objeto de Custo")},
    {"NUM_OS_MANUTENCAO_INDUSTRIAL",
     QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "O.S. de Manutenção Industrial")},
    {"DESC_OS_MANUTENCAO_INDUSTRIAL",
     QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo",
                       "Descrição da O.S. de Manutenção Industrial")},
    {"DESC_OS_FROTAS",
     QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Equipamento da O.S. de Frotas")},
    {"DESC_ORDEM_PRODUCAO",
     QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Descrição da Ordem de Produção")},
    {"INFORMAR_ORDEM_PRODUCAO",
     QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Pede Ordem de Produção")},
    {"ORIGEM", QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "Origem")},
};

// The origin column shows the statement's words in the session's language.
[[maybe_unused]] constexpr const char* kOrigens[] = {
    QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "AUTOMÁTICO"),
    QT_TRANSLATE_NOOP("TF_Requisicao_Material_Novo", "MANUAL"),
};

} // namespace

// The outer joins keep a requisition that has no movement type, service order, equipment or
// production order. The same SEQUENCIAL_ORDEM_SERVICO is looked up in both the TAVRO_FRO and the
// TAVRO_MAN order tables. The two status parameters are independent: 'S' and 'S' list both groups,
// 'N' and 'S' only the unserved, 'N' and 'N' nothing; a null ATENDIDA counts as unserved. ORIGEM
// is AUTOMÁTICO for AUTOMATICO = 1 and MANUAL for everything else, null included. The highest year
// and number come first.
QStringList TF_Requisicao_Material_Novo::sqlRequisicao() {
    return {
        QStringLiteral("SELECT /*PRG# 2050*/ R.*,"),
        QStringLiteral("       T.DESCRICAO DESCRICAO_TIPO_MOVIMENTACAO,"),
        QStringLiteral("       T.INFORMAR_ORDEM_SERVICO,"),
        QStringLiteral("       T.INFORMAR_DOCUMENTO_INTEGRACAO,"),
        QStringLiteral("       T.ORDEM_SERVICO,"),
        QStringLiteral("       NVL(T.REQUER_OBJETO_CUSTO,0) REQUER_OBJETO_CUSTO,"),
        QStringLiteral("       OSI.NUMERO_ORDEM_SERVICO NUM_OS_MANUTENCAO_INDUSTRIAL,"),
        QStringLiteral("       OSI.DESCRICAO_ORDEM_SERVICO DESC_OS_MANUTENCAO_INDUSTRIAL,"),
        QStringLiteral("       CAST(EQ.CODIGO_EQUIPAMENTO||'-'||TAVRO_FRO.DESCRICAO_EQUIPAMENTO("
                       "EQ.CODIGO_EQUIPAMENTO) AS VARCHAR(50)) DESC_OS_FROTAS,"),
        QStringLiteral("       TP.DESCRICAO DESC_ORDEM_PRODUCAO,"),
        QStringLiteral("       T.INFORMAR_ORDEM_PRODUCAO,"),
        QString::fromUtf8("       DECODE(R.AUTOMATICO,1,'AUTOMÁTICO','MANUAL') ORIGEM"),
        QStringLiteral("  FROM TAVRO_MAT.V_REQUISICAO R,"),
        QStringLiteral("       TAVRO_MAT.TIPO_MOVIMENTACAO T,"),
        QStringLiteral("       TAVRO_FRO.ORDEM_SERVICO OSF,"),
        QStringLiteral("       TAVRO_MAN.ORDEM_SERVICO OSI,"),
        QStringLiteral("       TAVRO_FRO.EQUIPAMENTO EQ,"),
        QStringLiteral("       TAVRO_PCP.TABELA_PCP TP"),
        QStringLiteral(" WHERE USO_INTERNO = 'MANUAL'"),
        QStringLiteral("   AND R.CODIGO_TIPO_MOVIMENTACAO = T.CODIGO_TIPO_MOVIMENTACAO(+)"),
        QStringLiteral("   AND R.SEQUENCIAL_ORDEM_SERVICO = OSF.SEQUENCIAL_ORDEM_SERVICO(+)"),
        QStringLiteral("   AND R.SEQUENCIAL_ORDEM_SERVICO = OSI.SEQUENCIAL_ORDEM_SERVICO(+)"),
        QStringLiteral("   AND OSF.CODIGO_EQUIPAMENTO = EQ.CODIGO_EQUIPAMENTO(+)"),
        QStringLiteral("   AND R.ID_TABELA_PCP = TP.ID_TABELA_PCP(+)"),
        QStringLiteral("   AND ((:ATENDIDA = 'S' AND R.ATENDIDA = 1) OR"),
        QStringLiteral("        (:NAO_ATENDIDA = 'S' AND NVL(R.ATENDIDA,0) = 0))"),
        QStringLiteral("   AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral(" ORDER BY ANO_REQUISICAO DESC, NUMERO_REQUISICAO DESC"),
    };
}

// Offers just the companies for which PERMISSAO_EMPRESA answers 1. The outer select lets the order
// use the composed text instead of the table's own column of the same name. As to_char with '09'
// gives two digits after a blank for the sign, company 3 reads "( 03) name", and the list runs by
// code rather than by name.
QStringList TF_Requisicao_Material_Novo::sqlEmpresa() {
    return {
        QStringLiteral("select * from("),
        QStringLiteral("select codigo_empresa,"),
        QStringLiteral("       '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social"),
        QStringLiteral("from tavro_fis.empresa"),
        QStringLiteral("where TAVRO.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1"),
        QStringLiteral(")order by razao_social"),
    };
}

// Queries come first, then the data sources that watch them, then the controls bound to those
// sources, and the handlers last. B_Novo, B_Altera and B_Exclui are not created here, so they must
// exist once the base constructor has run.
TF_Requisicao_Material_Novo::TF_Requisicao_Material_Novo(QWidget* owner) : TF_EntryGrid2(owner) {
    setObjectName(QStringLiteral("F_Requisicao_Material_Novo"));
    resize(1040, 560);

    Q_Requisicao.setName(QStringLiteral("Q_Requisicao"));
    Q_Requisicao.sql().setLines(sqlRequisicao());
    // The query reads a view joined to several tables, so its edits are kept in the cache and
    // written by the statements of UpdateSQL1.
    Q_Requisicao.setCachedUpdates(true);
    Q_Requisicao.setUpdateObject(&UpdateSQL1);
    Q_Requisicao.events.afterInsert = [this](db::Query& q) { Q_RequisicaoAfterInsert(q); };
    Q_Requisicao.events.beforePost = [this](db::Query& q) { Q_RequisicaoBeforePost(q); };

    // Writes only the columns of TAVRO_MAT.REQUISICAO; the joined ones, such as DESC_OS_FROTAS or
    // ORIGEM, are for display and have no place here. A null TIPO_REQUISICAO is stored as 'A', a
    // default the update statement does not apply.
    UpdateSQL1.insertSql().setLines({
        QStringLiteral("insert /*PRG# 2050*/ into TAVRO_MAT.REQUISICAO"),
        QStringLiteral("  (ANO_REQUISICAO, NUMERO_REQUISICAO, DATA, AUTORIZANTE, RETIRANTE, "
                       "SOLICITANTE, ATENDIDA, "),
        QStringLiteral("   DOCUMENTO, CODIGO_CTE, TIPO_REQUISICAO, USO_INTERNO, "
                       "CODIGO_FUNCIONARIO, OBSERVACOES, "),
        QStringLiteral("   CODIGO_TIPO_MOVIMENTACAO, DATA_ALTERACAO, USUARIO_ALTERACAO, "
                       "CODIGO_EMPRESA, "),
        QStringLiteral("   SEQUENCIAL_ORDEM_SERVICO, ID_TABELA_PCP, AUTOMATICO, "
                       "DOCUMENTO_INTEGRACAO)"),
        QStringLiteral("values"),
        QStringLiteral("  (:ANO_REQUISICAO, :NUMERO_REQUISICAO, :DATA, :AUTORIZANTE, :RETIRANTE, "
                       ":SOLICITANTE, :ATENDIDA, "),
        QStringLiteral("   :DOCUMENTO, :CODIGO_CTE, "
                       "DECODE(:TIPO_REQUISICAO,NULL,'A',:TIPO_REQUISICAO), :USO_INTERNO, "
                       ":CODIGO_FUNCIONARIO, :OBSERVACOES, "),
        QStringLiteral("   :CODIGO_TIPO_MOVIMENTACAO, :DATA_ALTERACAO, :USUARIO_ALTERACAO, "
                       ":CODIGO_EMPRESA, "),
        QStringLiteral("   :SEQUENCIAL_ORDEM_SERVICO, :ID_TABELA_PCP, :AUTOMATICO, "
                       ":DOCUMENTO_INTEGRACAO)"),
    });
    // AUTOMATICO is left out on purpose of the set list's effect: an update never changes how the
    // requisition came about. The row is found by the OLD_ key values, so it is still found when
    // the year or number in the header differs from what is stored.
    UpdateSQL1.modifySql().setLines({
        QStringLiteral("update /*PRG# 2050*/ TAVRO_MAT.REQUISICAO"),
        QStringLiteral("set"),
        QStringLiteral("  ANO_REQUISICAO = :ANO_REQUISICAO,"),
        QStringLiteral("  NUMERO_REQUISICAO = :NUMERO_REQUISICAO,"),
        QStringLiteral("  DATA = :DATA,"),
        QStringLiteral("  AUTORIZANTE = :AUTORIZANTE,"),
        QStringLiteral("  RETIRANTE = :RETIRANTE,"),
        QStringLiteral("  SOLICITANTE = :SOLICITANTE,"),
        QStringLiteral("  ATENDIDA = :ATENDIDA,"),
        QStringLiteral("  DOCUMENTO = :DOCUMENTO,"),
        QStringLiteral("  CODIGO_CTE = :CODIGO_CTE,"),
        QStringLiteral("  TIPO_REQUISICAO = :TIPO_REQUISICAO,"),
        QStringLiteral("  USO_INTERNO = :USO_INTERNO,"),
        QStringLiteral("  CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO,"),
        QStringLiteral("  CODIGO_TIPO_MOVIMENTACAO = :CODIGO_TIPO_MOVIMENTACAO,"),
        QStringLiteral("  DATA_ALTERACAO = :DATA_ALTERACAO,"),
        QStringLiteral("  USUARIO_ALTERACAO = :USUARIO_ALTERACAO,"),
        QStringLiteral("  CODIGO_EMPRESA = :CODIGO_EMPRESA,"),
        QStringLiteral("  SEQUENCIAL_ORDEM_SERVICO = :SEQUENCIAL_ORDEM_SERVICO,"),
        QStringLiteral("  ID_TABELA_PCP = :ID_TABELA_PCP,"),
        QStringLiteral("  DOCUMENTO_INTEGRACAO = :DOCUMENTO_INTEGRACAO,"),
        QStringLiteral("  OBSERVACOES = :OBSERVACOES"),
        QStringLiteral("where"),
        QStringLiteral("  ANO_REQUISICAO = :OLD_ANO_REQUISICAO and"),
        QStringLiteral("  NUMERO_REQUISICAO = :OLD_NUMERO_REQUISICAO"),
    });
    // Deletes by the old key, so an unsaved change of year or number in the row cannot direct the
    // delete to another requisition.
    UpdateSQL1.deleteSql().setLines({
        QStringLiteral("delete /*PRG# 2050*/ from TAVRO_MAT.REQUISICAO"),
        QStringLiteral("where"),
        QStringLiteral("  ANO_REQUISICAO = :OLD_ANO_REQUISICAO and"),
        QStringLiteral("  NUMERO_REQUISICAO = :OLD_NUMERO_REQUISICAO"),
    });

    Q_Empresa.setName(QStringLiteral("Q_Empresa"));
    Q_Empresa.sql().setLines(sqlEmpresa());

    DS_Requisicao = new ui::DataSource(this, QStringLiteral("DS_Requisicao"), &Q_Requisicao);
    DS_Requisicao->setAutoEdit(false); // typing in the grid never starts an edit
    DS_Empresa = new ui::DataSource(this, QStringLiteral("DS_Empresa"), &Q_Empresa);

    Panel1 = new ui::Panel(this, QStringLiteral("Panel1"));
    Panel1->setBevelOuter(ui::BevelCut::None);
    Panel1->resize(width(), 52);
    ui::setAlign(Panel1, ui::Align::Top);

    b_executa = new ui::SpeedButton(Panel1, QStringLiteral("b_executa"));
    b_executa->setGlyph(glyphBusca());
    b_executa->setFlat(true);
    b_executa->setGeometry(8, 8, 38, 38);

    Label1 = new ui::Label(Panel1, QStringLiteral("Label1"));
    Label1->move(56, 6);

    CheckBox1 = new ui::CheckBox(Panel1, QStringLiteral("CheckBox1"));
    ui::setFontColor(CheckBox1, Qt::blue);
    CheckBox1->setGeometry(56, 24, 100, 20);

    CheckBox2 = new ui::CheckBox(Panel1, QStringLiteral("CheckBox2"));
    ui::setFontColor(CheckBox2, Qt::red);
    CheckBox2->setGeometry(160, 24, 130, 20);

    Label2 = new ui::Label(Panel1, QStringLiteral("Label2"));
    Label2->move(310, 6);

    Combo_Empresa = new ui::DBLookupComboBox(Panel1, QStringLiteral("Combo_Empresa"));
    Combo_Empresa->setListSource(DS_Empresa);
    Combo_Empresa->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    Combo_Empresa->setListField(QStringLiteral("RAZAO_SOCIAL"));
    Combo_Empresa->setGeometry(310, 22, 360, 24);
    // Ties the accelerator in the caption of Label2 to the combo, since a label cannot take the
    // input itself.
    Label2->setFocusControl(Combo_Empresa);

    DBGrid1 = new ui::DBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS_Requisicao);
    DBGrid1->setReadOnly(true);
    // Columns are created with empty titles; retranslateUi() fills them in at the end of the
    // constructor and again on later calls.
    for (const Coluna& c : kColunas) {
        ui::GridColumn* col = DBGrid1->addColumn(QString::fromLatin1(c.campo), {}, c.largura);
        col->titleAlignment = Qt::AlignCenter;
        if (c.numero)
            col->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    // The cell texts of this column are translated as well. The context must be the one under
    // which kOrigens lists the two words.
    DBGrid1->columnByField(QStringLiteral("ORIGEM"))->valueContext = "TF_Requisicao_Material_Novo";
    DBGrid1->columnsChanged();
    ui::setAlign(DBGrid1, ui::Align::Client);

    DBGrid1->onDrawColumnCell = [this](QObject* s, ui::DrawCellArgs& c) {
        DBGrid1DrawColumnCell(s, c);
    };
    DBGrid1->onDblClick = [this](QObject* s) { DBGrid1DblClick(s); };
    DBGrid1->onTitleClick = [this](ui::GridColumn* c) { OnCliqueTitulo(c); };
    b_executa->onClick = [this](QObject* s) { b_executaClick(s); };
    // The search button shows a picture, no caption to carry an accelerator: F5 clicks it.
    auto* busca = new QShortcut(QKeySequence(Qt::Key_F5), this);
    busca->setContext(Qt::WindowShortcut);
    connect(busca, &QShortcut::activated, b_executa, [this] {
        if (b_executa->isEnabled())
            b_executa->click();
    });
    Combo_Empresa->onClick = [this](QObject* s) { Combo_EmpresaClick(s); };
    // The three buttons share one handler, which tells them apart by its Sender.
    B_Novo->onClick = [this](QObject* s) { B_NovoClick(s); };
    B_Altera->onClick = [this](QObject* s) { B_NovoClick(s); };
    B_Exclui->onClick = [this](QObject* s) { B_NovoClick(s); };

    F_Requisicao_Material_Novo = this;
    // Must come after the columns are created, because it reaches them by index. Naming the class
    // makes the call non-virtual, which is all a constructor can count on anyway.
    TF_Requisicao_Material_Novo::retranslateUi();
}

// Sets every text this form owns, after the base form has set its own. It can be called
// repeatedly, as it only overwrites captions and titles.
void TF_Requisicao_Material_Novo::retranslateUi() {
    TF_EntryGrid2::retranslateUi();
    setCaption(tr("Saída de Materiais"));
    b_executa->setHint(tr("Busca requisições solicitadas (F5)"));
    Label1->setCaption(tr("Situação"));
    CheckBox1->setText(tr("Atendidas"));
    CheckBox2->setText(tr("Não Atendidas"));
    Label2->setCaption(tr("E&mpresa"));
    // Counts along with kColunas; after the loop it is the number of columns, so the nine columns
    // are announced as sections 0 to 8.
    int i = 0;
    for (const Coluna& c : kColunas)
        DBGrid1->column(i++)->title = tr(c.titulo);
    // Only the titles change: the widths the user set and the sort indicator stay.
    emit DBGrid1->datasetModel()->headerDataChanged(Qt::Horizontal, 0, i - 1);
}

// Searches this form's table first and leaves unknown fields to the base form, so an entry in
// kRotulos takes precedence over a base label for the same field.
QString TF_Requisicao_Material_Novo::RotuloCampo(const QString& campo) const {
    for (const Rotulo& r : kRotulos)
        if (campo.compare(QLatin1String(r.campo), Qt::CaseInsensitive) == 0)
            return tr(r.rotulo);
    return TF_EntryGrid2::RotuloCampo(campo);
}

TF_Requisicao_Material_Novo::~TF_Requisicao_Material_Novo() {
    // The data sources are children of the form and outlive the queries they watch.
    DS_Requisicao->setDataSet(nullptr);
    DS_Empresa->setDataSet(nullptr);
    // Another instance may have taken over the global pointer since; that one must stay reachable.
    if (F_Requisicao_Material_Novo == this)
        F_Requisicao_Material_Novo = nullptr;
}

void TF_Requisicao_Material_Novo::FormCreate(QObject* Sender) {
    TF_EntryGrid2::FormCreate(Sender);
    // Until the first search the list is empty: no status and no company chosen yet.
    Q_Requisicao.paramByName(QStringLiteral("ATENDIDA")).setDataType(db::DataType::String);
    // The type is declared before clearing because a null value carries none of its own for the
    // database to go by.
    Q_Requisicao.paramByName(QStringLiteral("ATENDIDA")).clear();
    Q_Requisicao.paramByName(QStringLiteral("NAO_ATENDIDA")).setDataType(db::DataType::String);
    Q_Requisicao.paramByName(QStringLiteral("NAO_ATENDIDA")).clear();
    Q_Requisicao.paramByName(QStringLiteral("CODIGO_EMPRESA")).setDataType(db::DataType::Float);
    // An SQL comparison with null is true for no row, so the statement returns nothing even if it
    // is opened before the first search.
    Q_Requisicao.paramByName(QStringLiteral("CODIGO_EMPRESA")).clear();
    // Tells the base form which query it works on, once the parameters are in a defined state.
    MainTable = &Q_Requisicao;
}

TF_Requisicao_Material_Novo_Detalhe* TF_Requisicao_Material_Novo::detalhe() {
    // Once only: an editor gone with its owner's destroy step is not made again.
    if (!detalheFeito_) {
        // The flag, not the pointer, decides about creation. FormDestroy() clears the pointer but
        // leaves the flag set, so a later call returns null, and callers must test for it.
        detalheFeito_ = true;
        F_Requisicao_Material_Novo_Detalhe =
            ui::Form::create<TF_Requisicao_Material_Novo_Detalhe>(nullptr, this);
        detalhe_ = F_Requisicao_Material_Novo_Detalhe;
    }
    return detalhe_.data();
}

// The order matters: the search takes the company from the current row of Q_Empresa, so the list
// is opened and the user's present company chosen before the button is clicked. The form starts
// each time with the unserved requisitions only.
void TF_Requisicao_Material_Novo::FormShow(QObject* Sender) {
    TF_EntryGrid2::FormShow(Sender);
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(true);
    // Closing first makes the reopening fetch the companies anew, so a permission changed since
    // the last showing takes effect.
    Q_Empresa.close();
    Q_Empresa.open();
    Combo_Empresa->setKeyValue(GetEmpresaAtual());
    b_executa->click();
}

void TF_Requisicao_Material_Novo::FormDestroy(QObject* Sender) {
    TF_EntryGrid2::FormDestroy(Sender);
    if (detalhe_) {
        // The global is cleared only if it still refers to this form's editor, so that an editor
        // belonging to another instance is not lost.
        if (F_Requisicao_Material_Novo_Detalhe == detalhe_)
            F_Requisicao_Material_Novo_Detalhe = nullptr;
        detalhe_->release();
        detalhe_ = nullptr;
    }
}

// Reruns the list with the present filter. The query is closed before its parameters change and
// reopened afterwards, so the rows shown match the filter. With only the second box ticked,
// atendida becomes 'N' and nao_atendida 'S'. The company is read from the list's current row, not
// from the combo; without an open list it is 0.
void TF_Requisicao_Material_Novo::b_executaClick(QObject*) {
    Q_Requisicao.close();
    Q_Requisicao.paramByName(QStringLiteral("atendida"))
        .setAsString(CheckBox1->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    Q_Requisicao.paramByName(QStringLiteral("nao_atendida"))
        .setAsString(CheckBox2->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    Q_Requisicao.paramByName(QStringLiteral("codigo_empresa"))
        .setAsFloat(Q_Empresa.active()
                        ? Q_Empresa.fieldByName(QStringLiteral("codigo_empresa")).asFloat()
                        : 0.0);
    Q_Requisicao.open();
}

// Choosing a company searches at once, whereas the check boxes get no handler in the constructor
// and count from the next search on.
void TF_Requisicao_Material_Novo::Combo_EmpresaClick(QObject* Sender) {
    b_executaClick(Sender);
}

// Handles add, alter and delete. The editor is obtained first, since all three paths call it; when
// it is already gone the click does nothing.
void TF_Requisicao_Material_Novo::B_NovoClick(QObject* Sender) {
    if (!detalhe())
        return;
    if (Sender == B_Novo) {
        // A requisition belongs to a company: without one to choose there is nothing the
        // editor could save.
        if (!Q_Empresa.active() || Q_Empresa.isEmpty()) {
            ui::MessageDlg(tr("Nenhuma empresa disponível para este usuário: não "
                              "é possível incluir uma requisição."),
                           ui::MsgDlgType::Information, ui::mbOK);
            // Relies on Abort() not returning: otherwise the editor would start a requisition
            // without a company.
            ui::Abort();
        }
        // Set before the editor is called, so that it is already right while the editor runs.
        // Delete leaves the flag as it was.
        novo = true;
        detalhe_->NovoRegistro(&Q_Requisicao);
        return;
    }
    // Alter and Delete need a requisition to act on.
    if (!Q_Requisicao.active() || Q_Requisicao.isEmpty())
        return;
    if (Sender == B_Exclui) {
        // Only deleting is refused for automatic requisitions; altering one goes on to the editor.
        // A row added by hand has AUTOMATICO = 0 from Q_RequisicaoAfterInsert() and passes.
        if (Q_Requisicao.fieldByName(QStringLiteral("AUTOMATICO")).asFloat() == 1) {
            ui::MessageDlg(tr("Atenção! Não é possivel excluir uma requisição que "
                              "foi feita de forma automática"),
                           ui::MsgDlgType::Error, ui::mbOK);
            ui::Abort();
        }
        detalhe_->ExcluiRegistro(&Q_Requisicao);
        return;
    }
    novo = false;
    detalhe_->AlteraRegistro(&Q_Requisicao);
}

void TF_Requisicao_Material_Novo::Altera1Click(QObject*) {
    if (B_Altera->isEnabled())
        B_Altera->click();
}

// Goes through the button, so a double click takes the same path and the same checks as Alter in
// B_NovoClick().
void TF_Requisicao_Material_Novo::DBGrid1DblClick(QObject*) {
    B_Altera->click();
}

// Colours the text by status to match the check boxes: blue for served, red for not served. The
// focused selected cell is white instead, to stay readable on the highlight. The colour has to be
// set before defaultDraw(), which paints with it.
void TF_Requisicao_Material_Novo::DBGrid1DrawColumnCell(QObject*, ui::DrawCellArgs& Cell) {
    if (Cell.selected && Cell.focused) {
        Cell.fontColor = Qt::white;
        Cell.defaultDraw();
        return;
    }
    // ATENDIDA has no column of its own; it is fetched by field name for the row being drawn. A
    // null value makes the row red, in line with the search, which counts null as unserved.
    const QVariant atendida = Cell.value(QStringLiteral("ATENDIDA"));
    const bool servida = atendida.isValid() && !atendida.isNull() && atendida.toDouble() == 1;
    Cell.fontColor = servida ? QColor(Qt::blue) : QColor(Qt::red);
    Cell.defaultDraw();
}

// Fills in what the user does not type. The year and the document date come from the database
// server, so a wrong clock on the workstation cannot put a requisition into the wrong year. The
// number is drawn at once rather than on saving, so an abandoned requisition leaves a gap in the
// numbering.
void TF_Requisicao_Material_Novo::Q_RequisicaoAfterInsert(db::Query& DataSet) {
    DataSet.fieldByName(QStringLiteral("ANO_REQUISICAO"))
        .setAsInteger(GetDataServidor().date().year());
    DataSet.fieldByName(QStringLiteral("NUMERO_REQUISICAO"))
        .setAsFloat(ProximoSequencial(QStringLiteral("TAVRO_MAT.SQ_NUMERO_REQUISICAO")));
    DataSet.fieldByName(QStringLiteral("DATA")).setAsDateTime(GetDataServidor());
    // sqlRequisicao() selects only rows with this value; with another one the saved requisition
    // would vanish from the list at the next search.
    DataSet.fieldByName(QStringLiteral("USO_INTERNO")).setAsString(QStringLiteral("MANUAL"));
    DataSet.fieldByName(QStringLiteral("Usuario_Alteracao")).setAsString(GetUsuario());
    // The date of change is the local computer's, unlike the document dates.
    DataSet.fieldByName(QStringLiteral("Data_Alteracao"))
        .setAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    DataSet.fieldByName(QStringLiteral("AUTOMATICO")).setAsInteger(0);
    // The statement computes this column, and a new row has not been through it yet. The word must
    // equal the one sqlRequisicao() gives for AUTOMATICO = 0; it is not stored.
    DataSet.fieldByName(QStringLiteral("ORIGEM")).setAsString(QStringLiteral("MANUAL"));
    DataSet.fieldByName(QStringLiteral("CODIGO_EMPRESA"))
        .setValue(Q_Empresa.active()
                      ? Q_Empresa.fieldByName(QStringLiteral("codigo_empresa")).value()
                      : QVariant());
}

// Copies the header into a plain structure, lets the rules check and complete it, writes back what
// changed and stops the post if a rule refused. The number check comes last, so no number is
// replaced for a header that is turned down.
void TF_Requisicao_Material_Novo::Q_RequisicaoBeforePost(db::Query& DataSet) {
    // The header's fields the rules read and write, by their names in the header query.
    struct Vinculo {
        // Pointer to a member, so one table serves both the reading and the writing loop. A field
        // the rules come to need must be added here, and its name must exist in the header query.
        QVariant rules::HeaderFields::*valor;
        const char* campo;
    };
    static const Vinculo vinculos[] = {
        {&rules::HeaderFields::data, "DATA"},
        {&rules::HeaderFields::codigoFuncionario, "CODIGO_FUNCIONARIO"},
        {&rules::HeaderFields::codigoTipoMovimentacao, "CODIGO_TIPO_MOVIMENTACAO"},
        {&rules::HeaderFields::documentoIntegracao, "DOCUMENTO_INTEGRACAO"},
        {&rules::HeaderFields::informarOrdemServico, "INFORMAR_ORDEM_SERVICO"},
        {&rules::HeaderFields::ordemServico, "ORDEM_SERVICO"},
        {&rules::HeaderFields::numOsManutencaoIndustrial, "NUM_OS_MANUTENCAO_INDUSTRIAL"},
        {&rules::HeaderFields::sequencialOrdemServico, "SEQUENCIAL_ORDEM_SERVICO"},
        {&rules::HeaderFields::descOsManutencaoIndustrial, "DESC_OS_MANUTENCAO_INDUSTRIAL"},
        {&rules::HeaderFields::descOsFrotas, "DESC_OS_FROTAS"},
        {&rules::HeaderFields::informarOrdemProducao, "INFORMAR_ORDEM_PRODUCAO"},
        {&rules::HeaderFields::idTabelaPcp, "ID_TABELA_PCP"},
        {&rules::HeaderFields::autorizante, "AUTORIZANTE"},
        {&rules::HeaderFields::atendida, "ATENDIDA"},
        {&rules::HeaderFields::tipoRequisicao, "TIPO_REQUISICAO"},
        {&rules::HeaderFields::codigoEmpresa, "CODIGO_EMPRESA"},
    };
    rules::HeaderFields cabecalho;
    for (const Vinculo& v : vinculos) {
        const db::Field& f = DataSet.fieldByName(QString::fromLatin1(v.campo));
        cabecalho.*v.valor = f.isNull() ? QVariant() : f.value();
    }
    // The date is taken again as a date-time, so the rules get one type whatever type the field's
    // raw value has.
    if (db::hasValue(cabecalho.data))
        cabecalho.data = DataSet.fieldByName(QStringLiteral("DATA")).asDateTime();
    // Taken after the date conversion, so that the conversion alone does not count as a change to
    // be written back.
    const rules::HeaderFields lido = cabecalho;

    const rules::Outcome recusa =
        rules::checaCabecalho(cabecalho, rules::HeaderContext{empresaSelecionada()});

    // What the steps wrote stays in the header, also when a later one refused.
    for (const Vinculo& v : vinculos) {
        const QVariant& antes = lido.*v.valor;
        const QVariant& agora = cabecalho.*v.valor;
        // Skips fields that are empty on both sides or hold equal values, so untouched fields are
        // not assigned. Empty to 'A' is written, 'A' to empty is cleared, and 5 to 5 is left
        // alone.
        if (db::hasValue(antes) == db::hasValue(agora) && (!db::hasValue(agora) || antes == agora))
            continue;
        db::Field& f = DataSet.fieldByName(QString::fromLatin1(v.campo));
        if (db::hasValue(agora))
            f.setValue(agora);
        else
            f.clear();
    }

    if (recusa) {
        const ui::MsgDlgType tipo =
            recusa->kind == rules::Kind::Error
                ? ui::MsgDlgType::Error
                : (recusa->kind == rules::Kind::Warning ? ui::MsgDlgType::Warning
                                                        : ui::MsgDlgType::Information);
        // A refusal with a title is shown in a titled box with the warning icon, whatever its
        // kind; the kind chooses the icon only when there is no title.
        if (!recusa->title.isEmpty())
            ui::MessageBox(recusa->message, recusa->title, ui::MsgIcon::Warning, ui::mbOK);
        else
            ui::MessageDlg(recusa->message, tipo, ui::mbOK);
        // Two refusals lead to a control of the editor: the date and the requester. The pointer
        // stays null for the rest, or when no editor exists, and a disabled or hidden control is
        // passed over because it could not take the input.
        QWidget* foco = nullptr;
        if (detalhe_ && recusa->field == rules::Field::Date)
            foco = detalhe_->DBDateEdit1;
        else if (detalhe_ && recusa->field == rules::Field::Requester)
            foco = detalhe_->DBEdit4;
        if (foco && foco->isEnabled() && foco->isVisible())
            detalhe_->setActiveControl(foco);
        ui::Abort();
    }

    // Only for new rows: an existing requisition would find its own number in the table and be
    // given another one.
    if (DataSet.updateStatus() == db::UpdateStatus::Inserted)
        numeroLivre(DataSet);
}

void TF_Requisicao_Material_Novo::numeroLivre(db::Query& DataSet) {
    // The number was drawn from the sequence when the requisition was started. A requisition
    // stored meanwhile under that number (a program or a load that bypassed the sequence)
    // would make every save of this one fail on the key, and the storekeeper could only
    // discard what was typed: the new requisition takes the next free number instead, and
    // the storekeeper is told which.
    db::Field& numero = DataSet.fieldByName(QStringLiteral("NUMERO_REQUISICAO"));
    // Kept to tell at the end whether the number was replaced, and which one the storekeeper saw
    // before.
    const double anterior = numero.asFloat();
    db::Query q;
    q.sql().setLines(sqlNumeroUsado());
    // The year stays fixed during the search; a number counts as used only together with the same
    // year.
    q.paramByName(QStringLiteral("ANO"))
        .setAsFloat(DataSet.fieldByName(QStringLiteral("ANO_REQUISICAO")).asFloat());
    // Bounded: a sequence far behind the stored numbers is a fault to report, not to walk.
    for (int tentativa = 0; tentativa < 1000; ++tentativa) {
        // If 500 is stored already, the first pass finds a row and draws, say, 501; the second
        // pass finds none, and the message names 500 and 501. When the first number is free, the
        // loop ends on the first pass without a message.
        q.close();
        q.paramByName(QStringLiteral("NUMERO")).setAsFloat(numero.asFloat());
        q.open();
        if (q.isEmpty()) {
            if (numero.asFloat() != anterior)
                ui::MessageDlg(tr("O número %1 já foi usado por outra requisição enquanto esta "
                                  "era digitada; ela foi gravada com o número %2.")
                                   .arg(QString::number(anterior, 'f', 0),
                                        QString::number(numero.asFloat(), 'f', 0)),
                               ui::MsgDlgType::Information, ui::mbOK);
            return;
        }
        numero.setAsFloat(ProximoSequencial(QStringLiteral("TAVRO_MAT.SQ_NUMERO_REQUISICAO")));
    }
    ui::MessageDlg(tr("Não há número livre para a requisição: a sequência de números está "
                      "atrás das requisições gravadas. Avise o administrador do sistema."),
                   ui::MsgDlgType::Error, ui::mbOK);
    // Stops the post. Of the header, this method has changed nothing but the number.
    ui::Abort();
}

// Gives an empty value when the list is closed, has no rows or has a null code, so the header
// rules can tell "no company" from a real code.
QVariant TF_Requisicao_Material_Novo::empresaSelecionada() const {
    if (!Q_Empresa.active() || Q_Empresa.isEmpty())
        return {};
    const db::Field& f = Q_Empresa.fieldByName(QStringLiteral("codigo_empresa"));
    return f.isNull() ? QVariant() : f.value();
}

// Returns 1 only if the current user has an employee row whose permission field holds 1; no row,
// null or any other value gives 0, so permission is denied by default.
int TF_Requisicao_Material_Novo::permiteAlterarRequisicao() {
    db::Query q;
    q.sql().setLines(sqlPermiteAlterarRequisicao());
    q.paramByName(QStringLiteral("USERNAME")).setAsString(GetUsuario());
    q.open();
    if (q.isEmpty())
        return 0;
    return vale1(q.fieldByName(QStringLiteral("PERMITE_ALTERAR_REQUISICAO"))) ? 1 : 0;
}

// Makes the form available under its name: the first function creates it for a given owner, the
// second resets the global pointer.
TAVRO_REGISTER_FORM(
    "F_Requisicao_Material_Novo",
    [](QWidget* owner) -> ui::Form* {
        return ui::Form::create<TF_Requisicao_Material_Novo>(owner);
    },
    [] { F_Requisicao_Material_Novo = nullptr; })

// ---- Statements of the steps above, as sent ------------------------------------------

QStringList TF_Requisicao_Material_Novo::sqlNumeroUsado() {
    // Only the existence of a row matters, so a constant is selected. Year and number together are
    // the key that UpdateSQL1 also uses.
    return {
        QStringLiteral("SELECT 1 FROM TAVRO_MAT.REQUISICAO"),
        QStringLiteral(" WHERE ANO_REQUISICAO = :ANO AND NUMERO_REQUISICAO = :NUMERO"),
    };
}

QStringList TF_Requisicao_Material_Novo::sqlPermiteAlterarRequisicao() {
    // The parameter is raised to upper case but the column is not, so only a USERNAME stored in
    // capitals can match.
    return {
        QStringLiteral("SELECT /*PRG# 2055*/ "),
        QStringLiteral("       R.PERMITE_ALTERAR_REQUISICAO FROM TAVRO_RH.FUNCIONARIO R "),
        QStringLiteral(" WHERE R.USERNAME = UPPER(:username)"),
    };
}
