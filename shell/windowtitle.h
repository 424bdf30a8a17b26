#pragma once

#include <QString>

// The program's caption: the question dialogs and message boxes keep it.
QString ProgramCaption();

// The main window's title: the caption and the project's file name, with "*" while the
// project has unsaved changes ("KVN80 v 4 - budynek.prc*", "KVN80 v 4 - beznazwy").
QString MainWindowTitle(const QString& projectFileName, bool changed);
