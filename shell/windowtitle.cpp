#include "windowtitle.h"

#include <QFileInfo>

QString ProgramCaption() {
    return QStringLiteral("KVN80 v 4");
}

QString MainWindowTitle(const QString& projectFileName, bool changed) {
    // "beznazwy" has no folder to strip; a file shows by its name alone.
    const QString name = QFileInfo(projectFileName).fileName();
    return ProgramCaption() + QStringLiteral(" - ") + name +
           (changed ? QStringLiteral("*") : QString());
}
