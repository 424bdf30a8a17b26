#pragma once

// A machine's serial ports as a table, for the port list, the diagnosis, the search for
// the panel and the options dialog: what /sys/class/tty, /dev/serial/by-id, the lock
// folders and /proc would say. A device named here exists unless `missing` says so; of
// the paths not named, only the real machine's pseudo-terminals exist.

#include "portsystem.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <algorithm>

class FakePorts : public PortSystem {
  public:
    QList<SerialDeviceInfo> devices;
    QList<std::pair<QString, QString>> stableNames; // link -> device
    QMap<QString, PortLock> locks;                  // port path -> lock
    QList<ProcessInfo> processes;
    QSet<QString> missing;          // devices named above that are gone
    QMap<QString, QString> refused; // device -> its group, for a user outside it
    QMap<QString, QString> links;   // any other path that leads to a device
    QSet<QString> files;            // paths that are there, but no devices

    SerialDeviceInfo& Usb(const QString& device, const QString& maker, const QString& model,
                          const QString& serial, const QString& vendor, const QString& product) {
        SerialDeviceInfo info;
        info.device = device;
        info.usb = true;
        info.manufacturer = maker;
        info.product = model;
        info.serialNumber = serial;
        info.vendorId = vendor;
        info.productId = product;
        devices << info;
        return devices.last();
    }
    SerialDeviceInfo& BuiltIn(const QString& device, int uartType = 4) {
        SerialDeviceInfo info;
        info.device = device;
        info.driver = QStringLiteral("serial8250");
        info.uartType = uartType;
        devices << info;
        return devices.last();
    }
    void Stable(const QString& link, const QString& device) { stableNames.append({link, device}); }

    QList<SerialDeviceInfo> SerialDevices() const override {
        QList<SerialDeviceInfo> present;
        for (const SerialDeviceInfo& info : devices) {
            if (!missing.contains(info.device)) {
                present << info;
            }
        }
        return present;
    }
    QList<std::pair<QString, QString>> StableNames() const override {
        QList<std::pair<QString, QString>> present;
        for (const auto& [link, device] : stableNames) {
            if (!missing.contains(device)) {
                present.append({link, device});
            }
        }
        return present;
    }
    DeviceAccess Access(const QString& path) const override {
        DeviceAccess access;
        const QString device = DeviceOf(path);
        const bool known =
            std::any_of(devices.begin(), devices.end(),
                        [&](const SerialDeviceInfo& d) { return d.device == device; });
        if (known) {
            access.exists = !missing.contains(device);
        } else {
            // Of the real machine only pseudo-terminals count: a test never finds, and so
            // never opens, one of its serial ports.
            access.exists = device.startsWith(QLatin1String("/dev/pts/")) &&
                            QFileInfo::exists(device) && !missing.contains(device);
        }
        if (files.contains(device)) {
            access.exists = true;
        }
        access.characterDevice = access.exists && !files.contains(device);
        access.readWrite = access.exists && !refused.contains(device);
        access.group = refused.value(device, QStringLiteral("dialout"));
        return access;
    }
    std::optional<PortLock> Lock(const QString& portPath) const override {
        if (locks.contains(portPath)) {
            return locks.value(portPath);
        }
        return std::nullopt;
    }
    QList<ProcessInfo> Processes() const override { return processes; }
    bool ProcessAlive(qint64 pid) const override {
        return std::any_of(processes.begin(), processes.end(),
                           [&](const ProcessInfo& p) { return p.pid == pid; });
    }
    QString DeviceOf(const QString& path) const override {
        if (links.contains(path)) {
            return links.value(path);
        }
        for (const auto& [link, device] : StableNames()) {
            if (link == path) {
                return device;
            }
        }
        for (const SerialDeviceInfo& info : devices) {
            if (info.device == path) {
                return path;
            }
        }
        const QString real = QFileInfo(path).canonicalFilePath();
        return real.isEmpty() ? path : real;
    }
};

// The stable names of two adapters common on site, an FTDI and a CH340.
inline const QString kFtdi =
    QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
inline const QString kCh340 = QStringLiteral("/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0");

// A laptop with those two adapters (the FTDI plugged in second, so /dev/ttyUSB1) and one
// built-in port, COM1.
inline FakePorts TwoAdapters() {
    FakePorts ports;
    ports.Usb(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("FTDI"),
              QStringLiteral("FT232R USB UART"), QStringLiteral("A50285BI"), QStringLiteral("0403"),
              QStringLiteral("6001"));
    ports.Usb(QStringLiteral("/dev/ttyUSB0"), QString(), QStringLiteral("USB Serial"), QString(),
              QStringLiteral("1a86"), QStringLiteral("7523"));
    ports.BuiltIn(QStringLiteral("/dev/ttyS0"));
    ports.Stable(kFtdi, QStringLiteral("/dev/ttyUSB1"));
    ports.Stable(kCh340, QStringLiteral("/dev/ttyUSB0"));
    return ports;
}
