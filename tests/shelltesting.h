#pragma once

// A main window for GUI tests: the real TFMain with its four table windows, its files in
// a temporary folder, shown without the start-up dialogs.

#include "tfmain.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct MainWindowRig {
    QTemporaryDir dir;
    std::unique_ptr<TFMain> window;
    bool active = false;

    MainWindowRig() {
        window = std::make_unique<TFMain>(Paths());
        window->CreateTableWindows();
        window->RefreshSettingsControls();
        window->show();
        // Focus changes (and a picker taking what was typed) need an active window.
        window->activateWindow();
        active = QTest::qWaitForWindowActive(window.get());
    }
    AppPaths Paths() const {
        return {dir.filePath(QStringLiteral("Tervio.ini")),
                dir.filePath(QStringLiteral("Tervio.pwd")),
                dir.filePath(QStringLiteral("projekty"))};
    }
    Session& session() { return window->session(); }
    Project& project() { return window->session().project; }
};
