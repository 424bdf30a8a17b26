#pragma once

#include "tfprotokolzmian.h"

class ShellCommands;

// "Protokół zmian": the baseline chosen (the journal's hand-over mark, a journal entry or a
// project file), loaded beside the open project, the impact of the change worked out, and
// the modification record shown in a print preview. The open project is only read.
class ChangeRecordCommand {
  public:
    explicit ChangeRecordCommand(ShellCommands& commands);

    void Run();

  private:
    ShellCommands& commands_;
    // The last choice, offered again (with a new seed) while the same project is open.
    ChangeRecordChoice last_;
};
