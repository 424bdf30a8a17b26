#pragma once

#include "celleditors.h"
#include "session.h"
#include "tablemodel.h"
#include "tablepalette.h"
#include "tableview.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class ColumnFitting;
class ControlBar;
class FindBar;
class QFrame;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;
class TableGrid;
class TitleHeader;

// What the four table windows have in common and what the main window may ask of them.
// A window shows its table through the table store's current view and keeps no rows of
// its own: every edit is posted to the store, whose hooks do the rest (propagation, fixed
// outputs, ProjectChanged). The window reads the session (options, SelectionList,
// transfers) from the core, never from the main window.
//
// Layout: the control bar across the top (filter group "Pokaż:", get group "Pobierz:",
// send group "Wyślij:"), the grid below it. A window class takes its columns (kind, cell
// rule, width), filter options and transfer modes from the table's description, adds its
// hints and layout in a Design and hands it to Build().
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
    // The width the column has when it is not fitted to the grid: what the settings keep.
    int BaseColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    // The narrowest a fitted column becomes: its title and its widest text in full.
    int MinimumColumnWidth(int column) const;
    // The size that shows every column in full and every row of the table.
    QSize ReadableSize() const;
    void UpdateMinimumColumnWidths();

    // Hints of the window's buttons and column titles on or off.
    virtual void ApplyHints(bool on);
    // Fits the columns to the grid's width while the AutoKolumny option is exactly 1.
    virtual void ApplyAutoColumns();
    // Shows or hides the get and send groups by the PokazWyPo option and lays out the
    // control bar again.
    virtual void ApplySendGetVisibility();

    QTableView* Grid() const;

    // ---- what the project operations ask of a window (TableView) ----
    // Colours the titles and orders the table by the sort column.
    void ApplySort() override;
    // Checks the radio button of the filter choice and applies its filter.
    void FilterRadioClick() override;
    void UpdateGridEnabled() override;
    GridPosition SaveGridPosition() override;
    void RestoreGridPosition(const GridPosition& position) override;
    void ShowRewrittenRows(const std::vector<qint32>& changedKeys,
                           const GridPosition& before) override;
    int SelectedRowCount() const override;
    // Remembers the selected rows by key, the current row and its place on screen, and
    // brings them back (the saved rows are added to the grid's selection).
    void SaveSelection() override;
    void RestoreSelection() override;

    // ---- the window's own operations ----
    // Stores the row being edited, if any (Enter, a cell click, leaving a column or the grid);
    // false when the table refused it.
    bool PostPendingEdit();
    // Writes the 1-based view positions of the selected rows into the window's section of
    // the session's SelectionList, in ascending order.
    void FillSelectionList();
    // A click on a column title: that column becomes the sort column.
    void TitleClick(int column);
    // A click on the filter radio button of a choice (0 "Możliwe").
    void FilterChoiceClick(int choice);
    // The transfer buttons: send all, send selected, get all, get selected.
    void LMDSpeedButton1Click();
    void LMDSpeedButton2Click();
    void LMDSpeedButton3Click();
    void LMDSpeedButton4Click();
    // Popup item "Edytuj zaznaczone".
    void Edytujzaznaczone1Click();
    // Find: opens the find bar below the grid (Ctrl+F), and moves the current row to the
    // next or previous row of the view that matches its text, wrapping round (Enter, F3,
    // Shift+F3). The bar notes which match of how many, and the matches the filter hides.
    void ShowFindBar();
    void FindNext(bool forward = true);
    FindBar* Finder() const { return findBar_; }

    // Makes the row of `key` the current and only selected one, at the cell of `field` when
    // the grid has its column (else in the current column), scrolled into view; a filter
    // that hides the row gives way to "Możliwe". False when the table has no such row.
    bool ShowRow(int key, int field = -1);

    // The selected rows: view positions from 1, and keys, both in view order.
    std::vector<int> SelectedPositions() const;
    std::vector<int> SelectedKeys() const;

    // ---- painting ----
    using CellColours = ::CellColours;
    // The colours a cell is painted in (see CellColoursOf).
    CellColours CellColour(int column, int row, bool selected, bool focused) const;
    const TablePalette& Palette() const;
    QColor GridBackground() const;
    QColor TitleBackground(int column) const;
    QColor TitleText(int column) const;

    bool FiltersTypedCharacters() const { return design_.filterTypedCharacters; }

    // ---- parts, for the window classes and tests ----
    TableModel* Model() const { return model_; }
    ControlBar* Bar() const { return controlBar_; }
    QFrame* FilterGroup() const;
    QFrame* GetGroup() const;
    QFrame* SendGroup() const;
    QRadioButton* FilterRadio(int choice) const;
    QToolButton* SendAllButton() const;
    QToolButton* SendSelectedButton() const;
    QToolButton* GetAllButton() const;
    QToolButton* GetSelectedButton() const;
    QMenu* PopupMenu() const { return popupMenu1_; }
    int FilterMinimumWidth() const { return design_.filterMinimumWidth; }

    // The title of the message box that reports "Nie zaznaczono wierszy.".
    static QString ApplicationTitle() { return QStringLiteral("KVN80"); }

  protected:
    enum class UpdateAfterPost { Never, Always, WhenPosted };

    struct TransferButton {
        int mode = 0;
        QString hint;
    };

    struct Design {
        std::vector<GridColumn> columns;
        QStringList filterCaptions;     // "Możliwe" first
        std::vector<int> filterOffsets; // design offsets of the radio buttons
        int filterMinimumWidth = 275;   // F of the control bar layout
        TransferButton getAll, sendAll, getSelected, sendSelected;
        // Windows whose selections a transfer of this window keeps.
        std::vector<TableId> selectionsKept;
        bool whiteGrid = false;
        bool filterTypedCharacters = true;
        bool popupMenu = true;
        int minimumHeight = 200; // 0: none
        UpdateAfterPost updateAfterPost = UpdateAfterPost::WhenPosted;
        QString gridHint; // a hint for the grid as a whole
    };

    // What the core describes of the window's table: its columns (field, title, hint,
    // design width; read-only until the window says otherwise), its filter options and the
    // transfer modes of its four buttons. The window adds the rest.
    Design DescribedDesign() const;
    // Makes the grid's columns, the control bar's groups and the popup menu.
    void Build(Design design);

    // Opens the window's bulk edit dialog modally; none by default.
    virtual void OpenBulkEdit() {}

    Session& session_;
    TableGrid* grid_ = nullptr;

  private:
    void RunTransfer(const TransferButton& button, bool get, bool selected);
    void CurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void ShowPopup(const QPoint& position);
    // Finds from the current row (typing) or from the row after or before it.
    void Find(int from, bool forward);
    void CloseFindBar();

    Design design_;
    TableModel* model_ = nullptr;
    GridDelegate* delegate_ = nullptr;
    TitleHeader* header_ = nullptr;

    ControlBar* controlBar_ = nullptr;
    FindBar* findBar_ = nullptr;
    ColumnFitting* columns_ = nullptr;
    QMenu* popupMenu1_ = nullptr;
    QMetaObject::Connection focusConnection_;

    // The saved selection around transfers and bulk edits.
    int savedCount_ = 0;
    std::vector<qint32> savedKeys_;
    int savedRecord_ = -1;
    int savedPlace_ = 0;

    // The current cell before a layout change, to fall back on when its row left the view.
    int rowBeforeLayout_ = -1;
    int columnBeforeLayout_ = 0;
};
