/*
 * Copies each table's column fields and titles out of Describe once, on the first call, and
 * returns a reference to the table's entry.
 */
#include "gridcolumns.h"

#include "tabledescription.h"

const std::vector<ColumnTitle>& GridColumnTitles(TableId table) {
    static const auto titles = [] {
        std::vector<std::vector<ColumnTitle>> all;
        for (TableId id : kAllTables) {
            std::vector<ColumnTitle> columns;
            for (const ColumnDescription& c : Describe(id).columns) {
                columns.push_back({c.field, c.title});
            }
            all.push_back(std::move(columns));
        }
        return all;
    }();
    // The lookup relies on kAllTables listing every TableId in order from 0.
    return titles[size_t(table)];
}
