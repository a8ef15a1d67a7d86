// Writes to a shared database file the way a form saves: a transaction that reads a counter,
// increments it and adds a row, while a lazily read result of the same file stays open.
// Usage: db_concurrent_writer PATH WRITER_ID ITERATIONS. Exit status 0 when every
// transaction committed.

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/db/Catalogue.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PATH WRITER_ID ITERATIONS\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int writer = std::atoi(argv[2]);
    const int iterations = std::atoi(argv[3]);
    try {
        db::Database database;
        database.setParams({QStringLiteral("SERVER NAME=sqlite:") + path});
        database.afterConnect = [](db::Database& self) {
            dbtest::describeSchema(self.connection());
        };
        db::Query browse; // a grid's query: opened, one row read, left open
        browse.sql().add(QStringLiteral("select writer, seq from registro"));
        db::Query counter;
        counter.sql().add(QStringLiteral("select total from counter where id = 1"));
        db::Query bump;
        bump.sql().add(QStringLiteral("update counter set total = :total where id = 1"));
        db::Query log;
        log.sql().add(QStringLiteral("insert into registro (writer, seq) values (:writer, :seq)"));
        for (int i = 0; i < iterations; ++i) {
            browse.close();
            browse.open();
            database.startTransaction();
            counter.close();
            counter.open();
            const double value = counter.field(0).asFloat();
            counter.close();
            bump.paramByName(QStringLiteral("total")).setAsFloat(value + 1);
            bump.execSql();
            log.paramByName(QStringLiteral("writer")).setAsInteger(writer);
            log.paramByName(QStringLiteral("seq")).setAsInteger(i);
            log.execSql();
            database.commit();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "writer %d: %s\n", writer, e.what());
        return 1;
    }
    return 0;
}
