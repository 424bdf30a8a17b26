#pragma once

#include <QStringList>

// kvn80-cli export / import: the four tables to and from spreadsheet files.
int CommandExport(const QStringList& args);
int CommandImport(const QStringList& args);
