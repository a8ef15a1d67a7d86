/*
 * Keeps the application's translators and default locale in step with one active language number.
 * A switch loads the new translation first, then swaps it in, lets install() put Qt's translation
 * and the module's back in order and set the locale, and only then records the number and
 * announces it. A translation that fails to load therefore leaves the previous language whole.
 * Names and numbers meet in one list whose order must match the language constants.
 */
#include "platform/lang/LangDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>

#include <stdexcept>

namespace lang {

namespace {

// The position in this list plus one is the language number: "Spanish" at index 1 is language 2.
// Reordering it would break language() and setLanguage().
const QStringList& names() {
    static const QStringList list{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                  QStringLiteral("English")};
    return list;
}

// Resource path of the compiled translation of a language other than the base one.
QString translationFile(int number) {
    switch (number) {
    case LangDispatcher::Spanish:
        return QStringLiteral(":/tavro/i18n/saida_materiais_es.qm");
    case LangDispatcher::English:
        return QStringLiteral(":/tavro/i18n/saida_materiais_en.qm");
    default:
        return {};
    }
}

// Qt's own translation of a language; its texts are written in English.
QString qtTranslationName(int number) {
    // English falls to the default: an empty name tells install() to load nothing, since Qt's
    // texts are already English.
    switch (number) {
    case LangDispatcher::Portuguese:
        return QStringLiteral("qtbase_pt_BR");
    case LangDispatcher::Spanish:
        return QStringLiteral("qtbase_es");
    default:
        return {};
    }
}

QLocale::Language qtLanguage(int number) {
    switch (number) {
    case LangDispatcher::Spanish:
        return QLocale::Spanish;
    case LangDispatcher::English:
        return QLocale::English;
    default:
        return QLocale::Portuguese;
    }
}

} // namespace

// previousLocale_ is built before this body runs, so it holds the default locale from before
// install() replaces it. translator_ is still null here: Portuguese needs no module translation.
LangDispatcher::LangDispatcher(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("siLangDispatcher_Main"));
    install(Portuguese);
}

LangDispatcher::~LangDispatcher() {
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
    if (qtTranslator_)
        QCoreApplication::removeTranslator(qtTranslator_.get());
    QLocale::setDefault(previousLocale_);
}

QLocale LangDispatcher::sessionLocale(int number, const QLocale& system) {
    const QLocale::Language language = qtLanguage(number);
    // A system locale of the same language is kept with its region: Spanish on an es_MX system
    // gives es_MX, on a pt_BR system it gives Spanish of Spain.
    if (system.language() == language)
        return system;
    switch (language) {
    case QLocale::Spanish:
        return QLocale(QLocale::Spanish, QLocale::Spain);
    case QLocale::English:
        return QLocale(QLocale::English, QLocale::UnitedKingdom);
    default:
        return QLocale(QLocale::Portuguese, QLocale::Brazil);
    }
}

QString LangDispatcher::qtTranslationsPath() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

// Qt's translation and the locale of a language. Qt's translation goes in first, so the
// module's own, installed after it, answers first where both know a text.
void LangDispatcher::install(int number) {
    std::unique_ptr<QTranslator> qt;
    const QString name = qtTranslationName(number);
    if (!name.isEmpty()) {
        qt = std::make_unique<QTranslator>();
        if (!qt->load(name, qtTranslationsPath())) {
            // Only Qt's own dialogs stay in English; the module's windows are translated.
            qWarning("Tradução do Qt %s não encontrada em %s", qPrintable(name),
                     qPrintable(qtTranslationsPath()));
            qt.reset();
        }
    }
    // Both translators come out before the old Qt one is destroyed by the move below. The module's
    // goes back in last because Qt asks the most recently installed translator first.
    if (qtTranslator_)
        QCoreApplication::removeTranslator(qtTranslator_.get());
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
    qtTranslator_ = std::move(qt);
    if (qtTranslator_)
        QCoreApplication::installTranslator(qtTranslator_.get());
    if (translator_)
        QCoreApplication::installTranslator(translator_.get());
    QLocale::setDefault(sessionLocale(number));
}

QStringList LangDispatcher::langNames() const {
    return names();
}

QString LangDispatcher::language() const {
    return names().at(active_ - 1);
}

void LangDispatcher::setActiveLanguage(int number) {
    if (number < Portuguese || number > English)
        throw std::out_of_range("Idioma inválido: " + std::to_string(number));
    if (number == active_)
        return;

    // Loaded into a local, so an exception leaves translator_, the locale and active_ untouched.
    std::unique_ptr<QTranslator> next;
    if (number != Portuguese) {
        next = std::make_unique<QTranslator>();
        const QString file = translationFile(number);
        if (!next->load(file))
            throw std::runtime_error("Não foi possível carregar a tradução " + file.toStdString());
    }
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
    translator_ = std::move(next);
    install(number);
    // Set before the posted LanguageChange events are delivered, so a form that asks for the
    // active language while retranslating gets the new one.
    active_ = number;
    // Open forms switch now, not at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    emit languageChanged(active_);
}

void LangDispatcher::setLanguage(const QString& name) {
    // The match is exact, letter case included.
    const auto index = names().indexOf(name);
    if (index < 0)
        throw std::out_of_range("Idioma desconhecido: " + name.toStdString());
    setActiveLanguage(static_cast<int>(index) + 1);
}

int LangDispatcher::languageFromText(const QString& text) {
    bool ok = false;
    // " 2 " gives 2; "4", "x" and empty text give 1.
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number < Portuguese || number > English)
        return Portuguese;
    return number;
}

} // namespace lang
