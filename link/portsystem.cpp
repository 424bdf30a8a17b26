/*
 * Answers the PortSystem questions for the running machine: on Linux by reading /sys/class/tty,
 * /dev/serial/by-id, the lock folders and /proc directly, elsewhere from the serial port library's
 * list alone. SystemPorts hands out a single instance of whichever class the platform compiles. On
 * Linux, Lock looks up the name PortLockFileName gives, so it finds the file QSerialPort writes.
 * Every method reads the system afresh on each call; nothing is kept between calls.
 */
#include "portsystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#ifdef Q_OS_WIN
#include "comport.h"
#endif

#ifdef Q_OS_LINUX
#include <cerrno>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

PortSystem::~PortSystem() = default;

QString PortLockFileName(const QString& portPath) {
    // As QSerialPort names it: the path without "/dev/", every "/" made "_".
    QString name = portPath.startsWith(QLatin1String("/dev/")) ? portPath.mid(5) : portPath;
    // A path outside /dev keeps its leading slash: "/tmp/pty/a" becomes "_tmp_pty_a", giving
    // "LCK.._tmp_pty_a".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + name;
}

namespace {

// Reads at most the first 256 bytes as UTF-8, trimmed. A file that cannot be opened gives an empty
// string, which callers take as an unknown value.
QString ReadLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.read(256)).trimmed();
}

#ifdef Q_OS_LINUX

// Where programs keep their port locks, in the order QSerialPort looks.
constexpr const char* kLockFolders[] = {"/var/lock",         "/etc/locks", "/var/spool/locks",
                                        "/var/spool/uucp",   "/tmp",       "/var/tmp",
                                        "/var/lock/lockdev", "/run/lock"};

class LinuxPorts : public PortSystem {
  public:
    // Each subfolder of /sys/class/tty, in name order, gives one entry if it has a device link.
    // The driver is the last part of the resolved driver link, empty when that link cannot be
    // resolved.
    QList<SerialDeviceInfo> SerialDevices() const override {
        QList<SerialDeviceInfo> devices;
        const QDir ttys(QStringLiteral("/sys/class/tty"));
        const QStringList names = ttys.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : names) {
            const QString entry = ttys.filePath(name);
            // Consoles, virtual terminals and pseudo-terminals have no device behind them.
            const QFileInfo deviceLink(entry + QStringLiteral("/device"));
            if (!deviceLink.exists()) {
                continue;
            }
            SerialDeviceInfo info;
            info.device = QStringLiteral("/dev/") + name;
            info.driver = QFileInfo(deviceLink.canonicalFilePath() + QStringLiteral("/driver"))
                              .canonicalFilePath()
                              .section(QLatin1Char('/'), -1);
            bool ok = false;
            const int type = ReadLine(entry + QStringLiteral("/type")).toInt(&ok);
            // A missing or non-numeric type file leaves -1, since the empty string does not parse.
            info.uartType = ok ? type : -1;
            // The USB device is the first folder above with the USB ids.
            QDir up(deviceLink.canonicalFilePath());
            // Walks up from the resolved device folder, stopping at /sys/devices or at the root
            // where cdUp fails. Only the first ancestor with idVendor fills the USB fields; with
            // none, usb stays false and the ids stay empty.
            while (up.cdUp() && up.path() != QLatin1String("/sys/devices")) {
                if (QFileInfo::exists(up.filePath(QStringLiteral("idVendor")))) {
                    info.usb = true;
                    info.vendorId = ReadLine(up.filePath(QStringLiteral("idVendor")));
                    info.productId = ReadLine(up.filePath(QStringLiteral("idProduct")));
                    info.manufacturer = ReadLine(up.filePath(QStringLiteral("manufacturer")));
                    info.product = ReadLine(up.filePath(QStringLiteral("product")));
                    info.serialNumber = ReadLine(up.filePath(QStringLiteral("serial")));
                    break;
                }
            }
            devices << info;
        }
        return devices;
    }

    QList<std::pair<QString, QString>> StableNames() const override {
        QList<std::pair<QString, QString>> names;
        const QDir byId(QStringLiteral("/dev/serial/by-id"));
        // A dangling link resolves to an empty path and is left out, so only stable names that
        // lead to a device right now are listed.
        for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
            const QString device = link.canonicalFilePath();
            if (!device.isEmpty()) {
                names.append({link.filePath(), device});
            }
        }
        return names;
    }

    DeviceAccess Access(const QString& device) const override {
        DeviceAccess access;
        const QByteArray path = QFile::encodeName(device);
        struct stat st {};
        // A device that cannot be stat'ed comes back with every flag false and no group.
        if (::stat(path.constData(), &st) != 0) {
            return access;
        }
        access.exists = true;
        access.characterDevice = S_ISCHR(st.st_mode);
        // access() checks read and write together for this process's real user, so a device
        // readable but not writable reports false.
        access.readWrite = ::access(path.constData(), R_OK | W_OK) == 0;
        const struct group* owner = ::getgrgid(st.st_gid);
        // A group id with no group entry is shown as its number.
        access.group = owner ? QString::fromLocal8Bit(owner->gr_name) : QString::number(st.st_gid);
        return access;
    }

    std::optional<PortLock> Lock(const QString& portPath) const override {
        const QString name = PortLockFileName(portPath);
        // The first folder holding a readable file of that name wins; later folders are not looked
        // at.
        for (const char* folder : kLockFolders) {
            QFile lock(QDir(QLatin1String(folder)).filePath(name));
            if (!lock.open(QIODevice::ReadOnly)) {
                continue;
            }
            // "PID", then the program's name (QLockFile and most programs write both).
            const QList<QByteArray> lines = lock.read(1024).split('\n');
            PortLock found;
            // "812\nbrltty\n" gives pid 812 and program "brltty". A first line that is not a
            // number gives pid 0, which ProcessAlive reports as not running; a one-line file
            // leaves the program empty.
            found.pid = lines.value(0).trimmed().toLongLong();
            found.program = QString::fromLocal8Bit(lines.value(1).trimmed());
            return found;
        }
        return std::nullopt;
    }

    QList<ProcessInfo> Processes() const override {
        QList<ProcessInfo> processes;
        const qint64 self = QCoreApplication::applicationPid();
        const QDir proc(QStringLiteral("/proc"));
        // Only the numeric folders of /proc are processes; this program itself is skipped.
        for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool ok = false;
            const qint64 pid = entry.toLongLong(&ok);
            if (!ok || pid == self) {
                continue;
            }
            ProcessInfo process;
            process.pid = pid;
            process.name = ReadLine(proc.filePath(entry + QStringLiteral("/comm")));
            // Another user's descriptors can only be read by root: then the list is empty.
            const QByteArray fdFolder =
                QFile::encodeName(proc.filePath(entry + QStringLiteral("/fd")));
            if (DIR* fds = ::opendir(fdFolder.constData())) {
                while (const dirent* fd = ::readdir(fds)) {
                    char target[PATH_MAX];
                    const QByteArray link = fdFolder + '/' + fd->d_name;
                    // readlink does not end the target with a null byte, so the returned length
                    // bounds the string. The "." and ".." entries fail here and give an empty
                    // device.
                    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
                    const QString device =
                        length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString();
                    // Only terminal devices are kept, each listed once even when held by several
                    // descriptors.
                    if (device.startsWith(QLatin1String("/dev/tty")) &&
                        !process.openDevices.contains(device)) {
                        process.openDevices << device;
                    }
                }
                ::closedir(fds);
            }
            processes << process;
        }
        return processes;
    }

    bool ProcessAlive(qint64 pid) const override {
        // Signal 0 sends nothing and only checks that the process exists. EPERM means it exists
        // but belongs to another user, so it counts as running. A pid of zero or below is refused
        // before kill, where it would address process groups.
        return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
    }

    QString DeviceOf(const QString& path) const override {
        const QString device = QFileInfo(path).canonicalFilePath();
        // A path whose target does not exist resolves to an empty string, so the path itself is
        // returned.
        return device.isEmpty() ? path : device;
    }
};

#else

// The name a port is known by: on Windows "COM12" for "com12" and "\\.\COM12" alike, so
// that the option, the device opened and the system's list meet; elsewhere the name itself.
QString PortKey(const QString& name) {
#ifdef Q_OS_WIN
    if (const std::optional<int> number = ComPortNumber(name)) {
        return QStringLiteral("COM%1").arg(*number);
    }
#endif
    return name;
}

// Elsewhere the serial port library's list is all there is: no stable names, no locks.
class LibraryPorts : public PortSystem {
  public:
    // Built only from the library's list: driver and uartType keep their defaults.
    QList<SerialDeviceInfo> SerialDevices() const override {
        QList<SerialDeviceInfo> devices;
        for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
            SerialDeviceInfo info;
            info.device = PortKey(port.portName());
            info.usb = port.hasVendorIdentifier();
            if (info.usb) {
                // USB ids become four zero-padded lowercase hex digits: vendor 1027 gives "0403".
                info.vendorId =
                    QStringLiteral("%1").arg(port.vendorIdentifier(), 4, 16, QLatin1Char('0'));
                info.productId =
                    QStringLiteral("%1").arg(port.productIdentifier(), 4, 16, QLatin1Char('0'));
            }
            info.manufacturer = port.manufacturer();
            info.product = port.description();
            info.serialNumber = port.serialNumber();
            devices << info;
        }
        return devices;
    }
    QList<std::pair<QString, QString>> StableNames() const override { return {}; }
    // A device counts as existing, a character device and read-writable exactly when the library
    // lists a port with the same key; no permission is checked and the group stays empty.
    DeviceAccess Access(const QString& device) const override {
        DeviceAccess access;
        const QString key = PortKey(device);
        for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
            if (PortKey(port.portName()) == key) {
                access.exists = access.characterDevice = access.readWrite = true;
            }
        }
        return access;
    }
    std::optional<PortLock> Lock(const QString&) const override { return std::nullopt; }
    QList<ProcessInfo> Processes() const override { return {}; }
    // With no way to ask, every process counts as running.
    bool ProcessAlive(qint64) const override { return true; }
    QString DeviceOf(const QString& path) const override { return PortKey(path); }
};

#endif

} // namespace

// Built on the first call and returned by reference from then on, for the rest of the program's
// run.
const PortSystem& SystemPorts() {
#ifdef Q_OS_LINUX
    static const LinuxPorts system;
#else
    static const LibraryPorts system;
#endif
    return system;
}
