#include "tableview.h"

#include "tabledescription.h"
#include "tablestore.h"

TableViews::TableViews(const std::array<TableStore*, 4>& stores, ViewState& state)
    : stores_(stores), state_(state) {
    for (TableId table : kAllTables) {
        builtIn_[size_t(table)].reset(new TableView(*this, table, TableView::BuiltIn{}));
    }
}

TableViews::~TableViews() = default;

TableView& TableViews::View(TableId table) const {
    const auto& windows = windows_[size_t(table)];
    return windows.empty() ? *builtIn_[size_t(table)] : *windows.back();
}

void TableViews::Register(TableView& view) {
    windows_[size_t(view.Table())].push_back(&view);
}

void TableViews::Unregister(TableView& view) {
    std::erase(windows_[size_t(view.Table())], &view);
}

TableView::TableView(TableViews& views, TableId table)
    : views_(views), table_(table), registered_(true) {
    views_.Register(*this);
}

TableView::TableView(TableViews& views, TableId table, BuiltIn)
    : views_(views), table_(table), registered_(false) {}

TableView::~TableView() {
    if (registered_) {
        views_.Unregister(*this);
    }
}

TableStore& TableView::Store() {
    return views_.Store(table_);
}

void TableView::ApplySort() {
    TableStore& store = Store();
    store.SetIndex(Describe(table_).SortIndex(views_.State().SortColumn(table_)));
    store.Close();
    store.Open();
}

void TableView::FilterRadioClick() {
    TableStore& store = Store();
    const QByteArray expression = Describe(table_).FilterExpression(views_.State().Filter(table_));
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
