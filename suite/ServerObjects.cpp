/*
 * Gives one SQLite connection the SQL functions that the suite's statements and triggers call.
 * installServerObjects() creates the session tables, then registers each function through add(),
 * which ties a C++ body to the shared Session; SQLite comes back through call(), where exceptions
 * become SQL errors. The bodies test for NULL, read their arguments, run the helper queries over
 * the suite's tables and write one result. The Session carries what must last between calls: user,
 * company, roles, formats, waiting inconsistencies and the extra connection for sequences.
 * mensagemErro() recognises error texts by pattern, among them the stock refusal raised here, so
 * wording and patterns must change together.
 */
#include "suite/ServerObjects.h"

#include "suite/Schema.h"
#include "suite/Sqlite.h"

#include "platform/db/Types.h"
#include "platform/sql/SqliteFunctions.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>

#include <openssl/evp.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace suite {

namespace {

using Body = std::function<void(sqlite3_context*, int, sqlite3_value**, Session&)>;

// What SQLite keeps as user data for one registered function. Each binding holds its own share of
// the Session, so the Session lives at least as long as the last function that uses it.
struct Binding {
    std::shared_ptr<Session> session;
    Body body;
};

// Single entry point SQLite calls for the registered functions. A C++ exception must not unwind
// through SQLite's C frames, so it ends here as an SQL error. Handlers are tried in order, which
// is why the stock refusal, with a code of its own, stands before the general one.
void call(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* binding = static_cast<Binding*>(sqlite3_user_data(ctx));
    try {
        binding->body(ctx, argc, argv, *binding->session);
    } catch (const StockRefusal& e) {
        sqlite3_result_error(ctx, e.what(), -1);
        // Must follow sqlite3_result_error(), which sets the code back to the plain SQLITE_ERROR;
        // in the other order callers could not tell a stock refusal from any other failure.
        sqlite3_result_error_code(ctx, db::kStockRefusedSqliteCode);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Registers one body under a name and an argument count. SQLite owns the Binding from the call on
// and runs the deleter even when the registration fails, so deleting it on the error path would
// free it twice. The function is not flagged deterministic, because results depend on the session,
// the clock and the tables.
void add(sqlite3* db, const std::shared_ptr<Session>& session, const char* name, int argc,
         Body body) {
    auto* binding = new Binding{session, std::move(body)};
    const int rc =
        sqlite3_create_function_v2(db, name, argc, SQLITE_UTF8, binding, call, nullptr, nullptr,
                                   [](void* p) { delete static_cast<Binding*>(p); });
    if (rc != SQLITE_OK)
        throw SuiteError(std::string("cannot install function ") + name + ": " +
                         sqlite3_errmsg(db));
}

bool isNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}
// A numeric argument as Oracle reads it: a text must spell a number as a whole, or the
// call fails with the invalid-number error (never the number 0). NULL reads as 0; callers
// that give NULL a meaning test it first.
double number(sqlite3_value* v) {
    return sql::numberOf(v).value_or(0.0);
}
// The text pointer is fetched before the byte count because fetching may convert the value, and
// the count must be that of the converted UTF-8. NULL comes out as an empty string, so a caller to
// whom NULL matters asks isNull() first.
std::string text(sqlite3_value* v) {
    const auto* p = sqlite3_value_text(v);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<size_t>(sqlite3_value_bytes(v)))
             : std::string();
}

void resultNumber(sqlite3_context* ctx, double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<long long>(value));
    else
        sqlite3_result_double(ctx, value);
}

// SQLITE_TRANSIENT makes SQLite take its own copy, needed because callers pass temporaries that
// are gone when the function returns.
void resultText(sqlite3_context* ctx, const std::string& value) {
    sqlite3_result_text(ctx, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

// A code written the shortest way: 10, not 10.0.
std::string shortNumber(double value) {
    // Fractions keep ten significant digits: 2.5 gives "2.5", but 1234567.8912 gives
    // "1234567.891". The text is for messages and document numbers, not for further arithmetic.
    char buffer[64];
    if (value == std::floor(value) && std::fabs(value) < 9.0e15)
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    else
        std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

// The day a date argument falls on. Dates travel as "YYYY-MM-DD[ HH:MM:SS]"; a day-first text
// ("DD/MM/YYYY") is read too.
// The date of a text in one of the two shapes dates come in ("YYYY-MM-DD..." stored,
// "DD/MM/YYYY" typed), read by hand: the server functions read several dates for every
// statement that calls them, and Qt's format parser costs more than the statement's own
// work. Invalid when the text is not of that shape; the format parser then has its say.
QDate quickDay(std::string_view t) {
    // Reads n decimal digits from position `at` and stops at the first other character. It does
    // not check the length itself; the size test below must come before any call.
    const auto digits = [&t](std::size_t at, std::size_t n, int& out) {
        out = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    int y = 0;
    int m = 0;
    int d = 0;
    // Both shapes are read at fixed positions up to index 9, so a shorter text has to leave here.
    // Whatever follows the tenth character, such as a time, is not looked at.
    if (t.size() < 10)
        return {};
    // The pattern alone does not make a date: "2024-02-30" passes these tests, but QDate(2024, 2,
    // 30) is invalid, and the caller must check isValid().
    if (t[4] == '-' && t[7] == '-' && digits(0, 4, y) && digits(5, 2, m) && digits(8, 2, d))
        return QDate(y, m, d);
    if (t[2] == '/' && t[5] == '/' && digits(0, 2, d) && digits(3, 2, m) && digits(6, 4, y))
        return QDate(y, m, d);
    return {};
}

// "YYYY-MM-DD HH:MM:SS", as dates are stored.
std::string isoText(const QDate& d, const QTime& t) {
    // From year 1 to 9999 the fields have fixed widths, so the texts sort in the order of the
    // dates; the DATA >= and DATA < comparisons of the ledger statements depend on that. Other
    // years do not fit the four-digit field and are left to Qt.
    if (d.year() < 1 || d.year() > 9999)
        return QDateTime(d, t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(),
                  d.day(), t.hour(), t.minute(), t.second());
    return buffer;
}

// Drops leading blanks, tries quickDay(), then Qt's parser, and raises an error if neither finds a
// date. NULL arrives as an empty text and ends in that error, so the registered functions answer
// NULL dates before they get here.
QDate dayOf(sqlite3_value* v) {
    const std::string bruto = text(v);
    std::string_view t(bruto);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front())))
        t.remove_prefix(1);
    if (const QDate quick = quickDay(t); quick.isValid())
        return quick;
    // The slower path starts again from the untouched text, because QString::trimmed() also strips
    // Unicode spaces that the byte-wise loop above does not know.
    const QString s = QString::fromStdString(bruto).trimmed();
    QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(s.left(10), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw SuiteError("TAVRO-01861: data inválida: " + s.toStdString());
    return d;
}

// Movements dated on or before a day are those before the start of the next day.
std::string endOfDay(sqlite3_value* v) {
    // An exclusive bound: "2024-03-15 10:30:00" gives "2024-03-16 00:00:00". A movement at
    // 23:59:59 on the 15th is therefore still inside the day, and DATA >= bound selects just what
    // came later.
    return isoText(dayOf(v).addDays(1), QTime(0, 0));
}

// No row and a NULL in the first column give the same empty result. Callers that must tell the two
// apart step the statement themselves, as contaContabilizacao() does for EMPENHO.
std::optional<double> firstNumber(Statement& st) {
    if (!st.step() || st.isNull(0))
        return std::nullopt;
    return st.real(0);
}

// ---------------------------------------------------------------------------------------
// Stock, cost and conversion.
//
// Quantities (NUMBER(15,3)) are summed in whole thousandths, exact whatever the number of
// movements, so that a sum of the ledger equals the balance kept beside it.

// The statements of the functions that read the ledger, by the function's name; a test checks
// that each finds its rows through an index (ledgerReadStatements()).
const char* const kEstoqueAtualSql =
    "SELECT (COALESCE((SELECT SUM(CAST(round(S.QUANTIDADE * 1000) AS INTEGER)) "
    "FROM \"TAVRO_MAT.SALDO_ESTOQUE\" S "
    "WHERE S.CODIGO_MATERIAL = ?1 AND S.CODIGO_ALMOXARIFADO = ?2), 0) - "
    "COALESCE((SELECT SUM(CASE M.OPERACAO WHEN 'E' THEN 1 ELSE -1 END * "
    "CAST(round(M.QUANTIDADE * 1000) AS INTEGER)) "
    "FROM \"TAVRO_MAT.MOVIMENTO_ESTOQUE\" M WHERE M.CODIGO_MATERIAL = ?1 "
    "AND M.CODIGO_ALMOXARIFADO = ?2 AND M.DATA >= ?3), 0)) / 1000.0";
// Returns two columns, the value received and the quantity received in thousandths: the balance
// (S) less the ledger's receipts from ?2 on (L). The subtraction holds only while VALOR_ENTRADA
// and QUANTIDADE_ENTRADA count the same kind of rows that L filters, so a change to that filter
// must go into the balance too. Company 0 in ?3 takes in all companies.
const char* const kCustoMedioSql =
    "SELECT S.V - L.V, S.Q - L.Q FROM "
    "(SELECT TOTAL(VALOR_ENTRADA) V, "
    "COALESCE(SUM(CAST(round(QUANTIDADE_ENTRADA * 1000) AS INTEGER)), 0) Q "
    "FROM \"TAVRO_MAT.SALDO_ESTOQUE\" "
    "WHERE CODIGO_MATERIAL = ?1 AND (?3 = 0 OR CODIGO_EMPRESA = ?3)) S, "
    "(SELECT TOTAL(QUANTIDADE * CUSTO_UNITARIO) V, "
    "COALESCE(SUM(CAST(round(QUANTIDADE * 1000) AS INTEGER)), 0) Q "
    "FROM \"TAVRO_MAT.MOVIMENTO_ESTOQUE\" "
    "WHERE CODIGO_MATERIAL = ?1 AND OPERACAO = 'E' AND DATA >= ?2 "
    "AND ORIGEM <> 'REQUISICAO' AND (?3 = 0 OR CODIGO_EMPRESA = ?3)) L";
// Net issue of requisitions in the half-open span from ?2 to just before ?3: an 'S' row adds its
// quantity, another operation takes it off, so a returned item lowers the consumption.
const char* const kConsumoMedioSql =
    "SELECT COALESCE(SUM(CASE OPERACAO WHEN 'S' THEN QUANTIDADE ELSE -QUANTIDADE END), 0) "
    "FROM \"TAVRO_MAT.MOVIMENTO_ESTOQUE\" WHERE CODIGO_MATERIAL = ?1 "
    "AND ORIGEM = 'REQUISICAO' AND DATA >= ?2 AND DATA < ?3";

// The on-hand quantity and the average cost read the ledger's balances (TAVRO_MAT.SALDO_ESTOQUE,
// kept by the ledger's triggers) less the ledger's rows after the day asked, which for today
// are none: the cost of a call does not grow with the material's ledger.

double estoqueAtual(StatementCache& db, double material, double almoxarifado,
                    const std::string& ate) {
    // Works backwards from today's balance: later receipts are taken off and later issues added
    // back. With a balance of 10.5 and a receipt of 2 after the day, (10500 - 2000) / 1000.0 gives
    // 8.5. A pair without balance or movements gives 0.
    Statement st(db, kEstoqueAtualSql);
    st.bind(1, material).bind(2, almoxarifado).bind(3, ate);
    return firstNumber(st).value_or(0);
}

// Receipts (not the reversals of issues) up to the day: their value over their quantity.
std::optional<double> custoMedio(StatementCache& db, double material, const std::string& ate,
                                 double empresa) {
    Statement st(db, kCustoMedioSql);
    st.bind(1, material).bind(2, ate).bind(3, empresa);
    // Column 1 is in thousandths, and a zero there means no average can be formed, so the answer
    // is empty rather than a division by zero. A value of 250 over 100000 thousandths is 250 / 100
    // = 2.5 per unit.
    if (!st.step() || st.integer(1) == 0)
        return std::nullopt;
    return st.real(0) / (static_cast<double>(st.integer(1)) / 1000.0);
}

// Turns a quantity in the typed unit into the material's own unit. The sources are tried in a
// fixed order: the same unit (returned unchanged), the material's equivalent units, then the box
// quantity of a product. With a factor of 12, 3 becomes 36. An unknown material or unit gives no
// value, which reaches SQL as NULL, never the unconverted quantity.
std::optional<double> quantidadeConvertida(StatementCache& db, double material, double quantidade,
                                           const std::string& unidadeTyped) {
    const QString unidade = QString::fromStdString(unidadeTyped).trimmed().toUpper();
    Statement own(db, "SELECT CODIGO_UNIDADE_MEDIDA FROM \"TAVRO_MAT.MATERIAL\" "
                      "WHERE CODIGO_MATERIAL = ?1");
    own.bind(1, material);
    if (!own.step())
        return std::nullopt;
    if (QString::fromStdString(own.text(0)).trimmed().toUpper() == unidade)
        return quantidade;
    const std::string u = unidade.toStdString();
    Statement eq(db, "SELECT FATOR_CONVERSAO FROM \"TAVRO_MAT.UNIDADE_EQUIVALENTE\" "
                     "WHERE CODIGO_MATERIAL = ?1 AND UPPER(CODIGO_UNIDADE_MEDIDA) = ?2");
    eq.bind(1, material).bind(2, u);
    // A row whose factor is NULL counts as no row, and the search goes on to the products.
    if (auto f = firstNumber(eq))
        return quantidade * *f;
    // Several products of one material may share a unit; the order makes the lowest product code
    // decide, so the same call gives the same answer each time.
    Statement box(db, "SELECT QUANTIDADE_CAIXA FROM \"TAVRO_VEN.PRODUTO\" "
                      "WHERE CODIGO_MATERIAL = ?1 AND UPPER(CODIGO_UNIDADE_MEDIDA) = ?2 "
                      "ORDER BY CODIGO_PRODUTO");
    box.bind(1, material).bind(2, u);
    if (auto f = firstNumber(box))
        return quantidade * *f;
    return std::nullopt;
}

double reservado(StatementCache& db, double material, double almoxarifado, const double* ano,
                 const double* numero) {
    // IS compares NULL like a value, so the NOT condition is always true or false. With plain =, a
    // reservation with a NULL year or number could make it NULL and drop out of the sum.
    // Reservations are summed in whole thousandths, like the ledger.
    Statement st(db, "SELECT COALESCE(SUM(CAST(round(QUANTIDADE * 1000) AS INTEGER)), 0) / 1000.0 "
                     "FROM \"TAVRO_MAT.REQUISICAO_RESERVADO\" "
                     "WHERE CODIGO_MATERIAL = ?1 AND CODIGO_ALMOXARIFADO = ?2 "
                     "AND NOT (ANO_REQUISICAO IS ?3 AND NUMERO_REQUISICAO IS ?4)");
    st.bind(1, material).bind(2, almoxarifado);
    // A requisition is left out only when both year and number are given. With both parameters
    // NULL, the condition skips just the rows where both columns are NULL.
    if (ano && numero)
        st.bind(3, *ano).bind(4, *numero);
    else
        st.bindNull(3).bindNull(4);
    return firstNumber(st).value_or(0);
}

// Average weekly consumption: the net quantity issued by requisitions in the twelve weeks
// ending on the given day, divided by twelve.
constexpr int kSemanasConsumo = 12;

double consumoMedio(StatementCache& db, double material, sqlite3_value* data) {
    const QDate dia = dayOf(data);
    // The span counts the given day, hence the 1: the start is the day less 83. For 2024-03-31 it
    // runs from 2024-01-08 to before 2024-04-01, which is 84 days or twelve weeks. The divisor
    // stays twelve even when the material moved in fewer weeks.
    const std::string de = dia.addDays(1 - 7 * kSemanasConsumo)
                               .toString(QStringLiteral("yyyy-MM-dd 00:00:00"))
                               .toStdString();
    Statement st(db, kConsumoMedioSql);
    st.bind(1, material).bind(2, de).bind(3, endOfDay(data));
    return firstNumber(st).value_or(0) / kSemanasConsumo;
}

// An unknown material and an unset flag both read as 0, that is, negative stock is not allowed.
double permiteEstoqueNegativo(StatementCache& db, double material) {
    Statement st(db, "SELECT COALESCE(PERMITE_ESTOQUE_NEGATIVO, 0) FROM \"TAVRO_MAT.MATERIAL\" "
                     "WHERE CODIGO_MATERIAL = ?1");
    st.bind(1, material);
    return firstNumber(st).value_or(0);
}

// ---------------------------------------------------------------------------------------
// Accounting.

double configuracao(StatementCache& db, const char* column) {
    // A column name cannot be a bound parameter, so it is spliced into the statement: pass only
    // names written in the code, never a value from outside. An empty table or a NULL reads as 0.
    Statement st(db, std::string("SELECT ") + column + " FROM \"TAVRO.CONFIG_TAVRO\"");
    return firstNumber(st).value_or(0);
}

// One child row settles the answer, so LIMIT 1 ends the search there.
bool possuiFilhos(StatementCache& db, double conta) {
    Statement st(db, "SELECT 1 FROM \"TAVRO_FIS.CONTA_CONTABIL\" WHERE CODIGO_CONTA_PAI = ?1 "
                     "LIMIT 1");
    st.bind(1, conta);
    return st.step();
}

// The accounting account an issue charged to `empenho` is posted to, or why there is none.
struct ContaContabilizacao {
    // Exactly one of the two is filled: an account with an empty reason, or no account and the
    // reason for it.
    std::optional<double> conta;
    std::string motivo;
};

// Reads the same number in two ways. When PLANO_CONTAS_UNIFICADO is 1 it is an account number in
// the chart of accounts; otherwise it is the key of a row in EMPENHO that names the account. Two
// registered functions use it, one for the account and one for the reason, so the posting decision
// and its explanation cannot drift apart.
ContaContabilizacao contaContabilizacao(StatementCache& db, double empresa,
                                        sqlite3_value* empenhoValue) {
    if (isNull(empenhoValue))
        return {std::nullopt, "item sem empenho ou conta contábil informada"};
    const double empenho = number(empenhoValue);
    if (configuracao(db, "PLANO_CONTAS_UNIFICADO") == 1) {
        // An account counts if it belongs to the company itself or to a company that FILIAL links
        // to it. The comparison in ORDER BY yields 1 or 0, so DESC puts the company's own account
        // ahead of a linked one, and only the first row is read.
        Statement st(db, "SELECT CODIGO_CONTA_CONTABIL FROM \"TAVRO_FIS.CONTA_CONTABIL\" "
                         "WHERE CONTA = ?1 AND (CODIGO_EMPRESA = ?2 OR CODIGO_EMPRESA IN "
                         "(SELECT CODIGO_EMPRESA FROM \"TAVRO_FIS.FILIAL\" "
                         "WHERE CODIGO_EMPRESA_FILIAL = ?2)) ORDER BY CODIGO_EMPRESA = ?2 DESC");
        st.bind(1, empenho).bind(2, empresa);
        auto conta = firstNumber(st);
        if (!conta)
            return {std::nullopt, "conta contábil " + shortNumber(empenho) +
                                      " não cadastrada para a empresa " + shortNumber(empresa)};
        // An account with children only groups others and cannot take a posting, so finding the
        // account is not enough.
        if (possuiFilhos(db, *conta))
            return {std::nullopt, "conta contábil " + shortNumber(empenho) +
                                      " é sintética (possui contas filhas)"};
        return {conta, {}};
    }
    // The account is in the second column and is tested apart from the step, because a missing row
    // and a row without an account need different reasons; firstNumber() would merge them.
    Statement st(db, "SELECT 1, CODIGO_CONTA_CONTABIL FROM \"TAVRO_GER.EMPENHO\" "
                     "WHERE CODIGO_EMPENHO = ?1");
    st.bind(1, empenho);
    if (!st.step())
        return {std::nullopt, "empenho " + shortNumber(empenho) + " não cadastrado"};
    if (st.isNull(1))
        return {std::nullopt,
                "empenho " + shortNumber(empenho) + " sem conta contábil para contabilização"};
    return {st.real(1), {}};
}

// ---------------------------------------------------------------------------------------
// Users, companies, role.

std::optional<double> usuarioFlag(Session& s, const char* column) {
    // The column name is spliced in, so it must be a literal of the code. The user matches by
    // exact text, which works because the Session's constructor upper-cases the name. Nothing
    // comes back for an unknown user or a NULL column.
    Statement st(s.statements,
                 std::string("SELECT ") + column + " FROM \"TAVRO.USUARIO\" WHERE USERNAME = ?1");
    st.bind(1, s.user);
    return firstNumber(st);
}

// Role passwords are stored with PBKDF2-HMAC-SHA256 at a high count, so a copied file does
// not give its password away at millions of guesses a second. The stored salt says how:
// "pbkdf2-sha256:COUNT:HEX". A salt of hex alone is a hash of the first release (one round of
// salted SHA-256): still checked, and replaced by the slow form whenever the password is set.
constexpr int kPbkdf2Rounds = 600000;
const std::string kPbkdf2Prefix = "pbkdf2-sha256:";

// Returns the hash as 64 hex digits in both forms. In the slow form the whole stored text, prefix
// and count included, is the PBKDF2 salt, and its hex part is not decoded. Changing how that text
// is written or passed would make stored passwords fail.
std::string hashSenha(const std::string& salt, const std::string& password) {
    if (salt.rfind(kPbkdf2Prefix, 0) != 0)
        return QCryptographicHash::hash(QByteArray::fromStdString(salt + password),
                                        QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    // In "pbkdf2-sha256:600000:HEX" the search starts after the prefix and finds the second colon,
    // while atoi reads 600000 and stops there. A count that is no number reads as 0 and is refused
    // below.
    const std::size_t colon = salt.find(':', kPbkdf2Prefix.size());
    const int rounds = std::atoi(salt.c_str() + kPbkdf2Prefix.size());
    if (colon == std::string::npos || rounds < 1)
        throw SuiteError("TAVRO-01979: senha da role gravada em formato desconhecido");
    // 32 bytes is the length of a SHA-256 result, so the derivation needs a single output block.
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), rounds, EVP_sha256(), sizeof out,
                          out) != 1)
        throw SuiteError("the role password could not be hashed");
    return QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex().toStdString();
}

// Gathers the differences of all bytes before answering, so the time taken does not show how many
// leading characters were right. Leaving at a different length tells nothing, since hashSenha()
// gives texts of one fixed length.
bool constantTimeEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Trims and upper-cases by Unicode rules, so "ç" becomes "Ç". Names of users, roles, sequences and
// parameters pass through it, which lets callers write them in either case.
std::string upper(const std::string& s) {
    return QString::fromStdString(s).trimmed().toUpper().toStdString();
}

// ---------------------------------------------------------------------------------------

const char* const kNextval = "tavro__nextval";

} // namespace

Session::Session(sqlite3* db_, const std::string& user_, long long clockOffsetSeconds_)
    : db(db_), statements(db_), user(upper(user_)), clockOffsetSeconds(clockOffsetSeconds_) {}

// Closes only the connection that nextval() opened for itself; `db` belongs to whoever made the
// Session.
Session::~Session() {
    if (sequenceDb_)
        sqlite3_close(sequenceDb_);
}

// The machine's local time moved by the session's offset, so 3600 puts the session one hour ahead.
// It is read afresh on each call, and two calls in one statement can differ by a second.
std::string Session::now() const {
    const QDateTime agora = QDateTime::currentDateTime().addSecs(clockOffsetSeconds);
    return isoText(agora.date(), agora.time());
}

// Draws the next number of a sequence. One UPDATE with RETURNING both advances the counter and
// reads it, so two sessions cannot receive the same number: from 41 with an increment of 1, 42 is
// stored and returned. Depending on the transaction state, the update runs on the session's
// connection or on a second one.
long long Session::nextval(const std::string& sequence) {
    // A statement that may only read (PRAGMA query_only: a user's filter criterion) draws
    // nothing: the draw would commit on a connection of its own, around the read-only
    // guard, and burn a number per row read. The server refuses it likewise in a read-only
    // transaction.
    {
        Statement mode(statements, "PRAGMA query_only");
        if (mode.step() && mode.integer(0) != 0)
            throw SuiteError("TAVRO-14551: a sequência " + upper(sequence) +
                             " não pode ser usada numa consulta que só lê dados");
    }
    // Outside a transaction the draw commits on a connection of its own, so it is neither
    // rolled back with the caller nor blocked by the caller's read. Inside the caller's
    // transaction (which holds the write lock) it is drawn there.
    sqlite3* target = db;
    if (sqlite3_get_autocommit(db)) {
        const char* file = sqlite3_db_filename(db, "main");
        bool wal = false;
        // A database in memory or a temporary one has no file name, and a second connection could
        // not reach it; the draw then stays on the session's own connection.
        if (file && *file) {
            Statement mode(statements, "PRAGMA journal_mode");
            wal = mode.step() && upper(mode.text(0)) == "WAL";
        }
        // Only in WAL mode can another connection commit while this one is still reading. In a
        // rollback-journal mode the caller's open read would block the second connection's commit
        // until its timeout.
        if (wal) {
            if (!sequenceDb_) {
                // Opened at the first need and kept for later draws. SQLite may hand out a handle
                // even when opening fails, so the message is read from it first and the handle
                // closed after. Clearing the pointer lets the next call try again and keeps the
                // destructor from closing it twice.
                if (sqlite3_open_v2(file, &sequenceDb_, SQLITE_OPEN_READWRITE, nullptr) !=
                    SQLITE_OK) {
                    std::string error = sqlite3_errmsg(sequenceDb_);
                    sqlite3_close(sequenceDb_);
                    sequenceDb_ = nullptr;
                    throw SuiteError(error);
                }
                // Waits up to 30 seconds for another writer before the draw fails as locked.
                sqlite3_busy_timeout(sequenceDb_, 30000);
            }
            target = sequenceDb_;
        }
    }
    // Only the second connection gets a transaction of its own. On the caller's connection a BEGIN
    // would fail inside an open transaction, and a COMMIT would end the caller's work. IMMEDIATE
    // takes the write lock at the start, so any waiting happens there.
    const bool own = target != db;
    if (own)
        exec(target, "BEGIN IMMEDIATE");
    try {
        Statement st(target, "UPDATE \"TAVRO.SEQUENCIA\" SET ULTIMO_VALOR = ULTIMO_VALOR + "
                             "INCREMENTO WHERE NOME = ?1 RETURNING ULTIMO_VALOR");
        st.bind(1, upper(sequence));
        if (!st.step())
            throw SuiteError("TAVRO-02289: a sequência " + sequence + " não existe");
        const long long value = st.integer(0);
        // The statement still counts as running after it has given its row, and SQLite refuses to
        // commit while a writing statement is in progress. The value is read first, then the
        // statement is run to its end.
        st.run();
        if (own)
            exec(target, "COMMIT");
        return value;
    } catch (...) {
        // The statement lived inside the try block and is already gone, so nothing holds the
        // transaction open. The result of the rollback is ignored, so the error that led here is
        // the one thrown on.
        if (own)
            sqlite3_exec(target, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Finds bytes that are not UTF-8 by a round trip: QString replaces them with U+FFFD, so the text
// comes back different from what went in.
void checkRolePassword(const std::string& password) {
    if (password.empty())
        throw SuiteError("the role password must not be empty");
    // The module sends the password inside SET ROLE as a name: one it could not send (a double
    // quote, a control character, bytes that are no UTF-8 text) is refused here too, so no
    // stored password is unusable.
    if (QString::fromStdString(password).toStdString() != password)
        throw SuiteError("the role password must be UTF-8 text");
    for (const QChar ch : QString::fromStdString(password))
        if (ch == QLatin1Char('"') || ch.category() == QChar::Other_Control)
            throw SuiteError("the role password must not contain double quotes or control "
                             "characters");
}

void setRolePassword(sqlite3* db, const std::string& role, const std::string& password) {
    checkRolePassword(password);
    // Sixteen fresh random bytes from the system's generator for each password set, so the same
    // password gives a different hash for each role and each change.
    QByteArray salt(16, Qt::Uninitialized);
    for (auto& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    // The count is stored with each password. Raising kPbkdf2Rounds therefore affects passwords
    // set from then on, and older rows are still checked with the count they carry.
    const std::string saltHex =
        kPbkdf2Prefix + std::to_string(kPbkdf2Rounds) + ":" + salt.toHex().toStdString();
    Statement st(db, "INSERT OR REPLACE INTO \"TAVRO.ROLE_SENHA\" (ROLE, SALT, HASH) "
                     "VALUES (?1, ?2, ?3)");
    // The hash is taken over the very text stored as SALT, which tavro__set_role later passes back
    // to hashSenha(). OR REPLACE overwrites an earlier password only through a unique key on ROLE.
    st.bind(1, upper(role)).bind(2, saltHex).bind(3, hashSenha(saltHex, password));
    st.run();
}

// Turns an engine or suite error into a sentence for the user. The patterns are tried from top to
// bottom and the first match wins, so a specific one must stand before a general one that would
// also match. A text that matches nothing is returned unchanged. The expressions are static, so
// they are built once.
std::string mensagemErro(const std::string& rawText) {
    const QString raw = QString::fromStdString(rawText);
    const QLocale pt(QLocale::Portuguese, QLocale::Brazil);
    auto qtd = [&](const QString& n) { return pt.toString(n.toDouble(), 'f', 3); };
    QRegularExpressionMatch m;

    static const QRegularExpression estoque(
        QStringLiteral("ESTOQUE_INSUFICIENTE: material (\\S+), almoxarifado (\\S+), saldo "
                       "(\\S+), quantidade (\\S+)"));
    // The sentence names the balance before the warehouse, so the captures are passed out of their
    // order: %2 takes the third and %3 the second.
    if ((m = estoque.match(raw)).hasMatch())
        return QStringLiteral("Estoque insuficiente: o material %1 tem saldo %2 no almoxarifado "
                              "%3 e não pode sair a quantidade %4. Outro usuário pode ter "
                              "retirado este material antes; a operação foi desfeita.")
            .arg(m.captured(1), qtd(m.captured(3)), m.captured(2), qtd(m.captured(4)))
            .toStdString();
    static const QRegularExpression semEstoque(
        QStringLiteral("ALMOXARIFADO_SEM_ESTOQUE: material (\\S+), almoxarifado (\\S+)"));
    if ((m = semEstoque.match(raw)).hasMatch())
        return QStringLiteral("O almoxarifado %1 não está cadastrado para o material %2: não há "
                              "estoque de onde retirar. Verifique o cadastro de Materiais.")
            .arg(m.captured(2), m.captured(1))
            .toStdString();
    // SQLite lists the columns of the key after the table. From
    // "TAVRO_MAT.MATERIAL.CODIGO_MATERIAL" the pattern keeps the first two parts,
    // "TAVRO_MAT.MATERIAL", and the user sees the table only.
    static const QRegularExpression duplicado(
        QStringLiteral("UNIQUE constraint failed: ([A-Z_]+\\.[A-Z_]+)"));
    if ((m = duplicado.match(raw)).hasMatch())
        return QStringLiteral("Registro duplicado: já existe um registro com esta chave em %1.")
            .arg(m.captured(1))
            .toStdString();
    if (raw.contains(QStringLiteral("FOREIGN KEY constraint failed")))
        return "Operação não permitida: o registro faz referência a um cadastro inexistente ou "
               "possui registros dependentes.";
    // Here the column is kept as well: "TAVRO_MAT.MATERIAL.NOME" splits into the table
    // "TAVRO_MAT.MATERIAL" and the field "NOME".
    static const QRegularExpression obrigatorio(
        QStringLiteral("NOT NULL constraint failed: ([A-Z_]+\\.[A-Z_]+)\\.([A-Z_0-9]+)"));
    if ((m = obrigatorio.match(raw)).hasMatch())
        return QStringLiteral("O campo %1 de %2 deve ser preenchido.")
            .arg(m.captured(2), m.captured(1))
            .toStdString();
    static const QRegularExpression tamanho(
        QStringLiteral("ORA-12899: [^\"]*\"([A-Z_0-9]+)\"\\.\"([A-Z_0-9]+)\"\\.\"([A-Z_0-9]+)\" "
                       "\\(máximo: (\\d+)\\)"));
    if ((m = tamanho.match(raw)).hasMatch())
        return QStringLiteral("O texto do campo %1 de %2.%3 é longo demais: cabem no máximo %4 "
                              "caracteres.")
            .arg(m.captured(3), m.captured(1), m.captured(2), m.captured(4))
            .toStdString();
    // Relies on the constraint's own name carrying the column and its declared size: a name ending
    // in "NUMBER(15,3)" yields up to 15 digits, 3 of them decimal. It must stay ahead of the plain
    // CHECK test below, which would match the same text and lose the detail.
    static const QRegularExpression faixa(QStringLiteral(
        R"(CHECK constraint failed: ([A-Z_0-9]+)\.([A-Z_0-9]+)\.([A-Z_0-9]+) NUMBER\((\d+),(\d+)\))"));
    if ((m = faixa.match(raw)).hasMatch())
        return QStringLiteral("O valor do campo %1 de %2.%3 está fora da faixa permitida: um "
                              "número de até %4 dígitos, %5 deles decimais.")
            .arg(m.captured(3), m.captured(1), m.captured(2), m.captured(4), m.captured(5))
            .toStdString();
    if (raw.contains(QStringLiteral("CHECK constraint failed")))
        return "Valor inválido: o registro não atende às regras do cadastro.";
    if (raw.contains(QStringLiteral("database is locked")) ||
        raw.contains(QStringLiteral("database is busy")))
        return "O banco de dados está ocupado por outro usuário. Aguarde um momento e tente "
               "novamente.";
    // Covers both a wrong password and a stored hash in an unknown format, since both errors carry
    // this number; the user gets one sentence without the role's name.
    if (raw.contains(QStringLiteral("TAVRO-01979")))
        return "Senha inválida para habilitar o perfil de acesso ao sistema.";
    static const QRegularExpression tabela(QStringLiteral("no such table: (\\S+)"));
    if ((m = tabela.match(raw)).hasMatch())
        return QStringLiteral("Tabela ou visão inexistente: %1.").arg(m.captured(1)).toStdString();
    static const QRegularExpression coluna(QStringLiteral("no such column: (\\S+)"));
    if ((m = coluna.match(raw)).hasMatch())
        return QStringLiteral("Identificador inválido: %1.").arg(m.captured(1)).toStdString();
    return rawText;
}

// Maps an Oracle routine name to the SQLite function for each argument count it accepts. Each
// entry needs an add() in installServerObjects() with the same name and count, or a translated
// call fails as an unknown function. The helpers of the triggers and the sequence function are not
// listed.
const std::map<std::string, std::map<int, std::string>>& routineNames() {
    static const std::map<std::string, std::map<int, std::string>> names = {
        {"SYSDATE", {{0, "tavro__sysdate"}}},
        {"USER", {{0, "tavro__user"}}},
        {"TAVRO.PKG_TAVRO.GET_EMPRESA", {{0, "tavro__get_empresa"}}},
        {"TAVRO.PKG_TAVRO.SET_EMPRESA", {{1, "tavro__set_empresa"}}},
        {"TAVRO.PKG_TAVRO.GET_NO_INSERT", {{0, "tavro__get_no_insert"}}},
        {"TAVRO.PKG_TAVRO.GET_NO_UPDATE", {{0, "tavro__get_no_update"}}},
        {"TAVRO.PKG_TAVRO.GET_NO_DELETE", {{0, "tavro__get_no_delete"}}},
        {"TAVRO.PKG_TAVRO.ROLE_HABILITADA", {{1, "tavro__role_habilitada"}}},
        {"TAVRO.SET_NLS_PARAMETERS", {{0, "tavro__set_nls_parameters"}}},
        {"TAVRO.GET_NLS_PARAMETER", {{1, "tavro__get_nls_parameter"}}},
        {"TAVRO.SET_ROLE", {{2, "tavro__set_role"}}},
        {"TAVRO.PERMISSAO_EMPRESA", {{1, "tavro__permissao_empresa"}}},
        {"TAVRO.VERIFICA_BLOQUEIO", {{2, "tavro__verifica_bloqueio"}}},
        {"TAVRO.PKG_ERRO.MENSAGEM_ERRO", {{1, "tavro__mensagem_erro"}}},
        {"TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA",
         {{0, "tavro_fis__grava_inconsistencia"}}},
        {"TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA",
         {{0, "tavro_fis__zera_inconsistencia"}}},
        {"TAVRO_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS", {{1, "tavro_fis__possui_filhos"}}},
        {"TAVRO_FRO.DESCRICAO_EQUIPAMENTO", {{1, "tavro_fro__descricao_equipamento"}}},
        {"TAVRO_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA",
         {{3, "tavro_mat__quantidade_convertida"}}},
        {"TAVRO_MAT.CUSTO_MEDIO", {{3, "tavro_mat__custo_medio"}}},
        {"TAVRO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO", {{3, "tavro_mat__estoque_atual_almoxarifado"}}},
        {"TAVRO_MAT.PKG_REQUISICAO_RESERVADO.SALDO_DISPONIVEL",
         {{3, "tavro_mat__saldo_disponivel"}, {5, "tavro_mat__saldo_disponivel"}}},
        {"TAVRO_MAT.PERMITE_ESTOQUE_NEGATIVO", {{1, "tavro_mat__permite_estoque_negativo"}}},
        {"TAVRO_MAT.CONSUMO_MEDIO", {{2, "tavro_mat__consumo_medio"}}},
    };
    return names;
}

// Hands out the same constants the functions prepare, so a check of their plans looks at the
// statements that really run.
const std::vector<std::pair<std::string, std::string>>& ledgerReadStatements() {
    static const std::vector<std::pair<std::string, std::string>> statements = {
        {"TAVRO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO", kEstoqueAtualSql},
        {"TAVRO_MAT.CUSTO_MEDIO", kCustoMedioSql},
        {"TAVRO_MAT.CONSUMO_MEDIO", kConsumoMedioSql},
    };
    return statements;
}

const char* nextvalFunctionName() {
    return kNextval;
}

std::vector<std::string> sequenceNames() {
    return {"TAVRO_MAT.SQ_NUMERO_REQUISICAO"};
}

// The company changes only after the lookup has found it, so a refused code leaves the former
// choice in place.
void Session::setEmpresa(double codigo) {
    if (codigo != 0) { // 0 stands for every company
        Statement st(statements, "SELECT 1 FROM \"TAVRO_FIS.EMPRESA\" WHERE CODIGO_EMPRESA = ?1");
        st.bind(1, codigo);
        if (!st.step())
            throw SuiteError("TAVRO-20004: empresa " + shortNumber(codigo) + " não cadastrada");
    }
    empresa = codigo;
}

// To be called once per connection, before statements that use these functions are prepared on it.
// State shared between the bodies lives in the Session they are given, not in the lambdas.
// Registering the same name and argument count again makes SQLite replace the function and destroy
// its former Binding.
void installServerObjects(sqlite3* db, const std::shared_ptr<Session>& s) {
    createSessionTables(db);

    add(db, s, "tavro__sysdate", 0,
        [](sqlite3_context* c, int, sqlite3_value**, Session& ss) { resultText(c, ss.now()); });
    add(db, s, "tavro__user", 0,
        [](sqlite3_context* c, int, sqlite3_value**, Session& ss) { resultText(c, ss.user); });

    // The first call without a chosen company stores the user's own in the session, so later calls
    // skip the query and a later change of the user's row is not seen. If the user has none, the
    // result is NULL and the next call asks again.
    add(db, s, "tavro__get_empresa", 0, [](sqlite3_context* c, int, sqlite3_value**, Session& ss) {
        if (!ss.empresa) {
            // Until the session chooses one, the user's own company is current.
            if (auto padrao = usuarioFlag(ss, "CODIGO_EMPRESA"))
                ss.empresa = *padrao;
        }
        if (ss.empresa)
            resultNumber(c, *ss.empresa);
        else
            sqlite3_result_null(c);
    });
    add(db, s, "tavro__set_empresa", 1,
        [](sqlite3_context* c, int, sqlite3_value** v, Session& ss) {
            // NULL has to be refused here because number() would read it as 0, and 0 selects every
            // company.
            if (isNull(v[0]))
                throw SuiteError("TAVRO-20004: informe a empresa");
            ss.setEmpresa(number(v[0]));
            sqlite3_result_null(c);
        });
    for (const auto& [fn, column] : {std::pair{"tavro__get_no_insert", "NO_INSERT"},
                                     std::pair{"tavro__get_no_update", "NO_UPDATE"},
                                     std::pair{"tavro__get_no_delete", "NO_DELETE"}}) {
        // Each closure keeps its own copy of the column name, since it runs long after the loop
        // has ended. The flag is read from the table on each call, so a change applies at once.
        const std::string col = column;
        add(db, s, fn, 0, [col](sqlite3_context* c, int, sqlite3_value**, Session& ss) {
            if (auto flag = usuarioFlag(ss, col.c_str()))
                resultNumber(c, *flag);
            else
                sqlite3_result_null(c);
        });
    }

    add(db, s, "tavro__set_nls_parameters", 0,
        [](sqlite3_context* c, int, sqlite3_value**, Session& ss) {
            // The values are only kept for tavro__get_nls_parameter to return; no function here
            // formats by them. Until this has been called, a parameter that nothing else has set
            // reads as NULL.
            ss.nls["NLS_DATE_FORMAT"] = "DD/MM/YYYY";
            ss.nls["NLS_NUMERIC_CHARACTERS"] = ",.";
            ss.nls["NLS_LANGUAGE"] = "BRAZILIAN PORTUGUESE";
            ss.nls["NLS_TERRITORY"] = "BRAZIL";
            sqlite3_result_null(c);
        });
    add(db, s, "tavro__get_nls_parameter", 1,
        [](sqlite3_context* c, int, sqlite3_value** v, Session& ss) {
            auto it = ss.nls.find(upper(text(v[0])));
            if (it == ss.nls.end())
                sqlite3_result_null(c);
            else
                resultText(c, it->second);
        });

    add(db, s, "tavro__set_role", 2, [](sqlite3_context* c, int, sqlite3_value** v, Session& ss) {
        const std::string role = upper(text(v[0]));
        Statement st(ss.statements, "SELECT SALT, HASH FROM \"TAVRO.ROLE_SENHA\" WHERE ROLE = ?1");
        st.bind(1, role);
        if (!st.step())
            throw SuiteError("TAVRO-01919: a role " + role + " não existe ou não tem senha");
        // A NULL password is refused before any hashing. A check costs as much as setting the
        // password, because it repeats all the stored rounds, so enabling a role is meant for the
        // start of a session and not for each statement.
        if (isNull(v[1]) || !constantTimeEqual(hashSenha(st.text(0), text(v[1])), st.text(1)))
            throw SuiteError("TAVRO-01979: senha ausente ou inválida para a role " + role);
        // Added only after the password matched, and it stays for the rest of the session:
        // enabling a second role keeps the first.
        ss.roles.insert(role);
        sqlite3_result_null(c);
    });
    add(db, s, "tavro__role_habilitada", 1,
        [](sqlite3_context* c, int, sqlite3_value** v, Session& ss) {
            sqlite3_result_int(c, ss.roles.count(upper(text(v[0]))) ? 1 : 0);
        });

    add(db, s, "tavro__permissao_empresa", 1,
        [](sqlite3_context* c, int, sqlite3_value** v, Session& ss) {
            Statement st(ss.statements, "SELECT 1 FROM \"TAVRO.USUARIO_EMPRESA\" "
                                        "WHERE USERNAME = ?1 AND CODIGO_EMPRESA = ?2");
            // Binding a NULL as 0 does no harm, because the NULL test below comes before the step
            // and the query is then not run.
            st.bind(1, ss.user).bind(2, number(v[0]));
            sqlite3_result_int(c, !isNull(v[0]) && st.step() ? 1 : 0);
        });

    add(db, s, "tavro__verifica_bloqueio", 2,
        [](sqlite3_context* c, int, sqlite3_value** v, Session& ss) {
            const std::string tipo = upper(text(v[1]));
            if (tipo != "M")
                throw SuiteError("TAVRO-20003: tipo de bloqueio desconhecido: " + tipo);
            if (isNull(v[0])) {
                sqlite3_result_null(c);
                return;
            }
            // The newest entry of the material's history decides. Entries with the same date are
            // ordered by their id, so the later one wins.
            Statement st(ss.statements,
                         "SELECT TIPO FROM \"TAVRO_MAT.HISTORICO_BLOQUEIO_MATERIAL\" "
                         "WHERE CODIGO_MATERIAL = ?1 "
                         "ORDER BY DATA DESC, ID_HISTORICO_BLOQUEIO_MATERIAL DESC LIMIT 1");
            st.bind(1, number(v[0]));
            // A material without any history answers "D", whereas a NULL material was answered
            // with NULL above.
            resultText(c, st.step() ? st.text(0) : std::string("D"));
        });

    add(db, s, "tavro__mensagem_erro", 1, [](sqlite3_context* c, int, sqlite3_value** v, Session&) {
        if (isNull(v[0]))
            sqlite3_result_null(c);
        else
            resultText(c, mensagemErro(text(v[0])));
    });

    add(db, s, "tavro_fis__possui_filhos", 1,
        [](sqlite3_context* c, int, sqlite3_value** v, Session& ss) {
            if (isNull(v[0]))
                sqlite3_result_null(c);
            else
                sqlite3_result_int(c, possuiFilhos(ss.statements, number(v[0])) ? 1 : 0);
        });

    add(db, s, "tavro_fro__descricao_equipamento", 1,
        [](sqlite3_context* c, int, sqlite3_value** v, Session& ss) {
            Statement st(ss.statements, "SELECT DESCRICAO FROM \"TAVRO_FRO.EQUIPAMENTO\" "
                                        "WHERE CODIGO_EQUIPAMENTO = ?1");
            st.bind(1, number(v[0]));
            if (!isNull(v[0]) && st.step())
                resultText(c, st.text(0));
            else
                sqlite3_result_null(c);
        });

    add(db, s, "tavro_mat__quantidade_convertida", 3,
        [](sqlite3_context* c, int, sqlite3_value** v, Session& ss) {
            std::optional<double> q;
            if (!isNull(v[0]) && !isNull(v[1]) && !isNull(v[2]))
                q = quantidadeConvertida(ss.statements, number(v[0]), number(v[1]), text(v[2]));
            if (q)
                resultNumber(c, *q);
            else
                sqlite3_result_null(c);
        });
    add(db, s, "tavro_mat__custo_medio", 3,
        [](sqlite3_context* c, int, sqlite3_value** v, Session& ss) {
            std::optional<double> custo;
            // Material and date are required, while a NULL company is passed on as 0 and gives the
            // average over all companies.
            if (!isNull(v[0]) && !isNull(v[1]))
                custo = custoMedio(ss.statements, number(v[0]), endOfDay(v[1]),
                                   isNull(v[2]) ? 0 : number(v[2]));
            // Written as a double even when whole, unlike the quantities, so an SQL division of
            // the cost does not turn into SQLite's integer division.
            if (custo)
                sqlite3_result_double(c, *custo);
            else
                sqlite3_result_null(c);
        });
    add(db, s, "tavro_mat__estoque_atual_almoxarifado", 3,
        [](sqlite3_context* c, int, sqlite3_value** v, Session& ss) {
            if (isNull(v[0]) || isNull(v[1]) || isNull(v[2]))
                sqlite3_result_null(c);
            else
                resultNumber(
                    c, estoqueAtual(ss.statements, number(v[0]), number(v[1]), endOfDay(v[2])));
        });
    // Stock on hand at the end of the day less what is reserved, under one body for both argument
    // counts. With 10 on hand and 6 reserved, 4 of them by the requisition named, the short form
    // gives 4 and the long form 8, so a requisition does not compete with its own reservation.
    // Reservations are not filtered by date: they all count, whatever day is asked.
    auto saldo = [](sqlite3_context* c, int argc, sqlite3_value** v, Session& ss) {
        if (isNull(v[0]) || isNull(v[1]) || isNull(v[2])) {
            sqlite3_result_null(c);
            return;
        }
        double ano = 0, numero = 0;
        // The count is tested first because v[3] and v[4] do not exist in the three-argument call.
        // If either of them is NULL, nothing is left out and the long form answers like the short
        // one.
        const bool exclui = argc == 5 && !isNull(v[3]) && !isNull(v[4]);
        if (exclui) {
            ano = number(v[3]);
            numero = number(v[4]);
        }
        const double m = number(v[0]), a = number(v[1]);
        resultNumber(c, estoqueAtual(ss.statements, m, a, endOfDay(v[2])) -
                            reservado(ss.statements, m, a, exclui ? &ano : nullptr,
                                      exclui ? &numero : nullptr));
    };
    add(db, s, "tavro_mat__saldo_disponivel", 3, saldo);
    add(db, s, "tavro_mat__saldo_disponivel", 5, saldo);
    add(db, s, "tavro_mat__permite_estoque_negativo", 1,
        [](sqlite3_context* c, int, sqlite3_value** v, Session& ss) {
            resultNumber(c, isNull(v[0]) ? 0 : permiteEstoqueNegativo(ss.statements, number(v[0])));
        });
    add(db, s, "tavro_mat__consumo_medio", 2,
        [](sqlite3_context* c, int, sqlite3_value** v, Session& ss) {
            if (isNull(v[0]) || isNull(v[1]))
                sqlite3_result_null(c);
            else
                resultNumber(c, consumoMedio(ss.statements, number(v[0]), v[1]));
        });

    add(db, s, kNextval, 1, [](sqlite3_context* c, int, sqlite3_value** v, Session& ss) {
        sqlite3_result_int64(c, ss.nextval(text(v[0])));
    });

    // Accounting inconsistencies: a failed online posting keeps them in the session (its
    // write rolls back); grava_inconsistencia records them for the session to list.
    add(db, s, "tavro_fis__grava_inconsistencia", 0,
        [](sqlite3_context* c, int, sqlite3_value**, Session& ss) {
            Statement st(ss.statements,
                         "INSERT INTO temp.\"TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO\" "
                         "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
            // One prepared statement serves all rows; it has to be reset before it takes new
            // values and runs again.
            for (const auto& i : ss.pendentes) {
                st.reset();
                st.bind(1, i.empresa).bind(2, i.data).bind(3, i.chave).bind(4, i.especie);
                st.bind(5, i.documento).bind(6, i.descricao);
                st.run();
            }
            // Emptied once all rows are written, so a second call does not record the same
            // inconsistencies again.
            ss.pendentes.clear();
            sqlite3_result_null(c);
        });
    add(db, s, "tavro_fis__zera_inconsistencia", 0,
        [](sqlite3_context* c, int, sqlite3_value**, Session& ss) {
            // Clears both places: those still waiting in memory and those already recorded.
            // Otherwise a later grava_inconsistencia would bring old ones back.
            ss.pendentes.clear();
            exec(ss.db, "DELETE FROM temp.\"TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO\"");
            sqlite3_result_null(c);
        });

    // Helpers of the stock-ledger triggers.
    add(db, s, "tavro__erro", 2, [](sqlite3_context*, int, sqlite3_value** v, Session&) {
        throw SuiteError(text(v[0]) + ": " + text(v[1]));
    });
    // NULL becomes an empty text, because a NULL joined with || would turn a trigger's whole
    // message into NULL.
    add(db, s, "tavro__numero", 1, [](sqlite3_context* c, int, sqlite3_value** v, Session&) {
        resultText(c, isNull(v[0]) ? std::string() : shortNumber(number(v[0])));
    });
    // Takes material, warehouse, balance and quantity, in that order. StockRefusal makes call()
    // set the separate error code, and the words must keep matching the first pattern of
    // mensagemErro(). For 10, 2, 1.5 and 4 the text ends "material 10, almoxarifado 2, saldo 1.5,
    // quantidade 4".
    add(db, s, "tavro_mat__erro_estoque", 4,
        [](sqlite3_context*, int, sqlite3_value** v, Session&) {
            throw StockRefusal("TAVRO-20001: ESTOQUE_INSUFICIENTE: material " +
                               shortNumber(number(v[0])) + ", almoxarifado " +
                               shortNumber(number(v[1])) + ", saldo " + shortNumber(number(v[2])) +
                               ", quantidade " + shortNumber(number(v[3])));
        });
    // Gives only the account. NULL means there is none, and tavro_fis__falha_ctb_online works out
    // the reason from the same company and empenho.
    add(db, s, "tavro_fis__conta_contabilizacao", 2,
        [](sqlite3_context* c, int, sqlite3_value** v, Session& ss) {
            auto conta = contaContabilizacao(ss.statements, number(v[0]), v[1]).conta;
            if (conta)
                resultNumber(c, *conta);
            else
                sqlite3_result_null(c);
        });
    // Reports a posting that could not be made and always raises an error. The year and number
    // arguments form the document, so 2024 and 17 give "2024/17". The reason is worked out again
    // from company and empenho, so it should be called only when no account was found; otherwise
    // the reason would be empty.
    add(db, s, "tavro_fis__falha_ctb_online", 6,
        [](sqlite3_context*, int, sqlite3_value** v, Session& ss) {
            const double empresa = number(v[0]);
            const std::string documento =
                shortNumber(number(v[2])) + "/" + shortNumber(number(v[3]));
            const std::string motivo = "Material " + shortNumber(number(v[4])) + ": " +
                                       contaContabilizacao(ss.statements, empresa, v[5]).motivo;
            // Must come before the throw. The error undoes the statement's database changes, but
            // this list is in memory and survives for tavro_fis__grava_inconsistencia to write out
            // afterwards.
            ss.pendentes.push_back({empresa, text(v[1]), number(v[3]), "REQ", documento, motivo});
            throw SuiteError("TAVRO-20100: CTB_ONLINE - contabilização on-line da requisição " +
                             documento + " não realizada: " + motivo);
        });
}

} // namespace suite
