/*
 * Checks spreadsheet (CSV) files that give new cell values for a table's rows, and applies the
 * files that pass. CheckTableImports runs CheckValues on each file. That step matches the header
 * to the grid's column titles, finds each row by its key, parses each cell by its kind into stored
 * text, and collects only the values that differ. Columns derived from another table are put aside
 * and then judged against DerivedAfter, which rebuilds the zone data as every file would leave it.
 * A file with any refusal carries no import. ApplyTableImports writes all changes in one undo step
 * with edit hooks quiet, then propagates zone data once.
 */
#include "tableimport.h"

#include "codes.h"
#include "history.h"
#include "model.h"
#include "printabletext.h"
#include "propagation.h"
#include "timetext.h"

#include <QRegularExpression>

#include <cmath>
#include <map>
#include <set>

QString ImportRefusal::Text() const {
    if (line <= 0) {
        return reason;
    }
    QString where = QStringLiteral("wiersz %1").arg(line);
    if (column > 0) {
        where += QStringLiteral(", kolumna %1").arg(column);
        if (!columnTitle.isEmpty()) {
            where += QStringLiteral(" (%1)").arg(columnTitle);
        }
    }
    return where + QStringLiteral(": ") + reason;
}

// Picks the Polish plural for the count: 1 gives "inny"; counts ending in 2–4, except those ending
// in 12–14, give "inne" (22 → "inne"); all others give "innych" (13, 21 and 5 → "innych").
QString MoreRefusalsText(int count) {
    const int tens = count % 100;
    const char* word = count == 1                                                       ? "inny"
                       : count % 10 >= 2 && count % 10 <= 4 && (tens < 12 || tens > 14) ? "inne"
                                                                                        : "innych";
    return QStringLiteral("i %1 %2").arg(count).arg(QLatin1String(word));
}

QStringList ImportCheck::Lines() const {
    QStringList lines;
    for (const ImportRefusal& refusal : refusals) {
        lines << refusal.Text();
    }
    // Adds a closing summary line for refusals that were counted but not kept in the list.
    if (refusalCount > int(refusals.size())) {
        lines << MoreRefusalsText(refusalCount - int(refusals.size()));
    }
    return lines;
}

bool IsPanelNameCharacter(QChar c) {
    // Accepts ASCII uppercase letters, the range '(' to ';' (which includes the digits), square
    // brackets, braces and the space. Lowercase is refused here; NameOf converts a–z to uppercase
    // before it asks.
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= '(' && u <= ';') || u == '[' || u == ']' || u == '{' ||
           u == '}' || u == ' ';
}

namespace {

constexpr int kMaxNameLength = 12;

// How a file cell is read: Key identifies the row, Derived is computed from another table and only
// compared, Name and Time are parsed as text, and Code is one of the field's codes.
enum class Kind { Key, Derived, Name, Time, Code };

Kind KindOf(TableId table, int field) {
    // The key field is checked first, so each table's key column is Key. The Tabela zone columns
    // are derived from Strefy, Strefy's zdef_str is derived from Tabela, and MUW's czas_t_d is a
    // time. Every other field is a code.
    const TableDescription& d = Describe(table);
    if (field == d.KeyField()) {
        return Kind::Key;
    }
    switch (table) {
    case TableId::Tabela:
        if (field == Tabela::nazwa_strefy || field == Tabela::typ_str ||
            field == Tabela::zdef_str || field == Tabela::blok_str) {
            return Kind::Derived;
        }
        return field == Tabela::nazwa_adr ? Kind::Name : Kind::Code;
    case TableId::Strefy:
        if (field == Strefy::zdef_str) {
            return Kind::Derived;
        }
        return field == Strefy::nazwa_strefy ? Kind::Name : Kind::Code;
    case TableId::MUW:
        if (field == MUW::czas_t_d) {
            return Kind::Time;
        }
        return field == MUW::nazwa_uw ? Kind::Name : Kind::Code;
    case TableId::CP:
        return Kind::Code;
    }
    return Kind::Code;
}

std::optional<qint32> PlainNumber(const QString& text) {
    // Only ASCII digits count. QChar::isDigit also accepts digits of other scripts, and those have
    // codes above '9'. A sign is refused. The 9-character limit keeps toInt within qint32, because
    // 999999999 < 2^31.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 9) {
        return std::nullopt;
    }
    for (QChar c : t) {
        if (!c.isDigit() || c.unicode() > '9') {
            return std::nullopt;
        }
    }
    return t.toInt();
}

// The key a cell names: the row's number, or for the devices the two-digit label the
// grid shows ("11" is device 5); a spreadsheet may have dropped the label's leading 0.
std::optional<qint32> KeyOf(TableId table, const QString& text) {
    const auto number = PlainNumber(text);
    if (!number) {
        return std::nullopt;
    }
    const TableDescription& d = Describe(table);
    qint32 key = *number;
    // Device labels are the group times 4 plus the position 1–4: "23" → 2*4+3 = 11, and "3" (a
    // label "03" whose 0 was dropped) → 3. Positions 0 and 5–9, and groups above 4, are refused
    // before the range check.
    if (table == TableId::MUW) {
        const int group = key / 10;
        const int position = key % 10;
        if (group > 4 || position < 1 || position > 4) {
            return std::nullopt;
        }
        key = group * 4 + position;
    }
    // Keys run from firstKey to firstKey + rows − 1, with no gaps.
    if (key < d.firstKey || key >= d.firstKey + d.rows) {
        return std::nullopt;
    }
    return key;
}

// Texts compared as the user means them: case and blanks do not count ("la i lb").
QString Folded(const QString& text) {
    // Drops every whitespace character and case-folds the rest, e.g. "Alarm 2-GO" → "alarm2-go".
    QString out;
    for (QChar c : text) {
        if (!c.isSpace()) {
            out += c.toCaseFolded();
        }
    }
    return out;
}

// Texts that name a code beside the grid's own: the grids keep the texts as the panel's
// documentation spells them, a planner may type them correctly.
struct CodeSpelling {
    TableId table;
    int field;
    int code;
    const char* text;
};
// Tried only after the grid's own texts have failed, so they never shadow one of them.
const CodeSpelling kOtherSpellings[] = {
    {TableId::MUW, MUW::zalaczanie, 2, "alarm 2-go stopnia"},
    {TableId::MUW, MUW::zalaczanie, 3, "elementy w alarmie 2-go stopnia"},
    {TableId::MUW, MUW::wylaczanie, 1, "koniec warunku załączenia"},
};

// Whether a code may be given in a file: every code of the field, except that an address
// is in zone 1 to 50 or "BRAK", never in "zone 51", the number that stands for none.
bool IsFileCode(TableId table, int field, int code) {
    if (table == TableId::Tabela && field == Tabela::nr_str && code == NO_ZONE) {
        return false;
    }
    return IsCodeOf(table, field, code);
}

std::optional<int> CodeOf(TableId table, int field, const QString& text) {
    // A number counts as a code only if the field has it. Any other number falls through to the
    // text comparisons.
    if (const auto number = PlainNumber(text); number && IsFileCode(table, field, *number)) {
        return *number;
    }
    const QString wanted = Folded(text);
    for (const CodeEntry& entry : Codes(table, field)) {
        if (Folded(entry.text) == wanted) {
            return entry.code;
        }
    }
    for (const CodeSpelling& other : kOtherSpellings) {
        if (other.table == table && other.field == field &&
            Folded(QString::fromUtf8(other.text)) == wanted) {
            return other.code;
        }
    }
    return std::nullopt;
}

// What a code column takes, for the refusal of a value it does not: "NIE (0), TAK (1)".
QString ValuesOf(TableId table, int field) {
    // The address zone field gets a fixed text, because IsFileCode excludes the zone number that
    // means none.
    if (table == TableId::Tabela && field == Tabela::nr_str) {
        return QStringLiteral("1 do 50 albo BRAK");
    }
    const std::vector<CodeEntry>& codes = Codes(table, field);
    // A long list is summarised as its first entry plus the ranges of zone elements 1–50 and
    // address elements 0–499, rather than spelled out in full.
    if (codes.size() > 20) { // the switching elements
        return QStringLiteral("%1, %2 do %3, %4 do %5")
            .arg(codes.front().text, CodeText(table, field, ZoneElementCode(1)).value_or(""),
                 CodeText(table, field, ZoneElementCode(50)).value_or(""),
                 CodeText(table, field, AddressElementCode(0)).value_or(""),
                 CodeText(table, field, AddressElementCode(499)).value_or(""));
    }
    QStringList values;
    for (const CodeEntry& entry : codes) {
        values << QStringLiteral("%1 (%2)").arg(entry.text).arg(entry.code);
    }
    return values.join(QStringLiteral(", "));
}

// A time of day as a spreadsheet holds it in a cell: a fraction of a day.
std::optional<QString> DayFractionText(const QString& text) {
    bool ok = false;
    // Only a text with a '.' and a value in [0, 1) counts, so a plain "0" is not taken as
    // midnight. Seconds are rounded to the nearest one: 0.0208333 × 86400 ≈ 1800 → "00:30:00",
    // which DelayOf then reads as 30:00.
    const double day = text.trimmed().toDouble(&ok);
    if (!ok || !text.contains(QChar('.')) || day < 0 || day >= 1) {
        return std::nullopt;
    }
    const int seconds = int(std::lround(day * 86400));
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar('0'))
        .arg(seconds / 60 % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
}

// "mm:ss" as the grid shows it, or "00:mm:ss" as a spreadsheet may turn it into (also
// held as the fraction of a day a workbook keeps a time in).
std::optional<int> DelayOf(const QString& cell, QString* reason) {
    // Accepts two or three groups of one or two digits. A cell in day-fraction form is first
    // turned into the three-group form.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const QString text = DayFractionText(cell).value_or(cell);
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        *reason = QStringLiteral("czas %1 nie ma postaci mm:ss").arg(QuotedValue(cell));
        return std::nullopt;
    }
    int minutes = match.captured(1).toInt();
    int seconds = match.captured(2).toInt();
    // In the three-group form the first group must be 0, and the other two move down to minutes
    // and seconds: "00:12:30" → 12:30, while "01:00:00" is refused.
    if (match.hasCaptured(3)) {
        if (minutes != 0) {
            *reason = QStringLiteral("czas %1 przekracza 39:50").arg(QuotedValue(text));
            return std::nullopt;
        }
        minutes = seconds;
        seconds = match.captured(3).toInt();
    }
    // Delays step by 10 seconds up to 39:50, so "12:35" and "40:00" are refused.
    if (minutes > 39 || seconds > 59 || seconds % 10 != 0) {
        *reason = QStringLiteral("czas %1 poza zakresem 00:00 do 39:50 co 10 sekund")
                      .arg(QuotedValue(text));
        return std::nullopt;
    }
    return TimeText::Msecs(0, minutes, seconds);
}

std::optional<QByteArray> NameOf(const QString& text, QString* reason) {
    // Each character is converted to uppercase if it is a–z and then checked, so a letter outside
    // ASCII stops the name with a refusal.
    QByteArray name;
    for (QChar c : text) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z') {
            c = QChar(char16_t(c.unicode() - 'a' + 'A'));
        }
        if (!IsPanelNameCharacter(c)) {
            *reason = QStringLiteral("nazwa %1 zawiera znak %2, którego centrala nie pokaże")
                          .arg(QuotedValue(text), QuotedValue(QString(c)));
            return std::nullopt;
        }
        name += char(c.unicode());
        // Stops once the name has one character too many. The too-long message reports the length
        // of the whole text, not of the part already read.
        if (name.size() > kMaxNameLength) {
            break;
        }
    }
    if (name.size() > kMaxNameLength) {
        *reason = QStringLiteral("nazwa %1 ma %2 znaków, najwyżej %3")
                      .arg(QuotedValue(text))
                      .arg(text.size())
                      .arg(kMaxNameLength);
        return std::nullopt;
    }
    return name;
}

// The values the devices at the fixed outputs always hold.
std::optional<int> FixedValue(qint32 nr_uw, int field) {
    // Only the devices FixedSwitchOn gives a value for are bound. For them zalaczanie must equal
    // that value, styki 0 and wylaczanie 1, and their other fields are free.
    const auto switchOn = FixedSwitchOn(nr_uw);
    if (!switchOn) {
        return std::nullopt;
    }
    switch (field) {
    case MUW::zalaczanie:
        return *switchOn;
    case MUW::styki:
        return 0;
    case MUW::wylaczanie:
        return 1;
    }
    return std::nullopt;
}

struct Column {
    // Stays -1 for a column with no title, and for a title that matches no grid column.
    int field = -1;
    Kind kind = Kind::Code;
    QString title;
};

// The table a derived column is computed from.
TableId SourceOf(TableId table) {
    // Only Tabela and Strefy have derived columns. Tabela's come from Strefy and Strefy's from
    // Tabela.
    return table == TableId::Tabela ? TableId::Strefy : TableId::Tabela;
}

// A value of a derived column that differs from what the grid shows: right only if it is
// what the grid will show once every file of the import is applied.
struct DerivedCell {
    int line;
    int column;
    QString title;
    qint32 key;
    int field;
    // text is what the file holds and shown is what the grid shows now; a value equal to shown
    // never gets this far.
    QString text;
    QString shown;
};

// Refusals of one file as they are found, in file order: the first kListedRefusals kept.
struct Refusals {
    std::vector<ImportRefusal> listed;
    int count = 0;

    void Add(int line, int column, const QString& title, const QString& reason) {
        // Counts every refusal but keeps only the first kListedRefusals, in the order they are
        // added.
        if (count++ < kListedRefusals) {
            listed.push_back({line, column, title, reason});
        }
    }
};

// One file's first pass: every value but the derived ones, which are collected, with the
// values that passed (in `taken`, whether or not the file passed as a whole).
ImportCheck CheckValues(const Project& project, TableId table,
                        const std::vector<Csv::Record>& records, std::vector<DerivedCell>* derived,
                        TableImport* taken);

// The derived columns as they will be once the changes are applied: the zones' data and
// the addresses' zones after the import, the zones named by some address defined.
class DerivedAfter {
  public:
    DerivedAfter(const Project& project, const std::vector<const TableImport*>& imports) {
        // Starts from the project's current zone data and each address's zone.
        const TableStore& zones = project.Strefy;
        zones.ForEachRowInOrder([&](const Row& row) {
            const qint32 zone = row[size_t(Strefy::nr_str)].number;
            for (int field :
                 {int(Strefy::nazwa_strefy), int(Strefy::typ_str), int(Strefy::blok_str)}) {
                zones_[zone][field] = zones.FieldText(row, field);
            }
        });
        const TableStore& addresses = project.Tabela;
        addresses.ForEachRowInOrder([&](const Row& row) {
            addressZones_[row[size_t(Tabela::nr_adr)].number] =
                addresses.FieldText(row, Tabela::nr_str).toInt();
        });
        // Then lays over every file's changes in order, so where two files set the same key and
        // field, the later file's value is used.
        for (const TableImport* import : imports) {
            for (const ImportValue& v : import->changes) {
                if (import->table == TableId::Strefy) {
                    zones_[v.key][v.field] = v.value;
                } else if (import->table == TableId::Tabela && v.field == Tabela::nr_str) {
                    addressZones_[v.key] = v.value.toInt();
                }
            }
        }
        // A zone is defined when at least one address is in it after all changes.
        for (const auto& [address, zone] : addressZones_) {
            defined_.insert(zone);
        }
    }

    QString Text(TableId table, qint32 key, int field) const {
        // The only derived column of Strefy is zdef_str, shown as "1" or "0" through the grid's
        // display text.
        if (table == TableId::Strefy) { // zdef_str
            return DisplayText(table, field, defined_.count(key) ? "1" : "0");
        }
        static constexpr const char* kNoZone[] = {"------------", "----", "---", "---"};
        // An address with no zone entry counts as NO_ZONE. A zone with no row in the zones table
        // gets the dash text picked by the field's offset from nazwa_strefy.
        const qint32 zone = addressZones_.count(key) ? addressZones_.at(key) : NO_ZONE;
        const auto found = zones_.find(zone);
        if (found == zones_.end()) {
            return QString::fromLatin1(kNoZone[field - Tabela::nazwa_strefy]);
        }
        const auto& data = found->second;
        QByteArray stored = "1"; // zdef_str: the address itself names the zone
        if (field == Tabela::nazwa_strefy) {
            stored = data.at(Strefy::nazwa_strefy);
        } else if (field == Tabela::typ_str) {
            stored = data.at(Strefy::typ_str);
        } else if (field == Tabela::blok_str) {
            stored = data.at(Strefy::blok_str);
        }
        return DisplayText(TableId::Tabela, field, stored);
    }

  private:
    // Zone number to field to stored text, for the three zone fields copied into the addresses.
    std::map<qint32, std::map<int, QByteArray>> zones_;
    // Address key to zone number.
    std::map<qint32, qint32> addressZones_;
    // The zones at least one address is in.
    std::set<qint32> defined_;
};

} // namespace

ImportCheck CheckTableImport(const Project& project, TableId table, QByteArrayView bytes) {
    // An unreadable CSV gives a single refusal at the reader's error line with column 0, which
    // Text shows without a column part.
    const Csv::ReadResult read = Csv::Read(bytes);
    if (!read.ok) {
        ImportCheck check;
        check.refusals.push_back({read.errorLine, 0, {}, read.error});
        check.refusalCount = 1;
        return check;
    }
    ImportCheck check = CheckTableImport(project, table, read.document.records);
    // The format name is recorded only for a passing file, since a refused one has no import.
    if (check.import) {
        check.import->format = Csv::FormatName(read.document);
    }
    return check;
}

ImportCheck CheckTableImport(const Project& project, TableId table,
                             const std::vector<Csv::Record>& records) {
    // A single file goes through the multi-file path, so its derived columns are judged against
    // its own changes only.
    return CheckTableImports(project, {{table, &records}}).front();
}

std::vector<ImportCheck> CheckTableImports(const Project& project,
                                           const std::vector<TableRecords>& files) {
    std::vector<ImportCheck> checks;
    // One list of derived cells per file, filled by the first pass and judged in the second.
    std::vector<std::vector<DerivedCell>> derived(files.size());
    // The values that passed, of refused files too: a derived value is judged by what the
    // file means, whatever else in it is wrong.
    std::vector<TableImport> taken(files.size());
    for (size_t f = 0; f < files.size(); ++f) {
        checks.push_back(
            CheckValues(project, files[f].table, *files[f].records, &derived[f], &taken[f]));
    }
    std::vector<const TableImport*> imports;
    for (const TableImport& import : taken) {
        imports.push_back(&import);
    }
    // Built only after every file's first pass, so a file's derived cells may rely on another
    // file's changes, e.g. a zone renamed in a Strefy file.
    const DerivedAfter after(project, imports);
    for (size_t f = 0; f < files.size(); ++f) {
        Refusals more;
        for (const DerivedCell& cell : derived[f]) {
            const QString expected = after.Text(files[f].table, cell.key, cell.field);
            // A derived cell is accepted if, ignoring case and blanks, it matches either the
            // current display or the display after import. E.g. an address moved to zone 7 in the
            // same file may show zone 7's name.
            if (Folded(cell.text) == Folded(cell.shown) || Folded(cell.text) == Folded(expected)) {
                continue;
            }
            more.Add(cell.line, cell.column, cell.title,
                     QStringLiteral("kolumna wyliczana z tabeli %1, której nie zmienia się w "
                                    "pliku: %2 zamiast %3")
                         .arg(Describe(SourceOf(files[f].table)).caption, QuotedValue(cell.text),
                              QuotedValue(expected)));
        }
        // A file with no derived refusals keeps its first-pass result, import included.
        if (more.count == 0) {
            continue;
        }
        // The two lists merged in file order, the first of them kept.
        ImportCheck& check = checks[f];
        std::vector<ImportRefusal> all = std::move(check.refusals);
        all.insert(all.end(), more.listed.begin(), more.listed.end());
        // Sorting by line and column gives one list in file order. Being stable, it keeps
        // first-pass refusals ahead of derived ones at the same cell.
        std::stable_sort(all.begin(), all.end(),
                         [](const ImportRefusal& a, const ImportRefusal& b) {
                             return std::pair(a.line, a.column) < std::pair(b.line, b.column);
                         });
        // The total count still includes the refusals cut from the list, so Lines can report them.
        all.resize(std::min(all.size(), size_t(kListedRefusals)));
        check.refusals = std::move(all);
        check.refusalCount += more.count;
        // A derived refusal voids the import even if every other value passed.
        check.import.reset();
    }
    return checks;
}

namespace {

ImportCheck CheckValues(const Project& project, TableId table,
                        const std::vector<Csv::Record>& records, std::vector<DerivedCell>* derived,
                        TableImport* taken) {
    ImportCheck check;
    Refusals refusals;
    // Each refusal goes through the shared Refusals, and finish moves its list and count into the
    // check, so every exit returns both.
    auto refuse = [&](int line, int column, const QString& title, const QString& reason) {
        refusals.Add(line, column, title, reason);
    };
    auto finish = [&] {
        check.refusals = std::move(refusals.listed);
        check.refusalCount = refusals.count;
        return check;
    };

    if (records.empty()) {
        refuse(1, 0, {}, QStringLiteral("plik jest pusty"));
        return finish();
    }

    const TableDescription& d = Describe(table);
    const Csv::Record& header = records.front();
    std::vector<Column> columns;
    std::set<int> seen;
    int keyColumn = -1;
    for (qsizetype c = 0; c < header.fields.size(); ++c) {
        const QString title = header.fields[c].trimmed();
        Column column;
        column.title = title;
        if (title.isEmpty()) {
            // An empty title over an empty column is what spreadsheets add at the edge.
            columns.push_back(column);
            continue;
        }
        // A title over 40 characters is not folded and is compared as an empty text.
        const QString folded = title.size() > 40 ? QString() : Folded(title);
        // The whole list is scanned without stopping. The grid's own spelling replaces the file's
        // title, so later messages use it.
        for (const ColumnDescription& described : d.columns) {
            if (Folded(described.title) == folded) {
                column.field = described.field;
                column.title = described.title;
            }
        }
        // The column is still kept, so the positions of the columns after it stay in line with the
        // record fields.
        if (column.field < 0) {
            refuse(header.line, int(c) + 1, QuotedValue(title),
                   QStringLiteral("tabela „%1” nie ma takiej kolumny").arg(d.caption));
        } else if (!seen.insert(column.field).second) {
            refuse(header.line, int(c) + 1, column.title,
                   QStringLiteral("kolumna występuje drugi raz"));
        }
        column.kind = KindOf(table, column.field);
        // Only the first key column is used for finding rows. A second one is refused as a
        // duplicate.
        if (column.field >= 0 && column.kind == Kind::Key && keyColumn < 0) {
            keyColumn = int(c);
        }
        columns.push_back(column);
    }
    // The refusal names the key column by its grid title.
    if (keyColumn < 0) {
        QString keyTitle;
        for (const ColumnDescription& described : d.columns) {
            if (described.field == d.KeyField()) {
                keyTitle = described.title;
            }
        }
        refuse(header.line, 0, {},
               QStringLiteral("brak kolumny „%1”, po której rozpoznaje się wiersze").arg(keyTitle));
    }
    // Any header refusal, including an unknown or repeated title, stops the check before the rows
    // are read.
    if (refusals.count > 0) {
        return finish(); // the rows mean nothing under a header that does not fit
    }

    // The project's rows by key, to compare with and to know which keys exist.
    const TableStore& store = project.Table(table);
    // Holds pointers into the store's rows, which stay valid because nothing in the check edits
    // the store.
    std::map<qint32, const Row*> rows;
    store.ForEachRowInOrder(
        [&](const Row& row) { rows.emplace(row[size_t(d.KeyField())].number, &row); });

    TableImport import{table, {}, 0, {}};
    std::map<qint32, int> keyLines;
    for (size_t r = 1; r < records.size(); ++r) {
        const Csv::Record& record = records[r];
        // Non-blank cells beyond the titled columns are refused, but the rest of the row is still
        // checked.
        for (qsizetype c = qsizetype(columns.size()); c < record.fields.size(); ++c) {
            if (!record.fields[c].trimmed().isEmpty()) {
                refuse(record.line, int(c) + 1, {},
                       QStringLiteral("wartość %1 poza kolumnami z tytułami")
                           .arg(QuotedValue(record.fields[c])));
            }
        }
        // A record shorter than the header reads its missing cells as empty.
        auto cell = [&](int c) { return c < record.fields.size() ? record.fields[c] : QString(); };

        const QString keyText = cell(keyColumn);
        const auto key = KeyOf(table, keyText);
        const Column& keyCol = columns[size_t(keyColumn)];
        // A row whose key is unreadable, out of range or absent from the table is skipped whole,
        // after one refusal.
        if (!key || rows.find(*key) == rows.end()) {
            refuse(record.line, keyColumn + 1, keyCol.title,
                   QStringLiteral("nieznany numer %1").arg(QuotedValue(keyText)));
            continue;
        }
        // The first row with a key wins. A later one is refused, naming the first row's line, and
        // is skipped.
        if (const auto [it, added] = keyLines.emplace(*key, record.line); !added) {
            refuse(record.line, keyColumn + 1, keyCol.title,
                   QStringLiteral("numer %1 był już w wierszu %2")
                       .arg(QuotedValue(keyText))
                       .arg(it->second));
            continue;
        }
        const Row& current = *rows[*key];
        // Counts only the rows that passed the key checks.
        ++import.rows;

        for (size_t c = 0; c < columns.size(); ++c) {
            const Column& column = columns[c];
            // A column with no title may hold only blanks.
            if (column.field < 0) {
                if (!cell(int(c)).trimmed().isEmpty()) {
                    refuse(record.line, int(c) + 1, {},
                           QStringLiteral("wartość %1 w kolumnie bez tytułu")
                               .arg(QuotedValue(cell(int(c)))));
                }
                continue;
            }
            if (column.kind == Kind::Key) {
                continue;
            }
            const QString text = cell(int(c));
            const QByteArray stored = store.FieldText(current, column.field);
            // What the grid shows now is always taken back unchanged, even a value no
            // editor could give (a name read from the panel).
            const QString shown = DisplayText(table, column.field, stored);
            // The comparison is exact, not folded or trimmed. Any other spelling is parsed, and
            // may turn out to be the value already stored.
            if (text == shown) {
                continue;
            }
            QString reason;
            std::optional<QByteArray> value;
            switch (column.kind) {
            // Derived cells are only collected here; the caller judges them after all files have
            // been read.
            case Kind::Derived:
                derived->push_back(
                    {record.line, int(c) + 1, column.title, *key, column.field, text, shown});
                continue;
            case Kind::Name:
                // The name is not trimmed, so a blank-only name goes through NameOf and keeps its
                // spaces.
                if (text.isEmpty()) {
                    reason = QStringLiteral("brak nazwy");
                } else {
                    value = NameOf(text, &reason);
                }
                break;
            case Kind::Time:
                if (const auto msecs = DelayOf(text, &reason)) {
                    value = TimeText::Format(*msecs);
                }
                break;
            case Kind::Code:
                if (text.trimmed().isEmpty()) {
                    reason = QStringLiteral("brak wartości; wartości: %1")
                                 .arg(ValuesOf(table, column.field));
                } else if (const auto code = CodeOf(table, column.field, text)) {
                    // A valid code can still be refused when the device holds a fixed value for
                    // that field.
                    const auto fixed =
                        table == TableId::MUW ? FixedValue(*key, column.field) : std::nullopt;
                    if (fixed && *fixed != *code) {
                        reason =
                            QStringLiteral("urządzenie %1 ma tu stałą wartość „%2”")
                                .arg(UwLabel(*key),
                                     CodeText(table, column.field, *fixed).value_or(QString()));
                    } else {
                        value = QByteArray::number(*code);
                    }
                } else {
                    reason = QStringLiteral("%1 nie jest wartością tej kolumny; wartości: %2")
                                 .arg(QuotedValue(text), ValuesOf(table, column.field));
                }
                break;
            case Kind::Key:
                break;
            }
            // Every branch that leaves value empty has set reason, so the refusal always carries a
            // message.
            if (!value) {
                refuse(record.line, int(c) + 1, column.title, reason);
                continue;
            }
            // Only real changes are kept, e.g. "1" typed where the grid shows "TAK" and "1" is
            // stored adds nothing. One row's changes end up next to each other.
            if (*value != stored) {
                import.changes.push_back({*key, column.field, *value});
            }
        }
    }
    *taken = import;
    if (refusals.count == 0) {
        check.import = std::move(import);
    }
    return finish();
}

} // namespace

// Returns the number of values written.
int ApplyTableImports(Project& project, const std::vector<TableImport>& imports) {
    int changed = 0;
    for (const TableImport& import : imports) {
        changed += int(import.changes.size());
    }
    // Nothing to change gives no undo step and no propagation.
    if (changed == 0) {
        return 0;
    }
    static const char* const kTables[] = {"adresów", "stref", "UW", "CP"};
    // With a single file the undo label names its table, taken from kTables by the table's id.
    UndoStep step(project, imports.size() == 1
                               ? QStringLiteral("import %1 z arkusza")
                                     .arg(QString::fromUtf8(kTables[size_t(imports[0].table)]))
                               : QStringLiteral("import z arkusza"));
    // Address and zone selections are saved around the whole run, because the propagation
    // afterwards touches both tables.
    TableView& addresses = project.View(TableId::Tabela);
    TableView& zones = project.View(TableId::Strefy);
    addresses.SaveSelection();
    zones.SaveSelection();
    {
        // Quiet posts: one propagation afterwards covers every changed row.
        EditHooksGuard quiet(project, EditHooksGuard::AtEnd::On);
        for (const TableImport& import : imports) {
            TableStore& store = project.Table(import.table);
            TableView& view = project.View(import.table);
            // A pending edit is posted first so that Locate can move the cursor.
            if (store.Editing()) {
                store.Post();
            }
            const TableView::GridPosition place = view.SaveGridPosition();
            if (import.table != TableId::Tabela && import.table != TableId::Strefy) {
                view.SaveSelection();
            }
            store.DisableControls();
            const bool filtered = store.Filtered();
            // The filter is turned off so that Locate can reach rows the window hides, and is
            // restored afterwards.
            store.SetFiltered(false);
            size_t i = 0;
            // Changes are grouped by runs of one key, one Locate, Edit and Post per row. A row
            // that cannot be located or edited has its changes skipped.
            while (i < import.changes.size()) {
                const qint32 key = import.changes[i].key;
                const bool found = store.Locate(key) && store.Edit();
                for (; i < import.changes.size() && import.changes[i].key == key; ++i) {
                    if (found) {
                        store.SetText(import.changes[i].field, import.changes[i].value);
                    }
                }
                if (found) {
                    store.Post();
                }
            }
            store.SetFiltered(filtered);
            // The cursor is moved to the first row before the saved grid position is restored over
            // it.
            store.First();
            store.EnableControls();
            view.RestoreGridPosition(place);
            if (import.table != TableId::Tabela && import.table != TableId::Strefy) {
                view.RestoreSelection();
            }
        }
    }
    // Runs after the quiet scope ends, once, over every changed address and zone.
    PropagateZoneInfo(project);
    project.ProjectChanged = true;
    addresses.RestoreSelection();
    zones.RestoreSelection();
    return changed;
}

std::optional<FileReadRefusal> ReadTableFile(const QString& path, QByteArray* bytes) {
    std::optional<FileReadRefusal> refusal = ReadRegularFile(path, kMaxImportFileSize, bytes);
    // A file over the size limit gets a reason stating the limit in kB.
    if (refusal && refusal->kind == FileReadRefusal::Kind::TooLarge) {
        refusal->reason =
            QStringLiteral("plik większy niż %1 kB nie jest tabelą").arg(kMaxImportFileSize / 1024);
    }
    return refusal;
}
