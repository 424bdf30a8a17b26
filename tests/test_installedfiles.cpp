// What the package puts beside the programs, installed from this build into a temporary
// folder: the desktop entry and the project file type pass the system's own checkers and
// work together, and the manual pages cover what each program's --help offers.

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Result of one tool run. status stays -1 when the tool timed out or crashed; otherwise it holds
// the exit code, with both output streams.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Waits at most 60 s. On timeout the process is killed and reaped, and a Run with status -1 and
// empty output is returned. Output is read only after the process ends, so both streams arrive
// whole.
Run RunTool(const QString& program, const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash gives -1 as well, so a check for 0 cannot pass on a crashed tool.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// An unreadable file gives an empty array, which the callers' content checks then fail on.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the bytes over any earlier content; a file that cannot be opened is recorded as a test
// failure.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestInstalledFiles : public QObject {
    Q_OBJECT

    QTemporaryDir prefix_;
    // Private data folder that holds a freshly built MIME database for the recognition tests.
    QTemporaryDir mimeData_;
    // The installed share folder inside the temporary prefix, filled by initTestCase.
    QString share_;
    // True only when the private MIME cache was built; the recognition tests skip without it.
    bool mimeCacheMade_ = false;

  private slots:
    // Runs once before the tests. It installs only the data component of this build into the
    // temporary prefix, using the cmake program and build folder given at compile time.
    void initTestCase() {
        QVERIFY(prefix_.isValid());
        const Run install = RunTool(QStringLiteral(KVN80_CMAKE),
                                    {QStringLiteral("--install"), QStringLiteral(KVN80_BUILD_DIR),
                                     QStringLiteral("--prefix"), prefix_.path(),
                                     QStringLiteral("--component"), QStringLiteral("data")});
        // On failure the installer's own output becomes the message.
        QVERIFY2(install.status == 0, install.out + install.err);
        share_ = prefix_.filePath(QStringLiteral("share"));
        // The file types as a user's system has them: the system's own and this package's
        // in one database, as the package's install leaves them in /usr/share/mime; the
        // only data folder searched. QMimeDatabase reads it on first use, after this.
        const QString systemTypes = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
        // The private database is built only when both the compiler tool and the system's own type
        // list exist. Otherwise mimeCacheMade_ stays false.
        if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty() &&
            QFile::exists(systemTypes)) {
            QVERIFY(mimeData_.isValid());
            const QString mimeDir = mimeData_.filePath(QStringLiteral("mime"));
            QVERIFY(QDir().mkpath(mimeDir + QStringLiteral("/packages")));
            QVERIFY(QFile::copy(systemTypes,
                                mimeDir + QStringLiteral("/packages/freedesktop.org.xml")));
            QVERIFY(QFile::copy(share_ + QStringLiteral("/mime/packages/kvn80.xml"),
                                mimeDir + QStringLiteral("/packages/kvn80.xml")));
            const Run update =
                RunTool(QStringLiteral("update-mime-database"), {QStringLiteral("-V"), mimeDir});
            QVERIFY2(update.status == 0, update.err);
            // It warns about anything in a file it does not understand, and carries on.
            QVERIFY2(!update.err.contains("Warning") && !update.err.contains("Unknown") &&
                         !update.out.contains("Warning") && !update.out.contains("Unknown"),
                     update.out + update.err);
            // The tool can succeed without writing a cache, so the file's existence is what
            // decides.
            mimeCacheMade_ = QFile::exists(mimeDir + QStringLiteral("/mime.cache"));
            // Both variables point only at the private folder, so no other data folder on the
            // machine is searched.
            qputenv("XDG_DATA_HOME", QFile::encodeName(mimeData_.path()));
            qputenv("XDG_DATA_DIRS", QFile::encodeName(mimeData_.path()));
        }
    }

    void desktopEntry() {
        const QString entry = share_ + QStringLiteral("/applications/kvn80.desktop");
        QVERIFY(QFile::exists(entry));
        const QString validate =
            QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // Skipped, not failed, when the validator is absent, so the suite still runs on machines
        // without it.
        if (validate.isEmpty()) {
            QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
        }
        // It prints its errors, warnings and hints; an entry without any prints nothing.
        const Run run = RunTool(validate, {entry});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.isEmpty() && run.err.isEmpty(), run.out + run.err);
    }

    // The entry starts the program with the file and offers it for the project type.
    void desktopEntryOpensProjects() {
        const QList<QByteArray> lines =
            ReadAll(share_ + QStringLiteral("/applications/kvn80.desktop")).split('\n');
        // %f is the desktop entry field code for a single file path passed to the program.
        QVERIFY(lines.contains("Exec=kvn80 %f"));
        const auto mime = std::find_if(lines.begin(), lines.end(), [](const QByteArray& line) {
            return line.startsWith("MimeType=");
        });
        QVERIFY(mime != lines.end());
        // mid(9) skips the nine characters of "MimeType=". Splitting on ';' yields each listed
        // type, and any trailing empty item does no harm.
        QVERIFY(mime->mid(9).split(';').contains("application/x-kvn80-project"));
    }

    // Well-formed XML with the one type; xmllint, when present, agrees.
    void mimeFileParses() {
        const QString path = share_ + QStringLiteral("/mime/packages/kvn80.xml");
        const QByteArray xml = ReadAll(path);
        QVERIFY(!xml.isEmpty());
        QXmlStreamReader reader(xml);
        QStringList types;
        while (!reader.atEnd()) {
            // Every mime-type element is collected with its type attribute, and each must lie in
            // the shared MIME info namespace.
            if (reader.readNext() == QXmlStreamReader::StartElement &&
                reader.name() == QLatin1String("mime-type")) {
                QCOMPARE(reader.namespaceUri(),
                         QLatin1String("http://www.freedesktop.org/standards/shared-mime-info"));
                types << reader.attributes().value(QLatin1String("type")).toString();
            }
        }
        // Read errors are checked after the loop, since the reader stops at its first error and
        // atEnd then ends the loop.
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QCOMPARE(types, QStringList{QStringLiteral("application/x-kvn80-project")});
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        if (!xmllint.isEmpty()) {
            const Run run = RunTool(xmllint, {QStringLiteral("--noout"), path});
            // xmllint with --noout prints nothing on success, so any error text fails the check.
            QVERIFY2(run.status == 0 && run.err.isEmpty(), run.err);
        }
    }

    // How the system names a file: by its first line and by its extension, ahead of the
    // Palm OS database type that also claims ".prc".
    void projectFilesRecognised_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // When set, only the file name is matched, as a file dialog does for a file not yet
        // written, so the content is empty.
        QTest::addColumn<bool>("byNameOnly");
        QTest::newRow("project file")
            << "hala.prc" << QByteArray("#ver:1.7\r\n00:00:40\r\n") << false;
        QTest::newRow("older project file")
            << "stara.prc" << QByteArray("#ver:1.6\n00:00:40\n") << false;
        QTest::newRow("upper-case extension") << "HALA.PRC" << QByteArray("#ver:1.7\r\n") << false;
        QTest::newRow("by its first line, without the extension")
            << "hala-kopia" << QByteArray("#ver:1.7\r\n00:00:40\r\n") << false;
        QTest::newRow("by the extension alone (a file dialog)")
            << "nowy.prc" << QByteArray() << true;
        QTest::newRow("a Palm database named .prc is taken for a project too")
            << "palm.prc" << QByteArray("MemoDB\0\0\0\0\0\0\0\0", 14) << false;
    }
    void projectFilesRecognised() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, byNameOnly);
        if (!mimeCacheMade_) {
            QSKIP("update-mime-database or the system's file types are missing (package "
                  "shared-mime-info)");
        }
        // Created after initTestCase set the data folders, so it reads the private database.
        QMimeDatabase db;
        // The system's own name for ".prc" is there to be beaten.
        QVERIFY(db.mimeTypeForName(QStringLiteral("application/vnd.palm")).isValid());
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        Write(path, content);
        // MatchExtension looks only at the name. The default mode also reads the content, so a
        // misleading first line could change the answer.
        const QMimeType type = byNameOnly ? db.mimeTypeForFile(path, QMimeDatabase::MatchExtension)
                                          : db.mimeTypeForFile(path);
        QCOMPARE(type.name(), QStringLiteral("application/x-kvn80-project"));
        QCOMPARE(type.comment(), QStringLiteral("Projekt centrali KVN80"));
        // The type must inherit text/plain, so it can still be opened as text.
        QVERIFY(type.inherits(QStringLiteral("text/plain")));
    }

    // Every command and option a program's --help offers has its place in the program's
    // manual page, and so do the exit statuses of kvn80-cli.
    void manualPagesCoverHelp_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("binary");
        // Each row pairs the name of a manual page with the path of the built program whose --help
        // it must cover.
        QTest::newRow("kvn80") << "kvn80" << KVN80_PROGRAM;
        QTest::newRow("kvn80-cli") << "kvn80-cli" << KVN80_CLI;
        QTest::newRow("kvn80-sim") << "kvn80-sim" << KVN80_SIM;
    }
    void manualPagesCoverHelp() {
        QFETCH(QString, program);
        QFETCH(QString, binary);
        const QString page =
            share_ + QStringLiteral("/man/man1/") + program + QStringLiteral(".1.gz");
        QVERIFY2(QFile::exists(page), qPrintable(page));
        // Decompresses the page to standard output with no temporary file.
        const Run unpack = RunTool(QStringLiteral("gzip"), {QStringLiteral("-dc"), page});
        QCOMPARE(unpack.status, 0);
        // The page must start with its generator's line and have a .TH header naming the program
        // and section 1.
        QVERIFY(unpack.out.startsWith(".\\\" Generated by scdoc"));
        QVERIFY2(unpack.out.contains(".TH \"" + program.toUtf8() + "\" \"1\""),
                 unpack.out.left(400));
        // The page as man shows it when man is there; its roff source otherwise.
        QString text = QString::fromUtf8(unpack.out);
        // The rendered page is preferred, so escapes in the roff source cannot split an option
        // name. A width of 200 keeps long lines from wrapping, and the C.UTF-8 locale keeps the
        // text in UTF-8.
        if (!QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("200"));
            env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
            const Run man = RunTool(QStringLiteral("man"), {QStringLiteral("-l"), page}, env);
            QCOMPARE(man.status, 0);
            QVERIFY2(man.err.isEmpty(), man.err);
            text = QString::fromUtf8(man.out);
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the GUI program print its help without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const Run help = RunTool(binary, {QStringLiteral("--help")}, env);
        QCOMPARE(help.status, 0);
        const QString usage = QString::fromUtf8(help.out);
        QStringList wanted;
        // A lowercase option after two hyphens counts only when no word character or hyphen comes
        // before it. So "--help" counts, while the hyphens inside "a--b" or a third hyphen of
        // "---x" do not start an option.
        static const QRegularExpression option(QStringLiteral("(?<![\\w-])--[a-z][a-z-]*"));
        for (const auto& m : option.globalMatch(usage)) {
            wanted << m.captured();
        }
        // Command lines are those starting with two spaces, the program name and a lowercase
        // subcommand, and each is matched as the program name plus the command.
        static const QRegularExpression command(QStringLiteral("^  kvn80-cli ([a-z]+)"),
                                                QRegularExpression::MultilineOption);
        for (const auto& m : command.globalMatch(usage)) {
            wanted << QStringLiteral("kvn80-cli ") + m.captured(1);
        }
        // Exit statuses are checked only for a help text with the exit-code heading. 12 is that
        // heading's length, so the search starts just after it.
        const qsizetype exits = usage.indexOf(QStringLiteral("Kod wyjścia:"));
        if (exits >= 0) {
            // A number at a line start or after a colon or semicolon, followed by a space, counts
            // as a status. So "0 ok; 1 error" gives 0 and 1.
            static const QRegularExpression status(QStringLiteral("(?:^|[:;])\\s*(\\d+) "));
            const QString section = text.mid(text.indexOf(QStringLiteral("EXIT STATUS")));
            QStringList statuses;
            for (const auto& m : status.globalMatch(usage.mid(exits + 12))) {
                statuses << m.captured(1);
            }
            // At least five statuses must be found, so a help format the pattern no longer reads
            // fails here instead of passing with none.
            QVERIFY(statuses.size() >= 5);
            for (const QString& s : statuses) {
                // On the page, each status stands alone on an indented line, so only such lines
                // count as listed.
                static const QRegularExpression line(QStringLiteral("^\\s+(\\d+)\\s*$"),
                                                     QRegularExpression::MultilineOption);
                QStringList listed;
                for (const auto& m : line.globalMatch(section)) {
                    listed << m.captured(1);
                }
                QVERIFY2(listed.contains(s), qPrintable(QStringLiteral("exit status ") + s));
            }
        }
        // An empty list would mean the patterns no longer match the help text, and the coverage
        // check would pass without testing anything.
        QVERIFY(!wanted.isEmpty());
        wanted.removeDuplicates();
        for (const QString& w : wanted) {
            // A plain substring search, so an option may appear anywhere on the page.
            QVERIFY2(text.contains(w), qPrintable(program + QStringLiteral(": ") + w));
        }
    }
};

QTEST_GUILESS_MAIN(TestInstalledFiles)
#include "test_installedfiles.moc"
