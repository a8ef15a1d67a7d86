#pragma once
// A listing saved as a spreadsheet: the titles of its column header band and, for every row
// the listing prints, the values of its detail band's data texts, in the order they stand on
// the line. CSV in UTF-8 carries the figures as printed, in the session's format; the
// OpenDocument spreadsheet (.ods) carries numbers and dates as such, so that the spreadsheet
// can add them up, with the printed text beside each.

#include <QChar>
#include <QLocale>
#include <QString>

#include <stdexcept>
#include <vector>

namespace report {

class DataText;
class Report;

enum class SheetFormat { Csv, Ods };

// A save that failed, said in the session's language (the folder, the file, what went wrong).
class SpreadsheetError : public std::runtime_error {
public:
    explicit SpreadsheetError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One column of the sheet: the title over it and the data text whose values fill it.
struct SheetColumn {
    QString title;
    const DataText* data = nullptr;
};
// The columns of a listing: each data text of the detail band, left to right, titled by the
// column header band's label that starts where it starts (the listing places both together).
std::vector<SheetColumn> sheetColumns(const Report& report);

// The field separator of a CSV for the session: ';' where the decimal separator is a comma
// (what spreadsheets of those languages read), ',' elsewhere.
QChar csvSeparator(const QLocale& locale = QLocale());

// The format a file name asks for by its extension (.ods, anything else CSV).
SheetFormat sheetFormatOf(const QString& fileName);

// Writes the sheet of `report` to `fileName`, replacing a file of that name only once the new
// one is complete; returns the rows written. Raises SpreadsheetError.
long long saveSpreadsheet(Report& report, const QString& fileName, SheetFormat format);

} // namespace report
