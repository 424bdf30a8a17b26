#pragma once

#include <QString>
#include <QStringList>

// Exit statuses of kvn80-cli.
enum ExitStatus : int {
    kExitOk = 0,
    kExitPortFailure = 1,
    kExitNoAnswer = 2,
    kExitWrongAnswer = 3,
    kExitRejected = 4,
    kExitDifferent = 5, // diff, verify: the two sides differ
    kExitFindings = 6,  // check, send: the plan's check found errors
    kExitUsage = 64,
    kExitIo = 74,
    kExitInterrupted = 130,
};

void PrintOut(const QString& text);
void PrintErr(const QString& text);

struct LoadResult;

// Prints why a project file could not be used and returns the matching exit status:
// kExitIo when it could not be read, kExitRejected (after the program's message) when
// it was rejected. `outcome`, when given, is what became of the run, on a line below.
int ReportLoadFailure(const QString& path, const LoadResult& result, const QString& outcome = {});

// A usage error: prints the message and the usage text, returns kExitUsage.
int UsageError(const QString& message);
