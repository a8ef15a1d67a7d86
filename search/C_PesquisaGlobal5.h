#pragma once
// TF_PesquisaGlobal5: as TF_PesquisaGlobal2 (the caller's statement, narrowed by column,
// operator and word), plus an initial ordering column, a ROWID column kept out of sight,
// and a search that finds exactly one row accepting it at once (the service-order and
// production-order lookups).
//
// One instance, F_PesquisaGlobal5, is created when the module loads and shared by every
// caller.

#include "search/ColumnSearchDialog.h"

class TF_PesquisaGlobal5 : public search::ColumnSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal5() override;

    ui::SpeedButton* B_Localiza;
    ui::MenuItem* Localizar1;

    // As TF_PesquisaGlobal2::Open; `OrderField` names a result column to order by at first,
    // or is empty.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString& OrderField);

    void FormShow(QObject* Sender);
    void B_LocalizaClick(QObject* Sender);
    void Localizar1Click(QObject* Sender);
    void Word_SearchChange(QObject* Sender);

    void retranslateUi() override;

protected:
    void ajustaColunas() override;
    void depoisDeAbrir() override;
    void depoisDaBusca() override;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
