// Shows the differences window on a sample comparison with the panel, for trying it by
// hand and for the README's screenshot: preview_differences [--shot FILE.png]
//
//   xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb
//   build/tests/preview_differences --shot docs/roznice.png

#include "differenceswindow.h"
#include "model.h"
#include "projectdiff.h"
#include "propagation.h"

#include <QApplication>
#include <QTimer>

namespace {

void SetRow(TableStore& store, int key, const std::function<void(TableStore&)>& edit) {
    store.SetFiltered(false);
    if (store.Locate(key)) {
        store.Edit();
        edit(store);
        store.Post();
    }
}

void Sample(Project& p) {
    EditHooksGuard quiet(p);
    const char* names[] = {"KORYTARZ", "BIURO 1", "BIURO 2", "MAGAZYN", "KOTLOWNIA", "HALA A"};
    for (int a = 0; a < 30; ++a) {
        SetRow(p.Tabela, a, [&](TableStore& t) {
            t.SetInteger(Tabela::w_systemie, 3);
            t.SetInteger(Tabela::nr_str, 1 + a / 5);
            t.SetText(Tabela::nazwa_adr, names[a % 6]);
        });
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype shotAt = args.indexOf(QStringLiteral("--shot"));
    const QString shot = shotAt > 0 && shotAt + 1 < args.size() ? args[shotAt + 1] : QString();

    Project project;
    Project panel;
    Sample(project);
    Sample(panel);
    {
        EditHooksGuard quiet(panel);
        panel.globals.TAR = QTime(0, 5, 0);
        SetRow(panel.Tabela, 4, [](TableStore& t) { t.SetText(Tabela::nazwa_adr, "KOTLOWNIA 2"); });
        SetRow(panel.Tabela, 17, [](TableStore& t) { t.SetInteger(Tabela::blok_adr, 1); });
        SetRow(panel.Tabela, 23, [](TableStore& t) { t.SetInteger(Tabela::w_systemie, 1); });
        SetRow(panel.Strefy, 3, [](TableStore& t) { t.SetInteger(Strefy::typ_str, 1); });
        SetRow(panel.MUW, 2, [](TableStore& t) { t.SetInteger(MUW::zalaczanie, 7); });
    }
    PropagateZoneInfo(panel);
    const ProjectComparison comparison = DiffProjects(project, panel, CompareSource::Panel);
    DifferencesWindow window(comparison, true, QStringLiteral("COM1"));
    // One item already sent and read back, to show a row that is done.
    ReadBackCheck check;
    check.checked = {DiffItem{TableId::Tabela, 17}};
    window.Model().MarkSent(check.checked, &check);
    window.resize(760, 400);
    window.show();
    if (shot.isEmpty()) {
        return app.exec();
    }
    QTimer::singleShot(300, &app, [&] {
        window.grab().save(shot);
        app.quit();
    });
    return app.exec();
}
