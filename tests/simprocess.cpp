/*
 * Runs the kvn80-sim panel simulator as a child process and reads the first line it writes to
 * standard output as the terminal path to open. If the simulator fails to start, ends, or stays
 * silent past the timeout, the path stays empty and errorText_ explains why, so Started() is
 * false. The destructor calls Stop, so the simulator never outlives the object.
 */
#include "simprocess.h"

#include <QDeadlineTimer>
#include <QDir>

QString SimProcess::Executable() {
    QString dir = qEnvironmentVariable("KVN80_BIN_DIR");
#ifdef KVN80_DEFAULT_BIN_DIR
    if (dir.isEmpty()) {
        dir = QStringLiteral(KVN80_DEFAULT_BIN_DIR);
    }
#endif
    return QDir(dir).filePath(QStringLiteral("kvn80-sim"));
}

SimProcess::SimProcess(const QStringList& arguments, int timeoutMs) {
    process_.setProgram(Executable());
    process_.setArguments(arguments);
    process_.start(QIODevice::ReadOnly);
    // One deadline covers both starting and the wait for the path. For example, if starting takes
    // 1200 ms of 5000, the path wait gets 3800 ms.
    const QDeadlineTimer deadline(timeoutMs);
    if (!process_.waitForStarted(int(deadline.remainingTime()))) {
        errorText_ = Executable() + QStringLiteral(": ") + process_.errorString();
        return;
    }
    while (!process_.canReadLine() && process_.state() == QProcess::Running &&
           !deadline.hasExpired()) {
        // The wait is clamped to at least 1 ms because a timer at its end can report 0 or -1, and
        // waitForReadyRead(-1) would wait forever.
        process_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    if (process_.canReadLine()) {
        portPath_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
        return;
    }
    errorText_ = process_.state() == QProcess::Running
                     ? QStringLiteral("kvn80-sim printed no terminal path in time")
                     : QStringLiteral("kvn80-sim ended with code %1").arg(process_.exitCode());
    const QByteArray stderrText = process_.readAllStandardError().trimmed();
    if (!stderrText.isEmpty()) {
        errorText_ += QStringLiteral(": ") + QString::fromLocal8Bit(stderrText);
    }
}

SimProcess::~SimProcess() {
    Stop();
}

// A process that has to be killed, or that crashed, gives -1 instead of an exit code.
int SimProcess::Stop(int timeoutMs) {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(timeoutMs)) {
            process_.kill();
            process_.waitForFinished(timeoutMs);
            return -1;
        }
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

// A process that has already ended counts as exited without any wait.
bool SimProcess::WaitForExit(int timeoutMs) {
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
}
