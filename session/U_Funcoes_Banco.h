#pragma once
// Small, recurring database questions every form asks: who is the user, which company is
// current, what is the server's clock, the next number of a sequence, the value behind a
// code, a configuration switch, whether a record carries unsaved changes; and switching
// all input controls of a container at once. Each routine that touches the database runs
// one statement on its own short-lived query on "Data_Base" and keeps no state.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

#include <memory>

class QWidget;

namespace db {
class Query;
}

// The company's name in upper case; "<Todas>" for a code of 0 or less (no database access);
// the empty text for a code with no company.
QString GetNomeEmpresa(double codigo_empresa);

// The logo of the session's current company, owned by the caller; nullptr when there is
// none or it cannot be read. Never raises.
std::unique_ptr<QImage> GetLogotipoEmpresa();

// The database account name of the session.
QString GetUsuario();

// The value of `coluna` in the first row of `tabela` whose `chave` equals `valor` (bound as
// text) and, when `condicao` is not empty, that meets it; Null when no row matches.
// The names and the condition are pasted into the statement: callers pass fixed names and
// conditions built from numbers only, never text typed by the user.
QVariant BuscaValor(const QString& tabela, const QString& coluna, const QString& chave,
                    const QString& condicao, const QVariant& valor);

// A column of the suite's configuration row; Null without a row.
QVariant GetConfiguracao(const QString& coluna);

// The session's current company code, as an integer.
QVariant GetEmpresaAtual();

// The next value of a sequence ("TAVRO_MAT.SQ_NUMERO_REQUISICAO"); any failure raises
// "Sequence <name> não existe!".
double ProximoSequencial(const QString& sequencia);

// Makes every input control inside `container` (at any depth) editable or not: edit boxes
// become read-only but stay enabled (their text can still be copied); the other input
// controls are enabled or disabled; labels, panels and the like are left alone.
void HabilitaControles(QWidget* container, bool habilita);

// The server's date and time. A clock outside the dates the suite can value (see
// DataValorizavel) raises a message saying so, instead of a date nothing could be saved with.
QDateTime GetDataServidor();

// The dates the suite can value: 01/01/1900 to 31/12/9998. Stock and costs of a day are read
// up to the start of the next one and consumption weeks back, and dates are kept with four
// digits for the year: at the edges of what the engine stores a posting would be valued at 0
// without a word. Earlier dates are no dates of a stock movement.
QDate PrimeiraDataValorizavel();
QDate UltimaDataValorizavel();
bool DataValorizavel(const QDate& data);
// "A data … está fora do intervalo …": the refusal of a date outside that range, naming it as
// the user typed or the server gave it, in the session's language.
QString MensagemDataForaDoIntervalo(const QString& data);

// Whether the current record of `dataset` carries a change not yet saved.
bool RegistroAlterado(db::Query* dataset);
