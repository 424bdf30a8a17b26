/*
 * Derives cause and effect from the project tables alone. CauseAndEffect reads each address once
 * (name, in-system flag, zone), then decodes the four element codes of each executive device in
 * the system into zone or address elements. BuildCauseEffectMatrix turns that list into one column
 * per device, one row per distinct element and a flat row-major link grid filled in two passes:
 * direct element links first, then zone-membership links, which never overwrite a direct one. The
 * other functions format codes, conditions, number ranges and hints for display.
 */
#include "causeeffect.h"

#include "codes.h"
#include "cp1250.h"
#include "delaytext.h"
#include "model.h"
#include "tables.h"

#include <QStringList>

#include <algorithm>
#include <map>

namespace {

// Parses the field's text; text that is not a whole number gives nullopt, which the callers
// replace with their own default.
std::optional<qint32> Number(const TableStore& store, const Row& row, int field) {
    bool ok = false;
    const int value = store.FieldText(row, field).toInt(&ok);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

} // namespace

QString CauseElement::Code() const {
    // Zones are padded to two digits and addresses to three: zone 5 gives "STR: 05", address 17
    // gives "ADR: 017".
    return zone ? QStringLiteral("STR: %1").arg(number, 2, 10, QLatin1Char('0'))
                : QStringLiteral("ADR: %1").arg(number, 3, 10, QLatin1Char('0'));
}

bool DecodeElement(int code, bool* zone, int* number) {
    // Zone codes run from ZoneElementCode(1) to ZoneElementCode(Strefy::kRows) inclusive, and the
    // number is the offset from ZoneElementCode(0), so ZoneElementCode(1) decodes as zone 1.
    if (code >= ZoneElementCode(1) && code <= ZoneElementCode(Strefy::kRows)) {
        *zone = true;
        *number = code - ZoneElementCode(0);
        return true;
    }
    // The address range is half-open, giving address numbers 0 to Tabela::kRows - 1.
    if (code >= AddressElementCode(0) && code < AddressElementCode(Tabela::kRows)) {
        *zone = false;
        *number = code - AddressElementCode(0);
        return true;
    }
    return false;
}

bool DeviceEffect::FollowsElements() const {
    // Only condition code 3 counts as following the elements.
    return zalaczanie == 3;
}

bool DeviceEffect::DrivenByZone(int zone) const {
    return std::any_of(elements.begin(), elements.end(),
                       [&](const CauseElement& e) { return e.zone && e.number == zone; });
}

bool DeviceEffect::DrivenByAddress(int address) const {
    return std::any_of(elements.begin(), elements.end(), [&](const CauseElement& e) {
        // A zone element matches only through its list of in-system addresses, so an address
        // outside the system is never driven through its zone.
        return e.zone
                   ? std::find(e.addresses.begin(), e.addresses.end(), address) != e.addresses.end()
                   : e.number == address;
    });
}

std::vector<DeviceEffect> CauseAndEffect(const Project& project) {
    // Addresses in the system by zone, and names, read once.
    std::vector<std::vector<int>> zoneAddresses(size_t(NO_ZONE) + 1);
    std::vector<bool> addressLive(size_t(Tabela::kRows), false);
    std::vector<QByteArray> addressNames(static_cast<size_t>(Tabela::kRows));
    for (int a = 0; a < Tabela::kRows; ++a) {
        const Row* row = project.Tabela.RowWithKey(a);
        // A missing address row keeps an empty name and counts as out of the system.
        if (!row) {
            continue;
        }
        addressNames[size_t(a)] = project.Tabela.FieldText(*row, Tabela::nazwa_adr);
        // A missing or unreadable in-system flag counts as out of the system, and a missing zone
        // as NO_ZONE.
        const bool inSystem = Number(project.Tabela, *row, Tabela::w_systemie).value_or(0) != 0;
        addressLive[size_t(a)] = inSystem;
        const int zone = Number(project.Tabela, *row, Tabela::nr_str).value_or(NO_ZONE);
        if (inSystem && zone >= 1 && zone < NO_ZONE) {
            // Addresses are appended in ascending order, so each zone's list ascends, as
            // NumberRanges expects.
            zoneAddresses[size_t(zone)].push_back(a);
        }
    }
    std::vector<DeviceEffect> devices;
    for (int n = MUW::kFirstKey; n < MUW::kFirstKey + MUW::kRows; ++n) {
        const Row* row = project.MUW.RowWithKey(n);
        // Devices are taken in ascending number; missing rows and devices out of the system are
        // left out.
        if (!row || Number(project.MUW, *row, MUW::w_systemie).value_or(0) == 0) {
            continue;
        }
        DeviceEffect d;
        d.nr_uw = n;
        d.label = UwLabel(n);
        d.name = project.MUW.FieldText(*row, MUW::nazwa_uw);
        d.zalaczanie = Number(project.MUW, *row, MUW::zalaczanie).value_or(0);
        d.wylaczanie = Number(project.MUW, *row, MUW::wylaczanie).value_or(0);
        const Cell& td = (*row)[size_t(MUW::czas_t_d)];
        // A null cell gives 0; otherwise the stored number is divided by 1000, dropping the
        // remainder (90500 gives 90).
        d.czasTdSeconds = td.isNull ? 0 : td.number / 1000;
        const int elementFields[] = {MUW::el_zal_1, MUW::el_zal_2, MUW::el_zal_3, MUW::el_zal_4};
        for (int s = 0; s < 4; ++s) {
            CauseElement e;
            e.slot = s + 1;
            // An element code that cannot be read or decoded drops that element, but the others
            // keep their own 1-based slot, so slot numbers may have gaps.
            if (!DecodeElement(Number(project.MUW, *row, elementFields[s]).value_or(0), &e.zone,
                               &e.number)) {
                continue;
            }
            if (e.zone) {
                e.addresses = zoneAddresses[size_t(e.number)];
                // A zone element is live when its zone holds at least one address in the system;
                // its name stays empty if the zone has no row.
                e.live = !e.addresses.empty();
                if (const Row* zoneRow = project.Strefy.RowWithKey(e.number)) {
                    e.name = project.Strefy.FieldText(*zoneRow, Strefy::nazwa_strefy);
                }
            } else {
                e.live = addressLive[size_t(e.number)];
                e.name = addressNames[size_t(e.number)];
            }
            d.elements.push_back(std::move(e));
        }
        devices.push_back(std::move(d));
    }
    return devices;
}

QString SwitchOnText(int zalaczanie) {
    switch (zalaczanie) {
    case 0:
        return QStringLiteral("nigdy");
    case 1:
        return QStringLiteral("alarm 1-go stopnia do potwierdzenia");
    case 2:
        return QStringLiteral("alarm 2-go stopnia");
    case 3:
        return QStringLiteral("elementy w alarmie 2-go stopnia");
    case 4:
        return QStringLiteral("nowa awaria");
    case 5:
        return QStringLiteral("awaria");
    case 6:
        return QStringLiteral("zasilanie awaryjne");
    case 7:
        return QStringLiteral("zawsze");
    }
    return QStringLiteral("?");
}

QString SwitchOffText(int wylaczanie) {
    return wylaczanie == 1 ? QStringLiteral("koniec warunku załączenia")
                           : QStringLiteral("zasilanie");
}

QString NumberRanges(const std::vector<int>& numbers) {
    QStringList parts;
    // Each pass extends j across consecutive values: {0, 1, 2, 5, 7, 8} gives "0–2, 5, 7–8". A
    // repeated value breaks a run ({3, 3} gives "3, 3"), and an empty list gives an empty string.
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) {
            ++j;
        }
        parts << (i == j ? QString::number(numbers[i])
                         : QStringLiteral("%1–%2").arg(numbers[i]).arg(numbers[j]));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

namespace {

// A name as the user typed it: the panel's padding is not part of it.
QString Typed(const QByteArray& stored) {
    QByteArray name = stored;
    // Only trailing spaces are removed; leading ones are kept before the CP1250 decoding.
    while (name.endsWith(' ')) {
        name.chop(1);
    }
    return Cp1250::Decode(name);
}

QString ZoneCode(int zone) {
    return QStringLiteral("STR: %1").arg(zone, 2, 10, QLatin1Char('0'));
}

QString Joined(const QString& code, const QString& name) {
    return name.isEmpty() ? code : code + QLatin1Char(' ') + name;
}

QString SlotText(const std::vector<int>& numbers) {
    QStringList names;
    for (int s : numbers) {
        names << QStringLiteral("El z-w UW %1").arg(s);
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

QString MatrixColumn::Head() const {
    return Joined(QStringLiteral("UW ") + label, name);
}

QString MatrixRow::Code() const {
    return zone ? ZoneCode(number) : QStringLiteral("ADR: %1").arg(number, 3, 10, QLatin1Char('0'));
}

QString MatrixRow::Head() const {
    return Joined(Code(), name);
}

QString MatrixRow::Hint() const {
    if (zone) {
        return live ? QStringLiteral("%1: adresy w systemie %2 (%3)")
                          .arg(Head(), NumberRanges(addresses))
                          .arg(addresses.size())
                    : QStringLiteral("%1: brak adresów w systemie, strefa nic nie steruje")
                          .arg(Head());
    }
    const QString where =
        addressZone >= 1 && addressZone < NO_ZONE
            ? QStringLiteral("strefa ") + Joined(ZoneCode(addressZone).mid(5), addressZoneName)
            : QStringLiteral("bez strefy");
    return live ? QStringLiteral("%1: %2").arg(Head(), where)
                : QStringLiteral("%1: %2, poza systemem, nic nie steruje").arg(Head(), where);
}

QString DriveMark(Drive drive) {
    switch (drive) {
    case Drive::Element:
        return QStringLiteral("X");
    case Drive::InZone:
        return QStringLiteral("(X)");
    case Drive::None:
        break;
    }
    return {};
}

QString DriveLegend() {
    return QStringLiteral("X: strefa lub adres jest elementem załączającym urządzenia; "
                          "(X): adres w systemie należy do strefy, która nim jest.");
}

QString CauseEffectMatrix::LinkText(int row, int column) const {
    const MatrixRow& r = rows[size_t(row)];
    const MatrixColumn& c = columns[size_t(column)];
    const MatrixLink& link = At(row, column);
    QString text;
    // An unlinked cell returns at once without conditions; the linked cases add the out-of-system
    // note and then the device's conditions and T_D.
    switch (link.drive) {
    case Drive::None:
        return QStringLiteral("%1 nie steruje %2").arg(r.Head(), c.Head());
    case Drive::Element:
        text = QStringLiteral("%1 steruje %2 (%3)")
                   .arg(r.Head(), c.Head(), SlotText(link.elementSlots));
        break;
    case Drive::InZone:
        text = QStringLiteral("%1 steruje %2 przez strefę %3 (%4)")
                   .arg(r.Head(), c.Head(), ZoneCode(link.viaZone), SlotText(link.elementSlots));
        break;
    }
    if (!r.live) {
        text += r.zone ? QStringLiteral(", ale strefa nie ma adresów w systemie")
                       : QStringLiteral(", ale adres jest poza systemem");
    }
    return text + QStringLiteral("; załączanie: %1; wyłączanie: %2; T_D %3")
                      .arg(c.switchOn, c.switchOff, c.delay);
}

CauseEffectMatrix BuildCauseEffectMatrix(const Project& project) {
    CauseEffectMatrix m;
    const std::vector<DeviceEffect> devices = CauseAndEffect(project);
    // Rows: every zone and address named by a device, zones first.
    std::map<std::pair<bool, int>, size_t> rowOf; // (address, number): zones sort first
    for (const DeviceEffect& d : devices) {
        MatrixColumn c;
        c.nr_uw = d.nr_uw;
        c.label = d.label;
        c.name = Typed(d.name);
        c.zalaczanie = d.zalaczanie;
        c.switchOn = SwitchOnText(d.zalaczanie);
        c.switchOff = SwitchOffText(d.wylaczanie);
        c.delay = DelayText::Format(d.czasTdSeconds * 1000);
        m.columns.push_back(std::move(c));
        for (const CauseElement& e : d.elements) {
            rowOf.emplace(std::make_pair(!e.zone, e.number), 0);
        }
    }
    // Row indices are given in map order, only after every element has been collected.
    for (auto& [key, index] : rowOf) {
        const auto [isAddress, number] = key;
        index = m.rows.size();
        MatrixRow r;
        r.zone = !isAddress;
        r.number = number;
        if (r.zone) {
            if (const Row* row = project.Strefy.RowWithKey(number)) {
                r.name = Typed(project.Strefy.FieldText(*row, Strefy::nazwa_strefy));
            }
        } else if (const Row* row = project.Tabela.RowWithKey(number)) {
            r.name = Typed(project.Tabela.FieldText(*row, Tabela::nazwa_adr));
            // A zone text that does not parse gives 0, which Hint reports as "bez strefy".
            r.addressZone = project.Tabela.FieldText(*row, Tabela::nr_str).toInt();
            if (const Row* zoneRow = project.Strefy.RowWithKey(r.addressZone)) {
                r.addressZoneName = Typed(project.Strefy.FieldText(*zoneRow, Strefy::nazwa_strefy));
            }
        }
        m.rows.push_back(std::move(r));
    }
    // Laid out row by row at row * columns + column, the same indexing At uses.
    m.links.resize(m.rows.size() * m.columns.size());
    auto link = [&](size_t row, size_t column) -> MatrixLink& {
        return m.links[row * m.columns.size() + column];
    };
    // The index c serves both devices and columns, since one column was pushed per device in the
    // same order.
    for (size_t c = 0; c < devices.size(); ++c) {
        for (const CauseElement& e : devices[c].elements) {
            const size_t row = rowOf.at({!e.zone, e.number});
            MatrixRow& r = m.rows[row];
            // Every device naming the row supplies the same live flag and address list, since both
            // come from the single read in CauseAndEffect.
            r.live = e.live;
            if (e.zone) {
                r.addresses = e.addresses;
            }
            MatrixLink& direct = link(row, c);
            direct.drive = Drive::Element;
            // A device naming the same row in several slots gets each slot appended to one link.
            direct.elementSlots.push_back(e.slot);
        }
    }
    // An address row drives through each zone element its zone is, unless it is an
    // element of the same device itself.
    for (size_t c = 0; c < devices.size(); ++c) {
        for (const CauseElement& e : devices[c].elements) {
            if (!e.zone) {
                continue;
            }
            // Only addresses that some device names as an element have a row; other addresses of
            // the zone are passed over.
            for (int address : e.addresses) {
                const auto found = rowOf.find({true, address});
                if (found == rowOf.end()) {
                    continue;
                }
                MatrixLink& through = link(found->second, c);
                // This pass runs after all direct links are set, so a direct Element link is never
                // turned into an InZone one.
                if (through.drive == Drive::Element) {
                    continue;
                }
                through.drive = Drive::InZone;
                through.viaZone = e.number;
                // The same zone named in two slots of one device appends both slots to the link.
                through.elementSlots.push_back(e.slot);
            }
        }
    }
    return m;
}
