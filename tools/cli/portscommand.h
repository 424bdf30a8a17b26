#pragma once

#include <QStringList>

// kvn80-cli ports [--probe] [PORT...]: the serial ports as the options dialog lists them,
// one a line, and with --probe the panel searched for on them.
int CommandPorts(const QStringList& args);
