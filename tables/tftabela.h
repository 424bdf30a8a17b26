#pragma once

#include "tablewindow.h"

class TFTabela : public TableWindow {
    Q_OBJECT

  public:
    explicit TFTabela(Session& session, QWidget* parent = nullptr);

    QString SettingsSection() const override { return QStringLiteral("Tabela adresow"); }
    QString ColumnWidthKey(int column) const override {
        return QStringLiteral("Tabela_Column_%1_Width").arg(column);
    }
};
