#include "modaltesting.h"
#include "model.h"
#include "passwordedit.h"
#include "passwordfile.h"
#include "projectfile.h"
#include "settingsbar.h"
#include "tfcheckpass.h"
#include "tferror.h"
#include "tfmain.h"
#include "tfodczytzapis.h"
#include "tfopcje.h"
#include "tftabela.h"
#include "tfzmiany.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace ModalTesting;

namespace {

void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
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
        window.session().project.ProjectChanged = true;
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
        QVERIFY(!window.session().project.ProjectChanged);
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
        window.CreateTableWindows();
        WhenModal<TFOdczytZapis>([](TFOdczytZapis* d) { Click(d->Nowy); });
        QVERIFY(window.FirstShow());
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
        int total = 0;
        for (int c = 0; c < addresses->ColumnCount(); ++c) {
            total += addresses->ColumnWidth(c);
        }
        QCOMPARE(total == addresses->Grid()->viewport()->width(), o.AutoKolumny != 0);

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
        window.CreateTableWindows();
        WhenModal<TFOdczytZapis>([](TFOdczytZapis* d) { Click(d->Nowy); });
        QVERIFY(window.FirstShow());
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
        QCOMPARE(total(), addresses->Grid()->viewport()->width());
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
        QVERIFY(!project.ProjectChanged);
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
        window.CreateTableWindows();
        WhenModal<TFOdczytZapis>([](TFOdczytZapis* d) { Click(d->Nowy); });
        QVERIFY(window.FirstShow());
        window.session().options.IloscProb = 7;
        window.GlobalSettingsBar()->PasswordEditAt(1)->setFocus();
        QTest::keyClick(window.GlobalSettingsBar()->PasswordEditAt(1), Qt::Key_Home);
        QTest::keyClicks(window.GlobalSettingsBar()->PasswordEditAt(1), QStringLiteral("5"));
        QVERIFY(window.session().project.ProjectChanged);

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
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
