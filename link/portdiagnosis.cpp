#include "portdiagnosis.h"

#include "systemerror.h"

#ifdef Q_OS_WIN
#include "comport.h"
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// The lock file QSerialPort keeps for a device while a program has it open, and what it
// says of that program: "PID (name)".
QString LockHolder(const QString& device) {
    const QString name = QStringLiteral("LCK..") + QFileInfo(device).fileName();
    for (const char* folder :
         {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/var/tmp"}) {
        QFile lock(QDir(QLatin1String(folder)).filePath(name));
        if (!lock.exists() || !lock.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QList<QByteArray> lines = lock.read(1024).split('\n');
        const QByteArray pid = lines.value(0).trimmed();
        const QByteArray program = lines.value(1).trimmed();
        if (pid.isEmpty()) {
            return QStringLiteral("?");
        }
        return program.isEmpty()
                   ? QStringLiteral("PID %1").arg(QString::fromLocal8Bit(pid))
                   : QStringLiteral("%1, PID %2")
                         .arg(QString::fromLocal8Bit(program), QString::fromLocal8Bit(pid));
    }
    return {};
}
#endif

} // namespace

PortFailure DiagnosePortFailure(const QString& device, QSerialPort::SerialPortError error,
                                const QString& qtReason) {
    PortFailure failure;
    failure.device = device;
    if (device.isEmpty()) {
        failure.reason = QStringLiteral("nie wybrano portu");
        return failure;
    }
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        failure.reason = SystemErrorText(errno);
        return failure;
    }
    if (S_ISDIR(st.st_mode)) {
        failure.reason = QStringLiteral("to jest katalog, a nie port szeregowy");
        return failure;
    }
    if (S_ISREG(st.st_mode)) {
        failure.reason = QStringLiteral("to jest zwykły plik, a nie port szeregowy");
        return failure;
    }
    if (!S_ISCHR(st.st_mode)) {
        failure.reason = QStringLiteral("to nie jest port szeregowy");
        return failure;
    }
    if (::access(path.constData(), R_OK | W_OK) != 0) {
        const int problem = errno;
        failure.reason = SystemErrorText(problem);
        if (problem == EACCES || problem == EPERM) {
            failure.noPermission = true;
            if (const struct group* owner = ::getgrgid(st.st_gid)) {
                failure.group = QString::fromLocal8Bit(owner->gr_name);
            } else {
                failure.group = QString::number(st.st_gid);
            }
        }
        return failure;
    }
    if (error == QSerialPort::PermissionError) {
        // The device may be used, so the refusal came from the lock of another program.
        const QString holder = LockHolder(device);
        failure.reason =
            holder.isEmpty()
                ? QStringLiteral("port jest używany przez inny program (albo nie "
                                 "można założyć jego blokady)")
                : QStringLiteral("port jest używany przez inny program (%1)").arg(holder);
        return failure;
    }
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure.reason = SystemErrorText(errno);
        return failure;
    }
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    if (!terminal) {
        failure.reason = QStringLiteral("to urządzenie nie jest portem szeregowym");
        return failure;
    }
#endif
#ifdef Q_OS_WIN
    if (const std::optional<QString> reason = DiagnoseComPort(device)) {
        failure.reason = *reason;
        return failure;
    }
#endif
    failure.reason = qtReason;
    return failure;
}

QString PortFailureText(const PortFailure& failure) {
    QString text = QStringLiteral("Port: %1\nPrzyczyna: %2")
                       .arg(QDir::toNativeSeparators(failure.device), failure.reason);
    if (failure.noPermission) {
        const QString group = failure.group.isEmpty() ? QStringLiteral("dialout") : failure.group;
        text += QStringLiteral("\nNa Linuksie: użytkownik musi należeć do grupy „%1”, do "
                               "której należy to urządzenie (sudo usermod -aG %1 "
                               "NAZWA_UŻYTKOWNIKA), a potem wylogować się i zalogować "
                               "ponownie.")
                    .arg(group);
    }
    return text;
}
