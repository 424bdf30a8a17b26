#include "apppaths.h"
#include "passwordfile.h"
#include "settingsfile.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include "asnobody.h"

#include <sys/stat.h>
#include <unistd.h>
#else
#include <QCoreApplication>
#endif

// The settings file reader and writer, and where the program's files live.
class TestSettingsFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    void sectionsAndKeysStandAsGiven() {
        SettingsFile s;
        s.SetValue(QStringLiteral("Opcje"), QStringLiteral("Port"), QStringLiteral("COM2"));
        s.SetIntValue(QStringLiteral("Tabela adresow"), QStringLiteral("Tabela_Column_0_Width"),
                      64);
        s.SetIntValue(QStringLiteral("Opcje"), QStringLiteral("IloscProb"), 3);
        s.SetIntValue(QStringLiteral("Tabela MUW"), QStringLiteral("MUW_Column_12_Width"), -5);
        const QString path = Path(QStringLiteral("names.ini"));
        QVERIFY(!s.Save(path));
        // The order of first setting, CR LF, and a space in a section name kept as a space.
        QCOMPARE(ReadFile(path), QByteArray("[Opcje]\r\nPort=COM2\r\nIloscProb=3\r\n"
                                            "\r\n[Tabela adresow]\r\nTabela_Column_0_Width=64\r\n"
                                            "\r\n[Tabela MUW]\r\nMUW_Column_12_Width=-5\r\n"));
        // Qt's own reader takes the file as well, so a user's tools can read it.
        QSettings qt(path, QSettings::IniFormat);
        QCOMPARE(qt.value(QStringLiteral("Tabela adresow/Tabela_Column_0_Width")).toInt(), 64);
    }

    void readsWhatOthersWrote() {
        // LF or CR LF, blanks around names and values, comments, letter case of names,
        // a section given twice, lines that are no entry.
        const QByteArray text = "; comment\n"
                                "stray=1\n"
                                "[opcje]\r\n"
                                "  Port =  /dev/ttyUSB0 \r\n"
                                "no equals sign\n"
                                "=nameless\n"
                                "[Tabela stref]\n"
                                "Strefy_Column_1_Width=80\n"
                                "[OPCJE]\n"
                                "PytajPo=0\n"
                                "Unknown=keep me\n";
        SettingsFile s;
        s.Parse(text);
        QCOMPARE(s.Sections(),
                 QStringList({QStringLiteral("opcje"), QStringLiteral("Tabela stref")}));
        QCOMPARE(s.Value(QStringLiteral("Opcje"), QStringLiteral("PORT")),
                 QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(s.IntValue(QStringLiteral("Opcje"), QStringLiteral("PytajPo"), 1), 0);
        QCOMPARE(
            s.IntValue(QStringLiteral("Tabela stref"), QStringLiteral("Strefy_Column_1_Width"), 0),
            80);
        QVERIFY(!s.Contains(QStringLiteral("Opcje"), QStringLiteral("stray")));
        QVERIFY(!s.Contains(QStringLiteral("Opcje"), QString()));

        // Rewriting changes one value and keeps everything else.
        s.SetValue(QStringLiteral("OPCJE"), QStringLiteral("port"), QStringLiteral("COM4"));
        const QByteArray out = s.Format();
        QCOMPARE(out, QByteArray("[opcje]\r\nPort=COM4\r\nPytajPo=0\r\nUnknown=keep me\r\n"
                                 "\r\n[Tabela stref]\r\nStrefy_Column_1_Width=80\r\n"));
    }

    void integerValues_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "12" << 12;
        QTest::newRow("two") << "2" << 2;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("blanks around") << " 7 " << 7;
        QTest::newRow("empty") << "" << 99;
        QTest::newRow("word") << "tak" << 99;
        QTest::newRow("hex") << "0x10" << 99;
        QTest::newRow("trailing text") << "5px" << 99;
        QTest::newRow("too large") << "99999999999" << 99;
    }
    void integerValues() {
        QFETCH(QString, value);
        QFETCH(int, expected);
        SettingsFile s;
        s.Parse("[Opcje]\r\nIloscProb=" + value.toLatin1() + "\r\n");
        QCOMPARE(s.IntValue(QStringLiteral("Opcje"), QStringLiteral("IloscProb"), 99), expected);
        QCOMPARE(s.IntValue(QStringLiteral("Opcje"), QStringLiteral("Missing"), 42), 42);
        QCOMPARE(s.IntValue(QStringLiteral("Missing"), QStringLiteral("IloscProb"), 41), 41);
    }

    void windows1250Values() {
        const QString path = Path(QStringLiteral("cp1250.ini"));
        WriteFile(path, "[Opcje]\r\nPort=\xa3\xf3\x64\x9f\r\n");
        SettingsFile s;
        QVERIFY(!s.Load(path));
        QCOMPARE(s.Value(QStringLiteral("Opcje"), QStringLiteral("Port")), QStringLiteral("Łódź"));
        QVERIFY(!s.Save(path));
        QCOMPARE(ReadFile(path), QByteArray("[Opcje]\r\nPort=\xa3\xf3\x64\x9f\r\n"));
    }

    // One name or value that cannot stand in the file is left out and named, with why
    // (in Polish, as every message of the program); the rest of the file is written.
    void unwritableEntryIsLeftOutAndNamed_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("leftKey"); // empty: the whole section
        const QByteArray rest = "[Opcje]\r\nPort=COM1\r\nIloscProb=5\r\n";
        // The section stays, without the entry.
        const QByteArray report = rest + "\r\n[Raport]\r\n";
        QTest::newRow("a fire in the site")
            << "Raport"
            << "Obiekt" << QStringLiteral("Budynek 🔥 A") << report
            << QStringLiteral("wartość zawiera znak spoza strony kodowej Windows-1250: „🔥”")
            << QStringLiteral("Obiekt");
        QTest::newRow("Cyrillic, each character once")
            << "Raport"
            << "Obiekt" << QStringLiteral("Жук и жаба") << report
            << QStringLiteral("wartość zawiera znaki spoza strony kodowej Windows-1250: "
                              "„Жукижаб”")
            << QStringLiteral("Obiekt");
        QTest::newRow("numero sign") << "Raport"
                                     << "Wykonawca" << QStringLiteral("№ 5") << report
                                     << QStringLiteral("wartość zawiera znak spoza strony "
                                                       "kodowej Windows-1250: „№”")
                                     << QStringLiteral("Wykonawca");
        QTest::newRow("line break")
            << "Raport"
            << "Obiekt" << QStringLiteral("A\r\n[Opcje]") << report
            << QStringLiteral("wartość zawiera znak końca wiersza") << QStringLiteral("Obiekt");
        QTest::newRow("in a key") << "Opcje" << QStringLiteral("Ж") << QStringLiteral("1") << rest
                                  << QStringLiteral("nazwa zawiera znak spoza strony kodowej "
                                                    "Windows-1250: „Ж”")
                                  << QStringLiteral("Ж");
        QTest::newRow("in a section name")
            << QStringLiteral("Okno Ж") << "Left" << QStringLiteral("3") << rest
            << QStringLiteral("nazwa sekcji zawiera znak spoza strony kodowej Windows-1250: „Ж”")
            << QString();
    }
    void unwritableEntryIsLeftOutAndNamed() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, written);
        QFETCH(QString, reason);
        QFETCH(QString, leftKey);
        const QString path = Path(QStringLiteral("keep.ini"));
        WriteFile(path, "[Opcje]\r\nPort=COM1\r\n");
        SettingsFile s;
        QVERIFY(!s.Load(path));
        s.SetValue(QStringLiteral("Opcje"), QStringLiteral("IloscProb"), QStringLiteral("5"));
        s.SetValue(section, key, value);
        std::vector<SettingsFile::LeftOut> leftOut;
        const std::optional<QString> error = s.Save(path, &leftOut);
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QCOMPARE(ReadFile(path), written);
        QCOMPARE(leftOut.size(), size_t(1));
        QCOMPARE(leftOut[0].section, section);
        QCOMPARE(leftOut[0].key, leftKey);
        QCOMPARE(leftOut[0].reason, reason);
    }

    // A line that could not be written back as it was read is dropped when the file is
    // read, the rest kept, so that the settings can still be saved.
    void linesThatCannotBeWrittenBackAreDropped_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("carriage return in a value") << QByteArray("Foo=a\rb");
        QTest::newRow("carriage return in a key") << QByteArray("Fo\ro=ab");
        QTest::newRow("carriage return before an equals sign") << QByteArray("Foo=x\r=y");
        // Blanks as Windows-1250 has them (0xA0): no name is left once they are trimmed.
        QTest::newRow("key of blanks only") << QByteArray(" \xa0=x");
    }
    void linesThatCannotBeWrittenBackAreDropped() {
        QFETCH(QByteArray, line);
        const QString path = Path(QStringLiteral("cr.ini"));
        WriteFile(path, "[Opcje]\r\nPort=COM2\r\n" + line +
                            "\r\nIloscProb=5\r\n"
                            "[Tabela adresow]\r\nLeft=7\r\n");
        SettingsFile s;
        QVERIFY(!s.Load(path));
        QCOMPARE(s.Keys(QStringLiteral("Opcje")),
                 (QStringList{QStringLiteral("Port"), QStringLiteral("IloscProb")}));
        s.SetIntValue(QStringLiteral("Opcje"), QStringLiteral("IloscProb"), 4);
        const std::optional<QString> error = s.Save(path);
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QCOMPARE(ReadFile(path), QByteArray("[Opcje]\r\nPort=COM2\r\nIloscProb=4\r\n\r\n"
                                            "[Tabela adresow]\r\nLeft=7\r\n"));
    }

    // A no-break space before "[" is trimmed as any blank: the line is a section here and
    // after a save alike (it used to be a name "[Foo" here and a section after a save).
    void noBreakSpaceBeforeABracketStartsASection() {
        SettingsFile s;
        s.Parse("[Opcje]\r\n\xa0[Foo]\r\nLeft=3\r\n");
        QCOMPARE(s.Sections(), (QStringList{QStringLiteral("Opcje"), QStringLiteral("Foo")}));
        SettingsFile again;
        again.Parse(s.Format());
        QCOMPARE(again.Sections(), s.Sections());
        QCOMPARE(again.Value(QStringLiteral("Foo"), QStringLiteral("Left")), QStringLiteral("3"));
    }

    // A section whose name could not be written back goes with its entries.
    void sectionThatCannotBeWrittenBackIsDropped() {
        SettingsFile s;
        s.Parse("[Op\rcje]\r\nPort=COM3\r\n[Opcje]\r\nIloscProb=2\r\n");
        QCOMPARE(s.Sections(), QStringList{QStringLiteral("Opcje")});
        QCOMPARE(s.Keys(QStringLiteral("Opcje")), QStringList{QStringLiteral("IloscProb")});
        std::vector<SettingsFile::LeftOut> leftOut;
        QCOMPARE(s.Format(&leftOut), QByteArray("[Opcje]\r\nIloscProb=2\r\n"));
        QVERIFY(leftOut.empty());
    }

#ifdef Q_OS_UNIX
    // A settings folder that cannot be made (an installed program run by a user whose
    // ~/.config cannot be written) gives its own reason, not "no such file".
    void folderThatCannotBeMadeGivesItsReason() {
        const QString config = Path(QStringLiteral("readonly-home/.config"));
        QVERIFY(QDir().mkpath(config));
        for (const QString& folder : {dir_.path(), Path(QStringLiteral("readonly-home")), config}) {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther);
        }
        const QString settingsPath = config + QStringLiteral("/kvn80/Tervio.ini");
        const QString passwordPath = config + QStringLiteral("/kvn80/Tervio.pwd");
        const std::optional<QString> reasons = AsNobody([&] {
            SettingsFile s;
            s.SetValue(QStringLiteral("Opcje"), QStringLiteral("Port"), QStringLiteral("COM1"));
            return s.Save(settingsPath).value_or(QStringLiteral("saved")) + QLatin1Char('|') +
                   WritePasswordFile(passwordPath, {}).value_or(QStringLiteral("saved"));
        });
        QVERIFY(reasons);
        QCOMPARE(*reasons, QStringLiteral("Brak uprawnień|Brak uprawnień"));
        QVERIFY(!QFileInfo::exists(config + QStringLiteral("/kvn80")));
    }
#endif

    void missingAndUnwritableFiles() {
        SettingsFile s;
        s.SetValue(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"));
        QVERIFY(!s.Load(Path(QStringLiteral("none.ini"))));
        QVERIFY(s.Sections().isEmpty());

        // A folder that cannot exist: its parent is a regular file.
        const QString blocker = Path(QStringLiteral("plainfile"));
        WriteFile(blocker, "x");
        s.SetValue(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"));
        const std::optional<QString> error = s.Save(blocker + QStringLiteral("/Tervio.ini"));
        QVERIFY(error);
        QVERIFY2(!error->isEmpty(), "the reason is given");
        // Only a regular file of a sensible size is read: a folder, a fifo (which would
        // block the start) or a huge file are refused at once.
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("adir.ini")));
        QVERIFY(s.Load(Path(QStringLiteral("adir.ini"))));
#ifdef Q_OS_UNIX
        const QString fifo = Path(QStringLiteral("fifo.ini"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(s.Load(fifo));
#endif
        const QString huge = Path(QStringLiteral("huge.ini"));
        WriteFile(huge, "[Opcje]\r\nPort=COM2\r\n" + QByteArray(kMaxSettingsFileSize, ';'));
        QVERIFY(s.Load(huge));
        QVERIFY(s.Sections().isEmpty());
    }

    void placesOfTheFiles() {
        const QString config = Path(QStringLiteral("home/.config/kvn80"));
        const QString documents = Path(QStringLiteral("home/Dokumenty"));

        // A program folder that can be written holds all three.
        const AppPaths local = AppPaths::LocateIn(dir_.path(), config, documents);
        QCOMPARE(local.settingsFile, Path(QStringLiteral("Tervio.ini")));
        QCOMPARE(local.passwordFile, Path(QStringLiteral("Tervio.pwd")));
        QCOMPARE(local.projectsFolder, Path(QStringLiteral("projekty")));
        QVERIFY(!QFileInfo::exists(config));

        // One that cannot (here: it is no folder at all) sends them to the user's folders.
        const QString notAFolder = Path(QStringLiteral("kvn80-binary"));
        WriteFile(notAFolder, "x");
        const AppPaths installed = AppPaths::LocateIn(notAFolder, config, documents);
        QCOMPARE(installed.settingsFile, config + QStringLiteral("/Tervio.ini"));
        QCOMPARE(installed.passwordFile, config + QStringLiteral("/Tervio.pwd"));
        QCOMPARE(installed.projectsFolder, documents + QStringLiteral("/projekty"));
        QVERIFY2(QFileInfo(config).isDir(), "the configuration folder is made for the files");
        QVERIFY2(!QFileInfo::exists(installed.projectsFolder), "projekty is not made");

#ifdef Q_OS_UNIX
        // A program in a system folder is an installed one, even for root who could write
        // there.
        for (const QString& system : {QStringLiteral("/usr/bin"), QStringLiteral("/bin")}) {
            QCOMPARE(AppPaths::LocateIn(system, config, documents).settingsFile,
                     config + QStringLiteral("/Tervio.ini"));
        }

        if (::geteuid() != 0) { // root may write anywhere
            QDir(dir_.path()).mkdir(QStringLiteral("readonly"));
            const QString readOnly = Path(QStringLiteral("readonly"));
            QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            QCOMPARE(AppPaths::LocateIn(readOnly, config, documents).settingsFile,
                     config + QStringLiteral("/Tervio.ini"));
        }
#endif
    }

#ifdef Q_OS_WIN
    // A program under Program Files or the Windows folder is an installed one, even for an
    // administrator who could write there: its user's files go to %APPDATA%\kvn80.
    void placesOfTheFilesOnWindows() {
        struct Variable { // set for the test, put back after it
            const char* name;
            QByteArray before = qgetenv(name);
            bool was = qEnvironmentVariableIsSet(name);
            ~Variable() { was ? qputenv(name, before) : qunsetenv(name); }
            void Set(const QString& path) {
                qputenv(name, QDir::toNativeSeparators(path).toUtf8());
            }
        } programFiles{"ProgramFiles"}, programFilesX86{"ProgramFiles(x86)"}, appData{"APPDATA"};
        const QString config = Path(QStringLiteral("Dane/kvn80"));
        const QString documents = Path(QStringLiteral("Dokumenty"));
        const QString installed = config + QStringLiteral("/Tervio.ini");
        programFiles.Set(Path(QStringLiteral("Program Files")));
        programFilesX86.Set(Path(QStringLiteral("Program Files (x86)")));
        for (const QString& program :
             {QStringLiteral("Program Files/KVN80"), QStringLiteral("program files/kvn80/bin"),
              QStringLiteral("Program Files (x86)/KVN80")}) {
            QVERIFY(QDir().mkpath(Path(program)));
            QCOMPARE(AppPaths::LocateIn(Path(program), config, documents).settingsFile, installed);
            QCOMPARE(AppPaths::LocateIn(QDir::toNativeSeparators(Path(program)), config, documents)
                         .settingsFile,
                     installed);
        }
        // A folder whose name only begins the same is a folder like any other.
        const QString beside = Path(QStringLiteral("Program Files-kopia/KVN80"));
        QVERIFY(QDir().mkpath(beside));
        QCOMPARE(AppPaths::LocateIn(beside, config, documents).settingsFile,
                 beside + QStringLiteral("/Tervio.ini"));

        // This test program as an installed one: its files in %APPDATA%.
        programFiles.Set(QCoreApplication::applicationDirPath());
        appData.Set(Path(QStringLiteral("Roaming")));
        QCOMPARE(AppPaths::Locate().settingsFile, Path(QStringLiteral("Roaming/kvn80/Tervio.ini")));
        QCOMPARE(AppPaths::Locate().passwordFile, Path(QStringLiteral("Roaming/kvn80/Tervio.pwd")));
    }
#endif
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settingsfile.moc"
