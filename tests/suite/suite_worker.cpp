// A second process for the concurrency tests: waits until a start file appears, then draws
// sequence values or issues material, and prints what happened.
//
//   suite_worker nextval CONNECTION START COUNT
//   suite_worker issue CONNECTION START NUMERO MATERIAL ALMOXARIFADO QUANTIDADE
//   suite_worker write-now CONNECTION STATEMENT
//
// write-now runs one statement at once, without waiting for a lock another session holds
// (no busy wait on SQLite, a lock time-out of a millisecond on PostgreSQL), and prints "OK" or
// "ERRO" with the error: it tells whether anyone holds the database's locks at that moment.
//
// CONNECTION is a connection string as db::Connection::open reads it (a SQLite file or a
// PostgreSQL database), with the user the worker acts for.

#include "suite/Suite.h"

#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SqliteConnection.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const std::string command = argv[1];
    suite::install();
    auto c = db::Connection::open(QString::fromLocal8Bit(argv[2]));
    if (command == "write-now") {
        try {
            if (auto* sqlite = dynamic_cast<db::SqliteConnection*>(c.get()))
                sqlite->setBusyTimeout(0);
            if (auto* pg = dynamic_cast<db::PgConnection*>(c.get()))
                pg->executeNative("SET lock_timeout = '1ms'");
            c->execute(QString::fromLocal8Bit(argv[3]));
            std::cout << "OK\n";
        } catch (const std::exception& e) {
            std::cout << "ERRO " << e.what() << "\n";
        }
        return 0;
    }
    while (!QFile::exists(QString::fromLocal8Bit(argv[3])))
        QThread::usleep(200);
    if (command == "nextval" && argc == 5) {
        const int count = std::stoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            auto cursor = c->query(QStringLiteral(
                "SELECT TAVRO_MAT.SQ_NUMERO_REQUISICAO.NEXTVAL SEQUENCIAL FROM DUAL"));
            std::vector<QVariant> row;
            if (!cursor->fetch(row))
                return 1;
            std::cout << row[0].toLongLong() << "\n";
        }
        return 0;
    }
    if (command == "issue" && argc == 8) {
        try {
            c->begin();
            c->execute(
                QStringLiteral("insert into TAVRO_MAT.ITEM_REQUISICAO (ANO_REQUISICAO, "
                               "NUMERO_REQUISICAO, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                               "QUANTIDADE_RETIRADA, DATA_ATENDIMENTO) values (:ANO, :NUMERO, "
                               ":MATERIAL, :ALMOX, :QTD, SYSDATE)"),
                {{QStringLiteral("ANO"), db::DataType::Float, QDate::currentDate().year()},
                 {QStringLiteral("NUMERO"), db::DataType::Float, std::stod(argv[4])},
                 {QStringLiteral("MATERIAL"), db::DataType::Float, std::stod(argv[5])},
                 {QStringLiteral("ALMOX"), db::DataType::Float, std::stod(argv[6])},
                 {QStringLiteral("QTD"), db::DataType::Float, std::stod(argv[7])}});
            c->commit();
            std::cout << "OK\n";
        } catch (const std::exception& e) {
            if (c->inTransaction())
                c->rollback();
            std::cout << "ERRO " << e.what() << "\n";
        }
        return 0;
    }
    return 2;
}
