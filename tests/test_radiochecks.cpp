// Every radio button of the program acts when it becomes checked, however that happens:
// a click, or a screen reader's toggle through the accessibility interface, which checks
// the button without clicking it.

#include "settingsbar.h"
#include "shelltesting.h"
#include "tablemodel.h"
#include "tablewindow.h"
#include "tfcp.h"
#include "tfmuw.h"
#include "tfstrefy.h"
#include "tftabela.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace {

// What a screen reader does to check a radio button.
void ToggleAsAScreenReader(QRadioButton* radio) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(radio);
    QVERIFY(iface);
    QAccessibleActionInterface* actions = iface->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(radio->isChecked());
}

} // namespace

class TestRadioChecks : public QObject {
    Q_OBJECT

  private slots:
    // The filter of a table window follows the radio that becomes checked; a new project
    // has no row that passes these filters.
    void filtersFollowTheCheck_data() {
        QTest::addColumn<int>("window"); // 0 addresses, 1 zones, 2 devices, 3 panels
        QTest::addColumn<int>("choice");
        QTest::newRow("Adresy Zablokowane") << 0 << 2;
        QTest::newRow("Strefy Zablokowane") << 1 << 2;
        QTest::newRow("Strefy Zdefiniowane") << 1 << 1;
        QTest::newRow("MUW W systemie") << 2 << 1;
        QTest::newRow("CP W systemie") << 3 << 1;
    }
    void filtersFollowTheCheck() {
        QFETCH(int, window);
        QFETCH(int, choice);
        MainWindowRig rig;
        TableWindow* const windows[] = {rig.window->AddressWindow(), rig.window->ZoneWindow(),
                                        rig.window->DeviceWindow(), rig.window->SubPanelWindow()};
        TableWindow* w = windows[window];
        const int all = w->Model()->rowCount();
        QVERIFY(all > 0);
        ToggleAsAScreenReader(w->FilterRadio(choice));
        QCOMPARE(rig.project().view.Filter(w->Table()), choice);
        QCOMPARE(w->Model()->rowCount(), 0);
        QVERIFY(!w->Grid()->isEnabled());
        // And back to "Możliwe" the same way.
        ToggleAsAScreenReader(w->FilterRadio(0));
        QCOMPARE(rig.project().view.Filter(w->Table()), 0);
        QCOMPARE(w->Model()->rowCount(), all);
        QVERIFY(w->Grid()->isEnabled());
        // A click on the radio already checked applies its filter once more, and a click
        // on another one applies that one once.
        QTest::mouseClick(w->FilterRadio(choice), Qt::LeftButton);
        QCOMPARE(w->Model()->rowCount(), 0);
        QTest::mouseClick(w->FilterRadio(choice), Qt::LeftButton);
        QCOMPARE(w->Model()->rowCount(), 0);
    }

    // The staff settings' two radio pairs of the main window.
    void staffPairsFollowTheCheck() {
        MainWindowRig rig;
        SettingsBar* bar = rig.window->GlobalSettingsBar();
        QVERIFY(!rig.project().globals.staffPresent);
        ToggleAsAScreenReader(bar->StaffPresentRadio());
        QVERIFY(rig.project().globals.staffPresent);
        ToggleAsAScreenReader(bar->StaffAbsentRadio());
        QVERIFY(!rig.project().globals.staffPresent);
        QVERIFY(!rig.project().globals.autoChange);
        ToggleAsAScreenReader(bar->AutoChangeOnRadio());
        QVERIFY(rig.project().globals.autoChange);
        ToggleAsAScreenReader(bar->AutoChangeOffRadio());
        QVERIFY(!rig.project().globals.autoChange);
    }
};

QTEST_MAIN(TestRadioChecks)
#include "test_radiochecks.moc"
