/*
 * Builds and runs a table window: a control bar of filter choices and transfer buttons, the grid
 * over a TableModel, and a hidden find bar. The constructor only lays out the widgets; Build()
 * creates the model, the delegate, the header and their connections, and model_ and header_ exist
 * only after it. Sorting, filtering, showing a row, transfers, clicks and the popup's edit first
 * run PostPendingEdit(). That call finishes the cell editor, posts the store's edit and keeps the
 * row at its height in the grid. Selections are saved and restored by key, so they survive
 * operations that rebuild the view.
 */
#include "tablewindow.h"

#include "transfercommand.h"

#include "celleditors.h"
#include "codes.h"
#include "columnfitting.h"
#include "controlbar.h"
#include "findbar.h"
#include "model.h"
#include "namerule.h"
#include "paneltable.h"
#include "propagation.h"
#include "tabledescription.h"
#include "tablefind.h"
#include "tablegrid.h"
#include "tablestore.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Whether a widget is the grid or lies inside it (its cell editors, their popups).
bool Within(const QWidget* widget, const QWidget* ancestor) {
    // Walks up the parent chain; a null widget gives false, which covers focusChanged reporting no
    // new focus widget.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

TableWindow::TableWindow(Session& session, TableId table, QWidget* parent)
    : QWidget(parent), TableView(session.project, table), session_(session) {
    controlBar_ = new ::ControlBar(this);
    grid_ = new TableGrid(this);
    columns_ = new ColumnFitting(*grid_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(controlBar_);
    layout->addWidget(grid_);
    findBar_ = new FindBar(this);
    findBar_->hide();
    layout->addWidget(findBar_);
    connect(findBar_, &FindBar::TextEdited, this, [this] {
        const QModelIndex current = grid_->currentIndex();
        // Typing keeps the current row while it still matches.
        Find(current.isValid() ? current.row() - 1 : -1, true);
    });
    connect(findBar_, &FindBar::NextRequested, this, [this] { FindNext(true); });
    connect(findBar_, &FindBar::PreviousRequested, this, [this] { FindNext(false); });
    connect(findBar_, &FindBar::Closed, this, &TableWindow::CloseFindBar);
    // F3 and Shift+F3 from the grid as well as from the bar.
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), this);
    // WidgetWithChildrenShortcut makes F3 fire while the focus is anywhere inside this window.
    next->setContext(Qt::WidgetWithChildrenShortcut);
    connect(next, &QShortcut::activated, this, [this] { FindNext(true); });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    previous->setContext(Qt::WidgetWithChildrenShortcut);
    connect(previous, &QShortcut::activated, this, [this] { FindNext(false); });
}

TableWindow::~TableWindow() {
    // Nothing of the grid may call back into this window while QWidget tears it down:
    // an open editor is dropped, the grid goes first, and with it every connection.
    disconnect(focusConnection_);
    grid_->DiscardEditing();
    if (model_) {
        model_->SetPostPendingEdit(nullptr);
        // Cuts every connection from the model to this window, including the layout lambdas,
        // before the grid is deleted.
        model_->disconnect(this);
    }
    delete grid_;
    grid_ = nullptr;
    // With the grid gone, an edit still open in the store is cancelled rather than posted.
    if (Store().CurrentState() == TableStore::State::Edit) {
        Store().Cancel();
    }
}

// ---- building -------------------------------------------------------------------------

TableWindow::Design TableWindow::DescribedDesign() const {
    // Copies each column description into a GridColumn, the filter captions in order, and the four
    // transfer modes from the panel table; every other Design field keeps its default.
    const TableDescription& table = Describe(Table());
    Design d;
    for (const ColumnDescription& c : table.columns) {
        GridColumn column;
        column.field = c.field;
        column.title = c.title;
        column.hint = c.hint;
        column.designWidth = c.width;
        column.kind = c.kind;
        column.rule = c.rule;
        column.alignment = c.alignment;
        d.columns.push_back(column);
    }
    for (const FilterDescription& f : table.filters) {
        d.filterCaptions << f.caption;
    }
    const PanelTable& panel = PanelTableOf(Table());
    d.getAll.mode = panel.getAllMode;
    d.sendAll.mode = panel.sendAllMode;
    d.getSelected.mode = panel.getSelectedMode;
    d.sendSelected.mode = panel.sendSelectedMode;
    return d;
}

void TableWindow::Build(Design design) {
    // design_ is kept for later handlers, which read updateAfterPost, the transfer buttons,
    // popupMenu and selectionsKept from it.
    design_ = std::move(design);

    ControlBar::Design bar;
    bar.filterCaptions = design_.filterCaptions;
    bar.filterOffsets = design_.filterOffsets;
    bar.filterMinimumWidth = design_.filterMinimumWidth;
    bar.getAllHint = design_.getAll.hint;
    bar.getSelectedHint = design_.getSelected.hint;
    bar.sendAllHint = design_.sendAll.hint;
    bar.sendSelectedHint = design_.sendSelected.hint;
    controlBar_->Build(bar);
    connect(controlBar_, &ControlBar::FilterChosen, this, &TableWindow::FilterChoiceClick);
    connect(controlBar_, &ControlBar::SendAllClicked, this, &TableWindow::LMDSpeedButton1Click);
    connect(controlBar_, &ControlBar::SendSelectedClicked, this,
            &TableWindow::LMDSpeedButton2Click);
    connect(controlBar_, &ControlBar::GetAllClicked, this, &TableWindow::LMDSpeedButton3Click);
    connect(controlBar_, &ControlBar::GetSelectedClicked, this, &TableWindow::LMDSpeedButton4Click);

    // Grid.
    model_ = new TableModel(Store(), Table(), design_.columns, this);
    // setData and submit post through the same path as the grid, so the editor is finished and the
    // grid position is kept.
    model_->SetPostPendingEdit([this] { return PostPendingEdit(); });
    model_->SetPlanCheck(&session_.planCheck);
    // The palette is passed as a function, so a change to ColourDisplay is seen the next time the
    // grid paints.
    delegate_ = new GridDelegate([this]() -> const TablePalette& { return Palette(); },
                                 design_.filterTypedCharacters, this);
    grid_->SetFiltersTypedCharacters(design_.filterTypedCharacters);
    grid_->setItemDelegate(delegate_);
    // setModel creates the grid's selection model, so the selectionModel() connections below must
    // come after it.
    grid_->setModel(model_);
    grid_->setAccessibleName(windowTitle());
    header_ = static_cast<TitleHeader*>(grid_->horizontalHeader());
    header_->setFont(controlBar_->font()); // titles of narrow columns take two short lines
    header_->SetPalette([this]() -> const TablePalette& { return Palette(); });
    QPalette gridPalette = grid_->palette();
    gridPalette.setColor(QPalette::Base, GridBackground());
    grid_->setPalette(gridPalette);
    std::vector<int> widths;
    for (const GridColumn& column : design_.columns) {
        widths.push_back(column.designWidth);
    }
    columns_->SetDesignWidths(widths);
    // Runs after setModel because it measures the display text of every row.
    UpdateMinimumColumnWidths();
    connect(header_, &QHeaderView::sectionClicked, this, &TableWindow::TitleClick);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TableWindow::CurrentChanged);
    // Remembers the current cell, because the layout change drops the persistent current index
    // when its row leaves the view.
    connect(model_, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
        const QModelIndex current = grid_->currentIndex();
        rowBeforeLayout_ = current.isValid() ? current.row() : -1;
        columnBeforeLayout_ = current.isValid() ? current.column() : 0;
    });
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] {
        // The current row left the view: the row now at its place becomes current.
        if (!grid_->currentIndex().isValid() && model_->rowCount() > 0) {
            // Example: row 5 was current and only 3 rows remain, so row 2 becomes current;
            // NoUpdate leaves the selection unchanged.
            const int row = std::clamp(rowBeforeLayout_, 0, model_->rowCount() - 1);
            grid_->selectionModel()->setCurrentIndex(model_->index(row, columnBeforeLayout_),
                                                     QItemSelectionModel::NoUpdate);
        }
    });
    connect(grid_, &QWidget::customContextMenuRequested, this, &TableWindow::ShowPopup);
    connect(grid_, &QAbstractItemView::clicked, this, [this] { PostPendingEdit(); });

    // A pending edit is stored when the grid loses the focus, so that nothing that
    // later moves the table's cursor can drop it.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        focusConnection_ =
            connect(app, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
                // Only a move from inside the grid to outside it posts; moving between the grid
                // and its own editors or popups does not.
                if (old && Within(old, grid_) && !Within(now, grid_)) {
                    PostPendingEdit();
                }
            });
    }

    popupMenu1_ = new QMenu(this);
    QAction* edit = popupMenu1_->addAction(QStringLiteral("Edytuj zaznaczone"));
    popupMenu1_->addSeparator();
    // This action has no connection, so choosing it only closes the menu.
    popupMenu1_->addAction(QStringLiteral("Anuluj"));
    connect(edit, &QAction::triggered, this, &TableWindow::Edytujzaznaczone1Click);

    if (design_.minimumHeight > 0) {
        setMinimumHeight(design_.minimumHeight);
    }
    if (model_->rowCount() > 0) {
        // Makes the first cell current without selecting it.
        grid_->selectionModel()->setCurrentIndex(model_->index(0, 0),
                                                 QItemSelectionModel::NoUpdate);
    }
    header_->SetSortColumn(project_.view.SortColumn(Table()));
    controlBar_->ShowFilterChoice(project_.view.Filter(Table()));
    // The grid is disabled while the view shows no rows.
    UpdateGridEnabled();
    ApplyHints(session_.options.WyswietlajPodpowiedzi != 0);
    ApplyAutoColumns();
    ApplySendGetVisibility();
}

// ---- options ------------------------------------------------------------------------

int TableWindow::ColumnCount() const {
    // Before Build there is no model, so the count is 0.
    return grid_->model() ? grid_->model()->columnCount() : 0;
}

int TableWindow::ColumnWidth(int column) const {
    return grid_->columnWidth(column);
}

int TableWindow::BaseColumnWidth(int column) const {
    return columns_->BaseWidth(column);
}

void TableWindow::SetColumnWidth(int column, int width) {
    columns_->SetWidth(column, width);
}

void TableWindow::ApplyHints(bool on) {
    if (model_) {
        model_->SetHintsShown(on);
    }
    controlBar_->SetHintsShown(on);
    // The grid-wide tooltip follows the same switch as the cell and title hints.
    grid_->setToolTip(on ? design_.gridHint : QString());
}

void TableWindow::UpdateMinimumColumnWidths() {
    // Each column's minimum width is the widest of its title, its code texts and every row's
    // display text. Name fields also get room for maxLength characters.
    const QFontMetrics titles(header_->font());
    const QFontMetrics cells(grid_->font());
    std::vector<int> widths;
    for (int c = 0; c < int(design_.columns.size()); ++c) {
        const GridColumn& column = design_.columns[size_t(c)];
        QStringList texts;
        for (const CodeEntry& entry : Codes(Table(), column.field)) {
            texts << entry.text;
        }
        for (int row = 0; row < model_->rowCount(); ++row) {
            // Every row is read, so the cost grows with the row count.
            texts << model_->index(row, c).data(Qt::DisplayRole).toString();
        }
        int width = TitleMinimumWidth(titles, column.title);
        const FieldDef& field = Store().Schema().fields[size_t(column.field)];
        if (QByteArrayView(field.name).startsWith("nazwa")) {
            // A name of as many characters as the field holds, of the name alphabet's
            // average width (the names in the table now count in full as well).
            static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
            // Example: if the 36 alphabet characters measure 360 px together, a field of maxLength
            // 20 needs 360 * 20 / 36 + 8 = 208 px.
            width = std::max(
                width,
                cells.horizontalAdvance(alphabet) * field.maxLength / int(alphabet.size()) + 8);
        }
        if (column.kind == ColumnKind::CheckBox) {
            // A check-box column needs only the indicator plus 8 px, so its texts are ignored.
            width = std::max(width, grid_->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8);
        } else {
            width = std::max(width, TextMinimumWidth(cells, texts));
        }
        widths.push_back(width);
    }
    columns_->SetMinimumWidths(widths);
}

QSize TableWindow::ReadableSize() const {
    // The width adds both frames, the vertical scroll bar and each column's minimum width. The
    // height adds the bar, the titles, every row at the default height and both frames.
    int width = 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < ColumnCount(); ++c) {
        width += columns_->MinimumWidth(c);
    }
    const int rows = model_ ? model_->rowCount() : 0;
    const int height = controlBar_->height() + header_->sizeHint().height() +
                       rows * grid_->verticalHeader()->defaultSectionSize() +
                       2 * grid_->frameWidth();
    return {width, height};
}

int TableWindow::MinimumColumnWidth(int column) const {
    return columns_->MinimumWidth(column);
}

void TableWindow::ApplyAutoColumns() {
    // Only the value 1 turns the option on; 0 and any other value turn it off.
    columns_->SetFitting(session_.options.AutoKolumny == 1);
}

void TableWindow::ApplySendGetVisibility() {
    controlBar_->SetTransfersShown(session_.options.PokazWyPo == 1);
}

QTableView* TableWindow::Grid() const {
    return grid_;
}

// ---- control bar --------------------------------------------------------------------

QFrame* TableWindow::FilterGroup() const {
    return controlBar_->FilterGroup();
}

QFrame* TableWindow::GetGroup() const {
    return controlBar_->GetGroup();
}

QFrame* TableWindow::SendGroup() const {
    return controlBar_->SendGroup();
}

QRadioButton* TableWindow::FilterRadio(int choice) const {
    return controlBar_->FilterRadio(choice);
}

QToolButton* TableWindow::SendAllButton() const {
    return controlBar_->SendAllButton();
}

QToolButton* TableWindow::SendSelectedButton() const {
    return controlBar_->SendSelectedButton();
}

QToolButton* TableWindow::GetAllButton() const {
    return controlBar_->GetAllButton();
}

QToolButton* TableWindow::GetSelectedButton() const {
    return controlBar_->GetSelectedButton();
}

// ---- sort and filter ----------------------------------------------------------------

void TableWindow::ApplySort() {
    // header_ is null before Build, so only the view's sort is applied then.
    if (header_) {
        header_->SetSortColumn(project_.view.SortColumn(Table()));
    }
    TableView::ApplySort();
}

void TableWindow::TitleClick(int column) {
    PostPendingEdit();
    project_.view.SortColumn(Table()) = column;
    ApplySort();
    // The current row followed its key through the layout change, so the grid scrolls to its new
    // place.
    if (grid_->currentIndex().isValid()) {
        grid_->scrollTo(grid_->currentIndex());
    }
}

void TableWindow::FilterRadioClick() {
    // Marks the chosen radio button before the view applies the filter.
    controlBar_->ShowFilterChoice(project_.view.Filter(Table()));
    TableView::FilterRadioClick();
}

void TableWindow::FilterChoiceClick(int choice) {
    PostPendingEdit();
    project_.view.Filter(Table()) = choice;
    FilterRadioClick();
}

void TableWindow::UpdateGridEnabled() {
    grid_->setEnabled(grid_->model() && grid_->model()->rowCount() > 0);
}

// ---- editing ------------------------------------------------------------------------

bool TableWindow::PostPendingEdit() {
    grid_->FinishEditing();
    bool posted = false;
    bool refused = false;
    if (Store().CurrentState() == TableStore::State::Edit) {
        // A stored row may move to its new place in the order: the cursor goes with it,
        // and the row stays at the height in the grid where it was edited.
        const GridPosition before = SaveGridPosition();
        // FinishEditing above has already put the editor's text into the edit buffer, so the post
        // stores it.
        posted = Store().Post();
        refused = !posted;
        const QModelIndex current = grid_->currentIndex();
        if (posted && current.isValid() && current.row() + 1 != before.recordNumber) {
            // Example: record 4 was edited at visible row 2, and after the post the current row is
            // position 8 (record 9). The grid is restored to {9, 2}, with the row again two rows
            // below the top.
            RestoreGridPosition({current.row() + 1, before.visibleRow});
        }
    }
    // updateAfterPost decides when the grid's enabled state is checked again after a post.
    switch (design_.updateAfterPost) {
    case UpdateAfterPost::Always:
        UpdateGridEnabled();
        break;
    case UpdateAfterPost::WhenPosted:
        if (posted) {
            UpdateGridEnabled();
        }
        break;
    case UpdateAfterPost::Never:
        break;
    }
    // Returns false only when a post was refused; with nothing pending the result is true.
    return !refused;
}

void TableWindow::ShowFindBar() {
    findBar_->Open();
}

void TableWindow::FindNext(bool forward) {
    // With no search text, F3 opens the bar instead of searching.
    if (findBar_->Text().trimmed().isEmpty()) {
        ShowFindBar();
        return;
    }
    const QModelIndex current = grid_->currentIndex();
    Find(current.isValid() ? current.row() : -1, forward);
}

void TableWindow::Find(int from, bool forward) {
    const FindMatches matches = FindInTable(project_, Table(), findBar_->Text());
    if (findBar_->Text().trimmed().isEmpty()) {
        findBar_->SetNote({}, false);
        return;
    }
    const QString hidden = matches.hidden > 0
                               ? QStringLiteral(" (ukryte przez filtr: %1)").arg(matches.hidden)
                               : QString();
    // A result below 0 means no match in that direction.
    const int row = matches.Next(from, forward);
    if (row < 0) {
        findBar_->SetNote(QStringLiteral("Nie znaleziono") + hidden, true);
        return;
    }
    const QModelIndex current = grid_->currentIndex();
    // The found row takes the current column, or column 0 when nothing is current.
    const QModelIndex target = model_->index(row, current.isValid() ? current.column() : 0);
    grid_->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    grid_->scrollTo(target);
    // The note gives the match's ordinal among the sorted positions. Example: positions {2, 5, 9}
    // and row 5 show "2 z 3".
    const auto place = std::lower_bound(matches.positions.begin(), matches.positions.end(), row);
    findBar_->SetNote(QStringLiteral("%1 z %2")
                              .arg(int(place - matches.positions.begin()) + 1)
                              .arg(matches.positions.size()) +
                          hidden,
                      false);
}

bool TableWindow::ShowRow(int key, int field) {
    PostPendingEdit();
    // When the key is hidden and a filter is set, the window switches to filter choice 0 and looks
    // again.
    if (model_->RowOfKey(key) < 0 && project_.view.Filter(Table()) != 0) {
        FilterChoiceClick(0);
    }
    const int row = model_->RowOfKey(key);
    if (row < 0) {
        return false;
    }
    const QModelIndex current = grid_->currentIndex();
    int column = current.isValid() ? current.column() : 0;
    // No break: the last column showing the field wins; with none, the current column stays.
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (model_->FieldOf(c) == field) {
            column = c;
        }
    }
    const QModelIndex target = model_->index(row, column);
    grid_->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    grid_->scrollTo(target);
    return true;
}

void TableWindow::CloseFindBar() {
    findBar_->hide();
    // The focus goes back only to an enabled grid.
    if (grid_->isEnabled()) {
        grid_->setFocus(Qt::OtherFocusReason);
    }
}

void TableWindow::CurrentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Leaving a column or a row stores the edit.
    if (previous.isValid() &&
        (current.column() != previous.column() || current.row() != previous.row())) {
        // The first current index, whose previous index is invalid, never posts; and a move posts
        // only while an edit is pending.
        if (model_ && model_->EditedRow() >= 0) {
            PostPendingEdit();
        }
    }
}

// ---- painting -----------------------------------------------------------------------

const TablePalette& TableWindow::Palette() const {
    return TablePalette::For(session_.ColourDisplay);
}

QColor TableWindow::GridBackground() const {
    return design_.whiteGrid ? QColor(Qt::white) : palette().color(QPalette::Base);
}

QColor TableWindow::TitleBackground(int column) const {
    return header_ ? header_->TitleBackground(column) : QColor();
}

QColor TableWindow::TitleText(int column) const {
    return header_ ? header_->TitleText(column) : QColor();
}

TableWindow::CellColours TableWindow::CellColour(int column, int row, bool selected,
                                                 bool focused) const {
    // Cell colours come from the column rule's state, the selection, the focus, the window palette
    // and the grid's Qt palette.
    return CellColoursOf(model_->StateOf(row, column), selected, focused, Palette(),
                         grid_->palette());
}

// ---- selection ----------------------------------------------------------------------

std::vector<int> TableWindow::SelectedPositions() const {
    std::vector<int> positions;
    if (!model_) {
        return positions;
    }
    // selectedRows counts only rows whose every column is selected.
    const QModelIndexList rows = grid_->selectionModel()->selectedRows();
    positions.reserve(size_t(rows.size()));
    for (const QModelIndex& index : rows) {
        // Positions are 1-based. Example: selected rows 4 and 1 give {2, 5} after sorting.
        positions.push_back(index.row() + 1);
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

std::vector<int> TableWindow::SelectedKeys() const {
    std::vector<int> keys;
    for (int position : SelectedPositions()) {
        keys.push_back(model_->KeyAt(position - 1));
    }
    return keys;
}

int TableWindow::SelectedRowCount() const {
    return int(SelectedPositions().size());
}

void TableWindow::FillSelectionList() {
    const TableDescription& table = Describe(Table());
    const int first = table.selectionStart;
    const std::vector<int> positions = SelectedPositions();
    const int sectionSize = table.rows;
    // At most table.rows positions are written from selectionStart on; extra selected rows are
    // dropped, and slots past the count keep their old values.
    for (int i = 0; i < int(positions.size()) && i < sectionSize; ++i) {
        session_.SelectionList[size_t(first + i)] = positions[size_t(i)];
    }
}

TableView::GridPosition TableWindow::SaveGridPosition() {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid()) {
        return {0, 0};
    }
    // Example: current row 12 with row 10 at the top gives {13, 2}. With no current row the result
    // is {0, 0}.
    return {current.row() + 1, current.row() - grid_->TopRow()};
}

void TableWindow::RestoreGridPosition(const GridPosition& position) {
    const int rows = model_ ? model_->rowCount() : 0;
    if (rows == 0 || position.recordNumber < 1) {
        return;
    }
    // The record is clamped to the rows now shown. Example: with 5 rows, record 8 goes to row 4.
    const int row = std::min(position.recordNumber, rows) - 1;
    const QModelIndex current = grid_->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    grid_->selectionModel()->setCurrentIndex(model_->index(row, column),
                                             QItemSelectionModel::NoUpdate);
    // The row comes back at the same height in the grid, as far as the rows allow.
    grid_->LayOutIfPending();
    const int place = std::clamp(position.visibleRow, 0, grid_->VisibleRowCount() - 1);
    grid_->verticalScrollBar()->setValue(row - place);
}

void TableWindow::ShowRewrittenRows(const std::vector<qint32>& changedKeys,
                                    const GridPosition& before) {
    if (!model_ || model_->rowCount() == 0) {
        return;
    }
    // The rows moved with their keys (the model's layout change carries the current cell
    // and the selection), so the current row is still the one it was, unless it left the
    // view. Going back by position instead would put the cursor on another row than the
    // highlight, and the next key typed would change a row nobody looked at.
    const QModelIndex current = grid_->currentIndex();
    int row = current.isValid() ? current.row() : 0;
    const auto changed = [&](int r) {
        return std::find(changedKeys.begin(), changedKeys.end(), model_->KeyAt(r)) !=
               changedKeys.end();
    };
    // The current row stays when its key is among the changed ones; otherwise the changed row that
    // comes first in the view becomes current.
    if (!changed(row)) {
        int first = -1;
        for (qint32 key : changedKeys) {
            const int r = model_->RowOfKey(key);
            if (r >= 0 && (first < 0 || r < first)) {
                first = r;
            }
        }
        if (first >= 0) {
            row = first;
        }
    }
    const QModelIndex target = model_->index(row, current.isValid() ? current.column() : 0);
    QItemSelectionModel* selection = grid_->selectionModel();
    // The selection is reset only when the target moved or its row is not selected, so an existing
    // highlight is otherwise kept.
    if (target != current || !selection->isRowSelected(row, {})) {
        selection->setCurrentIndex(target,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    grid_->LayOutIfPending();
    const int place = std::clamp(before.visibleRow, 0, grid_->VisibleRowCount() - 1);
    grid_->verticalScrollBar()->setValue(row - place);
}

void TableWindow::SaveSelection() {
    // Whatever comes next moves the table's cursor: an edit still open or pending is
    // stored first rather than lost.
    if (grid_->Editing() || Store().CurrentState() == TableStore::State::Edit) {
        PostPendingEdit();
    }
    const std::vector<int> keys = SelectedKeys();
    savedCount_ = int(keys.size());
    savedKeys_.assign(keys.begin(), keys.end());
    const GridPosition place = SaveGridPosition();
    // -1 marks that no row was current, so RestoreSelection leaves the position alone.
    savedRecord_ = place.recordNumber > 0 ? place.recordNumber : -1;
    savedPlace_ = place.visibleRow;
}

void TableWindow::RestoreSelection() {
    // With nothing saved, neither the selection nor the position is restored.
    if (savedCount_ == 0 || !model_) {
        return;
    }
    QItemSelection selection;
    for (qint32 key : savedKeys_) {
        const int row = model_->RowOfKey(key);
        if (row >= 0) {
            selection.select(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
        }
    }
    // Select adds to the current selection and does not clear it; keys no longer in the view are
    // skipped.
    grid_->selectionModel()->select(selection, QItemSelectionModel::Select);
    if (savedRecord_ > 0) {
        RestoreGridPosition({savedRecord_, savedPlace_});
    }
    // Clearing afterwards makes a second call do nothing.
    savedKeys_.clear();
    savedCount_ = 0;
}

// ---- transfers and popup ------------------------------------------------------------

void TableWindow::RunTransfer(const TransferButton& button, bool get, bool selected) {
    PostPendingEdit();
    // A transfer of selected rows with nothing selected shows a message and runs nothing.
    if (selected && SelectedRowCount() == 0) {
        QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(),
                        QStringLiteral("Nie zaznaczono wierszy."), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    RunTransferCommand(session_, button.mode, design_.selectionsKept, [&] {
        // The selection list is filled only for the selected variants, inside the command run.
        if (selected) {
            FillSelectionList();
        }
    });
}

void TableWindow::LMDSpeedButton1Click() {
    RunTransfer(design_.sendAll, false, false);
}

void TableWindow::LMDSpeedButton2Click() {
    RunTransfer(design_.sendSelected, false, true);
}

void TableWindow::LMDSpeedButton3Click() {
    RunTransfer(design_.getAll, true, false);
}

void TableWindow::LMDSpeedButton4Click() {
    RunTransfer(design_.getSelected, true, true);
}

void TableWindow::ShowPopup(const QPoint&) {
    // The menu opens only when the design enables it and at least one whole row is selected.
    if (!design_.popupMenu || SelectedRowCount() == 0) {
        return;
    }
    popupMenu1_->exec(QCursor::pos());
}

void TableWindow::Edytujzaznaczone1Click() {
    // The pending edit is stored before the bulk edit opens.
    PostPendingEdit();
    OpenBulkEdit();
}
