#pragma once

#include "causeeffect.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class Session;

// The cause-and-effect matrix of the open project as a grid: a column per executive device
// in the system, first the rows of its switch-on and switch-off conditions and T_D, then a
// row per zone or address that drives one, with the mark of each link.
class CauseEffectModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    // The rows above the matrix's: the conditions of each column's device.
    enum ConditionRow { SwitchOnRow, SwitchOffRow, DelayRow };
    static constexpr int kConditionRows = 3;

    explicit CauseEffectModel(const Session& session, QObject* parent = nullptr);

    // Builds the matrix again from the project.
    void Rebuild();
    const CauseEffectMatrix& Matrix() const { return matrix_; }
    // The matrix's row of a grid row; -1 for a condition row.
    static int MatrixRowOf(int row) { return row - kConditionRows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    bool HintsShown() const;

    const Session& session_;
    CauseEffectMatrix matrix_;
};

// "Sterowania": the matrix of the open project, following every edit of the addresses,
// zones and executive devices. Enter or a double click on a column asks for that device's
// row in the executive devices window.
class CauseEffectWindow : public QWidget {
    Q_OBJECT

  public:
    explicit CauseEffectWindow(Session& session, QWidget* parent = nullptr);

    // Set by the caller: bring the device's row forward in its window, at the cell of
    // `field` (an "El z-w UW" column for a link, else -1).
    std::function<void(int nr_uw, int field)> showDevice;

    CauseEffectModel& Model() const { return *model_; }
    QTableView* Grid() const { return grid_; }
    QLabel* Summary() const { return summary_; }

    // Asks for the device of the grid's current column; false when there is none.
    bool ShowCurrentDevice();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // Rebuilds the matrix, keeping the current cell on the same device and row.
    void Refresh();
    // As wide and tall as the matrix needs, within most of the screen: shown the first time.
    void FitToMatrix();

    Session& session_;
    CauseEffectModel* model_;
    QTableView* grid_;
    QLabel* summary_;
    QTimer* refresh_;
    bool fitted_ = false;
};
