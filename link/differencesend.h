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

// The reads that bring sent items back from the panel, in the same order: the four limits,
// the staff settings, then the rows through the selected-items read modes. The level
// passwords have none: the panel does not give them back.
std::vector<SendStep> ReadBackStepsFor(const std::vector<DiffItem>& items);

// What a send of chosen items did.
struct DifferencesSendResult {
    bool declined = false; // "NIE" to the question, or no send of a plan with errors: nothing sent
    bool complete = false; // every transfer ended with every job confirmed
    std::vector<DiffItem> sent; // the chosen items whose transfer was confirmed
    int requests = 0;           // requests of the transfers confirmed, all tables together
    int plannedRequests = 0;    // requests of every transfer the send was to make
    // The read back of what was sent, when one was asked for: whether every read was
    // confirmed, and what it found.
    bool readBack = false;
    ReadBackCheck check;
};

// Sends the chosen items to the panel: the question of the PytajWy option once, then one
// run of the transfer window per step of SendStepsFor, each table's window keeping its
// selection, sort and filter. Stops at the first run that did not end with every job
// confirmed (failed or interrupted); what went before it counts as sent.
//
// With `readBack` (a scratch session whose transfers run as the caller's do), the items
// sent are then read back into it (ReadBackItems) and compared with the project; the
// project itself is not touched.
DifferencesSendResult SendDifferences(Session& session, const std::vector<DiffItem>& items,
                                      Session* readBack = nullptr);

// Reads `items` from the panel into `scratch`, which first takes the project's whole
// configuration, through the runs of ReadBackStepsFor (no question: the reads belong to
// the send before them). False when a run did not end with every job confirmed.
bool ReadBackItems(Session& scratch, const Project& project, const std::vector<DiffItem>& items);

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
