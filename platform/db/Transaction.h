#pragma once
// A unit of work that undoes itself: a transaction of its own, or a savepoint inside the one
// already running, rolled back when the guard goes out of scope without commit() (an
// exception, an early return). Replaces `begin; try { ... commit; } catch (...) { rollback;
// throw; }` written by hand.

#include <QString>

namespace db {

class Connection;
class Database;

class Transaction {
public:
    // Outside a transaction: begins one (on a Database through startTransaction(), which
    // connects or replaces a lost connection first). Inside one: takes the savepoint `name`,
    // nested in the caller's transaction, which stays the caller's to commit.
    explicit Transaction(Connection& connection, const QString& name = defaultName());
    explicit Transaction(Database& database, const QString& name = defaultName());

    // Always the savepoint `name`, also outside a transaction (where the connection opens
    // the implicit transaction of Connection::savepoint, which releasing it commits). For the
    // driver's own all-or-nothing steps, which must not take the write lock at once as
    // begin() does.
    struct SavepointOnly {};
    Transaction(Connection& connection, const QString& name, SavepointOnly);

    // Rolls back (to the savepoint, then releases it) unless committed. Never raises: an
    // undo that fails (the session was lost and took the transaction with it) is dropped,
    // and the error that unwinds is the one to report.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Commits the transaction of its own, or releases the savepoint. Once: a second call
    // raises DatabaseError. A commit that fails leaves the guard armed, so its destructor
    // still rolls back. A transaction of its own that the engine already ended (it rolls
    // back by itself on some errors) has nothing left to commit.
    void commit();

    // True when the guard is a savepoint inside a transaction it did not begin.
    bool nested() const { return nested_; }
    bool committed() const { return committed_; }

    static QString defaultName() { return QStringLiteral("tavro_transaction"); }

private:
    bool stillOpen() const;

    Connection* connection_ = nullptr;
    Database* database_ = nullptr; // set when the guard was taken on a Database
    QString name_;
    bool nested_ = false;
    bool committed_ = false;
};

} // namespace db
