#include "arguments.h"

#include "cli.h"
#include "journal.h"
#include "systemerror.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

bool Parsed::Has(const QString& name) const {
    return Value(name).has_value();
}

std::optional<QString> Parsed::Value(const QString& name) const {
    for (const auto& [option, value] : options) {
        if (option == name) {
            return value;
        }
    }
    return std::nullopt;
}

namespace {

struct FileArgument {
    QString path;
    QString shown; // as the message names it: "P.prc", "--pdf P.prc"
    FileUse use;
    bool project;         // the first positional argument
    bool journal = false; // a project file, whose journal stands beside it
};

enum class Stream { Output, Error };

// Whether standard output or error is a regular file and the file at path: written to, it
// would change or spoil what the command reads.
#ifdef Q_OS_WIN
bool StreamIsFile(Stream stream, const QString& path) {
    const HANDLE handle =
        ::GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    BY_HANDLE_FILE_INFORMATION streamFile{};
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        ::GetFileType(handle) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(handle, &streamFile)) {
        return false;
    }
    // The same file is the same volume and file index, whatever name leads to it.
    const HANDLE file = ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION pathFile{};
    const bool known = ::GetFileInformationByHandle(file, &pathFile);
    ::CloseHandle(file);
    return known && streamFile.dwVolumeSerialNumber == pathFile.dwVolumeSerialNumber &&
           streamFile.nFileIndexHigh == pathFile.nFileIndexHigh &&
           streamFile.nFileIndexLow == pathFile.nFileIndexLow;
}
#else
bool StreamIsFile(Stream stream, const QString& path) {
    const int fd = stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO;
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
           IsSameFile(QStringLiteral("/dev/fd/%1").arg(fd), path);
}
#endif

// A call that is well formed but must not run: the reason, without the usage text.
int Refused(const QString& message) {
    PrintErr(QStringLiteral("kvn80-cli: %1\n").arg(message));
    return kExitUsage;
}

// The first output that is the same file as an input, as a usage error; 0 when none is.
int RefuseOutputsOverInputs(const QString& command, const std::vector<FileArgument>& files) {
    for (const FileArgument& out : files) {
        if (out.use != FileUse::Output && out.use != FileUse::Update) {
            continue;
        }
        for (const FileArgument& in : files) {
            if (in.use != FileUse::Input || (out.use == FileUse::Update && in.project) ||
                !IsSameFile(out.path, in.path)) {
                continue;
            }
            return Refused(QStringLiteral("%1: %2 to ten sam plik co %3, który polecenie czyta; "
                                          "zapis zniszczyłby dane wejściowe")
                               .arg(command, out.shown, in.shown));
        }
    }
    for (const FileArgument& in : files) {
        if (in.use != FileUse::Input) {
            continue;
        }
        if (StreamIsFile(Stream::Output, in.path)) {
            return Refused(QStringLiteral("%1: standardowe wyjście to ten sam plik co %2, który "
                                          "polecenie czyta; zapis zniszczyłby dane wejściowe")
                               .arg(command, in.shown));
        }
    }
    return kExitOk;
}

} // namespace

int ParseCommandLine(const CommandSyntax& syntax, const QStringList& args, Parsed* parsed) {
    const QString command = QString::fromUtf8(syntax.name);
    // The whole line is read before anything is said: standard error may be one of the
    // files it names.
    std::vector<FileArgument> files;
    std::optional<QString> wrong;
    const auto wrongUsage = [&wrong](const QString& message) {
        if (!wrong) {
            wrong = message;
        }
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const OptionSyntax* option = nullptr;
        for (const OptionSyntax& o : syntax.options) {
            if (arg == QLatin1String(o.name)) {
                option = &o;
            }
        }
        if (!option) {
            if (arg.startsWith(QLatin1String("--")) ||
                parsed->positional.size() >= qsizetype(syntax.positional.size())) {
                wrongUsage(QStringLiteral("%1: nieznany argument %2").arg(command, arg));
                continue;
            }
            const FileUse use = syntax.positional[size_t(parsed->positional.size())];
            // Every file a command takes in its place is a project.
            files.push_back({arg, arg, use, parsed->positional.isEmpty(), use == FileUse::Input});
            parsed->positional << arg;
            continue;
        }
        // One value an option: a second one would silently win over the first.
        if (parsed->Has(arg)) {
            wrongUsage(QStringLiteral("%1: %2 podano drugi raz").arg(command, arg));
        }
        QString value;
        if (option->value) {
            if (i + 1 >= args.size()) {
                wrongUsage(QStringLiteral("%1: %2 wymaga %3")
                               .arg(command, arg, QString::fromUtf8(option->value)));
                break;
            }
            value = args[++i];
            files.push_back(
                {option->use == FileUse::Source ? ParseProjectSource(value).projectFile : value,
                 arg + QChar(' ') + value,
                 option->use == FileUse::Source ? FileUse::Input : option->use, false,
                 option->use == FileUse::Source});
        }
        parsed->options.emplace_back(arg, value);
    }
    // A project's journal holds its whole history, and the command may read or add to it:
    // no output may take its place.
    const size_t given = files.size();
    for (size_t i = 0; i < given; ++i) {
        if (files[i].journal) {
            files.push_back({Journal::PathFor(files[i].path),
                             QStringLiteral("dziennik projektu %1").arg(files[i].path),
                             FileUse::Input, false});
        }
    }
    // Standard error into an input: even the message would be written into the file.
    for (const FileArgument& in : files) {
        if (in.use == FileUse::Input && StreamIsFile(Stream::Error, in.path)) {
            return kExitUsage;
        }
    }
    if (wrong) {
        return UsageError(*wrong);
    }
    if (parsed->positional.size() < qsizetype(syntax.positional.size())) {
        return UsageError(
            QStringLiteral("%1: %2").arg(command, QString::fromUtf8(syntax.missingPositional)));
    }
    return RefuseOutputsOverInputs(command, files);
}
