// kvn80-cli diff, verify and the send of changed items, the last two against kvn80-sim
// over a pseudo-terminal.

#include "codec.h"
#include "frame.h"
#include "model.h"
#include "paneltable.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "session.h"
#include "simlog.h"
#include "simprocess.h"
#include "testfiles.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The rows of a CSV listing without its header: "table|item|field|first|second" each.
QStringList CsvRows(const QString& csv) {
    // Turns the CLI's CSV output into rows that compare as one string each. Only CRLF counts as a
    // line break, and SkipEmptyParts drops the empty piece after the final CRLF. Each comma
    // becomes a '|', so "Adresy,14,Nazwa adresu,CZ 14,KORYTARZ" compares as "Adresy|14|Nazwa
    // adresu|CZ 14|KORYTARZ".
    QStringList rows;
    const QStringList lines = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Starts at 1 so the header line is never returned; output that holds only a header gives an
    // empty list.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        rows << lines[i].split(QChar(',')).join(QChar('|'));
    }
    return rows;
}

} // namespace

// Each test saves projects into the temporary directory, runs kvn80-cli through Cli and checks its
// exit status and its stdout and stderr text. The verify and send tests also start kvn80-sim on a
// pseudo-terminal and read the requests it logged.
class TestDiffCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Every file a test writes or names goes through here, so it all lands in dir_ and is removed
    // together with the test object.
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // A project away from the defaults in every table, saved under `name`; `change`
    // edits it before it is saved.
    QString SaveProjectAs(const QString& name, const std::function<void(Project&)>& change) {
        // The project lives inside a Session; only the project part is edited and saved.
        Session s;
        Project& p = s.project;
        // Moves the globals away from their defaults as well, so a comparison has non-default
        // values on both sides.
        p.globals.TAR = QTime(0, 3, 20);
        p.globals.staffPresent = true;
        // Touches every seventh address from 0 to 497, which is 72 rows. For a = 14 this gives
        // w_systemie 3, nr_str 15 and the name "CZ 14", the first value in the expected diff rows.
        // Address 300 is not a multiple of 7, so it keeps its defaults.
        for (int a = 0; a < 500; a += 7) {
            EditRow(p.Tabela, a, [a](TableStore& t) {
                t.SetInteger(Tabela::w_systemie, 1 + a % 3);
                t.SetInteger(Tabela::nr_str, 1 + a % 50);
                t.SetText(Tabela::nazwa_adr, "CZ " + QByteArray::number(a)); // padded by the panel
            });
        }
        EditRow(p.Strefy, 2,
                [](TableStore& t) { t.SetText(Strefy::nazwa_strefy, "HALA \xa3\xd3"); });
        // The diff shows this value as "ADR: 007", the first side of the expected MUW row.
        EditRow(p.MUW, 3, [](TableStore& t) { t.SetInteger(MUW::el_zal_2, 1007); });
        // Callers pass {} when they want the base project unchanged, and an empty std::function
        // must not be called.
        if (change) {
            change(p);
        }
        p.ProjectFileName = Path(name);
        // An empty path means the save failed, and every caller checks isEmpty before going on.
        return SaveProject(p).ok ? p.ProjectFileName : QString();
    }

    // The changes the simulator's copy (or the project) gets in the tests below.
    static void Changes(Project& p) {
        EditRow(p.Tabela, 14, [](TableStore& t) { t.SetText(Tabela::nazwa_adr, "KORYTARZ"); });
        EditRow(p.Tabela, 300, [](TableStore& t) { t.SetInteger(Tabela::blok_adr, 1); });
        EditRow(p.Strefy, 2, [](TableStore& t) { t.SetInteger(Strefy::typ_str, 1); });
        EditRow(p.CP, 3, [](TableStore& t) { t.SetInteger(CP::w_systemie, 1); });
        EditRow(p.MUW, 3, [](TableStore& t) { t.SetInteger(MUW::el_zal_2, 205); });
        // This is the change that makes the "auto. zm." row go from "nie" to "tak", and the one
        // that forces a staff-settings frame in the send test.
        p.globals.autoChange = true;
    }

  private slots:
    void diffOfTwoFiles() {
        // File a is the unchanged base, and b adds a level-2 password on top of Changes. That
        // gives 7 differing items.
        const QString a = SaveProjectAs(QStringLiteral("a.prc"), {});
        const QString b = SaveProjectAs(QStringLiteral("b.prc"), [](Project& p) {
            Changes(p);
            p.globals.passwordLevel2 = "901";
        });
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        // A file compared with itself must report no differences and exit 0.
        CliRun run = Cli({QStringLiteral("diff"), a, a});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.startsWith(QStringLiteral("Różnic: 0")));

        run = Cli({QStringLiteral("diff"), a, b, QStringLiteral("--csv")});
        // In these tests, exit status 5 means the files differ.
        QCOMPARE(run.status, 5);
        // The settings rows come first, then the tables in a fixed order. Without
        // --show-passwords, the password values are masked on both sides.
        const QStringList expected{
            QStringLiteral("Ustawienia|auto. zm.|Wartość|nie|tak"),
            QStringLiteral("Ustawienia|Poziom 2|Wartość|*** (wartości różne)|*** (wartości różne)"),
            QStringLiteral("Adresy|14|Nazwa adresu|CZ 14|KORYTARZ"),
            QStringLiteral("Adresy|300|Blok adr|NIE|TAK"),
            QStringLiteral("Strefy|2|Typ strefy|TYP1|TYP2"),
            QStringLiteral("Centrale podrzędne|3|W systemie|NIE|TAK"),
            QStringLiteral("Urządzenia wykonawcze|03|El z-w UW 2|ADR: 007|STR: 06"),
        };
        QCOMPARE(CsvRows(run.out), expected);
        // In CSV mode the count goes to stderr, so stdout holds only the CSV.
        QVERIFY2(run.err.contains(QStringLiteral("Różnic: 7 (7 pozycji")), qPrintable(run.err));

        // The aligned listing: a line each, then the count; passwords on request.
        run = Cli({QStringLiteral("diff"), a, b, QStringLiteral("--show-passwords")});
        QCOMPARE(run.status, 5);
        // With --show-passwords, b's "901" and a's "222" both appear in the listing.
        QVERIFY(run.out.contains(QStringLiteral("222")) && run.out.contains(QStringLiteral("901")));
        // Two 1.7 files compare 584 items. The tests below that leave out either the three staff
        // settings or the passwords count 581.
        QVERIFY(
            run.out.trimmed().endsWith(QStringLiteral("Różnic: 7 (7 pozycji, 584 porównanych)")));
    }

    // A file that cannot be loaded: the program's message where it gives one, then the
    // file, the reason, and what really happened (nothing compared, nothing changed).
    void diffKeepsTheOtherExitStatuses_data() {
        // A row with an empty reason checks only the exit status.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason"); // of a file not loaded
        // A usage error, exit 64, loads no file, so no reason is checked.
        QTest::newRow("one file") << QStringList{QStringLiteral("a.prc")} << 64 << QString();
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("a.prc"), QStringLiteral("a.prc"), QStringLiteral("--x")}
            << 64 << QString();
        // The damaged file holds a version line and a single time, so reading stops early.
        QTest::newRow("damaged file")
            << QStringList{QStringLiteral("a.prc"), QStringLiteral("damaged.prc")} << 4
            << QStringLiteral("plik kończy się przed wartością: TP");
        // The file has 1024 * 1024 + 1 = 1048577 bytes, one byte over the limit.
        QTest::newRow("file over 1 MB")
            << QStringList{QStringLiteral("huge.prc"), QStringLiteral("a.prc")} << 4
            << QStringLiteral(
                   "plik ma 1048577 bajtów, a plik projektu nie może mieć więcej niż 1 MB");
        // A missing file exits 74, unlike a file that cannot be parsed, which exits 4.
        QTest::newRow("missing file")
            << QStringList{QStringLiteral("missing.prc"), QStringLiteral("a.prc")} << 74
            << QStringLiteral("Brak pliku lub katalogu");
    }
    void diffKeepsTheOtherExitStatuses() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, reason);
        QVERIFY(!SaveProjectAs(QStringLiteral("a.prc"), {}).isEmpty());
        WriteFile(Path(QStringLiteral("damaged.prc")), "#ver:1.7\r\n00:00:40\r\n");
        WriteFile(Path(QStringLiteral("huge.prc")), QByteArray(1024 * 1024 + 1, '\n'));
        QString failed;
        // Rewrites the bare file names into the temporary directory. It also records the one file
        // that is not a.prc, which is the file the error message must name.
        for (QString& arg : args) {
            if (arg.endsWith(QLatin1String(".prc"))) {
                arg = Path(arg);
                if (!arg.endsWith(QLatin1String("a.prc"))) {
                    failed = arg;
                }
            }
        }
        const CliRun run = Cli(QStringList{QStringLiteral("diff")} + args);
        QCOMPARE(run.status, status);
        if (reason.isEmpty()) {
            return;
        }
        const QString told =
            QStringLiteral("kvn80-cli: %1: %2\nNic nie porównano; oba pliki pozostały bez zmian.\n")
                .arg(failed, reason);
        // Only a load failure with status 4 prints the loader's own message before the CLI's line.
        const QString message = QStringLiteral("Wystąpił bład podczas próby załadowania pliku. \n"
                                               "Zostanie stworzony nowy pusty projekt.\n");
        QCOMPARE(run.err, status == 4 ? message + told : told);
        // A failed load must write nothing to stdout, not even a zero count.
        QVERIFY(run.out.isEmpty());
    }

    // A 1.6 file holds no staff settings: diff does not compare them, send --since does not
    // send them, show and resave say they are missing.
    void staffSettingsAnOlderFileLacksAreNeitherComparedNorSent() {
        // The base project has staff present, so the three lines removed below held real values.
        const QString old = SaveProjectAs(QStringLiteral("old.prc"), {}); // staff present
        const QString newer = SaveProjectAs(QStringLiteral("newer.prc"), [](Project& p) {
            p.globals.autoChange = true;
            EditRow(p.Tabela, 14, [](TableStore& t) { t.SetText(Tabela::nazwa_adr, "HOL"); });
        });
        QVERIFY(!old.isEmpty() && !newer.isEmpty());
        QList<QByteArray> lines = Lines(ReadFile(old));
        lines[0] = "#ver:1.6";
        lines.remove(8, 3);
        WriteFile(old, JoinCrLf(lines));
        const QString note = QStringLiteral("Personel, auto. zm., Czas auto. zm. w old.prc: brak "
                                            "w pliku (wersja 1.6), nie porównano.\n");

        // Both argument orders must give the same row and the same note about old.prc.
        for (const QStringList& pair : {QStringList{old, newer}, QStringList{newer, old}}) {
            const CliRun run =
                Cli({QStringLiteral("diff"), pair[0], pair[1], QStringLiteral("--csv")});
            QCOMPARE(run.status, 5);
            // autoChange differs too, but old.prc lacks it, so only address 14 is left.
            QCOMPARE(CsvRows(run.out).size(), 1);
            QVERIFY2(CsvRows(run.out)[0].startsWith(QStringLiteral("Adresy|14|Nazwa adresu|")),
                     qPrintable(run.out));
            // 584 less the three staff settings gives the 581 items compared.
            QVERIFY2(run.err.contains(QStringLiteral("581 porównanych)\n") + note),
                     qPrintable(run.err));
        }

        const CliRun show = Cli({QStringLiteral("show"), old});
        QVERIFY(show.out.contains(QStringLiteral("Personel        brak w pliku (wersja 1.6)\n")));
        QVERIFY(show.out.contains(QStringLiteral("auto. zm.       brak w pliku (wersja 1.6)\n")));

        // The project from 1.6 against the panel's copy: only the address goes.
        const QString log = Path(QStringLiteral("old.log"));
        // The simulator holds newer.prc. Sending old.prc with --since newer.prc may then send only
        // the address, because the staff settings are missing from old.prc.
        SimProcess sim({QStringLiteral("--project"), newer, QStringLiteral("--log"), log});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        const CliRun send =
            Cli({QStringLiteral("send"), old, QStringLiteral("--port"), sim.PortPath(),
                 QStringLiteral("--what"), QStringLiteral("changed"), QStringLiteral("--since"),
                 newer, QStringLiteral("--no-readback")});
        QVERIFY2(send.status == 0, qPrintable(send.err));
        // Loads old.prc to build the expected frame from its own address 14, named "CZ 14".
        Session loaded;
        loaded.project.ProjectFileName = old;
        QCOMPARE(LoadProject(loaded).status, LoadStatus::Loaded);
        // --no-readback keeps the log to this one request.
        QCOMPARE(Requests(log), QList<QByteArray>{RowRequest(loaded.project, TableId::Tabela, 14)});

        // Brought to 1.7, the file gets a new project's values, and resave says so.
        const QString upgraded = Path(QStringLiteral("upgraded.prc"));
        const CliRun resave = Cli({QStringLiteral("resave"), old, upgraded});
        QCOMPARE(resave.status, 0);
        QVERIFY2(resave.err.contains(QStringLiteral("ustawienia personelu: brak w pliku (wersja "
                                                    "1.6)")),
                 qPrintable(resave.err));
        // The three restored lines hold a new project's values, not the values that were removed.
        QCOMPARE(Lines(ReadFile(upgraded)).mid(8, 3), (QList<QByteArray>{"0", "0", "00:00:00"}));
    }

    void verifyReadsThePanelAndLeavesTheProjectFile() {
        const QString project = SaveProjectAs(QStringLiteral("project.prc"), {});
        const QString changed = SaveProjectAs(QStringLiteral("changed.prc"), Changes);
        QVERIFY(!project.isEmpty() && !changed.isEmpty());
        // Holds the file's bytes and time so the end of the test can show that no verify run wrote
        // the project.
        const QByteArray before = ReadFile(project);
        const QDateTime modified = QFileInfo(project).lastModified();
        {
            // The panel holds the project (names padded to 12 characters): equal.
            SimProcess sim({QStringLiteral("--project"), project});
            QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
            const QString panelCopy = Path(QStringLiteral("equal-panel.prc"));
            const CliRun run = Cli({QStringLiteral("verify"), project, QStringLiteral("--port"),
                                    sim.PortPath(), QStringLiteral("--save"), panelCopy});
            QVERIFY2(run.status == 0, qPrintable(run.err + run.out));
            // 581 items, because verify does not compare the passwords.
            QVERIFY(run.out.startsWith(QStringLiteral("Różnic: 0 (0 pozycji, 581 porównanych)")));
            QVERIFY(run.out.contains(QStringLiteral("Nie porównano haseł")));

            // The report right after states that comparison, as the program would.
            const CliRun report = Cli({QStringLiteral("report"), project, QStringLiteral("--pdf"),
                                       Path(QStringLiteral("raport.pdf")),
                                       QStringLiteral("--compared-with"), panelCopy});
            QVERIFY2(report.status == 0, qPrintable(report.err));
            const QString checked =
                QFileInfo(panelCopy).lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
            QVERIFY2(report.err.contains(QStringLiteral("\nKonfiguracja zgodna z centralą: "
                                                        "sprawdzono %1, 581 pozycji. ")
                                             .arg(checked)),
                     qPrintable(report.err));
        }
        {
            // The panel's copy changed: exactly those items, and the panel's copy saved.
            SimProcess sim({QStringLiteral("--project"), changed});
            QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
            const QString saved = Path(QStringLiteral("panel.prc"));
            const CliRun run =
                Cli({QStringLiteral("verify"), project, QStringLiteral("--port"), sim.PortPath(),
                     QStringLiteral("--csv"), QStringLiteral("--save"), saved});
            QCOMPARE(run.status, 5);
            // These are diffOfTwoFiles' rows without the password row, which verify does not
            // compare.
            const QStringList expected{
                QStringLiteral("Ustawienia|auto. zm.|Wartość|nie|tak"),
                QStringLiteral("Adresy|14|Nazwa adresu|CZ 14|KORYTARZ"),
                QStringLiteral("Adresy|300|Blok adr|NIE|TAK"),
                QStringLiteral("Strefy|2|Typ strefy|TYP1|TYP2"),
                QStringLiteral("Centrale podrzędne|3|W systemie|NIE|TAK"),
                QStringLiteral("Urządzenia wykonawcze|03|El z-w UW 2|ADR: 007|STR: 06"),
            };
            QCOMPARE(CsvRows(run.out), expected);
            // The saved copy is the panel's: against the changed project only the level
            // passwords could differ, and they are the project's.
            const CliRun back = Cli({QStringLiteral("diff"), changed, saved});
            // Exit 0 shows that the saved file matches the simulator's project in every compared
            // item.
            QVERIFY2(back.status == 0, qPrintable(back.out));

            // Differences that could not be listed are a failed run, not "they differ".
            const CliRun lost = Cli(
                {QStringLiteral("verify"), project, QStringLiteral("--port"), sim.PortPath()},
                120000, [](QProcess& p) { p.setStandardOutputFile(QStringLiteral("/dev/full")); });
            // A lost listing ends with 74 rather than 5.
            QCOMPARE(lost.status, 74);
            QVERIFY2(lost.err.endsWith(QStringLiteral("kvn80-cli: standardowe wyjście: Brak "
                                                      "miejsca na urządzeniu\n")),
                     qPrintable(lost.err));
        }
        // A port that cannot be opened keeps its exit status.
        const CliRun failed = Cli({QStringLiteral("verify"), project, QStringLiteral("--port"),
                                   Path(QStringLiteral("no-such-port"))});
        QCOMPARE(failed.status, 1);
        // Even after verify runs that found differences, the project file is unchanged byte for
        // byte and keeps its time.
        QCOMPARE(ReadFile(project), before);
        QCOMPARE(QFileInfo(project).lastModified(), modified);
    }

    void sendOfChangesSendsExactlyTheDifferingItems() {
        const QString panelCopy = SaveProjectAs(QStringLiteral("panelcopy.prc"), {});
        const QString project = SaveProjectAs(QStringLiteral("edited.prc"), Changes);
        QVERIFY(!panelCopy.isEmpty() && !project.isEmpty());
        const QString log = Path(QStringLiteral("send.log"));
        // The simulator starts from the base project, and edited.prc differs from it by Changes.
        SimProcess sim({QStringLiteral("--project"), panelCopy, QStringLiteral("--log"), log});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));

        // Zone 2 becomes TYP2 with one address, an error of the plan's check: forced.
        const CliRun run = Cli({QStringLiteral("send"), project, QStringLiteral("--port"),
                                sim.PortPath(), QStringLiteral("--what"), QStringLiteral("changed"),
                                QStringLiteral("--since"), panelCopy, QStringLiteral("--force")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // The staff settings, then the rows in the order of a full send, nothing else.
        Session edited;
        edited.project.ProjectFileName = project;
        QCOMPARE(LoadProject(edited).status, LoadStatus::Loaded);
        Project& p = edited.project;
        // The staff frame goes first because autoChange changed. Then come the tables in full-send
        // order: Tabela, Strefy, CP, MUW.
        const QList<QByteArray> expected{
            BuildRequestFrame(PanelCommand::SetStaff, EncodeStaff(p)),
            RowRequest(p, TableId::Tabela, 14),
            RowRequest(p, TableId::Tabela, 300),
            RowRequest(p, TableId::Strefy, 2),
            RowRequest(p, TableId::CP, 3),
            RowRequest(p, TableId::MUW, 3),
        };
        // Then the same items read back, and found as the project holds them.
        const PanelTable& addresses = PanelTableOf(TableId::Tabela);
        const PanelTable& zones = PanelTableOf(TableId::Strefy);
        const PanelTable& subPanels = PanelTableOf(TableId::CP);
        const PanelTable& devices = PanelTableOf(TableId::MUW);
        // The read back asks for the same six items with each table's get command. The staff
        // settings are read with an empty payload.
        const QList<QByteArray> reads{
            BuildRequestFrame(PanelCommand::GetStaff, QByteArray()),
            BuildRequestFrame(addresses.getCommand, addresses.request(14)),
            BuildRequestFrame(addresses.getCommand, addresses.request(300)),
            BuildRequestFrame(zones.getCommand, zones.request(2)),
            BuildRequestFrame(subPanels.getCommand, subPanels.request(3)),
            BuildRequestFrame(devices.getCommand, devices.request(3)),
        };
        const QList<QByteArray> sent = Requests(log);
        // The log holds all the sends first and only then the reads.
        QCOMPARE(sent, expected + reads);
        QVERIFY2(run.err.contains(QStringLiteral("kvn80-cli: odczytano z centrali 6 pozycji: "
                                                 "zgodne z projektem\n")),
                 qPrintable(run.err));

        // Without the read back: the sends only.
        const qsizetype beforeAgain = ReadFile(log).size();
        const CliRun unread =
            Cli({QStringLiteral("send"), project, QStringLiteral("--port"), sim.PortPath(),
                 QStringLiteral("--what"), QStringLiteral("changed"), QStringLiteral("--since"),
                 panelCopy, QStringLiteral("--no-readback"), QStringLiteral("--force")});
        QVERIFY2(unread.status == 0, qPrintable(unread.err));
        // The simulator already holds these values, but --since compares with panelcopy.prc and
        // not with the panel, so the same six frames go again.
        QCOMPARE(Requests(log, beforeAgain), expected);
        QVERIFY(!unread.err.contains(QStringLiteral("odczytano")));

        // The panel now holds the project.
        const qsizetype logSize = ReadFile(log).size();
        const CliRun verify =
            Cli({QStringLiteral("verify"), project, QStringLiteral("--port"), sim.PortPath()});
        QVERIFY2(verify.status == 0, qPrintable(verify.out));
        // Verify logs 581 requests, as many as the items it compares.
        QCOMPARE(Requests(log, logSize).size(), 581);

        // Nothing differs: nothing is sent.
        const qsizetype afterVerify = ReadFile(log).size();
        // With --since naming the project itself, nothing differs, the status is 0 and no request
        // is sent.
        const CliRun nothing = Cli({QStringLiteral("send"), project, QStringLiteral("--port"),
                                    sim.PortPath(), QStringLiteral("--what"),
                                    QStringLiteral("changed"), QStringLiteral("--since"), project});
        QCOMPARE(nothing.status, 0);
        QVERIFY(Requests(log, afterVerify).isEmpty());
        // --since is required; --items does not go with it.
        QCOMPARE(Cli({QStringLiteral("send"), project, QStringLiteral("--port"), sim.PortPath(),
                      QStringLiteral("--what"), QStringLiteral("changed")})
                     .status,
                 64);
        QCOMPARE(
            Cli({QStringLiteral("send"), project, QStringLiteral("--port"), sim.PortPath(),
                 QStringLiteral("--what"), QStringLiteral("changed"), QStringLiteral("--since"),
                 project, QStringLiteral("--items"), QStringLiteral("3")})
                .status,
            64);
    }
};

// The tests need no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestDiffCli)
#include "test_diffcli.moc"
