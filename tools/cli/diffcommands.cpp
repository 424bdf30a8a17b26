#include "diffcommands.h"

#include "checkcommand.h"
#include "cli.h"
#include "comparisonrecord.h"
#include "differencesend.h"
#include "fingerprint.h"
#include "listing.h"
#include "model.h"
#include "panelcommands.h"
#include "projectdiff.h"
#include "projectfile.h"
#include "sendscope.h"
#include "session.h"
#include "transferengine.h"

namespace {

// Loads a project file as the program does, or a configuration of its journal
// ("P.prc@12", "P.prc@odbior"); 0 or the exit status of the failure, told with what
// became of the run (`outcome`) below the reason.
int LoadInto(Session& session, const QString& path, const QString& outcome = {}) {
    session.ui = nullptr; // failures are told in the terms of a terminal
    const LoadResult result = LoadProjectSource(session, path);
    return result.status == LoadStatus::Loaded ? kExitOk : ReportLoadFailure(path, result, outcome);
}

// How a run that did not end well is noted: its own outcome, or a failure when none ran.
JournalOutcome FailedOutcome(const JournalEntry& run) {
    return run.outcome == JournalOutcome::Done ? JournalOutcome::Failed : run.outcome;
}

QString Masked(const Difference& d, const QString& value, bool showPasswords) {
    return d.secret && !showPasswords ? MaskedDifferenceValue(value) : value;
}

// The differences one a line, then their count (with --csv the count and the note go to
// standard error, so that standard output stays one table). Returns 0 or kExitDifferent.
int PrintComparison(const ProjectComparison& comparison, const QString& firstTitle,
                    const QString& secondTitle, bool csv, bool showPasswords) {
    Listing listing{QStringLiteral("Różnice"),
                    {QStringLiteral("Tabela"), QStringLiteral("Pozycja"), QStringLiteral("Pole"),
                     firstTitle, secondTitle},
                    {}};
    for (const Difference& d : comparison.differences) {
        listing.rows.push_back({d.table, d.itemText, d.fieldText, Masked(d, d.first, showPasswords),
                                Masked(d, d.second, showPasswords)});
    }
    const QString count =
        QStringLiteral("Różnic: %1 (%2, %3 porównanych)")
            .arg(comparison.differences.size())
            .arg(CountOf(int(comparison.DifferingItems().size()), QStringLiteral("pozycja"),
                         QStringLiteral("pozycje"), QStringLiteral("pozycji")))
            .arg(comparison.comparedItems);
    QString summary = count + QChar('\n');
    if (!comparison.notCompared.isEmpty()) {
        summary += comparison.notCompared + QChar('\n');
    }
    if (csv) {
        PrintOut(FormatCsv({listing}));
        PrintErr(summary);
    } else {
        if (!listing.rows.empty()) {
            PrintOut(FormatAligned({listing}));
        }
        PrintOut(summary);
    }
    return comparison.Equal() ? kExitOk : kExitDifferent;
}

// A command on one project file that talks to the panel: its own options besides the
// link's, the file, then the port, trace and attempts.
int ParseLinkCommand(const char* command, const QStringList& args,
                     const std::vector<OptionSyntax>& own, Parsed* parsed, LinkArguments* link) {
    std::vector<OptionSyntax> options = LinkOptions();
    options.insert(options.end(), own.begin(), own.end());
    if (const int status = ParseCommandLine(
            {command, {FileUse::Input}, "podaj plik projektu", options}, args, parsed)) {
        return status;
    }
    return LinkOf(QString::fromUtf8(command), *parsed, link);
}

// Reads the sent items back from the panel into a scratch copy of the project and says
// whether they came back as the project holds them: 0, kExitDifferent with the fields that
// did not, or the exit status of a read that failed.
int ReadBackSent(Session& session, const std::vector<DiffItem>& items, const LinkArguments& link) {
    const Project& project = session.project;
    const QString what = QStringLiteral("odczyt kontrolny wysłanych różnic");
    Session read;
    CopyConfiguration(read.project, project);
    for (const SendStep& step : ReadBackStepsFor(items)) {
        std::optional<KeySelection> selection;
        if (step.table) {
            selection.emplace(read, *step.table, step.keys);
        }
        if (const int status = RunLoadedTransfer(read, step.mode, link)) {
            PrintErr(QStringLiteral("kvn80-cli: odczytu kontrolnego nie dokończono; wysłanych "
                                    "wartości nie sprawdzono\n"));
            session.journal.RecordComparison(what, -1, {}, FailedOutcome(read.LastRun),
                                             read.LastRun.reason);
            return status;
        }
    }
    const ReadBackCheck check = CheckReadBack(project, read.project, items);
    session.journal.RecordComparison(what, int(check.unequal.size()), {});
    if (!check.unchecked.empty()) {
        PrintErr(QStringLiteral("kvn80-cli: hasła poziomów wysłano bez sprawdzenia: centrala "
                                "ich nie oddaje\n"));
    }
    const QString checked = CountOf(int(check.checked.size()), QStringLiteral("pozycję"),
                                    QStringLiteral("pozycje"), QStringLiteral("pozycji"));
    if (check.Equal()) {
        PrintErr(QStringLiteral("kvn80-cli: odczytano z centrali %1: zgodne z projektem\n")
                     .arg(checked));
        return kExitOk;
    }
    ProjectComparison unequal;
    unequal.source = CompareSource::Panel;
    unequal.differences = check.unequal;
    unequal.comparedItems = int(check.checked.size());
    PrintErr(QStringLiteral("kvn80-cli: odczytano z centrali %1; różnice względem projektu:\n")
                 .arg(checked));
    return PrintComparison(unequal, QStringLiteral("Projekt"), QStringLiteral("Centrala"), false,
                           false);
}

} // namespace

int CommandDiff(const QStringList& args) {
    Parsed parsed;
    if (const int status = ParseCommandLine({"diff",
                                             {FileUse::Input, FileUse::Input},
                                             "podaj dwa pliki projektu",
                                             {{"--csv"}, {"--show-passwords"}}},
                                            args, &parsed)) {
        return status;
    }
    // The program's message speaks of a new project; a diff only reads its two files.
    const QString outcome = QStringLiteral("Nic nie porównano; oba pliki pozostały bez zmian.");
    Session first;
    Session second;
    if (const int status = LoadInto(first, parsed.positional[0], outcome)) {
        return status;
    }
    if (const int status = LoadInto(second, parsed.positional[1], outcome)) {
        return status;
    }
    const ProjectComparison comparison =
        DiffProjects(first.project, second.project, CompareSource::File);
    return PrintComparison(comparison, QStringLiteral("A"), QStringLiteral("B"),
                           parsed.Has(QStringLiteral("--csv")),
                           parsed.Has(QStringLiteral("--show-passwords")));
}

int CommandVerify(const QStringList& args) {
    Parsed parsed;
    LinkArguments link;
    if (const int status = ParseLinkCommand(
            "verify", args, {{"--csv"}, {"--save", "pliku", FileUse::Output}}, &parsed, &link)) {
        return status;
    }
    const QString save = parsed.Value(QStringLiteral("--save")).value_or(QString());
    // The panel's copy is written only after the whole read: a target that would be
    // refused then is refused before the panel is asked anything.
    if (!save.isEmpty()) {
        if (const auto refusal = OutputRefusal(save)) {
            PrintErr(QStringLiteral("kvn80-cli: %1: %2\n").arg(save, *refusal));
            return kExitIo;
        }
    }
    const QString path = parsed.positional[0];
    Session project;
    KeepJournal(project);
    if (const int status = LoadInto(project, path)) {
        return status;
    }
    // The read goes into a scratch copy of the project; the project file is never written.
    Session panel;
    if (const int status = LoadInto(panel, path)) {
        return status;
    }
    panel.project.ProjectFileName = QStringLiteral("beznazwy");
    const QString what = QStringLiteral("verify");
    project.options.Port = link.port; // the comparison's entry names the port read
    if (const int status = RunLoadedTransfer(panel, TransferModes::GetAll, link)) {
        project.journal.RecordComparison(what, -1, {}, FailedOutcome(panel.LastRun),
                                         panel.LastRun.reason);
        return status;
    }
    const ProjectComparison comparison =
        DiffProjects(project.project, panel.project, CompareSource::Panel);
    const bool csv = parsed.Has(QStringLiteral("--csv"));
    const int status = PrintComparison(comparison, QStringLiteral("Projekt"),
                                       QStringLiteral("Centrala"), csv, false);
    // The two fingerprints, where the count goes: apart from a CSV table.
    const QString panelSum = ConfigurationFingerprint(panel.project);
    const QString sums = QStringLiteral("Projekt: %1\nCentrala: %2\n")
                             .arg(ConfigurationFingerprint(project.project), panelSum);
    if (csv) {
        PrintErr(sums);
    } else {
        PrintOut(sums);
    }
    project.journal.RecordComparison(what, int(comparison.differences.size()), panelSum);
    if (!save.isEmpty()) {
        panel.project.ProjectFileName = save;
        const SaveResult saved = SaveProject(panel.project);
        if (!saved.ok) {
            PrintErr(QStringLiteral("kvn80-cli: %1: %2\n").arg(save, saved.error));
            return kExitIo;
        }
    }
    return status;
}

bool IsSendOfChanges(const QStringList& args) {
    const qsizetype what = args.indexOf(QStringLiteral("--what"));
    return what >= 0 && what + 1 < args.size() && args[what + 1] == QLatin1String("changed");
}

int CommandSendChanges(const QStringList& args) {
    const QString command = QStringLiteral("send");
    Parsed parsed;
    LinkArguments link;
    if (const int status = ParseLinkCommand("send", args,
                                            {{"--what", "wartości"},
                                             {"--since", "pliku", FileUse::Input},
                                             {"--force"},
                                             {"--no-readback"}},
                                            &parsed, &link)) {
        return status;
    }
    const QString since = parsed.Value(QStringLiteral("--since")).value_or(QString());
    if (since.isEmpty()) {
        return UsageError(command +
                          QStringLiteral(": --what changed wymaga --since PLIK_CENTRALI.prc"));
    }
    Session project;
    KeepJournal(project);
    if (const int status = LoadInto(project, parsed.positional[0])) {
        return status;
    }
    Session panel;
    if (const int status = LoadInto(panel, since)) {
        return status;
    }
    const ProjectComparison comparison =
        DiffProjects(project.project, panel.project, CompareSource::File);
    const std::vector<DiffItem> items = comparison.DifferingItems();
    const std::vector<SendStep> steps = SendStepsFor(items);
    if (steps.empty()) {
        PrintErr(QStringLiteral("kvn80-cli: brak różnic, nic nie wysłano\n"));
        return kExitOk;
    }
    if (const int status = RefuseSendWithFindings(project.project, SendScopeOf(steps),
                                                  parsed.Has(QStringLiteral("--force")))) {
        return status;
    }
    {
        // One entry in the journal for the whole send.
        TransferBatch batch(project.journal, JournalEvent::Send,
                            QStringLiteral("różnice względem %1").arg(since));
        batch.SetPlanned(RequestCount(steps));
        for (const SendStep& step : steps) {
            std::optional<KeySelection> selection;
            if (step.table) {
                selection.emplace(project, *step.table, step.keys);
            }
            if (const int status = RunLoadedTransfer(project, step.mode, link)) {
                return status;
            }
        }
    }
    PrintErr(QStringLiteral("kvn80-cli: wysłano %1\n")
                 .arg(CountOf(RequestCount(steps), QStringLiteral("polecenie"),
                              QStringLiteral("polecenia"), QStringLiteral("poleceń"))));
    if (parsed.Has(QStringLiteral("--no-readback"))) {
        return kExitOk;
    }
    return ReadBackSent(project, items, link);
}
