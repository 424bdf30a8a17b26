#include "application.h"

#include "linktrace.h"
#include "projectfile.h"
#include "translations.h"

#include <QLocale>
#include <QMessageBox>

#include <cstdio>
#include <exception>

Kvn80Application::Kvn80Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("KVN80"));
    setApplicationVersion(QStringLiteral("4"));
    setDesktopFileName(QStringLiteral("kvn80"));
}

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

std::optional<int> HandleArguments(const QStringList& args) {
    constexpr int kExitUsage = 64;
    constexpr int kExitIo = 74;
    static const char usage[] =
        "Użycie: kvn80 [--trace PLIK]\n"
        "  --trace PLIK  dopisuje do PLIK przebieg komunikacji z centralą (ramki, powtórzenia,\n"
        "                wynik każdego przesyłania; hasła poziomów zakryte)\n";
    if (args.isEmpty()) {
        return std::nullopt;
    }
    if (args.size() == 1 &&
        (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("--trace")) {
        // Something that is no file (a fifo, a device, a folder) is refused, and the program
        // starts without a trace rather than wait on it.
        if (const auto refusal = OutputRefusal(args[1])) {
            std::fprintf(stderr, "kvn80: %s: %s; program działa bez zapisu przebiegu\n",
                         qPrintable(args[1]), qPrintable(*refusal));
            return std::nullopt;
        }
        if (const auto error = EnableLinkTrace(args[1])) {
            std::fprintf(stderr, "kvn80: %s: %s\n", qPrintable(args[1]), qPrintable(*error));
            return kExitIo;
        }
        return std::nullopt;
    }
    std::fputs(usage, stderr);
    return kExitUsage;
}
