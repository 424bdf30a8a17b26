#pragma once

#include <QStringList>

// kvn80-cli send / read: a transfer against the panel, run as the program runs it.
int CommandSend(const QStringList& args);
int CommandRead(const QStringList& args);
