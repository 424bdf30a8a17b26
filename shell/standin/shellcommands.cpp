/*
 * Finds the program's settings file, password file and projects folder beside the executable, and
 * carries out the shell's commands on the Session. The save question and the start-up chooser
 * answer at once, and the chooser starts a new project. Transfer questions and errors use plain
 * message boxes. "Otwórz" and "Zapisz" ask for a .prc file in the projects folder, store its name
 * in the project, and load or save it. The password, options-loading and options-saving steps do
 * nothing, and the options dialog reports no "OK".
 */
#include "shellcommands.h"

#include "model.h"
#include "projectfile.h"
#include "session.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

// For a program in folder D, the paths are D/Tervio.ini, D/Tervio.pwd and D/projekty, in the order
// of AppPaths' fields.
AppPaths AppPaths::Locate() {
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + QStringLiteral("/Tervio.ini"), dir + QStringLiteral("/Tervio.pwd"),
            dir + QStringLiteral("/projekty")};
}

ShellCommands::ShellCommands(Session& session, QWidget* mainWindow, AppPaths paths)
    : session_(session), mainWindow_(mainWindow), paths_(std::move(paths)) {}

namespace {

// The box takes its caption from parent, which must not be null. The result is true only when TAK
// was clicked, so NIE or closing the box answers no.
bool YesNo(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, parent->windowTitle(), text, QMessageBox::NoButton,
                    parent);
    QPushButton* yes = box.addButton(QStringLiteral("TAK"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("NIE"), QMessageBox::NoRole);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

bool ShellCommands::AskSaveChanges() {
    SaveAnswer = 2;
    return true;
}

bool ShellCommands::ChooseStartupProject() {
    ProjectAction = 1;
    StartupChoicePending = 0;
    NewProject(session_.project);
    return true;
}

bool ShellCommands::ConfirmTransfer() {
    static const char* const texts[] = {
        "", "Nastąpi pobranie danych z centrali. \nCzy chcesz kontynuować?",
        "Nastąpi wysłanie danych do centrali. \nCzy chcesz kontynuować?",
        "Nastąpi przerwanie komunikacji. \nCzy potwierdzasz?"};
    // Kinds outside 1 to 3 need no question and answer yes. Kind 2, for instance, shows the second
    // text, about sending data.
    if (session_.QuestionKind <= 0 || session_.QuestionKind > 3) {
        return true;
    }
    if (!YesNo(mainWindow_, QString::fromUtf8(texts[session_.QuestionKind]))) {
        session_.QuestionKind = 0;
    }
    return session_.QuestionKind != 0;
}

void ShellCommands::ShowErrorDialog() {
    QMessageBox box(QMessageBox::Warning, mainWindow_->windowTitle(),
                    ErrorMessage(session_.ErrorKind), QMessageBox::NoButton, mainWindow_);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

void ShellCommands::NewCommand() {
    if (AskSaveChanges()) {
        NewProject(session_.project);
    }
}

void ShellCommands::OpenCommand() {
    if (!AskSaveChanges()) {
        return;
    }
    const QString name =
        QFileDialog::getOpenFileName(mainWindow_, QString(), paths_.projectsFolder,
                                     QStringLiteral("Plik projektu centrali (*.prc)"));
    // An empty name means the dialog was cancelled, and the project is left as it was.
    if (!name.isEmpty()) {
        session_.project.ProjectFileName = name;
        LoadProject(session_);
    }
}

void ShellCommands::SaveCommand() {
    const QString name =
        QFileDialog::getSaveFileName(mainWindow_, QString(), paths_.projectsFolder,
                                     QStringLiteral("Plik projektu centrali (*.prc)"));
    if (!name.isEmpty()) {
        session_.project.ProjectFileName = name;
        SaveProject(session_.project);
    }
}

void ShellCommands::ReadPasswordFile() {}

bool ShellCommands::CheckStartupPassword() {
    return true;
}

void ShellCommands::LoadOptions(const std::vector<TableWindow*>&) {}

void ShellCommands::SaveOptions(const std::vector<TableWindow*>&) {}

bool ShellCommands::RunOptionsDialog() {
    return false;
}
