/*
 * Declares AppPaths, located once beside the executable, and a ShellCommands that keeps the
 * session, the main window and those paths, answers the shell's commands and keeps some answers in
 * public int fields.
 */
#pragma once

// Temporary stand-in for the shell's project, options and password flows until the real
// ShellCommands arrives; same interface, plain message boxes.

#include <QString>

#include <vector>

class QWidget;
class Session;
class TableWindow;

struct AppPaths {
    QString settingsFile, passwordFile, projectsFolder;
    static AppPaths Locate();
};

class ShellCommands {
  public:
    ShellCommands(Session& session, QWidget* mainWindow, AppPaths paths);

    // These are written by ChooseStartupProject (ProjectAction and StartupChoicePending) and by
    // AskSaveChanges (SaveAnswer).
    int ProjectAction = 0;
    int StartupChoicePending = 0;
    int SaveAnswer = 0;
    QString PasswordFileName;
    QString AccessPassword;
    int CheckPasswordAtStart = 0;

    bool AskSaveChanges();
    bool ChooseStartupProject();
    bool ConfirmTransfer();
    void ShowErrorDialog();
    void NewCommand();
    void OpenCommand();
    void SaveCommand();
    void ReadPasswordFile();
    bool CheckStartupPassword();
    void LoadOptions(const std::vector<TableWindow*>& windows);
    void SaveOptions(const std::vector<TableWindow*>& windows);
    bool RunOptionsDialog();

  private:
    Session& session_;
    QWidget* mainWindow_;
    AppPaths paths_;
};
