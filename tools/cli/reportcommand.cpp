#include "reportcommand.h"

#include "arguments.h"
#include "cli.h"
#include "commissioningreport.h"
#include "comparisonrecord.h"
#include "model.h"
#include "projectdiff.h"
#include "projectfile.h"
#include "session.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstring>

namespace {

// The last comparison with the panel, as the program keeps it, from the copy of the panel
// that verify --save (or a full read --out) wrote: the panel held the project's
// configuration when that file was written. A copy that differs from the project (the
// project changed since, or the panel did not hold it) gives no statement, as the
// program's record lapses with a change; standard error says so. 0 or the exit status of
// a copy that could not be loaded.
int ComparedWithPanelCopy(Project& project, const QString& path, ReportOptions* options) {
    Session panel;
    panel.project.ProjectFileName = path;
    const LoadResult loaded = LoadProject(panel);
    if (loaded.status != LoadStatus::Loaded) {
        return ReportLoadFailure(path, loaded, QStringLiteral("Protokołu nie zapisano."));
    }
    const ProjectComparison comparison = DiffProjects(project, panel.project, CompareSource::Panel);
    if (!comparison.Equal()) {
        PrintErr(
            QStringLiteral("kvn80-cli: %1: konfiguracja różni się od projektu (%2); "
                           "protokół podaje, że konfiguracji nie porównano z centralą\n")
                .arg(path, CountOf(int(comparison.differences.size()), QStringLiteral("różnica"),
                                   QStringLiteral("różnice"), QStringLiteral("różnic"))));
        return kExitOk;
    }
    project.lastComparison.Record(project, comparison, QFileInfo(path).lastModified(),
                                  QFileInfo(path).fileName());
    options->comparison = project.lastComparison.Current(project);
    return kExitOk;
}

} // namespace

int CommandReport(const QStringList& args) {
    Parsed parsed;
    if (const int status = ParseCommandLine({"report",
                                             {FileUse::Input},
                                             "podaj plik projektu",
                                             {{"--pdf", "pliku", FileUse::Output},
                                              {"--site", "tekstu"},
                                              {"--engineer", "tekstu"},
                                              {"--all-addresses"},
                                              {"--show-passwords"},
                                              {"--compared-with", "pliku", FileUse::Input}}},
                                            args, &parsed)) {
        return status;
    }
    const QString project = parsed.positional[0];
    const QString pdf = parsed.Value(QStringLiteral("--pdf")).value_or(QString());
    ReportOptions options;
    options.site = parsed.Value(QStringLiteral("--site")).value_or(QString());
    options.engineer = parsed.Value(QStringLiteral("--engineer")).value_or(QString());
    options.allAddresses = parsed.Has(QStringLiteral("--all-addresses"));
    options.showPasswords = parsed.Has(QStringLiteral("--show-passwords"));
    if (pdf.isEmpty()) {
        return UsageError(QStringLiteral("report: podaj plik wyjściowy (--pdf)"));
    }
    if (const auto refusal = OutputRefusal(pdf)) {
        PrintErr(QStringLiteral("kvn80-cli: %1: %2\n").arg(pdf, *refusal));
        return kExitIo;
    }
    Session session;
    session.project.ProjectFileName = project;
    const LoadResult loaded = LoadProject(session);
    if (loaded.status != LoadStatus::Loaded) {
        return ReportLoadFailure(project, loaded);
    }
    if (const auto panelCopy = parsed.Value(QStringLiteral("--compared-with"))) {
        if (const int status = ComparedWithPanelCopy(session.project, *panelCopy, &options)) {
            return status;
        }
    }
    options.projectFile = QFileInfo(project).absoluteFilePath();
    options.printed = QDateTime::currentDateTime();
    options.programVersion = QStringLiteral("Konfigurator KVN80 " KVN80_VERSION);
    const PdfResult written = WriteReportPdf(session.project, options, pdf);
    if (!written.ok) {
        PrintErr(QStringLiteral("kvn80-cli: %1: %2\n").arg(pdf, written.error));
        return kExitIo;
    }
    PrintErr(QStringLiteral("%1: %2\n")
                 .arg(pdf, CountOf(written.pages, QStringLiteral("strona"),
                                   QStringLiteral("strony"), QStringLiteral("stron"))));
    if (options.comparison) {
        PrintErr(options.comparison->Statement() + QChar('\n'));
    }
    return kExitOk;
}

std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The GUI part asks for the user's runtime folder and, where the session gives
        // none (root, cron, CI), warns on standard error: a private folder of this run
        // takes its place, removed when the tool ends.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            static QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/kvn80-cli-XXXXXX"));
            if (runtime.isValid()) {
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
            }
        }
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}
