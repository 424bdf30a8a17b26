#include "reportcommand.h"

#include "baseline.h"
#include "changeimpact.h"
#include "changerecord.h"
#include "cli.h"
#include "commissioningreport.h"
#include "comparisonrecord.h"
#include "projectfile.h"
#include "session.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <cstring>

namespace {

// The modification record of the project against a baseline ("PLIK.prc", "PLIK.prc@12",
// "PLIK.prc@odbior").
int WriteChangeRecord(const Session& session, const QString& since, std::optional<quint32> seed,
                      const ChangeRecordOptions& options, const QString& pdf) {
    QString problem;
    LoadStatus status = LoadStatus::Loaded;
    // Named in the record by its whole path, as the project is.
    ProjectSource source = ParseProjectSource(since);
    source.projectFile = QFileInfo(source.projectFile).absoluteFilePath();
    const std::optional<Baseline> baseline = LoadBaseline(source, &problem, &status);
    if (!baseline) {
        PrintErr(QStringLiteral("kvn80-cli: %1\n").arg(problem));
        return status == LoadStatus::Rejected ? kExitRejected : kExitIo;
    }
    // Printed, so that the same sample can be drawn again.
    const quint32 drawn =
        seed.value_or(quint32(QRandomGenerator::global()->bounded(100000, 1000000)));
    const ChangeImpact impact = ImpactOfChange(*baseline->project, session.project, drawn);
    const PdfResult written =
        WriteChangeRecordPdf(session.project, *baseline, impact, options, pdf);
    if (!written.ok) {
        PrintErr(QStringLiteral("kvn80-cli: %1: %2\n").arg(pdf, written.error));
        return kExitIo;
    }
    PrintErr(QStringLiteral("%1: %2; zmiany: %3, do sprawdzenia: %4, próbka: %5 z %6, "
                            "ziarno %7\n")
                 .arg(pdf, CountOf(written.pages, QStringLiteral("strona"),
                                   QStringLiteral("strony"), QStringLiteral("stron")))
                 .arg(impact.differences.differences.size())
                 .arg(impact.affected.size())
                 .arg(impact.sample.size())
                 .arg(impact.unaffected)
                 .arg(drawn));
    return kExitOk;
}

} // namespace

int CommandReport(const QStringList& args) {
    const QString command = QStringLiteral("report");
    QString project;
    QString pdf;
    QString since;
    std::optional<quint32> seed;
    bool walkTest = false;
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
        } else if (arg == QLatin1String("--changes-since")) {
            if (!value(&since)) {
                return UsageError(command + QStringLiteral(": --changes-since wymaga pliku "
                                                           "projektu (PLIK.prc, PLIK.prc@N, "
                                                           "PLIK.prc@odbior)"));
            }
        } else if (arg == QLatin1String("--seed")) {
            QString text;
            bool ok = false;
            const quint32 n = value(&text) ? text.toUInt(&ok) : 0;
            if (!ok || text.startsWith(QLatin1Char('+'))) {
                return UsageError(command + QStringLiteral(": --seed wymaga liczby od 0 do "
                                                           "4294967295"));
            }
            seed = n;
        } else if (arg == QLatin1String("--walk-test")) {
            walkTest = true;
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
    if (seed && since.isEmpty()) {
        return UsageError(command + QStringLiteral(": --seed tylko z --changes-since"));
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
    options.walkTest = walkTest;
    if (!since.isEmpty()) {
        ChangeRecordOptions record;
        record.report = options;
        record.projectTime = QFileInfo(project).lastModified();
        return WriteChangeRecord(session, since, seed, record, pdf);
    }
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
