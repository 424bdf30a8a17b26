#include "systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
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
