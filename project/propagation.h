#pragma once

class Project;
class Session;

// Recomputes the derived zone data from scratch: the zone columns of every address and
// the "defined" flag of every zone. Runs with the edit hooks off and leaves them on,
// unless it runs inside another operation that keeps them off (EditHooksGuard).
void PropagateZoneInfo(Project& project);

// Sorts the four tables by their sort columns and applies their filter choices, in the
// order addresses, zones, executive devices, subordinate panels.
void ApplyViewState(Project& project);

// The closing sequence of every command that talks to the panel, and of start-up: runs
// the pending transfer (if TransferMode is set), then brings the derived columns, sort
// orders and filters up to date. The hooks are off throughout and on afterwards.
void RefreshAfterTransfer(Session& session);
