#pragma once

#include "tablesheet.h"

#include <QString>

#include <optional>
#include <vector>

// Writes the sheets into one .xlsx workbook, a worksheet each, named after the sheet's
// title: the title row bold and frozen, the columns as wide as their longest text. The
// file is replaced as a whole or not at all. Returns the reason when it could not be
// written.
std::optional<QString> WriteXlsx(const QString& path, const std::vector<TableSheet>& sheets);
