#include "spreadsheetcommands.h"

#include "arguments.h"
#include "cli.h"
#include "model.h"
#include "projectfile.h"
#include "session.h"
#include "tableimport.h"
#include "tablesheet.h"
#include "xlsxexport.h"

#include <QFile>
#include <QFileInfo>

#include <map>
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

// PROJECT.prc, then the table options each with a file, and --out for import. The table
// files are what export writes and import reads; import's --out may be the project itself.
std::optional<Arguments> Parse(const char* command, const QStringList& args, bool import,
                               int* status) {
    std::vector<OptionSpec> options;
    for (const TableOption& o : kTableOptions) {
        options.push_back({o.name, "pliku", import ? FileUse::Input : FileUse::Output});
    }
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
    for (const auto& [name, value] : parsed.options) {
        for (const TableOption& o : kTableOptions) {
            if (name == QLatin1String(o.name)) {
                a.files.push_back({o.table, value});
            }
        }
    }
    if (a.files.empty()) {
        *status =
            UsageError(QStringLiteral("%1: podaj co najmniej jedną tabelę (--addresses, --zones, "
                                      "--devices, --subpanels)")
                           .arg(QString::fromUtf8(command)));
        return std::nullopt;
    }
    return a;
}

QString Extension(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

int Load(Session& session, const QString& path) {
    session.project.ProjectFileName = path;
    const LoadResult result = LoadProject(session);
    return result.status == LoadStatus::Loaded ? kExitOk : ReportLoadFailure(path, result);
}

QString EncodingName(Csv::Encoding encoding) {
    switch (encoding) {
    case Csv::Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Csv::Encoding::Utf8WithBom:
        return QStringLiteral("UTF-8 ze znacznikiem BOM");
    case Csv::Encoding::Windows1250:
        return QStringLiteral("Windows-1250");
    }
    return {};
}

} // namespace

int CommandExport(const QStringList& args) {
    int status = kExitOk;
    const auto a = Parse("export", args, false, &status);
    if (!a) {
        return status;
    }
    // Tables sent to one .xlsx file become sheets of one workbook, in the order given.
    std::map<QString, std::vector<TableId>> workbooks;
    std::vector<QString> workbookOrder;
    for (const TableFile& f : a->files) {
        const QString extension = Extension(f.path);
        if (extension == QLatin1String("xlsx")) {
            if (workbooks.find(f.path) == workbooks.end()) {
                workbookOrder.push_back(f.path);
            }
            workbooks[f.path].push_back(f.table);
        } else if (extension == QLatin1String("csv")) {
            for (const TableFile& other : a->files) {
                if (&other != &f && other.path == f.path) {
                    return UsageError(
                        QStringLiteral("export: plik CSV %1 podano dla dwóch tabel").arg(f.path));
                }
            }
        } else {
            return UsageError(
                QStringLiteral("export: %1: rozszerzenie .csv albo .xlsx").arg(f.path));
        }
    }
    Session session;
    if (const int loaded = Load(session, a->project)) {
        return loaded;
    }
    for (const TableFile& f : a->files) {
        if (Extension(f.path) != QLatin1String("csv")) {
            continue;
        }
        const QByteArray bytes = TableSheetCsv(MakeTableSheet(session.project, f.table));
        if (const auto error = WriteFileAtomically(f.path, bytes)) {
            PrintErr(QStringLiteral("kvn80-cli: %1: %2\n").arg(f.path, *error));
            return kExitIo;
        }
    }
    for (const QString& path : workbookOrder) {
        std::vector<TableSheet> sheets;
        for (TableId table : workbooks[path]) {
            sheets.push_back(MakeTableSheet(session.project, table));
        }
        if (const auto error = WriteXlsx(path, sheets)) {
            PrintErr(QStringLiteral("kvn80-cli: %1: %2\n").arg(path, *error));
            return kExitIo;
        }
    }
    return kExitOk;
}

int CommandImport(const QStringList& args) {
    int status = kExitOk;
    const auto a = Parse("import", args, true, &status);
    if (!a) {
        return status;
    }
    for (const TableFile& f : a->files) {
        if (Extension(f.path) != QLatin1String("csv")) {
            return UsageError(QStringLiteral("import: %1: czytane są pliki .csv").arg(f.path));
        }
    }
    Session session;
    if (const int loaded = Load(session, a->project)) {
        return loaded;
    }
    // Every file is read and checked before anything changes.
    std::vector<TableImport> imports;
    for (const TableFile& f : a->files) {
        QByteArray bytes;
        if (const auto refusal = ReadTableFile(f.path, &bytes)) {
            PrintErr(QStringLiteral("kvn80-cli: %1: %2\n").arg(f.path, refusal->reason));
            return refusal->kind == FileReadRefusal::Kind::Unreadable ? kExitIo : kExitRejected;
        }
        ImportCheck check = CheckTableImport(session.project, f.table, bytes);
        if (!check.import) {
            PrintErr(QStringLiteral("kvn80-cli: %1: %2\nNic nie zaimportowano.\n")
                         .arg(f.path, check.refusal.Text()));
            return kExitRejected;
        }
        imports.push_back(std::move(*check.import));
    }
    ApplyTableImports(session.project, imports);
    const QString out = a->out.isEmpty() ? a->project : a->out;
    session.project.ProjectFileName = out;
    const SaveResult saved = SaveProject(session.project);
    if (!saved.ok) {
        PrintErr(QStringLiteral("kvn80-cli: %1: %2\n").arg(out, saved.error));
        return kExitIo;
    }
    for (size_t i = 0; i < imports.size(); ++i) {
        const TableImport& import = imports[i];
        PrintOut(QStringLiteral("%1: wiersze: %2, zmienione wartości: %3 (%4, separator „%5”)\n")
                     .arg(Describe(import.table).caption)
                     .arg(import.rows)
                     .arg(import.changes.size())
                     .arg(EncodingName(import.encoding), QString(import.separator)));
    }
    return kExitOk;
}
