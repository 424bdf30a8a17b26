// The executive devices and subordinate panels windows with real widgets on a real
// project: the T_D editor, the element pick lists, check boxes, fixed outputs, colours,
// the bulk edit from the popup menu, and the subordinate panels' editing and filter.

#include "bulkedit.h"
#include "bulkeditdialog.h"
#include "bulkedittesting.h"
#include "codec.h"
#include "model.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "tabledescription.h"
#include "tablewindowtesting.h"
#include "tdedit.h"
#include "testfiles.h"
#include "tfcp.h"
#include "tfmuw.h"
#include "timetext.h"
#include "typedpicklist.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

namespace {

// Grid columns of the executive devices window.
enum MuwColumn {
    kNumber = 0,
    kName = 1,
    kInSystem = 2,
    kContacts = 3,
    kSwitchOn = 4,
    kSwitchOff = 5,
    kDelay = 6,
    kStop = 7,
    kElement1 = 8,
    kElement4 = 11,
    kLoopTest = 12,
};

// Starts editing a cell from the keyboard: the cell becomes current, then typing goes on.
void FocusCell(TableWindow& w, int key, int column) {
    ClickCell(w, CellOf(w, key, column));
    w.Grid()->setFocus();
}

void RightClickOn(TableWindow& w, const QModelIndex& index) {
    QWidget* viewport = w.Grid()->viewport();
    const QPoint at = w.Grid()->visualRect(index).center();
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
}

// Clicks the check box drawn in a check-box cell.
void ClickCheckBox(TableWindow& w, const QModelIndex& index) {
    w.Grid()->scrollTo(index);
    QTest::mouseClick(w.Grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      w.Grid()->visualRect(index).center());
}

QString Shown(const TableWindow& w, int key, int column) {
    return CellOf(w, key, column).data().toString();
}

} // namespace

class TestMuwWindow : public QObject {
    Q_OBJECT

  private slots:
    void columns() {
        Session session;
        TFMUW w(session);
        QCOMPARE(w.windowTitle(), QStringLiteral("Urządzenia wykonawcze"));
        const QStringList titles{"Nr UW",       "Nazwa UW",    "W systemie",  "Styki",
                                 "Załączanie",  "Wyłączanie",  "T_D",         "Wył STOP 1 min",
                                 "El z-w UW 1", "El z-w UW 2", "El z-w UW 3", "El z-w UW 4",
                                 "Test pętli"};
        const QStringList hints{"numer UW",
                                "nazwa UW",
                                "w systemie",
                                "styki",
                                "warunek załączenia",
                                "warunek wyłączenia",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "test pętli"};
        const QList<int> widths{37, 81, 42, 36, 65, 63, 53, 86, 69, 71, 71, 69, 56};
        session.options.AutoKolumny = 0;
        w.ApplyAutoColumns();
        QCOMPARE(w.ColumnCount(), 13);
        for (int c = 0; c < 13; ++c) {
            QCOMPARE(w.Model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
            // The name column's hint adds the rule of a name.
            QCOMPARE(w.Model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(),
                     c == 1 ? hints[c] + QLatin1Char('\n') + NameRuleText() : hints[c]);
            // Unfitted: the design width, never narrower than the title.
            QCOMPARE(w.ColumnWidth(c),
                     std::max(widths[c], w.Grid()->horizontalHeader()->sectionSizeHint(c)));
        }
        // Every column but "Nr UW" is editable.
        for (int c = 0; c < 13; ++c) {
            const Qt::ItemFlags flags = w.Model()->flags(w.Model()->index(0, c));
            QCOMPARE(bool(flags & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)), c != kNumber);
        }
        QCOMPARE(Shown(w, 5, kNumber), QStringLiteral("11"));
        QCOMPARE(Shown(w, 20, kNumber), QStringLiteral("44"));
        QCOMPARE(Shown(w, 5, kSwitchOn), QStringLiteral("alarm 2-go stopna"));
        QCOMPARE(Shown(w, 6, kSwitchOff), QStringLiteral("koniec waruknu załączenia"));
        QCOMPARE(Shown(w, 1, kDelay), QStringLiteral("00:00"));
        QCOMPARE(Shown(w, 1, kElement1), QStringLiteral("---"));
        QCOMPARE(w.FilterRadio(0)->text(), QStringLiteral("Możliwe"));
        QCOMPARE(w.FilterRadio(1)->text(), QStringLiteral("W systemie"));
        QVERIFY(!w.FilterRadio(2));
        QCOMPARE(w.FilterMinimumWidth(), 188);
        QCOMPARE(w.minimumHeight(), 200);
    }

    void delayTypedInTheGrid_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("45:30") << "453"
                               << "39:30" << QByteArray("00:39:30");
        QTest::newRow("12:70") << "127"
                               << "12:50" << QByteArray("00:12:50");
        QTest::newRow("blank first digit") << " 52"
                                           << "05:20" << QByteArray("00:05:20");
    }
    // Typing in the T_D cell starts its editor; Enter stores the converted time.
    void delayTypedInTheGrid() {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QByteArray, stored);
        Session session;
        TFMUW w(session);
        ShowAndActivate(w, 900, 500);
        FocusCell(w, 3, kDelay);
        Type(keys);
        QVERIFY(qobject_cast<TdEdit*>(QApplication::focusWidget()));
        Press(Qt::Key_Return);
        QTRY_COMPARE(Shown(w, 3, kDelay), shown);
        QVERIFY(!session.project.MUW.Editing());
        const auto msecs = TimeText::Parse(stored);
        QCOMPARE(FieldOf(session.project.MUW, 3, MUW::czas_t_d), QByteArray::number(*msecs));
        QVERIFY(session.project.ProjectChanged());
    }

    // Escape leaves the editor and the cell as they were; nothing is stored.
    void delayEditCancelled() {
        Session session;
        TFMUW w(session);
        ShowAndActivate(w, 900, 500);
        FocusCell(w, 2, kDelay);
        Type("21");
        Press(Qt::Key_Escape);
        QTRY_VERIFY(!qobject_cast<TdEdit*>(QApplication::focusWidget()));
        Press(Qt::Key_Escape);
        QCOMPARE(Shown(w, 2, kDelay), QStringLiteral("00:00"));
        QVERIFY(!session.project.MUW.Editing());
        QVERIFY(!session.project.ProjectChanged());
    }

    // A window destroyed while a cell editor is open (the end of the program) neither
    // crashes nor leaves its table in the editing state.
    void destroyedWithAnOpenEditor_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("keys");
        QTest::newRow("T_D") << int(kDelay) << "12";
        QTest::newRow("element") << int(kElement1) << "ST";
        QTest::newRow("name") << int(kName) << "AB";
    }
    void destroyedWithAnOpenEditor() {
        QFETCH(int, column);
        QFETCH(QString, keys);
        Session session;
        const auto before = RowsByKey(session.project.MUW);
        auto w = std::make_unique<TFMUW>(session);
        ShowAndActivate(*w, 900, 500);
        FocusCell(*w, 3, column);
        Type(keys);
        QVERIFY(GridOf(*w)->Editing());
        w.reset();
        QVERIFY(!session.project.MUW.Editing());
        QVERIFY(RowsByKey(session.project.MUW) == before);
    }

    void elementTyped_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("zone by display text") << int(kElement1) << "str: 05"
                                              << "STR: 05" << QByteArray("204");
        QTest::newRow("address by display text") << int(kElement4) << "ADR: 017"
                                                 << "ADR: 017" << QByteArray("1017");
        QTest::newRow("address by code") << int(kElement1) << "1499"
                                         << "ADR: 499" << QByteArray("1499");
        QTest::newRow("none by code") << int(kElement1) << "0"
                                      << "---" << QByteArray("0");
        QTest::newRow("contacts by text") << int(kContacts) << "nc"
                                          << "NC" << QByteArray("1");
        // Anything else never reaches the table: the cell shows its old value again.
        QTest::newRow("wrong text") << int(kElement1) << "STR: 51"
                                    << "STR: 02" << QByteArray("201");
        QTest::newRow("wrong code") << int(kElement1) << "250"
                                    << "STR: 02" << QByteArray("201");
        QTest::newRow("contacts, wrong code") << int(kContacts) << "2"
                                              << "NO" << QByteArray("0");
    }
    void elementTyped() {
        QFETCH(int, column);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QByteArray, stored);
        Session session;
        Project& p = session.project;
        const int field =
            column == kContacts ? int(MUW::styki) : column - kElement1 + MUW::el_zal_1;
        if (column != kContacts) {
            QVERIFY(EditRow(p.MUW, 4, [&](TableStore& s) { s.SetInteger(field, 201); }));
        }
        p.SetProjectChanged(false);
        const bool changes = stored != (column == kContacts ? "0" : "201");
        TFMUW w(session);
        ShowAndActivate(w, 1000, 500);
        FocusCell(w, 4, column);
        Type(keys.left(1));
        auto* list = qobject_cast<TypedPickList*>(w.Grid()->indexWidget(CellOf(w, 4, column)));
        QVERIFY(list);
        QVERIFY(list->hasFocus());
        // Inline completion may offer more than was typed: type on over it, then drop it.
        Type(keys.mid(1));
        list->lineEdit()->del();
        Press(Qt::Key_Return);
        QTRY_VERIFY(!w.Grid()->indexWidget(CellOf(w, 4, column)));
        QCOMPARE(Shown(w, 4, column), shown);
        QCOMPARE(FieldOf(p.MUW, 4, field), stored);
        QVERIFY(!p.MUW.Editing());
        QCOMPARE(p.ProjectChanged(), changes);
    }

    // A fixed output takes back its fixed values as soon as the edit is stored.
    void fixedOutputForcedAfterAnEdit_data() {
        QTest::addColumn<int>("device");
        QTest::addColumn<QString>("forced");
        QTest::newRow("11") << 5 << "alarm 2-go stopna";
        QTest::newRow("12") << 6 << "awaria";
        QTest::newRow("13 is free") << 7 << "nigdy";
    }
    void fixedOutputForcedAfterAnEdit() {
        QFETCH(int, device);
        QFETCH(QString, forced);
        Session session;
        TFMUW w(session);
        ShowAndActivate(w, 1000, 500);
        // Switch-on "nigdy" (first entry), contacts "NC", switch-off "zasilanie".
        FocusCell(w, device, kSwitchOn);
        Press(Qt::Key_F2);
        auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QVERIFY(combo);
        Press(Qt::Key_Home);
        QCOMPARE(combo->currentText(), QStringLiteral("nigdy"));
        Press(Qt::Key_Return);
        QTRY_VERIFY(!GridOf(w)->Editing());
        QVERIFY(!session.project.MUW.Editing());
        QCOMPARE(Shown(w, device, kSwitchOn), forced);
        // To "Styki" with the keyboard; typing there opens its editor.
        Press(Qt::Key_Left);
        QCOMPARE(w.Grid()->currentIndex(), CellOf(w, device, kContacts));
        Type("NC");
        Press(Qt::Key_Return);
        QTRY_VERIFY(!GridOf(w)->Editing());
        QVERIFY(!session.project.MUW.Editing());
        QCOMPARE(Shown(w, device, kContacts), device == 7 ? "NC" : "NO");
        QVERIFY(session.project.ProjectChanged());
        // The fixed fields are greyed on fixed outputs only.
        const int row = w.Model()->RowOfKey(device);
        for (int c : {kContacts, kSwitchOn, kSwitchOff}) {
            QCOMPARE(w.CellColour(c, row, false, false).background == w.Palette().greyed,
                     device != 7);
        }
        QVERIFY(w.CellColour(kName, row, false, false).background != w.Palette().greyed);
    }

    // The table keeps the fixed outputs' switching by itself, as each row is stored,
    // whichever way the row reaches it while the window is open.
    void fixedOutputsHoldByEveryPath_data() {
        QTest::addColumn<QString>("path");
        for (const char* path : {"edit", "bulk edit", "file load", "read from the panel"}) {
            QTest::newRow(path) << QString::fromLatin1(path);
        }
    }
    void fixedOutputsHoldByEveryPath() {
        QFETCH(QString, path);
        QTemporaryDir dir;
        Session session;
        Project& p = session.project;
        TFMUW w(session);
        ShowAndActivate(w, 1000, 500);
        // Devices 5 ("11") and 6 ("12") are fixed, 7 ("13") is free; each is given switch-on
        // "zawsze" (7), contacts "NC" and switch-off 0.
        const std::vector<BulkValue> values{
            {MUW::zalaczanie, 7}, {MUW::styki, 1}, {MUW::wylaczanie, 0}};
        if (path == QLatin1String("edit")) {
            for (int device : {5, 6, 7}) {
                for (const BulkValue& v : values) {
                    const int column = v.field == MUW::zalaczanie ? kSwitchOn
                                       : v.field == MUW::styki    ? kContacts
                                                                  : kSwitchOff;
                    QVERIFY(w.Model()->setData(CellOf(w, device, column), v.code, Qt::EditRole));
                }
                QVERIFY(w.Model()->submit());
            }
        } else if (path == QLatin1String("bulk edit")) {
            ClickCell(w, CellOf(w, 5, kName));
            ClickCell(w, CellOf(w, 7, kName), Qt::ShiftModifier);
            w.FillSelectionList();
            QVERIFY(ApplyBulkEdit(session, TableId::MUW, 3, {{MUW::zalaczanie, 7}}));
        } else if (path == QLatin1String("file load")) {
            Project source;
            for (int device : {5, 6, 7}) {
                // Written as stored rows would never be: straight into the file's text.
                QVERIFY(EditRow(source.MUW, device, [](TableStore&) {}));
            }
            QList<QByteArray> lines = Lines(FormatProjectFile(source));
            for (int device : {5, 6, 7}) {
                const int first = 11 + (device - 1) * 13;
                lines[first + 2] = "7"; // zalaczanie
                lines[first + 3] = "0"; // wylaczanie
                lines[first + 5] = "1"; // styki
            }
            const QString file = dir.filePath(QStringLiteral("in.prc"));
            WriteFile(file, JoinCrLf(lines));
            p.ProjectFileName = file;
            QCOMPARE(LoadProject(session).status, LoadStatus::Loaded);
        } else {
            for (int device : {5, 6, 7}) {
                // Contacts NC, switch-on 7, switch-off 0, as the panel would report them (in hex).
                const QByteArray reply =
                    (QByteArray(1, char(device - 1)) +
                     QByteArray::fromHex("043800000000000000000000") + QByteArray(12, ' '))
                        .toHex()
                        .toUpper();
                QVERIFY(DecodeDevice(p, reply, RowSearch::WholeTable));
            }
        }
        QCOMPARE(FieldOf(p.MUW, 5, MUW::zalaczanie), QByteArray("2"));
        QCOMPARE(FieldOf(p.MUW, 6, MUW::zalaczanie), QByteArray("5"));
        for (int device : {5, 6}) {
            QCOMPARE(FieldOf(p.MUW, device, MUW::styki), QByteArray("0"));
            QCOMPARE(FieldOf(p.MUW, device, MUW::wylaczanie), QByteArray("1"));
        }
        QCOMPARE(FieldOf(p.MUW, 7, MUW::zalaczanie), QByteArray("7"));
        QCOMPARE(Shown(w, 5, kSwitchOn), QStringLiteral("alarm 2-go stopna"));
        QCOMPARE(Shown(w, 7, kSwitchOn), QStringLiteral("zawsze"));
    }

    // Check boxes store 1 when ticked and 0 when cleared, from the mouse and the space
    // key, and colour their cells.
    void checkBoxesStoreOneAndZero_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("onColour"); // ticked: on colour, else off colour
        QTest::newRow("W systemie") << int(kInSystem) << int(MUW::w_systemie) << true;
        QTest::newRow("Wył STOP 1 min") << int(kStop) << int(MUW::wyl_stop) << false;
        QTest::newRow("Test pętli") << int(kLoopTest) << int(MUW::test_petli) << false;
    }
    void checkBoxesStoreOneAndZero() {
        QFETCH(int, column);
        QFETCH(int, field);
        QFETCH(bool, onColour);
        Session session;
        TFMUW w(session);
        ShowAndActivate(w, 1000, 500);
        const TablePalette& colours = w.Palette();
        ClickCheckBox(w, CellOf(w, 8, column));
        QTRY_COMPARE(FieldOf(session.project.MUW, 8, field), QByteArray("1"));
        QVERIFY(!session.project.MUW.Editing());
        QVERIFY(session.project.ProjectChanged());
        const int row = w.Model()->RowOfKey(8);
        QCOMPARE(w.CellColour(column, row, false, false).background,
                 onColour ? colours.valueOn : colours.valueOff);
        // The space key toggles the current cell; Enter stores the row.
        Press(Qt::Key_Space);
        Press(Qt::Key_Return);
        QTRY_COMPARE(FieldOf(session.project.MUW, 8, field), QByteArray("0"));
        QCOMPARE(w.CellColour(column, row, false, false).background,
                 onColour ? colours.valueOff : w.GridBackground());
    }

    // A double click on a check box is two clicks: the box toggles twice and is as it
    // was, and no cell editor opens. The double-click event itself must not toggle the
    // box a third time: the first click of the pair has toggled it already.
    void doubleClickOnACheckBoxTogglesItTwice_data() {
        QTest::addColumn<bool>("subPanels");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("field");
        QTest::newRow("MUW W systemie") << false << int(kInSystem) << int(MUW::w_systemie);
        QTest::newRow("MUW Wył STOP") << false << int(kStop) << int(MUW::wyl_stop);
        QTest::newRow("MUW Test pętli") << false << int(kLoopTest) << int(MUW::test_petli);
        QTest::newRow("CP W systemie") << true << 1 << int(CP::w_systemie);
    }
    void doubleClickOnACheckBoxTogglesItTwice() {
        QFETCH(bool, subPanels);
        QFETCH(int, column);
        QFETCH(int, field);
        Session session;
        std::unique_ptr<TableWindow> window;
        if (subPanels) {
            window = std::make_unique<TFCP>(session);
        } else {
            window = std::make_unique<TFMUW>(session);
        }
        TableWindow& w = *window;
        ShowAndActivate(w, 1000, 500);
        TableStore& store = subPanels ? session.project.CP : session.project.MUW;
        const int key = subPanels ? 2 : 9;
        const QByteArray before = FieldOf(store, key, field);
        const QModelIndex cell = CellOf(w, key, column);
        w.Grid()->scrollTo(cell);
        QWidget* viewport = w.Grid()->viewport();
        const QPoint at = w.Grid()->visualRect(cell).center();

        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY(!store.Editing());
        QCOMPARE(FieldOf(store, key, field), before);
        QVERIFY(!GridOf(w)->Editing());
        QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));

        // The double-click event, as the grid hands it to the cell, is taken without a
        // toggle of its own.
        QStyleOptionViewItem option;
        option.initFrom(w.Grid()->viewport());
        option.rect = w.Grid()->visualRect(cell);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(w.Grid()->itemDelegateForIndex(cell)->editorEvent(&twice, w.Grid()->model(), option,
                                                                  cell));
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt() == Qt::Checked, before == "1");
    }

    // The popup menu's bulk edit over a filtered, sorted view: the rows at the selected
    // view positions get the values; fixed outputs keep theirs.
    void bulkEditFromThePopupMenu() {
        Session session;
        Project& p = session.project;
        for (int d : {2, 5, 8, 11, 15}) {
            QVERIFY(EditRow(p.MUW, d, [](TableStore& s) { s.SetInteger(MUW::w_systemie, 1); }));
        }
        QVERIFY(EditRow(p.MUW, 15, [](TableStore& s) { s.SetText(MUW::nazwa_uw, "A POMPA"); }));
        p.SetProjectChanged(false);
        TFMUW w(session);
        ShowAndActivate(w, 1000, 500);
        ClickTitle(w, kName);
        w.FilterRadio(1)->click();
        QCOMPARE(GridKeys(w), (QList<int>{15, 2, 5, 8, 11}));
        ClickCell(w, CellOf(w, 15, kName));
        ClickCell(w, CellOf(w, 5, kName), Qt::ControlModifier);
        ClickCell(w, CellOf(w, 11, kName), Qt::ControlModifier);
        WithModalDialog([&] { ChooseFirstMenuItem([&] { RightClickOn(w, CellOf(w, 5, kName)); }); },
                        [&](QDialog* dialog) {
                            QCOMPARE(dialog->windowTitle(), QStringLiteral("Edycja MUW"));
                            auto* d = static_cast<BulkEditDialog*>(dialog);
                            QComboBox* switchOn = d->Combo("ComboBox1");
                            switchOn->setFocus();
                            switchOn->lineEdit()->selectAll();
                            QTest::keyClicks(switchOn->lineEdit(), "zawsze");
                            QComboBox* loopTest = d->Combo("ComboBox4");
                            loopTest->setFocus();
                            loopTest->lineEdit()->selectAll();
                            QTest::keyClicks(loopTest->lineEdit(), "TAK");
                            ClickButton(d, "SpeedButton1");
                        });
        // Positions 1, 3, 5 of the view: devices 15 ("33"), 5 ("11", fixed) and 11 ("23").
        QCOMPARE(FieldOf(p.MUW, 15, MUW::zalaczanie), QByteArray("7"));
        QCOMPARE(FieldOf(p.MUW, 5, MUW::zalaczanie), QByteArray("2"));
        QCOMPARE(FieldOf(p.MUW, 11, MUW::zalaczanie), QByteArray("7"));
        QCOMPARE(FieldOf(p.MUW, 2, MUW::zalaczanie), QByteArray("0"));
        QCOMPARE(FieldOf(p.MUW, 8, MUW::zalaczanie), QByteArray("0"));
        for (int d : {15, 5, 11}) {
            QCOMPARE(FieldOf(p.MUW, d, MUW::test_petli), QByteArray("1"));
        }
        QCOMPARE(FieldOf(p.MUW, 2, MUW::test_petli), QByteArray("0"));
        QVERIFY(p.ProjectChanged());
        QCOMPARE(SelectedKeysOf(w), (QList<int>{15, 5, 11}));
        QCOMPARE(Shown(w, 5, kSwitchOn), QStringLiteral("alarm 2-go stopna"));
    }

    // Element codes are text: a title click sorts "0" first, then the address codes from
    // "1000", then the zone codes from "200"; equal codes by device number. The filter
    // keeps the devices in the system.
    void sortByElementAndFilter() {
        Session session;
        Project& p = session.project;
        const std::pair<int, int> elements[] = {{1, 230}, {2, 1017}, {3, 204}, {4, 1000}, {6, 204}};
        for (auto [device, code] : elements) {
            QVERIFY(EditRow(p.MUW, device, [code = code](TableStore& s) {
                s.SetInteger(MUW::el_zal_1, code);
                s.SetInteger(MUW::w_systemie, 1);
            }));
        }
        TFMUW w(session);
        ShowAndActivate(w, 1000, 500);
        ClickTitle(w, kElement1);
        QCOMPARE(p.view.muwSortColumn, int(kElement1));
        QCOMPARE(w.TitleBackground(kElement1), w.Palette().sortTitleBackground);
        QList<int> expected{5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
        expected << 4 << 2 << 3 << 6 << 1; // "1000", "1017", "204", "204", "230"
        QCOMPARE(GridKeys(w), expected);
        w.FilterRadio(1)->click();
        QCOMPARE(GridKeys(w), (QList<int>{4, 2, 3, 6, 1}));
        ClickTitle(w, kNumber);
        QCOMPARE(GridKeys(w), (QList<int>{1, 2, 3, 4, 6}));
        // Leaving the system removes the row from the view once it is stored.
        ClickCheckBox(w, CellOf(w, 3, kInSystem));
        QTRY_COMPARE(GridKeys(w), (QList<int>{1, 2, 4, 6}));
    }

    // ---- subordinate panels ----

    void subPanelsEditAndFilter() {
        Session session;
        Project& p = session.project;
        TFCP w(session);
        ShowAndActivate(w, 600, 300);
        QCOMPARE(w.windowTitle(), QStringLiteral("Centrale podrzędne"));
        QCOMPARE(w.Model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nr CP"));
        QCOMPARE(w.Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("W systemie"));
        QVERIFY(!w.Model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
        // No minimum height of its own: only what its control bar and grid need.
        QVERIFY(w.minimumHeight() < 200);
        QVERIFY(!(w.Model()->flags(CellOf(w, 1, 0)) & Qt::ItemIsEditable));

        // "W systemie" with no panel in the system: an empty view disables the grid.
        w.FilterRadio(1)->click();
        QCOMPARE(w.Model()->rowCount(), 0);
        QVERIFY(!w.Grid()->isEnabled());
        w.FilterRadio(0)->click();
        QVERIFY(w.Grid()->isEnabled());

        ClickCheckBox(w, CellOf(w, 3, 1));
        QTRY_COMPARE(FieldOf(p.CP, 3, CP::w_systemie), QByteArray("1"));
        QVERIFY(p.ProjectChanged());
        QCOMPARE(w.CellColour(1, w.Model()->RowOfKey(3), false, false).background,
                 w.Palette().valueOn);
        QCOMPARE(w.CellColour(1, w.Model()->RowOfKey(2), false, false).background,
                 w.Palette().valueOff);
        w.FilterRadio(1)->click();
        QCOMPARE(GridKeys(w), QList<int>{3});
        QVERIFY(w.Grid()->isEnabled());
        // Clearing the last panel in the system empties the view and disables the grid.
        ClickCheckBox(w, CellOf(w, 3, 1));
        QTRY_COMPARE(FieldOf(p.CP, 3, CP::w_systemie), QByteArray("0"));
        QCOMPARE(w.Model()->rowCount(), 0);
        QVERIFY(!w.Grid()->isEnabled());
    }

    // The subordinate panels window has no popup menu, whatever is selected.
    void subPanelsOpenNoPopup() {
        Session session;
        TFCP w(session);
        ShowAndActivate(w, 600, 300);
        ClickCell(w, CellOf(w, 1, 0));
        ClickCell(w, CellOf(w, 4, 0), Qt::ShiftModifier);
        QCOMPARE(SelectedKeysOf(w), (QList<int>{1, 2, 3, 4}));
        bool popup = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                popup = true;
                menu->close();
            }
        });
        poll.start();
        RightClickOn(w, CellOf(w, 2, 0));
        QTest::qWait(50);
        QVERIFY(!popup);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }
};

QTEST_MAIN(TestMuwWindow)
#include "test_muwwindow.moc"
