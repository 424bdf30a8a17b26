/*
 * Searches one table's rows by the text a user types: a row matches when its key, as the grid
 * displays it, equals the trimmed text or has the same integer value, or when its name contains
 * the text regardless of case. FindInTable makes two passes with the same test. The first walks
 * the store's current view by position and records the ascending positions that Next later steps
 * through. The second counts matches over every row in key order, and the gap between the two
 * counts is what the filter hides.
 */
#include "tablefind.h"

#include "codes.h"
#include "model.h"

#include <algorithm>

namespace {

// The name column of a table; -1 for one without names (the subordinate panels).
int NameField(TableId table) {
    switch (table) {
    case TableId::Tabela:
        return Tabela::nazwa_adr;
    case TableId::Strefy:
        return Strefy::nazwa_strefy;
    case TableId::MUW:
        return MUW::nazwa_uw;
    case TableId::CP:
        return -1;
    }
    return -1;
}

} // namespace

// Both directions use binary search on the sorted positions and wrap around at the ends; e.g. with
// {2,5,9}, forward from 5 gives 9, forward from 9 wraps to 2, and backward from 2 wraps to 9.
int FindMatches::Next(int position, bool forward) const {
    if (positions.empty()) {
        return -1;
    }
    if (forward) {
        const auto it = std::upper_bound(positions.begin(), positions.end(), position);
        return it != positions.end() ? *it : positions.front();
    }
    if (position < 0) {
        return positions.back();
    }
    const auto it = std::lower_bound(positions.begin(), positions.end(), position);
    return it != positions.begin() ? *(it - 1) : positions.back();
}

FindMatches FindInTable(const Project& project, TableId table, const QString& text) {
    FindMatches matches;
    const QString wanted = text.trimmed();
    if (wanted.isEmpty()) {
        return matches;
    }
    bool isNumber = false;
    // A numeric search also matches a key whose displayed text has a different spelling of the
    // same number, so "007" finds the row shown as "7".
    const int number = wanted.toInt(&isNumber);
    const int keyField = Describe(table).KeyField();
    const int nameField = NameField(table);
    const TableStore& store = project.Table(table);
    auto matchesRow = [&](const QByteArray& key, const QByteArray& name) {
        const QString shown = DisplayText(table, keyField, key);
        if (shown == wanted || (isNumber && shown.toInt() == number)) {
            return true;
        }
        return nameField >= 0 &&
               DisplayText(table, nameField, name).contains(wanted, Qt::CaseInsensitive);
    };

    for (int i = 0; i < store.RowCount(); ++i) {
        if (matchesRow(store.TextAt(i, keyField),
                       nameField >= 0 ? store.TextAt(i, nameField) : QByteArray())) {
            matches.positions.push_back(i);
        }
    }
    // Goes over all rows, not just the view, so that hidden becomes the number of matches the view
    // does not contain.
    int all = 0;
    store.ForEachRowInOrder([&](const Row& row) {
        if (matchesRow(store.FieldText(row, keyField),
                       nameField >= 0 ? store.FieldText(row, nameField) : QByteArray())) {
            ++all;
        }
    });
    matches.hidden = all - int(matches.positions.size());
    return matches;
}
