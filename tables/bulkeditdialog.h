#pragma once

#include "bulkedit.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QPushButton;
class TableWindow;

// What the three bulk edit dialogs share: one row of labelled combo boxes, each starting
// at "pomiń" (leave the field alone) with the display texts of one grid column as its
// list, and "OK" / "ANULUJ" at the right. "OK" hands the chosen codes to the core's bulk
// edit over the window's selected rows; "ANULUJ" and the close box change nothing.
class BulkEditDialog : public QDialog {
    Q_OBJECT

  public:
    struct Choice {
        QString objectName; // "ComboBox1" ...
        QString label;      // "Nr strefy" ...
        int column;         // grid column the list and the field come from
    };

    // With `typing` off every typed character is dropped, so a choice is made from the
    // list only; with it on a typed text chooses the entry it names exactly, and any
    // other text goes back to "pomiń".
    BulkEditDialog(TableWindow& window, const QString& caption, const std::vector<Choice>& choices,
                   bool typing);

    // The fields of the combo boxes with a chosen entry and the codes of those entries.
    std::vector<BulkValue> Values() const;

    QComboBox* Combo(const QString& objectName) const;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SpeedButton1Click();
    void SpeedButton2Click();
    int ChosenIndex(const QComboBox* combo) const;

    struct Field {
        QComboBox* combo;
        int field;
    };

    TableWindow& window_;
    bool typing_;
    std::vector<Field> fields_;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
};
