// Times the project operations on a full project: every address in a zone and in the
// system, named, and the tables sorted by text columns so that posts move rows.

#include "bulkedit.h"
#include "fingerprint.h"
#include "journal.h"
#include "model.h"
#include "plancheck.h"
#include "projectfile.h"
#include "propagation.h"
#include "recovery.h"
#include "session.h"
#include "tableimport.h"
#include "tablesheet.h"

#include "benchtiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

void Fill(Project& p) {
    EditHooksGuard quiet(p); // one propagation at the end, not one per row
    TableStore& t = p.Tabela;
    t.First();
    for (const auto& row : t.ViewBookmarks()) {
        t.GotoBookmark(row);
        const int a = *t.AsInteger(Tabela::nr_adr);
        t.Edit();
        t.SetInteger(Tabela::nr_str, 1 + (a * 7) % 50);
        t.SetInteger(Tabela::w_systemie, 1 + a % 3);
        t.SetText(Tabela::nazwa_adr, "CZUJKA " + QByteArray::number((a * 37) % 500));
        t.Post();
    }
    p.view.addressSortColumn = 1; // by zone name: propagation moves rows
    p.view.zoneSortColumn = 1;
    p.view.addressFilter = 1;
    PropagateZoneInfo(p);
    ApplyViewState(p);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QTemporaryDir dir;
    Session session;
    Project& p = session.project;
    Fill(p);
    p.ProjectFileName = dir.filePath(QStringLiteral("full.prc"));
    SaveProject(p);

    std::printf("operation                               median ms  (%d runs)\n", runs);
    auto row = [](const char* name, double ms) { std::printf("%-40s %9.3f\n", name, ms); };
    Project scratch;
    row("NewProject", MedianMs(runs, [&] { NewProject(scratch); }));
    row("LoadProject", MedianMs(runs, [&] { LoadProject(session); }));
    row("  of which reading and checking", MedianMs(runs, [&] {
            QFile f(p.ProjectFileName);
            f.open(QIODevice::ReadOnly);
            ParseProjectFile(f.readAll());
        }));
    row("SaveProject (with fsync)", MedianMs(runs, [&] { SaveProject(p); }));
    row("  of which formatting", MedianMs(runs, [&] { FormatProjectFile(p); }));
    row("  of which writing (with fsync)",
        MedianMs(runs, [&] { WriteFileAtomically(p.ProjectFileName, FormatProjectFile(p)); }));
    {
        // The recovery copy a running program writes a moment after each change while
        // changes are unsaved (on the GUI thread, a tick every 2 s): each run a changed
        // project, so that it is really written; then a tick with nothing new to copy.
        RecoveryCopy copy(dir.path());
        copy.Acquire();
        int minute = 0;
        row("recovery copy of a changed project", MedianMs(runs, [&] {
                p.globals.TAR = QTime(0, minute, 0);
                minute = (minute + 1) % 40;
                copy.Write(p);
            }));
        row("recovery tick, nothing new to copy", MedianMs(runs, [&] { copy.Write(p); }));
        copy.Remove();
    }
    row("PropagateZoneInfo", MedianMs(runs, [&] { PropagateZoneInfo(p); }));
    // The program checks the project after every change: the full project (its zones keep
    // their default names, 50 findings), and the same with every address and device in
    // the system at its default name and every device switched by elements (570 findings,
    // each with its sentence and marks).
    row("CheckProject", MedianMs(runs, [&] { CheckProject(p); }));
    {
        Session worst;
        Project& w = worst.project;
        Fill(w);
        EditHooksGuard quiet(w);
        for (TableStore* t : {&w.Tabela, &w.MUW}) {
            t->SetFiltered(false);
            for (const auto& r : t->ViewBookmarks()) {
                t->GotoBookmark(r);
                t->Edit();
                if (t == &w.Tabela) {
                    const int a = *t->AsInteger(Tabela::nr_adr);
                    t->SetText(Tabela::nazwa_adr,
                               "ADRES NR " + QByteArray::number(a).rightJustified(3, '0'));
                } else {
                    t->SetInteger(MUW::w_systemie, 1);
                    t->SetInteger(MUW::zalaczanie, 3);
                    t->SetInteger(MUW::el_zal_1, 200 + *t->AsInteger(MUW::nr_uw));
                }
                t->Post();
            }
        }
        std::printf("  (%zu findings in the second)\n", CheckProject(w).findings.size());
        row("CheckProject, a finding on every row", MedianMs(runs, [&] { CheckProject(w); }));
    }
    int zone = 1;
    row("edit of one address (post + propagation)", MedianMs(runs, [&] {
            p.Tabela.First();
            p.Tabela.Edit();
            p.Tabela.SetInteger(Tabela::nr_str, zone);
            p.Tabela.Post();
            zone = zone % 50 + 1;
        }));
    // Two plans of all 500 addresses (every name, zone and type different), taken in
    // turn so that each import changes every row.
    QByteArray plans[2];
    for (int plan = 0; plan < 2; ++plan) {
        QByteArray csv = "\xEF\xBB\xBFNr adresu;Nazwa adresu;Nr strefy;Typ adresu;W systemie\r\n";
        for (int a = 0; a < 500; ++a) {
            csv += QByteArray::number(a) + ";\"PLAN" + QByteArray::number(plan) + " " +
                   QByteArray::number(a) + "\";" + QByteArray::number(1 + (a + plan) % 50) + ";" +
                   (plan ? "czujka z kasowaniem" : "ROP") + ";" + (plan ? "LA i LB" : "LA") +
                   "\r\n";
        }
        plans[plan] = csv;
    }
    int plan = 0;
    row("import of 500 addresses (read, check, apply)", MedianMs(runs, [&] {
            ImportCheck check = CheckTableImport(p, TableId::Tabela, plans[plan]);
            ApplyTableImports(p, {*check.import});
            plan = 1 - plan;
        }));
    row("  of which reading and checking",
        MedianMs(runs, [&] { CheckTableImport(p, TableId::Tabela, plans[plan]); }));
    // A bulk edit of every address (into zone 7: each row moves and its zone columns
    // change), then undone and redone in turn.
    for (int i = 0; i < Tabela::kRows; ++i) {
        session.SelectionList[size_t(i)] = i + 1;
    }
    p.Tabela.SetFiltered(false);
    ApplyBulkEdit(session, TableId::Tabela, p.Tabela.RowCount(), {{Tabela::nr_str, 7}});
    {
        std::vector<qint64> undo;
        std::vector<qint64> redo;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            p.history.Undo();
            undo.push_back(t.nsecsElapsed());
            t.restart();
            p.history.Redo();
            redo.push_back(t.nsecsElapsed());
        }
        std::sort(undo.begin(), undo.end());
        std::sort(redo.begin(), redo.end());
        row("undo of a 500-row bulk edit", double(undo[undo.size() / 2]) / 1e6);
        row("  and its redo", double(redo[redo.size() / 2]) / 1e6);
    }
    row("export of 500 addresses to CSV",
        MedianMs(runs, [&] { TableSheetCsv(MakeTableSheet(p, TableId::Tabela)); }));
    row("fingerprint of the configuration", MedianMs(runs, [&] { ConfigurationFingerprint(p); }));
    {
        // A journal of 1,000 saves, each of a changed full project (so that every entry
        // keeps a configuration of its own), as the journal of a long job would hold.
        const QString path = dir.filePath(QStringLiteral("full.dziennik"));
        Journal journal;
        journal.Attach(path);
        int save = 0;
        auto changed = [&] {
            p.Tabela.First();
            p.Tabela.Edit();
            p.Tabela.SetText(Tabela::nazwa_adr, "ZAPIS " + QByteArray::number(save++));
            p.Tabela.Post();
            return FormatProjectFile(p);
        };
        const int entries = 1000;
        std::vector<qint64> ns;
        for (int i = 0; i < entries; ++i) {
            const QByteArray bytes = changed();
            JournalEntry e;
            e.event = JournalEvent::Save;
            e.what = QStringLiteral("zapis");
            QElapsedTimer t;
            t.start();
            e.projectSum = ConfigurationFingerprint(p);
            journal.Add(e, bytes);
            ns.push_back(t.nsecsElapsed());
        }
        std::sort(ns.begin(), ns.end());
        row("journal entry with its configuration", double(ns[ns.size() / 2]) / 1e6);
        row("  p90", double(ns[ns.size() * 9 / 10]) / 1e6);
        row("journal of 1,000 entries opened and listed", MedianMs(std::min(runs, 50), [&] {
                Journal reader;
                reader.Attach(path);
                reader.Entries();
            }));
        row("  and its chain checked", MedianMs(std::min(runs, 10), [&] {
                Journal reader;
                reader.Attach(path);
                reader.CheckChain();
            }));
        std::printf("%-40s %9.2f MB (project file %.1f kB)\n", "journal of 1,000 saves on disk",
                    double(QFileInfo(path).size()) / 1e6,
                    double(FormatProjectFile(p).size()) / 1e3);
    }
    return 0;
}
