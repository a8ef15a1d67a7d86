#pragma once
// Driver-level database session: one login, its statements and its transaction. The host
// opens one and hands it to the module; `db::Database` adopts it; `db::Query` runs on it.

#include "platform/db/Types.h"

#include <QMap>
#include <QString>

#include <map>
#include <memory>
#include <string>

namespace sql {
struct Catalogue;
enum class Dialect;
} // namespace sql

namespace db {

// Rows of one running statement, read forward on demand. A cursor never reads ahead more
// than the driver's batch, so opening a statement over millions of rows costs one batch.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    // Reads the next row into `row` (resized to columns().size()); false at the end, after
    // which the cursor has released its engine resources.
    virtual bool fetch(std::vector<QVariant>& row) = 0;
};

// What became of a transaction whose COMMIT was on its way when its session was lost.
enum class CommitFate {
    Committed, // it landed: the server holds what it wrote
    Aborted,   // it did not: nothing of it is written
    Unknown,   // the server cannot tell (unreachable, no status kept, still ending)
};

class Connection {
public:
    // Opens a connection from a connection string:
    //   sqlite:PATH[?user=NAME&OPTION=VALUE...]   a database file (created when missing)
    //   sqlite::memory:[?user=NAME...]            a private in-memory database
    //   postgresql://... or postgres://...        a PostgreSQL server, the URI as libpq reads
    //                                             it (the login is the session's user)
    // Options are kept in options() for the code above (for example `clock_offset`); values
    // are percent-decoded. A string that does not parse raises DatabaseError saying so.
    static std::unique_ptr<Connection> open(const QString& connectionString);

    // The connection string without its secrets, for anything that shows, stores or hands
    // on the string (messages, the session table, traces): the password of a
    // `scheme://user:password@host` form and every option whose name says it is a secret
    // (password, passwd, pwd, secret, role_password, ...) are left out. The one place that
    // decides what is secret in a connection string.
    static QString withoutSecrets(const QString& connectionString);

    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs a statement as the module wrote it (Oracle dialect; translated by the driver) and
    // returns its rows. Every parameter of the statement must be in `params` (matched by
    // upper-cased name); one missing raises DatabaseError naming it. A statement without
    // rows is refused without running.
    std::unique_ptr<Cursor> query(const QString& statement, const BoundParams& params = {});
    // Runs a statement without rows; returns the number of rows it changed.
    long long execute(const QString& statement, const BoundParams& params = {});
    // As query(), for a statement whose text a user composed (a filter's criterion): it may
    // read but change nothing, also through functions with side effects (a sequence drawn,
    // a write inside a routine), for as long as its rows are read. Such a change fails with
    // the engine's error. On PostgreSQL it runs in a read-only transaction of its own, so
    // it is refused inside a transaction.
    std::unique_ptr<Cursor> queryReadOnly(const QString& statement, const BoundParams& params = {});

    // Transactions. Outside a transaction every statement commits on its own. begin() takes
    // the write lock at once, so two writers never deadlock (the second waits, up to the
    // busy timeout). begin() inside a transaction and commit()/rollback() outside one raise.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // Named savepoints inside the current transaction (or an implicit one outside it).
    virtual void savepoint(const QString& name) = 0;
    virtual void releaseSavepoint(const QString& name) = 0;
    virtual void rollbackToSavepoint(const QString& name) = 0;

    // True once the engine said the session is gone (SQLSTATE class 08: the server ended it,
    // the network failed): every later call fails. Noted from the errors of query() and
    // execute(), and from those a caller passes to noteError() (Database does for its
    // transaction calls). A Database reconnects by itself once such a connection is outside
    // a transaction.
    bool lost() const { return lost_; }
    void noteError(const DatabaseError& error);

    // The id of the transaction whose COMMIT was on its way when the session was lost, when
    // that transaction wrote; empty otherwise. Such a commit may have landed (the server wrote
    // it and died before answering; a synchronous standby never acknowledged and the backend
    // was ended: it "has already committed locally"). SQLite never has one: its commit is
    // written to the file by this process before commit() returns, or not at all.
    virtual QString lostCommitId() const { return {}; }
    // What became of the transaction `id` (another session's lostCommitId(), of this server or
    // of a standby that took over from it), as this session's server knows it. A transaction
    // still ending (the backend that lost it not yet gone) is waited for a bounded time.
    virtual CommitFate commitFate(const QString& /*id*/) { return CommitFate::Unknown; }

    // The string the connection was opened with, and its parsed parts.
    const QString& connectionString() const { return connectionString_; }
    // The login name (`user` option; empty when none was given).
    QString userName() const { return option(QStringLiteral("user")); }
    // Options of the connection string, keys in lower case.
    const QMap<QString, QString>& options() const { return options_; }
    QString option(const QString& key, const QString& fallback = {}) const;

    virtual sql::Dialect dialect() const = 0;
    // Server objects the translator resolves names against (the suite installs them).
    virtual void setCatalogue(std::shared_ptr<const sql::Catalogue> catalogue) = 0;
    virtual std::shared_ptr<const sql::Catalogue> catalogue() const = 0;

    // Per-connection state owned by the code above (session state of the suite database):
    // kept while the connection lives, destroyed with it.
    void setAttachment(const std::string& key, std::shared_ptr<void> value);
    std::shared_ptr<void> attachment(const std::string& key) const;

protected:
    Connection(QString connectionString, QMap<QString, QString> options);
    virtual std::unique_ptr<Cursor> runQuery(const QString& statement,
                                             const BoundParams& params) = 0;
    virtual long long runExecute(const QString& statement, const BoundParams& params) = 0;
    virtual std::unique_ptr<Cursor> runReadOnlyQuery(const QString& statement,
                                                     const BoundParams& params) = 0;

private:
    QString connectionString_;
    QMap<QString, QString> options_;
    std::map<std::string, std::shared_ptr<void>> attachments_;
    bool lost_ = false;
};

} // namespace db
