#pragma once

#include <QRect>
#include <QSize>

// Where "Sąsiadująco" (and the first start) puts the four table windows in the main
// window's table area, so that each grid shows its columns in full where the area allows:
// the addresses down the left, the executive devices at the top right, the zones and the
// subordinate panels side by side below them. A narrower area shares its width in
// proportion to what the windows need; their grids then scroll sideways.
struct TableNeeds {
    QSize addresses; // the width that shows every column in full; the height of all rows
    QSize zones;
    QSize devices;
    QSize subPanels;
    int minimumHeight = 0; // the least height of the windows that have one
};

struct TablePlaces {
    QRect addresses;
    QRect zones;
    QRect devices;
    QRect subPanels;
};

TablePlaces TileTables(const QSize& area, const TableNeeds& needs);
