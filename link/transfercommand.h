#pragma once

#include <functional>
#include <span>

class Session;
enum class TableId;

// How a command that talks to the panel treats the table windows' selections.
enum class SelectionKeeping {
    None,          // the panel panels of the main window
    AllFourWindows // "Pobierz wszystko", "Wyślij wszystko": rewrites every table
};

// The whole sequence of a command that sends to or reads from the panel: the question of
// the PytajPo or PytajWy option, the transfer of `mode` in the transfer window, the
// refresh of the derived data and the views, and ProjectChanged set after every read
// that brought project data (all but the panel's clock) in full; a read that failed or
// was interrupted changed nothing. A send of everything, or of a table's every item, that
// stopped short is offered to go on from the item it stopped at (SessionUi::OfferSendRest),
// again after each such run.
// Returns false when the user answered "NIE" and nothing was done.
bool RunTransferCommand(Session& session, int mode, SelectionKeeping keeping);

// The same for a table window's buttons: the selections of `keptSelections` are saved
// before and restored after the run, and `beforeTransfer` runs once the user agreed and
// the selections are saved (the selected-items buttons fill the selection list there).
bool RunTransferCommand(Session& session, int mode, std::span<const TableId> keptSelections,
                        const std::function<void()>& beforeTransfer = {});
