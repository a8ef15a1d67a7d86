// The numeric edit driven by keys on the offscreen platform, with the Portuguese
// separators (comma for decimals, dot for thousands).

#include "controls/NumEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "tests/support/UiTestSupport.h"

#include <QImage>
#include <QLocale>
#include <gtest/gtest.h>

using namespace uitest;

namespace {

struct NumEditTest : ::testing::Test {
    QLocale saved;
    ui::Form form;
    TNumEdit* num = nullptr;
    ui::Edit* other = nullptr;

    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        form.resize(300, 120);
        num = new TNumEdit(&form, "NumEdit1");
        num->setGeometry(10, 10, 200, 24);
        other = new ui::Edit(&form, "Edit1");
        other->setGeometry(10, 50, 200, 24);
        showActive(&form);
        num->setFocus();
        settle();
    }
    void TearDown() override { QLocale::setDefault(saved); }

    int beeps() const { return ui::app().beepCount(); }
    // Puts text in the control with the caret at `caret` and nothing selected.
    void place(const QString& text, int caret) {
        num->setText(text);
        num->setCursorPosition(caret);
    }
};

TEST_F(NumEditTest, TypingStopsAtTheDecimalsWithABeep) {
    const int before = beeps();
    typeText("1,234");
    EXPECT_EQ(num->text(), "1,23");
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_DOUBLE_EQ(num->Value(), 1.23);
}

TEST_F(NumEditTest, DecimalKeyEdgeCases) {
    struct Case {
        const char* start;
        int caret;
        const char* keys;
        const char* expected;
        int caretAfter;
        bool beep;
    } cases[] = {
        // A digit inside a complete decimal part drops the last digit so it fits.
        {"1,23", 2, "9", "1,92", 3, false},
        // The separator a second time only moves the caret behind the existing one.
        {"12,5", 0, ",", "12,5", 3, false},
        // The separator into 12345 after the first digit cuts to 123 and gives 1,23.
        {"12345", 1, ",", "1,23", 2, false},
        // "." is read as the decimal separator.
        {"7", 1, ".5", "7,5", 3, false},
        // Nothing may be typed in front of the minus sign.
        {"-5", 0, "3", "-5", 0, true},
        // Letters never enter.
        {"5", 1, "a", "5", 1, true},
    };
    for (const auto& c : cases) {
        place(c.start, c.caret);
        const int before = beeps();
        typeText(c.keys);
        EXPECT_EQ(num->text(), QString(c.expected)) << c.start << " + " << c.keys;
        EXPECT_EQ(num->cursorPosition(), c.caretAfter) << c.start << " + " << c.keys;
        EXPECT_EQ(beeps() > before, c.beep) << c.start << " + " << c.keys;
    }
}

TEST_F(NumEditTest, MinusTogglesTheSignUnlessAllTextIsSelected) {
    const std::tuple<const char*, const char*> toggles[] = {{"5", "-5"}, {"-5", "5"}, {"0", "0"}};
    for (const auto& [start, expected] : toggles) {
        place(start, 1);
        typeText("-");
        EXPECT_EQ(num->text(), QString(expected)) << start;
    }
    num->SetValue(8);
    num->selectAll();
    typeText("-");
    EXPECT_EQ(num->text(), "-");
}

TEST_F(NumEditTest, WithoutDecimalsTheSeparatorBeepsAndNeverEnters) {
    num->SetDecimals(0);
    place("12", 2);
    const int before = beeps();
    typeText(".,");
    EXPECT_EQ(num->text(), "12");
    EXPECT_EQ(beeps(), before + 2);
}

TEST_F(NumEditTest, TextToValueSkipsWhatIsNotANumber) {
    const std::pair<const char*, double> cases[] = {
        {"-1.234,50", -1234.5},       {",5", 0.5}, {"", 0}, {"abc", 0},
        {"1.234.567,89", 1234567.89}, {"-0", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(TNumEdit::TextoParaValor(text), value) << text;
}

TEST_F(NumEditTest, FocusedShowsPlainTextUnfocusedPaintsWithSeparators) {
    num->setText("1.234.567,89");
    EXPECT_DOUBLE_EQ(num->Value(), 1234567.89);
    other->setFocus();
    settle();
    num->setFocus();
    settle();
    EXPECT_EQ(num->text(), "1234567,89");
    EXPECT_EQ(num->selectedText(), "1234567,89") << "entering selects all";
    other->setFocus();
    settle();
    EXPECT_EQ(num->displayText(), "1.234.567,89");
    num->SetShowSeparator(false);
    EXPECT_EQ(num->displayText(), "1234567,89");
    EXPECT_EQ(num->text(), "1234567,89") << "the text itself stays plain";
}

TEST_F(NumEditTest, AClickIntoTheUnfocusedControlSelectsAllText) {
    num->SetValue(42);
    other->setFocus();
    settle();
    click(num);
    EXPECT_EQ(focused(), num);
    EXPECT_EQ(num->selectedText(), "42,00");
    click(num); // a click while focused places the caret as usual
    EXPECT_FALSE(num->hasSelectedText());
}

TEST_F(NumEditTest, RangeCheckKeepsTheFocusAndSkipsTheExitHandler) {
    int exits = 0, outOfRange = 0;
    num->onExit = [&](QObject*) { ++exits; };
    num->SetMinValue(1);
    num->SetMaxValue(10);
    num->SetValue(11);
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(focused(), num);
    EXPECT_EQ(exits, 0);
    const int before = beeps();
    num->OnOutOfRange = [&](QObject*) { ++outOfRange; };
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(outOfRange, 1);
    EXPECT_EQ(beeps(), before) << "the handler replaces the beep";
    EXPECT_EQ(num->selectedText(), num->text());
    num->SetValue(10);
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(focused(), other);
    EXPECT_EQ(exits, 1);
    // With both bounds 0 there is no range.
    num->SetMinValue(0);
    num->SetMaxValue(0);
    num->setFocus();
    settle();
    num->SetValue(-999);
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(focused(), other);
}

TEST_F(NumEditTest, DisabledControlPaintsItsNumberInGrey) {
    num->SetValue(88);
    other->setFocus();
    settle();
    num->setEnabled(false);
    QImage img(num->size(), QImage::Format_ARGB32);
    num->render(&img);
    // Text pixels (anything clearly darker than the background) are grey, never black.
    int textPixels = 0;
    bool dark = false;
    for (int y = 3; y < img.height() - 3; ++y)
        for (int x = 3; x < img.width() - 3; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() < 200)
                ++textPixels;
            if (c.red() < 90)
                dark = true;
        }
    EXPECT_GT(textPixels, 10);
    EXPECT_FALSE(dark);
}

} // namespace
