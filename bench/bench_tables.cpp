// Times the table windows on a full project, all four open and shown (offscreen): an
// address edited in its grid until every grid has repainted (post, after-post hook, zone
// propagation, re-sort, re-filter, repaint), and a filter change and a sort change of the
// addresses window until it has repainted. The edit is timed twice: with every window
// repainted whole, and as the running program shows it, where the event loop lays out and
// paints only what the models announced changed.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_tables [runs]

#include "bulkedit.h"
#include "history.h"
#include "model.h"
#include "plancheck.h"
#include "propagation.h"
#include "session.h"
#include "tablegrid.h"
#include "tfcp.h"
#include "tfmuw.h"
#include "tfstrefy.h"
#include "tftabela.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

struct Figures {
    double median, p90, max; // wall clock
    double cpuMedian;        // processor time of this thread, which other load does not inflate
};

qint64 ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

Figures Measure(int runs, const std::function<void(int)>& work) {
    std::vector<qint64> ns, cpu;
    for (int i = 0; i < runs; ++i) {
        QCoreApplication::processEvents(); // what the last run left, untimed
        QElapsedTimer t;
        const qint64 cpuStart = ThreadCpuNs();
        t.start();
        work(i);
        ns.push_back(t.nsecsElapsed());
        cpu.push_back(ThreadCpuNs() - cpuStart);
    }
    std::sort(ns.begin(), ns.end());
    std::sort(cpu.begin(), cpu.end());
    return {double(ns[ns.size() / 2]) / 1e6, double(ns[ns.size() * 9 / 10]) / 1e6,
            double(ns.back()) / 1e6, double(cpu[cpu.size() / 2]) / 1e6};
}

void Report(const char* what, const Figures& f) {
    std::printf("%-56s median %6.2f ms  p90 %6.2f ms  max %6.2f ms  (cpu median %5.2f ms)\n", what,
                f.median, f.p90, f.max, f.cpuMedian);
}

// Every address in a zone, two in three in the system, named so that the name order is
// not the number order.
void Fill(Project& p) {
    EditHooksGuard quiet(p);
    TableStore& t = p.Tabela;
    for (const auto& row : t.ViewBookmarks()) {
        t.GotoBookmark(row);
        const int a = *t.AsInteger(Tabela::nr_adr);
        t.Edit();
        t.SetInteger(Tabela::nr_str, 1 + (a * 7) % 50);
        t.SetInteger(Tabela::w_systemie, a % 3);
        t.SetText(Tabela::nazwa_adr, "CZUJKA " + QByteArray::number((a * 37) % 500));
        t.Post();
    }
    for (int d = 1; d <= 20; d += 2) {
        p.MUW.Locate(d);
        p.MUW.Edit();
        p.MUW.SetInteger(MUW::w_systemie, 1);
        p.MUW.Post();
    }
    p.view.addressSortColumn = 1; // by zone name: the propagation moves rows
    p.view.zoneSortColumn = 1;
    p.view.addressFilter = 1; // "W systemie"
    PropagateZoneInfo(p);
    ApplyViewState(p);
}

// Runs the grids' pending layouts and paints the windows at once.
void Repaint(const std::vector<TableWindow*>& windows) {
    for (TableWindow* w : windows) {
        w->Grid()->doItemsLayout();
        w->repaint();
    }
}

// Lets the event loop run the grids' delayed layouts and paint what is dirty, as it does in
// the program between an edit and the next key.
void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Adds up the area the grids' viewports paint, to show how much of them an edit repaints.
class PaintedArea : public QObject {
  public:
    explicit PaintedArea(const std::vector<TableWindow*>& windows) {
        for (TableWindow* w : windows) {
            w->Grid()->viewport()->installEventFilter(this);
            whole_ += qint64(w->Grid()->viewport()->width()) * w->Grid()->viewport()->height();
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) {
                painted_ += qint64(r.width()) * r.height();
            }
        }
        return QObject::eventFilter(watched, event);
    }
    void Reset() { painted_ = 0; }
    double PerCentOfWhole(int runs) const {
        return 100.0 * double(painted_) / double(whole_) / runs;
    }

  private:
    qint64 painted_ = 0;
    qint64 whole_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    Session session;
    Fill(session.project);

    // Created in the order of the program's start-up.
    TFMUW muw(session);
    TFStrefy zones(session);
    TFTabela addresses(session);
    TFCP panels(session);
    const std::vector<TableWindow*> windows{&muw, &zones, &addresses, &panels};
    int x = 0;
    for (TableWindow* w : windows) {
        w->resize(760, 480);
        w->move(x, 0);
        x += 20;
        w->show();
    }
    Repaint(windows);
    std::printf("addresses shown: %d of 500, sorted by column %d\n", addresses.Model()->rowCount(),
                session.project.view.addressSortColumn);

    // An address edited as its cell editor does it (setData), then stored as Enter does.
    // Its zone alternates between two zones, so each post moves rows of both grids.
    TableModel* model = addresses.Model();
    const Figures edit = Measure(runs, [&](int i) {
        const int key = model->KeyAt((i * 13) % model->rowCount());
        const int zone = 1 + (i % 2 == 0 ? 49 : 7);
        model->setData(model->index(model->RowOfKey(key), 0), zone, Qt::EditRole);
        addresses.PostPendingEdit();
        Repaint(windows);
    });
    Report("edit address (post, propagation, four grids repainted)", edit);

    const Figures editOnly = Measure(runs, [&](int i) {
        const int key = model->KeyAt((i * 17) % model->rowCount());
        model->setData(model->index(model->RowOfKey(key), 0), 1 + i % 50, Qt::EditRole);
        addresses.PostPendingEdit();
    });
    Report("  of which post and propagation alone", editOnly);
    // What the plan's check adds once an edit has settled: the project checked again, and
    // the four grids comparing their cells' marks with what they show.
    const Figures marks = Measure(runs, [&](int) {
        CheckProject(session.project);
        for (TableWindow* w : windows) {
            w->Model()->Refresh();
        }
    });
    Report("  the check and the four grids' marks after it", marks);

    Settle();
    PaintedArea area(windows);
    const Figures editShown = Measure(runs, [&](int i) {
        const int key = model->KeyAt((i * 13) % model->rowCount());
        const int zone = 1 + (i % 2 == 0 ? 49 : 7);
        model->setData(model->index(model->RowOfKey(key), 0), zone, Qt::EditRole);
        addresses.PostPendingEdit();
        Settle();
    });
    Report("edit address, only what changed repainted (event loop)", editShown);
    std::printf("  grid area repainted per edit: %.1f %% of the four grids\n",
                area.PerCentOfWhole(runs));
    area.Reset();
    // A name typed into a row on screen: no row moves and no other table follows, so one
    // cell changes.
    int nameColumn = 0;
    while (model->FieldOf(nameColumn) != Tabela::nazwa_adr) {
        ++nameColumn;
    }
    const auto* grid = static_cast<const TableGrid*>(addresses.Grid());
    const std::pair<int, int> shownRows{grid->TopRow(), grid->VisibleRowCount()};
    const Figures nameShown = Measure(runs, [&](int i) {
        const int row = shownRows.first + (i * 3) % shownRows.second;
        model->setData(model->index(row, nameColumn),
                       QStringLiteral("NAZWA %1").arg(i % 2 == 0 ? 1 : 2), Qt::EditRole);
        addresses.PostPendingEdit();
        Settle();
    });
    Report("edit of an address name, only what changed repainted", nameShown);
    std::printf("  grid area repainted per edit: %.1f %% of the four grids\n",
                area.PerCentOfWhole(runs));
    area.Reset();
    const Figures paintShown = Measure(runs, [&](int) {
        for (TableWindow* w : windows) {
            w->Grid()->viewport()->update();
        }
        Settle();
    });
    Report("  for comparison: the four grids repainted whole (event loop)", paintShown);
    std::printf("  grid area repainted per run: %.1f %% of the four grids\n",
                area.PerCentOfWhole(runs));

    const Figures filter = Measure(runs, [&](int i) {
        addresses.FilterChoiceClick(i % 2 == 0 ? 0 : 1);
        Repaint({&addresses});
    });
    Report("filter change on the addresses window, repainted", filter);

    const Figures sort = Measure(runs, [&](int i) {
        addresses.TitleClick(i % 2 == 0 ? 6 : 0);
        Repaint({&addresses});
    });
    Report("sort change on the addresses window, repainted", sort);

    const Figures paint = Measure(runs, [&](int) { Repaint(windows); });
    Report("repaint of the four windows alone", paint);

    // Undo and redo of a bulk edit of all 500 addresses (their zone), every row shown.
    addresses.FilterChoiceClick(0);
    for (int i = 0; i < model->rowCount(); ++i) {
        session.SelectionList[size_t(i)] = i + 1;
    }
    ApplyBulkEdit(session, TableId::Tabela, model->rowCount(), {{Tabela::nr_str, 3}});
    Repaint(windows);
    std::printf("bulk edit of %d addresses: undo step \"%s\"\n", model->rowCount(),
                qPrintable(session.project.history.UndoName()));
    const Figures undo = Measure(runs, [&](int i) {
        if (i % 2 == 0) {
            session.project.history.Undo();
        } else {
            session.project.history.Redo();
        }
        Repaint(windows);
    });
    Report("undo or redo of a 500-row bulk edit, four grids repainted", undo);
    return 0;
}
