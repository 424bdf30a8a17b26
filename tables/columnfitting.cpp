#include "columnfitting.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <utility>

int TitleMinimumWidth(const QFontMetrics& metrics, const QString& title) {
    // The best break between two words, or the whole title on one line.
    const QStringList words = title.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int best = metrics.horizontalAdvance(title);
    for (qsizetype split = 1; split < words.size(); ++split) {
        const int first = metrics.horizontalAdvance(words.mid(0, split).join(QLatin1Char(' ')));
        const int second = metrics.horizontalAdvance(words.mid(split).join(QLatin1Char(' ')));
        best = std::min(best, std::max(first, second));
    }
    return best + 8; // the title's frame and margins
}

int TextMinimumWidth(const QFontMetrics& metrics, const QStringList& texts) {
    int widest = 0;
    for (const QString& text : texts) {
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    return widest + 8; // the cell's margins and grid line
}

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

void ColumnFitting::SetMinimumWidths(const std::vector<int>& widths) {
    minimumWidths_ = widths;
    Fit();
}

int ColumnFitting::MinimumWidth(int column) const {
    return column >= 0 && column < int(minimumWidths_.size()) ? minimumWidths_[size_t(column)] : 0;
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

// Gives every column its minimum and shares what is left of the grid's width in proportion
// to the base widths; the last column takes the rounding.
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
    int minimums = 0;
    const int last = int(baseWidths_.size()) - 1;
    for (int c = 0; c <= last; ++c) {
        total += baseWidths_[size_t(c)];
        minimums += std::max(MinimumWidth(c), 8);
    }
    if (available <= 0 || total <= 0) {
        return;
    }
    // Narrower than the minimums: each column keeps its minimum and the grid scrolls.
    const int leftover = std::max(available - minimums, 0);
    resizing_ = true;
    int shared = 0;
    for (int c = 0; c <= last; ++c) {
        int share =
            c == last ? leftover - shared : int(qint64(baseWidths_[size_t(c)]) * leftover / total);
        share = std::max(share, 0);
        grid_.setColumnWidth(c, std::max(MinimumWidth(c), 8) + share);
        shared += share;
    }
    resizing_ = false;
}

bool ColumnFitting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_.viewport() && event->type() == QEvent::Resize) {
        Fit();
    }
    return QObject::eventFilter(watched, event);
}
