/*
 * Edits a statement's list of lines and picks the statement that belongs to an update kind. Edits
 * that take an index check it before touching the list, and each edit calls `changed` last, so the
 * optional callback sees the finished lines and does not run after a rejected index.
 */
#include "platform/db/SqlText.h"
#include "platform/db/UpdateSql.h"

#include "platform/db/Types.h"

#include <QRegularExpression>

namespace db {

void SqlText::changed() {
    if (onChange_)
        onChange_();
}

void SqlText::clear() {
    lines_.clear();
    changed();
}

void SqlText::add(const QString& line) {
    lines_.append(line);
    changed();
}

void SqlText::insert(int index, const QString& line) {
    // An index equal to `count()` is allowed and appends the line.
    if (index < 0 || index > count())
        throw DatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    lines_.insert(index, line);
    changed();
}

void SqlText::remove(int index) {
    if (index < 0 || index >= count())
        throw DatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    lines_.removeAt(index);
    changed();
}

void SqlText::setLine(int index, const QString& line) {
    if (index < 0 || index >= count())
        throw DatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    lines_[index] = line;
    changed();
}

void SqlText::setLines(const QStringList& lines) {
    lines_ = lines;
    changed();
}

void SqlText::setText(const QString& text) {
    // CR LF comes first in the pattern so that it counts as one break: "a\r\nb\n" splits into a, b
    // and an empty line, and that last one is dropped.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    lines_ = text.isEmpty() ? QStringList() : text.split(breaks);
    // A text ending in a line break has no empty last line.
    if (!lines_.isEmpty() && lines_.last().isEmpty())
        lines_.removeLast();
    changed();
}

SqlText& UpdateSql::sql(UpdateKind kind) {
    switch (kind) {
    case UpdateKind::Insert:
        return insert_;
    case UpdateKind::Delete:
        return delete_;
    case UpdateKind::Modify:
        break;
    }
    return modify_;
}

const SqlText& UpdateSql::sql(UpdateKind kind) const {
    // The cast lets both overloads share one switch; the called one only selects a member and
    // changes nothing.
    return const_cast<UpdateSql*>(this)->sql(kind);
}

} // namespace db
