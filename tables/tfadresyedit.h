#pragma once

#include "bulkeditdialog.h"

// "Edycja adresów": bulk edit of the selected rows of its table window.
class TFAdresyEdit : public BulkEditDialog {
    Q_OBJECT

  public:
    explicit TFAdresyEdit(TableWindow& window);
};
