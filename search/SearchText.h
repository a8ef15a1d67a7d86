#pragma once
// The text rules the search dialogs share: the search style, case conversion of the
// letters a to z only, SQL literals, the comparison a chosen operator makes of a typed word
// (`Predicado`), and the rewriting of a wrapped statement at its marker lines.
//
// Everything a user types reaches the database as a string literal with its single quotes
// doubled; only names taken from the result's own fields are written as identifiers.

#include "platform/db/SqlText.h"

#include <QString>
#include <QStringList>

// The search style of the column search dialogs: without the word panel (pgSingle) or
// with it (pgWordSearch).
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

namespace search {

inline const QString kMarcadorWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString kMarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// Upper (lower) case of the letters a to z only: accented letters stay as typed, since the
// suite's data keeps them as entered.
QString maiusculasAZ(const QString& text);
QString minusculasAZ(const QString& text);

// The words of a word box: its text split at blanks, empty pieces left out.
QStringList palavras(const QString& text);

// `text` as an SQL string literal: between single quotes, inner single quotes doubled.
QString literal(const QString& text);
// `name` as a quoted identifier: between double quotes, inner double quotes doubled.
QString identificador(const QString& name);

// The comparison text for an operator of the operator lists ("Contendo", "Iniciado",
// "Finalizado", "=", "<", "<=", ">", ">=", "<>") and a word: LIKE with the pattern, or the
// operator with the word, always as a literal, followed by one blank.
QString predicado(const QString& operador, const QString& valor);

// The case mode of a word search.
enum class ModoCaixa { Maiusculas, Minusculas, Identico };
// The WHERE entry of a word search: "WHERE " + the column (inside Upper or Lower by the
// mode) + " " + the comparison of the word converted by the mode.
QString linhaWhere(const QString& coluna, const QString& operador, const QString& palavra,
                   ModoCaixa modo);

// The WHERE entry of a word search for several words, each of which must appear in the
// column: "WHERE " + one LIKE per word on the column (inside Upper or Lower by the mode), each
// against the parameter `parametro` + its 1-based number. The patterns the parameters take
// are `padroesPalavras` of the same words and mode.
QString linhaWherePalavras(const QString& coluna, int quantas, const QString& parametro,
                           ModoCaixa modo);
// "%" + word + "%" for each word, converted by the mode.
QStringList padroesPalavras(const QStringList& palavras, ModoCaixa modo);

// Replaces the search condition of a wrapped statement: the entries from the last WHERE
// marker up to the last ORDER BY marker give way to the marker and `linha`. Returns false
// (and changes nothing) when the statement has no markers.
bool trocaCondicao(db::SqlText& sql, const QString& linha);
// Replaces the ordering of a wrapped statement: the last ORDER BY marker and everything
// after it give way to the marker and "ORDER BY " + the quoted column.
void trocaOrdem(db::SqlText& sql, const QString& coluna);

// The wrapped form of a caller's statement: "SELECT * FROM (", the statement as one entry,
// ")", the WHERE marker and the ORDER BY marker.
QStringList envolve(const QString& statement);

} // namespace search
