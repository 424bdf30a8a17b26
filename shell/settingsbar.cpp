#include "settingsbar.h"

#include "limitpicker.h"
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

namespace {

constexpr int kControlHeight = 21;
constexpr int kLeft = 11;     // room for the bar's grip
constexpr int kRowPitch = 36; // distance between the tops of two rows
constexpr int kGap = 24;      // between the left and the right panel of a row
constexpr int kTop = 2;

QLabel* Caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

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
    DateTimePanel = MakePanel();
    {
        QWidget* block = Blocks[0];
        auto* row = static_cast<QHBoxLayout*>(block->layout());
        QLabel* dateLabel = Caption(QStringLiteral("Data centrali:"), block);
        DateTimePicker2 = new QDateEdit(block);
        DateTimePicker2->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        DateTimePicker2->setCalendarPopup(true);
        Name(dateLabel, DateTimePicker2);
        QLabel* timeLabel = Caption(QStringLiteral("Czas cent.:"), block);
        DateTimePicker1 = new QTimeEdit(block);
        DateTimePicker1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        Name(timeLabel, DateTimePicker1);
        LMDSpeedButton8 = PanelButton(QStringLiteral("pobierz"),
                                      QStringLiteral("Pobierz datę i czas z centrali"), block);
        LMDSpeedButton7 = PanelButton(QStringLiteral("wyślij"),
                                      QStringLiteral("Wyślij datę i czas do centrali"), block);
        row->addWidget(dateLabel);
        row->addWidget(DateTimePicker2);
        row->addWidget(timeLabel);
        row->addWidget(DateTimePicker1);
        row->addWidget(LMDSpeedButton8);
        row->addWidget(LMDSpeedButton7);
    }

    // The panel's three level passwords.
    PasswordPanel = MakePanel();
    {
        QWidget* block = Blocks[1];
        auto* row = static_cast<QHBoxLayout*>(block->layout());
        row->addWidget(new QLabel(QStringLiteral("Hasła:"), block));
        PasswordEdit** edits[] = {&MaskEdit1, &MaskEdit2, &MaskEdit3};
        for (int i = 0; i < 3; ++i) {
            QLabel* label = Caption(QStringLiteral("Poziom %1:").arg(i + 1), block);
            *edits[i] = new PasswordEdit(i + 2, block);
            Name(label, *edits[i]);
            row->addWidget(label);
            row->addWidget(*edits[i]);
        }
        LMDSpeedButton3 = PanelButton(QStringLiteral("wyślij"),
                                      QStringLiteral("Wyślij hasła do centrali"), block);
        row->addWidget(LMDSpeedButton3);
    }

    // The four alarm time limits.
    LimitPanel = MakePanel();
    {
        QWidget* block = Blocks[2];
        auto* row = static_cast<QHBoxLayout*>(block->layout());
        row->addWidget(new QLabel(QStringLiteral("Limity:"), block));
        static const char* const names[] = {"TAR", "TP", "TS", "TSA"};
        static const char* const hints[] = {
            "TAR - czas oczekiwania centraki na ponowienie alarmu \n"
            "z czujki z kasowaniem po resecie",
            "TP - czas na potwierdzenie alarmu przez personel",
            "TS - czas na sprawdzenie przyczyny alarmu przez personel",
            "TSA - odstęp czasu pomiędy alarmami adresów, które \n"
            "nie spowodują alarmu strefie TYP 2"};
        LimitPicker** pickers[] = {&ProfDateTimePicker1, &ProfDateTimePicker2, &ProfDateTimePicker3,
                                   &ProfDateTimePicker4};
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
            LimitCaptions[size_t(i)] = caption;
            *pickers[i] = new LimitPicker(block);
            (*pickers[i])->setFixedHeight(kControlHeight - 2);
            Name(caption, *pickers[i]);
            (*pickers[i])->setAccessibleDescription(caption->toolTip());
            column->addWidget(caption);
            column->addWidget(*pickers[i]);
            row->addLayout(column);
        }
        LMDSpeedButton2 = PanelButton(QStringLiteral("pobierz"),
                                      QStringLiteral("Pobierz limity czasu z centrali"), block);
        LMDSpeedButton1 = PanelButton(QStringLiteral("wyślij"),
                                      QStringLiteral("Wyślij limity czasu do centrali"), block);
        row->addWidget(LMDSpeedButton2);
        row->addWidget(LMDSpeedButton1);
    }

    // Staff presence and its automatic change.
    StaffPanel = MakePanel();
    {
        QWidget* block = Blocks[3];
        auto* row = static_cast<QHBoxLayout*>(block->layout());
        row->addWidget(new QLabel(QStringLiteral("Personel:"), block));
        RadioButton1 = new QRadioButton(QStringLiteral("nieob."), block);
        RadioButton2 = new QRadioButton(QStringLiteral("obecny"), block);
        RadioButton1->setChecked(true);
        row->addLayout(RadioPair(RadioButton1, RadioButton2, block));
        QLabel* autoLabel = Caption(QStringLiteral("auto. zm.:"), block);
        row->addWidget(autoLabel);
        RadioButton3 = new QRadioButton(QStringLiteral("nie"), block);
        RadioButton4 = new QRadioButton(QStringLiteral("tak"), block);
        RadioButton3->setChecked(true);
        row->addLayout(RadioPair(RadioButton3, RadioButton4, block));
        DateTimePicker8 = new QTimeEdit(block);
        DateTimePicker8->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        Name(autoLabel, DateTimePicker8);
        row->addWidget(DateTimePicker8);
        LMDSpeedButton6 =
            PanelButton(QStringLiteral("pobierz"),
                        QStringLiteral("Pobierz ustawienia obecności personelu z centrali"), block);
        LMDSpeedButton5 =
            PanelButton(QStringLiteral("wyślij"),
                        QStringLiteral("Wyślij ustawienia obecności personelu do centrali"), block);
        row->addWidget(LMDSpeedButton6);
        row->addWidget(LMDSpeedButton5);
    }

    for (QWidget* edit : std::initializer_list<QWidget*>{
             DateTimePicker2, DateTimePicker1, MaskEdit1, MaskEdit2, MaskEdit3, DateTimePicker8}) {
        edit->setFixedHeight(kControlHeight);
    }
    for (QDateTimeEdit* picker :
         std::initializer_list<QDateTimeEdit*>{DateTimePicker2, DateTimePicker1, DateTimePicker8}) {
        TypeFromTheLeft(picker);
    }
    for (QWidget* block : Blocks) {
        static_cast<QHBoxLayout*>(block->layout())->addStretch(1);
    }
    ControlBar2Resize(width());
}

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
    for (QWidget*& slot : Blocks) {
        if (!slot) {
            slot = block;
            break;
        }
    }
    return panel;
}

LimitPicker* SettingsBar::LimitPickerAt(int which) const {
    switch (which) {
    case 0:
        return ProfDateTimePicker1;
    case 1:
        return ProfDateTimePicker2;
    case 2:
        return ProfDateTimePicker3;
    default:
        return ProfDateTimePicker4;
    }
}

PasswordEdit* SettingsBar::PasswordEditAt(int field) const {
    switch (field) {
    case 1:
        return MaskEdit1;
    case 2:
        return MaskEdit2;
    default:
        return MaskEdit3;
    }
}

void SettingsBar::ControlBar2Resize(int width) {
    const std::array<QFrame*, 4> panels{DateTimePanel, PasswordPanel, LimitPanel, StaffPanel};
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
        DateTimePanel->setGeometry(kLeft, kTop, panelWidth, kPanelHeight);
        PasswordPanel->setGeometry(rightX, kTop, panelWidth, kPanelHeight);
        LimitPanel->setGeometry(kLeft, kTop + kRowPitch, panelWidth, kPanelHeight);
        StaffPanel->setGeometry(rightX, kTop + kRowPitch, panelWidth, kPanelHeight);
    }
    // One shift for all four, from the date/time panel's width; C++ division truncates
    // toward zero as the layout asks.
    const int shift = (DateTimePanel->width() - kBlockWidth) / 2;
    for (QWidget* block : Blocks) {
        block->move(shift, 0);
    }
    if (this->height() != height || minimumHeight() != height) {
        setFixedHeight(height);
    }
}

void SettingsBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ControlBar2Resize(event->size().width());
}

void SettingsBar::paintEvent(QPaintEvent*) {
    // The grip of each row, as a dockable bar has.
    QPainter painter(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const int rows = height() / kRowPitch;
    for (int r = 0; r < rows; ++r) {
        const int top = kTop + r * kRowPitch + 3;
        for (int x : {3, 6}) {
            painter.setPen(light);
            painter.drawLine(x, top, x, top + kPanelHeight - 7);
            painter.setPen(dark);
            painter.drawLine(x + 1, top, x + 1, top + kPanelHeight - 7);
        }
    }
}
