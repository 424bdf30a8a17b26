#include "seriallink.h"

#include "comport.h"
#include "portdiagnosis.h"
#include "portlist.h"
#include "portsystem.h"

#include <QFileInfo>
#include <QRegularExpression>

SerialLink::SerialLink(QObject* parent) : SerialLink(SystemPorts(), parent) {}

SerialLink::SerialLink(const PortSystem& system, QObject* parent)
    : PanelPort(parent), system_(system) {
    // Unlimited read buffer: the panel only talks when asked, so at most a few frames
    // ever wait here, and a bound would only move the overflow into the kernel's queue.
    port_.setReadBufferSize(0);
    connect(&port_, &QSerialPort::readyRead, this, &PanelPort::DataAvailable);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialLink::OnError);
}

SerialLink::~SerialLink() {
    CloseConnection();
}

void SerialLink::OpenConnection(const QString& portOption) {
    CloseConnection();
    errorText_.clear();
    failureDetail_.clear();
    failureReason_.clear();
    lost_ = false;
    option_ = portOption;
    openedDevice_.clear();
    stableName_.clear();
    const QString device = PortDeviceName(portOption);
    port_.setPortName(device);
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    // QSerialPort takes a lock file for the device name: a second user is refused.
    if (!port_.open(QIODevice::ReadWrite)) {
        const PortFailure failure =
            DiagnosePortFailure(device, port_.error(), port_.errorString(), system_);
        errorText_ = device + QStringLiteral(": ") + failure.reason;
        failureReason_ = failure.reason;
        failureDetail_ = PortFailureText(failure);
        return;
    }
    // Known now, while it is there: should the adapter go away and come back under another
    // name, its stable name still finds it.
    openedDevice_ = system_.DeviceOf(device);
    stableName_ = StableNameOf(system_, openedDevice_);
    // Bytes left in the driver from before this session are no reply to anything of ours.
    port_.clear(QSerialPort::AllDirections);
    // Modem lines may be missing (a pseudo-terminal has none); that is not a failure.
    port_.setDataTerminalReady(true);
    port_.setRequestToSend(true);
}

void SerialLink::CloseConnection() {
    if (!port_.isOpen()) {
        return;
    }
    port_.setDataTerminalReady(false);
    port_.clear(QSerialPort::AllDirections);
    port_.close();
}

bool SerialLink::Connected() const {
    return port_.isOpen();
}

void SerialLink::WriteComm(const QByteArray& bytes) {
    if (!port_.isOpen() || bytes.isEmpty()) {
        return;
    }
    // Queued; flush() hands over what the driver takes now without waiting, and the
    // event loop writes any rest, so the user-interface thread never blocks on the line.
    port_.write(bytes);
    port_.flush();
}

int SerialLink::ReadComm(char* buffer, int count) {
    if (!port_.isOpen() || count <= 0) {
        return 0;
    }
    const qint64 got = port_.read(buffer, count);
    return got > 0 ? int(got) : 0;
}

void SerialLink::OnError(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::NoError:
        return; // reported on every open
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
        // The device went away. Qt 6.4 keeps reporting this at full speed for as long as
        // the port stays open, so close it here; from now on the line is silent.
        errorText_ = QStringLiteral("the port went away (%1)").arg(port_.errorString());
        lost_ = true;
        if (port_.isOpen()) {
            port_.close();
        }
        return;
    default:
        // Write errors and refused modem-line settings show up as missing replies.
        return;
    }
}

QString SerialLink::LossDetail() const {
    return lost_ ? PortLossAdvice(system_, option_, openedDevice_, stableName_) : QString();
}

QString PortDeviceName(const QString& portOption) {
#ifdef Q_OS_WIN
    return WindowsPortDevice(portOption);
#else
    static const QRegularExpression com(QStringLiteral("^COM([1-8])$"));
    const QRegularExpressionMatch match = com.match(portOption);
    if (match.hasMatch()) {
        return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
    }
    if (portOption.isEmpty()) {
        return portOption;
    }
    // A path is made absolute here: QSerialPort would look for "dir/tty" under /dev too.
    if (portOption.contains(QChar('/'))) {
        return portOption.startsWith(QChar('/')) ? portOption
                                                 : QFileInfo(portOption).absoluteFilePath();
    }
    // A bare name is a device, as Linux users type it: "ttyUSB0" is /dev/ttyUSB0.
    return QStringLiteral("/dev/") + portOption;
#endif
}
