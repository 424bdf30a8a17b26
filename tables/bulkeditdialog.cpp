/*
 * Builds a bulk edit dialog from a list of choices. Each choice gets a labelled combo box, filled
 * with the codes of that choice's grid column for the window's table, and the dialog has an OK and
 * a cancel button. Every box starts at "pomiń". ChosenIndex reads a box by its current index, or
 * by the text it shows when typing is on. Values turns every box with an entry into a field and
 * code pair, which OK hands to ApplyBulkEdit before accepting. The event filter and the
 * editingFinished handler keep what each box shows equal to what OK will apply.
 */
#include "bulkeditdialog.h"

#include "codes.h"
#include "tablewindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The text of an unchosen box: the placeholder of a list-only box, the edit text of a typing one.
// Unless an entry bears the same text, ChosenIndex finds no entry for it, so it applies nothing.
const QString kSkip = QStringLiteral("pomiń");

QPushButton* MakeButton(const QString& caption, const QColor& textColour, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, textColour);
    button->setPalette(palette);
    return button;
}

} // namespace

BulkEditDialog::BulkEditDialog(TableWindow& window, const QString& caption,
                               const std::vector<Choice>& choices, bool typing)
    : QDialog(&window,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      window_(window), typing_(typing) {
    setWindowTitle(caption);
    setModal(true);
    auto* row = new QHBoxLayout(this);
    const TableId table = window.Table();
    for (const Choice& choice : choices) {
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(choice.label, this);
        auto* combo = new QComboBox(this);
        combo->setObjectName(choice.objectName);
        combo->setAccessibleName(choice.label);
        label->setBuddy(combo);
        // The choice names a grid column. The list and the field it edits both come from the field
        // that column shows, and that field is kept with the box in fields_ for Values.
        const int field = window.Model()->FieldOf(choice.column);
        for (const CodeEntry& entry : Codes(table, field)) {
            combo->addItem(entry.text, entry.code);
        }
        // 11 rows below the box, whatever the style would do with a long list.
        combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        combo->setMaxVisibleItems(11);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Wide enough for "pomiń" as well as for the longest entry.
        combo->setMinimumContentsLength(int(kSkip.size()) + 1);
        if (typing) {
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            // Index -1 with no entry chosen, then "pomiń" as the edit text: the box starts by
            // leaving its field alone.
            combo->setCurrentIndex(-1);
            combo->setEditText(kSkip);
            // Typing replaces "pomiń" rather than adding to it.
            combo->lineEdit()->selectAll();
            // What the box shows is what "OK" does: a text that names no entry is "pomiń".
            connect(combo->lineEdit(), &QLineEdit::editingFinished, combo, [this, combo] {
                const int index = ChosenIndex(combo);
                if (index < 0) {
                    combo->setCurrentIndex(-1);
                    combo->setEditText(kSkip);
                } else if (combo->currentIndex() != index) {
                    // A text that matches an entry apart from letter case is set to that entry, so
                    // the index and the text agree.
                    combo->setCurrentIndex(index);
                }
            });
        } else {
            combo->setPlaceholderText(kSkip);
            combo->setCurrentIndex(-1);
            // Installed on the box and on its popup's view, so printable keys are dropped whether
            // the list is closed or open.
            combo->installEventFilter(this);
            combo->view()->installEventFilter(this);
        }
        column->addWidget(label);
        column->addWidget(combo);
        column->addStretch();
        row->addLayout(column);
        fields_.push_back({combo, field});
    }
    auto* buttons = new QVBoxLayout;
    SpeedButton1 = MakeButton(QStringLiteral("OK"), QColor(0, 128, 0), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = MakeButton(QStringLiteral("ANULUJ"), QColor(128, 0, 0), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    buttons->addStretch();
    row->addSpacing(8);
    row->addLayout(buttons);
    // SetFixedSize sizes the dialog to its layout's hint, so it cannot be resized and it grows
    // with the widest list.
    row->setSizeConstraint(QLayout::SetFixedSize);
    // Enter in a closed list confirms, Escape cancels, as in any dialog.
    SpeedButton1->setDefault(true);
    connect(SpeedButton1, &QPushButton::clicked, this, &BulkEditDialog::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &BulkEditDialog::SpeedButton2Click);
}

int BulkEditDialog::ChosenIndex(const QComboBox* combo) const {
    if (!typing_) {
        return combo->currentIndex();
    }
    // With typing on, the index is the entry whose text equals the shown text, compared without
    // regard to case (MatchFixedString). A text naming no entry gives -1.
    return combo->findText(combo->currentText(), Qt::MatchFixedString);
}

std::vector<BulkValue> BulkEditDialog::Values() const {
    std::vector<BulkValue> values;
    for (const Field& f : fields_) {
        const int index = ChosenIndex(f.combo);
        if (index >= 0) {
            // The code sits in the item's data, as the constructor added it. A box at -1 adds
            // nothing, so a dialog left all at "pomiń" gives an empty list.
            values.push_back({f.field, f.combo->itemData(index).toInt()});
        }
    }
    return values;
}

QComboBox* BulkEditDialog::Combo(const QString& objectName) const {
    return findChild<QComboBox*>(objectName);
}

void BulkEditDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the desktop, not on the table window.
    if (const QScreen* screen = window_.screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool BulkEditDialog::eventFilter(QObject* watched, QEvent* event) {
    // Characters never reach the lists; keys that move, open, close or choose do.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key with printable text is swallowed. Arrows, Enter and Escape carry no printable text
        // and pass on.
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BulkEditDialog::SpeedButton1Click() {
    window_.FillSelectionList();
    // FillSelectionList runs as its own statement before the call, so SelectedRowCount is read
    // after it.
    ApplyBulkEdit(window_.session(), window_.Table(), window_.SelectedRowCount(), Values());
    accept();
}

void BulkEditDialog::SpeedButton2Click() {
    reject();
}
