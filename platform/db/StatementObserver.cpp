/*
 * Carries each executed statement's text, secrets masked, to the observers registered through the
 * hooks and, when tracing is on, to stderr. notifyStatement is the way in: it masks the text,
 * prints it if asked, then hands text and parameters to the hooks. Subscriptions own one hook id
 * each, 0 meaning none, and give it back on destruction; the recorder is such a subscription that
 * appends to a list.
 */
#include "platform/db/StatementObserver.h"

#include "platform/db/Hooks.h"

#include "platform/sql/Lexer.h"

#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace db {

namespace {

// Read once: tracing is a process-wide switch set before start-up.
bool traceEnabled() {
    static const bool enabled = [] {
        const char* v = std::getenv("TAVRO_SQL_TRACE");
        // Unset, empty and exactly "0" mean off; other values, "00" included, turn tracing on.
        return v != nullptr && *v != '\0' && std::string(v) != "0";
    }();
    return enabled;
}

// Null is tested before the type, since a null value can still carry a type such as QString and
// would otherwise print as ''. Blobs show only their size, so binary data stays out of the trace.
QString describe(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QString:
        return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    case QMetaType::QByteArray:
        return QStringLiteral("<blob %1 bytes>").arg(v.toByteArray().size());
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return v.toString();
    }
}

} // namespace

StatementSubscription::StatementSubscription(Callback callback)
    : id_(hooks::subscribeStatements(std::move(callback))) {}

StatementSubscription::~StatementSubscription() {
    if (id_ != 0)
        hooks::unsubscribeStatements(id_);
}

// The source is left with id 0, so its destructor unsubscribes nothing and the id keeps a single
// owner.
StatementSubscription::StatementSubscription(StatementSubscription&& other) noexcept
    : id_(std::exchange(other.id_, 0)) {}

StatementSubscription& StatementSubscription::operator=(StatementSubscription&& other) noexcept {
    if (this != &other) {
        // The former subscription moves into a local that unsubscribes at the end of this block,
        // after the new id is in place.
        StatementSubscription old(std::move(*this));
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

// The callback writes into statements_, which is declared before subscription_ and so is built
// first and destroyed last.
StatementRecorder::StatementRecorder()
    : subscription_([this](const ExecutedStatement& s) { statements_.push_back(s); }) {}

QStringList StatementRecorder::texts() const {
    QStringList out;
    for (const auto& s : statements_)
        out << s.text;
    return out;
}

QString maskSecrets(const QString& statement) {
    if (!statement.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive))
        return statement;
    // The secret is the token after IDENTIFIED BY, found by the dialect's own lexer so that
    // comments or line breaks between the words hide nothing. What cannot be lexed after
    // IDENTIFIED BY (an unterminated quote) is masked to the end.
    const QByteArray text = statement.toUtf8();
    const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
    const std::vector<sql::Token> tokens = sql::tokenize(view, /*lenient=*/true);
    std::string out;
    std::size_t copied = 0;
    auto word = [&](std::size_t i, const char* w) {
        return i < tokens.size() && tokens[i].kind == sql::TokenKind::Identifier &&
               tokens[i].text == w;
    };
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        // Tokens that start inside a stretch already masked are passed over, so a secret's own
        // words cannot match again.
        if (tokens[i].offset < copied || !word(i, "IDENTIFIED") || !word(i + 1, "BY"))
            continue;
        const std::size_t from = tokens[i + 1].offset + tokens[i + 1].length;
        // Masking to the end is the default; it holds when the next token is missing, the end
        // marker or an operator.
        std::size_t to = view.size();
        const sql::Token* next = i + 2 < tokens.size() ? &tokens[i + 2] : nullptr;
        if (next && next->kind != sql::TokenKind::End && next->kind != sql::TokenKind::Operator) {
            // A character the lexer skips does not end the secret: it runs on to a blank or ';'.
            const std::size_t blank = view.find_first_of(" \t\r\n;", next->offset);
            // The larger end wins: a quoted secret with a blank inside is covered up to its
            // closing quote. In "SET ROLE r IDENTIFIED BY x", from is 24 and to is 26, which gives
            // "SET ROLE r IDENTIFIED BY ********".
            to =
                std::max(next->offset + next->length, blank == std::string_view::npos ? to : blank);
        }
        out.append(view.substr(copied, from - copied));
        out += " ********";
        copied = to;
    }
    if (copied == 0)
        return statement;
    out.append(view.substr(copied));
    return QString::fromStdString(out);
}

void notifyStatement(const QString& statement, const BoundParams& params) {
    const bool trace = traceEnabled();
    // With no trace and no watcher, the cost of lexing and copying is avoided.
    if (!trace && !hooks::statementsWatched())
        return;
    ExecutedStatement s{maskSecrets(statement), params};
    if (trace) {
        QString line = QStringLiteral("[sql] ") + s.text;
        for (const BoundParam& p : s.params)
            line += QStringLiteral("\n[sql]   :%1 = %2").arg(p.name, describe(p.value));
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }
    hooks::notifyStatementObservers(s);
}

} // namespace db
