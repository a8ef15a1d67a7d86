#pragma once
// One emitter per engine turns a rewritten tree into engine text. Emitters choose spelling
// only; every Oracle meaning was settled by the rewrites.

#include "platform/sql/Ast.h"
#include "platform/sql/Rewriter.h"

#include <string_view>

namespace sql {

// Emits a rewritten statement for SQLite: one engine statement, or several for a block.
std::vector<EngineStatement> emitSqlite(const ast::Statement& statement, RewriteResult result,
                                        const Catalogue& catalogue, std::string_view text);

// The same for PostgreSQL (placeholders $1, $2, ...; the functions of PgFunctions.h).
std::vector<EngineStatement> emitPostgres(const ast::Statement& statement, RewriteResult result,
                                          const Catalogue& catalogue, std::string_view text);

} // namespace sql
