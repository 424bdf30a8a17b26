#pragma once

#include "plancheck.h"

#include <QColor>

// The colours of the plan's check: a finding's severity as the grids mark a cell (a frame
// in its colour over a background tinted towards it) and as the findings window and the
// status line show it.
QColor FindingColour(Severity severity);
QColor FindingTint(const QColor& background, Severity severity);
