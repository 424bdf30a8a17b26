// The serial link on pseudo-terminals: the test holds the far end (the master side) and
// the link opens the slave side as its port, as it would open a real serial port.

#include "asnobody.h"
#include "fakeports.h"
#include "fakeui.h"
#include "frame.h"
#include "pseudoterminal.h"
#include "seriallink.h"
#include "session.h"
#include "transferengine.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray AllByteValues() {
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.append(char(value));
    }
    return bytes;
}

// Reads with ReadComm(..., chunk) until size bytes came or two seconds passed. A call
// that gives more than it was asked for ends the read with overran set.
QByteArray ReadFromLink(PanelPort& link, int size, int chunk, bool& overran) {
    QByteArray received;
    std::vector<char> buffer(size_t(chunk) + 64);
    overran = false;
    const QDeadlineTimer deadline(2000);
    while (received.size() < size && !deadline.hasExpired()) {
        const int got = link.ReadComm(buffer.data(), chunk);
        if (got < 0 || got > chunk) {
            overran = true;
            break;
        }
        received.append(buffer.data(), got);
        if (got == 0) {
            QTest::qWait(1); // let the notifications in
        }
    }
    return received;
}

qint64 ProcessCpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

class TestSerialLink : public QObject {
    Q_OBJECT

  private slots:
    void portDeviceName_data();
    void portDeviceName();
    void opensWithLineSettings_data();
    void opensWithLineSettings();
    void missingPortFails();
    void failureNamesTheDeviceTried_data();
    void failureNamesTheDeviceTried();
    void opensARelativePath();
    void failureDetailGivesPathAndCause_data();
    void failureDetailGivesPathAndCause();
    void noPermissionNamesTheDevicesGroup();
    void secondOpenIsRefusedUntilClosed();
    void bytesPassUnchangedBothWays();
    void readCommTakesOnlyWhatArrived();
    void lostPortLeavesSilentLine();
    void lostAdapterIsNamedByItsStableName();
    void staleBytesAreDiscardedWhenThePortOpens();
};

void TestSerialLink::portDeviceName_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("device");
    QTest::newRow("COM1") << "COM1"
                          << "/dev/ttyS0";
    QTest::newRow("COM5") << "COM5"
                          << "/dev/ttyS4";
    QTest::newRow("COM8") << "COM8"
                          << "/dev/ttyS7";
    // Any other name without a "/" is a device under /dev, as Linux users name them.
    QTest::newRow("COM9 is no COM option") << "COM9"
                                           << "/dev/COM9";
    QTest::newRow("COM0") << "COM0"
                          << "/dev/COM0";
    QTest::newRow("COM10") << "COM10"
                           << "/dev/COM10";
    QTest::newRow("lower case") << "com1"
                                << "/dev/com1";
    QTest::newRow("trailing blank") << "COM1 "
                                    << "/dev/COM1 ";
    QTest::newRow("bare USB adapter") << "ttyUSB0"
                                      << "/dev/ttyUSB0";
    QTest::newRow("bare name") << "simtty"
                               << "/dev/simtty";
    QTest::newRow("USB adapter") << "/dev/ttyUSB0"
                                 << "/dev/ttyUSB0";
    QTest::newRow("pseudo-terminal") << "/dev/pts/5"
                                     << "/dev/pts/5";
    QTest::newRow("symlink") << "/tmp/kvn80-panel"
                             << "/tmp/kvn80-panel";
    // A name with a "/" is a path; a relative one starts from the current folder.
    QTest::newRow("relative path") << "./simtty" << QDir::current().filePath("simtty");
    QTest::newRow("path into a folder") << "lab/simtty" << QDir::current().filePath("lab/simtty");
    QTest::newRow("path from the parent folder")
        << "../simtty" << QDir::cleanPath(QDir::current().filePath("../simtty"));
    QTest::newRow("empty") << ""
                           << "";
}

void TestSerialLink::portDeviceName() {
    QFETCH(QString, option);
    QFETCH(QString, device);
    QCOMPARE(PortDeviceName(option), device);
}

void TestSerialLink::opensWithLineSettings_data() {
    QTest::addColumn<bool>("throughSymlink");
    QTest::newRow("terminal path") << false;
    QTest::newRow("symbolic link") << true;
}

void TestSerialLink::opensWithLineSettings() {
    QFETCH(bool, throughSymlink);
    PseudoTerminal pty;
    QVERIFY(pty.IsOpen());
    // Start from settings the link has to change.
    termios before{};
    ::tcgetattr(pty.Slave(), &before);
    ::cfsetspeed(&before, B115200);
    before.c_cflag = (before.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB;
    before.c_iflag |= IXON | IXOFF;
    ::tcsetattr(pty.Slave(), TCSANOW, &before);

    QString path = pty.Path();
    QTemporaryDir dir;
    if (throughSymlink) {
        path = dir.filePath(QStringLiteral("panel"));
        QVERIFY(QFile::link(pty.Path(), path));
    }
    SerialLink link;
    link.OpenConnection(path);
    QVERIFY2(link.Connected(), qPrintable(link.ErrorText()));
    QVERIFY2(link.ErrorText().isEmpty(), qPrintable(link.ErrorText()));

    termios tio{};
    QCOMPARE(::tcgetattr(pty.Slave(), &tio), 0);
    QCOMPARE(::cfgetispeed(&tio), speed_t(B9600));
    QCOMPARE(::cfgetospeed(&tio), speed_t(B9600));
    QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QCOMPARE(tio.c_iflag & (IXON | IXOFF | IXANY | INPCK | ISTRIP | ICRNL | INLCR | IGNCR),
             tcflag_t(0));
    QCOMPARE(tio.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(0));

    link.CloseConnection();
    QVERIFY(!link.Connected());
    link.CloseConnection(); // a second close is harmless
    QVERIFY(!link.Connected());
}

void TestSerialLink::missingPortFails() {
    SerialLink link;
    link.CloseConnection(); // never opened: harmless
    link.OpenConnection(QStringLiteral("/dev/kvn80-no-such-port"));
    QVERIFY(!link.Connected());
    QVERIFY(link.ErrorText().contains(QStringLiteral("/dev/kvn80-no-such-port")));
    char byte;
    QCOMPARE(link.ReadComm(&byte, 1), 0);
    link.WriteComm(QByteArrayLiteral(":050E9482;"));
}

// The failure names the full path tried, once, with the system's reason.
void TestSerialLink::failureNamesTheDeviceTried_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("device");
    QTest::newRow("bare name") << "kvn80-no-such-port"
                               << "/dev/kvn80-no-such-port";
    QTest::newRow("path") << "/dev/kvn80-no-such-port"
                          << "/dev/kvn80-no-such-port";
    QTest::newRow("relative path")
        << "./kvn80-no-such-port" << QDir::current().filePath("kvn80-no-such-port");
    QTest::newRow("path into a folder")
        << "kvn80-no-such-folder/tty" << QDir::current().filePath("kvn80-no-such-folder/tty");
}

void TestSerialLink::failureNamesTheDeviceTried() {
    QFETCH(QString, option);
    QFETCH(QString, device);
    SerialLink link;
    link.OpenConnection(option);
    QVERIFY(!link.Connected());
    QCOMPARE(link.ErrorText(), device + QStringLiteral(": Brak pliku lub katalogu"));
}

// What the error dialog shows below its message: the full path and the system's reason,
// for every way a port can fail to open.
void TestSerialLink::failureDetailGivesPathAndCause_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing"
                             << "Brak pliku lub katalogu";
    QTest::newRow("regular file") << "file"
                                  << "to jest zwykły plik, a nie port szeregowy";
    QTest::newRow("/dev/null") << "null"
                               << "to urządzenie nie jest portem szeregowym";
    QTest::newRow("folder") << "folder"
                            << "to jest katalog, a nie port szeregowy";
    QTest::newRow("in use") << "in use"
                            << "port jest używany przez inny program";
}

void TestSerialLink::failureDetailGivesPathAndCause() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    PseudoTerminal pty;
    QVERIFY(pty.IsOpen());
    SerialLink holder;
    QString device = dir.filePath(kind);
    if (kind == QLatin1String("file")) {
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("null")) {
        device = QStringLiteral("/dev/null");
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(kind));
    } else if (kind == QLatin1String("in use")) {
        device = pty.Path();
        holder.OpenConnection(device);
        QVERIFY2(holder.Connected(), qPrintable(holder.ErrorText()));
    }
    SerialLink link;
    link.OpenConnection(device);
    QVERIFY(!link.Connected());
    const QStringList lines = link.FailureDetail().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("Port: ") + device);
    QVERIFY2(lines.value(1).startsWith(QStringLiteral("Przyczyna: ") + reason),
             qPrintable(lines.value(1)));
    // The lock names the program that holds the port (kept under the port's path, with
    // its folders: "LCK..pts_3").
    if (kind == QLatin1String("in use")) {
        QCOMPARE(lines.value(1), QStringLiteral("Przyczyna: %1: %2 (PID %3)")
                                     .arg(reason, QCoreApplication::applicationName())
                                     .arg(QCoreApplication::applicationPid()));
    }
    QCOMPARE(lines.size(), 2);
}

// A port the user may not open: the reason, and what fixes it on Linux, with the group
// the device really has.
void TestSerialLink::noPermissionNamesTheDevicesGroup() {
    PseudoTerminal pty;
    QVERIFY(pty.IsOpen());
    const QString device = pty.Path();
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(device).constData(), &st), 0);
    const struct group* owner = ::getgrgid(st.st_gid);
    QVERIFY(owner);
    const QString group = QString::fromLocal8Bit(owner->gr_name);
    // The terminal is the test's own: no one else may read it.
    QCOMPARE(::chmod(QFile::encodeName(device).constData(), 0620), 0);
    const std::optional<QString> detail = AsNobody([&] {
        SerialLink link;
        link.OpenConnection(device);
        return link.Connected() ? QStringLiteral("opened") : link.FailureDetail();
    });
    QVERIFY(detail);
    QCOMPARE(*detail,
             QStringLiteral("Port: %1\nPrzyczyna: Brak uprawnień\nNa Linuksie: użytkownik musi "
                            "należeć do grupy „%2”, do której należy to urządzenie (sudo "
                            "usermod -aG %2 NAZWA_UŻYTKOWNIKA), a potem wylogować się i "
                            "zalogować ponownie.")
                 .arg(device, group));
}

// A relative path is opened from the current folder, also when it does not start with
// "./" (QSerialPort alone would look for it under /dev).
void TestSerialLink::opensARelativePath() {
    PseudoTerminal pty;
    QVERIFY(pty.IsOpen());
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("lab")));
    QVERIFY(QFile::link(pty.Path(), dir.filePath(QStringLiteral("lab/simtty"))));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    SerialLink link;
    link.OpenConnection(QStringLiteral("lab/simtty"));
    QDir::setCurrent(before);
    QVERIFY2(link.Connected(), qPrintable(link.ErrorText()));
}

void TestSerialLink::secondOpenIsRefusedUntilClosed() {
    PseudoTerminal pty;
    QVERIFY(pty.IsOpen());
    SerialLink first;
    SerialLink second;
    first.OpenConnection(pty.Path());
    QVERIFY2(first.Connected(), qPrintable(first.ErrorText()));

    second.OpenConnection(pty.Path());
    QVERIFY(!second.Connected());
    QVERIFY(!second.ErrorText().isEmpty());
    QVERIFY(first.Connected());

    first.CloseConnection();
    second.OpenConnection(pty.Path());
    QVERIFY2(second.Connected(), qPrintable(second.ErrorText()));
    QVERIFY(second.ErrorText().isEmpty());
}

void TestSerialLink::bytesPassUnchangedBothWays() {
    PseudoTerminal pty;
    QVERIFY(pty.IsOpen());
    SerialLink link;
    link.OpenConnection(pty.Path());
    QVERIFY2(link.Connected(), qPrintable(link.ErrorText()));

    // Every value, XON/XOFF, CR, LF and NUL included.
    const QByteArray bytes = AllByteValues();
    link.WriteComm(bytes);
    QByteArray arrived;
    QTRY_COMPARE_WITH_TIMEOUT((arrived += pty.ReadAvailable()), bytes, 2000);

    QSignalSpy available(&link, &PanelPort::DataAvailable);
    pty.Write(bytes);
    QVERIFY(available.wait(2000));
    bool overran = false;
    QCOMPARE(ReadFromLink(link, int(bytes.size()), 300, overran), bytes);
    QVERIFY(!overran);
}

void TestSerialLink::readCommTakesOnlyWhatArrived() {
    PseudoTerminal pty;
    QVERIFY(pty.IsOpen());
    SerialLink link;
    link.OpenConnection(pty.Path());
    QVERIFY2(link.Connected(), qPrintable(link.ErrorText()));
    QSignalSpy available(&link, &PanelPort::DataAvailable);

    char byte = 0;
    QCOMPARE(link.ReadComm(&byte, 1), 0);

    const QByteArray reply = QByteArrayLiteral(":050E0C223899;17");
    pty.Write(reply);
    QVERIFY(available.wait(2000));
    // One byte a call, as the engine asks; bytes not yet read stay queued.
    bool overran = false;
    QCOMPARE(ReadFromLink(link, int(reply.size()), 1, overran), reply);
    QVERIFY(!overran);
    QCOMPARE(link.ReadComm(&byte, 1), 0);

    // A larger read gives at most what was asked for, and the rest stays for later.
    const QByteArray digits = QByteArrayLiteral("0123456789");
    pty.Write(digits);
    QCOMPARE(ReadFromLink(link, int(digits.size()), 4, overran), digits);
    QVERIFY(!overran);
    QCOMPARE(link.ReadComm(&byte, 1), 0);
}

void TestSerialLink::lostPortLeavesSilentLine() {
    PseudoTerminal pty;
    QVERIFY(pty.IsOpen());
    SerialLink link;
    link.OpenConnection(pty.Path());
    QVERIFY2(link.Connected(), qPrintable(link.ErrorText()));
    QSignalSpy available(&link, &PanelPort::DataAvailable);

    pty.CloseMaster();
    QTRY_VERIFY_WITH_TIMEOUT(!link.Connected(), 2000);
    QVERIFY(!link.ErrorText().isEmpty());

    // A port left open here would be reported again and again, burning a whole core.
    const qint64 cpuBefore = ProcessCpuMs();
    const int signalsBefore = available.count();
    QTest::qWait(300);
    QVERIFY2(ProcessCpuMs() - cpuBefore < 100,
             qPrintable(QStringLiteral("%1 ms CPU").arg(ProcessCpuMs() - cpuBefore)));
    QCOMPARE(available.count(), signalsBefore);

    char byte;
    QCOMPARE(link.ReadComm(&byte, 1), 0);
    link.WriteComm(QByteArrayLiteral(":050E9482;"));
    QVERIFY(!link.Connected());
    link.CloseConnection();
    QVERIFY(!link.Connected());
}

// An adapter that drops off the bus during a transfer and comes back under another device
// name: the error names where it is now and the stable name that follows it.
void TestSerialLink::lostAdapterIsNamedByItsStableName() {
    PseudoTerminal before;
    PseudoTerminal after;
    QVERIFY(before.IsOpen() && after.IsOpen());
    const QString stable =
        QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    FakePorts ports;
    ports.Usb(before.Path(), "FTDI", "FT232R USB UART", "A50285BI", "0403", "6001");
    ports.Stable(stable, before.Path());

    Session session;
    FakeUi ui(session);
    session.options.Port = before.Path();
    session.options.IloscProb = 1;
    session.TransferMode = TransferModes::GetClock;
    SerialLink link(ports);
    TransferEngine engine(session, link, nullptr, true);
    engine.FormCreate();
    QVERIFY(link.Connected());
    before.CloseMaster();
    QTRY_VERIFY_WITH_TIMEOUT(!link.Connected(), 2000);
    // Replugged: the kernel gave it the next free name, and its stable name follows it.
    ports.devices[0].device = after.Path();
    ports.stableNames = {{stable, after.Path()}};
    for (int tick = 0; tick < 2 * TransferEngine::kTimeoutTicks && !engine.Closed(); ++tick) {
        engine.Timer1Timer();
    }
    QVERIFY(engine.Closed());
    QCOMPARE(ui.errors, QList<int>{2});
    QCOMPARE(ui.errorDetails.value(0).split(QLatin1Char('\n')),
             (QStringList{QStringLiteral("Połączenie z portem %1 zostało przerwane w trakcie "
                                         "transmisji (odłączony przewód lub przejściówka USB?)")
                              .arg(before.Path()),
                          QStringLiteral("Przejściówka wróciła pod inną nazwą: %1. Ustaw w opcjach "
                                         "port %2: ta nazwa przejściówki nie zmienia się po "
                                         "ponownym podłączeniu.")
                              .arg(after.Path(), stable),
                          QStringLiteral("Projekt pozostał bez zmian.")}));
}

// A frame left on the line from before (an answer to a request of an earlier run) is no
// reply to this run's first request: the port drops what waits when it opens. Kept, it
// would be taken as the reply and end the run with a wrong answer at once.
void TestSerialLink::staleBytesAreDiscardedWhenThePortOpens() {
    PseudoTerminal pty;
    QVERIFY(pty.IsOpen());
    // The echo of a different limit, waiting before the port is opened.
    pty.Write(BuildFrame(PanelCommand::SetLimit, "000100"));

    // The panel: answers each request with its echo, a little after it came (later than
    // the engine takes to decide on a reply it already has).
    QByteArray received;
    QList<QByteArray> requests;
    QTimer panel;
    QObject::connect(&panel, &QTimer::timeout, [&] {
        received += pty.ReadAvailable();
        qsizetype end;
        while ((end = received.indexOf(';')) >= 0) {
            const QByteArray frame = received.left(end + 1);
            received.remove(0, end + 1);
            requests << frame;
            QTimer::singleShot(100, &panel, [&pty, frame] { pty.Write(frame); });
        }
    });
    panel.start(5);

    Session session;
    session.options.Port = pty.Path();
    session.options.IloscProb = 1;
    session.TransferMode = TransferModes::SendLimits;
    SerialLink link;
    RunTransferToEnd(session, link);
    panel.stop();
    QCOMPARE(session.ErrorKind, 0);
    QCOMPARE(requests.size(), 4); // each limit confirmed by its own echo, at the first try
    QCOMPARE(requests[0], BuildFrame(PanelCommand::SetLimit, "000028"));
}

QTEST_GUILESS_MAIN(TestSerialLink)
#include "test_seriallink.moc"
