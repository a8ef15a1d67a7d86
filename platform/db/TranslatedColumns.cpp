/*
 * Corrects the column name and type a driver read from the engine with what the translator knows,
 * and turns the translator's refusals into DatabaseError. Names and kinds are matched by position
 * when the translation lists every column, otherwise by name.
 */
#include "platform/db/TranslatedColumns.h"

#include <cctype>
#include <string>

namespace db {

namespace {

DataType typeFromKind(sql::ColumnKind kind) {
    switch (kind) {
    case sql::ColumnKind::Number:
        return DataType::Float;
    case sql::ColumnKind::Text:
        return DataType::String;
    case sql::ColumnKind::Date:
        return DataType::DateTime;
    case sql::ColumnKind::Blob:
        return DataType::Blob;
    case sql::ColumnKind::Unknown:
        break;
    }
    return DataType::Unknown;
}

} // namespace

void applyTranslatedColumn(ColumnInfo& info, const sql::EngineStatement& es, std::size_t column,
                           std::size_t count, const char* engineName) {
    // A list whose length differs from count cannot be matched by position, so it is ignored;
    // kinds count only when the names fit too.
    const bool named = es.resultNames.size() == count;
    const bool kinded = named && es.resultKinds.size() == count;
    sql::ColumnKind kind = sql::ColumnKind::Unknown;
    if (named) {
        info.name = QString::fromStdString(es.resultNames[column]);
        if (kinded)
            kind = es.resultKinds[column];
    } else {
        // Behind a `*` the translator knows the columns by their Oracle names only:
        // an unquoted column name is its upper case.
        const std::string engine = engineName;
        std::string upper = engine;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // The exact spelling goes first, so a mixed-case quoted name wins over its upper case. An
        // engine name "qty" with only "QTY" known becomes "QTY"; with no hit the engine's name and
        // type stay.
        auto hit = es.kindsByName.find(engine);
        if (hit == es.kindsByName.end())
            hit = es.kindsByName.find(upper);
        info.name = QString::fromStdString(hit != es.kindsByName.end() ? hit->first : engine);
        if (hit != es.kindsByName.end())
            kind = hit->second;
    }
    const DataType t = typeFromKind(kind);
    // Number maps to Float, but a column the driver already found to be Integer keeps that
    // narrower type.
    if (t != DataType::Unknown && !(t == DataType::Float && info.type == DataType::Integer))
        info.type = t;
}

std::shared_ptr<const sql::Translation> translateStatement(sql::Translator& translator,
                                                           const QString& statement) {
    try {
        return translator.translate(statement.toStdString());
    } catch (const sql::SqlError& e) {
        throw DatabaseError(std::string(e.what()));
    }
}

} // namespace db
