#pragma once

#include "panelport.h"

#include <QSerialPort>

class PortSystem;

// The panel's serial line on QSerialPort: 9600 baud, 8 data bits, no parity, 1 stop bit,
// no flow control, DTR and RTS on while open, exclusive use.
class SerialLink : public PanelPort {
    Q_OBJECT

  public:
    explicit SerialLink(QObject* parent = nullptr);
    // Looks at the ports through `system` (the machine's by default) when one fails.
    explicit SerialLink(const PortSystem& system, QObject* parent = nullptr);
    ~SerialLink() override;

    void OpenConnection(const QString& portOption) override;
    void CloseConnection() override;
    bool Connected() const override;
    void WriteComm(const QByteArray& bytes) override;
    int ReadComm(char* buffer, int count) override;
    QString ErrorText() const override { return errorText_; }
    QString FailureDetail() const override { return failureDetail_; }
    QString LossDetail() const override;
    // Why the last open failed, in Polish, without the port's name.
    QString FailureReason() const { return failureReason_; }

  private:
    void OnError(QSerialPort::SerialPortError error);

    const PortSystem& system_;
    QSerialPort port_;
    QString errorText_;
    QString failureDetail_;
    QString failureReason_;
    QString option_;       // the "Port" value last opened
    QString openedDevice_; // the device it led to when it opened
    QString stableName_;   // that device's stable name, if it has one
    bool lost_ = false;    // the device went away while open
};

// The device a "Port" option names. On Linux "COM1" to "COM8" stand for the first eight
// serial ports (/dev/ttyS0 to /dev/ttyS7), a name with a "/" is a path (a relative one
// taken from the current folder) and any other name a device under /dev. On Windows
// "COM1" to "COM256" are the ports of those names (WindowsPortDevice).
QString PortDeviceName(const QString& portOption);
