#include "platform/db/PgConnection.h"

#include "platform/db/TranslatedColumns.h"
#include "platform/sql/PgFunctions.h"
#include "platform/sql/Translator.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>

#include <libpq-fe.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <unordered_map>

namespace db {

namespace {

// Type identifiers of the built-in types (pg_type.oid; fixed by the server's catalogue).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

constexpr std::size_t kMaxCachedStatements = 256;

// SQLSTATE as a number for engineCode(): its five characters read in base 36, so that a
// server error never has code 0 (which means a misuse of the layer).
int stateCode(const std::string& state) {
    int code = 0;
    for (char c : state) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0;
        code = code * 36 + digit;
    }
    return code == 0 ? 1 : code;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

std::string quoteIdent(const QString& name) {
    std::string out = "\"";
    for (char c : name.toStdString()) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

DataType typeOfOid(Oid oid) {
    switch (oid) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kBool:
        return DataType::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return DataType::Float;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return DataType::DateTime;
    case kBytea:
        return DataType::Blob;
    default:
        return DataType::String;
    }
}

// The server's text form of a date or timestamp ("YYYY-MM-DD[ HH:MM:SS[.ffffff]][+HH[:MM]]",
// DateStyle ISO) as a local date and time; invalid when the text is not one.
QDateTime parseTimestamp(const QByteArray& text) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return {};
    const QDate date(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    if (!date.isValid())
        return {};
    if (text.size() == 10)
        return QDateTime(date, QTime(0, 0));
    if (text.size() < 19 || text[13] != ':' || text[16] != ':')
        return {};
    int ms = 0;
    qsizetype pos = 19;
    if (pos < text.size() && text[pos] == '.') {
        qsizetype end = pos + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        QByteArray fraction = text.mid(pos + 1, std::min<qsizetype>(3, end - pos - 1));
        while (fraction.size() < 3)
            fraction += '0';
        ms = fraction.toInt();
        pos = end;
    }
    const QTime time(text.mid(11, 2).toInt(), text.mid(14, 2).toInt(), text.mid(17, 2).toInt(), ms);
    if (!time.isValid())
        return {};
    if (pos >= text.size())
        return QDateTime(date, time);
    // timestamptz: an offset from UTC follows; the value is shown in local time.
    const char sign = text[pos];
    if (sign != '+' && sign != '-')
        return {};
    const QList<QByteArray> parts = text.mid(pos + 1).split(':');
    int offset =
        parts.value(0).toInt() * 3600 + parts.value(1).toInt() * 60 + parts.value(2).toInt();
    if (sign == '-')
        offset = -offset;
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toLocalTime();
}

void readValue(const PGresult* r, int row, int col, DataType type, QVariant& v) {
    if (PQgetisnull(r, row, col)) {
        v = QVariant();
        return;
    }
    const char* text = PQgetvalue(r, row, col);
    const int length = PQgetlength(r, row, col);
    const Oid oid = PQftype(r, col);
    switch (type) {
    case DataType::Integer:
    case DataType::Float: {
        if (oid == kBool) {
            v.setValue(static_cast<qlonglong>(text[0] == 't' ? 1 : 0));
            return;
        }
        const QByteArray bytes = QByteArray::fromRawData(text, length);
        bool ok = false;
        if (type == DataType::Integer) {
            const qlonglong n = bytes.toLongLong(&ok);
            if (ok) {
                v.setValue(n);
                return;
            }
        }
        const double d = bytes.toDouble(&ok);
        if (ok)
            v.setValue(d);
        else
            v.setValue(QString::fromUtf8(text, length));
        return;
    }
    case DataType::Date:
    case DataType::DateTime: {
        QDateTime dt = parseTimestamp(QByteArray(text, length));
        if (dt.isValid())
            v.setValue(std::move(dt));
        else
            v.setValue(QString::fromUtf8(text, length));
        return;
    }
    case DataType::Blob:
        if (oid == kBytea) {
            std::size_t size = 0;
            unsigned char* bytes =
                PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            v.setValue(
                QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)));
            PQfreemem(bytes);
            return;
        }
        break;
    case DataType::String:
    case DataType::Unknown:
        break;
    }
    v.setValue(QString::fromUtf8(text, length));
}

QByteArray numberText(double d) {
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
        return QByteArray::number(static_cast<qlonglong>(d));
    if (std::isnan(d))
        return QByteArrayLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    return QByteArray::number(d, 'g', 17);
}

QByteArray dateText(const QDateTime& dt) {
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
}

// A parameter's value as the server's text form, and the type it has when the statement
// does not say (a bare `$1 IS NULL`). A null QByteArray binds NULL; empty text binds NULL as
// the suite database treats '' (and as the SQLite driver binds it).
struct TextValue {
    QByteArray text;
    Oid type = 0;
};

// The type a NULL of the given kind has where the statement does not say.
Oid nullType(DataType type) {
    switch (type) {
    case DataType::Float:
    case DataType::Integer:
        return kNumeric;
    case DataType::Date:
    case DataType::DateTime:
        return kTimestamp;
    case DataType::Blob:
        return kBytea;
    case DataType::String:
    case DataType::Unknown:
        break;
    }
    return kText;
}

TextValue valueText(DataType type, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {QByteArray(), nullType(type)};
    const int id = value.typeId();
    auto text = [](const QString& s) {
        return s.isEmpty() ? TextValue{} : TextValue{s.toUtf8(), kText};
    };
    auto date = [](const QDateTime& dt) {
        return dt.isValid() ? TextValue{dateText(dt), kTimestamp} : TextValue{};
    };
    auto blob = [](const QByteArray& b) {
        return b.isEmpty() ? TextValue{} : TextValue{"\\x" + b.toHex(), kBytea};
    };
    switch (type) {
    case DataType::Float:
        if (id == QMetaType::QString) {
            bool ok = false;
            const double d = value.toString().toDouble(&ok);
            return ok ? TextValue{numberText(d), kNumeric} : text(value.toString());
        }
        return {numberText(value.toDouble()), kNumeric};
    case DataType::Integer:
        if (id == QMetaType::Double)
            return {numberText(value.toDouble()), kNumeric};
        return {QByteArray::number(value.toLongLong()), kInt8};
    case DataType::String:
        if (id == QMetaType::Double)
            return text(QString::number(value.toDouble(), 'g', 15));
        return text(value.toString());
    case DataType::Date:
    case DataType::DateTime:
        if (id == QMetaType::QDate)
            return date(QDateTime(value.toDate(), QTime(0, 0)));
        if (id == QMetaType::QDateTime)
            return date(value.toDateTime());
        break;
    case DataType::Blob:
        return blob(value.toByteArray());
    case DataType::Unknown:
        break;
    }
    switch (id) {
    case QMetaType::Double:
    case QMetaType::Float:
        return {numberText(value.toDouble()), kNumeric};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return {QByteArray::number(value.toLongLong()), kInt8};
    case QMetaType::Bool:
        return {value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0"), kInt8};
    case QMetaType::QDate:
        return date(QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime:
        return date(value.toDateTime());
    case QMetaType::QByteArray:
        return blob(value.toByteArray());
    default:
        return text(value.toString());
    }
}

const BoundParam* findParam(const BoundParams& params, const std::string& name) {
    const QString wanted = QString::fromStdString(name);
    for (const BoundParam& p : params) {
        if (p.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

} // namespace

// The values of one execution, in placeholder order.
struct PgConnection::Bound {
    std::vector<TextValue> values;
    std::vector<const char*> pointers;
};

namespace {

PgConnection::Bound bindAll(const sql::EngineStatement& es, const BoundParams& params) {
    PgConnection::Bound b;
    b.values.reserve(es.parameters.size());
    for (const std::string& name : es.parameters) {
        auto hidden = es.hiddenValues.find(name);
        if (hidden != es.hiddenValues.end()) {
            b.values.push_back({QByteArray::fromStdString(hidden->second), kText});
            continue;
        }
        const BoundParam* p = findParam(params, name);
        if (p == nullptr)
            throw DatabaseError("No value for parameter '" + name + "'");
        b.values.push_back(valueText(p->type, p->value));
    }
    for (const TextValue& v : b.values)
        b.pointers.push_back(v.text.isNull() ? nullptr : v.text.constData());
    return b;
}

// Options of the connection string that libpq reads; the others are the caller's.
bool libpqKeyword(const QString& key) {
    static const std::set<QString> keywords = [] {
        std::set<QString> out;
        PQconninfoOption* defaults = PQconndefaults();
        for (PQconninfoOption* o = defaults; o != nullptr && o->keyword != nullptr; ++o)
            out.insert(QString::fromLatin1(o->keyword));
        PQconninfoFree(defaults);
        return out;
    }();
    return keywords.count(key) != 0;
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

namespace {

std::string scrub(std::string message, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        if (secret.empty())
            continue;
        for (auto at = message.find(secret); at != std::string::npos; at = message.find(secret))
            message.replace(at, secret.size(), "***");
    }
    return message;
}

} // namespace

// Owns a result and raises the server's error when it is not the expected status.
class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result(Result&& o) noexcept : r_(std::exchange(o.r_, nullptr)) {}
    PGresult* get() const { return r_; }
    PGresult* release() { return std::exchange(r_, nullptr); }

    // Throws DatabaseError unless the result is a success.
    void check(pg_conn* conn, const std::vector<std::string>& secrets) const {
        const ExecStatusType status = r_ ? PQresultStatus(r_) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return;
        std::string state;
        std::string message;
        if (r_ != nullptr) {
            if (const char* s = PQresultErrorField(r_, PG_DIAG_SQLSTATE))
                state = s;
            if (const char* m = PQresultErrorField(r_, PG_DIAG_MESSAGE_PRIMARY))
                message = m;
        }
        if (message.empty())
            message = trimmed(PQerrorMessage(conn));
        if (message.empty())
            message = "the server did not answer";
        // A lost connection has no SQLSTATE from the server: libpq's class 08 says it.
        if (state.empty() && PQstatus(conn) == CONNECTION_BAD)
            state = "08006";
        throw DatabaseError(scrub(message, secrets), stateCode(state), state);
    }

private:
    PGresult* r_;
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
            readValue(batch_->get(), next_, static_cast<int>(c), columns_[c].type, row[c]);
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

// What the connection string says, read before connecting: the string libpq gets, the
// caller's options with the login as `user`, and the passwords to keep out of messages.
struct PgConnection::Target {
    QString connectionString;
    QMap<QString, QString> options;
    QByteArray conninfo;
    std::vector<std::string> secrets;
};

namespace {

PgConnection::Target readTarget(const QString& connectionString, QMap<QString, QString> options) {
    PgConnection::Target t{connectionString, std::move(options), {}, {}};
    // Only what libpq reads goes to libpq: the caller's own options would be refused.
    QString base = connectionString.trimmed();
    QStringList kept;
    const qsizetype q = base.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        for (const QString& pair : base.mid(q + 1).split(QLatin1Char('&'))) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            const QString key =
                QUrl::fromPercentEncoding(pair.left(eq < 0 ? pair.size() : eq).toUtf8());
            if (libpqKeyword(key))
                kept << pair;
        }
        base.truncate(q);
    }
    if (!kept.isEmpty())
        base += QLatin1Char('?') + kept.join(QLatin1Char('&'));
    t.conninfo = base.toUtf8();

    char* parseError = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(t.conninfo.constData(), &parseError);
    if (parsed == nullptr) {
        // libpq's text may quote what it could not read, the password with it.
        QString why = parseError != nullptr ? QString::fromStdString(trimmed(parseError))
                                            : QStringLiteral("out of memory");
        PQfreemem(parseError);
        why.replace(QString::fromUtf8(t.conninfo),
                    Connection::withoutSecrets(QString::fromUtf8(t.conninfo)));
        throw DatabaseError(QStringLiteral("Invalid connection string \"%1\": %2")
                                .arg(Connection::withoutSecrets(connectionString), why));
    }
    QString login;
    for (PQconninfoOption* o = parsed; o->keyword != nullptr; ++o) {
        if (o->val == nullptr)
            continue;
        if (std::string_view(o->keyword) == "password")
            t.secrets.emplace_back(o->val);
        if (std::string_view(o->keyword) == "user")
            login = QString::fromUtf8(o->val);
    }
    PQconninfoFree(parsed);
    // The session's user is the login the string names (`user=` or before the '@').
    if (t.options.value(QStringLiteral("user")).isEmpty() && !login.isEmpty())
        t.options.insert(QStringLiteral("user"), login);
    return t;
}

} // namespace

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
    : PgConnection(readTarget(connectionString, std::move(options))) {}

PgConnection::PgConnection(Target target)
    : Connection(target.connectionString, std::move(target.options)),
      impl_(std::make_unique<Impl>()) {
    impl_->secrets = std::move(target.secrets);
    conn_ = PQconnectdb(target.conninfo.constData());
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string why = scrub(trimmed(PQerrorMessage(conn_)), impl_->secrets);
        PQfinish(conn_);
        conn_ = nullptr;
        const std::string shown = Connection::withoutSecrets(connectionString()).toStdString();
        throw DatabaseError("Cannot connect to " + shown + ": " + why, stateCode("08001"), "08001");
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

std::vector<ColumnInfo> describeColumns(const PGresult* r, const sql::EngineStatement& es) {
    const int count = PQnfields(r);
    std::vector<ColumnInfo> columns(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) {
        ColumnInfo& info = columns[static_cast<std::size_t>(c)];
        info.type = typeOfOid(PQftype(r, c));
        // An integer the statement computes (COUNT) reads as a number like any other; a
        // column declared integer keeps its integers, as on the embedded engine.
        if (info.type == DataType::Integer && PQftable(r, c) == InvalidOid)
            info.type = DataType::Unknown;
        const int modifier = PQfmod(r, c);
        if (info.type == DataType::String && modifier > 4)
            info.size = modifier - 4; // varchar(n), char(n): n + the header's 4 bytes
        applyTranslatedColumn(info, es, static_cast<std::size_t>(c), columns.size(), PQfname(r, c));
    }
    return columns;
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
                                     const Bound& bound) {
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
            for (const TextValue& v : bound.values)
                types.push_back(v.type == 0 ? kText : v.type);
            Result typed(PQprepare(conn_, name.c_str(), text.c_str(), n, types.data()));
            typed.check(conn_, impl_->secrets);
        }
        found = cache.emplace(engineText, name).first;
    }
    return PQexecPrepared(conn_, found->second.c_str(), static_cast<int>(bound.values.size()),
                          bound.pointers.data(), nullptr, nullptr, 0);
}

long long PgConnection::executeOne(const sql::EngineStatement& es, const BoundParams& params) {
    const Bound bound = bindAll(es, params);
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
    const Bound bound = bindAll(es, params);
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
        auto cursor =
            std::make_unique<PgCursor>(this, cursorName, first, describeColumns(first->get(), es));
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
