#pragma once

#include "tables.h"

#include <QString>

#include <vector>

class Project;

// Finding rows in a table window: rows whose name contains the text (any case) or whose
// number, as the grid shows it, equals it ("7", "007"; for the devices the label, "11").
struct FindMatches {
    std::vector<int> positions; // 0-based positions in the table's current view, ascending
    int hidden = 0;             // matching rows the window's filter hides

    // The match after `position` (before it, backwards), wrapping round the table; -1
    // when nothing matches. A position of -1 starts from the top (or the bottom).
    int Next(int position, bool forward = true) const;
};

FindMatches FindInTable(const Project& project, TableId table, const QString& text);
