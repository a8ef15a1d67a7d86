#pragma once
// A result of the PostgreSQL server, owned, and the error it carries as DatabaseError: the
// server's primary message whole, its SQLSTATE, and the connection string's passwords never
// repeated. Internal to the PostgreSQL driver.

#include "platform/db/Types.h"

#include <libpq-fe.h>

#include <string>
#include <utility>
#include <vector>

namespace db::pg {

// SQLSTATE as a number for engineCode(): its five characters read in base 36, so that a
// server error never has code 0 (which means a misuse of the layer).
int stateCode(const std::string& state);
// libpq's text without its trailing line break.
std::string trimmed(std::string s);
// `message` with every one of `secrets` replaced by "***".
std::string scrub(std::string message, const std::vector<std::string>& secrets);

// The SQLSTATE of a session the server ended or the network lost (class 08).
inline constexpr const char* kConnectionLost = "08006";
// The error for a lost session: a plain sentence, `why` (the server's or libpq's first line)
// after it when known.
DatabaseError connectionLost(const std::string& why);
// Why the session ended, as `r` or the connection tells it (first line only).
std::string lostReason(const PGresult* r, PGconn* conn);

// Owns a result and raises the server's error when it is not the expected status.
class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result(Result&& o) noexcept : r_(std::exchange(o.r_, nullptr)) {}
    Result& operator=(Result&& o) noexcept {
        if (this != &o) {
            PQclear(r_);
            r_ = std::exchange(o.r_, nullptr);
        }
        return *this;
    }
    PGresult* get() const { return r_; }
    PGresult* release() { return std::exchange(r_, nullptr); }

    // Throws DatabaseError unless the result is a success. A session that ended (the
    // connection lost, the backend terminated) is connectionLost() whatever the server said.
    void check(PGconn* conn, const std::vector<std::string>& secrets) const;

private:
    PGresult* r_;
};

} // namespace db::pg
