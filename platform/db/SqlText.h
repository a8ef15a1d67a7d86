#pragma once
// A statement kept as a list of text lines, as the forms build it line by line. The text
// of the statement is the lines joined with "\n" (no trailing line break).

#include <QString>
#include <QStringList>

#include <functional>

namespace db {

class SqlText {
public:
    SqlText() = default;
    explicit SqlText(std::function<void()> onChange) : onChange_(std::move(onChange)) {}
    SqlText(const SqlText&) = delete;
    SqlText& operator=(const SqlText&) = delete;

    int count() const { return static_cast<int>(lines_.size()); }
    bool isEmpty() const { return lines_.isEmpty(); }
    const QString& operator[](int index) const { return lines_.at(index); }
    const QStringList& lines() const { return lines_; }
    QString text() const { return lines_.join(QLatin1Char('\n')); }

    void clear();
    void add(const QString& line);
    void insert(int index, const QString& line); // index 0..count()
    void remove(int index);
    void setLine(int index, const QString& line);
    void setLines(const QStringList& lines);
    // Replaces everything; the text is split at CR LF, LF or CR.
    void setText(const QString& text);

private:
    void changed();
    QStringList lines_;
    std::function<void()> onChange_;
};

} // namespace db
