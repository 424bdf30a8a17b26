/*
 * Tests that spreadsheet files are read into a Project and its tables written out again, with
 * every file checked before anything is applied or written. Import tests pass (table, path) pairs
 * to ImportSheetFiles and read the SheetFilesImport result: the imported flag, the count of
 * changed values, the per-file imports and the refusals with their reasons; on refusal they also
 * require the rows, ProjectChanged and the history to be untouched. Export tests follow the
 * command's path: ExportRequests names the files, PlanExport groups and checks them into targets,
 * and WriteExport writes them. Most files go into the shared dir_, while the export tests make
 * their own folders.
 */
#include "codes.h"
#include "history.h"
#include "model.h"
#include "projecttesting.h"
#include "secondname.h"
#include "sheetfiles.h"
#include "tableexport.h"
#include "xlsxread.h"
#include "ziptesting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using ZipTesting::Entry;
using ZipTesting::WorkbookEntries;
using ZipTesting::Zip;

// Tables taken from and written to spreadsheet files as the program's commands do: CSV
// files and workbooks, every file checked before anything is taken or written.
class TestSheetFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Returns the path even when the file cannot be opened, so a failed write surfaces later as a
    // refused or missing file in the test's own checks.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(bytes);
        }
        return path;
    }

    // An unreadable file gives an empty array, so a comparison with the expected content fails
    // instead of the test stopping here.
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Names from the panel, which may hold any byte, beside names the grid lets one type.
    static void Plan(Project& p) {
        EditRow(p.Strefy, 3, [](TableStore& s) {
            s.SetText(Strefy::nazwa_strefy, "KLATKA B");
            s.SetInteger(Strefy::typ_str, 1);
        });
        EditRow(p.Tabela, 12, [](TableStore& s) {
            // A leading '-' or '+' and the digit-only names "0012" and "12" are texts a
            // spreadsheet could read as numbers; the round trip in workbookExportThenImport
            // requires them back unchanged, leading zeros included.
            s.SetText(Tabela::nazwa_adr, "-KORYTARZ");
            s.SetInteger(Tabela::nr_str, 3);
            s.SetInteger(Tabela::w_systemie, 3);
        });
        EditRow(p.Tabela, 13, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "0012"); });
        EditRow(p.Tabela, 14, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "12"); });
        EditRow(p.MUW, 1, [](TableStore& s) {
            s.SetText(MUW::nazwa_uw, "+SYRENA");
            s.SetInteger(MUW::el_zal_1, ZoneElementCode(3));
        });
        EditRow(p.CP, 2, [](TableStore& s) { s.SetInteger(CP::w_systemie, 1); });
    }

  private slots:
    // Every file accepted: applied together, propagated, one step of the history.
    void filesTakenTogether() {
        // Address 9 is moved to zone 6 by one file and zone 6 is renamed by the other, so
        // nazwa_strefy reading "KOTLOWNIA" shows the propagation ran over both files at once;
        // changed is 2, one value per file.
        Project p;
        const QString a = Write("a.csv", "Nr adresu;Nr strefy\n9;6\n");
        const QString z = Write("z.csv", "Nr strefy;Nazwa strefy\n6;KOTLOWNIA\n");
        const SheetFilesImport result =
            ImportSheetFiles(p, {{TableId::Tabela, a}, {TableId::Strefy, z}});
        QVERIFY(result.imported);
        QCOMPARE(result.changed, 2);
        QCOMPARE(result.imports.size(), size_t(2));
        QCOMPARE(FieldOf(p.Tabela, 9, Tabela::nazwa_strefy), QByteArray("KOTLOWNIA"));
        QVERIFY(p.ProjectChanged());
        // A single Undo restores the fresh project's zone number and leaves nothing more to undo,
        // so both files formed one history step.
        QVERIFY(p.history.Undo());
        QCOMPARE(FieldOf(p.Tabela, 9, Tabela::nr_str),
                 FieldOf(Project().Tabela, 9, Tabela::nr_str));
        QVERIFY(!p.history.CanUndo());
    }

    // A refused file, even the last one, leaves the project as it was; every file refused
    // is named with all its reasons.
    void refusalTakesNothing_data() {
        // The second column is the zones file's content; an empty value means no file is written,
        // "fifo" marks a pipe to create and a "/dev/" value is a device to link to.
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("reason");
        QTest::newRow("value") << QByteArray("Nr strefy;Typ strefy\n6;TYP9\n") << "wiersz 2";
        // One byte over kMaxImportFileSize; the reason only has to mention the size in kB.
        QTest::newRow("too large") << QByteArray(kMaxImportFileSize + 1, ';') << "kB";
        // An empty reason is contained in any text, so this row only requires that some reason is
        // given.
        QTest::newRow("missing") << QByteArray() << "";
        // Refused unread: a fifo would wait for a writer, a device give bytes without end.
#ifdef Q_OS_UNIX
        QTest::newRow("fifo") << QByteArray("fifo") << "nie jest zwykłym plikiem (potok)";
        QTest::newRow("endless device")
            << QByteArray("/dev/zero") << "nie jest zwykłym plikiem (urządzenie znakowe)";
#endif
    }
    // The address file is valid, so an unchanged Tabela proves that a file accepted before the
    // refused one is still not applied.
    void refusalTakesNothing() {
        QFETCH(QByteArray, second);
        QFETCH(QString, reason);
        Project p;
        const auto before = RowsByKey(p.Tabela);
        const QString a = Write("a.csv", "Nr adresu;Nazwa adresu\n9;HOL\n");
        QString z;
        if (second.isEmpty()) {
            z = dir_.filePath("brak.csv");
        } else if (second == "fifo") {
            z = dir_.filePath("potok.csv");
#ifdef Q_OS_UNIX
            // Makes a named pipe that only the owner may read and write, under a .csv name.
            QCOMPARE(::mkfifo(QFile::encodeName(z).constData(), 0600), 0);
#endif
        } else if (second.startsWith("/dev/")) {
            z = dir_.filePath("urzadzenie.csv");
            // A symbolic link with a .csv name that leads to the device, so only the file's kind
            // can refuse it.
            QVERIFY(QFile::link(QString::fromLatin1(second), z));
        } else {
            z = Write("z.csv", second);
        }
        const SheetFilesImport result =
            ImportSheetFiles(p, {{TableId::Tabela, a}, {TableId::Strefy, z}});
        QVERIFY(!result.imported);
        QCOMPARE(result.refusals.size(), size_t(1));
        QCOMPARE(result.refusals[0].path, z);
        const QString reasons = result.refusals[0].reasons.join('\n');
        QVERIFY2(!reasons.isEmpty() && reasons.contains(reason), qPrintable(reasons));
        QVERIFY(result.imports.empty());
        QVERIFY(RowsByKey(p.Tabela) == before);
        QVERIFY(!p.ProjectChanged());
        QVERIFY(!p.history.CanUndo());
    }

    // Both files are bad: the address file has two rows with an unaccepted Typ adresu, hence two
    // reasons, the second for row 3 because the header is row 1. Refusals come in the order the
    // files were given, so the zones file is second.
    void everyFileRefusedIsNamed() {
        Project p;
        const QString a = Write("a2.csv", "Nr adresu;Typ adresu\n1;syrena\n2;dzwon\n");
        const QString z = Write("z2.csv", "Nr strefy;Typ strefy\n6;TYP9\n");
        const SheetFilesImport result =
            ImportSheetFiles(p, {{TableId::Tabela, a}, {TableId::Strefy, z}});
        QCOMPARE(result.refusals.size(), size_t(2));
        QCOMPARE(result.refusals[0].reasons.size(), 2);
        QVERIFY(result.refusals[0].reasons[1].startsWith("wiersz 3, kolumna 2 (Typ adresu)"));
        QCOMPARE(result.refusals[1].table, TableId::Strefy);
    }

    // The names the program's export writes: one workbook, or a CSV file per table.
    void exportFileNames() {
        // A workbook path is shared by all four requests; for CSV a table suffix goes before the
        // last extension only, so "plan.v2.csv" gives "plan.v2-adresy.csv". Index 2 is MUW, in the
        // kAllTables order used below.
        const auto xlsx = ExportRequests(QStringLiteral("/x/plan.xlsx"));
        QCOMPARE(xlsx.size(), size_t(4));
        QCOMPARE(xlsx[3].path, QStringLiteral("/x/plan.xlsx"));
        const auto csv = ExportRequests(QStringLiteral("/x/plan.v2.csv"));
        QCOMPARE(csv.size(), size_t(4));
        QCOMPARE(csv[0].path, QStringLiteral("/x/plan.v2-adresy.csv"));
        QCOMPARE(csv[3].path, QStringLiteral("/x/plan.v2-cp.csv"));
        QCOMPARE(csv[2].table, TableId::MUW);
        QVERIFY(ExportRequests(QStringLiteral("/x/plan.txt")).empty());
    }

    // Which files an export writes, whatever the spelling of their paths: tables asked
    // into one workbook are its sheets; one CSV file for two tables, or an input written
    // over, is refused before anything is written.
    void exportTargets_data() {
        // Each path goes to the table at the same index of kAllTables, and fewer than four may be
        // given. Targets read "path:number of tables", so "b.xlsx:2" is one workbook holding two
        // sheets, reported under its first spelling.
        QTest::addColumn<QStringList>("paths"); // addresses, zones, ... in order
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("one workbook by two spellings") << QStringList{"b.xlsx", "./b.xlsx", "c.csv"}
                                                       << QStringList{"b.xlsx:2", "c.csv:1"} << "";
        QTest::newRow("one workbook through a link")
            << QStringList{"b.xlsx", "link-to-b.xlsx"} << QStringList{"b.xlsx:2"} << "";
        // The refusal quotes both spellings joined by " i ", with the platform's separators.
        QTest::newRow("one CSV file by two spellings")
            << QStringList{"same.csv", "./same.csv"} << QStringList{}
            << QDir::toNativeSeparators("same.csv i ./same.csv") +
                   ": ten sam plik dla tabel „Adresy” i „Strefy”";
        QTest::newRow("one CSV file twice")
            << QStringList{"same.csv", "x.csv", "same.csv"} << QStringList{} << "ten sam plik";
        QTest::newRow("a workbook and a CSV file by a link")
            << QStringList{"b.xlsx", "link-to-b.csv"} << QStringList{} << "ten sam plik";
        QTest::newRow("the project's own file")
            << QStringList{"a.csv", "link-to-project.csv"} << QStringList{}
            << "link-to-project.csv to plik, z którego czytany jest projekt";
        QTest::newRow("another format")
            << QStringList{"a.ods"} << QStringList{} << "a.ods: rozszerzenie .csv albo .xlsx";
    }
    // The test works in a fresh current folder so that the relative paths and links below resolve
    // inside it.
    void exportTargets() {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, targets);
        QFETCH(QString, refusal);
        QTemporaryDir here;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(here.path()));
        WriteFileHere("b.xlsx");
        WriteFileHere("project.prc");
        // link-to-b.csv gives the workbook a .csv name, so a CSV target and the workbook turn out
        // to be one file and are refused.
        QVERIFY(SecondName("b.xlsx", "link-to-b.xlsx"));
        QVERIFY(SecondName("b.xlsx", "link-to-b.csv"));
        QVERIFY(SecondName("project.prc", "link-to-project.csv"));
        std::vector<ExportRequest> requests;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            requests.push_back({kAllTables[i], paths[i]});
        }
        std::vector<ExportTarget> planned;
        // project.prc is passed as the project's own file, so a target reaching it through a link
        // is refused.
        const auto error = PlanExport(requests, {"project.prc"}, &planned);
        // The folder is restored before any check that can end the test, so a failing row does not
        // leave later tests in the temporary folder.
        QVERIFY(QDir::setCurrent(previous));
        if (!refusal.isEmpty()) {
            QVERIFY(error);
            QVERIFY2(error->contains(refusal), qPrintable(*error));
            return;
        }
        QVERIFY2(!error, qPrintable(error.value_or("")));
        QStringList got;
        for (const ExportTarget& target : planned) {
            got << QStringLiteral("%1:%2").arg(target.path).arg(target.tables.size());
        }
        QCOMPARE(got, targets);
    }

    // An export of four files whose third cannot be written writes none of them.
    void exportChecksEveryTargetFirst() {
        // The existing a.csv must keep its old content, and a folder named c.csv takes the third
        // target's place.
        QTemporaryDir here;
        const QString kept = here.filePath("a.csv");
        QFile old(kept);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("stary plik\n");
        old.close();
        QVERIFY(QDir(here.path()).mkdir("c.csv")); // a folder where a file should go
        const std::vector<ExportTarget> targets{{kept, {TableId::Tabela}},
                                                {here.filePath("b.csv"), {TableId::Strefy}},
                                                {here.filePath("c.csv"), {TableId::MUW}},
                                                {here.filePath("d.xlsx"), {TableId::CP}}};
        const ExportResult result = WriteExport(Project(), targets);
        QVERIFY(result.error);
        QVERIFY2(result.error->contains("c.csv: nie jest zwykłym plikiem (katalog)"),
                 qPrintable(*result.error));
        QVERIFY(result.written.isEmpty());
        QVERIFY(result.Text().endsWith("Nie zapisano żadnego pliku."));
        QCOMPARE(Read(kept), QByteArray("stary plik\n"));
        // Listing hidden files as well requires that no b.csv, d.xlsx or temporary file is left
        // behind.
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.csv"});
    }

    // The workbook is made beside its target, never in the system's temporary folder:
    // the export works when that folder is missing, and leaves nothing but the workbook.
    void workbookIsMadeBesideItsTarget() {
        // TMPDIR points at a folder that does not exist and is set back right after the export;
        // the listing then allows only the workbook, no temporary file beside it.
        QTemporaryDir here;
        const QByteArray tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", "/nonexistent-kvn80-tmp");
        const ExportResult result =
            WriteExport(Project(), {{here.filePath("plan.xlsx"), {TableId::Strefy}}});
        qputenv("TMPDIR", tmpdir);
        QVERIFY2(!result.error, qPrintable(result.Text()));
        QCOMPARE(result.written, QStringList{here.filePath("plan.xlsx")});
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plan.xlsx"});
    }

    // The workbook the program exports imports again: into a new project it gives the
    // same project, into its own project it changes nothing, names from the panel too.
    void workbookExportThenImport() {
        // Rows 40 and 41 get texts the grid cannot take: a control byte, a byte above 0x7F, a
        // literal _x0041_ and a text starting with '='. The reader turns _xHHHH_ into a character,
        // as "KOR_x0020_1" shows below, so a literal one must survive the round trip.
        Project source;
        Plan(source);
        {
            EditHooksGuard quiet(source);
            source.Tabela.Locate(40);
            source.Tabela.Edit();
            source.Tabela.SetText(Tabela::nazwa_adr, "\x1B[2J_x0041_\x81");
            source.Tabela.Post();
            source.Tabela.Locate(41);
            source.Tabela.Edit();
            source.Tabela.SetText(Tabela::nazwa_adr, "=1+2");
            source.Tabela.Post();
        }
        const QString book = dir_.filePath("plan.xlsx");
        std::vector<ExportTarget> targets;
        QVERIFY(!PlanExport(ExportRequests(book), {}, &targets));
        QVERIFY(!WriteExport(source, targets).error);
        std::vector<SheetFile> files;
        for (TableId table : kAllTables) {
            files.push_back({table, book});
        }
        // Reading the export back into its own project must change 0 values, and the format names
        // the sheet each table came from.
        const SheetFilesImport again = ImportSheetFiles(source, files);
        QVERIFY2(
            again.imported,
            qPrintable(again.refusals.empty() ? QString() : again.refusals[0].reasons.join('\n')));
        QCOMPARE(again.changed, 0);
        QCOMPARE(again.imports[0].format, QStringLiteral("skoroszyt, arkusz „Adresy”"));

        // The panel's names cannot be typed, so a new project takes the rest.
        EditRow(source.Tabela, 40, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "X"); });
        // With typeable names, importing into a new project must give a project equal to the
        // source in every table.
        EditRow(source.Tabela, 41, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "Y"); });
        QVERIFY(!WriteExport(source, targets).error);
        Project target;
        const SheetFilesImport taken = ImportSheetFiles(target, files);
        QVERIFY2(
            taken.imported,
            qPrintable(taken.refusals.empty() ? QString() : taken.refusals[0].reasons.join('\n')));
        CompareProjects(source, target);
    }

    // What spreadsheet programs write beside our own workbook: inline strings, rich text
    // with phonetic hints, numbers, a formula's last value, cells without a reference, an
    // escaped control character, a sheet of another name when it is the only one.
    void workbookCellsOfEveryKind() {
        // Shared strings: index 1 is rich text in two runs, "Nazwa " and "adresu", with a phonetic
        // hint that must not add text; index 2 holds an escaped space.
        const QByteArray strings = "<si><t>Nr adresu</t></si>"
                                   "<si><r><t>Nazwa </t></r><r><rPr><b/></rPr><t>adresu</t></r>"
                                   "<rPh sb=\"0\" eb=\"1\"><t>X</t></rPh></si>"
                                   "<si><t xml:space=\"preserve\">KOR_x0020_1</t></si>";
        // Row 2 is absent; cells without a reference follow the one before them, so in row 3
        // string 2 lands in Nazwa adresu and the formula's cached value in Typ adresu. Row 4 has a
        // styled key, inline rich text joined into "SALA 2", a boolean and an empty styled cell in
        // column Z.
        const QByteArray sheet =
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><t>Typ adresu</t></is></c>"
            "<c r=\"D1\" t=\"inlineStr\"><is><t>W systemie</t></is></c></row>"
            "<row r=\"3\"><c r=\"A3\"><v>7</v></c><c t=\"s\"><v>2</v></c>"
            "<c t=\"str\"><f>LOWER(\"ROP\")</f><v>rop</v></c><c r=\"D3\"><v>3</v></c></row>"
            "<row r=\"4\"><c r=\"A4\" s=\"2\"><v>8</v></c><c r=\"B4\" t=\"inlineStr\"><is><r><t>"
            "SALA</t></r><r><t> 2</t></r></is></c><c r=\"C4\" t=\"b\"><v>0</v></c><c "
            "r=\"D4\"><v>1</v></c>"
            "<c r=\"Z4\" s=\"1\"/></row>";
        // The only sheet is named "Arkusz1", not "Adresy", and is still taken for the table.
        const QString book =
            Write("cells.xlsx", Zip(WorkbookEntries({{"Arkusz1", sheet}}, strings)));
        Project p;
        const SheetFilesImport result = ImportSheetFiles(p, {{TableId::Tabela, book}});
        QVERIFY2(result.imported,
                 qPrintable(result.refusals.empty() ? QString()
                                                    : result.refusals[0].reasons.join('\n')));
        QCOMPARE(FieldOf(p.Tabela, 7, Tabela::nazwa_adr), QByteArray("KOR 1"));
        QCOMPARE(FieldOf(p.Tabela, 7, Tabela::typ_adr), QByteArray("0"));
        QCOMPARE(FieldOf(p.Tabela, 7, Tabela::w_systemie), QByteArray("3"));
        QCOMPARE(FieldOf(p.Tabela, 8, Tabela::nazwa_adr), QByteArray("SALA 2"));
        QCOMPARE(FieldOf(p.Tabela, 8, Tabela::w_systemie), QByteArray("1"));
    }

    // A damaged, foreign or hostile workbook is refused with a reason in Polish and takes
    // nothing; a zip bomb is stopped at its limit, not unpacked whole.
    void damagedWorkbooksAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray row = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Nr adresu</t>"
                               "</is></c></row><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>";
        // Entry index 2, which several rows below alter, is the one whose damage the expected
        // reasons describe.
        auto book = [&](std::vector<Entry> entries) { return Zip(entries); };
        QTest::newRow("text named .xlsx")
            << QByteArray("Nr adresu;Typ adresu\n") << "nie jest skoroszytem .xlsx";
        QTest::newRow("broken archive")
            << QByteArray("PK\x03\x04 not really a zip", 24) << "nie jest skoroszytem .xlsx";
        QTest::newRow("old binary workbook")
            << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(512, '\0')
            << "starym formacie .xls";
        QTest::newRow("no workbook part")
            << book({{"xl/worksheets/sheet1.xml", row}}) << "brak części „xl/workbook.xml”";
        auto entries = WorkbookEntries({{"Adresy", row}});
        entries[2].data = "<worksheet><sheetData><row>";
        QTest::newRow("sheet not XML") << book(entries) << "nie jest poprawnym XML";
        entries = WorkbookEntries({{"Adresy", row}});
        entries[2].data.prepend("<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]>");
        entries[2].data.replace("<?xml version=\"1.0\"?>", "");
        QTest::newRow("document type") << book(entries) << "deklarację DTD";
        entries = WorkbookEntries({{"Adresy", row}});
        entries[2].wrongChecksum = true;
        QTest::newRow("wrong checksum") << book(entries) << "zła suma kontrolna";
        entries = WorkbookEntries({{"Adresy", row}});
        entries[2].data += QByteArray(20 * 1024 * 1024, ' ');
        // Twenty MB of spaces unpacks beyond the 16 MB limit while the archive stays under
        // kMaxImportFileSize, as the test checks, so the unpacked size is what stops it.
        QTest::newRow("zip bomb") << book(entries) << "ponad 16 MB";
        // IV is column 256, so IW3 lies in column 257.
        QTest::newRow("beyond column IV")
            << book(WorkbookEntries(
                   {{"Adresy", row + "<row r=\"3\"><c r=\"IW3\"><v>1</v></c></row>"}}))
            << "komórka IW3: wartość dalej niż kolumna IV";
        QTest::newRow("a shared string that is not there")
            << book(WorkbookEntries({{"Adresy", "<row><c t=\"s\"><v>5</v></c></row>"}}))
            << "brak tekstu nr „5”";
        QTest::newRow("rows out of order")
            << book(WorkbookEntries({{"Adresy", "<row r=\"5\"/><row r=\"2\"/>"}}))
            << "wiersze nie po kolei";
        // Unlike cells.xlsx, a workbook with several sheets must have one named after the table,
        // and the reason lists the names it has.
        QTest::newRow("no sheet of the table")
            << book(WorkbookEntries({{"Plan", row}, {"Notatki", row}}))
            << "skoroszyt nie ma arkusza „Adresy” (ma: „Plan”, „Notatki”)";
    }
    void damagedWorkbooksAreRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // Keeps these refusals from being the file-size one, so each reason comes from the
        // content.
        QVERIFY(bytes.size() < kMaxImportFileSize);
        Project p;
        const QString path = Write("damaged.xlsx", bytes);
        const SheetFilesImport result = ImportSheetFiles(p, {{TableId::Tabela, path}});
        QVERIFY(!result.imported);
        QCOMPARE(result.refusals.size(), size_t(1));
        // Each damaged workbook gives exactly one reason.
        QCOMPARE(result.refusals[0].reasons.size(), 1);
        QVERIFY2(result.refusals[0].reasons[0].contains(reason),
                 qPrintable(result.refusals[0].reasons[0]));
        QVERIFY(!p.ProjectChanged());
    }

  private:
    // Writes into the current folder, so it depends on exportTargets having changed it first.
    void WriteFileHere(const QString& name) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
};

// The moc output is included because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSheetFiles)
#include "test_sheetfiles.moc"
