/*
 * Shows a dataset as a table: the model reads cell texts from the query's fetched rows, a delegate
 * paints them in the column's colours or through a handler, and derived views add a footer of
 * counts and a header of bands. Dataset changes enter at DatasetGrid::dataChanged(), which updates
 * the model first and then moves the view's current cell to the dataset's current row. A move by
 * the user goes the other way, from currentChanged() to the query's moveTo(), and syncing_ keeps
 * the two directions from feeding each other. Column numbers are positions in the grid's columns_,
 * so a change to that list has to be announced through the model before widths or the current cell
 * are applied.
 */
#include "platform/ui/Grids.h"

#include "platform/db/DisplayFormat.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ui {

namespace {
// Rows asked for by one fetchMore() of the view; fillVisibleRows() works out its own number
// instead.
constexpr int kFetchBatch = 256;

// An alignment for the views as a plain int, which they read as well. A QVariant of the flags
// type would register that type with Qt from this library: Qt's registry keeps the type's
// description by name, in the library's memory, so once the host unloads the module and loads it
// again the next alignment read goes through the unloaded copy and crashes.
QVariant alignmentValue(Qt::Alignment alignment) {
    return QVariant(static_cast<int>(alignment.toInt()));
}
} // namespace

// ---- GridColumn, DrawCellArgs ----------------------------------------------------------

GridColumn::GridColumn(DatasetGrid* grid, const QString& name) : fieldName(name), grid_(grid) {}

// Searches by identity at every call, so the number follows the column's place in the grid; -1
// means the grid no longer lists it.
int GridColumn::index() const {
    const auto& cols = grid_->columns();
    for (int i = 0; i < static_cast<int>(cols.size()); ++i)
        if (cols[i].get() == this)
            return i;
    return -1;
}

// Looked up by name at every call and not stored, so a dataset reopened with other fields leaves
// no stale pointer here. Callers must expect null while the dataset is closed or has no such
// field.
db::Field* GridColumn::field() const {
    db::Query* q = grid_->dataset();
    return q && q->active() ? q->findField(fieldName) : nullptr;
}

QVariant DrawCellArgs::value(const QString& fieldName) const {
    // A row not fetched yet gives an invalid value, the same as a closed dataset or an unknown
    // field.
    if (!dataset || !dataset->active() || row < 0 || row >= dataset->fetchedRowCount())
        return {};
    db::Field* f = dataset->findField(fieldName);
    return f ? dataset->rowValue(row, f->index()) : QVariant();
}

// Goes through the model, so a draw handler gets the same formatted and translated text that the
// plain cell shows.
QString DrawCellArgs::text() const {
    return column->grid()->datasetModel()->cellText(row, column->index());
}

// Paints with the font and colours held in these arguments, so the focus and highlight colours
// worked out by the delegate apply here too. The painter's state is put back for whatever is drawn
// next.
void DrawCellArgs::defaultDraw() const {
    painter->save();
    painter->fillRect(rect, brushColor);
    painter->setFont(font);
    painter->setPen(fontColor);
    // A text wider than its cell ends in an ellipsis, so a cut is never taken for the end.
    const QRect area = rect.adjusted(2, 0, -2, 0);
    // A cell 100 pixels wide leaves 96 for its text; the lower bound of 0 covers cells narrower
    // than the two margins.
    const QString shown =
        QFontMetrics(font).elidedText(text(), Qt::ElideRight, std::max(0, area.width()));
    painter->drawText(area, column->alignment | Qt::TextSingleLine, shown);
    painter->restore();
}

// ---- DatasetModel ----------------------------------------------------------------------

int DatasetModel::rowCount(const QModelIndex& parent) const {
    // Returns the count the view has been told of, not the query's own, which may already have
    // moved on when a change is reported. A valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : rows_;
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(grid_->columns_.size());
}

QString DatasetModel::cellText(int row, int column) const {
    db::Query* q = grid_->dataset();
    // Checks the query's live row count rather than rows_, because the two can differ until a
    // change has been passed on to the model.
    if (!q || !q->active() || row < 0 || row >= q->fetchedRowCount() || column < 0 ||
        column >= columnCount())
        return {};
    const GridColumn& col = *grid_->columns_[column];
    db::Field* f = col.field();
    if (!f)
        return {};
    QString text = displayText(*f, q->rowValue(row, f->index()));
    if (!col.valueContext || text.isEmpty())
        return text;
    // The formatted text is itself the translation key, so a catalogue has to hold the value as
    // displayed, not as stored.
    return QCoreApplication::translate(col.valueContext, text.toUtf8().constData());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columnCount())
        return {};
    const GridColumn& col = *grid_->columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return alignmentValue(col.alignment);
    case Qt::BackgroundRole:
        // An invalid variant means the column has no colour of its own and the view's default
        // stands.
        return col.color.isValid() ? QVariant(col.color) : QVariant();
    case Qt::ForegroundRole:
        return col.fontColor.isValid() ? QVariant(col.fontColor) : QVariant();
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& col = *grid_->columns_[section];
    if (role == Qt::DisplayRole) {
        // A title set on the column is shown as given and is not translated. Without one the
        // field's label is used, or the bare field name while the dataset is closed, and that text
        // is translated when a title context is set.
        if (!col.title.isEmpty())
            return col.title;
        const QString label = col.field() ? col.field()->displayLabel() : col.fieldName;
        if (!grid_->titleContext_ || label.isEmpty())
            return label;
        return QCoreApplication::translate(grid_->titleContext_, label.toUtf8().constData());
    }
    if (role == Qt::TextAlignmentRole)
        return alignmentValue(col.titleAlignment);
    return {};
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const {
    db::Query* q = grid_->dataset();
    return !parent.isValid() && q && q->active() && q->canFetchMore();
}

// Does not touch rows_: the new rows are counted in changed() or resetAll(). The guard keeps an
// error of the fetch from passing through the view code that made the call.
void DatasetModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    db::Query* q = grid_->dataset();
    guarded(grid_, [q] { q->fetchMore(kFetchBatch); });
}

// Takes the row count afresh between the begin and end calls, as Qt requires of a model. The reset
// also drops the view's current cell, so the grid calls syncCurrentRow() afterwards.
void DatasetModel::resetAll() {
    beginResetModel();
    db::Query* q = grid_->dataset();
    rows_ = q && q->active() ? q->fetchedRowCount() : 0;
    endResetModel();
}

void DatasetModel::columnsReset() {
    resetAll();
}

// The callback must append exactly one column at the end, since that is what the view is told:
// with three columns present, the new one is announced as number 3.
void DatasetModel::appendColumn(const std::function<void()>& add) {
    const int at = columnCount();
    beginInsertColumns({}, at, at);
    add();
    endInsertColumns();
}

void DatasetModel::changed(db::Query& query, const db::DatasetChange& change) {
    const int cols = columnCount();
    switch (change.event) {
    case db::DatasetEvent::RowsFetched:
    case db::DatasetEvent::RowsInserted:
        // An insert is announced as such only if it brings the model level with the query. With
        // 256 rows known, 256 more at row 256 and 512 now fetched, rows 256 to 511 are added; if
        // the totals disagree, a reset takes the query's count instead of leaving the view with a
        // wrong one.
        if (change.count > 0 && change.row >= 0 && change.row <= rows_ &&
            rows_ + change.count == query.fetchedRowCount()) {
            beginInsertRows({}, change.row, change.row + change.count - 1);
            rows_ += change.count;
            endInsertRows();
        } else {
            resetAll();
        }
        break;
    case db::DatasetEvent::RowsRemoved:
        // The same test for removals: with 10 rows known, 2 removed at row 8 and 8 left in the
        // query, rows 8 and 9 go. A range past the end or a differing total falls back to a reset.
        if (change.count > 0 && change.row >= 0 && change.row + change.count <= rows_ &&
            rows_ - change.count == query.fetchedRowCount()) {
            beginRemoveRows({}, change.row, change.row + change.count - 1);
            rows_ -= change.count;
            endRemoveRows();
        } else {
            resetAll();
        }
        break;
    case db::DatasetEvent::RecordChanged:
        if (change.row >= 0 && change.row < rows_ && cols > 0)
            emit dataChanged(index(change.row, 0), index(change.row, cols - 1));
        break;
    case db::DatasetEvent::FieldChanged:
    case db::DatasetEvent::StateChanged:
        // These two events are applied to the query's current row, not to change.row. That row may
        // be negative or not yet known to the model, in which case there is nothing to redraw.
        if (int r = query.currentRow(); r >= 0 && r < rows_ && cols > 0)
            emit dataChanged(index(r, 0), index(r, cols - 1));
        break;
    // No cell has changed its content; the grid moves the current cell itself once this returns.
    case db::DatasetEvent::Scrolled:
        break;
    case db::DatasetEvent::Opened:
    case db::DatasetEvent::Closed:
    case db::DatasetEvent::DataReset:
    case db::DatasetEvent::Destroyed:
        resetAll();
        break;
    }
}

// ---- cell painting ---------------------------------------------------------------------

class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(DatasetGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The index is checked against the grid's list because column() gives null for a number
        // outside it, and the column is dereferenced below.
        if (index.column() < 0 || index.column() >= grid_->columnCount())
            return;
        GridColumn* col = grid_->column(index.column());
        // Starts from the column's own colours, with the palette filling in for those not set; the
        // selection colours below then override them.
        DrawCellArgs cell{painter,
                          option.rect,
                          index.row(),
                          col,
                          (option.state & QStyle::State_Selected) != 0,
                          grid_->hasFocus(),
                          option.font,
                          col->fontColor.isValid() ? col->fontColor
                                                   : option.palette.color(QPalette::Text),
                          col->color.isValid() ? col->color : option.palette.color(QPalette::Base),
                          grid_->dataset()};
        if (cell.selected && cell.focused) {
            cell.brushColor = option.palette.color(QPalette::Active, QPalette::Highlight);
            cell.fontColor = option.palette.color(QPalette::Active, QPalette::HighlightedText);
        } else if (cell.selected) {
            // Without the focus the current cell keeps a light highlight under its own text
            // colour: the row stays visible and the text readable.
            const QColor h = option.palette.color(QPalette::Inactive, QPalette::Highlight);
            const QColor b = cell.brushColor;
            // Two parts highlight to three parts cell colour: a highlight channel of 0 over a cell
            // channel of 255 gives (0 * 2 + 255 * 3) / 5 = 153.
            cell.brushColor =
                QColor((h.red() * 2 + b.red() * 3) / 5, (h.green() * 2 + b.green() * 3) / 5,
                       (h.blue() * 2 + b.blue() * 3) / 5);
        }
        // A handler replaces the normal painting altogether, so it has to call defaultDraw()
        // itself if it wants the usual background and text.
        if (grid_->onDrawColumnCell) {
            guarded(grid_, [&] { grid_->onDrawColumnCell(grid_, cell); });
            return;
        }
        cell.defaultDraw();
    }

private:
    DatasetGrid* grid_;
};

// ---- indicator column ------------------------------------------------------------------

namespace {

// The plain data grid's indicator column: a narrow strip left of the rows with an arrow at
// the current row, drawn whether or not the grid has the focus.
class IndicatorHeader : public QHeaderView {
public:
    // Row heights are fixed and clicks on the strip are off, so it serves purely as a marker of
    // the current row.
    explicit IndicatorHeader(DatasetGrid* grid) : QHeaderView(Qt::Vertical, grid), grid_(grid) {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
    }
    QSize sizeHint() const override { return {kWidth, QHeaderView::sizeHint().height()}; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->save();
        painter->fillRect(rect, palette().color(QPalette::Button));
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // The arrow is placed from the view's current index at paint time;
        // DatasetGrid::currentChanged() repaints the strip so that the old arrow goes and the new
        // one appears.
        if (logicalIndex == grid_->currentIndex().row()) {
            const QPoint c = rect.center();
            const QPolygon arrow{QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()),
                                 QPoint(c.x() - 2, c.y() + 4)};
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(palette().color(QPalette::ButtonText));
            painter->drawPolygon(arrow);
        }
        painter->restore();
    }

private:
    static constexpr int kWidth = 12;
    DatasetGrid* grid_;
};

} // namespace

// ---- DatasetGrid -----------------------------------------------------------------------

DatasetGrid::DatasetGrid(QWidget* parent, const QString& name, const char* cls)
    : QTableView(parent), Control(this, parent, name, cls),
      model_(std::make_unique<DatasetModel>(this)) {
    setModel(model_.get());
    // Cell colours and the draw handler take effect through this delegate, so replacing it would
    // bypass both.
    setItemDelegate(new CellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Tab leaves the grid for the next control instead of walking through its cells.
    setTabKeyNavigation(false);
    const int rowHeight = fontMetrics().height() + 5;
    // The class name passed in decides on the indicator strip: DBGrid passes this one, while a
    // grid with another name has its vertical header hidden.
    if (qstrcmp(cls, "TDBGrid") == 0) {
        setVerticalHeader(new IndicatorHeader(this));
        verticalHeader()->setMinimumSectionSize(1);
    } else {
        verticalHeader()->hide();
    }
    // Set after the choice above because the size belongs to the header object, which may just
    // have been replaced. A font 16 pixels high gives rows of 21.
    verticalHeader()->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // The handler is tested at the time of the click, so it may be set, replaced or cleared after
    // construction.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (!onTitleClick || section < 0 || section >= columnCount())
            return;
        GridColumn* col = column(section);
        guarded(this, [this, col] { onTitleClick(col); });
    });
}

DatasetGrid::~DatasetGrid() {
    // Detaches from the dataset first, while the model and the columns a notification would use
    // still exist.
    setDataSource(nullptr);
    // The model is a member and is destroyed before the QTableView base, so the view has to let go
    // of it here.
    setModel(nullptr);
}

// The grid owns the column. The returned pointer stays good as more are added, since the list
// holds pointers, but not once automatic columns are cleared.
GridColumn* DatasetGrid::addColumn(const QString& fieldName, const QString& title, int width) {
    const auto add = [&] {
        columns_.push_back(std::make_unique<GridColumn>(this, fieldName));
        columns_.back()->title = title;
        columns_.back()->width = width;
    };
    const db::Query* q = dataset();
    if (autoColumns_ || (q && q->active())) {
        // The first column added by hand discards the automatic ones: a grid showing five of them
        // ends up with just the new column, and rebuildAutoColumns() does nothing from then on.
        if (autoColumns_) {
            columns_.clear();
            autoColumns_ = false;
        }
        add();
        columnsChanged();
        return columns_.back().get();
    }
    // A grid being built has no rows: the column appended is all its views need to hear. A
    // reset of the whole model would make every header section start over for each column,
    // most of the cost of building a grid of ten columns.
    model_->appendColumn(add);
    applyColumns();
    syncCurrentRow();
    return columns_.back().get();
}

const std::vector<std::unique_ptr<GridColumn>>& DatasetGrid::columns() const {
    return columns_;
}

int DatasetGrid::columnCount() const {
    return static_cast<int>(columns_.size());
}

GridColumn* DatasetGrid::column(int index) const {
    return index >= 0 && index < columnCount() ? columns_[index].get() : nullptr;
}

// Ignores case and returns the first match, so a second column on the same field is not reachable
// this way; null when there is none.
GridColumn* DatasetGrid::columnByField(const QString& fieldName) const {
    for (const auto& c : columns_)
        if (c->fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

// The order matters: the reset gives the header its sections, the widths need those sections, and
// the current cell lost in the reset is put back last.
void DatasetGrid::columnsChanged() {
    model_->columnsReset();
    applyColumns();
    syncCurrentRow();
}

void DatasetGrid::applyColumns() {
    for (int i = 0; i < columnCount(); ++i) {
        setColumnWidth(i, columns_[i]->width);
        setColumnHidden(i, !columns_[i]->visible);
    }
}

// Changes the list without telling the model, so a model reset has to follow; dataChanged() calls
// this just before passing on an event that causes one.
void DatasetGrid::rebuildAutoColumns() {
    if (!autoColumns_)
        return;
    columns_.clear();
    db::Query* q = dataset();
    if (!q || !q->active())
        return;
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (db::Field* f : q->fields()) {
        if (!f->visible())
            continue;
        auto col = std::make_unique<GridColumn>(this, f->name());
        // The wider of the field's display width and its label counts: a width of 10 with a label
        // of 12 characters, at 7 pixels each, gives 12 * 7 + 8 = 92 pixels, held between 40 and
        // 400.
        const int chars = std::max<int>(f->displayWidth(), f->displayLabel().size());
        col->width = std::clamp(chars * charWidth + 8, 40, 400);
        columns_.push_back(std::move(col));
    }
}

void DatasetGrid::fillVisibleRows() {
    // Read as many rows as the view can show now, not more.
    db::Query* q = dataset();
    if (!q || !q->active())
        return;
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    // One extra row covers a partly visible one at the bottom: a viewport of 200 pixels with rows
    // of 21 wants 200 / 21 + 1 = 10 rows.
    const int wanted = std::max(1, viewport()->height() / rowHeight + 1);
    while (q->canFetchMore() && q->fetchedRowCount() < wanted) {
        int got = 0;
        // A fetch may bring fewer rows than asked, so the loop asks for the rest. It stops on an
        // error or on an empty fetch, which would otherwise repeat for ever.
        if (!guarded(this, [&] { got = q->fetchMore(wanted - q->fetchedRowCount()); }) || got == 0)
            break;
    }
}

void DatasetGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // A taller view has room for more rows, which are fetched once the base class has laid out the
    // new size.
    fillVisibleRows();
}

void DatasetGrid::setSelectedIndex(int index) {
    if (columnCount() == 0) {
        selectedIndex_ = 0;
        return;
    }
    // Out-of-range numbers move to the nearest column: 9 in a grid of four selects column 3.
    selectedIndex_ = std::clamp(index, 0, columnCount() - 1);
    syncCurrentRow();
}

void DatasetGrid::setTitleBold(bool on) {
    QFont f = horizontalHeader()->font();
    f.setBold(on);
    horizontalHeader()->setFont(f);
}

// A null context shows the field labels untranslated. The redraw is skipped without columns, as
// there would be no valid last section to name.
void DatasetGrid::setTitleContext(const char* context) {
    titleContext_ = context;
    if (const int n = model_->columnCount(); n > 0)
        emit model_->headerDataChanged(Qt::Horizontal, 0, n - 1);
}

void DatasetGrid::changeEvent(QEvent* event) {
    // Translated titles and values are read as they are drawn: a new language redraws them.
    if (event->type() == QEvent::LanguageChange) {
        if (const int n = model_->columnCount(); n > 0)
            emit model_->headerDataChanged(Qt::Horizontal, 0, n - 1);
        viewport()->update();
    }
    QTableView::changeEvent(event);
}

void DatasetGrid::syncCurrentRow() {
    db::Query* q = dataset();
    const int row = q && q->active() ? q->currentRow() : -1;
    // Setting or clearing the index runs currentChanged() at once; with the flag set it does not
    // take the move for the user's and call the dataset back.
    syncing_ = true;
    // The row is tested against the model's count, as the view can hold an index only for rows it
    // has been told of.
    if (row < 0 || row >= model_->rowCount() || columnCount() == 0) {
        selectionModel()->clearCurrentIndex();
    } else {
        // The remembered column may lie beyond the end after the column list has shrunk, so the
        // last column is used then.
        const QModelIndex idx = model_->index(row, std::min(selectedIndex_, columnCount() - 1));
        setCurrentIndex(idx);
        scrollTo(idx);
    }
    syncing_ = false;
}

// A negative column hides the mark. This changes the header alone and does not reorder any rows.
void DatasetGrid::setSortIndicator(int column, Qt::SortOrder order) {
    horizontalHeader()->setSortIndicatorShown(column >= 0);
    horizontalHeader()->setSortIndicator(column, order);
}

void DatasetGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Done before the early return below, because the arrow has to follow moves made by the
    // dataset as well as the user's.
    if (verticalHeader()->isVisible())
        verticalHeader()->viewport()->update();
    if (syncing_ || !current.isValid())
        return;
    // Stored before the dataset is moved: the resulting Scrolled change runs syncCurrentRow(),
    // which places the current cell in this column.
    selectedIndex_ = current.column();
    db::Query* q = dataset();
    if (q && q->active() && current.row() != q->currentRow()) {
        guarded(this, [q, &current] { q->moveTo(current.row()); });
        if (q->currentRow() != current.row())
            syncCurrentRow(); // the move was refused: show where the dataset stayed
    }
}

void DatasetGrid::dataChanged(db::Query& query, const db::DatasetChange& change) {
    // Has to come before the model hears of the event, so that its reset already counts the new
    // columns. Closing is left out, so automatic columns keep their place in an empty grid.
    if (change.event == db::DatasetEvent::Opened || change.event == db::DatasetEvent::DataReset)
        rebuildAutoColumns();
    {
        // Rows coming and going move the view's current index by themselves (a removed
        // current row hands it to its neighbour); that is no choice of the user, and the
        // dataset has already placed its current row, which the view follows below.
        const bool wasSyncing = syncing_;
        syncing_ = true;
        model_->changed(query, change);
        syncing_ = wasSyncing;
    }
    switch (change.event) {
    case db::DatasetEvent::Opened:
    case db::DatasetEvent::DataReset:
    case db::DatasetEvent::Closed:
        // Widths and visibility are applied again after the model's reset, then rows are read to
        // fill the view, and the current row is looked up last, when it may have become known.
        applyColumns();
        fillVisibleRows();
        syncCurrentRow();
        break;
    case db::DatasetEvent::Scrolled:
    case db::DatasetEvent::RowsInserted:
    case db::DatasetEvent::RowsRemoved:
        syncCurrentRow();
        break;
    // Fetched rows and changed values leave the current row where it is, so the view's index needs
    // no adjusting.
    default:
        break;
    }
}

DBGrid::DBGrid(QWidget* parent, const QString& name) : DatasetGrid(parent, name, "TDBGrid") {}

// ---- GridTableView ---------------------------------------------------------------------

class GridTableView::Footer : public QWidget {
public:
    // A child of the view and not of its viewport, so it can sit in the margin that
    // updateGeometries() reserves below the rows.
    explicit Footer(GridTableView* view) : QWidget(view), view_(view) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().color(QPalette::ButtonText));
        QHeaderView* header = view_->horizontalHeader();
        for (const auto& [fieldName, format] : view_->footerCounts_) {
            GridColumn* col = view_->columnByField(fieldName);
            // A count whose field has no column, or a hidden one, is skipped but stays in the
            // list, and shows up once the column does.
            if (!col || view_->isColumnHidden(col->index()))
                continue;
            // Positions are read from the header at each paint, so the text lines up with resized
            // or scrolled columns. A section at 100 and 80 wide gives a text area from 102, 76
            // wide.
            const int x = header->sectionViewportPosition(col->index());
            const QRect cell(x + 2, 1, header->sectionSize(col->index()) - 4, height() - 2);
            p.drawText(cell, col->alignment | Qt::TextSingleLine, view_->footerText(fieldName));
        }
    }

private:
    GridTableView* view_;
};

GridTableView::GridTableView(QWidget* parent, const QString& name, const char* cls)
    : DatasetGrid(parent, name, cls) {}

// The footer widget is made on the first call. updateGeometries() has to run after that, since it
// reserves no space while there is no footer.
void GridTableView::addFooterCount(const QString& fieldName, const QString& format) {
    footerCounts_.emplace_back(fieldName, format);
    if (!footer_) {
        footer_ = new Footer(this);
        footer_->show();
    }
    recount();
    updateGeometries();
}

QString GridTableView::footerText(const QString& fieldName) const {
    for (const auto& [name, format] : footerCounts_) {
        if (name.compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        // Text before the number mask is shown as it is ("Total:,0" -> "Total:12").
        int maskStart = 0;
        // The mask starts at the first of these characters, so the leading text must not contain
        // one: "No. 0" would be split right after "No".
        while (maskStart < format.size() && !QStringLiteral("#0.,").contains(format[maskStart]))
            ++maskStart;
        return format.left(maskStart) +
               db::formatNumber(static_cast<double>(count_), format.mid(maskStart));
    }
    return {};
}

// The query is asked for its count only when a footer entry exists and the dataset is open;
// otherwise the count is 0. One count serves all entries, which differ just in format.
void GridTableView::recount() {
    db::Query* q = dataset();
    count_ = 0;
    if (!footerCounts_.empty() && q && q->active())
        count_ = q->recordCount();
    if (footer_)
        footer_->update();
}

void GridTableView::dataChanged(db::Query& query, const db::DatasetChange& change) {
    DatasetGrid::dataChanged(query, change);
    // Counts again on events that can change the number of records; a fetch or an edited field
    // keeps the last count.
    switch (change.event) {
    case db::DatasetEvent::Opened:
    case db::DatasetEvent::Closed:
    case db::DatasetEvent::DataReset:
    case db::DatasetEvent::RowsInserted:
    case db::DatasetEvent::RowsRemoved:
        if (!footerCounts_.empty())
            recount();
        break;
    default:
        break;
    }
}

void GridTableView::updateGeometries() {
    // The base class lays out the headers and their margins first; the strip for the footer is
    // then added at the bottom, with the other three sides kept.
    DatasetGrid::updateGeometries();
    if (!footer_)
        return;
    const int h = fontMetrics().height() + 6;
    const QMargins m = viewportMargins();
    if (m.bottom() != h)
        setViewportMargins(m.left(), m.top(), m.right(), h);
    const QRect vp = viewport()->geometry();
    // Placed directly under the viewport, inside the bottom margin, so it never covers a row. With
    // a font 16 pixels high the strip is 22.
    footer_->setGeometry(vp.x(), vp.y() + vp.height(), vp.width(), h);
}

// ---- BandedTableView -------------------------------------------------------------------

namespace {

// Column titles in the lower half, band captions spanning their columns in the upper half.
class BandHeader : public QHeaderView {
public:
    explicit BandHeader(BandedTableView* view) : QHeaderView(Qt::Horizontal, view), view_(view) {}

    QSize sizeHint() const override {
        QSize s = QHeaderView::sizeHint();
        // Twice the normal height makes room for two rows; both paint methods below divide at the
        // half, so they depend on this.
        s.setHeight(s.height() * 2);
        return s;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        QRect lower = rect;
        // In a header 40 pixels high the title gets the part from 20 down, leaving the upper half
        // free for the captions.
        lower.setTop(rect.top() + rect.height() / 2);
        QHeaderView::paintSection(painter, lower, logicalIndex);
    }

    void paintEvent(QPaintEvent* event) override {
        // The sections are painted first and the captions over them, in the half that
        // paintSection() leaves free.
        QHeaderView::paintEvent(event);
        QPainter p(viewport());
        const int h = height() / 2;
        const QStringList bands = view_->bands();
        for (int b = 0; b < bands.size(); ++b) {
            // Starting from the extremes, the first visible column sets both ends. Columns at 100
            // (80 wide) and 180 (60 wide) give a band from 100 to 240.
            int left = INT_MAX, right = INT_MIN;
            for (const auto& col : view_->columns()) {
                const int i = col->index();
                if (col->band != b || isSectionHidden(i))
                    continue;
                left = std::min(left, sectionViewportPosition(i));
                right = std::max(right, sectionViewportPosition(i) + sectionSize(i));
            }
            // Still true when the band has no visible column, and then no caption is drawn. As the
            // span runs from the leftmost to the rightmost column, the columns of a band should
            // stand side by side, or the caption also covers those between.
            if (left >= right)
                continue;
            QStyleOptionHeader opt;
            initStyleOption(&opt);
            opt.rect = QRect(left, 0, right - left, h);
            opt.text = bands[b];
            opt.textAlignment = Qt::AlignCenter;
            opt.section = b;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        }
    }

private:
    BandedTableView* view_;
};

} // namespace

BandedTableView::BandedTableView(QWidget* parent, const QString& name)
    : GridTableView(parent, name, "TGridBandedTableView") {
    // Replaces the header set up by DatasetGrid, so its settings and the connection for title
    // clicks, which belong to the header object, are made again here.
    auto* header = new BandHeader(this);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    setHorizontalHeader(header);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (!onTitleClick || section < 0 || section >= columnCount())
            return;
        GridColumn* col = column(section);
        guarded(this, [this, col] { onTitleClick(col); });
    });
}

// Returns the number that a column's band must hold to stand under this caption: 0 for the first
// band, 1 for the second.
int BandedTableView::addBand(const QString& caption) {
    bands_ << caption;
    horizontalHeader()->viewport()->update();
    return static_cast<int>(bands_.size()) - 1;
}

} // namespace ui
