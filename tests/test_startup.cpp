#include "limitpicker.h"
#include "modaltesting.h"
#include "model.h"
#include "passwordedit.h"
#include "passwordfile.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "recovery.h"
#include "settingsbar.h"
#include "systemerror.h"
#include "tablewindow.h"
#include "tablewindowtesting.h"
#include "tfcheckpass.h"
#include "tferror.h"
#include "tfmain.h"
#include "tfodczytzapis.h"
#include "tfopcje.h"
#include "tftabela.h"
#include "tfzmiany.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace ModalTesting;

namespace {

QByteArray ReadCopy(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SetAddressName(Project& project, int address, const QByteArray& name) {
    TableStore& t = project.Tabela;
    QVERIFY(t.Locate(address));
    t.Edit();
    t.SetText(Tabela::nazwa_adr, name);
    QVERIFY(t.Post());
    QVERIFY(project.ProjectChanged());
}

// A copy is written with fsync, which a busy machine may hold up for seconds.
constexpr int kCopyWaitMs = 30000;

void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Starts the program as a user does with no copy to offer: the chooser comes up and
// "Nowy" is clicked in it.
bool StartWithNewProject(TFMain& window) {
    window.CreateTableWindows();
    WhenModal<TFOdczytZapis>([](TFOdczytZapis* d) { Click(d->Nowy); });
    return window.FirstShow();
}

} // namespace

// The program's start and close as the user meets them: the main window with the real
// dialogs of the shell, files in a temporary folder.
class TestStartup : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { Finish(); }

    // What comes first, what the user can refuse, and what is on disk afterwards.
    void firstShow_data() {
        QTest::addColumn<bool>("checkOn");
        QTest::addColumn<QString>("password"); // typed into the check, empty: "ANULUJ"
        QTest::addColumn<bool>("chooseNew");   // false: "ANULUJ" in the chooser
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("no files, new project")
            << false << "" << true << QStringList{"chooser"} << true;
        QTest::newRow("check on, right password")
            << true << "tajne" << true << QStringList{"check", "chooser"} << true;
        QTest::newRow("check on, ANULUJ") << true << "" << true << QStringList{"check"} << false;
        QTest::newRow("chooser ANULUJ") << false << "" << false << QStringList{"chooser"} << false;
    }
    void firstShow() {
        QFETCH(bool, checkOn);
        QFETCH(QString, password);
        QFETCH(bool, chooseNew);
        QFETCH(QStringList, dialogs);
        QFETCH(bool, goesOn);
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::InFolder(dir.path());
        if (checkOn) {
            QVERIFY(!WritePasswordFile(paths.passwordFile, {1, "tajne"}));
            // The options a returning user left: all applied at the end of the start-up.
            WriteText(paths.settingsFile, "[Opcje]\r\nMaskowanieHasel=1\r\nPokazWyPo=0\r\n"
                                          "CzasKomp=1\r\nPytajPo=0\r\n");
        }
        const QByteArray settingsBefore = [&] {
            QFile f(paths.settingsFile);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("none");
        }();

        TFMain window(paths);
        window.CreateTableWindows();
        QStringList seen;
        if (checkOn) {
            WhenModal<TFCheckPass>([&](TFCheckPass* d) {
                seen << QStringLiteral("check");
                QVERIFY(!window.isVisible());
                if (password.isEmpty()) {
                    Click(d->Anuluj);
                } else {
                    Type(d->Edit1, password);
                    Click(d->Ok);
                }
            });
        }
        if (dialogs.contains(QStringLiteral("chooser"))) {
            WhenModal<TFOdczytZapis>([&](TFOdczytZapis* d) {
                seen << QStringLiteral("chooser");
                QVERIFY(!window.isVisible());
                Click(chooseNew ? d->Nowy : d->Anuluj);
            });
        }
        window.session().project.SetProjectChanged(true);
        QCOMPARE(window.FirstShow(), goesOn);
        QCOMPARE(seen, dialogs);
        QCOMPARE(window.isVisible(), goesOn);
        QVERIFY(window.FirstShowDone());
        // The password file exists from the first start on; the settings file is written
        // only by a close request, which a refused start never makes.
        QVERIFY(QFile::exists(paths.passwordFile));
        QFile settings(paths.settingsFile);
        QCOMPARE(settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray("none"),
                 settingsBefore);
        if (!goesOn) {
            return;
        }
        QVERIFY(!window.session().project.ProjectChanged());
        QCOMPARE(window.session().project.ProjectFileName, QStringLiteral("beznazwy"));
        SettingsBar* bar = window.GlobalSettingsBar();
        if (checkOn) {
            QCOMPARE(bar->PasswordEditAt(3)->text(), QStringLiteral("****"));
            QVERIFY(bar->StaffSendButton()->isHidden());
            QVERIFY(window.ClockTimer()->isActive());
            QCOMPARE(window.session().options.PytajPo, 0);
        } else {
            // A fresh installation's options.
            const Options defaults;
            QCOMPARE(window.session().options.Port, defaults.Port);
            QCOMPARE(window.session().options.IloscProb, 3);
            QCOMPARE(bar->PasswordEditAt(3)->text(), QStringLiteral("3333"));
            QVERIFY(!bar->StaffSendButton()->isHidden());
            QVERIFY(!window.ClockTimer()->isActive());
            QVERIFY(window.HintsShown());
        }
        // Close without a question: nothing changed.
        window.close();
    }

    // Unsaved changes a crash left behind are offered at the next start, before anything
    // else: "TAK" opens them under the project's own name, still unsaved; "NIE" sets the
    // copy aside and the start goes on as usual.
    void unsavedChangesOfACrashAreOffered_data() {
        QTest::addColumn<QString>("projectName"); // empty: a project never saved
        QTest::addColumn<bool>("take");
        QTest::newRow("saved project, TAK") << "budynek.prc" << true;
        QTest::newRow("new project, TAK") << "" << true;
        QTest::newRow("NIE") << "budynek.prc" << false;
    }
    void unsavedChangesOfACrashAreOffered() {
        QFETCH(QString, projectName);
        QFETCH(bool, take);
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::InFolder(dir.path());
        Project edited;
        if (!projectName.isEmpty()) {
            edited.ProjectFileName = dir.filePath(projectName);
        }
        edited.globals.TAR = QTime(0, 12, 30);
        edited.SetProjectChanged(true);
        const QByteArray unsaved = FormatProjectFile(edited);
        QDateTime written;
        {
            RecoveryCopy crashed(dir.path());
            QVERIFY(crashed.Acquire());
            QCOMPARE(crashed.Write(edited), std::nullopt);
            written = crashed.Find()->written;
        }

        TFMain window(paths);
        window.CreateTableWindows();
        QString question;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            QVERIFY(!window.isVisible());
            QTest::keyClick(box, Qt::Key_Escape); // answers neither
            QVERIFY(box->isVisible());
            Click(box, take ? QStringLiteral("TAK") : QStringLiteral("NIE"));
        });
        if (!take) {
            WhenModal<TFOdczytZapis>([](TFOdczytZapis* d) { Click(d->Nowy); });
        }
        QVERIFY(window.FirstShow());
        Finish();
        QVERIFY2(question.contains(projectName.isEmpty() ? QStringLiteral("nowego projektu")
                                                         : projectName),
                 qPrintable(question));
        // When, to the second: a copy made a minute before another one is told apart.
        QVERIFY2(
            question.contains(QStringLiteral("(kopia z %1)")
                                  .arg(written.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")))),
            qPrintable(question));
        const QString aside = dir.filePath(QStringLiteral("Tervio-odzysk-poprzednia.prc"));
        if (!take) {
            QVERIFY(!window.session().project.ProjectChanged());
            QCOMPARE(window.session().project.ProjectFileName, QStringLiteral("beznazwy"));
            QFile setAside(aside);
            QVERIFY(setAside.open(QIODevice::ReadOnly));
            QCOMPARE(setAside.readAll(), unsaved); // at hand, not lost
            window.close();
            return;
        }
        QCOMPARE(FormatProjectFile(window.session().project), unsaved);
        QCOMPARE(window.session().project.ProjectFileName, edited.ProjectFileName);
        QVERIFY(window.session().project.ProjectChanged());
        QVERIFY2(window.windowTitle().endsWith(QLatin1Char('*')), qPrintable(window.windowTitle()));
        QCOMPARE(window.GlobalSettingsBar()->LimitPickerAt(0)->text(), QStringLiteral("12:30"));
        QVERIFY(!QFile::exists(aside));

        // Giving the changes up on close removes the copy.
        WhenModal<TFZmiany>([](TFZmiany* d) { Click(d->NieZapisuj); });
        QVERIFY(window.close());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Tervio-odzysk.prc"))));
    }

    // A copy whose project cannot be read is said so when taken back, and its project part
    // set aside for whoever wants to look at it; the start goes on as usual.
    void damagedCopyIsSaidSoAndSetAside() {
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::InFolder(dir.path());
        const QByteArray damaged = "#kvn80-odzysk\n\n2026-12-13T10:00:00\n#ver:1.7\r\n00:00:40\r\n";
        WriteText(dir.filePath(QStringLiteral("Tervio-odzysk.prc")), damaged);
        TFMain window(paths);
        window.CreateTableWindows();
        QString message;
        WhenModal<QMessageBox>([&](QMessageBox* question) {
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                message = box->text();
                Click(box->button(QMessageBox::Ok));
            });
            Click(question, QStringLiteral("TAK"));
        });
        WhenModal<TFOdczytZapis>([](TFOdczytZapis* d) { Click(d->Nowy); });
        QVERIFY(window.FirstShow());
        Finish();
        QVERIFY2(
            message.startsWith(QStringLiteral("Nie można odczytać kopii niezapisanych zmian: ")),
            qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("Kopia została odłożona do pliku")),
                 qPrintable(message));
        QVERIFY(!window.session().project.ProjectChanged());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Tervio-odzysk.prc"))));
        QCOMPARE(ReadCopy(dir.filePath(QStringLiteral("Tervio-odzysk-poprzednia.prc"))),
                 damaged.mid(damaged.indexOf("#ver")));
        window.close();
    }

    // While the program runs the copy follows the unsaved changes and goes once they are
    // saved; a second program started meanwhile neither offers nor writes it.
    void recoveryCopyFollowsUnsavedChanges() {
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::InFolder(dir.path());
        const QString copy = dir.filePath(QStringLiteral("Tervio-odzysk.prc"));
        TFMain window(paths);
        QVERIFY(StartWithNewProject(window));
        QVERIFY(!window.RecoveryTimer()->isActive()); // nothing unsaved: nothing runs
        window.RecoveryTimer()->setInterval(20);
        QTest::qWait(100);
        QVERIFY(!QFile::exists(copy)); // nothing unsaved yet

        SetAddressName(window.session().project, 3, "KOTLOWNIA");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(copy), kCopyWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            ReadCopy(copy).endsWith(FormatProjectFile(window.session().project)), kCopyWaitMs);
        // Every later change is in the copy a moment after it was made, too.
        SetAddressName(window.session().project, 5, "STROPODACH");
        QTRY_VERIFY_WITH_TIMEOUT(
            ReadCopy(copy).endsWith(FormatProjectFile(window.session().project)), kCopyWaitMs);
        const QByteArray firstCopy = ReadCopy(copy);

        {
            TFMain second(paths);
            QVERIFY(StartWithNewProject(second)); // the chooser only: no question about the copy
            Finish();
            second.RecoveryTimer()->setInterval(20);
            // It says so, rather than leaving its changes unguarded without a word.
            QTRY_VERIFY2(second.statusBar()->currentMessage().startsWith(QStringLiteral(
                             "Kopię niezapisanych zmian prowadzi inny uruchomiony program KVN80 "
                             "(proces ")),
                         qPrintable(second.statusBar()->currentMessage()));
            SetAddressName(second.session().project, 4, "PIWNICA");
            QTest::qWait(150);
            QCOMPARE(ReadCopy(copy), firstCopy);
            second.session().project.SetProjectChanged(false);
        }

        window.session().project.ProjectFileName = dir.filePath(QStringLiteral("zapisany.prc"));
        QVERIFY(SaveProject(window.session().project).ok);
        QVERIFY(!window.session().project.ProjectChanged());
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(copy), kCopyWaitMs);
        window.close();
    }

    // The copy follows edits typed into a table window: written a moment after them, with
    // no timer left running once it holds them, and gone at once when an undo leads back
    // to the saved state or the project is saved.
    void recoveryCopyFollowsTableEdits() {
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::InFolder(dir.path());
        const QString copy = dir.filePath(QStringLiteral("Tervio-odzysk.prc"));
        TFMain window(paths);
        QVERIFY(StartWithNewProject(window));
        Finish();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.RecoveryTimer()->setInterval(20);
        Project& project = window.session().project;
        TableWindow* addresses = window.AddressWindow();
        const auto typeName = [&](int key, const QString& name) {
            TypeIntoCell(*addresses, key, 6, name);
            QTRY_COMPARE(FieldOf(project.Tabela, key, Tabela::nazwa_adr),
                         name.toUpper().toLatin1());
        };

        typeName(3, QStringLiteral("kotlownia"));
        QTRY_VERIFY_WITH_TIMEOUT(ReadCopy(copy).endsWith(FormatProjectFile(project)), kCopyWaitMs);
        QVERIFY(!window.RecoveryTimer()->isActive());
        // A further edit of a project changed already is copied too.
        typeName(4, QStringLiteral("piwnica"));
        QTRY_VERIFY_WITH_TIMEOUT(ReadCopy(copy).endsWith(FormatProjectFile(project)), kCopyWaitMs);
        Press(QKeySequence::Undo);
        QTRY_VERIFY_WITH_TIMEOUT(ReadCopy(copy).endsWith(FormatProjectFile(project)), kCopyWaitMs);
        Press(QKeySequence::Undo); // back at the new project, as it was created
        QVERIFY(!project.ProjectChanged());
        QVERIFY(!QFile::exists(copy));

        typeName(5, QStringLiteral("strych"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(copy), kCopyWaitMs);
        const QString saved = dir.filePath(QStringLiteral("zapisany.prc"));
        WhenModal<QFileDialog>([&](QFileDialog* d) { ChooseFile(d, saved); });
        QTest::mouseClick(window.ToolBarButton(MainCommand::SaveProjectAs), Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(saved));
        QVERIFY(!project.ProjectChanged());
        QVERIFY(!QFile::exists(copy));
        QVERIFY(!window.RecoveryTimer()->isActive());
        window.close();
    }

    // A second program takes the copy over once the first has ended. The first was killed
    // here, so its copy is still there: another project's unsaved work, which is set aside,
    // not replaced, and the status line says where it went.
    void secondProgramTakesTheCopyOver() {
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::InFolder(dir.path());
        const QString copy = dir.filePath(QStringLiteral("Tervio-odzysk.prc"));
        const QString aside = dir.filePath(QStringLiteral("Tervio-odzysk-poprzednia.prc"));
        auto first = std::make_unique<TFMain>(paths);
        QVERIFY(StartWithNewProject(*first));
        Finish();
        first->RecoveryTimer()->setInterval(20);
        SetAddressName(first->session().project, 3, "KOTLOWNIA");
        const QByteArray firstProject = FormatProjectFile(first->session().project);
        QTRY_VERIFY_WITH_TIMEOUT(ReadCopy(copy).endsWith(firstProject), kCopyWaitMs);

        TFMain second(paths);
        QVERIFY(StartWithNewProject(second));
        Finish();
        second.RecoveryTimer()->setInterval(20);
        SetAddressName(second.session().project, 4, "PIWNICA");
        QTRY_VERIFY(second.statusBar()->currentMessage().startsWith(
            QStringLiteral("Kopię niezapisanych zmian prowadzi inny")));

        first->RecoveryTimer()->stop();
        first.reset(); // gone without its close: the lock goes, the copy stays
        QTRY_VERIFY_WITH_TIMEOUT(
            ReadCopy(copy).endsWith(FormatProjectFile(second.session().project)), kCopyWaitMs);
        QCOMPARE(ReadCopy(aside), firstProject);
        QCOMPARE(second.statusBar()->currentMessage(),
                 QStringLiteral("Kopię niezapisanych zmian prowadzi teraz ten program. Kopia "
                                "pozostawiona przez tamten program została odłożona do pliku "
                                "„%1”.")
                     .arg(QDir::toNativeSeparators(aside)));
        second.session().project.SetProjectChanged(false);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(copy), kCopyWaitMs);
        second.close();
    }

    // A settings folder that cannot be made (a file stands where it should be) holds no
    // copy, which the status line tells once the project has unsaved changes. A folder
    // that is only missing is made, as at an installed program's first run.
    void recoveryCopyThatCannotBeKeptIsTold() {
        QTemporaryDir dir;
        {
            RecoveryCopy firstRun(dir.filePath(QStringLiteral("nowy/kvn80")));
            QVERIFY(firstRun.Acquire());
        }
        QFile blocker(dir.filePath(QStringLiteral("plik")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const AppPaths paths = AppPaths::InFolder(dir.filePath(QStringLiteral("plik/kvn80")));
        TFMain window(paths);
        QVERIFY(StartWithNewProject(window));
        Finish();
        window.RecoveryTimer()->setInterval(20);
        SetAddressName(window.session().project, 3, "KOTLOWNIA");
        QTRY_VERIFY2(window.statusBar()->currentMessage().startsWith(
                         QStringLiteral("Kopia niezapisanych zmian nie została zapisana: ")),
                     qPrintable(window.statusBar()->currentMessage()));
        QVERIFY2(window.statusBar()->currentMessage().contains(SystemErrorText(ENOTDIR)),
                 qPrintable(window.statusBar()->currentMessage()));
        window.session().project.SetProjectChanged(false);
        // The settings cannot be written either: that message, then the close.
        QStringList messages;
        AnswerMessage(&messages);
        window.close();
    }

    // A value outside its option's range is read as the option's default, so that the
    // options dialog, the main window and the table windows all show what the program
    // does; the next close writes the corrected value.
    void optionOutOfRangeReadsAsDefault_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<int>("read");
        QTest::newRow("PytajWy 2") << QByteArray("PytajWy") << QByteArray("2") << 1;
        QTest::newRow("PytajPo 2") << QByteArray("PytajPo") << QByteArray("2") << 1;
        QTest::newRow("PytajPrze 5") << QByteArray("PytajPrze") << QByteArray("5") << 1;
        QTest::newRow("AutoKolumny 2") << QByteArray("AutoKolumny") << QByteArray("2") << 1;
        QTest::newRow("AutoKolumny 0 stays") << QByteArray("AutoKolumny") << QByteArray("0") << 0;
        QTest::newRow("PokazWyPo 2") << QByteArray("PokazWyPo") << QByteArray("2") << 1;
        QTest::newRow("PokazWyPo -1") << QByteArray("PokazWyPo") << QByteArray("-1") << 1;
        QTest::newRow("PokazWyPo 0 stays") << QByteArray("PokazWyPo") << QByteArray("0") << 0;
        QTest::newRow("IloscProb 99999") << QByteArray("IloscProb") << QByteArray("99999") << 3;
        QTest::newRow("IloscProb 0") << QByteArray("IloscProb") << QByteArray("0") << 3;
        QTest::newRow("IloscProb 10") << QByteArray("IloscProb") << QByteArray("10") << 3;
        QTest::newRow("IloscProb 9 stays") << QByteArray("IloscProb") << QByteArray("9") << 9;
        QTest::newRow("WyswietlajPodpowiedzi 7")
            << QByteArray("WyswietlajPodpowiedzi") << QByteArray("7") << 1;
        QTest::newRow("MaskowanieHasel 2") << QByteArray("MaskowanieHasel") << QByteArray("2") << 0;
        QTest::newRow("CzasKomp 3") << QByteArray("CzasKomp") << QByteArray("3") << 0;
    }
    void optionOutOfRangeReadsAsDefault() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, written);
        QFETCH(int, read);
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::InFolder(dir.path());
        WriteText(paths.settingsFile, "[Opcje]\r\n" + key + "=" + written + "\r\n");
        TFMain window(paths);
        QVERIFY(StartWithNewProject(window));
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const Options& o = window.session().options;
        for (const OptionDescription& option : OptionTable()) {
            if (option.member && key == option.key) {
                QCOMPARE(o.*option.member, read);
            }
        }
        // The main window and the table windows agree.
        SettingsBar* bar = window.GlobalSettingsBar();
        for (TableWindow* table : window.TableWindows()) {
            QCOMPARE(table->SendGroup()->isVisibleTo(table), !bar->StaffSendButton()->isHidden());
            QCOMPARE(table->SendGroup()->isVisibleTo(table), o.PokazWyPo != 0);
        }
        QCOMPARE(window.HintsShown(), o.WyswietlajPodpowiedzi != 0);
        QCOMPARE(window.ClockTimer()->isActive(), o.CzasKomp != 0);
        QCOMPARE(bar->PasswordEditAt(3)->text() == QStringLiteral("****"), o.MaskowanieHasel != 0);
        TableWindow* addresses = window.AddressWindow();
        // Fitted columns follow the grid's width; unfitted ones stay.
        const auto total = [addresses] {
            int sum = 0;
            for (int c = 0; c < addresses->ColumnCount(); ++c) {
                sum += addresses->ColumnWidth(c);
            }
            return sum;
        };
        QWidget* frame = window.FrameOf(addresses);
        frame->resize(std::max(frame->width(), total()) + 300, frame->height());
        QApplication::processEvents();
        QCOMPARE(total() == addresses->Grid()->viewport()->width(), o.AutoKolumny != 0);

        // The options dialog shows the same.
        const QMap<QByteArray, QString> captions = {
            {"WyswietlajPodpowiedzi", "wyświetlaj podpowiedzi"},
            {"MaskowanieHasel", "maskowanie haseł"},
            {"CzasKomp", "wyświetlaj czas aktualny z komputera"},
            {"AutoKolumny", "automatycznie dopasuj rozmiar kolumn"},
            {"PytajPo", "pytaj przed pobraniem danych z centrali"},
            {"PytajWy", "pytaj przed wysłaniem danych do centrali"},
            {"PokazWyPo", "pokaż przyciski wyślij i pobierz w tabelach"}};
        WhenModal<TFOpcje>([&](TFOpcje* d) {
            QCOMPARE(d->MaskEdit1->text(), QString::number(o.IloscProb));
            for (QCheckBox* box : d->findChildren<QCheckBox*>()) {
                if (box->text() == captions.value(key)) {
                    QCOMPARE(box->isChecked(), read != 0);
                }
            }
            Click(d->Anuluj);
        });
        window.OptionsAction()->trigger();

        QVERIFY(window.close());
        QFile file(paths.settingsFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("\r\n" + key + "=" + QByteArray::number(read) + "\r\n"));
    }

    // Switching the fitting on in the options dialog fits the table windows' columns.
    void autoColumnsFollowTheOptionsDialog() {
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::InFolder(dir.path());
        WriteText(paths.settingsFile, "[Opcje]\r\nAutoKolumny=0\r\n");
        TFMain window(paths);
        QVERIFY(StartWithNewProject(window));
        TableWindow* addresses = window.AddressWindow();
        const auto total = [addresses] {
            int sum = 0;
            for (int c = 0; c < addresses->ColumnCount(); ++c) {
                sum += addresses->ColumnWidth(c);
            }
            return sum;
        };
        QVERIFY(total() != addresses->Grid()->viewport()->width());
        WhenModal<TFOpcje>([](TFOpcje* d) {
            QVERIFY(!d->AutoKolumny->isChecked());
            Click(d->AutoKolumny);
            Click(d->Ok);
        });
        QTest::mouseClick(window.ToolBarButton(MainCommand::Options), Qt::LeftButton);
        QCOMPARE(window.session().options.AutoKolumny, 1);
        // The grid filled, or every column at its least and the grid scrolling sideways.
        int minimums = 0;
        for (int c = 0; c < addresses->ColumnCount(); ++c) {
            minimums += addresses->MinimumColumnWidth(c);
        }
        QCOMPARE(total(), std::max(addresses->Grid()->viewport()->width(), minimums));
    }

    // A project file given on the command line: opened after the password check in place
    // of the chooser; one that cannot be loaded is reported as a failed open is, and the
    // chooser follows.
    void projectFileGiven_data() {
        QTest::addColumn<bool>("checkOn");
        QTest::addColumn<QString>("password"); // empty: "ANULUJ" in the check
        QTest::addColumn<QString>("file");     // "good", "damaged", "missing", "folder"
        QTest::addColumn<bool>("chooseNew");   // in the chooser; false: "ANULUJ"
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("good file") << false << ""
                                   << "good" << true << QStringList{} << true;
        QTest::newRow("good file, check on") << true << "tajne"
                                             << "good" << true << QStringList{"check"} << true;
        QTest::newRow("good file, check refused")
            << true << ""
            << "good" << true << QStringList{"check"} << false;
        QTest::newRow("damaged file, new project")
            << false << ""
            << "damaged" << true << QStringList{"error", "chooser"} << true;
        QTest::newRow("missing file, new project")
            << false << ""
            << "missing" << true << QStringList{"error", "chooser"} << true;
        QTest::newRow("folder, check on, new project")
            << true << "tajne"
            << "folder" << true << QStringList{"check", "error", "chooser"} << true;
        QTest::newRow("damaged file, chooser ANULUJ")
            << false << ""
            << "damaged" << false << QStringList{"error", "chooser"} << false;
    }
    void projectFileGiven() {
        QFETCH(bool, checkOn);
        QFETCH(QString, password);
        QFETCH(QString, file);
        QFETCH(bool, chooseNew);
        QFETCH(QStringList, dialogs);
        QFETCH(bool, goesOn);
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::InFolder(dir.path());
        if (checkOn) {
            QVERIFY(!WritePasswordFile(paths.passwordFile, {1, "tajne"}));
        }
        const QString path = dir.filePath(QStringLiteral("obiekt.prc"));
        if (file == QLatin1String("good")) {
            Project saved;
            NewProject(saved);
            saved.globals.TAR = QTime(0, 7, 30);
            saved.ProjectFileName = path;
            QVERIFY(SaveProject(saved).ok);
        } else if (file == QLatin1String("damaged")) {
            WriteText(path, "#ver:1.7\r\n00:07:30\r\n");
        } else if (file == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("obiekt.prc")));
        }

        TFMain window(paths);
        window.CreateTableWindows();
        QStringList seen;
        if (checkOn) {
            WhenModal<TFCheckPass>([&](TFCheckPass* d) {
                seen << QStringLiteral("check");
                if (password.isEmpty()) {
                    Click(d->Anuluj);
                } else {
                    Type(d->Edit1, password);
                    Click(d->Ok);
                }
            });
        }
        if (dialogs.contains(QStringLiteral("error"))) {
            WhenModal<TFError>([&](TFError* d) {
                seen << QStringLiteral("error");
                QVERIFY(!window.isVisible());
                QVERIFY2(d->Label1->text().startsWith(
                             QStringLiteral("Wystąpił bład podczas próby załadowania pliku.")),
                         qPrintable(d->Label1->text()));
                Click(d->Button1);
            });
        }
        if (dialogs.contains(QStringLiteral("chooser"))) {
            WhenModal<TFOdczytZapis>([&](TFOdczytZapis* d) {
                seen << QStringLiteral("chooser");
                Click(chooseNew ? d->Nowy : d->Anuluj);
            });
        }
        QCOMPARE(window.FirstShow(path), goesOn);
        QCOMPARE(seen, dialogs);
        QCOMPARE(window.isVisible(), goesOn);
        const Project& project = window.session().project;
        if (!goesOn) {
            QVERIFY(project.ProjectFileName != path);
            return;
        }
        QVERIFY(!project.ProjectChanged());
        QCOMPARE(window.session().ErrorKind, 0);
        if (file == QLatin1String("good")) {
            QCOMPARE(project.ProjectFileName, path);
            QCOMPARE(project.globals.TAR, QTime(0, 7, 30));
        } else {
            QCOMPARE(project.ProjectFileName, QStringLiteral("beznazwy"));
            QCOMPARE(project.globals.TAR, GlobalSettings().TAR);
        }
        window.close();
    }

    // Every close attempt writes the settings file first, also one the user then cancels
    // in the save-changes question; only "ANULUJ" keeps the program open.
    void closeRequest() {
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::InFolder(dir.path());
        TFMain window(paths);
        QVERIFY(StartWithNewProject(window));
        window.session().options.IloscProb = 7;
        window.GlobalSettingsBar()->PasswordEditAt(1)->setFocus();
        QTest::keyClick(window.GlobalSettingsBar()->PasswordEditAt(1), Qt::Key_Home);
        QTest::keyClicks(window.GlobalSettingsBar()->PasswordEditAt(1), QStringLiteral("5"));
        QVERIFY(window.session().project.ProjectChanged());

        bool settingsWrittenFirst = false;
        WhenModal<TFZmiany>([&](TFZmiany* d) {
            QFile f(paths.settingsFile);
            settingsWrittenFirst =
                f.open(QIODevice::ReadOnly) && f.readAll().contains("IloscProb=7");
            Click(d->Anuluj);
        });
        QVERIFY(!window.close());
        QVERIFY(settingsWrittenFirst);
        QVERIFY(window.isVisible());

        WhenModal<TFZmiany>([](TFZmiany* d) { Click(d->NieZapisuj); });
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
        // The settings and password files only: no table store files of a data engine the
        // program does not use, neither beside the settings nor beside the program.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("Tervio.ini"), QStringLiteral("Tervio.pwd")}));
        QVERIFY(QDir(QCoreApplication::applicationDirPath())
                    .entryList({QStringLiteral("*.cds")}, QDir::Files)
                    .isEmpty());
    }

    // Sizes and places from the settings file are held to the screen (a table window to
    // the main window's area) before they are used: a size of tens of thousands of pixels
    // would black the screen and take all the memory, at every start.
    void savedPlacesAreHeldToTheScreen_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("40000 square")
            << QByteArray("[Opcje]\r\nWidth=40000\r\nHeight=40000\r\n"
                          "[Tabela adresow]\r\nWidth=40000\r\nHeight=40000\r\n"
                          "[Tabela stref]\r\nLeft=0\r\nTop=0\r\nWidth=40000\r\n"
                          "Height=40000\r\n");
        QTest::newRow("largest int")
            << QByteArray("[Opcje]\r\nLeft=2147483647\r\nTop=-2147483648\r\n"
                          "Width=2147483647\r\nHeight=2147483647\r\n"
                          "[Tabela MUW]\r\nLeft=2147483647\r\nTop=2147483647\r\n"
                          "Width=2147483647\r\nHeight=2147483647\r\n");
        QTest::newRow("from a larger screen")
            << QByteArray("[Opcje]\r\nLeft=1500\r\nTop=20\r\nWidth=790\r\nHeight=500\r\n"
                          "[Tabela adresow]\r\nLeft=1400\r\nTop=10\r\nWidth=300\r\n"
                          "Height=150\r\n[Tabela CP]\r\nLeft=-900\r\nTop=700\r\n"
                          "Width=200\r\nHeight=120\r\n");
    }
    void savedPlacesAreHeldToTheScreen() {
        QFETCH(QByteArray, settings);
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::InFolder(dir.path());
        WriteText(paths.settingsFile, settings);
        TFMain window(paths);
        QVERIFY(StartWithNewProject(window));
        const QRect screen = window.screen()->availableGeometry();
        const QRect outer = window.frameGeometry();
        QVERIFY2(screen.contains(outer), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                        .arg(outer.x())
                                                        .arg(outer.y())
                                                        .arg(outer.width())
                                                        .arg(outer.height())));
        const QRect area = window.TableArea()->viewport()->rect();
        QVERIFY(area.width() > 100 && area.height() > 50);
        for (TableWindow* table : window.TableWindows()) {
            const QRect place = window.FrameOf(table)->geometry();
            QVERIFY2(area.contains(place),
                     qPrintable(table->windowTitle() + QStringLiteral(": %1 %2 %3 %4")
                                                           .arg(place.x())
                                                           .arg(place.y())
                                                           .arg(place.width())
                                                           .arg(place.height())));
        }
        window.session().project.SetProjectChanged(false);
        window.close();
    }

    // A table window moved out of view comes back with its toolbar button.
    void toolbarButtonBringsATableWindowIntoView() {
        QTemporaryDir dir;
        TFMain window(AppPaths::InFolder(dir.path()));
        QVERIFY(StartWithNewProject(window));
        QMdiSubWindow* frame = window.FrameOf(window.AddressWindow());
        frame->move(window.TableArea()->viewport()->width() + 600, 30);
        QTest::mouseClick(window.ToolBarButton(MainCommand::ShowAddresses), Qt::LeftButton);
        QVERIFY(window.TableArea()->viewport()->rect().contains(frame->geometry()));
        window.session().project.SetProjectChanged(false);
        window.close();
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
