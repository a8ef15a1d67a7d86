#pragma once
// The caller's value for a placeholder of a translated statement: the translation names its
// placeholders in upper case, the caller names its parameters as the statement text wrote
// them. One rule for every driver; it runs for every placeholder of every execution, so it
// compares in place, without a converted or upper-cased copy of either name.

#include "platform/db/Types.h"

#include <string>

namespace db {

// The parameter of `params` named `name` (case ignored), or nullptr.
const BoundParam* findBoundParam(const BoundParams& params, const std::string& name);

} // namespace db
