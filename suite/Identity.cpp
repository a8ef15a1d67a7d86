#include "suite/Identity.h"

#include "suite/Schema.h"
#include "suite/Sqlite.h"

#include "platform/db/Types.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace suite {

namespace {

// The first bytes of every SQLite database file.
constexpr char kSqliteMagic[] = "SQLite format 3";

long long pragmaValue(sqlite3* db, const char* pragma) {
    Statement st(db, pragma);
    return st.step() ? st.integer(0) : 0;
}

// A file of an earlier release carries no identity; it is a suite database when it holds the
// suite's core tables.
bool holdsSuiteTables(sqlite3* db) {
    Statement st(db,
                 "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name IN "
                 "('TAVRO_MAT.MATERIAL', 'TAVRO_MAT.ESTOQUE', 'TAVRO_MAT.REQUISICAO', "
                 "'TAVRO_MAT.ITEM_REQUISICAO', 'TAVRO_MAT.MOVIMENTO_ESTOQUE', 'TAVRO.USUARIO')");
    return st.step() && st.integer(0) == 6;
}

std::string hex(long long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08llx", value & 0xffffffffLL);
    return text;
}

[[noreturn]] void refuse(const QString& path, const std::string& what) {
    throw SuiteError("\"" + path.toStdString() + "\" is not a suite database: " + what +
                     "; the file was left unchanged");
}

} // namespace

void stampIdentity(sqlite3* db) {
    const std::string sql = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                            "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
    exec(db, sql.c_str());
}

void guardFile(sqlite3* db, const QString& path, bool created) {
    // The header is read first, through the engine's own descriptor of the file: asking the
    // engine about a file that is no database would already be an error without saying what
    // the file is. The file is never opened beside the engine (a descriptor of it closed in
    // this process must not touch the engine's locks).
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr ||
        file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        throw SuiteError("cannot read \"" + path.toStdString() + "\"");
    if (size == 0) {
        if (created)
            return;
        refuse(path, "it is an empty file (0 bytes)");
    }
    char head[100] = {};
    if (size < static_cast<sqlite3_int64>(sizeof head) ||
        file->pMethods->xRead(file, head, sizeof head, 0) != SQLITE_OK ||
        std::memcmp(head, kSqliteMagic, sizeof kSqliteMagic) != 0)
        refuse(path, "it is not an SQLite database");

    long long application = 0;
    long long version = 0;
    bool suiteTables = false;
    try {
        application = pragmaValue(db, "PRAGMA application_id");
        version = pragmaValue(db, "PRAGMA user_version");
        suiteTables = application == 0 && holdsSuiteTables(db);
    } catch (const SuiteError& e) {
        // A file the engine cannot work with where it lies (a read-only folder, a full disk,
        // a damaged file) is no question of what the file is: say what stopped it.
        const int code = sqlite3_extended_errcode(db);
        switch (code & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_BUSY:
        case SQLITE_CORRUPT:
            throw db::DatabaseError("cannot open \"" + path.toStdString() + "\": " + e.what(),
                                    code);
        default:
            refuse(path, std::string("the engine cannot read it (") + e.what() + ")");
        }
    }
    if (application == 0 && version == 0 && suiteTables) {
        upgradeSchema(db, path.toStdString());
        return;
    }
    if (application != kApplicationId) {
        if (application != 0)
            refuse(path, "it is an SQLite database of another application (application id " +
                             hex(application) + ")");
        refuse(path, "it is an SQLite database without the suite's tables");
    }
    if (version > kSchemaVersion)
        throw SchemaVersionError(
            SchemaVersionError::Reason::Newer,
            "\"" + path.toStdString() + "\" is a suite database of schema version " +
                std::to_string(version) + ", newer than this program's (" +
                std::to_string(kSchemaVersion) +
                "): open it with a newer program; the file was left unchanged");
    if (version < kSchemaVersion)
        upgradeSchema(db, path.toStdString());
}

} // namespace suite
