#include "limitpicker.h"
#include "modaltesting.h"
#include "model.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "settingsbar.h"
#include "shelltesting.h"
#include "simprocess.h"
#include "tfokienko.h"
#include "tfstrefy.h"
#include "transferengine.h"

#include <QAccessible>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// What a test saw of the transfer window and the dialogs over it while a command ran.
struct Observed {
    int windows = 0;      // transfer windows seen
    QStringList captions; // Panel1, each new text once
    QStringList dialogs;  // text of every other modal dialog, in order
    int jobMaximum = -1;
    int waitMaximum = -1;
    int jobsDone = -1;
    qint64 fullAt = -1; // ms when the job gauge was seen full
    qint64 goneAt = -1; // ms when the window was seen gone
    bool checkedLook = false;
};

// Looks at the transfer window as the user would: its caption, gauges and status line.
void Record(TFOkienko* window, Observed& seen, const QElapsedTimer& clock) {
    if (!seen.checkedLook) {
        seen.checkedLook = true;
        ++seen.windows;
        QCOMPARE(window->windowTitle(), QStringLiteral("Oczekiwanie na odpowiedź centrali..."));
        QCOMPARE(window->size(), QSize(288, 113));
        QVERIFY(window->windowFlags() & Qt::Tool);
        QVERIFY(!(window->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(window->windowModality(), Qt::ApplicationModal);
        QCOMPARE(window->cursor().shape(), Qt::WaitCursor);
        QCOMPARE(window->SpeedButton1->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(window->SpeedButton1->text(), QStringLiteral("Anuluj"));
        QVERIFY(window->SpeedButton1->font().bold());
        QCOMPARE(window->SpeedButton1->palette().color(QPalette::ButtonText), QColor(128, 0, 0));
        for (QWidget* control : std::initializer_list<QWidget*>{window->CGauge1, window->CGauge2,
                                                                window->SpeedButton1}) {
            QVERIFY(!control->accessibleName().isEmpty());
        }
        // Only the end of the run closes the window: not its frame, not Escape.
        QVERIFY(!window->close());
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(window->isVisible());
        QVERIFY(!window->CGauge1->isTextVisible());
        QVERIFY(!window->CGauge2->isTextVisible());
        seen.waitMaximum = window->CGauge1->maximum();
        seen.jobMaximum = window->CGauge2->maximum();
    }
    const QString caption = window->Panel1->text();
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(window->Panel1);
    QCOMPARE(status ? status->text(QAccessible::Name) : QString(), caption);
    if (!caption.isEmpty() && (seen.captions.isEmpty() || seen.captions.last() != caption)) {
        seen.captions << caption;
    }
    seen.jobsDone = window->CGauge2->value();
    if (seen.fullAt < 0 && seen.jobsDone == window->CGauge2->maximum()) {
        seen.fullAt = clock.elapsed();
    }
}

QString LimitCaption(const char* verb, const char* name) {
    return QString::fromUtf8(verb) + QStringLiteral(" czasu konfiguracyjnego ") +
           QString::fromLatin1(name);
}

// A project file the simulated panel starts from, with limits unlike a new project's.
QString PanelProject(const QTemporaryDir& dir) {
    Project p;
    p.globals.TAR = QTime(0, 12, 30);
    p.globals.TP = QTime(0, 1, 10);
    p.globals.TS = QTime(0, 39, 50);
    p.globals.TSA = QTime(0, 0, 0);
    p.ProjectFileName = dir.filePath(QStringLiteral("panel.prc"));
    if (!SaveProject(p).ok) {
        return {};
    }
    return p.ProjectFileName;
}

} // namespace

class TestTransferWindow : public QObject {
    Q_OBJECT

  private slots:
    // A dialog a test answered but left open, or one it waited for in vain, fails it.
    void cleanup() { ModalTesting::Finish(); }

    // A send of the limits: the window shows each job's caption and fills the job gauge,
    // stays 200 ms with the gauge full, closes, and the project is as it was.
    void sendShowsProgressAndClosesAfterPause() {
        MainWindowRig rig;
        SimProcess sim({QStringLiteral("--pace")});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        rig.session().options.Port = sim.PortPath();
        rig.session().options.IloscProb = 1;
        rig.session().options.PytajWy = 0;
        rig.project().ProjectChanged = false;

        Observed seen;
        QElapsedTimer clock;
        clock.start();
        QPointer<TFOkienko> current;
        ModalTesting::Watch driver(
            [&](QWidget* modal) {
                if (auto* window = qobject_cast<TFOkienko*>(modal)) {
                    current = window;
                    Record(window, seen, clock);
                    return false;
                }
                seen.dialogs << ModalTesting::DialogText(modal);
                return ModalTesting::ClickLater(modal, QStringLiteral("OK"));
            },
            2);
        QTimer gone;
        connect(&gone, &QTimer::timeout, this, [&] {
            if (seen.windows > 0 && !current && seen.goneAt < 0) {
                seen.goneAt = clock.elapsed();
            }
        });
        gone.start(2);
        QTest::mouseClick(rig.window->GlobalSettingsBar()->LimitsSendButton(), Qt::LeftButton);
        QTRY_VERIFY(seen.goneAt >= 0);

        QCOMPARE(seen.windows, 1);
        QVERIFY2(seen.dialogs.isEmpty(), qPrintable(seen.dialogs.join(QLatin1Char('|'))));
        QCOMPARE(seen.waitMaximum, 300);
        QCOMPARE(seen.jobMaximum, 4);
        QCOMPARE(seen.jobsDone, 4);
        QCOMPARE(seen.captions.value(0), LimitCaption("Ustawianie", "TAR"));
        QCOMPARE(seen.captions.last(), LimitCaption("Ustawianie", "TSA"));
        const QStringList all{LimitCaption("Ustawianie", "TAR"), LimitCaption("Ustawianie", "TP"),
                              LimitCaption("Ustawianie", "TS"), LimitCaption("Ustawianie", "TSA")};
        for (const QString& caption : seen.captions) {
            QVERIFY2(all.contains(caption), qPrintable(caption));
        }
        QVERIFY2(seen.goneAt - seen.fullAt >= TFOkienko::kClosePauseMs - 15,
                 qPrintable(QStringLiteral("%1 ms").arg(seen.goneAt - seen.fullAt)));
        QVERIFY(!rig.project().ProjectChanged);
        QCOMPARE(rig.session().TransferMode, 0);
        QCOMPARE(rig.session().ErrorKind, 0);
    }

    // A read of the limits brings the panel's values into the project and the pickers,
    // and marks the project changed.
    void readUpdatesProjectAndPickers() {
        MainWindowRig rig;
        const QString panel = PanelProject(rig.dir);
        QVERIFY(!panel.isEmpty());
        SimProcess sim({QStringLiteral("--project"), panel});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        rig.session().options.Port = sim.PortPath();
        rig.session().options.PytajPo = 1;
        QStringList questions;
        ModalTesting::Watch driver([&](QWidget* modal) {
            if (qobject_cast<TFOkienko*>(modal)) {
                return false;
            }
            questions << ModalTesting::DialogText(modal);
            return ModalTesting::ClickLater(modal, QStringLiteral("TAK"));
        });
        QTest::mouseClick(rig.window->GlobalSettingsBar()->LimitsGetButton(), Qt::LeftButton);
        QCOMPARE(questions,
                 QStringList{"Nastąpi pobranie danych z centrali. \nCzy chcesz kontynuować?"});
        QCOMPARE(rig.project().globals.TAR, QTime(0, 12, 30));
        QCOMPARE(rig.project().globals.TSA, QTime(0, 0, 0));
        QCOMPARE(rig.window->GlobalSettingsBar()->LimitPickerAt(0)->text(),
                 QStringLiteral("12:30"));
        QCOMPARE(rig.window->GlobalSettingsBar()->LimitPickerAt(2)->text(),
                 QStringLiteral("39:50"));
        QVERIFY(rig.project().ProjectChanged);
    }

    // "wyślij" of the date and time 20 s after the project was opened sets the panel to the
    // time of the send: read back from the panel, its clock stands where the computer's
    // does. The pickers, which stood still meanwhile, then show the time sent.
    void clockSentIsTheTimeOfTheSend() {
        TestClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0, 200)));
        MainWindowRig rig;
        SimProcess sim(QStringList{});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        rig.session().options.Port = sim.PortPath();
        rig.session().options.PytajPo = 0;
        rig.session().options.PytajWy = 0;
        SettingsBar* bar = rig.window->GlobalSettingsBar();
        clock.Advance(20000);
        QCOMPARE(bar->PanelTimeEdit()->time(), QTime(10, 0, 0));
        QTest::mouseClick(bar->ClockSendButton(), Qt::LeftButton);
        QCOMPARE(rig.session().ErrorKind, 0);
        QCOMPARE(bar->PanelTimeEdit()->time(), QTime(10, 0, 20));
        QCOMPARE(bar->PanelDateEdit()->date(), QDate(2026, 3, 14));

        rig.project().globals.panelClock.SetDate(QDate(2001, 1, 1)); // forget what was sent
        QTest::mouseClick(bar->ClockGetButton(), Qt::LeftButton);
        QCOMPARE(rig.session().ErrorKind, 0);
        const QDateTime read = rig.project().globals.panelClock.Now();
        QCOMPARE(read.date(), QDate(2026, 3, 14));
        // The panel's own clock ran on for the moment the two runs took.
        QVERIFY2(QTime(10, 0, 20).secsTo(read.time()) <= 1, qPrintable(read.toString()));
        QVERIFY(!rig.project().ProjectChanged);
    }

    // A request that got no answer is sent again, and the status line says which attempt.
    void repeatShowsAttemptNumber() {
        MainWindowRig rig;
        SimProcess sim({QStringLiteral("--fault"), QStringLiteral("silent"),
                        QStringLiteral("--fault-count"), QStringLiteral("1")});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        rig.session().options.Port = sim.PortPath();
        rig.session().options.IloscProb = 2;
        rig.session().options.PytajPo = 0;
        Observed seen;
        QElapsedTimer clock;
        clock.start();
        ModalTesting::Watch driver([&](QWidget* modal) {
            if (auto* window = qobject_cast<TFOkienko*>(modal)) {
                Record(window, seen, clock);
                return false;
            }
            seen.dialogs << ModalTesting::DialogText(modal);
            return ModalTesting::ClickLater(modal, QStringLiteral("OK"));
        });
        QTest::mouseClick(rig.window->GlobalSettingsBar()->StaffGetButton(), Qt::LeftButton);
        QCOMPARE(seen.captions.value(0), QStringLiteral("Pobieranie czasu konfiguracji presonelu"));
        QCOMPARE(seen.captions.value(1),
                 QStringLiteral("Pobieranie czasu konfiguracji presonelu [2]"));
        QVERIFY(seen.dialogs.isEmpty());
        QCOMPARE(rig.session().ErrorKind, 0);
    }

    // "Anuluj": without the question it ends the run at once; with it, "NIE" lets the
    // same job and attempt go on and "TAK" ends the run. Nothing read is applied, and
    // the read still marks the project changed.
    void cancel_data() {
        QTest::addColumn<int>("pytajPrze");
        QTest::newRow("PytajPrze 0") << 0;
        QTest::newRow("PytajPrze 1") << 1;
    }
    void cancel() {
        QFETCH(int, pytajPrze);
        MainWindowRig rig;
        SimProcess sim({QStringLiteral("--fault"), QStringLiteral("silent")});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        rig.session().options.Port = sim.PortPath();
        rig.session().options.IloscProb = 1;
        rig.session().options.PytajPo = 0;
        rig.session().options.PytajPrze = pytajPrze;
        const QTime before = rig.project().globals.TAR;

        QStringList questions;
        int cancelClicks = 0;
        QElapsedTimer clock;
        clock.start();
        QString captionAtNo;
        int attemptAtNo = 0;
        TFOkienko* transfer = nullptr;
        qint64 cancelledAt = -1;
        ModalTesting::Watch driver([&](QWidget* modal) {
            if (auto* window = qobject_cast<TFOkienko*>(modal)) {
                transfer = window;
                // Press "Anuluj" 300 ms into the run, and again after a "NIE".
                if (clock.elapsed() > 300 * (cancelClicks + 1) && cancelClicks < 2) {
                    ++cancelClicks;
                    cancelledAt = clock.elapsed();
                    ModalTesting::ClickLater(window, QStringLiteral("Anuluj"));
                }
                return false;
            }
            questions << ModalTesting::DialogText(modal);
            if (questions.size() == 1) {
                captionAtNo = transfer->Panel1->text();
                attemptAtNo = transfer->Engine().attempt;
                return ModalTesting::ClickLater(modal, QStringLiteral("NIE"));
            }
            return ModalTesting::ClickLater(modal, QStringLiteral("TAK"));
        });
        QTest::mouseClick(rig.window->GlobalSettingsBar()->LimitsGetButton(), Qt::LeftButton);
        // Well before the 3 s a silent panel costs: the run was cut short.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        if (pytajPrze == 0) {
            QCOMPARE(cancelClicks, 1);
            QVERIFY(questions.isEmpty());
            QVERIFY(clock.elapsed() - cancelledAt < 200);
        } else {
            QCOMPARE(cancelClicks, 2);
            const QString question =
                QStringLiteral("Nastąpi przerwanie komunikacji. \nCzy potwierdzasz?");
            QCOMPARE(questions, (QStringList{question, question}));
            QCOMPARE(captionAtNo, LimitCaption("Pobieranie", "TAR"));
            QCOMPARE(attemptAtNo, 1);
        }
        QCOMPARE(rig.session().ErrorKind, 0);
        QCOMPARE(rig.project().globals.TAR, before);
        QVERIFY(!rig.project().ProjectChanged); // nothing came in
    }

    // Each failure ends in its own message; "Pobierz wszystko" leaves the project as it
    // was, and unmarked: nothing came in to save.
    void errors_data() {
        QTest::addColumn<QStringList>("simArguments"); // empty: no simulator, a bad port
        QTest::addColumn<int>("errorKind");
        QTest::newRow("port failure") << QStringList{} << 1;
        QTest::newRow("no answer") << QStringList{"--fault", "silent"} << 2;
        QTest::newRow("wrong answer") << QStringList{"--fault", "wrong-echo"} << 3;
    }
    void errors() {
        QFETCH(QStringList, simArguments);
        QFETCH(int, errorKind);
        MainWindowRig rig;
        std::unique_ptr<SimProcess> sim;
        if (simArguments.isEmpty()) {
            rig.session().options.Port = rig.dir.filePath(QStringLiteral("no-such-port"));
        } else {
            sim = std::make_unique<SimProcess>(simArguments);
            QVERIFY2(sim->Started(), qPrintable(sim->ErrorText()));
            rig.session().options.Port = sim->PortPath();
        }
        rig.session().options.IloscProb = 1;
        rig.session().options.PytajPo = 0;
        const QByteArray before = FormatProjectFile(rig.project());
        QStringList messages;
        ModalTesting::Watch driver([&](QWidget* modal) {
            if (qobject_cast<TFOkienko*>(modal)) {
                return false;
            }
            messages << ModalTesting::DialogText(modal);
            return ModalTesting::ClickLater(modal, QStringLiteral("OK"));
        });
        QTest::mouseClick(rig.window->ToolBarButton(MainCommand::GetAll), Qt::LeftButton);
        // The message keeps its words; below it, what became of the data (and, for the
        // port, which one and why).
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(ErrorMessage(errorKind) + QLatin1Char('\n')),
                 qPrintable(messages[0]));
        QVERIFY2(messages[0].endsWith(QStringLiteral("\nProjekt pozostał bez zmian.")),
                 qPrintable(messages[0]));
        if (errorKind == 1) {
            QVERIFY(messages[0].contains(QStringLiteral("Port: ") + rig.session().options.Port +
                                         QStringLiteral("\nPrzyczyna: Brak pliku lub katalogu")));
        }
        QCOMPARE(rig.session().ErrorKind, errorKind);
        QCOMPARE(FormatProjectFile(rig.project()), before);
        QVERIFY(!rig.project().ProjectChanged);
        QCOMPARE(rig.session().TransferMode, 0);
        QVERIFY(rig.project().EditHooksEnabled);
    }

    // A send of every zone that stops at zone 21: the error dialog says how far it got,
    // then "Wyślij pozostałe" sends zones 21 to 50 in a second transfer window and the
    // panel holds every zone; "Nie wysyłaj" sends nothing more.
    void sendTheRest_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Wyślij pozostałe") << QStringLiteral("Wyślij pozostałe");
        QTest::newRow("Nie wysyłaj") << QStringLiteral("Nie wysyłaj");
    }
    void sendTheRest() {
        QFETCH(QString, answer);
        const bool rest = answer == QStringLiteral("Wyślij pozostałe");
        MainWindowRig rig;
        const QString panelFile = rig.dir.filePath(QStringLiteral("panel.prc"));
        SimProcess sim({QStringLiteral("--save"), panelFile, QStringLiteral("--fault"),
                        QStringLiteral("wrong-echo"), QStringLiteral("--fault-after"),
                        QStringLiteral("20"), QStringLiteral("--fault-count"),
                        QStringLiteral("1")});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        rig.session().options.Port = sim.PortPath();
        rig.session().options.IloscProb = 1;
        rig.session().options.PytajWy = 0;
        auto zoneName = [](int zone) { return QByteArray("STREFA ") + QByteArray::number(zone); };
        for (int zone = 1; zone <= 50; ++zone) {
            EditRow(rig.project().Strefy, zone,
                    [&](TableStore& t) { t.SetText(Strefy::nazwa_strefy, zoneName(zone)); });
        }

        int windows = 0;
        QPointer<TFOkienko> current;
        QStringList dialogs;
        ModalTesting::Watch driver([&](QWidget* modal) {
            if (auto* window = qobject_cast<TFOkienko*>(modal)) {
                if (window != current) {
                    ++windows;
                    current = window;
                }
                return false;
            }
            dialogs << ModalTesting::DialogText(modal);
            return ModalTesting::ClickLater(
                modal, qobject_cast<QMessageBox*>(modal) ? answer : QStringLiteral("OK"));
        });
        QTest::mouseClick(rig.window->ZoneWindow()->SendAllButton(), Qt::LeftButton);
        QTRY_VERIFY(!QApplication::activeModalWidget());

        QCOMPARE(windows, rest ? 2 : 1);
        QCOMPARE(dialogs.size(), 2);
        QVERIFY2(dialogs[0].startsWith(ErrorMessage(3)), qPrintable(dialogs[0]));
        QVERIFY2(dialogs[0].endsWith(QStringLiteral(
                     "Wysłano 20 z 50 pozycji; centrala ma teraz częściowo nową konfigurację")),
                 qPrintable(dialogs[0]));
        QVERIFY2(dialogs[1].contains(
                     QStringLiteral("na pozycji 21 z 50 (Ustawianie konfiguracji strefy 21)")),
                 qPrintable(dialogs[1]));
        const QString status = rig.window->statusBar()->currentMessage();
        Session panel;
        panel.project.ProjectFileName = panelFile;
        QCOMPARE(LoadProject(panel).status, LoadStatus::Loaded);
        if (rest) {
            QVERIFY2(status.startsWith(QStringLiteral("Wysłano 30 pozycji w ")) &&
                         status.endsWith(QStringLiteral("(wszystkie strefy, od pozycji 21).")),
                     qPrintable(status));
            for (int zone = 1; zone <= 50; ++zone) {
                QCOMPARE(FieldOf(panel.project.Strefy, zone, Strefy::nazwa_strefy).trimmed(),
                         zoneName(zone));
            }
        } else {
            QVERIFY2(status.isEmpty(), qPrintable(status));
            QCOMPARE(FieldOf(panel.project.Strefy, 20, Strefy::nazwa_strefy).trimmed(),
                     zoneName(20));
            QVERIFY(FieldOf(panel.project.Strefy, 22, Strefy::nazwa_strefy).trimmed() !=
                    zoneName(22));
        }
    }

    // "NIE" to the question before "Pobierz wszystko": no transfer, nothing marked.
    void getAllRefused() {
        MainWindowRig rig;
        rig.session().options.PytajPo = 1;
        int windows = 0;
        ModalTesting::Watch driver([&](QWidget* modal) {
            if (qobject_cast<TFOkienko*>(modal)) {
                ++windows;
                return false;
            }
            return ModalTesting::ClickLater(modal, QStringLiteral("NIE"));
        });
        QTest::mouseClick(rig.window->ToolBarButton(MainCommand::GetAll), Qt::LeftButton);
        QCOMPARE(windows, 0);
        QVERIFY(!rig.project().ProjectChanged);
    }
};

QTEST_MAIN(TestTransferWindow)
#include "test_transferwindow.moc"
