/*
 * Collects the settings for a change record: which earlier state of the project to compare
 * against, the site and engineer names, the sample seed and the walk-test sheet. The constructor
 * reads the journal kept beside the project file to offer its hand-over mark and its entries. It
 * then preselects the baseline from the previous choice and fills the other fields from it. Ask
 * runs the dialog and, only when Accept lets it close, returns Choice, which turns the checked
 * radio button back into a ProjectSource. The caller's file dialog is borrowed for picking a
 * baseline file.
 */
#include "tfprotokolzmian.h"

#include "dialogstyle.h"
#include "writablefields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Formats an entry as its number, local date and time, and event text. It then adds ": what" and
// ", suma" with the project sum, each only when it is not empty.
QString EntryText(const JournalEntry& e) {
    QString text = QStringLiteral("wpis %1, %2, %3")
                       .arg(e.number)
                       .arg(e.time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                            JournalEventText(e.event));
    if (!e.what.isEmpty()) {
        text += QStringLiteral(": ") + e.what;
    }
    if (!e.projectSum.isEmpty()) {
        text += QStringLiteral(", suma ") + e.projectSum;
    }
    return text;
}

constexpr int kMaxSeed = 999999;

} // namespace

quint32 TFProtokolZmian::NewSeed() {
    // bounded excludes its upper end, so the seed is from 100000 to 999999, always six digits.
    return quint32(QRandomGenerator::global()->bounded(100000, kMaxSeed + 1));
}

TFProtokolZmian::TFProtokolZmian(const QString& projectFile, const ChangeRecordChoice& start,
                                 QFileDialog& fileDialog, QWidget* parent)
    : QDialog(parent), projectFile_(projectFile), fileDialog_(fileDialog) {
    setWindowTitle(QStringLiteral("Protokół zmian"));
    auto* column = new QVBoxLayout(this);

    // The baseline.
    auto* box = new QGroupBox(QStringLiteral("Stan przed zmianą"), this);
    auto* grid = new QVBoxLayout(box);
    // The group keeps the three radio buttons exclusive; Choice asks the buttons themselves, not
    // the ids.
    sources_ = new QButtonGroup(this);
    HandOverRadio = new QRadioButton(QStringLiteral("Stan odbioru z dziennika projektu"), box);
    EntryRadio = new QRadioButton(QStringLiteral("Wpis dziennika projektu:"), box);
    EntryList = new QComboBox(box);
    EntryList->setAccessibleName(QStringLiteral("Wpis dziennika"));
    FileRadio = new QRadioButton(QStringLiteral("Plik projektu:"), box);
    FileEdit = new QLineEdit(box);
    FileEdit->setAccessibleName(QStringLiteral("Plik projektu ze stanem przed zmianą"));
    ChooseFileButton = new QPushButton(QStringLiteral("Wybierz..."), box);
    sources_->addButton(HandOverRadio, 0);
    sources_->addButton(EntryRadio, 1);
    sources_->addButton(FileRadio, 2);
    grid->addWidget(HandOverRadio);
    grid->addWidget(EntryRadio);
    grid->addWidget(EntryList);
    grid->addWidget(FileRadio);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(FileEdit, 1);
    fileRow->addWidget(ChooseFileButton);
    grid->addLayout(fileRow);
    column->addWidget(box);

    // What the journal beside the project offers: its hand-over mark, and every entry that
    // keeps a project.
    QString journalProblem;
    std::optional<JournalEntry> handOver;
    const QString journalPath = Journal::PathFor(projectFile_);
    // With no project file or no journal file, nothing is read and both journal choices end up
    // disabled.
    const bool hasJournal = !projectFile_.isEmpty() && QFileInfo::exists(journalPath);
    if (hasJournal) {
        Journal journal;
        journal.Attach(journalPath);
        const std::vector<JournalEntry> entries = journal.Entries(&journalProblem);
        // Entries are listed from the last one returned to the first, each with its number as item
        // data. Only entries with a configuration hash can serve as a baseline, and hand-over
        // events are left out because the hand-over has its own radio button.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (!it->configurationHash.isEmpty() && it->event != JournalEvent::HandOver) {
                EntryList->addItem(EntryText(*it), it->number);
            }
        }
        handOver = journal.HandOver();
    }
    if (handOver) {
        HandOverRadio->setText(HandOverRadio->text() +
                               QStringLiteral(" (%1)").arg(EntryText(*handOver)));
    } else {
        HandOverRadio->setText(HandOverRadio->text() +
                               (hasJournal ? QStringLiteral(" (nie oznaczono)")
                                           : QStringLiteral(" (projekt nie ma dziennika)")));
    }
    HandOverRadio->setEnabled(handOver.has_value());
    // An empty list disables the entry choice, so it cannot be checked by hand.
    EntryRadio->setEnabled(EntryList->count() > 0);
    EntryList->setEnabled(EntryList->count() > 0);
    if (!journalProblem.isEmpty()) {
        auto* problem =
            new QLabel(QStringLiteral("Dziennika nie odczytano: ") + journalProblem, box);
        problem->setTextFormat(Qt::PlainText); // the reason names the journal's path
        problem->setWordWrap(true);
        grid->addWidget(problem);
    }

    // The start: what was chosen last where it is still offered, else the hand-over, else
    // the newest entry, else a file.
    const ProjectSource& s = start.baseline;
    // The previous baseline counts as this project's journal only when it names this same project
    // file.
    const bool ownJournal = !projectFile_.isEmpty() && s.projectFile == projectFile_;
    // A file baseline is one that names neither the hand-over, nor an entry, nor this project
    // itself.
    const bool file = !s.handOver && s.entry == 0 && !s.projectFile.isEmpty() && !ownJournal;
    if (file) {
        FileEdit->setText(QDir::toNativeSeparators(s.projectFile));
    }
    // For example, if entry 12 of this project was chosen last time and 12 is still listed, it is
    // selected again. Otherwise the order falls through to the hand-over, then the top of the
    // list, then the file field.
    if (ownJournal && s.entry > 0 && EntryList->findData(s.entry) >= 0) {
        EntryRadio->setChecked(true);
        EntryList->setCurrentIndex(EntryList->findData(s.entry));
    } else if (file) {
        FileRadio->setChecked(true);
    } else if (handOver) {
        HandOverRadio->setChecked(true);
    } else if (EntryList->count() > 0) {
        EntryRadio->setChecked(true);
    } else {
        FileRadio->setChecked(true);
    }
    // Choosing an entry or typing a file chooses that kind of baseline.
    connect(EntryList, &QComboBox::activated, EntryRadio, [this] { EntryRadio->setChecked(true); });
    connect(FileEdit, &QLineEdit::textEdited, FileRadio, [this] { FileRadio->setChecked(true); });
    connect(ChooseFileButton, &QPushButton::clicked, this, &TFProtokolZmian::ChooseFile);

    auto* form = new QFormLayout;
    SiteEdit = new QLineEdit(start.site, this);
    SiteEdit->setAccessibleName(QStringLiteral("Obiekt"));
    EngineerEdit = new QLineEdit(start.engineer, this);
    EngineerEdit->setAccessibleName(QStringLiteral("Wykonawca"));
    SeedBox = new QSpinBox(this);
    SeedBox->setRange(0, kMaxSeed);
    // A seed from an earlier choice is shown as it is; values below 100000 can also be typed,
    // since the range starts at 0.
    SeedBox->setValue(int(start.seed));
    SeedBox->setAccessibleName(QStringLiteral("Ziarno losowania próbki"));
    SeedBox->setToolTip(QStringLiteral("To samo ziarno losuje tę samą próbkę adresów; "
                                       "protokół je drukuje"));
    WalkTestBox = new QCheckBox(QStringLiteral("Dołącz arkusz próby obchodowej"), this);
    WalkTestBox->setChecked(start.walkTest);
    form->addRow(QStringLiteral("Obiekt:"), SiteEdit);
    form->addRow(QStringLiteral("Wykonawca:"), EngineerEdit);
    // The site and the engineer go into the settings file, as the report's do.
    auto* note = new QLabel(this);
    note->setWordWrap(true);
    note->hide();
    form->addRow(note);
    auto* writable = new WritableFields(note, this);
    writable->Keep(SiteEdit, QStringLiteral("Obiekt"));
    writable->Keep(EngineerEdit, QStringLiteral("Wykonawca"));
    form->addRow(QStringLiteral("Ziarno próbki:"), SeedBox);
    form->addRow(WalkTestBox);
    column->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    // Podgląd goes through Accept's check; Anuluj rejects directly.
    buttons->addButton(QStringLiteral("Podgląd"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFProtokolZmian::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    setMinimumWidth(520);
}

std::optional<ChangeRecordChoice> TFProtokolZmian::Ask(const QString& projectFile,
                                                       const ChangeRecordChoice& start,
                                                       QFileDialog& fileDialog, QWidget* parent) {
    TFProtokolZmian dialog(projectFile, start, fileDialog, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Choice();
}

ChangeRecordChoice TFProtokolZmian::Choice() const {
    ChangeRecordChoice c;
    c.site = SiteEdit->text().trimmed();
    c.engineer = EngineerEdit->text().trimmed();
    c.seed = quint32(SeedBox->value());
    c.walkTest = WalkTestBox->isChecked();
    // For the hand-over and an entry, the baseline keeps this project's file, whose journal holds
    // them; only the file case replaces it.
    c.baseline.projectFile = projectFile_;
    if (HandOverRadio->isChecked()) {
        c.baseline.handOver = true;
    } else if (EntryRadio->isChecked()) {
        // The entry's number, stored as item data when the list was filled.
        c.baseline.entry = EntryList->currentData().toInt();
    } else {
        // Separators go back to '/' form, undoing the native form shown in the field.
        c.baseline.projectFile = QDir::fromNativeSeparators(FileEdit->text().trimmed());
    }
    return c;
}

void TFProtokolZmian::ChooseFile() {
    // A typed path is preselected in the borrowed dialog.
    if (!FileEdit->text().trimmed().isEmpty()) {
        fileDialog_.selectFile(FileEdit->text().trimmed());
    }
    if (fileDialog_.exec() == QDialog::Accepted && !fileDialog_.selectedFiles().isEmpty()) {
        FileEdit->setText(QDir::toNativeSeparators(fileDialog_.selectedFiles().constFirst()));
        // Checked here because setText, unlike typing, does not emit textEdited.
        FileRadio->setChecked(true);
    }
}

void TFProtokolZmian::Accept() {
    // The one check before closing: a file baseline needs a name, and the focus goes to the field
    // so one can be typed.
    if (FileRadio->isChecked() && FileEdit->text().trimmed().isEmpty()) {
        DialogStyle::ShowMessage(this,
                                 QStringLiteral("Podaj plik projektu ze stanem przed zmianą."));
        FileEdit->setFocus();
        return;
    }
    accept();
}
