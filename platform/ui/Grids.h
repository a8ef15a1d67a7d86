#pragma once
// Grids over a db::Query: the plain data grid and the grid suite's table view and banded
// view. Rows are read as the view scrolls (a query of a million rows opens without reading
// them); a title click, a cell-drawing callback, the selected column, read-only and double
// click are what the module's windows use.

#include "platform/ui/DataControls.h"

#include <QAbstractTableModel>
#include <QPainter>
#include <QTableView>

#include <functional>
#include <memory>

namespace ui {

class DatasetGrid;

class GridColumn {
public:
    GridColumn(DatasetGrid* grid, const QString& fieldName);
    DatasetGrid* grid() const { return grid_; }
    int index() const;

    QString fieldName;
    QString title;
    int width = 64;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool visible = true;
    QColor color;     // cell background; invalid: the grid's
    QColor fontColor; // invalid: the grid's
    int band = 0;     // banded view: the band the column sits in
    // Values the statement gives as words in the base language ("MANUAL") and shown in the
    // session's: each cell's text is translated in this context. Null: shown as they are.
    const char* valueContext = nullptr;
    // The column's field in the open dataset, or null.
    db::Field* field() const;

private:
    DatasetGrid* grid_;
};

// What a cell-drawing callback gets: the cell, the row's values, and the font and colours
// it may change before drawing the cell the default way.
struct DrawCellArgs {
    QPainter* painter;
    QRect rect;
    int row;
    GridColumn* column;
    bool selected;
    bool focused;
    QFont font;
    QColor fontColor;
    QColor brushColor;
    // The value of a field of this row.
    QVariant value(const QString& fieldName) const;
    // The cell's text as the grid would show it.
    QString text() const;
    // Fills the cell with brushColor and draws its text with font and fontColor.
    void defaultDraw() const;

    db::Query* dataset = nullptr;
};
using DrawColumnCellEvent = std::function<void(QObject* sender, DrawCellArgs& cell)>;
using TitleClickEvent = std::function<void(GridColumn* column)>;

class DatasetModel;

class DatasetGrid : public QTableView, public Control, public DataLink, public ColumnSelector {
    Q_OBJECT
public:
    DatasetGrid(QWidget* parent, const QString& name, const char* cls);
    ~DatasetGrid() override;

    // Columns. A grid without columns shows every visible field, titled with its label.
    GridColumn* addColumn(const QString& fieldName, const QString& title = {}, int width = 64);
    const std::vector<std::unique_ptr<GridColumn>>& columns() const;
    int columnCount() const override;
    GridColumn* column(int index) const;
    GridColumn* columnByField(const QString& fieldName) const;
    // Call after changing a column's settings.
    void columnsChanged();

    // The selected column (its index among the columns).
    int selectedIndex() const override { return selectedIndex_; }
    void setSelectedIndex(int index) override;

    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    void setTitleBold(bool on);
    // Titles taken from the fields (a statement's column aliases, which stay the fields'
    // names) are shown translated in `context`; null shows them as they are.
    void setTitleContext(const char* context);
    // Shows in the column's title the order the rows come in (a column of -1: none).
    void setSortIndicator(int column, Qt::SortOrder order);

    TitleClickEvent onTitleClick;
    DrawColumnCellEvent onDrawColumnCell;

    DatasetModel* datasetModel() const { return model_.get(); }

protected:
    // The view's own notification stays reachable beside the dataset's.
    using QTableView::dataChanged;
    void dataChanged(db::Query& query, const db::DatasetChange& change) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class DatasetModel;
    friend class GridColumn;
    friend class CellDelegate;
    void rebuildAutoColumns();
    void applyColumns();
    void fillVisibleRows();
    void syncCurrentRow();

    std::unique_ptr<DatasetModel> model_;
    std::vector<std::unique_ptr<GridColumn>> columns_;
    bool autoColumns_ = true;
    int selectedIndex_ = 0;
    bool readOnly_ = false;
    bool syncing_ = false;
    const char* titleContext_ = nullptr;
};

// The plain data grid ("TDBGrid").
class DBGrid : public DatasetGrid {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent, const QString& name = {});
};

// The grid suite's table view: as the data grid, with an optional footer of summaries.
class GridTableView : public DatasetGrid {
    Q_OBJECT
public:
    explicit GridTableView(QWidget* parent, const QString& name = {},
                           const char* cls = "TGridTableView");
    // A footer cell under a column counting the dataset's rows, e.g. format "Total:,0"
    // (text before the number mask is shown as it is).
    void addFooterCount(const QString& fieldName, const QString& format);
    QString footerText(const QString& fieldName) const;

protected:
    void dataChanged(db::Query& query, const db::DatasetChange& change) override;
    void updateGeometries() override;

private:
    class Footer;
    void recount();
    Footer* footer_ = nullptr;
    std::vector<std::pair<QString, QString>> footerCounts_;
    long long count_ = 0;
};

// The banded view: columns grouped under band captions.
class BandedTableView : public GridTableView {
    Q_OBJECT
public:
    explicit BandedTableView(QWidget* parent, const QString& name = {});
    int addBand(const QString& caption);
    QStringList bands() const { return bands_; }

private:
    QStringList bands_;
};

class DatasetModel : public QAbstractTableModel {
public:
    explicit DatasetModel(DatasetGrid* grid) : grid_(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    void changed(db::Query& query, const db::DatasetChange& change);
    void resetAll();
    void columnsReset();
    // Tells the views that `add` appends one column after the last.
    void appendColumn(const std::function<void()>& add);
    QString cellText(int row, int column) const;

private:
    DatasetGrid* grid_;
    int rows_ = 0;
};

} // namespace ui
