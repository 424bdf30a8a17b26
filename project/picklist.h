#pragma once

#include "tables.h"

#include <QString>

#include <optional>

// Pick lists that also take a typed entry ("Styki" and the four switching element columns
// of the executive devices): the code a typed text stands for, if any. A text equal to an
// entry's display text ("STR: 05") or to its code in plain decimal ("204") gives that
// entry's code; any other text gives nothing and must not reach the table.
std::optional<int> CodeOfTypedText(TableId table, int field, const QString& text);
