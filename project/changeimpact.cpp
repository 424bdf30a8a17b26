/*
 * Works out what a change between a baseline project and the current one asks to be tested again,
 * and draws a repeatable sample of the rest. ImpactOfChange compares the two projects and turns
 * each difference into an item with a reason. It then passes zone changes on to the zone's live
 * addresses and adds every device that an affected zone or address drives in either project's
 * cause-and-effect lists. ItemList gathers the items by kind and number and merges reasons about
 * one subject. The addresses left over become candidates for DrawSample, with the count given by
 * SampleSize.
 */
#include "changeimpact.h"

#include "causeeffect.h"
#include "cp1250.h"
#include "model.h"
#include "tables.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

// Reads a field as an integer. A missing row or text that does not parse gives the fallback, so a
// missing address row counts as out of the system (fallback 0) and as in no zone (fallback
// NO_ZONE).
int NumberIn(const TableStore& store, const Row* row, int field, int fallback) {
    if (!row) {
        return fallback;
    }
    bool ok = false;
    const int value = store.FieldText(*row, field).toInt(&ok);
    return ok ? value : fallback;
}

QString Trimmed(const QByteArray& name) {
    return Cp1250::Decode(name).trimmed();
}

// What a changed field means for the item, in a few words.
QString ChangeText(TableId table, int field) {
    // Fields with no wording of their own, and any table not listed, fall through to the generic
    // "zmiana". Every CP field gets the same text.
    switch (table) {
    case TableId::Tabela:
        switch (field) {
        case Tabela::nazwa_adr:
            return QStringLiteral("zmieniona nazwa");
        case Tabela::nr_str:
            return QStringLiteral("zmieniona strefa");
        case Tabela::typ_adr:
            return QStringLiteral("zmieniony typ");
        case Tabela::w_systemie:
            return QStringLiteral("zmieniona obecność w systemie (pętle)");
        case Tabela::blok_adr:
            return QStringLiteral("zmieniona blokada");
        }
        break;
    case TableId::Strefy:
        switch (field) {
        case Strefy::nazwa_strefy:
            return QStringLiteral("zmieniona nazwa");
        case Strefy::typ_str:
            return QStringLiteral("zmieniony typ");
        case Strefy::blok_str:
            return QStringLiteral("zmieniona blokada");
        }
        break;
    case TableId::MUW:
        switch (field) {
        case MUW::nazwa_uw:
            return QStringLiteral("zmieniona nazwa");
        case MUW::w_systemie:
            return QStringLiteral("zmieniona obecność w systemie");
        case MUW::zalaczanie:
            return QStringLiteral("zmieniony warunek załączenia");
        case MUW::wylaczanie:
            return QStringLiteral("zmieniony warunek wyłączenia");
        case MUW::czas_t_d:
            return QStringLiteral("zmienione opóźnienie T_D");
        case MUW::el_zal_1:
        case MUW::el_zal_2:
        case MUW::el_zal_3:
        case MUW::el_zal_4:
            return QStringLiteral("zmienione elementy załączające");
        case MUW::styki:
            return QStringLiteral("zmienione styki");
        case MUW::wyl_stop:
            return QStringLiteral("zmienione wyłączanie STOP");
        case MUW::test_petli:
            return QStringLiteral("zmieniony test pętli");
        }
        break;
    case TableId::CP:
        return QStringLiteral("zmieniona obecność w systemie");
    }
    return QStringLiteral("zmiana");
}

// Addresses in the system by zone.
std::map<int, std::set<int>> LiveMembers(const Project& p) {
    // Only zones 1 to NO_ZONE-1 are kept. An address in the system with zone NO_ZONE or an
    // unparseable zone is left out here; the no-zone case is taken up again when sample candidates
    // are collected.
    std::map<int, std::set<int>> members;
    for (int a = 0; a < Tabela::kRows; ++a) {
        const Row* row = p.Tabela.RowWithKey(a);
        if (NumberIn(p.Tabela, row, Tabela::w_systemie, 0) != 0) {
            const int zone = NumberIn(p.Tabela, row, Tabela::nr_str, NO_ZONE);
            if (zone >= 1 && zone < NO_ZONE) {
                members[zone].insert(a);
            }
        }
    }
    return members;
}

// Holds one retest item per kind and number. A later Add for the same key overwrites the title and
// adds its reason, so the last title given wins.
class ItemList {
  public:
    void Add(RetestItem::Kind kind, int number, const QString& title, const QString& reason) {
        RetestItem& item = items_[{int(kind), number}];
        item.kind = kind;
        item.number = number;
        item.title = title;
        // Reasons about one subject in one sentence: "strefa 2: zmieniona nazwa, zmieniony typ".
        const qsizetype colon = reason.indexOf(QStringLiteral(": "));
        // Example: the new reason "strefa 2: zmieniony typ" has its colon at 8, so the subject is
        // "strefa 2: ". An existing "strefa 2: zmieniona nazwa" starts with it and becomes "strefa
        // 2: zmieniona nazwa, zmieniony typ". "strefa 20: ..." does not match, because the subject
        // ends in the colon.
        const QString subject = reason.left(colon + 2);
        for (QString& r : item.reasons) {
            // colon > 0 covers a reason without ": ": indexOf gives -1 and the subject would be
            // the first character alone. Such reasons are only deduplicated whole below.
            if (colon > 0 && r.startsWith(subject)) {
                const QString what = reason.mid(colon + 2);
                // A repeated detail is not appended twice. Either way the reason is absorbed into
                // that sentence and Add returns.
                if (!r.mid(colon + 2).split(QStringLiteral(", ")).contains(what)) {
                    r += QStringLiteral(", ") + what;
                }
                return;
            }
        }
        if (!item.reasons.contains(reason)) {
            item.reasons.append(reason);
        }
    }
    bool Has(RetestItem::Kind kind, int number) const {
        return items_.count({int(kind), number}) > 0;
    }
    const RetestItem* Find(RetestItem::Kind kind, int number) const {
        const auto found = items_.find({int(kind), number});
        return found == items_.end() ? nullptr : &found->second;
    }
    // Copies the items out in map order: by Kind's enum order (Setting, Address, Zone, SubPanel,
    // Device), then by number.
    std::vector<RetestItem> Items() const {
        std::vector<RetestItem> list;
        for (const auto& [key, item] : items_) {
            list.push_back(item);
        }
        return list;
    }

  private:
    std::map<std::pair<int, int>, RetestItem> items_; // kind, then number: the record's order
};

} // namespace

// Ten percent rounded up, capped at 50: 0 gives 0, 1 to 10 give 1, 11 gives 2, and 491 or more
// give 50.
int SampleSize(int unaffected) {
    return std::min(50, (unaffected + 9) / 10);
}

std::vector<int> DrawSample(const std::vector<int>& candidates, int count, quint32 seed) {
    // The engine's output is fixed by the C++ standard; the library's distributions are
    // not, so the draw uses the raw numbers.
    std::mt19937 engine(seed);
    // This is a partial Fisher–Yates shuffle on a copy. Step i swaps an element chosen from
    // positions i onward into position i, so the first count positions form a draw without
    // repeats.
    std::vector<int> pool = candidates;
    // A negative count draws nothing, and a count above the number of candidates takes them all.
    count = std::clamp(count, 0, int(pool.size()));
    for (int i = 0; i < count; ++i) {
        const int j = i + int(engine() % quint32(int(pool.size()) - i));
        std::swap(pool[size_t(i)], pool[size_t(j)]);
    }
    pool.resize(size_t(count));
    // Sorted so the sample is listed in ascending order whatever order it was drawn in.
    std::sort(pool.begin(), pool.end());
    return pool;
}

ChangeImpact ImpactOfChange(const Project& baseline, const Project& project, quint32 seed) {
    ChangeImpact impact;
    impact.seed = seed;
    impact.differences = DiffProjects(baseline, project, CompareSource::File);

    // The title lambdas read names from the current project, so an item without a row there gets
    // its number alone. Numbers are zero-padded (address 12 gives "adres 012"), and the trailing
    // space is trimmed when the name is empty.
    auto addressTitle = [&](int a) {
        const Row* row = project.Tabela.RowWithKey(a);
        return QStringLiteral("adres %1 %2")
            .arg(a, 3, 10, QLatin1Char('0'))
            .arg(row ? Trimmed(project.Tabela.FieldText(*row, Tabela::nazwa_adr)) : QString())
            .trimmed();
    };
    auto zoneTitle = [&](int z) {
        const Row* row = project.Strefy.RowWithKey(z);
        return QStringLiteral("strefa %1 %2")
            .arg(z, 2, 10, QLatin1Char('0'))
            .arg(row ? Trimmed(project.Strefy.FieldText(*row, Strefy::nazwa_strefy)) : QString())
            .trimmed();
    };
    auto deviceTitle = [&](int n) {
        const Row* row = project.MUW.RowWithKey(n);
        return QStringLiteral("UW %1 %2")
            .arg(UwLabel(n), row ? Trimmed(project.MUW.FieldText(*row, MUW::nazwa_uw)) : QString())
            .trimmed();
    };

    ItemList items;
    std::set<int> changedAddresses;
    std::set<int> affectedZones;
    std::map<int, QString> zoneReasons;
    for (const Difference& d : impact.differences.differences) {
        // A difference with no table is a global setting, and its text serves as both title and
        // subject of the reason.
        if (!d.item.table) {
            items.Add(RetestItem::Kind::Setting, d.item.key, d.itemText,
                      QStringLiteral("%1: zmieniona wartość").arg(d.itemText));
            continue;
        }
        const int key = d.item.key;
        const QString what = ChangeText(*d.item.table, d.field);
        switch (*d.item.table) {
        case TableId::Tabela:
            changedAddresses.insert(key);
            items.Add(RetestItem::Kind::Address, key, addressTitle(key),
                      QStringLiteral("adres %1: %2").arg(key).arg(what));
            break;
        case TableId::Strefy:
            affectedZones.insert(key);
            items.Add(RetestItem::Kind::Zone, key, zoneTitle(key),
                      QStringLiteral("strefa %1: %2").arg(key).arg(what));
            break;
        case TableId::CP:
            items.Add(RetestItem::Kind::SubPanel, key,
                      QStringLiteral("centrala podrzędna %1").arg(key),
                      QStringLiteral("centrala podrzędna %1: %2").arg(key).arg(what));
            break;
        case TableId::MUW:
            items.Add(RetestItem::Kind::Device, key, deviceTitle(key),
                      QStringLiteral("UW %1: %2").arg(UwLabel(key), what));
            break;
        }
    }

    // A zone whose addresses in the system are not the same: its alarm behaves otherwise
    // (a TYP2 zone counts them).
    const auto before = LiveMembers(baseline);
    const auto after = LiveMembers(project);
    // Membership sets are compared whole, so an address joining or leaving the zone, or entering
    // or leaving the system, changes the set. A zone missing from one map counts as empty.
    for (int z = 1; z < NO_ZONE; ++z) {
        const auto b = before.find(z);
        const auto a = after.find(z);
        const std::set<int> none;
        if ((b == before.end() ? none : b->second) != (a == after.end() ? none : a->second)) {
            affectedZones.insert(z);
            items.Add(RetestItem::Kind::Zone, z, zoneTitle(z),
                      QStringLiteral("strefa %1: zmieniony skład").arg(z));
        }
    }
    // Every address in the system in an affected zone, with the zone's reasons.
    for (int z : affectedZones) {
        // Only zones that still have live addresses in the current project pass their reasons on.
        // A zone emptied by the change remains an item by itself.
        const auto a = after.find(z);
        if (a == after.end()) {
            continue;
        }
        // Find cannot be null here, because every zone put into affectedZones was also added as a
        // Zone item.
        const QStringList reasons = items.Find(RetestItem::Kind::Zone, z)->reasons;
        for (int address : a->second) {
            for (const QString& reason : reasons) {
                // Each zone reason is copied unchanged, so the address shows, for example, "strefa
                // 3: zmieniony typ". Reasons with the same subject still merge in Add.
                items.Add(RetestItem::Kind::Address, address, addressTitle(address), reason);
            }
        }
    }

    // Devices an affected zone or address drives, before the change or after it.
    std::set<int> affectedAddresses;
    // This must run after the zone step, so that addresses reached through a zone count as
    // initiators for the device step.
    for (const RetestItem& i : items.Items()) {
        if (i.kind == RetestItem::Kind::Address) {
            affectedAddresses.insert(i.number);
        }
    }
    // Both projects' cause and effect are searched, so a device that stopped or started being
    // driven by an affected element is listed either way.
    const std::vector<DeviceEffect> effects[2] = {CauseAndEffect(baseline),
                                                  CauseAndEffect(project)};
    // An address out of the system before and after the change raises no alarm either way.
    const bool anyInitiatorAffected =
        std::any_of(affectedAddresses.begin(), affectedAddresses.end(), [&](int a) {
            return NumberIn(baseline.Tabela, baseline.Tabela.RowWithKey(a), Tabela::w_systemie,
                            0) != 0 ||
                   NumberIn(project.Tabela, project.Tabela.RowWithKey(a), Tabela::w_systemie, 0) !=
                       0;
        });
    for (const auto& side : effects) {
        for (const DeviceEffect& d : side) {
            for (int z : affectedZones) {
                // Each affected zone that drives the device adds its own reason.
                if (d.DrivenByZone(z)) {
                    items.Add(
                        RetestItem::Kind::Device, d.nr_uw, deviceTitle(d.nr_uw),
                        QStringLiteral("UW %1: sterowane przez strefę %2").arg(d.label).arg(z));
                }
            }
            for (int a : affectedAddresses) {
                // Named as an element itself; through a zone, the zone's reason says it.
                const bool named =
                    std::any_of(d.elements.begin(), d.elements.end(),
                                [&](const CauseElement& e) { return !e.zone && e.number == a; });
                if (named) {
                    items.Add(
                        RetestItem::Kind::Device, d.nr_uw, deviceTitle(d.nr_uw),
                        QStringLiteral("UW %1: sterowane przez adres %2").arg(d.label).arg(a));
                }
            }
            // Outputs on a general alarm follow every address in the system.
            if (anyInitiatorAffected && (d.zalaczanie == 1 || d.zalaczanie == 2)) {
                // Switch-on codes 1 and 2 are the first- and second-stage alarm entries in the
                // zalaczanie code list. Such outputs are listed as soon as any affected address is
                // in the system on either side.
                items.Add(RetestItem::Kind::Device, d.nr_uw, deviceTitle(d.nr_uw),
                          QStringLiteral("UW %1: załączane alarmem (%2)")
                              .arg(d.label, SwitchOnText(d.zalaczanie)));
            }
        }
    }
    // Taken before the sample is drawn, so sampled addresses carry no reasons and never appear
    // among the affected items.
    impact.affected = items.Items();

    // Candidates are live addresses of the current project that no Address item covers: first
    // those in zones, then those in zone NO_ZONE. The sort below puts both runs into one ascending
    // list, so the same projects and seed give the same draw.
    std::vector<int> candidates;
    for (const auto& [zone, members] : after) {
        for (int a : members) {
            if (!items.Has(RetestItem::Kind::Address, a)) {
                candidates.push_back(a);
            }
        }
    }
    // Addresses in the system in no zone are initiating devices too.
    for (int a = 0; a < Tabela::kRows; ++a) {
        const Row* row = project.Tabela.RowWithKey(a);
        if (NumberIn(project.Tabela, row, Tabela::w_systemie, 0) != 0 &&
            NumberIn(project.Tabela, row, Tabela::nr_str, NO_ZONE) == NO_ZONE &&
            !items.Has(RetestItem::Kind::Address, a)) {
            candidates.push_back(a);
        }
    }
    std::sort(candidates.begin(), candidates.end());
    impact.unaffected = int(candidates.size());
    // The same seed and candidates give the same sample. The seed is kept in impact so the record
    // can show it.
    for (int a : DrawSample(candidates, SampleSize(impact.unaffected), seed)) {
        impact.sample.push_back({RetestItem::Kind::Address, a, addressTitle(a), {}});
    }
    return impact;
}
