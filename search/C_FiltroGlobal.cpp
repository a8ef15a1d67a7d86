/*
 * Builds a selection condition and a sort order from buttons, lists and free text, and wraps them
 * around the caller's SELECT. Filtro starts a run: it copies the browse query's parameters, fills
 * the field lists, then shows the dialog or goes straight to B_OKClick. The criterion buttons
 * append text to MemoWhere, while the order page moves entries between two lists. B_OKClick joins
 * these with SQL_MAINTABLE and CONDICAO_EXTRA, tries the statement on Query1 and sets mrOk only if
 * it opened. The caller must therefore set both texts, the criterion and the order before a hidden
 * run.
 */
#include "search/C_FiltroGlobal.h"

#include "forms/C_Global_Form.h"
#include "platform/db/Types.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "search/SearchDialogs.h"
#include "search/SearchText.h"

#include <QDate>
#include <QEvent>
#include <QRegularExpression>

#include <memory>
#include <stdexcept>

namespace {

// Marks a descending entry in the item data. Its leading blank makes textoVirgulas quote the whole
// entry, which AjustaOrdenacao then puts right, so the three must change together.
const QString kDesc = QStringLiteral(" desc");

ui::SpeedButton* botaoOperador(QWidget* parent, const char* name, int x, int y, int w) {
    auto* b = new ui::SpeedButton(parent, QString::fromLatin1(name));
    b->setGeometry(x, y, w, 26);
    ui::setFontBold(b);
    ui::setFontColor(b, search::kAzulMarinho);
    return b;
}

} // namespace

// For example, the entries NOME and DATA desc give NOME,"DATA desc": only the second has a
// character that calls for quotes. The sequence of the entries is kept, and an empty list gives an
// empty text.
QString textoVirgulas(const QStringList& entries) {
    QStringList parts;
    for (const QString& entry : entries) {
        bool cita = false;
        for (const QChar c : entry)
            cita = cita || c == u' ' || c == u'"' || c == u',' || c.unicode() < 32;
        parts << (cita ? search::identificador(entry) : entry);
    }
    return parts.join(u',');
}

TF_FiltroGlobal::TF_FiltroGlobal(QWidget* owner) : ui::Form(owner) {
    setObjectName(QStringLiteral("F_FiltroGlobal"));
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::ScreenCenter);
    resize(700, 450);

    buildToolBarStrip(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel, 67);
    B_OK = search::botaoBarra(ToolBar1, "B_OK");
    B_Cancela = search::botaoBarra(ToolBar1, "B_Cancela");
    // Cancela has no click handler of its own: its modal result is what makes Filtro return the
    // query's current text instead of ResultCommand.
    B_Cancela->setModalResult(ui::mrCancel);

    PageControl1 = new ui::PageControl(this, QStringLiteral("PageControl1"));
    ui::setAlign(PageControl1, ui::Align::Client);

    TabSheet1 = new ui::TabSheet(PageControl1, QStringLiteral("TabSheet1"));
    Label1 = new ui::Label(TabSheet1, QStringLiteral("Label1"));
    Label1->move(8, 6);
    ListFieldWhere = new ui::ListBox(TabSheet1, QStringLiteral("ListFieldWhere"));
    ListFieldWhere->setGeometry(8, 24, 240, 330);
    ListFieldWhere->setSortingEnabled(true);
    Label1->setFocusControl(ListFieldWhere);
    Label2 = new ui::Label(TabSheet1, QStringLiteral("Label2"));
    Label2->move(256, 6);
    MemoWhere = new ui::Memo(TabSheet1, QStringLiteral("MemoWhere"));
    MemoWhere->setGeometry(256, 24, 424, 150);
    Label2->setFocusControl(MemoWhere);
    SpeedButton1 = botaoOperador(TabSheet1, "SpeedButton1", 256, 180, 90);
    SpeedButton2 = botaoOperador(TabSheet1, "SpeedButton2", 352, 180, 90);

    GroupBox1 = new ui::GroupBox(TabSheet1, QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(256, 212, 424, 142);
    const int y1 = 22, y2 = 58, y3 = 94;
    SpeedButton3 = botaoOperador(GroupBox1, "SpeedButton3", 10, y1, 60);
    SpeedButton6 = botaoOperador(GroupBox1, "SpeedButton6", 78, y1, 60);
    SpeedButton14 = botaoOperador(GroupBox1, "SpeedButton14", 146, y1, 60);
    SpeedButton16 = botaoOperador(GroupBox1, "SpeedButton16", 214, y1, 60);
    SpeedButton13 = botaoOperador(GroupBox1, "SpeedButton13", 282, y1, 60);
    SpeedButton15 = botaoOperador(GroupBox1, "SpeedButton15", 350, y1, 60);
    SpeedButton7 = botaoOperador(GroupBox1, "SpeedButton7", 10, y2, 96);
    SpeedButton11 = botaoOperador(GroupBox1, "SpeedButton11", 112, y2, 96);
    SpeedButton10 = botaoOperador(GroupBox1, "SpeedButton10", 214, y2, 96);
    SpeedButton12 = botaoOperador(GroupBox1, "SpeedButton12", 316, y2, 94);
    SpeedButton9 = botaoOperador(GroupBox1, "SpeedButton9", 10, y3, 96);
    SpeedButton8 = botaoOperador(GroupBox1, "SpeedButton8", 112, y3, 96);
    SpeedButton4 = botaoOperador(GroupBox1, "SpeedButton4", 214, y3, 96);
    SpeedButton5 = botaoOperador(GroupBox1, "SpeedButton5", 316, y3, 94);

    TabSheet2 = new ui::TabSheet(PageControl1, QStringLiteral("TabSheet2"));
    Label3 = new ui::Label(TabSheet2, QStringLiteral("Label3"));
    Label3->move(8, 6);
    ListFieldOrder = new ui::ListBox(TabSheet2, QStringLiteral("ListFieldOrder"));
    ListFieldOrder->setGeometry(8, 24, 260, 330);
    ListFieldOrder->setSortingEnabled(true);
    Label3->setFocusControl(ListFieldOrder);
    B_adiciona = botaoOperador(TabSheet2, "B_adiciona", 278, 120, 130);
    B_Remove = botaoOperador(TabSheet2, "B_Remove", 278, 156, 130);
    ckDesc = new ui::CheckBox(TabSheet2, QStringLiteral("ckDesc"));
    ckDesc->setGeometry(282, 194, 130, 22);
    Label4 = new ui::Label(TabSheet2, QStringLiteral("Label4"));
    Label4->move(418, 6);
    // Unlike the two lists of available fields, this one is not sorted: its sequence from top to
    // bottom is the sequence of the ORDER BY.
    ListFieldOrderSelect = new ui::ListBox(TabSheet2, QStringLiteral("ListFieldOrderSelect"));
    ListFieldOrderSelect->setGeometry(418, 24, 260, 330);
    Label4->setFocusControl(ListFieldOrderSelect);

    Query1.setName(QStringLiteral("Query1"));
    Query1.setReadsOnly(true); // the criterion is the user's text: checking it changes nothing

    B_OK->onClick = [this](QObject* s) { B_OKClick(s); };
    // Esc from any control cancels, as "Cancela" does: nothing is applied.
    setEscapeAction([this] { B_Cancela->click(); });
    SpeedButton1->onClick = [this](QObject* s) { SpeedButton1Click(s); };
    SpeedButton2->onClick = [this](QObject* s) { SpeedButton2Click(s); };
    // Ties a comparison button to the title of its value box and its SQL operator. Both texts are
    // string literals, so the pointers stay valid for as long as the handlers that hold them.
    struct Comparacao {
        ui::SpeedButton* botao;
        const char* titulo;
        const char* operador;
    };
    for (const Comparacao& c :
         {Comparacao{SpeedButton3, "Valor igual a", "="},
          Comparacao{SpeedButton6, "Diferente de", "<>"},
          Comparacao{SpeedButton14, "Menor que", "<"}, Comparacao{SpeedButton16, "Maior que", ">"},
          Comparacao{SpeedButton13, "Menor ou igual a", "<="},
          Comparacao{SpeedButton15, "Maior ou igual a", ">="}}) {
        // The entry is captured by value because the loop's list is gone by the time of the click.
        // The title is translated at the click, so it follows the language in force then.
        c.botao->onClick = [this, c](QObject*) {
            acrescenta(Expressao(tr(c.titulo), QString::fromLatin1(c.operador)));
        };
    }
    // The number picks where the wildcard goes: 1 after the value, 2 on both sides, 3 before it.
    SpeedButton7->onClick = [this](QObject*) { acrescenta(ExpressaoLike(1)); };
    SpeedButton11->onClick = [this](QObject*) { acrescenta(ExpressaoLike(2)); };
    SpeedButton10->onClick = [this](QObject*) { acrescenta(ExpressaoLike(3)); };
    SpeedButton12->onClick = [this](QObject* s) { SpeedButton12Click(s); };
    // The connectives and parentheses carry their own blanks, so pieces can be appended one after
    // another without running together.
    SpeedButton9->onClick = [this](QObject*) { acrescenta(QStringLiteral(" AND ")); };
    SpeedButton8->onClick = [this](QObject*) { acrescenta(QStringLiteral(" OR ")); };
    SpeedButton4->onClick = [this](QObject*) { acrescenta(QStringLiteral(" ( ")); };
    SpeedButton5->onClick = [this](QObject*) { acrescenta(QStringLiteral(" ) ")); };
    B_adiciona->onClick = [this](QObject* s) { B_adicionaClick(s); };
    B_Remove->onClick = [this](QObject* s) { B_RemoveClick(s); };
    ListFieldOrder->onDblClick = [this](QObject* s) { B_adicionaClick(s); };
    ListFieldOrderSelect->onDblClick = [this](QObject* s) { B_RemoveClick(s); };

    // Comes last because it writes to nearly every control created above; calling it earlier would
    // use pointers not yet set.
    retranslateUi();
}

TF_FiltroGlobal::~TF_FiltroGlobal() = default;

// Runs at the end of the constructor and again at each language change, so it must only set texts
// and may be repeated at will. The items already in the lists keep their labels: those are written
// by acrescentaCampo when Filtro fills the lists.
void TF_FiltroGlobal::retranslateUi() {
    setCaption(tr("Filtro"));
    B_OK->setCaption(tr("&OK"));
    B_Cancela->setCaption(tr("&Cancela"));
    TabSheet1->setCaption(tr("Critério de Seleção"));
    Label1->setCaption(tr("Campos disponíveis"));
    Label2->setCaption(tr("Critério"));
    SpeedButton1->setCaption(tr("&Limpar"));
    SpeedButton2->setCaption(tr("&Restaurar"));
    GroupBox1->setCaption(tr("Operadores"));
    SpeedButton3->setCaption(QStringLiteral("="));
    SpeedButton3->setHint(tr("Igual"));
    SpeedButton6->setCaption(QStringLiteral("<>"));
    SpeedButton6->setHint(tr("Diferente"));
    SpeedButton14->setCaption(QStringLiteral("<"));
    SpeedButton14->setHint(tr("Menor"));
    SpeedButton16->setCaption(QStringLiteral(">"));
    SpeedButton16->setHint(tr("Maior"));
    SpeedButton13->setCaption(QStringLiteral("<="));
    SpeedButton13->setHint(tr("Menor ou Igual"));
    SpeedButton15->setCaption(QStringLiteral(">="));
    SpeedButton15->setHint(tr("Maior ou Igual"));
    SpeedButton7->setCaption(tr("Iniciado por"));
    SpeedButton11->setCaption(tr("Contendo"));
    SpeedButton10->setCaption(tr("Finalizado por"));
    SpeedButton12->setCaption(tr("Período"));
    SpeedButton9->setCaption(tr("E"));
    SpeedButton8->setCaption(tr("OU"));
    SpeedButton4->setCaption(QStringLiteral("("));
    SpeedButton4->setHint(tr("Abre Parênteses"));
    SpeedButton5->setCaption(QStringLiteral(")"));
    SpeedButton5->setHint(tr("Fecha Parênteses"));
    TabSheet2->setCaption(tr("Classificação"));
    Label3->setCaption(tr("Campos disponíveis"));
    Label4->setCaption(tr("Classificar por"));
    B_adiciona->setCaption(tr("&Adiciona >>"));
    B_Remove->setCaption(tr("<< &Remove"));
    ckDesc->setText(tr("Decrescente"));
}

void TF_FiltroGlobal::changeEvent(QEvent* event) {
    // Qt sends this event to widgets when a translator is installed or removed; the base form
    // still receives it afterwards, like the other events.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    ui::Form::changeEvent(event);
}

// ---------------------------------------------------------------- the browse form's call

// The lists show each field by its label; the item keeps the field's name (with " desc" in
// the chosen order), which is what the criteria and the order are written with.
QString TF_FiltroGlobal::rotulo(const QString& campo) const {
    // The label callback is optional, and a blank label counts as none, so an item falls back to
    // the field's name rather than showing an empty line.
    const QString r = rotuloCampo ? rotuloCampo(campo) : QString();
    return r.trimmed().isEmpty() ? campo : r;
}

// Only the label loses the suffix; the item data keeps the entry whole. With the label Data, the
// entry "DATA desc" shows as "Data (decrescente)" in Portuguese and still reads back as "DATA
// desc".
void TF_FiltroGlobal::acrescentaCampo(ui::ListBox* lista, const QString& entrada) {
    QString campo = entrada;
    const bool desc = campo.endsWith(kDesc, Qt::CaseInsensitive);
    if (desc)
        campo.chop(kDesc.size());
    auto* item =
        new QListWidgetItem(desc ? tr("%1 (decrescente)").arg(rotulo(campo)) : rotulo(campo));
    item->setData(Qt::UserRole, entrada);
    lista->addItem(item);
}

// Code that needs a field must read it through here, never from the item's text, which is a label.
// The text serves only for an item that carries no data, and a null item gives an empty name.
QString TF_FiltroGlobal::campoDe(const QListWidgetItem* item) {
    if (!item)
        return {};
    const QVariant campo = item->data(Qt::UserRole);
    return campo.isValid() ? campo.toString() : item->text();
}

// Replaces the whole list. Passing it the result of ordem() works because that is a separate copy,
// untouched by the clear.
void TF_FiltroGlobal::setOrdem(const QStringList& ordem) {
    ListFieldOrderSelect->clear();
    for (const QString& entrada : ordem)
        acrescentaCampo(ListFieldOrderSelect, entrada);
}

QStringList TF_FiltroGlobal::ordem() const {
    QStringList out;
    for (int i = 0; i < ListFieldOrderSelect->count(); ++i)
        out << campoDe(ListFieldOrderSelect->item(i));
    return out;
}

// A null MainTable is allowed: there are then no parameters and no fields to offer, and Cancel
// returns an empty text. The parameters are copied first so that B_OKClick can give them to Query1
// later.
QString TF_FiltroGlobal::Filtro(db::Query* MainTable, bool Oculto) {
    MTable = MainTable;
    parametros_.clear();
    ParametersCount = 0;
    if (MTable) {
        ParametersCount = MTable->paramCount();
        for (int i = 0; i < ParametersCount; ++i) {
            const db::Param& p = MTable->param(i);
            parametros_.push_back({p.value(), p.name(), p.dataType()});
        }
    }

    QStringList campos;
    if (MTable)
        for (const db::Field* f : MTable->fields())
            campos << f->name();
    ListFieldWhere->clear();
    for (const QString& campo : campos)
        acrescentaCampo(ListFieldWhere, campo);
    // The chosen order was given before the labels were known.
    setOrdem(ordem());
    // A field already chosen, ascending or descending, is left out of the available ones so that
    // it cannot be added twice: with "DATA desc" in the order, DATA is not offered.
    const QStringList escolhidos = ordem();
    ListFieldOrder->clear();
    for (const QString& campo : campos)
        if (!escolhidos.contains(campo) && !escolhidos.contains(campo + kDesc))
            acrescentaCampo(ListFieldOrder, campo);
    // Taken before the user can edit, so that SpeedButton2 can bring back the criterion the run
    // began with.
    StrWhere = MemoWhere->toPlainText();

    // In a hidden run B_OKClick leaves by the abort if the statement is rejected, so this return
    // is reached only with a statement the database accepted.
    if (Oculto) {
        B_OKClick(this);
        return ResultCommand;
    }
    if (showModal() == ui::mrOk)
        return ResultCommand;
    return MTable ? MTable->sql().text() : QString();
}

// ---------------------------------------------------------------- the criterion buttons

QString TF_FiltroGlobal::campoSelecionado() const {
    // A list can have a current item that is not selected, so both are checked; otherwise a field
    // the user does not see highlighted would be used.
    const QListWidgetItem* item = ListFieldWhere->currentItem();
    return item && item->isSelected() ? campoDe(item) : QString();
}

void TF_FiltroGlobal::acrescenta(const QString& texto) {
    // Empty text is how Expressao and ExpressaoLike say that nothing is to be added. Other text
    // goes at the end of the criterion, wherever the cursor is.
    if (texto.isEmpty())
        return;
    MemoWhere->setPlainText(MemoWhere->toPlainText() + texto);
}

QString TF_FiltroGlobal::FormataValor(const QString& valor) {
    const QString campo = campoSelecionado();
    // Without a browse query, or for a name it does not have, the type is Unknown and the value is
    // judged by its form alone.
    const db::Field* f = MTable ? MTable->findField(campo) : nullptr;
    const db::DataType tipo = f ? f->dataType() : db::DataType::Unknown;
    switch (tipo) {
    case db::DataType::String:
    case db::DataType::Blob:
        return search::literal(valor);
    case db::DataType::Date:
    case db::DataType::DateTime: {
        // Only a real calendar date passes: 5/3/2024 becomes TO_DATE('05/03/2024', 'DD-MM-YYYY'),
        // while 31/2/2024 is refused. No time can be typed, so a DateTime field is compared with
        // the start of that day.
        const QDate data = QDate::fromString(valor.trimmed(), QStringLiteral("d/M/yyyy"));
        if (!data.isValid()) {
            ui::MessageDlg(tr("Data Inválida!") + QStringLiteral("\n\r") +
                               tr("Estilo válido : DD/MM/AAAA"),
                           ui::MsgDlgType::Error, ui::mbOK);
            // The abort does not return, so no invalid date reaches the statement and the
            // criterion stays as it was.
            ui::Abort();
        }
        return QStringLiteral("TO_DATE('") + data.toString(QStringLiteral("dd/MM/yyyy")) +
               QStringLiteral("', 'DD-MM-YYYY')");
    }
    case db::DataType::Integer:
    case db::DataType::Float:
    case db::DataType::Unknown:
        break;
    }
    // A number goes in as a number (the decimal comma read as a point); anything else is
    // never pasted into the statement: refused for a number field, quoted for a field the
    // database gives no kind for.
    static const QRegularExpression numero(
        QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    const QString texto = valor.trimmed();
    // 12,50 goes in as 12.50. Left as it is, the comma would separate two items in SQL. This
    // applies to fields of Unknown type too, which get quotes only when the value does not look
    // like a number.
    if (numero.match(texto).hasMatch())
        return QString(texto).replace(u',', u'.');
    if (tipo == db::DataType::Unknown)
        return search::literal(valor);
    ui::MessageDlg(tr("Valor inválido para o campo %1: informe um número.").arg(campo),
                   ui::MsgDlgType::Error, ui::mbOK);
    ui::Abort();
}

QString TF_FiltroGlobal::Expressao(const QString& titulo, const QString& operador) {
    // The value is asked for before the field is checked, so a missing selection is reported only
    // after the box closes. An empty value appends nothing.
    const QString valor = ui::InputBox(titulo, QString(), QString());
    const QString campo = campoSelecionado();
    if (campo.isEmpty()) {
        ui::MessageDlg(tr("Selecione um campo disponível!"), ui::MsgDlgType::Error, ui::mbOK);
        return {};
    }
    if (valor.isEmpty())
        return {};
    // With the field VALOR, the operator >= and the value 12,5 the result is "VALOR" >= 12.5, with
    // a leading blank to separate it from what the criterion already holds.
    return u' ' + search::identificador(campo) + u' ' + operador + u' ' + FormataValor(valor);
}

// Unlike Expressao, a missing field is raised as an exception and before the value is asked for.
// The field's type plays no part: the pattern is always written as a text literal. Values of opcao
// other than 1 and 2 act as 3.
QString TF_FiltroGlobal::ExpressaoLike(int opcao) {
    const QString campo = campoSelecionado();
    if (campo.isEmpty())
        throw std::runtime_error(tr("Nenhum campo foi selecionado !").toStdString());
    const QString titulo = opcao == 1   ? tr("Iniciado por")
                           : opcao == 2 ? tr("Contendo")
                                        : tr("Finalizado por");
    const QString valor = ui::InputBox(titulo, QString(), QString()).trimmed();
    if (valor.isEmpty())
        return {};
    // For the value abc the patterns are abc%, %abc% and %abc. The wildcards are added before the
    // quoting so that they end up inside the literal.
    const QString padrao = opcao == 1   ? valor + u'%'
                           : opcao == 2 ? u'%' + valor + u'%'
                                        : u'%' + valor;
    return u' ' + search::identificador(campo) + QStringLiteral(" like ") + search::literal(padrao);
}

void TF_FiltroGlobal::SpeedButton12Click(QObject*) {
    const QString campo = campoSelecionado();
    if (campo.isEmpty()) {
        ui::MessageDlg(tr("Selecione um campo disponível!"), ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    QString inicial = ui::InputBox(tr("Valor Inicial"), QString(), QString());
    // Each bound is formatted as soon as it is typed, so a bad first value aborts before the
    // second is asked for, and a bad second one before anything is appended. For DATA with
    // 1/1/2024 and 31/1/2024 the bounds become TO_DATE('01/01/2024', 'DD-MM-YYYY') and
    // TO_DATE('31/01/2024', 'DD-MM-YYYY').
    if (!inicial.isEmpty())
        inicial = FormataValor(inicial);
    QString final_ = ui::InputBox(tr("Valor Final"), QString(), QString());
    if (!final_.isEmpty())
        final_ = FormataValor(final_);
    acrescenta(u' ' + search::identificador(campo) + QStringLiteral(" BETWEEN ") + inicial +
               QStringLiteral(" AND ") + final_);
}

void TF_FiltroGlobal::SpeedButton1Click(QObject*) {
    // Leaves StrWhere alone, so the starting criterion can still be restored afterwards.
    MemoWhere->clear();
}

void TF_FiltroGlobal::SpeedButton2Click(QObject*) {
    MemoWhere->setPlainText(StrWhere);
}

// ---------------------------------------------------------------- the order page

void TF_FiltroGlobal::B_adicionaClick(QObject*) {
    QListWidgetItem* item = ListFieldOrder->currentItem();
    if (!item || !item->isSelected())
        return;
    // The entry is copied to the other list before its item is deleted. It lands at the end, as
    // the least significant sort key.
    acrescentaCampo(ListFieldOrderSelect,
                    ckDesc->isChecked() ? campoDe(item) + kDesc : campoDe(item));
    // takeItem hands the item over to the caller, so it must be deleted here or it would leak.
    delete ListFieldOrder->takeItem(ListFieldOrder->row(item));
}

void TF_FiltroGlobal::B_RemoveClick(QObject*) {
    QListWidgetItem* item = ListFieldOrderSelect->currentItem();
    if (!item || !item->isSelected())
        return;
    // The suffix is dropped because the available list holds bare field names; keeping it would
    // let B_adicionaClick add a second one.
    QString campo = campoDe(item);
    if (campo.endsWith(kDesc, Qt::CaseInsensitive))
        campo.chop(kDesc.size());
    acrescentaCampo(ListFieldOrder, campo);
    delete ListFieldOrderSelect->takeItem(ListFieldOrderSelect->row(item));
}

// Turns "DATA desc",NOME into "DATA" desc,NOME. Without this the database would look for a column
// called DATA desc.
QString TF_FiltroGlobal::AjustaOrdenacao(const QString& ordem) {
    static const QString marca = QStringLiteral(" desc\"");
    QString texto = ordem;
    // Each pass moves one closing quote before its blank; the bound only guards odd names.
    for (qsizetype passos = texto.size(); passos > 0; --passos) {
        // The search runs on a lower-case copy, so DESC is found too, while the edits go to the
        // original text and keep its case.
        const qsizetype p = texto.toLower().indexOf(marca);
        if (p < 0)
            break;
        // In "DATA desc" the blank is at 5 and the closing quote at 10: the quote at 10 is removed
        // first, then one is inserted at 5. In the reverse order the insertion would shift the
        // quote to be removed.
        texto.remove(p + marca.size() - 1, 1);
        texto.insert(p, u'"');
    }
    return texto;
}

// ---------------------------------------------------------------- OK

void TF_FiltroGlobal::B_OKClick(QObject*) {
    // The trimmed copies mostly serve to tell blank text from real text. The parentheses keep an
    // OR inside its own part: A = 1 OR B = 2 with the extra condition C = 3 gives (A = 1 OR B = 2)
    // AND (C = 3), not a condition that rows with A = 1 pass regardless of C.
    const QString m = MemoWhere->toPlainText().trimmed();
    const QString e = CONDICAO_EXTRA.trimmed();
    QString c;
    if (!m.isEmpty() && !e.isEmpty())
        c = u'(' + MemoWhere->toPlainText() + QStringLiteral(") AND (") + CONDICAO_EXTRA + u')';
    else if (!m.isEmpty())
        c = u'(' + MemoWhere->toPlainText() + u')';
    else if (!e.isEmpty())
        c = u'(' + CONDICAO_EXTRA + u')';

    QString ordemTexto;
    if (ListFieldOrderSelect->count() > 0)
        ordemTexto = AjustaOrdenacao(textoVirgulas(ordem()).trimmed());
    const QString parteOrdem =
        ordemTexto.isEmpty() ? QString()
                             : search::kMarcadorOrderBy + QStringLiteral(" order by ") + ordemTexto;
    // The browse statement becomes a subquery, so the criterion and the order can name only the
    // columns it returns, and SQL_MAINTABLE must be valid inside parentheses.
    const QString base = QStringLiteral("SELECT * FROM ( ") + SQL_MAINTABLE + QStringLiteral(") X");
    // The false condition makes the database check the names, syntax and order without returning
    // rows. It must stay alike to ResultCommand in all else, or the test would prove nothing about
    // the statement handed back.
    const QString teste =
        base +
        (c.isEmpty() ? QStringLiteral(" where 1 = 0")
                     : QStringLiteral(" where ") + c.trimmed() + QStringLiteral(" and 1 = 0")) +
        parteOrdem;
    // Set before the test, so after a rejection it holds the rejected statement; it is to be used
    // only once the modal result is mrOk.
    ResultCommand =
        base + (c.isEmpty() ? QString() : QStringLiteral(" where ") + c.trimmed()) + parteOrdem;

    try {
        Query1.close();
        Query1.sql().setText(teste);
        for (const Parametro& p : parametros_) {
            // Matching is by name: a copied parameter that the new text does not mention is
            // skipped.
            if (db::Param* q = Query1.findParam(p.nome)) {
                q->setValue(p.valor);
                q->setDataType(p.tipo);
            }
        }
        Query1.open();
        Query1.close();
    } catch (const std::exception& erro) {
        Query1.close();
        ui::MessageDlg(tr("Erro no filtro!") + u'\r' +
                           tr("Verifique se o CRITÉRIO DE SELEÇÃO não possui erros.") + u'\r' +
                           QString::fromUtf8(erro.what()),
                       ui::MsgDlgType::Error, ui::mbOK);
        // Leaves before the modal result is set, so a shown dialog is not closed as accepted and
        // the user can correct the criterion.
        ui::Abort();
    }
    setModalResult(ui::mrOk);
}

// The browse form's Filter command shows this dialog. The flag is what a module that links
// this library plainly names to keep the registration.
bool FiltroGlobal_Registrado = [] {
    setFiltroGlobalFactory([](QWidget* owner) -> std::unique_ptr<IFiltroGlobal> {
        // Each call builds a new dialog, and the returned pointer owns it. Destroying it that way
        // also takes it off its Qt parent, so owner does not delete it again.
        auto* dialogo = ui::Form::create<TF_FiltroGlobal>(owner);
        return std::unique_ptr<IFiltroGlobal>(dialogo);
    });
    return true;
}();
