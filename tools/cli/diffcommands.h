#pragma once

#include <QStringList>

// kvn80-cli diff A.prc B.prc: the differences between two project files.
int CommandDiff(const QStringList& args);
// kvn80-cli verify PROJECT.prc --port PORT: reads the panel and compares it with the project.
int CommandVerify(const QStringList& args);
// kvn80-cli send PROJECT.prc --port PORT --what changed --since PANEL.prc.
bool IsSendOfChanges(const QStringList& args);
int CommandSendChanges(const QStringList& args);
