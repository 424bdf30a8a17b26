#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "testfiles.h"

class TestCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    void newWritesANewProject() {
        const CliRun run = Cli({QStringLiteral("new"), Path(QStringLiteral("n.prc"))});
        QCOMPARE(run.status, 0);
        const QByteArray file = ReadFile(Path(QStringLiteral("n.prc")));
        QVERIFY(file.startsWith("#ver:1.7\r\n00:00:40\r\n"));
        QCOMPARE(file.count("\r\n"), 3543);
    }

    void resaveTurnsAnOlderFileIntoTheCurrentVersion() {
        QVERIFY(Cli({QStringLiteral("new"), Path(QStringLiteral("base.prc"))}).status == 0);
        QList<QByteArray> lines = ReadFile(Path(QStringLiteral("base.prc"))).split('\n');
        lines[0] = "#ver:1.6\r";
        lines.remove(8, 3);
        lines[8 + 6] = "SYRENA_1\r"; // device 1's name in the older layout
        WriteFile(Path(QStringLiteral("old.prc")), lines.join('\n'));
        const CliRun run = Cli({QStringLiteral("resave"), Path(QStringLiteral("old.prc")),
                                Path(QStringLiteral("new.prc"))});
        QCOMPARE(run.status, 0);
        const QList<QByteArray> out = ReadFile(Path(QStringLiteral("new.prc"))).split('\n');
        QCOMPARE(out[0], QByteArray("#ver:1.7\r"));
        QCOMPARE(out[8], QByteArray("0\r"));
        QCOMPARE(out[17], QByteArray("SYRENA_1\r"));
    }

    void showListsDisplayTexts() {
        QVERIFY(Cli({QStringLiteral("new"), Path(QStringLiteral("s.prc"))}).status == 0);
        CliRun run = Cli({QStringLiteral("show"), Path(QStringLiteral("s.prc"))});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.contains(QStringLiteral("Urządzenia wykonawcze")));
        QVERIFY(run.out.contains(QStringLiteral("alarm 2-go stopna")));
        QVERIFY(run.out.contains(QStringLiteral("ADRES NR 499")));
        QVERIFY(run.out.contains(QStringLiteral("Poziom 3        ****\n")));
        QVERIFY(!run.out.contains(QStringLiteral("3333")));
        // Columns line up: every address row is as long as the next.
        const QStringList lines = run.out.split(QChar('\n'));
        const int first =
            int(lines.indexOf(QRegularExpression(QStringLiteral("^BRAK .* 0 .*ADRES NR 000.*"))));
        QVERIFY(first > 0);
        QCOMPARE(lines[first].indexOf(QStringLiteral("ADRES")),
                 lines[first + 1].indexOf(QStringLiteral("ADRES")));

        run = Cli({QStringLiteral("show"), Path(QStringLiteral("s.prc")), QStringLiteral("--csv"),
                   QStringLiteral("--show-passwords")});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.contains(QStringLiteral("Poziom 3,3333\r\n")));
        QVERIFY(run.out.contains(
            QStringLiteral("Nr strefy,Nazwa strefy,Typ strefy,Zdef str,Blok str,Nr adresu,"
                           "Nazwa adresu,Typ adresu,W systemie,Blok adr\r\n")));
        QVERIFY(run.out.contains(
            QStringLiteral("11,URZ WY NR 11,NIE,NO,alarm 2-go stopna,koniec waruknu "
                           "załączenia,00:00,NIE,---,---,---,---,NIE\r\n")));
    }

    void rejectedFileGivesStatus4AndNoOutput() {
        WriteFile(Path(QStringLiteral("bad.prc")), "ver:1.7\r\n00:00:40\r\n");
        const CliRun run = Cli({QStringLiteral("resave"), Path(QStringLiteral("bad.prc")),
                                Path(QStringLiteral("out.prc"))});
        QCOMPARE(run.status, 4);
        QVERIFY(
            run.err.startsWith(QStringLiteral("Wystąpił bład podczas próby załadowania pliku. \n"
                                              "Zostanie stworzony nowy pusty projekt.\n")));
        QVERIFY(!QFile::exists(Path(QStringLiteral("out.prc"))));
    }

    void fileErrorsGiveStatus74() {
        CliRun run = Cli({QStringLiteral("show"), Path(QStringLiteral("nothing.prc"))});
        QCOMPARE(run.status, 74);
        QVERIFY(run.err.contains(Path(QStringLiteral("nothing.prc"))));
        run = Cli({QStringLiteral("new"), Path(QStringLiteral("no/such/folder/x.prc"))});
        QCOMPARE(run.status, 74);
        QVERIFY(run.err.contains(QStringLiteral("no/such/folder/x.prc")));
    }

    void usageErrorsGiveStatus64_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")};
        QTest::newRow("new without file") << QStringList{QStringLiteral("new")};
        QTest::newRow("resave one file")
            << QStringList{QStringLiteral("resave"), QStringLiteral("a.prc")};
        QTest::newRow("show unknown option") << QStringList{
            QStringLiteral("show"), QStringLiteral("a.prc"), QStringLiteral("--xml")};
    }
    void usageErrorsGiveStatus64() {
        QFETCH(QStringList, args);
        const CliRun run = Cli(args);
        QCOMPARE(run.status, 64);
        QVERIFY(run.err.contains(QStringLiteral("Użycie:")));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
