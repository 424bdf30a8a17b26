// The session's journal as the program and the command-line tool use it: entries for
// saves and transfer runs against the simulated panel, a journal taken along by a save
// under a new name, and a journal that cannot be written, which never stops the work.

#include "asnobody.h"
#include "differencesend.h"
#include "fakepanel.h"
#include "fakeui.h"
#include "fingerprint.h"
#include "journal.h"
#include "model.h"
#include "projectfile.h"
#include "projectjournal.h"
#include "projecttesting.h"
#include "session.h"
#include "systemerror.h"
#include "transfercommand.h"
#include "transferengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace TransferModes;

// A session whose journal is on, with the panel simulator behind a fake port; every
// transfer runs the real engine with ticks driven here. interruptAt >= 0: "Anuluj" at
// that job.
struct Rig {
    Session session;
    // Declared after session, so the session it is given is already constructed; members are built
    // in declaration order, and moving this above session would hand FakeUi an unbuilt object.
    FakeUi ui{session};
    FaultyPanel panel;
    FakePort port;
    QStringList told; // what the journal told
    int interruptAt = -1;

    Rig() {
        port.AttachPanel(panel);
        session.journal.Enable();
        // Empty texts are dropped, so told stays empty whenever the journal has nothing to report;
        // several tests compare told with an empty list to prove no notice was given.
        session.journal.notify = [this](const QString& text) {
            if (!text.isEmpty()) {
                told << text;
            }
        };
        session.options.PytajPrze = 0;
        // This hook takes the place of the transfer window: it builds the real engine on the fake
        // port and steps it with Timer1Timer until the timer stops or the engine closes, so each
        // run has ended by the time RunTransferCommand returns.
        ui.runTransfer = [this] {
            TransferEngine engine(session, port, nullptr, true);
            engine.FormCreate();
            while (engine.TimerRunning() && !engine.Closed()) {
                // Checked before each tick. With interruptAt 54, the tick that would start job 54
                // is replaced by SpeedButton1Click, which is why the interrupted row expects
                // exactly 54 jobs done.
                if (interruptAt >= 0 && engine.jobIndex >= interruptAt) {
                    engine.SpeedButton1Click();
                    break;
                }
                engine.Timer1Timer();
            }
        };
    }
    // The file name is set first, so the save goes to that path and the journal then lies beside
    // it; only the ok flag of the result is kept.
    bool Save(const QString& path) {
        session.project.ProjectFileName = path;
        return SaveSessionProject(session).ok;
    }
    // Returns a copy of the entries as they are now; take a fresh copy after each action, because
    // the vector does not follow later changes.
    std::vector<JournalEntry> Entries() const { return session.journal.Entries().Entries(); }
};

void SetName(TableStore& store, int key, int field, const QByteArray& value) {
    // QVERIFY in a void helper records the failure and returns from the helper only, so the
    // calling test goes on after a failed edit.
    QVERIFY(EditRow(store, key, [&](TableStore& t) { t.SetText(field, value); }));
}

void SetField(TableStore& store, int key, int field, qint32 value) {
    QVERIFY(EditRow(store, key, [&](TableStore& t) { t.SetInteger(field, value); }));
}

} // namespace

class TestProjectJournal : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Every file goes into dir_, which is removed together with the test object, so names need
    // only be unique within one run.
    QString Path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    // Every run is an entry with what it carried, how far it got and how it ended.
    void transferRunsAreEntries_data() {
        // Each row gives the mode and fault, where to interrupt, and the expected last entry: its
        // event, its what text, its outcome, a piece of its reason, the items done and whether the
        // run read the panel.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("fault"); // FaultKind
        QTest::addColumn<int>("interruptAt");
        QTest::addColumn<int>("event");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reasonHas");
        QTest::addColumn<int>("done"); // -1: all of them
        QTest::addColumn<bool>("panelRead");
        QTest::newRow("send all") << int(SendAll) << int(FaultKind::None) << -1
                                  << int(JournalEvent::Send) << "wszystko"
                                  << int(JournalOutcome::Done) << "" << -1 << false;
        // With IloscProb set to 1 by the test, a panel that stays silent fails the run before any
        // job, so done is 0 rather than -1.
        QTest::newRow("limits without an answer")
            << int(SendLimits) << int(FaultKind::Silent) << -1 << int(JournalEvent::Send)
            << "limity czasu" << int(JournalOutcome::Failed)
            << "Wystąpił bład podczas próby połączna z centralą." << 0 << false;
        // Interrupted at job 54: the reason must contain "Wysłano 54 z" and itemsDone is 54, while
        // itemsAll is still the full job count of the mode.
        QTest::newRow("send all interrupted")
            << int(SendAll) << int(FaultKind::None) << 54 << int(JournalEvent::Send) << "wszystko"
            << int(JournalOutcome::Interrupted) << "Wysłano 54 z" << 54 << false;
        // Only the full read sets panelRead: its entry carries the panel's fingerprint and the
        // journal reports agreement; reading limits leaves panelSum empty.
        QTest::newRow("read all") << int(GetAll) << int(FaultKind::None) << -1
                                  << int(JournalEvent::Read) << "wszystko"
                                  << int(JournalOutcome::Done) << "" << -1 << true;
        QTest::newRow("read limits")
            << int(GetLimits) << int(FaultKind::None) << -1 << int(JournalEvent::Read)
            << "limity czasu" << int(JournalOutcome::Done) << "" << -1 << false;
    }

    void transferRunsAreEntries() {
        QFETCH(int, mode);
        QFETCH(int, fault);
        QFETCH(int, interruptAt);
        QFETCH(int, event);
        QFETCH(QString, what);
        QFETCH(int, outcome);
        QFETCH(QString, reasonHas);
        QFETCH(int, done);
        QFETCH(bool, panelRead);
        Rig rig;
        rig.panel.SetFaults(FaultKind(fault));
        rig.interruptAt = interruptAt;
        rig.session.options.Port = QStringLiteral("/dev/ttyUSB7");
        rig.session.options.RaportWykonawca = QStringLiteral("Jan Żółw");
        rig.session.options.IloscProb = 1;
        // Panel and project are given different names in different rows before the run, so what
        // the run changes in the project shows in the fingerprints checked after it.
        SetName(rig.panel.project().Tabela, 3, Tabela::nazwa_adr, "Z CENTRALI");
        SetName(rig.session.project.Tabela, 5, Tabela::nazwa_adr, "Z PROJEKTU");
        // The data tag gives each row its own file; this save is the first of the two entries
        // counted below.
        QVERIFY(rig.Save(Path(QStringLiteral("run-%1.prc").arg(QTest::currentDataTag()))));

        RunTransferCommand(rig.session, mode, SelectionKeeping::None);
        const std::vector<JournalEntry> entries = rig.Entries();
        QCOMPARE(entries.size(), size_t(2)); // the first save, then the run
        const JournalEntry& e = entries.back();
        QCOMPARE(int(e.event), event);
        QCOMPARE(e.what, what);
        QCOMPARE(int(e.outcome), outcome);
        QVERIFY2(e.reason.contains(reasonHas), qPrintable(e.reason));
        // Checked both ways, because contains("") alone passes for any reason; an empty expected
        // piece therefore demands an empty reason.
        QCOMPARE(e.reason.isEmpty(), reasonHas.isEmpty());
        // JobCount gives the mode's total, so itemsAll is checked even for runs that stopped
        // early.
        QCOMPARE(e.itemsAll, TransferEngine::JobCount(rig.session, mode));
        QCOMPARE(e.itemsDone, done < 0 ? e.itemsAll : done);
        QCOMPARE(e.port, QStringLiteral("/dev/ttyUSB7"));
        QCOMPARE(e.engineer, QStringLiteral("Jan Żółw"));
        // The project's fingerprint and configuration as they stand after the run.
        QCOMPARE(e.projectSum, ConfigurationFingerprint(rig.session.project));
        // The entry holds only a hash; the journal keeps the configuration text under that hash,
        // and it must equal the project file text as it stands now.
        QCOMPARE(rig.session.journal.Entries().Configuration(e.configurationHash),
                 FormatProjectFile(rig.session.project));
        QCOMPARE(e.panelSum.isEmpty(), !panelRead);
        if (panelRead) {
            QCOMPARE(e.panelSum, ConfigurationFingerprint(rig.panel.project()));
            QVERIFY(rig.session.journal.PanelAgreementText().startsWith(
                QStringLiteral("Centrala zgodna ")));
        } else {
            QCOMPARE(rig.session.journal.PanelAgreementText(), QString());
        }
        // A working journal gives no notice at all through the save and the run.
        QCOMPARE(rig.told, QStringList());
    }

    // What the panel holds after a send of everything has the project's fingerprint, and
    // the agreement holds until the project is edited.
    void fingerprintOfThePanelAfterASend() {
        Rig rig;
        Project& p = rig.session.project;
        SetName(p.Tabela, 12, Tabela::nazwa_adr, "SALA A");
        SetField(p.Tabela, 12, Tabela::nr_str, 4);
        SetField(p.Tabela, 12, Tabela::w_systemie, 1);
        SetName(p.Strefy, 4, Strefy::nazwa_strefy, "PARTER");
        SetField(p.MUW, 2, MUW::el_zal_1, 203);
        p.globals.TAR = QTime(0, 1, 10);
        p.globals.staffPresent = true;
        // Proves the edits differ from the panel's starting state, so the equality after the sends
        // means something.
        QVERIFY(ConfigurationFingerprint(p) != ConfigurationFingerprint(rig.panel.project()));
        // Both the full send and the staff settings send run before the panel's fingerprint is
        // compared with the project's.
        for (int mode : {int(SendAll), int(SendStaffSettings)}) {
            RunTransferCommand(rig.session, mode, SelectionKeeping::None);
            QVERIFY(rig.session.TransferDone);
        }
        QCOMPARE(ConfigurationFingerprint(rig.panel.project()), ConfigurationFingerprint(p));

        // A comparison entry with outcome 0 and the panel's fingerprint starts the agreement that
        // PanelEqualSince reports; renaming a row after it ends that agreement.
        rig.session.journal.RecordComparison(QStringLiteral("z centralą"), 0,
                                             ConfigurationFingerprint(rig.panel.project()));
        QVERIFY(rig.session.journal.PanelEqualSince());
        SetName(p.Tabela, 12, Tabela::nazwa_adr, "SALA B");
        QVERIFY(!rig.session.journal.PanelEqualSince());
    }

    // A send of differences is one entry, however many runs it takes, and its read back
    // a comparison.
    void differencesAreOneEntry() {
        Rig rig;
        Project& p = rig.session.project;
        SetName(p.Tabela, 7, Tabela::nazwa_adr, "KOTLOWNIA");
        SetName(p.Strefy, 2, Strefy::nazwa_strefy, "PIWNICA");
        p.globals.TP = QTime(0, 3, 0);
        // The differences are taken against the panel's state; at least three send steps are
        // required, so the single entry below really covers several runs.
        const std::vector<DiffItem> items =
            DiffProjects(p, rig.panel.project(), CompareSource::Panel).DifferingItems();
        QVERIFY(SendStepsFor(items).size() >= 3);
        // SendDifferences is given a second session, driven through its own UI hook on the same
        // fake port; scratch is never enabled here, and the entries counted below are
        // rig.session's.
        Session scratch;
        FakeUi scratchUi(scratch);
        scratchUi.runTransfer = [&] {
            TransferEngine engine(scratch, rig.port, nullptr, true);
            engine.FormCreate();
            while (engine.TimerRunning() && !engine.Closed()) {
                engine.Timer1Timer();
            }
        };
        const DifferencesSendResult result = SendDifferences(rig.session, items, &scratch);
        QVERIFY(result.complete && result.readBack);
        const std::vector<JournalEntry> entries = rig.Entries();
        QCOMPARE(entries.size(), size_t(2));
        QCOMPARE(entries[0].event, JournalEvent::Send);
        QCOMPARE(entries[0].what, QStringLiteral("różnice"));
        // Done and all both equal plannedRequests, so the runs are summed into one entry rather
        // than recorded each.
        QCOMPARE(entries[0].itemsDone, result.plannedRequests);
        QCOMPARE(entries[0].itemsAll, result.plannedRequests);
        QCOMPARE(entries[0].outcome, JournalOutcome::Done);
        // The read back after the send is recorded as a Compare entry whose outcome text is
        // zgodna.
        QCOMPARE(entries[1].event, JournalEvent::Compare);
        QCOMPARE(entries[1].OutcomeText(), QStringLiteral("zgodna"));
    }

    // Saves: an entry only when the file changed; a project without a file keeps its
    // entries until its first save; a save under a new name takes the journal along.
    void savesAndTheJournalTakenAlong() {
        Rig rig;
        // A run before any save: its entry stays in memory and the journal has no path yet.
        RunTransferCommand(rig.session, SendLimits, SelectionKeeping::None);
        QCOMPARE(rig.Entries().size(), size_t(1)); // in memory
        QVERIFY(rig.session.journal.Entries().Path().isEmpty());

        const QString first = Path(QStringLiteral("pierwszy.prc"));
        // The first save gives the journal the path PathFor derives from the project file and adds
        // a Save entry, two in all.
        QVERIFY(rig.Save(first));
        QCOMPARE(rig.session.journal.Entries().Path(), Journal::PathFor(first));
        QCOMPARE(rig.Entries().size(), size_t(2));
        QVERIFY(rig.Save(first)); // nothing changed
        QCOMPARE(rig.Entries().size(), size_t(2));
        SetName(rig.session.project.Strefy, 1, Strefy::nazwa_strefy, "HALA");
        QVERIFY(rig.Save(first));
        QCOMPARE(rig.Entries().size(), size_t(3));
        QCOMPARE(rig.Entries().back().event, JournalEvent::Save);
        QByteArray onDisk;
        // The last Save entry's stored configuration must equal the bytes now on disk.
        QVERIFY(!ReadRegularFile(first, kMaxProjectFileSize, &onDisk));
        QCOMPARE(
            rig.session.journal.Entries().Configuration(rig.Entries().back().configurationHash),
            onDisk);

        const QString second = Path(QStringLiteral("drugi.prc"));
        // Saving under a new name gives the new journal the three earlier entries, then a Moved
        // entry naming the old journal file and a Save entry: five in all.
        QVERIFY(rig.Save(second));
        const std::vector<JournalEntry> moved = rig.Entries();
        QCOMPARE(rig.session.journal.Entries().Path(), Journal::PathFor(second));
        QCOMPARE(moved.size(), size_t(5));
        QCOMPARE(moved[3].event, JournalEvent::Moved);
        QVERIFY(moved[3].what.contains(QStringLiteral("pierwszy.dziennik")));
        QCOMPARE(moved[4].event, JournalEvent::Save);
        // CheckChain returning an empty optional means the chain checks out after the move.
        QVERIFY(!rig.session.journal.Entries().CheckChain());
        // The old journal beside the first file is left with its three entries.
        Journal old;
        old.Attach(Journal::PathFor(first));
        QCOMPARE(old.Entries().size(), size_t(3));

        // Loading follows the file's journal; a new project starts an empty one.
        Session other;
        // Loading the first file attaches its journal with three entries; Reset then leaves it
        // empty.
        other.journal.Enable();
        other.project.ProjectFileName = first;
        QCOMPARE(LoadProject(other).status, LoadStatus::Loaded);
        QCOMPARE(other.journal.Entries().Entries().size(), size_t(3));
        other.journal.Reset();
        QVERIFY(other.journal.Entries().Entries().empty());
        QCOMPARE(rig.told, QStringList());
    }

    // A session whose journal is off (a scratch copy) writes nothing beside its file.
    void scratchSessionsKeepNoJournal() {
        Session scratch;
        FakeUi ui(scratch);
        // The journal is never enabled on this session, so the save, the load and a transfer run
        // leave no journal file and no entries.
        scratch.project.ProjectFileName = Path(QStringLiteral("scratch.prc"));
        QVERIFY(SaveSessionProject(scratch).ok);
        QCOMPARE(LoadProject(scratch).status, LoadStatus::Loaded);
        RunTransferCommand(scratch, SendLimits, SelectionKeeping::None);
        QVERIFY(!QFileInfo::exists(Journal::PathFor(scratch.project.ProjectFileName)));
        QVERIFY(scratch.journal.Entries().Entries().empty());
    }

    // Opening a journal changed outside the program says from which entry on.
    void brokenChainIsTold() {
        const QString project = Path(QStringLiteral("zmieniony.prc"));
        {
            // The rig is destroyed at the end of this block, so nothing of it is still alive when
            // the file is edited.
            Rig rig;
            QVERIFY(rig.Save(project));
            RunTransferCommand(rig.session, SendLimits, SelectionKeeping::None);
            RunTransferCommand(rig.session, SendClock, SelectionKeeping::None);
        }
        // The sqlite3 tool, looked up on the PATH, rewrites entry 2's outcome directly in the
        // journal file; waitForFinished must return true for the test to go on.
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"),
                     {Journal::PathFor(project),
                      QStringLiteral("UPDATE entry SET outcome = 2 WHERE nr = 2")});
        QVERIFY(sqlite.waitForFinished());
        Rig rig;
        rig.session.project.ProjectFileName = project;
        QCOMPARE(LoadProject(rig.session).status, LoadStatus::Loaded);
        // Broken() names the first entry that no longer fits the chain, and the notify hook
        // receives exactly one text saying from which entry on.
        QCOMPARE(rig.session.journal.Broken()->entry, 2);
        QCOMPARE(rig.told.size(), 1);
        QVERIFY2(rig.told[0].contains(QStringLiteral("od wpisu nr 2")), qPrintable(rig.told[0]));
    }

    // The hand-over mark is an entry holding the marked entry's configuration.
    void handOverMark() {
        Rig rig;
        const QString project = Path(QStringLiteral("odbior.prc"));
        QVERIFY(rig.Save(project));
        // The configuration at the first save, which entry 1 holds; the rename and the second save
        // come after it.
        const QByteArray handedOver = FormatProjectFile(rig.session.project);
        SetName(rig.session.project.Tabela, 1, Tabela::nazwa_adr, "PO ODBIORZE");
        QVERIFY(rig.Save(project));
        // Marking entry 99, which does not exist, fails, and the notice names the number.
        QVERIFY(!rig.session.journal.MarkHandOver(99));
        QVERIFY(rig.told.last().contains(QStringLiteral("99")));
        // Marking entry 1 adds a HandOver entry whose marks field is 1.
        QVERIFY(rig.session.journal.MarkHandOver(1));
        const JournalEntry mark = rig.Entries().back();
        QCOMPARE(mark.event, JournalEvent::HandOver);
        QCOMPARE(mark.marks, 1);
        QString problem;
        // The "@odbior" source after the path reads the marked configuration, not the file on
        // disk, which now holds the rename.
        QCOMPARE(
            ReadProjectSource(ParseProjectSource(project + QStringLiteral("@odbior")), &problem),
            handedOver);
        Session loaded;
        QCOMPARE(LoadProjectSource(loaded, project + QStringLiteral("@odbior")).status,
                 LoadStatus::Loaded);
        // A project loaded from a mark gets the name beznazwy, and row 1 matches a default
        // Project, as it did at the first save.
        QCOMPARE(loaded.project.ProjectFileName, QStringLiteral("beznazwy"));
        QCOMPARE(FieldOf(loaded.project.Tabela, 1, Tabela::nazwa_adr),
                 FieldOf(Project().Tabela, 1, Tabela::nazwa_adr));
    }

    // A journal that cannot be written leaves the transfer done and says why.
    void unwritableJournalLeavesTheTransferDone_data() {
        QTest::addColumn<QString>("kind");
        // reason is a piece of text the notices must contain for each way the journal can fail.
        QTest::addColumn<QString>("reason");
        QTest::newRow("damaged journal") << "damaged"
                                         << "uszkodzony";
        QTest::newRow("read-only folder") << "readonly"
                                          << "Brak uprawnień";
    }

    void unwritableJournalLeavesTheTransferDone() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // Each row gets its own folder; the project is written with SaveProject on a session whose
        // journal is off, so no journal exists yet.
        const QString folder = Path(kind);
        QVERIFY(QDir().mkpath(folder));
        const QString project = QDir(folder).filePath(QStringLiteral("obiekt.prc"));
        {
            Session s;
            s.project.ProjectFileName = project;
            QVERIFY(SaveProject(s.project).ok);
        }
        // Others get execute on the temporary dir and read on the project, so the user AsNobody
        // runs as can reach and load it.
        QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFileDevice::ExeOther);
        QFile::setPermissions(project, QFile::permissions(project) | QFileDevice::ReadOther);
        if (kind == QStringLiteral("damaged")) {
            // In the damaged case a journal of 4096 'x' bytes is written in place, which cannot
            // open as a journal.
            QFile f(Journal::PathFor(project));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        // The folder is then left without write rights for anyone, so the other user can neither
        // create nor replace the journal in it.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
        // "done|what was told", from a user without rights where that matters.
        const std::optional<QString> result = AsNobody([&] {
            Rig rig;
            rig.session.project.ProjectFileName = project;
            if (LoadProject(rig.session).status != LoadStatus::Loaded) {
                return QStringLiteral("not loaded");
            }
            RunTransferCommand(rig.session, SendLimits, SelectionKeeping::None);
            return QStringLiteral("%1|%2")
                .arg(rig.session.TransferDone ? "done" : "not done")
                .arg(rig.told.join(QLatin1Char('\n')));
        });
        // Owner write is given back after the run so the temporary dir can still be removed.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        // An empty optional means the run as the other user gave no result; otherwise the transfer
        // must be done, and the notices must give the reason and name the journal file.
        QVERIFY(result);
        QVERIFY2(result->startsWith(QStringLiteral("done|")), qPrintable(*result));
        QVERIFY2(result->contains(reason), qPrintable(*result));
        QVERIFY2(result->contains(QStringLiteral("obiekt.dziennik")), qPrintable(*result));
    }

    // A writer of ours killed at any moment leaves a journal that opens with every entry
    // it finished and takes new ones.
    void ourWriterKilled() {
        const QString path = Path(QStringLiteral("zabity.dziennik"));
        // The child appends entries of 20000 filler bytes plus the number without end until it is
        // killed, and never returns into the test.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            Journal journal;
            journal.Attach(path);
            for (int i = 0;; ++i) {
                JournalEntry e;
                e.what = QString::number(i);
                journal.Add(e, QByteArray(20000, char('a' + i % 26)) + QByteArray::number(i));
            }
        }
        Journal reader;
        reader.Attach(path);
        // Waits up to 20 s until a second reader sees at least 30 entries, then kills the writer,
        // most likely in the middle of a write.
        QTRY_VERIFY_WITH_TIMEOUT(reader.Entries().size() >= 30, 20000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A fresh attach after the kill must keep every finished entry, report a sound chain and
        // take one more entry.
        Journal reopened;
        reopened.Attach(path);
        const size_t before = reopened.Entries().size();
        QVERIFY(before >= 30);
        QCOMPARE(reopened.CheckChain(), std::nullopt);
        // Add returns an empty optional when the entry was written.
        QCOMPARE(reopened.Add(JournalEntry(), "after"), std::nullopt);
        QCOMPARE(reopened.Entries().size(), before + 1);
        QCOMPARE(reopened.CheckChain(), std::nullopt);
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application; the moc include supplies the
// Q_OBJECT code for a class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestProjectJournal)
#include "test_projectjournal.moc"
