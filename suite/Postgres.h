#pragma once
// The suite database on a PostgreSQL server: the schemas, tables, views, server functions,
// triggers, roles and grants of the suite, created from the same definitions as the embedded
// database, and the catalogue the translator resolves names with there. Session state (user,
// company, clock, formats, enabled role, inconsistency rows, hand-over rows) lives in the
// server, per connection; suite::install() equips every PostgreSQL connection with it.

#include <memory>
#include <optional>
#include <string>

namespace sql {
struct Catalogue;
}
namespace db {
class PgConnection;
}

namespace suite {

// The role that owns every object of the suite (never a login).
inline constexpr const char* kPgOwnerRole = "TAVRO_OWNER";
// The role the module enables with SET ROLE ... IDENTIFIED BY: every grant of the suite goes
// to it.
inline constexpr const char* kPgUserRole = "TAVRO_USER";

// True when the database the connection reaches holds the suite's schemas.
bool hasPgSchema(db::PgConnection& c);

// Creates, in a database without them, in one transaction: the schemas TAVRO, TAVRO_MAT,
// TAVRO_FIS, TAVRO_GER, TAVRO_RH, TAVRO_FRO, TAVRO_MAN, TAVRO_PCP, TAVRO_VEN; every table with
// its keys, checks, indexes (and trigram indexes on the searched name columns); the views; the
// sequence; the server functions and triggers; CONFIG_TAVRO; the roles and grants; the
// identity (schema version). Raises SuiteError when the suite is there already or the server
// refuses. The connection must be a superuser's (it creates the roles and the extensions).
void createPgDatabase(db::PgConnection& c);

// Makes a login role for a suite user (upper-case name as USER returns it) that reaches the
// suite only through the grants of the suite's role; idempotent; roles are cluster-wide. With
// a password, the login gets it (setPgLoginPassword).
void createPgUser(db::PgConnection& c, const std::string& user,
                  const std::optional<std::string>& password = std::nullopt);

// Sets a login's password as a SCRAM-SHA-256 verifier computed by the client: neither the
// statement nor the server's log holds the password.
void setPgLoginPassword(db::PgConnection& c, const std::string& user, const std::string& password);

// The schema version the suite on the server holds (the comment on schema TAVRO), or nothing
// when the database holds no suite. A comment that does not say it as the suite writes it is
// refused with a SuiteError (never overwritten).
std::optional<int> pgSchemaVersion(db::PgConnection& c);
// Refuses (SuiteError) a suite of another schema version than this program's: a newer one
// needs a newer program, an older one an upgrade (upgradePgSchema).
void requireCurrentPgSchema(db::PgConnection& c);
// Brings the suite on the server from an older schema version to this program's in one
// transaction (a savepoint inside the caller's): a failure leaves the database as it was and
// says why. Only the suite's owner or a superuser may. A current suite is left alone; a newer
// or unreadable one is refused. Returns the version the server held.
int upgradePgSchema(db::PgConnection& c);

// The catalogue the translator resolves names with on PostgreSQL.
std::shared_ptr<const sql::Catalogue> pgCatalogue();

// Equips one PostgreSQL connection as a suite session (what install() registers): user,
// company from the `empresa` option, clock offset from `clock_offset`, session tables and the
// catalogue.
void attachPg(db::PgConnection& c);

} // namespace suite
