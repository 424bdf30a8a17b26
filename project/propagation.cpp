/*
 * Keeps the zone columns of the address table in step with the zone table, then brings sort orders
 * and filters back. PropagateZoneInfo first clears every zone's "defined" flag, then walks every
 * address: it sets that flag on the zone the address points at and copies the zone's name, type,
 * flag and block into the address. RefreshAfterTransfer runs any pending transfer first, then
 * PropagateZoneInfo, then sorting and filtering, all under an EditHooksGuard.
 */
#include "propagation.h"

#include "model.h"
#include "session.h"

#include <algorithm>

namespace {

// Dash placeholders for an address that has no zone, or when the zone table is empty.
const QByteArray kNoZoneName = "------------";
const QByteArray kNoZoneType = "----";
const QByteArray kNoZoneFlag = "---";

// The address columns copied from the zone; they are writable only while this runs and are made
// read-only again at its end.
constexpr int kDerived[] = {Tabela::nazwa_strefy, Tabela::typ_str, Tabela::zdef_str,
                            Tabela::blok_str};

} // namespace

void PropagateZoneInfo(Project& project) {
    TableStore& addresses = project.Tabela;
    TableStore& zones = project.Strefy;
    TableView& addressView = project.View(TableId::Tabela);
    TableView& zoneView = project.View(TableId::Strefy);

    EditHooksGuard quiet(project, EditHooksGuard::AtEnd::On);
    // Grid places are saved before the filters are lifted and restored at the end, so the user's
    // place in each grid survives.
    const TableView::GridPosition addressPlace = addressView.SaveGridPosition();
    const TableView::GridPosition zonePlace = zoneView.SaveGridPosition();
    addresses.DisableControls();
    zones.DisableControls();

    // Zone rows in number order, all of them, so that a zone is found by its position.
    zones.SetIndex("i_nr_str");
    // The filters are lifted so that every address is visited and every zone counts in the record
    // numbers; the saved states are put back afterwards.
    const bool addressesFiltered = addresses.Filtered();
    const bool zonesFiltered = zones.Filtered();
    addresses.SetFiltered(false);
    zones.SetFiltered(false);
    addresses.First();
    for (int field : kDerived) {
        addresses.SetReadOnly(field, false);
    }

    // Each flag starts at 0, so a zone that no address points at ends with 0; the loop below
    // raises it to 1 for each zone an address uses.
    for (int i = 0; i < zones.RowCount(); ++i) {
        zones.GoToRecord(i + 1);
        zones.Edit();
        zones.SetInteger(Strefy::zdef_str, 0);
        zones.Post();
    }

    // A stable list of the rows, so that a row moved by its new values is neither
    // visited twice nor passed over.
    const int zoneCount = zones.RowCount();
    for (const TableStore::Bookmark& row : addresses.ViewBookmarks()) {
        addresses.GotoBookmark(row);
        // A missing zone number reads as 0 and is then handled like any other number.
        const int zone = addresses.AsInteger(Tabela::nr_str).value_or(0);
        addresses.Edit();
        if (zone == NO_ZONE || zoneCount == 0) {
            addresses.SetText(Tabela::nazwa_strefy, kNoZoneName);
            addresses.SetText(Tabela::typ_str, kNoZoneType);
            addresses.SetText(Tabela::zdef_str, kNoZoneFlag);
            addresses.SetText(Tabela::blok_str, kNoZoneFlag);
        } else {
            // A number below 1 takes the first zone, one above the last the last zone.
            zones.GoToRecord(std::clamp(zone, 1, zoneCount));
            zones.Edit();
            zones.SetInteger(Strefy::zdef_str, 1);
            zones.Post();
            // The flag is read after the Post above, so the address gets the 1 just set on its
            // zone.
            addresses.SetText(Tabela::nazwa_strefy, zones.AsText(Strefy::nazwa_strefy));
            addresses.SetText(Tabela::typ_str, zones.AsText(Strefy::typ_str));
            addresses.SetText(Tabela::zdef_str, zones.AsText(Strefy::zdef_str));
            addresses.SetText(Tabela::blok_str, zones.AsText(Strefy::blok_str));
        }
        addresses.Post();
    }

    for (int field : kDerived) {
        addresses.SetReadOnly(field, true);
    }
    addresses.Close();
    addresses.Open();
    addresses.SetFiltered(addressesFiltered);
    zones.SetFiltered(zonesFiltered);
    addressView.ApplySort();
    zoneView.ApplySort();
    addresses.EnableControls();
    zones.EnableControls();
    // Grid places are restored only after the filters and sorts are back, so each saved place is
    // found in the final row order.
    addressView.RestoreGridPosition(addressPlace);
    zoneView.RestoreGridPosition(zonePlace);
    addressView.UpdateGridEnabled();
    zoneView.UpdateGridEnabled();
}

void ApplyViewState(Project& project) {
    // Every table is sorted before any filter is applied.
    for (TableId table : kAllTables) {
        project.View(table).ApplySort();
    }
    for (TableId table : kAllTables) {
        project.View(table).FilterRadioClick();
    }
}

void RefreshAfterTransfer(Session& session) {
    Project& project = session.project;
    EditHooksGuard quiet(project, EditHooksGuard::AtEnd::On);
    // The error and completion state from an earlier command is cleared before the transfer, which
    // runs only with a user interface and a TransferMode set.
    session.ErrorKind = 0;
    session.TransferDone = false;
    if (session.TransferMode != 0 && session.ui) {
        session.ui->RunTransfer();
    }
    // Recomputed after the transfer, so the derived columns show the values it brought.
    PropagateZoneInfo(project);
    // The subordinate panels are not re-sorted here.
    project.View(TableId::Tabela).ApplySort();
    project.View(TableId::Strefy).ApplySort();
    project.View(TableId::MUW).ApplySort();
    // Filters are applied to every table, the subordinate panels included.
    for (TableId table : kAllTables) {
        project.View(table).FilterRadioClick();
    }
}
