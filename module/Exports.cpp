// The library's face to the host: three C entry points, and the load and unload steps that
// run when the host opens and closes the library.

#include "module/ModuleLifetime.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#define TAVRO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Why loading failed, so that the first entry point can say it instead of running on a
// module that is not there.
std::string loadFailure;

void unloadModule() {
    try {
        module::unload();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "saida_materiais: %s\n", e.what());
    }
}

struct Loader {
    Loader() {
        try {
            module::load();
            // Registered after the application object exists, so this runs before the
            // application object is destroyed when the library is unloaded.
            std::atexit(unloadModule);
        } catch (const std::exception& e) {
            loadFailure = e.what();
            std::fprintf(stderr, "saida_materiais: %s\n", e.what());
        }
    }
} loader;

void requireLoaded() {
    if (module::state() != module::State::NotLoaded)
        return;
    if (!loadFailure.empty())
        throw std::runtime_error(loadFailure);
    // The loader may keep a library mapped after the host closed it; opening it again then
    // runs no load step, so the first entry point does it.
    module::load();
    std::atexit(unloadModule);
}

} // namespace

// Each entry point ends normally whatever happens inside: an error is told to the storekeeper
// here (module::reportFailure), never thrown across into the host.
TAVRO_EXPORT void DBSync(void* /*ignored*/, void* hDBIDb, void* /*ignored*/) {
    try {
        requireLoaded();
        module::dbSync(hDBIDb);
    } catch (...) {
        module::reportFailure(std::current_exception());
    }
}

TAVRO_EXPORT void executa_requisicao_manual(void* /*ignored*/, unsigned char modal) {
    try {
        requireLoaded();
        module::executaRequisicaoManual(modal != 0);
    } catch (...) {
        module::reportFailure(std::current_exception());
    }
}

TAVRO_EXPORT void LibExit() {
    try {
        requireLoaded();
        module::libExit();
    } catch (...) {
        module::reportFailure(std::current_exception());
    }
}
