/*
 * Tests the functions that edit a project's global settings: the four time limits, the three level
 * passwords, the staff and automatic-change choices, and the panel clock. Each test builds a fresh
 * Project, calls one setter, and checks both the returned value and the field left in p.globals.
 * The limit, password and staff tests also expect ProjectChanged to turn true, starting from false
 * in a new project. The panel clock test expects it to stay false. A TestClock set to a fixed
 * moment and advanced by hand drives the clock test, so its expected times can be worked out
 * exactly.
 */
#include "globaledits.h"
#include "model.h"
#include "projecttesting.h"

#include <QTest>

class TestGlobalEdits : public QObject {
    Q_OBJECT

  private slots:
    // Each row gives a limit's index, the time typed and the time expected back. The index follows
    // the order TAR, TP, TS, TSA of the before array in the test. The expected times are the
    // setter's own snapping rules, which the test does not compute. The last two rows show that
    // the hour part is dropped, so 3:12:30 becomes 0:12:30, and that an invalid QTime is stored as
    // zero.
    void timeLimitSnapsAndMarksChanged_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QTime>("typed");
        QTest::addColumn<QTime>("stored");
        QTest::newRow("TAR 25 s down") << 0 << QTime(0, 0, 25) << QTime(0, 0, 20);
        QTest::newRow("TP 21 s up") << 1 << QTime(0, 0, 21) << QTime(0, 0, 30);
        QTest::newRow("TS 45 min") << 2 << QTime(0, 45, 0) << QTime(0, 39, 0);
        QTest::newRow("TSA 40 min") << 3 << QTime(0, 40, 10) << QTime(0, 0, 10);
        QTest::newRow("51 s, no carry") << 0 << QTime(0, 5, 51) << QTime(0, 5, 0);
        QTest::newRow("greatest") << 1 << QTime(0, 59, 59) << QTime(0, 39, 50);
        QTest::newRow("hour dropped") << 2 << QTime(3, 12, 30) << QTime(0, 12, 30);
        QTest::newRow("invalid is zero") << 3 << QTime() << QTime(0, 0, 0);
    }
    void timeLimitSnapsAndMarksChanged() {
        QFETCH(int, which);
        QFETCH(QTime, typed);
        QFETCH(QTime, stored);
        Project p;
        // The other three limits are copied first, so the loop at the end can show that an edit
        // touches only the chosen one.
        const std::array<QTime, 4> before{p.globals.TAR, p.globals.TP, p.globals.TS, p.globals.TSA};
        QVERIFY(!p.ProjectChanged);
        QCOMPARE(SetTimeLimit(p, which, typed), stored);
        QCOMPARE(p.globals.Limit(which), stored);
        QVERIFY(p.ProjectChanged);
        for (int other = 0; other < 4; ++other) {
            if (other != which) {
                QCOMPARE(p.globals.Limit(other), before[size_t(other)]);
            }
        }
    }

    // The rows show the fixed widths: level 1 holds 2 characters, level 2 holds 3 and level 3
    // holds 4. So "12" is padded to "12  " and "123456" is cut to "1234". A character that is not
    // a digit becomes a blank, so "a9*" is stored as " 9 ", and empty input becomes all blanks.
    void levelPasswordKeepsPositions_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("level 1 full") << 1 << QByteArray("47") << QByteArray("47");
        QTest::newRow("level 2 second blank") << 2 << QByteArray("1 3") << QByteArray("1 3");
        QTest::newRow("level 3 short padded") << 3 << QByteArray("12") << QByteArray("12  ");
        QTest::newRow("level 3 too long cut") << 3 << QByteArray("123456") << QByteArray("1234");
        QTest::newRow("letters become blanks") << 2 << QByteArray("a9*") << QByteArray(" 9 ");
        QTest::newRow("empty") << 1 << QByteArray() << QByteArray("  ");
    }
    void levelPasswordKeepsPositions() {
        QFETCH(int, field);
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, stored);
        Project p;
        const QByteArray level1 = p.globals.passwordLevel1;
        QCOMPARE(SetLevelPassword(p, field, typed), stored);
        const QByteArray& held = field == 1   ? p.globals.passwordLevel1
                                 : field == 2 ? p.globals.passwordLevel2
                                              : p.globals.passwordLevel3;
        QCOMPARE(held, stored);
        // The stored width must match LevelPasswordLength for every input, whether it was padded
        // or cut.
        QCOMPARE(held.size(), LevelPasswordLength(field));
        QVERIFY(p.ProjectChanged);
        // Level 1 is the field being edited when field is 1, so it is compared with its old value
        // only for the other two levels.
        if (field != 1) {
            QCOMPARE(p.globals.passwordLevel1, level1);
        }
    }

    void staffChoicesMarkChangedOnlyWhenDifferent() {
        Project p;
        // Setting false on a new project must leave ProjectChanged false, so both choices start
        // false and an unchanged value makes no change.
        SetStaffPresent(p, false);
        SetAutoChange(p, false);
        QVERIFY(!p.ProjectChanged);
        SetStaffPresent(p, true);
        QVERIFY(p.globals.staffPresent);
        QVERIFY(p.ProjectChanged);
        // Cleared by hand so the next check sees only what SetAutoChange did.
        p.ProjectChanged = false;
        SetAutoChange(p, true);
        QVERIFY(p.globals.autoChange);
        QVERIFY(p.ProjectChanged);
        p.ProjectChanged = false;
        // Milliseconds are dropped: 7:30:15.500 is stored as 7:30:15.
        SetAutoChangeTime(p, QTime(7, 30, 15, 500));
        QCOMPARE(p.globals.autoChangeTime, QTime(7, 30, 15));
        QVERIFY(p.ProjectChanged);
    }

    // The date and time typed run on with the computer's clock from the moment they were
    // typed, keeping their distance from it; neither marks the project changed.
    void panelClockLeavesProjectUnchanged() {
        TestClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 0, 0, 700)));
        Project p;
        SetPanelDate(p, QDate(2031, 2, 28));
        SetPanelTime(p, QTime(23, 59, 58, 900));
        QCOMPARE(p.globals.panelClock.Now(),
                 QDateTime(QDate(2031, 2, 28), QTime(23, 59, 58), Qt::UTC));
        // An invalid date is ignored, and the panel keeps the date set before.
        SetPanelDate(p, QDate());
        QCOMPARE(p.globals.panelClock.Date(), QDate(2031, 2, 28));
        QVERIFY(!p.ProjectChanged);
        // 2.5 s carries the panel time past midnight, and since 2031 is not a leap year the date
        // rolls from 28 February to 1 March.
        clock.Advance(2500);
        QCOMPARE(p.globals.panelClock.Now(), QDateTime(QDate(2031, 3, 1), QTime(0, 0, 1), Qt::UTC));
        // A time typed keeps the date of its moment; a date typed, the running time.
        SetPanelTime(p, QTime(8, 0, 0));
        clock.Advance(60000);
        QCOMPARE(p.globals.panelClock.Now(), QDateTime(QDate(2031, 3, 1), QTime(8, 1, 0), Qt::UTC));
        SetPanelDate(p, QDate(2026, 3, 14));
        clock.Advance(1000);
        QCOMPARE(p.globals.panelClock.Now(),
                 QDateTime(QDate(2026, 3, 14), QTime(8, 1, 1), Qt::UTC));
        QVERIFY(!p.ProjectChanged);
        // A new project runs as the computer's clock.
        NewProject(p);
        QCOMPARE(p.globals.panelClock.OffsetSeconds(), 0);
        // The computer's clock started at 9:00:00.700 and was advanced 2.5 s, 60 s and 1 s,
        // reaching 9:01:04.200. With the offset back at 0, that shows as 9:01:04.
        QCOMPARE(p.globals.panelClock.Time(), QTime(9, 1, 4));
    }
};

// Builds a main that runs every private slot without creating an application object.
QTEST_APPLESS_MAIN(TestGlobalEdits)
#include "test_globaledits.moc"
