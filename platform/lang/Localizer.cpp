/*
 * Serves translations read from a sectioned text file through a translator installed in the
 * application. Loading replaces all sections and clears the selection, so the order of use is
 * load, select a language, activate. The installed translator holds no texts itself: each request
 * comes back to translate(), which searches the selected section.
 */
#include "platform/lang/Localizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

#include <stdexcept>

namespace lang {

class Localizer::Translator : public QTranslator {
public:
    explicit Translator(const Localizer& owner) : owner_(owner) {}
    // Nothing is loaded into the base class, which would therefore report itself empty, and Qt
    // announces no language change for an empty translator.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char*, int) const override {
        if (!sourceText)
            return {};
        const QString source = QString::fromUtf8(sourceText);
        const QString result = owner_.translate(source);
        // An empty answer tells Qt to ask the next translator.
        return result == source ? QString() : result;
    }

private:
    // The owner holds this translator in installed_ and removes it in its destructor, so the
    // reference stays valid.
    const Localizer& owner_;
};

Localizer::Localizer() = default;

Localizer::~Localizer() {
    setActive(false);
}

void Localizer::loadFromFile(const QString& path) {
    setActive(false);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("Não foi possível ler o arquivo de tradução " +
                                 path.toStdString() + ": " + file.errorString().toStdString());
    // Filled apart from sections_, so a bad line leaves the earlier texts in place, though already
    // deactivated.
    std::vector<Section> sections;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            sections.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const auto eq = line.indexOf('=');
        // Refuses a line without "=", one with an empty key, and a pair before the first section.
        // The first "=" splits: "A=B=C" gives key "A" and value "B=C", and spaces around it are
        // kept.
        if (eq <= 0 || sections.empty())
            throw std::runtime_error("Arquivo de tradução inválido " + path.toStdString() +
                                     ", linha " + std::to_string(lineNumber));
        sections.back().entries.emplace_back(line.left(eq), line.mid(eq + 1));
    }
    sections_ = std::move(sections);
    selected_ = -1;
}

QStringList Localizer::languages() const {
    QStringList names;
    for (const auto& s : sections_)
        names << s.name;
    return names;
}

void Localizer::setLanguageIndex(int index) {
    if (sections_.empty())
        throw std::runtime_error("Nenhum arquivo de tradução carregado");
    const int last = static_cast<int>(sections_.size()) - 1;
    // With three sections, 7 selects index 2 and -1 selects index 0.
    selected_ = index < 0 ? 0 : (index > last ? last : index);
}

void Localizer::setActive(bool active) {
    if (active == this->active())
        return;
    if (active) {
        installed_ = std::make_unique<Translator>(*this);
        QCoreApplication::installTranslator(installed_.get());
    } else {
        QCoreApplication::removeTranslator(installed_.get());
        installed_.reset();
    }
}

QString Localizer::translate(const QString& source) const {
    if (selected_ < 0 || selected_ >= static_cast<int>(sections_.size()))
        return source;
    // With duplicate keys the first one in the file wins.
    for (const auto& [key, value] : sections_[selected_].entries)
        if (key == source)
            return value;
    return source;
}

} // namespace lang
