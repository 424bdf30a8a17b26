#pragma once

#include "tablesheet.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Makes one .xlsx workbook of the sheets, a worksheet each, named after the sheet's title:
// the title row bold and frozen, the columns as wide as their longest text; every value a
// string cell (never a formula), a plain whole number a number cell. The library writes
// by file name: its scratch files lie in `folder` (the target's, so that nothing of the
// export goes elsewhere) and are removed. Returns the reason, in Polish, when it fails.
std::optional<QString> MakeXlsx(const std::vector<TableSheet>& sheets, const QString& folder,
                                QByteArray* bytes);
