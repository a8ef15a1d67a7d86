#pragma once
// The embedded SQLite driver. Every statement goes through the Oracle-dialect translator;
// the translation's placeholders are bound by parameter name.

#include "platform/db/Connection.h"

#include <functional>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace sql {
struct EngineStatement;
} // namespace sql

namespace db {

class SqliteConnection : public Connection {
public:
    // `path` is a file name or ":memory:". Files get WAL journaling and a busy timeout;
    // every connection gets foreign keys on, double-quoted string literals off and
    // case-sensitive LIKE. The process-wide file guard (if any) runs on a file before any of
    // that changes it; the process-wide initializer (if any) runs last. An exception from
    // either fails the open, and a file this open created is removed again.
    SqliteConnection(const QString& path, const QString& connectionString = {},
                     QMap<QString, QString> options = {});
    ~SqliteConnection() override;

    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }
    // True when the file did not exist and this connection created it (empty).
    bool createdFile() const { return created_; }

    // Runs on every SQLite connection opened afterwards, in this process (the suite database
    // installs its server functions, session state and catalogue here). An empty function
    // removes it.
    static void setInitializer(std::function<void(SqliteConnection&)> initializer);

    // Runs on every database file opened afterwards, in this process, right after the file
    // is opened and before the connection changes anything in it (journal mode, header): it
    // may refuse the file by throwing, or bring it up to date. Not run for ":memory:". An
    // empty function removes it.
    static void setFileGuard(std::function<void(SqliteConnection&)> guard);

    // A user function callable from SQL, with `argCount` arguments (-1: any number).
    // Arguments arrive as QVariant (NULL invalid, integers qlonglong, reals double, texts
    // QString, blobs QByteArray); the result is returned the same way (QDateTime is stored
    // as 'YYYY-MM-DD HH:MM:SS'). An exception thrown by the function becomes the statement's
    // error with the exception's text.
    using Function = std::function<QVariant(const QVariantList& args)>;
    void registerFunction(const QString& name, int argCount, Function function,
                          bool deterministic = false);
    // The raw form over sqlite3_create_function_v2, for functions that need the context.
    void registerFunction(const QString& name, int argCount, int flags,
                          void (*xFunc)(sqlite3_context*, int, sqlite3_value**), void* userData,
                          void (*destroy)(void*));

    // Runs just before the engine connection closes, also when the open fails after the
    // initializer ran. What the code above keeps on the connection, prepared statements above
    // all, goes here: the engine leaves a connection that still has statements as a zombie,
    // its functions and their data alive, until they are finalised.
    void addCloseHandler(std::function<void()> handler);

    // Open results outside a transaction give their read snapshot back: each is reset where
    // it stands and, read on, runs its statement again past the rows it gave (so it goes on as
    // of the new snapshot; a row committed meanwhile before that point shifts the rest by one).
    // A result whose statement draws a sequence number keeps its snapshot. Runs by itself
    // whenever the opening thread's event loop is about to wait for the next event.
    void releaseSnapshots();

    // Milliseconds a statement waits for another process's lock before failing.
    void setBusyTimeout(int milliseconds);

    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    void savepoint(const QString& name) override;
    void releaseSavepoint(const QString& name) override;
    void rollbackToSavepoint(const QString& name) override;

    sql::Dialect dialect() const override;
    void setCatalogue(std::shared_ptr<const sql::Catalogue> catalogue) override;
    std::shared_ptr<const sql::Catalogue> catalogue() const override;

    // Runs engine SQL directly, without translation and without the statement observer
    // (schema set-up, benchmarks). Raises DatabaseError with the engine's text.
    void executeNative(const std::string& sql);

protected:
    std::unique_ptr<Cursor> runQuery(const QString& statement, const BoundParams& params) override;
    long long runExecute(const QString& statement, const BoundParams& params) override;
    std::unique_ptr<Cursor> runReadOnlyQuery(const QString& statement,
                                             const BoundParams& params) override;

private:
    struct Impl;
    friend class SqliteCursor;
    long long executeOne(const sql::EngineStatement& statement, const BoundParams& params);
    void drainCursors();
    sqlite3* db_ = nullptr;
    QString path_;
    bool created_ = false;
    std::unique_ptr<Impl> impl_;
};

} // namespace db
