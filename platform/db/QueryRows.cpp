/*
 * Loads rows from the cursor on demand and moves the current position over them. Navigation over
 * loaded rows fetches what it needs, goes through `moveCurrent` for events and notices, and then
 * sets `bof_` and `eof_` itself. Calculated fields are filled as a row arrives, before it joins
 * `rows_`. Held notices are collected by kind and told in condensed form when the outermost hold
 * on the controls ends.
 */
#include "platform/db/Query.h"

#include "platform/db/Connection.h"
#include "platform/db/QueryValues.h"

#include <algorithm>
#include <utility>

namespace db {

// ---------------------------------------------------------------- reading rows

bool Query::fetchOne() {
    // The cursor is dropped at the end of the data or after a failed fetch, so later calls stop
    // here.
    if (!cursor_)
        return false;
    // A row of an earlier opening is reused as it is: the cursor overwrites every value in
    // place, so reading a row costs no allocation besides the texts themselves.
    std::unique_ptr<Row> row;
    if (!spareRows_.empty()) {
        row = std::move(spareRows_.back());
        spareRows_.pop_back();
    } else {
        row = std::make_unique<Row>();
    }
    bool got = false;
    try {
        got = cursor_->fetch(row->values);
    } catch (...) {
        cursor_.reset();
        throw;
    }
    if (!got) {
        cursor_.reset();
        spareRows_.push_back(std::move(row));
        return false;
    }
    row->id = nextRowId_++;
    row->seq = nextSeq_;
    nextSeq_ += 1;
    row->values.resize(fields_.size());
    for (std::size_t c = static_cast<std::size_t>(dataColumns_); c < row->values.size(); ++c)
        row->values[c] = QVariant(); // a reused row still holds its earlier calculated values
    for (int c = 0; c < dataColumns_; ++c) {
        Field* f = fields_[static_cast<std::size_t>(c)];
        QVariant& v = row->values[static_cast<std::size_t>(c)];
        // Only a declared type forces a conversion. An undeclared field of unknown type takes its
        // type from the first valid value with a recognised one: after two invalid values and a
        // QString it becomes String, and later values are stored as they come.
        if (f->declared_ && f->type_ != DataType::Unknown)
            v = coerce(f->type_, v);
        else if (f->type_ == DataType::Unknown && v.isValid())
            f->type_ = typeOfValue(v);
    }
    if (hasCalcFields_)
        computeCalcFields(*row);
    rows_.push_back(std::move(row));
    return true;
}

// Stops early when the data ends, so a count of INT32_MAX reads every remaining row. Listeners get
// one notice for the whole batch, with the position of the first new row and the number fetched.
int Query::fetchRows(int count) {
    const int first = static_cast<int>(rows_.size());
    int got = 0;
    while (got < count && fetchOne())
        ++got;
    if (got > 0)
        notify(DatasetEvent::RowsFetched, nullptr, first, got);
    return got;
}

int Query::fetchMore(int count) {
    checkActive();
    checkBidirectional("fetchMore");
    return fetchRows(count);
}

void Query::fetchAll() {
    checkActive();
    checkBidirectional("fetchAll");
    fetchRows(INT32_MAX);
}

// Clears the calculated columns and lets the handler fill them, while `calcRow_` steers
// `writeField` to this row. `state_` is set directly rather than through `setState`, so listeners
// get no state notices, and both members are restored even when the handler throws.
void Query::computeCalcFields(Row& row) {
    if (!events.onCalcFields)
        return;
    for (std::size_t c = static_cast<std::size_t>(dataColumns_); c < row.values.size(); ++c)
        row.values[c] = QVariant();
    calcRow_ = &row;
    stateBeforeCalc_ = state_;
    state_ = DatasetState::CalcFields;
    try {
        events.onCalcFields(*this);
    } catch (...) {
        calcRow_ = nullptr;
        state_ = stateBeforeCalc_;
        throw;
    }
    calcRow_ = nullptr;
    state_ = stateBeforeCalc_;
}

QVariant Query::rowValue(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 ||
        column >= static_cast<int>(fields_.size()))
        return {};
    // The row being edited shows its pending values; the stored row does not have them yet.
    if (row == current_ && editRow_ &&
        (state_ == DatasetState::Edit || state_ == DatasetState::Insert))
        return editRow_->values[static_cast<std::size_t>(column)];
    return rows_[static_cast<std::size_t>(row)]->values[static_cast<std::size_t>(column)];
}

UpdateStatus Query::rowStatus(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return UpdateStatus::Unmodified;
    return rows_[static_cast<std::size_t>(row)]->status;
}

// ---------------------------------------------------------------- navigation

void Query::notifyListeners(const DatasetChange& change) {
    // Looping over a copy keeps the iteration valid when a listener adds or removes listeners;
    // such a change counts from the next notice.
    const std::vector<DatasetListener*> listeners = listeners_;
    for (DatasetListener* l : listeners)
        l->datasetChanged(*this, change);
}

void Query::holdNotice(DatasetEvent event, int row) {
    switch (event) {
    case DatasetEvent::Scrolled:
        held_.scrolled = true;
        break;
    case DatasetEvent::StateChanged:
        held_.stateChanged = true;
        break;
    case DatasetEvent::FieldChanged:
        held_.fieldChanged = true;
        break;
    case DatasetEvent::RecordChanged:
        if (std::find(held_.records.begin(), held_.records.end(), row) == held_.records.end())
            held_.records.push_back(row);
        break;
    // Notices about the set of rows or the query as a whole collapse into one flag, which outranks
    // the others on release.
    case DatasetEvent::Opened:
    case DatasetEvent::Closed:
    case DatasetEvent::RowsInserted:
    case DatasetEvent::RowsRemoved:
    case DatasetEvent::RowsFetched:
    case DatasetEvent::DataReset:
    case DatasetEvent::Destroyed:
        held_.reset = true;
        break;
    }
}

void Query::enableControls() {
    // Holds nest: with a count of 2 the first call only lowers it to 1 and the second releases. A
    // call with no hold open does nothing.
    if (controlsDisabled_ == 0 || --controlsDisabled_ > 0)
        return;
    // `held_` is emptied before anyone is told, so notices held during the calls below start a
    // fresh set.
    const HeldNotices held = std::exchange(held_, HeldNotices{});
    if (listeners_.empty())
        return;
    if (held.reset) {
        // Row positions told meanwhile may no longer hold: the listeners read the query anew.
        notifyListeners(DatasetChange{active() ? DatasetEvent::DataReset : DatasetEvent::Closed});
        return;
    }
    if (held.scrolled)
        notifyListeners(DatasetChange{DatasetEvent::Scrolled, nullptr, current_});
    if (held.stateChanged)
        notifyListeners(DatasetChange{DatasetEvent::StateChanged});
    bool currentShown = false;
    for (const int row : held.records) {
        notifyListeners(DatasetChange{DatasetEvent::RecordChanged, nullptr, row});
        currentShown = currentShown || row == current_;
    }
    // Fields written one by one are shown together, as a change of their record.
    if (held.fieldChanged && !currentShown)
        notifyListeners(DatasetChange{DatasetEvent::RecordChanged, nullptr, current_});
}

// An exception leaving a destructor would end the program, so errors from listeners are swallowed
// here; call `release` beforehand to receive them.
ControlsHold::~ControlsHold() {
    try {
        release();
    } catch (...) {
    }
}

void ControlsHold::release() {
    // Clearing the pointer first makes a second release, such as the destructor's, do nothing.
    if (Query* q = std::exchange(query_, nullptr))
        q->enableControls();
}

void Query::setState(DatasetState state) {
    if (state_ == state)
        return;
    state_ = state;
    notify(DatasetEvent::StateChanged);
}

// `beforeScroll` runs with the old position still current, so an exception thrown there cancels
// the move.
void Query::moveCurrent(int row) {
    if (row == current_)
        return;
    if (events.beforeScroll)
        events.beforeScroll(*this);
    current_ = row;
    notify(DatasetEvent::Scrolled, nullptr, row);
    if (events.afterScroll)
        events.afterScroll(*this);
}

void Query::first() {
    checkActive();
    checkBrowseMode();
    if (unidirectional_ && passed_ > 0) {
        // The rows before are gone: the statement runs again.
        close();
        open();
        return;
    }
    if (rows_.empty())
        fetchRows(1);
    moveCurrent(rows_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = rows_.empty();
}

void Query::next() {
    checkActive();
    checkBrowseMode();
    if (unidirectional_) {
        nextForward();
        return;
    }
    // With 3 rows loaded and `current_` at 2, one more row is requested; if none comes, the
    // position stays at 2 and only `eof_` turns true.
    if (current_ + 1 >= static_cast<int>(rows_.size()))
        fetchRows(1);
    if (current_ + 1 < static_cast<int>(rows_.size())) {
        moveCurrent(current_ + 1);
        bof_ = false;
        eof_ = false;
    } else {
        eof_ = true;
    }
}

void Query::prior() {
    checkActive();
    checkBidirectional("prior");
    checkBrowseMode();
    if (current_ > 0) {
        moveCurrent(current_ - 1);
        bof_ = false;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

void Query::last() {
    checkActive();
    checkBrowseMode();
    if (unidirectional_) {
        while (!eof_)
            nextForward();
        bof_ = rows_.empty();
        return;
    }
    fetchRows(INT32_MAX);
    moveCurrent(static_cast<int>(rows_.size()) - 1);
    eof_ = true;
    bof_ = rows_.empty();
}

// Returns the signed distance really moved. From record 3 with a distance of -5, two steps reach
// record 1, the third sets `bof_` and ends the loop, and the result is -2.
int Query::moveBy(int distance) {
    checkActive();
    const int start = recNo();
    if (distance > 0) {
        for (int i = 0; i < distance && !eof_; ++i)
            next();
    } else {
        for (int i = 0; i < -distance && !bof_; ++i)
            prior();
    }
    return recNo() - start;
}

bool Query::isEmpty() const {
    return rows_.empty();
}

int Query::recordCount() {
    if (!active())
        return 0;
    checkBidirectional("recordCount");
    fetchRows(INT32_MAX);
    return static_cast<int>(rows_.size());
}

int Query::recNo() const {
    // Records count from 1, and 0 means there is no current row; `passed_` adds the rows that came
    // before the loaded ones.
    return current_ < 0 ? 0 : passed_ + current_ + 1;
}

void Query::setRecNo(int recNo) {
    moveTo(recNo - 1);
}

void Query::moveTo(int row) {
    checkActive();
    checkBidirectional("moveTo");
    checkBrowseMode();
    if (row < 0)
        row = 0;
    // Fetches just enough: for row 10 with 4 rows loaded it asks for 7. If the data ends sooner,
    // the target is clamped to the last row.
    if (row >= static_cast<int>(rows_.size()))
        fetchRows(row + 1 - static_cast<int>(rows_.size()));
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    row = std::min(row, static_cast<int>(rows_.size()) - 1);
    moveCurrent(row);
    bof_ = false;
    eof_ = false;
}

bool Query::locate(const QString& fieldName, const QVariant& value) {
    checkActive();
    checkBidirectional("locate");
    checkBrowseMode();
    const Field& f = fieldByName(fieldName);
    const std::size_t col = static_cast<std::size_t>(f.column_);
    // The search starts at the first row, not the current one, and fetches one row at a time past
    // those loaded. A miss leaves the position alone but has read the cursor to its end.
    for (std::size_t r = 0;; ++r) {
        if (r >= rows_.size() && fetchRows(1) == 0)
            return false;
        if (valuesEqual(rows_[r]->values[col], value)) {
            moveCurrent(static_cast<int>(r));
            bof_ = eof_ = false;
            return true;
        }
    }
}

Bookmark Query::bookmark() const {
    if (current_ < 0 || current_ >= static_cast<int>(rows_.size()))
        return {};
    return Bookmark{rows_[static_cast<std::size_t>(current_)]->id, current_};
}

bool Query::bookmarkValid(const Bookmark& bookmark) const {
    if (!bookmark.valid())
        return false;
    // The remembered position is tried first, and the id must agree because positions shift when
    // rows are inserted or removed; otherwise the loaded rows are scanned.
    if (bookmark.hint >= 0 && bookmark.hint < static_cast<int>(rows_.size()) &&
        rows_[static_cast<std::size_t>(bookmark.hint)]->id == bookmark.id)
        return true;
    return std::any_of(rows_.begin(), rows_.end(),
                       [&](const auto& r) { return r->id == bookmark.id; });
}

void Query::gotoBookmark(const Bookmark& bookmark) {
    checkActive();
    checkBrowseMode();
    int found = -1;
    if (bookmark.hint >= 0 && bookmark.hint < static_cast<int>(rows_.size()) &&
        rows_[static_cast<std::size_t>(bookmark.hint)]->id == bookmark.id) {
        found = bookmark.hint;
    } else if (bookmark.valid()) {
        // Only rows already loaded are searched; nothing is fetched for a bookmark.
        for (std::size_t r = 0; r < rows_.size(); ++r)
            if (rows_[r]->id == bookmark.id)
                found = static_cast<int>(r);
    }
    if (found < 0)
        fail(QStringLiteral("Record not found"));
    moveCurrent(found);
    bof_ = eof_ = false;
}

// ---------------------------------------------------------------- listeners

void Query::addListener(DatasetListener* listener) {
    // Bare pointers are kept, once each, so a listener has to be removed before it is destroyed.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void Query::removeListener(DatasetListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

} // namespace db
