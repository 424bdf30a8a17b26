// kvn80-sim: a KVN80 panel on a pseudo-terminal, for trying the configurator and for its
// end-to-end tests without the hardware.

#include "panelsim.h"

#include "frame.h"
#include "projectfile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// sysexits.h
constexpr int kExitUsage = 64;
// Data error is for a project the simulator cannot use, OS error for failures of the
// pseudo-terminal, the signals or a read, and cannot-create for the log and the link.
constexpr int kExitDataError = 65;
constexpr int kExitOsError = 71;
constexpr int kExitCannotCreate = 73;

// Both ends of a socket pair. The signal handler writes one byte to [1], and a notifier on [0] in
// main turns it into an exit from the event loop, since the handler itself may only do
// async-signal-safe work such as write.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    // A failed write is ignored here.
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
}

void Fail(const QString& message) {
    std::fprintf(stderr, "kvn80-sim: %s\n", qPrintable(message));
}

QString SystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A frame as one log line: printable ASCII as it is, anything else as \xNN.
QByteArray Printable(QByteArrayView bytes) {
    QByteArray text;
    for (char c : bytes) {
        const auto u = uchar(c);
        if (u >= 0x20 && u < 0x7F && c != '\\') {
            text.append(c);
        } else {
            text.append("\\x").append(QByteArray::number(u, 16).rightJustified(2, '0'));
        }
    }
    return text;
}

// An empty path turns its feature off: no save, no log, no link.
struct LineOptions {
    bool pace = false;
    QString savePath;
    QString logPath;
    QString linkPath;
};

// The panel's end of the serial line: the master side of a pseudo-terminal whose slave
// side the configurator opens as its serial port.
class PanelLine : public QObject {
  public:
    // Due times of paced replies are milliseconds on clock_, which starts here; the single-shot
    // precise timer is re-armed by ScheduleNextReply for the front reply.
    PanelLine(PanelSimulator& panel, FaultPolicy faults, LineOptions options)
        : panel_(panel), faults_(faults), options_(std::move(options)) {
        paceTimer_.setSingleShot(true);
        paceTimer_.setTimerType(Qt::PreciseTimer);
        connect(&paceTimer_, &QTimer::timeout, this, &PanelLine::SendDueReplies);
        clock_.start();
    }

    // Closing also removes the link this run made.
    ~PanelLine() override { Close(); }

    // Returns the exit code of a failure, 0 on success.
    int Open() {
        if (!options_.logPath.isEmpty()) {
            log_.setFileName(options_.logPath);
            if (!log_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                Fail(QStringLiteral("cannot write the log %1: %2")
                         .arg(options_.logPath, log_.errorString()));
                return kExitCannotCreate;
            }
        }
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            Fail(QStringLiteral("cannot open a pseudo-terminal: %1").arg(SystemError()));
            return kExitOsError;
        }
        const char* name = ::ptsname(master_);
        slavePath_ = name ? QString::fromLocal8Bit(name) : QString();
        // Holding the slave side open keeps the master readable between the program's
        // sessions (no EIO when it closes the port); raw mode so nothing is echoed.
        slave_ = name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
        if (slave_ < 0) {
            Fail(QStringLiteral("cannot open %1: %2").arg(slavePath_, SystemError()));
            return kExitOsError;
        }
        termios tio{};
        ::tcgetattr(slave_, &tio);
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        // CLOCAL ignores the modem control lines and CREAD enables the receiver; the master is
        // then made non-blocking, which OnReadable and FlushOutput rely on to stop at EAGAIN.
        tio.c_cflag |= CLOCAL | CREAD;
        ::tcsetattr(slave_, TCSANOW, &tio);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

        if (!options_.linkPath.isEmpty()) {
            if (const int failure = MakeLink(); failure != 0) {
                return failure;
            }
        }
        // The write notifier starts disabled, and FlushOutput enables it only while output_ still
        // holds bytes the master would not take.
        readNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
        connect(readNotifier_, &QSocketNotifier::activated, this, &PanelLine::OnReadable);
        writeNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Write, this);
        writeNotifier_->setEnabled(false);
        connect(writeNotifier_, &QSocketNotifier::activated, this, &PanelLine::FlushOutput);
        return 0;
    }

    QString SlavePath() const { return slavePath_; }

  private:
    // due is the clock_ time in milliseconds at which the bytes may go out.
    struct PendingReply {
        qint64 due;
        QByteArray bytes;
    };

    // A missing name or an existing symbolic link may be replaced; any other file is refused.
    // Example: with --link /tmp/kvn80 and pid 4242, the link is made as /tmp/kvn80.kvn80-sim.4242
    // and renamed over /tmp/kvn80.
    int MakeLink() {
        const QByteArray link = QFile::encodeName(options_.linkPath);
        struct stat st {};
        if (::lstat(link.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
            Fail(QStringLiteral("%1 exists and is not a symbolic link; not replacing it")
                     .arg(options_.linkPath));
            return kExitCannotCreate;
        }
        // Made aside and renamed over, so that the link never points nowhere.
        const QByteArray temporary = link + ".kvn80-sim." + QByteArray::number(::getpid());
        ::unlink(temporary.constData());
        if (::symlink(QFile::encodeName(slavePath_).constData(), temporary.constData()) != 0 ||
            ::rename(temporary.constData(), link.constData()) != 0) {
            Fail(QStringLiteral("cannot make the link %1: %2")
                     .arg(options_.linkPath, SystemError()));
            ::unlink(temporary.constData());
            return kExitCannotCreate;
        }
        // Only a link this run made is removed when the line closes.
        linkMade_ = true;
        return 0;
    }

    void RemoveLink() {
        if (!linkMade_) {
            return;
        }
        linkMade_ = false;
        // Only our own link: another simulator may have taken the name over since.
        if (QFile::symLinkTarget(options_.linkPath) == slavePath_) {
            QFile::remove(options_.linkPath);
        }
    }

    // Every handle is reset after it is released, so calling this a second time, as the destructor
    // does after a hang-up or a read failure, does nothing more.
    void Close() {
        paceTimer_.stop();
        // Later: this may run inside the read notifier's own signal.
        for (QSocketNotifier** notifier : {&readNotifier_, &writeNotifier_}) {
            if (*notifier) {
                (*notifier)->setEnabled(false);
                (*notifier)->deleteLater();
                *notifier = nullptr;
            }
        }
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
        if (slave_ >= 0) {
            ::close(slave_);
            slave_ = -1;
        }
        RemoveLink();
    }

    // Each line is flushed at once, so the log is complete up to the last frame even when the
    // process ends abruptly.
    void Log(QByteArrayView direction, QByteArrayView text) {
        if (!log_.isOpen()) {
            return;
        }
        const QByteArray stamp = QDateTime::currentDateTime()
                                     .toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"))
                                     .toLatin1();
        log_.write(stamp + ' ' + direction.toByteArray() + ' ' + text.toByteArray() + '\n');
        log_.flush();
    }

    // Reads until the master would block. master_ is checked again after each byte because Feed
    // can reach Close through the hang-up fault, which sets it to -1.
    void OnReadable() {
        char buffer[256];
        while (master_ >= 0) {
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got > 0) {
                for (ssize_t i = 0; i < got && master_ >= 0; ++i) {
                    Feed(buffer[i]);
                }
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && errno == EAGAIN) {
                return;
            }
            // We hold the slave side, so this is not the program going away.
            Fail(QStringLiteral("reading the line failed: %1").arg(SystemError()));
            Close();
            QCoreApplication::exit(kExitOsError);
            return;
        }
    }

    // rx_ is handed to AssembleReplyByte with each byte, and std::exchange empties it before
    // OnFrame runs, so the next frame starts from an empty buffer.
    void Feed(char byte) {
        if (AssembleReplyByte(rx_, byte)) {
            const QByteArray frame = std::exchange(rx_, QByteArray());
            OnFrame(frame);
        } else if (rx_.size() > 256) {
            rx_.clear(); // no frame is this long; a later ":" starts the next one
        }
    }

    // Steps run in order: log the request, let the panel answer, save any change, apply the fault
    // policy to the reply, then send it at once or queue it.
    void OnFrame(const QByteArray& frame) {
        Log("RX", Printable(frame));
        const QByteArray reply = panel_.Answer(frame);
        if (panel_.TakeChanged()) {
            Save();
        }
        // An empty answer from the panel means no reply at all, and the fault policy never sees
        // that request.
        if (reply.isEmpty()) {
            Log("--", "no answer");
            return;
        }
        const FaultAction action = faults_.Apply(reply);
        switch (action.kind) {
        case FaultAction::Nothing:
            Log("--", "no answer (fault: silent)");
            return;
        // A hang-up ends the whole simulator with status 0.
        case FaultAction::HangUp:
            Log("--", "hang-up");
            Close();
            QCoreApplication::exit(0);
            return;
        case FaultAction::Send:
            break;
        }
        if (!options_.pace) {
            Send(action.bytes);
            return;
        }
        // The due time is now plus LineTimeMs for the sizes of the request and the reply.
        // SendDueReplies only looks at the front of the queue, so replies leave in the order their
        // requests came, and one due earlier waits for the reply before it.
        pending_.push_back(
            {clock_.elapsed() + LineTimeMs(int(frame.size()), int(action.bytes.size())),
             action.bytes});
        // A running timer is already waiting for the front reply, and SendDueReplies schedules the
        // next one after sending.
        if (!paceTimer_.isActive()) {
            ScheduleNextReply();
        }
    }

    // The delay is clamped to 0 for a reply that is already due.
    void ScheduleNextReply() {
        if (!pending_.empty()) {
            paceTimer_.start(int(qMax<qint64>(0, pending_.front().due - clock_.elapsed())));
        }
    }

    void SendDueReplies() {
        while (!pending_.empty() && pending_.front().due <= clock_.elapsed()) {
            Send(pending_.front().bytes);
            pending_.pop_front();
        }
        ScheduleNextReply();
    }

    void Save() {
        if (options_.savePath.isEmpty()) {
            return;
        }
        // Before the reply goes out: whoever has the echo finds the change in the file.
        if (const auto error =
                WriteFileAtomically(options_.savePath, FormatProjectFile(panel_.project()))) {
            Fail(QStringLiteral("cannot save %1: %2").arg(options_.savePath, *error));
            Log("--", "save failed: " + error->toLocal8Bit());
        }
    }

    // Once the line is closed, replies are dropped without being logged.
    void Send(const QByteArray& bytes) {
        if (master_ < 0) {
            return;
        }
        Log("TX", Printable(bytes));
        output_ += bytes;
        FlushOutput();
    }

    // After a partial write, the unwritten tail stays in output_ for the next call.
    void FlushOutput() {
        while (!output_.isEmpty() && master_ >= 0) {
            const ssize_t put = ::write(master_, output_.constData(), size_t(output_.size()));
            if (put > 0) {
                output_.remove(0, put);
                continue;
            }
            if (put < 0 && errno == EINTR) {
                continue;
            }
            break; // full: the write notifier says when there is room again
        }
        if (writeNotifier_) {
            writeNotifier_->setEnabled(!output_.isEmpty());
        }
    }

    PanelSimulator& panel_;
    FaultPolicy faults_;
    LineOptions options_;
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    bool linkMade_ = false;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QByteArray rx_;
    QByteArray output_;
    QFile log_;
    QElapsedTimer clock_;
    QTimer paceTimer_;
    std::deque<PendingReply> pending_;
};

// A faultCount of 0 spoils every reply; faultAfter is the number of requests answered well before
// the first spoiled reply.
struct Arguments {
    QString projectPath;
    LineOptions line;
    FaultKind fault = FaultKind::None;
    int faultCount = 0;
    int faultAfter = 0;
};

// Parses the command line; exits on --help and on a usage error.
Arguments ParseArguments(const QCoreApplication& app) {
    // A usage error prints its message and exits with 64 from inside this function, so it only
    // ever returns complete Arguments.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulates a KVN80 fire alarm panel on a pseudo-terminal. The first line written to\n"
        "standard output is the path of the terminal to open as the serial port."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption project(QStringLiteral("project"),
                                     QStringLiteral("Start from the configuration in <file>."),
                                     QStringLiteral("file.prc"));
    const QCommandLineOption save(
        QStringLiteral("save"),
        QStringLiteral("Write the configuration to <file> whenever a command changes it."),
        QStringLiteral("file.prc"));
    const QCommandLineOption link(
        QStringLiteral("link"),
        QStringLiteral("Also make <path> a symbolic link to the terminal (an existing link is "
                       "replaced, any other file is left alone)."),
        QStringLiteral("path"));
    const QCommandLineOption pace(
        QStringLiteral("pace"),
        QStringLiteral("Delay every reply by the time request and reply take at 9600 baud."));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral("Spoil replies: silent, bad-crc, wrong-echo, noise or hang-up."),
        QStringLiteral("kind"));
    // The default of "0" means count() always gets a number, so an option that is not set reads as
    // 0.
    const QCommandLineOption faultCount(
        QStringLiteral("fault-count"),
        QStringLiteral("Spoil <n> replies, then answer well again; 0 spoils all (default)."),
        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption faultAfter(
        QStringLiteral("fault-after"),
        QStringLiteral("Answer <n> requests well before the first spoiled reply (default 0)."),
        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption log(
        QStringLiteral("log"),
        QStringLiteral("Log every frame to <file>: RX received, TX sent, -- notes."),
        QStringLiteral("file"));
    parser.addOptions({help, project, save, link, pace, fault, faultCount, faultAfter, log});

    const auto usageError = [&](const QString& message) {
        Fail(message + QStringLiteral(" (see --help)"));
        std::exit(kExitUsage);
    };
    if (!parser.parse(app.arguments())) {
        usageError(parser.errorText());
    }
    if (parser.isSet(help)) {
        std::printf("%s", qPrintable(parser.helpText()));
        std::exit(0);
    }
    if (!parser.positionalArguments().isEmpty()) {
        usageError(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments()[0]));
    }
    // Example: --fault-count=-1 and --fault-count=two both exit with 64, naming fault-count in the
    // message.
    const auto count = [&](const QCommandLineOption& option) {
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        if (!ok || value < 0) {
            usageError(QStringLiteral("--%1 wants a number of 0 or more, not \"%2\"")
                           .arg(option.names().constFirst(), parser.value(option)));
        }
        return value;
    };

    Arguments args;
    args.projectPath = parser.value(project);
    args.line.savePath = parser.value(save);
    args.line.linkPath = parser.value(link);
    args.line.logPath = parser.value(log);
    args.line.pace = parser.isSet(pace);
    // Without --fault the kind stays None, but the two count options are still checked.
    if (parser.isSet(fault)) {
        const std::optional<FaultKind> kind = FaultKindFromName(parser.value(fault));
        if (!kind) {
            usageError(QStringLiteral("unknown fault \"%1\"").arg(parser.value(fault)));
        }
        args.fault = *kind;
    }
    args.faultCount = count(faultCount);
    args.faultAfter = count(faultAfter);
    return args;
}

// SA_RESTART makes system calls interrupted by these signals resume. SIGTERM, SIGINT and SIGHUP
// all end the run with status 0 by way of the socket pair.
bool CatchTerminationSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 &&
           ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGHUP, &action, nullptr) == 0;
}

} // namespace

// Signals are caught before the line is opened. The terminal's path is printed and flushed as the
// first line on standard output before the event loop starts, so a script waiting for it can open
// the port.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kvn80-sim"));
    const Arguments args = ParseArguments(app);

    PanelSimulator panel;
    if (!args.projectPath.isEmpty()) {
        if (const auto reason = panel.LoadProjectFile(args.projectPath)) {
            Fail(QStringLiteral("cannot use the project %1: %2").arg(args.projectPath, *reason));
            return kExitDataError;
        }
    }

    if (!CatchTerminationSignals()) {
        Fail(QStringLiteral("cannot catch signals: %1").arg(SystemError()));
        return kExitOsError;
    }
    // The lambda reads the byte so that the notifier does not fire again for it.
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        [[maybe_unused]] const ssize_t ignored = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::exit(0);
    });

    // line is constructed after signalNotifier and so is destroyed first: Close runs and the link
    // is removed before main returns.
    PanelLine line(panel, FaultPolicy(args.fault, args.faultCount, args.faultAfter), args.line);
    if (const int failure = line.Open(); failure != 0) {
        return failure;
    }
    std::printf("%s\n", qPrintable(line.SlavePath()));
    std::fflush(stdout);
    return app.exec();
}
