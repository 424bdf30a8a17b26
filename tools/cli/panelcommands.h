#pragma once

#include "arguments.h"

#include <QString>
#include <QStringList>

#include <vector>

class Session;

// kvn80-cli send / read: a transfer against the panel, run as the program runs it.
int CommandSend(const QStringList& args);
int CommandRead(const QStringList& args);

// How the commands that talk to the panel reach it.
struct LinkArguments {
    QString port;
    int attempts = 3;
    bool trace = false; // the link's trace on standard error
};

// The options of every command that talks to the panel: --port, --attempts, --trace.
std::vector<OptionSyntax> LinkOptions();

// The port, attempts and trace of a parsed command line; 0 or the usage error's status.
int LinkOf(const QString& command, const Parsed& parsed, LinkArguments* link);

// How a transfer went: the requests of its job list and how long it took.
struct TransferRun {
    int items = 0;
    qint64 elapsedMs = 0;
};

// Runs one transfer of `mode` on a loaded session as a command of the program does (the
// refresh of the derived data included), with the terminal as its transfer window.
// Returns 0 when every job was confirmed, else the exit status of how it ended.
int RunLoadedTransfer(Session& session, int mode, const LinkArguments& link,
                      TransferRun* run = nullptr);
