#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kSettingsName = QStringLiteral("Tervio.ini");
const QString kPasswordName = QStringLiteral("Tervio.pwd");
const QString kProjectsName = QStringLiteral("projekty");

// Folders that hold installed programs. Root can write to them, but a program there is
// shared by every user and its folder is no place for one user's settings.
bool IsSystemProgramFolder(const QString& dir) {
    const QString path = QFileInfo(dir).canonicalFilePath();
    return path == QLatin1String("/bin") || path == QLatin1String("/sbin") ||
           path.startsWith(QLatin1String("/usr/")) || path.startsWith(QLatin1String("/opt/"));
}

} // namespace

AppPaths AppPaths::InFolder(const QString& dir) {
    const QDir d(dir);
    return {d.filePath(kSettingsName), d.filePath(kPasswordName), d.filePath(kProjectsName)};
}

AppPaths AppPaths::LocateIn(const QString& programDir, const QString& configDir,
                            const QString& documentsDir) {
    const QFileInfo program(programDir);
    if (program.isDir() && program.isWritable() && !IsSystemProgramFolder(programDir)) {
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
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/kvn80");
    return LocateIn(QCoreApplication::applicationDirPath(), config,
                    QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}
