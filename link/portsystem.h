#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// What the system says about its serial devices, as plain data: the port list and the
// port diagnosis are built from it alone, so that a test can describe any machine (an
// adapter taken over by a braille service, a port locked by another program) as a table.

// A serial device the kernel has registered (Linux: an entry of /sys/class/tty with a
// device behind it).
struct SerialDeviceInfo {
    QString device;       // "/dev/ttyUSB0"
    bool usb = false;     // it hangs on a USB bus: an adapter, a USB modem
    QString driver;       // "ftdi_sio", "ch341-uart", "cdc_acm", "serial8250"
    int uartType = -1;    // a built-in port's UART type; 0: the name has no UART behind it
    QString vendorId;     // USB: four hex digits, "0403"
    QString productId;    // USB: "6001"
    QString manufacturer; // USB: the adapter's own strings
    QString product;
    QString serialNumber;
};

// Whether this user may use a device file.
struct DeviceAccess {
    bool exists = false;
    bool characterDevice = false;
    bool readWrite = false; // may be opened for reading and writing by this user
    QString group;          // the group the device belongs to
};

// The lock file a program keeps while it has a port open ("LCK.." files).
struct PortLock {
    qint64 pid = 0;
    QString program; // as the lock names it; may be empty
};

// A running process other than this one.
struct ProcessInfo {
    qint64 pid = 0;
    QString name;            // the short name, as /proc/PID/comm gives it: "brltty"
    QStringList openDevices; // the devices it holds open, where the system lets us see them
};

class PortSystem {
  public:
    virtual ~PortSystem();
    virtual QList<SerialDeviceInfo> SerialDevices() const = 0;
    // The stable names (Linux: /dev/serial/by-id) with the device each leads to now:
    // {"/dev/serial/by-id/usb-FTDI_...-if00-port0", "/dev/ttyUSB0"}.
    virtual QList<std::pair<QString, QString>> StableNames() const = 0;
    virtual DeviceAccess Access(const QString& device) const = 0;
    // The lock a program holds on a port opened under this name (a device path, a stable
    // name, any path).
    virtual std::optional<PortLock> Lock(const QString& portPath) const = 0;
    // Every process but this one; empty when the system does not tell.
    virtual QList<ProcessInfo> Processes() const = 0;
    // Whether a process runs (this one included): a lock of one that does not is stale.
    virtual bool ProcessAlive(qint64 pid) const = 0;
    // The device file a path leads to, links followed; the path itself when it leads
    // nowhere.
    virtual QString DeviceOf(const QString& path) const = 0;
};

// The running machine: /sys/class/tty, /dev/serial/by-id, the lock folders and /proc.
const PortSystem& SystemPorts();

// The name of the lock file QSerialPort makes for a port path: "/dev/ttyUSB0" gives
// "LCK..ttyUSB0", "/dev/serial/by-id/usb-X" gives "LCK..serial_by-id_usb-X".
QString PortLockFileName(const QString& portPath);
