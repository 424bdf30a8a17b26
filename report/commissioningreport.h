#pragma once

#include "comparisonrecord.h"

#include <QDateTime>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class Project;
class QPagedPaintDevice;
class QPaintDevice;
class QTextDocument;

// The commissioning report: the configuration a building is handed over with, on A4
// pages with a header (site, project file, time of printing, program version) and the
// page number on every page. The document is built once; a print preview and a PDF file
// print the same document.

struct ReportOptions {
    QString site;
    QString engineer;
    QString projectFile; // as the header names it
    QDateTime printed;   // the time of printing the header shows
    QString programVersion;
    bool allAddresses = false;  // every address, not only those in the system
    bool showPasswords = false; // the level passwords in clear
    // The last comparison of the project with the panel, and with another project file,
    // while each still holds: the report states them.
    std::optional<ComparisonResult> comparison;
    std::optional<ComparisonResult> fileComparison;
};

// A text typed for the report (site, engineer) as one line: line breaks, control and
// direction-formatting characters become blanks.
QString ReportLine(const QString& text);

// The report's body as a document, laid out for `device` when one is given (else for
// the screen). With a page size (the body of a page, in the device's pixels) the document
// is paginated: a zone's table that runs onto the next page is split there and goes on
// under its heading marked "(cd.)", a heading never stays alone at a page's foot, and the
// lines to sign stay together.
std::unique_ptr<QTextDocument> BuildReport(const Project& project, const ReportOptions& options,
                                           QPaintDevice* device = nullptr,
                                           const QSizeF& pageBody = {});

// Prints the report on the device's pages (a PDF writer, or the printer a print preview
// hands over), with the header and the page number on every page. The device's page
// layout is the caller's (SetReportPageLayout). Returns the number of pages printed; 0
// when the device could not be painted.
int PrintReport(const Project& project, const ReportOptions& options, QPagedPaintDevice& device);

// A4 portrait, 15 mm margins: the page layout of the report.
void SetReportPageLayout(QPagedPaintDevice& device);

struct PdfResult {
    bool ok = false;
    int pages = 0;
    QString error; // why the file could not be written
};

// The whole report into a PDF file, written in full or not at all.
PdfResult WriteReportPdf(const Project& project, const ReportOptions& options, const QString& path);
