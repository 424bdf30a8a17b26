#include "panelcommands.h"

#include "cli.h"
#include "model.h"
#include "projectfile.h"
#include "propagation.h"
#include "seriallink.h"
#include "session.h"
#include "transferengine.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace TransferModes;

constexpr int kExitInterrupted = 130;

struct ModeChoice {
    int all;      // mode for every item
    int selected; // mode for --items, 0 when the choice has no items
    TableId table;
};

const std::map<QString, ModeChoice>& SendChoices() {
    static const std::map<QString, ModeChoice> choices{
        {QStringLiteral("all"), {SendAll, 0, TableId::Tabela}},
        {QStringLiteral("clock"), {SendClock, 0, TableId::Tabela}},
        {QStringLiteral("limits"), {SendLimits, 0, TableId::Tabela}},
        {QStringLiteral("staff"), {SendStaffSettings, 0, TableId::Tabela}},
        {QStringLiteral("passwords"), {SendPasswords, 0, TableId::Tabela}},
        {QStringLiteral("addresses"), {SendAllAddresses, SendSelectedAddresses, TableId::Tabela}},
        {QStringLiteral("zones"), {SendAllZones, SendSelectedZones, TableId::Strefy}},
        {QStringLiteral("devices"), {SendAllDevices, SendSelectedDevices, TableId::MUW}},
        {QStringLiteral("subpanels"), {SendAllSubPanels, SendSelectedSubPanels, TableId::CP}},
    };
    return choices;
}

const std::map<QString, ModeChoice>& ReadChoices() {
    static const std::map<QString, ModeChoice> choices{
        {QStringLiteral("all"), {GetAll, 0, TableId::Tabela}},
        {QStringLiteral("clock"), {GetClock, 0, TableId::Tabela}},
        {QStringLiteral("limits"), {GetLimits, 0, TableId::Tabela}},
        {QStringLiteral("staff"), {GetStaffSettings, 0, TableId::Tabela}},
        {QStringLiteral("addresses"), {GetAllAddresses, GetSelectedAddresses, TableId::Tabela}},
        {QStringLiteral("zones"), {GetAllZones, GetSelectedZones, TableId::Strefy}},
        {QStringLiteral("devices"), {GetAllDevices, GetSelectedDevices, TableId::MUW}},
        {QStringLiteral("subpanels"), {GetAllSubPanels, GetSelectedSubPanels, TableId::CP}},
    };
    return choices;
}

struct Arguments {
    QString project;
    QString port;
    QString what = QStringLiteral("all");
    std::optional<QString> items; // set when --items was given, even as an empty list
    QString out;
    int attempts = 3;
};

// Parses the shared options; returns 0 or the usage error's exit status.
int ParseArguments(const QString& command, const QStringList& args, bool allowOut, Arguments* a) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        auto value = [&](QString* target) {
            if (i + 1 >= args.size()) {
                return false;
            }
            *target = args[++i];
            return true;
        };
        QString text;
        if (arg == QLatin1String("--port")) {
            if (!value(&a->port)) {
                return UsageError(command + QStringLiteral(": --port wymaga nazwy portu"));
            }
        } else if (arg == QLatin1String("--what")) {
            if (!value(&a->what)) {
                return UsageError(command + QStringLiteral(": --what wymaga wartości"));
            }
        } else if (arg == QLatin1String("--items")) {
            if (!value(&text)) {
                return UsageError(command + QStringLiteral(": --items wymaga listy numerów"));
            }
            a->items = text;
        } else if (arg == QLatin1String("--attempts")) {
            bool ok = false;
            if (value(&text)) {
                a->attempts = text.toInt(&ok);
            }
            if (!ok || a->attempts < 1 || a->attempts > 100) {
                return UsageError(command +
                                  QStringLiteral(": --attempts wymaga liczby od 1 do 100"));
            }
        } else if (allowOut && arg == QLatin1String("--out")) {
            if (!value(&a->out)) {
                return UsageError(command + QStringLiteral(": --out wymaga pliku"));
            }
        } else if (arg.startsWith(QLatin1String("--")) || !a->project.isEmpty()) {
            return UsageError(command + QStringLiteral(": nieznany argument %1").arg(arg));
        } else {
            a->project = arg;
        }
    }
    if (a->project.isEmpty()) {
        return UsageError(command + QStringLiteral(": podaj plik projektu"));
    }
    if (a->port.isEmpty()) {
        return UsageError(command + QStringLiteral(": podaj port (--port)"));
    }
    return kExitOk;
}

// Item numbers of --items, ascending and without repeats; empty on an error. A list
// without a number is an error: it must not stand for the whole table.
std::set<int> ParseItems(const QString& list, TableId table, QString* error) {
    std::set<int> numbers;
    if (list.trimmed().isEmpty()) {
        *error = QStringLiteral("--items: pusta lista numerów");
        return {};
    }
    const int first = FirstKeyOf(table);
    const int last = first + RowCountOf(table) - 1;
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

// The engine's progress on standard error: a bar on a terminal, a line per caption
// otherwise.
class ProgressDisplay : public TransferDisplay {
  public:
    ProgressDisplay() : terminal_(::isatty(STDERR_FILENO) != 0) {}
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

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// The program's dialogs and transfer window, for a terminal: errors go to standard
// error, questions are answered yes, Ctrl+C interrupts the run.
class CliUi : public SessionUi {
  public:
    explicit CliUi(Session& session) : session_(session) { session.ui = this; }
    void ShowErrorDialog() override {
        if (display_) {
            display_->EndLine();
        }
        PrintErr(ErrorMessage(session_.ErrorKind) + QChar('\n'));
    }
    bool ConfirmTransfer() override { return true; }
    void RunTransfer() override {
        SerialLink port;
        ProgressDisplay display;
        display_ = &display;
        TransferEngine engine(session_, port, &display);
        QEventLoop loop;
        QObject::connect(&engine, &TransferEngine::Finished, &loop, &QEventLoop::quit);
        std::unique_ptr<QSocketNotifier> interrupt;
        if (::pipe(signalPipe) == 0) {
            ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
            interrupt = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
            QObject::connect(interrupt.get(), &QSocketNotifier::activated, &engine, [&] {
                char byte;
                [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
                engine.SpeedButton1Click();
            });
            std::signal(SIGINT, OnSignal);
            std::signal(SIGTERM, OnSignal);
        }
        engine.FormCreate();
        if (!engine.Closed()) {
            loop.exec();
        }
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        interrupt.reset();
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        interrupted = engine.cancelled;
        display_ = nullptr;
        // The link's text names the device it tried, with the system's reason.
        if (session_.ErrorKind == 1 && !port.ErrorText().isEmpty()) {
            PrintErr(QStringLiteral("kvn80-cli: %1\n").arg(port.ErrorText()));
        }
    }
    bool interrupted = false;

  private:
    Session& session_;
    ProgressDisplay* display_ = nullptr;
};

// Loads the project, runs the transfer as a command of the program does and reports how
// it ended. Returns 0 when every job was confirmed.
int RunPanelCommand(const QString& command, const QStringList& args, bool read, Arguments* a,
                    Session& session, CliUi& ui, int* mode) {
    if (const int status = ParseArguments(command, args, read, a)) {
        return status;
    }
    const auto& choices = read ? ReadChoices() : SendChoices();
    const auto choice = choices.find(a->what);
    if (choice == choices.end()) {
        QStringList names;
        for (const auto& [name, c] : choices) {
            names << name;
        }
        return UsageError(command + QStringLiteral(": --what przyjmuje: ") +
                          names.join(QStringLiteral(", ")));
    }
    std::set<int> items;
    if (a->items) {
        if (choice->second.selected == 0) {
            return UsageError(
                command +
                QStringLiteral(": --items tylko z addresses, zones, devices lub subpanels"));
        }
        QString error;
        items = ParseItems(*a->items, choice->second.table, &error);
        if (items.empty()) {
            return UsageError(command + QStringLiteral(": ") + error);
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
    const LoadResult loaded = LoadProject(session);
    session.ui = &ui;
    if (loaded.status != LoadStatus::Loaded) {
        return ReportLoadFailure(a->project, loaded);
    }

    session.options.Port = a->port;
    session.options.IloscProb = a->attempts;
    session.options.PytajPrze = 0; // Ctrl+C interrupts at once

    // A table view that reports the chosen items as its selection, in number order.
    struct ItemsView : TableView {
        using TableView::TableView;
        int SelectedRowCount() const override { return count; }
        int count = 0;
    } view(session.project, choice->second.table);
    *mode = choice->second.all;
    if (!items.empty()) {
        *mode = choice->second.selected;
        const TableId table = choice->second.table;
        TableStore& store = session.project.Table(table);
        store.SetFiltered(false);
        store.SetIndex(KeyIndexName(table));
        int slot = SelectionSectionStart(table);
        for (int number : items) {
            session.SelectionList[size_t(slot++)] = number - FirstKeyOf(table) + 1;
        }
        view.count = int(items.size());
        session.project.SetView(table, &view);
    }

    session.TransferMode = *mode;
    RefreshAfterTransfer(session);
    session.TransferMode = 0;
    PropagateZoneInfo(session.project);
    session.project.SetView(choice->second.table, nullptr);
    if (ui.interrupted) {
        PrintErr(QStringLiteral("kvn80-cli: przerwano\n"));
        return kExitInterrupted;
    }
    return session.ErrorKind; // 0, or the kind of the failure: 1, 2 or 3
}

} // namespace

int CommandSend(const QStringList& args) {
    Arguments a;
    Session session;
    CliUi ui(session);
    int mode = 0;
    return RunPanelCommand(QStringLiteral("send"), args, false, &a, session, ui, &mode);
}

int CommandRead(const QStringList& args) {
    Arguments a;
    Session session;
    CliUi ui(session);
    int mode = 0;
    const int status = RunPanelCommand(QStringLiteral("read"), args, true, &a, session, ui, &mode);
    if (status != kExitOk) {
        return status;
    }
    if (mode == GetClock) {
        const GlobalSettings& g = session.project.globals;
        PrintOut(QStringLiteral("Data centrali: %1  Czas cent.: %2\n")
                     .arg(g.panelDate.toString(QStringLiteral("dd.MM.yyyy")),
                          g.panelTime.toString(QStringLiteral("HH:mm:ss"))));
        return kExitOk;
    }
    session.project.ProjectChanged = true;
    session.project.ProjectFileName = a.out.isEmpty() ? a.project : a.out;
    const SaveResult saved = SaveProject(session.project);
    if (!saved.ok) {
        PrintErr(QStringLiteral("kvn80-cli: %1: %2\n")
                     .arg(session.project.ProjectFileName, saved.error));
        return kExitIo;
    }
    return kExitOk;
}
