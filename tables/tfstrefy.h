#pragma once

#include "tablewindow.h"

// The zones window: the 50 rows of Strefy. Edits reach the addresses at once through the
// zone propagation that the table's after-post hook runs.
class TFStrefy : public TableWindow {
    Q_OBJECT

  public:
    explicit TFStrefy(Session& session, QWidget* parent = nullptr);

    QString SettingsSection() const override { return QStringLiteral("Tabela stref"); }
    QString ColumnWidthKey(int column) const override {
        return QStringLiteral("Strefy_Column_%1_Width").arg(column);
    }

  protected:
    void OpenBulkEdit() override;
};
