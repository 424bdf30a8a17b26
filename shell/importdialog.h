#pragma once

#include "dialogstyle.h"
#include "sheetfiles.h"

#include <array>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;

// "Import": a spreadsheet file (.csv) for any of the four tables, each typed or chosen with
// its "..." button. "IMPORTUJ" answers the files given (at least one); "ANULUJ" nothing.
class ImportDialog : public ShellDialog {
    Q_OBJECT

  public:
    // folder: where the file choosers start.
    static std::optional<std::vector<SheetFile>> Ask(QWidget* parent, const QString& folder);

    ImportDialog(QWidget* parent, const QString& folder);
    std::vector<SheetFile> Files() const;

    // By table: addresses, zones, devices, subordinate panels.
    std::array<QLineEdit*, 4> Paths{};
    std::array<QPushButton*, 4> Choosers{};
    QPushButton* Importuj = nullptr;
    QPushButton* Anuluj = nullptr;

  private:
    void Choose(size_t row);
    void UpdateButtons();

    QString folder_;
};
