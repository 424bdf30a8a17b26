#pragma once

#include "tables.h"

#include <QString>

#include <vector>

// The field and title of each grid column, left to right, as the core's table description
// gives them (Describe(table).columns); kept for windows written before the description.
struct ColumnTitle {
    int field;
    QString title;
};

const std::vector<ColumnTitle>& GridColumnTitles(TableId table);
