#pragma once

#include "tables.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class Project;

// The program's "Eksport": the four tables by the chosen file's extension. An .xlsx path
// is one workbook with a sheet per table; a .csv path stands for four files, the chosen
// name with the table's word added ("plan.csv": "plan-adresy.csv", "plan-strefy.csv",
// "plan-muw.csv", "plan-cp.csv"), since a CSV file holds one table.

// The files an export to path writes, with the tables each holds; empty for any other
// extension.
std::vector<std::pair<QString, std::vector<TableId>>> ExportFiles(const QString& path);

// Writes the files; each is replaced as a whole or not at all. Returns the reason, naming
// the file, when one could not be written (the files before it stay written).
std::optional<QString> ExportTables(const Project& project, const QString& path);
