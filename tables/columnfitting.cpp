#include "columnfitting.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <utility>

ColumnFitting::ColumnFitting(QTableView& grid) : QObject(&grid), grid_(grid) {
    grid_.viewport()->installEventFilter(this); // fitting the columns on a resize
    connect(grid_.horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                if (!resizing_ && column < int(baseWidths_.size())) {
                    baseWidths_[size_t(column)] = width;
                }
            });
}

void ColumnFitting::SetDesignWidths(const std::vector<int>& widths) {
    QHeaderView* header = grid_.horizontalHeader();
    baseWidths_.clear();
    for (size_t c = 0; c < widths.size(); ++c) {
        const int width = widths[c] > 0 ? widths[c] : header->defaultSectionSize();
        header->resizeSection(int(c), width);
        baseWidths_.push_back(width);
    }
}

void ColumnFitting::SyncBaseWidths() {
    // A grid given its columns some other way than SetDesignWidths() fits them too.
    const int columns = grid_.model() ? grid_.model()->columnCount() : 0;
    for (int c = int(baseWidths_.size()); c < columns; ++c) {
        baseWidths_.push_back(grid_.columnWidth(c));
    }
}

void ColumnFitting::SetWidth(int column, int width) {
    const int columns = grid_.model() ? grid_.model()->columnCount() : 0;
    if (column < 0 || column >= columns || width <= 0) {
        return;
    }
    SyncBaseWidths();
    baseWidths_[size_t(column)] = width;
    grid_.setColumnWidth(column, width);
    Fit();
}

void ColumnFitting::SetFitting(bool on) {
    const bool wasFitting = std::exchange(fitting_, on);
    grid_.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    if (fitting_) {
        Fit();
    } else {
        // Back to the widths the user or the settings gave, each wide enough for its
        // title: a column a few pixels wide (from a file written while the columns were
        // fitted into a small window) could be neither read nor found to widen it.
        SyncBaseWidths();
        QHeaderView* header = grid_.horizontalHeader();
        for (size_t c = 0; c < baseWidths_.size(); ++c) {
            if (wasFitting) {
                baseWidths_[c] = std::max(baseWidths_[c], header->sectionSizeHint(int(c)));
            }
            grid_.setColumnWidth(int(c), baseWidths_[c]);
        }
    }
}

int ColumnFitting::BaseWidth(int column) const {
    if (column >= 0 && column < int(baseWidths_.size())) {
        return baseWidths_[size_t(column)];
    }
    return grid_.columnWidth(column);
}

// Scales the columns in proportion to their widths so that together they fill the grid.
void ColumnFitting::Fit() {
    if (!fitting_) {
        return;
    }
    SyncBaseWidths();
    if (baseWidths_.empty()) {
        return;
    }
    const int available = grid_.viewport()->width();
    int total = 0;
    for (int w : baseWidths_) {
        total += w;
    }
    if (available <= 0 || total <= 0) {
        return;
    }
    resizing_ = true;
    int used = 0;
    const int last = int(baseWidths_.size()) - 1;
    for (int c = 0; c <= last; ++c) {
        int width =
            c == last ? available - used : int(qint64(baseWidths_[size_t(c)]) * available / total);
        width = std::max(width, 8);
        grid_.setColumnWidth(c, width);
        used += width;
    }
    resizing_ = false;
}

bool ColumnFitting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_.viewport() && event->type() == QEvent::Resize) {
        Fit();
    }
    return QObject::eventFilter(watched, event);
}
