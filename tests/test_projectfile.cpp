/*
 * Exercises the project file's reader and writer from outside. Projects are built in memory or
 * taken from FormatProjectFile. They are saved with SaveProject, or edited line by line and loaded
 * back with LoadProject, and the results are compared field by field or byte by byte. A freshly
 * formatted new project is the usual base, and single lines are replaced by their index in its
 * 3543-line layout, so the positions of headers, devices, zones, addresses, panels, filter flags
 * and sort columns run through every test. Loads go through a Session, and a FakeUi attached to it
 * records the error dialogs, so a rejection can be checked together with the reset to a new
 * project. Unix-only cases use a file size limit, special files, links and another user to reach
 * failures of the file system itself.
 */
#include "fakeui.h"
#include "model.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "propagation.h"
#include "session.h"
#include "systemerror.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>

#ifdef Q_OS_UNIX
#include "asnobody.h"

#include <sys/resource.h>
#include <unistd.h>
#else
#include <qt_windows.h>

#include <thread>
#endif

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
    // EditRow reaches a row by its key, so the same keys reappear below when a loaded copy is read
    // back with FieldOf.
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
        // A name made of bytes above 0x7f; roundTripKeepsEverything reads it back unchanged, so
        // names pass through load and save byte for byte.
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
    // Applies the filter and sort choices set just above to the project's tables, so a copy loaded
    // from the saved file can be compared with this one as a whole.
    ApplyViewState(p);
}

// The program's Polish text of the system's reason.
QString SystemReason(int error) {
    // Tests compare a reason against this, so they follow the program's own wording for each errno
    // value rather than a fixed string.
    return SystemErrorText(error);
}

QStringList Entries(const QString& folder) {
    // Lists hidden and system entries too, leaving out only . and .., so a temporary file left
    // behind by a save shows up whatever its name.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

#ifdef Q_OS_UNIX
// Holds the process's file size limit low while it lives: a write that crosses it is cut
// short and the next one fails, as on a disk that fills up.
class FileSizeLimit {
  public:
    // Only the soft limit is lowered, and the old values are kept in saved_ for the destructor to
    // restore.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        // If setrlimit fails, Ok() reports false and the test stops before saving, since the limit
        // would not apply.
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Restores the limit before the signal handler, so no write after this point can cross the low
    // limit while SIGXFSZ is back at its old handler.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }
    bool Ok() const { return ok_; }

  private:
    rlimit saved_{};
    // What std::signal returned for SIGXFSZ, put back on destruction.
    void (*handler_)(int) = SIG_DFL;
    bool ok_ = false;
};
#endif

} // namespace

// Each private slot is one test, and a slot with a _data partner runs once for each row that
// partner adds. dir_ is one temporary folder shared by the tests that go through Path. Tests that
// compare a folder's whole listing make their own QTemporaryDir, so files from other tests cannot
// show up there.
class TestProjectFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Loads bytes as a project file into a session; returns the load status.
    LoadResult LoadBytes(Session& s, const QByteArray& bytes,
                         const QString& name = QStringLiteral("in.prc")) {
        // With the default name every call writes the same in.prc in dir_, replacing whatever an
        // earlier test left there.
        WriteFile(Path(name), bytes);
        s.project.ProjectFileName = Path(name);
        return LoadProject(s);
    }

    // A new project's file, the base that most tests edit by line index before loading.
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
        // Equal counts of CRLF and LF mean every line break is written as CRLF, with no bare LF.
        QCOMPARE(file.count("\r\n"), 3543);
        QCOMPARE(file.count('\n'), 3543);
        const QList<QByteArray> lines = Lines(file);
        QCOMPARE(lines.size(), 3543);
        // Index 0 is the header, 1 to 4 hold four times, 5 to 7 the level passwords and 8 to 10
        // the staff settings. 20 device records of 13 lines follow from index 11, so 50 zone
        // records of 5 lines start at 271 and 500 address records of 6 lines at 521. Four panel
        // records of 2 lines start at 3521, ten filter flags at 3529 and four sort columns at
        // 3539, ending at index 3542: 3543 lines.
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
        // A successful save leaves the project marked as unchanged.
        QVERIFY(!p.ProjectChanged());
    }

    void roundTripKeepsEverything() {
        Session a;
        MakeBusyProject(a.project);
        a.project.ProjectFileName = Path(QStringLiteral("busy.prc"));
        // The mark is set first so that the check after the save shows that a successful save
        // clears it.
        a.project.SetProjectChanged(true);
        QVERIFY(SaveProject(a.project).ok);
        QVERIFY(!a.project.ProjectChanged());
        const QByteArray first = ReadFile(a.project.ProjectFileName);

        Session b;
        // Set before loading so the check after it shows that a load clears the mark.
        b.project.SetProjectChanged(true);
        b.project.ProjectFileName = a.project.ProjectFileName;
        QCOMPARE(LoadProject(b).status, LoadStatus::Loaded);
        QVERIFY(!b.project.ProjectChanged());
        QCOMPARE(b.project.ProjectFileName, a.project.ProjectFileName);
        CompareProjects(a.project, b.project);
        // Passwords keep their leading and trailing blanks through the file.
        QCOMPARE(b.project.globals.passwordLevel2, QByteArray(" 5 "));
        QCOMPARE(FieldOf(b.project.Tabela, 499, Tabela::nazwa_adr),
                 QByteArray("\x81\x83\x88\x90\x98\xa5\xb9\xff"));
        QCOMPARE(FieldOf(b.project.Tabela, 10, Tabela::nazwa_strefy), QByteArray("PARTER WSCH"));

        b.project.ProjectFileName = Path(QStringLiteral("busy2.prc"));
        QVERIFY(SaveProject(b.project).ok);
        // A second save of the loaded copy must give the first file byte for byte, so a load
        // neither loses nor reorders anything that a save writes.
        QCOMPARE(ReadFile(b.project.ProjectFileName), first);
    }

    void rowsAreWrittenInTheTableOrder() {
        Project p;
        EditRow(p.Tabela, 5, [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "AAA"); });
        p.view.addressSortColumn = 6; // by name
        p.View(TableId::Tabela).ApplySort();
        // The file follows the view order. With address 5 named AAA and the table sorted by name,
        // its key is the first address line (index 521) and its name is five lines on. The next
        // record begins with the key of address 0.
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
        // Each CRLF becomes CRLF, an empty line, and a line of two spaces and a tab ended by LF,
        // so every value is followed by blank-looking lines the reader has to skip.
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
        // The version is the header from its sixth byte on, as the check of
        // staffSettingsAbsentFrom below shows. Rows without staff lines have them cut from the
        // file, so files the reader takes as older than 1.7 must be read without them.
        QTest::newRow("1.6") << QByteArray("#ver:1.6") << false;
        // A lone # and #ver: both give an empty version, which loads as an older file.
        QTest::newRow("# alone") << QByteArray("#") << false;
        QTest::newRow("#ver: empty") << QByteArray("#ver:") << false;
        QTest::newRow("1.10 is older") << QByteArray("#ver:1.10") << false;
        QTest::newRow("1.7") << QByteArray("#ver:1.7") << true;
        QTest::newRow("1.8") << QByteArray("#ver:1.8") << true;
        QTest::newRow("1.7a is newer") << QByteArray("#ver:1.7a") << true;
        // Only the leading # is checked, and #abcd1.9 gives 1.9 from its sixth byte on, which is
        // newer.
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
            // Removes the three staff lines starting at index 8, so everything after them moves up
            // three lines, as in the older layout.
            lines.remove(8, 3);
        }
        Session s;
        QCOMPARE(LoadBytes(s, JoinCrLf(lines)).status, LoadStatus::Loaded);
        QCOMPARE(s.project.globals.staffPresent, withStaffLines);
        QCOMPARE(s.project.globals.autoChange, withStaffLines);
        // Without staff lines the settings keep the defaults: both off, and the change time at
        // midnight.
        QCOMPARE(s.project.globals.autoChangeTime,
                 withStaffLines ? QTime(7, 0, 0) : QTime(0, 0, 0));
        // A value after the staff lines still lands in its field, so the reader did not shift the
        // rest of the file by three lines.
        QCOMPARE(FieldOf(s.project.MUW, 2, MUW::nazwa_uw), QByteArray("SYRENA"));
        // An older file's staff settings are no values of the project's: it knows they were
        // missing, and from which version.
        const std::optional<QByteArray> absent = s.project.globals.staffSettingsAbsentFrom;
        QCOMPARE(absent.has_value(), !withStaffLines);
        if (absent) {
            QCOMPARE(*absent, header.mid(5));
        }
        // A new project holds its own defaults.
        NewProject(s.project);
        QVERIFY(!s.project.globals.staffSettingsAbsentFrom);
    }

    void versionComparison() {
        QVERIFY(VersionAtLeast("1.7", "1.7"));
        QVERIFY(VersionAtLeast("1.8", "1.7"));
        QVERIFY(VersionAtLeast("2", "1.7"));
        // The cases fit a comparison of the part after the dot as a decimal fraction: .10 is below
        // .7, .70 equals it, and 1. with nothing after the dot is below 1.7.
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
        // An underscore in the file is read as a blank.
        QCOMPARE(FieldOf(s.project.Tabela, 0, Tabela::nazwa_adr), QByteArray("A B"));
        // Names are cut to 12 characters on load: PARTER WSCHOD has 13, so its last letter goes.
        QCOMPARE(FieldOf(s.project.Strefy, 1, Strefy::nazwa_strefy), QByteArray("PARTER WSCHO"));
        QCOMPARE(s.project.globals.passwordLevel1, QByteArray("1 "));
        const QList<QByteArray> saved = Lines(FormatProjectFile(s.project));
        // Blanks are written back as underscores, so a saved file holds no blank inside a value.
        QCOMPARE(saved[526], QByteArray("A_B"));
        QCOMPARE(saved[275], QByteArray("PARTER_WSCHO"));
        QCOMPARE(saved[5], QByteArray("1_"));
        EditRow(s.project.Strefy, 1,
                [](TableStore& t) { t.SetText(Strefy::nazwa_strefy, "PARTER WSCHOD"); });
        // A longer name set in memory is cut to the same 12 characters when written.
        QCOMPARE(Lines(FormatProjectFile(s.project))[275], QByteArray("PARTER_WSCHO"));
        EditRow(s.project.Strefy, 1, [](TableStore& t) { t.SetText(Strefy::nazwa_strefy, ""); });
        s.project.globals.passwordLevel3 = "";
        const QList<QByteArray> empty = Lines(FormatProjectFile(s.project));
        // An empty value is written as a single underscore. The reader skips blank lines, so an
        // empty line would shift every later value; the count stays at 3543.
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
        // These values load rather than being rejected. The test expects TAR 45 s to become 40 s,
        // TP 41:00 to become 39:00 and TS 0:5:1 to become 00:05:10.
        QCOMPARE(LoadBytes(s, JoinCrLf(lines)).status, LoadStatus::Loaded);
        QCOMPARE(s.project.globals.TAR, QTime(0, 0, 40));
        QCOMPARE(s.project.globals.TP, QTime(0, 39, 0));
        QCOMPARE(s.project.globals.TS, QTime(0, 5, 10));
    }

    void fixedOutputsOnLoad() {
        // Device 6 ("12") given zalaczanie 0, written as the first device record.
        QList<QByteArray> lines = Lines(NewProjectFile());
        // Device 6 starts at 11 + 5 × 13 = 76. Within a record, offsets 2, 3 and 5 are zalaczanie,
        // wylaczanie and styki, as the comments on the edits say.
        QList<QByteArray> device1 = lines.mid(11, 13);
        QList<QByteArray> device6 = lines.mid(11 + 5 * 13, 13);
        device6[2] = "0"; // zalaczanie
        device6[3] = "0"; // wylaczanie
        device6[5] = "1"; // styki
        // Swapping the two records puts device 6 first in the file. Each record carries its key
        // line, so the load has to place records by key rather than by position.
        for (int i = 0; i < 13; ++i) {
            lines[11 + i] = device6[i];
            lines[11 + 5 * 13 + i] = device1[i];
        }
        Session s;
        QCOMPARE(LoadBytes(s, JoinCrLf(lines)).status, LoadStatus::Loaded);
        // The loaded device 6 ends with zalaczanie 5, styki 0 and wylaczanie 1, whatever its
        // record held.
        QCOMPARE(FieldOf(s.project.MUW, 6, MUW::zalaczanie), QByteArray("5"));
        QCOMPARE(FieldOf(s.project.MUW, 6, MUW::styki), QByteArray("0"));
        QCOMPARE(FieldOf(s.project.MUW, 6, MUW::wylaczanie), QByteArray("1"));
        // Device 1, now read from the later position, keeps its default name with the underscores
        // turned into blanks.
        QCOMPARE(FieldOf(s.project.MUW, 1, MUW::nazwa_uw), QByteArray("URZ WY NR 01"));
    }

    void filterFlags_data() {
        QTest::addColumn<QList<QByteArray>>("flags");
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<QList<int>>("rowCounts");
        QTest::addColumn<QList<QByteArray>>("savedFlags");
        // The ten flags split, in kAllTables order, into groups of 3, 3, 2 and 2, one flag per
        // filter choice. A table's choice is the position of the last flag in its group that reads
        // as 1, and a group with none gives kNoFilterChoice. In the defaults each group's first
        // flag is 1, so every choice is 0.
        const QList<QByteArray> plain{"1", "0", "0", "1", "0", "0", "1", "0", "1", "0"};
        // Choice 0 shows every row: 500, 50, 20 and 4. The source marks one row in each table, so
        // a choice that filters shows 1 row.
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
        QTest::newRow("signs, leading zeros and the ends of 32 bits")
            << QList<QByteArray>{"0", "+1",          "-0",         "001", "0",
                                 "0", "-2147483648", "2147483647", "0",   "1"}
            << QList<int>{1, 0, kNoFilterChoice, 1} << QList<int>{1, 50, 20, 1}
            << QList<QByteArray>{"0", "1", "0", "1", "0", "0", "0", "0", "0", "1"};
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
        // The flags replace indexes 3529 to 3538 of a file that already holds the marked rows, so
        // the loaded filters have rows to pick from.
        for (int i = 0; i < 10; ++i) {
            lines[3529 + i] = flags[i];
        }
        Session s;
        QCOMPARE(LoadBytes(s, JoinCrLf(lines)).status, LoadStatus::Loaded);
        int i = 0;
        // The choices and rowCounts columns are listed in the same kAllTables order.
        for (TableId table : kAllTables) {
            QCOMPARE(s.project.view.Filter(table), choices[i]);
            QCOMPARE(s.project.Table(table).RowCount(), rowCounts[i]);
            ++i;
        }
        QCOMPARE(Lines(FormatProjectFile(s.project)).mid(3529, 10), savedFlags);
    }

    void sortColumnsAreApplied() {
        QList<QByteArray> lines = Lines(NewProjectFile());
        // Address records are 6 lines from index 521 with the name at offset 5, so address 0's
        // name is at 526 and address 3's at 526 + 6 × 3 = 544.
        lines[526 + 6 * 3] = "AAA"; // address 3
        // Index 3539 is the address sort column; 6 sorts by name, as in
        // rowsAreWrittenInTheTableOrder.
        lines[3539] = "6";
        Session s;
        QCOMPARE(LoadBytes(s, JoinCrLf(lines)).status, LoadStatus::Loaded);
        QCOMPARE(s.project.view.addressSortColumn, 6);
        QCOMPARE(s.project.Tabela.IndexName(), QByteArray("i_nazwa_adr"));
        // AAA sorts before the default names, which then follow in key order.
        QCOMPARE(ViewKeys(s.project.Tabela).mid(0, 3), (QList<int>{3, 0, 1}));
    }

    // A damaged file is rejected as a whole: the error dialog of kind 4, then a new project.
    void damagedFilesAreRejected_data() {
        QTest::addColumn<QByteArray>("bytes");
        QList<QByteArray> good = Lines(NewProjectFile());
        // Takes the file line counted from 1, as the reasons count them, and replaces that value
        // in a copy of the good file.
        auto with = [&](int line, const QByteArray& value) {
            QList<QByteArray> l = good;
            l[line - 1] = value;
            return JoinCrLf(l);
        };
        QTest::newRow("no #") << with(1, "ver:1.7");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("only blanks") << QByteArray(" \r\n\t\n");
        QTest::newRow("header only") << QByteArray("#ver:1.7\r\n");
        // 100 lines end inside the device records, 3539 stop just before the sort columns, and
        // 3542 leave out only the last value.
        QTest::newRow("ends in the devices") << JoinCrLf(good.mid(0, 100));
        QTest::newRow("ends before the sort columns") << JoinCrLf(good.mid(0, 3539));
        QTest::newRow("last value missing") << JoinCrLf(good.mid(0, 3542));
        QTest::newRow("limit not a time") << with(2, "0040");
        QTest::newRow("limit garbage") << with(2, "abc");
        QTest::newRow("hour 24") << with(11, "24:00:00");
        QTest::newRow("flag not a number") << with(9, "x");
        QTest::newRow("code not a number") << with(13, "1a");
        QTest::newRow("hex number") << with(13, "$1");
        // 99999999999 does not fit in 32 bits.
        QTest::newRow("number too big") << with(13, "99999999999");
        QTest::newRow("flag beyond 32 bits") << with(3530, "2147483648");
        QTest::newRow("flag below 32 bits") << with(3530, "-2147483649");
        QTest::newRow("sign alone") << with(3530, "-");
        QTest::newRow("plus alone") << with(3530, "+");
        QTest::newRow("sign after digits") << with(3530, "1-");
        QTest::newRow("two signs") << with(3530, "+-1");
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
        // FakeUi records the kind of each error dialog in errors and its text in errorDetails.
        FakeUi ui(s);
        // Something to lose: a changed project with a file name.
        MakeBusyProject(s.project);
        s.project.SetProjectChanged(true);
        const LoadResult result = LoadBytes(s, bytes);
        QCOMPARE(result.status, LoadStatus::Rejected);
        QVERIFY(!result.detail.isEmpty());
        // Exactly one dialog, of kind 4.
        QCOMPARE(ui.errors, QList<int>{4});
        QCOMPARE(s.ErrorKind, 0);
        Project fresh;
        // A rejected load replaces the project with a new one, so the busy, changed project set up
        // above is dropped rather than kept half-loaded.
        CompareProjects(s.project, fresh);
        // The new project's file name is beznazwy, and it is marked as unchanged.
        QCOMPARE(s.project.ProjectFileName, QStringLiteral("beznazwy"));
        QVERIFY(!s.project.ProjectChanged());
    }

    // A code outside its field's list is damage like any other: the file is rejected as
    // a whole and the reason names the line. The codes at the ends of each list load.
    void codesOutsideTheirListsRejectTheFile_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("reason"); // empty: the file loads
        // out adds a case whose reason quotes the file line, the field's name and the value. in
        // adds a case that must load and write the same value back.
        auto out = [](int line, const char* what, const char* value) {
            QTest::addRow("%s %s", what, value)
                << line << QByteArray(value)
                << QStringLiteral("wiersz %1 (%2): kod spoza listy wartości pola \"%3\"")
                       .arg(line)
                       .arg(QString::fromUtf8(what), QString::fromLatin1(value));
        };
        auto in = [](int line, const char* what, const char* value) {
            QTest::addRow("%s %s loads", what, value) << line << QByteArray(value) << QString();
        };
        // Address 0 stands on lines 522 to 527, address 499 on 3516 to 3521.
        out(523, "w_systemie", "9");
        out(523, "w_systemie", "4");
        out(524, "blok_adr", "5");
        out(524, "blok_adr", "-1");
        out(525, "typ_adr", "3");
        // nr_str takes 50 and 51 but not 0, 52 or 77.
        out(526, "nr_str", "77");
        out(526, "nr_str", "0");
        out(3520, "nr_str", "52");
        in(523, "w_systemie", "3");
        in(525, "typ_adr", "2");
        in(526, "nr_str", "51");
        in(526, "nr_str", "50");
        // Zone 1 on lines 272 to 276.
        out(273, "blok_str", "2");
        out(274, "typ_str", "2");
        out(275, "zdef_str", "2");
        in(274, "typ_str", "1");
        // Device 1 on lines 12 to 24.
        out(13, "w_systemie", "2");
        out(14, "zalaczanie", "8");
        out(15, "wylaczanie", "2");
        out(16, "test_petli", "2");
        out(17, "styki", "2");
        out(19, "wyl_stop", "2");
        // Each el_zal field has its own range; the values tried around the ends are 199 and 200,
        // 249 and 250, 999 and 1000, and 1499 and 1500.
        out(20, "el_zal_1", "199");
        out(21, "el_zal_2", "250");
        out(22, "el_zal_3", "999");
        out(23, "el_zal_4", "1500");
        in(14, "zalaczanie", "7");
        in(20, "el_zal_1", "200");
        in(21, "el_zal_2", "249");
        in(22, "el_zal_3", "1000");
        in(23, "el_zal_4", "1499");
        // Its delay T_D (line 24) in 10-second steps up to 39:50: an hour would show and
        // go to the panel as 00:00.
        auto delay = [](const char* value) {
            QTest::addRow("czas_t_d %s", value)
                << 24 << QByteArray(value)
                << QStringLiteral("wiersz 24 (czas_t_d): czas poza zakresem 00:00:00 do 00:39:50 "
                                  "co 10 sekund \"%1\"")
                       .arg(QString::fromLatin1(value));
        };
        delay("01:00:00");
        delay("23:59:50");
        delay("00:40:00");
        // 00:39:55 and 00:01:35 lie within the range but are off the 10-second step.
        delay("00:39:55");
        delay("00:01:35");
        in(24, "czas_t_d", "00:39:50");
        in(24, "czas_t_d", "00:00:10");
        // Subordinate panel 1 on lines 3522 and 3523.
        out(3523, "w_systemie", "2");
        in(3523, "w_systemie", "1");
        // The two global settings held as 0 or 1.
        out(9, "personel", "9");
        out(10, "auto. zm.", "2");
        in(9, "personel", "1");
        in(10, "auto. zm.", "1");
    }
    void codesOutsideTheirListsRejectTheFile() {
        QFETCH(int, line);
        QFETCH(QByteArray, value);
        QFETCH(QString, reason);
        QList<QByteArray> lines = Lines(NewProjectFile());
        lines[line - 1] = value;
        Session s;
        FakeUi ui(s);
        MakeBusyProject(s.project);
        const LoadResult result = LoadBytes(s, JoinCrLf(lines));
        // An empty reason marks a value that loads; it shows no dialog and must come back
        // unchanged from a save.
        if (reason.isEmpty()) {
            QCOMPARE(result.status, LoadStatus::Loaded);
            QVERIFY(ui.errors.isEmpty());
            // line - 1 turns the file's line count from 1 into a list index.
            QCOMPARE(Lines(FormatProjectFile(s.project))[line - 1], value);
            return;
        }
        QCOMPARE(result.status, LoadStatus::Rejected);
        // The reason must match exactly, including the file line and the field's name.
        QCOMPARE(result.detail, reason);
        QCOMPARE(ui.errors, QList<int>{4});
        Project fresh;
        CompareProjects(s.project, fresh);
    }

    // The reasons are this program's Polish text; what they quote of the file is decoded
    // from Windows-1250.
    void rejectionReasonsAreUnicodeText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QList<QByteArray> good = Lines(NewProjectFile());
        auto with = [&](int line, const QByteArray& value) {
            QList<QByteArray> l = good;
            l[line - 1] = value;
            return JoinCrLf(l);
        };
        QTest::newRow("letters in a code")
            << with(13, "1\xb3\x9c")
            << QStringLiteral("wiersz 13 (w_systemie): oczekiwano liczby \"1łś\"");
        QTest::newRow("letter in a sort column")
            << with(3540, "\xb3")
            << QStringLiteral("wiersz 3540 (sortowanie adresów): oczekiwano liczby \"ł\"");
        QTest::newRow("sort column out of range")
            << with(3541, "5")
            << QStringLiteral("wiersz 3541 (sortowanie stref): wartość poza zakresem");
        QTest::newRow("letter in a time")
            << with(2, "00:0\xb3:40")
            << QStringLiteral("wiersz 2 (TAR): oczekiwano czasu GG:MM:SS \"00:0ł:40\"");
        // Five lines end right before the first password, so the reason names the value expected
        // instead of a line.
        QTest::newRow("ends before a password")
            << JoinCrLf(good.mid(0, 5))
            << QStringLiteral("plik kończy się przed wartością: hasło poziomu 1");
        QTest::newRow("token too long")
            << with(3541, QByteArray(80, '1'))
            << QStringLiteral("wiersz 3541 (sortowanie stref): wartość dłuższa niż 79 znaków");
    }
    void rejectionReasonsAreUnicodeText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        Session s;
        const LoadResult result = LoadBytes(s, bytes);
        QCOMPARE(result.status, LoadStatus::Rejected);
        QCOMPARE(result.detail, reason);
    }

    // Only a regular file of at most 1 MB is read; anything else is no project file and is
    // refused before it is read (a full project is about 19 kB).
    void onlyRegularFilesOfAtMost1MBAreRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        // One byte more gives 1048577 in the reason, so kMaxProjectFileSize is 1048576 bytes and a
        // file of exactly that size still loads.
        QTest::newRow("1 MB") << QStringLiteral("file") << kMaxProjectFileSize
                              << int(LoadStatus::Loaded) << QString();
        QTest::newRow("1 MB and a byte")
            << QStringLiteral("file") << kMaxProjectFileSize + 1 << int(LoadStatus::Rejected)
            << QStringLiteral(
                   "plik ma 1048577 bajtów, a plik projektu nie może mieć więcej niż 1 MB");
        QTest::newRow("folder") << QStringLiteral("folder") << qint64(0)
                                << int(LoadStatus::Rejected)
                                << QStringLiteral("nie jest zwykłym plikiem (katalog)");
#ifdef Q_OS_UNIX
        // A symbolic link to a project file is followed and loads.
        QTest::newRow("link to a project file")
            << QStringLiteral("link") << qint64(0) << int(LoadStatus::Loaded) << QString();
        QTest::newRow("socket") << QStringLiteral("socket") << qint64(0)
                                << int(LoadStatus::Rejected)
                                << QStringLiteral("nie jest zwykłym plikiem (gniazdo)");
#else
        // A device name is one in any folder.
        QTest::newRow("NUL") << QStringLiteral("NUL") << qint64(0) << int(LoadStatus::Rejected)
                             << QStringLiteral("nie jest zwykłym plikiem (urządzenie znakowe)");
#endif
        // A missing file is Unreadable rather than Rejected, and its reason is the system's text
        // for ENOENT.
        QTest::newRow("missing") << QStringLiteral("missing") << qint64(0)
                                 << int(LoadStatus::Unreadable) << SystemReason(ENOENT);
    }
    void onlyRegularFilesOfAtMost1MBAreRead() {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(int, status);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // Only the NUL case keeps its own name, since that name is what makes it a device.
        const QString path =
            dir.filePath(kind == QLatin1String("NUL") ? kind : QStringLiteral("in.prc"));
        if (kind == QLatin1String("file")) {
            // A project padded with blank lines, which the reader skips.
            QByteArray bytes = NewProjectFile();
            // Pads with newlines up to the wanted size; a new project's file is far under 1 MB, so
            // the count is positive.
            bytes += QByteArray(size - bytes.size(), '\n');
            WriteFile(path, bytes);
        } else if (kind == QLatin1String("link")) {
            WriteFile(dir.filePath(QStringLiteral("real.prc")), NewProjectFile());
            // The link's target is relative and is found beside the link, in the same folder.
            QVERIFY(QFile::link(QStringLiteral("real.prc"), path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
#ifdef Q_OS_UNIX
        } else if (kind != QLatin1String("missing")) {
            // Makes the special file named by kind, here the socket.
            QVERIFY(MakeSpecialFile(kind, path));
#endif
        }
        Session s;
        FakeUi ui(s);
        MakeBusyProject(s.project);
        s.project.ProjectFileName = path;
        const LoadResult result = LoadProject(s);
        QCOMPARE(int(result.status), status);
        QCOMPARE(result.detail, reason);
        // A load keeps the path and shows no dialog. Any other outcome shows one dialog of kind 4
        // and resets the file name to beznazwy.
        if (result.status == LoadStatus::Loaded) {
            QVERIFY(ui.errors.isEmpty());
            QCOMPARE(s.project.ProjectFileName, path);
        } else {
            QCOMPARE(ui.errors, QList<int>{4});
            QCOMPARE(s.project.ProjectFileName, QStringLiteral("beznazwy"));
            // The error dialog names the file and gives the reason below its message.
            QCOMPARE(ui.errorDetails,
                     QStringList{QStringLiteral("Plik: %1\nPrzyczyna: %2")
                                     .arg(QDir::toNativeSeparators(path), reason)});
        }
    }

    // Whatever keeps a file from loading, the error dialog shows the file's name and the
    // same reason the command-line tool prints.
    void errorDialogNamesTheFileAndTheReason_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QStringLiteral("empty")
                               << QStringLiteral("plik kończy się przed wartością: nagłówek");
        QTest::newRow("damaged") << QStringLiteral("damaged")
                                 << QStringLiteral("wiersz 2 (TAR): oczekiwano czasu GG:MM:SS "
                                                   "\"abc\"");
        QTest::newRow("code out of its list")
            << QStringLiteral("code")
            << QStringLiteral("wiersz 525 (typ_adr): kod spoza listy wartości pola \"3\"");
#ifdef Q_OS_UNIX
        QTest::newRow("fifo") << QStringLiteral("fifo")
                              << QStringLiteral("nie jest zwykłym plikiem (potok)");
#endif
        QTest::newRow("over 1 MB")
            << QStringLiteral("large")
            << QStringLiteral("plik ma 1048577 bajtów, a plik projektu nie może mieć więcej "
                              "niż 1 MB");
#ifdef Q_OS_UNIX
        QTest::newRow("no read permission")
            << QStringLiteral("locked") << QStringLiteral("Brak uprawnień");
#endif
    }
    void errorDialogNamesTheFileAndTheReason() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // The name holds a blank and a non-ASCII letter, so the dialog's path is checked as it
        // stands.
        const QString path = dir.filePath(QStringLiteral("zły projekt.prc"));
        QList<QByteArray> lines = Lines(NewProjectFile());
        if (kind == QLatin1String("empty")) {
            WriteFile(path, QByteArray());
        } else if (kind == QLatin1String("damaged")) {
            lines[1] = "abc";
            WriteFile(path, JoinCrLf(lines));
        } else if (kind == QLatin1String("code")) {
            lines[524] = "3";
            WriteFile(path, JoinCrLf(lines));
        } else if (kind == QLatin1String("large")) {
            // Nothing but newlines, one byte over the limit, so the size check decides before any
            // content is read.
            WriteFile(path, QByteArray(kMaxProjectFileSize + 1, '\n'));
        } else if (kind == QLatin1String("locked")) {
            WriteFile(path, NewProjectFile());
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // Others may pass through the folder, but not read the file.
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ExeOther);
#ifdef Q_OS_UNIX
        } else {
            QVERIFY(MakeSpecialFile(kind, path));
#endif
        }
        auto load = [&] {
            Session s;
            FakeUi ui(s);
            s.project.ProjectFileName = path;
            LoadProject(s);
            // Joined with |, so a second dialog would show up as a mismatch.
            return ui.errorDetails.join(QLatin1Char('|'));
        };
#ifdef Q_OS_UNIX
        const std::optional<QString> shown =
            kind == QLatin1String("locked") ? AsNobody(load) : std::optional<QString>(load());
#else
        const std::optional<QString> shown = load();
#endif
        QVERIFY(shown);
        // The path as the system writes it (C:\\Users\\... on Windows).
        QCOMPARE(
            *shown,
            QStringLiteral("Plik: %1\nPrzyczyna: %2").arg(QDir::toNativeSeparators(path), reason));
    }

    // A level password holds digits and unfilled positions only, at most as many as its
    // level; anything else is damage, as the panel would refuse it.
    void levelPasswordsHoldDigitsOnly_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("reason"); // empty: the file loads
        const QString digitsOnly =
            QStringLiteral("wiersz %1 (hasło poziomu %2): hasło może mieć tylko cyfry, "
                           "najwyżej %3");
        // Level n takes at most n + 1 characters: 2, 3 and 4 for levels 1 to 3.
        QTest::newRow("level 1 letters")
            << 6 << QByteArray("ab") << digitsOnly.arg(6).arg(1).arg(2);
        QTest::newRow("level 2 digit and letter")
            << 7 << QByteArray("1x3") << digitsOnly.arg(7).arg(2).arg(3);
        QTest::newRow("level 3 Polish letter") << 8
                                               << QByteArray("12\xb3"
                                                             "4")
                                               << digitsOnly.arg(8).arg(3).arg(4);
        QTest::newRow("level 1 too long")
            << 6 << QByteArray("123") << digitsOnly.arg(6).arg(1).arg(2);
        QTest::newRow("level 3 too long")
            << 8 << QByteArray("12345") << digitsOnly.arg(8).arg(3).arg(4);
        QTest::newRow("level 2 sign") << 7 << QByteArray("-12") << digitsOnly.arg(7).arg(2).arg(3);
        // An underscore is an unfilled position and is accepted next to a digit.
        QTest::newRow("level 1 unfilled position loads") << 6 << QByteArray("_7") << QString();
        QTest::newRow("level 3 shorter loads") << 8 << QByteArray("12") << QString();
        QTest::newRow("level 2 digits loads") << 7 << QByteArray("905") << QString();
    }
    void levelPasswordsHoldDigitsOnly() {
        QFETCH(int, line);
        QFETCH(QByteArray, value);
        QFETCH(QString, reason);
        QList<QByteArray> lines = Lines(NewProjectFile());
        lines[line - 1] = value;
        Session s;
        FakeUi ui(s);
        MakeBusyProject(s.project);
        const LoadResult result = LoadBytes(s, JoinCrLf(lines));
        if (reason.isEmpty()) {
            QCOMPARE(result.status, LoadStatus::Loaded);
            // An accepted password is written back exactly as it was read.
            QCOMPARE(Lines(FormatProjectFile(s.project))[line - 1], value);
            return;
        }
        QCOMPARE(result.status, LoadStatus::Rejected);
        QCOMPARE(result.detail, reason);
        QCOMPARE(ui.errors, QList<int>{4});
        Project fresh;
        CompareProjects(s.project, fresh);
    }

#ifdef Q_OS_UNIX
    // A save never replaces what is not a regular file: the system's /dev/full, a fifo
    // another program reads, a folder. Everything is refused before anything is written.
    void saveRefusesWhatIsNoRegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fifo") << QStringLiteral("fifo")
                              << QStringLiteral("nie jest zwykłym plikiem (potok)");
        QTest::newRow("character device")
            << QStringLiteral("character device")
            << QStringLiteral("nie jest zwykłym plikiem (urządzenie znakowe)");
        QTest::newRow("socket") << QStringLiteral("socket")
                                << QStringLiteral("nie jest zwykłym plikiem (gniazdo)");
        QTest::newRow("folder") << QStringLiteral("folder")
                                << QStringLiteral("nie jest zwykłym plikiem (katalog)");
        QTest::newRow("symlink loop") << QStringLiteral("symlink loop") << SystemReason(ELOOP);
        QTest::newRow("link to a fifo")
            << QStringLiteral("link to fifo") << QStringLiteral("nie jest zwykłym plikiem (potok)");
    }
    void saveRefusesWhatIsNoRegularFile() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target.prc"));
        // Making a device node fails without root, so that case is skipped rather than failed.
        if (!MakeSpecialFile(kind, target)) {
            if (kind == QLatin1String("character device")) {
                QSKIP("making a device node needs root");
            }
            QFAIL("could not make the target");
        }
        // The kind and the folder listing are taken before the save, so the checks after it show
        // the target untouched and no temporary file left behind.
        const mode_t before = KindAt(target);
        const QStringList entries = Entries(dir.path());
        Project p;
        p.SetProjectChanged(true);
        p.ProjectFileName = target;
        const SaveResult result = SaveProject(p);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, reason);
        // OutputRefusal on its own gives the same reason for the target.
        QCOMPARE(OutputRefusal(target), std::optional<QString>(reason));
        // A refused save keeps the changed mark.
        QVERIFY(p.ProjectChanged());
        QCOMPARE(KindAt(target), before);
        QCOMPARE(Entries(dir.path()), entries);
    }

    // A symbolic link to a project file is written through: the file it leads to gets the
    // project, and the link stays a link.
    void saveWritesThroughSymbolicLinks_data() {
        QTest::addColumn<QByteArray>("linkTarget");
        QTest::addColumn<bool>("chain");
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("relative link") << QByteArray("sub/real.prc") << false << true;
        QTest::newRow("absolute link") << QByteArray() << false << true;
        QTest::newRow("link to a link") << QByteArray("sub/real.prc") << true << true;
        // The link leads to a file that does not exist yet, so the save has to create it through
        // the link.
        QTest::newRow("link to a file yet to be made")
            << QByteArray("sub/real.prc") << false << false;
    }
    void saveWritesThroughSymbolicLinks() {
        QFETCH(QByteArray, linkTarget);
        QFETCH(bool, chain);
        QFETCH(bool, fileExists);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QString real = dir.filePath(QStringLiteral("sub/real.prc"));
        const QString link = dir.filePath(QStringLiteral("link.prc"));
        if (fileExists) {
            WriteFile(real, "old content");
        }
        if (linkTarget.isEmpty()) {
            // With no target given, the link points to real's absolute path.
            linkTarget = QFile::encodeName(real);
        }
        if (chain) {
            // A chain: link.prc points to middle, which points to the given target.
            QCOMPARE(
                ::symlink(linkTarget.constData(),
                          QFile::encodeName(dir.filePath(QStringLiteral("middle"))).constData()),
                0);
            linkTarget = "middle";
        }
        QCOMPARE(::symlink(linkTarget.constData(), QFile::encodeName(link).constData()), 0);

        Project p;
        MakeBusyProject(p);
        p.ProjectFileName = link;
        const QByteArray expected = FormatProjectFile(p);
        const SaveResult result = SaveProject(p);
        QVERIFY2(result.ok, qPrintable(result.error));
        // The link stays a link and real becomes a regular file holding the project. The folder
        // sub holds nothing but real.prc afterwards.
        QCOMPARE(KindAt(link), mode_t(S_IFLNK));
        QCOMPARE(KindAt(real), mode_t(S_IFREG));
        QCOMPARE(ReadFile(real), expected);
        QCOMPARE(Entries(dir.filePath(QStringLiteral("sub"))),
                 QStringList{QStringLiteral("real.prc")});
    }

    // A write cut short (a full disk, here a file size limit) is reported with the system's
    // reason, and the old file stays.
    void saveThatRunsOutOfRoomGivesTheSystemsReason() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("p.prc"));
        WriteFile(target, "old content");
        Project p;
        MakeBusyProject(p);
        p.SetProjectChanged(true);
        p.ProjectFileName = target;
        SaveResult result;
        {
            FileSizeLimit limit(8192); // a project file is about 19 kB
            // Ok() is false when setrlimit failed, and the save would then not hit the limit.
            QVERIFY(limit.Ok());
            // Saving inside the block lifts the limit before the checks below read files.
            result = SaveProject(p);
        }
        QVERIFY(!result.ok);
        // EFBIG is the errno a write gets past RLIMIT_FSIZE when SIGXFSZ is ignored, as
        // FileSizeLimit arranges.
        QCOMPARE(result.error, SystemReason(EFBIG));
        QVERIFY(p.ProjectChanged());
        // The old file keeps its content, and no temporary file is left beside it.
        QCOMPARE(ReadFile(target), QByteArray("old content"));
        QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("p.prc")});
    }
#endif

    void tokenOf79IsAccepted() {
        QList<QByteArray> lines = Lines(NewProjectFile());
        lines[17] = QByteArray(79, 'A');
        Session s;
        QCOMPARE(LoadBytes(s, JoinCrLf(lines)).status, LoadStatus::Loaded);
        // 79 characters load, and the name is cut to its 12.
        QCOMPARE(FieldOf(s.project.MUW, 1, MUW::nazwa_uw), QByteArray(12, 'A'));
    }

    void unreadableFileGivesANewProject() {
        Session s;
        FakeUi ui(s);
        MakeBusyProject(s.project);
        s.project.ProjectFileName = Path(QStringLiteral("missing.prc"));
        const LoadResult result = LoadProject(s);
        // A missing file gives Unreadable with a non-empty detail, a dialog of kind 4 and a new
        // project named beznazwy.
        QCOMPARE(result.status, LoadStatus::Unreadable);
        QVERIFY(!result.detail.isEmpty());
        QCOMPARE(ui.errors, QList<int>{4});
        QCOMPARE(s.project.ProjectFileName, QStringLiteral("beznazwy"));
    }

    void failedSaveKeepsTheOldFileAndTheChangedMark() {
        Project p;
        MakeBusyProject(p);
        p.SetProjectChanged(true);
        // The folder does not exist (a file stands where it should be).
        WriteFile(Path(QStringLiteral("afile")), "x");
        p.ProjectFileName = Path(QStringLiteral("afile/project.prc"));
        SaveResult result = SaveProject(p);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        // A failed save keeps the changed mark.
        QVERIFY(p.ProjectChanged());

#ifdef Q_OS_UNIX
        // A folder that cannot take the temporary file: the old file stays as it was.
        if (::geteuid() == 0) {
            QSKIP("root writes into read-only folders");
        }
        QDir(dir_.path()).mkdir(QStringLiteral("locked"));
        const QString target = Path(QStringLiteral("locked/project.prc"));
        WriteFile(target, "old content");
        // Read and execute only: the folder can be entered, but nothing can be created in it.
        QFile::setPermissions(Path(QStringLiteral("locked")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        p.ProjectFileName = target;
        result = SaveProject(p);
        // Write permission is restored before the checks, since a failing QVERIFY returns at once
        // and dir_ has to be able to remove the folder.
        QFile::setPermissions(Path(QStringLiteral("locked")), QFileDevice::ReadOwner |
                                                                  QFileDevice::WriteOwner |
                                                                  QFileDevice::ExeOwner);
        QVERIFY(!result.ok);
        QVERIFY(p.ProjectChanged());
        // The old file is still there with its content.
        QCOMPARE(ReadFile(target), QByteArray("old content"));
#endif
    }

    void saveReplacesTheFileAndLeavesNoTemporaryFile() {
        QDir(dir_.path()).mkdir(QStringLiteral("clean"));
        const QString target = Path(QStringLiteral("clean/p.prc"));
        // The old file is 100000 bytes, far more than a project's. Writing over it in place would
        // leave its tail behind, so an exact match shows it was replaced as a whole.
        WriteFile(target, QByteArray(100000, 'x'));
        Project p;
        p.ProjectFileName = target;
        QVERIFY(SaveProject(p).ok);
        QCOMPARE(ReadFile(target), FormatProjectFile(p));
        // Only p.prc remains among files and hidden files, so no temporary file is left in clean.
        QCOMPARE(QDir(Path(QStringLiteral("clean"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("p.prc")});
    }

#ifdef Q_OS_UNIX
#ifdef Q_OS_WIN
    // Windows replaces no file that another program holds open without leave to delete it
    // (a spreadsheet, an editor): the save says so and the old file stays. A hold of a
    // moment (a virus scanner looking at the file) is waited out.
    void saveOverAFileHeldOpenElsewhere() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("held.prc"));
        WriteFile(target, "old content");
        const auto hold = [&target] {
            // Opens with read sharing only, so while the handle is held no other program may write
            // or delete the file.
            return ::CreateFileW(reinterpret_cast<const wchar_t*>(target.utf16()), GENERIC_READ,
                                 FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        };
        Project p;
        MakeBusyProject(p);
        p.ProjectChanged = true;
        p.ProjectFileName = target;
        const HANDLE held = hold();
        QVERIFY(held != INVALID_HANDLE_VALUE);
        // Held through the whole save: the save fails with the held-file reason, and the old
        // content and folder listing are unchanged.
        SaveResult result = SaveProject(p);
        ::CloseHandle(held);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, QStringLiteral("plik jest otwarty w innym programie (zamknij go "
                                              "tam i zapisz ponownie)"));
        QVERIFY(p.ProjectChanged);
        QCOMPARE(ReadFile(target), QByteArray("old content"));
        QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("held.prc")});

        const HANDLE brief = hold();
        QVERIFY(brief != INVALID_HANDLE_VALUE);
        // The handle is closed after about 300 ms on another thread, and the save is expected to
        // wait this out and succeed.
        std::thread release([brief] {
            ::Sleep(300);
            ::CloseHandle(brief);
        });
        result = SaveProject(p);
        release.join();
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(ReadFile(target), FormatProjectFile(p));
        QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("held.prc")});

        // A file marked read-only is said so at once.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
        result = SaveProject(p);
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(result.error, QStringLiteral("plik jest tylko do odczytu"));
        QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("held.prc")});
    }

    // One file in any case and with either separator.
    void sameFileInAnySpelling() {
        QDir(dir_.path()).mkdir(QStringLiteral("Sub"));
        const QString real = Path(QStringLiteral("Sub/Projekt.prc"));
        WriteFile(real, "x");
        // An uppercased path with native separators names the same file. The second pair matches
        // though neither file exists, and a different name does not.
        QVERIFY(IsSameFile(real, QDir::toNativeSeparators(real).toUpper()));
        QVERIFY(IsSameFile(Path(QStringLiteral("sub/nowy.csv")),
                           QDir::toNativeSeparators(Path(QStringLiteral("SUB/Nowy.CSV")))));
        QVERIFY(!IsSameFile(real, Path(QStringLiteral("Sub/Projekt2.prc"))));
    }
#endif

    // An output must never replace one of the inputs, whatever the spelling.
    void sameFileWhateverTheSpelling() {
        QDir(dir_.path()).mkdir(QStringLiteral("sub"));
        const QString real = Path(QStringLiteral("sub/p.prc"));
        WriteFile(real, "x");
        // A symbolic link to the file, a link to its folder and a hard link each reach the same
        // file under another path.
        QVERIFY(QFile::link(real, Path(QStringLiteral("link.prc"))));
        QVERIFY(QFile::link(Path(QStringLiteral("sub")), Path(QStringLiteral("subLink"))));
        QVERIFY(::link(QFile::encodeName(real).constData(),
                       QFile::encodeName(Path(QStringLiteral("hard.prc"))).constData()) == 0);
        WriteFile(Path(QStringLiteral("other.prc")), "x");

        QVERIFY(IsSameFile(real, Path(QStringLiteral("sub/../sub/./p.prc"))));
        QVERIFY(IsSameFile(real, Path(QStringLiteral("link.prc"))));
        QVERIFY(IsSameFile(real, Path(QStringLiteral("subLink/p.prc"))));
        QVERIFY(IsSameFile(real, Path(QStringLiteral("hard.prc"))));
        QVERIFY(!IsSameFile(real, Path(QStringLiteral("other.prc"))));
        // A file not yet made in the same folder is still a different file.
        QVERIFY(!IsSameFile(real, Path(QStringLiteral("sub/new.prc"))));
        // Two outputs still to be written.
        QVERIFY(IsSameFile(Path(QStringLiteral("sub/new.csv")),
                           Path(QStringLiteral("subLink/./new.csv"))));
        // The same new name in another folder is a different file.
        QVERIFY(!IsSameFile(Path(QStringLiteral("sub/new.csv")), Path(QStringLiteral("new.csv"))));
        // Relative to the working folder.
        const QString before = QDir::currentPath();
        QDir::setCurrent(Path(QStringLiteral("sub")));
        const bool relative = IsSameFile(QStringLiteral("p.prc"), real) &&
                              IsSameFile(QStringLiteral("same.csv"), QStringLiteral("./same.csv"));
        // The working folder is restored before QVERIFY, which returns on failure, so later tests
        // run in the folder they expect.
        QDir::setCurrent(before);
        QVERIFY(relative);
    }
#endif
};

// Runs the tests without a GUI application object; the moc include below supplies the Q_OBJECT
// code for TestProjectFile.
QTEST_GUILESS_MAIN(TestProjectFile)
#include "test_projectfile.moc"
