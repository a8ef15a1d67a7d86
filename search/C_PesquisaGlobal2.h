#pragma once
// TF_PesquisaGlobal2: the search dialog that takes the caller's statement in Open and lets
// the user narrow it by a column of the result, an operator and a word (the commitment and
// stock-consultation material lookups). Returns the value of column ResultField of the
// chosen row, or Null when the user cancels.
//
// One instance, F_PesquisaGlobal2, is created when the module loads and shared by every
// caller; the word box, the operator and the case mode keep their choice between uses.

#include "search/ColumnSearchDialog.h"

class TF_PesquisaGlobal2 : public search::ColumnSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal2() override;

    ui::SpeedButton* B_Pesquisa;
    ui::MenuItem* Pesquisar2;

    // `SQL`: a complete SELECT needing no parameters (it may have its own ORDER BY);
    // `ResultField`: 1-based column returned; `DefaultField`, `DefaultOperator`: 1-based
    // entries preselected in the column and operator lists; `Style`: with or without the
    // word panel. Null after Cancel, Esc, closing or OK on an empty list.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style);

    void FormShow(QObject* Sender);
    void B_PesquisaClick(QObject* Sender);
    void Pesquisar2Click(QObject* Sender);

    void retranslateUi() override;
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
