// One storekeeper of the many-storekeepers test, in a process of its own with its own
// connection: once a start file appears it issues requisitions of a few materials at random,
// one transaction per header and per item as the requisition editor saves them (every third
// requisition typed unserved and then served in one transaction, which issues its items
// together), and prints a line per step:
//
//   REQ NUMERO                      a served header saved with the sequence's number
//   OK NUMERO MATERIAL QUANTIDADE   an item issued
//   RECUSA MESSAGE                  an item refused, with the message the storekeeper sees
//   ERRO TEXT                       anything else (a raw server error reaching the user)
//
//   storekeeper_worker CONNECTION START SEED REQUISITIONS MATERIAL:ALMOXARIFADO...
//
// The stock check and its message are the item save rules' own (the statement and the text
// of the requisition editor); a refusal of the server's stock guard between the check and the
// write is answered as the editor answers it, with the message of the check.

#include "requisitions/U_Requisicao_Material_Novo_Detalhe.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "suite/Suite.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Detalhe = TF_Requisicao_Material_Novo_Detalhe;

struct Stock {
    double material;
    double almoxarifado;
};

db::BoundParam number(const char* name, double v) {
    return {QString::fromLatin1(name), db::DataType::Float, v};
}

// The stock message for `material` in `almoxarifado` as the item save rules build it.
QString stockMessage(double ano, double numero, double material, double almoxarifado) {
    db::Query q;
    q.sql().setLines(Detalhe::sqlRegraEstoque());
    q.paramByName(QStringLiteral("material")).setAsFloat(material);
    q.paramByName(QStringLiteral("almoxarifado")).setAsFloat(almoxarifado);
    q.paramByName(QStringLiteral("ano_requisicao")).setAsFloat(ano);
    q.paramByName(QStringLiteral("numero_requisicao")).setAsFloat(numero);
    q.open();
    return Detalhe::mensagemEstoqueInsuficiente(q);
}

// Whether the item save rules' check lets `quantidade` go.
bool checkPasses(double ano, double numero, double material, double almoxarifado,
                 double quantidade) {
    db::Query q;
    q.sql().setLines(Detalhe::sqlRegraEstoque());
    q.paramByName(QStringLiteral("material")).setAsFloat(material);
    q.paramByName(QStringLiteral("almoxarifado")).setAsFloat(almoxarifado);
    q.paramByName(QStringLiteral("ano_requisicao")).setAsFloat(ano);
    q.paramByName(QStringLiteral("numero_requisicao")).setAsFloat(numero);
    q.open();
    return quantidade <= q.fieldByName(QStringLiteral("ESTOQUE_DISPONIVEL")).asFloat() ||
           q.fieldByName(QStringLiteral("PERMITE_ESTOQUE_NEGATIVO")).asFloat() != 0;
}

void say(const std::string& line) {
    std::cout << line << std::endl;
}

void insertItem(db::Connection& c, double ano, double numero, const Stock& s, double quantidade) {
    c.execute(QStringLiteral("INSERT INTO TAVRO_MAT.ITEM_REQUISICAO (ANO_REQUISICAO, "
                             "NUMERO_REQUISICAO, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                             "QUANTIDADE_REQUISITADA, QUANTIDADE_APROVADA, QUANTIDADE_RETIRADA, "
                             "QUANTIDADE_DIGITADA_RET, DATA_ATENDIMENTO, ORIGEM) VALUES (:ANO, "
                             ":NUMERO, :MATERIAL, :ALMOX, :QTD, :QTD, :QTD, :QTD, SYSDATE, "
                             "'MANUAL')"),
              {number("ANO", ano), number("NUMERO", numero), number("MATERIAL", s.material),
               number("ALMOX", s.almoxarifado), number("QTD", quantidade)});
}

void issued(double numero, const Stock& s, double quantidade) {
    say("OK " + std::to_string(static_cast<long long>(numero)) + " " +
        std::to_string(static_cast<long long>(s.material)) + " " +
        std::to_string(static_cast<long long>(quantidade)));
}

// A write the server refused: its stock guard is answered as the requisition editor answers
// it, with the stock check's message for the material and warehouse it names; anything else
// is what would reach the storekeeper raw.
void refused(const std::exception& e, double ano, double numero) {
    static const QRegularExpression guard(QStringLiteral(
        "ESTOQUE_INSUFICIENTE: material (\\S+), almoxarifado (\\S+), saldo \\S+, quantidade"));
    const QRegularExpressionMatch m = guard.match(QString::fromUtf8(e.what()));
    if (!m.hasMatch()) {
        say(std::string("ERRO ") + e.what());
        return;
    }
    say("RECUSA " + stockMessage(ano, numero, m.captured(1).toDouble(), m.captured(2).toDouble())
                        .toStdString());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 6)
        return 2;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    suite::install();
    auto connection = db::Connection::open(QString::fromLocal8Bit(argv[1]));
    db::Database database;
    database.adopt(connection.get());
    db::Connection& c = *connection;

    std::mt19937 random(static_cast<unsigned>(std::stoul(argv[3])));
    const int requisitions = std::stoi(argv[4]);
    std::vector<Stock> stock;
    for (int i = 5; i < argc; ++i) {
        const QStringList parts = QString::fromLatin1(argv[i]).split(QLatin1Char(':'));
        if (parts.size() != 2)
            return 2;
        stock.push_back({parts[0].toDouble(), parts[1].toDouble()});
    }
    while (!QFile::exists(QString::fromLocal8Bit(argv[2])))
        QThread::usleep(200);

    const double ano = QDate::currentDate().year();
    for (int r = 0; r < requisitions; ++r) {
        // One to three items of different materials, one to three units each, in random order.
        std::vector<Stock> pick = stock;
        std::shuffle(pick.begin(), pick.end(), random);
        pick.resize(1 + random() % std::min<std::size_t>(3, pick.size()));
        std::vector<double> quantidades;
        for (std::size_t i = 0; i < pick.size(); ++i)
            quantidades.push_back(1 + random() % 3);
        // Every third requisition is one typed earlier and served now: its items are issued
        // together when the header becomes served.
        const bool servidaDepois = r % 3 == 2;

        // The header: its number drawn from the sequence, saved in a transaction.
        double numero = 0;
        try {
            std::vector<QVariant> row;
            auto cursor = c.query(QStringLiteral(
                "SELECT TAVRO_MAT.SQ_NUMERO_REQUISICAO.NEXTVAL SEQUENCIAL FROM DUAL"));
            if (!cursor->fetch(row))
                throw std::runtime_error("the sequence gave no number");
            numero = row[0].toDouble();
            database.startTransaction();
            c.execute(QStringLiteral("INSERT INTO TAVRO_MAT.REQUISICAO (ANO_REQUISICAO, "
                                     "NUMERO_REQUISICAO, DATA, ATENDIDA, USO_INTERNO, "
                                     "CODIGO_TIPO_MOVIMENTACAO, CODIGO_EMPRESA, AUTOMATICO) VALUES "
                                     "(:ANO, :NUMERO, SYSDATE, :ATENDIDA, 'MANUAL', 10, 1, 0)"),
                      {number("ANO", ano), number("NUMERO", numero),
                       number("ATENDIDA", servidaDepois ? 0 : 1)});
            if (servidaDepois)
                for (std::size_t i = 0; i < pick.size(); ++i)
                    insertItem(c, ano, numero, pick[i], quantidades[i]);
            database.commit();
            say("REQ " + std::to_string(static_cast<long long>(numero)));
        } catch (const std::exception& e) {
            if (database.inTransaction())
                database.rollback();
            say(std::string("ERRO ") + e.what());
            continue;
        }

        if (servidaDepois) {
            try {
                database.startTransaction();
                c.execute(QStringLiteral("UPDATE TAVRO_MAT.REQUISICAO SET ATENDIDA = 1 WHERE "
                                         "ANO_REQUISICAO = :ANO AND NUMERO_REQUISICAO = :NUMERO"),
                          {number("ANO", ano), number("NUMERO", numero)});
                database.commit();
                for (std::size_t i = 0; i < pick.size(); ++i)
                    issued(numero, pick[i], quantidades[i]);
            } catch (const std::exception& e) {
                if (database.inTransaction())
                    database.rollback();
                refused(e, ano, numero);
            }
            continue;
        }

        // Each item saved in a transaction of its own after the save rules' stock check.
        for (std::size_t i = 0; i < pick.size(); ++i) {
            const Stock& s = pick[i];
            try {
                if (!checkPasses(ano, numero, s.material, s.almoxarifado, quantidades[i])) {
                    say("RECUSA " +
                        stockMessage(ano, numero, s.material, s.almoxarifado).toStdString());
                    continue;
                }
                database.startTransaction();
                insertItem(c, ano, numero, s, quantidades[i]);
                database.commit();
                issued(numero, s, quantidades[i]);
            } catch (const std::exception& e) {
                if (database.inTransaction())
                    database.rollback();
                refused(e, ano, numero);
            }
        }
    }
    return 0;
}
