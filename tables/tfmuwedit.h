#pragma once

#include "bulkeditdialog.h"

// "Edycja MUW": bulk edit of the selected rows of its table window.
class TFMUWEdit : public BulkEditDialog {
    Q_OBJECT

  public:
    explicit TFMUWEdit(TableWindow& window);
};
