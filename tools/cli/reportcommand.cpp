#include "reportcommand.h"

#include "arguments.h"
#include "cli.h"
#include "commissioningreport.h"
#include "comparisonrecord.h"
#include "projectfile.h"
#include "session.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstring>

int CommandReport(const QStringList& args) {
    Parsed parsed;
    if (const int status = ParseCommandLine({"report",
                                             {FileUse::Input},
                                             "podaj plik projektu",
                                             {{"--pdf", "pliku", FileUse::Output},
                                              {"--site", "tekstu"},
                                              {"--engineer", "tekstu"},
                                              {"--all-addresses"},
                                              {"--show-passwords"}}},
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
    return kExitOk;
}

std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}
