#include "tablegrid.h"

#include "keyfilter.h"
#include "tablemodel.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

// ---- titles -------------------------------------------------------------------------

TitleHeader::TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setSectionsMovable(false);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void TitleHeader::SetSortColumn(int column) {
    sortColumn_ = column;
    viewport()->update();
}

QColor TitleHeader::TitleBackground(int column) const {
    return column == sortColumn_ && palette_ ? palette_().sortTitleBackground
                                             : palette().color(QPalette::Button);
}

QColor TitleHeader::TitleText(int column) const {
    return column == sortColumn_ && palette_ ? palette_().sortTitleText : QColor(Qt::black);
}

void TitleHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) {
        return;
    }
    painter->save();
    painter->fillRect(rect, TitleBackground(logicalIndex));
    // A raised edge, as the grid's titles are buttons.
    painter->setPen(palette().color(QPalette::Light));
    painter->drawLine(rect.topLeft(), rect.topRight());
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
    painter->setPen(palette().color(QPalette::Dark));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->setPen(TitleText(logicalIndex));
    const QString title =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->drawText(rect.adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextWordWrap, title);
    painter->restore();
}

QSize TitleHeader::sectionSizeFromContents(int logicalIndex) const {
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    size.setHeight(std::max(size.height(), 2 * fontMetrics().lineSpacing() + 6));
    return size;
}

// ---- grid ---------------------------------------------------------------------------

void TableGrid::setModel(QAbstractItemModel* model) {
    for (const QMetaObject::Connection& c : modelConnections_) {
        disconnect(c);
    }
    modelConnections_.clear();
    QTableView::setModel(model);
    layoutPending_ = true;
    if (!model) {
        return;
    }
    // Whatever makes the view lay its rows out again.
    const auto pending = [this] { layoutPending_ = true; };
    modelConnections_ << connect(model, &QAbstractItemModel::layoutChanged, this, pending);
    modelConnections_ << connect(model, &QAbstractItemModel::modelReset, this, pending);
    modelConnections_ << connect(model, &QAbstractItemModel::rowsInserted, this, pending);
    modelConnections_ << connect(model, &QAbstractItemModel::rowsRemoved, this, pending);
    modelConnections_ << connect(model, &QAbstractItemModel::rowsMoved, this, pending);
    modelConnections_ << connect(model, &QAbstractItemModel::columnsInserted, this, pending);
    modelConnections_ << connect(model, &QAbstractItemModel::columnsRemoved, this, pending);
    modelConnections_ << connect(model, &QAbstractItemModel::columnsMoved, this, pending);
}

void TableGrid::doItemsLayout() {
    layoutPending_ = false;
    QTableView::doItemsLayout();
}

void TableGrid::LayOutIfPending() {
    if (layoutPending_) {
        doItemsLayout();
    }
}

TableGrid::TableGrid(QWidget* parent) : QTableView(parent) {
    setHorizontalHeader(new TitleHeader(this));
    // Narrow columns are the user's or the fitting's choice, not the style's.
    horizontalHeader()->setMinimumSectionSize(8);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

int TableGrid::TopRow() const {
    const int row = rowAt(0);
    return row < 0 ? 0 : row;
}

int TableGrid::VisibleRowCount() const {
    const int rowHeight = verticalHeader()->defaultSectionSize();
    return std::max(1, viewport()->height() / std::max(1, rowHeight));
}

void TableGrid::FinishEditing() {
    if (state() != QAbstractItemView::EditingState) {
        return;
    }
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TableGrid::DiscardEditing() {
    if (state() != QAbstractItemView::EditingState) {
        return;
    }
    if (QWidget* editor = indexWidget(currentIndex())) {
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TableGrid::PostPendingEdit() {
    if (model()) {
        model()->submit();
    }
}

void TableGrid::StopDelayedEditing() {
    // A click on a cell of the selected row opens its editor only after the double-click
    // interval, and until then the view refuses to open one for a typed key: the key would
    // be lost and the late editor would open over whatever the keys did. Qt stops that
    // timer for a "current changed" edit request, which these grids never act on.
    QEvent none(QEvent::None);
    QTableView::edit(currentIndex(), QAbstractItemView::CurrentChanged, &none);
}

bool TableGrid::LeavesTheGrid(const QKeyEvent& event) const {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        return false;
    }
    const bool back = event.key() == Qt::Key_Backtab ||
                      (event.key() == Qt::Key_Tab && (event.modifiers() & Qt::ShiftModifier));
    if (!back && event.key() != Qt::Key_Tab) {
        return false;
    }
    const QModelIndex current = currentIndex();
    if (!model() || !current.isValid()) {
        return true;
    }
    if (back) {
        return current.row() == 0 && current.column() == 0;
    }
    return current.row() == model()->rowCount() - 1 &&
           current.column() == model()->columnCount() - 1;
}

void TableGrid::keyPressEvent(QKeyEvent* event) {
    auto* model = qobject_cast<TableModel*>(this->model());
    if (state() != QAbstractItemView::EditingState) {
        StopDelayedEditing();
    }
    if (LeavesTheGrid(*event)) {
        // Tab after the last cell, Shift+Tab before the first: on to the next control
        // (an ignored Tab lets the focus chain take it), the row stored first.
        if (model && model->EditedRow() >= 0) {
            PostPendingEdit();
        }
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // An editor's Enter is committed by the delegate, which then posts (submit).
        if (state() != QAbstractItemView::EditingState) {
            PostPendingEdit();
        }
        event->accept();
        return;
    case Qt::Key_Escape:
        if (state() != QAbstractItemView::EditingState && model) {
            model->revert();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Leaving the cell stores the row first; the cursor then moves on from the row's
        // place in the order, as the stored row may have moved.
        if (model && (model->EditedRow() >= 0 || state() == QAbstractItemView::EditingState)) {
            FinishEditing();
            PostPendingEdit();
        }
        break;
    default:
        break;
    }
    if (filtersTyped_) {
        const KeyFilterResult result = FilterKeyPress(*event);
        if (result.action == KeyFilterResult::Drop) {
            ReportRefusedKey(this, *event);
            event->accept();
            return;
        }
        if (result.action == KeyFilterResult::Replace) {
            QKeyEvent replaced(QEvent::KeyPress, event->key(), event->modifiers(), result.text,
                               event->isAutoRepeat(), ushort(event->count()));
            QTableView::keyPressEvent(&replaced);
            event->setAccepted(replaced.isAccepted());
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void TableGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // A right click opens the popup for the rows already selected; it neither
        // selects nor moves the cursor.
        event->accept();
        return;
    }
    auto* model = qobject_cast<TableModel*>(this->model());
    if (model && model->EditedRow() >= 0) {
        // Store the pending edit before the click is placed; if rows move, scroll so that
        // the row that was clicked is under the mouse again.
        const int y = event->position().toPoint().y();
        const int key = model->KeyAt(rowAt(y));
        PostPendingEdit();
        const int row = model->RowOfKey(key);
        if (key >= 0 && row >= 0) {
            doItemsLayout();
            const int shown = rowAt(y);
            if (shown >= 0 && shown != row) {
                verticalScrollBar()->setValue(verticalScrollBar()->value() + row - shown);
            }
        }
    }
    QTableView::mousePressEvent(event);
}

bool TableGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool editing = QTableView::edit(index, trigger, event);
    if (editing && (trigger == QAbstractItemView::DoubleClicked ||
                    trigger == QAbstractItemView::SelectedClicked)) {
        // Opened by the mouse, a drop-down list drops down at once.
        if (auto* combo = qobject_cast<QComboBox*>(indexWidget(index))) {
            QPointer<QComboBox> guard(combo);
            QTimer::singleShot(0, combo, [guard] {
                if (guard && guard->isVisible()) {
                    guard->showPopup();
                }
            });
        }
    }
    return editing;
}
