#pragma once
// Recursive-descent parser for the statements the module sends. One statement per call:
// anything after it (a second statement included) is an error. Nesting is bounded, so hostile
// input ends in an SqlError, never in a stack overflow.

#include "platform/sql/Ast.h"

#include <string_view>

namespace sql {

ast::StatementPtr parseStatement(std::string_view text);

// The same error wording for every stage: position (1-based) and the token as written.
[[noreturn]] void raiseAt(std::string_view text, std::size_t offset, const std::string& what);

} // namespace sql
