/*
 * Computes the rectangles and centring offsets of a control bar's three groups for a bar width w
 * and filter minimum width f. The choice of one, two or three rows depends only on w against
 * OneRowThreshold(f) and kTwoRowMinimumWidth.
 */
#include "controlbarlayout.h"

namespace {

// Centring offset of a group's children; truncated towards zero, as C++ divides.
int Shift(int groupWidth, int minimumWidth) {
    return (groupWidth - minimumWidth) / 2;
}

} // namespace

ControlBarGeometry ControlBarLayout(int w, int f, bool showGetSend) {
    ControlBarGeometry g;
    const int h = kGroupHeight;
    if (!showGetSend) {
        g.height = 26;
        g.filter = QRect(11, 2, w - 13, h);
        return g; // children at their design offsets
    }
    // With f = 275 the threshold is 648, so w = 700 gives x = 52: widths 292, 184 and 185 (the
    // remainder 1 goes to send), at x 11, 316 and 513, ending 2 short of 700.
    const int t = OneRowThreshold(f);
    if (w > t) {
        g.height = 26;
        const int x = w - t;
        const int filterWidth = x / 3 + f;
        const int getWidth = x / 3 + kGroupMinimumWidth;
        const int sendWidth = x / 3 + x % 3 + kGroupMinimumWidth;
        g.filter = QRect(11, 2, filterWidth, h);
        g.get = QRect(filterWidth + 24, 2, getWidth, h);
        g.send = QRect(filterWidth + getWidth + 37, 2, sendWidth, h);
    } else if (w >= kTwoRowMinimumWidth) {
        g.height = 52;
        // Two rows: w = 500 gives half = 237, get 11–248 and send 261–498, with a gap of 13 and a
        // right margin of 2.
        const int half = (w - 26) / 2;
        g.filter = QRect(11, 2, w - 13, h);
        g.get = QRect(11, 28, half, h);
        g.send = QRect(half + 24, 28, half, h);
    } else {
        g.height = 78;
        g.filter = QRect(11, 2, w - 13, h);
        g.get = QRect(11, 28, w - 13, h);
        g.send = QRect(11, 54, w - 13, h);
    }
    // Shifts are taken after the rows are chosen; a group narrower than its minimum gets a
    // negative shift.
    g.filterShift = Shift(g.filter.width(), f);
    g.getShift = Shift(g.get.width(), kGroupMinimumWidth);
    g.sendShift = Shift(g.send.width(), kGroupMinimumWidth);
    return g;
}
