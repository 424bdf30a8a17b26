#pragma once

#include "differenceswindow.h"
#include "projectdiff.h"
#include "tfraport.h"

#include <QPointer>

#include <functional>
#include <memory>

class QWidget;
class Session;
class ShellCommands;
struct ReportOptions;

// The main window's comparison and report commands: "Porównaj z centralą" (a full read
// into a scratch copy of the project), "Porównaj z plikiem", the differences window with
// its send and take commands, and "Raport". The open project is touched only by "Przyjmij"
// and the kept result of the last comparison.
class ComparisonCommands {
  public:
    ComparisonCommands(ShellCommands& commands, QWidget* mainWindow);
    ~ComparisonCommands();
    ComparisonCommands(const ComparisonCommands&) = delete;
    ComparisonCommands& operator=(const ComparisonCommands&) = delete;

    // Reads the whole panel in the transfer window and shows the differences; false when
    // the read did not complete (its error dialog told why) and nothing is shown.
    bool CompareWithPanel();
    // The file dialog, then CompareWithFile(path).
    void CompareWithFileCommand();
    // Loads the project file beside the open one and shows the differences; false when it
    // could not be loaded (the error dialog told why).
    bool CompareWithFile(const QString& path);
    // The report dialog, then the print preview of the report.
    void ReportCommand();
    // What the report is printed with for a choice: the project's file, now, and the last
    // comparison with the panel while the project still holds what was compared.
    ReportOptions ReportOptionsFor(const ReportChoice& choice) const;

    // Closes the differences window and forgets the other side (the project was replaced).
    void Forget();

    DifferencesWindow* Window() const { return window_; }
    // The other side of the last comparison: the panel's scratch copy or the file.
    const Session* Other() const { return other_.get(); }

    // Called after values were taken into the project: the main window refreshes.
    std::function<void()> projectChanged;
    // Shows what a send of differences did in the main window's status line.
    std::function<void(const QString&)> showStatus;

  private:
    class ScratchUi;
    void ShowDifferences(bool withPanel, const QString& against);
    // Sends the items with a read back into a scratch copy, notes the result with the
    // last comparison and tells the status line.
    DifferencesSendResult SendAndCheck(const std::vector<DiffItem>& items);

    Session& session_;
    ShellCommands& commands_;
    QPointer<QWidget> mainWindow_;
    std::unique_ptr<Session> other_;
    std::unique_ptr<ScratchUi> otherUi_;
    CompareSource source_ = CompareSource::File;
    QPointer<DifferencesWindow> window_;
    bool allAddresses_ = false;
};
