#pragma once
// A PostgreSQL server for benchmarks (TAVRO_TEST_PG, as the tests take it): databases of
// their own made on it and dropped when the process ends.

#include <libpq-fe.h>

#include <QString>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

inline QString servidor() {
    const char* s = std::getenv("TAVRO_TEST_PG");
    return s ? QString::fromUtf8(s) : QString();
}

// Runs one statement on the server's maintenance connection (databases are made there).
inline void administra(const std::string& sql) {
    PGconn* conn = PQconnectdb(servidor().toUtf8().constData());
    PGresult* r = PQexec(conn, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string erro = ok ? std::string() : PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(conn);
    if (!ok)
        throw std::runtime_error(erro);
}

// A new empty database on the server, dropped at the end of the process; its connection
// string (the server's, naming it).
inline QString novoBanco(const std::string& nome) {
    administra("DROP DATABASE IF EXISTS " + nome + " WITH (FORCE)");
    administra("CREATE DATABASE " + nome);
    static std::vector<std::string> feitos;
    feitos.push_back(nome);
    static const bool limpa = [] {
        std::atexit([] {
            for (const auto& n : feitos)
                administra("DROP DATABASE IF EXISTS " + n + " WITH (FORCE)");
        });
        return true;
    }();
    (void)limpa;
    const QString s = servidor();
    const qsizetype q = s.indexOf(QLatin1Char('?'));
    const QString base = s.left(q);
    return base.left(base.lastIndexOf(QLatin1Char('/')) + 1) + QString::fromStdString(nome) +
           s.mid(q);
}

} // namespace bench
