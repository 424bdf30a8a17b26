#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class PortSystem;

// The serial ports to offer for the "Port" option, as an engineer on site needs them: a
// USB-serial adapter under its stable name (it keeps it when replugged into another
// socket, where /dev/ttyUSB0 may become /dev/ttyUSB1), with its maker, model and serial
// number, and whether it can be used now. Built from what a PortSystem reports, nothing
// else, and never opening a device.

enum class PortKind {
    UsbAdapter, // a device on a USB bus
    BuiltIn,    // another serial device of the machine
    ComName,    // "COM1" to "COM8", the names the settings file has always held
    Other,      // a port given by hand: a pseudo-terminal, a link, a path that is not there
};

enum class PortState {
    Free,      // can be opened
    Busy,      // another program holds it
    Refused,   // this user may not open it
    Missing,   // no device (or, for a built-in name, no UART behind it)
    NotSerial, // a file or a folder where a device was expected
};

struct PortEntry {
    QString option; // what the "Port" option holds for it
    QString device; // the device file it leads to now
    PortKind kind = PortKind::Other;
    QString maker, model, serialNumber; // a USB adapter's own strings
    QString vendorId, productId;        // a USB adapter's ids, "0403", "6001"
    PortState state = PortState::Missing;
    QString holder;     // Busy: the program that holds it, "brltty (PID 812)"
    QString group;      // Refused: the group that may use it
    QStringList advice; // what frees it, commands included, when a known service holds it
};

// USB adapters first, then the other serial devices, then "COM1" to "COM8"; the current
// port is the entry that leads to its device, or one of its own at the end.
QList<PortEntry> ListPorts(const PortSystem& system, const QString& currentPort = {});

// The one port a "Port" option value names, with its state.
PortEntry DescribePort(const PortSystem& system, const QString& portOption);

// The entry a "Port" value chooses in a list: the same text, or the same device.
qsizetype IndexOfPort(const QList<PortEntry>& ports, const QString& portOption,
                      const PortSystem& system);

// What the port is, in Polish: "FTDI FT232R USB UART, nr A50285BI (0403:6001)", "port
// wbudowany".
QString PortDescription(const PortEntry& entry);
// Its state, in Polish: "wolny", "zajęty: brltty (PID 812)", "brak uprawnień: ...".
QString PortStateText(const PortEntry& entry);

// The stable name that leads to a device now; empty when it has none.
QString StableNameOf(const PortSystem& system, const QString& device);

// The value to store for a chosen port: the stable name of the device it leads to when
// there is one, else the value as given.
QString StablePortName(const PortSystem& system, const QString& portOption);

// What to say when a USB adapter is not there at all: a braille display service that
// takes adapters over as they are plugged in, with its fix. Empty when none runs.
QStringList MissingAdapterAdvice(const PortSystem& system);

// For a USB adapter that another program holds where the system does not show which: the
// fixes of the known services that take adapters and are running now.
QStringList RunningServiceAdvice(const PortSystem& system, const PortEntry& entry);

// Whether a port value names a USB-serial adapter by its usual names (ttyUSB, ttyACM, a
// stable name), for a device that is not there to be asked.
bool LooksLikeUsbAdapter(const QString& device);
