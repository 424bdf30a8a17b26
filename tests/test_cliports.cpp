// kvn80-cli ports against kvn80-sim on one pseudo-terminal and silence on another, and the
// tool's standard error, which holds its own lines only, also where the session gives no
// runtime folder (root, cron, CI).

#include "pseudoterminal.h"
#include "simprocess.h"
#include "testfiles.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the tool without XDG_RUNTIME_DIR, as cron and CI run it.
CliRun CliWithoutRuntimeFolder(const QStringList& args) {
    return Cli(args, 120000, [](QProcess& process) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        process.setProcessEnvironment(environment);
    });
}

} // namespace

class TestCliPorts : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

  private slots:
    // The machine's ports, one a line in four columns: the port to give as --port, the
    // device, what it is, its state; COM1 to COM8 always among them.
    void listsTheMachinesPorts() {
        const CliRun run = CliWithoutRuntimeFolder({"ports"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QString());
        QStringList com;
        for (const QString& line : run.out.split('\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split('\t');
            QCOMPARE(fields.size(), qsizetype(4));
            if (fields[0].startsWith("COM")) {
                com << fields[0] + " " + fields[1];
            }
        }
        QCOMPARE(com, (QStringList{"COM1 /dev/ttyS0", "COM2 /dev/ttyS1", "COM3 /dev/ttyS2",
                                   "COM4 /dev/ttyS3", "COM5 /dev/ttyS4", "COM6 /dev/ttyS5",
                                   "COM7 /dev/ttyS6", "COM8 /dev/ttyS7"}));
    }

    // Given ports stand for the list: each is asked, and its line says how it answered;
    // the status says whether the panel was found anywhere.
    void probeFindsThePanel() {
        SimProcess sim({});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        PseudoTerminal silence;
        const QString missing = dir_.filePath("no-such-port");
        CliRun run =
            CliWithoutRuntimeFolder({"ports", "--probe", silence.Path(), sim.PortPath(), missing});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QString());
        QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), qsizetype(3));
        QCOMPARE(lines[0],
                 silence.Path() + "\t" + silence.Path() + "\t\twolny\tbrak odpowiedzi w ciągu 1 s");
        QVERIFY2(lines[1].startsWith(sim.PortPath() + "\t" + sim.PortPath() +
                                     "\t\twolny\todpowiada centrala (data i czas centrali "),
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], missing + "\t" + missing +
                               "\t\tbrak urządzenia\tnie sprawdzono: "
                               "brak urządzenia");

        // Nowhere: the listing still succeeded (status 0); the tool's own line on standard
        // error says the panel was not found.
        run = CliWithoutRuntimeFolder({"ports", "--probe", silence.Path()});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out.count('\n'), 1);
        QCOMPARE(run.err,
                 QStringLiteral("kvn80-cli: centrala nie odpowiedziała na żadnym porcie\n"));
    }

    // A successful command writes nothing to standard error but its own lines (the report
    // its page count), and no Qt message about the missing runtime folder.
    void standardErrorHoldsTheToolsOwnLinesOnly_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("err");
        QTest::newRow("new") << "new" << QString();
        QTest::newRow("show") << "show" << QString();
        QTest::newRow("diff") << "diff" << QString();
        QTest::newRow("export") << "export" << QString();
        QTest::newRow("report") << "report"
                                << "%1: 2 strony\n";
        QTest::newRow("ports") << "ports" << QString();
    }
    void standardErrorHoldsTheToolsOwnLinesOnly() {
        QFETCH(QString, command);
        QFETCH(QString, err);
        const QString project = dir_.filePath("p.prc");
        QCOMPARE(Cli({"new", project}).status, 0);
        QStringList args{command};
        if (command == "new") {
            args << dir_.filePath("other.prc");
        } else if (command == "show") {
            args << project;
        } else if (command == "diff") {
            args << project << project;
        } else if (command == "export") {
            args << project << "--addresses" << dir_.filePath("a.csv");
        } else if (command == "report") {
            args << project << "--pdf" << dir_.filePath("r.pdf");
            err = err.arg(dir_.filePath("r.pdf"));
        }
        const CliRun run = CliWithoutRuntimeFolder(args);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, err);
    }
};

QTEST_GUILESS_MAIN(TestCliPorts)
#include "test_cliports.moc"
