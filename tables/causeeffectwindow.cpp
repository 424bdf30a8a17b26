/*
 * Shows the project's cause-and-effect matrix in a table view. CauseEffectModel rebuilds the
 * matrix from the session's project on Rebuild and maps grid rows onto it. The first
 * kConditionRows rows show each column device's switch-on, switch-off and T_D texts, and the rest
 * show each matrix row's link marks, with spoken words, hints and colours per role.
 * CauseEffectWindow owns the model and the view and rebuilds through a zero-delay single-shot
 * timer started by changes of three tables. It keeps the current cell on the same device and row
 * across a rebuild, sizes itself to the matrix when first shown, and passes the current device to
 * the showDevice callback.
 */
#include "causeeffectwindow.h"

#include "session.h"
#include "tablepalette.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The grid row number is taken as the ConditionRow value: rows 0, 1 and 2 are switch-on,
// switch-off and delay, and any other number gets the delay's title.
QString ConditionTitle(int row) {
    switch (row) {
    case CauseEffectModel::SwitchOnRow:
        return QStringLiteral("Załączanie");
    case CauseEffectModel::SwitchOffRow:
        return QStringLiteral("Wyłączanie");
    default:
        return QStringLiteral("T_D");
    }
}

// Same mapping as ConditionTitle, reading the column device's own condition texts.
QString ConditionText(const MatrixColumn& c, int row) {
    switch (row) {
    case CauseEffectModel::SwitchOnRow:
        return c.switchOn;
    case CauseEffectModel::SwitchOffRow:
        return c.switchOff;
    default:
        return c.delay;
    }
}

// One text serves as a column's tooltip and as its accessible description, so a screen reader
// hears what a hint shows.
QString ColumnHint(const MatrixColumn& c) {
    return QStringLiteral("%1; załączanie: %2; wyłączanie: %3; T_D %4")
        .arg(c.Head(), c.switchOn, c.switchOff, c.delay);
}

// A link read out: the mark means nothing spoken.
QString DriveWords(Drive drive) {
    // Drive::None, and any value not named here, reads as "nie steruje".
    switch (drive) {
    case Drive::Element:
        return QStringLiteral("steruje");
    case Drive::InZone:
        return QStringLiteral("steruje przez strefę");
    case Drive::None:
        break;
    }
    return QStringLiteral("nie steruje");
}

// Indexed by a link's element slot minus one: slot 1 maps to el_zal_1, slot 4 to el_zal_4.
constexpr int kElementFields[] = {MUW::el_zal_1, MUW::el_zal_2, MUW::el_zal_3, MUW::el_zal_4};

} // namespace

CauseEffectModel::CauseEffectModel(const Session& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session) {}

void CauseEffectModel::Rebuild() {
    beginResetModel();
    matrix_ = BuildCauseEffectMatrix(session_.project);
    endResetModel();
}

bool CauseEffectModel::HintsShown() const {
    // Any nonzero option value turns tooltips on. The accessible description roles answer either
    // way.
    return session_.options.WyswietlajPodpowiedzi != 0;
}

int CauseEffectModel::rowCount(const QModelIndex& parent) const {
    // With no device column the grid is empty, condition rows included. Otherwise there are 3
    // condition rows plus one per matrix row, e.g. 5 zones and addresses give 8 rows.
    return parent.isValid() || matrix_.columns.empty() ? 0
                                                       : kConditionRows + int(matrix_.rows.size());
}

int CauseEffectModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(matrix_.columns.size());
}

QVariant CauseEffectModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const MatrixColumn& column = matrix_.columns[size_t(index.column())];
    // A negative matrix row marks a condition row, answered from the column alone.
    const int row = MatrixRowOf(index.row());
    const TablePalette& palette = TablePalette::For(session_.ColourDisplay);
    if (row < 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return ConditionText(column, index.row());
        case Qt::ToolTipRole:
            return HintsShown() ? QVariant(ColumnHint(column)) : QVariant();
        case Qt::AccessibleDescriptionRole:
            return ColumnHint(column);
        case Qt::BackgroundRole:
            // Condition cells are always greyed, setting them apart from the link cells.
            return palette.greyed;
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        }
        return {};
    }
    const MatrixLink& link = matrix_.At(row, index.column());
    switch (role) {
    case Qt::DisplayRole:
        return DriveMark(link.drive);
    case Qt::AccessibleTextRole:
        return DriveWords(link.drive);
    case Qt::ToolTipRole:
        return HintsShown() ? QVariant(matrix_.LinkText(row, index.column())) : QVariant();
    case Qt::AccessibleDescriptionRole:
        return matrix_.LinkText(row, index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        // A cell with no link keeps the view's own background.
        if (link.drive == Drive::None) {
            return {};
        }
        // A link that drives nothing (an address out of the system, a zone without one)
        // in the colour of what is off.
        return matrix_.rows[size_t(row)].live ? palette.valueOn : palette.valueOff;
    }
    return {};
}

QVariant CauseEffectModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) {
            return {};
        }
        const MatrixColumn& c = matrix_.columns[size_t(section)];
        switch (role) {
        case Qt::DisplayRole:
            // Two lines when the device has a name: "UW " and the label over the name. Otherwise
            // "UW " and the label alone.
            return c.name.isEmpty() ? QStringLiteral("UW ") + c.label
                                    : QStringLiteral("UW %1\n%2").arg(c.label, c.name);
        case Qt::ToolTipRole:
            return HintsShown() ? QVariant(ColumnHint(c)) : QVariant();
        case Qt::AccessibleTextRole:
            return c.Head();
        case Qt::AccessibleDescriptionRole:
            return ColumnHint(c);
        }
        return {};
    }
    if (section < 0 || section >= rowCount()) {
        return {};
    }
    const int row = MatrixRowOf(section);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Condition rows are headed by their titles, matrix rows by their own heads. Only matrix
        // rows have a hint.
        return row < 0 ? ConditionTitle(section) : matrix_.rows[size_t(row)].Head();
    case Qt::ToolTipRole:
        return row >= 0 && HintsShown() ? QVariant(matrix_.rows[size_t(row)].Hint()) : QVariant();
    case Qt::AccessibleDescriptionRole:
        return row < 0 ? QVariant() : QVariant(matrix_.rows[size_t(row)].Hint());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

CauseEffectWindow::CauseEffectWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session) {
    setWindowTitle(QStringLiteral("Sterowania"));
    resize(760, 480);
    model_ = new CauseEffectModel(session_, this);

    auto* column = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("Podsumowanie"));
    summary_->setWordWrap(true);
    column->addWidget(summary_);

    grid_ = new QTableView(this);
    grid_->setAccessibleName(QStringLiteral("Sterowania"));
    grid_->setAccessibleDescription(QStringLiteral(
        "Kolumny: urządzenia wykonawcze w systemie; wiersze: strefy i adresy, które nimi "
        "sterują. Enter: wiersz urządzenia w oknie Urządzenia wykonawcze"));
    grid_->setModel(model_);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(true);
    grid_->setTabKeyNavigation(false);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Row height is the font plus 6 pixels. Refresh later fits the condition rows to their wrapped
    // text.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->installEventFilter(this);
    // One cell at a time: the corner's "select all" has nothing to do; it only says what
    // the heads are.
    grid_->setCornerButtonEnabled(false);
    // The first button found among the grid's children is taken as the corner button, and it is
    // given only a name for screen readers.
    if (auto* corner = grid_->findChild<QAbstractButton*>()) {
        corner->setAccessibleName(QStringLiteral("Wiersze: strefy i adresy; kolumny: urządzenia"));
    }
    column->addWidget(grid_, 1);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The double-clicked cell is made current first, because ShowCurrentDevice reads the
        // current index.
        grid_->setCurrentIndex(index);
        ShowCurrentDevice();
    });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int section) {
                // A header double click uses the column's top row. That is a condition row with no
                // link, so showDevice gets field -1.
                if (model_->rowCount() > 0) {
                    grid_->setCurrentIndex(model_->index(0, section));
                    ShowCurrentDevice();
                }
            });

    auto* buttons = new QHBoxLayout;
    auto* show = new QPushButton(QStringLiteral("Pokaż urządzenie"), this);
    show->setToolTip(
        QStringLiteral("Wiersz urządzenia z bieżącej kolumny w oknie Urządzenia wykonawcze "
                       "(Enter, dwukrotne kliknięcie)"));
    connect(show, &QPushButton::clicked, this, &CauseEffectWindow::ShowCurrentDevice);
    auto* close = new QPushButton(QStringLiteral("Zamknij"), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    buttons->addStretch(1);
    buttons->addWidget(show);
    buttons->addWidget(close);
    column->addLayout(buttons);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // Every stored edit, undo, load and transfer touches the tables; one rebuild after a
    // burst of them.
    refresh_ = new QTimer(this);
    refresh_->setSingleShot(true);
    // Single shot with interval 0: every Changed signal in a burst restarts the same timer, so
    // Refresh runs once after control returns to the event loop.
    refresh_->setInterval(0);
    connect(refresh_, &QTimer::timeout, this, &CauseEffectWindow::Refresh);
    for (TableId table : {TableId::Tabela, TableId::Strefy, TableId::MUW}) {
        connect(&session_.project.Table(table), &TableStore::Changed, refresh_,
                qOverload<>(&QTimer::start));
    }
    // Filled once now, so the grid and summary are ready before any change.
    Refresh();
}

bool CauseEffectWindow::ShowCurrentDevice() {
    const QModelIndex current = grid_->currentIndex();
    // With no current cell or no callback set, nothing is asked and false is returned.
    if (!current.isValid() || !showDevice) {
        return false;
    }
    const CauseEffectMatrix& m = model_->Matrix();
    const int row = CauseEffectModel::MatrixRowOf(current.row());
    int field = -1;
    if (row >= 0) {
        const MatrixLink& link = m.At(row, current.column());
        if (!link.elementSlots.empty()) {
            // The link's first element slot names the device column to focus. A condition row or a
            // link without slots leaves field at -1.
            field = kElementFields[link.elementSlots.front() - 1];
        }
    }
    showDevice(m.columns[size_t(current.column())].nr_uw, field);
    return true;
}

bool CauseEffectWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only Enter and Return on the grid are taken. Returning true keeps the view from acting on
    // them as well.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ShowCurrentDevice();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CauseEffectWindow::Refresh() {
    // The current cell by what it shows, not by its place: rows and columns come and go.
    const QModelIndex current = grid_->currentIndex();
    const bool hadCurrent = current.isValid();
    int device = 0;
    int conditionRow = -1; // a condition row's number, else the matrix row's zone and number
    // Zone and number of the current matrix row. They stay {false, -1} when the current cell is
    // not in one.
    std::pair<bool, int> element{false, -1};
    if (hadCurrent) {
        const CauseEffectMatrix& before = model_->Matrix();
        // Read from the matrix before Rebuild replaces it.
        device = before.columns[size_t(current.column())].nr_uw;
        const int row = CauseEffectModel::MatrixRowOf(current.row());
        if (row < 0) {
            conditionRow = current.row();
        } else {
            element = {before.rows[size_t(row)].zone, before.rows[size_t(row)].number};
        }
    }
    model_->Rebuild();
    const CauseEffectMatrix& m = model_->Matrix();

    if (m.columns.empty()) {
        summary_->setText(QStringLiteral("Żadne urządzenie wykonawcze nie jest w systemie."));
    } else {
        summary_->setText(QStringLiteral("Urządzenia wykonawcze w systemie: %1; strefy i adresy, "
                                         "które nimi sterują: %2. %3 Enter lub dwukrotne "
                                         "kliknięcie: wiersz urządzenia w oknie „Urządzenia "
                                         "wykonawcze”.")
                              .arg(m.columns.size())
                              .arg(m.rows.size())
                              .arg(DriveLegend()));
    }
    // Each column fits its contents and is then held between 70 and 150 pixels, so a long head
    // neither shrinks a column below 70 nor widens it past 150.
    for (int c = 0; c < model_->columnCount(); ++c) {
        grid_->resizeColumnToContents(c);
        grid_->setColumnWidth(c, std::clamp(grid_->columnWidth(c), 70, 150));
    }
    // Only the condition rows are fitted to their wrapped texts. Matrix rows keep the default
    // height.
    for (int r = 0; r < CauseEffectModel::kConditionRows && r < model_->rowCount(); ++r) {
        grid_->resizeRowToContents(r);
    }
    // An empty grid has no cell to make current.
    if (model_->rowCount() == 0) {
        return;
    }
    int column = 0;
    // The column whose device was current, found by its number. Column 0 when no column has that
    // number.
    for (int c = 0; c < int(m.columns.size()); ++c) {
        if (m.columns[size_t(c)].nr_uw == device) {
            column = c;
        }
    }
    // A condition row keeps its number. A matrix row is found again by zone and number wherever it
    // now sits, and otherwise the current cell falls back to row 0.
    int row = conditionRow >= 0 ? conditionRow : 0;
    for (int r = 0; r < int(m.rows.size()); ++r) {
        if (m.rows[size_t(r)].zone == element.first && m.rows[size_t(r)].number == element.second) {
            row = r + CauseEffectModel::kConditionRows;
        }
    }
    grid_->setCurrentIndex(model_->index(row, column));
}

void CauseEffectWindow::showEvent(QShowEvent* event) {
    // Fitted on the first show only, so a size set later by hand is kept.
    if (!fitted_) {
        fitted_ = true;
        FitToMatrix();
    }
    QWidget::showEvent(event);
}

void CauseEffectWindow::FitToMatrix() {
    // Every device's column in sight where the screen allows: the engineer reads a row
    // across all of them.
    int gridWidth = grid_->verticalHeader()->sizeHint().width() + 2 * grid_->frameWidth() +
                    grid_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < model_->columnCount(); ++c) {
        gridWidth += grid_->columnWidth(c);
    }
    int gridHeight = grid_->horizontalHeader()->sizeHint().height() + 2 * grid_->frameWidth() +
                     grid_->horizontalScrollBar()->sizeHint().height();
    for (int r = 0; r < model_->rowCount(); ++r) {
        gridHeight += grid_->rowHeight(r);
    }
    // The window's size beyond the grid: the summary, the buttons and the margins.
    const QSize around = size() - grid_->size();
    const QScreen* screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // E.g. 10 columns of 100 pixels, a 120-pixel row header, frames of 2 and a 16-pixel scroll bar
    // make 1140. With 20 pixels around, that gives 1160, which fits between 760 and 1728 on a
    // 1920-pixel screen.
    resize(std::clamp(gridWidth + around.width(), 760, area.width() * 9 / 10),
           std::clamp(gridHeight + around.height(), 360, area.height() * 8 / 10));
}
