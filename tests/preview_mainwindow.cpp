// The main window as a first start shows it, for screenshots:
// preview_mainwindow PROJECT.prc --shots DIR
//
//   Xvfb :7 -screen 0 1920x1080x24 -noreset &
//   DISPLAY=:7 QT_QPA_PLATFORM=xcb build/tests/preview_mainwindow project.prc --shots docs
//
// With no settings file (a folder of its own) the window takes the screen and tiles the
// table windows. Saves DIR/pierwszy-start.png (the screen), then the screen with each menu
// dropped down: DIR/menu-plik.png, menu-edycja.png, menu-centrala.png,
// menu-okno.png, menu-pomoc.png; then "Okno > Sterowania" as DIR/sterowania.png.

#include "causeeffectwindow.h"
#include "tfmain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int shotsAt = int(args.indexOf(QStringLiteral("--shots")));
    if (args.size() < 2 || shotsAt < 0 || shotsAt + 1 >= args.size()) {
        qWarning("usage: preview_mainwindow PROJECT.prc --shots DIR");
        return 64;
    }
    const QDir shots(args.at(shotsAt + 1));
    QTemporaryDir settings;
    TFMain window(AppPaths::InFolder(settings.path()));
    window.CreateTableWindows();
    if (!window.FirstShow(args.at(1))) {
        return 1;
    }
    QTest::qWait(500);
    QScreen* screen = window.screen();
    auto shoot = [&](const QString& name) { screen->grabWindow(0).save(shots.filePath(name)); };
    shoot(QStringLiteral("pierwszy-start.png"));
    const char* names[] = {"menu-plik.png", "menu-edycja.png", "menu-centrala.png", "menu-okno.png",
                           "menu-pomoc.png"};
    const QList<QAction*> menus = window.menuBar()->actions();
    for (int i = 0; i < menus.size() && i < int(std::size(names)); ++i) {
        QMenu* menu = menus[i]->menu();
        const QRect at = window.menuBar()->actionGeometry(menus[i]);
        menu->popup(window.menuBar()->mapToGlobal(at.bottomLeft()));
        QTest::qWait(300);
        // The window's upper left part, where the menus drop down.
        screen->grabWindow(0, 0, 0, 900, 560).save(shots.filePath(QString::fromLatin1(names[i])));
        menu->hide();
    }
    window.Action(MainCommand::CauseEffect)->trigger();
    if (QWidget* matrix = window.CauseEffect()) {
        matrix->resize(1000, 560);
        QTest::qWait(300);
        matrix->grab().save(shots.filePath(QStringLiteral("sterowania.png")));
    }
    return 0;
}
