/*
 * Exercises the three bulk edit dialogs, TFAdresyEdit, TFStrefyEdit and TFMUWEdit, each over its
 * matching table window. All three windows are built from one Session that init creates afresh for
 * each test and cleanup destroys. Rows are selected by clicking grid cells, with Control to extend
 * the selection. Modal dialogs are run through WithModalDialog: the first lambda calls exec and
 * the second acts on the open dialog. After the dialog closes, the tests read stored fields, the
 * changed flag, the selected keys and the current cell to check that OK writes only the chosen
 * values to the selected rows, and that cancelling writes nothing.
 */
#include "bulkedittesting.h"
#include "model.h"
#include "projecttesting.h"
#include "session.h"
#include "tablewindowtesting.h"
#include "tfadresyedit.h"
#include "tfmuw.h"
#include "tfmuwedit.h"
#include "tfstrefy.h"
#include "tfstrefyedit.h"
#include "tftabela.h"

#include <QLineEdit>

#include <memory>

// The three bulk edit dialogs over real table windows and a real project.
class TestBulkEditDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<Session> session_;
    // The windows are built from *session_, so cleanup drops them before the session.
    std::unique_ptr<TFTabela> addresses_;
    std::unique_ptr<TFStrefy> zones_;
    std::unique_ptr<TFMUW> devices_;

    // The window gets a fixed size and must be exposed before cells are clicked, so clicks land on
    // real geometry.
    static void ShowWindow(TableWindow& window) {
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Picks the dialog class by the title it is expected to show; any title other than the first
    // two gives TFMUWEdit.
    static std::unique_ptr<BulkEditDialog> DialogFor(const QString& name, TableWindow& window) {
        if (name == "Edycja adresów") {
            return std::make_unique<TFAdresyEdit>(window);
        }
        if (name == "Edycja stref") {
            return std::make_unique<TFStrefyEdit>(window);
        }
        return std::make_unique<TFMUWEdit>(window);
    }

    // Uses the same title mapping as DialogFor, so a dialog and its window always match.
    TableWindow& WindowFor(const QString& name) {
        if (name == "Edycja adresów") {
            return *addresses_;
        }
        if (name == "Edycja stref") {
            return *zones_;
        }
        return *devices_;
    }

  private slots:
    void init() {
        session_ = std::make_unique<Session>();
        devices_ = std::make_unique<TFMUW>(*session_);
        zones_ = std::make_unique<TFStrefy>(*session_);
        addresses_ = std::make_unique<TFTabela>(*session_);
    }
    // The windows are destroyed in the reverse order of init, and the session only after all
    // three.
    void cleanup() {
        addresses_.reset();
        zones_.reset();
        devices_.reset();
        session_.reset();
    }

    void lists_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("entries");
        // The zone list is 1 to 50 followed by "BRAK", 51 entries in all. Elsewhere, the entry at
        // place n stands for code n, and "BRAK" stands for NO_ZONE.
        QStringList zones;
        for (int z = 1; z <= 50; ++z) {
            zones << QString::number(z);
        }
        zones << "BRAK";
        // The index of an entry is the code stored for it, as the later tests show: "nigdy" is 0
        // and "awaria" is 5.
        const QStringList noYes{"NIE", "TAK"};
        QTest::newRow("zone number") << "Edycja adresów"
                                     << "ComboBox1"
                                     << "Nr strefy" << zones;
        QTest::newRow("address type")
            << "Edycja adresów"
            << "ComboBox2"
            << "Typ adresu" << QStringList{"ROP", "czujka z kasowaniem", "czujka bez kasowania"};
        QTest::newRow("address loops") << "Edycja adresów"
                                       << "ComboBox3"
                                       << "W systemie" << QStringList{"NIE", "LA", "LB", "LA i LB"};
        QTest::newRow("address blocked") << "Edycja adresów"
                                         << "ComboBox4"
                                         << "Blok. adresu" << noYes;
        QTest::newRow("zone type") << "Edycja stref"
                                   << "ComboBox2"
                                   << "Typ strefy" << QStringList{"TYP1", "TYP2"};
        QTest::newRow("zone blocked") << "Edycja stref"
                                      << "ComboBox4"
                                      << "Blok. strefy" << noYes;
        QTest::newRow("switch on") << "Edycja MUW"
                                   << "ComboBox1"
                                   << "Załączanie"
                                   << QStringList{"nigdy",
                                                  "alarm 1-go stopnia do potwierdzenia",
                                                  "alarm 2-go stopna",
                                                  "elementy w alaramie 2-go stopnia",
                                                  "nowa awaria",
                                                  "awaria",
                                                  "zasilanie awaryjne",
                                                  "zawsze"};
        QTest::newRow("switch off")
            << "Edycja MUW"
            << "ComboBox2"
            << "Wyłączanie" << QStringList{"zasilanie", "koniec waruknu załączenia"};
        QTest::newRow("device in system") << "Edycja MUW"
                                          << "ComboBox3"
                                          << "W systemie" << noYes;
        QTest::newRow("loop test") << "Edycja MUW"
                                   << "ComboBox4"
                                   << "Test pętli" << noYes;
    }
    // Every list starts at "pomiń" with nothing chosen and holds exactly the column's
    // entries, without "pomiń"; every combo box is named for assistive tools by its label.
    void lists() {
        QFETCH(QString, dialog);
        QFETCH(QString, combo);
        QFETCH(QString, label);
        QFETCH(QStringList, entries);
        // The dialog is built without being shown; the lists are filled at construction.
        auto d = DialogFor(dialog, WindowFor(dialog));
        QCOMPARE(d->windowTitle(), dialog);
        QComboBox* box = d->Combo(combo);
        QVERIFY(box);
        // "pomiń" is shown while the current index is -1, so it is a placeholder and never one of
        // the items.
        QCOMPARE(ShownText(box), QStringLiteral("pomiń"));
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->accessibleName(), label);
        QCOMPARE(box->maxVisibleItems(), 11);
        QStringList items;
        for (int i = 0; i < box->count(); ++i) {
            items << box->itemText(i);
        }
        QCOMPARE(items, entries);
        // With every box at -1, the dialog yields no field/code pairs.
        QVERIFY(d->Values().empty());
    }

    // In "Edycja adresów" typed characters are dropped; the keys that move through the
    // list still choose.
    void addressDialogDropsTyping() {
        TFAdresyEdit d(*addresses_);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QComboBox* blocked = d.Combo("ComboBox4");
        blocked->setFocus();
        // Letters, digits and spaces are all ignored: the box stays at -1.
        QTest::keyClicks(blocked, "TAK t1 ");
        QCOMPARE(blocked->currentIndex(), -1);
        QCOMPARE(ShownText(blocked), QStringLiteral("pomiń"));
        ChooseWithKeys(blocked, "TAK");
        ChooseWithKeys(d.Combo("ComboBox1"), "BRAK");
        const auto values = d.Values();
        // The pairs come out in combo order, ComboBox1 before ComboBox4, even though ComboBox4 was
        // chosen first.
        QCOMPARE(values.size(), size_t(2));
        QCOMPARE(values[0].field, int(Tabela::nr_str));
        QCOMPARE(values[0].code, NO_ZONE);
        QCOMPARE(values[1].field, int(Tabela::blok_adr));
        QCOMPARE(values[1].code, 1);
    }

    // Matching is case-insensitive, and the list's own spelling is then shown. A prefix like
    // "awar" does not match, and a digit is not read as a code.
    void typedChoice_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("code"); // -1: "pomiń"
        QTest::newRow("an entry") << "awaria"
                                  << "awaria" << 5;
        QTest::newRow("an entry in other case") << "NIGDY"
                                                << "nigdy" << 0;
        QTest::newRow("not an entry") << "awar"
                                      << "pomiń" << -1;
        QTest::newRow("a code is no entry here") << "5"
                                                 << "pomiń" << -1;
    }
    // The typing dialogs: a typed text chooses the entry it names; anything else shows
    // "pomiń" again once the box is left, and sets nothing.
    void typedChoice() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, code);
        TFMUWEdit d(*devices_);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QComboBox* switchOn = d.Combo("ComboBox1");
        switchOn->setFocus();
        // Selecting all first makes the typed text replace "pomiń" instead of appending to it.
        switchOn->lineEdit()->selectAll();
        QTest::keyClicks(switchOn->lineEdit(), typed);
        // Inline completion may offer more than was typed: take only what was typed.
        switchOn->lineEdit()->del();
        // Leaving the box with Tab is what makes the dialog judge the typed text.
        QTest::keyClick(switchOn->lineEdit(), Qt::Key_Tab);
        QCOMPARE(switchOn->currentText(), shown);
        const auto values = d.Values();
        QCOMPARE(values.size(), size_t(code < 0 ? 0 : 1));
        if (code >= 0) {
            QCOMPARE(values[0].field, int(MUW::zalaczanie));
            QCOMPARE(values[0].code, code);
        }
    }

    // The keyboard alone: the first list has the focus, arrows choose, Tab moves on,
    // Enter confirms; Escape in another opening cancels.
    void keyboardOnly() {
        Project& p = session_->project;
        ShowWindow(*addresses_);
        // CellOf takes a key and a column, so this selects address 8.
        ClickCell(*addresses_, CellOf(*addresses_, 8, 6));
        WithModalDialog([&] { TFAdresyEdit(*addresses_).exec(); },
                        [&](QDialog* d) {
                            QTRY_VERIFY(QApplication::focusWidget() &&
                                        d->isAncestorOf(QApplication::focusWidget()));
                            QCOMPARE(QApplication::focusWidget()->objectName(),
                                     QStringLiteral("ComboBox1"));
                            // From index -1, the first Down reaches "1" and the second reaches
                            // "2", stored as zone 2.
                            Press(Qt::Key_Down); // "1"
                            Press(Qt::Key_Down); // "2"
                            // Two Tabs skip ComboBox2, which stays at -1, so typ_adr stays "0".
                            Press(Qt::Key_Tab);
                            Press(Qt::Key_Tab);
                            Press(Qt::Key_Down); // "NIE"
                            Press(Qt::Key_Down); // "LA"
                            Press(Qt::Key_Return);
                            QCOMPARE(d->result(), int(QDialog::Accepted));
                        });
        QCOMPARE(FieldOf(p.Tabela, 8, Tabela::nr_str), QByteArray("2"));
        QCOMPARE(FieldOf(p.Tabela, 8, Tabela::w_systemie), QByteArray("1"));
        QCOMPARE(FieldOf(p.Tabela, 8, Tabela::typ_adr), QByteArray("0"));
        WithModalDialog([&] { TFAdresyEdit(*addresses_).exec(); },
                        [&](QDialog* d) {
                            // The dialog takes the focus once it is active.
                            QTRY_VERIFY(QApplication::focusWidget() &&
                                        d->isAncestorOf(QApplication::focusWidget()));
                            // Down alone changes nothing stored: Escape rejects the dialog, so
                            // zone 2 from the first opening stays.
                            Press(Qt::Key_Down);
                            Press(Qt::Key_Escape);
                            QCOMPARE(d->result(), int(QDialog::Rejected));
                        });
        QCOMPARE(FieldOf(p.Tabela, 8, Tabela::nr_str), QByteArray("2"));
    }

    // "ANULUJ" and the close box change nothing, whatever was chosen.
    void cancel() {
        ShowWindow(*addresses_);
        ClickCell(*addresses_, CellOf(*addresses_, 2, 6));
        // The dialog is opened twice, with "LA" chosen both times. One opening is dismissed with
        // the cancel button, the other with close().
        for (const QString& how : QStringList{"SpeedButton2", "close"}) {
            WithModalDialog([&] { TFAdresyEdit(*addresses_).exec(); },
                            [&](QDialog* dialog) {
                                auto* d = static_cast<BulkEditDialog*>(dialog);
                                ChooseWithKeys(d->Combo("ComboBox3"), "LA");
                                if (how == "close") {
                                    d->close();
                                } else {
                                    ClickButton(d, how);
                                }
                            });
        }
        // Address 2 keeps w_systemie 0 and the project stays unchanged after both dismissals.
        QCOMPARE(FieldOf(session_->project.Tabela, 2, Tabela::w_systemie), QByteArray("0"));
        QVERIFY(!session_->project.ProjectChanged());
    }

    // "OK" over a selection of addresses: the chosen fields in the selected rows only,
    // one propagation, the same rows selected afterwards.
    void addressesOk() {
        Project& p = session_->project;
        ShowWindow(*addresses_);
        ClickCell(*addresses_, CellOf(*addresses_, 1, 6));
        ClickCell(*addresses_, CellOf(*addresses_, 3, 6), Qt::ControlModifier);
        ClickCell(*addresses_, CellOf(*addresses_, 4, 6), Qt::ControlModifier);
        // The Control clicks add to the selection instead of replacing it.
        QCOMPARE(SelectedKeysOf(*addresses_), (QList<int>{1, 3, 4}));
        WithModalDialog([&] { TFAdresyEdit(*addresses_).exec(); },
                        [&](QDialog* dialog) {
                            auto* d = static_cast<BulkEditDialog*>(dialog);
                            ChooseWithKeys(d->Combo("ComboBox1"), "7");
                            ChooseWithKeys(d->Combo("ComboBox2"), "czujka z kasowaniem");
                            // SpeedButton1 is the OK button; it accepts the dialog and applies the
                            // values.
                            ClickButton(d, "SpeedButton1");
                            QCOMPARE(d->result(), int(QDialog::Accepted));
                        });
        for (int a : {1, 3, 4}) {
            QCOMPARE(FieldOf(p.Tabela, a, Tabela::nr_str), QByteArray("7"));
            QCOMPARE(FieldOf(p.Tabela, a, Tabela::typ_adr), QByteArray("2"));
            QCOMPARE(FieldOf(p.Tabela, a, Tabela::nazwa_strefy), QByteArray("STREFA NR 07"));
            // ComboBox3 was left at "pomiń", so w_systemie keeps its old value.
            QCOMPARE(FieldOf(p.Tabela, a, Tabela::w_systemie), QByteArray("0"));
        }
        for (int a : {0, 2, 5}) {
            QCOMPARE(FieldOf(p.Tabela, a, Tabela::nr_str), QByteArray("51"));
        }
        QCOMPARE(FieldOf(p.Strefy, 7, Strefy::zdef_str), QByteArray("1"));
        QVERIFY(p.ProjectChanged());
        // The view is sorted by zone and zone 7 sorts before "BRAK" (51): the three rows
        // now lead the view, and they are still the selected ones.
        QCOMPARE(GridKeys(*addresses_).mid(0, 4), (QList<int>{1, 3, 4, 0}));
        QCOMPARE(SelectedKeysOf(*addresses_), (QList<int>{1, 3, 4}));
        // The current row keeps its place in the view (the fifth row), as after a transfer.
        QCOMPARE(addresses_->Grid()->currentIndex(), addresses_->Model()->index(4, 6));
    }

    // "OK" in "Edycja MUW": fixed outputs keep their switch-on condition.
    void devicesOk() {
        Project& p = session_->project;
        ShowWindow(*devices_);
        // Devices 5 and 7 are selected; device 6 between them is not.
        ClickCell(*devices_, CellOf(*devices_, 5, 1));                      // "11"
        ClickCell(*devices_, CellOf(*devices_, 7, 1), Qt::ControlModifier); // "13"
        WithModalDialog([&] { TFMUWEdit(*devices_).exec(); },
                        [&](QDialog* dialog) {
                            auto* d = static_cast<BulkEditDialog*>(dialog);
                            QComboBox* switchOn = d->Combo("ComboBox1");
                            switchOn->setFocus();
                            switchOn->lineEdit()->selectAll();
                            // The typed name "nigdy" selects switch-on code 0.
                            QTest::keyClicks(switchOn->lineEdit(), "nigdy");
                            QTest::keyClick(switchOn->lineEdit(), Qt::Key_Tab);
                            ClickButton(d, "SpeedButton1");
                        });
        // Device 5 keeps its fixed switch-on 2, device 7 takes 0, and the unselected device 6
        // keeps 5.
        QCOMPARE(FieldOf(p.MUW, 5, MUW::zalaczanie), QByteArray("2"));
        QCOMPARE(FieldOf(p.MUW, 7, MUW::zalaczanie), QByteArray("0"));
        QCOMPARE(FieldOf(p.MUW, 6, MUW::zalaczanie), QByteArray("5"));
        QVERIFY(p.ProjectChanged());
        QCOMPARE(SelectedKeysOf(*devices_), (QList<int>{5, 7}));
        // The current cell stays on the last cell clicked.
        QCOMPARE(devices_->Grid()->currentIndex(), CellOf(*devices_, 7, 1));
    }

    // "OK" in "Edycja stref": the zone's blocking reaches its addresses.
    void zonesOk() {
        Project& p = session_->project;
        // Address 10 is put in zone 3. The flag is then cleared, so the later check shows the
        // dialog's OK set it.
        EditRow(p.Tabela, 10, [](TableStore& s) { s.SetInteger(Tabela::nr_str, 3); });
        p.SetProjectChanged(false);
        ShowWindow(*zones_);
        ClickCell(*zones_, CellOf(*zones_, 3, 1));
        WithModalDialog([&] { TFStrefyEdit(*zones_).exec(); },
                        [&](QDialog* dialog) {
                            auto* d = static_cast<BulkEditDialog*>(dialog);
                            QComboBox* blocked = d->Combo("ComboBox4");
                            blocked->setFocus();
                            blocked->lineEdit()->selectAll();
                            // Typing the entry name "TAK" sets the zone's blocking to code 1.
                            QTest::keyClicks(blocked->lineEdit(), "TAK");
                            QTest::keyClick(blocked->lineEdit(), Qt::Key_Tab);
                            ClickButton(d, "SpeedButton1");
                        });
        QCOMPARE(FieldOf(p.Strefy, 3, Strefy::blok_str), QByteArray("1"));
        // The type box was left untouched, so zone 3 keeps type 0.
        QCOMPARE(FieldOf(p.Strefy, 3, Strefy::typ_str), QByteArray("0"));
        QCOMPARE(FieldOf(p.Tabela, 10, Tabela::blok_str), QByteArray("1"));
        QVERIFY(p.ProjectChanged());
        QCOMPARE(SelectedKeysOf(*zones_), QList<int>{3});
    }
};

// Real windows and dialogs are shown, so a full widget application is needed.
QTEST_MAIN(TestBulkEditDialogs)
#include "test_bulkeditdialogs.moc"
