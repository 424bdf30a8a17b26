/*
 * Supplies the editing and painting of the table grids. PickListEditor is a non-editable combo box
 * of code entries. NameValidator filters and cuts names as they are typed or pasted and reports
 * what it removed. CellColoursOf picks a cell's background and text colour from its state and
 * selection. GridDelegate ties these together: it paints each cell with those colours, a finding's
 * tint, frame and corner, and its text or check box. It also toggles check boxes itself, creates
 * the editor by the column's kind, loads it from the model, and writes back only a value that
 * differs from the cell's.
 */
#include "celleditors.h"

#include "delaytext.h"
#include "findingcolours.h"
#include "keyfilter.h"
#include "namerule.h"
#include "tablemodel.h"
#include "tablestore.h"
#include "tdedit.h"
#include "timetext.h"
#include "typedpicklist.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

// ---- pick list ----------------------------------------------------------------------

PickListEditor::PickListEditor(const std::vector<CodeEntry>& entries, QWidget* parent)
    : QComboBox(parent) {
    // Not editable: only an entry of the list can be chosen.
    setEditable(false);
    // A list of 11 rows below the cell, whatever the style would do with a long list.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setMaxVisibleItems(11);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    for (const CodeEntry& entry : entries) {
        addItem(entry.text, entry.code);
    }
    // The list drops down wide enough for its longest entry, however narrow the column.
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + 24);
}

void PickListEditor::SetCode(std::optional<int> code) {
    // No code, or a code with no entry, leaves the box at -1, showing nothing, because findData
    // gives -1 for a missing code.
    setCurrentIndex(code ? findData(*code) : -1);
}

std::optional<int> PickListEditor::Code() const {
    // Nothing chosen gives no code, which setModelData takes as leaving the cell alone.
    if (currentIndex() < 0) {
        return std::nullopt;
    }
    return currentData().toInt();
}

// ---- names --------------------------------------------------------------------------

NameValidator::NameValidator(int maxLength, std::function<void(const QString&)> report,
                             QObject* parent)
    : QValidator(parent), maxLength_(maxLength), report_(std::move(report)) {}

// Keeps each character as FilterTypedChar returns it, when it returns one that is not a control
// character. Each rejected printable character is listed once, and control characters vanish
// unlisted. The kept text is then cut to maxLength, where 0 means no limit: with maxLength 5,
// "abcdefg" keeps "abcde" and reports "fg" as cut.
QString NameValidator::Keep(const QString& input, int maxLength, QString* message) {
    QString kept;
    QString dropped;
    for (QChar c : input) {
        if (const auto k = FilterTypedChar(c); k && k->unicode() >= 0x20) {
            kept.append(*k);
        } else if (c.unicode() >= 0x20 && !dropped.contains(c)) {
            dropped.append(c);
        }
    }
    QString cut;
    if (maxLength > 0 && kept.size() > maxLength) {
        cut = kept.mid(maxLength);
        kept.truncate(maxLength);
    }
    // A null message skips building the report. fixup and the cursor count in validate need only
    // the kept text.
    if (message) {
        QStringList parts;
        if (!dropped.isEmpty()) {
            QStringList letters;
            for (QChar c : dropped) {
                letters << QString(c);
            }
            parts << QStringLiteral("Pominięto znaki, których nazwa nie może zawierać: %1")
                         .arg(letters.join(QLatin1Char(' ')));
        }
        if (!cut.isEmpty()) {
            parts << QStringLiteral("Nazwa może mieć najwyżej %1 znaków; obcięto: „%2”")
                         .arg(maxLength)
                         .arg(cut);
        }
        *message = parts.join(QLatin1Char('\n'));
    }
    return kept;
}

QValidator::State NameValidator::validate(QString& input, int& pos) const {
    QString message;
    const QString kept = Keep(input, maxLength_, &message);
    if (kept != input) {
        // The cursor moves to the length of what is kept from the text before it, counted with no
        // length limit and bounded by the new text. If two characters before the cursor are
        // dropped, it moves back two.
        pos = std::min(int(Keep(input.left(pos), 0).size()), int(kept.size()));
        input = kept;
    }
    if (!message.isEmpty() && report_) {
        report_(message);
    }
    // Always Acceptable: the input has already been rewritten to a text that passes.
    return Acceptable;
}

void NameValidator::fixup(QString& input) const {
    // Same filtering and cut, without a report.
    input = Keep(input, maxLength_);
}

// ---- delegate -----------------------------------------------------------------------

CellColours CellColoursOf(CellState state, bool selected, bool focused, const TablePalette& colours,
                          const QPalette& grid) {
    // The highlight starts as the selection.
    CellColours c{grid.color(QPalette::Base), grid.color(QPalette::Text), selected};
    if (focused && !selected) {
        c.highlighted = false;
    }
    // Order matters: greyed first, then the selection's highlight over it, then On, Off or Differs
    // over both. A selected On cell thus keeps the highlighted text colour on the valueOn
    // background, while Differs also returns the text to the normal colour.
    if (state == CellState::Greyed) {
        c.background = colours.greyed;
    }
    if (c.highlighted) {
        c.background = colours.highlighted;
        c.text = grid.color(QPalette::HighlightedText);
    }
    switch (state) {
    case CellState::On:
        c.background = colours.valueOn;
        break;
    case CellState::Off:
        c.background = colours.valueOff;
        break;
    case CellState::Differs:
        c.background = colours.differs;
        c.text = grid.color(QPalette::Text);
        break;
    case CellState::Normal:
    case CellState::Greyed:
        break;
    }
    return c;
}

GridDelegate::GridDelegate(std::function<const TablePalette&()> palette, bool filterTypedCharacters,
                           QObject* parent)
    : QStyledItemDelegate(parent), palette_(std::move(palette)),
      filterTypedCharacters_(filterTypedCharacters) {}

bool GridDelegate::IsCheckBox(const QModelIndex& index) const {
    // Only a TableModel's columns have a kind. Any other model shows no check boxes here.
    const auto* model = qobject_cast<const TableModel*>(index.model());
    return model && model->Column(index.column()).kind == ColumnKind::CheckBox;
}

QRect GridDelegate::CheckBoxRect(const QStyleOptionViewItem& option) {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget);
    QRect box(0, 0, w, h);
    // The box is the style's indicator size centred in the cell. paint and editorEvent use the
    // same rect, so clicks hit what is drawn.
    box.moveCenter(option.rect.center());
    return box;
}

const QStaticText& GridDelegate::TextOf(const QString& text, const QFont& font) const {
    // The cache of laid-out texts is dropped when the font changes, since layouts depend on it,
    // and when it passes 4000 texts, bounding its size.
    if (font != textFont_ || texts_.size() > 4000) {
        texts_.clear();
        textFont_ = font;
    }
    auto it = texts_.find(text);
    if (it == texts_.end()) {
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.prepare(QTransform(), font);
        it = texts_.insert(text, laid);
    }
    return *it;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = option.state & QStyle::State_HasFocus;
    const CellColours colours =
        CellColoursOf(CellState(index.data(TableModel::CellStateRole).toInt()), selected, focused,
                      palette_(), option.palette);
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    // A finding of the plan's check about the cell marks its corner; an error or a warning
    // also tints it and frames it. A note stays in the corner, so that a grid of items
    // still waiting for their names is readable.
    const QVariant finding = index.data(TableModel::FindingRole);
    const auto severity =
        finding.isValid() ? std::optional(Severity(finding.toInt())) : std::nullopt;
    // A note marks the corner only. An error or a warning also tints the background and frames the
    // cell.
    const bool strong = severity && *severity != Severity::Note;
    painter->fillRect(option.rect,
                      strong ? FindingTint(colours.background, *severity) : colours.background);

    if (IsCheckBox(index)) {
        QStyleOptionViewItem box = option;
        box.rect = CheckBoxRect(option);
        // The check box is drawn without the cell's focus and selection, and its state comes from
        // the check role alone.
        box.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
        box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                           : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);
    } else if (const QString text = index.data(Qt::DisplayRole).toString(); !text.isEmpty()) {
        const QStaticText& laid = TextOf(text, option.font);
        const QRect area = option.rect.adjusted(3, 0, -3, 0);
        const QSizeF size = laid.size();
        const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        // Text goes left by default. Right or centred alignment places it within the area 3 pixels
        // in from each side. E.g. an 80-pixel cell has a 74-pixel area, so a 34-pixel text centred
        // starts 20 pixels in.
        qreal x = area.left();
        if (alignment & Qt::AlignRight) {
            x = area.right() + 1 - size.width();
        } else if (alignment & Qt::AlignHCenter) {
            x = area.left() + (area.width() - size.width()) / 2;
        }
        const qreal y = area.top() + (area.height() - size.height()) / 2;
        // Text wider than the area is drawn from the area's left edge, because x is clamped below,
        // and is clipped to the cell so it cannot spill into the next one.
        const bool clip = size.width() > area.width();
        if (clip) {
            painter->save();
            painter->setClipRect(option.rect, Qt::IntersectClip);
        }
        painter->setPen(colours.text);
        painter->setFont(option.font);
        painter->drawStaticText(QPointF(std::max(x, qreal(area.left())), y), laid);
        if (clip) {
            painter->restore();
        }
    }
    if (severity) {
        painter->save();
        const QColor colour = FindingColour(*severity);
        if (strong) {
            painter->setPen(QPen(colour, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
        }
        constexpr int kCorner = 7;
        const QRect r = option.rect;
        // A right triangle of 8 pixels per side in the cell's top right corner.
        const QPoint corner[] = {QPoint(r.right() - kCorner, r.top()),
                                 QPoint(r.right() + 1, r.top()),
                                 QPoint(r.right() + 1, r.top() + kCorner + 1)};
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawPolygon(corner, 3);
        painter->restore();
    }
    // The focus frame is drawn last, over the tint and the corner.
    if (focused) {
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(option);
        frame.rect = option.rect;
        frame.backgroundColor = colours.background;
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, option.widget);
    }
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!IsCheckBox(index)) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    const Qt::ItemFlags flags = model->flags(index);
    // A check box that is not checkable or is disabled takes no events here.
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled)) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only the left button inside the box counts, so a click elsewhere in the cell does not
        // toggle.
        if (mouse->button() != Qt::LeftButton ||
            !CheckBoxRect(option).contains(mouse->position().toPoint())) {
            return false;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            return true; // the first click of the pair toggled already
        }
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select) {
            return false;
        }
        break;
    }
    default:
        return false;
    }
    // Toggles by writing the opposite state. setData's result tells the view whether the event was
    // used.
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const auto* model = qobject_cast<const TableModel*>(index.model());
    QWidget* editor = nullptr;
    if (model) {
        const GridColumn& c = model->Column(index.column());
        switch (c.kind) {
        case ColumnKind::Text: {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            // The schema's length limit for the field this column shows.
            const int length = model->Store().Schema().fields[size_t(c.field)].maxLength;
            if (filterTypedCharacters_) {
                // The validator cuts after filtering (a length limit on the edit would cut
                // a paste first) and tells in the cell's hint what it left out.
                edit->setValidator(new NameValidator(
                    length,
                    [edit](const QString& message) {
                        edit->setToolTip(message);
                        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), message,
                                           edit);
                    },
                    edit));
                WatchNameEditor(edit, length);
            } else {
                // Without filtering, the edit's own limit cuts the text.
                edit->setMaxLength(length);
            }
            editor = edit;
            break;
        }
        case ColumnKind::PickList:
            // The entries are the codes of this table and field.
            editor = new PickListEditor(Codes(model->Table(), c.field), parent);
            break;
        case ColumnKind::Delay: {
            auto* edit = new TdEdit(parent);
            edit->setFrame(false);
            editor = edit;
            break;
        }
        case ColumnKind::TypedList: {
            auto* list = new TypedPickList(model->Table(), c.field, parent);
            // The list filters typed keys the same way the delegate does.
            list->SetKeyFilter(filterTypedCharacters_);
            list->setAccessibleName(c.title);
            editor = list;
            break;
        }
        case ColumnKind::ReadOnly:
        case ColumnKind::CheckBox:
            break;
        }
    }
    // Read-only and check-box columns, and models that are not TableModels, fall back to the
    // default editor.
    if (!editor) {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    // A screen reader would otherwise read out only the value: the editor is named after
    // its column's title.
    if (editor && editor->accessibleName().isEmpty()) {
        editor->setAccessibleName(
            index.model()->headerData(index.column(), Qt::Horizontal).toString());
    }
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const auto* model = qobject_cast<const TableModel*>(index.model());
    if (auto* delay = qobject_cast<TdEdit*>(editor); delay && model) {
        // "mm:ss", as the grid shows it.
        const int field = model->FieldOf(index.column());
        // The stored text is parsed to milliseconds. An unparsable or empty value leaves the edit
        // empty.
        const auto msecs = TimeText::Parse(model->StoredText(index.row(), field));
        delay->setText(msecs ? DelayText::Format(*msecs) : QString());
        delay->selectAll();
    } else if (auto* list = qobject_cast<TypedPickList*>(editor)) {
        // The stored bytes are read as Latin-1.
        list->SetStored(QString::fromLatin1(index.data(TableModel::StoredTextRole).toByteArray()));
    } else if (auto* pick = qobject_cast<PickListEditor*>(editor)) {
        const QVariant code = index.data(Qt::EditRole);
        // An invalid edit value leaves the pick list at no entry.
        pick->SetCode(code.isValid() ? std::optional<int>(code.toInt()) : std::nullopt);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(index.data(Qt::EditRole).toString());
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    auto* table = qobject_cast<TableModel*>(model);
    if (!table) {
        return;
    }
    const int field = table->FieldOf(index.column());
    // Only a value that changes the cell reaches the table.
    if (auto* delay = qobject_cast<TdEdit*>(editor)) {
        const int msecs = DelayText::FromEditorText(delay->displayText());
        // Compared in milliseconds against the stored text, so retyping the same time writes
        // nothing. An unparsable stored text counts as different.
        if (TimeText::Parse(table->StoredText(index.row(), field)) != msecs) {
            table->setData(index, msecs, Qt::EditRole);
        }
    } else if (auto* list = qobject_cast<TypedPickList*>(editor)) {
        // Only an entry of the list; anything else leaves the cell as it was.
        const auto code = list->Code();
        // Compared with the stored integer rather than the shown text.
        if (code && table->IntegerValue(index.row(), field) != *code) {
            table->setData(index, *code, Qt::EditRole);
        }
    } else if (auto* pick = qobject_cast<PickListEditor*>(editor)) {
        // Only a code of the list.
        const auto code = pick->Code();
        if (code && index.data(Qt::EditRole) != QVariant(*code)) {
            table->setData(index, *code, Qt::EditRole);
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // A text equal to the cell's edit value causes no setData.
        if (edit->text() != index.data(Qt::EditRole).toString()) {
            table->setData(index, edit->text(), Qt::EditRole);
        }
    }
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    // A drop-down list is never narrower than it needs to show its arrow and some text.
    if (qobject_cast<QComboBox*>(editor)) {
        QRect r = editor->geometry();
        r.setWidth(std::max(r.width(), editor->minimumSizeHint().width()));
        editor->setGeometry(r);
    }
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
    // With filtering on, a key press that DeliverFilteredKey handles is consumed here. Everything
    // else goes to the default handling of Tab, Enter and Escape.
    if (event->type() == QEvent::KeyPress && filterTypedCharacters_ &&
        DeliverFilteredKey(object, *static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
