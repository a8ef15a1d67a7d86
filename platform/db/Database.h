#pragma once
// The module's database object: a named alias that queries find, holding either a
// connection adopted from the host or one it opened itself from its parameter list.

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db {

class Query;

class Database {
public:
    // Registers the alias (case-insensitive). A second live Database with the same alias
    // raises DatabaseError.
    explicit Database(const QString& alias = QStringLiteral("Data_Base"));
    // Closes its datasets and, if it opened the connection itself, the connection.
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The live Database registered under `alias`, or nullptr.
    static Database* find(const QString& alias);
    // Changes whenever a Database is made or destroyed: what find() answered stays the answer
    // while this stays the same.
    static unsigned long long registryGeneration();

    const QString& alias() const { return alias_; }

    // Parameter list: lines "NAME=value". Names compare case-insensitively; the value is
    // everything after the first "=".
    const QStringList& params() const { return params_; }
    void setParams(const QStringList& lines);
    void setParamsText(const QString& text);  // lines separated by CR LF, LF or CR
    QString param(const QString& name) const; // empty when absent
    void setParam(const QString& name, const QString& value);

    // Uses a connection opened elsewhere; the Database never closes it. Closes the datasets
    // and any connection it held before.
    void adopt(Connection* connection);
    // Forgets the connection without closing it (an adopted one stays open for its owner);
    // the datasets are closed first.
    void drop();

    // Opens a connection from the parameter list: `SERVER NAME` is the connection string;
    // `USER NAME`, when given, becomes its `user` option. Then runs afterConnect; an
    // exception from it propagates and the connection stays open. No-op when connected.
    void open();
    // Closes the datasets and the connection it opened itself (drops an adopted one).
    void close();
    bool connected() const { return connection_ != nullptr; }
    bool ownsConnection() const { return owned_ != nullptr; }

    // The connection; connects by itself (open()) when there is none yet. A connection whose
    // session was lost (Connection::lost()) is replaced by one opened from the parameter list,
    // as open() does, once it is outside a transaction: the work of a transaction lost with
    // the session is never continued on a new one (its statements keep failing until the
    // caller rolls back, which has nothing left to undo). Without a SERVER NAME there is
    // nothing to reconnect with and the lost connection stays. The datasets keep their rows;
    // those still reading from the lost session fail when they read on.
    Connection& connection();
    // Runs after open() connected by itself; never after adopt().
    std::function<void(Database&)> afterConnect;

    void closeDataSets();

    // A commit whose session was lost on its way (Connection::lostCommitId): commit() connects
    // again and asks the server what became of it. Committed: commit() returns, the save counts
    // as done and onLostCommit says so. Aborted: the loss raises as any other (nothing was
    // written). Unknown: commit() raises ErrorClass::CommitUnconfirmed and the Database keeps
    // the doubt with the queries whose cached updates that transaction applied, so that their
    // repeated save asks again first (earlierApplyLanded) instead of writing them twice.
    enum class LostCommitNotice {
        Confirmed,         // the server confirmed the commit that lost its answer
        ConfirmedOnRepeat, // a repeated save found its earlier commit landed
    };
    std::function<void(LostCommitNotice)> onLostCommit;
    // Query::applyUpdates: it applied its cached updates inside this Database's transaction.
    void noteApplied(const Query& query);
    // Query, before its cached updates are posted to or applied again: true when they were
    // applied by a commit that was in doubt and the server now says it landed (they count as
    // applied; onLostCommit says so). Raises CommitUnconfirmed while the server still cannot
    // tell; false otherwise (no doubt, or it did not land).
    bool earlierApplyLanded(const Query& query);
    // The query's changes were given up (cancelled, closed): no repeat will come.
    void forgetApplied(const Query& query);

    // Start raises when a transaction is already active; commit/rollback raise without one.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Datasets attached by Query while open (kept for closeDataSets).
    void attach(Query* query);
    void detach(Query* query);

private:
    // Replaces a lost connection (see connection()).
    void reconnect();
    // Runs a transaction call of the connection, noting a lost session.
    template <typename Call> void transactionCall(Call&& call);
    // What became of the lost commit `id`, asked on a session connected again; Unknown when
    // no session can be had or the server cannot tell.
    CommitFate fateOf(const QString& id);

    struct Doubt {
        QString id;
        CommitFate fate = CommitFate::Unknown;
        std::vector<const Query*> queries;
    };

    QString alias_;
    QStringList params_;
    Connection* connection_ = nullptr;
    std::unique_ptr<Connection> owned_;
    // Connections of its own that were lost: kept until close(), since results of datasets
    // may still refer to them.
    std::vector<std::unique_ptr<Connection>> lost_;
    std::vector<Query*> datasets_;
    // Cached updates applied in the transaction running now.
    std::vector<const Query*> applied_;
    // Commits lost on their way whose fate the server could not tell yet.
    std::vector<Doubt> doubts_;
};

} // namespace db
