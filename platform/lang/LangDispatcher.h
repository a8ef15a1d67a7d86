#pragma once
// The language dispatcher: one per module. Portuguese is the language the texts are written
// in; Spanish and English come from compiled translation files embedded in the library.
// Switching installs the matching translator in the application, which sends every open
// widget a LanguageChange event: forms retranslate their captions from it. Qt's own dialogs
// (print, file, standard buttons) follow through Qt's translations, and the conventions of
// numbers and dates through the default QLocale, which the dispatcher sets: that is the one
// place deciding them, so display formats, number edits and printouts all agree.

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QTranslator;

namespace lang {

class LangDispatcher : public QObject {
    Q_OBJECT
public:
    // Language numbers as the host and the session parameters give them.
    static constexpr int Portuguese = 1;
    static constexpr int Spanish = 2;
    static constexpr int English = 3;

    explicit LangDispatcher(QObject* parent = nullptr);
    ~LangDispatcher() override;

    // "Portuguese", "Spanish", "English": numbered 1, 2, 3 in this order.
    QStringList langNames() const;
    int activeLanguage() const { return active_; }
    // The name of the active language.
    QString language() const;

    // Makes language `number` (1 to 3) active. Anything else raises std::out_of_range and
    // leaves the active language as it was. Raises std::runtime_error if the embedded
    // translation of the language cannot be loaded.
    void setActiveLanguage(int number);
    // The same by name (one of langNames()); an unknown name raises std::out_of_range.
    void setLanguage(const QString& name);

    // A language number read from text as the session parameters carry it: a whole number
    // from 1 to 3; empty, non-numeric or out-of-range text gives Portuguese.
    static int languageFromText(const QString& text);

    // The conventions of numbers and dates for a language: the operating system's locale
    // when it is of that same language (its regional variant holds: pt_PT, es_MX, en_US),
    // otherwise Brazilian Portuguese, Spanish of Spain or British English. A C or POSIX
    // system locale is of no language, so the session's language decides.
    static QLocale sessionLocale(int number, const QLocale& system = QLocale::system());

    // Where Qt's own translations are read from (qtbase_pt_BR.qm, qtbase_es.qm).
    static QString qtTranslationsPath();

signals:
    void languageChanged(int number);

private:
    void install(int number);

    int active_ = Portuguese;
    std::unique_ptr<QTranslator> translator_;
    std::unique_ptr<QTranslator> qtTranslator_;
    // The default locale before the module set its own; given back when the dispatcher goes.
    QLocale previousLocale_;
};

} // namespace lang
