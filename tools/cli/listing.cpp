/*
 * Turns a project into titled text tables and writes any such tables either aligned in columns or
 * as CSV. ProjectListings builds the global settings listing followed by one listing per table in
 * kAllTables. FormatAligned and FormatCsv accept listings from any command, not only the ones
 * built here. Both formatters escape control characters in cells; the CSV path also makes cells
 * formula-safe and quotes a field only when it needs quoting.
 */
#include "listing.h"

#include "codes.h"
#include "cp1250.h"
#include "csv.h"
#include "model.h"
#include "printabletext.h"
#include "projectdiff.h"

#include <algorithm>
#include <map>

namespace {

QString Minutes(const QTime& t) {
    return t.toString(QStringLiteral("mm:ss"));
}

// A hidden password shows one asterisk per stored byte, so a 4-byte password becomes "****" and
// its length stays visible; when shown, the bytes are decoded as CP1250.
QString Password(const QByteArray& password, bool show) {
    return show ? Cp1250::Decode(password) : QString(password.size(), QChar('*'));
}

Listing Globals(const Project& project, const ListingOptions& options) {
    const GlobalSettings& g = project.globals;
    Listing l{QStringLiteral("Ustawienia"),
              {QStringLiteral("Ustawienie"), QStringLiteral("Wartość")},
              {}};
    // The four limits are indexed 0 to 3, each named from kLimitNames and shown as
    // minutes:seconds.
    for (int which = 0; which < 4; ++which) {
        l.rows.push_back({QString::fromLatin1(kLimitNames[which]), Minutes(g.Limit(which))});
    }
    l.rows.push_back(
        {QStringLiteral("Poziom 1"), Password(g.passwordLevel1, options.showPasswords)});
    l.rows.push_back(
        {QStringLiteral("Poziom 2"), Password(g.passwordLevel2, options.showPasswords)});
    l.rows.push_back(
        {QStringLiteral("Poziom 3"), Password(g.passwordLevel3, options.showPasswords)});
    // A value the project's file did not hold is said so, not shown as a setting.
    const auto held = [&g](GlobalItem item, const QString& text) {
        // AbsentSettingText yields its own text when the loaded file lacked the item; otherwise
        // the setting's value text is used.
        return AbsentSettingText(g, item).value_or(text);
    };
    l.rows.push_back(
        {QStringLiteral("Personel"),
         held(GlobalItem::staffPresent, Codes(GlobalFlag::staffPresent)[g.staffPresent].text)});
    l.rows.push_back(
        {QStringLiteral("auto. zm."),
         held(GlobalItem::autoChange, Codes(GlobalFlag::autoChange)[g.autoChange].text)});
    l.rows.push_back(
        {QStringLiteral("Czas auto. zm."),
         held(GlobalItem::autoChangeTime, g.autoChangeTime.toString(QStringLiteral("HH:mm:ss")))});
    return l;
}

// The window's grid as a listing: its caption, its column titles, every code by its
// display text, rows in number order whatever the window's sort and filter.
Listing TableListing(const Project& project, TableId table) {
    const TableDescription& description = Describe(table);
    Listing l{description.caption, {}, {}};
    for (const ColumnDescription& c : description.columns) {
        l.header << c.title;
    }
    const TableStore& store = project.Table(table);
    // Keyed by the key field's number, so rows come out in ascending number order whatever order
    // the store gives; emplace keeps the first row for a number, so a later row with the same
    // number is not listed.
    std::map<int, QStringList> byKey;
    store.ForEachRowInOrder([&](const Row& row) {
        QStringList cells;
        for (const ColumnDescription& c : description.columns) {
            // The store's raw field text is passed through DisplayText, so codes appear by their
            // display names.
            cells << DisplayText(table, c.field, store.FieldText(row, c.field));
        }
        byKey.emplace(row[size_t(description.KeyField())].number, cells);
    });
    for (auto& [number, cells] : byKey) {
        l.rows.push_back(cells);
    }
    return l;
}

// A cell as the terminal or a spreadsheet gets it: control characters escaped, and
// nothing a spreadsheet would take as a formula.
QString CsvField(const QString& cell) {
    // Escaping and the formula guard run before the quoting test, so quoting is decided on the
    // text that is actually written. A field is quoted only if it contains a comma, quote, CR or
    // LF; for example, a"b becomes "a""b".
    const QString text = Csv::FormulaSafe(EscapeControls(cell));
    if (!text.contains(QChar(',')) && !text.contains(QChar('"')) && !text.contains(QChar('\n')) &&
        !text.contains(QChar('\r'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QChar('"') + quoted + QChar('"');
}

} // namespace

std::vector<Listing> ProjectListings(const Project& project, const ListingOptions& options) {
    std::vector<Listing> listings;
    listings.push_back(Globals(project, options));
    for (TableId table : kAllTables) {
        listings.push_back(TableListing(project, table));
    }
    return listings;
}

QString FormatAligned(const std::vector<Listing>& raw) {
    // Names and cells as a terminal may show them: control characters escaped.
    std::vector<Listing> listings = raw;
    for (Listing& l : listings) {
        for (QStringList& row : l.rows) {
            for (QString& cell : row) {
                cell = EscapeControls(cell);
            }
        }
    }
    QString out;
    for (const Listing& l : listings) {
        if (!out.isEmpty()) {
            // A blank line separates consecutive listings; none comes before the first.
            out += QChar('\n');
        }
        out += l.title + QChar('\n');
        // Column widths are sized by the header's length; each width is the longest cell in that
        // column, header included.
        std::vector<qsizetype> widths(size_t(l.header.size()), 0);
        auto measure = [&](const QStringList& cells) {
            for (qsizetype i = 0; i < cells.size(); ++i) {
                widths[size_t(i)] = std::max(widths[size_t(i)], cells[i].size());
            }
        };
        measure(l.header);
        for (const QStringList& row : l.rows) {
            measure(row);
        }
        auto line = [&](const QStringList& cells) {
            QString text;
            for (qsizetype i = 0; i < cells.size(); ++i) {
                text +=
                    i + 1 < cells.size() ? cells[i].leftJustified(widths[size_t(i)] + 2) : cells[i];
            }
            out += text + QChar('\n');
        };
        line(l.header);
        for (const QStringList& row : l.rows) {
            line(row);
        }
    }
    return out;
}

QString FormatCsv(const std::vector<Listing>& listings) {
    QString out;
    for (const Listing& l : listings) {
        if (!out.isEmpty()) {
            // An empty CRLF line separates tables, and every record ends in CRLF; on Windows
            // standard output is switched to binary, so these are not doubled.
            out += QStringLiteral("\r\n");
        }
        auto line = [&](const QStringList& cells) {
            QStringList fields;
            for (const QString& c : cells) {
                fields << CsvField(c);
            }
            out += fields.join(QChar(',')) + QStringLiteral("\r\n");
        };
        line(l.header);
        for (const QStringList& row : l.rows) {
            line(row);
        }
    }
    return out;
}
