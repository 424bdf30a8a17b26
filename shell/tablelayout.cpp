#include "tablelayout.h"

#include <algorithm>

namespace {

// Splits `total` between two needs: each gets its need and a share of what is left over
// in proportion to it, or, when the two do not fit, a share of the total in proportion.
int FirstShare(int total, int first, int second) {
    const int sum = std::max(first + second, 1);
    if (first + second <= total) {
        return first + (total - sum) * first / sum;
    }
    return total * first / sum;
}

} // namespace

TablePlaces TileTables(const QSize& area, const TableNeeds& needs) {
    const int width = area.width();
    const int height = area.height();
    const int rightNeed =
        std::max({needs.devices.width(), needs.zones.width() + needs.subPanels.width()});
    const int left = FirstShare(width, needs.addresses.width(), rightNeed);
    const int right = width - left;

    // The devices get the height of all their rows where the zones keep their least.
    const int lowest = std::max(needs.minimumHeight, height / 3);
    int top = std::min(needs.devices.height(), height - lowest);
    top = std::max(top, std::min(needs.minimumHeight, height / 2));

    // The subordinate panels have two narrow columns but a full control bar: what the
    // zones leave over goes to them, up to a third of the width.
    const int panels =
        std::min(std::max(needs.subPanels.width(), right - needs.zones.width()), right / 3);
    TablePlaces places;
    places.addresses = QRect(0, 0, left, height);
    places.devices = QRect(left, 0, right, top);
    places.zones = QRect(left, top, right - panels, height - top);
    places.subPanels = QRect(left + right - panels, top, panels, height - top);
    return places;
}
