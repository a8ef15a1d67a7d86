/*
 * Keeps form factories by name in a map built on first use, so registrations made during static
 * initialisation find it ready; a repeated name replaces the earlier factory.
 */
#include "session/FormRegistry.h"

#include <map>

namespace session {

namespace {

std::map<QString, FormFactory>& registry() {
    static std::map<QString, FormFactory> forms;
    return forms;
}

} // namespace

void registerForm(const QString& name, FormFactory factory) {
    registry()[name] = std::move(factory);
}

const FormFactory* findForm(const QString& name) {
    const auto& forms = registry();
    const auto it = forms.find(name);
    return it == forms.end() ? nullptr : &it->second;
}

} // namespace session
