#pragma once

#include "tablewindow.h"

// The executive devices window: the 20 outputs of MUW, with the T_D delay edited as
// minutes and seconds and the switching elements chosen from 551 entries or typed.
class TFMUW : public TableWindow {
    Q_OBJECT

  public:
    explicit TFMUW(Session& session, QWidget* parent = nullptr);

    QString SettingsSection() const override { return QStringLiteral("Tabela MUW"); }
    QString ColumnWidthKey(int column) const override {
        return QStringLiteral("MUW_Column_%1_Width").arg(column);
    }

  protected:
    void OpenBulkEdit() override;
};
