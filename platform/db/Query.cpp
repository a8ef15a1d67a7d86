/*
 * Runs a statement and moves through its rows. Parameter names are taken from the text, through
 * two caches, into Param objects; open binds their values, matches the result's columns to Field
 * objects and fetches the first row. The callback given to sql_ closes the dataset and marks text
 * and parameters dirty, so that both are rebuilt on next use. While open the query is attached to
 * its Database, and resetAfterClose takes that back with the rest of the open state. Field objects
 * survive a close, which keeps pointers to them valid across openings.
 */
#include "platform/db/Query.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/QueryValues.h"
#include "platform/sql/Translator.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace db {

namespace {

// The parameter names of every statement text any query ran lately. A query made for one
// check (the save rules make one per check, every save) never sees its text twice, and
// tokenising the text costs more than running a short statement on the embedded engine.
// Shared by the threads of the process; emptied when full.
class SharedParameterNames {
public:
    bool find(const QString& text, std::vector<QString>& names) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto it = names_.find(text);
        if (it == names_.end())
            return false;
        // Copied while the lock is held, since another thread's add may empty the map right after.
        names = it->second;
        return true;
    }
    void add(const QString& text, const std::vector<QString>& names) {
        const std::lock_guard<std::mutex> lock(mutex_);
        // At 1024 texts the whole map goes; a text still in use is then tokenised once more and
        // added again.
        if (names_.size() >= kTexts)
            names_.clear();
        // Two threads may both miss the same text and both add it; the second call leaves the
        // first entry in place.
        names_.try_emplace(text, names);
    }

private:
    static constexpr std::size_t kTexts = 1024;
    std::mutex mutex_;
    std::unordered_map<QString, std::vector<QString>> names_;
};

SharedParameterNames& sharedParameterNames() {
    // Built once, on first use, even when several threads arrive together.
    static SharedParameterNames names;
    return names;
}

} // namespace

Query::Query(const QString& databaseName)
    : databaseName_(databaseName), sql_([this] {
          // The flags are set after closing, so handlers run by close() still get the earlier text
          // and parameters if these had been built.
          close();
          textDirty_ = true;
          paramsDirty_ = true;
      }) {}

Query::~Query() {
    // The cursor is released while the query is still attached, in the order resetAfterClose
    // keeps. The close handlers do not run here; listeners get Destroyed instead.
    cursor_.reset();
    if (attachedTo_ != nullptr)
        attachedTo_->detach(this);
    // A copy is walked because a listener may remove itself from listeners_ when it is told.
    const std::vector<DatasetListener*> listeners = listeners_;
    for (DatasetListener* l : listeners)
        l->datasetChanged(*this, DatasetChange{DatasetEvent::Destroyed});
}

void Query::fail(const QString& message) const {
    throw DatabaseError(name_.isEmpty() ? message : name_ + QStringLiteral(": ") + message);
}

void Query::setDatabaseName(const QString& alias) {
    if (alias == databaseName_)
        return;
    // Closing also clears attachedTo_, which database() would otherwise prefer to the new alias.
    close();
    databaseName_ = alias;
    foundIn_ = 0;
}

Database& Query::database() const {
    // Looked up again only when a Database was made or destroyed since the last time.
    if (attachedTo_ == nullptr && foundIn_ != Database::registryGeneration()) {
        // A miss is remembered too: found_ stays null, and calls fail below without a new search,
        // until the generation changes.
        found_ = Database::find(databaseName_);
        foundIn_ = Database::registryGeneration();
    }
    Database* db = attachedTo_ != nullptr ? attachedTo_ : found_;
    if (db == nullptr)
        fail(QStringLiteral("Database '%1' not found").arg(databaseName_));
    return *db;
}

Connection& Query::connection() {
    return database().connection();
}

const QString& Query::statementText() {
    if (textDirty_) {
        text_ = sql_.text();
        // Characters of its own (not a literal's): the drivers find the statement's plan by
        // their address, which only owned characters keep unchanged for as long as shared.
        if (!text_.data_ptr().isMutable())
            text_.detach();
        textDirty_ = false;
    }
    return text_;
}

// ---------------------------------------------------------------- parameters

void Query::ensureParams() {
    if (!paramsDirty_)
        return;
    // A copy, because the reference returned leads into namesCache_, whose entries can move or be
    // erased.
    const std::vector<QString> names = parameterNamesOf(statementText());
    // Parameters of the same name keep their object (and value) across texts.
    NameIndex<std::size_t> before;
    for (std::size_t i = 0; i < params_.size(); ++i)
        before.try_emplace(params_[i]->name(), i);
    std::vector<std::unique_ptr<Param>> next;
    next.reserve(names.size());
    for (const QString& name : names) {
        auto it = before.find(name);
        // Going from `:a, :b` to `:b, :c` moves b over with its value, makes c new and drops a. An
        // entry already moved out is null, so a second name matching it gets a Param of its own.
        if (it != before.end() && params_[it->second])
            next.push_back(std::move(params_[it->second]));
        else
            next.push_back(std::make_unique<Param>(name));
    }
    params_ = std::move(next);
    // The index holds plain pointers into params_ and must be rebuilt whenever that list is
    // replaced. References to a dropped parameter end here as well.
    paramIndex_.clear();
    for (const auto& p : params_)
        paramIndex_.try_emplace(p->name(), p.get());
    paramsDirty_ = false;
}

// Searches the query's own few texts from the newest back, then the shared cache, and tokenises
// only when both miss. The oldest own entry makes room for a new one.
const std::vector<QString>& Query::parameterNamesOf(const QString& text) {
    for (auto it = namesCache_.rbegin(); it != namesCache_.rend(); ++it)
        if (it->first == text)
            return it->second;
    if (namesCache_.size() >= kNamesCached)
        namesCache_.erase(namesCache_.begin());
    std::vector<QString> names;
    if (!sharedParameterNames().find(text, names)) {
        for (const std::string& n : sql::parameterNames(text.toStdString()))
            names.push_back(QString::fromStdString(n));
        sharedParameterNames().add(text, names);
    }
    namesCache_.emplace_back(text, std::move(names));
    return namesCache_.back().second;
}

int Query::paramCount() {
    ensureParams();
    return static_cast<int>(params_.size());
}

Param& Query::param(int index) {
    ensureParams();
    if (index < 0 || index >= static_cast<int>(params_.size()))
        fail(QStringLiteral("Parameter index %1 out of range (%2 parameters)")
                 .arg(index)
                 .arg(params_.size()));
    return *params_[static_cast<std::size_t>(index)];
}

Param* Query::findParam(const QString& name) {
    ensureParams();
    // Trimmed before the colon is looked for, so " :id" is found as "id".
    QString wanted = name.trimmed();
    if (wanted.startsWith(QLatin1Char(':')))
        wanted.remove(0, 1);
    const auto it = paramIndex_.find(wanted);
    return it == paramIndex_.end() ? nullptr : it->second;
}

Param& Query::paramByName(const QString& name) {
    Param* p = findParam(name);
    if (p == nullptr)
        fail(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

// Unbound parameters are left out without complaint. open and execSql therefore go through params_
// themselves and name the first unbound one before the statement is sent.
BoundParams Query::boundParams() {
    ensureParams();
    BoundParams out;
    out.reserve(params_.size());
    for (const auto& p : params_)
        if (p->bound())
            out.push_back(p->toBound());
    return out;
}

// ---------------------------------------------------------------- open and close

void Query::open() {
    if (active())
        return;
    // Runs before the database, the text and the parameters are read, so a handler can still
    // change them.
    if (events.beforeOpen)
        events.beforeOpen(*this);
    Database& db = database();
    Connection& conn = db.connection();
    BoundParams params = boundParams();
    for (const auto& p : params_)
        if (!p->bound())
            fail(QStringLiteral("No value for parameter '%1'").arg(p->name()));
    // The cursor stays in a local until the columns are matched: an error on the way releases it
    // and leaves state_ as it was.
    std::unique_ptr<Cursor> cursor = readsOnly_ ? conn.queryReadOnly(statementText(), params)
                                                : conn.query(statementText(), params);
    // A snapshot of the values this opening used; unidirectionalCopy takes these, even if a
    // parameter has been set since.
    openedParams_.clear();
    for (const auto& p : params_)
        openedParams_.push_back(*p);
    const std::vector<ColumnInfo>& columns = cursor->columns();
    if (columns.empty())
        fail(QStringLiteral("The statement returns no rows; run it with execSql"));

    // Fields: a column keeps the Field object of the same name from earlier openings, so
    // display settings and pointers held by controls stay valid.
    std::vector<Field*> fields;
    fields.reserve(columns.size());
    for (const ColumnInfo& c : columns) {
        Field* f = nullptr;
        // Opening the same statement again: the field at the same place is the one.
        if (fields.size() < allFields_.size()) {
            Field* same = allFields_[fields.size()].get();
            if (!same->calculated_ && same->name_ == c.name &&
                std::find(fields.begin(), fields.end(), same) == fields.end())
                f = same;
        }
        // Otherwise a free data field of that name is taken from any position: after "ID, NAME",
        // opening "NAME, ID" finds both here. An index_ below 0 marks a field as free, and the
        // search in `fields` keeps two columns of one name on separate objects.
        for (const auto& candidate : allFields_) {
            if (f != nullptr)
                break;
            if (!candidate->calculated_ && candidate->index_ < 0 &&
                std::find(fields.begin(), fields.end(), candidate.get()) == fields.end() &&
                sameName(candidate->name_, c.name)) {
                f = candidate.get();
                break;
            }
        }
        if (f == nullptr) {
            allFields_.push_back(
                std::unique_ptr<Field>(new Field(this, c.name, c.type, c.size, false)));
            f = allFields_.back().get();
        } else if (!f->declared_ || f->type_ == DataType::Unknown) {
            // A declared field keeps its own type and size; only one declared as Unknown takes
            // them from the result.
            f->type_ = c.type;
            f->size_ = c.size;
        }
        fields.push_back(f);
    }
    // Checked before the open state is set, so a declared field without a column stops the opening
    // early.
    for (const auto& f : allFields_) {
        if (f->declared_ && std::find(fields.begin(), fields.end(), f.get()) == fields.end())
            fail(QStringLiteral("Field '%1' not found").arg(f->name_));
    }
    dataColumns_ = static_cast<int>(columns.size());
    hasCalcFields_ = false;
    // Calculated fields follow the data columns: with three columns the first of them gets index
    // 3. dataColumns_ marks the border.
    for (const auto& f : allFields_) {
        if (f->calculated_) {
            fields.push_back(f.get());
            hasCalcFields_ = true;
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i]->index_ = static_cast<int>(i);
        fields[i]->column_ = static_cast<int>(i);
    }
    fields_ = std::move(fields);
    fieldIndexValid_ = false;
    cursor_ = std::move(cursor);
    db.attach(this);
    attachedTo_ = &db;
    state_ = DatasetState::Browse;
    // The first read can still fail after the query was attached and marked open. All of that is
    // undone without the close handlers, and the error goes on to the caller.
    try {
        fetchOne();
    } catch (...) {
        resetAfterClose();
        throw;
    }
    // An empty result is open too, with current_ at -1 and both bof_ and eof_ true.
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    // Listeners hear of the opening before the handlers do. afterScroll follows afterOpen, for an
    // empty result as well.
    notify(DatasetEvent::Opened);
    if (events.afterOpen)
        events.afterOpen(*this);
    if (events.afterScroll)
        events.afterScroll(*this);
}

void Query::execSql() {
    Connection& conn = connection();
    BoundParams params = boundParams();
    for (const auto& p : params_)
        if (!p->bound())
            fail(QStringLiteral("No value for parameter '%1'").arg(p->name()));
    // An open dataset stays as it is, and rowsAffected_ keeps its earlier value when execute
    // throws.
    rowsAffected_ = conn.execute(statementText(), params);
}

void Query::close() {
    if (!active())
        return;
    if (events.beforeClose)
        events.beforeClose(*this);
    resetAfterClose();
    notify(DatasetEvent::Closed);
    if (events.afterClose)
        events.afterClose(*this);
}

// Raises no events, because open also calls it when the first read fails and no Opened was sent.
void Query::resetAfterClose() {
    cursor_.reset();
    // Keep a screenful of rows for the next opening (their values are overwritten there).
    for (auto& row : rows_) {
        // Rows beyond the limit stay in rows_ and are freed by the clear below.
        if (spareRows_.size() >= kSpareRows)
            break;
        // A spare must not carry an edit over: with its old status or original it would look
        // changed in the next result.
        if (row->original || row->status != UpdateStatus::Unmodified) {
            row->original.reset();
            row->status = UpdateStatus::Unmodified;
        }
        spareRows_.push_back(std::move(row));
    }
    rows_.clear();
    deleted_.clear();
    changed_.clear();
    editRow_.reset();
    blobModified_.clear();
    // The Field objects stay in allFields_; an index_ of -1 frees them for open to match again by
    // name.
    for (Field* f : fields_) {
        f->index_ = -1;
        f->column_ = -1;
    }
    fields_.clear();
    fieldIndexValid_ = false;
    dataColumns_ = 0;
    current_ = -1;
    passed_ = 0;
    openedParams_.clear();
    bof_ = eof_ = true;
    modified_ = false;
    state_ = DatasetState::Inactive;
    if (attachedTo_ != nullptr) {
        attachedTo_->detach(this);
        attachedTo_ = nullptr;
    }
}

void Query::refresh() {
    checkActive();
    checkBidirectional("refresh");
    checkBrowseMode();
    // The place is remembered by number, not by record: if a row was added above it, a different
    // record is current afterwards.
    const int row = current_;
    close();
    open();
    // open already stands on row 0, so there is nothing to move for 0 or -1.
    if (row > 0)
        moveTo(row);
}

void Query::checkActive() const {
    if (!active())
        fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Query::checkBidirectional(const char* operation) const {
    if (unidirectional_)
        fail(QStringLiteral("Operation not allowed on a unidirectional dataset (%1)")
                 .arg(QLatin1String(operation)));
}

// ---------------------------------------------------------------- forward only

void Query::setUnidirectional(bool on) {
    // Setting the present value again is accepted even while open.
    if (on == unidirectional_)
        return;
    if (active())
        fail(QStringLiteral("Cannot change the reading direction of an open dataset"));
    unidirectional_ = on;
}

std::unique_ptr<Query> Query::unidirectionalCopy() const {
    checkActive();
    auto copy = std::make_unique<Query>(databaseName_);
    copy->name_ = name_;
    copy->unidirectional_ = true;
    // The lines come before the parameters, because paramByName derives the copy's parameters from
    // its text.
    copy->sql_.setLines(sql_.lines());
    for (const Param& p : openedParams_)
        copy->paramByName(p.name()) = p;
    // Fields made in advance in the result's order: the copy's open adopts them as it adopts
    // a reopened query's own, typed by the result unless declared.
    for (int c = 0; c < dataColumns_; ++c) {
        // The first dataColumns_ entries of fields_ are the data columns, so calculated fields are
        // not copied. The copy is returned unopened, without this query's handlers or listeners.
        const Field& f = *fields_[static_cast<std::size_t>(c)];
        auto same = std::unique_ptr<Field>(new Field(copy.get(), f.name_, f.type_, f.size_, false));
        same->declared_ = f.declared_;
        same->displayFormat_ = f.displayFormat_;
        same->displayLabel_ = f.displayLabel_;
        same->visible_ = f.visible_;
        same->readOnly_ = f.readOnly_;
        same->displayWidth_ = f.displayWidth_;
        copy->allFields_.push_back(std::move(same));
    }
    return copy;
}

bool Query::copyShowsSameRows() const {
    // The copy runs the statement again, so it would lack changes held only here and the values of
    // calculated fields.
    return active() && state_ == DatasetState::Browse && changed_.empty() && !hasCalcFields_;
}

// The next row takes the place of the current one, which goes back to the spares for the
// reads to come; at the end the last row stays current.
void Query::nextForward() {
    // Fetches only when no row is waiting after the current one.
    if (current_ + 1 >= static_cast<int>(rows_.size()) && !fetchOne()) {
        eof_ = true;
        return;
    }
    // A handler refusing the move leaves the row read ahead for the next call.
    if (events.beforeScroll)
        events.beforeScroll(*this);
    // With current_ at 0 one row is forgotten: row 0 goes to the spares, row 1 becomes row 0, and
    // passed_ grows by one. passed_ + current_ thus stays the row's position in the whole result.
    const int forgotten = current_ + 1;
    for (int r = 0; r < forgotten; ++r)
        if (spareRows_.size() < kSpareRows)
            spareRows_.push_back(std::move(rows_[static_cast<std::size_t>(r)]));
    // Removes the emptied places left by the moves and frees the rows for which the spares had no
    // room.
    rows_.erase(rows_.begin(), rows_.begin() + forgotten);
    passed_ += forgotten;
    current_ = 0;
    bof_ = false;
    eof_ = false;
    notify(DatasetEvent::Scrolled, nullptr, current_);
    if (events.afterScroll)
        events.afterScroll(*this);
}

} // namespace db
