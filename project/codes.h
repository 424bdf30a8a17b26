#pragma once

#include "tables.h"

#include <QString>

#include <optional>
#include <vector>

// Code fields hold small numbers; the user sees them by their display texts.
struct CodeEntry {
    int code;
    QString text;
};

// The codes of a coded field in the order the editors offer them; empty for a field
// that holds no code (names, numbers, times).
const std::vector<CodeEntry>& Codes(TableId table, int field);

// Display text of one code of a field, or nullptr-like empty optional when the field
// has no entry for it.
std::optional<QString> CodeText(TableId table, int field, int code);

// Whether a number is one of the codes of a coded field. Project files and frames may
// carry nothing else: on the panel another number lands in a neighbouring field.
bool IsCodeOf(TableId table, int field, int code);

// The global settings held as 0 or 1 in files and frames, with their display texts.
enum class GlobalFlag { staffPresent, autoChange };
const std::vector<CodeEntry>& Codes(GlobalFlag flag);
bool IsCodeOf(GlobalFlag flag, int code);

// What the grids and the command-line listing show for a stored value: the display
// text of a code, a device label, "mm:ss" for the delay, the decoded name; anything
// without a display text (the zone placeholders, an unknown code) as it is stored.
QString DisplayText(TableId table, int field, const QByteArray& stored);

// Code of a switching element that names a zone (1-50) or an address (0-499).
constexpr int ZoneElementCode(int zone) {
    return 199 + zone;
}
constexpr int AddressElementCode(int address) {
    return 1000 + address;
}
