/*
 * Turns serial port names into COM numbers, builds the device name Windows opens them by, and
 * words a failed open as a reason for the user. ComPortNumber is the common step:
 * WindowsPortDevice prefixes only numbered ports, and DiagnoseComPort sorts the system's ports by
 * it. On Windows, DiagnoseComPort tries the open itself and hands the error code and port list to
 * ComPortFailureReason; elsewhere only the system-independent functions exist.
 */
#include "comport.h"

#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

constexpr int kHighestComPort = 256;

// Windows error codes (winerror.h), spelt out so that the words for them can be checked
// on any system.
constexpr unsigned long kFileNotFound = 2;
constexpr unsigned long kPathNotFound = 3;
constexpr unsigned long kAccessDenied = 5;
constexpr unsigned long kSharingViolation = 32;
constexpr unsigned long kLockViolation = 33;
constexpr unsigned long kInvalidName = 123;
constexpr unsigned long kNoSuchDevice = 433;
constexpr unsigned long kDeviceNotConnected = 1167;

} // namespace

std::optional<int> ComPortNumber(const QString& name) {
    static const QRegularExpression com(QStringLiteral(R"(^(?:\\\\\.\\)?COM([1-9][0-9]{0,2})$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = com.match(name);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const int number = match.captured(1).toInt();
    // Numbers from 257 to 999 fit the pattern but are refused here.
    if (number > kHighestComPort) {
        return std::nullopt;
    }
    return number;
}

QString WindowsPortDevice(const QString& option) {
    const std::optional<int> number = ComPortNumber(option);
    if (!number) {
        return option;
    }
    return *number < 10 ? QStringLiteral("COM%1").arg(*number)
                        : QStringLiteral("\\\\.\\COM%1").arg(*number);
}

std::optional<QString> ComPortFailureReason(unsigned long windowsError,
                                            const QStringList& systemPorts) {
    switch (windowsError) {
    case kFileNotFound:
    case kPathNotFound:
    case kInvalidName:
    case kNoSuchDevice:
    case kDeviceNotConnected: {
        // The reason for a missing port names the ports the system has, joined with commas, or
        // says there are none.
        const QString which = systemPorts.isEmpty()
                                  ? QStringLiteral("w systemie nie ma żadnego portu szeregowego")
                                  : QStringLiteral("porty w systemie: %1")
                                        .arg(systemPorts.join(QStringLiteral(", ")));
        return QStringLiteral("nie ma takiego portu (przejściówka USB odłączona albo inny "
                              "numer portu; %1)")
            .arg(which);
    }
    case kSharingViolation:
    case kLockViolation:
        return QStringLiteral("port jest używany przez inny program");
    case kAccessDenied:
        // Windows refuses a port another program holds with this same code; a port barred
        // to this user (a policy, a security program) is the rarer case.
        return QStringLiteral("port jest używany przez inny program albo system odmawia do "
                              "niego dostępu");
    }
    // Any other error code gives no reason.
    return std::nullopt;
}

#ifdef Q_OS_WIN
std::optional<QString> DiagnoseComPort(const QString& device) {
    const HANDLE handle =
        ::CreateFileW(reinterpret_cast<const wchar_t*>(device.utf16()),
                      GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return std::nullopt;
    }
    const DWORD error = ::GetLastError();
    QStringList ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports << info.portName();
    }
    // Names without a COM number count as 0 and come first; the stable sort keeps them in the
    // order the system listed them.
    std::stable_sort(ports.begin(), ports.end(), [](const QString& a, const QString& b) {
        return ComPortNumber(a).value_or(0) < ComPortNumber(b).value_or(0);
    });
    return ComPortFailureReason(error, ports);
}
#endif
