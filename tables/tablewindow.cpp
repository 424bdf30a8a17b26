#include "tablewindow.h"

#include "model.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

TableWindow::TableWindow(Session& session, TableId table, QWidget* parent)
    : QWidget(parent), TableView(session.project, table), session_(session) {
    grid_ = new QTableView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
}

TableWindow::~TableWindow() {}

int TableWindow::ColumnCount() const {
    return grid_->model() ? grid_->model()->columnCount() : 0;
}

int TableWindow::ColumnWidth(int column) const {
    return grid_->columnWidth(column);
}

void TableWindow::SetColumnWidth(int column, int width) {
    grid_->setColumnWidth(column, width);
}

void TableWindow::ApplyHints(bool) {}

void TableWindow::ApplyAutoColumns() {
    grid_->horizontalHeader()->setSectionResizeMode(
        session_.options.AutoKolumny == 1 ? QHeaderView::Stretch : QHeaderView::Interactive);
}

void TableWindow::ApplySendGetVisibility() {}
