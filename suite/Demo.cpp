/*
 * Fills a database with a demonstration data set whose dates are all counted from one given day.
 * The bulk is SQL text with date placeholders, which is turned into plain SQL just before it runs;
 * the logos, a few hundred generated materials and the weekly issues are written through prepared
 * statements instead. Master data goes in first, then materials, then stock and its ledger, then
 * requisitions, because the later steps refer to the codes of the earlier ones. Everything happens
 * on the caller's connection inside one savepoint, so a failure at any point leaves none of it
 * behind.
 */
#include "suite/Demo.h"

#include "suite/Sqlite.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QString>

#include <vector>

namespace suite {

namespace {

// Writes dates relative to the demo's day: {D} is today at 08:00, {D-30} thirty days before,
// {DIA} today at midnight, {Y} the current year, {A-400} the year of the day 400 days before.
std::string dated(const char* sql, const QDate& today) {
    // The scripts carry accented names as UTF-8, so they are decoded as such here and come back as
    // UTF-8 from toStdString at the end. The four kinds of placeholder are replaced one after the
    // other on the decoded text.
    QString s = QString::fromUtf8(sql);
    // Group 1 holds the sign and the digits together and stays empty for a bare {D}. {DIA} does
    // not match, because only a signed number or the closing brace may follow the D. Being static,
    // the pattern is built once and reused for every script.
    static const QRegularExpression day(QStringLiteral("\\{D([+-]\\d+)?\\}"));
    QString out;
    // End of the previous match in s. Text is copied from here up to the next placeholder, so
    // whatever is not a placeholder passes through unchanged.
    qsizetype last = 0;
    auto it = day.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        out += s.mid(last, m.capturedStart() - last);
        // The captured sign is part of the number: "-30" gives -30 and "+5" gives 5, so addDays
        // moves back or forward accordingly. With today at 2024-03-10, {D-30} becomes '2024-02-09
        // 08:00:00'.
        const int offset = m.captured(1).isEmpty() ? 0 : m.captured(1).toInt();
        // The quotes belong to the replacement, so a script writes {D-30} bare where a value is
        // expected. Inside a quoted literal the placeholder would end that literal early.
        out += QLatin1Char('\'') + today.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")) +
               QStringLiteral(" 08:00:00'");
        last = m.capturedEnd();
    }
    // The tail after the last match. With no match at all, last is still 0 and the whole script is
    // copied.
    out += s.mid(last);
    // A fixed token without an offset, so a plain replace is enough. It also brings its own
    // quotes.
    out.replace(QStringLiteral("{DIA}"), QLatin1Char('\'') +
                                             today.toString(QStringLiteral("yyyy-MM-dd")) +
                                             QStringLiteral(" 00:00:00'"));
    // Only a minus sign is accepted, and it lies outside the group; the captured number is
    // therefore positive and gets negated when it is used. {A-0} is the year of today itself.
    static const QRegularExpression year(QStringLiteral("\\{A-(\\d+)\\}"));
    QString withYears;
    // The second pass reads out rather than s, so the copy position has to start again from zero.
    last = 0;
    auto years = year.globalMatch(out);
    while (years.hasNext()) {
        const auto m = years.next();
        withYears += out.mid(last, m.capturedStart() - last);
        // The year is that of the shifted day, not the current year less something, so that a
        // requisition keyed {A-5} and dated {D-5} always agree. With today at 2024-01-02, {A-5}
        // gives 2023 because the day is 2023-12-28, while {Y} gives 2024. It is written without
        // quotes, as a number.
        withYears += QString::number(today.addDays(-m.captured(1).toInt()).year());
        last = m.capturedEnd();
    }
    withYears += out.mid(last);
    out = withYears;
    // Bare digits as well, so this token may also stand inside a literal: 'OS 1/{Y}' becomes 'OS
    // 1/2024' for a day in 2024.
    out.replace(QStringLiteral("{Y}"), QString::number(today.year()));
    return out.toStdString();
}

// Draws a simple company logo and returns it as PNG bytes: a coloured square with the first two
// characters of the name in white, and the full name beside it in the same colour. It draws text
// with QPainter and QFont, so a QGuiApplication must exist before it is called.
QByteArray logo(const QString& sigla, const QColor& color) {
    QImage image(240, 80, QImage::Format_RGB32);
    // A new QImage of a given size holds uninitialised pixels, so the background has to be painted
    // before anything is drawn over it.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is encoded. Painting must be finished
        // by the time save reads the pixels.
        QPainter p(&image);
        p.fillRect(0, 0, 80, 80, color);
        p.setPen(Qt::white);
        QFont f(QStringLiteral("DejaVu Sans"), 28, QFont::Bold);
        p.setFont(f);
        // Two characters are what the 80 pixel square is laid out for: "VALE DO AÇO" shows as
        // "VA".
        p.drawText(QRect(0, 0, 80, 80), Qt::AlignCenter, sigla.left(2));
        p.setPen(color);
        f.setPointSize(18);
        // The painter keeps its own copy of the font, so the new size only takes effect once the
        // font is set again.
        p.setFont(f);
        // Starts 10 pixels right of the square and runs to the right edge of the image (90 + 150 =
        // 240).
        p.drawText(QRect(90, 0, 150, 80), Qt::AlignVCenter | Qt::AlignLeft, sigla);
    }
    QByteArray bytes;
    // The buffer writes straight into bytes and has to be open for writing before save. It is
    // declared after bytes and so is destroyed before it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file extension from which Qt could infer it.
    image.save(&buffer, "PNG");
    return bytes;
}

// Master data; the script holds date placeholders, so it must go through dated before it runs.
// Statement order matters: the statement starting WITH C reads FUNCIONARIO, and the ALMOX1 rights
// are selected from GRUPO. For group 1/1 and company 1 the employees' cost objects are 10, 11, 12,
// 13, 14 and 18; the first three are already listed with commitment 3101, so NOT EXISTS lets only
// 13, 14 and 18 in. DISTINCT is needed because several employees share a cost object. A new
// employee in the list gains these rows without further edits.
const char* const kCadastros = R"SQL(
INSERT INTO "TAVRO.CONFIG_TAVRO" (ID, PLANO_CONTAS_UNIFICADO, UTILIZA_FOLHA_PAGAMENTO,
    CONTABILIZACAO_ONLINE, NOME_PRODUTO) VALUES (1, 0, 0, 0, 'TAVRO ERP - Gestão Industrial');

INSERT INTO "TAVRO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, CIDADE, UF) VALUES
 (1, 'METALÚRGICA VALE DO AÇO LTDA', 'VALE DO AÇO', '17.245.318/0001-60', 'IPATINGA', 'MG'),
 (2, 'METALÚRGICA VALE DO AÇO LTDA - FILIAL CONTAGEM', 'VALE DO AÇO CONTAGEM', '17.245.318/0002-41', 'CONTAGEM', 'MG'),
 (3, 'TRANSPORTES SERRA AZUL S.A.', 'SERRA AZUL', '08.611.902/0001-07', 'BETIM', 'MG');
INSERT INTO "TAVRO_FIS.FILIAL" (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (1, 2);

INSERT INTO "TAVRO_MAT.UNIDADE_MEDIDA" (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES
 ('UN', 'UNIDADE'), ('PC', 'PEÇA'), ('CX', 'CAIXA'), ('PAR', 'PAR'), ('KG', 'QUILOGRAMA'),
 ('G', 'GRAMA'), ('L', 'LITRO'), ('ML', 'MILILITRO'), ('M', 'METRO'), ('RL', 'ROLO'),
 ('PCT', 'PACOTE'), ('BD', 'BALDE'), ('GL', 'GALÃO'), ('DZ', 'DÚZIA'), ('JG', 'JOGO');

INSERT INTO "TAVRO_MAT.IDENTIFICACAO" (CODIGO_IDENTIFICACAO, DESCRICAO) VALUES
 (1, 'MATERIAL DE CONSUMO'), (2, 'PEÇA DE REPOSIÇÃO'), (3, 'EPI'), (4, 'COMBUSTÍVEL');

-- Accounts: company 1 holds the chart its branch (company 2) also uses; company 3 has its own.
INSERT INTO "TAVRO_FIS.CONTA_CONTABIL" (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA,
    CLASSIFICACAO, DESCRICAO, CODIGO_CONTA_PAI, POSSUI_CENTRO_CUSTO) VALUES
 (100, 1, 3100, '3.1', 'DESPESAS OPERACIONAIS', NULL, 0),
 (101, 1, 3101, '3.1.01', 'MANUTENÇÃO DE MÁQUINAS E EQUIPAMENTOS', 100, 1),
 (102, 1, 3102, '3.1.02', 'MANUTENÇÃO ELÉTRICA', 100, 1),
 (103, 1, 3103, '3.1.03', 'EQUIPAMENTOS DE PROTEÇÃO INDIVIDUAL', 100, 1),
 (104, 1, 3104, '3.1.04', 'LUBRIFICANTES', 100, 1),
 (105, 1, 3105, '3.1.05', 'MATERIAL DE ESCRITÓRIO', 100, 0),
 (106, 1, 3106, '3.1.06', 'MATERIAL DE LIMPEZA', 100, 0),
 (300, 3, 3100, '3.1', 'DESPESAS OPERACIONAIS', NULL, 0),
 (307, 3, 3107, '3.1.07', 'MANUTENÇÃO DE FROTA', 300, 1),
 (308, 3, 3108, '3.1.08', 'COMBUSTÍVEIS', 300, 1);

INSERT INTO "TAVRO_GER.EMPENHO" (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO,
    CODIGO_CONTA_CONTABIL) VALUES
 (3100, 'DESPESAS OPERACIONAIS', 1, 1, 100),
 (3101, 'MANUTENÇÃO DE MÁQUINAS E EQUIPAMENTOS', 1, 1, 101),
 (3102, 'MANUTENÇÃO ELÉTRICA', 1, 1, 102),
 (3103, 'EQUIPAMENTOS DE PROTEÇÃO INDIVIDUAL', 1, 1, 103),
 (3104, 'LUBRIFICANTES', 1, 1, 104),
 (3105, 'MATERIAL DE ESCRITÓRIO', 1, 1, 105),
 (3106, 'MATERIAL DE LIMPEZA', 1, 1, NULL),
 (3107, 'MANUTENÇÃO DE FROTA', 1, 1, 307),
 (3108, 'COMBUSTÍVEIS', 1, 1, 308),
 (3109, 'CONSUMO GERAL (DESATIVADO)', 0, 1, NULL),
 (3900, 'INVESTIMENTOS EM MÁQUINAS', 1, 0, NULL);

INSERT INTO "TAVRO_GER.OBJETO_CUSTO" (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO, CODIGO_EMPRESA) VALUES
 (10, 'PRODUÇÃO - LINHA DE ESTAMPARIA', 1, 1),
 (11, 'PRODUÇÃO - USINAGEM', 1, 1),
 (12, 'MANUTENÇÃO INDUSTRIAL', 1, 1),
 (13, 'ALMOXARIFADO', 1, 1),
 (14, 'ADMINISTRATIVO', 1, 1),
 (15, 'FROTA - CAMINHÕES', 1, 3),
 (16, 'FROTA - UTILITÁRIOS', 1, 3),
 (17, 'PROJETO EXPANSÃO 2019 (ENCERRADO)', 0, 1),
 (18, 'SEGURANÇA DO TRABALHO', 1, 1),
 (19, 'PRODUÇÃO - FILIAL CONTAGEM', 1, 2);

-- Account 3101 takes one of several cost objects, 3102 exactly one, 3103 any; 3105 and 3106
-- take no cost centre at all.
INSERT INTO "TAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO" (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES
 (101, 10), (101, 11), (101, 12), (102, 12), (307, 15), (307, 16);

INSERT INTO "TAVRO_RH.FUNCIONARIO" (CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE, CODIGO_EMPRESA,
    USERNAME, CODIGO_OBJETO_CUSTO, PERMITE_ALTERAR_REQUISICAO, EXCLUIR_REQUISICAO) VALUES
 (1, 'JOÃO CARLOS PEREIRA', 1001, 1, 'ALMOX1', 13, 1, 1),
 (2, 'MARIA APARECIDA SOUZA', 1002, 1, 'ALMOX2', 13, 0, 0),
 (3, 'ANTÔNIO FERREIRA LIMA', 1003, 1, NULL, 12, 0, 0),
 (4, 'JOSÉ ROBERTO ALVES', 1004, 1, NULL, 12, 0, 0),
 (5, 'ANA PAULA RODRIGUES', 1005, 1, 'ANAPAULA', 14, 0, 0),
 (6, 'CARLOS EDUARDO SANTOS', 1006, 3, NULL, 15, 0, 0),
 (7, 'FRANCISCO DAS CHAGAS OLIVEIRA', 1007, 1, NULL, 10, 0, 0),
 (8, 'JOÃO CARLOS PEREIRA', 1001, 2, NULL, 19, 0, 0),
 (9, 'LUCIANA MENDES BARBOSA', 1009, 1, NULL, 18, 0, 0),
 (10, 'PEDRO HENRIQUE COSTA', 1010, 3, 'ALMOX3', 15, 1, 0),
 (11, 'RAIMUNDO NONATO SILVA', 1011, 1, NULL, 11, 0, 0),
 (12, 'SEBASTIÃO GOMES DA ROCHA', 1012, 3, NULL, 16, 0, 0);

INSERT INTO "TAVRO_GER.OBJETO_CUSTO_FUNCIONARIO" (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES
 (13, 1), (14, 1), (12, 1), (13, 2), (12, 3), (10, 3), (11, 3), (12, 4), (14, 5), (15, 6),
 (16, 6), (10, 7), (19, 8), (18, 9), (15, 10), (16, 10), (11, 11), (16, 12), (17, 3);

INSERT INTO "TAVRO.USUARIO" (USERNAME, NOME, CODIGO_EMPRESA, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES
 ('ALMOX1', 'JOÃO CARLOS PEREIRA', 1, 0, 0, 0),
 ('ALMOX2', 'MARIA APARECIDA SOUZA', 1, 0, 1, 1),
 ('ALMOX3', 'PEDRO HENRIQUE COSTA', 3, 0, 0, 0),
 ('ANAPAULA', 'ANA PAULA RODRIGUES', 1, 1, 1, 1);
INSERT INTO "TAVRO.USUARIO_EMPRESA" (USERNAME, CODIGO_EMPRESA) VALUES
 ('ALMOX1', 1), ('ALMOX1', 2), ('ALMOX1', 3), ('ALMOX2', 1), ('ALMOX3', 3), ('ANAPAULA', 1);

INSERT INTO "TAVRO_MAT.FAMILIA" (CODIGO_FAMILIA, NOME) VALUES
 (1, 'MANUTENÇÃO MECÂNICA'), (2, 'MATERIAL ELÉTRICO'), (3, 'EQUIPAMENTOS DE PROTEÇÃO'),
 (4, 'LUBRIFICANTES E COMBUSTÍVEIS'), (5, 'ESCRITÓRIO E LIMPEZA'), (6, 'PEÇAS DE FROTA');

-- Group 3/1 (gloves) carries exactly one commitment; group 5/1 (stationery) allows every
-- consumption account; the others list their commitments per cost object.
INSERT INTO "TAVRO_MAT.GRUPO" (CODIGO_FAMILIA, CODIGO_GRUPO, NOME, CODIGO_EMPENHO,
    PERMITE_TODAS_CONTAS_CONSUMO) VALUES
 (1, 1, 'ROLAMENTOS', NULL, 0), (1, 2, 'CORREIAS E POLIAS', NULL, 0),
 (1, 3, 'PARAFUSOS E FIXADORES', NULL, 0), (1, 4, 'ABRASIVOS E FERRAMENTAS', NULL, 0),
 (2, 1, 'CABOS E FIOS', NULL, 0), (2, 2, 'ILUMINAÇÃO', NULL, 0), (2, 3, 'PROTEÇÃO ELÉTRICA', NULL, 0),
 (3, 1, 'LUVAS', 3103, 0), (3, 2, 'CALÇADOS DE SEGURANÇA', NULL, 0),
 (3, 3, 'PROTEÇÃO AUDITIVA E VISUAL', NULL, 0),
 (4, 1, 'ÓLEOS', NULL, 0), (4, 2, 'GRAXAS', NULL, 0), (4, 3, 'COMBUSTÍVEIS', NULL, 0),
 (5, 1, 'PAPELARIA', NULL, 1), (5, 2, 'LIMPEZA', NULL, 0),
 (6, 1, 'FILTROS', NULL, 0), (6, 2, 'PNEUS', NULL, 0);

INSERT INTO "TAVRO_MAT.GRUPO_OBJETO_EMPENHO" (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPENHO,
    CODIGO_OBJETO_CUSTO) VALUES
 (1, 1, 3101, 10), (1, 1, 3101, 11), (1, 1, 3101, 12), (1, 2, 3101, 10), (1, 2, 3101, 12),
 (1, 3, 3101, 10), (1, 3, 3101, 11), (1, 3, 3101, 12), (1, 4, 3101, 11), (1, 4, 3101, 12),
 (2, 1, 3102, 12), (2, 2, 3102, 12), (2, 2, 3102, 14), (2, 3, 3102, 12),
 (3, 2, 3103, 18), (3, 2, 3103, 10), (3, 3, 3103, 18), (3, 3, 3103, 10), (3, 3, 3103, 11),
 (4, 1, 3104, 12), (4, 1, 3107, 15), (4, 2, 3104, 12), (4, 3, 3108, 15), (4, 3, 3108, 16),
 (5, 2, 3106, 13), (5, 2, 3106, 14),
 (6, 1, 3107, 15), (6, 1, 3107, 16), (6, 2, 3107, 15);

-- Every requester of the story issues every material his company stocks with his own
-- cost object and the commitment the material's group charges there: the group's single
-- commitment, else the one listed here per group and company. What stays refused is the
-- story's own (a fleet cost object on a bearing, a blocked material, the service).
WITH C (FAMILIA, GRUPO, EMPENHO, EMPRESA) AS (VALUES
 (1, 1, 3101, 1), (1, 2, 3101, 1), (1, 3, 3101, 1), (1, 4, 3101, 1),
 (2, 1, 3102, 1), (2, 2, 3102, 1), (2, 3, 3102, 1),
 (3, 1, 3103, 1), (3, 2, 3103, 1), (3, 3, 3103, 1),
 (4, 1, 3104, 1), (4, 2, 3104, 1), (5, 1, 3105, 1), (5, 2, 3106, 1),
 (1, 3, 3101, 2), (3, 1, 3103, 2),
 (4, 1, 3107, 3), (4, 3, 3108, 3), (6, 1, 3107, 3), (6, 2, 3107, 3))
INSERT INTO "TAVRO_MAT.GRUPO_OBJETO_EMPENHO" (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPENHO,
    CODIGO_OBJETO_CUSTO)
SELECT DISTINCT C.FAMILIA, C.GRUPO, C.EMPENHO, F.CODIGO_OBJETO_CUSTO
  FROM C, "TAVRO_RH.FUNCIONARIO" F
 WHERE F.CODIGO_EMPRESA = C.EMPRESA
   AND NOT EXISTS (SELECT 1 FROM "TAVRO_MAT.GRUPO_OBJETO_EMPENHO" G
                    WHERE G.CODIGO_FAMILIA = C.FAMILIA AND G.CODIGO_GRUPO = C.GRUPO
                      AND G.CODIGO_EMPENHO = C.EMPENHO
                      AND G.CODIGO_OBJETO_CUSTO = F.CODIGO_OBJETO_CUSTO);

INSERT INTO "TAVRO_MAT.GRUPO_USUARIO" (CODIGO_FAMILIA, CODIGO_GRUPO, USUARIO, MANUTENCAO,
    AUTORIZA_REQUISICAO)
SELECT CODIGO_FAMILIA, CODIGO_GRUPO, 'ALMOX1', 1, 1 FROM "TAVRO_MAT.GRUPO";
INSERT INTO "TAVRO_MAT.GRUPO_USUARIO" (CODIGO_FAMILIA, CODIGO_GRUPO, USUARIO, MANUTENCAO,
    AUTORIZA_REQUISICAO) VALUES
 (3, 1, 'ALMOX2', 1, 1), (3, 2, 'ALMOX2', 1, 1), (3, 3, 'ALMOX2', 1, 1), (5, 1, 'ALMOX2', 1, 1),
 (5, 2, 'ALMOX2', 1, 1), (1, 3, 'ALMOX2', 1, 0),
 (4, 1, 'ALMOX3', 1, 1), (4, 2, 'ALMOX3', 1, 1), (4, 3, 'ALMOX3', 1, 1), (6, 1, 'ALMOX3', 1, 1),
 (6, 2, 'ALMOX3', 1, 1);

INSERT INTO "TAVRO_MAT.ALMOXARIFADO" (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, CENTRAL, ATIVO) VALUES
 (1, 'ALMOXARIFADO CENTRAL', 1, 1, 1),
 (2, 'ALMOXARIFADO DA MANUTENÇÃO', 1, 0, 1),
 (3, 'ALMOXARIFADO DA PRODUÇÃO', 1, 0, 1),
 (4, 'DEPÓSITO ANTIGO (DESATIVADO)', 1, 0, 0),
 (5, 'ALMOXARIFADO CENTRAL CONTAGEM', 2, 1, 1),
 (6, 'ALMOXARIFADO DA GARAGEM', 3, 1, 1),
 (7, 'POSTO DE ABASTECIMENTO', 3, 0, 1);

INSERT INTO "TAVRO_MAT.ENDERECO_ALMOXARIFADO" (ID_ENDERECO_ALMOXARIFADO, CODIGO_ALMOXARIFADO, DESCRICAO) VALUES
 (1, 1, 'RUA A - PRATELEIRA 01 - NÍVEL 2'), (2, 1, 'RUA A - PRATELEIRA 03 - NÍVEL 1'),
 (3, 1, 'RUA B - PALETE 12'), (4, 1, 'RUA C - ARMÁRIO DE EPI'), (5, 2, 'BANCADA DA OFICINA - GAVETA 4'),
 (6, 2, 'ARMÁRIO DE ROLAMENTOS'), (7, 3, 'LINHA DE ESTAMPARIA - CARRINHO 2'),
 (8, 5, 'CORREDOR 2 - ESTANTE 5'), (9, 6, 'GALPÃO DE PEÇAS - BOX 3'), (10, 7, 'TANQUE SUBTERRÂNEO 1'),
 (11, 1, 'RUA D - TAMBORES');

INSERT INTO "TAVRO_MAT.TIPO_MOVIMENTACAO" (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, OPERACAO,
    CLASSIFICACAO, INFORMAR_ORDEM_SERVICO, ORDEM_SERVICO, INFORMAR_ORDEM_PRODUCAO,
    INFORMAR_DOCUMENTO_INTEGRACAO, REQUER_OBJETO_CUSTO, INFORMAR_EQUIPAMENTO) VALUES
 (1, 'COMPRA DE MATERIAL', 'E', 'C', 0, NULL, 0, 0, 0, 0),
 (2, 'DEVOLUÇÃO AO ESTOQUE', 'E', 'D', 0, NULL, 0, 0, 0, 0),
 (3, 'AJUSTE DE INVENTÁRIO - ENTRADA', 'E', 'A', 0, NULL, 0, 0, 0, 0),
 (10, 'REQUISIÇÃO PARA CONSUMO', 'S', 'R', 0, NULL, 0, 0, 0, 0),
 (11, 'REQUISIÇÃO PARA MANUTENÇÃO DE FROTA', 'S', 'R', 1, 'F', 0, 0, 0, 1),
 (12, 'REQUISIÇÃO PARA MANUTENÇÃO INDUSTRIAL', 'S', 'R', 1, 'I', 0, 0, 1, 0),
 (13, 'REQUISIÇÃO PARA ORDEM DE PRODUÇÃO', 'S', 'R', 0, NULL, 1, 0, 0, 0),
 (14, 'REQUISIÇÃO INTEGRADA A DOCUMENTO EXTERNO', 'S', 'R', 0, NULL, 0, 1, 0, 0),
 (15, 'REQUISIÇÃO COM OBJETO DE CUSTO OBRIGATÓRIO', 'S', 'R', 0, NULL, 0, 0, 1, 0),
 (16, 'REQUISIÇÃO PARA APLICAÇÃO EM BEM', 'S', 'R', 0, NULL, 0, 0, NULL, 1),
 (20, 'TRANSFERÊNCIA ENTRE ALMOXARIFADOS', 'S', 'T', 0, NULL, 0, 0, 0, 0),
 (21, 'AJUSTE DE INVENTÁRIO - SAÍDA', 'S', 'A', 0, NULL, 0, 0, 0, 0),
 (22, 'VENDA DE SUCATA', 'S', 'V', 0, NULL, 0, 0, 0, 0);

INSERT INTO "TAVRO_FIS.BEM" (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO) VALUES
 (1, 5001, 'CAMINHÃO TRUCADO 24 T - CARROCERIA GRANELEIRA', 3, 15),
 (2, 5002, 'CAMINHONETE CABINE DUPLA 4X4', 3, 16),
 (3, 5003, 'CAMINHÃO TOCO 16 T (VENDIDO)', 3, 15),
 (4, 7001, 'PRENSA HIDRÁULICA 200 T', 1, 10),
 (5, 7002, 'TORNO CNC 2 EIXOS', 1, 11),
 (6, 7003, 'PONTE ROLANTE 10 T - GALPÃO 1', 1, 12);
INSERT INTO "TAVRO_FRO.EQUIPAMENTO" (CODIGO_EQUIPAMENTO, DESCRICAO, ID_BEM, NUMERO_PLACA, ATIVO_INATIVO) VALUES
 (101, 'CAMINHÃO TRUCADO 24 T', 1, 'HMG4E21', 'A'),
 (102, 'CAMINHONETE CABINE DUPLA', 2, 'QPX7B09', 'A'),
 (103, 'CAMINHÃO TOCO 16 T', 3, 'GVT2210', 'I');
INSERT INTO "TAVRO_MAN.OBJETO_INDUSTRIA" (ID_OBJETO_INDUSTRIA, ID_BEM, DESCRICAO) VALUES
 (1, 4, 'PRENSA HIDRÁULICA 200 T'), (2, 5, 'TORNO CNC 2 EIXOS'), (3, 6, 'PONTE ROLANTE 10 T');

-- Fleet and industrial orders use separate ranges of sequential keys, as the requisition
-- header stores either in the same column.
INSERT INTO "TAVRO_FRO.ORDEM_SERVICO" (SEQUENCIAL_ORDEM_SERVICO, CODIGO_EMPRESA, CODIGO_EQUIPAMENTO,
    DESCRICAO, DATA_ABERTURA, DATA_ENCERRAMENTO) VALUES
 (1001, 3, 101, 'TROCA DE ÓLEO E FILTROS - 120.000 KM', {D-3}, NULL),
 (1002, 3, 102, 'REVISÃO DOS FREIOS', {D-20}, {D-15}),
 (1003, 3, 102, 'TROCA DOS PNEUS DIANTEIROS', {D-1}, NULL),
 (1004, 3, 103, 'PREPARAÇÃO PARA VENDA', {D-60}, {D-45});
INSERT INTO "TAVRO_MAN.ORDEM_SERVICO" (SEQUENCIAL_ORDEM_SERVICO, CODIGO_EMPRESA, NUMERO_ORDEM_SERVICO,
    DESCRICAO_ORDEM_SERVICO, ID_OBJETO_INDUSTRIA, DATA_ABERTURA, DATA_ENCERRAMENTO) VALUES
 (5001, 1, 1, 'TROCA DOS ROLAMENTOS DO CILINDRO DA PRENSA', 1, {D-2}, NULL),
 (5002, 1, 2, 'REVISÃO GERAL DO TORNO CNC', 2, {D-40}, {D-30}),
 (5003, 1, 3, 'MANUTENÇÃO PREVENTIVA DA PONTE ROLANTE', 3, {D}, NULL),
 (5004, 2, 1, 'AJUSTE DA GUILHOTINA', NULL, {D-5}, NULL);

INSERT INTO "TAVRO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, DATA_PROGRAMACAO,
    SITUACAO, ID_FAMILIA) VALUES
 (458, 1, 'OP 458 - ESTAMPAGEM DE SUPORTES DE MOTOR', {DIA}, 'A', 10),
 (459, 1, 'OP 459 - USINAGEM DE EIXOS 40 MM', {DIA}, 'A', 11),
 (460, 1, 'OP 460 - ESTAMPAGEM DE CHAPAS (CANCELADA)', {DIA}, 'C', 10),
 (455, 1, 'OP 455 - USINAGEM DE BUCHAS', {D-1}, 'E', 11),
 (461, 2, 'OP 461 - CORTE DE CHAPAS - CONTAGEM', {DIA}, 'A', 12);
)SQL";

// Materials of the story, each with the part it plays; generated catalogue materials follow.
const char* const kMateriais = R"SQL(
INSERT INTO "TAVRO_MAT.MATERIAL" (CODIGO_MATERIAL, NOME, TIPO_MATERIAL, CODIGO_UNIDADE_MEDIDA,
    CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_IDENTIFICACAO, CODIGO_ALMOXARIFADO, ESTOQUE_MINIMO,
    ESTOQUE_MAXIMO, XYZ, PERIODO_UTILIZACAO, PERMITE_ESTOQUE_NEGATIVO) VALUES
 (1001, 'ROLAMENTO RÍGIDO DE ESFERAS 6205 2RS', 'M', 'UN', 1, 1, 2, 2, 10, 80, 'X', 'M', 0),
 (1002, 'ROLAMENTO RÍGIDO DE ESFERAS 6305 ZZ', 'M', 'UN', 1, 1, 2, 2, 4, 30, 'Y', 'M', 0),
 (1003, 'CORREIA EM V PERFIL A-42', 'M', 'UN', 1, 2, 2, 2, 5, 20, 'Y', 'T', 0),
 (1004, 'PARAFUSO SEXTAVADO M10 X 40 ZINCADO', 'M', 'UN', 1, 3, 1, 1, 200, 2000, 'X', 'S', 0),
 (1005, 'CABO FLEXÍVEL 2,5 MM² AZUL', 'M', 'M', 2, 1, 1, 1, 100, 1000, 'X', 'M', 0),
 (1006, 'LÂMPADA LED TUBULAR 18 W', 'M', 'UN', 2, 2, 1, 1, 20, 100, 'Y', 'T', 0),
 (1007, 'LUVA DE VAQUETA CANO CURTO', 'M', 'PAR', 3, 1, 3, 1, 50, 300, 'X', 'S', 0),
 (1008, 'BOTINA DE SEGURANÇA COM BICO DE AÇO Nº 42', 'M', 'PAR', 3, 2, 3, 1, 5, 30, 'Z', 'A', 0),
 (1009, 'PROTETOR AURICULAR TIPO PLUGUE', 'M', 'UN', 3, 3, 3, 1, 100, 1000, 'X', 'S', 0),
 (1010, 'ÓCULOS DE PROTEÇÃO LENTE INCOLOR', 'M', 'UN', 3, 3, 3, 1, 20, 100, 'X', 'M', 0),
 (1011, 'DISJUNTOR TRIPOLAR 63 A', 'M', 'UN', 2, 3, 2, 1, 2, 10, 'Z', 'A', 0),
 (1012, 'GRAXA DE LÍTIO EP2', 'M', 'KG', 4, 2, 1, 2, 10, 60, 'X', 'M', 0),
 (1013, 'ÓLEO HIDRÁULICO ISO VG 68', 'M', 'L', 4, 1, 1, 1, 100, 600, 'Y', 'M', 0),
 (1014, 'ÓLEO DIESEL S10', 'M', 'L', 4, 3, 4, 7, 2000, 15000, 'X', 'S', 1),
 (1015, 'FILTRO DE ÓLEO LUBRIFICANTE - CAMINHÃO', 'M', 'UN', 6, 1, 2, 6, 4, 20, 'Y', 'M', 0),
 (1016, 'PNEU 295/80 R22,5 RADIAL', 'M', 'UN', 6, 2, 2, 6, 4, 16, 'Z', 'A', 0),
 (1017, 'PAPEL SULFITE A4 75 G', 'M', 'PCT', 5, 1, 1, 1, 20, 200, 'X', 'S', 0),
 (1018, 'CANETA ESFEROGRÁFICA AZUL', 'M', 'UN', 5, 1, 1, 1, 50, 500, 'X', 'M', 0),
 (1019, 'DETERGENTE NEUTRO 5 L', 'M', 'UN', 5, 2, 1, 1, 10, 60, 'X', 'M', 0),
 (1020, 'ÓLEO LUBRIFICANTE MOTOR 15W40', 'M', 'L', 4, 1, 1, 6, 50, 400, 'X', 'M', 0),
 (1021, 'ROLAMENTO RÍGIDO DE ESFERAS 6206 2RS', 'M', 'UN', 1, 1, 2, 2, 5, 40, 'Y', 'M', 0),
 (1022, 'ESTOPA BRANCA PARA LIMPEZA', 'M', 'KG', 5, 2, 1, 1, 20, 150, 'X', 'S', 0),
 (1023, 'DISCO DE CORTE 7 POL X 1/8 POL', 'M', 'UN', 1, 4, 1, 2, 10, 100, 'X', 'S', 0),
 (1024, 'BROCA DE AÇO RÁPIDO 10 MM', 'M', 'UN', 1, 4, 2, 2, 5, 30, 'Y', 'M', 0),
 (1025, 'SERVIÇO DE RETÍFICA (NÃO ESTOCÁVEL)', 'S', 'UN', 1, 4, NULL, NULL, NULL, NULL, NULL, NULL, 0);

-- Units a quantity may be typed in: equivalences per material, and the box of the sales
-- product recorded with the same material code.
INSERT INTO "TAVRO_MAT.UNIDADE_EQUIVALENTE" (CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, FATOR_CONVERSAO) VALUES
 (1004, 'CX', 100), (1005, 'RL', 100), (1009, 'CX', 200), (1012, 'G', 0.001), (1012, 'BD', 20),
 (1013, 'BD', 20), (1017, 'CX', 10), (1018, 'CX', 50), (1018, 'DZ', 12), (1020, 'GL', 3.6);
INSERT INTO "TAVRO_VEN.PRODUTO" (CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA,
    QUANTIDADE_CAIXA) VALUES
 (9001, 'ÓLEO LUBRIFICANTE MOTOR 15W40 - CAIXA COM 12 FRASCOS DE 1 L', 1020, 'CX', 12),
 (9002, 'LÂMPADA LED TUBULAR 18 W - CAIXA COM 25', 1006, 'CX', 25);

INSERT INTO "TAVRO_MAT.HISTORICO_BLOQUEIO_MATERIAL" (ID_HISTORICO_BLOQUEIO_MATERIAL, CODIGO_MATERIAL,
    DATA, TIPO, MOTIVO, USUARIO) VALUES
 (1, 1011, {D-10}, 'B', 'LOTE COM DEFEITO DE FABRICAÇÃO - AGUARDANDO TROCA PELO FORNECEDOR', 'ALMOX1'),
 (2, 1021, {D-120}, 'B', 'MEDIDA DIVERGENTE DO CATÁLOGO', 'ALMOX1'),
 (3, 1021, {D-90}, 'D', 'CADASTRO CORRIGIDO', 'ALMOX1'),
 (4, 1016, {D-200}, 'D', 'LIBERADO APÓS HOMOLOGAÇÃO', 'ALMOX3');
)SQL";

// Opening stock of the story: stock records with their storage address and the purchases
// that built them up (the first rows of the ledger). Material 1001 is stocked in three
// warehouses of company 1; 1023 has its very last unit in the maintenance warehouse.
const char* const kEstoque = R"SQL(
INSERT INTO "TAVRO_MAT.ESTOQUE" (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO, ID_ENDERECO_ALMOXARIFADO) VALUES
 (1001, 1, 1, 1), (1001, 2, 1, 6), (1001, 3, 1, 7), (1002, 2, 1, 6), (1003, 2, 1, 5),
 (1004, 1, 1, 2), (1005, 1, 1, 3), (1006, 1, 1, 2), (1007, 1, 1, 4), (1008, 1, 1, 4),
 (1009, 1, 1, 4), (1010, 1, 1, 4), (1011, 1, 1, 2), (1012, 2, 1, 5), (1013, 1, 1, 11),
 (1014, 7, 1, 10), (1015, 6, 1, 9), (1016, 6, 1, 9), (1017, 1, 1, 2), (1018, 1, 1, 2),
 (1019, 1, 1, 3), (1020, 6, 1, 9), (1021, 2, 1, 6), (1022, 1, 1, 3), (1023, 2, 1, 5),
 (1024, 2, 1, 5), (1007, 5, 1, 8), (1004, 5, 1, 8), (1002, 4, 0, NULL), (1003, 1, 0, NULL);

INSERT INTO "TAVRO_MAT.MOVIMENTO_ESTOQUE" (DATA, CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL,
    CODIGO_TIPO_MOVIMENTACAO, OPERACAO, ORIGEM, QUANTIDADE, CUSTO_UNITARIO, DOCUMENTO, USUARIO) VALUES
 ({D-150}, 1, 1, 1001, 1, 'E', 'COMPRA', 30, 38.50, 'NF 18.442', 'ALMOX1'),
 ({D-60},  1, 1, 1001, 1, 'E', 'COMPRA', 20, 42.10, 'NF 19.807', 'ALMOX1'),
 ({D-150}, 1, 2, 1001, 1, 'E', 'COMPRA', 15, 38.50, 'NF 18.442', 'ALMOX1'),
 ({D-150}, 1, 3, 1001, 1, 'E', 'COMPRA', 8, 38.50, 'NF 18.442', 'ALMOX1'),
 ({D-150}, 1, 2, 1002, 1, 'E', 'COMPRA', 12, 55.90, 'NF 18.442', 'ALMOX1'),
 ({D-130}, 1, 2, 1003, 1, 'E', 'COMPRA', 14, 27.35, 'NF 18.610', 'ALMOX1'),
 ({D-140}, 1, 1, 1004, 1, 'E', 'COMPRA', 1000, 0.62, 'NF 18.511', 'ALMOX1'),
 ({D-45},  1, 1, 1004, 1, 'E', 'COMPRA', 500, 0.71, 'NF 20.114', 'ALMOX1'),
 ({D-140}, 1, 1, 1005, 1, 'E', 'COMPRA', 500, 2.18, 'NF 18.511', 'ALMOX1'),
 ({D-100}, 1, 1, 1006, 1, 'E', 'COMPRA', 60, 17.40, 'NF 19.002', 'ALMOX1'),
 ({D-120}, 1, 1, 1007, 1, 'E', 'COMPRA', 150, 9.80, 'NF 18.790', 'ALMOX1'),
 ({D-30},  1, 1, 1007, 1, 'E', 'COMPRA', 100, 11.20, 'NF 20.395', 'ALMOX1'),
 ({D-120}, 1, 1, 1008, 1, 'E', 'COMPRA', 18, 89.00, 'NF 18.790', 'ALMOX1'),
 ({D-420}, 1, 1, 1007, 1, 'E', 'COMPRA', 30, 9.20, 'NF 15.118', 'ALMOX1'),
 ({D-420}, 1, 1, 1009, 1, 'E', 'COMPRA', 600, 0.42, 'NF 15.118', 'ALMOX1'),
 ({D-120}, 1, 1, 1009, 1, 'E', 'COMPRA', 300, 0.45, 'NF 18.790', 'ALMOX1'),
 ({D-120}, 1, 1, 1010, 1, 'E', 'COMPRA', 60, 6.90, 'NF 18.790', 'ALMOX1'),
 ({D-200}, 1, 1, 1011, 1, 'E', 'COMPRA', 6, 312.00, 'NF 17.950', 'ALMOX1'),
 ({D-110}, 1, 2, 1012, 1, 'E', 'COMPRA', 40, 24.60, 'NF 18.930', 'ALMOX1'),
 ({D-110}, 1, 1, 1013, 1, 'E', 'COMPRA', 400, 14.25, 'NF 18.930', 'ALMOX1'),
 ({D-20},  3, 7, 1014, 1, 'E', 'COMPRA', 12000, 5.89, 'NF 88.120', 'ALMOX3'),
 ({D-90},  3, 6, 1015, 1, 'E', 'COMPRA', 12, 46.00, 'NF 87.455', 'ALMOX3'),
 ({D-90},  3, 6, 1016, 1, 'E', 'COMPRA', 8, 1890.00, 'NF 87.455', 'ALMOX3'),
 ({D-100}, 1, 1, 1017, 1, 'E', 'COMPRA', 120, 24.90, 'NF 19.002', 'ALMOX1'),
 ({D-100}, 1, 1, 1018, 1, 'E', 'COMPRA', 300, 1.15, 'NF 19.002', 'ALMOX1'),
 ({D-100}, 1, 1, 1019, 1, 'E', 'COMPRA', 40, 18.70, 'NF 19.002', 'ALMOX1'),
 ({D-80},  3, 6, 1020, 1, 'E', 'COMPRA', 240, 21.50, 'NF 87.801', 'ALMOX3'),
 ({D-100}, 1, 2, 1021, 1, 'E', 'COMPRA', 10, 61.30, 'NF 19.002', 'ALMOX1'),
 ({D-100}, 1, 1, 1022, 1, 'E', 'COMPRA', 90, 7.40, 'NF 19.002', 'ALMOX1'),
 ({D-100}, 1, 2, 1023, 1, 'E', 'COMPRA', 1, 8.95, 'NF 19.002', 'ALMOX1'),
 ({D-100}, 1, 2, 1024, 1, 'E', 'COMPRA', 12, 15.80, 'NF 19.002', 'ALMOX1'),
 ({D-70},  2, 5, 1007, 1, 'E', 'COMPRA', 60, 10.10, 'NF 3.221', 'ALMOX1'),
 ({D-70},  2, 5, 1004, 1, 'E', 'COMPRA', 400, 0.66, 'NF 3.221', 'ALMOX1');

UPDATE "TAVRO_MAT.ESTOQUE" SET QUANTIDADE = (
    SELECT COALESCE(SUM(CASE M.OPERACAO WHEN 'E' THEN CAST(round(M.QUANTIDADE * 1000) AS INTEGER)
                        ELSE -CAST(round(M.QUANTIDADE * 1000) AS INTEGER) END), 0) / 1000.0
      FROM "TAVRO_MAT.MOVIMENTO_ESTOQUE" M
     WHERE M.CODIGO_MATERIAL = "TAVRO_MAT.ESTOQUE".CODIGO_MATERIAL
       AND M.CODIGO_ALMOXARIFADO = "TAVRO_MAT.ESTOQUE".CODIGO_ALMOXARIFADO);
)SQL";

// Requisitions: served manual ones (their items issue stock through the ledger), a manual one
// not served, automatic ones served and not served (with reservations), and a weekly routine
// of glove, cloth and stationery issues over the last weeks (the average consumption).
const char* const kRequisicoes = R"SQL(
INSERT INTO "TAVRO_MAT.REQUISICAO" (ANO_REQUISICAO, NUMERO_REQUISICAO, DATA, AUTORIZANTE, RETIRANTE,
    SOLICITANTE, ATENDIDA, DOCUMENTO, TIPO_REQUISICAO, USO_INTERNO, CODIGO_FUNCIONARIO, OBSERVACOES,
    CODIGO_TIPO_MOVIMENTACAO, DATA_ALTERACAO, USUARIO_ALTERACAO, CODIGO_EMPRESA,
    SEQUENCIAL_ORDEM_SERVICO, ID_TABELA_PCP, AUTOMATICO, DOCUMENTO_INTEGRACAO, SITUACAO) VALUES
 ({A-400}, 1, {D-400}, 'DOCUMENTO', 'ALMOX1', NULL, 1, 'SOL-2291', 'M', 'MANUAL', 7,
  'REPOSIÇÃO DE EPI DA LINHA DE ESTAMPARIA', 10, {D-400}, 'ALMOX1', 1, NULL, NULL, 0, NULL, 'F'),
 ({A-2}, 2, {D-2}, 'DOCUMENTO', 'ALMOX1', NULL, 1, 'OS 1/{Y}', 'M', 'MANUAL', 3,
  'ROLAMENTOS PARA A PRENSA HIDRÁULICA', 12, {D-2}, 'ALMOX1', 1, 5001, NULL, 0, NULL, 'F'),
 ({A-1}, 3, {D-1}, 'DOCUMENTO', 'ALMOX1', NULL, 1, NULL, 'M', 'MANUAL', 11,
  'MATERIAL PARA A OP 459', 13, {D-1}, 'ALMOX1', 1, NULL, 459, 0, NULL, 'F'),
 ({A-0}, 4, {D}, NULL, NULL, NULL, 0, 'RASCUNHO', 'M', 'MANUAL', 4,
  'LÂMPADAS DO GALPÃO 2 - AGUARDANDO CONFERÊNCIA', 10, {D}, 'ALMOX2', 1, NULL, NULL, 0, NULL, 'A'),
 ({A-1}, 5, {D-1}, 'PLANO PREVENTIVO', NULL, 'MANUTENÇÃO', 0, 'PLANO 77', 'A', 'MANUAL', 4,
  'GERADA PELO PLANO DE MANUTENÇÃO PREVENTIVA', 12, {D-1}, 'SISTEMA', 1, 5003, NULL, 1, NULL, 'A'),
 ({A-5}, 6, {D-5}, 'PLANO PREVENTIVO', 'ALMOX3', 'FROTA', 1, 'PLANO 12', 'A', 'MANUAL', 6,
  'TROCA DE ÓLEO PROGRAMADA', 11, {D-5}, 'SISTEMA', 3, 1001, NULL, 1, NULL, 'F'),
 ({A-3}, 7, {D-3}, 'DOCUMENTO', 'ALMOX1', NULL, 1, 'NF-E 4471', 'M', 'MANUAL', 5,
  'MATERIAL DE ESCRITÓRIO DO FINANCEIRO', 14, {D-3}, 'ALMOX1', 1, NULL, NULL, 0, 'PED-000913', 'F'),
 ({A-4}, 8, {D-4}, 'DOCUMENTO', 'ALMOX1', NULL, 1, NULL, 'M', 'MANUAL', 8,
  'EPI PARA A EQUIPE DE CONTAGEM', 10, {D-4}, 'ALMOX1', 2, NULL, NULL, 0, NULL, 'F');

INSERT INTO "TAVRO_MAT.ITEM_REQUISICAO" (ANO_REQUISICAO, NUMERO_REQUISICAO, CODIGO_MATERIAL,
    CODIGO_ALMOXARIFADO, QUANTIDADE_REQUISITADA, QUANTIDADE_APROVADA, QUANTIDADE_RETIRADA,
    QUANTIDADE_DIGITADA_RET, CODIGO_UNIDADE_DIGITADA_RET, DATA_ATENDIMENTO, ORIGEM,
    CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ID_BEM, ANO_ORDEM_SERVICO) VALUES
 ({A-400}, 1, 1007, 1, 10, 10, 10, 10, 'PAR', {D-400}, 'MANUAL', 10, 3103, NULL, {A-400}),
 ({A-400}, 1, 1009, 1, 200, 200, 200, 1, 'CX', {D-400}, 'MANUAL', 10, 3103, NULL, {A-400}),
 ({A-2}, 2, 1001, 2, 2, 2, 2, 2, 'UN', {D-2}, 'MANUAL', 12, 3101, 4, {Y}),
 ({A-2}, 2, 1012, 2, 0.5, 0.5, 0.5, 500, 'G', {D-2}, 'MANUAL', 12, 3104, 4, {Y}),
 ({A-1}, 3, 1004, 1, 100, 100, 100, 1, 'CX', {D-1}, 'MANUAL', 10, 3101, NULL, {Y}),
 ({A-1}, 3, 1013, 1, 20, 20, 20, 1, 'BD', {D-1}, 'MANUAL', 10, 3104, NULL, {Y}),
 ({A-0}, 4, 1006, 1, 6, 6, 6, 6, 'UN', {D}, 'MANUAL', 12, 3102, NULL, {Y}),
 ({A-1}, 5, 1001, 1, 4, 0, 0, 4, 'UN', NULL, 'AUTOMATICO', 12, 3101, 6, {Y}),
 ({A-1}, 5, 1003, 2, 2, 0, 0, 2, 'UN', NULL, 'AUTOMATICO', 12, 3101, 6, {Y}),
 ({A-5}, 6, 1020, 6, 24, 24, 24, 2, 'CX', {D-5}, 'AUTOMATICO', 15, 3107, 1, {Y}),
 ({A-5}, 6, 1015, 6, 1, 1, 1, 1, 'UN', {D-5}, 'AUTOMATICO', 15, 3107, 1, {Y}),
 ({A-3}, 7, 1017, 1, 2, 2, 2, 2, 'PCT', {D-3}, 'MANUAL', NULL, 3105, NULL, {Y}),
 ({A-3}, 7, 1018, 1, 24, 24, 24, 2, 'DZ', {D-3}, 'MANUAL', NULL, 3105, NULL, {Y}),
 ({A-4}, 8, 1007, 5, 6, 6, 6, 6, 'PAR', {D-4}, 'MANUAL', 19, 3103, NULL, {Y});

INSERT INTO "TAVRO_MAT.REQUISICAO_RESERVADO" (ANO_REQUISICAO, NUMERO_REQUISICAO, CODIGO_MATERIAL,
    CODIGO_ALMOXARIFADO, QUANTIDADE) VALUES
 ({A-1}, 5, 1001, 1, 4), ({A-1}, 5, 1003, 2, 2);
)SQL";

// One recurring issue of the weekly routine: what leaves which warehouse, in which quantity, who
// asks for it and where it is charged. The table in loadDemo fills it by position, so reordering
// the fields means reordering every row there. {1007, 1, 6, "PAR", 7, 10, 3103} reads as 6 pairs
// of material 1007 from warehouse 1 for employee 7, on cost object 10 and commitment 3103.
struct Semanal {
    int material;
    int almoxarifado;
    // Counted in the unit below, which has to be the material's own stock unit: the same number is
    // stored both as the quantity typed and as the quantity withdrawn, with no conversion in
    // between.
    double quantidade;
    const char* unidade;
    int funcionario;
    int objetoCusto;
    int empenho;
};

} // namespace

// Loads the whole set or nothing and passes any exception on to the caller. The tables must
// already exist, and the connection stays the caller's: it is not closed here on either path. A
// savepoint is used instead of BEGIN because it also works when the caller already has a
// transaction open. Every date derives from today, so two loads with the same day write the same
// dates.
void loadDemo(sqlite3* db, const QDate& today) {
    // Stands before the try because, if this fails, there is no savepoint yet that the handler
    // could roll back to.
    exec(db, "SAVEPOINT suite_demo");
    try {
        // The string returned by dated is a temporary that lives until the end of this full
        // expression, so the pointer from c_str stays valid for the whole call. Taking the pointer
        // into a variable first would leave it dangling.
        exec(db, dated(kCadastros, today).c_str());
        {
            // The logos are binary and so are bound as blobs instead of being spelled out in the
            // script. This must follow the script that inserts the companies: an UPDATE that finds
            // no row changes nothing and reports no error.
            Statement st(db, "UPDATE \"TAVRO_FIS.EMPRESA\" SET LOGOTIPO = ?1 "
                             "WHERE CODIGO_EMPRESA = ?2");
            // Rendered once and stored twice, since company 2 is the branch of company 1. Company
            // 3 is not touched here.
            const QByteArray vale = logo(QStringLiteral("VALE DO AÇO"), QColor(0, 51, 102));
            for (int empresa : {1, 2}) {
                // SQLite accepts new bindings only on a statement that has been reset after its
                // last run, so every pass begins with the reset. The same pattern is followed by
                // each prepared statement below.
                st.reset();
                // vale outlives the run of the statement, so the bound pointer stays valid while
                // the row is written.
                st.bindBlob(1, vale.constData(), static_cast<int>(vale.size())).bind(2, empresa);
                st.run();
            }
        }
        // Needs the families, groups, units and warehouses from the first script. It uses codes
        // 1001 to 1025, which leaves 2001 onwards free for the generated materials.
        exec(db, dated(kMateriais, today).c_str());

        // The catalogue beyond the story: bolts, nuts, cables, bearings, belts, hoses and
        // consumables in every size a workshop keeps, a few hundred in all.
        {
            // The literals in the VALUES list are the same for the whole generated range:
            // stockable type 'M', usage period 'M' and no negative stock. What differs from one
            // material to the next is bound.
            Statement mat(db, "INSERT INTO \"TAVRO_MAT.MATERIAL\" (CODIGO_MATERIAL, NOME, "
                              "TIPO_MATERIAL, CODIGO_UNIDADE_MEDIDA, CODIGO_FAMILIA, CODIGO_GRUPO, "
                              "CODIGO_IDENTIFICACAO, CODIGO_ALMOXARIFADO, ESTOQUE_MINIMO, "
                              "ESTOQUE_MAXIMO, XYZ, PERIODO_UTILIZACAO, PERMITE_ESTOQUE_NEGATIVO) "
                              "VALUES (?1, ?2, 'M', ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 'M', 0)");
            // The quantity written here does not last on its own: the UPDATE at the end of the
            // stock script recomputes every stock row from the ledger. It has to equal the
            // movement written next to it.
            Statement est(db, "INSERT INTO \"TAVRO_MAT.ESTOQUE\" (CODIGO_MATERIAL, "
                              "CODIGO_ALMOXARIFADO, ATIVO, QUANTIDADE) VALUES (?1, ?2, 1, ?3)");
            // The opening purchase that backs the stock row. Without it the later recomputation
            // would find no ledger rows for the material and set its stock to 0.
            Statement mov(db, "INSERT INTO \"TAVRO_MAT.MOVIMENTO_ESTOQUE\" (DATA, CODIGO_EMPRESA, "
                              "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, CODIGO_TIPO_MOVIMENTACAO, "
                              "OPERACAO, ORIGEM, QUANTIDADE, CUSTO_UNITARIO, DOCUMENTO, USUARIO) "
                              "VALUES (?1, 1, ?2, ?3, 1, 'E', 'COMPRA', ?4, ?5, 'NF 17.001', "
                              "'ALMOX1')");
            // QDate leaves the digits and colons of the pattern as they are, so the time is
            // appended literally and the text has the same shape as the dates written by dated. It
            // is built once because every generated movement shares it.
            const std::string abertura =
                today.addDays(-180).toString(QStringLiteral("yyyy-MM-dd 08:00:00")).toStdString();
            // Captured by reference and advanced by novo, so codes follow the order of the calls.
            // The loops below take 2001 to 2223; a new loop placed between them shifts the code of
            // every material after it, while one added at the end leaves the existing codes alone.
            int codigo = 2001;
            // Adds one material as three rows that belong together: the material, its stock in one
            // warehouse and the purchase that explains that stock. The warehouse is also recorded
            // as the material's usual one, and the quantity serves as opening stock and as the
            // base for the limits. It reuses the three statements above, so it may only be called
            // while they are in scope.
            auto novo = [&](const QString& nome, const char* unidade, int familia, int grupo,
                            int almox, double quantidade, double custo) {
                // Spreads the classes evenly by code, without regard to the material: 2001 is
                // divisible by 3 and gets X, 2002 gets Y, 2003 gets Z.
                const char* xyz = codigo % 3 == 0 ? "X" : codigo % 3 == 1 ? "Y" : "Z";
                mat.reset();
                mat.bind(1, codigo).bind(2, nome.toStdString()).bind(3, unidade);
                mat.bind(4, familia).bind(5, grupo).bind(6, 1).bind(7, almox);
                // The minimum is a tenth of the opening stock and the maximum twice it, so a
                // generated material starts within its limits: 260 bolts give 26 and 520. The
                // division is done in double, so small stocks keep a fraction; 7 bearings give a
                // minimum of 0.7.
                mat.bind(8, quantidade / 10).bind(9, quantidade * 2).bind(10, xyz);
                mat.run();
                est.reset();
                est.bind(1, codigo).bind(2, almox).bind(3, quantidade);
                est.run();
                mov.reset();
                // The same warehouse, code and quantity as the stock row just written; the
                // recomputation matches ledger and stock by material and warehouse, so a
                // difference in any of them would lose the stock.
                mov.bind(1, abertura).bind(2, almox).bind(3, codigo).bind(4, quantidade);
                mov.bind(5, custo);
                mov.run();
                // Advanced last, because all three inserts above must use the same code.
                ++codigo;
            };
            // Shared by two loops, the bolts and then the nuts, washers and threaded rods, so a
            // diameter added here adds ten materials: seven bolt lengths and three fittings.
            const int bitolas[] = {6, 8, 10, 12, 16, 20};
            const int comprimentos[] = {20, 30, 40, 50, 60, 80, 100};
            // 6 diameters by 7 lengths give 42 bolts, codes 2001 to 2042. Stock grows with the
            // diameter and the price with both: M8 X 30 opens with 280 pieces at 0.64 + 0.12 =
            // 0.76.
            for (int b : bitolas)
                for (int c : comprimentos)
                    novo(QStringLiteral("PARAFUSO SEXTAVADO M%1 X %2 ZINCADO").arg(b).arg(c), "UN",
                         1, 3, 1, 200 + b * 10, 0.08 * b + 0.004 * c);
            // Three fittings per diameter, codes 2043 to 2060, priced in proportion to it: for M10
            // the nut costs 0.30, the washer 0.10 and the rod 12.00.
            for (int b : bitolas) {
                novo(QStringLiteral("PORCA SEXTAVADA M%1 ZINCADA").arg(b), "UN", 1, 3, 1, 500,
                     0.03 * b);
                novo(QStringLiteral("ARRUELA LISA M%1 ZINCADA").arg(b), "UN", 1, 3, 1, 800,
                     0.01 * b);
                novo(QStringLiteral("BARRA ROSCADA M%1 X 1 M").arg(b), "UN", 1, 3, 1, 40, 1.2 * b);
            }
            const char* secoes[] = {"1,5", "2,5", "4", "6", "10", "16", "25"};
            const char* cores[] = {"AZUL", "PRETO", "VERMELHO", "VERDE/AMARELO"};
            // 7 sections by 4 colours give 28 cables, codes 2061 to 2088, stocked in metres.
            for (const char* s : secoes)
                for (const char* c : cores)
                    novo(QStringLiteral("CABO FLEXÍVEL %1 MM² %2")
                             .arg(QString::fromLatin1(s), QString::fromUtf8(c)),
                         "M", 2, 1, 1, 300,
                         1.1 + QString::fromLatin1(s).replace(',', '.').toDouble());
            const char* series[] = {"6000", "6200", "6300"};
            for (const char* serie : series)
                for (int n = 1; n <= 10; ++n) {
                    // The first two digits of the series followed by n padded to two places:
                    // series "6200" with n = 4 gives "6204", and n = 10 gives "6210". Without the
                    // padding n = 4 would give "624".
                    const QString modelo = QString::fromLatin1(serie).left(2) +
                                           QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
                    // Stock and price both rise with n: n = 4 opens with 10 pieces at 18.0 + 18.0
                    // = 36.00. The 30 bearings take codes 2089 to 2118. The name for 6305 equals
                    // that of story material 1002, so a name alone does not identify a material.
                    novo(QStringLiteral("ROLAMENTO RÍGIDO DE ESFERAS %1 ZZ").arg(modelo), "UN", 1,
                         1, 2, 6 + n, 18.0 + 4.5 * n);
                }
            const char* perfis[] = {"A", "B"};
            // Lengths 30 to 80 in steps of 5, both ends included, make 11 belts per profile and 22
            // in all, codes 2119 to 2140. An A-30 belt costs 14.0 + 9.0 = 23.00.
            for (const char* p : perfis)
                for (int n = 30; n <= 80; n += 5)
                    novo(QStringLiteral("CORREIA EM V PERFIL %1-%2")
                             .arg(QString::fromLatin1(p))
                             .arg(n),
                         "UN", 1, 2, 2, 6, 14.0 + 0.3 * n);
            const int disjuntores[] = {10, 16, 20, 25, 32, 40, 50};
            // A single-pole and a two-pole breaker per rating, 14 materials with codes 2141 to
            // 2154. At 10 A they cost 13.00 and 43.00.
            for (int a : disjuntores) {
                novo(QStringLiteral("DISJUNTOR MONOPOLAR %1 A").arg(a), "UN", 2, 3, 1, 12,
                     11.0 + a * 0.2);
                novo(QStringLiteral("DISJUNTOR BIPOLAR %1 A").arg(a), "UN", 2, 3, 1, 8,
                     38.0 + a * 0.5);
            }
            const int watts[] = {9, 12, 15, 20, 30, 40, 50, 100, 150, 200};
            // Ten lamps, codes 2155 to 2164, priced by power: 40 W costs 6.0 + 14.0 = 20.00.
            for (int w : watts)
                novo(QStringLiteral("LÂMPADA LED %1 W BIVOLT").arg(w), "UN", 2, 2, 1, 30,
                     6.0 + w * 0.35);
            // Ten sizes, codes 2165 to 2174, all with the same stock and price. Size 42 repeats
            // the name of story material 1008 under a different code.
            for (int tamanho = 36; tamanho <= 45; ++tamanho)
                novo(QStringLiteral("BOTINA DE SEGURANÇA COM BICO DE AÇO Nº %1").arg(tamanho),
                     "PAR", 3, 2, 1, 4, 86.0);
            const char* luvas[] = {"NITRÍLICA", "DE RASPA", "PIGMENTADA", "TÉRMICA", "ANTICORTE"};
            // Five kinds by three sizes give 15 gloves, codes 2175 to 2189. The kinds contain
            // accents and are decoded as UTF-8; the sizes are plain ASCII, for which Latin-1 gives
            // the same result.
            for (const char* l : luvas)
                for (const char* t : {"P", "M", "G"})
                    novo(QStringLiteral("LUVA %1 TAMANHO %2")
                             .arg(QString::fromUtf8(l), QString::fromLatin1(t)),
                         "PAR", 3, 1, 1, 40, 7.5);
            const int discos[] = {4, 5, 7, 9};
            // Three discs per diameter, 12 materials with codes 2190 to 2201. The price is a base
            // per kind plus the diameter: at 7 inches 9.50, 11.00 and 13.00.
            for (int d : discos) {
                novo(QStringLiteral("DISCO DE CORTE %1 POL").arg(d), "UN", 1, 4, 2, 30, 2.5 + d);
                novo(QStringLiteral("DISCO DE DESBASTE %1 POL").arg(d), "UN", 1, 4, 2, 20, 4.0 + d);
                novo(QStringLiteral("DISCO FLAP %1 POL GRÃO 80").arg(d), "UN", 1, 4, 2, 20,
                     6.0 + d);
            }
            // Whole millimetres from 2 to 13, both included, give 12 drills with codes 2202 to
            // 2213. The 10 mm one costs 3.0 + 14.0 = 17.00.
            for (int mm = 2; mm <= 13; ++mm)
                novo(QStringLiteral("BROCA DE AÇO RÁPIDO %1 MM").arg(mm), "UN", 1, 4, 2, 8,
                     3.0 + mm * 1.4);
            const char* filtros[] = {"DE AR", "DE COMBUSTÍVEL", "SEPARADOR DE ÁGUA", "DE CABINE",
                                     "HIDRÁULICO"};
            // Five kinds by two vehicles give the last ten materials, codes 2214 to 2223.
            for (const char* f : filtros)
                for (const char* v : {"CAMINHÃO", "CAMINHONETE"})
                    novo(QStringLiteral("FILTRO %1 - %2")
                             .arg(QString::fromUtf8(f), QString::fromUtf8(v)),
                         "UN", 6, 1, 6, 6, 38.0);
        }

        // Must run after the generated materials, because its closing UPDATE has no filter and
        // resets the quantity of every stock row to the sum of its ledger rows. Material 1001 in
        // warehouse 1 ends with 30 + 20 = 50; a row without movements, such as 1002 in warehouse
        // 4, ends with 0. The sum is taken in whole thousandths and divided once at the end, so
        // decimal quantities do not gather rounding errors.
        exec(db, dated(kEstoque, today).c_str());
        // Requisitions 1 to 8, which draw on the stock set up just before. Headers come before
        // items, and both build their key from the same {A-n}, so the two must be edited together.
        // Items store what was typed next to the quantity in the stock unit, and the two must
        // agree through the conversion factors of the material script: 500 G of material 1012 is
        // 500 x 0.001 = 0.5 KG, and 1 CX of material 1009 is 200 UN. The reservations of
        // requisition 5 repeat its item quantities, 4 and 2.
        exec(db, dated(kRequisicoes, today).c_str());

        // Issues of the last twelve weeks, one requisition a week, so that the average weekly
        // consumption of the everyday materials is known.
        {
            // Each row becomes a requisition of its own every week, so a week has five headers
            // with one item each. The materials, employees, cost objects and commitments are codes
            // from the scripts above and have to exist there.
            const Semanal rotina[] = {
                {1007, 1, 6, "PAR", 7, 10, 3103}, {1022, 1, 3, "KG", 11, 11, 3101},
                {1017, 1, 4, "PCT", 5, 14, 3105}, {1009, 1, 20, "UN", 7, 10, 3103},
                {1004, 1, 25, "UN", 3, 12, 3101},
            };
            // ?3 appears twice, so the issue date is also the date of the last change. Movement
            // type 10 has its flags for service order, production order and external document at 0
            // in the first script, which is why those columns are left out here. The headers are
            // written as already served and closed, with ATENDIDA 1 and SITUACAO 'F'.
            Statement cab(db, "INSERT INTO \"TAVRO_MAT.REQUISICAO\" (ANO_REQUISICAO, "
                              "NUMERO_REQUISICAO, DATA, AUTORIZANTE, RETIRANTE, ATENDIDA, "
                              "TIPO_REQUISICAO, USO_INTERNO, CODIGO_FUNCIONARIO, OBSERVACOES, "
                              "CODIGO_TIPO_MOVIMENTACAO, DATA_ALTERACAO, USUARIO_ALTERACAO, "
                              "CODIGO_EMPRESA, AUTOMATICO, SITUACAO) VALUES (?1, ?2, ?3, "
                              "'DOCUMENTO', 'ALMOX1', 1, 'M', 'MANUAL', ?4, ?5, 10, ?3, 'ALMOX1', "
                              "1, 0, 'F')");
            // ?5 fills the requested, approved, withdrawn and typed quantity alike: a routine
            // issue is served in full and typed in the stock unit. ?1 serves both as the year of
            // the key and as ANO_ORDEM_SERVICO.
            Statement item(db, "INSERT INTO \"TAVRO_MAT.ITEM_REQUISICAO\" (ANO_REQUISICAO, "
                               "NUMERO_REQUISICAO, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                               "QUANTIDADE_REQUISITADA, QUANTIDADE_APROVADA, QUANTIDADE_RETIRADA, "
                               "QUANTIDADE_DIGITADA_RET, CODIGO_UNIDADE_DIGITADA_RET, "
                               "DATA_ATENDIMENTO, ORIGEM, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, "
                               "ANO_ORDEM_SERVICO) VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?5, ?5, ?6, "
                               "?7, 'MANUAL', ?8, ?9, ?1)");
            // Starts well above the 1 to 8 of the fixed requisitions and keeps counting across a
            // change of year, so a number is not used twice even though the year is part of the
            // key.
            long long numero = 100;
            // Counts down from the oldest week, so that numbers rise together with dates.
            for (int semana = 12; semana >= 1; --semana) {
                // The + 1 puts the days at 83 days before today for week 12 and 6 days before for
                // week 1, seven days apart. None of the issues falls on today or later.
                const QDate dia = today.addDays(-7 * semana + 1);
                const std::string data =
                    dia.toString(QStringLiteral("yyyy-MM-dd 10:30:00")).toStdString();
                for (const auto& r : rotina) {
                    cab.reset();
                    // The year comes from the issue date and not from today, so that weeks before
                    // New Year carry the old year, as {A-n} does in the scripts.
                    cab.bind(1, dia.year()).bind(2, numero).bind(3, data).bind(4, r.funcionario);
                    cab.bind(5, "REPOSIÇÃO SEMANAL");
                    cab.run();
                    item.reset();
                    // Year and number repeat those of the header just written and tie the item to
                    // it, so the header has to go in first.
                    item.bind(1, dia.year()).bind(2, numero).bind(3, r.material);
                    item.bind(4, r.almoxarifado).bind(5, r.quantidade).bind(6, r.unidade);
                    item.bind(7, data).bind(8, r.objetoCusto).bind(9, r.empenho);
                    item.run();
                    // Advanced per requisition and not per week; 12 weeks of 5 rows use the
                    // numbers 100 to 159.
                    ++numero;
                }
            }
            // The requisitions above took fixed numbers without asking the sequence, so it has to
            // be moved past them, or new requisitions would be given numbers already in use. After
            // the loop numero is 160 and 159 is stored. Anyone adding requisitions must do it
            // before this point and through numero.
            Statement seq(db, "UPDATE \"TAVRO.SEQUENCIA\" SET ULTIMO_VALOR = ?1 "
                              "WHERE NOME = 'TAVRO_MAT.SQ_NUMERO_REQUISICAO'");
            seq.bind(1, numero - 1); // the last number used: the next one is free
            seq.run();
        }
        // Keeps the work. With no transaction open around it the release commits; otherwise the
        // rows become part of the caller's transaction and stand or fall with it. It is inside the
        // try, so a release that throws is rolled back too.
        exec(db, "RELEASE suite_demo");
    } catch (...) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE is needed
        // to remove it and end the transaction it may have started. The prepared statements of the
        // try block are already destroyed when this runs. The plain SQLite call has its result
        // ignored, so nothing thrown here can replace the exception being handled.
        sqlite3_exec(db, "ROLLBACK TO suite_demo; RELEASE suite_demo", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace suite
