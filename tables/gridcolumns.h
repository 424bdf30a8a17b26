#pragma once

#include "tables.h"

#include <QString>

#include <vector>

// The columns of each table window's grid, left to right: the field each shows and its
// title. A column's index never changes (the grids refuse column moves), so sorting,
// painting and the bulk edits address columns by it.
struct ColumnTitle {
    int field;
    QString title;
};

const std::vector<ColumnTitle>& GridColumnTitles(TableId table);
