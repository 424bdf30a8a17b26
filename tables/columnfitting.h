#pragma once

#include <QObject>
#include <QStringList>

#include <vector>

class QFontMetrics;
class QTableView;

// The narrowest a column shows its title (wrapped onto at most two lines, as the titles
// are drawn) and every one of its texts in full, in pixels.
int TitleMinimumWidth(const QFontMetrics& metrics, const QString& title);
int TextMinimumWidth(const QFontMetrics& metrics, const QStringList& texts);

// The widths of a grid's columns. Each column has a base width: its design width, then
// whatever the user or the settings gave it. While fitting is on, every column gets at
// least its minimum width (its title and its widest text), and only the width left over
// is shared in proportion to the base widths so that together they fill the grid, again
// at every resize; a grid narrower than the minimums scrolls sideways. Switched off, the
// columns go back to their base widths, never narrower than their titles.
class ColumnFitting : public QObject {
    Q_OBJECT

  public:
    explicit ColumnFitting(QTableView& grid);

    // Gives the columns their design widths (0: the grid's default width).
    void SetDesignWidths(const std::vector<int>& widths);
    // The narrowest each column may be fitted to (missing: no lower bound).
    void SetMinimumWidths(const std::vector<int>& widths);
    int MinimumWidth(int column) const;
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
    std::vector<int> minimumWidths_;
};
