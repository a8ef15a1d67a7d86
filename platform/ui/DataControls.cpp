/*
 * Connects form controls to datasets: a DataSource listens to one query and passes its change
 * events to the links registered with it, and the controls answer by reading their field or rows
 * again. Data goes back when an edit is left or a lookup entry is picked: the control asks
 * DataSource::edit() for an editable record and writes the field only if that succeeds. The flags
 * showing_ and filling_ mark text and selections the controls set themselves, so that these are
 * not taken for input. The lookup box follows two datasets, one for its record and one for its
 * list.
 */
#include "platform/ui/DataControls.h"

#include "platform/db/DisplayFormat.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QKeyEvent>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ui {

namespace {
// QLineEdit's own default: no limit.
constexpr int kNoLengthLimit = 32767;

// A caption's '&' marks an accelerator; "&&" is a literal ampersand.
QString withoutAccelerator(const QString& caption) {
    // Copies the caption character by character: "&Valor && Taxa" becomes "Valor & Taxa". A single
    // '&' at the very end is dropped too.
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}
} // namespace

// Formats a value taken from any row, not just the current one; the field supplies only the type
// and the display format. The lookup list relies on this to format rows it has not moved to. Null
// and invalid values give an empty text.
QString displayText(const db::Field& field, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    // Without a display format, 1234567 held as an integer first becomes "1.234.567" in a locale
    // that groups with dots, then "1234567" once the separators are removed. With a format, or for
    // a value held as a double, formatNumber does the work.
    auto number = [&field, &value](double v) {
        // A whole number read as such is shown with all its digits (a double holds 15).
        if (field.displayFormat().isEmpty() &&
            (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int))
            return QLocale().toString(value.toLongLong()).remove(QLocale().groupSeparator());
        return db::formatNumber(v, field.displayFormat());
    };
    // The field's declared type decides first, so a number that arrives as text in a Float field
    // is still formatted as a number. Only an Unknown type falls through to the second switch,
    // which goes by the type of the value itself.
    switch (field.dataType()) {
    case db::DataType::Float:
    case db::DataType::Integer:
        return number(value.toDouble());
    case db::DataType::Date:
    case db::DataType::DateTime:
        return db::formatDateTime(value.toDateTime());
    case db::DataType::Blob:
        return QStringLiteral("(BLOB)");
    case db::DataType::String:
        return value.toString();
    case db::DataType::Unknown:
        break;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return number(value.toDouble());
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return db::formatDateTime(value.toDateTime());
    default:
        return value.toString();
    }
}

// ---- DataLink, DataSource --------------------------------------------------------------

DataLink::~DataLink() {
    // Takes the link out of its source's list, which would otherwise keep a dangling pointer. No
    // dataset is left once the source is null, so the virtual dataChanged is not called during
    // destruction.
    setDataSource(nullptr);
}

void DataLink::setDataSource(DataSource* source) {
    if (source_ == source)
        return;
    if (source_) {
        auto& links = source_->links_;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    // The new source must be in place before dataset() is asked below, since dataset() goes
    // through source_. The DataReset then makes the control show the new data at once; a source
    // without a dataset sends nothing.
    source_ = source;
    if (source_)
        source_->links_.push_back(this);
    if (db::Query* q = dataset())
        dataChanged(*q, {db::DatasetEvent::DataReset});
}

db::Query* DataLink::dataset() const {
    return source_ ? source_->dataSet() : nullptr;
}

bool DataLink::active() const {
    db::Query* q = dataset();
    return q && q->active();
}

DataSource::DataSource(QObject* parent, const QString& name, db::Query* dataset) : QObject(parent) {
    setObjectName(name);
    setComponentClass(this, "TDataSource");
    // Only a source whose parent is a widget inside a form is registered as a component of that
    // form.
    if (parent && parent->isWidgetType())
        if (Form* form = parentForm(static_cast<QWidget*>(parent)))
            form->addComponent(this);
    setDataSet(dataset);
}

DataSource::~DataSource() {
    if (dataset_)
        dataset_->removeListener(this);
    // Clears the links' back pointers directly instead of through setDataSource, which would edit
    // links_ in the middle of the loop. Links that outlive the source then report no dataset.
    for (DataLink* link : std::vector<DataLink*>(links_))
        link->source_ = nullptr;
}

void DataSource::setDataSet(db::Query* dataset) {
    if (dataset_ == dataset)
        return;
    if (dataset_)
        dataset_->removeListener(this);
    dataset_ = dataset;
    if (dataset_) {
        dataset_->addListener(this);
        // Loops over a copy, because a control may attach or detach a link while it handles the
        // event, and that would invalidate iterators into links_.
        for (DataLink* link : std::vector<DataLink*>(links_))
            link->dataChanged(*dataset_, {db::DatasetEvent::DataReset});
    }
}

// Answers whether a field may be written now, and may change the dataset's state to get there. A
// dataset already in Edit or Insert gives true even when autoEdit_ is off; from Browse, it needs
// autoEdit_, a modifiable dataset and at least one row.
bool DataSource::edit() {
    if (!dataset_ || !dataset_->active())
        return false;
    const auto state = dataset_->state();
    if (state == db::DatasetState::Edit || state == db::DatasetState::Insert)
        return true;
    if (!autoEdit_ || state != db::DatasetState::Browse || !dataset_->canModify() ||
        dataset_->isEmpty())
        return false;
    dataset_->edit();
    // The state is read again because the call to edit() alone does not show that the dataset
    // entered Edit.
    return dataset_->state() == db::DatasetState::Edit;
}

void DataSource::datasetChanged(db::Query& query, const db::DatasetChange& change) {
    // The pointer is dropped before the links are told, so that a control asking for its field
    // during this event finds no dataset and shows nothing, and the destructor does not call a
    // query that is gone.
    if (change.event == db::DatasetEvent::Destroyed)
        dataset_ = nullptr;
    for (DataLink* link : std::vector<DataLink*>(links_))
        link->dataChanged(query, change);
}

// ---- DBEdit ----------------------------------------------------------------------------

DBEdit::DBEdit(QWidget* parent, const QString& name) : Edit(parent, name, "TDBEdit") {
    // Typing and setText from other code both count as a modification; only text that showField
    // puts in does not.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!showing_)
            modified_ = true;
    });
}

void DBEdit::setDataField(const QString& field) {
    dataField_ = field;
    showField();
}

// Looks the field up anew on each call instead of keeping a pointer, so closing or replacing the
// dataset leaves nothing stale here. Null means no source, no active dataset or no such field.
db::Field* DBEdit::field() const {
    db::Query* q = dataset();
    return q && q->active() ? q->findField(dataField_) : nullptr;
}

void DBEdit::showField() {
    showing_ = true;
    db::Field* f = field();
    // A text field takes no more characters than its column holds.
    const int limit =
        f && f->dataType() == db::DataType::String && f->size() > 0 ? f->size() : kNoLengthLimit;
    // The limit is set before the text: a longer text for the new field would be cut to the
    // previous field's length. Both steps can emit textChanged, so they run while showing_ is set.
    if (maxLength() != limit)
        setMaxLength(limit);
    setText(f ? fieldText(*f) : QString());
    showing_ = false;
    // The edit now matches the record, so updateRecord has nothing to write until the text changes
    // again.
    modified_ = false;
}

void DBEdit::reset() {
    showField();
}

bool DBEdit::canModify() {
    db::Field* f = field();
    // The call to edit() comes last because it can put the dataset into Edit; a read-only field or
    // control must be ruled out before that happens.
    return f && !f->readOnly() && !isReadOnly() && dataSource() && dataSource()->edit();
}

// Writes the text to the field if it was changed since the last showField. A non-null field()
// implies a data source, which is why dataSource() is used unchecked.
void DBEdit::updateRecord() {
    if (!modified_)
        return;
    db::Field* f = field();
    if (!f)
        return;
    if (!dataSource()->edit())
        return;
    writeField(*f);
    // Reached only when writeField did not throw. After a refused text modified_ stays true, so
    // the next attempt to leave the edit checks it again.
    modified_ = false;
}

// With the focus the edit shows the plain value to type over; without it, the value formatted for
// display.
QString DBEdit::fieldText(db::Field& field) const {
    return hasFocus() ? field.asString() : field.displayText();
}

// Finds the name used in error messages: the first captioned label whose buddy is this edit, then
// the field's display label, then the bare field name when there is no field.
QString DBEdit::caption() const {
    // The label the user reads beside the edit (the one whose accelerator focuses it).
    if (QWidget* form = window())
        for (Label* label : form->findChildren<Label*>())
            if (label->buddy() == this && !label->caption().isEmpty())
                return withoutAccelerator(label->caption());
    db::Field* f = field();
    return f ? f->displayLabel() : dataField_;
}

bool DBEdit::numeric() const {
    db::Field* f = field();
    return f && (f->dataType() == db::DataType::Float || f->dataType() == db::DataType::Integer);
}

// Blank text skips both number checks and goes to the field as it is. The two-argument arg() fills
// both places in one pass, so a '%2' inside the typed text is not replaced by the caption.
void DBEdit::writeField(db::Field& field) {
    if (numeric()) {
        // A text that is no number (pasted, or set in code) is refused in the user's
        // language, naming the field as the form labels it.
        double value = 0;
        const QString typed = text();
        if (!typed.trimmed().isEmpty() && !db::parseNumber(typed, value))
            throw db::DatabaseError(
                tr("'%1' não é um número válido para o campo %2.").arg(typed, caption()));
        // For an Integer field a parsed 12.5 differs from its truncated 12 and is refused, while
        // 12.0 passes. A Float field skips this test.
        if (!typed.trimmed().isEmpty() && field.dataType() == db::DataType::Integer &&
            value != std::trunc(value))
            throw db::DatabaseError(
                tr("'%1' não é um número inteiro válido para o campo %2.").arg(typed, caption()));
    }
    field.setAsString(text());
}

void DBEdit::doExit() {
    try {
        updateRecord();
    } catch (...) {
        // Puts the user back on the refused text, selected for retyping. The rethrow skips the
        // base exit step and lets the caller see the error.
        setFocus(Qt::OtherFocusReason);
        selectAll();
        throw;
    }
    Edit::doExit();
}

void DBEdit::keyPressEvent(QKeyEvent* event) {
    const QChar ch = keyChar(event);
    // Esc drops the typed text and shows the field's value again. The key is accepted, so it does
    // not travel on to the parent widget.
    if (ch.unicode() == 0x1b) {
        reset();
        selectAll();
        event->accept();
        return;
    }
    // Backspace and other control characters count as changes along with printable ones. Enter,
    // the character 0x03 and keys without a character, such as the arrows, do not, so they work in
    // a read-only field and do not start an edit.
    const bool changes = (!ch.isNull() && ch.unicode() != 0x03 && ch.unicode() != u'\r') ||
                         event->key() == Qt::Key_Delete;
    // The dataset enters Edit here, before the key alters the text. If that is not possible the
    // key is swallowed.
    if (changes && !canModify()) {
        event->accept();
        return;
    }
    const bool typed = !ch.isNull() && ch.isPrint() && !(event->modifiers() & Qt::ControlModifier);
    if (typed && numeric()) {
        // A number field takes digits, a sign and the decimal separator; either decimal key
        // ('.' or ',') types the locale's separator, so "7,5" and "7.5" both mean 7.5.
        const QLocale locale;
        const QString decimal = locale.decimalPoint();
        // Stays empty for a refused key. With a comma locale, '.' after "7" in a Float field gives
        // "7,"; a second separator is refused, as is any separator in an Integer field.
        QString insert;
        if (ch.isDigit() || ch == u'-' || ch == u'+' || QString(ch) == locale.negativeSign())
            insert = ch;
        else if ((ch == u'.' || ch == u',' || QString(ch) == decimal) &&
                 field()->dataType() == db::DataType::Float && !text().contains(decimal))
            insert = decimal;
        if (insert.isEmpty()) {
            beep();
            event->accept();
            return;
        }
        if (insert != QString(ch)) {
            // The base class inserts the text carried by the event, so a substituted separator
            // needs an event of its own. It goes straight to the base handler and does not pass
            // through this filter again.
            QKeyEvent replaced(event->type(), event->key(), event->modifiers(), insert);
            Edit::keyPressEvent(&replaced);
            event->accept();
            return;
        }
    }
    Edit::keyPressEvent(event);
}

// StateChanged must be ignored: the first keystroke puts the dataset into Edit, and showing the
// field again then would discard text not yet written. A FieldChanged that names no field counts
// as concerning this one.
void DBEdit::dataChanged(db::Query&, const db::DatasetChange& change) {
    switch (change.event) {
    case db::DatasetEvent::RowsFetched:
    case db::DatasetEvent::StateChanged:
        return;
    case db::DatasetEvent::FieldChanged:
        if (change.field && change.field->name().compare(dataField_, Qt::CaseInsensitive) != 0)
            return;
        break;
    default:
        break;
    }
    showField();
}

// ---- DBText ----------------------------------------------------------------------------

DBText::DBText(QWidget* parent, const QString& name)
    : QLabel(parent), Control(this, parent, name, "TDBText") {
    setAttribute(Qt::WA_TranslucentBackground);
}

void DBText::setDataField(const QString& field) {
    dataField_ = field;
    showField();
}

void DBText::showField() {
    db::Query* q = dataset();
    db::Field* f = q && q->active() ? q->findField(dataField_) : nullptr;
    setText(f ? f->displayText() : QString());
}

// Unlike the edit, a label holds no typed text, so it can refresh on StateChanged as well.
void DBText::dataChanged(db::Query&, const db::DatasetChange& change) {
    if (change.event == db::DatasetEvent::RowsFetched)
        return;
    if (change.event == db::DatasetEvent::FieldChanged && change.field &&
        change.field->name().compare(dataField_, Qt::CaseInsensitive) != 0)
        return;
    showField();
}

// ---- DBSumText -------------------------------------------------------------------------

DBSumText::DBSumText(QWidget* parent, const QString& name)
    : QLabel(parent), Control(this, parent, name, "TDBSumText") {
    setAttribute(Qt::WA_TranslucentBackground);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void DBSumText::setDataField(const QString& field) {
    dataField_ = field;
    recalculate();
}

void DBSumText::setFormat(const QString& mask) {
    format_ = mask;
    recalculate();
}

// Adds up the column over the fetched rows, skipping nulls. An active dataset without rows shows a
// formatted zero, while a missing field or closed dataset shows an empty text.
void DBSumText::recalculate() {
    db::Query* q = dataset();
    db::Field* f = q && q->active() ? q->findField(dataField_) : nullptr;
    total_ = 0;
    if (f) {
        // Rows not yet fetched would be missing from the total. A unidirectional query is not read
        // ahead, so its sum covers only the rows fetched so far.
        if (!q->unidirectional())
            q->fetchAll();
        const int column = f->index();
        for (int row = 0; row < q->fetchedRowCount(); ++row) {
            const QVariant v = q->rowValue(row, column);
            if (v.isValid() && !v.isNull())
                total_ += v.toDouble();
        }
    }
    // The control's own mask wins over the field's display format.
    const QString mask = !format_.isEmpty() ? format_ : f ? f->displayFormat() : QString();
    setText(f ? db::formatNumber(total_, mask) : QString());
}

void DBSumText::dataChanged(db::Query& query, const db::DatasetChange& change) {
    switch (change.event) {
    case db::DatasetEvent::Opened:
    case db::DatasetEvent::Closed:
    case db::DatasetEvent::RecordChanged:
    case db::DatasetEvent::RowsRemoved:
    case db::DatasetEvent::DataReset:
        break;
    default:
        // Rows read later (RowsFetched) cannot be: the sum reads every row.
        return;
    }
    // While a record is being edited or inserted the previous total stays on show.
    if (query.state() == db::DatasetState::Edit || query.state() == db::DatasetState::Insert)
        return;
    recalculate();
}

// ---- DBDateEdit ------------------------------------------------------------------------

DBDateEdit::DBDateEdit(QWidget* parent, const QString& name) : DBEdit(parent, name) {
    // Replaces the "TDBEdit" name given by the base constructor, since component names are
    // compared exactly.
    setComponentClass(this, "TDBDateEdit");
    setInputMask(QStringLiteral("99/99/9999;_"));
}

QDate DBDateEdit::date() const {
    // The unfilled mask reads as "//", which gives an invalid date, as does an impossible day such
    // as 31/02/2024.
    return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
}

void DBDateEdit::doExit() {
    QString digits = text();
    digits.remove(u'/');
    // This check must run before the base exit step: writeField clears the field for an invalid
    // date, so 31/02/2024 would silently erase the stored value. A mask with no digits passes and
    // is written as no date.
    if (!digits.trimmed().isEmpty() && !date().isValid()) {
        const QString typed = text();
        setFocus(Qt::OtherFocusReason);
        selectAll();
        throw std::runtime_error(tr("'%1' não é uma data válida").arg(typed).toStdString());
    }
    DBEdit::doExit();
}

// Uses the same form with or without the focus, because the text must fit the input mask and be
// readable by date().
QString DBDateEdit::fieldText(db::Field& field) const {
    const QDateTime value = field.asDateTime();
    return value.isValid() ? value.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

void DBDateEdit::writeField(db::Field& field) {
    const QDate d = date();
    if (!d.isValid())
        field.clear(); // an empty mask is no date at all
    else
        field.setAsDateTime(QDateTime(d, QTime(0, 0)));
}

// ---- DBLookupComboBox ------------------------------------------------------------------

class DBLookupComboBox::ListLink : public DataLink {
public:
    explicit ListLink(DBLookupComboBox* owner) : owner_(owner) {}

protected:
    void dataChanged(db::Query&, const db::DatasetChange& change) override {
        switch (change.event) {
        case db::DatasetEvent::Opened:
        case db::DatasetEvent::Closed:
        case db::DatasetEvent::DataReset:
        case db::DatasetEvent::RowsInserted:
        case db::DatasetEvent::RowsRemoved:
        case db::DatasetEvent::RecordChanged:
            owner_->reloadList();
            break;
        default:
            break;
        }
    }

private:
    DBLookupComboBox* owner_;
};

DBLookupComboBox::DBLookupComboBox(QWidget* parent, const QString& name)
    : QComboBox(parent), Control(this, parent, name, "TDBLookupComboBox"),
      listLink_(std::make_unique<ListLink>(this)) {
    setEditable(false);
    // The activated signal comes only from a user's pick, not from setCurrentIndex, so showing a
    // record's key does not write it back.
    connect(this, &QComboBox::activated, this,
            [this](int index) { guarded(this, [this, index] { chosen(index); }); });
}

// Defined here because destroying listLink_ needs the complete ListLink type.
DBLookupComboBox::~DBLookupComboBox() = default;

void DBLookupComboBox::setListSource(DataSource* source) {
    listSource_ = source;
    listLink_->setDataSource(source);
    // The link reports nothing when the new source is null or has no dataset, so this call is what
    // empties the list then.
    reloadList();
}

void DBLookupComboBox::setDataField(const QString& field) {
    dataField_ = field;
    // A source attached before the field name was set had its event ignored, so the current value
    // is read now.
    if (db::Query* q = dataset())
        dataChanged(*q, {db::DatasetEvent::DataReset});
}

namespace {
// Compares as numbers when both sides convert, so an integer 5, a double 5.0 and the text "5" are
// the same key. Otherwise the texts must match exactly. An invalid key matches nothing, which
// leaves the box without a selection.
bool sameKey(const QVariant& a, const QVariant& b) {
    if (!a.isValid() || !b.isValid())
        return false;
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    if (okA && okB)
        return x == y;
    return a.toString() == b.toString();
}
} // namespace

// Rebuilds the entries so that entry i, keys_[i] and row i of the list dataset belong together;
// setKeyValue and chosen pass entry numbers to moveTo on that basis. keyValue_ is kept even when
// no row matches, so a key set before the list opens is selected once the rows arrive.
void DBLookupComboBox::reloadList() {
    filling_ = true;
    clear();
    keys_.clear();
    db::Query* q = listSource_ ? listSource_->dataSet() : nullptr;
    if (q && q->active()) {
        db::Field* key = q->findField(keyField_);
        db::Field* shown = q->findField(listField_);
        if (key && shown) {
            q->fetchAll();
            for (int r = 0; r < q->fetchedRowCount(); ++r) {
                keys_.push_back(q->rowValue(r, key->index()));
                addItem(displayText(*shown, q->rowValue(r, shown->index())));
            }
        }
    }
    int found = -1;
    for (int i = 0; i < static_cast<int>(keys_.size()); ++i)
        if (sameKey(keys_[i], keyValue_))
            found = i;
    setCurrentIndex(found);
    filling_ = false;
}

void DBLookupComboBox::setKeyValue(const QVariant& key) {
    keyValue_ = key;
    int found = -1;
    for (int i = 0; i < static_cast<int>(keys_.size()); ++i)
        if (sameKey(keys_[i], key)) {
            found = i;
            break;
        }
    filling_ = true;
    setCurrentIndex(found);
    filling_ = false;
    db::Query* q = listSource_ ? listSource_->dataSet() : nullptr;
    // Moves the list dataset to the matching row, so other controls bound to it follow the
    // selection.
    if (found >= 0 && q && q->active())
        q->moveTo(found);
}

void DBLookupComboBox::chosen(int index) {
    if (filling_ || index < 0 || index >= static_cast<int>(keys_.size()))
        return;
    // Taken before the list dataset moves: if the move causes a reload, the new key is the one
    // selected again.
    keyValue_ = keys_[index];
    if (db::Query* q = listSource_ ? listSource_->dataSet() : nullptr; q && q->active())
        q->moveTo(index);
    // An empty dataField_ lets the box work without a record. A true result from edit() implies an
    // active dataset, so dataset() can be used unchecked.
    if (!dataField_.isEmpty() && dataSource() && dataSource()->edit())
        if (db::Field* f = dataset()->findField(dataField_))
            f->setValue(keyValue_);
    fire(onClick, this);
}

// Shows the record's key through setKeyValue, which neither writes the field nor runs onClick.
void DBLookupComboBox::dataChanged(db::Query& query, const db::DatasetChange& change) {
    if (dataField_.isEmpty() || !query.active())
        return;
    if (change.event == db::DatasetEvent::RowsFetched)
        return;
    if (db::Field* f = query.findField(dataField_))
        setKeyValue(f->value());
}

} // namespace ui
