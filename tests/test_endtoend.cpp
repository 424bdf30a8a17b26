// kvn80-cli against kvn80-sim over a pseudo-terminal: the program's transfers end to end.

#include "model.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "propagation.h"
#include "session.h"
#include "simprocess.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// Each slot runs kvn80-cli through Cli() against a SimProcess that exposes a pseudo-terminal as
// the port, and checks the exit status, the text on standard error and the files left behind.
// QtTest runs every slot on one object, so dir_ and the files made in it last across all the
// slots.
class TestEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Every file a test makes lives in dir_, which QTemporaryDir removes when the test object
    // goes.
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // A project with names using every Windows-1250 letter the panel can show, zones,
    // devices and settings away from the defaults, made through the core as the windows
    // would make it, and saved.
    QString BusyProject() {
        const QString path = Path(QStringLiteral("busy.prc"));
        // The project is built once and later slots reuse the saved file, so none of them may
        // change busy.prc; several check that it is byte for byte unchanged after a run.
        if (QFile::exists(path)) {
            return path;
        }
        // A Session gives the project the same edit hooks the windows go through, so derived data
        // is kept up as it would be in the program.
        Session s;
        Project& p = s.project;
        p.globals.TAR = QTime(0, 3, 20);
        p.globals.passwordLevel1 = "7 ";
        p.globals.staffPresent = true;
        p.globals.autoChangeTime = QTime(21, 15, 0);
        EditRow(p.MUW, 1, [](TableStore& t) {
            // Twelve bytes fill the whole name field, so on read-back this name needs no padding
            // (see the check after the full read).
            t.SetText(MUW::nazwa_uw,
                      "\xa5\xb9\xc6\xe6\xca\xea\xa3\xb3\xd1\xf1\xd3\xf3"); // ĄąĆćĘęŁłŃńÓó
            t.SetInteger(MUW::w_systemie, 1);
            t.SetInteger(MUW::el_zal_1, 1234);
        });
        EditRow(p.Strefy, 1, [](TableStore& t) {
            // Eleven letters and a space, twelve bytes in all.
            t.SetText(Strefy::nazwa_strefy, "\x8c\x9c\x8f\x9f\xaf\xbf\x81\x83\x88\x90\x98 ");
            t.SetInteger(Strefy::typ_str, 1);
        });
        // Every seventh address from 0 to 497, 72 rows. Each gets a system code from 1 to 3, a
        // zone from 1 to 50 and the name "CZ <number>". For a = 14 that is code 1 + 14 % 3 = 3,
        // zone 1 + 14 % 50 = 15 and name "CZ 14". Address 0 lands in zone 1, the zone whose type
        // is changed above.
        for (int a = 0; a < 500; a += 7) {
            EditRow(p.Tabela, a, [a](TableStore& t) {
                t.SetInteger(Tabela::w_systemie, 1 + a % 3);
                t.SetInteger(Tabela::nr_str, 1 + a % 50);
                t.SetText(Tabela::nazwa_adr, "CZ " + QByteArray::number(a));
            });
        }
        EditRow(p.CP, 2, [](TableStore& t) { t.SetInteger(CP::w_systemie, 1); });
        p.ProjectFileName = path;
        // An empty string on a failed save; callers test for it with isEmpty.
        return SaveProject(p).ok ? path : QString();
    }

    // Loads a project file as the program does.
    static void Load(Session& s, const QString& path) {
        // LoadProject takes the path from ProjectFileName, so it is set first.
        s.project.ProjectFileName = path;
        // A failing QCOMPARE in a void helper returns only from this helper; the calling test goes
        // on but is already marked failed.
        QCOMPARE(LoadProject(s).status, LoadStatus::Loaded);
    }

    // What a panel holds, read back or kept by the simulator, against the project sent to
    // it: the same but for the level passwords (never part of a full send, so the panel's
    // own) and the names, which the panel pads to 12 characters.
    static void ExpectPanelHolds(const QString& sentPath, const Project& panel) {
        Session sent;
        Load(sent, sentPath);
        // The panel's own passwords are copied over the project that was sent, so the comparison
        // never looks at them.
        sent.project.globals.passwordLevel1 = panel.globals.passwordLevel1;
        sent.project.globals.passwordLevel2 = panel.globals.passwordLevel2;
        sent.project.globals.passwordLevel3 = panel.globals.passwordLevel3;
        // The three text columns the panel pads, as table and field pairs.
        const std::pair<TableId, int> names[] = {{TableId::Tabela, Tabela::nazwa_adr},
                                                 {TableId::Strefy, Strefy::nazwa_strefy},
                                                 {TableId::MUW, MUW::nazwa_uw}};
        {
            EditHooksGuard quiet(sent.project); // one propagation below for all names
            for (const auto& [table, field] : names) {
                TableStore& store = sent.project.Table(table);
                // Names shorter than 12 get trailing spaces: "CZ 7" becomes "CZ 7" and eight
                // spaces. leftJustified does not cut longer names.
                for (const auto& [key, row] : RowsByKey(store)) {
                    const QByteArray padded = row[size_t(field)].text.leftJustified(12, ' ');
                    QVERIFY(EditRow(store, key, [&](TableStore& t) { t.SetText(field, padded); }));
                }
            }
        }
        // The guard's scope has ended here, so zone data derived from the padded names is brought
        // up to date in a single pass before the comparison.
        PropagateZoneInfo(sent.project);
        CompareProjects(sent.project, panel, false);
    }

  private slots:
    // A full send to a simulator that keeps its memory in panel.prc, then a full read of that
    // panel into a freshly made project written elsewhere with --out.
    void sendAllThenReadAllGivesTheSameProject() {
        const QString busy = BusyProject();
        QVERIFY(!busy.isEmpty());
        SimProcess sim({QStringLiteral("--save"), Path(QStringLiteral("panel.prc"))});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        CliRun run = Cli({QStringLiteral("send"), busy, QStringLiteral("--port"), sim.PortPath()});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // Address 499 is the last address job, so its caption shows that the run got through all
        // 500 addresses.
        QVERIFY(run.err.contains(QStringLiteral("Ustawianie konfiguracji adresu 499")));
        // It ends as the program's status line does, with the tool's way to the passwords.
        static const QRegularExpression summary(QStringLiteral(
            "\nWysłano 581 pozycji w [0-9 ,mins]+ \\(wszystko\\)\\. Hasła poziomów nie są "
            "częścią „Wyślij wszystko”: [^\n]*Wyślij je poleceniem „send --what passwords”\\.\n$"));
        // The summary must be the very end of standard error. The duration part accepts any mix of
        // digits, spaces, commas and the letters of "min" and "s", whatever units the CLI picks.
        QVERIFY2(summary.match(run.err).hasMatch(), qPrintable(run.err.right(300)));

        // Read back into a new project: everything the panel holds comes back.
        const QString fresh = Path(QStringLiteral("fresh.prc"));
        QCOMPARE(Cli({QStringLiteral("new"), fresh}).status, 0);
        // Kept to show later that the read wrote only to the --out file.
        const QByteArray freshBefore = ReadFile(fresh);
        run = Cli({QStringLiteral("read"), fresh, QStringLiteral("--port"), sim.PortPath(),
                   QStringLiteral("--out"), Path(QStringLiteral("back.prc"))});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // Both the count line and the closing advice about passwords must be present; the advice
        // must be the last thing printed.
        QVERIFY2(run.err.contains(QStringLiteral("\nPobrano 581 pozycji w ")) &&
                     run.err.endsWith(QStringLiteral("projekt zachowuje swoje. Wyślij je "
                                                     "poleceniem „send --what passwords”.\n")),
                 qPrintable(run.err.right(300)));
        Session back;
        Load(back, Path(QStringLiteral("back.prc")));
        // The level passwords cannot be read from the panel: the new project's stay.
        const Project newProject;
        QCOMPARE(back.project.globals.passwordLevel1, newProject.globals.passwordLevel1);
        QCOMPARE(back.project.globals.passwordLevel2, newProject.globals.passwordLevel2);
        QCOMPARE(back.project.globals.passwordLevel3, newProject.globals.passwordLevel3);
        // Names come back padded to 12 characters; apart from that, the same project.
        QCOMPARE(FieldOf(back.project.Tabela, 7, Tabela::nazwa_adr), QByteArray("CZ 7        "));
        QCOMPARE(FieldOf(back.project.MUW, 1, MUW::nazwa_uw),
                 QByteArray("\xa5\xb9\xc6\xe6\xca\xea\xa3\xb3\xd1\xf1\xd3\xf3"));
        ExpectPanelHolds(busy, back.project);
        // ExpectPanelHolds reports failures with QCOMPARE, which returns only from that helper;
        // this stops the slot there instead of adding further failures.
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(ReadFile(fresh), freshBefore); // --out left it alone
    }

    // Each row gives the simulator's fault options, what to transfer, the CLI's exit status, the
    // error message and the line about the data that must follow it. The statuses follow the
    // engine's error kinds: 2 for no answer (including a damaged checksum), 3 for a wrong answer,
    // 0 when a retry or tolerance carries the run.
    void faultsGiveTheirErrorKinds_data() {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("fate"); // what became of the data, below the message
        // The space before the line break is part of the expected text and must stay.
        const QString noAnswer =
            QStringLiteral("Wystąpił bład podczas próby połączna z centralą. \n"
                           "Sprawdź czy wszystkie kable są dobrze połączone.");
        // This message already ends in a line break, so the check below adds none before the fate
        // line.
        const QString wrongAnswer =
            QStringLiteral("Wystąpił bład podczas próby połączna z centralą.\n");
        QTest::newRow("silent") << QStringList{QStringLiteral("--fault"), QStringLiteral("silent")}
                                << QStringLiteral("staff") << 2 << noAnswer
                                << "Wysłano 0 z 1 pozycji; centrala nie potwierdziła żadnej zmiany";
        QTest::newRow("bad checksum")
            << QStringList{QStringLiteral("--fault"), QStringLiteral("bad-crc")}
            << QStringLiteral("limits") << 2 << noAnswer
            << "Wysłano 0 z 4 pozycji; centrala nie potwierdziła żadnej zmiany";
        QTest::newRow("wrong echo")
            << QStringList{QStringLiteral("--fault"), QStringLiteral("wrong-echo")}
            << QStringLiteral("limits") << 3 << wrongAnswer
            << "Wysłano 0 z 4 pozycji; centrala nie potwierdziła żadnej zmiany";
        QTest::newRow("wrong reply to a read")
            << QStringList{QStringLiteral("--fault"), QStringLiteral("wrong-echo")}
            << QStringLiteral("clock") << 3 << wrongAnswer << "Projekt pozostał bez zmian.";
        // The panel stops after two replies, so two of the four limits are confirmed. The fate
        // names the port, filled in once the simulator has made it.
        QTest::newRow("hang-up") << QStringList{QStringLiteral("--fault"),
                                                QStringLiteral("hang-up"),
                                                QStringLiteral("--fault-after"),
                                                QStringLiteral("2")}
                                 << QStringLiteral("limits") << 2 << noAnswer
                                 << "Połączenie z portem %1 zostało przerwane w trakcie "
                                    "transmisji (odłączony przewód lub przejściówka USB?)\n"
                                    "Wysłano 2 z 4 pozycji; centrala ma teraz częściowo nową "
                                    "konfigurację";
        // With two attempts allowed and the wrong echo given once, the second attempt is answered
        // properly and the run succeeds.
        QTest::newRow("wrong, then right")
            << QStringList{QStringLiteral("--fault"), QStringLiteral("wrong-echo"),
                           QStringLiteral("--fault-count"), QStringLiteral("1")}
            << QStringLiteral("limits") << 0 << QString() << QString();
        QTest::newRow("noise before the colon")
            << QStringList{QStringLiteral("--fault"), QStringLiteral("noise")}
            << QStringLiteral("limits") << 0 << QString() << QString();
    }
    void faultsGiveTheirErrorKinds() {
        QFETCH(QStringList, simArgs);
        QFETCH(QString, what);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, fate);
        const QString project = Path(QStringLiteral("f.prc"));
        QCOMPARE(Cli({QStringLiteral("new"), project}).status, 0);
        const QByteArray before = ReadFile(project);
        SimProcess sim(simArgs);
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        // arg() on a string with no %1 only warns, so it is applied only to rows that use the
        // port's name.
        if (fate.contains(QLatin1String("%1"))) {
            fate = fate.arg(sim.PortPath()); // the line that went away
        }
        // "clock" is the only read in the table; every other row sends.
        const bool read = what == QLatin1String("clock");
        const CliRun run = Cli({read ? QStringLiteral("read") : QStringLiteral("send"), project,
                                QStringLiteral("--port"), sim.PortPath(), QStringLiteral("--what"),
                                what, QStringLiteral("--attempts"), QStringLiteral("2")});
        QVERIFY2(run.status == status,
                 qPrintable(QStringLiteral("%1: %2").arg(run.status).arg(run.err)));
        if (!message.isEmpty()) {
            // Message and fate must appear as consecutive lines, each ending in a line break.
            QVERIFY2(run.err.contains(
                         message +
                         (message.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")) +
                         fate + QLatin1Char('\n')),
                     qPrintable(run.err));
        }
        // The project file stays unchanged in every row: a send never writes it, and a failed read
        // leaves it as it was.
        QCOMPARE(ReadFile(project), before);
        // No hang: a silent line costs 2 attempts of about 3 s each, nothing more.
        QVERIFY2(run.ms < 15000, qPrintable(QString::number(run.ms)));
    }

    // A send of everything that stops at item 101 ends with the command that sends the
    // rest, quoted for the shell; run by the shell, it sends items 101 to 581 and nothing
    // before, and the panel then holds the whole project.
    void sendTheRestFromWhereItStopped() {
        // An apostrophe and spaces in the file name make the suggested command work only if it is
        // quoted correctly for the shell.
        const QString project = Path(QStringLiteral("bud'ynek etap 2.prc"));
        QVERIFY(QFile::copy(BusyProject(), project));
        const QString panelFile = Path(QStringLiteral("rest.prc"));
        // From the 101st request on, two wrong echoes in a row. With --attempts 2 that item fails
        // (status 3) with 100 confirmed. The simulator stays up, so the second run, through the
        // shell, is answered properly and saves into the same panel file.
        SimProcess sim({QStringLiteral("--save"), panelFile, QStringLiteral("--fault"),
                        QStringLiteral("wrong-echo"), QStringLiteral("--fault-after"),
                        QStringLiteral("100"), QStringLiteral("--fault-count"),
                        QStringLiteral("2")});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        const CliRun failed =
            Cli({QStringLiteral("send"), project, QStringLiteral("--port"), sim.PortPath(),
                 QStringLiteral("--attempts"), QStringLiteral("2")});
        QCOMPARE(failed.status, 3);
        QVERIFY2(failed.err.contains(QStringLiteral(
                     "Wysłano 100 z 581 pozycji; centrala ma teraz częściowo nową konfigurację")),
                 qPrintable(failed.err));
        const QString hint = QStringLiteral("Pozostałe pozycje, od 101 do 581, wyśle:\n  ");
        const qsizetype at = failed.err.indexOf(hint);
        QVERIFY2(at >= 0, qPrintable(failed.err));
        // The command is the text after the two-space indent, up to the end of that line.
        const QString line = failed.err.mid(at + hint.size()).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(line.endsWith(QStringLiteral(" --from 101")), qPrintable(line));

        QProcess shell;
        // Running it through /bin/sh -c checks the quoting: a path that is split or left unquoted
        // would fail here.
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
        QVERIFY(shell.waitForFinished(120000));
        const QString err = QString::fromUtf8(shell.readAllStandardError());
        QVERIFY2(shell.exitCode() == 0, qPrintable(line + QLatin1Char('\n') + err));
        const QStringList captions =
            err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                .filter(QRegularExpression(QStringLiteral("^Ustawianie ")));
        // Item 101 is job index 100. The first 7 jobs are the clock, the limits and the staff
        // setting, so index 100 is address 100 − 7 = 93, printed in a 3-wide field.
        QCOMPARE(captions.value(0), QStringLiteral("Ustawianie konfiguracji adresu  93"));
        // 481 captions: items 101 to 581 each went out once, and nothing before them.
        QCOMPARE(captions.size(), 581 - 100);
        Session panel;
        // The panel file now holds both runs' writes, first 100 items and then the rest, so it
        // must equal the whole project.
        Load(panel, panelFile);
        ExpectPanelHolds(project, panel.project);
    }

    // --from only where a send can go on, and within its items.
    void sendFromRefusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("why");
        // Filled in with the item asked for and the item count: a full send has 581 items, zones
        // alone have 50.
        const QString range = QStringLiteral("--from: pozycja %1 poza zakresem 1 do %2");
        const QString where = QStringLiteral("--from tylko przy wysyłaniu all");
        const QString number = QStringLiteral("--from wymaga numeru pozycji od 1");
        QTest::newRow("beyond the last") << QStringList{"--from", "582"} << range.arg(582).arg(581);
        QTest::newRow("zero") << QStringList{"--from", "0"} << number;
        QTest::newRow("no number") << QStringList{"--from", "x"} << number;
        QTest::newRow("a table beyond its items")
            << QStringList{"--what", "zones", "--from", "51"} << range.arg(51).arg(50);
        QTest::newRow("the limits") << QStringList{"--what", "limits", "--from", "2"} << where;
        QTest::newRow("chosen items")
            << QStringList{"--what", "zones", "--items", "3,4", "--from", "2"} << where;
        QTest::newRow("a read") << QStringList{"read", "--from", "2"}
                                << QStringLiteral("read: nieznany argument --from");
    }
    void sendFromRefusals() {
        QFETCH(QStringList, args);
        QFETCH(QString, why);
        const QString project = Path(QStringLiteral("from.prc"));
        QCOMPARE(Cli({QStringLiteral("new"), project}).status, 0);
        QString command = QStringLiteral("send");
        // The read row carries its command first; it is taken off so the arguments that follow go
        // after the project and port.
        if (args.value(0) == QLatin1String("read")) {
            command = args.takeFirst();
        }
        const CliRun run = Cli(QStringList{command, project, QStringLiteral("--port"),
                                           Path(QStringLiteral("no-such-port"))} +
                               args);
        QVERIFY2(run.status == 64, qPrintable(run.err));
        QVERIFY2(run.err.contains(why), qPrintable(run.err));
    }

    void readThatFailsAtJob400ChangesNothing() {
        // The panel answers 399 requests and then falls silent. With a single attempt, the 400th
        // job ends the read.
        SimProcess sim({QStringLiteral("--fault"), QStringLiteral("silent"),
                        QStringLiteral("--fault-after"), QStringLiteral("399")});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        const QString busy = BusyProject();
        const QByteArray before = ReadFile(busy);
        const CliRun run = Cli({QStringLiteral("read"), busy, QStringLiteral("--port"),
                                sim.PortPath(), QStringLiteral("--attempts"), QStringLiteral("1"),
                                QStringLiteral("--out"), Path(QStringLiteral("never.prc"))});
        QCOMPARE(run.status, 2);
        // Job index 399 is address 399 − 7 = 392, whose caption shows when it is asked. Address
        // 393 must never be asked.
        QVERIFY(run.err.contains(QStringLiteral("Pobieranie konfiguracji adresu 392")));
        QVERIFY(!run.err.contains(QStringLiteral("Pobieranie konfiguracji adresu 393")));
        QCOMPARE(ReadFile(busy), before);
        // A failed read writes neither the project nor the --out file.
        QVERIFY(!QFile::exists(Path(QStringLiteral("never.prc"))));
    }

    void selectedItemsAndTheClock() {
        SimProcess sim({QStringLiteral("--save"), Path(QStringLiteral("items.prc"))});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        const QString busy = BusyProject();
        // The items are given out of order, including 0; the captions below show they are sent in
        // ascending order.
        CliRun run = Cli({QStringLiteral("send"), busy, QStringLiteral("--port"), sim.PortPath(),
                          QStringLiteral("--what"), QStringLiteral("addresses"),
                          QStringLiteral("--items"), QStringLiteral("14,7,0")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // Before them the plan's check warns of address 0, a call point in a TYP2 zone.
        QVERIFY(run.err.startsWith(QStringLiteral("ostrzeżenie  ROP-W-STREFIE-TYP2  Adresy 0")));
        const QStringList lines = run.err.split(QChar('\n'), Qt::SkipEmptyParts);
        // The captions pad the address to 3 characters.
        QCOMPARE(lines.filter(QStringLiteral("konfiguracji")),
                 (QStringList{QStringLiteral("Ustawianie konfiguracji adresu   0"),
                              QStringLiteral("Ustawianie konfiguracji adresu   7"),
                              QStringLiteral("Ustawianie konfiguracji adresu  14")}));
        // Then the program's status line.
        QVERIFY2(lines.last().startsWith(QStringLiteral("Wysłano 3 pozycje w ")) &&
                     lines.last().endsWith(QStringLiteral(" s (zaznaczone adresy).")),
                 qPrintable(lines.last()));
        Session panel; // what the panel holds now
        Load(panel, Path(QStringLiteral("items.prc")));
        QCOMPARE(FieldOf(panel.project.Tabela, 7, Tabela::nazwa_adr), QByteArray("CZ 7        "));
        QCOMPARE(FieldOf(panel.project.Tabela, 14, Tabela::nazwa_adr), QByteArray("CZ 14       "));
        // Address 21 is in the project but was not selected, so the panel still holds its own
        // default name.
        QCOMPARE(FieldOf(panel.project.Tabela, 21, Tabela::nazwa_adr), QByteArray("ADRES NR 021"));

        run = Cli({QStringLiteral("read"), busy, QStringLiteral("--port"), sim.PortPath(),
                   QStringLiteral("--what"), QStringLiteral("clock")});
        QCOMPARE(run.status, 0);
        // Reading the clock prints the panel's date on standard output, not on standard error.
        QVERIFY(run.out.startsWith(QStringLiteral("Data centrali: ")));
    }

    // --trace puts the link's trace on standard error: frames both ways and the outcome,
    // the level passwords masked.
    void traceOnStandardError() {
        const QString project = Path(QStringLiteral("t.prc"));
        QCOMPARE(Cli({QStringLiteral("new"), project}).status, 0);
        // A simulator with no options answers every request properly.
        SimProcess sim({});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        const CliRun run =
            Cli({QStringLiteral("send"), project, QStringLiteral("--port"), sim.PortPath(),
                 QStringLiteral("--what"), QStringLiteral("passwords"), QStringLiteral("--trace")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // Each of the three password jobs shows once going out and once accepted, with its data
        // replaced by asterisks.
        QCOMPARE(run.err.count(QStringLiteral(" out :050B**************;")), 3);
        QCOMPARE(run.err.count(QStringLiteral(" in  :050B**************; accepted")), 3);
        QVERIFY(run.err.contains(QStringLiteral("outcome: done (3 of 3 jobs confirmed)")));
        // A new project's passwords "11", "222" and "3333", as a frame carries them.
        for (const char* secret : {"023131", "03323232", "0433333333"}) {
            QVERIFY2(!run.err.contains(QLatin1String(secret)), qPrintable(run.err));
        }
        // Without --trace, only the captions.
        const CliRun quiet =
            Cli({QStringLiteral("send"), project, QStringLiteral("--port"), sim.PortPath(),
                 QStringLiteral("--what"), QStringLiteral("passwords")});
        QCOMPARE(quiet.status, 0);
        // The frame text appears only with --trace.
        QVERIFY(!quiet.err.contains(QStringLiteral(":050B")));
    }

    // Ctrl+C during a run: the transfer is interrupted at once and nothing is written.
    void interruptedRunExits130() {
        const QString project = Path(QStringLiteral("i.prc"));
        QCOMPARE(Cli({QStringLiteral("new"), project}).status, 0);
        const QByteArray before = ReadFile(project);
        // The panel never answers, so the run is certain to be waiting when the signal arrives.
        SimProcess sim({QStringLiteral("--fault"), QStringLiteral("silent")});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        QProcess cli;
        cli.start(qEnvironmentVariable("KVN80_BIN_DIR") + QStringLiteral("/kvn80-cli"),
                  {QStringLiteral("read"), project, QStringLiteral("--port"), sim.PortPath(),
                   QStringLiteral("--what"), QStringLiteral("limits")});
        QVERIFY(cli.waitForStarted());
        QByteArray err;
        // The macro evaluates the expression again and again, and readAllStandardError drains the
        // pipe each time, so += keeps every chunk already read.
        QTRY_VERIFY_WITH_TIMEOUT(
            (err += cli.readAllStandardError()).contains("Pobieranie czasu konfiguracyjnego TAR"),
            5000);
        QElapsedTimer timer;
        timer.start();
        ::kill(pid_t(cli.processId()), SIGINT);
        QVERIFY(cli.waitForFinished(5000));
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        // A normal exit with code 130 (128 plus the signal number, the shell convention) shows the
        // CLI caught the signal and shut down, rather than being killed by it.
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 130);
        err += cli.readAllStandardError();
        QVERIFY2(err.contains("kvn80-cli: przerwano"), err.constData());
        QCOMPARE(ReadFile(project), before);
    }

    void portProblems() {
        const QString project = Path(QStringLiteral("p.prc"));
        QCOMPARE(Cli({QStringLiteral("new"), project}).status, 0);
        // A path with no device behind it gives status 1, the port-failure kind.
        CliRun run = Cli({QStringLiteral("send"), project, QStringLiteral("--port"),
                          Path(QStringLiteral("no-such-port"))});
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains(
            QStringLiteral("Wystąpił bład podczas próby połączna z portem szeregowym.")));
        // Both of these invocations are refused with the status the argument refusals above use.
        run = Cli({QStringLiteral("read"), project, QStringLiteral("--port"),
                   QStringLiteral("/dev/null"), QStringLiteral("--what"),
                   QStringLiteral("passwords")});
        QCOMPARE(run.status, 64);
        run = Cli({QStringLiteral("send"), project, QStringLiteral("--port"),
                   QStringLiteral("COM1"), QStringLiteral("--what"), QStringLiteral("zones"),
                   QStringLiteral("--items"), QStringLiteral("0")});
        QCOMPARE(run.status, 64);
    }
};

// QTest's main with a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestEndToEnd)
#include "test_endtoend.moc"
