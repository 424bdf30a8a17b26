#pragma once

#include <QByteArrayView>

// Whether a level password can be stored and sent for panel level 2, 3 or 4: at most as
// many characters as the level's field has (2, 3 or 4), each a digit or a blank (a
// position never typed). The panel refuses anything else.
bool IsLevelPassword(QByteArrayView password, int level);
