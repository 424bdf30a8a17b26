/*
 * Turns a project table into a sheet of display texts and writes such a sheet out as CSV. The
 * grid's column titles form the header, which goes out as the first record. The rows are sorted by
 * key through a std::map, whatever index the store uses.
 */
#include "tablesheet.h"

#include "codes.h"
#include "csv.h"
#include "model.h"

#include <map>

TableSheet MakeTableSheet(const Project& project, TableId table) {
    const TableDescription& description = Describe(table);
    TableSheet sheet{description.caption, {}, {}};
    for (const ColumnDescription& c : description.columns) {
        sheet.header << c.title;
    }
    const TableStore& store = project.Table(table);
    const FieldType keyType = description.schema->fields[size_t(description.KeyField())].type;
    std::map<qint32, QStringList> byKey;
    store.ForEachRowInOrder([&](const Row& row) {
        QStringList cells;
        for (const ColumnDescription& c : description.columns) {
            cells << DisplayText(table, c.field, store.FieldText(row, c.field));
        }
        const Cell& key = row[size_t(description.KeyField())];
        // A text key that is not a number becomes 0 through toInt. Because emplace keeps the first
        // row seen for a key, a later row with the same key is left out.
        byKey.emplace(keyType == FieldType::Integer ? key.number : key.text.toInt(), cells);
    });
    for (auto& [key, cells] : byKey) {
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

QByteArray TableSheetCsv(const TableSheet& sheet) {
    std::vector<QStringList> records;
    records.reserve(sheet.rows.size() + 1);
    records.push_back(sheet.header);
    records.insert(records.end(), sheet.rows.begin(), sheet.rows.end());
    return Csv::Write(records);
}
