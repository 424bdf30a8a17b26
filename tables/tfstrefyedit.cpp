#include "tfstrefyedit.h"

// The type and blocking of the selected zones.
TFStrefyEdit::TFStrefyEdit(TableWindow& window)
    : BulkEditDialog(window, QStringLiteral("Edycja stref"),
                     {{QStringLiteral("ComboBox2"), QStringLiteral("Typ strefy"), 2},
                      {QStringLiteral("ComboBox4"), QStringLiteral("Blok. strefy"), 4}},
                     true) {}
