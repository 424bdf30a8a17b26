#pragma once

#include "session.h"
#include "shellcommands.h"

#include <QMainWindow>

#include <array>
#include <vector>

class ImmediateHints;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class QToolButton;
class SettingsBar;
class TableWindow;
class TFCP;
class TFMUW;
class TFStrefy;
class TFTabela;

// The main window: the project commands, the panel's global settings and the commands
// that send or read them, and the four table windows as child windows. It owns the
// session (the one project and the program-wide state) and the shell's command flows,
// and it is the session's user interface: the questions, the error dialog and the
// transfer window go through it.
class TFMain : public QMainWindow, public SessionUi {
    Q_OBJECT

  public:
    static constexpr QSize kDesignedSize{780, 386};
    static constexpr QSize kMinimumSize{780, 300};
    static constexpr int kToolBarHeight = 26;
    static constexpr int kClockIntervalMs = 100;

    explicit TFMain(AppPaths paths = AppPaths::Locate(), QWidget* parent = nullptr);
    ~TFMain() override;

    Session& session() { return session_; }
    ShellCommands& Commands() { return commands_; }

    // Creates the executive devices, zones, addresses and subordinate panels windows, in
    // this order, as child windows.
    void CreateTableWindows();
    // The first showing: reads the options and runs the start-up sequence, then shows
    // the window. False when the user did not get through and the program must end.
    // projectFile: see RunStartup.
    bool FirstShow(const QString& projectFile = QString());
    // Password check, project choice, refresh, options applied, ProjectChanged cleared.
    // A projectFile given (the command line's) is opened in place of the chooser; when it
    // cannot be loaded, it is reported as any failed open is, and the chooser follows.
    bool RunStartup(const QString& projectFile = QString());

    // The table windows in the order the settings file lists them: addresses, executive
    // devices, zones, subordinate panels. Empty until CreateTableWindows.
    std::vector<TableWindow*> TableWindows() const;
    TFTabela* AddressWindow() const { return addressWindow_; }
    TFStrefy* ZoneWindow() const { return zoneWindow_; }
    TFMUW* DeviceWindow() const { return deviceWindow_; }
    TFCP* SubPanelWindow() const { return subPanelWindow_; }
    QMdiSubWindow* FrameOf(TableWindow* window) const;
    // Shows a table window in front, restored to its normal size if it was minimised.
    void ShowTableWindow(TableWindow* window);

    // Puts the project's global settings into the controls, without marking anything.
    void RefreshSettingsControls();
    // Brings the windows in line with the options, as after the options dialog.
    void ApplyOptions();
    void ApplyHints();
    void ApplyPasswordMasking();
    void ApplySendGetVisibility();
    void ApplyAutoColumns();
    void SetClockRunning(bool on);
    bool HintsShown() const;

    // SessionUi
    void ShowErrorDialog() override;
    bool ConfirmTransfer() override;
    void RunTransfer() override;

    // Components, named as the window's own.
    QWidget* ControlBar1;
    SettingsBar* ControlBar2;
    QMdiArea* MdiArea;
    QTimer* CzasTimer;
    QToolButton* LMDSpeedButton4;  // "Nowy"
    QToolButton* LMDSpeedButton9;  // "Otwórz"
    QToolButton* LMDSpeedButton11; // "Zapisz"
    QToolButton* LMDSpeedButton10; // "Opcje"
    QToolButton* LMDSpeedButton13; // "Pobierz wszystko"
    QToolButton* LMDSpeedButton12; // "Wyślij wszystko"
    QToolButton* LMDSpeedButton14; // "Adresy"
    QToolButton* LMDSpeedButton15; // "Strefy"
    QToolButton* LMDSpeedButton16; // "MUW"
    QToolButton* LMDSpeedButton17; // "CP"
    int FirstShowDone = 0;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildToolBar();
    void ConnectSettingsControls();
    // A command that talks to the panel, and the controls refreshed afterwards.
    void PanelCommand(int mode);
    void CzasTimerTimer();
    void ProfDateTimePicker1Change(int which);
    void MaskEdit1Change(int field, const QByteArray& value);
    // Takes what is half typed into a control before a command reads the project.
    void CommitPendingEdits();

    Session session_;
    ShellCommands commands_;
    ImmediateHints* hints_;
    bool refreshing_ = false;
    TFTabela* addressWindow_ = nullptr;
    TFStrefy* zoneWindow_ = nullptr;
    TFMUW* deviceWindow_ = nullptr;
    TFCP* subPanelWindow_ = nullptr;
};
