/*
 * Runs the check command: it loads the named project, runs CheckProject and prints the findings
 * either as terminal text or as CSV, then a line of counts per severity. In CSV mode the counts go
 * to standard error so that standard output holds only the table. RefuseSendWithFindings applies
 * the same check to just the data a command is about to send and decides whether it may go, and
 * CheckRulesUsage lists every rule for the usage text. Exit codes follow one scheme throughout:
 * kExitFindings when errors were found, kExitOk otherwise.
 */
#include "checkcommand.h"

#include "cli.h"
#include "csv.h"
#include "model.h"
#include "plancheck.h"
#include "projectfile.h"
#include "session.h"

namespace {

// "Adresy 7, Strefy 5".
QString PlacesText(const Finding& finding) {
    QStringList places;
    for (const FindingPlace& place : finding.places) {
        places << PlaceTable(place) + QLatin1Char(' ') + PlaceItem(place);
    }
    return places.join(QStringLiteral(", "));
}

// A finding for a terminal: its severity, code and items on one line, its sentence
// indented below.
QString FindingText(const Finding& finding) {
    return QStringLiteral("%1  %2  %3\n    %4\n")
        .arg(SeverityText(finding.severity), finding.code, PlacesText(finding), finding.text);
}

QString CountsLine(const PlanCheck& check) {
    QStringList counts;
    // One count per severity, in the order kAllSeverities gives them.
    for (Severity severity : kAllSeverities) {
        counts << SeverityCount(severity, check.Count(severity));
    }
    return QStringLiteral("Sprawdzenie projektu: %1\n").arg(counts.join(QStringLiteral(", ")));
}

// One line per item of a finding: a rule about two items gives two lines.
QByteArray FindingsCsv(const PlanCheck& check) {
    // A header row, then one record per place of each finding; a finding without places adds no
    // record.
    std::vector<QStringList> records{{QStringLiteral("Waga"), QStringLiteral("Kod"),
                                      QStringLiteral("Tabela"), QStringLiteral("Pozycja"),
                                      QStringLiteral("Opis")}};
    for (const Finding& f : check.findings) {
        for (const FindingPlace& place : f.places) {
            records.push_back(
                {SeverityText(f.severity), f.code, PlaceTable(place), PlaceItem(place), f.text});
        }
    }
    QByteArray csv = Csv::Write(records);
    // Standard output is read by programs, not opened by a double click: no byte-order mark.
    if (csv.startsWith("\xEF\xBB\xBF")) {
        csv.remove(0, 3);
    }
    return csv;
}

} // namespace

int CommandCheck(const QStringList& args) {
    QString path;
    bool csv = false;
    // Takes --csv and exactly one project path; any other "--" argument or a second path is wrong
    // usage.
    for (const QString& arg : args) {
        if (arg == QLatin1String("--csv")) {
            csv = true;
        } else if (arg.startsWith(QLatin1String("--")) || !path.isEmpty()) {
            return UsageError(QStringLiteral("check: nieznany argument %1").arg(arg));
        } else {
            path = arg;
        }
    }
    if (path.isEmpty()) {
        return UsageError(QStringLiteral("check: podaj plik projektu"));
    }
    Session session;
    session.project.ProjectFileName = path;
    const LoadResult loaded = LoadProject(session);
    if (loaded.status != LoadStatus::Loaded) {
        return ReportLoadFailure(path, loaded);
    }
    const PlanCheck check = CheckProject(session.project);
    // In CSV mode the counts go to standard error, keeping standard output a table a program can
    // read.
    if (csv) {
        PrintOut(QString::fromUtf8(FindingsCsv(check)));
        PrintErr(CountsLine(check));
    } else {
        for (const Finding& f : check.findings) {
            PrintOut(FindingText(f));
        }
        PrintOut(CountsLine(check));
    }
    // Warnings and notes alone still exit with kExitOk; only errors give kExitFindings.
    return check.HasErrors() ? kExitFindings : kExitOk;
}

// Only findings within the sent scope count; notes are not printed, other findings are, and the
// summary follows whenever any finding is in scope. Errors refuse the send unless force is set, in
// which case it goes on after a notice.
int RefuseSendWithFindings(const Project& project, const CheckScope& scope, bool force) {
    const PlanCheck within = FindingsWithin(CheckProject(project), scope);
    int notes = 0;
    for (const Finding& f : within.findings) {
        if (f.severity == Severity::Note) {
            ++notes;
        } else {
            PrintErr(FindingText(f));
        }
    }
    if (!within.findings.empty()) {
        PrintErr(QStringLiteral("kvn80-cli: w wysyłanych danych: %1 (wszystko: kvn80-cli check)\n")
                     .arg(within.CountsText()));
    }
    if (!within.HasErrors()) {
        return kExitOk;
    }
    if (force) {
        PrintErr(QStringLiteral("kvn80-cli: wysyłam mimo błędów (--force)\n"));
        return kExitOk;
    }
    PrintErr(QStringLiteral("kvn80-cli: nic nie wysłano; popraw błędy albo wyślij z --force\n"));
    return kExitFindings;
}

QString CheckRulesUsage() {
    constexpr int kWidth = 79;
    QString text;
    for (const CheckRule& rule : CheckRules()) {
        // Words wrapped at the width of the rest of the usage text.
        QString line =
            QStringLiteral("  %1 (%2):").arg(QLatin1String(rule.code), SeverityText(rule.severity));
        for (const QString& word : rule.what.split(QLatin1Char(' '))) {
            // A word that would push the line past 79 columns starts a new line indented by five
            // spaces; a word longer than the width still stands alone on its line.
            if (line.size() + 1 + word.size() > kWidth) {
                text += line + QLatin1Char('\n');
                line = QStringLiteral("     ");
            }
            line += QLatin1Char(' ') + word;
        }
        text += line + QLatin1Char('\n');
    }
    return text;
}
