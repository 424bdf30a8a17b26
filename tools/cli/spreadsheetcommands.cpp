/*
 * Implements the export and import commands, which share one parser that turns the command line
 * into a project path, a list of table and file pairs and, for import only, an --out path. Export
 * plans its targets from those pairs before loading anything, so bad usage is refused without
 * touching the project, then writes the targets from the loaded project. Import turns on the
 * session's journal, loads the project, and reads and checks every file before any change. Only
 * when the import succeeds does it record it in the journal, save to --out or over the project,
 * and print the counts for each table on standard output. Every failure goes to standard error
 * with control characters escaped.
 */
#include "spreadsheetcommands.h"

#include "arguments.h"
#include "cli.h"
#include "model.h"
#include "printabletext.h"
#include "projectfile.h"
#include "session.h"
#include "sheetfiles.h"
#include "tableexport.h"

#include <vector>

namespace {

// One command-line option and the table it names; kTableOptions is the single list from which
// Parse builds both the option syntax and the file list.
struct TableOption {
    const char* name;
    TableId table;
};

constexpr TableOption kTableOptions[] = {{"--addresses", TableId::Tabela},
                                         {"--zones", TableId::Strefy},
                                         {"--devices", TableId::MUW},
                                         {"--subpanels", TableId::CP}};

// One table and the file given for it on the command line.
struct TableFile {
    TableId table;
    QString path;
};

// out stays empty unless import was given --out, and CommandImport then saves over the project
// itself.
struct Arguments {
    QString project;
    std::vector<TableFile> files;
    QString out;
};

// PROJECT.prc, then the table options each with a file, and --out for import. The table
// files are what export writes and import reads; import's --out may be the project itself.
std::optional<Arguments> Parse(const char* command, const QStringList& args, bool import,
                               int* status) {
    // The same four options are output files for export and input files for import, so
    // ParseCommandLine checks the named files differently for each command.
    std::vector<OptionSyntax> options;
    for (const TableOption& o : kTableOptions) {
        options.push_back({o.name, "pliku", import ? FileUse::Input : FileUse::Output});
    }
    // --out is offered only to import.
    if (import) {
        options.push_back({"--out", "pliku", FileUse::Update});
    }
    Parsed parsed;
    *status = ParseCommandLine({command, {FileUse::Input}, "podaj plik projektu", options}, args,
                               &parsed);
    if (*status != kExitOk) {
        return std::nullopt;
    }
    Arguments a;
    a.project = parsed.positional[0];
    a.out = parsed.Value(QStringLiteral("--out")).value_or(QString());
    // Each parsed option is matched against the table options; --out matches none and adds no
    // file.
    for (const auto& [name, value] : parsed.options) {
        for (const TableOption& o : kTableOptions) {
            if (name == QLatin1String(o.name)) {
                a.files.push_back({o.table, value});
            }
        }
    }
    // The parser treats every table option as optional, so the rule that at least one must be
    // given is checked here, after parsing has succeeded.
    if (a.files.empty()) {
        *status =
            UsageError(QStringLiteral("%1: podaj co najmniej jedną tabelę (--addresses, --zones, "
                                      "--devices, --subpanels)")
                           .arg(QString::fromUtf8(command)));
        return std::nullopt;
    }
    return a;
}

// Returns kExitOk on success, and callers treat any other result as the status to exit with.
int Load(Session& session, const QString& path) {
    session.project.ProjectFileName = path;
    const LoadResult result = LoadProject(session);
    return result.status == LoadStatus::Loaded ? kExitOk : ReportLoadFailure(path, result);
}

// Text from files and file names as the terminal gets it: control characters escaped.
void PrintLines(const QString& where, const QStringList& lines) {
    // Each reason gets its own line, prefixed with the place it refers to.
    for (const QString& line : lines) {
        PrintErr(
            QStringLiteral("kvn80-cli: %1: %2\n").arg(EscapeControls(where), EscapeControls(line)));
    }
}

} // namespace

int CommandExport(const QStringList& args) {
    int status = kExitOk;
    const auto a = Parse("export", args, false, &status);
    if (!a) {
        return status;
    }
    // Tables sent to one .xlsx file, however spelt, become sheets of one workbook, in the
    // order given; one CSV file for two tables is wrong usage.
    std::vector<ExportRequest> requests;
    for (const TableFile& f : a->files) {
        requests.push_back({f.table, f.path});
    }
    std::vector<ExportTarget> targets;
    // Planning runs before the project is loaded, so usage refusals cost no load; the project's
    // path goes into the plan as well.
    if (const auto refusal = PlanExport(requests, {a->project}, &targets)) {
        return UsageError(QStringLiteral("export: %1").arg(*refusal));
    }
    Session session;
    if (const int loaded = Load(session, a->project)) {
        return loaded;
    }
    const ExportResult result = WriteExport(session.project, targets);
    if (result.error) {
        // result.Text() may span several lines, and each one gets its own prefix.
        for (const QString& line : result.Text().split(QLatin1Char('\n'))) {
            PrintErr(QStringLiteral("kvn80-cli: %1\n").arg(EscapeControls(line)));
        }
        return kExitIo;
    }
    return kExitOk;
}

int CommandImport(const QStringList& args) {
    int status = kExitOk;
    const auto a = Parse("import", args, true, &status);
    if (!a) {
        return status;
    }
    Session session;
    // Journal keeping is turned on before the load, and RecordImport later writes the import to
    // session.journal.
    KeepJournal(session);
    if (const int loaded = Load(session, a->project)) {
        return loaded;
    }
    // Every file is read and checked before anything changes.
    std::vector<SheetFile> files;
    for (const TableFile& f : a->files) {
        files.push_back({f.table, f.path});
    }
    const SheetFilesImport result = ImportSheetFiles(session.project, files);
    if (!result.imported) {
        bool unreadable = false;
        for (const SheetFileRefusal& refusal : result.refusals) {
            PrintLines(refusal.Where(), refusal.reasons);
            // A single unreadable file makes the whole result an I/O failure; refusals that
            // concern only the content give kExitRejected.
            unreadable = unreadable || refusal.unreadable;
        }
        PrintErr(QStringLiteral("Nic nie zaimportowano.\n"));
        return unreadable ? kExitIo : kExitRejected;
    }
    RecordImport(session.journal, result, files);
    // Example: without --out, the imported project is saved over PROJECT.prc itself.
    const QString out = a->out.isEmpty() ? a->project : a->out;
    // SaveSessionProject takes its target from the session's file name, so the name is redirected
    // first.
    session.project.ProjectFileName = out;
    const SaveResult saved = SaveSessionProject(session);
    if (!saved.ok) {
        PrintLines(out, {saved.error});
        return kExitIo;
    }
    // These counts are printed only after the save has succeeded.
    for (const TableImport& import : result.imports) {
        PrintOut(QStringLiteral("%1: wiersze: %2, zmienione wartości: %3 (%4)\n")
                     .arg(Describe(import.table).caption)
                     .arg(import.rows)
                     .arg(import.changes.size())
                     .arg(EscapeControls(import.format)));
    }
    return kExitOk;
}
