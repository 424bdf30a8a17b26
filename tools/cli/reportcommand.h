#pragma once

#include <QCoreApplication>
#include <QStringList>

#include <memory>

// kvn80-cli report PROJECT.prc --pdf OUT.pdf: the commissioning report as a PDF file.
int CommandReport(const QStringList& args);

// The application object for a run: the report lays out text and so needs the GUI part
// of Qt (on the offscreen platform: the tool never shows a window); every other command
// does with the core.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv);
