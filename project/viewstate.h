#pragma once

#include "tables.h"

// The filter choice and sort column of each table window. A filter choice is the number
// of the selected "Pokaż:" option (0 "Możliwe"), or kNoFilterChoice when a project file
// selected none of them.
constexpr int kNoFilterChoice = -1;

struct ViewState {
    int addressFilter = 0;
    int zoneFilter = 0;
    int muwFilter = 0;
    int cpFilter = 0;
    int addressSortColumn = 0;
    int zoneSortColumn = 0;
    int muwSortColumn = 0;
    int cpSortColumn = 0;

    int& Filter(TableId table);
    int Filter(TableId table) const;
    int& SortColumn(TableId table);
    int SortColumn(TableId table) const;
    bool operator==(const ViewState&) const = default;
};
