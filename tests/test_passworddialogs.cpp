/*
 * Drives the start-up password check dialog and the password change dialog through their buttons
 * and keys, in a program built inside a temporary folder. Each test builds a Program and, where
 * needed, writes a password file with the check switched on and reads it through ShellCommands. It
 * then registers handlers with WhenModal or WhenActive before the call that shows a dialog, so
 * each handler types, clicks and closes while that call runs. Messages are caught by
 * AnswerMessage, armed before each action that must raise one, and compared with the expected
 * texts once the dialog call has returned.
 */
#include "modaltesting.h"
#include "passwordfile.h"
#include "shellcommands.h"
#include "testfiles.h"
#include "tfcheckpass.h"
#include "tfpass.h"

#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace ModalTesting;

namespace {

// Text of the message for each wrong attempt; passwordCheck expects it once per wrong attempt.
const QString kWrong = QStringLiteral("Hasło nieprawidłowe.");
// Message expected when ZMIANA HASŁA is pressed with the entry empty, compared exactly as written
// here.
const QString kEmpty = QStringLiteral("Aby dokaonać zmiany musisz podać aktualne hasło.");

// One program per test: the temporary folder holds the password file, and ShellCommands gets the
// session, the main widget as parent of its dialogs, and paths inside that folder. The members are
// declared in this order so that dir, session and main exist before commands is built from them.
struct Program {
    QTemporaryDir dir;
    Session session;
    QWidget main;
    ShellCommands commands{session, &main, AppPaths::InFolder(dir.path())};

    Program() { main.setWindowTitle(QStringLiteral("KVN80 v 4")); }
    // Where commands must find the password file; firstStartWithoutCheck compares its
    // PasswordFileName with this path.
    QString PasswordFile() const { return dir.filePath(QStringLiteral("Tervio.pwd")); }
    // A password file with the check on, read as at start-up.
    void StartWithCheck(const QByteArray& password) {
        // WritePasswordFile returns an error message on failure and nothing on success, hence the
        // negation.
        QVERIFY(!WritePasswordFile(PasswordFile(), {1, password}));
        // Reading back as at start-up must turn the check on before any dialog test relies on it.
        commands.ReadPasswordFile();
        QCOMPARE(commands.CheckPasswordAtStart, 1);
    }
};

// Each styled button must exist, have the given text colour and a bold font; its caption is
// printed when it is missing.
void CheckButton(QWidget* root, const QString& caption, const QColor& colour) {
    QAbstractButton* button = Button(root, caption);
    QVERIFY2(button, qPrintable(caption));
    QCOMPARE(button->palette().color(QPalette::ButtonText), colour);
    QVERIFY(button->font().bold());
}

// The look both dialogs share: a tool window with a close box but no minimise or maximise boxes,
// centred on the screen's available area, every entry echoing as a password and named for
// accessibility, and every button's accessible name equal to its caption.
void CheckToolWindowWithCloseBox(QDialog* d, const QString& caption) {
    QCOMPARE(d->windowTitle(), caption);
    QCOMPARE(d->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(d->windowFlags() & Qt::WindowMinMaxButtonsHint));
    const QPoint centre = d->screen()->availableGeometry().center();
    // Two pixels allow for rounding when centring: a frame centre at (961, 540) against (960, 540)
    // gives a length of 1 and passes.
    QVERIFY((d->frameGeometry().center() - centre).manhattanLength() <= 2);
    for (QLineEdit* edit : d->findChildren<QLineEdit*>()) {
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QVERIFY(!edit->accessibleName().isEmpty());
    }
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
        QCOMPARE(b->accessibleName(), b->text());
    }
}

} // namespace

// The start-up password check and the password change dialog, through their buttons.
class TestPasswordDialogs : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls cleanup after every row of every test function, so Finish runs between them.
    void cleanup() { Finish(); }

    // Without a file, reading creates one holding check 0 and the initial password, stored
    // scrambled. With the check off, CheckStartupPassword succeeds, and ExpectNoModal requires
    // that no dialog appears.
    void firstStartWithoutCheck() {
        Program p;
        p.commands.ReadPasswordFile();
        QCOMPARE(p.commands.PasswordFileName, p.PasswordFile());
        QCOMPARE(p.commands.CheckPasswordAtStart, 0);
        QCOMPARE(p.commands.AccessPassword, QStringLiteral("wirp"));
        // The file must equal the two CR LF lines scrambled with kPasswordKey.
        QCOMPARE(ReadFile(p.PasswordFile()), ScrambleBytes("0\r\nwirp\r\n", kPasswordKey));
        ExpectNoModal();
        QVERIFY(p.commands.CheckStartupPassword());
    }

    // Each row gives the typed attempts in order, whether each is submitted with Enter instead of
    // OK, and whether the user is finally admitted.
    void passwordCheck_data() {
        QTest::addColumn<QStringList>("attempts");
        QTest::addColumn<bool>("useEnter");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("right at once") << QStringList{"Wirp1"} << false << true;
        QTest::newRow("right on the second attempt")
            << QStringList{"zle", "Wirp1"} << false << true;
        QTest::newRow("right on the third, with Enter")
            << QStringList{"a", "b", "Wirp1"} << true << true;
        QTest::newRow("three wrong end it") << QStringList{"a", "b", "c"} << false << false;
        // Only the exact stored text matches: another letter case or a trailing blank is wrong, so
        // these three attempts refuse admission.
        QTest::newRow("letter case matters")
            << QStringList{"wirp1", "WIRP1", "Wirp1 "} << true << false;
    }
    void passwordCheck() {
        QFETCH(QStringList, attempts);
        QFETCH(bool, useEnter);
        QFETCH(bool, admitted);
        Program p;
        p.StartWithCheck("Wirp1");

        QStringList messages;
        WhenModal<TFCheckPass>([&](TFCheckPass* d) {
            CheckToolWindowWithCloseBox(d, QStringLiteral("Podaj hasło"));
            CheckButton(d, QStringLiteral("OK"), DialogStyle::kGreen);
            CheckButton(d, QStringLiteral("ANULUJ"), DialogStyle::kMaroon);
            CheckButton(d, QStringLiteral("ZMIANA HASŁA"), DialogStyle::kNavy);
            for (int i = 0; i < attempts.size(); ++i) {
                const bool right = attempts[i] == QLatin1String("Wirp1");
                // A message is armed only before a wrong attempt, because the right one raises
                // none.
                if (!right) {
                    AnswerMessage(&messages);
                }
                Type(d->Edit1, attempts[i]);
                if (useEnter) {
                    Key(d->Edit1, Qt::Key_Return);
                } else {
                    Click(d->Ok);
                }
                // After the first and second wrong attempts the dialog stays open with the entry
                // cleared, and the count left is 2 - i: 2 after the first, 1 after the second.
                if (!right && i < 2) {
                    QVERIFY(d->isVisible());
                    QCOMPARE(d->Edit1->text(), QString());
                    QCOMPARE(d->AttemptsLeft(), 2 - i);
                }
            }
        });
        // The dialog is shown only now; the handler registered above runs inside this call.
        QCOMPARE(p.commands.CheckStartupPassword(), admitted);
        // One message per attempt except a final right one: {"zle", "Wirp1"}, admitted, gives 2 -
        // 1 = 1 message.
        QCOMPARE(messages, QStringList(attempts.size() - (admitted ? 1 : 0), kWrong));
    }

    void cancellingEndsTheProgram_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("ANULUJ") << false;
        QTest::newRow("close box") << true;
    }
    // ANULUJ and the close box both make the check fail, although the right password is typed and
    // never submitted.
    void cancellingEndsTheProgram() {
        QFETCH(bool, closeBox);
        Program p;
        p.StartWithCheck("wirp");
        WhenModal<TFCheckPass>([&](TFCheckPass* d) {
            Type(d->Edit1, QStringLiteral("wirp"));
            if (closeBox) {
                d->close();
            } else {
                Click(d->Anuluj);
            }
        });
        QVERIFY(!p.commands.CheckStartupPassword());
    }

    // Rows: the change dialog is either cancelled, which must leave the old password stored, or
    // confirmed with a new one typed twice.
    void changingThePasswordAtStart_data() {
        QTest::addColumn<bool>("confirmChange");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("change dialog cancelled") << false << QByteArray("stary");
        QTest::newRow("new password") << true << QByteArray("nowe haslo");
    }
    void changingThePasswordAtStart() {
        QFETCH(bool, confirmChange);
        QFETCH(QByteArray, stored);
        Program p;
        p.StartWithCheck("stary");
        QFile::remove(p.PasswordFile()); // to see it written again

        QStringList messages;
        WhenModal<TFCheckPass>([&](TFCheckPass* d) {
            // Empty edit: a message, no attempt used.
            AnswerMessage(&messages);
            Click(d->ZmianaHasla);
            QCOMPARE(d->AttemptsLeft(), 3);
            // A wrong password costs an attempt as under "OK".
            AnswerMessage(&messages);
            Type(d->Edit1, QStringLiteral("Stary"));
            Click(d->ZmianaHasla);
            QCOMPARE(d->AttemptsLeft(), 2);
            // A wrong password writes nothing: the file removed above is still absent.
            QVERIFY(!QFile::exists(p.PasswordFile()));
            // The right one opens the change dialog over the check dialog.
            WhenModal<TFPass>([&](TFPass* pass) {
                // The change dialog's parent must be the check dialog.
                QCOMPARE(pass->parentWidget(), d);
                if (confirmChange) {
                    Type(pass->Edit1, QString::fromLatin1(stored));
                    Type(pass->Edit2, QString::fromLatin1(stored));
                    Click(pass->Ok);
                } else {
                    Click(pass->Anuluj);
                }
            });
            Type(d->Edit1, QStringLiteral("stary"));
            // The right password under ZMIANA HASŁA both opens the change dialog and admits the
            // user.
            Click(d->ZmianaHasla);
        });
        QVERIFY(p.commands.CheckStartupPassword());
        // Exactly the two messages armed above, in order: the empty entry, then the wrong
        // password.
        QCOMPARE(messages, (QStringList{kEmpty, kWrong}));
        // Either way the file is written again: read back, it was not created anew and holds check
        // 1 and the expected password.
        const PasswordFileRead read = ReadPasswordFile(p.PasswordFile());
        QVERIFY(!read.created);
        QCOMPARE(read.settings.CheckPasswordAtStart, 1);
        QCOMPARE(read.settings.AccessPassword, stored);
    }

    // Rows for the change dialog alone: both entries must match and hold at least three
    // characters, and, by the last two rows, Polish letters are accepted while Cyrillic ones are
    // refused.
    void changeDialog_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("two characters") << "ab"
                                        << "ab" << false;
        QTest::newRow("three characters") << "abc"
                                          << "abc" << true;
        QTest::newRow("different entries") << "abcd"
                                           << "abce" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
        QTest::newRow("Polish letters") << "zażółć"
                                        << "zażółć" << true;
        QTest::newRow("letters outside Windows-1250") << "ЖЖЖЖ"
                                                      << "ЖЖЖЖ" << false;
    }
    void changeDialog() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, accepted);
        Program p;
        // AccessPassword is set directly, with no file, so that the dialog can be asked on its
        // own.
        p.commands.AccessPassword = QStringLiteral("wirp");
        QStringList messages;
        // Enter moves the focus, which only an active window has: wait for it.
        WhenActive<TFPass>([&](TFPass* d) {
            CheckToolWindowWithCloseBox(d, QStringLiteral("Zmiana hasła"));
            CheckButton(d, QStringLiteral("OK"), DialogStyle::kGreen);
            CheckButton(d, QStringLiteral("ANULUJ"), DialogStyle::kMaroon);
            // Enter goes from the first entry to the second and does nothing there.
            d->Edit1->setFocus();
            Type(d->Edit1, first);
            Key(d->Edit1, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), d->Edit2);
            Type(d->Edit2, second);
            Key(d->Edit2, Qt::Key_Return);
            // Enter in the second entry neither accepts nor closes the dialog.
            QVERIFY(d->isVisible());
            // The refusal message is armed only for rows that must be refused, before OK is
            // pressed.
            if (!accepted) {
                AnswerMessage(&messages);
            }
            Click(d->Ok);
            // A refused entry leaves the dialog open with both fields cleared; ANULUJ then ends it
            // so that Ask returns.
            if (!accepted) {
                QVERIFY(d->isVisible());
                QCOMPARE(d->Edit1->text(), QString());
                QCOMPARE(d->Edit2->text(), QString());
                Click(d->Anuluj);
            }
        });
        // Ask returns the typed password when accepted and nothing when the dialog is cancelled.
        const std::optional<QString> given = TFPass::Ask(&p.main);
        QCOMPARE(given, accepted ? std::optional<QString>(first) : std::nullopt);
        QCOMPARE(messages, accepted ? QStringList() : QStringList(TFPass::RefusalMessage()));
        QCOMPARE(TFPass::RefusalMessage(),
                 QStringLiteral("Podane hasło jest nieprawidłowe lub pola zawierają rózne hasła.\n"
                                "Hasło powinno zawierać co najmniej 3 znaki! Prosze wpisać "
                                "ponownie"));
        QVERIFY2(!QFile::exists(p.PasswordFile()), "the change dialog writes nothing");
    }

    void passwordFileThatCannotBeWritten() {
        Program p;
        p.StartWithCheck("wirp");
        // The file's folder is gone and a regular file stands in its place.
        QVERIFY(QDir(p.dir.path()).removeRecursively());
        // Only the parent of the removed folder is made again, and a regular file is written at
        // the folder's own path, so the password file's path now runs through a regular file.
        QDir().mkpath(QFileInfo(p.dir.path()).path());
        WriteFile(p.dir.path(), "x");
        QStringList messages;
        WhenModal<TFCheckPass>([&](TFCheckPass* d) {
            // The change dialog is cancelled; the single message that follows must name the file's
            // path in native separators.
            WhenModal<TFPass>([](TFPass* pass) { Click(pass->Anuluj); });
            AnswerMessage(&messages);
            Type(d->Edit1, QStringLiteral("wirp"));
            Click(d->ZmianaHasla);
        });
        QVERIFY2(p.commands.CheckStartupPassword(), "the user is admitted all the same");
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains(QDir::toNativeSeparators(p.PasswordFile())));
        QFile::remove(p.dir.path());
    }
};

// QTEST_MAIN builds a full application, which these widget dialogs need.
QTEST_MAIN(TestPasswordDialogs)
#include "test_passworddialogs.moc"
