// Another SQLite program on the machine: SQLite's own "unix" VFS with its classic POSIX locks,
// none of the data layer. It adds a row, checkpoints as far as it can and closes (when it
// takes itself for the last user, closing removes the WAL and the index).
// Usage: db_plain_sqlite_writer PATH WRITER_ID. Exit status 0 when the row committed.

#include <sqlite3.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PATH WRITER_ID\n", argv[0]);
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK) {
        std::fprintf(stderr, "plain writer: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    sqlite3_busy_timeout(db, 30000);
    const std::string sql = "BEGIN IMMEDIATE; INSERT INTO registro (writer, seq) VALUES (" +
                            std::string(argv[2]) +
                            ", 1); UPDATE counter SET total = total + 1 WHERE id = 1; COMMIT; "
                            "PRAGMA wal_checkpoint(TRUNCATE);";
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "plain writer: %s\n", error != nullptr ? error : "?");
        sqlite3_free(error);
        sqlite3_close(db);
        return 1;
    }
    return sqlite3_close(db) == SQLITE_OK ? 0 : 1;
}
