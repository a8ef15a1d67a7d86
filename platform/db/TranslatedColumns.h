#pragma once
// What the translator knows of a statement's result columns, applied to what a driver read
// from the engine: the Oracle name of each column and its type where the engine's own
// declaration says less. One rule for every driver, so a query's fields are the same
// whichever engine ran it.

#include "platform/db/Types.h"
#include "platform/sql/Translator.h"

#include <QString>

#include <cstddef>
#include <memory>

namespace db {

// `column` of `count` columns; `engineName` is the name the engine gave the column.
void applyTranslatedColumn(ColumnInfo& info, const sql::EngineStatement& es, std::size_t column,
                           std::size_t count, const char* engineName);

// The translation of a statement a driver was given; one the translator refuses is raised as
// the driver's DatabaseError, with the translator's text.
std::shared_ptr<const sql::Translation> translateStatement(sql::Translator& translator,
                                                           const QString& statement);

} // namespace db
