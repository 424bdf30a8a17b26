// kvn80-cli check, and the send that a plan with errors does not get past without
// --force (against kvn80-sim over a pseudo-terminal where it goes through).

#include "model.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "session.h"
#include "simprocess.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

void Name(TableStore& store, int key, int field, const QByteArray& name) {
    QVERIFY(EditRow(store, key, [&](TableStore& t) { t.SetText(field, name); }));
}

// A plan with one error (address 7 watched in no zone), one warning (device 03 in the
// system that never switches on) and two notes (address 9 and its zone 1 keep their
// default names); the passwords are the site's own.
void PlanWithFindings(Project& p) {
    // With the three level passwords set, this plan's check reports exactly the four findings
    // named above, which is the count checkListsTheFindingsMostSevereFirst relies on.
    p.globals.passwordLevel1 = "47";
    p.globals.passwordLevel2 = "815";
    p.globals.passwordLevel3 = "2903";
    // Address 7 goes into the system with no zone number set, which is the error; "PIWNICA" is the
    // name its sentence then quotes.
    QVERIFY(EditRow(p.Tabela, 7, [](TableStore& t) {
        t.SetText(Tabela::w_systemie, "1");
        t.SetText(Tabela::nazwa_adr, "PIWNICA");
    }));
    // Address 9 is placed in zone 1 but neither is named, which gives the two notes about default
    // names.
    QVERIFY(EditRow(p.Tabela, 9, [](TableStore& t) {
        t.SetText(Tabela::w_systemie, "2");
        t.SetInteger(Tabela::nr_str, 1);
    }));
    // Device 03 is in the system and named, but no switching is set, which gives the UW-NIGDY
    // warning.
    QVERIFY(EditRow(p.MUW, 3, [](TableStore& t) {
        t.SetText(MUW::w_systemie, "1");
        t.SetText(MUW::nazwa_uw, "REZERWA");
    }));
}

// The same plan mended: address 7 in zone 1, the names given, device 03 out of the system.
void Mended(Project& p) {
    // Mended builds on PlanWithFindings, so it shares the passwords and the rows, and then undoes
    // each finding's cause in turn.
    PlanWithFindings(p);
    // Address 7 joins zone 1, the zone address 9 already belongs to, so the error is gone.
    QVERIFY(EditRow(p.Tabela, 7, [](TableStore& t) { t.SetInteger(Tabela::nr_str, 1); }));
    Name(p.Tabela, 9, Tabela::nazwa_adr, "KOTLOWNIA");
    Name(p.Strefy, 1, Strefy::nazwa_strefy, "PIWNICE");
    QVERIFY(EditRow(p.MUW, 3, [](TableStore& t) { t.SetText(MUW::w_systemie, "0"); }));
}

} // namespace

// Each test saves plans into dir_, runs the command line through Cli as a separate process, and
// compares its exit status with what it wrote to standard output and standard error.
class TestCheckCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // The plan is applied to the project of a fresh Session and saved under dir_; the path is
    // returned, or an empty string when saving fails.
    QString Save(const QString& name, const std::function<void(Project&)>& plan) {
        Session s;
        plan(s.project);
        s.project.ProjectFileName = Path(name);
        return SaveProject(s.project).ok ? s.project.ProjectFileName : QString();
    }

  private slots:
    // Status 6 marks a check that found errors; the findings come most severe first, each as a
    // heading line followed by an indented sentence.
    void checkListsTheFindingsMostSevereFirst() {
        const QString plan = Save(QStringLiteral("plan.prc"), PlanWithFindings);
        QVERIFY(!plan.isEmpty());
        CliRun run = Cli({QStringLiteral("check"), plan});
        QCOMPARE(run.status, 6);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4 * 2 + 1);
        QCOMPARE(lines[0], QStringLiteral("błąd  ADR-BEZ-STREFY  Adresy 7"));
        QVERIFY(lines[1].startsWith(QStringLiteral("    Adres 7 „PIWNICA” jest w systemie (LA)")));
        QCOMPARE(lines[2], QStringLiteral("ostrzeżenie  UW-NIGDY  Urządzenia wykonawcze 03"));
        QCOMPARE(lines[4], QStringLiteral("uwaga  NAZWA-DOMYSLNA  Adresy 9"));
        QCOMPARE(lines[6], QStringLiteral("uwaga  NAZWA-DOMYSLNA  Strefy 1"));
        QCOMPARE(lines[8], QStringLiteral("Sprawdzenie projektu: 1 błąd, 1 ostrzeżenie, 2 uwagi"));

        // CSV: one line per item, the count on standard error.
        run = Cli({QStringLiteral("check"), plan, QStringLiteral("--csv")});
        QCOMPARE(run.status, 6);
        // CSV rows end in CRLF: one header row plus one row per finding gives 1 + 4 = 5.
        const QStringList rows = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0], QStringLiteral("Waga;Kod;Tabela;Pozycja;Opis"));
        // The sentences hold semicolons: quoted.
        QVERIFY(rows[1].startsWith(QStringLiteral("błąd;ADR-BEZ-STREFY;Adresy;7;\"Adres 7 ")));
        QVERIFY(rows[2].startsWith(
            QStringLiteral("ostrzeżenie;UW-NIGDY;Urządzenia wykonawcze;03;\"UW 03 „REZERWA”")));
        // In CSV mode the summary goes to standard error, so standard output holds only the rows.
        QCOMPARE(run.err, QStringLiteral("Sprawdzenie projektu: 1 błąd, 1 ostrzeżenie, 2 uwagi\n"));

        // With every finding mended, the status is 0 and the output is the summary alone, with
        // zero counts.
        const QString mended = Save(QStringLiteral("mended.prc"), Mended);
        run = Cli({QStringLiteral("check"), mended});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("Sprawdzenie projektu: 0 błędów, 0 ostrzeżeń, 0 uwag\n"));
    }

    // A single finding that names two items, device 02 and zone 5, gives one CSV row per item: the
    // header plus 2 rows makes 3.
    void checkOfTwoItemsGivesALineForEach() {
        const QString plan = Save(QStringLiteral("element.prc"), [](Project& p) {
            Mended(p);
            QVERIFY(EditRow(p.MUW, 2, [](TableStore& t) {
                t.SetText(MUW::w_systemie, "1");
                t.SetText(MUW::nazwa_uw, "KLAPY");
                t.SetText(MUW::zalaczanie, "3");
                t.SetText(MUW::el_zal_2, "204"); // zone 5, which has no address
            }));
        });
        const CliRun run = Cli({QStringLiteral("check"), plan, QStringLiteral("--csv")});
        QCOMPARE(run.status, 6);
        const QStringList rows = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[1].startsWith(
            QStringLiteral("błąd;UW-ELEMENT-STREFA-PUSTA;Urządzenia wykonawcze;02;")));
        QVERIFY(rows[2].startsWith(QStringLiteral("błąd;UW-ELEMENT-STREFA-PUSTA;Strefy;5;")));
        // section(';', 4) takes the fifth field to the end of the row, so both rows must carry the
        // same sentence.
        QCOMPARE(rows[1].section(QLatin1Char(';'), 4), rows[2].section(QLatin1Char(';'), 4));
    }

    // A missing path argument gives 64, a path to no file gives 74, and a file that loads as no
    // project gives 4.
    void checkKeepsTheOtherExitStatuses() {
        QCOMPARE(Cli({QStringLiteral("check")}).status, 64);
        QCOMPARE(Cli({QStringLiteral("check"), Path(QStringLiteral("none.prc"))}).status, 74);
        WriteFile(Path(QStringLiteral("bad.prc")), "ver:1.7\r\n");
        QCOMPARE(Cli({QStringLiteral("check"), Path(QStringLiteral("bad.prc"))}).status, 4);
    }

    // A send is refused, before the port is opened, when what it carries has errors: the
    // port here is no device, so a send that goes on ends with status 1.
    void sendRefusesErrorsInWhatItCarries_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("told"); // on standard error
        // The whole plan carries the error, so the send is refused with 6; with --force it goes on
        // to a port that is no device, and ends with 1.
        QTest::newRow("all") << QStringList{} << 6
                             << "kvn80-cli: nic nie wysłano; popraw błędy albo wyślij z --force";
        QTest::newRow("all, forced")
            << QStringList{"--force"} << 1 << "kvn80-cli: wysyłam mimo błędów (--force)";
        // Limiting --items to 7 keeps the error in what is sent; item 8 carries none, and its
        // empty expected text matches any standard error.
        QTest::newRow("the address") << QStringList{"--what", "addresses", "--items", "7"} << 6
                                     << "błąd  ADR-BEZ-STREFY  Adresy 7";
        QTest::newRow("another address")
            << QStringList{"--what", "addresses", "--items", "8"} << 1 << "";
        // A warning is printed but does not stop the send.
        QTest::newRow("devices: a warning, printed")
            << QStringList{"--what", "devices"} << 1
            << "ostrzeżenie  UW-NIGDY  Urządzenia wykonawcze 03";
        QTest::newRow("the clock") << QStringList{"--what", "clock"} << 1 << "";
    }
    // The port path names a file in dir_ that is never created, so status 1 shows the send got
    // past the check.
    void sendRefusesErrorsInWhatItCarries() {
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, told);
        const QString plan = Save(QStringLiteral("send.prc"), PlanWithFindings);
        const CliRun run = Cli(QStringList{QStringLiteral("send"), plan, QStringLiteral("--port"),
                                           Path(QStringLiteral("no-port"))} +
                               options);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(told), qPrintable(run.err));
        // The error code reaches standard error exactly when the send was refused or forced.
        QCOMPARE(run.err.contains(QStringLiteral("ADR-BEZ-STREFY")),
                 status == 6 || options.contains(QStringLiteral("--force")));
    }

    void sendOfChangesRefusesErrorsInThem() {
        const QString panel = Save(QStringLiteral("panel.prc"), Mended);
        const QString plan = Save(QStringLiteral("changed.prc"), PlanWithFindings);
        // The send carries only what differs from panel.prc, the mended plan, and address 7's
        // missing zone is among those differences.
        const QStringList send{QStringLiteral("send"),    plan,
                               QStringLiteral("--port"),  Path(QStringLiteral("no-port")),
                               QStringLiteral("--what"),  QStringLiteral("changed"),
                               QStringLiteral("--since"), panel};
        CliRun run = Cli(send);
        QCOMPARE(run.status, 6);
        QVERIFY(run.err.contains(QStringLiteral("błąd  ADR-BEZ-STREFY  Adresy 7")));
        run = Cli(send + QStringList{QStringLiteral("--force")});
        QCOMPARE(run.status, 1);
    }

    // Forced, the plan reaches the panel as it is.
    void forcedSendReachesThePanel() {
        const QString plan = Save(QStringLiteral("forced.prc"), PlanWithFindings);
        const QString held = Path(QStringLiteral("held.prc"));
        // The simulator saves the plan it holds to held, so held is absent until a send has
        // actually reached it.
        SimProcess sim({QStringLiteral("--save"), held});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        const QStringList send{QStringLiteral("send"),    plan,
                               QStringLiteral("--port"),  sim.PortPath(),
                               QStringLiteral("--what"),  QStringLiteral("addresses"),
                               QStringLiteral("--items"), QStringLiteral("7")};
        QCOMPARE(Cli(send).status, 6);
        // The refused send left no file behind, which shows it stopped before any data reached the
        // simulator.
        QVERIFY(!QFile::exists(held));
        const CliRun run = Cli(send + QStringList{QStringLiteral("--force")});
        QCOMPARE(run.status, 0);
        Session panel;
        panel.project.ProjectFileName = held;
        QCOMPARE(LoadProject(panel).status, LoadStatus::Loaded);
        // The name is compared trimmed, so only its text counts and not any padding around it.
        QCOMPARE(FieldOf(panel.project.Tabela, 7, Tabela::nazwa_adr).trimmed(),
                 QByteArray("PIWNICA"));
        QCOMPARE(FieldOf(panel.project.Tabela, 7, Tabela::w_systemie), QByteArray("1"));
    }
};

// No widgets are needed here, since the tests only start processes and read files.
QTEST_GUILESS_MAIN(TestCheckCli)
#include "test_checkcli.moc"
