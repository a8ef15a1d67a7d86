/*
 * Builds the SQL text of a search from a column, an operator and typed words. envolve wraps a
 * statement and adds two marker lines; linhaWhere or linhaWherePalavras makes the condition, and
 * trocaCondicao and trocaOrdem place condition and ordering at the markers, so that a repeated
 * search replaces the earlier one instead of stacking on it. A single word goes in as a literal,
 * several go through parameters filled from padroesPalavras.
 */
#include "search/SearchText.h"

#include "platform/db/SqlLiteral.h"

namespace search {

// The two letter ranges lie 32 code units apart, so only a letter in range is shifted: "ação"
// gives "AçãO".
QString maiusculasAZ(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return out;
}

QString minusculasAZ(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return out;
}

// A run of blanks closes at most one word, and the last word is added after the loop: " ab  c "
// gives "ab" and "c".
QStringList palavras(const QString& text) {
    QStringList out;
    QString atual;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!atual.isEmpty())
                out << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    if (!atual.isEmpty())
        out << atual;
    return out;
}

QString literal(const QString& text) {
    return db::sqlText(text);
}

QString identificador(const QString& name) {
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QString predicado(const QString& operador, const QString& valor) {
    // Outer blanks go before the pattern is built, so " ab " with Contendo gives LIKE '%ab%'.
    const QString palavra = valor.trimmed();
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + literal(u'%' + palavra + u'%') + u' ';
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + literal(palavra + u'%') + u' ';
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + literal(u'%' + palavra) + u' ';
    // Only the operators of the list may reach the statement as written.
    static const QStringList comparacoes = {QStringLiteral("="),  QStringLiteral("<"),
                                            QStringLiteral("<="), QStringLiteral(">"),
                                            QStringLiteral(">="), QStringLiteral("<>")};
    const QString op = comparacoes.contains(operador) ? operador : QStringLiteral("=");
    return op + u' ' + literal(palavra) + u' ';
}

namespace {

QString expressaoColuna(const QString& coluna, ModoCaixa modo) {
    switch (modo) {
    case ModoCaixa::Maiusculas:
        return QStringLiteral("Upper(") + identificador(coluna) + u')';
    case ModoCaixa::Minusculas:
        return QStringLiteral("Lower(") + identificador(coluna) + u')';
    case ModoCaixa::Identico:
        break;
    }
    return identificador(coluna);
}

QString converte(const QString& palavra, ModoCaixa modo) {
    switch (modo) {
    case ModoCaixa::Maiusculas:
        return maiusculasAZ(palavra);
    case ModoCaixa::Minusculas:
        return minusculasAZ(palavra);
    case ModoCaixa::Identico:
        break;
    }
    return palavra;
}

} // namespace

QString linhaWhere(const QString& coluna, const QString& operador, const QString& palavra,
                   ModoCaixa modo) {
    // Column and word take the same mode; otherwise a converted column would be compared with a
    // word left as typed.
    return QStringLiteral("WHERE ") + expressaoColuna(coluna, modo) + u' ' +
           predicado(operador, converte(palavra, modo));
}

QString linhaWherePalavras(const QString& coluna, int quantas, const QString& parametro,
                           ModoCaixa modo) {
    const QString expressao = expressaoColuna(coluna, modo);
    QStringList termos;
    // With quantas 2 and parametro "p" the terms end in LIKE :p1 and LIKE :p2, so the patterns
    // must be bound in word order.
    for (int i = 1; i <= quantas; ++i)
        termos << expressao + QStringLiteral(" LIKE :") + parametro + QString::number(i);
    return QStringLiteral("WHERE ") + termos.join(QStringLiteral(" AND ")) + u' ';
}

QStringList padroesPalavras(const QStringList& palavras, ModoCaixa modo) {
    QStringList out;
    for (const QString& p : palavras)
        out << u'%' + converte(p, modo) + u'%';
    return out;
}

namespace {

// Searching from the end finds the wrapper's own markers even when the wrapped statement contains
// the same text further up.
int ultimaCom(const QStringList& lines, const QString& marker) {
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i)
        if (lines.at(i).contains(marker))
            return i;
    return -1;
}

} // namespace

bool trocaCondicao(db::SqlText& sql, const QString& linha) {
    QStringList lines = sql.lines();
    const int where = ultimaCom(lines, kMarcadorWhere);
    const int order = ultimaCom(lines, kMarcadorOrderBy);
    if (where < 0 || order < where)
        return false;
    // Fresh from envolve the markers stand at 3 and 4: one entry goes, and linha lands at 4 under
    // the new marker. The next call finds them at 3 and 5 and removes two. The ORDER BY marker
    // stays, so an ordering already set survives.
    lines.remove(where, order - where);
    lines.insert(where, linha);
    lines.insert(where, kMarcadorWhere);
    sql.setLines(lines);
    return true;
}

void trocaOrdem(db::SqlText& sql, const QString& coluna) {
    QStringList lines = sql.lines();
    const int order = ultimaCom(lines, kMarcadorOrderBy);
    // Without a marker nothing is cut and the ordering is added at the end.
    if (order >= 0)
        lines.erase(lines.begin() + order, lines.end());
    lines << kMarcadorOrderBy << QStringLiteral("ORDER BY ") + identificador(coluna);
    sql.setLines(lines);
}

QStringList envolve(const QString& statement) {
    return {QStringLiteral("SELECT * FROM ("), statement, QStringLiteral(")"), kMarcadorWhere,
            kMarcadorOrderBy};
}

} // namespace search
