#pragma once
// The controls the module's forms are built from. Each takes its contract name as its Qt
// object name (so tests and tools find it with findChild), registers itself with its form
// as a component, and answers to its component class name.

#include "platform/ui/Core.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace ui {

class PopupMenu;

// What every control shares: its event slots and its enter/exit steps. The application's
// key and focus dispatch finds a control through this interface.
class Control {
public:
    Control(QWidget* self, QWidget* parent, const QString& name, const char* componentClass);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    QWidget* asWidget() const { return self_; }

    NotifyEvent onEnter, onExit, onClick, onDblClick, onChange;
    KeyEvent onKeyDown, onKeyUp;
    KeyPressEvent onKeyPress;

    // Runs when the control gets the focus from another control of its window.
    virtual void doEnter();
    // Runs when the focus leaves for another control (or is taken away); a control that
    // refuses to let the focus go puts it back and raises or returns without onExit.
    virtual void doExit();

    // Whether the control holds input that reaches its record only when the control is
    // left (a data-aware edit's typed text); closing a form takes it first.
    virtual bool pendingInput() const { return false; }

    // Focus bookkeeping of the dispatch: exit runs only for a control that was entered.
    bool entered() const { return entered_; }
    void setEntered(bool on) { entered_ = on; }

private:
    QWidget* self_;
    bool entered_ = false;
};

// A control with columns and a selected one (the grids); lets code that only moves the
// selected column work without knowing the grid's data source.
class ColumnSelector {
public:
    virtual ~ColumnSelector() = default;
    virtual int columnCount() const = 0;
    virtual int selectedIndex() const = 0;
    virtual void setSelectedIndex(int index) = 0;
};

// Position and size of a control inside its parent's client area.
void setAlign(QWidget* control, Align align);
Align align(const QWidget* control);
// Arranges the aligned children of `parent` now.
void arrangeChildren(QWidget* parent);

// Font helpers used by the forms' designs.
void setFontColor(QWidget* control, const QColor& color);
void setFontBold(QWidget* control, bool bold = true);

// The control can take the focus now: it exists, is enabled and shown, and takes focus at all.
// A refusal puts the focus on its field only then, so a hidden or locked field keeps none.
bool canTakeFocus(const QWidget* control);

// The control's own pop-up menu (a right click shows it when its automatic pop-up is on;
// its shortcuts work while the control or a control inside it has the focus).
void setPopupMenu(QWidget* control, PopupMenu* menu);
PopupMenu* popupMenuOf(const QWidget* control);

enum class BevelCut { None, Lowered, Raised };

// A container with an optional caption and bevel.
class Panel : public QFrame, public Control {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent, const QString& name = {});
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    BevelCut bevelOuter() const { return bevelOuter_; }
    void setBevelOuter(BevelCut cut);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    BevelCut bevelOuter_ = BevelCut::Raised;
};

// A decorative line or frame.
class Bevel : public QWidget, public Control {
    Q_OBJECT
public:
    enum class Shape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine, Spacer };
    explicit Bevel(QWidget* parent, const QString& name = {});
    Shape shape() const { return shape_; }
    void setShape(Shape shape);
    BevelCut style() const { return style_; }
    void setStyle(BevelCut style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape shape_ = Shape::Box;
    BevelCut style_ = BevelCut::Lowered;
};

class Label : public QLabel, public Control {
    Q_OBJECT
public:
    explicit Label(QWidget* parent, const QString& name = {});
    QString caption() const { return caption_; }
    // An '&' marks the accelerator that focuses the focus control.
    void setCaption(const QString& caption);
    // The accelerator works whichever of caption and focus control is set first.
    void setFocusControl(QWidget* control);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);

protected:
    void changeEvent(QEvent* event) override;

private:
    QString caption_;
    bool autoSize_ = true;
};

enum class CharCase { Normal, Upper, Lower };

class Edit : public QLineEdit, public Control {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent, const QString& name = {}, const char* cls = "TEdit");
    CharCase charCase() const { return charCase_; }
    // Upper or lower case converts the text as it is typed or set.
    void setCharCase(CharCase c) { charCase_ = c; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    CharCase charCase_ = CharCase::Normal;
};

// A multi-line text control: Enter starts a new line.
class Memo : public QPlainTextEdit, public Control {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent, const QString& name = {});
    QStringList lines() const;
    void setLines(const QStringList& lines);
    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    void setBorder(bool on);
};

class CheckBox : public QCheckBox, public Control {
    Q_OBJECT
public:
    // onClick runs whenever the state changes, by the user or by setChecked.
    explicit CheckBox(QWidget* parent, const QString& name = {});
};

class RadioButton : public QRadioButton, public Control {
    Q_OBJECT
public:
    // onClick runs when the button becomes checked.
    explicit RadioButton(QWidget* parent, const QString& name = {});
};

class ComboBox : public QComboBox, public Control {
    Q_OBJECT
public:
    enum class Style { DropDown, DropDownList };
    // onChange and onClick run when the user picks an entry (onChange also on typing). A list
    // the user only picks from is best made so here: an editable box builds its line edit
    // (and its completer) at once, which setStyle would then throw away.
    explicit ComboBox(QWidget* parent, const QString& name = {}, Style style = Style::DropDown);
    Style style() const { return style_; }
    void setStyle(Style style);
    QStringList items() const;
    void setItems(const QStringList& items);
    int itemIndex() const { return currentIndex(); }
    void setItemIndex(int index);
    QString text() const { return currentText(); }

private:
    Style style_ = Style::DropDown;
    bool settingUp_ = false;
};

class ListBox : public QListWidget, public Control {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent, const QString& name = {});
    QStringList items() const;
    void setItems(const QStringList& items);
    int itemIndex() const { return currentRow(); }
    void setItemIndex(int index) { setCurrentRow(index); }
};

class GroupBox : public QGroupBox, public Control {
    Q_OBJECT
public:
    explicit GroupBox(QWidget* parent, const QString& name = {});
    void setCaption(const QString& caption) { setTitle(caption); }
};

class TabSheet;

class PageControl : public QTabWidget, public Control {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent, const QString& name = {});
    QList<TabSheet*> pages() const;
    TabSheet* activePage() const;
    void setActivePage(TabSheet* page);
};

// A page of a page control; created with the page control as parent.
class TabSheet : public QWidget, public Control {
    Q_OBJECT
public:
    TabSheet(PageControl* pageControl, const QString& name = {});
    PageControl* pageControl() const { return pageControl_; }
    QString caption() const;
    void setCaption(const QString& caption);
    bool tabVisible() const;
    void setTabVisible(bool on);

private:
    PageControl* pageControl_;
};

class Image : public QLabel, public Control {
    Q_OBJECT
public:
    explicit Image(QWidget* parent, const QString& name = {});
    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return picture_; }
    void setStretch(bool on);
    bool stretch() const { return stretch_; }
    void setCenter(bool on);

private:
    QPixmap picture_;
    bool stretch_ = false;
};

// A button that never takes the focus: clicking it leaves the focus (and any pending
// exit step) where it was. Also the base of the tool bar's own buttons.
class SpeedButton : public QToolButton, public Control {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent, const QString& name = {},
                         const char* cls = "TSpeedButton");

    QString caption() const { return caption_; }
    // An '&' marks the accelerator (Alt + letter clicks the button).
    void setCaption(const QString& caption);
    QString hint() const { return toolTip(); }
    void setHint(const QString& hint) { setToolTip(hint); }
    void setGlyph(const QPixmap& glyph);
    enum class GlyphLayout { Left, Top };
    void setGlyphLayout(GlyphLayout layout);
    bool flat() const { return autoRaise(); }
    void setFlat(bool on) { setAutoRaise(on); }
    // A result other than None is given to the form when the button is clicked.
    ModalResult modalResult() const { return modalResult_; }
    void setModalResult(ModalResult r) { modalResult_ = r; }

    // Runs the click handler now, whether or not the button is enabled; errors propagate
    // to the caller (a user's click goes through the handler guard instead).
    void click();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void userClick();
    QString caption_;
    ModalResult modalResult_ = ModalResult::None;
};

// A tool bar's own button, or with style Separator/Divider a gap between button groups.
class ToolButton : public SpeedButton {
    Q_OBJECT
public:
    enum class Style { Button, Separator, Divider };
    explicit ToolButton(QWidget* parent, const QString& name = {});
    Style style() const { return style_; }
    void setStyle(Style style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_ = Style::Button;
};

// A push button; it takes the focus.
class Button : public QPushButton, public Control {
    Q_OBJECT
public:
    explicit Button(QWidget* parent, const QString& name = {});
    void setCaption(const QString& caption) { setText(caption); }
    ModalResult modalResult() const { return modalResult_; }
    void setModalResult(ModalResult r) { modalResult_ = r; }
    void click();

private:
    ModalResult modalResult_ = ModalResult::None;
};

// A strip of buttons laid out left to right in creation order; aligned to the top by
// default. Buttons placed on it take the tool bar's button size.
class ToolBar : public QFrame, public Control {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent, const QString& name = {});
    int buttonWidth() const { return buttonWidth_; }
    int buttonHeight() const { return buttonHeight_; }
    void setButtonWidth(int w);
    void setButtonHeight(int h);
    bool flat() const { return flat_; }
    void setFlat(bool on);
    bool showHints() const { return showHints_; }
    void setShowHints(bool on) { showHints_ = on; }
    // Lays the buttons out again (done on resize and when children come and go).
    void arrange();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int buttonWidth_ = 23;
    int buttonHeight_ = 22;
    bool flat_ = false;
    bool showHints_ = false;
};

} // namespace ui
