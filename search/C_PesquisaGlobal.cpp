/*
 * Runs a modal search over the SELECT a caller has put in Query and hands back a value of the
 * chosen row. When the dialog is shown, that statement is saved in base_, and each later search
 * starts again from base_, so conditions for extra words never pile up. aplicaPalavras shares out
 * the typed words, montaSql writes the text, then the parameters are set and the query is
 * reopened. envolvido_ tells whether the text now in Query is wrapped in an outer SELECT, and a
 * title click takes a different path in each case.
 */
#include "search/C_PesquisaGlobal.h"

#include "forms/C_Global_Form.h"
#include "platform/db/Types.h"
#include "platform/sql/Translator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "search/SearchDialogs.h"
#include "search/SearchText.h"
#include "session/FormRegistry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopeGuard>

#include <optional>
#include <string>
#include <utility>

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

// The parameters of the words beyond the first of a search: PALAVRA_1, PALAVRA_2, ...
const QString kParametroPalavra = QStringLiteral("PALAVRA_");

} // namespace

// The menu items and the double click only click the buttons, so OK and Cancel reach showModal
// through the modal results set here. The captions are set last because retranslateUi writes to
// controls that must exist by then.
TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner) : ui::Form(owner) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setPosition(ui::Position::ScreenCenter);
    resize(620, 420);

    Query.setName(QStringLiteral("Query"));
    DataSource1 = new ui::DataSource(this, QStringLiteral("DataSource1"), &Query);

    buildToolBarStrip(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel, 67);
    B_OK = search::botaoBarra(ToolBar1, "B_OK");
    B_OK->setModalResult(ui::mrOk);
    B_Cancela = search::botaoBarra(ToolBar1, "B_Cancela");
    B_Cancela->setModalResult(ui::mrCancel);
    B_Tabela = search::botaoBarra(ToolBar1, "B_Tabela");
    B_Tabela->setVisible(false);

    Panel1 = new ui::Panel(this, QStringLiteral("Panel1"));
    Panel1->setBevelOuter(ui::BevelCut::None);
    Panel1->resize(width(), 64);
    ui::setAlign(Panel1, ui::Align::Top);
    Word_Search = new ui::Edit(Panel1, QStringLiteral("Word_Search"));
    Word_Search->setGeometry(8, 8, 380, 24);
    B_Pesquisa = new ui::SpeedButton(Panel1, QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setGeometry(396, 6, 96, 28);
    ui::setFontBold(B_Pesquisa);
    ui::setFontColor(B_Pesquisa, search::kAzulMarinho);
    Label1 = new ui::Label(Panel1, QStringLiteral("Label1"));
    Label1->move(8, 40);
    RadioButton1 = new ui::RadioButton(Panel1, QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(132, 38, 100, 20);
    // The code treats "Conteúdo" as the case where neither of the other two buttons is checked;
    // this button's own state is never read.
    RadioButton1->setChecked(true);
    RadioButton2 = new ui::RadioButton(Panel1, QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(236, 38, 110, 20);
    RadioButton3 = new ui::RadioButton(Panel1, QStringLiteral("RadioButton3"));
    RadioButton3->setGeometry(350, 38, 130, 20);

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
    // Enter is bound twice: in the list it accepts the row, in the word panel it starts the
    // search. Each menu therefore has to stay on its own control.
    ui::setPopupMenu(DBGrid1, PopupMenu1);
    PopupMenu2 = new ui::PopupMenu(this, QStringLiteral("PopupMenu2"));
    Pesquisar2 = PopupMenu2->addItem(QStringLiteral("Pesquisar2"), {}, QStringLiteral("Enter"));
    ui::setPopupMenu(Panel1, PopupMenu2);

    B_Pesquisa->onClick = [this](QObject* s) { B_PesquisaClick(s); };
    Pesquisar1->onClick = [this](QObject* s) { Pesquisar1Click(s); };
    Pesquisar2->onClick = [this](QObject* s) { Pesquisar2Click(s); };
    OK1->onClick = [this](QObject* s) { OK1Click(s); };
    Cancela1->onClick = [this](QObject* s) { Cancela1Click(s); };
    // Esc cancels from the word box too, not only from the list.
    setEscapeAction([this] { B_Cancela->click(); });
    DBGrid1->onDblClick = [this](QObject* s) { DBGrid1DblClick(s); };
    DBGrid1->onTitleClick = [this](ui::GridColumn* c) { DBGrid1TitleClick(c); };
    onShow = [this](QObject* s) { FormShow(s); };

    setTabOrder(Word_Search, DBGrid1);
    retranslateUi();
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() {
    // Query is a member and is destroyed before the base class deletes the child objects, so the
    // data source must let go of it first.
    DataSource1->setDataSet(nullptr);
    // The global is cleared only if it still points here; another instance may have taken its
    // place.
    if (F_PesquisaGlobal == this)
        F_PesquisaGlobal = nullptr;
}

void TF_PesquisaGlobal::retranslateUi() {
    setCaption(tr("Pesquisa "));
    B_OK->setCaption(tr("&OK"));
    B_Cancela->setCaption(tr("&Cancela"));
    B_Tabela->setCaption(tr("&Tabela"));
    B_Pesquisa->setCaption(tr("&Pesquisar"));
    Label1->setCaption(tr("Modo de Pesquisa:"));
    RadioButton1->setText(tr("Conteúdo"));
    RadioButton2->setText(tr("Iniciado por"));
    RadioButton3->setText(tr("Finalizado por"));
    Pesquisar1->setCaption(tr("&Pesquisar"));
    OK1->setCaption(tr("OK"));
    Cancela1->setCaption(tr("Cancela"));
    Pesquisar2->setCaption(tr("&Localizar"));
}

void TF_PesquisaGlobal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    ui::Form::changeEvent(event);
}

// Trims the word and puts the wildcards where the mode needs them: ABC becomes %ABC%, ABC% or
// %ABC. Empty text gives %% in "Conteúdo" and % in the other two modes, and LIKE matches every
// non-null value with either.
QString TF_PesquisaGlobal::padraoPalavra(const QString& palavra) const {
    const QString texto = search::maiusculasAZ(palavra).trimmed();
    if (RadioButton2->isChecked())
        return texto + u'%';
    if (RadioButton3->isChecked())
        return u'%' + texto;
    return u'%' + texto + u'%';
}

// Writes the query text and records in envolvido_ and extras_ how it was built. It does not touch
// :WordSearch; aplicaPalavras sets that after this call.
void TF_PesquisaGlobal::montaSql(const QStringList& linhas, const QStringList& extras) {
    extras_ = extras;
    std::optional<std::string> coluna;
    if (!extras.isEmpty())
        coluna = sql::likeResultColumn(linhas.join(u'\n').toStdString(), "WordSearch");
    if (!coluna) {
        // Without extra words, or when no searched column can be found in the statement, the text
        // goes in unwrapped. It is left alone if it is already in place.
        if (envolvido_ || Query.sql().lines() != linhas)
            Query.sql().setLines(linhas);
        envolvido_ = false;
        return;
    }
    QStringList termos;
    // Parameter numbers start at 1, so two extra words give "col LIKE :PALAVRA_1 AND col LIKE
    // :PALAVRA_2", where col is the result column's alias.
    for (int i = 0; i < extras.size(); ++i)
        termos << search::identificador(QString::fromStdString(*coluna)) +
                      QStringLiteral(" LIKE :") + kParametroPalavra + QString::number(i + 1);
    // The inner statement stands on lines of its own between the brackets. The alias can be used
    // in the outer WHERE because there it is a column of the derived table.
    Query.sql().setLines({QStringLiteral("SELECT * FROM ("), linhas.join(u'\n'),
                          QStringLiteral(")"),
                          QStringLiteral("WHERE ") + termos.join(QStringLiteral(" AND "))});
    // The parameters exist only once the text naming them is in the query, so the values follow
    // setLines. Extra words are always matched anywhere in the column.
    for (int i = 0; i < extras.size(); ++i)
        Query.paramByName(kParametroPalavra + QString::number(i + 1))
            .setAsString(u'%' + extras.at(i) + u'%');
    envolvido_ = true;
}

void TF_PesquisaGlobal::aplicaPalavras(const QString& texto) {
    QStringList lista = search::palavras(search::maiusculasAZ(texto));
    // Only a search for a word anywhere in the column splits the words: "Iniciado por" and
    // "Finalizado por" compare the text as typed.
    const bool conteudo = !RadioButton2->isChecked() && !RadioButton3->isChecked();
    // This path also serves an empty box and a statement whose searched column cannot be found;
    // the typed text then stays whole in one pattern.
    if (!conteudo || lista.size() < 2 ||
        !sql::likeResultColumn(base_.join(u'\n').toStdString(), "WordSearch")) {
        montaSql(base_, {});
        Query.paramByName(QStringLiteral("WordSearch")).setAsString(padraoPalavra(texto));
        return;
    }
    // The longest word narrows the caller's own condition (and its index) the most.
    qsizetype maior = 0;
    // The comparison is strict, so of several words with the same greatest length the first one
    // typed is taken.
    for (qsizetype i = 1; i < lista.size(); ++i)
        if (lista.at(i).size() > lista.at(maior).size())
            maior = i;
    // takeAt also removes the word from the list, which leaves the extras. With PARAFUSO, INOX and
    // M8, :WordSearch gets %PARAFUSO%, and INOX and M8 become PALAVRA_1 and PALAVRA_2.
    const QString principal = lista.takeAt(maior);
    montaSql(base_, lista);
    Query.paramByName(QStringLiteral("WordSearch")).setAsString(padraoPalavra(principal));
}

// Prepares the shared dialog for a new use: forgets the wrapping of the last search, empties the
// word box and opens the query so that the list is filled at once. The caller must have written
// its statement before Open.
void TF_PesquisaGlobal::FormShow(QObject*) {
    // The caller has just written its statement.
    base_ = Query.sql().lines();
    envolvido_ = false;
    extras_.clear();
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel1->show();
        setActiveControl(Word_Search);
        // The box is empty here, so the first list is filtered only by %% or %, according to the
        // mode left checked. Without word search no parameter is set at this point.
        Query.paramByName(QStringLiteral("WordSearch")).setAsString(padraoPalavra(QString()));
    } else {
        Panel1->hide();
        setActiveControl(DBGrid1);
    }
    Query.close();
    Query.open();
}

// Returns the value at ResultField and copies the whole row into Results. ResultField must lie
// between 1 and the number of columns; the default 2 reads field index 1.
QVariant TF_PesquisaGlobal::Open() {
    // The query is open only while the dialog is shown, whatever way it ends.
    const auto fecha = qScopeGuard([this] { Query.close(); });
    const ui::ModalResult resultado = showModal();
    // These exits leave Results as it was, so it still holds the row of an earlier OK.
    if (resultado != ui::mrOk || !Query.active() || Query.isEmpty())
        return {};
    QVariant valor = Query.field(ResultField - 1).value();
    // The values are copied out because the guard closes the query on return; GetResults reads the
    // copy afterwards.
    Results.assign(static_cast<std::size_t>(Query.fieldCount()), QVariant());
    for (int i = 0; i < Query.fieldCount(); ++i)
        Results[static_cast<std::size_t>(i)] = Query.field(i).value();
    return valor;
}

// Positions start at 1, like ResultField: with three columns stored, 1 to 3 are valid and 0 or 4
// gives Null.
QVariant TF_PesquisaGlobal::GetResults(int index) const {
    if (index < 1 || index > static_cast<int>(Results.size()))
        return {};
    return Results[static_cast<std::size_t>(index - 1)];
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject*) {
    ui::BusyCursor ampulheta;
    // The text and parameters must be complete before the query is reopened below.
    aplicaPalavras(Word_Search->text());
    Query.close();
    Query.open();
}

void TF_PesquisaGlobal::Pesquisar1Click(QObject*) {
    B_Pesquisa->click();
}

// Moves the focus to the list after the search, so the next Enter accepts a row instead of
// searching again.
void TF_PesquisaGlobal::Pesquisar2Click(QObject*) {
    B_Pesquisa->click();
    setActiveControl(DBGrid1);
}

void TF_PesquisaGlobal::OK1Click(QObject*) {
    B_OK->click();
}

void TF_PesquisaGlobal::Cancela1Click(QObject*) {
    B_Cancela->click();
}

void TF_PesquisaGlobal::DBGrid1DblClick(QObject*) {
    B_OK->click();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(ui::GridColumn* Column) {
    // An unwrapped statement is sorted in place, and its new text is read back into base_;
    // otherwise the next search would lose the order.
    if (!envolvido_) {
        OrdenaGridPorColuna(DBGrid1, Column);
        base_ = Query.sql().lines();
        return;
    }
    // The words' conditions stay outside: the caller's statement is the one ordered.
    if (!Column)
        return;
    ui::BusyCursor ampulheta;
    // The name and the old statement are copied first: reopening can rebuild the columns, and the
    // failure path needs the text from before the click.
    const QString campo = Column->fieldName;
    const QStringList anterior = base_;
    QString texto;
    // The line break after the last line matters: ordenaTextoPorColuna cuts one character from the
    // end of a condition that has no ORDER BY after it.
    for (const QString& linha : base_)
        texto += linha + u'\n';
    // base_ now holds a single entry with line breaks inside it. The ORDER BY ends up inside the
    // brackets when montaSql wraps it again with the same extra words.
    base_ = QStringList{ordenaTextoPorColuna(texto, campo)};
    montaSql(base_, extras_);
    try {
        Query.close();
        Query.open();
    } catch (const db::DatabaseError&) {
        ui::MessageDlg(tr("Erro no filtro!"), ui::MsgDlgType::Error, ui::mbOK);
        // Puts back both the saved statement and its wrapping, then reopens, so the user has the
        // earlier list again.
        base_ = anterior;
        montaSql(base_, extras_);
        Query.close();
        Query.open();
        ui::Abort();
    }
}

// ---------------------------------------------------------------- ordering by a title

QString ordenaTextoPorColuna(const QString& statement, const QString& fieldName) {
    // The keywords are looked for in a lower-case copy, while the pieces are cut from the original
    // text, so names and literals keep their case.
    const QString minusculo = statement.toLower();
    const qsizetype w = minusculo.indexOf(QLatin1String("where"));
    const qsizetype o = minusculo.indexOf(QLatin1String("order by"));
    // The condition starts after "where" and the one character that follows it.
    const qsizetype inicio = w + 6;
    QString cabeca;
    QString condicao;
    // With "select a from t where x = 1" and a line break, w is 16, inicio 22 and the size 28.
    // Five characters are taken from 22: "x = 1". The text must end in a line break, or the
    // condition would lose its last character.
    if (w >= 0 && o < 0) {
        cabeca = statement.left(w);
        // Up to the end, less the final line break.
        if (inicio < statement.size())
            condicao = statement.mid(inicio, statement.size() - inicio - 1);
    } else if (w < 0 && o >= 0) {
        cabeca = statement.left(o);
    } else if (w >= 0 && o >= 0) {
        cabeca = statement.left(w);
        // The condition stops where the old ORDER BY begins; that clause is dropped, since the new
        // one replaces it.
        if (o > inicio)
            condicao = statement.mid(inicio, o - inicio);
    } else {
        cabeca = statement;
    }

    QString texto = cabeca;
    // A blank condition adds no WHERE, which would not be valid SQL on its own.
    if (!condicao.trimmed().isEmpty())
        texto += QStringLiteral(" where ") + condicao.trimmed();
    const QString coluna = search::identificador(fieldName);
    // The direction is kept in the statement itself. Only the exact ascending clause written here
    // for the same column leads to DESC; a DESC clause, another column or the caller's own ORDER
    // BY leads to ASC.
    const QString direcao = statement.contains(QStringLiteral(" order by ") + coluna +
                                               QStringLiteral(" ASC /* ORDER ASC */"))
                                ? QStringLiteral(" DESC /* ORDER DESC */")
                                : QStringLiteral(" ASC /* ORDER ASC */");
    return texto + QStringLiteral(" order by ") + coluna + direcao;
}

void OrdenaGridPorColuna(ui::DatasetGrid* grid, ui::GridColumn* column) {
    ui::BusyCursor ampulheta;
    if (!grid || !column)
        return;
    db::Query* q = grid->dataset();
    if (!q)
        return;
    // Reopening rebuilds the grid's columns: take the name before anything changes.
    const QString campo = column->fieldName;

    // Joins the lines with a break after each one, the form ordenaTextoPorColuna expects.
    QString anterior;
    for (const QString& linha : q->sql().lines())
        anterior += linha + u'\n';
    // A copy of one parameter, taken before the text is replaced so that its value can be carried
    // over to the new statement.
    struct Valor {
        QString nome;
        db::DataType tipo;
        QVariant valor;
        bool atribuido;
    };
    std::vector<Valor> parametros;
    for (int i = 0; i < q->paramCount(); ++i) {
        const db::Param& p = q->param(i);
        parametros.push_back({p.name(), p.dataType(), p.value(), p.bound()});
    }
    // Looks the parameters up by name, because a rewritten text need not have the same ones. Those
    // that had no value stay unset, and the saved type is written after the value so that it is
    // the one that stands.
    const auto restauraParametros = [&] {
        for (const Valor& v : parametros) {
            db::Param* p = q->findParam(v.nome);
            if (!p || !v.atribuido)
                continue;
            p->setValue(v.valor);
            p->setDataType(v.tipo);
        }
    };

    q->sql().setLines({ordenaTextoPorColuna(anterior, campo)});
    restauraParametros();
    try {
        q->close();
        q->open();
    } catch (const db::DatabaseError&) {
        ui::MessageDlg(QCoreApplication::translate("TF_PesquisaGlobal", "Erro no filtro!"),
                       ui::MsgDlgType::Error, ui::mbOK);
        // Removes the line break added after the last line, so the text goes back as it was. The
        // parameters are then restored before the reopen, as on the normal path.
        anterior.chop(1);
        q->sql().setText(anterior);
        restauraParametros();
        q->close();
        q->open();
        ui::Abort();
    }
}

// The factory stores the new form in the global that callers use, and the last function clears it.
TAVRO_REGISTER_FORM(
    "F_PesquisaGlobal",
    [](QWidget* owner) -> ui::Form* {
        F_PesquisaGlobal = ui::Form::create<TF_PesquisaGlobal>(owner);
        return F_PesquisaGlobal;
    },
    [] { F_PesquisaGlobal = nullptr; })
