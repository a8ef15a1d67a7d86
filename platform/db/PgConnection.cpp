#include "platform/db/PgConnection.h"

#include "platform/db/Hooks.h"
#include "platform/db/PgConnectionString.h"
#include "platform/db/PgResult.h"
#include "platform/db/PgValues.h"
#include "platform/db/Transaction.h"
#include "platform/db/TranslatedColumns.h"
#include "platform/sql/PgFunctions.h"
#include "platform/sql/Translator.h"

#include <libpq-fe.h>

#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <regex>
#include <string_view>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>
#include <unordered_map>

namespace db {

using pg::BoundValues;
using pg::Result;

namespace {

constexpr std::size_t kMaxCachedStatements = 256;

std::string quoteIdent(const QString& name) {
    std::string out = "\"";
    for (char c : name.toStdString()) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace

struct PgConnection::Impl {
    enum class State { Idle, Reading, Transaction } state = State::Idle;
    // The next runQuery reads in a read-only transaction (runReadOnlyQuery).
    bool readOnlyNext = false;
    // The reading transaction in progress was begun read-only.
    bool readingReadOnly = false;
    // A transaction begun by a savepoint outside one: releasing that savepoint commits it.
    QString implicitSavepoint;
    std::shared_ptr<const sql::Catalogue> catalogue;
    std::unique_ptr<sql::Translator> translator;
    // Engine text -> name of its prepared statement (a query's: the DECLARE of a cursor; one
    // per cursor name, since a statement may be open more than once).
    std::unordered_map<std::string, std::string> prepared;
    std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> declares;
    // Statements planned for their values every time (plannedForItsValues), by cache key: the
    // parameter types the server gave their prepared statement, sent with the text.
    std::unordered_map<std::string, std::vector<Oid>> parameterTypes;
    std::set<std::string> openCursors;
    // Statements whose last result ended within its first batch, by engine text: read whole,
    // limited to one row more than a batch, with no cursor and no transaction of the
    // driver's (one statement, its plan cached by the server), through the prepared
    // statement of the limited text; their result columns described once.
    struct Whole {
        std::string limited;
        std::vector<ColumnInfo> columns;
    };
    std::unordered_map<std::string, Whole> direct;
    std::vector<PgCursor*> cursors;
    // Results opened outside the caller's transactions whose server cursor ended with a
    // transaction (suspended): each opens again where it stopped when read on.
    std::vector<PgCursor*> suspended;
    long long counter = 0;
    // Passwords of the connection string: never repeated in a message.
    std::vector<std::string> secrets;
    // Commands sent without waiting for their answer (the end of a reading transaction):
    // the answers are read before anything else is sent.
    int pendingAnswers = 0;
    // The server ended the session: every later call fails without reaching libpq.
    bool lost = false;
    std::string lostWhy;
    // The id of the transaction (pg_current_xact_id) whose COMMIT the lost session did not
    // answer, when it wrote.
    QString lostCommitId;
};

namespace {

// One command of a pipeline: a text without parameters, a prepared statement's name with its
// values, or (`types` set) a statement's text with its values and their types, parsed and
// planned for those values; kFlush asks the server to send what it has answered so far before
// it goes on (it has no answer of its own).
struct Command {
    const char* text;
    const BoundValues* values = nullptr;
    const std::vector<Oid>* types = nullptr;
};
constexpr const char* kFlush = nullptr;

// A statement that matches a bound value by LIKE: its best plan depends on the pattern (the
// word index for a pattern with three letters in a row, the table read in parallel for a
// shorter one), and a plan the server caches for no value in particular took the index for
// every pattern: a two-letter word read the whole index and then every row, five times slower
// than the table read. Such a statement is planned for its values every time it runs.
bool plannedForItsValues(const std::string& text) {
    return text.find(" LIKE $") != std::string::npos;
}

// Sends the commands at once and reads their answers in order: one round trip for all. A
// command after a failed one is not run (its answer says so). Answers the connection could
// not give are null results.
std::vector<Result> sendTogether(PGconn* conn, std::initializer_list<Command> commands) {
    std::size_t expected = 0;
    for (const Command& c : commands)
        expected += c.text != kFlush ? 1 : 0;
    std::vector<Result> out;
    out.reserve(expected);
    bool sent = PQenterPipelineMode(conn) == 1;
    for (const Command& c : commands) {
        if (!sent)
            break;
        if (c.text == kFlush)
            sent = PQsendFlushRequest(conn) == 1;
        else if (c.values == nullptr)
            sent = PQsendQueryParams(conn, c.text, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        else if (c.types != nullptr)
            sent = PQsendQueryParams(conn, c.text, static_cast<int>(c.values->values.size()),
                                     c.types->data(), c.values->pointers.data(), nullptr, nullptr,
                                     0) == 1;
        else
            sent = PQsendQueryPrepared(conn, c.text, static_cast<int>(c.values->values.size()),
                                       c.values->pointers.data(), nullptr, nullptr, 0) == 1;
    }
    if (sent && PQpipelineSync(conn) == 1) {
        for (std::size_t i = 0; i < expected; ++i) {
            PGresult* r = PQgetResult(conn);
            if (r == nullptr)
                break;
            out.emplace_back(r);
            // Each command's answer ends with a null.
            while (PGresult* more = PQgetResult(conn))
                PQclear(more);
        }
        if (out.size() == expected)
            PQclear(PQgetResult(conn)); // the synchronisation point's own answer
    }
    PQexitPipelineMode(conn);
    while (out.size() < expected)
        out.emplace_back(nullptr);
    return out;
}

// The first answer that is not a success, or nullptr.
const Result* firstFailure(const std::vector<Result>& answers) {
    for (const Result& r : answers) {
        const ExecStatusType status = r.get() ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            return &r;
    }
    return nullptr;
}

} // namespace

class PgCursor : public Cursor {
public:
    // `name` is the server's cursor; empty for a result read whole (`first` is all of it).
    PgCursor(PgConnection* owner, std::string name, std::shared_ptr<Result> first,
             std::vector<ColumnInfo> columns)
        : owner_(owner), name_(std::move(name)), batch_(std::move(first)),
          columns_(std::move(columns)) {
        rows_ = PQntuples(batch_->get());
        last_ = name_.empty() || rows_ < PgConnection::kBatchRows;
        if (last_)
            close();
    }
    ~PgCursor() override {
        try {
            close();
        } catch (const DatabaseError&) {
            // The connection is gone or its transaction failed: the cursor went with it.
        }
        unlist();
    }

    // What opening the cursor again needs: its DECLARE (prepared under `declareKey`), the
    // values it was opened with, and whether it was opened outside the caller's
    // transactions and may run again (it draws no sequence number).
    void keepOpening(std::string declare, std::string declareKey, std::vector<pg::TextValue> values,
                     bool outside, bool repeatable) {
        declare_ = std::move(declare);
        declareKey_ = std::move(declareKey);
        values_ = std::move(values);
        outside_ = outside;
        repeatable_ = repeatable;
        fetched_ = rows_;
    }
    PgCursor(const PgCursor&) = delete;
    PgCursor& operator=(const PgCursor&) = delete;

    const std::vector<ColumnInfo>& columns() const override { return columns_; }

    bool fetch(std::vector<QVariant>& row) override {
        if (useBuffer_) {
            if (bufferNext_ >= buffered_.size())
                return false;
            row = std::move(buffered_[bufferNext_++]);
            return true;
        }
        if (next_ >= rows_) {
            if (last_ || owner_ == nullptr)
                return false;
            if (suspended_)
                reopen();
            else
                fetchBatch();
            if (rows_ == 0)
                return false;
        }
        row.resize(columns_.size());
        for (std::size_t c = 0; c < columns_.size(); ++c)
            pg::readValue(batch_->get(), next_, static_cast<int>(c), columns_[c].type, row[c]);
        ++next_;
        return true;
    }

    // Reads the rest of the rows into memory and closes the server's cursor: the rows stay
    // readable after the transaction that held the cursor ends.
    void drain() {
        if (useBuffer_ || closed_)
            return;
        std::vector<std::vector<QVariant>> rest;
        std::vector<QVariant> row;
        while (fetch(row))
            rest.push_back(row);
        buffered_ = std::move(rest);
        bufferNext_ = 0;
        useBuffer_ = true;
    }

    void detach() { owner_ = nullptr; }

    // The end of a transaction: a result opened outside the caller's transactions stops
    // where it is and opens again when read on (a large list is not read to its end for a
    // commit nobody asked it of); any other is read to its end, keeping its rows.
    void settle() {
        if (useBuffer_ || closed_ || owner_ == nullptr)
            return;
        if (!outside_ || !repeatable_) {
            drain();
            return;
        }
        unlist();
        suspended_ = true;
        owner_->impl_->suspended.push_back(this);
    }

    // Whether the rows still to come are read from a statement run again.
    bool suspended() const { return suspended_; }

private:
    void reopen() {
        pg::BoundValues bound;
        bound.values = values_;
        for (const pg::TextValue& v : bound.values)
            bound.pointers.push_back(v.text.isNull() ? nullptr : v.text.constData());
        batch_ = owner_->reopenCursor(name_, declare_, declareKey_, bound, fetched_);
        unsuspend();
        owner_->impl_->cursors.push_back(this);
        afterBatch();
    }

    void unsuspend() {
        if (!suspended_ || owner_ == nullptr)
            return;
        suspended_ = false;
        auto& list = owner_->impl_->suspended;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    void afterBatch() {
        rows_ = PQntuples(batch_->get());
        fetched_ += rows_;
        next_ = 0;
        last_ = rows_ < PgConnection::kBatchRows;
        if (last_)
            close();
    }

    void fetchBatch() {
        try {
            batch_ = owner_->fetchBatch(name_);
        } catch (const DatabaseError&) {
            last_ = true;
            try {
                close();
            } catch (const DatabaseError&) {
                // The fetch's own error is the one to report.
            }
            throw;
        }
        afterBatch();
    }

    void close() {
        if (closed_ || owner_ == nullptr)
            return;
        closed_ = true;
        auto* impl = owner_->impl_.get();
        if (!name_.empty())
            impl->openCursors.erase(name_);
        // A suspended cursor has nothing open on the server.
        if (suspended_) {
            unsuspend();
            return;
        }
        unlist();
        // The last cursor of a reading transaction goes with the transaction's end.
        const bool lastReading =
            impl->state == PgConnection::Impl::State::Reading && impl->cursors.empty();
        if (!name_.empty() && !lastReading && !impl->lost &&
            PQtransactionStatus(owner_->conn_) == PQTRANS_INTRANS)
            owner_->executeNative("CLOSE " + name_);
        owner_->endReadingIfIdle();
    }

    void unlist() {
        if (owner_ == nullptr)
            return;
        auto& list = owner_->impl_->cursors;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    friend class PgConnection;
    PgConnection* owner_;
    std::string name_;
    std::shared_ptr<Result> batch_;
    std::vector<ColumnInfo> columns_;
    int rows_ = 0;
    int next_ = 0;
    bool last_ = false;
    bool closed_ = false;
    bool useBuffer_ = false;
    bool outside_ = false;
    bool repeatable_ = false;
    bool suspended_ = false;
    // Rows the server's cursor has given so far: where an opening again goes on.
    long long fetched_ = 0;
    std::string declare_;
    std::string declareKey_;
    std::vector<pg::TextValue> values_;
    std::vector<std::vector<QVariant>> buffered_;
    std::size_t bufferNext_ = 0;
};

bool PgConnection::libpqOption(const QString& key) {
    return pg::libpqKeyword(key);
}

void PgConnection::setInitializer(std::function<void(PgConnection&)> init) {
    hooks::setPgInitializer(std::move(init));
}

namespace {

// Connects as PQconnectdb does (every host of the list in turn, target_session_attrs), with
// the server's refusal worded verbosely, so that its SQLSTATE comes with its text. The wait
// for each answer is bounded by connect_timeout when the string gives one.
PGconn* connectTelling(const char* conninfo) {
    PGconn* c = PQconnectStart(conninfo);
    if (c == nullptr || PQstatus(c) == CONNECTION_BAD)
        return c;
    PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
    int timeoutMs = -1;
    if (PQconninfoOption* given = PQconninfo(c)) {
        for (PQconninfoOption* o = given; o->keyword != nullptr; ++o) {
            if (std::string_view(o->keyword) == "connect_timeout" && o->val != nullptr &&
                std::atoi(o->val) > 0)
                timeoutMs = std::max(2, std::atoi(o->val)) * 1000;
        }
        PQconninfoFree(given);
    }
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
        pollfd wait{PQsocket(c),
                    static_cast<short>(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (wait.fd < 0)
            break;
        const int ready = ::poll(&wait, 1, timeoutMs);
        if (ready == 0)
            break; // connect_timeout: the status stays not OK
        if (ready < 0 && errno != EINTR)
            break;
        status = PQconnectPoll(c);
    }
    PQsetErrorVerbosity(c, PQERRORS_DEFAULT);
    return c;
}

} // namespace

PgConnection::PgConnection(const QString& connectionString, QMap<QString, QString> options)
    : PgConnection(pg::readTarget(connectionString, std::move(options))) {}

PgConnection::PgConnection(pg::Target target)
    : Connection(target.connectionString, std::move(target.options)),
      impl_(std::make_unique<Impl>()) {
    impl_->secrets = std::move(target.secrets);
    conn_ = connectTelling(target.conninfo.constData());
    if (PQstatus(conn_) != CONNECTION_OK) {
        // A server that refused the session (too many clients, starting up, a wrong password)
        // says why by its SQLSTATE, in front of its text in whatever language it speaks; a
        // server that could not be reached has none.
        std::string state = "08001";
        std::string why = pg::trimmed(conn_ != nullptr ? PQerrorMessage(conn_) : "out of memory");
        static const std::regex refusal("(FATAL|ERROR|PANIC):  ([0-9A-Z]{5}): ");
        std::smatch m;
        if (std::regex_search(why, m, refusal)) {
            state = m[2];
            why.erase(static_cast<std::size_t>(m.position(2)),
                      static_cast<std::size_t>(m.length(2)) + 2);
        }
        // Only the first line of each message (the verbose form adds where in the server).
        std::string lines;
        for (std::size_t at = 0; at < why.size();) {
            const std::size_t end = std::min(why.find('\n', at), why.size());
            const std::string line = why.substr(at, end - at);
            if (line.rfind("LOCATION:", 0) != 0 && line.rfind("DETAIL:", 0) != 0 &&
                line.rfind("HINT:", 0) != 0 && !line.empty())
                lines += (lines.empty() ? "" : " ") + line;
            at = end + 1;
        }
        why =
            pg::scrub(lines.empty() ? "the server did not answer in time" : lines, impl_->secrets);
        PQfinish(conn_);
        conn_ = nullptr;
        const std::string shown = Connection::withoutSecrets(connectionString()).toStdString();
        throw DatabaseError("Cannot connect to " + shown + ": " + why, pg::stateCode(state), state);
    }
    try {
        PQsetClientEncoding(conn_, "UTF8");
        // The server's notices (a DROP ... IF EXISTS that found nothing) are no one's business.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        // Dates travel as ISO text, read and written in the form the data layer uses.
        executeNative("SET DateStyle = ISO, YMD; SET IntervalStyle = postgres");
        // A row or table another session holds is waited for a bounded time, then the
        // statement fails (SQLSTATE 55P03, ErrorClass::Busy) and undoes itself, instead of
        // freezing the storekeeper's window until the other session ends.
        executeNative("SET lock_timeout = " + std::to_string(lockTimeoutMs()));
        executeNative(sql::pgSessionFunctionsSql());
        impl_->translator = std::make_unique<sql::Translator>(sql::Dialect::PostgreSQL, nullptr);
        if (const auto init = hooks::pgInitializer())
            init(*this);
    } catch (...) {
        PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

int PgConnection::lockTimeoutMs() const {
    const QString given = option(QStringLiteral("lock_timeout")).trimmed();
    if (given.isEmpty())
        return kDefaultLockTimeoutMs;
    bool ok = false;
    const double seconds = given.toDouble(&ok);
    // At least a millisecond: 0 would mean waiting without end.
    if (!ok || !(seconds >= 0.001) || seconds > 3600)
        throw DatabaseError("connection option lock_timeout is not a number of seconds between "
                            "0.001 and 3600: " +
                            given.toStdString());
    return static_cast<int>(seconds * 1000);
}

PgConnection::~PgConnection() {
    for (PgCursor* c : impl_->cursors)
        c->detach();
    for (PgCursor* c : impl_->suspended)
        c->detach();
    impl_->cursors.clear();
    impl_->suspended.clear();
    if (conn_ != nullptr)
        PQfinish(conn_);
}

pg_conn* PgConnection::handle() {
    readPendingAnswers();
    return conn_;
}

void PgConnection::readPendingAnswers() {
    std::string why;
    while (impl_->pendingAnswers > 0) {
        --impl_->pendingAnswers;
        bool failed = false;
        while (PGresult* r = PQgetResult(conn_)) {
            const ExecStatusType status = PQresultStatus(r);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                failed = true;
                if (const char* m = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY))
                    why = m;
            }
            PQclear(r);
        }
        // A reading transaction that could not end is undone: it changed nothing either way.
        if (failed && PQstatus(conn_) == CONNECTION_OK &&
            PQtransactionStatus(conn_) != PQTRANS_IDLE)
            PQclear(PQexec(conn_, "ROLLBACK"));
    }
    if (PQstatus(conn_) == CONNECTION_BAD && !impl_->lost) {
        impl_->lost = true;
        impl_->lostWhy = why;
    }
}

void PgConnection::ready() {
    readPendingAnswers();
    if (impl_->lost)
        throw pg::connectionLost(impl_->lostWhy);
}

void PgConnection::check(const Result& r) {
    try {
        r.check(conn_, impl_->secrets);
    } catch (const DatabaseError& e) {
        if (e.sqlState() == pg::kConnectionLost && !impl_->lost) {
            impl_->lost = true;
            impl_->lostWhy = pg::lostReason(r.get(), conn_);
        }
        throw;
    }
}

void PgConnection::undo(const char* sqlText) {
    if (!impl_->lost && PQstatus(conn_) == CONNECTION_OK)
        PQclear(PQexec(conn_, sqlText));
}

void PgConnection::executeNative(const std::string& sqlText) {
    ready();
    check(Result(PQexec(conn_, sqlText.c_str())));
}

void PgConnection::begin() {
    if (impl_->state == Impl::State::Transaction)
        throw DatabaseError(std::string("a transaction is already active"));
    // A read-only reading transaction cannot become a writing one: its results are read to
    // their end and it ends first.
    if (impl_->state == Impl::State::Reading && impl_->readingReadOnly) {
        settleCursors();
        endReadingIfIdle();
    }
    // A reading transaction of the driver's becomes the caller's: with read-committed
    // isolation every statement sees what was committed before it, either way.
    if (impl_->state == Impl::State::Idle)
        executeNative("BEGIN");
    impl_->state = Impl::State::Transaction;
}

void PgConnection::settleCursors() {
    const std::vector<PgCursor*> open = impl_->cursors;
    for (PgCursor* c : open)
        c->settle();
}

void PgConnection::commit() {
    if (impl_->state != Impl::State::Transaction)
        throw DatabaseError(std::string("no transaction is active"));
    settleCursors();
    impl_->state = Impl::State::Idle;
    impl_->implicitSavepoint.clear();
    ready();
    // The transaction's id (only a transaction that wrote has one) travels in the COMMIT's
    // round trip: should the session be lost before the COMMIT is answered, a new session
    // can ask the server whether that transaction committed. The server sends the id before
    // it begins the COMMIT (the flush), so the id is here whatever ends the session then.
    std::vector<Result> answers = sendTogether(
        conn_, {{"SELECT pg_current_xact_id_if_assigned()::text"}, {kFlush}, {"COMMIT"}});
    const Result& id = answers[0];
    const Result& committed = answers[1];
    const auto statusOf = [](const Result& r) {
        return r.get() != nullptr ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    };
    if (statusOf(committed) == PGRES_COMMAND_OK)
        return;
    const bool idKnown = statusOf(id) == PGRES_TUPLES_OK && PQntuples(id.get()) == 1 &&
                         PQgetisnull(id.get(), 0, 0) == 0;
    // A COMMIT the server never ran (the id's statement failed first) leaves the transaction
    // open: undone, and the id's error is the one to raise.
    const bool commitRan = statusOf(committed) != PGRES_PIPELINE_ABORTED;
    if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE)
        undo("ROLLBACK");
    try {
        check(commitRan || statusOf(id) == PGRES_TUPLES_OK ? committed : id); // raises
    } catch (const DatabaseError&) {
        if (impl_->lost && idKnown)
            impl_->lostCommitId = QString::fromUtf8(PQgetvalue(id.get(), 0, 0));
        throw;
    }
}

QString PgConnection::lostCommitId() const {
    return impl_->lost ? impl_->lostCommitId : QString();
}

CommitFate PgConnection::commitFate(const QString& id) {
    // The id is the server's own decimal text; nothing else reaches the statement.
    if (id.isEmpty() || id.size() > 20 ||
        !std::all_of(id.begin(), id.end(), [](QChar c) { return c.isDigit(); }))
        return CommitFate::Unknown;
    const std::string status = "SELECT pg_xact_status('" + id.toStdString() + "'::xid8)";
    for (int waitedMs = 0;; waitedMs += 20) {
        ready();
        // Inside a transaction under a savepoint, so that a refusal leaves it usable.
        const bool guarded = impl_->state != Impl::State::Idle;
        std::vector<Result> answers = guarded
                                          ? sendTogether(conn_, {{"SAVEPOINT tavro_fate"},
                                                                 {status.c_str()},
                                                                 {"RELEASE SAVEPOINT tavro_fate"}})
                                          : sendTogether(conn_, {{status.c_str()}});
        const Result& r = answers[guarded ? 1 : 0];
        if (firstFailure(answers) != nullptr) {
            if (guarded)
                undo("ROLLBACK TO SAVEPOINT tavro_fate; RELEASE SAVEPOINT tavro_fate");
            // 22023: an id this server never gave (a standby that took over before any of the
            // transaction reached it): nothing of it is on this server.
            const char* state = r.get() ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
            if (state != nullptr && std::string_view(state) == "22023")
                return CommitFate::Aborted;
            if (r.get() == nullptr || PQstatus(conn_) == CONNECTION_BAD)
                check(r); // a session lost meanwhile says so
            return CommitFate::Unknown;
        }
        // NULL: too old for the server to keep its status.
        if (PQntuples(r.get()) != 1 || PQgetisnull(r.get(), 0, 0) != 0)
            return CommitFate::Unknown;
        const std::string_view fate = PQgetvalue(r.get(), 0, 0);
        if (fate == "committed")
            return CommitFate::Committed;
        if (fate == "aborted")
            return CommitFate::Aborted;
        // In progress: the backend that lost it is still ending (or a synchronous standby's
        // wait holds it); it commits or aborts as it goes.
        if (waitedMs >= kCommitFateWaitMs)
            return CommitFate::Unknown;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void PgConnection::rollback() {
    // A session the server ended took its transaction with it: nothing is left to undo.
    if (impl_->lost) {
        impl_->state = Impl::State::Idle;
        impl_->implicitSavepoint.clear();
        return;
    }
    if (impl_->state != Impl::State::Transaction)
        throw DatabaseError(std::string("no transaction is active"));
    // Results opened in the transaction keep the rows they read; the rest is read first.
    try {
        settleCursors();
    } catch (const DatabaseError&) {
        // A failed transaction cannot be read on: its results end where they are.
    }
    impl_->state = Impl::State::Idle;
    impl_->implicitSavepoint.clear();
    if (impl_->lost)
        return;
    executeNative("ROLLBACK");
}

bool PgConnection::inTransaction() const {
    return impl_->state == Impl::State::Transaction;
}

void PgConnection::endReadingIfIdle() {
    if (impl_->state != Impl::State::Reading || !impl_->cursors.empty())
        return;
    impl_->state = Impl::State::Idle;
    if (impl_->lost)
        return;
    readPendingAnswers();
    // The end of a reading transaction is sent without waiting: its answer is read before
    // the next command, so a result that ends within its first batch costs one round trip.
    if (PQsendQuery(conn_, "COMMIT") == 1)
        ++impl_->pendingAnswers;
    else
        readPendingAnswers();
}

void PgConnection::savepoint(const QString& name) {
    if (impl_->state != Impl::State::Transaction) {
        begin();
        impl_->implicitSavepoint = name;
    }
    executeNative(std::string("SAVEPOINT ").append(quoteIdent(name)));
}

void PgConnection::releaseSavepoint(const QString& name) {
    executeNative(std::string("RELEASE SAVEPOINT ").append(quoteIdent(name)));
    if (!impl_->implicitSavepoint.isEmpty() && impl_->implicitSavepoint == name)
        commit();
}

void PgConnection::rollbackToSavepoint(const QString& name) {
    executeNative(std::string("ROLLBACK TO SAVEPOINT ").append(quoteIdent(name)));
}

sql::Dialect PgConnection::dialect() const {
    return sql::Dialect::PostgreSQL;
}

void PgConnection::setCatalogue(std::shared_ptr<const sql::Catalogue> catalogue) {
    impl_->catalogue = std::move(catalogue);
    impl_->direct.clear();
    impl_->translator =
        std::make_unique<sql::Translator>(sql::Dialect::PostgreSQL, impl_->catalogue);
}

std::shared_ptr<const sql::Catalogue> PgConnection::catalogue() const {
    return impl_->catalogue;
}

namespace {

bool returnsRows(const sql::EngineStatement& es) {
    return es.returnsRows || es.text.rfind("SELECT", 0) == 0;
}

const char* stateOf(const Result& r) {
    const char* state = r.get() ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
    return state != nullptr ? state : "";
}

} // namespace

const std::string& PgConnection::prepare(const std::string& text, const std::string& key,
                                         const BoundValues& bound) {
    auto& cache = impl_->prepared;
    if (auto found = cache.find(key); found != cache.end())
        return found->second;
    if (cache.size() + impl_->declares.size() >= kMaxCachedStatements) {
        // Only the driver's own statements: the session may hold prepared statements of
        // its own (the suite keeps state across rollbacks in them).
        std::string deallocate;
        for (const auto& [cachedKey, statementName] : cache)
            deallocate.append("DEALLOCATE ").append(statementName).append(";");
        if (!deallocate.empty())
            executeNative(deallocate);
        cache.clear();
        impl_->declares.clear();
        impl_->parameterTypes.clear();
    }
    const std::string name = std::string("tavro_s").append(std::to_string(++impl_->counter));
    const int n = static_cast<int>(bound.values.size());
    // A statement the server refuses to prepare would end the transaction it is sent in: it
    // is prepared under a savepoint of its own there.
    const bool guarded = impl_->state != Impl::State::Idle;
    if (guarded)
        executeNative("SAVEPOINT tavro_prepare");
    Result r(PQprepare(conn_, name.c_str(), text.c_str(), n, nullptr));
    // 42P18: a parameter the statement gives no type (`$1 IS NULL`): the values' own types
    // settle it.
    if (std::string_view(stateOf(r)) == "42P18") {
        if (guarded)
            undo("ROLLBACK TO SAVEPOINT tavro_prepare");
        std::vector<Oid> types;
        for (const pg::TextValue& v : bound.values)
            types.push_back(v.type == 0 ? pg::kText : v.type);
        r = Result(PQprepare(conn_, name.c_str(), text.c_str(), n, types.data()));
    }
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        if (guarded)
            undo("ROLLBACK TO SAVEPOINT tavro_prepare; RELEASE SAVEPOINT tavro_prepare");
        check(r);
    }
    if (guarded)
        executeNative("RELEASE SAVEPOINT tavro_prepare");
    return cache.emplace(key, name).first->second;
}

PgConnection::Statement PgConnection::sendable(const std::string& text, const std::string& key,
                                               const BoundValues& bound) {
    const std::string& name = prepare(text, key, bound);
    if (!plannedForItsValues(text))
        return {name, nullptr};
    // The statement is prepared once all the same: the server settles its parameters' types
    // there, and the text goes with them, as the prepared statement would have been run.
    auto found = impl_->parameterTypes.find(key);
    if (found == impl_->parameterTypes.end()) {
        Result described(PQdescribePrepared(conn_, name.c_str()));
        check(described);
        std::vector<Oid> types(static_cast<std::size_t>(PQnparams(described.get())));
        for (std::size_t i = 0; i < types.size(); ++i)
            types[i] = PQparamtype(described.get(), static_cast<int>(i));
        found = impl_->parameterTypes.emplace(key, std::move(types)).first;
    }
    return {text, &found->second};
}

std::shared_ptr<Result> PgConnection::reopenCursor(const std::string& cursor,
                                                   const std::string& declare,
                                                   const std::string& declareKey,
                                                   const BoundValues& bound, long long skip) {
    ready();
    const Statement prepared = sendable(declare, declareKey, bound);
    const std::string move = "MOVE FORWARD " + std::to_string(skip) + " FROM " + cursor;
    const std::string fetch = "FETCH " + std::to_string(kBatchRows) + " FROM " + cursor;
    // As at its first opening: in a reading transaction of the driver's outside a
    // transaction, under a savepoint inside one. The rows already read are skipped on the
    // server.
    const bool begins = impl_->state == Impl::State::Idle;
    std::vector<Result> answers =
        begins ? sendTogether(conn_, {{"BEGIN"},
                                      {prepared.sent.c_str(), &bound, prepared.types},
                                      {move.c_str()},
                                      {fetch.c_str()}})
               : sendTogether(conn_, {{"SAVEPOINT tavro_statement"},
                                      {prepared.sent.c_str(), &bound, prepared.types},
                                      {move.c_str()},
                                      {fetch.c_str()},
                                      {"RELEASE SAVEPOINT tavro_statement"}});
    if (const Result* failed = firstFailure(answers)) {
        undo(begins ? "ROLLBACK"
                    : "ROLLBACK TO SAVEPOINT tavro_statement; RELEASE SAVEPOINT tavro_statement");
        check(*failed);
    }
    if (begins) {
        impl_->state = Impl::State::Reading;
        impl_->readingReadOnly = false;
    }
    return std::make_shared<Result>(std::move(answers[3]));
}

std::shared_ptr<Result> PgConnection::fetchBatch(const std::string& cursor) {
    ready();
    std::string fetch = "FETCH ";
    fetch += std::to_string(kBatchRows);
    fetch += " FROM ";
    fetch += cursor;
    // Under a savepoint, so that a failed fetch leaves the transaction and its other results
    // usable.
    std::vector<Result> answers = sendTogether(
        conn_, {{"SAVEPOINT tavro_fetch"}, {fetch.c_str()}, {"RELEASE SAVEPOINT tavro_fetch"}});
    if (const Result* failed = firstFailure(answers)) {
        undo("ROLLBACK TO SAVEPOINT tavro_fetch; RELEASE SAVEPOINT tavro_fetch");
        check(*failed);
    }
    return std::make_shared<Result>(std::move(answers[1]));
}

Result PgConnection::runStatement(const Statement& st, const BoundValues& bound) {
    if (impl_->state == Impl::State::Idle) {
        const int n = static_cast<int>(bound.values.size());
        Result r(st.types != nullptr ? PQexecParams(conn_, st.sent.c_str(), n, st.types->data(),
                                                    bound.pointers.data(), nullptr, nullptr, 0)
                                     : PQexecPrepared(conn_, st.sent.c_str(), n,
                                                      bound.pointers.data(), nullptr, nullptr, 0));
        check(r);
        return r;
    }
    // Inside a transaction under a savepoint of its own, sent with the statement: a statement
    // the server refuses undoes itself alone.
    std::vector<Result> answers = sendTogether(conn_, {{"SAVEPOINT tavro_statement"},
                                                       {st.sent.c_str(), &bound, st.types},
                                                       {"RELEASE SAVEPOINT tavro_statement"}});
    if (const Result* failed = firstFailure(answers)) {
        undo("ROLLBACK TO SAVEPOINT tavro_statement; RELEASE SAVEPOINT tavro_statement");
        check(*failed);
    }
    return std::move(answers[1]);
}

long long PgConnection::executeOne(const sql::EngineStatement& es, const BoundParams& params) {
    const BoundValues bound = pg::bindAll(es, params);
    ready();
    const Result r = runStatement(sendable(es.text, es.text, bound), bound);
    if (es.rowsAffected)
        return *es.rowsAffected;
    const char* tuples = PQcmdTuples(r.get());
    return tuples[0] != '\0' ? std::atoll(tuples) : 0LL;
}

bool PgConnection::drawsNumbers(const std::string& text) const {
    const auto& catalogue = impl_->catalogue;
    return catalogue && !catalogue->nextvalFunction.empty() &&
           text.find(catalogue->nextvalFunction) != std::string::npos;
}

bool PgConnection::safeToRepeat(const std::string& text) const {
    const auto& catalogue = impl_->catalogue;
    if (!catalogue)
        return true;
    if (!catalogue->nextvalFunction.empty() &&
        text.find(catalogue->nextvalFunction) != std::string::npos)
        return false;
    for (const auto& [oracle, overloads] : catalogue->routines) {
        for (const auto& [argc, engine] : overloads) {
            if (!engine.empty() && text.find(engine) != std::string::npos)
                return false;
        }
    }
    return true;
}

std::unique_ptr<Cursor> PgConnection::runQuery(const QString& statement,
                                               const BoundParams& params) {
    const auto translation = translateStatement(*impl_->translator, statement);
    const auto& statements = translation->statements;
    if (statements.empty())
        throw DatabaseError(std::string("empty statement"));
    const sql::EngineStatement& es = statements.back();
    if (!returnsRows(es))
        throw DatabaseError(std::string("the statement returns no rows"));
    const BoundValues bound = pg::bindAll(es, params);
    for (std::size_t k = 0; k + 1 < statements.size(); ++k)
        executeOne(statements[k], params);
    ready();
    // A read-only statement always reads through a cursor in a read-only transaction.
    const bool readOnly = impl_->readOnlyNext;
    impl_->readOnlyNext = false;
    // A reading transaction begun read-only cannot take this statement (it may write
    // through a routine): its results are read to their end and it ends first.
    if (!readOnly && impl_->state == Impl::State::Reading && impl_->readingReadOnly) {
        settleCursors();
        endReadingIfIdle();
    }
    if (auto hit = impl_->direct.find(es.text); !readOnly && hit != impl_->direct.end()) {
        Impl::Whole& whole = hit->second;
        if (whole.limited.empty()) {
            whole.limited = es.text;
            whole.limited += " LIMIT ";
            whole.limited += std::to_string(kBatchRows + 1);
        }
        Result r = runStatement(sendable(whole.limited, whole.limited, bound), bound);
        if (PQntuples(r.get()) <= kBatchRows) {
            if (whole.columns.empty())
                whole.columns = pg::describeColumns(r.get(), es);
            return std::make_unique<PgCursor>(
                this, std::string(), std::make_shared<Result>(std::move(r)), whole.columns);
        }
        // More rows than a batch this time (they are dropped): a cursor from now on.
        impl_->direct.erase(hit);
    }
    // A cursor name of this statement not open now, or a new one.
    auto& declared = impl_->declares[es.text];
    std::string cursorName;
    std::string declareKey;
    for (const auto& [key, name] : declared) {
        if (impl_->openCursors.count(name) == 0) {
            cursorName = name;
            declareKey = key;
            break;
        }
    }
    if (cursorName.empty()) {
        cursorName = std::string("tavro_c").append(std::to_string(++impl_->counter));
        declareKey = cursorName + "\n" + es.text;
        declared.emplace_back(declareKey, cursorName);
    }
    const std::string declare = "DECLARE " + cursorName + " NO SCROLL CURSOR FOR " + es.text;
    const Statement prepared = sendable(declare, declareKey, bound);
    std::string fetch = "FETCH ";
    fetch += std::to_string(kBatchRows);
    fetch += " FROM ";
    fetch += cursorName;
    // Outside a transaction the cursor lives in a reading transaction of the driver's, begun,
    // opened and read in one round trip; inside one, under a savepoint of its own as every
    // statement.
    const bool begins = impl_->state == Impl::State::Idle;
    if (readOnly && !begins)
        throw DatabaseError(
            std::string("a statement that may only read needs a transaction of its own"));
    std::vector<Result> answers =
        begins ? sendTogether(conn_, {{readOnly ? "BEGIN READ ONLY" : "BEGIN"},
                                      {prepared.sent.c_str(), &bound, prepared.types},
                                      {fetch.c_str()}})
               : sendTogether(conn_, {{"SAVEPOINT tavro_statement"},
                                      {prepared.sent.c_str(), &bound, prepared.types},
                                      {fetch.c_str()},
                                      {"RELEASE SAVEPOINT tavro_statement"}});
    if (const Result* failed = firstFailure(answers)) {
        undo(begins ? "ROLLBACK"
                    : "ROLLBACK TO SAVEPOINT tavro_statement; RELEASE SAVEPOINT tavro_statement");
        check(*failed);
    }
    const bool outside = impl_->state != Impl::State::Transaction;
    if (begins) {
        impl_->state = Impl::State::Reading;
        impl_->readingReadOnly = readOnly;
    }
    auto first = std::make_shared<Result>(std::move(answers[2]));
    impl_->openCursors.insert(cursorName);
    auto cursor =
        std::make_unique<PgCursor>(this, cursorName, first, pg::describeColumns(first->get(), es));
    if (!cursor->closed_) {
        impl_->cursors.push_back(cursor.get());
        // A read-only result is read to its end rather than opened again later, where it
        // would no longer run in a read-only transaction of its own.
        cursor->keepOpening(declare, declareKey, bound.values, outside,
                            !readOnly && !drawsNumbers(es.text));
    } else if (!readOnly && safeToRepeat(es.text))
        impl_->direct.try_emplace(es.text);
    return cursor;
}

std::unique_ptr<Cursor> PgConnection::runReadOnlyQuery(const QString& statement,
                                                       const BoundParams& params) {
    // The server's read-only transaction refuses every change, nextval() included. A
    // writing transaction cannot turn read-only for one statement and back.
    if (impl_->state == Impl::State::Transaction)
        throw DatabaseError(
            std::string("a statement that may only read cannot run inside a transaction"));
    // The reading transaction in progress ends first (its results stop or are read to their
    // end): the statement needs a read-only transaction of its own.
    if (impl_->state == Impl::State::Reading) {
        settleCursors();
        endReadingIfIdle();
    }
    impl_->readOnlyNext = true;
    try {
        return runQuery(statement, params);
    } catch (...) {
        impl_->readOnlyNext = false;
        throw;
    }
}

long long PgConnection::runExecute(const QString& statement, const BoundParams& params) {
    const auto translation = translateStatement(*impl_->translator, statement);
    const auto& statements = translation->statements;
    // A write outside a transaction commits on its own: a reading transaction ends first,
    // its results read to their end (they keep their rows).
    if (impl_->state == Impl::State::Reading) {
        settleCursors();
        endReadingIfIdle();
    }
    if (statements.size() <= 1)
        return statements.empty() ? 0 : executeOne(statements.front(), params);
    // An anonymous block is all or nothing.
    Transaction block(*this, QStringLiteral("tavro_block"));
    long long changed = 0;
    for (const sql::EngineStatement& es : statements)
        changed += executeOne(es, params);
    block.commit();
    return changed;
}

} // namespace db
