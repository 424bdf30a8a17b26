// "Okno > Sterowania" on the real main window: the matrix of the open project follows
// what is typed into the table windows and taken back, and Enter or a double click
// brings a device's row forward in the executive devices window.

#include "causeeffectwindow.h"
#include "modaltesting.h"
#include "model.h"
#include "projecttesting.h"
#include "propagation.h"
#include "shelltesting.h"
#include "tablewindowtesting.h"
#include "tfmuw.h"
#include "tfstrefy.h"
#include "tftabela.h"
#include "typedpicklist.h"
#include "typing.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QWindow>

namespace {

// Zone 3 holds addresses 10 and 11 in the system; device 01 follows zone 3, device 02
// address 20 (in zone 4), both in the system.
void MakeSite(Project& p) {
    for (int a : {10, 11, 20}) {
        QVERIFY(EditRow(p.Tabela, a, [a](TableStore& t) {
            t.SetInteger(Tabela::nr_str, a == 20 ? 4 : 3);
            t.SetInteger(Tabela::w_systemie, 1);
        }));
    }
    for (int n : {1, 2}) {
        QVERIFY(EditRow(p.MUW, n, [n](TableStore& t) {
            t.SetInteger(MUW::w_systemie, 1);
            t.SetInteger(MUW::zalaczanie, 3);
            t.SetInteger(MUW::el_zal_1, n == 1 ? 202 : 1020);
        }));
    }
    PropagateZoneInfo(p);
    p.history.Clear();
}

// The grid as shown: "row head|cell|cell...", the condition rows first.
QStringList Shown(const CauseEffectWindow& w) {
    const QAbstractItemModel* m = w.Grid()->model();
    QStringList rows;
    QStringList heads{QString()};
    for (int c = 0; c < m->columnCount(); ++c) {
        heads << m->headerData(c, Qt::Horizontal).toString().replace(QLatin1Char('\n'), ' ');
    }
    rows << heads.join(QLatin1Char('|'));
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells{m->headerData(r, Qt::Vertical).toString()};
        for (int c = 0; c < m->columnCount(); ++c) {
            cells << m->index(r, c).data().toString();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QModelIndex CellAt(const CauseEffectWindow& w, const QString& rowHead, const QString& label) {
    const QAbstractItemModel* m = w.Grid()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        for (int c = 0; c < m->columnCount(); ++c) {
            if (m->headerData(r, Qt::Vertical).toString() == rowHead &&
                m->headerData(c, Qt::Horizontal).toString().startsWith(label)) {
                return m->index(r, c);
            }
        }
    }
    return {};
}

// Opens the window from the keyboard, as "Okno > Sterowania" does.
CauseEffectWindow* OpenFromKeyboard(MainWindowRig& rig) {
    QTest::keyClick(rig.window.get(), Qt::Key_5, Qt::ControlModifier);
    auto* w = rig.window->CauseEffect();
    return w && QTest::qWaitForWindowExposed(w) ? w : nullptr;
}

// The main window active again, as a click into it makes it (the offscreen platform
// activates no window on a click).
void BackToMainWindow(MainWindowRig& rig) {
    // Waiting for it to be active would not do: a window counts as active while a window
    // of its own is.
    rig.window->windowHandle()->requestActivate();
    QTRY_COMPARE(QGuiApplication::focusWindow(), rig.window->windowHandle());
}

} // namespace

class TestCauseEffectWindow : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { ModalTesting::Finish(); }

    // An element typed into the executive devices window, a zone renamed in the zones
    // window, an address taken out of the system: the matrix shows each at once, and
    // "Cofnij" takes it back there too.
    void followsEveryEdit() {
        MainWindowRig rig;
        QVERIFY(rig.active);
        MakeSite(rig.project());
        CauseEffectWindow* w = OpenFromKeyboard(rig);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->Grid()->hasFocus());
        QCOMPARE(Shown(*w), (QStringList{
                                "|UW 01 URZ WY NR 01|UW 02 URZ WY NR 02",
                                "Załączanie|elementy w alarmie 2-go stopnia|elementy w alarmie "
                                "2-go stopnia",
                                "Wyłączanie|zasilanie|zasilanie",
                                "T_D|00:00|00:00",
                                "STR: 03 STREFA NR 03|X|",
                                "ADR: 020 ADRES NR 020||X",
                            }));

        // Device 02 gets zone 3 as its second element, typed into its cell.
        TFMUW& devices = *rig.window->DeviceWindow();
        rig.window->ShowTableWindow(&devices);
        BackToMainWindow(rig);
        ClickCell(devices, CellOf(devices, 2, 9));
        devices.Grid()->setFocus();
        Type(QStringLiteral("S"));
        auto* list =
            qobject_cast<TypedPickList*>(devices.Grid()->indexWidget(CellOf(devices, 2, 9)));
        QVERIFY(list);
        Type(QStringLiteral("TR: 03"));
        list->lineEdit()->del();
        Press(Qt::Key_Return);
        QTRY_COMPARE(Shown(*w).value(4), QStringLiteral("STR: 03 STREFA NR 03|X|X"));
        const QModelIndex link =
            CellAt(*w, QStringLiteral("STR: 03 STREFA NR 03"), QStringLiteral("UW 02"));
        QCOMPARE(link.data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("STR: 03 STREFA NR 03 steruje UW 02 URZ WY NR 02 (El z-w UW 2); "
                                "załączanie: elementy w alarmie 2-go stopnia; wyłączanie: "
                                "zasilanie; T_D 00:00"));
        // The hint names the link while hints are on.
        rig.session().options.WyswietlajPodpowiedzi = 1;
        QCOMPARE(link.data(Qt::ToolTipRole), link.data(Qt::AccessibleDescriptionRole));
        rig.session().options.WyswietlajPodpowiedzi = 0;
        QVERIFY(!link.data(Qt::ToolTipRole).isValid());

        // The zone renamed in the zones window.
        TFStrefy& zones = *rig.window->ZoneWindow();
        rig.window->ShowTableWindow(&zones);
        ClickCell(zones, CellOf(zones, 3, 1));
        zones.Grid()->setFocus();
        Type(QStringLiteral("PARTER"));
        Press(Qt::Key_Return);
        QTRY_COMPARE(Shown(*w).value(4), QStringLiteral("STR: 03 PARTER|X|X"));
        QCOMPARE(w->Grid()->model()->headerData(3, Qt::Vertical, Qt::AccessibleDescriptionRole),
                 QVariant(QStringLiteral("STR: 03 PARTER: adresy w systemie 10–11 (2)")));

        // Undo from the main window takes the name back, then the element.
        rig.window->Action(MainCommand::Undo)->trigger();
        QTRY_COMPARE(Shown(*w).value(4), QStringLiteral("STR: 03 STREFA NR 03|X|X"));
        rig.window->Action(MainCommand::Undo)->trigger();
        QTRY_COMPARE(Shown(*w).value(4), QStringLiteral("STR: 03 STREFA NR 03|X|"));

        // Device 01 out of the system: its column goes; none left but 02.
        rig.window->ShowTableWindow(&devices);
        QVERIFY(
            EditRow(rig.project().MUW, 1, [](TableStore& t) { t.SetInteger(MUW::w_systemie, 0); }));
        QTRY_COMPARE(Shown(*w), (QStringList{
                                    "|UW 02 URZ WY NR 02",
                                    "Załączanie|elementy w alarmie 2-go stopnia",
                                    "Wyłączanie|zasilanie",
                                    "T_D|00:00",
                                    "ADR: 020 ADRES NR 020|X",
                                }));
        // A new project: no device in the system, and the window says so.
        QVERIFY(
            EditRow(rig.project().MUW, 2, [](TableStore& t) { t.SetInteger(MUW::w_systemie, 0); }));
        QTRY_COMPARE(w->Grid()->model()->columnCount(), 0);
        QCOMPARE(w->Summary()->text(),
                 QStringLiteral("Żadne urządzenie wykonawcze nie jest w systemie."));
    }

    // Enter on a cell, a double click on a cell or on a column's head: the executive
    // devices window comes forward with that device's row current, at the element column
    // of the link.
    void bringsTheDeviceRowForward_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("column"); // the device window's grid column expected
        QTest::newRow("Enter on a link") << "Enter"
                                         << "ADR: 020 ADRES NR 020" << 8;
        QTest::newRow("Enter on a condition") << "Enter"
                                              << "T_D" << 0;
        QTest::newRow("double click on a link") << "double click"
                                                << "ADR: 020 ADRES NR 020" << 8;
        QTest::newRow("double click on the head") << "head"
                                                  << "" << 0;
    }
    void bringsTheDeviceRowForward() {
        QFETCH(QString, how);
        QFETCH(QString, row);
        QFETCH(int, column);
        MainWindowRig rig;
        QVERIFY(rig.active);
        MakeSite(rig.project());
        TFMUW& devices = *rig.window->DeviceWindow();
        // The row of 01 current in the devices window, another window in front.
        ClickCell(devices, CellOf(devices, 1, 0));
        rig.window->ShowTableWindow(rig.window->AddressWindow());
        CauseEffectWindow* w = OpenFromKeyboard(rig);
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        const QModelIndex cell =
            how == "head" ? QModelIndex() : CellAt(*w, row, QStringLiteral("UW 02"));
        if (how == "Enter") {
            QVERIFY(cell.isValid());
            w->Grid()->setCurrentIndex(cell);
            QTest::keyClick(w->Grid(), Qt::Key_Return);
        } else if (how == "double click") {
            const QPoint at = w->Grid()->visualRect(cell).center();
            // A double click is a click, then the second press.
            QTest::mouseClick(w->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(w->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        } else {
            QHeaderView* head = w->Grid()->horizontalHeader();
            const int x = head->sectionViewportPosition(1) + head->sectionSize(1) / 2;
            QTest::mouseDClick(head->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(x, head->height() / 2));
        }
        QTRY_COMPARE(rig.window->TableArea()->activeSubWindow(), rig.window->FrameOf(&devices));
        const QModelIndex current = devices.Grid()->currentIndex();
        QCOMPARE(devices.Model()->KeyAt(current.row()), 2);
        QCOMPARE(current.column(), column);
        QCOMPARE(devices.SelectedKeys(), (std::vector<int>{2}));
    }
};

QTEST_MAIN(TestCauseEffectWindow)
#include "test_causeeffectwindow.moc"
