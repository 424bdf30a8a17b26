#pragma once

#include "tables.h"

#include <QtGlobal>

#include <vector>

class Project;
class TableStore;

// What the project operations need of a table window. The built-in implementation works
// on the table store alone, so that loading, saving and propagation give the right order
// and filter without any window; a window derives from it and adds what it shows.
//
// A view registers itself with its project as the window of its table when it is made,
// and gives the table back when it is destroyed (the view made last wins while it
// lives). So a window cannot leave the project pointing at a destroyed window. A view
// must not outlive its project.
class TableView {
  public:
    TableView(Project& project, TableId table);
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
    Project& project_;
    TableId table_;

  private:
    // The project's own store-only view of a table, which registers nothing.
    friend class Project;
    struct BuiltIn {};
    TableView(Project& project, TableId table, BuiltIn);

    bool registered_;
};
