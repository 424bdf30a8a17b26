// kvn80-cli export and import: files a spreadsheet program writes and reads, end to end
// through the tool.

#include "cp1250.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "testfiles.h"

#include <map>

#include "ziptesting.h"

namespace {

using ZipTesting::Unzip;

// Encodes a test's text to the Windows-1250 bytes a Polish spreadsheet program saves, so the CSV
// files below reach the tool in that code page rather than as UTF-8.
QByteArray Windows1250(const QString& text) {
    QByteArray bytes;
    Cp1250::Encode(text, &bytes);
    return bytes;
}

} // namespace

// Runs kvn80-cli end to end: each test makes its project and table files in the temporary folder
// dir_, calls the tool through Cli and checks its exit status, its output streams and the files it
// leaves.
class TestSheetCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Every file a test names goes under dir_, so the tests never touch files outside that folder.
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // A project file with the devices a Polish spreadsheet program's CSV describes.
    void PlannedProject(const QString& name) {
        // The project is made first with "new" because import works on an existing project file.
        QCOMPARE(Cli({"new", Path(name)}).status, 0);
        // As a spreadsheet program with Polish settings saves "CSV": Windows-1250,
        // semicolons, CR LF, quotes only where needed, the labels' leading zeros gone,
        // the delays turned into times of day, an empty formatted row at the end.
        const QString devices = QStringLiteral(
            "Nr UW;Nazwa UW;W systemie;Załączanie;Wyłączanie;T_D;El z-w UW 1;Test pętli\r\n"
            "1;syrena hol;TAK;zawsze;koniec waruknu załączenia;00:02:30;STR: 03;NIE\r\n"
            "23;\"SYG;2\";NIE;nowa awaria;zasilanie;0:40;ADR: 012;TAK\r\n"
            ";;;;;;;\r\n");
        // Written as Windows-1250 bytes, with "SYG;2" quoted because it holds the separator and a
        // last row of empty cells only.
        WriteFile(Path(QStringLiteral("devices.csv")), Windows1250(devices));
        const QString addresses = QStringLiteral("Nr adresu;Nazwa adresu;Nr strefy;Typ adresu\r\n"
                                                 "12;Korytarz 1;3;czujka z kasowaniem\r\n"
                                                 "13;\"kor b\";3;ROP\r\n");
        // Quotes here wrap "kor b" although it needs none, as a spreadsheet program may still
        // write them.
        WriteFile(Path(QStringLiteral("addresses.csv")), Windows1250(addresses));
        // Both tables go in one import call; status 0 and an output naming Windows-1250 show the
        // tool took the files for that code page and not for UTF-8.
        const CliRun run = Cli({"import", Path(name), "--devices", Path("devices.csv"),
                                "--addresses", Path("addresses.csv")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("Windows-1250")), qPrintable(run.out));
    }

  private slots:
    // Reads back, through show --csv, the project that PlannedProject imported.
    void importsWhatAPolishSpreadsheetProgramWrites() {
        PlannedProject(QStringLiteral("planned.prc"));
        const CliRun show = Cli({"show", Path("planned.prc"), "--csv"});
        QCOMPARE(show.status, 0);
        // Device 1 ("01") and device 11 ("23"); names in capitals; codes from their texts.
        QVERIFY2(show.out.contains(QStringLiteral(
                     "01,SYRENA HOL,TAK,NO,zawsze,koniec waruknu załączenia,02:30,NIE,"
                     "STR: 03,---,---,---,NIE")),
                 qPrintable(show.out));
        // The quoted "SYG;2" keeps its semicolon as part of the name, and the time 0:40 comes back
        // as 00:40.
        QVERIFY(show.out.contains(QStringLiteral(
            "23,SYG;2,NIE,NO,nowa awaria,zasilanie,00:40,NIE,ADR: 012,---,---,---,TAK")));
        // Addresses in zone 3 carry its name after the propagation.
        QVERIFY(show.out.contains(QStringLiteral(
            "3,STREFA NR 03,TYP1,TAK,NIE,12,KORYTARZ 1,czujka z kasowaniem,NIE,NIE")));
        // Address 13's name "kor b" is stored in capitals as KOR B, in zone 3 like address 12.
        QVERIFY(
            show.out.contains(QStringLiteral("3,STREFA NR 03,TYP1,TAK,NIE,13,KOR B,ROP,NIE,NIE")));
    }

    // The files export writes, CSV files or one workbook, import gives back the project.
    void exportThenImportGivesTheSameFile_data() {
        // Each row names four files in the order of the options; the workbook row gives the same
        // file four times, so each table is a sheet of w.xlsx.
        QTest::addColumn<QStringList>("files"); // addresses, zones, devices, subpanels
        QTest::newRow("CSV") << QStringList{"a.csv", "z.csv", "d.csv", "c.csv"};
        QTest::newRow("workbook") << QStringList{"w.xlsx", "w.xlsx", "w.xlsx", "w.xlsx"};
    }
    void exportThenImportGivesTheSameFile() {
        QFETCH(QStringList, files);
        PlannedProject(QStringLiteral("source.prc"));
        const QStringList options{"--addresses", "--zones", "--devices", "--subpanels"};
        QStringList exportArgs{"export", Path("source.prc")};
        QStringList importArgs{"import", Path("target.prc")};
        // Export and import take the same option for the same file, so each table goes back to the
        // place it came from.
        for (int i = 0; i < 4; ++i) {
            exportArgs << options[i] << Path(files[i]);
            importArgs << options[i] << Path(files[i]);
        }
        QCOMPARE(Cli(exportArgs).status, 0);
        // Only a CSV export has a devices file of its own: it is UTF-8 with a byte order mark (EF
        // BB BF), with semicolons, CR LF and the name holding a semicolon quoted.
        if (files[2].endsWith(".csv")) {
            const QByteArray devices = ReadFile(Path(files[2]));
            QVERIFY(devices.startsWith(QByteArray("\xEF\xBB\xBF") +
                                       QStringLiteral("Nr UW;Nazwa UW;").toUtf8()));
            QVERIFY(devices.contains("\r\n23;\"SYG;2\";NIE;NO;nowa awaria;"));
        }

        // Imported into a fresh project, the result must equal the source byte for byte, so export
        // and import lose nothing.
        QCOMPARE(Cli({"new", Path("target.prc")}).status, 0);
        const CliRun run = Cli(importArgs << "--out" << Path("result.prc"));
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(ReadFile(Path("result.prc")), ReadFile(Path("source.prc")));
    }

    // Every refused value is listed, twenty of them, then how many more; what the file
    // holds reaches the terminal with its control characters escaped.
    void importListsEveryRefusalSafely() {
        QCOMPARE(Cli({"new", Path("many.prc")}).status, 0);
        QByteArray file = "Nr adresu;Nazwa adresu;Typ adresu\r\n";
        // Thirty rows, numbered 2 to 31 in the file after the title row, each with a name holding
        // ESC and BEL.
        for (int address = 0; address < 30; ++address) {
            file += QByteArray::number(address) + ";\x1B[31mX\x07;ROP\r\n";
        }
        WriteFile(Path("many.csv"), file);
        const CliRun run = Cli({"import", Path("many.prc"), "--addresses", Path("many.csv")});
        // Status 4 comes with refused values, as opposed to 64 for a wrong call.
        QCOMPARE(run.status, 4);
        const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
        // 22 lines: twenty refusals, one line for the 30 − 20 = 10 left unlisted, and the closing
        // "Nic nie zaimportowano.".
        QCOMPARE(lines.size(), 22);
        // The first refusal is row 2, column 2, with each control character written out as \x1B or
        // \x07.
        QVERIFY2(lines[0].startsWith("kvn80-cli: " + QDir::toNativeSeparators(Path("many.csv")) +
                                     ": wiersz 2, kolumna 2 (Nazwa adresu): nazwa "
                                     "„\\x1B[31mX\\x07” zawiera znak „\\x1B”"),
                 qPrintable(lines[0]));
        // lines[19] is the twentieth refusal, from file row 21.
        QVERIFY(lines[19].contains(": wiersz 21, kolumna 2"));
        QCOMPARE(lines[20],
                 "kvn80-cli: " + QDir::toNativeSeparators(Path("many.csv")) + ": i 10 innych");
        QCOMPARE(lines[21], QStringLiteral("Nic nie zaimportowano."));
        // No raw ESC or BEL reaches the terminal anywhere in the error output.
        QVERIFY(!run.err.contains(QChar(0x1B)) && !run.err.contains(QChar(0x07)));
    }

    // A name read from a panel may hold control characters: show lists it escaped.
    void showEscapesControlCharacters() {
        QCOMPARE(Cli({"new", Path("esc.prc")}).status, 0);
        QByteArray project = ReadFile(Path("esc.prc"));
        // Puts a screen-clearing escape sequence into an address name of the new project by
        // editing its bytes.
        project.replace("ADRES_NR_007", "ADRES\x1B[2J007");
        WriteFile(Path("esc.prc"), project);
        // Both the plain listing and the CSV listing must escape it.
        for (const QStringList& args : {QStringList{"show", Path("esc.prc")},
                                        QStringList{"show", Path("esc.prc"), "--csv"}}) {
            const CliRun run = Cli(args);
            QCOMPARE(run.status, 0);
            QVERIFY2(run.out.contains("ADRES\\x1B[2J007"), qPrintable(run.out.left(2000)));
            QVERIFY(!run.out.contains(QChar(0x1B)));
        }
    }

    // Tables sent to one workbook by two spellings of its name are its sheets.
    void oneWorkbookByTwoSpellings() {
        QCOMPARE(Cli({"new", Path("two.prc")}).status, 0);
        // dir/./both.xlsx is the same file as Path("both.xlsx"), so both tables become sheets of
        // one workbook; the same two spellings for one CSV file are a usage error below.
        const CliRun run = Cli({"export", Path("two.prc"), "--zones", Path("both.xlsx"),
                                "--devices", dir_.path() + "/./both.xlsx"});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QString workbook =
            QString::fromUtf8(Unzip(ReadFile(Path("both.xlsx")))["xl/workbook.xml"]);
        QVERIFY2(workbook.contains("name=\"Strefy\"") &&
                     workbook.contains("name=\"Urządzenia wykonawcze\""),
                 qPrintable(workbook));
    }

    void aRefusedFileLeavesEverythingAsItWas() {
        QCOMPARE(Cli({"new", Path("keep.prc")}).status, 0);
        const QByteArray before = ReadFile(Path("keep.prc"));
        // The zones file is valid, and the addresses file is refused at row 3, whose "syrena" is
        // not taken as an address type.
        WriteFile(Path("zones-ok.csv"), "Nr strefy;Nazwa strefy\n1;PARTER\n");
        WriteFile(Path("addr-bad.csv"), "Nr adresu;Typ adresu\n1;ROP\n2;syrena\n");
        const CliRun run = Cli({"import", Path("keep.prc"), "--zones", Path("zones-ok.csv"),
                                "--addresses", Path("addr-bad.csv")});
        QCOMPARE(run.status, 4);
        QVERIFY2(run.err.contains(QStringLiteral("addr-bad.csv: wiersz 3, kolumna 2 (Typ adresu)")),
                 qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("Nic nie zaimportowano.")));
        // The project stays byte for byte as it was, although the zones alone could have been
        // imported.
        QCOMPARE(ReadFile(Path("keep.prc")), before);

        // With --out a refused import makes no new file either.
        const CliRun out = Cli({"import", Path("keep.prc"), "--addresses", Path("addr-bad.csv"),
                                "--out", Path("never.prc")});
        QCOMPARE(out.status, 4);
        QVERIFY(!QFile::exists(Path("never.prc")));
    }

    // A fifo or a device named as a table is refused unread: reading it would wait for a
    // writer, or take bytes without end until memory runs out.
    void aTableThatIsNoRegularFileIsRefusedAtOnce_data() {
        // The fifo and the endless device are made only where Unix calls exist, and the folder
        // case runs everywhere.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
#ifdef Q_OS_UNIX
        QTest::newRow("fifo") << "fifo"
                              << "nie jest zwykłym plikiem (potok)";
        QTest::newRow("endless device") << "/dev/zero"
                                        << "nie jest zwykłym plikiem (urządzenie znakowe)";
#endif
        QTest::newRow("folder") << "folder"
                                << "nie jest zwykłym plikiem (katalog)";
    }
    void aTableThatIsNoRegularFileIsRefusedAtOnce() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QCOMPARE(Cli({"new", Path("special.prc")}).status, 0);
        const QByteArray before = ReadFile(Path("special.prc"));
        const QString table = Path(QStringLiteral("special-%1.csv").arg(QTest::currentDataTag()));
        // A fifo comes from mkfifo and a folder from mkpath; any other kind is a device path,
        // reached through a link with the table's name.
        if (kind == QLatin1String("fifo")) {
#ifdef Q_OS_UNIX
            QCOMPARE(::mkfifo(QFile::encodeName(table).constData(), 0600), 0);
#endif
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(table));
        } else {
            QVERIFY(QFile::link(kind, table));
        }
        const CliRun run = Cli({"import", Path("special.prc"), "--addresses", table}, 10000);
        QCOMPARE(run.status, 4);
        // The reason follows the table's native path, and the project is left unchanged.
        QVERIFY2(run.err.contains(QDir::toNativeSeparators(table) + QStringLiteral(": ") + reason),
                 qPrintable(run.err));
        QCOMPARE(ReadFile(Path("special.prc")), before);
    }

    void wrongCallsAreUsageErrors_data() {
        QTest::addColumn<QStringList>("args");
        // None of these project files exists, so status 64 and the usage text show each call is
        // refused from its arguments alone.
        QTest::newRow("export to another format")
            << QStringList{"export", "p.prc", "--zones", "z.ods"};
        QTest::newRow("export without a table") << QStringList{"export", "p.prc"};
        QTest::newRow("one CSV for two tables")
            << QStringList{"export", "p.prc", "--zones", "x.csv", "--devices", "x.csv"};
        QTest::newRow("one CSV for two tables by two spellings")
            << QStringList{"export", "p.prc", "--zones", "same.csv", "--devices", "./same.csv"};
        QTest::newRow("a table twice")
            << QStringList{"import", "p.prc", "--zones", "a.csv", "--zones", "b.csv"};
        QTest::newRow("option without a file") << QStringList{"import", "p.prc", "--zones"};
    }

    void wrongCallsAreUsageErrors() {
        QFETCH(QStringList, args);
        const CliRun run = Cli(args);
        // 64 is the exit status for usage errors.
        QCOMPARE(run.status, 64);
        QVERIFY(run.err.contains(QStringLiteral("Użycie:")));
    }

    void workbookHasASheetPerTableWithABoldFrozenTitleRow() {
        PlannedProject(QStringLiteral("book.prc"));
        // Addresses and devices go to one workbook and zones to another.
        const CliRun run = Cli({"export", Path("book.prc"), "--addresses", Path("plan.xlsx"),
                                "--devices", Path("plan.xlsx"), "--zones", Path("zones.xlsx")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        auto book = Unzip(ReadFile(Path("plan.xlsx")));
        const QString workbook = QString::fromUtf8(book["xl/workbook.xml"]);
        QVERIFY2(workbook.contains(QStringLiteral("name=\"Adresy\"")), qPrintable(workbook));
        QVERIFY(workbook.contains(QStringLiteral("name=\"Urządzenia wykonawcze\"")));
        // plan.xlsx holds only the tables sent to it.
        QVERIFY(!workbook.contains(QStringLiteral("name=\"Strefy\"")));
        const QByteArray sheet = book["xl/worksheets/sheet1.xml"];
        // The title row is frozen: one row above the split.
        QVERIFY(sheet.contains("ySplit=\"1\"") && sheet.contains("state=\"frozen\""));
        // The first sheet declares ten columns.
        QCOMPARE(sheet.count("<col "), 10);
        // The bold style that the title row uses.
        QVERIFY(book["xl/styles.xml"].contains("<b/>"));
        // Cell texts sit in the shared strings: titles, capitalised names and texts kept as
        // written.
        const QString strings = QString::fromUtf8(book["xl/sharedStrings.xml"]);
        QVERIFY(strings.contains(QStringLiteral("<t>Nazwa adresu</t>")));
        QVERIFY(strings.contains(QStringLiteral("<t>KORYTARZ 1</t>")));
        QVERIFY(strings.contains(QStringLiteral("<t>koniec waruknu załączenia</t>")));
        // The labels keep their leading zero as text.
        QVERIFY(strings.contains(QStringLiteral("<t>01</t>")));

        // The zones table is a workbook of its own with a single Strefy sheet.
        auto zones = Unzip(ReadFile(Path("zones.xlsx")));
        QVERIFY(QString::fromUtf8(zones["xl/workbook.xml"]).contains("name=\"Strefy\""));
    }
};

// The tests run without a GUI, through Qt's test main.
QTEST_GUILESS_MAIN(TestSheetCli)
#include "test_sheetcli.moc"
