// The commissioning report: its text as the document holds it, and the PDF as a PDF
// reader gets it back (pdftotext, pdfinfo from poppler-utils).

#include "commissioningreport.h"
#include "model.h"
#include "projectdiff.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "propagation.h"
#include "session.h"
#include "testfiles.h"

#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

namespace {

// A project with `inSystem` addresses in the system, spread over a few zones, names
// with Polish letters, and a device with elements.
void Fill(Project& p, int inSystem) {
    // Hooks stay off while the rows are filled, so no propagation runs row by row. The
    // PropagateZoneInfo call at the end derives the zone values once, and because it runs inside
    // the guard it leaves the hooks for the guard to switch back.
    EditHooksGuard quiet(p);
    // For inSystem = 40, w_systemie cycles 1, 2, 3 and typ_adr cycles 0, 1, 2. Addresses with a %
    // 7 == 6 (6, 13, 20, 27 and 34) get no zone, and the rest spread over zones 1 to 5.
    for (int a = 0; a < inSystem; ++a) {
        EditRow(p.Tabela, a, [a](TableStore& t) {
            t.SetInteger(Tabela::w_systemie, 1 + a % 3);
            t.SetInteger(Tabela::typ_adr, a % 3);
            t.SetInteger(Tabela::nr_str, a % 7 == 6 ? NO_ZONE : 1 + a % 5);
            t.SetText(Tabela::nazwa_adr, "CZ \xa3\xd3\x8c " + QByteArray::number(a)); // CZ ŁÓŚ
        });
    }
    // Zone 2 is renamed and blocked; the report tests expect its name and the blocked-zone line
    // from this edit.
    EditRow(p.Strefy, 2, [](TableStore& t) {
        t.SetText(Strefy::nazwa_strefy, "KOT\xa3OWNIA"); // KOTŁOWNIA
        t.SetInteger(Strefy::blok_str, 1);
    });
    EditRow(p.MUW, 3, [](TableStore& t) {
        t.SetInteger(MUW::w_systemie, 1);
        t.SetInteger(MUW::zalaczanie, 7);
        t.SetInteger(MUW::el_zal_1, 203);
        t.SetInteger(MUW::el_zal_4, 1012);
        t.SetText(MUW::czas_t_d, "00:01:30");
    });
    EditRow(p.CP, 2, [](TableStore& t) { t.SetInteger(CP::w_systemie, 1); });
    // Three level passwords of two, three and four digits; the tests check that masking hides
    // them.
    p.globals.passwordLevel1 = "47";
    p.globals.passwordLevel2 = "815";
    p.globals.passwordLevel3 = "9026";
    PropagateZoneInfo(p);
}

// Site, engineer, file and print time are fixed, so every page header and the report text can be
// matched literally, for example "13.12.2026 10:42" from the printed time.
ReportOptions SampleOptions() {
    ReportOptions o;
    o.site = QStringLiteral("Szkoła Podstawowa nr 3, Łódź");
    o.engineer = QStringLiteral("Jan Żółkiewski");
    o.projectFile = QStringLiteral("/projekty/szkoła.prc");
    o.printed = QDateTime(QDate(2026, 12, 13), QTime(10, 42));
    o.programVersion = QStringLiteral("Konfigurator KVN80 4.0");
    return o;
}

// Returns empty when the tool is not found on the search path; initTestCase then fails the whole
// run.
QString Tool(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

// The text of a PDF, pages separated by form feeds.
QString PdfText(const QString& pdf) {
    // -layout keeps each line's columns together, and "-" sends the text to standard output. A run
    // that takes more than 30 s or exits non-zero gives an empty string, which then fails the
    // caller's contains checks.
    QProcess p;
    p.start(Tool(QStringLiteral("pdftotext")),
            {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns -1 when pdfinfo does not finish within 30 s or prints no "Pages:" line, so any
// comparison with a real page count fails.
int PdfPages(const QString& pdf) {
    QProcess p;
    p.start(Tool(QStringLiteral("pdfinfo")), {pdf});
    if (!p.waitForFinished(30000)) {
        return -1;
    }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("Pages:")) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private slots:
    // Runs once before every test, so a missing tool fails with a clear message instead of showing
    // up as empty PDF text.
    void initTestCase() {
        QVERIFY2(!Tool(QStringLiteral("pdftotext")).isEmpty() &&
                     !Tool(QStringLiteral("pdfinfo")).isEmpty(),
                 "pdftotext and pdfinfo (poppler-utils, scripts/setup.sh) are needed");
    }

    // With 40 addresses filled, addresses 40 to 499 stay out of the system (460 of them). Zones 1
    // to 5 are in use, which leaves the 45 zones 6 to 50 without addresses.
    void documentHoldsTheConfigurationInDisplayTexts() {
        Project p;
        Fill(p, 40);
        ReportOptions options = SampleOptions();
        QString text = BuildReport(p, options)->toPlainText();
        for (const char* expected :
             {"Szkoła Podstawowa nr 3, Łódź", "Jan Żółkiewski", "CZ ŁÓŚ 0", "CZ ŁÓŚ 39", "Strefa 3",
              "KOTŁOWNIA", "strefa zablokowana", "Bez strefy", "LA i LB", "czujka bez kasowania",
              "zawsze", "STR: 04 STREFA NR 04, ADR: 012 CZ ŁÓŚ 12", "01:30",
              "Adresy poza systemem (460): 40–499.", "Strefy bez adresów (45): 6–50.",
              "Konfiguracji nie porównano z centralą"}) {
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        }
        // The passwords masked, unless asked for.
        QVERIFY(!text.contains(QStringLiteral("815")) && !text.contains(QStringLiteral("9026")));
        QVERIFY(text.contains(QStringLiteral("****")));
        QVERIFY(!text.contains(QStringLiteral("CZ ŁÓŚ 40")));
        // Both options at once: passwords in clear and every address listed. The default name of
        // address 499 then appears and the out-of-system summary disappears.
        options.showPasswords = true;
        options.allAddresses = true;
        text = BuildReport(p, options)->toPlainText();
        QVERIFY(text.contains(QStringLiteral("815")) && text.contains(QStringLiteral("9026")));
        QVERIFY(text.contains(QStringLiteral("ADRES NR 499")));
        QVERIFY(!text.contains(QStringLiteral("Adresy poza systemem")));

        // The last comparison, while it holds.
        Project panel;
        Fill(panel, 40);
        // Records a comparison with a project filled the same way. Current(p) gives it back while
        // it still holds for p, so the report states agreement with its time and item count.
        p.lastComparison.Record(p, DiffProjects(p, panel, CompareSource::Panel),
                                QDateTime(QDate(2026, 12, 13), QTime(10, 40)), QString());
        options.comparison = p.lastComparison.Current(p);
        QVERIFY(options.comparison);
        text = BuildReport(p, options)->toPlainText();
        QVERIFY(text.contains(QStringLiteral(
            "Konfiguracja zgodna z centralą: sprawdzono 13.12.2026 10:40, 581 pozycji")));

        // Staff settings a 1.6 file did not hold are no settings to hand over.
        p.globals.staffSettingsAbsentFrom = "1.6";
        // With staffSettingsAbsentFrom set, the report writes the missing-from-file note three
        // times and the abbreviation nieob. nowhere.
        text = BuildReport(p, options)->toPlainText();
        QCOMPARE(text.count(QStringLiteral("brak w pliku (wersja 1.6)")), 3);
        QVERIFY(!text.contains(QStringLiteral("nieob.")));
    }

    // The 40-address report takes one to three pages. Each page, split on form feeds, must carry
    // the header (site, file name, print time and version) and its own number out of the total.
    void pdfHasRealTextAndAHeaderOnEveryPage() {
        Project p;
        Fill(p, 40);
        const QString pdf = dir_.filePath(QStringLiteral("40.pdf"));
        const PdfResult written = WriteReportPdf(p, SampleOptions(), pdf);
        QVERIFY2(written.ok, qPrintable(written.error));
        QVERIFY(written.pages >= 1 && written.pages <= 3);
        QCOMPARE(PdfPages(pdf), written.pages);
        const QString text = PdfText(pdf);
        // SkipEmptyParts drops the empty piece after the final form feed, so the number of pieces
        // equals the number of pages.
        const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), written.pages);
        for (int i = 0; i < pages.size(); ++i) {
            const QString& page = pages[i];
            QVERIFY(page.contains(QStringLiteral("Szkoła Podstawowa nr 3, Łódź")));
            QVERIFY(page.contains(QStringLiteral("szkoła.prc")));
            QVERIFY(page.contains(QStringLiteral("13.12.2026 10:42")));
            QVERIFY(page.contains(QStringLiteral("Konfigurator KVN80 4.0")));
            QVERIFY2(page.contains(QStringLiteral("Strona %1 z %2").arg(i + 1).arg(pages.size())),
                     qPrintable(page));
        }
        QVERIFY(text.contains(QStringLiteral("CZ ŁÓŚ 17")));
        QVERIFY(text.contains(QStringLiteral("KOTŁOWNIA")));
        // Level 3's password is masked by default, so it must not reach the PDF either.
        QVERIFY(!text.contains(QStringLiteral("9026")));

        // A full project runs over more pages, each with its number.
        Project full;
        // 500 addresses, all in the system and all listed, run past three pages. The last page
        // must show its own number equal to the total.
        Fill(full, 500);
        ReportOptions all = SampleOptions();
        all.allAddresses = true;
        const QString fullPdf = dir_.filePath(QStringLiteral("full.pdf"));
        const PdfResult fullWritten = WriteReportPdf(full, all, fullPdf);
        QVERIFY(fullWritten.ok);
        QVERIFY(fullWritten.pages > 3);
        QCOMPARE(PdfPages(fullPdf), fullWritten.pages);
        QVERIFY(PdfText(fullPdf).contains(QStringLiteral("Strona %1 z %1").arg(fullWritten.pages)));
    }

    // The level passwords, with values found nowhere else in the report, named as the
    // main window names them: each once in clear when asked for, none of them when masked,
    // in the document and in the PDF.
    void levelPasswordsAreMaskedUnlessAskedFor() {
        // The values 97, 864 and 7531 occur nowhere else in the report. A count of exactly 1 each
        // therefore shows one clear printing, and a count of 0 shows masking.
        Project p;
        Fill(p, 40);
        p.globals.passwordLevel1 = "97";
        p.globals.passwordLevel2 = "864";
        p.globals.passwordLevel3 = "7531";
        const QStringList passwords{QStringLiteral("97"), QStringLiteral("864"),
                                    QStringLiteral("7531")};
        ReportOptions options = SampleOptions();
        options.showPasswords = true;
        const QString shown = BuildReport(p, options)->toPlainText();
        for (const QString& password : passwords) {
            QCOMPARE(shown.count(password), 1);
        }
        for (int level = 1; level <= 3; ++level) {
            QVERIFY(shown.contains(QStringLiteral("Hasła: Poziom %1").arg(level)));
        }
        QVERIFY(!shown.contains(QStringLiteral("poziomu"), Qt::CaseInsensitive));
        QVERIFY(!shown.contains(QStringLiteral("Hasła poziomów są zakryte")));

        options.showPasswords = false;
        const QString masked = BuildReport(p, options)->toPlainText();
        const QString pdf = dir_.filePath(QStringLiteral("masked.pdf"));
        QVERIFY(WriteReportPdf(p, options, pdf).ok);
        const QString printed = PdfText(pdf);
        for (const QString& text : {masked, printed}) {
            QVERIFY(text.contains(QStringLiteral("Hasła poziomów są zakryte.")));
            for (const QString& password : passwords) {
                QVERIFY2(!text.contains(password), qPrintable(password));
            }
        }
        QVERIFY(masked.contains(QStringLiteral("**\n")) &&
                masked.contains(QStringLiteral("***\n")) &&
                masked.contains(QStringLiteral("****\n")));
    }

    // What the one who takes the building over needs: the detectors and call points of each
    // zone, the switching elements named, the conditions in correct Polish, what a
    // comparison did not cover, and lines to sign for the three who sign.
    void reportIsReadyToHandOver() {
        // Zone 4 is renamed so the switching-element line for zone 4 shows PARTER. MUW 2 gets
        // zalaczanie and wylaczanie values so their condition texts appear.
        Project p;
        Fill(p, 40);
        EditRow(p.Strefy, 4, [](TableStore& t) { t.SetText(Strefy::nazwa_strefy, "PARTER"); });
        EditRow(p.MUW, 2, [](TableStore& t) {
            t.SetInteger(MUW::zalaczanie, 3);
            t.SetInteger(MUW::wylaczanie, 1);
        });
        PropagateZoneInfo(p);
        Project panel;
        Fill(panel, 40);
        p.lastComparison.Record(p, DiffProjects(p, panel, CompareSource::Panel),
                                QDateTime(QDate(2026, 12, 13), QTime(10, 40)), QString());
        ReportOptions options = SampleOptions();
        options.comparison = p.lastComparison.WithPanel(p);
        QVERIFY(options.comparison);
        const QString text = BuildReport(p, options)->toPlainText();
        // Of addresses 0 to 39: zone 1 holds 0, 5, 10, 15, 25, 30, 35 (20 is in no zone), of
        // which 0, 15 and 30 are call points; in no zone 6, 13, 20, 27, 34, call points 6, 27.
        for (const char* expected :
             {"Strefa 1: STREFA NR 01, TYP1; w systemie: 4 czujki, 3 ROP",
              "Bez strefy; w systemie: 3 czujki, 2 ROP", "STR: 04 PARTER, ADR: 012 CZ ŁÓŚ 12",
              "alarm 2-go stopnia", "elementy w alarmie 2-go stopnia", "koniec warunku załączenia",
              "Nie porównano haseł poziomów ani daty i czasu centrali", "Uruchamiający",
              "Przedstawiciel właściciela obiektu", "Inspektor"}) {
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        }
        // The grids' own spellings stay out of the report.
        for (const char* grid : {"stopna", "alaramie", "waruknu"}) {
            QVERIFY2(!text.contains(QString::fromUtf8(grid)), grid);
        }
        // Of addresses 0 to 39, the 14 with a % 3 == 0 (0, 3, ..., 39) are call points and the
        // other 26 are detectors, so the totals row reads 26 and then 14.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Razem\\s+26\\s+14"))));
        QCOMPARE(text.count(QStringLiteral("data i podpis")), 3);
        QCOMPARE(text.count(QStringLiteral("imię i nazwisko")), 3);
        // The engineer's name over the first line; the other two to be written in.
        const qsizetype signatures = text.lastIndexOf(QStringLiteral("Uruchamiający"));
        QVERIFY(text.indexOf(QStringLiteral("Jan Żółkiewski"), signatures) > signatures);
    }

    // A zone whose table runs over pages goes on at the top of each next page under its
    // heading marked "(cd.)" and the column titles; no row is lost or repeated.
    void zoneContinuedOnTheNextPageRepeatsItsHeading() {
        // 190 detectors: addresses 0 to 9 in zone 1 and 10 to 189 in zone 2, so one zone holds 180
        // rows. Names are zero-padded, so each "CZ nnn" matches one address only.
        Project p;
        {
            EditHooksGuard quiet(p);
            for (int a = 0; a < 190; ++a) {
                EditRow(p.Tabela, a, [a](TableStore& t) {
                    t.SetInteger(Tabela::w_systemie, 1);
                    t.SetInteger(Tabela::typ_adr, 1);
                    t.SetInteger(Tabela::nr_str, a < 10 ? 1 : 2);
                    t.SetText(Tabela::nazwa_adr,
                              "CZ " + QByteArray::number(a).rightJustified(3, '0'));
                });
            }
            EditRow(p.Strefy, 2,
                    [](TableStore& t) { t.SetText(Strefy::nazwa_strefy, "KORYTARZ"); });
        }
        PropagateZoneInfo(p);
        const QString pdf = dir_.filePath(QStringLiteral("long-zone.pdf"));
        QVERIFY(WriteReportPdf(p, SampleOptions(), pdf).ok);
        const QStringList pages = PdfText(pdf).split(QChar('\f'), Qt::SkipEmptyParts);
        const QString heading = QStringLiteral("Strefa 2: KORYTARZ, TYP1");
        const QString first = heading + QStringLiteral("; w systemie: 180 czujek, 0 ROP");
        const QString continued = heading + QStringLiteral(" (cd.)");
        int firstPage = -1;
        int lastPage = -1;
        // firstPage is the page with zone 2's full heading, and lastPage is the one holding its
        // last row, CZ 189. Every page after the first, up to and including lastPage, must restart
        // the zone.
        for (int i = 0; i < pages.size(); ++i) {
            if (pages[i].contains(first)) {
                firstPage = i;
            }
            if (pages[i].contains(QStringLiteral("CZ 189"))) {
                lastPage = i;
            }
        }
        QVERIFY(firstPage >= 0);
        QVERIFY2(lastPage > firstPage, "the zone should run over pages");
        for (int i = firstPage + 1; i <= lastPage; ++i) {
            const QString& page = pages[i];
            const qsizetype at = page.indexOf(continued);
            QVERIFY2(at >= 0, qPrintable(page));
            // The column titles under the heading, and above the page's first row.
            const qsizetype titles = page.indexOf(QStringLiteral("Typ adresu"), at);
            QVERIFY(titles > at);
            // The first row name on the page must come after the column titles, so no row is
            // printed above them.
            const QRegularExpression row(QStringLiteral("CZ \\d\\d\\d"));
            QVERIFY(page.indexOf(row) > titles);
        }
        const QString all = pages.join(QChar('\f'));
        // The continued heading appears once on each following page, and each of the 190 names
        // appears exactly once across all pages.
        QCOMPARE(all.count(continued), lastPage - firstPage);
        for (int a = 0; a < 190; ++a) {
            const QString name = QStringLiteral("CZ %1").arg(a, 3, 10, QChar('0'));
            QCOMPARE(all.count(name), 1);
        }
    }

    // Site and engineer are printed as one line each: line breaks, control and
    // direction-formatting characters become blanks, and every page's header keeps the
    // file, the time of printing and the version, also beside a very long site.
    void siteAndEngineerAreOneLine_data() {
        // ReportLine turns each listed character into one blank, with no trimming or collapsing.
        // CR LF gives two blanks. In the marks row, the leading mark, the isolate between Hala and
        // A, and the three trailing characters give one, one and three blanks. An escape loses
        // only its own character, so "[2J" stays.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("printed");
        QTest::newRow("line feed")
            << QStringLiteral("Hala A\nPiętro 2") << QStringLiteral("Hala A Piętro 2");
        QTest::newRow("CR LF") << QStringLiteral("Hala A\r\nPiętro 2")
                               << QStringLiteral("Hala A  Piętro 2");
        QTest::newRow("tab and escape")
            << QStringLiteral("Hala\tA\x1b[2J") << QStringLiteral("Hala A [2J");
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("Hala A\u2028Piętro\u20292") << QStringLiteral("Hala A Piętro 2");
        QTest::newRow("next line, delete")
            << QStringLiteral("Hala A\u0085Piętro\u007f2") << QStringLiteral("Hala A Piętro 2");
        QTest::newRow("right-to-left override")
            << QStringLiteral("Hala \u202eA\u202c 2") << QStringLiteral("Hala  A  2");
        QTest::newRow("marks and isolates") << QStringLiteral("\u200eHala\u2067A\u2069\u200f\u061c")
                                            << QStringLiteral(" Hala A   ");
        QTest::newRow("plain") << QStringLiteral("Szkoła nr 3, Łódź")
                               << QStringLiteral("Szkoła nr 3, Łódź");
    }
    void siteAndEngineerAreOneLine() {
        QFETCH(QString, typed);
        QFETCH(QString, printed);
        QCOMPARE(ReportLine(typed), printed);
        if (QByteArray(QTest::currentDataTag()) != "line feed") {
            return; // one PDF shows the header's behaviour for all
        }
        Project p;
        Fill(p, 40);
        ReportOptions options = SampleOptions();
        // Line breaks, escape and override characters in site and engineer must not split the
        // header. The first line of each page must still hold the site, file, time and version.
        options.site = QStringLiteral("Budynek A\nPiętro 2\u202e\x1b");
        options.engineer = QStringLiteral("Jan\r\nNowak");
        const QString pdf = dir_.filePath(QStringLiteral("lines.pdf"));
        const PdfResult written = WriteReportPdf(p, options, pdf);
        QVERIFY(written.ok);
        QVERIFY(written.pages >= 2);
        // A 300-character site checks that the other header items still appear beside it.
        options.site = QString(300, QChar('X'));
        const QString longPdf = dir_.filePath(QStringLiteral("long-site.pdf"));
        QVERIFY(WriteReportPdf(p, options, longPdf).ok);
        for (const QString& file : {pdf, longPdf}) {
            const QStringList pages = PdfText(file).split(QChar('\f'), Qt::SkipEmptyParts);
            QCOMPARE(pages.size(), PdfPages(file));
            for (const QString& page : pages) {
                // The header is taken as the first line of the page's trimmed text.
                const QString header = page.trimmed().section(QChar('\n'), 0, 0);
                QVERIFY2(header.contains(QStringLiteral("szkoła.prc")) &&
                             header.contains(QStringLiteral("13.12.2026 10:42")) &&
                             header.contains(QStringLiteral("Konfigurator KVN80 4.0")),
                         qPrintable(header));
                if (file == pdf) {
                    QVERIFY2(header.startsWith(QStringLiteral("Budynek A Piętro 2")),
                             qPrintable(header));
                }
            }
        }
        const QString text = PdfText(pdf);
        // Neither the escape nor the override character reaches the PDF text.
        QVERIFY(!text.contains(QChar(0x1b)) && !text.contains(QChar(0x202e)));
        options.site = QStringLiteral("Budynek A\nPiętro 2");
        QVERIFY(BuildReport(p, options)->toPlainText().contains(QStringLiteral("Jan Nowak")));
    }

    // Saves the filled project and runs the report command on it as a separate program. The PDF
    // must hold the site, file name and engineer and, because of --show-passwords, level 3's 9026.
    void commandLineWritesTheReport() {
        Session s;
        Fill(s.project, 40);
        s.project.ProjectFileName = dir_.filePath(QStringLiteral("obiekt.prc"));
        QVERIFY(SaveProject(s.project).ok);
        const QString pdf = dir_.filePath(QStringLiteral("raport.pdf"));
        CliRun run = Cli({QStringLiteral("report"), s.project.ProjectFileName,
                          QStringLiteral("--pdf"), pdf, QStringLiteral("--site"),
                          QStringLiteral("Hala Łęczyca"), QStringLiteral("--engineer"),
                          QStringLiteral("A. Nowak"), QStringLiteral("--show-passwords")},
                         60000, [](QProcess& p) {
                             // No display: the tool needs none.
                             QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                             // Removing both variables checks that the command runs with no
                             // display and no forced platform plugin.
                             env.remove(QStringLiteral("QT_QPA_PLATFORM"));
                             env.remove(QStringLiteral("DISPLAY"));
                             p.setProcessEnvironment(env);
                         });
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QString text = PdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Hala Łęczyca")));
        QVERIFY(text.contains(QStringLiteral("obiekt.prc")));
        QVERIFY(text.contains(QStringLiteral("9026")));
        QVERIFY(text.contains(QStringLiteral("A. Nowak")));

        // The other exit statuses keep their meaning; a failed run leaves no file.
        const QString none = dir_.filePath(QStringLiteral("none.pdf"));
        // Without --pdf the command exits with 64, a missing project file gives 74 and a damaged
        // one gives 4. Neither failing run creates the target PDF.
        QCOMPARE(Cli({QStringLiteral("report"), s.project.ProjectFileName}).status, 64);
        QCOMPARE(Cli({QStringLiteral("report"), dir_.filePath(QStringLiteral("missing.prc")),
                      QStringLiteral("--pdf"), none})
                     .status,
                 74);
        WriteFile(dir_.filePath(QStringLiteral("damaged.prc")), "#ver:1.7\r\n");
        QCOMPARE(Cli({QStringLiteral("report"), dir_.filePath(QStringLiteral("damaged.prc")),
                      QStringLiteral("--pdf"), none})
                     .status,
                 4);
        QVERIFY(!QFile::exists(none));
        // A target folder that does not exist also gives 74, with the system's reason after the
        // file name.
        const CliRun noFolder =
            Cli({QStringLiteral("report"), s.project.ProjectFileName, QStringLiteral("--pdf"),
                 dir_.filePath(QStringLiteral("no/such/folder/r.pdf"))});
        QCOMPARE(noFolder.status, 74);
        // The system's reason as the program gives it everywhere, in Polish.
        QVERIFY2(noFolder.err.contains(QStringLiteral("r.pdf: Brak pliku lub katalogu")),
                 qPrintable(noFolder.err));
    }

    // The tool keeps no record of a comparison; the panel's copy that verify --save wrote
    // stands for it. A copy that holds the project's configuration is stated as the
    // program states its last comparison with the panel, at the time the copy was written;
    // any other gives no statement, and standard error says why.
    void commandLineStatesTheComparisonWithThePanelsCopy_data() {
        QTest::addColumn<QString>("panelChange");
        QTest::addColumn<QString>("statement"); // empty: none
        // The copy's modification time is set to 10:42:30 below; the statement shows it to the
        // minute as 10:42.
        const QString equal = QStringLiteral("Konfiguracja zgodna z centralą: sprawdzono "
                                             "13.12.2026 10:42, 581 pozycji");
        QTest::newRow("the same configuration") << "" << equal;
        // The panel gives no level passwords back; its copy holds whatever the project had.
        QTest::newRow("level passwords are not compared") << "password" << equal;
        QTest::newRow("an address differs") << "address" << QString();
    }
    void commandLineStatesTheComparisonWithThePanelsCopy() {
        QFETCH(QString, panelChange);
        QFETCH(QString, statement);
        QTemporaryDir dir;
        Session s;
        Fill(s.project, 40);
        s.project.ProjectFileName = dir.filePath(QStringLiteral("obiekt.prc"));
        QVERIFY(SaveProject(s.project).ok);
        // The project file is already saved, so the change made here goes only into the panel's
        // copy saved next.
        if (panelChange == QLatin1String("password")) {
            s.project.globals.passwordLevel2 = "999";
        } else if (panelChange == QLatin1String("address")) {
            EditRow(s.project.Tabela, 3, [](TableStore& t) { t.SetInteger(Tabela::blok_adr, 1); });
        }
        const QString panelCopy = dir.filePath(QStringLiteral("centrala.prc"));
        s.project.ProjectFileName = panelCopy;
        QVERIFY(SaveProject(s.project).ok);
        {
            // setFileTime works on an open file; ReadWrite does not truncate, so the saved content
            // stays as written.
            QFile copy(panelCopy);
            QVERIFY(copy.open(QIODevice::ReadWrite));
            QVERIFY(copy.setFileTime(QDateTime(QDate(2026, 12, 13), QTime(10, 42, 30)),
                                     QFileDevice::FileModificationTime));
        }
        const QString pdf = dir.filePath(QStringLiteral("raport.pdf"));
        const CliRun run =
            Cli({QStringLiteral("report"), dir.filePath(QStringLiteral("obiekt.prc")),
                 QStringLiteral("--pdf"), pdf, QStringLiteral("--compared-with"), panelCopy},
                60000);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // simplified() puts the statement back on one line where the PDF layout wraps or spaces
        // it.
        const QString text = PdfText(pdf).simplified();
        if (statement.isEmpty()) {
            QVERIFY(text.contains(QStringLiteral("Konfiguracji nie porównano z centralą")));
            QVERIFY(!text.contains(QStringLiteral("sprawdzono")));
            // With one address differing, the report states no comparison, and standard error
            // names the copy with a count of one difference.
            QVERIFY2(run.err.contains(QStringLiteral("%1: konfiguracja różni się od projektu (1 "
                                                     "różnica)")
                                          .arg(panelCopy)),
                     qPrintable(run.err));
        } else {
            QVERIFY2(text.contains(statement), qPrintable(text));
            // The line goes on to say what a comparison leaves out.
            QVERIFY2(run.err.contains(QChar('\n') + statement + QStringLiteral(". Nie porównano")),
                     qPrintable(run.err));
        }
    }
};

QTEST_MAIN(TestReport)
#include "test_report.moc"
