#include "tfmuwedit.h"

// The switching conditions, system membership and loop test of the selected devices.
TFMUWEdit::TFMUWEdit(TableWindow& window)
    : BulkEditDialog(window, QStringLiteral("Edycja MUW"),
                     {{QStringLiteral("ComboBox1"), QStringLiteral("Załączanie"), 4},
                      {QStringLiteral("ComboBox2"), QStringLiteral("Wyłączanie"), 5},
                      {QStringLiteral("ComboBox3"), QStringLiteral("W systemie"), 2},
                      {QStringLiteral("ComboBox4"), QStringLiteral("Test pętli"), 12}},
                     true) {}
