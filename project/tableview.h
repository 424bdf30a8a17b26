#pragma once

#include "tables.h"
#include "viewstate.h"

#include <QtGlobal>

#include <array>
#include <memory>
#include <vector>

class TableStore;
class TableView;

// The windows of a project's four tables: for each table the view made last of those
// alive, else a built-in store-only view. The project owns one and its operations ask it
// for a table's window; it knows the tables' stores and the view state, not the project,
// so that the views depend on the tables alone and never call back into the project.
class TableViews {
  public:
    // The stores by TableId; they and `state` must outlive this.
    TableViews(const std::array<TableStore*, 4>& stores, ViewState& state);
    ~TableViews();
    TableViews(const TableViews&) = delete;
    TableViews& operator=(const TableViews&) = delete;

    TableView& View(TableId table) const;
    TableStore& Store(TableId table) const { return *stores_[size_t(table)]; }
    ViewState& State() const { return state_; }

  private:
    friend class TableView;
    void Register(TableView& view);
    void Unregister(TableView& view);

    std::array<TableStore*, 4> stores_;
    ViewState& state_;
    std::array<std::unique_ptr<TableView>, 4> builtIn_;
    std::array<std::vector<TableView*>, 4> windows_; // registered views, last made last
};

// What the project operations need of a table window. The built-in implementation works
// on the table store alone, so that loading, saving and propagation give the right order
// and filter without any window; a window derives from it and adds what it shows.
//
// A view registers itself with its project's views as the window of its table when it is
// made, and gives the table back when it is destroyed (the view made last wins while it
// lives). So a window cannot leave the project pointing at a destroyed window. A view
// must not outlive its project.
class TableView {
  public:
    TableView(TableViews& views, TableId table);
    virtual ~TableView();
    TableView(const TableView&) = delete;
    TableView& operator=(const TableView&) = delete;

    TableId Table() const { return table_; }
    TableStore& Store();

    // Orders the table by the index its sort column selects; the table is closed and
    // opened again, which leaves the first row current.
    virtual void ApplySort();
    // Applies the selected filter option; ends with UpdateGridEnabled.
    virtual void FilterRadioClick();
    // Enables the grid only while its view holds a row.
    virtual void UpdateGridEnabled() {}

    // The current record and the screen row it is shown in, to bring both back after
    // the table was rewritten.
    struct GridPosition {
        int recordNumber = 0;
        int visibleRow = 0;
    };
    virtual GridPosition SaveGridPosition();
    virtual void RestoreGridPosition(const GridPosition& position);
    // After an undo or a redo wrote rows back: where the grid goes. A window puts its
    // current cell and its highlight together on one row, found by key: the current row
    // when the step changed it (or changed no row the view shows), else the first row
    // the step changed; it stands at the height `before` had. Here, without a grid, the
    // cursor goes back to where it was.
    virtual void ShowRewrittenRows(const std::vector<qint32>& changedKeys,
                                   const GridPosition& before);

    // Number of rows selected in the grid; the selected-items transfers take that many
    // positions from the window's section of the selection list.
    virtual int SelectedRowCount() const { return 0; }

    // Keeps the grid's selection across refreshes (by key, since bookmarks do not survive).
    virtual void SaveSelection() {}
    virtual void RestoreSelection() {}

  protected:
    TableViews& views_;
    TableId table_;

  private:
    // The store-only view of a table, which registers nothing.
    friend class TableViews;
    struct BuiltIn {};
    TableView(TableViews& views, TableId table, BuiltIn);

    bool registered_;
};
