#pragma once

#include "projectdiff.h"
#include "tableview.h"

#include <optional>
#include <vector>

class Session;

// Sending only what differs: the transfers that carry the chosen items of a comparison
// to the panel and nothing else.

// One transfer of such a send: a mode of the global settings, or a selected-items mode
// of a table with the keys of its rows.
struct SendStep {
    int mode = 0;
    std::optional<TableId> table;
    std::vector<int> keys; // ascending
};

// The transfers for the chosen items in the order of a full send: the time limits, the
// staff settings, the level passwords, then the addresses, zones, subordinate panels and
// devices through their selected-items modes. A global setting goes with its panel's
// group (the four limits are one send, as are the three passwords); a table takes part
// only with rows chosen; the panel's clock is never part of it.
std::vector<SendStep> SendStepsFor(const std::vector<DiffItem>& items);

// The number of requests the steps make.
int RequestCount(const std::vector<SendStep>& steps);

// What a send of chosen items did.
struct DifferencesSendResult {
    bool declined = false; // "NIE" to the question, or no send of a plan with errors: nothing sent
    bool complete = false; // every transfer ended with every job confirmed
    std::vector<DiffItem> sent; // the chosen items whose transfer was confirmed
};

// Sends the chosen items to the panel: the question of the PytajWy option once, then one
// run of the transfer window per step of SendStepsFor, each table's window keeping its
// selection, sort and filter. Stops at the first run that did not end with every job
// confirmed (failed or interrupted); what went before it counts as sent.
DifferencesSendResult SendDifferences(Session& session, const std::vector<DiffItem>& items);

// A table window stand-in for a selected-items step: while it lives, the table is in
// number order without a filter and the window's section of the selection list holds
// the rows of `keys`, which it reports as its selected rows.
class KeySelection : public TableView {
  public:
    KeySelection(Session& session, TableId table, const std::vector<int>& keys);
    int SelectedRowCount() const override { return count_; }

  private:
    int count_ = 0;
};
