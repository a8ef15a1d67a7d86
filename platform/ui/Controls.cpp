/*
 * Implements the form controls as thin layers over Qt widgets: each class combines a Qt widget
 * with Control, which names the widget and adds it to the form it sits on. Qt's signals are turned
 * into the onClick and onChange handlers and run through guarded, so an exception in a handler
 * does not reach Qt's event loop. Alignment works on plain widgets: setAlign stores it as a
 * dynamic property, and one shared event filter calls arrangeChildren when a size, a visibility or
 * the set of children changes. Tool bars do not use that mechanism; they place their buttons
 * themselves in ToolBar::arrange.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionToolButton>
#include <QTabBar>

namespace ui {

// ---- Control ---------------------------------------------------------------------------

Control::Control(QWidget* self, QWidget* parent, const QString& name, const char* cls)
    : self_(self) {
    app(); // the key and focus dispatch must be in place before the first event
    self->setObjectName(name);
    setComponentClass(self, cls);
    // The form is looked up from the parent, and a control without a form above it is simply not
    // registered. Name and class are set first, so the form receives a control that already has
    // both. The widget base must be constructed before Control, because this constructor already
    // calls into it.
    if (Form* form = parentForm(parent))
        form->addComponent(self);
}

Control::~Control() = default;

void Control::doEnter() {
    fire(onEnter, self_);
}

// Unlike the signal connections below, this does not guard the handler itself; dealing with an
// exception from it is left to the caller. The same holds for doEnter.
void Control::doExit() {
    fire(onExit, self_);
}

// ---- alignment -------------------------------------------------------------------------

namespace {

// One filter object serves all aligned controls and their parents. It keeps no state of its own:
// what it needs is read from the properties uiAlign and uiContainer of the watched widget.
class Arranger : public QObject {
public:
    static Arranger& instance() {
        // Created on first use as a child of the application object, which thereby owns it.
        static auto* a = new Arranger(&app());
        return *a;
    }
    using QObject::QObject;

protected:
    // A widget can play both roles: as a container it lays out its own children again, as an
    // aligned control it makes its parent lay out the siblings too. An aligned panel that holds
    // aligned controls does both on one resize.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ChildRemoved:
            if (w->property("uiContainer").toBool())
                arrangeChildren(w);
            // A window is not part of its parent's layout, so a change of it must not move
            // anything there.
            if (align(w) != Align::None && w->parentWidget() && !w->isWindow())
                arrangeChildren(w->parentWidget());
            break;
        default:
            break;
        }
        // The filter only observes; returning true would keep the event from the widget.
        return false;
    }
};

} // namespace

// The alignment is stored before the layout runs, since arrangeChildren reads it back. Without a
// parent it is only stored. Setting Align::None takes the control out of the layout: it keeps its
// present geometry while its siblings are arranged anew.
void setAlign(QWidget* control, Align a) {
    control->setProperty("uiAlign", static_cast<int>(a));
    control->installEventFilter(&Arranger::instance());
    if (QWidget* parent = control->parentWidget()) {
        // The mark makes the filter treat the parent as a container from now on, and it keeps the
        // filter from being installed again for every further child.
        if (!parent->property("uiContainer").toBool()) {
            parent->setProperty("uiContainer", true);
            parent->installEventFilter(&Arranger::instance());
        }
        arrangeChildren(parent);
    }
}

Align align(const QWidget* control) {
    const QVariant v = control->property("uiAlign");
    return v.isValid() ? static_cast<Align>(v.toInt()) : Align::None;
}

// Hands out the parent's area from the outside in: Top, Bottom, Left, Right, and what remains to
// Client. In a 200 x 100 area, a Top of height 20, a Bottom of height 10 and a Left of width 50
// leave top = 20, bottom = 90, left = 50, right = 200, so Left is 50 x 70 at (0, 20) and Client
// 150 x 70 at (50, 20).
void arrangeChildren(QWidget* parent) {
    // Setting a child's geometry sends it a resize event, on which the filter asks for this same
    // parent again. The flag ends that recursion, so every way out after it is set must clear it.
    if (parent->property("uiArranging").toBool())
        return;
    parent->setProperty("uiArranging", true);
    const QRect area = parent->contentsRect();
    int left = area.x(), top = area.y();
    // right and bottom are exclusive edges, one past the last pixel; QRect::right() would be one
    // less.
    int right = area.x() + area.width(), bottom = area.y() + area.height();
    QList<QWidget*> kids;
    for (QObject* o : parent->children()) {
        if (!o->isWidgetType())
            continue;
        auto* w = static_cast<QWidget*>(o);
        // Tests isHidden and not isVisible, so that children are also laid out while the parent
        // itself has not been shown yet.
        if (w->isWindow() || w->isHidden() || align(w) == Align::None)
            continue;
        kids << w;
    }
    // Controls of one alignment are stacked in child order: the first lies at the edge, the next
    // one inside it. A Top control keeps its height and gets the full width; the limit of 0 covers
    // an area that is already used up.
    for (QWidget* w : kids) {
        if (align(w) != Align::Top)
            continue;
        const int h = w->height();
        w->setGeometry(left, top, std::max(0, right - left), h);
        top += h;
    }
    // The first Bottom control lies at the very bottom, later ones above it.
    for (QWidget* w : kids) {
        if (align(w) != Align::Bottom)
            continue;
        const int h = w->height();
        w->setGeometry(left, bottom - h, std::max(0, right - left), h);
        bottom -= h;
    }
    // Left and Right come after Top and Bottom and therefore only span the height between them.
    // They keep their width.
    for (QWidget* w : kids) {
        if (align(w) != Align::Left)
            continue;
        const int wd = w->width();
        w->setGeometry(left, top, wd, std::max(0, bottom - top));
        left += wd;
    }
    for (QWidget* w : kids) {
        if (align(w) != Align::Right)
            continue;
        const int wd = w->width();
        w->setGeometry(right - wd, top, wd, std::max(0, bottom - top));
        right -= wd;
    }
    // Client controls do not use up the area: several of them get the same rectangle and lie on
    // top of each other.
    for (QWidget* w : kids) {
        if (align(w) == Align::Client)
            w->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
    }
    parent->setProperty("uiArranging", false);
}

void setFontColor(QWidget* control, const QColor& color) {
    // The colour of an enabled control: a disabled one keeps the style's greyed text, so
    // that it looks as unavailable as it is.
    QPalette pal = control->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, color);
        pal.setColor(group, QPalette::Text, color);
        pal.setColor(group, QPalette::ButtonText, color);
    }
    control->setPalette(pal);
}

void setFontBold(QWidget* control, bool bold) {
    QFont f = control->font();
    f.setBold(bold);
    // Qt reports this as a FontChange event, on which an auto-sized Label fits itself to the new
    // font.
    control->setFont(f);
}

// Accepts null and answers false. Visible and enabled take the ancestors into account, so a
// control on a hidden page or in a disabled panel is refused as well.
bool canTakeFocus(const QWidget* control) {
    return control && control->isEnabled() && control->isVisible() &&
           control->focusPolicy() != Qt::NoFocus;
}

// Only the pointer is stored; the control does not own the menu, which must stay alive as long as
// it is set here. Null removes it.
void setPopupMenu(QWidget* control, PopupMenu* menu) {
    control->setProperty("uiPopupMenu", QVariant::fromValue<QObject*>(menu));
}

PopupMenu* popupMenuOf(const QWidget* control) {
    const QVariant v = control->property("uiPopupMenu");
    return v.isValid() ? qobject_cast<PopupMenu*>(v.value<QObject*>()) : nullptr;
}

namespace {
// A caption's '&' marks an accelerator; "&&" is a literal ampersand.
QString withoutAccelerator(const QString& caption) {
    // "&Save && Exit" becomes "Save & Exit": the first '&' is dropped, the pair yields one '&' and
    // its second half is skipped. A single '&' at the very end is dropped too.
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

// ---- Panel, Bevel ----------------------------------------------------------------------

Panel::Panel(QWidget* parent, const QString& name)
    : QFrame(parent), Control(this, parent, name, "TPanel") {
    setBevelOuter(BevelCut::Raised);
}

void Panel::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

// The frame also decides how much room aligned children get, since arrangeChildren works within
// contentsRect. With NoFrame the line width set below takes no space.
void Panel::setBevelOuter(BevelCut cut) {
    bevelOuter_ = cut;
    switch (cut) {
    case BevelCut::None:
        setFrameStyle(QFrame::NoFrame);
        break;
    case BevelCut::Lowered:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    case BevelCut::Raised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    }
    setLineWidth(1);
}

void Panel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (caption_.isEmpty())
        return;
    QPainter p(this);
    // The colour is taken from the Active group even when the window is inactive, so the caption
    // changes only with the enabled state.
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(contentsRect(), Qt::AlignCenter, withoutAccelerator(caption_));
}

Bevel::Bevel(QWidget* parent, const QString& name)
    : QWidget(parent), Control(this, parent, name, "TBevel") {
    resize(50, 50);
}

void Bevel::setShape(Shape shape) {
    shape_ = shape;
    update();
}

void Bevel::setStyle(BevelCut style) {
    style_ = style;
    update();
}

// The relief comes from a dark and a light line side by side; which of them comes first makes it
// look sunken or raised. Any style other than Raised is drawn as lowered.
void Bevel::paintEvent(QPaintEvent*) {
    if (shape_ == Shape::Spacer)
        return;
    QPainter p(this);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const QColor first = style_ == BevelCut::Raised ? light : dark;
    const QColor second = style_ == BevelCut::Raised ? dark : light;
    const int w = width(), h = height();
    auto line = [&p](const QColor& c, int x1, int y1, int x2, int y2) {
        p.setPen(c);
        p.drawLine(x1, y1, x2, y2);
    };
    switch (shape_) {
    case Shape::Box:
    case Shape::Frame:
        p.setPen(first);
        // drawRect covers one pixel more than the size it is given. With w = 50 the first
        // rectangle spans columns 0 to 48 and the second, shifted by one, 1 to 49, so both fit.
        p.drawRect(0, 0, w - 2, h - 2);
        p.setPen(second);
        p.drawRect(1, 1, w - 2, h - 2);
        break;
    case Shape::TopLine:
        line(first, 0, 0, w, 0);
        line(second, 0, 1, w, 1);
        break;
    case Shape::BottomLine:
        line(first, 0, h - 2, w, h - 2);
        line(second, 0, h - 1, w, h - 1);
        break;
    case Shape::LeftLine:
        line(first, 0, 0, 0, h);
        line(second, 1, 0, 1, h);
        break;
    case Shape::RightLine:
        line(first, w - 2, 0, w - 2, h);
        line(second, w - 1, 0, w - 1, h);
        break;
    case Shape::Spacer:
        break;
    }
}

// ---- Label -----------------------------------------------------------------------------

Label::Label(QWidget* parent, const QString& name)
    : QLabel(parent), Control(this, parent, name, "TLabel") {
    setAttribute(Qt::WA_TranslucentBackground);
}

// QLabel treats '&' as an accelerator only when it has a buddy and would otherwise show it, so it
// is taken out here. caption_ keeps the full text, from which setFocusControl can bring the
// accelerator back.
void Label::setCaption(const QString& caption) {
    caption_ = caption;
    setText(buddy() ? caption : withoutAccelerator(caption));
    if (autoSize_)
        adjustSize();
}

void Label::setFocusControl(QWidget* control) {
    // Has to come before setCaption, which checks for the buddy.
    setBuddy(control);
    // A caption set before its control was shown without its accelerator: show it again.
    setCaption(caption_);
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (autoSize_ && event->type() == QEvent::FontChange)
        adjustSize(); // a bold or larger font needs more room
}

void Label::setAutoSize(bool on) {
    // Switching this off leaves the label at its current size.
    autoSize_ = on;
    if (on)
        adjustSize();
}

// ---- text controls ---------------------------------------------------------------------

Edit::Edit(QWidget* parent, const QString& name, const char* cls)
    : QLineEdit(parent), Control(this, parent, name, cls) {
    // With CharCase::Upper, typing "ab" first arrives as "ab"; setText("AB") then runs the slot
    // again, where nothing is left to convert and onChange fires. The outer call returns, so there
    // is one onChange per change, and it sees the converted text. Text set by code fires onChange
    // as well.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (charCase_ != CharCase::Normal) {
            const QString converted =
                charCase_ == CharCase::Upper ? text.toUpper() : text.toLower();
            if (converted != text) {
                // setText moves the cursor to the end, which would disturb typing in the middle of
                // the text.
                const int pos = cursorPosition();
                setText(converted); // runs this slot again with the converted text
                setCursorPosition(pos);
                return;
            }
        }
        guarded(this, [this] { fire(onChange, this); });
    });
}

void Edit::focusOutEvent(QFocusEvent* event) {
    // An exit step that refused to let the focus go has taken it back already: keep the
    // selection it made.
    if (hasFocus())
        return;
    // The base handler can drop the selection and emits editingFinished; neither happens when the
    // focus was kept.
    QLineEdit::focusOutEvent(event);
}

Memo::Memo(QWidget* parent, const QString& name)
    : QPlainTextEdit(parent), Control(this, parent, name, "TMemo") {
    // Tab moves on to the next control instead of typing a tab character.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this,
            [this] { guarded(this, [this] { fire(onChange, this); }); });
}

QStringList Memo::lines() const {
    const QString text = toPlainText();
    // Splitting an empty text would give one empty line; an empty memo has none. A trailing line
    // break does count: "a\n" gives "a" and "".
    if (text.isEmpty())
        return {};
    return text.split(u'\n');
}

void Memo::setLines(const QStringList& lines) {
    // Replacing the text emits textChanged, so onChange also fires for lines set by code.
    setPlainText(lines.join(u'\n'));
}

void Memo::setBorder(bool on) {
    setFrameStyle(on ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
}

// ---- buttons and choices ---------------------------------------------------------------

CheckBox::CheckBox(QWidget* parent, const QString& name)
    : QCheckBox(parent), Control(this, parent, name, "TCheckBox") {
    // toggled also comes when code changes the state, so onClick fires then too, not just for a
    // mouse click.
    connect(this, &QCheckBox::toggled, this,
            [this] { guarded(this, [this] { fire(onClick, this); }); });
}

RadioButton::RadioButton(QWidget* parent, const QString& name)
    : QRadioButton(parent), Control(this, parent, name, "TRadioButton") {
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        // When the choice moves from one button to another, both are toggled; only the one
        // switched on reports a click.
        if (on)
            guarded(this, [this] { fire(onClick, this); });
    });
}

ComboBox::ComboBox(QWidget* parent, const QString& name, Style style)
    : QComboBox(parent), Control(this, parent, name, "TComboBox"), style_(style) {
    setEditable(style == Style::DropDown);
    // activated comes only from a choice by the user, so setItemIndex stays silent. Both handlers
    // share one guard: if onChange raises, onClick does not run.
    connect(this, &QComboBox::activated, this, [this] {
        guarded(this, [this] {
            fire(onChange, this);
            fire(onClick, this);
        });
    });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        // Lets only typing through: the text also changes when code sets items or the index, which
        // settingUp_ marks, or while the focus is elsewhere.
        if (!settingUp_ && style_ == Style::DropDown && lineEdit() && lineEdit()->hasFocus())
            guarded(this, [this] { fire(onChange, this); });
    });
}

void ComboBox::setStyle(Style style) {
    style_ = style;
    setEditable(style == Style::DropDown);
}

QStringList ComboBox::items() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void ComboBox::setItems(const QStringList& items) {
    settingUp_ = true;
    clear();
    addItems(items);
    // Filling an empty box makes Qt select the first item; this returns to no selection. It
    // happens while settingUp_ is set, so the changing text does not fire onChange.
    setCurrentIndex(-1);
    settingUp_ = false;
}

void ComboBox::setItemIndex(int index) {
    settingUp_ = true;
    setCurrentIndex(index);
    settingUp_ = false;
}

ListBox::ListBox(QWidget* parent, const QString& name)
    : QListWidget(parent), Control(this, parent, name, "TListBox") {
    // itemClicked needs a mouse click on an item; moving the selection with the keys or clicking
    // the empty area does not fire onClick.
    connect(this, &QListWidget::itemClicked, this,
            [this] { guarded(this, [this] { fire(onClick, this); }); });
}

QStringList ListBox::items() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

void ListBox::setItems(const QStringList& items) {
    clear();
    addItems(items);
}

GroupBox::GroupBox(QWidget* parent, const QString& name)
    : QGroupBox(parent), Control(this, parent, name, "TGroupBox") {}

PageControl::PageControl(QWidget* parent, const QString& name)
    : QTabWidget(parent), Control(this, parent, name, "TPageControl") {
    // Fires for each change of the current page, including one made through setActivePage.
    connect(this, &QTabWidget::currentChanged, this,
            [this] { guarded(this, [this] { fire(onChange, this); }); });
}

// Hidden pages are included. Widgets that are not a TabSheet are left out, so a position in this
// list need not equal the tab index.
QList<TabSheet*> PageControl::pages() const {
    QList<TabSheet*> out;
    for (int i = 0; i < count(); ++i)
        if (auto* s = dynamic_cast<TabSheet*>(widget(i)))
            out << s;
    return out;
}

// Null when there is no page or the current one is not a TabSheet.
TabSheet* PageControl::activePage() const {
    return dynamic_cast<TabSheet*>(currentWidget());
}

void PageControl::setActivePage(TabSheet* page) {
    setCurrentWidget(page);
}

TabSheet::TabSheet(PageControl* pageControl, const QString& name)
    : QWidget(pageControl), Control(this, pageControl, name, "TTabSheet"),
      pageControl_(pageControl) {
    pageControl->addTab(this, QString());
}

QString TabSheet::caption() const {
    // The caption lives in the tab bar and not in the sheet. The index is looked up on each call
    // because it shifts when other tabs are added, moved or removed.
    return pageControl_->tabText(pageControl_->indexOf(this));
}

void TabSheet::setCaption(const QString& caption) {
    pageControl_->setTabText(pageControl_->indexOf(this), caption);
}

bool TabSheet::tabVisible() const {
    return pageControl_->isTabVisible(pageControl_->indexOf(this));
}

void TabSheet::setTabVisible(bool on) {
    pageControl_->setTabVisible(pageControl_->indexOf(this), on);
}

Image::Image(QWidget* parent, const QString& name)
    : QLabel(parent), Control(this, parent, name, "TImage") {
    setAttribute(Qt::WA_TranslucentBackground);
}

void Image::setPicture(const QPixmap& picture) {
    picture_ = picture;
    setPixmap(picture);
}

void Image::setStretch(bool on) {
    stretch_ = on;
    // Scales the picture to the whole label without keeping its proportions.
    setScaledContents(on);
}

void Image::setCenter(bool on) {
    setAlignment(on ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
}

// ---- SpeedButton, ToolButton, Button ---------------------------------------------------

SpeedButton::SpeedButton(QWidget* parent, const QString& name, const char* cls)
    : QToolButton(parent), Control(this, parent, name, cls) {
    // A click leaves the focus with the control that has it.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(this, &QToolButton::clicked, this, [this] { userClick(); });
    // While this constructor runs, a ToolButton is still only a SpeedButton, so arrange gives it
    // the full button width. ToolButton::setStyle arranges again once the style is known.
    if (auto* bar = dynamic_cast<ToolBar*>(parent))
        bar->arrange();
}

void SpeedButton::setCaption(const QString& caption) {
    caption_ = caption;
    setText(caption);
}

void SpeedButton::setGlyph(const QPixmap& glyph) {
    setIcon(QIcon(glyph));
    setIconSize(glyph.size());
    // Only the initial text-only style is replaced; a layout chosen before with setGlyphLayout
    // stays.
    if (toolButtonStyle() == Qt::ToolButtonTextOnly)
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void SpeedButton::setGlyphLayout(GlyphLayout layout) {
    setToolButtonStyle(layout == GlyphLayout::Top ? Qt::ToolButtonTextUnderIcon
                                                  : Qt::ToolButtonTextBesideIcon);
}

// The modal result is set before the handler runs, so onClick can still change it. Exceptions pass
// to the caller here; userClick is the guarded way in.
void SpeedButton::click() {
    if (modalResult_ != ModalResult::None)
        if (Form* f = parentForm(this))
            f->setModalResult(modalResult_);
    fire(onClick, this);
}

void SpeedButton::userClick() {
    // The handler may delete the button, so its members may be touched afterwards only if this
    // pointer is still set.
    QPointer<SpeedButton> self = this;
    guarded(this, [this] { click(); });
    // A modal window the click showed took the pointer's leave with it: a flat button the
    // pointer is no longer over drops its raised frame.
    if (self && underMouse() && !rect().contains(mapFromGlobal(QCursor::pos()))) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(this, &leave);
        setAttribute(Qt::WA_UnderMouse, false);
        update();
    }
}

bool SpeedButton::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        // The accelerator clicks at once (Qt would animate the click on a timer).
        if (isEnabled() && isVisible())
            userClick();
        // The key counts as handled even when the button is disabled or hidden, so the base class
        // never gets to click on it.
        return true;
    }
    return QToolButton::event(event);
}

void SpeedButton::paintEvent(QPaintEvent* event) {
    if (toolButtonStyle() != Qt::ToolButtonTextUnderIcon || icon().isNull()) {
        QToolButton::paintEvent(event);
        return;
    }
    // Glyph above the caption in a short button: the style's margins would push the
    // caption out of sight, so lay both out tightly.
    QPainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // A flat button shows its panel only under the pointer or while pressed; any other button
    // always shows it.
    if (!autoRaise() || (opt.state & (QStyle::State_MouseOver | QStyle::State_Sunken)))
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &opt, &p, this);
    const QFontMetrics fm(font());
    const int textHeight = fm.height();
    // The glyph gives way to the text but stays at least 8 pixels high. With height 40, text
    // height 16 and icon height 32 it becomes min(32, 22) = 22; top is then (40 - 22 - 16) / 2 =
    // 1, and the text fills rows 23 to 38.
    const int glyph = std::max(8, std::min(iconSize().height(), height() - textHeight - 2));
    const int top = std::max(0, (height() - glyph - textHeight) / 2);
    const QPixmap pm =
        icon().pixmap(QSize(glyph, glyph), isEnabled() ? QIcon::Normal : QIcon::Disabled);
    p.drawPixmap((width() - glyph) / 2, top, pm);
    const QRect textRect(0, top + glyph, width(), textHeight);
    style()->drawItemText(&p, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), caption_, QPalette::ButtonText);
}

ToolButton::ToolButton(QWidget* parent, const QString& name)
    : SpeedButton(parent, name, "TToolButton") {}

void ToolButton::setStyle(Style style) {
    style_ = style;
    if (style != Style::Button) {
        setEnabled(false);
        // The same 8 pixels that ToolBar::arrange reserves for a gap; the two numbers must stay
        // equal, or the next button overlaps or stands off.
        setFixedWidth(8);
    }
    if (auto* bar = dynamic_cast<ToolBar*>(parentWidget()))
        bar->arrange();
    update();
}

void ToolButton::paintEvent(QPaintEvent* event) {
    if (style_ == Style::Button) {
        SpeedButton::paintEvent(event);
        return;
    }
    if (style_ == Style::Divider) {
        QPainter p(this);
        // Puts the pair of lines in the middle: at width 8 the dark one is at x = 3 and the light
        // one at 4. A gap of any other style stays blank.
        const int x = width() / 2 - 1;
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(x, 2, x, height() - 3);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(x + 1, 2, x + 1, height() - 3);
    }
}

Button::Button(QWidget* parent, const QString& name)
    : QPushButton(parent), Control(this, parent, name, "TButton") {
    // Qt makes push buttons in a dialog auto-default, so that Enter presses the focused one; this
    // turns it off.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { guarded(this, [this] { click(); }); });
}

// Calling this from code goes straight to the handler: there is no check for a disabled button,
// and exceptions reach the caller. As in SpeedButton, the modal result is set first.
void Button::click() {
    if (modalResult_ != ModalResult::None)
        if (Form* f = parentForm(this))
            f->setModalResult(modalResult_);
    fire(onClick, this);
}

// ---- ToolBar ---------------------------------------------------------------------------

ToolBar::ToolBar(QWidget* parent, const QString& name)
    : QFrame(parent), Control(this, parent, name, "TToolBar") {
    // The 4 extra pixels are the 2 above the buttons, where arrange puts them, and 2 below.
    resize(parent ? parent->width() : 200, buttonHeight_ + 4);
}

void ToolBar::setButtonWidth(int w) {
    buttonWidth_ = w;
    arrange();
}

void ToolBar::setButtonHeight(int h) {
    buttonHeight_ = h;
    arrange();
}

void ToolBar::setFlat(bool on) {
    flat_ = on;
    update();
}

// Places the buttons in one row in child order, without wrapping. With a button width of 23, a
// button, a separator and a button land at x = 0, 23 and 31. Hidden buttons leave no hole, and
// children that are not a SpeedButton are not moved.
void ToolBar::arrange() {
    int x = 0;
    const int y = 2;
    for (QObject* o : children()) {
        auto* btn = dynamic_cast<SpeedButton*>(o);
        if (!btn || btn->isHidden())
            continue;
        const auto* tb = dynamic_cast<ToolButton*>(btn);
        const bool gap = tb && tb->style() != ToolButton::Style::Button;
        const int w = gap ? 8 : buttonWidth_;
        btn->setGeometry(x, y, w, buttonHeight_);
        x += w;
    }
}

bool ToolBar::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ChildRemoved:
    // Without a layout, Qt posts this to the visible parent when a child is shown, hidden or
    // changes its size hint, so the row closes or opens up accordingly.
    case QEvent::LayoutRequest:
        arrange();
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

void ToolBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    arrange();
}

} // namespace ui
