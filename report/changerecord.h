#pragma once

#include "commissioningreport.h"

#include <QString>

class Project;
struct Baseline;
struct ChangeImpact;

// The modification record ("Protokół zmian"): after a change to a commissioned system, what
// changed since the baseline (value before and after), what is to be tested again (every
// item the change can affect, then a sample of the addresses it cannot, with the seed it
// was drawn with), lines to sign, the entry to copy into the system's logbook, and the
// cause-and-effect matrix; the walk-test sheet on request.

struct ChangeRecordOptions {
    ReportOptions report;        // site, engineer, project file, time of printing, passwords
    QDateTime projectTime;       // the project's file's last change
    bool projectUnsaved = false; // the project holds changes its file does not
};

// The record's body as HTML (the matrix excepted, which needs the page's measures).
QString ChangeRecordHtml(const Project& project, const Baseline& baseline,
                         const ChangeImpact& impact, const ChangeRecordOptions& options);

// The walk-test sheet: every address in the system, by zone, with a box to tick and a
// column for the time.
QString WalkTestHtml(const Project& project);

// Prints the record as the report is printed (SetReportPageLayout, a header and the page
// number on every page); the number of pages, 0 when the device could not be painted.
int PrintChangeRecord(const Project& project, const Baseline& baseline, const ChangeImpact& impact,
                      const ChangeRecordOptions& options, QPagedPaintDevice& device);

// The whole record into a PDF file, written in full or not at all.
PdfResult WriteChangeRecordPdf(const Project& project, const Baseline& baseline,
                               const ChangeImpact& impact, const ChangeRecordOptions& options,
                               const QString& path);
