/*
 * Compares two projects setting by setting and row by row, in the texts the grids show, and writes
 * chosen differences back into a project. DiffProjects goes through the global items and then the
 * four tables in send order. It records each Difference with both sides' shown values.
 * TakeDifferences and ValuesNow later compare the stored first value with the project's current
 * text, so a value edited since the comparison is noticed. PerTable and DifferingItems summarise
 * the list and rely on all fields of one item lying next to each other. CheckReadBack repeats the
 * panel-mode comparison after a send, and the two byte functions flatten a project so that two
 * configurations can be tested for equality.
 */
#include "projectdiff.h"

#include "codes.h"
#include "cp1250.h"
#include "model.h"
#include "propagation.h"
#include "tabledescription.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// Bytes a name occupies on the panel; PanelName pads or cuts every name to this length before
// names are compared.
constexpr int kPanelNameLength = 12;

const QString kSettings = QStringLiteral("Ustawienia");
const QString kValue = QStringLiteral("Wartość");

// Indexed by a GlobalItem's number, so the order must follow the enum's order exactly;
// DiffItemName and the Difference records read names from here.
const std::array<QString, kGlobalItems> kGlobalNames = {
    QStringLiteral("TAR"),
    QStringLiteral("TP"),
    QStringLiteral("TS"),
    QStringLiteral("TSA"),
    QStringLiteral("Personel"),
    QStringLiteral("auto. zm."),
    QStringLiteral("Czas auto. zm."),
    QStringLiteral("Poziom 1"),
    QStringLiteral("Poziom 2"),
    QStringLiteral("Poziom 3"),
};

// The tables in the order a full send goes through them.
constexpr TableId kSendOrder[] = {TableId::Tabela, TableId::Strefy, TableId::CP, TableId::MUW};

// Relies on the enum order: the three level passwords are the last items, so every item from
// passwordLevel1 on counts as a password.
bool IsPassword(GlobalItem item) {
    return item >= GlobalItem::passwordLevel1;
}

bool IsStaffSetting(GlobalItem item) {
    return item == GlobalItem::staffPresent || item == GlobalItem::autoChange ||
           item == GlobalItem::autoChangeTime;
}

// "Personel, auto. zm., Czas auto. zm. w stary.prc: brak w pliku (wersja 1.6), nie
// porównano." for a project whose file held no staff settings; empty otherwise.
QString AbsentSettingsNote(const Project& project) {
    // Every staff setting missing from a file carries the same version text, so keeping the last
    // one found is enough. The names collect each absent item, for example all three staff
    // settings joined by commas.
    const GlobalSettings& g = project.globals;
    QStringList names;
    std::optional<QString> text;
    for (int i = 0; i < kGlobalItems; ++i) {
        if (const auto absent = AbsentSettingText(g, GlobalItem(i))) {
            names << kGlobalNames[size_t(i)];
            text = absent;
        }
    }
    // No setting absent means no note, and DiffProjects then adds no line for this side.
    if (!text) {
        return {};
    }
    return QStringLiteral("%1 w %2: %3, nie porównano.")
        .arg(names.join(QStringLiteral(", ")), QFileInfo(project.ProjectFileName).fileName(),
             *text);
}

// A global setting's value as the main window shows it.
QString GlobalText(const GlobalSettings& g, GlobalItem item) {
    // Limits show as minutes and seconds, flags as the text of code 0 or 1 from the field's code
    // list, and passwords as their stored bytes decoded from Windows-1250.
    switch (item) {
    case GlobalItem::TAR:
    case GlobalItem::TP:
    case GlobalItem::TS:
    case GlobalItem::TSA:
        return g.Limit(int(item)).toString(QStringLiteral("mm:ss"));
    case GlobalItem::staffPresent:
        return Codes(GlobalFlag::staffPresent)[g.staffPresent ? 1 : 0].text;
    case GlobalItem::autoChange:
        return Codes(GlobalFlag::autoChange)[g.autoChange ? 1 : 0].text;
    case GlobalItem::autoChangeTime:
        return g.autoChangeTime.toString(QStringLiteral("HH:mm:ss"));
    case GlobalItem::passwordLevel1:
        return Cp1250::Decode(g.passwordLevel1);
    case GlobalItem::passwordLevel2:
        return Cp1250::Decode(g.passwordLevel2);
    case GlobalItem::passwordLevel3:
        return Cp1250::Decode(g.passwordLevel3);
    }
    return {};
}

// Compares stored values, not shown texts, so two limits that format alike but differ underneath
// still count as different.
bool SameGlobal(const GlobalSettings& a, const GlobalSettings& b, GlobalItem item) {
    switch (item) {
    case GlobalItem::TAR:
    case GlobalItem::TP:
    case GlobalItem::TS:
    case GlobalItem::TSA:
        return a.Limit(int(item)) == b.Limit(int(item));
    case GlobalItem::staffPresent:
        return a.staffPresent == b.staffPresent;
    case GlobalItem::autoChange:
        return a.autoChange == b.autoChange;
    case GlobalItem::autoChangeTime:
        return a.autoChangeTime == b.autoChangeTime;
    case GlobalItem::passwordLevel1:
        return a.passwordLevel1 == b.passwordLevel1;
    case GlobalItem::passwordLevel2:
        return a.passwordLevel2 == b.passwordLevel2;
    case GlobalItem::passwordLevel3:
        return a.passwordLevel3 == b.passwordLevel3;
    }
    return true;
}

// Copies exactly one item and leaves the rest of the settings untouched; TakeDifferences calls it
// once for each chosen global difference.
void TakeGlobal(GlobalSettings& to, const GlobalSettings& from, GlobalItem item) {
    switch (item) {
    case GlobalItem::TAR:
    case GlobalItem::TP:
    case GlobalItem::TS:
    case GlobalItem::TSA:
        to.Limit(int(item)) = from.Limit(int(item));
        break;
    case GlobalItem::staffPresent:
        to.staffPresent = from.staffPresent;
        break;
    case GlobalItem::autoChange:
        to.autoChange = from.autoChange;
        break;
    case GlobalItem::autoChangeTime:
        to.autoChangeTime = from.autoChangeTime;
        break;
    case GlobalItem::passwordLevel1:
        to.passwordLevel1 = from.passwordLevel1;
        break;
    case GlobalItem::passwordLevel2:
        to.passwordLevel2 = from.passwordLevel2;
        break;
    case GlobalItem::passwordLevel3:
        to.passwordLevel3 = from.passwordLevel3;
        break;
    }
}

// Whether a field is a name, which the panel holds as 12 characters padded with blanks.
bool IsName(TableId table, int field) {
    return (table == TableId::Tabela && field == Tabela::nazwa_adr) ||
           (table == TableId::Strefy && field == Strefy::nazwa_strefy) ||
           (table == TableId::MUW && field == MUW::nazwa_uw);
}

// Whether zone propagation computes a field: such a column differs only when its source
// does, and that difference is already reported.
bool IsDerived(TableId table, int field) {
    if (table == TableId::Tabela) {
        return field == Tabela::nazwa_strefy || field == Tabela::typ_str ||
               field == Tabela::zdef_str || field == Tabela::blok_str;
    }
    return table == TableId::Strefy && field == Strefy::zdef_str;
}

// A name as the panel holds it: cut or padded to 12 bytes; control characters come back
// from the panel as blanks.
QByteArray PanelName(QByteArray name) {
    // Truncation is on: "ABC" becomes "ABC" followed by 9 blanks, and a 15-byte name keeps only
    // its first 12 bytes.
    name = name.leftJustified(kPanelNameLength, ' ', true);
    // Any byte below 0x20 becomes a blank, so a stored control character compares equal to what
    // the panel returns.
    for (char& c : name) {
        if (quint8(c) < 0x20) {
            c = ' ';
        }
    }
    return name;
}

// The fields a comparison looks at: the grid's columns without the key and the derived
// columns, in the grid's order.
std::vector<int> ComparedFields(TableId table) {
    std::vector<int> fields;
    const TableDescription& d = Describe(table);
    for (const ColumnDescription& c : d.columns) {
        // The key is left out because rows are already matched by key; derived columns are left
        // out because any difference in them follows from a difference in their source.
        if (c.field != d.KeyField() && !IsDerived(table, c.field)) {
            fields.push_back(c.field);
        }
    }
    return fields;
}

// The rows of a table by key (index key - firstKey); nullptr where a key has no row.
std::vector<const Row*> RowsByKey(const TableStore& store, const TableDescription& d) {
    // One slot per possible key, so both projects index their rows the same way and a missing row
    // stays nullptr.
    std::vector<const Row*> rows(size_t(d.rows), nullptr);
    store.ForEachRowInOrder([&](const Row& row) {
        const Cell& key = row[size_t(d.KeyField())];
        // Example: with firstKey 1, key 12 lands in slot 11. Null keys and keys outside the
        // table's range are skipped.
        const int index = key.number - d.firstKey;
        // When two rows share a key, the first one in row order wins.
        if (!key.isNull && index >= 0 && index < d.rows && !rows[size_t(index)]) {
            rows[size_t(index)] = &row;
        }
    });
    return rows;
}

QByteArray StoredText(const TableStore& store, const Row* row, int field) {
    // A missing row reads as an empty text, so PanelConfigurationBytes writes empty fields for it.
    return row ? store.FieldText(*row, field) : QByteArray();
}

QByteArray ComparedText(TableId table, int field, const QByteArray& stored) {
    return IsName(table, field) ? PanelName(stored) : stored;
}

// What the grid shows for a stored value; a name without the padding the panel adds.
QString ShownText(TableId table, int field, const QByteArray& stored) {
    if (IsName(table, field)) {
        QByteArray name = stored;
        // Only trailing blanks are removed, so a name with leading blanks still shows them.
        while (name.endsWith(' ')) {
            name.chop(1);
        }
        return Cp1250::Decode(name);
    }
    return DisplayText(table, field, stored);
}

QString ItemText(TableId table, int key) {
    return table == TableId::MUW ? UwLabel(key) : QString::number(key);
}

QString FieldTitle(TableId table, int field) {
    for (const ColumnDescription& c : Describe(table).columns) {
        if (c.field == field) {
            return c.title;
        }
    }
    // Used when no grid column shows the field; the schema's field name then serves as the title.
    return QString::fromLatin1(Describe(table).schema->fields[size_t(field)].name);
}

} // namespace

std::optional<QString> AbsentSettingText(const GlobalSettings& g, GlobalItem item) {
    // Only the three staff settings can be absent, and only when the project records the version
    // of the file that lacked them.
    if (!IsStaffSetting(item) || !g.staffSettingsAbsentFrom) {
        return std::nullopt;
    }
    // The version as the file wrote it, without what a terminal or a label would act on.
    QString version = Cp1250::Decode(*g.staffSettingsAbsentFrom);
    // Example: a version containing a tab shows that character as "?".
    for (QChar& c : version) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            c = QChar('?');
        }
    }
    // A file whose header had nothing after the first five characters gives an empty version,
    // which gets its own wording.
    if (version.isEmpty()) {
        return QStringLiteral("brak w pliku (bez numeru wersji)");
    }
    return QStringLiteral("brak w pliku (wersja %1)").arg(version);
}

int SendOrderOf(const std::optional<TableId>& table) {
    // The settings come first (0), then each table at its position plus one, which matches the
    // indices PerTable builds.
    if (!table) {
        return 0;
    }
    for (int i = 0; i < 4; ++i) {
        if (kSendOrder[i] == *table) {
            return i + 1;
        }
    }
    return 5;
}

QString DiffTableName(const std::optional<TableId>& table) {
    return table ? Describe(*table).caption : kSettings;
}

QString DiffItemName(const DiffItem& item) {
    if (item.table) {
        return ItemText(*item.table, item.key);
    }
    // A key outside the range of global items gets an empty name rather than an out-of-range read.
    return item.key >= 0 && item.key < kGlobalItems ? kGlobalNames[size_t(item.key)] : QString();
}

std::vector<DiffItem> ProjectComparison::DifferingItems() const {
    std::vector<DiffItem> items;
    for (const Difference& d : differences) {
        // Only neighbouring duplicates are merged, which is enough because DiffProjects writes all
        // fields of one item together.
        if (items.empty() || !(items.back() == d.item)) {
            items.push_back(d.item);
        }
    }
    return items;
}

std::vector<TableDifferences> ProjectComparison::PerTable() const {
    std::vector<TableDifferences> tables;
    // The five entries are built before counting, so a table with no differences still appears
    // with zeros.
    tables.push_back({kSettings, std::nullopt, 0, 0});
    for (TableId t : kSendOrder) {
        tables.push_back({Describe(t).caption, t, 0, 0});
    }
    const Difference* previous = nullptr;
    for (const Difference& d : differences) {
        // SendOrderOf gives the entry index: 0 for the settings, 1 to 4 for the tables.
        TableDifferences& counts = tables[size_t(SendOrderOf(d.item.table))];
        ++counts.differences;
        // A new item is counted whenever the item changes from the previous difference, so each
        // run of fields for one key counts once.
        if (!previous || !(previous->item == d.item)) {
            ++counts.items;
        }
        previous = &d;
    }
    return tables;
}

ProjectComparison DiffProjects(const Project& first, const Project& second, CompareSource source) {
    ProjectComparison result;
    result.source = source;
    for (int i = 0; i < kGlobalItems; ++i) {
        const auto item = GlobalItem(i);
        // Skipped items are not counted in comparedItems, so the count covers only what was really
        // compared.
        if ((source == CompareSource::Panel && IsPassword(item)) ||
            AbsentSettingText(first.globals, item) || AbsentSettingText(second.globals, item)) {
            continue;
        }
        ++result.comparedItems;
        if (!SameGlobal(first.globals, second.globals, item)) {
            // A key of -1 marks a global setting's field; passwords are flagged as secret so lists
            // can mask them.
            result.differences.push_back({{std::nullopt, i},
                                          -1,
                                          kSettings,
                                          kGlobalNames[size_t(i)],
                                          kValue,
                                          GlobalText(first.globals, item),
                                          GlobalText(second.globals, item),
                                          IsPassword(item)});
        }
    }
    QStringList notCompared;
    // This note explains why a panel comparison leaves out the passwords and the clock.
    if (source == CompareSource::Panel) {
        notCompared << QStringLiteral("Nie porównano haseł poziomów ani daty i czasu centrali "
                                      "(centrala nie oddaje haseł, jej zegar biegnie).");
    }
    // Each side can add its own line about missing staff settings, for example when both files
    // predate them.
    for (const Project* side : {&first, &second}) {
        if (const QString note = AbsentSettingsNote(*side); !note.isEmpty()) {
            notCompared << note;
        }
    }
    result.notCompared = notCompared.join(QChar('\n'));

    for (TableId table : kSendOrder) {
        const TableDescription& d = Describe(table);
        const TableStore& a = first.Table(table);
        const TableStore& b = second.Table(table);
        const std::vector<const Row*> rowsA = RowsByKey(a, d);
        const std::vector<const Row*> rowsB = RowsByKey(b, d);
        const std::vector<int> fields = ComparedFields(table);
        // Every key slot counts as a compared item, whether or not a row holds that key.
        result.comparedItems += d.rows;
        for (int i = 0; i < d.rows; ++i) {
            const Row* rowA = rowsA[size_t(i)];
            const Row* rowB = rowsB[size_t(i)];
            for (int field : fields) {
                const QByteArray textA = StoredText(a, rowA, field);
                const QByteArray textB = StoredText(b, rowB, field);
                // A row missing on either side turns every compared field of that key into a
                // difference, with an empty value shown for the missing side.
                if (rowA && rowB &&
                    ComparedText(table, field, textA) == ComparedText(table, field, textB)) {
                    continue;
                }
                const int key = d.firstKey + i;
                result.differences.push_back({{table, key},
                                              field,
                                              d.caption,
                                              ItemText(table, key),
                                              FieldTitle(table, field),
                                              rowA ? ShownText(table, field, textA) : QString(),
                                              rowB ? ShownText(table, field, textB) : QString(),
                                              false});
            }
        }
    }
    return result;
}

int TakeDifferences(Project& target, const Project& source, const std::vector<Difference>& chosen) {
    // Taken values and what propagation makes of them go back with one undo.
    UndoStep step(target, QStringLiteral("przyjęcie różnic"));
    int taken = 0;
    {
        // Edit hooks stay quiet while values are written, and propagation runs once afterwards
        // instead of after each field.
        EditHooksGuard quiet(target);
        for (const Difference& d : chosen) {
            if (!d.item.table) {
                const auto item = GlobalItem(d.item.key);
                // The target's current text must still equal the difference's first value; a
                // setting edited since the comparison is left alone.
                if (d.item.key < 0 || d.item.key >= kGlobalItems ||
                    GlobalText(target.globals, item) != d.first) {
                    continue;
                }
                TakeGlobal(target.globals, source.globals, item);
                ++taken;
                continue;
            }
            const TableId table = *d.item.table;
            // Only real, non-key, non-derived fields are written. A derived column is always
            // recomputed by PropagateZoneInfo.
            if (d.field < 0 || d.field >= int(Describe(table).schema->fields.size()) ||
                d.field == Describe(table).KeyField() || IsDerived(table, d.field)) {
                continue;
            }
            TableStore& to = target.Table(table);
            const TableStore& from = source.Table(table);
            const auto fromRows = RowsByKey(from, Describe(table));
            const int index = d.item.key - Describe(table).firstKey;
            // The source must still hold a row with this key; otherwise there is no value to take.
            if (index < 0 || index >= int(fromRows.size()) || !fromRows[size_t(index)]) {
                continue;
            }
            const QByteArray value = from.FieldText(*fromRows[size_t(index)], d.field);
            // Filtering is turned off so that Locate can find rows the current filter would hide.
            to.SetFiltered(false);
            // A key missing from the target, or a field changed since the comparison, is skipped.
            // A row is never created here.
            if (!to.Locate(d.item.key) ||
                ShownText(table, d.field, to.AsText(d.field)) != d.first) {
                continue;
            }
            to.Edit();
            to.SetText(d.field, value); // a time field takes its HH:MM:SS text
            to.Post();
            ++taken;
        }
    }
    // Propagation, view state and the changed flag run only when at least one value was taken.
    if (taken > 0) {
        PropagateZoneInfo(target);
        ApplyViewState(target);
        target.ProjectChanged = true;
    }
    return taken;
}

int CopyConfiguration(Project& target, const Project& source) {
    // The target is the first project, so each difference's first value is the target's own and
    // passes the check in TakeDifferences; the File source includes the passwords.
    return TakeDifferences(target, source,
                           DiffProjects(target, source, CompareSource::File).differences);
}

std::vector<QString> ValuesNow(const Project& project, const std::vector<Difference>& differences) {
    std::vector<QString> values;
    values.reserve(differences.size());
    std::array<std::vector<const Row*>, 4> rows;
    // Row lookups are built once per table rather than once per difference.
    for (TableId table : kAllTables) {
        rows[size_t(table)] = RowsByKey(project.Table(table), Describe(table));
    }
    for (const Difference& d : differences) {
        if (!d.item.table) {
            values.push_back(d.item.key >= 0 && d.item.key < kGlobalItems
                                 ? GlobalText(project.globals, GlobalItem(d.item.key))
                                 : d.first);
            continue;
        }
        const TableId table = *d.item.table;
        const TableDescription& description = Describe(table);
        const int index = d.item.key - description.firstKey;
        const Row* row =
            index >= 0 && index < description.rows ? rows[size_t(table)][size_t(index)] : nullptr;
        // A missing row or an invalid field gives an empty text, the same text DiffProjects shows
        // for a missing row.
        if (!row || d.field < 0 || d.field >= project.Table(table).FieldCount()) {
            values.push_back(QString());
            continue;
        }
        values.push_back(ShownText(table, d.field, project.Table(table).FieldText(*row, d.field)));
    }
    return values;
}

QString MaskedDifferenceValue(const QString& value) {
    // One asterisk per character: "1234" becomes "****" followed by the note that the values
    // differ.
    return QString(value.size(), QChar('*')) + QStringLiteral(" (wartości różne)");
}

bool IsReadable(const DiffItem& item) {
    // Every table row counts as readable; among the global settings, all except the level
    // passwords do.
    return item.table ||
           (item.key >= 0 && item.key < kGlobalItems && !IsPassword(GlobalItem(item.key)));
}

QString ItemName(const Difference& difference) {
    return QStringLiteral("%1 %2").arg(difference.table, difference.itemText);
}

bool ReadBackCheck::CameBackEqual(const Difference& difference) const {
    // An item that was not read back cannot have come back equal, even if it has no recorded
    // difference.
    if (std::find(checked.begin(), checked.end(), difference.item) == checked.end()) {
        return false;
    }
    // The match needs both the item and the field, so another field of the same row that differs
    // does not affect this one.
    return std::none_of(unequal.begin(), unequal.end(), [&](const Difference& u) {
        return u.item == difference.item && u.field == difference.field;
    });
}

ReadBackCheck CheckReadBack(const Project& project, const Project& read,
                            const std::vector<DiffItem>& sent) {
    ReadBackCheck check;
    for (const DiffItem& item : sent) {
        // Each sent item goes to exactly one list, and duplicates in `sent` are stored once.
        std::vector<DiffItem>& into = IsReadable(item) ? check.checked : check.unchecked;
        if (std::find(into.begin(), into.end(), item) == into.end()) {
            into.push_back(item);
        }
    }
    // The panel-mode comparison leaves out passwords and the clock. Differences in items that were
    // not sent are ignored.
    for (const Difference& d : DiffProjects(project, read, CompareSource::Panel).differences) {
        if (std::find(check.checked.begin(), check.checked.end(), d.item) != check.checked.end()) {
            check.unequal.push_back(d);
        }
    }
    return check;
}

QByteArray ConfigurationSnapshot(const Project& project) {
    QByteArray bytes;
    const GlobalSettings& g = project.globals;
    for (int i = 0; i < kGlobalItems; ++i) {
        bytes +=
            AbsentSettingText(g, GlobalItem(i)).value_or(GlobalText(g, GlobalItem(i))).toUtf8();
        // The zero separators keep "ab" followed by "c" distinct from "a" followed by "bc".
        bytes += '\0';
    }
    for (TableId table : kAllTables) {
        const TableDescription& d = Describe(table);
        const TableStore& store = project.Table(table);
        for (const Row* row : RowsByKey(store, d)) {
            // Each key slot begins with a newline, so a missing row (newline only) differs from a
            // row whose fields are all empty.
            bytes += '\n';
            if (!row) {
                continue;
            }
            // Every field is included, the key and the derived columns too, in schema order.
            for (int f = 0; f < store.FieldCount(); ++f) {
                bytes += store.FieldText(*row, f);
                bytes += '\0';
            }
        }
    }
    return bytes;
}

QByteArray PanelConfigurationBytes(const Project& project) {
    QByteArray bytes;
    for (int i = 0; i < kGlobalItems; ++i) {
        // The same items a panel comparison looks at: everything except the level passwords.
        if (!IsPassword(GlobalItem(i))) {
            bytes += GlobalText(project.globals, GlobalItem(i)).toUtf8();
            bytes += '\0';
        }
    }
    for (TableId table : kSendOrder) {
        const TableDescription& d = Describe(table);
        const TableStore& store = project.Table(table);
        const std::vector<int> fields = ComparedFields(table);
        // Unlike the snapshot, a missing row still writes an empty text for each compared field,
        // and names are padded as the panel holds them.
        for (const Row* row : RowsByKey(store, d)) {
            bytes += '\n';
            for (int field : fields) {
                bytes += ComparedText(table, field, StoredText(store, row, field));
                bytes += '\0';
            }
        }
    }
    return bytes;
}
