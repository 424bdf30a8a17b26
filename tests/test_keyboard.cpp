// The main window from the keyboard alone: the menu bar built from the commands, its
// mnemonics and shortcuts, the grids left by Tab, Enter in the dialogs, the help, the
// first start's layout and a whole commissioning step (new project, a name, save, send
// everything to the simulator) without one mouse event.

#include "helpwindow.h"
#include "modaltesting.h"
#include "model.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "shelltesting.h"
#include "simprocess.h"
#include "tablelayout.h"
#include "tablewindow.h"
#include "tablewindowtesting.h"
#include "tfcp.h"
#include "tfmuw.h"
#include "tfodczytzapis.h"
#include "tfprzedwyslaniem.h"
#include "tfstrefy.h"
#include "tftabela.h"
#include "tfzmiany.h"
#include "typing.h"

#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Counts every mouse event the application delivers.
class MouseCounter : public QObject {
  public:
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            ++count;
            break;
        default:
            break;
        }
        return false;
    }
};

// Where a key goes: an open menu, else the focused widget, else the active window.
QWidget* KeyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        return popup;
    }
    if (QWidget* focus = QApplication::focusWidget()) {
        return focus;
    }
    return QApplication::activeWindow();
}

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = KeyTarget();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

// What a window manager does when a dialog closes: the main window is active again.
void BackTo(QWidget* window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

bool Within(const QWidget* widget, const QWidget* ancestor) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == ancestor) {
            return true;
        }
    }
    return false;
}

// The letter after the "&" of a caption.
QChar Mnemonic(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT

  private slots:
    // A dialog a test answered but left open, or one it waited for in vain, fails it.
    void cleanup() { ModalTesting::Finish(); }

    // The menu bar shows the same actions as the toolbar; every item has a mnemonic of
    // its own within its menu, the frequent ones a shortcut the menu shows.
    void menuBarFromTheCommands() {
        MainWindowRig rig;
        TFMain& w = *rig.window;
        QStringList titles;
        QSet<QChar> menuLetters;
        QList<QAction*> inMenus;
        for (QAction* entry : w.menuBar()->actions()) {
            titles << entry->text();
            QVERIFY2(!menuLetters.contains(Mnemonic(entry->text())), qPrintable(entry->text()));
            menuLetters << Mnemonic(entry->text());
            QSet<QChar> letters;
            for (QAction* item : entry->menu()->actions()) {
                if (item->isSeparator()) {
                    continue;
                }
                const QChar letter = Mnemonic(item->text());
                QVERIFY2(!letter.isNull() && !letters.contains(letter), qPrintable(item->text()));
                letters << letter;
                inMenus << item;
            }
        }
        QCOMPARE(titles, (QStringList{"&Plik", "&Edycja", "&Centrala", "&Okno", "Po&moc"}));
        for (MainCommand command :
             {MainCommand::NewProject, MainCommand::OpenProject, MainCommand::SaveProject,
              MainCommand::Options, MainCommand::GetAll, MainCommand::SendAll,
              MainCommand::ShowAddresses, MainCommand::ShowZones, MainCommand::ShowDevices,
              MainCommand::ShowSubPanels}) {
            QToolButton* button = w.ToolBarButton(command);
            QVERIFY(inMenus.contains(button->defaultAction()));
            QVERIFY(!button->text().contains(QLatin1Char('&')));
        }
        for (MainCommand command : {MainCommand::GetClock,
                                    MainCommand::SendClock,
                                    MainCommand::SendPasswords,
                                    MainCommand::GetLimits,
                                    MainCommand::SendLimits,
                                    MainCommand::GetStaffSettings,
                                    MainCommand::SendStaffSettings,
                                    MainCommand::TileWindows,
                                    MainCommand::CascadeWindows,
                                    MainCommand::KeyboardHelp,
                                    MainCommand::Help,
                                    MainCommand::About,
                                    MainCommand::Quit,
                                    MainCommand::ImportTables,
                                    MainCommand::ExportTables,
                                    MainCommand::Undo,
                                    MainCommand::Redo,
                                    MainCommand::Find,
                                    MainCommand::CompareWithPanel,
                                    MainCommand::CompareWithFile,
                                    MainCommand::Report}) {
            QVERIFY(inMenus.contains(w.Action(command)));
        }
        QCOMPARE(w.Action(MainCommand::NewProject)->shortcut(), QKeySequence(QKeySequence::New));
        QCOMPARE(w.Action(MainCommand::SaveProject)->shortcut(), QKeySequence(QKeySequence::Save));
        QCOMPARE(w.Action(MainCommand::Help)->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(w.ToolBarButton(MainCommand::OpenProject)->toolTip(),
                 QStringLiteral("Otwórz projekt (Ctrl+O)"));
        // The designed sizes grow by the menu bar and the status line.
        const int extra = w.menuBar()->sizeHint().height() + w.statusBar()->sizeHint().height();
        QCOMPARE(w.LeastSize(), QSize(780, 300 + extra));
        QCOMPARE(w.DesignedSize(), QSize(780, 386 + extra));
    }

    // F1 opens the help from the resources; "Skróty klawiszowe" opens it at the keys.
    void helpFromTheKeyboard() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        Key(Qt::Key_F1);
        auto* help = rig.window->findChild<HelpWindow*>();
        QVERIFY(help);
        QTRY_VERIFY(help->isVisible());
        const QString text = help->Text()->toPlainText();
        for (const char* word :
             {"TAR", "TP", "TS", "TSA", "TYP1", "TYP2", "LA", "LB", "Zdef str", "T_D", "El z-w",
              "/dev/ttyUSB0", "dialout", "Wyślij wszystko", "Ctrl+S", "Sąsiadująco"}) {
            QVERIFY2(text.contains(QString::fromUtf8(word)), word);
        }
        QCOMPARE(help->Text()->verticalScrollBar()->value(), 0);
        rig.window->Action(MainCommand::KeyboardHelp)->trigger();
        QVERIFY(help->Text()->verticalScrollBar()->value() > 0);
        // Escape closes it.
        BackTo(help);
        QTest::keyClick(help->Text(), Qt::Key_Escape);
        QTRY_VERIFY(!help->isVisible());
    }

    // Tab walks the cells and leaves the grid after its last cell, Shift+Tab before the
    // first.
    void tabLeavesTheGrid() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        Key(Qt::Key_4, Qt::ControlModifier);
        QTableView* grid = rig.window->SubPanelWindow()->Grid();
        QTRY_VERIFY(Within(QApplication::focusWidget(), grid));
        Key(Qt::Key_Home, Qt::ControlModifier);
        QTableView* table = grid;
        QCOMPARE(table->currentIndex().row(), 0);
        QCOMPARE(table->currentIndex().column(), 0);
        Key(Qt::Key_Tab);
        QCOMPARE(table->currentIndex().column(), 1);
        QVERIFY(Within(QApplication::focusWidget(), grid));
        Key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(table->currentIndex().row(), 3);
        Key(Qt::Key_Tab);
        QVERIFY2(!Within(QApplication::focusWidget(), grid),
                 qPrintable(QApplication::focusWidget()->metaObject()->className()));
        // Back into the grid, and out before its first cell.
        grid->setFocus(Qt::TabFocusReason);
        Key(Qt::Key_Home, Qt::ControlModifier);
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(!Within(QApplication::focusWidget(), grid));
    }

    // Ctrl+Z and Ctrl+Y leave the current cell and the highlight together on the row the
    // step changed, found by its key, though the sort moved it: what is typed next goes
    // into the row the user sees marked, in each table window.
    void undoKeepsTheCursorOnTheHighlightedRow_data() {
        QTest::addColumn<int>("window"); // Ctrl+1 to Ctrl+3
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("column"); // the cell typed into
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("typedNext");
        QTest::addColumn<QByteArray>("storedNext");
        QTest::newRow("addresses by zone, a zone typed")
            << 1 << 0 << 15 << 0 << int(Tabela::nr_str) << "3"
            << "4" << QByteArray("4");
        QTest::newRow("zones by name, a name typed")
            << 2 << 1 << 7 << 1 << int(Strefy::nazwa_strefy) << "aaa"
            << "zz" << QByteArray("ZZ");
        QTest::newRow("devices by name, a name typed")
            << 3 << 1 << 3 << 1 << int(MUW::nazwa_uw) << "aaa"
            << "zz" << QByteArray("ZZ");
    }
    void undoKeepsTheCursorOnTheHighlightedRow() {
        QFETCH(int, window);
        QFETCH(int, sortColumn);
        QFETCH(int, key);
        QFETCH(int, column);
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, typedNext);
        QFETCH(QByteArray, storedNext);
        MainWindowRig rig;
        QVERIFY(rig.active);
        // An address in a zone stands first when sorted by zone, so that nothing is where
        // the edited row was.
        QVERIFY(EditRow(rig.project().Tabela, 20,
                        [](TableStore& s) { s.SetInteger(Tabela::nr_str, 2); }));
        TableWindow* windows[] = {rig.window->AddressWindow(), rig.window->ZoneWindow(),
                                  rig.window->DeviceWindow()};
        TableWindow* w = windows[window - 1];
        const Qt::Key windowKeys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3};
        Key(windowKeys[window - 1], Qt::ControlModifier);
        QTRY_VERIFY(Within(QApplication::focusWidget(), w->Grid()));
        w->TitleClick(sortColumn);
        TableStore& store = rig.project().Table(w->Table());
        const std::map<int, Row> before = RowsByKey(store);
        const QByteArray original = FieldOf(store, key, field);
        const auto cursor = [w] { return w->Model()->KeyAt(w->Grid()->currentIndex().row()); };

        ClickCell(*w, CellOf(*w, key, column));
        Type(typed);
        Key(Qt::Key_Return);
        QTRY_VERIFY(FieldOf(store, key, field) != original);
        const QByteArray after = FieldOf(store, key, field);
        QCOMPARE(cursor(), key);
        for (const bool undo : {true, false, true}) {
            Key(Qt::Key_Z, undo ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(FieldOf(store, key, field), undo ? original : after);
            QCOMPARE(cursor(), key);
            QCOMPARE(SelectedKeysOf(*w), QList<int>{key});
        }
        // Typed after the undo: into that row, and no other row changes.
        Type(typedNext);
        Key(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(store, key, field), storedNext);
        std::map<int, Row> now = RowsByKey(store);
        now[key] = before.at(key);
        for (const auto& [k, row] : before) {
            QVERIFY2(now.at(k)[size_t(field)] == row[size_t(field)],
                     qPrintable(QString::number(k)));
        }
    }

    // Enter presses the focused button; the question before a transfer starts on "NIE".
    void enterInTheDialogs() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        rig.session().options.PytajWy = 1;
        bool startedOnNo = false;
        ModalTesting::WhenActive<TFPrzedWyslaniem>([&](TFPrzedWyslaniem* d) {
            startedOnNo = QApplication::focusWidget() == d->Nie;
            Key(Qt::Key_Return); // "NIE": nothing is sent
        });
        rig.window->Action(MainCommand::SendLimits)->trigger();
        QVERIFY(startedOnNo);
        QCOMPARE(rig.session().ErrorKind, 0); // no transfer was tried
        QVERIFY(rig.window->statusBar()->currentMessage().isEmpty());
        BackTo(rig.window.get());

        // The save-changes question: Tab to "NIE ZAPISUJ", Enter goes on without saving.
        rig.project().ProjectChanged = true;
        rig.project().globals.TAR = QTime(0, 7, 0);
        ModalTesting::WhenActive<TFZmiany>([](TFZmiany* d) {
            while (QApplication::focusWidget() != d->NieZapisuj) {
                Key(Qt::Key_Tab);
            }
            Key(Qt::Key_Return);
        });
        Key(Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(rig.project().globals.TAR, QTime(0, 0, 40));
        QVERIFY(!rig.project().ProjectChanged);
    }

    // The first start fills the available screen and tiles the table windows; "Kaskadowo"
    // and "Sąsiadująco" arrange them again.
    void firstStartLayout() {
        QTemporaryDir dir;
        TFMain w(AppPaths::InFolder(dir.path()));
        w.CreateTableWindows();
        // The start-up chooser from the keyboard: Enter on "Utwórz nowy projekt".
        ModalTesting::WhenActive<TFOdczytZapis>([](TFOdczytZapis* d) {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->Nowy));
            Key(Qt::Key_Return);
        });
        QVERIFY(w.FirstShow());
        const QRect available = w.screen()->availableGeometry();
        QCOMPARE(w.geometry().size(), available.size());
        QMdiArea* area = w.TableArea();
        const QRect inside(QPoint(0, 0), area->viewport()->size());
        QList<QRect> tiled;
        for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
            QVERIFY(inside.contains(sub->geometry()));
            QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
            for (const QRect& other : tiled) {
                QVERIFY(!other.intersects(sub->geometry()));
            }
            tiled << sub->geometry();
        }
        w.Action(MainCommand::CascadeWindows)->trigger();
        QList<QRect> cascaded;
        for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
            cascaded << sub->geometry();
        }
        QVERIFY(cascaded != tiled);
        w.FrameOf(w.SubPanelWindow())->showMinimized();
        w.Action(MainCommand::TileWindows)->trigger();
        QList<QRect> again;
        for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
            QVERIFY(!sub->isMinimized());
            again << sub->geometry();
        }
        QCOMPARE(again, tiled);
    }

    // At 1920 x 1080 every table window is as wide as its columns need.
    void tilingOfAFullHdScreen() {
        TableNeeds needs;
        needs.addresses = {650, 10000};
        needs.devices = {1040, 470};
        needs.zones = {290, 1050};
        needs.subPanels = {120, 120};
        needs.minimumHeight = 200;
        const QSize area(1920, 930);
        const TablePlaces places = TileTables(area, needs);
        QVERIFY(places.addresses.width() >= 650);
        QVERIFY(places.devices.width() >= 1040);
        QVERIFY(places.zones.width() >= 290);
        QVERIFY(places.subPanels.width() >= 120);
        QCOMPARE(places.devices.height(), 470);
        QVERIFY(places.zones.height() >= 200);
        QCOMPARE(places.addresses.height(), 930);
        QCOMPARE(places.addresses.width() + places.devices.width(), 1920);
        QCOMPARE(places.zones.width() + places.subPanels.width(), places.devices.width());
        // Width the zones do not need goes to the subordinate panels' control bar.
        QCOMPARE(places.subPanels.width(), places.devices.width() / 3);
        // Too narrow for all: shared in proportion, nothing outside the area.
        const TablePlaces narrow = TileTables(QSize(800, 500), needs);
        QVERIFY(QRect(0, 0, 800, 500).contains(narrow.subPanels));
        QVERIFY(narrow.addresses.width() > 0 && narrow.devices.width() > 0);
    }

    // New project, a name, save, "Wyślij wszystko" to the simulator: keys only.
    void commissioningWithoutAMouse() {
        QTemporaryDir panelDir;
        const QString panelFile = panelDir.filePath(QStringLiteral("panel.prc"));
        SimProcess sim({QStringLiteral("--save"), panelFile});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        MainWindowRig rig;
        QVERIFY(rig.active);
        rig.session().options.Port = sim.PortPath();
        rig.session().options.PytajWy = 1;
        MouseCounter mice;
        qApp->installEventFilter(&mice);

        Key(Qt::Key_N, Qt::ControlModifier);
        Key(Qt::Key_1, Qt::ControlModifier);
        QWidget* grid = rig.window->AddressWindow()->Grid();
        QTRY_VERIFY(Within(QApplication::focusWidget(), grid));
        Key(Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 6; ++i) {
            Key(Qt::Key_Right);
        }
        Type(QStringLiteral("klatka a"));
        Key(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(rig.project().Tabela, 0, Tabela::nazwa_adr), QByteArray("KLATKA A"));

        const QString file = rig.dir.filePath(QStringLiteral("klawiatura.prc"));
        ModalTesting::WhenActive<QFileDialog>([&](QFileDialog*) {
            Type(file);
            Key(Qt::Key_Return);
        });
        Key(Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(rig.window->windowTitle(), QStringLiteral("KVN80 v 4 - klawiatura.prc"));
        QVERIFY(QFile::exists(file));
        BackTo(rig.window.get());

        bool startedOnNo = false;
        ModalTesting::WhenActive<TFPrzedWyslaniem>([&](TFPrzedWyslaniem* d) {
            startedOnNo = QApplication::focusWidget() == d->Nie;
            Key(Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->Tak));
            Key(Qt::Key_Return);
        });
        Key(Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        Key(Qt::Key_W);
        QVERIFY(startedOnNo);
        QCOMPARE(rig.session().ErrorKind, 0);
        const QString status = rig.window->statusBar()->currentMessage();
        QVERIFY2(status.startsWith(QStringLiteral("Wysłano 581 pozycji")), qPrintable(status));

        QCOMPARE(mice.count, 0);
        qApp->removeEventFilter(&mice);
        // The panel holds the name typed.
        auto panelName = [&] {
            QFile saved(panelFile);
            if (!saved.open(QIODevice::ReadOnly)) {
                return QByteArray();
            }
            const ParseOutcome parsed = ParseProjectFile(saved.readAll());
            if (!parsed.data) {
                return QByteArray();
            }
            Project panel;
            ApplyProjectFileData(panel, *parsed.data);
            return FieldOf(panel.Tabela, 0, Tabela::nazwa_adr);
        };
        QTRY_COMPARE(panelName().trimmed(), QByteArray("KLATKA A")); // the panel pads names
    }
};

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
