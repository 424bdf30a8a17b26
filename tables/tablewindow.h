#pragma once

#include "session.h"
#include "tableview.h"

#include <QWidget>

class QTableView;

// What the four table windows have in common and what the main window may ask of them:
// the grid's columns for the settings file, and the options that change how a window
// looks. The window reads the session (options, SelectionList, transfers) from the core,
// never from the main window.
class TableWindow : public QWidget, public TableView {
    Q_OBJECT

  public:
    TableWindow(Session& session, TableId table, QWidget* parent = nullptr);
    ~TableWindow() override;

    Session& session() const { return session_; }

    // Section of the settings file that keeps this window's placement and column widths,
    // and the key of a column's width ("Tabela adresow", "Tabela_Column_3_Width").
    virtual QString SettingsSection() const = 0;
    virtual QString ColumnWidthKey(int column) const = 0;

    int ColumnCount() const;
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);

    // Hints of the window's buttons and column titles on or off.
    virtual void ApplyHints(bool on);
    // Fits the columns to the grid's width while the AutoKolumny option is exactly 1.
    virtual void ApplyAutoColumns();
    // Shows or hides the get and send groups by the PokazWyPo option and lays out the
    // control bar again.
    virtual void ApplySendGetVisibility();

    QTableView* Grid() const { return grid_; }

  protected:
    Session& session_;
    QTableView* grid_ = nullptr;
};
