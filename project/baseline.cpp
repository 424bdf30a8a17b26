/*
 * Reads a project source, parses it into a project of its own and labels the result with a
 * description and a time chosen by the kind of source: the journal's hand-over mark, a journal
 * entry or a plain file. Both out-parameters are optional. The status tells a read failure
 * (Unreadable) from bytes that are no project (Rejected), and only the Rejected case writes the
 * problem text here.
 */
#include "baseline.h"

#include "fingerprint.h"
#include "projectfile.h"

#include <QDir>
#include <QFileInfo>

std::optional<Baseline> LoadBaseline(const ProjectSource& source, QString* problem,
                                     LoadStatus* status) {
    JournalEntry entry;
    // ReadProjectSource also fills the journal entry behind the source; only its number, event and
    // time are used below, and only for journal sources.
    const std::optional<QByteArray> bytes = ReadProjectSource(source, problem, &entry);
    if (!bytes) {
        if (status) {
            *status = LoadStatus::Unreadable;
        }
        return std::nullopt;
    }
    // On an unreadable source the problem is whatever ReadProjectSource wrote; on a rejected one
    // it is set below with the source's description in front.
    ParseOutcome parsed = ParseProjectFile(*bytes);
    if (!parsed.data) {
        if (status) {
            *status = LoadStatus::Rejected;
        }
        if (problem) {
            *problem = QStringLiteral("%1: %2").arg(source.Describe(), parsed.reason);
        }
        return std::nullopt;
    }
    if (status) {
        *status = LoadStatus::Loaded;
    }
    Baseline b;
    b.source = source;
    b.project = std::make_unique<Project>();
    b.project->ProjectFileName = source.projectFile;
    ApplyProjectFileData(*b.project, *parsed.data);
    // Computed from the loaded project after the file data is applied, so it reflects the stored
    // configuration.
    b.fingerprint = ConfigurationFingerprint(*b.project);
    const QString file = QDir::toNativeSeparators(source.projectFile);
    // The hand-over mark is checked before the entry number, so a hand-over source always gets the
    // hand-over wording.
    if (source.handOver) {
        b.description =
            QStringLiteral("%1, stan odbioru z dziennika (wpis %2)").arg(file).arg(entry.number);
        b.time = entry.time.toLocalTime();
    } else if (source.entry > 0) {
        b.description = QStringLiteral("%1, wpis %2 dziennika (%3)")
                            .arg(file)
                            .arg(entry.number)
                            .arg(JournalEventText(entry.event));
        b.time = entry.time.toLocalTime();
    } else {
        b.description = file;
        // A plain file has no journal time, so its last modification time stands in.
        b.time = QFileInfo(source.projectFile).lastModified();
    }
    return b;
}
