#pragma once

#include "panelport.h"

#include <QSerialPort>

// The panel's serial line on QSerialPort: 9600 baud, 8 data bits, no parity, 1 stop bit,
// no flow control, DTR and RTS on while open, exclusive use.
class SerialLink : public PanelPort {
    Q_OBJECT

  public:
    explicit SerialLink(QObject* parent = nullptr);
    ~SerialLink() override;

    void OpenConnection(const QString& portOption) override;
    void CloseConnection() override;
    bool Connected() const override;
    void WriteComm(const QByteArray& bytes) override;
    int ReadComm(char* buffer, int count) override;
    QString ErrorText() const override { return errorText_; }
    QString FailureDetail() const override { return failureDetail_; }

  private:
    void OnError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    QString errorText_;
    QString failureDetail_;
};

// The device a "Port" option names. On Linux "COM1" to "COM8" stand for the first eight
// serial ports (/dev/ttyS0 to /dev/ttyS7), a name with a "/" is a path (a relative one
// taken from the current folder) and any other name a device under /dev. On Windows
// "COM1" to "COM256" are the ports of those names (WindowsPortDevice).
QString PortDeviceName(const QString& portOption);
