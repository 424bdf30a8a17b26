// Times the comparison of two projects on a full project: every address named, in a zone
// and in the system, every zone and device named, a switching element on every device;
// then the impact of a change and the cause-and-effect matrix, with devices that follow
// three zones and an address each.

#include "causeeffect.h"
#include "changeimpact.h"
#include "comparisonrecord.h"
#include "model.h"
#include "projectdiff.h"
#include "propagation.h"

#include "benchtiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Turns the table's filter off so hidden rows change too, then puts each row in turn into edit,
// lets set change it and posts it.
template <typename Set> void EachRow(TableStore& t, Set set) {
    t.SetFiltered(false);
    for (const auto& row : t.ViewBookmarks()) {
        t.GotoBookmark(row);
        t.Edit();
        set(t);
        t.Post();
    }
}

// Builds the same full project for every variant except names: variant 0 is the base, and any
// other variant renames the addresses whose number is a multiple of 50. The guard holds the edit
// hooks off, and zone data is propagated once at the end.
void Fill(Project& p, int variant) {
    EditHooksGuard quiet(p);
    EachRow(p.Tabela, [variant](TableStore& t) {
        const int a = *t.AsInteger(Tabela::nr_adr);
        // Spreads addresses over zones 1 to 50; address 8, for example, gives 1 + 56 % 50 = 7.
        t.SetInteger(Tabela::nr_str, 1 + (a * 7) % 50);
        t.SetInteger(Tabela::w_systemie, 1 + a % 3);
        t.SetInteger(Tabela::typ_adr, a % 3);
        // The variant renames every fiftieth address: ten differences.
        const bool renamed = variant != 0 && a % 50 == 0;
        t.SetText(Tabela::nazwa_adr,
                  (renamed ? "ZMIENIONY " : "CZUJKA ") + QByteArray::number((a * 37) % 500));
    });
    EachRow(p.Strefy, [](TableStore& t) {
        // Column 0 is the row's own number, so row 3 is named "STREFA 3" and gets type 3 % 2 = 1.
        t.SetText(Strefy::nazwa_strefy, "STREFA " + QByteArray::number(*t.AsInteger(0)));
        t.SetInteger(Strefy::typ_str, *t.AsInteger(0) % 2);
    });
    EachRow(p.MUW, [](TableStore& t) {
        t.SetInteger(MUW::w_systemie, 1);
        // Each device gets a first switching element of 1000 plus its number, e.g. 1001 for device
        // 1.
        t.SetInteger(MUW::el_zal_1, 1000 + *t.AsInteger(0));
        t.SetText(MUW::czas_t_d, "00:01:30");
    });
    EachRow(p.CP, [](TableStore& t) { t.SetInteger(CP::w_systemie, 1); });
    PropagateZoneInfo(p);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Runs default to 500; a count below 1, or a non-number that atoi reads as 0, becomes 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    Project full;
    Fill(full, 0);
    Project changed;
    Fill(changed, 1);

    std::printf("operation                                   median ms  (%d runs)\n", runs);
    auto row = [](const char* name, double ms) { std::printf("%-44s %9.3f\n", name, ms); };
    // Every timed result is added to count, which sets the exit status at the end: 1 when all of
    // them came to zero.
    size_t count = 0;
    row("DiffProjects, full project with itself", MedianMs(runs, [&] {
            count += DiffProjects(full, full, CompareSource::Panel).differences.size();
        }));
    row("DiffProjects, with a copy 10 names changed", MedianMs(runs, [&] {
            count += DiffProjects(full, changed, CompareSource::Panel).differences.size();
        }));
    const ProjectComparison comparison = DiffProjects(full, changed, CompareSource::Panel);
    // The comparison recorded here is the snapshot that Current checks full against in the timed
    // loop.
    full.lastComparison.Record(full, comparison, QDateTime::currentDateTime(), QString());
    row("LastComparison::Current (snapshot check)",
        MedianMs(runs, [&] { count += full.lastComparison.Current(full) ? 1 : 0; }));
    std::printf("differences in the changed copy: %zu\n", comparison.differences.size());

    // Devices driven by zones: each zone's addresses count.
    auto zoned = [](Project& p) {
        // Adds three more switching elements to every device: 199 + n, 219 + n and 229 + n, so
        // device 1 gets 200, 220 and 230. Both sides get the same ones, so they still differ only
        // by the renamed addresses.
        EditHooksGuard quiet(p);
        EachRow(p.MUW, [](TableStore& t) {
            const int n = *t.AsInteger(0);
            t.SetInteger(MUW::el_zal_2, 199 + n);
            t.SetInteger(MUW::el_zal_3, 219 + n);
            t.SetInteger(MUW::el_zal_4, 229 + n);
        });
    };
    zoned(full);
    zoned(changed);
    // A third copy of the base with the same elements, which differs from full only in the zone
    // row Locate(3) finds: its type goes from 3 % 2 = 1 to 0.
    Project retyped;
    Fill(retyped, 0);
    zoned(retyped);
    {
        EditHooksGuard quiet(retyped);
        retyped.Strefy.Locate(3);
        retyped.Strefy.Edit();
        retyped.Strefy.SetInteger(Strefy::typ_str, 0);
        retyped.Strefy.Post();
    }
    row("ImpactOfChange, 10 addresses renamed",
        MedianMs(runs, [&] { count += ImpactOfChange(full, changed, 1).affected.size(); }));
    row("ImpactOfChange, a zone's type changed",
        MedianMs(runs, [&] { count += ImpactOfChange(full, retyped, 1).affected.size(); }));
    row("BuildCauseEffectMatrix, 20 devices",
        MedianMs(runs, [&] { count += BuildCauseEffectMatrix(full).links.size(); }));
    // Computed once more, outside the timing, so that their sizes can be printed.
    const ChangeImpact impact = ImpactOfChange(full, changed, 1);
    const CauseEffectMatrix matrix = BuildCauseEffectMatrix(full);
    std::printf("impact of the 10 names: %zu items to test again, %d unaffected, %zu drawn\n",
                impact.affected.size(), impact.unaffected, impact.sample.size());
    std::printf("matrix: %zu devices, %zu rows\n", matrix.columns.size(), matrix.rows.size());
    return count == 0 ? 1 : 0;
}
