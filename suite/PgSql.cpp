/*
 * Sends SQL through libpq and turns a failed result into a SuiteError. run and query pass their
 * result to check, which takes its message from errorOf; the unique_ptr frees the result even when
 * check throws. literal and identityComment only build text.
 */
#include "suite/PgSql.h"

#include "suite/Identity.h"
#include "suite/Sqlite.h"

#include "platform/db/PgConnection.h"

#include <libpq-fe.h>

#include <memory>

namespace suite::pg {

namespace {

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

std::string errorOf(PGconn* conn, const PGresult* r) {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string text = primary ? primary : PQerrorMessage(conn);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? std::string("the server did not answer") : text;
}

void check(PGconn* conn, const PGresult* r) {
    // libpq gives a null result when it could not send the command or ran out of memory; that
    // counts as a failure too.
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw SuiteError(errorOf(conn, r));
}

} // namespace

void run(db::PgConnection& c, const std::string& sql) {
    // PQexec stops at the first statement that fails and returns the last result, so check sees
    // that failure.
    ResultPtr r(PQexec(c.handle(), sql.c_str()), &PQclear);
    check(c.handle(), r.get());
}

void runQuietly(db::PgConnection& c, const std::string& sql) {
    PQclear(PQexec(c.handle(), sql.c_str()));
}

std::optional<std::string> query(db::PgConnection& c, const std::string& sql,
                                 const std::vector<std::optional<std::string>>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    // The pointers borrow from params; a null one sends SQL NULL.
    for (const auto& p : params)
        values.push_back(p ? p->c_str() : nullptr);
    ResultPtr r(PQexecParams(c.handle(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                             values.data(), nullptr, nullptr, 0),
                &PQclear);
    check(c.handle(), r.get());
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) == 0 ||
        PQnfields(r.get()) == 0 || PQgetisnull(r.get(), 0, 0))
        return std::nullopt;
    return std::string(PQgetvalue(r.get(), 0, 0));
}

std::string literal(const std::string& text) {
    std::string out = "'";
    for (char ch : text) {
        // A quote is doubled: d'agua becomes 'd''agua'.
        if (ch == '\'')
            out += '\'';
        out += ch;
    }
    return out + "'";
}

// pgSchemaVersion cuts the final 0 off identityComment(0) to get its prefix, so the version must
// stay last.
std::string identityComment(int version) {
    return "application_id=" + std::to_string(kApplicationId) +
           " schema_version=" + std::to_string(version);
}

} // namespace suite::pg
