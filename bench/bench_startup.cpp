// Start-up of the desktop program: the time from process start to the start-up chooser
// painted on the screen, and the peak memory (VmHWM) once a full project is loaded and the
// four table windows stand open. Each run is a fresh process started by this one, with
// fresh settings and password files (a first start).
//
//   bench_startup [runs]          (default 7; uses $DISPLAY when set, else offscreen)
//   bench_startup --write-project FILE.prc   writes the full project it loads, to look at

#include "application.h"
#include "model.h"
#include "projectfile.h"
#include "propagation.h"
#include "tfmain.h"
#include "tfodczytzapis.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared so that posix_spawn can hand each child this process's environment, including any
// QT_QPA_PLATFORM value that main sets before the runs.
extern char** environ;

namespace {

// CLOCK_MONOTONIC is one clock for every process on the machine, so a stamp taken in the parent
// before spawning and one taken in the child subtract directly. For example, 2 s and 500 ns gives
// 2000000500.
qint64 MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Reads the peak resident size of the calling process from /proc. It returns -1 when the file
// cannot be opened or has no VmHWM line, and main counts that as a failed run.
long VmHwmKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // mid(6) drops "VmHWM:", trimmed drops the padding, and the first space-separated
            // token is the number in kB. For example, "VmHWM:\t  81234 kB" gives 81234.
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// Every row in use: addresses spread over the zones, names of full length, devices
// switched by zones and addresses, all subordinate panels in the system.
bool WriteFullProject(const QString& path) {
    Project p;
    // Edit hooks stay off while the rows are written, and zone information is propagated once
    // after all four tables are filled.
    p.EditHooksEnabled = false;
    // Address keys run from 0 to kRows-1 and cycle through zones 1 to 50: address 0 goes to zone
    // 1, 49 to 50, and 50 back to 1. Address 7 is named "CZUJKA P0007".
    for (int adr = 0; adr < Tabela::kRows; ++adr) {
        p.Tabela.Locate(adr);
        p.Tabela.Edit();
        p.Tabela.SetInteger(Tabela::nr_str, adr % 50 + 1);
        p.Tabela.SetText(Tabela::nazwa_adr,
                         QByteArray("CZUJKA P") + QByteArray::number(adr).rightJustified(4, '0'));
        p.Tabela.SetText(Tabela::typ_adr, QByteArray::number(adr % 3));
        p.Tabela.SetText(Tabela::w_systemie, QByteArray::number(adr % 4));
        p.Tabela.Post();
    }
    // Zones, devices and panels are keyed from 1, unlike addresses. For example, zone 3 is named
    // "KORYTARZ 003" and gets typ_str 1.
    for (int zone = 1; zone <= Strefy::kRows; ++zone) {
        p.Strefy.Locate(zone);
        p.Strefy.Edit();
        p.Strefy.SetText(Strefy::nazwa_strefy,
                         "KORYTARZ " + QByteArray::number(zone).rightJustified(3, '0'));
        p.Strefy.SetInteger(Strefy::typ_str, zone % 2);
        p.Strefy.Post();
    }
    for (int device = 1; device <= MUW::kRows; ++device) {
        p.MUW.Locate(device);
        p.MUW.Edit();
        p.MUW.SetText(MUW::w_systemie, "1");
        // Device 1 gets 200 in el_zal_1 and 1007 in el_zal_2.
        p.MUW.SetText(MUW::el_zal_1, QByteArray::number(199 + device));
        p.MUW.SetText(MUW::el_zal_2, QByteArray::number(1000 + device * 7));
        p.MUW.Post();
    }
    for (int panel = 1; panel <= CP::kRows; ++panel) {
        p.CP.Locate(panel);
        p.CP.Edit();
        p.CP.SetText(CP::w_systemie, "1");
        p.CP.Post();
    }
    PropagateZoneInfo(p);
    p.ProjectFileName = path;
    // Only the ok flag of the save reaches the caller, and the whole run is refused when it is
    // false.
    return SaveProject(p).ok;
}

// Notes the first paint of the chooser, then answers it with a new project.
class ChooserWatch : public QObject {
  public:
    explicit ChooserWatch(qint64 startNs) : startNs_(startNs) {}
    // Stays -1 until the first chooser paint. If it is still -1 when the child prints, the parent
    // treats the run as failed.
    double chooserMs = -1;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sits on the application, so it sees paint events of every widget. window()
        // maps a child widget's paint to its top-level chooser, and the chooserMs test lets only
        // the first paint count.
        if (chooserMs < 0 && event->type() == QEvent::Paint && watched->isWidgetType()) {
            if (auto* chooser =
                    qobject_cast<TFOdczytZapis*>(static_cast<QWidget*>(watched)->window())) {
                chooserMs = double(MonotonicNs() - startNs_) / 1e6;
                // The click goes through a zero-length timer, so it runs from the event loop after
                // this paint event is done rather than inside the filter.
                QTimer::singleShot(0, chooser, [chooser] { chooser->Nowy->click(); });
            }
        }
        // Returning false passes every event on unchanged.
        return false;
    }

  private:
    qint64 startNs_;
};

// Runs in the spawned process. It exits with 2 when FirstShow fails, with 3 when the project does
// not load, and with 0 after printing "milliseconds kilobytes" to the stdout that the parent
// redirected into a file.
int RunChild(int argc, char** argv, qint64 startNs, const QString& project, const QString& dir) {
    Kvn80Application app(argc, argv);
    InstallPolish(app);
    ChooserWatch watch(startNs);
    // The filter is installed before the main window exists, so the chooser's first paint cannot
    // be missed.
    app.installEventFilter(&watch);

    // dir is a folder that main has just created for this run, so the program starts with no files
    // from earlier runs.
    TFMain window(AppPaths::InFolder(dir));
    window.CreateTableWindows();
    if (!window.FirstShow()) {
        return 2;
    }
    Session& session = window.session();
    session.project.ProjectFileName = project;
    if (LoadProject(session).status != LoadStatus::Loaded) {
        return 3;
    }
    RefreshAfterTransfer(session);
    window.RefreshSettingsControls();
    // A fixed size and tiled windows make every run lay out the same area.
    window.resize(1280, 760);
    window.TableArea()->tileSubWindows();
    QElapsedTimer shown;
    shown.start();
    // For 400 ms the event loop runs in slices of at most 20 ms, so the table windows lay out and
    // paint before the peak memory is read.
    while (shown.elapsed() < 400) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    std::printf("%.1f %ld\n", watch.chooserMs, VmHwmKb());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // This is the form in which main spawns itself: "--child", the start stamp, the project path
    // and the run folder.
    if (argc >= 5 && std::strcmp(argv[1], "--child") == 0) {
        return RunChild(argc, argv, std::stoll(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]));
    }
    if (argc == 3 && std::strcmp(argv[1], "--write-project") == 0) {
        return WriteFullProject(QFile::decodeName(argv[2])) ? 0 : 1;
    }
    // A non-numeric or zero count becomes 1 run. For example, "abc" gives 1 and "3" gives 3.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // Offscreen is chosen only when neither a display nor an explicit platform is set. Children
    // inherit the choice through environ.
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The temporary folder holds the project, each run's folder and each run's output file, and it
    // is removed when main returns.
    QTemporaryDir work;
    const QString project = work.filePath(QStringLiteral("full.prc"));
    if (!WriteFullProject(project)) {
        std::fprintf(stderr, "bench_startup: cannot write %s\n", qPrintable(project));
        return 1;
    }
    std::vector<double> times;
    std::vector<long> peaks;
    for (int run = 0; run < runs; ++run) {
        const QString dir = work.filePath(QStringLiteral("run%1").arg(run));
        QDir().mkpath(dir);
        const QString out = work.filePath(QStringLiteral("out%1").arg(run));
        // /proc/self/exe resolves to this binary, so each child runs the same program in its
        // --child form.
        const std::string self =
            QFile::encodeName(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).toStdString();
        const std::string projectArg = QFile::encodeName(project).toStdString();
        const std::string dirArg = QFile::encodeName(dir).toStdString();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdout (descriptor 1) is opened onto the run's output file and truncated, so
        // only that run's line is read back.
        posix_spawn_file_actions_addopen(&actions, 1, QFile::encodeName(out).constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The stamp is taken just before the spawn, so the measured time includes spawning,
        // loading and the program's own start-up.
        const std::string start = std::to_string(MonotonicNs());
        char* childArgs[] = {
            const_cast<char*>(self.c_str()),   const_cast<char*>("--child"),
            const_cast<char*>(start.c_str()),  const_cast<char*>(projectArg.c_str()),
            const_cast<char*>(dirArg.c_str()), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, self.c_str(), &actions, nullptr, childArgs, environ) != 0) {
            std::perror("bench_startup: posix_spawn");
            return 1;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // Runs do not overlap: each child is waited for before the next one starts.
        waitpid(pid, &status, 0);
        QFile result(out);
        double ms = -1;
        long kb = -1;
        // Only a normal exit with status 0 and a readable output file is parsed. Otherwise ms and
        // kb stay -1.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && result.open(QIODevice::ReadOnly)) {
            std::sscanf(result.readAll().constData(), "%lf %ld", &ms, &kb);
        }
        // One failed run ends the whole benchmark with status 1.
        if (ms < 0 || kb < 0) {
            std::fprintf(stderr, "bench_startup: run %d failed (status %d)\n", run, status);
            return 1;
        }
        times.push_back(ms);
        peaks.push_back(kb);
    }
    // Times and peaks are sorted separately, so each median may come from a different run. With 7
    // runs both use index 3, and with an even count the upper middle is used (4 runs give index
    // 2).
    std::sort(times.begin(), times.end());
    std::sort(peaks.begin(), peaks.end());
    // When QT_QPA_PLATFORM is not set here, DISPLAY was set and the label falls back to "xcb".
    const char* platform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM")
                               ? qgetenv("QT_QPA_PLATFORM").constData()
                               : "xcb";
    std::printf("platform %s, %d runs\n", platform, runs);
    std::printf("process start to chooser painted: median %.0f ms (min %.0f, max %.0f)\n",
                times[times.size() / 2], times.front(), times.back());
    // Kilobytes divided by 1024 give MB. For example, 153600 becomes 150.0.
    std::printf("peak memory, full project and four windows: median %.1f MB (max %.1f)\n",
                double(peaks[peaks.size() / 2]) / 1024.0, double(peaks.back()) / 1024.0);
    return 0;
}
