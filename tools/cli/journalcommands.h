#pragma once

#include <QStringList>

// kvn80-cli log PROJECT.prc [--csv] [--check]: the entries of the project's journal, and
// whether their chain holds.
int CommandLog(const QStringList& args);
