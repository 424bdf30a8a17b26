#include "picklist.h"

#include "codes.h"

std::optional<int> CodeOfTypedText(TableId table, int field, const QString& text) {
    // At most 551 entries: a plain walk is fast enough for one typed cell.
    for (const CodeEntry& entry : Codes(table, field)) {
        if (entry.text == text || QString::number(entry.code) == text) {
            return entry.code;
        }
    }
    return std::nullopt;
}
