// Typing times into the main window's pickers: digits fill the sections from the left,
// whichever section was clicked; ":" moves on; the limits are snapped as the arrows are.
#include "limitpicker.h"
#include "model.h"
#include "projecttesting.h"
#include "settingsbar.h"
#include "shelltesting.h"
#include "typing.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

namespace {

// Each value travels through the test data as an int and is turned back with Start(start).
// ClickLast aims at the last character of the picker's text, whatever its length.
enum class Start { Focus, ClickMinutes, ClickSeconds, ClickLast };

// Enter and the checks read and click the picker through this line edit, so they rely on each
// picker holding one.
QLineEdit* EditOf(QWidget* picker) {
    return picker->findChild<QLineEdit*>();
}

// Puts the cursor into the picker the way a user would: by the focus alone, or by a click
// on the first, the second or the last section of its text.
void Enter(QWidget* picker, Start start) {
    // Focus comes first, with the Tab reason, so a Focus row leaves the cursor where the picker
    // puts it on tab focus, and every click lands on a widget that already has focus.
    picker->setFocus(Qt::TabFocusReason);
    if (start == Start::Focus) {
        return;
    }
    QLineEdit* edit = EditOf(picker);
    const QString text = edit->text();
    // Positions 1 and 4 sit in the minutes and seconds of "05:30". In "21:45:50", position 4 is in
    // the minutes, which is why the "panel time, click on the minutes" row uses ClickSeconds. For
    // "01.02.2027", size minus one is 9, in the year.
    const int pos = start == Start::ClickMinutes   ? 1
                    : start == Start::ClickSeconds ? 4
                                                   : int(text.size()) - 1;
    // The place of that character on the screen, from the edit's own cursor geometry.
    edit->setCursorPosition(pos);
    // This runs after the cursor was moved to pos, so the rectangle is that character's.
    const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QTest::mouseClick(edit, Qt::LeftButton, {}, at);
    // A click may select the whole section instead of placing the cursor, so either outcome
    // passes.
    QCOMPARE(edit->cursorPosition() == pos || edit->hasSelectedText(), true);
}

} // namespace

class TestTypedTimes : public QObject {
    Q_OBJECT

  private slots:
    void limits_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QTime>("before");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QTime>("after");
        // Rows are added in column order; start is stored as int because the column type is int.
        const auto add = [](const char* tag, int which, QTime before, Start start, const char* keys,
                            QTime after) {
            QTest::newRow(tag) << which << before << int(start) << QString::fromLatin1(keys)
                               << after;
        };
        add("01:00 typed after a click on the seconds", 0, QTime(0, 0, 0), Start::ClickSeconds,
            "01:00", QTime(0, 1, 0));
        add("01:00 typed after a click on the minutes", 1, QTime(0, 5, 30), Start::ClickMinutes,
            "01:00", QTime(0, 1, 0));
        add("01:00 typed after the focus came by Tab", 2, QTime(0, 5, 30), Start::Focus, "01:00",
            QTime(0, 1, 0));
        add("digits without the colon fill both", 3, QTime(0, 0, 0), Start::ClickSeconds, "0130",
            QTime(0, 1, 30));
        add("colon after one minute digit", 0, QTime(0, 9, 40), Start::ClickSeconds, "2:50",
            QTime(0, 2, 50));
        add("one digit from the seconds goes to the minutes", 1, QTime(0, 3, 20),
            Start::ClickSeconds, "7T", QTime(0, 7, 20));
        // The seconds 21 come out as 30, so the expected value is 10:30.
        add("typed seconds snapped up", 2, QTime(0, 0, 0), Start::ClickSeconds, "10:21",
            QTime(0, 10, 30));
        // Minutes 45 come out as 39, so the expected value is 39:00.
        add("typed minutes above 39 snapped", 3, QTime(0, 0, 0), Start::ClickSeconds, "45:00",
            QTime(0, 39, 0));
        // "0130" makes 01:30; the next "2" starts a new value in the minutes while the seconds
        // keep 30, giving 02:30.
        add("after the seconds a new value begins", 0, QTime(0, 0, 0), Start::ClickSeconds,
            "01302T", QTime(0, 2, 30));
        add("Right chooses the seconds from the keyboard", 1, QTime(0, 4, 0), Start::ClickMinutes,
            "R25", QTime(0, 4, 20));
    }
    void limits() {
        QFETCH(int, which);
        QFETCH(QTime, before);
        QFETCH(int, start);
        QFETCH(QString, keys);
        QFETCH(QTime, after);
        MainWindowRig rig;
        QVERIFY(rig.active);
        // The starting value is set before the refresh, so the picker shows it. ProjectChanged is
        // then cleared so that the final check proves the typing marked the project.
        rig.project().globals.Limit(which) = before;
        rig.window->RefreshSettingsControls();
        rig.project().ProjectChanged = false;
        LimitPicker* picker = rig.window->GlobalSettingsBar()->LimitPickerAt(which);
        Enter(picker, Start(start));
        PlayKeys(picker, keys);
        // The picker and the project must both hold the typed value, so the keys reached the model
        // and not only the display.
        QCOMPARE(picker->Value(), after);
        QCOMPARE(rig.project().globals.Limit(which), after);
        QVERIFY(rig.project().ProjectChanged);
    }

    // The clock pickers of the settings bar: the same rule over hours, minutes and seconds
    // (and day, month, year); the automatic-change time reaches the project.
    void clockPickers_data() {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("auto change, click on the seconds")
            << "auto" << int(Start::ClickLast) << "12:30:00"
            << "12:30:00";
        QTest::newRow("auto change, digits only") << "auto" << int(Start::ClickSeconds) << "073015"
                                                  << "07:30:15";
        QTest::newRow("panel time, click on the minutes")
            << "time" << int(Start::ClickSeconds) << "08:05:00"
            << "08:05:00";
        QTest::newRow("panel date, click on the year")
            << "date" << int(Start::ClickLast) << "01.02.2027"
            << "01.02.2027";
    }
    void clockPickers() {
        QFETCH(QString, picker);
        QFETCH(int, start);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        MainWindowRig rig;
        QVERIFY(rig.active);
        // The automatic-change time and the panel clock are both set to 21:45:50, so every typed
        // text differs from what was shown before.
        rig.project().globals.autoChangeTime = QTime(21, 45, 50);
        // The computer's clock stands still while the keys are played.
        TestClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0)));
        rig.project().globals.panelClock.SetDate(QDate(2026, 11, 28));
        rig.project().globals.panelClock.SetTime(QTime(21, 45, 50));
        rig.window->RefreshSettingsControls();
        SettingsBar* bar = rig.window->GlobalSettingsBar();
        // The static_cast gives the three branches of the conditional one pointer type.
        QDateTimeEdit* edit = picker == QLatin1String("auto") ? bar->AutoChangeTimeEdit()
                              : picker == QLatin1String("time")
                                  ? static_cast<QDateTimeEdit*>(bar->PanelTimeEdit())
                                  : bar->PanelDateEdit();
        Enter(edit, Start(start));
        PlayKeys(edit, keys);
        // The comparison is on the displayed text, so the leading zeros in "07:30:15" are checked
        // too.
        QCOMPARE(EditOf(edit)->text(), shown);
        if (picker == QLatin1String("auto")) {
            QCOMPARE(rig.project().globals.autoChangeTime.toString(QStringLiteral("HH:mm:ss")),
                     shown);
        } else if (picker == QLatin1String("time")) {
            QCOMPARE(rig.project().globals.panelClock.Time().toString(QStringLiteral("HH:mm:ss")),
                     shown);
        } else {
            // "01.02.2027" is read as day, month, year, which gives 1 February 2027.
            QCOMPARE(rig.project().globals.panelClock.Date(), QDate(2027, 2, 1));
        }
    }
};

// QTEST_MAIN runs the slots in a widget application, which the pickers and mouse clicks need.
QTEST_MAIN(TestTypedTimes)
#include "test_typedtimes.moc"
