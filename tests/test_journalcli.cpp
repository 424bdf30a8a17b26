// The project's journal through kvn80-cli against kvn80-sim: the commands write their
// entries, `log` lists them and checks their chain, `fingerprint`, `show` and `verify`
// give the configuration's fingerprint, and "P.prc@N" names a configuration the
// journal kept.

#include "csv.h"
#include "journal.h"
#include "simprocess.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestJournalCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // The records of log --csv, each its fields.
    static std::vector<QStringList> Records(const QString& csv) {
        const Csv::ReadResult read = Csv::Read(csv.toUtf8());
        std::vector<QStringList> records;
        for (const Csv::Record& r : read.document.records) {
            records.push_back(r.fields);
        }
        return records;
    }

  private slots:
    // new, import, send, verify, report: each leaves its entry, with the outcome it had
    // and the fingerprints of the project and of the panel where it was read.
    void commandsWriteTheirEntries() {
        SimProcess sim({});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        const QString project = Path(QStringLiteral("budynek.prc"));
        CliRun run = Cli({QStringLiteral("new"), project});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const QString csv = Path(QStringLiteral("adresy.csv"));
        QFile sheet(csv);
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("Nr adresu;Nazwa adresu\r\n12;KOTLOWNIA\r\n");
        sheet.close();
        run = Cli({QStringLiteral("import"), project, QStringLiteral("--addresses"), csv});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        run = Cli({QStringLiteral("fingerprint"), project});
        QCOMPARE(run.status, 0);
        const QString sum = run.out.trimmed();
        QVERIFY2(
            QRegularExpression(QStringLiteral("^[0-9A-F]{4}-[0-9A-F]{4}$")).match(sum).hasMatch(),
            qPrintable(sum));
        run = Cli({QStringLiteral("show"), project});
        QVERIFY2(run.out.endsWith(QStringLiteral("\nSuma konfiguracji: %1\n").arg(sum)),
                 qPrintable(run.out.right(100)));
        run = Cli({QStringLiteral("show"), project, QStringLiteral("--csv")});
        QVERIFY2(run.out.endsWith(QStringLiteral("\r\nSuma konfiguracji\r\n%1\r\n").arg(sum)),
                 qPrintable(run.out.right(100)));

        // The one address changed; the rest the simulator holds as a new project has it.
        run = Cli({QStringLiteral("send"), project, QStringLiteral("--port"), sim.PortPath(),
                   QStringLiteral("--what"), QStringLiteral("addresses"), QStringLiteral("--items"),
                   QStringLiteral("12")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // The panel the simulator holds now has the project's fingerprint.
        run = Cli({QStringLiteral("verify"), project, QStringLiteral("--port"), sim.PortPath()});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("\nCentrala: %1\n").arg(sum)),
                 qPrintable(run.out));
        run = Cli({QStringLiteral("report"), project, QStringLiteral("--pdf"),
                   Path(QStringLiteral("raport.pdf")), QStringLiteral("--engineer"),
                   QStringLiteral("Jan Żółw")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // Every page's header carries the fingerprint.
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {Path(QStringLiteral("raport.pdf")), QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        const QString pages = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(pages.count(QStringLiteral("suma %1").arg(sum)) >= 2, qPrintable(pages.left(300)));

        // A send that gets no answer is an entry too, with the error dialog's reason.
        {
            SimProcess silent({QStringLiteral("--fault"), QStringLiteral("silent")});
            QVERIFY2(silent.Started(), qPrintable(silent.ErrorText()));
            run = Cli({QStringLiteral("send"), project, QStringLiteral("--port"), silent.PortPath(),
                       QStringLiteral("--what"), QStringLiteral("limits"),
                       QStringLiteral("--attempts"), QStringLiteral("1")});
            QCOMPARE(run.status, 2);
        }

        run = Cli(
            {QStringLiteral("log"), project, QStringLiteral("--csv"), QStringLiteral("--check")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY(run.out.startsWith(QStringLiteral(
            "Nr;Czas;Zdarzenie;Użytkownik;Port;Wynik;Suma projektu;Suma centrali\r\n")));
        const std::vector<QStringList> records = Records(run.out);
        // number; event; port; result; project's sum; panel's sum
        const QString port = sim.PortPath();
        // new writes no journal: the project begins its history with the import.
        const QStringList expected{
            QStringLiteral("1;Import: Adresy z adresy.csv (zmienione wartości: 1);;wykonano;%1;")
                .arg(sum),
            QStringLiteral("2;Zapis: budynek.prc;;wykonano;%1;").arg(sum),
            QStringLiteral("3;Wysłanie: zaznaczone adresy;%1;wykonano (1 z 1);%2;").arg(port, sum),
            QStringLiteral("4;Porównanie z centralą: verify;%1;zgodna;%2;%2").arg(port, sum),
            QStringLiteral("5;Raport: PDF %1;;wykonano;%2;")
                .arg(Path(QStringLiteral("raport.pdf")), sum),
            QStringLiteral("6;Wysłanie: limity czasu;*;błąd: Wystąpił bład podczas próby połączna "
                           "z centralą.*(0 z 4);%1;")
                .arg(sum),
        };
        QCOMPARE(records.size(), size_t(expected.size() + 1));
        for (int i = 0; i < expected.size(); ++i) {
            const QStringList& fields = records[size_t(i) + 1];
            QCOMPARE(fields.size(), 8);
            QVERIFY(!fields[3].isEmpty()); // the user
            if (i == 4) {
                QVERIFY2(fields[3].endsWith(QStringLiteral("(Jan Żółw)")), qPrintable(fields[3]));
            }
            const QString shown =
                QStringList{fields[0], fields[2], fields[4], fields[5], fields[6], fields[7]}.join(
                    QLatin1Char(';'));
            const QRegularExpression pattern(QRegularExpression::anchoredPattern(
                QRegularExpression::escape(expected[i])
                    .replace(QStringLiteral("\\*"), QStringLiteral(".*"))));
            QVERIFY2(pattern.match(shown).hasMatch(), qPrintable(shown));
        }

        // The configuration an entry kept is a project for diff.
        const QString fresh = Path(QStringLiteral("nowy.prc"));
        QCOMPARE(Cli({QStringLiteral("new"), fresh}).status, 0);
        run = Cli({QStringLiteral("diff"), fresh, project + QStringLiteral("@1")});
        QCOMPARE(run.status, 5);
        QVERIFY2(run.out.contains(QStringLiteral("KOTLOWNIA")), qPrintable(run.out));
        run = Cli({QStringLiteral("diff"), project + QStringLiteral("@3"), project});
        QCOMPARE(run.status, 0);
        run = Cli({QStringLiteral("diff"), project + QStringLiteral("@odbior"), project});
        QCOMPARE(run.status, 74);
        QVERIFY2(run.err.contains(QStringLiteral("nie oznaczono stanu odbioru")),
                 qPrintable(run.err));
    }

    // A row changed with the sqlite3 tool: --check names the entry and exits 4.
    void checkFindsAChangedEntry() {
        const QString project = Path(QStringLiteral("zmieniony.prc"));
        QCOMPARE(Cli({QStringLiteral("new"), project}).status, 0);
        const QString csv = Path(QStringLiteral("strefy.csv"));
        QFile sheet(csv);
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("Nr strefy;Nazwa strefy\r\n3;PARTER\r\n");
        sheet.close();
        QCOMPARE(Cli({QStringLiteral("import"), project, QStringLiteral("--zones"), csv}).status,
                 0);
        // Imported again, unchanged, into another file: the journal goes along.
        QCOMPARE(Cli({QStringLiteral("import"), project, QStringLiteral("--zones"), csv,
                      QStringLiteral("--out"), Path(QStringLiteral("inny.prc"))})
                     .status,
                 0);
        const QString journal = Journal::PathFor(project);
        CliRun run = Cli({QStringLiteral("log"), project, QStringLiteral("--check")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"),
                     {journal, QStringLiteral("UPDATE entry SET user = 'ktoś' WHERE nr = 1")});
        QVERIFY(sqlite.waitForFinished());
        QCOMPARE(sqlite.exitCode(), 0);
        run = Cli({QStringLiteral("log"), project, QStringLiteral("--check")});
        QCOMPARE(run.status, 4);
        QVERIFY2(run.err.contains(QStringLiteral("wpis nr 1 zmieniony poza programem")),
                 qPrintable(run.err));
        // The copy taken along to the other name is whole.
        run = Cli({QStringLiteral("log"), Path(QStringLiteral("inny.prc")), QStringLiteral("--csv"),
                   QStringLiteral("--check")});
        QCOMPARE(run.status, 0);
        const std::vector<QStringList> records = Records(run.out);
        QCOMPARE(records.size(), size_t(6)); // the heading, 3 entries copied, 2 added
        QVERIFY2(records[4][2].startsWith(QStringLiteral("Przeniesienie dziennika: z ")),
                 qPrintable(records[4][2]));
        QCOMPARE(records[5][2], QStringLiteral("Zapis: inny.prc"));
        // A project without a journal.
        run = Cli({QStringLiteral("log"), Path(QStringLiteral("brak.prc"))});
        QCOMPARE(run.status, 74);
    }

    // A journal that cannot be written leaves the command's work done and says why.
    void unwritableJournalLeavesTheWorkDone() {
        SimProcess sim({});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        const QString project = Path(QStringLiteral("uszkodzony.prc"));
        QCOMPARE(Cli({QStringLiteral("new"), project}).status, 0);
        QFile damaged(Journal::PathFor(project));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();
        const CliRun run =
            Cli({QStringLiteral("send"), project, QStringLiteral("--port"), sim.PortPath(),
                 QStringLiteral("--what"), QStringLiteral("limits")});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("uszkodzony.dziennik: plik jest uszkodzony")),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("Wysłano 4 pozycje")), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestJournalCli)
#include "test_journalcli.moc"
