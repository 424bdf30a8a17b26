#pragma once

#include "apppaths.h"
#include "recovery.h"
#include "session.h"
#include "settingsfile.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <utility>

#include <vector>

class QFileDialog;
class QWidget;
class TableWindow;

// The options, the start-up password and the project commands of the main window, with
// the question dialogs they show. The main window owns one instance and calls it; each
// dialog is asked for its answer and knows nothing of these commands.
class ShellCommands {
  public:
    ShellCommands(Session& session, QWidget* mainWindow, AppPaths paths);
    ~ShellCommands();
    ShellCommands(const ShellCommands&) = delete;
    ShellCommands& operator=(const ShellCommands&) = delete;

    // The password file's place and content.
    QString PasswordFileName;
    QString AccessPassword;
    int CheckPasswordAtStart = 0;

    // The save-changes question before "Nowy", "Otwórz" and closing; true: go on. Answers
    // "stop" when the user cancels, or when the project should be saved and could not be.
    bool AskSaveChanges();
    // The start-up chooser, then the new or loaded project; false: the program ends.
    bool ChooseStartupProject();
    // At the start: takes the recovery copy's lock and, when an earlier run left unsaved
    // changes, asks whether to take them back. True when the project is the recovered one
    // (its file name, still marked changed); "NIE" sets the copy aside.
    bool OfferRecovery();
    // While the program runs, every few seconds: copies a changed project when it differs
    // from the last copy (so a change is in the copy a moment after it was made), removes
    // the copy once the project is saved or its changes given up. A copy kept by another
    // running program is taken over once that program has ended; a copy it left behind is
    // set aside first. Returns what the status line is to say while it holds: why no copy
    // is kept; empty when copies are kept.
    QString KeepRecoveryCopy();
    // What the status line is to say once: that this program keeps the copy from now on.
    QString TakeRecoveryNote() { return std::exchange(recoveryNote_, {}); }
    // On a close the user agreed to: the changes were saved or given up; no copy is kept
    // from now on.
    void DropRecoveryCopy();
    // The confirmation of session.QuestionKind (0 answers yes at once); "NIE" sets it to 0.
    bool ConfirmTransfer();
    // The error dialog for session.ErrorKind.
    void ShowErrorDialog();
    // After a send that stopped at item `from` of `items`: "Wyślij pozostałe" or "Nie
    // wysyłaj" (which Enter and Escape answer). True: send the rest.
    bool OfferSendRest(int from, int items, const QString& caption);

    // Loads the project file at path as "Otwórz" does after its dialog; a file that cannot
    // be loaded is reported and leaves a new project. True when the file was loaded.
    bool OpenProjectFile(const QString& path);

    // "Nowy" and "Otwórz"; true when the project was replaced.
    bool NewCommand();
    bool OpenCommand();
    // "Zapisz" (Ctrl+S): to the project's own file without a dialog; a project that has
    // none yet ("beznazwy") asks for a name. True when the project was saved.
    bool SaveCommand();
    // "Zapisz jako" (Ctrl+Shift+S, the toolbar's "Zapisz"): always the save dialog, which
    // offers the project's own file. True when the project was saved.
    bool SaveAsCommand();

    // Start-up step 1: reads the password file, creating it when it is missing.
    void ReadPasswordFile();
    // The start-up password dialog when the check is on; false: the program ends.
    bool CheckStartupPassword();

    // Reads the settings file: column widths, options, placement of the main window and of
    // the table windows. Switches the table windows' hints by the options; the main window
    // applies its own options afterwards.
    void LoadOptions(const std::vector<TableWindow*>& windows);
    // After LoadOptions: whether the settings file held a placement of the main window
    // (not so at the first start).
    bool HasSavedPlacement() const;
    // Writes column widths, options and placements to the settings file, then the password
    // file. A file that cannot be written is reported in a message box naming the file and
    // the reason; the caller goes on (the close request is not refused for it).
    void SaveOptions(const std::vector<TableWindow*>& windows);
    // The options dialog; true after "OK". The caller applies the options whatever the answer.
    bool RunOptionsDialog();

    // Writes the report's site and engineer (the session's options) to the settings file
    // at once; a failure is reported in a message box.
    void RememberReportFields();

    // Writes the password file and reports a failure in a message box; true on success.
    bool WritePasswordFile();

    Session& session() { return session_; }
    QWidget* MainWindow() const { return mainWindow_; }
    const AppPaths& Paths() const { return paths_; }
    // The file dialogs kept for the whole run, so that they offer the last name again.
    QFileDialog& OpenDialog();
    QFileDialog& SaveDialog();
    QFileDialog& ChooserOpenDialog();
    QFileDialog& CompareDialog(); // "Porównaj z plikiem"

    // The parent for a dialog: the window that is modal now, else the main window.
    QWidget* DialogParent() const;
    // The caption the question dialogs take: the program's, "KVN80 v 4".
    QString Caption() const;
    // A plain message box with the program's name as its caption.
    void ShowMessage(const QString& text) const;

  private:
    // Runs the save dialog; on a chosen name sets ProjectFileName and saves. False when the
    // user cancelled or the save failed.
    bool SaveThroughDialog();
    // Saves to ProjectFileName; a failure is reported and the earlier file name restored.
    bool SaveToCurrentName(const QString& previousName);
    QFileDialog* MakeFileDialog(bool save) const;
    // Points the save dialog at the project's own file ("projekty" for a new project).
    void OfferProjectName(QFileDialog& dialog) const;

    Session& session_;
    QPointer<QWidget> mainWindow_;
    AppPaths paths_;
    SettingsFile settings_;
    RecoveryCopy recovery_;
    QString recoveryNote_;
    bool recoveryHeldElsewhere_ = false;
    // No copy is kept any more: the program is ending, or a copy that could not be set
    // aside must not be replaced.
    bool recoveryStopped_ = false;
    bool settingsLoaded_ = false;
    bool passwordFileRead_ = false;
    QPointer<QFileDialog> openDialog_;
    QPointer<QFileDialog> saveDialog_;
    QPointer<QFileDialog> chooserOpenDialog_;
    QPointer<QFileDialog> compareDialog_;
};
