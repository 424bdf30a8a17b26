/*
 * Keeps a project's journal in step with the session: Follow attaches it to a project file's
 * journal path and checks its chain, Saved, Record and MarkHandOver add entries, and Reset
 * detaches it. Every journal call's problem goes through Tell, which keeps the last one and passes
 * it to notify. TransferBatch gathers a run of transfers into one entry written when the outermost
 * batch ends. The panel sum from the last successful entry is compared with the current project's
 * fingerprint to report since when the panel matches.
 */
#include "projectjournal.h"

#include "fingerprint.h"
#include "projectfile.h"
#include "session.h"
#include "systemerror.h"

#include <QDir>
#include <QFileInfo>

ProjectJournal::ProjectJournal(Session& session)
    : session_(session), journal_(std::make_unique<Journal>()) {}

void ProjectJournal::Tell(const std::optional<QString>& problem) {
    // No problem clears a kept one, and notify gets an empty string only when something was kept,
    // so repeated successes make no calls.
    if (!problem) {
        // Written again: whoever shows the last problem may take it away.
        if (!lastProblem_.isEmpty()) {
            lastProblem_.clear();
            if (notify) {
                notify(QString());
            }
        }
        return;
    }
    lastProblem_ = *problem;
    if (notify) {
        notify(*problem);
    }
}

void ProjectJournal::Follow(const QString& projectFile) {
    if (!enabled_) {
        return;
    }
    // Reset first, so a failed Attach or check leaves no state from the previous project.
    Reset();
    const QString path = Journal::PathFor(projectFile);
    Tell(journal_->Attach(path));
    QString problem;
    // The chain check reports a read failure through problem and an altered entry through broken_;
    // the read failure is shown instead of the break.
    broken_ = journal_->CheckChain(&problem);
    if (!problem.isEmpty()) {
        Tell(problem);
    } else if (broken_) {
        Tell(QStringLiteral("Dziennik %1: od wpisu nr %2 zmieniony poza programem (%3)")
                 .arg(QDir::toNativeSeparators(path))
                 .arg(broken_->entry)
                 .arg(broken_->reason));
    }
    // Panel agreement is rebuilt from the entries already in the journal.
    ScanPanel();
}

void ProjectJournal::Reset() {
    journal_ = std::make_unique<Journal>();
    broken_.reset();
    lastPanelSum_.clear();
    lastPanelTime_ = {};
    Tell(std::nullopt); // the last project's problem is not this one's
}

void ProjectJournal::Saved(const QByteArray& bytes, bool fileChanged) {
    if (!enabled_) {
        return;
    }
    const QString file = session_.project.ProjectFileName;
    const QString path = Journal::PathFor(file);
    // A journal not yet attached (a project saved for the first time) is attached at the new path;
    // a different path means the project was saved under another name, so the journal is moved
    // there with a Moved entry.
    if (journal_->Path().isEmpty()) {
        Tell(journal_->Attach(path));
    } else if (journal_->Path() != path) {
        JournalEntry moved;
        moved.event = JournalEvent::Moved;
        moved.what = QStringLiteral("z %1").arg(QDir::toNativeSeparators(journal_->Path()));
        moved.engineer = session_.options.RaportWykonawca;
        moved.projectSum = ConfigurationFingerprint(session_.project);
        Tell(journal_->MoveTo(path, moved));
    }
    // An unchanged file gets no Save entry, though a move is still recorded.
    if (fileChanged) {
        JournalEntry saved;
        saved.event = JournalEvent::Save;
        saved.what = QFileInfo(file).fileName();
        saved.engineer = session_.options.RaportWykonawca;
        saved.projectSum = ConfigurationFingerprint(session_.project);
        Tell(journal_->Add(saved, bytes));
    }
}

void ProjectJournal::Record(JournalEntry entry, bool withConfiguration) {
    if (!enabled_) {
        return;
    }
    // Empty fields are filled from the session: the engineer always, the port only for Send, Read
    // and Compare, and the fingerprint of the current project.
    if (entry.engineer.isEmpty()) {
        entry.engineer = session_.options.RaportWykonawca;
    }
    if (entry.port.isEmpty() &&
        (entry.event == JournalEvent::Send || entry.event == JournalEvent::Read ||
         entry.event == JournalEvent::Compare)) {
        entry.port = session_.options.Port;
    }
    if (entry.projectSum.isEmpty()) {
        entry.projectSum = ConfigurationFingerprint(session_.project);
    }
    Tell(journal_->Add(entry,
                       withConfiguration ? FormatProjectFile(session_.project) : QByteArray()));
    NotePanel(entry);
}

// Outside a batch each transfer is its own entry; inside one the counts are summed into the batch
// entry.
void ProjectJournal::RecordTransfer(JournalEntry entry) {
    if (!enabled_) {
        return;
    }
    if (!batch_) {
        Record(std::move(entry));
        return;
    }
    Batch& batch = *batch_;
    JournalEntry& sum = batch.entry;
    // Negative counts add as zero: a sum of -1 plus an entry of 5 gives 5.
    sum.itemsDone = std::max(sum.itemsDone, 0) + std::max(entry.itemsDone, 0);
    sum.itemsAll = std::max(sum.itemsAll, 0) + std::max(entry.itemsAll, 0);
    // The first outcome other than Done, with its reason, is kept; later failures do not replace
    // it.
    if (sum.outcome == JournalOutcome::Done && entry.outcome != JournalOutcome::Done) {
        sum.outcome = entry.outcome;
        sum.reason = entry.reason;
    }
    if (sum.port.isEmpty()) {
        sum.port = entry.port;
    }
    ++batch.runs;
}

void ProjectJournal::RecordComparison(const QString& what, int differences, const QString& panelSum,
                                      JournalOutcome outcome, const QString& reason) {
    JournalEntry entry;
    entry.event = JournalEvent::Compare;
    entry.what = what;
    // A comparison that did not finish stores -1 differences and no panel sum, so NotePanel never
    // takes its sum.
    entry.differences = outcome == JournalOutcome::Done ? differences : -1;
    entry.panelSum = outcome == JournalOutcome::Done ? panelSum : QString();
    entry.outcome = outcome;
    entry.reason = reason;
    Record(entry);
}

void ProjectJournal::RecordReport(const QString& where) {
    JournalEntry entry;
    entry.event = JournalEvent::Report;
    entry.what = where;
    Record(entry);
}

bool ProjectJournal::MarkHandOver(int number) {
    if (!enabled_) {
        return false;
    }
    QString problem;
    std::optional<JournalEntry> marked;
    // The last entry with this number is taken; a failed read leaves its reason in problem.
    for (const JournalEntry& e : journal_->Entries(&problem)) {
        if (e.number == number) {
            marked = e;
        }
    }
    std::optional<QByteArray> configuration;
    if (marked && !marked->configurationHash.isEmpty()) {
        configuration = journal_->Configuration(marked->configurationHash, &problem);
    } else if (problem.isEmpty()) {
        problem = QStringLiteral("wpis nr %1 nie zawiera konfiguracji").arg(number);
    }
    if (!configuration) {
        Tell(problem);
        return false;
    }
    JournalEntry mark;
    mark.event = JournalEvent::HandOver;
    mark.what = QStringLiteral("konfiguracja wpisu nr %1").arg(number);
    mark.marks = number;
    mark.engineer = session_.options.RaportWykonawca;
    // marked is set here, because configuration is only set from a marked entry.
    mark.projectSum = marked->projectSum;
    const std::optional<QString> failed = journal_->Add(mark, *configuration);
    Tell(failed);
    return !failed;
}

void ProjectJournal::NotePanel(const JournalEntry& entry) {
    if (!entry.panelSum.isEmpty() && entry.outcome == JournalOutcome::Done) {
        lastPanelSum_ = entry.panelSum;
        // An entry without a time counts as now, in UTC.
        lastPanelTime_ = entry.time.isNull() ? QDateTime::currentDateTimeUtc() : entry.time;
    }
}

void ProjectJournal::ScanPanel() {
    lastPanelSum_.clear();
    lastPanelTime_ = {};
    for (const JournalEntry& e : journal_->Entries()) {
        NotePanel(e);
    }
}

std::optional<QDateTime> ProjectJournal::PanelEqualSince() const {
    // Agreement holds only while the project's current fingerprint equals the last sum read from
    // the panel, so any edit after the transfer ends it.
    if (lastPanelSum_.isEmpty() || lastPanelSum_ != ConfigurationFingerprint(session_.project)) {
        return std::nullopt;
    }
    return lastPanelTime_;
}

QString ProjectJournal::PanelAgreementText() const {
    const std::optional<QDateTime> since = PanelEqualSince();
    if (!since) {
        return {};
    }
    return QStringLiteral("Centrala zgodna %1")
        .arg(since->toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

TransferBatch::TransferBatch(ProjectJournal& journal, JournalEvent event, const QString& what)
    : journal_(journal), nested_(journal.batch_.has_value()) {
    if (!nested_) {
        journal_.batch_ = ProjectJournal::Batch{};
        journal_.batch_->entry.event = event;
        journal_.batch_->entry.what = what;
    }
}

TransferBatch::~TransferBatch() {
    if (nested_) {
        return;
    }
    // The batch is cleared before Record, so Record runs outside it instead of adding to it.
    ProjectJournal::Batch batch = std::move(*journal_.batch_);
    journal_.batch_.reset();
    if (batch.runs == 0) {
        return; // nothing was transferred
    }
    // A planned count, when set, replaces the summed itemsAll.
    if (planned_ >= 0) {
        batch.entry.itemsAll = planned_;
    }
    journal_.Record(batch.entry);
}

SaveResult SaveSessionProject(Session& session) {
    Project& project = session.project;
    if (!session.journal.Enabled()) {
        return SaveProject(project);
    }
    QByteArray before;
    // The file counts as existing when ReadRegularFile reports no problem; its old bytes then
    // decide whether the save changed it.
    const bool existed = !ReadRegularFile(project.ProjectFileName, kMaxProjectFileSize, &before);
    const QByteArray bytes = FormatProjectFile(project);
    const SaveResult result = SaveProject(project);
    if (result.ok) {
        session.journal.Saved(bytes, !existed || before != bytes);
    }
    return result;
}

LoadResult LoadProjectSource(Session& session, const QString& name) {
    const ProjectSource source = ParseProjectSource(name);
    // The UI is detached while a plain file loads, and restored on both paths before returning.
    SessionUi* const ui = std::exchange(session.ui, nullptr);
    // Entry 0 with no hand-over means a plain project file; anything else is read from the journal
    // and loaded without a file name.
    if (source.entry == 0 && !source.handOver) {
        session.project.ProjectFileName = name;
        const LoadResult result = LoadProject(session);
        session.ui = ui;
        return result;
    }
    session.ui = ui;
    QString problem;
    const std::optional<QByteArray> bytes = ReadProjectSource(source, &problem);
    if (!bytes) {
        return {LoadStatus::Unreadable, problem};
    }
    return LoadConfiguration(session, *bytes);
}

LoadResult LoadConfiguration(Session& session, const QByteArray& configuration) {
    ParseOutcome parsed = ParseProjectFile(configuration);
    // A rejected configuration leaves the project untouched.
    if (!parsed.data) {
        return {LoadStatus::Rejected, parsed.reason};
    }
    Project& project = session.project;
    project.lastComparison.Clear();
    project.globals.panelClock.FollowComputer();
    ApplyProjectFileData(project, *parsed.data);
    // The loaded configuration gets no real file name, and the journal is detached so it follows
    // no file.
    project.ProjectFileName = QStringLiteral("beznazwy");
    session.journal.Reset();
    return {};
}
