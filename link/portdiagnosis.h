#pragma once

#include <QSerialPort>
#include <QString>
#include <QStringList>

class PortSystem;

// Why a serial port did not open, in words the user can act on. QSerialPort's own text is
// the same few English sentences for many causes ("Permission error while locking the
// device" both for a port in use and for a lock folder that cannot be written), so the
// device is looked at again after the failure.
struct PortFailure {
    QString device;            // the full path tried
    QString reason;            // the cause, in Polish
    bool noPermission = false; // the user may not read and write the device
    QString group;             // the group that owns the device, when it is known
    QStringList advice;        // what frees the port from a service that takes it
};

// Looks at the device after QSerialPort failed to open it with the given error.
PortFailure DiagnosePortFailure(const QString& device, QSerialPort::SerialPortError error,
                                const QString& qtReason, const PortSystem& system);

// The lines the error dialog shows below its message: the port, the reason and, for a
// permission problem or a service that holds the port, what fixes it on Linux.
QString PortFailureText(const PortFailure& failure);

// What to say when the port of a transfer went away, beyond that it did: where the USB
// adapter it was opened on (known by its stable name) is now, and which name to choose
// so that replugging does not matter. Empty when the port has no stable name.
QString PortLossAdvice(const PortSystem& system, const QString& portOption,
                       const QString& openedDevice, const QString& stableName);
