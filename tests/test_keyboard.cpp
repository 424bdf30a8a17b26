// The main window from the keyboard alone: the menu bar built from the commands, its
// mnemonics and shortcuts, the grids left by Tab, Enter in the dialogs, the help, the
// first start's layout and a whole commissioning step (new project, a name, save, send
// everything to the simulator) without one mouse event.

#include "differenceswindow.h"
#include "helpwindow.h"
#include "limitpicker.h"
#include "modaltesting.h"
#include "model.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "reportpreview.h"
#include "settingsbar.h"
#include "shelltesting.h"
#include "simprocess.h"
#include "tablelayout.h"
#include "tablewindow.h"
#include "testfiles.h"
#include "tablewindowtesting.h"
#include "tfcp.h"
#include "tfmuw.h"
#include "tfodczytzapis.h"
#include "tfopcje.h"
#include "tfprzedwyslaniem.h"
#include "tfraport.h"
#include "tfstrefy.h"
#include "tftabela.h"
#include "tfzmiany.h"
#include "typing.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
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

// A key pressed from the event loop: a modal window it opens runs outside the caller.
void KeyLater(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTimer::singleShot(0, [key, modifiers] { Key(key, modifiers); });
}

// Moves the focus with Tab until `wanted` has it; false when it never comes round.
bool TabTo(const QWidget* wanted) {
    for (int i = 0; i < 60 && QApplication::focusWidget() != wanted; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return QApplication::focusWidget() == wanted;
}

// Names a file in Qt's save dialog and presses its save button, from the event loop.
void SaveAsLater(QFileDialog* dialog, const QString& path) {
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QTimer::singleShot(0, box, [box] { box->button(QDialogButtonBox::Save)->click(); });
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
             {MainCommand::NewProject, MainCommand::OpenProject, MainCommand::SaveProjectAs,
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
                                    MainCommand::Report,
                                    MainCommand::SaveProject,
                                    MainCommand::NextArea,
                                    MainCommand::PreviousArea}) {
            QVERIFY(inMenus.contains(w.Action(command)));
        }
        QCOMPARE(w.Action(MainCommand::NewProject)->shortcut(), QKeySequence(QKeySequence::New));
        QCOMPARE(w.Action(MainCommand::SaveProject)->shortcut(), QKeySequence(QKeySequence::Save));
        QCOMPARE(w.Action(MainCommand::SaveProjectAs)->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QCOMPARE(w.Action(MainCommand::NextArea)->shortcut(), QKeySequence(Qt::Key_F6));
        QCOMPARE(w.Action(MainCommand::PreviousArea)->shortcut(),
                 QKeySequence(Qt::SHIFT | Qt::Key_F6));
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

    // F6 and Shift+F6 go round the toolbar, the settings bar and the table area, each
    // time back to the control the part had; what is typed there reaches the project.
    void f6GoesRoundTheWindowParts() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        TFMain& w = *rig.window;
        SettingsBar* bar = w.GlobalSettingsBar();
        QTableView* grid = w.ZoneWindow()->Grid();
        Key(Qt::Key_2, Qt::ControlModifier);
        QTRY_VERIFY(Within(QApplication::focusWidget(), grid));
        Key(Qt::Key_Down);
        Key(Qt::Key_Down);
        Key(Qt::Key_Right);
        const QModelIndex cell = grid->currentIndex();

        // Up from the tables: the settings bar, at its first control.
        Key(Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY2(Within(QApplication::focusWidget(), bar->PanelDateEdit()),
                 qPrintable(QApplication::focusWidget()->metaObject()->className()));
        QVERIFY(TabTo(bar->LimitPickerAt(0)));
        Type(QStringLiteral("0520"));
        // Down again: the same cell of the same grid.
        Key(Qt::Key_F6);
        QVERIFY(Within(QApplication::focusWidget(), grid));
        QCOMPARE(grid->currentIndex(), cell);
        QCOMPARE(rig.project().globals.TAR, QTime(0, 5, 20));

        // Round: the toolbar at "Nowy", the settings bar at the limit, the tables.
        Key(Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(),
                 static_cast<QWidget*>(w.ToolBarButton(MainCommand::NewProject)));
        Key(Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(bar->LimitPickerAt(0)));
        Key(Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(Within(QApplication::focusWidget(), w.ToolBar()));
        Key(Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(Within(QApplication::focusWidget(), grid));
        QCOMPARE(grid->currentIndex(), cell);

        // A minimised table window is passed over for one shown.
        w.FrameOf(w.ZoneWindow())->showMinimized();
        for (int i = 0; i < 3 && !Within(QApplication::focusWidget(), w.ToolBar()); ++i) {
            Key(Qt::Key_F6);
        }
        QVERIFY(Within(QApplication::focusWidget(), w.ToolBar()));
        Key(Qt::Key_F6, Qt::ShiftModifier);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(Within(focus, w.TableArea()));
        QVERIFY(!Within(focus, w.ZoneWindow()));
        QVERIFY(focus->isVisible());
    }

    // Escape closes "Opcje" as "ANULUJ" does, and the differences window.
    void escapeClosesOptionsAndDifferences() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        const int asked = rig.session().options.PytajWy;
        bool ticked = false;
        ModalTesting::WhenActive<TFOpcje>([&](TFOpcje* d) {
            QVERIFY(TabTo(d->PytajWy));
            Key(Qt::Key_Space);
            ticked = d->PytajWy->isChecked() != (asked != 0);
            Key(Qt::Key_Escape);
        });
        Key(Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        Key(Qt::Key_P); // "O&pcje"
        QVERIFY(ticked);
        QCOMPARE(rig.session().options.PytajWy, asked); // not taken
        BackTo(rig.window.get());

        const QString other = rig.dir.filePath(QStringLiteral("inny.prc"));
        {
            Project p;
            p.globals.TAR = QTime(0, 9, 0);
            p.ProjectFileName = other;
            QVERIFY(SaveProject(p).ok);
        }
        QVERIFY(rig.window->Comparisons().CompareWithFile(other));
        DifferencesWindow* differences = rig.window->Comparisons().Window();
        QVERIFY(differences && differences->isVisible());
        differences->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(differences));
        differences->List()->setFocus();
        Key(Qt::Key_Escape);
        QTRY_VERIFY(!differences->isVisible());
    }

    // The report's print preview from the keyboard: Ctrl+S saves the report as PDF (beside
    // the project, never over its file), Tab reaches the named print button and Space
    // prints, Ctrl+P prints, Escape closes.
    void reportPreviewFromTheKeyboard() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        const QString project = rig.dir.filePath(QStringLiteral("budynek.prc"));
        rig.project().ProjectFileName = project;
        QVERIFY(SaveProject(rig.project()).ok);
        const QByteArray projectBytes = ReadFile(project);
        const QString pdf = rig.dir.filePath(QStringLiteral("raport z klawiatury.pdf"));
        int stage = 0;
        int printDialogs = 0;
        QString printName;
        QStringList offered;
        QStringList messages;
        ModalTesting::Watch driver([&](QWidget* modal) {
            // Keys only once the window has the keyboard; without a window manager a
            // window is not active again by itself when a dialog over it closes.
            if (QApplication::activeWindow() != modal || !QApplication::focusWidget()) {
                modal->activateWindow();
                return false;
            }
            if (qobject_cast<TFRaport*>(modal)) {
                KeyLater(Qt::Key_Return); // "Podgląd"
                return true;
            }
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                // First over the project file, then where it belongs.
                offered << files->selectedFiles().value(0);
                SaveAsLater(files, offered.size() == 1 ? project : pdf);
                return true;
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                    QTimer::singleShot(0, yes, [yes] { yes->click(); }); // "replace it?"
                    return true;
                }
                messages << box->text();
                KeyLater(Qt::Key_Return);
                return true;
            }
            if (qobject_cast<QPrintDialog*>(modal)) {
                ++printDialogs;
                KeyLater(Qt::Key_Escape); // nothing printed
                return true;
            }
            auto* preview = qobject_cast<ReportPreview*>(modal);
            if (!preview) {
                return false;
            }
            switch (stage++) {
            case 0:
            case 1:
                KeyLater(Qt::Key_S, Qt::ControlModifier);
                break;
            case 2: {
                QWidget* print =
                    preview->findChild<QToolBar*>()->widgetForAction(preview->PrintAction());
                if (!TabTo(print)) {
                    stage = 5;
                    preview->reject();
                    return true;
                }
                printName = print->accessibleName();
                KeyLater(Qt::Key_Space);
                break;
            }
            case 3:
                KeyLater(Qt::Key_P, Qt::ControlModifier);
                break;
            default:
                KeyLater(Qt::Key_Escape);
                return true;
            }
            return false;
        });
        Key(Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(stage >= 5 && !QApplication::activeModalWidget(), 20000);
        QCOMPARE(offered.value(0), rig.dir.filePath(QStringLiteral("budynek-raport.pdf")));
        QCOMPARE(ReadFile(project), projectBytes);
        QVERIFY(QFile::exists(pdf));
        QVERIFY(ReadFile(pdf).startsWith("%PDF"));
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages[0].startsWith(QStringLiteral("To jest plik projektu:")),
                 qPrintable(messages[0]));
        QVERIFY2(messages[1].startsWith(QStringLiteral("Raport zapisano w pliku:")),
                 qPrintable(messages[1]));
        QVERIFY(!printName.isEmpty());
        QCOMPARE(printDialogs, 2);
    }

    // Ctrl+S saves a project that has a file to that file at once, what is half typed
    // included; a project without one asks for a name, and so do "Zapisz jako"
    // (Ctrl+Shift+S) and the toolbar's "Zapisz", offering the project's own file. A file
    // that cannot be written is said so and the project stays unsaved.
    void savingKeys_data() {
        QTest::addColumn<QString>("how");  // "Ctrl+S", "Ctrl+Shift+S", "toolbar"
        QTest::addColumn<QString>("file"); // the project's file in the test folder; "" none
        QTest::addColumn<bool>("asks");    // the save dialog comes
        QTest::addColumn<bool>("saved");
        QTest::newRow("Ctrl+S, own file") << "Ctrl+S"
                                          << "budynek.prc" << false << true;
        QTest::newRow("Ctrl+S, no file yet") << "Ctrl+S"
                                             << "" << true << true;
        QTest::newRow("Ctrl+Shift+S") << "Ctrl+Shift+S"
                                      << "budynek.prc" << true << true;
        QTest::newRow("toolbar") << "toolbar"
                                 << "budynek.prc" << true << true;
        QTest::newRow("Ctrl+S, folder gone") << "Ctrl+S"
                                             << "nie ma/budynek.prc" << false << false;
    }
    void savingKeys() {
        QFETCH(QString, how);
        QFETCH(QString, file);
        QFETCH(bool, asks);
        QFETCH(bool, saved);
        MainWindowRig rig;
        QVERIFY(rig.active);
        TFMain& w = *rig.window;
        const QString target = rig.dir.filePath(file.isEmpty() ? QStringLiteral("nowy.prc") : file);
        if (!file.isEmpty()) {
            rig.project().ProjectFileName = target;
        }
        rig.project().ProjectChanged = true;
        // A name typed into a cell and not yet stored.
        Key(Qt::Key_1, Qt::ControlModifier);
        QTableView* grid = w.AddressWindow()->Grid();
        QTRY_VERIFY(Within(QApplication::focusWidget(), grid));
        Key(Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 6; ++i) {
            Key(Qt::Key_Right);
        }
        Type(QStringLiteral("zapis"));

        QStringList dialogs;
        QString offered;
        ModalTesting::Watch driver([&](QWidget* modal) {
            dialogs << modal->metaObject()->className();
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                offered = files->selectedFiles().value(0);
                SaveAsLater(files, target);
                return true;
            }
            return ModalTesting::ClickLater(modal, QStringLiteral("OK"));
        });
        if (how == QLatin1String("toolbar")) {
            QTest::mouseClick(w.ToolBarButton(MainCommand::SaveProjectAs), Qt::LeftButton);
        } else {
            Key(Qt::Key_S, how == QLatin1String("Ctrl+S")
                               ? Qt::ControlModifier
                               : Qt::ControlModifier | Qt::ShiftModifier);
        }
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(dialogs.contains(QStringLiteral("QFileDialog")), asks);
        if (asks && !file.isEmpty()) {
            QCOMPARE(offered, target);
        }
        QCOMPARE(QFile::exists(target), saved);
        QCOMPARE(rig.project().ProjectChanged, !saved);
        QCOMPARE(FieldOf(rig.project().Tabela, 0, Tabela::nazwa_adr), QByteArray("ZAPIS"));
        if (saved) {
            QCOMPARE(dialogs.size(), asks ? 1 : 0);
            Session back;
            back.project.ProjectFileName = target;
            QCOMPARE(LoadProject(back).status, LoadStatus::Loaded);
            QCOMPARE(FieldOf(back.project.Tabela, 0, Tabela::nazwa_adr), QByteArray("ZAPIS"));
            QTRY_COMPARE(w.windowTitle(),
                         QStringLiteral("KVN80 v 4 - %1").arg(QFileInfo(target).fileName()));
            QCOMPARE(w.statusBar()->currentMessage(),
                     QStringLiteral("Zapisano projekt: %1").arg(QDir::toNativeSeparators(target)));
        } else {
            QCOMPARE(dialogs, QStringList{QStringLiteral("QMessageBox")});
            QCOMPARE(rig.project().ProjectFileName, target);
            QTRY_VERIFY(w.windowTitle().endsWith(QLatin1Char('*')));
        }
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
