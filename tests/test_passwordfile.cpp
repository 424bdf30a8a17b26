/*
 * Tests the scrambled password file at the byte level. The cases cover the file a first start
 * creates, XOR scrambling of a file in place that undoes itself when run twice, and the writer's
 * output compared with that scrambling. They also cover parsing of the plain two-line text and
 * reads and writes that must fail. All tests share one temporary folder held by the test object;
 * each test uses its own file names, and the rows of one test overwrite the same files. On Unix
 * the file modes must be owner-only.
 */
#include "passwordfile.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Returns the permission bits, including set-user, set-group and sticky, for comparing with octal
// modes such as 0600, or -1 when stat fails.
int ModeBits(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return -1;
    }
    return int(st.st_mode & 07777);
}
#endif

// The file of a first start: "0" CR LF "wirp" CR LF, each byte XORed with
// "QomPivaRexuLotaBen" from its first letter on, worked out by hand.
const QByteArray kInitialFileBytes("\x61\x62\x67\x27\x00\x04\x11\x5f\x6f", 9);

} // namespace

// The scrambled password file: its exact bytes, reading, writing and their failures.
class TestPasswordFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Every file lives in the one temporary folder, which is removed together with the test
    // object.
    QString Path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    // Reading a missing file in an existing folder creates it with check 0 and the initial
    // password, as exactly kInitialFileBytes; the folder is made first so that creation, not an
    // error, is expected.
    void firstStartCreatesTheFile() {
        const QString path = Path(QStringLiteral("first/Tervio.pwd"));
        QDir().mkpath(Path(QStringLiteral("first")));
        const PasswordFileRead read = ReadPasswordFile(path);
        QVERIFY(!read.error);
        QVERIFY(read.created);
        QCOMPARE(read.settings.CheckPasswordAtStart, 0);
        QCOMPARE(read.settings.AccessPassword, QByteArray("wirp"));
        QCOMPARE(ReadFile(path), kInitialFileBytes);
#ifdef Q_OS_UNIX // owner-only file modes; Windows keeps a profile private by its access lists
        QCOMPARE(ModeBits(path), 0600);
#endif

        // Reading it again finds the same and leaves the bytes alone.
        const PasswordFileRead again = ReadPasswordFile(path);
        QVERIFY(!again.created);
        QVERIFY(!again.error);
        QCOMPARE(again.settings.AccessPassword, QByteArray("wirp"));
        QCOMPARE(ReadFile(path), kInitialFileBytes);
    }

    // ScrambleFile XORs a file in place with the key repeated over its length, so running it twice
    // restores the original bytes.
    void scramblingInPlace() {
        const QString path = Path(QStringLiteral("zeros.bin"));
        const QByteArray zeros(40, '\0');
        WriteFile(path, zeros);
        QVERIFY(ScrambleFile(path, kPasswordKey));
        const QByteArray once = ReadFile(path);
        QCOMPARE(once.size(), 40);
        // XOR with zero shows the key itself; it starts again at byte 18 and at byte 36.
        QCOMPARE(once.left(18), QByteArray("QomPivaRexuLotaBen"));
        QCOMPARE(once[18], 'Q');
        QCOMPARE(once.mid(18, 18), QByteArray("QomPivaRexuLotaBen"));
        QCOMPARE(once.mid(36), QByteArray("QomP"));
        QVERIFY(ScrambleFile(path, kPasswordKey));
        QCOMPARE(ReadFile(path), zeros);

        // A missing file is a failure, and the attempt does not create it.
        QVERIFY(!ScrambleFile(Path(QStringLiteral("missing.bin")), kPasswordKey));
        QVERIFY(!QFile::exists(Path(QStringLiteral("missing.bin"))));
    }

    // What the writer puts on disk is exactly the plain text scrambled in place.
    void writerMatchesScrambleInPlace_data() {
        // Rows include a password longer than the 18-byte key, so that the key wraps, and raw high
        // bytes; all must be stored and read back unchanged.
        QTest::addColumn<int>("check");
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("initial") << 0 << QByteArray("wirp");
        QTest::newRow("check on") << 1 << QByteArray("Tajne123");
        QTest::newRow("blank inside") << 1 << QByteArray("ab cd");
        QTest::newRow("Polish letters") << 1 << QByteArray("\xb9\xea\x9c\xe6\xbf\x9f\xf1\xf3\xb3");
        QTest::newRow("longer than the key")
            << 1 << QByteArray("0123456789abcdefghijklmnopqrstuvwxyz");
        QTest::newRow("undefined bytes") << 1 << QByteArray("\x81\x83\x88\x90\x98");
    }
    void writerMatchesScrambleInPlace() {
        QFETCH(int, check);
        QFETCH(QByteArray, password);
        const QString reference = Path(QStringLiteral("reference.pwd"));
        // The reference is the plain text built by hand (the number, CR LF, the password, CR LF)
        // and then scrambled in place.
        WriteFile(reference, QByteArray::number(check) + "\r\n" + password + "\r\n");
        QVERIFY(ScrambleFile(reference, kPasswordKey));

        const QString written = Path(QStringLiteral("written.pwd"));
        QVERIFY(!WritePasswordFile(written, {check, password}));
        // Byte equality ties the writer to the same layout and the same key.
        QCOMPARE(ReadFile(written), ReadFile(reference));
#ifdef Q_OS_UNIX // owner-only file modes; Windows keeps a profile private by its access lists
        QCOMPARE(ModeBits(written), 0600);
#endif

        // The reader then returns both values exactly, blanks included.
        const PasswordFileRead read = ReadPasswordFile(written);
        QVERIFY(!read.error);
        QCOMPARE(read.settings.CheckPasswordAtStart, check);
        QCOMPARE(read.settings.AccessPassword, password);
    }

#ifdef Q_OS_UNIX
    // A file readable by group and others (0644) must become 0600 when rewritten, and must hold
    // the new password.
    void rewritingMakesTheFileOwnerOnly() {
        const QString path = Path(QStringLiteral("open.pwd"));
        WriteFile(path, ScrambleBytes("0\r\nwirp\r\n", kPasswordKey));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QCOMPARE(ModeBits(path), 0644);
        QVERIFY(!WritePasswordFile(path, {1, "sekret"}));
        QCOMPARE(ModeBits(path), 0600);
        QCOMPARE(ReadPasswordFile(path).settings.AccessPassword, QByteArray("sekret"));
    }
#endif

    // Rules of the plain text: lines end in CR LF or LF, the last one optionally; the password
    // keeps its blanks while blanks around the number are dropped; any number is taken, such as 7;
    // a missing second line gives an empty password; empty text, or a first line that is no
    // number, is unreadable.
    void plainText_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("check");
        QTest::addColumn<QByteArray>("password");
        QTest::newRow("CR LF") << QByteArray("1\r\nabc\r\n") << true << 1 << QByteArray("abc");
        QTest::newRow("LF only") << QByteArray("0\nabc\n") << true << 0 << QByteArray("abc");
        QTest::newRow("no final line end")
            << QByteArray("1\r\nabc") << true << 1 << QByteArray("abc");
        QTest::newRow("blanks kept")
            << QByteArray("1\r\n a b \r\n") << true << 1 << QByteArray(" a b ");
        QTest::newRow("blanks around the number")
            << QByteArray(" 1 \r\nxyz\r\n") << true << 1 << QByteArray("xyz");
        QTest::newRow("other number")
            << QByteArray("7\r\nxyz\r\n") << true << 7 << QByteArray("xyz");
        QTest::newRow("no second line") << QByteArray("1\r\n") << true << 1 << QByteArray();
        QTest::newRow("empty") << QByteArray() << false << 0 << QByteArray();
        QTest::newRow("no number") << QByteArray("tak\r\nabc\r\n") << false << 0 << QByteArray();
    }
    void plainText() {
        QFETCH(QByteArray, plain);
        QFETCH(bool, readable);
        QFETCH(int, check);
        QFETCH(QByteArray, password);
        // ParsePasswordFile works on text that is already unscrambled and returns nothing when the
        // text is unreadable.
        const std::optional<PasswordSettings> settings = ParsePasswordFile(plain);
        QCOMPARE(settings.has_value(), readable);
        if (readable) {
            QCOMPARE(settings->CheckPasswordAtStart, check);
            QCOMPARE(settings->AccessPassword, password);
        }
    }

    void badFilesGiveTheInitialContent() {
        // A file that holds no setting is read as the initial content and left as it is.
        const QString path = Path(QStringLiteral("garbage.pwd"));
        WriteFile(path, "plain text, never scrambled");
        PasswordFileRead read = ReadPasswordFile(path);
        // error is set, yet the settings hold the initial values and the unreadable file is not
        // overwritten.
        QVERIFY(read.error);
        QVERIFY(!read.created);
        QCOMPARE(read.settings.CheckPasswordAtStart, 0);
        QCOMPARE(read.settings.AccessPassword, QByteArray("wirp"));
        QCOMPARE(ReadFile(path), QByteArray("plain text, never scrambled"));

#ifdef Q_OS_UNIX
        // A fifo in its place is not waited for, nor replaced.
        const QString fifo = Path(QStringLiteral("fifo.pwd"));
        // Opening a fifo for reading would block until a writer appears. Reading must report an
        // error instead, and writing must fail and leave the fifo in place rather than replace it
        // with a regular file.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        read = ReadPasswordFile(fifo);
        QVERIFY(read.error);
        QVERIFY(!read.created);
        QVERIFY(WritePasswordFile(fifo, {1, "abc"}));
        QVERIFY(!QFileInfo(fifo).isFile());
#endif

        // A place where the file cannot be made: reported, nothing else.
        const QString blocker = Path(QStringLiteral("plainfile"));
        WriteFile(blocker, "x");
        // A path below a regular file cannot be made: the read reports an error without creating
        // anything and keeps the initial settings, and the write returns a non-empty message.
        read = ReadPasswordFile(blocker + QStringLiteral("/Tervio.pwd"));
        QVERIFY(read.error);
        QVERIFY(!read.created);
        QCOMPARE(read.settings.AccessPassword, QByteArray("wirp"));
        const std::optional<QString> error =
            WritePasswordFile(blocker + QStringLiteral("/Tervio.pwd"), {1, "abc"});
        QVERIFY(error);
        QVERIFY(!error->isEmpty());
    }
};

// No GUI is needed here, so the GUI-less main is used.
QTEST_GUILESS_MAIN(TestPasswordFile)
#include "test_passwordfile.moc"
