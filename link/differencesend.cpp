/*
 * Turns the items a comparison chose into transfer steps, sends them to the panel and can read
 * them back into a scratch session. SendDifferences plans with SendStepsFor, asks once, then runs
 * each step through RunStep, which sets the session's TransferMode for one transfer; a table step
 * puts a KeySelection in the window's place for that run.
 */
#include "differencesend.h"

#include "model.h"
#include "paneltable.h"
#include "propagation.h"
#include "sendscope.h"
#include "session.h"
#include "transferengine.h"

#include <algorithm>
#include <set>

using namespace TransferModes;

namespace {

// The send mode of the panel's group a global setting belongs to.
int GroupModeOf(GlobalItem item) {
    switch (item) {
    case GlobalItem::TAR:
    case GlobalItem::TP:
    case GlobalItem::TS:
    case GlobalItem::TSA:
        return SendLimits;
    case GlobalItem::staffPresent:
    case GlobalItem::autoChange:
    case GlobalItem::autoChangeTime:
        return SendStaffSettings;
    case GlobalItem::passwordLevel1:
    case GlobalItem::passwordLevel2:
    case GlobalItem::passwordLevel3:
        return SendPasswords;
    }
    // Any other setting gives 0, which is none of the three group modes, so it joins no step.
    return 0;
}

} // namespace

std::vector<SendStep> SendStepsFor(const std::vector<DiffItem>& items) {
    bool limits = false;
    bool staff = false;
    bool passwords = false;
    // One set per TableId, indexed by its value: a set drops duplicate keys and keeps them
    // ascending, which the binary_search in SendDifferences needs.
    std::set<int> keys[4];
    for (const DiffItem& item : items) {
        if (item.table) {
            keys[size_t(*item.table)].insert(item.key);
            continue;
        }
        const int mode = GroupModeOf(GlobalItem(item.key));
        limits = limits || mode == SendLimits;
        staff = staff || mode == SendStaffSettings;
        passwords = passwords || mode == SendPasswords;
    }
    std::vector<SendStep> steps;
    if (limits) {
        steps.push_back({SendLimits, std::nullopt, {}});
    }
    if (staff) {
        steps.push_back({SendStaffSettings, std::nullopt, {}});
    }
    if (passwords) {
        steps.push_back({SendPasswords, std::nullopt, {}});
    }
    // Tables follow this fixed order whatever the order of the items: TP, TSA, address 5, address
    // 2 and zone 3 give the limits step, addresses [2, 5], then zones [3].
    for (TableId table : {TableId::Tabela, TableId::Strefy, TableId::CP, TableId::MUW}) {
        const std::set<int>& chosen = keys[size_t(table)];
        if (!chosen.empty()) {
            steps.push_back({PanelTableOf(table).sendSelectedMode, table,
                             std::vector<int>(chosen.begin(), chosen.end())});
        }
    }
    return steps;
}

int RequestCount(const std::vector<SendStep>& steps) {
    int count = 0;
    for (const SendStep& step : steps) {
        if (step.table) {
            count += int(step.keys.size());
        } else {
            // A global step sends its whole group: four limits, three passwords, one staff
            // request; the example above counts 4 + 2 + 1 = 7.
            count += step.mode == SendLimits ? 4 : step.mode == SendPasswords ? 3 : 1;
        }
    }
    return count;
}

std::vector<SendStep> ReadBackStepsFor(const std::vector<DiffItem>& items) {
    std::vector<SendStep> steps;
    for (SendStep step : SendStepsFor(items)) {
        if (step.table) {
            step.mode = PanelTableOf(*step.table).getSelectedMode;
        } else if (step.mode == SendLimits) {
            step.mode = GetLimits;
        } else if (step.mode == SendStaffSettings) {
            step.mode = GetStaffSettings;
        } else {
            continue; // the level passwords: the panel gives none back
        }
        steps.push_back(step);
    }
    return steps;
}

namespace {

// One run of the session's transfer for a step, the table's own window keeping its
// order, filter and selection. Whether every job was confirmed.
bool RunStep(Session& session, const SendStep& step) {
    Project& project = session.project;
    if (step.table) {
        project.View(*step.table).SaveSelection();
    }
    {
        std::optional<KeySelection> selection;
        if (step.table) {
            selection.emplace(session, *step.table, step.keys);
        }
        session.TransferMode = step.mode;
        RefreshAfterTransfer(session);
        session.TransferMode = 0;
    }
    if (step.table) {
        // The stand-in is gone: the window's own order, filter and selection again.
        TableView& window = project.View(*step.table);
        window.ApplySort();
        window.FilterRadioClick();
        window.RestoreSelection();
    }
    return session.TransferDone;
}

} // namespace

bool ReadBackItems(Session& scratch, const Project& project, const std::vector<DiffItem>& items) {
    CopyConfiguration(scratch.project, project);
    for (const SendStep& step : ReadBackStepsFor(items)) {
        if (!RunStep(scratch, step)) {
            return false;
        }
    }
    return true;
}

DifferencesSendResult SendDifferences(Session& session, const std::vector<DiffItem>& items,
                                      Session* readBack) {
    DifferencesSendResult result;
    const std::vector<SendStep> steps = SendStepsFor(items);
    result.plannedRequests = RequestCount(steps);
    if (steps.empty()) {
        result.complete = true;
        return result;
    }
    session.QuestionKind = session.options.PytajWy == 1 ? 2 : 0;
    // Without a user interface the question is skipped and the send goes on.
    if (session.ui && !session.ui->ConfirmTransfer()) {
        result.declined = true;
        return result;
    }
    std::vector<int> modes;
    for (const SendStep& step : steps) {
        modes.push_back(step.mode);
    }
    if (!ConfirmSendWithFindings(session, SendScopeOf(steps), modes)) {
        result.declined = true;
        return result;
    }
    for (const SendStep& step : steps) {
        if (!RunStep(session, step)) {
            // A failed or interrupted run stops the send with complete still false; the items of
            // earlier steps stay in sent.
            return result;
        }
        result.requests += RequestCount({step});
        for (const DiffItem& item : items) {
            // A table item belongs to the step by its key, found by binary search in the ascending
            // keys; a global item belongs by its group's mode.
            const bool inStep =
                step.table ? item.table == step.table &&
                                 std::binary_search(step.keys.begin(), step.keys.end(), item.key)
                           : !item.table && GroupModeOf(GlobalItem(item.key)) == step.mode;
            // Duplicate items in the input are recorded in sent only once.
            if (inStep &&
                std::find(result.sent.begin(), result.sent.end(), item) == result.sent.end()) {
                result.sent.push_back(item);
            }
        }
    }
    result.complete = true;
    // The read back runs only after every step was confirmed, and the check only when every read
    // was.
    if (readBack) {
        result.readBack = ReadBackItems(*readBack, session.project, result.sent);
        if (result.readBack) {
            result.check = CheckReadBack(session.project, readBack->project, result.sent);
        }
    }
    return result;
}

KeySelection::KeySelection(Session& session, TableId table, const std::vector<int>& keys)
    : TableView(session.project, table) {
    // Unfiltered and ordered by the key index, then closed and opened again so the store takes
    // that order.
    const TableDescription& description = Describe(table);
    TableStore& store = session.project.Table(table);
    store.SetFiltered(false);
    store.SetIndex(description.keyIndex);
    store.Close();
    store.Open();
    // In number order without a filter, a row's position is its key's place in the table.
    std::vector<int> ascending = keys;
    std::sort(ascending.begin(), ascending.end());
    // Without the duplicate removal a key would take two slots of the selection list.
    ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());
    int slot = description.selectionStart;
    for (int key : ascending) {
        // With firstKey 1, key 5 is row 5; keys outside 1 to rows are skipped, and count_ stops at
        // rows so the writes stay in the window's section.
        const int position = key - description.firstKey + 1;
        if (position >= 1 && position <= description.rows && count_ < description.rows) {
            session.SelectionList[size_t(slot++)] = position;
            ++count_;
        }
    }
}
