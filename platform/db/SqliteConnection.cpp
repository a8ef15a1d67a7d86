#include "platform/db/SqliteConnection.h"

#include "platform/db/Hooks.h"
#include "platform/db/LocalDateTime.h"
#include "platform/db/ParamLookup.h"
#include "platform/db/SqliteFileLocks.h"
#include "platform/db/TextValue.h"
#include "platform/db/Transaction.h"
#include "platform/db/TranslatedColumns.h"
#include "platform/sql/SqliteFunctions.h"
#include "platform/sql/Translator.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <optional>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {

// A long writer (the bulk generator, a big save) holds the write lock for a while: wait for
// it well beyond a usual save before giving up.
constexpr int kDefaultBusyTimeoutMs = 30000;
// What a WAL keeps of its size after a checkpoint reset it.
constexpr long long kJournalSizeLimit = 8LL * 1024 * 1024;

// The engine's error: its text, in plain words where the engine's are not enough (its own
// text stays first), its extended code, and the constraint, table and column a refused write
// names. A lock held by another process past the wait says so; a full disk met as an I/O
// error is a full disk; a write refused because the WAL or the index lost its name says so;
// a damaged file is marked so that nothing more is written into it. SQLite's texts are never
// translated, so they are read for those names: "UNIQUE constraint failed: T.C1, T.C2", "NOT
// NULL constraint failed: T.C", "CHECK constraint failed: NAME" (tables are quoted qualified
// names, "TAVRO_MAT.X").
DatabaseError engineError(sqlite3* db, std::string message, int code) {
    DatabaseError::Details details;
    const auto colon = message.find(" constraint failed: ");
    if (colon != std::string::npos) {
        std::string named = message.substr(colon + std::string_view(" constraint failed: ").size());
        named = named.substr(0, named.find(", "));
        if (code == SQLITE_CONSTRAINT_CHECK) {
            details.constraintName = named;
        } else if (const auto dot = named.rfind('.'); dot != std::string::npos) {
            details.tableName = named.substr(0, dot);
            details.columnName = named.substr(dot + 1);
        }
    }
    switch (code & 0xff) {
    case SQLITE_BUSY:
        message += ": another process is writing to this database; try again when it finishes";
        break;
    case SQLITE_IOERR:
        if (db != nullptr && filesMoved(db)) {
            message += ": the database's WAL or shared-memory file was removed or replaced by "
                       "another program; nothing more is written through this connection: "
                       "close the database and open it again";
            code = kFilesMovedCode;
        } else if (db != nullptr && sqlite3_system_errno(db) == ENOSPC) {
            message += ": the disk is full";
            code = SQLITE_FULL;
        }
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        if (db != nullptr)
            markDamaged(db);
        message += ": the database file is damaged; nothing more is written into it";
        break;
    default:
        break;
    }
    return DatabaseError(message, code, {}, std::move(details));
}
constexpr std::size_t kMaxCachedStatements = 256;

// Removes a database file this process created and could not set up, with the files the
// engine keeps beside it, so a failed open leaves nothing behind.
void removeCreated(const QByteArray& file) {
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        ::unlink((file + suffix).constData());
    ::unlink(file.constData());
}

// Dates are stored as text in the one format that sorts and compares correctly as text.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QByteArray dateText(const QDateTime& dt) {
    return dt.toString(kDateFormat).toUtf8();
}

int digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

bool leapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The Julian day of a Gregorian date, or -1 when there is no such date. Years 1 to 9999: the
// four digits of the stored text.
qint64 julianDayOf(int y, int m, int d) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return -1;
    if (d > kDays[m - 1] + (m == 2 && leapYear(y) ? 1 : 0))
        return -1;
    const int a = (14 - m) / 12;
    const qint64 yy = y + 4800 - a;
    const int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM", "YYYY-MM-DD HH:MM:SS" with an optional fraction of a
// second; a 'T' may separate date and time. Anything else is not a date.
QDateTime parseDate(const char* text, int length) {
    while (length > 0 && text[length - 1] == ' ')
        --length;
    if (length < 10 || text[4] != '-' || text[7] != '-')
        return {};
    const qint64 jd = julianDayOf(digits(text, 4), digits(text + 5, 2), digits(text + 8, 2));
    if (jd < 0)
        return {};
    if (length == 10)
        return localDateTime(jd, 0);
    if (length < 16 || (text[10] != ' ' && text[10] != 'T') || text[13] != ':')
        return {};
    int second = 0;
    int ms = 0;
    if (length > 16) {
        if (length < 19 || text[16] != ':')
            return {};
        second = digits(text + 17, 2);
        if (length > 19) {
            if (text[19] != '.' || length > 23)
                return {};
            ms = digits(text + 20, length - 20);
            for (int i = length - 20; i < 3; ++i)
                ms *= 10;
        }
    }
    const int hour = digits(text + 11, 2);
    const int minute = digits(text + 14, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0)
        return {};
    return localDateTime(jd, ((hour * 60 + minute) * 60 + second) * 1000 + ms);
}

QDateTime julianToDate(double jd) {
    const double days = std::floor(jd + 0.5);
    const double fraction = jd + 0.5 - days;
    const QDate d = QDate::fromJulianDay(static_cast<qint64>(days));
    const int ms = static_cast<int>(std::llround(fraction * 86400000.0));
    return localDateTime(d, QTime(0, 0).addMSecs(ms));
}

DataType typeFromDecl(const char* decl, int& size) {
    size = 0;
    if (decl == nullptr)
        return DataType::Unknown;
    const QByteArray d = QByteArray(decl).toUpper();
    const qsizetype open = d.indexOf('(');
    bool wholeNumber = false;
    if (open >= 0) {
        bool ok = false;
        const qsizetype close = d.indexOf(')', open);
        const QByteArray inner = d.mid(open + 1, close - open - 1);
        const QList<QByteArray> parts = inner.split(',');
        const int n = parts.first().trimmed().toInt(&ok);
        if (ok)
            size = n;
        // NUMBER(p) and NUMBER(p,0) up to 18 digits: a whole number, as the server's bigint
        // column of the same declaration reads.
        bool scaleOk = parts.size() == 1;
        if (parts.size() == 2)
            scaleOk = parts[1].trimmed().toInt(&scaleOk) == 0 && scaleOk;
        wholeNumber = ok && scaleOk && n >= 1 && n <= 18 && d.startsWith("NUMBER");
    }
    if (wholeNumber)
        return DataType::Integer;
    if (d.contains("DATE") || d.contains("TIME"))
        return DataType::DateTime;
    if (d.contains("CHAR") || d.contains("CLOB") || d.contains("TEXT"))
        return DataType::String;
    if (d.contains("BLOB") || d.contains("RAW") || d.contains("BINARY"))
        return DataType::Blob;
    if (d.contains("INT"))
        return DataType::Integer;
    if (d.contains("NUM") || d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB") ||
        d.contains("DEC"))
        return DataType::Float;
    return DataType::Unknown;
}

// Stores into `v` with setValue, which reuses the variant's storage when it already holds a
// value of that type: rows read into recycled buffers then cost no variant churn.
template <typename T> void put(QVariant& v, T&& value) {
    v.setValue(std::forward<T>(value));
}

void putText(QVariant& v, sqlite3_stmt* stmt, int col) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    db::putText(v, t, sqlite3_column_bytes(stmt, col));
}

void readValue(sqlite3_stmt* stmt, int col, DataType type, QVariant& v) {
    const int storage = sqlite3_column_type(stmt, col);
    if (storage == SQLITE_NULL) {
        if (v.isValid())
            v = QVariant();
        return;
    }
    switch (type) {
    case DataType::Float:
    case DataType::Integer:
        if (storage == SQLITE_INTEGER) {
            if (type == DataType::Integer)
                put(v, static_cast<qlonglong>(sqlite3_column_int64(stmt, col)));
            else
                put(v, static_cast<double>(sqlite3_column_int64(stmt, col)));
            return;
        }
        if (storage == SQLITE_FLOAT) {
            put(v, sqlite3_column_double(stmt, col));
            return;
        }
        if (storage == SQLITE_TEXT) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            bool ok = false;
            const double d = QByteArray(t, sqlite3_column_bytes(stmt, col)).trimmed().toDouble(&ok);
            if (ok)
                put(v, d);
            else
                put(v, QString::fromUtf8(t, sqlite3_column_bytes(stmt, col)));
            return;
        }
        break;
    case DataType::Date:
    case DataType::DateTime:
        if (storage == SQLITE_TEXT) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            const int n = sqlite3_column_bytes(stmt, col);
            QDateTime dt = parseDate(t, n);
            if (dt.isValid())
                put(v, std::move(dt));
            else
                put(v, QString::fromUtf8(t, n));
            return;
        }
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) {
            put(v, julianToDate(sqlite3_column_double(stmt, col)));
            return;
        }
        break;
    case DataType::String:
        if (storage != SQLITE_BLOB) {
            putText(v, stmt, col);
            return;
        }
        break;
    case DataType::Blob:
    case DataType::Unknown:
        break;
    }
    switch (storage) {
    case SQLITE_INTEGER:
        put(v, static_cast<qlonglong>(sqlite3_column_int64(stmt, col)));
        return;
    case SQLITE_FLOAT:
        put(v, sqlite3_column_double(stmt, col));
        return;
    case SQLITE_TEXT:
        putText(v, stmt, col);
        return;
    default: {
        const void* b = sqlite3_column_blob(stmt, col);
        put(v, QByteArray(static_cast<const char*>(b), sqlite3_column_bytes(stmt, col)));
        return;
    }
    }
}

// Binds one value the way the suite database stores it: empty text is NULL, integral
// numbers are integers (so that text built from them reads "1", not "1.0"), dates are text.
int bindValue(sqlite3_stmt* stmt, int index, DataType type, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index);
    const int id = value.typeId();
    auto bindNumber = [&](double d) {
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
            return sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(d));
        return sqlite3_bind_double(stmt, index, d);
    };
    auto bindText = [&](const QString& s) {
        if (s.isEmpty())
            return sqlite3_bind_null(stmt, index);
        const QByteArray u = s.toUtf8();
        return sqlite3_bind_text(stmt, index, u.constData(), static_cast<int>(u.size()),
                                 SQLITE_TRANSIENT);
    };
    auto bindDate = [&](const QDateTime& dt) {
        if (!dt.isValid())
            return sqlite3_bind_null(stmt, index);
        const QByteArray t = dateText(dt);
        return sqlite3_bind_text(stmt, index, t.constData(), static_cast<int>(t.size()),
                                 SQLITE_TRANSIENT);
    };
    switch (type) {
    case DataType::Float:
        if (id == QMetaType::QString) {
            bool ok = false;
            const double d = value.toString().toDouble(&ok);
            return ok ? bindNumber(d) : bindText(value.toString());
        }
        return bindNumber(value.toDouble());
    case DataType::Integer:
        if (id == QMetaType::Double)
            return bindNumber(value.toDouble());
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case DataType::String:
        if (id == QMetaType::Double)
            return bindNumber(value.toDouble()) == SQLITE_OK
                       ? bindText(QString::number(value.toDouble(), 'g', 15))
                       : SQLITE_ERROR;
        return bindText(value.toString());
    case DataType::Date:
    case DataType::DateTime:
        if (id == QMetaType::QDate)
            return bindDate(QDateTime(value.toDate(), QTime(0, 0)));
        if (id == QMetaType::QDateTime)
            return bindDate(value.toDateTime());
        break;
    case DataType::Blob: {
        const QByteArray b = value.toByteArray();
        if (b.isEmpty())
            return sqlite3_bind_null(stmt, index);
        return sqlite3_bind_blob(stmt, index, b.constData(), static_cast<int>(b.size()),
                                 SQLITE_TRANSIENT);
    }
    case DataType::Unknown:
        break;
    }
    switch (id) {
    case QMetaType::Double:
    case QMetaType::Float:
        return bindNumber(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
    case QMetaType::QDate:
        return bindDate(QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime:
        return bindDate(value.toDateTime());
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        if (b.isEmpty())
            return sqlite3_bind_null(stmt, index);
        return sqlite3_bind_blob(stmt, index, b.constData(), static_cast<int>(b.size()),
                                 SQLITE_TRANSIENT);
    }
    default:
        return bindText(value.toString());
    }
}

QVariant argumentValue(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                          sqlite3_value_bytes(v)));
    default:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    }
}

void setResult(sqlite3_context* ctx, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
        else
            sqlite3_result_double(ctx, d);
        return;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        sqlite3_result_int64(ctx, value.toLongLong());
        return;
    case QMetaType::Bool:
        sqlite3_result_int(ctx, value.toBool() ? 1 : 0);
        return;
    case QMetaType::QDateTime: {
        const QByteArray t = dateText(value.toDateTime());
        sqlite3_result_text(ctx, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate: {
        const QByteArray t = dateText(QDateTime(value.toDate(), QTime(0, 0)));
        sqlite3_result_text(ctx, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_result_blob(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QString s = value.toString();
        if (s.isEmpty()) {
            sqlite3_result_null(ctx);
            return;
        }
        const QByteArray u = s.toUtf8();
        sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    }
    }
}

void callFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* fn = static_cast<SqliteConnection::Function*>(sqlite3_user_data(ctx));
    try {
        QVariantList args;
        args.reserve(argc);
        for (int i = 0; i < argc; ++i)
            args.push_back(argumentValue(argv[i]));
        setResult(ctx, (*fn)(args));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "unknown error in a user function", -1);
    }
}

void deleteFunction(void* p) {
    delete static_cast<SqliteConnection::Function*>(p);
}

} // namespace

// PRAGMA query_only on the connection while a scope lives (and as it was afterwards): a
// statement stepped meanwhile reads, and every write, a routine's included, fails.
class QueryOnlyScope {
public:
    explicit QueryOnlyScope(sqlite3* db) : db_(db), before_(queryOnly(db)) {
        if (!before_)
            set(true);
    }
    ~QueryOnlyScope() {
        if (!before_)
            set(false);
    }
    QueryOnlyScope(const QueryOnlyScope&) = delete;
    QueryOnlyScope& operator=(const QueryOnlyScope&) = delete;

private:
    static bool queryOnly(sqlite3* db) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA query_only", -1, &stmt, nullptr) != SQLITE_OK)
            throw DatabaseError(std::string(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
        const bool on = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) != 0;
        sqlite3_finalize(stmt);
        return on;
    }
    void set(bool on) const {
        sqlite3_exec(db_, on ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0", nullptr, nullptr,
                     nullptr);
    }
    sqlite3* db_;
    bool before_;
};

// The prepared statements of one engine text that are not running, ready to run again. A
// cursor keeps its pool and gives its statement back there, with no look-up by text; a pool
// the caches dropped (a function registered since: its statements may bind the old
// definition) takes nothing back, so such a statement is finalised, never run again.
struct StatementPool {
    std::vector<sqlite3_stmt*> idle;
    bool dropped = false;
};

// Rows of one statement. It reads one row ahead, so that a result that has been read to its
// end gives its statement back (and with it the read snapshot) at once.
class SqliteCursor : public Cursor {
public:
    SqliteCursor(SqliteConnection* connection, std::shared_ptr<StatementPool> pool,
                 sqlite3_stmt* stmt, std::shared_ptr<const std::vector<ColumnInfo>> columns)
        : connection_(connection), pool_(std::move(pool)), stmt_(stmt),
          columns_(std::move(columns)) {}

    ~SqliteCursor() override { release(); }

    const std::vector<ColumnInfo>& columns() const override { return *columns_; }

    // Called right after the first step: it returned a row, or the result is empty.
    // `repeatable`: running the statement again changes nothing (it draws no sequence number).
    void primed(bool repeatable) {
        hasRow_ = true;
        repeatable_ = repeatable;
    }
    // Every later step of the statement runs with the connection read-only.
    void readOnly() { readOnly_ = true; }
    void finish() { release(); }

    bool fetch(std::vector<QVariant>& row) override {
        if (bufferNext_ < buffered_.size()) {
            row = std::move(buffered_[bufferNext_++]);
            if (bufferNext_ == buffered_.size()) {
                buffered_.clear();
                bufferNext_ = 0;
            }
            return true;
        }
        if (parked_)
            resume();
        if (!hasRow_)
            return false;
        read(row);
        ++delivered_;
        advance();
        return true;
    }

    // Gives the read snapshot back between the storekeeper's actions: the statement is reset
    // where it stands, and when read on it runs again with the same values, the rows already
    // given skipped, so the rest comes as of the snapshot of that moment (a row committed
    // meanwhile before that point shifts the rest by one). A statement that draws a sequence
    // number keeps its snapshot.
    void park() {
        if (stmt_ == nullptr || !hasRow_ || parked_ || !repeatable_)
            return;
        sqlite3_reset(stmt_);
        parked_ = true;
    }

    bool active() const { return stmt_ != nullptr; }

    // Reads the rest of the result into memory and gives the statement back.
    void drain() {
        if (parked_)
            resume();
        while (hasRow_) {
            std::vector<QVariant> row;
            read(row);
            buffered_.push_back(std::move(row));
            advance();
        }
    }

    // The connection is going away.
    void detach() {
        if (stmt_ != nullptr)
            sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        hasRow_ = false;
        connection_ = nullptr;
    }

private:
    void resume() {
        parked_ = false;
        // Run again, a read-only statement reads only, as at its first run.
        std::optional<QueryOnlyScope> scope;
        if (readOnly_)
            scope.emplace(sqlite3_db_handle(stmt_));
        for (long long skipped = 0; skipped < delivered_; ++skipped) {
            const int rc = sqlite3_step(stmt_);
            if (rc == SQLITE_ROW)
                continue;
            hasRow_ = false;
            fail(rc);
            return;
        }
        advance();
    }

    // Ends the result after a step that gave no row: done, or the engine's error.
    void fail(int rc) {
        if (rc == SQLITE_DONE) {
            release();
            return;
        }
        sqlite3* db = sqlite3_db_handle(stmt_);
        const std::string message = sqlite3_errmsg(db);
        const int code = sqlite3_extended_errcode(db);
        release();
        throw engineError(db, message, code);
    }

    void read(std::vector<QVariant>& row) {
        const std::vector<ColumnInfo>& columns = *columns_;
        const std::size_t n = columns.size();
        row.resize(n);
        for (std::size_t c = 0; c < n; ++c)
            readValue(stmt_, static_cast<int>(c), columns[c].type, row[c]);
    }

    void advance() {
        int rc = SQLITE_OK;
        if (readOnly_) {
            const QueryOnlyScope scope(sqlite3_db_handle(stmt_));
            rc = sqlite3_step(stmt_);
        } else {
            rc = sqlite3_step(stmt_);
        }
        if (rc == SQLITE_ROW)
            return;
        hasRow_ = false;
        fail(rc);
    }

    void release();

    SqliteConnection* connection_;
    std::shared_ptr<StatementPool> pool_;
    sqlite3_stmt* stmt_;
    std::shared_ptr<const std::vector<ColumnInfo>> columns_;
    // Rows read ahead by drain(), handed out from bufferNext_ on (no allocation for a
    // result never drained).
    std::vector<std::vector<QVariant>> buffered_;
    std::size_t bufferNext_ = 0;
    bool hasRow_ = false;
    bool repeatable_ = false;
    bool parked_ = false;
    long long delivered_ = 0; // rows given from the statement
    bool readOnly_ = false;
};

// What a module statement that gives rows needs each time it runs again: its translation
// and the description of its result columns.
struct QueryPlan {
    std::shared_ptr<const sql::Translation> translation;
    std::shared_ptr<const std::vector<ColumnInfo>> columns;
    std::shared_ptr<StatementPool> pool; // of the statement that gives the rows
};

struct SqliteConnection::Impl {
    std::unique_ptr<sql::Translator> translator;
    std::shared_ptr<const sql::Catalogue> catalogue;
    std::unordered_map<QString, QueryPlan> plans;
    // The same plans by the address of a text's characters: a query sends the very QString
    // it sent before, so most look-ups need neither a hash of the whole text nor a
    // comparison of it. Each entry keeps a reference to those characters, so while it
    // lives no other text can have them.
    struct PlanAt {
        QString text;
        QueryPlan* plan = nullptr;
    };
    std::unordered_map<const QChar*, PlanAt> plansAt;
    std::unordered_map<std::string, std::shared_ptr<StatementPool>> cache;
    std::size_t cached = 0;
    std::vector<SqliteCursor*> cursors; // results still being read
    QMetaObject::Connection idle;       // the event loop about to wait: snapshots go back
    std::vector<std::function<void()>> closing;

    // The close handlers, latest first (what was set up last may rely on what came before).
    void runClosing() {
        std::vector<std::function<void()>> handlers = std::move(closing);
        closing.clear();
        for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
            (*it)();
    }

    void forget(SqliteCursor* c) {
        auto it = std::find(cursors.begin(), cursors.end(), c);
        if (it != cursors.end()) {
            *it = cursors.back();
            cursors.pop_back();
        }
    }

    // The plan of a module statement text, made (translated) on its first run.
    QueryPlan& plan(const QString& statement) {
        const auto at = plansAt.find(statement.constData());
        // Shared characters that are the strings' own (not raw data of the caller's, which
        // could change under the same address) are the same text.
        if (at != plansAt.end() && at->second.text.isSharedWith(statement) &&
            at->second.text.size() == statement.size())
            return *at->second.plan;
        auto found = plans.find(statement);
        if (found == plans.end()) {
            if (plans.size() >= kMaxCachedStatements) {
                plans.clear();
                plansAt.clear();
            }
            QueryPlan made;
            made.translation = translateStatement(*translator, statement);
            if (made.translation->statements.empty())
                throw DatabaseError(std::string("empty statement"));
            made.pool = pool(made.translation->statements.back().text);
            found = plans.emplace(statement, std::move(made)).first;
        }
        if (statement.data_ptr().isMutable()) {
            // Texts built anew for every run leave an entry each; they go with the plans.
            if (plansAt.size() >= 4 * kMaxCachedStatements)
                plansAt.clear();
            plansAt.insert_or_assign(statement.constData(), PlanAt{statement, &found->second});
        }
        return found->second;
    }

    std::shared_ptr<StatementPool> pool(const std::string& sql) {
        std::shared_ptr<StatementPool>& p = cache[sql];
        if (!p)
            p = std::make_shared<StatementPool>();
        return p;
    }

    sqlite3_stmt* borrow(sqlite3* db, StatementPool& pool, const std::string& sql) {
        if (!pool.idle.empty()) {
            sqlite3_stmt* s = pool.idle.back();
            pool.idle.pop_back();
            --cached;
            return s;
        }
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(s);
            throw engineError(db, sqlite3_errmsg(db), sqlite3_extended_errcode(db));
        }
        if (s == nullptr)
            throw DatabaseError(std::string("empty statement"));
        return s;
    }

    void giveBack(StatementPool& pool, sqlite3_stmt* s) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (pool.dropped || cached >= kMaxCachedStatements) {
            sqlite3_finalize(s);
            return;
        }
        pool.idle.push_back(s);
        ++cached;
    }

    void clearPlans() {
        plans.clear();
        plansAt.clear();
    }

    void clearCache() {
        clearPlans();
        for (auto& [sql, p] : cache) {
            for (sqlite3_stmt* s : p->idle)
                sqlite3_finalize(s);
            p->idle.clear();
            p->dropped = true;
        }
        cache.clear();
        cached = 0;
    }
};

void SqliteCursor::release() {
    if (stmt_ == nullptr)
        return;
    if (connection_ != nullptr) {
        connection_->impl_->forget(this);
        connection_->impl_->giveBack(*pool_, stmt_);
    } else {
        sqlite3_finalize(stmt_);
    }
    stmt_ = nullptr;
}

SqliteConnection::SqliteConnection(const QString& path, const QString& connectionString,
                                   QMap<QString, QString> options)
    : Connection(connectionString.isEmpty() ? QStringLiteral("sqlite:") + path : connectionString,
                 std::move(options)),
      path_(path), impl_(std::make_unique<Impl>()) {
    const QByteArray file = path.toUtf8();
    const bool onDisk = path != QLatin1String(":memory:") && !path.isEmpty();
    // A new database file (and the journal files the engine makes beside it, which take its
    // mode) is readable by its owner only: it holds the suite's data and the role's hash.
    if (onDisk) {
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            created_ = true;
        }
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(file.constData(), &db_, flags, useFileLocks());
    if (rc != SQLITE_OK) {
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        if (created_)
            removeCreated(file);
        throw DatabaseError("cannot open database \"" + file.toStdString() + "\": " + message, rc);
    }
    try {
        sqlite3_extended_result_codes(db_, 1);
        // A double-quoted name that is not a column must fail, not become a string.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        setBusyTimeout(kDefaultBusyTimeoutMs);
        if (onDisk) {
            if (const auto guard = hooks::sqliteFileGuard())
                guard(*this);
            executeNative("PRAGMA journal_mode=WAL");
            executeNative("PRAGMA synchronous=NORMAL");
            // Damage is found as pages are read, before anything is written on top of it.
            executeNative("PRAGMA cell_size_check=ON");
            // Once readers let a checkpoint reach the end of the WAL, it shrinks back.
            executeNative("PRAGMA journal_size_limit=" + std::to_string(kJournalSizeLimit));
        }
        executeNative("PRAGMA foreign_keys=ON");
        executeNative("PRAGMA case_sensitive_like=ON");
        if (const int functions = sql::installSqliteFunctions(db_); functions != SQLITE_OK)
            throw DatabaseError(std::string(sqlite3_errmsg(db_)), functions);
        impl_->translator =
            std::make_unique<sql::Translator>(sql::Dialect::SQLite, impl_->catalogue);
        if (const auto init = hooks::sqliteInitializer())
            init(*this);
        // Between the storekeeper's actions (the thread's event loop about to wait for the
        // next one) no open result holds a read snapshot, so checkpoints reach the end of the
        // WAL and it stays bounded however long a list stays open.
        if (onDisk) {
            if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
                impl_->idle = QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock,
                                               [this] { releaseSnapshots(); });
        }
    } catch (...) {
        impl_->clearCache();
        impl_->runClosing();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        if (created_)
            removeCreated(file);
        throw;
    }
}

SqliteConnection::~SqliteConnection() {
    QObject::disconnect(impl_->idle);
    for (SqliteCursor* c : impl_->cursors)
        c->detach();
    impl_->cursors.clear();
    impl_->clearCache();
    impl_->runClosing();
    if (db_ != nullptr) {
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        // A WAL that is no longer the file's own holds nothing to copy back.
        if (filesMoved(db_))
            sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(db_);
    }
}

void SqliteConnection::setInitializer(std::function<void(SqliteConnection&)> init) {
    hooks::setSqliteInitializer(std::move(init));
}

void SqliteConnection::setFileGuard(std::function<void(SqliteConnection&)> guard) {
    hooks::setSqliteFileGuard(std::move(guard));
}

void SqliteConnection::registerFunction(const QString& name, int argCount, Function function,
                                        bool deterministic) {
    auto* holder = new Function(std::move(function));
    int flags = SQLITE_UTF8;
    if (deterministic)
        flags |= SQLITE_DETERMINISTIC;
    registerFunction(name, argCount, flags, &callFunction, holder, &deleteFunction);
}

void SqliteConnection::registerFunction(const QString& name, int argCount, int flags,
                                        void (*xFunc)(sqlite3_context*, int, sqlite3_value**),
                                        void* userData, void (*destroy)(void*)) {
    const QByteArray n = name.toUtf8();
    const int rc = sqlite3_create_function_v2(db_, n.constData(), argCount, flags, userData, xFunc,
                                              nullptr, nullptr, destroy);
    if (rc != SQLITE_OK)
        throw DatabaseError(std::string(sqlite3_errmsg(db_)), rc);
    // Statements prepared before may bind the old definition.
    impl_->clearCache();
}

void SqliteConnection::addCloseHandler(std::function<void()> handler) {
    impl_->closing.push_back(std::move(handler));
}

void SqliteConnection::setBusyTimeout(int milliseconds) {
    sqlite3_busy_timeout(db_, milliseconds);
}

void SqliteConnection::executeNative(const std::string& sqlText) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sqlText.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error != nullptr ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw engineError(db_, message, sqlite3_extended_errcode(db_));
    }
}

void SqliteConnection::begin() {
    if (inTransaction())
        throw DatabaseError(std::string("a transaction is already active"));
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return;
    // A result still being read holds a snapshot; if another process wrote since, the write
    // lock cannot be had on it. Read those results to their end (they keep their snapshot's
    // rows) and try again.
    if ((rc & 0xff) == SQLITE_BUSY && !impl_->cursors.empty()) {
        drainCursors();
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
            return;
    }
    throw engineError(db_, sqlite3_errmsg(db_), sqlite3_extended_errcode(db_));
}

void SqliteConnection::releaseSnapshots() {
    if (db_ == nullptr || inTransaction())
        return;
    for (SqliteCursor* c : impl_->cursors)
        c->park();
}

void SqliteConnection::drainCursors() {
    const std::vector<SqliteCursor*> open = impl_->cursors;
    for (SqliteCursor* c : open)
        c->drain();
}

void SqliteConnection::commit() {
    if (!inTransaction())
        throw DatabaseError(std::string("no transaction is active"));
    executeNative("COMMIT");
}

void SqliteConnection::rollback() {
    if (!inTransaction())
        throw DatabaseError(std::string("no transaction is active"));
    executeNative("ROLLBACK");
}

bool SqliteConnection::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

namespace {
std::string savepointName(const QString& name) {
    std::string out = "\"";
    for (char c : name.toStdString()) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}
} // namespace

void SqliteConnection::savepoint(const QString& name) {
    executeNative("SAVEPOINT " + savepointName(name));
}

void SqliteConnection::releaseSavepoint(const QString& name) {
    executeNative("RELEASE SAVEPOINT " + savepointName(name));
}

void SqliteConnection::rollbackToSavepoint(const QString& name) {
    executeNative("ROLLBACK TO SAVEPOINT " + savepointName(name));
}

sql::Dialect SqliteConnection::dialect() const {
    return sql::Dialect::SQLite;
}

void SqliteConnection::setCatalogue(std::shared_ptr<const sql::Catalogue> catalogue) {
    impl_->catalogue = std::move(catalogue);
    impl_->clearPlans();
    impl_->translator = std::make_unique<sql::Translator>(sql::Dialect::SQLite, impl_->catalogue);
}

std::shared_ptr<const sql::Catalogue> SqliteConnection::catalogue() const {
    return impl_->catalogue;
}

namespace {

void bindAll(sqlite3* db, sqlite3_stmt* stmt, const sql::EngineStatement& es,
             const BoundParams& params) {
    for (std::size_t i = 0; i < es.parameters.size(); ++i) {
        const std::string& name = es.parameters[i];
        const int index = static_cast<int>(i) + 1;
        int rc;
        const auto hidden =
            es.hiddenValues.empty() ? es.hiddenValues.end() : es.hiddenValues.find(name);
        if (hidden != es.hiddenValues.end()) {
            rc = sqlite3_bind_text(stmt, index, hidden->second.c_str(),
                                   static_cast<int>(hidden->second.size()), SQLITE_TRANSIENT);
        } else {
            const BoundParam* p = findBoundParam(params, name);
            if (p == nullptr)
                throw DatabaseError("No value for parameter '" + name + "'");
            rc = bindValue(stmt, index, p->type, p->value);
        }
        if (rc != SQLITE_OK)
            throw DatabaseError(std::string(sqlite3_errmsg(db)), rc);
    }
}

} // namespace

namespace {

std::vector<ColumnInfo> describeColumns(sqlite3_stmt* stmt, const sql::EngineStatement& es) {
    const int count = sqlite3_column_count(stmt);
    std::vector<ColumnInfo> columns(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) {
        ColumnInfo& info = columns[static_cast<std::size_t>(c)];
        int size = 0;
        info.type = typeFromDecl(sqlite3_column_decltype(stmt, c), size);
        info.size = size;
        applyTranslatedColumn(info, es, static_cast<std::size_t>(c), columns.size(),
                              sqlite3_column_name(stmt, c));
    }
    return columns;
}

} // namespace

std::unique_ptr<Cursor> SqliteConnection::runQuery(const QString& statement,
                                                   const BoundParams& params) {
    const QueryPlan& plan = impl_->plan(statement);
    // Copies: running the statement may clear the caches (a user function registering).
    const std::shared_ptr<const sql::Translation> translation = plan.translation;
    std::shared_ptr<const std::vector<ColumnInfo>> columns = plan.columns;
    std::shared_ptr<StatementPool> pool = plan.pool;
    const auto& statements = translation->statements;
    // An anonymous block: the leading statements run first, the last one gives the rows.
    for (std::size_t k = 0; k + 1 < statements.size(); ++k)
        executeOne(statements[k], params);
    const sql::EngineStatement& es = statements.back();
    sqlite3_stmt* stmt = impl_->borrow(db_, *pool, es.text);
    if (sqlite3_column_count(stmt) == 0) {
        impl_->giveBack(*pool, stmt);
        throw DatabaseError(std::string("the statement returns no rows"));
    }
    try {
        bindAll(db_, stmt, es, params);
        if (!columns) {
            columns = std::make_shared<const std::vector<ColumnInfo>>(describeColumns(stmt, es));
            auto again = impl_->plans.find(statement);
            if (again != impl_->plans.end())
                again->second.columns = columns;
        }
    } catch (...) {
        impl_->giveBack(*pool, stmt);
        throw;
    }
    auto cursor = std::make_unique<SqliteCursor>(this, std::move(pool), stmt, std::move(columns));
    impl_->cursors.push_back(cursor.get());
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const std::string& nextval =
            impl_->catalogue ? impl_->catalogue->nextvalFunction : std::string();
        cursor->primed(statements.size() == 1 &&
                       (nextval.empty() || es.text.find(nextval) == std::string::npos));
    } else if (rc == SQLITE_DONE) {
        cursor->finish(); // nothing to read: the statement goes back to the cache now
    } else {
        const std::string message = sqlite3_errmsg(db_);
        const int code = sqlite3_extended_errcode(db_);
        cursor.reset();
        throw engineError(db_, message, code);
    }
    return cursor;
}

std::unique_ptr<Cursor> SqliteConnection::runReadOnlyQuery(const QString& statement,
                                                           const BoundParams& params) {
    std::unique_ptr<Cursor> cursor;
    {
        const QueryOnlyScope scope(db_);
        cursor = runQuery(statement, params);
    }
    static_cast<SqliteCursor&>(*cursor).readOnly();
    return cursor;
}

long long SqliteConnection::executeOne(const sql::EngineStatement& es, const BoundParams& params) {
    const std::shared_ptr<StatementPool> pool = impl_->pool(es.text);
    sqlite3_stmt* stmt = impl_->borrow(db_, *pool, es.text);
    int rc;
    try {
        bindAll(db_, stmt, es, params);
        do {
            rc = sqlite3_step(stmt);
        } while (rc == SQLITE_ROW);
        // Outside a transaction, a result still being read on this connection holds an old
        // snapshot, and a write cannot start on it once another process has written. Read
        // those results to their end and run the statement again.
        if ((rc & 0xff) == SQLITE_BUSY && !impl_->cursors.empty() && !inTransaction()) {
            drainCursors();
            sqlite3_reset(stmt);
            do {
                rc = sqlite3_step(stmt);
            } while (rc == SQLITE_ROW);
        }
    } catch (...) {
        impl_->giveBack(*pool, stmt);
        throw;
    }
    if (rc != SQLITE_DONE) {
        const std::string message = sqlite3_errmsg(db_);
        const int code = sqlite3_extended_errcode(db_);
        impl_->giveBack(*pool, stmt);
        throw engineError(db_, message, code);
    }
    impl_->giveBack(*pool, stmt);
    // Where the engine's count is not the server's (an update of DUAL), the translation says.
    return es.rowsAffected ? *es.rowsAffected : sqlite3_changes64(db_);
}

long long SqliteConnection::runExecute(const QString& statement, const BoundParams& params) {
    auto translation = translateStatement(*impl_->translator, statement);
    const auto& statements = translation->statements;
    if (statements.size() <= 1)
        return statements.empty() ? 0 : executeOne(statements.front(), params);
    // An anonymous block is all or nothing.
    Transaction block(*this, QStringLiteral("tavro_block"), Transaction::SavepointOnly{});
    long long changed = 0;
    for (const sql::EngineStatement& es : statements)
        changed += executeOne(es, params);
    block.commit();
    return changed;
}

FileFault fileFault(const DatabaseError& error) {
    // PostgreSQL errors carry their SQLSTATE; only the embedded engine's codes speak of files.
    if (!error.sqlState().empty())
        return FileFault::None;
    const int code = error.engineCode();
    if (code == kFilesMovedCode)
        return FileFault::FilesMoved;
    switch (code & 0xff) {
    case SQLITE_FULL:
        return FileFault::DiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return FileFault::Damaged;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return FileFault::ReadOnly;
    case SQLITE_CANTOPEN:
        return FileFault::CannotOpen;
    case SQLITE_IOERR:
        return FileFault::DiskError;
    default:
        return FileFault::None;
    }
}

} // namespace db
