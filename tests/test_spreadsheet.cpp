// Spreadsheet files of the tables: the CSV reader and writer, the export, and the import
// with every check it makes before it changes anything.

#include "codes.h"
#include "cp1250.h"
#include "csv.h"
#include "model.h"
#include "printabletext.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "propagation.h"
#include "tableimport.h"
#include "tablesheet.h"
#include "timetext.h"

#include <QTest>

namespace {

int TimeTextMsecs(int minutes, int seconds) {
    return TimeText::Msecs(0, minutes, seconds);
}

QByteArray Utf8Bom(const QString& text) {
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray Windows1250(const QString& text) {
    QByteArray bytes;
    Cp1250::Encode(text, &bytes);
    return bytes;
}

// As a spreadsheet program saves "Unicode text": UTF-16 with its byte-order mark.
QByteArray Utf16(const QString& text, bool bigEndian) {
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Checks and applies one file; the refusal's text when it was refused.
QString Import(Project& project, TableId table, const QByteArray& bytes) {
    ImportCheck check = CheckTableImport(project, table, bytes);
    if (!check.import) {
        return check.Lines().join(QLatin1Char('\n'));
    }
    ApplyTableImports(project, {*check.import});
    return {};
}

// Changes of every kind in every table, through the store as the windows post them.
void PlanSomething(Project& p) {
    // Address 12 goes into zone 3, which the zone edit below names KLATKA B, so its exported zone
    // columns are copied from that zone, and its type 2 and loops 3 show as grid texts rather than
    // numbers.
    EditRow(p.Tabela, 12, [](TableStore& s) {
        s.SetText(Tabela::nazwa_adr, "KORYTARZ 1");
        s.SetInteger(Tabela::nr_str, 3);
        s.SetInteger(Tabela::typ_adr, 2);
        s.SetInteger(Tabela::w_systemie, 3);
    });
    // Address 499 is the last row; its name holds both separators and brackets, so the writer has
    // to quote it and the reader has to take it back whole.
    EditRow(p.Tabela, 499, [](TableStore& s) {
        s.SetText(Tabela::nazwa_adr, "A;B,C (X)");
        s.SetInteger(Tabela::blok_adr, 1);
        s.SetInteger(Tabela::nr_str, 50);
    });
    // Names a spreadsheet would take as formulas, typed as the grid allows.
    EditRow(p.Tabela, 13, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "-A"); });
    // Both formula-looking names have to come back without the apostrophe the writer adds, or the
    // export-import round trip would report changes to these rows.
    EditRow(p.Tabela, 14, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "+48 (1)"); });
    // Zone 3 gets a name, a type and a block, so that the derived zone columns of address 12 hold
    // values other than the defaults when they pass through export and import.
    EditRow(p.Strefy, 3, [](TableStore& s) {
        s.SetText(Strefy::nazwa_strefy, "KLATKA B");
        s.SetInteger(Strefy::typ_str, 1);
        s.SetInteger(Strefy::blok_str, 1);
    });
    // Device 1 gets a switching code, one zone element, one address element, a 2:30 delay and the
    // stop flag; the export test reads these back as "zawsze", "STR: 03", "ADR: 499" and "02:30".
    EditRow(p.MUW, 1, [](TableStore& s) {
        s.SetText(MUW::nazwa_uw, "SYRENA 1");
        s.SetInteger(MUW::zalaczanie, 7);
        s.SetInteger(MUW::el_zal_1, ZoneElementCode(3));
        s.SetInteger(MUW::el_zal_4, AddressElementCode(499));
        s.SetTime(MUW::czas_t_d, TimeTextMsecs(2, 30));
        s.SetInteger(MUW::wyl_stop, 1);
    });
    // One field of the CP table, so that CP too has a change that the round trip has to carry.
    EditRow(p.CP, 4, [](TableStore& s) { s.SetInteger(CP::w_systemie, 1); });
}

} // namespace

// Each private slot runs as one test, and a slot with a _data partner runs once per newRow of it,
// with QFETCH taking that row's columns by their names.
class TestSpreadsheet : public QObject {
    Q_OBJECT

  private slots:
    // ---- the CSV reader ---------------------------------------------------------------

    void readerTakesEveryQuotingCase_data() {
        // The expected records and, in step with them, the line each record begins on; lines count
        // every physical line end, including those of blank lines and those inside quotes.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QString>("separator");

        QTest::newRow("semicolon, CR LF")
            << QByteArray("a;b;c\r\n1;2;3\r\n")
            << QList<QStringList>{{"a", "b", "c"}, {"1", "2", "3"}} << QList<int>{1, 2} << ";";
        QTest::newRow("comma, LF, no final line end")
            << QByteArray("a,b\n1,2") << QList<QStringList>{{"a", "b"}, {"1", "2"}}
            << QList<int>{1, 2} << ",";
        QTest::newRow("CR alone ends a line")
            << QByteArray("a;b\r1;2\r") << QList<QStringList>{{"a", "b"}, {"1", "2"}}
            << QList<int>{1, 2} << ";";
        QTest::newRow("separator inside quotes")
            << QByteArray("a;b\n\"x;y\";\"p,q\"\n")
            << QList<QStringList>{{"a", "b"}, {"x;y", "p,q"}} << QList<int>{1, 2} << ";";
        QTest::newRow("doubled quotes")
            << QByteArray("a,b\n\"say \"\"hi\"\"\",\"\"\"\"\n")
            << QList<QStringList>{{"a", "b"}, {"say \"hi\"", "\""}} << QList<int>{1, 2} << ",";
        QTest::newRow("line break inside quotes counts lines")
            << QByteArray("a;b\r\n\"one\r\ntwo\";x\r\n3;4\r\n")
            << QList<QStringList>{{"a", "b"}, {"one\ntwo", "x"}, {"3", "4"}} << QList<int>{1, 2, 4}
            << ";";
        // The second line holds only empty fields, one of them quoted, so it counts as blank and
        // is dropped; the line numbers still count it, giving 1 and 3.
        QTest::newRow("empty fields and an empty quoted field")
            << QByteArray("a;b;c\n;\"\";\n1;;\"\"\n")
            << QList<QStringList>{{"a", "b", "c"}, {"1", "", ""}} << QList<int>{1, 3} << ";";
        // The empty line and the line holding only a separator are both dropped, so "1;2" keeps
        // its own line number 4, and the empty last line adds no record.
        QTest::newRow("blank records are left out")
            << QByteArray("a;b\n\n;\n1;2\n\n") << QList<QStringList>{{"a", "b"}, {"1", "2"}}
            << QList<int>{1, 4} << ";";
        // A quote is special only at the start of a field, so 5" and x"y keep their quote
        // characters and the record is read without an error.
        QTest::newRow("a quote inside an unquoted field is a character")
            << QByteArray("a;b\n5\";x\"y\n") << QList<QStringList>{{"a", "b"}, {"5\"", "x\"y"}}
            << QList<int>{1, 2} << ";";
        // Separators inside quotes are not counted: the first record's two semicolons lie inside
        // the quoted field, and its one comma outside it decides.
        QTest::newRow("separator chosen on the first record outside quotes")
            << QByteArray("\"a;b;c\",d\n1,2\n") << QList<QStringList>{{"a;b;c", "d"}, {"1", "2"}}
            << QList<int>{1, 2} << ",";
        // One semicolon and one comma tie, the semicolon is chosen, and "b,c" stays a single
        // field.
        QTest::newRow("a tie goes to the semicolon")
            << QByteArray("a;b,c\n") << QList<QStringList>{{"a", "b,c"}} << QList<int>{1} << ";";
        // The second mark is text: it reaches the first field as the character U+FEFF before "a".
        QTest::newRow("only the first byte-order mark is the encoding's")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                          "a;b\n")
            << QList<QStringList>{{QString(QChar(0xFEFF)) + "a", "b"}} << QList<int>{1} << ";";
        // The file ends right after the closing quote, with no line end, and the record is still
        // complete.
        QTest::newRow("quoted field at the end of the file")
            << QByteArray("a;\"b\"") << QList<QStringList>{{"a", "b"}} << QList<int>{1} << ";";
    }

    // Reads each case once and compares the separator, then every record's fields and starting
    // line, gathered into lists so that a failure shows the whole difference at once.
    void readerTakesEveryQuotingCase() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QStringList>, records);
        QFETCH(QList<int>, lines);
        QFETCH(QString, separator);
        const Csv::ReadResult read = Csv::Read(bytes);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(QString(read.document.separator), separator);
        QList<QStringList> got;
        QList<int> gotLines;
        for (const Csv::Record& r : read.document.records) {
            got << r.fields;
            gotLines << r.line;
        }
        QCOMPARE(got, records);
        QCOMPARE(gotLines, lines);
    }

    void readerRefusesBrokenQuoting_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::newRow("quote never closed") << QByteArray("a;b\n1;2\n\"open;x\ny\n") << 3;
        QTest::newRow("text after the closing quote") << QByteArray("a;b\n\"x\"y;2\n") << 2;
        QTest::newRow("UTF-8 mark on other bytes") << QByteArray("\xEF\xBB\xBF"
                                                                 "a;\xB3\n")
                                                   << 1;
        // The length is passed so that the NUL stays in the array; the mark and three more bytes
        // make five, an odd count that cannot be whole UTF-16 units.
        QTest::newRow("UTF-16 mark on an odd number of bytes") << QByteArray("\xFF\xFE"
                                                                             "a\0;",
                                                                             5)
                                                               << 1;
    }

    // A refusal has to carry all three: ok false, the line of the fault and a message that is not
    // empty.
    void readerRefusesBrokenQuoting() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        const Csv::ReadResult read = Csv::Read(bytes);
        QVERIFY(!read.ok);
        QCOMPARE(read.errorLine, line);
        QVERIFY(!read.error.isEmpty());
    }

    void readerDetectsTheEncoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        // The same Polish text in every encoding; the records have to decode to the same strings
        // in all of them, so a wrong guess between UTF-8 and Windows-1250 would show up as
        // different letters.
        const QString text = QStringLiteral("Załączanie;Wyłączanie\nżółć;ĄĘ\n");
        QTest::newRow("UTF-8 with mark") << Utf8Bom(text) << int(Csv::Encoding::Utf8WithBom);
        QTest::newRow("UTF-8") << text.toUtf8() << int(Csv::Encoding::Utf8);
        QTest::newRow("Windows-1250") << Windows1250(text) << int(Csv::Encoding::Windows1250);
        // A spreadsheet's "Unicode text": tabs between the fields.
        const QString tabs = QStringLiteral("Załączanie\tWyłączanie\r\nżółć\tĄĘ\r\n");
        QTest::newRow("UTF-16 LE, tabs") << Utf16(tabs, false) << int(Csv::Encoding::Utf16LE);
        QTest::newRow("UTF-16 BE, tabs") << Utf16(tabs, true) << int(Csv::Encoding::Utf16BE);
        // UTF-16 does not force tabs: with semicolons the separator is still found, and the
        // encoding is still UTF-16 LE.
        QTest::newRow("UTF-16, semicolons") << Utf16(text, false) << int(Csv::Encoding::Utf16LE);
    }

    void readerDetectsTheEncoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        const Csv::ReadResult read = Csv::Read(bytes);
        QVERIFY(read.ok);
        QCOMPARE(int(read.document.encoding), encoding);
        // Each encoding has to give the two lines of the text, with two fields each.
        QCOMPARE(read.document.records.size(), size_t(2));
        QCOMPARE(read.document.records[0].fields,
                 QStringList({QStringLiteral("Załączanie"), QStringLiteral("Wyłączanie")}));
        QCOMPARE(read.document.records[1].fields,
                 QStringList({QStringLiteral("żółć"), QStringLiteral("ĄĘ")}));
    }

    void writerOutputReadsBackExactly() {
        // Fields a spreadsheet would take as formulas get an apostrophe, and so does one that
        // begins with an apostrophe itself; hyphens alone are no formula.
        const std::vector<QStringList> records{{"Nr", "Nazwa"},     {"1", "A;B"},
                                               {"2", "say \"x\""},  {"3", " blank at the ends "},
                                               {"4", "two\nlines"}, {"5", "a,b"},
                                               {"6", "zażółć"},     {"7", "=1+2"},
                                               {"8", "+48 PARTER"}, {"9", "-A"},
                                               {"10", "@SUM(A1)"},  {"11", "'X"},
                                               {"12", "''"},        {"13", "\t=HYPERLINK(1)"},
                                               {"14", "---"},       {"15", "-"},
                                               {"16", "'"}};
        // Write takes the records as they are; the checks below look at the bytes it makes, then
        // read those bytes back.
        const QByteArray bytes = Csv::Write(records);
        // The output starts with the UTF-8 mark, separates with semicolons, ends lines with CR LF,
        // and quotes the one field that holds the separator.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFNr;Nazwa\r\n1;\"A;B\"\r\n"));
        // Each pattern lies between the LF before a field and the CR after it, so it matches the
        // whole written field and not part of another; "''" is written with three apostrophes, "'"
        // with two, while "---" and "-" stay as they are.
        for (const char* written :
             {"\n7;'=1+2\r", "\n8;'+48 PARTER\r", "\n9;'-A\r", "\n10;'@SUM(A1)\r", "\n11;''X\r",
              "\n12;''"
              "'\r",
              "\n13;'\t=HYPERLINK(1)\r", "\n14;---\r", "\n15;-\r", "\n16;''\r"}) {
            QVERIFY2(bytes.contains(written), written);
        }
        // Reading back has to remove exactly the apostrophe the writer added and undo the quoting,
        // so every field, the embedded line break included, equals its original.
        const Csv::ReadResult read = Csv::Read(bytes);
        QVERIFY(read.ok);
        QCOMPARE(int(read.document.encoding), int(Csv::Encoding::Utf8WithBom));
        QCOMPARE(read.document.records.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            QCOMPARE(read.document.records[i].fields, records[i]);
        }
    }

    // ---- export -----------------------------------------------------------------------

    void exportShowsWhatTheGridShows() {
        Project p;
        PlanSomething(p);
        p.Tabela.SetIndex("i_nazwa_adr"); // the window's order does not matter
        // The sheet holds a header and one row of display texts per table row, in the order of the
        // row numbers even though the store has an index on the names open.
        const TableSheet addresses = MakeTableSheet(p, TableId::Tabela);
        QCOMPARE(addresses.header.first(), QStringLiteral("Nr strefy"));
        // Ten columns with the zone number first, and 500 rows, one for each address from 0 to
        // 499.
        QCOMPARE(addresses.header.size(), qsizetype(10));
        QCOMPARE(addresses.rows.size(), size_t(500));
        // An address nobody touched: BRAK for no zone, dashes in the four zone columns, then its
        // number 0 and the default name, type and flags.
        QCOMPARE(addresses.rows[0], QStringList({"BRAK", "------------", "----", "---", "---", "0",
                                                 "ADRES NR 000", "ROP", "NIE", "NIE"}));
        // Address 12 after PlanSomething: zone 3's number, name, type, definition and block, then
        // its own number, name, type 2 as "czujka z kasowaniem" and loops 3 as "LA i LB".
        QCOMPARE(addresses.rows[12],
                 QStringList({"3", "KLATKA B", "TYP2", "TAK", "TAK", "12", "KORYTARZ 1",
                              "czujka z kasowaniem", "LA i LB", "NIE"}));
        // Device rows start with labels rather than row numbers: the first device shows "01", the
        // fifth "11".
        const TableSheet devices = MakeTableSheet(p, TableId::MUW);
        QCOMPARE(devices.rows[0][0], QStringLiteral("01"));
        QCOMPARE(devices.rows[4][0], QStringLiteral("11"));
        QCOMPARE(devices.rows[0][4], QStringLiteral("zawsze"));
        QCOMPARE(devices.rows[0][6], QStringLiteral("02:30"));
        QCOMPARE(devices.rows[0][8], QStringLiteral("STR: 03"));
        QCOMPARE(devices.rows[0][11], QStringLiteral("ADR: 499"));

        // The CSV of the device sheet starts with the mark and the header's titles, and device 1's
        // line holds every text the sheet shows for it, in the columns' order.
        const QByteArray csv = TableSheetCsv(MakeTableSheet(p, TableId::MUW));
        QVERIFY(
            csv.startsWith(QByteArray("\xEF\xBB\xBF") +
                           QStringLiteral("Nr UW;Nazwa UW;W systemie;Styki;Załączanie;").toUtf8()));
        QVERIFY(csv.contains("\r\n01;SYRENA 1;NIE;NO;zawsze;zasilanie;02:30;TAK;STR: 03;---;---;"
                             "ADR: 499;NIE\r\n"));
    }

    void exportThenImportGivesTheSameProject() {
        Project source;
        PlanSomething(source);
        // The four files together: the zone columns of the addresses name the zones of the
        // zone file, not those of the project they go into.
        Project target;
        // The records of every file are all read before any TableRecords points into this vector;
        // a push_back after taking &records[t] could move the inner vectors and leave those
        // pointers dangling, so the two loops stay apart.
        std::vector<std::vector<Csv::Record>> records;
        for (TableId table : kAllTables) {
            records.push_back(
                Csv::Read(TableSheetCsv(MakeTableSheet(source, table))).document.records);
        }
        std::vector<TableRecords> files;
        for (size_t t = 0; t < records.size(); ++t) {
            files.push_back({kAllTables[t], &records[t]});
        }
        std::vector<TableImport> imports;
        // The files are judged together, so the zone columns of the address file are compared with
        // the zone file's values rather than with those of the empty target.
        for (const ImportCheck& check : CheckTableImports(target, files)) {
            QVERIFY2(check.import, qPrintable(check.Lines().join('\n')));
            imports.push_back(*check.import);
        }
        // The imports are applied only after every check has passed, all in one call.
        ApplyTableImports(target, imports);
        // The two projects have to agree field by field and also produce the same project file
        // text.
        CompareProjects(source, target);
        QCOMPARE(FormatProjectFile(target), FormatProjectFile(source));

        // Taken back into the project it came from, it changes nothing.
        for (TableId table : kAllTables) {
            // Each table's own export, fed back into the project it came from, has to pass and
            // give an empty list of changes.
            const ImportCheck check =
                CheckTableImport(source, table, TableSheetCsv(MakeTableSheet(source, table)));
            QVERIFY(check.import);
            QVERIFY(check.import->changes.empty());
        }
    }

    // A name read from the panel may hold any byte: what the CSV file makes safe for a
    // spreadsheet comes back exactly, so the file taken back changes nothing.
    void namesFromThePanelComeBackExactly() {
        Project p;
        // Names a grid would not let anyone type: formula starts, apostrophes, an escape sequence,
        // lone and repeated hyphens, a tab, a text in the _xHHHH_ form and two bytes outside
        // ASCII.
        const QByteArray names[] = {"=1+2", "@SUM(A1)", "'X",    "''",      "\x1B[2J",
                                    "-",    "---",      "\t=A1", "_x0041_", "\x81\x98"};
        {
            // While the guard lives, the rows are edited through Locate, Edit, SetText and Post,
            // one address from 20 upward for each name; the guard ends before the export.
            EditHooksGuard quiet(p);
            for (int i = 0; i < int(std::size(names)); ++i) {
                p.Tabela.Locate(20 + i);
                p.Tabela.Edit();
                p.Tabela.SetText(Tabela::nazwa_adr, names[i]);
                p.Tabela.Post();
            }
        }
        const QByteArray csv = TableSheetCsv(MakeTableSheet(p, TableId::Tabela));
        // The formula-looking name appears in the file with the apostrophe added.
        QVERIFY(csv.contains(";'=1+2;"));
        // Importing the file back into the same project has to find every name equal to the stored
        // one.
        const ImportCheck check = CheckTableImport(p, TableId::Tabela, csv);
        QVERIFY2(check.import, qPrintable(check.Lines().join('\n')));
        QVERIFY(check.import->changes.empty());
    }

    // ---- import -----------------------------------------------------------------------

    void importChangesOnlyTheRowsAndColumnsPresent_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("format");
        // Three data rows: row 7 with Polish letters and a type as text in mixed case, row 5 with
        // the name as stored, and row 8 with a quoted name holding a semicolon and its type as a
        // number.
        const QString text = QStringLiteral("Nazwa adresu;Nr adresu;Typ adresu\r\n"
                                            "hol główny;7;czujka BEZ kasowania\r\n"
                                            "SALA Ó;5;ROP\r\n"
                                            "\"WC; 2\";8;2\r\n");
        QTest::newRow("UTF-8 with mark, semicolons")
            << Utf8Bom(text) << "UTF-8 ze znacznikiem BOM, separator „;”";
        // With commas as the separator, "WC; 2" can stand unquoted.
        QTest::newRow("UTF-8, commas") << QStringLiteral("Nazwa adresu,Nr adresu,Typ adresu\n"
                                                         "hol główny,7,czujka BEZ kasowania\n"
                                                         "SALA Ó,5,ROP\n"
                                                         "WC; 2,8,2\n")
                                              .toUtf8()
                                       << "UTF-8, separator „,”";
        QTest::newRow("Windows-1250, semicolons")
            << Windows1250(text) << "Windows-1250, separator „;”";
        QString tabs = text;
        // Turning every semicolon into a tab also hits the one inside the quoted "WC; 2", so the
        // second replace puts that one back.
        tabs.replace(QLatin1Char(';'), QLatin1Char('\t')).replace("\"WC\t 2\"", "\"WC; 2\"");
        QTest::newRow("Unicode text") << Utf16(tabs, false) << "UTF-16, separator tabulator";
    }

    void importChangesOnlyTheRowsAndColumnsPresent() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, format);
        // A name as the panel gave it, shown with a letter no editor types: the file holds it
        // unchanged, which keeps the file in its encoding once "hol główny" is mended.
        Project p;
        Project before;
        // Both projects get the same name in row 5: p is imported into, and before, edited by hand
        // later, is the expected result.
        for (Project* project : {&p, &before}) {
            EditHooksGuard quiet(*project);
            EditRow(project->Tabela, 5,
                    [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "SALA \xD3"); });
        }
        const ImportCheck check = CheckTableImport(p, TableId::Tabela, bytes);
        // "hol główny" holds letters the panel cannot show.
        QVERIFY(!check.import);
        QCOMPARE(check.refusals.at(0).line, 2);
        QCOMPARE(check.refusals.at(0).column, 1);

        // Each replace looks for the name in one encoding, the UTF-16 one without its mark, so the
        // same three calls mend the name in whichever encoding the data row uses.
        QByteArray fixed = bytes;
        fixed.replace(QStringLiteral("hol główny").toUtf8(), "hol glowny");
        fixed.replace(Windows1250(QStringLiteral("hol główny")), "hol glowny");
        fixed.replace(Utf16(QStringLiteral("hol główny"), false).mid(2),
                      Utf16(QStringLiteral("hol glowny"), false).mid(2));
        const ImportCheck ok = CheckTableImport(p, TableId::Tabela, fixed);
        QVERIFY2(ok.import, qPrintable(ok.Lines().join('\n')));
        // The format text names the encoding and separator found, in the words each data row
        // gives.
        QCOMPARE(ok.import->format, format);
        // rows counts the file's data rows, here 3.
        QCOMPARE(ok.import->rows, 3);
        // Apply returns the number of values it changed: 4, the names and types of rows 7 and 8;
        // row 5 equals what is stored and adds nothing.
        QCOMPARE(ApplyTableImports(p, {*ok.import}), 4);
        // The new name is stored in capitals, and "czujka BEZ kasowania" is matched whatever its
        // case, giving type 1.
        QCOMPARE(FieldOf(p.Tabela, 7, Tabela::nazwa_adr), QByteArray("HOL GLOWNY"));
        QCOMPARE(FieldOf(p.Tabela, 7, Tabela::typ_adr), QByteArray("1"));
        QCOMPARE(FieldOf(p.Tabela, 8, Tabela::nazwa_adr), QByteArray("WC; 2"));
        QCOMPARE(FieldOf(p.Tabela, 8, Tabela::typ_adr), QByteArray("2"));
        QVERIFY(p.ProjectChanged);
        // Everything else as it was.
        EditRow(before.Tabela, 7, [](TableStore& s) {
            s.SetText(Tabela::nazwa_adr, "HOL GLOWNY");
            s.SetInteger(Tabela::typ_adr, 1);
        });
        EditRow(before.Tabela, 8, [](TableStore& s) {
            s.SetText(Tabela::nazwa_adr, "WC; 2");
            s.SetInteger(Tabela::typ_adr, 2);
        });
        CompareProjects(before, p);
    }

    void importTakesCodesAsTextsOrNumbers_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("stored");
        // Each row names a table, a column title, the text in the file and the field value
        // expected after the import.
        const int a = int(TableId::Tabela);
        QTest::newRow("loops as shown") << a << "W systemie"
                                        << "LA i LB" << QByteArray("3");
        // Letter case and the blanks around the text are ignored.
        QTest::newRow("loops in other case and blanks") << a << "W systemie"
                                                        << " la I lb " << QByteArray("3");
        QTest::newRow("loops as a number") << a << "W systemie"
                                           << "2" << QByteArray("2");
        QTest::newRow("type ROP") << a << "Typ adresu"
                                  << "ROP" << QByteArray("0");
        QTest::newRow("type as a number") << a << "Typ adresu"
                                          << "1" << QByteArray("1");
        QTest::newRow("zone number") << a << "Nr strefy"
                                     << "17" << QByteArray("17");
        // BRAK is stored as 51; typing 51 itself is refused.
        QTest::newRow("no zone") << a << "Nr strefy"
                                 << "BRAK" << QByteArray("51");
        QTest::newRow("blocked") << a << "Blok adr"
                                 << "TAK" << QByteArray("1");
        const int m = int(TableId::MUW);
        // Spelt correctly beside the grids' own texts.
        QTest::newRow("alarm of the 2nd degree") << m << "Załączanie"
                                                 << "alarm 2-go stopnia" << QByteArray("2");
        QTest::newRow("elements in alarm") << m << "Załączanie"
                                           << "Elementy w alarmie 2-go stopnia" << QByteArray("3");
        QTest::newRow("the grid's own text")
            << m << "Załączanie"
            << "elementy w alaramie 2-go stopnia" << QByteArray("3");
        QTest::newRow("end of the condition") << m << "Wyłączanie"
                                              << "koniec warunku załączenia" << QByteArray("1");
        // A workbook's time is a fraction of a day: 150 s / 86400 s ≈ 0.0017361, which the import
        // takes as 2:30.
        QTest::newRow("delay as a workbook's time")
            << m << "T_D"
            << "1.7361111111111112E-3" << QByteArray("00:02:30");
    }

    void importTakesCodesAsTextsOrNumbers() {
        QFETCH(int, table);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QByteArray, stored);
        Project p;
        // Row 100 starts in zone 5, so that taking BRAK, 51, is a change rather than a value the
        // row already holds.
        EditRow(p.Tabela, 100, [](TableStore& s) { s.SetInteger(Tabela::nr_str, 5); });
        const TableDescription& d = Describe(TableId(table));
        // Finds the store field of the column whose title the row gives.
        const int field = [&] {
            for (const ColumnDescription& c : d.columns) {
                if (c.title == column) {
                    return c.field;
                }
            }
            return -1;
        }();
        // Row 100 of the addresses, device 04 (no fixed values).
        const QString key = TableId(table) == TableId::Tabela ? "100" : "04";
        const qint32 row = TableId(table) == TableId::Tabela ? 100 : 4;
        // A two-column file: the table's key column, index 5 of the address columns or index 0 of
        // the device columns, then the tested one; an empty result means it was accepted and
        // applied.
        QCOMPARE(Import(p, TableId(table),
                        QStringLiteral("%1;%2\n%3;%4\n")
                            .arg(d.columns[size_t(TableId(table) == TableId::Tabela ? 5 : 0)].title,
                                 column, key, value)
                            .toUtf8()),
                 QString());
        // The description's store member pointer picks which table to read from.
        QByteArray got = FieldOf(d.store == &Project::Tabela ? p.Tabela : p.MUW, row, field);
        if (field == MUW::czas_t_d && TableId(table) == TableId::MUW) {
            // Formatting the stored milliseconds lets the delay compare as text, 150000 giving
            // "00:02:30".
            got = TimeText::Format(got.toInt()); // held in milliseconds
        }
        QCOMPARE(got, stored);
    }

    void importOfDevicesTakesLabelsTimesAndElements() {
        Project p;
        // Two devices: label 11 with the largest delay 39:50, a zone element with no space and a
        // plain number, then label 1 with zero hours, an address element in lower case and the
        // switching text in capitals.
        const QByteArray bytes =
            QStringLiteral("Nr UW;T_D;El z-w UW 1;El z-w UW 2;Załączanie;Styki\n"
                           "11;39:50;STR:07;1042;alarm 2-go stopna;NO\n"
                           "1;00:02:30;adr: 005;0;ZAWSZE;NC\n")
                .toUtf8();
        QCOMPARE(Import(p, TableId::MUW, bytes), QString());
        // "11" is the label of device 5, "1" (a spreadsheet's "01") that of device 1.
        QCOMPARE(FieldOf(p.MUW, 5, MUW::czas_t_d), QByteArray::number(TimeTextMsecs(39, 50)));
        // "STR:07" is stored as 206 and "adr: 005" as 1005, while the number 1042 is stored as it
        // stands.
        QCOMPARE(FieldOf(p.MUW, 5, MUW::el_zal_1), QByteArray("206"));
        QCOMPARE(FieldOf(p.MUW, 5, MUW::el_zal_2), QByteArray("1042"));
        QCOMPARE(FieldOf(p.MUW, 1, MUW::czas_t_d), QByteArray::number(TimeTextMsecs(2, 30)));
        QCOMPARE(FieldOf(p.MUW, 1, MUW::el_zal_1), QByteArray("1005"));
        // "ZAWSZE" matches "zawsze" whatever its case, code 7, and NC contacts are stored as 1.
        QCOMPARE(FieldOf(p.MUW, 1, MUW::zalaczanie), QByteArray("7"));
        QCOMPARE(FieldOf(p.MUW, 1, MUW::styki), QByteArray("1"));
    }

    void importPropagatesTheZonesOnce() {
        Project p;
        // The zone file comes first, and the address file then puts addresses 3 and 9 into zone 4.
        QCOMPARE(Import(p, TableId::Strefy,
                        QByteArray("Nr strefy;Nazwa strefy;Typ strefy;Blok str\n"
                                   "4;parter;TYP2;TAK\n")),
                 QString());
        QCOMPARE(Import(p, TableId::Tabela, QByteArray("Nr adresu;Nr strefy\n3;4\n9;4\n")),
                 QString());
        // The addresses take zone 4's name, type and block, and zone 4 is marked as defined, while
        // zone 5, with no addresses, stays 0.
        QCOMPARE(FieldOf(p.Tabela, 3, Tabela::nazwa_strefy), QByteArray("PARTER"));
        QCOMPARE(FieldOf(p.Tabela, 9, Tabela::typ_str), QByteArray("1"));
        QCOMPARE(FieldOf(p.Tabela, 9, Tabela::blok_str), QByteArray("1"));
        QCOMPARE(FieldOf(p.Strefy, 4, Strefy::zdef_str), QByteArray("1"));
        QCOMPARE(FieldOf(p.Strefy, 5, Strefy::zdef_str), QByteArray("0"));
    }

    // The zone columns of the addresses (and the zones' "Zdef str") are computed from the
    // other table: a file may repeat them as the grid shows them, before or after the
    // file's own change of the zone, but a value changed there is refused rather than
    // dropped without a word.
    void derivedColumnsAreNeverTakenSilently_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        const int a = int(TableId::Tabela);
        // The header names every zone column, so each case can repeat or change all of them.
        const QString head = "Nr adresu;Nr strefy;Nazwa strefy;Typ strefy;Zdef str;Blok str\n";
        QTest::newRow("as exported") << a << head + "3;4;PARTER;TYP2;TAK;TAK\n"
                                     << "";
        // The zone changes from 4 to 7 while its columns still show zone 4, as the grid showed
        // them before the change: accepted.
        QTest::newRow("zone changed, its columns as they were")
            << a << head + "3;7;PARTER;TYP2;TAK;TAK\n"
            << "";
        // The columns as zone 7 will show them: its default name, TYP1, TAK because address 3 will
        // be in it, and NIE for its block.
        QTest::newRow("zone changed, its columns as they will be")
            << a << head + "3;7;STREFA NR 07;TYP1;TAK;NIE\n"
            << "";
        // Going to no zone, the columns show dashes, as the export does for an address without a
        // zone.
        QTest::newRow("to no zone, its columns as they will be")
            << a << head + "3;BRAK;------------;----;---;---\n"
            << "";
        // Row 5's zone 99 is the single refusal; its zone columns are not refused besides, and row
        // 3's columns are still judged against zone 7.
        QTest::newRow("another fault leaves the columns judged by the file")
            << a << head + "3;7;STREFA NR 07;TYP1;TAK;NIE\n5;99;------------;----;---;---\n"
            << "wiersz 3, kolumna 2 (Nr strefy): „99” nie jest wartością";
        // A name unlike both the old zone's and the new zone's is refused, the message quoting the
        // file's text and the computed one.
        QTest::newRow("zone name typed over")
            << a << head + "3;4;KOTLOWNIA;TYP2;TAK;TAK\n"
            << "wiersz 2, kolumna 3 (Nazwa strefy): kolumna wyliczana z tabeli Strefy, której nie "
               "zmienia się w pliku: „KOTLOWNIA” zamiast „PARTER”";
        QTest::newRow("zone type typed over")
            << a << "Nr adresu;Typ strefy\n3;TYP1\n"
            << "wiersz 2, kolumna 2 (Typ strefy): kolumna wyliczana z tabeli Strefy";
        // A zone's Zdef str is computed from the addresses; zone 5 has none, so TAK differs from
        // what the grid shows.
        QTest::newRow("zone defined by hand")
            << int(TableId::Strefy) << "Nr strefy;Zdef str\n5;TAK\n"
            << "wiersz 2, kolumna 2 (Zdef str): kolumna wyliczana z tabeli Adresy";
    }
    void derivedColumnsAreNeverTakenSilently() {
        QFETCH(int, table);
        QFETCH(QString, file);
        QFETCH(QString, refusal);
        Project p;
        EditRow(p.Strefy, 4, [](TableStore& s) {
            s.SetText(Strefy::nazwa_strefy, "PARTER");
            s.SetInteger(Strefy::typ_str, 1);
            s.SetInteger(Strefy::blok_str, 1);
        });
        EditRow(p.Tabela, 3, [](TableStore& s) { s.SetInteger(Tabela::nr_str, 4); });
        // Propagation fills address 3's zone columns from zone 4 before the file is judged.
        PropagateZoneInfo(p);
        const ImportCheck check = CheckTableImport(p, TableId(table), file.toUtf8());
        if (refusal.isEmpty()) {
            QVERIFY2(check.import, qPrintable(check.Lines().join('\n')));
            return;
        }
        QVERIFY(!check.import);
        // Exactly one refusal, compared by the beginning of its text.
        QCOMPARE(check.refusalCount, 1);
        QVERIFY2(check.Lines().at(0).startsWith(refusal), qPrintable(check.Lines().at(0)));
    }

    // Every refused value is listed with its place, twenty at most, then how many more.
    void everyRefusalIsListed() {
        Project p;
        QString file = "Nr adresu;Typ adresu;Nazwa adresu\n";
        for (int address = 0; address < 12; ++address) {
            file += QStringLiteral("%1;syrena;X_%1\n").arg(address); // two faults a line
        }
        file += "12;ROP;DOBRA\n";
        const ImportCheck check = CheckTableImport(p, TableId::Tabela, file.toUtf8());
        QVERIFY(!check.import);
        // Twelve lines with two faults each make 24.
        QCOMPARE(check.refusalCount, 24);
        const QStringList lines = check.Lines();
        QCOMPARE(lines.size(), kListedRefusals + 1);
        // The type refusal lists every allowed text with its code.
        QVERIFY2(lines[0].startsWith("wiersz 2, kolumna 2 (Typ adresu): „syrena” nie jest "
                                     "wartością tej kolumny; wartości: ROP (0), czujka z "
                                     "kasowaniem (2), czujka bez kasowania (1)"),
                 qPrintable(lines[0]));
        QVERIFY(lines[1].startsWith("wiersz 2, kolumna 3 (Nazwa adresu): nazwa „X_0”"));
        QVERIFY(lines[19].startsWith("wiersz 11, kolumna 3"));
        QCOMPARE(lines.last(), QStringLiteral("i 4 inne"));
    }

    void moreRefusalsInPolish_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // Count 1 takes "inny"; counts ending in 2 to 4 take "inne" but 12 to 14 do not; the rest
        // take "innych", as 12, 22 and 111 show.
        QTest::newRow("1") << 1 << "i 1 inny";
        QTest::newRow("2") << 2 << "i 2 inne";
        QTest::newRow("4") << 4 << "i 4 inne";
        QTest::newRow("5") << 5 << "i 5 innych";
        QTest::newRow("12") << 12 << "i 12 innych";
        QTest::newRow("22") << 22 << "i 22 inne";
        QTest::newRow("111") << 111 << "i 111 innych";
    }
    void moreRefusalsInPolish() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(MoreRefusalsText(count), text);
    }

    // What a file holds reaches a message quoted, escaped and cut: a control character
    // cannot act on a terminal, and a megabyte cell makes a line.
    void valuesAreQuotedSafely_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("quoted");
        // Values are put between „ and ” marks.
        QTest::newRow("plain") << "PARTER"
                               << "„PARTER”";
        QTest::newRow("Polish letters stay") << "zażółć"
                                             << "„zażółć”";
        // ESC is written as \x1B, so the sequence cannot act on a terminal; the rest of it stays
        // as text.
        QTest::newRow("escape sequence") << "\x1B[2J"
                                         << "„\\x1B[2J”";
        // NUL and DEL become two-digit hex escapes.
        QTest::newRow("NUL and DEL") << QString(QChar(0)) + "\x7F"
                                     << "„\\x00\\x7F”";
        QTest::newRow("C1 control") << QString(QChar(0x9B)) << "„\\x9B”";
        QTest::newRow("direction override") << QString(QChar(0x202E)) + "ABC"
                                            << "„\\u202EABC”";
        // A megabyte value keeps its first 40 characters and ends with an ellipsis inside the
        // marks.
        QTest::newRow("a megabyte cut")
            << QString(1024 * 1024, 'A') << "„" + QString(40, 'A') + "…”";
    }
    void valuesAreQuotedSafely() {
        QFETCH(QString, value);
        QFETCH(QString, quoted);
        QCOMPARE(QuotedValue(value), quoted);
    }

    void importIsRefusedWithItsPlace_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("reason");
        const int a = int(TableId::Tabela);
        const int m = int(TableId::MUW);
        const QByteArray head = "Nr adresu;Nazwa adresu;Typ adresu\n1;A;ROP\n";
        // 500 lies past the last address, 499.
        QTest::newRow("unknown key") << a << head + "500;B;ROP\n" << 3 << 1 << "nieznany numer";
        QTest::newRow("key not a number") << a << head + "x1;B;ROP\n" << 3 << 1 << "nieznany numer";
        QTest::newRow("key twice") << a << head + "1;B;ROP\n" << 3 << 1 << "był już w wierszu 2";
        QTest::newRow("unknown code text")
            << a << head + "2;B;czujka\n"
            << 3 << 3
            << "„czujka” nie jest wartością tej kolumny; wartości: ROP (0), czujka z kasowaniem "
               "(2), czujka bez kasowania (1)";
        QTest::newRow("code out of its field") << a << head + "2;B;3\n" << 3 << 3 << "nie jest";
        QTest::newRow("empty code") << a << head + "2;B;\n" << 3 << 3 << "brak wartości";
        QTest::newRow("name of 13 characters") << a << head + "2;ABCDEFGHIJKLM;ROP\n"
                                               << 3 << 2 << "13 znaków";
        QTest::newRow("name with a Polish letter") << a << head + "2;\xC5\x81\xC3\x93\xC5\xB9;ROP\n"
                                                   << 3 << 2 << "nie pokaże";
        QTest::newRow("name with an underscore") << a << head + "2;A_B;ROP\n" << 3 << 2 << "„_”";
        QTest::newRow("empty name") << a << head + "2;;ROP\n" << 3 << 2 << "brak nazwy";
        QTest::newRow("unknown column")
            << a << QByteArray("Nr adresu;Kolor\n1;x\n") << 1 << 2 << "nie ma takiej kolumny";
        QTest::newRow("column twice")
            << a << QByteArray("Nr adresu;Typ adresu;typ adresu\n") << 1 << 3 << "drugi raz";
        // Column 0 stands for the record or the file as a whole rather than one cell, here the
        // header without its key column.
        QTest::newRow("no key column") << a << QByteArray("Nr strefy;Nazwa adresu\n1;X\n") << 1 << 0
                                       << "brak kolumny „Nr adresu”";
        // 51 can be reached only through BRAK.
        QTest::newRow("zone 51 in a file") << a << QByteArray("Nr adresu;Nr strefy\n2;51\n") << 2
                                           << 2 << "wartości: 1 do 50 albo BRAK";
        const QByteArray megabyte(1024 * 1024, 'X');
        // Even a megabyte name appears in the reason cut to 40 characters.
        QTest::newRow("a megabyte name") << a << head + "2;" + megabyte + ";ROP\n"
                                         << 3 << 2 << "„XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX…”";
        QTest::newRow("a megabyte code") << a << head + "2;B;" + megabyte + "\n"
                                         << 3 << 3 << "…” nie jest wartością";
        QTest::newRow("a megabyte title") << a << "Nr adresu;" + megabyte + "\n"
                                          << 1 << 2 << "nie ma takiej kolumny";
        // A fourth value under three titles is refused at column 4.
        QTest::newRow("value beyond the titled columns") << a << head + "2;B;ROP;x\n"
                                                         << 3 << 4 << "poza kolumnami";
        QTest::newRow("quote left open") << a << head + "2;\"B;ROP\n" << 3 << 0 << "cudzysłów";
        QTest::newRow("empty file") << a << QByteArray("\xEF\xBB\xBF\r\n") << 1 << 0 << "pusty";
        QTest::newRow("unknown device label")
            << m << QByteArray("Nr UW;Styki\n15;NO\n") << 2 << 1 << "nieznany numer";
        // 2:35 is not a whole number of 10-second steps.
        QTest::newRow("delay not in steps of 10 s")
            << m << QByteArray("Nr UW;T_D\n01;02:35\n") << 2 << 2 << "co 10 sekund";
        // 40:00 is a whole number of steps but lies above 39:50, and is refused with the same
        // text.
        QTest::newRow("delay over 39:50")
            << m << QByteArray("Nr UW;T_D\n01;40:00\n") << 2 << 2 << "co 10 sekund";
        QTest::newRow("delay with hours")
            << m << QByteArray("Nr UW;T_D\n01;01:02:30\n") << 2 << 2 << "39:50";
        // Label 11 is a device with a fixed switching value, which a file cannot change.
        QTest::newRow("fixed output")
            << m << QStringLiteral("Nr UW;Załączanie\n11;zawsze\n").toUtf8() << 2 << 2
            << "stałą wartość";
        QTest::newRow("element out of range")
            << m << QByteArray("Nr UW;El z-w UW 1\n01;ADR: 500\n") << 2 << 2 << "nie jest";
    }

    void importIsRefusedWithItsPlace() {
        QFETCH(int, table);
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, reason);
        Project p;
        // The project holds data, its changed flag is cleared and its saved text kept, so a
        // refusal can be shown to leave both as they were.
        PlanSomething(p);
        p.ProjectChanged = false;
        const QByteArray before = FormatProjectFile(p);
        const ImportCheck check = CheckTableImport(p, TableId(table), bytes);
        QVERIFY(!check.import);
        QCOMPARE(check.refusalCount, 1);
        const ImportRefusal& refusal = check.refusals.at(0);
        QCOMPARE(refusal.line, line);
        QCOMPARE(refusal.column, column);
        QVERIFY2(refusal.reason.contains(reason), qPrintable(refusal.Text()));
        // Every refusal's text starts with "wiersz" and the line number.
        QVERIFY(refusal.Text().startsWith(QStringLiteral("wiersz %1").arg(line)));
        // Whatever the file holds, the message stays a line a person can read.
        QVERIFY2(refusal.Text().size() < 300, qPrintable(refusal.Text().left(400)));
        QCOMPARE(FormatProjectFile(p), before);
        QVERIFY(!p.ProjectChanged);
    }

    void valuesTheGridShowsAreTakenBackUnchanged() {
        // A name read from the panel may hold what no editor lets the user type.
        Project p;
        {
            EditHooksGuard quiet(p);
            // The stored name holds an underscore and a lower-case letter, which a file's new name
            // could not bring in.
            p.Tabela.Locate(5);
            p.Tabela.Edit();
            p.Tabela.SetText(Tabela::nazwa_adr, "POK\xD3J_a");
            p.Tabela.Post();
        }
        // Row 5 gives the grid's own text for the stored name; row 6 is a new name the checks
        // refuse.
        const QByteArray bytes =
            Utf8Bom(QStringLiteral("Nr adresu;Nazwa adresu\n5;POKÓJ_a\n6;pokój\n"));
        const ImportCheck check = CheckTableImport(p, TableId::Tabela, bytes);
        QVERIFY(!check.import);
        QCOMPARE(check.refusalCount, 1);
        QCOMPARE(check.refusals.at(0).line, 3); // row 5 passes as it stands, row 6 does not
    }
};

// Builds main to run the class under a core application, with no GUI.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "test_spreadsheet.moc"
