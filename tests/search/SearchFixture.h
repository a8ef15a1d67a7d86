#pragma once
// The search dialogs over the demo database: a dialog created for each test as the module
// creates it, scripted message dialogs, and helpers to read what the grid shows.

#include "platform/db/Query.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grids.h"
#include "tests/requisitions/RequisitionFixture.h"
#include "tests/support/UiTestSupport.h"

#include <QHeaderView>
#include <QSet>
#include <QStringList>

namespace searchtest {

// The values of `column` in every row of `query`, from the first; the current row is kept.
inline QStringList coluna(db::Query& query, const QString& column) {
    QStringList out;
    if (!query.active())
        return out;
    const int atual = query.currentRow();
    for (query.first(); !query.eof(); query.next())
        out << query.fieldByName(column).asString();
    if (atual >= 0)
        query.moveTo(atual);
    return out;
}

inline QSet<QString> conjunto(const QStringList& list) {
    return QSet<QString>(list.begin(), list.end());
}

// The titles the grid shows, in order, hidden columns left out.
inline QStringList titulos(ui::DatasetGrid* grid) {
    QStringList out;
    for (int i = 0; i < grid->model()->columnCount(); ++i)
        if (!grid->isColumnHidden(i))
            out << grid->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

// Clicks the title of the grid column showing `field`.
inline void clicaTitulo(ui::DatasetGrid* grid, const QString& field) {
    ui::GridColumn* col = grid->columnByField(field);
    ASSERT_NE(col, nullptr) << field.toStdString();
    emit grid->horizontalHeader()->sectionClicked(col->index());
    uitest::settle();
}

// Creates the dialog `T` as the module does at load and frees it at the end of the test.
template <class T> class DialogTest : public reqtest::DemoDatabase {
protected:
    void SetUp() override {
        reqtest::DemoDatabase::SetUp();
        dialogo = ui::Form::create<T>(nullptr);
    }
    void TearDown() override {
        if (dialogo)
            dialogo->free();
    }
    T* dialogo = nullptr;
};

} // namespace searchtest
