#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

const QString kSettingsName = QStringLiteral("Tervio.ini");
const QString kPasswordName = QStringLiteral("Tervio.pwd");
const QString kProjectsName = QStringLiteral("projekty");

// Folders that hold installed programs. Root (an administrator) can write to them, but a
// program there is shared by every user and its folder is no place for one user's settings.
bool IsSystemProgramFolder(const QString& dir) {
#ifdef Q_OS_WIN
    const QString path = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    for (const char* variable :
         {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "SystemRoot"}) {
        const QString folder =
            QDir::cleanPath(QDir::fromNativeSeparators(qEnvironmentVariable(variable)));
        if (!folder.isEmpty() && folder != QLatin1String(".") &&
            (path.compare(folder, Qt::CaseInsensitive) == 0 ||
             path.startsWith(folder + QLatin1Char('/'), Qt::CaseInsensitive))) {
            return true;
        }
    }
    return false;
#else
    const QString path = QFileInfo(dir).canonicalFilePath();
    return path == QLatin1String("/bin") || path == QLatin1String("/sbin") ||
           path.startsWith(QLatin1String("/usr/")) || path.startsWith(QLatin1String("/opt/"));
#endif
}

bool CanWriteIn(const QFileInfo& folder) {
    if (!folder.isDir()) {
        return false;
    }
#ifdef Q_OS_WIN
    // Windows keeps no read-only mark on folders that counts, and QFileInfo reads no access
    // lists: only a file made there tells (a folder a policy or a share makes read-only).
    QTemporaryFile probe(folder.absoluteFilePath() + QStringLiteral("/kvn80-XXXXXX.tmp"));
    return probe.open();
#else
    return folder.isWritable();
#endif
}

} // namespace

AppPaths AppPaths::InFolder(const QString& dir) {
    const QDir d(dir);
    return {d.filePath(kSettingsName), d.filePath(kPasswordName), d.filePath(kProjectsName)};
}

AppPaths AppPaths::LocateIn(const QString& programDir, const QString& configDir,
                            const QString& documentsDir) {
    if (!IsSystemProgramFolder(programDir) && CanWriteIn(QFileInfo(programDir))) {
        return InFolder(programDir);
    }
    QDir().mkpath(configDir);
    const QDir config(configDir);
    return {config.filePath(kSettingsName), config.filePath(kPasswordName),
            QDir(documentsDir).filePath(kProjectsName)};
}

AppPaths AppPaths::Locate() {
    // A fixed folder name rather than the application's organisation and name, so that the
    // files stay where they are whatever the entry point calls the program.
    QString configBase = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#ifdef Q_OS_WIN
    // The roaming application data (%APPDATA%), where Windows programs keep their settings;
    // Qt's configuration location is the local one.
    if (const QString appData = qEnvironmentVariable("APPDATA"); !appData.isEmpty()) {
        configBase = QDir::fromNativeSeparators(appData);
    }
#endif
    const QString config = configBase + QStringLiteral("/kvn80");
    return LocateIn(QCoreApplication::applicationDirPath(), config,
                    QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}
