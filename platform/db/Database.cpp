#include "platform/db/Database.h"

#include "platform/db/Query.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace db {

namespace {

// By alias, case ignored. Every query looks its database up here on each open: a hash of the
// alias as it is, no upper-cased copy made.
NameIndex<Database*>& registry() {
    static NameIndex<Database*> r;
    return r;
}

unsigned long long& generation() {
    static unsigned long long g = 1;
    return g;
}

QString nameOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return (eq < 0 ? line : line.left(eq)).trimmed();
}

} // namespace

Database::Database(const QString& alias) : alias_(alias) {
    if (!registry().try_emplace(alias, this).second)
        throw DatabaseError(QStringLiteral("Duplicate database name '%1'").arg(alias));
    ++generation();
}

Database::~Database() {
    try {
        close();
    } catch (...) {
        // A destructor must not throw; the connection is gone either way.
    }
    for (Query* q : datasets_)
        q->attachedTo_ = nullptr;
    registry().erase(alias_);
    ++generation();
}

Database* Database::find(const QString& alias) {
    const auto& r = registry();
    const auto it = r.find(alias);
    return it == r.end() ? nullptr : it->second;
}

unsigned long long Database::registryGeneration() {
    return generation();
}

void Database::setParams(const QStringList& lines) {
    params_ = lines;
}

void Database::setParamsText(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    lines.removeAll(QString());
    params_ = lines;
}

QString Database::param(const QString& name) const {
    const QString wanted = name.trimmed();
    for (const QString& line : params_) {
        if (nameOf(line).compare(wanted, Qt::CaseInsensitive) == 0) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            return eq < 0 ? QString() : line.mid(eq + 1);
        }
    }
    return {};
}

void Database::setParam(const QString& name, const QString& value) {
    const QString wanted = name.trimmed();
    for (QString& line : params_) {
        if (nameOf(line).compare(wanted, Qt::CaseInsensitive) == 0) {
            line = wanted + QLatin1Char('=') + value;
            return;
        }
    }
    params_.append(wanted + QLatin1Char('=') + value);
}

void Database::adopt(Connection* connection) {
    close();
    connection_ = connection;
}

void Database::drop() {
    closeDataSets();
    connection_ = nullptr;
    owned_.reset();
    lost_.clear();
}

void Database::open() {
    if (connection_ != nullptr)
        return;
    QString target = param(QStringLiteral("SERVER NAME")).trimmed();
    if (target.isEmpty())
        throw DatabaseError(QStringLiteral("Database '%1': the parameter SERVER NAME (the "
                                           "connection string) is empty")
                                .arg(alias_));
    const QString user = param(QStringLiteral("USER NAME")).trimmed();
    if (!user.isEmpty()) {
        static const QRegularExpression userOption(QStringLiteral("[?&]user="),
                                                   QRegularExpression::CaseInsensitiveOption);
        if (!target.contains(userOption)) {
            target += target.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
            target += QStringLiteral("user=") + QString::fromUtf8(QUrl::toPercentEncoding(user));
        }
    }
    owned_ = Connection::open(target);
    connection_ = owned_.get();
    if (afterConnect)
        afterConnect(*this);
}

void Database::close() {
    closeDataSets();
    connection_ = nullptr;
    owned_.reset();
    lost_.clear();
}

Connection& Database::connection() {
    if (connection_ != nullptr && connection_->lost() && !connection_->inTransaction())
        reconnect();
    if (connection_ == nullptr)
        open();
    return *connection_;
}

void Database::reconnect() {
    if (param(QStringLiteral("SERVER NAME")).trimmed().isEmpty())
        return;
    // An adopted connection stays its owner's to close; one of its own is kept for the
    // datasets' results that still refer to it.
    if (owned_)
        lost_.push_back(std::move(owned_));
    connection_ = nullptr;
    open();
}

template <typename Call> void Database::transactionCall(Call&& call) {
    try {
        call();
    } catch (const DatabaseError& e) {
        if (connection_ != nullptr)
            connection_->noteError(e);
        throw;
    }
}

void Database::closeDataSets() {
    // Closing detaches, so work on a copy.
    const std::vector<Query*> open = datasets_;
    for (Query* q : open)
        q->close();
}

void Database::startTransaction() {
    Connection& c = connection();
    transactionCall([&c] { c.begin(); });
    applied_.clear();
}

void Database::commit() {
    if (connection_ == nullptr)
        throw DatabaseError(QStringLiteral("Database '%1' is not connected").arg(alias_));
    std::vector<const Query*> applied = std::move(applied_);
    applied_.clear();
    try {
        transactionCall([this] { connection_->commit(); });
    } catch (const DatabaseError& e) {
        const QString id = connection_->lostCommitId();
        if (e.errorClass() != ErrorClass::ConnectionLost || id.isEmpty())
            throw;
        switch (fateOf(id)) {
        case CommitFate::Committed:
            if (onLostCommit)
                onLostCommit(LostCommitNotice::Confirmed);
            return;
        case CommitFate::Aborted:
            throw;
        case CommitFate::Unknown:
            break;
        }
        if (!applied.empty())
            doubts_.push_back(Doubt{id, CommitFate::Unknown, std::move(applied)});
        throw DatabaseError(std::string("The connection to the database server was lost while "
                                        "the transaction was committing, and whether it "
                                        "committed could not be confirmed: ") +
                                e.what(),
                            ErrorClass::CommitUnconfirmed);
    }
}

void Database::rollback() {
    if (connection_ == nullptr)
        throw DatabaseError(QStringLiteral("Database '%1' is not connected").arg(alias_));
    applied_.clear();
    transactionCall([this] { connection_->rollback(); });
}

CommitFate Database::fateOf(const QString& id) {
    try {
        return connection().commitFate(id);
    } catch (const DatabaseError&) {
        // No session to ask (the server is still away): the doubt stays.
        return CommitFate::Unknown;
    }
}

bool Database::inTransaction() const {
    return connection_ != nullptr && connection_->inTransaction();
}

void Database::noteApplied(const Query& query) {
    if (inTransaction() && std::find(applied_.begin(), applied_.end(), &query) == applied_.end())
        applied_.push_back(&query);
}

bool Database::earlierApplyLanded(const Query& query) {
    for (auto doubt = doubts_.begin(); doubt != doubts_.end(); ++doubt) {
        auto& queries = doubt->queries;
        const auto mine = std::find(queries.begin(), queries.end(), &query);
        if (mine == queries.end())
            continue;
        if (doubt->fate == CommitFate::Unknown)
            doubt->fate = fateOf(doubt->id);
        if (doubt->fate == CommitFate::Unknown)
            throw DatabaseError(std::string("Whether the earlier commit of these changes landed "
                                            "still cannot be confirmed: they are not sent again"),
                                ErrorClass::CommitUnconfirmed);
        const bool landed = doubt->fate == CommitFate::Committed;
        queries.erase(mine);
        if (queries.empty())
            doubts_.erase(doubt);
        if (landed && onLostCommit)
            onLostCommit(LostCommitNotice::ConfirmedOnRepeat);
        return landed;
    }
    return false;
}

void Database::forgetApplied(const Query& query) {
    applied_.erase(std::remove(applied_.begin(), applied_.end(), &query), applied_.end());
    for (Doubt& doubt : doubts_)
        doubt.queries.erase(std::remove(doubt.queries.begin(), doubt.queries.end(), &query),
                            doubt.queries.end());
    doubts_.erase(std::remove_if(doubts_.begin(), doubts_.end(),
                                 [](const Doubt& d) { return d.queries.empty(); }),
                  doubts_.end());
}

void Database::attach(Query* query) {
    if (std::find(datasets_.begin(), datasets_.end(), query) == datasets_.end())
        datasets_.push_back(query);
}

void Database::detach(Query* query) {
    forgetApplied(*query);
    datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), query), datasets_.end());
}

} // namespace db
