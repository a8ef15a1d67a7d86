#include "platform/db/PgResult.h"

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
    if (message.empty())
        message = trimmed(PQerrorMessage(conn));
    if (message.empty())
        message = "the server did not answer";
    // A lost connection has no SQLSTATE from the server: libpq's class 08 says it.
    if (state.empty() && PQstatus(conn) == CONNECTION_BAD)
        state = "08006";
    throw DatabaseError(scrub(message, secrets), stateCode(state), state);
}

} // namespace db::pg
