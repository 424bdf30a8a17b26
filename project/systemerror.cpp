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
    case EDQUOT:
        return QStringLiteral("Przekroczony limit dyskowy");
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
        return SystemErrorText(errno);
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
    if (!S_ISREG(st.st_mode)) {
        return FileReadRefusal{Kind::NotRegular, NotRegularFileText(st.st_mode)};
    }
    if (st.st_size > maxSize) {
        return FileReadRefusal{Kind::TooLarge, {}, qint64(st.st_size)};
    }
    // Non-blocking, and checked again on the open file, in case the name was swapped.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath());
    return QDir(folder).filePath(info.fileName());
}
} // namespace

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
    const QString pa = QFileInfo(a).canonicalFilePath();
    const QString pb = QFileInfo(b).canonicalFilePath();
    if (!pa.isEmpty() || !pb.isEmpty())
        return pa.compare(pb, Qt::CaseInsensitive) == 0;
    return WouldBePath(a).compare(WouldBePath(b), Qt::CaseInsensitive) == 0;
#endif
}
