// What the main window tells the engineer: the project in its title, the project's own
// file offered by "Zapisz", the status line after each transfer that ended well, and the
// level passwords marked after a full read (the panel never gives them back).

#include "modaltesting.h"
#include "model.h"
#include "passwordedit.h"
#include "projectfile.h"
#include "settingsbar.h"
#include "shelltesting.h"
#include "simprocess.h"
#include "tferror.h"
#include "tfzmiany.h"
#include "transferengine.h"
#include "transferreport.h"

#include <QDir>
#include <QFileDialog>
#include <QStatusBar>
#include <QToolButton>

using namespace ModalTesting;

class TestTransferReports : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { Finish(); }

    void reportTexts_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("items");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("passwordNote");
        using namespace TransferModes;
        QTest::newRow("send all") << int(SendAll) << 581 << qint64(69400)
                                  << "Wysłano 581 pozycji w 1 min 9 s (wszystko)." << true;
        QTest::newRow("get all") << int(GetAll) << 581 << qint64(125000)
                                 << "Pobrano 581 pozycji w 2 min 5 s (wszystko)." << true;
        QTest::newRow("limits") << int(GetLimits) << 4 << qint64(850)
                                << "Pobrano 4 pozycje w 0,9 s (limity czasu)." << false;
        QTest::newRow("one address") << int(SendSelectedAddresses) << 1 << qint64(120)
                                     << "Wysłano 1 pozycję w 0,1 s (zaznaczone adresy)." << false;
        QTest::newRow("22 zones") << int(SendSelectedZones) << 22 << qint64(12400)
                                  << "Wysłano 22 pozycje w 12 s (zaznaczone strefy)." << false;
        QTest::newRow("12 devices") << int(GetSelectedDevices) << 12 << qint64(59600)
                                    << "Pobrano 12 pozycji w 1 min 0 s (zaznaczone MUW)." << false;
        QTest::newRow("passwords") << int(SendPasswords) << 3 << qint64(400)
                                   << "Wysłano 3 pozycje w 0,4 s (hasła poziomów)." << false;
    }
    void reportTexts() {
        QFETCH(int, mode);
        QFETCH(int, items);
        QFETCH(qint64, ms);
        QFETCH(QString, start);
        QFETCH(bool, passwordNote);
        const QString text = TransferReport(mode, items, ms);
        QVERIFY2(text.startsWith(start), qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("Hasła poziomów nie są częścią")), passwordNote);
        if (passwordNote) {
            QVERIFY(text.contains(QStringLiteral("„wyślij” w panelu „Hasła:”")));
        }
    }

    // A full send and a full read against the simulator: the status line after each, the
    // passwords marked after the read until edited or sent.
    void statusLineAndPasswordMarks() {
        SimProcess sim({});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        MainWindowRig rig;
        QVERIFY(rig.active);
        rig.session().options.Port = sim.PortPath();
        rig.session().options.PytajWy = 0;
        rig.session().options.PytajPo = 0;
        TFMain& w = *rig.window;
        SettingsBar* bar = w.GlobalSettingsBar();

        QTest::mouseClick(w.ToolBarButton(MainCommand::SendAll),
                          Qt::LeftButton); // "Wyślij wszystko"
        QCOMPARE(rig.session().ErrorKind, 0);
        QString status = w.statusBar()->currentMessage();
        QVERIFY2(status.startsWith(QStringLiteral("Wysłano 581 pozycji w ")), qPrintable(status));
        QVERIFY2(status.contains(QStringLiteral("„Wyślij wszystko”")), qPrintable(status));
        for (int field = 1; field <= 3; ++field) {
            QVERIFY(!bar->PasswordEditAt(field)->NotReadMark());
        }

        const QColor plain = bar->PasswordEditAt(1)->palette().color(QPalette::Base);
        QTest::mouseClick(w.ToolBarButton(MainCommand::GetAll),
                          Qt::LeftButton); // "Pobierz wszystko"
        QCOMPARE(rig.session().ErrorKind, 0);
        status = w.statusBar()->currentMessage();
        QVERIFY2(status.startsWith(QStringLiteral("Pobrano 581 pozycji w ")), qPrintable(status));
        QVERIFY2(status.contains(QStringLiteral("„Pobierz wszystko”")), qPrintable(status));
        for (int field = 1; field <= 3; ++field) {
            PasswordEdit* edit = bar->PasswordEditAt(field);
            QVERIFY(edit->NotReadMark());
            QCOMPARE(edit->toolTip(), PasswordNotReadHint());
            QVERIFY(edit->palette().color(QPalette::Base) != plain);
        }

        // Typing into one password takes its mark away; the others keep theirs.
        bar->PasswordEditAt(2)->setFocus();
        QTest::keyClick(bar->PasswordEditAt(2), Qt::Key_Home);
        QTest::keyClicks(bar->PasswordEditAt(2), QStringLiteral("5"));
        QVERIFY(!bar->PasswordEditAt(2)->NotReadMark());
        QCOMPARE(bar->PasswordEditAt(2)->palette().color(QPalette::Base), plain);
        QVERIFY(bar->PasswordEditAt(1)->NotReadMark());
        QVERIFY(bar->PasswordEditAt(3)->NotReadMark());

        // Sending them takes every mark away.
        QTest::mouseClick(bar->PasswordsSendButton(), Qt::LeftButton);
        status = w.statusBar()->currentMessage();
        QVERIFY2(status.startsWith(QStringLiteral("Wysłano 3 pozycje w ")), qPrintable(status));
        for (int field = 1; field <= 3; ++field) {
            QVERIFY(!bar->PasswordEditAt(field)->NotReadMark());
            QVERIFY(bar->PasswordEditAt(field)->toolTip().isEmpty());
        }

        // A transfer that fails leaves no report of an earlier one.
        sim.Stop();
        WhenModal<TFError>([](TFError* e) { Click(e->Button1); });
        QTest::mouseClick(bar->LimitsGetButton(), Qt::LeftButton); // limits "pobierz"
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
    }

    // The title names the project and marks unsaved changes; "Zapisz" offers the open
    // project's own file, not the last name chosen for another project; the question
    // dialogs keep the program's caption.
    void titleAndOfferedName() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        TFMain& w = *rig.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("KVN80 v 4 - beznazwy"));
        rig.project().globals.TAR = QTime(0, 5, 0);
        rig.project().ProjectChanged = true;
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("KVN80 v 4 - beznazwy*"));

        // Another project saved first: the save dialog now knows its name.
        QDir(rig.dir.path()).mkpath(QStringLiteral("projekty"));
        QDir(rig.dir.path()).mkpath(QStringLiteral("budowa/etap 2"));
        const QString other = rig.dir.filePath(QStringLiteral("projekty/inny.prc"));
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            const QString offeredFirst = d->selectedFiles().value(0);
            ChooseFile(d, other);
            QVERIFY2(!offeredFirst.endsWith(QStringLiteral(".prc")), qPrintable(offeredFirst));
        });
        QTest::mouseClick(w.ToolBarButton(MainCommand::SaveProjectAs), Qt::LeftButton);
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("KVN80 v 4 - inny.prc"));

        // Open a project from another folder.
        const QString building = rig.dir.filePath(QStringLiteral("budowa/etap 2/budynek.prc"));
        {
            Project p;
            NewProject(p);
            p.ProjectFileName = building;
            QVERIFY(SaveProject(p).ok);
        }
        WhenModal<QFileDialog>([&](QFileDialog* d) { ChooseFile(d, building); });
        QTest::mouseClick(w.ToolBarButton(MainCommand::OpenProject), Qt::LeftButton);
        QCOMPARE(rig.project().ProjectFileName, building);
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("KVN80 v 4 - budynek.prc"));

        rig.project().ProjectChanged = true;
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("KVN80 v 4 - budynek.prc*"));
        QString offered;
        QString folder;
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            offered = d->selectedFiles().value(0);
            folder = d->directory().absolutePath();
            CancelFile(d);
        });
        QTest::mouseClick(w.ToolBarButton(MainCommand::SaveProjectAs), Qt::LeftButton);
        QCOMPARE(offered, building);
        QCOMPARE(folder, QFileInfo(building).absolutePath());

        // The save-changes question keeps the program's caption.
        QString caption;
        WhenModal<TFZmiany>([&](TFZmiany* d) {
            caption = d->windowTitle();
            Click(d->Anuluj);
        });
        QTest::mouseClick(w.ToolBarButton(MainCommand::NewProject), Qt::LeftButton);
        QCOMPARE(caption, QStringLiteral("KVN80 v 4"));

        // A new project: "beznazwy", and the save dialog offers no earlier name.
        rig.project().ProjectChanged = false;
        QTest::mouseClick(w.ToolBarButton(MainCommand::NewProject), Qt::LeftButton);
        QTRY_COMPARE(w.windowTitle(), QStringLiteral("KVN80 v 4 - beznazwy"));
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            offered = d->selectedFiles().value(0);
            folder = d->directory().absolutePath();
            CancelFile(d);
        });
        QTest::mouseClick(w.ToolBarButton(MainCommand::SaveProjectAs), Qt::LeftButton);
        QVERIFY2(!offered.endsWith(QStringLiteral(".prc")), qPrintable(offered));
        QCOMPARE(folder, rig.dir.filePath(QStringLiteral("projekty")));
    }
};

QTEST_MAIN(TestTransferReports)
#include "test_transferreports.moc"
