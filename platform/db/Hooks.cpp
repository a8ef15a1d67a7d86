/*
 * Holds the connection hooks and a list of statement observers behind a single mutex. Setters and
 * getters go through store and load, which move a hook in or copy it out under the lock, so hooks
 * and observers run with the mutex free. Observers are called in the order they subscribed.
 */
#include "platform/db/Hooks.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace db::hooks {

namespace {

struct State {
    std::mutex mutex;
    SqliteHook sqliteInitializer;
    SqliteHook sqliteFileGuard;
    PgHook pgInitializer;
    std::vector<std::pair<int, StatementCallback>> observers;
    int nextId = 1;
    // Changed only under the mutex, together with observers, but atomic so that statementsWatched
    // can read it without locking.
    std::atomic<int> observerCount{0};
};

State& state() {
    static State s;
    return s;
}

template <typename Hook> void store(Hook& slot, Hook hook) {
    std::lock_guard lock(state().mutex);
    slot = std::move(hook);
}

// The copy is made before the lock is released, so a later store cannot change the hook a caller
// is running.
template <typename Hook> Hook load(const Hook& slot) {
    std::lock_guard lock(state().mutex);
    return slot;
}

} // namespace

void setSqliteInitializer(SqliteHook hook) {
    store(state().sqliteInitializer, std::move(hook));
}
SqliteHook sqliteInitializer() {
    return load(state().sqliteInitializer);
}
void setSqliteFileGuard(SqliteHook hook) {
    store(state().sqliteFileGuard, std::move(hook));
}
SqliteHook sqliteFileGuard() {
    return load(state().sqliteFileGuard);
}
void setPgInitializer(PgHook hook) {
    store(state().pgInitializer, std::move(hook));
}
PgHook pgInitializer() {
    return load(state().pgInitializer);
}

int subscribeStatements(StatementCallback callback) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const int id = s.nextId++;
    s.observers.emplace_back(id, std::move(callback));
    ++s.observerCount;
    return id;
}

void unsubscribeStatements(int id) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    for (auto it = s.observers.begin(); it != s.observers.end(); ++it) {
        if (it->first == id) {
            s.observers.erase(it);
            --s.observerCount;
            return;
        }
    }
}

bool statementsWatched() {
    // Relaxed order is enough: the count guards no other data, and notifyStatementObservers reads
    // the list under the mutex.
    return state().observerCount.load(std::memory_order_relaxed) != 0;
}

void notifyStatementObservers(const ExecutedStatement& statement) {
    // A snapshot: an observer removed after it is taken still gets this statement, and one added
    // by a callback first hears the next.
    std::vector<StatementCallback> callbacks;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        for (const auto& entry : s.observers)
            callbacks.push_back(entry.second);
    }
    for (const auto& callback : callbacks)
        callback(statement);
}

} // namespace db::hooks
