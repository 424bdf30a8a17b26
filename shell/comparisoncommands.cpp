/*
 * Compares the open project with what the panel holds or with another project file. The other side
 * is loaded into a scratch Session kept in other_, with its ScratchUi in otherUi_, and shown in
 * the DifferencesWindow kept in window_. Each new comparison first drops the previous one through
 * Forget. The window follows edits of the open project, sends chosen differences to the panel and
 * takes chosen values into the project. The report command reads the comparisons recorded in the
 * project.
 */
#include "comparisoncommands.h"

#include "commissioningreport.h"
#include "dialogstyle.h"
#include "differencesend.h"
#include "differenceswindow.h"
#include "model.h"
#include "projectfile.h"
#include "propagation.h"
#include "reportpreview.h"
#include "session.h"
#include "shellcommands.h"
#include "tfokienko.h"
#include "transferengine.h"
#include "transferreport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>

// The user interface of the scratch session: its transfer window and error dialogs are
// the program's; it asks no question (a comparison changes nothing).
class ComparisonCommands::ScratchUi : public SessionUi {
  public:
    ScratchUi(Session& scratch, ShellCommands& commands, QWidget* owner)
        : scratch_(scratch), commands_(commands), owner_(owner) {}
    // The program's dialog is called with the scratch error copied into the main session's
    // ErrorKind and ErrorDetail; the main session's own values are put back after the call.
    void ShowErrorDialog() override {
        Session& main = commands_.session();
        const int keptKind = main.ErrorKind;
        const QString keptDetail = main.ErrorDetail;
        main.ErrorKind = scratch_.ErrorKind;
        main.ErrorDetail = scratch_.ErrorDetail;
        // The message of a file that could not be loaded speaks of a new project; here only
        // the file beside the open project was not loaded.
        if (scratch_.ErrorKind == 4) {
            // Example: with the detail "X" the dialog shows "X" and then this line; with an empty
            // detail only this line.
            QStringList lines{QStringLiteral("Projekt pozostał bez zmian.")};
            if (!main.ErrorDetail.isEmpty()) {
                lines.prepend(main.ErrorDetail);
            }
            main.ErrorDetail = lines.join(QChar('\n'));
        }
        commands_.ShowErrorDialog();
        main.ErrorKind = keptKind;
        main.ErrorDetail = keptDetail;
    }
    bool ConfirmTransfer() override { return true; }
    void RunTransfer() override {
        TFOkienko window(scratch_, owner_);
        window.Run();
    }

  private:
    Session& scratch_;
    ShellCommands& commands_;
    // A QPointer reads null once the main window is gone.
    QPointer<QWidget> owner_;
};

ComparisonCommands::ComparisonCommands(ShellCommands& commands, QWidget* mainWindow)
    : session_(commands.session()), commands_(commands), mainWindow_(mainWindow) {}

// The window's callbacks capture this, so it goes with the commands.
ComparisonCommands::~ComparisonCommands() {
    delete window_;
}

// The window goes first: its takeValues callback reads other_->project.
void ComparisonCommands::Forget() {
    delete window_;
    otherUi_.reset();
    other_.reset();
}

bool ComparisonCommands::CompareWithPanel() {
    Forget();
    // The scratch session takes the main session's options and colour display; the transfer fills
    // only its own project.
    auto scratch = std::make_unique<Session>();
    scratch->options = session_.options;
    scratch->ColourDisplay = session_.ColourDisplay;
    // What the read does not bring (the level passwords) stays as the project has it.
    CopyConfiguration(scratch->project, session_.project);
    auto ui = std::make_unique<ScratchUi>(*scratch, commands_, mainWindow_);
    scratch->ui = ui.get();
    // GetAll is set only for the refresh and reset to 0 after it. When TransferDone stays false
    // the scratch session is dropped and no comparison is left open.
    scratch->TransferMode = TransferModes::GetAll;
    RefreshAfterTransfer(*scratch);
    scratch->TransferMode = 0;
    if (!scratch->TransferDone) {
        return false;
    }
    other_ = std::move(scratch);
    otherUi_ = std::move(ui);
    source_ = CompareSource::Panel;
    ShowDifferences(true, session_.options.Port);
    return true;
}

void ComparisonCommands::CompareWithFileCommand() {
    QFileDialog& dialog = commands_.CompareDialog();
    // Cancelling, or accepting with no file, does nothing; only the first selected file is
    // compared.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    CompareWithFile(dialog.selectedFiles().constFirst());
}

bool ComparisonCommands::CompareWithFile(const QString& path) {
    Forget();
    auto file = std::make_unique<Session>();
    file->options = session_.options;
    auto ui = std::make_unique<ScratchUi>(*file, commands_, mainWindow_);
    file->ui = ui.get();
    file->project.ProjectFileName = path;
    if (LoadProject(*file).status != LoadStatus::Loaded) {
        return false;
    }
    other_ = std::move(file);
    otherUi_ = std::move(ui);
    source_ = CompareSource::File;
    // The comparison is recorded against the file's name without its folder.
    ShowDifferences(false, QFileInfo(path).fileName());
    return true;
}

void ComparisonCommands::ShowDifferences(bool withPanel, const QString& against) {
    // Each opening records the comparison in lastComparison with the current time; the report
    // later reads it through WithPanel and WithFile.
    const ProjectComparison comparison = DiffProjects(session_.project, other_->project, source_);
    session_.project.lastComparison.Record(session_.project, comparison,
                                           QDateTime::currentDateTime(), against);
    auto* window =
        new DifferencesWindow(comparison, withPanel, against, session_.ColourDisplay, mainWindow_);
    window->Model().SetMaskSecrets(session_.options.MaskowanieHasel != 0);
    window->sendItems = [this](const std::vector<DiffItem>& items) { return SendAndCheck(items); };
    window->valuesNow = [this](const std::vector<Difference>& differences) {
        return ValuesNow(session_.project, differences);
    };
    // An edit of the project shows in the window at once.
    Project& project = session_.project;
    QObject::connect(&project.history, &History::Changed, window,
                     &DifferencesWindow::ScheduleRefresh);
    // Every table's Changed signal is connected as well as the history's; the window is the
    // receiver, so these connections end when it is deleted.
    for (TableId table : kAllTables) {
        QObject::connect(&project.Table(table), &TableStore::Changed, window,
                         &DifferencesWindow::ScheduleRefresh);
    }
    // Taking values copies the chosen differences from the other side into the project, tells the
    // program through projectChanged when it is set, and returns a fresh comparison for the window
    // to show.
    window->takeValues = [this](const std::vector<Difference>& chosen) {
        TakeDifferences(session_.project, other_->project, chosen);
        if (projectChanged) {
            projectChanged();
        }
        return DiffProjects(session_.project, other_->project, source_);
    };
    window_ = window;
    window->show();
    window->raise();
    window->activateWindow();
}

DifferencesSendResult ComparisonCommands::SendAndCheck(const std::vector<DiffItem>& items) {
    // The read back goes into a scratch copy: the project is what was sent.
    Session scratch;
    scratch.options = session_.options;
    scratch.ColourDisplay = session_.ColourDisplay;
    ScratchUi ui(scratch, commands_, mainWindow_);
    scratch.ui = &ui;
    // The clock times the whole send and read back; the elapsed milliseconds go into the status
    // report.
    QElapsedTimer clock;
    clock.start();
    const DifferencesSendResult result = SendDifferences(session_, items, &scratch);
    // Only a send that was read back notes its check in lastComparison; a declined send shows no
    // status either.
    if (result.readBack) {
        session_.project.lastComparison.NoteReadBack(session_.project, result.check,
                                                     QDateTime::currentDateTime());
    }
    if (!result.declined && showStatus) {
        showStatus(DifferencesSendReport(result, clock.elapsed()));
    }
    return result;
}

// WithPanel and WithFile give a comparison only while it still holds for the project; otherwise
// the optional stays empty and the report states none.
ReportOptions ComparisonCommands::ReportOptionsFor(const ReportChoice& choice) const {
    ReportOptions options;
    options.site = choice.site;
    options.engineer = choice.engineer;
    options.allAddresses = choice.allAddresses;
    options.projectFile = session_.project.ProjectFileName;
    options.printed = QDateTime::currentDateTime();
    options.programVersion = QStringLiteral("Konfigurator KVN80 " KVN80_VERSION);
    options.comparison = session_.project.lastComparison.WithPanel(session_.project);
    options.fileComparison = session_.project.lastComparison.WithFile(session_.project);
    return options;
}

// The dialog starts from the site and engineer kept in the options and the last allAddresses
// choice; on accept they are stored back before the report is built.
void ComparisonCommands::ReportCommand() {
    Options& kept = session_.options;
    const auto choice = TFRaport::Ask({kept.RaportObiekt, kept.RaportWykonawca, allAddresses_},
                                      commands_.DialogParent());
    if (!choice) {
        return;
    }
    kept.RaportObiekt = choice->site;
    kept.RaportWykonawca = choice->engineer;
    allAddresses_ = choice->allAddresses;
    commands_.RememberReportFields();

    const ReportOptions options = ReportOptionsFor(*choice);
    // The options are captured by reference; the PDF writer and paint handler run only inside
    // preview.exec().
    ReportPreview preview(
        [this, &options](const QString& path) {
            return WriteReportPdf(session_.project, options, path);
        },
        session_.project.ProjectFileName, commands_.Paths().projectsFolder,
        commands_.DialogParent());
    preview.setWindowTitle(QStringLiteral("Raport"));
    DialogStyle::NamePreviewControls(&preview);
    SetReportPageLayout(*preview.printer());
    QObject::connect(
        &preview, &QPrintPreviewDialog::paintRequested, &preview,
        [this, &options](QPrinter* printer) { PrintReport(session_.project, options, *printer); });
    preview.exec();
}
