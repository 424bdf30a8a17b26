#include "fakeui.h"
#include "model.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "propagation.h"
#include "session.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// A project with something in every part of the file that differs from the defaults.
void MakeBusyProject(Project& p) {
    p.globals.TAR = QTime(0, 3, 20);
    p.globals.TS = QTime(0, 39, 50);
    p.globals.passwordLevel1 = "4 ";
    p.globals.passwordLevel2 = " 5 ";
    p.globals.passwordLevel3 = "9876";
    p.globals.staffPresent = true;
    p.globals.autoChange = true;
    p.globals.autoChangeTime = QTime(6, 30, 0);
    EditRow(p.Strefy, 3, [](TableStore& s) {
        s.SetText(Strefy::nazwa_strefy, "PARTER WSCH");
        s.SetInteger(Strefy::typ_str, 1);
        s.SetInteger(Strefy::blok_str, 1);
    });
    EditRow(p.Tabela, 10, [](TableStore& s) {
        s.SetInteger(Tabela::nr_str, 3);
        s.SetInteger(Tabela::w_systemie, 3);
        s.SetInteger(Tabela::typ_adr, 2);
        s.SetText(Tabela::nazwa_adr, "KOTŁOWNIA");
    });
    EditRow(p.Tabela, 499, [](TableStore& s) {
        s.SetInteger(Tabela::nr_str, 50);
        s.SetInteger(Tabela::blok_adr, 1);
        s.SetText(Tabela::nazwa_adr, "\x81\x83\x88\x90\x98\xa5\xb9\xff");
    });
    EditRow(p.MUW, 1, [](TableStore& s) {
        s.SetInteger(MUW::w_systemie, 1);
        s.SetInteger(MUW::zalaczanie, 7);
        s.SetInteger(MUW::el_zal_1, 1007);
        s.SetInteger(MUW::el_zal_4, 212);
        s.SetTime(MUW::czas_t_d, 90000);
        s.SetInteger(MUW::test_petli, 1);
        s.SetInteger(MUW::wyl_stop, 1);
        s.SetText(MUW::nazwa_uw, " SYRENA  ");
    });
    EditRow(p.CP, 4, [](TableStore& s) { s.SetInteger(CP::w_systemie, 1); });
    p.view.addressFilter = 1;
    p.view.zoneFilter = 2;
    p.view.addressSortColumn = 6;
    p.view.muwSortColumn = 8;
    p.view.cpSortColumn = 1;
    ApplyViewState(p);
}

} // namespace

class TestProjectFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Loads bytes as a project file into a session; returns the load status.
    LoadResult LoadBytes(Session& s, const QByteArray& bytes,
                         const QString& name = QStringLiteral("in.prc")) {
        WriteFile(Path(name), bytes);
        s.project.ProjectFileName = Path(name);
        return LoadProject(s);
    }

    QByteArray NewProjectFile() {
        Project p;
        return FormatProjectFile(p);
    }

  private slots:
    void newProjectFileLines() {
        Project p;
        p.ProjectFileName = Path(QStringLiteral("new.prc"));
        QVERIFY(SaveProject(p).ok);
        const QByteArray file = ReadFile(p.ProjectFileName);
        QCOMPARE(file.count("\r\n"), 3543);
        QCOMPARE(file.count('\n'), 3543);
        const QList<QByteArray> lines = Lines(file);
        QCOMPARE(lines.size(), 3543);
        QCOMPARE(lines.mid(0, 5),
                 (QList<QByteArray>{"#ver:1.7", "00:00:40", "00:00:40", "00:01:30", "00:02:00"}));
        QCOMPARE(lines[8], QByteArray("0"));
        QCOMPARE(lines[10], QByteArray("00:00:00"));
        QCOMPARE(lines[11], QByteArray("1"));
        QCOMPARE(lines[17], QByteArray("URZ_WY_NR_01"));
        QCOMPARE(lines[23], QByteArray("00:00:00"));
        QCOMPARE(lines[275], QByteArray("STREFA_NR_01"));
        QCOMPARE(lines[526], QByteArray("ADRES_NR_000"));
        QCOMPARE(lines.mid(3529, 10),
                 (QList<QByteArray>{"1", "0", "0", "1", "0", "0", "1", "0", "1", "0"}));
        QCOMPARE(lines.mid(3539, 4), (QList<QByteArray>{"0", "0", "0", "0"}));
        QVERIFY(!p.ProjectChanged);
    }

    void roundTripKeepsEverything() {
        Session a;
        MakeBusyProject(a.project);
        a.project.ProjectFileName = Path(QStringLiteral("busy.prc"));
        a.project.ProjectChanged = true;
        QVERIFY(SaveProject(a.project).ok);
        QVERIFY(!a.project.ProjectChanged);
        const QByteArray first = ReadFile(a.project.ProjectFileName);

        Session b;
        b.project.ProjectChanged = true;
        b.project.ProjectFileName = a.project.ProjectFileName;
        QCOMPARE(LoadProject(b).status, LoadStatus::Loaded);
        QVERIFY(!b.project.ProjectChanged);
        QCOMPARE(b.project.ProjectFileName, a.project.ProjectFileName);
        CompareProjects(a.project, b.project);
        QCOMPARE(b.project.globals.passwordLevel2, QByteArray(" 5 "));
        QCOMPARE(FieldOf(b.project.Tabela, 499, Tabela::nazwa_adr),
                 QByteArray("\x81\x83\x88\x90\x98\xa5\xb9\xff"));
        QCOMPARE(FieldOf(b.project.Tabela, 10, Tabela::nazwa_strefy), QByteArray("PARTER WSCH"));

        b.project.ProjectFileName = Path(QStringLiteral("busy2.prc"));
        QVERIFY(SaveProject(b.project).ok);
        QCOMPARE(ReadFile(b.project.ProjectFileName), first);
    }

    void rowsAreWrittenInTheTableOrder() {
        Project p;
        EditRow(p.Tabela, 5, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "AAA"); });
        p.view.addressSortColumn = 6; // by name
        p.View(TableId::Tabela).ApplySort();
        const QList<QByteArray> lines = Lines(FormatProjectFile(p));
        QCOMPARE(lines[521], QByteArray("5"));
        QCOMPARE(lines[526], QByteArray("AAA"));
        QCOMPARE(lines[527], QByteArray("0"));
        // Reading puts the rows back by their keys, whatever their order.
        Session s;
        QCOMPARE(LoadBytes(s, JoinCrLf(lines)).status, LoadStatus::Loaded);
        CompareProjects(s.project, p);
    }

    void lineEndingsAndBlankLinesDoNotMatter() {
        Session reference;
        MakeBusyProject(reference.project);
        const QByteArray crlf = FormatProjectFile(reference.project);
        QByteArray lf = crlf;
        lf.replace("\r\n", "\n");
        QByteArray spaced = crlf;
        spaced.replace("\r\n", "\r\n\r\n  \t\n");
        for (const QByteArray& bytes : {lf, spaced}) {
            Session s;
            QCOMPARE(LoadBytes(s, bytes).status, LoadStatus::Loaded);
            CompareProjects(s.project, reference.project);
        }
    }

    void versions_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("withStaffLines");
        QTest::newRow("1.6") << QByteArray("#ver:1.6") << false;
        QTest::newRow("# alone") << QByteArray("#") << false;
        QTest::newRow("#ver: empty") << QByteArray("#ver:") << false;
        QTest::newRow("1.10 is older") << QByteArray("#ver:1.10") << false;
        QTest::newRow("1.7") << QByteArray("#ver:1.7") << true;
        QTest::newRow("1.8") << QByteArray("#ver:1.8") << true;
        QTest::newRow("1.7a is newer") << QByteArray("#ver:1.7a") << true;
        QTest::newRow("only # tested") << QByteArray("#abcd1.9") << true;
    }
    void versions() {
        QFETCH(QByteArray, header);
        QFETCH(bool, withStaffLines);
        Project source;
        source.globals.staffPresent = true;
        source.globals.autoChange = true;
        source.globals.autoChangeTime = QTime(7, 0, 0);
        EditRow(source.MUW, 2, [](TableStore& s) { s.SetText(MUW::nazwa_uw, "SYRENA"); });
        QList<QByteArray> lines = Lines(FormatProjectFile(source));
        lines[0] = header;
        if (!withStaffLines) {
            lines.remove(8, 3);
        }
        Session s;
        QCOMPARE(LoadBytes(s, JoinCrLf(lines)).status, LoadStatus::Loaded);
        QCOMPARE(s.project.globals.staffPresent, withStaffLines);
        QCOMPARE(s.project.globals.autoChange, withStaffLines);
        QCOMPARE(s.project.globals.autoChangeTime,
                 withStaffLines ? QTime(7, 0, 0) : QTime(0, 0, 0));
        QCOMPARE(FieldOf(s.project.MUW, 2, MUW::nazwa_uw), QByteArray("SYRENA"));
    }

    void versionComparison() {
        QVERIFY(VersionAtLeast("1.7", "1.7"));
        QVERIFY(VersionAtLeast("1.8", "1.7"));
        QVERIFY(VersionAtLeast("2", "1.7"));
        QVERIFY(!VersionAtLeast("1.10", "1.7"));
        QVERIFY(!VersionAtLeast("1.", "1.7"));
        QVERIFY(!VersionAtLeast("", "1.7"));
        QVERIFY(VersionAtLeast("1.70", "1.7"));
    }

    void underscoresAndBlanks() {
        QList<QByteArray> lines = Lines(NewProjectFile());
        lines[526] = "A_B";           // address 0
        lines[275] = "PARTER_WSCHOD"; // zone 1, longer than a name
        lines[5] = "1_";              // level 1 password with a blank
        Session s;
        QCOMPARE(LoadBytes(s, JoinCrLf(lines)).status, LoadStatus::Loaded);
        QCOMPARE(FieldOf(s.project.Tabela, 0, Tabela::nazwa_adr), QByteArray("A B"));
        QCOMPARE(FieldOf(s.project.Strefy, 1, Strefy::nazwa_strefy), QByteArray("PARTER WSCHO"));
        QCOMPARE(s.project.globals.passwordLevel1, QByteArray("1 "));
        const QList<QByteArray> saved = Lines(FormatProjectFile(s.project));
        QCOMPARE(saved[526], QByteArray("A_B"));
        QCOMPARE(saved[275], QByteArray("PARTER_WSCHO"));
        QCOMPARE(saved[5], QByteArray("1_"));
        EditRow(s.project.Strefy, 1,
                [](TableStore& t) { t.SetText(Strefy::nazwa_strefy, "PARTER WSCHOD"); });
        QCOMPARE(Lines(FormatProjectFile(s.project))[275], QByteArray("PARTER_WSCHO"));
        EditRow(s.project.Strefy, 1, [](TableStore& t) { t.SetText(Strefy::nazwa_strefy, ""); });
        s.project.globals.passwordLevel3 = "";
        const QList<QByteArray> empty = Lines(FormatProjectFile(s.project));
        QCOMPARE(empty[275], QByteArray("_"));
        QCOMPARE(empty[7], QByteArray("_"));
        QCOMPARE(empty.size(), 3543);
    }

    void limitsAreSnappedOnLoad() {
        QList<QByteArray> lines = Lines(NewProjectFile());
        lines[1] = "00:00:45";
        lines[2] = "00:41:00";
        lines[3] = "0:5:1"; // the reader takes short forms too
        Session s;
        QCOMPARE(LoadBytes(s, JoinCrLf(lines)).status, LoadStatus::Loaded);
        QCOMPARE(s.project.globals.TAR, QTime(0, 0, 40));
        QCOMPARE(s.project.globals.TP, QTime(0, 39, 0));
        QCOMPARE(s.project.globals.TS, QTime(0, 5, 10));
    }

    void fixedOutputsOnLoad() {
        // Device 6 ("12") given zalaczanie 0, written as the first device record.
        QList<QByteArray> lines = Lines(NewProjectFile());
        QList<QByteArray> device1 = lines.mid(11, 13);
        QList<QByteArray> device6 = lines.mid(11 + 5 * 13, 13);
        device6[2] = "0"; // zalaczanie
        device6[3] = "0"; // wylaczanie
        device6[5] = "1"; // styki
        for (int i = 0; i < 13; ++i) {
            lines[11 + i] = device6[i];
            lines[11 + 5 * 13 + i] = device1[i];
        }
        Session s;
        QCOMPARE(LoadBytes(s, JoinCrLf(lines)).status, LoadStatus::Loaded);
        QCOMPARE(FieldOf(s.project.MUW, 6, MUW::zalaczanie), QByteArray("5"));
        QCOMPARE(FieldOf(s.project.MUW, 6, MUW::styki), QByteArray("0"));
        QCOMPARE(FieldOf(s.project.MUW, 6, MUW::wylaczanie), QByteArray("1"));
        QCOMPARE(FieldOf(s.project.MUW, 1, MUW::nazwa_uw), QByteArray("URZ WY NR 01"));
    }

    void filterFlags_data() {
        QTest::addColumn<QList<QByteArray>>("flags");
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<QList<int>>("rowCounts");
        QTest::addColumn<QList<QByteArray>>("savedFlags");
        const QList<QByteArray> plain{"1", "0", "0", "1", "0", "0", "1", "0", "1", "0"};
        QTest::newRow("defaults") << plain << QList<int>{0, 0, 0, 0} << QList<int>{500, 50, 20, 4}
                                  << plain;
        QTest::newRow("last flag wins")
            << QList<QByteArray>{"1", "1", "0", "0", "1", "1", "1", "1", "0", "1"}
            << QList<int>{1, 2, 1, 1} << QList<int>{1, 1, 1, 1}
            << QList<QByteArray>{"0", "1", "0", "0", "0", "1", "0", "1", "0", "1"};
        QTest::newRow("none selected")
            << QList<QByteArray>{"0", "0", "0", "0", "0", "0", "0", "0", "0", "2"}
            << QList<int>{kNoFilterChoice, kNoFilterChoice, kNoFilterChoice, kNoFilterChoice}
            << QList<int>{500, 1, 20, 4} // zones with none selected show the blocked ones
            << QList<QByteArray>{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
    }
    void filterFlags() {
        QFETCH(QList<QByteArray>, flags);
        QFETCH(QList<int>, choices);
        QFETCH(QList<int>, rowCounts);
        QFETCH(QList<QByteArray>, savedFlags);
        Project source;
        EditRow(source.Tabela, 20, [](TableStore& s) { s.SetInteger(Tabela::w_systemie, 1); });
        EditRow(source.Strefy, 7, [](TableStore& s) { s.SetInteger(Strefy::blok_str, 1); });
        EditRow(source.MUW, 3, [](TableStore& s) { s.SetInteger(MUW::w_systemie, 1); });
        EditRow(source.CP, 2, [](TableStore& s) { s.SetInteger(CP::w_systemie, 1); });
        QList<QByteArray> lines = Lines(FormatProjectFile(source));
        for (int i = 0; i < 10; ++i) {
            lines[3529 + i] = flags[i];
        }
        Session s;
        QCOMPARE(LoadBytes(s, JoinCrLf(lines)).status, LoadStatus::Loaded);
        int i = 0;
        for (TableId table : kAllTables) {
            QCOMPARE(s.project.view.Filter(table), choices[i]);
            QCOMPARE(s.project.Table(table).RowCount(), rowCounts[i]);
            ++i;
        }
        QCOMPARE(Lines(FormatProjectFile(s.project)).mid(3529, 10), savedFlags);
    }

    void sortColumnsAreApplied() {
        QList<QByteArray> lines = Lines(NewProjectFile());
        lines[526 + 6 * 3] = "AAA"; // address 3
        lines[3539] = "6";
        Session s;
        QCOMPARE(LoadBytes(s, JoinCrLf(lines)).status, LoadStatus::Loaded);
        QCOMPARE(s.project.view.addressSortColumn, 6);
        QCOMPARE(s.project.Tabela.IndexName(), QByteArray("i_nazwa_adr"));
        QCOMPARE(ViewKeys(s.project.Tabela).mid(0, 3), (QList<int>{3, 0, 1}));
    }

    // A damaged file is rejected as a whole: the error dialog of kind 4, then a new project.
    void damagedFilesAreRejected_data() {
        QTest::addColumn<QByteArray>("bytes");
        QList<QByteArray> good = Lines(NewProjectFile());
        auto with = [&](int line, const QByteArray& value) {
            QList<QByteArray> l = good;
            l[line - 1] = value;
            return JoinCrLf(l);
        };
        QTest::newRow("no #") << with(1, "ver:1.7");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("only blanks") << QByteArray(" \r\n\t\n");
        QTest::newRow("header only") << QByteArray("#ver:1.7\r\n");
        QTest::newRow("ends in the devices") << JoinCrLf(good.mid(0, 100));
        QTest::newRow("ends before the sort columns") << JoinCrLf(good.mid(0, 3539));
        QTest::newRow("last value missing") << JoinCrLf(good.mid(0, 3542));
        QTest::newRow("limit not a time") << with(2, "0040");
        QTest::newRow("limit garbage") << with(2, "abc");
        QTest::newRow("hour 24") << with(11, "24:00:00");
        QTest::newRow("flag not a number") << with(9, "x");
        QTest::newRow("code not a number") << with(13, "1a");
        QTest::newRow("hex number") << with(13, "$1");
        QTest::newRow("number too big") << with(13, "99999999999");
        QTest::newRow("delay not a time") << with(24, "00_01_30");
        QTest::newRow("token of 80") << with(18, QByteArray(80, 'A'));
        QTest::newRow("device key 0") << with(12, "0");
        QTest::newRow("device key 21") << with(12, "21");
        QTest::newRow("device key twice") << with(25, "1");
        QTest::newRow("zone key 51") << with(272, "51");
        QTest::newRow("address key -1") << with(522, "-1");
        QTest::newRow("address key 500") << with(522, "500");
        QTest::newRow("address key twice") << with(528, "0");
        QTest::newRow("panel key 5") << with(3522, "5");
        QTest::newRow("sort column 10") << with(3540, "10");
        QTest::newRow("sort column -1") << with(3543, "-1");
    }
    void damagedFilesAreRejected() {
        QFETCH(QByteArray, bytes);
        Session s;
        FakeUi ui(s);
        // Something to lose: a changed project with a file name.
        MakeBusyProject(s.project);
        s.project.ProjectChanged = true;
        const LoadResult result = LoadBytes(s, bytes);
        QCOMPARE(result.status, LoadStatus::Rejected);
        QVERIFY(!result.detail.isEmpty());
        QCOMPARE(ui.errors, QList<int>{4});
        QCOMPARE(s.ErrorKind, 0);
        Project fresh;
        CompareProjects(s.project, fresh);
        QCOMPARE(s.project.ProjectFileName, QStringLiteral("beznazwy"));
        QVERIFY(!s.project.ProjectChanged);
    }

    void tokenOf79IsAccepted() {
        QList<QByteArray> lines = Lines(NewProjectFile());
        lines[17] = QByteArray(79, 'A');
        Session s;
        QCOMPARE(LoadBytes(s, JoinCrLf(lines)).status, LoadStatus::Loaded);
        QCOMPARE(FieldOf(s.project.MUW, 1, MUW::nazwa_uw), QByteArray(12, 'A'));
    }

    void unreadableFileGivesANewProject() {
        Session s;
        FakeUi ui(s);
        MakeBusyProject(s.project);
        s.project.ProjectFileName = Path(QStringLiteral("missing.prc"));
        const LoadResult result = LoadProject(s);
        QCOMPARE(result.status, LoadStatus::Unreadable);
        QVERIFY(!result.detail.isEmpty());
        QCOMPARE(ui.errors, QList<int>{4});
        QCOMPARE(s.project.ProjectFileName, QStringLiteral("beznazwy"));
    }

    void failedSaveKeepsTheOldFileAndTheChangedMark() {
        Project p;
        MakeBusyProject(p);
        p.ProjectChanged = true;
        // The folder does not exist (a file stands where it should be).
        WriteFile(Path(QStringLiteral("afile")), "x");
        p.ProjectFileName = Path(QStringLiteral("afile/project.prc"));
        SaveResult result = SaveProject(p);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(p.ProjectChanged);

        // A folder that cannot take the temporary file: the old file stays as it was.
        if (::geteuid() == 0) {
            QSKIP("root writes into read-only folders");
        }
        QDir(dir_.path()).mkdir(QStringLiteral("locked"));
        const QString target = Path(QStringLiteral("locked/project.prc"));
        WriteFile(target, "old content");
        QFile::setPermissions(Path(QStringLiteral("locked")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        p.ProjectFileName = target;
        result = SaveProject(p);
        QFile::setPermissions(Path(QStringLiteral("locked")), QFileDevice::ReadOwner |
                                                                  QFileDevice::WriteOwner |
                                                                  QFileDevice::ExeOwner);
        QVERIFY(!result.ok);
        QVERIFY(p.ProjectChanged);
        QCOMPARE(ReadFile(target), QByteArray("old content"));
    }

    void saveReplacesTheFileAndLeavesNoTemporaryFile() {
        QDir(dir_.path()).mkdir(QStringLiteral("clean"));
        const QString target = Path(QStringLiteral("clean/p.prc"));
        WriteFile(target, QByteArray(100000, 'x'));
        Project p;
        p.ProjectFileName = target;
        QVERIFY(SaveProject(p).ok);
        QCOMPARE(ReadFile(target), FormatProjectFile(p));
        QCOMPARE(QDir(Path(QStringLiteral("clean"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("p.prc")});
    }
};

QTEST_GUILESS_MAIN(TestProjectFile)
#include "test_projectfile.moc"
