#pragma once

#include "comparisoncommands.h"
#include "session.h"
#include "shellcommands.h"
#include "transferengine.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <optional>
#include <map>
#include <vector>

class FindingsWindow;
class HelpWindow;
class ImmediateHints;
class QAction;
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

// What the main window's commands do; each is one QAction (caption, icon, hint, shortcut,
// handler), shown by the toolbar or the settings bar and by any menu.
enum class MainCommand {
    NewProject,
    OpenProject,
    SaveProject,
    Options,
    GetAll,
    SendAll,
    ShowAddresses,
    ShowZones,
    ShowDevices,
    ShowSubPanels,
    GetClock,
    SendClock,
    SendPasswords,
    GetLimits,
    SendLimits,
    GetStaffSettings,
    SendStaffSettings,
    Quit,
    TileWindows,
    CascadeWindows,
    KeyboardHelp,
    Help,
    About,
    ImportTables,
    ExportTables,
    Undo,
    Redo,
    Find,
    CompareWithPanel,
    CompareWithFile,
    Report,
    SaveProjectAs,
    NextArea,
    PreviousArea,
    CheckProject,
};
inline constexpr int kMainCommandCount = int(MainCommand::CheckProject) + 1;

// The main window: the project commands, the panel's global settings and the commands
// that send or read them, and the four table windows as child windows. It owns the
// session (the one project and the program-wide state) and the shell's command flows,
// and it is the session's user interface: the questions, the error dialog and the
// transfer window go through it.
class TFMain : public QMainWindow, public SessionUi {
    Q_OBJECT

  public:
    // Sizes without the menu bar and the status line; the window grows by their heights.
    static constexpr QSize kDesignedSize{780, 386};
    static constexpr QSize kMinimumSize{780, 300};
    static constexpr int kToolBarHeight = 26;
    static constexpr int kClockIntervalMs = 100;
    static constexpr int kTitleIntervalMs = 200;

    explicit TFMain(AppPaths paths = AppPaths::Locate(), QWidget* parent = nullptr);
    ~TFMain() override;

    Session& session() { return session_; }
    ShellCommands& Commands() { return commands_; }
    ComparisonCommands& Comparisons() { return comparisons_; }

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
    // "Sąsiadująco": the four table windows side by side, each as wide as its columns
    // need where the area allows; "Kaskadowo": one over another.
    void TileTableWindows();
    void CascadeTableWindows();
    // The designed and least sizes of the window, with the menu bar and the status line.
    QSize DesignedSize() const;
    QSize LeastSize() const;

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
    bool OfferSendRest(int from, int items, const QString& caption) override;
    // Errors of the plan's check in what a send carries: the question whether to send;
    // errors and warnings sent are noted in the status line after the transfer.
    bool ConfirmSendWithFindings(const PlanCheck& findings, const std::vector<int>& modes) override;

    // "Sprawdź projekt": the findings window, made at the first use.
    FindingsWindow* Findings() const { return findingsWindow_; }
    // The status line's count of the findings, which opens the findings window.
    QToolButton* CheckStatusButton() const { return checkStatus_; }
    // Brings the table window of a finding's item forward with its row current (a global
    // setting: its field in the settings bar).
    void ShowFindingPlace(const FindingPlace& place);

    // The commands, and the toolbar button that shows one (none for the settings bar's).
    QAction* Action(MainCommand command) const { return actions_[size_t(command)]; }
    QToolButton* ToolBarButton(MainCommand command) const;
    QAction* NewProjectAction() const { return Action(MainCommand::NewProject); }
    QAction* OpenProjectAction() const { return Action(MainCommand::OpenProject); }
    QAction* SaveProjectAction() const { return Action(MainCommand::SaveProject); }
    QAction* SaveProjectAsAction() const { return Action(MainCommand::SaveProjectAs); }
    QAction* OptionsAction() const { return Action(MainCommand::Options); }
    QAction* GetAllAction() const { return Action(MainCommand::GetAll); }
    QAction* SendAllAction() const { return Action(MainCommand::SendAll); }

    // Parts of the window.
    QWidget* ToolBar() const { return toolBar_; }
    SettingsBar* GlobalSettingsBar() const { return settingsBar_; }
    QMdiArea* TableArea() const { return mdiArea_; }
    QTimer* ClockTimer() const { return clockTimer_; }
    // Keeps the recovery copy of unsaved changes; runs from the end of the start-up.
    QTimer* RecoveryTimer() const { return recoveryTimer_; }
    static constexpr int kRecoveryIntervalMs = 2000;
    bool FirstShowDone() const { return firstShowDone_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildActions();
    void BuildToolBar();
    void BuildMenuBar();
    void ShowHelp(const QString& anchor);
    void ShowAbout();
    // The first start, with no placement saved: the whole available screen, the table
    // windows tiled.
    void PlaceForFirstStart();
    void ConnectSettingsBar();
    // The handlers of the commands.
    void NewProject();
    void OpenProject();
    void SaveProject();
    void SaveProjectAs();
    void ReportSaved();
    void RunOptions();
    void ImportCommand();
    void ExportCommand();
    void UndoStepBack();
    void RedoStep();
    void FindInTable();
    // The undo and redo commands' captions and states after the history changed.
    void UpdateUndoActions();
    // The table window a command of the active table works on: the active one, else the
    // addresses.
    TableWindow* ActiveTableWindow() const;
    void CompareWithPanel();
    void CompareWithFile();
    void Report();
    // The parts of the window F6 and Shift+F6 go round, top to bottom: the toolbar, the
    // settings bar, the table area. The focus goes back to the control it last had in a
    // part, else to the part's first control.
    enum class Area { ToolBar, SettingsBar, Tables };
    static constexpr int kAreaCount = 3;
    std::optional<Area> AreaOf(const QWidget* widget) const;
    void FocusArea(Area area);
    void FocusNextArea(int step); // +1 F6, -1 Shift+F6
    void CheckProject();
    // The status line's count after the check changed.
    void UpdateCheckStatus();
    // What the status line adds after a transfer of `mode` about the findings it carried;
    // a transfer that did not end well drops every note.
    QString TakeFindingsNote(int mode, bool done);
    // A command that talks to the panel, and the controls refreshed afterwards.
    void PanelCommand(int mode);
    void ShowClockTime();
    // Takes what is half typed into a control before a command reads the project.
    void CommitPendingEdits();
    // The status line after a transfer, and the passwords' mark after a full read.
    void ReportTransfer(int mode, TransferOutcome outcome, int items, qint64 elapsedMs,
                        int fromItem);
    void SetPasswordsNotRead(bool on);
    // "KVN80 v 4 - budynek.prc*"
    void UpdateTitle();

    Session session_;
    ShellCommands commands_;
    ComparisonCommands comparisons_;
    ImmediateHints* hints_;
    std::array<QAction*, kMainCommandCount> actions_{};
    std::array<QToolButton*, kMainCommandCount> toolBarButtons_{};
    QWidget* toolBar_ = nullptr;
    SettingsBar* settingsBar_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;
    QTimer* clockTimer_ = nullptr;
    QTimer* recoveryTimer_ = nullptr;
    QString recoveryProblem_; // the last one shown, so that it is not shown at every tick
    std::array<QPointer<QWidget>, kAreaCount> areaFocus_{}; // the last control focused in each
    QMetaObject::Connection focusTracking_;
    bool firstShowDone_ = false;
    TFTabela* addressWindow_ = nullptr;
    TFStrefy* zoneWindow_ = nullptr;
    TFMUW* deviceWindow_ = nullptr;
    TFCP* subPanelWindow_ = nullptr;
    HelpWindow* helpWindow_ = nullptr;
    FindingsWindow* findingsWindow_ = nullptr;
    QToolButton* checkStatus_ = nullptr;
    std::map<int, QString> findingsNotes_; // by transfer mode, until its transfer ends
};
