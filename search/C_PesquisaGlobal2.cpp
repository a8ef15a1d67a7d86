/*
 * Adds a search button, an Enter shortcut and the choice of focus to the shared column search
 * dialog. Open passes the caller's statement and defaults to the base class, without an extra
 * ordering; a click on the button, or Enter in the panel, runs the base class's search.
 */
#include "search/C_PesquisaGlobal2.h"

#include "platform/ui/Application.h"
#include "search/SearchDialogs.h"
#include "session/FormRegistry.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

// Callers choose the default operator by its position in this list: 1 is "Contendo" and 9 is "<>".
// A change of order would change what their numbers select.
TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner)
    : search::ColumnSearchDialog(owner,
                                 {QStringLiteral("Contendo"), QStringLiteral("Iniciado"),
                                  QStringLiteral("Finalizado"), QStringLiteral("="),
                                  QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                                  QStringLiteral(">="), QStringLiteral("<>")}) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setKeyPreview(true);

    B_Pesquisa = new ui::SpeedButton(Panel1, QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setGeometry(542, 20, 100, 28);
    ui::setFontBold(B_Pesquisa);
    ui::setFontColor(B_Pesquisa, search::kAzulMarinho);
    // The base class gets its search button through this pointer.
    botaoBusca_ = B_Pesquisa;

    Pesquisar2 = PopupMenu2->addItem(QStringLiteral("Pesquisar2"), {}, QStringLiteral("Enter"));
    ui::setPopupMenu(Panel1, PopupMenu2);

    B_Pesquisa->onClick = [this](QObject* s) { B_PesquisaClick(s); };
    Pesquisar2->onClick = [this](QObject* s) { Pesquisar2Click(s); };
    onShow = [this](QObject* s) { FormShow(s); };
    // A virtual call from the base constructor cannot reach this override, so it is called here,
    // once its own controls exist.
    TF_PesquisaGlobal2::retranslateUi();
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() {
    if (F_PesquisaGlobal2 == this)
        F_PesquisaGlobal2 = nullptr;
}

void TF_PesquisaGlobal2::retranslateUi() {
    search::ColumnSearchDialog::retranslateUi();
    B_Pesquisa->setCaption(tr("&Pesquisar"));
    Pesquisar1->setCaption(tr("&Pesquisar"));
    Pesquisar2->setCaption(tr("&Localizar"));
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style) {
    return abre(SQL, ResultField, DefaultField, DefaultOperator, Style, QString());
}

void TF_PesquisaGlobal2::FormShow(QObject*) {
    // isVisibleTo asks whether the box would be visible once the form is, which also holds while
    // the form is still being shown. A hidden or disabled box leaves the focus to the list.
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        setActiveControl(Word_Search);
    else
        setActiveControl(DBGrid1);
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*) {
    pesquisa();
}

void TF_PesquisaGlobal2::Pesquisar2Click(QObject*) {
    B_Pesquisa->click();
    // With the focus in the list, the user can go straight on to choosing a row.
    setActiveControl(DBGrid1);
}

TAVRO_REGISTER_FORM(
    "F_PesquisaGlobal2",
    [](QWidget* owner) -> ui::Form* {
        F_PesquisaGlobal2 = ui::Form::create<TF_PesquisaGlobal2>(owner);
        return F_PesquisaGlobal2;
    },
    [] { F_PesquisaGlobal2 = nullptr; })
