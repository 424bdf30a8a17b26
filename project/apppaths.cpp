#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kSettingsName = QStringLiteral("Tervio.ini");
const QString kPasswordName = QStringLiteral("Tervio.pwd");
const QString kProjectsName = QStringLiteral("projekty");

} // namespace

AppPaths AppPaths::InFolder(const QString& dir) {
    const QDir d(dir);
    return {d.filePath(kSettingsName), d.filePath(kPasswordName), d.filePath(kProjectsName)};
}

AppPaths AppPaths::LocateIn(const QString& programDir, const QString& configDir,
                            const QString& documentsDir) {
    const QFileInfo program(programDir);
    if (program.isDir() && program.isWritable()) {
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
