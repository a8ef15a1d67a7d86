#include "platform/db/PgConnection.h"

#include "platform/db/PgConnectionString.h"
#include "platform/db/PgResult.h"
#include "platform/db/PgValues.h"
#include "platform/sql/PgFunctions.h"
#include "platform/sql/Translator.h"

#include <libpq-fe.h>

#include <algorithm>
#include <mutex>
#include <set>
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
    // A transaction begun by a savepoint outside one: releasing that savepoint commits it.
    QString implicitSavepoint;
    std::shared_ptr<const sql::Catalogue> catalogue;
    std::unique_ptr<sql::Translator> translator;
    // Engine text -> name of its prepared statement (a query's: the DECLARE of a cursor; one
    // per cursor name, since a statement may be open more than once).
    std::unordered_map<std::string, std::string> prepared;
    std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> declares;
    std::set<std::string> openCursors;
    std::vector<PgCursor*> cursors;
    long long counter = 0;
    // Passwords of the connection string: never repeated in a message.
    std::vector<std::string> secrets;
};

class PgCursor : public Cursor {
public:
    PgCursor(PgConnection* owner, std::string name, std::shared_ptr<Result> first,
             std::vector<ColumnInfo> columns)
        : owner_(owner), name_(std::move(name)), batch_(std::move(first)),
          columns_(std::move(columns)) {
        rows_ = PQntuples(batch_->get());
        last_ = rows_ < PgConnection::kBatchRows;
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

private:
    void fetchBatch() {
        auto* impl = owner_->impl_.get();
        std::string sql = "FETCH ";
        sql += std::to_string(PgConnection::kBatchRows);
        sql += " FROM ";
        sql += name_;
        owner_->executeNative("SAVEPOINT tavro_fetch");
        Result r(PQexec(owner_->conn_, sql.c_str()));
        try {
            r.check(owner_->conn_, impl->secrets);
        } catch (const DatabaseError&) {
            PQclear(PQexec(owner_->conn_,
                           "ROLLBACK TO SAVEPOINT tavro_fetch; RELEASE SAVEPOINT tavro_fetch"));
            last_ = true;
            close();
            throw;
        }
        owner_->executeNative("RELEASE SAVEPOINT tavro_fetch");
        batch_ = std::make_shared<Result>(r.release());
        rows_ = PQntuples(batch_->get());
        next_ = 0;
        last_ = rows_ < PgConnection::kBatchRows;
        if (last_)
            close();
    }

    void close() {
        if (closed_ || owner_ == nullptr)
            return;
        closed_ = true;
        auto* impl = owner_->impl_.get();
        impl->openCursors.erase(name_);
        unlist();
        // The last cursor of a reading transaction goes with the transaction's end.
        const bool lastReading =
            impl->state == PgConnection::Impl::State::Reading && impl->cursors.empty();
        if (!lastReading && PQtransactionStatus(owner_->conn_) == PQTRANS_INTRANS) {
            const std::string sql = "CLOSE " + name_;
            Result r(PQexec(owner_->conn_, sql.c_str()));
            r.check(owner_->conn_, impl->secrets);
        }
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
    std::vector<std::vector<QVariant>> buffered_;
    std::size_t bufferNext_ = 0;
};

namespace {

std::mutex& initializerMutex() {
    static std::mutex m;
    return m;
}

std::function<void(PgConnection&)>& initializer() {
    static std::function<void(PgConnection&)> f;
    return f;
}

std::function<void(PgConnection&)> currentInitializer() {
    std::lock_guard lock(initializerMutex());
    return initializer();
}

} // namespace

void PgConnection::setInitializer(std::function<void(PgConnection&)> init) {
    std::lock_guard lock(initializerMutex());
    initializer() = std::move(init);
}

PgConnection::PgConnection(const QString& connectionString, QMap<QString, QString> options)
    : PgConnection(pg::readTarget(connectionString, std::move(options))) {}

PgConnection::PgConnection(pg::Target target)
    : Connection(target.connectionString, std::move(target.options)),
      impl_(std::make_unique<Impl>()) {
    impl_->secrets = std::move(target.secrets);
    conn_ = PQconnectdb(target.conninfo.constData());
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string why = pg::scrub(pg::trimmed(PQerrorMessage(conn_)), impl_->secrets);
        PQfinish(conn_);
        conn_ = nullptr;
        const std::string shown = Connection::withoutSecrets(connectionString()).toStdString();
        throw DatabaseError("Cannot connect to " + shown + ": " + why, pg::stateCode("08001"),
                            "08001");
    }
    try {
        PQsetClientEncoding(conn_, "UTF8");
        // The server's notices (a DROP ... IF EXISTS that found nothing) are no one's business.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        // Dates travel as ISO text, read and written in the form the data layer uses.
        executeNative("SET DateStyle = ISO, YMD; SET IntervalStyle = postgres");
        executeNative(sql::pgSessionFunctionsSql());
        impl_->translator = std::make_unique<sql::Translator>(sql::Dialect::PostgreSQL, nullptr);
        if (const auto init = currentInitializer())
            init(*this);
    } catch (...) {
        PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

PgConnection::~PgConnection() {
    for (PgCursor* c : impl_->cursors)
        c->detach();
    impl_->cursors.clear();
    if (conn_ != nullptr)
        PQfinish(conn_);
}

void PgConnection::executeNative(const std::string& sqlText) {
    Result r(PQexec(conn_, sqlText.c_str()));
    r.check(conn_, impl_->secrets);
}

void PgConnection::begin() {
    if (impl_->state == Impl::State::Transaction)
        throw DatabaseError(std::string("a transaction is already active"));
    // A reading transaction of the driver's becomes the caller's: with read-committed
    // isolation every statement sees what was committed before it, either way.
    if (impl_->state == Impl::State::Idle)
        executeNative("BEGIN");
    impl_->state = Impl::State::Transaction;
}

void PgConnection::drainCursors() {
    const std::vector<PgCursor*> open = impl_->cursors;
    for (PgCursor* c : open)
        c->drain();
}

void PgConnection::commit() {
    if (impl_->state != Impl::State::Transaction)
        throw DatabaseError(std::string("no transaction is active"));
    drainCursors();
    impl_->state = Impl::State::Idle;
    impl_->implicitSavepoint.clear();
    executeNative("COMMIT");
}

void PgConnection::rollback() {
    if (impl_->state != Impl::State::Transaction)
        throw DatabaseError(std::string("no transaction is active"));
    // Results opened in the transaction keep the rows they read; the rest is read first.
    try {
        drainCursors();
    } catch (const DatabaseError&) {
        // A failed transaction cannot be read on: its results end where they are.
    }
    impl_->state = Impl::State::Idle;
    impl_->implicitSavepoint.clear();
    executeNative("ROLLBACK");
}

bool PgConnection::inTransaction() const {
    return impl_->state == Impl::State::Transaction;
}

void PgConnection::endReadingIfIdle() {
    if (impl_->state != Impl::State::Reading || !impl_->cursors.empty())
        return;
    impl_->state = Impl::State::Idle;
    // A reading transaction changed nothing: ending it either way is the same.
    Result r(PQexec(conn_, "COMMIT"));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        PQclear(PQexec(conn_, "ROLLBACK"));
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
    impl_->translator =
        std::make_unique<sql::Translator>(sql::Dialect::PostgreSQL, impl_->catalogue);
}

std::shared_ptr<const sql::Catalogue> PgConnection::catalogue() const {
    return impl_->catalogue;
}

namespace {

std::shared_ptr<const sql::Translation> translate(sql::Translator& translator,
                                                  const QString& statement) {
    try {
        return translator.translate(statement.toStdString());
    } catch (const sql::SqlError& e) {
        throw DatabaseError(std::string(e.what()));
    }
}

bool returnsRows(const sql::EngineStatement& es) {
    return es.returnsRows || es.text.rfind("SELECT", 0) == 0;
}

} // namespace

// Runs `body` under a savepoint of its own when a transaction is open, so that a refused
// statement leaves the transaction usable.
template <typename Body> auto PgConnection::underSavepoint(Body&& body) {
    if (impl_->state == Impl::State::Idle)
        return body();
    executeNative("SAVEPOINT tavro_statement");
    try {
        auto result = body();
        executeNative("RELEASE SAVEPOINT tavro_statement");
        return result;
    } catch (...) {
        PQclear(PQexec(conn_, "ROLLBACK TO SAVEPOINT tavro_statement; "
                              "RELEASE SAVEPOINT tavro_statement"));
        throw;
    }
}

pg_result* PgConnection::runPrepared(const std::string& text, const std::string& engineText,
                                     const BoundValues& bound) {
    auto& cache = impl_->prepared;
    auto found = cache.find(engineText);
    if (found == cache.end()) {
        if (cache.size() + impl_->declares.size() >= kMaxCachedStatements) {
            executeNative("DEALLOCATE ALL");
            cache.clear();
            impl_->declares.clear();
        }
        const std::string name = std::string("tavro_s").append(std::to_string(++impl_->counter));
        const int n = static_cast<int>(bound.values.size());
        Result r(PQprepare(conn_, name.c_str(), text.c_str(), n, nullptr));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
            // 42P18: a parameter the statement gives no type (`$1 IS NULL`): the values'
            // own types settle it.
            if (state == nullptr || std::string_view(state) != "42P18")
                r.check(conn_, impl_->secrets);
            std::vector<Oid> types;
            for (const pg::TextValue& v : bound.values)
                types.push_back(v.type == 0 ? pg::kText : v.type);
            Result typed(PQprepare(conn_, name.c_str(), text.c_str(), n, types.data()));
            typed.check(conn_, impl_->secrets);
        }
        found = cache.emplace(engineText, name).first;
    }
    return PQexecPrepared(conn_, found->second.c_str(), static_cast<int>(bound.values.size()),
                          bound.pointers.data(), nullptr, nullptr, 0);
}

long long PgConnection::executeOne(const sql::EngineStatement& es, const BoundParams& params) {
    const BoundValues bound = pg::bindAll(es, params);
    return underSavepoint([&] {
        Result r(runPrepared(es.text, es.text, bound));
        r.check(conn_, impl_->secrets);
        if (es.rowsAffected)
            return *es.rowsAffected;
        const char* tuples = PQcmdTuples(r.get());
        return tuples[0] != '\0' ? std::atoll(tuples) : 0LL;
    });
}

std::unique_ptr<Cursor> PgConnection::runQuery(const QString& statement,
                                               const BoundParams& params) {
    const auto translation = translate(*impl_->translator, statement);
    const auto& statements = translation->statements;
    if (statements.empty())
        throw DatabaseError(std::string("empty statement"));
    const sql::EngineStatement& es = statements.back();
    if (!returnsRows(es))
        throw DatabaseError(std::string("the statement returns no rows"));
    const BoundValues bound = pg::bindAll(es, params);
    for (std::size_t k = 0; k + 1 < statements.size(); ++k)
        executeOne(statements[k], params);
    if (impl_->state == Impl::State::Idle) {
        executeNative("BEGIN");
        impl_->state = Impl::State::Reading;
    }
    // A reading transaction of this statement alone needs no savepoint: on an error it ends.
    const bool alone = impl_->state == Impl::State::Reading && impl_->cursors.empty();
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
    std::unique_ptr<Cursor> out;
    try {
        auto open = [&] {
            Result opened(runPrepared(declare, declareKey, bound));
            opened.check(conn_, impl_->secrets);
            std::string fetch = "FETCH ";
            fetch += std::to_string(kBatchRows);
            fetch += " FROM ";
            fetch += cursorName;
            auto rows = std::make_shared<Result>(PQexec(conn_, fetch.c_str()));
            rows->check(conn_, impl_->secrets);
            return rows;
        };
        auto first = alone ? open() : underSavepoint(open);
        impl_->openCursors.insert(cursorName);
        auto cursor = std::make_unique<PgCursor>(this, cursorName, first,
                                                 pg::describeColumns(first->get(), es));
        if (!cursor->closed_)
            impl_->cursors.push_back(cursor.get());
        out = std::move(cursor);
    } catch (...) {
        if (alone) {
            impl_->state = Impl::State::Idle;
            PQclear(PQexec(conn_, "ROLLBACK"));
        }
        throw;
    }
    return out;
}

long long PgConnection::runExecute(const QString& statement, const BoundParams& params) {
    const auto translation = translate(*impl_->translator, statement);
    const auto& statements = translation->statements;
    // A write outside a transaction commits on its own: a reading transaction ends first,
    // its results read to their end (they keep their rows).
    if (impl_->state == Impl::State::Reading)
        drainCursors();
    const bool block = statements.size() > 1;
    if (!block)
        return statements.empty() ? 0 : executeOne(statements.front(), params);
    // An anonymous block is all or nothing.
    const bool own = impl_->state != Impl::State::Transaction;
    if (own)
        begin();
    else
        executeNative("SAVEPOINT tavro_block");
    long long changed = 0;
    try {
        for (const sql::EngineStatement& es : statements)
            changed += executeOne(es, params);
    } catch (...) {
        if (own) {
            impl_->state = Impl::State::Idle;
            PQclear(PQexec(conn_, "ROLLBACK"));
        } else {
            PQclear(
                PQexec(conn_, "ROLLBACK TO SAVEPOINT tavro_block; RELEASE SAVEPOINT tavro_block"));
        }
        throw;
    }
    if (own)
        commit();
    else
        executeNative("RELEASE SAVEPOINT tavro_block");
    return changed;
}

} // namespace db
