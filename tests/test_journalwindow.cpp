// "Plik > Dziennik projektu" in the main window: the entries newest first and filtered by
// kind, an entry compared with the project or another entry, opened as a new project,
// the hand-over mark, and the status line's fingerprint.

#include "differenceswindow.h"
#include "fingerprint.h"
#include "journalwindow.h"
#include "modaltesting.h"
#include "projectfile.h"
#include "projectjournal.h"
#include "projecttesting.h"
#include "shelltesting.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>

namespace {

void Choose(QTreeWidget* list, const QList<int>& numbers) {
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (numbers.contains(item->text(0).toInt())) {
            const QRect rect = list->visualItemRect(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
        }
    }
}

QStringList Shown(QTreeWidget* list) {
    QStringList numbers;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (!list->topLevelItem(i)->isHidden()) {
            numbers << list->topLevelItem(i)->text(0);
        }
    }
    return numbers;
}

} // namespace

class TestJournalWindow : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { ModalTesting::Finish(); }

    void entriesComparedMarkedAndOpened() {
        MainWindowRig rig;
        TFMain& main = *rig.window;
        Project& project = rig.project();
        const QByteArray firstName = FieldOf(project.Tabela, 4, Tabela::nazwa_adr);
        project.ProjectFileName = rig.dir.filePath(QStringLiteral("budynek.prc"));
        main.Action(MainCommand::SaveProject)->trigger();
        const QString firstSum = ConfigurationFingerprint(project);
        QTRY_COMPARE(main.FingerprintLabel()->text(), QStringLiteral("Suma: ") + firstSum);
        QVERIFY(EditRow(project.Tabela, 4,
                        [](TableStore& t) { t.SetText(Tabela::nazwa_adr, "SALA"); }));
        // The status line follows the change by itself.
        const QString secondSum = ConfigurationFingerprint(project);
        QVERIFY(secondSum != firstSum);
        QTRY_COMPARE(main.FingerprintLabel()->text(), QStringLiteral("Suma: ") + secondSum);
        main.Action(MainCommand::SaveProject)->trigger();

        main.Action(MainCommand::ProjectJournal)->trigger();
        JournalWindow* window = main.JournalView();
        QVERIFY(window && window->isVisible());
        QTreeWidget* list = window->List();
        QCOMPARE(Shown(list), (QStringList{"2", "1"})); // newest first
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("Zapis: budynek.prc"));
        QCOMPARE(list->topLevelItem(0)->text(5), secondSum);
        QCOMPARE(list->topLevelItem(1)->text(5), firstSum);
        // By kind: no send yet.
        window->KindFilter()->setCurrentIndex(
            window->KindFilter()->findText(JournalEventText(JournalEvent::Send)));
        QCOMPARE(Shown(list), QStringList());
        window->KindFilter()->setCurrentIndex(0);
        QCOMPARE(Shown(list), (QStringList{"2", "1"}));

        // Nothing chosen: nothing to do.
        list->clearSelection();
        QVERIFY(!window->CompareButton()->isEnabled());
        QVERIFY(!window->CompareTwoButton()->isEnabled());

        // The first save against the project: the one name differs.
        Choose(list, {1});
        QVERIFY(window->CompareButton()->isEnabled());
        QVERIFY(!window->CompareTwoButton()->isEnabled());
        QTest::mouseClick(window->CompareButton(), Qt::LeftButton);
        DifferencesWindow* differences = main.Comparisons().Window();
        QVERIFY(differences);
        QCOMPARE(differences->Model().Comparison().differences.size(), size_t(1));
        QCOMPARE(differences->Model().Comparison().differences[0].first, QStringLiteral("SALA"));

        // Two chosen: compared with each other, older as the first side.
        Choose(list, {1, 2});
        QVERIFY(!window->CompareButton()->isEnabled());
        QVERIFY(window->CompareTwoButton()->isEnabled());
        QTest::mouseClick(window->CompareTwoButton(), Qt::LeftButton);
        DifferencesWindow* apart = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<DifferencesWindow*>(w);
                d && d != differences && d->isVisible()) {
                apart = d;
            }
        }
        QVERIFY(apart);
        QCOMPARE(apart->Model().Comparison().differences.size(), size_t(1));
        QCOMPARE(apart->Model().Comparison().differences[0].second, QStringLiteral("SALA"));
        QVERIFY(!apart->TakeButton()->isVisible());

        // The hand-over mark: an entry of its own naming the first.
        Choose(list, {1});
        QTest::mouseClick(window->HandOverButton(), Qt::LeftButton);
        QCOMPARE(Shown(list), (QStringList{"3", "2", "1"}));
        QCOMPARE(list->topLevelItem(0)->text(2),
                 QStringLiteral("Stan odbioru: konfiguracja wpisu nr 1"));
        QVERIFY2(window->State()->text().contains(
                     QStringLiteral("Stan odbioru: konfiguracja wpisu nr 1")),
                 qPrintable(window->State()->text()));
        QString problem;
        QCOMPARE(
            ReadProjectSource(
                ParseProjectSource(project.ProjectFileName + QStringLiteral("@odbior")), &problem)
                .value_or(QByteArray()),
            session_config(rig, 1));

        // The panel found equal to what the project holds shows in the status line.
        rig.session().journal.RecordComparison(QStringLiteral("z centralą"), 0, secondSum);
        main.RefreshSettingsControls();
        QVERIFY2(main.FingerprintLabel()->text().contains(QStringLiteral("Centrala zgodna ")),
                 qPrintable(main.FingerprintLabel()->text()));

        // The first entry opened as a new, unsaved project: the saved one is left as it was.
        Choose(list, {1});
        QTest::mouseClick(window->OpenButton(), Qt::LeftButton);
        QCOMPARE(project.ProjectFileName, QStringLiteral("beznazwy"));
        QVERIFY(project.ProjectChanged());
        QCOMPARE(FieldOf(project.Tabela, 4, Tabela::nazwa_adr), firstName);
        QTRY_COMPARE(main.FingerprintLabel()->text(), QStringLiteral("Suma: ") + firstSum);
    }

    // A journal that cannot be written leaves the save done and says why until it is
    // written again; one changed outside the program is said from which entry on.
    void journalProblemsInTheStatusLine() {
        MainWindowRig rig;
        TFMain& main = *rig.window;
        Project& project = rig.project();
        const QString path = rig.dir.filePath(QStringLiteral("obiekt.prc"));
        QFile damaged(Journal::PathFor(path));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();
        project.ProjectFileName = path;
        project.SetProjectChanged(true);
        main.Action(MainCommand::SaveProject)->trigger();
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(!project.ProjectChanged());
        QLabel* label = main.JournalProblemLabel();
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("Dziennik nie zapisany"));
        QVERIFY2(label->toolTip().contains(QStringLiteral("obiekt.dziennik: plik jest uszkodzony")),
                 qPrintable(label->toolTip()));
        // Written again once the file is gone.
        QVERIFY(QFile::remove(Journal::PathFor(path)));
        QVERIFY(
            EditRow(project.Tabela, 2, [](TableStore& t) { t.SetText(Tabela::nazwa_adr, "X"); }));
        main.Action(MainCommand::SaveProject)->trigger();
        QVERIFY(!label->isVisible());

        QVERIFY(
            EditRow(project.Tabela, 2, [](TableStore& t) { t.SetText(Tabela::nazwa_adr, "Y"); }));
        main.Action(MainCommand::SaveProject)->trigger();
#ifdef Q_OS_WIN
        QSKIP("the journal is changed from outside with the sqlite3 tool, a Linux program");
#endif
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"),
                     {Journal::PathFor(path),
                      QStringLiteral("UPDATE entry SET engineer = 'ktoś' WHERE nr = 2")});
        QVERIFY(sqlite.waitForFinished());
        QVERIFY(main.Commands().OpenProjectFile(path));
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("Dziennik zmieniony poza programem od wpisu nr 2"));
    }

    // Every control is reachable by keyboard and named for screen readers.
    void keyboardAndNames() {
        MainWindowRig rig;
        rig.window->Action(MainCommand::ProjectJournal)->trigger();
        JournalWindow* window = rig.window->JournalView();
        QVERIFY(window);
        // Each button and the kind's label has a key of its own.
        QStringList keys;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            QString text;
            if (auto* button = qobject_cast<QPushButton*>(w)) {
                text = button->text();
                QVERIFY2(text.contains(QLatin1Char('&')), qPrintable(text));
            } else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) {
                text = label->text();
            }
            if (const qsizetype at = text.indexOf(QLatin1Char('&')); at >= 0) {
                const QString key = text.mid(at + 1, 1).toLower();
                QVERIFY2(!keys.contains(key), qPrintable(text));
                keys << key;
            }
        }
        QCOMPARE(keys.size(), 6);
        QVERIFY(!window->List()->accessibleName().isEmpty());
        QVERIFY(!window->KindFilter()->accessibleName().isEmpty());
        // No file yet: the entries wait in memory, and the window says so.
        QVERIFY(window->State()->text().contains(QStringLiteral("w pamięci")));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The list has the focus first; Alt+R goes to the kind of entries.
        QTRY_COMPARE(QApplication::focusWidget(), window->List());
        QTest::keyClick(window->List(), Qt::Key_R, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), window->KindFilter());
    }

#ifdef Q_OS_UNIX // Windows allows no "<" in a file name
    // The journal's path is shown as it stands, even where it looks like markup.
    void pathLikeMarkupShownAsItStands() {
        MainWindowRig rig;
        QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("<b>budowa")));
        rig.project().ProjectFileName = rig.dir.filePath(QStringLiteral("<b>budowa/budynek.prc"));
        rig.window->Action(MainCommand::SaveProject)->trigger();
        QVERIFY(QFile::exists(rig.dir.filePath(QStringLiteral("<b>budowa/budynek.dziennik"))));
        rig.window->Action(MainCommand::ProjectJournal)->trigger();
        JournalWindow* window = rig.window->JournalView();
        QVERIFY(window);
        QAccessibleInterface* state = QAccessible::queryAccessibleInterface(window->State());
        QVERIFY(state);
        const QString heard = state->text(QAccessible::Name);
        QVERIFY2(heard.startsWith(QStringLiteral("Plik dziennika: ") +
                                  rig.dir.filePath(QStringLiteral("<b>budowa/budynek.dziennik"))),
                 qPrintable(heard));
    }
#endif

  private:
    static QByteArray session_config(MainWindowRig& rig, int number) {
        for (const JournalEntry& e : rig.session().journal.Entries().Entries()) {
            if (e.number == number) {
                return rig.session()
                    .journal.Entries()
                    .Configuration(e.configurationHash)
                    .value_or(QByteArray());
            }
        }
        return {};
    }
};

QTEST_MAIN(TestJournalWindow)
#include "test_journalwindow.moc"
