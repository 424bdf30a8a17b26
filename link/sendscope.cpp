/*
 * Turns a transfer mode into the CheckScope of the plan's check, marking whole tables or adding
 * single items of a table or of the global settings. The step form merges the scopes of a send of
 * differences. ConfirmSendWithFindings narrows the session's current check to a scope and hands
 * what is left to the user interface.
 */
#include "sendscope.h"

#include "differencesend.h"
#include "paneltable.h"
#include "session.h"
#include "transferengine.h"

using namespace TransferModes;

namespace {

// A setting belongs to no table, so its item has no table id and carries the GlobalItem's number
// as its key.
void AddSettings(CheckScope& scope, std::initializer_list<GlobalItem> items) {
    for (GlobalItem item : items) {
        scope.items.push_back({std::nullopt, int(item)});
    }
}

} // namespace

CheckScope SendScopeOf(int mode, const std::vector<int>& keys) {
    CheckScope scope;
    if (IsReadMode(mode)) {
        // A read sends nothing, so its scope stays empty.
        return scope;
    }
    const auto limits = {GlobalItem::TAR, GlobalItem::TP, GlobalItem::TS, GlobalItem::TSA};
    const auto staff = {GlobalItem::staffPresent, GlobalItem::autoChange,
                        GlobalItem::autoChangeTime};
    switch (mode) {
    case SendAll:
        scope.tables.fill(true);
        AddSettings(scope, limits);
        AddSettings(scope, staff);
        return scope;
    case SendLimits:
        AddSettings(scope, limits);
        return scope;
    case SendStaffSettings:
        AddSettings(scope, staff);
        return scope;
    case SendPasswords:
        AddSettings(scope, {GlobalItem::passwordLevel1, GlobalItem::passwordLevel2,
                            GlobalItem::passwordLevel3});
        return scope;
    default:
        break;
    }
    // PanelTableForMode sets `selected` for a send of selected items: then only the given keys
    // become items and the table stays unmarked; otherwise the whole table is marked and the keys
    // are ignored. A mode with no table leaves the scope empty.
    bool selected = false;
    if (const PanelTable* table = PanelTableForMode(mode, &selected)) {
        if (!selected) {
            scope.tables[size_t(table->id())] = true;
        }
        for (int key : selected ? keys : std::vector<int>()) {
            scope.items.push_back({table->id(), key});
        }
    }
    return scope;
}

CheckScope SendScopeOf(const std::vector<SendStep>& steps) {
    CheckScope scope;
    for (const SendStep& step : steps) {
        const CheckScope part = SendScopeOf(step.mode, step.keys);
        // Tables are joined with "or"; items are appended as they come, so a key sent by two steps
        // appears twice.
        for (size_t t = 0; t < part.tables.size(); ++t) {
            scope.tables[t] = scope.tables[t] || part.tables[t];
        }
        scope.items.insert(scope.items.end(), part.items.begin(), part.items.end());
    }
    return scope;
}

// A send of selected items does not ask.
bool AsksAboutFindings(int mode) {
    bool selected = false;
    return mode == SendAll ||
           (!IsReadMode(mode) && PanelTableForMode(mode, &selected) && !selected);
}

bool ConfirmSendWithFindings(Session& session, const CheckScope& scope,
                             const std::vector<int>& modes) {
    const PlanCheck findings = FindingsWithin(session.planCheck.Current(), scope);
    // With no finding inside the scope, or with no user interface to ask, the send goes on.
    if (findings.findings.empty() || !session.ui) {
        return true;
    }
    return session.ui->ConfirmSendWithFindings(findings, modes);
}
