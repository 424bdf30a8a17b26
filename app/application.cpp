#include "application.h"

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
