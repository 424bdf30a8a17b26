#include "panelcommands.h"

#include "checkcommand.h"
#include "cli.h"
#include "differencesend.h"
#include "linktrace.h"
#include "model.h"
#include "paneltable.h"
#include "projectfile.h"
#include "propagation.h"
#include "sendscope.h"
#include "seriallink.h"
#include "session.h"
#include "transferengine.h"
#include "transferreport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#ifdef Q_OS_WIN
#include <QMutex>
#include <io.h>
#include <qt_windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using namespace TransferModes;

int ExitStatusOf(TransferOutcome outcome) {
    switch (outcome) {
    case TransferOutcome::Done:
        return kExitOk;
    case TransferOutcome::PortFailure:
        return kExitPortFailure;
    case TransferOutcome::NoAnswer:
        return kExitNoAnswer;
    case TransferOutcome::WrongAnswer:
        return kExitWrongAnswer;
    case TransferOutcome::Interrupted:
        return kExitInterrupted;
    }
    return kExitNoAnswer;
}

// What --what names: a mode of the global settings, or a table whose modes come from its
// PanelTable (every item, or the --items).
struct ModeChoice {
    int mode = 0;
    std::optional<TableId> table;
};

const std::map<QString, ModeChoice>& SendChoices() {
    static const std::map<QString, ModeChoice> choices{
        {QStringLiteral("all"), {SendAll, {}}},
        {QStringLiteral("clock"), {SendClock, {}}},
        {QStringLiteral("limits"), {SendLimits, {}}},
        {QStringLiteral("staff"), {SendStaffSettings, {}}},
        {QStringLiteral("passwords"), {SendPasswords, {}}},
        {QStringLiteral("addresses"), {0, TableId::Tabela}},
        {QStringLiteral("zones"), {0, TableId::Strefy}},
        {QStringLiteral("devices"), {0, TableId::MUW}},
        {QStringLiteral("subpanels"), {0, TableId::CP}},
    };
    return choices;
}

const std::map<QString, ModeChoice>& ReadChoices() {
    static const std::map<QString, ModeChoice> choices{
        {QStringLiteral("all"), {GetAll, {}}},
        {QStringLiteral("clock"), {GetClock, {}}},
        {QStringLiteral("limits"), {GetLimits, {}}},
        {QStringLiteral("staff"), {GetStaffSettings, {}}},
        {QStringLiteral("addresses"), {0, TableId::Tabela}},
        {QStringLiteral("zones"), {0, TableId::Strefy}},
        {QStringLiteral("devices"), {0, TableId::MUW}},
        {QStringLiteral("subpanels"), {0, TableId::CP}},
    };
    return choices;
}

struct Arguments {
    QString project;
    QString what = QStringLiteral("all");
    std::optional<QString> items; // set when --items was given, even as an empty list
    QString out;
    LinkArguments link;
    int from = 0;       // --from: the item a send begins at, 1-based; 0 when not given
    bool force = false; // send despite errors of the plan's check
};

// Parses the command line of send or read; returns 0 or the usage error's exit status.
int ParseArguments(const char* command, const QStringList& args, bool read, Arguments* a) {
    std::vector<OptionSyntax> options = LinkOptions();
    options.push_back({"--what", "wartości"});
    options.push_back({"--items", "listy numerów"});
    if (read) {
        // By default the read goes back into the project file itself.
        options.push_back({"--out", "pliku", FileUse::Update});
    } else {
        options.push_back({"--from", "numeru pozycji od 1"});
        options.push_back({"--force"});
    }
    Parsed parsed;
    if (const int status = ParseCommandLine(
            {command, {FileUse::Input}, "podaj plik projektu", options}, args, &parsed)) {
        return status;
    }
    a->project = parsed.positional[0];
    a->what = parsed.Value(QStringLiteral("--what")).value_or(a->what);
    a->items = parsed.Value(QStringLiteral("--items"));
    a->out = parsed.Value(QStringLiteral("--out")).value_or(QString());
    a->force = parsed.Has(QStringLiteral("--force"));
    if (const auto from = parsed.Value(QStringLiteral("--from"))) {
        bool ok = false;
        a->from = from->toInt(&ok);
        if (!ok || a->from < 1) {
            return UsageError(QString::fromUtf8(command) +
                              QStringLiteral(": --from wymaga numeru pozycji od 1"));
        }
    }
    return LinkOf(QString::fromUtf8(command), parsed, &a->link);
}

// Item numbers of --items, ascending and without repeats; empty on an error. A list
// without a number is an error: it must not stand for the whole table.
std::set<int> ParseItems(const QString& list, TableId table, QString* error) {
    std::set<int> numbers;
    if (list.trimmed().isEmpty()) {
        *error = QStringLiteral("--items: pusta lista numerów");
        return {};
    }
    const int first = Describe(table).firstKey;
    const int last = first + Describe(table).rows - 1;
    for (const QString& part : list.split(QChar(','))) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n < first || n > last) {
            *error = QStringLiteral("--items: \"%1\" nie jest numerem od %2 do %3")
                         .arg(part)
                         .arg(first)
                         .arg(last);
            return {};
        }
        numbers.insert(n);
    }
    return numbers;
}

bool StandardErrorIsTerminal() {
#ifdef Q_OS_WIN
    return ::_isatty(::_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) != 0;
#endif
}

// The engine's progress on standard error: a bar on a terminal, a line per caption
// otherwise.
class ProgressDisplay : public TransferDisplay {
  public:
    // With the link trace on, the captions come a line each, between the trace's lines.
    explicit ProgressDisplay(bool bar) : terminal_(bar && StandardErrorIsTerminal()) {}
    ~ProgressDisplay() override { EndLine(); }
    // Ends the bar's line, so that a message printed next starts on a line of its own.
    void EndLine() {
        if (terminal_ && drawn_) {
            PrintErr(QStringLiteral("\n"));
            drawn_ = false;
        }
    }
    void SetJobGaugeMaximum(int jobs) override { jobs_ = jobs; }
    void ShowJobGauge(int done) override {
        done_ = done;
        Draw();
    }
    void ShowCaption(const QString& caption) override {
        caption_ = caption;
        if (terminal_) {
            Draw();
        } else {
            PrintErr(caption + QChar('\n'));
        }
    }

  private:
    void Draw() {
        if (!terminal_) {
            return;
        }
        constexpr int kWidth = 30;
        const int filled = jobs_ > 0 ? done_ * kWidth / jobs_ : 0;
        PrintErr(QStringLiteral("\r[%1%2] %3/%4 %5\x1b[K")
                     .arg(QString(filled, QChar('#')), QString(kWidth - filled, QChar('.')))
                     .arg(done_)
                     .arg(jobs_)
                     .arg(caption_));
        drawn_ = true;
    }

    bool terminal_;
    bool drawn_ = false;
    int jobs_ = 0;
    int done_ = 0;
    QString caption_;
};

// Ctrl+C (and on Linux a termination signal) while it lives: the engine is told from the
// event loop, as the "Anuluj" button would tell it.
class InterruptWatch {
  public:
    explicit InterruptWatch(TransferEngine* engine);
    ~InterruptWatch();

  private:
#ifdef Q_OS_WIN
    // Windows calls the handler on a thread of its own.
    static BOOL WINAPI OnControl(DWORD type);
    static QMutex mutex_;
    static TransferEngine* engine_;
#else
    static void OnSignal(int);
    static int pipe_[2];
    std::unique_ptr<QSocketNotifier> notifier_;
#endif
};

#ifdef Q_OS_WIN
QMutex InterruptWatch::mutex_;
TransferEngine* InterruptWatch::engine_ = nullptr;

InterruptWatch::InterruptWatch(TransferEngine* engine) {
    {
        const QMutexLocker lock(&mutex_);
        engine_ = engine;
    }
    ::SetConsoleCtrlHandler(&InterruptWatch::OnControl, TRUE);
}

InterruptWatch::~InterruptWatch() {
    ::SetConsoleCtrlHandler(&InterruptWatch::OnControl, FALSE);
    const QMutexLocker lock(&mutex_);
    engine_ = nullptr;
}

BOOL WINAPI InterruptWatch::OnControl(DWORD type) {
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    const QMutexLocker lock(&mutex_);
    if (TransferEngine* engine = engine_) {
        QMetaObject::invokeMethod(
            engine, [engine] { engine->SpeedButton1Click(); }, Qt::QueuedConnection);
    }
    return TRUE;
}
#else
int InterruptWatch::pipe_[2] = {-1, -1};

InterruptWatch::InterruptWatch(TransferEngine* engine) {
    if (::pipe(pipe_) != 0) {
        return;
    }
    ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, engine, [engine] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(pipe_[0], &byte, 1);
        engine->SpeedButton1Click();
    });
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

InterruptWatch::~InterruptWatch() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    notifier_.reset();
    if (pipe_[0] >= 0) {
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
    pipe_[0] = pipe_[1] = -1;
}

void InterruptWatch::OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipe_[1], &byte, 1);
}
#endif

// The program's dialogs and transfer window, for a terminal: errors go to standard
// error, questions are answered yes, Ctrl+C interrupts the run.
class CliUi : public SessionUi {
  public:
    explicit CliUi(Session& session) : session_(session) { session.ui = this; }
    void ShowErrorDialog() override {
        if (display_) {
            display_->EndLine();
        }
        // The program's message, then what the dialog shows below it: what became of the
        // data and, for a port, what fixes a refused one. The port and the system's reason
        // are left to the command's own line, which names the device once. A send cut
        // short has no message of its own, only what became of the data.
        QStringList lines;
        if (const QString message = ErrorMessage(session_.ErrorKind); !message.isEmpty()) {
            lines << message;
        }
        for (const QString& line : session_.ErrorDetail.split(QLatin1Char('\n'))) {
            if (!line.isEmpty() && !line.startsWith(QLatin1String("Port: ")) &&
                !line.startsWith(QLatin1String("Przyczyna: "))) {
                lines << line;
            }
        }
        if (!lines.isEmpty()) {
            PrintErr(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        }
    }
    bool ConfirmTransfer() override { return true; }
    void RunTransfer() override {
        QElapsedTimer clock;
        clock.start();
        SerialLink port;
        ProgressDisplay display(!trace);
        display_ = &display;
        TransferEngine engine(session_, port, &display);
        QEventLoop loop;
        QObject::connect(&engine, &TransferEngine::Finished, &loop, &QEventLoop::quit);
        {
            const InterruptWatch interrupt(&engine);
            engine.FormCreate();
            if (!engine.Closed()) {
                loop.exec();
            }
        }
        outcome = engine.Outcome();
        run.items = int(engine.Jobs().size());
        run.elapsedMs = clock.elapsed();
        display_ = nullptr;
        // The link's text names the device it tried, with the system's reason.
        if (outcome == TransferOutcome::PortFailure && !port.ErrorText().isEmpty()) {
            PrintErr(QStringLiteral("kvn80-cli: %1\n").arg(port.ErrorText()));
        }
    }
    TransferOutcome outcome = TransferOutcome::Done;
    TransferRun run;
    bool trace = false;

  private:
    Session& session_;
    ProgressDisplay* display_ = nullptr;
};

// An argument as a POSIX shell reads it back: as it is when it holds only safe characters,
// else in single quotes.
QString ShellQuoted(const QString& arg) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_./:=@%+,-]+$"));
    if (safe.match(arg).hasMatch()) {
        return arg;
    }
    QString quoted = arg;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The command line that sends the rest: this one as it was given, with --from.
QString SendRestCommand(const QString& command, const QStringList& args, int from) {
    QStringList words{QCoreApplication::arguments().value(0, QStringLiteral("kvn80-cli")), command};
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--from")) {
            ++i; // and its number
            continue;
        }
        words << args[i];
    }
    words << QStringLiteral("--from") << QString::number(from);
    for (QString& word : words) {
        word = ShellQuoted(word);
    }
    return words.join(QLatin1Char(' '));
}

// Loads the project, runs the transfer as a command of the program does and reports how
// it ended. Returns 0 when every job was confirmed.
int RunPanelCommand(const char* name, const QStringList& args, bool read, Arguments* a,
                    Session& session, int* mode) {
    if (const int status = ParseArguments(name, args, read, a)) {
        return status;
    }
    const QString command = QString::fromUtf8(name);
    const auto& choices = read ? ReadChoices() : SendChoices();
    const auto choice = choices.find(a->what);
    if (choice == choices.end()) {
        QStringList names;
        for (const auto& [name, c] : choices) {
            names << name;
        }
        if (!read) {
            names << QStringLiteral("changed (z --since)");
        }
        return UsageError(command + QStringLiteral(": --what przyjmuje: ") +
                          names.join(QStringLiteral(", ")));
    }
    std::set<int> items;
    if (a->items) {
        if (!choice->second.table) {
            return UsageError(
                command +
                QStringLiteral(": --items tylko z addresses, zones, devices lub subpanels"));
        }
        QString error;
        items = ParseItems(*a->items, *choice->second.table, &error);
        if (items.empty()) {
            return UsageError(command + QStringLiteral(": ") + error);
        }
    }
    // --from goes on with a send that stopped short: only where the job list is the same
    // at every run, and within it.
    if (a->from > 0) {
        const int sendMode = choice->second.table ? PanelTableOf(*choice->second.table).sendAllMode
                                                  : choice->second.mode;
        if (read || !items.empty() || !CanSendRest(sendMode)) {
            return UsageError(command + QStringLiteral(": --from tylko przy wysyłaniu all, "
                                                       "addresses, zones, devices lub subpanels "
                                                       "(bez --items)"));
        }
        const int jobs = TransferEngine::JobCount(session, sendMode);
        if (a->from > jobs) {
            return UsageError(command + QStringLiteral(": --from: pozycja %1 poza zakresem 1 do %2")
                                            .arg(a->from)
                                            .arg(jobs));
        }
    }
    // A read writes its file only after the whole run: a target that would be refused
    // then is refused before the panel is asked anything.
    if (read && !a->out.isEmpty()) {
        if (const auto refusal = OutputRefusal(a->out)) {
            PrintErr(QStringLiteral("kvn80-cli: %1: %2\n").arg(a->out, *refusal));
            return kExitIo;
        }
    }

    session.project.ProjectFileName = a->project;
    session.ui = nullptr; // the load's failures are told below, in the terms of a terminal
    KeepJournal(session);
    const LoadResult loaded = LoadProject(session);
    if (loaded.status != LoadStatus::Loaded) {
        return ReportLoadFailure(a->project, loaded);
    }

    // The chosen items as the table window's selection, in number order.
    std::optional<KeySelection> selection;
    *mode = choice->second.mode;
    if (choice->second.table) {
        const TableId table = *choice->second.table;
        const PanelTable& panel = PanelTableOf(table);
        *mode = read ? panel.getAllMode : panel.sendAllMode;
        if (!items.empty()) {
            *mode = read ? panel.getSelectedMode : panel.sendSelectedMode;
            selection.emplace(session, table, std::vector<int>(items.begin(), items.end()));
        }
    }
    if (!read) {
        const std::vector<int> keys(items.begin(), items.end());
        if (const int status =
                RefuseSendWithFindings(session.project, SendScopeOf(*mode, keys), a->force)) {
            return status;
        }
    }
    session.TransferFirstJob = std::max(0, a->from - 1);
    TransferRun run;
    const int status = RunLoadedTransfer(session, *mode, a->link, &run);
    const TransferReach& reach = session.LastReach;
    if (!read && status != kExitOk && CanSendRest(*mode) && reach.confirmed > 0 &&
        reach.confirmed < reach.jobs) {
        PrintErr(QStringLiteral("Pozostałe pozycje, od %1 do %2, wyśle:\n  %3\n")
                     .arg(reach.confirmed + 1)
                     .arg(reach.jobs)
                     .arg(SendRestCommand(command, args, reach.confirmed + 1)));
    }
    // The program's status line after a transfer that ended well.
    if (status == kExitOk) {
        PrintErr(TransferReport(*mode, run.items, run.elapsedMs, PasswordsFrom::CommandLine,
                                session.TransferFirstJob + 1) +
                 QChar('\n'));
    }
    return status;
}

} // namespace

std::vector<OptionSyntax> LinkOptions() {
    return {{"--port", "nazwy portu"}, {"--attempts", "liczby od 1 do 100"}, {"--trace"}};
}

int LinkOf(const QString& command, const Parsed& parsed, LinkArguments* link) {
    link->port = parsed.Value(QStringLiteral("--port")).value_or(QString());
    link->trace = parsed.Has(QStringLiteral("--trace"));
    if (link->port.isEmpty()) {
        return UsageError(command + QStringLiteral(": podaj port (--port)"));
    }
    if (const auto attempts = parsed.Value(QStringLiteral("--attempts"))) {
        bool ok = false;
        link->attempts = attempts->toInt(&ok);
        if (!ok || link->attempts < 1 || link->attempts > 100) {
            return UsageError(command + QStringLiteral(": --attempts wymaga liczby od 1 do 100"));
        }
    }
    return kExitOk;
}

int RunLoadedTransfer(Session& session, int mode, const LinkArguments& link, TransferRun* run) {
    CliUi ui(session);
    const auto uiGone = qScopeGuard([&] { session.ui = nullptr; });

    // The link's trace goes to standard error, for as long as this command runs.
    QFile traceOut;
    if (link.trace && traceOut.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        EnableLinkTrace(&traceOut);
        ui.trace = true;
    }
    const auto traceOff = qScopeGuard([&] {
        if (ui.trace) {
            EnableLinkTrace(nullptr);
        }
    });

    session.options.Port = link.port;
    session.options.IloscProb = link.attempts;
    session.options.PytajPrze = 0; // Ctrl+C interrupts at once

    session.TransferMode = mode;
    RefreshAfterTransfer(session);
    session.TransferMode = 0;
    session.TransferFirstJob = 0;
    PropagateZoneInfo(session.project);
    if (ui.outcome == TransferOutcome::Interrupted) {
        PrintErr(QStringLiteral("kvn80-cli: przerwano\n"));
    }
    if (run) {
        *run = ui.run;
    }
    return ExitStatusOf(ui.outcome);
}

int CommandSend(const QStringList& args) {
    Arguments a;
    Session session;
    int mode = 0;
    return RunPanelCommand("send", args, false, &a, session, &mode);
}

int CommandRead(const QStringList& args) {
    Arguments a;
    Session session;
    int mode = 0;
    const int status = RunPanelCommand("read", args, true, &a, session, &mode);
    if (status != kExitOk) {
        return status;
    }
    if (mode == GetClock) {
        const QDateTime clock = session.project.globals.panelClock.Now();
        PrintOut(QStringLiteral("Data centrali: %1  Czas cent.: %2\n")
                     .arg(clock.date().toString(QStringLiteral("dd.MM.yyyy")),
                          clock.time().toString(QStringLiteral("HH:mm:ss"))));
        return kExitOk;
    }
    session.project.SetProjectChanged(true);
    session.project.ProjectFileName = a.out.isEmpty() ? a.project : a.out;
    const SaveResult saved = SaveSessionProject(session);
    if (!saved.ok) {
        PrintErr(QStringLiteral("kvn80-cli: %1: %2\n")
                     .arg(session.project.ProjectFileName, saved.error));
        return kExitIo;
    }
    return kExitOk;
}
