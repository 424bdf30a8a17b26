/*
 * Tests the settings round trip against real files. Program builds a session, a main window with
 * an MDI area, ShellCommands rooted in a temporary folder, and two ColumnsWindow grids. Each test
 * then drives LoadOptions, SaveOptions or the options dialog and reads the written settings file
 * back with Section and Value. A dialog is answered by a callback registered with WhenModal before
 * the call that opens it. Some tests pass one folder to two Program instances in turn, so that
 * what the first saves, the second loads.
 */
#include "modaltesting.h"
#include "passwordfile.h"
#include "shellcommands.h"
#include "tablewindow.h"
#include "testfiles.h"
#include "tfcp.h"
#include "tfmuw.h"
#include "tfopcje.h"
#include "tfpass.h"
#include "tfraport.h"
#include "tfstrefy.h"
#include "tftabela.h"
#include "typing.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ModalTesting;

namespace {

// A table window with a grid of some columns, as the real windows will have; it notes the
// hint switch it was given.
class ColumnsWindow : public TableWindow {
  public:
    // Fills the grid with a 2-row model of `columns` columns and gives column c the width 40 + c.
    // Column 3 therefore starts at 43, and tests expect that value back whenever the file holds no
    // usable width for it.
    ColumnsWindow(Session& session, TableId table, QString section, QString prefix, int columns,
                  QWidget* parent = nullptr)
        : TableWindow(session, table, parent), section_(std::move(section)),
          prefix_(std::move(prefix)) {
        // The model is parented to the window, so it is destroyed along with it.
        Grid()->setModel(new QStandardItemModel(2, columns, this));
        // Interactive mode lets the widths set just below stand as given.
        Grid()->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        for (int c = 0; c < columns; ++c) {
            SetColumnWidth(c, 40 + c);
        }
    }
    QString SettingsSection() const override { return section_; }
    // For prefix "Tabela" and column 3 this gives "Tabela_Column_3_Width", the form the saved file
    // is checked against.
    QString ColumnWidthKey(int column) const override {
        return QStringLiteral("%1_Column_%2_Width").arg(prefix_).arg(column);
    }
    // hints stays -1 until ApplyHints is called, then holds 0 or 1. Tests read it to see whether
    // the hint option reached the window.
    void ApplyHints(bool on) override { hints = on ? 1 : 0; }
    int hints = -1;

  private:
    QString section_, prefix_;
};

// Members are initialised in declaration order. dir comes before folder, which the constructor may
// derive from it, and folder comes before commands, which reads it. Reordering these members would
// hand ShellCommands an empty folder.
struct Program {
    QTemporaryDir dir;
    QString folder;
    Session session;
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    // area is owned by main once it becomes the central widget, so it is not deleted here.
    ShellCommands commands{session, &main, AppPaths::InFolder(folder)};
    std::vector<TableWindow*> windows;

    // withWindows false leaves the window list empty for tests that add the real windows. A
    // non-empty sharedFolder replaces the private temporary directory, which disappears with this
    // Program.
    explicit Program(bool withWindows = true, const QString& sharedFolder = QString())
        : folder(sharedFolder.isEmpty() ? dir.path() : sharedFolder) {
        main.setWindowTitle(QStringLiteral("KVN80 v 4"));
        main.setCentralWidget(area);
        if (withWindows) {
            // Index 0 is a 10-column window with section "Tabela adresow"; index 1 is a 5-column
            // window with section "Tabela stref".
            Add(new ColumnsWindow(session, TableId::Tabela, QStringLiteral("Tabela adresow"),
                                  QStringLiteral("Tabela"), 10));
            Add(new ColumnsWindow(session, TableId::Strefy, QStringLiteral("Tabela stref"),
                                  QStringLiteral("Strefy"), 5));
        }
    }
    void Add(TableWindow* window) {
        // addSubWindow wraps the window in a subwindow. That wrapper is the parentWidget whose
        // geometry and minimised state the tests set and check.
        area->addSubWindow(window)->show();
        windows.push_back(window);
    }
    // The static_cast is only meaningful for the ColumnsWindow entries the constructor adds.
    ColumnsWindow* Window(int i) const { return static_cast<ColumnsWindow*>(windows[size_t(i)]); }
    QString SettingsFile() const { return QDir(folder).filePath(QStringLiteral("Tervio.ini")); }
    QString PasswordFile() const { return QDir(folder).filePath(QStringLiteral("Tervio.pwd")); }
    QList<QByteArray> SettingsLines() const { return Lines(ReadFile(SettingsFile())); }
    // The key=value lines of one section.
    QList<QByteArray> Section(const QByteArray& name) const {
        QList<QByteArray> result;
        bool inside = false;
        for (const QByteArray& line : SettingsLines()) {
            if (line.startsWith('[')) {
                inside = line == "[" + name + "]";
            } else if (inside && !line.isEmpty()) {
                result << line;
            }
        }
        return result;
    }
    // The match includes the '=', so key "Width" never matches a "Width2=" line. A missing key
    // returns an empty array, the same as an empty value, and tests use that to show an entry was
    // not written.
    QByteArray Value(const QByteArray& section, const QByteArray& key) const {
        for (const QByteArray& line : Section(section)) {
            if (line.startsWith(key + "=")) {
                return line.mid(key.size() + 1);
            }
        }
        return {};
    }
};

// The option lines a save writes from defaults, in this order, once the placement keys are
// removed.
const QList<QByteArray> kDefaultOptionLines = {"Port=COM1",         "WyswietlajPodpowiedzi=1",
                                               "MaskowanieHasel=0", "AutoKolumny=1",
                                               "PytajPo=1",         "PytajWy=1",
                                               "PytajPrze=1",       "IloscProb=3",
                                               "CzasKomp=0",        "PokazWyPo=1"};

// Drops the main window's placement keys so comparisons do not depend on the screen. A line
// without '=' has indexOf return -1, and left(-1) yields the whole line, so such a line is kept
// unless it is one of those five names.
QList<QByteArray> OptionLines(const QList<QByteArray>& section) {
    QList<QByteArray> options;
    for (const QByteArray& line : section) {
        const QByteArray key = line.left(line.indexOf('='));
        if (!QList<QByteArray>{"Left", "Top", "Width", "Height", "State"}.contains(key)) {
            options << line;
        }
    }
    return options;
}

} // namespace

// The options dialog, LoadOptions and SaveOptions, through "Tervio.ini" on disk.
class TestSettings : public QObject {
    Q_OBJECT

  private slots:
    // QtTest runs cleanup after every test function, so Finish runs even when a test fails
    // part-way.
    void cleanup() { Finish(); }

    // Non-default values are set first, so the checks prove LoadOptions resets them when no file
    // exists rather than merely leaving them alone.
    void defaultsWithoutAFile() {
        Program p;
        p.session.options.Port = QStringLiteral("COM5");
        p.session.options.IloscProb = 7;
        p.session.options.PytajPrze = 0;
        p.session.options.CzasKomp = 1;
        p.commands.LoadOptions(p.windows);
        const Options o = p.session.options;
        QCOMPARE(o.Port, QStringLiteral("COM1"));
        QCOMPARE(o.IloscProb, 3);
        QCOMPARE(std::tuple(o.WyswietlajPodpowiedzi, o.MaskowanieHasel, o.AutoKolumny, o.PytajPo,
                            o.PytajWy, o.PytajPrze, o.CzasKomp, o.PokazWyPo),
                 std::tuple(1, 0, 1, 1, 1, 1, 0, 1));
        // 40 + 3 from the constructor: a load without a file leaves column widths untouched.
        QCOMPARE(p.Window(0)->ColumnWidth(3), 43);
        // The default hint option is applied to the windows during the load.
        QCOMPARE(p.Window(0)->hints, 1);
        QVERIFY2(!QFile::exists(p.SettingsFile()), "reading creates no file");

        // The sections follow the order in which windows were added, with [Opcje] last.
        p.commands.SaveOptions(p.windows);
        QList<QByteArray> headers;
        for (const QByteArray& line : p.SettingsLines()) {
            if (line.startsWith('[')) {
                headers << line;
            }
        }
        QCOMPARE(headers, (QList<QByteArray>{"[Tabela adresow]", "[Tabela stref]", "[Opcje]"}));
        // The header is either the first line or follows a CRLF, which checks that the file uses
        // CRLF line endings.
        QVERIFY(ReadFile(p.SettingsFile()).contains("\r\n[Tabela adresow]\r\n") ||
                ReadFile(p.SettingsFile()).startsWith("[Tabela adresow]\r\n"));
        QCOMPARE(OptionLines(p.Section("Opcje")), kDefaultOptionLines);
        QCOMPARE(p.Section("Tabela adresow").mid(0, 10),
                 (QList<QByteArray>{"Tabela_Column_0_Width=40", "Tabela_Column_1_Width=41",
                                    "Tabela_Column_2_Width=42", "Tabela_Column_3_Width=43",
                                    "Tabela_Column_4_Width=44", "Tabela_Column_5_Width=45",
                                    "Tabela_Column_6_Width=46", "Tabela_Column_7_Width=47",
                                    "Tabela_Column_8_Width=48", "Tabela_Column_9_Width=49"}));
        // 40 + 4: the fifth column of the 5-column window.
        QCOMPARE(p.Value("Tabela stref", "Strefy_Column_4_Width"), QByteArray("44"));
        // The password file is written with the options.
        QCOMPARE(ReadFile(p.PasswordFile()), ScrambleBytes("0\r\nwirp\r\n", kPasswordKey));
    }

    // Uses the real table windows so their own section names are checked, not those of
    // ColumnsWindow.
    void theRealWindowsSections() {
        Program p(false);
        p.Add(new TFMUW(p.session));
        p.Add(new TFStrefy(p.session));
        p.Add(new TFTabela(p.session));
        p.Add(new TFCP(p.session));
        p.commands.SaveOptions(p.windows);
        const QByteArray file = ReadFile(p.SettingsFile());
        for (const char* header : {"[Tabela MUW]\r\n", "[Tabela stref]\r\n", "[Tabela adresow]\r\n",
                                   "[Tabela CP]\r\n", "[Opcje]\r\n"}) {
            QVERIFY2(file.contains(header), header);
        }
        // No '%' may appear anywhere in the file, so every header and key is checked as written.
        QVERIFY(!file.contains('%'));
    }

    // The file holds an unknown key and only some options. The expected save keeps the existing
    // keys in their order, Other=kept included, then appends the missing options in default order.
    void dialogRoundTrip() {
        Program p;
        WriteFile(p.SettingsFile(), "[Opcje]\r\nPort=COM3\r\nIloscProb=5\r\nPytajPrze=0\r\n"
                                    "MaskowanieHasel=1\r\nOther=kept\r\n");
        p.commands.LoadOptions(p.windows);
        QCOMPARE(p.session.options.PytajPrze, 0);
        // The callback is registered before RunOptionsDialog opens the dialog below.
        WhenModal<TFOpcje>([](TFOpcje* d) {
            QCOMPARE(d->ComboBox1->currentText(), QStringLiteral("COM3"));
            QCOMPARE(d->MaskEdit1->text(), QStringLiteral("5"));
            QVERIFY(d->MaskowanieHasel->isChecked());
            QVERIFY(d->WyswietlajPodpowiedzi->isChecked());
            // The startup password check is off, since no password file was read.
            QVERIFY(!d->SprawdzajHaslo->isChecked());
            d->ComboBox1->setFocus();
            // Four presses from COM3 step through COM4, COM5 and COM6 to COM7, which is the value
            // later saved.
            for (int i = 0; i < 4; ++i) {
                Key(d->ComboBox1, Qt::Key_Down);
            }
            Click(d->WyswietlajPodpowiedzi);
            Click(d->MaskowanieHasel);
            Click(d->CzasKomp);
            Click(d->PytajWy);
            d->MaskEdit1->setFocus();
            // The field holds one digit, so typing 8 replaces the 5.
            Type(d->MaskEdit1, QStringLiteral("8"));
            Click(d->Ok);
        });
        QVERIFY(p.commands.RunOptionsDialog());
        p.commands.SaveOptions(p.windows);
        QCOMPARE(OptionLines(p.Section("Opcje")),
                 (QList<QByteArray>{"Port=COM7", "IloscProb=8", "PytajPrze=0", "MaskowanieHasel=0",
                                    "Other=kept", "WyswietlajPodpowiedzi=0", "AutoKolumny=1",
                                    "PytajPo=1", "PytajWy=0", "CzasKomp=1", "PokazWyPo=1"}));
        QCOMPARE(p.Window(0)->hints, 1); // the main window applies the options afterwards

        // "ANULUJ" changes nothing.
        const Options before = p.session.options;
        WhenModal<TFOpcje>([](TFOpcje* d) {
            Click(d->PokazWyPo);
            Click(d->WyswietlajPodpowiedzi);
            Type(d->MaskEdit1, QStringLiteral("2"));
            Click(d->Anuluj);
        });
        QVERIFY(!p.commands.RunOptionsDialog());
        QCOMPARE(p.session.options.PokazWyPo, before.PokazWyPo);
        QCOMPARE(p.session.options.WyswietlajPodpowiedzi, before.WyswietlajPodpowiedzi);
        QCOMPARE(p.session.options.IloscProb, before.IloscProb);
    }

    // The field takes only the digits 1 to 9. Typing "0", "a" or "-" changes nothing, and "7"
    // replaces the 3. "90" leaves 9 because the 0 is refused, and Backspace empties the field.
    // Confirming an empty field stores 1, and 1 is also what gets saved.
    void attemptsField() {
        Program p;
        WhenModal<TFOpcje>([](TFOpcje* d) {
            AttemptsEdit* edit = d->MaskEdit1;
            edit->setFocus();
            QCOMPARE(edit->text(), QStringLiteral("3"));
            Type(edit, QStringLiteral("0"));
            QCOMPARE(edit->text(), QStringLiteral("3"));
            Type(edit, QStringLiteral("a-"));
            QCOMPARE(edit->text(), QStringLiteral("3"));
            Type(edit, QStringLiteral("7"));
            QCOMPARE(edit->text(), QStringLiteral("7"));
            Type(edit, QStringLiteral("90"));
            QCOMPARE(edit->text(), QStringLiteral("9"));
            Key(edit, Qt::Key_Backspace);
            QCOMPARE(edit->text(), QString());
            Click(d->Ok);
        });
        QVERIFY(p.commands.RunOptionsDialog());
        QCOMPARE(p.session.options.IloscProb, 1);
        p.commands.SaveOptions(p.windows);
        QCOMPARE(p.Value("Opcje", "IloscProb"), QByteArray("1"));
    }

    // The box lists COM1 to COM8 after the machine's own ports, offers the port of the
    // settings file when it is none of them (the simulator's terminal), and takes a typed
    // path as it is typed.
    void portList() {
        Program p;
        // A path that is not a COMn name must appear as the last item and be selected.
        p.session.options.Port = QStringLiteral("/tmp/kvn80-sim");
        WhenModal<TFOpcje>([](TFOpcje* d) {
            QComboBox* combo = d->ComboBox1;
            QVERIFY(combo->isEditable());
            QCOMPARE(combo->currentText(), QStringLiteral("/tmp/kvn80-sim"));
            QCOMPARE(combo->itemText(combo->count() - 1), QStringLiteral("/tmp/kvn80-sim"));
            QStringList com;
            for (int i = 0; i < combo->count(); ++i) {
                if (combo->itemText(i).startsWith(QLatin1String("COM"))) {
                    com << combo->itemText(i);
                }
            }
            QCOMPARE(com,
                     (QStringList{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}));
            combo->setCurrentIndex(combo->findText(QStringLiteral("COM2")));
            QCOMPARE(combo->currentText(), QStringLiteral("COM2"));
            // Selecting all first makes the typed path replace "COM2" instead of being appended to
            // it.
            combo->lineEdit()->selectAll();
            combo->setFocus();
            Type(combo->lineEdit(), QStringLiteral("lab/simtty"));
            QCOMPARE(combo->currentText(), QStringLiteral("lab/simtty"));
            Click(d->Ok);
        });
        QVERIFY(p.commands.RunOptionsDialog());
        QCOMPARE(p.session.options.Port, QStringLiteral("lab/simtty"));
    }

    // Reads the password file first so the dialog starts from the stored state. fileBefore
    // captures the disk contents, to show the dialog itself writes nothing.
    void startupCheckSwitch() {
        Program p;
        p.commands.ReadPasswordFile();
        const QByteArray fileBefore = ReadFile(p.PasswordFile());

        // Ticked while off: the change dialog; its "ANULUJ" leaves the check off.
        WhenModal<TFOpcje>([](TFOpcje* d) {
            // Nested registration: ticking the box opens the password dialog modally from inside
            // the options dialog, with the options dialog as its parent.
            WhenModal<TFPass>([&](TFPass* pass) {
                QCOMPARE(pass->parentWidget(), d);
                Click(pass->Anuluj);
            });
            Click(d->SprawdzajHaslo);
            Click(d->Ok);
        });
        p.commands.RunOptionsDialog();
        QCOMPARE(p.commands.CheckPasswordAtStart, 0);
        // The access password stays "wirp", the same value the defaults test finds in the saved
        // password file.
        QCOMPARE(p.commands.AccessPassword, QStringLiteral("wirp"));

        // Its "OK" switches the check on with the new password; nothing on disk yet.
        WhenModal<TFOpcje>([](TFOpcje* d) {
            WhenModal<TFPass>([](TFPass* pass) {
                // Both fields are typed alike; the non-ASCII letters test how the password is
                // stored on disk.
                Type(pass->Edit1, QStringLiteral("Łoś12"));
                Type(pass->Edit2, QStringLiteral("Łoś12"));
                Click(pass->Ok);
            });
            Click(d->SprawdzajHaslo);
            Click(d->Ok);
        });
        p.commands.RunOptionsDialog();
        QCOMPARE(p.commands.CheckPasswordAtStart, 1);
        QCOMPARE(p.commands.AccessPassword, QStringLiteral("Łoś12"));
        // The new password exists only in memory until SaveOptions writes it.
        QCOMPARE(ReadFile(p.PasswordFile()), fileBefore);
        p.commands.SaveOptions(p.windows);
        // The stored password is compared as raw bytes, not as a QString.
        QCOMPARE(ReadPasswordFile(p.PasswordFile()).settings.AccessPassword,
                 QByteArray("\xa3o\x9c\x31\x32"));
        QCOMPARE(ReadPasswordFile(p.PasswordFile()).settings.CheckPasswordAtStart, 1);

        // Ticked while on: nothing opens. Unticked: off, the password stays.
        WhenModal<TFOpcje>([](TFOpcje* d) {
            QVERIFY(d->SprawdzajHaslo->isChecked());
            Click(d->Ok);
        });
        p.commands.RunOptionsDialog();
        QCOMPARE(p.commands.CheckPasswordAtStart, 1);
        WhenModal<TFOpcje>([](TFOpcje* d) {
            Click(d->SprawdzajHaslo);
            Click(d->Ok);
        });
        p.commands.RunOptionsDialog();
        QCOMPARE(p.commands.CheckPasswordAtStart, 0);
        QCOMPARE(p.commands.AccessPassword, QStringLiteral("Łoś12"));
    }

    // Three blocks share one folder. The first saves, the second loads into a fresh Program, and
    // the third overwrites the file with bad values.
    void widthsAndPlacementsComeBack() {
        QTemporaryDir folder;
        {
            Program p(true, folder.path());
            p.main.show();
            p.main.setGeometry(60, 50, 700, 500);
            p.Window(0)->SetColumnWidth(2, 99);
            p.Window(0)->parentWidget()->setGeometry(5, 6, 400, 250);
            p.Window(1)->parentWidget()->setGeometry(10, 20, 300, 200);
            // Minimised after the geometry is set, so its State is saved as 1.
            p.Window(1)->parentWidget()->showMinimized();
            p.commands.SaveOptions(p.windows);
            QCOMPARE(p.Value("Opcje", "Width"), QByteArray("700"));
            QCOMPARE(p.Value("Tabela stref", "State"), QByteArray("1"));
            // A minimised window keeps its normal place from before (none here).
            QCOMPARE(p.Value("Tabela stref", "Width"), QByteArray());
        }
        {
            Program p(true, folder.path());
            p.main.show();
            p.commands.LoadOptions(p.windows);
            QCOMPARE(p.main.geometry(), QRect(60, 50, 700, 500));
            QCOMPARE(p.Window(0)->ColumnWidth(2), 99);
            // Column 3 comes back as 43, the value the first block saved for it.
            QCOMPARE(p.Window(0)->ColumnWidth(3), 43);
            QCOMPARE(p.Window(0)->parentWidget()->geometry(), QRect(5, 6, 400, 250));
            QVERIFY(p.Window(1)->parentWidget()->isMinimized());
            QVERIFY(!p.Window(0)->parentWidget()->isMinimized());
        }
        // Widths that are no number, or no width, leave the column as it is; a place off
        // every screen is not taken for the main window.
        {
            Program p(true, folder.path());
            // Left and Top of -20000 lie off every screen; the widths abc, 0 and -4 are all
            // refused.
            WriteFile(p.SettingsFile(), "[Tabela adresow]\r\nTabela_Column_1_Width=abc\r\n"
                                        "Tabela_Column_2_Width=0\r\nTabela_Column_3_Width=-4\r\n"
                                        "[Opcje]\r\nLeft=-20000\r\nTop=-20000\r\n"
                                        "Width=700\r\nHeight=400\r\n");
            p.main.show();
            p.main.move(30, 40);
            // The position is read back after move, because the window system may adjust it, so
            // the check compares against the actual place.
            const QPoint place = p.main.pos();
            p.commands.LoadOptions(p.windows);
            QCOMPARE(p.Window(0)->ColumnWidth(1), 41);
            QCOMPARE(p.Window(0)->ColumnWidth(2), 42);
            QCOMPARE(p.Window(0)->ColumnWidth(3), 43);
            QCOMPARE(p.main.pos(), place);
            // The size is still taken from the file even though the position is refused.
            QCOMPARE(p.main.size(), QSize(700, 400));
        }
    }

    // A value the settings file cannot hold (a site typed before the report dialog took
    // such characters out) costs only its own entry, which the close's message names: the
    // port, the options and the window places are written.
    void oneUnwritableValueCostsNothingElse() {
        Program p;
        p.main.show();
        p.main.setGeometry(60, 50, 700, 500);
        p.session.options.Port = QStringLiteral("COM7");
        p.session.options.IloscProb = 5;
        p.session.options.RaportObiekt = QStringLiteral("Budynek 🔥 A");
        p.session.options.RaportWykonawca = QStringLiteral("Jan Żak");
        QStringList messages;
        // Messages are collected into the list instead of waiting for an answer, so SaveOptions
        // runs to the end.
        AnswerMessage(&messages);
        p.commands.SaveOptions(p.windows);
        QCOMPARE(p.Value("Opcje", "Port"), QByteArray("COM7"));
        QCOMPARE(p.Value("Opcje", "IloscProb"), QByteArray("5"));
        QCOMPARE(p.Value("Opcje", "Width"), QByteArray("700"));
        QCOMPARE(p.Value("Tabela adresow", "Tabela_Column_2_Width"), QByteArray("42"));
        // The engineer entry is still written; only the site entry is dropped.
        QCOMPARE(p.Value("Raport", "Wykonawca"), QByteArray("Jan \xaf"
                                                            "ak"));
        QCOMPARE(p.Value("Raport", "Obiekt"), QByteArray());
        // Exactly one message. It names the settings file and the dropped entry with its
        // character, and it ends by saying the rest was saved.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(QDir::toNativeSeparators(p.SettingsFile())),
                 qPrintable(messages[0]));
        QVERIFY2(messages[0].contains(QStringLiteral("„Obiekt” w sekcji [Raport]: wartość "
                                                     "zawiera znak spoza strony kodowej "
                                                     "Windows-1250: „🔥”")),
                 qPrintable(messages[0]));
        QVERIFY2(messages[0].endsWith(QStringLiteral("Pozostałe ustawienia zostały zapisane.")),
                 qPrintable(messages[0]));
    }

    // The report dialog takes out, as they come, the characters the settings file cannot
    // hold, and says in which field; what remains is what the report and the settings get.
    void reportDialogTakesOutWhatCannotBeKept_data() {
        // engineer true types into the engineer field, false into the site field.
        QTest::addColumn<bool>("engineer"); // the field typed into
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("note");
        // Only the character is removed, so both spaces around it remain in the kept text.
        QTest::newRow("a fire in the site")
            << false << QStringLiteral("Budynek 🔥 A") << QStringLiteral("Budynek  A")
            << QStringLiteral("Pole „Obiekt”: pominięto znak spoza strony kodowej Windows-1250 "
                              "(„🔥”), której używa plik ustawień.");
        // The whole word is removed, leaving a leading space. The note uses the plural form
        // because several characters went.
        QTest::newRow("Cyrillic engineer")
            << true << QStringLiteral("Иван Łoś") << QStringLiteral(" Łoś")
            << QStringLiteral("Pole „Wykonawca”: pominięto znaki spoza strony kodowej "
                              "Windows-1250 („Иван”), której używa plik ustawień.");
        QTest::newRow("numero sign")
            << false << QStringLiteral("Hala №3") << QStringLiteral("Hala 3")
            << QStringLiteral("Pole „Obiekt”: pominięto znak spoza "
                              "strony kodowej Windows-1250 („№”), której "
                              "używa plik ustawień.");
        // Letters within the code page stay as typed, and no note appears.
        QTest::newRow("Polish letters stay")
            << false << QStringLiteral("Żółć Ąę") << QStringLiteral("Żółć Ąę") << QString();
    }
    void reportDialogTakesOutWhatCannotBeKept() {
        QFETCH(bool, engineer);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, note);
        QWidget parent;
        std::optional<ReportChoice> choice;
        QString shownNote;
        bool noteShown = false;
        // Records the note's visibility and text while the dialog is open, then leaves through the
        // "Podgląd" button, found by its text.
        WhenModal<TFRaport>([&](TFRaport* dialog) {
            QLineEdit* edit = engineer ? dialog->EngineerEdit : dialog->SiteEdit;
            edit->setFocus();
            Type(edit, typed);
            QCOMPARE(edit->text(), kept);
            noteShown = dialog->Note->isVisible();
            shownNote = dialog->Note->text();
            Click(dialog, QStringLiteral("Podgląd"));
        });
        // Ask starts from an empty choice; the QVERIFY below requires a choice to come back after
        // "Podgląd".
        choice = TFRaport::Ask({}, &parent);
        Finish();
        QVERIFY(choice);
        // The returned value is trimmed: " Łoś" becomes "Łoś".
        QCOMPARE(engineer ? choice->engineer : choice->site, kept.trimmed());
        QCOMPARE(noteShown, !note.isEmpty());
        QCOMPARE(shownNote, note);
    }

    // A plain file named "blocker" sits where the folder should be, so writing either file fails.
    void unwritableFilesAtClose() {
        QTemporaryDir dir;
        WriteFile(dir.filePath(QStringLiteral("blocker")), "a file where a folder should be");
        Session session;
        QWidget main;
        const AppPaths paths = AppPaths::InFolder(dir.filePath(QStringLiteral("blocker")));
        ShellCommands commands(session, &main, paths);
        commands.ReadPasswordFile();
        QStringList messages;
        AnswerMessage(&messages);
        // An empty window list still writes the options and the password file.
        commands.SaveOptions({});
        // One message names both files; then the close request goes on.
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains(QDir::toNativeSeparators(paths.settingsFile)));
        QVERIFY(messages[0].contains(QDir::toNativeSeparators(paths.passwordFile)));
    }

    // Checks how the options dialog is built, then leaves it with "ANULUJ".
    void optionsDialogLooks() {
        Program p;
        WhenModal<TFOpcje>([](TFOpcje* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Opcje"));
            // A tool window without a close button.
            QCOMPARE(d->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
            QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
            QVERIFY(!d->close()); // Escape answers as "ANULUJ" (test_keyboard)
            const QPoint centre = d->screen()->availableGeometry().center();
            // Centred on the available screen area, within 2 pixels of manhattan distance to allow
            // for rounding.
            QVERIFY((d->frameGeometry().center() - centre).manhattanLength() <= 2);
            QCOMPARE(d->Ok->palette().color(QPalette::ButtonText), DialogStyle::kGreen);
            QCOMPARE(d->Anuluj->palette().color(QPalette::ButtonText), DialogStyle::kMaroon);
            QVERIFY(d->Ok->font().bold() && d->Anuluj->font().bold());
            QCOMPARE(d->ComboBox1->accessibleName(), QStringLiteral("Port:"));
            QCOMPARE(d->MaskEdit1->accessibleName(),
                     QStringLiteral("Ilość prób wysłania polecenia:"));
            QStringList boxes;
            // findChildren returns the boxes in the order they were created, which the list below
            // fixes. Each box's accessible name must equal its text.
            for (QCheckBox* box : d->findChildren<QCheckBox*>()) {
                QCOMPARE(box->accessibleName(), box->text());
                boxes << box->text();
            }
            QCOMPARE(boxes,
                     (QStringList{"sprawdzaj hasło przy uruchomieniu", "wyświetlaj podpowiedzi",
                                  "maskowanie haseł", "wyświetlaj czas aktualny z komputera",
                                  "automatycznie dopasuj rozmiar kolumn",
                                  "pytaj przed pobraniem danych z centrali",
                                  "pytaj przed wysłaniem danych do centrali",
                                  "pokaż przyciski wyślij i pobierz w tabelach"}));
            // Top to bottom: port, attempts, the boxes, the buttons.
            QVERIFY(d->ComboBox1->mapTo(d, QPoint()).y() < d->MaskEdit1->y());
            QVERIFY(d->MaskEdit1->y() < d->SprawdzajHaslo->y());
            QVERIFY(d->PokazWyPo->y() < d->Ok->y());
            // OK stands to the left of "ANULUJ".
            QVERIFY(d->Ok->x() < d->Anuluj->x());
            // Screen readers read every label's text (a name given to a label would hide it).
            for (QLabel* label : d->findChildren<QLabel*>()) {
                QAccessibleInterface* read = QAccessible::queryAccessibleInterface(label);
                QVERIFY(read);
                // Each label must report its own text as its accessible name.
                QCOMPARE(read->text(QAccessible::Name), label->text());
            }
            Click(d->Anuluj);
        });
        p.commands.RunOptionsDialog();
    }
};

// QTEST_MAIN creates the application object and runs every private slot of TestSettings as a test.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
