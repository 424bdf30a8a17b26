#pragma once

#include "tablewindow.h"

class TFCP : public TableWindow {
    Q_OBJECT

  public:
    explicit TFCP(Session& session, QWidget* parent = nullptr);

    QString SettingsSection() const override { return QStringLiteral("Tabela CP"); }
    QString ColumnWidthKey(int column) const override {
        return QStringLiteral("CP_Column_%1_Width").arg(column);
    }
};
