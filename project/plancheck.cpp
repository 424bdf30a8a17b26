/*
 * Checks a project for settings that would keep the panel from alarming or switching its devices
 * as meant, and turns what it finds into findings with severities and marked cells. ReadPlan first
 * copies the address, zone and device tables into arrays indexed by item number, deriving each
 * zone's address lists from the address table. Checker runs every rule over that plan, each rule
 * looking up its severity in CheckRules by code. CheckProject then sorts the findings by severity,
 * keeping rule and item order within one severity, and only after that builds the per-cell marks,
 * which depend on that order. FindingsWithin narrows a finished check to the findings touching a
 * scope.
 */
#include "plancheck.h"

#include "codes.h"
#include "comparisonrecord.h"
#include "cp1250.h"
#include "model.h"

#include <algorithm>

namespace {

// ---- the project as the rules read it ------------------------------------------------

// The switching condition whose elements switch a device on.
constexpr int kSwitchOnElements = 3; // "elementy w alaramie 2-go stopnia"
// The zalaczanie code under which a device in the system is never switched on; UW-NIGDY reports
// it.
constexpr int kSwitchOnNever = 0;    // "nigdy"
// The typ_adr code of a manual call point; only ROP-W-STREFIE-TYP2 reads it.
constexpr int kTypeRop = 0;          // "ROP"
// The typ_str code of a zone that alarms only on two address alarms; a zone without a row keeps
// type 0 and so never counts as TYP2.
constexpr int kZoneType2 = 1;        // "TYP2"
// Indexed by element position 0-3, so Device::elements[i] was read from kElementFields[i] and a
// finding about it marks that field.
constexpr int kElementFields[] = {MUW::el_zal_1, MUW::el_zal_2, MUW::el_zal_3, MUW::el_zal_4};

// A code or number of a stored cell; -1 when it holds none.
int CodeOf(const TableStore& store, const Row& row, int field) {
    const Cell& cell = row[size_t(field)];
    if (cell.isNull) {
        return -1;
    }
    // Code and number fields keep the value in number; only a Text field holds the code as decimal
    // text that must be parsed.
    if (store.Schema().fields[size_t(field)].type != FieldType::Text) {
        return cell.number;
    }
    bool ok = false;
    const int code = cell.text.toInt(&ok);
    // Text that is not a decimal number, such as "abc", gives -1 like a null cell, so every rule
    // treats it as holding no code.
    return ok ? code : -1;
}

// A name as the panel shows it: the padding to 12 characters is no part of it.
QByteArray ShownName(const QByteArray& stored) {
    QByteArray name = stored;
    // Only trailing blanks go: "KORYTARZ    " becomes "KORYTARZ", and an all-blank name becomes
    // empty; leading blanks stay in the name.
    while (name.endsWith(' ')) {
        name.chop(1);
    }
    return name;
}

// One address row as the rules read it; an index with no row keeps present false and every other
// member at its default.
struct Address {
    bool present = false;
    int zone = NO_ZONE; // 1-50, or NO_ZONE
    int type = -1;      // typ_adr
    int loops = 0;      // w_systemie: 0 outside the system, 1 LA, 2 LB, 3 both
    bool blocked = false;
    QByteArray name;
    // An address counts as watched only when its row exists and it is on at least one loop; a
    // missing or negative w_systemie ends up as 0 loops.
    bool InSystem() const { return present && loops > 0; }
};

// present means the zone has a row of its own, while Defined depends only on the addresses naming
// it, so a zone number used by addresses can be defined without being present.
struct Zone {
    bool present = false;
    int type = 0;
    bool blocked = false;
    QByteArray name;
    // Derived from the addresses here rather than read from zdef_str: the check must not
    // depend on a propagation having run.
    std::vector<int> addresses;         // every address naming the zone
    std::vector<int> addressesInSystem; // of them, those in the system
    // Counts only blocked addresses that are in the system, so it is compared with
    // addressesInSystem.size(): equal means every watched address of the zone is blocked.
    int blockedInSystem = 0;
    bool Defined() const { return !addresses.empty(); }
};

// elements hold the four element codes, 0 standing for no element; ReadPlan turns a missing code
// (-1) into 0.
struct Device {
    bool present = false;
    bool inSystem = false;
    int switchOn = -1;
    std::array<int, 4> elements{};
    QByteArray name;
};

// Addresses are indexed by number from 0, zones and devices from 1, so an item's number is its
// index. globals and defaults point into the Project, so the plan is usable only while that
// project lives.
struct Plan {
    std::array<Address, Tabela::kRows> addresses;
    std::array<Zone, Strefy::kRows + 1> zones;  // by number; 0 unused
    std::array<Device, MUW::kRows + 1> devices; // by number; 0 unused
    const GlobalSettings* globals = nullptr;
    const ProjectDefaults* defaults = nullptr;
};

// Visits, in the store's row order, each row whose key is not null and lies in [first, first +
// count); any other row is skipped, so a rule never sees a key outside its table's range.
template <typename Visit>
void ForEachKeyedRow(const TableStore& store, int first, int count, Visit visit) {
    const int keyField = store.Schema().keyField;
    store.ForEachRowInOrder([&](const Row& row) {
        const Cell& key = row[size_t(keyField)];
        if (!key.isNull && key.number >= first && key.number < first + count) {
            visit(key.number, row);
        }
    });
}

// Zones are read before addresses, but their address lists are filled in a separate pass over all
// addresses, so each list comes out in address order whatever the store's row order is.
Plan ReadPlan(const Project& project) {
    Plan plan;
    plan.globals = &project.globals;
    plan.defaults = &project.defaults;
    ForEachKeyedRow(project.Strefy, Strefy::kFirstKey, Strefy::kRows, [&](int key, const Row& row) {
        Zone& z = plan.zones[size_t(key)];
        z.present = true;
        z.type = CodeOf(project.Strefy, row, Strefy::typ_str);
        z.blocked = CodeOf(project.Strefy, row, Strefy::blok_str) == 1;
        z.name = ShownName(row[Strefy::nazwa_strefy].text);
    });
    ForEachKeyedRow(project.Tabela, Tabela::kFirstKey, Tabela::kRows, [&](int key, const Row& row) {
        Address& a = plan.addresses[size_t(key)];
        a.present = true;
        const int zone = CodeOf(project.Tabela, row, Tabela::nr_str);
        // A zone code outside 1 to Strefy::kRows, the -1 of a missing code included, becomes
        // NO_ZONE, so that a.zone can index zones directly whenever it is not NO_ZONE.
        a.zone = zone >= 1 && zone <= Strefy::kRows ? zone : NO_ZONE;
        a.type = CodeOf(project.Tabela, row, Tabela::typ_adr);
        // A missing loop code (-1) becomes 0, outside the system, rather than a negative count.
        a.loops = std::max(0, CodeOf(project.Tabela, row, Tabela::w_systemie));
        a.blocked = CodeOf(project.Tabela, row, Tabela::blok_adr) == 1;
        a.name = ShownName(row[Tabela::nazwa_adr].text);
    });
    // Every address index is walked, so an address whose row is missing adds nothing to any zone.
    for (int key = 0; key < Tabela::kRows; ++key) {
        const Address& a = plan.addresses[size_t(key)];
        if (!a.present || a.zone == NO_ZONE) {
            continue;
        }
        Zone& z = plan.zones[size_t(a.zone)];
        z.addresses.push_back(key);
        if (a.InSystem()) {
            z.addressesInSystem.push_back(key);
            // A blocked address outside the system is not counted: blockedInSystem only ever
            // compares with the watched addresses.
            z.blockedInSystem += a.blocked ? 1 : 0;
        }
    }
    ForEachKeyedRow(project.MUW, MUW::kFirstKey, MUW::kRows, [&](int key, const Row& row) {
        Device& d = plan.devices[size_t(key)];
        d.present = true;
        // Only the code 1 puts a device in the system; any other value, a null cell included,
        // leaves it out of every rule that asks for the system.
        d.inSystem = CodeOf(project.MUW, row, MUW::w_systemie) == 1;
        d.switchOn = CodeOf(project.MUW, row, MUW::zalaczanie);
        for (size_t i = 0; i < 4; ++i) {
            d.elements[i] = std::max(0, CodeOf(project.MUW, row, kElementFields[i]));
        }
        d.name = ShownName(row[MUW::nazwa_uw].text);
    });
    return plan;
}

// An element's zone (1-50) or address (0-499); none for "---" and for any other code.
std::optional<int> ElementZone(int code) {
    // Offset 0 from ZoneElementCode(0) is refused, as zones start at 1, whereas offset 0 from
    // AddressElementCode(0) is address 0; a code that is neither lands outside both ranges and
    // gives nothing from both functions.
    const int zone = code - ZoneElementCode(0);
    return zone >= 1 && zone <= Strefy::kRows ? std::optional<int>(zone) : std::nullopt;
}
std::optional<int> ElementAddress(int code) {
    const int address = code - AddressElementCode(0);
    return address >= 0 && address < Tabela::kRows ? std::optional<int>(address) : std::nullopt;
}

// ---- how findings name things ---------------------------------------------------------

// A name's text. Names are nearly always plain ASCII, which Windows-1250 keeps as it is,
// and a decoder made for each of hundreds of names would take most of the check's time.
QString NameText(const QByteArray& name) {
    const bool ascii =
        std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
    return ascii ? QString::fromLatin1(name) : Cp1250::Decode(name);
}

QString Quoted(const QString& text) {
    return QStringLiteral("„%1”").arg(text);
}

// "7 „KORYTARZ”", or "7" for an item without a name.
QString Titled(const QString& number, const QByteArray& name) {
    // A name of blanks only counts as none, so the title is the bare number, not the number with
    // empty quotes.
    return name.trimmed().isEmpty() ? number
                                    : QStringLiteral("%1 %2").arg(number, Quoted(NameText(name)));
}

QString AddressTitle(const Plan& plan, int key) {
    return Titled(QString::number(key), plan.addresses[size_t(key)].name);
}
QString ZoneTitle(const Plan& plan, int key) {
    return Titled(QString::number(key), plan.zones[size_t(key)].name);
}
QString DeviceTitle(const Plan& plan, int key) {
    // Devices are titled by UwLabel rather than by the plain number used for addresses and zones.
    return Titled(UwLabel(key), plan.devices[size_t(key)].name);
}

// "3", "3 i 5", "3, 5 i 8".
QString NumberList(const QStringList& numbers) {
    // An empty list gives an empty text and one number gives itself; for 3, 5, 8 all but the last
    // join with commas and the last follows " i ", giving "3, 5 i 8".
    if (numbers.size() < 2) {
        return numbers.join(QString());
    }
    return numbers.mid(0, numbers.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" i ") +
           numbers.last();
}

QString SwitchOnText(int code) {
    // A code that the pick list has no text for is shown as its plain number.
    return CodeText(TableId::MUW, MUW::zalaczanie, code).value_or(QString::number(code));
}

QString ElementText(int code) {
    // The text of an element of any of the four fields is taken from the el_zal_1 pick list.
    return DisplayText(TableId::MUW, MUW::el_zal_1, QByteArray::number(code));
}

// ---- the rules ----------------------------------------------------------------------------

const QString kHandOver = QStringLiteral("przed przekazaniem obiektu");

// The rules read only what the user can change. The fixed outputs (11, 12, 21, ... see
// ApplyFixedOutputs) always switch on "alarm 2-go stopna" or "awaria": no rule about the
// condition "nigdy" or the elements' condition can find them, and their elements, which
// the user sets, are only a note.
class Checker {
  public:
    // The plan is read once, here; Run then hands its findings over by move.
    explicit Checker(const Project& project) : plan_(ReadPlan(project)) {}

    std::vector<Finding> Run() {
        // The rules in the order of CheckRules: each lists its findings in item order.
        AddressesOutsideZones();
        Type2ZonesShortOfAddresses();
        DevicesWithoutElements();
        DeadElements();
        AddressesOutsideSystem();
        BlockedAddresses();
        BlockedZones();
        CallPointsInType2Zones();
        DevicesNeverSwitched();
        BlockedElements();
        RepeatedNames();
        BlankNames();
        NamesOfOtherItems();
        DefaultPasswords();
        UnusedElements();
        RepeatedElements();
        DefaultNames();
        IncompletePasswords();
        ZeroTsa();
        return std::move(findings_);
    }

  private:
    // A place is a table row by key plus the fields to mark in it; IndexMarks marks exactly these
    // fields.
    static FindingPlace Place(TableId table, int key, std::vector<int> fields) {
        return {{table, key}, std::move(fields)};
    }
    // A panel-wide setting has no table, its item number is the GlobalItem and it lists no fields,
    // so IndexMarks gives it no cell mark.
    static FindingPlace Setting(GlobalItem item) { return {{std::nullopt, int(item)}, {}}; }

    // The severity comes from the CheckRules entry with the same code, found by a linear pass over
    // the rules; a code with no entry falls back to Note.
    void Add(const char* code, std::vector<FindingPlace> places, QString text) {
        Severity severity = Severity::Note;
        for (const CheckRule& rule : CheckRules()) {
            if (qstrcmp(rule.code, code) == 0) {
                severity = rule.severity;
                break;
            }
        }
        findings_.push_back(
            {severity, QString::fromLatin1(code), std::move(places), std::move(text)});
    }

    // A takes numbers 0 to Tabela::kRows - 1, Z and D take 1 to their kRows; every loop and every
    // checked element number below keeps within these.
    const Address& A(int key) const { return plan_.addresses[size_t(key)]; }
    const Zone& Z(int key) const { return plan_.zones[size_t(key)]; }
    const Device& D(int key) const { return plan_.devices[size_t(key)]; }

    // An address the panel watches must report its alarm to a zone: a zone is what the
    // alarm is told as, and what devices switched by zones react to.
    void AddressesOutsideZones() {
        for (int key = 0; key < Tabela::kRows; ++key) {
            const Address& a = A(key);
            // An address outside the system without a zone is not reported; one outside the system
            // but in a zone is left to AddressesOutsideSystem.
            if (a.InSystem() && a.zone == NO_ZONE) {
                Add("ADR-BEZ-STREFY",
                    {Place(TableId::Tabela, key, {Tabela::nr_str, Tabela::w_systemie})},
                    QStringLiteral("Adres %1 jest w systemie (%2), ale nie należy do żadnej strefy "
                                   "(„BRAK”): jego alarm nie trafi do żadnej strefy ani do "
                                   "urządzeń, które strefy załączają; przypisz go do strefy albo "
                                   "wyłącz z systemu.")
                        .arg(AddressTitle(plan_, key),
                             DisplayText(TableId::Tabela, Tabela::w_systemie,
                                         QByteArray::number(a.loops))));
            }
        }
    }

    // TSA: a zone of type TYP2 goes into alarm on the alarms of two of its addresses. With
    // fewer than two addresses in the system it never can.
    void Type2ZonesShortOfAddresses() {
        for (int key = 1; key <= Strefy::kRows; ++key) {
            const Zone& z = Z(key);
            // A zone without any address is skipped: only a present, defined TYP2 zone with zero
            // or one watched address is reported. Example: addresses 4 and 9 in zone 5, only 9 in
            // the system, gives "tylko jeden jej adres (9)".
            if (!z.present || z.type != kZoneType2 || !z.Defined() ||
                z.addressesInSystem.size() >= 2) {
                continue;
            }
            // The one watched address is named by its number through front(), without its name.
            const QString have = z.addressesInSystem.empty()
                                     ? QStringLiteral("żaden jej adres nie jest w systemie")
                                     : QStringLiteral("w systemie jest tylko jeden jej adres (%1)")
                                           .arg(z.addressesInSystem.front());
            Add("STREFA-TYP2-ZA-MALO",
                {Place(TableId::Strefy, key, {Strefy::typ_str, Strefy::zdef_str})},
                QStringLiteral("Strefa %1 jest typu TYP2, a %2: alarm strefy TYP2 wymaga alarmów "
                               "dwóch jej adresów (w odstępie TSA), więc strefa nie przejdzie w "
                               "alarm; dodaj do niej drugi adres w systemie albo zmień typ na "
                               "TYP1.")
                    .arg(ZoneTitle(plan_, key), have));
        }
    }

    // "elementy w alaramie 2-go stopnia" switches a device on by its elements only.
    void DevicesWithoutElements() {
        for (int key = 1; key <= MUW::kRows; ++key) {
            const Device& d = D(key);
            // Any nonzero element spares the device here, even an element that can never alarm;
            // such elements are reported by DeadElements.
            if (!d.inSystem || d.switchOn != kSwitchOnElements ||
                std::any_of(d.elements.begin(), d.elements.end(), [](int e) { return e != 0; })) {
                continue;
            }
            Add("UW-BEZ-ELEMENTOW",
                {Place(
                    TableId::MUW, key,
                    {MUW::zalaczanie, MUW::el_zal_1, MUW::el_zal_2, MUW::el_zal_3, MUW::el_zal_4})},
                QStringLiteral("UW %1 jest w systemie z załączaniem %2, ale nie ma żadnego "
                               "elementu (El z-w UW 1–4): nigdy się nie załączy; wybierz elementy "
                               "albo inny warunek załączenia.")
                    .arg(DeviceTitle(plan_, key), Quoted(SwitchOnText(kSwitchOnElements))));
        }
    }

    // Calls visit(device, element index, code) for every element of the devices in the
    // system that are switched on by their elements.
    template <typename Visit> void ForEachUsedElement(Visit visit) const {
        // Devices outside the system or switched on under another condition are skipped, as are
        // zero elements; the index passed is 0-based while the user sees fields 1 to 4.
        for (int key = 1; key <= MUW::kRows; ++key) {
            const Device& d = D(key);
            if (!d.inSystem || d.switchOn != kSwitchOnElements) {
                continue;
            }
            for (int i = 0; i < 4; ++i) {
                if (d.elements[size_t(i)] != 0) {
                    visit(key, i, d.elements[size_t(i)]);
                }
            }
        }
    }

    // An element is in alarm only when an address the panel watches is: a zone without an
    // address in the system, or an address outside it, never switches the device.
    void DeadElements() {
        ForEachUsedElement([&](int device, int index, int code) {
            const FindingPlace here = Place(TableId::MUW, device, {kElementFields[index]});
            // The zone test comes first, so a code that is a zone never reaches the address test.
            // The zone's row need not exist: a zone number with no row and no addresses is
            // reported with the wording for a zone without any address.
            if (const auto zone = ElementZone(code); zone && Z(*zone).addressesInSystem.empty()) {
                Add("UW-ELEMENT-STREFA-PUSTA",
                    {here, Place(TableId::Strefy, *zone, {Strefy::zdef_str})},
                    QStringLiteral("Element %1 UW %2 to strefa %3, do której %4: strefa nie "
                                   "będzie w alarmie, więc nie załączy urządzenia; włącz do "
                                   "systemu adresy tej strefy albo wybierz inny element.")
                        .arg(Quoted(ElementText(code)), DeviceTitle(plan_, device),
                             ZoneTitle(plan_, *zone),
                             Z(*zone).Defined()
                                 ? QStringLiteral("nie należy żaden adres w systemie")
                                 : QStringLiteral("nie należy żaden adres")));
            } else if (const auto address = ElementAddress(code);
                       address && !A(*address).InSystem()) {
                Add("UW-ELEMENT-ADRES-POZA",
                    {here, Place(TableId::Tabela, *address, {Tabela::w_systemie})},
                    QStringLiteral("Element %1 UW %2 to adres %3, który nie jest w systemie: "
                                   "centrala go nie dozoruje, więc nie załączy urządzenia; włącz "
                                   "adres do systemu albo wybierz inny element.")
                        .arg(Quoted(ElementText(code)), DeviceTitle(plan_, device),
                             AddressTitle(plan_, *address)));
            }
        });
    }

    // An address in a zone counts for the zone (it is defined by it), yet the panel does
    // not watch it: at hand-over a detector in the plan that is not switched on.
    void AddressesOutsideSystem() {
        for (int key = 0; key < Tabela::kRows; ++key) {
            const Address& a = A(key);
            // ReadPlan leaves only real zone numbers in a.zone, so any value but NO_ZONE means the
            // address names a zone; the zone is given as a plain number, not titled.
            if (a.present && !a.InSystem() && a.zone != NO_ZONE) {
                Add("ADR-POZA-SYSTEMEM",
                    {Place(TableId::Tabela, key, {Tabela::nr_str, Tabela::w_systemie})},
                    QStringLiteral("Adres %1 należy do strefy %2, ale nie jest w systemie "
                                   "(„NIE”): centrala go nie dozoruje, choć strefa liczy się przez "
                                   "niego jako zdefiniowana; włącz go do pętli (LA, LB) albo ustaw "
                                   "strefę „BRAK”.")
                        .arg(AddressTitle(plan_, key))
                        .arg(a.zone));
            }
        }
    }

    // A blocked address reports no alarm: allowed during works, wrong at hand-over.
    void BlockedAddresses() {
        for (int key = 0; key < Tabela::kRows; ++key) {
            // Blocked addresses outside the system are not reported: they alarm nothing either
            // way.
            if (A(key).InSystem() && A(key).blocked) {
                Add("ADR-ZABLOKOWANY", {Place(TableId::Tabela, key, {Tabela::blok_adr})},
                    QStringLiteral("Adres %1 jest w systemie i jest zablokowany: zablokowany "
                                   "adres nie zgłasza alarmów; %2 zdejmij blokadę („Blok adr”).")
                        .arg(AddressTitle(plan_, key), kHandOver));
            }
        }
    }

    void BlockedZones() {
        for (int key = 1; key <= Strefy::kRows; ++key) {
            const Zone& z = Z(key);
            // A blocked zone with no watched address is not reported here; its count of watched
            // addresses is worded through CountOf.
            if (z.present && z.blocked && !z.addressesInSystem.empty()) {
                Add("STREFA-ZABLOKOWANA", {Place(TableId::Strefy, key, {Strefy::blok_str})},
                    QStringLiteral("Strefa %1 jest zablokowana, a ma adresy w systemie (%2): "
                                   "zablokowana strefa nie zgłasza alarmów; %3 zdejmij blokadę "
                                   "(„Blok str”).")
                        .arg(ZoneTitle(plan_, key),
                             CountOf(int(z.addressesInSystem.size()), QStringLiteral("adres"),
                                     QStringLiteral("adresy"), QStringLiteral("adresów")),
                             kHandOver));
            }
        }
    }

    // A manual call point is pressed by someone who saw a fire: in a TYP2 zone its alarm
    // waits for a second address.
    void CallPointsInType2Zones() {
        for (int key = 0; key < Tabela::kRows; ++key) {
            const Address& a = A(key);
            // a.zone is tested against NO_ZONE before Z(a.zone) indexes the array; a zone without
            // a row keeps type 0, so a call point there is not reported.
            if (!a.InSystem() || a.type != kTypeRop || a.zone == NO_ZONE ||
                Z(a.zone).type != kZoneType2) {
                continue;
            }
            Add("ROP-W-STREFIE-TYP2",
                {Place(TableId::Tabela, key, {Tabela::nr_str, Tabela::typ_adr}),
                 Place(TableId::Strefy, a.zone, {Strefy::typ_str})},
                QStringLiteral("ROP pod adresem %1 jest w strefie %2 typu TYP2: alarm takiej "
                               "strefy wymaga alarmów dwóch adresów, więc sam wciśnięty ROP może "
                               "nie wywołać alarmu strefy; przenieś ROP do strefy TYP1 albo "
                               "zmień typ strefy.")
                    .arg(AddressTitle(plan_, key), ZoneTitle(plan_, a.zone)));
        }
    }

    // Taken into the system, yet set never to switch on: a condition forgotten, unless the
    // output is kept in reserve.
    void DevicesNeverSwitched() {
        for (int key = 1; key <= MUW::kRows; ++key) {
            const Device& d = D(key);
            // Devices outside the system are not reported, whatever their switching condition.
            if (d.inSystem && d.switchOn == kSwitchOnNever) {
                Add("UW-NIGDY", {Place(TableId::MUW, key, {MUW::w_systemie, MUW::zalaczanie})},
                    QStringLiteral("UW %1 jest w systemie, ale ma załączanie %2: nie załączy się "
                                   "w żadnej sytuacji; wybierz warunek załączenia albo wyłącz je z "
                                   "systemu.")
                        .arg(DeviceTitle(plan_, key), Quoted(SwitchOnText(kSwitchOnNever))));
            }
        }
    }

    // A blocked element reports no alarm, so it does not switch the device while blocked.
    void BlockedElements() {
        ForEachUsedElement([&](int device, int index, int code) {
            const FindingPlace here = Place(TableId::MUW, device, {kElementFields[index]});
            QString what;
            FindingPlace element;
            // Only zones and addresses can be blocked; a code that is neither ends the visit
            // without a finding.
            if (const auto zone = ElementZone(code)) {
                const Zone& z = Z(*zone);
                if (z.addressesInSystem.empty()) {
                    return; // a dead element, found above
                }
                // A blocked zone is reported as such first; otherwise the zone counts only when
                // every watched address is blocked, so 3 of 3 blocked gives a finding and 2 of 3
                // none.
                if (z.blocked) {
                    what = QStringLiteral("zablokowana strefa %1").arg(ZoneTitle(plan_, *zone));
                    element = Place(TableId::Strefy, *zone, {Strefy::blok_str});
                } else if (z.blockedInSystem == int(z.addressesInSystem.size())) {
                    what = QStringLiteral("strefa %1, której wszystkie adresy w systemie są "
                                          "zablokowane")
                               .arg(ZoneTitle(plan_, *zone));
                    // No single cell holds this blockage, so the zone's name cell is marked for
                    // it.
                    element = Place(TableId::Strefy, *zone, {Strefy::nazwa_strefy});
                } else {
                    return;
                }
            } else if (const auto address = ElementAddress(code);
                       address && A(*address).InSystem() && A(*address).blocked) {
                what = QStringLiteral("zablokowany adres %1").arg(AddressTitle(plan_, *address));
                element = Place(TableId::Tabela, *address, {Tabela::blok_adr});
            } else {
                return;
            }
            Add("UW-ELEMENT-ZABLOKOWANY", {here, element},
                QStringLiteral("Element %1 UW %2 to %3: zablokowany element nie zgłasza alarmu, "
                               "więc nie załączy urządzenia; %4 zdejmij blokadę.")
                    .arg(Quoted(ElementText(code)), DeviceTitle(plan_, device), what, kHandOver));
        });
    }

    // The items the panel shows by name: addresses in the system, zones with addresses,
    // devices in the system. Calls visit(place, number text, name, default name).
    template <typename Visit> void ForEachNamedItem(Visit visit) const {
        // Items are visited table by table, addresses, then zones, then devices, each in number
        // order; RepeatedNames takes the visit order as the item order of its runs.
        for (int key = 0; key < Tabela::kRows; ++key) {
            if (A(key).InSystem()) {
                visit(Place(TableId::Tabela, key, {Tabela::nazwa_adr}), A(key).name);
            }
        }
        for (int key = 1; key <= Strefy::kRows; ++key) {
            if (Z(key).present && Z(key).Defined()) {
                visit(Place(TableId::Strefy, key, {Strefy::nazwa_strefy}), Z(key).name);
            }
        }
        for (int key = 1; key <= MUW::kRows; ++key) {
            if (D(key).inSystem) {
                visit(Place(TableId::MUW, key, {MUW::nazwa_uw}), D(key).name);
            }
        }
    }

    // "Adres 7", "Strefa 5", "UW 11", and the plural for a list.
    static QString Noun(TableId table, bool plural) {
        // Only the address, zone and device tables reach this, so every other value is named as a
        // device.
        switch (table) {
        case TableId::Tabela:
            return plural ? QStringLiteral("Adresy") : QStringLiteral("Adres");
        case TableId::Strefy:
            return plural ? QStringLiteral("Strefy") : QStringLiteral("Strefa");
        default:
            return QStringLiteral("UW");
        }
    }

    // What the panel shows of the item: its name. Two the same cannot be told apart on
    // the panel's display.
    void RepeatedNames() {
        struct Named {
            FindingPlace place;
            QByteArray name;
        };
        std::vector<Named> named;
        ForEachNamedItem([&](FindingPlace place, const QByteArray& name) {
            // Blank names are left to BlankNames and never form a run of repeats.
            if (!name.trimmed().isEmpty()) {
                named.push_back({std::move(place), name});
            }
        });
        // Equal names of a table next to each other, each run in item order; the runs
        // then in the order of their first items.
        std::vector<size_t> order(named.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        // Sorts by table, then by the name's bytes, then by visit index, so equal names of one
        // table sit together in item order and the result does not depend on the sort's handling
        // of ties.
        std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
            const Named& a = named[x];
            const Named& b = named[y];
            if (a.place.item.table != b.place.item.table) {
                // Every place here comes from ForEachNamedItem, so each has a table.
                return *a.place.item.table < *b.place.item.table;
            }
            const int byName = a.name.compare(b.name);
            return byName != 0 ? byName < 0 : x < y;
        });
        std::vector<std::vector<size_t>> runs;
        // Scans the sorted order for stretches of equal table and name; a stretch of one item is
        // no repeat. Names compare byte for byte, so "HOL" and "hol" do not repeat each other.
        for (size_t i = 0; i < order.size();) {
            size_t j = i + 1;
            while (j < order.size() &&
                   named[order[j]].place.item.table == named[order[i]].place.item.table &&
                   named[order[j]].name == named[order[i]].name) {
                ++j;
            }
            if (j - i > 1) {
                runs.emplace_back(order.begin() + qsizetype(i), order.begin() + qsizetype(j));
            }
            i = j;
        }
        // Each run is in ascending index order, so front() is its first item; sorting by it lists
        // the runs in the order their first items were visited.
        std::sort(runs.begin(), runs.end(),
                  [](const auto& x, const auto& y) { return x.front() < y.front(); });
        for (const std::vector<size_t>& run : runs) {
            std::vector<FindingPlace> same;
            QStringList numbers;
            for (size_t i : run) {
                same.push_back(named[i].place);
                numbers << DiffItemName(named[i].place.item);
            }
            // The message quotes the first item's name; every item of the run has the same bytes.
            const Named& first = named[run.front()];
            Add("NAZWA-POWTORZONA", std::move(same),
                QStringLiteral("%1 %2 mają tę samą nazwę %3: na wyświetlaczu centrali nie da się "
                               "ich odróżnić; nadaj im różne nazwy.")
                    .arg(Noun(*first.place.item.table, true), NumberList(numbers),
                         Quoted(NameText(first.name))));
        }
    }

    // The item by its number and why the panel shows it: "Adres 7 (w systemie)",
    // "Strefa 5 (z adresami)", "UW 11 (w systemie)".
    static QString Described(const FindingPlace& place) {
        // Only the three named tables reach this, and of them only zones are shown for having
        // addresses; the other two are shown for being in the system.
        const TableId table = *place.item.table;
        return QStringLiteral("%1 %2 %3")
            .arg(Noun(table, false), DiffItemName(place.item),
                 table == TableId::Strefy ? QStringLiteral("(z adresami)")
                                          : QStringLiteral("(w systemie)"));
    }

    void BlankNames() {
        ForEachNamedItem([&](const FindingPlace& place, const QByteArray& name) {
            // trimmed also treats tabs and other whitespace that ShownName leaves as blank.
            if (name.trimmed().isEmpty()) {
                Add("NAZWA-PUSTA", {place},
                    QStringLiteral("%1 nie ma nazwy: na wyświetlaczu centrali nie będzie "
                                   "wiadomo, gdzie jest ani co to jest; wpisz nazwę.")
                        .arg(Described(place)));
            }
        });
    }

    // The default name of an item ("ADRES NR 007", "STREFA NR 05", "URZ WY NR 11").
    static QByteArray DefaultName(TableId table, int key) {
        switch (table) {
        case TableId::Tabela:
            // Address 7 gives "ADRES NR 007" and zone 5 "STREFA NR 05"; rightJustified only pads,
            // so a longer number is not cut.
            return "ADRES NR " + QByteArray::number(key).rightJustified(3, '0');
        case TableId::Strefy:
            return "STREFA NR " + QByteArray::number(key).rightJustified(2, '0');
        default:
            // The device's default name ends in its UwLabel, not in a padded number.
            return "URZ WY NR " + UwLabel(key).toLatin1();
        }
    }

    // The item whose default name `name` is, within the same table; none when it is no
    // item's default name.
    static std::optional<int> DefaultNameOwner(TableId table, const QByteArray& name) {
        const TableDescription& d = Describe(table);
        // UwLabel is not a plain number, so a device name is matched by rebuilding every device's
        // default name; addresses and zones parse the number after the prefix instead.
        if (table == TableId::MUW) {
            for (int key = d.firstKey; key < d.firstKey + d.rows; ++key) {
                if (name == DefaultName(table, key)) {
                    return key;
                }
            }
            return std::nullopt;
        }
        const QByteArray prefix = table == TableId::Tabela ? "ADRES NR " : "STREFA NR ";
        if (!name.startsWith(prefix)) {
            return std::nullopt;
        }
        bool ok = false;
        // The rebuilt default must equal the name exactly: "ADRES NR 7" parses to 7 but differs
        // from "ADRES NR 007", so it belongs to no item.
        const int key = name.mid(prefix.size()).toInt(&ok);
        if (!ok || key < d.firstKey || key >= d.firstKey + d.rows ||
            name != DefaultName(table, key)) {
            return std::nullopt;
        }
        return key;
    }

    // "adresu 8", "strefy 8", "UW 12".
    static QString OfItem(const DiffItem& item) {
        switch (*item.table) {
        case TableId::Tabela:
            return QStringLiteral("adresu ") + DiffItemName(item);
        case TableId::Strefy:
            return QStringLiteral("strefy ") + DiffItemName(item);
        default:
            return QStringLiteral("UW ") + DiffItemName(item);
        }
    }

    // Another item's default name tells the wrong number on the panel's display.
    void NamesOfOtherItems() {
        ForEachNamedItem([&](const FindingPlace& place, const QByteArray& name) {
            const TableId table = *place.item.table;
            const auto owner = DefaultNameOwner(table, name);
            // A name equal to the item's own default is left to DefaultNames. Example: address 7
            // named "ADRES NR 008" has owner 8, not 7, so it is reported as the default name of
            // address 8.
            if (!owner || *owner == place.item.key) {
                return;
            }
            Add("NAZWA-CUDZA", {place},
                QStringLiteral("%1 ma nazwę %2, domyślną nazwę %3: wyświetlacz centrali wskaże "
                               "inne miejsce niż to, które zgłasza; popraw nazwę.")
                    .arg(Described(place), Quoted(NameText(name)), OfItem({table, *owner})));
        });
    }

    static QString PasswordName(GlobalItem item) { return DiffItemName({std::nullopt, int(item)}); }

    // The panel's own default passwords are known to anyone with the panel's manual or
    // this program.
    void DefaultPasswords() {
        // The three arrays line up by level, so index i compares level i + 1's value with its
        // project default rather than with any fixed text.
        const GlobalItem items[] = {GlobalItem::passwordLevel1, GlobalItem::passwordLevel2,
                                    GlobalItem::passwordLevel3};
        const QByteArray defaults[] = {plan_.defaults->passwordLevel1,
                                       plan_.defaults->passwordLevel2,
                                       plan_.defaults->passwordLevel3};
        const QByteArray values[] = {plan_.globals->passwordLevel1, plan_.globals->passwordLevel2,
                                     plan_.globals->passwordLevel3};
        for (size_t i = 0; i < 3; ++i) {
            if (values[i] == defaults[i]) {
                Add("HASLO-DOMYSLNE", {Setting(items[i])},
                    QStringLiteral("Hasło %1 jest hasłem domyślnym, takim jak w nowym projekcie: "
                                   "zna je każdy, kto ma ten program albo instrukcję centrali; "
                                   "ustaw własne hasło i wyślij hasła do centrali („wyślij” w "
                                   "panelu „Hasła:”).")
                        .arg(Quoted(PasswordName(items[i]))));
            }
        }
    }

    // The data says what the elements do under "elementy w alaramie 2-go stopnia" only;
    // whether the panel uses them under another condition it does not say.
    void UnusedElements() {
        for (int key = 1; key <= MUW::kRows; ++key) {
            const Device& d = D(key);
            // Devices outside the system, and those switched on by their elements, which do use
            // them, are skipped.
            if (!d.inSystem || d.switchOn == kSwitchOnElements) {
                continue;
            }
            std::vector<int> fields;
            QStringList texts;
            for (int i = 0; i < 4; ++i) {
                // Every set element field is collected so that one finding marks all of them on
                // the device.
                if (d.elements[size_t(i)] != 0) {
                    fields.push_back(kElementFields[i]);
                    texts << ElementText(d.elements[size_t(i)]);
                }
            }
            if (fields.empty()) {
                continue;
            }
            Add("UW-ELEMENTY-NIEUZYWANE", {Place(TableId::MUW, key, std::move(fields))},
                QStringLiteral("UW %1 ma elementy (%2), a załącza się warunkiem %3: dane nie "
                               "mówią, czy centrala bierze wtedy elementy pod uwagę; sprawdź to "
                               "na centrali albo usuń elementy.")
                    .arg(DeviceTitle(plan_, key), texts.join(QStringLiteral(", ")),
                         Quoted(SwitchOnText(d.switchOn))));
        }
    }

    // Four places for elements: one named twice was probably meant to be another.
    void RepeatedElements() {
        for (int key = 1; key <= MUW::kRows; ++key) {
            const Device& d = D(key);
            if (!d.inSystem) {
                continue;
            }
            for (int i = 0; i < 4; ++i) {
                const int code = d.elements[size_t(i)];
                // A code already seen at an earlier position was reported there, so each repeated
                // code gives one finding. Example: elements 12, 0, 12, 12 give a single finding
                // for fields "1, 3 i 4"; zeros never count.
                bool earlier = false;
                for (int j = 0; j < i; ++j) {
                    earlier = earlier || d.elements[size_t(j)] == code;
                }
                if (code == 0 || earlier) {
                    continue;
                }
                std::vector<int> fields{kElementFields[i]};
                QStringList titles{QString::number(i + 1)};
                for (int j = i + 1; j < 4; ++j) {
                    if (d.elements[size_t(j)] == code) {
                        fields.push_back(kElementFields[j]);
                        titles << QString::number(j + 1);
                    }
                }
                // A code found in only one field is no repeat.
                if (fields.size() < 2) {
                    continue;
                }
                Add("UW-ELEMENT-POWTORZONY", {Place(TableId::MUW, key, std::move(fields))},
                    QStringLiteral("UW %1 ma element %2 w kilku polach (El z-w UW %3): jedno z "
                                   "nich miało może wskazywać inny element; popraw je albo "
                                   "ustaw „---”.")
                        .arg(DeviceTitle(plan_, key), Quoted(ElementText(code)),
                             NumberList(titles)));
            }
        }
    }

    // A default name tells the number, not the place: at an alarm the staff read it.
    void DefaultNames() {
        ForEachNamedItem([&](const FindingPlace& place, const QByteArray& name) {
            // Compared byte for byte with the item's own default; another item's default is left
            // to NamesOfOtherItems.
            if (name != DefaultName(*place.item.table, place.item.key)) {
                return;
            }
            Add("NAZWA-DOMYSLNA", {place},
                QStringLiteral("%1 ma nazwę domyślną %2: na wyświetlaczu centrali nazwa powie "
                               "tylko numer, nie miejsce; wpisz nazwę.")
                    .arg(Described(place), Quoted(NameText(name))));
        });
    }

    // A position never typed is a blank; how the panel takes a password with blanks, and
    // how such a password is typed at its keypad, the data does not say.
    void IncompletePasswords() {
        const std::pair<GlobalItem, const QByteArray*> passwords[] = {
            {GlobalItem::passwordLevel1, &plan_.globals->passwordLevel1},
            {GlobalItem::passwordLevel2, &plan_.globals->passwordLevel2},
            {GlobalItem::passwordLevel3, &plan_.globals->passwordLevel3}};
        // Levels 1, 2 and 3 take 2, 3 and 4 positions; a value of any other length, or of the
        // right length holding a blank such as "12 " at level 2, is reported.
        const int lengths[] = {2, 3, 4};
        for (size_t i = 0; i < 3; ++i) {
            const QByteArray& value = *passwords[i].second;
            if (value.size() == lengths[i] && !value.contains(' ')) {
                continue;
            }
            Add("HASLO-NIEPELNE", {Setting(passwords[i].first)},
                QStringLiteral("Hasło %1 ma niewpisane pozycje: dane nie mówią, czy centrala "
                               "przyjmie takie hasło ani jak je wpisać na jej klawiaturze; wpisz "
                               "wszystkie cyfry.")
                    .arg(Quoted(PasswordName(passwords[i].first))));
        }
    }

    // TSA is the interval between the alarms of addresses of a TYP2 zone; what the panel
    // makes of an interval of zero the data does not say.
    void ZeroTsa() {
        // Only an interval of exactly 00:00:00 leads on; any other value ends the rule.
        if (plan_.globals->TSA != QTime(0, 0, 0)) {
            return;
        }
        QStringList zones;
        for (int key = 1; key <= Strefy::kRows; ++key) {
            // Only present TYP2 zones with a watched address are listed; with none, nothing is
            // reported even when TSA is zero.
            if (Z(key).present && Z(key).type == kZoneType2 && !Z(key).addressesInSystem.empty()) {
                zones << QString::number(key);
            }
        }
        if (zones.isEmpty()) {
            return;
        }
        Add("TSA-ZERO", {Setting(GlobalItem::TSA)},
            QStringLiteral("TSA wynosi 00:00, a strefy TYP2 (%1) mają adresy w systemie: TSA to "
                           "odstęp alarmów adresów strefy TYP2, a dane nie mówią, jak centrala "
                           "traktuje odstęp zerowy; sprawdź na centrali działanie tych stref albo "
                           "ustaw TSA.")
                .arg(NumberList(zones)));
    }

    // Filled by the constructor and only read after that; findings_ grows in the order Run calls
    // the rules.
    Plan plan_;
    std::vector<Finding> findings_;
};

} // namespace

// Note leaves the switch and takes the final return, which also serves any value outside the
// three.
QString SeverityText(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return QStringLiteral("błąd");
    case Severity::Warning:
        return QStringLiteral("ostrzeżenie");
    case Severity::Note:
        break;
    }
    return QStringLiteral("uwaga");
}

QString SeverityHeading(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return QStringLiteral("Błędy");
    case Severity::Warning:
        return QStringLiteral("Ostrzeżenia");
    case Severity::Note:
        break;
    }
    return QStringLiteral("Uwagi");
}

// The forms go to CountOf in the order one, few, many, as in "1 błąd", "3 błędy", "5 błędów".
QString SeverityCount(Severity severity, int count) {
    switch (severity) {
    case Severity::Error:
        return CountOf(count, QStringLiteral("błąd"), QStringLiteral("błędy"),
                       QStringLiteral("błędów"));
    case Severity::Warning:
        return CountOf(count, QStringLiteral("ostrzeżenie"), QStringLiteral("ostrzeżenia"),
                       QStringLiteral("ostrzeżeń"));
    case Severity::Note:
        break;
    }
    return CountOf(count, QStringLiteral("uwaga"), QStringLiteral("uwagi"), QStringLiteral("uwag"));
}

QString PlaceTable(const FindingPlace& place) {
    return DiffTableName(place.item.table);
}

QString PlaceItem(const FindingPlace& place) {
    return DiffItemName(place.item);
}

// The order matters twice: Run calls the rules in this order, and Add finds each code's severity
// here, the only place it is set. Errors come first, then warnings, then notes.
const std::vector<CheckRule>& CheckRules() {
    static const std::vector<CheckRule> rules{
        {"ADR-BEZ-STREFY", Severity::Error,
         QStringLiteral("adres w systemie (LA, LB, LA i LB) bez strefy („BRAK”)"),
         QStringLiteral("alarm adresu nie trafia do żadnej strefy ani do urządzeń załączanych "
                        "przez strefy")},
        {"STREFA-TYP2-ZA-MALO", Severity::Error,
         QStringLiteral("strefa TYP2 z adresami, z których mniej niż dwa są w systemie"),
         QStringLiteral("alarm strefy TYP2 wymaga alarmów dwóch jej adresów (TSA): taka strefa "
                        "nie przejdzie w alarm")},
        {"UW-BEZ-ELEMENTOW", Severity::Error,
         QStringLiteral("UW w systemie z załączaniem „elementy w alaramie 2-go stopnia” bez "
                        "żadnego elementu"),
         QStringLiteral("urządzenie załączane tylko przez elementy nigdy się nie załączy")},
        {"UW-ELEMENT-STREFA-PUSTA", Severity::Error,
         QStringLiteral("element takiego UW to strefa bez adresu w systemie"),
         QStringLiteral("strefa bez dozorowanego adresu nie będzie w alarmie i nie załączy "
                        "urządzenia")},
        {"UW-ELEMENT-ADRES-POZA", Severity::Error,
         QStringLiteral("element takiego UW to adres poza systemem"),
         QStringLiteral("adresu poza systemem centrala nie dozoruje: nie załączy urządzenia")},
        {"ADR-POZA-SYSTEMEM", Severity::Warning,
         QStringLiteral("adres w strefie, ale poza systemem („NIE”)"),
         QStringLiteral("strefa liczy się przez niego jako zdefiniowana, a centrala go nie "
                        "dozoruje: zwykle adres zapomniany przy włączaniu do pętli")},
        {"ADR-ZABLOKOWANY", Severity::Warning, QStringLiteral("zablokowany adres w systemie"),
         QStringLiteral("zablokowany adres nie zgłasza alarmów; dopuszczalne w czasie prac, nie "
                        "przy przekazaniu obiektu")},
        {"STREFA-ZABLOKOWANA", Severity::Warning,
         QStringLiteral("zablokowana strefa z adresami w systemie"),
         QStringLiteral("zablokowana strefa nie zgłasza alarmów; dopuszczalne w czasie prac, "
                        "nie przy przekazaniu obiektu")},
        {"ROP-W-STREFIE-TYP2", Severity::Warning, QStringLiteral("ROP w systemie w strefie TYP2"),
         QStringLiteral("alarm strefy TYP2 czeka na drugi adres, a ROP wciska ktoś, kto widzi "
                        "pożar")},
        {"UW-NIGDY", Severity::Warning, QStringLiteral("UW w systemie z załączaniem „nigdy”"),
         QStringLiteral("urządzenie nigdy się nie załączy: zwykle zapomniany warunek, chyba że "
                        "wyjście jest w rezerwie")},
        {"UW-ELEMENT-ZABLOKOWANY", Severity::Warning,
         QStringLiteral("element UW to zablokowana strefa lub adres albo strefa, której "
                        "wszystkie adresy w systemie są zablokowane"),
         QStringLiteral("zablokowany element nie zgłasza alarmu i nie załączy urządzenia")},
        {"NAZWA-POWTORZONA", Severity::Warning,
         QStringLiteral("dwa adresy w systemie, dwie strefy z adresami albo dwa UW w systemie o "
                        "tej samej nazwie"),
         QStringLiteral("na wyświetlaczu centrali nie da się ich odróżnić")},
        {"NAZWA-PUSTA", Severity::Warning,
         QStringLiteral("adres w systemie, strefa z adresami albo UW w systemie bez nazwy"),
         QStringLiteral("wyświetlacz centrali nie powie, gdzie jest ani co to jest")},
        {"NAZWA-CUDZA", Severity::Warning,
         QStringLiteral("nazwa równa domyślnej nazwie innej pozycji tej tabeli („ADRES NR 008” "
                        "adresu 7)"),
         QStringLiteral("wyświetlacz centrali wskaże inne miejsce niż to, które zgłasza")},
        {"HASLO-DOMYSLNE", Severity::Warning,
         QStringLiteral("hasło poziomu takie jak w nowym projekcie"),
         QStringLiteral("hasło domyślne zna każdy, kto ma ten program albo instrukcję centrali")},
        {"UW-ELEMENTY-NIEUZYWANE", Severity::Note,
         QStringLiteral("elementy UW w systemie, którego załączanie jest inne niż „elementy w "
                        "alaramie 2-go stopnia”"),
         QStringLiteral("dane nie mówią, czy centrala bierze wtedy elementy pod uwagę")},
        {"UW-ELEMENT-POWTORZONY", Severity::Note,
         QStringLiteral("ten sam element w kilku polach El z-w jednego UW"),
         QStringLiteral("jedno z pól miało może wskazywać inny element")},
        {"NAZWA-DOMYSLNA", Severity::Note,
         QStringLiteral("nazwa domyślna („ADRES NR 007”) adresu w systemie, strefy z adresami "
                        "albo UW w systemie"),
         QStringLiteral("nazwa domyślna mówi numer, a nie miejsce")},
        {"HASLO-NIEPELNE", Severity::Note, QStringLiteral("hasło poziomu z niewpisanymi pozycjami"),
         QStringLiteral("dane nie mówią, czy centrala przyjmie takie hasło ani jak je wpisać")},
        {"TSA-ZERO", Severity::Note,
         QStringLiteral("TSA 00:00, gdy strefy TYP2 mają adresy w systemie"),
         QStringLiteral("dane nie mówią, jak centrala traktuje zerowy odstęp alarmów w strefie "
                        "TYP2")},
    };
    return rules;
}

int PlanCheck::Count(Severity severity) const {
    return int(std::count_if(findings.begin(), findings.end(),
                             [severity](const Finding& f) { return f.severity == severity; }));
}

// Severities in kAllSeverities order, leaving out those with no finding, e.g. "2 błędy, 1 uwaga";
// no findings give an empty text.
QString PlanCheck::CountsText() const {
    QStringList parts;
    for (Severity severity : kAllSeverities) {
        if (const int n = Count(severity)) {
            parts << SeverityCount(severity, n);
        }
    }
    return parts.join(QStringLiteral(", "));
}

// Rebuilds the marks from nothing: each table gets one empty list per row, so calling it again
// replaces every earlier mark and any pointer MarkOf gave out.
void PlanCheck::IndexMarks() {
    for (TableId table : kAllTables) {
        marks_[size_t(table)].assign(size_t(Describe(table).rows), {});
    }
    // Findings come most severe first: the first mark of a cell keeps its severity.
    for (const Finding& finding : findings) {
        for (const FindingPlace& place : finding.places) {
            // A panel-wide setting has no cell to mark.
            if (!place.item.table) {
                continue;
            }
            const TableDescription& d = Describe(*place.item.table);
            const int row = place.item.key - d.firstKey;
            // A key outside the table's rows is dropped rather than indexing past them.
            if (row < 0 || row >= d.rows) {
                continue;
            }
            auto& cells = marks_[size_t(*place.item.table)][size_t(row)];
            for (int field : place.fields) {
                auto it = std::find_if(cells.begin(), cells.end(),
                                       [field](const FieldMark& m) { return m.field == field; });
                if (it == cells.end()) {
                    cells.push_back({field, {finding.severity, finding.text}});
                } else {
                    // A cell named by several findings keeps one mark: the first finding's
                    // severity and the texts of all of them, one per line, in findings order.
                    it->mark.text += QLatin1Char('\n') + finding.text;
                }
            }
        }
    }
}

const CellMark* PlanCheck::MarkOf(TableId table, int key, int field) const {
    const auto& rows = marks_[size_t(table)];
    const int row = key - Describe(table).firstKey;
    // Gives nullptr for a key outside the rows, and for any cell before IndexMarks has run, since
    // the rows are then empty.
    if (row < 0 || row >= int(rows.size())) {
        return nullptr;
    }
    // A linear pass over the few fields marked in the row; an unmarked field gives nullptr.
    for (const FieldMark& m : rows[size_t(row)]) {
        if (m.field == field) {
            return &m.mark;
        }
    }
    return nullptr;
}

PlanCheck CheckProject(const Project& project) {
    PlanCheck check;
    check.findings = Checker(project).Run();
    // stable_sort orders by the severity's value and keeps rule order, and item order within a
    // rule, for findings of equal severity; IndexMarks must run after it, as the first mark of a
    // cell keeps its severity.
    std::stable_sort(
        check.findings.begin(), check.findings.end(),
        [](const Finding& a, const Finding& b) { return int(a.severity) < int(b.severity); });
    check.IndexMarks();
    return check;
}

bool CheckScope::Covers(const DiffItem& item) const {
    // A whole table in scope covers every item of it; otherwise the item must be listed itself,
    // which is the only way a panel-wide setting is covered.
    if (item.table && tables[size_t(*item.table)]) {
        return true;
    }
    return std::find(items.begin(), items.end(), item) != items.end();
}

bool CheckScope::Empty() const {
    // Empty only with no item listed and no table chosen.
    return items.empty() && std::none_of(tables.begin(), tables.end(), [](bool t) { return t; });
}

PlanCheck FindingsWithin(const PlanCheck& check, const CheckScope& scope) {
    PlanCheck within;
    for (const Finding& f : check.findings) {
        // A finding counts when any of its places is covered, so one that names a zone and an
        // address shows in the scope of either; findings are copied in their order, and the
        // result's marks are not indexed.
        if (std::any_of(f.places.begin(), f.places.end(),
                        [&](const FindingPlace& p) { return scope.Covers(p.item); })) {
            within.findings.push_back(f);
        }
    }
    return within;
}
