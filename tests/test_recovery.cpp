#include "model.h"
#include "projectfile.h"
#include "projecttesting.h"
#include "recovery.h"
#include "session.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <QProcess>

#include <cstdlib>
#include <cstring>
#include <io.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// A name with the panel's own bytes (Windows-1250 "Ł" and "Ś"), and a zone.
bool MakeChange(Project& p) {
    return EditRow(p.Tabela, 7,
                   [](TableStore& s) {
                       s.SetText(Tabela::nazwa_adr, "\xa3"
                                                    "AZIENKA \x8c");
                       s.SetInteger(Tabela::nr_str, 4);
                   }) &&
           p.ProjectChanged();
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT

    static void Change(Project& p) { QVERIFY(MakeChange(p)); }

  private slots:
    // The copy gives back the project as it was, under its own file name and still
    // marked changed; undo cannot lead back to a state that counts as saved.
    void restoreGivesBackTheUnsavedProject_data() {
        QTest::addColumn<QString>("projectFile");
        QTest::newRow("saved before") << QStringLiteral("/dokumenty/Łęczyca hala.prc");
        QTest::newRow("never saved") << QString();
    }
    void restoreGivesBackTheUnsavedProject() {
        QFETCH(QString, projectFile);
        QTemporaryDir dir;
        Project edited;
        edited.ProjectFileName = projectFile;
        Change(edited);
        const QByteArray expected = FormatProjectFile(edited);
        {
            RecoveryCopy copy(dir.path());
            QVERIFY(copy.Acquire());
            QVERIFY(!copy.Find()); // nothing left by an earlier run
            QCOMPARE(copy.Write(edited), std::nullopt);
            // It holds the level passwords: its owner alone reads it.
            const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                QFileDevice::ReadOther | QFileDevice::WriteOther;
            const auto permissions =
                QFile::permissions(dir.filePath(QStringLiteral("Tervio-odzysk.prc")));
            QVERIFY(permissions & QFileDevice::ReadOwner);
#ifdef Q_OS_UNIX // Windows keeps a user's files under the user's own rights
            QVERIFY(!(permissions & others));
#else
            Q_UNUSED(others);
#endif
            // The program ends without removing it, as a crash would.
        }
        RecoveryCopy next(dir.path());
        QVERIFY(next.Acquire());
        const auto found = next.Find();
        QVERIFY(found);
        QCOMPARE(found->projectFile, projectFile);
        QVERIFY(qAbs(found->written.secsTo(QDateTime::currentDateTime())) < 60);

        Session session;
        session.project.ProjectFileName = QStringLiteral("/inny.prc");
        QCOMPARE(next.Restore(session).status, LoadStatus::Loaded);
        QCOMPARE(FormatProjectFile(session.project), expected);
        QCOMPARE(session.project.ProjectFileName,
                 projectFile.isEmpty() ? QStringLiteral("beznazwy") : projectFile);
        QVERIFY(session.project.ProjectChanged());
        QVERIFY(!session.project.history.CanUndo());
        QVERIFY(EditRow(session.project.Tabela, 9,
                        [](TableStore& s) { s.SetText(Tabela::nazwa_adr, "HOL"); }));
        QVERIFY(session.project.history.Undo());
        QVERIFY(session.project.ProjectChanged());

        next.Remove();
        QVERIFY(!next.Find());
        QVERIFY(!next.Exists());
    }

    // The file name belongs to the copy: saved under another name and changed again with
    // the same values, the copy names the new file, never the old one.
    void copyFollowsANewFileName() {
        QTemporaryDir dir;
        Project p;
        p.ProjectFileName = QStringLiteral("/projekty/a.prc");
        Change(p);
        RecoveryCopy copy(dir.path());
        QVERIFY(copy.Acquire());
        QCOMPARE(copy.Write(p), std::nullopt);
        p.ProjectFileName = QStringLiteral("/projekty/b.prc");
        QCOMPARE(copy.Write(p), std::nullopt);
        QCOMPARE(copy.Find()->projectFile, QStringLiteral("/projekty/b.prc"));
    }

    // "NIE": the copy becomes a plain project file beside it, which opens as any other.
    void setAsideLeavesAProjectFile() {
        QTemporaryDir dir;
        Project p;
        Change(p);
        RecoveryCopy copy(dir.path());
        QVERIFY(copy.Acquire());
        QCOMPARE(copy.Write(p), std::nullopt);
        QCOMPARE(copy.SetAside(), std::nullopt);
        QVERIFY(!copy.Exists());
        QFile aside(copy.AsidePath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        const QByteArray bytes = aside.readAll();
        QCOMPARE(bytes, FormatProjectFile(p));
        QVERIFY(ParseProjectFile(bytes).data);
    }

    // Any path comes back as it was, a line break or a percent sign in a folder's name
    // included, and "NIE" sets aside a plain project file under it.
    void anyProjectPathComesBack_data() {
        QTest::addColumn<QString>("projectFile");
        QTest::newRow("line break") << QStringLiteral("/dane/budowa\nhala B/obiekt.prc");
        QTest::newRow("carriage return and tab") << QStringLiteral("/dane/a\r\tb.prc");
        QTest::newRow("percent signs") << QStringLiteral("/dane/100%/%0A%zz.prc");
        QTest::newRow("Polish letters") << QStringLiteral("/dane/Łódź – żółw.prc");
    }
    void anyProjectPathComesBack() {
        QFETCH(QString, projectFile);
        QTemporaryDir dir;
        Project p;
        p.ProjectFileName = projectFile;
        Change(p);
        {
            RecoveryCopy copy(dir.path());
            QVERIFY(copy.Acquire());
            QCOMPARE(copy.Write(p), std::nullopt);
        }
        RecoveryCopy next(dir.path());
        QVERIFY(next.Acquire());
        const auto found = next.Find();
        QVERIFY(found);
        QCOMPARE(found->projectFile, projectFile);
        QVERIFY(found->written.isValid());
        Session session;
        QCOMPARE(next.Restore(session).status, LoadStatus::Loaded);
        QCOMPARE(session.project.ProjectFileName, projectFile);
        QCOMPARE(FormatProjectFile(session.project), FormatProjectFile(p));
        QCOMPARE(next.SetAside(), std::nullopt);
        QFile aside(next.AsidePath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), FormatProjectFile(p));
    }

    // A copy written before names were encoded holds its name as it was, line breaks and
    // all: it is still read, and its project set aside as a plain project file.
    void copyWithAPlainNameIsRead_data() {
        QTest::addColumn<QString>("projectFile");
        QTest::newRow("one line") << QStringLiteral("/dane/obiekt 100%41.prc");
        QTest::newRow("line break") << QStringLiteral("/dane/budowa\nhala B/obiekt.prc");
        QTest::newRow("never saved") << QString();
    }
    void copyWithAPlainNameIsRead() {
        QFETCH(QString, projectFile);
        QTemporaryDir dir;
        Project p;
        Change(p);
        WriteFile(dir.filePath(QStringLiteral("Tervio-odzysk.prc")),
                  QByteArray("#kvn80-odzysk\n") + projectFile.toUtf8() + "\n2026-12-13T10:42:07\n" +
                      FormatProjectFile(p));
        RecoveryCopy copy(dir.path());
        QVERIFY(copy.Acquire());
        const auto found = copy.Find();
        QVERIFY(found);
        QCOMPARE(found->projectFile, projectFile);
        QCOMPARE(found->written, QDateTime(QDate(2026, 12, 13), QTime(10, 42, 7)));
        QCOMPARE(copy.SetAside(), std::nullopt);
        QFile aside(copy.AsidePath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), FormatProjectFile(p));
    }

    // A copy whose header is not a copy's is set aside from where its project begins, so
    // that what is set aside opens as a project.
    void copyWithADamagedHeaderIsSetAsideAsAProject() {
        QTemporaryDir dir;
        Project p;
        Change(p);
        WriteFile(dir.filePath(QStringLiteral("Tervio-odzysk.prc")),
                  QByteArray("#kvn80-kopia?\n/a.prc\nwczoraj\n") + FormatProjectFile(p));
        RecoveryCopy copy(dir.path());
        QVERIFY(copy.Acquire());
        QVERIFY(copy.Find());
        Session session;
        QCOMPARE(copy.Restore(session).status, LoadStatus::Rejected);
        QCOMPARE(copy.SetAside(), std::nullopt);
        QFile aside(copy.AsidePath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        const QByteArray bytes = aside.readAll();
        QCOMPARE(bytes, FormatProjectFile(p));
        QVERIFY(ParseProjectFile(bytes).data);
    }

    // A program that died holding the lock (killed, or the power gone) leaves its lock
    // file behind: the next program takes it over and finds the copy.
    void lockOfAProgramThatDiedIsTakenOver() {
        QTemporaryDir dir;
        Project p;
        Change(p);
        const QByteArray expected = FormatProjectFile(p);
#ifdef Q_OS_WIN
        // This test program again, as a program that ends without giving its lock up.
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--die-holding-recovery-lock"), dir.path()});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
#else
        const pid_t child = ::fork();
        if (child == 0) {
            // No destructors: the lock file stays, as after a crash.
            RecoveryCopy copy(dir.path());
            ::_exit(copy.Acquire() && !copy.Write(p) ? 0 : 1);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#endif
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Tervio-odzysk.lock"))));
        RecoveryCopy next(dir.path());
        QVERIFY(next.Acquire());
        QVERIFY(next.Find());
        Session session;
        QCOMPARE(next.Restore(session).status, LoadStatus::Loaded);
        QCOMPARE(FormatProjectFile(session.project), expected);
    }

    // One running program keeps the copy; a second one neither writes nor offers it,
    // knows which process keeps it, and takes it over once the first has ended.
    void oneProgramKeepsTheCopy() {
        QTemporaryDir dir;
        Project p;
        Change(p);
        auto first = std::make_unique<RecoveryCopy>(dir.path());
        QVERIFY(first->Acquire());
        QCOMPARE(first->Write(p), std::nullopt);
        RecoveryCopy second(dir.path());
        QVERIFY(!second.Acquire());
        QCOMPARE(second.HolderProcess(), QCoreApplication::applicationPid());
        QVERIFY(second.LockProblem().isEmpty());
        QVERIFY(!second.Find());
        QVERIFY(second.Write(p).has_value());
        second.Remove();
        QVERIFY(first->Exists());
        first.reset();
        QVERIFY(second.Acquire());
        QVERIFY(second.Find());
    }

    // A copy that cannot be read back leaves the project as it was.
    void damagedCopyChangesNothing() {
        QTemporaryDir dir;
        Project p;
        Change(p);
        RecoveryCopy copy(dir.path());
        QVERIFY(copy.Acquire());
        QCOMPARE(copy.Write(p), std::nullopt);
        QFile file(dir.filePath(QStringLiteral("Tervio-odzysk.prc")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#ver:1.7\r\n00:00:40\r\n");
        file.close();
        Session session;
        const QByteArray before = FormatProjectFile(session.project);
        QCOMPARE(copy.Restore(session).status, LoadStatus::Rejected);
        QCOMPARE(FormatProjectFile(session.project), before);
        QVERIFY(!session.project.ProjectChanged());
    }
};

#ifdef Q_OS_WIN
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--die-holding-recovery-lock") == 0) {
        QCoreApplication app(argc, argv);
        Project p;
        RecoveryCopy copy(QString::fromLocal8Bit(argv[2]));
        const bool written = MakeChange(p) && copy.Acquire() && !copy.Write(p);
        // No destructors: the lock file stays, as after a crash.
        ::_exit(written ? 0 : 1);
    }
    QCoreApplication app(argc, argv);
    TestRecovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#else
QTEST_MAIN(TestRecovery)
#endif
#include "test_recovery.moc"
