/*
 * Runs a modal search whose input is a parameter record and whose output is a list of texts, from
 * one row or from several marked ones. Open wraps the caller's SELECT, reads its fields to set up
 * the grid and the column list, and shows the form; FormShow then runs the first search. Every
 * search rebuilds the statement from the record, so the record has to stay filled until the dialog
 * ends, when Open clears it. In multiple mode the marks live in the SEL field of the query's
 * cache, and Open collects them after OK.
 */
#include "search/C_PesquisaGlobal5Report.h"

#include "forms/C_Global_Form.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "search/SearchDialogs.h"
#include "session/FormRegistry.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <utility>

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

const QString kSel = QStringLiteral("SEL");
constexpr int kColunasDados = 9; // grid columns 1 to 9 show the result

// Only the value 1 is a mark, as a number or as text; null, 0 and 2 are not. Null is tested first
// so that an unset field simply reads as unmarked.
bool marcado(const QVariant& v) {
    return v.isValid() && !v.isNull() && v.toDouble() == 1;
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* owner) : ui::Form(owner) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setPosition(ui::Position::ScreenCenter);
    resize(720, 480);

    Query.setName(QStringLiteral("Query"));
    // The check marks are edited in the cache only: the update object has no statements
    // and the cache is never applied.
    Query.setCachedUpdates(true);
    Query.setUpdateObject(&UPD_Query);
    DataSource1 = new ui::DataSource(this, QStringLiteral("DataSource1"), &Query);

    buildToolBarStrip(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel, 67);
    B_OK = search::botaoBarra(ToolBar1, "B_OK");
    B_OK->setModalResult(ui::mrOk);
    B_Cancela = search::botaoBarra(ToolBar1, "B_Cancela");
    B_Cancela->setModalResult(ui::mrCancel);
    setEscapeAction([this] { B_Cancela->click(); });
    B_Localiza = search::botaoBarra(ToolBar1, "B_Localiza");
    B_Localiza->setEnabled(false);
    B_Tabela = search::botaoBarra(ToolBar1, "B_Tabela");
    B_Tabela->setVisible(false);

    Panel1 = new ui::Panel(this, QStringLiteral("Panel1"));
    Panel1->setBevelOuter(ui::BevelCut::None);
    Panel1->resize(width(), 80);
    ui::setAlign(Panel1, ui::Align::Top);
    LabelCampo = new ui::Label(Panel1, QStringLiteral("LabelCampo"));
    LabelCampo->move(8, 4);
    ComboBox1 =
        new ui::ComboBox(Panel1, QStringLiteral("ComboBox1"), ui::ComboBox::Style::DropDownList);
    ComboBox1->setGeometry(8, 22, 180, 24);
    LabelOperador = new ui::Label(Panel1, QStringLiteral("LabelOperador"));
    LabelOperador->move(196, 4);
    ComboBox2 =
        new ui::ComboBox(Panel1, QStringLiteral("ComboBox2"), ui::ComboBox::Style::DropDownList);
    ComboBox2->setGeometry(196, 22, 110, 24);
    // Each operator is stored twice: the text may be translated, while the item data keeps the
    // form that the search passes to linhaWhere.
    for (const char* op : {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"})
        ComboBox2->addItem(QString::fromLatin1(op), QString::fromLatin1(op));
    LabelPalavra = new ui::Label(Panel1, QStringLiteral("LabelPalavra"));
    LabelPalavra->move(314, 4);
    Word_Search = new ui::Edit(Panel1, QStringLiteral("Word_Search"));
    Word_Search->setGeometry(314, 22, 220, 24);
    RadioMaiuscula = new ui::RadioButton(Panel1, QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setGeometry(8, 52, 110, 20);
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new ui::RadioButton(Panel1, QStringLiteral("RadioMinuscula"));
    RadioMinuscula->setGeometry(122, 52, 110, 20);
    RadioIdentico = new ui::RadioButton(Panel1, QStringLiteral("RadioIdentico"));
    RadioIdentico->setGeometry(236, 52, 110, 20);
    pnlAtivo = new ui::Panel(Panel1, QStringLiteral("pnlAtivo"));
    pnlAtivo->setBevelOuter(ui::BevelCut::None);
    pnlAtivo->setGeometry(542, 4, 170, 70);
    chkAtivos = new ui::CheckBox(pnlAtivo, QStringLiteral("chkAtivos"));
    chkAtivos->setGeometry(4, 16, 150, 20);
    chkAtivos->setChecked(true);
    chkInativos = new ui::CheckBox(pnlAtivo, QStringLiteral("chkInativos"));
    chkInativos->setGeometry(4, 40, 150, 20);
    ui::setFontColor(chkInativos, Qt::red);

    pnlMultiplasSelecao = new ui::Panel(this, QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setBevelOuter(ui::BevelCut::None);
    pnlMultiplasSelecao->resize(width(), 34);
    ui::setAlign(pnlMultiplasSelecao, ui::Align::Bottom);
    b_SelecionarTodos =
        new ui::SpeedButton(pnlMultiplasSelecao, QStringLiteral("b_SelecionarTodos"));
    b_SelecionarTodos->setGeometry(8, 4, 140, 26);
    b_DesmarcarTodos = new ui::SpeedButton(pnlMultiplasSelecao, QStringLiteral("b_DesmarcarTodos"));
    b_DesmarcarTodos->setGeometry(154, 4, 140, 26);
    b_InverterSelecao =
        new ui::SpeedButton(pnlMultiplasSelecao, QStringLiteral("b_InverterSelecao"));
    b_InverterSelecao->setGeometry(300, 4, 140, 26);

    cxGrid1DBTableView1 = new ui::GridTableView(this, QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setDataSource(DataSource1);
    cxGrid1DBTableView1->setReadOnly(true);
    cxGrid1DBTableView1->setTitleBold(true);
    cxGrid1DBTableView1->setTitleContext(search::kContextoTitulos);
    // The order of creation fixes the positions used elsewhere: the check box is column 0, the
    // data columns are 1 to 9 and the active column is 10.
    grdColunSelecionado = cxGrid1DBTableView1->addColumn(kSel, QString(), 28);
    grdColunSelecionado->alignment = Qt::AlignCenter;
    // The data columns start unbound and hidden; Open gives them fields once it knows the caller's
    // result.
    for (int i = 1; i <= kColunasDados; ++i) {
        ui::GridColumn* c = cxGrid1DBTableView1->addColumn(QString(), QString(), 120);
        c->titleAlignment = Qt::AlignCenter;
        c->visible = false;
    }
    grdAtivo = cxGrid1DBTableView1->addColumn(QString(), QString(), 40);
    grdAtivo->visible = false;
    cxGrid1DBTableView1->columnsChanged();
    ui::setAlign(cxGrid1DBTableView1, ui::Align::Client);

    PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addItem(QStringLiteral("Pesquisar1"), {}, QStringLiteral("F3"));
    OK1 = PopupMenu1->addItem(QStringLiteral("OK1"), {}, QStringLiteral("Enter"));
    Cancela1 = PopupMenu1->addItem(QStringLiteral("Cancela1"), {}, QStringLiteral("Esc"));
    // This menu belongs to the whole form, while the word box has its own, where Enter searches
    // instead of accepting.
    setPopupMenu(PopupMenu1);
    PopupMenu2 = new ui::PopupMenu(this, QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), {}, QStringLiteral("Enter"));
    ui::setPopupMenu(Word_Search, PopupMenu2);

    B_Localiza->onClick = [this](QObject* s) { B_LocalizaClick(s); };
    Pesquisar1->onClick = [this](QObject*) { B_Localiza->click(); };
    OK1->onClick = [this](QObject*) { B_OK->click(); };
    Cancela1->onClick = [this](QObject*) { B_Cancela->click(); };
    Localizar1->onClick = [this](QObject* s) { Localizar1Click(s); };
    QObject::connect(Word_Search, &QLineEdit::textChanged, this,
                     [this] { Word_SearchChange(Word_Search); });
    // The two situation boxes search at once. They call the handler directly, so they work even
    // while the search button is disabled for lack of text.
    chkAtivos->onClick = [this](QObject* s) { B_LocalizaClick(s); };
    chkInativos->onClick = [this](QObject* s) { B_LocalizaClick(s); };
    b_SelecionarTodos->onClick = [this](QObject* s) { b_SelecionarTodosClick(s); };
    b_DesmarcarTodos->onClick = [this](QObject* s) { b_DesmarcarTodosClick(s); };
    b_InverterSelecao->onClick = [this](QObject* s) { b_InverterSelecaoClick(s); };
    cxGrid1DBTableView1->onDblClick = [this](QObject* s) { cxGrid1DBTableView1DblClick(s); };
    cxGrid1DBTableView1->onDrawColumnCell = [this](QObject* s, ui::DrawCellArgs& c) {
        cxGrid1DBTableView1CustomDrawCell(s, c);
    };
    // A click on the check-box column, or the space bar, turns the row's mark over.
    QObject::connect(cxGrid1DBTableView1, &QTableView::clicked, this,
                     [this](const QModelIndex& index) {
                         // Column 0 holds the check box only in multiple mode; outside it a click
                         // just selects the row.
                         if (multipla_ && index.column() == 0)
                             ui::guarded(this, [this] { alternaMarca(); });
                     });
    cxGrid1DBTableView1->onKeyPress = [this](QObject*, QChar& key) {
        if (multipla_ && key == u' ') {
            // The key is cleared so that the space is not handled again after it has turned the
            // mark.
            key = QChar();
            alternaMarca();
        }
    };
    onShow = [this](QObject* s) { FormShow(s); };

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, cxGrid1DBTableView1);
    // Starts from an empty record, the same state that Open leaves behind.
    LimpaParametros();
    retranslateUi();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() {
    // The query is a member and goes before the child objects do, so the data source is detached
    // while both still exist.
    DataSource1->setDataSet(nullptr);
    if (F_PesquisaGlobal5Report == this)
        F_PesquisaGlobal5Report = nullptr;
}

void TF_PesquisaGlobal5Report::retranslateUi() {
    search::retraduzCampos(ComboBox1);
    setCaption(tr("Pesquisa "));
    B_OK->setCaption(tr("&OK"));
    B_Cancela->setCaption(tr("&Cancela"));
    B_Localiza->setCaption(tr("&Localizar"));
    B_Localiza->setHint(tr("Localiza um registro"));
    B_Tabela->setCaption(tr("&Tabela"));
    LabelCampo->setCaption(tr("&Campo"));
    LabelOperador->setCaption(tr("Ope&rador"));
    LabelPalavra->setCaption(tr("&Valor"));
    RadioMaiuscula->setText(tr("&Maiúsculas"));
    RadioMinuscula->setText(tr("Mi&núsculas"));
    RadioIdentico->setText(tr("&Idêntico"));
    chkAtivos->setText(tr("Ativos"));
    chkInativos->setText(tr("Inativos"));
    b_SelecionarTodos->setCaption(tr("Selecionar Todos"));
    b_SelecionarTodos->setHint(tr("Selecionar Todos"));
    b_DesmarcarTodos->setCaption(tr("Desmarcar Todos"));
    b_DesmarcarTodos->setHint(tr("Desmarcar Todos"));
    b_InverterSelecao->setCaption(tr("Inverter Seleção"));
    b_InverterSelecao->setHint(tr("Inverter Seleção"));
    Pesquisar1->setCaption(tr("&Localizar"));
    OK1->setCaption(tr("OK"));
    Cancela1->setCaption(tr("Cancela"));
    Localizar1->setCaption(tr("Localizar"));
    // The translation starts from the item data, not from the shown text, so a second change of
    // language does not try to translate a translation.
    for (int i = 0; i < ComboBox2->count(); ++i) {
        const QString op = ComboBox2->itemData(i).toString();
        ComboBox2->setItemText(i, tr(op.toUtf8().constData()));
    }
}

void TF_PesquisaGlobal5Report::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    ui::Form::changeEvent(event);
}

void TF_PesquisaGlobal5Report::LimpaParametros() {
    parametrosPesquisa = TParametrosPesquisa{};
}

// Writes the statement without any condition and opens it. The caller's SELECT becomes the derived
// table T, so a condition can name its result columns, and the marker lines give trocaCondicao a
// place to work on. Marks are never written to the database, so each reopening starts again from
// the SEL values the SELECT supplies.
void TF_PesquisaGlobal5Report::PreparaConsulta() {
    Query.close();
    Query.sql().setLines({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql,
                          QStringLiteral(") T "), search::kMarcadorWhere,
                          search::kMarcadorOrderBy});
    Query.open();
}

// Returns null after Cancel or any exception, an empty list after OK with no rows to give, and
// otherwise the texts of the ResultField column. The caller fills parametrosPesquisa before each
// call.
std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open() {
    // Runs on every way out, exceptions included, so no open query or old parameter reaches the
    // next use of the shared form.
    const auto fecha = qScopeGuard([this] {
        Query.close();
        LimpaParametros();
    });
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        multipla_ = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multipla_);
        grdColunSelecionado->visible = multipla_;
        grdColunSelecionado->fieldName.clear();
        // When no field is named, the word ATIVO anywhere in the SQL, in any case, is enough to
        // turn on the active filter with that name.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QStringLiteral("ATIVO")))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
        grdAtivo->fieldName = p.nomeCampoAtivo;

        // The query is opened before the form is shown because the field names needed below come
        // from its result.
        PreparaConsulta();
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);

        QStringList campos;
        int indiceAtivo = -1;
        int indiceSel = -1;
        for (int i = 0; i < Query.fieldCount(); ++i) {
            const QString nome = Query.field(i).name();
            campos << nome;
            if (nome.toUpper() == p.nomeCampoAtivo.toUpper() && !p.nomeCampoAtivo.isEmpty())
                indiceAtivo = i;
            // In multiple mode SEL has to be the first field, and it falls on the check-box
            // column: field 0 goes to column 0. In single mode column 0 stays unused, so field 0
            // goes to column 1.
            const int coluna = multipla_ ? i : i + 1;
            if (multipla_ && nome.toUpper() == kSel)
                indiceSel = i;
            // Fields past column 9 have no grid column, but they remain in campos and can still be
            // searched.
            if (coluna < 1 + kColunasDados || (multipla_ && coluna == 0)) {
                ui::GridColumn* c = cxGrid1DBTableView1->column(coluna);
                c->fieldName = nome;
                // The check-box column has no title (an empty one would show the name).
                // Data columns are titled by their field, translated as the grid shows it.
                c->title = coluna == 0 ? QStringLiteral(" ") : QString();
                c->visible = coluna != 0 || multipla_;
            }
        }
        colunaAtivo_ = indiceAtivo;
        // The active field is governed by the two check boxes, so it is not offered in the column
        // list.
        if (indiceAtivo >= 0)
            campos.removeAt(indiceAtivo);
        // n is the first column to hide. With four data fields and ATIVO last, campos keeps 4
        // names: n is 5 in single mode, and column 5, where ATIVO fell, is hidden. With SEL, three
        // data fields and ATIVO, n is 4. This relies on the active field being the last one in the
        // SELECT.
        const int n = static_cast<int>(campos.size()) + (multipla_ ? 0 : 1);
        // Starting at 1 or later keeps column 0 out of this; its visibility was decided above.
        for (int c = std::max(n, 1); c <= kColunasDados; ++c)
            cxGrid1DBTableView1->column(c)->visible = false;
        cxGrid1DBTableView1->columnsChanged();
        QHeaderView* cabecalho = cxGrid1DBTableView1->horizontalHeader();
        // Up to three fields share the width of the grid; with more, each column takes the width
        // of its contents. SEL still counts here in multiple mode.
        for (int c = 1; c <= kColunasDados; ++c)
            cabecalho->setSectionResizeMode(c, campos.size() > 3 ? QHeaderView::ResizeToContents
                                                                 : QHeaderView::Stretch);
        // SEL leaves the list only now, because n and the width rule above count it. The name is
        // compared again because removing the active field may have shifted the positions.
        if (indiceSel >= 0 && indiceSel < campos.size() && campos.at(indiceSel).toUpper() == kSel)
            campos.removeAt(indiceSel);
        search::preencheCampos(ComboBox1, campos);
        // The defaults count from 1 in the list as filled here, without SEL and the active field:
        // "2" selects index 1.
        ComboBox1->setItemIndex(p.DefaultField.toInt() - 1);
        ComboBox2->setItemIndex(p.DefaultOperator.toInt() - 1);
        // Makes FormShow put the focus in the word box.
        Tag = 1;

        if (showModal() != ui::mrOk || !Query.active())
            return nullptr;
        auto lista = std::make_unique<QStringList>();
        const int resultado = p.ResultField.toInt();
        if (Query.isEmpty())
            return lista;
        // A single row is returned even when it is not marked; with two or more, only the marked
        // ones are. The cursor goes back to the first row before the loop so that none is skipped.
        if (multipla_) {
            Query.first();
            Query.next();
            const bool unica = Query.eof();
            Query.first();
            const db::Field& sel = Query.fieldByName(kSel);
            for (; !Query.eof(); Query.next())
                if (unica || marcado(sel.value()))
                    *lista << Query.field(resultado).asString();
        } else {
            *lista << Query.field(resultado - 1).asString();
        }
        return lista;
    } catch (...) {
        return nullptr;
    }
}

// Sets the starting state and runs the first search. The word left in the box from an earlier use
// takes part in it, and if only one row is found, the search accepts it without waiting for the
// user.
void TF_PesquisaGlobal5Report::FormShow(QObject*) {
    if (Tag == 1) {
        setActiveControl(Word_Search);
        Word_Search->selectAll();
    } else {
        setActiveControl(cxGrid1DBTableView1);
    }
    // Setting the boxes must not search twice: the search below is the one.
    const auto ativos = std::exchange(chkAtivos->onClick, {});
    const auto inativos = std::exchange(chkInativos->onClick, {});
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    chkAtivos->onClick = ativos;
    chkInativos->onClick = inativos;
    B_LocalizaClick(this);
}

void TF_PesquisaGlobal5Report::Word_SearchChange(QObject*) {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

// Builds the condition from the column, operator, word and case mode, runs it and accepts a lone
// result. The word may be empty, since FormShow and the situation boxes call this directly.
void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject*) {
    const bool situacao = pnlAtivo->isVisibleTo(this);
    // With neither box checked there is no situation to look for; the query and the list stay as
    // they were.
    if (situacao && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::MessageDlg(tr("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                       ui::MsgDlgType::Information, ui::mbOK);
        return;
    }
    // Goes back to the bare statement first, which removes the condition and the situation line of
    // the previous search.
    PreparaConsulta();
    ui::BusyCursor ampulheta;
    const search::ModoCaixa modo = RadioMinuscula->isChecked()  ? search::ModoCaixa::Minusculas
                                   : RadioIdentico->isChecked() ? search::ModoCaixa::Identico
                                                                : search::ModoCaixa::Maiusculas;
    search::trocaCondicao(Query.sql(), search::linhaWhere(search::campoEscolhido(ComboBox1),
                                                          ComboBox2->currentData().toString(),
                                                          Word_Search->text(), modo));
    // With ATIVO as the field, the first box alone adds " AND ATIVO = 1 " and the second alone "
    // AND ATIVO = 0 "; both together add an empty line, so all rows stay. The AND extends the
    // condition put in just above, hence the order.
    if (situacao) {
        const QString campo = parametrosPesquisa.nomeCampoAtivo;
        QString linha;
        if (chkAtivos->isChecked() && !chkInativos->isChecked())
            linha = QStringLiteral(" AND ") + campo + QStringLiteral(" = 1 ");
        else if (chkInativos->isChecked() && !chkAtivos->isChecked())
            linha = QStringLiteral(" AND ") + campo + QStringLiteral(" = 0 ");
        Query.sql().add(linha);
    }
    Query.close();
    Query.open();
    if (Query.isEmpty())
        return;
    // Same test as in Open: if one step from the first row reaches the end, there is only one. The
    // cursor is set back before OK so that Open reads that row.
    Query.first();
    Query.next();
    const bool unica = Query.eof();
    Query.first();
    if (unica)
        B_OK->click();
}

void TF_PesquisaGlobal5Report::Localizar1Click(QObject*) {
    B_Localiza->click();
    setActiveControl(cxGrid1DBTableView1);
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject*) {
    if (!Query.active() || Query.isEmpty())
        return;
    if (multipla_) {
        // Sets the mark instead of turning it over, so a row that was already marked stays in the
        // result. Rows marked earlier are returned along with it.
        Query.edit();
        Query.fieldByName(kSel).setValue(1);
        Query.post();
    }
    B_OK->click();
}

// Turns over the mark of the current row; an unset SEL counts as unmarked and becomes 1. edit and
// post change only the cached row.
void TF_PesquisaGlobal5Report::alternaMarca() {
    if (!Query.active() || Query.isEmpty())
        return;
    db::Field& sel = Query.fieldByName(kSel);
    Query.edit();
    sel.setValue(marcado(sel.value()) ? 0 : 1);
    Query.post();
}

void TF_PesquisaGlobal5Report::marca(Marca como) {
    if (!Query.active() || Query.isEmpty())
        return;
    // The loop moves the query's own cursor, so the row number is kept and restored at the end to
    // leave the user on the same row.
    const int atual = Query.recNo();
    db::Field& sel = Query.fieldByName(kSel);
    for (Query.first(); !Query.eof(); Query.next()) {
        Query.edit();
        const bool agora = marcado(sel.value());
        // The old value matters only for Inverte, where 1 becomes 0 and anything else becomes 1.
        sel.setValue(como == Marca::Todos ? 1 : como == Marca::Nenhum ? 0 : (agora ? 0 : 1));
        Query.post();
    }
    Query.setRecNo(atual);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject*) {
    marca(Marca::Todos);
}
void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject*) {
    marca(Marca::Nenhum);
}
void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject*) {
    marca(Marca::Inverte);
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(QObject*, ui::DrawCellArgs& Cell) {
    // The selection colours win over the red of inactive rows.
    if (Cell.selected) {
        Cell.fontColor = Qt::white;
        Cell.brushColor = QColor(10, 36, 106);
    } else {
        const QString ativo = colunaAtivo_ >= 0 && !parametrosPesquisa.nomeCampoAtivo.isEmpty()
                                  ? Cell.value(parametrosPesquisa.nomeCampoAtivo).toString()
                                  : QString();
        // Anything but 1 counts as inactive, null included. Without the active panel no row is
        // shown in red.
        const bool inativo = pnlAtivo->isVisibleTo(this) && ativo != QLatin1String("1");
        Cell.fontColor = inativo ? QColor(Qt::red) : QColor(Qt::black);
    }
    if (Cell.column == grdColunSelecionado) {
        // The mark is drawn as a check box.
        Cell.painter->fillRect(Cell.rect, Cell.brushColor);
        QStyleOptionButton caixa;
        // Moving 7 pixels up and left from the centre places the 14 by 14 box in the middle of the
        // cell.
        caixa.rect = QRect(Cell.rect.center() - QPoint(7, 7), QSize(14, 14));
        caixa.state = QStyle::State_Enabled |
                      (marcado(Cell.value(kSel)) ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &caixa, Cell.painter);
        // The default drawing is skipped here, or it would paint the SEL value over the box.
        return;
    }
    Cell.defaultDraw();
}

// Creates the form and stores it in the global; the last function clears that pointer.
TAVRO_REGISTER_FORM(
    "F_PesquisaGlobal5Report",
    [](QWidget* owner) -> ui::Form* {
        F_PesquisaGlobal5Report = ui::Form::create<TF_PesquisaGlobal5Report>(owner);
        return F_PesquisaGlobal5Report;
    },
    [] { F_PesquisaGlobal5Report = nullptr; })
