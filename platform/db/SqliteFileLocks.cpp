#include "platform/db/SqliteFileLocks.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// The lock bytes of SQLite's file format: every SQLite program on the machine locks these, so
// ours conflict with theirs.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;
// The lock bytes of the shared-memory index: eight lock slots after the header, then the
// "dead man switch" every connection holds shared while it has the index open.
constexpr off_t kShmBase = static_cast<off_t>(22 + SQLITE_SHM_NLOCK) * 4;
constexpr off_t kShmDms = kShmBase + SQLITE_SHM_NLOCK;
constexpr off_t kOsPage = 4096;
// The WAL's write and checkpoint slots: holding either exclusively leads to writing.
constexpr int kWalCheckpointSlot = 1;
// A file control of ours: reports whether the files moved (see filesMoved).
constexpr int kFcntlFilesMoved = 0x54415652;

// Sets or clears an open-file-description lock without waiting. 0, or the errno.
int ofdLock(int fd, short type, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// The lock another description holds that conflicts with `type` over the range (F_UNLCK when
// none), or -1 on failure.
int ofdConflict(int fd, short type, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return -1;
    return lock.l_type;
}

int lockResult(int error, int ioError) {
    if (error == 0)
        return SQLITE_OK;
    return error == EAGAIN || error == EACCES ? SQLITE_BUSY : ioError;
}

// Whether the file open on `fd` has lost its last name (deleted, or replaced by another file
// under the same name): what is written into it then reaches nobody.
bool unlinked(int fd) {
    struct stat now {};
    return fd >= 0 && (::fstat(fd, &now) != 0 || now.st_nlink == 0);
}

struct Shm {
    int fd = -1;
    bool readOnly = false;
    int regionSize = 0;
    std::vector<void*> regions;
};

enum class Kind { Main, Wal, Other };

struct LockedFile {
    sqlite3_file base;  // must come first: SQLite sees this
    sqlite3_file* real; // the unix VFS's file, right after this object
    Kind kind = Kind::Other;
    std::string name;
    int lockFd = -1; // main database: the descriptor its locks are on; WAL: one to watch
    int level = SQLITE_LOCK_NONE;
    Shm* shm = nullptr;
    LockedFile* wal = nullptr;  // main database: its WAL, once open
    LockedFile* main = nullptr; // WAL: its main database
    bool moved = false;
};

constexpr int kFileSize = static_cast<int>((sizeof(LockedFile) + 15) / 16 * 16);

// Main database files without a WAL yet, for the WAL open that follows on the same connection.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

std::vector<LockedFile*>& openMains() {
    static std::vector<LockedFile*> mains;
    return mains;
}

thread_local LockedFile* lastLocked = nullptr;

// Database files of this process found damaged: no connection of the process writes into
// them again.
std::vector<std::string>& damagedFiles() {
    static std::vector<std::string> files;
    return files;
}

bool damaged(const LockedFile* f) {
    std::lock_guard lock(registryMutex());
    const auto& files = damagedFiles();
    return std::find(files.begin(), files.end(), f->name) != files.end();
}

constexpr int kFcntlMarkDamaged = kFcntlFilesMoved + 1;
constexpr int kFcntlHoldWrites = kFcntlMarkDamaged + 1;
constexpr int kFcntlReleaseWrites = kFcntlHoldWrites + 1;

// Database files of this process whose writes are held back (their pages are being
// checked), each as many times as it was held; a write into one waits until none holds it.
std::vector<std::string>& heldFiles() {
    static std::vector<std::string> files;
    return files;
}

std::condition_variable& writesReleased() {
    static std::condition_variable released;
    return released;
}

void waitWhileHeld(const LockedFile* f) {
    std::unique_lock lock(registryMutex());
    writesReleased().wait(lock, [f] {
        const auto& held = heldFiles();
        return std::find(held.begin(), held.end(), f->name) == held.end();
    });
}

LockedFile* self(sqlite3_file* file) {
    return reinterpret_cast<LockedFile*>(file);
}

// --- pass-through -------------------------------------------------------------------------

int passRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* r = self(f)->real;
    return r->pMethods->xRead(r, buffer, amount, offset);
}

int passWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* r = self(f)->real;
    return r->pMethods->xWrite(r, buffer, amount, offset);
}

int passTruncate(sqlite3_file* f, sqlite3_int64 size) {
    sqlite3_file* r = self(f)->real;
    return r->pMethods->xTruncate(r, size);
}

int passSync(sqlite3_file* f, int flags) {
    sqlite3_file* r = self(f)->real;
    return r->pMethods->xSync(r, flags);
}

int passFileSize(sqlite3_file* f, sqlite3_int64* size) {
    sqlite3_file* r = self(f)->real;
    return r->pMethods->xFileSize(r, size);
}

int passLock(sqlite3_file* f, int level) {
    sqlite3_file* r = self(f)->real;
    return r->pMethods->xLock(r, level);
}

int passUnlock(sqlite3_file* f, int level) {
    sqlite3_file* r = self(f)->real;
    return r->pMethods->xUnlock(r, level);
}

int passCheckReserved(sqlite3_file* f, int* out) {
    sqlite3_file* r = self(f)->real;
    return r->pMethods->xCheckReservedLock(r, out);
}

int passFileControl(sqlite3_file* f, int op, void* arg) {
    sqlite3_file* r = self(f)->real;
    return r->pMethods->xFileControl(r, op, arg);
}

int passSectorSize(sqlite3_file* f) {
    sqlite3_file* r = self(f)->real;
    return r->pMethods->xSectorSize(r);
}

int passDeviceCharacteristics(sqlite3_file* f) {
    sqlite3_file* r = self(f)->real;
    return r->pMethods->xDeviceCharacteristics(r);
}

int passFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    sqlite3_file* r = self(f)->real;
    if (r->pMethods->iVersion < 3 || r->pMethods->xFetch == nullptr) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return r->pMethods->xFetch(r, offset, amount, out);
}

int passUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    sqlite3_file* r = self(f)->real;
    if (r->pMethods->iVersion < 3 || r->pMethods->xUnfetch == nullptr)
        return SQLITE_OK;
    return r->pMethods->xUnfetch(r, offset, page);
}

int closeReal(LockedFile* f) {
    const int rc = f->real->pMethods != nullptr ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    f->~LockedFile();
    return rc;
}

int closeOther(sqlite3_file* file) {
    return closeReal(self(file));
}

int closeWal(sqlite3_file* file) {
    LockedFile* f = self(file);
    {
        std::lock_guard lock(registryMutex());
        if (f->main != nullptr)
            f->main->wal = nullptr;
    }
    if (f->lockFd >= 0)
        ::close(f->lockFd);
    return closeReal(f);
}

// --- the shared-memory index --------------------------------------------------------------

void unmapShm(LockedFile* f, bool remove) {
    Shm* shm = f->shm;
    if (shm == nullptr)
        return;
    for (void* region : shm->regions)
        ::munmap(region, static_cast<std::size_t>(shm->regionSize));
    if (shm->fd >= 0)
        ::close(shm->fd); // drops this description's locks, and only them
    if (remove)
        ::unlink((f->name + "-shm").c_str());
    delete shm;
    f->shm = nullptr;
}

// Opens the index beside the database and takes the dead man switch shared. The first
// connection anywhere (no other description holds the switch) empties the index first, as
// SQLite's own layer does, so the WAL is read again into it.
int openShm(LockedFile* f) {
    struct stat database {};
    if (::fstat(f->lockFd, &database) != 0)
        return SQLITE_IOERR_FSTAT;
    const std::string path = f->name + "-shm";
    auto shm = std::make_unique<Shm>();
    const mode_t mode = database.st_mode & 0777;
    shm->fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
    if (shm->fd < 0) {
        shm->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (shm->fd < 0)
            return SQLITE_CANTOPEN;
        shm->readOnly = true;
    }
    struct stat made {};
    if (::fstat(shm->fd, &made) != 0) {
        ::close(shm->fd);
        return SQLITE_IOERR_FSTAT;
    }
    if (!shm->readOnly) {
        // The index takes the database file's mode and owner, whatever the umask.
        if (made.st_size == 0 && (made.st_mode & 0777) != mode)
            (void)::fchmod(shm->fd, mode);
        if (::geteuid() == 0 && (made.st_uid != database.st_uid || made.st_gid != database.st_gid))
            (void)::fchown(shm->fd, database.st_uid, database.st_gid);
    }
    int rc = SQLITE_OK;
    const int holder = ofdConflict(shm->fd, F_WRLCK, kShmDms, 1);
    if (holder < 0) {
        rc = SQLITE_IOERR_LOCK;
    } else if (holder == F_UNLCK) {
        if (shm->readOnly) {
            rc = SQLITE_READONLY_CANTINIT;
        } else {
            rc = lockResult(ofdLock(shm->fd, F_WRLCK, kShmDms, 1), SQLITE_IOERR_LOCK);
            if (rc == SQLITE_OK && ::ftruncate(shm->fd, 3) != 0)
                rc = SQLITE_IOERR_SHMOPEN;
        }
    } else if (holder == F_WRLCK) {
        rc = SQLITE_BUSY;
    }
    if (rc == SQLITE_OK)
        rc = lockResult(ofdLock(shm->fd, F_RDLCK, kShmDms, 1), SQLITE_IOERR_LOCK);
    if (rc != SQLITE_OK) {
        ::close(shm->fd);
        return rc;
    }
    f->shm = shm.release();
    return SQLITE_OK;
}

int shmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** out) {
    LockedFile* f = self(file);
    *out = nullptr;
    if (f->shm == nullptr) {
        if (const int rc = openShm(f); rc != SQLITE_OK)
            return rc;
    }
    Shm& shm = *f->shm;
    if (shm.regionSize == 0)
        shm.regionSize = regionSize;
    if (shm.regionSize != regionSize)
        return SQLITE_IOERR_SHMMAP;
    const auto wanted = static_cast<std::size_t>(region) + 1;
    if (shm.regions.size() < wanted) {
        const off_t needed = static_cast<off_t>(wanted) * regionSize;
        struct stat now {};
        if (::fstat(shm.fd, &now) != 0)
            return SQLITE_IOERR_SHMSIZE;
        if (now.st_size < needed) {
            if (extend == 0)
                return shm.readOnly ? SQLITE_READONLY : SQLITE_OK;
            // One byte at the end of every new page: the pages exist before they are mapped,
            // so a full disk fails here instead of as a signal on first touch.
            for (off_t page = now.st_size / kOsPage; page < needed / kOsPage; ++page) {
                if (::pwrite(shm.fd, "", 1, page * kOsPage + kOsPage - 1) != 1)
                    return SQLITE_IOERR_SHMSIZE;
            }
        }
        const int protection = shm.readOnly ? PROT_READ : PROT_READ | PROT_WRITE;
        while (shm.regions.size() < wanted) {
            void* mapped =
                ::mmap(nullptr, static_cast<std::size_t>(regionSize), protection, MAP_SHARED,
                       shm.fd, static_cast<off_t>(shm.regions.size()) * regionSize);
            if (mapped == MAP_FAILED)
                return SQLITE_IOERR_SHMMAP;
            shm.regions.push_back(mapped);
        }
    }
    *out = shm.regions[static_cast<std::size_t>(region)];
    return shm.readOnly ? SQLITE_READONLY : SQLITE_OK;
}

// Whether the WAL, the index or the database file itself lost its name under the
// connection. Writing on would put commits into a file nobody reads again.
bool filesMovedNow(LockedFile* f) {
    if (f->moved)
        return true;
    bool moved = unlinked(f->lockFd) || (f->shm != nullptr && unlinked(f->shm->fd));
    if (!moved) {
        std::lock_guard lock(registryMutex());
        moved = f->wal != nullptr && unlinked(f->wal->lockFd);
    }
    f->moved = moved;
    return moved;
}

int shmLock(sqlite3_file* file, int offset, int count, int flags) {
    LockedFile* f = self(file);
    if (f->shm == nullptr)
        return SQLITE_IOERR_SHMLOCK;
    short type = F_UNLCK;
    if ((flags & SQLITE_SHM_LOCK) != 0)
        type = (flags & SQLITE_SHM_SHARED) != 0 ? F_RDLCK : F_WRLCK;
    // A transaction starts writing only once the file's check, if one runs, has its verdict.
    if (type == F_WRLCK && offset == 0)
        waitWhileHeld(f);
    const int rc =
        lockResult(ofdLock(f->shm->fd, type, kShmBase + offset, count), SQLITE_IOERR_SHMLOCK);
    if (rc != SQLITE_OK || type != F_WRLCK || offset > kWalCheckpointSlot)
        return rc;
    // The write and checkpoint slots lead to writing: not into files that moved (a stale WAL
    // copied back would undo what others wrote since), and no new transaction into a file
    // found damaged.
    int refusal = SQLITE_OK;
    if (filesMovedNow(f))
        refusal = SQLITE_IOERR_SHMLOCK;
    else if (offset == 0 && damaged(f))
        refusal = SQLITE_CORRUPT;
    if (refusal != SQLITE_OK)
        (void)ofdLock(f->shm->fd, F_UNLCK, kShmBase + offset, count);
    return refusal;
}

void shmBarrier(sqlite3_file*) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

int shmUnmap(sqlite3_file* file, int deleteFlag) {
    LockedFile* f = self(file);
    unmapShm(f, deleteFlag != 0 && !f->moved);
    return SQLITE_OK;
}

// --- the database file's locks ------------------------------------------------------------

int mainLock(sqlite3_file* file, int level) {
    LockedFile* f = self(file);
    lastLocked = f;
    if (f->level >= level)
        return SQLITE_OK;
    const int fd = f->lockFd;
    if (level == SQLITE_LOCK_SHARED) {
        // The pending byte read-locked while the shared range is taken: a writer waiting for
        // its exclusive lock keeps new readers out.
        int rc = lockResult(ofdLock(fd, F_RDLCK, kPendingByte, 1), SQLITE_IOERR_LOCK);
        if (rc != SQLITE_OK)
            return rc;
        rc = lockResult(ofdLock(fd, F_RDLCK, kSharedFirst, kSharedSize), SQLITE_IOERR_RDLOCK);
        const int released = ofdLock(fd, F_UNLCK, kPendingByte, 1);
        if (rc != SQLITE_OK)
            return rc;
        if (released != 0)
            return SQLITE_IOERR_UNLOCK;
        f->level = SQLITE_LOCK_SHARED;
        return SQLITE_OK;
    }
    // Writing (a rollback journal's RESERVED, or EXCLUSIVE before the WAL is checkpointed and
    // removed on close) never goes on over files that moved.
    if (filesMovedNow(f))
        return level == SQLITE_LOCK_EXCLUSIVE ? SQLITE_BUSY : SQLITE_IOERR_LOCK;
    if (level == SQLITE_LOCK_RESERVED)
        waitWhileHeld(f);
    if (level == SQLITE_LOCK_RESERVED && damaged(f))
        return SQLITE_CORRUPT;
    if (level == SQLITE_LOCK_RESERVED) {
        const int rc = lockResult(ofdLock(fd, F_WRLCK, kReservedByte, 1), SQLITE_IOERR_LOCK);
        if (rc == SQLITE_OK)
            f->level = SQLITE_LOCK_RESERVED;
        return rc;
    }
    if (f->level < SQLITE_LOCK_PENDING) {
        const int rc = lockResult(ofdLock(fd, F_WRLCK, kPendingByte, 1), SQLITE_IOERR_LOCK);
        if (rc != SQLITE_OK)
            return rc;
        f->level = SQLITE_LOCK_PENDING;
    }
    if (level == SQLITE_LOCK_EXCLUSIVE) {
        const int rc =
            lockResult(ofdLock(fd, F_WRLCK, kSharedFirst, kSharedSize), SQLITE_IOERR_LOCK);
        if (rc != SQLITE_OK)
            return rc; // stays PENDING: new readers wait, the present ones finish
        f->level = SQLITE_LOCK_EXCLUSIVE;
    }
    return SQLITE_OK;
}

int mainUnlock(sqlite3_file* file, int level) {
    LockedFile* f = self(file);
    if (f->level <= level)
        return SQLITE_OK;
    const int fd = f->lockFd;
    if (f->level > SQLITE_LOCK_SHARED) {
        if (level == SQLITE_LOCK_SHARED && ofdLock(fd, F_RDLCK, kSharedFirst, kSharedSize) != 0)
            return SQLITE_IOERR_RDLOCK;
        if (ofdLock(fd, F_UNLCK, kPendingByte, 2) != 0) // pending and reserved bytes
            return SQLITE_IOERR_UNLOCK;
        f->level = SQLITE_LOCK_SHARED;
    }
    if (level == SQLITE_LOCK_NONE) {
        if (ofdLock(fd, F_UNLCK, 0, 0) != 0)
            return SQLITE_IOERR_UNLOCK;
        f->level = SQLITE_LOCK_NONE;
    }
    return SQLITE_OK;
}

int mainCheckReserved(sqlite3_file* file, int* out) {
    LockedFile* f = self(file);
    if (f->level > SQLITE_LOCK_SHARED) {
        *out = 1;
        return SQLITE_OK;
    }
    const int holder = ofdConflict(f->lockFd, F_WRLCK, kReservedByte, 1);
    if (holder < 0)
        return SQLITE_IOERR_CHECKRESERVEDLOCK;
    *out = holder != F_UNLCK ? 1 : 0;
    return SQLITE_OK;
}

int mainFileControl(sqlite3_file* file, int op, void* arg) {
    LockedFile* f = self(file);
    if (op == kFcntlFilesMoved) {
        *static_cast<int*>(arg) = filesMovedNow(f) ? 1 : 0;
        return SQLITE_OK;
    }
    if (op == kFcntlMarkDamaged) {
        std::lock_guard lock(registryMutex());
        auto& files = damagedFiles();
        if (std::find(files.begin(), files.end(), f->name) == files.end())
            files.push_back(f->name);
        return SQLITE_OK;
    }
    if (op == kFcntlHoldWrites) {
        std::lock_guard lock(registryMutex());
        heldFiles().push_back(f->name);
        return SQLITE_OK;
    }
    if (op == kFcntlReleaseWrites) {
        {
            std::lock_guard lock(registryMutex());
            auto& held = heldFiles();
            if (const auto i = std::find(held.begin(), held.end(), f->name); i != held.end())
                held.erase(i);
        }
        writesReleased().notify_all();
        return SQLITE_OK;
    }
    if (op == SQLITE_FCNTL_LOCKSTATE) {
        *static_cast<int*>(arg) = f->level;
        return SQLITE_OK;
    }
    return passFileControl(file, op, arg);
}

int closeMain(sqlite3_file* file) {
    LockedFile* f = self(file);
    unmapShm(f, false);
    {
        std::lock_guard lock(registryMutex());
        auto& mains = openMains();
        mains.erase(std::remove(mains.begin(), mains.end(), f), mains.end());
        if (f->wal != nullptr)
            f->wal->main = nullptr;
    }
    if (lastLocked == f)
        lastLocked = nullptr;
    if (f->lockFd >= 0)
        ::close(f->lockFd);
    return closeReal(f);
}

const sqlite3_io_methods kMainMethods = {
    3,
    closeMain,
    passRead,
    passWrite,
    passTruncate,
    passSync,
    passFileSize,
    mainLock,
    mainUnlock,
    mainCheckReserved,
    mainFileControl,
    passSectorSize,
    passDeviceCharacteristics,
    shmMap,
    shmLock,
    shmBarrier,
    shmUnmap,
    passFetch,
    passUnfetch,
};

const sqlite3_io_methods kWalMethods = {
    3,
    closeWal,
    passRead,
    passWrite,
    passTruncate,
    passSync,
    passFileSize,
    passLock,
    passUnlock,
    passCheckReserved,
    passFileControl,
    passSectorSize,
    passDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    passFetch,
    passUnfetch,
};

const sqlite3_io_methods kOtherMethods = {
    3,
    closeOther,
    passRead,
    passWrite,
    passTruncate,
    passSync,
    passFileSize,
    passLock,
    passUnlock,
    passCheckReserved,
    passFileControl,
    passSectorSize,
    passDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    passFetch,
    passUnfetch,
};

// --- the VFS ------------------------------------------------------------------------------

sqlite3_vfs* unixVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = new (file) LockedFile{};
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kFileSize);
    f->real->pMethods = nullptr;
    sqlite3_vfs* under = unixVfs(vfs);
    int opened = flags;
    int rc = under->xOpen(under, name, f->real, flags, &opened);
    if (outFlags != nullptr)
        *outFlags = opened;
    if (rc != SQLITE_OK) {
        closeReal(f);
        file->pMethods = nullptr;
        return rc;
    }
    if (name != nullptr)
        f->name = name;
    if ((flags & SQLITE_OPEN_MAIN_DB) != 0 && name != nullptr) {
        const bool readOnly = (opened & SQLITE_OPEN_READONLY) != 0;
        f->lockFd = ::open(name, (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        if (f->lockFd < 0) {
            closeReal(f);
            file->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
        f->kind = Kind::Main;
        {
            std::lock_guard lock(registryMutex());
            openMains().push_back(f);
        }
        file->pMethods = &kMainMethods;
        return SQLITE_OK;
    }
    if ((flags & SQLITE_OPEN_WAL) != 0 && name != nullptr) {
        f->kind = Kind::Wal;
        f->lockFd = ::open(name, O_RDONLY | O_CLOEXEC);
        // The WAL opens right after its connection took the database's shared lock, on the
        // same thread: that connection's main file is the one to tie it to.
        std::lock_guard lock(registryMutex());
        LockedFile* owner = nullptr;
        for (LockedFile* m : openMains()) {
            if (m->wal != nullptr || m->name + "-wal" != f->name)
                continue;
            if (owner == nullptr || m == lastLocked)
                owner = m;
        }
        if (owner != nullptr) {
            owner->wal = f;
            f->main = owner;
        }
        file->pMethods = &kWalMethods;
        return SQLITE_OK;
    }
    file->pMethods = &kOtherMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return unixVfs(vfs)->xDelete(unixVfs(vfs), name, syncDir);
}
int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return unixVfs(vfs)->xAccess(unixVfs(vfs), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return unixVfs(vfs)->xFullPathname(unixVfs(vfs), name, size, out);
}
void* vfsDlOpen(sqlite3_vfs* vfs, const char* name) {
    return unixVfs(vfs)->xDlOpen(unixVfs(vfs), name);
}
void vfsDlError(sqlite3_vfs* vfs, int size, char* out) {
    unixVfs(vfs)->xDlError(unixVfs(vfs), size, out);
}
void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return unixVfs(vfs)->xDlSym(unixVfs(vfs), handle, symbol);
}
void vfsDlClose(sqlite3_vfs* vfs, void* handle) {
    unixVfs(vfs)->xDlClose(unixVfs(vfs), handle);
}
int vfsRandomness(sqlite3_vfs* vfs, int size, char* out) {
    return unixVfs(vfs)->xRandomness(unixVfs(vfs), size, out);
}
int vfsSleep(sqlite3_vfs* vfs, int microseconds) {
    return unixVfs(vfs)->xSleep(unixVfs(vfs), microseconds);
}
int vfsCurrentTime(sqlite3_vfs* vfs, double* out) {
    return unixVfs(vfs)->xCurrentTime(unixVfs(vfs), out);
}
int vfsGetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return unixVfs(vfs)->xGetLastError(unixVfs(vfs), size, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return unixVfs(vfs)->xCurrentTimeInt64(unixVfs(vfs), out);
}

struct Registration {
    sqlite3_vfs vfs{};
    bool registered = false;

    ~Registration() {
        // This copy of the code goes away (its shared object is unloaded, or the process
        // ends): nothing may find it by name any more.
        if (registered)
            sqlite3_vfs_unregister(&vfs);
    }
};

Registration& registration() {
    static Registration r;
    return r;
}

} // namespace

const char* useFileLocks() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        std::lock_guard lock(registryMutex());
        // Another shared object of this process registered it already: that one is used,
        // so every connection of the process follows one set of rules.
        if (sqlite3_vfs* existing = sqlite3_vfs_find(kFileLocksVfs)) {
            if (sqlite3_vfs_find(nullptr) != existing)
                sqlite3_vfs_register(existing, 1);
            return;
        }
        sqlite3_vfs* under = sqlite3_vfs_find("unix");
        if (under == nullptr)
            return;
        Registration& r = registration();
        r.vfs.iVersion = 3;
        r.vfs.szOsFile = kFileSize + under->szOsFile;
        r.vfs.mxPathname = under->mxPathname;
        r.vfs.zName = kFileLocksVfs;
        r.vfs.pAppData = under;
        r.vfs.xOpen = vfsOpen;
        r.vfs.xDelete = vfsDelete;
        r.vfs.xAccess = vfsAccess;
        r.vfs.xFullPathname = vfsFullPathname;
        r.vfs.xDlOpen = vfsDlOpen;
        r.vfs.xDlError = vfsDlError;
        r.vfs.xDlSym = vfsDlSym;
        r.vfs.xDlClose = vfsDlClose;
        r.vfs.xRandomness = vfsRandomness;
        r.vfs.xSleep = vfsSleep;
        r.vfs.xCurrentTime = vfsCurrentTime;
        r.vfs.xGetLastError = vfsGetLastError;
        r.vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        r.registered = sqlite3_vfs_register(&r.vfs, 1) == SQLITE_OK;
    });
    return kFileLocksVfs;
}

void markDamaged(sqlite3* db) {
    int unused = 0;
    (void)sqlite3_file_control(db, "main", kFcntlMarkDamaged, &unused);
}

bool holdWrites(sqlite3* db) {
    int unused = 0;
    return sqlite3_file_control(db, "main", kFcntlHoldWrites, &unused) == SQLITE_OK;
}

void releaseWrites(sqlite3* db) {
    int unused = 0;
    (void)sqlite3_file_control(db, "main", kFcntlReleaseWrites, &unused);
}

bool filesMoved(sqlite3* db) {
    int moved = 0;
    if (sqlite3_file_control(db, "main", kFcntlFilesMoved, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

} // namespace db
