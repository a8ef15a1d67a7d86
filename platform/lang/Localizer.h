#pragma once
// Localiser of the user-interface pack's own texts (dialog buttons, grid texts and the
// like): a plain-text file with one section per language, in file order, and lines
// "source text=translated text" inside each section:
//
//   [Portuguese]
//   &Sim=&Sim
//   [Spanish]
//   &Sim=&Sí
//
// Once active it answers for every source text its selected section holds, whatever the
// translation context; other texts keep their built-in form.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace lang {

class Localizer {
public:
    Localizer();
    ~Localizer();
    Localizer(const Localizer&) = delete;
    Localizer& operator=(const Localizer&) = delete;

    // Reads the file; raises std::runtime_error naming the file when it cannot be read or a
    // line is neither a section, a "key=value" pair, a comment (';' or '#') nor blank.
    // Loading deactivates the localiser.
    void loadFromFile(const QString& path);

    // Languages of the loaded file, in file order.
    QStringList languages() const;
    // Selects a language by its index in the file (from 0); an index past the last selects
    // the last one. Raises std::runtime_error when nothing is loaded.
    void setLanguageIndex(int index);
    int languageIndex() const { return selected_; }

    // Installs or removes the translation in the application.
    void setActive(bool active);
    bool active() const { return installed_ != nullptr; }

    // The translation of `source` in the selected language, or `source` itself.
    QString translate(const QString& source) const;

private:
    class Translator;
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> entries;
    };
    std::vector<Section> sections_;
    int selected_ = -1;
    std::unique_ptr<Translator> installed_;
};

} // namespace lang
