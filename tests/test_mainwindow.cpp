/*
 * Qt Test suite that builds the main window through MainWindowRig and checks its size, toolbar,
 * four MDI table windows, settings bar layout and controls, project-change marking, clock, hints
 * and accessible names. Each test starts from a fresh rig and reaches the project and session
 * through rig.project() and rig.session(). Tests act as a user would, with simulated keys and
 * mouse clicks (PlayKeys, Type, ClickCell, ClickArrow), then compare widgets and stored project
 * values. Data-driven tests pair a _data slot, which fills QTest columns row by row, with a slot
 * that fetches them. Dialogs are answered by ModalTesting::Watch callbacks, and cleanup() ends
 * ModalTesting after every test.
 */
#include "limitpicker.h"
#include "modaltesting.h"
#include "model.h"
#include "passwordedit.h"
#include "projecttesting.h"
#include "settingsbar.h"
#include "shelltesting.h"
#include "tablewindow.h"
#include "tablewindowtesting.h"
#include "tfcp.h"
#include "tfmuw.h"
#include "tfstrefy.h"
#include "tftabela.h"
#include "typing.h"

#include <QAccessible>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

namespace {

// Clicks a spin box's up or down arrow with the mouse.
void ClickArrow(QAbstractSpinBox* box, bool up) {
    // The style places sub-controls from an option, so both arrows are marked present and enabled;
    // the returned rectangle then matches an active spin box whatever its current value.
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect arrow = box->style()->subControlRect(
        QStyle::CC_SpinBox, &option, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, box);
    // Clicking the centre of the arrow sends the step through the widget's own mouse handling, the
    // same path a user takes, rather than calling stepBy directly.
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
}

// Returns the name screen readers get for a widget, or an empty string when Qt has no accessible
// interface for it, so callers treat both cases as a missing name.
QString AccessibleName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

// Test class run by QTEST_MAIN; each private slot is one test, and Qt Test calls cleanup after
// each test function and after each data row of a data-driven one.
class TestMainWindow : public QObject {
    Q_OBJECT

  private slots:
    // A dialog a test answered but left open, or one it waited for in vain, fails it.
    void cleanup() { ModalTesting::Finish(); }

    // Checks a freshly built window: title, least size, toolbar geometry, the four table windows
    // with their title-bar buttons, and the ten toolbar buttons with their texts, hints, actions
    // and grouping.
    void windowAndChildren() {
        MainWindowRig rig;
        TFMain& w = *rig.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("KVN80 v 4 - beznazwy"));
        // The designed least size, grown by the menu bar and the status line.
        QCOMPARE(w.minimumSize(), QSize(780, 300 + w.menuBar()->sizeHint().height() +
                                                 w.statusBar()->sizeHint().height()));
        // The toolbar is 26 pixels high and its button strip leaves 13 pixels of the toolbar's
        // width unused, the same 13 the settings bar leaves in its one-column layout.
        QCOMPARE(w.ToolBar()->height(), 26);
        QCOMPARE(w.ToolBar()->findChild<QWidget*>(QStringLiteral("ToolBarButtons"))->width(),
                 w.ToolBar()->width() - 13);

        QStringList order;
        // CreationOrder lists sub-windows in the order they were added, not by activation, so the
        // expected order below is the order of construction.
        for (QMdiSubWindow* sub : w.TableArea()->subWindowList(QMdiArea::CreationOrder)) {
            order << sub->windowTitle();
            QVERIFY(sub->isVisible());
            // Table windows can be minimised and closed but offer no maximise button.
            QVERIFY(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
            QVERIFY(sub->windowFlags() & Qt::WindowCloseButtonHint);
            QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
        }
        QCOMPARE(order,
                 (QStringList{"Urządzenia wykonawcze", "Strefy", "Adresy", "Centrale podrzędne"}));

        QStringList buttons;
        for (QToolButton* b :
             {w.ToolBarButton(MainCommand::NewProject), w.ToolBarButton(MainCommand::OpenProject),
              w.ToolBarButton(MainCommand::SaveProjectAs), w.ToolBarButton(MainCommand::Options),
              w.ToolBarButton(MainCommand::GetAll), w.ToolBarButton(MainCommand::SendAll),
              w.ToolBarButton(MainCommand::ShowAddresses), w.ToolBarButton(MainCommand::ShowZones),
              w.ToolBarButton(MainCommand::ShowDevices),
              w.ToolBarButton(MainCommand::ShowSubPanels)}) {
            // Text and hint are joined with '|' so one list comparison checks both, for every
            // button, in order.
            buttons << b->text() + QLatin1Char('|') + b->toolTip();
        }
        // The hints name the shortcuts.
        QCOMPARE(buttons,
                 (QStringList{"Nowy|Nowy projekt (Ctrl+N)", "Otwórz|Otwórz projekt (Ctrl+O)",
                              "Zapisz|Zapisz projekt (Ctrl+Shift+S)", "Opcje|Ustawinia programu",
                              "Pobierz wszystko|Pobierz wszystkie dane z centrali",
                              "Wyślij wszystko|Wyślij wszystkie dane do centrali",
                              "Adresy|Tabela adresów (Ctrl+1)", "Strefy|Tabela stref (Ctrl+2)",
                              "MUW|Tabela urządzeń wykonawczych (Ctrl+3)",
                              "CP|Tabela central podrzędnych (Ctrl+4)"}));
        // Each button shows its command's action, which a menu may show too; the toolbar's
        // "Zapisz" is "Zapisz jako", with the dialog.
        for (int c = 0; c <= int(MainCommand::ShowSubPanels); ++c) {
            // SaveProject has no button of its own, so its turn in the loop checks the
            // SaveProjectAs button again. The loop needs a button for every command from 0 up to
            // ShowSubPanels; a command added in that range without a button would fail here.
            const MainCommand command = MainCommand(c) == MainCommand::SaveProject
                                            ? MainCommand::SaveProjectAs
                                            : MainCommand(c);
            QCOMPARE(w.ToolBarButton(command)->defaultAction(), w.Action(command));
        }
        // Asking for the SaveProject button yields a null pointer, so the toolbar has no plain
        // save.
        QVERIFY(!w.ToolBarButton(MainCommand::SaveProject));
        // Left to right in three groups.
        QCOMPARE(w.ToolBar()->findChildren<QToolButton*>().size(), 10);
        // New lies left of Open; the gap between them serves as the spacing inside a group in the
        // two checks below.
        QVERIFY(w.ToolBarButton(MainCommand::NewProject)->x() <
                w.ToolBarButton(MainCommand::OpenProject)->x());
        // The gap from Options to GetAll must be wider than the in-group gap, separating the
        // project and options buttons from the get and send pair.
        QVERIFY(w.ToolBarButton(MainCommand::GetAll)->x() -
                    (w.ToolBarButton(MainCommand::Options)->x() +
                     w.ToolBarButton(MainCommand::Options)->width()) >
                w.ToolBarButton(MainCommand::OpenProject)->x() -
                    (w.ToolBarButton(MainCommand::NewProject)->x() +
                     w.ToolBarButton(MainCommand::NewProject)->width()));
        // Likewise the gap from SendAll to ShowAddresses must be wider, separating the table
        // buttons.
        QVERIFY(w.ToolBarButton(MainCommand::ShowAddresses)->x() -
                    (w.ToolBarButton(MainCommand::SendAll)->x() +
                     w.ToolBarButton(MainCommand::SendAll)->width()) >
                w.ToolBarButton(MainCommand::OpenProject)->x() -
                    (w.ToolBarButton(MainCommand::NewProject)->x() +
                     w.ToolBarButton(MainCommand::NewProject)->width()));
    }

    // The settings bar lays itself out for its width: four rows up to 768 pixels, two rows
    // above, panels and the shifted block of controls to the pixel.
    void settingsBarLayout_data() {
        // width is the width requested; height is the height the bar gives itself, 36 per row;
        // shift is the x every block of controls takes, always 371 wide and 34 high.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<QRect>>("panels"); // date/time, passwords, limits, staff
        QTest::addColumn<int>("shift");
        // One column: each panel is 768 - 13 = 755 wide from x 11, rows start at y 2 and step by
        // 36, so 4 * 36 = 144 high; blocks are centred at (755 - 371) / 2 = 192.
        QTest::newRow("768: four rows") << 768 << 144
                                        << QList<QRect>{{11, 2, 755, 34},
                                                        {11, 38, 755, 34},
                                                        {11, 74, 755, 34},
                                                        {11, 110, 755, 34}}
                                        << 192;
        // Two columns: each panel is (769 - 26) / 2 = 371 wide, exactly a block, so shift is 0;
        // the second column starts at 11 + 371 + 24 = 406, and two rows give 72.
        QTest::newRow("769: two rows") << 769 << 72
                                       << QList<QRect>{{11, 2, 371, 34},
                                                       {406, 2, 371, 34},
                                                       {11, 38, 371, 34},
                                                       {406, 38, 371, 34}}
                                       << 0;
        // Panels are (780 - 26) / 2 = 377 wide, the second column at 11 + 377 + 24 = 412, and
        // blocks centred at (377 - 371) / 2 = 3.
        QTest::newRow("780: designed width") << 780 << 72
                                             << QList<QRect>{{11, 2, 377, 34},
                                                             {412, 2, 377, 34},
                                                             {11, 38, 377, 34},
                                                             {412, 38, 377, 34}}
                                             << 3;
        // (1001 - 26) / 2 = 975 / 2 truncates to 487; second column at 11 + 487 + 24 = 522; shift
        // (487 - 371) / 2 = 58.
        QTest::newRow("1001: odd pixel dropped") << 1001 << 72
                                                 << QList<QRect>{{11, 2, 487, 34},
                                                                 {522, 2, 487, 34},
                                                                 {11, 38, 487, 34},
                                                                 {522, 38, 487, 34}}
                                                 << 58;
        // Panels narrower than a block: 300 - 13 = 287, and (287 - 371) / 2 = -42, so the block
        // stays centred and extends past its panel on both sides.
        QTest::newRow("300: block shifted left") << 300 << 144
                                                 << QList<QRect>{{11, 2, 287, 34},
                                                                 {11, 38, 287, 34},
                                                                 {11, 74, 287, 34},
                                                                 {11, 110, 287, 34}}
                                                 << -42;
    }
    void settingsBarLayout() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QList<QRect>, panels);
        QFETCH(int, shift);
        SettingsBar bar;
        // The requested height is not kept: the bar sets its own height from its row count, as the
        // comparison below requires.
        bar.resize(width, 50);
        bar.show();
        // Geometry is read only after the bar is exposed, when it has been shown and laid out at
        // its final size.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.width(), width);
        QCOMPARE(bar.height(), height);
        const QList<QRect> actual{bar.DateTimePanel()->geometry(), bar.PasswordPanel()->geometry(),
                                  bar.LimitPanel()->geometry(), bar.StaffPanel()->geometry()};
        QCOMPARE(actual, panels);
        // Every block has the same geometry within its panel in each layout; only the panels move
        // and resize.
        for (QWidget* block : bar.Blocks()) {
            QCOMPARE(block->geometry(), QRect(shift, 0, 371, 34));
        }
    }

    // In the main window the bar follows the window's width.
    void settingsBarFollowsMainWindow() {
        MainWindowRig rig;
        TFMain& w = *rig.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.GlobalSettingsBar()->width(), w.width());
        w.resize(1200, 500);
        // QTRY because the bar follows the window's width through layout, which can settle only
        // after pending resize events are processed.
        QTRY_COMPARE(w.GlobalSettingsBar()->width(), 1200);
        QCOMPARE(w.GlobalSettingsBar()->height(), 72);
        // At 1200 the bar has two columns of (1200 - 26) / 2 = 587, so the second column starts at
        // 11 + 587 + 24 = 622.
        QCOMPARE(w.GlobalSettingsBar()->PasswordPanel()->geometry(),
                 QRect(11 + 587 + 24, 2, 587, 34));
        // Blocks are centred in 587-wide panels at (587 - 371) / 2 = 108.
        QCOMPARE(w.GlobalSettingsBar()->Blocks()[3]->x(), 108);
        // The MDI area starts below the 26-pixel toolbar and the 72-pixel two-row bar.
        QCOMPARE(w.TableArea()->y(), 26 + 72);
    }

    // Arrows and keys step the section under the cursor; the main window snaps the
    // result, stores it in the project and marks the project changed.
    void limitPickers_data() {
        // which selects the limit by index 0 to 3; keys is a script played by PlayKeys; result is
        // the value expected both in the picker and in the project.
        QTest::addColumn<int>("which");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QTime>("result");
        // Seconds move in steps of ten and wrap inside their section without carrying: 50 up gives
        // 0 with the minutes unchanged.
        QTest::newRow("seconds up 20 -> 30") << 0 << QTime(0, 3, 20) << "RU" << QTime(0, 3, 30);
        QTest::newRow("seconds down 20 -> 10") << 1 << QTime(0, 3, 20) << "RD" << QTime(0, 3, 10);
        QTest::newRow("seconds 50 up -> 0, no carry")
            << 2 << QTime(0, 5, 50) << "RU" << QTime(0, 5, 0);
        QTest::newRow("seconds 0 down -> 50") << 3 << QTime(0, 5, 0) << "RD" << QTime(0, 5, 50);
        QTest::newRow("seconds twice up") << 0 << QTime(0, 1, 0) << "RUU" << QTime(0, 1, 20);
        // Minutes wrap between 0 and 39, in both directions, seconds kept.
        QTest::newRow("minutes 39 up -> 0") << 1 << QTime(0, 39, 10) << "U" << QTime(0, 0, 10);
        QTest::newRow("minutes 0 down -> 39") << 2 << QTime(0, 0, 10) << "D" << QTime(0, 39, 10);
        QTest::newRow("minutes page up") << 3 << QTime(0, 12, 0) << "HP" << QTime(0, 22, 0);
        QTest::newRow("typed seconds 25 -> 20") << 0 << QTime(0, 1, 0) << "R25" << QTime(0, 1, 20);
        QTest::newRow("typed seconds 21 -> 30") << 1 << QTime(0, 1, 0) << "R21" << QTime(0, 1, 30);
        // Typed minutes above 39 are clamped to 39.
        QTest::newRow("typed minutes 45 -> 39") << 2 << QTime(0, 1, 0) << "45" << QTime(0, 39, 0);
        QTest::newRow("typed minutes then seconds")
            << 3 << QTime(0, 1, 0) << "1259" << QTime(0, 12, 50);
        // One digit typed into the minutes gives 7 minutes.
        QTest::newRow("single digit minutes 7") << 0 << QTime(0, 1, 0) << "7" << QTime(0, 7, 0);
        QTest::newRow("one digit taken on leaving")
            << 1 << QTime(0, 1, 40) << "R1T" << QTime(0, 1, 10);
        // Non-digit keys change nothing; this is the one row whose project stays unmarked.
        QTest::newRow("letters ignored") << 2 << QTime(0, 2, 0) << "ab:" << QTime(0, 2, 0);
    }
    void limitPickers() {
        QFETCH(int, which);
        QFETCH(QTime, start);
        QFETCH(QString, keys);
        QFETCH(QTime, result);
        MainWindowRig rig;
        // Limit(which) is assignable, so the start value goes straight into the project's globals;
        // RefreshSettingsControls then copies it into the pickers.
        rig.project().globals.Limit(which) = start;
        rig.window->RefreshSettingsControls();
        // Cleared after the refresh so only the keys played below can set it.
        rig.project().ProjectChanged = false;
        QVERIFY(rig.active);
        LimitPicker* picker = rig.window->GlobalSettingsBar()->LimitPickerAt(which);
        QCOMPARE(picker->Value(), start);
        picker->setFocus();
        PlayKeys(picker, keys);
        QCOMPARE(picker->Value(), result);
        QCOMPARE(rig.project().globals.Limit(which), result);
        // The text shows the same snapped value as two-digit minutes and seconds.
        QCOMPARE(picker->text(), result.toString(QStringLiteral("mm:ss")));
        // Every edit marks the project, even one the snapping undoes; ignored keys do not.
        QCOMPARE(rig.project().ProjectChanged,
                 QTest::currentDataTag() != QByteArray("letters ignored"));
    }

    void limitPickerArrowsWithTheMouse() {
        MainWindowRig rig;
        // TP is the limit the picker at index 1 shows, as the comparisons below require.
        rig.project().globals.TP = QTime(0, 0, 20);
        rig.window->RefreshSettingsControls();
        rig.project().ProjectChanged = false;
        LimitPicker* picker = rig.window->GlobalSettingsBar()->LimitPickerAt(1);
        // The picker starts on its minutes section, so the first click steps minutes.
        QCOMPARE(picker->CurrentSection(), LimitPicker::Minutes);
        ClickArrow(picker, false); // minutes 0 down: 59, snapped to 39
        QCOMPARE(rig.project().globals.TP, QTime(0, 39, 20));
        QVERIFY(rig.project().ProjectChanged);
        picker->SetCurrentSection(LimitPicker::Seconds);
        ClickArrow(picker, true); // 20 up: 21, snapped to 30
        QCOMPARE(rig.project().globals.TP, QTime(0, 39, 30));
        ClickArrow(picker, false); // 30 down: 29, snapped to 20
        ClickArrow(picker, false); // 20 down: 19, snapped to 10
        QCOMPARE(picker->Value(), QTime(0, 39, 10));
        QCOMPARE(rig.project().globals.TP, QTime(0, 39, 10));
        // The other limits are untouched.
        QCOMPARE(rig.project().globals.TAR, QTime(0, 0, 40));
    }

    // Typing digits into the level passwords: a digit overwrites its position, a
    // position not typed is a blank, masking shows '*' for each digit.
    void passwordEdits_data() {
        // field is the password level 1 to 3, whose stored length is the field's width; masked is
        // the text expected while masking is on.
        QTest::addColumn<int>("field");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("masked");
        QTest::newRow("overwrite first")
            << 2 << QByteArray("222") << "H7" << QByteArray("722") << "***";
        // Backspace turns a digit into a blank; the field keeps its length of four.
        QTest::newRow("backspace blanks")
            << 3 << QByteArray("3333") << "HRRB" << QByteArray("3 33") << "* **";
        // The two deleted positions become blanks and the 5 lands on the third, so "1234" becomes
        // "  54".
        QTest::newRow("delete blanks in place")
            << 3 << QByteArray("1234") << "HXX5" << QByteArray("  54") << "  **";
        QTest::newRow("letters refused")
            << 1 << QByteArray("11") << "Hx-" << QByteArray("11") << "**";
        // A two-position field keeps only the first two digits typed: 9876 into blanks gives 98.
        QTest::newRow("full field takes no more")
            << 1 << QByteArray("  ") << "H9876" << QByteArray("98") << "**";
        // Masking shows blanks as blanks; only digits turn into '*'.
        QTest::newRow("typed into blanks")
            << 2 << QByteArray("   ") << "HR5" << QByteArray(" 5 ") << " * ";
    }
    void passwordEdits() {
        QFETCH(int, field);
        QFETCH(QByteArray, start);
        QFETCH(QString, keys);
        QFETCH(QByteArray, result);
        QFETCH(QString, masked);
        MainWindowRig rig;
        // A reference into the project's globals, so the checks below see exactly what the edit
        // stored.
        QByteArray& stored = field == 1   ? rig.project().globals.passwordLevel1
                             : field == 2 ? rig.project().globals.passwordLevel2
                                          : rig.project().globals.passwordLevel3;
        stored = start;
        rig.window->RefreshSettingsControls();
        rig.project().ProjectChanged = false;
        PasswordEdit* edit = rig.window->GlobalSettingsBar()->PasswordEditAt(field);
        // The edit shows the stored bytes as Latin-1 text, blanks included.
        QCOMPARE(edit->text(), QString::fromLatin1(start));
        edit->setFocus();
        PlayKeys(edit, keys);
        QCOMPARE(edit->Value(), result);
        QCOMPARE(stored, result);
        QCOMPARE(edit->text(), QString::fromLatin1(result));
        // Only a changed value marks the project, so refused keys or an unchanged result leave it
        // unmarked.
        QCOMPARE(rig.project().ProjectChanged, result != start);

        rig.session().options.MaskowanieHasel = 2; // any non-zero value masks
        rig.window->ApplyPasswordMasking();
        QCOMPARE(edit->text(), masked);
        // Masking changes only the display; the value still holds the digits.
        QCOMPARE(edit->Value(), result);
        rig.session().options.MaskowanieHasel = 0;
        rig.window->ApplyPasswordMasking();
        QCOMPARE(edit->text(), QString::fromLatin1(result));
    }

    // The staff choices and the automatic-change time are saved with the project: the
    // user changing them marks it changed. The panel's date and time are not saved.
    void settingsControlsAndProjectChanged() {
        MainWindowRig rig;
        SettingsBar* bar = rig.window->GlobalSettingsBar();
        // A new project starts with staff absent, automatic change off and no changes marked.
        QVERIFY(bar->StaffAbsentRadio()->isChecked());
        QVERIFY(bar->AutoChangeOffRadio()->isChecked());
        QVERIFY(!rig.project().ProjectChanged);

        QTest::mouseClick(bar->StaffPresentRadio(), Qt::LeftButton);
        QVERIFY(rig.project().globals.staffPresent);
        QVERIFY(rig.project().ProjectChanged);
        rig.project().ProjectChanged = false;
        QTest::mouseClick(bar->AutoChangeOnRadio(), Qt::LeftButton);
        QVERIFY(rig.project().globals.autoChange);
        QVERIFY(rig.project().ProjectChanged);
        rig.project().ProjectChanged = false;
        QTest::mouseClick(bar->AutoChangeOffRadio(), Qt::LeftButton);
        QVERIFY(!rig.project().globals.autoChange);
        QVERIFY(rig.project().ProjectChanged);

        // A refresh from the project marks nothing.
        rig.project().ProjectChanged = false;
        rig.project().globals.staffPresent = false;
        rig.window->RefreshSettingsControls();
        QVERIFY(bar->StaffAbsentRadio()->isChecked());
        QVERIFY(!rig.project().ProjectChanged);

        {
            // The panel date and time are set while a TestClock is in place, limited to this
            // block.
            TestClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0)));
            bar->PanelDateEdit()->setFocus();
            bar->PanelDateEdit()->setDate(QDate(2030, 5, 6));
            bar->PanelTimeEdit()->setTime(QTime(11, 12, 13));
            QCOMPARE(rig.project().globals.panelClock.Date(), QDate(2030, 5, 6));
            QCOMPARE(rig.project().globals.panelClock.Time(), QTime(11, 12, 13));
            // Both values reach the project's panelClock, yet ProjectChanged stays false.
            QVERIFY(!rig.project().ProjectChanged);
        }

        bar->AutoChangeTimeEdit()->setFocus();
        // The edit starts at 00:00:00 with the hour section current, so one Up gives 01:00:00.
        QTest::keyClick(bar->AutoChangeTimeEdit(), Qt::Key_Up); // the hour section
        QCOMPARE(rig.project().globals.autoChangeTime, QTime(1, 0, 0));
        QVERIFY(rig.project().ProjectChanged);
    }

    // A name typed into a grid cell and not yet stored is a change: "Nowy" asks about it
    // rather than dropping it, and closing the program asks too.
    void typedCellIsAChangeForNewAndClose() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        TableWindow* addresses = rig.window->AddressWindow();
        addresses->Grid()->setFocus();
        // qWait(0) lets queued focus events be handled before the click.
        QTest::qWait(0);
        // Row 2, column 6 of the address grid; the field checked later is nazwa_adr.
        ClickCell(*addresses, CellOf(*addresses, 2, 6));
        Type(QStringLiteral("abc"));
        QVERIFY(GridOf(*addresses)->Editing());
        // While the text is only typed, the project is not yet marked.
        QVERIFY(!rig.project().ProjectChanged);

        QStringList questions;
        ModalTesting::Watch driver([&](QWidget* modal) {
            questions << ModalTesting::DialogText(modal);
            // Each question is recorded and answered with ANULUJ.
            return ModalTesting::ClickLater(modal, QStringLiteral("ANULUJ"));
        });
        QTest::mouseClick(rig.window->ToolBarButton(MainCommand::NewProject),
                          Qt::LeftButton); // "Nowy"
        QTRY_COMPARE(questions.size(), 1);
        QVERIFY(questions[0].contains(QStringLiteral("Dokonano zmian")));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // Before the question, the typed text is committed: abc is stored upper-cased as ABC and
        // the project is marked, although the answer was ANULUJ.
        QCOMPARE(FieldOf(rig.project().Tabela, 2, Tabela::nazwa_adr), QByteArray("ABC"));
        QVERIFY(rig.project().ProjectChanged);

        // The same for a close request, which "ANULUJ" refuses.
        rig.window->activateWindow();
        // The dialog took activation; the window must be active again before the grid takes focus
        // for the second round.
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        addresses->Grid()->setFocus();
        ClickCell(*addresses, CellOf(*addresses, 3, 6));
        Type(QStringLiteral("def"));
        QVERIFY(GridOf(*addresses)->Editing());
        rig.project().ProjectChanged = false;
        // close() returns false because ANULUJ refuses the close; the typed cell is stored all the
        // same.
        QVERIFY(!rig.window->close());
        QTRY_COMPARE(questions.size(), 2);
        QCOMPARE(FieldOf(rig.project().Tabela, 3, Tabela::nazwa_adr), QByteArray("DEF"));
    }

    // Ctrl+N, Ctrl+O and Ctrl+S run "Nowy", "Otwórz" and "Zapisz" while a cell is being
    // edited, and the edit is stored first.
    void projectCommandsFromTheKeyboard() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        TableWindow* addresses = rig.window->AddressWindow();
        // Each case pairs a standard shortcut with the button to click; Save has no answer because
        // no question comes.
        const struct {
            QKeySequence::StandardKey key;
            QString answer;
        } cases[] = {{QKeySequence::New, QStringLiteral("ANULUJ")},
                     {QKeySequence::Open, QStringLiteral("ANULUJ")},
                     {QKeySequence::Save, QString()}};
        // Each case edits its own row, 2, 3 and 4, so a stored value cannot come from an earlier
        // case.
        int row = 2;
        for (const auto& c : cases) {
            addresses->Grid()->setFocus();
            QTest::qWait(0);
            ClickCell(*addresses, CellOf(*addresses, row, 6));
            Type(QStringLiteral("xy"));
            QVERIFY(GridOf(*addresses)->Editing());
            QStringList shown;
            ModalTesting::Watch driver([&](QWidget* modal) {
                shown << modal->metaObject()->className();
                // A file dialog is rejected at once instead of clicking a button.
                if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                    files->reject();
                    return true;
                }
                return ModalTesting::ClickLater(modal, c.answer);
            });
            // keyClick takes key and modifiers separately, so the first combination of the
            // platform's standard sequence is split.
            const QKeySequence sequence(c.key);
            // The key goes to the focused widget while the cell is still being edited, to show the
            // shortcut works from inside an edit.
            QTest::keyClick(QApplication::focusWidget(), sequence[0].key(),
                            sequence[0].keyboardModifiers());
            QTRY_COMPARE(shown.size(), 1);
            // "Zapisz" asks nothing first: its save dialog comes at once.
            QCOMPARE(shown[0], c.key == QKeySequence::Save ? QStringLiteral("QFileDialog")
                                                           : QStringLiteral("TFZmiany"));
            QTRY_VERIFY(!QApplication::activeModalWidget());
            // Whichever dialog came, the typed xy is stored upper-cased.
            QCOMPARE(FieldOf(rig.project().Tabela, row, Tabela::nazwa_adr), QByteArray("XY"));
            rig.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
            ++row;
        }
    }

    // With CzasKomp on, the panel time follows the computer clock in whole seconds and the
    // panel date picker keeps its value; the date to send runs on past midnight. With it
    // off the pickers stand still, while the time to set runs on from the moment it was
    // typed, and an edit starts from that running time.
    void clockFollowsComputerTime() {
        // The test clock starts 600 ms past 23:58:00, two minutes before midnight, so whole
        // seconds read 23:58:00.
        TestClock clock(QDateTime(QDate(2026, 3, 14), QTime(23, 58, 0, 600)));
        MainWindowRig rig;
        SettingsBar* bar = rig.window->GlobalSettingsBar();
        const PanelClock& panel = rig.project().globals.panelClock;
        bar->PanelDateEdit()->setDate(QDate(2001, 2, 3));
        bar->PanelTimeEdit()->setTime(QTime(1, 1, 1));
        rig.window->SetClockRunning(true);
        // Running, the time edit shows the clock truncated to whole seconds, dropping the 600 ms.
        QTRY_COMPARE(bar->PanelTimeEdit()->time(), QTime(23, 58, 0));
        // Now() pairs the date picker's date with the clock's time, in UTC.
        QCOMPARE(panel.Now(), QDateTime(QDate(2001, 2, 3), QTime(23, 58, 0), Qt::UTC));
        // 90 s later: 23:58:00.6 + 90 s = 23:59:30.6, shown as 23:59:30.
        clock.Advance(90000);
        QTRY_COMPARE(bar->PanelTimeEdit()->time(), QTime(23, 59, 30));
        // Another 60 s crosses midnight: 00:00:30.6.
        clock.Advance(60000);
        QTRY_COMPARE(bar->PanelTimeEdit()->time(), QTime(0, 0, 30));
        QCOMPARE(bar->PanelDateEdit()->date(), QDate(2001, 2, 3));
        // The date picker still shows 2001-02-03, while Now() has moved on to the next day.
        QCOMPARE(panel.Now(), QDateTime(QDate(2001, 2, 4), QTime(0, 0, 30), Qt::UTC));
        // Clock ticks never mark the project.
        QVERIFY(!rig.project().ProjectChanged);

        rig.window->SetClockRunning(false);
        // Stopping the clock stops the timer that refreshes the display.
        QVERIFY(!rig.window->ClockTimer()->isActive());
        bar->PanelTimeEdit()->setTime(QTime(1, 1, 1));
        // 300 s, five minutes, pass.
        clock.Advance(300000);
        QCOMPARE(bar->PanelTimeEdit()->time(), QTime(1, 1, 1));
        // The shown time stands still, but Time() runs on from the moment 01:01:01 was set:
        // 01:01:01 + 5 min = 01:06:01.
        QCOMPARE(panel.Time(), QTime(1, 6, 1));
        // Up on the hours goes from the running time, not from the one shown.
        bar->PanelTimeEdit()->setFocus();
        // Focusing the edit replaces the frozen display with the running time.
        QCOMPARE(bar->PanelTimeEdit()->time(), QTime(1, 6, 1));
        bar->PanelTimeEdit()->setCurrentSection(QDateTimeEdit::HourSection);
        QTest::keyClick(bar->PanelTimeEdit(), Qt::Key_Up);
        // One hour up from 01:06:01 gives 02:06:01, stored in the panel clock without marking the
        // project.
        QCOMPARE(panel.Time(), QTime(2, 6, 1));
        QVERIFY(!rig.project().ProjectChanged);
    }

    // Closing a table window minimises it; its toolbar button brings it back in its
    // normal size and in front.
    void tableWindowsCloseToMinimised() {
        MainWindowRig rig;
        TFMain& w = *rig.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        struct Case {
            TableWindow* window;
            QToolButton* button;
        };
        // Each table window paired with the toolbar button that shows it.
        const Case cases[] = {{w.AddressWindow(), w.ToolBarButton(MainCommand::ShowAddresses)},
                              {w.ZoneWindow(), w.ToolBarButton(MainCommand::ShowZones)},
                              {w.DeviceWindow(), w.ToolBarButton(MainCommand::ShowDevices)},
                              {w.SubPanelWindow(), w.ToolBarButton(MainCommand::ShowSubPanels)}};
        for (const Case& c : cases) {
            QMdiSubWindow* sub = w.FrameOf(c.window);
            QVERIFY(sub);
            // Saved to check that the button restores the size from before minimising.
            const QSize normal = sub->size();
            // close() returns false: the close is refused, the window is minimised and remains
            // shown.
            QVERIFY(!sub->close());
            QVERIFY(sub->isMinimized());
            QVERIFY(!sub->isHidden());
            QTest::mouseClick(c.button, Qt::LeftButton);
            QVERIFY(!sub->isMinimized());
            QCOMPARE(sub->size(), normal);
            // The button also makes it the MDI area's active sub-window.
            QCOMPARE(w.TableArea()->activeSubWindow(), sub);
        }
    }

    // The six per-item buttons follow PokazWyPo; the passwords panel's "wyślij" stays.
    void sendGetVisibility() {
        MainWindowRig rig;
        SettingsBar* bar = rig.window->GlobalSettingsBar();
        // PokazWyPo 0 hides the per-item get and send buttons, checked below for all six.
        rig.session().options.PokazWyPo = 0;
        rig.window->ApplySendGetVisibility();
        for (QToolButton* b :
             {bar->ClockGetButton(), bar->ClockSendButton(), bar->LimitsGetButton(),
              bar->LimitsSendButton(), bar->StaffGetButton(), bar->StaffSendButton()}) {
            QVERIFY(b->isHidden());
        }
        QVERIFY(!bar->PasswordsSendButton()->isHidden());
        // The toolbar's GetAll is not among the buttons PokazWyPo controls.
        QVERIFY(!rig.window->ToolBarButton(MainCommand::GetAll)->isHidden());
        // A non-zero value shows them again; the staff send button is checked as a sample.
        rig.session().options.PokazWyPo = 5;
        rig.window->ApplySendGetVisibility();
        QVERIFY(!bar->StaffSendButton()->isHidden());
    }

    // Hints show the moment the mouse is over a button or a limit caption, unless hints
    // are switched off.
    void immediateHints() {
        MainWindowRig rig;
        TFMain& w = *rig.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Caption 0 is TAR's, as its hint shows.
        QLabel* tar = w.GlobalSettingsBar()->LimitCaption(0);
        QTest::mouseMove(tar);
        // QTRY polls until the hint appears, without waiting out a hover delay first.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("TAR - czas oczekiwania centraki na ponowienie "
                                                  "alarmu \nz czujki z kasowaniem po resecie"));
        QTest::mouseMove(w.GlobalSettingsBar()->PasswordsSendButton());
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Wyślij hasła do centrali"));
        QTest::mouseMove(w.TableArea()); // leaving the button hides its hint
        QTRY_VERIFY(!QToolTip::isVisible());

        // WyswietlajPodpowiedzi 0 switches hints off once ApplyHints reads it.
        rig.session().options.WyswietlajPodpowiedzi = 0;
        w.ApplyHints();
        QVERIFY(!w.HintsShown());
        QTest::mouseMove(w.ToolBarButton(MainCommand::NewProject));
        // 50 ms gives a hint time to appear; if one does, its text is printed with the failure.
        QTest::qWait(50);
        QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
    }

    // Every control reaches screen readers by a name: its caption, or its hint.
    void accessibleNames() {
        MainWindowRig rig;
        QStringList missing;
        // findChildren searches recursively, so the settings bar, toolbar and table windows are
        // all covered.
        for (QWidget* w : rig.window->findChildren<QWidget*>()) {
            bool inTableWindow = false;
            // Walks up the parents so any widget nested at any depth in a table window is skipped.
            for (QWidget* p = w; p && !inTableWindow; p = p->parentWidget()) {
                inTableWindow = qobject_cast<TableWindow*>(p) != nullptr;
            }
            if (inTableWindow) {
                continue; // the grids' own controls are the table windows' business
            }
            // Buttons, spin boxes and line edits count as controls, except the line edit a spin
            // box owns, which is named through the spin box.
            const bool control =
                qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                (qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parent()));
            // A name of only whitespace counts as missing.
            if (control && AccessibleName(w).trimmed().isEmpty()) {
                // Class and object name identify each unnamed control in the failure message.
                missing << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                               w->objectName();
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        SettingsBar* bar = rig.window->GlobalSettingsBar();
        // Samples: the picker at index 3 takes its caption TSA, password level 2 and the
        // auto-change time take their labels, and the staff get button takes its text.
        QCOMPARE(AccessibleName(bar->LimitPickerAt(3)), QStringLiteral("TSA"));
        QCOMPARE(AccessibleName(bar->PasswordEditAt(2)), QStringLiteral("Poziom 2:"));
        QCOMPARE(AccessibleName(bar->AutoChangeTimeEdit()), QStringLiteral("auto. zm.:"));
        QCOMPARE(AccessibleName(bar->StaffGetButton()), QStringLiteral("pobierz"));
    }
};

// Creates the QApplication that widget tests need and runs every slot of the class.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
