/*
 * Exercises LangDispatcher, which switches the whole application between three languages numbered
 * from 1. Its effects are global: translated texts, language change events, Qt's own texts and the
 * default QLocale. The tests therefore switch the dispatcher and then read that global state
 * instead of asking the dispatcher alone. Each one that switches keeps its dispatcher in a local
 * scope, because its destruction puts the base texts and the previous locale back for whatever
 * runs next.
 */
#include "platform/lang/LangDispatcher.h"

#include <QCoreApplication>
#include <QLocale>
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
        // The event is passed on after counting so that QWidget's own handling still takes place.
        QWidget::changeEvent(e);
    }
};

// This is both the lookup key and the Portuguese text: translate returns its source when it finds
// no translation, so in the base language the two compare equal.
const char* kClock = "Data/hora do servidor é muito diferente do computador local.";

// Looks the text up on each call; a stored result would not follow a language switch.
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
    // Qt posts the language change to top-level widgets, so the queue has to run before the
    // listener can have counted it.
    QCoreApplication::processEvents();
    EXPECT_EQ(clockText(),
              QString::fromUtf8("La fecha/hora del servidor es muy diferente de la del ordenador "
                                "local."));
    // A lower bound, because one switch may install or remove several translators and each can
    // raise an event.
    EXPECT_GE(widget.changes, 1);

    dispatcher.setLanguage("English");
    // Names and numbers go together by position: English is third in langNames, hence 3.
    EXPECT_EQ(dispatcher.activeLanguage(), 3);
    EXPECT_EQ(clockText(), "The server's date/time is very different from the local computer's.");

    dispatcher.setActiveLanguage(lang::LangDispatcher::Portuguese);
    EXPECT_EQ(clockText(), QString::fromUtf8(kClock));
}

TEST(LangDispatcher, RefusesUnknownLanguagesAndKeepsTheActiveOne) {
    lang::LangDispatcher dispatcher;
    // Starts from 2 rather than the initial 1, so a refused call that fell back to the default
    // would be noticed.
    dispatcher.setActiveLanguage(2);
    // 0 and 4 are the nearest numbers on either side of the valid range 1 to 3.
    EXPECT_THROW(dispatcher.setActiveLanguage(0), std::out_of_range);
    EXPECT_THROW(dispatcher.setActiveLanguage(4), std::out_of_range);
    EXPECT_THROW(dispatcher.setLanguage("Klingon"), std::out_of_range);
    EXPECT_EQ(dispatcher.activeLanguage(), 2);
}

TEST(LangDispatcher, DestroyingItRestoresTheBaseTexts) {
    {
        lang::LangDispatcher dispatcher;
        dispatcher.setActiveLanguage(3);
        // Proves that the text really was switched; otherwise the check after the scope would hold
        // even if destruction restored nothing.
        ASSERT_NE(clockText(), QString::fromUtf8(kClock));
    }
    EXPECT_EQ(clockText(), QString::fromUtf8(kClock));
}

TEST(LangDispatcher, LanguageNumberFromSessionText) {
    // Only a whole number from 1 to 3 is taken, with spaces around it allowed, so " 3 " gives 3.
    // Everything else falls back to 1 without an exception: "2.5" is not cut to 2, and "4" is not
    // limited to 3.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"", 1},  {"abc", 1}, {"1", 1},  {"2", 2},  {" 3 ", 3},
                 {"0", 1}, {"4", 1},   {"-2", 1}, {"2.5", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(lang::LangDispatcher::languageFromText(c.text), c.expected) << c.text;
}

// Figures follow the session's language; an operating system of that same language keeps
// its regional variant, any other (C among them) does not decide.
TEST(LangDispatcher, SessionLocaleFollowsTheLanguageUnlessTheSystemSpeaksIt) {
    using L = QLocale;
    // For example, Spanish on a Mexican system stays es_MX, while English on a Brazilian system
    // becomes en_GB, since that system speaks another language.
    struct Case {
        int language;
        QLocale system;
        QLocale expected;
    } cases[] = {
        {lang::LangDispatcher::Portuguese, L::c(), L(L::Portuguese, L::Brazil)},
        {lang::LangDispatcher::Spanish, L::c(), L(L::Spanish, L::Spain)},
        {lang::LangDispatcher::English, L::c(), L(L::English, L::UnitedKingdom)},
        {lang::LangDispatcher::Portuguese, L(L::English, L::UnitedStates),
         L(L::Portuguese, L::Brazil)},
        {lang::LangDispatcher::Portuguese, L(L::Portuguese, L::Portugal),
         L(L::Portuguese, L::Portugal)},
        {lang::LangDispatcher::Spanish, L(L::Spanish, L::Mexico), L(L::Spanish, L::Mexico)},
        {lang::LangDispatcher::English, L(L::English, L::UnitedStates),
         L(L::English, L::UnitedStates)},
        {lang::LangDispatcher::English, L(L::Portuguese, L::Brazil),
         L(L::English, L::UnitedKingdom)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lang::LangDispatcher::sessionLocale(c.language, c.system).name(),
                  c.expected.name())
            << c.language << " on " << c.system.name().toStdString();
}

// The dispatcher is the one place setting the default locale every format reads, and gives
// the previous one back when it goes.
TEST(LangDispatcher, SetsTheDefaultLocaleOfTheLanguageAndRestoresItsPredecessor) {
    // A default-constructed QLocale copies the current default, kept here to be put back at the
    // end.
    const QLocale before;
    // The C locale is a known predecessor that matches none of the three languages, so a missing
    // restore would show after the scope.
    QLocale::setDefault(QLocale::c());
    {
        lang::LangDispatcher dispatcher;
        // The test runs on whatever the system's locale is; the expected one follows it.
        const auto esperado = [](int language) {
            return lang::LangDispatcher::sessionLocale(language).name();
        };
        // Constructing the dispatcher is enough to set the locale, before any explicit switch.
        EXPECT_EQ(QLocale().name(), esperado(lang::LangDispatcher::Portuguese));
        dispatcher.setActiveLanguage(lang::LangDispatcher::Spanish);
        EXPECT_EQ(QLocale().name(), esperado(lang::LangDispatcher::Spanish));
        dispatcher.setActiveLanguage(lang::LangDispatcher::English);
        EXPECT_EQ(QLocale().name(), esperado(lang::LangDispatcher::English));
    }
    EXPECT_EQ(QLocale(), QLocale::c());
    QLocale::setDefault(before);
}

// Qt's own dialogs (print, preview, standard buttons) speak the session's language through
// Qt's translations.
TEST(LangDispatcher, QtsOwnTextsFollowTheLanguage) {
    const auto print = [] { return QCoreApplication::translate("QPrintDialog", "Print"); };
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    lang::LangDispatcher dispatcher;
    EXPECT_EQ(print(), "Imprimir");
    EXPECT_EQ(cancel(), "Cancelar");
    dispatcher.setActiveLanguage(lang::LangDispatcher::Spanish);
    EXPECT_EQ(print(), "Imprimir");
    // Print is "Imprimir" in both Portuguese and Spanish, so only this longer text tells the two
    // translations apart.
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"),
              "Imprimir a archivo (PDF)");
    dispatcher.setActiveLanguage(lang::LangDispatcher::English);
    EXPECT_EQ(print(), "Print");
    EXPECT_EQ(cancel(), "Cancel");
    // Returning from English shows that the Portuguese Qt texts are loaded again, not just at
    // construction.
    dispatcher.setActiveLanguage(lang::LangDispatcher::Portuguese);
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"),
              "Imprimir para arquivo (PDF)");
}
