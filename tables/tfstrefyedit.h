#pragma once

#include "bulkeditdialog.h"

// "Edycja stref": bulk edit of the selected rows of its table window.
class TFStrefyEdit : public BulkEditDialog {
    Q_OBJECT

  public:
    explicit TFStrefyEdit(TableWindow& window);
};
