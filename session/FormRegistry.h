#pragma once
// Module-wide forms that live in libraries above this one (the search dialogs created at
// load, the requisition browser opened by the entry point) are reached through factories
// those libraries register here, so that the module's lifetime code does not depend on
// them and picks up whatever the module is linked with.
//
// A library registers with TAVRO_REGISTER_FORM in one of its .cpp files; the registration
// runs before any ordinary static initialiser of the module, so the forms are known when
// the module's load step runs.

#include <QString>

#include <functional>

class QWidget;

namespace ui {
class Form;
}

namespace session {

struct FormFactory {
    // Creates the form (its create handler runs) owned by `owner` (null: the application
    // object) and points the library's module-wide reference at it.
    std::function<ui::Form*(QWidget* owner)> create;
    // Clears the module-wide reference (the module frees the form itself); may be empty.
    std::function<void()> forget;
};

void registerForm(const QString& name, FormFactory factory);
// The factory registered under `name`, or null.
const FormFactory* findForm(const QString& name);

} // namespace session

#define TAVRO_FORM_REGISTRAR_CAT2(a, b) a##b
#define TAVRO_FORM_REGISTRAR_CAT(a, b) TAVRO_FORM_REGISTRAR_CAT2(a, b)
// TAVRO_REGISTER_FORM("F_Requisicao_Material_Novo", createFn, forgetFn);
#define TAVRO_REGISTER_FORM(name, create, forget)                                                  \
    namespace {                                                                                    \
    struct TAVRO_FORM_REGISTRAR_CAT(FormRegistrar_, __LINE__) {                                    \
        TAVRO_FORM_REGISTRAR_CAT(FormRegistrar_, __LINE__)() {                                     \
            ::session::registerForm(QStringLiteral(name), ::session::FormFactory{create, forget}); \
        }                                                                                          \
    } TAVRO_FORM_REGISTRAR_CAT(formRegistrar_, __LINE__) __attribute__((init_priority(2000)));     \
    }
