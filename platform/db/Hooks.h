#pragma once
// Process-wide hooks of the data layer, kept in a small shared library of their own
// (libtavro_db_hooks.so) that every program and library of the suite links: the host and the
// module library each carry a copy of the data layer, and a hook that the host sets (the
// suite's session set-up of every new connection, the embedded file's guard) and that a
// connection the module opens by itself reads, or a statement observer a test subscribes
// while the module runs the statements, must be one object in the process, not one per copy.
// Set and read through the classes (SqliteConnection::setInitializer, StatementSubscription);
// these functions are their storage.

#include <functional>

#define TAVRO_DB_HOOKS_API __attribute__((visibility("default")))

namespace db {

class SqliteConnection;
class PgConnection;
struct ExecutedStatement;

namespace hooks {

using SqliteHook = std::function<void(SqliteConnection&)>;
using PgHook = std::function<void(PgConnection&)>;
using StatementCallback = std::function<void(const ExecutedStatement&)>;

TAVRO_DB_HOOKS_API void setSqliteInitializer(SqliteHook hook);
TAVRO_DB_HOOKS_API SqliteHook sqliteInitializer();
TAVRO_DB_HOOKS_API void setSqliteFileGuard(SqliteHook hook);
TAVRO_DB_HOOKS_API SqliteHook sqliteFileGuard();
TAVRO_DB_HOOKS_API void setPgInitializer(PgHook hook);
TAVRO_DB_HOOKS_API PgHook pgInitializer();

// The statement observers: subscribe gives an id (never 0) for unsubscribe.
TAVRO_DB_HOOKS_API int subscribeStatements(StatementCallback callback);
TAVRO_DB_HOOKS_API void unsubscribeStatements(int id);
// Whether anybody listens (a fast test: statements run in tight loops).
TAVRO_DB_HOOKS_API bool statementsWatched();
// Calls every observer, outside the lock (an observer may subscribe or run statements).
TAVRO_DB_HOOKS_API void notifyStatementObservers(const ExecutedStatement& statement);

} // namespace hooks
} // namespace db
