/*
 * Lays out banded reports in design pixels and paints them on a paged device: a PDF writer, a
 * printer or the preview. All outputs go through render(), which scales the painter to the device,
 * walks the dataset row by row and breaks pages as bands fill them. A PaintContext carries the
 * current row, page number, row count and print time to the elements, which compute their text
 * from it when measured and again when painted. Sums are gathered during that same walk, so their
 * value depends on when a band is painted.
 */
#include "platform/report/Report.h"

#include "platform/report/FileTypesByName.h"

#include "platform/db/DisplayFormat.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMetaObject>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace report {

namespace {

// The hook lives in a function static, shared by all reports of the process.
Report::PreviewHook& previewHook() {
    static Report::PreviewHook hook;
    return hook;
}

// Rows are read from the dataset in blocks as the pages need them.
constexpr int kFetchBlock = 256;

// Makes dataset row `row` (from 0) readable. A forward-only dataset is moved there, its
// current row being the one printed, and runs its statement again when an earlier row is
// asked for (a new print); any other keeps its current record and is read on by position.
bool ensureRow(db::Query* dataset, int row) {
    if (!dataset || !dataset->active())
        return false;
    if (dataset->unidirectional()) {
        // recNo() counts from 1 and `row` from 0. Standing on record 5, row 4 is current, row 5
        // takes one next(), and row 0 goes back through first().
        if (row < dataset->recNo() - 1)
            dataset->first();
        while (dataset->recNo() - 1 < row) {
            dataset->next();
            if (dataset->eof())
                return false;
        }
        return dataset->recNo() - 1 == row;
    }
    // With 256 rows fetched, asking for row 256 loads another block. A block of 0 rows ends the
    // loop even if the dataset still claims more.
    while (row >= dataset->fetchedRowCount() && dataset->canFetchMore())
        if (dataset->fetchMore(kFetchBlock) == 0)
            break;
    return row < dataset->fetchedRowCount();
}

QString fallbackFamily() {
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* candidate : {"DejaVu Sans Condensed", "DejaVu Sans", "Liberation Sans"})
            if (families.contains(QString::fromLatin1(candidate)))
                return QString::fromLatin1(candidate);
        return QStringLiteral("Sans Serif");
    }();
    return family;
}

// The start of the text that fits `width`. Cutting the text itself, not only its drawing,
// keeps hidden characters out of a PDF's text.
QString fitText(const QString& text, const QFontMetricsF& metrics, double width) {
    // Binary search for the longest prefix that fits; 0 characters is the answer when not even one
    // does. Rounding `mid` up makes the loop end: with lo 3 and hi 4, rounding down would give 3
    // again and leave lo where it was.
    int lo = 0, hi = static_cast<int>(text.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

} // namespace

QString printFileBaseName(const QString& title) {
    static const QRegularExpression numberSlash(QStringLiteral("\\s*/\\s*"));
    static const QRegularExpression refused(QStringLiteral("[\\\\:*?\"<>|\\x{0}-\\x{1f}]"));
    QString name = title;
    name.replace(numberSlash, QStringLiteral("-"));
    name.replace(refused, QStringLiteral(" "));
    name = name.simplified();
    // A leading dot would hide the file.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.trimmed();
}

// Uses the documents folder if it exists, otherwise the home folder, and a translated default name
// when the title leaves nothing usable.
QString printFilePath(const QString& title) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QString base = printFileBaseName(title);
    if (base.isEmpty())
        base = QCoreApplication::translate("report::Report", "Relatório");
    return QDir(folder).filePath(base + QStringLiteral(".pdf"));
}

void namePrintJob(QPrinter& printer, const QString& title) {
    const QString base = printFileBaseName(title);
    printer.setDocName(base.isEmpty() ? title : base);
    // A printer that can only write files (no print queue, or the preview's own PDF printer)
    // is given the file; a real queue keeps printing on paper, and its dialog proposes the
    // job's name when the user switches to a file.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setOutputFileName(printFilePath(title));
}

double mmToPixels(double mm) {
    // An inch is 25.4 mm, so 25.4 mm gives exactly kDesignDpi pixels.
    return mm / 25.4 * kDesignDpi;
}

QFont reportFont(double pointSize, bool bold, const QString& family) {
    // A family that is not installed is replaced by the first available candidate, chosen once per
    // process.
    QFont font(QFontDatabase::families().contains(family) ? family : fallbackFamily());
    // Sizes are design pixels, so a text measures the same on the screen, the preview and
    // the PDF whatever their resolution.
    font.setPixelSize(std::max(1, qRound(pointSize * kDesignDpi / 72.0)));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    return font;
}

// NULL prints as empty text, not as zero. The format applies to numbers and dates only; an empty
// one gives a date the default display form, and other kinds are printed as they are.
QString formatValue(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return db::formatNumber(value.toDouble(), format);
    case QMetaType::QDateTime:
        return format.isEmpty() ? db::formatDateTime(value.toDateTime())
                                : value.toDateTime().toString(format);
    case QMetaType::QDate:
        return value.toDate().toString(format.isEmpty() ? db::shortDateFormat() : format);
    default:
        return value.toString();
    }
}

// ---- elements ----

int TextElement::textWidth(const PaintContext& context) const {
    // Rounded up so that a fraction of a pixel does not cut the last character.
    return qCeil(QFontMetricsF(font).horizontalAdvance(text(context)));
}

int TextElement::neededHeight(const PaintContext& context) const {
    if (!wordWrap)
        return height;
    const QString value = text(context);
    if (value.isEmpty())
        return height;
    // The huge height leaves the wrapped text room for all its lines, so the measured box is the
    // full text's. The designed height stays the minimum.
    const QRectF needed = QFontMetricsF(font).boundingRect(
        QRectF(0, 0, width, 1e6), static_cast<int>(Qt::AlignLeft | Qt::TextWordWrap), value);
    return std::max(height, qCeil(needed.height()));
}

void TextElement::paint(QPainter& painter, const PaintContext& context, int bandWidth) const {
    const QString value = text(context);
    const QFontMetricsF metrics(font);
    if (wordWrap) {
        // The box grows with the text, as heightFor() has already allowed for, and the background
        // fills the grown box.
        const QRectF box(left, top, width, neededHeight(context));
        if (background.isValid())
            painter.fillRect(box, background);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(box,
                         static_cast<int>((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop |
                                          Qt::TextWordWrap),
                         value);
        return;
    }
    int boxWidth = autoSize ? std::max(width, qCeil(metrics.horizontalAdvance(value)) + 1) : width;
    // Overrides both the fixed and the automatic width: the box runs from `left` to the band's
    // edge, so right-aligned text ends there. In a band 700 wide, left 100 gives a box of 600.
    if (alignToBand)
        boxWidth = std::max(0, bandWidth - left);
    const QRectF box(left, top, boxWidth, height);
    if (background.isValid())
        painter.fillRect(box, background);
    if (value.isEmpty())
        return;
    QString shown = value;
    Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    // A number that does not fit is shown as "#" signs, because a cut one would read as another
    // value: 12345 cut to 123. Other text keeps its beginning and is aligned left.
    if (!autoSize && metrics.horizontalAdvance(value) > box.width()) {
        if (numeric(context)) {
            shown = fitText(QString(value.size(), QLatin1Char('#')), metrics, box.width());
        } else {
            shown = fitText(value, metrics, box.width());
            horizontal = Qt::AlignLeft;
        }
    }
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, static_cast<int>(horizontal | Qt::AlignTop | Qt::TextSingleLine), shown);
}

namespace {

// The value of `field` for the line being printed: the row of the report's own dataset read
// by position (a forward-only one stands on that row already), the current record of any
// other dataset.
QVariant valueFor(const db::Query& dataset, const db::Field& field, const PaintContext& context) {
    // Rows are read by position only for the report's own dataset while a row is being printed.
    // Outside the rows context.row is -1, and the current record is used.
    if (context.report && &dataset == context.report->dataset && context.row >= 0 &&
        !dataset.unidirectional())
        return dataset.rowValue(context.row, field.index());
    return field.value();
}

} // namespace

QString DataText::text(const PaintContext& context) const {
    if (!dataset || !dataset->active())
        return {};
    const db::Field* field = dataset->findField(fieldName);
    if (!field)
        return {};
    // The element's own format wins over the field's display format.
    const QString mask = format.isEmpty() ? field->displayFormat() : format;
    return formatValue(valueFor(*dataset, *field, context), mask);
}

QVariant DataText::value(const PaintContext& context) const {
    if (!dataset || !dataset->active())
        return {};
    const db::Field* field = dataset->findField(fieldName);
    return field ? valueFor(*dataset, *field, context) : QVariant();
}

// The field is needed only for its display format, so the total still prints after the dataset is
// closed.
QString SumExpression::text(const PaintContext&) const {
    const db::Field* field = dataset && dataset->active() ? dataset->findField(fieldName) : nullptr;
    const QString mask = !format.isEmpty() ? format : field ? field->displayFormat() : QString();
    return db::formatNumber(total_, mask);
}

// Called by render() once per row, before the row is painted. NULL adds nothing.
void SumExpression::add(const PaintContext& context) {
    const db::Field* field = dataset && dataset->active() ? dataset->findField(fieldName) : nullptr;
    if (!field)
        return;
    const QVariant v = valueFor(*dataset, *field, context);
    if (v.isValid() && !v.isNull())
        total_ += v.toDouble();
}

// Decides whether an overflowing value is masked with "#" or cut as text.
bool DataText::numeric(const PaintContext&) const {
    if (!dataset || !dataset->active())
        return false;
    const db::Field* field = dataset->findField(fieldName);
    return field &&
           (field->dataType() == db::DataType::Float || field->dataType() == db::DataType::Integer);
}

QString SysData::text(const PaintContext& context) const {
    switch (kind) {
    case Kind::DateTime:
        // printedAt is taken once per run, so pages of a long report carry the same time.
        return prefix +
               context.printedAt.toString(db::shortDateFormat() + QStringLiteral(" hh:mm:ss"));
    case Kind::Date:
        return prefix + context.printedAt.toString(db::shortDateFormat());
    case Kind::Time:
        return prefix + context.printedAt.toString(QStringLiteral("hh:mm:ss"));
    case Kind::PageNumber:
        return prefix + QString::number(context.page);
    }
    return {};
}

QString CountExpression::text(const PaintContext& context) const {
    // The count already includes the row being printed, so in a detail band this numbers the lines
    // from 1; in a summary it is the total.
    return db::formatNumber(static_cast<double>(context.detailCount),
                            format.isEmpty() ? QStringLiteral("0") : format);
}

void Image::paint(QPainter& painter, const PaintContext&, int) const {
    if (image.isNull())
        return;
    const QRectF box(left, top, width, height);
    if (stretch) {
        painter.drawImage(box, image);
        return;
    }
    // Keeps the proportions and draws from the top left corner: a 400 x 200 image in a 100 x 100
    // box is drawn 100 x 50.
    QSizeF size = image.size();
    size.scale(box.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(box.topLeft(), size), image);
}

void Line::paint(QPainter& painter, const PaintContext&, int bandWidth) const {
    QPen pen(color);
    pen.setWidthF(penWidth);
    painter.setPen(pen);
    // A pen paints half its width on each side, so the centre is moved down by that half: top 10
    // with a pen of 2 draws at 11 and covers 10 to 12.
    const double y = top + penWidth / 2.0;
    painter.drawLine(QPointF(fullWidth ? 0 : left, y),
                     QPointF(fullWidth ? bandWidth : left + width, y));
}

// ---- bands ----

int Band::width() const {
    return report_->pageWidth();
}

Label* Band::addLabel(const QString& name, const QString& caption, int left, int top) {
    auto label = std::make_unique<Label>(name);
    label->caption = caption;
    label->left = left;
    label->top = top;
    label->autoSize = true;
    // Gives the label a width for layout before anything is painted, measured with its initial
    // font. Since autoSize is on, a wider font set later widens the box when painting.
    label->width = qCeil(QFontMetricsF(label->font).horizontalAdvance(caption)) + 1;
    return add(std::move(label));
}

DataText* Band::addDataText(const QString& name, db::Query* dataset, const QString& fieldName,
                            int left, int top, int width) {
    auto text = std::make_unique<DataText>(name);
    text->dataset = dataset;
    text->fieldName = fieldName;
    text->left = left;
    text->top = top;
    text->width = width;
    return add(std::move(text));
}

SysData* Band::addSysData(const QString& name, SysData::Kind kind, int left, int top) {
    auto data = std::make_unique<SysData>(name, kind);
    data->left = left;
    data->top = top;
    data->autoSize = true;
    return add(std::move(data));
}

CountExpression* Band::addCount(const QString& name, int left, int top) {
    auto count = std::make_unique<CountExpression>(name);
    count->left = left;
    count->top = top;
    count->autoSize = true;
    return add(std::move(count));
}

SumExpression* Band::addSum(const QString& name, db::Query* dataset, const QString& fieldName,
                            int left, int top, int width) {
    auto sum = std::make_unique<SumExpression>(name);
    sum->dataset = dataset;
    sum->fieldName = fieldName;
    sum->left = left;
    sum->top = top;
    sum->width = width;
    return add(std::move(sum));
}

Image* Band::addImage(const QString& name, int left, int top, int width, int height) {
    auto image = std::make_unique<Image>(name);
    image->left = left;
    image->top = top;
    image->width = width;
    image->height = height;
    return add(std::move(image));
}

Line* Band::addLine(const QString& name, int top) {
    auto line = std::make_unique<Line>(name);
    line->top = top;
    return add(std::move(line));
}

void Band::remove(Element* element) {
    // The band owns its elements, so this destroys the element and pointers to it must not be used
    // afterwards. An element of another band is left alone.
    std::erase_if(elements_, [element](const auto& e) { return e.get() == element; });
}

Element* Band::find(const QString& name) const {
    for (const auto& e : elements_)
        if (e->name() == name)
            return e.get();
    return nullptr;
}

int Band::rightMostEdge() const {
    // Stays -1 when the band has no elements.
    int edge = -1;
    for (const auto& e : elements_)
        edge = std::max(edge, e->right());
    return edge;
}

// The designed height is a minimum: in a band 20 high, a wrapped text at top 4 that needs 40 makes
// it 44. Disabled elements do not count.
int Band::heightFor(const PaintContext& context) const {
    int h = height;
    for (const auto& e : elements_)
        if (e->enabled)
            h = std::max(h, e->top + e->neededHeight(context));
    return h;
}

void Band::paint(QPainter& painter, const PaintContext& context) const {
    const int w = width();
    if (color.isValid())
        painter.fillRect(QRectF(0, 0, w, heightFor(context)), color);
    // Elements are painted in the order they are held, so a later one covers an earlier one where
    // they overlap.
    for (const auto& e : elements_)
        if (e->enabled)
            e->paint(painter, context, w);
}

// ---- report ----

Report::Report() = default;
Report::~Report() = default;

QPageLayout Report::pageLayout() const {
    return QPageLayout(QPageSize(QPageSize::A4), orientation,
                       QMarginsF(marginLeftMm, marginTopMm, marginRightMm, marginBottomMm),
                       QPageLayout::Millimeter);
}

int Report::pageWidth() const {
    const QSizeF page = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    // A4 measures 210 x 297 mm. Portrait with side margins of 10 leaves 190 mm, landscape 277.
    // Dropping the fraction keeps the width within the printable area.
    const double w = orientation == QPageLayout::Portrait ? page.width() : page.height();
    return static_cast<int>(mmToPixels(w - marginLeftMm - marginRightMm));
}

int Report::pageHeight() const {
    const QSizeF page = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const double h = orientation == QPageLayout::Portrait ? page.height() : page.width();
    return static_cast<int>(mmToPixels(h - marginTopMm - marginBottomMm));
}

Band* Report::addBand(const QString& name, BandKind kind, int height) {
    // Each band is allocated on its own, so the returned pointer stays valid when the vector
    // grows.
    bands_.push_back(std::make_unique<Band>(this, name, kind, height));
    return bands_.back().get();
}

// Returns the first band of the kind. render() takes headers, detail and footer from here, so a
// second band of those kinds is not printed; summaries are looped over instead.
Band* Report::band(BandKind kind) const {
    for (const auto& b : bands_)
        if (b->kind() == kind)
            return b.get();
    return nullptr;
}

Element* Report::findElement(const QString& name) const {
    for (const auto& b : bands_)
        if (Element* e = b->find(name))
            return e;
    return nullptr;
}

bool Report::hasRows() const {
    // Fetches data if needed, and on a forward-only dataset moves to the first row.
    return ensureRow(dataset, 0);
}

int Report::render(QPagedPaintDevice& device) {
    printedRows_ = 0;
    // Decided before the painter opens the device and before beforePrint runs, so an empty report
    // leaves both untouched.
    if (!printIfEmpty && !hasRows())
        return 0;
    if (beforePrint)
        beforePrint();

    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("The report could not start painting on its output device.");
    // From here on all positions are in design pixels and the painter converts them to the
    // device's resolution.
    const double scale = device.logicalDpiX() / kDesignDpi;
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, false);

    PaintContext context;
    context.report = this;
    context.printedAt = QDateTime::currentDateTime();
    context.page = 1;

    Band* pageHeader = band(BandKind::PageHeader);
    Band* columnHeader = band(BandKind::ColumnHeader);
    Band* detail = band(BandKind::Detail);
    Band* pageFooter = band(BandKind::PageFooter);
    // beforePrintBand is asked each time an enabled band is about to be painted. A refused band
    // takes no space, since paintBand() returns before moving y.
    auto usable = [this](const Band* b) {
        return b && b->enabled && (!beforePrintBand || beforePrintBand(*b));
    };
    const int limit = pageHeight();
    // Reserved at the bottom of all pages, including a last page whose footer is switched off.
    const int footerHeight = pageFooter && pageFooter->enabled ? pageFooter->height : 0;
    int y = 0;

    auto paintBand = [&](const Band* b) {
        if (!usable(b))
            return;
        // Measured anew at each painting, because the height depends on the row's texts.
        const int h = b->heightFor(context);
        painter.save();
        painter.translate(0, y);
        // A band never paints past the page's body (a memo taller than a page is cut).
        painter.setClipRect(QRectF(0, 0, b->width(), std::min(h, limit - y)));
        b->paint(painter, context);
        painter.restore();
        // Moves by the full height even when the drawing was clipped, so after an oversized row
        // the next one opens a new page.
        y += h;
    };
    auto startPage = [&] {
        y = 0;
        if (context.page > 1 || pageHeaderOnFirstPage)
            paintBand(pageHeader);
        paintBand(columnHeader);
    };
    auto endPage = [&](bool last) {
        if (last && !pageFooterOnLastPage)
            return;
        // The footer sits at the page bottom wherever the rows ended.
        y = limit - footerHeight;
        paintBand(pageFooter);
    };
    auto newPage = [&] {
        // The footer must be painted before the page number goes up, or it would show the next
        // page's number.
        endPage(false);
        if (!device.newPage())
            throw std::runtime_error("The report could not start a new page.");
        ++context.page;
        startPage();
    };

    std::vector<SumExpression*> sums;
    for (const auto& b : bands_)
        for (const auto& e : b->elements())
            if (auto* sum = dynamic_cast<SumExpression*>(e.get())) {
                // The same report can be rendered several times, as the preview does, so totals
                // left from an earlier run are cleared first.
                sum->total_ = 0;
                sums.push_back(sum);
            }

    startPage();
    if (detail && detail->enabled) {
        for (int row = 0; ensureRow(dataset, row); ++row) {
            // Set before measuring, because the height of wrapped texts comes from this row's
            // values.
            context.row = row;
            // With a limit of 1000 and a footer of 50, a row of 30 at y 930 would end at 960, past
            // 950, and goes to a new page. At y 0 the page is still empty and another would give
            // no more room.
            if (y + detail->heightFor(context) > limit - footerHeight && y > 0)
                newPage();
            // Counted and summed after the page break and before painting: the finished page's
            // footer leaves this row out, while the row's own running totals include it.
            ++context.detailCount;
            for (SumExpression* sum : sums)
                sum->add(context);
            paintBand(detail);
            ++printedRows_;
        }
    }
    // Summaries and the last footer belong to no row; with -1 their data texts read the dataset's
    // current record.
    context.row = -1;
    for (const auto& b : bands_) {
        const Band* s = b.get();
        if (s->kind() != BandKind::Summary || !s->enabled)
            continue;
        if (y + s->height > limit - footerHeight)
            newPage();
        // Pushes the summary down to rest on the footer area: limit 1000, footer 50 and height 100
        // give y 850.
        if (s->atPageBottom)
            y = std::max(y, limit - footerHeight - s->height);
        paintBand(s);
    }
    endPage(true);
    painter.end();
    return context.page;
}

// Walks the rows as render() does but paints nothing: the callback gets the row position and
// running count, the page stays 1, and sums and band hooks are not involved. Returns the number of
// rows visited.
long long Report::forEachRow(const std::function<void(const PaintContext& row)>& row) {
    PaintContext context;
    context.report = this;
    context.printedAt = QDateTime::currentDateTime();
    context.page = 1;
    long long rows = 0;
    for (int r = 0; ensureRow(dataset, r); ++r) {
        context.row = r;
        ++context.detailCount;
        row(context);
        ++rows;
    }
    return rows;
}

int Report::exportPdf(const QString& fileName) {
    // No file at all for a report without pages: an empty PDF would not open.
    if (!printIfEmpty && !hasRows())
        return 0;
    QPdfWriter writer(fileName);
    // A finer resolution changes only the scale render() applies, not the layout.
    writer.setResolution(600);
    writer.setPageLayout(pageLayout());
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("TAVRO"));
    return render(writer);
}

int Report::print(QPrinter& printer) {
    return render(printer);
}

// Returns the replaced hook so that the caller can put it back.
Report::PreviewHook Report::setPreviewHook(PreviewHook hook) {
    PreviewHook previous = std::move(previewHook());
    previewHook() = std::move(hook);
    return previous;
}

void Report::printWithDialog(QWidget* parent) {
    // A hook takes the place of the dialog altogether and is called before the check for rows, so
    // it also sees empty reports.
    if (const PreviewHook& hook = previewHook()) {
        hook(*this);
        return;
    }
    if (!printIfEmpty && !hasRows())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    namePrintJob(printer, title);
    // Must stay alive through exec(), as the print dialog can open a file dialog of its own.
    const FileTypesByName byName;
    QPrintDialog ask(&printer, parent);
    if (ask.exec() == QDialog::Accepted)
        print(printer);
}

void Report::preview(QWidget* parent) {
    if (const PreviewHook& hook = previewHook()) {
        hook(*this);
        return;
    }
    if (!printIfEmpty && !hasRows())
        return;

    // The preview's own print command saves a PDF; printing on paper is a command of its own.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setPageLayout(pageLayout());
    namePrintJob(pdf, title);

    QPrintPreviewDialog dialog(&pdf, parent);
    dialog.setWindowTitle(title);
    // Exceptions must not travel through Qt's event loop. The handlers below store them here and
    // close the dialog, and the function rethrows after exec() returns.
    std::exception_ptr failure;
    // The preview asks for painting whenever it needs its pages anew, so render() may run many
    // times while the dialog is open.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this, &failure, &dialog](QPrinter* printer) {
                         try {
                             render(*printer);
                         } catch (...) {
                             failure = std::current_exception();
                             // Queued because painting can be requested while the dialog is still
                             // being shown; the rejection then waits for its event loop.
                             QMetaObject::invokeMethod(&dialog, &QDialog::reject,
                                                       Qt::QueuedConnection);
                         }
                     });
    if (auto* toolBar = dialog.findChild<QToolBar*>()) {
        QAction* printAction =
            toolBar->addAction(QCoreApplication::translate("report::Report", "Imprimir..."));
        printAction->setObjectName(QStringLiteral("printOnPaper"));
        QObject::connect(printAction, &QAction::triggered, &dialog, [this, &dialog, &failure] {
            // A separate printer, since the preview's own is fixed to PDF output.
            QPrinter paper(QPrinter::HighResolution);
            paper.setPageLayout(pageLayout());
            namePrintJob(paper, title);
            QPrintDialog ask(&paper, &dialog);
            if (ask.exec() != QDialog::Accepted)
                return;
            try {
                print(paper);
            } catch (...) {
                failure = std::current_exception();
                dialog.reject();
            }
        });
    }
    if (auto* toolBar = dialog.findChild<QToolBar*>()) {
        for (const PreviewCommand& command : previewCommands) {
            QAction* action =
                toolBar->addAction(QCoreApplication::translate(command.context, command.caption));
            action->setObjectName(command.objectName);
            // The command is captured by reference, so previewCommands must not change while the
            // dialog is open. The dialog and `failure` are locals that outlive exec().
            QObject::connect(action, &QAction::triggered, &dialog, [&command, &dialog, &failure] {
                try {
                    command.run(&dialog);
                } catch (...) {
                    failure = std::current_exception();
                    dialog.reject();
                }
            });
        }
    }
    dialog.setWindowState(Qt::WindowMaximized);
    // Waits for the first turn of the event loop, so the page is fitted to the window as shown and
    // not to its size before that.
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (auto* view = dialog.findChild<QPrintPreviewWidget*>())
            view->fitInView();
    });
    const FileTypesByName byName;
    dialog.exec();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace report
