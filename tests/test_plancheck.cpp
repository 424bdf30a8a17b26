// The check of a plan: one small project per rule with the findings it must give, a
// project that gives none, the marks of the cells and the findings within a send.

#include "codes.h"
#include "liveplancheck.h"
#include "model.h"
#include "plancheck.h"
#include "projecttesting.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Stores one integer field of row key through EditRow. A refused edit fails the test, but QVERIFY
// returns only from this helper, so callers carry on after it.
void Set(TableStore& store, int key, int field, qint32 value) {
    QVERIFY(EditRow(store, key, [&](TableStore& t) { t.SetInteger(field, value); }));
}

// The same for a text field.
void SetText(TableStore& store, int key, int field, const QByteArray& value) {
    QVERIFY(EditRow(store, key, [&](TableStore& t) { t.SetText(field, value); }));
}

// Type codes written into typ_adr: kDetector for a detector, and kRop for the call point used by
// the ROP rules.
constexpr int kDetector = 2; // "czujka z kasowaniem"
constexpr int kRop = 0;

// An address in a zone (or NO_ZONE) on loop LA (loops 0: outside the system).
void Address(Project& p, int key, int zone, const QByteArray& name, int loops = 1,
             int type = kDetector) {
    // All four fields are written in one edit; loops and type go in as decimal text, so loops 3 is
    // stored as "3".
    QVERIFY(EditRow(p.Tabela, key, [&](TableStore& t) {
        t.SetInteger(Tabela::nr_str, zone);
        t.SetText(Tabela::nazwa_adr, name);
        t.SetText(Tabela::w_systemie, QByteArray::number(loops));
        t.SetText(Tabela::typ_adr, QByteArray::number(type));
    }));
}

// Type 1 is the TYP2 kind, as the server room in Building shows.
void Zone(Project& p, int key, const QByteArray& name, int type = 0) {
    QVERIFY(EditRow(p.Strefy, key, [&](TableStore& t) {
        t.SetText(Strefy::nazwa_strefy, name);
        t.SetInteger(Strefy::typ_str, type);
    }));
}

// A device in the system with its switching condition and elements.
void Device(Project& p, int key, const QByteArray& name, int switchOn,
            std::vector<int> elements = {}) {
    // Every device made here is in the system. Elements fill el_zal_1 to el_zal_4 in order, so at
    // most four may be given, and slots not given keep what the row held.
    QVERIFY(EditRow(p.MUW, key, [&](TableStore& t) {
        t.SetText(MUW::nazwa_uw, name);
        t.SetText(MUW::w_systemie, "1");
        t.SetText(MUW::zalaczanie, QByteArray::number(switchOn));
        const int fields[] = {MUW::el_zal_1, MUW::el_zal_2, MUW::el_zal_3, MUW::el_zal_4};
        for (size_t i = 0; i < elements.size(); ++i) {
            t.SetText(fields[i], QByteArray::number(elements[i]));
        }
    }));
}

// Passwords of the site's own: the check of a new project finds only the default ones.
void OwnPasswords(Project& p) {
    p.globals.passwordLevel1 = "47";
    p.globals.passwordLevel2 = "815";
    p.globals.passwordLevel3 = "2903";
}

// A small building that is right in every way the check looks at: two zones (one TYP2 with
// two detectors), a call point, a sounder switched by the TYP2 zone and by an address, a
// fixed output taken into the system, a subordinate panel.
void Building(Project& p) {
    // Every rule case starts from this project, so each case's expected list holds only what its
    // own change adds.
    OwnPasswords(p);
    Zone(p, 1, "PARTER", 0);
    Zone(p, 2, "SERWEROWNIA", 1);
    Address(p, 0, 1, "HOL");
    Address(p, 1, 1, "ROP WEJSCIE", 3, kRop);
    Address(p, 10, 2, "SZAFA A", 2);
    Address(p, 11, 2, "SZAFA B", 2);
    // Condition 3 switches by elements: the case with device 2 and no elements gives
    // UW-BEZ-ELEMENTOW.
    Device(p, 1, "SYRENA", 3, {ZoneElementCode(2), AddressElementCode(1)});
    // Row key 5 appears in findings as item 11, as the fixed-output case expects, while keys 1 to
    // 3 appear as 01 to 03.
    Device(p, 5, "MONITORING", 2); // output 11: "alarm 2-go stopna", fixed
    Set(p.CP, 2, CP::w_systemie, 1);
}

// A finding as "severity code table:item table:item".
QString Line(const Finding& f) {
    // An error coded ADR-BEZ-STREFY about address 7 reads "błąd ADR-BEZ-STREFY Adresy:7"; a
    // device's place starts with its table's title, which holds spaces.
    QStringList parts{SeverityText(f.severity), f.code};
    for (const FindingPlace& place : f.places) {
        parts << PlaceTable(place) + QLatin1Char(':') + PlaceItem(place);
    }
    return parts.join(QLatin1Char(' '));
}

// The lines follow the order of check.findings, so every expected list must follow the checker's
// order.
QStringList Lines(const PlanCheck& check) {
    QStringList lines;
    for (const Finding& f : check.findings) {
        lines << Line(f);
    }
    return lines;
}

// A rule case: its row name, a change applied after Building, and the findings expected in order,
// empty when the change must give none.
struct RuleCase {
    const char* name;
    std::function<void(Project&)> plan; // on top of Building
    QStringList expected;
};

const QString kUw = QStringLiteral("Urządzenia wykonawcze");

// Built once and kept, so the _data function and the test function index the same vector.
const std::vector<RuleCase>& RuleCases() {
    static const std::vector<RuleCase> cases{
        {"address in the system in no zone",
         [](Project& p) { Address(p, 7, NO_ZONE, "PIWNICA", 3); },
         {"błąd ADR-BEZ-STREFY Adresy:7"}},
        {"address in a zone outside the system",
         [](Project& p) { Address(p, 12, 1, "KUCHNIA", 0); },
         {"ostrzeżenie ADR-POZA-SYSTEMEM Adresy:12"}},
        {"address outside both is no finding",
         [](Project& p) { Address(p, 12, NO_ZONE, "KUCHNIA", 0); },
         {}},
        {"TYP2 zone with one address in the system",
         [](Project& p) { Set(p.Tabela, 11, Tabela::w_systemie, 0); },
         {"błąd STREFA-TYP2-ZA-MALO Strefy:2", "ostrzeżenie ADR-POZA-SYSTEMEM Adresy:11"}},
        {"TYP2 zone with one address only",
         [](Project& p) {
             Zone(p, 3, "ARCHIWUM", 1);
             Address(p, 20, 3, "REGAL");
         },
         {"błąd STREFA-TYP2-ZA-MALO Strefy:3"}},
        {"TYP2 zone without addresses is no finding",
         [](Project& p) { Zone(p, 3, "ARCHIWUM", 1); },
         {}},
        {"call point in a TYP2 zone",
         [](Project& p) { Set(p.Tabela, 10, Tabela::typ_adr, kRop); },
         {"ostrzeżenie ROP-W-STREFIE-TYP2 Adresy:10 Strefy:2"}},
        {"device switched by elements without one",
         [](Project& p) { Device(p, 2, "KLAPY", 3); },
         {"błąd UW-BEZ-ELEMENTOW " + kUw + ":02"}},
        {"element: a zone without addresses, a zone with none in the system",
         [](Project& p) {
             // Zone 5 was never made, and zone 4 has only an address outside the system. Both
             // count as empty for an element and are reported in slot order, and the outside
             // address adds its own warning.
             Zone(p, 4, "STROPY", 0);
             Address(p, 30, 4, "STROP 1", 0);
             Device(p, 2, "KLAPY", 3, {ZoneElementCode(5), ZoneElementCode(4)});
         },
         {"błąd UW-ELEMENT-STREFA-PUSTA " + kUw + ":02 Strefy:5",
          "błąd UW-ELEMENT-STREFA-PUSTA " + kUw + ":02 Strefy:4",
          "ostrzeżenie ADR-POZA-SYSTEMEM Adresy:30"}},
        {"element: an address outside the system",
         [](Project& p) {
             // Zeros fill the first three slots so that address 17, absent from Building, lands in
             // the fourth.
             Device(p, 2, "KLAPY", 3, {0, 0, 0, AddressElementCode(17)});
         },
         {"błąd UW-ELEMENT-ADRES-POZA " + kUw + ":02 Adresy:17"}},
        {"device in the system that never switches on",
         [](Project& p) { Device(p, 3, "REZERWA", 0); },
         {"ostrzeżenie UW-NIGDY " + kUw + ":03"}},
        {"blocked address and zone in the system",
         [](Project& p) {
             // Zone 2 is also an element of device 1, so blocking it adds a warning about that
             // element.
             Set(p.Tabela, 0, Tabela::blok_adr, 1);
             Set(p.Strefy, 2, Strefy::blok_str, 1);
         },
         {"ostrzeżenie ADR-ZABLOKOWANY Adresy:0", "ostrzeżenie STREFA-ZABLOKOWANA Strefy:2",
          "ostrzeżenie UW-ELEMENT-ZABLOKOWANY " + kUw + ":01 Strefy:2"}},
        {"blocked items outside the system are no finding",
         [](Project& p) {
             // Address 40 is outside the system and zone 9 was never made, so blocking them gives
             // nothing.
             Address(p, 40, NO_ZONE, "ZAPAS", 0);
             Set(p.Tabela, 40, Tabela::blok_adr, 1);
             Set(p.Strefy, 9, Strefy::blok_str, 1);
         },
         {}},
        {"elements blocked: an address, a zone whose addresses all are",
         [](Project& p) {
             // Once both addresses of zone 2 are blocked, the zone counts as a blocked element of
             // device 1, as does address 1 itself.
             Set(p.Tabela, 1, Tabela::blok_adr, 1);
             Set(p.Tabela, 10, Tabela::blok_adr, 1);
             Set(p.Tabela, 11, Tabela::blok_adr, 1);
         },
         {"ostrzeżenie ADR-ZABLOKOWANY Adresy:1", "ostrzeżenie ADR-ZABLOKOWANY Adresy:10",
          "ostrzeżenie ADR-ZABLOKOWANY Adresy:11",
          "ostrzeżenie UW-ELEMENT-ZABLOKOWANY " + kUw + ":01 Strefy:2",
          "ostrzeżenie UW-ELEMENT-ZABLOKOWANY " + kUw + ":01 Adresy:1"}},
        {"elements of a fixed output, which switches on alarm 2",
         [](Project& p) { Device(p, 5, "MONITORING", 7, {ZoneElementCode(1)}); },
         {"uwaga UW-ELEMENTY-NIEUZYWANE " + kUw + ":11"}},
        {"the same element twice",
         [](Project& p) {
             // Zone 2 is repeated in the third slot.
             Device(p, 1, "SYRENA", 3,
                    {ZoneElementCode(2), AddressElementCode(1), ZoneElementCode(2)});
         },
         {"uwaga UW-ELEMENT-POWTORZONY " + kUw + ":01"}},
        {"names repeated in the system, a zone's and a device's",
         [](Project& p) {
             // Address 11 takes the name of address 10, zone 1 that of zone 2, and device 2 that
             // of device 1; each pair is reported once, lower item first.
             SetText(p.Tabela, 11, Tabela::nazwa_adr, "SZAFA A");
             Zone(p, 1, "SERWEROWNIA", 0);
             Device(p, 2, "SYRENA", 7);
             Address(p, 50, NO_ZONE, "HOL", 0); // outside the system: no repeat
         },
         {"ostrzeżenie NAZWA-POWTORZONA Adresy:10 Adresy:11",
          "ostrzeżenie NAZWA-POWTORZONA Strefy:1 Strefy:2",
          "ostrzeżenie NAZWA-POWTORZONA " + kUw + ":01 " + kUw + ":02"}},
        {"names blank and of another item",
         [](Project& p) {
             // An empty name and one of blanks only are both empty. "ADRES NR 008" on address 1
             // follows the default pattern of another address, so it counts as another item's
             // name, not as a default.
             SetText(p.Tabela, 0, Tabela::nazwa_adr, "");
             SetText(p.Strefy, 1, Strefy::nazwa_strefy, "   ");
             SetText(p.Tabela, 1, Tabela::nazwa_adr, "ADRES NR 008");
         },
         {"ostrzeżenie NAZWA-PUSTA Adresy:0", "ostrzeżenie NAZWA-PUSTA Strefy:1",
          "ostrzeżenie NAZWA-CUDZA Adresy:1"}},
        {"default names of items in the system",
         [](Project& p) {
             // Each name follows the default pattern of its own item: three digits for address 10,
             // two for zone 2, and output 11 for device row 5. The address 60 outside the system
             // gives nothing.
             SetText(p.Tabela, 10, Tabela::nazwa_adr, "ADRES NR 010");
             Zone(p, 2, "STREFA NR 02", 1);
             Device(p, 5, "URZ WY NR 11", 2);
             Address(p, 60, NO_ZONE, "ADRES NR 060", 0); // outside the system
         },
         {"uwaga NAZWA-DOMYSLNA Adresy:10", "uwaga NAZWA-DOMYSLNA Strefy:2",
          "uwaga NAZWA-DOMYSLNA " + kUw + ":11"}},
        {"passwords of a new project",
         [](Project& p) {
             // defaults holds a new project's passwords; copying them back makes each level a
             // finding.
             p.globals.passwordLevel1 = p.defaults.passwordLevel1;
             p.globals.passwordLevel2 = p.defaults.passwordLevel2;
             p.globals.passwordLevel3 = p.defaults.passwordLevel3;
         },
         {"ostrzeżenie HASLO-DOMYSLNE Ustawienia:Poziom 1",
          "ostrzeżenie HASLO-DOMYSLNE Ustawienia:Poziom 2",
          "ostrzeżenie HASLO-DOMYSLNE Ustawienia:Poziom 3"}},
        {"password partly typed",
         [](Project& p) { p.globals.passwordLevel2 = "8 5"; },
         {"uwaga HASLO-NIEPELNE Ustawienia:Poziom 2"}},
        {"TSA of zero with a TYP2 zone in the system",
         [](Project& p) { p.globals.TSA = QTime(0, 0, 0); },
         {"uwaga TSA-ZERO Ustawienia:TSA"}},
    };
    return cases;
}

} // namespace

class TestPlanCheck : public QObject {
    Q_OBJECT

  private slots:
    // Building alone must give no finding, so that each rule case's list is its own findings only.
    void aRightBuildingHasNoFinding() {
        Project p;
        Building(p);
        QCOMPARE(Lines(CheckProject(p)), QStringList());
    }

    // One row per case, named after the case.
    void eachRuleFindsItsCase_data() {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < RuleCases().size(); ++i) {
            QTest::newRow(RuleCases()[i].name) << int(i);
        }
    }
    void eachRuleFindsItsCase() {
        QFETCH(int, index);
        const RuleCase& c = RuleCases()[size_t(index)];
        Project p;
        Building(p);
        c.plan(p);
        const PlanCheck check = CheckProject(p);
        QCOMPARE(Lines(check), c.expected);
        for (const Finding& f : check.findings) {
            // One sentence that names the items it is about.
            QVERIFY2(f.text.endsWith(QLatin1Char('.')) && f.text.count(QStringLiteral(". ")) == 0,
                     qPrintable(f.text));
            // The item text of every place must appear in the sentence, for instance "02" for
            // device 2.
            for (const FindingPlace& place : f.places) {
                QVERIFY2(f.text.contains(PlaceItem(place)), qPrintable(f.text));
            }
        }
    }

    // The outputs whose switching is fixed (11, 12, 21, ...) hold conditions no one can
    // change: taking them into the system never gives a finding about those.
    void fixedOutputsGiveNoFindingTheUserCannotMend() {
        Project p;
        Building(p);
        // Condition 0 gives UW-NIGDY for an ordinary device, as the case with device 3 shows; for
        // these keys it must give nothing.
        for (int device : {5, 6, 9, 10, 13, 14, 17, 18}) {
            Device(p, device, "WYJSCIE " + QByteArray::number(device), 0);
        }
        QCOMPARE(Lines(CheckProject(p)), QStringList());
    }

    // Codes must be unique, and every rule must have both its what and its why text.
    void everyRuleIsDocumentedWithItsSeverity() {
        QStringList codes;
        for (const CheckRule& rule : CheckRules()) {
            QVERIFY(!codes.contains(QLatin1String(rule.code)));
            codes << QLatin1String(rule.code);
            QVERIFY(!rule.what.isEmpty() && !rule.why.isEmpty());
        }
        // Listed most severe first, as the findings are.
        for (size_t i = 1; i < CheckRules().size(); ++i) {
            QVERIFY(CheckRules()[i - 1].severity <= CheckRules()[i].severity);
        }
    }

    // A cell shows the most severe finding about it, with every sentence about it.
    void cellMarksTakeTheMostSevereFinding() {
        Project p;
        Building(p);
        // Address 30 is in zone 1 but outside the system, and it is an element of device 2. Its
        // loops cell takes the error of the element rule and holds two sentences, one line break;
        // its zone cell holds only the warning.
        Address(p, 30, 1, "STROP", 0);
        Device(p, 2, "KLAPY", 3, {AddressElementCode(30)});
        const PlanCheck check = CheckProject(p);
        const CellMark* loops = check.MarkOf(TableId::Tabela, 30, Tabela::w_systemie);
        QVERIFY(loops);
        QCOMPARE(loops->severity, Severity::Error);
        QCOMPARE(loops->text.count(QLatin1Char('\n')), 1);
        QVERIFY(loops->text.startsWith(QStringLiteral("Element „ADR: 030” UW 02")));
        const CellMark* zone = check.MarkOf(TableId::Tabela, 30, Tabela::nr_str);
        QVERIFY(zone);
        QCOMPARE(zone->severity, Severity::Warning);
        // The name cell has no mark, and of the device's slots only the filled first one is
        // marked.
        QVERIFY(!check.MarkOf(TableId::Tabela, 30, Tabela::nazwa_adr));
        QVERIFY(check.MarkOf(TableId::MUW, 2, MUW::el_zal_1));
        QVERIFY(!check.MarkOf(TableId::MUW, 2, MUW::el_zal_2));
        QCOMPARE(check.CountsText(), QStringLiteral("1 błąd, 1 ostrzeżenie"));
    }

    // The rows follow Polish plural forms: 22 gives "ostrzeżenia" but 12 gives "ostrzeżeń", and 3
    // gives "uwagi" but 25 gives "uwag".
    void countsInPolish_data() {
        QTest::addColumn<int>("severity");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << int(Severity::Error) << 1 << "1 błąd";
        QTest::newRow("2") << int(Severity::Error) << 2 << "2 błędy";
        QTest::newRow("5") << int(Severity::Error) << 5 << "5 błędów";
        QTest::newRow("12") << int(Severity::Warning) << 12 << "12 ostrzeżeń";
        QTest::newRow("22") << int(Severity::Warning) << 22 << "22 ostrzeżenia";
        QTest::newRow("1 uwaga") << int(Severity::Note) << 1 << "1 uwaga";
        QTest::newRow("3 uwagi") << int(Severity::Note) << 3 << "3 uwagi";
        QTest::newRow("25 uwag") << int(Severity::Note) << 25 << "25 uwag";
    }
    void countsInPolish() {
        QFETCH(int, severity);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(SeverityCount(Severity(severity), count), text);
    }

    // A send is held back only by the findings about what it carries.
    void findingsWithinASend() {
        // Three findings with different places: the address error, the device error whose places
        // are device 2 and zone 5, and one default-password warning.
        Project p;
        Building(p);
        Address(p, 7, NO_ZONE, "PIWNICA");              // error, addresses
        Device(p, 2, "KLAPY", 3, {ZoneElementCode(5)}); // error, device 02 and zone 5
        p.globals.passwordLevel1 = p.defaults.passwordLevel1;
        const PlanCheck check = CheckProject(p);
        // A scope that takes a whole table keeps only the findings with a place in it, here the
        // address error alone.
        CheckScope addresses;
        addresses.tables[size_t(TableId::Tabela)] = true;
        QCOMPARE(Lines(FindingsWithin(check, addresses)),
                 QStringList{"błąd ADR-BEZ-STREFY Adresy:7"});
        // A scope of single items keeps the findings that name one of them: the device error,
        // through zone 5.
        CheckScope zone5;
        zone5.items = {{TableId::Strefy, 5}};
        QCOMPARE(FindingsWithin(check, zone5).Count(Severity::Error), 1);
        CheckScope passwords;
        // A global setting is an item with no table.
        passwords.items = {{std::nullopt, int(GlobalItem::passwordLevel1)}};
        QCOMPARE(FindingsWithin(check, passwords).CountsText(), QStringLiteral("1 ostrzeżenie"));
        // An empty scope keeps nothing.
        QVERIFY(FindingsWithin(check, CheckScope{}).findings.empty());
    }

    // The windows' check follows every change: a stored row, undo, a settings step.
    void liveCheckFollowsTheProject() {
        Project p;
        Building(p);
        // Current() follows each change at once while Updated arrives later, so only the signal
        // count is awaited with QTRY_COMPARE.
        LivePlanCheck live(p);
        QSignalSpy updated(&live, &LivePlanCheck::Updated);
        QCOMPARE(live.Current().findings.size(), size_t(0));
        Set(p.Tabela, 0, Tabela::nr_str, NO_ZONE);
        QCOMPARE(live.Current().Count(Severity::Error), 1);
        QTRY_COMPARE(updated.count(), 1);
        QVERIFY(p.history.Undo());
        QCOMPARE(live.Current().Count(Severity::Error), 0);
        QTRY_COMPARE(updated.count(), 2);
        // A new project brings the default passwords back, which gives three warnings.
        NewProject(p);
        QCOMPARE(live.Current().Count(Severity::Warning), 3); // the default passwords
    }
};

// The check needs no windows, so no GUI application is made.
QTEST_GUILESS_MAIN(TestPlanCheck)
#include "test_plancheck.moc"
