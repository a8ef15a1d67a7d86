/*
 * Specialises the shared column search dialog with an optional first ordering, hidden ROWID
 * columns and automatic acceptance of a lone match. Open turns the ordering column into a clause
 * and passes everything to the base class, while the three protected overrides adjust the column
 * list, the grid and the outcome of a search. ROWID stays in the query result, so it can still be
 * the returned column.
 */
#include "search/C_PesquisaGlobal5.h"

#include "platform/ui/Application.h"
#include "search/SearchDialogs.h"
#include "session/FormRegistry.h"

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

// Ignores case, so rowid and RowId count as well.
bool ehRowid(const QString& nome) {
    return nome.toUpper() == QLatin1String("ROWID");
}

} // namespace

// The default operator is a position in this list, and the order is not that of
// TF_PesquisaGlobal2: here 1 is "Iniciado" and "Contendo" is 3.
TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner)
    : search::ColumnSearchDialog(owner,
                                 {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                                  QStringLiteral("Contendo"), QStringLiteral("="),
                                  QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                                  QStringLiteral(">="), QStringLiteral("<>")}) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));

    B_Localiza = search::botaoBarra(ToolBar1, "B_Localiza");
    // The word box starts empty, and Word_SearchChange enables the button once there is text.
    B_Localiza->setEnabled(false);
    botaoBusca_ = B_Localiza;

    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), {}, QStringLiteral("Enter"));
    ui::setPopupMenu(Word_Search, PopupMenu2);

    B_Localiza->onClick = [this](QObject* s) { B_LocalizaClick(s); };
    Localizar1->onClick = [this](QObject* s) { Localizar1Click(s); };
    Word_Search->onChange = [this](QObject* s) { Word_SearchChange(s); };
    QObject::connect(Word_Search, &QLineEdit::textChanged, this,
                     [this] { Word_SearchChange(Word_Search); });
    onShow = [this](QObject* s) { FormShow(s); };
    TF_PesquisaGlobal5::retranslateUi();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() {
    if (F_PesquisaGlobal5 == this)
        F_PesquisaGlobal5 = nullptr;
}

void TF_PesquisaGlobal5::retranslateUi() {
    search::ColumnSearchDialog::retranslateUi();
    B_Localiza->setCaption(tr("&Localizar"));
    B_Localiza->setHint(tr("Localiza um registro"));
    Pesquisar1->setCaption(tr("&Localizar"));
    Localizar1->setCaption(tr("Localizar"));
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString& OrderField) {
    // A blank name gives no clause at all; otherwise the trimmed name goes through identificador
    // before it enters the SQL.
    const QString ordem =
        OrderField.trimmed().isEmpty()
            ? QString()
            : QStringLiteral("ORDER BY ") + search::identificador(OrderField.trimmed());
    return abre(SQL, ResultField, DefaultField, DefaultOperator, Style, ordem);
}

void TF_PesquisaGlobal5::ajustaColunas() {
    // The stored item data holds the column name, so the test does not depend on the displayed
    // text. At most one entry is removed, and the loop ends there.
    for (int i = ComboBox1->count() - 1; i >= 0; --i) {
        if (ehRowid(ComboBox1->itemData(i).toString())) {
            ComboBox1->removeItem(i);
            break;
        }
    }
}

void TF_PesquisaGlobal5::depoisDeAbrir() {
    bool mudou = false;
    for (const db::Field* f : Query.fields()) {
        if (!ehRowid(f->name()))
            continue;
        // Only a visible column counts as a change, so the grid is not told to refresh when
        // nothing was hidden.
        if (ui::GridColumn* c = DBGrid1->columnByField(f->name()); c && c->visible) {
            c->visible = false;
            mudou = true;
        }
    }
    if (mudou)
        DBGrid1->columnsChanged();
}

void TF_PesquisaGlobal5::depoisDaBusca() {
    if (!Query.active() || Query.isEmpty())
        return;
    // Finds out whether there is one row without counting them all: after first and next, a single
    // row is already at the end, while with two the cursor stands on the second. The cursor must
    // return to the first row, because that is the one OK accepts.
    Query.first();
    Query.next();
    const bool unica = Query.eof();
    Query.first();
    // A lone match is what the user was looking for.
    if (unica)
        B_OK->click();
}

void TF_PesquisaGlobal5::FormShow(QObject*) {
    // Selecting the old word lets the user type over it.
    if (Tag == 1) {
        setActiveControl(Word_Search);
        Word_Search->selectAll();
    } else {
        setActiveControl(DBGrid1);
    }
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject*) {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*) {
    pesquisa();
}

void TF_PesquisaGlobal5::Localizar1Click(QObject*) {
    B_Localiza->click();
    // Enter in the word box searches and then moves to the list; a lone match has been accepted by
    // then.
    setActiveControl(DBGrid1);
}

TAVRO_REGISTER_FORM(
    "F_PesquisaGlobal5",
    [](QWidget* owner) -> ui::Form* {
        F_PesquisaGlobal5 = ui::Form::create<TF_PesquisaGlobal5>(owner);
        return F_PesquisaGlobal5;
    },
    [] { F_PesquisaGlobal5 = nullptr; })
