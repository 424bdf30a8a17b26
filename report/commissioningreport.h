#pragma once

#include "comparisonrecord.h"

#include <QDateTime>
#include <QSizeF>
#include <QString>

#include <functional>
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
    bool walkTest = false; // the walk-test sheet after the report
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

// Prints a document of the report's kind on the device's pages: `build` lays it out for a
// page body of the size it is given, in the device's pixels; every page gets the report's
// header (site, project file, `kind` when given, the project's configuration fingerprint,
// time of printing, program version) and "Strona N z M". Returns the number of pages
// printed; 0 when the device could not be painted.
int PrintDocumentPages(
    const Project& project,
    const std::function<std::unique_ptr<QTextDocument>(const QSizeF& body)>& build,
    const ReportOptions& options, const QString& kind, QPagedPaintDevice& device);

// The options with the texts typed for them (site, engineer, file, version) each made one
// line (ReportLine), the site and the engineer trimmed.
ReportOptions CleanedReportOptions(const ReportOptions& options);

// A4 portrait, 15 mm margins: the page layout of the report.
void SetReportPageLayout(QPagedPaintDevice& device);

struct PdfResult {
    bool ok = false;
    int pages = 0;
    QString error; // why the file could not be written
};

// A document printed by `print` on the report's pages into a PDF file, written in full or
// not at all (a fifo or a device refused, the old file replaced in one step, the system's
// reason in Polish). `what` names the document in the message when no page came out
// ("raportu").
PdfResult WriteDocumentPdf(const QString& path, const QString& title, const QString& creator,
                           const QString& what,
                           const std::function<int(QPagedPaintDevice& device)>& print);

// The whole report into a PDF file, written in full or not at all.
PdfResult WriteReportPdf(const Project& project, const ReportOptions& options, const QString& path);
