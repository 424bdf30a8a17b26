#pragma once

#include <QRect>

// Where the three groups of a table window's control bar go for a given bar width: the
// filter group ("Pokaż:"), the get group ("Pobierz:") and the send group ("Wyślij:").
// One row when everything fits at its minimum width, else two rows (filter above get and
// send), else three; with the get and send groups hidden, one row for the filter alone.
struct ControlBarGeometry {
    int height = 26;
    QRect filter, get, send; // get and send are empty while hidden
    // Offset added to the design position of each group's children, so that they stand
    // centred as one block; 0 when the children stay at their design positions.
    int filterShift = 0, getShift = 0, sendShift = 0;
};

constexpr int kGroupMinimumWidth = 167; // get and send groups
constexpr int kGroupHeight = 22;
constexpr int kTwoRowMinimumWidth = 360;

// The narrowest bar that still takes one row is OneRowThreshold(F) + 1.
constexpr int OneRowThreshold(int filterMinimumWidth) {
    return 11 + filterMinimumWidth + 13 + kGroupMinimumWidth + 13 + kGroupMinimumWidth + 2;
}

ControlBarGeometry ControlBarLayout(int width, int filterMinimumWidth, bool showGetSend);
