#include "causeeffect.h"

#include "model.h"
#include "tables.h"

#include <algorithm>

namespace {

std::optional<qint32> Number(const TableStore& store, const Row& row, int field) {
    bool ok = false;
    const int value = store.FieldText(row, field).toInt(&ok);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

} // namespace

QString CauseElement::Code() const {
    return zone ? QStringLiteral("STR: %1").arg(number, 2, 10, QLatin1Char('0'))
                : QStringLiteral("ADR: %1").arg(number, 3, 10, QLatin1Char('0'));
}

bool DecodeElement(int code, bool* zone, int* number) {
    if (code >= 200 && code <= 249) {
        *zone = true;
        *number = code - 199;
        return true;
    }
    if (code >= 1000 && code <= 1499) {
        *zone = false;
        *number = code - 1000;
        return true;
    }
    return false;
}

bool DeviceEffect::FollowsElements() const {
    return zalaczanie == 3;
}

bool DeviceEffect::DrivenByZone(int zone) const {
    return std::any_of(elements.begin(), elements.end(),
                       [&](const CauseElement& e) { return e.zone && e.number == zone; });
}

bool DeviceEffect::DrivenByAddress(int address) const {
    return std::any_of(elements.begin(), elements.end(), [&](const CauseElement& e) {
        return e.zone
                   ? std::find(e.addresses.begin(), e.addresses.end(), address) != e.addresses.end()
                   : e.number == address;
    });
}

std::vector<DeviceEffect> CauseAndEffect(const Project& project) {
    // Addresses in the system by zone, and names, read once.
    std::vector<std::vector<int>> zoneAddresses(size_t(NO_ZONE) + 1);
    std::vector<bool> addressLive(size_t(Tabela::kRows), false);
    std::vector<QByteArray> addressNames(size_t(Tabela::kRows));
    for (int a = 0; a < Tabela::kRows; ++a) {
        const Row* row = project.Tabela.RowWithKey(a);
        if (!row) {
            continue;
        }
        addressNames[size_t(a)] = project.Tabela.FieldText(*row, Tabela::nazwa_adr);
        const bool inSystem = Number(project.Tabela, *row, Tabela::w_systemie).value_or(0) != 0;
        addressLive[size_t(a)] = inSystem;
        const int zone = Number(project.Tabela, *row, Tabela::nr_str).value_or(NO_ZONE);
        if (inSystem && zone >= 1 && zone < NO_ZONE) {
            zoneAddresses[size_t(zone)].push_back(a);
        }
    }
    std::vector<DeviceEffect> devices;
    for (int n = MUW::kFirstKey; n < MUW::kFirstKey + MUW::kRows; ++n) {
        const Row* row = project.MUW.RowWithKey(n);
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
        d.czasTdSeconds = td.isNull ? 0 : td.number / 1000;
        const int elementFields[] = {MUW::el_zal_1, MUW::el_zal_2, MUW::el_zal_3, MUW::el_zal_4};
        for (int s = 0; s < 4; ++s) {
            CauseElement e;
            e.slot = s + 1;
            if (!DecodeElement(Number(project.MUW, *row, elementFields[s]).value_or(0), &e.zone,
                               &e.number)) {
                continue;
            }
            if (e.zone) {
                e.addresses = zoneAddresses[size_t(e.number)];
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

QString DelayText(int seconds) {
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
