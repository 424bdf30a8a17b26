#include "reportcommand.h"

#include "cli.h"
#include "commissioningreport.h"
#include "comparisonrecord.h"
#include "projectfile.h"
#include "session.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstring>

int CommandReport(const QStringList& args) {
    const QString command = QStringLiteral("report");
    QString project;
    QString pdf;
    ReportOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        auto value = [&](QString* target) {
            if (i + 1 >= args.size()) {
                return false;
            }
            *target = args[++i];
            return true;
        };
        if (arg == QLatin1String("--pdf")) {
            if (!value(&pdf)) {
                return UsageError(command + QStringLiteral(": --pdf wymaga pliku"));
            }
        } else if (arg == QLatin1String("--site")) {
            if (!value(&options.site)) {
                return UsageError(command + QStringLiteral(": --site wymaga tekstu"));
            }
        } else if (arg == QLatin1String("--engineer")) {
            if (!value(&options.engineer)) {
                return UsageError(command + QStringLiteral(": --engineer wymaga tekstu"));
            }
        } else if (arg == QLatin1String("--all-addresses")) {
            options.allAddresses = true;
        } else if (arg == QLatin1String("--show-passwords")) {
            options.showPasswords = true;
        } else if (arg.startsWith(QLatin1String("--")) || !project.isEmpty()) {
            return UsageError(command + QStringLiteral(": nieznany argument %1").arg(arg));
        } else {
            project = arg;
        }
    }
    if (project.isEmpty()) {
        return UsageError(command + QStringLiteral(": podaj plik projektu"));
    }
    if (pdf.isEmpty()) {
        return UsageError(command + QStringLiteral(": podaj plik wyjściowy (--pdf)"));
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
