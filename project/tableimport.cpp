#include "tableimport.h"

#include "codes.h"
#include "history.h"
#include "model.h"
#include "propagation.h"
#include "timetext.h"

#include <QRegularExpression>

#include <map>
#include <set>

QString ImportRefusal::Text() const {
    QString where = QStringLiteral("wiersz %1").arg(line);
    if (column > 0) {
        where += QStringLiteral(", kolumna %1").arg(column);
        if (!columnTitle.isEmpty()) {
            where += QStringLiteral(" (%1)").arg(columnTitle);
        }
    }
    return where + QStringLiteral(": ") + reason;
}

bool IsPanelNameCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= '(' && u <= ';') || u == '[' || u == ']' || u == '{' ||
           u == '}' || u == ' ';
}

namespace {

constexpr int kMaxNameLength = 12;

enum class Kind { Key, Derived, Name, Time, Code };

Kind KindOf(TableId table, int field) {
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
    if (table == TableId::MUW) {
        const int group = key / 10;
        const int position = key % 10;
        if (group > 4 || position < 1 || position > 4) {
            return std::nullopt;
        }
        key = group * 4 + position;
    }
    if (key < d.firstKey || key >= d.firstKey + d.rows) {
        return std::nullopt;
    }
    return key;
}

// Texts compared as the user means them: case and blanks do not count ("la i lb").
QString Folded(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (!c.isSpace()) {
            out += c.toCaseFolded();
        }
    }
    return out;
}

std::optional<int> CodeOf(TableId table, int field, const QString& text) {
    if (const auto number = PlainNumber(text); number && IsCodeOf(table, field, *number)) {
        return *number;
    }
    const QString wanted = Folded(text);
    for (const CodeEntry& entry : Codes(table, field)) {
        if (Folded(entry.text) == wanted) {
            return entry.code;
        }
    }
    return std::nullopt;
}

// "mm:ss" as the grid shows it, or "00:mm:ss" as a spreadsheet may turn it into.
std::optional<int> DelayOf(const QString& text, QString* reason) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        *reason = QStringLiteral("czas „%1” nie ma postaci mm:ss").arg(text);
        return std::nullopt;
    }
    int minutes = match.captured(1).toInt();
    int seconds = match.captured(2).toInt();
    if (match.hasCaptured(3)) {
        if (minutes != 0) {
            *reason = QStringLiteral("czas „%1” przekracza 39:50").arg(text);
            return std::nullopt;
        }
        minutes = seconds;
        seconds = match.captured(3).toInt();
    }
    if (minutes > 39 || seconds > 59 || seconds % 10 != 0) {
        *reason = QStringLiteral("czas „%1” poza zakresem 00:00 do 39:50 co 10 sekund").arg(text);
        return std::nullopt;
    }
    return TimeText::Msecs(0, minutes, seconds);
}

std::optional<QByteArray> NameOf(const QString& text, QString* reason) {
    QByteArray name;
    for (QChar c : text) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z') {
            c = QChar(char16_t(c.unicode() - 'a' + 'A'));
        }
        if (!IsPanelNameCharacter(c)) {
            *reason = QStringLiteral("nazwa „%1” zawiera znak „%2”, którego centrala nie pokaże")
                          .arg(text, QString(c));
            return std::nullopt;
        }
        name += char(c.unicode());
    }
    if (name.size() > kMaxNameLength) {
        *reason = QStringLiteral("nazwa „%1” ma %2 znaków, najwyżej %3")
                      .arg(text)
                      .arg(name.size())
                      .arg(kMaxNameLength);
        return std::nullopt;
    }
    return name;
}

// The values the devices at the fixed outputs always hold.
std::optional<int> FixedValue(qint32 nr_uw, int field) {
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
    int field = -1;
    Kind kind = Kind::Code;
    QString title;
};

} // namespace

ImportCheck CheckTableImport(const Project& project, TableId table, QByteArrayView bytes) {
    ImportCheck check;
    auto refuse = [&](int line, int column, const QString& title, const QString& reason) {
        check.refusal = {line, column, title, reason};
        return check;
    };

    const Csv::ReadResult read = Csv::Read(bytes);
    if (!read.ok) {
        return refuse(read.errorLine, 0, {}, read.error);
    }
    const std::vector<Csv::Record>& records = read.document.records;
    if (records.empty()) {
        return refuse(1, 0, {}, QStringLiteral("plik jest pusty"));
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
        for (const ColumnDescription& described : d.columns) {
            if (Folded(described.title) == Folded(title)) {
                column.field = described.field;
                column.title = described.title;
            }
        }
        if (column.field < 0) {
            return refuse(header.line, int(c) + 1, title,
                          QStringLiteral("tabela „%1” nie ma takiej kolumny").arg(d.caption));
        }
        if (!seen.insert(column.field).second) {
            return refuse(header.line, int(c) + 1, title,
                          QStringLiteral("kolumna występuje drugi raz"));
        }
        column.kind = KindOf(table, column.field);
        if (column.kind == Kind::Key) {
            keyColumn = int(c);
        }
        columns.push_back(column);
    }
    if (keyColumn < 0) {
        return refuse(header.line, 0, {},
                      QStringLiteral("brak kolumny „%1”, po której rozpoznaje się wiersze")
                          .arg(d.columns.front().title));
    }

    // The project's rows by key, to compare with and to know which keys exist.
    const TableStore& store = project.Table(table);
    std::map<qint32, const Row*> rows;
    store.ForEachRowInOrder(
        [&](const Row& row) { rows.emplace(row[size_t(d.KeyField())].number, &row); });

    TableImport import{table, read.document.encoding, read.document.separator, 0, {}};
    std::map<qint32, int> keyLines;
    for (size_t r = 1; r < records.size(); ++r) {
        const Csv::Record& record = records[r];
        for (qsizetype c = qsizetype(columns.size()); c < record.fields.size(); ++c) {
            if (!record.fields[c].trimmed().isEmpty()) {
                return refuse(record.line, int(c) + 1, {},
                              QStringLiteral("wartość poza kolumnami z tytułami"));
            }
        }
        auto cell = [&](int c) { return c < record.fields.size() ? record.fields[c] : QString(); };

        const QString keyText = cell(keyColumn);
        const auto key = KeyOf(table, keyText);
        const Column& keyCol = columns[size_t(keyColumn)];
        if (!key || rows.find(*key) == rows.end()) {
            return refuse(record.line, keyColumn + 1, keyCol.title,
                          QStringLiteral("nieznany numer „%1”").arg(keyText));
        }
        if (const auto [it, added] = keyLines.emplace(*key, record.line); !added) {
            return refuse(
                record.line, keyColumn + 1, keyCol.title,
                QStringLiteral("numer „%1” był już w wierszu %2").arg(keyText).arg(it->second));
        }
        const Row& current = *rows[*key];
        ++import.rows;

        for (size_t c = 0; c < columns.size(); ++c) {
            const Column& column = columns[c];
            if (column.field < 0) {
                if (!cell(int(c)).trimmed().isEmpty()) {
                    return refuse(record.line, int(c) + 1, {},
                                  QStringLiteral("wartość w kolumnie bez tytułu"));
                }
                continue;
            }
            if (column.kind == Kind::Key || column.kind == Kind::Derived) {
                continue;
            }
            const QString text = cell(int(c));
            const QByteArray stored = store.FieldText(current, column.field);
            // What the grid shows now is always taken back unchanged, even a value no
            // editor could give (a name read from the panel).
            if (text == DisplayText(table, column.field, stored)) {
                continue;
            }
            QString reason;
            std::optional<QByteArray> value;
            switch (column.kind) {
            case Kind::Name:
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
                    reason = QStringLiteral("brak wartości");
                } else if (const auto code = CodeOf(table, column.field, text)) {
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
                    reason = QStringLiteral("„%1” nie jest wartością tej kolumny").arg(text);
                }
                break;
            case Kind::Key:
            case Kind::Derived:
                break;
            }
            if (!value) {
                return refuse(record.line, int(c) + 1, column.title, reason);
            }
            if (*value != stored) {
                import.changes.push_back({*key, column.field, *value});
            }
        }
    }
    check.import = std::move(import);
    return check;
}

int ApplyTableImports(Project& project, const std::vector<TableImport>& imports) {
    int changed = 0;
    for (const TableImport& import : imports) {
        changed += int(import.changes.size());
    }
    if (changed == 0) {
        return 0;
    }
    static const char* const kTables[] = {"adresów", "stref", "UW", "CP"};
    UndoStep step(project, imports.size() == 1
                               ? QStringLiteral("import %1 z arkusza")
                                     .arg(QString::fromUtf8(kTables[size_t(imports[0].table)]))
                               : QStringLiteral("import z arkusza"));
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
            if (store.Editing()) {
                store.Post();
            }
            const TableView::GridPosition place = view.SaveGridPosition();
            if (import.table != TableId::Tabela && import.table != TableId::Strefy) {
                view.SaveSelection();
            }
            store.DisableControls();
            const bool filtered = store.Filtered();
            store.SetFiltered(false);
            size_t i = 0;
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
            store.First();
            store.EnableControls();
            view.RestoreGridPosition(place);
            if (import.table != TableId::Tabela && import.table != TableId::Strefy) {
                view.RestoreSelection();
            }
        }
    }
    PropagateZoneInfo(project);
    project.ProjectChanged = true;
    addresses.RestoreSelection();
    zones.RestoreSelection();
    return changed;
}

std::optional<FileReadRefusal> ReadTableFile(const QString& path, QByteArray* bytes) {
    std::optional<FileReadRefusal> refusal = ReadRegularFile(path, kMaxImportFileSize, bytes);
    if (refusal && refusal->kind == FileReadRefusal::Kind::TooLarge) {
        refusal->reason = QStringLiteral("plik większy niż %1 kB nie jest tabelą")
                              .arg(kMaxImportFileSize / 1024);
    }
    return refusal;
}
