#include "platform/db/Query.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/sql/Translator.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace db {

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QVariant coerce(DataType type, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case DataType::Float:
        if (value.typeId() == QMetaType::Double)
            return value;
        if (value.canConvert<double>()) {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (ok)
                return QVariant(d);
        }
        return value;
    case DataType::Integer:
        if (value.typeId() == QMetaType::LongLong)
            return value;
        if (value.typeId() == QMetaType::Double) {
            const double d = value.toDouble();
            if (d != std::trunc(d))
                return value;
            return QVariant(static_cast<qlonglong>(d));
        }
        if (value.canConvert<qlonglong>()) {
            bool ok = false;
            const qlonglong v = value.toLongLong(&ok);
            if (ok)
                return QVariant(v);
        }
        return value;
    case DataType::String:
        if (value.typeId() == QMetaType::QString)
            return value.toString().isEmpty() ? QVariant() : value;
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        return QVariant(value.toString());
    case DataType::Date:
    case DataType::DateTime:
        if (value.typeId() == QMetaType::QDate)
            return QVariant(QDateTime(value.toDate(), QTime(0, 0)));
        return value;
    case DataType::Blob:
        if (value.typeId() == QMetaType::QString)
            return QVariant(value.toString().toUtf8());
        return value;
    case DataType::Unknown:
        break;
    }
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return {};
    return value;
}

DataType typeOfValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
        return DataType::Float;
    case QMetaType::LongLong:
    case QMetaType::Int:
        return DataType::Integer;
    case QMetaType::QString:
        return DataType::String;
    case QMetaType::QDateTime:
        return DataType::DateTime;
    case QMetaType::QByteArray:
        return DataType::Blob;
    default:
        return DataType::Unknown;
    }
}

bool valuesEqual(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an && bn;
    const auto numeric = [](const QVariant& v) {
        const int t = v.typeId();
        return t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int ||
               t == QMetaType::Float || t == QMetaType::ULongLong || t == QMetaType::UInt;
    };
    if (numeric(a) && numeric(b))
        return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    if (numeric(a) != numeric(b)) {
        bool ok1 = false;
        bool ok2 = false;
        const double x = a.toDouble(&ok1);
        const double y = b.toDouble(&ok2);
        if (ok1 && ok2)
            return x == y;
    }
    return a.toString() == b.toString();
}

} // namespace

Query::Query(const QString& databaseName)
    : databaseName_(databaseName), sql_([this] {
          close();
          textDirty_ = true;
          paramsDirty_ = true;
      }) {}

Query::~Query() {
    cursor_.reset();
    if (attachedTo_ != nullptr)
        attachedTo_->detach(this);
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
    close();
    databaseName_ = alias;
}

Database& Query::database() const {
    Database* db = attachedTo_ != nullptr ? attachedTo_ : Database::find(databaseName_);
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
        textDirty_ = false;
    }
    return text_;
}

// ---------------------------------------------------------------- parameters

void Query::ensureParams() {
    if (!paramsDirty_)
        return;
    const std::vector<std::string> names = sql::parameterNames(statementText().toStdString());
    std::vector<std::unique_ptr<Param>> next;
    next.reserve(names.size());
    for (const std::string& n : names) {
        const QString name = QString::fromStdString(n);
        auto it = std::find_if(params_.begin(), params_.end(),
                               [&](const auto& p) { return p && sameName(p->name(), name); });
        if (it != params_.end())
            next.push_back(std::move(*it));
        else
            next.push_back(std::make_unique<Param>(name));
    }
    params_ = std::move(next);
    paramsDirty_ = false;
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
    QString wanted = name.trimmed();
    if (wanted.startsWith(QLatin1Char(':')))
        wanted.remove(0, 1);
    for (const auto& p : params_)
        if (sameName(p->name(), wanted))
            return p.get();
    return nullptr;
}

Param& Query::paramByName(const QString& name) {
    Param* p = findParam(name);
    if (p == nullptr)
        fail(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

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
    if (events.beforeOpen)
        events.beforeOpen(*this);
    Database& db = database();
    Connection& conn = db.connection();
    BoundParams params = boundParams();
    for (const auto& p : params_)
        if (!p->bound())
            fail(QStringLiteral("No value for parameter '%1'").arg(p->name()));
    std::unique_ptr<Cursor> cursor = readsOnly_ ? conn.queryReadOnly(statementText(), params)
                                                : conn.query(statementText(), params);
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
            f->type_ = c.type;
            f->size_ = c.size;
        }
        fields.push_back(f);
    }
    for (const auto& f : allFields_) {
        if (f->declared_ && std::find(fields.begin(), fields.end(), f.get()) == fields.end())
            fail(QStringLiteral("Field '%1' not found").arg(f->name_));
    }
    dataColumns_ = static_cast<int>(columns.size());
    hasCalcFields_ = false;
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
    cursor_ = std::move(cursor);
    db.attach(this);
    attachedTo_ = &db;
    state_ = DatasetState::Browse;
    try {
        fetchOne();
    } catch (...) {
        resetAfterClose();
        throw;
    }
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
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

void Query::resetAfterClose() {
    cursor_.reset();
    // Keep a screenful of rows for the next opening (their values are overwritten there).
    for (auto& row : rows_) {
        if (spareRows_.size() >= kSpareRows)
            break;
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
    for (Field* f : fields_) {
        f->index_ = -1;
        f->column_ = -1;
    }
    fields_.clear();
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
    const int row = current_;
    close();
    open();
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
    copy->sql_.setLines(sql_.lines());
    for (const Param& p : openedParams_)
        copy->paramByName(p.name()) = p;
    // Fields made in advance in the result's order: the copy's open adopts them as it adopts
    // a reopened query's own, typed by the result unless declared.
    for (int c = 0; c < dataColumns_; ++c) {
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
    return active() && state_ == DatasetState::Browse && changed_.empty() && !hasCalcFields_;
}

// The next row takes the place of the current one, which goes back to the spares for the
// reads to come; at the end the last row stays current.
void Query::nextForward() {
    if (current_ + 1 >= static_cast<int>(rows_.size()) && !fetchOne()) {
        eof_ = true;
        return;
    }
    // A handler refusing the move leaves the row read ahead for the next call.
    if (events.beforeScroll)
        events.beforeScroll(*this);
    const int forgotten = current_ + 1;
    for (int r = 0; r < forgotten; ++r)
        if (spareRows_.size() < kSpareRows)
            spareRows_.push_back(std::move(rows_[static_cast<std::size_t>(r)]));
    rows_.erase(rows_.begin(), rows_.begin() + forgotten);
    passed_ += forgotten;
    current_ = 0;
    bof_ = false;
    eof_ = false;
    notify(DatasetEvent::Scrolled, nullptr, current_);
    if (events.afterScroll)
        events.afterScroll(*this);
}

// ---------------------------------------------------------------- reading rows

bool Query::fetchOne() {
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
    const std::vector<DatasetListener*> listeners = listeners_;
    for (DatasetListener* l : listeners)
        l->datasetChanged(*this, change);
}

void Query::setState(DatasetState state) {
    if (state_ == state)
        return;
    state_ = state;
    notify(DatasetEvent::StateChanged);
}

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
        for (std::size_t r = 0; r < rows_.size(); ++r)
            if (rows_[r]->id == bookmark.id)
                found = static_cast<int>(r);
    }
    if (found < 0)
        fail(QStringLiteral("Record not found"));
    moveCurrent(found);
    bof_ = eof_ = false;
}

// ---------------------------------------------------------------- fields

Field* Query::lookupField(const QString& name) const {
    const QString wanted = name.trimmed();
    if (active()) {
        for (Field* f : fields_)
            if (sameName(f->name_, wanted))
                return f;
        return nullptr;
    }
    for (const auto& f : allFields_)
        if ((f->declared_ || f->calculated_) && sameName(f->name_, wanted))
            return f.get();
    return nullptr;
}

Field* Query::findField(const QString& name) const {
    return lookupField(name);
}

Field& Query::fieldByName(const QString& name) const {
    Field* f = lookupField(name);
    if (f == nullptr)
        fail(QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

void Query::badFieldIndex(int index) const {
    fail(QStringLiteral("Field index %1 out of range (%2 fields)").arg(index).arg(fields_.size()));
}

Field& Query::declareField(const QString& name, DataType type) {
    if (active())
        fail(QStringLiteral("Cannot declare field '%1' on an open dataset").arg(name));
    for (const auto& f : allFields_) {
        if (!f->calculated_ && sameName(f->name_, name)) {
            f->declared_ = true;
            if (type != DataType::Unknown)
                f->type_ = type;
            return *f;
        }
    }
    allFields_.push_back(std::unique_ptr<Field>(new Field(this, name, type, 0, false)));
    allFields_.back()->declared_ = true;
    return *allFields_.back();
}

Field& Query::addCalculatedField(const QString& name, DataType type, int size) {
    if (active())
        fail(QStringLiteral("Cannot add field '%1' to an open dataset").arg(name));
    for (const auto& f : allFields_)
        if (sameName(f->name_, name) && (f->calculated_ || f->declared_))
            fail(QStringLiteral("Duplicate field name '%1'").arg(name));
    allFields_.push_back(std::unique_ptr<Field>(new Field(this, name, type, size, true)));
    return *allFields_.back();
}

void Query::writeField(Field& field, const QVariant& value) {
    if (field.index_ < 0)
        fail(QStringLiteral("Field '%1' is not part of the open dataset").arg(field.name_));
    const std::size_t col = static_cast<std::size_t>(field.column_);
    const QVariant v = coerce(field.type_, value);
    if (calcRow_ != nullptr) {
        if (!field.calculated_)
            fail(QStringLiteral("Field '%1' cannot be modified while calculating fields")
                     .arg(field.name_));
        calcRow_->values[col] = v;
        return;
    }
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        fail(QStringLiteral("Dataset not in edit or insert mode"));
    if (field.calculated_ || field.readOnly_)
        fail(QStringLiteral("Field '%1' cannot be modified").arg(field.name_));
    QVariant& slot = editRow_->values[col];
    QVariant previous = slot;
    slot = v;
    if (field.onValidate) {
        try {
            field.onValidate(field);
        } catch (...) {
            slot = previous;
            throw;
        }
    }
    modified_ = true;
    if (field.type_ == DataType::Blob)
        blobModified_[col] = true;
    if (hasCalcFields_)
        computeCalcFields(*editRow_);
    notify(DatasetEvent::FieldChanged, &field, current_);
    if (field.onChange)
        field.onChange(field);
}

QVariant Field::oldValue() const {
    if (column_ < 0)
        return {};
    const DatasetState state = query_->state_;
    if (calculated_)
        return value();
    if (state == DatasetState::Insert)
        return {};
    const int row = query_->current_;
    if (row < 0 || row >= static_cast<int>(query_->rows_.size()))
        return {};
    const Query::Row& r = *query_->rows_[static_cast<std::size_t>(row)];
    if (r.status == UpdateStatus::Inserted)
        return {};
    const std::size_t col = static_cast<std::size_t>(column_);
    if (r.original && col < r.original->size())
        return (*r.original)[col];
    return r.values[col];
}

// ---------------------------------------------------------------- editing

void Query::checkCanModify() const {
    checkActive();
    if (!canModify())
        fail(QStringLiteral("Cannot modify a read-only dataset"));
}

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
    if (rows_.empty()) {
        insert();
        return;
    }
    if (events.beforeEdit)
        events.beforeEdit(*this);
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
    int at = current_ < 0 ? 0 : current_;
    if (rows_.empty()) {
        row->seq = nextSeq_ - 0.5;
    } else {
        const double after = rows_[static_cast<std::size_t>(at)]->seq;
        const double before = at > 0 ? rows_[static_cast<std::size_t>(at - 1)]->seq : after - 1;
        row->seq = (before + after) / 2;
    }
    enterInsert(std::move(row), at);
}

void Query::append() {
    checkCanModify();
    checkBrowseMode();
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

void Query::noteChange(Row* row) {
    if (std::find(changed_.begin(), changed_.end(), row) == changed_.end())
        changed_.push_back(row);
}

void Query::forgetChange(Row* row) {
    changed_.erase(std::remove(changed_.begin(), changed_.end(), row), changed_.end());
}

void Query::post() {
    checkActive();
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        return;
    // Anything thrown here stops the post with the record left as it is.
    if (events.beforePost)
        events.beforePost(*this);
    Row& row = *rows_[static_cast<std::size_t>(current_)];
    const bool inserting = state_ == DatasetState::Insert;
    if (!cachedUpdates_) {
        // Written at once through the update object; a failure leaves the record in its
        // state, nothing changed.
        Row image;
        image.values = editRow_->values;
        image.status = inserting ? UpdateStatus::Inserted : UpdateStatus::Modified;
        if (!inserting)
            image.original = std::make_unique<std::vector<QVariant>>(row.values);
        runUpdate(inserting ? UpdateKind::Insert : UpdateKind::Modify, image);
        row.values = std::move(editRow_->values);
        row.status = UpdateStatus::Unmodified;
    } else {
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
        image.values = slot->values;
        image.status = UpdateStatus::Deleted;
        runUpdate(UpdateKind::Delete, image);
        rows_.erase(rows_.begin() + at);
    } else if (slot->status == UpdateStatus::Inserted) {
        forgetChange(slot.get());
        rows_.erase(rows_.begin() + at);
    } else {
        if (slot->status == UpdateStatus::Unmodified)
            slot->original = std::make_unique<std::vector<QVariant>>(
                slot->values.begin(), slot->values.begin() + dataColumns_);
        slot->status = UpdateStatus::Deleted;
        noteChange(slot.get());
        deleted_.push_back(std::move(slot));
        rows_.erase(rows_.begin() + at);
    }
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

bool Query::updatesPending() const {
    return !changed_.empty() ||
           (modified_ && (state_ == DatasetState::Edit || state_ == DatasetState::Insert));
}

UpdateStatus Query::updateStatus() const {
    if (state_ == DatasetState::Insert)
        return UpdateStatus::Inserted;
    return rowStatus(current_);
}

void Query::runUpdate(UpdateKind kind, const Row& row) {
    if (updateObject_ == nullptr)
        fail(QStringLiteral("No update object to apply the changes with"));
    const SqlText& sqlText = updateObject_->sql(kind);
    if (sqlText.isEmpty()) {
        static const char* const names[] = {"modify", "insert", "delete"};
        fail(QStringLiteral("The update object has no %1 statement")
                 .arg(QLatin1String(names[static_cast<int>(kind)])));
    }
    const QString text = sqlText.text();
    const std::vector<std::string> names = sql::parameterNames(text.toStdString());
    BoundParams params;
    params.reserve(names.size());
    for (const std::string& n : names) {
        const QString name = QString::fromStdString(n);
        Field* f = nullptr;
        bool old = false;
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
    checkBrowseMode();
    if (changed_.empty())
        return;
    Connection& conn = connection();
    static const QString savepoint = QStringLiteral("tavro_apply_updates");
    conn.savepoint(savepoint);
    try {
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
    } catch (...) {
        try {
            conn.rollbackToSavepoint(savepoint);
            conn.releaseSavepoint(savepoint);
        } catch (...) {
            // The statement's own error is the one to report.
        }
        if (events.onApplyError) {
            try {
                throw;
            } catch (const DatabaseError& e) {
                events.onApplyError(*this, e);
            } catch (...) {
            }
        }
        throw;
    }
    conn.releaseSavepoint(savepoint);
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
        auto pos = std::lower_bound(rows_.begin(), rows_.end(), r->seq,
                                    [](const auto& a, double seq) { return a->seq < seq; });
        rows_.insert(pos, std::move(r));
    }
    deleted_.clear();
    int at = -1;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i]->id == here.id)
            at = static_cast<int>(i);
    if (at < 0)
        at = std::min(std::max(current_, 0), static_cast<int>(rows_.size()) - 1);
    current_ = at;
    eof_ = rows_.empty();
    bof_ = rows_.empty() || current_ == 0;
    notify(DatasetEvent::DataReset);
}

// ---------------------------------------------------------------- listeners

void Query::addListener(DatasetListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void Query::removeListener(DatasetListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

} // namespace db
