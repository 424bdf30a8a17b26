// kvn80: the configurator's desktop program.
//
//   kvn80 [--trace FILE] [PROJECT.prc]
//
// FILE receives the trace of the serial link; PROJECT.prc is opened at start-up in place
// of the chooser (which still comes when the file cannot be loaded).

#include "application.h"
#include "tfmain.h"

#include <QIcon>

int main(int argc, char** argv) {
    Kvn80Application app(argc, argv);
    // Qt has taken its own options (-platform, ...) out of the list.
    QString projectFile;
    if (const auto status = HandleArguments(QCoreApplication::arguments().mid(1), &projectFile)) {
        return *status;
    }

    InstallPolish(app);
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/kvn80-64.png"));
    icon.addFile(QStringLiteral(":/icons/kvn80-128.png"));
    QApplication::setWindowIcon(icon);

    TFMain mainWindow;
    mainWindow.CreateTableWindows();
    if (!mainWindow.FirstShow(projectFile)) {
        return 0; // the password or the project choice was refused
    }
    return app.exec();
}
