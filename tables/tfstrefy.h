#pragma once

#include "tablewindow.h"

class TFStrefy : public TableWindow {
    Q_OBJECT

  public:
    explicit TFStrefy(Session& session, QWidget* parent = nullptr);

    QString SettingsSection() const override { return QStringLiteral("Tabela stref"); }
    QString ColumnWidthKey(int column) const override {
        return QStringLiteral("Strefy_Column_%1_Width").arg(column);
    }
};
