// What the table windows share, driven through the addresses and zones windows with real
// widgets on a real project: the control bar, sorting, filtering, the key filter, editing
// from the keyboard, colours, selections, the popup menu, column widths and hints.

#include "controlbar.h"
#include "controlbarlayout.h"
#include "model.h"
#include "projecttesting.h"
#include "tablewindowtesting.h"
#include "tfstrefy.h"
#include "tftabela.h"

#include <QAccessible>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QRadioButton>
#include <QToolButton>
#include <QToolTip>

namespace {

// Puts rows of the addresses table into a known state through the store.
void SetAddress(Project& p, int address, std::function<void(TableStore&)> set) {
    QVERIFY(EditRow(p.Tabela, address, set));
}

QColor PixelOf(TableWindow& w, const QModelIndex& index) {
    w.Grid()->scrollTo(index);
    const QImage image = w.Grid()->viewport()->grab().toImage();
    const QRect cell = w.Grid()->visualRect(index);
    return image.pixelColor(cell.center().x(), cell.top() + 1);
}

// The addresses window opened by the bulk edit item counts the openings.
class CountingAddresses : public TFTabela {
  public:
    using TFTabela::TFTabela;
    int bulkEdits = 0;

  protected:
    void OpenBulkEdit() override { ++bulkEdits; }
};

} // namespace

class TestTableWindow : public QObject {
    Q_OBJECT

  private slots:
    // ---- control bar ----

    void controlBarLayout_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QRect>("filter");
        QTest::addColumn<QRect>("get");
        QTest::addColumn<QRect>("send");
        QTest::addColumn<int>("filterShift");
        QTest::addColumn<int>("getShift");
        QTest::addColumn<int>("sendShift");
        // F = 275, T = 648.
        QTest::newRow("T+1 one row") << 649 << 26 << QRect(11, 2, 275, 22) << QRect(299, 2, 167, 22)
                                     << QRect(479, 2, 168, 22) << 0 << 0 << 0;
        QTest::newRow("remainder to send")
            << 653 << 26 << QRect(11, 2, 276, 22) << QRect(300, 2, 168, 22)
            << QRect(481, 2, 170, 22) << 0 << 0 << 1;
        QTest::newRow("wide one row")
            << 948 << 26 << QRect(11, 2, 375, 22) << QRect(399, 2, 267, 22)
            << QRect(679, 2, 267, 22) << 50 << 50 << 50;
        QTest::newRow("T two rows") << 648 << 52 << QRect(11, 2, 635, 22) << QRect(11, 28, 311, 22)
                                    << QRect(335, 28, 311, 22) << 180 << 72 << 72;
        QTest::newRow("360 two rows")
            << 360 << 52 << QRect(11, 2, 347, 22) << QRect(11, 28, 167, 22)
            << QRect(191, 28, 167, 22) << 36 << 0 << 0;
        QTest::newRow("359 three rows")
            << 359 << 78 << QRect(11, 2, 346, 22) << QRect(11, 28, 346, 22)
            << QRect(11, 54, 346, 22) << 35 << 89 << 89;
    }
    void controlBarLayout() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QRect, filter);
        QFETCH(QRect, get);
        QFETCH(QRect, send);
        QFETCH(int, filterShift);
        QFETCH(int, getShift);
        QFETCH(int, sendShift);
        Session session;
        TFTabela w(session);
        w.resize(width, 400);
        w.show();
        QTRY_COMPARE(w.Bar()->width(), width);
        QCOMPARE(w.Bar()->height(), height);
        QCOMPARE(w.FilterGroup()->geometry(), filter);
        QCOMPARE(w.GetGroup()->geometry(), get);
        QCOMPARE(w.SendGroup()->geometry(), send);
        QVERIFY(w.GetGroup()->isVisible());
        // Children centred as a block: design offsets plus the shift.
        QCOMPARE(w.FilterRadio(0)->x(), filterShift + 39);
        QCOMPARE(w.FilterRadio(1)->x(), filterShift + 104);
        QCOMPARE(w.FilterRadio(2)->x(), filterShift + 186);
        QCOMPARE(w.GetAllButton()->x(), getShift + 40);
        QCOMPARE(w.GetSelectedButton()->x(), getShift + 97);
        QCOMPARE(w.SendAllButton()->x(), sendShift + 40);
        QCOMPARE(w.SendSelectedButton()->x(), sendShift + 97);
        // The grid takes the rest of the window.
        QTRY_COMPARE(w.Grid()->y(), height);
    }

    void withoutSendGetButtonsOnlyTheFilterShows_data() {
        QTest::addColumn<int>("pokazWyPo");
        QTest::newRow("off") << 0;
        QTest::newRow("2 is not 1") << 2;
    }
    void withoutSendGetButtonsOnlyTheFilterShows() {
        QFETCH(int, pokazWyPo);
        Session session;
        TFTabela w(session);
        w.resize(900, 400);
        w.show();
        QTRY_COMPARE(w.Bar()->width(), 900);
        session.options.PokazWyPo = pokazWyPo;
        w.ApplySendGetVisibility();
        for (int width : {900, 500, 300}) {
            w.resize(width, 400);
            QTRY_COMPARE(w.Bar()->width(), width);
            QCOMPARE(w.Bar()->height(), 26);
            QCOMPARE(w.FilterGroup()->geometry(), QRect(11, 2, width - 13, 22));
            QCOMPARE(w.FilterRadio(0)->x(), 39); // design offsets, not centred
            QCOMPARE(w.FilterRadio(2)->x(), 186);
            QVERIFY(!w.GetGroup()->isVisible());
            QVERIFY(!w.SendGroup()->isVisible());
        }
        session.options.PokazWyPo = 1;
        w.ApplySendGetVisibility();
        QVERIFY(w.GetGroup()->isVisible());
        QCOMPARE(w.Bar()->height(), 78); // 300 wide: three rows
    }

    // ---- sorting and filtering ----

    void titleClickSortsAsTextAndMarksTheTitle_data() {
        QTest::addColumn<bool>("colourDisplay");
        QTest::newRow("colour display") << true;
        QTest::newRow("8-bit display") << false;
    }
    void titleClickSortsAsTextAndMarksTheTitle() {
        QFETCH(bool, colourDisplay);
        Session session;
        session.ColourDisplay = colourDisplay;
        TFTabela w(session);
        ShowAndActivate(w);
        // Names typed into the grid: "200" for address 3, "1000" for address 4.
        for (auto [key, name] : {std::pair{3, "200"}, std::pair{4, "1000"}}) {
            ClickCell(w, CellOf(w, key, 6));
            Type(QString::fromLatin1(name));
            Press(Qt::Key_Return);
            QTRY_COMPARE(FieldOf(session.project.Tabela, key, Tabela::nazwa_adr), QByteArray(name));
        }
        const TablePalette& colours = TablePalette::For(colourDisplay);
        QCOMPARE(w.TitleBackground(0), colours.sortTitleBackground); // a new project: by zone
        ClickTitle(w, 6);
        QCOMPARE(session.project.view.addressSortColumn, 6);
        QCOMPARE(session.project.Tabela.IndexName(), QByteArray("i_nazwa_adr"));
        QCOMPARE(GridKeys(w).mid(0, 3), (QList<int>{4, 3, 0}));
        QCOMPARE(w.TitleBackground(6), colours.sortTitleBackground);
        QCOMPARE(w.TitleText(6), colours.sortTitleText);
        const QColor face = w.Grid()->horizontalHeader()->palette().color(QPalette::Button);
        for (int c : {0, 5, 9}) {
            QCOMPARE(w.TitleBackground(c), face);
            QCOMPARE(w.TitleText(c), QColor(Qt::black));
        }
        // The title is drawn in those colours.
        QHeaderView* header = w.Grid()->horizontalHeader();
        const QImage titles = header->grab().toImage();
        QCOMPARE(titles.pixelColor(header->sectionViewportPosition(6) + 3, 3),
                 colours.sortTitleBackground);
        QCOMPARE(titles.pixelColor(header->sectionViewportPosition(5) + 3, 3), face);
        // Clicking the same title again changes nothing.
        ClickTitle(w, 6);
        QCOMPARE(GridKeys(w).mid(0, 3), (QList<int>{4, 3, 0}));
        // Back to the address number.
        ClickTitle(w, 5);
        QCOMPARE(GridKeys(w).mid(0, 5), (QList<int>{0, 1, 2, 3, 4}));
        // The palette is the session's at every painting.
        session.ColourDisplay = !colourDisplay;
        QCOMPARE(w.TitleBackground(5), TablePalette::For(!colourDisplay).sortTitleBackground);
        QCOMPARE(w.CellColour(8, 0, false, false).background,
                 TablePalette::For(!colourDisplay).valueOff);
    }

    void filterWithEmptyViewDisablesTheGrid() {
        Session session;
        TFStrefy zones(session);
        TFTabela w(session);
        ShowAndActivate(w);
        QVERIFY(w.Grid()->isEnabled());
        QTest::mouseClick(w.FilterRadio(2), Qt::LeftButton); // "Zablokowane"
        QCOMPARE(session.project.view.addressFilter, 2);
        QCOMPARE(w.Model()->rowCount(), 0);
        QVERIFY(!w.Grid()->isEnabled());
        QTest::mouseClick(w.FilterRadio(0), Qt::LeftButton); // "Możliwe"
        QCOMPARE(w.Model()->rowCount(), 500);
        QVERIFY(w.Grid()->isEnabled());

        // Zones: "Zdefiniowane" with no address in a zone is empty too; defining zone 7
        // from the addresses window fills it.
        QTest::mouseClick(zones.FilterRadio(1), Qt::LeftButton);
        QVERIFY(!zones.Grid()->isEnabled());
        SetAddress(session.project, 12, [](TableStore& s) { s.SetInteger(Tabela::nr_str, 7); });
        QCOMPARE(GridKeys(zones), QList<int>{7});
        QVERIFY(zones.Grid()->isEnabled());
    }

    void filterChoiceOfAProjectChecksItsRadioButton() {
        Session session;
        TFTabela w(session);
        session.project.view.addressFilter = 1;
        w.FilterRadioClick();
        QVERIFY(w.FilterRadio(1)->isChecked());
        QCOMPARE(w.Model()->rowCount(), 0);
        session.project.view.addressFilter = kNoFilterChoice;
        w.FilterRadioClick();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!w.FilterRadio(i)->isChecked());
        }
    }

    // ---- keys ----

    void keyFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("a") << QStringLiteral("a") << QByteArray("A");
        QTest::newRow("A") << QStringLiteral("A") << QByteArray("A");
        QTest::newRow("ą") << QStringLiteral("ą") << QByteArray("ADRES NR 002");
        QTest::newRow("#") << QStringLiteral("#") << QByteArray("ADRES NR 002");
        QTest::newRow("mixed") << QStringLiteral("xąz(#1)_;[]{}é.") << QByteArray("XZ(1);[]{}.");
        QTest::newRow("too long") << QStringLiteral("abcdefghijklmnop")
                                  << QByteArray("ABCDEFGHIJKL");
    }
    void keyFilter() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        Session session;
        TFTabela w(session);
        ShowAndActivate(w);
        ClickCell(w, CellOf(w, 2, 6));
        // Typing starts the edit (a dropped first character starts none).
        Type(typed);
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(session.project.Tabela, 2, Tabela::nazwa_adr), stored);
        QVERIFY(!session.project.Tabela.Editing());
    }

    void pastedNameKeepsOnlyNameCharacters() {
        Session session;
        TFStrefy w(session);
        ShowAndActivate(w);
        ClickCell(w, CellOf(w, 4, 1));
        Press(Qt::Key_F2);
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(edit);
        edit->selectAll();
        edit->insert(QStringLiteral("klatka ą_b#2"));
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(session.project.Strefy, 4, Strefy::nazwa_strefy),
                     QByteArray("KLATKA B2"));
    }

    // A pasted name is filtered first and cut afterwards, so it keeps every character it
    // can; the cell's hint says what was left out and what was cut.
    void pastedNameIsFilteredBeforeItIsCut_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Polish letters")
            << QStringLiteral("zażółć gęślą jaźń") << QByteArray("ZA GL JA")
            << QStringLiteral("Pominięto znaki, których nazwa nie może zawierać: ż ó ł ć ę ś ą "
                              "ź ń");
        QTest::newRow("too long") << QStringLiteral("klatka schodowa nr 2")
                                  << QByteArray("KLATKA SCHOD")
                                  << QStringLiteral(
                                         "Nazwa może mieć najwyżej 12 znaków; obcięto: „OWA NR 2”");
        QTest::newRow("both") << QStringLiteral("piętro #1 skrzydło wschód")
                              << QByteArray("PITRO 1 SKRZ")
                              << QStringLiteral(
                                     "Pominięto znaki, których nazwa nie może zawierać: ę # ł ó\n"
                                     "Nazwa może mieć najwyżej 12 znaków; obcięto: „YDO WSCHD”");
        QTest::newRow("nothing to say")
            << QStringLiteral("parter") << QByteArray("PARTER") << QString();
    }
    void pastedNameIsFilteredBeforeItIsCut() {
        QFETCH(QString, pasted);
        QFETCH(QByteArray, stored);
        QFETCH(QString, hint);
        Session session;
        TFStrefy w(session);
        ShowAndActivate(w);
        ClickCell(w, CellOf(w, 4, 1));
        Press(Qt::Key_F2);
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(edit);
        edit->selectAll();
        edit->insert(pasted);
        QCOMPARE(edit->toolTip(), hint);
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(session.project.Strefy, 4, Strefy::nazwa_strefy), stored);
    }

    void keyboardMovesEditsPostsAndCancels() {
        Session session;
        TFTabela w(session);
        ShowAndActivate(w);
        ClickCell(w, CellOf(w, 0, 6));
        // Tab and the arrows move between cells.
        Press(Qt::Key_Tab);
        QCOMPARE(w.Grid()->currentIndex().column(), 7);
        Press(Qt::Key_Down);
        QCOMPARE(w.Model()->KeyAt(w.Grid()->currentIndex().row()), 1);
        Press(Qt::Key_Left);
        QCOMPARE(w.Grid()->currentIndex().column(), 6);
        // Typing edits; Tab stores the row and moves on.
        Type(QStringLiteral("czujka"));
        Press(Qt::Key_Tab);
        QTRY_COMPARE(FieldOf(session.project.Tabela, 1, Tabela::nazwa_adr), QByteArray("CZUJKA"));
        QVERIFY(!session.project.Tabela.Editing());
        QVERIFY(session.project.ProjectChanged);
        // Escape while typing restores the cell.
        Press(Qt::Key_Escape); // close the editor Tab opened, if any
        ClickCell(w, CellOf(w, 5, 6));
        Type(QStringLiteral("xyz"));
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!GridOf(w)->Editing());
        QCOMPARE(FieldOf(session.project.Tabela, 5, Tabela::nazwa_adr), QByteArray("ADRES NR 005"));
        QCOMPARE(CellOf(w, 5, 6).data().toString(), QStringLiteral("ADRES NR 005"));
        // A check box ticked with the space bar is pending until Enter; Escape undoes it.
        ClickCell(w, CellOf(w, 5, 8));
        Press(Qt::Key_Right);
        Press(Qt::Key_Space);
        QCOMPARE(CellOf(w, 5, 9).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(FieldOf(session.project.Tabela, 5, Tabela::blok_adr), QByteArray("0"));
        Press(Qt::Key_Escape);
        QCOMPARE(CellOf(w, 5, 9).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        Press(Qt::Key_Space);
        Press(Qt::Key_Return);
        QCOMPARE(FieldOf(session.project.Tabela, 5, Tabela::blok_adr), QByteArray("1"));
        // A drop-down list takes only its entries: "c" picks the first detector type.
        ClickCell(w, CellOf(w, 6, 7));
        Type(QStringLiteral("c"));
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(session.project.Tabela, 6, Tabela::typ_adr), QByteArray("2"));
        QCOMPARE(CellOf(w, 6, 7).data().toString(), QStringLiteral("czujka z kasowaniem"));
    }

    // Typing right after a click on a cell of the selected row edits that cell: the
    // click's delayed editing must neither swallow the typed text nor reopen the cell.
    void typingRightAfterAClickOnTheSelectedRowIsKept() {
        Session session;
        TFTabela w(session);
        ShowAndActivate(w);
        ClickCell(w, CellOf(w, 3, 5));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        ClickCell(w, CellOf(w, 3, 6)); // the row is selected already
        Type(QStringLiteral("abc"));
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(session.project.Tabela, 3, Tabela::nazwa_adr), QByteArray("ABC"));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QCOMPARE(FieldOf(session.project.Tabela, 3, Tabela::nazwa_adr), QByteArray("ABC"));
        QCOMPARE(CellOf(w, 3, 6).data().toString(), QStringLiteral("ABC"));
        QVERIFY(!GridOf(w)->Editing());
        // Moving on right after such a click opens no editor in the next row either.
        ClickCell(w, CellOf(w, 3, 6));
        Press(Qt::Key_Down);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(!GridOf(w)->Editing());
        QCOMPARE(w.Model()->KeyAt(w.Grid()->currentIndex().row()), 4);
        // A click on the selected row alone still opens the cell's editor.
        ClickCell(w, CellOf(w, 4, 6));
        QTRY_VERIFY(GridOf(w)->Editing());
    }

    // A double click on a drop-down cell opens the list at once, 11 rows high.
    void dropDownListOpensOnDoubleClick() {
        Session session;
        TFTabela w(session);
        ShowAndActivate(w);
        const QModelIndex cell = CellOf(w, 8, 0);
        ClickCell(w, cell);
        QTest::mouseDClick(w.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           w.Grid()->visualRect(cell).center());
        auto* list = qobject_cast<QComboBox*>(w.Grid()->indexWidget(cell));
        QVERIFY(list);
        QTRY_VERIFY(list->view()->isVisible());
        QCOMPARE(list->count(), 51);
        QCOMPARE(list->currentText(), QStringLiteral("BRAK"));
        const int rows = list->view()->viewport()->height() / list->view()->sizeHintForRow(0);
        QCOMPARE(rows, 11);
        // A choice from the list is stored as soon as the list closes with it.
        QTest::keyClick(list->view(), Qt::Key_Home);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QTRY_VERIFY(!list->view()->isVisible());
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(session.project.Tabela, 8, Tabela::nr_str), QByteArray("1"));
    }

    void readOnlyColumnsCannotBeEdited() {
        Session session;
        TFStrefy zones(session);
        TFTabela w(session);
        ShowAndActivate(zones);
        for (int column : {0, 3}) {
            ClickCell(zones, CellOf(zones, 3, column));
            Type(QStringLiteral("1"));
            Press(Qt::Key_F2);
            QVERIFY(!GridOf(zones)->Editing());
        }
        QCOMPARE(FieldOf(session.project.Strefy, 3, Strefy::zdef_str), QByteArray("0"));
        QVERIFY(!session.project.Strefy.Editing());
    }

    // ---- colours ----

    void cellColoursOfASelectedRow_data() {
        QTest::addColumn<bool>("colourDisplay");
        QTest::newRow("colour display") << true;
        QTest::newRow("8-bit display") << false;
    }
    void cellColoursOfASelectedRow() {
        QFETCH(bool, colourDisplay);
        Session session;
        session.ColourDisplay = colourDisplay;
        TFTabela w(session);
        ShowAndActivate(w, 800, 420);
        // In a zone: an address in the system in none is an error the grid marks.
        SetAddress(session.project, 3, [](TableStore& s) {
            s.SetInteger(Tabela::w_systemie, 1);
            s.SetInteger(Tabela::nr_str, 1);
        });
        SetAddress(session.project, 4, [](TableStore& s) { s.SetInteger(Tabela::blok_adr, 1); });
        ClickCell(w, CellOf(w, 3, 5));
        ClickCell(w, CellOf(w, 4, 5), Qt::ControlModifier);
        ClickCell(w, CellOf(w, 8, 5), Qt::ControlModifier);
        ClickCell(w, CellOf(w, 8, 5), Qt::ControlModifier); // focus on 8, no longer selected
        QCOMPARE(SelectedKeysOf(w), (QList<int>{3, 4}));
        const TablePalette& c = TablePalette::For(colourDisplay);
        const QColor white(Qt::white);

        // Selected row 3: highlighted, but its value-coloured "W systemie" stays green.
        QCOMPARE(PixelOf(w, CellOf(w, 3, 6)), c.highlighted);
        QCOMPARE(PixelOf(w, CellOf(w, 3, 1)), c.highlighted); // greyed, then highlighted
        QCOMPARE(PixelOf(w, CellOf(w, 3, 8)), c.valueOn);
        QCOMPARE(PixelOf(w, CellOf(w, 3, 9)), c.highlighted); // not blocked: keeps highlight
        // Selected row 4: blocked shows the off colour, out of the system too.
        QCOMPARE(PixelOf(w, CellOf(w, 4, 9)), c.valueOff);
        QCOMPARE(PixelOf(w, CellOf(w, 4, 8)), c.valueOff);
        // A row that is not selected: white, greyed zone columns, value colours.
        QCOMPARE(PixelOf(w, CellOf(w, 7, 6)), white);
        QCOMPARE(PixelOf(w, CellOf(w, 7, 2)), c.greyed);
        QCOMPARE(PixelOf(w, CellOf(w, 7, 8)), c.valueOff);
        QCOMPARE(PixelOf(w, CellOf(w, 7, 9)), white);
        // The focused cell outside the selection is not highlighted.
        QCOMPARE(w.CellColour(6, w.Model()->RowOfKey(8), false, true).background, white);
        QCOMPARE(w.CellColour(8, w.Model()->RowOfKey(3), true, false).background, c.valueOn);
        QVERIFY(w.CellColour(6, w.Model()->RowOfKey(3), true, false).highlighted);
    }

    void zoneColours() {
        Session session;
        TFStrefy w(session);
        ShowAndActivate(w);
        SetAddress(session.project, 0, [](TableStore& s) { s.SetInteger(Tabela::nr_str, 2); });
        const TablePalette& c = TablePalette::For(true);
        const QColor window = w.palette().color(QPalette::Base);
        QCOMPARE(PixelOf(w, CellOf(w, 2, 3)), c.valueOn);  // defined
        QCOMPARE(PixelOf(w, CellOf(w, 1, 3)), c.valueOff); // not defined
        QCOMPARE(PixelOf(w, CellOf(w, 1, 4)), window);     // not blocked: no colour
        QCOMPARE(PixelOf(w, CellOf(w, 1, 1)), window);     // the zones have no greyed column
        ClickCell(w, CellOf(w, 1, 0));
        // A click on the check box ticks it and stores the row at once.
        const QRect cell = w.Grid()->visualRect(CellOf(w, 1, 4));
        QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCOMPARE(FieldOf(session.project.Strefy, 1, Strefy::blok_str), QByteArray("1"));
        QVERIFY(!session.project.Strefy.Editing());
        ClickCell(w, CellOf(w, 5, 1));
        QCOMPARE(PixelOf(w, CellOf(w, 1, 4)), c.valueOff);
    }

    // ---- what the model announces ----

    void modelAnnouncesOnlyTheCellsThatChanged_data() {
        QTest::addColumn<bool>("zoneEdit"); // else an address's name
        QTest::addColumn<QList<int>>("changedKeys");
        QTest::addColumn<int>("changedColumn");
        // The zone's new name reaches the two addresses in it, "Nazwa strefy" only.
        QTest::newRow("zone name copied to its addresses") << true << QList<int>{3, 4} << 1;
        QTest::newRow("address name") << false << QList<int>{10} << 6;
    }

    void modelAnnouncesOnlyTheCellsThatChanged() {
        QFETCH(bool, zoneEdit);
        QFETCH(QList<int>, changedKeys);
        QFETCH(int, changedColumn);
        Session session;
        TFStrefy zones(session);
        TFTabela w(session);
        for (int address : {3, 4}) {
            SetAddress(session.project, address,
                       [](TableStore& s) { s.SetInteger(Tabela::nr_str, 2); });
        }
        QSet<QPair<int, int>> announced;
        int layouts = 0;
        connect(w.Model(), &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex& from, const QModelIndex& to) {
                    for (int r = from.row(); r <= to.row(); ++r) {
                        for (int c = from.column(); c <= to.column(); ++c) {
                            announced.insert({w.Model()->KeyAt(r), c});
                        }
                    }
                });
        connect(w.Model(), &QAbstractItemModel::layoutChanged, this, [&] { ++layouts; });
        if (zoneEdit) {
            QVERIFY(EditRow(session.project.Strefy, 2,
                            [](TableStore& s) { s.SetText(Strefy::nazwa_strefy, "PIETRO"); }));
        } else {
            SetAddress(session.project, 10,
                       [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "CZUJKA"); });
        }
        QSet<QPair<int, int>> expected;
        for (int key : changedKeys) {
            expected.insert({key, changedColumn});
        }
        QCOMPARE(announced, expected);
        QCOMPARE(layouts, 0);
    }

    // A name typed and stored with Enter changes one cell: the grids repaint that row and
    // nothing else (a whole-grid repaint at every post, through the zone propagation's
    // place keeping, made typing lag on a full project).
    void storedNameRepaintsOnlyItsRow() {
        Session session;
        TFStrefy zones(session);
        TFTabela w(session);
        ShowAndActivate(zones);
        ShowAndActivate(w);
        ClickCell(w, CellOf(w, 3, 6));
        Type(QStringLiteral("czujka"));
        QVERIFY(GridOf(w)->Editing());
        QTest::qWait(50); // what the click and the editor left to paint
        struct PaintLog : QObject {
            QRegion addresses, zones;
            QObject* addressViewport = nullptr;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Paint) {
                    (watched == addressViewport ? addresses : zones) +=
                        static_cast<QPaintEvent*>(event)->region();
                }
                return false;
            }
        } painted;
        painted.addressViewport = w.Grid()->viewport();
        w.Grid()->viewport()->installEventFilter(&painted);
        zones.Grid()->viewport()->installEventFilter(&painted);
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(session.project.Tabela, 3, Tabela::nazwa_adr), QByteArray("CZUJKA"));
        QTest::qWait(50);
        QVERIFY(!painted.addresses.isEmpty());
        // The edited row, and the one below in case the cursor moved on.
        const int row = w.Model()->RowOfKey(3);
        QRect rows = w.Grid()->visualRect(w.Model()->index(row, 0));
        rows.setLeft(0);
        rows.setRight(w.Grid()->viewport()->width());
        rows.setBottom(rows.bottom() + rows.height());
        QVERIFY2(QRegion(rows).contains(painted.addresses.boundingRect()) ||
                     (painted.addresses - QRegion(rows)).isEmpty(),
                 qPrintable(QStringLiteral("addresses grid painted %1,%2 %3x%4")
                                .arg(painted.addresses.boundingRect().x())
                                .arg(painted.addresses.boundingRect().y())
                                .arg(painted.addresses.boundingRect().width())
                                .arg(painted.addresses.boundingRect().height())));
        QVERIFY2(painted.zones.isEmpty(),
                 qPrintable(QStringLiteral("zones grid painted %1x%2")
                                .arg(painted.zones.boundingRect().width())
                                .arg(painted.zones.boundingRect().height())));
    }

    void layoutChangeIsASortOnlyWhenTheSameRowsStay() {
        Session session;
        TFTabela w(session);
        SetAddress(session.project, 30, [](TableStore& s) {
            s.SetInteger(Tabela::w_systemie, 1);
            s.SetInteger(Tabela::nr_str, 5); // last by zone, not by number
        });
        QList<QAbstractItemModel::LayoutChangeHint> hints;
        connect(w.Model(), &QAbstractItemModel::layoutAboutToBeChanged, this,
                [&](const QList<QPersistentModelIndex>&,
                    QAbstractItemModel::LayoutChangeHint hint) { hints.append(hint); });
        w.TitleClick(5); // by number: the same 500 rows in another order
        QCOMPARE(hints, QList{QAbstractItemModel::VerticalSortHint});
        hints.clear();
        w.FilterChoiceClick(1); // "W systemie": rows leave the view
        QCOMPARE(hints, QList{QAbstractItemModel::NoLayoutChangeHint});
        QCOMPARE(w.Model()->rowCount(), 1);
    }

    // ---- selection, posts and the grid position ----

    void selectionAndCurrentRowSurviveAPostThatMovesRows() {
        Session session;
        TFStrefy zones(session);
        TFTabela w(session);
        ShowAndActivate(w);
        ClickCell(w, CellOf(w, 20, 5));
        ClickCell(w, CellOf(w, 22, 5), Qt::ShiftModifier);
        QCOMPARE(SelectedKeysOf(w), (QList<int>{20, 21, 22}));
        // Zone 5 for address 21 from the keyboard: the row moves to the top (sorted by zone).
        // Ctrl moves the cursor and keeps the selection: to 21, column 0 "Nr strefy".
        Press(Qt::Key_Up, Qt::ControlModifier);
        for (int i = 0; i < 5; ++i) {
            Press(Qt::Key_Left, Qt::ControlModifier);
        }
        QCOMPARE(SelectedKeysOf(w), (QList<int>{20, 21, 22}));
        QCOMPARE(CellOf(w, 21, 0), w.Grid()->currentIndex());
        Press(Qt::Key_F2);
        Type(QStringLiteral("5"));
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(session.project.Tabela, 21, Tabela::nr_str), QByteArray("5"));
        QCOMPARE(GridKeys(w).first(), 21);
        QCOMPARE(SelectedKeysOf(w), (QList<int>{21, 20, 22})); // same rows, in view order
        QCOMPARE(w.Model()->KeyAt(w.Grid()->currentIndex().row()), 21);
        QCOMPARE(w.SelectedPositions(), (std::vector<int>{1, 22, 23}));

        // Under "W systemie" a row taken out of the system leaves the view; the row now at
        // its place becomes current.
        SetAddress(session.project, 30, [](TableStore& s) { s.SetInteger(Tabela::w_systemie, 1); });
        SetAddress(session.project, 31, [](TableStore& s) { s.SetInteger(Tabela::w_systemie, 2); });
        QTest::mouseClick(w.FilterRadio(1), Qt::LeftButton);
        QCOMPARE(GridKeys(w), (QList<int>{30, 31}));
        ClickCell(w, CellOf(w, 30, 8));
        Press(Qt::Key_F2);
        Type(QStringLiteral("N")); // "NIE"
        Press(Qt::Key_Return);
        QTRY_COMPARE(GridKeys(w), QList<int>{31});
        QCOMPARE(w.Model()->KeyAt(w.Grid()->currentIndex().row()), 31);
    }

    void editedRowMovesAndStaysAtItsHeight() {
        Session session;
        TFTabela w(session);
        for (int a = 0; a < 100; ++a) {
            SetAddress(session.project, a,
                       [a](TableStore& s) { s.SetInteger(Tabela::nr_str, a < 50 ? 1 : 2); });
        }
        ShowAndActivate(w, 760, 400);
        ClickCell(w, CellOf(w, 3, 6));
        const int place = w.Grid()->currentIndex().row() - GridOf(w)->TopRow();
        QCOMPARE(place, 3);
        Press(Qt::Key_Home);
        Type(QStringLiteral("2"));
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(session.project.Tabela, 3, Tabela::nr_str), QByteArray("2"));
        // Sorted by zone, then number: the row is now the 50th, last of zone 2 before 4.
        QCOMPARE(CellOf(w, 3, 0).row(), 49);
        QCOMPARE(w.Model()->KeyAt(w.Grid()->currentIndex().row()), 3);
        QCOMPARE(w.Grid()->currentIndex().row() - GridOf(w)->TopRow(), place);
        QCOMPARE(SelectedKeysOf(w), QList<int>{3});
    }

    // A read of a whole table removes every row and inserts them again: the grid keeps its
    // selection and current row by key.
    void selectionSurvivesATableRebuild() {
        Session session;
        TFTabela w(session);
        ShowAndActivate(w);
        ClickCell(w, CellOf(w, 40, 6));
        ClickCell(w, CellOf(w, 44, 6), Qt::ShiftModifier);
        TableStore& t = session.project.Tabela;
        const std::map<int, Row> before = RowsByKey(t);
        {
            EditHooksGuard quiet(session.project);
            t.DisableControls();
            t.Empty();
            for (auto it = before.rbegin(); it != before.rend(); ++it) {
                t.Insert();
                for (int f = 0; f < t.FieldCount(); ++f) {
                    if (!t.IsReadOnly(f)) {
                        t.SetText(f, t.FieldText(it->second, f));
                    }
                }
                t.Post();
            }
            t.EnableControls();
        }
        QCOMPARE(w.Model()->rowCount(), 500);
        QCOMPARE(SelectedKeysOf(w), (QList<int>{40, 41, 42, 43, 44}));
        QCOMPARE(w.Model()->KeyAt(w.Grid()->currentIndex().row()), 44);
        QCOMPARE(CellOf(w, 44, 6).data().toString(), QStringLiteral("ADRES NR 044"));
    }

    void saveAndRestoreSelection() {
        Session session;
        TFTabela w(session);
        ShowAndActivate(w);
        ClickTitle(w, 5);
        ClickCell(w, CellOf(w, 100, 6));
        ClickCell(w, CellOf(w, 104, 6), Qt::ControlModifier);
        ClickCell(w, CellOf(w, 102, 6), Qt::ControlModifier);
        const int topBefore = GridOf(w)->TopRow();
        const int placeBefore = w.Grid()->currentIndex().row() - topBefore;
        w.SaveSelection();
        w.Grid()->clearSelection();
        w.Grid()->scrollToTop();
        w.Grid()->setCurrentIndex(w.Model()->index(0, 0));
        w.Grid()->clearSelection();
        w.RestoreSelection();
        QCOMPARE(SelectedKeysOf(w), (QList<int>{100, 102, 104}));
        QCOMPARE(w.Model()->KeyAt(w.Grid()->currentIndex().row()), 102);
        QCOMPARE(w.Grid()->currentIndex().row() - GridOf(w)->TopRow(), placeBefore);
        // Restoring again without a new save does nothing.
        w.Grid()->clearSelection();
        w.RestoreSelection();
        QVERIFY(SelectedKeysOf(w).isEmpty());
        // With nothing selected, nothing (not even the current row) comes back.
        w.Grid()->setCurrentIndex(w.Model()->index(7, 0));
        w.Grid()->clearSelection();
        w.SaveSelection();
        w.Grid()->setCurrentIndex(w.Model()->index(3, 0));
        w.Grid()->clearSelection();
        w.RestoreSelection();
        QCOMPARE(w.Grid()->currentIndex().row(), 3);
    }

    // An edit left pending is stored, not lost, when the focus leaves the grid or a
    // transfer saves the selection (the transfer then moves the table's cursor).
    void pendingEditIsStoredWhenTheGridIsLeft() {
        Session session;
        TFStrefy w(session);
        ShowAndActivate(w);
        ClickCell(w, CellOf(w, 6, 0));
        for (int i = 0; i < 4; ++i) {
            Press(Qt::Key_Right);
        }
        Press(Qt::Key_Space);
        QVERIFY(session.project.Strefy.Editing());
        w.FilterRadio(0)->setFocus();
        QVERIFY(!session.project.Strefy.Editing());
        QCOMPARE(FieldOf(session.project.Strefy, 6, Strefy::blok_str), QByteArray("1"));

        // A name still in its editor when the main window starts a transfer.
        ClickCell(w, CellOf(w, 7, 1));
        Type(QStringLiteral("piwnica"));
        QVERIFY(GridOf(w)->Editing());
        w.SaveSelection();
        QVERIFY(!GridOf(w)->Editing());
        QCOMPARE(FieldOf(session.project.Strefy, 7, Strefy::nazwa_strefy), QByteArray("PIWNICA"));
        session.project.Strefy.First(); // what a transfer does; nothing is left to lose
        w.RestoreSelection();
        QCOMPARE(SelectedKeysOf(w), QList<int>{7});
    }

    // ---- popup menu ----

    void popupOpensOnlyOverSelectedRows() {
        Session session;
        CountingAddresses w(session);
        ShowAndActivate(w);
        QWidget* viewport = w.Grid()->viewport();
        const QPoint at = w.Grid()->visualRect(CellOf(w, 2, 6)).center();
        bool menuShown = false;
        QStringList items;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menuShown = true;
                items.clear();
                for (QAction* a : menu->actions()) {
                    items << (a->isSeparator() ? QStringLiteral("-") : a->text());
                }
                menu->actions().first()->trigger();
                menu->close();
            }
        });
        timer.start();
        // The right button's press, then the context menu event the platform sends with it.
        auto rightClick = [&] {
            QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &event);
        };
        w.Grid()->clearSelection();
        rightClick();
        QTest::qWait(50);
        QVERIFY(!menuShown);
        QVERIFY(SelectedKeysOf(w).isEmpty()); // the right click selected nothing
        ClickCell(w, CellOf(w, 2, 6));
        ClickCell(w, CellOf(w, 3, 6), Qt::ShiftModifier);
        rightClick();
        QTRY_VERIFY(menuShown);
        QCOMPARE(items, (QStringList{QStringLiteral("Edytuj zaznaczone"), QStringLiteral("-"),
                                     QStringLiteral("Anuluj")}));
        QCOMPARE(w.bulkEdits, 1);
        QCOMPARE(SelectedKeysOf(w), (QList<int>{2, 3}));
    }

    // ---- columns, hints, window ----

    void columnWidthsAndFitting() {
        Session session;
        session.options.AutoKolumny = 0;
        TFTabela w(session);
        ShowAndActivate(w, 900, 400);
        QCOMPARE(w.ColumnCount(), 10);
        const int design[] = {45, 90, 47, 40, 39, 43, 87, 108, 43, 43};
        for (int c = 0; c < 10; ++c) {
            QCOMPARE(w.ColumnWidth(c), design[c]);
        }
        w.SetColumnWidth(6, 120);
        QCOMPARE(w.ColumnWidth(6), 120);
        // "AutoKolumny" 2 does not fit; 1 fits the columns to the grid in proportion.
        session.options.AutoKolumny = 2;
        w.ApplyAutoColumns();
        QCOMPARE(w.ColumnWidth(6), 120);
        session.options.AutoKolumny = 1;
        w.ApplyAutoColumns();
        auto total = [&] {
            int sum = 0;
            for (int c = 0; c < 10; ++c) {
                sum += w.ColumnWidth(c);
            }
            return sum;
        };
        const int available = w.Grid()->viewport()->width();
        QCOMPARE(total(), available);
        QVERIFY(w.ColumnWidth(7) > w.ColumnWidth(0) * 2); // 108 against 45
        // Narrower than the columns' minimums: they keep them and the grid scrolls.
        int minimums = 0;
        for (int c = 0; c < 10; ++c) {
            minimums += w.MinimumColumnWidth(c);
        }
        w.resize(600, 400);
        QTRY_COMPARE(total(), std::max(w.Grid()->viewport()->width(), minimums));
        session.options.AutoKolumny = 0;
        w.ApplyAutoColumns();
        // Unfitted, never narrower than its title.
        QCOMPARE(w.ColumnWidth(6), 120);
        QCOMPARE(w.ColumnWidth(0), std::max(45, w.Grid()->horizontalHeader()->sectionSizeHint(0)));
        // Columns cannot be moved: a title dragged elsewhere stays where it was.
        QHeaderView* header = w.Grid()->horizontalHeader();
        const QPoint from(header->sectionViewportPosition(1) + 10, 5);
        const QPoint to(header->sectionViewportPosition(7) + 10, 5);
        QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(header->viewport(), to);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        for (int c = 0; c < 10; ++c) {
            QCOMPARE(header->visualIndex(c), c);
        }
        QCOMPARE(w.minimumHeight(), 200);
    }

    // Columns fitted into a narrow window are a few pixels wide. Those widths are neither
    // what the settings keep nor what unticking "automatycznie dopasuj rozmiar kolumn"
    // brings back: that is the design width (or the one the settings gave), never
    // narrower than the column's title.
    void unfittedColumnsGoBackToTheirWidths() {
        Session session;
        session.options.AutoKolumny = 1;
        TFTabela w(session);
        ShowAndActivate(w, 260, 400);
        const int design[] = {45, 90, 47, 40, 39, 43, 87, 108, 43, 43};
        int narrowest = 1000;
        for (int c = 0; c < 10; ++c) {
            narrowest = std::min(narrowest, w.ColumnWidth(c));
            QCOMPARE(w.BaseColumnWidth(c), design[c]);
        }
        QVERIFY2(narrowest < 34, qPrintable(QString::number(narrowest)));

        session.options.AutoKolumny = 0;
        w.ApplyAutoColumns();
        QHeaderView* header = w.Grid()->horizontalHeader();
        for (int c = 0; c < 10; ++c) {
            const int title = header->sectionSizeHint(c);
            QVERIFY(title > 8);
            const int expected = std::max(design[c], title);
            QCOMPARE(w.ColumnWidth(c), expected);
            QCOMPARE(w.BaseColumnWidth(c), expected);
        }
    }

    void hintsAndAccessibleNames() {
        Session session;
        TFStrefy w(session);
        ShowAndActivate(w);
        QCOMPARE(w.GetAllButton()->toolTip(), QStringLiteral("Pobierz wszystkie strefy"));
        QCOMPARE(w.SendAllButton()->toolTip(), QStringLiteral("Wyślij wszystkie strefy"));
        QCOMPARE(w.GetSelectedButton()->toolTip(), QStringLiteral("Pobierz zaznaczone strefy"));
        QCOMPARE(w.SendSelectedButton()->toolTip(), QStringLiteral("Wyślij zaznaczone strefy"));
        QCOMPARE(w.Model()->headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("strefa zdefiniowana"));
        QCOMPARE(w.Grid()->toolTip(), QStringLiteral("numer strefy"));
        w.ApplyHints(false);
        QVERIFY(w.GetAllButton()->toolTip().isEmpty());
        QVERIFY(!w.Model()->headerData(3, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(w.Grid()->toolTip().isEmpty());
        // Off, moving over a button shows no hint.
        QTest::mouseMove(w.GetAllButton(), QPoint(5, 5));
        QTest::qWait(20);
        QVERIFY(!QToolTip::isVisible());
        w.ApplyHints(true);
        QCOMPARE(w.GetSelectedButton()->toolTip(), QStringLiteral("Pobierz zaznaczone strefy"));
        // On, the hint shows at once as the mouse moves over the button.
        QTest::mouseMove(w.SendSelectedButton(), QPoint(5, 5));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Wyślij zaznaczone strefy"));
        QToolTip::hideText();
        // Every control of the bar and the grid can be found by name.
        QList<QWidget*> controls;
        for (QWidget* child : w.Bar()->findChildren<QWidget*>()) {
            if (!child->isWindow()) { // not the hint's own window
                controls << child;
            }
        }
        controls << w.Grid();
        // Three groups with their label; three radio buttons, four transfer buttons.
        QCOMPARE(controls.size(), 3 + 3 + 3 + 4 + 1);
        for (QWidget* control : controls) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
            QVERIFY(a);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), control->metaObject()->className());
        }
        QCOMPARE(w.Grid()->accessibleName(), QStringLiteral("Strefy"));
        QCOMPARE(w.GetAllButton()->accessibleDescription(),
                 QStringLiteral("Pobierz wszystkie strefy"));
    }
};

QTEST_MAIN(TestTableWindow)
#include "test_tablewindow.moc"
