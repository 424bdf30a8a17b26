// kvn80: the configurator's desktop program.

#include "application.h"
#include "tfmain.h"

int main(int argc, char** argv) {
    Kvn80Application app(argc, argv);
    InstallPolish(app);

    TFMain mainWindow;
    mainWindow.CreateTableWindows();
    if (!mainWindow.FirstShow()) {
        return 0; // the password or the project choice was refused
    }
    return app.exec();
}
