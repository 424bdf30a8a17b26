#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// What the transfer engine needs of the serial port the panel hangs on: open with the
// panel's line settings, write a frame, read the bytes that have arrived one at a time
// without waiting, and hear of arriving bytes on the user-interface thread.
class PanelPort : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    ~PanelPort() override;

    // Opens the port named by the "Port" option; afterwards Connected() tells the outcome.
    virtual void OpenConnection(const QString& portOption) = 0;
    // Drops DTR, discards both queues and closes. Safe to call when not connected.
    virtual void CloseConnection() = 0;
    virtual bool Connected() const = 0;
    // Sends the bytes in order; the outcome is not examined (a lost request gets no reply).
    virtual void WriteComm(const QByteArray& bytes) = 0;
    // Copies at most count bytes that have already arrived; 0 when none are waiting.
    virtual int ReadComm(char* buffer, int count) = 0;
    // Why the last open failed or the port was lost, for diagnostics.
    virtual QString ErrorText() const { return {}; }
    // Why the last open failed, for the user: the port's full path, the cause and what
    // fixes it, in Polish. Empty when nothing is known.
    virtual QString FailureDetail() const { return {}; }
    // After the open port went away: what the user can do about it (where the adapter is
    // now, which name to choose), in Polish. Empty when nothing more is known.
    virtual QString LossDetail() const { return {}; }

  signals:
    // Bytes have arrived; those not read stay queued for later ReadComm calls.
    void DataAvailable();
};
