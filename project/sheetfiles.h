#pragma once

#include "tableimport.h"
#include "tables.h"

#include <QString>

#include <vector>

class Project;

// Importing the tables from spreadsheet files, a file per table, as the program's
// "Import" does: every file is read and checked before anything changes.

struct SheetFile {
    TableId table;
    QString path;
};

struct SheetFilesImport {
    bool imported = false; // every file was accepted and applied
    // When refused: the file, and why (where in it and what is wrong, or the system's
    // reason the file could not be read).
    QString refusedPath;
    QString reason;
    std::vector<TableImport> imports; // the accepted files, in the order given
    int changed = 0;                  // values changed
};

// Reads and checks the files; only when all of them pass are they applied together (one
// propagation, one undo step). A refusal leaves the project untouched.
SheetFilesImport ImportSheetFiles(Project& project, const std::vector<SheetFile>& files);
