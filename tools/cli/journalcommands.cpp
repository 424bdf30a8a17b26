/*
 * Prints a project's journal as a table, aligned for a terminal or as CSV, and with --check also
 * tests whether its chain of entries holds. CommandLog finds the journal beside the project file
 * through Journal::PathFor, reads every entry, and builds one row per entry using three helpers
 * for the user, event and result columns. The chain check runs only after the listing has been
 * printed, and it reuses the same Journal object. A missing or unreadable journal gives kExitIo,
 * and a broken chain gives kExitRejected.
 */
#include "journalcommands.h"

#include "arguments.h"
#include "cli.h"
#include "comparisonrecord.h"
#include "csv.h"
#include "journal.h"
#include "listing.h"
#include "systemerror.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {

// The user alone, or user@host when a host was recorded, with the engineer appended in parentheses
// when present; for example, user "u", host "h" and engineer "e" give "u@h (e)", while an empty
// host gives "u (e)".
QString WhoText(const JournalEntry& e) {
    QString who = e.host.isEmpty() ? e.user : e.user + QLatin1Char('@') + e.host;
    if (!e.engineer.isEmpty()) {
        who += QStringLiteral(" (%1)").arg(e.engineer);
    }
    return who;
}

QString EventText(const JournalEntry& e) {
    const QString event = JournalEventText(e.event);
    return e.what.isEmpty() ? event : QStringLiteral("%1: %2").arg(event, e.what);
}

// The outcome text, followed by "(done z all)" when itemsAll is zero or more; a negative itemsDone
// is shown as 0, so itemsDone -1 with itemsAll 12 gives "(0 z 12)". A negative itemsAll leaves the
// count out entirely.
QString ResultText(const JournalEntry& e) {
    QString text = e.OutcomeText();
    if (e.itemsAll >= 0) {
        text += QStringLiteral(" (%1 z %2)").arg(std::max(e.itemsDone, 0)).arg(e.itemsAll);
    }
    return text;
}

} // namespace

int CommandLog(const QStringList& args) {
    Parsed parsed;
    if (const int status = ParseCommandLine(
            {"log", {FileUse::Input}, "podaj plik projektu", {{"--csv"}, {"--check"}}}, args,
            &parsed)) {
        return status;
    }
    const QString path = Journal::PathFor(parsed.positional[0]);
    // A missing journal is reported with the system's text for ENOENT, so the message reads like
    // any other file error, and nothing is attached or created.
    if (!QFileInfo::exists(path)) {
        PrintErr(QStringLiteral("kvn80-cli: %1: %2 (projekt nie ma jeszcze dziennika)\n")
                     .arg(QDir::toNativeSeparators(path), SystemErrorText(ENOENT)));
        return kExitIo;
    }
    Journal journal;
    journal.Attach(path);
    QString problem;
    const std::vector<JournalEntry> entries = journal.Entries(&problem);
    // Any problem while reading the entries ends the command before anything reaches standard
    // output.
    if (!problem.isEmpty()) {
        PrintErr(QStringLiteral("kvn80-cli: %1\n").arg(problem));
        return kExitIo;
    }
    const QStringList header{QStringLiteral("Nr"),
                             QStringLiteral("Czas"),
                             QStringLiteral("Zdarzenie"),
                             QStringLiteral("Użytkownik"),
                             QStringLiteral("Port"),
                             QStringLiteral("Wynik"),
                             QStringLiteral("Suma projektu"),
                             QStringLiteral("Suma centrali")};
    std::vector<QStringList> rows;
    for (const JournalEntry& e : entries) {
        rows.push_back({QString::number(e.number),
                        e.time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                        EventText(e), WhoText(e), e.port, ResultText(e), e.projectSum, e.panelSum});
    }
    if (parsed.Has(QStringLiteral("--csv"))) {
        std::vector<QStringList> records{header};
        records.insert(records.end(), rows.begin(), rows.end());
        // The header row leads the records, so the CSV begins with the column names.
        QByteArray csv = Csv::Write(records);
        // Read by programs, not opened by a double click: no byte-order mark.
        if (csv.startsWith("\xEF\xBB\xBF")) {
            csv.remove(0, 3);
        }
        PrintOut(QString::fromUtf8(csv));
    } else {
        PrintOut(FormatAligned({Listing{
            QStringLiteral("Dziennik %1").arg(QDir::toNativeSeparators(path)), header, rows}}));
    }
    // The listing is already printed at this point, so even a journal with a broken chain is shown
    // in full before it is judged.
    if (!parsed.Has(QStringLiteral("--check"))) {
        return kExitOk;
    }
    const std::optional<JournalBreak> broken = journal.CheckChain(&problem);
    // Entries left `problem` empty (otherwise the command returned above), so a non-empty value
    // here means only that the chain check itself could not run.
    if (!problem.isEmpty()) {
        PrintErr(QStringLiteral("kvn80-cli: %1\n").arg(problem));
        return kExitIo;
    }
    // Exit status 4, the same as a rejected project file; the entry number names where trust ends.
    if (broken) {
        PrintErr(QStringLiteral("kvn80-cli: %1: wpis nr %2 zmieniony poza programem (%3); "
                                "wpisom od niego nie można ufać\n")
                     .arg(QDir::toNativeSeparators(path))
                     .arg(broken->entry)
                     .arg(broken->reason));
        return kExitRejected;
    }
    PrintErr(QStringLiteral("kvn80-cli: %1: łańcuch wpisów nienaruszony (%2)\n")
                 .arg(QDir::toNativeSeparators(path))
                 .arg(CountOf(int(entries.size()), QStringLiteral("wpis"), QStringLiteral("wpisy"),
                              QStringLiteral("wpisów"))));
    return kExitOk;
}
