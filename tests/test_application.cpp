#include "application.h"
#include "linktrace.h"
#include "modaltesting.h"
#include "settingsbar.h"
#include "shelltesting.h"
#include "simprocess.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

// An exception that escapes an event handler is shown in an error box, and the program
// goes on: later events are still delivered.
class TestApplication : public QObject {
    Q_OBJECT

  private slots:
    // A dialog a test answered but left open, or one it waited for in vain, fails it.
    void cleanup() { ModalTesting::Finish(); }

    void exceptionShownAndLoopGoesOn_data() {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("message");
        QTest::newRow("std::exception") << true << "Plik jest uszkodzony: wiersz 12";
        QTest::newRow("anything else") << false << "Nieznany błąd.";
    }
    void exceptionShownAndLoopGoesOn() {
        QFETCH(bool, standard);
        QFETCH(QString, message);
        QStringList boxes;
        ModalTesting::Watch driver([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                return false;
            }
            boxes << box->windowTitle() + QLatin1Char('|') + box->text() +
                         (box->icon() == QMessageBox::Critical ? "|error" : "|?");
            return ModalTesting::ClickLater(
                box, box->buttons().value(0)->text().remove(QLatin1Char('&')));
        });
        QTimer::singleShot(0, this, [standard, message] {
            if (standard) {
                throw std::runtime_error(message.toStdString());
            }
            throw 42;
        });
        bool later = false;
        QTimer::singleShot(50, this, [&] { later = true; });
        QTRY_VERIFY(later);
        QTRY_COMPARE(boxes,
                     QStringList{QStringLiteral("KVN80|") + message + QStringLiteral("|error")});
    }

    // The command line: "--trace FILE" sends the link's trace of a transfer made in the
    // main window to FILE; a project file is handed on, as a full name, for the start-up;
    // anything else ends the program with its usage.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");      // -1: the program goes on
        QTest::addColumn<QString>("project"); // the file handed on, relative to the current
                                              // folder; "-": none
        QTest::newRow("nothing") << QStringList{} << -1 << "-";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "-";
        QTest::newRow("unknown") << QStringList{"--port", "COM2"} << 64 << "-";
        QTest::newRow("trace without file") << QStringList{"--trace"} << 64 << "-";
        QTest::newRow("trace to an unwritable place")
            << QStringList{"--trace", "/nonexistent-dir/trace.txt"} << 74 << "-";
        QTest::newRow("project file")
            << QStringList{"obiekty/hala.prc"} << -1 << "obiekty/hala.prc";
        QTest::newRow("absolute project file")
            << QStringList{"/srv/projekty/hala.prc"} << -1 << "/srv/projekty/hala.prc";
        QTest::newRow("project file that does not exist (the start-up reports it)")
            << QStringList{"/nonexistent-dir/hala.prc"} << -1 << "/nonexistent-dir/hala.prc";
        QTest::newRow("name beginning with a dash")
            << QStringList{"--", "-hala.prc"} << -1 << "-hala.prc";
        QTest::newRow("two project files") << QStringList{"a.prc", "b.prc"} << 64 << "-";
        QTest::newRow("empty name") << QStringList{""} << 64 << "-";
        QTest::newRow("help with a file") << QStringList{"--help", "a.prc"} << 64 << "-";
        QTest::newRow("file, then an unknown option")
            << QStringList{"a.prc", "--port"} << 64 << "-";
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, project);
        QString handedOn = QStringLiteral("untouched");
        QCOMPARE(HandleArguments(args, &handedOn).value_or(-1), status);
        if (status != -1) {
            return;
        }
        QCOMPARE(handedOn, project == QLatin1String("-")
                               ? QString()
                               : QDir::current().absoluteFilePath(project));
    }

    // The file and the trace together: both taken, the trace only once the whole command
    // line is right.
    void traceAndProjectFile() {
        QTemporaryDir dir;
        const QString trace = dir.filePath(QStringLiteral("trace.txt"));
        QString handedOn;
        QCOMPARE(HandleArguments({"--trace", trace, "a.prc", "b.prc"}, &handedOn).value_or(-1), 64);
        QVERIFY(!QFile::exists(trace));
        QVERIFY(!HandleArguments({"--trace", trace, "a.prc"}, &handedOn));
        EnableLinkTrace(static_cast<QIODevice*>(nullptr));
        QVERIFY(QFile::exists(trace));
        QCOMPARE(handedOn, QDir::current().absoluteFilePath(QStringLiteral("a.prc")));
    }

    // The program itself: its help names the project file and what happens to it; wrong
    // usage ends with the usage on standard error.
    void programHelp() {
        QProcess help;
        help.start(QStringLiteral(KVN80_PROGRAM), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(30000));
        QCOMPARE(help.exitCode(), 0);
        const QString text = QString::fromUtf8(help.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("[PROJEKT.prc]")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("zamiast okna wyboru projektu")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("zgłasza błąd i pokazuje okno wyboru")),
                 qPrintable(text));

        QProcess wrong;
        wrong.start(QStringLiteral(KVN80_PROGRAM),
                    {QStringLiteral("a.prc"), QStringLiteral("b.prc")});
        QVERIFY(wrong.waitForFinished(30000));
        QCOMPARE(wrong.exitCode(), 64);
        QVERIFY(wrong.readAllStandardOutput().isEmpty());
        const QString error = QString::fromUtf8(wrong.readAllStandardError());
        QVERIFY2(error.contains(QStringLiteral("Użycie: kvn80 [--trace PLIK] [PROJEKT.prc]")),
                 qPrintable(error));
    }

    // The trace goes to a regular file or a new one only: a fifo would block the start
    // before any window appears. Anything else is refused and the program starts without
    // a trace.
    void traceToSomethingThatIsNoFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("device") << QStringLiteral("device");
    }
    void traceToSomethingThatIsNoFile() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("trace"));
        if (kind == QLatin1String("device")) {
            path = QStringLiteral("/dev/null");
        } else {
            QVERIFY(MakeSpecialFile(kind, path));
        }
        QCOMPARE(HandleArguments({QStringLiteral("--trace"), path}).value_or(-1), -1);
        QVERIFY(!lcLink().isInfoEnabled());
        // The core refuses it too, whoever asks.
        QVERIFY(EnableLinkTrace(path));
        QVERIFY(!lcLink().isInfoEnabled());
    }

    void traceOfATransfer() {
        QTemporaryDir dir;
        const QString trace = dir.filePath(QStringLiteral("trace.txt"));
        QVERIFY(!HandleArguments({QStringLiteral("--trace"), trace}));
        SimProcess sim({});
        QVERIFY2(sim.Started(), qPrintable(sim.ErrorText()));
        MainWindowRig rig;
        rig.session().options.Port = sim.PortPath();
        rig.session().options.PytajWy = 0;
        rig.project().globals.passwordLevel3 = "9876";
        QTest::mouseClick(rig.window->GlobalSettingsBar()->PasswordsSendButton(), Qt::LeftButton);
        EnableLinkTrace(static_cast<QIODevice*>(nullptr));
        QCOMPARE(rig.session().ErrorKind, 0);
        QFile file(trace);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains(sim.PortPath().toUtf8()), text.constData());
        QCOMPARE(text.count("attempt 1 out"), 3);
        QVERIFY2(text.contains("outcome:"), text.constData());
        // The level passwords never reach the trace.
        QVERIFY(!text.contains("39383736"));
    }
};

int main(int argc, char** argv) {
    Kvn80Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_application.moc"
