#pragma once
// Data-aware controls over db::Query. A data source links a query to its controls; an edit
// bound to a field shows the current record's value, writes its text into the field when
// it loses the focus and then runs its exit handler.

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace ui {

class DataSource;

// Hears a data source's dataset; controls and grids derive from it.
class DataLink {
public:
    virtual ~DataLink();
    DataSource* dataSource() const { return source_; }
    void setDataSource(DataSource* source);
    db::Query* dataset() const;
    // Whether the dataset is open.
    bool active() const;

protected:
    friend class DataSource;
    virtual void dataChanged(db::Query& query, const db::DatasetChange& change) = 0;

private:
    DataSource* source_ = nullptr;
};

class DataSource : public QObject, private db::DatasetListener {
    Q_OBJECT
public:
    DataSource(QObject* parent, const QString& name, db::Query* dataset = nullptr);
    ~DataSource() override;

    db::Query* dataSet() const { return dataset_; }
    void setDataSet(db::Query* dataset);
    // With automatic edit on, typing into a bound control puts the dataset into edit state;
    // with it off the controls refuse to change a record that is not being edited.
    bool autoEdit() const { return autoEdit_; }
    void setAutoEdit(bool on) { autoEdit_ = on; }
    // Puts the dataset into edit state if it may (open, browsing, automatic edit on) and
    // returns whether it is now in edit or insert state.
    bool edit();

private:
    friend class DataLink;
    void datasetChanged(db::Query& query, const db::DatasetChange& change) override;
    db::Query* dataset_ = nullptr;
    bool autoEdit_ = true;
    std::vector<DataLink*> links_;
};

// An edit bound to a field.
class DBEdit : public Edit, public DataLink {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent, const QString& name = {});
    const QString& dataField() const { return dataField_; }
    void setDataField(const QString& field);
    db::Field* field() const;
    // Writes the text into the field when it was changed (empty text: NULL).
    void updateRecord();
    // Shows the field's current value again, dropping what was typed.
    void reset();

    void doExit() override;
    bool pendingInput() const override { return modified_; }

    // How messages name the field: the caption of the label that focuses this edit, else
    // the field's display label.
    QString caption() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dataChanged(db::Query& query, const db::DatasetChange& change) override;
    // Whether the field holds numbers (typing is then limited to what a number can hold).
    bool numeric() const;
    // The field's text as the edit shows it, and how the typed text goes into the field.
    virtual QString fieldText(db::Field& field) const;
    virtual void writeField(db::Field& field);

private:
    bool canModify();
    void showField();
    QString dataField_;
    bool modified_ = false;
    bool showing_ = false;
};

// A label showing a field's display text.
class DBText : public QLabel, public Control, public DataLink {
    Q_OBJECT
public:
    explicit DBText(QWidget* parent, const QString& name = {});
    const QString& dataField() const { return dataField_; }
    void setDataField(const QString& field);

protected:
    void dataChanged(db::Query& query, const db::DatasetChange& change) override;

private:
    void showField();
    QString dataField_;
};

// The sum of a number field over the rows of a dataset, shown with the field's display
// format (or `format` when set). It follows the rows the dataset holds in browse state: a
// row posted, deleted, cancelled or read is counted at once; while a record is being edited
// or inserted the last sum stays, so figures typed but not posted never show as a total.
// Every row is read for it (a short list: the items of one document).
class DBSumText : public QLabel, public Control, public DataLink {
    Q_OBJECT
public:
    explicit DBSumText(QWidget* parent, const QString& name = {});
    const QString& dataField() const { return dataField_; }
    void setDataField(const QString& field);
    // Number mask of the text; empty: the field's display format.
    void setFormat(const QString& mask);
    // The sum shown (0 without rows or an open dataset).
    double total() const { return total_; }
    // Sums again and shows it.
    void recalculate();

protected:
    void dataChanged(db::Query& query, const db::DatasetChange& change) override;

private:
    QString dataField_;
    QString format_;
    double total_ = 0;
};

// A date edit bound to a field: typed as day/month/year in a mask, no time. An empty mask
// writes NULL; a date that does not exist is refused with a message and keeps the focus.
class DBDateEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent, const QString& name = {});
    void doExit() override;
    // The date shown (invalid when empty).
    QDate date() const;

protected:
    QString fieldText(db::Field& field) const override;
    void writeField(db::Field& field) override;
};

// A combo box whose list comes from a list dataset (key field and list field); choosing an
// entry sets its key value (and the bound field, when a data source and field are set)
// and runs onClick.
class DBLookupComboBox : public QComboBox, public Control, public DataLink {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent, const QString& name = {});
    ~DBLookupComboBox() override;

    void setListSource(DataSource* source);
    DataSource* listSource() const { return listSource_; }
    void setKeyField(const QString& name) { keyField_ = name; }
    void setListField(const QString& name) { listField_ = name; }
    const QString& dataField() const { return dataField_; }
    void setDataField(const QString& field);

    QVariant keyValue() const { return keyValue_; }
    // Selects the entry of that key (none when no row has it) and moves the list dataset
    // to its row.
    void setKeyValue(const QVariant& key);
    // Reads the list again from the list dataset.
    void reloadList();

protected:
    void dataChanged(db::Query& query, const db::DatasetChange& change) override;

private:
    class ListLink;
    void chosen(int index);
    QPointer<DataSource> listSource_;
    std::unique_ptr<DataLink> listLink_;
    QString keyField_, listField_, dataField_;
    QVariant keyValue_;
    std::vector<QVariant> keys_;
    bool filling_ = false;
};

// Text of a field's value in any fetched row, as a grid shows it.
QString displayText(const db::Field& field, const QVariant& value);

} // namespace ui
