#pragma once
// What the golden tests need of a fixture database, whatever the engine under it: run a
// module statement through the translator, read its rows as text, and the catalogue.

#include "platform/sql/Translator.h"

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sqltest {

// A bound value: NULL, a number or a text.
using Value = std::variant<std::monostate, double, std::string>;

struct Table {
    std::string name;                                         // "SCHEMA.NAME"
    std::vector<std::pair<std::string, std::string>> columns; // name, Oracle type
    std::vector<std::vector<Value>> rows;
};

class EngineFixture {
public:
    virtual ~EngineFixture() = default;
    virtual sql::Catalogue& catalogue() = 0;
    // Translates and runs every engine statement; returns the rows of the last one as
    // "a|b|c" texts, NULL written as "~", numbers as %.15g prints them, dates as
    // "YYYY-MM-DD HH:MM:SS".
    virtual std::vector<std::string> run(const std::string& statement,
                                         const std::map<std::string, Value>& binds = {}) = 0;
    virtual std::shared_ptr<const sql::Translation> translate(const std::string& statement) = 0;
    // Column names the engine reported for the last statement run.
    virtual const std::vector<std::string>& lastColumns() const = 0;
    // Arguments each call of the SET ROLE routine received ("role/password").
    virtual std::vector<std::string> roleCalls() = 0;
    virtual long long lastChanges() const = 0;
};

} // namespace sqltest
