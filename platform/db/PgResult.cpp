#include "platform/db/PgResult.h"

#include <string_view>

namespace db::pg {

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

std::string scrub(std::string message, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        if (secret.empty())
            continue;
        for (auto at = message.find(secret); at != std::string::npos; at = message.find(secret))
            message.replace(at, secret.size(), "***");
    }
    return message;
}

DatabaseError connectionLost(const std::string& why) {
    std::string message = "The connection to the database server was lost";
    if (!why.empty())
        message += ": " + why;
    return DatabaseError(message, stateCode(kConnectionLost), kConnectionLost);
}

std::string lostReason(const PGresult* r, PGconn* conn) {
    std::string why;
    if (r != nullptr) {
        if (const char* m = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY))
            why = m;
    }
    if (why.empty() && conn != nullptr)
        why = PQerrorMessage(conn);
    // libpq's own text runs over several lines with a severity in front.
    why = why.substr(0, why.find('\n'));
    for (const char* prefix : {"FATAL:  ", "ERROR:  "}) {
        if (why.rfind(prefix, 0) == 0)
            why.erase(0, std::string_view(prefix).size());
    }
    return trimmed(why);
}

void Result::check(PGconn* conn, const std::vector<std::string>& secrets) const {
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
    // A session that ends (the backend terminated, the server gone) is one error, whatever
    // the last answer was: the statement did not happen, and the connection is done.
    const char* severity =
        r_ != nullptr ? PQresultErrorField(r_, PG_DIAG_SEVERITY_NONLOCALIZED) : nullptr;
    const bool fatal = severity != nullptr && (std::string_view(severity) == "FATAL" ||
                                               std::string_view(severity) == "PANIC");
    if (PQstatus(conn) == CONNECTION_BAD || fatal)
        throw connectionLost(scrub(lostReason(r_, conn), secrets));
    if (message.empty())
        message = trimmed(PQerrorMessage(conn));
    if (message.empty())
        message = "the server did not answer";
    // What the server names besides its text (in any language): the constraint a write broke,
    // its table and, for a required column, the column.
    auto field = [this](int code) {
        const char* v = r_ != nullptr ? PQresultErrorField(r_, code) : nullptr;
        return v != nullptr ? std::string(v) : std::string();
    };
    DatabaseError::Details details{field(PG_DIAG_CONSTRAINT_NAME), field(PG_DIAG_TABLE_NAME),
                                   field(PG_DIAG_COLUMN_NAME)};
    if (const std::string schema = field(PG_DIAG_SCHEMA_NAME);
        !schema.empty() && !details.tableName.empty())
        details.tableName = schema + "." + details.tableName;
    throw DatabaseError(scrub(message, secrets), stateCode(state), state, std::move(details));
}

} // namespace db::pg
