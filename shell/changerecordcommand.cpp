/*
 * Builds the modification record: asks for the baseline and the report fields, loads the baseline,
 * works out the change's impact against the open project, and shows the record in a print preview
 * that can also write a PDF. The choice is kept in last_ and the site and engineer in the
 * session's options, so the next run starts from them.
 */
#include "changerecordcommand.h"

#include "baseline.h"
#include "changeimpact.h"
#include "changerecord.h"
#include "dialogstyle.h"
#include "reportpreview.h"
#include "session.h"
#include "shellcommands.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>

ChangeRecordCommand::ChangeRecordCommand(ShellCommands& commands) : commands_(commands) {}

void ChangeRecordCommand::Run() {
    Session& session = commands_.session();
    Project& project = session.project;
    // A project named "beznazwy" counts as never saved: the dialog gets no file name, the record
    // gets no file time and marks the project as unsaved.
    const bool hasFile = project.ProjectFileName != QStringLiteral("beznazwy");
    const QString projectFile = hasFile ? project.ProjectFileName : QString();
    ChangeRecordChoice start = last_;
    start.site = session.options.RaportObiekt;
    start.engineer = session.options.RaportWykonawca;
    // A new record, a new draw; the seed of an earlier one can be typed again.
    start.seed = TFProtokolZmian::NewSeed();
    const auto choice = TFProtokolZmian::Ask(projectFile, start, commands_.BaselineDialog(),
                                             commands_.DialogParent());
    // A cancelled dialog gives no choice; nothing is stored and last_ keeps the previous one.
    if (!choice) {
        return;
    }
    last_ = *choice;
    session.options.RaportObiekt = choice->site;
    session.options.RaportWykonawca = choice->engineer;
    commands_.RememberReportFields();

    QString problem;
    // On failure the reason left in problem is shown below the message's first line.
    const std::optional<Baseline> baseline = LoadBaseline(choice->baseline, &problem);
    if (!baseline) {
        commands_.ShowMessage(QStringLiteral("Nie wczytano stanu przed zmianą:\n%1").arg(problem));
        return;
    }
    const ChangeImpact impact = ImpactOfChange(*baseline->project, project, choice->seed);
    ChangeRecordOptions options;
    options.report.site = choice->site;
    options.report.engineer = choice->engineer;
    options.report.projectFile = project.ProjectFileName;
    options.report.printed = QDateTime::currentDateTime();
    options.report.programVersion = QStringLiteral("Konfigurator KVN80 " KVN80_VERSION);
    options.projectUnsaved = project.ProjectChanged() || !hasFile;
    options.projectTime = hasFile ? QFileInfo(project.ProjectFileName).lastModified() : QDateTime();
    options.report.walkTest = choice->walkTest;

    // The PDF writer and the paint handler capture these locals by reference; both run only inside
    // preview.exec(), before Run returns.
    ReportPreview preview(
        [&](const QString& path) {
            return WriteChangeRecordPdf(project, *baseline, impact, options, path);
        },
        project.ProjectFileName, commands_.Paths().projectsFolder, commands_.DialogParent(),
        {QStringLiteral("Protokół zmian"), QStringLiteral("protokół zmian"),
         QStringLiteral("protokołu zmian"), QStringLiteral("zmiany")});
    preview.setWindowTitle(QStringLiteral("Protokół zmian"));
    DialogStyle::NamePreviewControls(&preview);
    // The layout is set on the preview's printer before exec, so the pages painted are A4 with the
    // report's margins.
    SetReportPageLayout(*preview.printer());
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* printer) {
                         PrintChangeRecord(project, *baseline, impact, options, *printer);
                     });
    preview.exec();
}
