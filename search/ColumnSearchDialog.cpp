/*
 * Runs a modal search over a caller's SQL statement and hands back one value from the row chosen.
 * The constructor builds the widgets once; abre then loads the statement, opens the query, fills
 * the column list from the result's fields and shows the form. While it is shown, pesquisa and
 * DBGrid1TitleClick alter lines of the same Query.sql() and reopen it through abreQuery, so a
 * filter and a sort order act on one shared text. Derived dialogs supply the search button and
 * hook in after openings and searches.
 */
#include "search/ColumnSearchDialog.h"

#include "forms/C_Global_Form.h"
#include "platform/ui/Application.h"
#include "search/SearchDialogs.h"

#include <QEvent>
#include <QScopeGuard>

namespace search {

namespace {

// The parameters of a search for several words: PALAVRA_1, PALAVRA_2, ...
const QString kParametroPalavra = QStringLiteral("PALAVRA_");

} // namespace

// Captions are not set here; they come from retranslateUi. botaoBusca_ stays null until the
// derived dialog assigns it, which must happen before abre is called, because abre shows or hides
// that button.
ColumnSearchDialog::ColumnSearchDialog(QWidget* owner, const QStringList& operadores)
    : ui::Form(owner), operadores_(operadores) {
    setPosition(ui::Position::ScreenCenter);
    resize(660, 440);

    Query.setName(QStringLiteral("Query"));
    DataSource1 = new ui::DataSource(this, QStringLiteral("DataSource1"), &Query);

    buildToolBarStrip(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel, 67);
    B_OK = botaoBarra(ToolBar1, "B_OK");
    B_OK->setModalResult(ui::mrOk);
    B_Cancela = botaoBarra(ToolBar1, "B_Cancela");
    B_Cancela->setModalResult(ui::mrCancel);
    // Esc cancels from any control, the word box included.
    setEscapeAction([this] { B_Cancela->click(); });
    B_Tabela = botaoBarra(ToolBar1, "B_Tabela");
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
    LabelCampo->setFocusControl(ComboBox1);
    LabelOperador = new ui::Label(Panel1, QStringLiteral("LabelOperador"));
    LabelOperador->move(196, 4);
    ComboBox2 =
        new ui::ComboBox(Panel1, QStringLiteral("ComboBox2"), ui::ComboBox::Style::DropDownList);
    ComboBox2->setGeometry(196, 22, 110, 24);
    // The operator is stored twice, as shown text and as item data. Translation later replaces
    // only the text, so the data keeps the original operator for the SQL.
    for (const QString& op : operadores_)
        ComboBox2->addItem(op, op);
    LabelOperador->setFocusControl(ComboBox2);
    LabelPalavra = new ui::Label(Panel1, QStringLiteral("LabelPalavra"));
    LabelPalavra->move(314, 4);
    Word_Search = new ui::Edit(Panel1, QStringLiteral("Word_Search"));
    Word_Search->setGeometry(314, 22, 220, 24);
    LabelPalavra->setFocusControl(Word_Search);
    RadioMaiuscula = new ui::RadioButton(Panel1, QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setGeometry(8, 52, 110, 20);
    // Matches the fallback in pesquisa, which uses upper case unless one of the other two buttons
    // is checked.
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new ui::RadioButton(Panel1, QStringLiteral("RadioMinuscula"));
    RadioMinuscula->setGeometry(122, 52, 110, 20);
    RadioIdentico = new ui::RadioButton(Panel1, QStringLiteral("RadioIdentico"));
    RadioIdentico->setGeometry(236, 52, 110, 20);

    DBGrid1 = new ui::DBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setReadOnly(true);
    DBGrid1->setTitleBold(true);
    DBGrid1->setTitleContext(search::kContextoTitulos);
    ui::setAlign(DBGrid1, ui::Align::Client);

    PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addItem(QStringLiteral("Pesquisar1"), {}, QStringLiteral("F3"));
    OK1 = PopupMenu1->addItem(QStringLiteral("OK1"), {}, QStringLiteral("Enter"));
    Cancela1 = PopupMenu1->addItem(QStringLiteral("Cancela1"), {}, QStringLiteral("Esc"));
    ui::setPopupMenu(DBGrid1, PopupMenu1);
    // Esc and F3 work from anywhere on the form.
    setPopupMenu(PopupMenu1);
    PopupMenu2 = new ui::PopupMenu(this, QStringLiteral("PopupMenu2"));

    Pesquisar1->onClick = [this](QObject* s) { Pesquisar1Click(s); };
    OK1->onClick = [this](QObject* s) { OK1Click(s); };
    Cancela1->onClick = [this](QObject* s) { Cancela1Click(s); };
    DBGrid1->onDblClick = [this](QObject* s) { DBGrid1DblClick(s); };
    DBGrid1->onTitleClick = [this](ui::GridColumn* c) { DBGrid1TitleClick(c); };

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, DBGrid1);
}

ColumnSearchDialog::~ColumnSearchDialog() {
    // Query is a member and is destroyed before the base class deletes the form's child objects,
    // so the data source has to let go of it first.
    DataSource1->setDataSet(nullptr);
}

void ColumnSearchDialog::retranslateUi() {
    search::retraduzCampos(ComboBox1);
    setCaption(tr("Pesquisa "));
    B_OK->setCaption(tr("&OK"));
    B_Cancela->setCaption(tr("&Cancela"));
    B_Tabela->setCaption(tr("&Tabela"));
    LabelCampo->setCaption(tr("&Campo"));
    LabelOperador->setCaption(tr("Ope&rador"));
    LabelPalavra->setCaption(tr("&Valor"));
    RadioMaiuscula->setText(tr("&Maiúsculas"));
    RadioMinuscula->setText(tr("Mi&núsculas"));
    RadioIdentico->setText(tr("&Idêntico"));
    OK1->setCaption(tr("OK"));
    Cancela1->setCaption(tr("Cancela"));
    // The operator list shows translated names; Predicado reads the entry's own operator.
    for (int i = 0; i < ComboBox2->count(); ++i) {
        const QString op = ComboBox2->itemData(i).toString();
        // The operator text itself is the translation key. Reading it from the item data, not from
        // the shown text, lets the language be switched repeatedly.
        ComboBox2->setItemText(i, tr(op.toUtf8().constData()));
    }
}

void ColumnSearchDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    ui::Form::changeEvent(event);
}

QString ColumnSearchDialog::operadorEscolhido() const {
    return ComboBox2->currentData().toString();
}

// Common path for the first opening, a search and a title click. Closing first makes the changed
// SQL text take effect, and depoisDeAbrir runs after each of them.
void ColumnSearchDialog::abreQuery() {
    Query.close();
    Query.open();
    depoisDeAbrir();
}

// ResultField, DefaultField and DefaultOperator count from 1. The result is an invalid QVariant if
// the dialog is not confirmed with OK, or if the query is closed or has no rows at that moment.
QVariant ColumnSearchDialog::abre(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString& ordem) {
    // The query is open only while the dialog is shown, whatever way it ends.
    const auto fecha = qScopeGuard([this] { Query.close(); });
    Query.close();
    QStringList linhas = envolve(SQL);
    if (!ordem.isEmpty())
        linhas << ordem;
    // Replaces the whole text, so a condition or order left from an earlier showing does not carry
    // over.
    Query.sql().setLines(linhas);
    abreQuery();

    if (Style == pgWordSearch) {
        botaoBusca_->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        QStringList campos;
        for (const db::Field* f : Query.fields())
            campos << f->name();
        // Possible only after the opening above, since the column names are taken from the open
        // query's fields.
        search::preencheCampos(ComboBox1, campos);
        // With DefaultField 2 this selects index 1, the second column of the result.
        ComboBox1->setItemIndex(DefaultField - 1);
        ComboBox2->setItemIndex(DefaultOperator - 1);
        // Runs after the preselection, so DefaultField counts the result's columns before the
        // derived dialog leaves any out.
        ajustaColunas();
        Tag = 1;
    } else {
        botaoBusca_->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    if (showModal() != ui::mrOk || !Query.active() || Query.isEmpty())
        return {};
    // Reads the current row while the query is still open; the guard closes it only once the value
    // has been taken. ResultField 1 reads field 0.
    return Query.field(ResultField - 1).value();
}

void ColumnSearchDialog::pesquisa() {
    ui::BusyCursor ampulheta;
    const ModoCaixa modo = RadioMinuscula->isChecked()  ? ModoCaixa::Minusculas
                           : RadioIdentico->isChecked() ? ModoCaixa::Identico
                                                        : ModoCaixa::Maiusculas;
    // Takes the alias, not the translated title on display, because the alias is the column name
    // the SQL knows.
    const QString coluna = search::campoEscolhido(ComboBox1);
    // Several words with "Contendo" must each appear, in any order; each is bound as a
    // parameter. One word keeps the single comparison.
    const QStringList lista = palavras(Word_Search->text());
    // Two words with another operator still go through the single comparison, with the typed text
    // passed whole.
    const bool variasPalavras =
        lista.size() > 1 && operadorEscolhido() == QLatin1String("Contendo");
    const QString linha =
        variasPalavras
            ? linhaWherePalavras(coluna, static_cast<int>(lista.size()), kParametroPalavra, modo)
            : linhaWhere(coluna, operadorEscolhido(), Word_Search->text(), modo);
    // If the condition line cannot be replaced, the query is not reopened and the rows on display
    // stay as they were.
    if (!trocaCondicao(Query.sql(), linha))
        return;
    // Binding waits until the new line is in the SQL, as that line brings in the parameters, and
    // must precede the opening. Numbering starts at 1: three words fill PALAVRA_1 to PALAVRA_3.
    // The patterns use the same modo as the line, so both sides of the comparison agree on case.
    if (variasPalavras) {
        const QStringList padroes = padroesPalavras(lista, modo);
        for (int i = 0; i < padroes.size(); ++i)
            Query.paramByName(kParametroPalavra + QString::number(i + 1))
                .setAsString(padroes.at(i));
    }
    abreQuery();
    depoisDaBusca();
}

// Goes through the button so that its modal result, mrOk, ends the dialog; abre returns a value
// only for that result.
void ColumnSearchDialog::OK1Click(QObject*) {
    B_OK->click();
}

void ColumnSearchDialog::Cancela1Click(QObject*) {
    B_Cancela->click();
}

void ColumnSearchDialog::Pesquisar1Click(QObject*) {
    // Clicking the button runs whatever search the derived dialog attached to it.
    if (botaoBusca_)
        botaoBusca_->click();
}

void ColumnSearchDialog::DBGrid1DblClick(QObject*) {
    B_OK->click();
}

void ColumnSearchDialog::DBGrid1TitleClick(ui::GridColumn* Column) {
    if (!Column)
        return;
    // Reopening rebuilds the grid's columns: take the name before anything changes.
    const QString campo = Column->fieldName;
    ui::BusyCursor ampulheta;
    // Only the order changes; a condition set by an earlier search stays in the text.
    // depoisDaBusca is not called for a sort.
    trocaOrdem(Query.sql(), campo);
    abreQuery();
}

} // namespace search
