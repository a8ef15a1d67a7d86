#include "tests/sql/PgSqlFixture.h"

#include "platform/sql/PgFunctions.h"

#include <libpq-fe.h>

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace sqltest {

namespace {

// Type identifiers of the server's built-in types.
constexpr Oid kNumeric = 1700;
constexpr Oid kFloat8 = 701;
constexpr Oid kFloat4 = 700;
constexpr Oid kInt8 = 20;
constexpr Oid kInt4 = 23;
constexpr Oid kInt2 = 21;
constexpr Oid kTimestamp = 1114;
constexpr Oid kText = 25;

// Doubles embedded quotes, so a"b becomes "a""b". Quoting also keeps upper case and makes a dotted
// name such as TAVRO_FIS.EMPRESA a single identifier.
std::string quote(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string cell(const PGresult* r, int row, int col) {
    // Must come first: PQgetvalue returns an empty string for NULL, which could not be told from
    // an empty text.
    if (PQgetisnull(r, row, col))
        return "~";
    const std::string text = PQgetvalue(r, row, col);
    switch (PQftype(r, col)) {
    case kNumeric:
    case kFloat8:
    case kFloat4:
    case kInt8:
    case kInt4:
    case kInt2: {
        char buf[64];
        // Going through a double drops the scale that numeric keeps, so 12.50 is written as 12.5.
        std::snprintf(buf, sizeof buf, "%.15g", std::stod(text));
        return buf;
    }
    case kTimestamp:
        // Keeps "YYYY-MM-DD HH:MM:SS" and cuts any fraction. This relies on the ISO DateStyle set
        // in the constructor.
        return text.substr(0, 19);
    default:
        return text;
    }
}

} // namespace

PgSqlFixture::PgSqlFixture(const std::vector<Table>& tables)
    : catalogue_(std::make_shared<sql::Catalogue>()) {
    conn_ = PQconnectdb(pgTestServer().c_str());
    if (PQstatus(conn_) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect: ") + PQerrorMessage(conn_));
    // By default libpq prints notices to stderr; the empty processor keeps those of setup and
    // cleanup out of the test output.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    static int counter = 0;
    // The process id separates test programs running at once, and the counter separates fixtures
    // within one: the second fixture of process 4711 gets SQL4711_2.
    schema_ = "SQL" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    // Process ids are reused, so a schema left behind under the same name is dropped before the
    // new one is created.
    exec("SET DateStyle = ISO, YMD; DROP SCHEMA IF EXISTS " + quote(schema_) +
         " CASCADE; CREATE SCHEMA " + quote(schema_));
    exec(sql::pgSessionFunctionsSql());
    for (const Table& t : tables) {
        // The whole "SCHEMA.NAME" becomes one table name inside the fixture's schema, so no
        // further schemas are needed.
        const std::string engine = quote(schema_) + "." + quote(t.name);
        std::string ddl = "CREATE TABLE " + engine + " (";
        std::string insert = "INSERT INTO " + engine + " VALUES (";
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            const auto& [name, type] = t.columns[i];
            // Types not listed become text. An Oracle DATE carries a time to the second, hence
            // timestamp(0) and not date.
            const std::string pgType = type == "NUMBER" ? "numeric"
                                       : type == "DATE" ? "timestamp(0)"
                                       : type == "BLOB" ? "bytea"
                                                        : "text";
            ddl += (i ? ", " : "") + quote(name) + " " + pgType;
            // Three columns give "$1, $2, $3"; the closing parenthesis is added when the rows are
            // sent. Each row therefore needs one value per column.
            insert += (i ? ", $" : "$") + std::to_string(i + 1);
            // The catalogue records the Oracle type, while the table itself is created with
            // pgType.
            catalogue_->columns[t.name][name] = type;
        }
        exec(ddl + ")");
        catalogue_->tables[t.name] = engine;
        for (const auto& row : t.rows) {
            // Sized in full beforehand, because values points into these strings until
            // PQexecParams has returned.
            std::vector<std::string> texts(row.size());
            std::vector<const char*> values(row.size());
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (const double* d = std::get_if<double>(&row[i])) {
                    char buf[64];
                    // Seventeen significant digits bring a double back unchanged.
                    std::snprintf(buf, sizeof buf, "%.17g", *d);
                    texts[i] = buf;
                } else if (const std::string* s = std::get_if<std::string>(&row[i])) {
                    texts[i] = *s;
                }
                // A null pointer sends NULL. An empty text stays an empty text here, whereas run
                // sends it as NULL.
                values[i] =
                    std::holds_alternative<std::monostate>(row[i]) ? nullptr : texts[i].c_str();
            }
            PGresult* r = PQexecParams(conn_, (insert + ")").c_str(), static_cast<int>(row.size()),
                                       nullptr, values.data(), nullptr, nullptr, 0);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            // Copied because PQclear frees the message along with the result.
            const std::string message = PQresultErrorMessage(r);
            PQclear(r);
            if (!ok)
                throw std::runtime_error("fixture row for " + t.name + ": " + message);
        }
    }
    // Session values and routines with the fixed answers of the SQLite fixture.
    catalogue_->routines["SYSDATE"][0] =
        function("fx_sysdate", "", "timestamp", "SELECT TIMESTAMP '2024-03-05 14:30:15'");
    catalogue_->routines["USER"][0] = function("fx_user", "", "text", "SELECT 'ALMOX'::text");
    exec("CREATE SEQUENCE " + quote(schema_) + ".fx_sequence START 101");
    catalogue_->nextvalFunction = quote(schema_) + ".fx_nextval";
    // Nextval takes the sequence name as text and raises an error for any but this one, so a wrong
    // name fails when the statement runs. The first number drawn is 101.
    exec("CREATE FUNCTION " + catalogue_->nextvalFunction +
         "(seq text) RETURNS bigint LANGUAGE plpgsql AS $fx$ BEGIN IF seq <> "
         "'TAVRO_MAT.SQ_NUMERO_REQUISICAO' THEN RAISE EXCEPTION 'no such sequence'; END IF; "
         "RETURN nextval('" +
         quote(schema_) + ".fx_sequence'); END $fx$");
    catalogue_->sequences["TAVRO_MAT.SQ_NUMERO_REQUISICAO"] = "TAVRO_MAT.SQ_NUMERO_REQUISICAO";
    exec("CREATE TABLE " + quote(schema_) + ".fx_roles (n serial, call text)");
    // A SQL function returns the result of its last statement, so the insert that logs the call is
    // followed by a typed NULL.
    catalogue_->routines["TAVRO.SET_ROLE"][2] =
        function("fx_set_role", "r text, p text", "text",
                 "INSERT INTO " + quote(schema_) +
                     ".fx_roles (call) VALUES (r || '/' || p); "
                     "SELECT NULL::text");
    exec("CREATE TABLE " + quote(schema_) + ".fx_state (empresa numeric); INSERT INTO " +
         quote(schema_) + ".fx_state VALUES (1)");
    // The middle argument is a date bound as text in one statement, a number in another.
    function("fx_custo3", "a numeric, b numeric, c numeric", "numeric", "SELECT a * 100 + c");
    // Both three-argument versions share one engine name, and the server picks between them by
    // argument type. The formulas reveal which version ran and in what argument order: 2 and 5
    // give 25, while 2, anything, 5 gives 205.
    catalogue_->routines["TAVRO_MAT.CUSTO_MEDIO"] = {
        {2, function("fx_custo2", "a numeric, b numeric", "numeric", "SELECT a * 10 + b")},
        {3,
         function("fx_custo3", "a numeric, b text, c numeric", "numeric", "SELECT a * 100 + c")}};
    // Answers 1 whatever SET_EMPRESA has stored in fx_state.
    catalogue_->routines["TAVRO.PKG_TAVRO.GET_EMPRESA"][0] =
        function("fx_get_empresa", "", "numeric", "SELECT 1::numeric");
    catalogue_->routines["TAVRO.PKG_TAVRO.GET_NO_INSERT"][0] =
        function("fx_get_no_insert", "", "numeric", "SELECT NULL::numeric");
    catalogue_->routines["TAVRO.PKG_TAVRO.SET_EMPRESA"][1] =
        function("fx_set_empresa", "e numeric", "text",
                 "UPDATE " + quote(schema_) + ".fx_state SET empresa = e; SELECT NULL::text");
    catalogue_->routines["TAVRO_FRO.DESCRICAO_EQUIPAMENTO"][1] = function(
        "fx_descricao_equipamento", "e numeric", "text", "SELECT 'EQUIP ' || trunc(e)::text");
    // Company 3 is the one refused; a NULL company also gives 0, because the comparison is then
    // not true.
    catalogue_->routines["TAVRO.PERMISSAO_EMPRESA"][1] =
        function("fx_permissao_empresa", "e numeric", "numeric",
                 "SELECT CASE WHEN e <> 3 THEN 1 ELSE 0 END");
    catalogue_->searchPath = {"TAVRO",     "TAVRO_MAT", "TAVRO_FIS", "TAVRO_GER", "TAVRO_RH",
                              "TAVRO_FRO", "TAVRO_MAN", "TAVRO_PCP", "TAVRO_VEN"};
}

PgSqlFixture::~PgSqlFixture() {
    if (conn_ != nullptr) {
        // The result is freed without a check, so a failed drop does not throw from the
        // destructor.
        PQclear(PQexec(conn_, ("DROP SCHEMA IF EXISTS " + quote(schema_) + " CASCADE").c_str()));
        PQfinish(conn_);
    }
}

// The text may hold several statements separated by semicolons. PQexec stops at the first failure
// and returns that result, so one status check covers them all.
void PgSqlFixture::exec(const std::string& text) {
    PGresult* r = PQexec(conn_, text.c_str());
    const ExecStatusType status = PQresultStatus(r);
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(message + " in: " + text);
}

std::string PgSqlFixture::function(const std::string& name, const std::string& args,
                                   const std::string& returns, const std::string& body) {
    const std::string engine = quote(schema_) + "." + name;
    // VOLATILE is required by the bodies that insert or update. The $fx$ quoting lets a body
    // contain single quotes as they are, but not $fx$ itself.
    exec("CREATE FUNCTION " + engine + "(" + args + ") RETURNS " + returns +
         " LANGUAGE sql VOLATILE AS $fx$ " + body + " $fx$");
    return engine;
}

std::vector<std::string> PgSqlFixture::roleCalls() {
    // The serial column n gives the order in which the calls were logged; without it the row order
    // would be undefined.
    PGresult* r =
        PQexec(conn_, ("SELECT call FROM " + quote(schema_) + ".fx_roles ORDER BY n").c_str());
    std::vector<std::string> out;
    for (int i = 0; i < PQntuples(r); ++i)
        out.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    return out;
}

std::shared_ptr<const sql::Translation> PgSqlFixture::translate(const std::string& statement) {
    if (!translator_)
        translator_ = std::make_unique<sql::Translator>(sql::Dialect::PostgreSQL, catalogue_);
    return translator_->translate(statement);
}

std::vector<std::string> PgSqlFixture::run(const std::string& statement,
                                           const std::map<std::string, Value>& binds) {
    auto translation = translate(statement);
    std::vector<std::string> rows;
    for (const sql::EngineStatement& es : translation->statements) {
        // Cleared for each statement, so the caller gets the rows and column names of the last one
        // only.
        rows.clear();
        lastColumns_.clear();
        std::vector<std::string> texts(es.parameters.size());
        std::vector<const char*> values(es.parameters.size());
        std::vector<Oid> types(es.parameters.size(), 0);
        for (std::size_t i = 0; i < es.parameters.size(); ++i) {
            const std::string& name = es.parameters[i];
            // Values supplied by the translation take precedence over a caller's bind of the same
            // name.
            auto hidden = es.hiddenValues.find(name);
            Value v;
            if (hidden != es.hiddenValues.end()) {
                v = hidden->second;
            } else {
                auto found = binds.find(name);
                // A forgotten bind raises an error instead of silently becoming NULL; a NULL has
                // to be passed explicitly.
                if (found == binds.end())
                    throw std::runtime_error("no value for :" + name);
                v = found->second;
            }
            // Values travel untyped, as the driver sends them: the statement types them; where
            // it cannot (42P18), the values' own types do.
            if (const double* d = std::get_if<double>(&v)) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.17g", *d);
                texts[i] = buf;
                types[i] = kNumeric;
            } else if (const std::string* s = std::get_if<std::string>(&v)) {
                texts[i] = *s;
                types[i] = kText;
            }
            // Oracle treats an empty text as NULL, so it is sent as NULL here too.
            values[i] = std::holds_alternative<std::monostate>(v) || texts[i].empty()
                            ? nullptr
                            : texts[i].c_str();
        }
        PGresult* r = PQexecParams(conn_, es.text.c_str(), static_cast<int>(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0);
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        // The server reports this while analysing the statement, before running it, so sending it
        // again does not apply its effects twice. A NULL keeps type 0 and is still left for the
        // server to infer.
        if (state != nullptr && std::string(state) == "42P18") {
            PQclear(r);
            r = PQexecParams(conn_, es.text.c_str(), static_cast<int>(values.size()), types.data(),
                             values.data(), nullptr, nullptr, 0);
        }
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const std::string message = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(message + " in: " + es.text);
        }
        for (int c = 0; c < PQnfields(r); ++c)
            lastColumns_.emplace_back(PQfname(r, c));
        for (int i = 0; i < PQntuples(r); ++i) {
            std::string row;
            for (int c = 0; c < PQnfields(r); ++c) {
                if (c)
                    row += '|';
                row += cell(r, i, c);
            }
            rows.push_back(row);
        }
        // The string belongs to the result and must be read before PQclear. It is empty for
        // statements without a row count, which atoll turns into 0.
        const char* tuples = PQcmdTuples(r);
        // A count given by the translation overrides the server's. As with the rows, the last
        // statement's value remains.
        lastChanges_ = es.rowsAffected ? *es.rowsAffected : std::atoll(tuples);
        PQclear(r);
    }
    return rows;
}

} // namespace sqltest
