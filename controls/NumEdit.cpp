/*
 * Keeps a line edit's text a number while it is typed and draws the formatted value itself while
 * the control has no focus. The text is the single store of the value: Value() parses it on
 * demand, and the setters write it back through fixedText(). A typed character passes the four key
 * steps and a width check before the base class may insert it; a step that clears the key ends the
 * chain. Entering reformats and selects the text, and leaving is refused while the range check
 * fails.
 */
#include "controls/NumEdit.h"

#include "platform/ui/Application.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

constexpr char16_t kCopy = 3, kBackspace = 8, kPaste = 22, kCut = 24;

Qt::Alignment qtAlignment(TAlignment a) {
    switch (a) {
    case TAlignment::taLeftJustify:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case TAlignment::taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TAlignment::taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    }
    return Qt::AlignRight | Qt::AlignVCenter;
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent, const QString& name) : ui::Edit(parent, name, "TNumEdit") {
    QLineEdit::setAlignment(qtAlignment(FAlignment));
}

TNumEdit::~TNumEdit() = default;

QChar TNumEdit::decimalSeparator() {
    const QString sep = QLocale().decimalPoint();
    return sep.isEmpty() ? QChar(u'.') : sep.at(0);
}

// The leading "0" makes empty text parse as 0. With ',' as separator, "-1.234,50" collects
// "01234.50", because the grouping dots are skipped, and gives -1234.5.
double TNumEdit::TextoParaValor(const QString& text) {
    const QChar sep = decimalSeparator();
    QString digits = QStringLiteral("0");
    bool seenSeparator = false;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits += c;
        } else if (c == sep && !seenSeparator) {
            digits += u'.';
            seenSeparator = true;
        }
    }
    double value = digits.toDouble();
    if (digits != QLatin1String("0") && text.startsWith(u'-'))
        value = -value;
    return value;
}

// At two decimals -0.004 prints as "-0.00" and loses its sign. The zero test runs before '.' is
// replaced; where the separator is ',' it reads "-0.05" as -5, which still tells zero from
// non-zero.
QString TNumEdit::fixedText(double value) const {
    QString s = QString::number(value, 'f', FDecimals);
    if (s.startsWith(u'-') && TextoParaValor(s) == 0)
        s.remove(0, 1); // no "-0,00"
    return s.replace(u'.', decimalSeparator());
}

double TNumEdit::Value() const {
    // Text equal to the object name counts as 0; parsed, a name such as "NumEdit1" would give 1.
    if (!objectName().isEmpty() && text() == objectName())
        return 0;
    return TextoParaValor(text());
}

void TNumEdit::selectAllIfFocused() {
    if (hasFocus())
        selectAll();
}

void TNumEdit::SetValue(double value) {
    setText(fixedText(value));
    selectAllIfFocused();
    update();
}

void TNumEdit::SetAlignment(TAlignment value) {
    if (value == FAlignment)
        return;
    FAlignment = value;
    QLineEdit::setAlignment(qtAlignment(value));
    selectAllIfFocused();
    update();
}

// Lowering the count rounds the number for good: 1.75 at 0 decimals becomes "2", and going back to
// 2 decimals gives "2.00".
void TNumEdit::SetDecimals(std::uint8_t value) {
    const double current = Value();
    FDecimals = value;
    setText(fixedText(current));
    selectAllIfFocused();
    update();
}

void TNumEdit::SetShowSeparator(bool value) {
    if (value == FShowSeparator)
        return;
    FShowSeparator = value;
    update();
}

bool TNumEdit::allSelected() const {
    // Empty text counts as fully selected; it needs its own test because selectionStart() is -1
    // without a selection.
    return selectionLength() == text().length() && (text().isEmpty() || selectionStart() == 0);
}

void TNumEdit::doEnter() {
    setText(fixedText(Value()));
    ui::Edit::doEnter();
    selectAll();
}

void TNumEdit::doExit() {
    // A refused exit returns before the base class's exit step, so that step runs only for a value
    // in range.
    if (!ValidaFaixa())
        return;
    update();
    ui::Edit::doExit();
}

bool TNumEdit::ValidaFaixa() {
    const double value = Value();
    // Both limits at 0 switch the check off. Otherwise both apply, inclusively: setting just a
    // maximum of 100 leaves 0 as the minimum.
    if ((FMinValue == 0 && FMaxValue == 0) || (FMinValue <= value && value <= FMaxValue))
        return true;
    if (OnOutOfRange)
        OnOutOfRange(this);
    else
        ui::beep();
    // The focus goes back at once; the control that was about to take it never enters.
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return false;
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    // A click that brings the focus also places the caret, so selecting everything waits for the
    // button's release. The flag is cleared there, and later clicks place the caret normally.
    selectOnRelease_ = event->reason() == Qt::MouseFocusReason;
    ui::Edit::focusInEvent(event);
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* event) {
    ui::Edit::mouseReleaseEvent(event);
    if (selectOnRelease_) {
        selectOnRelease_ = false;
        selectAll();
    }
}

void TNumEdit::FiltraTecla(QChar& Key) {
    const QChar sep = decimalSeparator();
    if (Key == u',' || Key == u'.')
        Key = sep;
    const char16_t k = Key.unicode();
    bool accepted = k == kCopy || k == kBackspace || k == kPaste || k == kCut || k == u',' ||
                    k == u'-' || k == u'.' || (k >= u'0' && k <= u'9');
    // '-' is let through here so that TrocaSinal can remove the sign.
    if (accepted && Value() < 0 && cursorPosition() == 0 && !hasSelectedText() && k != u'-')
        accepted = false; // nothing may go in front of the minus sign
    if (accepted && Key == sep && FDecimals == 0)
        accepted = false;
    if (!accepted) {
        ui::beep();
        Key = QChar();
    }
}

// '-' toggles the sign wherever the caret stands: "12,5" with the caret at 2 becomes "-12,5" with
// the caret at 3. On empty or fully selected text the key passes on and is typed; on a zero value
// it is swallowed.
void TNumEdit::TrocaSinal(QChar& Key) {
    if (Key != u'-' || allSelected())
        return;
    const double value = Value();
    int caret = cursorPosition();
    if (value > 0) {
        setText(QStringLiteral("-") + text());
        setCursorPosition(caret + 1);
    } else if (value < 0) {
        setText(text().mid(1));
        setCursorPosition(std::max(0, caret - 1));
    }
    Key = QChar();
}

void TNumEdit::PosicionaDecimal(QChar& Key) {
    const QChar sep = decimalSeparator();
    if (Key != sep)
        return;
    const bool all = allSelected();
    const int existing = text().indexOf(sep);
    // A second separator is never inserted; the key just moves the caret past the existing one.
    if (existing >= 0 && !all) {
        setCursorPosition(existing + 1);
        Key = QChar();
        return;
    }
    const int caret = cursorPosition();
    // The digits after the caret are about to become decimals, so the surplus is cut first:
    // "12345" with the caret at 1 and two decimals shrinks to "123", and the key then makes
    // "1,23".
    if (!all && text().length() - caret > FDecimals) {
        setText(text().left(caret + FDecimals));
        setCursorPosition(caret);
    }
}

void TNumEdit::LimitaDecimais(QChar& Key) {
    const int sepPos = text().indexOf(decimalSeparator());
    const int caret = cursorPosition();
    if (sepPos < 0 || caret <= sepPos || hasSelectedText())
        return;
    if (text().length() - sepPos - 1 < FDecimals)
        return;
    // With the decimals full, the last one makes room: typing 9 in "1,23" with the caret at 2
    // gives "1,92". At the end of the text there is nothing to push out, and the key is refused.
    if (caret < text().length()) {
        QString t = text();
        t.chop(1);
        setText(t);
        setCursorPosition(caret);
    } else if (Key.unicode() != kBackspace) {
        ui::beep();
        Key = QChar();
    }
}

bool TNumEdit::fitsWidth(const QString& candidate) const {
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    return fontMetrics().horizontalAdvance(candidate) <= r.width() - 4;
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    const QChar typed = ui::keyChar(event);
    if (typed.isNull()) {
        ui::Edit::keyPressEvent(event);
        return;
    }
    QChar Key = typed;
    // This step must run first: it turns ',' or '.' into the locale's separator, which
    // PosicionaDecimal compares against.
    FiltraTecla(Key);
    if (!Key.isNull())
        TrocaSinal(Key);
    if (!Key.isNull())
        PosicionaDecimal(Key);
    if (!Key.isNull())
        LimitaDecimais(Key);
    if (Key.isNull()) {
        event->accept();
        return;
    }
    if (Key.unicode() >= 0x20) {
        // The text never scrolls: a character that would run past the visible width is
        // not typed.
        QString candidate = text();
        if (hasSelectedText())
            candidate.replace(selectionStart(), selectionLength(), Key);
        else
            candidate.insert(cursorPosition(), Key);
        if (!fitsWidth(candidate)) {
            event->accept();
            return;
        }
    }
    if (Key == typed) {
        ui::Edit::keyPressEvent(event);
        return;
    }
    // Only a ',' or '.' changed into the separator gets here. The original event still carries the
    // typed character, so a new one takes the mapped character to the base class.
    QKeyEvent mapped(QEvent::KeyPress, 0, event->modifiers() & ~Qt::ControlModifier, QString(Key));
    ui::Edit::keyPressEvent(&mapped);
    event->accept();
}

QString TNumEdit::displayText() const {
    const double value = Value();
    if (FShowSeparator) {
        QLocale locale;
        // Grouping is forced on even for a locale that omits it by default, such as the C locale.
        locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
        QString s = locale.toString(value, 'f', FDecimals);
        if (TextoParaValor(s) == 0 && s.startsWith(locale.negativeSign()))
            s.remove(0, locale.negativeSign().size());
        return s;
    }
    return fixedText(value);
}

TNumEdit::Margins TNumEdit::MargensTexto() const {
    Margins m;
    m.vertical = hasFrame() ? 1 : 0;
    // A framed control without text margins gets 2, a frameless one 1.
    m.left = m.vertical + textMargins().left() + 1;
    return m;
}

void TNumEdit::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        ui::Edit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ui::color(this));
    panel.palette = pal;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);

    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    const Margins m = MargensTexto();
    // The left margin is applied on both sides, so right-aligned numbers keep the same gap.
    r.adjust(m.left, 0, -m.left, 0);
    const QString text = displayText();
    p.setFont(font());
    p.setPen(isEnabled() ? palette().color(QPalette::Text) : QColor(128, 128, 128));
    // Grouping can make the painted text wider than the typed text that fitsWidth() measured; the
    // excess is cut off here.
    p.setClipRect(r);
    p.drawText(r, qtAlignment(FAlignment), text);
}
