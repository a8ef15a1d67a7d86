/*
 * Takes a record through edit or insert state into the rows and, at once or later, into the
 * database. The values being edited live in editRow_ while the row in rows_ keeps its own, so post
 * moves the copy in and cancel drops it. Without cached updates, post and remove run the update
 * object's statement before touching the rows. With them, changed rows are listed in changed_,
 * which applyUpdates replays; commitUpdates then forgets the changes, or cancelUpdates reverses
 * them. changed_ holds plain pointers to rows owned by rows_ or deleted_, so an entry must go
 * before its row is freed.
 */
#include "platform/db/Query.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <optional>

namespace db {

// ---------------------------------------------------------------- editing

void Query::checkCanModify() const {
    checkActive();
    if (!canModify())
        fail(QStringLiteral("Cannot modify a read-only dataset"));
}

// Ends an open edit or insert before an operation that needs a settled current record. It can run
// the post or cancel handlers and move current_, so callers read positions only after it; an
// exception from post stops the caller too.
void Query::checkBrowseMode() {
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) {
        if (modified_)
            post();
        else
            cancel();
    }
}

void Query::edit() {
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert)
        return;
    checkCanModify();
    // With no record to edit, an edit becomes an insert, which raises its own events instead of
    // beforeEdit and afterEdit.
    if (rows_.empty()) {
        insert();
        return;
    }
    if (events.beforeEdit)
        events.beforeEdit(*this);
    // Taken after beforeEdit, because the handler receives the query and may change what is
    // current.
    const Row& row = *rows_[static_cast<std::size_t>(current_)];
    editRow_ = std::make_unique<Row>();
    editRow_->values = row.values;
    blobModified_.assign(fields_.size(), false);
    modified_ = false;
    setState(DatasetState::Edit);
    if (events.afterEdit)
        events.afterEdit(*this);
}

void Query::insert() {
    checkCanModify();
    checkBrowseMode();
    if (events.beforeInsert)
        events.beforeInsert(*this);
    if (events.beforeScroll)
        events.beforeScroll(*this);
    auto row = std::make_unique<Row>();
    row->id = nextRowId_++;
    row->status = UpdateStatus::Inserted;
    row->values.resize(fields_.size());
    // current_ is -1 on an empty dataset, and the new row then goes to position 0.
    int at = current_ < 0 ? 0 : current_;
    if (rows_.empty()) {
        // Half a step below nextSeq_, so a row appended later, which takes nextSeq_ itself, sorts
        // after this one.
        row->seq = nextSeq_ - 0.5;
    } else {
        const double after = rows_[static_cast<std::size_t>(at)]->seq;
        const double before = at > 0 ? rows_[static_cast<std::size_t>(at - 1)]->seq : after - 1;
        // The midpoint keeps rows_ ascending by seq without renumbering: between rows with seq 1
        // and 2 the new row gets 1.5, and before a first row with seq 1 it gets (0 + 1) / 2 = 0.5.
        // cancelUpdates relies on this order to put deleted rows back.
        row->seq = (before + after) / 2;
    }
    enterInsert(std::move(row), at);
}

void Query::append() {
    checkCanModify();
    checkBrowseMode();
    // The remaining rows are read first, so that the new row's position and seq both come after
    // every row of the result.
    fetchRows(INT32_MAX);
    if (events.beforeInsert)
        events.beforeInsert(*this);
    if (events.beforeScroll)
        events.beforeScroll(*this);
    auto row = std::make_unique<Row>();
    row->id = nextRowId_++;
    row->status = UpdateStatus::Inserted;
    row->values.resize(fields_.size());
    row->seq = nextSeq_;
    nextSeq_ += 1;
    enterInsert(std::move(row), static_cast<int>(rows_.size()));
}

// Places a new, empty row at `at`, makes it current and enters insert state, with the events
// in the order the forms rely on: new-record defaults before after-insert.
void Query::enterInsert(std::unique_ptr<Row> row, int at) {
    // The row put into rows_ is a placeholder with empty values; what the user enters goes to
    // editRow_ until post. The row is not in changed_ yet, so a cancel can free it without leaving
    // a pointer behind.
    editRow_ = std::make_unique<Row>();
    editRow_->values.resize(fields_.size());
    blobModified_.assign(fields_.size(), false);
    rows_.insert(rows_.begin() + at, std::move(row));
    current_ = at;
    modified_ = false;
    bof_ = eof_ = false;
    notify(DatasetEvent::RowsInserted, nullptr, at, 1);
    setState(DatasetState::Insert);
    notify(DatasetEvent::Scrolled, nullptr, at);
    if (events.onNewRecord)
        events.onNewRecord(*this);
    if (events.afterInsert)
        events.afterInsert(*this);
    if (events.afterScroll)
        events.afterScroll(*this);
}

// Lists a row once, at the place of its first change. If A is modified, then B, then A is deleted,
// A's single statement, a delete, still runs before B's.
void Query::noteChange(Row* row) {
    if (std::find(changed_.begin(), changed_.end(), row) == changed_.end())
        changed_.push_back(row);
}

// Must run before the row is freed, since it is found by its address.
void Query::forgetChange(Row* row) {
    changed_.erase(std::remove(changed_.begin(), changed_.end(), row), changed_.end());
}

void Query::post() {
    checkActive();
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        return;
    // A save repeated after its commit went unanswered: what landed is not posted again as
    // new, and its rules see the stored rows.
    settleLostCommit();
    // Anything thrown here stops the post with the record left as it is.
    if (events.beforePost)
        events.beforePost(*this);
    // rows_ owns its rows through pointers, so this reference stays good even when the vector
    // grows; it is taken after beforePost has run.
    Row& row = *rows_[static_cast<std::size_t>(current_)];
    const bool inserting = state_ == DatasetState::Insert;
    if (!cachedUpdates_) {
        // Written at once through the update object; a failure leaves the record in its
        // state, nothing changed.
        Row image;
        // A temporary row carries the new values and, for a modify, the stored ones for the OLD_
        // parameters. If runUpdate throws, neither the real row nor editRow_ has been touched.
        image.values = editRow_->values;
        image.status = inserting ? UpdateStatus::Inserted : UpdateStatus::Modified;
        if (!inserting)
            image.original = std::make_unique<std::vector<QVariant>>(row.values);
        runUpdate(inserting ? UpdateKind::Insert : UpdateKind::Modify, image);
        row.values = std::move(editRow_->values);
        row.status = UpdateStatus::Unmodified;
    } else {
        // Only the first change of a stored row saves its values. A field stored as 10, posted as
        // 20 and then as 30 keeps 10 in `original`, so OLD_ parameters still match the database. A
        // row inserted but not applied stays Inserted and gets no original. Calculated fields are
        // left out because they are computed again.
        if (!inserting && row.status == UpdateStatus::Unmodified) {
            row.original = std::make_unique<std::vector<QVariant>>(
                row.values.begin(), row.values.begin() + dataColumns_);
            row.status = UpdateStatus::Modified;
        }
        row.values = std::move(editRow_->values);
        noteChange(&row);
    }
    editRow_.reset();
    blobModified_.clear();
    modified_ = false;
    // Runs once the row holds the posted values, from which the calculated fields are derived.
    if (hasCalcFields_)
        computeCalcFields(row);
    setState(DatasetState::Browse);
    notify(DatasetEvent::RecordChanged, nullptr, current_);
    if (events.afterPost)
        events.afterPost(*this);
}

void Query::cancel() {
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        return;
    if (events.beforeCancel)
        events.beforeCancel(*this);
    const bool inserting = state_ == DatasetState::Insert;
    editRow_.reset();
    blobModified_.clear();
    modified_ = false;
    if (inserting) {
        const int at = current_;
        rows_.erase(rows_.begin() + at);
        // The row that moved into the gap becomes current, or the last one if the gap was at the
        // end: cancelling an append at position 2 leaves two rows and makes row 1 current. With no
        // rows left the result is -1.
        current_ = std::min(at, static_cast<int>(rows_.size()) - 1);
        setState(DatasetState::Browse);
        notify(DatasetEvent::RowsRemoved, nullptr, at, 1);
        notify(DatasetEvent::Scrolled, nullptr, current_);
        eof_ = rows_.empty();
        bof_ = rows_.empty() || current_ == 0;
    } else {
        setState(DatasetState::Browse);
        notify(DatasetEvent::RecordChanged, nullptr, current_);
    }
    if (events.afterCancel)
        events.afterCancel(*this);
}

// Removing a record still being inserted just cancels it, with no delete events and no statement.
// A record in edit state loses its unposted values first, and then its row is deleted.
void Query::remove() {
    checkCanModify();
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (state_ == DatasetState::Edit)
        cancel();
    if (rows_.empty())
        fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (events.beforeDelete)
        events.beforeDelete(*this);
    if (events.beforeScroll)
        events.beforeScroll(*this);
    const int at = current_;
    std::unique_ptr<Row>& slot = rows_[static_cast<std::size_t>(at)];
    if (!cachedUpdates_) {
        Row image;
        // The image has no `original`, so runUpdate takes the OLD_ values from these, which are
        // the stored ones.
        image.values = slot->values;
        image.status = UpdateStatus::Deleted;
        runUpdate(UpdateKind::Delete, image);
        rows_.erase(rows_.begin() + at);
    } else if (slot->status == UpdateStatus::Inserted) {
        forgetChange(slot.get());
        rows_.erase(rows_.begin() + at);
    } else {
        // A row modified earlier already has its first stored values in `original`; they must be
        // kept, since the delete finds the record by them.
        if (slot->status == UpdateStatus::Unmodified)
            slot->original = std::make_unique<std::vector<QVariant>>(
                slot->values.begin(), slot->values.begin() + dataColumns_);
        slot->status = UpdateStatus::Deleted;
        noteChange(slot.get());
        // Ownership moves to deleted_ while the Row stays at the same address, so its pointer in
        // changed_ remains valid. The erase below then removes only the emptied slot, after which
        // `slot` must not be used.
        deleted_.push_back(std::move(slot));
        rows_.erase(rows_.begin() + at);
    }
    // The rows read so far may be gone while the cursor still has more; reading one avoids showing
    // an empty dataset too early.
    if (rows_.empty())
        fetchRows(1);
    current_ = std::min(at, static_cast<int>(rows_.size()) - 1);
    eof_ = rows_.empty();
    bof_ = rows_.empty() || current_ == 0;
    notify(DatasetEvent::RowsRemoved, nullptr, at, 1);
    notify(DatasetEvent::Scrolled, nullptr, current_);
    if (events.afterDelete)
        events.afterDelete(*this);
    if (events.afterScroll)
        events.afterScroll(*this);
}

// ---------------------------------------------------------------- cached updates

void Query::setCachedUpdates(bool on) {
    if (on == cachedUpdates_)
        return;
    if (!on && updatesPending())
        fail(QStringLiteral("Cannot switch cached updates off with changes pending"));
    cachedUpdates_ = on;
}

// Counts a written but unposted record too, so it also blocks switching cached updates off.
bool Query::updatesPending() const {
    return !changed_.empty() ||
           (modified_ && (state_ == DatasetState::Edit || state_ == DatasetState::Insert));
}

UpdateStatus Query::updateStatus() const {
    if (state_ == DatasetState::Insert)
        return UpdateStatus::Inserted;
    return rowStatus(current_);
}

// Binds each parameter of the statement for `kind` by field name and executes it. `row` may be a
// row of the cache or a temporary image; its status and `original` decide what the OLD_ parameters
// receive.
void Query::runUpdate(UpdateKind kind, const Row& row) {
    if (updateObject_ == nullptr)
        fail(QStringLiteral("No update object to apply the changes with"));
    const SqlText& sqlText = updateObject_->sql(kind);
    if (sqlText.isEmpty()) {
        // Indexed by the numeric value of UpdateKind, so the words must stay in the order of that
        // enum.
        static const char* const names[] = {"modify", "insert", "delete"};
        fail(QStringLiteral("The update object has no %1 statement")
                 .arg(QLatin1String(names[static_cast<int>(kind)])));
    }
    const QString text = sqlText.text();
    const std::vector<QString>& names = parameterNamesOf(text);
    BoundParams params;
    params.reserve(names.size());
    for (const QString& name : names) {
        Field* f = nullptr;
        bool old = false;
        // OLD_ID means the earlier value of field ID. When no field has the shortened name, the
        // whole name is tried below, so a field really called OLD_ID can still be bound, with its
        // current value.
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            f = lookupField(name.mid(4));
            old = f != nullptr;
        }
        if (f == nullptr)
            f = lookupField(name);
        if (f == nullptr)
            fail(QStringLiteral("Parameter '%1' of the update statement names no field").arg(name));
        const std::size_t col = static_cast<std::size_t>(f->column_);
        QVariant value;
        if (old) {
            // An inserted row has no earlier values, so its OLD_ parameters keep an empty
            // QVariant. Columns beyond `original`, which may hold the data columns alone, and rows
            // without one use the present values.
            if (row.status != UpdateStatus::Inserted)
                value = row.original && col < row.original->size() ? (*row.original)[col]
                                                                   : row.values[col];
        } else {
            value = row.values[col];
        }
        params.push_back(BoundParam{name, f->type_, value});
    }
    const long long changed = connection().execute(text, params);
    // A modify or delete that reaches no row would lose the user's change without a word.
    if (changed == 0 && kind != UpdateKind::Insert)
        fail(QStringLiteral("Update failed: the record was changed or deleted by another user"));
}

void Query::applyUpdates() {
    checkActive();
    // Posts a written record first, so that it is part of this apply.
    checkBrowseMode();
    if (changed_.empty())
        return;
    settleLostCommit();
    // Checked again because settling may have found that all the changes are already on the
    // server.
    if (changed_.empty())
        return;
    // All or nothing.
    std::optional<Transaction> savepoint(std::in_place, connection(),
                                         QStringLiteral("tavro_apply_updates"),
                                         Transaction::SavepointOnly{});
    try {
        // Each row runs one statement, chosen by its status now: a row inserted and then edited
        // goes out as a single insert with its latest values.
        for (const Row* row : changed_) {
            switch (row->status) {
            case UpdateStatus::Inserted:
                runUpdate(UpdateKind::Insert, *row);
                break;
            case UpdateStatus::Modified:
                runUpdate(UpdateKind::Modify, *row);
                break;
            case UpdateStatus::Deleted:
                runUpdate(UpdateKind::Delete, *row);
                break;
            case UpdateStatus::Unmodified:
                break;
            }
        }
    } catch (const DatabaseError& e) {
        savepoint.reset(); // undone before the handler tells the refusal
        if (events.onApplyError)
            events.onApplyError(*this, e);
        // Reached when the handler returns or there is none; an exception raised by the handler
        // leaves from the call above instead.
        throw;
    }
    savepoint->commit();
    database().noteApplied(*this);
}

// Must run before post looks at a row's status: a landed insert becomes Unmodified here, so
// editing it again goes out as a modify with the landed values as its OLD_ ones.
void Query::settleLostCommit() {
    if (!cachedUpdates_ || changed_.empty() || attachedTo_ == nullptr)
        return;
    if (!attachedTo_->earlierApplyLanded(*this))
        return;
    // What the earlier save applied is on the server: the cached changes count as applied,
    // so an edit begun since posts as a change of the stored rows.
    for (Row* row : changed_) {
        row->status = UpdateStatus::Unmodified;
        row->original.reset();
    }
    // Freed only after the loop, since changed_ also points to the deleted rows.
    deleted_.clear();
    changed_.clear();
}

void Query::commitUpdates() {
    for (auto& row : rows_) {
        row->status = UpdateStatus::Unmodified;
        row->original.reset();
    }
    deleted_.clear();
    changed_.clear();
}

void Query::cancelUpdates() {
    // Done before the test for an open query, so a closed one is forgotten too.
    if (attachedTo_ != nullptr)
        attachedTo_->forgetApplied(*this);
    if (!active())
        return;
    cancel();
    if (changed_.empty())
        return;
    const Bookmark here = bookmark();
    // Stored rows (still in rows_ or deleted_) get their values back first; the inserted ones
    // are freed after that, so no pointer in changed_ is read once its row is gone.
    for (Row* r : changed_) {
        if (r->status == UpdateStatus::Inserted)
            continue;
        // `original` covers the data columns, which come first in `values`; the calculated ones
        // after them are computed again below.
        if (r->original) {
            std::copy(r->original->begin(), r->original->end(), r->values.begin());
            r->original.reset();
        }
        r->status = UpdateStatus::Unmodified;
        if (hasCalcFields_)
            computeCalcFields(*r);
    }
    changed_.clear();
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [](const auto& r) { return r->status == UpdateStatus::Inserted; }),
                rows_.end());
    for (auto& r : deleted_) {
        // Finds the place by seq, because positions have shifted since the deletion: with rows 1
        // and 3 left, the row with seq 2 returns between them.
        auto pos = std::lower_bound(rows_.begin(), rows_.end(), r->seq,
                                    [](const auto& a, double seq) { return a->seq < seq; });
        rows_.insert(pos, std::move(r));
    }
    deleted_.clear();
    int at = -1;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i]->id == here.id)
            at = static_cast<int>(i);
    // The current record was an inserted one and is gone, or there was none: stay near the old
    // position, within the rows. If every row had been deleted, current_ was -1 and the first
    // restored row becomes current.
    if (at < 0)
        at = std::min(std::max(current_, 0), static_cast<int>(rows_.size()) - 1);
    current_ = at;
    eof_ = rows_.empty();
    bof_ = rows_.empty() || current_ == 0;
    notify(DatasetEvent::DataReset);
}

} // namespace db
