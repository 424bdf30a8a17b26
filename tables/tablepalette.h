#pragma once

#include <QColor>

// The table windows' colours. A screen of more than 8 bits per pixel (the session's
// ColourDisplay) gets the soft colours, any other the plain ones.
struct TablePalette {
    QColor sortTitleBackground;
    QColor sortTitleText;
    QColor greyed;      // a value that is fixed or derived
    QColor highlighted; // a cell of a selected row
    QColor valueOn;     // in the system, defined
    QColor valueOff;    // out of the system, blocked
    QColor differs;     // a value unlike the other side's in a comparison

    static const TablePalette& For(bool colourDisplay);
};
