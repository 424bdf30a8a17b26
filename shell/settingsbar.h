#pragma once

#include <QWidget>

#include <array>

class LimitPicker;
class PasswordEdit;
class QDateEdit;
class QFrame;
class QLabel;
class QRadioButton;
class QTimeEdit;
class QToolButton;

// The main window's settings bar: the date/time, passwords, limits and staff panels with
// the controls of the panel's global settings. It lays itself out for its width
// (ControlBar2Resize): four rows up to 768 pixels, two rows above. Each panel's controls
// form a block 371 pixels wide that stands centred in the panel.
class SettingsBar : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kBlockWidth = 371;
    static constexpr int kPanelHeight = 34;
    static constexpr int kFourRowsMaxWidth = 768;

    explicit SettingsBar(QWidget* parent = nullptr);

    // Places the panels for a bar of width `width` and sets the bar's height.
    void ControlBar2Resize(int width);

    // Panels, in the order of the four-row layout.
    QFrame* DateTimePanel;
    QFrame* PasswordPanel;
    QFrame* LimitPanel;
    QFrame* StaffPanel;
    // The block of controls inside each panel, in the same order.
    std::array<QWidget*, 4> Blocks{};

    // date/time panel
    QDateEdit* DateTimePicker2;   // "Data centrali:"
    QTimeEdit* DateTimePicker1;   // "Czas cent.:"
    QToolButton* LMDSpeedButton8; // "pobierz"
    QToolButton* LMDSpeedButton7; // "wyślij"
    // passwords panel
    PasswordEdit* MaskEdit1;      // "Poziom 1:"
    PasswordEdit* MaskEdit2;      // "Poziom 2:"
    PasswordEdit* MaskEdit3;      // "Poziom 3:"
    QToolButton* LMDSpeedButton3; // "wyślij"
    // limits panel
    std::array<QLabel*, 4> LimitCaptions{}; // "TAR", "TP", "TS", "TSA"
    LimitPicker* ProfDateTimePicker1;
    LimitPicker* ProfDateTimePicker2;
    LimitPicker* ProfDateTimePicker3;
    LimitPicker* ProfDateTimePicker4;
    QToolButton* LMDSpeedButton2; // "pobierz"
    QToolButton* LMDSpeedButton1; // "wyślij"
    // staff panel
    QRadioButton* RadioButton1;   // "nieob."
    QRadioButton* RadioButton2;   // "obecny"
    QRadioButton* RadioButton3;   // "nie"
    QRadioButton* RadioButton4;   // "tak"
    QTimeEdit* DateTimePicker8;   // "auto. zm.:"
    QToolButton* LMDSpeedButton6; // "pobierz"
    QToolButton* LMDSpeedButton5; // "wyślij"

    LimitPicker* LimitPickerAt(int which) const;   // 0 TAR to 3 TSA
    PasswordEdit* PasswordEditAt(int field) const; // 1 to 3

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QFrame* MakePanel();
};
