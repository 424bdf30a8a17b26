#pragma once

#include "tableimport.h"
#include "tables.h"

#include <QString>
#include <QStringList>

#include <vector>

class Project;

// Importing the tables from spreadsheet files, a file per table, as the program's
// "Import" and the tool's import do: every file is read and checked before anything
// changes. A file is a workbook (.xlsx, or any file that is a zip archive), whose sheet
// named as the table ("Adresy", ...) is taken, or its only sheet; or text: CSV with ';'
// or ',', or a spreadsheet's "Unicode text" (UTF-16, tabs), whatever its extension.

struct SheetFile {
    TableId table;
    QString path;
};

// A file refused: every reason found in it (ImportCheck::Lines), or the one reason it
// could not be read.
struct SheetFileRefusal {
    TableId table;
    QString path;
    QString sheet;           // the workbook's sheet read, empty for a text file
    QStringList reasons;     // at least one
    bool unreadable = false; // the system could not read the file (not: it was refused)

    // "plan.xlsx (arkusz „Adresy”)", for the head of a message.
    QString Where() const;
};

struct SheetFilesImport {
    bool imported = false;                  // every file was accepted and applied
    std::vector<SheetFileRefusal> refusals; // every file refused, in the order given
    std::vector<TableImport> imports;       // the accepted files, in the order given
    int changed = 0;                        // values changed
};

// A table file as read, before it is checked.
struct SheetRecords {
    std::vector<Csv::Record> records;
    QString sheet;           // the workbook's sheet read, empty for a text file
    QString format;          // "UTF-8, separator „;”", "skoroszyt, arkusz „Adresy”"
    bool unreadable = false; // when refused: the system could not read the file
};

// Reads a table file: a workbook's sheet for the table, or a text file. The reason when it
// cannot be read or is no table file (damaged, of another kind, beyond the limits).
std::optional<QString> ReadSheetFile(const SheetFile& file, SheetRecords* read);

// Reads and checks the files; only when all of them pass are they applied together (one
// propagation, one undo step). A refusal leaves the project untouched.
SheetFilesImport ImportSheetFiles(Project& project, const std::vector<SheetFile>& files);

// The sheet of a workbook that holds a table: the one named as the table (case and blanks
// at the ends do not count), else the only one; -1 when there is none.
int SheetOf(const QStringList& sheets, TableId table);
