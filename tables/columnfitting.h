#pragma once

#include <QObject>

#include <vector>

class QTableView;

// The widths of a grid's columns. Each column has a base width: its design width, then
// whatever the user or the settings gave it. While fitting is on, the columns are scaled
// in proportion to their base widths so that together they fill the grid, again at every
// resize; switched off, they go back to their base widths, never narrower than their
// titles.
class ColumnFitting : public QObject {
    Q_OBJECT

  public:
    explicit ColumnFitting(QTableView& grid);

    // Gives the columns their design widths (0: the grid's default width).
    void SetDesignWidths(const std::vector<int>& widths);
    // A column's base width, as the settings give it; fitted again while fitting is on.
    void SetWidth(int column, int width);
    void SetFitting(bool on);
    bool Fitting() const { return fitting_; }
    // The width a column has when it is not fitted: what the settings keep of it.
    int BaseWidth(int column) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Fit();
    void SyncBaseWidths();

    QTableView& grid_;
    bool fitting_ = false;
    bool resizing_ = false;       // the fitting's own resizes are not base widths
    std::vector<int> baseWidths_; // widths the fitting scales from
};
