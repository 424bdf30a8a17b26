/*
 * Runs the kvn80-cli program as a child process through Cli and checks its exit status, its
 * standard output and error (in Polish), and the files it leaves behind. Most tests first make a
 * project with the new command, then edit, copy, link or redirect around it before the run under
 * test. Folder listings and file contents taken before a run are compared after it, to prove that
 * a refused run wrote nothing. The statuses checked are 0 for success, 1 when the port cannot be
 * opened, 4 for a rejected project file, 64 for wrong usage and 74 for a file or output error.
 * Unix-only tests build fifos, device nodes and a private tmpfs, and tests that compare a whole
 * listing use a fresh folder rather than the shared dir_.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "journal.h"
#include "systemerror.h"
#include "testfiles.h"

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#else
#include <qt_windows.h>
#endif

namespace {

// The program's Polish text of the system's reason.
QString SystemReason(int error) {
    // Expected messages are built from this text, so the tests follow whatever wording the program
    // gives each errno value rather than a copy of it.
    return SystemErrorText(error);
}

// Hidden and system entries are listed too, so a leftover temporary file, even a dot-file, shows
// up as a difference; "." and ".." are left out so an untouched folder compares equal.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The lines that open standard error whenever a project file is rejected; the kvn80-cli reason
// line follows them.
const QString kRejectedMessage = QStringLiteral("Wystąpił bład podczas próby załadowania pliku. \n"
                                                "Zostanie stworzony nowy pusty projekt.\n");

} // namespace

// Each private slot is one test; a slot ending in _data fills the rows that QFETCH reads in the
// slot of the same name.
class TestCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Files made here share one folder for the whole test object, so each test picks names no
    // other test uses.
    QString Path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    void newWritesANewProject() {
        const CliRun run = Cli({QStringLiteral("new"), Path(QStringLiteral("n.prc"))});
        QCOMPARE(run.status, 0);
        const QByteArray file = ReadFile(Path(QStringLiteral("n.prc")));
        // The new project starts with its version line and then the line after it, both ended by
        // CRLF.
        QVERIFY(file.startsWith("#ver:1.7\r\n00:00:40\r\n"));
        // Counting "\r\n" checks that every line, the last one included, ends in CRLF and that the
        // layout has its full length.
        QCOMPARE(file.count("\r\n"), 3543);
    }

    void resaveTurnsAnOlderFileIntoTheCurrentVersion() {
        // A project in the current layout is made first and then turned into the older one by
        // hand.
        QVERIFY(Cli({QStringLiteral("new"), Path(QStringLiteral("base.prc"))}).status == 0);
        QList<QByteArray> lines = ReadFile(Path(QStringLiteral("base.prc"))).split('\n');
        // Splitting on '\n' leaves the '\r' on each element, so the replacement keeps it to stay a
        // CRLF line.
        lines[0] = "#ver:1.6\r";
        // Removes the elements at 8, 9 and 10, the three lines that the older layout lacks.
        lines.remove(8, 3);
        // After that removal, element 14 holds what was element 17 in the new file; resave must
        // put the three lines back, so the name is expected at 17 again.
        lines[8 + 6] = "SYRENA_1\r"; // device 1's name in the older layout
        WriteFile(Path(QStringLiteral("old.prc")), lines.join('\n'));
        const CliRun run = Cli({QStringLiteral("resave"), Path(QStringLiteral("old.prc")),
                                Path(QStringLiteral("new.prc"))});
        QCOMPARE(run.status, 0);
        const QList<QByteArray> out = ReadFile(Path(QStringLiteral("new.prc"))).split('\n');
        QCOMPARE(out[0], QByteArray("#ver:1.7\r"));
        // One of the restored lines, which resave fills with 0.
        QCOMPARE(out[8], QByteArray("0\r"));
        QCOMPARE(out[17], QByteArray("SYRENA_1\r"));
    }

    void showListsDisplayTexts() {
        QVERIFY(Cli({QStringLiteral("new"), Path(QStringLiteral("s.prc"))}).status == 0);
        CliRun run = Cli({QStringLiteral("show"), Path(QStringLiteral("s.prc"))});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.contains(QStringLiteral("Urządzenia wykonawcze")));
        QVERIFY(run.out.contains(QStringLiteral("alarm 2-go stopna")));
        QVERIFY(run.out.contains(QStringLiteral("ADRES NR 499")));
        // Without --show-passwords the level 3 password is masked by asterisks, and the check on
        // the next line makes sure its digits appear nowhere.
        QVERIFY(run.out.contains(QStringLiteral("Poziom 3        ****\n")));
        QVERIFY(!run.out.contains(QStringLiteral("3333")));
        // Columns line up: every address row is as long as the next.
        const QStringList lines = run.out.split(QChar('\n'));
        // indexOf gives -1 when no row matches, and the next check also needs a row above the
        // first address row, so both a missing table and one with no header fail.
        const int first =
            int(lines.indexOf(QRegularExpression(QStringLiteral("^BRAK .* 0 .*ADRES NR 000.*"))));
        QVERIFY(first > 0);
        // Both rows must have "ADRES" at the same column, which holds only if the columns before
        // it are padded to one width.
        QCOMPARE(lines[first].indexOf(QStringLiteral("ADRES")),
                 lines[first + 1].indexOf(QStringLiteral("ADRES")));

        run = Cli({QStringLiteral("show"), Path(QStringLiteral("s.prc")), QStringLiteral("--csv"),
                   QStringLiteral("--show-passwords")});
        QCOMPARE(run.status, 0);
        // In CSV with --show-passwords the level 3 password is given in clear text and rows end in
        // CRLF.
        QVERIFY(run.out.contains(QStringLiteral("Poziom 3,3333\r\n")));
        QVERIFY(run.out.contains(
            QStringLiteral("Nr strefy,Nazwa strefy,Typ strefy,Zdef str,Blok str,Nr adresu,"
                           "Nazwa adresu,Typ adresu,W systemie,Blok adr\r\n")));
        QVERIFY(run.out.contains(
            QStringLiteral("11,URZ WY NR 11,NIE,NO,alarm 2-go stopna,koniec waruknu "
                           "załączenia,00:00,NIE,---,---,---,---,NIE\r\n")));
    }

    void rejectedFileGivesStatus4AndNoOutput() {
        // The version line lacks its leading '#', which is enough for the load to be rejected.
        WriteFile(Path(QStringLiteral("bad.prc")), "ver:1.7\r\n00:00:40\r\n");
        const CliRun run = Cli({QStringLiteral("resave"), Path(QStringLiteral("bad.prc")),
                                Path(QStringLiteral("out.prc"))});
        // A rejected file gives status 4, and resave must not create its output.
        QCOMPARE(run.status, 4);
        QVERIFY(
            run.err.startsWith(QStringLiteral("Wystąpił bład podczas próby załadowania pliku. \n"
                                              "Zostanie stworzony nowy pusty projekt.\n")));
        QVERIFY(!QFile::exists(Path(QStringLiteral("out.prc"))));
    }

    void fileErrorsGiveStatus74() {
        // The input does not exist, so the run fails with 74 and names the path it tried.
        CliRun run = Cli({QStringLiteral("show"), Path(QStringLiteral("nothing.prc"))});
        QCOMPARE(run.status, 74);
        QVERIFY(run.err.contains(Path(QStringLiteral("nothing.prc"))));
        // The output's folder does not exist, so writing fails with 74 and the message names the
        // output path.
        run = Cli({QStringLiteral("new"), Path(QStringLiteral("no/such/folder/x.prc"))});
        QCOMPARE(run.status, 74);
        QVERIFY(run.err.contains(QStringLiteral("no/such/folder/x.prc")));
    }

#ifdef Q_OS_UNIX
    // Nothing that is not a regular file is replaced by an output file; the run says which
    // path and why, before it writes anything (a read: before it asks the panel).
    void outputTargetsThatAreNoRegularFilesAreRefused_data() {
        // Each row gives the command run, the kind of object made at the target path, and the
        // reason the message must give for it.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString fifo = QStringLiteral("nie jest zwykłym plikiem (potok)");
        QTest::newRow("new to a fifo") << "new"
                                       << "fifo" << fifo;
        // A symlink loop cannot be told apart by its type, so the reason is the system's text for
        // ELOOP.
        QTest::newRow("new to a symlink loop") << "new"
                                               << "symlink loop" << SystemReason(ELOOP);
        QTest::newRow("resave to a character device")
            << "resave"
            << "character device"
            << QStringLiteral("nie jest zwykłym plikiem (urządzenie znakowe)");
        QTest::newRow("resave to a folder")
            << "resave"
            << "folder" << QStringLiteral("nie jest zwykłym plikiem (katalog)");
        QTest::newRow("read --out to a fifo") << "read"
                                              << "fifo" << fifo;
        // A link to a fifo is followed, and the fifo's own reason is expected.
        QTest::newRow("read --out to a link to a fifo") << "read"
                                                        << "link to fifo" << fifo;
    }
    void outputTargetsThatAreNoRegularFilesAreRefused() {
        QFETCH(QString, command);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.prc"));
        // Every command here needs a valid project as input; new uses only the target.
        QCOMPARE(Cli({QStringLiteral("new"), in}).status, 0);
        const QString target = dir.filePath(QStringLiteral("target"));
        // Making a device node usually needs root, so only that kind is skipped when it fails; any
        // other failure is a broken test.
        if (!MakeSpecialFile(kind, target)) {
            if (kind == QLatin1String("character device")) {
                QSKIP("making a device node needs root");
            }
            QFAIL("could not make the target");
        }
        // The type of the object at the target is kept so the run can be shown to have left it in
        // place.
        const mode_t before = KindAt(target);
        const QStringList entries = Entries(dir.path());
        QStringList args{command};
        if (command == QLatin1String("new")) {
            args << target;
        } else if (command == QLatin1String("resave")) {
            args << in << target;
        } else {
            // read is pointed at a port that does not exist; status 74 instead of the port
            // failure's 1 shows that the output was checked before the port was tried.
            args << in << QStringLiteral("--port") << dir.filePath(QStringLiteral("no-port"))
                 << QStringLiteral("--out") << target;
        }
        // Writing into a fifo with no reader would block, so the run gets a time limit.
        const CliRun run = Cli(args, 20000);
        QCOMPARE(run.status, 74);
        // The whole of standard error is compared, so the reason line must be the only output.
        QCOMPARE(run.err, QStringLiteral("kvn80-cli: %1: %2\n").arg(target, reason));
        QCOMPARE(KindAt(target), before);
        // An unchanged listing shows that no temporary file was left next to the target.
        QCOMPARE(Entries(dir.path()), entries);
    }

    // Only a regular file of at most 1 MB is read as a project: anything else is rejected
    // at once (a device would give bytes without end, a fifo would wait for a writer).
    void inputThatIsNoProjectFileIsRefusedAtOnce_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("reason");
        // /dev/zero and /dev/urandom are character devices that give bytes without end.
        const QString device = QStringLiteral("nie jest zwykłym plikiem (urządzenie znakowe)");
        QTest::newRow("show /dev/zero") << "show"
                                        << "/dev/zero" << device;
        QTest::newRow("show /dev/urandom") << "show"
                                           << "/dev/urandom" << device;
        QTest::newRow("show a fifo")
            << "show"
            << "fifo" << QStringLiteral("nie jest zwykłym plikiem (potok)");
        QTest::newRow("resave a fifo")
            << "resave"
            << "fifo" << QStringLiteral("nie jest zwykłym plikiem (potok)");
        QTest::newRow("send a fifo")
            << "send"
            << "fifo" << QStringLiteral("nie jest zwykłym plikiem (potok)");
        QTest::newRow("show a folder")
            << "show"
            << "folder" << QStringLiteral("nie jest zwykłym plikiem (katalog)");
        // 1048577 bytes is one byte over 1 MB, the smallest size that must be refused; the reason
        // states the size exactly.
        QTest::newRow("show 1 MB and a byte")
            << "show"
            << "big"
            << QStringLiteral(
                   "plik ma 1048577 bajtów, a plik projektu nie może mieć więcej niż 1 MB");
    }
    void inputThatIsNoProjectFileIsRefusedAtOnce() {
        QFETCH(QString, command);
        QFETCH(QString, input);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString path = input;
        // Inputs starting with '/' are system paths used as they are; any other input is the name
        // of a file made in the test's folder.
        if (!input.startsWith(QChar('/'))) {
            path = dir.filePath(input);
            if (input == QLatin1String("big")) {
                QCOMPARE(Cli({QStringLiteral("new"), path}).status, 0);
                QFile file(path);
                QVERIFY(file.open(QIODevice::Append));
                // Appends as many newline bytes as bring the file to 1024 * 1024 + 1 = 1048577
                // bytes, whatever size new gave it.
                file.write(QByteArray(1024 * 1024 + 1 - file.size(), '\n')); // blank lines
            } else {
                QVERIFY(MakeSpecialFile(input, path));
            }
        }
        QStringList args{command, path};
        if (command == QLatin1String("resave")) {
            // resave needs an output path, which must still not exist after the run.
            args << dir.filePath(QStringLiteral("out.prc"));
        } else if (command == QLatin1String("send")) {
            // send is pointed at a port that does not exist, which must not be reached since the
            // input is refused first.
            args << QStringLiteral("--port") << dir.filePath(QStringLiteral("no-port"));
        }
        // A run that reads without end or waits for a writer does not end in time.
        const CliRun run = Cli(args, 10000);
        QCOMPARE(run.status, 4);
        QCOMPARE(run.err,
                 kRejectedMessage + QStringLiteral("kvn80-cli: %1: %2\n").arg(path, reason));
        // A refused input must not start the listing or any other output.
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.prc"))));
    }
#endif

    // Load failures quote the file in Windows-1250 and come out as UTF-8.
    void rejectionReasonsAreUtf8() {
        QVERIFY(Cli({QStringLiteral("new"), Path(QStringLiteral("pl.prc"))}).status == 0);
        QList<QByteArray> lines = Lines(ReadFile(Path(QStringLiteral("pl.prc"))));
        // Element 3539 is the file's row 3540 counted from one, the row number the message quotes;
        // a number was expected there.
        lines[3539] = "\xb3\x9c"; // "łś", the addresses' sort column
        WriteFile(Path(QStringLiteral("pl.prc")), JoinCrLf(lines));
        const CliRun run = Cli({QStringLiteral("show"), Path(QStringLiteral("pl.prc"))});
        QCOMPARE(run.status, 4);
        QCOMPARE(
            run.err,
            kRejectedMessage +
                QStringLiteral(
                    "kvn80-cli: %1: wiersz 3540 (sortowanie adresów): oczekiwano liczby \"łś\"\n")
                    .arg(Path(QStringLiteral("pl.prc"))));
    }

    // A list of items without an item is no way to say "the whole table".
    void emptyItemListsAreWrongUsage_data() {
        // Each row gives the command, the table named by --what, and an --items value with no item
        // in it.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("items");
        QTest::newRow("send, empty") << "send"
                                     << "addresses"
                                     << "";
        QTest::newRow("read, empty") << "read"
                                     << "zones"
                                     << "";
        // A list that is only blanks or commas counts as empty, just as the empty string does.
        QTest::newRow("blank") << "send"
                               << "devices"
                               << " ";
        QTest::newRow("comma") << "send"
                               << "addresses"
                               << ",";
        QTest::newRow("commas and blanks") << "read"
                                           << "subpanels"
                                           << " , ,";
    }
    void emptyItemListsAreWrongUsage() {
        QFETCH(QString, command);
        QFETCH(QString, what);
        QFETCH(QString, items);
        QVERIFY(Cli({QStringLiteral("new"), Path(QStringLiteral("items.prc"))}).status == 0);
        // The port does not exist, so status 64 rather than the port failure's 1 shows that the
        // list was refused before the port was tried.
        const CliRun run = Cli({command, Path(QStringLiteral("items.prc")),
                                QStringLiteral("--port"), Path(QStringLiteral("no-port")),
                                QStringLiteral("--what"), what, QStringLiteral("--items"), items},
                               20000);
        QCOMPARE(run.status, 64);
        // The message names the faulty option and goes on to the usage text.
        QVERIFY(run.err.contains(QStringLiteral("--items")));
        QVERIFY(run.err.contains(QStringLiteral("Użycie:")));
    }

#ifdef Q_OS_UNIX
    // The port that could not be opened is named once, by the full path tried.
    void portFailureNamesTheDeviceOnce_data() {
        // Each row gives the --port value and the full path the message must name for it.
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("device");
        // A bare name is looked up under /dev.
        QTest::newRow("bare name") << "kvn80-no-such-tty"
                                   << "/dev/kvn80-no-such-tty";
        // A relative path is taken from the working folder, which the run sets to dir_, so the
        // expected path is built with Path.
        QTest::newRow("relative path") << "kvn80-lab/tty"
                                       << "kvn80-lab/tty"; // from the test's folder
    }
    void portFailureNamesTheDeviceOnce() {
        QFETCH(QString, port);
        QFETCH(QString, device);
        if (!device.startsWith(QChar('/'))) {
            // Only relative rows are resolved here; absolute ones are already full.
            device = Path(device);
        }
        QVERIFY(Cli({QStringLiteral("new"), Path(QStringLiteral("port.prc"))}).status == 0);
        const CliRun run =
            Cli({QStringLiteral("send"), QStringLiteral("port.prc"), QStringLiteral("--port"), port,
                 QStringLiteral("--what"), QStringLiteral("limits")},
                20000, [&](QProcess& p) { p.setWorkingDirectory(dir_.path()); });
        // Status 1 is what a port that cannot be opened gives here.
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(
                     QStringLiteral("\nkvn80-cli: %1: %2\n").arg(device, SystemReason(ENOENT))),
                 qPrintable(run.err));
        // For the bare name, the one occurrence counted is the one inside its /dev path, so the
        // name is not also printed alone.
        QCOMPARE(run.err.count(port), 1);
        // The summary tells how many items were sent, none of 4, and that the panel is left
        // unchanged.
        QVERIFY2(run.err.contains(QStringLiteral("\nWysłano 0 z 4 pozycji; konfiguracja centrali "
                                                 "nie została zmieniona\n")),
                 qPrintable(run.err));
    }

    // Output that does not arrive is a failure: a full disk or a closed standard output.
    void standardOutputThatCannotBeWrittenGivesStatus74_data() {
        // closed chooses a closed standard output (EBADF) instead of /dev/full, where every write
        // fails with ENOSPC.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("closed");
        // Paths are relative, since each run's working folder is dir_.
        const QStringList show{QStringLiteral("show"), QStringLiteral("out.prc")};
        QTest::newRow("show to a full disk") << show << false;
        QTest::newRow("show --csv to a full disk")
            << (show + QStringList{QStringLiteral("--csv")}) << false;
        QTest::newRow("--help to a full disk") << QStringList{QStringLiteral("--help")} << false;
        // A list of differences that never arrived is no "there are differences" (5).
        const QStringList diff{QStringLiteral("diff"), QStringLiteral("out.prc"),
                               QStringLiteral("other.prc")};
        QTest::newRow("diff with differences to a full disk") << diff << false;
        QTest::newRow("diff --csv with differences to a full disk")
            << (diff + QStringList{QStringLiteral("--csv")}) << false;
        // Equal files give a short report, which must still fail with 74 when it cannot be
        // written.
        QTest::newRow("diff of equal files to a full disk")
            << QStringList{QStringLiteral("diff"), QStringLiteral("out.prc"),
                           QStringLiteral("out.prc")}
            << false;
        QTest::newRow("diff with differences, output closed") << diff << true;
        QTest::newRow("show, output closed") << show << true;
        QTest::newRow("show --csv, output closed")
            << (show + QStringList{QStringLiteral("--csv")}) << true;
        QTest::newRow("--help, output closed") << QStringList{QStringLiteral("--help")} << true;
    }
    void standardOutputThatCannotBeWrittenGivesStatus74() {
        QFETCH(QStringList, args);
        QFETCH(bool, closed);
        QVERIFY(Cli({QStringLiteral("new"), Path(QStringLiteral("out.prc"))}).status == 0);
        const QByteArray project = ReadFile(Path(QStringLiteral("out.prc")));
        QList<QByteArray> other = Lines(project);
        // Changing one line gives other.prc a difference from out.prc, so diff has a list to
        // write.
        other[1] = "00:03:00"; // TAR
        WriteFile(Path(QStringLiteral("other.prc")), JoinCrLf(other));
        const CliRun run = Cli(args, 20000, [&](QProcess& p) {
            p.setWorkingDirectory(dir_.path());
            if (closed) {
                // The modifier runs in the child before the program starts, so the program begins
                // with descriptor 1 closed.
                p.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
            } else {
                // Writes to /dev/full always fail with ENOSPC.
                p.setStandardOutputFile(QStringLiteral("/dev/full"));
            }
        });
        QCOMPARE(run.status, 74);
        // diff --csv gives its count on standard error, before the reason.
        QVERIFY2(run.err.endsWith(QStringLiteral("kvn80-cli: standardowe wyjście: %1\n")
                                      .arg(SystemReason(closed ? EBADF : ENOSPC))),
                 qPrintable(run.err));
        // Exactly one kvn80-cli line: the failed write is reported once, not again at exit.
        QCOMPARE(run.err.count(QStringLiteral("kvn80-cli:")), 1);
        // With its output closed the run must not write the listing into a file it opened.
        QCOMPARE(ReadFile(Path(QStringLiteral("out.prc"))), project);
    }

    // A disk that fills during the save: the system's reason, and the old file stays.
    void fullDiskGivesTheSystemsReason() {
        // A small file system seen only by this test process and the runs it starts.
        const QString small = Path(QStringLiteral("small"));
        // The mount point is made in dir_ before the new namespace, so the folder stays in dir_
        // once the tmpfs is detached.
        QVERIFY(QDir().mkpath(small));
        const QByteArray mountPoint = QFile::encodeName(small);
        // unshare gives the process its own mount namespace; / is then made private and recursive
        // so the tmpfs does not spread to the host's mounts; the tmpfs is capped at 32 kB. The
        // runs started later inherit this namespace.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=32k") != 0) {
            QSKIP("cannot mount a small file system here (needs root)");
        }
        // Detaching in a destructor unmounts the tmpfs even when a failed QCOMPARE returns from
        // the test early.
        struct Unmount {
            QByteArray path;
            ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
        } unmount{mountPoint};
        const QString project = small + QStringLiteral("/A.prc");
        // At 18.5 kB, a second copy of the project (37 kB in all) cannot fit in 32 kB, so a save
        // that writes a new file beside the old one runs out of space.
        QCOMPARE(Cli({QStringLiteral("new"), project}).status, 0); // 18.5 of 32 kB
        const QByteArray before = ReadFile(project);
        // resave into its own input writes a whole new copy while the old one is still there.
        const CliRun run = Cli({QStringLiteral("resave"), project, project});
        QCOMPARE(run.status, 74);
        // The message is only the path and the system's ENOSPC text.
        QCOMPARE(run.err, QStringLiteral("kvn80-cli: %1: %2\n").arg(project, SystemReason(ENOSPC)));
        // The failed save leaves the old project untouched.
        QCOMPARE(ReadFile(project), before);
        // Only A.prc is left, so the partly written file is removed.
        QCOMPARE(Entries(small), QStringList{QStringLiteral("A.prc")});
    }
#endif

    // No output replaces a file the command reads, however the two are spelt (another
    // folder path, a symbolic or hard link, standard output or error sent to it): the call
    // is refused before anything is read or written, naming both.
    void outputsOverInputsAreRefused_data() {
        // args are relative to the run's working folder, the fresh folder made for each row.
        QTest::addColumn<QStringList>("args");
        // With "out" or "err" the child's stream is opened in append mode on the guarded file, so
        // the file is not truncated and any byte written shows as a change.
        QTest::addColumn<QString>("stream"); // "", "out" or "err": appended to the guarded file
        // guarded is the file that must be left unchanged.
        QTest::addColumn<QString>("guarded");
        // named is how the message must spell the output, either as an option with its value or as
        // the standard output's name.
        QTest::addColumn<QString>("named"); // the output as the message names it
        // No row needs the port to exist, since every call must be refused before it is opened.
        const QString port = QStringLiteral("no-port");
        QTest::newRow("report --pdf over the project")
            << QStringList{"report", "P.prc", "--pdf", "./P.prc"} << ""
            << "P.prc"
            << "--pdf ./P.prc";
#ifdef Q_OS_UNIX // QFile::link makes a shortcut on Windows, which no program follows
        QTest::newRow("report --pdf through a symbolic link")
            << QStringList{"report", "P.prc", "--pdf", "link.prc"} << ""
            << "P.prc"
            << "--pdf link.prc";
#endif
        QTest::newRow("report of a hard link --pdf over it")
            << QStringList{"report", "hard.prc", "--pdf", "P.prc"} << ""
            << "P.prc"
            << "--pdf P.prc";
        // The file given after --compared-with is read, so --pdf may not replace it.
        QTest::newRow("report --pdf over the panel's copy it states")
            << QStringList{"report", "P.prc", "--pdf", "Q.prc", "--compared-with", "./Q.prc"} << ""
            << "Q.prc"
            << "--pdf Q.prc";
        // sub/../P.prc names P.prc by another folder path; the sub folder is made in the test for
        // it.
        QTest::newRow("verify --save over the project by another folder path")
            << QStringList{"verify", "P.prc", "--port", port, "--save", "sub/../P.prc"} << ""
            << "P.prc"
            << "--save sub/../P.prc";
        // A project may have any name, so a .csv that is read as the project is guarded as well.
        QTest::newRow("export --addresses over the project named P.csv")
            << QStringList{"export", "P.csv", "--addresses", "P.csv"} << ""
            << "P.csv"
            << "--addresses P.csv";
        QTest::newRow("export, second table over the project")
            << QStringList{"export", "P.prc", "--addresses", "x.csv", "--zones", "./P.prc"} << ""
            << "P.prc"
            << "--zones ./P.prc";
        // import reads a.csv, so --out may not replace it.
        QTest::newRow("import --out over its table file")
            << QStringList{"import", "P.prc", "--addresses", "a.csv", "--out", "./a.csv"} << ""
            << "a.csv"
            << "--out ./a.csv";
        // The project's journal is its history: no output may replace it.
        QTest::newRow("report --pdf over the project's journal")
            << QStringList{"report", "P.prc", "--pdf", "P.dziennik"} << ""
            << "P.dziennik"
            << "--pdf P.dziennik";
        QTest::newRow("verify --save over the journal by another folder path")
            << QStringList{"verify", "P.prc", "--port", port, "--save", "sub/../P.dziennik"} << ""
            << "P.dziennik"
            << "--save sub/../P.dziennik";
        QTest::newRow("export over the journal")
            << QStringList{"export", "P.prc", "--zones", "./P.dziennik"} << ""
            << "P.dziennik"
            << "--zones ./P.dziennik";
        // The baseline given by --changes-since comes from P.prc's journal, so that journal is
        // read and guarded though P.prc is not the report's project.
        QTest::newRow("report --pdf over the journal its baseline comes from")
            << QStringList{"report", "Q.prc", "--pdf", "P.dziennik", "--changes-since", "P.prc@1"}
            << ""
            << "P.dziennik"
            << "--pdf P.dziennik";
        QTest::newRow("show, standard output appended to the journal")
            << QStringList{"show", "P.prc"} << "out"
            << "P.dziennik"
            << "standardowe wyjście";
        QTest::newRow("diff, standard output appended to A")
            << QStringList{"diff", "P.prc", "Q.prc"} << "out"
            << "P.prc"
            << "standardowe wyjście";
        QTest::newRow("show, standard output appended to the project")
            << QStringList{"show", "P.prc"} << "out"
            << "P.prc"
            << "standardowe wyjście";
        QTest::newRow("send --since, standard output appended to the panel's copy")
            << QStringList{"send", "P.prc", "--port", port, "--what", "changed", "--since", "Q.prc"}
            << "out"
            << "Q.prc"
            << "standardowe wyjście";
        // Not even the message may go there.
        QTest::newRow("send, standard error appended to the project")
            << QStringList{"send", "P.prc", "--port", port} << "err"
            << "P.prc"
            << "";
        // A wrong option is still refused without touching the file that standard error points at.
        QTest::newRow("show with a wrong option, standard error appended to the project")
            << QStringList{"show", "--xml", "P.prc"} << "err"
            << "P.prc"
            << "";
    }
    void outputsOverInputsAreRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, stream);
        QFETCH(QString, guarded);
        QFETCH(QString, named);
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("P.prc"));
        QCOMPARE(Cli({QStringLiteral("new"), project}).status, 0);
        // P.csv and Q.prc are copies that rows use as a project and as the panel's copy.
        QVERIFY(QFile::copy(project, dir.filePath(QStringLiteral("P.csv"))));
        QVERIFY(QFile::copy(project, dir.filePath(QStringLiteral("Q.prc"))));
        // On Windows this makes a shortcut the program does not follow, which is why the symbolic
        // link row exists only on Unix.
        QVERIFY(QFile::link(project, dir.filePath(QStringLiteral("link.prc"))));
#ifdef Q_OS_WIN
        // QFile has no call for hard links, so each platform makes hard.prc with its own system
        // call.
        QVERIFY(::CreateHardLinkW(
            reinterpret_cast<const wchar_t*>(dir.filePath(QStringLiteral("hard.prc")).utf16()),
            reinterpret_cast<const wchar_t*>(project.utf16()), nullptr));
#else
        QCOMPARE(::link(QFile::encodeName(project).constData(),
                        QFile::encodeName(dir.filePath(QStringLiteral("hard.prc"))).constData()),
                 0);
#endif
        // The sub folder lets rows spell a path as sub/../ and still resolve to a file in this
        // folder.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        // a.csv is a real table file for the import row to read.
        QCOMPARE(Cli({QStringLiteral("export"), project, QStringLiteral("--addresses"),
                      dir.filePath(QStringLiteral("a.csv"))})
                     .status,
                 0);
        {
            // The project has a history.
            Journal journal;
            // nullopt means that attaching the journal beside the project succeeded.
            QCOMPARE(journal.Attach(Journal::PathFor(project)), std::nullopt);
            JournalEntry saved;
            saved.event = JournalEvent::Save;
            saved.what = QStringLiteral("Zapis: P.prc");
            // One save entry, carrying the project's bytes, gives the journal content to guard and
            // an entry for P.prc@1 to refer to.
            QCOMPARE(journal.Add(saved, ReadFile(project)), std::nullopt);
        }
        // Taken after all setup, so only the run under test can make these differ.
        const QByteArray before = ReadFile(dir.filePath(guarded));
        const QStringList entries = Entries(dir.path());

        // Standard output or error is redirected only for the rows that guard through a stream.
        const CliRun run = Cli(args, 20000, [&](QProcess& p) {
            p.setWorkingDirectory(dir.path());
            if (stream == QLatin1String("out")) {
                p.setStandardOutputFile(dir.filePath(guarded), QIODevice::Append);
            } else if (stream == QLatin1String("err")) {
                p.setStandardErrorFile(dir.filePath(guarded), QIODevice::Append);
            }
        });
        // Every row is a usage refusal with status 64, given before anything is read or written.
        QCOMPARE(run.status, 64);
        QCOMPARE(ReadFile(dir.filePath(guarded)), before);
        QCOMPARE(Entries(dir.path()), entries);
        // For "err" rows the message went into the guarded file's stream, not to run.err, so it
        // cannot be checked.
        if (stream != QLatin1String("err")) {
            // The message names the output, then says it is the same file as one the command
            // reads.
            QVERIFY2(run.err.contains(named + QStringLiteral(" to ten sam plik co ")),
                     qPrintable(run.err));
            QVERIFY2(run.err.contains(QStringLiteral("który polecenie czyta")),
                     qPrintable(run.err));
        }
    }

    // A file that a command updates may be written in place: resave of an older file into
    // itself, an import or a read into the project itself (as they do without --out).
    void updatesInPlaceAreAllowed() {
        const QString project = Path(QStringLiteral("inplace.prc"));
        QCOMPARE(Cli({QStringLiteral("new"), project}).status, 0);
        QList<QByteArray> lines = Lines(ReadFile(project));
        // Elements from Lines carry no '\r', since JoinCrLf adds CRLF on writing; the file is made
        // an older one so resave has work to do.
        lines[0] = "#ver:1.6";
        lines.remove(8, 3);
        WriteFile(project, JoinCrLf(lines));
        // Running from dir_ lets "./inplace.prc" name the same file as the absolute project path.
        const auto here = [&](QProcess& p) { p.setWorkingDirectory(dir_.path()); };
        CliRun run =
            Cli({QStringLiteral("resave"), project, QStringLiteral("./inplace.prc")}, 20000, here);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY(ReadFile(project).startsWith("#ver:1.7\r\n"));

        const QString table = Path(QStringLiteral("inplace.csv"));
        QCOMPARE(Cli({QStringLiteral("export"), project, QStringLiteral("--zones"), table}).status,
                 0);
        QByteArray zones = ReadFile(table);
        // Renaming zone 07 gives import a change whose effect can be found in the project
        // afterwards.
        zones.replace("STREFA NR 07", "HALA");
        WriteFile(table, zones);
        run = Cli({QStringLiteral("import"), QStringLiteral("inplace.prc"),
                   QStringLiteral("--zones"), table, QStringLiteral("--out"), project},
                  20000, here);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // The new name stands on a line of its own, so import wrote it into the project itself.
        QVERIFY(ReadFile(project).contains("\r\nHALA\r\n"));

        // Accepted, then it fails at the port.
        run = Cli({QStringLiteral("read"), project, QStringLiteral("--port"),
                   Path(QStringLiteral("no-port")), QStringLiteral("--out"),
                   QStringLiteral("./inplace.prc")},
                  20000, here);
        // Status 1 rather than 64 shows the overlap was accepted and the run got as far as the
        // port.
        QCOMPARE(run.status, 1);
    }

    // An option given twice is refused for every command, before anything is read, written
    // or sent: the second value would silently win ("--what limits --what all" sent all).
    void repeatedOptionsAreRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("option");
        struct Command {
            QStringList args;
            // An empty value marks a flag, which is repeated without a value.
            std::vector<std::pair<QString, QString>> options; // name, value ("" for a flag)
        };
        const QString port = QStringLiteral("no-port");
        const std::vector<Command> commands{
            {{"show", "P.prc"}, {{"--csv", ""}, {"--show-passwords", ""}}},
            {{"send", "P.prc"},
             {{"--port", port},
              {"--what", "limits"},
              {"--items", "3"},
              {"--attempts", "2"},
              {"--trace", ""}}},
            {{"send", "P.prc", "--port", port, "--what", "changed"}, {{"--since", "P.prc"}}},
            {{"read", "P.prc"},
             {{"--port", port},
              {"--what", "zones"},
              {"--items", "3"},
              {"--attempts", "2"},
              {"--out", "R.prc"},
              {"--trace", ""}}},
            {{"diff", "P.prc", "P.prc"}, {{"--csv", ""}, {"--show-passwords", ""}}},
            {{"verify", "P.prc"},
             {{"--port", port},
              {"--save", "S.prc"},
              {"--attempts", "2"},
              {"--csv", ""},
              {"--trace", ""}}},
            {{"report", "P.prc"},
             {{"--pdf", "R.pdf"},
              {"--site", "HALA"},
              {"--engineer", "JAN"},
              {"--all-addresses", ""},
              {"--show-passwords", ""}}},
            {{"export", "P.prc"},
             {{"--addresses", "a.csv"},
              {"--zones", "z.csv"},
              {"--devices", "d.csv"},
              {"--subpanels", "c.csv"}}},
            {{"import", "P.prc"},
             {{"--addresses", "a.csv"},
              {"--zones", "z.csv"},
              {"--devices", "d.csv"},
              {"--subpanels", "c.csv"},
              {"--out", "R.prc"}}},
        };
        // Each option of each command gives one row that names it twice.
        for (const Command& c : commands) {
            for (const auto& [name, value] : c.options) {
                QStringList once{name};
                if (!value.isEmpty()) {
                    once << value;
                }
                // The second time with another value, where the option takes one.
                QStringList again = once;
                if (again.size() == 2) {
                    // --what gets "all" the second time and any other value gets "2" appended, so
                    // the two values differ: for example send P.prc --attempts 2 --attempts 22.
                    again[1] = name == QLatin1String("--what") ? QStringLiteral("all")
                                                               : again[1] + QStringLiteral("2");
                }
                // Rows are named by the base arguments and the option, such as "send P.prc
                // --items".
                QTest::addRow("%s %s", qPrintable(c.args.join(QChar(' '))), qPrintable(name))
                    << (c.args + once + again) << name;
            }
        }
    }
    void repeatedOptionsAreRefused() {
        QFETCH(QStringList, args);
        QFETCH(QString, option);
        QTemporaryDir dir;
        // Every base command reads P.prc from the working folder, so a fresh project is made
        // there.
        QCOMPARE(Cli({QStringLiteral("new"), dir.filePath(QStringLiteral("P.prc"))}).status, 0);
        const QStringList entries = Entries(dir.path());
        const CliRun run =
            Cli(args, 20000, [&](QProcess& p) { p.setWorkingDirectory(dir.path()); });
        QCOMPARE(run.status, 64);
        // The message names the command, args[0], and the repeated option.
        QVERIFY2(run.err.contains(
                     QStringLiteral("kvn80-cli: %1: %2 podano drugi raz\n").arg(args[0], option)),
                 qPrintable(run.err));
        // A refused run leaves the folder's listing as it was, so no output such as R.prc was
        // created.
        QCOMPARE(Entries(dir.path()), entries);
    }

    void usageErrorsGiveStatus64_data() {
        QTest::addColumn<QStringList>("args");
        // No arguments at all is also wrong usage.
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")};
        QTest::newRow("new without file") << QStringList{QStringLiteral("new")};
        QTest::newRow("resave one file")
            << QStringList{QStringLiteral("resave"), QStringLiteral("a.prc")};
        QTest::newRow("show unknown option") << QStringList{
            QStringLiteral("show"), QStringLiteral("a.prc"), QStringLiteral("--xml")};
    }
    void usageErrorsGiveStatus64() {
        QFETCH(QStringList, args);
        // No file is needed: all these arguments are refused before any is read.
        const CliRun run = Cli(args);
        QCOMPARE(run.status, 64);
        // Each usage error goes on to print the usage text.
        QVERIFY(run.err.contains(QStringLiteral("Użycie:")));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
