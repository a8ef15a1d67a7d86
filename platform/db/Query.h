#pragma once
// The dataset the forms use: SQL as lines, typed parameters by name, rows read lazily,
// fields, states, events, calculated fields and cached updates applied through an
// UpdateSql inside the caller's transaction. A forward-only query holds its current row
// alone, for reading many rows once (a printed listing).

#include "platform/db/Field.h"
#include "platform/db/Param.h"
#include "platform/db/SqlText.h"
#include "platform/db/Types.h"
#include "platform/db/UpdateSql.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace db {

class Connection;
class Cursor;
class Database;
class Query;

// Hash and equality of names that ignore case, the way field and parameter names compare.
struct NameHash {
    std::size_t operator()(const QString& name) const noexcept;
};
struct NameEqual {
    bool operator()(const QString& a, const QString& b) const noexcept;
};
template <class T> using NameIndex = std::unordered_map<QString, T, NameHash, NameEqual>;

enum class DatasetState { Inactive, Browse, Edit, Insert, CalcFields };

// Status of a record in the cache of updates.
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

// What a listener hears. Rows are 0-based positions among the visible rows.
enum class DatasetEvent {
    Opened,        // the query opened; fetchedRowCount() rows are there
    Closed,        // the query closed
    Scrolled,      // the current record moved to `row`
    StateChanged,  // state() changed
    FieldChanged,  // `field` of the record being edited got a new value
    RecordChanged, // the values of `row` changed (post, cancel of an edit)
    RowsInserted,  // `count` rows were inserted at `row` (insert, append)
    RowsRemoved,   // `count` rows at `row` were removed (delete, cancel of an insert)
    RowsFetched,   // `count` rows were read from the database and added at `row`
    DataReset,     // any row may have changed (cancelUpdates, refresh)
    Destroyed,     // the query is being destroyed; forget it
};

struct DatasetChange {
    DatasetEvent event;
    Field* field = nullptr;
    int row = -1;
    int count = 0;
};

// Data-aware controls and grid models implement this and register with addListener. They
// must not remove themselves or other listeners while being called.
class DatasetListener {
public:
    virtual ~DatasetListener() = default;
    virtual void datasetChanged(Query& query, const DatasetChange& change) = 0;
};

// Identifies a record for gotoBookmark while the query stays open.
struct Bookmark {
    std::uint64_t id = 0;
    int hint = -1;
    bool valid() const { return id != 0; }
    friend bool operator==(const Bookmark& a, const Bookmark& b) { return a.id == b.id; }
};

// Handlers of a query's events. Any exception from a before-handler stops the operation and
// propagates with the dataset left as it was (beforePost: the record stays in edit/insert
// state with its values).
struct QueryEvents {
    using Handler = std::function<void(Query&)>;
    Handler beforeOpen, afterOpen;
    Handler beforeClose, afterClose;
    Handler beforeInsert, onNewRecord, afterInsert;
    Handler beforeEdit, afterEdit;
    Handler beforePost, afterPost;
    Handler beforeCancel, afterCancel;
    Handler beforeDelete, afterDelete;
    Handler beforeScroll, afterScroll;
    // Runs for each record as it is read or changed, in the CalcFields state: set the
    // calculated fields from the others.
    Handler onCalcFields;
    // Runs when applyUpdates fails on a database error, after the apply's writes were undone
    // and with the cache as it was: it may raise another exception in its place (a plain
    // message and a silent abort); when it returns, the database error propagates.
    std::function<void(Query&, const DatabaseError&)> onApplyError;
};

class Query {
public:
    explicit Query(const QString& databaseName = QStringLiteral("Data_Base"));
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // A name for messages ("Q_Requisicao: Field 'X' not found").
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // The database alias; the Database is looked up when the query runs.
    const QString& databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& alias);
    Database& database() const; // raises when the alias has no Database

    // The statement. Any change closes the query; its parameters are re-read from the text
    // when next needed, keeping the values of parameters whose name stays.
    SqlText& sql() { return sql_; }
    const SqlText& sql() const { return sql_; }

    // Parameters in order of first appearance; names ignore letter case.
    int paramCount();
    Param& param(int index);
    Param& paramByName(const QString& name); // unknown: DatabaseError naming it
    Param* findParam(const QString& name);

    void open();
    // The statement holds text a user composed (a filter's criterion): open() runs it with
    // Connection::queryReadOnly, so it changes nothing while its rows are read.
    void setReadsOnly(bool readsOnly) { readsOnly_ = readsOnly; }
    bool readsOnly() const { return readsOnly_; }
    void execSql(); // runs a statement without rows (a SELECT runs too, rows ignored)
    void close();
    bool active() const { return state_ != DatasetState::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    // Rows changed by the last execSql.
    long long rowsAffected() const { return rowsAffected_; }
    // Close and open again, returning to the same record number when it still exists.
    void refresh();

    // Forward only: the query holds its current row alone, so reading any number of rows
    // costs one. next() reads the next row in place of the current one; first() away from
    // the first row runs the statement again; last() reads to the end and keeps the last
    // row. fetchedRowCount() is at most 1 and recNo() counts the rows read since the
    // statement ran. Going back (prior, moveTo, setRecNo, refresh), reading ahead or
    // searching (fetchMore, fetchAll, recordCount, locate) and editing raise DatabaseError.
    // Not for grids. Set while the query is closed (raises on an open one).
    bool unidirectional() const { return unidirectional_; }
    void setUnidirectional(bool on);
    // A closed, forward-only query that runs this one's statement with the parameter values
    // and types it was last opened with, on the same database, its fields keeping this
    // one's declared types and display settings (format, label, visibility, width). The
    // calculated fields are not copied: their handler belongs to this query. Raises on a
    // closed query.
    std::unique_ptr<Query> unidirectionalCopy() const;
    // Whether such a copy reads the rows this query shows: it is open, and no change waits in
    // the cache of updates, no record is being edited or inserted and no field is calculated.
    bool copyShowsSameRows() const;

    // Navigation. Leaving a record in edit or insert state posts it when a field was written
    // and cancels it otherwise.
    void first();
    void next();
    void prior();
    void last(); // reads every row
    int moveBy(int distance);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const;
    int recordCount(); // reads every row
    int recNo() const; // 1-based; 0 without a current record
    void setRecNo(int recNo);
    bool locate(const QString& fieldName, const QVariant& value); // reads on until found

    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark& bookmark) const;
    void gotoBookmark(const Bookmark& bookmark); // raises when the record is gone

    // Lazy reading for grid models. Rows are 0-based; the current record is currentRow().
    int fetchedRowCount() const { return static_cast<int>(rows_.size()); }
    bool canFetchMore() const { return cursor_ != nullptr; }
    int fetchMore(int count); // returns the rows read
    void fetchAll();
    int currentRow() const { return current_; } // -1 without a current record
    void moveTo(int row);                       // reads on as far as needed
    // The value of field `column` (its index()) in fetched row `row`, without moving; the
    // current row in edit or insert state shows the edited values.
    QVariant rowValue(int row, int column) const;
    UpdateStatus rowStatus(int row) const;

    // Fields of the open result, then the calculated fields.
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int index) const {
        if (index < 0 || index >= static_cast<int>(fields_.size()))
            badFieldIndex(index);
        return *fields_[static_cast<std::size_t>(index)];
    }
    Field& fieldByName(const QString& name) const; // unknown: DatabaseError naming it
    Field* findField(const QString& name) const;
    const std::vector<Field*>& fields() const { return fields_; }
    // Fields keep their display settings across close and open. A field declared before
    // open must be in the result (open raises otherwise); a declared type converts values.
    Field& declareField(const QString& name, DataType type = DataType::Unknown);
    Field& addCalculatedField(const QString& name, DataType type, int size = 0);

    // Editing needs cached updates or an update object (applied at each post and delete),
    // and a query that reads both ways.
    DatasetState state() const { return state_; }
    bool canModify() const {
        return !unidirectional_ && (cachedUpdates_ || updateObject_ != nullptr);
    }
    void edit();
    void insert(); // a new record before the current one
    void append(); // a new record after the last one (reads every row)
    void remove(); // deletes the current record
    void post();
    void cancel();
    // True in edit or insert state once a field was written.
    bool modified() const { return modified_; }

    // Cached updates: posts and deletes stay in the dataset until applied.
    bool cachedUpdates() const { return cachedUpdates_; }
    void setCachedUpdates(bool on); // switching off with changes pending raises
    UpdateSql* updateObject() const { return updateObject_; }
    void setUpdateObject(UpdateSql* updateObject) { updateObject_ = updateObject; }
    // Runs, in order of the changes, the update object's statement for every pending change,
    // on the query's database and inside its transaction (a savepoint makes the whole apply
    // all or nothing). Nothing pending runs nothing. The cache is not changed: a failure
    // leaves it as it was; commitUpdates() forgets the applied changes.
    void applyUpdates();
    void commitUpdates();
    // Gives every record its values before the changes: inserted records go, deleted ones
    // come back, an unposted edit or insert is cancelled.
    void cancelUpdates();
    bool updatesPending() const;
    UpdateStatus updateStatus() const; // of the current record

    QueryEvents events;

    void addListener(DatasetListener* listener);
    void removeListener(DatasetListener* listener);

    // Between disableControls() and the matching enableControls() (pairs nest) the listeners
    // (the controls and grids showing the query) hear nothing, so that a burst of changes (a
    // save's rules writing many fields, the post, the apply) is shown once as it ends instead
    // of after every step. What was held back is told then, once each: an opening, closing
    // or a row added, removed or read as one reset; otherwise the move, the state change and
    // every record changed. ControlsHold pairs them for a scope.
    void disableControls() { ++controlsDisabled_; }
    void enableControls();
    bool controlsDisabled() const { return controlsDisabled_ > 0; }

private:
    friend class Field;
    friend class Database;
    struct Row {
        std::uint64_t id = 0;
        // Order of the row among the others; cancelling deletions puts rows back by it.
        double seq = 0;
        std::vector<QVariant> values; // data columns, then calculated fields
        // Data values before the pending change (only for a modified or deleted stored row).
        std::unique_ptr<std::vector<QVariant>> original;
        UpdateStatus status = UpdateStatus::Unmodified;
    };

    // Internal state shared with Field and Database.
    void ensureParams();
    BoundParams boundParams();
    const QString& statementText();
    Connection& connection();
    bool fetchOne();
    int fetchRows(int count);
    void nextForward();
    void checkBidirectional(const char* operation) const;
    void moveCurrent(int row);
    // Called on every move and fetch: without listeners it costs one test.
    void notify(DatasetEvent event, Field* field = nullptr, int row = -1, int count = 0) {
        if (listeners_.empty())
            return;
        if (controlsDisabled_ > 0)
            holdNotice(event, row);
        else
            notifyListeners(DatasetChange{event, field, row, count});
    }
    void holdNotice(DatasetEvent event, int row);
    void notifyListeners(const DatasetChange& change);
    void setState(DatasetState state);
    void computeCalcFields(Row& row);
    void checkActive() const;
    void checkBrowseMode();
    void checkCanModify() const;
    // Read for every field value: kept inline.
    const std::vector<QVariant>* currentValues() const {
        if (calcRow_ != nullptr)
            return &calcRow_->values;
        if (editRow_ && (state_ == DatasetState::Edit || state_ == DatasetState::Insert))
            return &editRow_->values;
        if (current_ >= 0 && current_ < static_cast<int>(rows_.size()))
            return &rows_[static_cast<std::size_t>(current_)]->values;
        return nullptr;
    }
    [[noreturn]] void badFieldIndex(int index) const;
    void writeField(Field& field, const QVariant& value);
    void runUpdate(UpdateKind kind, const Row& row);
    void forgetChange(Row* row);
    // Before a post or an apply: cached changes that a commit in doubt applied and that the
    // server now says landed count as applied (Database::earlierApplyLanded).
    void settleLostCommit();
    void enterInsert(std::unique_ptr<Row> row, int at);
    void noteChange(Row* row);
    void resetAfterClose();
    Field* lookupField(const QString& name) const;
    // The `:name` marks of a statement text, upper case in order of first appearance. Texts
    // seen lately, by this query (its text set anew to the same lines, an update statement
    // run for every row) or by any other, are not tokenised again. The reference lasts until
    // the next call.
    const std::vector<QString>& parameterNamesOf(const QString& text);
    [[noreturn]] void fail(const QString& message) const;

    QString name_;
    QString databaseName_;
    Database* attachedTo_ = nullptr;
    // What Database::find answered for databaseName_, and when (registryGeneration).
    mutable Database* found_ = nullptr;
    mutable unsigned long long foundIn_ = 0;
    SqlText sql_;
    QString text_;
    bool textDirty_ = true;
    bool paramsDirty_ = true;
    std::vector<std::unique_ptr<Param>> params_;
    NameIndex<Param*> paramIndex_; // params_ by name
    static constexpr std::size_t kNamesCached = 8;
    std::vector<std::pair<QString, std::vector<QString>>> namesCache_; // latest last

    std::vector<std::unique_ptr<Field>> allFields_; // every Field made; freed with the query
    std::vector<Field*> fields_;
    // The fields a name finds (the open ones; declared and calculated ones when closed), the
    // first of a name winning; made again on the first lookup after the fields change.
    mutable NameIndex<Field*> fieldIndex_;
    mutable bool fieldIndexValid_ = false;
    int dataColumns_ = 0;
    bool hasCalcFields_ = false;

    std::unique_ptr<Cursor> cursor_;
    std::vector<std::unique_ptr<Row>> rows_;
    std::vector<std::unique_ptr<Row>> deleted_; // deleted under cached updates
    std::vector<Row*> changed_;                 // pending changes in the order they were made
    // Rows of the last opening kept for reuse by the next one.
    static constexpr std::size_t kSpareRows = 128;
    std::vector<std::unique_ptr<Row>> spareRows_;
    std::unique_ptr<Row> editRow_; // the record being edited or inserted
    std::vector<bool> blobModified_;
    Row* calcRow_ = nullptr; // the record of the running onCalcFields
    std::uint64_t nextRowId_ = 1;
    double nextSeq_ = 1;
    int current_ = -1;
    // Rows read and forgotten before rows_[0] (forward only; 0 otherwise).
    int passed_ = 0;
    bool unidirectional_ = false;
    // The parameters as the open statement was run with, for a copy of it.
    std::vector<Param> openedParams_;
    bool eof_ = true;
    bool bof_ = true;
    bool modified_ = false;
    DatasetState state_ = DatasetState::Inactive;
    DatasetState stateBeforeCalc_ = DatasetState::Inactive;
    long long rowsAffected_ = 0;

    bool cachedUpdates_ = false;
    bool readsOnly_ = false;
    UpdateSql* updateObject_ = nullptr;
    std::vector<DatasetListener*> listeners_;
    // What the listeners were not told while their controls were disabled.
    struct HeldNotices {
        bool reset = false; // rows came or went, or the query opened or closed
        bool scrolled = false;
        bool stateChanged = false;
        bool fieldChanged = false;
        std::vector<int> records; // rows whose values changed
    };
    int controlsDisabled_ = 0;
    HeldNotices held_;
};

// Disables a query's controls for a scope and enables them when it ends, however it ends;
// release() enables them earlier (before a message shows the screen). Listeners that raise
// while told in the destructor are not heard: the scope's own outcome is the one to report.
class ControlsHold {
public:
    explicit ControlsHold(Query& query) : query_(&query) { query.disableControls(); }
    ~ControlsHold();
    ControlsHold(const ControlsHold&) = delete;
    ControlsHold& operator=(const ControlsHold&) = delete;
    void release();

private:
    Query* query_;
};

} // namespace db
