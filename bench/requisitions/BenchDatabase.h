#pragma once
// What the requisition benchmarks share: a suite database file with the demo story and the
// rows a benchmark adds to it with SQL (recursive CTEs, so that the sizes are cheap to
// build), the module loaded on it, and the process's memory figures.

#include "module/ModuleLifetime.h"
#include "platform/db/Connection.h"
#include "platform/db/SqliteConnection.h"
#include "suite/Demo.h"
#include "suite/Suite.h"

#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace bench {

inline QTemporaryDir& pasta() {
    static QTemporaryDir dir;
    return dir;
}

// A line of /proc/self/status in kB: "VmRSS" (resident now) or "VmHWM" (its peak).
inline long statusKb(const char* chave) {
    std::ifstream status("/proc/self/status");
    const std::string prefixo = std::string(chave) + ':';
    std::string linha;
    while (std::getline(status, linha))
        if (linha.rfind(prefixo, 0) == 0)
            return std::stol(linha.substr(prefixo.size()));
    return 0;
}

// Starts the process's peak resident memory (VmHWM) again from what it holds now.
inline void zeraPico() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline void executa(sqlite3* h, const QString& sql) {
    char* erro = nullptr;
    if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const QString texto = QString::fromUtf8(erro ? erro : "unknown error");
        sqlite3_free(erro);
        throw std::runtime_error((texto + u'\n' + sql).toStdString());
    }
}

inline long long escalar(sqlite3* h, const char* sql) {
    sqlite3_stmt* st = nullptr;
    long long valor = 0;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        valor = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return valor;
}

// A new suite database file `nome` with the demo story, opened as ALMOX1; `gera` adds the
// benchmark's rows in one transaction, without syncing to disk.
template <class Gera> std::unique_ptr<db::Connection> abreBanco(const QString& nome, Gera&& gera) {
    suite::install();
    const QString arquivo = pasta().filePath(nome + QStringLiteral(".db"));
    auto c =
        db::Connection::open(QStringLiteral("sqlite:") + arquivo + QStringLiteral("?user=ALMOX1"));
    sqlite3* h = dynamic_cast<db::SqliteConnection&>(*c).handle();
    suite::createDatabase(h);
    suite::loadDemo(h, QDate::currentDate());
    executa(h, QStringLiteral("PRAGMA synchronous = OFF; BEGIN IMMEDIATE"));
    gera(h);
    executa(h, QStringLiteral("COMMIT; PRAGMA synchronous = FULL"));
    return c;
}

// `quantos` materials numbered from `primeiro`, like the demo's material 1001, each with a
// stock record in warehouse 1.
inline void geraMateriais(sqlite3* h, long long primeiro, long long quantos) {
    executa(h,
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1)"
                " INSERT INTO \"TAVRO_MAT.MATERIAL\" (CODIGO_MATERIAL, NOME, TIPO_MATERIAL,"
                " CODIGO_UNIDADE_MEDIDA, CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_IDENTIFICACAO,"
                " ESTOQUE_MINIMO, ESTOQUE_MAXIMO, XYZ, PERIODO_UTILIZACAO)"
                " SELECT %2 + i, printf('PARAFUSO SEXTAVADO M%d x %d ZINCADO', 6 + i % 14,"
                " 20 + i % 80), M.TIPO_MATERIAL, M.CODIGO_UNIDADE_MEDIDA, M.CODIGO_FAMILIA,"
                " M.CODIGO_GRUPO, M.CODIGO_IDENTIFICACAO, M.ESTOQUE_MINIMO, M.ESTOQUE_MAXIMO,"
                " M.XYZ, M.PERIODO_UTILIZACAO FROM n, \"TAVRO_MAT.MATERIAL\" M"
                " WHERE M.CODIGO_MATERIAL = 1001;"
                " INSERT INTO \"TAVRO_MAT.ESTOQUE\" (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO,"
                " QUANTIDADE) SELECT CODIGO_MATERIAL, 1, 1000000 FROM \"TAVRO_MAT.MATERIAL\""
                " WHERE CODIGO_MATERIAL >= %2")
                .arg(quantos)
                .arg(primeiro));
}

// `quantos` manual requisitions of company 1 numbered from `numero` in the demo's latest
// year, copies of the demo's first manual one; `atendida`: their served flag.
inline void geraRequisicoes(sqlite3* h, long long numero, long long quantos, int atendida) {
    executa(h,
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1)"
                " INSERT INTO \"TAVRO_MAT.REQUISICAO\" (ANO_REQUISICAO, NUMERO_REQUISICAO, DATA,"
                " AUTORIZANTE, SOLICITANTE, ATENDIDA, DOCUMENTO, TIPO_REQUISICAO, USO_INTERNO,"
                " CODIGO_FUNCIONARIO, OBSERVACOES, CODIGO_TIPO_MOVIMENTACAO, DATA_ALTERACAO,"
                " USUARIO_ALTERACAO, CODIGO_EMPRESA, AUTOMATICO, SITUACAO)"
                " SELECT (SELECT MAX(ANO_REQUISICAO) FROM \"TAVRO_MAT.REQUISICAO\"), %2 + i,"
                " R.DATA, R.AUTORIZANTE, R.SOLICITANTE, %3, 'DOC-' || (i % 9000),"
                " R.TIPO_REQUISICAO, 'MANUAL', R.CODIGO_FUNCIONARIO,"
                " printf('REPOSIÇÃO DO ESTOQUE DA LINHA %d', i % 40), R.CODIGO_TIPO_MOVIMENTACAO,"
                " R.DATA_ALTERACAO, R.USUARIO_ALTERACAO, 1, 0, R.SITUACAO"
                " FROM n, (SELECT * FROM \"TAVRO_MAT.REQUISICAO\" WHERE CODIGO_EMPRESA = 1"
                " AND USO_INTERNO = 'MANUAL' AND AUTOMATICO = 0"
                " ORDER BY ANO_REQUISICAO, NUMERO_REQUISICAO LIMIT 1) R")
                .arg(quantos)
                .arg(numero)
                .arg(atendida));
}

// `itens` items on requisition `numero` of the latest year, one per material numbered from
// `primeiro`, in warehouse 1, with the cost object and commitment of a demo item.
inline void geraItens(sqlite3* h, long long numero, long long primeiro, long long itens) {
    executa(h,
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1)"
                " INSERT INTO \"TAVRO_MAT.ITEM_REQUISICAO\" (ANO_REQUISICAO, NUMERO_REQUISICAO,"
                " CODIGO_MATERIAL, CODIGO_OBJETO_CUSTO, CODIGO_ALMOXARIFADO,"
                " QUANTIDADE_REQUISITADA, QUANTIDADE_APROVADA, QUANTIDADE_RETIRADA,"
                " QUANTIDADE_DIGITADA_RET, CODIGO_UNIDADE_DIGITADA_RET, DATA_ATENDIMENTO, ORIGEM,"
                " CODIGO_EMPENHO, VALOR_UNITARIO, REQUISICAO_VALOR)"
                " SELECT (SELECT MAX(ANO_REQUISICAO) FROM \"TAVRO_MAT.REQUISICAO\"), %2, %3 + i,"
                " I.CODIGO_OBJETO_CUSTO, 1, 1 + i % 250, 1 + i % 250, 1 + i % 250, 1 + i % 250,"
                " 'UN', I.DATA_ATENDIMENTO, 'MANUAL', I.CODIGO_EMPENHO, 3.75 + i % 17,"
                " (1 + i % 250) * (3.75 + i % 17)"
                " FROM n, (SELECT * FROM \"TAVRO_MAT.ITEM_REQUISICAO\""
                " WHERE CODIGO_OBJETO_CUSTO IS NOT NULL LIMIT 1) I")
                .arg(itens)
                .arg(numero)
                .arg(primeiro));
}

// The module loaded on `c`, as the host does it.
inline void sincroniza(db::Connection& c) {
    static db::Connection* atual = nullptr;
    if (module::state() == module::State::NotLoaded)
        module::load();
    if (atual != &c) {
        module::dbSync(&c);
        atual = &c;
    }
    QApplication::processEvents();
}

} // namespace bench
