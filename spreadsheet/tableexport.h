#pragma once

#include "tables.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class Project;

// Writing the tables for a spreadsheet program. A table goes to a .csv file (one table a
// file) or to a sheet of an .xlsx workbook.

// A table and the file asked for it.
struct ExportRequest {
    TableId table;
    QString path;
};

// One file of an export and the tables it holds, in the order asked.
struct ExportTarget {
    QString path;
    std::vector<TableId> tables;
};

// The program's "Eksport": the four tables by the chosen file's extension. An .xlsx path
// is one workbook with a sheet per table; a .csv path stands for four files, the chosen
// name with the table's word added ("plan.csv": "plan-adresy.csv", "plan-strefy.csv",
// "plan-muw.csv", "plan-cp.csv"), since a CSV file holds one table. Empty for any other
// extension.
std::vector<ExportRequest> ExportRequests(const QString& path);

// The files the requests make: tables asked into one workbook, however its path is spelt
// ("plan.xlsx", "./plan.xlsx", a link to it), become its sheets. Refused, with the reason:
// a path that is neither .csv nor .xlsx, one file asked for two tables otherwise (a CSV
// file holds one table), and a file that is one of the inputs (the project's file).
std::optional<QString> PlanExport(const std::vector<ExportRequest>& requests,
                                  const QStringList& inputs, std::vector<ExportTarget>* targets);

struct ExportResult {
    std::optional<QString> error; // the file and the reason, when one was not written
    QStringList written;          // the files written, in order (all of them on success)

    // The error and what became of the files: none written, or which were.
    QString Text() const;
};

// Writes the files. Every target is checked and every file made and written out beside
// its target before the first replaces its target, so that a failure leaves all of them
// as they were (only a failure of the last renames themselves leaves some written, and
// says which).
ExportResult WriteExport(const Project& project, const std::vector<ExportTarget>& targets);
