/*
 * Gives file errors Polish wording and carries out the file operations that report them: making
 * folders, reading a regular file within a size limit, and telling whether two paths name one
 * file. Each operation has a Unix branch on POSIX calls, a Windows branch on Win32 calls and a
 * plain Qt branch elsewhere. Failures come back as text, from SystemErrorText for an errno value
 * or WindowsErrorText for a GetLastError code.
 */
#include "systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <qt_windows.h>
#endif

// Several numbers share one text (EACCES with EPERM, EMFILE with ENFILE); a number not listed
// falls through to strerror, whose bytes are taken in the local 8-bit encoding.
QString SystemErrorText(int errorNumber) {
    switch (errorNumber) {
    case ENOENT:
        return QStringLiteral("Brak pliku lub katalogu");
    case EACCES:
    case EPERM:
        return QStringLiteral("Brak uprawnień");
    case EROFS:
        return QStringLiteral("System plików tylko do odczytu");
    case ENOSPC:
        return QStringLiteral("Brak miejsca na urządzeniu");
#ifdef EDQUOT // not in Windows' C library
    case EDQUOT:
        return QStringLiteral("Przekroczony limit dyskowy");
#endif
    case ENOTDIR:
        return QStringLiteral("Nie jest katalogiem");
    case EISDIR:
        return QStringLiteral("Jest katalogiem");
    case EEXIST:
        return QStringLiteral("Plik istnieje");
    case ELOOP:
        return QStringLiteral("Zbyt wiele poziomów dowiązań symbolicznych");
    case ENAMETOOLONG:
        return QStringLiteral("Zbyt długa nazwa pliku");
    case EBUSY:
        return QStringLiteral("Urządzenie lub zasoby zajęte");
    case ENODEV:
        return QStringLiteral("Brak takiego urządzenia");
    case ENXIO:
        return QStringLiteral("Brak takiego urządzenia lub adresu");
    case ENOTTY:
        return QStringLiteral("Niewłaściwy dla urządzenia ioctl");
    case EIO:
        return QStringLiteral("Błąd wejścia/wyjścia");
    case EFBIG:
        return QStringLiteral("Plik jest za duży");
    case EBADF:
        return QStringLiteral("Niewłaściwy deskryptor pliku");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Za dużo otwartych plików");
    case ETXTBSY:
        return QStringLiteral("Plik tekstowy zajęty");
    case EAGAIN:
        return QStringLiteral("Zasób chwilowo niedostępny");
    case EINVAL:
        return QStringLiteral("Nieprawidłowy argument");
    }
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

#ifdef Q_OS_WIN
// Codes with a C counterpart go through SystemErrorText so both platforms word them alike; sharing
// and lock violations get their own text, and any other code goes to qt_error_string.
QString WindowsErrorText(unsigned long error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return SystemErrorText(ENOENT);
    case ERROR_ACCESS_DENIED:
        return SystemErrorText(EACCES);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return QStringLiteral("plik jest otwarty w innym programie");
    case ERROR_WRITE_PROTECT:
        return SystemErrorText(EROFS);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return SystemErrorText(ENOSPC);
    case ERROR_FILENAME_EXCED_RANGE:
        return SystemErrorText(ENAMETOOLONG);
    case ERROR_DIRECTORY:
        return SystemErrorText(ENOTDIR);
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return SystemErrorText(EEXIST);
    }
    return qt_error_string(int(error));
}
#endif

// The parents are made first, by recursion, and the first folder that fails ends the walk with its
// own reason; an empty path or an existing folder returns at once, which is where the recursion
// stops.
std::optional<QString> MakeFolder(const QString& path) {
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        return std::nullopt;
    }
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute) {
        if (const auto reason = MakeFolder(parent)) {
            return reason;
        }
    }
#ifdef Q_OS_UNIX
    // The folder's own error number: QDir::mkpath keeps it to itself, and what a later
    // write in the missing folder reports ("no such file") names the wrong cause.
    if (::mkdir(QFile::encodeName(absolute).constData(), 0700) != 0 && errno != EEXIST) {
        // Mode 0700 gives the new folder to its owner alone, and the umask can only narrow that;
        // EEXIST is let through because a folder made meanwhile is no error.
        return SystemErrorText(errno);
    }
    if (!QFileInfo(absolute).isDir()) {
        return SystemErrorText(ENOTDIR);
    }
#elif defined(Q_OS_WIN)
    // ERROR_ALREADY_EXISTS is let through like EEXIST on Unix, and the isDir check after it
    // likewise catches a file standing where the folder should be.
    if (!::CreateDirectoryW(reinterpret_cast<const wchar_t*>(absolute.utf16()), nullptr)) {
        if (const DWORD error = ::GetLastError(); error != ERROR_ALREADY_EXISTS) {
            return WindowsErrorText(error);
        }
    }
    if (!QFileInfo(absolute).isDir()) {
        return SystemErrorText(ENOTDIR);
    }
#else
    if (!QDir().mkpath(absolute)) {
        return QStringLiteral("Nie można utworzyć katalogu");
    }
#endif
    return std::nullopt;
}

#ifdef Q_OS_UNIX
QString NotRegularFileText(unsigned int mode) {
    const char* kind = S_ISDIR(mode)    ? "katalog"
                       : S_ISCHR(mode)  ? "urządzenie znakowe"
                       : S_ISBLK(mode)  ? "urządzenie blokowe"
                       : S_ISFIFO(mode) ? "potok"
                       : S_ISSOCK(mode) ? "gniazdo"
                                        : "plik specjalny";
    return QStringLiteral("nie jest zwykłym plikiem (%1)").arg(QString::fromUtf8(kind));
}
#endif

// Every branch opens the file into the one QFile for the shared read at the end, and each refusal
// leaves bytes empty; TooLarge carries the size and no reason, for the caller to word.
std::optional<FileReadRefusal> ReadRegularFile(const QString& path, qint64 maxSize,
                                               QByteArray* bytes) {
    using Kind = FileReadRefusal::Kind;
    bytes->clear();
    QFile file;
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Looked at before opening: opening a device can have effects of its own.
    if (::stat(name.constData(), &st) != 0) {
        return FileReadRefusal{Kind::Unreadable, SystemErrorText(errno)};
    }
    // stat follows symbolic links, so a link to a regular file is read and a link to a device is
    // refused as that device.
    if (!S_ISREG(st.st_mode)) {
        return FileReadRefusal{Kind::NotRegular, NotRegularFileText(st.st_mode)};
    }
    if (st.st_size > maxSize) {
        return FileReadRefusal{Kind::TooLarge, {}, qint64(st.st_size)};
    }
    // Non-blocking, and checked again on the open file, in case the name was swapped.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // O_NONBLOCK keeps the open from waiting for a writer if a fifo took the name after stat;
    // O_CLOEXEC keeps the descriptor out of started processes.
    if (fd < 0) {
        return FileReadRefusal{Kind::Unreadable, SystemErrorText(errno)};
    }
    if (::fstat(fd, &st) != 0) {
        const QString reason = SystemErrorText(errno);
        ::close(fd);
        return FileReadRefusal{Kind::Unreadable, reason};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileReadRefusal{Kind::NotRegular, NotRegularFileText(st.st_mode)};
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileReadRefusal{Kind::Unreadable, file.errorString()};
    }
#elif defined(Q_OS_WIN)
    const auto* name = reinterpret_cast<const wchar_t*>(path.utf16());
    const DWORD attributes = ::GetFileAttributesW(name);
    // A missing path passes here, so CreateFileW gives its reason; a folder is turned away first,
    // as CreateFileW without backup semantics does not open one.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return FileReadRefusal{Kind::NotRegular,
                               QStringLiteral("nie jest zwykłym plikiem (katalog)")};
    }
    // Shared as any reader should, so that the program that wrote it keeps it.
    const HANDLE handle =
        ::CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FileReadRefusal{Kind::Unreadable, WindowsErrorText(::GetLastError())};
    }
    // A device name (NUL, CON, COM1) is one in any folder: only a file on a disk is read.
    const DWORD type = ::GetFileType(handle);
    LARGE_INTEGER size{};
    // Only a disk file whose size can be read goes on; a pipe is named as one and anything else as
    // a character device.
    if (type != FILE_TYPE_DISK || !::GetFileSizeEx(handle, &size)) {
        ::CloseHandle(handle);
        return FileReadRefusal{
            Kind::NotRegular,
            type == FILE_TYPE_PIPE
                ? QStringLiteral("nie jest zwykłym plikiem (potok)")
                : QStringLiteral("nie jest zwykłym plikiem (urządzenie znakowe)")};
    }
    if (size.QuadPart > maxSize) {
        ::CloseHandle(handle);
        return FileReadRefusal{Kind::TooLarge, {}, qint64(size.QuadPart)};
    }
    // Once this succeeds the descriptor owns the handle, so later failures close the descriptor
    // and not the handle; before that the handle is closed itself.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return FileReadRefusal{Kind::Unreadable, SystemErrorText(errno)};
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::_close(fd);
        return FileReadRefusal{Kind::Unreadable, file.errorString()};
    }
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        return FileReadRefusal{Kind::NotRegular, QStringLiteral("nie jest zwykłym plikiem")};
    }
    if (info.size() > maxSize) {
        return FileReadRefusal{Kind::TooLarge, {}, info.size()};
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return FileReadRefusal{Kind::Unreadable, file.errorString()};
    }
#endif
    // One byte more than allowed tells a file that grew since it was looked at.
    *bytes = file.read(maxSize + 1);
    if (file.error() != QFileDevice::NoError) {
        bytes->clear();
        return FileReadRefusal{Kind::Unreadable, file.errorString()};
    }
    // Example: with maxSize 1048576 the read asks for 1048577 bytes; getting them all means the
    // file is now over the limit, and that count is the size reported.
    if (bytes->size() > maxSize) {
        const qint64 size = bytes->size();
        bytes->clear();
        return FileReadRefusal{Kind::TooLarge, {}, size};
    }
    return std::nullopt;
}

namespace {
// The real path a file has or would have: its folder's real path and its own name.
QString WouldBePath(const QString& path) {
    // A missing folder has an empty canonical path, and then the path is only made absolute and
    // cleaned; the last part is never resolved, so a link there stays as named.
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath());
    return QDir(folder).filePath(info.fileName());
}
} // namespace

// Empty paths never match. Two existing files are compared by identity; on Unix one existing and
// one missing never match, and two missing ones are compared by their would-be paths, with letter
// case counting.
bool IsSameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    struct stat sa {};
    struct stat sb {};
    const bool hasA = ::stat(QFile::encodeName(a).constData(), &sa) == 0;
    const bool hasB = ::stat(QFile::encodeName(b).constData(), &sb) == 0;
    if (hasA && hasB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (hasA != hasB)
        return false;
    return WouldBePath(a) == WouldBePath(b);
#else
    // One file under two names (a hard link, another spelling) has one volume and index.
    const auto identity = [](const QString& path, BY_HANDLE_FILE_INFORMATION* info) {
        const HANDLE file =
            ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), 0,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        const bool known = ::GetFileInformationByHandle(file, info);
        ::CloseHandle(file);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION ia{};
    BY_HANDLE_FILE_INFORMATION ib{};
    if (identity(a, &ia) && identity(b, &ib))
        return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
               ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
    // When either identity is unknown, canonical paths are compared without regard to case; a
    // missing path's is empty, so an existing file never matches a missing one, and when both are
    // missing the would-be paths decide.
    const QString pa = QFileInfo(a).canonicalFilePath();
    const QString pb = QFileInfo(b).canonicalFilePath();
    if (!pa.isEmpty() || !pb.isEmpty())
        return pa.compare(pb, Qt::CaseInsensitive) == 0;
    return WouldBePath(a).compare(WouldBePath(b), Qt::CaseInsensitive) == 0;
#endif
}
