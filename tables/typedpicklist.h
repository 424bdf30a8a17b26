#pragma once

#include "tables.h"

#include <QComboBox>

#include <optional>

// Cell editor of a pick list that also takes a typed entry ("Styki" and the switching
// element columns): the list of the field's display texts, and a text field that takes
// an entry's display text or its code. Nothing else is a value: Code() is empty then, and
// the cell keeps what it held.
class TypedPickList : public QComboBox {
    Q_OBJECT

  public:
    TypedPickList(TableId table, int field, QWidget* parent = nullptr);

    // Shows the entry of a stored code (or the stored text as it is, when no entry has it).
    void SetStored(const QString& stored);
    // The code of the entry the text names, if any.
    std::optional<int> Code() const;
    // Typed characters pass the grid's key filter (letters to upper case, others dropped).
    void SetKeyFilter(bool on) { keyFilter_ = on; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TableId table_;
    int field_;
    bool keyFilter_ = false;
};
