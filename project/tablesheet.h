#pragma once

#include "tables.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class Project;

// A table as a spreadsheet holds it: the grid's column titles, then one row per table
// row in key order (whatever the window's sort and filter), each value by the text the
// grid shows.
struct TableSheet {
    QString title; // the window's caption, for a sheet name
    QStringList header;
    std::vector<QStringList> rows;
};

TableSheet MakeTableSheet(const Project& project, TableId table);

// The sheet as a CSV file for a spreadsheet program (Csv::Write).
QByteArray TableSheetCsv(const TableSheet& sheet);
