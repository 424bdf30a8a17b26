// Cause and effect from the project, and what a change asks to be tested again.

#include "baseline.h"
#include "causeeffect.h"
#include "changeimpact.h"
#include "fingerprint.h"
#include "journal.h"
#include "model.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "propagation.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <set>

namespace {

// Writes one integer field of the row with this key through EditRow; QVERIFY fails the running
// test if the edit is refused, but it only returns from this helper, so the caller goes on.
void Set(TableStore& store, int key, int field, qint32 value) {
    QVERIFY(EditRow(store, key, [&](TableStore& t) { t.SetInteger(field, value); }));
}

// Same as Set for a text field. The bytes are handed to SetText as given.
void SetText(TableStore& store, int key, int field, const QByteArray& value) {
    QVERIFY(EditRow(store, key, [&](TableStore& t) { t.SetText(field, value); }));
}

// Two separate edits. The value passed as loops is what w_systemie holds, so 0 keeps the address
// out of the system, as address 12 shows, and any other value puts it in.
void PutAddress(Project& p, int address, int zone, int loops) {
    Set(p.Tabela, address, Tabela::nr_str, zone);
    Set(p.Tabela, address, Tabela::w_systemie, loops);
}

// Zone 3: addresses 10 and 11 in the system, 12 out of it. Zone 4: address 20. Address 30
// in the system in no zone. Device 01 follows zone 3, device 02 address 20, device 03 is
// out of the system (following zone 4), device 04 switches on at any stage 2 alarm.
void MakeSite(Project& p) {
    PutAddress(p, 10, 3, 1);
    PutAddress(p, 11, 3, 2);
    // Address 12 sits in zone 3 but out of the system, so the tests below expect it among neither
    // zone 3's addresses nor the unaffected count.
    PutAddress(p, 12, 3, 0);
    PutAddress(p, 20, 4, 3);
    // Address 30 is in the system but in no zone; only a device naming it directly can be driven
    // by it.
    PutAddress(p, 30, NO_ZONE, 1);
    // Each device takes three edits, and its element goes into slot 1 (el_zal_1).
    auto device = [&](int n, int inSystem, int condition, int element) {
        Set(p.MUW, n, MUW::w_systemie, inSystem);
        Set(p.MUW, n, MUW::zalaczanie, condition);
        Set(p.MUW, n, MUW::el_zal_1, element);
    };
    // 199 plus a zone number is a zone element and 1000 plus an address is an address element, as
    // the codes "STR: 03" and "ADR: 020" checked below bear out.
    device(1, 1, 3, 199 + 3);
    device(2, 1, 3, 1000 + 20);
    device(3, 0, 3, 199 + 4);
    // Element 0 leaves slot 1 empty. With condition 2 ("alarm 2-go stopnia") the device follows no
    // element, and the tests expect it to have none.
    device(4, 1, 2, 0);
    // Fills the derived zone columns of the address table from the zones table. The baseline test
    // checks Tabela::nazwa_strefy against the zone's name, so edits made without this call would
    // leave them stale.
    PropagateZoneInfo(p);
}

// Prints each affected item as "kind number" in the tests' expected form. Devices are printed with
// UwLabel ("UW 01"), settings with their title ("TSA") and the rest with a bare number.
QStringList Listed(const ChangeImpact& impact) {
    QStringList list;
    for (const RetestItem& i : impact.affected) {
        // The word is indexed by the enum's value, so this array's order must follow
        // RetestItem::Kind's.
        const char* kind[] = {"ustawienie", "adres", "strefa", "CP", "UW"};
        list << QStringLiteral("%1 %2").arg(QString::fromLatin1(kind[int(i.kind)]),
                                            i.kind == RetestItem::Kind::Device ? UwLabel(i.number)
                                            : i.kind == RetestItem::Kind::Setting
                                                ? i.title
                                                : QString::number(i.number));
    }
    return list;
}

} // namespace

// initTestCase writes the shared baseline sources once into sources_, which lives as long as the
// test object; baselineFromEachSource loads them, and handed_ and renamed_ are kept to check
// fingerprints and names.
class TestChangeImpact : public QObject {
    Q_OBJECT

    // Baselines to load: "handed.prc"; the journal of "site.prc" with that project saved
    // (entry 1), then with zone 3 renamed (entry 2), and the hand-over mark naming entry 1,
    // which keeps no project file itself (entry 3).
    QTemporaryDir sources_;
    std::unique_ptr<Project> handed_;
    std::unique_ptr<Project> renamed_;

  private slots:
    // The journal entries are added in this order so that they get numbers 1, 2 and 3, which the
    // data rows of baselineFromEachSource name.
    void initTestCase() {
        // The project handed over: zone 3 driving device 01; then zone 3 renamed.
        handed_ = std::make_unique<Project>();
        Project& handed = *handed_;
        MakeSite(handed);
        handed.ProjectFileName = sources_.filePath(QStringLiteral("handed.prc"));
        // handed.prc is written to disk; its modification time is the time expected for the plain
        // file baseline.
        QVERIFY(SaveProject(handed).ok);
        // The same bytes become journal entry 1, so entry 1 and the hand-over mark must load to
        // the same configuration as handed.prc.
        const QByteArray handedBytes = FormatProjectFile(handed);
        renamed_ = std::make_unique<Project>();
        Project& renamed = *renamed_;
        MakeSite(renamed);
        SetText(renamed.Strefy, 3, Strefy::nazwa_strefy, "PARTER");
        Journal journal;
        // Attach and Add report success with a false result, hence the negation. site.prc itself
        // is never written: only its journal exists.
        QVERIFY(!journal.Attach(Journal::PathFor(sources_.filePath(QStringLiteral("site.prc")))));
        JournalEntry save;
        // Times are stored in UTC; the loaded baseline gives them back in local time.
        save.time = QDateTime(QDate(2026, 11, 2), QTime(9, 15), Qt::UTC);
        QVERIFY(!journal.Add(save, handedBytes));
        save.time = QDateTime(QDate(2026, 12, 1), QTime(14, 0), Qt::UTC);
        QVERIFY(!journal.Add(save, FormatProjectFile(renamed)));
        // marks = 1 makes this mark name entry 1 as the hand-over state. Its own payload is not a
        // project, so loading "@3" must fail.
        JournalEntry mark;
        mark.event = JournalEvent::HandOver;
        mark.marks = 1;
        QVERIFY(!journal.Add(mark, "#ver:1.7\r\nnot a project"));
    }

    void causeAndEffectOfTheDevicesInTheSystem() {
        Project p;
        MakeSite(p);
        // Slot 3 takes address 30, which is in the system though in no zone, so that element is
        // live.
        Set(p.MUW, 1, MUW::el_zal_3, 1000 + 30);
        const std::vector<DeviceEffect> devices = CauseAndEffect(p);
        // Devices come in number order, and 03 is left out because w_systemie is 0.
        QCOMPARE(devices.size(), size_t(3)); // 01, 02, 04; 03 is out of the system
        const DeviceEffect& d1 = devices[0];
        QCOMPARE(d1.label, QStringLiteral("01"));
        QVERIFY(d1.FollowsElements());
        QCOMPARE(d1.elements.size(), size_t(2));
        QCOMPARE(d1.elements[0].slot, 1);
        QCOMPARE(d1.elements[0].Code(), QStringLiteral("STR: 03"));
        QCOMPARE(d1.elements[0].name, QByteArray("STREFA NR 03"));
        // A zone element lists only its zone's addresses in the system.
        QCOMPARE(d1.elements[0].addresses, (std::vector<int>{10, 11})); // 12 is out
        QCOMPARE(d1.elements[1].slot, 3);
        QCOMPARE(d1.elements[1].Code(), QStringLiteral("ADR: 030"));
        QVERIFY(d1.elements[1].live);
        QVERIFY(d1.DrivenByZone(3));
        QVERIFY(d1.DrivenByAddress(11));
        QVERIFY(!d1.DrivenByAddress(12));
        QVERIFY(!d1.DrivenByZone(4));
        QCOMPARE(devices[1].elements[0].Code(), QStringLiteral("ADR: 020"));
        QCOMPARE(devices[2].label, QStringLiteral("04"));
        QVERIFY(devices[2].elements.empty());
        QVERIFY(!devices[2].FollowsElements());
        // A zone element whose zone holds no address in the system drives nothing.
        Set(p.MUW, 2, MUW::el_zal_2, 199 + 9);
        QVERIFY(!CauseAndEffect(p)[1].elements[1].live);
    }

    void conditionsInCorrectPolish() {
        QCOMPARE(SwitchOnText(2), QStringLiteral("alarm 2-go stopnia"));
        QCOMPARE(SwitchOnText(3), QStringLiteral("elementy w alarmie 2-go stopnia"));
        QCOMPARE(SwitchOffText(1), QStringLiteral("koniec warunku załączenia"));
    }

    // Rows: the zones and addresses the devices in the system name; a zone element drives
    // through every address in the system in it; an address named itself is marked so.
    void matrixOfTheDevicesInTheSystem() {
        Project p;
        MakeSite(p);
        // Address 11 is named directly although zone 3 already drives it, so its mark is X, not
        // (X).
        Set(p.MUW, 1, MUW::el_zal_2, 1000 + 11); // in zone 3, which 01 follows too
        Set(p.MUW, 1, MUW::el_zal_4, 1000 + 12); // out of the system
        Set(p.MUW, 2, MUW::el_zal_2, 1000 + 10); // in zone 3
        Set(p.MUW, 4, MUW::el_zal_3, 199 + 9);   // a zone without addresses
        SetText(p.Strefy, 3, Strefy::nazwa_strefy, "PARTER");
        // The delay is typed as hours, minutes and seconds; the column head shows "02:10", and a
        // device with no delay shows "00:00".
        QVERIFY(EditRow(p.MUW, 2, [](TableStore& t) { t.SetText(MUW::czas_t_d, "00:02:10"); }));
        const CauseEffectMatrix m = BuildCauseEffectMatrix(p);
        QStringList heads;
        for (const MatrixColumn& c : m.columns) {
            heads << c.Head() + QStringLiteral(" / ") + c.switchOn + QStringLiteral(" / ") +
                         c.switchOff + QStringLiteral(" / ") + c.delay;
        }
        QCOMPARE(heads,
                 (QStringList{
                     "UW 01 URZ WY NR 01 / elementy w alarmie 2-go stopnia / zasilanie / 00:00",
                     "UW 02 URZ WY NR 02 / elementy w alarmie 2-go stopnia / zasilanie / 02:10",
                     "UW 04 URZ WY NR 04 / alarm 2-go stopnia / zasilanie / 00:00",
                 }));
        QStringList grid;
        // At takes the row and then the column. DriveMark gives "X" for an element named itself,
        // "(X)" for one driven only through a zone (address 10 under UW 01) and an empty string
        // for no link.
        for (int r = 0; r < int(m.rows.size()); ++r) {
            QStringList cells{m.rows[size_t(r)].Head()};
            for (int c = 0; c < int(m.columns.size()); ++c) {
                cells << DriveMark(m.At(r, c).drive);
            }
            grid << cells.join(QLatin1Char('|'));
        }
        // Zones come first, then addresses by number. Address 30 has no row because no device here
        // names it. Zone 9 is marked under UW 04 even though it drives nothing.
        QCOMPARE(grid, (QStringList{
                           "STR: 03 PARTER|X||",
                           "STR: 09 STREFA NR 09|||X",
                           "ADR: 010 ADRES NR 010|(X)|X|",
                           "ADR: 011 ADRES NR 011|X||",
                           "ADR: 012 ADRES NR 012|X||",
                           "ADR: 020 ADRES NR 020||X|",
                       }));
        QCOMPARE(m.rows[0].Hint(), QStringLiteral("STR: 03 PARTER: adresy w systemie 10–11 (2)"));
        QCOMPARE(m.rows[1].Hint(),
                 QStringLiteral("STR: 09 STREFA NR 09: brak adresów w systemie, strefa nic nie "
                                "steruje"));
        QCOMPARE(m.rows[2].Hint(), QStringLiteral("ADR: 010 ADRES NR 010: strefa 03 PARTER"));
        QCOMPARE(m.rows[4].Hint(), QStringLiteral("ADR: 012 ADRES NR 012: strefa 03 PARTER, poza "
                                                  "systemem, nic nie steruje"));
        QCOMPARE(m.LinkText(2, 0),
                 QStringLiteral("ADR: 010 ADRES NR 010 steruje UW 01 URZ WY NR 01 przez strefę "
                                "STR: 03 (El z-w UW 1); załączanie: elementy w alarmie 2-go "
                                "stopnia; wyłączanie: zasilanie; T_D 00:00"));
        // Only the start is compared, since the rest repeats the condition wording checked on the
        // row above.
        QCOMPARE(m.LinkText(3, 0).left(52),
                 QStringLiteral("ADR: 011 ADRES NR 011 steruje UW 01 URZ WY NR 01 (El"));
        QVERIFY(m.LinkText(4, 0).contains(QStringLiteral("ale adres jest poza systemem")));
        // A cell with no link still has a text, saying the row does not drive the device.
        QCOMPARE(m.LinkText(5, 0),
                 QStringLiteral("ADR: 020 ADRES NR 020 nie steruje UW 01 URZ WY NR 01"));

        // No device in the system: an empty matrix.
        Project none;
        // A default Project has no device in the system.
        const CauseEffectMatrix empty = BuildCauseEffectMatrix(none);
        QVERIFY(empty.columns.empty() && empty.rows.empty() && empty.links.empty());
    }

    // Each row is a change made to one of two equal sites, the items the change asks to retest in
    // Listed's order, and one reason that must be among those given.
    void retestList_data() {
        QTest::addColumn<std::function<void(Project&)>>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("reason");
        using Change = std::function<void(Project&)>;
        // Renaming zone 3 lists its addresses in the system (10 and 11, not 12), the zone and
        // device 01. UW 04, which switches on at any stage 2 alarm, is listed with every change of
        // a zone or of an address in the system.
        QTest::newRow("zone renamed")
            << Change([](Project& p) { SetText(p.Strefy, 3, Strefy::nazwa_strefy, "PARTER"); })
            << QStringList{"adres 10", "adres 11", "strefa 3", "UW 01", "UW 04"}
            << "strefa 3: zmieniona nazwa";
        QTest::newRow("zone type changed")
            << Change([](Project& p) { Set(p.Strefy, 3, Strefy::typ_str, 1); })
            << QStringList{"adres 10", "adres 11", "strefa 3", "UW 01", "UW 04"}
            << "strefa 3: zmieniony typ";
        // Two changes of one zone: one sentence about it.
        QTest::newRow("zone renamed and retyped") << Change([](Project& p) {
            SetText(p.Strefy, 3, Strefy::nazwa_strefy, "PARTER");
            Set(p.Strefy, 3, Strefy::typ_str, 1);
        }) << QStringList{"adres 10", "adres 11", "strefa 3", "UW 01", "UW 04"}
                                                  << "strefa 3: zmieniona nazwa, zmieniony typ";
        // Moving 10 into zone 4 changes both zones, so both their addresses and devices 01 and 02
        // are listed; only the reason given for zone 4 is checked.
        QTest::newRow("address moved between zones")
            << Change([](Project& p) { Set(p.Tabela, 10, Tabela::nr_str, 4); })
            << QStringList{"adres 10", "adres 11", "adres 20", "strefa 3",
                           "strefa 4", "UW 01",    "UW 02",    "UW 04"}
            << "strefa 4: zmieniony skład";
        QTest::newRow("address out of the system")
            << Change([](Project& p) { Set(p.Tabela, 11, Tabela::w_systemie, 0); })
            << QStringList{"adres 10", "adres 11", "strefa 3", "UW 01", "UW 04"}
            << "adres 11: zmieniona obecność w systemie (pętle)";
        // Address 12 is out of the system and named by no device, so it alone is listed.
        QTest::newRow("address outside the system renamed")
            << Change([](Project& p) { SetText(p.Tabela, 12, Tabela::nazwa_adr, "X"); })
            << QStringList{"adres 12"} << "adres 12: zmieniona nazwa";
        QTest::newRow("device element changed")
            << Change([](Project& p) { Set(p.MUW, 2, MUW::el_zal_1, 199 + 5); })
            << QStringList{"UW 02"} << "UW 02: zmienione elementy załączające";
        QTest::newRow("device delay changed") << Change([](Project& p) {
            QVERIFY(EditRow(p.MUW, 1, [](TableStore& t) { t.SetText(MUW::czas_t_d, "00:00:30"); }));
        }) << QStringList{"UW 01"} << "UW 01: zmienione opóźnienie T_D";
        QTest::newRow("limit changed") << Change([](Project& p) { p.globals.TSA = QTime(0, 3, 0); })
                                       << QStringList{"ustawienie TSA"} << "TSA: zmieniona wartość";
        QTest::newRow("subordinate panel")
            << Change([](Project& p) { Set(p.CP, 2, CP::w_systemie, 1); }) << QStringList{"CP 2"}
            << "centrala podrzędna 2: zmieniona obecność w systemie";
        // An empty reason skips the reason check below.
        QTest::newRow("nothing changed") << Change([](Project&) {}) << QStringList{} << "";
    }

    void retestList() {
        QFETCH(std::function<void(Project&)>, change);
        QFETCH(QStringList, expected);
        QFETCH(QString, reason);
        Project baseline;
        MakeSite(baseline);
        Project project;
        MakeSite(project);
        // The change is applied to the second project only, and the derived columns are refreshed
        // afterwards, as an edit in the program would leave them; 7 is the seed of the sample.
        change(project);
        PropagateZoneInfo(project);
        const ChangeImpact impact = ImpactOfChange(baseline, project, 7);
        QCOMPARE(Listed(impact), expected);
        if (!reason.isEmpty()) {
            QStringList reasons;
            for (const RetestItem& i : impact.affected) {
                reasons << i.reasons;
            }
            QVERIFY2(reasons.contains(reason), qPrintable(reasons.join(QStringLiteral(" | "))));
        }
        // What nothing affects is sampled: the addresses in the system not listed.
        int inSystemListed = 0;
        for (const RetestItem& i : impact.affected) {
            inSystemListed += i.kind == RetestItem::Kind::Address && i.number != 12;
        }
        QCOMPARE(impact.unaffected, 4 - inSystemListed);
        QCOMPARE(int(impact.sample.size()), SampleSize(impact.unaffected));
        // A sampled address is never one already listed for retest.
        for (const RetestItem& s : impact.sample) {
            QVERIFY(!expected.contains(QStringLiteral("adres %1").arg(s.number)));
        }
    }

    // Any nonzero count samples at least one; 11 already gives two, and both 499 and 500 give 50.
    void sampleSize_data() {
        QTest::addColumn<int>("unaffected");
        QTest::addColumn<int>("size");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("9") << 9 << 1;
        QTest::newRow("10") << 10 << 1;
        QTest::newRow("11") << 11 << 2;
        QTest::newRow("499") << 499 << 50;
        QTest::newRow("500") << 500 << 50;
    }

    void sampleSize() {
        QFETCH(int, unaffected);
        QFETCH(int, size);
        QCOMPARE(SampleSize(unaffected), size);
        // Drawn from a project of that many addresses in the system, a limit changed.
        Project baseline;
        {
            EditHooksGuard quiet(baseline);
            // Addresses 0 to unaffected−1 are spread over zones 1 to 50: for example, address 57
            // goes to zone 1 + 57 % 50 = 8.
            for (int a = 0; a < unaffected; ++a) {
                PutAddress(baseline, a, 1 + a % 50, 1);
            }
        }
        PropagateZoneInfo(baseline);
        Project project;
        {
            EditHooksGuard quiet(project);
            for (int a = 0; a < unaffected; ++a) {
                PutAddress(project, a, 1 + a % 50, 1);
            }
        }
        // Only the TAR setting differs, so no address is affected and every address in the system
        // counts as unaffected.
        project.globals.TAR = QTime(0, 1, 0);
        const ChangeImpact impact = ImpactOfChange(baseline, project, 12345);
        QCOMPARE(impact.unaffected, unaffected);
        QCOMPARE(int(impact.sample.size()), size);
        // Equal sizes of the set and the sample mean no address is drawn twice.
        std::set<int> distinct;
        for (const RetestItem& s : impact.sample) {
            distinct.insert(s.number);
            QVERIFY(s.number >= 0 && s.number < unaffected);
        }
        QCOMPARE(int(distinct.size()), size);
    }

    // The baseline of a change: a project file, a journal entry or the hand-over mark, each
    // loaded into a project of its own with its time and fingerprint; or why it cannot be.
    void baselineFromEachSource_data() {
        QTest::addColumn<QString>("name");
        // An empty description goes with a failing row, where only the problem text is checked.
        QTest::addColumn<QString>("description"); // the file's name stands for %1
        QTest::addColumn<QString>("problem");     // empty: loaded
        QTest::newRow("file") << "handed.prc"
                              << "%1/handed.prc"
                              << "";
        QTest::newRow("journal entry") << "site.prc@2"
                                       << "%1/site.prc, wpis 2 dziennika (Zapis)"
                                       << "";
        QTest::newRow("hand-over mark") << "site.prc@odbior"
                                        << "%1/site.prc, stan odbioru z dziennika (wpis 1)"
                                        << "";
        QTest::newRow("no such file") << "missing.prc"
                                      << ""
                                      << "Brak pliku lub katalogu";
        QTest::newRow("no such entry") << "site.prc@9"
                                       << ""
                                       << "brak wpisu nr 9";
        // handed.prc was saved without a journal, so asking for its hand-over state must fail.
        QTest::newRow("no journal") << "handed.prc@odbior"
                                    << ""
                                    << "handed.dziennik";
        // Entry 3 is the hand-over mark, whose payload is not a project file.
        QTest::newRow("entry kept no project file") << "site.prc@3"
                                                    << ""
                                                    << "wpis 3 dziennika";
    }
    void baselineFromEachSource() {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, problem);
        const QTemporaryDir& dir = sources_;
        const Project& handed = *handed_;
        const Project& renamed = *renamed_;
        QString why;
        // The name, possibly carrying "@entry" or "@odbior", is parsed into a source and then
        // loaded; on failure the result is empty and why holds the message.
        const std::optional<Baseline> b =
            LoadBaseline(ParseProjectSource(dir.filePath(name)), &why);
        if (!problem.isEmpty()) {
            QVERIFY(!b);
            QVERIFY2(why.contains(problem), qPrintable(why));
            return;
        }
        QVERIFY2(b, qPrintable(why));
        // The description uses the platform's separators, so the expected text is converted the
        // same way.
        QCOMPARE(b->description, QDir::toNativeSeparators(description.arg(dir.path())));
        // Only entry 2 holds the renamed zone. The mark names entry 1, so it loads as handed.prc
        // does.
        const bool second = name.endsWith(QLatin1String("@2"));
        QCOMPARE(b->fingerprint, ConfigurationFingerprint(second ? renamed : handed));
        QCOMPARE(FieldOf(b->project->Strefy, 3, Strefy::nazwa_strefy),
                 second ? QByteArray("PARTER") : QByteArray("STREFA NR 03"));
        // The derived columns stand as after a load: the impact sees zone 3's addresses.
        QCOMPARE(FieldOf(b->project->Tabela, 10, Tabela::nazwa_strefy),
                 FieldOf(b->project->Strefy, 3, Strefy::nazwa_strefy));
        if (name.contains(QLatin1Char('@'))) {
            QCOMPARE(b->time, (second ? QDateTime(QDate(2026, 12, 1), QTime(14, 0), Qt::UTC)
                                      : QDateTime(QDate(2026, 11, 2), QTime(9, 15), Qt::UTC))
                                  .toLocalTime());
        } else {
            // A plain file baseline takes the file's modification time.
            QCOMPARE(b->time, QFileInfo(handed.ProjectFileName).lastModified());
        }
    }

    // The same seed draws the same list, on any computer and in any later version: the
    // record prints the seed so that the sample can be drawn again.
    void sampleRepeatsWithItsSeed() {
        std::vector<int> candidates;
        for (int a = 0; a < 500; ++a) {
            candidates.push_back(a);
        }
        const std::vector<int> first = DrawSample(candidates, 10, 2026);
        QCOMPARE(DrawSample(candidates, 10, 2026), first);
        QVERIFY(DrawSample(candidates, 10, 2027) != first);
        // The pinned list fixes the drawing itself, so a recorded seed keeps drawing the same
        // sample.
        QCOMPARE(first, (std::vector<int>{67, 93, 203, 305, 369, 379, 382, 404, 481, 491}));
        // Asking for more items than there are candidates gives all 500 of them.
        QCOMPARE(DrawSample(candidates, 600, 1).size(), size_t(500));
        QVERIFY(DrawSample({}, 5, 1).empty());
    }
};

// The tests create no widgets, so a GUI-less application runs them.
QTEST_GUILESS_MAIN(TestChangeImpact)
#include "test_changeimpact.moc"
