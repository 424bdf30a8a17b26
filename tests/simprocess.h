#pragma once

// Runs kvn80-sim for a test: a panel on a pseudo-terminal that a SerialLink can open.
//
//   SimProcess sim({"--fault", "silent", "--fault-count", "1"});
//   QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
//   link.OpenConnection(sim.PortPath());
//
// A test links kvn80_simprocess (kvn80_add_test(... LIBS kvn80_simprocess)), which also
// has the simulator built first. The simulator is taken from KVN80_BIN_DIR (set by the
// test registration), else from this build's tools folder. The destructor stops it
// (SIGTERM, then SIGKILL if it lingers) and waits for it.

#include <QProcess>
#include <QString>
#include <QStringList>

class SimProcess {
  public:
    // Starts the simulator and waits up to timeoutMs for the terminal path it prints.
    explicit SimProcess(const QStringList& arguments, int timeoutMs = 5000);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool Started() const { return !portPath_.isEmpty(); }
    // The terminal to open as the serial port (the slave side of the pseudo-terminal).
    QString PortPath() const { return portPath_; }
    // Why it did not start, with what the simulator wrote to its error output.
    QString ErrorText() const { return errorText_; }

    // Stops the simulator and returns its exit code; -1 if it had to be killed.
    int Stop(int timeoutMs = 3000);
    // Waits for the simulator to end by itself (after --fault hang-up, for instance).
    bool WaitForExit(int timeoutMs = 3000);
    QProcess& Process() { return process_; }

    // Path of the kvn80-sim executable.
    static QString Executable();

  private:
    QProcess process_;
    QString portPath_;
    QString errorText_;
};
