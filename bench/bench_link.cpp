// Times kvn80-cli transfers against kvn80-sim over a pseudo-terminal and compares them
// with what the line itself allows: the bytes of every request and reply at 9600 baud
// 8N1 (10 bits a byte), plus the 30 ms settle of three 10 ms ticks per job.
//
//   bench_link [--no-pace-only]

#include "frame.h"
#include "panelport.h"
#include "session.h"
#include "transferengine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A port that never connects and neither sends nor receives, so that a TransferEngine can be built
// just to list its jobs.
class NullPort : public PanelPort {
  public:
    void OpenConnection(const QString&) override {}
    void CloseConnection() override {}
    bool Connected() const override { return false; }
    void WriteComm(const QByteArray&) override {}
    int ReadComm(char*, int) override { return 0; }
};

struct Workload {
    int jobs = 0;
    qint64 lineBytes = 0;
};

// Counts the jobs TransferEngine plans for a transfer mode and the bytes they put on the line,
// without any transfer taking place.
Workload Measure(int mode) {
    Session session;
    session.TransferMode = mode;
    NullPort port;
    TransferEngine engine(session, port, nullptr, true);
    Workload w;
    for (const TransferJob& job : engine.Jobs()) {
        ++w.jobs;
        // Each job counts twice the request length plus 10, and twice the reply length plus 10; a
        // request of 4 and a reply of 6 give 8 + 10 + 12 + 10 = 40 bytes.
        w.lineBytes += 2 * RequestLength(job.command) + 10 + 2 * ReplyLength(job.command) + 10;
    }
    return w;
}

struct Result {
    // status stays -1 when the child did not end through exit.
    int status = -1;
    double wallS = 0;
    double cpuS = 0;
};

// Runs a command and returns its wall time and the CPU time it used (user + system).
Result RunTimed(const QStringList& command) {
    // storage keeps the 8-bit copies alive until execv, because argv only points into their data.
    std::vector<QByteArray> storage;
    for (const QString& arg : command) {
        storage.push_back(arg.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& a : storage) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    // wait4 returns the resource usage of exactly this child, which the CPU figure is taken from;
    // the wall time runs from before fork to after wait4.
    const pid_t pid = fork();
    if (pid == 0) {
        // Only the child's standard error goes to /dev/null. execv takes argv[0] as a path without
        // searching PATH, and 127 marks an exec that failed.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Result r;
    r.wallS = double(timer.nsecsElapsed()) / 1e9;
    // User and system times are added, seconds and microseconds apart: 1 s 400000 µs and 0 s
    // 700000 µs give 1 + 1.1 = 2.1 s.
    r.cpuS = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Starts the simulator, paced when asked, and returns its first output line, trimmed, as the port
// name; an empty string when nothing arrives within 5 seconds.
QString StartSim(QProcess& sim, bool pace) {
    QStringList args;
    if (pace) {
        args << QStringLiteral("--pace");
    }
    sim.start(QStringLiteral(KVN80_TOOLS_DIR "/kvn80-sim"), args);
    if (!sim.waitForReadyRead(5000)) {
        return {};
    }
    return QString::fromLocal8Bit(sim.readLine()).trimmed();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool noPaceOnly = argc > 1 && QByteArray(argv[1]) == "--no-pace-only";
    QTemporaryDir dir;
    const QString cli = QStringLiteral(KVN80_TOOLS_DIR "/kvn80-cli");
    const QString project = dir.filePath(QStringLiteral("p.prc"));
    // Every case uses this one project, which the CLI itself creates.
    RunTimed({cli, QStringLiteral("new"), project});

    struct Case {
        const char* name;
        int mode;
        QStringList args;
    };
    using namespace TransferModes;
    const std::vector<Case> cases{
        {"SendAll", SendAll, {QStringLiteral("send")}},
        {"GetAll", GetAll, {QStringLiteral("read")}},
        {"SendAllZones",
         SendAllZones,
         {QStringLiteral("send"), QStringLiteral("--what"), QStringLiteral("zones")}},
        {"GetAllZones",
         GetAllZones,
         {QStringLiteral("read"), QStringLiteral("--what"), QStringLiteral("zones")}},
    };

    // Runs one case against a fresh simulator; the CLI's output file, if any, goes aside.
    auto runCase = [&](const Case& c, bool pace) {
        // Each case gets a new simulator, which is ended once the CLI has returned.
        QProcess sim;
        const QString port = StartSim(sim, pace);
        QStringList command{cli};
        // The first word of args is the CLI command and goes before the project; the rest follows
        // the port, e.g. SendAllZones gives "send p.prc --port PORT --what zones".
        command << c.args.first() << project << QStringLiteral("--port") << port << c.args.mid(1);
        if (c.args.first() == QLatin1String("read")) {
            command << QStringLiteral("--out") << dir.filePath(QStringLiteral("out.prc"));
        }
        const Result r = RunTimed(command);
        sim.terminate();
        sim.waitForFinished();
        return r;
    };

    if (!noPaceOnly) {
        std::printf("With --pace (9600 baud timing)\n");
        std::printf("%-14s %5s %9s %9s %9s %7s %8s %6s\n", "mode", "jobs", "wall s", "line s",
                    "settle s", "ratio", "cli cpu", "cpu %");
        for (const Case& c : cases) {
            const Workload w = Measure(c.mode);
            const Result r = runCase(c, true);
            // Line time is bytes times 10 bits over 9600 baud, so 9600 bytes take 10 s. A ratio of
            // 1.0 means the transfer ran exactly at the line's limit plus the settle time.
            const double line = double(w.lineBytes) * 10.0 / 9600.0;
            const double settle = 0.030 * w.jobs;
            std::printf("%-14s %5d %9.2f %9.2f %9.2f %7.3f %8.3f %6.2f%s\n", c.name, w.jobs,
                        r.wallS, line, settle, r.wallS / (line + settle), r.cpuS,
                        100.0 * r.cpuS / r.wallS, r.status == 0 ? "" : "  (failed)");
        }
    }

    // The unpaced table has no line figures, only the wall time and its share per job.
    std::printf("\nWithout --pace\n%-14s %5s %9s %12s\n", "mode", "jobs", "wall s", "ms per job");
    for (const Case& c : cases) {
        const Workload w = Measure(c.mode);
        const Result r = runCase(c, false);
        std::printf("%-14s %5d %9.2f %12.1f%s\n", c.name, w.jobs, r.wallS,
                    1000.0 * r.wallS / w.jobs, r.status == 0 ? "" : "  (failed)");
    }
    return 0;
}
