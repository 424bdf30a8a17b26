/*
 * Tests that drive ShellCommands' project commands through their real modal dialogs: new, open,
 * save and save-as, the save-changes question, the start-up chooser, the transfer confirmations
 * and the error dialog. Each test builds a Program, which is a temporary folder with a "projekty"
 * subfolder, a Session, a main window, and ShellCommands bound to them, with ForwardingUi routing
 * the session's error reports back to the commands' error dialog. Answers to dialogs are queued
 * with WhenModal or ExpectNoModal before the command runs. Results are then read from the
 * project's file name, its changed flag, its first time limit TAR and the files on disk.
 */
#include "modaltesting.h"
#include "projectfile.h"
#include "shellcommands.h"
#include "testfiles.h"
#include "tferror.h"
#include "tfodczytzapis.h"
#include "tfprzedwyslaniem.h"
#include "tfzmiany.h"
#include "translations.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace ModalTesting;

namespace {

// Every question dialog must carry this title; Program gives the main window the same title, and
// CheckQuestionLook compares against it.
const QString kCaption = QStringLiteral("KVN80 v 4");
// The file name of a project that has never been saved; a full path whose last part is this word
// still counts as a real file (see the last saveChangesQuestion row).
const QString kUnnamed = QStringLiteral("beznazwy");

// The main window's part in the core's reports: the error dialog of the commands.
class ForwardingUi : public SessionUi {
  public:
    // Program sets this right after construction, before the session can report anything; both
    // overrides dereference it.
    ShellCommands* commands = nullptr;
    // The session's ErrorKind at each error dialog, in order, so openCommand can check that
    // exactly one report of kind 4 was made.
    QList<int> errorKinds;
    void ShowErrorDialog() override {
        // Recorded before the dialog runs, because by the time OpenCommand returns, the session's
        // ErrorKind reads 0 again (openCommand checks both).
        errorKinds << commands->session().ErrorKind;
        commands->ShowErrorDialog();
    }
    bool ConfirmTransfer() override { return commands->ConfirmTransfer(); }
    // No transfer is ever run from these tests.
    void RunTransfer() override {}
};

// One program's worth of state: a session, a main window and its commands, with the
// program's files in a folder of their own.
struct Program {
    // Declared first so it exists before commands is built from its path; members are initialised
    // in declaration order.
    QTemporaryDir dir;
    Session session;
    QWidget main;
    ForwardingUi ui;
    // AppPaths::InFolder keeps the program's own files inside the temporary folder, so tests never
    // touch the user's.
    ShellCommands commands{session, &main, AppPaths::InFolder(dir.path())};

    // The title makes dialogs comparable to kCaption, the two pointers close the loop session → ui
    // → commands, and "projekty" must exist because the save and open dialogs are expected to
    // start there.
    Program() {
        main.setWindowTitle(kCaption);
        ui.commands = &commands;
        session.ui = &ui;
        QDir(dir.path()).mkdir(QStringLiteral("projekty"));
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    Project& project() { return session.project; }
};

// A project file that differs from a new project in its first time limit.
void WriteProjectFile(const QString& path, QTime tar) {
    // Only TAR differs from a new project, so a successful open can be recognised by globals.TAR
    // alone.
    Project other;
    other.globals.TAR = tar;
    other.ProjectFileName = path;
    QVERIFY(SaveProject(other).ok);
}

// What every question dialog of the program looks like.
void CheckQuestionLook(QDialog* dialog, bool closeBox, bool tool) {
    // The dialogs take the main window's caption, not a title of their own.
    QCOMPARE(dialog->windowTitle(), kCaption);
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), closeBox);
    QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
    // Only the window-type bits are compared, so a plain dialog and a Qt::Tool window are told
    // apart regardless of the other hints.
    QCOMPARE((flags & Qt::WindowType_Mask) == Qt::Tool, tool);
    const QPoint screenCentre = dialog->screen()->availableGeometry().center();
    // A tolerance of 2 pixels allows for halving odd sizes, for example a 231-pixel width whose
    // exact centre falls on a half pixel.
    QVERIFY2((dialog->frameGeometry().center() - screenCentre).manhattanLength() <= 2,
             "centred on the screen");
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)) {
            // The widget's class name is the failure text, pointing at which control lacks a name.
            QVERIFY2(!w->accessibleName().isEmpty(), w->metaObject()->className());
        }
        // A label is read out by its own text (a name would stand in its place).
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label's accessible Name must equal its visible text; setting an accessible name on
            // it would replace the text a reader speaks.
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(label);
            QVERIFY(read);
            QCOMPARE(read->text(QAccessible::Name), label->text());
        }
    }
    // Only tried when there is no close box; with one, closing would answer the modal before the
    // test's own click.
    if (!closeBox) {
        // Neither the frame nor Escape answers the question.
        QVERIFY(!dialog->close());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
    }
}

void CheckButton(QWidget* root, const QString& caption, const QColor& colour) {
    // Button looks the caption up exactly, so padded captions such as the chooser's must be passed
    // with their spaces.
    QAbstractButton* button = Button(root, caption);
    QVERIFY2(button, qPrintable(caption));
    QCOMPARE(button->palette().color(QPalette::ButtonText), colour);
    QVERIFY(button->font().bold());
    // The accessible name drops the padding spaces that some captions carry for layout.
    QCOMPARE(button->accessibleName(), caption.trimmed());
}

// Messages show paths with the platform's separators, so expected paths are converted before
// searching for them.
QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

// "Nowy", "Otwórz", "Zapisz", the save-changes question, the start-up chooser, the
// confirmations and the error dialog, driven through their real buttons and file dialogs.
class TestProjectCommands : public QObject {
    Q_OBJECT

  private slots:
    // Installed once for all tests; qtDialogsSpeakPolish and the Polish captions of Qt's own boxes
    // depend on it.
    void initTestCase() { QVERIFY(InstallPolishTranslations(*qApp)); }
    // Runs after each test function to settle the queued modal expectations.
    void cleanup() { Finish(); }

    void saveChangesQuestion_data() {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("named");
        // An empty answer means the test fails if the question dialog appears at all.
        QTest::addColumn<QString>("answer");   // button of the question, empty: none shown
        QTest::addColumn<QString>("fileName"); // typed into the save dialog; "-": cancel
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<QString>("savedTo"); // the file that holds the project afterwards

        // An unchanged project is never asked about and always lets the caller go on.
        QTest::newRow("unchanged: no question") << false << true << ""
                                                << "" << true << "";
        QTest::newRow("NIE ZAPISUJ") << true << true << "NIE ZAPISUJ"
                                     << "" << true << "";
        QTest::newRow("ANULUJ") << true << true << "ANULUJ"
                                << "" << false << "";
        QTest::newRow("ZAPISZ with a file: no dialog") << true << true << "ZAPISZ"
                                                       << "" << true << "named.prc";
        QTest::newRow("ZAPISZ never saved: name chosen") << true << false << "ZAPISZ"
                                                         << "chosen.prc" << true << "chosen.prc";
        QTest::newRow("ZAPISZ never saved: extension added") << true << false << "ZAPISZ"
                                                             << "bare" << true << "bare.prc";
        QTest::newRow("ZAPISZ never saved: dialog cancelled") << true << false << "ZAPISZ"
                                                              << "-" << false << "";
        // The data tag contains kUnnamed, which makes the test give the project the path
        // folder/beznazwy instead of named.prc.
        QTest::newRow("file called beznazwy elsewhere is a name") << true << true << "ZAPISZ"
                                                                  << "" << true << "beznazwy";
    }
    void saveChangesQuestion() {
        QFETCH(bool, changed);
        QFETCH(bool, named);
        QFETCH(QString, answer);
        QFETCH(QString, fileName);
        QFETCH(bool, goOn);
        QFETCH(QString, savedTo);

        Program p;
        // The tag decides the project's own path: a file literally named after kUnnamed, or
        // named.prc.
        const QString ownName = QString(QTest::currentDataTag()).contains(kUnnamed)
                                    ? p.Path(kUnnamed)
                                    : p.Path(QStringLiteral("named.prc"));
        p.project().ProjectFileName = named ? ownName : kUnnamed;
        // Saved files hold this value as "00:05:00" on their second line, which the final check
        // reads back.
        p.project().globals.TAR = QTime(0, 5, 0);
        p.project().SetProjectChanged(changed);

        if (answer.isEmpty()) {
            ExpectNoModal();
        } else {
            // Click finds the question's button by the caption in the data row.
            WhenModal<TFZmiany>([&](TFZmiany* d) { Click(d, answer); });
        }
        // Only rows that expect the save dialog queue a handler for it; "-" cancels it instead of
        // choosing a file.
        if (!fileName.isEmpty()) {
            WhenModal<QFileDialog>([&](QFileDialog* d) {
                QCOMPARE(d->acceptMode(), QFileDialog::AcceptSave);
                // Canonical paths are compared so a temporary folder reached through a symbolic
                // link still matches.
                QCOMPARE(QDir(d->directory()).canonicalPath(),
                         QDir(p.Path(QStringLiteral("projekty"))).canonicalPath());
                if (fileName == QLatin1String("-")) {
                    CancelFile(d);
                } else {
                    ChooseFile(d, p.Path(fileName));
                }
            });
        }
        // AskSaveChanges returns whether the caller may go on with the command that asked.
        QCOMPARE(p.commands.AskSaveChanges(), goOn);
        if (savedTo.isEmpty()) {
            // Nothing saved: the folder holds no files at all, since "projekty" is a folder and
            // not listed with QDir::Files.
            QCOMPARE(QDir(p.dir.path()).entryList(QDir::Files), QStringList());
            QCOMPARE(p.project().ProjectChanged(), changed);
            QCOMPARE(p.project().ProjectFileName, named ? ownName : kUnnamed);
        } else {
            const QString path = p.Path(savedTo);
            QCOMPARE(p.project().ProjectFileName, path);
            QVERIFY(!p.project().ProjectChanged());
            // value(1) yields an empty array on a file shorter than two lines, so a short file
            // fails the comparison without an out-of-range access.
            QCOMPARE(Lines(ReadFile(path)).value(1), QByteArray("00:05:00"));
        }
    }

    // A save that fails is reported with the file and the reason and keeps the work.
    void failedSaveIsReported_data() {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("target");
        // "blocker" is created below as a plain file, so no path beneath it can be written.
        QTest::newRow("own file, folder is a file") << true << "blocker/project.prc";
        QTest::newRow("chosen file, folder is a file") << false << "blocker/project.prc";
        // A folder already stands at the target name.
        QTest::newRow("own file is a folder") << true << "folder.prc";
#ifdef Q_OS_UNIX
        QTest::newRow("own file is a fifo") << true << "fifo.prc";
#endif
    }
    void failedSaveIsReported() {
        QFETCH(bool, named);
        QFETCH(QString, target);
        Program p;
        WriteFile(p.Path(QStringLiteral("blocker")), "a file, not a folder");
        QDir(p.dir.path()).mkdir(QStringLiteral("folder.prc"));
#ifdef Q_OS_UNIX
        // A named pipe with owner-only access; mkfifo returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(p.Path(QStringLiteral("fifo.prc"))).constData(), 0600),
                 0);
#endif
        const QString path = p.Path(target);
        p.project().ProjectFileName = named ? path : kUnnamed;
        p.project().SetProjectChanged(true);

        QStringList messages;
        // The file dialog handler and the message catcher are queued inside the question's
        // handler, so they apply only after the question has appeared and before ZAPISZ is
        // pressed.
        WhenModal<TFZmiany>([&](TFZmiany* d) {
            if (!named) {
                WhenModal<QFileDialog>([&](QFileDialog* f) { ChooseFile(f, path); });
            }
            AnswerMessage(&messages);
            Click(d->Zapisz);
        });
        // A failed save answers "do not go on" and leaves both the changed flag and the file name
        // as they were.
        QVERIFY(!p.commands.AskSaveChanges());
        QVERIFY(p.project().ProjectChanged());
        QCOMPARE(p.project().ProjectFileName, named ? path : kUnnamed);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(Native(path)), qPrintable(messages[0]));
        // The system's reason follows the file's name.
        const QString afterName =
            messages[0].mid(messages[0].indexOf(Native(path)) + Native(path).size());
        QVERIFY2(afterName.trimmed().size() > 5, qPrintable(messages[0]));
    }

    // "Zapisz jako" (the toolbar's "Zapisz"): the dialog, also for a project with a file.
    void saveAsCommandAlwaysAsks() {
        // The project already has a file, yet every SaveAsCommand below still shows the dialog.
        Program p;
        const QString first = p.Path(QStringLiteral("first.prc"));
        const QString second = p.Path(QStringLiteral("second.prc"));
        p.project().ProjectFileName = first;
        p.project().SetProjectChanged(true);

        // Cancelled: nothing changes.
        WhenModal<QFileDialog>([](QFileDialog* d) { CancelFile(d); });
        p.commands.SaveAsCommand();
        QCOMPARE(p.project().ProjectFileName, first);
        QVERIFY(p.project().ProjectChanged());
        // Cancelling writes nothing to disk.
        QVERIFY(!QFile::exists(first));

        // A project with a file still gets the dialog; the chosen name becomes its file.
        WhenModal<QFileDialog>([&](QFileDialog* d) { ChooseFile(d, second); });
        p.commands.SaveAsCommand();
        QCOMPARE(p.project().ProjectFileName, second);
        QVERIFY(!p.project().ProjectChanged());
        QVERIFY(QFile::exists(second));

        // An existing file is replaced only after the dialog's own question.
        p.project().SetProjectChanged(true);
        QString question;
        // The overwrite question appears while the file dialog accepts, so its handler is queued
        // inside the file dialog's handler before ChooseFile.
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                Click(box->button(QMessageBox::Yes));
            });
            ChooseFile(d, second);
        });
        p.commands.SaveAsCommand();
        QVERIFY2(question.contains(QStringLiteral("second.prc")), qPrintable(question));
        QVERIFY(!p.project().ProjectChanged());

        // The same dialog comes back with the last name; a failure keeps the old name.
        p.project().SetProjectChanged(true);
        // A file named "blocker" makes blocker/third.prc impossible to create.
        WriteFile(p.Path(QStringLiteral("blocker")), "x");
        const QString failing = p.Path(QStringLiteral("blocker/third.prc"));
        QStringList messages;
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            // The commands reuse one save dialog object, which still shows the last chosen file.
            QCOMPARE(d, &p.commands.SaveDialog());
            QCOMPARE(d->selectedFiles().value(0), second);
            AnswerMessage(&messages);
            ChooseFile(d, failing);
        });
        p.commands.SaveAsCommand();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains(Native(failing)));
        // After the failure the project keeps the last name that was actually saved to.
        QCOMPARE(p.project().ProjectFileName, second);
        QVERIFY(p.project().ProjectChanged());
    }

    void newCommand() {
        Program p;
        // Unchanged: a new project at once.
        p.project().globals.TAR = QTime(0, 7, 0);
        p.project().ProjectFileName = p.Path(QStringLiteral("old.prc"));
        ExpectNoModal();
        p.commands.NewCommand();
        QCOMPARE(p.project().globals.TAR, QTime(0, 0, 40));
        QCOMPARE(p.project().ProjectFileName, kUnnamed);
        QVERIFY(!p.project().ProjectChanged());
        // Called between the parts, as cleanup does after each test, before the second part queues
        // its own handler.
        Finish();

        // Changed, "ANULUJ": the project stays.
        p.project().globals.TAR = QTime(0, 7, 0);
        p.project().SetProjectChanged(true);
        WhenModal<TFZmiany>([](TFZmiany* d) { Click(d->Anuluj); });
        p.commands.NewCommand();
        // ANULUJ leaves both the project and its changed flag untouched.
        QCOMPARE(p.project().globals.TAR, QTime(0, 7, 0));
        QVERIFY(p.project().ProjectChanged());
    }

    void openCommand() {
        Program p;
        const QString other = p.Path(QStringLiteral("projekty/other.prc"));
        // The file to open sits in "projekty", where the open dialog starts.
        WriteProjectFile(other, QTime(0, 9, 0));
        const QString own = p.Path(QStringLiteral("own.prc"));
        p.project().ProjectFileName = own;
        p.project().globals.TAR = QTime(0, 3, 0);
        p.project().SetProjectChanged(true);

        // "ZAPISZ" saves to the project's own file, then the open dialog is shown.
        WhenModal<TFZmiany>([](TFZmiany* d) { Click(d->Zapisz); });
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            // The save to the project's own file must be done before the open dialog appears.
            QVERIFY2(QFile::exists(own), "saved before the open dialog");
            QCOMPARE(d->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(d->fileMode(), QFileDialog::ExistingFile);
            QCOMPARE(d->nameFilters(),
                     QStringList(QStringLiteral("Plik projektu centrali (*.prc)")));
            QCOMPARE(QDir(d->directory()).canonicalPath(),
                     QDir(p.Path(QStringLiteral("projekty"))).canonicalPath());
            ChooseFile(d, other);
        });
        p.commands.OpenCommand();
        // The own file holds the old project's TAR of 00:03:00, not the opened one's.
        QCOMPARE(Lines(ReadFile(own)).value(1), QByteArray("00:03:00"));
        QCOMPARE(p.project().ProjectFileName, other);
        QCOMPARE(p.project().globals.TAR, QTime(0, 9, 0));
        QVERIFY(!p.project().ProjectChanged());

        // Cancelling the open dialog keeps the project.
        p.project().globals.TAR = QTime(0, 4, 0);
        // TAR was changed in memory just before; a cancelled open must keep that unsaved value.
        WhenModal<QFileDialog>([](QFileDialog* d) { CancelFile(d); });
        p.commands.OpenCommand();
        QCOMPARE(p.project().ProjectFileName, other);
        QCOMPARE(p.project().globals.TAR, QTime(0, 4, 0));

        // A file that is no project: the error dialog of kind 4, then a new project.
        const QString bad = p.Path(QStringLiteral("bad.prc"));
        // A file with no "#ver:" header line is rejected as a project.
        WriteFile(bad, "ver:1.7\r\n");
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            // The error dialog's handler is queued inside the file dialog's, because it appears
            // only after the file is chosen.
            WhenModal<TFError>([&](TFError* e) {
                QCOMPARE(e->Label1->text(), ErrorMessage(4));
                // Below the message: which file, and why.
                QCOMPARE(e->Label2->text(),
                         QStringLiteral("Plik: %1\nPrzyczyna: brak nagłówka \"#ver:...\"")
                             .arg(QDir::toNativeSeparators(bad)));
                QVERIFY(e->Label2->isVisible());
                // The detail label stands entirely below the message label.
                QVERIFY(e->Label2->y() >= e->Label1->geometry().bottom());
                Click(e->Button1);
            });
            ChooseFile(d, bad);
        });
        p.commands.OpenCommand();
        // Exactly one error report, of kind 4, went through ForwardingUi.
        QCOMPARE(p.ui.errorKinds, QList<int>{4});
        // After the failed open the program falls back to a new, unnamed project, and the
        // session's error kind reads 0 again.
        QCOMPARE(p.project().ProjectFileName, kUnnamed);
        QCOMPARE(p.project().globals.TAR, QTime(0, 0, 40));
        QCOMPARE(p.session.ErrorKind, 0);
    }

    void startupChooser_data() {
        // The rows use "new", "open", "cancel" and "close".
        QTest::addColumn<QString>("path"); // "new", "open", "open then ANULUJ", "close"
        QTest::addColumn<bool>("goOn");
        // 0: the project is left alone, 1: a new project, 2: the chosen file was opened.
        QTest::addColumn<int>("projectAction");
        QTest::newRow("new project") << "new" << true << 1;
        QTest::newRow("existing file") << "open" << true << 2;
        QTest::newRow("file dialog cancelled, then ANULUJ") << "cancel" << false << 0;
        QTest::newRow("close box") << "close" << false << 0;
    }
    void startupChooser() {
        QFETCH(QString, path);
        QFETCH(bool, goOn);
        QFETCH(int, projectAction);
        Program p;
        const QString file = p.Path(QStringLiteral("projekty/start.prc"));
        WriteProjectFile(file, QTime(0, 12, 0));
        // TAR of 00:01:00 marks the project as untouched when the chooser ends the program.
        p.project().globals.TAR = QTime(0, 1, 0);

        WhenModal<TFOdczytZapis>([&](TFOdczytZapis* d) {
            // At start-up there is nothing to save, so the chooser's save button is disabled.
            QVERIFY(!d->Zapisz->isEnabled());
            if (path == QLatin1String("new")) {
                // The caption is matched with its trailing spaces, exactly as the button shows it.
                Click(d, QStringLiteral("Utwórz nowy projekt      "));
            } else if (path == QLatin1String("close")) {
                d->close();
            } else {
                WhenModal<QFileDialog>([&](QFileDialog* f) {
                    // The chooser uses a file dialog of its own, not the commands' shared open
                    // dialog.
                    QVERIFY(f != &p.commands.OpenDialog());
                    if (path == QLatin1String("open")) {
                        ChooseFile(f, file);
                    } else {
                        CancelFile(f);
                    }
                });
                Click(d, QStringLiteral("Otwórz istniejący projekt"));
                if (path == QLatin1String("cancel")) {
                    // A cancelled file dialog returns to the chooser rather than closing it;
                    // ANULUJ then ends with false.
                    QVERIFY2(d->isVisible(), "the chooser stays after a cancelled file dialog");
                    Click(d->Anuluj);
                }
            }
        });
        QCOMPARE(p.commands.ChooseStartupProject(), goOn);
        QTime expectedTar = QTime(0, 1, 0); // untouched when the program ends
        if (projectAction == 1) {
            expectedTar = QTime(0, 0, 40);
            QCOMPARE(p.project().ProjectFileName, kUnnamed);
        } else if (projectAction == 2) {
            expectedTar = QTime(0, 12, 0);
            QCOMPARE(p.project().ProjectFileName, file);
        }
        QCOMPARE(p.project().globals.TAR, expectedTar);
        // Whichever way the chooser ends, the project is not marked changed.
        QVERIFY(!p.project().ProjectChanged());
    }

    void confirmTransfer_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("goOn");
        const QString get = QStringLiteral("Nastąpi pobranie danych z centrali. \nCzy chcesz "
                                           "kontynuować?");
        const QString send = QStringLiteral("Nastąpi wysłanie danych do centrali. \nCzy chcesz "
                                            "kontynuować?");
        const QString stop = QStringLiteral("Nastąpi przerwanie komunikacji. \nCzy potwierdzasz?");
        // Kind 0 shows no dialog and lets the transfer go on.
        QTest::newRow("none asks nothing") << 0 << ""
                                           << "" << true;
        QTest::newRow("get, TAK") << 1 << "TAK" << get << true;
        QTest::newRow("get, NIE") << 1 << "NIE" << get << false;
        QTest::newRow("send, TAK") << 2 << "TAK" << send << true;
        QTest::newRow("send, NIE") << 2 << "NIE" << send << false;
        QTest::newRow("interrupt, TAK") << 3 << "TAK" << stop << true;
        QTest::newRow("interrupt, NIE") << 3 << "NIE" << stop << false;
    }
    void confirmTransfer() {
        QFETCH(int, kind);
        QFETCH(QString, answer);
        QFETCH(QString, text);
        QFETCH(bool, goOn);
        Program p;
        p.session.QuestionKind = kind;
        if (answer.isEmpty()) {
            ExpectNoModal();
        } else {
            WhenModal<TFPrzedWyslaniem>([&](TFPrzedWyslaniem* d) {
                QCOMPARE(d->Label1->text(), text);
                // The label keeps at least 177 by 30 pixels.
                QVERIFY(d->Label1->width() >= 177 && d->Label1->height() >= 30);
                Click(d, answer);
            });
        }
        QCOMPARE(p.commands.ConfirmTransfer(), goOn);
        // TAK keeps the question kind; NIE clears it to 0.
        QCOMPARE(p.session.QuestionKind, goOn ? kind : 0);
    }

    void errorDialog_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("serial port")
            << 1
            << QStringLiteral("Wystąpił bład podczas próby połączna z portem szeregowym. \n"
                              "Sprawdź w opcjach programu ustawienia portu szeregowego oraz czy "
                              "z portu tego nie korzysta inny program.");
        QTest::newRow("no answer")
            << 2
            << QStringLiteral("Wystąpił bład podczas próby połączna z centralą. \n"
                              "Sprawdź czy wszystkie kable są dobrze połączone.");
        QTest::newRow("wrong answer")
            << 3 << QStringLiteral("Wystąpił bład podczas próby połączna z centralą.");
        QTest::newRow("project file")
            << 4
            << QStringLiteral("Wystąpił bład podczas próby załadowania pliku. \n"
                              "Zostanie stworzony nowy pusty projekt.");
        // Kind 0 still shows the dialog, with an empty message.
        QTest::newRow("none") << 0 << QString();
    }
    void errorDialog() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        Program p;
        p.session.ErrorKind = kind;
        bool shown = false;
        WhenModal<TFError>([&](TFError* d) {
            QCOMPARE(d->Label1->text(), text);
            // The label keeps at least 300 by 50 pixels.
            QVERIFY(d->Label1->width() >= 300 && d->Label1->height() >= 50);
            // The whole message is visible.
            QVERIFY(d->Label1->width() >= d->Label1->sizeHint().width());
            shown = true;
            Click(d->Button1);
        });
        p.commands.ShowErrorDialog();
        QVERIFY(shown);
        // Showing the dialog does not clear the session's error kind.
        QCOMPARE(p.session.ErrorKind, kind);
    }

    // What the core knows of the cause stands below the message, which keeps its words;
    // without it the dialog is as it always was.
    void errorDialogShowsTheCauseBelowItsMessage_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail");
        QTest::newRow("port") << 1
                              << QStringLiteral("Port: /dev/ttyUSB0\nPrzyczyna: Brak uprawnień\n"
                                                "Na Linuksie: użytkownik musi należeć do grupy "
                                                "„dialout”, do której należy to urządzenie.");
        // A detail without a "Przyczyna" line is shown as given.
        QTest::newRow("no answer") << 2
                                   << QStringLiteral("Wysłano 61 z 581 pozycji; centrala ma "
                                                     "teraz częściowo nową konfigurację");
        QTest::newRow("file") << 4
                              << QStringLiteral("Plik: /home/serwis/projekty/bardzo/długa/"
                                                "ścieżka/do/pliku/obiekt_północ_2026.prc\n"
                                                "Przyczyna: Brak uprawnień");
        // Without a detail the second label stays hidden.
        QTest::newRow("no detail") << 3 << QString();
    }
    void errorDialogShowsTheCauseBelowItsMessage() {
        QFETCH(int, kind);
        QFETCH(QString, detail);
        Program p;
        bool shown = false;
        WhenModal<TFError>([&](TFError* d) {
            QCOMPARE(d->Label1->text(), ErrorMessage(kind));
            QCOMPARE(d->Label2->isVisible(), !detail.isEmpty());
            if (!detail.isEmpty()) {
                QCOMPARE(d->Label2->text(), detail);
                QVERIFY(d->Label2->y() >= d->Label1->geometry().bottom());
                // All of it is shown: no line is cut at the dialog's edge.
                QVERIFY(d->Label2->height() >= d->Label2->heightForWidth(d->Label2->width()));
                QVERIFY(d->Label2->geometry().right() <= d->width());
            }
            shown = true;
            Click(d->Button1);
        });
        // ReportError reaches the dialog through session.ui, that is ForwardingUi::ShowErrorDialog
        // and then the commands' dialog; afterwards the stored detail is empty.
        p.session.ReportError(kind, detail);
        QVERIFY(shown);
        QVERIFY(p.session.ErrorDetail.isEmpty());
    }

    void dialogsLook() {
        Program p;
        // Confirmation.
        p.session.QuestionKind = 2;
        WhenModal<TFPrzedWyslaniem>([](TFPrzedWyslaniem* d) {
            // Confirmation and error dialogs have no close box and are not tool windows.
            CheckQuestionLook(d, false, false);
            CheckButton(d, QStringLiteral("TAK"), DialogStyle::kGreen);
            CheckButton(d, QStringLiteral("NIE"), DialogStyle::kMaroon);
            Click(d->Tak);
        });
        QVERIFY(p.commands.ConfirmTransfer());
        // Error.
        p.session.ErrorKind = 1;
        WhenModal<TFError>([](TFError* d) {
            CheckQuestionLook(d, false, false);
            CheckButton(d, QStringLiteral("OK"), DialogStyle::kMaroon);
            Click(d->Button1);
        });
        p.commands.ShowErrorDialog();
        // Save changes.
        p.project().SetProjectChanged(true);
        WhenModal<TFZmiany>([](TFZmiany* d) {
            CheckQuestionLook(d, false, false);
            QCOMPARE(d->Label1->text(), QStringLiteral("Dokonano zmian w aktualnym projekcie.\n"
                                                       "Czy chcesz zapisać zmiany przed "
                                                       "kontynuacją?"));
            // At least 226 by 30 pixels, and wide enough for the whole two-line question.
            QVERIFY(d->Label1->width() >= 226 && d->Label1->height() >= 30);
            QVERIFY(d->Label1->width() >= d->Label1->sizeHint().width());
            CheckButton(d, QStringLiteral("ZAPISZ"), DialogStyle::kGreen);
            CheckButton(d, QStringLiteral("NIE ZAPISUJ"), DialogStyle::kMaroon);
            CheckButton(d, QStringLiteral("ANULUJ"), DialogStyle::kNavy);
            // Left to right in this order.
            QVERIFY(d->Zapisz->x() < d->NieZapisuj->x());
            QVERIFY(d->NieZapisuj->x() < d->Anuluj->x());
            Click(d->NieZapisuj);
        });
        QVERIFY(p.commands.AskSaveChanges());
        // Chooser.
        WhenModal<TFOdczytZapis>([](TFOdczytZapis* d) {
            // The chooser alone has a close box and is a tool window.
            CheckQuestionLook(d, true, true);
            // The chooser is at least 231 by 186 pixels.
            QVERIFY(d->width() >= 231 && d->height() >= 186);
            CheckButton(d, QStringLiteral("ANULUJ"), DialogStyle::kMaroon);
            for (QPushButton* b : {d->Nowy, d->Otworz, d->Zapisz, d->Anuluj}) {
                QVERIFY(b->isFlat());
                QVERIFY(b->font().bold());
            }
            QVERIFY(!d->Nowy->icon().isNull());
            // The chooser's four buttons are stacked from top to bottom in this order.
            QVERIFY(d->Nowy->y() < d->Otworz->y() && d->Otworz->y() < d->Zapisz->y() &&
                    d->Zapisz->y() < d->Anuluj->y());
            Click(d->Anuluj);
        });
        QVERIFY(!p.commands.ChooseStartupProject());
    }

    void qtDialogsSpeakPolish() {
        Program p;
        WhenModal<QFileDialog>([](QFileDialog* d) {
            // Qt's widget-based file dialog names its button box "buttonBox"; the test finds it by
            // that name to check the translated captions.
            auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            QVERIFY(box);
            QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Anuluj"));
            QCOMPARE(box->button(QDialogButtonBox::Save)->text(), QStringLiteral("&Zachowaj"));
            QCOMPARE(d->windowTitle(), QStringLiteral("Zachowaj jako"));
            CancelFile(d);
        });
        // A fresh project's SaveCommand shows the save dialog, which the handler inspects and then
        // cancels.
        p.commands.SaveCommand();
    }
};

// QTEST_MAIN rather than the GUI-less variant, because these tests show real widgets.
QTEST_MAIN(TestProjectCommands)
#include "test_projectcommands.moc"
