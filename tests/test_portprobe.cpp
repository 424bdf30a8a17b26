// The search for the panel: kvn80-sim on one pseudo-terminal, silence on another, and the
// ports that must not be opened at all (busy, missing), as a real machine would list them.

#include "fakeports.h"
#include "portprobe.h"
#include "pseudoterminal.h"
#include "seriallink.h"
#include "simprocess.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestPortProbe : public QObject {
    Q_OBJECT

  private slots:
    // What one port's answer (or its lack) comes back as.
    void eachPortsResult_data() {
        QTest::addColumn<QStringList>("simArgs"); // empty: a line where nobody answers
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the panel") << QStringList{"--pace"} << true << QString();
        QTest::newRow("noise before the panel's frames")
            << QStringList{"--fault", "noise"} << true << QString();
        QTest::newRow("silence") << QStringList() << false << "brak odpowiedzi w ciągu 1 s";
        QTest::newRow("a silent panel")
            << QStringList{"--fault", "silent"} << false << "brak odpowiedzi w ciągu 1 s";
        QTest::newRow("damaged replies") << QStringList{"--fault", "bad-crc"} << false
                                         << "przyszła odpowiedź z błędną sumą kontrolną";
        QTest::newRow("replies to something else")
            << QStringList{"--fault", "wrong-echo"} << false
            << "przyszła odpowiedź, która nie pasuje do pytania";
        QTest::newRow("a line that sends back what it gets")
            << QStringList{"echo"} << false
            << "wróciło echo pytania (zwarte linie nadawania i odbioru?)";
        QTest::newRow("a device of another kind")
            << QStringList{"modem"} << false
            << "przyszły bajty, które nie są ramką centrali (inne urządzenie albo inna "
               "prędkość łącza?)";
        QTest::newRow("the time, then silence")
            << QStringList{"--fault", "silent", "--fault-after", "1"} << false
            << "brak odpowiedzi w ciągu 1 s";
    }
    void eachPortsResult() {
        QFETCH(QStringList, simArgs);
        QFETCH(bool, answered);
        QFETCH(QString, reason);
        PseudoTerminal silence;
        std::unique_ptr<SimProcess> sim;
        QString port = silence.Path();
        // A far end of the test's own: a loop-back plug, or a modem that answers anything.
        QTimer farEnd;
        connect(&farEnd, &QTimer::timeout, [&] {
            const QByteArray got = silence.ReadAvailable();
            if (!got.isEmpty() && simArgs == QStringList{"echo"}) {
                silence.Write(got);
            } else if (!got.isEmpty() && simArgs == QStringList{"modem"}) {
                silence.Write("\r\nERROR\r\n");
            }
        });
        if (simArgs == QStringList{"echo"} || simArgs == QStringList{"modem"}) {
            farEnd.start(5);
        } else if (!simArgs.isEmpty()) {
            sim = std::make_unique<SimProcess>(simArgs);
            QVERIFY2(sim->Started(), qPrintable(sim->ErrorText()));
            port = sim->PortPath();
        }
        FakePorts ports;
        const QList<ProbeResult> results = ProbePorts(ports, {DescribePort(ports, port)});
        QCOMPARE(results.size(), qsizetype(1));
        QCOMPARE(results[0].option, port);
        QVERIFY(results[0].asked);
        QCOMPARE(results[0].answered, answered);
        QCOMPARE(results[0].reason, reason);
        if (answered) {
            // The simulator's clock is the computer's.
            QVERIFY(qAbs(results[0].panelClock.secsTo(QDateTime::currentDateTime())) < 5);
            QCOMPARE(ProbeResultText(results[0]),
                     QStringLiteral("odpowiada centrala (data i czas centrali %1)")
                         .arg(results[0].panelClock.toString("dd.MM.yyyy HH:mm:ss")));
        }
    }

    // A machine's list: the panel on one adapter, silence on another, a port another
    // program holds, a COM name without a UART and a typed path that is not there. The
    // ports are asked at once, the busy one is not opened, and the answer is the panel's.
    void searchesTheListAndChoosesThePanel() {
        SimProcess sim({});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        PseudoTerminal silence;
        PseudoTerminal held;
        SerialLink holder;
        holder.OpenConnection(held.Path());
        QVERIFY(holder.Connected());
        // The adapters by their stable names, links to the terminals as udev makes them.
        QTemporaryDir byId;
        const QString silent = byId.filePath("usb-FTDI_FT232R_USB_UART_A1-if00-port0");
        const QString panel = byId.filePath("usb-FTDI_FT232R_USB_UART_B2-if00-port0");
        const QString busy = byId.filePath("usb-Prolific_USB-Serial_Controller-if00-port0");
        QVERIFY(QFile::link(silence.Path(), silent) && QFile::link(sim.PortPath(), panel) &&
                QFile::link(held.Path(), busy));
        FakePorts ports;
        ports.Usb(silence.Path(), "FTDI", "FT232R USB UART", "A1", "0403", "6001");
        ports.Usb(sim.PortPath(), "FTDI", "FT232R USB UART", "B2", "0403", "6001");
        ports.Usb(held.Path(), "Prolific", "USB-Serial Controller", "", "067b", "2303");
        ports.Stable(silent, silence.Path());
        ports.Stable(panel, sim.PortPath());
        ports.Stable(busy, held.Path());
        ports.processes << ProcessInfo{QCoreApplication::applicationPid(), "test", {}};
        ports.locks[held.Path()] = PortLock{QCoreApplication::applicationPid(), "minicom"};
        const QList<PortEntry> list = ListPorts(ports, "/tmp/kvn80-no-such-port");

        PortProbe probe(ports);
        QSignalSpy finished(&probe, &PortProbe::Finished);
        probe.Start(list);
        QVERIFY(probe.Running());
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1);
        QStringList got;
        for (const ProbeResult& result : probe.Results()) {
            got << result.option + ": " + (result.answered ? "answered" : result.reason);
        }
        // In the list's order; the missing COM names are left out, the typed path is not.
        QCOMPARE(got, (QStringList{silent + ": brak odpowiedzi w ciągu 1 s", panel + ": answered",
                                   busy + ": nie sprawdzono: zajęty: minicom (PID " +
                                       QString::number(QCoreApplication::applicationPid()) + ")",
                                   "/tmp/kvn80-no-such-port: nie sprawdzono: brak urządzenia"}));
        QCOMPARE(AnsweringPort(probe.Results()), 1);
        // Every port it opened is closed again: the simulator's can be opened at once.
        SerialLink after;
        after.OpenConnection(sim.PortPath());
        QVERIFY2(after.Connected(), qPrintable(after.ErrorText()));
        // The busy port was never opened: its holder's lock is the only one.
        QVERIFY(holder.Connected());

        // Nothing to ask: done at once.
        probe.Start({});
        QCOMPARE(finished.count(), 2);
        QVERIFY(probe.Results().isEmpty());
        QCOMPARE(AnsweringPort(probe.Results()), -1);
    }
};

QTEST_GUILESS_MAIN(TestPortProbe)
#include "test_portprobe.moc"
