// The Windows programs of the cross build under Wine: kvn80-cli.exe talks to kvn80-sim
// through Wine's serial layer (Wine's COM5 is the simulator's pseudo-terminal), and the
// installer installs and removes the program. Runs when KVN80_WINDOWS_DIR names the folder
// scripts/build-windows.sh filled (scripts/test-windows.sh sets it), skipped otherwise.

#include "model.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "session.h"
#include "simprocess.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The zones' names hold every byte from 0x80 to 0xFF, the Polish letters among them and
// the five the code page leaves undefined, twelve to a name.
QByteArray ZoneName(int zone) {
    QByteArray name;
    for (int b = 0x80 + (zone - 1) * 12; b < 0x80 + zone * 12 && b <= 0xFF; ++b) {
        name.append(char(b));
    }
    return name;
}
constexpr int kNamedZones = 11; // 128 bytes, twelve to a name

} // namespace

class TestWine : public QObject {
    Q_OBJECT

    QString windowsDir_;
    QString wineRun_;
    QString winePrefix_;
    QTemporaryDir dir_;

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // A Windows program (the first argument) with its arguments under Wine.
    CliRun Wine(const QStringList& args, const QProcessEnvironment& extra = {}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : extra.keys()) {
            environment.insert(name, extra.value(name));
        }
        process.setProcessEnvironment(environment);
        process.start(wineRun_, args);
        if (!process.waitForFinished(240000)) {
            process.kill();
            process.waitForFinished();
            return {-2, {}, QStringLiteral("timed out")};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Unix paths reach Windows programs through Wine's drive Z:.
    static QString WindowsPath(const QString& path) {
        return QStringLiteral("Z:") + QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
    }

    QString ProjectWithEveryHighByte() {
        Session s;
        Project& p = s.project;
        for (int zone = 1; zone <= kNamedZones; ++zone) {
            EditRow(p.Strefy, zone, [zone](TableStore& t) {
                t.SetText(Strefy::nazwa_strefy, ZoneName(zone));
                t.SetInteger(Strefy::typ_str, 1);
            });
        }
        for (int a = 0; a < 500; a += 13) {
            EditRow(p.Tabela, a, [a](TableStore& t) {
                t.SetInteger(Tabela::w_systemie, 1);
                t.SetInteger(Tabela::nr_str, 1 + a % kNamedZones);
                t.SetText(Tabela::nazwa_adr, "\xa3\xd3\x8c\xaf " + QByteArray::number(a));
            });
        }
        p.ProjectFileName = Path(QStringLiteral("every-byte.prc"));
        return SaveProject(p).ok ? p.ProjectFileName : QString();
    }

  private slots:
    void initTestCase() {
        windowsDir_ = qEnvironmentVariable("KVN80_WINDOWS_DIR");
        if (windowsDir_.isEmpty()) {
            QSKIP(
                "KVN80_WINDOWS_DIR is not set: no Windows build to run (scripts/test-windows.sh)");
        }
        wineRun_ = qEnvironmentVariable("KVN80_WINE_RUN");
        winePrefix_ = qEnvironmentVariable("KVN80_WINEPREFIX");
        QVERIFY2(QFileInfo(wineRun_).isExecutable(), "KVN80_WINE_RUN: scripts/wine-run.sh");
        QVERIFY2(!winePrefix_.isEmpty(), "KVN80_WINEPREFIX: the Wine prefix to use");
        QVERIFY(QFileInfo::exists(windowsDir_ + QStringLiteral("/kvn80-cli.exe")));
    }

    // Every byte of the names goes out through Wine's serial port and the Windows build's
    // code page table, and comes back the same in verify's reading of the whole panel.
    void sendAndVerifyThroughComPort() {
        const QString project = ProjectWithEveryHighByte();
        QVERIFY(!project.isEmpty());
        SimProcess sim({QStringLiteral("--save"), Path(QStringLiteral("panel.prc"))});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        const QString com5 = winePrefix_ + QStringLiteral("/dosdevices/com5");
        QFile::remove(com5);
        QVERIFY(QFile::link(sim.PortPath(), com5));

        const QString cli = windowsDir_ + QStringLiteral("/kvn80-cli.exe");
        CliRun run = Wine({cli, QStringLiteral("send"), WindowsPath(project),
                           QStringLiteral("--port"), QStringLiteral("COM5")});
        // The first frame reaches the simulator, its reply never reaches the program: Wine 8
        // waits for received bytes (WaitCommEvent) by asking the device for its modem lines
        // and counters (TIOCMGET, TIOCGICOUNT), which a pseudo-terminal refuses, and then
        // ends the wait without an event. The program retries and gives up. Run all the
        // same, so that a Wine that can do it shows here.
        QEXPECT_FAIL("", "Wine's serial layer hears nothing from a pseudo-terminal", Abort);
        QVERIFY2(run.status == 0, qPrintable(run.err.right(800)));
        run = Wine({cli, QStringLiteral("verify"), WindowsPath(project), QStringLiteral("--port"),
                    QStringLiteral("COM5")});
        QVERIFY2(run.status == 0, qPrintable(run.out + run.err));

        // What the simulator holds, read on this side.
        QCOMPARE(sim.Stop(), 0);
        Session panel;
        panel.project.ProjectFileName = Path(QStringLiteral("panel.prc"));
        QCOMPARE(LoadProject(panel).status, LoadStatus::Loaded);
        for (int zone = 1; zone <= kNamedZones; ++zone) {
            QCOMPARE(FieldOf(panel.project.Strefy, zone, Strefy::nazwa_strefy),
                     ZoneName(zone).leftJustified(12, ' '));
        }
        QCOMPARE(FieldOf(panel.project.Tabela, 494, Tabela::nazwa_adr),
                 QByteArray("\xa3\xd3\x8c\xaf 494    "));
    }

    // The error a missing port gives, as Windows reports it.
    void missingComPortIsSaidSo() {
        const QString project = Path(QStringLiteral("new.prc"));
        QCOMPARE(Wine({windowsDir_ + QStringLiteral("/kvn80-cli.exe"), QStringLiteral("new"),
                       WindowsPath(project)})
                     .status,
                 0);
        const CliRun run =
            Wine({windowsDir_ + QStringLiteral("/kvn80-cli.exe"), QStringLiteral("send"),
                  WindowsPath(project), QStringLiteral("--port"), QStringLiteral("COM77"),
                  QStringLiteral("--what"), QStringLiteral("clock")});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("\\\\.\\COM77: nie ma takiego portu")),
                 qPrintable(run.err));
    }

    // The installer puts the same files as the zip into Program Files, with a Start menu
    // entry and project files opening with the program; the programs run from there with
    // nothing of the build on the DLL path; the uninstaller takes it all away again.
    void installerInstallsAndRemoves() {
        const QString installDir = winePrefix_ + QStringLiteral("/drive_c/Program Files/KVN80");
        const QProcessEnvironment bare = [] {
            QProcessEnvironment e;
            e.insert(QStringLiteral("WINEPATH"), QString());
            return e;
        }();
        CliRun run = Wine({windowsDir_ + QStringLiteral("/kvn80-setup.exe"), QStringLiteral("/S")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(installDir + QStringLiteral("/odinstaluj.exe")),
                                 60000);

        // The same files as the zip.
        QProcess unzip;
        const QStringList zips =
            QDir(windowsDir_).entryList({QStringLiteral("kvn80-*-windows.zip")}, QDir::Files);
        QCOMPARE(zips.size(), 1);
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-Z1"), QDir(windowsDir_).filePath(zips[0])});
        QVERIFY(unzip.waitForFinished(60000));
        const QStringList zipped =
            QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY(zipped.contains(QStringLiteral("kvn80.exe")));
        QVERIFY(zipped.contains(QStringLiteral("platforms/qwindows.dll")));
        for (const QString& file : zipped) {
            QVERIFY2(QFileInfo::exists(installDir + QLatin1Char('/') + file), qPrintable(file));
        }

        const QString menu =
            winePrefix_ + QStringLiteral("/drive_c/ProgramData/Microsoft/Windows/Start Menu/"
                                         "Programs/Konfigurator KVN80.lnk");
        QVERIFY(QFileInfo::exists(menu));
        run =
            Wine({QStringLiteral("reg"), QStringLiteral("query"),
                  QStringLiteral("HKLM\\Software\\Classes\\KVN80.Projekt"), QStringLiteral("/s")});
        QVERIFY2(run.out.contains(QStringLiteral("Projekt centrali KVN80")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("\"C:\\Program Files\\KVN80\\kvn80.exe\" \"%1\"")),
                 qPrintable(run.out));
        run = Wine({QStringLiteral("reg"), QStringLiteral("query"),
                    QStringLiteral("HKLM\\Software\\Classes\\.prc")});
        QVERIFY2(run.out.contains(QStringLiteral("KVN80.Projekt")), qPrintable(run.out));

        // The installed tool runs on its own DLLs alone.
        run = Wine({QStringLiteral("C:\\Program Files\\KVN80\\kvn80-cli.exe"),
                    QStringLiteral("new"), WindowsPath(Path(QStringLiteral("installed.prc")))},
                   bare);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY(ReadFile(Path(QStringLiteral("installed.prc"))).startsWith("#ver:"));

        run = Wine(
            {QStringLiteral("C:\\Program Files\\KVN80\\odinstaluj.exe"), QStringLiteral("/S")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(installDir), 60000);
        QVERIFY(!QFileInfo::exists(menu));
        run = Wine({QStringLiteral("reg"), QStringLiteral("query"),
                    QStringLiteral("HKLM\\Software\\Classes\\KVN80.Projekt")});
        QVERIFY(run.status != 0);
    }
};

QTEST_GUILESS_MAIN(TestWine)
#include "test_wine.moc"
