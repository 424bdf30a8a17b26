/*
 * Sets up the program's application object and reads its own command line. Every event passes
 * through notify. An exception that escapes a handler there is printed to standard error and shown
 * in a modal box when none is already up. The event is then reported as unhandled and the loop
 * goes on. HandleArguments runs before any window is built: it either returns an exit status at
 * once, or leaves the trace enabled and hands over the project's absolute path for the start-up to
 * open.
 */
#include "application.h"

#include "linktrace.h"
#include "projectfile.h"
#include "translations.h"

#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>

#include <cstdio>
#include <exception>

// The name set here is also the title ShowException gives its error box through applicationName().
Kvn80Application::Kvn80Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("KVN80"));
    setApplicationVersion(QStringLiteral("4"));
    setDesktopFileName(QStringLiteral("kvn80"));
}

// A caught exception is not rethrown: returning false tells Qt the event went unhandled, and the
// event loop keeps running.
bool Kvn80Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Nieznany błąd."));
    }
    return false;
}

void Kvn80Application::ShowException(const QString& message) {
    std::fprintf(stderr, "kvn80: %s\n", message.toLocal8Bit().constData());
    // QMessageBox::critical runs its own event loop, so more events, and more exceptions, can
    // reach notify while the box is up; those are only printed.
    if (showing_) {
        return; // one box at a time; a failing repaint behind it must not stack boxes
    }
    showing_ = true;
    QMessageBox::critical(activeWindow(), applicationName(), message);
    showing_ = false;
}

void InstallPolish(QApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    InstallPolishTranslations(app);
}

std::optional<int> HandleArguments(const QStringList& args, QString* projectFile) {
    constexpr int kExitUsage = 64;
    constexpr int kExitIo = 74;
    static const char usage[] =
        "Użycie: kvn80 [--trace PLIK] [PROJEKT.prc]\n"
        "  PROJEKT.prc   otwiera ten projekt zamiast okna wyboru projektu (po sprawdzeniu\n"
        "                hasła startowego, gdy jest włączone); pliku, którego nie da się\n"
        "                wczytać, program nie otwiera: zgłasza błąd i pokazuje okno wyboru\n"
        "  --trace PLIK  dopisuje do PLIK przebieg komunikacji z centralą (ramki, powtórzenia,\n"
        "                wynik każdego przesyłania; hasła poziomów zakryte)\n";
    // The help switch counts only as the sole argument; "-h x.prc" falls through to the usage
    // error.
    if (args.size() == 1 &&
        (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    std::optional<QString> trace;
    QString project;
    // Each option is taken at most once. A second --trace, a --trace with nothing after it, a
    // second project or any other word starting with "-" ends with status 64. For example,
    // "--trace a.log x.prc" sets both, while "x.prc y.prc" fails on y.prc.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--trace") && !trace && i + 1 < args.size()) {
            trace = args[++i];
        } else if (arg == QLatin1String("--") && project.isEmpty() && i + 2 == args.size() &&
                   !args[i + 1].isEmpty()) {
            // The double dash counts only as the last but one argument, before a non-empty name,
            // and only while no project is set; "-- -x.prc" gives the project "-x.prc".
            project = args[++i]; // a file whose name begins with "-"
        } else if (!arg.isEmpty() && !arg.startsWith(QLatin1Char('-')) && project.isEmpty()) {
            project = arg;
        } else {
            std::fputs(usage, stderr);
            return kExitUsage;
        }
    }
    if (trace) {
        // Something that is no file (a fifo, a device, a folder) is refused, and the program
        // starts without a trace rather than wait on it.
        if (const auto refusal = OutputRefusal(*trace)) {
            // A refusal is only a warning: the function goes on to the project path with no trace.
            std::fprintf(stderr, "kvn80: %s: %s; program działa bez zapisu przebiegu\n",
                         qPrintable(*trace), qPrintable(*refusal));
        } else if (const auto error = EnableLinkTrace(*trace)) {
            // A failure reported by EnableLinkTrace itself ends the program with status 74 before
            // any window opens.
            std::fprintf(stderr, "kvn80: %s: %s\n", qPrintable(*trace), qPrintable(*error));
            return kExitIo;
        }
    }
    // An empty project stays empty instead of being resolved against the current folder, so the
    // caller can tell "none" from a file.
    if (projectFile) {
        // The full name, as the open dialog gives it: the project keeps it for "Zapisz".
        *projectFile = project.isEmpty() ? QString() : QFileInfo(project).absoluteFilePath();
    }
    return std::nullopt;
}
