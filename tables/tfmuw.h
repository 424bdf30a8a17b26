#pragma once

#include "tablewindow.h"

// The executive devices window: the 20 outputs of MUW, with the T_D delay edited as
// minutes and seconds and the switching elements chosen from 551 entries or typed.
class TFMUW : public TableWindow {
    Q_OBJECT

  public:
    explicit TFMUW(Session& session, QWidget* parent = nullptr);
    ~TFMUW() override;

    QString SettingsSection() const override { return QStringLiteral("Tabela MUW"); }
    QString ColumnWidthKey(int column) const override {
        return QStringLiteral("MUW_Column_%1_Width").arg(column);
    }

    // Runs after every posted device row, whatever EditHooksEnabled says: marks the
    // project changed and, should a fixed output have been stored without its fixed
    // values, posts it once more with them. The guard keeps that second post from
    // coming back here.
    void MUWAfterPost();

    // T_D of a cell as the grid and its editor show it ("mm:ss"), and an editor's text
    // stored into the cell's row.
    QString MUWczas_t_dGetText(const QModelIndex& index) const;
    void MUWczas_t_dSetText(const QModelIndex& index, const QString& editorText);

    QWidget* CreateCellEditor(int column, QWidget* parent) override;
    void SetCellEditorData(QWidget* editor, const QModelIndex& index) override;
    void SetCellModelData(QWidget* editor, const QModelIndex& index) override;

  protected:
    bool IsGreyed(int column, int row) const override;
    ValueColour ValueRule(int column, int row) const override;
    void OpenBulkEdit() override;

  private:
    bool afterPostGuard_ = true;
};
