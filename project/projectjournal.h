#pragma once

#include "journal.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Project;
class Session;
struct LoadResult;
struct SaveResult;

// The journal of the session's project: the one place where the program and the
// command-line tool write its entries. It follows the project's file (attached on load
// and save, in memory for a project without a file until its first save, taken along by
// a save under a new name) and fills in what every entry holds besides its own facts: the
// engineer last typed for the report, the port, the project's fingerprint and its
// configuration.
//
// Off until the owner turns it on: scratch sessions (the panel's copy read for a
// comparison, a file compared beside the project) keep no journal.
//
// Writing it never stops the work: a failure is told through `notify` (the status line,
// standard error), and the caller goes on.
class ProjectJournal {
  public:
    explicit ProjectJournal(Session& session);
    ProjectJournal(const ProjectJournal&) = delete;
    ProjectJournal& operator=(const ProjectJournal&) = delete;

    void Enable(bool on = true) { enabled_ = on; }
    bool Enabled() const { return enabled_; }

    // Where problems of the journal are told; nothing is said without it. An empty text
    // after a problem: the journal is written again.
    std::function<void(const QString&)> notify;

    // After the project was loaded from projectFile: its journal from now on. A chain
    // broken outside the program is told and kept in Broken.
    void Follow(const QString& projectFile);
    // A new project, or one that has no file yet: a fresh journal in memory.
    void Reset();
    // After the project was saved to its file: a journal kept in memory goes to the
    // file's journal, one of another file is taken along (an entry says from where); an
    // entry when the file's bytes changed.
    void Saved(const QByteArray& bytes, bool fileChanged);

    // Adds an entry for the project as it is now: engineer, port and fingerprint are
    // filled in where the entry leaves them empty; the configuration (the project file's
    // bytes) is kept with it unless withConfiguration is false.
    void Record(JournalEntry entry, bool withConfiguration = true);

    // A transfer run ended. Inside a TransferBatch the runs make one entry at its end.
    void RecordTransfer(JournalEntry entry);
    // A comparison with the panel: differences found (0: equal), the panel's fingerprint
    // where its whole configuration was read; a comparison whose read failed or was
    // interrupted gives its outcome and reason and -1 differences.
    void RecordComparison(const QString& what, int differences, const QString& panelSum,
                          JournalOutcome outcome = JournalOutcome::Done,
                          const QString& reason = {});
    // A report printed or written (`where`: "PDF /x/raport.pdf", "wydruk: drukarka").
    void RecordReport(const QString& where);
    // Marks the configuration of entry `number` as the one handed over. False (and the
    // reason told) when the entry has none or cannot be read.
    bool MarkHandOver(int number);

    // The journal itself, for listing and reading configurations.
    const Journal& Entries() const { return *journal_; }
    // The first entry changed outside the program, found when the journal was opened.
    std::optional<JournalBreak> Broken() const { return broken_; }

    // When the panel was last found to hold the configuration the project holds now
    // (its whole configuration read, by a comparison or a full read), or nothing.
    std::optional<QDateTime> PanelEqualSince() const;
    // "Centrala zgodna 13.12.2026 10:42" (local time), or empty.
    QString PanelAgreementText() const;

  private:
    friend class TransferBatch;
    void Tell(const std::optional<QString>& problem);
    void NotePanel(const JournalEntry& entry);
    void ScanPanel();

    Session& session_;
    bool enabled_ = false;
    std::unique_ptr<Journal> journal_;
    QString lastProblem_;
    std::optional<JournalBreak> broken_;
    // The last entry that read the panel's whole configuration.
    QString lastPanelSum_;
    QDateTime lastPanelTime_;

    // An open batch: the runs so far.
    struct Batch {
        JournalEntry entry;
        int runs = 0;
    };
    std::optional<Batch> batch_;
};

// The transfers of one command that runs several (a send of differences) as one entry:
// items done of all summed, the first run that did not end well giving the outcome.
class TransferBatch {
  public:
    TransferBatch(ProjectJournal& journal, JournalEvent event, const QString& what);
    ~TransferBatch();
    TransferBatch(const TransferBatch&) = delete;
    TransferBatch& operator=(const TransferBatch&) = delete;
    // The items every run was to carry, when known before (runs not made count too).
    void SetPlanned(int items) { planned_ = items; }

  private:
    ProjectJournal& journal_;
    int planned_ = -1;
    bool nested_ = false;
};

// Saves the session's project to its file (SaveProject) and tells its journal: the save
// that changed the file is an entry, a save under a new name takes the journal along.
SaveResult SaveSessionProject(Session& session);

// Replaces the session's project with the one `name` stands for (ParseProjectSource): a
// project file, as LoadProject reads it, or a configuration kept in a file's journal. The
// project keeps `name` as its file name only for a file; a configuration from a journal
// becomes a project without a file. Nothing is reported to the session's user interface.
LoadResult LoadProjectSource(Session& session, const QString& name);

// Replaces the session's project with a configuration (a project file's bytes, as the
// journal keeps them): a project without a file, with a journal of its own in memory.
// A configuration that is no project leaves the project as it was.
LoadResult LoadConfiguration(Session& session, const QByteArray& configuration);
