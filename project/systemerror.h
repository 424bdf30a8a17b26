#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The system's reason for a failed file or device operation, in Polish whatever the
// user's locale: the program speaks Polish, and the C library's texts follow the locale
// (English on most installations). An error number without a text of ours gives the C
// library's.
QString SystemErrorText(int errorNumber);

// Creates a folder and the folders above it that are missing. Returns the system's reason
// when one of them cannot be made (a folder above that cannot be written, a file in the
// way), or nothing when the folder is there.
std::optional<QString> MakeFolder(const QString& path);

#ifdef Q_OS_UNIX
// "nie jest zwykłym plikiem (potok)" and the like, for a file of this mode (st_mode).
QString NotRegularFileText(unsigned int mode);
#endif

#ifdef Q_OS_WIN
// The reason for a Windows error code (GetLastError), in the same Polish words as the C
// library's numbers get, or the system's own text for the rest.
QString WindowsErrorText(unsigned long error);
#endif

// Why a file was not read by ReadRegularFile.
struct FileReadRefusal {
    enum class Kind { Unreadable, NotRegular, TooLarge };
    Kind kind;
    QString reason;  // the system's reason, or what the file is instead of a regular file
    qint64 size = 0; // TooLarge: the size found
};

// Reads a whole regular file of at most maxSize bytes. Anything else is refused before it
// is read: a device or a fifo could give bytes without end, or block the program waiting
// for a writer.
std::optional<FileReadRefusal> ReadRegularFile(const QString& path, qint64 maxSize,
                                               QByteArray* bytes);

// Whether two paths name one file, however spelt ("same.csv", "./same.csv", a link to it,
// another folder path to it). An existing file is matched by device and inode, so a hard
// link counts too; a file not yet there by the real path of its folder and its name, so
// that two outputs still to be written are caught as well.
bool IsSameFile(const QString& a, const QString& b);
