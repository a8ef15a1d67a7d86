#include "session/U_Funcoes_Banco.h"

#include "platform/db/Query.h"
#include "platform/db/SqlLiteral.h"

#include "platform/ui/Core.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <set>
#include <stdexcept>

namespace {

// Statements of these routines run on the module's database alias.
std::unique_ptr<db::Query> newQuery() {
    return std::make_unique<db::Query>("Data_Base");
}

} // namespace

QString GetNomeEmpresa(double codigo_empresa) {
    if (codigo_empresa <= 0)
        return QStringLiteral("<Todas>");
    auto q = newQuery();
    q->sql().add(QStringLiteral(
        "select RAZAO_SOCIAL NOME from TAVRO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q->paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q->open();
    return q->fieldByName(QStringLiteral("NOME")).asString().toUpper();
}

std::unique_ptr<QImage> GetLogotipoEmpresa() {
    try {
        auto q = newQuery();
        q->sql().add(QStringLiteral("SELECT LOGOTIPO FROM TAVRO_FIS.EMPRESA"));
        q->sql().add(QStringLiteral(" WHERE CODIGO_EMPRESA = TAVRO.PKG_TAVRO.GET_EMPRESA"));
        q->open();
        if (q->isEmpty())
            return nullptr;
        const db::Field& logo = q->fieldByName(QStringLiteral("LOGOTIPO"));
        if (logo.isNull())
            return nullptr;
        auto image = std::make_unique<QImage>();
        if (!image->loadFromData(logo.asBytes()))
            return nullptr;
        return image;
    } catch (const std::exception&) {
        // A report without a logo is better than no report.
        return nullptr;
    }
}

QString GetUsuario() {
    auto q = newQuery();
    q->sql().add(QStringLiteral("select user \"USER\" from dual"));
    q->open();
    return q->fieldByName(QStringLiteral("USER")).asString();
}

namespace {

// The key as the text the statement compares: a number as its digits. Qt writes the double
// 900000 as "9e+05", which the embedded engine reads back as a number but a server's
// whole-number column refuses (the stock consultation of material 900000 failed there).
QString chaveComoTexto(const QVariant& valor) {
    if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float)
        return db::numberText(valor);
    return valor.isValid() ? valor.toString() : QString();
}

} // namespace

QVariant BuscaValor(const QString& tabela, const QString& coluna, const QString& chave,
                    const QString& condicao, const QVariant& valor) {
    auto q = newQuery();
    q->sql().add(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela +
                 QStringLiteral(" WHERE ") + chave + QStringLiteral(" = :1"));
    if (!condicao.isEmpty())
        q->sql().add(QStringLiteral("AND (") + condicao + QStringLiteral(")"));
    q->paramByName(QStringLiteral("1")).setAsString(chaveComoTexto(valor));
    q->open();
    if (q->isEmpty())
        return {};
    return q->field(0).value();
}

QVariant GetConfiguracao(const QString& coluna) {
    auto q = newQuery();
    q->sql().add(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM TAVRO.CONFIG_TAVRO"));
    q->open();
    if (q->isEmpty())
        return {};
    return q->fieldByName(coluna).value();
}

QVariant GetEmpresaAtual() {
    auto q = newQuery();
    q->sql().add(QStringLiteral("select TAVRO.PKG_TAVRO.Get_Empresa EMPRESA from dual"));
    q->open();
    return QVariant(static_cast<int>(q->fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

double ProximoSequencial(const QString& sequencia) {
    const QString name = sequencia.trimmed();
    try {
        auto q = newQuery();
        q->sql().setText(QStringLiteral("SELECT ") + name +
                         QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        q->open();
        return q->fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const std::exception&) {
        throw std::runtime_error(
            (QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!")).toStdString());
    }
}

namespace {

// Edit boxes: read-only rather than disabled.
bool isEditBox(const QWidget* control) {
    if (!qobject_cast<const QLineEdit*>(control))
        return false;
    const QString kind = ui::componentClass(control);
    return kind == QLatin1String("TEdit") || kind == QLatin1String("TDBEdit") ||
           kind == QLatin1String("QLineEdit");
}

// Other text-edit controls (memos, masked and numeric edits): enabled or disabled.
bool isOtherTextEdit(const QWidget* control) {
    return qobject_cast<const QLineEdit*>(control) ||
           qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QTextEdit*>(control);
}

// Buttons, check boxes, radio groups, date edits, lookup combo boxes and grids.
bool isSwitchedControl(const QWidget* control) {
    static const std::set<QString> kinds{
        QStringLiteral("TButton"),        QStringLiteral("TBitBtn"),
        QStringLiteral("TSpeedButton"),   QStringLiteral("TCheckBox"),
        QStringLiteral("TRadioGroup"),    QStringLiteral("TDateEdit"),
        QStringLiteral("TDBDateEdit"),    QStringLiteral("TDBLookupComboBox"),
        QStringLiteral("TGridTableView"), QStringLiteral("TGridBandedTableView")};
    return kinds.count(ui::componentClass(control)) > 0;
}

// Qt builds compound controls (combo boxes, spin boxes, views) from inner widgets that are
// parts of the control, not controls of the form: those are never visited.
bool isCompoundControl(const QWidget* control) {
    return isEditBox(control) || isOtherTextEdit(control) || isSwitchedControl(control) ||
           qobject_cast<const QComboBox*>(control) ||
           qobject_cast<const QAbstractSpinBox*>(control) ||
           qobject_cast<const QAbstractItemView*>(control) ||
           qobject_cast<const QAbstractButton*>(control);
}

} // namespace

void HabilitaControles(QWidget* container, bool habilita) {
    if (!container)
        return;
    // The children are taken once: a handler reacting to the change cannot make the walk
    // skip or repeat a control.
    const QList<QWidget*> children =
        container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (!isCompoundControl(child) &&
            !child->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
            HabilitaControles(child, habilita);

        if (isEditBox(child))
            static_cast<QLineEdit*>(child)->setReadOnly(!habilita);
        else if (isOtherTextEdit(child) || isSwitchedControl(child))
            child->setEnabled(habilita);
    }
}

QDateTime GetDataServidor() {
    auto q = newQuery();
    q->sql().add(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q->open();
    db::Field& campo = q->fieldByName(QStringLiteral("Data"));
    QDateTime data;
    try {
        data = campo.asDateTime();
    } catch (const std::exception&) {
        // A clock the date type cannot hold (a year before 1 or past 9999) is still a clock
        // outside the range: the same message says so.
    }
    if (!data.isValid() || !DataValorizavel(data.date()))
        throw std::runtime_error(
            (MensagemDataForaDoIntervalo(data.isValid()
                                             ? data.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                             : campo.asString()) +
             QLatin1Char(' ') +
             QCoreApplication::translate("saida_materiais",
                                         "Acerte o relógio do servidor de banco de dados."))
                .toStdString());
    return data;
}

QDate PrimeiraDataValorizavel() {
    return {1900, 1, 1};
}

QDate UltimaDataValorizavel() {
    return {9998, 12, 31};
}

bool DataValorizavel(const QDate& data) {
    return data.isValid() && data >= PrimeiraDataValorizavel() && data <= UltimaDataValorizavel();
}

QString MensagemDataForaDoIntervalo(const QString& data) {
    return QCoreApplication::translate("saida_materiais",
                                       "A data %1 está fora do intervalo de datas que o sistema "
                                       "trata (de %2 a %3).")
        .arg(data, PrimeiraDataValorizavel().toString(QStringLiteral("dd/MM/yyyy")),
             UltimaDataValorizavel().toString(QStringLiteral("dd/MM/yyyy")));
}

bool RegistroAlterado(db::Query* dataset) {
    if (!dataset || !dataset->active())
        return false;
    const auto state = dataset->state();
    // A record being inserted is current even when the result has no rows.
    if (state != db::DatasetState::Insert && dataset->currentRow() < 0)
        return false;
    for (db::Field* field : dataset->fields()) {
        if (field->isBlob()) {
            if (field->blobModified())
                return true;
            continue;
        }
        if (state == db::DatasetState::Edit) {
            const QVariant before = field->oldValue();
            const QVariant now = field->value();
            const QString beforeText = before.isValid() ? before.toString() : QString();
            const QString nowText = now.isValid() ? now.toString() : QString();
            if (beforeText != nowText)
                return true;
        } else if (state == db::DatasetState::Insert) {
            if (!field->isNull())
                return true;
        }
    }
    return false;
}
