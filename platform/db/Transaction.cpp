/*
 * Ties a unit of work to a scope, as a transaction of its own or as a savepoint in one already
 * running. The constructor settles which, and commit() and the destructor follow that choice. A
 * guard taken on a Database begins, commits and rolls back through it, while savepoints go
 * straight to the connection.
 */
#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

namespace db {

Transaction::Transaction(Connection& connection, const QString& name)
    : connection_(&connection), name_(name), nested_(connection.inTransaction()) {
    if (nested_)
        connection.savepoint(name_);
    else
        connection.begin();
}

Transaction::Transaction(Database& database, const QString& name)
    : database_(&database), name_(name), nested_(database.inTransaction()) {
    if (nested_) {
        connection_ = &database.connection();
        connection_->savepoint(name_);
    } else {
        // Must come before connection() is read, because starting may replace a lost connection
        // and an earlier pointer would be stale.
        database.startTransaction();
        connection_ = &database.connection();
    }
}

Transaction::Transaction(Connection& connection, const QString& name, SavepointOnly)
    : connection_(&connection), name_(name), nested_(true) {
    connection.savepoint(name_);
}

bool Transaction::stillOpen() const {
    return database_ != nullptr ? database_->inTransaction() : connection_->inTransaction();
}

void Transaction::commit() {
    if (committed_)
        throw DatabaseError(QStringLiteral("The transaction '%1' is committed already").arg(name_));
    if (nested_) {
        // Releasing only merges the work into the surrounding transaction, whose rollback still
        // undoes it.
        connection_->releaseSavepoint(name_);
    } else if (stillOpen()) {
        if (database_ != nullptr)
            database_->commit();
        else
            connection_->commit();
    }
    // Reached only when nothing above threw, which is what keeps the destructor's rollback armed
    // after a failed commit.
    committed_ = true;
}

Transaction::~Transaction() {
    if (committed_)
        return;
    try {
        if (nested_) {
            // Releasing a savepoint whose rollback failed would keep what it was to undo.
            connection_->rollbackToSavepoint(name_);
            connection_->releaseSavepoint(name_);
        } else if (stillOpen()) {
            if (database_ != nullptr)
                database_->rollback();
            else
                connection_->rollback();
        }
    } catch (...) {
        // A destructor must not raise; the error that unwinds is the one to report.
    }
}

} // namespace db
