#pragma once
// Sees every statement the module sends, as the module wrote it (before translation), with
// its parameters. Tests subscribe to assert exact texts; TAVRO_SQL_TRACE=1 in the
// environment prints each statement to stderr. The secret of "SET ROLE ... IDENTIFIED BY x"
// is replaced by "********" before anybody sees the text.

#include "platform/db/Types.h"

#include <QString>

#include <functional>

namespace db {

struct ExecutedStatement {
    QString text;       // the statement as written, secrets masked
    BoundParams params; // its parameters in order of first appearance, with their values
};

// Keeps a callback subscribed while it lives. Callbacks run on the thread that runs the
// statement, before the engine sees it (a statement that fails is seen too).
class StatementSubscription {
public:
    using Callback = std::function<void(const ExecutedStatement&)>;
    StatementSubscription() = default;
    explicit StatementSubscription(Callback callback);
    ~StatementSubscription();
    StatementSubscription(StatementSubscription&& other) noexcept;
    StatementSubscription& operator=(StatementSubscription&& other) noexcept;
    StatementSubscription(const StatementSubscription&) = delete;
    StatementSubscription& operator=(const StatementSubscription&) = delete;

private:
    int id_ = 0;
};

// Records every statement while it lives (a convenience for tests).
class StatementRecorder {
public:
    StatementRecorder();
    const std::vector<ExecutedStatement>& statements() const { return statements_; }
    // The texts only, in order.
    QStringList texts() const;
    void clear() { statements_.clear(); }

private:
    std::vector<ExecutedStatement> statements_;
    StatementSubscription subscription_;
};

// Replaces the secret of a SET ROLE ... IDENTIFIED BY statement; other texts come back as
// they are.
QString maskSecrets(const QString& statement);

// Called by the connections for every statement; not for use by the module.
void notifyStatement(const QString& statement, const BoundParams& params);

} // namespace db
