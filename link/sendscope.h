#pragma once

#include "plancheck.h"

#include <vector>

class Session;
struct SendStep;

// What a send carries, in the terms of the plan's check: the findings that concern it are
// those with a place in its scope.

// The scope of a send of `mode`: every row of its table, or the `keys` of a selected-items
// send; the settings of its group ("Wyślij wszystko": every table and the limits and the
// staff settings, not the level passwords, which it does not send); nothing for the
// panel's clock and for a read.
CheckScope SendScopeOf(int mode, const std::vector<int>& keys = {});
// The scope of a send of differences: its steps together.
CheckScope SendScopeOf(const std::vector<SendStep>& steps);

// Whether the program asks about the plan's findings before a send of `mode` run as a
// command of its own: "Wyślij wszystko" and the send of a whole table (a send of
// differences asks too, SendDifferences).
bool AsksAboutFindings(int mode);

// The findings of the session's check that concern `scope`, handed to the user interface
// (SessionUi::ConfirmSendWithFindings) when there are any; true: the send goes on.
bool ConfirmSendWithFindings(Session& session, const CheckScope& scope,
                             const std::vector<int>& modes);
