/*
 * Builds the settings bar: four raised frames, each holding a fixed-size block whose controls sit
 * in one horizontal row. MakePanel stores each new block in the first empty slot of blocks_, so
 * the constructor picks each block by index and must build the panels in that order. Connect turns
 * button clicks into Requested signals and control edits into their own signals; showing_ mutes
 * the pickers' and radio buttons' signals while ShowSettings or ShowPanelClock fill the controls.
 * LayOutFor places the panels in four rows or two, depending on the width, and runs again on every
 * resize. paintEvent then draws one grip per row, counting the rows from the height LayOutFor set.
 */
#include "settingsbar.h"

#include "limitpicker.h"
#include "model.h"
#include "passwordedit.h"
#include "sectiontyping.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Height of the editors. Buttons are two pixels taller, and limit pickers two shorter to leave
// room for their caption above.
constexpr int kControlHeight = 21;
constexpr int kLeft = 11;     // room for the bar's grip
constexpr int kRowPitch = 36; // distance between the tops of two rows
constexpr int kGap = 24;      // between the left and the right panel of a row
// Top of the first row, used by both LayOutFor and paintEvent so that each grip lines up with its
// panel.
constexpr int kTop = 2;

// Right-aligned and vertically centred, so the caption sits against the control that follows it in
// the row.
QLabel* Caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The text is also the accessible name, and the hint is both the tooltip and the accessible
// description; the fixed height is 21 + 2 = 23.
QToolButton* PanelButton(const QString& text, const QString& hint, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(hint);
    button->setAccessibleName(text);
    button->setAccessibleDescription(hint);
    button->setAutoRaise(true);
    button->setFixedHeight(kControlHeight + 2);
    return button;
}

// A caption that names the control after it, for the eye and for screen readers.
void Name(QLabel* label, QWidget* control) {
    label->setBuddy(control);
    control->setAccessibleName(label->text());
}

// All four radio buttons share the block as parent, so without a group of its own per pair they
// would form one exclusive set. With the groups, the staff pair and the auto-change pair each keep
// their own choice.
QVBoxLayout* RadioPair(QRadioButton* upper, QRadioButton* lower, QWidget* parent) {
    auto* group = new QButtonGroup(parent);
    group->addButton(upper);
    group->addButton(lower);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(upper);
    column->addWidget(lower);
    return column;
}

} // namespace

SettingsBar::SettingsBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ControlBar2"));
    // The panels were laid out for a narrow 8-point face: take the condensed cut of the
    // system font where one is installed.
    QFont small = font();
    small.setPointSizeF(8);
    small.setStretch(QFont::Condensed);
    setFont(small);

    // Date and time to set in the panel.
    dateTimePanel_ = MakePanel();
    {
        // Slot 0 is the block MakePanel has just made, because it fills the first empty slot; the
        // indices below (1, 2, 3) follow the order of the MakePanel calls.
        QWidget* block = blocks_[0];
        // The cast holds because MakePanel gives every block a QHBoxLayout.
        auto* row = static_cast<QHBoxLayout*>(block->layout());
        QLabel* dateLabel = Caption(QStringLiteral("Data centrali:"), block);
        panelDateEdit_ = new QDateEdit(block);
        panelDateEdit_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        panelDateEdit_->setCalendarPopup(true);
        Name(dateLabel, panelDateEdit_);
        QLabel* timeLabel = Caption(QStringLiteral("Czas cent.:"), block);
        panelTimeEdit_ = new QTimeEdit(block);
        panelTimeEdit_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        Name(timeLabel, panelTimeEdit_);
        clockGetButton_ = PanelButton(QStringLiteral("pobierz"),
                                      QStringLiteral("Pobierz datę i czas z centrali"), block);
        clockSendButton_ = PanelButton(QStringLiteral("wyślij"),
                                       QStringLiteral("Wyślij datę i czas do centrali"), block);
        row->addWidget(dateLabel);
        row->addWidget(panelDateEdit_);
        row->addWidget(timeLabel);
        row->addWidget(panelTimeEdit_);
        row->addWidget(clockGetButton_);
        row->addWidget(clockSendButton_);
    }

    // The panel's three level passwords.
    passwordPanel_ = MakePanel();
    {
        QWidget* block = blocks_[1];
        auto* row = static_cast<QHBoxLayout*>(block->layout());
        row->addWidget(new QLabel(QStringLiteral("Hasła:"), block));
        // Levels 1 to 3 are stored at indices 0 to 2, the same mapping PasswordEditAt undoes with
        // field - 1.
        for (int i = 0; i < 3; ++i) {
            QLabel* label = Caption(QStringLiteral("Poziom %1:").arg(i + 1), block);
            passwordEdits_[size_t(i)] = new PasswordEdit(i + 2, block);
            Name(label, passwordEdits_[size_t(i)]);
            row->addWidget(label);
            row->addWidget(passwordEdits_[size_t(i)]);
        }
        passwordsSendButton_ = PanelButton(QStringLiteral("wyślij"),
                                           QStringLiteral("Wyślij hasła do centrali"), block);
        row->addWidget(passwordsSendButton_);
    }

    // The four alarm time limits.
    limitPanel_ = MakePanel();
    {
        QWidget* block = blocks_[2];
        auto* row = static_cast<QHBoxLayout*>(block->layout());
        row->addWidget(new QLabel(QStringLiteral("Limity:"), block));
        // names and hints run in parallel with limitCaptions_ and limitPickers_: index 0 is TAR, 3
        // is TSA.
        static const char* const names[] = {"TAR", "TP", "TS", "TSA"};
        static const char* const hints[] = {
            "TAR - czas oczekiwania centraki na ponowienie alarmu \n"
            "z czujki z kasowaniem po resecie",
            "TP - czas na potwierdzenie alarmu przez personel",
            "TS - czas na sprawdzenie przyczyny alarmu przez personel",
            "TSA - odstęp czasu pomiędy alarmami adresów, które \n"
            "nie spowodują alarmu strefie TYP 2"};
        // Seven points, one below the bar's eight, for the caption stacked above each limit
        // picker.
        QFont captionFont = font();
        captionFont.setPointSizeF(7);
        for (int i = 0; i < 4; ++i) {
            auto* column = new QVBoxLayout;
            column->setSpacing(0);
            column->setContentsMargins(0, 0, 0, 0);
            auto* caption = new QLabel(QString::fromUtf8(names[i]), block);
            caption->setFont(captionFont);
            caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            caption->setToolTip(QString::fromUtf8(hints[i]));
            limitCaptions_[size_t(i)] = caption;
            limitPickers_[size_t(i)] = new LimitPicker(block);
            limitPickers_[size_t(i)]->setFixedHeight(kControlHeight - 2);
            Name(caption, limitPickers_[size_t(i)]);
            // The caption's tooltip also becomes the picker's accessible description, so screen
            // readers get the same explanation.
            limitPickers_[size_t(i)]->setAccessibleDescription(caption->toolTip());
            column->addWidget(caption);
            column->addWidget(limitPickers_[size_t(i)]);
            row->addLayout(column);
        }
        limitsGetButton_ = PanelButton(QStringLiteral("pobierz"),
                                       QStringLiteral("Pobierz limity czasu z centrali"), block);
        limitsSendButton_ = PanelButton(QStringLiteral("wyślij"),
                                        QStringLiteral("Wyślij limity czasu do centrali"), block);
        row->addWidget(limitsGetButton_);
        row->addWidget(limitsSendButton_);
    }

    // Staff presence and its automatic change.
    staffPanel_ = MakePanel();
    {
        QWidget* block = blocks_[3];
        auto* row = static_cast<QHBoxLayout*>(block->layout());
        row->addWidget(new QLabel(QStringLiteral("Personel:"), block));
        staffAbsentRadio_ = new QRadioButton(QStringLiteral("nieob."), block);
        staffPresentRadio_ = new QRadioButton(QStringLiteral("obecny"), block);
        // Absent and "nie" are the initial choices until ShowSettings sets the real ones.
        staffAbsentRadio_->setChecked(true);
        row->addLayout(RadioPair(staffAbsentRadio_, staffPresentRadio_, block));
        QLabel* autoLabel = Caption(QStringLiteral("auto. zm.:"), block);
        row->addWidget(autoLabel);
        autoChangeOffRadio_ = new QRadioButton(QStringLiteral("nie"), block);
        autoChangeOnRadio_ = new QRadioButton(QStringLiteral("tak"), block);
        autoChangeOffRadio_->setChecked(true);
        row->addLayout(RadioPair(autoChangeOffRadio_, autoChangeOnRadio_, block));
        autoChangeTimeEdit_ = new QTimeEdit(block);
        autoChangeTimeEdit_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        Name(autoLabel, autoChangeTimeEdit_);
        row->addWidget(autoChangeTimeEdit_);
        staffGetButton_ =
            PanelButton(QStringLiteral("pobierz"),
                        QStringLiteral("Pobierz ustawienia obecności personelu z centrali"), block);
        staffSendButton_ =
            PanelButton(QStringLiteral("wyślij"),
                        QStringLiteral("Wyślij ustawienia obecności personelu do centrali"), block);
        row->addWidget(staffGetButton_);
        row->addWidget(staffSendButton_);
    }

    for (QWidget* edit : std::initializer_list<QWidget*>{panelDateEdit_, panelTimeEdit_,
                                                         passwordEdits_[0], passwordEdits_[1],
                                                         passwordEdits_[2], autoChangeTimeEdit_}) {
        edit->setFixedHeight(kControlHeight);
    }
    // Left-to-right typing applies to the date, clock-time and auto-change pickers only; the limit
    // pickers are left out.
    for (QDateTimeEdit* picker : std::initializer_list<QDateTimeEdit*>{
             panelDateEdit_, panelTimeEdit_, autoChangeTimeEdit_}) {
        TypeFromTheLeft(picker);
    }
    // These filters feed eventFilter, which reports PanelClockEntered when either clock picker
    // takes the focus.
    panelDateEdit_->installEventFilter(this);
    panelTimeEdit_->installEventFilter(this);
    // A stretch after the last control keeps each row's controls packed at the block's left.
    for (QWidget* block : blocks_) {
        static_cast<QHBoxLayout*>(block->layout())->addStretch(1);
    }
    // Lays out for the current width before any resize event arrives; this also fixes the bar's
    // height.
    LayOutFor(width());
    // Connect runs last because it needs every control to exist.
    Connect();
}

// Each block is fixed at 371 × 34 pixels. A fifth call would find no empty slot and leave its
// block out of blocks_.
QFrame* SettingsBar::MakePanel() {
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* block = new QWidget(panel);
    block->setFixedSize(kBlockWidth, kPanelHeight);
    auto* row = new QHBoxLayout(block);
    // The right end of the block stays clear: a right-hand panel reaches a few pixels
    // past the bar's edge.
    row->setContentsMargins(4, 1, 12, 1);
    row->setSpacing(4);
    for (QWidget*& slot : blocks_) {
        if (!slot) {
            slot = block;
            break;
        }
    }
    return panel;
}

PasswordEdit* SettingsBar::PasswordEditAt(int field) const {
    // The clamp maps field 0 or below to level 1 and 4 or above to level 3, so the index always
    // stays within 0 to 2.
    return passwordEdits_[size_t(std::clamp(field, 1, 3) - 1)];
}

void SettingsBar::Connect() {
    const std::pair<QToolButton*, Request> buttons[] = {
        {clockGetButton_, Request::GetClock},
        {clockSendButton_, Request::SendClock},
        {passwordsSendButton_, Request::SendPasswords},
        {limitsGetButton_, Request::GetLimits},
        {limitsSendButton_, Request::SendLimits},
        {staffGetButton_, Request::GetStaffSettings},
        {staffSendButton_, Request::SendStaffSettings},
    };
    for (const auto& [button, request] : buttons) {
        // The init-capture gives each lambda its own copy of its request.
        connect(button, &QToolButton::clicked, this, [this, r = request] { emit Requested(r); });
    }
    connect(panelDateEdit_, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (!showing_) {
            emit PanelDateEdited(date);
        }
    });
    connect(panelTimeEdit_, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        if (!showing_) {
            emit PanelTimeEdited(time);
        }
    });
    connect(autoChangeTimeEdit_, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        if (!showing_) {
            emit AutoChangeTimeEdited(time);
        }
    });
    // Password and limit edits are passed on through the controls' own ValueEdited signals,
    // without the showing_ check.
    for (int field = 1; field <= 3; ++field) {
        connect(PasswordEditAt(field), &PasswordEdit::ValueEdited, this,
                [this, field](const QByteArray& value) { emit PasswordEdited(field, value); });
    }
    for (int which = 0; which < 4; ++which) {
        connect(limitPickers_[size_t(which)], &LimitPicker::ValueEdited, this,
                [this, which](const QTime& value) { emit LimitEdited(which, value); });
    }
    // Only the "present" and "on" buttons are connected: toggled fires on them both when checked
    // and when a click on their partner unchecks them, so the bool carries the choice either way.
    connect(staffPresentRadio_, &QRadioButton::toggled, this, [this](bool present) {
        if (!showing_) {
            emit StaffPresentChosen(present);
        }
    });
    connect(autoChangeOnRadio_, &QRadioButton::toggled, this, [this](bool on) {
        if (!showing_) {
            emit AutoChangeChosen(on);
        }
    });
}

// showing_ is set to false at the end rather than restored, unlike in ShowPanelClock.
void SettingsBar::ShowSettings(const GlobalSettings& g) {
    showing_ = true;
    ShowClockReading(g.panelClock.Now());
    for (int field = 1; field <= 3; ++field) {
        PasswordEditAt(field)->SetValue(field == 1   ? g.passwordLevel1
                                        : field == 2 ? g.passwordLevel2
                                                     : g.passwordLevel3);
    }
    for (int which = 0; which < 4; ++which) {
        limitPickers_[size_t(which)]->SetValue(g.Limit(which));
    }
    (g.staffPresent ? staffPresentRadio_ : staffAbsentRadio_)->setChecked(true);
    (g.autoChange ? autoChangeOnRadio_ : autoChangeOffRadio_)->setChecked(true);
    // An invalid auto-change time is shown as 00:00:00.
    autoChangeTimeEdit_->setTime(g.autoChangeTime.isValid() ? g.autoChangeTime : QTime(0, 0));
    showing_ = false;
}

void SettingsBar::ShowPanelClock(const QDateTime& reading) {
    // Restores the earlier value, so a call made while another fill is running does not end that
    // fill's muting early.
    const bool wasShowing = std::exchange(showing_, true);
    ShowClockReading(reading);
    showing_ = wasShowing;
}

void SettingsBar::ShowClockReading(const QDateTime& reading) {
    // A picker whose value already matches is left untouched; only the part that differs is set.
    if (panelDateEdit_->date() != reading.date()) {
        panelDateEdit_->setDate(reading.date());
    }
    if (panelTimeEdit_->time() != reading.time()) {
        panelTimeEdit_->setTime(reading.time());
    }
}

// The focus event is still handed on, so the picker takes the focus as usual.
bool SettingsBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn &&
        (watched == panelDateEdit_ || watched == panelTimeEdit_)) {
        emit PanelClockEntered();
    }
    return QWidget::eventFilter(watched, event);
}

// No showing_ guard: a changed time goes out as PanelTimeEdited, as the header describes.
void SettingsBar::ShowPanelTime(const QTime& time) {
    if (panelTimeEdit_->time() != time) {
        panelTimeEdit_->setTime(time);
    }
}

// which must be 0 to 3; it is not checked.
void SettingsBar::ShowLimit(int which, const QTime& value) {
    limitPickers_[size_t(which)]->SetValue(value);
}

// passwordsSendButton_ is not in the list, so it stays visible.
void SettingsBar::SetTransferButtonsShown(bool on) {
    for (QWidget* button :
         std::initializer_list<QWidget*>{clockGetButton_, clockSendButton_, limitsGetButton_,
                                         limitsSendButton_, staffGetButton_, staffSendButton_}) {
        button->setVisible(on);
    }
}

void SettingsBar::MarkPasswordsNotRead(bool on, const QString& hint) {
    for (PasswordEdit* edit : passwordEdits_) {
        edit->SetNotReadMark(on, hint);
    }
}

void SettingsBar::SetPasswordsMasked(bool on) {
    for (PasswordEdit* edit : passwordEdits_) {
        edit->SetMasked(on);
    }
}

void SettingsBar::CommitTyping() {
    for (LimitPicker* picker : limitPickers_) {
        picker->CommitTyping();
    }
}

// Seven buttons, then the four limit captions: eleven widgets.
std::vector<QWidget*> SettingsBar::HintedWidgets() const {
    std::vector<QWidget*> widgets{clockGetButton_,  clockSendButton_,  passwordsSendButton_,
                                  limitsGetButton_, limitsSendButton_, staffGetButton_,
                                  staffSendButton_};
    widgets.insert(widgets.end(), limitCaptions_.begin(), limitCaptions_.end());
    return widgets;
}

// Example: at width 900 the bar takes two rows and is 72 pixels high. panelWidth = 371 + (900 -
// 768) / 2 = 437 and rightX = 11 + 437 + 24 = 472, so the right panels end at 909, past the bar's
// edge. At width 700 the bar takes four rows, each panel 687 wide, and is 144 pixels high.
void SettingsBar::LayOutFor(int width) {
    const std::array<QFrame*, 4> panels{dateTimePanel_, passwordPanel_, limitPanel_, staffPanel_};
    int height;
    if (width <= kFourRowsMaxWidth) {
        height = 4 * kRowPitch;
        for (int i = 0; i < 4; ++i) {
            panels[size_t(i)]->setGeometry(kLeft, kTop + i * kRowPitch, width - 13, kPanelHeight);
        }
    } else {
        height = 2 * kRowPitch;
        const int panelWidth = kBlockWidth + (width - kFourRowsMaxWidth) / 2;
        const int rightX = kLeft + panelWidth + kGap;
        dateTimePanel_->setGeometry(kLeft, kTop, panelWidth, kPanelHeight);
        passwordPanel_->setGeometry(rightX, kTop, panelWidth, kPanelHeight);
        limitPanel_->setGeometry(kLeft, kTop + kRowPitch, panelWidth, kPanelHeight);
        staffPanel_->setGeometry(rightX, kTop + kRowPitch, panelWidth, kPanelHeight);
    }
    // One shift for all four, from the date/time panel's width; C++ division truncates
    // toward zero as the layout asks.
    const int shift = (dateTimePanel_->width() - kBlockWidth) / 2;
    for (QWidget* block : blocks_) {
        block->move(shift, 0);
    }
    // The height is fixed again only when the current height or the minimum differs from the one
    // computed.
    if (this->height() != height || minimumHeight() != height) {
        setFixedHeight(height);
    }
}

void SettingsBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Uses the new width from the event.
    LayOutFor(event->size().width());
}

void SettingsBar::paintEvent(QPaintEvent*) {
    // The grip of each row, as a dockable bar has.
    QPainter painter(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    // 144 / 36 gives four grips and 72 / 36 gives two, matching the rows LayOutFor chose.
    const int rows = height() / kRowPitch;
    for (int r = 0; r < rows; ++r) {
        // Each grip starts 3 pixels below its panel's top and is 34 - 7 = 27 pixels long.
        const int top = kTop + r * kRowPitch + 3;
        // Two ridges, each a light line with a dark one just to its right, inside the 11-pixel
        // margin kLeft leaves.
        for (int x : {3, 6}) {
            painter.setPen(light);
            painter.drawLine(x, top, x, top + kPanelHeight - 7);
            painter.setPen(dark);
            painter.drawLine(x + 1, top, x + 1, top + kPanelHeight - 7);
        }
    }
}
