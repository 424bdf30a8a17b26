#pragma once

#include "tablewindow.h"

class TFMUW : public TableWindow {
    Q_OBJECT

  public:
    explicit TFMUW(Session& session, QWidget* parent = nullptr);

    QString SettingsSection() const override { return QStringLiteral("Tabela MUW"); }
    QString ColumnWidthKey(int column) const override {
        return QStringLiteral("MUW_Column_%1_Width").arg(column);
    }
};
