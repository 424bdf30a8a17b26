#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The start-up password file ("Tervio.pwd"): two lines ended by CR LF, the check switch as a
// decimal integer and the password in Windows-1250, the whole file XOR-scrambled at rest
// with a fixed key. Files written by earlier versions of the program read unchanged.

inline constexpr QByteArrayView kPasswordKey = "QomPivaRexuLotaBen";
inline constexpr QByteArrayView kInitialPassword = "wirp";
inline constexpr qint64 kMaxPasswordFileSize = 64 * 1024;

// XORs each byte with the key's bytes in turn, the key starting afresh at the first byte of
// the data. Applied twice it gives the data back.
QByteArray ScrambleBytes(QByteArray bytes, QByteArrayView key);

// Scrambles a file in place. Returns false, leaving the file alone, when it cannot be opened
// for reading and writing.
bool ScrambleFile(const QString& fileName, QByteArrayView key);

struct PasswordSettings {
    int CheckPasswordAtStart = 0;
    QByteArray AccessPassword{kInitialPassword.data(), kInitialPassword.size()};
};

// The plain (unscrambled) text of the file.
QByteArray FormatPasswordFile(const PasswordSettings& settings);
// Reads plain text. The first line must be a decimal integer; the second line, without its
// line end, is the password whole (blanks included); a missing second line is an empty
// password. Returns nothing when the first line is not a number.
std::optional<PasswordSettings> ParsePasswordFile(QByteArrayView plain);

struct PasswordFileRead {
    PasswordSettings settings;    // the file's content, or the initial content
    bool created = false;         // the file was missing and has been created
    std::optional<QString> error; // why the file could not be read, parsed or created
};

// Reads the file, creating it with the initial content (check off, "wirp") when it is
// missing. A file that cannot be read or parsed gives the initial content and is left as
// it is. Nothing plain ever reaches the disk: the bytes are unscrambled in memory.
PasswordFileRead ReadPasswordFile(const QString& path);

// Writes the file atomically, scrambled, readable and writable by its owner only. Returns
// the system's reason on failure, leaving the old file as it was.
std::optional<QString> WritePasswordFile(const QString& path, const PasswordSettings& settings);
