/*
 * Holds the display lists of every coded field and answers lookups from them. Codes picks a list
 * by table and field, and some fixed lists are shared between fields. IsCodeOf checks against
 * per-field flag arrays built once from those same lists, while CodeText and DisplayText turn a
 * stored value back into its display text. The lists are function-local statics built on first use
 * and returned by reference, so a caller may keep the reference and compare addresses.
 */
#include "codes.h"

#include "cp1250.h"
#include "model.h"
#include "tabledescription.h"
#include "timetext.h"

#include <algorithm>
#include <array>

namespace {

using List = std::vector<CodeEntry>;

const List kNoYes{{0, "NIE"}, {1, "TAK"}};
const List kZoneType{{0, "TYP1"}, {1, "TYP2"}};
const List kNone{};

// Zones 1 to 50 in order, then NO_ZONE as the last entry offered.
const List& ZoneNumbers() {
    static const List list = [] {
        List l;
        for (int z = 1; z <= 50; ++z) {
            l.push_back({z, QString::number(z)});
        }
        l.push_back({NO_ZONE, "BRAK"});
        return l;
    }();
    return list;
}

// 551 entries: "---" as code 0, zones 1-50 as codes 200-249, and addresses 0-499 as codes
// 1000-1499. CodeText relies on exactly this order.
const List& Elements() {
    static const List list = [] {
        List l{{0, "---"}};
        for (int z = 1; z <= 50; ++z) {
            l.push_back({ZoneElementCode(z), QString("STR: %1").arg(z, 2, 10, QChar('0'))});
        }
        for (int a = 0; a < 500; ++a) {
            l.push_back({AddressElementCode(a), QString("ADR: %1").arg(a, 3, 10, QChar('0'))});
        }
        return l;
    }();
    return list;
}

} // namespace

const std::vector<CodeEntry>& Codes(TableId table, int field) {
    static const List addressType{
        {0, "ROP"}, {2, "czujka z kasowaniem"}, {1, "czujka bez kasowania"}};
    static const List loops{{0, "NIE"}, {1, "LA"}, {2, "LB"}, {3, "LA i LB"}};
    static const List switchOn{{0, "nigdy"},
                               {1, "alarm 1-go stopnia do potwierdzenia"},
                               {2, "alarm 2-go stopna"},
                               {3, "elementy w alaramie 2-go stopnia"},
                               {4, "nowa awaria"},
                               {5, "awaria"},
                               {6, "zasilanie awaryjne"},
                               {7, "zawsze"}};
    static const List switchOff{{0, "zasilanie"}, {1, "koniec waruknu załączenia"}};
    static const List contacts{{0, "NO"}, {1, "NC"}};

    // A field not named under its table, or a table not listed, gets kNone, whose emptiness marks
    // the field as holding no code.
    switch (table) {
    case TableId::Tabela:
        switch (field) {
        case Tabela::nr_str:
            return ZoneNumbers();
        case Tabela::typ_str:
            return kZoneType;
        case Tabela::zdef_str:
        case Tabela::blok_str:
        case Tabela::blok_adr:
            return kNoYes;
        case Tabela::typ_adr:
            return addressType;
        case Tabela::w_systemie:
            return loops;
        }
        break;
    case TableId::Strefy:
        switch (field) {
        case Strefy::typ_str:
            return kZoneType;
        case Strefy::zdef_str:
        case Strefy::blok_str:
            return kNoYes;
        }
        break;
    case TableId::MUW:
        switch (field) {
        case MUW::w_systemie:
        case MUW::test_petli:
        case MUW::wyl_stop:
            return kNoYes;
        case MUW::zalaczanie:
            return switchOn;
        case MUW::wylaczanie:
            return switchOff;
        case MUW::styki:
            return contacts;
        case MUW::el_zal_1:
        case MUW::el_zal_2:
        case MUW::el_zal_3:
        case MUW::el_zal_4:
            return Elements();
        }
        break;
    case TableId::CP:
        if (field == CP::w_systemie) {
            return kNoYes;
        }
        break;
    }
    return kNone;
}

// Any flag other than staffPresent gets the autoChange list.
const std::vector<CodeEntry>& Codes(GlobalFlag flag) {
    static const List staff{{0, "nieob."}, {1, "obecny"}};
    static const List autoChange{{0, "nie"}, {1, "tak"}};
    return flag == GlobalFlag::staffPresent ? staff : autoChange;
}

namespace {

bool Contains(const List& list, int code) {
    for (const CodeEntry& entry : list) {
        if (entry.code == code) {
            return true;
        }
    }
    return false;
}

} // namespace

namespace {

// Each field's codes as a flag per number, made once from the lists: a load checks some
// 3,000 codes.
constexpr size_t kMaxFields = 16;
using CodeFlags = std::array<std::array<std::vector<char>, kMaxFields>, 4>;

CodeFlags MakeCodeFlags() {
    // Indexed by size_t(t), so every table id must be below 4, and only the first kMaxFields
    // fields of a schema get flags. Each vector is sized to the largest code plus one, for example
    // 1500 for the element fields.
    CodeFlags all{};
    for (TableId t : kAllTables) {
        for (size_t f = 0; f < Describe(t).schema->fields.size() && f < kMaxFields; ++f) {
            std::vector<char>& codes = all[size_t(t)][f];
            for (const CodeEntry& entry : Codes(t, int(f))) {
                codes.resize(std::max(codes.size(), size_t(entry.code) + 1));
                codes[size_t(entry.code)] = 1;
            }
        }
    }
    return all;
}

} // namespace

bool IsCodeOf(TableId table, int field, int code) {
    static const CodeFlags flags = MakeCodeFlags();
    // A field at or past kMaxFields reports no codes at all.
    if (field < 0 || size_t(field) >= kMaxFields) {
        return false;
    }
    const std::vector<char>& codes = flags[size_t(table)][size_t(field)];
    // unsigned(code) turns a negative code into a very large value, so it fails the size test
    // instead of indexing below zero.
    return size_t(unsigned(code)) < codes.size() && codes[size_t(code)] != 0;
}

bool IsCodeOf(GlobalFlag flag, int code) {
    return Contains(Codes(flag), code);
}

std::optional<QString> CodeText(TableId table, int field, int code) {
    const List& list = Codes(table, field);
    // Compared by address: only the element fields return the shared Elements() static.
    if (&list == &Elements()) {
        // 551 entries: compute rather than search.
        if (code == 0) {
            return list[0].text;
        }
        if (code >= ZoneElementCode(1) && code <= ZoneElementCode(50)) {
            // Zone code 200 maps to index 1 and code 249 to index 50. Address code 1000 maps to
            // index 51 and code 1499 to index 550.
            return list[size_t(code - ZoneElementCode(1) + 1)].text;
        }
        if (code >= AddressElementCode(0) && code <= AddressElementCode(499)) {
            return list[size_t(code - AddressElementCode(0) + 51)].text;
        }
        return std::nullopt;
    }
    for (const CodeEntry& entry : list) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    return std::nullopt;
}

QString DisplayText(TableId table, int field, const QByteArray& stored) {
    if (table == TableId::MUW && field == MUW::nr_uw) {
        return UwLabel(stored.toInt());
    }
    if (table == TableId::MUW && field == MUW::czas_t_d) {
        // Stored as "HH:MM:SS"; mid(3, 5) drops the hours, so "00:01:30" shows as "01:30".
        return QString::fromLatin1(stored.mid(3, 5)); // HH:MM:SS shown as MM:SS
    }
    if (!Codes(table, field).empty()) {
        bool ok = false;
        const int code = stored.toInt(&ok);
        // Only the plain decimal form counts as a code ("07" is not one).
        if (ok && QByteArray::number(code) == stored) {
            if (auto text = CodeText(table, field, code)) {
                return *text;
            }
        }
    }
    // Fields without codes, values that are not plain decimals and codes with no entry all show
    // the decoded stored bytes.
    return Cp1250::Decode(stored);
}
