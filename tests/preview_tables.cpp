// Shows the table windows on a sample project, for trying them by hand and for
// screenshots: preview_tables [--shots DIR] [--plain] [--narrow]
//
//   xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb
//   build/tests/preview_tables --shots docs
//
// With --shots each window is saved as DIR/<window>.png and the program ends; --plain uses
// the palette of an 8-bit screen; --narrow lays the windows out 420 pixels wide.

#include "model.h"
#include "propagation.h"
#include "session.h"
#include "tablemodel.h"
#include "tfcp.h"
#include "tfmuw.h"
#include "tfstrefy.h"
#include "tftabela.h"

#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTimer>

namespace {

void Sample(Project& p) {
    EditHooksGuard quiet(p);
    const char* names[] = {"KORYTARZ",  "BIURO 1", "BIURO 2", "MAGAZYN",
                           "KOTLOWNIA", "HALA A",  "HALA B",  "SERWEROWNIA"};
    for (int a = 0; a < 40; ++a) {
        p.Tabela.Locate(a);
        p.Tabela.Edit();
        p.Tabela.SetInteger(Tabela::nr_str, a < 32 ? 1 + a / 4 : NO_ZONE);
        p.Tabela.SetText(Tabela::nazwa_adr,
                         QByteArray(names[(a / 4) % 8]).left(8) + " " + QByteArray::number(a));
        p.Tabela.SetInteger(Tabela::typ_adr, a % 3);
        p.Tabela.SetInteger(Tabela::w_systemie, a < 30 ? 1 + a % 3 : 0);
        p.Tabela.SetInteger(Tabela::blok_adr, a == 6 || a == 13 ? 1 : 0);
        p.Tabela.Post();
    }
    for (int z = 1; z <= 8; ++z) {
        p.Strefy.Locate(z);
        p.Strefy.Edit();
        p.Strefy.SetText(Strefy::nazwa_strefy, names[z - 1]);
        p.Strefy.SetInteger(Strefy::typ_str, z % 2);
        p.Strefy.SetInteger(Strefy::blok_str, z == 4 ? 1 : 0);
        p.Strefy.Post();
    }
    PropagateZoneInfo(p);
    ApplyViewState(p);
    p.SetProjectChanged(false);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int shotsAt = int(args.indexOf(QStringLiteral("--shots")));
    const QString shots = shotsAt > 0 && shotsAt + 1 < args.size() ? args[shotsAt + 1] : QString();
    const bool narrow = args.contains(QStringLiteral("--narrow"));
    Session session;
    session.ColourDisplay = !args.contains(QStringLiteral("--plain"));
    Sample(session.project);

    TFMUW muw(session);
    TFStrefy zones(session);
    TFTabela addresses(session);
    TFCP panels(session);
    const int width = narrow ? 420 : 700;
    struct Placed {
        TableWindow* window;
        QRect geometry;
        const char* file;
    };
    const Placed placed[] = {
        {&addresses, QRect(0, 0, width, 420), "okno-adresy"},
        {&zones, QRect(width + 10, 0, narrow ? 420 : 560, 360), "okno-strefy"},
        {&muw, QRect(0, 450, width, 300), "okno-muw"},
        {&panels, QRect(width + 10, 450, 300, 200), "okno-cp"},
    };
    for (const Placed& p : placed) {
        p.window->setGeometry(p.geometry);
        p.window->show();
    }
    // A selection in each of the two windows, and a current cell.
    QItemSelectionModel* selection = addresses.Grid()->selectionModel();
    selection->setCurrentIndex(addresses.Model()->index(9, 6), QItemSelectionModel::NoUpdate);
    for (int row : {2, 5, 6}) {
        selection->select(addresses.Model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    zones.Grid()->selectRow(3);
    addresses.activateWindow();

    if (shots.isEmpty()) {
        return app.exec();
    }
    QTimer::singleShot(500, [&] {
        QDir().mkpath(shots);
        const QString suffix =
            QString(narrow ? "-waskie" : "") + (session.ColourDisplay ? "" : "-8bit");
        for (const Placed& p : placed) {
            p.window->grab().save(shots + "/" + p.file + suffix + ".png");
        }
        app.quit();
    });
    return app.exec();
}
