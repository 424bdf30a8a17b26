// The addresses and zones windows together: an edit in either reaches the other at once
// through the zone propagation that the tables' after-post hooks run.

#include "model.h"
#include "projecttesting.h"
#include "tablewindowtesting.h"
#include "tfstrefy.h"
#include "tftabela.h"

#include <QRadioButton>

namespace {

void PutInZone(Project& p, int address, int zone) {
    QVERIFY(
        EditRow(p.Tabela, address, [zone](TableStore& s) { s.SetInteger(Tabela::nr_str, zone); }));
}

QString Shown(const TableWindow& w, int key, int column) {
    return CellOf(w, key, column).data().toString();
}

} // namespace

class TestAddressesZones : public QObject {
    Q_OBJECT

  private slots:
    void zoneNumberTypedInTheAddressesGridPropagatesAtOnce() {
        Session session;
        TFStrefy zones(session);
        TFTabela addresses(session);
        ShowAndActivate(zones);
        // A selection in the zones window that the address edit must leave alone.
        ClickCell(zones, CellOf(zones, 2, 0));
        ClickCell(zones, CellOf(zones, 5, 0), Qt::ControlModifier);
        ShowAndActivate(addresses);
        session.project.SetProjectChanged(false);

        ClickCell(addresses, CellOf(addresses, 10, 5));
        Press(Qt::Key_Home); // "Nr strefy"
        Type(QStringLiteral("3"));
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(session.project.Tabela, 10, Tabela::nr_str), QByteArray("3"));
        QVERIFY(session.project.ProjectChanged());
        // The address shows its zone's data, the zones window "TAK" in "Zdef str".
        QCOMPARE(Shown(addresses, 10, 0), QStringLiteral("3"));
        QCOMPARE(Shown(addresses, 10, 1), QStringLiteral("STREFA NR 03"));
        QCOMPARE(Shown(addresses, 10, 2), QStringLiteral("TYP1"));
        QCOMPARE(Shown(addresses, 10, 3), QStringLiteral("TAK"));
        QCOMPARE(Shown(addresses, 10, 4), QStringLiteral("NIE"));
        QCOMPARE(Shown(zones, 3, 3), QStringLiteral("TAK"));
        const TablePalette& colours = TablePalette::For(true);
        QCOMPARE(zones.CellColour(3, zones.Model()->RowOfKey(3), false, false).background,
                 colours.valueOn);
        QCOMPARE(SelectedKeysOf(zones), (QList<int>{2, 5}));
        // Sorted by zone, the address now stands first, and stays the current row.
        QCOMPARE(GridKeys(addresses).first(), 10);
        QCOMPARE(addresses.Model()->KeyAt(addresses.Grid()->currentIndex().row()), 10);
        QTest::mouseClick(zones.FilterRadio(1), Qt::LeftButton); // "Zdefiniowane"
        QCOMPARE(GridKeys(zones), QList<int>{3});

        // "BRAK" takes it out again: dashes, and zone 3 is no longer defined.
        addresses.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&addresses));
        QCOMPARE(addresses.Grid()->currentIndex(), CellOf(addresses, 10, 0));
        Press(Qt::Key_F2);
        Type(QStringLiteral("B"));
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(session.project.Tabela, 10, Tabela::nr_str), QByteArray("51"));
        QCOMPARE(Shown(addresses, 10, 0), QStringLiteral("BRAK"));
        QCOMPARE(Shown(addresses, 10, 1), QStringLiteral("------------"));
        QCOMPARE(Shown(addresses, 10, 2), QStringLiteral("----"));
        QCOMPARE(Shown(addresses, 10, 3), QStringLiteral("---"));
        QCOMPARE(Shown(addresses, 10, 4), QStringLiteral("---"));
        QCOMPARE(zones.Model()->rowCount(), 0);
        QVERIFY(!zones.Grid()->isEnabled());
    }

    void zoneRenamedAndBlockedInTheZonesGridReachesItsAddresses() {
        Session session;
        TFStrefy zones(session);
        TFTabela addresses(session);
        for (int a : {10, 11, 40}) {
            PutInZone(session.project, a, 3);
        }
        PutInZone(session.project, 12, 4);
        ShowAndActivate(zones);
        session.project.SetProjectChanged(false);

        ClickCell(zones, CellOf(zones, 3, 1));
        Type(QStringLiteral("hala b (1)"));
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(session.project.Strefy, 3, Strefy::nazwa_strefy),
                     QByteArray("HALA B (1)"));
        for (int a : {10, 11, 40}) {
            QCOMPARE(FieldOf(session.project.Tabela, a, Tabela::nazwa_strefy),
                     QByteArray("HALA B (1)"));
            QCOMPARE(Shown(addresses, a, 1), QStringLiteral("HALA B (1)"));
        }
        QCOMPARE(Shown(addresses, 12, 1), QStringLiteral("STREFA NR 04"));
        QVERIFY(session.project.ProjectChanged());

        // Blocking with a click on the check box.
        ClickCell(zones, CellOf(zones, 3, 0));
        QTest::mouseClick(zones.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          zones.Grid()->visualRect(CellOf(zones, 3, 4)).center());
        QCOMPARE(FieldOf(session.project.Strefy, 3, Strefy::blok_str), QByteArray("1"));
        for (int a : {10, 11, 40}) {
            QCOMPARE(Shown(addresses, a, 4), QStringLiteral("TAK"));
        }
        QCOMPARE(Shown(addresses, 12, 4), QStringLiteral("NIE"));
        QTest::mouseClick(zones.FilterRadio(2), Qt::LeftButton); // "Zablokowane"
        QCOMPARE(GridKeys(zones), QList<int>{3});
        // The zone type from its drop-down list: "TYP2".
        zones.Grid()->setFocus(); // the radio button took the focus
        QCOMPARE(zones.Grid()->currentIndex(), CellOf(zones, 3, 4));
        Press(Qt::Key_Left);
        Press(Qt::Key_Left);
        Press(Qt::Key_F2);
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(session.project.Strefy, 3, Strefy::typ_str), QByteArray("1"));
        QCOMPARE(Shown(addresses, 10, 2), QStringLiteral("TYP2"));
    }

    // With the addresses window filtered to "W systemie" and sorted by name, an edit in the
    // zones window leaves the same filter, order and current address on the same screen row.
    void zoneEditKeepsTheAddressesViewInPlace() {
        Session session;
        TFStrefy zones(session);
        TFTabela addresses(session);
        for (int a = 0; a < 200; a += 2) {
            QVERIFY(EditRow(session.project.Tabela, a, [a](TableStore& s) {
                s.SetInteger(Tabela::w_systemie, 1 + a % 3);
                s.SetText(Tabela::nazwa_adr, "N" + QByteArray::number(1000 - a));
                s.SetInteger(Tabela::nr_str, 1 + a % 7);
            }));
        }
        ShowAndActivate(addresses, 760, 300);
        ClickTitle(addresses, 6);
        QTest::mouseClick(addresses.FilterRadio(1), Qt::LeftButton);
        QCOMPARE(addresses.Model()->rowCount(), 100);
        const QList<int> order = GridKeys(addresses);
        // As text "N1000" (address 0) comes before "N802" (198) and "N998" (2).
        QCOMPARE(order.mid(0, 3), (QList<int>{0, 198, 196}));
        QCOMPARE(order.last(), 2);
        // The current address in the middle of the screen, part of a selection.
        addresses.Grid()->scrollTo(addresses.Model()->index(40, 0),
                                   QAbstractItemView::PositionAtTop);
        const QModelIndex target = addresses.Model()->index(45, 6);
        ClickCell(addresses, target);
        ClickCell(addresses, addresses.Model()->index(47, 6), Qt::ControlModifier);
        const int currentKey = addresses.Model()->KeyAt(47);
        const int place = 47 - GridOf(addresses)->TopRow();
        QVERIFY(place > 0);

        ShowAndActivate(zones);
        ClickCell(zones, CellOf(zones, 1, 1));
        Type(QStringLiteral("nowa"));
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(session.project.Strefy, 1, Strefy::nazwa_strefy), QByteArray("NOWA"));
        QCOMPARE(Shown(addresses, 0, 1), QStringLiteral("NOWA"));
        QVERIFY(addresses.FilterRadio(1)->isChecked());
        QCOMPARE(GridKeys(addresses), order);
        QCOMPARE(addresses.Model()->KeyAt(addresses.Grid()->currentIndex().row()), currentKey);
        QCOMPARE(addresses.Grid()->currentIndex().row() - GridOf(addresses)->TopRow(), place);
        QCOMPARE(SelectedKeysOf(addresses),
                 (QList<int>{addresses.Model()->KeyAt(45), addresses.Model()->KeyAt(47)}));
    }
};

QTEST_MAIN(TestAddressesZones)
#include "test_addresseszones.moc"
