#pragma once
// Reading a printed report back: render it to a PDF in a temporary folder and extract the
// text of its pages with pdftotext -layout (poppler-utils), one string per page.

#include "platform/report/Report.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace uitest {

// The text of every page of `pdfFile`, in page order (form feeds split the pages).
inline QStringList pdfPages(const QString& pdfFile) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), pdfFile, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdfFile.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A report rendered to PDF and read back.
struct PrintedReport {
    int pages = 0;     // what the engine reports it painted
    QStringList texts; // the text of each page as read back from the PDF
    QString all() const { return texts.join(QChar('\n')); }
};

// With TAVRO_REPORT_DIR set, every report printed by a test is also kept there to be
// looked at (report-1.pdf, report-2.pdf, ... in the order printed).
inline PrintedReport printToPdf(report::Report& r) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    PrintedReport printed;
    printed.pages = r.exportPdf(file);
    if (const QString keep = qEnvironmentVariable("TAVRO_REPORT_DIR");
        !keep.isEmpty() && printed.pages > 0) {
        static int count = 0;
        QFile::copy(file, QDir(keep).filePath(QStringLiteral("report-%1.pdf").arg(++count)));
    }
    if (printed.pages > 0)
        printed.texts = pdfPages(file);
    return printed;
}

// Catches what the report components send to the preview and reads it back instead of
// opening a window.
class PreviewCatcher {
public:
    PreviewCatcher()
        : previous_(report::Report::setPreviewHook([this](report::Report& r) {
              ++previews;
              last = printToPdf(r);
              if (inspect)
                  inspect(r);
          })) {}
    ~PreviewCatcher() { report::Report::setPreviewHook(std::move(previous_)); }
    PreviewCatcher(const PreviewCatcher&) = delete;
    PreviewCatcher& operator=(const PreviewCatcher&) = delete;

    int previews = 0;
    PrintedReport last;
    std::function<void(report::Report&)> inspect;

private:
    report::Report::PreviewHook previous_;
};

} // namespace uitest
