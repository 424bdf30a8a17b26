// Times the commissioning report on a full project (every address in the system, named,
// in a zone) and on a 40-address one; prints the page counts as well.

#include "baseline.h"
#include "changeimpact.h"
#include "changerecord.h"
#include "commissioningreport.h"
#include "fingerprint.h"
#include "model.h"
#include "propagation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// The process's processor time: on a machine shared with other work, the wall clock
// measures the others as well.
double CpuMs() {
    // Processor time used by this whole process so far, in milliseconds.
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Figures {
    double wallMs;
    double cpuMs;
};

// Runs work the given number of times and takes the median of the wall times and of the CPU times.
// The two lists are sorted apart, so the two figures may come from different runs. With an even
// count the upper middle is taken: the sixth of 10.
Figures Median(int runs, const std::function<void()>& work) {
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpuStart = CpuMs();
        work();
        cpu.push_back(CpuMs() - cpuStart);
        wall.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

// Fills only the addresses below inSystem and leaves the rest as they are. Below 100 in the
// system, addresses share 6 zones, otherwise 50: address 13 goes to zone 1 + 91 % 6 = 2 or 1 + 91
// % 50 = 42. Every fifth address, from 0, gets type 0, and the others get type 2.
void Fill(Project& p, int inSystem) {
    EditHooksGuard quiet(p);
    TableStore& t = p.Tabela;
    t.SetFiltered(false);
    for (const auto& row : t.ViewBookmarks()) {
        t.GotoBookmark(row);
        const int a = *t.AsInteger(Tabela::nr_adr);
        if (a >= inSystem) {
            continue;
        }
        t.Edit();
        t.SetInteger(Tabela::nr_str, 1 + (a * 7) % (inSystem < 100 ? 6 : 50));
        t.SetInteger(Tabela::w_systemie, 1 + a % 3);
        t.SetInteger(Tabela::typ_adr, a % 5 == 0 ? 0 : 2);
        t.SetText(Tabela::nazwa_adr,
                  (a % 5 == 0 ? "ROP KORYT. " : "CZ. SALA ") + QByteArray::number(100 + a));
        t.Post();
    }
    const char* zoneNames[] = {"PARTER",  "I PI\xaaTRO",  "II PI\xaaTRO",
                               "PIWNICA", "KOT\xa3OWNIA", "SALA GIM."};
    // Zones 1 to 6 get the six names whatever inSystem is; the filter goes off so that Locate can
    // reach them.
    for (int z = 1; z <= 6; ++z) {
        p.Strefy.SetFiltered(false);
        p.Strefy.Locate(z);
        p.Strefy.Edit();
        p.Strefy.SetText(Strefy::nazwa_strefy, zoneNames[z - 1]);
        p.Strefy.Post();
    }
    // Only device 1 is set up: in the system, switching mode 2, elements 201 and 202, and a
    // one-minute delay.
    p.MUW.SetFiltered(false);
    p.MUW.Locate(1);
    p.MUW.Edit();
    p.MUW.SetText(MUW::nazwa_uw, "SYGNALIZAT.");
    p.MUW.SetInteger(MUW::w_systemie, 1);
    p.MUW.SetInteger(MUW::zalaczanie, 2);
    p.MUW.SetInteger(MUW::el_zal_1, 201);
    p.MUW.SetInteger(MUW::el_zal_2, 202);
    p.MUW.SetText(MUW::czas_t_d, "00:01:00");
    p.MUW.Post();
    PropagateZoneInfo(p);
}

// Every device in the system, each following three zones and an address.
void AllDevices(Project& p) {
    // Three elements from 200 to 249 and one of 1000 + 20n; device 2, for example, gets 202, 206,
    // 214 and 1040.
    EditHooksGuard quiet(p);
    TableStore& t = p.MUW;
    t.SetFiltered(false);
    for (const auto& row : t.ViewBookmarks()) {
        t.GotoBookmark(row);
        const int n = *t.AsInteger(MUW::nr_uw);
        t.Edit();
        t.SetInteger(MUW::w_systemie, 1);
        t.SetInteger(MUW::zalaczanie, 3);
        t.SetInteger(MUW::el_zal_1, 199 + 1 + n % 50);
        t.SetInteger(MUW::el_zal_2, 199 + 1 + (n * 3) % 50);
        t.SetInteger(MUW::el_zal_3, 199 + 1 + (n * 7) % 50);
        t.SetInteger(MUW::el_zal_4, 1000 + n * 20);
        t.Post();
    }
}

} // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is built, so that the PDF writer runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Runs default to 10; a count below 1 becomes 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QTemporaryDir dir;
    ReportOptions options;
    options.site = QStringLiteral("Obiekt testowy");
    options.projectFile = QStringLiteral("pelny.prc");
    options.printed = QDateTime::currentDateTime();
    options.programVersion = QStringLiteral("Konfigurator KVN80");

    std::printf(
        "report                                     median ms (wall, cpu)  pages  (%d runs)\n",
        runs);
    // Each run writes the same r.pdf, and the page count printed is that of the last run.
    auto row = [&](const char* name, const Project& p, bool all) {
        ReportOptions o = options;
        o.allAddresses = all;
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        PdfResult result;
        const Figures f = Median(runs, [&] { result = WriteReportPdf(p, o, path); });
        std::printf("%-44s %9.1f %9.1f  %5d\n", name, f.wallMs, f.cpuMs, result.pages);
    };
    Project full;
    Fill(full, 500);
    Project small;
    Fill(small, 40);
    row("PDF, 500 addresses in the system", full, false);
    row("PDF, 40 addresses in the system", small, false);
    row("PDF, 40 in the system, --all-addresses", small, true);
    // The 40-address report, to look at: bench_report [runs] [OUT.pdf].
    if (argc > 2) {
        ReportOptions o = options;
        o.site = QStringLiteral("Szkoła Podstawowa nr 3, Łódź");
        o.engineer = QStringLiteral("Jan Kowalski");
        o.projectFile = QStringLiteral("szkola.prc");
        WriteReportPdf(small, o, QString::fromLocal8Bit(argv[2]));
    }
    // Timed separately from the PDF, to show the share of building the document alone.
    const Figures build = Median(runs, [&] { BuildReport(full, options); });
    std::printf("%-44s %9.1f %9.1f\n", "  of which the document (BuildReport, screen)",
                build.wallMs, build.cpuMs);

    // The modification record of a change to the full project, all 20 devices following
    // zones: a zone renamed, a device's delay changed.
    Baseline baseline;
    // The baseline owns its own project, built like the full one with every device following
    // zones, and the fingerprint is taken of that configuration.
    baseline.project = std::make_unique<Project>();
    Fill(*baseline.project, 500);
    AllDevices(*baseline.project);
    baseline.description = QStringLiteral("pelny.prc, stan odbioru z dziennika (wpis 1)");
    baseline.time = QDateTime::currentDateTime();
    baseline.fingerprint = ConfigurationFingerprint(*baseline.project);
    Project changed;
    Fill(changed, 500);
    AllDevices(changed);
    // changed is built the same way, then gets one zone renamed and one device's delay set to two
    // minutes; zone data is propagated again after these edits.
    changed.Strefy.Locate(2);
    changed.Strefy.Edit();
    changed.Strefy.SetText(Strefy::nazwa_strefy, "I PI\xcaTRO A");
    changed.Strefy.Post();
    changed.MUW.Locate(3);
    changed.MUW.Edit();
    changed.MUW.SetText(MUW::czas_t_d, "00:02:00");
    changed.MUW.Post();
    PropagateZoneInfo(changed);
    ChangeImpact impact;
    // The impact from the last run stays in impact, and both record PDFs are then written from it.
    const Figures worked =
        Median(runs, [&] { impact = ImpactOfChange(*baseline.project, changed, 1); });
    std::printf("%-44s %9.1f %9.1f\n", "impact of the change (ImpactOfChange)", worked.wallMs,
                worked.cpuMs);
    // The same change record is timed twice: without and with the walk-test sheet.
    auto record = [&](const char* name, bool walkTest) {
        ChangeRecordOptions o;
        o.report = options;
        o.projectTime = QDateTime::currentDateTime();
        o.report.walkTest = walkTest;
        const QString path = dir.filePath(QStringLiteral("z.pdf"));
        PdfResult result;
        const Figures f = Median(
            runs, [&] { result = WriteChangeRecordPdf(changed, baseline, impact, o, path); });
        std::printf("%-44s %9.1f %9.1f  %5d\n", name, f.wallMs, f.cpuMs, result.pages);
    };
    record("record PDF, full project (matrix 20 devices)", false);
    record("record PDF, with the walk-test sheet", true);
    // unaffected is printed as the total the sample was drawn from.
    std::printf("  %zu items to test again, a sample of %zu of %d\n", impact.affected.size(),
                impact.sample.size(), impact.unaffected);
    return 0;
}
