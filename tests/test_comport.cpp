#include "comport.h"
#include "seriallink.h"

#include <QTest>

#ifdef Q_OS_WIN
#include <QFile>
#include <QTemporaryDir>
#include <qt_windows.h>
#endif

// Serial ports by their Windows names: which names are ports, the name Windows opens, and
// why a port did not open.
class TestComPort : public QObject {
    Q_OBJECT

  private slots:
    // The device column is the name Windows opens. "\\.\COM3" goes back to plain COM3 because only
    // ports 10 and up need the prefix. Leading zeros, blanks, COM0 and COM257 give no number.
    void windowsNames_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("number"); // 0: no COM port
        QTest::addColumn<QString>("device");
        QTest::newRow("COM1") << "COM1" << 1 << "COM1";
        QTest::newRow("COM9") << "COM9" << 9 << "COM9";
        QTest::newRow("COM10 needs the device path") << "COM10" << 10 << "\\\\.\\COM10";
        QTest::newRow("COM256") << "COM256" << 256 << "\\\\.\\COM256";
        QTest::newRow("lower case") << "com12" << 12 << "\\\\.\\COM12";
        QTest::newRow("low port as a device path") << "\\\\.\\COM3" << 3 << "COM3";
        QTest::newRow("device path") << "\\\\.\\COM42" << 42 << "\\\\.\\COM42";
        QTest::newRow("COM0 is none") << "COM0" << 0 << "COM0";
        QTest::newRow("COM257 is none") << "COM257" << 0 << "COM257";
        QTest::newRow("leading zero") << "COM05" << 0 << "COM05";
        QTest::newRow("trailing blank") << "COM1 " << 0 << "COM1 ";
        QTest::newRow("no number") << "COM" << 0 << "COM";
        QTest::newRow("another device") << "\\\\.\\CNCA0" << 0 << "\\\\.\\CNCA0";
        QTest::newRow("Linux device") << "/dev/ttyUSB0" << 0 << "/dev/ttyUSB0";
        QTest::newRow("empty") << "" << 0 << "";
    }

    void windowsNames() {
        QFETCH(QString, option);
        QFETCH(int, number);
        QFETCH(QString, device);
        // value_or(0) turns an empty optional into 0, so the rows with 0 check that no number came
        // back.
        QCOMPARE(ComPortNumber(option).value_or(0), number);
        QCOMPARE(WindowsPortDevice(option), device);
        // For a real port, the device name must parse back to the same number. Otherwise the
        // device is just the input unchanged.
        if (number != 0) {
            QCOMPARE(ComPortNumber(device), number);
        }
    }

    // File-not-found, path-not-found and adapter-gone codes share one text, completed by the ports
    // list or by the note that there is none.
    void failureReasons_data() {
        QTest::addColumn<qulonglong>("code");
        QTest::addColumn<QStringList>("ports");
        QTest::addColumn<QString>("reason"); // empty: the system's text is used
        const QString missing = QStringLiteral(
            "nie ma takiego portu (przejściówka USB odłączona albo inny numer portu; %1)");
        QTest::newRow("file not found")
            << 2ULL << QStringList{"COM3", "COM11"} << missing.arg("porty w systemie: COM3, COM11");
        QTest::newRow("path not found")
            << 3ULL << QStringList{"COM1"} << missing.arg("porty w systemie: COM1");
        QTest::newRow("no port at all")
            << 2ULL << QStringList{} << missing.arg("w systemie nie ma żadnego portu szeregowego");
        QTest::newRow("adapter gone") << 1167ULL << QStringList{}
                                      << missing.arg("w systemie nie ma żadnego portu szeregowego");
        QTest::newRow("sharing violation")
            << 32ULL << QStringList{} << QStringLiteral("port jest używany przez inny program");
        QTest::newRow("access denied") << 5ULL << QStringList{}
                                       << QStringLiteral("port jest używany przez inny program "
                                                         "albo system odmawia do niego dostępu");
        QTest::newRow("device not functioning") << 31ULL << QStringList{} << QString();
    }

    void failureReasons() {
        QFETCH(qulonglong, code);
        QFETCH(QStringList, ports);
        QFETCH(QString, reason);
        // An empty optional becomes an empty QString, which matches the rows that expect the
        // system's own text.
        QCOMPARE(ComPortFailureReason(code, ports).value_or(QString()), reason);
    }

#ifdef Q_OS_WIN
    // Through QSerialPort and the diagnosis, as the error dialog gets it.
    void missingPortIsSaidSo() {
        SerialLink link;
        link.OpenConnection(QStringLiteral("COM199"));
        QVERIFY(!link.Connected());
        const QStringList lines = link.FailureDetail().split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("Port: \\\\.\\COM199"));
        // Only the start of the line is compared, since the rest lists whatever ports this machine
        // has.
        QVERIFY2(lines.value(1).startsWith(QStringLiteral("Przyczyna: nie ma takiego portu")),
                 qPrintable(lines.value(1)));
    }

    // A device another program holds without sharing it. Under Wine a second open of a
    // serial port is not refused, so a file stands in for the port here.
    void deviceHeldByAnotherProgramIsInUse() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("port"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A share mode of 0 takes the file exclusively, so the open inside DiagnoseComPort fails
        // with a sharing violation while this handle lives.
        const HANDLE held =
            ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()),
                          GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        // The handle is closed before QCOMPARE, because a failed comparison returns from the slot
        // at once and would leave the handle open.
        const std::optional<QString> reason = DiagnoseComPort(path);
        ::CloseHandle(held);
        QCOMPARE(reason.value_or(QString()),
                 QStringLiteral("port jest używany przez inny program"));
        // Once the handle is released, the open succeeds and the diagnosis gives no reason.
        QVERIFY2(!DiagnoseComPort(path), "once given up it opens");
    }

    // Windows refuses to open a folder as a device with "access denied", the code a port
    // barred to the user gives.
    void deniedDevice() {
        QTemporaryDir dir;
        // dir.path() is a folder, so the open fails with access denied.
        QCOMPARE(DiagnoseComPort(dir.path()).value_or(QString()),
                 QStringLiteral("port jest używany przez inny program albo system odmawia do "
                                "niego dostępu"));
    }
#endif
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestComPort)
#include "test_comport.moc"
