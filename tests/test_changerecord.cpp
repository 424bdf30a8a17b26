// The modification record and the cause-and-effect matrix as a PDF reader gets them back
// (pdftotext, pdfinfo from poppler-utils): what changed, the re-test list with its boxes,
// the seed, the logbook entry, the matrix's marks for a known project, a full project's
// pages; and the command line's "report --changes-since".

#include "baseline.h"
#include "changeimpact.h"
#include "changerecord.h"
#include "codes.h"
#include "fingerprint.h"
#include "journal.h"
#include "model.h"
#include "pdftext.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "propagation.h"
#include "testfiles.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

void SetText(TableStore& store, int key, int field, const QByteArray& value) {
    QVERIFY(EditRow(store, key, [&](TableStore& t) { t.SetText(field, value); }));
}

// Zone 3 "PARTER": addresses 10 and 11; zone 4 "PIĘTRO": address 20; zone 5: addresses
// 30 to 79. Device 01 "SYRENA" follows zone 3, device 02 "KLAPA" address 20, device 04
// switches on at a stage 2 alarm. `inSystem` more addresses from 100 on, in zone 6.
void MakeSite(Project& p, int inSystem = 0) {
    {
        EditHooksGuard quiet(p);
        auto put = [&](int a, int zone) {
            EditRow(p.Tabela, a, [&](TableStore& t) {
                t.SetInteger(Tabela::nr_str, zone);
                t.SetInteger(Tabela::w_systemie, 1);
                t.SetText(Tabela::nazwa_adr, "CZUJKA " + QByteArray::number(a));
            });
        };
        put(10, 3);
        put(11, 3);
        put(20, 4);
        for (int a = 30; a < 80; ++a) {
            put(a, 5);
        }
        for (int a = 100; a < 100 + inSystem && a < Tabela::kRows; ++a) {
            put(a, 6);
        }
    }
    SetText(p.Strefy, 3, Strefy::nazwa_strefy, "PARTER");
    SetText(p.Strefy, 4, Strefy::nazwa_strefy, "PI\xcaTRO"); // PIĘTRO
    auto device = [&](int n, const QByteArray& name, int condition, int element) {
        QVERIFY(EditRow(p.MUW, n, [&](TableStore& t) {
            t.SetText(MUW::nazwa_uw, name);
            t.SetInteger(MUW::w_systemie, 1);
            t.SetInteger(MUW::zalaczanie, condition);
            t.SetInteger(MUW::el_zal_1, element);
        }));
    };
    device(1, "SYRENA", 3, 199 + 3);
    device(2, "KLAPA", 3, 1000 + 20);
    device(4, "ALARM OG", 2, 0);
    PropagateZoneInfo(p);
}

// The change: zone 3 renamed, device 02's delay from 00:00 to 01:30.
void Change(Project& p) {
    SetText(p.Strefy, 3, Strefy::nazwa_strefy, "PARTER A");
    QVERIFY(EditRow(p.MUW, 2, [](TableStore& t) { t.SetText(MUW::czas_t_d, "00:01:30"); }));
    PropagateZoneInfo(p);
}

ChangeRecordOptions SampleOptions(const QString& projectFile) {
    ChangeRecordOptions o;
    o.report.site = QStringLiteral("Biurowiec Wola, Łódź");
    o.report.engineer = QStringLiteral("Jan Żółkiewski");
    o.report.projectFile = projectFile;
    o.report.printed = QDateTime(QDate(2026, 12, 13), QTime(16, 5));
    o.report.programVersion = QStringLiteral("Konfigurator KVN80 4.0");
    o.projectTime = QDateTime(QDate(2026, 12, 13), QTime(15, 58));
    return o;
}

// The line of the text that matches, or an empty one.
QString LineMatching(const QString& text, const QString& pattern) {
    const QRegularExpression re(pattern);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (re.match(line).hasMatch()) {
            return line;
        }
    }
    return {};
}

// The columns at which the marks of a matrix row stand, as pdftotext lays them out: the
// row's line is compared with the column heads' line.
QStringList MarkedDevices(const QString& text, const QString& rowHead) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString heads;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("Strefa lub adres"))) {
            heads = line;
        }
        if (!heads.isEmpty() && line.startsWith(rowHead + QLatin1Char(' '))) {
            QStringList devices;
            const QRegularExpression mark(QStringLiteral("\\(X\\)|X"));
            auto it = mark.globalMatch(line, rowHead.size());
            while (it.hasNext()) {
                const auto m = it.next();
                // The head nearest above the mark's middle.
                const int middle = int(m.capturedStart() + m.capturedLength() / 2);
                const QRegularExpression head(QStringLiteral("UW \\d\\d"));
                auto h = head.globalMatch(heads);
                QString nearest;
                int distance = 1 << 20;
                while (h.hasNext()) {
                    const auto hm = h.next();
                    const int d =
                        std::abs(int(hm.capturedStart() + hm.capturedLength() / 2) - middle);
                    if (d < distance) {
                        distance = d;
                        nearest = hm.captured();
                    }
                }
                devices << m.captured() + QLatin1Char(' ') + nearest;
            }
            return devices;
        }
    }
    return {QStringLiteral("no row ") + rowHead};
}

// Every address in the system, ten to a zone ("STREFA n"), named "CZUJKA n"; all 20
// devices in the system, device n following zones n and n + 20 and address 10 n, which
// lies in zone n + 1 (the next device's): the matrix has 40 zone rows and 20 address rows,
// and an address row marks its own device and, through its zone, the next one.
void MakeFullSite(Project& p) {
    {
        EditHooksGuard quiet(p);
        for (int a = 0; a < Tabela::kRows; ++a) {
            EditRow(p.Tabela, a, [&](TableStore& t) {
                t.SetInteger(Tabela::nr_str, 1 + a / 10);
                t.SetInteger(Tabela::w_systemie, 1);
                t.SetText(Tabela::nazwa_adr, "CZUJKA " + QByteArray::number(a));
            });
        }
        for (int z = 1; z <= Strefy::kRows; ++z) {
            EditRow(p.Strefy, z, [&](TableStore& t) {
                t.SetText(Strefy::nazwa_strefy, "STREFA " + QByteArray::number(z));
            });
        }
        for (int n = 1; n <= MUW::kRows; ++n) {
            EditRow(p.MUW, n, [&](TableStore& t) {
                t.SetText(MUW::nazwa_uw, "WYJSCIE " + QByteArray::number(n));
                t.SetInteger(MUW::w_systemie, 1);
                t.SetInteger(MUW::zalaczanie, 3);
                t.SetInteger(MUW::el_zal_1, ZoneElementCode(n));
                t.SetInteger(MUW::el_zal_2, ZoneElementCode(n + 20));
                t.SetInteger(MUW::el_zal_3, AddressElementCode(10 * n));
            });
        }
    }
    PropagateZoneInfo(p);
}

} // namespace

class TestChangeRecord : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // The baseline saved as "przed.prc", the changed project as "po.prc".
    QString SaveSite(const QString& name, bool changed, int more = 0) {
        Project p;
        MakeSite(p, more);
        if (changed) {
            Change(p);
        }
        p.ProjectFileName = dir_.filePath(name);
        return SaveProject(p).ok ? p.ProjectFileName : QString();
    }

  private slots:
    void initTestCase() {
        QVERIFY2(HasPdfTools(),
                 "pdftotext and pdfinfo (poppler-utils, scripts/setup.sh) are needed");
    }

    // Every page headed and numbered; the change's values before and after; the affected
    // items first, each with a box to tick, then the sample with its seed; the logbook's
    // entry with both fingerprints.
    void recordOfAChange() {
        const QString before = SaveSite(QStringLiteral("przed.prc"), false);
        QVERIFY(!before.isEmpty());
        QString problem;
        const std::optional<Baseline> baseline = LoadBaseline(ParseProjectSource(before), &problem);
        QVERIFY2(baseline, qPrintable(problem));
        Project p;
        MakeSite(p);
        Change(p);
        const ChangeImpact impact = ImpactOfChange(*baseline->project, p, 4242);
        const QString pdf = dir_.filePath(QStringLiteral("zmiany.pdf"));
        const PdfResult written = WriteChangeRecordPdf(
            p, *baseline, impact, SampleOptions(QStringLiteral("/obiekty/po.prc")), pdf);
        QVERIFY2(written.ok, qPrintable(written.error));
        QCOMPARE(PdfPages(pdf), written.pages);
        const QString text = PdfText(pdf);
        const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), written.pages);
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY(pages[i].contains(QStringLiteral("Biurowiec Wola, Łódź")));
            QVERIFY(pages[i].contains(QStringLiteral("po.prc")));
            QVERIFY(
                pages[i].contains(QStringLiteral("Strona %1 z %2").arg(i + 1).arg(pages.size())));
        }
        // Sentences as read, whatever the lines they were broken into.
        const QString flat = text.simplified();
        QVERIFY(text.contains(QStringLiteral("Protokół zmian w konfiguracji centrali KVN80")));
        // Before and after, each with its date and fingerprint.
        QVERIFY2(!LineMatching(
                      text,
                      QStringLiteral(
                          "Przed zmianą +\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d +%1 +.*przed\\.prc")
                          .arg(baseline->fingerprint))
                      .isEmpty(),
                 qPrintable(text));
        QVERIFY(!LineMatching(
                     text, QStringLiteral("Po zmianie +13\\.12\\.2026 15:58 +%1 +/obiekty/po\\.prc")
                               .arg(ConfigurationFingerprint(p)))
                     .isEmpty());
        QVERIFY(baseline->fingerprint != ConfigurationFingerprint(p));
        // The two changes, value before and after.
        QVERIFY(text.contains(QStringLiteral("Zmiany (2)")));
        QVERIFY(!LineMatching(text, QStringLiteral("Strefy +3 .*PARTER +PARTER A")).isEmpty());
        QVERIFY(!LineMatching(text, QStringLiteral("Urządzenia wykonawcze +02 +T_D +00:00 +01:30"))
                     .isEmpty());
        // The re-test list: its columns, a box on every item's line, the affected items
        // (the zone's addresses, the zone, the devices it and the general alarm drive, the
        // device changed) before the sample.
        QVERIFY(!LineMatching(text, QStringLiteral("Lp\\. +Element +Powód +Sprawdzono +Uwagi"))
                     .isEmpty());
        QStringList listed;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const auto m = QRegularExpression(QStringLiteral("^ *(\\d+) +(.+?)  +.*☐")).match(line);
            if (m.hasMatch()) {
                listed << m.captured(1) + QLatin1Char(' ') + m.captured(2);
            }
        }
        const QStringList affected{"1 adres 010 CZUJKA 10", "2 adres 011 CZUJKA 11",
                                   "3 strefa 03 PARTER A",  "4 UW 01 SYRENA",
                                   "5 UW 02 KLAPA",         "6 UW 04 ALARM OG"};
        QCOMPARE(listed.mid(0, affected.size()), affected);
        // 51 addresses nothing affects: 6 drawn, numbered on after the affected ones.
        QCOMPARE(impact.unaffected, 51);
        QCOMPARE(listed.size(), affected.size() + 6);
        for (int i = 0; i < 6; ++i) {
            QVERIFY2(listed[affected.size() + i].startsWith(
                         QStringLiteral("%1 adres %2")
                             .arg(affected.size() + i + 1)
                             .arg(impact.sample[size_t(i)].number, 3, 10, QLatin1Char('0'))),
                     qPrintable(listed.join(QLatin1Char('\n'))));
        }
        QVERIFY(flat.contains(QStringLiteral("Wylosowano 6 z 51 adresów")));
        QVERIFY(flat.contains(QStringLiteral("Ziarno losowania: 4242")));
        QVERIFY(!LineMatching(text, QStringLiteral("strefa 3: zmieniona nazwa")).isEmpty());
        QVERIFY(!LineMatching(text, QStringLiteral("UW 02: zmienione opóźnienie T_D")).isEmpty());
        // Lines to sign and the logbook's entry.
        QVERIFY(flat.contains(QStringLiteral("Zmiany wprowadził i sprawdzenia wykonał")));
        QVERIFY(text.contains(QStringLiteral("Wpis do książki eksploatacji")));
        QVERIFY(flat.contains(QStringLiteral("Zmienione elementy: strefa 3, UW 02")));
        QVERIFY(flat.contains(QStringLiteral("Suma konfiguracji przed zmianą: %1, po zmianie: %2")
                                  .arg(baseline->fingerprint, ConfigurationFingerprint(p))));
        QVERIFY(flat.contains(QStringLiteral("2 zmiany w 2 pozycjach; ponownie sprawdzono 6 "
                                             "elementów i próbkę 6 adresów (ziarno 4242)")));
        // The matrix of the project after the change.
        QCOMPARE(MarkedDevices(text, QStringLiteral("STR: 03 PARTER A")),
                 QStringList{QStringLiteral("X UW 01")});
        QCOMPARE(MarkedDevices(text, QStringLiteral("ADR: 020 CZUJKA 20")),
                 QStringList{QStringLiteral("X UW 02")});
        QVERIFY(!LineMatching(text, QStringLiteral("^T_D +00:00 +01:30 +00:00")).isEmpty());
        // No walk-test sheet unless asked for.
        QVERIFY(!text.contains(QStringLiteral("Arkusz próby obchodowej")));
    }

    // A site typed with a line break is printed on one line, in the header of every page
    // and in the record's own table, as the report prints it.
    void siteOnOneLine() {
        Project before;
        MakeSite(before);
        Baseline baseline;
        baseline.description = QStringLiteral("przed.prc");
        Project p;
        MakeSite(p);
        Change(p);
        const ChangeImpact impact = ImpactOfChange(before, p, 1);
        ChangeRecordOptions options = SampleOptions(QStringLiteral("/obiekty/po.prc"));
        options.report.site = QStringLiteral("Budynek A\nPiętro 2\r\n");
        const QString pdf = dir_.filePath(QStringLiteral("jedna-linia.pdf"));
        const PdfResult written = WriteChangeRecordPdf(p, baseline, impact, options, pdf);
        QVERIFY2(written.ok, qPrintable(written.error));
        const QStringList pages = PdfText(pdf).split(QChar('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), written.pages);
        for (const QString& page : pages) {
            QVERIFY2(
                !LineMatching(
                     page, QStringLiteral("^Budynek A Piętro 2 +\\| +po\\.prc +\\| "
                                          "+protokół zmian +\\| +suma [0-9A-F]{4}-[0-9A-F]{4} +\\| "
                                          "+wydrukowano"))
                     .isEmpty(),
                qPrintable(page));
        }
        QVERIFY(!LineMatching(pages.first(), QStringLiteral("^Budynek A Piętro 2 +Jan Żółkiewski"))
                     .isEmpty());
    }

    // "report --changes-since": the baseline as a file, a journal entry or the hand-over
    // mark; the record written with the seed given, or a seed of its own that it prints.
    void commandLineWritesTheRecord_data() {
        QTest::addColumn<QString>("since"); // a file in the test's folder
        QTest::addColumn<QStringList>("more");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected"); // in the record, else in the error output
        QTest::newRow("file") << "przed.prc" << QStringList{"--seed", "77"} << 0
                              << "Ziarno losowania: 77";
        QTest::newRow("journal entry")
            << "po.prc@1" << QStringList{"--seed", "77"} << 0 << "po.prc, wpis 1 dziennika (Zapis)";
        QTest::newRow("hand-over mark") << "po.prc@odbior" << QStringList{"--walk-test"} << 0
                                        << "po.prc, stan odbioru z dziennika (wpis 1)";
        QTest::newRow("no such file")
            << "brak.prc" << QStringList{} << 74 << "brak.prc: Brak pliku lub katalogu";
        QTest::newRow("no such entry") << "po.prc@5" << QStringList{} << 74 << "brak wpisu nr 5";
        QTest::newRow("no project file")
            << "uszkodzony.prc" << QStringList{} << 4 << "uszkodzony.prc";
        QTest::newRow("seed not a number")
            << "przed.prc" << QStringList{"--seed", "x"} << 64 << "--seed wymaga liczby";
    }
    void commandLineWritesTheRecord() {
        QFETCH(QString, since);
        QFETCH(QStringList, more);
        QFETCH(int, status);
        QFETCH(QString, expected);
        QVERIFY(!SaveSite(QStringLiteral("przed.prc"), false).isEmpty());
        const QString after = SaveSite(QStringLiteral("po.prc"), true);
        QVERIFY(!after.isEmpty());
        // The journal of po.prc: the state before saved, then marked as handed over.
        QFile::remove(Journal::PathFor(after));
        Journal journal;
        QVERIFY(!journal.Attach(Journal::PathFor(after)));
        QVERIFY(!journal.Add(JournalEntry{}, ReadFile(dir_.filePath(QStringLiteral("przed.prc")))));
        JournalEntry mark;
        mark.event = JournalEvent::HandOver;
        mark.marks = 1;
        QVERIFY(!journal.Add(mark));
        WriteFile(dir_.filePath(QStringLiteral("uszkodzony.prc")), "#ver:1.7\r\n");

        const QString pdf = dir_.filePath(QStringLiteral("cli-zmiany.pdf"));
        QFile::remove(pdf);
        const CliRun run =
            Cli(QStringList{QStringLiteral("report"), after, QStringLiteral("--pdf"), pdf,
                            QStringLiteral("--changes-since"), dir_.filePath(since)} +
                more);
        QVERIFY2(run.status == status, qPrintable(run.err));
        if (status != 0) {
            QVERIFY2(run.err.contains(expected), qPrintable(run.err));
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        const QString flat = PdfText(pdf).simplified();
        QVERIFY2(flat.contains(expected), qPrintable(flat));
        QVERIFY(flat.contains(QStringLiteral("Zmiany (2)")));
        QVERIFY(flat.contains(QStringLiteral("Macierz sterowań")));
        QCOMPARE(flat.contains(QStringLiteral("Arkusz próby obchodowej")),
                 more.contains(QStringLiteral("--walk-test")));
        // The seed is told; given again, it draws the same sample.
        const auto told = QRegularExpression(QStringLiteral("ziarno (\\d+)")).match(run.err);
        QVERIFY2(told.hasMatch(), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("zmiany: 2, do sprawdzenia: 6, próbka: 6 z 51")));
        QVERIFY(flat.contains(QStringLiteral("Ziarno losowania: ") + told.captured(1)));
        const QString again = dir_.filePath(QStringLiteral("cli-again.pdf"));
        QCOMPARE(Cli({QStringLiteral("report"), after, QStringLiteral("--pdf"), again,
                      QStringLiteral("--changes-since"), dir_.filePath(QStringLiteral("przed.prc")),
                      QStringLiteral("--seed"), told.captured(1)})
                     .status,
                 0);
        const auto sampleOf = [](const QString& text) {
            return text.mid(text.indexOf(QStringLiteral("Próbka adresów")),
                            text.indexOf(QStringLiteral("Zmiany wprowadził")) -
                                text.indexOf(QStringLiteral("Próbka adresów")));
        };
        QCOMPARE(sampleOf(PdfText(again).simplified()), sampleOf(flat));
    }

    // Both documents of a full site through the command line, with the walk-test sheet: the
    // matrix's marks where the project puts them, its columns in groups whose tables carry
    // their heads onto every page and every row in each group; the sheet lists every address
    // once under its zone with a box to tick; every page headed and numbered.
    void fullSiteDocuments_data() {
        QTest::addColumn<bool>("record");
        QTest::newRow("commissioning report") << false;
        QTest::newRow("modification record") << true;
    }
    void fullSiteDocuments() {
        QFETCH(bool, record);
        Project p;
        MakeFullSite(p);
        p.ProjectFileName = dir_.filePath(QStringLiteral("pelny.prc"));
        QVERIFY(SaveProject(p).ok);
        SetText(p.Strefy, 2, Strefy::nazwa_strefy, "STREFA II");
        p.ProjectFileName = dir_.filePath(QStringLiteral("pelny-po.prc"));
        QVERIFY(SaveProject(p).ok);
        const QString pdf = dir_.filePath(QStringLiteral("pelny.pdf"));
        QStringList args{QStringLiteral("report"), p.ProjectFileName, QStringLiteral("--pdf"), pdf,
                         QStringLiteral("--walk-test")};
        if (record) {
            args << QStringLiteral("--changes-since") << dir_.filePath(QStringLiteral("pelny.prc"))
                 << QStringLiteral("--seed") << QStringLiteral("5");
        }
        const CliRun run = Cli(args);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const int pages = PdfPages(pdf);
        QVERIFY2(run.err.startsWith(QStringLiteral("%1: %2 str").arg(pdf).arg(pages)),
                 qPrintable(run.err));
        const QString text = PdfText(pdf);
        const QStringList pageTexts = text.split(QChar('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pageTexts.size(), pages);
        for (int i = 0; i < pages; ++i) {
            QVERIFY(pageTexts[i].contains(QStringLiteral("Strona %1 z %2").arg(i + 1).arg(pages)));
        }
        if (record) {
            QVERIFY(text.contains(QStringLiteral("Protokół zmian w konfiguracji centrali KVN80")));
            QVERIFY(
                !LineMatching(text, QStringLiteral("Strefy +2 .*STREFA 2 +STREFA II")).isEmpty());
        } else {
            QVERIFY(text.contains(QStringLiteral("Protokół konfiguracji centrali KVN80")));
        }

        // The matrix: its own pages, every one opening with the heads of its group.
        const int matrixStart = text.indexOf(QStringLiteral("Macierz sterowań"));
        const int sheetStart = text.indexOf(QStringLiteral("Arkusz próby obchodowej"));
        QVERIFY(matrixStart >= 0 && sheetStart > matrixStart);
        const QString matrix = text.mid(matrixStart, sheetStart - matrixStart);
        QCOMPARE(MarkedDevices(matrix, QStringLiteral("ADR: 010 CZUJKA 10")),
                 (QStringList{QStringLiteral("X UW 01"), QStringLiteral("(X) UW 02")}));
        QCOMPARE(MarkedDevices(matrix, QStringLiteral("STR: 22 STREFA 22")),
                 QStringList{QStringLiteral("X UW 02")});
        QCOMPARE(MarkedDevices(matrix, QStringLiteral("STR: 02 STREFA II")),
                 QStringList{QStringLiteral("X UW 02")});
        const QStringList matrixPages = matrix.split(QChar('\f'), Qt::SkipEmptyParts);
        for (const QString& page : matrixPages) {
            if (page.contains(QRegularExpression(QStringLiteral("\\n(STR|ADR): ")))) {
                QVERIFY2(page.contains(QStringLiteral("Strefa lub adres")), qPrintable(page));
            }
        }
        // How many lines a row's head begins: one per group of devices.
        const auto rowLines = [&](const QString& head) {
            int found = 0;
            for (const QString& line : matrix.split(QLatin1Char('\n'))) {
                const QString t = line.trimmed();
                found += t == head || t.startsWith(head + QLatin1Char(' ')) ? 1 : 0;
            }
            return found;
        };
        const int groups = rowLines(QStringLiteral("STR: 01 STREFA 1"));
        QVERIFY2(groups >= 2, "20 devices do not fit beside the row heads in one table");
        // Every row in every group; every device's head, its name whole.
        QCOMPARE(rowLines(QStringLiteral("STR: 40 STREFA 40")), groups);
        QCOMPARE(rowLines(QStringLiteral("ADR: 200 CZUJKA 200")), groups);
        for (int n = 1; n <= MUW::kRows; ++n) {
            QVERIFY2(matrix.contains(QStringLiteral("UW %1").arg(UwLabel(n))),
                     qPrintable(UwLabel(n)));
            QVERIFY2(matrix.contains(QStringLiteral("WYJSCIE %1").arg(n)), qPrintable(UwLabel(n)));
        }

        // The walk-test sheet: all 500 addresses once, each with its box, zone by zone.
        const QString sheet = text.mid(sheetStart);
        QSet<int> listed;
        int previous = -1;
        for (const QString& line : sheet.split(QLatin1Char('\n'))) {
            const auto m =
                QRegularExpression(QStringLiteral("^ *(\\d+) +CZUJKA (\\d+) .*☐")).match(line);
            if (m.hasMatch()) {
                const int a = m.captured(1).toInt();
                QCOMPARE(m.captured(2).toInt(), a);
                QVERIFY2(a > previous, qPrintable(line));
                previous = a;
                listed.insert(a);
            }
        }
        QCOMPARE(listed.size(), Tabela::kRows);
        QVERIFY(sheet.contains(QStringLiteral("Strefa 50: STREFA 50")));
        // 500 rows and 50 zone titles at 30 to 70 lines a page: neither a page per zone nor
        // text shrunk to nothing.
        const int sheetPages = int(sheet.count(QChar('\f')));
        QVERIFY2(sheetPages >= 8 && sheetPages <= 19, qPrintable(QString::number(sheetPages)));
    }

    // Calls that must not run: nothing is written, the baseline's file least of all.
    void commandLineRefusals_data() {
        QTest::addColumn<QStringList>("args"); // after "report po.prc"; przed.prc is a file
        QTest::addColumn<QString>("expected");
        QTest::newRow("the PDF over the baseline")
            << QStringList{"--pdf", "przed.prc", "--changes-since", "przed.prc"}
            << "to ten sam plik co --changes-since";
        QTest::newRow("the PDF over the journal's project")
            << QStringList{"--pdf", "przed.prc", "--changes-since", "przed.prc@odbior"}
            << "to ten sam plik co --changes-since";
        QTest::newRow("a comparison with the panel in a record")
            << QStringList{"--pdf",     "x.pdf",           "--changes-since",
                           "przed.prc", "--compared-with", "przed.prc"}
            << "--compared-with tylko bez --changes-since";
        QTest::newRow("a baseline given twice")
            << QStringList{"--pdf",     "x.pdf",           "--changes-since",
                           "przed.prc", "--changes-since", "po.prc"}
            << "--changes-since podano drugi raz";
    }
    void commandLineRefusals() {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        const QString before = SaveSite(QStringLiteral("przed.prc"), false);
        const QString after = SaveSite(QStringLiteral("po.prc"), true);
        const QByteArray bytes = ReadFile(before);
        QFile::remove(dir_.filePath(QStringLiteral("x.pdf")));
        QStringList full{QStringLiteral("report"), after};
        for (const QString& a : args) {
            full << (a.endsWith(QLatin1String(".prc")) || a.endsWith(QLatin1String(".pdf")) ||
                             a.contains(QLatin1Char('@'))
                         ? dir_.filePath(a)
                         : a);
        }
        const CliRun run = Cli(full);
        QCOMPARE(run.status, 64);
        QVERIFY2(run.err.contains(expected), qPrintable(run.err));
        QCOMPARE(ReadFile(before), bytes);
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("x.pdf"))));
    }

    void commandLineRefusesASeedWithoutABaseline() {
        const QString after = SaveSite(QStringLiteral("po.prc"), true);
        const CliRun run = Cli({QStringLiteral("report"), after, QStringLiteral("--pdf"),
                                dir_.filePath(QStringLiteral("x.pdf")), QStringLiteral("--seed"),
                                QStringLiteral("5")});
        QCOMPARE(run.status, 64);
        QVERIFY(run.err.contains(QStringLiteral("--seed tylko z --changes-since")));
    }
};

QTEST_MAIN(TestChangeRecord)
#include "test_changerecord.moc"
