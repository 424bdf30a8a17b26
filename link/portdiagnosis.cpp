/*
 * Turns a failed serial port open into a cause the user can act on, plus what to do about it.
 * DiagnosePortFailure looks at the device again after QSerialPort gave up. On Unix the checks run
 * in a fixed order: no name, stat, file type, read and write rights, then a permission error
 * explained through DescribePort, and finally a trial open with isatty. On Windows,
 * DiagnoseComPort is asked instead. Qt's own text is the fallback. PortFailureText turns the
 * result into dialog lines, and PortLossAdvice words the case of an adapter that went away during
 * a transfer.
 */
#include "portdiagnosis.h"

#include "portlist.h"
#include "portsystem.h"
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

PortFailure DiagnosePortFailure(const QString& device, QSerialPort::SerialPortError error,
                                const QString& qtReason, const PortSystem& system) {
    PortFailure failure;
    failure.device = device;
    if (device.isEmpty()) {
        failure.reason = QStringLiteral("nie wybrano portu");
        return failure;
    }
#ifdef Q_OS_UNIX
    // The POSIX calls below need the name in the local 8-bit file name encoding.
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        // errno is read before any other call, so the advice lookup that follows cannot overwrite
        // it.
        failure.reason = SystemErrorText(errno);
        // An adapter that vanishes as it is plugged in was taken by a braille service.
        if (LooksLikeUsbAdapter(device)) {
            failure.advice = MissingAdapterAdvice(system);
        }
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
    // Only a character device reaches this point. access() checks the real user's rights, so
    // EACCES or EPERM means group membership is missing, and the owning group's name is kept for
    // the hint. The numeric gid is used when the group database has no entry.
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
    // Reached only when the device exists, is a character device and may be read and written, so
    // Qt's permission error cannot mean missing rights.
    if (error == QSerialPort::PermissionError) {
        // The device may be used, so the refusal came from another program: the one whose
        // lock or open descriptor the system shows.
        const PortEntry port = DescribePort(system, device);
        if (port.state == PortState::Busy) {
            failure.reason =
                QStringLiteral("port jest używany przez inny program: %1").arg(port.holder);
            failure.advice = port.advice;
        } else {
            failure.reason = QStringLiteral("port jest używany przez inny program (albo nie "
                                            "można założyć jego blokady)");
            failure.advice = RunningServiceAdvice(system, port);
        }
        return failure;
    }
    // O_NONBLOCK keeps the open from waiting on the line, and O_NOCTTY keeps the device from
    // becoming the controlling terminal. The descriptor only answers isatty and is closed at once.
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
    // An empty optional means the Windows check found nothing, so Qt's text is used.
    if (const std::optional<QString> reason = DiagnoseComPort(device)) {
        failure.reason = *reason;
        return failure;
    }
#endif
    // Nothing above found a cause, so Qt's own sentence is kept as the reason.
    failure.reason = qtReason;
    return failure;
}

QString PortFailureText(const PortFailure& failure) {
    QString text = QStringLiteral("Port: %1\nPrzyczyna: %2")
                       .arg(QDir::toNativeSeparators(failure.device), failure.reason);
    if (failure.noPermission) {
        // Without a known group, the hint names "dialout".
        const QString group = failure.group.isEmpty() ? QStringLiteral("dialout") : failure.group;
        text += QStringLiteral("\nNa Linuksie: użytkownik musi należeć do grupy „%1”, do "
                               "której należy to urządzenie (sudo usermod -aG %1 "
                               "NAZWA_UŻYTKOWNIKA), a potem wylogować się i zalogować "
                               "ponownie.")
                    .arg(group);
    }
    for (const QString& line : failure.advice) {
        text += QLatin1Char('\n') + line;
    }
    return text;
}

QString PortLossAdvice(const PortSystem& system, const QString& portOption,
                       const QString& openedDevice, const QString& stableName) {
    // Without a stable name, nothing can be said about where the adapter went, so the caller adds
    // nothing.
    if (stableName.isEmpty()) {
        return {};
    }
    // back tells whether the stable name exists again now, and device is where it leads at this
    // moment.
    const bool back = system.Access(stableName).exists;
    const QString device = system.DeviceOf(stableName);
    // The option already holds the stable name, so only whether the adapter is plugged in (and
    // under which device) matters.
    if (portOption == stableName) {
        return back ? QStringLiteral("Przejściówka %1 jest znów podłączona (teraz %2): ponów "
                                     "polecenie.")
                          .arg(stableName, device)
                    : QStringLiteral("Przejściówka %1 jest odłączona: podłącz ją i ponów "
                                     "polecenie.")
                          .arg(stableName);
    }
    const QString choose = QStringLiteral("Ustaw w opcjach port %1: ta nazwa przejściówki nie "
                                          "zmienia się po ponownym podłączeniu.")
                               .arg(stableName);
    if (!back) {
        return QStringLiteral("Przejściówka jest odłączona. ") + choose;
    }
    // The option held a raw device name. For example, opened on /dev/ttyUSB0 but the stable name
    // now leads to /dev/ttyUSB1: the adapter came back under another name, and the stored value is
    // now wrong.
    if (device != openedDevice) {
        return QStringLiteral("Przejściówka wróciła pod inną nazwą: %1. ").arg(device) + choose;
    }
    return QStringLiteral("Przejściówka jest znów podłączona. ") + choose;
}
