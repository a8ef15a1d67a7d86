#include "platform/lang/LangDispatcher.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A widget that counts the language changes it is told about, as a form retranslating its
// captions does.
class Listener : public QWidget {
public:
    int changes = 0;

protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange)
            ++changes;
        QWidget::changeEvent(e);
    }
};

const char* kClock = "Data/hora do servidor é muito diferente do computador local.";

QString clockText() {
    return QCoreApplication::translate("saida_materiais", kClock);
}

} // namespace

TEST(LangDispatcher, SwitchesEveryTextAndTellsOpenWidgets) {
    lang::LangDispatcher dispatcher;
    EXPECT_EQ(dispatcher.activeLanguage(), 1);
    EXPECT_EQ(dispatcher.language(), "Portuguese");
    EXPECT_EQ(dispatcher.langNames(), (QStringList{"Portuguese", "Spanish", "English"}));
    EXPECT_EQ(clockText(), QString::fromUtf8(kClock));

    Listener widget;
    dispatcher.setActiveLanguage(lang::LangDispatcher::Spanish);
    QCoreApplication::processEvents();
    EXPECT_EQ(clockText(),
              QString::fromUtf8("La fecha/hora del servidor es muy diferente de la del ordenador "
                                "local."));
    EXPECT_GE(widget.changes, 1);

    dispatcher.setLanguage("English");
    EXPECT_EQ(dispatcher.activeLanguage(), 3);
    EXPECT_EQ(clockText(), "The server's date/time is very different from the local computer's.");

    dispatcher.setActiveLanguage(lang::LangDispatcher::Portuguese);
    EXPECT_EQ(clockText(), QString::fromUtf8(kClock));
}

TEST(LangDispatcher, RefusesUnknownLanguagesAndKeepsTheActiveOne) {
    lang::LangDispatcher dispatcher;
    dispatcher.setActiveLanguage(2);
    EXPECT_THROW(dispatcher.setActiveLanguage(0), std::out_of_range);
    EXPECT_THROW(dispatcher.setActiveLanguage(4), std::out_of_range);
    EXPECT_THROW(dispatcher.setLanguage("Klingon"), std::out_of_range);
    EXPECT_EQ(dispatcher.activeLanguage(), 2);
}

TEST(LangDispatcher, DestroyingItRestoresTheBaseTexts) {
    {
        lang::LangDispatcher dispatcher;
        dispatcher.setActiveLanguage(3);
        ASSERT_NE(clockText(), QString::fromUtf8(kClock));
    }
    EXPECT_EQ(clockText(), QString::fromUtf8(kClock));
}

TEST(LangDispatcher, LanguageNumberFromSessionText) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"", 1},  {"abc", 1}, {"1", 1},  {"2", 2},  {" 3 ", 3},
                 {"0", 1}, {"4", 1},   {"-2", 1}, {"2.5", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(lang::LangDispatcher::languageFromText(c.text), c.expected) << c.text;
}
