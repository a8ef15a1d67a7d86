#pragma once
// A small banded report engine over QPainter. A report is a page header, a column header
// repeated on every page, one detail band per row of its dataset, a summary after the last
// row and a page footer; each band holds elements placed in design pixels (96 per inch)
// from the band's top-left corner inside the page margins. Pages are painted one at a time
// straight onto the device (printer, PDF writer, preview), so a long listing never holds
// more than the page being painted.
//
// The engine knows nothing of the module: forms build a Report, add bands and elements and
// call preview(), print() or exportPdf().

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace db {
class Query;
}

namespace report {

class Band;
class Report;

// Design pixels per inch; positions and sizes of bands and elements are in these pixels.
constexpr double kDesignDpi = 96.0;
double mmToPixels(double mm);

// The font reports print with. It is drawn without ligatures or other shaping, so text
// extracted from a PDF reads back as printed, and falls back to a condensed sans face
// installed with the system when the family asked for is missing.
QFont reportFont(double pointSize, bool bold = false,
                 const QString& family = QStringLiteral("Arial"));

// The name a person would give the PDF of a printout titled `title`: the separators of a
// number ("2026 / 4") become a dash, characters file systems or file dialogs refuse become
// spaces, runs of spaces one ("Requisição : 2026 / 4" gives "Requisição 2026-4"); letters of
// any language stay. Empty when the title leaves nothing.
QString printFileBaseName(const QString& title);
// Where printing to a file proposes to write that PDF: the user's documents folder (the home
// folder when there is none), printFileBaseName() + ".pdf".
QString printFilePath(const QString& title);
// Names the job after the title and proposes printFilePath() as the file a print to file
// writes, so neither the preview nor the print dialog offers a name with a "/" in it.
void namePrintJob(QPrinter& printer, const QString& title);

// What an element is painted with.
struct PaintContext {
    const Report* report = nullptr;
    int page = 0;              // 1-based
    int row = -1;              // the dataset row of the detail band being painted
    long long detailCount = 0; // detail lines printed so far
    QDateTime printedAt;
};

class Element {
public:
    explicit Element(QString name) : name_(std::move(name)) {}
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const QString& name() const { return name_; }
    // Design pixels relative to the band.
    int left = 0;
    int top = 0;
    int width = 64;
    int height = 17;
    int right() const { return left + width; }
    bool enabled = true;
    int tag = 0;

    // The band's width at paint time is handed down for elements that follow it.
    virtual void paint(QPainter& painter, const PaintContext& context, int bandWidth) const = 0;
    // The height the element needs for this context (a memo's grows with its text).
    virtual int neededHeight(const PaintContext&) const { return height; }

private:
    QString name_;
};

// Texts: a fixed caption, a field, system data or a count. A text wider than its box shows
// its start, whatever its alignment; a number that does not fit shows '#' marks rather
// than a wrong value. A box may size itself to its text (autoSize) instead; only a memo
// (wordWrap) wraps.
class TextElement : public Element {
public:
    using Element::Element;
    QFont font = reportFont(10);
    QColor color = Qt::black;
    QColor background; // invalid: transparent
    Qt::Alignment alignment = Qt::AlignLeft;
    bool autoSize = false;
    // Right-justified to the band: the box ends at the band's right edge whatever its left.
    bool alignToBand = false;
    // Number mask (db::formatNumber) or, for dates, a Qt date format; empty: the default.
    QString format;
    // A memo: the text wraps at the box's width and the band grows with it.
    bool wordWrap = false;

    virtual QString text(const PaintContext& context) const = 0;
    // Whether the text is a number (one too wide for its box prints as '#' marks).
    virtual bool numeric(const PaintContext&) const { return false; }
    // The width the text needs in design pixels.
    int textWidth(const PaintContext& context) const;
    // The height the text needs: its box's unless it wraps.
    int neededHeight(const PaintContext& context) const override;
    void paint(QPainter& painter, const PaintContext& context, int bandWidth) const override;
};

class Label : public TextElement {
public:
    using TextElement::TextElement;
    QString caption;
    QString text(const PaintContext&) const override { return caption; }
};

// A field of a dataset. For the report's own dataset on a detail band the value is read
// from the row being printed (a forward-only dataset is moved to it); any other dataset
// gives its current record's value.
class DataText : public TextElement {
public:
    using TextElement::TextElement;
    db::Query* dataset = nullptr;
    QString fieldName;
    QString text(const PaintContext& context) const override;
    bool numeric(const PaintContext& context) const override;
    // The value printed for this context, before formatting (invalid without a field).
    QVariant value(const PaintContext& context) const;
};

// A value as printed: numbers through the mask, dates in the short date format (or `format`).
QString formatValue(const QVariant& value, const QString& format);

class SysData : public TextElement {
public:
    enum class Kind { DateTime, Date, Time, PageNumber };
    SysData(QString name, Kind kind) : TextElement(std::move(name)), kind(kind) {}
    Kind kind;
    QString prefix; // printed before the value
    QString text(const PaintContext& context) const override;
};

// The number of detail lines printed so far ("COUNT").
class CountExpression : public TextElement {
public:
    using TextElement::TextElement;
    QString text(const PaintContext& context) const override;
};

// The sum of a number field over the detail lines printed so far ("SUM"): on a summary band,
// the total of the report. Every print starts again from 0.
class SumExpression : public TextElement {
public:
    using TextElement::TextElement;
    db::Query* dataset = nullptr;
    QString fieldName;
    QString text(const PaintContext& context) const override;
    bool numeric(const PaintContext&) const override { return true; }
    double total() const { return total_; }

private:
    friend class Report;
    // Adds the value of the detail line being printed (a NULL adds nothing).
    void add(const PaintContext& context);
    double total_ = 0;
};

class Image : public Element {
public:
    using Element::Element;
    QImage image; // null: the area stays empty
    bool stretch = true;
    void paint(QPainter& painter, const PaintContext& context, int bandWidth) const override;
};

// A horizontal line across the element's width (or the band's when fullWidth).
class Line : public Element {
public:
    explicit Line(QString name) : Element(std::move(name)) { height = 1; }
    bool fullWidth = true;
    int penWidth = 1;
    QColor color = Qt::black;
    void paint(QPainter& painter, const PaintContext& context, int bandWidth) const override;
};

enum class BandKind { PageHeader, ColumnHeader, Detail, Summary, PageFooter };

class Band {
public:
    Band(Report* report, QString name, BandKind kind, int height)
        : height(height), report_(report), name_(std::move(name)), kind_(kind) {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    const QString& name() const { return name_; }
    BandKind kind() const { return kind_; }
    int height;
    bool enabled = true;
    QColor color; // invalid: no background
    // A summary band printed at the foot of the last page, just above the page footer,
    // instead of right after what came before it (signatures); a new page when it does not
    // fit below what the last page holds.
    bool atPageBottom = false;
    // The band's width: the page's printable width in design pixels.
    int width() const;

    Label* addLabel(const QString& name, const QString& caption, int left, int top);
    DataText* addDataText(const QString& name, db::Query* dataset, const QString& fieldName,
                          int left, int top, int width);
    SysData* addSysData(const QString& name, SysData::Kind kind, int left, int top);
    CountExpression* addCount(const QString& name, int left, int top);
    SumExpression* addSum(const QString& name, db::Query* dataset, const QString& fieldName,
                          int left, int top, int width);
    Image* addImage(const QString& name, int left, int top, int width, int height);
    Line* addLine(const QString& name, int top);

    template <class T> T* add(std::unique_ptr<T> element) {
        T* raw = element.get();
        elements_.push_back(std::move(element));
        return raw;
    }
    // Removes and destroys an element of this band.
    void remove(Element* element);
    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }
    Element* find(const QString& name) const;
    // The right edge of the right-most element, or -1 without elements.
    int rightMostEdge() const;
    // The height the band takes for this context: more than `height` when a memo grows.
    int heightFor(const PaintContext& context) const;

    void paint(QPainter& painter, const PaintContext& context) const;

private:
    Report* report_;
    QString name_;
    BandKind kind_;
    std::vector<std::unique_ptr<Element>> elements_;
};

class Report {
public:
    Report();
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Page: A4, margins in millimetres.
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginLeftMm = 10, marginTopMm = 10, marginRightMm = 10, marginBottomMm = 10;
    // The printable width and height in design pixels for the current orientation.
    int pageWidth() const;
    int pageHeight() const;
    QPageLayout pageLayout() const;

    // The rows printed; null, closed or empty prints nothing unless printIfEmpty. Rows are
    // read by position without moving the current record, or, from a forward-only query,
    // by walking it: it then holds one row at a time, and each print runs its statement
    // again from the first row.
    db::Query* dataset = nullptr;
    bool printIfEmpty = false;
    bool pageHeaderOnFirstPage = true;
    bool pageFooterOnLastPage = true;
    QString title; // the preview window's title and the PDF's

    // Commands the preview window offers beside printing (a listing's "save as spreadsheet"):
    // `caption` is translated in `context` when the window opens; `run` gets the window.
    struct PreviewCommand {
        QString objectName;
        const char* context;
        const char* caption;
        std::function<void(QWidget* window)> run;
    };
    std::vector<PreviewCommand> previewCommands;

    // Walks the rows the report prints, in order, as a detail band is painted: `row` gets the
    // context of each (the forward-only dataset standing on it). Returns the rows walked.
    long long forEachRow(const std::function<void(const PaintContext& row)>& row);

    Band* addBand(const QString& name, BandKind kind, int height);
    Band* band(BandKind kind) const; // the first of that kind, or null
    // Summary bands print in the order they were added, after the last detail line.
    const std::vector<std::unique_ptr<Band>>& bands() const { return bands_; }
    Element* findElement(const QString& name) const;

    // Runs once before the first page of every print (load pictures, set texts).
    std::function<void()> beforePrint;
    // Runs before each band is painted; false skips the band this time.
    std::function<bool(const Band&)> beforePrintBand;

    // Paints every page on `device` (set to this report's page layout); returns the pages
    // painted: 0 for an empty dataset without printIfEmpty (the device gets no page then).
    int render(QPagedPaintDevice& device);
    int exportPdf(const QString& fileName);
    // Sends the report to `printer` as it is set up.
    int print(QPrinter& printer);
    // The print preview (modal), maximized and fitted to the page; its print command
    // saves a PDF by default and a second command prints on a printer. Nothing is shown for
    // an empty dataset without printIfEmpty.
    void preview(QWidget* parent = nullptr);

    // The dataset rows the last render printed and when.
    long long printedRows() const { return printedRows_; }

    // Replaces what preview() and printWithDialog() do (tests render to a PDF instead of a window).
    // Returns the previous hook; an empty hook restores the preview window.
    using PreviewHook = std::function<void(Report&)>;
    static PreviewHook setPreviewHook(PreviewHook hook);

    // Asks for a printer with the print dialog and prints on it (the hook replaces this as
    // well). Nothing happens for an empty dataset without printIfEmpty.
    void printWithDialog(QWidget* parent = nullptr);

    // Whether the dataset has a row to print.
    bool hasRows() const;

private:
    std::vector<std::unique_ptr<Band>> bands_;
    long long printedRows_ = 0;
};

} // namespace report
