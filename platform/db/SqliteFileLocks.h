#pragma once
// The file locks of the embedded engine. SQLite's own Unix layer locks with POSIX advisory
// locks, which belong to the process: closing ANY descriptor of a file in the process (a file
// dialog sniffing types, a MIME look-up, a plug-in, a header check) drops every one of them,
// and another program then takes itself for the last user of the file, checkpoints and
// deletes the WAL and the shared-memory index that this process is still writing into.
//
// The engine here goes through a VFS of ours over SQLite's "unix" one: reads and writes are
// the unix VFS's own, but the locks on the database file and on its "-shm" index are Linux
// open-file-description locks (F_OFD_SETLK) on descriptors of the VFS's own. They are owned
// by that descriptor, not by the process, so no other close in the process touches them; and
// they conflict with the classic POSIX locks of every other SQLite program on the machine,
// so those programs still see this one's locks and honour them. Each connection locks as a
// process of its own would, so two connections of one process exclude each other as two
// processes do.
//
// The VFS also refuses to start a write into a WAL or an index file that is no longer the one
// the file's name leads to (a program that ignores locks deleted it): the write fails with
// SQLITE_IOERR and `filesMoved` says why, and closing that connection never checkpoints the
// stale WAL into the file.

#include "platform/db/Hooks.h"

struct sqlite3;

namespace db {

class DatabaseError;

// The VFS's name; registered, as the process's default VFS, by `useFileLocks`.
inline constexpr const char* kFileLocksVfs = "tavro-ofd";

// Registers the VFS once per process and makes it the default, so every connection the
// process opens on a file, the suite's own included, locks this way. The VFS lives in the
// data layer's shared library of process-wide state (libtavro_db_hooks.so): one copy in the
// process, whatever shared objects carry the rest of the data layer.
// Returns the name to pass to sqlite3_open_v2.
TAVRO_DB_HOOKS_API const char* useFileLocks();

// The engine's code of a write refused because the WAL, the index or the database file lost
// its name under the connection (an extended code of SQLITE_IOERR no engine version uses).
inline constexpr int kFilesMovedCode = 10 | (200 << 8);

// What an error says about the database file itself, for messages that tell the storekeeper
// what happened and what to do. None for PostgreSQL's errors and for every other error.
enum class FileFault {
    None,
    DiskFull,   // no space left: nothing of the operation was written; free space, try again
    ReadOnly,   // the file or its folder cannot be written
    Damaged,    // the file is damaged: nothing is written into it
    FilesMoved, // another program removed the WAL or index: close and open again
    CannotOpen, // the file or the files beside it cannot be opened or created
    DiskError,  // the disk failed to read or write
};
FileFault fileFault(const DatabaseError& error);

// True when the WAL or the index of the main database of `db` was removed or replaced under
// the connection; such a connection writes nothing more and must be closed.
TAVRO_DB_HOOKS_API bool filesMoved(sqlite3* db);

// Marks the main database file of `db` damaged (the engine reported it malformed): from now
// on no connection of this process starts a write into it; reading goes on.
TAVRO_DB_HOOKS_API void markDamaged(sqlite3* db);

// Holds back every write of this process into the main database file of `db` (a check of
// its pages runs meanwhile): a connection starting a write transaction waits until
// `releaseWrites` is called as many times as `holdWrites` was, and then writes, or is
// refused as damaged when the check marked the file so. Reading goes on. False when the file
// is not one of this VFS's (nothing is held).
TAVRO_DB_HOOKS_API bool holdWrites(sqlite3* db);
TAVRO_DB_HOOKS_API void releaseWrites(sqlite3* db);

} // namespace db
