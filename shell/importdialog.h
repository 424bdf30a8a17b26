#pragma once

#include "dialogstyle.h"
#include "sheetfiles.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;

// "Import": a spreadsheet file (.xlsx, .csv, Unicode text) for any of the four tables, each
// typed or chosen with its "Wybierz..." button. "IMPORTUJ" tries the files given (at least
// one): the dialog closes when they were taken, and stays with its lines as they are when
// they were refused, so that the user mends the file and tries again. "ANULUJ" closes it.
class ImportDialog : public ShellDialog {
    Q_OBJECT

  public:
    // Takes the files, or tells why not over the dialog (its parent for a message) and
    // returns the index of the first line refused.
    using Attempt =
        std::function<std::optional<size_t>(const std::vector<SheetFile>& files, QWidget* dialog)>;

    // folder: where the file choosers start. True when files were taken.
    static bool Ask(QWidget* parent, const QString& folder, const Attempt& attempt);

    ImportDialog(QWidget* parent, const QString& folder, Attempt attempt = {});
    std::vector<SheetFile> Files() const;
    // The line of a table.
    static size_t LineOf(TableId table);

    // By table: addresses, zones, devices, subordinate panels.
    std::array<QLineEdit*, 4> Paths{};
    std::array<QPushButton*, 4> Choosers{};
    QPushButton* Importuj = nullptr;
    QPushButton* Anuluj = nullptr;

  private:
    void Choose(size_t row);
    void UpdateButtons();
    void Try();

    QString folder_;
    Attempt attempt_;
};
