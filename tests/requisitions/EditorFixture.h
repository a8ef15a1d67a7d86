#pragma once
// The requisition editor opened from a live browser on the demo database: a new
// requisition or an existing one, with the scripted action run while the editor is shown.

#include "requisitions/U_Item_Requisicao_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo.h"
#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal5.h"
#include "tests/requisitions/RequisitionFixture.h"

#include "platform/ui/Application.h"

#include <QDate>

#include <functional>

namespace reqtest {

class Editor : public DemoDatabase {
protected:
    using Acao = std::function<void(TF_Requisicao_Material_Novo_Detalhe&)>;

    // The shared search dialogs, as the module creates them when it is loaded.
    void SetUp() override {
        DemoDatabase::SetUp();
        F_PesquisaGlobal = ui::Form::create<TF_PesquisaGlobal>(nullptr);
        F_PesquisaGlobal5 = ui::Form::create<TF_PesquisaGlobal5>(nullptr);
    }
    void TearDown() override {
        if (browser)
            browser->free();
        browser = nullptr;
        for (ui::Form* f :
             {static_cast<ui::Form*>(F_PesquisaGlobal), static_cast<ui::Form*>(F_PesquisaGlobal5)})
            if (f)
                f->free();
        F_PesquisaGlobal = nullptr;
        F_PesquisaGlobal5 = nullptr;
        uitest::settle();
    }

    TF_Requisicao_Material_Novo* abreBrowser() {
        if (browser)
            browser->free();
        browser = ui::Form::create<TF_Requisicao_Material_Novo>(nullptr);
        uitest::showActive(browser);
        // Served and not served alike, so that a saved requisition is listed.
        browser->CheckBox1->setChecked(true);
        browser->CheckBox2->setChecked(true);
        browser->b_executa->click();
        return browser;
    }

    // Runs `acao` on the editor opened for a new requisition; `aninhados` scripts the forms
    // shown from inside it (the item editor), which follow the editor in `modal`.
    void novo(const Acao& acao, const std::function<void()>& aninhados = {}) {
        if (!browser)
            abreBrowser();
        modal.then(QStringLiteral("F_Requisicao_Material_Novo_Detalhe"), [&](ui::Form& f) {
            acao(static_cast<TF_Requisicao_Material_Novo_Detalhe&>(f));
        });
        if (aninhados)
            aninhados();
        uitest::click(browser->B_Novo);
    }

    // Runs `acao` on the editor opened for requisition `numero` of the list.
    void altera(int numero, const Acao& acao, const std::function<void()>& aninhados = {}) {
        if (!browser)
            abreBrowser();
        db::Query& r = browser->Q_Requisicao;
        bool achou = false;
        for (r.first(); !r.eof() && !achou; r.next())
            if (r.fieldByName(QStringLiteral("NUMERO_REQUISICAO")).asInteger() == numero) {
                achou = true;
                break;
            }
        ASSERT_TRUE(achou) << numero;
        modal.then(QStringLiteral("F_Requisicao_Material_Novo_Detalhe"), [&](ui::Form& f) {
            acao(static_cast<TF_Requisicao_Material_Novo_Detalhe&>(f));
        });
        if (aninhados)
            aninhados();
        uitest::click(browser->B_Altera);
    }

    // Types `texto` into `campo` (replacing what it shows) and leaves it with Tab, so that
    // its exit step runs.
    static void preenche(QWidget* campo, const QString& texto) {
        campo->setFocus();
        if (auto* e = dynamic_cast<QLineEdit*>(campo))
            e->selectAll();
        if (texto.isEmpty())
            uitest::pressKey(Qt::Key_Delete);
        else
            uitest::typeText(texto);
        uitest::pressKey(Qt::Key_Tab);
    }

    // Leaves without saving whatever the editor holds.
    static void descarta(TF_Requisicao_Material_Novo_Detalhe& ed) {
        if (ed.MainTable && ed.MainTable->state() != db::DatasetState::Browse)
            ed.MainTable->cancel();
        ed.MainTable->cancelUpdates();
        ed.close();
    }

    QVariant cabecalho(TF_Requisicao_Material_Novo_Detalhe& ed, const char* campo) {
        return ed.MainTable->fieldByName(QString::fromLatin1(campo)).value();
    }

    int ano() const { return QDate::currentDate().year(); }

    TF_Requisicao_Material_Novo* browser = nullptr;
    uitest::ModalScript modal;
};

} // namespace reqtest
