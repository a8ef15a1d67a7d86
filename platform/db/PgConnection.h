#pragma once
// The PostgreSQL driver over libpq. Statements go through the Oracle-dialect translator
// (PostgreSQL target); the translation's placeholders are bound by parameter name.
//
// Rows are read in batches through a server-side cursor: opening a query reads its first
// batch only. A cursor lives in a transaction: inside the caller's, or outside one in a
// reading transaction of the driver's own, which ends when its last cursor does (or before
// a write outside a transaction, which commits on its own as always; the open results are
// then read to their end first and keep their rows).
//
// Inside a transaction every statement runs under a savepoint of its own: a statement the
// server refuses undoes itself alone and the transaction goes on, as the data layer expects.
//
// Round trips: the commands of one step go to the server together (libpq's pipeline) and are
// answered together: opening a query outside a transaction (BEGIN, the cursor, its first
// batch), a statement with its savepoint, a further batch with its savepoint. The end of a
// reading transaction whose results were all read is sent without waiting; its answer is
// read before the next command. A point lookup thus costs one round trip, as the raw call.
//
// A session the server ends (the backend terminated, the server gone) fails the statement
// with DatabaseError, SQLSTATE 08006 and a plain message; every later call fails the same
// way at once, except rollback(), which has nothing left to undo. Open a new connection.

#include "platform/db/Connection.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace sql {
struct EngineStatement;
} // namespace sql

namespace db {

namespace pg {
class Result;
struct BoundValues;
struct Target;
} // namespace pg

class PgCursor;

class PgConnection : public Connection {
public:
    // `connectionString` is a `postgresql://` or `postgres://` URI as libpq reads it; options
    // libpq does not know (user-level ones such as `clock_offset`) stay in options() and are
    // not sent to the server. A failure to connect raises DatabaseError with the server's
    // text, the password left out.
    PgConnection(const QString& connectionString, QMap<QString, QString> options);
    ~PgConnection() override;

    // Whether libpq reads the connection-string option `key` (sslmode, connect_timeout, ...).
    static bool libpqOption(const QString& key);

    // The libpq connection, with no answer left unread (for the suite's bulk copy and tests).
    pg_conn* handle();

    // Runs on every PostgreSQL connection opened afterwards, in this process, once the
    // connection is set up (the suite database sets the session's user, company and clock and
    // hands over its catalogue here). An exception fails the open. An empty function removes
    // it.
    static void setInitializer(std::function<void(PgConnection&)> initializer);

    // Rows per fetch of a cursor.
    static constexpr int kBatchRows = 100;
    // How long a statement waits for a row or table another session holds before it fails
    // as busy; the connection option `lock_timeout` (seconds) says otherwise.
    static constexpr int kDefaultLockTimeoutMs = 5000;
    // How long commitFate() waits for a lost transaction that the server still shows in
    // progress (its backend ending).
    static constexpr int kCommitFateWaitMs = 5000;

    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    QString lostCommitId() const override;
    CommitFate commitFate(const QString& id) override;
    void savepoint(const QString& name) override;
    void releaseSavepoint(const QString& name) override;
    void rollbackToSavepoint(const QString& name) override;

    sql::Dialect dialect() const override;
    void setCatalogue(std::shared_ptr<const sql::Catalogue> catalogue) override;
    std::shared_ptr<const sql::Catalogue> catalogue() const override;

    // Runs engine SQL directly (several statements allowed), without translation and without
    // the statement observer (schema set-up, tests). Raises DatabaseError with the server's
    // text and SQLSTATE.
    void executeNative(const std::string& sql);

protected:
    std::unique_ptr<Cursor> runQuery(const QString& statement, const BoundParams& params) override;
    long long runExecute(const QString& statement, const BoundParams& params) override;
    std::unique_ptr<Cursor> runReadOnlyQuery(const QString& statement,
                                             const BoundParams& params) override;

private:
    struct Impl;
    friend class PgCursor;
    explicit PgConnection(pg::Target target);
    // Reads the answers of commands sent without waiting; notes a lost session.
    void readPendingAnswers();
    // readPendingAnswers(), then fails at once when the session was lost.
    void ready();
    // Raises the answer's error, noting a lost session.
    void check(const pg::Result& r);
    // Best effort after a failure: nothing to undo on a lost session.
    void undo(const char* sqlText);
    // The name of the prepared statement of `text` (cached under `key`), prepared on first use.
    const std::string& prepare(const std::string& text, const std::string& key,
                               const pg::BoundValues& bound);
    std::shared_ptr<pg::Result> fetchBatch(const std::string& cursor);
    // Declares a suspended cursor again, skips the `skip` rows it gave and fetches a batch.
    std::shared_ptr<pg::Result> reopenCursor(const std::string& cursor, const std::string& declare,
                                             const std::string& declareKey,
                                             const pg::BoundValues& bound, long long skip);
    // How a statement is sent: its prepared statement's name, or (`types` set) its text with
    // the parameter types of its prepared statement, planned for the values it is sent with.
    struct Statement {
        std::string sent;
        const std::vector<unsigned int>* types = nullptr;
    };
    // `text` (cached under `key`) prepared when new, and how to send it.
    Statement sendable(const std::string& text, const std::string& key,
                       const pg::BoundValues& bound);
    // Runs a statement: at once outside a transaction, under a savepoint inside one.
    pg::Result runStatement(const Statement& statement, const pg::BoundValues& bound);
    // Whether running the statement once more can change nothing (it calls no routine of the
    // catalogue and draws no sequence number).
    bool safeToRepeat(const std::string& text) const;
    // Whether the statement draws a sequence number (running it again draws more).
    bool drawsNumbers(const std::string& text) const;
    long long executeOne(const sql::EngineStatement& statement, const BoundParams& params);
    void endReadingIfIdle();
    // The lock_timeout option in milliseconds (kDefaultLockTimeoutMs when not given).
    int lockTimeoutMs() const;
    // At the end of a transaction: every open result is read to its end or suspended.
    void settleCursors();
    pg_conn* conn_ = nullptr;
    std::unique_ptr<Impl> impl_;
};

} // namespace db
