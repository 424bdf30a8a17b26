// kvn80: the configurator's desktop program.

#include "application.h"
#include "tfmain.h"

#include <QIcon>

int main(int argc, char** argv) {
    Kvn80Application app(argc, argv);
    InstallPolish(app);
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/kvn80-64.png"));
    icon.addFile(QStringLiteral(":/icons/kvn80-128.png"));
    QApplication::setWindowIcon(icon);

    TFMain mainWindow;
    mainWindow.CreateTableWindows();
    if (!mainWindow.FirstShow()) {
        return 0; // the password or the project choice was refused
    }
    return app.exec();
}
