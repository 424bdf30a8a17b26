#pragma once

#include "tablepalette.h"

#include <QHeaderView>
#include <QTableView>

#include <functional>

// Column titles drawn flat: the sort column's title in the sort colours, every other
// title on the button face in black. Titles wrap onto two lines in narrow columns.
class TitleHeader : public QHeaderView {
    Q_OBJECT

  public:
    explicit TitleHeader(QWidget* parent = nullptr);

    // The sort column, and where the sort title's colours come from (read at painting, so
    // that the palette may change while the window lives).
    void SetSortColumn(int column);
    void SetPalette(std::function<const TablePalette&()> palette) { palette_ = std::move(palette); }
    int SortColumn() const { return sortColumn_; }
    // The colours a title is drawn in.
    QColor TitleBackground(int column) const;
    QColor TitleText(int column) const;

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

  private:
    int sortColumn_ = -1;
    std::function<const TablePalette&()> palette_;
};

// The grid of a table window. Besides QTableView it filters typed characters, posts a
// pending edit (its model's submit()) on Enter and before the cursor leaves the row or a
// click lands elsewhere, cancels one on Escape, and leaves the selection alone on a right
// click (that only opens the popup menu).
class TableGrid : public QTableView {
    Q_OBJECT

  public:
    explicit TableGrid(QWidget* parent = nullptr);

    void SetFiltersTypedCharacters(bool on) { filtersTyped_ = on; }

    // Commits and closes an open cell editor, so that its text reaches the store.
    void FinishEditing();
    // Closes an open cell editor without storing its text.
    void DiscardEditing();
    // Whether a cell editor is open.
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
    // First row shown at the top, and how many whole rows the grid shows at once.
    int TopRow() const;
    int VisibleRowCount() const;

    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;
    // Lays the rows out now if the model's rows changed since the last layout; a layout
    // repaints the whole grid, which a changed value alone does not need.
    void LayOutIfPending();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyboardSearch(const QString&) override {} // typing edits, it never jumps

  private:
    // Tab on the last cell or Shift+Tab on the first: the key leaves the grid.
    bool LeavesTheGrid(const QKeyEvent& event) const;
    // Cancels the editor a click on the selected row would open a moment later.
    void StopDelayedEditing();
    void PostPendingEdit();

    bool filtersTyped_ = true;
    bool layoutPending_ = true;
    QList<QMetaObject::Connection> modelConnections_;
};
