/*
 * Store-only behaviour of a table window: each call reaches the table's store through the project
 * by table id. The registering constructor records the view with the project. The destructor gives
 * the table back only for a view that registered, so a built-in view never unregisters a window.
 */
#include "tableview.h"

#include "model.h"

TableView::TableView(Project& project, TableId table)
    : project_(project), table_(table), registered_(true) {
    project_.RegisterView(*this);
}

TableView::TableView(Project& project, TableId table, BuiltIn)
    : project_(project), table_(table), registered_(false) {}

TableView::~TableView() {
    if (registered_) {
        project_.UnregisterView(*this);
    }
}

TableStore& TableView::Store() {
    return project_.Table(table_);
}

void TableView::ApplySort() {
    TableStore& store = Store();
    // The index is changed first and the table is then closed and opened, so reopening orders by
    // the new index.
    store.SetIndex(Describe(table_).SortIndex(project_.view.SortColumn(table_)));
    store.Close();
    store.Open();
}

void TableView::FilterRadioClick() {
    TableStore& store = Store();
    const QByteArray expression = Describe(table_).FilterExpression(project_.view.Filter(table_));
    // Disabling around the pair of filter calls means EnableControls emits at most one Changed()
    // for both, not one per call.
    store.DisableControls();
    if (expression.isEmpty()) {
        store.SetFiltered(false);
        store.SetFilterExpression({});
    } else {
        store.SetFilterExpression(expression);
        store.SetFiltered(true);
    }
    store.EnableControls();
    UpdateGridEnabled();
}

TableView::GridPosition TableView::SaveGridPosition() {
    return {Store().RecordNumber(), 0};
}

void TableView::RestoreGridPosition(const GridPosition& position) {
    Store().GoToRecord(position.recordNumber);
}

void TableView::ShowRewrittenRows(const std::vector<qint32>&, const GridPosition& before) {
    RestoreGridPosition(before);
}
