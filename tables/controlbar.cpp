/*
 * A bar of three groups: filter radio buttons, then "get" and "send" groups that each hold an
 * "all" and a "selected" button. Build() creates every child at a fixed design offset inside its
 * group and records that offset as the "designOffset" property. LayOut(), run on each resize and
 * when the transfer groups are shown or hidden, asks ControlBarLayout for the groups' rectangles
 * and shifts, then moves each child to its offset plus its group's shift. Until Build() has run,
 * LayOut(), ShowFilterChoice() and SetHintsShown() do nothing. The radios report a chosen filter
 * through FilterChosen, and the transfer buttons through their own signals.
 */
#include "controlbar.h"

#include "controlbarlayout.h"

#include <QButtonGroup>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace {

// Design offsets of the get and send groups' buttons.
constexpr int kButtonAllOffset = 40;
// A child's width runs to the next offset, so the "all" button is 97 - 40 = 57 pixels wide unless
// its caption needs more.
constexpr int kButtonSelectedOffset = 97;

// Moves a group's children to their design offsets plus a shift.
void PlaceChildren(QFrame* group, int shift) {
    // Only children with a "designOffset" are moved; for example, with a shift of 10 the "all"
    // button goes to x = 50.
    for (QObject* child : group->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w->property("designOffset").isValid()) {
            w->move(shift + w->property("designOffset").toInt(), 0);
        }
    }
}

} // namespace

ControlBar::ControlBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ControlBar1"));
    // This height holds until LayOut() applies the height that ControlBarLayout gives.
    setFixedHeight(26);
}

QFrame* ControlBar::MakeTransferGroup(const QString& caption, QToolButton** all,
                                      QToolButton** selected, const QString& allHint,
                                      const QString& selectedHint) {
    auto* group = new QFrame(this);
    group->setAccessibleName(caption);
    auto* label = new QLabel(caption, group);
    // The label spans the gap up to the first button, or more if its caption is wider.
    label->setGeometry(0, 0, std::max(kButtonAllOffset, label->sizeHint().width()), kGroupHeight);
    label->setProperty("designOffset", 0);
    auto makeButton = [&](const QString& text, int offset, int width, const QString& hint) {
        auto* button = new QToolButton(group);
        button->setText(text);
        button->setFocusPolicy(Qt::TabFocus);
        // Never narrower than its caption needs, whatever the font.
        button->setGeometry(offset, 0, std::max(width, button->sizeHint().width()), kGroupHeight);
        button->setProperty("designOffset", offset);
        button->setProperty("hint", hint);
        button->setAccessibleName(text);
        button->setAccessibleDescription(hint);
        button->setMouseTracking(true);
        button->installEventFilter(this);
        return button;
    };
    *all = makeButton(QStringLiteral("wszystko"), kButtonAllOffset,
                      kButtonSelectedOffset - kButtonAllOffset, allHint);
    *selected = makeButton(QStringLiteral("zaznaczone"), kButtonSelectedOffset,
                           kGroupMinimumWidth - kButtonSelectedOffset, selectedHint);
    return group;
}

// Builds the children once from the design, which is kept for the later layouts.
void ControlBar::Build(const Design& design) {
    design_ = design;
    // The bar's children stand at fixed pixel offsets: a small, slightly narrow font lets
    // their captions fit between them.
    QFont barFont = font();
    // Never larger than 8 points; a smaller font is kept as it is.
    barFont.setPointSizeF(std::min(barFont.pointSizeF(), 8.0));
    barFont.setStretch(QFont::SemiCondensed);
    setFont(barFont);

    filterGroup_ = new QFrame(this);
    filterGroup_->setAccessibleName(QStringLiteral("Pokaż:"));
    auto* showLabel = new QLabel(QStringLiteral("Pokaż:"), filterGroup_);
    // When the design gives no offsets, a fixed label width is used instead.
    const int firstOffset = design_.filterOffsets.empty() ? 39 : design_.filterOffsets[0];
    showLabel->setGeometry(0, 0, std::max(firstOffset, showLabel->sizeHint().width()),
                           kGroupHeight);
    showLabel->setProperty("designOffset", 0);
    filterButtons_ = new QButtonGroup(this);
    for (int i = 0; i < design_.filterCaptions.size(); ++i) {
        auto* radio = new QRadioButton(design_.filterCaptions[i], filterGroup_);
        // Each caption needs an offset at the same index; the last radio runs to
        // filterMinimumWidth. For example, offsets {39, 90} and a minimum width of 150 give widths
        // of 51 and 60.
        const int offset = design_.filterOffsets[size_t(i)];
        const int next = size_t(i + 1) < design_.filterOffsets.size()
                             ? design_.filterOffsets[size_t(i + 1)]
                             : design_.filterMinimumWidth;
        radio->setGeometry(offset, 0, std::max(next - offset, radio->sizeHint().width()),
                           kGroupHeight);
        radio->setProperty("designOffset", offset);
        radio->setAccessibleName(design_.filterCaptions[i]);
        filterButtons_->addButton(radio, i);
        filterRadios_.push_back(radio);
    }
    // A filter applies when its radio becomes checked, however that happens: a click, a
    // key, or a screen reader's toggle, which checks the button without a click.
    connect(filterButtons_, &QButtonGroup::idToggled, this, [this](int choice, bool checked) {
        // Unchecking is ignored, and so is checking done by ShowFilterChoice().
        if (!checked || showingChoice_) {
            return;
        }
        // Marks this choice as just reported, so the click that checked the radio does not report
        // it a second time. The zero-delay timer clears the mark once control returns to the event
        // loop, so a later click on the same radio still reports.
        justChosen_ = choice;
        QTimer::singleShot(0, this, [this] { justChosen_ = -1; });
        emit FilterChosen(choice);
    });
    // A click on the radio already checked applies its filter again, as it always has.
    connect(filterButtons_, &QButtonGroup::idClicked, this, [this](int choice) {
        // When a click checks a radio, its toggle comes first and marks the choice, so only a
        // click on a radio that was already checked reports here; the mark is cleared either way.
        if (std::exchange(justChosen_, -1) != choice) {
            emit FilterChosen(choice);
        }
    });

    getGroup_ = MakeTransferGroup(QStringLiteral("Pobierz:"), &getAllButton_, &getSelectedButton_,
                                  design_.getAllHint, design_.getSelectedHint);
    sendGroup_ = MakeTransferGroup(QStringLiteral("Wyślij:"), &sendAllButton_, &sendSelectedButton_,
                                   design_.sendAllHint, design_.sendSelectedHint);
    connect(sendAllButton_, &QToolButton::clicked, this, &ControlBar::SendAllClicked);
    connect(sendSelectedButton_, &QToolButton::clicked, this, &ControlBar::SendSelectedClicked);
    connect(getAllButton_, &QToolButton::clicked, this, &ControlBar::GetAllClicked);
    connect(getSelectedButton_, &QToolButton::clicked, this, &ControlBar::GetSelectedClicked);
}

QRadioButton* ControlBar::FilterRadio(int choice) const {
    return choice >= 0 && choice < int(filterRadios_.size()) ? filterRadios_[size_t(choice)]
                                                             : nullptr;
}

void ControlBar::ShowFilterChoice(int choice) {
    if (!filterButtons_) {
        return;
    }
    // Suppresses reporting of the toggles caused here, and restores the flag on every return.
    const QScopedValueRollback<bool> showing(showingChoice_, true);
    if (QAbstractButton* radio = filterButtons_->button(choice)) {
        radio->setChecked(true);
    } else {
        // A project file that selected no option: none is shown selected.
        filterButtons_->setExclusive(false);
        for (QRadioButton* r : filterRadios_) {
            r->setChecked(false);
        }
        filterButtons_->setExclusive(true);
    }
}

void ControlBar::SetHintsShown(bool on) {
    hintsShown_ = on;
    // Before Build() these pointers are null and are skipped, so the hints set here apply only to
    // buttons that already exist.
    for (QToolButton* b :
         {sendAllButton_, sendSelectedButton_, getAllButton_, getSelectedButton_}) {
        if (b) {
            b->setToolTip(on ? b->property("hint").toString() : QString());
        }
    }
}

void ControlBar::SetTransfersShown(bool on) {
    transfersShown_ = on;
    if (getGroup_) {
        getGroup_->setVisible(on);
        sendGroup_->setVisible(on);
    }
    LayOut();
}

void ControlBar::LayOut() {
    if (!filterGroup_) {
        return;
    }
    const ControlBarGeometry g =
        ControlBarLayout(width(), design_.filterMinimumWidth, transfersShown_);
    // The fixed height is set again only when the height or the minimum height differs from the
    // computed one.
    if (height() != g.height || minimumHeight() != g.height) {
        setFixedHeight(g.height);
    }
    filterGroup_->setGeometry(g.filter);
    PlaceChildren(filterGroup_, g.filterShift);
    // Hidden transfer groups keep their last geometry.
    if (transfersShown_) {
        getGroup_->setGeometry(g.get);
        PlaceChildren(getGroup_, g.getShift);
        sendGroup_->setGeometry(g.send);
        PlaceChildren(sendGroup_, g.sendShift);
    }
}

void ControlBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

bool ControlBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        // The transfer buttons show their hints at once, at the mouse.
        auto* button = qobject_cast<QToolButton*>(watched);
        // The tooltip is shown right away at the cursor, on entry and on every move, without
        // waiting for the usual tooltip delay; this happens only while hints are on and only for
        // buttons that carry a hint.
        if (button && hintsShown_ && button->property("hint").isValid()) {
            QToolTip::showText(QCursor::pos(), button->property("hint").toString(), button);
        }
    }
    return QWidget::eventFilter(watched, event);
}
