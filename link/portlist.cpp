/*
 * Builds the list of serial ports for the Port option from one Snapshot of the PortSystem:
 * devices, stable names and processes. ListPorts lists every USB and built-in device, judges each,
 * sorts each group, then adds the COM names that lead elsewhere and, if needed, the current port.
 * Judge sets a state by trying checks in order: missing, not a character device, no rights, open
 * by a process, locked by a live process, and otherwise free. The helpers at the end turn entries
 * into Polish text and into advice for the known services that take USB adapters.
 */
#include "portlist.h"

#include "portsystem.h"
#include "seriallink.h"

#include <QCollator>

#include <algorithm>

namespace {

const QString kBrltty = QStringLiteral("brltty");
const QString kModemManager = QStringLiteral("ModemManager");

// The udev match for this adapter's vendor and product ids, pasted into the rule-file advice.
QString UsbIds(const PortEntry& entry) {
    return QStringLiteral("ATTRS{idVendor}==\"%1\", ATTRS{idProduct}==\"%2\"")
        .arg(entry.vendorId, entry.productId);
}

// What frees a port from a service that took it, or nothing for any other program.
QStringList ServiceAdvice(const QString& process, const PortEntry& entry) {
    // Rule lines need both ids. MissingAdapterAdvice passes an empty PortEntry, so it gets only
    // the general lines.
    const bool ids = !entry.vendorId.isEmpty() && !entry.productId.isEmpty();
    if (process == kBrltty) {
        QStringList advice{
            QStringLiteral("brltty, usługa monitorów brajlowskich, bierze przejściówki "
                           "USB-serial (np. CH340, CP210x) za monitor brajlowski i zabiera je."),
            QStringLiteral("Bez monitora brajlowskiego: sudo apt remove brltty, potem odłącz i "
                           "podłącz przejściówkę.")};
        if (ids) {
            advice << QStringLiteral("Z monitorem brajlowskim: w pliku "
                                     "/usr/lib/udev/rules.d/85-brltty.rules zakomentuj wiersz "
                                     "z %1, potem sudo udevadm control --reload.")
                          .arg(UsbIds(entry));
        }
        return advice;
    }
    if (process == kModemManager) {
        QStringList advice{
            QStringLiteral("ModemManager otwiera nowe porty, aby sprawdzić, czy jest na nich "
                           "modem."),
            QStringLiteral("Na czas pracy: sudo systemctl stop ModemManager.")};
        if (ids) {
            advice << QStringLiteral("Na stałe dla tej przejściówki: wiersz %1, "
                                     "ENV{ID_MM_DEVICE_IGNORE}=\"1\" w pliku "
                                     "/etc/udev/rules.d/99-kvn80.rules, potem sudo udevadm "
                                     "control --reload i ponowne podłączenie przejściówki.")
                          .arg(UsbIds(entry));
        } else {
            // Without ids no per-adapter rule can be written, so the permanent advice is to turn
            // the whole service off.
            advice << QStringLiteral("Na stałe: sudo systemctl disable --now ModemManager.");
        }
        return advice;
    }
    // Any other program gets no advice; a Busy entry then shows only its holder.
    return {};
}

// The far end of a pseudo-terminal holds it open by design: only its lock says it is used.
bool IsPseudoTerminal(const QString& device) {
    return device.startsWith(QLatin1String("/dev/pts/"));
}

// For example, ("brltty", 812) gives "brltty (PID 812)" and ("", 812) gives "PID 812".
QString Holder(const QString& program, qint64 pid) {
    if (program.isEmpty()) {
        return QStringLiteral("PID %1").arg(pid);
    }
    return QStringLiteral("%1 (PID %2)").arg(program).arg(pid);
}

// The rest of what the system knows, read once for a whole list.
struct Snapshot {
    QList<SerialDeviceInfo> devices;
    // Pairs of a stable name and the device it leads to now.
    QList<std::pair<QString, QString>> stableNames;
    QList<ProcessInfo> processes;
};

Snapshot Read(const PortSystem& system) {
    return {system.SerialDevices(), system.StableNames(), system.Processes()};
}

// The pointer points into snapshot.devices and is valid only while that snapshot lives.
const SerialDeviceInfo* DeviceInfo(const Snapshot& snapshot, const QString& device) {
    for (const SerialDeviceInfo& info : snapshot.devices) {
        if (info.device == device) {
            return &info;
        }
    }
    return nullptr;
}

void Fill(PortEntry& entry, const SerialDeviceInfo& info) {
    entry.maker = info.manufacturer;
    entry.model = info.product;
    entry.serialNumber = info.serialNumber;
    entry.vendorId = info.vendorId;
    entry.productId = info.productId;
}

// Sets the entry's state from its device.
void Judge(PortEntry& entry, const PortSystem& system, const Snapshot& snapshot) {
    const DeviceAccess access = system.Access(entry.device);
    const SerialDeviceInfo* info = DeviceInfo(snapshot, entry.device);
    // A device that reports uartType 0 has no UART behind it and counts as missing, like an absent
    // file.
    if (!access.exists || (info && info->uartType == 0)) {
        entry.state = PortState::Missing;
        return;
    }
    if (!access.characterDevice) {
        entry.state = PortState::NotSerial;
        return;
    }
    if (!access.readWrite) {
        entry.state = PortState::Refused;
        entry.group = access.group;
        return;
    }
    // The open-descriptor scan is skipped for pseudo-terminals, because their far end always holds
    // them.
    if (!IsPseudoTerminal(entry.device)) {
        for (const ProcessInfo& process : snapshot.processes) {
            if (process.openDevices.contains(entry.device)) {
                entry.state = PortState::Busy;
                entry.holder = Holder(process.name, process.pid);
                entry.advice = ServiceAdvice(process.name, entry);
                return;
            }
        }
    }
    // A program that opened the port under another of its names locked that name.
    QStringList names{PortDeviceName(entry.option), entry.device};
    // The lock is looked for under the option's device name, the device path and every stable name
    // leading to the same device. Duplicates are removed so no name is asked twice.
    for (const auto& [stable, device] : snapshot.stableNames) {
        if (device == entry.device) {
            names << stable;
        }
    }
    names.removeDuplicates();
    for (const QString& name : names) {
        // A lock counts only while its process is alive, so a lock left behind by a dead program
        // does not mark the port Busy.
        if (const auto lock = system.Lock(name); lock && system.ProcessAlive(lock->pid)) {
            entry.state = PortState::Busy;
            entry.holder = Holder(lock->program, lock->pid);
            return;
        }
    }
    entry.state = PortState::Free;
}

// Returns the first stable name that leads to the device, or empty when none does.
QString StableNameOf(const Snapshot& snapshot, const QString& device) {
    for (const auto& [stable, target] : snapshot.stableNames) {
        if (target == device) {
            return stable;
        }
    }
    return {};
}

QStringList ComNames() {
    QStringList names;
    for (int i = 1; i <= 8; ++i) {
        names << QStringLiteral("COM%1").arg(i);
    }
    return names;
}

PortEntry Describe(const PortSystem& system, const Snapshot& snapshot, const QString& option) {
    PortEntry entry;
    entry.option = option;
    // The device the option leads to now, which may be empty for a name that leads nowhere.
    entry.device = system.DeviceOf(PortDeviceName(option));
    // A COM name keeps its kind even when the device is known. Otherwise the snapshot decides
    // between USB and built-in, and an option with no device info stays Other.
    entry.kind = ComNames().contains(option) ? PortKind::ComName : PortKind::Other;
    if (const SerialDeviceInfo* info = DeviceInfo(snapshot, entry.device)) {
        if (entry.kind == PortKind::Other) {
            entry.kind = info->usb ? PortKind::UsbAdapter : PortKind::BuiltIn;
        }
        Fill(entry, *info);
    }
    Judge(entry, system, snapshot);
    return entry;
}

} // namespace

QList<PortEntry> ListPorts(const PortSystem& system, const QString& currentPort) {
    // The system is read once, so every entry is judged against the same state.
    const Snapshot snapshot = Read(system);
    const QStringList com = ComNames();
    QStringList comDevices;
    for (const QString& name : com) {
        comDevices << system.DeviceOf(PortDeviceName(name));
    }
    QList<PortEntry> usb;
    QList<PortEntry> builtIn;
    for (const SerialDeviceInfo& info : snapshot.devices) {
        // A non-USB device reachable through a COM name is skipped here and listed later under
        // that name; one without a UART is skipped. USB devices are always listed.
        if (!info.usb && (comDevices.contains(info.device) || info.uartType == 0)) {
            continue; // listed under its COM name, or a name without a UART
        }
        PortEntry entry;
        entry.device = info.device;
        const QString stable = StableNameOf(snapshot, info.device);
        // The stable name is preferred, so the stored value survives replugging into another
        // socket.
        entry.option = stable.isEmpty() ? info.device : stable;
        entry.kind = info.usb ? PortKind::UsbAdapter : PortKind::BuiltIn;
        Fill(entry, info);
        Judge(entry, system, snapshot);
        (info.usb ? usb : builtIn) << entry;
    }
    QCollator collator;
    // Numeric mode sorts "ttyUSB2" before "ttyUSB10".
    collator.setNumericMode(true);
    const auto byOption = [&](const PortEntry& a, const PortEntry& b) {
        return collator.compare(a.option, b.option) < 0;
    };
    std::sort(usb.begin(), usb.end(), byOption);
    std::sort(builtIn.begin(), builtIn.end(), byOption);

    QList<PortEntry> ports = usb + builtIn;
    for (const QString& name : com) {
        // A Windows adapter takes a COM name: it stays listed once, as the adapter.
        const PortEntry entry = Describe(system, snapshot, name);
        // Each COM name is described even when missing, and is dropped only when its device is
        // already listed.
        if (std::none_of(ports.begin(), ports.end(),
                         [&](const PortEntry& p) { return p.device == entry.device; })) {
            ports << entry;
        }
    }
    // A current value that matches no entry by text or device is described on its own and
    // appended, so the option's value is always in the list.
    if (!currentPort.isEmpty() && IndexOfPort(ports, currentPort, system) < 0) {
        ports << Describe(system, snapshot, currentPort);
    }
    return ports;
}

PortEntry DescribePort(const PortSystem& system, const QString& portOption) {
    // Each call reads a fresh snapshot.
    return Describe(system, Read(system), portOption);
}

qsizetype IndexOfPort(const QList<PortEntry>& ports, const QString& portOption,
                      const PortSystem& system) {
    for (qsizetype i = 0; i < ports.size(); ++i) {
        if (ports[i].option == portOption) {
            return i;
        }
    }
    // "/dev/ttyUSB0" is the adapter listed under its stable name; "ttyS0" is "COM1".
    const QString device = system.DeviceOf(PortDeviceName(portOption));
    if (device.isEmpty() || !system.Access(device).exists) {
        return -1;
    }
    for (qsizetype i = 0; i < ports.size(); ++i) {
        // Entries of kind Other are left out of the match by device.
        if (ports[i].device == device && ports[i].kind != PortKind::Other) {
            return i;
        }
    }
    return -1;
}

QString PortDescription(const PortEntry& entry) {
    switch (entry.kind) {
    case PortKind::UsbAdapter: {
        QStringList name;
        // A part already contained in the joined text is skipped, so maker "Prolific" with model
        // "Prolific" is shown once.
        for (const QString& part : {entry.maker, entry.model}) {
            if (!part.isEmpty() && !name.join(QLatin1Char(' ')).contains(part)) {
                name << part;
            }
        }
        QString text =
            name.isEmpty() ? QStringLiteral("przejściówka USB") : name.join(QLatin1Char(' '));
        if (!entry.serialNumber.isEmpty()) {
            text += QStringLiteral(", nr ") + entry.serialNumber;
        }
        if (!entry.vendorId.isEmpty()) {
            text += QStringLiteral(" (%1:%2)").arg(entry.vendorId, entry.productId);
        }
        return text;
    }
    case PortKind::BuiltIn:
    case PortKind::ComName:
        // A missing built-in or COM port gets no description; kind Other always gets none.
        return entry.state == PortState::Missing ? QString() : QStringLiteral("port wbudowany");
    case PortKind::Other:
        break;
    }
    return {};
}

QString PortStateText(const PortEntry& entry) {
    switch (entry.state) {
    case PortState::Free:
        return QStringLiteral("wolny");
    case PortState::Busy:
        return QStringLiteral("zajęty: ") + entry.holder;
    case PortState::Refused:
        return QStringLiteral("brak uprawnień: trzeba należeć do grupy %1").arg(entry.group);
    case PortState::NotSerial:
        return QStringLiteral("to nie jest port szeregowy");
    case PortState::Missing:
        break;
    }
    return QStringLiteral("brak urządzenia");
}

QString StableNameOf(const PortSystem& system, const QString& device) {
    // Only the stable names are needed, so the other snapshot lists stay empty.
    return StableNameOf(Snapshot{{}, system.StableNames(), {}}, device);
}

QString StablePortName(const PortSystem& system, const QString& portOption) {
    const QList<std::pair<QString, QString>> stableNames = system.StableNames();
    // A value that is already a stable name is kept as it is. Otherwise the device it leads to is
    // looked up, and the value is kept when that device has no stable name.
    for (const auto& [stable, device] : stableNames) {
        if (stable == portOption) {
            return portOption;
        }
    }
    const QString stable =
        StableNameOf(Snapshot{{}, stableNames, {}}, system.DeviceOf(PortDeviceName(portOption)));
    return stable.isEmpty() ? portOption : stable;
}

QStringList MissingAdapterAdvice(const PortSystem& system) {
    for (const ProcessInfo& process : system.Processes()) {
        if (process.name == kBrltty) {
            // The empty entry has no ids, so only the general advice lines come back.
            return ServiceAdvice(kBrltty, PortEntry{});
        }
    }
    return {};
}

QStringList RunningServiceAdvice(const PortSystem& system, const PortEntry& entry) {
    // Only a USB adapter, or a value that looks like one, can have been taken by these services.
    if (entry.kind != PortKind::UsbAdapter && !LooksLikeUsbAdapter(entry.option)) {
        return {};
    }
    QStringList advice;
    const QList<ProcessInfo> processes = system.Processes();
    for (const QString& service : {kBrltty, kModemManager}) {
        for (const ProcessInfo& process : processes) {
            if (process.name == service) {
                advice << ServiceAdvice(service, entry);
                // A service with several processes adds its advice only once; the services are
                // given in a fixed order.
                break;
            }
        }
    }
    return advice;
}

// This is a prefix test only, for a device that is not there to be asked; "/dev/serial/" covers
// the stable names.
bool LooksLikeUsbAdapter(const QString& device) {
    return device.startsWith(QLatin1String("/dev/ttyUSB")) ||
           device.startsWith(QLatin1String("/dev/ttyACM")) ||
           device.startsWith(QLatin1String("/dev/serial/"));
}
