#include "shellcommands.h"

#include "cp1250.h"
#include "dialogstyle.h"
#include "passwordfile.h"
#include "projectfile.h"
#include "tablewindow.h"
#include "tfcheckpass.h"
#include "tferror.h"
#include "tfodczytzapis.h"
#include "tfopcje.h"
#include "tfprzedwyslaniem.h"
#include "tfzmiany.h"
#include "windowplacement.h"
#include "windowtitle.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QString kUnnamedProject = QStringLiteral("beznazwy");

// The widget whose placement a table window keeps: its frame inside the main window.
QWidget* PlacedWidget(TableWindow* window) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        return frame;
    }
    return window;
}

} // namespace

ShellCommands::ShellCommands(Session& session, QWidget* mainWindow, AppPaths paths)
    : PasswordFileName(paths.passwordFile), session_(session), mainWindow_(mainWindow),
      paths_(std::move(paths)), recovery_(QFileInfo(paths_.settingsFile).absolutePath()) {}

ShellCommands::~ShellCommands() {
    delete openDialog_;
    delete saveDialog_;
    delete chooserOpenDialog_;
}

QWidget* ShellCommands::DialogParent() const {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return mainWindow_;
}

QString ShellCommands::Caption() const {
    // The main window's title names the project; the dialogs keep the program's caption.
    return ProgramCaption();
}

void ShellCommands::ShowMessage(const QString& text) const {
    DialogStyle::ShowMessage(DialogParent(), text);
}

// ---- file dialogs

QFileDialog* ShellCommands::MakeFileDialog(bool save) const {
    auto* dialog = new QFileDialog(mainWindow_);
    // Qt's own dialog: the same on every desktop, in Polish, and reachable by the tests.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilter(QStringLiteral("Plik projektu centrali (*.prc)"));
    dialog->setDefaultSuffix(QStringLiteral("prc"));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setSizeGripEnabled(true);
    DialogStyle::NameFileDialogControls(dialog);
    // Without "projekty" the dialog starts in its own default folder.
    if (QFileInfo(paths_.projectsFolder).isDir()) {
        dialog->setDirectory(paths_.projectsFolder);
    }
    return dialog;
}

QFileDialog& ShellCommands::CompareDialog() {
    if (!compareDialog_) {
        compareDialog_ = MakeFileDialog(false);
        compareDialog_->setWindowTitle(QStringLiteral("Porównaj z plikiem"));
    }
    return *compareDialog_;
}

QFileDialog& ShellCommands::OpenDialog() {
    if (!openDialog_) {
        openDialog_ = MakeFileDialog(false);
    }
    return *openDialog_;
}

QFileDialog& ShellCommands::SaveDialog() {
    if (!saveDialog_) {
        saveDialog_ = MakeFileDialog(true);
    }
    return *saveDialog_;
}

QFileDialog& ShellCommands::ChooserOpenDialog() {
    if (!chooserOpenDialog_) {
        chooserOpenDialog_ = MakeFileDialog(false);
    }
    return *chooserOpenDialog_;
}

void ShellCommands::OfferProjectName(QFileDialog& dialog) const {
    // The open project's own file, never the last name chosen for another project: a
    // save over a different project would then rest on the overwrite question alone.
    const QString& name = session_.project.ProjectFileName;
    if (name != kUnnamedProject) {
        const QFileInfo file(name);
        dialog.setDirectory(file.absolutePath());
        dialog.selectFile(file.fileName());
        return;
    }
    if (QFileInfo(paths_.projectsFolder).isDir()) {
        dialog.setDirectory(paths_.projectsFolder);
    }
    // No name yet: the field starts empty (selectFile cannot clear Qt's own dialog).
    if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        field->clear();
    }
}

// ---- project commands

bool ShellCommands::SaveToCurrentName(const QString& previousName) {
    Project& project = session_.project;
    const SaveResult result = SaveProject(project);
    if (result.ok) {
        return true;
    }
    // The project is not in that file: a later question must not take it for saved there.
    const QString failedName = project.ProjectFileName;
    project.ProjectFileName = previousName;
    ShowMessage(QStringLiteral("Nie udało się zapisać projektu w pliku:\n%1\n\n%2\n\n"
                               "Zmiany nie zostały zapisane.")
                    .arg(QDir::toNativeSeparators(failedName), result.error));
    return false;
}

bool ShellCommands::SaveThroughDialog() {
    QFileDialog& dialog = SaveDialog();
    OfferProjectName(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    Project& project = session_.project;
    const QString previousName = project.ProjectFileName;
    project.ProjectFileName = dialog.selectedFiles().constFirst();
    return SaveToCurrentName(previousName);
}

bool ShellCommands::AskSaveChanges() {
    Project& project = session_.project;
    if (!project.ProjectChanged) {
        return true;
    }
    switch (TFZmiany::Ask(DialogParent(), Caption())) {
    case TFZmiany::Answer::Save:
        return SaveCommand();
    case TFZmiany::Answer::DoNotSave:
        return true;
    case TFZmiany::Answer::Cancel:
        break;
    }
    return false;
}

bool ShellCommands::NewCommand() {
    if (!AskSaveChanges()) {
        return false;
    }
    NewProject(session_.project);
    return true;
}

bool ShellCommands::OpenCommand() {
    if (!AskSaveChanges()) {
        return false;
    }
    QFileDialog& dialog = OpenDialog();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    // Replaced either way: a file that cannot be loaded leaves a new project.
    OpenProjectFile(dialog.selectedFiles().constFirst());
    return true;
}

bool ShellCommands::OpenProjectFile(const QString& path) {
    session_.project.ProjectFileName = path;
    return LoadProject(session_).status == LoadStatus::Loaded;
}

bool ShellCommands::SaveCommand() {
    const Project& project = session_.project;
    if (project.ProjectFileName == kUnnamedProject) {
        return SaveThroughDialog();
    }
    return SaveToCurrentName(project.ProjectFileName);
}

bool ShellCommands::SaveAsCommand() {
    return SaveThroughDialog();
}

bool ShellCommands::ChooseStartupProject() {
    const auto choice = TFOdczytZapis::Ask(DialogParent(), Caption(), ChooserOpenDialog());
    if (!choice) {
        return false;
    }
    if (choice->open) {
        session_.project.ProjectFileName = choice->fileName;
        LoadProject(session_);
    } else {
        NewProject(session_.project);
    }
    return true;
}

// ---- recovery copy

bool ShellCommands::OfferRecovery() {
    if (!recovery_.Acquire()) {
        return false; // another running program keeps the copy, or none can be kept here
    }
    const std::optional<RecoveryCopy::Found> found = recovery_.Find();
    if (!found) {
        return false;
    }
    const bool unnamed = found->projectFile.isEmpty() || found->projectFile == kUnnamedProject;
    const QString what =
        unnamed ? QStringLiteral("nowego projektu")
                : QStringLiteral("projektu „%1”").arg(QDir::toNativeSeparators(found->projectFile));
    QMessageBox box(QMessageBox::Question, Caption(),
                    QStringLiteral("Program nie został ostatnio zamknięty jak zwykle. Zostały "
                                   "niezapisane zmiany %1 (kopia z %2).\n\nCzy odzyskać te "
                                   "zmiany?\nTAK: projekt otworzy się z nimi, nadal "
                                   "niezapisany.\nNIE: kopia zostanie odłożona do pliku "
                                   "„%3”.")
                        .arg(what, found->written.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                             QDir::toNativeSeparators(recovery_.AsidePath())),
                    QMessageBox::NoButton, DialogParent());
    QPushButton* yes = box.addButton(QStringLiteral("TAK"), QMessageBox::YesRole);
    // An action role, not "no": Escape must not answer a question that sets work aside.
    box.addButton(QStringLiteral("NIE"), QMessageBox::ActionRole);
    box.setDefaultButton(yes);
    DialogStyle::NameControls(&box);
    box.exec();
    QString unreadable;
    if (box.clickedButton() == yes) {
        const LoadResult restored = recovery_.Restore(session_);
        if (restored.status == LoadStatus::Loaded) {
            return true;
        }
        unreadable = QStringLiteral("Nie można odczytać kopii niezapisanych zmian: %1\n")
                         .arg(restored.detail);
    }
    if (const auto failure = recovery_.SetAside()) {
        // The copy stays where it is, and this run keeps none that would replace it.
        recovery_.Release();
        recoveryStopped_ = true;
        ShowMessage(unreadable +
                    QStringLiteral("Kopii nie można odłożyć (%1): zostaje w pliku "
                                   "„%2”, a do zamknięcia programu nowa kopia "
                                   "nie będzie zapisywana.")
                        .arg(*failure, QDir::toNativeSeparators(recovery_.CopyPath())));
    } else if (!unreadable.isEmpty()) {
        ShowMessage(unreadable + QStringLiteral("Kopia została odłożona do pliku „%1”.")
                                     .arg(QDir::toNativeSeparators(recovery_.AsidePath())));
    }
    return false;
}

QString ShellCommands::KeepRecoveryCopy() {
    const auto notWritten = [](const QString& reason) {
        return QStringLiteral("Kopia niezapisanych zmian nie została zapisana: %1").arg(reason);
    };
    if (recoveryStopped_) {
        return {};
    }
    if (!recovery_.Held()) {
        // Another running program keeps the copy: tried again at every call, so that the
        // copy is taken over as soon as that program ends.
        if (!recovery_.Acquire()) {
            if (!recovery_.LockProblem().isEmpty()) {
                return notWritten(recovery_.LockProblem());
            }
            recoveryHeldElsewhere_ = true;
            const qint64 process = recovery_.HolderProcess();
            return QStringLiteral("Kopię niezapisanych zmian prowadzi inny uruchomiony program "
                                  "KVN80%1: zmiany w tym oknie nie są zabezpieczone do czasu "
                                  "jego zamknięcia.")
                .arg(process > 0 ? QStringLiteral(" (proces %1)").arg(process) : QString());
        }
        if (std::exchange(recoveryHeldElsewhere_, false)) {
            recoveryNote_ = QStringLiteral("Kopię niezapisanych zmian prowadzi teraz ten program.");
            // The other program ended without removing its copy (it was killed): that
            // copy is another project's unsaved work, kept beside rather than replaced.
            if (recovery_.Exists()) {
                if (const auto failure = recovery_.SetAside()) {
                    recovery_.Release();
                    recoveryStopped_ = true;
                    return notWritten(
                        QStringLiteral("kopii pozostawionej przez inny program nie "
                                       "można odłożyć (%1); zostaje w pliku „%2”")
                            .arg(*failure, QDir::toNativeSeparators(recovery_.CopyPath())));
                }
                recoveryNote_ += QStringLiteral(" Kopia pozostawiona przez tamten program została "
                                                "odłożona do pliku „%1”.")
                                     .arg(QDir::toNativeSeparators(recovery_.AsidePath()));
            }
        }
    }
    if (!session_.project.ProjectChanged) {
        // Saved, or given up ("Nowy", "Otwórz" after "NIE ZAPISUJ"): gone at once, so that
        // a crash now does not offer what the user let go.
        if (recovery_.Exists()) {
            recovery_.Remove();
        }
        return {};
    }
    // During a transfer the project is being rewritten from the panel.
    if (session_.TransferMode != 0) {
        return {};
    }
    // Written only when the project differs from the last copy.
    const auto failure = recovery_.Write(session_.project);
    return failure ? notWritten(*failure) : QString();
}

void ShellCommands::DropRecoveryCopy() {
    recovery_.Remove();
    recovery_.Release(); // the program is ending
    recoveryStopped_ = true;
}

// ---- questions

bool ShellCommands::ConfirmTransfer() {
    if (session_.QuestionKind == 0) {
        return true;
    }
    if (!TFPrzedWyslaniem::Ask(DialogParent(), Caption(), session_.QuestionKind)) {
        session_.QuestionKind = 0;
        return false;
    }
    return true;
}

void ShellCommands::ShowErrorDialog() {
    TFError dialog(session_.ErrorKind, Caption(), DialogParent(), session_.ErrorDetail);
    dialog.exec();
}

bool ShellCommands::OfferSendRest(int from, int items, const QString& caption) {
    QMessageBox box(QMessageBox::Question, Caption(),
                    QStringLiteral("Wysyłanie zatrzymało się na pozycji %1 z %2 (%3). Pozycje "
                                   "przed nią centrala potwierdziła.\n\nWysłać pozostałe, od "
                                   "pozycji %1 do %2? Sprawdź najpierw połączenie z centralą.")
                        .arg(from)
                        .arg(items)
                        .arg(caption.simplified()),
                    QMessageBox::NoButton, DialogParent());
    QPushButton* send = box.addButton(QStringLiteral("Wyślij pozostałe"), QMessageBox::AcceptRole);
    // As before every send, a key pressed out of habit sends nothing.
    QPushButton* no = box.addButton(QStringLiteral("Nie wysyłaj"), QMessageBox::RejectRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    DialogStyle::NameControls(&box);
    box.exec();
    return box.clickedButton() == send;
}

// ---- password

void ShellCommands::ReadPasswordFile() {
    PasswordFileName = paths_.passwordFile;
    // A file that cannot be read or created gives the initial content without a message;
    // the next close request writes the file and reports there if it still fails.
    const PasswordFileRead read = ::ReadPasswordFile(PasswordFileName);
    passwordFileRead_ = true;
    CheckPasswordAtStart = read.settings.CheckPasswordAtStart;
    AccessPassword = Cp1250::Decode(read.settings.AccessPassword);
}

bool ShellCommands::CheckStartupPassword() {
    if (CheckPasswordAtStart == 0) {
        return true;
    }
    const TFCheckPass::Answer answer = TFCheckPass::Ask(DialogParent(), AccessPassword);
    if (answer.changeShown) {
        if (answer.newPassword) {
            AccessPassword = *answer.newPassword;
            CheckPasswordAtStart = 1;
        }
        WritePasswordFile();
    }
    return answer.admitted;
}

namespace {

std::optional<QString> WritePasswordSettings(const QString& path, int check,
                                             const QString& password) {
    PasswordSettings settings;
    settings.CheckPasswordAtStart = check;
    if (!Cp1250::Encode(password, &settings.AccessPassword)) {
        return QStringLiteral("hasło zawiera znak spoza strony kodowej Windows-1250");
    }
    return ::WritePasswordFile(path, settings);
}

QString FileFailure(const QString& what, const QString& path, const QString& reason) {
    return QStringLiteral("Nie udało się zapisać %1:\n%2\n\n%3")
        .arg(what, QDir::toNativeSeparators(path), reason);
}

const QString kPasswordFileWhat = QStringLiteral("pliku hasła");
const QString kSettingsFileWhat = QStringLiteral("pliku ustawień");

// The entries a settings save left out, named, for the message after it: the rest of the
// file was written.
QString LeftOutText(const QString& path, const std::vector<SettingsFile::LeftOut>& leftOut) {
    QStringList lines;
    for (const SettingsFile::LeftOut& entry : leftOut) {
        lines << (entry.key.isEmpty()
                      ? QStringLiteral("sekcja [%1]: %2").arg(entry.section, entry.reason)
                      : QStringLiteral("„%1” w sekcji [%2]: %3")
                            .arg(entry.key, entry.section, entry.reason));
    }
    return QStringLiteral("Nie udało się zapisać w %1:\n%2\n\n%3\n\nPozostałe ustawienia "
                          "zostały zapisane.")
        .arg(kSettingsFileWhat, QDir::toNativeSeparators(path), lines.join(QLatin1Char('\n')));
}

} // namespace

bool ShellCommands::WritePasswordFile() {
    if (const auto error =
            WritePasswordSettings(PasswordFileName, CheckPasswordAtStart, AccessPassword)) {
        ShowMessage(FileFailure(kPasswordFileWhat, PasswordFileName, *error));
        return false;
    }
    return true;
}

// ---- options

bool ShellCommands::HasSavedPlacement() const {
    return settings_.IntValue(kOptionsSection, QStringLiteral("Width"), 0) > 0;
}

void ShellCommands::LoadOptions(const std::vector<TableWindow*>& windows) {
    // An unreadable file is as good as none: the defaults, and the file is written anew at
    // the next close request.
    settings_.Load(paths_.settingsFile);
    settingsLoaded_ = true;

    for (TableWindow* window : windows) {
        const QString section = window->SettingsSection();
        for (int column = 0; column < window->ColumnCount(); ++column) {
            const int width = settings_.IntValue(section, window->ColumnWidthKey(column),
                                                 window->BaseColumnWidth(column));
            // A column of no width could not be found again to widen it.
            if (width > 0) {
                window->SetColumnWidth(column, width);
            }
        }
    }

    Options& options = session_.options;
    options = ReadOptions(settings_);

    if (mainWindow_) {
        WindowPlacement::Apply(settings_, kOptionsSection, mainWindow_);
    }
    for (TableWindow* window : windows) {
        WindowPlacement::Apply(settings_, window->SettingsSection(), PlacedWidget(window));
    }
    for (TableWindow* window : windows) {
        window->ApplyHints(options.WyswietlajPodpowiedzi != 0);
    }
}

void ShellCommands::SaveOptions(const std::vector<TableWindow*>& windows) {
    if (!settingsLoaded_) {
        // Keeps what the file holds besides the program's own entries.
        settings_.Load(paths_.settingsFile);
        settingsLoaded_ = true;
    }
    for (TableWindow* window : windows) {
        const QString section = window->SettingsSection();
        for (int column = 0; column < window->ColumnCount(); ++column) {
            settings_.SetIntValue(section, window->ColumnWidthKey(column),
                                  window->BaseColumnWidth(column));
        }
    }

    WriteOptions(settings_, session_.options);

    if (mainWindow_) {
        WindowPlacement::Save(settings_, kOptionsSection, mainWindow_);
    }
    for (TableWindow* window : windows) {
        WindowPlacement::Save(settings_, window->SettingsSection(), PlacedWidget(window));
    }

    if (!passwordFileRead_) {
        // Never write a password file that was not read: it would lose the user's password.
        ReadPasswordFile();
    }
    QStringList failures;
    std::vector<SettingsFile::LeftOut> leftOut;
    if (const auto error = settings_.Save(paths_.settingsFile, &leftOut)) {
        failures << FileFailure(kSettingsFileWhat, paths_.settingsFile, *error);
    } else if (!leftOut.empty()) {
        failures << LeftOutText(paths_.settingsFile, leftOut);
    }
    if (const auto error =
            WritePasswordSettings(PasswordFileName, CheckPasswordAtStart, AccessPassword)) {
        failures << FileFailure(kPasswordFileWhat, PasswordFileName, *error);
    }
    if (!failures.isEmpty()) {
        ShowMessage(failures.join(QStringLiteral("\n\n")));
    }
}

void ShellCommands::RememberReportFields() {
    if (!settingsLoaded_) {
        settings_.Load(paths_.settingsFile);
        settingsLoaded_ = true;
    }
    WriteOptions(settings_, session_.options);
    std::vector<SettingsFile::LeftOut> leftOut;
    if (const auto error = settings_.Save(paths_.settingsFile, &leftOut)) {
        ShowMessage(FileFailure(kSettingsFileWhat, paths_.settingsFile, *error));
    } else if (!leftOut.empty()) {
        ShowMessage(LeftOutText(paths_.settingsFile, leftOut));
    }
}

bool ShellCommands::RunOptionsDialog() {
    const auto answer = TFOpcje::Ask(DialogParent(), session_.options, CheckPasswordAtStart != 0);
    if (!answer) {
        return false;
    }
    session_.options = answer->options;
    if (answer->newPassword) {
        AccessPassword = *answer->newPassword;
    }
    CheckPasswordAtStart = answer->checkPasswordAtStart ? 1 : 0;
    return true;
}
