// The project's unsaved-changes state and its notice: every operation that sets the state
// tells the followers, a flip once (not at every further change), a whole project
// replaced (new, load, a recovered copy) only by its outcome, with the file name current.

#include "globaledits.h"
#include "model.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "recovery.h"
#include "session.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>

namespace {

// What the followers heard, in order: "flip 1", "mark 0", ...; each with what the state
// and the file name were when it arrived.
struct Listener {
    QStringList heard;
    QStringList namesAtMarks;

    explicit Listener(Project& p) {
        QObject::connect(&p.changeNotice, &ChangeNotice::ChangedStateFlipped, [this, &p](bool on) {
            heard << QStringLiteral("flip %1").arg(int(on));
            QCOMPARE(p.ProjectChanged(), on);
        });
        QObject::connect(&p.changeNotice, &ChangeNotice::Marked, [this, &p](bool on) {
            heard << QStringLiteral("mark %1").arg(int(on));
            QCOMPARE(p.ProjectChanged(), on);
            namesAtMarks << QFileInfo(p.ProjectFileName).fileName();
        });
    }
    QStringList Flips() const { return heard.filter(QStringLiteral("flip")); }
};

void NameAddress(Project& p, int key, const QByteArray& name) {
    QVERIFY(EditRow(p.Tabela, key, [&](TableStore& s) { s.SetText(Tabela::nazwa_adr, name); }));
}

// A copy of unsaved changes of the project of `projectFile`, as an earlier run left it.
void WriteUnsavedCopy(RecoveryCopy& copy, const QString& projectFile) {
    Project unsaved;
    unsaved.ProjectFileName = projectFile;
    NameAddress(unsaved, 2, "ODZYSK");
    QCOMPARE(copy.Write(unsaved), std::nullopt);
}

} // namespace

class TestChangeNotice : public QObject {
    Q_OBJECT

  private slots:
    // Each step, then what the followers heard about flips. The project starts saved in a
    // file ("a.prc"); "b.prc" is another saved project.
    void flipsOncePerFlip_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("flips");
        const auto on = QStringLiteral("flip 1");
        const auto off = QStringLiteral("flip 0");
        QTest::newRow("three edits")
            << QStringList{"edit 3", "edit 4", "edit 3"} << QStringList{on};
        QTest::newRow("edits of every kind")
            << QStringList{"device", "subpanel", "limit", "edit 3"} << QStringList{on};
        QTest::newRow("undo to the saved state")
            << QStringList{"edit 3", "undo"} << QStringList{on, off};
        QTest::newRow("undo short of the saved state")
            << QStringList{"edit 3", "edit 4", "undo"} << QStringList{on};
        QTest::newRow("undo, redo")
            << QStringList{"edit 3", "undo", "redo"} << QStringList{on, off, on};
        QTest::newRow("undo past the saved state")
            << QStringList{"edit 3", "save", "edit 4", "undo", "undo"}
            << QStringList{on, off, on, off, on};
        QTest::newRow("save") << QStringList{"edit 3", "save", "save"} << QStringList{on, off};
        QTest::newRow("load") << QStringList{"edit 3", "load b"} << QStringList{on, off};
        QTest::newRow("load while saved") << QStringList{"load b"} << QStringList{};
        QTest::newRow("new") << QStringList{"edit 3", "new"} << QStringList{on, off};
        QTest::newRow("new while saved") << QStringList{"new"} << QStringList{};
        QTest::newRow("recovered copy") << QStringList{"restore"} << QStringList{on};
        QTest::newRow("recovered over changes")
            << QStringList{"edit 3", "restore"} << QStringList{on};
    }
    void flipsOncePerFlip() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, flips);
        QTemporaryDir dir;
        QTemporaryDir recoveryDir;
        {
            Project other;
            other.ProjectFileName = dir.filePath(QStringLiteral("b.prc"));
            NameAddress(other, 9, "INNY");
            QVERIFY(SaveProject(other).ok);
        }
        RecoveryCopy copy(recoveryDir.path());
        QVERIFY(copy.Acquire());
        WriteUnsavedCopy(copy, dir.filePath(QStringLiteral("c.prc")));
        Session session;
        Project& p = session.project;
        p.ProjectFileName = dir.filePath(QStringLiteral("a.prc"));
        QVERIFY(SaveProject(p).ok);

        Listener listener(p);
        const std::map<QString, std::function<void()>> actions{
            {"edit 3", [&] { NameAddress(p, 3, "KOTLOWNIA"); }},
            {"edit 4", [&] { NameAddress(p, 4, "PIWNICA"); }},
            {"device",
             [&] {
                 QVERIFY(
                     EditRow(p.MUW, 5, [](TableStore& s) { s.SetText(MUW::nazwa_uw, "POMPA"); }));
             }},
            {"subpanel",
             [&] {
                 QVERIFY(EditRow(p.CP, 2, [](TableStore& s) { s.SetInteger(CP::w_systemie, 1); }));
             }},
            {"limit", [&] { SetTimeLimit(p, 0, QTime(0, 5, 0)); }},
            {"undo", [&] { QVERIFY(p.history.Undo()); }},
            {"redo", [&] { QVERIFY(p.history.Redo()); }},
            {"save", [&] { QVERIFY(SaveProject(p).ok); }},
            {"load b",
             [&] {
                 p.ProjectFileName = dir.filePath(QStringLiteral("b.prc"));
                 QCOMPARE(LoadProject(session).status, LoadStatus::Loaded);
             }},
            {"new", [&] { NewProject(p); }},
            {"restore", [&] { QCOMPARE(copy.Restore(session).status, LoadStatus::Loaded); }},
        };
        for (const QString& step : steps) {
            const qsizetype before = listener.heard.size();
            actions.at(step)();
            // Every step that sets the state is heard, the last notice saying where it stands.
            QVERIFY2(listener.heard.size() > before, qPrintable(step));
            QCOMPARE(listener.heard.last(), QStringLiteral("mark %1").arg(int(p.ProjectChanged())));
        }
        QCOMPARE(listener.Flips(), flips);
    }

    // A whole project replaced is heard with its own file name, so that the title needs
    // nothing but the notice.
    void replacedProjectIsHeardWithItsName() {
        QTemporaryDir dir;
        RecoveryCopy copy(dir.filePath(QStringLiteral("odzysk")));
        QVERIFY(copy.Acquire());
        WriteUnsavedCopy(copy, dir.filePath(QStringLiteral("odzysk.prc")));
        Session session;
        Project& p = session.project;
        Listener listener(p);
        const QString building = dir.filePath(QStringLiteral("budynek.prc"));
        p.ProjectFileName = building;
        NameAddress(p, 3, "KOTLOWNIA");
        QVERIFY(SaveProject(p).ok);
        p.ProjectFileName = dir.filePath(QStringLiteral("brak.prc"));
        QCOMPARE(LoadProject(session).status, LoadStatus::Unreadable); // leaves a new one
        QCOMPARE(copy.Restore(session).status, LoadStatus::Loaded);
        p.ProjectFileName = building;
        QCOMPARE(LoadProject(session).status, LoadStatus::Loaded);
        QCOMPARE(listener.namesAtMarks, (QStringList{"budynek.prc", "budynek.prc", "beznazwy",
                                                     "odzysk.prc", "budynek.prc"}));
        QCOMPARE(listener.Flips(), (QStringList{"flip 1", "flip 0", "flip 1", "flip 0"}));
    }
};

QTEST_MAIN(TestChangeNotice)
#include "test_changenotice.moc"
