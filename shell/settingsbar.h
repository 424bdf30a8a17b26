#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QWidget>

#include <array>
#include <vector>

class LimitPicker;
class PasswordEdit;
class QDateEdit;
class QFrame;
class QLabel;
class QRadioButton;
class QTimeEdit;
class QToolButton;
struct GlobalSettings;

// The main window's settings bar: the date/time, passwords, limits and staff panels with
// the controls of the panel's global settings. It lays itself out for its width
// (LayOutFor): four rows up to 768 pixels, two rows above. Each panel's controls form a
// block 371 pixels wide that stands centred in the panel.
//
// The bar shows the settings it is given and reports what the user does as signals; it
// changes no project itself.
class SettingsBar : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kBlockWidth = 371;
    static constexpr int kPanelHeight = 34;
    static constexpr int kFourRowsMaxWidth = 768;

    // What a button of the bar asks for.
    enum class Request {
        GetClock,
        SendClock,
        SendPasswords,
        GetLimits,
        SendLimits,
        GetStaffSettings,
        SendStaffSettings
    };

    explicit SettingsBar(QWidget* parent = nullptr);

    // Places the panels for a bar of width `width` and sets the bar's height.
    void LayOutFor(int width);

    // Shows the settings in the controls; nothing is reported back.
    void ShowSettings(const GlobalSettings& settings);
    // The running clock: the panel time shown (and reported as edited when it changes).
    void ShowPanelTime(const QTime& time);
    // The date and time to set in the panel as they stand now (they run on in the project
    // while the pickers show the moment they were shown); nothing is reported back.
    void ShowPanelClock(const QDateTime& reading);
    // A limit as the project took it (snapped to its steps).
    void ShowLimit(int which, const QTime& value);
    // The get and send buttons of the clock, limits and staff panels on or off (the
    // passwords' send button stays).
    void SetTransferButtonsShown(bool on);
    void SetPasswordsMasked(bool on);
    // Marks the three level passwords as not read from the panel, with the mark's hint;
    // typing into one takes its mark away.
    void MarkPasswordsNotRead(bool on, const QString& hint);
    // Takes what is half typed into the limit pickers.
    void CommitTyping();
    // The controls whose hints show at once: the buttons and the limit captions.
    std::vector<QWidget*> HintedWidgets() const;

    // Panels, in the order of the four-row layout, and the block of controls in each.
    QFrame* DateTimePanel() const { return dateTimePanel_; }
    QFrame* PasswordPanel() const { return passwordPanel_; }
    QFrame* LimitPanel() const { return limitPanel_; }
    QFrame* StaffPanel() const { return staffPanel_; }
    const std::array<QWidget*, 4>& Blocks() const { return blocks_; }

    QDateEdit* PanelDateEdit() const { return panelDateEdit_; }
    QTimeEdit* PanelTimeEdit() const { return panelTimeEdit_; }
    QToolButton* ClockGetButton() const { return clockGetButton_; }
    QToolButton* ClockSendButton() const { return clockSendButton_; }
    PasswordEdit* PasswordEditAt(int field) const; // 1 to 3
    QToolButton* PasswordsSendButton() const { return passwordsSendButton_; }
    QLabel* LimitCaption(int which) const { return limitCaptions_[size_t(which)]; }
    LimitPicker* LimitPickerAt(int which) const { return limitPickers_[size_t(which)]; } // 0 TAR
    QToolButton* LimitsGetButton() const { return limitsGetButton_; }
    QToolButton* LimitsSendButton() const { return limitsSendButton_; }
    QRadioButton* StaffAbsentRadio() const { return staffAbsentRadio_; }
    QRadioButton* StaffPresentRadio() const { return staffPresentRadio_; }
    QRadioButton* AutoChangeOffRadio() const { return autoChangeOffRadio_; }
    QRadioButton* AutoChangeOnRadio() const { return autoChangeOnRadio_; }
    QTimeEdit* AutoChangeTimeEdit() const { return autoChangeTimeEdit_; }
    QToolButton* StaffGetButton() const { return staffGetButton_; }
    QToolButton* StaffSendButton() const { return staffSendButton_; }

  signals:
    void Requested(SettingsBar::Request request);
    void PanelDateEdited(const QDate& date);
    void PanelTimeEdited(const QTime& time);
    void PasswordEdited(int field, const QByteArray& value);
    void LimitEdited(int which, const QTime& value);
    void StaffPresentChosen(bool present);
    void AutoChangeChosen(bool on);
    void AutoChangeTimeEdited(const QTime& time);
    // The date or time picker took the focus: an edit is to start from the running time.
    void PanelClockEntered();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QFrame* MakePanel();
    void Connect();
    void ShowClockReading(const QDateTime& reading);

    bool showing_ = false; // the controls are being set from the settings
    QFrame* dateTimePanel_;
    QFrame* passwordPanel_;
    QFrame* limitPanel_;
    QFrame* staffPanel_;
    std::array<QWidget*, 4> blocks_{};

    QDateEdit* panelDateEdit_;
    QTimeEdit* panelTimeEdit_;
    QToolButton* clockGetButton_;
    QToolButton* clockSendButton_;
    std::array<PasswordEdit*, 3> passwordEdits_{};
    QToolButton* passwordsSendButton_;
    std::array<QLabel*, 4> limitCaptions_{}; // "TAR", "TP", "TS", "TSA"
    std::array<LimitPicker*, 4> limitPickers_{};
    QToolButton* limitsGetButton_;
    QToolButton* limitsSendButton_;
    QRadioButton* staffAbsentRadio_;
    QRadioButton* staffPresentRadio_;
    QRadioButton* autoChangeOffRadio_;
    QRadioButton* autoChangeOnRadio_;
    QTimeEdit* autoChangeTimeEdit_;
    QToolButton* staffGetButton_;
    QToolButton* staffSendButton_;
};
