#include "tfadresyedit.h"

// The zone, type, loop and blocking of the selected addresses. Typing is dropped: a
// choice can only come from a list.
TFAdresyEdit::TFAdresyEdit(TableWindow& window)
    : BulkEditDialog(window, QStringLiteral("Edycja adresów"),
                     {{QStringLiteral("ComboBox1"), QStringLiteral("Nr strefy"), 0},
                      {QStringLiteral("ComboBox2"), QStringLiteral("Typ adresu"), 7},
                      {QStringLiteral("ComboBox3"), QStringLiteral("W systemie"), 8},
                      {QStringLiteral("ComboBox4"), QStringLiteral("Blok. adresu"), 9}},
                     false) {}
