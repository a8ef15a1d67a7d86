#include "module/ModuleLifetime.h"

#include "platform/db/Connection.h"
#include "platform/db/DisplayFormat.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "session/FormRegistry.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_Erro.h"
#include "session/U_Funcoes_Banco.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace module {

namespace {

State current = State::NotLoaded;

// The search dialogs shared by every form, created at load in this order when their
// library is linked into the module.
const char* const kSharedSearchForms[] = {"F_PesquisaGlobal", "F_PesquisaGlobal2",
                                          "F_PesquisaGlobal5", "F_PesquisaGlobal5Report"};
// Those freed by LibExit; the report search dialog goes with the application object.
const char* const kFreedAtExit[] = {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5"};

struct SharedForm {
    QString name;
    QPointer<ui::Form> form;
};
// The unload step runs from the exit handlers, possibly after the statics of this file are
// destroyed; so the module's forms live on the heap behind a plain pointer, which has nothing
// to destroy, and the unload step frees them itself.
struct ModuleForms {
    std::vector<SharedForm> shared;
    QPointer<ui::Form> browser;
};
ModuleForms* moduleFormsHeld = nullptr;
ModuleForms& moduleForms() {
    if (!moduleFormsHeld)
        moduleFormsHeld = new ModuleForms;
    return *moduleFormsHeld;
}

const char* const kBrowser = "F_Requisicao_Material_Novo";

void requireState(bool ok, const char* what) {
    if (!ok)
        throw std::logic_error(what);
}

void requireUsable() {
    requireState(current != State::NotLoaded,
                 "O módulo Saída de Materiais não foi carregado corretamente");
    requireState(current != State::Finished,
                 "O módulo Saída de Materiais já foi finalizado (LibExit)");
}

void freeForm(ui::Form* form) {
    if (form)
        form->free();
}

} // namespace

State state() {
    return current;
}

ui::Form* requisitionBrowser() {
    return moduleForms().browser.data();
}

bool relogioConfere(const QDateTime& servidor, const QDateTime& local) {
    const double diferenca = static_cast<double>(local.msecsTo(servidor)) / 86400000.0;
    return !(diferenca > 0.125 || diferenca < -0.125);
}

void load() {
    requireState(current == State::NotLoaded || current == State::Finished,
                 "O módulo Saída de Materiais já está carregado");
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("O módulo Saída de Materiais precisa de uma aplicação Qt com "
                                 "interface gráfica já criada pelo hospedeiro");
    ui::Application& app = ui::app();

    moduleForms().shared.clear();
    for (const char* name : kSharedSearchForms)
        if (const auto* factory = session::findForm(QString::fromLatin1(name)))
            moduleForms().shared.push_back({QString::fromLatin1(name), factory->create(nullptr)});

    F_Erro = ui::Form::create<TF_Erro>(nullptr);
    DataModule_Library = new TDataModule_Library(&app, [&app](const std::exception&) {
        app.handleException(nullptr, std::current_exception());
    });

    db::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    current = State::Loaded;
}

void dbSync(void* hostConnection) {
    requireUsable();
    auto* connection = static_cast<db::Connection*>(hostConnection);
    if (!connection)
        throw db::DatabaseError(
            std::string("DBSync: o hospedeiro não entregou uma conexão aberta (identificador "
                        "nulo)"));

    ui::Application& app = ui::app();
    app.ownerWindow();
    app.setOnException([](QObject* sender, const std::exception& e) {
        if (F_Erro)
            F_Erro->Translate(sender, e);
        else
            ui::MessageDlg(QString::fromUtf8(e.what()), ui::MsgDlgType::Error, ui::mbOK);
    });

    db::Database& database = *DataModule_Library->Database1;
    database.closeDataSets();
    database.close();
    database.adopt(connection);

    const QString parametros = LeParametrosSessao();

    database.drop();
    database.setParamsText(parametros);
    database.adopt(connection);

    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(
        lang::LangDispatcher::languageFromText(database.param(QStringLiteral("LANGUAGE"))));
    current = State::Synchronised;
}

void executaRequisicaoManual(bool modal) {
    requireUsable();
    const auto* factory = session::findForm(QString::fromLatin1(kBrowser));
    if (!factory) {
        ui::MessageDlg(QCoreApplication::translate(
                           "saida_materiais",
                           "A janela \"Saída de Materiais\" não faz parte desta instalação do "
                           "módulo."),
                       ui::MsgDlgType::Error, ui::mbOK);
        return;
    }

    ui::Form* form = factory->create(nullptr);
    moduleForms().browser = form;
    if (!modal) {
        form->show();
        return;
    }

    try {
        if (relogioConfere(GetDataServidor(), QDateTime::currentDateTime()))
            form->showModal();
        else
            ui::MessageDlg(QCoreApplication::translate(
                               "saida_materiais",
                               "Data/hora do servidor é muito diferente do computador local."),
                           ui::MsgDlgType::Warning, ui::mbOK);
    } catch (...) {
        freeForm(moduleForms().browser.data());
        if (factory->forget)
            factory->forget();
        throw;
    }
    // The browser of a modal call ends with it; its library's reference must not outlive it.
    freeForm(moduleForms().browser.data());
    if (factory->forget)
        factory->forget();
}

void libExit() {
    requireUsable();
    for (const char* name : kFreedAtExit) {
        for (auto& shared : moduleForms().shared) {
            if (shared.name != QLatin1String(name))
                continue;
            if (const auto* factory = session::findForm(shared.name); factory && factory->forget)
                factory->forget();
            ui::Form* form = shared.form.data();
            shared.form = nullptr;
            freeForm(form);
        }
    }
    if (F_Erro) {
        TF_Erro* form = F_Erro;
        F_Erro = nullptr;
        form->free();
    }
    if (DataModule_Library) {
        TDataModule_Library* dm = DataModule_Library;
        DataModule_Library = nullptr;
        delete dm;
    }
    // Errors after this point have no message window to go to.
    ui::app().setOnException({});
    current = State::Finished;
}

void reportFailure(const std::exception_ptr& error) noexcept {
    try {
        std::string text = "erro desconhecido";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {
        }
        std::fprintf(stderr, "saida_materiais: %s\n", text.c_str());
        // Without the host's QApplication (or before load) nothing can be shown.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
            current == State::NotLoaded)
            return;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception&) {
            ui::app().handleException(nullptr, std::current_exception());
        } catch (...) {
            ui::app().handleException(nullptr, std::make_exception_ptr(std::runtime_error(text)));
        }
    } catch (...) {
        // Nothing is left to tell it with.
    }
}

void unload() {
    // At process exit the host's QApplication may already be gone; then nothing can be
    // shown any more and the forms go with the process.
    if (!QCoreApplication::instance())
        return;
    if (current != State::Finished && current != State::NotLoaded)
        libExit();
    for (auto& shared : moduleForms().shared)
        freeForm(shared.form.data());
    delete moduleFormsHeld;
    moduleFormsHeld = nullptr;
    // Freeing one form may free others it owns (the editor its item editor): each is
    // watched, so that none is freed twice.
    QList<QPointer<ui::Form>> remaining;
    for (ui::Form* form : ui::app().forms())
        remaining.append(form);
    for (const QPointer<ui::Form>& form : remaining)
        freeForm(form.data());
    // The application object and its owner window are the module's own: nothing of the
    // module may outlive it in the host's QApplication.
    delete ui::app().ownerWindow();
    delete &ui::app();
    current = State::NotLoaded;
}

} // namespace module
