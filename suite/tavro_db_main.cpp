// tavro-db: creates and fills the suite database and runs Oracle-dialect SQL against it.
//
//   tavro-db [--user NAME] [--role-password-stdin] init DB
//   tavro-db [--user NAME] [--role-password-stdin] demo DB
//   tavro-db [--user NAME] bulk DB [MATERIALS [STOCK [REQUISITIONS [ITEMS]]]]
//   tavro-db [--user NAME] query DB SQL
//   tavro-db upgrade DB
//   tavro-db translate SQL
//
// DB is a connection string (sqlite:PATH[?options], postgresql://... or postgres://...) or a
// plain path. --user names the session's user (USER): on PostgreSQL it is the login role. On
// PostgreSQL, init and demo need a superuser's login (they create roles), and demo makes a
// login role for each storekeeper of the story. The role password comes,
// with --role-password-stdin, from the first line of standard input, else from where the
// module reads it: the environment variable TAVRO_ROLE_PASSWORD or role_password in the
// [database] section of the settings file (TAVRO_CONFIG, else
// ~/.config/tavro/saida_materiais.conf). Never from the command line, which every local user
// can read in the process list. It is never printed. On PostgreSQL the server needs no role
// password (SET ROLE is decided by membership, the rules by the server): none is stored there,
// and demo gives each storekeeper's login a password of its own (SCRAM), taken with
// --login-passwords-stdin from the lines "NAME PASSWORD" of standard input, else generated and
// printed once, one "NAME<TAB>PASSWORD" line per login.
//
// A suite on a PostgreSQL server of an older schema version is brought up to date when the
// tool opens it as the suite's owner or a superuser (every command; upgrade does only that);
// the module refuses such a server until then. An SQLite file is brought up to date by
// whoever opens it.

#include "suite/Demo.h"
#include "suite/Identity.h"
#include "suite/PgSql.h"
#include "suite/Postgres.h"
#include "suite/Schema.h"
#include "suite/ServerObjects.h"
#include "suite/Sqlite.h"
#include "suite/Suite.h"

#include "platform/Version.h"
#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/Transaction.h"
#include "platform/sql/Translator.h"
#include "session/ModuleConfig.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char* const kUsage =
    "Usage: tavro-db [--user NAME] [--role-password-stdin] init DB\n"
    "  or:  tavro-db [--user NAME] [--role-password-stdin] demo DB\n"
    "  or:  tavro-db [--user NAME] bulk DB [MATERIALS [STOCK [REQUISITIONS [ITEMS]]]]\n"
    "  or:  tavro-db [--user NAME] query DB SQL\n"
    "  or:  tavro-db upgrade DB\n"
    "  or:  tavro-db translate SQL\n"
    "DB is sqlite:PATH[?options], a plain path or postgresql://...\n";

// --help: the usage, then each command and option (the manual page is made from it).
const char* const kHelp =
    "\n"
    "Creates, fills and queries the suite database of the material-issue module.\n"
    "\n"
    "Commands:\n"
    "  init DB        create the suite's schema in a new database\n"
    "  demo DB        create the schema with the demo story (as ALMOX1 unless --user)\n"
    "  bulk DB [SIZES]  add scale data to a new or an existing suite database; up to\n"
    "                   four sizes: materials, stock records, requisitions, items\n"
    "  query DB SQL   run Oracle-dialect SQL: a line of field names, then one line per\n"
    "                 row with the fields separated by tabs; DML prints the rows changed\n"
    "  upgrade DB     bring the suite to this program's schema version and print it (on\n"
    "                 PostgreSQL as the suite's owner or a superuser; every command does\n"
    "                 it first when it opens an older suite)\n"
    "  translate SQL  print the SQLite statements an Oracle-dialect statement becomes\n"
    "\n"
    "Options:\n"
    "  --user NAME            the session's user; on PostgreSQL the login role\n"
    "  --role-password-stdin  read the role password from the first line of standard\n"
    "                         input (else TAVRO_ROLE_PASSWORD or the settings file);\n"
    "                         a PostgreSQL server stores none\n"
    "  --login-passwords-stdin  demo on PostgreSQL: the storekeepers' login passwords\n"
    "                         from the lines NAME PASSWORD of standard input (else each\n"
    "                         gets a new one, printed once as NAME<TAB>PASSWORD)\n"
    "  -h, --help             show this help and exit\n"
    "  -v, --version          show the version and exit\n";

bool isPostgres(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

// The connection string with `user` as its login: an option of the same name already there
// gives way (on PostgreSQL the last one would win anyway, but the string shows one).
QString connectionString(const std::string& db, const std::string& user) {
    QString s = QString::fromStdString(db);
    if (!isPostgres(db) && !s.startsWith(QStringLiteral("sqlite:")))
        s = QStringLiteral("sqlite:") + s;
    if (user.empty())
        return s;
    const qsizetype q = s.indexOf(QLatin1Char('?'));
    QStringList options;
    if (q >= 0) {
        for (const QString& pair : s.mid(q + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts))
            if (pair.section(QLatin1Char('='), 0, 0)
                    .compare(QLatin1String("user"), Qt::CaseInsensitive) != 0)
                options << pair;
        s.truncate(q);
    }
    options << QStringLiteral("user=") +
                   QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(user)));
    return s + QLatin1Char('?') + options.join(QLatin1Char('&'));
}

// The file a connection string names, or empty for an in-memory database.
QString filePath(const QString& connection) {
    QString rest = connection.mid(connection.indexOf(QLatin1Char(':')) + 1);
    rest = rest.left(rest.indexOf(QLatin1Char('?')) >= 0 ? rest.indexOf(QLatin1Char('?'))
                                                         : rest.size());
    return rest == QLatin1String(":memory:") ? QString() : QUrl::fromPercentEncoding(rest.toUtf8());
}

// A suite on the server of an older schema version brought up to date (the module's own
// sessions refuse it), saying so.
void upgradeIfOlder(db::PgConnection& c) {
    if (const auto version = suite::pgSchemaVersion(c);
        version && *version < suite::kSchemaVersion) {
        const int from = suite::upgradePgSchema(c);
        if (from < suite::kSchemaVersion)
            std::cerr << "tavro-db: the suite was brought from schema version " << from << " to "
                      << suite::kSchemaVersion << "\n";
    }
}

// The suite's session set-up, an older suite on a server brought up to date first.
void installSuite() {
    suite::install();
    db::PgConnection::setInitializer([](db::PgConnection& c) {
        upgradeIfOlder(c);
        suite::attachPg(c);
    });
}

std::unique_ptr<db::Connection> open(const std::string& db, const std::string& user,
                                     bool mustExist = false) {
    const QString connection = connectionString(db, user);
    const QString file = isPostgres(db) ? QString() : filePath(connection);
    // Querying a mistyped path would otherwise leave an empty database file behind.
    if (mustExist && !file.isEmpty() && !QFileInfo::exists(file))
        throw UsageError("no database at " + file.toStdString());
    installSuite();
    return db::Connection::open(connection);
}

sqlite3* handleOf(db::Connection& c) {
    auto* sqlite = dynamic_cast<db::SqliteConnection*>(&c);
    if (!sqlite)
        throw UsageError("this command needs an SQLite database");
    return sqlite->handle();
}

// The files of the database being built aside, as the signal handler removes them: the names
// are made before the handler can need them, since it may do nothing but unlink and die.
constexpr const char* kPartialSuffixes[] = {"", "-wal", "-shm", "-journal"};
constexpr std::size_t kPartialFiles = std::size(kPartialSuffixes);
char partialFiles[kPartialFiles][PATH_MAX];
volatile std::sig_atomic_t partialArmed = 0;

extern "C" void removePartialAndDie(int signal) {
    if (partialArmed != 0)
        for (const auto& name : partialFiles)
            ::unlink(name);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// While it lives, being stopped (SIGTERM, Ctrl+C, a closed terminal) removes the partial
// files first. A kill -9 cannot be caught: the next build beside the same target removes what
// it left (removeStalePartials).
class PartialGuard {
public:
    explicit PartialGuard(const QByteArray& partialName) {
        for (std::size_t i = 0; i < kPartialFiles; ++i) {
            const QByteArray name = partialName + kPartialSuffixes[i];
            if (name.size() >= PATH_MAX)
                throw std::runtime_error("path too long: " + name.toStdString());
            std::memcpy(partialFiles[i], name.constData(), static_cast<std::size_t>(name.size()));
            partialFiles[i][name.size()] = '\0';
        }
        partialArmed = 1;
        struct sigaction action {};
        action.sa_handler = removePartialAndDie;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < kSignals; ++i)
            sigaction(kStopSignals[i], &action, &previous_[i]);
    }
    ~PartialGuard() {
        for (int i = 0; i < kSignals; ++i)
            sigaction(kStopSignals[i], &previous_[i], nullptr);
        partialArmed = 0;
    }
    PartialGuard(const PartialGuard&) = delete;
    PartialGuard& operator=(const PartialGuard&) = delete;

private:
    static constexpr int kSignals = 4;
    static constexpr int kStopSignals[kSignals] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    struct sigaction previous_[kSignals] {};
};

// Removes what builds beside `target` that were killed outright left behind:
// TARGET.PID.criando and its journal files, for a PID that no longer runs. A build still
// running (another tavro-db) keeps its files.
void removeStalePartials(const QString& target) {
    const QFileInfo info(target);
    const QDir dir = info.absoluteDir();
    const QString prefix = info.fileName() + QLatin1Char('.');
    static const QRegularExpression partial(
        QStringLiteral("^(\\d+)\\.criando(-wal|-shm|-journal)?$"));
    for (const QString& name : dir.entryList({prefix + QStringLiteral("*")}, QDir::Files)) {
        const QRegularExpressionMatch m = partial.match(name.mid(prefix.size()));
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const long pid = m.captured(1).toLong(&ok);
        if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        QFile::remove(dir.filePath(name));
    }
}

// A new database file is built beside its target and moved into place only when complete
// (without replacing a file that appeared meanwhile): a failure leaves no half-made file.
void buildAside(const QString& connection, const QString& target,
                const std::function<void(sqlite3*, bool)>& fill) {
    removeStalePartials(target);
    const QString partial =
        target + QStringLiteral(".%1.criando").arg(QCoreApplication::applicationPid());
    const QByteArray partialName = QFile::encodeName(partial);
    const PartialGuard guard(partialName);
    const auto removePartial = [&partialName] {
        for (const char* suffix : kPartialSuffixes)
            ::unlink((partialName + suffix).constData());
    };
    const qsizetype query = connection.indexOf(QLatin1Char('?'));
    const QString partialConnection = QStringLiteral("sqlite:") +
                                      QString::fromLatin1(QUrl::toPercentEncoding(partial, "/")) +
                                      (query >= 0 ? connection.mid(query) : QString());
    try {
        suite::install();
        auto c = db::Connection::open(partialConnection);
        auto* sqlite = dynamic_cast<db::SqliteConnection*>(c.get());
        if (!sqlite || !sqlite->createdFile())
            throw UsageError("a file is in the way: " + partial.toStdString());
        fill(sqlite->handle(), true);
        sqlite->executeNative("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (...) {
        removePartial();
        throw;
    }
    if (::renameat2(AT_FDCWD, partialName.constData(), AT_FDCWD,
                    QFile::encodeName(target).constData(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        removePartial();
        throw std::runtime_error("cannot move the new database into place at " +
                                 target.toStdString() + ": " + std::strerror(error));
    }
    removePartial();
}

// One field of a result line: tabs and line breaks would break the line format.
std::string field(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return std::to_string(static_cast<long long>(d));
        return QString::number(d, 'g', 15).toStdString();
    }
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    case QMetaType::QByteArray:
        return "<BLOB " + std::to_string(v.toByteArray().size()) + " bytes>";
    default:
        break;
    }
    QString s = v.toString();
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.toStdString();
}

bool returnsRows(db::Connection& c, const QString& statement) {
    sql::Translator translator(c.dialect(), c.catalogue());
    const auto translation = translator.translate(statement.toStdString());
    return !translation->statements.empty() && translation->statements.back().returnsRows;
}

void setRolePasswordIfGiven(sqlite3* h, const std::optional<std::string>& password) {
    if (password)
        suite::setRolePassword(h, "TAVRO_USER", *password);
}

// The role password where the module finds it: the environment, then the settings file.
std::optional<std::string> configuredRolePassword() {
    const session::ModuleConfig config = session::ModuleConfig::load();
    if (!config.rolePassword)
        return std::nullopt;
    return config.rolePassword->toStdString();
}

void warnWithoutRolePassword(bool bulk, const std::optional<std::string>& rolePassword) {
    if (!bulk && !rolePassword)
        std::cerr << "tavro-db: no role password set (use TAVRO_ROLE_PASSWORD, role_password "
                     "in the settings file or --role-password-stdin); SET ROLE TAVRO_USER "
                     "will be refused\n";
}

void printRate(const suite::BulkResult& result) {
    std::cout << result.rows << " rows in " << result.seconds << " s ("
              << static_cast<long long>(result.rows / std::max(result.seconds, 1e-9))
              << " rows/s)\n";
}

// A password of 20 letters and digits from the system's random source.
std::string randomPassword() {
    static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::string out;
    for (int i = 0; i < 20; ++i)
        out += kChars[QRandomGenerator::system()->bounded(static_cast<int>(sizeof kChars - 1))];
    return out;
}

// Each storekeeper's login of the story gets its password: the one given for it, else a new one
// printed once. A name given that is no storekeeper of the story is an error.
void setLoginPasswords(db::PgConnection& c,
                       const std::optional<std::map<std::string, std::string>>& given) {
    const std::optional<std::string> list = suite::pg::query(
        c,
        "SELECT string_agg(u.\"USERNAME\", ',' ORDER BY u.\"USERNAME\") FROM \"TAVRO\".\"USUARIO\" "
        "u "
        "WHERE EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = u.\"USERNAME\" AND "
        "r.rolcanlogin)",
        {});
    std::vector<std::string> names;
    for (const QString& name :
         QString::fromStdString(list.value_or("")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        names.push_back(name.toStdString());
    if (given)
        for (const auto& [name, password] : *given)
            if (std::find(names.begin(), names.end(), name) == names.end())
                throw UsageError("--login-passwords-stdin: " + name +
                                 " is no storekeeper of the demo");
    for (const std::string& name : names) {
        if (given) {
            const auto found = given->find(name);
            if (found != given->end())
                suite::setPgLoginPassword(c, name, found->second);
            continue;
        }
        const std::string password = randomPassword();
        suite::setPgLoginPassword(c, name, password);
        std::cout << name << '\t' << password << '\n';
    }
}

// init, demo and bulk on a PostgreSQL server, each in one transaction: a failure leaves the
// database as it was. init and demo refuse a database that holds the suite; bulk adds to the
// suite (creating it first in a database without it).
void fillServer(const std::string& command, const QString& connection, const std::string& user,
                const suite::BulkSizes& sizes,
                const std::optional<std::map<std::string, std::string>>& loginPasswords) {
    auto opened = db::Connection::open(connection);
    auto& c = dynamic_cast<db::PgConnection&>(*opened);
    const bool present = suite::hasPgSchema(c);
    if (present)
        upgradeIfOlder(c);
    if (present && command != "bulk")
        throw UsageError("the database holds the suite already: " +
                         db::Connection::withoutSecrets(connection).toStdString());
    db::Transaction transaction(c);
    if (!present)
        suite::createPgDatabase(c);
    if (command == "bulk") {
        const suite::BulkResult result = suite::generateBulk(c, sizes);
        transaction.commit();
        printRate(result);
        return;
    }
    if (command == "demo") {
        suite::loadDemo(c, QDate::currentDate(), user);
        setLoginPasswords(c, loginPasswords);
    }
    transaction.commit();
}

long long sizeArg(const std::vector<std::string>& args, size_t i, long long fallback) {
    if (i >= args.size())
        return fallback;
    bool ok = false;
    const long long v = QString::fromStdString(args[i]).toLongLong(&ok);
    if (!ok || v < 0)
        throw UsageError("bulk size is not a whole number: " + args[i]);
    return v;
}

int run(const std::vector<std::string>& all) {
    std::string user;
    std::optional<std::string> rolePassword; // from standard input
    bool loginPasswordsFromStdin = false;
    std::vector<std::string> args;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == "--user") {
            if (i + 1 >= all.size())
                throw UsageError(all[i] + " needs a value");
            user = all[i + 1];
            ++i;
        } else if (all[i] == "--role-password" || all[i].rfind("--role-password=", 0) == 0) {
            throw UsageError("a password on the command line is visible to every user of this "
                             "machine: give it in TAVRO_ROLE_PASSWORD, in the settings file or "
                             "on standard input with --role-password-stdin");
        } else if (all[i] == "--role-password-stdin") {
            std::string line;
            if (!std::getline(std::cin, line))
                throw UsageError("--role-password-stdin: no password on standard input");
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            rolePassword = std::move(line);
        } else if (all[i] == "--login-passwords-stdin") {
            loginPasswordsFromStdin = true;
        } else if (all[i] == "--help" || all[i] == "-h") {
            std::cout << kUsage << kHelp;
            return 0;
        } else if (all[i] == "--version" || all[i] == "-v") {
            std::cout << "tavro-db " TAVRO_VERSION "\n";
            return 0;
        } else {
            args.push_back(all[i]);
        }
    }
    if (args.empty())
        throw UsageError("no command given");
    const std::string& command = args[0];

    if (command == "translate") {
        if (args.size() != 2)
            throw UsageError("translate takes one SQL statement");
        sql::Translator translator(sql::Dialect::SQLite, suite::catalogue());
        const auto translation = translator.translate(args[1]);
        for (const auto& st : translation->statements) {
            std::cout << st.text << ";\n";
            for (size_t i = 0; i < st.parameters.size(); ++i)
                std::cout << "-- ?" << (i + 1) << " = :" << st.parameters[i] << "\n";
        }
        return 0;
    }

    if (args.size() < 2)
        throw UsageError(command + " needs a database");
    const std::string& dbArg = args[1];

    if (command == "init" || command == "demo" || command == "bulk") {
        const bool bulk = command == "bulk";
        if (!bulk && args.size() != 2)
            throw UsageError(command + " takes only the database");
        if (bulk && args.size() > 6)
            throw UsageError("bulk takes at most four sizes");
        suite::BulkSizes sizes;
        sizes.materials = sizeArg(args, 2, sizes.materials);
        sizes.stockRecords = sizeArg(args, 3, sizes.stockRecords);
        sizes.requisitions = sizeArg(args, 4, sizes.requisitions);
        sizes.items = sizeArg(args, 5, sizes.items);
        if (!bulk && !rolePassword)
            rolePassword = configuredRolePassword();
        if (isPostgres(dbArg)) {
            std::optional<std::map<std::string, std::string>> loginPasswords;
            if (loginPasswordsFromStdin) {
                loginPasswords.emplace();
                std::string line;
                while (std::getline(std::cin, line)) {
                    if (!line.empty() && line.back() == '\r')
                        line.pop_back();
                    if (line.empty())
                        continue;
                    const auto space = line.find_first_of(" \t");
                    if (space == std::string::npos || space == 0 || space + 1 >= line.size())
                        throw UsageError("--login-passwords-stdin: a line is not NAME PASSWORD");
                    (*loginPasswords)
                        [QString::fromStdString(line.substr(0, space)).toUpper().toStdString()] =
                            line.substr(space + 1);
                }
            }
            fillServer(command, connectionString(dbArg, user), user, sizes, loginPasswords);
            return 0;
        }
        const std::string login = user.empty() && command == "demo" ? std::string("ALMOX1") : user;
        // init and demo fill a new suite database or refuse one that has its tables already;
        // bulk adds to an existing suite database or fills a new one.
        const auto fill = [&](sqlite3* h, bool fresh) {
            if (bulk) {
                if (fresh)
                    suite::createDatabase(h);
                // A new file is built beside its place, where nobody opens it meanwhile.
                printRate(suite::generateBulk(
                    h, sizes, fresh ? suite::BulkFileUse::Exclusive : suite::BulkFileUse::Shared));
                return;
            }
            suite::exec(h, "BEGIN IMMEDIATE");
            try {
                suite::createDatabase(h);
                setRolePasswordIfGiven(h, rolePassword);
                if (command == "demo")
                    suite::loadDemo(h, QDate::currentDate());
                suite::exec(h, "COMMIT");
            } catch (...) {
                sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        };
        const QString connection = connectionString(dbArg, login);
        const QString target = filePath(connection);
        if (target.isEmpty() || QFileInfo::exists(target)) {
            auto c = open(dbArg, login);
            fill(handleOf(*c), false);
        } else {
            buildAside(connection, target, fill);
        }
        warnWithoutRolePassword(bulk, rolePassword);
        return 0;
    }

    if (command == "upgrade") {
        if (args.size() != 2)
            throw UsageError("upgrade takes only the database");
        // Opening brings an older suite up to date (both engines); a newer one is refused.
        auto c = open(dbArg, user, true);
        std::cout << "schema version " << suite::kSchemaVersion << "\n";
        return 0;
    }

    if (command == "query") {
        if (args.size() != 3)
            throw UsageError("query takes the database and one SQL statement");
        auto c = open(dbArg, user, true);
        // --user is the storekeeper the command acts as, on both engines: on a server his
        // login enables the suite's role, as the module does (a superuser needs none).
        if (auto* pg = dynamic_cast<db::PgConnection*>(c.get()); pg && !user.empty()) {
            const auto super = suite::pg::query(
                *pg, "SELECT rolsuper::text FROM pg_catalog.pg_roles WHERE rolname = session_user",
                {});
            if (super.value_or("false") != "true") {
                if (!rolePassword)
                    rolePassword = configuredRolePassword();
                if (!rolePassword)
                    throw UsageError("acting as " + user +
                                     " needs the role password "
                                     "(--role-password-stdin, TAVRO_ROLE_PASSWORD or "
                                     "role_password in the settings file)");
                c->execute(QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY ") +
                           session::rolePasswordClause(QString::fromStdString(*rolePassword)));
            }
        }
        const QString statement = QString::fromStdString(args[2]);
        if (!returnsRows(*c, statement)) {
            std::cout << c->execute(statement) << "\n";
            return 0;
        }
        auto cursor = c->query(statement);
        // Lines are appended piece by piece: a literal joined to a temporary string trips GCC
        // 12's -Wrestrict at -O3 on a copy that cannot overlap.
        std::string line;
        for (size_t i = 0; i < cursor->columns().size(); ++i) {
            if (i)
                line += '\t';
            line += cursor->columns()[i].name.toStdString();
        }
        std::cout << line << "\n";
        std::vector<QVariant> row;
        while (cursor->fetch(row)) {
            line.clear();
            for (size_t i = 0; i < row.size(); ++i) {
                if (i)
                    line += '\t';
                line += field(row[i]);
            }
            std::cout << line << "\n";
        }
        return 0;
    }

    throw UsageError("unknown command: " + command);
}

} // namespace

// The passwords a connection string on the command line carries (user:password@ and the
// options that name a secret), and the string itself, kept out of every message.
std::string withoutPasswords(std::string text, const std::vector<std::string>& args) {
    const auto replace = [&text](const std::string& from, const std::string& to) {
        if (from.empty())
            return;
        for (size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    for (const std::string& arg : args) {
        if (!isPostgres(arg))
            continue;
        const QString connection = QString::fromStdString(arg);
        replace(arg, db::Connection::withoutSecrets(connection).toStdString());
        const QUrl url(connection);
        std::vector<QString> secrets = {url.password(QUrl::FullyDecoded),
                                        url.password(QUrl::FullyEncoded)};
        // An option is a secret when the data layer leaves it out of a shown string.
        const auto secretOption = [](const QString& key) {
            const QString probe = QStringLiteral("postgresql://h/d?") + key + QStringLiteral("=x");
            return !db::Connection::withoutSecrets(probe).contains(QLatin1Char('?'));
        };
        const QUrlQuery query(url);
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
            if (secretOption(key))
                secrets.push_back(value);
        for (const QString& secret : secrets)
            replace(secret.toStdString(), "***");
    }
    return text;
}

int main(int argc, char** argv) {
    // The demo draws the companies' logos, which needs a GUI application (no display is used);
    // every other command runs without one.
    const bool drawing =
        std::any_of(argv + 1, argv + argc, [](const char* a) { return std::string(a) == "demo"; });
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (drawing)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    try {
        return run(args);
    } catch (const UsageError& e) {
        std::cerr << "tavro-db: " << withoutPasswords(e.what(), args)
                  << " (tavro-db --help shows the usage)\n";
        return 2;
    } catch (const std::exception& e) {
        std::string text = withoutPasswords(e.what(), args);
        for (auto& ch : text)
            if (ch == '\n' || ch == '\r')
                ch = ' ';
        std::cerr << "tavro-db: " << text << "\n";
        return 1;
    }
}
