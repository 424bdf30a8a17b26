/*
 * Implements the spreadsheet import dialog: one line per table in kRows order, each with a path
 * field and a chooser button. Files() collects the non-blank lines; Try() hands them to the
 * Attempt callback and either accepts the dialog or puts the focus back on the line that was
 * refused. UpdateButtons keeps "IMPORTUJ" enabled only while at least one line is filled, and
 * every path change calls it again.
 */
#include "importdialog.h"

#include "tabledescription.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The order of this array fixes which table each index of Paths and Choosers belongs to, and which
// row it takes in the grid.
constexpr TableId kRows[] = {TableId::Tabela, TableId::Strefy, TableId::MUW, TableId::CP};

} // namespace

bool ImportDialog::Ask(QWidget* parent, const QString& folder, const Attempt& attempt) {
    ImportDialog dialog(parent, folder, attempt);
    return dialog.exec() == QDialog::Accepted;
}

size_t ImportDialog::LineOf(TableId table) {
    // A table not among the four gives std::size(kRows), which is 4, one past the last line.
    return size_t(std::find(std::begin(kRows), std::end(kRows), table) - std::begin(kRows));
}

ImportDialog::ImportDialog(QWidget* parent, const QString& folder, Attempt attempt)
    : ShellDialog(parent, Frame::CloseBox, true), folder_(folder), attempt_(std::move(attempt)) {
    setWindowTitle(QStringLiteral("Import z arkusza"));
    auto* layout = new QGridLayout(this);
    auto* intro = new QLabel(QStringLiteral("Pliki tabel: skoroszyt .xlsx, CSV albo tekst "
                                            "Unicode (tylko podane tabele się zmienią):"),
                             this);
    layout->addWidget(intro, 0, 0, 1, 3);
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const QString caption = Describe(kRows[i]).caption;
        auto* label = new QLabel(caption + QLatin1Char(':'), this);
        Paths[i] = new QLineEdit(this);
        Paths[i]->setMinimumWidth(320);
        Paths[i]->setAccessibleName(QStringLiteral("Plik tabeli %1").arg(caption));
        label->setBuddy(Paths[i]);
        Choosers[i] = new QPushButton(QStringLiteral("Wybierz..."), this);
        Choosers[i]->setAccessibleDescription(
            QStringLiteral("Wybierz plik tabeli %1").arg(caption));
        // Keeping the chooser from becoming default keeps Enter in a path line from opening the
        // file dialog.
        Choosers[i]->setAutoDefault(false);
        connect(Choosers[i], &QPushButton::clicked, this, [this, i] { Choose(i); });
        connect(Paths[i], &QLineEdit::textChanged, this, &ImportDialog::UpdateButtons);
        // Enter in a file's line answers as "IMPORTUJ" does.
        connect(Paths[i], &QLineEdit::returnPressed, this, [this] {
            if (Importuj->isEnabled()) {
                Try();
            }
        });
        // Row 0 holds the introductory text, so table i goes in row i+1, and the buttons go in row
        // 5, below the last table.
        const int row = int(i) + 1;
        layout->addWidget(label, row, 0);
        layout->addWidget(Paths[i], row, 1);
        layout->addWidget(Choosers[i], row, 2);
    }
    Importuj = DialogStyle::AnswerButton(QStringLiteral("IMPORTUJ"), DialogStyle::kGreen, this);
    Anuluj = DialogStyle::AnswerButton(QStringLiteral("ANULUJ"), DialogStyle::kMaroon, this);
    connect(Importuj, &QPushButton::clicked, this, &ImportDialog::Try);
    connect(Anuluj, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Importuj);
    buttons->addWidget(Anuluj);
    layout->addLayout(buttons, int(std::size(kRows)) + 1, 0, 1, 3);
    // With a fixed size the dialog cannot be resized; it takes whatever size its contents need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    DialogStyle::NameControls(this);
    // Called once here because textChanged has not fired yet, so "IMPORTUJ" starts disabled.
    UpdateButtons();
    Paths[0]->setFocus();
}

std::vector<SheetFile> ImportDialog::Files() const {
    std::vector<SheetFile> files;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const QString path = Paths[i]->text().trimmed();
        // Lines that are blank or only whitespace are skipped, so the result follows kRows order
        // and holds only the tables given. For example, with only the third line filled, it holds
        // one file for TableId::MUW.
        if (!path.isEmpty()) {
            files.push_back({kRows[i], path});
        }
    }
    return files;
}

void ImportDialog::Try() {
    const std::vector<SheetFile> files = Files();
    if (files.empty()) {
        return;
    }
    // Without a callback the dialog just accepts, and the caller reads Files() afterwards.
    if (!attempt_) {
        accept();
        return;
    }
    const auto refused = attempt_(files, this);
    if (!refused) {
        accept();
        return;
    }
    // The paths stay as typed; the keyboard goes to the first file refused.
    if (*refused < Paths.size()) {
        Paths[*refused]->setFocus();
        Paths[*refused]->selectAll();
    }
}

void ImportDialog::UpdateButtons() {
    Importuj->setEnabled(!Files().empty());
}

void ImportDialog::Choose(size_t row) {
    QFileDialog dialog(this);
    // Qt's own dialog, as for the project files.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    DialogStyle::NameFileDialogControls(&dialog);
    dialog.setNameFilters(
        {QStringLiteral("Arkusze (*.xlsx *.csv *.txt)"), QStringLiteral("Wszystkie pliki (*)")});
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString current = Paths[row]->text().trimmed();
    // The chooser starts in the folder of the path already typed, or in the given folder when the
    // line is blank. It keeps Qt's default when that place is not an existing directory.
    const QString start = current.isEmpty() ? folder_ : QFileInfo(current).absolutePath();
    if (QFileInfo(start).isDir()) {
        dialog.setDirectory(start);
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        Paths[row]->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
    }
}
