#pragma once

#include <QString>
#include <QStringList>

// Exit statuses of kvn80-cli.
enum ExitStatus : int {
    kExitOk = 0,
    kExitNoAnswer = 2,
    kExitRejected = 4,
    kExitUsage = 64,
    kExitIo = 74,
};

void PrintOut(const QString& text);
void PrintErr(const QString& text);

// A usage error: prints the message and the usage text, returns kExitUsage.
int UsageError(const QString& message);
