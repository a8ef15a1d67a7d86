#include "platform/lang/LangDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTranslator>

#include <stdexcept>

namespace lang {

namespace {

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

} // namespace

LangDispatcher::LangDispatcher(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("siLangDispatcher_Main"));
}

LangDispatcher::~LangDispatcher() {
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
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

    std::unique_ptr<QTranslator> next;
    if (number != Portuguese) {
        next = std::make_unique<QTranslator>();
        const QString file = translationFile(number);
        if (!next->load(file))
            throw std::runtime_error("Não foi possível carregar a tradução " + file.toStdString());
    }
    // Install the new translator before removing the old one, so that widgets are told of
    // the change once and retranslate into the new language.
    if (next)
        QCoreApplication::installTranslator(next.get());
    if (translator_)
        QCoreApplication::removeTranslator(translator_.get());
    translator_ = std::move(next);
    active_ = number;
    // Open forms switch now, not at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    emit languageChanged(active_);
}

void LangDispatcher::setLanguage(const QString& name) {
    const auto index = names().indexOf(name);
    if (index < 0)
        throw std::out_of_range("Idioma desconhecido: " + name.toStdString());
    setActiveLanguage(static_cast<int>(index) + 1);
}

int LangDispatcher::languageFromText(const QString& text) {
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number < Portuguese || number > English)
        return Portuguese;
    return number;
}

} // namespace lang
