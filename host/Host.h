#pragma once
// The stand-in host of the suite: it opens the suite database, leaves the session
// parameters for the module in tavro.tavro_session, sets the session's company, loads the
// module library and drives its entry points in the order the module expects.

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

struct sqlite3;

namespace db {
class Connection;
}

namespace host {

struct Options {
    QString connection; // connection string; empty: the demo database (demoFile())
    QString user;       // login; empty: the database's default
    int language = 1;   // 1 Portuguese, 2 Spanish, 3 English
    int company = 1;
    bool modeless = false;
    QString library; // the module library; empty: found beside the host
};

// Parsed command line: options to run with, or a text to print and the exit code (for
// --help and for bad arguments).
struct Command {
    std::optional<Options> options;
    QString message;
    int exitCode = 0;
};
Command parseArguments(const QStringList& arguments);

// The demo database file the host uses without --db: TAVRO_DEMO_DB when set, else
// tavro-demo.db in the user's data folder (QStandardPaths::AppDataLocation,
// ~/.local/share/tavro-host), whatever the current folder. Raises when there is no such folder.
QString demoFile();

// Opens the database. Without --db the demo file is created, with the demo data, when it
// does not exist yet (written aside and moved into place, so an interrupted creation never
// leaves a half-filled demo behind); a database named with --db must exist, and one that is
// not a suite database is refused untouched. --db may name a PostgreSQL server
// (postgresql://... or postgres://...) that holds the suite. The user, when given, becomes the
// connection's login (on PostgreSQL its login role).
std::unique_ptr<db::Connection> openDatabase(const Options& options);

// openDatabase run on a thread of its own, started at once: the host starts it before it
// connects to the window system, so that the translator's catalogue, the file's schema and
// the session's set-up (about as long as that connection) overlap it. Nothing it does needs
// the application object. The same thread first reads the system's font configuration, which
// the module's first window would otherwise read on the window's thread. take() waits for both
// and gives the connection, or raises what the opening raised; destroyed untaken, it closes
// the connection. The destructor waits for the thread.
class OpeningDatabase {
public:
    explicit OpeningDatabase(const Options& options);
    ~OpeningDatabase();
    OpeningDatabase(const OpeningDatabase&) = delete;
    OpeningDatabase& operator=(const OpeningDatabase&) = delete;

    std::unique_ptr<db::Connection> take();

private:
    std::future<std::unique_ptr<db::Connection>> result_;
    std::thread thread_;
};

// The check of every page of an embedded database file (the engine's quick check), run on a
// read-only connection of its own beside the session, so that the window opens without
// waiting for it: checking a file of a million materials reads over a gigabyte. Until the
// verdict is in, every write of the process into the file waits for it (db::holdWrites), so
// nothing is written on top of damage the check finds; a damaged file is marked so (no
// write of the process starts into it, reading goes on) and `report` gets the
// storekeeper's message in the session's language, on the thread of the application's
// event loop. Nothing happens for a server's connection. Destroyed while the check runs, it
// stops the check (whose verdict then is none) and waits for it.
class FileCheck {
public:
    FileCheck(db::Connection& connection, int language, std::function<void(const QString&)> report);
    ~FileCheck();
    FileCheck(const FileCheck&) = delete;
    FileCheck& operator=(const FileCheck&) = delete;

    // Waits for the verdict; true when the file was found damaged.
    bool damaged() {
        wait();
        return damaged_;
    }

private:
    void wait();
    sqlite3* main_ = nullptr;
    sqlite3* checker_ = nullptr;
    std::thread thread_;
    std::atomic<bool> damaged_ = false;
};

// Leaves the connection parameters the module reads at DBSync: LANGUAGE, DEFAULT COMPANY
// and the driver's own (SERVER NAME without any password, USER NAME).
void storeSessionParameters(db::Connection& connection, const Options& options);

// Makes `company` the current company of the session.
void setCompany(db::Connection& connection, int company);

// The module library, loaded while the object lives.
class ModuleLibrary {
public:
    // Loads the library and resolves its entry points; raises naming the file and the
    // loader's reason when it cannot.
    explicit ModuleLibrary(const QString& path);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    void DBSync(db::Connection& connection);
    void executa_requisicao_manual(bool modal);
    void LibExit();

    // Where the host looks for the library when none is given.
    static QString defaultPath();

private:
    void* handle_ = nullptr;
    void (*dbSync_)(void*, void*, void*) = nullptr;
    void (*executa_)(void*, unsigned char) = nullptr;
    void (*libExit_)() = nullptr;
};

// With TAVRO_FIRST_FRAME set in the environment, writes the line "first frame" to the
// standard output once the first window of the process has drawn its first frame (for the
// module, the requisition browser with its first rows, which it reads before it is shown):
// what a measure of the host's start waits for. Does nothing otherwise.
void watchFirstFrame();

// Runs the whole session: database, parameters, company, load, DBSync, the requisition
// function (modal, or modeless until its windows are closed), LibExit, unload. Errors are
// reported through `report` and give a non-zero result. The database is the one `opening`
// opens for `options` when given, else it is opened here.
int run(const Options& options, const std::function<void(const QString&)>& report,
        OpeningDatabase* opening = nullptr);

} // namespace host
