#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The command line of one kvn80-cli command: its positional arguments and options, as
// the command declares them. Every command is parsed here, so that the rules hold for all
// of them: an unknown option, an option without its value and an option given twice are
// wrong usage, and no file the command writes may be a file it reads.

// What a command does with the file an argument names.
enum class FileUse {
    None,   // no file: a port, a text, a number, a flag
    Input,  // read
    Output, // written; never the same file as an input, however spelt
    // Written, and may be the project file itself (the first positional argument): the
    // project is updated in place, through a temporary file renamed over it. Never the same
    // file as any other input.
    Update,
    // Read: a project file, or an entry of its journal ("PLIK.prc@12", "PLIK.prc@odbior");
    // as a file it is the project file.
    Source,
};

struct OptionSyntax {
    const char* name;            // "--pdf"
    const char* value = nullptr; // what its value is, for "--pdf wymaga pliku"; none: a flag
    FileUse use = FileUse::None;
};

struct CommandSyntax {
    const char* name;
    std::vector<FileUse> positional; // each positional argument, in order; all are required
    const char* missingPositional;   // the usage error when some are missing
    std::vector<OptionSyntax> options;
};

struct Parsed {
    QStringList positional;
    std::vector<std::pair<QString, QString>> options; // in the order given; flags with ""

    bool Has(const QString& name) const;
    // The value of an option, when it was given.
    std::optional<QString> Value(const QString& name) const;
};

// Parses args by the command's syntax. Returns 0, or kExitUsage after the usage error was
// printed.
int ParseCommandLine(const CommandSyntax& syntax, const QStringList& args, Parsed* parsed);
