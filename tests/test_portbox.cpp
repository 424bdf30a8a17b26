// The options' port box on a machine described by a table: every port with its state, a
// typed path, adapters stored by their stable names, and "Wykryj centralę" against
// kvn80-sim on one pseudo-terminal and silence on another.

#include "fakeports.h"
#include "modaltesting.h"
#include "portbox.h"
#include "pseudoterminal.h"
#include "simprocess.h"
#include "tfopcje.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace ModalTesting;

namespace {

// A laptop whose CH340 adapter the braille service has taken.
FakePorts Laptop() {
    FakePorts ports = TwoAdapters();
    ports.processes << ProcessInfo{812, "brltty", {"/dev/ttyUSB0"}};
    return ports;
}

QStringList Rows(QComboBox* combo) {
    QStringList rows;
    QAbstractItemModel* model = combo->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            cells << model->index(r, c).data().toString();
        }
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

QString ReadOut(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

class TestPortBox : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { Finish(); }

    // Every port with what it is and whether it can be used; the port in the box is
    // described below it, with the fix when a service holds it.
    void listsEveryPortWithItsState() {
        FakePorts ports = Laptop();
        Options options;
        options.Port = "/dev/ttyUSB0";
        TFOpcje d(options, false, ports);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QStringList rows = Rows(d.ComboBox1);
        QCOMPARE(rows.mid(0, 3),
                 (QStringList{kCh340 + " | /dev/ttyUSB0 | USB Serial (1a86:7523) | zajęty: brltty "
                                       "(PID 812)",
                              kFtdi + " | /dev/ttyUSB1 | FTDI FT232R USB UART, nr A50285BI "
                                      "(0403:6001) | wolny",
                              "COM1 | /dev/ttyS0 | port wbudowany | wolny"}));
        QCOMPARE(rows.size(), qsizetype(10));
        QCOMPARE(d.ComboBox1->model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Stan"));
        // The settings file's /dev/ttyUSB0 is the CH340 adapter, listed by its stable name.
        QCOMPARE(d.ComboBox1->currentText(), kCh340);
        const QStringList info = d.Ports->Info->text().split('\n');
        QCOMPARE(info.value(0), "/dev/ttyUSB0 – USB Serial (1a86:7523) – zajęty: brltty (PID 812)");
        QVERIFY2(info.join('\n').contains("sudo apt remove brltty"), qPrintable(info.join('\n')));
        QCOMPARE(ReadOut(d.Ports->Info), d.Ports->Info->text());
        Click(d.Anuluj);
    }

    // What the options store for what was chosen or typed: an adapter by its stable name,
    // anything else as typed; Enter in the box answers "OK".
    void storesTheChosenPort_data() {
        QTest::addColumn<QString>("typed"); // empty: the FTDI adapter picked from the list
        QTest::addColumn<QString>("stored");
        QTest::newRow("adapter picked from the list") << QString() << kFtdi;
        QTest::newRow("adapter typed by its device") << "/dev/ttyUSB1" << kFtdi;
        QTest::newRow("a simulator's link") << "/tmp/kvn80"
                                            << "/tmp/kvn80";
        QTest::newRow("a COM name") << "COM3"
                                    << "COM3";
        QTest::newRow("a relative path") << "lab/simtty"
                                         << "lab/simtty";
        QTest::newRow("emptied: the port there was") << " "
                                                     << "COM1";
    }
    void storesTheChosenPort() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        FakePorts ports = Laptop();
        TFOpcje dialog(Options{}, false, ports);
        WhenActive<TFOpcje>([typed](TFOpcje* d) {
            QComboBox* combo = d->ComboBox1;
            // The port box has the focus when the dialog opens; keys go where the user's go.
            QCOMPARE(QApplication::focusWidget(), combo);
            if (typed.isEmpty()) {
                // The adapters come first (the CH340's, the FTDI's), then COM1: one up.
                Key(combo, Qt::Key_Up);
                QCOMPARE(combo->currentText(), kFtdi);
            } else {
                combo->lineEdit()->selectAll();
                Type(typed);
                QCOMPARE(combo->currentText(), typed);
            }
            if (typed == "/dev/ttyUSB1") {
                // Said before it is stored: the stable name replaces the device.
                QTRY_VERIFY(d->Ports->Info->text().contains("Zostanie zapisany jako " + kFtdi));
            }
            Key(QApplication::focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(dialog.Given());
        QCOMPARE(dialog.Given()->options.Port, stored);
    }

    // "Wykryj centralę": every free port asked at once; the one where the panel answers is
    // chosen, and the report says which ports were tried and why the others did not
    // answer. The report is read out by screen readers as it is shown.
    void detectFindsThePanel() {
        SimProcess sim({"--pace"});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        PseudoTerminal silence;
        QTemporaryDir byId;
        const QString quiet = byId.filePath("usb-FTDI_FT232R_USB_UART_A1-if00-port0");
        const QString panel = byId.filePath("usb-FTDI_FT232R_USB_UART_B2-if00-port0");
        QVERIFY(QFile::link(silence.Path(), quiet) && QFile::link(sim.PortPath(), panel));
        FakePorts ports = Laptop();
        ports.Usb(silence.Path(), "FTDI", "FT232R USB UART", "A1", "0403", "6001");
        ports.Usb(sim.PortPath(), "FTDI", "FT232R USB UART", "B2", "0403", "6001");
        ports.Stable(quiet, silence.Path());
        ports.Stable(panel, sim.PortPath());
        // The laptop's own adapters and COM1 are not there today.
        ports.missing << "/dev/ttyUSB0"
                      << "/dev/ttyUSB1"
                      << "/dev/ttyS0";

        TFOpcje d(Options{}, false, ports);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(!d.Ports->ProbeReport->isVisible());
        Click(d.Ports->Detect);
        QVERIFY(d.Ports->ProbeReport->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!d.Ports->Searching(), 5000);
        const QStringList report = d.Ports->ProbeReport->text().split('\n');
        QCOMPARE(report.size(), qsizetype(4));
        QCOMPARE(report[0], "Centrala odpowiada na porcie " + panel + "; wybrano ten port.");
        QCOMPARE(report[1], QStringLiteral("Sprawdzone porty:"));
        QCOMPARE(report[2], quiet + ": brak odpowiedzi w ciągu 1 s");
        QVERIFY2(report[3].startsWith(panel + ": odpowiada centrala (data i czas centrali "),
                 qPrintable(report[3]));
        QCOMPARE(d.ComboBox1->currentText(), panel);
        // Both read out as they are now, not as they were when the dialog opened.
        QCOMPARE(ReadOut(d.Ports->ProbeReport), d.Ports->ProbeReport->text());
        QVERIFY(
            d.Ports->Info->text().startsWith(sim.PortPath() + " – FTDI FT232R USB UART, nr B2"));
        QCOMPARE(ReadOut(d.Ports->Info), d.Ports->Info->text());
        Click(d.Ok);
        QCOMPARE(d.Given()->options.Port, panel);
    }

    // The simulator's terminal typed into the box, as the README tells: said to be free,
    // asked by the search although the system lists no such port, and kept as typed.
    void detectAsksATypedTerminal() {
        SimProcess sim({});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        FakePorts ports;
        TFOpcje d(Options{}, false, ports);
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.ComboBox1->lineEdit()->selectAll();
        Type(sim.PortPath());
        QTRY_COMPARE(d.Ports->Info->text(), QStringLiteral("wolny"));
        Click(d.Ports->Detect);
        QTRY_VERIFY_WITH_TIMEOUT(!d.Ports->Searching(), 5000);
        const QStringList report = d.Ports->ProbeReport->text().split('\n');
        QCOMPARE(report.value(0),
                 "Centrala odpowiada na porcie " + sim.PortPath() + "; wybrano ten port.");
        QVERIFY(report.value(2).startsWith(sim.PortPath() + ": odpowiada centrala"));
        Click(d.Ok);
        QCOMPARE(d.Given()->options.Port, sim.PortPath());
    }

    // Nothing answers and no adapter is there: the braille service that takes adapters as
    // they are plugged in is named, with its fix.
    void detectNamesWhyNothingAnswered() {
        PseudoTerminal silence;
        FakePorts ports;
        ports.BuiltIn(silence.Path(), 4);
        ports.processes << ProcessInfo{812, "brltty", {}};
        TFOpcje d(Options{}, false, ports);
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // From the keyboard: Tab from the port box to the button, Enter presses it.
        QCOMPARE(QApplication::focusWidget(), d.ComboBox1);
        Key(d.ComboBox1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d.Ports->Detect);
        Key(d.Ports->Detect, Qt::Key_Return);
        QVERIFY(d.isVisible());
        QVERIFY(d.Ports->Searching());
        QTRY_VERIFY_WITH_TIMEOUT(!d.Ports->Searching(), 5000);
        const QStringList report = d.Ports->ProbeReport->text().split('\n');
        QCOMPARE(report.value(0), QStringLiteral("Centrala nie odpowiedziała na żadnym porcie."));
        QVERIFY2(report.value(1).startsWith("brltty, usługa monitorów brajlowskich"),
                 qPrintable(report.join('\n')));
        QVERIFY(report.contains(silence.Path() + ": brak odpowiedzi w ciągu 1 s"));
        QVERIFY(!report.contains("COM1: nie sprawdzono: brak urządzenia"));
        QCOMPARE(d.ComboBox1->currentText(), QStringLiteral("COM1")); // left as it was
        Click(d.Anuluj);
        QVERIFY(!d.Given());
    }
};

QTEST_MAIN(TestPortBox)
#include "test_portbox.moc"
