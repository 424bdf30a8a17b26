#include "spreadsheetcommands.h"

#include "cli.h"
#include "model.h"
#include "printabletext.h"
#include "projectfile.h"
#include "session.h"
#include "sheetfiles.h"
#include "tableexport.h"

#include <vector>

namespace {

struct TableOption {
    const char* name;
    TableId table;
};

constexpr TableOption kTableOptions[] = {{"--addresses", TableId::Tabela},
                                         {"--zones", TableId::Strefy},
                                         {"--devices", TableId::MUW},
                                         {"--subpanels", TableId::CP}};

struct TableFile {
    TableId table;
    QString path;
};

struct Arguments {
    QString project;
    std::vector<TableFile> files;
    QString out;
};

// PROJECT.prc, then the table options each with a file, and --out for import.
std::optional<Arguments> Parse(const QString& command, const QStringList& args, bool withOut,
                               int* status) {
    Arguments a;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const TableOption* option = nullptr;
        for (const TableOption& o : kTableOptions) {
            if (arg == QLatin1String(o.name)) {
                option = &o;
            }
        }
        const bool isOut = withOut && arg == QLatin1String("--out");
        if (option || isOut) {
            if (i + 1 >= args.size()) {
                *status = UsageError(QStringLiteral("%1: %2 wymaga pliku").arg(command, arg));
                return std::nullopt;
            }
            const QString path = args[++i];
            if (isOut) {
                a.out = path;
                continue;
            }
            for (const TableFile& f : a.files) {
                if (f.table == option->table) {
                    *status =
                        UsageError(QStringLiteral("%1: %2 podano drugi raz").arg(command, arg));
                    return std::nullopt;
                }
            }
            a.files.push_back({option->table, path});
        } else if (arg.startsWith(QLatin1String("--")) || !a.project.isEmpty()) {
            *status = UsageError(QStringLiteral("%1: nieznany argument %2").arg(command, arg));
            return std::nullopt;
        } else {
            a.project = arg;
        }
    }
    if (a.project.isEmpty()) {
        *status = UsageError(QStringLiteral("%1: podaj plik projektu").arg(command));
        return std::nullopt;
    }
    if (a.files.empty()) {
        *status =
            UsageError(QStringLiteral("%1: podaj co najmniej jedną tabelę (--addresses, --zones, "
                                      "--devices, --subpanels)")
                           .arg(command));
        return std::nullopt;
    }
    return a;
}

int Load(Session& session, const QString& path) {
    session.project.ProjectFileName = path;
    const LoadResult result = LoadProject(session);
    return result.status == LoadStatus::Loaded ? kExitOk : ReportLoadFailure(path, result);
}

// Text from files and file names as the terminal gets it: control characters escaped.
void PrintLines(const QString& where, const QStringList& lines) {
    for (const QString& line : lines) {
        PrintErr(
            QStringLiteral("kvn80-cli: %1: %2\n").arg(EscapeControls(where), EscapeControls(line)));
    }
}

} // namespace

int CommandExport(const QStringList& args) {
    int status = kExitOk;
    const auto a = Parse(QStringLiteral("export"), args, false, &status);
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
    if (const auto refusal = PlanExport(requests, {a->project}, &targets)) {
        return UsageError(QStringLiteral("export: %1").arg(*refusal));
    }
    Session session;
    if (const int loaded = Load(session, a->project)) {
        return loaded;
    }
    const ExportResult result = WriteExport(session.project, targets);
    if (result.error) {
        for (const QString& line : result.Text().split(QLatin1Char('\n'))) {
            PrintErr(QStringLiteral("kvn80-cli: %1\n").arg(EscapeControls(line)));
        }
        return kExitIo;
    }
    return kExitOk;
}

int CommandImport(const QStringList& args) {
    int status = kExitOk;
    const auto a = Parse(QStringLiteral("import"), args, true, &status);
    if (!a) {
        return status;
    }
    Session session;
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
            unreadable = unreadable || refusal.unreadable;
        }
        PrintErr(QStringLiteral("Nic nie zaimportowano.\n"));
        return unreadable ? kExitIo : kExitRejected;
    }
    const QString out = a->out.isEmpty() ? a->project : a->out;
    session.project.ProjectFileName = out;
    const SaveResult saved = SaveProject(session.project);
    if (!saved.ok) {
        PrintLines(out, {saved.error});
        return kExitIo;
    }
    for (const TableImport& import : result.imports) {
        PrintOut(QStringLiteral("%1: wiersze: %2, zmienione wartości: %3 (%4)\n")
                     .arg(Describe(import.table).caption)
                     .arg(import.rows)
                     .arg(import.changes.size())
                     .arg(EscapeControls(import.format)));
    }
    return kExitOk;
}
