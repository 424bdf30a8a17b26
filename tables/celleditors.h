#pragma once

#include "codes.h"
#include "tabledescription.h"
#include "tablepalette.h"

#include <QComboBox>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QValidator>

#include <functional>
#include <optional>
#include <vector>

// A drop-down list of a coded field: shows the display texts, stores the codes, and takes
// nothing but its own entries (it cannot be typed into; a typed letter picks the next
// entry that starts with it).
class PickListEditor : public QComboBox {
    Q_OBJECT

  public:
    PickListEditor(const std::vector<CodeEntry>& entries, QWidget* parent = nullptr);

    // Shows the entry of a code; no entry is shown for a code the list does not hold.
    void SetCode(std::optional<int> code);
    // The code of the shown entry; empty while no entry is shown.
    std::optional<int> Code() const;
};

// Keeps a typed or pasted name to the characters a name may hold: lower-case letters
// become upper case, anything else outside the name's characters is left out.
class NameValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

// The colours of a cell, from its state (TableModel::CellStateRole), the selection and the
// palettes, in the order of the painting steps: grid background, the focused cell outside
// the selection, greyed cells, the highlight of a selected row, on and off values.
struct CellColours {
    QColor background;
    QColor text;
    bool highlighted = false;
};
CellColours CellColoursOf(CellState state, bool selected, bool focused, const TablePalette& colours,
                          const QPalette& grid);

// Paints the cells of a table window's grid (a TableModel) in its colours and makes the
// cell editors of its columns' kinds. Texts are clipped at the cell's edge, as in a plain
// grid. Check-box cells draw their box centred and toggle on a click on the box or the
// space key. The grid's palette gives the background; the table palette is read at
// painting, so that it may change while the grid lives.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    GridDelegate(std::function<const TablePalette&()> palette, bool filterTypedCharacters,
                 QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Where the check box of a check-box cell is drawn.
    static QRect CheckBoxRect(const QStyleOptionViewItem& option);

  protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Typed characters pass the window's key filter before the cell editor sees them.
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    bool IsCheckBox(const QModelIndex& index) const;
    const QStaticText& TextOf(const QString& text, const QFont& font) const;

    std::function<const TablePalette&()> palette_;
    bool filterTypedCharacters_;
    // Laid-out cell texts: a grid shows few distinct texts, and laying text out is most of
    // the cost of painting a cell.
    mutable QHash<QString, QStaticText> texts_;
    mutable QFont textFont_;
};
