#pragma once
// The module's life between the host's load and unload: the module-wide objects created at
// load, the session hand-over (DBSync), opening the requisition browser and the orderly
// release before the library goes away. The exported entry points call these.

#include <QDateTime>
#include <QString>

#include <exception>

namespace ui {
class Form;
}

namespace module {

enum class State { NotLoaded, Loaded, Synchronised, Finished };
State state();

// Creates the module-wide forms (the search dialogs that are linked in, then F_Erro) and
// the data module, and sets the short date format. Needs a running QApplication. Raises
// when the module is already loaded.
void load();

// Adopts the host's open connection (a db::Connection*), reads and consumes the session
// parameters and selects the language. Raises for a null handle or before load().
void dbSync(void* hostConnection);

// Opens the requisition browser, modally (after the clock check) or modelessly.
void executaRequisicaoManual(bool modal);

// Frees the shared forms and the data module. Entry points raise afterwards.
void libExit();

// Destroys whatever the application object still owns (modeless browsers, forms left after
// LibExit); runs when the library is unloaded.
void unload();

// Tells the storekeeper about an error that reached an entry point: through the module's
// exception handler once DBSync has set it (F_Erro), else as an error message; always on
// standard error too. No exception crosses into the host: its type and text live in this
// library, which the host may unload before it looks at them. Never raises.
void reportFailure(const std::exception_ptr& error) noexcept;

// The browser opened by the latest call of executaRequisicaoManual while it lives.
ui::Form* requisitionBrowser();

// Whether the server clock may be trusted for document dates: it must be within 0.125 day
// (3 hours) of the local clock either way; exactly 0.125 passes.
bool relogioConfere(const QDateTime& servidor, const QDateTime& local);

} // namespace module
