#pragma once

#include "tablewindow.h"

// The addresses window: the 500 rows of Tabela, with four read-only columns that repeat
// the data of each address's zone.
class TFTabela : public TableWindow {
    Q_OBJECT

  public:
    explicit TFTabela(Session& session, QWidget* parent = nullptr);

    QString SettingsSection() const override { return QStringLiteral("Tabela adresow"); }
    QString ColumnWidthKey(int column) const override {
        return QStringLiteral("Tabela_Column_%1_Width").arg(column);
    }

  protected:
    void OpenBulkEdit() override;
};
