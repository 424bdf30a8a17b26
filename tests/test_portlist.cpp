// The serial ports as the options list them and as the diagnosis explains them, from
// tables of fake machines: adapters under stable names, built-in ports, locks, services
// that take adapters, ports this user may not open.

#include "fakeports.h"
#include "portdiagnosis.h"
#include "portlist.h"

#include <QTest>

namespace {

// Two adapters and COM1, a built-in port beyond the COM names, and names without a UART.
FakePorts Laptop() {
    FakePorts ports = TwoAdapters();
    ports.BuiltIn(QStringLiteral("/dev/ttyS1"), 0);
    ports.BuiltIn(QStringLiteral("/dev/ttyS12"));
    ports.BuiltIn(QStringLiteral("/dev/ttyS13"), 0);
    ports.processes << ProcessInfo{1, QStringLiteral("systemd"), {}};
    return ports;
}

QString Row(const PortEntry& port) {
    return QStringList{port.option, port.device, PortDescription(port), PortStateText(port)}.join(
        QStringLiteral(" | "));
}

const PortEntry* Find(const QList<PortEntry>& ports, const QString& option) {
    for (const PortEntry& port : ports) {
        if (port.option == option) {
            return &port;
        }
    }
    return nullptr;
}

} // namespace

class TestPortList : public QObject {
    Q_OBJECT

  private slots:
    // Adapters first under their stable names, then the other built-in ports, then COM1 to
    // COM8 with their devices; names without a UART are left out or shown as missing.
    void listsAdaptersFirstThenBuiltInThenComNames() {
        const FakePorts laptop = Laptop();
        QStringList rows;
        for (const PortEntry& port : ListPorts(laptop, QStringLiteral("COM1"))) {
            rows << Row(port);
        }
        QStringList expected{
            kCh340 + " | /dev/ttyUSB0 | USB Serial (1a86:7523) | wolny",
            kFtdi + " | /dev/ttyUSB1 | FTDI FT232R USB UART, nr A50285BI (0403:6001) | wolny",
            "/dev/ttyS12 | /dev/ttyS12 | port wbudowany | wolny",
            "COM1 | /dev/ttyS0 | port wbudowany | wolny",
            "COM2 | /dev/ttyS1 |  | brak urządzenia",
        };
        for (int i = 3; i <= 8; ++i) {
            expected
                << QStringLiteral("COM%1 | /dev/ttyS%2 |  | brak urządzenia").arg(i).arg(i - 1);
        }
        QCOMPARE(rows, expected);
    }

    // Windows gives its USB adapters COM names (COM3): such an adapter is listed once, as
    // the adapter, and the "Port" option's COM name chooses it.
    void anAdapterBehindAComNameIsListedOnce() {
        FakePorts machine;
        machine.Usb(QStringLiteral("/dev/ttyS2"), QStringLiteral("FTDI"),
                    QStringLiteral("FT232R USB UART"), QStringLiteral("A50285BI"),
                    QStringLiteral("0403"), QStringLiteral("6001"));
        const QList<PortEntry> ports = ListPorts(machine, QStringLiteral("COM3"));
        const auto same = std::count_if(ports.begin(), ports.end(), [](const PortEntry& port) {
            return port.device == QLatin1String("/dev/ttyS2");
        });
        QCOMPARE(same, 1);
        const qsizetype chosen = IndexOfPort(ports, QStringLiteral("COM3"), machine);
        QVERIFY(chosen >= 0);
        QCOMPARE(ports[chosen].kind, PortKind::UsbAdapter);
        QCOMPARE(ports.size(), 8); // the adapter and the seven other COM names
    }

    // What the state column says, and what frees a port a known service holds.
    void statesFromLocksProcessesAndRights_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("advice"); // parts of the advice lines, in order
        QTest::newRow("free") << "free" << kFtdi << "wolny" << QStringList();
        QTest::newRow("braille service holds the adapter")
            << "brltty" << kCh340 << "zajęty: brltty (PID 812)"
            << QStringList{"brltty", "sudo apt remove brltty",
                           "85-brltty.rules zakomentuj wiersz z ATTRS{idVendor}==\"1a86\", "
                           "ATTRS{idProduct}==\"7523\""};
        QTest::newRow("modem manager probes the adapter")
            << "ModemManager" << kFtdi << "zajęty: ModemManager (PID 640)"
            << QStringList{"ModemManager", "sudo systemctl stop ModemManager",
                           "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", "
                           "ENV{ID_MM_DEVICE_IGNORE}=\"1\""};
        QTest::newRow("a terminal program's lock on the device")
            << "lock device" << kFtdi << "zajęty: minicom (PID 4242)" << QStringList();
        QTest::newRow("a lock taken under the stable name")
            << "lock stable" << kFtdi << "zajęty: kvn80 (PID 4242)" << QStringList();
        QTest::newRow("a lock under the COM name's device") << "lock com"
                                                            << "COM1"
                                                            << "zajęty: PID 4242" << QStringList();
        QTest::newRow("a lock of a program that has ended")
            << "stale lock" << kFtdi << "wolny" << QStringList();
        QTest::newRow("user outside the device's group")
            << "refused" << kFtdi << "brak uprawnień: trzeba należeć do grupy uucp"
            << QStringList();
        QTest::newRow("the far end of a pseudo-terminal holds it by design")
            << "pty"
            << "/dev/pts/7"
            << "wolny" << QStringList();
        QTest::newRow("unplugged") << "unplugged"
                                   << "/dev/ttyUSB5"
                                   << "brak urządzenia" << QStringList();
        QTest::newRow("a project file typed by mistake")
            << "file"
            << "/home/jan/projekty/biurowiec.prc"
            << "to nie jest port szeregowy" << QStringList();
    }
    void statesFromLocksProcessesAndRights() {
        QFETCH(QString, situation);
        QFETCH(QString, option);
        QFETCH(QString, state);
        QFETCH(QStringList, advice);
        FakePorts ports = Laptop();
        const QString pty = QStringLiteral("/dev/pts/7");
        ports.links[pty] = pty;
        SerialDeviceInfo terminal;
        terminal.device = pty;
        ports.devices << terminal;
        if (situation == "brltty") {
            ports.processes << ProcessInfo{812, "brltty", {"/dev/ttyUSB0"}};
        } else if (situation == "ModemManager") {
            ports.processes << ProcessInfo{640, "ModemManager", {"/dev/ttyUSB1", "/dev/ttyACM0"}};
        } else if (situation == "lock device") {
            ports.processes << ProcessInfo{4242, "minicom", {}};
            ports.locks["/dev/ttyUSB1"] = PortLock{4242, "minicom"};
        } else if (situation == "lock stable") {
            ports.processes << ProcessInfo{4242, "kvn80", {}};
            ports.locks[kFtdi] = PortLock{4242, "kvn80"};
        } else if (situation == "lock com") {
            ports.processes << ProcessInfo{4242, "", {}};
            ports.locks["/dev/ttyS0"] = PortLock{4242, ""};
        } else if (situation == "stale lock") {
            ports.locks["/dev/ttyUSB1"] = PortLock{4242, "minicom"};
        } else if (situation == "refused") {
            ports.refused["/dev/ttyUSB1"] = "uucp";
        } else if (situation == "file") {
            ports.files << option;
        } else if (situation == "pty") {
            ports.processes << ProcessInfo{77, "kvn80-sim", {pty}};
        }
        const PortEntry port = DescribePort(ports, option);
        QCOMPARE(PortStateText(port), state);
        QCOMPARE(port.advice.size() > 0, !advice.isEmpty());
        const QString text = port.advice.join(QLatin1Char('\n'));
        qsizetype at = 0;
        for (const QString& part : advice) {
            at = text.indexOf(part, at);
            QVERIFY2(at >= 0, qPrintable(part + QStringLiteral("\nnot in\n") + text));
        }
        // The list says the same of the port as the description of the port alone.
        if (const PortEntry* listed = Find(ListPorts(ports), option)) {
            QCOMPARE(PortStateText(*listed), state);
        }
    }

    // The port of the settings file is the entry that leads to its device; a port given by
    // hand that is none of them comes last, once.
    void currentPortFindsItsEntry_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("chosen"); // the option of the entry it selects
        QTest::addColumn<QString>("stored"); // what the options store for it
        QTest::addColumn<bool>("added");
        QTest::newRow("stable name") << kFtdi << kFtdi << kFtdi << false;
        QTest::newRow("the adapter's device") << "/dev/ttyUSB1" << kFtdi << kFtdi << false;
        QTest::newRow("bare device name") << "ttyUSB0" << kCh340 << kCh340 << false;
        QTest::newRow("COM name") << "COM1"
                                  << "COM1"
                                  << "COM1" << false;
        QTest::newRow("built-in port's device") << "/dev/ttyS0"
                                                << "COM1"
                                                << "/dev/ttyS0" << false;
        QTest::newRow("COM name without a UART") << "COM4"
                                                 << "COM4"
                                                 << "COM4" << false;
        QTest::newRow("simulator's link") << "/tmp/kvn80"
                                          << "/tmp/kvn80"
                                          << "/tmp/kvn80" << true;
        QTest::newRow("unplugged adapter") << "/dev/ttyUSB4"
                                           << "/dev/ttyUSB4"
                                           << "/dev/ttyUSB4" << true;
    }
    void currentPortFindsItsEntry() {
        QFETCH(QString, current);
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        QFETCH(bool, added);
        FakePorts ports = Laptop();
        ports.links["/tmp/kvn80"] = "/dev/pts/3";
        const QList<PortEntry> list = ListPorts(ports, current);
        QCOMPARE(list.size(), qsizetype(added ? 12 : 11));
        const qsizetype index = IndexOfPort(list, current, ports);
        QVERIFY(index >= 0);
        QCOMPARE(list[index].option, chosen);
        if (added) {
            QCOMPARE(index, list.size() - 1);
            QCOMPARE(list[index].kind, PortKind::Other);
        }
        QCOMPARE(StablePortName(ports, current), stored);
    }

    // Why a port did not open, with what frees it when a known service holds it: the
    // braille service takes a CH340 adapter so that it vanishes as it is plugged in, the
    // modem manager holds it open while it probes.
    void diagnosisNamesTheServiceAndItsFix_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("adapter vanished, braille service running")
            << "brltty"
            << "/dev/ttyUSB97"
            << QStringList{"Port: /dev/ttyUSB97", "Przyczyna: Brak pliku lub katalogu",
                           "brltty, usługa monitorów brajlowskich, bierze przejściówki USB-serial "
                           "(np. CH340, CP210x) za monitor brajlowski i zabiera je.",
                           "Bez monitora brajlowskiego: sudo apt remove brltty, potem odłącz i "
                           "podłącz przejściówkę."};
        QTest::newRow("adapter missing, no service")
            << ""
            << "/dev/ttyUSB97"
            << QStringList{"Port: /dev/ttyUSB97", "Przyczyna: Brak pliku lub katalogu"};
        QTest::newRow("held by the braille service")
            << "brltty holds"
            << "pty"
            << QStringList{"Port: pty",
                           "Przyczyna: port jest używany przez inny program: brltty "
                           "(PID 812)",
                           "brltty, usługa monitorów brajlowskich, bierze przejściówki USB-serial "
                           "(np. CH340, CP210x) za monitor brajlowski i zabiera je.",
                           "Bez monitora brajlowskiego: sudo apt remove brltty, potem odłącz i "
                           "podłącz przejściówkę.",
                           "Z monitorem brajlowskim: w pliku /usr/lib/udev/rules.d/85-brltty.rules "
                           "zakomentuj wiersz z ATTRS{idVendor}==\"1a86\", "
                           "ATTRS{idProduct}==\"7523\", potem sudo udevadm control --reload."};
        QTest::newRow("busy, holder unseen, modem manager running")
            << "ModemManager runs"
            << "pty"
            << QStringList{
                   "Port: pty",
                   "Przyczyna: port jest używany przez inny program (albo nie można "
                   "założyć jego blokady)",
                   "ModemManager otwiera nowe porty, aby sprawdzić, czy jest na nich modem.",
                   "Na czas pracy: sudo systemctl stop ModemManager.",
                   "Na stałe dla tej przejściówki: wiersz ATTRS{idVendor}==\"1a86\", "
                   "ATTRS{idProduct}==\"7523\", ENV{ID_MM_DEVICE_IGNORE}=\"1\" w pliku "
                   "/etc/udev/rules.d/99-kvn80.rules, potem sudo udevadm control --reload "
                   "i ponowne podłączenie przejściówki."};
    }
    void diagnosisNamesTheServiceAndItsFix() {
        QFETCH(QString, situation);
        QFETCH(QString, device);
        QFETCH(QStringList, lines);
        FakePorts ports = Laptop();
        if (device == QLatin1String("pty")) {
            // A device that really is there and may be used, which the fake system says is
            // the CH340 adapter: so only the refusal of the open remains to be explained.
            device = QStringLiteral("/dev/ptmx");
            ports.links[device] = QStringLiteral("/dev/ttyUSB0");
            lines[0] = QStringLiteral("Port: ") + device;
        }
        if (situation == "brltty") {
            ports.processes << ProcessInfo{812, "brltty", {}};
        } else if (situation == "brltty holds") {
            ports.processes << ProcessInfo{812, "brltty", {"/dev/ttyUSB0"}};
        } else if (situation == "ModemManager runs") {
            ports.processes << ProcessInfo{640, "ModemManager", {}};
        }
        const PortFailure failure =
            DiagnosePortFailure(device,
                                device.startsWith("/dev/ttyUSB") ? QSerialPort::DeviceNotFoundError
                                                                 : QSerialPort::PermissionError,
                                QStringLiteral("Qt's reason"), ports);
        QCOMPARE(PortFailureText(failure).split(QLatin1Char('\n')), lines);
    }

    // A port that went away during a transfer, told by the stable name of the adapter it
    // was opened on: where it is now, and which name keeps it across replugging.
    void lossNamesTheStableName_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("nowAt"); // where the stable name leads now; empty: gone
        QTest::addColumn<QString>("advice");
        const QString choose = "Ustaw w opcjach port " + kFtdi +
                               ": ta nazwa przejściówki nie zmienia się po ponownym podłączeniu.";
        QTest::newRow("came back under another name")
            << "/dev/ttyUSB1"
            << "/dev/ttyUSB2"
            << "Przejściówka wróciła pod inną nazwą: /dev/ttyUSB2. " + choose;
        QTest::newRow("came back under the same name")
            << "/dev/ttyUSB1"
            << "/dev/ttyUSB1"
            << "Przejściówka jest znów podłączona. " + choose;
        QTest::newRow("still unplugged") << "/dev/ttyUSB1"
                                         << ""
                                         << "Przejściówka jest odłączona. " + choose;
        QTest::newRow("chosen by its stable name, back")
            << kFtdi << "/dev/ttyUSB2"
            << "Przejściówka " + kFtdi +
                   " jest znów podłączona (teraz /dev/ttyUSB2): ponów polecenie.";
        QTest::newRow("chosen by its stable name, gone")
            << kFtdi << ""
            << "Przejściówka " + kFtdi + " jest odłączona: podłącz ją i ponów polecenie.";
    }
    void lossNamesTheStableName() {
        QFETCH(QString, option);
        QFETCH(QString, nowAt);
        QFETCH(QString, advice);
        FakePorts ports;
        ports.Usb("/dev/ttyUSB1", "FTDI", "FT232R USB UART", "A50285BI", "0403", "6001");
        ports.Usb("/dev/ttyUSB2", "FTDI", "FT232R USB UART", "A50285BI", "0403", "6001");
        if (nowAt.isEmpty()) {
            ports.missing << "/dev/ttyUSB1"
                          << "/dev/ttyUSB2";
            ports.Stable(kFtdi, "/dev/ttyUSB1");
        } else {
            ports.Stable(kFtdi, nowAt);
            ports.missing << (nowAt == "/dev/ttyUSB1" ? "/dev/ttyUSB2" : "/dev/ttyUSB1");
        }
        QCOMPARE(PortLossAdvice(ports, option, "/dev/ttyUSB1", kFtdi), advice);
        // A port without a stable name (a built-in one, a terminal) has nothing to add.
        QCOMPARE(PortLossAdvice(ports, "/dev/ttyS0", "/dev/ttyS0", QString()), QString());
    }
};

QTEST_GUILESS_MAIN(TestPortList)
#include "test_portlist.moc"
