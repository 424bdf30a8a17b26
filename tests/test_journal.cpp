// The configuration's fingerprint and the project's journal: entries, their chain, the
// configurations kept with them, and a journal that cannot be written.

#include "fingerprint.h"
#include "journal.h"
#include "model.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "propagation.h"
#include "session.h"

#ifdef Q_OS_UNIX
#include "asnobody.h"
#endif

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/mount.h>
#endif

namespace {

// QVERIFY may only be used in a function that returns void, so these helpers return nothing; a
// failed edit is recorded as a test failure and returns from this helper.
void SetField(TableStore& store, int key, int field, qint32 value) {
    QVERIFY(EditRow(store, key, [&](TableStore& t) { t.SetInteger(field, value); }));
}

void SetName(TableStore& store, int key, int field, const QByteArray& value) {
    QVERIFY(EditRow(store, key, [&](TableStore& t) { t.SetText(field, value); }));
}

// Builds the smallest Save entry the journal accepts, with a fixed project sum; tests set only the
// fields they check on top of it.
JournalEntry SaveEntry(const QString& what = QStringLiteral("zapis")) {
    JournalEntry e;
    e.event = JournalEvent::Save;
    e.what = what;
    e.projectSum = QStringLiteral("0000-0000");
    return e;
}

#ifdef Q_OS_UNIX
// A tmpfs of the given size mounted on a folder for as long as it lives: a disk that
// fills up, or one that is read-only even for root. Needs the right to mount.
class SmallDisk {
  public:
    // The options string goes to the kernel as tmpfs mount data, for example "size=64k". The mount
    // fails without the right to mount; `mounted_` then stays false and the test skips.
    SmallDisk(const QString& path, const char* options) : path_(QFile::encodeName(path)) {
        mounted_ = ::mount("tmpfs", path_.constData(), "tmpfs", 0, options) == 0;
    }
    // MNT_DETACH unmounts lazily, so it succeeds even if a file on the disk is still open. The
    // destructor unmounts only what the constructor mounted.
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(path_.constData(), MNT_DETACH);
        }
    }
    // Tests call this to decide whether to skip when the mount failed.
    bool Mounted() const { return mounted_; }
    // Remounting read-only fails while a file on the disk is open for writing, so callers close
    // every journal first.
    bool MakeReadOnly() {
        return ::mount("tmpfs", path_.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

  private:
    // The encoded form is kept so that both the mount and the unmount get the same bytes.
    QByteArray path_;
    // Set only by a successful mount in the constructor.
    bool mounted_ = false;
};
#endif

// Runs SQL on the file through a connection of its own, as another program would, and
// gives the first column of the first row (empty when there is none); nullopt on error.
std::optional<QString> RunSql(const QString& file, const QString& sql) {
    // A fixed connection name: each call adds it and removes it again, so calls never overlap.
    const QString name = QStringLiteral("outside");
    // Stays nullopt unless the database opens and the statement runs, so an empty string and an
    // error can be told apart.
    std::optional<QString> result;
    {
        // The inner scope destroys `db` and `query` before removeDatabase; otherwise Qt warns that
        // the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql)) {
                // A statement such as UPDATE gives no row, so a successful one yields an engaged
                // empty string and QVERIFY(RunSql(...)) passes.
                result = query.next() ? query.value(0).toString() : QString();
            }
        }
        // Closing here releases SQLite's file lock before the journal under test touches the file
        // again.
        db.close();
    }
    // Removing the connection lets the next call add it again under the same name.
    QSqlDatabase::removeDatabase(name);
    // nullopt means the file could not be opened or the statement failed; any other value, even
    // empty, means it ran.
    return result;
}

} // namespace

// Every test writes into one shared temporary folder that is removed when the object is destroyed.
// File names therefore differ per test, and per data tag where a test has rows.
class TestJournal : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Gives a file name inside the shared temporary folder.
    QString Path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    // Each row is an edit applied to a fresh Project, together with whether the fingerprint must
    // then differ. Rows marked true touch what is sent to the panel; rows marked false touch
    // passwords, the clock, the view, or a value identical to what the panel already holds.
    void fingerprintFollowsWhatThePanelHolds_data() {
        // The edit is stored as a callable so that each row can touch a different table or global.
        QTest::addColumn<std::function<void(Project&)>>("edit");
        QTest::addColumn<bool>("changes");
        using Edit = std::function<void(Project&)>;
        // The key passed to SetName/SetField is the row key in the table store.
        QTest::newRow("address name")
            << Edit([](Project& p) { SetName(p.Tabela, 7, Tabela::nazwa_adr, "KORYTARZ"); })
            << true;
        QTest::newRow("address zone")
            << Edit([](Project& p) { SetField(p.Tabela, 7, Tabela::nr_str, 3); }) << true;
        // Row keys at both ends of the address table (499 here, 0 below) are included.
        QTest::newRow("address in the system")
            << Edit([](Project& p) { SetField(p.Tabela, 499, Tabela::w_systemie, 2); }) << true;
        QTest::newRow("address blocked")
            << Edit([](Project& p) { SetField(p.Tabela, 0, Tabela::blok_adr, 1); }) << true;
        QTest::newRow("zone type")
            << Edit([](Project& p) { SetField(p.Strefy, 50, Strefy::typ_str, 1); }) << true;
        QTest::newRow("device element")
            << Edit([](Project& p) { SetField(p.MUW, 3, MUW::el_zal_4, 1007); }) << true;
        // The delay is set as text in the form the table stores it.
        QTest::newRow("device delay") << Edit([](Project& p) {
            QVERIFY(EditRow(p.MUW, 1, [](TableStore& t) { t.SetText(MUW::czas_t_d, "00:00:10"); }));
        }) << true;
        QTest::newRow("subordinate panel")
            << Edit([](Project& p) { SetField(p.CP, 4, CP::w_systemie, 1); }) << true;
        // Time limits are QTime values among the project's globals.
        QTest::newRow("limit") << Edit([](Project& p) { p.globals.TSA = QTime(0, 2, 10); }) << true;
        QTest::newRow("staff") << Edit([](Project& p) { p.globals.staffPresent = true; }) << true;
        QTest::newRow("automatic change")
            << Edit([](Project& p) { p.globals.autoChange = true; }) << true;
        QTest::newRow("automatic change time")
            << Edit([](Project& p) { p.globals.autoChangeTime = QTime(7, 30, 0); }) << true;
        // Passwords are expected to stay outside the fingerprint.
        QTest::newRow("level password")
            << Edit([](Project& p) { p.globals.passwordLevel3 = "9876"; }) << false;
        // The panel's clock is expected not to take part in the fingerprint.
        QTest::newRow("panel clock") << Edit([](Project& p) {
            p.globals.panelClock.SetDate(QDate(2001, 2, 3));
            p.globals.panelClock.SetTime(QTime(4, 5, 6));
        }) << false;
        // Sorting and filtering reorder only the view, so a fingerprint of the data must not move.
        QTest::newRow("sort and filter") << Edit([](Project& p) {
            p.view.addressSortColumn = 6;
            p.view.addressFilter = 1;
            ApplyViewState(p);
        }) << false;
        // The panel holds a name as 12 characters padded with blanks.
        QTest::newRow("name padded as the panel holds it")
            << Edit([](Project& p) { SetName(p.Strefy, 1, Strefy::nazwa_strefy, "STREFA NR 01"); })
            << false;
    }

    // The fingerprint is two groups of four upper-case hexadecimal digits joined by a hyphen. It
    // is taken before and after the edit and the two are compared.
    void fingerprintFollowsWhatThePanelHolds() {
        QFETCH(std::function<void(Project&)>, edit);
        QFETCH(bool, changes);
        Project p;
        // A default Project is the baseline for every row.
        const QString before = ConfigurationFingerprint(p);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{4}-[0-9A-F]{4}$"))
                    .match(before)
                    .hasMatch());
        edit(p);
        // Both directions are checked: a change where one is expected and no change where none is.
        QCOMPARE(ConfigurationFingerprint(p) != before, changes);
    }

    // The fingerprint must depend only on what the project file stores; otherwise a loaded project
    // would show a different sum than the one that was saved.
    void fingerprintSurvivesSaveAndLoad() {
        Session s;
        Project& p = s.project;
        SetName(p.Tabela, 12, Tabela::nazwa_adr, "SALA A");
        SetField(p.Tabela, 12, Tabela::nr_str, 4);
        SetField(p.Tabela, 12, Tabela::w_systemie, 3);
        SetField(p.MUW, 2, MUW::el_zal_1, 203);
        p.globals.TAR = QTime(0, 1, 10);
        // Taken before saving, so that both saving and loading are compared against it.
        const QString sum = ConfigurationFingerprint(p);
        p.ProjectFileName = Path(QStringLiteral("fp.prc"));
        QVERIFY(SaveProject(p).ok);
        // Saving must not alter the data the fingerprint reads.
        QCOMPARE(ConfigurationFingerprint(p), sum);
        Session loaded;
        // A new Session loads from the same file, so only what was written comes back.
        loaded.project.ProjectFileName = p.ProjectFileName;
        // LoadProject reports its result in `status`; the fingerprint is only meaningful on a
        // successful load.
        QCOMPARE(LoadProject(loaded).status, LoadStatus::Loaded);
        QCOMPARE(ConfigurationFingerprint(loaded.project), sum);
    }

    // A final ".prc", matched in any letter case, is replaced by ".dziennik"; any other suffix is
    // kept and ".dziennik" is appended. Only the last dot of the file name counts:
    // "/x/a.b/c.d.prc" gives "/x/a.b/c.d.dziennik".
    void journalPathBesideTheProject_data() {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("journal");
        QTest::newRow("prc") << "/x/budynek.prc"
                             << "/x/budynek.dziennik";
        QTest::newRow("upper case") << "/x/BUDYNEK.PRC"
                                    << "/x/BUDYNEK.dziennik";
        QTest::newRow("other extension") << "/x/budynek.txt"
                                         << "/x/budynek.txt.dziennik";
        QTest::newRow("dots") << "/x/a.b/c.d.prc"
                              << "/x/a.b/c.d.dziennik";
    }

    // Only the path is computed here; no file is touched.
    void journalPathBesideTheProject() {
        QFETCH(QString, project);
        QFETCH(QString, journal);
        QCOMPARE(Journal::PathFor(project), journal);
    }

    // A project without a file keeps its entries in memory; its first save writes them.
    void entriesInMemoryUntilAttached() {
        // Add returns an optional problem text, so !Add means it was written. Without Attach,
        // entries live only in memory.
        Journal journal;
        QVERIFY(!journal.Add(SaveEntry(QStringLiteral("a")), "config one"));
        QVERIFY(!journal.Add(SaveEntry(QStringLiteral("b")), "config one"));
        // Entries held in memory are already numbered and listed.
        QCOMPARE(journal.Entries().size(), size_t(2));
        // CheckChain gives nullopt when the chain is whole; it is checked here even before any
        // file exists.
        QVERIFY(!journal.CheckChain());

        const QString path = Path(QStringLiteral("mem.dziennik"));
        QVERIFY(!QFileInfo::exists(path));
        // Attach also returns an optional problem. It creates the file and writes the two entries
        // held in memory.
        QCOMPARE(journal.Attach(path), std::nullopt);
        QVERIFY(QFileInfo::exists(path));
        // Once attached, each Add goes straight to the file.
        QVERIFY(!journal.Add(SaveEntry(QStringLiteral("c")), "config two"));

        // A second Journal reads the file on its own, so what follows proves the entries were
        // written and not just kept in memory.
        Journal reopened;
        reopened.Attach(path);
        // Entries are copied out once, and the checks that follow read that copy.
        const auto entries = reopened.Entries();
        QCOMPARE(entries.size(), size_t(3));
        QCOMPARE(entries[0].what, QStringLiteral("a"));
        // Numbers start at 1 and follow the order of Add: a, b, then c as number 3.
        QCOMPARE(entries[2].number, 3);
        // Each entry holds the hash of the one before it; this link is the chain that CheckChain
        // walks.
        QCOMPARE(entries[1].previousHash, entries[0].hash);
        // The same configuration bytes give the same configurationHash.
        QCOMPARE(entries[0].configurationHash, entries[1].configurationHash);
        // Configuration(hash) returns the stored bytes of a kept configuration.
        QCOMPARE(reopened.Configuration(entries[0].configurationHash), QByteArray("config one"));
        QCOMPARE(reopened.Configuration(entries[2].configurationHash), QByteArray("config two"));
        // SaveEntry sets neither user nor host, so the journal must fill them in itself.
        QVERIFY(!entries[0].user.isEmpty());
        QVERIFY(!entries[0].host.isEmpty());
        // SaveEntry sets no time either, so the journal stamps the current UTC time; a 60-second
        // window allows for a slow run.
        QCOMPARE(entries[0].time.timeSpec(), Qt::UTC);
        QVERIFY(qAbs(entries[0].time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        // Entries written before and after Attach form one chain.
        QVERIFY(!reopened.CheckChain());
        // Each distinct configuration is kept once.
        QCOMPARE(RunSql(path, QStringLiteral("SELECT count(*) FROM configuration")),
                 std::optional<QString>(QStringLiteral("2")));
    }

    // One entry with every field set is written and read back from the file.
    void everyFieldComesBack() {
        const QString path = Path(QStringLiteral("fields.dziennik"));
        Journal journal;
        journal.Attach(path);
        JournalEntry e;
        e.event = JournalEvent::Send;
        e.what = QStringLiteral("Wyślij wszystko");
        e.engineer = QStringLiteral("Jan Żółw");
        e.port = QStringLiteral("/dev/ttyUSB0");
        e.itemsDone = 54;
        e.itemsAll = 581;
        e.outcome = JournalOutcome::Failed;
        e.reason = QStringLiteral("Brak odpowiedzi centrali");
        e.projectSum = QStringLiteral("3F2A-91C0");
        e.panelSum = QStringLiteral("0000-1111");
        // The milliseconds check that the stored time keeps sub-second precision.
        e.time = QDateTime(QDate(2026, 12, 13), QTime(10, 42, 1, 5), Qt::UTC);
        // An entry that already has a time keeps it instead of being stamped with the current
        // time.
        QVERIFY(!journal.Add(e, "bytes"));
        const JournalEntry back = journal.Entries().at(0);
        QCOMPARE(back.event, JournalEvent::Send);
        QCOMPARE(back.what, e.what);
        QCOMPARE(back.engineer, e.engineer);
        QCOMPARE(back.port, e.port);
        QCOMPARE(back.itemsDone, 54);
        QCOMPARE(back.itemsAll, 581);
        QCOMPARE(back.outcome, JournalOutcome::Failed);
        // For a failed outcome the text combines a fixed prefix with the reason.
        QCOMPARE(back.OutcomeText(), QStringLiteral("błąd: Brak odpowiedzi centrali"));
        QCOMPARE(back.projectSum, e.projectSum);
        QCOMPARE(back.panelSum, e.panelSum);
        QCOMPARE(back.time, e.time);
    }

    // Polish plurals: 0 gives "zgodna", 1 the singular. Endings 2–4 take "różnice" except in the
    // teens: 22 gives "różnice", while 12 and 2299 give "różnic".
    void comparisonOutcomes_data() {
        QTest::addColumn<int>("differences");
        QTest::addColumn<QString>("text");
        QTest::newRow("equal") << 0 << "zgodna";
        QTest::newRow("1") << 1 << "1 różnica";
        QTest::newRow("3") << 3 << "3 różnice";
        QTest::newRow("12") << 12 << "12 różnic";
        QTest::newRow("22") << 22 << "22 różnice";
        QTest::newRow("2299") << 2299 << "2299 różnic";
    }

    // Only the event and the count are set; OutcomeText chooses the wording from them alone.
    void comparisonOutcomes() {
        QFETCH(int, differences);
        QFETCH(QString, text);
        JournalEntry e;
        e.event = JournalEvent::Compare;
        e.differences = differences;
        QCOMPARE(e.OutcomeText(), text);
    }

    // A row changed, removed or put in by another program breaks the chain from there on.
    void chainBrokenOutsideTheProgramIsFound_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("entry");
        // Entry 3 is the one written as Failed, so its outcome column is changed here.
        QTest::newRow("outcome changed") << "UPDATE entry SET outcome = 1 WHERE nr = 3" << 3;
        QTest::newRow("time changed")
            << "UPDATE entry SET time_utc = '2020-01-01T00:00:00.000Z' WHERE nr = 2" << 2;
        // Removing entry 2 is reported at 3, whose previous hash no longer matches the entry now
        // before it.
        QTest::newRow("entry removed") << "DELETE FROM entry WHERE nr = 2" << 3;
        // The configuration kept for entry 4 is overwritten, so entry 4 no longer matches its
        // stored configuration.
        QTest::newRow("configuration changed")
            << "UPDATE configuration SET data = zeroblob(10) WHERE hash = "
               "(SELECT configuration FROM entry WHERE nr = 4)"
            << 4;
        // Only entry 1's own hash is rewritten, and the break is still found at 1.
        QTest::newRow("hash recomputed by hand but not the next")
            << "UPDATE entry SET what = 'x', hash = 'abc' WHERE nr = 1" << 1;
    }

    // Five entries are written, each with its own configuration, and entry 3 is marked Failed.
    void chainBrokenOutsideTheProgramIsFound() {
        QFETCH(QString, sql);
        QFETCH(int, entry);
        // One file per data tag keeps the rows from sharing a journal.
        const QString path = Path(QStringLiteral("chain-%1.dziennik").arg(QTest::currentDataTag()));
        Journal journal;
        journal.Attach(path);
        for (int i = 1; i <= 5; ++i) {
            JournalEntry e = SaveEntry(QStringLiteral("zapis %1").arg(i));
            e.outcome = i == 3 ? JournalOutcome::Failed : JournalOutcome::Done;
            QVERIFY(!journal.Add(e, "config " + QByteArray::number(i)));
        }
        // The chain must be whole before the outside change; otherwise the reported break would
        // prove nothing.
        QVERIFY(!journal.CheckChain());
        // The change is made through a separate connection, so the Journal object gets no notice
        // of it.
        QVERIFY(RunSql(path, sql));
        // The same Journal object checks again, so it must read from the file and not from memory.
        const std::optional<JournalBreak> broken = journal.CheckChain();
        QVERIFY(broken);
        QCOMPARE(broken->entry, entry);
        // Every break comes with a reason as well as an entry number.
        QVERIFY(!broken->reason.isEmpty());
    }

    // The program and the tool may write one journal at the same time: every entry is
    // kept, each chained to the one before. They may also meet a journal that does not
    // exist yet, which only its first moments show: a run of new files for that.
    void twoWritersAtOnce() {
        // Round 0 writes 40 entries per writer so that the two interleave. The other 15 rounds
        // write 3 each, on new files, so the two Attach calls race to create the file.
        for (int round = 0; round < 16; ++round) {
            const int entries = round == 0 ? 40 : 3;
            const QString path = Path(QStringLiteral("two-%1.dziennik").arg(round));
            // Each thread has its own Journal on the same path, and its own list for problems, so
            // the only thing the threads share is the file.
            auto writer = [&](const QString& name, QStringList* problems) {
                Journal journal;
                journal.Attach(path);
                for (int i = 0; i < entries; ++i) {
                    if (auto problem =
                            journal.Add(SaveEntry(name), name.toUtf8() + QByteArray::number(i))) {
                        problems->append(*problem);
                    }
                }
            };
            QStringList problemsA;
            QStringList problemsB;
            // std::thread copies the name and the list pointer; the lambda captures `path` and
            // `entries` by reference, which holds because both threads are joined inside this
            // iteration.
            std::thread a(writer, QStringLiteral("a"), &problemsA);
            std::thread b(writer, QStringLiteral("b"), &problemsB);
            a.join();
            b.join();
            // Any problem text is printed, so a failure shows what the writer met.
            QVERIFY2(problemsA.isEmpty(), qPrintable(problemsA.join(QLatin1Char('\n'))));
            QVERIFY2(problemsB.isEmpty(), qPrintable(problemsB.join(QLatin1Char('\n'))));
            Journal journal;
            journal.Attach(path);
            // For example, 2 × 40 = 80 entries in round 0, and 6 in every other round.
            QCOMPARE(journal.Entries().size(), size_t(2 * entries));
            // Whole means that every entry points at the one written just before it, whichever
            // thread wrote it.
            QCOMPARE(journal.CheckChain(), std::nullopt);
        }
    }

    // A journal that cannot be written says why; the caller goes on.
    void journalThatCannotBeWritten_data() {
        // Each kind sets up the file differently before one Add; a kind with an expected text must
        // fail with it.
        QTest::addColumn<QString>("kind");
        QTest::newRow("damaged file") << "damaged";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("another database") << "other";
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("held by another program") << "busy";
    }

    void journalThatCannotBeWritten() {
        QFETCH(QString, kind);
        const QString path = Path(QStringLiteral("bad-%1.dziennik").arg(kind));
        // Declared outside the branches so that the locking process lives until the checks at the
        // end.
        QProcess holder;
        QString expected;
        if (kind == QStringLiteral("damaged")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 4096 bytes of 'x' are not an SQLite database header.
            f.write(QByteArray(4096, 'x'));
            expected = QStringLiteral("uszkodzony");
        } else if (kind == QStringLiteral("empty")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // An empty expected text means that Add must succeed.
            expected = QString(); // an empty file is a new database: written
        } else if (kind == QStringLiteral("other")) {
            // A valid SQLite database whose tables are not the journal's.
            QVERIFY(RunSql(path, QStringLiteral("CREATE TABLE t (x)")));
            expected = QStringLiteral("nie jest dziennikiem");
        } else if (kind == QStringLiteral("missing")) {
            // A folder that does not exist: the target below lies under "no/such".
            expected = QStringLiteral("Brak pliku lub katalogu");
        } else {
#ifdef Q_OS_WIN
            QSKIP("the holder is the sqlite3 tool, which Windows does not have");
#endif
            // One entry written first, so that the file and its tables exist before the lock is
            // taken.
            Journal first;
            first.Attach(path);
            QVERIFY(!first.Add(SaveEntry()));
            holder.start(QStringLiteral("sqlite3"), {path});
            QVERIFY(holder.waitForStarted());
            // BEGIN EXCLUSIVE locks the database against every other connection; the SELECT prints
            // a line, and waiting for it proves that the lock is held before Add runs.
            holder.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
            QVERIFY(holder.waitForReadyRead(10000));
            expected = QStringLiteral("zajęty");
        }
        // Only the "missing" kind writes under a folder that does not exist.
        const QString target =
            kind == QStringLiteral("missing") ? Path(QStringLiteral("no/such/j.dziennik")) : path;
        Journal journal;
        journal.Attach(target);
        // Add must return a problem and not crash or throw; the test carries on afterwards.
        const std::optional<QString> problem = journal.Add(SaveEntry(), "config");
        if (expected.isEmpty()) {
            QCOMPARE(problem, std::nullopt);
        } else {
            QVERIFY(problem);
            // The message names both the cause and the journal's file name.
            QVERIFY2(problem->contains(expected), qPrintable(*problem));
            QVERIFY2(problem->contains(QFileInfo(target).fileName()), qPrintable(*problem));
        }
        // Only the "busy" kind started the holder.
        if (holder.state() != QProcess::NotRunning) {
            // ROLLBACK releases the lock and .quit ends the tool; closing stdin makes sure it
            // reads to the end.
            holder.write("ROLLBACK;\n.quit\n");
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished());
            // Once let go, it is written again.
            QCOMPARE(journal.Add(SaveEntry()), std::nullopt);
            // Two entries: the one written by `first`, and this one. The Add refused while the
            // file was held left no entry.
            QCOMPARE(journal.Entries().size(), size_t(2));
        }
        // A damaged file must also be reported when read, and it must be left untouched.
        if (kind == QStringLiteral("damaged")) {
            QString readProblem;
            // Entries fills the optional problem text and returns no entries.
            QVERIFY(journal.Entries(&readProblem).empty());
            QVERIFY(readProblem.contains(expected));
            QCOMPARE(QFile(path).size(), qint64(4096)); // never rewritten
        }
    }

#ifdef Q_OS_UNIX // Unix rights and a tmpfs
    // The journal is written as another user into a folder that user cannot write to.
    void readOnlyFolder() {
        // The user without rights must reach the folder to be refused in it.
        QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFileDevice::ExeOther);
        QDir(dir_.path()).mkdir(QStringLiteral("ro"));
        const QString folder = Path(QStringLiteral("ro"));
        // Read and execute only, for owner and others: nobody can create a file inside.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QString path = QDir(folder).filePath(QStringLiteral("j.dziennik"));
        // The lambda maps success to an empty string, so a problem is any non-empty text.
        const std::optional<QString> problem = AsNobody([&] {
            Journal journal;
            journal.Attach(path);
            return journal.Add(SaveEntry(), "config").value_or(QString());
        });
        // Write permission is given back to the owner so that the temporary folder can be removed.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        QVERIFY(problem);
        QVERIFY2(problem->contains(QStringLiteral("Brak uprawnień")), qPrintable(*problem));
    }

    // A full disk and a read-only medium, on a small tmpfs (needs the right to mount).
    void fullAndReadOnlyDisk() {
        QDir(dir_.path()).mkdir(QStringLiteral("small"));
        const QString folder = Path(QStringLiteral("small"));
        // "size=64k" is passed to the kernel as mount data.
        SmallDisk disk(folder, "size=64k");
        if (!disk.Mounted()) {
            QSKIP("no right to mount a tmpfs here");
        }
        const QString path = QDir(folder).filePath(QStringLiteral("j.dziennik"));
        // Kept outside the scope so that the read-only journal can be compared with it.
        size_t entries = 0;
        {
            Journal journal;
            journal.Attach(path);
            // A small first entry must fit, so that there is something to keep whole.
            QCOMPARE(journal.Add(SaveEntry(), "small"), std::nullopt);
            // Configurations that do not compress fill the disk.
            std::optional<QString> problem;
            // At most 40 tries, stopping at the first problem.
            for (int i = 0; i < 40 && !problem; ++i) {
                // A formula on the byte index and the attempt, with the attempt's number appended,
                // makes each configuration different so that none is stored only once.
                QByteArray noise(8000, '\0');
                for (int j = 0; j < noise.size(); ++j) {
                    noise[j] = char((j * 7919 + i * 104729) ^ (j >> 3) * 31);
                }
                noise += QByteArray::number(i);
                // 64 hash bytes repeated 120 times is 7680 bytes; with the 8000 noise bytes, each
                // configuration is about 15.7 KB.
                problem = journal.Add(
                    SaveEntry(),
                    QCryptographicHash::hash(noise, QCryptographicHash::Sha512).repeated(120) +
                        noise);
            }
            QVERIFY(problem);
            QVERIFY2(problem->contains(QStringLiteral("Brak miejsca")), qPrintable(*problem));
            // What was written before stays whole.
            QCOMPARE(journal.CheckChain(), std::nullopt);
            // Read back from the file, so this counts only what actually reached the disk.
            entries = journal.Entries().size();
            QVERIFY(entries >= 1);
        } // the file closed, so that the disk can be made read-only

        // Allowed only because the journal was destroyed at the end of the scope above and no file
        // is open for writing.
        QVERIFY(disk.MakeReadOnly());
        Journal readOnly;
        readOnly.Attach(path);
        // Attach on the read-only disk returns a problem that is not checked; Add must report the
        // read-only medium.
        const std::optional<QString> roProblem = readOnly.Add(SaveEntry(), "x");
        QVERIFY(roProblem);
        QVERIFY2(roProblem->contains(QStringLiteral("tylko do odczytu")), qPrintable(*roProblem));
        // A refused Add leaves the count as it was.
        QCOMPARE(readOnly.Entries().size(), entries);
    }

#endif

    // A writer killed inside its transaction leaves a journal that opens with every
    // earlier entry and takes new ones.
    void writerKilledInsideATransaction() {
#ifdef Q_OS_WIN
        QSKIP("the writer killed is the sqlite3 tool, which Windows does not have");
#endif
        // SQLite keeps a "-journal" file beside the database while it is in rollback-journal mode.
        const QString path = Path(QStringLiteral("killed.dziennik"));
        Journal journal;
        journal.Attach(path);
        // Three entries, which must all survive.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!journal.Add(SaveEntry(), "config " + QByteArray::number(i)));
        }
        QProcess writer;
        writer.start(QStringLiteral("sqlite3"), {path});
        QVERIFY(writer.waitForStarted());
        // BEGIN IMMEDIATE takes the write lock; the INSERT copies every row under a new number,
        // and the SELECT's output shows that the transaction has started.
        writer.write(
            "BEGIN IMMEDIATE;\n"
            "INSERT INTO entry SELECT nr + 10, time_utc, event, what, user, host, "
            "engineer, port, items_done, items_all, outcome, reason, differences, "
            "project_sum, panel_sum, marks, configuration, previous_hash, hash FROM entry;\n"
            "SELECT 'inside';\n");
        QVERIFY(writer.waitForReadyRead(10000));
        // The rollback journal exists, so the kill happens mid-transaction.
        QVERIFY(QFileInfo::exists(path + QStringLiteral("-journal")));
        // Killing the tool leaves that rollback journal behind; the next connection rolls back the
        // unfinished transaction.
        writer.kill();
        QVERIFY(writer.waitForFinished());

        Journal reopened;
        reopened.Attach(path);
        // Only the three original entries remain; the copies were rolled back.
        QCOMPARE(reopened.Entries().size(), size_t(3));
        QCOMPARE(reopened.CheckChain(), std::nullopt);
        // The journal must also accept new entries after the rollback.
        QCOMPARE(reopened.Add(SaveEntry(), "config 9"), std::nullopt);
        QCOMPARE(reopened.Entries().size(), size_t(4));
        QCOMPARE(reopened.CheckChain(), std::nullopt);
    }

    // "Zapisz jako" takes the journal along; a journal already at the new name is kept.
    void journalTakenAlong() {
        const QString oldPath = Path(QStringLiteral("old.dziennik"));
        const QString newPath = Path(QStringLiteral("new.dziennik"));
        Journal journal;
        journal.Attach(oldPath);
        QVERIFY(!journal.Add(SaveEntry(QStringLiteral("one")), "c1"));
        JournalEntry moved;
        moved.event = JournalEvent::Moved;
        moved.what = QStringLiteral("z old.prc");
        // MoveTo copies the entries to the new path, adds `moved` as the last entry, and switches
        // the journal to that path.
        QCOMPARE(journal.MoveTo(newPath, moved), std::nullopt);
        // Later Add calls go to the new file.
        QCOMPARE(journal.Path(), newPath);
        QCOMPARE(journal.Entries().size(), size_t(2));
        QCOMPARE(journal.Entries().back().event, JournalEvent::Moved);
        QCOMPARE(journal.CheckChain(), std::nullopt);
        Journal old;
        old.Attach(oldPath);
        // The old file is left with its single entry.
        QCOMPARE(old.Entries().size(), size_t(1));

        // Saved again over a project that has a journal: that one is kept and added to.
        const QString otherPath = Path(QStringLiteral("other.dziennik"));
        // A separate journal already exists at the next target.
        Journal other;
        other.Attach(otherPath);
        QVERIFY(!other.Add(SaveEntry(QStringLiteral("other's")), "c9"));
        // The journal already at the target is kept: only `moved` is added to it, and the entries
        // of "one" are not copied.
        QCOMPARE(journal.MoveTo(otherPath, moved), std::nullopt);
        const auto entries = journal.Entries();
        QCOMPARE(entries.size(), size_t(2));
        // The first entry is the target's own, so its history comes first.
        QCOMPARE(entries[0].what, QStringLiteral("other's"));
    }

    // "@N" with N a positive number names an entry, "@odbior" or "@odbiór" names the hand-over,
    // and anything else leaves the whole name as the file with entry 0.
    void projectSources_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("handOver");
        QTest::newRow("file") << "b.prc"
                              << "b.prc" << 0 << false;
        QTest::newRow("entry") << "b.prc@12"
                               << "b.prc" << 12 << false;
        QTest::newRow("hand-over") << "b.prc@odbior"
                                   << "b.prc" << 0 << true;
        QTest::newRow("hand-over, Polish letter") << "b.prc@odbiór"
                                                  << "b.prc" << 0 << true;
        QTest::newRow("not a number") << "b.prc@x"
                                      << "b.prc@x" << 0 << false;
        QTest::newRow("zero") << "b.prc@0"
                              << "b.prc@0" << 0 << false;
        QTest::newRow("negative") << "b.prc@-1"
                                  << "b.prc@-1" << 0 << false;
        QTest::newRow("at at the start") << "@3"
                                         << "@3" << 0 << false;
    }

    // Only the name is parsed; no file is read.
    void projectSources() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(int, entry);
        QFETCH(bool, handOver);
        const ProjectSource source = ParseProjectSource(name);
        QCOMPARE(source.projectFile, file);
        QCOMPARE(source.entry, entry);
        QCOMPARE(source.handOver, handOver);
    }

    // A file that exists with an "@" in its name is that file and not an entry reference.
    void existingFileWithAnAtIsThatFile() {
        const QString name = Path(QStringLiteral("plan@2.prc"));
        // The file is created so that ParseProjectSource finds it on disk.
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        const ProjectSource source = ParseProjectSource(name);
        QCOMPARE(source.projectFile, name);
        QCOMPARE(source.entry, 0);
    }

    // The journal lies beside a project file that is never written; reading goes through PathFor.
    void configurationsOfEntriesAndTheHandOver() {
        const QString project = Path(QStringLiteral("site.prc"));
        Journal journal;
        journal.Attach(Journal::PathFor(project));
        QVERIFY(!journal.Add(SaveEntry(), "first"));
        QVERIFY(!journal.Add(SaveEntry(), "second"));
        QString problem;
        // "@2" yields the bytes kept with entry 2.
        QCOMPARE(ReadProjectSource(ParseProjectSource(project + QStringLiteral("@2")), &problem),
                 QByteArray("second"));
        // Before any hand-over is marked, "@odbior" fails and sets the problem text.
        QVERIFY(
            !ReadProjectSource(ParseProjectSource(project + QStringLiteral("@odbior")), &problem));
        QVERIFY2(problem.contains(QStringLiteral("nie oznaczono stanu odbioru")),
                 qPrintable(problem));
        // A number beyond the last entry fails with its own message.
        QVERIFY(!ReadProjectSource(ParseProjectSource(project + QStringLiteral("@9")), &problem));
        QVERIFY2(problem.contains(QStringLiteral("brak wpisu nr 9")), qPrintable(problem));

        JournalEntry mark;
        mark.event = JournalEvent::HandOver;
        // `marks` holds the number of the entry that is marked, here 1.
        mark.marks = 1;
        QVERIFY(!journal.Add(mark, "first"));
        // Now "@odbior" yields entry 1's configuration.
        QCOMPARE(
            ReadProjectSource(ParseProjectSource(project + QStringLiteral("@odbior")), &problem),
            QByteArray("first"));
        // HandOver() gives the marked entry 1, not the marking entry, which is number 3.
        QCOMPARE(journal.HandOver()->number, 1);
    }
};

// The test runs with a QCoreApplication and no GUI, which is enough for QSqlDatabase, QProcess and
// QTest.
QTEST_GUILESS_MAIN(TestJournal)
#include "test_journal.moc"
