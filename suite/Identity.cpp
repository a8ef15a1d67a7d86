#include "suite/Identity.h"

#include "suite/Schema.h"
#include "suite/Sqlite.h"

#include <QFile>

#include <cstdio>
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
    // The header is read from the file itself first: asking the engine about a file that is
    // no database would already be an error without saying what the file is.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SuiteError("cannot read \"" + path.toStdString() +
                         "\": " + file.errorString().toStdString());
    const QByteArray head = file.read(100);
    file.close();
    if (head.isEmpty()) {
        if (created)
            return;
        refuse(path, "it is an empty file (0 bytes)");
    }
    if (head.size() < 100 || !head.startsWith(QByteArray(kSqliteMagic, sizeof kSqliteMagic)))
        refuse(path, "it is not an SQLite database");

    long long application = 0;
    long long version = 0;
    bool suiteTables = false;
    try {
        application = pragmaValue(db, "PRAGMA application_id");
        version = pragmaValue(db, "PRAGMA user_version");
        suiteTables = application == 0 && holdsSuiteTables(db);
    } catch (const SuiteError& e) {
        refuse(path, std::string("the engine cannot read it (") + e.what() + ")");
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
        throw SuiteError("\"" + path.toStdString() + "\" is a suite database of schema version " +
                         std::to_string(version) + ", newer than this program's (" +
                         std::to_string(kSchemaVersion) +
                         "): open it with a newer program; the file was left unchanged");
    if (version < kSchemaVersion)
        upgradeSchema(db, path.toStdString());
}

} // namespace suite
