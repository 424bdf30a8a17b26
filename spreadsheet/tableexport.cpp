/*
 * Plans and writes the export of the project's tables. ExportRequests turns the chosen path into
 * one request per table in kTables order. PlanExport groups requests for one file into a target: a
 * workbook gathers several tables as sheets, and a CSV file takes one. WriteExport writes the
 * targets in three passes: it checks every target, then makes and prepares every file, then
 * commits them in order. Here a path is a workbook or CSV by its extension alone, never by its
 * contents.
 */
#include "tableexport.h"

#include "printabletext.h"
#include "projectfile.h"
#include "systemerror.h"
#include "tabledescription.h"
#include "tablesheet.h"
#include "xlsxexport.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {

// The word added to a CSV file's name for each table; an empty word only for a value outside the
// four tables.
const char* FileWord(TableId table) {
    switch (table) {
    case TableId::Tabela:
        return "adresy";
    case TableId::Strefy:
        return "strefy";
    case TableId::MUW:
        return "muw";
    case TableId::CP:
        return "cp";
    }
    return "";
}

// The order of the grids in the program: addresses, zones, devices, subordinate panels.
const std::vector<TableId> kTables{TableId::Tabela, TableId::Strefy, TableId::MUW, TableId::CP};

bool IsWorkbook(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

bool IsCsv(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

QString Shown(const QString& path) {
    return EscapeControls(QDir::toNativeSeparators(path));
}

} // namespace

// A workbook path gives four requests on that same path, which PlanExport merges into one target
// of four sheets. For CSV the stem and suffix keep their spelling: "Plan.CSV" gives
// "Plan-adresy.CSV", and "a.b.csv" gives "a.b-adresy.csv", as completeBaseName drops only the last
// suffix.
std::vector<ExportRequest> ExportRequests(const QString& path) {
    std::vector<ExportRequest> requests;
    if (IsWorkbook(path)) {
        for (TableId table : kTables) {
            requests.push_back({table, path});
        }
        return requests;
    }
    if (!IsCsv(path)) {
        return requests;
    }
    const QFileInfo info(path);
    const QString stem = info.completeBaseName();
    for (TableId table : kTables) {
        const QString name = QStringLiteral("%1-%2.%3")
                                 .arg(stem, QString::fromLatin1(FileWord(table)), info.suffix());
        requests.push_back({table, info.dir().filePath(name)});
    }
    return requests;
}

std::optional<QString> PlanExport(const std::vector<ExportRequest>& requests,
                                  const QStringList& inputs, std::vector<ExportTarget>* targets) {
    targets->clear();
    for (const ExportRequest& request : requests) {
        if (!IsWorkbook(request.path) && !IsCsv(request.path)) {
            return QStringLiteral("%1: rozszerzenie .csv albo .xlsx").arg(Shown(request.path));
        }
        // Compared through IsSameFile rather than by text, for every input.
        for (const QString& input : inputs) {
            if (IsSameFile(request.path, input)) {
                return QStringLiteral("%1 to plik, z którego czytany jest projekt: eksport go "
                                      "nie zastąpi")
                    .arg(Shown(request.path));
            }
        }
        // Finds a target already planned for this file, by equal text or by IsSameFile; the
        // spelling met first stays the target's path.
        ExportTarget* same = nullptr;
        for (ExportTarget& target : *targets) {
            if (target.path == request.path || IsSameFile(target.path, request.path)) {
                same = &target;
            }
        }
        if (!same) {
            targets->push_back({request.path, {request.table}});
            continue;
        }
        // One file for two tables is allowed only when both spellings are workbooks: "plan.xlsx"
        // asked twice becomes one workbook of two sheets, while "plan.csv" asked twice is refused.
        // Both spellings are named only when they differ.
        if (!IsWorkbook(same->path) || !IsWorkbook(request.path)) {
            const QString spelling =
                same->path == request.path
                    ? Shown(request.path)
                    : QStringLiteral("%1 i %2").arg(Shown(same->path), Shown(request.path));
            return QStringLiteral("%1: ten sam plik dla tabel %2 i %3, a plik CSV mieści jedną "
                                  "tabelę")
                .arg(spelling, QuotedValue(Describe(same->tables.front()).caption),
                     QuotedValue(Describe(request.table).caption));
        }
        same->tables.push_back(request.table);
    }
    return std::nullopt;
}

// The error, then that nothing was written or which files were; written only fills during the last
// pass of WriteExport.
QString ExportResult::Text() const {
    if (!error) {
        return {};
    }
    if (written.isEmpty()) {
        return *error + QStringLiteral("\nNie zapisano żadnego pliku.");
    }
    QStringList names;
    for (const QString& path : written) {
        names << Shown(path);
    }
    return *error + QStringLiteral("\nZapisano tylko: %1").arg(names.join(QStringLiteral(", ")));
}

ExportResult WriteExport(const Project& project, const std::vector<ExportTarget>& targets) {
    ExportResult result;
    // Returns a copy of the result as it stands, so a failure while committing still reports the
    // files already in written.
    auto fail = [&](const QString& path, const QString& reason) {
        result.error = QStringLiteral("%1: %2").arg(Shown(path), reason);
        return result;
    };
    // Every target first: a folder, a device or a missing folder is found before any file
    // is made.
    for (const ExportTarget& target : targets) {
        if (const auto refusal = OutputRefusal(target.path)) {
            return fail(target.path, *refusal);
        }
        // The target's folder must already exist, as none is created; a missing one gets the
        // system's text for a missing file.
        const QFileInfo folder(QFileInfo(target.path).absolutePath());
        if (!folder.isDir()) {
            return fail(target.path, SystemErrorText(ENOENT));
        }
    }
    // One pending file per target, by index; no Commit runs before every target has been made and
    // prepared.
    std::vector<PendingFile> pending(targets.size());
    for (size_t i = 0; i < targets.size(); ++i) {
        const ExportTarget& target = targets[i];
        QByteArray bytes;
        if (IsWorkbook(target.path)) {
            std::vector<TableSheet> sheets;
            for (TableId table : target.tables) {
                sheets.push_back(MakeTableSheet(project, table));
            }
            if (const auto error =
                    MakeXlsx(sheets, QFileInfo(target.path).absolutePath(), &bytes)) {
                return fail(target.path, *error);
            }
        } else {
            // A CSV target holds exactly one table, since PlanExport refuses any other.
            bytes = TableSheetCsv(MakeTableSheet(project, target.tables.front()));
        }
        if (const auto error = pending[i].Prepare(target.path, bytes)) {
            return fail(target.path, *error);
        }
    }
    // Commits go in target order and stop at the first failure; each success is added to written
    // before the next, and earlier ones stay replaced.
    for (size_t i = 0; i < targets.size(); ++i) {
        if (const auto error = pending[i].Commit()) {
            return fail(targets[i].path, *error);
        }
        result.written << targets[i].path;
    }
    return result;
}
