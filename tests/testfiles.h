#pragma once

// Files and the command-line tool, for the tests that work through them.

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QTest>

#include <functional>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The lines of a project file without their CR LF or LF.
inline QList<QByteArray> Lines(const QByteArray& file) {
    QList<QByteArray> lines = file.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    for (QByteArray& l : lines) {
        if (l.endsWith('\r')) {
            l.chop(1);
        }
    }
    return lines;
}

inline QByteArray JoinCrLf(const QList<QByteArray>& lines) {
    QByteArray out;
    for (const QByteArray& l : lines) {
        out += l + "\r\n";
    }
    return out;
}

struct CliRun {
    int status = -1; // -2: did not end in time
    QString out;
    QString err;
    qint64 ms = 0;
};

// Runs kvn80-cli from the build's tools folder; setUp may redirect or change the process
// before it starts.
inline CliRun Cli(const QStringList& args, int timeoutMs = 120000,
                  const std::function<void(QProcess&)>& setUp = {}) {
    QProcess process;
    if (setUp) {
        setUp(process);
    }
    QElapsedTimer timer;
    timer.start();
    process.start(qEnvironmentVariable("KVN80_BIN_DIR") + QStringLiteral("/kvn80-cli"), args);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {-2, {}, QStringLiteral("timed out"), timer.elapsed()};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError()), timer.elapsed()};
}

#ifdef Q_OS_UNIX
// Makes something at path that is not a regular file: "fifo", "socket", "folder",
// "symlink loop" (a link to itself), "link to fifo", or "character device" (a private
// node of /dev/null, so that nothing of the system is at stake; only root may make one).
inline bool MakeSpecialFile(const QString& kind, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("fifo")) {
        return ::mkfifo(name.constData(), 0600) == 0;
    }
    if (kind == QLatin1String("socket")) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof address.sun_path) {
            return false;
        }
        std::copy(name.begin(), name.end(), address.sun_path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound =
            fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) {
            ::close(fd); // the socket file stays
        }
        return bound;
    }
    if (kind == QLatin1String("folder")) {
        return ::mkdir(name.constData(), 0700) == 0;
    }
    if (kind == QLatin1String("symlink loop")) {
        return ::symlink(name.constData(), name.constData()) == 0;
    }
    if (kind == QLatin1String("link to fifo")) {
        const QByteArray fifo = name + ".fifo";
        return ::mkfifo(fifo.constData(), 0600) == 0 &&
               ::symlink(fifo.constData(), name.constData()) == 0;
    }
    if (kind == QLatin1String("character device")) {
        return ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    }
    return false;
}

// The kind of what stands at path itself (S_IFREG, S_IFLNK, ...), links not followed;
// 0 when nothing does.
inline mode_t KindAt(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}
#endif
