#pragma once

// A pseudo-terminal whose far end (the master side) the test holds, while the program
// opens the slave side as its serial port. Both ends are raw, so every byte value
// travels unchanged; a far end that never writes is a line where nobody answers.

#include <QByteArray>
#include <QString>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class PseudoTerminal {
  public:
    PseudoTerminal() {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
            return;
        }
        path_ = QString::fromLocal8Bit(name);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        // The far end is raw too, so every byte value travels unchanged.
        termios tio{};
        ::tcgetattr(slave_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slave_, TCSANOW, &tio);
    }
    ~PseudoTerminal() {
        CloseMaster();
        if (slave_ >= 0) {
            ::close(slave_);
        }
    }

    bool IsOpen() const { return master_ >= 0 && slave_ >= 0; }
    QString Path() const { return path_; }
    int Slave() const { return slave_; }

    void Write(const QByteArray& bytes) {
        QCOMPARE(::write(master_, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    QByteArray ReadAvailable() {
        QByteArray bytes;
        char buffer[256];
        ssize_t got;
        while ((got = ::read(master_, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, got);
        }
        return bytes;
    }
    // The panel's end goes away: the link sees its port vanish.
    void CloseMaster() {
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
};
